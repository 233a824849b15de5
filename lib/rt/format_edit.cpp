// The output conversions of the edit descriptors: digits from the exact binary value, rounded half to even.
#include <bit>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rt/format.hpp"

namespace vx::rt::fmt {

namespace {

std::string stars(int w) { return std::string(static_cast<size_t>(w > 0 ? w : 1), '*'); }

std::string pad_left(const std::string& s, int w) {
  if (w <= 0) return s;
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

std::string infnan(int w, bool neg, bool plus, bool nan) {
  if (nan) return w == 0 ? std::string("NaN") : w < 3 ? stars(w) : pad_left("NaN", w);
  char mark = neg ? '-' : plus ? '+' : '\0';
  if (w == 0) return mark ? std::string(1, mark) + "Inf" : std::string("Inf");
  if (w < 3 || (w == 3 && mark)) return stars(w);
  if (mark) return pad_left(std::string(1, mark) + (w >= 9 ? "Infinity" : "Inf"), w);
  return pad_left(w >= 8 ? "Infinity" : "Inf", w);
}

// |x| rounded to nsig significant digits: the digits and E with |x| = 0.digits x 10^E (E = 0 for zero).
int sig_digits(double ax, int nsig, std::string& dig) {
  if (nsig < 1) nsig = 1;
  if (ax == 0.0) { dig.assign(static_cast<size_t>(nsig), '0'); return 0; }
  // A double has at most 767 significant decimal digits; the ones past them are zeros.
  int want = nsig;
  if (nsig > 780) nsig = 780;
  char buf[820];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, nsig - 1);
  *r.ptr = '\0';
  dig.clear();
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') dig += *p;
  int ex = std::atoi(p + 1);
  if (want > nsig) dig.append(static_cast<size_t>(want - nsig), '0');
  return ex + 1;
}

std::string point_at(const std::string& dig, size_t k) {
  std::string r = dig;
  r.insert(std::min(k, r.size()), 1, '.');
  return r;
}

std::string exponent_part(int ex, int e, char letter) {
  int a = std::abs(ex);
  std::string digits = std::to_string(a);
  char sg = ex < 0 ? '-' : '+';
  if (e < 0) {
    if (a <= 99) return std::string(1, letter) + sg + (a < 10 ? "0" : "") + digits;
    if (a <= 999) return std::string(1, sg) + digits;
    return {};
  }
  if (static_cast<int>(digits.size()) > e) return {};
  return std::string(1, letter) + sg + std::string(static_cast<size_t>(e) - digits.size(), '0') + digits;
}

// Assembles sign, optional leading zero, body; asterisks when it does not fit.
std::string assemble(int w, const std::string& sign, bool zero_optional, bool zero_needed, const std::string& body) {
  std::string s = sign;
  int len = static_cast<int>(sign.size() + body.size());
  if (w == 0) {
    if (zero_needed) s += '0';
    return s + body;
  }
  if (zero_optional || zero_needed) {
    if (len + 1 <= w) { s += '0'; ++len; }
    else if (zero_needed) return stars(w);
  }
  if (len > w) return stars(w);
  return std::string(static_cast<size_t>(w - len), ' ') + s + body;
}

// ax 10^d rounded half to even to an integer, as the fixed conversion with d decimals rounds it, made with integer
// arithmetic where it is cheap to make exactly: ax = M 2^E, so ax 10^d = M 5^d 2^(E+d), an integer shifted by E+d
// bits. That holds when M 5^d and the result fit 64 bits and the shift to the right is below 64 bits, which is every
// number of a listing's fields (floats of a few digits). False where it does not hold and to_chars converts.
bool scaled_exact(double ax, int d, std::uint64_t& r) {
  static constexpr std::uint64_t Pow5[] = {1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull,
                                           390625ull, 1953125ull, 9765625ull, 48828125ull, 244140625ull};
  constexpr int Max_Decimals = static_cast<int>(std::size(Pow5)) - 1;
  if (d < 0 || d > Max_Decimals) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>(bits >> 52);  // ax >= 0: no sign bit
  if (biased == 0x7ff) return false;
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  r = 0;
  if (m == 0) return true;
  const int tz = std::countr_zero(m);
  m >>= tz;
  e += tz;
  std::uint64_t n = 0;
  if (__builtin_mul_overflow(m, Pow5[d], &n)) return false;
  const int shift = e + d;
  if (shift >= 0) {
    if (shift >= 64 || n > (~std::uint64_t{0} >> shift)) return false;
    r = n << shift;
  } else {
    const int sh = -shift;
    if (sh >= 64) return false;
    const std::uint64_t q = n >> sh, rest = n & ((std::uint64_t{1} << sh) - 1), half = std::uint64_t{1} << (sh - 1);
    r = q + ((rest > half || (rest == half && (q & 1) != 0)) ? 1 : 0);
  }
  return true;
}

// The decimal digits of 0 to 99 in pairs.
constexpr char Digit_Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The field of the integer r = |x| 10^d rounded, d digits of it after the point, written from the right into the
// w characters at out, with the sign (or none) in front: false where the field is too narrow for them.
bool scaled_field(std::uint64_t r, int w, int d, char sign, char* out) {
  if (w < d + 1) return false;
  char* e = out + w;
  int k = d;
  for (; k >= 2; k -= 2) {
    e -= 2;
    std::memcpy(e, Digit_Pairs + 2 * (r % 100), 2);
    r /= 100;
  }
  if (k == 1) {
    *--e = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  *--e = '.';
  if (r == 0) {
    // The zero before the point is optional and written when it fits; F0 alone (no digits at all) needs it.
    if (e - out >= (sign ? 2 : 1)) *--e = '0';
    else if (d == 0) return false;
  }
  for (; r >= 100; r /= 100) {
    if (e - out < 2) return false;
    e -= 2;
    std::memcpy(e, Digit_Pairs + 2 * (r % 100), 2);
  }
  if (r >= 10) {
    if (e - out < 2) return false;
    e -= 2;
    std::memcpy(e, Digit_Pairs + 2 * r, 2);
  } else if (r > 0) {
    if (e == out) return false;
    *--e = static_cast<char>('0' + r);
  }
  if (sign) {
    if (e == out) return false;
    *--e = sign;
  }
  while (e != out) *--e = ' ';
  return true;
}

// Fw.d without a scale factor, the form of nearly every number a listing writes: the same field as the general
// path of f_edit below. Writes the w characters of the field (asterisks where it does not fit) to out.
void f_plain_into(bool neg, double ax, int w, int d, bool plus, char* out) {
  const int sign_len = neg || plus ? 1 : 0;
  if (std::uint64_t r = 0; scaled_exact(ax, d, r)) {
    if (!scaled_field(r, w, d, neg ? '-' : plus ? '+' : '\0', out)) std::memset(out, '*', static_cast<size_t>(w));
    return;
  }
  // The general conversion's text, for values of more digits than 64 bits hold.
  char buf[400];
  const int n = static_cast<int>(std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, d).ptr - buf);
  const int q = d == 0 ? n : n - d - 1;  // digits before the point
  int z = 0;
  while (z < q && buf[z] == '0') ++z;
  const int ilen = q - z;
  int len = sign_len + ilen + 1 + d;
  bool lead0 = false;
  if (ilen == 0) {
    if (len + 1 <= w) {
      lead0 = true;
      ++len;
    } else if (d == 0) {
      len = w + 1;
    }
  }
  if (len > w) {
    std::memset(out, '*', static_cast<size_t>(w));
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(w - len));
  char* o = out + (w - len);
  if (sign_len) *o++ = neg ? '-' : '+';
  if (lead0) *o++ = '0';
  std::memcpy(o, buf + z, static_cast<size_t>(ilen));
  o += ilen;
  *o++ = '.';
  if (d > 0) std::memcpy(o, buf + q + 1, static_cast<size_t>(d));
}

std::string f_edit_plain(bool neg, double ax, int w, int d, bool plus) {
  std::string out(static_cast<size_t>(w), ' ');
  f_plain_into(neg, ax, w, d, plus, out.data());
  return out;
}

std::string f_edit(double x, int w, int d, int k, bool plus) {
  bool neg = std::signbit(x);
  double ax = std::fabs(x);
  // The plain form's buffer holds any double's integer digits (at most 309) with up to 60 decimals.
  if (k == 0 && w > 0 && d >= 0 && d <= 60) return f_edit_plain(neg, ax, w, d, plus);
  int pr = d + k;
  std::string all;
  int q;
  char buf[1300];
  if (pr >= 0 && pr <= 900) {
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, pr);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    size_t dot = s.find('.');
    q = static_cast<int>(dot == std::string_view::npos ? s.size() : dot);
    all = std::string(s.substr(0, static_cast<size_t>(q)));
    if (dot != std::string_view::npos) all += s.substr(dot + 1);
  } else {
    double y = ax * std::pow(10.0, k);
    auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed, d < 0 ? 0 : (d > 900 ? 900 : d));
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    size_t dot = s.find('.');
    all = std::string(s.substr(0, dot));
    if (dot != std::string_view::npos) all += s.substr(dot + 1);
    q = static_cast<int>(dot == std::string_view::npos ? s.size() : dot) - k;
  }
  int ip = q + k;
  std::string ipart, frac;
  if (ip <= 0) {
    frac = std::string(static_cast<size_t>(-ip), '0') + all;
  } else {
    ipart = all.substr(0, static_cast<size_t>(ip));
    frac = all.substr(static_cast<size_t>(ip));
  }
  frac.resize(static_cast<size_t>(d), '0');
  size_t nz = ipart.find_first_not_of('0');
  ipart = nz == std::string::npos ? std::string() : ipart.substr(nz);
  std::string sign = neg ? "-" : plus ? "+" : "";
  if (w == 0) return sign + (ipart.empty() && d == 0 ? "0" : ipart) + "." + frac;
  return assemble(w, sign, ipart.empty() && d > 0, ipart.empty() && d == 0, ipart + "." + frac);
}

