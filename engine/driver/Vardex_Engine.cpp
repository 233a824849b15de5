#include "driver/Vardex_Engine.hpp"
#include "driver/Vardex_Engine_internal.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "annealing/Vardex_Annealing.hpp"
#include "constants/Vardex_Constants.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "final/Vardex_Sxtal_Lists.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "setup/Vardex_Setup.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace {
auto& V = Vardex_Engine::Engine_Access::Values;
}

namespace Vardex_Engine {

namespace CW = Vardex_Control_Writer;
namespace FE = Vardex_Front_End;
namespace FR = Vardex_Flipping_Ratio;
namespace RD = Vardex_Run_Data;
namespace SM = Vardex_Sxtal_Simulation;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Log_Unit;
using Vardex_Constants::Summary_Unit;
using FE::Write_Line;

namespace {

// The flipping-ratio kernel for the simulation of flipping-ratio sets, which sits below it.
float simulated_flipping_ratio(int pattern, int refl, int phase, const vx::rt::V3<float>& h, float s2,
                               vx::rt::FVec<float, 4>& parts) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  FR::Flipping_Ratio_Parts p;
  float r = 1.0f;
  FR::Strf_Nuclear_Magnetic_Sx(pattern, refl, phase, ph.Nsym, ph.Nat, RD::Atom_Offset(phase), ph.Cen, h, s2, r, &p);
  parts = {p.A_N, p.B_N, p.A_M, p.B_M};
  return r;
}

std::string frame_line() { return std::string(8, ' ') + std::string(58, '*'); }

std::string title_line() {
  std::string t = std::string(8, ' ') + "** PROGRAM Vardex.2k (Version 5.90 - Dec2016" + ")";
  t.resize(64, ' ');
  return t + "**";
}

std::string platform_line() {
  std::string_view tag = FE::OS_Tag.view();
  if (tag == "WIN") return "                 (Multi_Pattern: WindowsConsole-version)";
  if (tag == "LIN") return "                     (Multi_Pattern: Linux-version)";
  if (tag == "MAC") return "                     (Multi_Pattern: MacIntosh-version)";
  if (tag == "SOL") return "                     (Multi_Pattern: Solaris-version)";
  return "                     (Multi_Pattern: generic-version)";
}

// Screen line of the start or the end of a job: the head, the date as dd/mm/yyyy and the clock time.
std::string dated_screen_line(std::string_view head, const Text<10>& date, const Text<10>& time) {
  return std::string(head) + date.sub(7, 8) + "/" + date.sub(5, 6) + "/" + date.sub(1, 4) + "  Time => " +
         time.sub(1, 2) + ":" + time.sub(3, 4) + ":" + time.sub(5, 10);
}

bool sequential_word(std::string_view text) {
  std::string first = vx::rt::lower(vx::rt::fit(text, 3));
  return first == "cyc" || first == "seq";
}

// Position of the last "." of the file name proper: a dot in a folder name does not start an extension.
int extension_dot(std::string_view name) {
  int dot = vx::rt::index(name, ".", true);
  int sep = vx::rt::scan(name, "/\\", true);
  return dot > sep ? dot : 0;
}

// Splits a padded text at its first blank: the word before it and what follows.
void split_at_blank(const std::string& text, std::string& word, std::string& rest) {
  int b = vx::rt::index(text, " ");
  if (b == 0) {
    word = text;
    rest.clear();
  } else {
    word = text.substr(0, static_cast<size_t>(b - 1));
    rest = text.substr(static_cast<size_t>(b));
  }
}

// Takes the text between the first double quote and the next one; rest is what follows, left-justified.
void split_quoted(const std::string& text, std::string& word, std::string& rest) {
  int q1 = vx::rt::index(text, "\"");
  std::string after = text.substr(static_cast<size_t>(q1));
  int q2 = vx::rt::index(after, "\"");
  if (q2 == 0) {
    word = after;
    rest.clear();
  } else {
    word = after.substr(0, static_cast<size_t>(q2 - 1));
    rest = vx::rt::adjustl(after.substr(static_cast<size_t>(q2)));
  }
}

void enter_sequential(std::string_view line) {
  Vardex_Run_Data::Input_Writes::Run.Sequential_Flag = 1;
  V.Wait_At_End = false;
  if (vx::rt::index(Command_Line.view(), "multi_pattern") > 0) Vardex_Run_Data::Input_Writes::Run.Multi_Pattern_Sequential = true;
  Run_Sequential(line);
}

// Job code and data-file name of pattern 1 from the command line; returns what is left of the line.
std::string take_code_and_data() {
  std::string line = Command_Line.str();
  std::string code, data, rest;
  if (vx::rt::index(line, "\"") > 0) {
    split_quoted(line, code, rest);
    if (vx::rt::index(rest, "\"") > 0) {
      std::string r2;
      split_quoted(rest, data, r2);
      rest = r2;
    } else {
      std::string r2;
      split_at_blank(rest, data, r2);
      rest = r2;
    }
  } else {
    split_at_blank(line, code, rest);
    rest = vx::rt::adjustl(rest);
    std::string r2;
    split_at_blank(rest, data, r2);
    rest = vx::rt::adjustl(r2);
  }
  code = vx::rt::trim(vx::rt::adjustl(code));
  data = vx::rt::trim(vx::rt::adjustl(data));
  if (int dot = extension_dot(code); dot > 0) code = code.substr(0, static_cast<size_t>(dot - 1));
  FE::Set_Job_Code(code);
  if (data.empty()) data = code;
  std::string ext;
  if (int dot = extension_dot(data); dot > 0) {
    ext = data.substr(static_cast<size_t>(dot - 1));
    data = data.substr(0, static_cast<size_t>(dot - 1));
  }
  FE::Set_Data_File(1, data, ext);
  V.Command_Line = rest;
  return rest;
}

// Reads one reply from standard input; end of input counts as an empty reply.
std::string console_reply() {
  vx::rt::flush(6);
  std::string reply;
  if (!vx::rt::read_line(5, reply).ok()) reply.clear();
  return reply;
}

void ask_for_code() {
  Write_Screen_Banner();
  vx::rt::write_partial(6, "  ==> Give the code of the files (xx for xx.pcr): ");
  FE::Set_Job_Code(console_reply());
  if (FE::Job_Code.blank()) FE::Fatal_Stop("  No input file has been provided! ", 1);
  FE::Set_Data_File(1, "", "");
}

void open_log_file(std::string word) {
  if (vx::rt::index(word, "\n") > 0) {
    int last = vx::rt::len_trim(word);
    if (last > 0) word.erase(static_cast<size_t>(last - 1), 1);
  }
  std::string log_name = vx::rt::trim(word) + ".log";
  Write_Screen_Banner();
  Write_Line("                       PCR file: " + FE::Job_Code.trimmed() + ".pcr");
  std::string ext = FE::Data_File_Ext(1).trimmed();
  Write_Line("                       DAT file: " + FE::Data_File_Name(1).trimmed() + (ext.empty() ? ".dat" : ext));
  Write_Line("    Vardex log-output in file: " + log_name);
  vx::rt::OpenOptions opt;
  opt.status = "replace";
  opt.action = "write";
  opt.position = "rewind";
  if (!vx::rt::open(Log_Unit, log_name, opt).ok()) {
    Write_Line(" => Error creating the log file: " + log_name);
    vx::rt::flush_all();
    vx::rt::stop(1);
  }
  FE::Set_Screen_Unit(Log_Unit);
  Write_Screen_Banner();
}

// What a job holds of the process while it runs: the interruption signals, which end it at its next poll, and its
// summary under the work name. However the job ends, the signals go back to what they were; a stop on the way (an
// error) still gives the summary written so far its name, as the close of the job does, while an interruption has
// dropped it already.
class Job_Scope {
 public:
  Job_Scope() { FE::Catch_Interrupt_Signals(); }
  Job_Scope(const Job_Scope&) = delete;
  Job_Scope& operator=(const Job_Scope&) = delete;
  ~Job_Scope() {
    try {
      if (!FE::Summary_File.blank()) FE::Close_Summary();
    } catch (...) {
      // Nothing more can be told while a stop is under way.
    }
    FE::Release_Interrupt_Signals();
  }
};

}  // namespace

