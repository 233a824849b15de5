/*
 * Checks list-directed reads and writes against two tables of expected results, and the reading of
 * reals against the C library. load and split turn a table into rows of fields; Items supplies the
 * variables for a read row, passes the reader the item list its kind selects and prints the
 * outcome, so one string comparison covers status and values. Reals stand in the tables as hex bit
 * patterns, which keeps decimal rounding out of the comparison. Further tests fix array order,
 * text lengths, the item named by an error and the record each value came from.
 */
#include "rt/listio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rt/units.hpp"

namespace {
using namespace vx::rt;

// Gives one field more than there are separators, so "a\t\tb" yields three with an empty middle
// one and column numbers stay fixed when a cell is empty. sep must not be empty, or b would never
// advance.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> r;
  size_t b = 0;
  for (;;) {
    size_t p = s.find(sep, b);
    if (p == std::string::npos) {
      r.push_back(s.substr(b));
      return r;
    }
    r.push_back(s.substr(b, p - b));
    b = p + sep.size();
  }
}

std::string strip(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Undoes the fixture's escapes; \n separates records.
std::vector<std::string> records_of(const std::string& field) {
  // Starting with one record makes an empty field one empty record, and a trailing \n adds
  // another: "1 2\n" gives "1 2" and "".
  std::vector<std::string> recs(1);
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c == '\\' && i + 1 < field.size()) {
      char n = field[++i];
      if (n == 'n') recs.emplace_back();
      else if (n == 't') recs.back().push_back('\t');
      else if (n == 'r') recs.back().push_back('\r');
      else recs.back().push_back(n);
    } else {
      recs.back().push_back(c);
    }
  }
  return recs;
}

// A file that can't be opened gives no rows rather than an error; the minimum row counts in the
// callers turn that into a failure instead of a loop that checks nothing.
std::vector<std::vector<std::string>> load(const char* name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/rt/" + name, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(split(line, "\t"));
  }
  return rows;
}

// Shows bits rather than a decimal number, so 0.0 and -0.0 differ and an error in the last bit is
// seen. 1.0f gives 3F800000, and an item still at -777.0f gives C4424000.
std::string hex32(float x) {
  std::uint32_t u;
  std::memcpy(&u, &x, 4);
  char b[16];
  std::snprintf(b, sizeof b, "%08X", u);
  return b;
}
std::string hex64(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, 8);
  char b[24];
  std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(u));
  return b;
}
float f32(const std::string& h) {
  std::uint32_t u = static_cast<std::uint32_t>(std::stoul(h, nullptr, 16));
  float x;
  std::memcpy(&x, &u, 4);
  return x;
}
double f64(const std::string& h) {
  std::uint64_t u = std::stoull(h, nullptr, 16);
  double x;
  std::memcpy(&x, &u, 8);
  return x;
}

// The items of one fixture case, set as the oracle sets them before reading, and printed as it prints them.
struct Items {
  int n;
  std::array<int, 20> ia;
  std::array<long long, 20> ka;
  std::array<float, 20> ra;
  std::array<double, 20> da;
  // Not a std::vector<bool>: its packed bits can't be viewed through std::span<bool>.
  std::array<bool, 20> la;
  std::vector<Text<8>> aa;
  std::array<std::complex<float>, 20> ca;
  std::array<std::complex<double>, 20> za;

  // -777 and the # text mark items a read left alone, as a null value does. Logicals have no spare
  // value, so they start as F T F T and so on. count must be 0 to 20, the size of the arrays.
  explicit Items(int count) : n(count), aa(20, Text<8>("########")) {
    ia.fill(-777);
    ka.fill(-777);
    ra.fill(-777.0f);
    da.fill(-777.0);
    for (int i = 0; i < 20; ++i) la[static_cast<size_t>(i)] = (i + 1) % 2 == 0;
    ca.fill({-777.0f, -777.0f});
    za.fill({-777.0, -777.0});
  }

