// The reciprocal-space viewer: the reciprocal lattice of a crystal in planes or in three dimensions.
#include "recivue_main.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, RCVU_MAIN::recivue_main); }