void Write_Screen_Banner() {
  Write_Line(frame_line());
  Write_Line(title_line());
  Write_Line(frame_line());
  Write_Line("                       M U L T I -- P A T T E R N                ");
  Write_Line("            Rietveld, Profile Matching & Integrated Intensity");
  Write_Line("                 Refinement of X-ray and/or Neutron Data");
  Write_Line(platform_line());
  Write_Line(" ");
}

void Write_File_Banner(int unit) {
  vx::rt::write_line(unit, "");
  vx::rt::write_line(unit, "");
  vx::rt::write(unit, "(a)", frame_line());
  vx::rt::write(unit, "(a)", title_line());
  vx::rt::write(unit, "(a)", frame_line());
  vx::rt::write(unit, "(a)", "                       M U L T I -- P A T T E R N                 ");
  vx::rt::write(unit, "(a)", "            Rietveld, Profile Matching & Integrated Intensity     ");
  vx::rt::write(unit, "(a)", "                 Refinement of X-ray and/or Neutron Data");
  vx::rt::write_line(unit, "");
  vx::rt::write_line(unit, "");
}

void Run_Job(int mode, std::optional<int> reader_option) {
  (void)reader_option;
  const Job_Scope scope;
  FE::Clear_Job_Losses();
  FE::Cpu_Timer(1);
  Vardex_Refinement_Cycles::Set_Cycle_Scene_Writer([] { return Vardex_Model_Files::Write_Svz_Files(false); });
  Vardex_Sxtal_Intensities::Set_Obs_Calc_Writer(Vardex_Sxtal_Lists::Run_Sxtal_Obs_Calc);
  SM::Set_Flipping_Ratio_Kernel(simulated_flipping_ratio);
  FE::Open_Job_Files(mode == 1 ? -1 : 1, 1, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message, 1);
  FE::Open_Job_Files(2, 1, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message, 1);
  Write_File_Banner(Listing_Unit);
  Write_File_Banner(Summary_Unit);

  Text<10> date, time;
  FE::Date_Time_Text(date, time);
  vx::rt::write(Listing_Unit, "(a,/)", FE::Date_Text);
  vx::rt::write(Summary_Unit, "(a,/)", FE::Date_Text);
  Write_Line(" ");
  Write_Line(dated_screen_line(" => START Date:", date, time));
  vx::rt::write(Listing_Unit, "(a,a)", " => PCR file code: ", FE::Job_Code.trimmed());
  vx::rt::write(Summary_Unit, "(a,a)", " => PCR file code: ", FE::Job_Code.trimmed());

  Write_Line(" => Reading control file *.PCR ...");
  Vardex_Rigid_Body::Reset_Rigid_Body_Job();
  Vardex_Form_Factor::Reset_Form_Factor_Variables();
  Vardex_Control_Reader::Read_Control_File();
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message, 1);
  if (ORVL_Text_Tools::Input_Error_Code != 0) {
    Write_Line(" Error reading the PCR file:");
    for (int i = 1; i <= ORVL_Text_Tools::Input_Error_Lines.count; ++i)
      Write_Line(ORVL_Text_Tools::Input_Error_Lines.lines(i).view());
    FE::Fatal_Stop(" Program interrupted", 1);
  }
  // Every per-pattern file of this job, and of the later jobs of the process, carries the pattern suffix.
  if (Vardex_Run_Data::Run.NPATT > 1) FE::Open_Job_Files(1000, 1, 1);
  if (std::abs(Vardex_Run_Data::Run.Cry) == 2 || std::abs(Vardex_Run_Data::Run.Cry) == 3)
    Vardex_Annealing::Check_Annealing_Run();
  Vardex_Setup::Treat_Control_Content();
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message, 1);
  // A negative code left by the set-up is a warning, not an error.
  if (ORVL_Text_Tools::Input_Error_Code > 0) {
    Write_Line(" Error during treating the content of the PCR file:");
    for (int i = 1; i <= ORVL_Text_Tools::Input_Error_Lines.count; ++i)
      Write_Line(ORVL_Text_Tools::Input_Error_Lines.lines(i).view());
    FE::Fatal_Stop(" Program interrupted", 1);
  }
  // The global searches (Cry 2 or 3, and their negative forms) take the place of the cycles.
  FE::Stop_If_Interrupted();
  int interrupted = 0;
  if (std::abs(Vardex_Run_Data::Run.Cry) == 3)
    Vardex_Annealing::Simulated_Annealing(1, Vardex_Run_Data::Run.Nre);
  else if (std::abs(Vardex_Run_Data::Run.Cry) == 2)
    Vardex_Annealing::Montecarlo_Search(1);
  else
    Vardex_Refinement_Cycles::Refine_Cycles(interrupted, Vardex_Run_Data::Run.N_Refined);
  if (interrupted == 0) {
    // The files written only at the end are opened from here on: an interruption before leaves those of the run
    // before as they were.
    FE::Stop_If_Interrupted();
    Vardex_Final_Results::Write_Final_Results(Vardex_Dimensions::NPHT);
  } else {
    // Given up: no end-of-run output, and the program's status tells the shell; the job closes as usual.
    FE::Give_Run_Up();
  }
  Close_Job();
}

