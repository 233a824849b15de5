// Formatted statements: format errors, reversion, list items of every kind, fixed texts and units.
#include "rt/io.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "rt/units.hpp"

namespace {

using namespace vx::rt;

TEST(FormatParse, BadFormatsAreAClearErrorNotACrash) {
  const char* bad[] = {"", "i3", "(i3", "(q5)", "(i)", "(f5)", "(e10)", "(a0)", "(0i3)", "(e10.2e0)", "(t0)",
                       "(i3,'abc)", "(+2i3)", "((i3)", "(f8.)", "(tl)", "(i3.5)", "(2:)", "(3'ab')", "(b)"};
  for (const char* f : bad) {
    std::string out = "unchanged";
    IoStatus st = write_to(out, f, 1);
    EXPECT_EQ(st.code, IOERR_FORMAT) << "format [" << f << "]";
    EXPECT_FALSE(st.message.empty()) << f;
    int i = 7;
    EXPECT_EQ(read_from("12", f, i).code, IOERR_FORMAT) << f;
    EXPECT_EQ(i, 7) << f;
    // The second time the error comes from the cache and is the same.
    EXPECT_EQ(write_to(out, f, 1).message, st.message) << f;
  }
}

TEST(FormatParse, LooseSpellingsTheRunTimeAccepts) {
  struct Case { const char* fmt; const char* want; } cases[] = {
      {"(1pe12.4,i2)", "  3.0000E+00 3"}, {"(2pf7.1,i2)", "  300.0 3"}, {"(1X,F4.1,I2)", "  3.0 3"},
      {"( f 4 . 1 , i 2 )", " 3.0 3"}, {"('a'f4.1i2)", "a 3.0 3"}, {"(f4.1/i2)", " 3.0\n 3"}, {"(f4.1,x,i2)", " 3.0  3"}};
  for (const auto& c : cases) EXPECT_EQ(sformat(c.fmt, 3.0f, 3), c.want) << c.fmt;
}

TEST(FormatWrite, ItemsOfEveryKindAndArraysInMemoryOrder) {
  Vec<int> v{1, 2, 3};
  FVec<float, 2> fv{1.5f, -2.5f};
  Mat<double> m(2, 2);
  m(1, 1) = 11; m(2, 1) = 21; m(1, 2) = 12; m(2, 2) = 22;
  std::vector<std::string> words{"ab", "cd"};
  Text<5> t("xy");
  std::string s = "hello";
  EXPECT_EQ(sformat("(3i2)", v), " 1 2 3");
  EXPECT_EQ(sformat("(2f5.1)", fv), "  1.5 -2.5");
  EXPECT_EQ(sformat("(4f4.0)", m), " 11. 21. 12. 22.");
  EXPECT_EQ(sformat("(2a)", words), "abcd");
  EXPECT_EQ(sformat("(a,'|',a,'|',a)", t, s, "c"), "xy   |hello|c");
  EXPECT_EQ(sformat("(a,'|')", TextRef(s)), "hello|");
  EXPECT_EQ(sformat("(2f5.1)", std::complex<float>(1.0f, -2.0f)), "  1.0 -2.0");
  EXPECT_EQ(sformat("(2f5.1)", std::complex<double>(3.0, 4.0)), "  3.0  4.0");
  EXPECT_EQ(sformat("(l2,i20)", true, 1234567890123LL), " T       1234567890123");
  EXPECT_EQ(sformat("(g5.1,g4,g3)", 7, true, "ab"), "    7   T ab");
  std::string out(8, ' ');
  EXPECT_EQ(write_to(out, "(g8)", 1.5f).code, IOERR_FORMAT);  // a REAL needs Gw.d
}

// The fitting write keeps every number readable: a value too wide for its field widens it (no asterisks) and a
// number that would touch the one before it gets one blank in front; values that fit and stand apart, and
// texts, come out as sformat writes them.
TEST(FormatWrite, FittedNumbersWidenAndStayApart) {
  struct Case {
    const char* what;
    std::string plain;
    std::string fitted;
    std::string expected;
  };
  const Case cases[] = {
      {"fits", sformat("(2f9.3,i4)", 1.5f, -2.25f, 7), sformat_fitted("(2f9.3,i4)", 1.5f, -2.25f, 7),
       "    1.500   -2.250   7"},
      {"runs into the previous", sformat("(f9.3,f8.4)", 80.0f, 100.0f), sformat_fitted("(f9.3,f8.4)", 80.0f, 100.0f),
       "   80.000 100.0000"},
      {"too wide for F", sformat("(2f8.4)", 1.0e5f, 1.0f), sformat_fitted("(2f8.4)", 1.0e5f, 1.0f),
       "100000.0000  1.0000"},
      {"too wide for F at the start", sformat("(f8.4)", -1.0e5f), sformat_fitted("(f8.4)", -1.0e5f), "-100000.0000"},
      {"too wide for I", sformat("(3i4)", 1, 100000, -1000), sformat_fitted("(3i4)", 1, 100000, -1000),
       "   1 100000 -1000"},
      {"too wide after a text", sformat("(a,i2)", "Patt#:", 123), sformat_fitted("(a,i2)", "Patt#:", 123), "Patt#: 123"},
      {"fits after a text", sformat("(a,i2)", "Patt#:", 12), sformat_fitted("(a,i2)", "Patt#:", 12), "Patt#:12"},
      {"E and G", sformat("(e8.2,g10.3)", 1.0e12f, 2.5f), sformat_fitted("(e8.2,g10.3)", 1.0e12f, 2.5f),
       "0.10E+13  2.50    "},
      {"E too narrow", sformat("(i3,e6.2)", 5, 1.0e12f), sformat_fitted("(i3,e6.2)", 5, 1.0e12f), "  5 .10E+13"},
      {"records start afresh", sformat("(i2,/,i2)", 7, 123), sformat_fitted("(i2,/,i2)", 7, 123), " 7\n123"},
      {"repeated group", sformat("(3(f7.2,f6.1))", 1.0f, 11.0f, 2.0f, 1000.0f, 3.0f, 31.0f),
       sformat_fitted("(3(f7.2,f6.1))", 1.0f, 11.0f, 2.0f, 1000.0f, 3.0f, 31.0f),
       "   1.00  11.0   2.00 1000.0   3.00  31.0"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.fitted, k.expected) << k.what << " (plain: \"" << k.plain << "\")";
    if (k.plain == k.expected) {
      EXPECT_EQ(k.fitted, k.plain) << k.what;
    }
  }
  EXPECT_EQ(sformat("(f8.4)", 1.0e5f), "********");
  EXPECT_EQ(sformat("(f9.3,f8.4)", 80.0f, 100.0f), "   80.000100.0000");
}

// A field of fixed columns gives up decimals to keep its width; one that no decimals fit is refused (empty).
TEST(FormatWrite, ColumnFieldsGiveUpDecimalsToKeepTheirWidth) {
  struct Case {
    double value;
    const char* edit;
  };
  const Case cases[] = {
      {1.875, "f8.3"},   {-999.999, "f8.3"}, {-1000.0, "f8.2"},      {9999.999, "f8.3"},  {10000.0, "f8.2"},
      {-99999.9, "f8.1"}, {9999999.0, "f8.0"}, {10000000.0, ""}, {std::nan(""), ""}, {HUGE_VAL, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vx::rt::column_real_edit(8, 3, c.value), c.edit) << c.value;
  EXPECT_EQ(vx::rt::column_real_edit(8, 3, 89749.96f), "f8.2");
  EXPECT_EQ(sformat("(" + vx::rt::column_real_edit(8, 3, 89749.96f) + ")", 89749.96f), "89749.96");
}

// The kept write, for files read back as values: a short decimal that its F field would turn into another number
// (off by more than a thousandth of itself) takes the decimals it needs as far as the width holds (the leading zero
// going first); a value of full precision, or one rounded in its fourth digit, keeps the field's rounding, and
// everything else is written as by the fitting write.
TEST(FormatWrite, KeptDecimalsReadBackAsGiven) {
  struct Case {
    const char* what;
    std::string kept;
    const char* expected;
  };
  const Case cases[] = {
      {"small setting", sformat_kept("(f5.2)", 0.001f), "0.001"},
      {"leading zero dropped", sformat_kept("(f5.2)", 0.0015f), ".0015"},
      {"negative", sformat_kept("(f5.2)", -0.001f), "-.001"},
      {"width reached", sformat_kept("(f5.2)", 0.00123f), ".0012"},
      {"no room at all", sformat_kept("(f5.2)", 0.00001f), " 0.00"},
      {"fewest decimals that come nearest", sformat_kept("(f5.2)", 0.0010004f), "0.001"},
      {"whole-number field", sformat_kept("(f6.0)", 2.5f), "   2.5"},
      {"wide field", sformat_kept("(f10.5)", 1.25e-6f), "0.00000125"},
      {"double", sformat_kept("(f8.2)", 0.0125), "  0.0125"},
      {"fits as it is", sformat_kept("(i3,1x,2f5.2)", 20, 0.1f, 1.0f), " 20  0.10 1.00"},
      {"full precision keeps the rounding", sformat_kept("(f10.5)", 0.123456789f), "   0.12346"},
      {"rounded in the fourth digit", sformat_kept("(f10.5)", 0.0208333f), "   0.02083"},
      {"too wide widens", sformat_kept("(f5.2,f5.2)", 1234.5f, 0.001f), "1234.50 0.001"},
      {"touching numbers stand apart", sformat_kept("(2f5.2)", 0.0015f, 0.0015f), ".0015 .0015"},
      {"E fields untouched", sformat_kept("(e9.2)", 0.00123f), " 0.12E-02"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.kept, k.expected) << k.what;
  EXPECT_EQ(sformat_fitted("(f5.2)", 0.001f), " 0.00");  // the fitting write keeps the format's decimals
}

// A value that the file gave and the run left (as_read holds for it) keeps the digits it was read with wherever the
// field's width holds them, however little the field's decimals would move it; every other value is written as by
// the kept write, and a field too narrow for the digits keeps its layout.
TEST(FormatWrite, ValuesAsReadKeepTheirDigits) {
  const std::function<bool(double)> given = [](double x) { return x != static_cast<double>(0.187913f); };
  struct Case {
    const char* what;
    std::string written;
    const char* expected;
  };
  const Case cases[] = {
      {"rounded in the fourth digit", sformat_as_read("(f10.5)", given, 0.0208333f), " 0.0208333"},
      {"coordinate", sformat_as_read("(f9.5)", given, 0.187912f), " 0.187912"},
      {"refined value keeps the rounding", sformat_as_read("(f9.5)", given, 0.187913f), "  0.18791"},
      {"the leading zero goes first", sformat_as_read("(f8.5)", given, 0.0208333f), ".0208333"},
      {"as many as the width holds", sformat_as_read("(f7.5)", given, 0.0208333f), ".020833"},
      {"no room for more", sformat_as_read("(f5.3)", given, 2.00716f), "2.007"},
      {"as far as the width holds", sformat_as_read("(f8.3)", given, 2.00716f), " 2.00716"},
      {"typed to full precision", sformat_as_read("(f10.5)", given, 0.123456789f), "0.12345679"},
      {"fits as it is", sformat_as_read("(f8.4)", given, 2.5f), "  2.5000"},
      {"settings as before", sformat_as_read("(f5.2)", given, 0.001f), "0.001"},
      {"E fields untouched", sformat_as_read("(e9.2)", given, 0.00123f), " 0.12E-02"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.written, k.expected) << k.what;
}

// Occupancies typed to ten digits are held as floats of nine: a field that holds those nine gives the same float
// back, a narrower one as many digits as it holds, in F and G fields alike; a refined value keeps the field's
// rounding.
TEST(FormatWrite, ValuesAsReadKeepEveryDigitTheirTypeHolds) {
  const std::function<bool(double)> given = [](double x) { return x != static_cast<double>(1.0f / 3.0f); };
  struct Case {
    const char* fmt;
    float value;
    const char* expected;
    bool same_float;  // the field holds every digit the float needs
  };
  const Case cases[] = {
      {"(f10.5)", std::stof("0.0416666667"), ".041666668", true},  // 1/24
      {"(f10.5)", std::stof("0.0208333333"), ".020833334", true},  // 1/48
      {"(f12.5)", std::stof("0.0416666667"), " 0.041666668", true},
      {"(f9.5)", std::stof("0.0208333333"), ".02083333", false},
      {"(f9.5)", std::stof("0.166666667"), ".16666667", true},
      {"(f10.5)", 1.0f / 3.0f, "   0.33333", false},  // refined
      // A unit or two in the last place, which a value made again from others picks up, keeps the field's rounding.
      {"(f11.6)", std::nextafter(3.3103f, 0.0f), "   3.310300", false},
      {"(g12.4)", std::nextafter(2.5f, 3.0f), "   2.500    ", false},
      {"(g12.4)", 1.234567f, "1.234567    ", true},  // a fixed scale factor
      {"(g12.4)", 0.0123456f, "0.123456E-01", true},
      {"(g12.4)", 0.0416666667f, ".4166667E-01", false},
      {"(g12.4)", 2.5f, "   2.500    ", true},
      {"(g12.4)", 1.0f / 3.0f, "  0.3333    ", false},  // refined
  };
  for (const Case& k : cases) {
    const std::string written = sformat_as_read(k.fmt, given, k.value);
    EXPECT_EQ(written, k.expected) << k.fmt << " " << k.value;
    if (k.same_float) {
      EXPECT_EQ(std::stof(written), k.value) << written;
    }
  }
}

TEST(FormatWrite, ReversionStartsANewRecordAtTheLastTopLevelGroup) {
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7};
  struct Case { const char* fmt; const char* want; } cases[] = {
      {"(i2)", " 1\n 2\n 3\n 4\n 5\n 6\n 7"},
      {"('x',3i2)", "x 1 2 3\nx 4 5 6\nx 7"},
      {"(i3,2(i2,'|'))", "  1 2| 3|\n 4| 5|\n 6| 7|"},
      {"(i1,3(i2,:,','))", "1 2, 3, 4,\n 5, 6, 7"},
      {"(2(i1,1x),(i3))", "1 2   3\n  4\n  5\n  6\n  7"},
  };
  for (const auto& c : cases) EXPECT_EQ(sformat(c.fmt, v), c.want) << c.fmt;
  // Items left over with no data edit descriptor at all is an error, not an endless loop.
  std::string out(10, ' ');
  EXPECT_EQ(write_to(out, "('x')", 1).code, IOERR_FORMAT);
  // Groups repeated without end and no item in them stop with an error instead of running for ages.
  EXPECT_EQ(write_to(out, "(99999(99999(99999(1x))))").code, IOERR_FORMAT);
  EXPECT_EQ(read_from("1", "(99999(99999(99999(1x))),i1)", std::vector<int>{}).code, IOERR_FORMAT);

}

TEST(FormatWrite, WrongItemTypeIsAnError) {
  std::string out(10, ' ');
  struct Case { const char* fmt; IoStatus st; } cases[] = {
      {"(i3)", write_to(out, "(i3)", 1.5f)}, {"(f5.1)", write_to(out, "(f5.1)", 2)}, {"(a)", write_to(out, "(a)", 2)},
      {"(l2)", write_to(out, "(l2)", 1)}, {"(a)", write_to(out, "(a)", true)}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.st.code, IOERR_FORMAT) << c.fmt;
    EXPECT_NE(c.st.message.find("expected"), std::string::npos) << c.st.message;
  }
}

// A write keeps its record's buffer for the next one, per thread, and gives it up at the thread's end; a write made
// inside another's emit, and a record longer than the kept room, come out whole.
TEST(FormatWrite, KeptRecordBuffersAcrossThreadsNestedWritesAndLongRecords) {
  auto rows = [](int t) {
    std::string all;
    for (int k = 0; k < 200; ++k) all += sformat("(i2,f10.3,a)", t, 0.5f * static_cast<float>(k), ";");
    return all;
  };
  std::string in_thread;
  std::thread worker([&] { in_thread = rows(1); });  // its buffer ends with it
  worker.join();
  EXPECT_EQ(in_thread, rows(1));
  EXPECT_EQ(sformat("(i2,f10.3,a)", 1, 99.5f, ";"), " 1    99.500;");

  const fmt::Format* f = nullptr;
  IoStatus st;
  f = fmt::parse_format("(2f6.1)", st);
  ASSERT_NE(f, nullptr);
  const fmt::OutVal vals[] = {{fmt::VKind::F32, false, 0, 1.5, {}}, {fmt::VKind::F32, false, 0, -2.25, {}}};
  std::string outer, inner;
  st = fmt::write_records(*f, vals, 2, [&](std::string_view rec, bool) {
    inner = sformat("(a,i3)", "inner", 7);  // a write while the outer one holds its record
    outer = std::string(rec);
    return IoStatus{};
  });
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(outer, "   1.5  -2.2");
  EXPECT_EQ(inner, "inner  7");
  const std::string wide(100000, 'w');
  EXPECT_EQ(sformat("(a,f5.1)", wide, 1.0f), wide + "  1.0");
  EXPECT_EQ(sformat("(f5.1)", 2.0f), "  2.0");
}

TEST(FormatWrite, FixedTextIsPaddedAndOverflowIsEndOfRecord) {
  Text<8> t("zzzzzzzz");
  EXPECT_TRUE(write_to(t, "(i3)", 42).ok());
  EXPECT_EQ(t.view(), std::string_view(" 42     "));
  IoStatus st = write_to(t, "(f12.3)", 1.5);
  EXPECT_EQ(st.code, IOSTAT_EOR);
  EXPECT_EQ(t.view(), std::string_view("       1"));  // the first 8 of "       1.500"
  EXPECT_EQ(write_to(t, "(i2/i2)", 1, 2).code, IOSTAT_EOR);
  EXPECT_EQ(t.view(), std::string_view(" 1      "));
  std::string s(4, '#');
  EXPECT_TRUE(write_to(s, "(a)", "ab").ok());
  EXPECT_EQ(s, "ab  ");
  EXPECT_EQ(s.size(), 4u);
  char buf[3] = {'q', 'q', 'q'};
  EXPECT_EQ(write_to(TextRef(buf, 3), "(a)", "abcdef").code, IOSTAT_EOR);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(FormatRead, ItemsOfEveryKind) {
  int n = 0;
  float x = 0;
  Text<3> w;
  std::string rest;
  ASSERT_TRUE(read_from("12 4.5 abcdef", "(i2,f4.0,tr1,a3,a)", n, x, w, rest).ok());
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 4.5f);
  EXPECT_EQ(w.view(), std::string_view("abc"));
  EXPECT_EQ(rest, "def");
  std::string field;
  ASSERT_TRUE(read_from("abcdef", "(a4)", field).ok());
  EXPECT_EQ(field, "abcd");
  Vec<int> v(3);
  FVec<double, 2> d{};
  ASSERT_TRUE(read_from("  1  2  3 1.5 2.5", "(3i3,2f4.1)", v, d).ok());
  EXPECT_EQ(v(3), 3);
  EXPECT_EQ(d(2), 2.5);
  std::complex<float> c;
  ASSERT_TRUE(read_from("1.5 -2.", "(2f4.0)", c).ok());
  EXPECT_EQ(c, std::complex<float>(1.5f, -2.0f));
  bool b = false;
  long long big = 0;
  ASSERT_TRUE(read_from(".TRUE. 12345678901234", "(l6,i15)", b, big).ok());
  EXPECT_TRUE(b);
  EXPECT_EQ(big, 12345678901234LL);
  std::string s(4, '#');
  ASSERT_TRUE(read_from("xy", "(a)", TextRef(s)).ok());
  EXPECT_EQ(s, "xy  ");
}

TEST(FormatRead, RecordsCrlfAndEndOfFile) {
  int a = 0, b = 0, c = -1;
  ASSERT_TRUE(read_from(" 1\r\n 2\r\n", "(i2/i2)", a, b).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(read_from(" 7\n 8", "(i2)", a, b, c).code, IOSTAT_END);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(c, -1);
  // A bad value keeps the items read before it.
  a = b = 0;
  IoStatus st = read_from(" 5 x", "(2i2)", a, b);
  EXPECT_EQ(st.code, IOERR_BAD_VALUE);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(st.message.empty());
}

class FormatUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("vx_fmt_" + std::to_string(::getpid()) + ".txt")).string();
  }
  void TearDown() override {
    vx::rt::close(unit_);
    std::filesystem::remove(path_);
  }
  std::string path_;
  int unit_ = 77;
};

