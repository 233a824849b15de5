// The magnetic space-group calculator: Shubnikov groups from the library's database, their listings and cell metrics.
#include "Kolorgrp_Main.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) {
  return vx::rt::run_main(argc, argv, [] { Kolorgrp_Main::kolorgrp_main(); });
}
