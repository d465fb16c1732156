#include "platform/mpi_ranks.h"

#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orv {

bool MpiBuilt() { return true; }

struct MpiRanks::Pending {
    std::string bytes;
    MPI_Request request = MPI_REQUEST_NULL;
};

MpiRanks::MpiRanks(int rank, int size) : rank_(rank), size_(size) {}

std::unique_ptr<MpiRanks> MpiRanks::Start(std::string& error) {
    int started = 0;
    MPI_Initialized(&started);
    if (started) {
        error = "MPI was started twice";
        return nullptr;
    }
    if (MPI_Init(nullptr, nullptr) != MPI_SUCCESS) {
        error = "MPI could not be started";
        return nullptr;
    }
    // Failures come back as error codes, which poll and send turn into
    // reports, rather than ending the process inside MPI.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return std::unique_ptr<MpiRanks>(new MpiRanks(rank, size));
}

MpiRanks::~MpiRanks() {
    // A message that cannot go within the bound is given up: the receiver has
    // stopped, and waiting for it would hang this rank.
    sendsDone(60);
    pending_.clear();
    MPI_Finalize();
}

void MpiRanks::send(int toRank, int tag, const std::string& bytes) {
    auto p = std::make_unique<Pending>();
    p->bytes = bytes;
    MPI_Isend(p->bytes.data(), static_cast<int>(p->bytes.size()), MPI_CHAR, toRank, tag,
              MPI_COMM_WORLD, &p->request);
    pending_.push_back(std::move(p));
    // Messages that have gone free their bytes.
    std::erase_if(pending_, [](const std::unique_ptr<Pending>& q) {
        int done = 0;
        MPI_Test(&q->request, &done, MPI_STATUS_IGNORE);
        return done != 0;
    });
}

bool MpiRanks::sendsDone(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::erase_if(pending_, [](const std::unique_ptr<Pending>& q) {
            int done = 0;
            MPI_Test(&q->request, &done, MPI_STATUS_IGNORE);
            return done != 0;
        });
        if (pending_.empty()) return true;
        if (std::chrono::steady_clock::now() > until) {
            for (auto& q : pending_) MPI_Cancel(&q->request);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool MpiRanks::poll(long maxBytes, Message& message) {
    int waiting = 0;
    MPI_Status status;
    if (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status) != MPI_SUCCESS ||
        !waiting)
        return false;
    int count = 0;
    MPI_Get_count(&status, MPI_CHAR, &count);
    message = Message{status.MPI_SOURCE, status.MPI_TAG, count < 0 || count > maxBytes, {}};
    // No buffer of a claimed size beyond the bound is made: the message stays
    // on the line, and the caller stops the job.
    if (message.tooLong) return true;
    message.bytes.resize(static_cast<std::size_t>(count));
    MPI_Recv(message.bytes.data(), count, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG,
             MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return true;
}

void MpiRanks::abortJob(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    std::_Exit(status);
}

}  // namespace orv
