// M84 runs read frame by frame from their open file: the header once per file, then only the frames asked for.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/system.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;

// Where each frame of the file begins, learnt while the file is passed over, so that a frame before the
// current one is reached again without reading the file from its start.
struct Frame_File {
  std::ifstream in;
  std::vector<std::streampos> frame_starts;  // [s - 1]: first line of frame s
};

namespace {

using detail::Max_Run_Values;

std::string frame_text(int k) {
  std::string s = std::to_string(k);
  return s.size() > 5 ? std::string("*****") : s;
}

bool read_lines(std::ifstream& in, int count, Run_Lines& lines, int& got) {
  lines.deallocate();
  lines.allocate(std::max(count, 0));
  got = 0;
  std::string s;
  while (got < count && std::getline(in, s)) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines(++got) = s;
  }
  return got == count;
}

// Brings the file to the first line of frame s; false when the file ends before it.
bool seek_frame(Frame_File& ff, int s, int frame_lines) {
  ff.in.clear();
  while (static_cast<int>(ff.frame_starts.size()) < s) {
    ff.in.seekg(ff.frame_starts.back());
    std::string line;
    for (int k = 0; k < frame_lines; ++k)
      if (!std::getline(ff.in, line)) return false;
    ff.frame_starts.push_back(ff.in.tellg());
    if (ff.frame_starts.back() == std::streampos(-1)) {
      ff.frame_starts.pop_back();
      return false;
    }
  }
  ff.in.seekg(ff.frame_starts[static_cast<size_t>(s - 1)]);
  return static_cast<bool>(ff.in);
}

bool read_header(const std::string& name, SXtal_Numor& num) {
  Init_SXtal_Numor(num);
  int header_lines = 0, frame_lines = 0;
  Count_Header_Frame_Lines(name, header_lines, frame_lines);
  if (Instrm_Error) return false;
  auto ff = std::make_shared<Frame_File>();
  ff->in.open(vx::rt::native(name));
  Run_Lines lines;
  int got = 0;
  if (!ff->in.is_open() || !read_lines(ff->in, header_lines, lines, got)) {
    fail(" The file " + name + " does not exist.");
    return false;
  }
  Count_Block_Marks(lines, got);
  Locate_Blocks(lines, got);
  Text<80> text;
  int nc = 0;
  Read_A_Block(lines, Block_First(2, 1), Block_Last(2, 1), nc, text);
  if (vx::rt::index(text.sub(1, 4), "M84") == 0) {
    fail("This numor does not match with M84 Format");
    return false;
  }
  detail::read_sxtal_header(lines, num, std::string_view(), false);
  num.header_lines = header_lines;
  num.frame_lines = frame_lines;
  ff->frame_starts.push_back(ff->in.tellg());
  num.frame_file = ff;
  // Only a header read whole marks the record as holding this file.
  num.file_name = name;
  return true;
}

}  // namespace

namespace detail {

void Read_Numor_M84(std::string_view file_name, SXtal_Numor& num, const Vec<int>* frames) {
  Reset_Instrm_Error();
  const std::string name = vx::rt::trim(file_name);
  if (!vx::rt::file_exists(name)) {
    fail(" The file " + name + " does not exist.");
    return;
  }
  if (num.file_name.trimmed() != name || !num.frame_file) {
    if (!read_header(name, num)) return;
  }
  if (header_only) return;

  std::vector<int> chosen;
  if (frames != nullptr) {
    for (int i = 1; i <= frames->size(); ++i) {
      const int s = (*frames)(i);
      if (s >= 1 && s <= num.nb_frames) chosen.push_back(s);
    }
    if (chosen.empty()) {
      fail(" Invalid frames selection.");
      return;
    }
  } else {
    for (int s = 1; s <= num.nb_frames; ++s) chosen.push_back(s);
  }
  const int columns = static_cast<int>(chosen.size());
  const std::int64_t rows = std::int64_t{num.nb_angles} + 3;
  if (num.nb_pixels < 0 || num.nb_angles < 0 || (std::int64_t{num.nb_pixels} + rows) * columns > Max_Run_Values) {
    fail("Problem reading Counts in the Frame: " + frame_text(chosen.front()));
    return;
  }
  num.selected_frames.deallocate();
  num.selected_frames.allocate(columns);
  for (int c = 1; c <= columns; ++c) num.selected_frames(c) = chosen[static_cast<size_t>(c - 1)];
  num.counts.deallocate();
  num.frame_values.deallocate();
  if (columns > 0) {
    if (num.nb_pixels > 0) num.counts.allocate(num.nb_pixels, columns, 0.0f);
    num.frame_values.allocate(static_cast<int>(rows), columns, 0.0f);
  }
  Frame_File& ff = *num.frame_file;
  for (int c = 1; c <= columns; ++c) {
    const int s = num.selected_frames(c);
    const std::string frame_msg = "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                                  frame_text(s) + ", Numor:" + numor_text(num.numor);
    Run_Lines lines;
    int got = 0;
    // A file that ends inside the frame gives the frame's blocks as far as they go.
    if (!seek_frame(ff, s, num.frame_lines)) {
      fail(frame_msg);
      return;
    }
    read_lines(ff.in, num.frame_lines, lines, got);
    Count_Block_Marks(lines, got);
    Locate_Blocks(lines, got);
    Read_F_Block(lines, Block_First(4, 1), Block_Last(4, 1));
    if (Block_Real_Count != rows || Block_Reals.size() < rows) {
      fail(frame_msg);
      return;
    }
    for (int r = 1; r <= rows; ++r)
      num.frame_values(r, c) = (r == 2 || r == 3) ? Block_Reals(r) : Block_Reals(r) * 0.001f;
    Read_I_Block(lines, Block_First(5, 1), Block_Last(5, 1));
    if (Block_Integer_Count != num.nb_pixels || Block_Integers.size() < num.nb_pixels) {
      fail("Problem reading Counts in the Frame: " + frame_text(s));
      return;
    }
    for (int p = 1; p <= num.nb_pixels; ++p) num.counts(p, c) = static_cast<float>(Block_Integers(p));
  }
}

}  // namespace detail

}  // namespace ORVL_Instrument_Runs
