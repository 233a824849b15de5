// Diffraction-pattern module, shared low level of the readers: the file held in memory as lines, the error setter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace ORVL_Diffraction_Patterns::detail {

// The failure of an operation: flag set, message cut or padded to the message's length.
inline void Set_Pattern_Error(std::string_view message) {
  pattern_error = true;
  pattern_error_text = message;
}

// A text file held in memory, taken line by line. Lines are split at '\n', a CR before it is dropped, and a
// last line without its '\n' still counts. A line is handed out in place (a view into the held text), cut to the
// reader's buffer length when one is given. Back steps over the lines taken, so a reader can read a line
// again (push-back) or start over (Rewind).
class Line_Source {
 public:
  static constexpr std::size_t Unbounded = std::string_view::npos;

  Line_Source() = default;
  explicit Line_Source(std::string text) : text_(std::move(text)) { Split(); }

  // The records of unit from where it stands to its end; false when a record cannot be read (what was read is
  // kept). The unit is left at its end.
  bool Load_Unit(int unit);

  // The next line, cut to max_len characters; false at the end (line then empty).
  bool Next(std::string_view& line, std::size_t max_len = Unbounded) {
    if (pos_ >= lines_.size()) {
      line = {};
      return false;
    }
    const auto [start, length] = lines_[pos_++];
    line = std::string_view(text_).substr(start, length < max_len ? length : max_len);
    return true;
  }
  bool Next(std::string& line, std::size_t max_len = Unbounded) {
    std::string_view v;
    const bool ok = Next(v, max_len);
    line.assign(v);
    return ok;
  }
  // Pushes back the last n lines taken (fewer when fewer were taken).
  void Back(std::size_t n = 1) { pos_ = n < pos_ ? pos_ - n : 0; }
  void Rewind() { pos_ = 0; }
  bool At_End() const { return pos_ >= lines_.size(); }
  // Lines taken so far (the number of the last line read).
  std::size_t Position() const { return pos_; }
  std::size_t Count() const { return lines_.size(); }
  // Line i (1-based) whole, empty out of range.
  std::string_view Line(std::size_t i) const {
    if (i < 1 || i > lines_.size()) return {};
    return std::string_view(text_).substr(lines_[i - 1].first, lines_[i - 1].second);
  }
  std::string_view Text_Held() const { return text_; }

 private:
  void Split() {
    lines_.clear();
    pos_ = 0;
    lines_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < text_.size()) {
      std::size_t end = text_.find('\n', start);
      const bool last = end == std::string::npos;
      if (last) end = text_.size();
      std::size_t length = end - start;
      if (length > 0 && text_[start + length - 1] == '\r') --length;
      lines_.emplace_back(start, length);
      if (last) break;
      start = end + 1;
    }
  }
  std::string text_;
  std::vector<std::pair<std::size_t, std::size_t>> lines_;
  std::size_t pos_ = 0;
};

// ---- Free-format values ----

// The values of a line separated by blanks, tabs or commas (an empty field between two commas is skipped).
std::vector<std::string_view> Free_Fields(std::string_view line);
// The same one at a time, for the readers' loops over data lines: the next value of line from pos on (pos then
// just after it); false when no value is left.
inline bool Next_Field(std::string_view line, std::size_t& pos, std::string_view& field) {
  const std::size_t n = line.size();
  std::size_t i = pos;
  while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
  const std::size_t start = i;
  while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
  pos = i;
  if (i == start) return false;
  field = line.substr(start, i - start);
  return true;
}
// One number as the run time's list-directed read takes it; false for a bad or not finite value.
bool Free_Real(std::string_view field, float& value);
bool Free_Int(std::string_view field, int& value);
// The first count numbers of the text; false when fewer can be read.
bool Free_Reals_Of_Text(std::string_view text, float* values, int count);
// n values in free format from the next lines of src, each line cut to max_len: the read starts on a new line,
// takes as many lines as it needs and skips the rest of its last line. False at a bad value or the end of the
// lines; the values read before stay stored (their count in stored when given).
bool Read_Free_Values(Line_Source& src, float* values, int n, std::size_t max_len = Line_Source::Unbounded,
                      int* stored = nullptr);
// Whether the lines after the current position can hold n free-format values at all (each takes at least one
// character and one separator): a count beyond that is refused before anything is allocated for it.
bool Could_Hold_Values(const Line_Source& src, long long n);

// ---- Single-precision point counts ----

// The nearest integer of a single-precision value, halves away from zero; false when it is not finite or
// leaves the integers.
bool Nint_Count(float value, int& n);
// Integer part of a single-precision value; false when it is not finite or leaves the integers.
bool Int_Count(float value, int& n);

// ---- GSAS BANK lines ----

// The words of a BANK line after its first four columns: at most 12 words of at most 20 characters each,
// split at blanks, taken from columns 5 to 80.
std::vector<std::string> Bank_Line_Words(std::string_view line);

}  // namespace ORVL_Diffraction_Patterns::detail

