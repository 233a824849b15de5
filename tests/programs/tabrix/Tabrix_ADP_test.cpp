// The calculator's displacement parameters: the isotropic table, the anisotropic report with its principal axes
// and its refusal of a tensor that is not positive definite, the SHELX order, the eigenvalues of a matrix, and every
// tensor of the cctbx fixture given as U, B and beta.
#include "symmetry/Tabrix_ADP.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_table_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace TA = Tabrix_ADP;
namespace TC = Tabrix_Cell;
namespace VR = Tabrix_Value_Requests;
using vxtest::Lines;

namespace {

class TabrixADPTest : public vxtest::UnitListingTest {
 protected:
  TabrixADPTest() : UnitListingTest("tabrix_adp_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    VR::reset_value_requests();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    VR::reset_value_requests();
    UnitListingTest::TearDown();
  }
  void Cell(const std::array<float, 6>& p) {
    TC::set_cell(p);
    (void)Capture(6, [] { TC::volume_calculation("no_out"); });
  }
  Lines Therm(const VR::ADP_Kind& kind, const std::vector<float>& values) {
    Tabrix_Value_Requests::Test_Writes::value_requests.ADP_kind = kind;
    Tabrix_Value_Requests::Test_Writes::value_requests.ADP_values = values;
    return Capture(6, [] { TA::run_therm(); });
  }
  // The numbers of the first line that begins with the text (after the two blanks of every line).
  static std::vector<float> Numbers(const Lines& lines, const std::string& begin, std::size_t skip = 0) {
    for (const std::string& l : lines) {
      if (l.rfind("  " + begin, 0) != 0) continue;
      if (skip-- > 0) continue;
      std::istringstream s(l.substr(2 + begin.size()));
      std::vector<float> v;
      for (std::string w; s >> w;) {
        if (w != "----") v.push_back(std::stof(w));
      }
      return v;
    }
    return {};
  }
};

std::vector<float> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

struct Axis {
  float rms;
  std::vector<float> angles;  // with a, b, c
};

// The lines after the r.m.s. title: the displacement and its three angles, in the diagonaliser's order.
std::vector<Axis> Axes(const Lines& l) {
  std::size_t at = 0;
  while (at < l.size() && l[at] != "       R.M.S. in ANGSTROMS ------       Angles with A, B, C") ++at;
  std::vector<Axis> axes;
  for (std::size_t i = at + 1; i < l.size() && i <= at + 3; ++i) {
    const std::size_t dash = l[i].find("----");
    if (dash == std::string::npos) break;
    const std::vector<float> v = Split(l[i].substr(0, dash) + l[i].substr(dash + 4));
    if (v.size() != 4) break;
    axes.push_back({v[0], {v[1], v[2], v[3]}});
  }
  return axes;
}

VR::ADP_Kind Kind(const std::string& k, bool shelx = false) {
  VR::ADP_Kind r;
  r.B_iso = k == "Biso";
  r.U_iso = k == "Uiso";
  r.U_ij = k == "U";
  r.B_ij = k == "B";
  r.beta_ij = k == "BETA";
  r.anisotropic = r.U_ij || r.B_ij || r.beta_ij;
  r.SHELX_convention = shelx;
  return r;
}

TEST_F(TabrixADPTest, IsotropicTables) {
  EXPECT_EQ(Therm(Kind("Biso"), {0.52f, 0.76f, 0.35f}),
            (Lines{"   ", "     >> ISOTROPIC THERMAL PARAMETERS CONVERSION:", "   ", "           Biso         Uiso",
                   "         0.5200       0.0066", "         0.7600       0.0096", "         0.3500       0.0044"}));
  EXPECT_EQ(Therm(Kind("Uiso"), {0.01f}),
            (Lines{"   ", "     >> ISOTROPIC THERMAL PARAMETERS CONVERSION:", "   ", "           Uiso         Biso",
                   "         0.0100       0.7896"}));
  // A first word that is no kind: the title lines only.
  EXPECT_EQ(Therm(Kind("XYZ"), {1.f, 2.f}),
            (Lines{"   ", "     >> ISOTROPIC THERMAL PARAMETERS CONVERSION:", "   "}));
}

TEST_F(TabrixADPTest, CubicTensorAndTheRefusedOne) {
  Cell({10, 10, 10, 90, 90, 90});
  const Lines l = Therm(Kind("U"), {0.01f, 0.01f, 0.01f, 0, 0, 0});
  EXPECT_EQ(Numbers(l, "   >> Beta_ij:"), (std::vector<float>{0.00197f, 0.00197f, 0.00197f, 0, 0, 0}));
  EXPECT_EQ(Numbers(l, "   >> B_ij (A2):"), (std::vector<float>{0.78957f, 0.78957f, 0.78957f, 0, 0, 0}));
  EXPECT_EQ(Numbers(l, "   >> U_ij (A2):"), (std::vector<float>{0.01f, 0.01f, 0.01f, 0, 0, 0}));
  EXPECT_EQ(Numbers(l, "   >> Ueq  (A2):"), (std::vector<float>{0.01f}));
  EXPECT_EQ(Numbers(l, "   >> Beq  (A2):"), (std::vector<float>{0.78957f}));
  const std::vector<Axis> axes = Axes(l);
  ASSERT_EQ(axes.size(), 3u);
  for (const Axis& a : axes) EXPECT_FLOAT_EQ(a.rms, 0.1f);
  EXPECT_EQ(l.back(), "   ");
  // A tensor that is not positive definite: the eigenvalue lines, the message, nothing more.
  const Lines bad = Therm(Kind("U"), {-0.01f, 0.01f, 0.01f, 0, 0, 0});
  ASSERT_EQ(bad.size(), 10u);
  EXPECT_EQ(bad[3], "       U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  EXPECT_EQ(bad[7], "   ");
  EXPECT_EQ(bad[8], "     -> Matrix U non-positive definite!");
  EXPECT_EQ(bad[9], "   ");
  // Silently: the principal values and the message only.
  std::array<float, 3> principal{};
  std::string message;
  const Lines none = Capture(6, [&] {
    TA::write_ADP_principal_axes({-0.01f, 0.01f, 0.01f, 0, 0, 0}, Kind("U"), principal, message, false);
  });
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(message, TA::Non_Positive_Message);
  std::sort(principal.begin(), principal.end());
  EXPECT_NEAR(principal[0], -0.01f, 1e-7f);
  EXPECT_NEAR(principal[2], 0.01f, 1e-7f);
}

TEST_F(TabrixADPTest, ShelxOrderPutsEachValueUnderItsColumn) {
  Cell({5.1f, 6.2f, 7.3f, 90, 101.5f, 90});
  const Lines shelx = Therm(Kind("U", true), {0.02f, 0.03f, 0.025f, 0.001f, 0.004f, -0.002f});
  const Lines plain = Therm(Kind("U"), {0.02f, 0.03f, 0.025f, -0.002f, 0.004f, 0.001f});
  EXPECT_EQ(Numbers(shelx, "   >> U_ij (A2):"), (std::vector<float>{0.02f, 0.03f, 0.025f, -0.002f, 0.004f, 0.001f}));
  EXPECT_EQ(shelx, plain);
}

TEST_F(TabrixADPTest, EigenvaluesOfTheMatrix) {
  Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
  const Lines l = Capture(6, [] { TA::diag_matrice(); });
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], "        Eigen Value        ----      Eigen vector             ");
  EXPECT_EQ(l[1], "          2.00000          ----    1.00000    0.00000    0.00000");
  EXPECT_EQ(l[2], "          3.00000          ----    0.00000    1.00000    0.00000");
  EXPECT_EQ(l[3], "          4.00000          ----    0.00000    0.00000    1.00000");
  EXPECT_EQ(l[4], "   ");
  EXPECT_EQ(Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m[2][2], 4.f);
  Tabrix_Matrix_Requests::reset_matrix_requests();
}

