/*
 * Checks the routines that write numbers as text: a value with its sigma, fractions in a long and
 * a short form, vectors of fractions, and a real in a field of given width. Each result goes into
 * fixed-length text, so the tests compare it with trailing blanks removed but leading ones kept.
 * The choice between fraction and decimals depends on a tolerance held by the general math module
 * and shared by its users.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/orvl_math_general.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;
using vx::rt::FVec;

// The sigma keeps two digits when they come to 19 or less and otherwise one, and the value is
// rounded to the same decimal: 0.0012 gives -1.2346(12), 0.0023 gives 12.346(2). Rounding can
// carry past that limit, as 0.00196 becomes (20). The leading blank holds the place of a minus
// sign.
TEST(NumbersAsText, ValueWithSigma) {
  struct Case { float value, sigma; const char* text; } cases[] = {
      {12.3456f, 0.0023f, " 12.346(2)"},
      {0.5f, 0.25f, " 0.5(3)"},
      {100.0f, 3.0f, " 100(3)"},
      {-1.23456f, 0.0012f, "-1.2346(12)"},
      {2.5f, 0.0f, " 2.50000"},
      {-0.5f, 0.0f, "-0.50000"},
      {1.0f, 0.0019f, " 1.0000(19)"},
      {1.0f, 0.002f, " 1.000(2)"},
      {5.4310f, 0.00196f, " 5.4310(20)"},
      {12.3456f, -0.0023f, " 12.346(2)"},  // a negative sigma counts by its magnitude
      // the result files' CIF values
      {5.431020f, 0.00003f, " 5.43102(3)"},
      {0.25f, 0.012f, " 0.250(12)"},
      {-0.1f, 0.0f, "-0.10000"},
      {0.1234f, 0.0012f, " 0.1234(12)"},
      {1.0f, 0.25f, " 1.0(3)"},  // halves away from zero
      {100.0f, 25.0f, " 100(25)"},
  };
  for (auto& c : cases) {
    Text<30> t;
    Value_Sigma_Text(c.value, c.sigma, t);
    EXPECT_EQ(t.trimmed(), c.text) << c.value << " " << c.sigma;
  }
  Text<30> big;
  // Without a sigma a small value gets five decimals, but seven whole digits leave only two.
  Value_Sigma_Text(1234567.0f, 0.0f, big);
  EXPECT_EQ(big.trimmed(), " 1234567.00");
}

TEST(NumbersAsText, ValueWithSigmaCutWhenThereIsNoRoom) {
  // Room for one sigma digit of two: the value loses its last digit, the sigma is cut.
  Text<10> t;
  Value_Sigma_Text(12.3456f, 0.0012f, t);
  EXPECT_EQ(t.trimmed(), " 12.345(1)");
}

// 0.333333 is within the tolerance of 1/3, but 0.4167 is about 0.00003 away from 5/12 and stays
// decimal. The short form does not try tenths or twelfths, so 0.1 and -11/12 are fractions only in
// the long form. A number too wide for its field becomes asterisks.
TEST(NumbersAsText, Fractions) {
  struct Case { float value; const char* longf; const char* shortf; } cases[] = {
      {0.333333f, "+1/3", "+1/3"},
      {-0.75f, "-3/4", "-3/4"},
      {0.0f, "0", "0"},
      {3.0f, "+3", "+3"},
      {2.0e-6f, "+0", "+0"},
      {-2.0e-6f, "0", "0"},
      {0.4167f, "+0.4167", "+0.417"},
      {12.5f, "+12.5000", "+12.500"},
      {0.1f, "+1/10", "+0.100"},
      {-0.1f, "-1/10", "-0.1000"},
      {1.5f, "+3/2", "+3/2"},
      {-11.0f / 12.0f, "-11/12", "-0.9167"},
      {123.0f, "+123", "+**"},
      {-123.0f, "-123", "***"},
      {12345.6f, "+*********", "+*******"},
  };
  for (auto& c : cases) {
    Text<12> a, b;
    Fraction_Text(c.value, a);
    Short_Fraction_Text(c.value, b);
    EXPECT_EQ(a.trimmed(), c.longf) << c.value;
    EXPECT_EQ(b.trimmed(), c.shortf) << c.value;
  }
}

TEST(NumbersAsText, FractionsFollowTheModuleTolerance) {
  Text<12> a;
  Fraction_Text(0.3335f, a);
  // 0.3335 differs from 1/3 by about 0.00017: too much for the default tolerance, but within the
  // 0.001 set next.
  EXPECT_EQ(a.trimmed(), "+0.3335");
  orvl_math_general::set_epsg(1.0e-3f);
  Fraction_Text(0.3335f, a);
  // Other tests use the same tolerance, so it is put back as soon as the text is made.
  orvl_math_general::set_epsg_default();
  EXPECT_EQ(a.trimmed(), "+1/3");
}

TEST(NumbersAsText, FractionVectors) {
  Text<256> t;
  Fraction_Vector_Text(FVec<float, 3>{0.5f, 0.0f, -0.25f}, t);
  // A component's leading plus is dropped inside the parentheses, while a minus stays.
  EXPECT_EQ(t.trimmed(), "(1/2,0,-1/4)");
  Fraction_Vector_Text(FVec<float, 3>{0.12345f, -0.12345f, 3.0f}, t);
  EXPECT_EQ(t.trimmed(), "(0.1235,-0.1235,3)");
  Text<40> s;
  Short_Fraction_Vector_Text(FVec<float, 3>{0.5f, 2.0f, -1.5f}, s);
  EXPECT_EQ(s.trimmed(), "(1/2,2,-3/2)");
  Short_Fraction_Vector_Text(FVec<float, 3>{0.15f, -0.15f, 1.0f}, s);
  // In the short form a negative decimal has four places and a positive one three.
  EXPECT_EQ(s.trimmed(), "(0.150,-0.1500,1)");
}

TEST(NumbersAsText, RealInAField) {
  struct Case { float value; int width; const char* field; } cases[] = {
      {123.456f, 10, " 123.45600"},
      {-123.456f, 10, "-123.45600"},
      {2.0e12f, 10, "0.2000E+13"},
      {std::numeric_limits<float>::quiet_NaN(), 8, "     NaN"},
      {-std::numeric_limits<float>::infinity(), 5, "  INF"},
      {0.5f, 6, " 0.500"},
  };
  for (auto& c : cases) {
    Text<40> r = Real_Field_Text(c.value, c.width);
    EXPECT_EQ(r.sub(1, c.width), c.field) << c.value << " w=" << c.width;
    // The text ends exactly at the field's last column, so nothing is written past the width.
    EXPECT_EQ(r.len_trim(), c.width) << c.value;
  }
  // Wide fields keep their limits without overflow.
  Text<40> wide = Real_Field_Text(1.0e30f, 40);
  EXPECT_EQ(wide.len_trim(), 40);
}
}  // namespace
