// Text module: error state, text basics, line reader, number readers and writers, transformation texts.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Text_Tools {

using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::Vec;

// Error state of the module: set by the failing routines, cleared by reset_err_text.
inline bool Text_Error_Flag = false;
inline Text<150> Text_Error_Message;

inline void reset_err_text() {
  Text_Error_Flag = false;
  Text_Error_Message = "";
}

// ---- Free-format line reader ----

// Report of the line reader: up to five 132-character lines for the caller to print.
struct Input_Error_Record {
  int count = 0;
  vx::rt::FVec<Text<132>, 5> lines;
};

inline int Input_Error_Code = 0;
inline int Input_Line_Number = 0;
inline Input_Error_Record Input_Error_Lines;

// Reasons of the line reader, indexed by the error code from -2 to 12.
extern const Vec<Text<48>> Line_Reader_Messages;

void Start_FindFMT(std::optional<int> first_line = std::nullopt);
void Advance_Line_Counter(int n);
// Reads the next data line of the unit (or decodes the given line when the unit is 0 or
// negative), checks it against the descriptor and builds the edit format that reads it.
void Read_Next_Data_Line(int unit, TextRef line, std::string_view descriptor, TextRef format,
                         std::optional<int> echo_unit = std::nullopt);
void FindFMT(std::string_view line, int position);
// The report of the error Input_Error_Code in line: FindFMT's lines, with a mark under position when it is 1 or
// more, and the line-number line " => Please check your input file at line: N !".
void Report_Decoding_Error(std::string_view line, int position);

// Steps of the reader, visible for callers that decode in pieces.
void Next_Descriptor_Item(int& kind, std::string_view descriptor, int& descriptor_position,
                          int last_descriptor_position);
void Scan_Numeric_Field(int kind, TextRef line, int last_position, int& position, int& width);
void Scan_Word_Field(int& kind, std::string_view line, int last_position, int& position, int& skip);
void Append_Field_Descriptor(int kind, int width, int& format_position, TextRef format);

// ---- Text basics ----

std::string Upper_Case_Copy(std::string_view text);
std::string Lower_Case_Copy(std::string_view text);
void Upper_Case_In_Place(TextRef text);
void Lower_Case_In_Place(TextRef text);
std::string Remove_Blanks(std::string_view text);

// Whether two lists hold the same texts, order free; the test is one-sided (see the notes of the
// routine): every text of the first list must occur in the second.
template <int N1, int N2>
bool Same_Text_Set(const Vec<Text<N1>>& first, int n1, const Vec<Text<N2>>& second, int n2) {
  if (n1 != n2) return false;
  if (N1 != N2) return false;
  if (n1 <= 0) return true;
  int m1 = n1 < first.size() ? n1 : first.size();
  int m2 = n2 < second.size() ? n2 : second.size();
  if (m1 < n1 || m2 < n2) return false;
  for (int i = 1; i <= m1; ++i) {
    bool found = false;
    for (int j = 1; j <= m2 && !found; ++j) found = first(i).view() == second(j).view();
    if (!found) return false;
  }
  return true;
}

int Count_Substring(std::string_view text, std::string_view sought);
std::string Text_Before_Last(std::string_view text, std::string_view sought);
void Text_After_Last(std::string_view text, std::string_view sought, TextRef part);
void Get_Path_Directory(std::string_view path, TextRef directory);
void Get_File_Extension(std::string_view path, TextRef extension, std::optional<bool> with_dot = std::nullopt);
void Get_Free_Unit(int& unit);

namespace detail {
// Position of the double quote that closes the group opened at position i, 0 when there is none
// up to position n (positions from 1).
inline int closing_quote(std::string_view text, int i, int n) {
  for (int k = i + 1; k <= n; ++k)
    if (text[static_cast<size_t>(k - 1)] == '"') return k;
  return 0;
}
}  // namespace detail

// Positions are stored up to the capacity of the positions array; the count is the number stored.
template <typename IntArray>
void Locate_Separators(std::string_view text, std::string_view separator, IntArray& positions, int& count) {
  count = 0;
  int n = vx::rt::len_trim(text);
  if (n == 0) return;
  char sep = separator.empty() ? ' ' : separator[0];
  int cap = positions.size();
  int i = 1;
  while (i <= n) {
    char c = text[static_cast<size_t>(i - 1)];
    if (c == '"') {
      int close = detail::closing_quote(text, i, n);
      if (close == 0) return;
      i = close + 1;
      continue;
    }
    if (c == sep) {
      if (count >= cap) return;
      ++count;
      positions(count) = i;
    }
    ++i;
  }
}

