// The suite's launcher toolbar: the programs of the suite started on the files of the current job.
#include "Suitebar_Window.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] { Suitebar_Window::suitebar_main(); });
}
