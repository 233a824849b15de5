// Diffraction-pattern module, shared scanning of vendor scan files: element values found in place on a line, the UXD separator, free-format values over lines.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"

namespace ORVL_Diffraction_Patterns::detail {

// XRDML lines longer than this are cut: a scan of counts stands on one line and may be long.
inline constexpr std::size_t Xrdml_Line_Length = 256000;

inline bool Holds(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

inline bool Starts_With(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

inline bool Is_Blank(std::string_view line) { return vx::rt::len_trim(line) == 0; }

// One element on one line: "<tag>value</tag>", the first start tag of the line and the first end tag after it.
struct Tag_Scan {
  bool found = false;   // the start tag is on the line
  bool closed = false;  // and its end tag follows it there
  std::string_view value;  // the text between them (a view into the line)
};

inline Tag_Scan Scan_Tag(std::string_view line, std::string_view start_tag, std::string_view end_tag) {
  Tag_Scan s;
  const std::size_t p = line.find(start_tag);
  if (p == std::string_view::npos) return s;
  s.found = true;
  const std::size_t from = p + start_tag.size();
  const std::size_t q = line.find(end_tag, from);
  if (q == std::string_view::npos) return s;
  s.closed = true;
  s.value = line.substr(from, q - from);
  return s;
}

// The separator of a UXD data block, fixed by its first data line: a tab, else ";", else ",", else blanks (' ').
inline char Uxd_Separator(std::string_view first_data_line) {
  for (const char c : {'\t', ';', ','})
    if (first_data_line.find(c) != std::string_view::npos) return c;
  return ' ';
}

// One number in free format from the start of the text (the rest is not read); false when none reads.
template <typename T>
bool Read_Free_Value(std::string_view text, T& value) {
  T v{};
  if (!vx::rt::read_list_from(text, v).ok()) return false;
  value = v;
  return true;
}

// Columns first..last (1-based) of a line, as far as the line reaches; empty when it does not reach first.
inline std::string_view Columns(std::string_view line, int first, int last) {
  if (first < 1) first = 1;
  if (last < first || static_cast<std::size_t>(first) > line.size()) return {};
  const std::size_t from = static_cast<std::size_t>(first - 1);
  return line.substr(from, static_cast<std::size_t>(last - first + 1));
}

// Columns first..L of a line, L being its last non-blank character.
inline std::string_view Columns_To_End(std::string_view line, int first) {
  return Columns(line, first, vx::rt::len_trim(line));
}

// count reals in free format from the next lines of the source: values separated by blanks, commas or line ends;
// the rest of the last line is skipped. false when the lines run out or a value does not read.
inline bool Read_Free_Reals(Line_Source& src, std::vector<float>& values, std::size_t max_len = Line_Source::Unbounded) {
  std::string joined;
  std::string_view line;
  while (src.Next(line, max_len)) {
    if (Is_Blank(line)) continue;
    if (!joined.empty()) joined.push_back(' ');
    joined.append(line);
    const vx::rt::IoStatus st = vx::rt::read_list_from(joined, values);
    if (st.ok()) return true;
    if (!st.end_of_file()) return false;
  }
  return false;
}

// The integer part (toward zero) of a real that must give a positive count; 0 when it gives none or is out of range.
inline int Count_From(float r) {
  if (!(r >= 1.0f) || !(r < static_cast<float>(INT_MAX))) return 0;
  return static_cast<int>(r);
}

// Nearest integer, halves away from zero; false when the real is not finite or beyond the integers.
inline bool Nearest_Int(float r, int& n) {
  if (!std::isfinite(r) || std::fabs(r) >= static_cast<float>(INT_MAX)) return false;
  n = static_cast<int>(std::lround(r));
  return true;
}

// The size of the point arrays for a declared count n when the file can hold at most room points: the count
// itself, unless it lies beyond both the file and a size that costs nothing to allocate. A count that the file
// cannot hold fails once its points run out, so larger arrays would never be used.
inline int Array_Size(int n, long long room) {
  constexpr long long Always = 65536;
  const long long bound = room > Always ? room : Always;
  return n > bound ? static_cast<int>(bound) : n;
}

// Extreme intensities of points 1..n; with no point the largest real and its negative.
inline void Intensity_Range(Diffraction_Pattern& pat, int n) {
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  for (int i = 1; i <= n; ++i) {
    if (pat.y(i) < lo) lo = pat.y(i);
    if (pat.y(i) > hi) hi = pat.y(i);
  }
  pat.ymin = lo;
  pat.ymax = hi;
}

}  // namespace ORVL_Diffraction_Patterns::detail
