// Solution of the normal equations of a cycle: completion, singular diagonal and pivot, inversion against exact
// references, covariance scaling, the matrix listings and the damping of oscillating shifts.
#include "cycle/Vardex_Normal_Equations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace NE = Vardex_Normal_Equations;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using vxtest::Lines;

namespace {

constexpr int Max_Param = 12;

// Small run-sized arrays, so that a case only sets the leading block it uses.
class NormalEquationsTest : public vxtest::UnitListingTest {
 public:
  using vxtest::UnitListingTest::Capture;
  // Rows of the matrix (all of them, lower triangle included) and the vector into RJAC and VX.
  static void load(const std::vector<std::vector<float>>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
      for (size_t j = 0; j < a[i].size(); ++j) D::RJAC(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = a[i][j];
      D::VX(static_cast<int>(i) + 1) = b[i];
    }
  }

 protected:
  NormalEquationsTest() : vxtest::UnitListingTest("vx_normal_eq_") {}
  void SetUp() override {
    vxtest::UnitListingTest::SetUp();
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    Vardex_Test_Access::values<NE::Normal_Equations_Store>().Condition_Number = -7.0f;
  }
  void TearDown() override {
    NE::Reset_Normal_Equations_Variables();
    engine_test::restore_standard_arrays();
    vxtest::UnitListingTest::TearDown();
  }
};

// Same value to the bit (a zero's sign included): the digits of the solution are part of its contract.
::testing::AssertionResult SameBits(float got, float expected) {
  std::uint32_t g = 0, e = 0;
  std::memcpy(&g, &got, sizeof g);
  std::memcpy(&e, &expected, sizeof e);
  if (g == e) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", expected " << expected;
}

// ---- the cases of the solution with small exact answers ----

TEST_F(NormalEquationsTest, SmallSystemsAndScaling) {
  struct Case {
    std::string what;
    std::vector<std::vector<float>> a;  // as accumulated: the lower triangle is to be ignored
    std::vector<float> b;
    float chi2;
    std::vector<std::vector<float>> covariance;
    std::vector<float> shifts;
    float condition;
  };
  const std::vector<std::vector<float>> diag28 = {{2.0f, 0.0f}, {0.0f, 8.0f}};
  const std::vector<std::vector<float>> inverse28 = {{0.5f, 0.0f}, {0.0f, 0.125f}};
  const std::vector<Case> cases = {
      {"n=1", {{4.0f}}, {2.0f}, 0.5f, {{0.25f}}, {0.5f}, 1.0f},
      {"n=1 scaled by chi2 2.5", {{4.0f}}, {2.0f}, 2.5f, {{0.625f}}, {0.5f}, 1.0f},
      {"n=1 diagonal exactly 1e-30 passes", {{1.0e-30f}}, {1.0e-30f}, 0.0f, {{1.0f / 1.0e-30f}}, {1.0f}, 1.0f},
      {"n=2 diagonal exactly 1e-30 passes", {{1.0e-30f, 0.0f}, {0.0f, 1.0f}}, {1.0e-30f, 1.0f}, 0.0f,
       {{1.0f / 1.0e-30f, 0.0f}, {0.0f, 1.0f}}, {1.0f, 1.0f}, 1.0f / 1.0e-30f},
      {"diag(2,8)", diag28, {1.0f, 1.0f}, 0.9f, inverse28, {0.5f, 0.125f}, 4.0f},
      {"diag(2,8) chi2 exactly 1", diag28, {1.0f, 1.0f}, 1.0f, inverse28, {0.5f, 0.125f}, 4.0f},
      {"diag(2,8) scaled by chi2 2.5", diag28, {1.0f, 1.0f}, 2.5f, {{1.25f, 0.0f}, {0.0f, 0.3125f}}, {0.5f, 0.125f},
       4.0f},
      {"lower triangle replaced by the upper", {{2.0f, 1.0f}, {999.0f, 2.0f}}, {3.0f, 0.0f}, 0.0f,
       {{2.0f / 3.0f, -1.0f / 3.0f}, {-1.0f / 3.0f, 2.0f / 3.0f}}, {2.0f, -1.0f}, 3.0f},
  };

  for (const Case& c : cases) {
    D::RJAC.fill(0.0f);
    D::VX.fill(0.0f);
    load(c.a, c.b);
    const int n = static_cast<int>(c.b.size());
    EXPECT_TRUE(NE::Solve_Cycle(n, c.chi2)) << c.what;
    for (int i = 1; i <= n; ++i) {
      EXPECT_FLOAT_EQ(D::VX(i), c.shifts[static_cast<size_t>(i - 1)]) << c.what << " VX " << i;
      for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(D::RJAC(i, j), c.covariance[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)],
                    1.0e-6f * std::fabs(c.covariance[static_cast<size_t>(i - 1)][static_cast<size_t>(i - 1)]))
            << c.what << " RJAC " << i << "," << j;
      }
    }
    EXPECT_FLOAT_EQ(NE::Condition_Number, c.condition) << c.what;
    // Nothing outside the leading block is touched.
    EXPECT_EQ(D::RJAC(n + 1, n + 1), 0.0f) << c.what;
    EXPECT_EQ(D::VX(n + 1), 0.0f) << c.what;
  }
}

