// cifconv: a CIF file, or a list of structure files, turned into a ready-to-edit engine control file.
#include "Cif_Converter.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Cif_Converter::Cifconv_Main); }
