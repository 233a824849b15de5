// Test support for listings compared as numbers: the text between numbers exactly, each number as its kind allows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "listing_support.hpp"

namespace vxtest {

// A rounding that no user can tell from noise (another order of a sum, a fused multiply-add) moves the last digits
// of a listing; a fault moves a value by more, or moves its text. So a listing is compared as text wherever it is
// text and as numbers where it prints numbers, each by its kind:
// - the text between numbers character for character, and every number ending in the same column (a number may
//   take a blank before it when it grows a digit in its field; one that shifts what follows is a difference; a G
//   field ends where its E form's exponent would, whichever form it takes);
// - integers (counts, hkl, flags, codes printed without a point) exactly;
// - a refined value printed as value(su) within a tenth of its su (su in units of the value's last digit, or with a
//   point as a value of its own), and so the values of a sequential file's parameter rows (value, then su); the su
//   itself as a value without su;
// - agreement factors and Chi2, known by their labels, within 1e-4 of themselves;
// - any other value within two units of its last printed digit or 1e-5 of itself, whichever is wider;
// - a value that is the difference of the two values before it on its line (a profile file's Yobs - Ycalc) within
//   what those two allow together, since its own digits, printed in E format, are far finer than theirs;
// - dates and times of day, and the lines of CPU times, are not compared.
namespace listing_compare {

enum class Kind { Integer, Value, Skipped };

struct Number {
  size_t begin = 0, end = 0;  // columns [begin, end) of the value, and of its su with its parentheses
  std::string text, su;       // as printed; su empty but for value(su) forms
  Kind kind = Kind::Value;
  bool agreement = false;  // an agreement factor or Chi2 by its label
  bool fit = false;        // a figure formed from the residuals of the fit
  bool chi2 = false;       // Chi2 itself
  double allowed = -1.0;   // set for the values and shifts of a refined parameter's columns: a tenth of its su
  bool su_column = false;  // the su that closes such columns
  double difference = -1.0;  // set for a value printed as the difference of the two before it: what they allow
};

inline bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
inline bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Length of the number starting at s[i] (0 when none): [sign] digits [. digits] | [sign] . digits, then an exponent
// with E or D.
inline size_t number_length(const std::string& s, size_t i) {
  size_t j = i;
  if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
  const size_t digits = j;
  while (j < s.size() && is_digit(s[j])) ++j;
  bool any = j > digits;
  if (j < s.size() && s[j] == '.') {
    ++j;
    const size_t frac = j;
    while (j < s.size() && is_digit(s[j])) ++j;
    any = any || j > frac;
  }
  if (!any) return 0;
  if (j < s.size() && std::strchr("eEdD", s[j]) != nullptr) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
    if (k < s.size() && is_digit(s[k])) {
      while (k < s.size() && is_digit(s[k])) ++k;
      j = k;
    }
  }
  return j - i;
}

inline bool has_point(const std::string& t) { return t.find_first_of(".eEdD") != std::string::npos; }

// Whether the label before a number names an agreement factor or Chi2 (as the listings, summaries and CIF files
// print them).
inline bool agreement_label(const std::string& label) {
  static const std::regex names(
      R"((Chi2|chi2|Chi-2|CHI_2|R_Bragg|R-[Ff]actors?|R-Factor|\bRp\b|\bRwp\b|\bRe\b|\bRexp\b|Expected|\bRF2w?\b|\bRF\b|RF2w?-|)"
      R"(RF-factor|Rf-factor|R\(Flip\)|R_factor|wR_factor|R_expected|R_Fsqd|R_I_factor|goodness_of_fit))");
  return std::regex_search(label, names);
}

// Whether the label before a number names a figure formed from the residuals of a fit (every agreement factor but
// the expected ones, the deviance, the Durbin-Watson statistic, the goodness of fit).
inline bool fit_label(const std::string& label) {
  static const std::regex expected(R"(\bRexp\b|Expected|DW-exp|R_expected)");
  static const std::regex others(R"(Deviance|Dev\*|DW-Stat|GoF|goodness_of_fit|SumYdif|Residual|Scor|multiplied by)");
  return (agreement_label(label) && !std::regex_search(label, expected)) || std::regex_search(label, others);
}

// The numbers of a line, with their kinds; a line of numbers alone takes their labels from the words of the line
// above it that stand over them (a table's heads).
inline std::vector<Number> numbers_of(const std::string& s, const std::string& heads = "") {
  static const std::regex clock(R"(\b\d{1,2}/\d{1,2}/\d{4}\b|\b\d{1,2}:\d{2}:\d{2}(\.\d+)?)");
  std::vector<std::pair<size_t, size_t>> skipped;
  for (std::sregex_iterator m(s.begin(), s.end(), clock), e; m != e; ++m)
    skipped.emplace_back(static_cast<size_t>(m->position()), static_cast<size_t>(m->position() + m->length()));
  std::vector<Number> out;
  std::string label;  // the last text with a letter before the number
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  bool wordless = true;  // letters only as the exponents of numbers
  for (size_t k = 0; k < s.size(); ++k)
    if (letter(s[k]) && !(std::strchr("eEdD", s[k]) != nullptr && k > 0 && is_digit(s[k - 1]))) wordless = false;
  size_t i = 0, text_from = 0;
  auto note_text = [&](size_t to) {
    const std::string t = s.substr(text_from, to - text_from);
    if (std::any_of(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
      label = t;
  };
  while (i < s.size()) {
    const auto clk = std::find_if(skipped.begin(), skipped.end(), [&](const auto& r) { return r.first == i; });
    if (clk != skipped.end()) {
      note_text(i);
      out.push_back({i, clk->second, s.substr(i, clk->second - i), "", Kind::Skipped, false});
      i = text_from = clk->second;
      continue;
    }
    if (is_word(s[i]) && !is_digit(s[i])) {  // a word, digits in it included (Chi2, Cu1, Bck_0_pat1)
      while (i < s.size() && is_word(s[i])) ++i;
      continue;
    }
    // digits right after a letter belong to its word; a sign right after a number starts the next (fields that
    // touch, as 0.16700-0.00000)
    const bool sign = s[i] == '-' || s[i] == '+';
    const bool after_word = i > 0 && (((is_word(s[i - 1]) || s[i - 1] == '.') && !sign) ||
                                      std::isalpha(static_cast<unsigned char>(s[i - 1])) != 0 || s[i - 1] == '_');
    const size_t n = after_word ? 0 : number_length(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    if (i + n < s.size() && (is_word(s[i + n]) || s[i + n] == '.')) {  // digits that start a word (2theta, 2Th1)
      i += n;
      while (i < s.size() && is_word(s[i])) ++i;
      continue;
    }
    note_text(i);
    if (wordless && !heads.empty()) {
      label.clear();
      // the head word over the number's last column
      size_t at = std::min(i + n - 1, heads.size() - 1), from = at;
      while (at > 0 && heads[at] == ' ') --at;
      from = at;
      while (from > 0 && heads[from - 1] != ' ') --from;
      while (at + 1 < heads.size() && heads[at + 1] != ' ') ++at;
      if (heads[at] != ' ') label = heads.substr(from, at - from + 1);
    }
    Number x{i, i + n, s.substr(i, n), "", Kind::Value, false};
    x.kind = has_point(x.text) ? Kind::Value : Kind::Integer;
    x.agreement = x.kind == Kind::Value && agreement_label(label);
    x.fit = x.kind == Kind::Value && fit_label(label);
    static const std::regex chi2(R"([Cc]hi-?2|CHI_2)");
    x.chi2 = x.agreement && std::regex_search(label, chi2);
    // value(su): the su in parentheses right after a value, blanks before it allowed
    size_t open = x.end;
    while (open < s.size() && s[open] == ' ') ++open;
    if (x.kind == Kind::Value && open < s.size() && s[open] == '(') {
      // value(su), value( su) and value   ( +/- su ) as the listings print them
      size_t j = open + 1;
      while (j < s.size() && s[j] == ' ') ++j;
      const bool plus_minus = s.compare(j, 3, "+/-") == 0;
      if (plus_minus) j += 3;
      if (open > x.end && !plus_minus) j = s.size();
      while (j < s.size() && s[j] == ' ') ++j;
      const size_t m = j < s.size() ? number_length(s, j) : 0;
      size_t close = j + m;
      while (close < s.size() && s[close] == ' ') ++close;
      if (m > 0 && s[j] != '-' && s[j] != '+' && close < s.size() && s[close] == ')') {
        x.su = s.substr(j, m);
        x.end = close + 1;
      }
    }
    out.push_back(x);
    i = text_from = x.end;
  }
  return out;
}

inline double value_of(std::string t) {
  std::replace(t.begin(), t.end(), 'D', 'E');
  std::replace(t.begin(), t.end(), 'd', 'e');
  return std::strtod(t.c_str(), nullptr);
}

// One unit of the last digit a number is printed with.
inline double last_unit(const std::string& t) {
  const size_t e = t.find_first_of("eEdD");
  const std::string mantissa = t.substr(0, e);
  const size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(t.c_str() + e + 1);
  return std::pow(10.0, exponent - decimals);
}

// The su of a value(su) form in the value's units.
inline double su_of(const std::string& value, const std::string& su) {
  return has_point(su) ? value_of(su) : value_of(su) * last_unit(value);
}

// An su is a statistic known to its second digit, as the value(su) forms print it: within a thousandth of itself.
inline constexpr double Su_Relative = 1.0e-3;

// Whether a plain value got stays within two units of the last digit of either or `relative` of want.
inline bool plain_close(const std::string& want, const std::string& got, double relative = 1.0e-5) {
  const double unit = std::max(last_unit(want), last_unit(got));
  const double allowed = std::max(2.0 * unit, relative * std::fabs(value_of(want)));
  return std::fabs(value_of(got) - value_of(want)) <= allowed * (1.0 + 1.0e-9);
}

// Why two numbers of the same place differ, or empty when they agree.
inline std::string number_difference(const Number& want, const Number& got, double fit_relative = 1.0e-4) {
  if (want.kind == Kind::Skipped && got.kind == Kind::Skipped) return "";
  if (want.kind != got.kind || want.su.empty() != got.su.empty()) return "numbers of different kinds";
  if (want.kind == Kind::Integer) return want.text == got.text ? "" : "integers differ";
  const double a = value_of(want.text), b = value_of(got.text);
  if (!want.su.empty()) {
    const double su = su_of(want.text, want.su);
    if (std::fabs(a - b) > 0.1 * su * (1.0 + 1.0e-9)) return "refined value beyond a tenth of its su";
    const bool su_close = has_point(want.su) == has_point(got.su) &&
                          (has_point(want.su) ? plain_close(want.su, got.su, Su_Relative)
                                              : std::fabs(su - su_of(got.text, got.su)) <=
                                                    std::max(2.0 * std::max(last_unit(want.text), last_unit(got.text)),
                                                             Su_Relative * su) * (1.0 + 1.0e-9));
    return su_close ? "" : "su differs";
  }
  if (want.su_column) return plain_close(want.text, got.text, Su_Relative) ? "" : "su differs";
  if (want.allowed >= 0.0)
    return std::fabs(a - b) <= want.allowed * (1.0 + 1.0e-9) ? "" : "refined value beyond a tenth of its su";
  if (want.difference >= 0.0 && !plain_close(want.text, got.text))
    return std::fabs(a - b) <= want.difference * (1.0 + 1.0e-9) ? ""
                                                                 : "difference beyond what its two values allow";
  // Printed to a few digits, two values 1e-4 apart may print a unit of the last digit apart.
  if (want.agreement || (want.fit && fit_relative > 1.0e-4))
    return std::fabs(a - b) <= (fit_relative * std::fabs(a) + std::max(last_unit(want.text), last_unit(got.text))) *
                                   (1.0 + 1.0e-9)
               ? ""
               : fit_relative > 1.0e-4 ? "figure of the fit beyond 1e-3 of itself"
                                       : "agreement factor beyond 1e-4 of itself";
  return plain_close(want.text, got.text) ? "" : "value beyond two units of its last digit and 1e-5 of itself";
}

inline std::string rtrimmed(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Where a line stands in its listing: in the columns of the refined parameters (value, shift and su as a cycle lists
// them, value and su as the summary's results do), and after a Chi2 that tells a fit exact to single precision.
struct Place {
  int group = 0;  // 3: value, shift, su; 2: value, su; 0: neither
  bool exact_fit = false;
  bool calculated_data = false;  // the listing's last Chi2 tells an exact fit
  bool sequential = false;       // a sequential file, whose parameter rows give each value its su
  std::string above;             // the line before, whose words may head the columns
};

// The place of the line after want (a line of the expected listing).
inline void advance(Place& p, const std::string& want) {
  if (want.find("New parameters, shifts, and standard deviations") != std::string::npos) p.group = 3;
  if (want.find("==> RESULTS OF REFINEMENT") != std::string::npos) p.group = 2;
  if (want.find("RELIABILITY FACTORS") != std::string::npos || want.find("=> CYCLE No.") != std::string::npos)
    p.group = 0;
}

// The residuals of a fit to data without noise are rounding alone: a Chi2 below 1e-4 (no counts give that but
// calculated ones) makes the figures formed from the residuals noise, as any rounding of the sums shows, until the
// next Chi2 of a real fit. On the way there the refinement of calculated data solves equations so ill-conditioned
// that a rounding moves its cycles' parameters by thousandths of their su, and its figures of the fit, which only
// that distance from the exact values makes, by a few 1e-4 of themselves: they are compared within 1e-3.
// A whole step that lands within a decade of the exact fit leaves a distance the rounding of that step decides:
// summed in another order, its figures move by several 1e-3 (the NaCl job's cycle at Chi2 1.05e-4 moves its
// deviance 0.7 %), so in a listing of calculated data a Chi2 below 1e-3 makes them noise as well.
inline constexpr double Exact_Fit_Chi2 = 1.0e-4;
inline constexpr double Near_Exact_Fit_Chi2 = 1.0e-3;
inline constexpr double Calculated_Data_Fit = 1.0e-3;

// The refined parameters' columns of a line: the plain values, taken in groups, each value and shift within a
// tenth of the su that closes its group.
inline void mark_columns(std::vector<Number>& xs, int group) {
  if (group == 0) return;
  std::vector<Number*> plain;
  for (Number& x : xs)
    if (x.kind == Kind::Value && x.su.empty()) plain.push_back(&x);
  const size_t g = static_cast<size_t>(group);
  if (plain.empty() || plain.size() % g != 0) return;
  for (size_t k = 0; k < plain.size(); k += g) {
    const double su = std::fabs(value_of(plain[k + g - 1]->text));
    for (size_t m = 0; m + 1 < g; ++m) plain[k + m]->allowed = 0.1 * su;
    plain[k + g - 1]->su_column = true;
  }
}

// What a plain value allows by the rule of values without su.
inline double plain_allowance(const Number& x) {
  return std::max(2.0 * last_unit(x.text), 1.0e-5 * std::fabs(value_of(x.text)));
}

// The plain values that are the difference of the two plain values before them on their line, to what those allow:
// a count of 108.743797 and one of 108.743713 are each known to 1e-3, so their difference 8.39233398E-05 is too.
inline void mark_differences(std::vector<Number>& xs) {
  for (size_t k = 2; k < xs.size(); ++k) {
    const Number &a = xs[k - 2], &b = xs[k - 1];
    Number& d = xs[k];
    const bool plain = a.kind == Kind::Value && b.kind == Kind::Value && d.kind == Kind::Value && a.su.empty() &&
                       b.su.empty() && d.su.empty() && a.allowed < 0.0 && b.allowed < 0.0 && d.allowed < 0.0 &&
                       !a.agreement && !b.agreement && !d.agreement;
    if (!plain) continue;
    const double allowed = plain_allowance(a) + plain_allowance(b);
    const double d_ab = value_of(a.text) - value_of(b.text);
    if (std::fabs(value_of(d.text) - d_ab) <= std::max(allowed, 2.0 * last_unit(d.text))) d.difference = allowed;
  }
}

// A row of a sequential file's parameters: its number, the name, the value and its su ("     4Biso_Na_ph1
// 1.6000038   0.16710261E-01", the derived volume and fractions alike). The agreement factors it lists the same
// way keep their own rule.
inline bool sequential_parameter_row(const std::string& l, const std::vector<Number>& xs) {
  static const std::regex row(R"(^\s*\d+\s*[A-Za-z][^ ]*\s+\S+\s+\S+\s*$)");
  if (!std::regex_match(l, row)) return false;
  size_t plain = 0;
  for (const Number& x : xs) {
    if (x.agreement) return false;
    if (x.kind == Kind::Value && x.su.empty()) ++plain;
  }
  return plain == 2;
}

// Where x's field ends on its line, against the number other printed in its place: a Fortran G field prints a value
// in F form with blanks where the E form's exponent stands ("0.00000000    " against "7.62939453E-06"), so that the
// field ends in the same column either way.
inline size_t field_end(const std::string& line, const Number& x, const Number& other) {
  const auto exponent = [](const std::string& t) {
    const size_t e = t.find_first_of("eEdD");
    return e == std::string::npos ? size_t{0} : t.size() - e;
  };
  const size_t n = exponent(other.text);
  if (n == 0 || exponent(x.text) != 0 || !x.su.empty() || x.end + n > line.size() ||
      line.compare(x.end, n, std::string(n, ' ')) != 0)
    return x.end;
  return x.end + n;
}

// A line of CPU time (as written, or masked).
inline bool cpu_time_line(const std::string& l) {
  return l.find("CPU Time:") != std::string::npos || l == "<CPU time>" ||
         (l.size() > 8 && l.compare(l.size() - 8, 8, " minutes") == 0);
}

}  // namespace listing_compare

// The first difference of two listings: its line and column (1-based, in the expected text) and both texts.
struct Listing_Difference {
  bool found = false;
  size_t line = 0, column = 0;
  std::string want, got, why, want_line, got_line;
  std::string describe() const {
    if (!found) return "no difference";
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why + ": expected \"" +
           want + "\", got \"" + got + "\"\n  expected line: [" + want_line + "]\n  got line:      [" + got_line +
           "]";
  }
};

// The first place where line got of a listing leaves line want (both numbered line).
inline Listing_Difference First_Line_Difference(const std::string& want, const std::string& got, size_t line,
                                                 listing_compare::Place& place) {
  namespace lc = listing_compare;
  Listing_Difference d;
  if (lc::cpu_time_line(want) && lc::cpu_time_line(got)) return d;
  auto differ = [&](size_t column, std::string w, std::string g, std::string why) {
    d = {true, line, column + 1, std::move(w), std::move(g), std::move(why), want, got};
    return d;
  };
  std::vector<lc::Number> a = lc::numbers_of(want, place.above), b = lc::numbers_of(got, place.above);
  lc::mark_columns(a, place.sequential && lc::sequential_parameter_row(want, a) ? 2 : place.group);
  lc::mark_differences(a);
  for (const lc::Number& x : a)
    if (x.chi2)
      place.exact_fit =
          std::fabs(lc::value_of(x.text)) < (place.calculated_data ? lc::Near_Exact_Fit_Chi2 : lc::Exact_Fit_Chi2);
  size_t ea = 0, eb = 0;  // where the text after the last number compared starts
  for (size_t k = 0; k <= std::min(a.size(), b.size()); ++k) {
    const bool last = k == std::min(a.size(), b.size());
    // The text up to the next number; before a number its blanks may differ as long as the number ends alike.
    const std::string ta = want.substr(ea, (last ? want.size() : a[k].begin) - ea);
    const std::string tb = got.substr(eb, (last ? got.size() : b[k].begin) - eb);
    const bool closing = last && a.size() == b.size();
    const std::string ca = closing ? ta : lc::rtrimmed(ta), cb = closing ? tb : lc::rtrimmed(tb);
    const size_t fa = last ? 0 : lc::field_end(want, a[k], b[k]), fb = last ? 0 : lc::field_end(got, b[k], a[k]);
    if (ca != cb || (!last && fa != fb) || (last && a.size() != b.size())) {
      size_t c = 0;
      while (c < ta.size() && c < tb.size() && ta[c] == tb[c]) ++c;
      if (ca == cb && !last) return differ(a[k].begin, a[k].text + a[k].su, b[k].text + b[k].su, "columns moved");
      const std::string wt = last && k < a.size() ? a[k].text : ta.substr(c);
      const std::string gt = last && k < b.size() ? b[k].text : tb.substr(c);
      return differ(ea + c, wt, gt, "text differs");
    }
    if (last) break;
    const bool noise = place.exact_fit && a[k].fit && b[k].fit;
    const double fit_relative = place.calculated_data ? lc::Calculated_Data_Fit : 1.0e-4;
    const std::string why = noise ? std::string() : lc::number_difference(a[k], b[k], fit_relative);
    if (!why.empty()) {
      const auto shown = [](const lc::Number& x) { return x.su.empty() ? x.text : x.text + "(" + x.su + ")"; };
      return differ(a[k].begin, shown(a[k]), shown(b[k]), why);
    }
    ea = fa;
    eb = fb;
  }
  return d;
}

// columns: 3 for a piece of a cycle's listing of the refined parameters (value, shift, su), 2 for one of the
// summary's results (value, su), which the listing's own heads would tell.
inline Listing_Difference First_Listing_Difference(const Lines& want, const Lines& got, int columns = 0) {
  listing_compare::Place place;
  place.group = columns;
  bool first = true;
  for (const std::string& l : want)
    for (const listing_compare::Number& x : listing_compare::numbers_of(l)) {
      if (!x.chi2) continue;
      place.calculated_data = std::fabs(listing_compare::value_of(x.text)) < listing_compare::Exact_Fit_Chi2;
      if (first) place.exact_fit = place.calculated_data;  // a listing of the end of the fit alone (a summary)
      first = false;
    }
  place.exact_fit = place.exact_fit && place.calculated_data;
  place.sequential = !want.empty() && want[0].rfind("NEW_REFINEMENT", 0) == 0;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    if (i >= want.size() || i >= got.size()) {
      const std::string w = i < want.size() ? want[i] : "<no line>", g = i < got.size() ? got[i] : "<no line>";
      return {true, i + 1, 1, w, g, "line counts differ", w, g};
    }
    listing_compare::advance(place, want[i]);
    Listing_Difference d = First_Line_Difference(want[i], got[i], i + 1, place);
    place.above = want[i];
    if (d.found) return d;
  }
  return {};
}

// The listing got against the expected one, failing the test with the first difference.
inline void ExpectSameListing(const Lines& got, const Lines& want, const std::string& what = "", int columns = 0) {
  const Listing_Difference d = First_Listing_Difference(want, got, columns);
  if (d.found) ADD_FAILURE() << what << (what.empty() ? "" : ": ") << d.describe();
}

// The same for whole texts (files read at once), split at their newlines.
inline Lines Text_Lines(const std::string& text) {
  Lines l;
  size_t p = 0;
  while (p < text.size()) {
    const size_t e = text.find('\n', p);
    l.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  if (!text.empty() && text.back() == '\n') l.push_back("");  // a last newline is part of the text
  return l;
}

inline void ExpectSameListingText(const std::string& got, const std::string& want, const std::string& what = "") {
  ExpectSameListing(Text_Lines(got), Text_Lines(want), what);
}

}  // namespace vxtest
