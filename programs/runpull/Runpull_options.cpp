// The option language: a line cut at every "-" outside double quotes, each piece one option with its arguments.
#include <algorithm>
#include <cmath>
#include <string>

#include "Runpull.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"
#include "utilities/ORVL_System_Tools.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// The option language owns what it sets.
struct Runpull::Options_Access {
  // Turns one argument line into the shared settings. parse_runpull_arguments clears the per-line
  // settings, finds the separators, hands each piece to apply_option and then checks that
  // instrument, numors and directory were given. Everything is written straight into the shared
  // values as it is read, so a refused line leaves the options before the bad one in place.
  // Callers must therefore look at the return value, 0 for a good line and 1 for a bad one, before
  // using the settings.
  static constexpr Runpull_Options& Values = Options_Store::Values;
};

namespace Runpull {

namespace {

auto& V = Options_Access::Values;

using vx::rt::trim;

void report(const std::string& message) { ORVL_Console_Messages::Print_Error_Report(message); }

// Numbers of an argument text; more than the option tables take still counts as "too many".
struct Numbers {
  vx::rt::FVec<float, 20> r{};
  vx::rt::FVec<int, 20> i{};
  int n = 0;
};

Numbers numbers_of(const std::string& text) {
  Numbers v;
  // A count of 0 is how callers recognise text without numbers, and the main loop uses the same
  // test to tell a number's tail from an option.
  ORVL_Text_Tools::GETNUM(text, v.r, v.i, v.n);
  return v;
}

// A double quote at the start and one at the end become blanks; the text left-justified and trimmed.
std::string unquote(std::string s) {
  s = trim(s);
  if (!s.empty() && s.front() == '"') s.front() = ' ';
  if (!s.empty() && s.back() == '"') s.back() = ' ';
  return std::string(vx::rt::trim(vx::rt::adjustl(s)));
}

std::string fixed(float x) { return vx::rt::sformat("(f8.2)", x); }

void read_ub_file() {
  Extractor_Settings& S = V.settings;
  const std::string name = trim(S.ub_file.str());
  if (!vx::rt::file_exists(name)) {
    report("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  // A file that cannot be opened or read does not refuse the line: the flag goes to false and the
  // run goes on with the matrix of the Numor.
  if (u < 0 || !vx::rt::open(u, name, o).ok()) {
    report("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    S.ub_from_file = false;
    return;
  }
  bool rows = true;
  for (int i = 1; i <= 3 && rows; ++i) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    rows = vx::rt::read_list(u, a, b, c).ok();
    if (rows) {
      // Rows are stored as they are read, so a failure in row 3 leaves rows 1 and 2 changed.
      // ub_from_file tells whether the matrix is complete.
      S.ub(i, 1) = a;
      S.ub(i, 2) = b;
      S.ub(i, 3) = c;
    }
  }
  if (rows) {
    S.ub_from_file = true;
    float lambda = 0.0f;
    // The wavelength after the three rows is optional; without it the matrix still counts as read.
    if (vx::rt::read_list(u, lambda).ok()) {
      S.lambda = lambda;
      S.lambda_from_file = true;
    }
  } else {
    report("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    S.ub_from_file = false;
  }
  vx::rt::close(u);
}

// One option piece; false when it makes the line bad. next is the piece after it (for the negative step of -num).
bool apply_option(const std::string& word, const std::string& piece, const std::string& arg, const std::string& next) {
  Extractor_Settings& S = V.settings;
  const std::string a = trim(arg);
  if (word == "-inf") {
    S.info_only = true;
  } else if (word == "-ins") {
    if (a.empty()) return false;
    // Names are cut to four characters before the comparison. A name in neither list keeps the
    // powder value set by reset_line_settings, which is true.
    S.instrument = a.substr(0, 4);
    const std::string up = ORVL_Text_Tools::Upper_Case_Copy(trim(S.instrument.str()));
    if (up == "K3M" || up == "P8T" || up == "H6R" || up == "N7" || up == "V35") S.powder = true;
    if (up == "T4" || up == "F62" || up == "M84") S.powder = false;
  } else if (word == "-num") {
    Numbers v = numbers_of(a);
    if (v.n == 0) return false;
    if (v.n > 10) return true;  // more numbers than blocks: nothing is set
    if (v.n == 1) {
      S.nblocks = 1;
      S.block_first(1) = S.block_last(1) = v.i(1);
      S.step = 1;
    } else if (v.n == 2 || v.n == 3) {
      S.nblocks = 1;
      // The two ends may come in either order: 85553 85544 gives the block 85544 to 85553.
      S.block_first(1) = std::min(v.i(1), v.i(2));
      S.block_last(1) = std::max(v.i(1), v.i(2));
      S.step = 1;
      if (v.n == 3) {
        // A step below 1 would never reach the block's end.
        if (v.i(3) < 1) {
          report(" Command line: step must be 1 or more");
          return false;
        }
        S.step = v.i(3);
      } else if (!next.empty()) {
        // The line is cut at "-", so "-num 100 200 -5" arrives as two pieces and the 5 is found in
        // next. It sets skip_value = 5 while step stays 1, so 100, 105 and so on are left out.
        const std::string first = next.substr(0, next.find(' '));
        Numbers t = numbers_of(first);
        if (t.n > 0 && t.i(1) != 0) {
          S.skip_multiples = true;
          S.skip_value = std::abs(t.i(1));
        }
      }
    } else {
      // Here there are 4 to 10 numbers, read as pairs, which makes 2 to 5 blocks; an odd count
      // leaves a block without its end.
      if (v.n % 2 != 0) {
        report("The number of blocks for Numors are wrong!");
        return false;
      }
      S.nblocks = v.n / 2;
      for (int k = 1; k <= S.nblocks; ++k) {
        S.block_first(k) = std::min(v.i(2 * k - 1), v.i(2 * k));
        S.block_last(k) = std::max(v.i(2 * k - 1), v.i(2 * k));
      }
    }
    for (int k = 1; k <= S.nblocks; ++k)
      if (S.block_first(k) < 1 || S.block_last(k) < 1) {
        report("Numors numbers are not valid!");
        return false;
      }
  } else if (word == "-dir") {
    std::string d = a;
    if (!d.empty() && d.front() == '"') {
      d.front() = ' ';
      if (d.size() > 1 && d.back() == '"') d.back() = ' ';
    }
    d = trim(vx::rt::adjustl(d));
    const char sep = vx::rt::path_separator();
    // The separator is added before the existence test, so file names can be appended directly.
    // The empty test must come first, because back() on an empty string is undefined.
    if (d.empty() || d.back() != sep) d += sep;
    if (!ORVL_System_Tools::Directory_Exists(d)) {
      report("  The Directory " + d + "  doesn't exist!");
      return false;
    }
    S.data_directory = d;
    ORVL_Instrument_Runs::Set_Instrument_Directory(d);
  } else if (word == "-mat") {
    S.ub_file = a.empty() ? std::string("ubfrom.raf") : a;
    read_ub_file();
  } else if (word == "-ver") {
    S.verbose = true;
  } else if (word == "-add") {
    S.add_runs = true;
    if (a.empty()) return true;
    const char kind = a[0];
    const std::string rest = a.size() > 1 ? a.substr(1) : std::string();
    Numbers v = numbers_of(rest);
    // The letter must stand alone: "T 5" is accepted and "T5" is refused.
    const bool one_char = a.size() == 1 || a[1] == ' ';
    if (one_char && (kind == 't' || kind == 'T')) {
      if (v.n != 1) {
        report("The correct format for 'add' is: -add T dT ");
        return false;
      }
      // The floor of 0.01 keeps the window above zero. group_runs reads add_dt of 0 or less as no
      // window and would put all runs in one group.
      S.add_dt = v.r(1) >= 0.01f ? v.r(1) : 0.01f;
    } else if (one_char && (kind == 'n' || kind == 'N')) {
      if (v.n != 1) {
        report("The correct format for 'add' is: -add N n ");
        return false;
      }
      // A value below 1 becomes 1, because group_runs divides by add_n and uses it only from 1
      // upwards.
      S.add_n = v.i(1) >= 1 ? v.i(1) : 1;
    } else {
      report("The correct format for 'add' is: -add T dT  or -add N n");
      return false;
    }
  } else if (word == "-cal") {
    const std::string f = unquote(a);
    if (f.empty() || !vx::rt::file_exists(f)) {
      report("  The calibration file is not found in " + f);
      return false;
    }
    S.calibration_file = f;
  } else if (word == "-zer") {
    Numbers v = numbers_of(a);
    if (v.n != 1) return false;
    S.zero_shift = v.r(1);
  } else if (word == "-ang") {
    S.use_angles = true;
  } else if (word == "-prm") {
    S.use_permutation = true;
  } else if (word == "-fmt") {
    S.format_given = true;
    Numbers v = numbers_of(a);
    if (v.n != 1) {
      report("Code not valid for Output Format!");
      return false;
    }
    S.format_code = v.i(1);
  } else if (word == "-yc") {
    Numbers v = numbers_of(a);
    if (v.n != 2) return false;
    S.year = v.i(1);
    S.cycle = v.i(2);
    // Values out of range only leave the flag false; the line itself is still accepted.
    S.year_cycle_valid = S.year >= 1973 && S.cycle >= 1 && S.cycle <= 6;
  } else if (word == "-dex" || word == "-cex") {
    Numbers v = numbers_of(a);
    const bool det = word == "-dex";
    if (v.n < (det ? 2 : 1)) return false;
    const int top = det ? Max_Detectors : Max_Cells;
    // All numbers are checked before the first is stored, so a bad one leaves the exclusion tables
    // untouched and no index passes their ends.
    for (int k = 1; k <= v.n; ++k)
      if (v.i(k) < 1 || v.i(k) > top) {
        report(" Command line: " + trim(piece));
        return false;
      }
    for (int k = 1; k <= v.n; ++k) {
      // The flag is tested first so that a repeated number is counted once: "-cex 867 867" raises
      // the cell count by 1.
      if (det && !S.excluded_detector(v.i(k))) {
        S.excluded_detector(v.i(k)) = true;
        ++S.nexcluded_detectors;
      } else if (!det && !S.excluded_cell(v.i(k))) {
        S.excluded_cell(v.i(k)) = true;
        ++S.nexcluded_cells;
      }
    }
  } else if (word == "-cod") {
    const std::string c = unquote(a);
    if (c.empty()) {
      report("The Codefile is empty!");
      return false;
    }
    S.code = c;
  } else if (word == "-nor" || word == "-tor") {
    Numbers v = numbers_of(a);
    if (v.n != 1) {
      if (word == "-nor") report("A value for Monitor normalization should be given!");
      return false;
    }
    S.norm_value = v.r(1);
    // The sign carries the kind of normalisation: "-nor 60" stores 60 for monitor, "-tor 60"
    // stores -60 for time, while norm_value is 60 in both cases.
    S.norm_mode = word == "-nor" ? v.r(1) : -v.r(1);
  } else if (word == "-xmin" || word == "-xmax") {
    Numbers v = numbers_of(a);
    if (v.n != 1) {
      if (word == "-xmin") report("A value for minimum two-theta should be given!");
      return false;
    }
    if (word == "-xmin") {
      S.xmin_given = true;
      S.xmin = v.r(1);
      vx::rt::write_line(6, " => Minimum Twotheta output: " + fixed(S.xmin) + " degrees");
    } else {
      S.xmax_given = true;
      S.xmax = v.r(1);
      vx::rt::write_line(6, " => Maximum Twotheta output: " + fixed(S.xmax) + " degrees");
    }
  } else if (word == "-per") {
    Numbers v = numbers_of(a);
    if (v.n != 1) {
      report("The instruction -per needs a value for percentage of contributing vertical cells for H6R!");
      return false;
    }
    S.cell_percentage = v.r(1);
  } else if (word == "-lab") {
    if (a.empty() || (a[0] != 't' && a[0] != 'T')) {
      report("At the moment the only option is -label T");
      return false;
    }
    S.temperature_label = true;
  } else if (word == "-det") {
    Numbers v = numbers_of(a);
    if (v.n != 1) {
      report("Need the number of detector!");
      return false;
    }
    S.detector = v.i(1);
  } else {
    report(" Command line: " + trim(piece));
    return false;
  }
  return true;
}

}  // namespace

void reset_line_settings() {
  Extractor_Settings& S = V.settings;
  // A default-built object supplies the empty block tables. Settings not assigned below, such as
  // zero_shift, cell_percentage and the excluded detectors, carry over to the next line until
  // reset_runpull replaces the whole object.
  const Extractor_Settings d;
  S.instrument = "";
  S.powder = true;
  S.data_directory = "";
  S.calibration_file = "";
  S.code = "";
  S.nblocks = 0;
  S.block_first = d.block_first;
  S.block_last = d.block_last;
  S.step = 1;
  S.skip_multiples = false;
  S.skip_value = 0;
  S.info_only = false;
  S.add_runs = false;
  S.add_dt = 0.0f;
  S.format_given = false;
  S.format_code = 1;
  S.year = S.cycle = 0;
  S.year_cycle_valid = false;
  S.norm_value = -1.0f;
  S.temperature_label = false;
  S.detector = 0;
  S.verbose = false;
}

void reset_runpull() {
  V.settings = Extractor_Settings();
  set_unpack_command();
  reset_runpull_driver();
  reset_h6r_tables();
}

void set_unpack_command() { V.unpack_command = "7z e -y"; }
void set_unpack_command(std::string_view command) { V.unpack_command = trim(command); }

int parse_runpull_arguments(std::string_view line_in, int length) {
  // The length is held between 0 and the size of the text, so a negative or too large value cannot
  // make substr throw.
  const std::string line(line_in.substr(0, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(line_in.size())))));
  reset_line_settings();
  Extractor_Settings& S = V.settings;

  // One more place than a line may use, so that a 51st separator is seen and refused.
  vx::rt::FVec<int, Max_Separators + 1> pos{};
  int np = 0;
  ORVL_Text_Tools::Locate_Separators(line, "-", pos, np);
  if (np == 0) {
    report("Not valid arguments on the command line");
    return 1;
  }
  const int n = vx::rt::len_trim(line);
  auto piece_at = [&](int k) {
    // Positions count from 1 while substr counts from 0, hence the -1. A piece ends just before
    // the next separator, and the last one ends at the last non-blank character.
    const int from = pos(k);
    const int to = k < np ? pos(k + 1) - 1 : n;
    return std::string(vx::rt::adjustl(line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1))));
  };
  if (np > Max_Separators) {
    report(" Command line: " + trim(piece_at(Max_Separators + 1)));
    return 1;
  }
  for (int k = 1; k <= np; ++k) {
    const std::string piece = piece_at(k);
    // The tail of a negative number split off by its "-" is not an option.
    if (numbers_of(piece).n > 0) continue;
    std::string rest = piece;
    vx::rt::Text<10> w;
    int wl = 0;
    ORVL_Text_Tools::Cut_First_Word(vx::rt::TextRef(rest), nullptr, vx::rt::TextRef(w), &wl);
    const std::string word = ORVL_Text_Tools::Lower_Case_Copy(trim(w.str()));
    // The leading "-" is dropped so that the digits of a negative step read as a plain number.
    const std::string next = k < np ? piece_at(k + 1).substr(1) : std::string();
    if (!apply_option(word, piece, rest, next)) return 1;
  }

  // These checks wait until all pieces are applied, so the options may come in any order.
  if (trim(S.instrument.str()).empty()) {
    report("Instrument name was not provided!");
    return 1;
  }
  if (S.nblocks == 0) {
    report("No numors were written!");
    return 1;
  }
  if (trim(S.data_directory.str()).empty()) {
    report("Directory Data for Numors for Windows System have to be written!");
    return 1;
  }
  // Filled in after the loop, when the instrument is known wherever -ins stood in the line.
  if (trim(S.code.str()).empty()) S.code = trim(S.instrument.str());
  return 0;
}

}  // namespace Runpull