  // Hands rd spans over, or references to, this object's own arrays, so text can print what was
  // read. The m kinds use fixed elements and ignore n; their order must match the one in text. A
  // kind not named here gets the m4 list.
  template <typename Reader>
  IoStatus read(const std::string& kind, Reader&& rd) {
    size_t m = static_cast<size_t>(n);
    if (kind == "i") return rd(std::span<int>(ia.data(), m));
    if (kind == "k") return rd(std::span<long long>(ka.data(), m));
    if (kind == "r") return rd(std::span<float>(ra.data(), m));
    if (kind == "d") return rd(std::span<double>(da.data(), m));
    if (kind == "l") return rd(std::span<bool>(la.data(), m));
    if (kind == "a") return rd(std::span<Text<8>>(aa.data(), m));
    if (kind == "c") return rd(std::span<std::complex<float>>(ca.data(), m));
    if (kind == "z") return rd(std::span<std::complex<double>>(za.data(), m));
    if (kind == "m1") return rd(ia[0], ra[0], aa[0], la[0]);
    if (kind == "m2") return rd(aa[0], ia[0]);
    if (kind == "m3") return rd(ra[0], ia[0], ra[1]);
    return rd(la[0], aa[0]);
  }

  std::string text(const std::string& kind) const {
    std::ostringstream o;
    auto a = [&](size_t i) { return "[" + aa[i].str() + "]"; };
    auto l = [&](size_t i) { return std::string(la[i] ? "T" : "F"); };
    // The size test keeps the m kinds out: no case matches 'm', but the blanks between items would
    // still be written once n is above 1.
    for (size_t i = 0; i < static_cast<size_t>(n) && kind.size() == 1; ++i) {
      if (i) o << ' ';
      switch (kind[0]) {
        case 'i': o << ia[i]; break;
        case 'k': o << ka[i]; break;
        case 'r': o << hex32(ra[i]); break;
        case 'd': o << hex64(da[i]); break;
        case 'l': o << l(i); break;
        case 'a': o << a(i); break;
        case 'c': o << hex32(ca[i].real()) << ',' << hex32(ca[i].imag()); break;
        case 'z': o << hex64(za[i].real()) << ',' << hex64(za[i].imag()); break;
      }
    }
    if (kind == "m1") o << ia[0] << ' ' << hex32(ra[0]) << ' ' << a(0) << ' ' << l(0);
    if (kind == "m2") o << a(0) << ' ' << ia[0];
    if (kind == "m3") o << hex32(ra[0]) << ' ' << ia[0] << ' ' << hex32(ra[1]);
    if (kind == "m4") o << l(0) << ' ' << a(0);
    return o.str();
  }
};

class ListFixture : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time apart, and TearDown removes the
  // folder, so the next test starts with an empty one.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vx_listio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// A row holds the kind, the item count, the escaped records, status and items of a file read, the
// record that follows it, and status and items of an internal read.
TEST_F(ListFixture, ReadsAsTheOracleTable) {
  auto rows = load("listdir_read.tsv");
  ASSERT_GT(rows.size(), 300u);
  const int u = 77;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 6u) << row[0];
    const std::string& kind = row[0];
    int n = std::stoi(row[1]);
    std::vector<std::string> recs = records_of(row[2]);
    std::string shown = kind + " " + row[1] + " input <" + row[2] + ">";

    // Replacing the file for each row keeps records of a longer earlier case from showing up
    // behind the new ones.
    ASSERT_TRUE(open(u, path("case.txt"), OpenOptions{"replace", "", "asis", "formatted"}).ok());
    for (const auto& r : recs) ASSERT_TRUE(write_line(u, r).ok());
    ASSERT_TRUE(rewind(u).ok());
    Items it(n);
    IoStatus st = it.read(kind, [&](auto&&... xs) { return read_list(u, xs...); });
    std::string ours = strip(std::to_string(st.code) + " " + it.text(kind));
    std::string next = "-";
    if (st.ok()) {
      std::string r;
      // Reading on shows where the list read left the unit. The brackets keep an empty record, [],
      // apart from <eof>; after a read that didn't succeed, next stays "-".
      IoStatus s2 = read_line(u, r);
      next = s2.end_of_file() ? "<eof>" : "[" + r + "]";
    }
    vx::rt::close(u);
    EXPECT_EQ(ours, row[3]) << "file read of " << shown;
    EXPECT_EQ(next, row[4]) << "record after the read of " << shown;
    if (st.error()) {
      EXPECT_FALSE(st.message.empty()) << shown;
    }

    // The internal read takes one string, so only one-record cases run it. It needs new Items
    // because the file read has overwritten the marks.
    if (recs.size() == 1) {
      Items in(n);
      IoStatus si = in.read(kind, [&](auto&&... xs) { return read_list_from(recs[0], xs...); });
      std::string ours_i = strip(std::to_string(si.code) + " " + in.text(kind));
      EXPECT_EQ(ours_i, row[5]) << "internal read of " << shown;
    }
  }
}

