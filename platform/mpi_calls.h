#pragma once
// The few MPI calls the program makes, as plain C functions of a module of
// its own (platform/mpi_module.cpp, built as liborvande_mpi.so beside the
// program). The program does not link MPI: Open MPI and the libraries it
// brings (open-rte, open-pal, hwloc, libevent, ...) cost every process start
// about 2-3 ms to map and resolve, paid by the window, every command and every
// worker of a split grid search, while only a run started by mpirun needs
// them. Such a run loads the module (platform/mpi_ranks.cpp).
//
// Only C types cross between the two, so the module and the program need not
// agree on anything but this table.

extern "C" {

struct OrvandeMpiCalls {
    // MPI_Init, with failures returned as error codes from then on;
    // 0 started (rank and size set), 1 MPI was already started, 2 it failed.
    int (*start)(int* rank, int* size);
    void (*finalize)();
    // MPI_Isend of count bytes, which the caller keeps until the send is
    // done; the send's request, freed by test once done, or by cancel.
    void* (*sendBytes)(const char* bytes, int count, int toRank, int tag);
    int (*test)(void* request);     // 1 when the send is done (the request is freed)
    void (*cancel)(void* request);  // gives the send up (the request is freed)
    // MPI_Iprobe for any message: 1 with its sender, tag and byte count (a
    // negative count when MPI cannot tell), 0 when none is waiting.
    int (*probe)(int* fromRank, int* tag, int* count);
    void (*receive)(char* bytes, int count, int fromRank, int tag);
    void (*abortJob)(int status);
};

// The module's one entry point, looked up by this name.
const OrvandeMpiCalls* orvande_mpi_calls();
}
