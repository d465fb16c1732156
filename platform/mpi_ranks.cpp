// A build with MPI: the calls come from the MPI module beside the program,
// loaded when the first rank starts (platform/mpi_calls.h says why).
#include "platform/mpi_ranks.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/mpi_calls.h"

namespace orv {
namespace {

struct Loaded {
    const OrvandeMpiCalls* calls = nullptr;
    std::string error;  // empty when the module was found whole
};

Loaded load() {
    Loaded l;
    // The module lies beside the executable; its name is fixed by the build,
    // so nothing from outside chooses what is loaded.
    std::error_code failed;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        l.error = "cannot find the folder of the program for its MPI module (" + failed.message() + ")";
        return l;
    }
    const std::string path = (exe.parent_path() / ORVANDE_MPI_MODULE).string();
    // Global, so that the MPI library's own plug-ins, which it loads later,
    // find its symbols. Kept loaded until the process ends.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        // The loader's reason names the path.
        const char* why = ::dlerror();
        l.error = "cannot load the MPI module: " + (why ? std::string(why) : path + ": not found");
        return l;
    }
    using Entry = const OrvandeMpiCalls* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "orvande_mpi_calls"));
    l.calls = entry ? entry() : nullptr;
    if (!l.calls) l.error = path + " has no orvande_mpi_calls";
    return l;
}

const Loaded& loadOnce() {
    static const Loaded loaded = load();
    return loaded;
}

// The module's calls; every use below comes after a Start that found them.
const OrvandeMpiCalls& mpi() { return *loadOnce().calls; }

}  // namespace

bool MpiBuilt() { return true; }

struct MpiRanks::Pending {
    std::string bytes;
    void* request = nullptr;  // the module's, freed by its test or cancel
};

MpiRanks::MpiRanks(int rank, int size) : rank_(rank), size_(size) {}

std::unique_ptr<MpiRanks> MpiRanks::Start(std::string& error) {
    const Loaded& loaded = loadOnce();
    if (!loaded.calls) {
        error = loaded.error;
        return nullptr;
    }
    int rank = 0, size = 1;
    switch (loaded.calls->start(&rank, &size)) {
    case 0: return std::unique_ptr<MpiRanks>(new MpiRanks(rank, size));
    case 1: error = "MPI was started twice"; return nullptr;
    default: error = "MPI could not be started"; return nullptr;
    }
}

MpiRanks::~MpiRanks() {
    // A message that cannot go within the bound is given up: the receiver has
    // stopped, and waiting for it would hang this rank.
    sendsDone(60);
    pending_.clear();
    mpi().finalize();
}

void MpiRanks::send(int toRank, int tag, const std::string& bytes) {
    auto p = std::make_unique<Pending>();
    p->bytes = bytes;
    p->request = mpi().sendBytes(p->bytes.data(), static_cast<int>(p->bytes.size()), toRank, tag);
    pending_.push_back(std::move(p));
    // Messages that have gone free their bytes.
    std::erase_if(pending_, [](const std::unique_ptr<Pending>& q) { return mpi().test(q->request) != 0; });
}

bool MpiRanks::sendsDone(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::erase_if(pending_, [](const std::unique_ptr<Pending>& q) { return mpi().test(q->request) != 0; });
        if (pending_.empty()) return true;
        if (std::chrono::steady_clock::now() > until) {
            for (auto& q : pending_) mpi().cancel(q->request);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool MpiRanks::poll(long maxBytes, Message& message) {
    int from = -1, tag = -1, count = 0;
    if (!mpi().probe(&from, &tag, &count)) return false;
    message = Message{from, tag, count < 0 || count > maxBytes, {}};
    // No buffer of a claimed size beyond the bound is made: the message stays
    // on the line, and the caller stops the job.
    if (message.tooLong) return true;
    message.bytes.resize(static_cast<std::size_t>(count));
    mpi().receive(message.bytes.data(), count, from, tag);
    return true;
}

void MpiRanks::abortJob(int status) {
    mpi().abortJob(status);
    std::_Exit(status);
}

}  // namespace orv
