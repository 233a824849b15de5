// diffsim: the powder-pattern simulator.
#include "Diffsim_Window.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Diffsim_Window::diffsim_main); }
