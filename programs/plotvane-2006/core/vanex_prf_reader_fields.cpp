// Fields of profile-file lines: fixed columns with implied decimals, free-format values over lines, reflection labels.
#include "core/vanex_prf_reader_fields.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "rt/io.hpp"

namespace vanex_prf_reader::detail {

// Replaces the content of src and sets it back to its first line. The lines are views into
// src.text, so that string must not be changed or replaced while they are in use.
bool Load_Lines(const std::string& path, Line_Source& src) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Read in blocks: a profile file of thousands of points is read whole before it is split.
  std::string all;
  char block[65536];
  // The last, shorter block makes read fail but still has characters to append, hence the test of
  // gcount. A file of 65546 bytes gives a block of 65536 and one of 10.
  while (in.read(block, sizeof(block)) || in.gcount() > 0) {
    all.append(block, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return false;
  // The text has to be in its final place before any view is taken; moving it afterwards could
  // leave the views pointing at memory that is no longer its own.
  src.text = std::move(all);
  src.lines.clear();
  src.next = 0;
  const std::string_view text = src.text;
  src.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  // A newline at the very end does not start another line: a text of two lines that both end in
  // one gives two entries, and an empty file gives none. Empty lines in between are kept, so
  // positions in the file stay right.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    // Files written on Windows read as those written here.
    if (stop > start && text[stop - 1] == '\r') --stop;
    src.lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return true;
}

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The digits of a field without its blanks (blanks are not significant inside a numeric field).
std::size_t squeeze(std::string_view line, int c, int w, char* out, std::size_t cap) {
  std::size_t n = 0;
  if (c < 1 || w < 1) return 0;
  const std::size_t first = static_cast<std::size_t>(c - 1);
  if (first >= line.size()) return 0;
  const std::size_t last = std::min(line.size(), first + static_cast<std::size_t>(w));
  for (std::size_t i = first; i < last; ++i) {
    const char ch = line[i];
    if (is_blank(ch)) continue;
    // One more than the capacity tells the caller that the field does not fit; the callers test
    // for it before they use the buffer.
    if (n >= cap) return cap + 1;
    out[n++] = ch;
  }
  return n;
}

// Digits whose integer fits a float's 24-bit significand, scaled by at most 10^10 (itself exact in a float): one
// float multiplication or division of exact operands rounds once, to the same nearest float as the full decimal
// conversion, at a fraction of its cost. Anything longer or further scaled is left to that conversion.
bool exact_small(const char* s, std::size_t int_begin, std::size_t int_end, std::size_t frac_begin,
                 std::size_t frac_end, long exponent, float& value) {
  static constexpr float powers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr std::uint32_t limit = 1u << 24;
  std::uint32_t m = 0;
  for (std::size_t j = int_begin; j < int_end; ++j) {
    m = m * 10u + static_cast<std::uint32_t>(s[j] - '0');
    // Stopping here also keeps the sum from overflowing: m is at most 2^24 before the next step,
    // and ten times that plus 9 still fits 32 bits.
    if (m > limit) return false;
  }
  for (std::size_t j = frac_begin; j < frac_end; ++j) {
    m = m * 10u + static_cast<std::uint32_t>(s[j] - '0');
    if (m > limit) return false;
  }
  // The digits after the point lower the exponent: 12.345 gives m = 12345 and e = -3, hence 12345
  // / 1000.
  const long e = exponent - static_cast<long>(frac_end - frac_begin);
  if (e < -10 || e > 10) return false;
  const float f = static_cast<float>(m);
  value = e < 0 ? f / powers[-e] : f * powers[e];
  return true;
}

// A real written as sign, digits, optional point, digits and an optional exponent (E, D or a bare sign); without
// a point the digits carry d implied decimals.
bool parse_real(const char* s, std::size_t n, int d, float& value) {
  // An empty field is a valid 0, as blank columns require. The token parsers refuse an empty text
  // before they come here.
  if (n == 0) {
    value = 0.0f;
    return true;
  }
  char buf[96];
  std::size_t k = 0;
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  std::size_t int_begin = i;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
  std::size_t int_end = i;
  bool point = false;
  std::size_t frac_begin = i, frac_end = i;
  if (i < n && s[i] == '.') {
    point = true;
    frac_begin = ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    frac_end = i;
  }
  // Digits on one side of the point are enough, so .5 and 5. are accepted while a lone sign or
  // point is not.
  if (int_end == int_begin && frac_end == frac_begin) return false;
  long exponent = 0;
  if (i < n) {
    // A sign may take the place of the letter: 1.5-3 reads as 0.0015. A letter with no digits
    // after it is refused below.
    if (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')
      ++i;
    else if (s[i] != '+' && s[i] != '-')
      return false;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i >= n) return false;
    long e = 0;
    for (; i < n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      // Further digits are still checked but no longer added, so a very long exponent cannot
      // overflow; the value reached is already far outside the range of a float.
      if (e < 100000) e = e * 10 + (s[i] - '0');
    }
    exponent = eneg ? -e : e;
  }
  // Implied decimals apply when no point is written, even beside an exponent: 12345 with d = 3 is
  // 12.345.
  if (!point) exponent -= d;
  if (float quick = 0.0f; exact_small(s, int_begin, int_end, frac_begin, frac_end, exponent, quick)) {
    value = negative ? -quick : quick;
    return true;
  }
  // The number is rebuilt in a form from_chars accepts, which takes neither a leading plus nor the
  // letter D. For example 123456789 with d = 4 becomes 123456789.0e-4.
  if (negative) buf[k++] = '-';
  const std::size_t nd = (int_end - int_begin) + (frac_end - frac_begin);
  // Leaves 24 characters for the sign, the added zeros, the point and the exponent, so the writes
  // below stay inside buf. Fields with more than 72 digits are refused.
  if (nd + 24 > sizeof(buf)) return false;
  for (std::size_t j = int_begin; j < int_end; ++j) buf[k++] = s[j];
  if (int_end == int_begin) buf[k++] = '0';
  buf[k++] = '.';
  for (std::size_t j = frac_begin; j < frac_end; ++j) buf[k++] = s[j];
  buf[k++] = '0';
  buf[k++] = 'e';
  k = static_cast<std::size_t>(std::to_chars(buf + k, buf + sizeof(buf), exponent).ptr - buf);
  float v = 0.0f;
  const auto r = std::from_chars(buf, buf + k, v);
  // A number too large or too small for a float, such as 1E50, is a reading error and is not
  // replaced by infinity or zero.
  if (r.ec == std::errc::result_out_of_range) return false;
  if (r.ec != std::errc() || r.ptr != buf + k) return false;
  value = v;
  return true;
}

bool parse_int(const char* s, std::size_t n, int& value) {
  if (n == 0) {
    value = 0;
    return true;
  }
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (i >= n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // One more than INT_MAX is let through because -2147483648 needs it; the test after the sign
    // is applied refuses the positive number. Stopping here also keeps v from overflowing.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// Cuts out the field and drops its blanks before parsing, so 1 23 reads as 123. On failure value
// keeps what it had.
bool Fixed_Real(std::string_view line, int c, int w, int d, float& value) {
  char buf[80];
  const std::size_t n = squeeze(line, c, w, buf, sizeof(buf));
  if (n > sizeof(buf)) return false;
  return parse_real(buf, n, d, value);
}

bool Fixed_Int(std::string_view line, int c, int w, int& value) {
  char buf[80];
  const std::size_t n = squeeze(line, c, w, buf, sizeof(buf));
  if (n > sizeof(buf)) return false;
  return parse_int(buf, n, value);
}

// Unlike a fixed field, an empty token is an error, and there are no implied decimals: 123 is 123.
bool Token_Real(std::string_view token, float& value) {
  if (token.empty()) return false;
  return parse_real(token.data(), token.size(), 0, value);
}

bool Token_Int(std::string_view token, int& value) {
  if (token.empty()) return false;
  return parse_int(token.data(), token.size(), value);
}

// A run of blanks, tabs and commas counts as one separator, so two commas in a row do not make an
// empty value. The tokens are views and last only as long as the text behind them.
void Split_Tokens(std::string_view text, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_blank(text[i]) || text[i] == ',')) ++i;
    const std::size_t b = i;
    while (i < text.size() && !is_blank(text[i]) && text[i] != ',') ++i;
    if (i > b) tokens.push_back(text.substr(b, i - b));
  }
}

bool Free_Tokens(Line_Source& src, std::size_t n, std::vector<std::string>& tokens) {
  tokens.clear();
  std::vector<std::string_view> parts;
  while (tokens.size() < n) {
    const std::string_view* line = src.take();
    if (line == nullptr) return false;
    Split_Tokens(*line, parts);
    for (std::string_view p : parts) {
      if (tokens.size() == n) break;
      tokens.emplace_back(p);
    }
  }
  return true;
}

bool Free_Int_From(std::string_view text, int& value) {
  std::vector<std::string_view> parts;
  Split_Tokens(text, parts);
  return !parts.empty() && Token_Int(parts.front(), value);
}

bool Free_Real_From(std::string_view text, float& value) {
  std::vector<std::string_view> parts;
  Split_Tokens(text, parts);
  return !parts.empty() && Token_Real(parts.front(), value);
}

std::string Label_Head(int h, int k, int l, int phase) {
  return vx::rt::sformat("(a,3i3,a,i2)", " (", h, k, l, ") ph:", phase);
}

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Sets npts and sizes the arrays before any value is read. The flags record which optional arrays
// the layout has, so they must be set together with the allocation.
void Allocate_Points(vanex_profile_store::Diffraction_Pattern& pat, int n, bool sigma, bool bgr) {
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  pat.ycalc.allocate(n);
  pat.x_allocated = pat.y_allocated = pat.ycalc_allocated = true;
  if (sigma) {
    pat.sigma.allocate(n);
    pat.sigma_allocated = true;
  }
  if (bgr) {
    pat.bgr.allocate(n);
    pat.bgr_allocated = true;
  }
}

void Allocate_Reflections(vanex_profile_store::Profile_Info& info, int n) {
  info.refl_code.allocate(n);
  info.refl_phase.allocate(n);
  info.refl_pos.allocate(n);
  info.refl_label.allocate(n);
  info.refl_vk_index.allocate(n);
}

}  // namespace vanex_prf_reader::detail
