/*
 * Reads and writes efficiency files and applies their corrections to profiles. A file becomes two
 * tables, shift and efficiency, through Value_Reader and the strict number parsers, and
 * Correct_By_Efficiency_File applies them point by point. The dialog side works on whole profiles:
 * Shift_Multiply_Profile changes one and adds to the running totals in the shared state, which
 * Save_Shift_Totals later writes as efficiency records. Efficiencies are divisors and multipliers
 * are their inverse, a rule both sides must keep.
 */
#include "core/vanex_efficiency_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Staged_Output.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"

namespace vanex_efficiency {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
using vx::rt::trim;

namespace {

constexpr char CR = '\r';

// The shortest of npts, x and y bounds every loop that touches both arrays; a negative npts counts
// as 0.
int points_of(const Diffraction_Pattern& p) { return std::clamp(p.npts, 0, std::min(p.x.size(), p.y.size())); }

// The values of a free-format file, line by line: blanks and commas separate them, a record may go on over lines.
class Value_Reader {
 public:
  // Holds the stream by reference, so the stream must outlive the reader.
  explicit Value_Reader(std::ifstream& in) : in_(in) {}
  // The next value, false at the end of the file.
  bool next(std::string& value) {
    // Loads lines until one holds a value, so blank lines are passed over. A run of separators
    // counts as one: "1,,2" gives 1 and 2, with no empty value between.
    for (;;) {
      while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (!std::getline(in_, line_)) return false;
      pos_ = 0;
    }
    const size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_])) ++pos_;
    value = line_.substr(start, pos_ - start);
    return true;
  }
  // What is left of the present line is not read.
  void end_record() { pos_ = line_.size(); }

 private:
  static bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }
  std::ifstream& in_;
  std::string line_;
  size_t pos_ = 0;
};

// Needs a non-empty string, which Value_Reader::next guarantees. Only a sign and digits pass, so
// "+" and "1.0" are refused.
bool integer_value(const std::string& s, int& v) {
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  // strtoll sets errno on overflow but does not clear it, hence the reset. The range test then
  // catches what fits a long long but not an int, such as 2147483648.
  errno = 0;
  const long long x = std::strtoll(s.c_str(), nullptr, 10);
  if (errno != 0 || x < -2147483647LL - 1 || x > 2147483647LL) return false;
  v = static_cast<int>(x);
  return true;
}

// Takes Fortran exponents by turning d into e in its own copy: "1.5D-3" is read as 1.5e-3.
// Characters left after the number refuse the value.
bool real_value(std::string s, float& v) {
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  const char* b = s.c_str();
  char* end = nullptr;
  const float x = std::strtof(b, &end);
  if (end == b || *end != '\0') return false;
  v = x;
  return true;
}

}  // namespace

std::string Efficiency_Record(int index, float shift, float efficiency) {
  return vx::rt::sformat("(i5,2f14.5)", index, shift, efficiency);
}

bool Read_Efficiency_File(std::string_view path, int n, vx::rt::Vec<float>& shift, vx::rt::Vec<float>& eff) {
  std::error_code ec;
  // A device or a pipe is no efficiency file, and reading one may never end.
  if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(path)), ec)) return false;
  std::ifstream in{std::string(path)};
  if (!in) return false;
  n = std::min({n, shift.size(), eff.size()});
  Value_Reader values(in);
  for (int r = 1; r <= n; ++r) {
    // A record is kept in locals until all three values are read, so a broken one changes neither
    // table.
    std::string a, b, c;
    int k = 0;
    float s = 0.0f, e = 0.0f;
    if (!values.next(a) || !integer_value(a, k)) break;
    if (!values.next(b) || !real_value(b, s)) break;
    if (!values.next(c) || !real_value(c, e)) break;
    // Drops the rest of the line, such as a remark after the third value, so the next record
    // starts on a new line. A record with an index out of range still uses up one of the n turns.
    values.end_record();
    if (k < 1 || k > n) continue;
    shift(k) = s;
    eff(k) = e;
  }
  return true;
}

