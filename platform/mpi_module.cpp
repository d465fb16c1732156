// The MPI module: the calls of platform/mpi_calls.h on Open MPI (or any MPI),
// built as a shared module of its own, loaded only by a run under mpirun.
#include <mpi.h>

#include "platform/mpi_calls.h"

namespace {

int start(int* rank, int* size) {
    int started = 0;
    MPI_Initialized(&started);
    if (started) return 1;
    if (MPI_Init(nullptr, nullptr) != MPI_SUCCESS) return 2;
    // Failures come back as error codes, which the ranks' polls and sends
    // turn into reports, rather than ending the process inside MPI.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    MPI_Comm_rank(MPI_COMM_WORLD, rank);
    MPI_Comm_size(MPI_COMM_WORLD, size);
    return 0;
}

void finalize() { MPI_Finalize(); }

void* sendBytes(const char* bytes, int count, int toRank, int tag) {
    // A send that cannot start leaves the null request, which tests as done.
    auto* request = new MPI_Request(MPI_REQUEST_NULL);
    MPI_Isend(bytes, count, MPI_CHAR, toRank, tag, MPI_COMM_WORLD, request);
    return request;
}

int test(void* request) {
    auto* r = static_cast<MPI_Request*>(request);
    int done = 0;
    MPI_Test(r, &done, MPI_STATUS_IGNORE);
    if (done) delete r;
    return done != 0;
}

void cancel(void* request) {
    auto* r = static_cast<MPI_Request*>(request);
    MPI_Cancel(r);
    delete r;
}

int probe(int* fromRank, int* tag, int* count) {
    int waiting = 0;
    MPI_Status status;
    if (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status) != MPI_SUCCESS ||
        !waiting)
        return 0;
    *fromRank = status.MPI_SOURCE;
    *tag = status.MPI_TAG;
    if (MPI_Get_count(&status, MPI_CHAR, count) != MPI_SUCCESS || *count == MPI_UNDEFINED) *count = -1;
    return 1;
}

void receive(char* bytes, int count, int fromRank, int tag) {
    MPI_Recv(bytes, count, MPI_CHAR, fromRank, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

void abortJob(int status) { MPI_Abort(MPI_COMM_WORLD, status); }

constexpr OrvandeMpiCalls calls{start, finalize, sendBytes, test, cancel, probe, receive, abortJob};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OrvandeMpiCalls* orvande_mpi_calls() {
    return &calls;
}