TEST_F(FormatUnits, WriteRecordsReadThemBackAndFailedRecordIsPassed) {
  OpenOptions o;
  o.status = "replace";
  ASSERT_TRUE(open(unit_, path_, o).ok());
  ASSERT_TRUE(vx::rt::write(unit_, "(a,i3/f6.2)", "n=", 5, 1.25).ok());
  ASSERT_TRUE(write_open(unit_, "(a)", "part ").ok());
  ASSERT_TRUE(vx::rt::write(unit_, "(i2)", 9).ok());
  ASSERT_TRUE(vx::rt::write(unit_, "(i2)", std::vector<int>{1, 2, 3}).ok());
  ASSERT_TRUE(vx::rt::close(unit_).ok());
  std::ifstream in(path_);
  std::stringstream all;
  all << in.rdbuf();
  // The record left open by write_open is continued by the next write.
  EXPECT_EQ(all.str(), "n=  5\n  1.25\npart  9\n 1\n 2\n 3\n");

  OpenOptions r;
  r.status = "old";
  ASSERT_TRUE(open(unit_, path_, r).ok());
  int n = 0;
  double x = 0;
  ASSERT_TRUE(vx::rt::read(unit_, "(2x,i3/f6.2)", n, x).ok());
  EXPECT_EQ(n, 5);
  EXPECT_EQ(x, 1.25);
  int k = 0;
  // The failed record is passed: the next read takes the record after it.
  EXPECT_EQ(vx::rt::read(unit_, "(i3)", k).code, IOERR_BAD_VALUE);  // "part  9"
  ASSERT_TRUE(vx::rt::read(unit_, "(i2)", k).ok());
  EXPECT_EQ(k, 1);
  Vec<int> v(3);
  EXPECT_EQ(vx::rt::read(unit_, "(i2)", v).code, IOSTAT_END);
  EXPECT_EQ(v(2), 3);
  EXPECT_EQ(v(3), 0);
}

}  // namespace
