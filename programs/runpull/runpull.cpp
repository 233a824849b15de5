// runpull: information on and pattern files from the raw runs of the institute's instruments.
#include "Runpull.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Runpull::runpull_main); }