// A row holds the kind, the values separated by " ; " and the expected line in brackets, which
// keep leading blanks visible. A complex value is two hex patterns with a blank between them.
TEST(ListWrite, WritesAsTheOracleTable) {
  auto rows = load("listdir_write.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u) << row[0];
    const std::string& kind = row[0];
    std::vector<std::string> v = split(row[1], " ; ");
    std::string ours;
    auto cf = [](const std::string& s) { auto p = split(s, " "); return std::complex<float>(f32(p[0]), f32(p[1])); };
    auto cd = [](const std::string& s) { auto p = split(s, " "); return std::complex<double>(f64(p[0]), f64(p[1])); };
    if (kind == "i") {
      Vec<int> a(static_cast<int>(v.size()));
      for (int j = 1; j <= a.size(); ++j) a(j) = std::stoi(v[static_cast<size_t>(j - 1)]);
      ours = write_list_text(a);
    } else if (kind == "k") {
      std::vector<long long> a;
      for (auto& s : v) a.push_back(std::stoll(s));
      ours = write_list_text(a);
    } else if (kind == "r") {
      std::vector<float> a;
      for (auto& s : v) a.push_back(f32(s));
      ours = write_list_text(a);
    } else if (kind == "d") {
      std::vector<double> a;
      for (auto& s : v) a.push_back(f64(s));
      ours = write_list_text(a);
    } else if (kind == "l") {
      ours = v.size() == 1 ? write_list_text(v[0] == "T") : write_list_text(v[0] == "T", v[1] == "T", v[2] == "T");
    } else if (kind == "a") {
      ours = v.size() == 1 ? write_list_text(v[0]) : write_list_text(v[0], v[1]);
    } else if (kind == "c") {
      std::vector<std::complex<float>> a;
      for (auto& s : v) a.push_back(cf(s));
      ours = write_list_text(a);
    } else if (kind == "z") {
      ours = write_list_text(cd(v[0]));
    } else if (kind == "m1") {
      ours = write_list_text(std::stoi(v[0]), f32(v[1]), v[2], v[3] == "T");
    } else if (kind == "m2") {
      ours = write_list_text(v[0], v[1], std::stoi(v[2]));
    } else if (kind == "m3") {
      ours = write_list_text(v[0] == "T", v[1] == "T", v[2], std::stoi(v[3]));
    } else if (kind == "m4") {
      ours = write_list_text(f32(v[0]), f64(v[1]), cf(v[2]), cd(v[3]));
    } else if (kind == "m5") {
      FVec<int, 3> three{std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3])};
      ours = write_list_text(v[0], three);
    }
    EXPECT_EQ("[" + ours + "]", row[2]) << kind << " values " << row[1];
  }
}

TEST(ListRead, ArraysAndTextsOfEveryShape) {
  Vec<float> v(3, 0.0f);
  Mat<int> m(2, 2);
  FVec<double, 2> f{0.0, 0.0};
  std::string word = "old";
  Text<4> t4;
  std::string buf(6, '*');
  // An array takes one value per element: 3 for v, 4 for m and 2 for f, then one for each text, 12
  // values for six arguments.
  IoStatus st = read_list_from("1 2 3  1 2 3 4  5.5 6.5  'a longer word' abcdefgh xyz", v, m, f, word, t4, TextRef(buf));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(v(1), 1.0f);
  EXPECT_EQ(v(3), 3.0f);
  EXPECT_EQ(m(2, 1), 2);  // column by column
  EXPECT_EQ(m(1, 2), 3);
  EXPECT_EQ(f(2), 6.5);
  EXPECT_EQ(word, "a longer word");  // a std::string takes the whole value
  EXPECT_EQ(t4.str(), "abcd");
  // TextRef works on the six characters buf already has, so the stars after xyz become blanks and
  // the size stays 6.
  EXPECT_EQ(buf, "xyz   ");
}

