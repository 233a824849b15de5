// The console refinement engine.
#include "driver/Vardex_Engine.hpp"
#include "rt/stop.hpp"

int main(int argc, char** argv) { return vx::rt::run_main(argc, argv, Vardex_Engine::Console_Main); }
