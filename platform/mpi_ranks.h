#pragma once
// The MPI ranks of a run started by mpirun: who this process is among them,
// and checked, bounded messages between them. Only the command line's split
// searches use it; a run not started by mpirun never initialises MPI, so the
// window and every other command behave as without it.
//
// Built with MPI (the ORVANDE_MPI option) by platform/mpi_ranks.cpp; without
// it by platform/mpi_ranks_none.cpp, whose Start refuses with a reason.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orv {

// True when the launcher of an MPI job started this process: OpenMPI's mpirun
// sets OMPI_COMM_WORLD_SIZE, PMIx-based launchers PMIX_RANK, MPICH's Hydra
// PMI_SIZE. Read from the environment, before anything of MPI is touched.
inline bool StartedByMpiLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE"})
        if (std::getenv(name)) return true;
    return false;
}

// True when this build can run as MPI ranks.
bool MpiBuilt();

class MpiRanks {
public:
    // MPI_Init; null with the reason when this build has no MPI or MPI cannot
    // start. At most one per process.
    static std::unique_ptr<MpiRanks> Start(std::string& error);
    ~MpiRanks();  // waits (bounded) for this rank's messages to go, then MPI_Finalize
    MpiRanks(const MpiRanks&) = delete;
    MpiRanks& operator=(const MpiRanks&) = delete;

    int rank() const { return rank_; }
    int size() const { return size_; }

    // Sends bytes without waiting for the receiver; the bytes are kept until
    // they have gone.
    void send(int toRank, int tag, const std::string& bytes);

    // A message that arrived, from any rank, of any tag. False when none is
    // waiting. A message longer than maxBytes is not received: tooLong is set,
    // its bytes are left empty, and the caller is to stop the job.
    struct Message {
        int fromRank = -1;
        int tag = -1;
        bool tooLong = false;
        std::string bytes;
    };
    bool poll(long maxBytes, Message& message);

    // Stops every rank of the job with this exit status (MPI_Abort).
    [[noreturn]] void abortJob(int status);

private:
    MpiRanks(int rank, int size);
    // True when every message sent has gone, waiting at most the given time.
    bool sendsDone(double seconds);

    int rank_ = 0, size_ = 1;
    struct Pending;
    std::vector<std::unique_ptr<Pending>> pending_;
};

}  // namespace orv
