// The pattern record's storage and the in-memory line source.
#include "patterns/ORVL_Diffraction_Patterns.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

// npts takes the new count before it is checked. After a refusal it therefore holds the refused
// number, while the arrays and their flags are as they were.
void Allocate_Pattern(Diffraction_Pattern& pat, std::optional<int> n) {
  if (n) pat.npts = *n;
  if (pat.npts < 1) {
    detail::Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  // A count read from a damaged header must not take the machine's memory.
  if (pat.npts > Max_Pattern_Points) {
    detail::Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with too many points ");
    return;
  }
  const int m = pat.npts;
  pat.x.allocate(m, 0.0f);
  pat.y.allocate(m, 0.0f);
  pat.sigma.allocate(m, 0.0f);
  pat.status.allocate(m, 1);
  pat.ycalc.allocate(m, 0.0f);
  pat.bgr.allocate(m, 0.0f);
  pat.contributions.allocate(m, 0);
  // The flags must change together with the arrays, as they do in Purge_Pattern; contributions has
  // no flag.
  pat.x_allocated = true;
  pat.y_allocated = true;
  pat.sigma_allocated = true;
  pat.status_allocated = true;
  pat.ycalc_allocated = true;
  pat.bgr_allocated = true;
}

// The word may be in any case. x, y and contributions are kept for every use; DATAS differs from
// DATA in keeping sigma as well.
void Purge_Pattern(Diffraction_Pattern& pat, std::string_view use) {
  const std::string word = ORVL_Text_Tools::Upper_Case_Copy(use);
  auto release_ycalc = [&] { pat.ycalc.deallocate(); pat.ycalc_allocated = false; };
  auto release_bgr = [&] { pat.bgr.deallocate(); pat.bgr_allocated = false; };
  auto release_sigma = [&] { pat.sigma.deallocate(); pat.sigma_allocated = false; };
  auto release_status = [&] { pat.status.deallocate(); pat.status_allocated = false; };
  if (vx::rt::same(word, "DATA")) {
    release_ycalc();
    release_bgr();
    release_sigma();
    release_status();
  } else if (vx::rt::same(word, "DATAS")) {
    release_ycalc();
    release_bgr();
    release_status();
  } else if (vx::rt::same(word, "RIETV")) {
    release_status();
  } else if (vx::rt::same(word, "GRAPH")) {
    release_ycalc();
    release_bgr();
  }
}

namespace detail {

bool Line_Source::Load_Unit(int unit) {
  text_.clear();
  const bool ok = vx::rt::read_records(unit, text_).ok();
  // Split also runs after a failed read, so that the lines match the text now held and not the one
  // cleared above.
  Split();
  return ok;
}

// The fields are views and not copies, so the text behind line must outlive the result.
std::vector<std::string_view> Free_Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  std::string_view f;
  while (Next_Field(line, pos, f)) fields.push_back(f);
  return fields;
}

namespace {

// A plain decimal: [sign] digits with at most one point, then [e|E [sign] digits]. The list-directed read turns
// such a field into this very text (less a plus sign, E as e) for std::from_chars, so the same call on the field
// gives the same value by its bits; anything else (other exponent letters, repeat counts, blanks, infinities)
// takes the list-directed read.
bool Plain_Decimal(std::string_view f) {
  // For example "-1.5e3" and "7." pass, while "." has no digit, "1e" no exponent digit and "1.2.3"
  // stops at its second point.
  const std::size_t n = f.size();
  std::size_t i = 0;
  if (i < n && (f[i] == '+' || f[i] == '-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    if (f[i] >= '0' && f[i] <= '9') ++digits;
    else if (f[i] == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (i == n) return true;
  if (f[i] != 'e' && f[i] != 'E') return false;
  ++i;
  if (i < n && (f[i] == '+' || f[i] == '-')) ++i;
  const std::size_t d0 = i;
  while (i < n && f[i] >= '0' && f[i] <= '9') ++i;
  // At least one exponent digit is needed, and nothing may follow it.
  return i > d0 && i == n;
}

}  // namespace

// value is written only on success. A plain decimal takes the direct conversion, and whatever that
// leaves undecided goes on to the list-directed read.
bool Free_Real(std::string_view field, float& value) {
  if (field.empty()) return false;
  // Blanks and tabs around one value are what the list-directed read skips.
  std::string_view core = field;
  while (!core.empty() && (core.front() == ' ' || core.front() == '\t')) core.remove_prefix(1);
  while (!core.empty() && (core.back() == ' ' || core.back() == '\t')) core.remove_suffix(1);
  if (Plain_Decimal(core)) {
    // std::from_chars refuses a leading plus. core[0] exists because Plain_Decimal has found at
    // least one digit.
    const std::string_view num = core[0] == '+' ? core.substr(1) : core;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    // Out of range is left to the list-directed read, which takes the C library's value for it.
    if (ec == std::errc{} && end == num.data() + num.size()) {
      if (!std::isfinite(v)) return false;
      value = v;
      return true;
    }
  }
  // A value with a slash or a repeat count is no number of a pattern file.
  if (field.find_first_of("/*") != std::string_view::npos) return false;
  float v = 0.0f;
  // An infinite result, such as an overflow may give, is refused along with text that cannot be
  // read.
  if (!vx::rt::read_list_from(field, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Free_Int(std::string_view field, int& value) {
  // In list-directed input a slash ends the read and a star marks a repeat count, so "3*5" or "/"
  // could pass without being one plain integer.
  if (field.empty() || field.find_first_of("/*") != std::string_view::npos) return false;
  int v = 0;
  if (!vx::rt::read_list_from(field, v).ok()) return false;
  value = v;
  return true;
}

bool Free_Reals_Of_Text(std::string_view text, float* values, int count) {
  // Nothing is stored unless the text has count values.
  std::size_t pos = 0;
  std::string_view f;
  // This first pass only counts the fields. In the second, a field that is no number stops the
  // work after the values before it have been stored.
  for (int k = 0; k < count; ++k)
    if (!Next_Field(text, pos, f)) return false;
  pos = 0;
  for (int k = 0; k < count; ++k) {
    (void)Next_Field(text, pos, f);
    if (!Free_Real(f, values[k])) return false;
  }
  return true;
}

// Gathers n values over as many lines as they take. With n = 10 and eight values to a line, two
// come from the second line and its other six are dropped, since the next call starts on a new
// line. With n = 0 no line is read.
bool Read_Free_Values(Line_Source& src, float* values, int n, std::size_t max_len, int* stored) {
  int k = 0;
  std::string_view line;
  // Every exit goes through here, so stored tells how many values were filled even when the read
  // failed.
  auto done = [&](bool ok) {
    if (stored != nullptr) *stored = k;
    return ok;
  };
  while (k < n) {
    if (!src.Next(line, max_len)) return done(false);
    std::size_t pos = 0;
    std::string_view f;
    while (Next_Field(line, pos, f)) {
      if (!Free_Real(f, values[k])) return done(false);
      if (++k == n) break;
    }
  }
  return done(true);
}

// Checks an announced count against the text left before anything is sized by it. A value takes at
// least one character and a separator, so the five characters "1 2 3" allow 5 / 2 + 1 = 3 values
// and a count of 4 is refused.
bool Could_Hold_Values(const Line_Source& src, long long n) {
  const std::size_t held = src.Text_Held().size();
  std::size_t from = held;
  if (src.Position() < src.Count()) {
    const std::string_view next = src.Line(src.Position() + 1);
    // Lines are views into the held text, so the difference of the pointers is the offset of the
    // next unread line.
    from = static_cast<std::size_t>(next.data() - src.Text_Held().data());
  }
  return n <= static_cast<long long>((held - from) / 2 + 1);
}

bool Nint_Count(float value, int& n) {
  // The limit lies below the largest int, 2147483647, so the conversion that follows cannot
  // overflow; NaN is refused as well.
  if (!std::isfinite(value) || std::fabs(value) >= 2.1e9f) return false;
  // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  n = static_cast<int>(std::lround(value));
  return true;
}

bool Int_Count(float value, int& n) {
  if (!std::isfinite(value) || std::fabs(value) >= 2.1e9f) return false;
  // Drops the fraction where Nint_Count rounds: 2.9 gives 2 and -2.9 gives -2.
  n = static_cast<int>(value);
  return true;
}

std::vector<std::string> Bank_Line_Words(std::string_view line) {
  std::vector<std::string> words;
  // Only columns 5 to 80 are used. The test on the size also keeps the unsigned subtraction from
  // wrapping on a line shorter than four characters.
  const std::string_view cols = line.size() > 4 ? line.substr(4, std::min<std::size_t>(line.size(), 80) - 4)
                                                : std::string_view();
  std::size_t i = 0;
  while (i < cols.size() && words.size() < 12) {
    while (i < cols.size() && cols[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < cols.size() && cols[i] != ' ') ++i;
    // A word longer than 20 characters is cut and its tail dropped, not carried into a further
    // word. At most 12 words are returned.
    if (i > start) words.emplace_back(cols.substr(start, std::min<std::size_t>(i - start, 20)));
  }
  return words;
}

// Columns count from 1 and both ends belong to the field. Places beyond the line are blank, so
// columns 2 to 5 of "ABC" give "BC" and two blanks, and short lines need no special care from
// callers.
std::string Columns(std::string_view line, int c1, int c2) {
  std::string out(static_cast<std::size_t>(c2 - c1 + 1), ' ');
  for (int c = c1; c <= c2; ++c)
    if (c >= 1 && static_cast<std::size_t>(c) <= line.size()) out[static_cast<std::size_t>(c - c1)] = line[static_cast<std::size_t>(c - 1)];
  return out;
}

bool Fixed_Real(std::string_view line, int c1, int c2, int d, float& value) {
  const std::string field = Columns(line, c1, c2);
  float v = 0.0f;
  // Columns 1 to 8 with d = 2 give "(f8.2)". By the rule for such formats a field without a point
  // has d implied decimals, so "   12345" reads as 123.45.
  const std::string fmt = std::string("(f").append(std::to_string(c2 - c1 + 1)).append(".").append(std::to_string(d)).append(")");
  if (!vx::rt::read_from(field, fmt, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Fixed_Int(std::string_view line, int c1, int c2, int& value) {
  const std::string field = Columns(line, c1, c2);
  int v = 0;
  const std::string fmt = std::string("(i").append(std::to_string(c2 - c1 + 1)).append(")");
  if (!vx::rt::read_from(field, fmt, v).ok()) return false;
  value = v;
  return true;
}

// On success the unit is left open and the caller has to close it. A file that isn't there is
// tested for first so that it gets its own message.
bool Open_Data_File(const std::string& name, std::string_view open_error, int& unit) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(name), ec)) {
    Set_Pattern_Error(std::string(" The file ").append(name).append(" doesn't exist"));
    return false;
  }
  // The -1 shows below whether Get_Free_Unit supplied a unit.
  unit = -1;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  vx::rt::OpenOptions opts;
  opts.status = "old";
  opts.action = "read";
  if (unit < 0 || !vx::rt::open(unit, name, opts).ok()) {
    Set_Pattern_Error(std::string(open_error).append(name));
    return false;
  }
  return true;
}

bool Write_Pattern_Lines(std::string_view file_name, const std::vector<std::string>& lines) {
  const std::string name = vx::rt::trim(file_name);
  int unit = -1;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  vx::rt::OpenOptions opts;
  // An existing file of this name is replaced on opening, so its old content is not kept if a
  // later write fails.
  opts.status = "replace";
  opts.action = "write";
  if (unit < 0 || !vx::rt::open(unit, name, opts).ok()) {
    Set_Pattern_Error(std::string(" Error opening the file: ").append(name).append(" for writing!"));
    return false;
  }
  bool ok = true;
  for (const std::string& line : lines)
    if (!vx::rt::write_line(unit, line).ok()) {
      ok = false;
      break;
    }
  // The unit is closed after a failed write too. The result of closing counts because buffered
  // text may fail to reach the disk only then.
  if (!vx::rt::close(unit).ok()) ok = false;
  if (!ok) {
    std::error_code ec;
    // A partly written file is removed so that it cannot be taken for a complete pattern. The
    // error code keeps a failed removal from throwing.
    std::filesystem::remove(std::filesystem::path(name), ec);
    Set_Pattern_Error(std::string(" Error writing the file: ").append(name));
  }
  return ok;
}

}  // namespace detail

}  // namespace ORVL_Diffraction_Patterns
