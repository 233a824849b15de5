// Internal to the profile-file reader: the file as lines, fixed-column and free-format fields, labels and ranges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/text.hpp"

namespace vanex_prf_reader::detail {

// The lines of one file, trailing carriage returns removed, read in order: views into the file's text, which the
// source keeps (a file of thousands of points is not split into as many strings of its own).
struct Line_Source {
  std::string text;
  std::vector<std::string_view> lines;
  std::size_t next = 0;
  Line_Source() = default;
  Line_Source(const Line_Source&) = delete;
  Line_Source& operator=(const Line_Source&) = delete;
  bool get(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  // A pointer to the next line (nullptr at the end), without copying it.
  const std::string_view* take() { return next < lines.size() ? &lines[next++] : nullptr; }
  bool skip() { return take() != nullptr; }
  std::size_t remaining() const { return lines.size() - next; }
};

// The file as lines; false when it cannot be read.
bool Load_Lines(const std::string& path, Line_Source& src);

// Fixed columns c .. c + w - 1 of a line (missing columns read as blanks, a blank field as 0). A real without a
// decimal point has d implied decimals.
bool Fixed_Real(std::string_view line, int c, int w, int d, float& value);
bool Fixed_Int(std::string_view line, int c, int w, int& value);

// Free-format values: numbers separated by blanks, tabs or commas. Token parsers of one value each.
bool Token_Real(std::string_view token, float& value);
bool Token_Int(std::string_view token, int& value);
void Split_Tokens(std::string_view text, std::vector<std::string_view>& tokens);
// n values from the start of the next line on, over as many lines as they need; false at the end of the file.
bool Free_Tokens(Line_Source& src, std::size_t n, std::vector<std::string>& tokens);
// The first value of a text.
bool Free_Int_From(std::string_view text, int& value);
bool Free_Real_From(std::string_view text, float& value);

// The reflection label's start " (h k l) ph: p".
std::string Label_Head(int h, int k, int l, int phase);

// Removes trailing carriage return, cuts to n characters.
std::string Cut(std::string_view s, std::size_t n);

void Allocate_Points(vanex_profile_store::Diffraction_Pattern& pat, int n, bool sigma, bool bgr);
void Allocate_Reflections(vanex_profile_store::Profile_Info& info, int n);

}  // namespace vanex_prf_reader::detail
