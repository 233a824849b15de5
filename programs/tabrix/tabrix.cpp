// The crystallographic calculator: its main, which hands the run to the application.
#include "app/shell/Tabrix_Shell.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Tabrix_Shell::run_program); }
