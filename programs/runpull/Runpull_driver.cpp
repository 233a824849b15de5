// The extraction driver: the runs of a command line found, unpacked and read, listed or grouped, and written as
// pattern files, with the log that records it all.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Finish_Prompt.hpp"
#include "Runpull.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/binary.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Runpull {

namespace {

namespace IR = ORVL_Instrument_Runs;
namespace DP = ORVL_Diffraction_Patterns;
using ORVL_Console_Messages::Print_Error_Report;

// Width of the log banner. It equals the dashed line built in start_runpull_log (a blank, 45
// dashes, a blank), so titles padded by centred line up with the dashes.
constexpr int Banner_Width = 47;

// State shared by the whole driver from one command line to the next. A unit of -1 means closed,
// and each writer tests or relies on that. Once failed is set, nothing but reset_runpull_driver
// clears it, so one bad group early in an instruction file still decides the exit status at the
// end.
struct Driver_State {
  int log = -1;
  int info = -1;
  int buf = -1;
  float program_start = 0.0f;
  float command_start = 0.0f;
  bool failed = false;  // a group whose pattern could not be made or written
};
Driver_State D;

void screen(const std::string& s) { vx::rt::write_line(6, s); }
// Text logged while no log is open is dropped silently, so callers need not check the unit
// themselves.
void log(const std::string& s) {
  if (D.log >= 0) vx::rt::write_line(D.log, s);
}
void both(const std::string& s) {
  screen(s);
  log(s);
}

// Measures CPU time, not elapsed time: waiting at a prompt hardly counts.
float seconds_since(float start) {
  float t = 0.0f;
  vx::rt::cpu_time(t);
  return t - start;
}

// Pads to Banner_Width, the odd blank going to the right. "PROGRAM  Runpull" has 16 characters, so
// 31 blanks are shared as 15 before and 16 after. A text longer than the banner comes back
// unchanged.
std::string centred(const std::string& s) {
  const int pad = std::max(0, Banner_Width - static_cast<int>(s.size()));
  return std::string(static_cast<size_t>(pad / 2), ' ') + s + std::string(static_cast<size_t>(pad - pad / 2), ' ');
}

// Returns -1 both when no unit is free and when the file cannot be opened. It prints nothing, so
// each caller words its own message. An existing file of that name is overwritten.
int open_replaced(const std::string& name) {
  const int u = vx::rt::free_unit();
  if (u < 0 || !vx::rt::open(u, name, {"replace", "write", "asis", "formatted"}).ok()) return -1;
  return u;
}

// Sets the unit back to -1 after closing, which makes a second call harmless. The several ending
// paths can therefore close the same units without knowing which are still open.
void close_unit(int& u) {
  if (u < 0) return;
  vx::rt::close(u);
  u = -1;
}

}  // namespace

bool write_binary_file(const std::string& name, const std::function<vx::rt::IoStatus(int)>& items) {
  const int u = vx::rt::free_unit();
  if (u < 0 || !vx::rt::open(u, name, {"replace", "write", "asis", "unformatted"}).ok()) {
    report_runpull_failure("Error opening the file: " + name);
    return false;
  }
  // The result of the items is kept first and the unit is closed in either case, since the close
  // stands first in the condition below. A close that fails counts as a failed write too, and the
  // file is removed only once it is no longer open.
  const bool written = items(u).ok();
  if (!vx::rt::close(u).ok() || !written) {
    vx::rt::remove_file(name);
    report_runpull_failure("Error writing the file: " + name);
    return false;
  }
  return true;
}