template <typename IntArray>
void Locate_Substrings(std::string_view text, std::string_view sought, IntArray& positions, int& count) {
  count = 0;
  int n = vx::rt::len_trim(text);
  if (n == 0) return;
  std::string_view s = sought.substr(0, static_cast<size_t>(vx::rt::len_trim(sought)));
  int ls = static_cast<int>(s.size());
  int cap = positions.size();
  for (int i = 1; i <= n; ++i) {
    if (i + ls - 1 > n) break;
    if (text.substr(static_cast<size_t>(i - 1), static_cast<size_t>(ls)) == s) {
      if (count >= cap) return;
      ++count;
      positions(count) = i;
    }
  }
}

void Cut_First_Word(TextRef text, int* rest_length = nullptr, std::optional<TextRef> word = std::nullopt,
                    int* word_length = nullptr);

namespace detail {
// Next word of a working copy for Split_Words; false when the text is used up or a quote is open.
bool next_split_word(std::string& work, std::string& word, bool& unbalanced);
}  // namespace detail

// Words of a text, double-quoted groups kept together; the capacity is the extent of the array.
template <typename TextArray>
void Split_Words(std::string_view text, TextArray& words, int& count) {
  reset_err_text();
  count = 0;
  int cap = words.size();
  std::string work(text);
  std::string word;
  for (;;) {
    bool unbalanced = false;
    if (!detail::next_split_word(work, word, unbalanced)) {
      if (unbalanced) {
        Text_Error_Flag = true;
        Text_Error_Message = "Non balanced quotes!";
      }
      return;
    }
    ++count;
    if (count > cap) {
      Text_Error_Flag = true;
      Text_Error_Message = "Dimension of DIRE exceeded";
      return;
    }
    words(count) = word;
  }
}

void Replace_Substring(TextRef text, std::string_view old_text, std::string_view new_text, TextRef message);

// ---- Number readers ----

namespace detail {
// Readers on plain storage; the public forms pass the extents of the caller's arrays so that a text
// holding more numbers than the arrays can take never writes past them.
void getnum(std::string_view text, float* values, int nvalues, int* ivalues, int nivalues, int& count);
void read_values_sigma(std::string_view text, float* values, float* sigmas, int capacity, int& count);

// One word as GETNUM reads it (digits, ".", "-" and "E", already in capitals), without touching the error state:
// the nearest float to the number its digits write, and its integer part.
enum class Word_Reading { Number, Not_Number, Beyond_Limits };
Word_Reading getnum_word(std::string_view word, float& value, int& ivalue);
}  // namespace detail

// Every blank-separated number of the text, as reals and as integer parts.
template <typename RealArray, typename IntArray>
void GETNUM(std::string_view text, RealArray& values, IntArray& ivalues, int& count) {
  detail::getnum(text, values.size() > 0 ? &values(values.lbound()) : nullptr, values.size(),
                 ivalues.size() > 0 ? &ivalues(ivalues.lbound()) : nullptr, ivalues.size(), count);
}

// Numbers with standard deviations in parentheses, in units of the value's last decimal.
template <typename RealArray, typename SigmaArray>
void Read_Values_Sigma(std::string_view text, RealArray& values, SigmaArray& sigmas, int& count) {
  int cap = values.size() < sigmas.size() ? values.size() : sigmas.size();
  detail::read_values_sigma(text, values.size() > 0 ? &values(values.lbound()) : nullptr,
                            sigmas.size() > 0 ? &sigmas(sigmas.lbound()) : nullptr, cap, count);
  // The arrays are cleared in full even when one is longer than the other.
  for (int i = values.lbound() + cap; i <= values.ubound(); ++i) values(i) = 0.0f;
  for (int i = sigmas.lbound() + cap; i <= sigmas.ubound(); ++i) sigmas(i) = 0.0f;
}

// Number of character columns spanned by a numeric edit format such as (3I4,2X,2F8.2).
void NumCol_from_NumFmt(std::string_view format, int& columns);

// ---- File lines and keyword finders ----

// Lines of a text file, counted up to an optional stop text, and read into a list of lines.
void Count_File_Lines(std::string_view file_name, int& count, std::optional<std::string_view> stop_text = std::nullopt);

namespace detail {
// Whether one line is a candidate holding the keyword; rest is what follows the keyword's word,
// in the line's own case or in lower case. keyword_lower is the left-adjusted lower-case keyword. A line whose first
// word begins with "title" holds no other keyword than one found at its start: a title is free text.
bool keyword_rest(std::string_view line, std::string_view keyword_lower, char comment, bool keep_lower,
                  std::string& rest);
std::string keyword_key(std::string_view keyword);

// Index of the first line from first to min(last, extent) holding the keyword, 0 when none.
template <typename Lines>
int find_keyword(const Lines& lines, int first, int last, std::string_view keyword, char comment,
                 bool keep_lower, std::string& rest) {
  std::string key = keyword_key(keyword);
  int top = last < lines.ubound() ? last : lines.ubound();
  for (int i = first < lines.lbound() ? lines.lbound() : first; i <= top; ++i)
    if (keyword_rest(std::string_view(lines(i)), key, comment, keep_lower, rest)) return i;
  return 0;
}
}  // namespace detail