namespace ORVL_Diffraction_Patterns::detail {

// Lowest and highest intensity of points 1..n; with no point the largest real and its negative.
inline void Intensity_Limits(Diffraction_Pattern& pat, int n) {
  pat.ymin = 3.4028235e38f;
  pat.ymax = -3.4028235e38f;
  const int m = n < pat.y.size() ? n : pat.y.size();
  for (int i = 1; i <= m; ++i) {
    if (pat.y(i) < pat.ymin) pat.ymin = pat.y(i);
    if (pat.y(i) > pat.ymax) pat.ymax = pat.y(i);
  }
}

// The written range of a writer: from the first point with x >= x_low to the last with x <= x_high (point 1 and
// point n when absent or when no point qualifies).
inline void Written_Range(const Diffraction_Pattern& pat, std::optional<float> x_low, std::optional<float> x_high,
                          int& i1, int& i2) {
  const int n = pat.npts < pat.x.size() ? pat.npts : pat.x.size();
  i1 = 1;
  i2 = n;
  if (x_low && n >= 1)
    for (int i = 1; i <= n; ++i)
      if (pat.x(i) >= *x_low) {
        i1 = i;
        break;
      }
  if (x_high && n >= 1)
    for (int i = n; i >= 1; --i)
      if (pat.x(i) <= *x_high) {
        i2 = i;
        break;
      }
}

// The intensity written for point i of a writer's range: an excluded point takes the mean of its nearest
// points that are not excluded (the one there is when only one side has one, its own value when neither has);
// the caller's pattern is never changed.
template <typename Excluded>
float Written_Intensity(const Diffraction_Pattern& pat, const Excluded* excluded, int i, int i1, int i2) {
  if (excluded == nullptr || i <= i1 || i >= i2) return pat.y(i);
  auto is_out = [&](int k) { return k >= 1 && k <= excluded->size() && static_cast<bool>((*excluded)(k)); };
  if (!is_out(i)) return pat.y(i);
  int p = 0, q = 0;
  for (int k = i - 1; k >= 1; --k)
    if (!is_out(k)) {
      p = k;
      break;
    }
  for (int k = i + 1; k <= i2; ++k)
    if (!is_out(k)) {
      q = k;
      break;
    }
  if (p > 0 && q > 0) return 0.5f * (pat.y(p) + pat.y(q));
  if (p > 0) return pat.y(p);
  if (q > 0) return pat.y(q);
  return pat.y(i);
}

// Writes the lines to the file (trailing blanks of the name removed), replacing it; the module's error state
// on failure, with what was written removed.
bool Write_Pattern_Lines(std::string_view file_name, const std::vector<std::string>& lines);

// Opens the named data file (name already trimmed) for reading on a free unit. A missing file and a file that
// will not open set the module's error state (the latter as open_error followed by the name) and give false.
bool Open_Data_File(const std::string& name, std::string_view open_error, int& unit);

}  // namespace ORVL_Diffraction_Patterns::detail

namespace ORVL_Diffraction_Patterns::detail {

// ---- The start of a read, where the pattern was read from ----

// A read starts clean: no error, no sample conditions, and the whole unit taken in (a record that cannot be read
// ends the file there).
inline void Start_Read(int unit, Diffraction_Pattern& pat, Line_Source& src) {
  reset_err_pattern();
  pat.tsample = 0.0f;
  pat.tsetting = 0.0f;
  pat.monitor = 0.0f;
  (void)src.Load_Unit(unit);
}

// The name and the folder of the file a pattern was read from: the folder ends at the last separator of either
// system; a bare name lies in the current folder.
inline void Set_File_Place(Diffraction_Pattern& pat, const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) {
    pat.file_name = name.substr(cut + 1);
    pat.file_path = name.substr(0, cut + 1);
  } else {
    pat.file_name = name;
#ifdef _WIN32
    pat.file_path = ".\\";
#else
    pat.file_path = "./";
#endif
  }
}

}  // namespace ORVL_Diffraction_Patterns::detail

namespace ORVL_Diffraction_Patterns::detail {

// ---- Fixed-column fields ----

// Columns c1..c2 (1-based) of line, as blank-padded as a short line reads.
std::string Columns(std::string_view line, int c1, int c2);
// A real of columns c1..c2 with d implied decimals (blanks ignored, all blank 0); false for a bad field.
bool Fixed_Real(std::string_view line, int c1, int c2, int d, float& value);
bool Fixed_Int(std::string_view line, int c1, int c2, int& value);
// n cells of cell_width columns, cells_per_line a line, continuing on the next lines of src: take(cell, k)
// reads cell k (1-based) and says whether it could. got: the cells taken. False at a bad cell or the end of the
// lines before n cells.
template <typename Take>
bool Read_Fixed_Cells(Line_Source& src, int n, int cells_per_line, int cell_width, int& got, Take take) {
  got = 0;
  std::string_view line;
  while (got < n) {
    if (!src.Next(line)) return false;
    for (int c = 0; c < cells_per_line && got < n; ++c) {
      const std::string cell = Columns(line, c * cell_width + 1, (c + 1) * cell_width);
      if (!take(std::string_view(cell), got + 1)) return false;
      ++got;
    }
  }
  return true;
}

}  // namespace ORVL_Diffraction_Patterns::detail
