// The refinement engine in a window.
#include "rt/stop.hpp"
#include "Vardexw_Main.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Vardexw_Main::vardexw_main); }
