// Powder runs of the H6R, N7 and V35 instruments.
#include <algorithm>
#include <cstdint>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"

namespace ORVL_Instrument_Runs {

using detail::F;
using detail::fail;
using detail::I;
using detail::instrument_and_header;
using detail::integers_read;
using detail::read_numor;
using detail::reals_read;

namespace {

using detail::Max_Run_Values;

void read_f(const Run_Lines& lines, int l) { Read_F_Block(lines, Block_First(4, l), Block_Last(4, l)); }
void read_i(const Run_Lines& lines, int l) { Read_I_Block(lines, Block_First(5, l), Block_Last(5, l)); }

// Starts every reader: the record at rest, the file loaded and its blocks counted; false with the message.
bool start(std::string_view path, std::string_view no_lines, Powder_Numor& num, Run_Lines& lines) {
  // Only counts the blocks. The caller has to run Locate_Blocks before it asks for any of them.
  Init_Powder_Numor(num);
  Instrm_Error = false;
  int n = 0;
  if (!detail::load_run_file(path, lines, n)) {
    fail(std::string(no_lines) + vx::rt::trim(path));
    return false;
  }
  Count_Block_Marks(lines, n);
  return true;
}

// Whether the name stands in the first four characters of the first A block, in any case.
bool names_instrument(const Run_Lines& lines, std::string_view name) {
  // The name must be given in upper case, since the text is raised before the search. It may begin
  // at any of the four characters.
  Text<80> text;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), n, text);
  return vx::rt::index(vx::rt::upper(text.sub(1, 4)), name) > 0;
}

}  // namespace

void Read_Numor_H6R(std::string_view path, Powder_Numor& num) {
  Run_Lines lines;
  if (!start(path, " Problems trying to read the Numor for H6R Instrument in file ", num, lines)) return;
  Locate_Blocks(lines, lines.size());
  if (!names_instrument(lines, "H6R")) {
    fail("This numor does not correspond to H6R Format");
    return;
  }
  num.numor = read_numor(lines);
  instrument_and_header(lines, num, false);
  Text<80> a2;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), n, a2);
  if (n >= 1) {
    num.title = a2.sub(1, 32);
    num.scan_type = a2.sub(73, 80);
  }
  read_i(lines, 1);
  if (integers_read()) {
    num.principal_angle = I(4);
    num.calc_angle_type = I(9);
    num.nb_angles = I(5);
    num.nb_frames = I(7);
    num.nb_pixels = I(24);
    for (int i = 1; i <= 7; ++i) num.control_codes(i) = I(24 + i);
  }
  read_f(lines, 1);
  if (reals_read()) {
    num.wavelength = F(18);
    for (int i = 1; i <= 3; ++i) num.scans(i) = F(35 + i);
    for (int i = 1; i <= 5; ++i) num.conditions(i) = F(45 + i);
  }
  // Negative sizes become 0, so allocations and loops can rely on them. One angle gives 4 rows,
  // and -5 angles give 0.
  const int pixels = std::max(num.nb_pixels, 0);
  const int frames = std::max(num.nb_frames, 0);
  const int rows = std::max(num.nb_angles, -3) + 3;
  // The header's sizes bound the arrays; sizes no run file can fill are a damaged header.
  if (!detail::run_text_holds(lines, static_cast<std::int64_t>(pixels + rows) * frames) || pixels > Max_Run_Values ||
      rows > Max_Run_Values) {
    fail("Problem reading Counts in Frame: 1");
    return;
  }
  if (frames > 0) {
    if (pixels > 0) num.counts.allocate(pixels, frames, 0.0f);
    if (rows > 0) num.frame_values.allocate(rows, frames, 0.0f);
  }
  num.time = 0.0f;
  num.monitor = 0.0f;
  if (frames < 1) return;
  for (int f = 1; f <= frames; ++f) {
    // Block 1 is the header, so frame f is found in block f + 1, for the reals as for the
    // integers.
    read_f(lines, f + 1);
    // Also assures that at least three rows exist, which the fixed rows 1 to 3 below depend on. A
    // negative angle count is refused here.
    if (num.nb_angles < 0 || Block_Real_Count != num.nb_angles + 3 || Block_Reals.size() != rows) {
      fail("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + std::to_string(f) + " Numor:" +
           detail::numor_text(num.numor));
      return;
    }
    // Time and the rows from 4 on are given in thousandths; rows 2 and 3 are taken unscaled.
    num.frame_values(1, f) = F(1) * 0.001f;
    num.frame_values(2, f) = F(2);
    num.frame_values(3, f) = F(3);
    for (int r = 4; r <= rows; ++r) num.frame_values(r, f) = F(r) * 0.001f;
    num.time += num.frame_values(1, f);
    num.monitor += num.frame_values(2, f);
    // A header read ends after the first frame, so time and monitor are then those of frame 1 and
    // no mean is formed.
    if (header_only) return;
    read_i(lines, f + 1);
    if (Block_Integer_Count != num.nb_pixels || Block_Integers.size() != pixels) {
      fail("Problem reading Counts in Frame: " + std::to_string(f));
      return;
    }
    for (int k = 1; k <= pixels; ++k) num.counts(k, f) = static_cast<float>(I(k));
  }
  // Reached when all frames were read: monitors of 900, 1000 and 1100 give 1000.
  num.monitor /= static_cast<float>(frames);
}