std::string e_edit(double x, int w, int d, int e, int k, char letter, Op op, bool plus) {
  bool neg = std::signbit(x);
  double ax = std::fabs(x);
  std::string dig, body;
  int ex;
  bool lead0 = false;
  if (op == Op::ES) {
    int E = sig_digits(ax, d + 1, dig);
    ex = ax == 0.0 ? 0 : E - 1;
    body = point_at(dig, 1);
  } else if (op == Op::EN) {
    // The exponent comes from the exact value; only a carry out of the rounding moves it on.
    int n = 0;
    ex = 0;
    if (ax != 0.0) {
      int ex10 = sig_digits(ax, 17, dig) - 1;
      n = ((ex10 % 3) + 3) % 3;
      int E2 = sig_digits(ax, d + 1 + n, dig);
      if (E2 - 1 != ex10) {
        // Rounded up to a power of ten: 1 followed by zeros, regrouped.
        ex10 = E2 - 1;
        n = ((ex10 % 3) + 3) % 3;
        dig.assign(static_cast<size_t>(d + n + 1), '0');
        dig[0] = '1';
      }
      ex = ex10 - n;
    } else {
      sig_digits(ax, d + 1, dig);
    }
    body = point_at(dig, static_cast<size_t>(n + 1));
  } else {
    if (k <= -d || k > d + 1) return stars(w);
    int nsig = k > 0 ? d + 1 : d + k;
    int E = sig_digits(ax, nsig, dig);
    ex = ax == 0.0 ? 0 : E - k;
    if (k > 0) {
      body = point_at(dig, static_cast<size_t>(k));
    } else {
      body.assign(static_cast<size_t>(1 - k), '0');
      body[0] = '.';
      body += dig;
      lead0 = true;
    }
  }
  std::string xp = exponent_part(ex, e, letter);
  if (xp.empty()) return stars(w);
  return assemble(w, neg ? "-" : plus ? "+" : "", lead0, false, body + xp);
}

}  // namespace

