// Formatted input and output against the tables of the gfortran oracle, and the engine's own edges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "rt/io.hpp"

namespace {

using vx::rt::IoStatus;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) { out.push_back(cur); cur.clear(); }
    else cur += c;
  }
  out.push_back(cur);
  return out;
}

std::string unesc(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      r += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::vector<std::vector<std::string>> table(const char* name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/rt/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rows.push_back(split(line, '\t'));
  return rows;
}

TEST(FormatOracle, WritesEveryRowAsGfortran) {
  auto rows = table("format_write.tsv");
  ASSERT_GT(rows.size(), 100u);
  int bad = 0;
  for (const auto& r : rows) {
    ASSERT_GE(r.size(), 5u);
    const std::string& kind = r[0];
    const std::string& fmt = r[2];
    int want_status = std::stoi(r[3]);
    std::string want = unesc(r[4]);
    std::vector<std::string> vals = r[1].empty() ? std::vector<std::string>{} : split(r[1], ',');
    std::string got;
    IoStatus st;
    if (kind == "i") {
      std::vector<int> v;
      for (auto& s : vals) v.push_back(std::stoi(s));
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(v), got);
    } else if (kind == "r") {
      std::vector<float> v;
      for (auto& s : vals) v.push_back(std::bit_cast<float>(static_cast<std::int32_t>(std::stol(s))));
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(v), got);
    } else if (kind == "d") {
      std::vector<double> v;
      for (auto& s : vals) v.push_back(std::bit_cast<double>(static_cast<std::int64_t>(std::stoll(s))));
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(v), got);
    } else if (kind == "l") {
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(r[1] == "T"), got);
    } else if (kind == "a") {
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(r[1]), got);
    } else {
      st = vx::rt::io_detail::write_string(fmt, vx::rt::io_detail::gather_out(), got);
    }
    bool status_ok = (want_status == 0) == (st.code == 0);
    if (!status_ok || (want_status == 0 && got != want)) {
      ++bad;
      ADD_FAILURE() << "format " << fmt << " value " << (r.size() > 5 ? r[5] : r[1]) << ": ours [" << got << "] status "
                    << st.code << ", expected [" << want << "] status " << want_status;
    }
  }
  EXPECT_EQ(bad, 0);
}

template <typename T>
std::string show(const T& v) {
  std::ostringstream o;
  if constexpr (std::is_same_v<T, float>) o << std::bit_cast<std::int32_t>(v);
  else if constexpr (std::is_same_v<T, double>) o << std::bit_cast<std::int64_t>(v);
  else if constexpr (std::is_same_v<T, bool>) o << (v ? 'T' : 'F');
  else if constexpr (std::is_same_v<T, vx::rt::Text<8>>) o << '[' << v.view() << ']';
  else o << v;
  return o.str();
}

template <typename T>
std::string read_row(const std::string& fmt, const std::string& text, int n, T init) {
  std::deque<T> v(static_cast<size_t>(n), init);
  IoStatus st = vx::rt::read_from(text, fmt, v);
  std::string s = std::to_string(st.code);
  for (auto& x : v) {
    s += ' ';
    s += show(x);
  }
  return s;
}

TEST(FormatOracle, ReadsEveryRowAsGfortran) {
  auto rows = table("format_read.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& r : rows) {
    ASSERT_GE(r.size(), 5u);
    int n = std::stoi(r[1]);
    std::string text = unesc(r[3]);
    std::string got;
    switch (r[0][0]) {
      case 'i': got = read_row<int>(r[2], text, n, -999999); break;
      case 'r': got = read_row<float>(r[2], text, n, -777.0f); break;
      case 'd': got = read_row<double>(r[2], text, n, -777.0); break;
      case 'l': got = read_row<bool>(r[2], text, n, false); break;
      default: got = read_row<vx::rt::Text<8>>(r[2], text, n, vx::rt::Text<8>("########")); break;
    }
    // Values are compared only where the oracle read them all; after an error the state is the run time's own.
    std::string want = unesc(r[4]);
    if (want.rfind("0 ", 0) == 0 || want == "0") EXPECT_EQ(got, want) << "format " << r[2] << " text [" << r[3] << "]";
    else EXPECT_EQ(split(got, ' ')[0], split(want, ' ')[0]) << "format " << r[2] << " text [" << r[3] << "] ours " << got << " expected " << want;
  }
}

// The C library's %.df of x, with the point that Fw.0 writes after the digits.
std::string c_library_fixed(double x, int d) {
  char c[400];
  std::snprintf(c, sizeof c, "%.*f", d, x);
  std::string s = c;
  if (d == 0) s += '.';
  return s;
}

// Fw.d is the C library's %.df, right-aligned: without the zero before the point where only that does not fit,
// asterisks where the number does not fit at all. Swept over widths, decimals and values around the roundings.
TEST(FormatEdges, FixedFieldsAreTheCLibrarysDigits) {
  int bad = 0;
  for (double x : {0.0, -0.0, 0.5, -0.5, 0.04999, 0.05, 0.125, 0.375, 1.0, -1.0, 9.9995, 9.9996, 12.34567, -12.34567,
                   99.5, 999.999, 123456.789, -0.0004, 1.0e-7, 3.0e9, 1.0e20, -2.5e15}) {
    for (int d = 0; d <= 7; ++d) {
      const std::string plain = c_library_fixed(x, d);
      for (int w = 1; w <= 16; ++w) {
        std::string want = plain;
        const bool zero_first = want.rfind("0.", 0) == 0 || want.rfind("-0.", 0) == 0;
        if (static_cast<int>(want.size()) > w && zero_first && d > 0)
          want.erase(want.find('0'), 1);  // the optional zero goes first
        if (static_cast<int>(want.size()) > w) want = std::string(static_cast<size_t>(w), '*');
        else want = std::string(static_cast<size_t>(w) - want.size(), ' ') + want;
        const std::string got = vx::rt::sformat("(F" + std::to_string(w) + "." + std::to_string(d) + ")", x);
        if (got != want && ++bad <= 10) ADD_FAILURE() << x << " F" << w << "." << d << " [" << got << "] [" << want << "]";
      }
    }
  }
  EXPECT_EQ(bad, 0);
}