// Sizes are fixed here and not read from the file: nine detectors of 64 cells, with a detector
// held as a frame. The name in the first A block is the only test of the format.
void Read_Numor_N7(std::string_view path, Powder_Numor& num) {
  Run_Lines lines;
  if (!start(path, " Problems trying to read the Numor for N7 Instrument in file ", num, lines)) return;
  Locate_Blocks(lines, lines.size());
  if (!names_instrument(lines, "N7")) {
    fail("This numor does not correspond with N7 Format");
    return;
  }
  num.nb_frames = 9;
  num.nb_pixels = 64;
  num.counts.allocate(64, 9, 0.0f);
  num.frame_values.allocate(9, 9, 0.0f);
  num.numor = read_numor(lines);
  instrument_and_header(lines, num, true);
  Text<80> a2;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), n, a2);
  if (n >= 1) {
    // The search heeds case, so "Title" does not match inside "Subtitle".
    const int t = vx::rt::index(a2.view(), "Title");
    const int s = vx::rt::index(a2.view(), "Subtitle");
    // The title lies between the two labels. In "Title: ABC Subtitle" t is 1 and s is 12, so
    // characters 6 to 11 are taken and the part after the colon is kept. If either label is
    // absent, the title stays as it was.
    if (t >= 1 && s - t - 5 > 0) {
      const std::string part = vx::rt::adjustl(a2.sub(t + 5, s - 1));
      const size_t colon = part.find(':');
      if (colon != std::string::npos) num.title = vx::rt::trim(part.substr(colon + 1));
    }
    num.scan_type = "2Theta";
  }
  read_f(lines, 1);
  if (reals_read()) {
    num.monitor = F(1);
    num.time = F(2);
    num.wavelength = F(5);
    num.scans(1) = F(12);
    // The run's time and monitor are repeated in rows 1 and 2 of the first column; the columns of
    // the other detectors stay 0.
    num.frame_values(1, 1) = F(2);
    num.frame_values(2, 1) = F(1);
    num.frame_values(3, 1) = F(11);
  }
  read_f(lines, 2);
  if (reals_read()) {
    // The file lists these three in the reverse of the record's order.
    num.conditions(3) = F(1);
    num.conditions(2) = F(2);
    num.conditions(1) = F(3);
  }
  if (header_only) return;
  for (int d = 1; d <= 9; ++d) {
    // There is no header block among the integers of this format, so detector d is block d, unlike
    // the f + 1 of H6R.
    read_i(lines, d);
    if (Block_Integer_Count != 64 || Block_Integers.size() != 64) {
      fail("Problem reading Counts for Detector " + std::to_string(d) + " for N7 Instrument");
      return;
    }
    for (int k = 1; k <= 64; ++k) num.counts(k, d) = static_cast<float>(I(k));
  }
}

