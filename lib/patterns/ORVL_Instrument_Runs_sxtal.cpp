// Single-crystal runs: the dispatcher and the whole-file readers of T4, F62 and B58.
#include <algorithm>
#include <cstdint>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"

namespace ORVL_Instrument_Runs {

using detail::F;
using detail::fail;
using detail::I;

namespace {

using detail::Max_Run_Values;

// A frame number as an I5 field, left-adjusted and without blanks.
std::string frame_text(int k) {
  // Mimics a Fortran I5 field, which shows asterisks when the number is too wide: 42 gives "42"
  // and 100000 gives "*****".
  std::string s = std::to_string(k);
  return s.size() > 5 ? std::string("*****") : s;
}

enum class Kind { T4, F62, B58 };

// Loads the file, locates its blocks, checks the instrument name, reads the header and then each
// frame. A failure sets the message through fail and returns at once, so num may be left partly
// filled and callers have to look at the error state before using it.
void read_whole(std::string_view path, SXtal_Numor& num, Kind kind) {
  const std::string inst = kind == Kind::T4 ? "T4" : kind == Kind::F62 ? "F62" : "B58";
  num.selected_frames.deallocate();
  Init_SXtal_Numor(num);
  Instrm_Error = false;
  Run_Lines lines;
  int n = 0;
  if (!detail::load_run_file(path, lines, n)) {
    fail(" Problems trying to read the Numor for " + inst + " Instrument in file " + vx::rt::trim(path));
    return;
  }
  // The marks have to be counted and the blocks located before Block_First and Block_Last are
  // used. Their first index picks the block kind, here 1 for R, 2 for A, 4 for F and 5 for I, and
  // the second the occurrence.
  Count_Block_Marks(lines, n);
  Locate_Blocks(lines, n);
  Text<80> text;
  int nc = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), nc, text);
  if (vx::rt::index(text.sub(1, 4), inst) == 0) {
    fail("This numor does not correspond with " + inst + " Format");
    return;
  }
  // T4 passes an empty point_test, which switches off the detector check in read_sxtal_header; F62
  // and B58 pass their own name, which also goes into the error message.
  if (!detail::read_sxtal_header(lines, num, kind == Kind::T4 ? std::string_view() : std::string_view(inst), true))
    return;
  if (header_only) return;

  // Each frame holds time, monitor and total, then one value per angle. The sum is formed in 64
  // bits because nb_angles comes from the file and adding 3 could overflow an int.
  const std::int64_t rows = std::int64_t{num.nb_angles} + 3;
  // Checks the header's sizes against the text actually loaded before any memory is allocated from
  // them. With 961 pixels, 2 angles and 31 frames the text has to hold (961 + 5) * 31 = 29946
  // values.
  if (num.nb_pixels < 0 || num.nb_frames < 0 || num.nb_angles < 0 ||
      !detail::run_text_holds(lines, (std::int64_t{num.nb_pixels} + rows) * num.nb_frames)) {
    fail("Problem reading Counts in the Frame: 1");
    return;
  }
  if (num.nb_frames > 0) {
    if (num.nb_pixels > 0) num.counts.allocate(num.nb_pixels, num.nb_frames, 0.0f);
    num.frame_values.allocate(static_cast<int>(rows), num.nb_frames, 0.0f);
  }
  bool q_scan = false;
  int surplus = 0;
  for (int k = 1; k <= num.nb_frames; ++k) {
    Read_F_Block(lines, Block_First(4, k + 1), Block_Last(4, k + 1));
    const int nv = Block_Real_Count;
    const std::string frame_msg = "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                                  frame_text(k) + ", Numor:" + detail::numor_text(num.numor);
    // B58 must deliver exactly the expected number of values. The other two accept an empty block,
    // which leaves the frame's values at zero, but not one that stops within the first three or
    // right after them.
    if (kind == Kind::B58 ? nv != rows : (nv >= 1 && nv <= 3)) {
      fail(frame_msg);
      return;
    }
    if (nv > 0) {
      const int fill = static_cast<int>(std::min<std::int64_t>(nv, rows));
      // Monitor and total, rows 2 and 3, are kept as they stand; time and angles are scaled by
      // 0.001, so a stored 12500 becomes 12.5.
      for (int r = 1; r <= fill; ++r) num.frame_values(r, k) = (r == 2 || r == 3) ? F(r) : F(r) * 0.001f;
      // Surplus values are dropped and just the first such frame is remembered. The error is
      // raised after the loop, so the counts of all frames are still read.
      if (nv > rows && surplus == 0) surplus = k;
      if (nv >= 6 && kind != Kind::B58) q_scan = true;
    }
    Read_I_Block(lines, Block_First(5, k + 1), Block_Last(5, k + 1));
    if (Block_Integer_Count != num.nb_pixels || Block_Integers.size() != num.nb_pixels) {
      fail("Problem reading Counts in the Frame: " + frame_text(k));
      return;
    }
    for (int p = 1; p <= num.nb_pixels; ++p) num.counts(p, k) = static_cast<float>(I(p));
  }
  if (surplus > 0) {
    fail("More values than the frame holds in the Frame: " + frame_text(surplus) + ", Numor:" +
         detail::numor_text(num.numor));
    return;
  }
  if (q_scan) num.scan_type = "q-scan";
}

}  // namespace

