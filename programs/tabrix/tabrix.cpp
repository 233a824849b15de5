// The crystallographic calculator: start-up, command line and start menu.
#include "rt/stop.hpp"
#include "shell/Tabrix_Shell.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Tabrix_Shell::tabrix_main); }
