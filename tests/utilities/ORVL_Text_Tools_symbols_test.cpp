/*
 * Checks the conversion between symbols such as "a+b,-a+b,c" and matrices of coefficients, in both
 * directions, and the reading of a full transformation with its origin shift. The tests climb from
 * one coefficient to one component, then to three components, then to matrix and origin together.
 * An error found at a lower level travels up through the module's message, each level putting its
 * own words in front.
 */
#include <gtest/gtest.h>

#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;
using vx::rt::FVec;
using vx::rt::M3;

const Basis_Letters abc{"a", "b", "c"};
const Basis_Letters xyz{"x", "y", "z"};

// Builds a matrix from its rows, so that expected values stand in the order of the symbol's
// comma-separated parts.
M3<float> rows(FVec<float, 3> r1, FVec<float, 3> r2, FVec<float, 3> r3) {
  M3<float> m{};
  for (int k = 1; k <= 3; ++k) {
    m(1, k) = r1(k);
    m(2, k) = r2(k);
    m(3, k) = r3(k);
  }
  return m;
}

// An empty text or a bare sign means 1 or -1, as in front of a lone letter. Both parts of a
// fraction must be finite numbers and so must the quotient: 1e30/1e-30 is beyond a float. The
// message names the part that could not be read, or the whole text when the division fails.
TEST(SymbolTexts, CoefficientValue) {
  struct Case { const char* text; float value; const char* error; } cases[] = {
      {"   ", 1.0f, ""}, {"+", 1.0f, ""}, {"-", -1.0f, ""}, {"3/4", 0.75f, ""},
      {"-3/4", -0.75f, ""}, {"2", 2.0f, ""}, {"-0.5", -0.5f, ""},
      {"x", 0.0f, " The provided symbol is illegal: x"},
      {"1/q", 0.0f, " The provided symbol is illegal: q"},
      {"1/0", 0.0f, " The provided symbol is illegal: 1/0"},
      {"-0/0", 0.0f, " The provided symbol is illegal: -0/0"},
      {"1e30/1e-30", 0.0f, " The provided symbol is illegal: 1e30/1e-30"},
      // A number that is no finite one gives no coefficient.
      {"1e39", 0.0f, " The provided symbol is illegal: 1e39"},
      {"inf", 0.0f, " The provided symbol is illegal: inf"},
      {"nan/2", 0.0f, " The provided symbol is illegal: nan"},
  };
  for (auto& c : cases) {
    // Clears the message of the case before, so that an empty one belongs to this case.
    reset_err_text();
    // Starts at 99, so the 0 expected after an error must have been written by the call.
    float v = 99.0f;
    Coefficient_Value(c.text, v);
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_EQ(Text_Error_Message.trimmed(), c.error) << c.text;
  }
}

// A factor may stand before the letter and a divisor after it: -a/2+3b/4 gives -0.5 and 0.75. A
// term without a letter, like the 1/2 in x+1/2, does not touch the coefficients. Letters must
// match in case at this level, so X finds nothing among x, y, z.
TEST(SymbolTexts, CoefficientsOfOneComponent) {
  struct Case { const char* text; const Basis_Letters* letters; FVec<float, 3> coef; bool error; } cases[] = {
      {"a+b", &abc, {1, 1, 0}, false},
      {"-a/2+3b/4", &abc, {-0.5f, 0.75f, 0}, false},
      {"2c", &abc, {0, 0, 2}, false},
      {"-b", &abc, {0, -1, 0}, false},
      {"a+a", &abc, {1, 0, 0}, true},
      {"+a-b+c-a", &abc, {0, 0, 0}, false},
      {"", &abc, {0, 0, 0}, false},
      {"-x+1/2", &xyz, {-1, 0, 0}, false},
      {"X", &xyz, {0, 0, 0}, false},
      {"x+1/2", &xyz, {1, 0, 0}, false},
      {"2a/3", &abc, {2.0f / 3.0f, 0, 0}, false},
      {"-2a", &abc, {-2, 0, 0}, false},
      {"a-b-c", &abc, {1, -1, -1}, false},
  };
  for (auto& c : cases) {
    reset_err_text();
    FVec<float, 3> v{9, 9, 9};
    Coefficients_From_Symbol(c.text, v, *c.letters);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(v(k), c.coef(k)) << c.text << " k=" << k;
    EXPECT_EQ(Text_Error_Flag, c.error) << c.text;
  }
  reset_err_text();
  FVec<float, 3> v{};
  Coefficients_From_Symbol("a+a", v, abc);
  EXPECT_EQ(Text_Error_Message.trimmed(), " The provided symbol is illegal: a+a");
}

