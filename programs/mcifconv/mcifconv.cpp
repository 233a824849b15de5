// mcifconv: magnetic CIF files turned into control-file templates of a nuclear and magnetic phase.
#include "Mcif_Converter.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Mcif_Converter::Mcifconv_Main); }
