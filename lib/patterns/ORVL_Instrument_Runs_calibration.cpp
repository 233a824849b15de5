// Detector calibrations of the multi-detector powder instruments: K3M, H6R, N7 and V35 files.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;
namespace TT = ORVL_Text_Tools;

namespace {

using Cal_Lines = Vec<Text<512>>;

void empty(Detector_Calibration& cal) { cal = Detector_Calibration{}; }

// The lines are counted before they are read because the array must have its size first. A count
// below 1 gives false, so readers that get true hold at least one line.
bool load(std::string_view file, Cal_Lines& lines) {
  int n = 0;
  TT::Count_File_Lines(file, n);
  if (n < 1) return false;
  lines.allocate(n);
  TT::Read_File_Lines(file, n, lines);
  return true;
}

// The numbers of a line, at most cap of them; a line holding more gives cap + 1, never a write past the lists.
int numbers(std::string_view line, int cap, FVec<float, 32>& values, FVec<int, 32>& ivalues) {
  // The buffers have one place more than cap so that a line with too many numbers shows up as a
  // count of cap + 1 instead of passing for a full one. With cap 6, a line of eight numbers
  // returns 7 and only the first six are handed over. cap must stay within the 32 places of the
  // callers' lists.
  Vec<float> v;
  Vec<int> iv;
  v.allocate(cap + 1);
  iv.allocate(cap + 1);
  int count = 0;
  TT::GETNUM(line, v, iv, count);
  if (TT::Text_Error_Flag && count >= cap + 1) count = cap + 1;
  // Places past the count keep what an earlier line left there, so callers test the returned count
  // before they use a value.
  for (int i = 1; i <= std::min(count, cap); ++i) {
    values(i) = v(i);
    ivalues(i) = iv(i);
  }
  return count;
}

// First line holding the word (exact case), 0 when none.
int find_word(const Cal_Lines& lines, std::string_view word) {
  for (int i = 1; i <= lines.size(); ++i)
    if (lines(i).view().find(word) != std::string_view::npos) return i;
  return 0;
}

// Matrices are indexed (vertical cell, detector). Efficiencies start at 1, so a cell the file
// doesn't mention leaves a count unchanged when multiplied by it.
void size_record(Detector_Calibration& cal, std::string_view name, int n_det, int n_vert, bool active) {
  cal.name = name;
  cal.n_det = n_det;
  cal.n_vert = n_vert;
  cal.positions.allocate(n_det, 0.0f);
  cal.efficiencies.allocate(n_vert, n_det, 1.0f);
  cal.active.allocate(n_vert, n_det, active ? 1 : 0);
}

// Cells are only switched off here, never on, so this must run after the efficiencies are stored
// and after any zones are set. A zero efficiency leaves the cell's flag as it is.
void negatives_inactive(Detector_Calibration& cal) {
  for (int d = 1; d <= cal.n_det; ++d)
    for (int j = 1; j <= cal.n_vert; ++j)
      if (cal.efficiencies(j, d) < 0.0f) cal.active(j, d) = 0;
}

// H6R and N7 keep name and sizes of a failed read, not its arrays.
void release_arrays(Detector_Calibration& cal) {
  cal.positions.deallocate();
  cal.efficiencies.deallocate();
  cal.active.deallocate();
}

// Every calibration read starts from an empty record, no module error and no calibration read.
void start_read(Detector_Calibration& cal) {
  empty(cal);
  Reset_Instrm_Error();
  // Each reader sets this to true as its last step, so an early return leaves it false.
  Calibration_Read = false;
}

// The start of the K3M, H6R and N7 readers: the file's lines, or the instrument's message when it cannot be read.
bool start_read(std::string_view file_name, std::string_view instrument, Detector_Calibration& cal, Cal_Lines& lines) {
  start_read(cal);
  if (load(file_name, lines)) return true;
  fail(std::string(" Problems reading Calibration File for ").append(instrument).append(" Instrument"));
  return false;
}

}  // namespace

void Read_Calibration_File(std::string_view file_name, std::string_view instrument, Detector_Calibration& cal) {
  // The chosen reader clears the record again. This call matters for an unknown name, where no
  // reader runs and the caller must still get an empty record.
  empty(cal);
  Reset_Instrm_Error();
  const std::string name = vx::rt::upper(vx::rt::trim(instrument));
  if (name == "K3M") Read_Calibration_K3M(file_name, cal);
  else if (name == "H6R") Read_Calibration_H6R(file_name, cal);
  else if (name == "N7") Read_Calibration_N7(file_name, cal);
  else if (name == "V35") Read_Calibration_V35(file_name, cal);
  else fail(" Problems reading Calibration File for " + vx::rt::trim(instrument) + " Instrument");
}