// A real takes the C library's nearest value of its digits in both precisions: ordinary values, long digit
// strings, Fortran exponent forms, the ends of the range (an overflow gives infinity, an underflow a subnormal or
// zero, as the C library gives them) and a sweep of data-file numbers, compared bit for bit.
TEST(ListRead, RealsTakeTheNearestValueOfTheirDigits) {
  // Each pair is the text to read and a spelling strtod accepts: C has no exponent without a
  // letter, so 1.5+3 goes with 1.5e+3. 16777217 is 2^24 + 1 and 9007199254740993 is 2^53 + 1,
  // halfway between two floats and two doubles; the ties go to the even neighbours 16777216 and
  // 9007199254740992.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"108.7438", "108.7438"},   {"-0.0", "-0.0"},          {"0.1", "0.1"},
      {"3.4028235e38", "3.4028235e38"}, {"1e39", "1e39"},    {"-1d40", "-1e40"},
      {"1.4e-45", "1.4e-45"},     {"1e-50", "1e-50"},        {"1.5+3", "1.5e+3"},
      {"2.5Q-2", "2.5e-2"},       {"0.333333333333333333333333333", "0.333333333333333333333333333"},
      {"7.", "7."},               {".5", ".5"},              {"1e309", "1e309"},
      {"4.9e-324", "4.9e-324"},   {"16777217", "16777217"},  {"16777216", "16777216"},
      {"1677721.7", "1677721.7"}, {"-1.6777217", "-1.6777217"}, {"+108.75", "108.75"},
      {"0.0000000001", "0.0000000001"}, {"0.00000000001", "0.00000000001"},
      {"9007199254740993", "9007199254740993"}, {"9007199254740992.0", "9007199254740992.0"},
      {"1234567890123456789", "1234567890123456789"}, {"12345678901234567890", "12345678901234567890"},
      {"0.0000000000000000000001", "0.0000000000000000000001"}, {"3.0000000000000000000001", "3.0000000000000000000001"},
  };
  for (const auto& [text, c_text] : cases) {
    float f = 0.0f;
    double d = 0.0;
    ASSERT_TRUE(read_list_from(text, f).ok()) << text;
    ASSERT_TRUE(read_list_from(text, d).ok()) << text;
    // strtof rounds once from the digits; narrowing want_d would round twice and could miss the
    // nearest float.
    const float want_f = std::strtof(c_text.c_str(), nullptr);
    const double want_d = std::strtod(c_text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&f, &want_f, sizeof f), 0) << text << " float " << f << " against " << want_f;
    EXPECT_EQ(std::memcmp(&d, &want_d, sizeof d), 0) << text << " double " << d << " against " << want_d;
  }
  // Signed numbers of 1 to 20 digits with the point anywhere, around the limits of the exact integers of both
  // precisions and of their exact powers of ten.
  std::uint64_t state = 12345u;
  for (int k = 0; k < 40000; ++k) {
    // The fixed start gives the same texts in every run, so a failure can be repeated. Length,
    // sign and digits come from upper bits, because the low bits of such a sequence repeat after
    // few steps.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int n = 1 + static_cast<int>((state >> 33) % 20);
    std::string text = (state >> 60) % 3 == 0 ? "-" : "";
    std::uint64_t digits = state;
    for (int i = 0; i < n; ++i) {
      text += static_cast<char>('0' + (digits >> 58) % 10);
      digits = digits * 6364136223846793005ull + 1;
    }
    // The place is counted back from the end, 0 to n, so the point can follow the last digit or
    // precede the first but never the sign: for -123, 0 gives "-123." and 3 gives "-.123".
    text.insert(text.size() - static_cast<size_t>((state >> 40) % static_cast<std::uint64_t>(n + 1)), 1, '.');
    float f = 0.0f;
    double d = 0.0;
    ASSERT_TRUE(read_list_from(text, f).ok()) << text;
    ASSERT_TRUE(read_list_from(text, d).ok()) << text;
    const float want_f = std::strtof(text.c_str(), nullptr);
    const double want_d = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&f, &want_f, sizeof f), 0) << text;
    ASSERT_EQ(std::memcmp(&d, &want_d, sizeof d), 0) << text;
  }
}

