// Helpers of the engine tests that run the main program in the test's own process.
#pragma once

#include <string>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/clock.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace engine_test {

namespace E = Vardex_Engine;
namespace FE = Vardex_Front_End;

inline vx::rt::Date_Time fixed_instant() {
  vx::rt::Date_Time t;
  t.year = 2024;
  t.month = 3;
  t.day = 5;
  t.hour = 14;
  t.minute = 3;
  t.second = 7;
  t.millisecond = 250;
  return t;
}

struct Main_Result {
  int code = -1;
  std::vector<std::string> console;
};

// Runs the main program in this process with the given arguments, its standard output sent to a file.
inline Main_Result run_main_program(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"vardexc"};
  argv.insert(argv.end(), args.begin(), args.end());
  vx::rt::set_command_arguments(argv);
  Vardex_Test_Access::values<E::Engine_Store>().Wait_At_End = false;
  Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
  Vardex_Run_Data::Test_Writes::Run.Multi_Pattern_Sequential = false;
  FE::Init_Engine_Error();
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = fixed_instant;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(6, "console.txt", o);
  Main_Result r;
  try {
    E::Engine_Main();
  } catch (const vx::rt::Stop_Request& s) {
    r.code = s.code();
  }
  for (int unit : {1, 7, 8, 34}) vx::rt::close(unit);
  vx::rt::close(6);
  FE::Set_Screen_Unit(6);
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = nullptr;
  r.console = file_lines("console.txt");
  return r;
}

}  // namespace engine_test
