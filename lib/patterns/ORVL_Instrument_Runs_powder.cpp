// Powder runs: the dispatcher by instrument name and the K3M and P8T readers.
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

namespace detail {

// Gives 0 if the block sets no number. Block_First and Block_Last depend on Locate_Blocks, which
// the readers call beforehand.
int read_numor(const Run_Lines& lines) {
  int numor = 0;
  int third = 0;
  Read_R_Block(lines, Block_First(1, 1), Block_Last(1, 1), numor, third);
  return numor;
}

// Splits the first A block by columns: 1 to 4 are the name, 5 to 14 and 15 to 32 the two parts of
// the header. When no text is read, both fields keep their initial values.
void instrument_and_header(const Run_Lines& lines, Powder_Numor& num, bool upper) {
  Text<80> text;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), n, text);
  if (n < 1) return;
  num.instrument = upper ? vx::rt::upper(text.sub(1, 4)) : text.sub(1, 4);
  num.header = text.sub(5, 14) + "   " + text.sub(15, 32);
}

}  // namespace detail

namespace {

// Sizes past this are a damaged header, not a run: no instrument writes frames that large.
using detail::Max_Run_Values;

void read_block(const Run_Lines& lines, int kind, int l) {
  const int first = Block_First(kind, l);
  const int last = Block_Last(kind, l);
  switch (kind) {
    case 4: Read_F_Block(lines, first, last); break;
    case 5: Read_I_Block(lines, first, last); break;
    default: break;
  }
}

// The first A block gives the instrument and the heading, the second the title.
void read_names(const Run_Lines& lines, Powder_Numor& num) {
  // Passing false keeps the name in the case the file has.
  instrument_and_header(lines, num, false);
  Text<80> text;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), n, text);
  if (n >= 1) num.title = text.view();
}

// Loads the file and scans its blocks; false (with the message) when the file has no line.
bool load_and_scan(std::string_view path, std::string_view inst, Run_Lines& lines) {
  // The marks must be counted here because counts_match, the next step of the readers, compares
  // those counts with a layout. The instrument name serves the message alone.
  int n = 0;
  if (!detail::load_run_file(path, lines, n)) {
    fail(std::string(" Problems trying to read the Numor for ") + std::string(inst) + " Instrument in file " +
         vx::rt::trim(path));
    return false;
  }
  Count_Block_Marks(lines, n);
  return true;
}

// Zero is accepted: an empty frame is no damage, and the callers skip the allocation for it.
bool bad_size(int v) { return v < 0 || v > Max_Run_Values; }

}  // namespace

