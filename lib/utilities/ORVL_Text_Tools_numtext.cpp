// Reals as report texts: values with standard deviations, fractions, fixed-width fields.
#include <cmath>
#include <string>

#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

using vx::rt::len_trim;
using vx::rt::sformat;

namespace {

std::string left_trimmed(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// The run time's free output form of a real, without its surrounding blanks.
std::string free_real(float v) { return left_trimmed(vx::rt::write_list_text(v)); }

std::string with_lead_blank(const std::string& t) { return (!t.empty() && t[0] == '-') ? t : " " + t; }

// One or two digits, as the formats built at run time write their widths.
std::string digits(int n) { return std::to_string(n); }

}  // namespace

void Value_Sigma_Text(float value, float sigma, TextRef text) {
  // A negative sigma is taken by its magnitude: the decimal search would never end otherwise.
  sigma = std::fabs(sigma);
  if (sigma < 1.0e-7f) {
    std::string t = std::fabs(value) <= 999999.0f ? left_trimmed(sformat("(f16.5)", value)) : free_real(value);
    text = with_lead_blank(t);
    return;
  }
  int n = 0;
  float s = sigma;
  while (s < 2.0f) {
    s *= 10.0f;
    ++n;
  }
  const int isig = vx::rt::nint(s);

  int L = len_trim(vx::rt::fit(free_real(value), text.size()));
  int w = std::max(L, n + 6);
  std::string fmt = "(f" + digits(w) + "." + digits(n) + ")";
  std::string t = left_trimmed(vx::rt::fit(sformat(fmt, value), 40));
  if (!t.empty() && t.back() == '.') t.pop_back();

  t += "(";
  const int m = static_cast<int>(t.size());
  const int room = text.size() - m - 1;
  std::string sd = Remove_Blanks(left_trimmed(vx::rt::write_list_text(isig)));
  if (room >= static_cast<int>(sd.size())) {
    t = t.substr(0, static_cast<size_t>(m)) + sd + ")";
  } else {
    int keep = std::max(0, m - 2);
    t = t.substr(0, static_cast<size_t>(keep)) + "(" + sd.substr(0, static_cast<size_t>(std::max(0, room))) + ")";
  }
  text = with_lead_blank(Remove_Blanks(t));
}

namespace {

// The fraction writers share their search: integer, then the first fraction within the tolerance.
bool find_fraction(float value, int max_num, int max_den, int& num, int& den) {
  float a = std::fabs(value);
  for (int i = 1; i <= max_num; ++i)
    for (int j = 2; j <= max_den; ++j)
      if (orvl_math_general::negligibler(static_cast<float>(i) / static_cast<float>(j) - a)) {
        num = i;
        den = j;
        return true;
      }
  return false;
}

}  // namespace

namespace {

// The limits and layouts of the long and the short fraction writers.
struct Fraction_Form {
  const char* nonpositive_integer;  // format of an integer value 0 or below
  const char* positive_integer;     // format of "+" and a positive integer value
  int max_numerator, max_denominator;
  const char* positive_decimal;     // format of "+" and a positive value that is no fraction
  const char* negative_decimal;
};

void fraction_text(float value, const Fraction_Form& form, TextRef text) {
  text = "";
  if (orvl_math_general::zbelongn(value)) {
    int k = vx::rt::nint(value);
    text = Remove_Blanks(value <= 0.0f ? sformat(form.nonpositive_integer, k) : sformat(form.positive_integer, "+", k));
    return;
  }
  int i = 0, j = 0;
  if (find_fraction(value, form.max_numerator, form.max_denominator, i, j)) {
    std::string fmt = "(a1,i" + digits(i < 10 ? 1 : 2) + ",a1,i" + digits(j < 10 ? 1 : 2) + ")";
    text = sformat(fmt, value > 0.0f ? "+" : "-", i, "/", j);
    return;
  }
  text = Remove_Blanks(value > 0.0f ? sformat(form.positive_decimal, "+", value) : sformat(form.negative_decimal, value));
}

}  // namespace

void Fraction_Text(float value, TextRef text) {
  fraction_text(value, {"(i4)", "(a,i3)", 24, 24, "(a,f9.4)", "(f10.4)"}, text);
}

void Short_Fraction_Text(float value, TextRef text) {
  fraction_text(value, {"(i3)", "(a,i2)", 9, 9, "(a,f7.3)", "(f8.4)"}, text);
}

namespace {

// A component text with the sign of a positive value dropped.
std::string unsigned_component(const std::string& t) {
  std::string r = t;
  size_t p = r.find('+');
  if (p != std::string::npos) r[p] = ' ';
  return r;
}

}  // namespace

void Fraction_Vector_Text(const vx::rt::FVec<float, 3>& values, TextRef text) {
  const std::string blanks(10, ' ');
  std::string frame = "(" + blanks + "," + blanks + "," + blanks + ")";
  for (int k = 1; k <= 3; ++k) {
    Text<10> c;
    Fraction_Text(values(k), c);
    std::string u = unsigned_component(c.str());
    frame.replace(static_cast<size_t>(1 + 11 * (k - 1)), 10, u);
  }
  text = Remove_Blanks(frame);
}

void Short_Fraction_Vector_Text(const vx::rt::FVec<float, 3>& values, TextRef text) {
  const std::string blanks(8, ' ');
  std::string frame = "(" + blanks + "," + blanks + "," + blanks + ")";
  for (int k = 1; k <= 3; ++k) {
    Text<8> c;
    Short_Fraction_Text(values(k), c);
    std::string u = unsigned_component(vx::rt::fit(Remove_Blanks(c), 8));
    frame.replace(static_cast<size_t>(1 + 9 * (k - 1)), 8, u);
  }
  text = Remove_Blanks(frame);
}

Text<40> Real_Field_Text(float value, int width) {
  Text<40> r;
  const int w = std::clamp(width, 3, 40);
  if (std::isnan(value)) {
    r.put(w - 2, w, "NaN");
    return r;
  }
  if (std::isinf(value)) {
    r.put(w - 2, w, "INF");
    return r;
  }
  float a = value + 0.001f;
  bool negative = a <= 0.0f;
  if (negative) a = std::fabs(a);
  // Limits 10^(w-1) - 1 and 10^(w-2) - 1, formed in floating point so that no width overflows.
  double limit = std::pow(10.0, negative ? w - 2 : w - 1) - 1.0;
  std::string fmt;
  if (static_cast<double>(a) > limit) {
    int d = negative ? w - 7 : w - 6;
    if (d < 0) d = 1;
    fmt = "(E" + left_trimmed(sformat("(i4)", w)) + "." + left_trimmed(sformat("(i4)", d)) + ")";
  } else {
    int m = 2;
    do {
      a /= 10.0f;
      ++m;
    } while (!(a <= 1.0f));
    int d = std::max(w - m, 0);
    fmt = "(F" + left_trimmed(sformat("(i4)", w)) + "." + left_trimmed(sformat("(i4)", d)) + ")";
  }
  r = sformat(fmt, value);
  return r;
}

}  // namespace ORVL_Text_Tools