TEST_F(NormalEquationsTest, NoParametersDoesNothing) {
  D::RJAC(1, 1) = 3.0f;
  D::VX(1) = 5.0f;
  EXPECT_TRUE(NE::Solve_Cycle(0, 10.0f));
  EXPECT_EQ(D::RJAC(1, 1), 3.0f);
  EXPECT_EQ(D::VX(1), 5.0f);
  EXPECT_EQ(NE::Condition_Number, -7.0f);
}

// ---- a well-scaled-badly 5x5 positive-definite system against its exact rational inverse ----

TEST_F(NormalEquationsTest, FiveByFiveAgainstExactInverse) {
  // D B D with B diagonally dominant and D = diag(1, 8, 1/8, 64, 1): rows of very different size, exact in float.
  const std::vector<std::vector<float>> a = {
      {4.0f, 8.0f, 0.0625f, 0.0f, 0.25f},        {8.0f, 320.0f, 1.0f, 256.0f, 0.0f},
      {0.0625f, 1.0f, 0.09375f, 8.0f, 0.0625f}, {0.0f, 256.0f, 8.0f, 12288.0f, 64.0f},
      {0.25f, 0.0f, 0.0625f, 64.0f, 2.0f}};
  const std::vector<float> b = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  // Exact inverse and solution, computed in rational arithmetic and rounded to double.
  const double inverse[5][5] = {
      {0.2679503105590062, -0.006692546583850932, -0.11577639751552796, 0.00044448757763975154,
       -0.044099378881987575},
      {-0.006692546583850932, 0.0034413819875776398, -0.028633540372670806, -7.448563664596273e-05,
       0.004114906832298136},
      {-0.11577639751552796, -0.028633540372670806, 11.680993788819876, -0.006218944099378882, -0.1515527950310559},
      {0.00044448757763975154, -7.448563664596273e-05, -0.006218944099378882, 0.00010350955939440993,
       -0.0031735248447204967},
      {-0.044099378881987575, 0.004114906832298136, -0.1515527950310559, -0.0031735248447204967,
       0.6118012422360248}};
  const double solution[5] = {-0.3114829192546584, -0.06543381211180124, 34.08729813664596, -0.03381490197981366,
                              2.555784161490683};
  // Infinity norm of the matrix (12616) times that of the exact inverse rounded to float.
  const double condition = 151179.74478476122;

  struct Chi2Case {
    float chi2;
    double factor;
  };
  for (const Chi2Case& k : {Chi2Case{0.3f, 1.0}, Chi2Case{2.5f, 2.5}}) {
    std::vector<std::vector<float>> upper = a;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < i; ++j) upper[static_cast<size_t>(i)][static_cast<size_t>(j)] = -1.0e6f;
    load(upper, b);
    ASSERT_TRUE(NE::Solve_Cycle(5, k.chi2));
    for (int i = 1; i <= 5; ++i) {
      const double xi = solution[i - 1];
      EXPECT_NEAR(static_cast<double>(D::VX(i)), xi, 2.0e-7 * std::fabs(xi)) << "chi2 " << k.chi2 << " VX " << i;
      for (int j = 1; j <= 5; ++j) {
        const double ref = k.factor * inverse[i - 1][j - 1];
        const double scale = k.factor * std::sqrt(inverse[i - 1][i - 1] * inverse[j - 1][j - 1]);
        EXPECT_NEAR(static_cast<double>(D::RJAC(i, j)), ref, 1.0e-6 * std::fabs(ref) + 1.0e-7 * scale)
            << "chi2 " << k.chi2 << " RJAC " << i << "," << j;
      }
    }
    EXPECT_NEAR(static_cast<double>(NE::Condition_Number), condition, 1.0e-5 * condition) << "chi2 " << k.chi2;
  }
}

