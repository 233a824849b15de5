// supercell: the supercell of a basic cell that indexes a list of superstructure reflections.
#include "Supercell.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, supercell_main::supercell_program); }
