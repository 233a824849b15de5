// fourier: Fourier, difference and Patterson maps from an instruction file and a reflection file.
#include "Fourier_Run.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Fourier_Program::fourier_main); }
