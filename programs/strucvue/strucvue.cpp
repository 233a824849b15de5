// The 3-D structure viewer.
#include "rt/stop.hpp"
#include "Strucvue_Main.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, [] { return Strucvue_Main::strucvue_main(); }); }