// Reads names and title from two long texts, the header values from F blocks 1, 5 and 6, and the
// counts from a J block whose length gives the number of cells.
void Read_Numor_V35(std::string_view path, Powder_Numor& num) {
  Run_Lines lines;
  if (!start(path, " Problems trying to read the numor for V35 Instrument in file ", num, lines)) return;
  static const int pattern[7] = {1, 2, 1, 6, 0, 1, 0};
  if (!detail::counts_match(pattern)) {
    fail("This numor: " + vx::rt::trim(path) + " does not correspond with V35 Format");
    return;
  }
  Locate_Blocks(lines, lines.size());
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.nb_frames = 1;
  num.numor = read_numor(lines);
  std::string text(1024, ' ');
  int n = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), n, vx::rt::TextRef(text));
  if (n >= 1) {
    num.instrument = text.substr(0, 4);
    // substr counts from 0, so these are columns 5 to 14 and 15 to 32, the same split as in
    // instrument_and_header.
    num.header = text.substr(4, 10) + "   " + text.substr(14, 18);
  }
  // Blanked so that nothing of the first block can be found by the label searches below.
  std::fill(text.begin(), text.end(), ' ');
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), n, vx::rt::TextRef(text));
  if (n >= 1) {
    const int t = vx::rt::index(text, "Title :");
    const int l = vx::rt::index(text, "Local");
    // Positions count from 1 and substr from 0, so t + 6 is the first character after the seven of
    // the label. For t = 1 and l = 20 the title is characters 8 to 18, ending two before "Local".
    // Without "Local" l is 0 and the title becomes empty.
    if (t > 0) num.title = l - t - 8 > 0 ? text.substr(static_cast<size_t>(t + 6), static_cast<size_t>(l - t - 8)) : "";
    const int p = vx::rt::index(text, "SAMPLE             :");
    const int e = vx::rt::index(text, "Experimentalist");
    if (p > 0) {
      // The label is 20 characters long, so the sample starts at p + 20 and ends two before
      // "Experimentalist". The test keeps the length positive; a missing end label gives an empty
      // sample.
      const std::string sample =
          e - 2 >= p + 20 ? text.substr(static_cast<size_t>(p + 19), static_cast<size_t>(e - 2 - (p + 20) + 1)) : "";
      // Joins sample and title with two dashes, so the title has to be set before this step.
      num.title = vx::rt::trim(sample) + "--" + num.title.trimmed();
    }
  }
  read_f(lines, 1);
  if (reals_read()) num.wavelength = F(4);
  read_f(lines, 5);
  if (reals_read()) {
    num.monitor = F(51);
    num.time = F(52);
  }
  read_f(lines, 6);
  if (reals_read()) {
    num.conditions(1) = F(2);
    num.conditions(2) = F(3);
    num.conditions(3) = F(4);
    num.scans(1) = F(5);
  }
  // A header read leaves the number of cells and the step at their initial values, since both come
  // from the counts block.
  if (header_only) return;
  Read_J_Block(lines, Block_First(6, 1), Block_Last(6, 1));
  num.nb_pixels = std::max(Block_Integer_Count, 0);
  // An empty detector has no step: 160 degrees over no cells is left at 0.
  num.scans(2) = num.nb_pixels > 0 ? 160.0f / static_cast<float>(num.nb_pixels) : 0.0f;
  if (!integers_read()) return;
  num.counts.allocate(num.nb_pixels, 1, 0.0f);
  for (int k = 1; k <= num.nb_pixels; ++k) num.counts(k, 1) = static_cast<float>(I(k));
}

}  // namespace ORVL_Instrument_Runs
