// The velquor-profile program of the MPI build: `mpirun -np K velquor-profile ...` counts
// across K ranks, rank 0 reading, printing and writing (mpi/distributed.h); started
// without mpirun it is the single-process command.
#include "mpi/distributed.h"

int main(int argc, char** argv) { return velquor::runDistributedProfile(argc, argv); }
