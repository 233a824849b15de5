// vecscan: propagation vectors of a magnetic or modulated structure from the positions of its satellites.
#include "Vecscan.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Vecscan::vecscan_main); }