// ---- the pivot rule, seen in the digits ----

TEST_F(NormalEquationsTest, EqualPivotsTakeTheEarlierRow) {
  // After row scaling rows 1 and 2 both hold 1 in column 1. The exact inverse has 0 at (1,1): the rounding left there
  // shows which row was the pivot (taking row 2 leaves 0), and it is the same when the products and sums are fused
  // into multiply-adds. Every other element, and the solution, is the exact one within the rounding of double
  // precision: the solution's 0 at 3 keeps a residue of 1e-16 that fused multiply-adds move (-1.39e-16 plain,
  // -1.54e-16 fused, -2.50e-16 from row 2 in either).
  vx::rt::Mat<float> a(3, 3);
  vx::rt::Vec<float> b(3);
  const float m[3][3] = {{9.0f, 8.0f, 2.0f}, {8.0f, 8.0f, 4.0f}, {2.0f, 4.0f, 2.0f}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) a(i, j) = m[i - 1][j - 1];
    b(i) = static_cast<float>(i);
  }
  float condition = 0.0f;
  const float returned = NE::Solve_Normal_Equations(a, b, 3, condition);
  EXPECT_EQ(returned, condition);
  EXPECT_TRUE(SameBits(a(1, 1), 2.4671622953265837e-17f));
  const double inverse[3][3] = {{0.0, 0.25, -0.5}, {0.25, -0.4375, 0.625}, {-0.5, 0.625, -0.25}};
  const double solution[3] = {-1.0, 1.25, 0.0};
  constexpr double rounding = 1.0e-15;  // a few units of the last place of the double-precision elimination
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(static_cast<double>(b(i)), solution[i - 1], rounding) << "x " << i;
    for (int j = 1; j <= 3; ++j)
      if (i != 1 || j != 1) {
        EXPECT_NEAR(static_cast<double>(a(i, j)), inverse[i - 1][j - 1], rounding) << "inverse " << i << "," << j;
      }
  }
  // Norm 20 (row 2) times the largest absolute row sum of the inverse, 1.375 (row 3).
  EXPECT_FLOAT_EQ(condition, 20.0f * 1.375f);
}

// ---- the two singular cases ----

// What a call that may give up or stop the program leaves: its result, the stop code, the listing and screen lines.
struct Run_Result {
  bool returned = false;
  bool result = true;
  int stop_code = -1;
  Lines out;
  Lines screen;
};

Run_Result run_capturing(NormalEquationsTest& test, const std::function<bool()>& call) {
  Run_Result r;
  Screen_Capture screen;
  r.out = test.Capture(7, [&] {
    try {
      r.result = call();
      r.returned = true;
    } catch (const vx::rt::Stop_Request& s) {
      r.stop_code = s.code();
    }
  });
  r.screen = screen.lines();
  return r;
}

TEST_F(NormalEquationsTest, SingularDiagonalReportsTheFirstParameterAndGivesUp) {
  struct Case {
    std::string what;
    std::vector<float> diagonal;
    int parameter;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"zero diagonal", {2.0f, 0.0f, 0.0f}, 2, "Scale_ph1_pat1"},
      {"negative diagonal", {-1.0f, 3.0f, 3.0f}, 1, "Zero_pat1"},
      {"just below 1e-30", {1.0f, 1.0f, 9.9e-31f}, 3, "B11_Na"},
      {"not a number", {1.0f, std::nanf(""), 1.0f}, 2, "Bover_ph1"},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("normal_eq_singular");
    D::RJAC.fill(0.0f);
    D::VX.fill(1.0f);
    for (int i = 1; i <= 3; ++i) {
      D::RJAC(i, i) = c.diagonal[static_cast<size_t>(i - 1)];
      D::NAMPAR(i) = "Other";
    }
    D::RJAC(1, 3) = 0.5f;
    D::NAMPAR(c.parameter) = c.name;
    const Run_Result r = run_capturing(*this, [] { return NE::Solve_Cycle(3, 2.0f); });
    EXPECT_TRUE(r.returned) << c.what;
    EXPECT_FALSE(r.result) << c.what;
    const std::string number = vx::rt::sformat("(i5)", c.parameter);
    vxtest::ExpectSameLines(r.out, {" ==> Singular matrix!!, problem with parameter no.:" + number + " ->" + c.name},
                            c.what);
    vxtest::ExpectSameLines(r.screen,
                            {"  ==> Singular matrix!!, problem with " + c.name + " no.:" +
                                 vx::rt::sformat("(i8)", c.parameter),
                             " =>  Singular Matrix!!"},
                            c.what);
    // The matrix is completed but neither solved nor scaled; the condition of the last solution stays.
    EXPECT_EQ(D::RJAC(3, 1), 0.5f) << c.what;
    EXPECT_EQ(D::RJAC(1, 1), c.diagonal[0]) << c.what;
    EXPECT_EQ(D::VX(1), 1.0f) << c.what;
    EXPECT_EQ(NE::Condition_Number, -7.0f) << c.what;
  }
}

