// The data-reduction editor: edits .red job files, runs the data-reduction engine on them and shows its results.
#include "Ghkltrim_Window.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] { return Ghkltrim_Window::ghkltrim_main(); });
}
