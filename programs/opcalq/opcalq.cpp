// The space-group calculator: groups from symbols, numbers or generators, their settings and listings.
#include "Opcalq_Main.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] { Opcalq_Main::opcalq_main(); });
}
