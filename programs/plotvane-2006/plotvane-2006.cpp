// The plotting program: loaded powder profiles drawn against one x-space, with their conversions and tools.
#include "rt/stop.hpp"
#include "vanex_main.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, vanex_main::plotvane_main); }