bool edit_f_plain(const Node& d, double x, bool plus, char* out) {
  if (d.op != Op::F || d.w <= 0 || d.w > Max_Plain_Width || d.d < 0 || d.d > 60 || !std::isfinite(x)) return false;
  f_plain_into(std::signbit(x), std::fabs(x), d.w, d.d, plus, out);
  return true;
}

std::string edit_int(const Node& d, long long v, bool plus) {
  bool neg = v < 0;
  unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(a);
  if (d.d >= 0) {
    if (d.d == 0 && v == 0) digits.clear();
    else if (static_cast<int>(digits.size()) < d.d) digits.insert(0, static_cast<size_t>(d.d) - digits.size(), '0');
  }
  std::string body = (neg ? "-" : plus ? "+" : "") + digits;
  if (d.w == 0) return body.empty() ? std::string(" ") : body;
  return pad_left(body, d.w);
}

// The exponent G takes the F form for (0 for 0.1 <= |x| < 1), or -1 for the E form. The bounds are
// computed in the precision of the value, as the run time does, so a REAL just at a bound goes up.
template <typename T>
int g_exponent(T m, int d) {
  T one = 1;
  T rexp = one;
  for (int k = 0; k < d; ++k) rexp /= T(10);
  T f = one - T(0.5) * rexp;
  if (m < T(0.1) * f) return -1;
  T p = one;
  for (int i = 0; i <= d; ++i) {
    if (m < p * f) return i;
    p *= T(10);
  }
  return -1;
}

std::string edit_real(const Node& d, double x, int scale, bool plus, bool single) {
  if (std::isnan(x) || std::isinf(x)) return infnan(d.w, std::signbit(x) && !std::isnan(x), plus, std::isnan(x));
  switch (d.op) {
    case Op::F: return f_edit(x, d.w, d.d, scale, plus);
    case Op::E: return e_edit(x, d.w, d.d, d.e, scale, 'E', Op::E, plus);
    case Op::D: return e_edit(x, d.w, d.d, -1, scale, 'D', Op::E, plus);  // an exponent width is ignored for D
    case Op::ES: return e_edit(x, d.w, d.d, d.e, scale, 'E', Op::ES, plus);
    case Op::EN: return e_edit(x, d.w, d.d, d.e, scale, 'E', Op::EN, plus);
    case Op::G: {
      int dd = d.d < 0 ? 6 : d.d;
      int n = d.e < 0 ? 4 : d.e + 2;
      double ax = std::fabs(x);
      int E = ax == 0.0 ? 1 : single ? g_exponent(static_cast<float>(ax), dd) : g_exponent(ax, dd);
      if (d.w == 0) {
        if (E >= 0 && E <= dd) return f_edit(x, 0, dd - E, 0, plus);
        return e_edit(x, 0, dd, d.e, scale, 'E', Op::E, plus);
      }
      if (dd > 0 && E >= 0 && E <= dd) {
        std::string f = f_edit(x, d.w - n, dd - E, 0, plus);
        if (f[0] == '*') return stars(d.w);
        return f + std::string(static_cast<size_t>(n), ' ');
      }
      return e_edit(x, d.w, dd, d.e, scale, 'E', Op::E, plus);
    }
    default: return stars(d.w);
  }
}

}  // namespace vx::rt::fmt
