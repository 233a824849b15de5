// diffsim: the powder-pattern simulator.
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace {
// The window and the job file come later: until then the program says so and ends.
int diffsim_program() {
  vx::rt::write_line(6, " => Not available in this build: the simulator's window and job files");
  return 1;
}
}  // namespace

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, diffsim_program); }
