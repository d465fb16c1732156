// A build without MPI: a run started by mpirun is refused with the reason,
// since every rank would otherwise run the whole search on its own.
#include <cstdlib>

#include "platform/mpi_ranks.h"

namespace orv {

bool MpiBuilt() { return false; }

struct MpiRanks::Pending {};

MpiRanks::MpiRanks(int rank, int size) : rank_(rank), size_(size) {}

std::unique_ptr<MpiRanks> MpiRanks::Start(std::string& error) {
    error = "this orvande was built without MPI (ORVANDE_MPI), so it cannot split a search over "
            "the ranks of mpirun; run it without mpirun, with --jobs";
    return nullptr;
}

MpiRanks::~MpiRanks() = default;
void MpiRanks::send(int, int, const std::string&) {}
bool MpiRanks::sendsDone(double) { return true; }
bool MpiRanks::poll(long, Message&) { return false; }
void MpiRanks::abortJob(int status) { std::_Exit(status); }

}  // namespace orv