namespace {

[[noreturn]] void end_program(int status) { end_runpull(status); }


std::string upper_instrument() { return vx::rt::upper(vx::rt::trim(Settings.instrument.str())); }

// Needs D.info already open. The two column headings must stay in step with the formats of the
// info lines in extract_command_line, one for powder and one for single-crystal runs.
void write_info_heading(int first, int last) {
  const Extractor_Settings& S = Settings;
  const std::string inst = upper_instrument();
  if (S.year_cycle_valid) {
    vx::rt::write_line(D.info, vx::rt::sformat("(4(a,i6.6),a)", "  INFORMATION ABOUT NUMORS ", first, " TO ", last,
                                               " OF CYCLE", S.cycle, " AND YEAR ", S.year, " FROM " + inst));
    vx::rt::write_line(D.info, "  " + std::string(67, '='));
  } else {
    vx::rt::write_line(D.info,
                       vx::rt::sformat("(2(a,i6.6),a)", "  INFORMATION ABOUT NUMORS ", first, " TO ", last, " FROM " + inst));
    vx::rt::write_line(D.info, "  " + std::string(62, '='));
  }
  vx::rt::write_line(D.info, " ");
  const std::string columns =
      S.powder ? "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset"
                 "    Treg  Tsample  Wavelength"
               : "   Numor          Title                                  Header                 Hmin    Kmin    Lmin"
                 "      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
  vx::rt::write_line(D.info, columns);
  screen(columns);
}

void info_line(const std::string& s) {
  vx::rt::write_line(D.info, s);
  screen(s);
}

// The runs of a long selection that the data directory holds, plain or compressed, in increasing order.
std::vector<int> runs_in_directory(const Extractor_Settings& s) {
  const std::string dir = vx::rt::trim(s.data_directory.str());
  std::vector<int> runs;
  // The wildcards match any six characters, so the digit test below drops names such as "readme".
  // It also guarantees that the conversion to a number succeeds. Both patterns ask for at least
  // six characters, which keeps begin() + 6 inside the name.
  for (const char* pattern : {"??????", "??????.Z"})
    for (const std::string& f : vx::rt::list_folder(dir.empty() ? "." : dir, pattern)) {
      if (!std::all_of(f.begin(), f.begin() + 6, [](char ch) { return ch >= '0' && ch <= '9'; })) continue;
      const int r = std::stoi(f.substr(0, 6));
      if (run_selected(s, r)) runs.push_back(r);
    }
  // A run present both plain and compressed is found twice, for example 012345 and 012345.Z.
  // Sorting puts the two side by side, as unique removes only neighbouring duplicates.
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  return runs;
}

// Every Progress_Step runs of a long selection the screen tells how far the reading is.
constexpr int Progress_Step = 1000;

// The runs a line selects, read into their list, which grows with the runs read; the archiver's extractions are
// removed once read. A long selection visits only the runs found (found), an ordinary one every selected number.
template <typename Numor, typename Read>
int read_runs(const std::optional<std::vector<int>>& found, bool here, IR::Vec<Numor>& list, Read&& read_one) {
  const Extractor_Settings& S = Settings;
  // c counts the runs kept and visited the runs tried. In the ordinary walk r is both the current
  // run and the point to search on from; it starts at 0, and 0 coming back means the selection is
  // exhausted.
  int c = 0, visited = 0;
  size_t next_found = 0;
  int r = 0;
  for (;;) {
    if (found) {
      if (next_found >= found->size()) break;
      r = (*found)[next_found++];
    } else if ((r = next_selected_run(S, r)) == 0) {
      break;
    }
    ++visited;
    if (found && visited % Progress_Step == 0)
      screen(" => Numors visited: " + std::to_string(visited) + " of " + std::to_string(found->size()) +
             ", the last one " + vx::rt::sformat("(i6.6)", r));
    // The slot is claimed before the read and given back with --c on each failure, so the next run
    // overwrites it. Entries 1 to c are thus without gaps, while the list itself may be longer
    // than c.
    ++c;
    if (c > list.size()) {
      // Capacity doubles, with 16 as the least: 1024 becomes 2048. Only the new slots are
      // initialised, because those up to old already hold runs that have been read.
      const int old = list.size();
      list.resize(std::max(2 * old, 16));
      for (int i = old + 1; i <= list.size(); ++i) {
        if constexpr (std::is_same_v<Numor, IR::Powder_Numor>)
          IR::Init_Powder_Numor(list(i), 0, 0, 0);
        else
          IR::Init_SXtal_Numor(list(i), 0, 0, 0);
      }
    }
    const std::string name = vx::rt::sformat("(i6.6)", r);
    // The folder and the name are joined as they stand, so the data directory must already end
    // with its separator: "data/" and run 12345 give "data/012345".
    std::string path = vx::rt::trim(S.data_directory.str()) + name;
    std::vector<std::string> created;
    bool unpacked = false;
    // A plain file is preferred to a compressed one. A run with neither is reported and skipped
    // without setting D.failed, whereas a failed unpacking sets it and so changes the exit status.
    if (!vx::rt::file_exists(path)) {
      if (!vx::rt::file_exists(path + ".Z")) {
        Print_Error_Report("The Numor " + path + " doesn't exist");
        --c;
        continue;
      }
      unpacked = true;
      if (!unpack_numor(path + ".Z", name, created)) {
        D.failed = true;
        --c;
        continue;
      }
      // The archiver unpacks into the working folder, so from here on the run is read by its bare
      // name and no longer from the data directory.
      path = name;
    }
    read_one(path, list(c));
    if (!IR::Instrm_Error) {
      // A working folder given as the data folder keeps the files, as the user put them there.
      if (unpacked && !here) remove_unpacked(created);
    } else {
      Print_Error_Report(IR::Instrm_Error_Message.trimmed());
      --c;
    }
  }
  return c;
}

void write_group_pattern(const std::string& name, DP::Diffraction_Pattern& pat) {
  const Extractor_Settings& S = Settings;
  both(" => Writing file: " + name);
  // The shift changes the pattern in place and comes before the limits are taken, so default
  // limits include it: points from 1.0 to 100.0 with a shift of 0.5 give 1.5 to 100.5. Limits
  // given by the user are therefore on the shifted scale. Calling this twice on one pattern would
  // shift it twice.
  for (int i = 1; i <= pat.npts; ++i) pat.x(i) += S.zero_shift;
  const float low = S.xmin_given ? S.xmin : (pat.npts >= 1 ? pat.x(1) : 0.0f);
  const float high = S.xmax_given ? S.xmax : (pat.npts >= 1 ? pat.x(pat.npts) : 0.0f);
  // The pattern writers take the exclusions as integers, 1 for an excluded cell, so the flags are
  // copied over the full range of cells.
  IR::Vec<int> excluded(Max_Cells);
  for (int k = 1; k <= Max_Cells; ++k) excluded(k) = S.excluded_cell(k) ? 1 : 0;
  const int code = S.format_given ? S.format_code : 1;
  // Clears an error left by an earlier group, which would otherwise be reported again for this
  // one.
  DP::reset_err_pattern();
  if (code == 0)
    DP::Write_Free_Pattern(name, pat, &excluded, low, high);
  else if (code == 1)
    DP::Write_XYSigma_Pattern(name, pat, &excluded, low, high);
  else if (code == 2)
    DP::Write_P83_Pattern(name, pat, &excluded, low, high);
  else
    return;
  if (DP::pattern_error) {
    report_runpull_failure(DP::pattern_error_text.trimmed());
    return;
  }
  // The list names the files that exist, so a program reading it finds each one.
  if (D.buf >= 0) vx::rt::write_line(D.buf, name);
}

// The calibration of the command line, read again for every group; false when there is none or it is refused.
bool read_calibration(IR::Detector_Calibration& cal, bool announce) {
  // A refused calibration leaves Instrm_Error set. Callers must reset it before they build the
  // pattern, or the group would be taken as failed; after the reset the group is made without a
  // calibration.
  const Extractor_Settings& S = Settings;
  const std::string file = vx::rt::trim(S.calibration_file.str());
  if (file.empty()) return false;
  IR::Read_Calibration_File(file, upper_instrument(), cal);
  if (IR::Instrm_Error) {
    Print_Error_Report(IR::Instrm_Error_Message.trimmed());
    return false;
  }
  if (announce) {
    screen(" => Calibration file: " + file);
    log("");
    log(" => Calibration file: " + file);
  }
  return true;
}

// The active cells of a calibration, for the user's plots of the bank.
void write_h6r_calibration_cells(const IR::Detector_Calibration& cal) {
  IR::Mat<float> cells(128, 128);
  // The bounds keep the copy inside both tables when the calibration has fewer or more than 128
  // cells or tubes. Any nonzero entry becomes 1.
  for (int d = 1; d <= std::min(128, cal.active.cols()); ++d)
    for (int k = 1; k <= std::min(128, cal.active.rows()); ++k) cells(k, d) = cal.active(k, d) != 0 ? 1.0f : 0.0f;
  write_binary_file("calib_h6r.bin", [&](int u) { return vx::rt::write_binary(u, 128, 128, cells); });
}

// The powder groups of the runs read: one pattern file each; an instrument without a pattern ends the line.
void write_powder_groups(const IR::Vec<IR::Powder_Numor>& list, int c, const Run_Groups& groups) {
  const Extractor_Settings& S = Settings;
  const std::string inst = upper_instrument();
  DP::Diffraction_Pattern pat;
  // A plain bool array is used because a span needs real bools side by side, which
  // std::vector<bool> does not store. The span views this same memory, so refilling selected for
  // each group also changes active. At least one element is allocated, even for c = 0.
  std::unique_ptr<bool[]> selected(new bool[static_cast<size_t>(std::max(c, 1))]());
  const std::span<const bool> active(selected.get(), static_cast<size_t>(c));
  std::string previous;
  for (int g = 1; g <= groups.count; ++g) {
    int first = 0;
    for (int i = 1; i <= c; ++i) {
      // Runs count from 1 and both arrays from 0, hence the i - 1. A run in group 0 belongs to
      // none and is never selected, as g starts at 1.
      selected[static_cast<size_t>(i - 1)] = groups.group[static_cast<size_t>(i - 1)] == g;
      if (first == 0 && selected[static_cast<size_t>(i - 1)]) first = i;
    }
    if (first == 0) continue;
    // The group is named after its first run in list order. Condition 3 is the sample temperature,
    // the one shown under Tsample in the information file.
    const std::string name = output_file_name(S, g, list(first).numor, list(first).conditions(3), previous);
    IR::Detector_Calibration cal;
    bool loaded = false;
    IR::Reset_Instrm_Error();
    if (inst == "P8T" || inst == "V35") {
      loaded = read_calibration(cal, true);
      std::optional<float> norm;
      if (S.norm_value > 0.01f) norm = S.norm_mode;
      // Both options need a loaded calibration, and the angles win when the two are asked for. An
      // empty optional means the option was not asked for.
      std::optional<bool> positions, order;
      if (loaded && S.use_angles)
        positions = true;
      else if (loaded && S.use_permutation)
        order = true;
      IR::Reset_Instrm_Error();
      IR::Numors_To_Pattern(list, c, active, pat, norm, std::nullopt, loaded ? &cal : nullptr, positions, order);
    } else if (inst == "K3M" || inst == "N7") {
      loaded = read_calibration(cal, false);
      // The default of -1 stays below the threshold and leaves norm empty, so no normalisation is
      // passed on; a value of 1000 is passed as it is.
      std::optional<float> norm;
      if (S.norm_value > 0.01f) norm = S.norm_value;
      std::optional<int> bank;
      if (S.detector >= 1) bank = S.detector;
      IR::Reset_Instrm_Error();
      IR::Numors_To_Pattern(list, c, active, pat, norm, bank, loaded ? &cal : nullptr);
    } else if (inst == "H6R") {
      loaded = read_calibration(cal, false);
      if (loaded) write_h6r_calibration_cells(cal);
      std::optional<float> norm;
      if (S.norm_value > 0.01f) norm = S.norm_value;
      IR::Reset_Instrm_Error();
      integrate_vertical_cells(list, c, active, pat, norm, S.cell_percentage, loaded ? &cal : nullptr,
                               &S.excluded_detector);
    } else {
      ORVL_Console_Messages::Print_Info_Line("Not yet implemented");
      return;
    }
    // One failed group does not stop the others: the failure is recorded for the exit status and
    // the loop goes on.
    if (IR::Instrm_Error) {
      report_runpull_failure(IR::Instrm_Error_Message.trimmed());
      continue;
    }
    write_group_pattern(name, pat);
  }
  if (groups.left_out > 0)
    both(" => WARNING! " + vx::rt::sformat("(i6)", groups.left_out) +
         " Numors of an incomplete last group have not been added");
}

void log_grouping(const std::vector<int>& numbers, const Run_Groups& groups) {
  const Extractor_Settings& S = Settings;
  if (!S.add_runs) return;
  // The order of the tests sets the priority: a count of runs per group comes before a temperature
  // step, and with neither everything goes into one file.
  if (S.add_n >= 1) {
    log(vx::rt::sformat("(2(a,i6))", " => Number of files to be created by adding: ", S.add_n, " numors at a time:",
                        groups.count));
    return;
  }
  if (S.add_dt <= 0.0f) {
    log(" => All Numors have been added in a single file");
    return;
  }
  log("");
  log(vx::rt::sformat("(a,f8.4,a)", " => Adding numors by dT range: ", S.add_dt, " K"));
  log("");
  for (size_t i = 0; i < numbers.size(); ++i)
    log(vx::rt::sformat("(a,i6.6,a,i5,a,f8.3)", "      Numor: ", numbers[i], "  Interval: ", groups.group[i],
                        " Temperature(K): ", groups.window_temperature[i]));
}

// Called before any pattern is written, so a temperature step that misses a run ends the program
// with status 1 and no pattern file for this line. An interval of 0 in the list marks a run that
// was missed.
[[noreturn]] void warn_ungrouped(const std::vector<int>& numbers, const Run_Groups& groups) {
  Print_Error_Report("Some Numors weren't selected to be added in a particular range");
  log("");
  log(" => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)");
  for (size_t i = 0; i < numbers.size(); ++i)
    both(vx::rt::sformat("(a,i6.6,a,i5)", "    Numor: ", numbers[i], "  Interval: ", groups.group[i]));
  end_program(1);
}

// Groups the runs read, logs it, and opens the list file when there are six or more groups.
template <typename Numor>
Run_Groups group_and_announce(const IR::Vec<Numor>& list, int c, std::vector<int>& numbers) {
  // numbers must come in empty: it is filled in step with the list, so numbers[0] belongs to
  // list(1) and shares its index with groups.group. This function does not open the list file
  // itself; the caller does so next with open_list_file.
  std::vector<float> temperatures;
  for (int i = 1; i <= c; ++i) {
    numbers.push_back(list(i).numor);
    temperatures.push_back(list(i).conditions(3));
  }
  log(vx::rt::sformat("(a,i6,a)", " => Allocated arrays for: ", c, " numors"));
  const Run_Groups groups = group_runs(Settings, temperatures);
  log_grouping(numbers, groups);
  if (groups.ungrouped) warn_ungrouped(numbers, groups);
  const std::string cpu =
      vx::rt::sformat("(a,f8.2,a)", " => CPU-time for copying-reading data: ", seconds_since(D.command_start), " seconds");
  screen(cpu);
  log("");
  log(cpu);
  log("");
  return groups;
}

void open_list_file(int groups) {
  // Five groups get no list file, six do. If it cannot be opened, D.buf stays at -1 and the
  // patterns are still written, only without being listed.
  if (groups < 6) return;
  const std::string name = vx::rt::trim(Settings.code.str()) + ".buf";
  D.buf = open_replaced(name);
  if (D.buf < 0) {
    report_runpull_failure("Error opening the file: " + name);
    return;
  }
  log("");
  log(" => The buffer file: " + name + "  has been created");
  log("");
}

}  // namespace

