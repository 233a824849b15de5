// Helpers of the control-file reader tests: one reader routine run on a fragment of a control file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace engine_test {

namespace FE = Vardex_Front_End;
namespace TT = ORVL_Text_Tools;

struct Reader_Outcome {
  int stop = -1;  // -1: the routine returned
  int error = 0;
  int lines = 0;  // the line counter after the call
  std::vector<std::string> errors;
  std::vector<std::string> screen;
  std::string next;  // the line after those the routine read
};

// Writes the fragment to phase.pcr, opens it on the control file's unit, runs the routine with the line
// counter at 0 and collects the stop, the error state, the screen lines and the next line of the file.
inline Reader_Outcome run_on_fragment(const std::string& content, const std::function<void()>& routine) {
  write_file("phase.pcr", content);
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(Vardex_Control_Reader::PCR_Unit, "phase.pcr", o);
  TT::Start_FindFMT();
  TT::Input_Error_Code = 0;
  Reader_Outcome r;
  {
    Screen_Capture screen;
    try {
      routine();
    } catch (const vx::rt::Stop_Request& s) {
      r.stop = s.code();
    }
    r.screen = screen.lines();
  }
  r.lines = TT::Input_Line_Number;
  r.error = TT::Input_Error_Code;
  for (int i = 1; i <= TT::Input_Error_Lines.count; ++i) r.errors.push_back(TT::Input_Error_Lines.lines(i).trimmed());
  std::string rest;
  if (vx::rt::read_line(Vardex_Control_Reader::PCR_Unit, rest).ok()) r.next = rest;
  vx::rt::close(Vardex_Control_Reader::PCR_Unit);
  return r;
}

// Reads the control file code.pcr of the working folder as the job driver does (no sequential mode, the
// data file of a single-pattern layout named code.dat), its screen lines sent to screen_file; returns the
// reader's error code, or the stop code + 1000 when the reader stopped the run.
inline int read_job_control_file(const std::string& code, const std::string& screen_file = "reader_screen.txt") {
  FE::Set_Job_Code(code);
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
  FE::Set_Data_File(1, code, ".dat");
  Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(Vardex_Control_Reader::PCR_Unit, code + ".pcr", o);
  int result = 0;
  {
    Screen_Capture screen(screen_file);
    try {
      Vardex_Control_Reader::Read_Control_File();
      result = ORVL_Text_Tools::Input_Error_Code;
    } catch (const vx::rt::Stop_Request& s) {
      result = 1000 + s.code();
    }
  }
  vx::rt::close(Vardex_Control_Reader::PCR_Unit);
  return result;
}

}  // namespace engine_test
