// The velquor-profile program: the full triad census of one network file.
#include "profile/run_profile.h"

int main(int argc, char** argv) { return velquor::runProfile(argc, argv); }