// Cleans the file name, then hands over to the reader of the instrument. A blank file name or
// instrument returns an initialised record with no error set.
void Read_Powder_Numor(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                       std::optional<bool> header) {
  Init_Powder_Numor(num);
  Reset_Instrm_Error();
  if (vx::rt::len_trim(file_name) == 0 || vx::rt::len_trim(instrument) == 0) return;
  const std::string inst = vx::rt::fit(vx::rt::upper(vx::rt::adjustl(instrument)), 4);

  // The folder keeps its full length; a backslash of a path written on another system is our separator.
  const std::string full = vx::rt::trim(file_name);
  // Cuts after the last separator of either sort: data\run\012345 gives the folder data/run/ and
  // the name 012345.
  const size_t cut = full.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? full : full.substr(cut + 1);
  if (dir.size() > 512) dir.resize(512);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  // Finds .Z anywhere in the name, not just at its end. Only the name is searched, so a folder
  // containing .Z does not matter.
  if (name.find(".Z") != std::string::npos) {
    fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool only_header = header.value_or(false);
  // The readers look at this shared flag to stop before the counts. It is raised after the last
  // early return and lowered below, so no path of this function leaves it raised; a flag the
  // caller raised survives when header is absent or false.
  if (only_header) header_only = true;
  const std::string path = vx::rt::trim(dir) + vx::rt::trim(name);
  const std::string key = vx::rt::trim(inst);
  if (key == "K3M") {
    Read_Numor_K3M(path, num);
  } else if (key == "P8T") {
    Read_Numor_P8T(path, num);
  } else if (key == "H6R") {
    Read_Numor_H6R(path, num);
  } else if (key == "N7") {
    Read_Numor_N7(path, num);
  } else if (key == "V35") {
    Read_Numor_V35(path, num);
  } else {
    fail(" Not Implemented for the Powder Instrument name: " + vx::rt::trim(instrument));
  }
  if (only_header) header_only = false;
}

// Reads the names and header values, then checks the sizes they announce against the text before
// allocating, and at last unpacks the frames from one long integer block.
void Read_Numor_K3M(std::string_view path, Powder_Numor& num) {
  Init_Powder_Numor(num);
  Instrm_Error = false;
  Run_Lines lines;
  if (!load_and_scan(path, "K3M", lines)) return;
  static const int pattern[7] = {1, 2, 1, 1, 2, 0, 0};
  if (!detail::counts_match(pattern)) {
    fail("This numor does not correspond with K3M Format");
    return;
  }
  Locate_Blocks(lines, lines.size());
  num.numor = read_numor(lines);
  instrument_and_header(lines, num, false);
  // Needed besides the block counts, as layout A of P8T has exactly the same ones. The search
  // result is 0 when the name is not found.
  if (vx::rt::index(vx::rt::upper(num.instrument.view()), "K3M") == 0) {
    fail("This numor does not correspond with K3M Format");
    return;
  }
  Text<80> text;
  int n = 0;
  Read_A_Block(lines, Block_First(2, 2), Block_Last(2, 2), n, text);
  if (n >= 1) num.title = text.view();
  read_block(lines, 5, 1);
  if (integers_read()) {
    num.principal_angle = I(4);
    num.nb_angles = I(5);
    num.nb_frames = I(7);
    num.nb_pixels = I(24);
  }
  read_block(lines, 4, 1);
  if (reals_read()) {
    num.scan_type = "2theta";
    num.wavelength = F(18);
    // Fills conditions 1 to 4 from values 46 to 49.
    for (int i = 1; i <= 4; ++i) num.conditions(i) = F(45 + i);
    num.conditions(5) = F(50);
  }
  if (header_only) return;

  // Each frame is one record of monitor, time, the angles and the cells, as many values as the header says.
  const std::int64_t rec = std::int64_t{num.nb_pixels} + num.nb_angles + 2;
  const std::int64_t total = rec * num.nb_frames;
  // Has to precede the allocations: a size that the text cannot hold would otherwise reserve
  // memory for nothing.
  if (bad_size(num.nb_pixels) || bad_size(num.nb_angles) || bad_size(num.nb_frames) ||
      !detail::run_text_holds(lines, total)) {
    fail("Counts problems in Numor format for K3M Instrument");
    return;
  }
  if (num.nb_frames > 0) {
    if (num.nb_pixels > 0) num.counts.allocate(num.nb_pixels, num.nb_frames, 0.0f);
    num.frame_values.allocate(num.nb_angles + 2, num.nb_frames, 0.0f);
  }
  read_block(lines, 5, 2);
  if (!integers_read()) return;
  // An exact match keeps every index of the frame loop inside the block.
  if (Block_Integer_Count != total) {
    fail("Counts problems in Numor format for K3M Instrument");
    return;
  }
  float monitor_sum = 0.0f;
  for (int f = 1; f <= num.nb_frames; ++f) {
    // Values before this frame. For 403 values per record, frame 2 has base 403: monitor at 404,
    // time at 405, the angle at 406 and the first cell at 407.
    const int base = static_cast<int>((f - 1) * rec);
    // The file gives monitor before time, but row 1 holds the time and row 2 the monitor. Time and
    // angle are stored in thousandths, hence the factor.
    num.frame_values(1, f) = static_cast<float>(I(base + 2)) * 0.001f;
    num.frame_values(2, f) = static_cast<float>(I(base + 1));
    if (num.nb_angles >= 1) num.frame_values(3, f) = static_cast<float>(I(base + 3)) * 0.001f;
    for (int k = 1; k <= num.nb_pixels; ++k)
      num.counts(k, f) = static_cast<float>(I(base + num.nb_angles + 2 + k));
    num.time += num.frame_values(1, f);
    monitor_sum += num.frame_values(2, f);
  }
  // Time is the total over the frames, while the monitor is the mean per frame.
  if (num.nb_frames > 0) num.monitor = monitor_sum / static_cast<float>(num.nb_frames);
}

void Read_Numor_P8T(std::string_view path, Powder_Numor& num) {
  Init_Powder_Numor(num);
  Instrm_Error = false;
  Run_Lines lines;
  if (!load_and_scan(path, "P8T", lines)) return;
  static const int layout_c[7] = {1, 2, 1, 2, 2, 0, 0};
  static const int layout_a[7] = {1, 2, 1, 1, 2, 0, 0};
  static const int layout_b[7] = {1, 2, 1, 2, 1, 0, 0};
  char layout = ' ';
  // The three patterns differ from one another, so at most one matches and the order of the tests
  // is free.
  if (detail::counts_match(layout_c)) layout = 'C';
  else if (detail::counts_match(layout_a)) layout = 'A';
  else if (detail::counts_match(layout_b)) layout = 'B';
  if (layout == ' ') {
    fail("This numor does not correspond with P8T Format");
    return;
  }
  Locate_Blocks(lines, lines.size());
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.nb_frames = 1;
  num.numor = read_numor(lines);
  // The step depends on the run number: 102576 gets 0.2 and 102577 gets 0.1.
  num.scans(2) = num.numor < 102577 ? 0.2f : 0.1f;
  read_names(lines, num);

  read_block(lines, 5, 1);
  if (integers_read()) {
    // Only layout C announces its number of cells; for A and B it comes from the length of the
    // data block.
    if (layout == 'C') {
      num.principal_angle = I(4);
      num.calc_angle_type = I(9);
      num.nb_angles = I(5);
      num.nb_pixels = I(24);
      for (int i = 1; i <= 7; ++i) num.control_codes(i) = I(24 + i);
    } else {
      num.control_codes(1) = I(8);
    }
  }
  read_block(lines, 4, 1);
  if (!reals_read()) return;
  num.wavelength = F(18);
  // The same quantities stand at different places in each layout. Layout A gets its start angle,
  // monitor and time later, from the head of its counts block.
  if (layout == 'C') {
    for (int i = 1; i <= 4; ++i) num.conditions(i) = F(45 + i);
    num.conditions(5) = F(50);
    num.scans(1) = F(7);
  } else if (layout == 'A') {
    for (int i = 1; i <= 3; ++i) num.conditions(i) = F(45 + i);
  } else {
    for (int i = 1; i <= 3; ++i) num.conditions(i) = F(14 + i);
    num.scans(1) = F(3);
    num.monitor = F(1);
    num.time = F(2);
  }

  if (layout == 'C') {
    if (bad_size(num.nb_pixels) || bad_size(num.nb_angles)) {
      fail("Problem reading Counts in Numor:" + detail::numor_text(num.numor));
      return;
    }
    if (num.nb_pixels > 0) num.counts.allocate(num.nb_pixels, 1, 0.0f);
    const int rows = num.nb_angles + 4;
    num.frame_values.allocate(rows, 1, 0.0f);
    num.monitor = 0.0f;
    num.time = 0.0f;
    read_block(lines, 4, 2);
    if (!reals_read()) {
      fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" + detail::numor_text(num.numor));
      return;
    }
    const int nv = Block_Reals.size();
    // Rows 2 and 3 are kept as they stand and the others are scaled from thousandths, so a first
    // value of 60000 becomes a time of 60. The smaller of both lengths bounds the copy.
    for (int r = 1; r <= std::min(nv, rows); ++r) num.frame_values(r, 1) = r == 2 || r == 3 ? F(r) : F(r) * 0.001f;
    num.time = num.frame_values(1, 1);
    num.monitor = num.frame_values(2, 1);
    // Remembered here and reported at the end, so the counts are still stored before the error is
    // raised.
    const bool surplus = nv > rows;
    // A header read keeps no counts: zeros in their place would sum as a run that counted nothing.
    if (header_only) num.counts.deallocate();
    if (!header_only) {
      read_block(lines, 5, 2);
      // Fewer integers than announced would make the copy below run past the block.
      if (Block_Integer_Count != num.nb_pixels) {
        fail("Problem reading Counts in Numor:" + detail::numor_text(num.numor));
        return;
      }
      for (int k = 1; k <= num.nb_pixels; ++k) num.counts(k, 1) = static_cast<float>(I(k));
    }
    if (surplus) fail("More frame values than the frame holds in Numor:" + detail::numor_text(num.numor));
  } else if (layout == 'A') {
    num.counts.deallocate();
    read_block(lines, 5, 2);
    if (!integers_read()) return;
    // Monitor, time and start angle come first in the block: 403 integers mean 400 cells, and cell
    // k is value 3 + k.
    num.nb_pixels = Block_Integer_Count - 3;
    num.monitor = static_cast<float>(I(1));
    num.time = static_cast<float>(I(2)) * 0.001f;
    num.scans(1) = static_cast<float>(I(3)) * 0.001f;
    if (header_only || num.nb_pixels <= 0) return;
    num.counts.allocate(num.nb_pixels, 1, 0.0f);
    for (int k = 1; k <= num.nb_pixels; ++k) num.counts(k, 1) = static_cast<float>(I(3 + k));
  } else {
    num.counts.deallocate();
    read_block(lines, 4, 2);
    if (!reals_read()) return;
    // Layout B stores its counts as reals, one per cell, with nothing before them. The number of
    // cells is therefore known after a header read too.
    num.nb_pixels = Block_Real_Count;
    if (header_only) return;
    num.counts.allocate(num.nb_pixels, 1, 0.0f);
    for (int k = 1; k <= num.nb_pixels; ++k) num.counts(k, 1) = F(k);
  }
}

}  // namespace ORVL_Instrument_Runs