TEST_F(NormalEquationsTest, VanishingPivotEndsTheProgram) {
  struct Case {
    std::string what;
    std::function<bool()> call;
  };
  const std::vector<Case> cases = {
      {"singular matrix with a sound diagonal: the second pivot is exactly zero",
       [] {
         load({{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {1.0f, 1.0f, 1.0f});
         return NE::Solve_Cycle(3, 1.0f);
       }},
      {"an all-zero row given to the solver directly stops at its pivot instead of dividing by zero",
       [] {
         vx::rt::Mat<float> a(2, 2, 0.0f);
         vx::rt::Vec<float> b(2, 1.0f);
         a(2, 2) = 1.0f;
         float condition = 0.0f;
         NE::Solve_Normal_Equations(a, b, 2, condition);
         return true;
       }},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("normal_eq_pivot");
    const Run_Result r = run_capturing(*this, c.call);
    EXPECT_FALSE(r.returned) << c.what;
    EXPECT_EQ(r.stop_code, 1) << c.what;
    vxtest::ExpectSameLines(r.out, {" ==> Singular matrix!!, fix some parameters!"}, c.what);
    vxtest::ExpectSameLines(r.screen, {" =>  Singular matrix!!, fix some parameters!", " =>  Singular Matrix!!"},
                            c.what);
  }
}

// ---- the listings of the accumulated matrix ----

TEST_F(NormalEquationsTest, MatrixListingsByMat) {
  // Accumulated 2x2: the value below the diagonal is listed as it stands, before the completion.
  load({{4.0f, 1.0f}, {7.0f, 1.5e5f}}, {0.5f, -3.0f});
  // Three fields per row: G10.3, G10.3, G14.3.
  const Lines rows = {"  4.00    " "  1.00    " "     0.500    ", "  7.00    " " 0.150E+06" "     -3.00    "};
  const std::string before = " => LSQ matrix and vector before applying restraints and inversion at cycle:    3";
  const std::string after = " => LSQ matrix and vector before inversion at cycle:   12";
  const std::string diagonal = " => Diagonal of LSQ matrix before inversion at cycle:   12";
  struct Case {
    std::string what;
    int mat;
    bool before_restraints;
    int cycle;
    Lines out;
  };
  const std::vector<Case> cases = {
      {"Mat 3 before the restraints", 3, true, 3, {"", before, "", rows[0], rows[1]}},
      {"Mat 3 after the restraints", 3, false, 12, {"", after, "", rows[0], rows[1]}},
      {"Mat 2 after the restraints", 2, false, 12, {"", diagonal, "", "  1:" "  4.0    " "  2:" " 0.15E+06"}},
      {"Mat 0 after the restraints", 0, false, 12, {}},
  };
  for (const Case& c : cases) {
    RD::Run.Mat = c.mat;
    Lines screen;
    const Lines out = Capture(7, [&] {
      screen = Capture(6, [&] { NE::List_Normal_Matrix(c.before_restraints, c.cycle, 2); });
    });
    vxtest::ExpectSameLines(out, c.out, c.what);
    // Only the first header goes to the screen as well.
    vxtest::ExpectSameLines(screen, c.before_restraints ? Lines{"", before, ""} : Lines{}, c.what + " (screen)");
  }
  EXPECT_EQ(D::RJAC(2, 1), 7.0f);
}

TEST_F(NormalEquationsTest, DiagonalListingEightPerLine) {
  RD::Run.Mat = 2;
  for (int i = 1; i <= 9; ++i) D::RJAC(i, i) = static_cast<float>(i);
  const Lines out = Capture(7, [&] { NE::List_Normal_Matrix(false, 1, 9); });
  vxtest::ExpectSameLines(out, {"", " => Diagonal of LSQ matrix before inversion at cycle:    1", "",
                                "  1:  1.0      2:  2.0      3:  3.0      4:  4.0      5:  5.0      6:  6.0      "
                                "7:  7.0      8:  8.0    ",
                                "  9:  9.0    "});
}

TEST_F(NormalEquationsTest, ParameterNumbersWidenBeyondThreeDigits) {
  RD::Run.Mat = 2;
  D::RJAC.allocate(1001, 1001, 0.0f);
  D::VX.allocate(1001, 0.0f);
  D::RJAC(1000, 1000) = 1.0f;
  D::RJAC(1001, 1001) = 2.0f;
  const Lines out = Capture(7, [&] { NE::List_Normal_Matrix(false, 1, 1001); });
  ASSERT_EQ(out.size(), 3u + 126u);
  EXPECT_EQ(out[out.size() - 2].substr(6 * 13), "999:  0.0    1000:  1.0    ");
  EXPECT_EQ(out.back(), "1001:  2.0    ");
}

// ---- damping of oscillating shifts ----

TEST_F(NormalEquationsTest, DampingOfOscillatingShifts) {
  struct Case {
    std::string what;
    float shift, previous;
    float damped, kept;
  };
  const std::vector<Case> cases = {
      {"sign change at exactly 0.75 is halved", -0.75f, 1.0f, -0.375f, -0.375f},
      {"sign change at exactly 0.75 (other sign)", 3.0f, -4.0f, 1.5f, 1.5f},
      {"sign change below 0.75 is kept", -0.7499f, 1.0f, -0.7499f, -0.7499f},
      {"large sign change is halved", 5.0f, -1.0f, 2.5f, 2.5f},
      {"same sign is kept", 2.0f, 1.0f, 2.0f, 2.0f},
      {"same negative sign is kept", -2.0f, -1.0f, -2.0f, -2.0f},
      {"a negative first shift is kept", -1.0e-3f, 0.0f, -1.0e-3f, -1.0e-3f},
      {"positive after zero previous is kept", 1.0e-3f, 0.0f, 1.0e-3f, 1.0e-3f},
      {"zero shift after a negative one is kept", 0.0f, -1.0f, 0.0f, 0.0f},
  };
  const int n = static_cast<int>(cases.size());
  ASSERT_LE(n, Max_Param);
  vx::rt::Vec<float> previous(n, 0.0f);
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = cases[static_cast<size_t>(j - 1)].shift;
    previous(j) = cases[static_cast<size_t>(j - 1)].previous;
  }
  D::VX(n + 1) = -8.0f;  // outside the order: untouched
  NE::Damp_Oscillating_Shifts(n, previous);
  for (int j = 1; j <= n; ++j) {
    const Case& c = cases[static_cast<size_t>(j - 1)];
    EXPECT_EQ(D::VX(j), c.damped) << c.what;
    EXPECT_EQ(previous(j), c.kept) << c.what;
  }
  EXPECT_EQ(D::VX(n + 1), -8.0f);
}

// A parameter moving down cycle after cycle is not an oscillation: its shifts go through whole; the first
// reversal is halved, and the steps that follow it in the new direction go through whole again (a parameter once
// reversed must not creep towards its value by halves); a second reversal is halved.
TEST_F(NormalEquationsTest, MonotoneNegativeShiftsAreNotDamped) {
  vx::rt::Vec<float> previous(1, 0.0f);
  for (float s : {-4.0f, -2.0f, -1.0f}) {
    D::VX(1) = s;
    NE::Damp_Oscillating_Shifts(1, previous);
    EXPECT_EQ(D::VX(1), s);
    EXPECT_EQ(previous(1), s);
  }
  const std::vector<std::pair<float, float>> after = {{1.0f, 0.5f}, {0.8f, 0.8f}, {0.9f, 0.9f}, {0.2f, 0.2f},
                                                      {-0.2f, -0.1f}, {-0.09f, -0.09f}};
  for (const auto& [s, applied] : after) {
    D::VX(1) = s;
    NE::Damp_Oscillating_Shifts(1, previous);
    EXPECT_EQ(D::VX(1), applied) << s;
    EXPECT_EQ(previous(1), applied) << s;
  }
  // The order is cut to the arrays it works on.
  NE::Damp_Oscillating_Shifts(Max_Param + 50, previous);
}

}  // namespace