// The same digits for the values of nearly every listing field, single-precision numbers, swept over their bit
// patterns from the smallest to the largest, and for the exact halves k / 2^j between two last digits, which go to
// the even one (0.125 gives 0.12, 0.375 gives 0.38).
TEST(FormatEdges, FixedFieldsOfFloatsAndHalvesAreTheCLibrarysDigits) {
  int bad = 0;
  auto check = [&bad](double x, int d) {
    const std::string want = c_library_fixed(x, d);
    const std::string f = "(F" + std::to_string(want.size()) + "." + std::to_string(d) + ")";
    const std::string got = vx::rt::sformat(f, x);
    if (got != want && ++bad <= 10) ADD_FAILURE() << x << " " << f << " [" << got << "] [" << want << "]";
  };
  for (std::uint32_t u = 0; u < 0x7f800000u; u += 0x30001u)
    for (int d : {0, 1, 2, 3, 4, 6, 9}) {
      const double x = std::bit_cast<float>(u);
      check(x, d);
      check(-x, d);
    }
  for (int j = 1; j <= 10; ++j)
    for (int k = 1; k <= 2000; k += 7)
      for (int d = 0; d < j; ++d) check(std::ldexp(static_cast<double>(k), -j), d);
  EXPECT_EQ(bad, 0);
}

// Fw.d as the C library's %.df at every width from 1 to 24, with the plus sign of SP or without, for doubles of
// every size (their digits past 64 bits go by the general conversion), floats, and values of 0 to 14 decimals.
TEST(FormatEdges, FixedFieldsAtEveryWidthAreTheCLibrarysDigits) {
  int bad = 0;
  std::uint64_t state = 2026u;
  for (int k = 0; k < 3000; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    double x = 0.0;
    switch (k % 4) {
      case 0: x = std::bit_cast<double>(state); break;
      case 1: x = std::bit_cast<float>(static_cast<std::uint32_t>(state >> 32)); break;
      case 2: x = static_cast<double>(static_cast<std::int64_t>(state >> 20) % 20000001 - 10000000) / 1000.0; break;
      default: x = std::ldexp(static_cast<double>(state >> 44), -static_cast<int>(state % 40)); break;
    }
    if (!std::isfinite(x)) continue;
    const int d = static_cast<int>((state >> 8) % 15);
    const bool plus = (state >> 16) % 2 == 0;
    std::string digits = c_library_fixed(std::fabs(x), d);
    const bool zero_first = digits.rfind("0.", 0) == 0;
    const std::string sign = std::signbit(x) ? "-" : plus ? "+" : "";
    for (int w = 1; w <= 24; ++w) {
      std::string want = sign + digits;
      if (static_cast<int>(want.size()) > w && zero_first && d > 0) want = sign + digits.substr(1);
      if (static_cast<int>(want.size()) > w) want = std::string(static_cast<size_t>(w), '*');
      else want = std::string(static_cast<size_t>(w) - want.size(), ' ') + want;
      const std::string f = std::string(plus ? "(SP,F" : "(F") + std::to_string(w) + "." + std::to_string(d) + ")";
      const std::string got = vx::rt::sformat(f, x);
      if (got != want && ++bad <= 10) ADD_FAILURE() << x << " " << f << " [" << got << "] [" << want << "]";
    }
  }
  EXPECT_EQ(bad, 0);
}

// A formatted real field takes the C library's nearest value of its digits in both precisions: with its point, and
// without it, where the edit descriptor's decimals place the point. Digits of 1 to 20, signed or not.
TEST(FormatRead, RealFieldsTakeTheNearestValueOfTheirDigits) {
  std::uint64_t state = 31u;
  for (int k = 0; k < 20000; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int n = 1 + static_cast<int>((state >> 33) % 20);
    std::string digits;
    std::uint64_t g = state;
    for (int i = 0; i < n; ++i) {
      digits += static_cast<char>('0' + (g >> 58) % 10);
      g = g * 6364136223846793005ull + 1;
    }
    const std::string sign = (state >> 60) % 3 == 0 ? "-" : "";
    const int d = static_cast<int>((state >> 40) % static_cast<std::uint64_t>(n + 1));
    std::string with_point = digits;
    with_point.insert(with_point.size() - static_cast<size_t>(d), 1, '.');
    struct Form {
      std::string field, format, c_text;
    };
    for (const Form& f : {Form{sign + with_point, "(2F24.0)", sign + with_point},
                          Form{sign + digits, "(2F24." + std::to_string(d) + ")", sign + digits + "e-" + std::to_string(d)}}) {
      const std::string field = std::string(24 - f.field.size(), ' ') + f.field;
      float x = 0.0f;
      double y = 0.0;
      ASSERT_TRUE(vx::rt::read_from(field + field, f.format, x, y).ok()) << field << " " << f.format;
      const float want_x = std::strtof(f.c_text.c_str(), nullptr);
      const double want_y = std::strtod(f.c_text.c_str(), nullptr);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(want_x)) << field << " " << f.format;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(want_y)) << field << " " << f.format;
    }
  }
}

}  // namespace