namespace detail {

bool read_sxtal_header(const Run_Lines& lines, SXtal_Numor& num, std::string_view point_test, bool blank_scan_q) {
  Text<80> text;
  int nc = 0;
  int third = 0;
  Read_R_Block(lines, Block_First(1, 1), Block_Last(1, 1), num.numor, third);
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), nc, text);
  if (nc > 0) {
    num.instrument = text.sub(1, 4);
    num.header = text.sub(5, 14) + "   " + text.sub(15, 32);
  }
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), nc, text);
  if (nc > 0) {
    num.title = text.sub(1, 32);
    num.scan_type = text.sub(73, 80);
    if (blank_scan_q && num.scan_type.blank()) num.scan_type = "q-scan";
  }
  Read_I_Block(lines, Block_First(5, 1), Block_Last(5, 1));
  if (!point_test.empty() && I(2) != 2) {
    fail("This numor was made using Point detector in the " + std::string(point_test) + " Instrument");
    return false;
  }
  if (Block_Integer_Count > 0) {
    num.principal_angle = I(4);
    num.nb_angles = I(5);
    num.nb_frames = I(7);
    num.calc_angle_type = I(9);
    num.nb_pixels = I(24);
    for (int i = 1; i <= 7; ++i) num.control_codes(i) = I(24 + i);
  }
  Read_F_Block(lines, Block_First(4, 1), Block_Last(4, 1));
  if (Block_Real_Count > 0) {
    for (int i = 1; i <= 3; ++i) num.hmin(i) = F(i);
    for (int i = 1; i <= 5; ++i) num.angles(i) = F(3 + i);
    // The matrix is stored row by row: F(9) is ub(1,1), F(12) is ub(2,1) and F(17) is ub(3,3).
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) num.ub(r, c) = F(8 + 3 * (r - 1) + c);
    num.wavelength = F(18);
    for (int i = 1; i <= 3; ++i) {
      num.hmax(i) = F(21 + i);
      num.dh(i) = F(24 + i);
      num.scans(i) = F(35 + i);
    }
    num.extra_parameter = F(30);
    num.preset = F(39);
    num.coupling_factor = F(43);
    for (int i = 1; i <= 5; ++i) num.conditions(i) = F(45 + i);
  }
  return true;
}

}  // namespace detail

// A blank file name or instrument returns with the error state just reset and num untouched. The
// frames list is passed on for M84 alone; the other readers take the whole file.
void Read_SXtal_Numor(std::string_view file_name, std::string_view instrument, SXtal_Numor& num,
                      std::optional<bool> header, const Vec<int>* frames) {
  Reset_Instrm_Error();
  if (vx::rt::len_trim(file_name) == 0 || vx::rt::len_trim(instrument) == 0) return;
  const std::string key = vx::rt::trim(vx::rt::fit(vx::rt::upper(vx::rt::adjustl(instrument)), 4));
  // A compressed run is known by its name, not by a folder on the way to it.
  const std::string full = vx::rt::trim(file_name);
  const size_t cut = full.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? full : full.substr(cut + 1);
  if (name.find(".Z") != std::string::npos) {
    fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  // Only the folder part is rewritten, so "runs\a\012345" becomes "runs/a/012345". The split above
  // accepts either kind of slash.
  std::replace(dir.begin(), dir.end(), '\\', '/');
  const std::string path = dir + name;
  const bool only_header = header.value_or(false);
  // header_only is shared state that read_whole tests after the header. It is raised here and
  // lowered after the reader returns, so that a later call does not stop at the header too.
  if (only_header) header_only = true;
  if (key == "T4") read_whole(path, num, Kind::T4);
  else if (key == "F62") read_whole(path, num, Kind::F62);
  else if (key == "B58") read_whole(path, num, Kind::B58);
  else if (key == "M84") detail::Read_Numor_M84(path, num, frames);
  else fail(" Not Implemented for the SXTAL Instrument name: " + vx::rt::trim(instrument));
  if (only_header) header_only = false;
}

}  // namespace ORVL_Instrument_Runs