// Records a failure without ending anything, so the caller decides whether to go on. It also works
// before the log is open.
void report_runpull_failure(std::string_view message) {
  Print_Error_Report(message);
  if (D.log >= 0) Print_Error_Report(message, D.log);
  D.failed = true;
}

// The units are closed first because the finish prompt does not return.
void end_runpull(int status) {
  close_unit(D.info);
  close_unit(D.buf);
  close_unit(D.log);
  Finish_Prompt::press_enter_to_finish(status);
}

void reset_runpull_driver() {
  // The units are closed before the state is replaced, since the assignment forgets their numbers
  // and would leave them open.
  close_unit(D.info);
  close_unit(D.buf);
  close_unit(D.log);
  D = Driver_State();
}

void start_runpull_log(const std::string& line) {
  // The log is opened before anything is written to it, as log drops text until then. A run
  // without its log is not allowed, so a failure here ends the program.
  D.log = open_replaced("runpull.log");
  if (D.log < 0) {
    Print_Error_Report("Error opening the file: runpull.log");
    end_program(1);
  }
  screen("");
  screen(" => PROGRAM  Runpull running ... ");
  screen("");
  const std::string dashes = std::string(" ").append(45, '-').append(" ");
  log("");
  log(dashes);
  log(centred("PROGRAM  Runpull"));
  log(centred("Data retrival for Ostralab diffractometers"));
  log(centred("Version 1.5, November 2014"));
  log(dashes);
  log("");
  log(" => Provided arguments in the command line: ");
  log("   " + vx::rt::trim(line));
}

