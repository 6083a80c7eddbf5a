// The velquor program: counts the 3-node motifs of the directed network in one file.
#include "app/run.h"
#include "core/huge_pages.h"

int main(int argc, char** argv) {
    velquor::setRunAllocation();
    return velquor::runVelquor(argc, argv);
}
