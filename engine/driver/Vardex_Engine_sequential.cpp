// The sequential mode: one control file refined against a numbered series of data files, job after job.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "driver/Vardex_Engine.hpp"
#include "driver/Vardex_Engine_internal.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "setup/Vardex_Setup.hpp"

namespace Vardex_Engine {

namespace {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;

// Writing the driver's variables goes through this reference; the two functions that gather the
// settings fill Sequential_Options with it.
auto& V = Engine_Access::Values;
using Vardex_Constants::Log_Unit;

constexpr int Line_Length = 252;
const char* const Version_Text = "5.90 - Dec2016";

// The remaining command line, always Line_Length characters, blank-padded.
struct Line_Text {
  std::string s;
  explicit Line_Text(std::string_view t) : s(vx::rt::fit(vx::rt::adjustl(std::string(t)), Line_Length)) {}
  // The text from position p on, left-adjusted.
  void cut(int p) {
    // Positions count from 1, and one past the end gives a blank text without reaching substr.
    s = p > Line_Length ? std::string() : vx::rt::adjustl(s.substr(static_cast<size_t>(p - 1)));
    s = vx::rt::fit(s, Line_Length);
  }
  bool blank() const { return vx::rt::len_trim(s) == 0; }
  // The word before the first blank, cutting the text there; false when the text holds no blank.
  bool take_word(std::string& word) {
    // On a blank text the first blank is at 1, so the word comes back empty and the call still
    // succeeds; a caller that needs a value has to test for it.
    const int b = vx::rt::index(s, " ");
    if (b == 0) return false;
    word = s.substr(0, static_cast<size_t>(b - 1));
    cut(b);
    return true;
  }
};

// Shows the part of the line not yet consumed, so the message starts at the word or number that
// could not be read, then ends the program with status 1.
[[noreturn]] void command_line_error(const Line_Text& rest) {
  vx::rt::write(6, "(a,a)", "  ==> Error in command line! cmd_line=", vx::rt::trim(rest.s));
  vx::rt::flush_all();
  vx::rt::stop(1);
}

// The flush comes first because the questions are written without a line end and could otherwise
// stay in the buffer while the program waits. End of input or a read error counts as an empty
// reply, which ask_yes takes as no.
std::string console_reply() {
  vx::rt::flush(6);
  std::string reply;
  if (!vx::rt::read_line(5, reply).ok()) reply.clear();
  return reply;
}

bool yes(char c) { return c == 'y' || c == 'Y'; }

// Stem and extension of a data-file code: split at the first "." of its file name proper (after the last path
// separator), the extension cut to 6 characters; ".dat" when there is none.
void split_data_code(const std::string& code, std::string& stem, std::string& ext) {
  const std::string t = vx::rt::trim(code);
  // The backward scan gives the 1-based place of the last separator, or 0, which is also the
  // 0-based index of the first character of the file name. For "a.b/run.xye" it is 4, so the dot
  // in the folder is passed over and the stem is "a.b/run" with extension ".xye".
  const int sep = vx::rt::scan(t, "/\\", true);
  const size_t dot = t.find('.', static_cast<size_t>(sep));
  if (dot == std::string::npos) {
    stem = t;
    ext = ".dat";
  } else {
    stem = t.substr(0, dot);
    ext = t.substr(dot, 6);
  }
}

// The series to run, with code split into stem and extension by split_data_code. The range may go
// downwards, with first greater than last.
struct Series {
  std::string code;  // the data-file code as received
  std::string stem, ext;
  int first = 0, last = 0;
};

// Reads the settings by position, cutting each from the front of the text. "job run 1 20 ynnnn n
// 5" gives job code job, data code run, numbers 1 to 20, only the profile files saved, no closing
// prompt and a file counter starting at 5. The two codes and the two numbers are required; what
// follows may be left out from the end.
void parse_command_line(std::string_view text, Series& s) {
  Sequential_Options_Type& o = V.Sequential_Options;
  Line_Text rest(text);
  std::string word;
  if (!rest.take_word(word)) command_line_error(rest);
  FE::Set_Job_Code(word);
  if (!rest.take_word(s.code)) command_line_error(rest);
  if (!vx::rt::read_list_from(rest.s, s.first, s.last).ok()) command_line_error(rest);
  split_data_code(s.code, s.stem, s.ext);
  // Reading the numbers left them in the text, so their two words are dropped here before the
  // letters are looked at.
  for (int k = 0; k < 2; ++k) {
    const int b = vx::rt::index(rest.s, " ");
    if (b > 0) rest.cut(b);
  }
  bool save_calc = false;
  // The order of this list is the order of the letters on the command line. Each letter takes one
  // character and the blanks after it, so "ynnyn" and "y n n y n" read alike, and letters left out
  // keep their defaults.
  bool* flags[] = {&o.Save_Prf, &o.Save_Hkl, &o.Save_Microstructure, &o.Save_Dis, &save_calc};
  for (bool* f : flags) {
    if (rest.blank()) break;
    *f = yes(rest.s[0]);
    rest.cut(2);
  }
  Vardex_Final_Results::Set_Save_Calc(save_calc);
  // Only an n here changes anything; another character is consumed and the prompt stays as it was.
  if (!rest.blank()) {
    if (rest.s[0] == 'n' || rest.s[0] == 'N') o.Final_Prompt = false;
    rest.cut(2);
  }
  if (!rest.blank()) {
    int counter = 0;
    if (!vx::rt::read_list_from(rest.s, counter).ok()) counter = 0;
    RD::Input_Writes::Run.File_Counter = counter;
  }
  // The option is searched for in what the earlier steps have left, so the save letters and the
  // prompt letter have to come before it. The index p + 4 is the character just after "-temp", and
  // the rest of the line, inner blanks included, becomes the file name.
  if (const int p = vx::rt::index(rest.s, "-temp"); p > 0) {
    o.Temperature_File = vx::rt::trim(vx::rt::adjustl(rest.s.substr(static_cast<size_t>(p + 4))));
    o.Temperature_Option = true;
  }
}

// A reply that is not a number is not asked for again: the program stops with status 1.
int ask_number(std::string_view question) {
  vx::rt::write_partial(6, question);
  const std::string reply = console_reply();
  int n = 0;
  if (!vx::rt::read_list_from(reply, n).ok()) {
    vx::rt::write(6, "(a,a)", "  ==> Error reading the number: ", vx::rt::trim(reply));
    vx::rt::flush_all();
    vx::rt::stop(1);
  }
  return n;
}

bool ask_yes(std::string_view question) {
  vx::rt::write_partial(6, question);
  const std::string reply = console_reply();
  return !reply.empty() && yes(reply[0]);
}

// Console counterpart of parse_command_line. It sets the codes, the numbers and four save options;
// the calculated-file option, the file counter and the temperature file stay as Run_Sequential
// reset them.
void ask_questions(Series& s) {
  Sequential_Options_Type& o = V.Sequential_Options;
  vx::rt::write_partial(6, "  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
  FE::Set_Job_Code(console_reply());
  // Without a code there is no control file to run, nor a name for the log.
  if (FE::Job_Code.blank()) FE::Fatal_Stop("  No input file has been provided! ", 1);
  vx::rt::write_line(6, "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  std::string code = FE::Job_Code.trimmed();
  // The padding only lines up the prompt; a code longer than 17 characters is shown whole.
  if (code.size() < 17) code.resize(17, ' ');
  vx::rt::write_partial(6, "                               (<cr> =" + code + "): ");
  s.code = console_reply();
  if (vx::rt::len_trim(s.code) == 0) s.code = FE::Job_Code.trimmed();
  s.first = ask_number("  ==> Number of the starting *.dat file: ");
  s.last = ask_number("  ==> Number of the     last *.dat file: ");
  o.Save_Prf = ask_yes("  ==> Do you want to save PRF files (<cr>=n)?: ");
  o.Save_Hkl = ask_yes("  ==> Do you want to save HKL files of each phase (<cr>=n)?: ");
  o.Save_Microstructure = ask_yes("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ");
  o.Save_Dis = ask_yes("  ==> Do you want to save DIS files of each phase (<cr>=n)?: ");
  split_data_code(vx::rt::adjustl(s.code), s.stem, s.ext);
}

std::string edition_line() {
  std::string_view tag = FE::OS_Tag.view();
  if (tag == "WIN") return "           (WindowsConsole-version - Sequential mode)";
  if (tag == "LIN") return "            (LinuxConsole-version - Sequential mode)";
  if (tag == "MAC") return "           (MacOS Console-version - Sequential mode)";
  return "                (Console-version - Sequential mode)";
}

void open_log(const Series& s) {
  const std::string name = FE::Job_Code.trimmed() + ".log";
  vx::rt::OpenOptions opt;
  opt.status = "replace";
  opt.action = "write";
  opt.position = "rewind";
  if (!vx::rt::open(Log_Unit, name, opt).ok()) {
    vx::rt::write(6, "(a,a)", " => Error creating the log file: ", name);
    vx::rt::flush_all();
    vx::rt::stop(1);
  }
  // The switch waits until the log is open, so a failure to open it is still reported on the
  // console.
  FE::Set_Screen_Unit(Log_Unit);
  const std::string frame = std::string(3, ' ').append(58, '*');
  std::string title = std::string("   ** PROGRAM Vardex.2k (Version ") + Version_Text + ")";
  // Cutting or filling the title to two columns short of the frame puts its closing stars under
  // the frame's last two, whatever the length of the version text.
  title.resize(frame.size() - 2, ' ');
  title += "**";
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write_line(Log_Unit, "");
  for (const std::string& l : {frame, title, frame, std::string("                  M U L T I -- P A T T E R N                "),
                               std::string("       Rietveld, Profile Matching & Integrated Intensity"),
                               std::string("            Refinement of X-ray and/or Neutron Data"), edition_line()})
    vx::rt::write(Log_Unit, "(a)", "     " + l);
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write(Log_Unit, "(a)", "                       L O G   F I L E");
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write_line(Log_Unit, "");
  vx::rt::write(Log_Unit, "(a,a)", " => Analysis of data files of code: ", vx::rt::trim(s.stem));
  vx::rt::write(Log_Unit, "(2(a,i4))", "    between  numbers ", s.first, " and ", s.last);
  vx::rt::write(Log_Unit, "(a,a)", " => The code of the starting *.pcr file is:", FE::Job_Code.trimmed());
  vx::rt::write_line(6, " ");
  vx::rt::write_line(6, "");
}

// Counts the columns a number needs, a minus sign included: 7 gives 1, 120 gives 3, -12 gives 3.
// The long long keeps the absolute value of the smallest int in range.
int digits_of(int n) {
  int d = 1;
  for (long long m = std::llabs(n); m >= 10; m /= 10) ++d;
  return n < 0 ? d + 1 : d;
}

// The data-file name of number n: plain (width 0) or zero-filled in `width` columns. A number wider than the
// zero-filled width keeps its own digits, so that the series goes on past 999 rather than skip the files.
std::string numbered_name(const std::string& stem, int n, int width) {
  if (width == 0) {
    Text<9> fmt;
    int k = 0;
    Number_Format(n, fmt, k);
    return vx::rt::sformat(fmt.trimmed(), stem, n);
  }
  // With width 3, number 7 gives the format (a,i3.3) and ends in 007, while 1000 gives (a,i4.3)
  // and ends in 1000.
  const int w = std::max(width, digits_of(n));
  return vx::rt::sformat(std::string("(a,i").append(std::to_string(w)).append(".").append(std::to_string(width)).append(")"), stem, n);
}

bool exists(const std::string& name) { return vx::rt::file_exists(name); }

// A file that cannot be deleted is reported and the series goes on.
void remove_job_file(const std::string& name) {
  if (exists(name) && !vx::rt::remove_file(name)) FE::Write_Line(" => Unable to delete the file: " + name);
}

// A missing source is passed over silently, since a job need not have written each kind of file.
void copy_result(const std::string& source, const std::string& target) {
  if (!exists(source)) return;
  if (!vx::rt::copy_file(source, target)) FE::Write_Line(" => Unable to copy the file: " + source + " to " + target);
}

// The screen of the series' jobs is the log: a file the job just run could not write is named on the console too,
// below the job's line.
void tell_lost_output() {
  for (const std::string& line : FE::Job_Lost_Output_Report(FE::Job_Code.trimmed() + ".log")) vx::rt::write_line(6, line);
}

}  // namespace

// Copies the job's result files to names built from the data file. The source names depend on the
// job code alone, which the whole series shares, so this has to run after each job and before the
// next one writes under the same names.
void Keep_Sequential_Files(const Sequential_Options_Type& o, bool multi) {
  const std::string code = FE::Job_Code.trimmed();
  const std::string data = FE::Data_File_Name(1).trimmed();
  // The clamps keep the loops below inside the tables of data-file names and phases, with at least
  // one pattern.
  const int npatt = std::clamp(RD::Run.NPATT, 1, FE::NPATT_FILES);
  const int nph = std::clamp(RD::Run.Nph, 0, Vardex_Dimensions::NPHT);
  auto num = [](int i) { return std::to_string(i); };
  if (o.Save_Prf) {
    if (!multi) {
      copy_result(code + ".prf", data + ".prf");
    } else {
      for (int p = 1; p <= npatt; ++p) copy_result(code + "_" + num(p) + ".prf", FE::Data_File_Name(p).trimmed() + ".prf");
    }
  }
  // For job code "job" and data file "run012", phase 2 goes from job2.hkl to run012_2.hkl. With
  // several patterns the source also carries the pattern number, as in job2_1.hkl, and the target
  // takes the name of that pattern's data file.
  if (o.Save_Hkl) {
    if (!multi) {
      for (int i = 1; i <= nph; ++i) copy_result(code + num(i) + ".hkl", data + "_" + num(i) + ".hkl");
    } else {
      for (int p = 1; p <= npatt; ++p)
        for (int i = 1; i <= nph; ++i)
          copy_result(code + num(i) + "_" + num(p) + ".hkl", FE::Data_File_Name(p).trimmed() + "_" + num(i) + ".hkl");
    }
  }
  // These files and the .dis files have no pattern number, so with several patterns too they are
  // filed under the data name of pattern 1.
  if (o.Save_Microstructure)
    for (int i = 1; i <= nph; ++i) {
      copy_result(code + num(i) + ".mic", data + "_" + num(i) + ".mic");
      copy_result(code + "_strain_" + num(i) + ".str", data + "_strain_" + num(i) + ".str");
      copy_result(code + "_size_" + num(i) + ".siz", data + "_size_" + num(i) + ".siz");
    }
  if (o.Save_Dis)
    for (int i = 1; i <= nph; ++i) copy_result(code + "_" + num(i) + ".dis", data + "_" + num(i) + ".dis");
}

// Builds the format for a stem followed by a number without filling: 42 gives k = 2 and "(a,i2)".
// Outside 1 to 99999999, zero included, k is 9.
void Number_Format(int n, Text<9>& format, int& k) {
  k = (n >= 1 && n <= 99999999) ? digits_of(n) : 9;
  format = std::string("(a,i").append(std::to_string(k)).append(")");
}

// Gathers the settings from the line, or from the console when it is blank, opens the log, finds
// out how the data files are numbered, then runs one job for each file. The options and the
// counter are reset first, so nothing from an earlier call carries over into them.
void Run_Sequential(std::string_view line) {
  V.Sequential_Options = Sequential_Options_Type{};
  Vardex_Final_Results::Set_Save_Calc(false);
  RD::Input_Writes::Run.File_Counter = 0;
  FE::Set_Job_Code("");
  // The name is copied before slot 1 is set, so the view handed over does not point into the slot
  // being rewritten.
  const Text<512> first_name = FE::Data_File_Name(1);
  FE::Set_Data_File(1, first_name.view(), "");
  const bool multi = RD::Run.Multi_Pattern_Sequential;

  Series s;
  if (vx::rt::len_trim(line) > 0) {
    parse_command_line(line, s);
  } else {
    ask_questions(s);
  }
  Vardex_Setup::Set_Sample_Temperature_File(Sequential_Options.Temperature_Option ? Sequential_Options.Temperature_File.view()
                                                                                  : std::string_view());
  open_log(s);

  const int step = s.last >= s.first ? 1 : -1;
  // The naming is probed with the smallest number because it has the fewest digits and so shows
  // the zero filling best.
  const int smallest = std::min(s.first, s.last);
  Text<9> fmt;
  int k0 = 0;
  Number_Format(smallest, fmt, k0);
  int width = -1;  // 0 plain, else the zero-filled width
  // Several patterns use plain numbers without a look at the disk; a single pattern does so only
  // if the plainly numbered file exists.
  if (multi || exists(vx::rt::sformat(fmt.trimmed(), s.stem, smallest) + vx::rt::trim(s.ext))) {
    width = 0;
  } else {
    // Tries zero-filled names from 8 columns downwards and keeps the first that exists. For number
    // 7 it looks for 00000007, then 0000007, and so on to 07; the unfilled form was tested above.
    // Removing one character and rewriting the last k0 shortens the number by one zero.
    std::string trial = s.stem + "00000000";
    for (int attempt = 1; attempt <= 8 - k0; ++attempt) {
      trial.replace(trial.size() - static_cast<size_t>(k0), static_cast<size_t>(k0), vx::rt::sformat(fmt.trimmed(), "", smallest));
      if (exists(trial + vx::rt::trim(s.ext))) {
        width = static_cast<int>(trial.size() - s.stem.size());
        break;
      }
      trial.pop_back();
    }
  }
  if (width < 0) {
    vx::rt::write_line(6, " => Abnormal end... Illegal format of names of data files! ");
    vx::rt::write_line(6, " => Press <Enter> to close this session ....");
    console_reply();
    // No job ran: the program's status tells the caller's script.
    FE::Give_Run_Up();
    return;
  }

  const std::string dashes = std::string(4, ' ').append(76, '-');
  vx::rt::write_line(6, "");
  vx::rt::write_line(6, dashes);
  vx::rt::write_line(6, std::string("    -- Running Vardex (Version ") + Version_Text + ") in sequential mode ... ");
  vx::rt::write_line(6, dashes);
  vx::rt::write_line(6, "");

  // Both ends are included, so 5 to 3 runs three jobs in the order 5, 4, 3. A number without a
  // file is skipped and not counted.
  const int count = std::abs(s.last - s.first) + 1;
  for (int j = 0, n = s.first; j < count; ++j, n += step) {
    const std::string name = numbered_name(s.stem, n, width);
    FE::Set_Data_File(1, name, s.ext);
    if (!multi && !exists(name + vx::rt::trim(s.ext))) continue;
    // Counted before its job, so that the job's records (the .seq file) number it as the current file.
    RD::Input_Writes::Run.File_Counter = RD::Run.File_Counter + 1;
    Run_Job(0);
    // The value shown is that of pattern 1, also when the job has several patterns.
    const float chi2 = Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2;
    if (!multi) {
      vx::rt::write(6, "(t6,a,t60,a,g12.3)",
                    std::string(" ## Vardex processing ").append(FE::Data_File_Name(1).trimmed()).append(FE::Data_File_Ext(1).trimmed()), ": Chi2 = ", chi2);
    } else {
      vx::rt::write(6, "(t6,a,i3,t72,a,g12.3)", " ## Vardex processing sequential multi_pattern file number: ",
                    RD::Run.File_Counter, ": Chi2 = ", chi2);
    }
    tell_lost_output();
    // The .out and .sum files are deleted after each job, the last one included, and are not among
    // the files copied below.
    remove_job_file(FE::Job_Code.trimmed() + ".out");
    remove_job_file(FE::Job_Code.trimmed() + ".sum");
    Keep_Sequential_Files(Sequential_Options, multi);
    vx::rt::write(Log_Unit, "(a)", std::string(80, '-'));
  }

  vx::rt::write(6, "(/,/,a)", "    ");
  if (RD::Run.File_Counter == 0) vx::rt::write_line(6, " => No file processed! Check the input code for data files! ");
  vx::rt::write(6, "(a,i5)", " => Number of processed files: ", RD::Run.File_Counter);
  const std::string log_name = FE::Job_Code.trimmed() + ".log";
  // A series that lost output has not ended normally, whatever its jobs computed: the program's status says so too.
  // The log is one of its outputs; the program's stop names it below the summary.
  const bool log_lost = !vx::rt::flush(Log_Unit).ok();
  if (log_lost) {
    FE::Set_Output_Lost();
    vx::rt::write_line(6, " => Abnormal end... Output lost");
  } else if (FE::Output_Lost) {
    vx::rt::write_line(6, std::string(" => Abnormal end... Output lost, details in ").append(log_name).append(" file"));
  } else {
    vx::rt::write_line(6, std::string(" => Normal end...Details in ").append(log_name).append(" file"));
  }
  if (Sequential_Options.Final_Prompt) {
    vx::rt::write_line(6, " => Press <Enter> to close this session ....");
    console_reply();
  }
}

}  // namespace Vardex_Engine