void Close_Job() {
  // The integrated-intensity kernels that raise the extinction warning are not in this build.
  FE::Cpu_Timer(2);
  Text<10> date, time;
  FE::Date_Time_Text(date, time);
  vx::rt::write(Listing_Unit, "(/,a,a)", " => Run finished at: ", FE::Date_Text);
  vx::rt::write(Summary_Unit, "(/,a,a)", " => Run finished at: ", FE::Date_Text);
  Write_Line(" ");
  Write_Line(dated_screen_line(" => END   Date:", date, time));
  FE::Close_Output(Listing_Unit);
  FE::Close_Summary();
}

namespace {

// Reads back the control file that the job left waiting (none: true) with the interruption signals only noted
// meanwhile, and gives them back.
bool settle_waiting_control_file() {
  FE::Catch_Interrupt_Signals();
  bool ok = false;
  try {
    ok = CW::Finish_Control_File();
  } catch (...) {
    FE::Release_Interrupt_Signals();
    throw;
  }
  FE::Release_Interrupt_Signals();
  return ok;
}

}  // namespace

void Console_Main() {
  V.Process_Ends_With_Main = true;
  Engine_Main();
}

void Engine_Main() {
  FE::Reset_Run_End_State();
  FE::Set_OS_Tag(vx::rt::os_tag_engine());
  V.Command_Line = vx::rt::engine_command_line();
  bool from_command_line = !Command_Line.blank();
  bool ask_code = !from_command_line;
  char answer = 's';

  if (from_command_line) {
    if (sequential_word(Command_Line.view())) {
      enter_sequential(Command_Line.sub(5, 256));
      ask_code = false;
      answer = 'q';
    } else {
      std::string rest = vx::rt::adjustl(take_code_and_data());
      bool log_opened = false;
      if (vx::rt::len_trim(rest) > 0) {
        if (vx::rt::trim(rest) == "lprompt") {
          V.Wait_At_End = true;
        } else {
          open_log_file(rest);
          log_opened = true;
        }
      }
      if (!log_opened && FE::Screen_Unit == 6) Write_Screen_Banner();
    }
  }

  bool done = (answer == 'q');
  while (!done) {
    if (ask_code) {
      ask_for_code();
      ask_code = false;
    }
    if (sequential_word(FE::Job_Code.view())) {
      enter_sequential(Command_Line.view());
      break;
    }
    Vardex_Run_Data::Input_Writes::Run.Sequential_Flag = 0;
    Vardex_Run_Data::Input_Writes::Run.File_Counter = 0;
    for (;;) {
      if (answer == 's' || answer == 'S') {
        // The job given on the command line is the process's last: its control file may be read back at the end.
        const bool last_job = from_command_line && V.Process_Ends_With_Main;
        CW::Leave_Read_Back_To_End(last_job);
        if (last_job) {
          try {
            Run_Job(0);
          } catch (...) {
            // A job stopped (or failed) after its control file was written still settles it: replaced, or kept
            // aside.
            if (!settle_waiting_control_file()) FE::Fatal_Stop(FE::Error_Message, 1);
            throw;
          }
        } else {
          Run_Job(0);
        }
        // An interruption from here until the control file left waiting is settled is only noted, as during the
        // read-back in a copy: it must not end the process with the file under its temporary name.
        if (last_job) FE::Catch_Interrupt_Signals();
        Write_Line(" ");
        Write_Line(" => Data Files : ");
        int npatt = std::min(std::max(Vardex_Dimensions::N_PATT, 1), FE::NPATT_FILES);
        for (int i = 1; i <= npatt; ++i)
          Write_Line("            - " + FE::Data_File_Name(i).trimmed() + FE::Data_File_Ext(i).trimmed());
        Write_Line(" => PCR  File  : " + FE::Job_Code.trimmed());
        // Nothing reads the run data after these lines: the control file left waiting is read back now.
        if (last_job && !settle_waiting_control_file()) FE::Fatal_Stop(FE::Error_Message, 1);
        if (from_command_line) {
          answer = 'q';
          done = true;
          break;
        }
        vx::rt::write_line(6, " => Do you want to continue (<cr>=N)? ");
        vx::rt::write_partial(6, "         (s:same, a:another problem): ");
        std::string reply = console_reply();
        answer = reply.empty() ? ' ' : reply[0];
      } else if (answer == 'a' || answer == 'A') {
        answer = 's';
        V.Command_Line = "";
        from_command_line = false;
        ask_code = true;
        break;
      } else {
        done = true;
        break;
      }
    }
  }

  if (Wait_At_End) {
    vx::rt::write_partial(6, "  ==> Please press <Enter> to finish ...  ");
    console_reply();
  }
  FE::Fatal_Stop("END ", 1);
}

}  // namespace Vardex_Engine