namespace detail {
bool read_file_lines(std::string_view file_name, int count, const std::function<void(int, const std::string&)>& store);
}  // namespace detail

// The first count records of the file, one per line; no more than the array holds.
template <typename Lines>
void Read_File_Lines(std::string_view file_name, int count, Lines& lines) {
  const int cap = lines.size();
  bool ok = detail::read_file_lines(file_name, count < cap ? count : cap,
                                    [&](int i, const std::string& r) { lines(lines.lbound() + i - 1) = r; });
  if (ok && count > cap) {
    Text_Error_Flag = true;
    Text_Error_Message = "More lines asked for than the array holds in Read_File_Lines";
  }
}

// The rest of the first line of the range holding the keyword, in the line's own case.
template <typename Lines>
void Find_Keyword_Text(const Lines& lines, int& first, int last, std::string_view keyword, TextRef rest,
                       std::optional<char> comment = std::nullopt) {
  rest = "";
  std::string r;
  int i = detail::find_keyword(lines, first, last, keyword, comment.value_or(' '), false, r);
  if (i == 0) return;
  rest = r;
  first = i;
}

template <typename Lines>
void Find_Keyword_Line(const Lines& lines, int& first, int last, std::string_view keyword, TextRef rest,
                       std::optional<char> comment = std::nullopt) {
  Find_Keyword_Text(lines, first, last, keyword, rest, comment);
}

// As above, with the numbers of the rest read into the arrays.
template <typename Lines, typename RealArray, typename IntArray>
void Find_Keyword_Line(const Lines& lines, int& first, int last, std::string_view keyword, TextRef rest,
                       RealArray& values, IntArray& ivalues, int& count, std::optional<char> comment = std::nullopt) {
  values.fill(0.0f);
  ivalues.fill(0);
  count = 0;
  rest = "";
  std::string r;
  int i = detail::find_keyword(lines, first, last, keyword, comment.value_or(' '), false, r);
  if (i == 0) return;
  rest = r;
  first = i;
  if (vx::rt::len_trim(rest) == 0) return;
  GETNUM(rest, values, ivalues, count);
  if (count == 0) {
    values.fill(0.0f);
    ivalues.fill(0);
  }
}

// The numbers after the keyword; first moves to the line only when they were read without error.
template <typename Lines, typename RealArray, typename IntArray>
void Find_Keyword_Numbers(const Lines& lines, int& first, int last, std::string_view keyword, RealArray& values,
                          IntArray& ivalues, int& count, std::optional<char> comment = std::nullopt,
                          std::optional<TextRef> rest = std::nullopt) {
  count = 0;
  values.fill(0.0f);
  ivalues.fill(0);
  std::string r;
  int i = detail::find_keyword(lines, first, last, keyword, comment.value_or(' '), true, r);
  if (i == 0) return;
  GETNUM(r, values, ivalues, count);
  if (rest) *rest = r;
  if (!Text_Error_Flag) first = i;
}

// Values with standard deviations after the keyword.
template <typename Lines, typename RealArray, typename SigmaArray>
void Find_Keyword_Numbers_Sigma(const Lines& lines, int& first, int last, std::string_view keyword,
                                RealArray& values, SigmaArray& sigmas, int& count,
                                std::optional<char> comment = std::nullopt) {
  count = 0;
  values.fill(0.0f);
  sigmas.fill(0.0f);
  std::string r;
  int i = detail::find_keyword(lines, first, last, keyword, comment.value_or(' '), true, r);
  if (i == 0) return;
  Read_Values_Sigma(r, values, sigmas, count);
  if (!Text_Error_Flag) first = i;
}

// ---- Numbers as text ----

void Value_Sigma_Text(float value, float sigma, TextRef text);
void Fraction_Text(float value, TextRef text);
void Short_Fraction_Text(float value, TextRef text);
void Fraction_Vector_Text(const vx::rt::FVec<float, 3>& values, TextRef text);
void Short_Fraction_Vector_Text(const vx::rt::FVec<float, 3>& values, TextRef text);
Text<40> Real_Field_Text(float value, int width);

// ---- Symbolic coefficients, matrices and transformation texts ----

using Basis_Letters = std::array<std::string_view, 3>;

void Coefficient_Value(std::string_view text, float& value);
void Coefficients_From_Symbol(std::string_view text, vx::rt::FVec<float, 3>& coefficients, const Basis_Letters& letters);
void Matrix_From_Symbol(std::string_view text, vx::rt::M3<float>& matrix, const Basis_Letters& letters);
// Letters and separator default to "a", "b", "c" and ";".
void Read_Transformation_Symbol(std::string_view text, vx::rt::M3<float>& matrix, vx::rt::FVec<float, 3>& origin,
                                std::optional<std::array<std::string_view, 4>> letters_and_separator = std::nullopt);
void Matrix_Symbol_Text(const vx::rt::M3<float>& matrix, TextRef text, const Basis_Letters& letters);

}  // namespace ORVL_Text_Tools