TEST(SymbolTexts, MatricesAndTransformations) {
  M3<float> m{};
  Matrix_From_Symbol("a+b,-a+b,c", m, abc);
  // Each part between commas becomes one row: -a+b is the second row, -1 1 0.
  EXPECT_EQ(m, rows({1, 1, 0}, {-1, 1, 0}, {0, 0, 1}));

  FVec<float, 3> o{};
  Read_Transformation_Symbol("(a,b,c;0,0,1/2)", m, o);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(m, M3<float>::identity());
  EXPECT_EQ(o, (FVec<float, 3>{0, 0, 0.5f}));

  // The origin may come first; the part with the basis letters is taken as the matrix.
  Read_Transformation_Symbol("1/4,1/4,1/4;b,c,a", m, o);
  EXPECT_EQ(m, rows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
  EXPECT_EQ(o, (FVec<float, 3>{0.25f, 0.25f, 0.25f}));

  // Capitals are accepted here, although the single-component routine does not match them.
  Read_Transformation_Symbol("A,B,C;0,0,0", m, o);
  EXPECT_EQ(m, M3<float>::identity());

  // The fourth entry replaces the semicolon as the separator between matrix and origin.
  Read_Transformation_Symbol("x,y,z|1/2,0,0", m, o, std::array<std::string_view, 4>{"x", "y", "z", "|"});
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(o, (FVec<float, 3>{0.5f, 0, 0}));
}

// The expected texts are compared letter for letter, spelling included. A matrix error also passes
// through the origin step, so a+a carries both prefixes and ends with the origin's text after the
// double colon. No reset stands between the cases, so each call has to replace the message of the
// one before.
TEST(SymbolTexts, TransformationErrors) {
  struct Case { const char* text; const char* message; } cases[] = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c"},
      {"a,b,c;0,0", " Bad origin setting...: 0,0"},
      {"a,b,c;0,q,0", " Bad origing setting...:  The provided symbol is illegal: q :: 0,q,0"},
      {"a+a,b,c;0,0,0", " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+a :: 0,0,0"},
      {"2a,b,c;1/0,0,0", " Bad origing setting...:  The provided symbol is illegal: 1/0 :: 1/0,0,0"},
      {"a,b,c;1e39,0,0", " Bad origing setting...:  The provided symbol is illegal: 1e39 :: 1e39,0,0"},
  };
  for (auto& c : cases) {
    M3<float> m{};
    FVec<float, 3> o{7, 7, 7};
    Read_Transformation_Symbol(c.text, m, o);
    EXPECT_TRUE(Text_Error_Flag) << c.text;
    EXPECT_EQ(Text_Error_Message.trimmed(), c.message) << c.text;
  }
}

// A coefficient of 1 is written as the bare letter and a zero is left out, so a zero row leaves
// nothing between its commas. In a fraction the letter follows the numerator, 0.75 giving 3a/4,
// and a value near no fraction is written in decimals, as 0.4167c.
TEST(SymbolTexts, MatrixBackToText) {
  struct Case { M3<float> m; const char* text; } cases[] = {
      {M3<float>::identity(), "a,b,c"},
      {rows({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), "a,,c"},
      {rows({1, 0, -1}, {0, 1, 0}, {0, 0, 1}), "a-c,b,c"},
      {rows({1, 1, 0}, {-1, 0, 0}, {0, 0, 1}), "a+b,-a,c"},
      {rows({0.5f, -0.5f, 0}, {1, 0, -1}, {0, 0, 2}), "a/2-b/2,a-c,2c"},
      {rows({0.75f, 0, 0}, {0, -11.0f / 12.0f, 0}, {0, 0, 0.4167f}), "3a/4,-11b/12,0.4167c"},
  };
  for (auto& c : cases) {
    Text<60> t;
    Matrix_Symbol_Text(c.m, t, abc);
    EXPECT_EQ(t.trimmed(), c.text);
  }
}
}  // namespace