bool Efficiency_Points(std::span<const Diffraction_Pattern> profiles, int& n, int& status, vx::rt::Text<500>& msg) {
  n = 0;
  for (const Diffraction_Pattern& p : profiles) n = std::max(n, points_of(p));
  if (!profiles.empty() && n == 0) {
    status = -1;
    msg = "ERROR zero points in profiles!";
    return false;
  }
  return true;
}

void Correct_By_Efficiency_File(std::span<Diffraction_Pattern> profiles, std::string_view path, int& status,
                                vx::rt::Text<500>& msg) {
  int n = 0;
  if (!Efficiency_Points(profiles, n, status, msg)) return;
  vx::rt::Vec<float> shift(n), eff(n);
  // Indices that the file does not name keep this neutral efficiency.
  for (int i = 1; i <= n; ++i) eff(i) = 1.0f;
  if (!Read_Efficiency_File(path, n, shift, eff)) {
    status = -1;
    msg = "ERROR opening the file " + std::string(path);
    return;
  }
  // The negated comparison also catches NaN, which a plain "less than" would let through to the
  // division.
  for (int i = 1; i <= n; ++i)
    if (!(eff(i) >= 1.0e-4f)) eff(i) = 1.0f;
  for (Diffraction_Pattern& p : profiles) {
    // np cannot exceed n, the largest count over these same profiles, so shift(i) and eff(i) stay
    // within their tables.
    const int np = points_of(p);
    for (int i = 1; i <= np; ++i) {
      p.x(i) = p.x(i) + shift(i);
      p.y(i) = p.y(i) / eff(i);
    }
  }
}

void Shift_Multiply_Profile(Diffraction_Pattern& p, int i, float s, float m) {
  for (int k = 1; k <= p.x.size(); ++k) p.x(k) = p.x(k) + s;
  for (int k = 1; k <= p.y.size(); ++k) p.y(k) = p.y(k) * m;
  // sigma holds variances, so it scales with the square: a multiplier of 2 turns 9 into 36. Each
  // array runs over its own length, so an empty sigma is simply passed over.
  for (int k = 1; k <= p.sigma.size(); ++k) p.sigma(k) = p.sigma(k) * m * m;
  p.ymin = p.ymin * m;
  p.ymax = p.ymax * m;
  if (i <= W::Max_Profiles) {
    W::Add_Shift_And_Multiplier(i, s, m);
  }
}

Normalized Normalizing_Multipliers(std::span<const Diffraction_Pattern> profiles,
                                   std::span<const P::Profile_Info> infos, float v) {
  Normalized r;
  r.multiplier.assign(profiles.size(), std::nullopt);
  std::string skipped;
  for (size_t k = 0; k < profiles.size(); ++k) {
    const float ymax = profiles[k].ymax;
    const float m = v / ymax;
    // Tests the quotient as well as the zero, since a very small maximum can overflow it. With v =
    // 1000, a maximum of 250 gives 4.
    if (ymax == 0.0f || !std::isfinite(m)) {
      // infos may be shorter than profiles; a profile without an entry is skipped without being
      // named. The CR before each name puts it on its own line.
      if (k < infos.size()) skipped.append(1, CR).append(trim(infos[k].file_name.view()));
      continue;
    }
    r.multiplier[k] = m;
  }
  if (!skipped.empty()) r.message = "The maximum of these profiles is zero: their multipliers are kept" + skipped;
  return r;
}

bool Save_Shift_Totals(int n) {
  n = std::clamp(n, 0, W::Max_Profiles);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // Written inverted because the file holds divisors: a total multiplier of 4 is saved as 0.25.
    const float m = W::State().ymult_total(i);
    // A position whose multipliers came to 0 is saved as efficiency 0.0, which the reader takes as neutral.
    lines.push_back(Efficiency_Record(i, W::State().xshift_total(i), m == 0.0f ? 0.0f : 1.0f / m));
  }
  return Staged_Output::Write_Lines(Saved_File, lines).ok();
}

}  // namespace vanex_efficiency
