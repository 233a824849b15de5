// Diffraction-pattern module, shared scanning of vendor scan files: element values found in place on a line, the UXD separator, value columns and array sizes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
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

// Columns first..last (1-based) of a line as the fixed-column reads take them; empty when last < first.
inline std::string Value_Columns(std::string_view line, int first, int last) {
  return last < first ? std::string() : Columns(line, first, last);
}

// Columns first..L of a line, L being its last non-blank character.
inline std::string Columns_To_End(std::string_view line, int first) {
  return Value_Columns(line, first, vx::rt::len_trim(line));
}

// A point count from a real, its integer part toward zero; 0 when that gives no point or leaves the integers.
inline int Count_From(float r) {
  int n = 0;
  return Int_Count(r, n) && n >= 1 ? n : 0;
}

// The size of the point arrays for a declared count n when the file can hold at most room points: the count
// itself, unless it lies beyond both the file and a size that costs nothing to allocate. A count that the file
// cannot hold fails once its points run out, so larger arrays would never be used.
inline int Array_Size(int n, long long room) {
  constexpr long long Always = 65536;
  const long long bound = room > Always ? room : Always;
  return n > bound ? static_cast<int>(bound) : n;
}

}  // namespace ORVL_Diffraction_Patterns::detail