void Read_Calibration_K3M(std::string_view file_name, Detector_Calibration& cal) {
  Cal_Lines lines;
  if (!start_read(file_name, "K3M", cal, lines)) return;
  size_record(cal, "K3M", 25, 1, true);
  FVec<float, 32> v{};
  FVec<int, 32> iv{};
  if (lines.size() < 2 || numbers(lines(2).view(), 25, v, iv) != 25) {
    fail(" Problems reading Positions of Detectors for K3M Instrument");
    return;
  }
  for (int i = 1; i <= 25; ++i) cal.positions(i) = v(i);
  if (lines.size() < 3 || numbers(lines(3).view(), 25, v, iv) != 25) {
    fail(" Problems reading Efficiency values for Detectors of K3M Instrument");
    return;
  }
  for (int i = 1; i <= 25; ++i) cal.efficiencies(1, i) = v(i);
  negatives_inactive(cal);
  Calibration_Read = true;
}

void Read_Calibration_H6R(std::string_view file_name, Detector_Calibration& cal) {
  Cal_Lines lines;
  if (!start_read(file_name, "H6R", cal, lines)) return;
  // Every cell starts inactive, and the zones section then switches on the ranges it lists.
  size_record(cal, "H6R", 128, 128, false);
  const int n = lines.size();
  FVec<float, 32> v{};
  FVec<int, 32> iv{};
  auto refuse = [&](std::string_view message) {
    fail(message);
    release_arrays(cal);
  };

  const std::string angles_msg = " Problems reading Angles positions for Detectors in H6R Instrument";
  int at = find_word(lines, "angles");
  if (at == 0) return refuse(angles_msg);
  int got = 0;
  for (int i = at + 1; i <= n && got < 128; ++i) {
    const int c = numbers(lines(i).view(), 6, v, iv);
    // A line past six numbers or past the 128 detectors is no line of this section.
    if (c < 1 || c > 6 || got + c > 128) return refuse(angles_msg);
    for (int k = 1; k <= c; ++k) cal.positions(++got) = v(k);
  }

  const std::string zones_msg = " Problems reading active zones for Detectors in H6R Instrument";
  at = find_word(lines, "zones");
  if (at == 0) return refuse(" Problems reading Zones values for Detectors in H6R Instrument");
  // One line serves two neighbouring detectors: line k gives the range a to b for detector 2k - 1
  // and c to d for detector 2k, so 64 lines cover all 128.
  for (int k = 1; k <= 64 && at + k <= n; ++k) {
    if (numbers(lines(at + k).view(), 4, v, iv) != 4) return refuse(zones_msg);
    const int a = iv(1), b = iv(2), c = iv(3), d = iv(4);
    // These bounds keep both loops below inside rows 1 to 128. A reversed pair, such as a above b,
    // passes and marks no cell.
    if (a < 1 || b > 128 || c < 129 || d > 256) return refuse(zones_msg);
    for (int j = a; j <= b; ++j) cal.active(j, 2 * k - 1) = 1;
    // Even detectors are numbered on from 129 in the opposite direction, so the range is mirrored:
    // c = 140 and d = 250 activate rows 7 to 117.
    for (int j = 257 - d; j <= 257 - c; ++j) cal.active(j, 2 * k) = 1;
  }

  const std::string eff_msg = " Problems reading Efficiencies values for Detectors in H6R Instrument";
  at = find_word(lines, "efficiencies");
  if (at == 0) return refuse(eff_msg);
  std::vector<float> buffer(128, 1.0f);
  int filled = 0;
  int det = 0;
  for (int i = at + 1; i <= n && det < 128; ++i) {
    const int c = numbers(lines(i).view(), 6, v, iv);
    if ((c != 6 && c != 2) || filled + c > 128) return refuse(eff_msg);
    for (int k = 1; k <= c; ++k) buffer[static_cast<size_t>(filled++)] = v(k);
    // A line of two numbers closes a detector, since 128 values fill 21 lines of six and one of
    // two.
    if (c == 2) {
      ++det;
      // Even detectors are stored back to front to match their mirrored zones: row 1 takes the
      // last buffer value and row 128 the first.
      for (int j = 1; j <= 128; ++j)
        cal.efficiencies(j, det) = det % 2 == 1 ? buffer[static_cast<size_t>(j - 1)]
                                                : buffer[static_cast<size_t>(cal.n_vert - j)];
      // Back to 1, so that a detector closed early does not inherit values from the one before it.
      std::fill(buffer.begin(), buffer.end(), 1.0f);
      filled = 0;
    }
  }
  negatives_inactive(cal);
  Calibration_Read = true;
}