// Four cells, three tensors each given as U, B and beta: beta, B, U, Ueq, the principal values and the angles of
// the principal axes with a, b and c against cctbx and numpy.
TEST_F(TabrixADPTest, EveryCctbxTensorInEachForm) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_adp.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = tabrix_test::Table_Fields(line);
    ASSERT_EQ(f.size(), 9u) << line;
    ++rows;
    const std::vector<float> cell = Split(f[0]);
    Cell({cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    const Lines l = Therm(Kind(f[1]), Split(f[2]));
    const auto near = [&](const std::vector<float>& got, const std::vector<float>& want, float tol, const char* what) {
      ASSERT_EQ(got.size(), want.size()) << what << ": " << line;
      for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " " << k << ": " << line;
    };
    near(Numbers(l, "   >> Beta_ij:"), Split(f[3]), 1.1e-5f, "beta");
    near(Numbers(l, "   >> B_ij (A2):"), Split(f[4]), 1.1e-5f, "B");
    near(Numbers(l, "   >> U_ij (A2):"), Split(f[5]), 1.1e-5f, "U");
    near(Numbers(l, "   >> Ueq  (A2):"), Split(f[6]), 1.1e-5f, "Ueq");
    // The principal axes in the diagonaliser's order; an axis has two senses, so the angles are folded.
    std::vector<Axis> axes = Axes(l);
    ASSERT_EQ(axes.size(), 3u) << line;
    std::sort(axes.begin(), axes.end(), [](const Axis& a, const Axis& b) { return a.rms < b.rms; });
    const std::vector<float> values = Split(f[7]), angles = Split(f[8]);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(axes[i].rms * axes[i].rms, values[i], 2e-6f) << "principal " << i << ": " << line;
      for (std::size_t k = 0; k < 3; ++k) {
        const float a = axes[i].angles[k] > 90.f ? 180.f - axes[i].angles[k] : axes[i].angles[k];
        EXPECT_NEAR(a, angles[3 * i + k], 0.02f) << i << k << ": " << line;
      }
    }
    // The mean-square line: largest, middle, smallest.
    const auto title = std::find(l.begin(), l.end(), "       Principal mean square atomic displacements U");
    ASSERT_TRUE(title != l.end() && title + 1 != l.end()) << line;
    const std::vector<float> ms = Split(*(title + 1));
    ASSERT_EQ(ms.size(), 3u) << line;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(ms[i], values[2 - i], 1.1e-5f) << i << ": " << line;
  }
  EXPECT_EQ(rows, 36);
}

}  // namespace
