// The velquor program: counts the 3-node motifs of the directed network in one file.
#include "app/run.h"

int main(int argc, char** argv) { return velquor::runVelquor(argc, argv); }
