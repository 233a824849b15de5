// The absences program: the space groups that a list of reflections and its systematic absences allow.
#include "Absenta_Dialog.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] { Absenta_Dialog::absenta_main(); });
}