// Items count from 1 in the message, and those before the bad value keep what was read.
TEST(ListRead, BadValueNamesTheItem) {
  int a = 0, b = 0;
  IoStatus st = read_list_from("4 x", a, b);
  EXPECT_EQ(st.code, IOERR_BAD_VALUE);
  EXPECT_NE(st.message.find("item 2"), std::string::npos) << st.message;
  EXPECT_EQ(a, 4);
}

// Reals from records handed over one by one: each record is asked for only when the list needs it, and every value
// read keeps the record it came from, a repeat count's values that of the repeat count.
TEST(ListRead, RecordsGivenOneByOneNameEachValuesRecord) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    int asked;  // records the read asks for
    std::vector<float> values;
    std::vector<int> record_of;  // 0: left unset
  };
  // Each case fills four items. In the first, 5 is left over and 6 is never asked for. In the null
  // case the second comma ends item 2, the comma opening the next record ends item 3, and 5 goes
  // to item 4. The slash ends the list, so 7 is ignored.
  const std::vector<Case> cases = {
      {"one value an item", {"1 2", "3 4 5", "6"}, 2, {1, 2, 3, 4}, {1, 1, 2, 2}},
      {"repeat counts", {"3*2", "4", "9"}, 2, {2, 2, 2, 4}, {1, 1, 1, 2}},
      {"null values and commas across records", {"1,,", ",5"}, 2, {1, -1, -1, 5}, {1, 0, 0, 2}},
      {"a slash", {"1 2/ 7", "9"}, 1, {1, 2, -1, -1}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    size_t k = 0;
    const std::function<bool(std::string&)> next = [&](std::string& r) {
      if (k == c.records.size()) return false;
      r = c.records[k++];
      return true;
    };
    std::vector<float> v(4, -1.0f);
    std::vector<int> rec(4, 0);
    EXPECT_TRUE(read_list_records(next, v, rec.data()).ok()) << c.what;
    EXPECT_EQ(static_cast<int>(k), c.asked) << c.what;
    EXPECT_EQ(v, c.values) << c.what;
    EXPECT_EQ(rec, c.record_of) << c.what;
  }
  size_t k = 0;
  const std::function<bool(std::string&)> short_file = [&](std::string& r) {
    // Only the second call returns false; a third would hand out "1 2" again and could fill the
    // last item. The read has to stop at the first refusal and report the end.
    if (k++ == 1) return false;
    r = "1 2";
    return true;
  };
  std::vector<float> v(3);
  EXPECT_EQ(read_list_records(short_file, v).code, IOSTAT_END);
}

TEST_F(ListFixture, UnitReadAtEndOfFileAndWriteList) {
  const int u = 78;
  ASSERT_TRUE(open(u, path("w.txt"), OpenOptions{"replace", "", "asis", "formatted"}).ok());
  ASSERT_TRUE(write_list(u, 3, 2.5f, "ab", true).ok());
  ASSERT_TRUE(rewind(u).ok());
  std::string r;
  ASSERT_TRUE(read_line(u, r).ok());
  // The text is written without quotes and still reads back as one value below, because it holds
  // no blank or separator.
  EXPECT_EQ(r, "           3   2.50000000     ab T");
  ASSERT_TRUE(rewind(u).ok());
  int i = 0;
  float x = 0.0f;
  std::string s;
  bool l = false;
  ASSERT_TRUE(read_list(u, i, x, s, l).ok());
  EXPECT_EQ(i, 3);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(l);
  EXPECT_EQ(read_list(u, i).code, IOSTAT_END);
  vx::rt::close(u, "delete");
  EXPECT_EQ(read_list(u, i).code, IOERR_BAD_UNIT);
}

}  // namespace
