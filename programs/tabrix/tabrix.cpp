// The crystallographic calculator: start-up, command line and start menu.
#include "help/Tabrix_CIF_Output.hpp"
#include "rt/stop.hpp"
#include "shell/Tabrix_Shell.hpp"

// tabrix.cif holds its last loop until the loop is known whole: it is written however the run ends.
int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] {
    struct Finish {
      Finish() = default;
      Finish(const Finish&) = delete;
      Finish& operator=(const Finish&) = delete;
      ~Finish() { Tabrix_CIF_Output::close_CIF_result_file(); }
    } finish;
    Tabrix_Shell::tabrix_main();
    if (!Tabrix_CIF_Output::close_CIF_result_file()) vx::rt::stop(1);
  });
}