void Read_Calibration_N7(std::string_view file_name, Detector_Calibration& cal) {
  Cal_Lines lines;
  if (!start_read(file_name, "N7", cal, lines)) return;
  size_record(cal, "N7", 9, 64, true);
  const int n = lines.size();
  FVec<float, 32> v{};
  FVec<int, 32> iv{};
  auto refuse = [&](std::string_view message) {
    fail(message);
    release_arrays(cal);
  };
  // Besides testing the line, this leaves its left-adjusted form in text, which the loops then
  // parse. Blank lines and lines starting with # are passed over.
  auto data_line = [&](int i, std::string& text) {
    text = vx::rt::fit(vx::rt::adjustl(lines(i).view()), 80);
    return vx::rt::len_trim(text) > 0 && text[0] != '#';
  };
  const std::string angles_msg = " Problems reading Angles positions for Detectors in N7 Instrument";
  int at = find_word(lines, "angles");
  if (at == 0) return refuse(angles_msg);
  std::string text;
  int bank = 0;
  for (int i = at + 1; i <= n && bank < 9; ++i) {
    if (!data_line(i, text)) continue;
    if (numbers(text, 2, v, iv) != 2) return refuse(angles_msg);
    // Banks are numbered by the order of their lines; the first number on the line is not used.
    cal.positions(++bank) = v(2);
  }
  const std::string eff_msg = " Problems reading Efficiencies values for Detectors in N7 Instrument";
  at = find_word(lines, "effic");
  if (at == 0) return refuse(eff_msg);
  // This section runs to the end of the file, so any later line that is neither blank nor a # line
  // must hold three numbers. Each names its bank and row, so the order is free, a repeated cell
  // keeps the last value and an unlisted one stays at 1.
  for (int i = at + 1; i <= n; ++i) {
    if (!data_line(i, text)) continue;
    if (numbers(text, 3, v, iv) != 3) return refuse(eff_msg);
    const int d = iv(1), j = iv(2);
    if (d < 1 || d > 9 || j < 1 || j > 64) return refuse(eff_msg);
    cal.efficiencies(j, d) = v(3);
  }
  negatives_inactive(cal);
  Calibration_Read = true;
}

namespace {
// Free-format values of V35 lines: blank- or comma-separated numbers, taken line by line.
bool free_values(const std::vector<std::string>& lines, size_t& line, int n, Vec<float>& out, int row_base,
                 Mat<float>* into) {
  // Values may spread over several lines, but each call starts on a fresh line and drops whatever
  // follows the n-th value on its last one. The caller's line index moves along, so the next list
  // begins on the line after.
  int got = 0;
  while (got < n) {
    if (line >= lines.size()) return false;
    std::string s = lines[line++];
    for (char& c : s)
      if (c == ',' || c == '\t' || c == '\r') c = ' ';
    std::istringstream in(s);
    for (std::string w; got < n && in >> w;) {
      char* end = nullptr;
      errno = 0;
      const float x = std::strtof(w.c_str(), &end);
      // The whole word must be a number, so "12x" is refused. strtof also accepts "nan" and "inf",
      // which the finiteness test rejects.
      if (end == w.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(x)) return false;
      ++got;
      // With a matrix given, values go to its first row and out is never touched, so it may be
      // unallocated.
      if (into) (*into)(1, got) = x;
      else out(row_base + got - 1) = x;
    }
  }
  return true;
}
}  // namespace

void Read_Calibration_V35(std::string_view file_name, Detector_Calibration& cal) {
  start_read(cal);
  const std::string name = vx::rt::trim(file_name);
  std::ifstream in(name);
  if (name.empty() || !in) {
    fail(" Problems reading Calibration File: " + name + ", for V35 Instrument");
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  const std::string points_msg = " Problem reading the number of points of the V35 detector in calibration file: " + name;
  if (lines.empty()) return fail(points_msg);
  const std::string first = lines[0].substr(0, 160);
  const size_t open = first.find('(');
  const size_t close = first.find(')');
  bool bad = open == std::string::npos || close == std::string::npos || close < open;
  int n_det = 0;
  if (!bad) {
    // Only the text between the first parentheses counts: a first line containing "(640)" yields
    // "640".
    const std::string inside = first.substr(open + 1, close - open - 1);
    n_det = detail::int_field(inside, 1, static_cast<int>(inside.size()), bad);
  }
  // No file holds more cells than it has characters: a larger count is a damaged first line.
  std::size_t chars = 0;
  for (const auto& l : lines) chars += l.size() + 1;
  // The test has to precede size_record, which allocates arrays of this size.
  if (bad || n_det < 1 || static_cast<std::size_t>(n_det) > chars) return fail(points_msg);
  size_record(cal, "V35", n_det, 1, true);
  // The shared order list is replaced only once the count is accepted. If a later step fails it
  // holds zeros, so check Calibration_Read before using it as indices.
  V35_Cell_Order.deallocate();
  V35_Cell_Order.allocate(n_det, 0);
  size_t line = 1;
  if (!free_values(lines, line, n_det, cal.positions, 1, nullptr))
    return fail(" Problem reading cell positions of V35 detector in calibration file: " + name);
  Vec<float> unused;
  if (!free_values(lines, line, n_det, unused, 1, &cal.efficiencies))
    return fail(" Problem reading efficiencies of V35 detector in calibration file: " + name);
  orvl_math_general::sort_r(cal.positions, n_det, V35_Cell_Order);
  for (int c = 1; c <= n_det; ++c) {
    float& e = cal.efficiencies(1, c);
    // This file's efficiencies are turned into factors: 0.5 becomes 2. Zero is therefore excluded
    // along with negatives, as it would divide by zero, and an inactive cell keeps the value read.
    if (e <= 0.0f) cal.active(1, c) = 0;
    else e = 1.0f / e;
  }
  Calibration_Read = true;
}

}  // namespace ORVL_Instrument_Runs
