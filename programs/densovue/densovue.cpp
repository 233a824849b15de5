// The Fourier-map viewer: the front end of the fourier program in a window.
#include "rt/stop.hpp"
#include "Densovue_Main.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, [] { return Densovue_Main::densovue_main(); }); }