void set_runpull_start_time() { vx::rt::cpu_time(D.program_start); }

bool extract_command_line(const std::string& raw) {
  // S refers to the live settings, so although it is bound before the parsing, the lines after it
  // see the values of this command line.
  const Extractor_Settings& S = Settings;
  const std::string line = vx::rt::trim(vx::rt::adjustl(raw));
  log(" => Final command line: ");
  log("   " + line);
  vx::rt::cpu_time(D.command_start);
  if (parse_runpull_arguments(line, static_cast<int>(line.size())) != 0) {
    write_runpull_help();
    screen(" => The input cmdline was: " + line);
    end_program(1);
  }
  // True when the data directory reads exactly "./". Unpacked files then land among the user's own
  // data, and read_runs leaves them there.
  const bool here = vx::rt::trim(S.data_directory.str()) == "./";
  // Blocks may come in any order, so the heading takes the outermost runs: 200 to 210 and 100 to
  // 120 give 100 to 210. These two numbers serve the heading alone, not the choice of runs.
  int first = S.block_first(1), last = S.block_last(1);
  for (int b = 1; b <= std::min(S.nblocks, Max_Blocks); ++b) {
    first = std::min(first, S.block_first(b));
    last = std::max(last, S.block_last(b));
  }
  const std::string inst = upper_instrument();
  if (S.info_only) {
    const std::string name = "info_data_" + vx::rt::trim(S.instrument.str()) + ".inf";
    if (D.info < 0) {
      D.info = open_replaced(name);
      if (D.info < 0) {
        Print_Error_Report("Error opening the file: " + name);
        end_program(1);
      }
      log(" => Information file: " + name);
    }
    write_info_heading(first, last);
  }

  // The list starts with room for the runs of an ordinary selection and grows with the runs read: a range of
  // millions of run numbers holds only what it finds. A long one is walked over the runs its directory holds.
  const long long visits = visited_run_count(S);
  std::optional<std::vector<int>> found;
  if (visits > Long_Selection) {
    found = runs_in_directory(S);
    both(" => The selection visits " + std::to_string(visits) + " Numors: only the " + std::to_string(found->size()) +
         " found in the data directory are read");
  }
  // Starting capacity only, held between 1 and 1024: 0 gives 1, 300 stays 300 and 50000 gives
  // 1024. The clamp also makes the narrowing to int harmless.
  const int n = static_cast<int>(std::clamp<long long>(found ? static_cast<long long>(found->size()) : visits, 1, 1024));
  IR::Vec<IR::Powder_Numor> powder;
  IR::Vec<IR::SXtal_Numor> sxtal;
  // Without this reset an error from an earlier line would look like a failed allocation and end
  // the program.
  IR::Reset_Instrm_Error();
  if (S.powder)
    IR::Allocate_Powder_Numors(n, 0, 0, 0, powder);
  else
    IR::Allocate_SXtal_Numors(n, 0, 0, 0, sxtal);
  if (IR::Instrm_Error) {
    if (D.info >= 0) Print_Error_Report(IR::Instrm_Error_Message.trimmed(), D.info);
    Print_Error_Report(IR::Instrm_Error_Message.trimmed());
    end_program(1);
  }

  int c = 0;
  if (S.powder) {
    c = read_runs(found, here, powder, [&](const std::string& path, IR::Powder_Numor& num) {
      IR::Read_Powder_Numor(path, inst, num, S.info_only);
      if (!S.info_only) return;
      // A run that could not be read still gets its line, but with number, title and header only,
      // leaving out the measured values. The line is printed here, inside the read, because
      // read_runs drops the run right afterwards.
      if (IR::Instrm_Error)
        info_line(vx::rt::sformat("(i8,2(2x,a))", num.numor, num.title.str(), num.header.str()));
      else
        info_line(vx::rt::sformat("(i8,2(2x,a),f8.2,f12.1,3f8.2,f12.5)", num.numor, num.title.str(), num.header.str(),
                                  num.time, num.monitor, num.conditions(1), num.conditions(2), num.conditions(3),
                                  num.wavelength));
    });
  } else {
    c = read_runs(found, here, sxtal, [&](const std::string& path, IR::SXtal_Numor& num) {
      IR::Read_SXtal_Numor(path, inst, num, S.info_only);
      if (!S.info_only) return;
      info_line(vx::rt::sformat("(i8,2(2x,a),3(3f8.2,2x),f12.5)", num.numor, num.title.str(), num.header.str(),
                                num.hmin(1), num.hmin(2), num.hmin(3), num.hmax(1), num.hmax(2), num.hmax(3),
                                num.conditions(1), num.conditions(2), num.conditions(3), num.wavelength));
    });
  }

  // Every run missing or refused: the line has extracted nothing, which its end must not call a normal one.
  if (c == 0) report_runpull_failure("No Numor of the selection could be read: nothing extracted");

  // An information request ends the program, so lines after it in an instruction file are not
  // reached. The file is closed before the screen names it.
  if (S.info_only) {
    const std::string name = "info_data_" + vx::rt::trim(S.instrument.str()) + ".inf";
    close_unit(D.info);
    screen(" => The information about read Numors are in file: " + name);
    end_program(D.failed ? 1 : 0);
  }
  // The failure is already recorded, so the next command line may still run and the exit status
  // will be 1 all the same.
  if (c == 0) return true;

  std::vector<int> numbers;
  if (S.powder) {
    const Run_Groups groups = group_and_announce(powder, c, numbers);
    // The list file must be open before the groups are written, because write_group_pattern adds
    // each name as soon as its file exists.
    open_list_file(groups.count);
    write_powder_groups(powder, c, groups);
  } else {
    const Run_Groups groups = group_and_announce(sxtal, c, numbers);
    open_list_file(groups.count);
    // The grid takes all the runs read, whatever their groups. The grouping above still matters
    // for the log, and it can end the program when a run falls outside the temperature windows.
    write_sxtal_grid(sxtal, c);
  }
  // Closed after each line, so that the next one can open a list of its own without losing this
  // unit.
  close_unit(D.buf);
  return true;
}

[[noreturn]] void finish_runpull() {
  close_unit(D.buf);
  // Counts from the program start, unlike the time logged by group_and_announce, which starts anew
  // with each command line.
  const std::string cpu =
      vx::rt::sformat("(a,f8.2,a)", " => Total CPU-time: ", seconds_since(D.program_start), " seconds");
  screen("");
  log("");
  if (D.failed) {
    screen(" => Program Runpull finished with errors, look at the file: runpull.log for details");
    log(" => Program Runpull finished with errors");
  } else {
    screen(" => Program Runpull finished normally, look at the file: runpull.log for details");
    log(" => Program Runpull finished normally");
  }
  both(cpu);
  // Comes last because it closes the log, which the closing lines above still need. A failure in
  // any command line gives status 1.
  end_program(D.failed ? 1 : 0);
}

}  // namespace Runpull
