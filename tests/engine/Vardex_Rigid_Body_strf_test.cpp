// The rigid-body structure factor against the nuclear kernel on the same atoms written out (anglesite PbSO4 with
// its sulfate as one group; a monoclinic TLS group against explicit anisotropic atoms), and its derivatives
// against central differences of the group parameters, in an oblique cell with anomalous scattering.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RB = Vardex_Rigid_Body;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace NS = Vardex_Nuclear_Structure_Factor;
using vx::rt::M3;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

struct Free_Atom {
  const char* label;
  int species;
  double x[3];
  double biso, occ;
};

// Anglesite, P n m a (a 8.482, b 5.398, c 6.959).
const std::vector<Free_Atom> Anglesite{{"Pb", 1, {0.1879, 0.25, 0.1667}, 1.2, 0.5},
                                       {"S", 2, {0.0633, 0.25, 0.6842}, 0.6, 0.5},
                                       {"O1", 3, {0.9082, 0.25, 0.5952}, 1.5, 0.5},
                                       {"O2", 3, {0.1935, 0.25, 0.5435}, 1.5, 0.5},
                                       {"O3", 3, {0.0810, 0.0272, 0.8086}, 1.3, 1.0}};

class Rigid_Body_Strf : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::allocate_kernel_arrays();
    RD::Set_Control_Defaults();
    RB::Reset_Rigid_Body_Variables();
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Banner_Done = true;
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Ort_Written = true;
    RD::Run.Codes_Decoded = RD::L_True;
    RD::Phase_Pattern(1, 1).Irf = 0;
    RD::Phase_Pattern(1, 1).Jtyp = 0;
    RD::Pattern(1).Nsc = 0;
    // Pb with dispersion, S, O: form factors of four Gaussians and a constant.
    const double coefs[3][9] = {{31.06, 0.69, 13.06, 2.36, 18.44, 8.62, 5.97, 47.26, 13.41},
                                {6.905, 1.468, 5.203, 22.22, 1.438, 0.254, 1.586, 56.17, 0.867},
                                {3.049, 13.28, 2.287, 5.701, 1.546, 0.324, 0.867, 32.91, 0.251}};
    const double fpp[3] = {8.5, 0.56, 0.03};
    for (int k = 1; k <= 3; ++k) {
      SD::Species_Slot& s = RD::Pattern(1).Scat(k);
      for (int i = 1; i <= 9; ++i) s.Table(i) = static_cast<float>(coefs[k - 1][i - 1]);
      s.Value1 = k == 1 ? -4.1f : 0.3f;
      s.Value2 = static_cast<float>(fpp[k - 1]);
    }
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count(1) = 3;
    dir_ = std::filesystem::temp_directory_path() / ("vx_rigid_strf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    RB::Reset_Rigid_Body_Variables();
    RD::Set_Control_Defaults();
    D::Deallocate_Arrays();
    std::filesystem::remove_all(dir_);
  }

  void set_cell(float a, float b, float c, float beta) {
    ORVL_Cell_Metrics::Cell_Type cell;
    ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{90.0f, beta, 90.0f}, cell, "A");
    RD::Phase_Cell(1) = cell;
    RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  }
  void set_group(const std::string& symbol) {
    RD::Phase_Record& ph = RD::Phase(1);
    CS::Set_SpaceGroup(symbol, ph.SpG);
    ASSERT_FALSE(CS::Symmetry_Error) << symbol;
    ph.Nsym = ph.SpG.Reduced_Operator_Count;
    Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, symbol, D::NMAGM);
  }
  void put_free(int row, const Free_Atom& a) {
    RD::Control_Atom_Record& at = RD::Atoms(row);
    at = RD::Control_Atom_Record{};
    at.Atom = a.label;
    at.Typ = a.species == 1 ? "PB" : a.species == 2 ? "S" : "O";
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::X + k) = static_cast<float>(a.x[k]);
    at.Val(RD::atom::Biso) = static_cast<float>(a.biso);
    at.Val(RD::atom::Occ) = static_cast<float>(a.occ);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(row, 1) = a.species;
  }
  float rigid(const V3<float>& h, float s2, int nat) {
    float f2 = 0.0f;
    const RD::Phase_Record& ph = RD::Phase(1);
    vxtest::CaptureUnit(dir_, 7, [&] {
      engine_test::Screen_Capture screen;
      RB::Strf_Rigid_Body(1, 1, 1, ph.Nsym, nat, 0, ph.Cen, h, s2, f2);
    });
    return f2;
  }
  float nuclear(const V3<float>& h, float s2, int nat, int offset) {
    float f2 = 0.0f;
    const RD::Phase_Record& ph = RD::Phase(1);
    NS::Strf_Nuclear(1, 1, 1, ph.Nsym, nat, offset, ph.Cen, h, s2, f2);
    return f2;
  }
  std::filesystem::path dir_;
};

// Internal spherical coordinates of a fractional point in the frame of a group at origin x0 with angles
// theta, phi, chi: the set-up rebuilds x from them.
V3<float> internal_of(const M3<float>& o, const V3<float>& x, const V3<float>& x0, double th, double ph, double ch) {
  const double ct = std::cos(th), st = std::sin(th), cp = std::cos(ph), sp = std::sin(ph), cc = std::cos(ch),
               sc = std::sin(ch);
  // M = Rz(ph) Ry(th) Rz(ch), rows.
  const double rz1[3][3] = {{cp, -sp, 0}, {sp, cp, 0}, {0, 0, 1}};
  const double ry[3][3] = {{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}};
  const double rz2[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
  double t[3][3] = {}, m[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) t[i][j] += rz1[i][k] * ry[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += t[i][k] * rz2[k][j];
  double c[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) c[i] += static_cast<double>(o(i + 1, k + 1)) * static_cast<double>(x(k + 1) - x0(k + 1));
  double l[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) l[i] += m[k][i] * c[k];
  const double r = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  return V3<float>{static_cast<float>(r), static_cast<float>(std::acos(l[2] / r)),
                   static_cast<float>(std::atan2(l[1], l[0]))};
}

// The sulfate of anglesite as one standard group: S first (the origin), O1, O2, O3 by spherical coordinates.
void put_sulfate_group(const M3<float>& o, double th, double ph, double ch, V3<float> origin_shift = {}) {
  const V3<float> xs{0.0633f, 0.25f, 0.6842f};
  for (int j = 1; j <= 4; ++j) {
    const Free_Atom& a = Anglesite[static_cast<size_t>(j)];
    RD::Control_Atom_Record& at = RD::Atoms(1 + j);
    at = RD::Control_Atom_Record{};
    at.Atom = j == 1 ? "S1" : "S" + std::to_string(j);
    at.Typ = j == 1 ? "S" : "O";
    at.Val(RD::atom::Biso) = static_cast<float>(a.biso);
    at.Val(RD::atom::Occ) = static_cast<float>(a.occ);
    const V3<float> x{static_cast<float>(a.x[0]), static_cast<float>(a.x[1]), static_cast<float>(a.x[2])};
    const V3<float> q = j == 1 ? V3<float>{} : internal_of(o, x, xs, th, ph, ch);
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_R + k) = q(k + 1);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(1 + j, 1) = a.species;
    if (j == 1) {
      at.Val(RD::atom::Rigid_P6) = 1.0f;
      at.Val(RD::atom::Rigid_Theta) = static_cast<float>(th);
      at.Val(RD::atom::Rigid_Phi) = static_cast<float>(ph);
      at.Val(RD::atom::Rigid_Chi) = static_cast<float>(ch);
      for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_X0 + k) = xs(k + 1) + origin_shift(k + 1);
    }
  }
}

const std::vector<std::array<int, 3>> Reflections{{1, 0, 1}, {0, 1, 1}, {2, 1, 0}, {1, 1, 1}, {0, 2, 0},
                                                  {2, 0, 2}, {1, 2, 1}, {3, 1, 2}, {4, 0, 1}, {2, 3, 3}};

float s2_of(const ORVL_Cell_Metrics::Cell_Type& cell, const std::array<int, 3>& h) {
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[static_cast<size_t>(i)] * static_cast<double>(cell.GR(i + 1, j + 1)) * h[static_cast<size_t>(j)];
  return static_cast<float>(q / 4.0);
}

V3<float> hv(const std::array<int, 3>& h) {
  return V3<float>{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

TEST_F(Rigid_Body_Strf, SulfateGroupGivesTheExplicitPhase) {
  set_cell(8.482f, 5.398f, 6.959f, 90.0f);
  set_group("P n m a");
  // Rows 1-5 the rigid-body phase (Pb free, the sulfate a group), rows 11-15 the same atoms written out.
  put_free(1, Anglesite[0]);
  put_sulfate_group(RD::Phase_Setup_Values(1).Cr_Orth, 50 * Deg, 20 * Deg, -35 * Deg);
  for (size_t j = 0; j < Anglesite.size(); ++j) put_free(11 + static_cast<int>(j), Anglesite[j]);
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    const float fr = rigid(hv(h), s2, 5);
    const float fn = nuclear(hv(h), s2, 5, 10);
    EXPECT_NEAR(fr, fn, 1.0e-5f * std::max(fn, 1.0f)) << h[0] << " " << h[1] << " " << h[2];
  }
  // The lean kernel of the annealing, on its own set-up, gives the same intensities.
  RB::Start_Cycle(RB::Setup_Cycle + 1);
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    float fast = 0.0f;
    RB::Strf_Rigid_Body_Fast(1, 1, 1, RD::Phase(1).Nsym, 5, 0, RD::Phase(1).Cen, hv(h), s2, fast);
    const float fn = nuclear(hv(h), s2, 5, 10);
    EXPECT_NEAR(fast, fn, 1.0e-5f * std::max(fn, 1.0f)) << "fast " << h[0] << " " << h[1] << " " << h[2];
  }
  // The group put the oxygens where the explicit phase has them.
  for (int j = 2; j <= 5; ++j)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(RD::Atoms(j).Val(RD::atom::X + k), RD::Atoms(10 + j).Val(RD::atom::X + k), 2.0e-6f) << j << k;
}

// cctbx's structure factors of the same anglesite model (tools/engine_fixtures/make_anglesite_cctbx_reference.py):
// the sulfate as one group gives them within single-precision noise: |F| within 2e-6 of the largest |F|, the
// rounding of float sums of terms up to that size (weak reflections cannot be held to a relative bound).
TEST_F(Rigid_Body_Strf, SulfateGroupGivesCctbxStructureFactors) {
  set_cell(8.482f, 5.398f, 6.959f, 90.0f);
  set_group("P n m a");
  put_free(1, Anglesite[0]);
  put_sulfate_group(RD::Phase_Setup_Values(1).Cr_Orth, 50 * Deg, 20 * Deg, -35 * Deg);
  struct Reference {
    std::array<int, 3> h;
    double s2, f2;
  };
  std::vector<Reference> refs;
  double f_max = 0;
  for (const std::string& line : vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/engine/anglesite_cctbx_f2.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    Reference r{};
    w >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.f2;
    ASSERT_FALSE(w.fail()) << line;
    refs.push_back(r);
    f_max = std::max(f_max, std::sqrt(r.f2));
  }
  ASSERT_EQ(refs.size(), 179u);
  for (const Reference& r : refs) {
    const float s2 = s2_of(RD::Phase(1).Cell, r.h);
    ASSERT_NEAR(s2, r.s2, 1.0e-6 * r.s2);
    const double fr = rigid(hv(r.h), s2, 5);
    EXPECT_NEAR(std::sqrt(fr), std::sqrt(r.f2), 2.0e-6 * f_max) << r.h[0] << " " << r.h[1] << " " << r.h[2];
  }
}

// Hand-computable cases in P 1, cubic a 10, h (1 0 0), point scatterers (f 1, no displacement): a free atom at
// the origin and a one-atom group, so that F^2 = 2 + 2 cos(2 pi x) with x the group atom's coordinate.
// - the group atom at x = 1/8: F^2 = 2 + sqrt 2 = 3.414214, dF^2/dXo = -2 pi sqrt 2 = -8.885766;
// - the group atom 1.5 A from the origin, 30 degrees from a in the ab plane: F^2 = 3.369975 and, turning it about
//   c by the group's phi or chi, dF^2/d angle = +0.686647 per radian;
// - a one-atom TLS group with T = 0.01 I A^2 and no L, S: beta11 = 2 pi^2 0.01 / 100 = 0.00197392, so that
//   |F(1 0 0)| = exp(-0.00197392) and |F(1 1 0)| = exp(-2 x 0.00197392) = 0.996060.
TEST_F(Rigid_Body_Strf, PointScatterersGiveTheirClosedForms) {
  set_cell(10.0f, 10.0f, 10.0f, 90.0f);
  set_group("P 1");
  RD::Phase(1).Multiplicity = 1;
  RD::Phase(1).Multiplicity_R = 1.0f;
  RD::Phase(1).Cen = 1;
  auto point = [](int row, const char* label, float p6) {
    RD::Control_Atom_Record& at = RD::Atoms(row);
    at = RD::Control_Atom_Record{};
    at.Atom = label;
    at.Typ = "C";
    at.Val(RD::atom::Occ) = 1.0f;
    at.Val(RD::atom::Rigid_P6) = p6;
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(row, 1) = 0;
  };
  auto refine = [](int row, int col, int n) {
    RD::Atoms(row).Num(col) = n;
    RD::Atoms(row).Code(col) = 1.0f;
  };
  const V3<float> h100{1, 0, 0};
  const float s2 = 0.25f / 100.0f;
  {
    point(1, "C", 0.0f);
    point(2, "C1", 1.0f);
    RD::Atoms(2).Val(RD::atom::Rigid_X0) = 0.125f;
    refine(2, RD::atom::Rigid_X0, 1);
    RD::Run.N_Refined = 1;
    D::DERIV.fill_zero();
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    EXPECT_NEAR(rigid(h100, s2, 2), 3.414214f, 2.0e-6f);
    EXPECT_NEAR(D::DERIV(1), -8.885766f, 2.0e-5f);
  }
  {
    point(2, "C1", 1.0f);
    RD::Atoms(2).Val(RD::atom::Rigid_R) = 1.5f;
    RD::Atoms(2).Val(RD::atom::Rigid_The) = static_cast<float>(90 * Deg);
    RD::Atoms(2).Val(RD::atom::Rigid_Phi11) = static_cast<float>(30 * Deg);
    refine(2, RD::atom::Rigid_Phi, 1);
    refine(2, RD::atom::Rigid_Chi, 2);
    RD::Run.N_Refined = 2;
    D::DERIV.fill_zero();
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    EXPECT_NEAR(rigid(h100, s2, 2), 3.369975f, 2.0e-6f);
    EXPECT_NEAR(D::DERIV(1), 0.686647f, 2.0e-6f);
    EXPECT_NEAR(D::DERIV(2), 0.686647f, 2.0e-6f);
  }
  {
    RD::Run.N_Refined = 0;
    point(1, "C1", 5.0f);
    for (int k = 0; k < 3; ++k) RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + k) = 0.01f;
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    EXPECT_NEAR(-std::log(std::sqrt(rigid(h100, s2, 1))), 0.00197392f, 2.0e-8f);
    EXPECT_NEAR(std::sqrt(rigid(V3<float>{1, 1, 0}, 2.0f * s2, 1)), 0.996060f, 1.0e-6f);
  }
}

// The intensity of the rigid-body phase as a function of one atom-table value, the set-up rebuilt each time (passes
// times: a reference atom in a later group is placed by the pass before, so a chain of them takes a pass per link
// to reach the places that follow from the values).
float intensity_at(Rigid_Body_Strf& t, int row, int col, float value, const std::array<int, 3>& h, float s2, int nat,
                   int passes = 1) {
  const float old = RD::Atoms(row).Val(col);
  RD::Atoms(row).Val(col) = value;
  const int refined = RD::Run.N_Refined;
  RD::Run.N_Refined = 0;
  (void)t;
  float f2 = 0.0f;
  for (int pass = 1; pass <= passes; ++pass) {
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    vxtest::CaptureUnit(std::filesystem::temp_directory_path(), 7, [&] {
      engine_test::Screen_Capture screen;
      RB::Strf_Rigid_Body(1, 1, 1, RD::Phase(1).Nsym, nat, 0, RD::Phase(1).Cen, hv(h), s2, f2);
    });
  }
  RD::Run.N_Refined = refined;
  RD::Atoms(row).Val(col) = old;
  return f2;
}

TEST_F(Rigid_Body_Strf, GroupDerivativesEqualCentralDifferencesInAnObliqueCell) {
  set_cell(7.1f, 5.9f, 8.3f, 104.0f);
  set_group("P 21/c");
  // A free Pb atom; a standard group (spherical, Cartesian and cylindrical atoms); a satellite on its third atom.
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  RD::Atoms(1).N_t = 2;
  RD::Atoms(1).Val(RD::atom::Beta11) = 0.004f;
  RD::Atoms(1).Val(RD::atom::Beta13) = 0.001f;
  struct Row {
    const char* label;
    int species;
    float p6;
    float q[3];
    int kind;
    float p16 = 0.0f;
  };
  const std::vector<Row> rows{{"S1", 2, 1.0f, {0, 0, 0}, 0},
                              {"S2", 3, 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                              {"S3", 3, 0.0f, {0.9f, -0.7f, 1.2f}, 1},
                              {"S4", 3, 0.0f, {1.4f, 2.2f, -0.6f}, 2},
                              {"O1", 3, 2.01f, {0, 0, 0}, 0, 4.0f},
                              {"O2", 2, 0.0f, {1.3f, 0.8f, 2.0f}, 0}};
  for (size_t j = 0; j < rows.size(); ++j) {
    const int row = 2 + static_cast<int>(j);
    RD::Control_Atom_Record& at = RD::Atoms(row);
    at = RD::Control_Atom_Record{};
    at.Atom = rows[j].label;
    at.Typ = rows[j].species == 2 ? "S" : "O";
    at.Val(RD::atom::Biso) = 0.8f;
    at.Val(RD::atom::Occ) = 1.0f;
    at.Val(RD::atom::Rigid_P6) = rows[j].p6;
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_R + k) = rows[j].q[k];
    at.Mag = rows[j].kind;
    at.Val(RD::atom::Rigid_Sat) = rows[j].p16;
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(row, 1) = rows[j].species;
  }
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  RD::Atoms(2).Val(RD::atom::Rigid_X0) = 0.31f;
  RD::Atoms(2).Val(RD::atom::Rigid_X0 + 1) = 0.42f;
  RD::Atoms(2).Val(RD::atom::Rigid_X0 + 2) = 0.27f;
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = 0.5f;
  // Every parameter refined, one number each.
  struct Param {
    int row, col;
    const char* what;
  };
  const std::vector<Param> params{
      {1, RD::atom::X, "free x"},          {1, RD::atom::Beta13, "free beta13"},
      {1, RD::atom::Biso, "free Biso"},    {3, RD::atom::Occ, "group Occ"},
      {2, RD::atom::Rigid_X0, "origin x"}, {2, RD::atom::Rigid_X0 + 2, "origin z"},
      {2, RD::atom::Rigid_Theta, "theta"}, {2, RD::atom::Rigid_Phi, "phi"},
      {2, RD::atom::Rigid_Chi, "chi"},     {3, RD::atom::Rigid_R, "spherical r"},
      {3, RD::atom::Rigid_The, "spherical theta"}, {3, RD::atom::Rigid_Phi11, "spherical phi"},
      {4, RD::atom::Rigid_R, "Cartesian x"},       {4, RD::atom::Rigid_Phi11, "Cartesian z"},
      {5, RD::atom::Rigid_R, "cylindrical rho"},   {5, RD::atom::Rigid_The, "cylindrical phi"},
      {6, RD::atom::Rigid_Chi, "satellite chi"},   {7, RD::atom::Rigid_The, "satellite atom theta"}};
  for (size_t p = 0; p < params.size(); ++p) {
    RD::Atoms(params[p].row).Num(params[p].col) = static_cast<int>(p) + 1;
    RD::Atoms(params[p].row).Code(params[p].col) = 1.0f;
  }
  RD::Run.N_Refined = static_cast<int>(params.size());
  const int nat = 7;
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    D::DERIV.fill_zero();
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    const float f0 = rigid(hv(h), s2, nat);
    std::vector<float> analytic;
    for (size_t p = 0; p < params.size(); ++p) analytic.push_back(D::DERIV(static_cast<int>(p) + 1));
    // Weak reflections are small differences of large sums: their central differences are rounding noise.
    if (f0 < 1000.0f) continue;
    for (size_t p = 0; p < params.size(); ++p) {
      const Param& q = params[p];
      const float v = RD::Atoms(q.row).Val(q.col);
      const float step = q.col == RD::atom::Rigid_X0 || q.col == RD::atom::Rigid_X0 + 2 || q.col == RD::atom::X
                             ? 1.0e-3f
                         : q.col == RD::atom::Beta13 ? 2.0e-4f
                                                     : 5.0e-3f;
      const double fp = intensity_at(*this, q.row, q.col, v + step, h, s2, nat);
      const double fm = intensity_at(*this, q.row, q.col, v - step, h, s2, nat);
      const double numeric = (fp - fm) / (2.0 * static_cast<double>(step));
      // The single-precision rounding of f2 over the step bounds what the difference can tell.
      const double noise = 4.0 * 1.2e-7 * static_cast<double>(f0) / static_cast<double>(step);
      EXPECT_NEAR(static_cast<double>(analytic[p]), numeric, 1.0e-3 * std::max(std::fabs(numeric), 1.0) + noise)
          << q.what << " at " << h[0] << " " << h[1] << " " << h[2] << " (f2 " << f0 << ")";
    }
  }
}

// One rigid-body atom row: label, species (2 S, 3 O), mass symbol, P6, the three internal values, KIND, P16.
struct Group_Row {
  const char* label;
  int species;
  const char* typ;
  float p6;
  float q[3];
  int kind;
  float p16 = 0.0f;
};

void put_group_rows(int first_row, const std::vector<Group_Row>& rows) {
  for (size_t j = 0; j < rows.size(); ++j) {
    const int row = first_row + static_cast<int>(j);
    RD::Control_Atom_Record& at = RD::Atoms(row);
    at = RD::Control_Atom_Record{};
    at.Atom = rows[j].label;
    at.Typ = rows[j].typ;
    at.Val(RD::atom::Biso) = 0.8f;
    at.Val(RD::atom::Occ) = 1.0f;
    at.Val(RD::atom::Rigid_P6) = rows[j].p6;
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_R + k) = rows[j].q[k];
    at.Mag = rows[j].kind;
    at.Val(RD::atom::Rigid_Sat) = rows[j].p16;
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(row, 1) = rows[j].species;
  }
}

struct Refined_Value {
  int row, col;
  const char* what;
};

// The reciprocal-metric coefficients A to F of a cell (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk).
std::array<double, 6> metric_of(const ORVL_Cell_Metrics::Cell_Type& cell) {
  return {cell.GR(1, 1), cell.GR(2, 2), cell.GR(3, 3), 2.0 * static_cast<double>(cell.GR(2, 3)),
          2.0 * static_cast<double>(cell.GR(1, 3)), 2.0 * static_cast<double>(cell.GR(1, 2))};
}

// The phase's cell (x along a, as the engine builds it) made from the metric coefficients m.
void set_metric(const std::array<double, 6>& m) {
  const double g[3][3] = {{m[0], m[5] / 2, m[4] / 2}, {m[5] / 2, m[1], m[3] / 2}, {m[4] / 2, m[3] / 2, m[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) + g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  double d[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      d[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  const double a = std::sqrt(d[0][0]), b = std::sqrt(d[1][1]), c = std::sqrt(d[2][2]);
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(
      V3<float>{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)},
      V3<float>{static_cast<float>(std::acos(d[1][2] / (b * c)) / Deg), static_cast<float>(std::acos(d[0][2] / (a * c)) / Deg),
                static_cast<float>(std::acos(d[0][1] / (a * b)) / Deg)},
      cell, "A");
  RD::Phase_Cell(1) = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
}

// Every value refined with a number of its own, and the six metric coefficients of the cell after them; the
// analytic derivatives of the strong reflections against central differences of the intensity, the set-up
// rebuilt at each step. The cell's analytic derivative is F^2's slope in s2 times ds2/dA_j plus its derivative at
// fixed s2; its central difference changes the cell and s2 with it. `before` runs ahead of every evaluation.
void expect_central_differences(Rigid_Body_Strf& t, const std::vector<Refined_Value>& params, int nat, int passes = 1,
                                const std::function<void()>& before = [] {}) {
  for (size_t p = 0; p < params.size(); ++p) {
    RD::Atoms(params[p].row).Num(params[p].col) = static_cast<int>(p) + 1;
    RD::Atoms(params[p].row).Code(params[p].col) = 1.0f;
  }
  const int n_cell = static_cast<int>(params.size());
  for (int j = 1; j <= 6; ++j) {
    RD::Phase_Pattern(1, 1).Num(Vardex_Run_Data::slot::Cell(j)) = n_cell + j;
    RD::Phase_Pattern(1, 1).Code(Vardex_Run_Data::slot::Cell(j)) = 1.0f;
  }
  RD::Run.N_Refined = n_cell + 6;
  const ORVL_Cell_Metrics::Cell_Type cell0 = RD::Phase(1).Cell;
  const std::array<double, 6> m0 = metric_of(cell0);
  const char* metric_names[6] = {"metric A", "metric B", "metric C", "metric D", "metric E", "metric F"};
  int checked = 0;
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    before();
    if (passes > 1) intensity_at(t, 1, RD::atom::Occ, RD::Atoms(1).Val(RD::atom::Occ), h, s2, nat, passes - 1);
    D::DERIV.fill_zero();
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    float f0 = 0.0f;
    vxtest::CaptureUnit(std::filesystem::temp_directory_path(), 7, [&] {
      engine_test::Screen_Capture screen;
      RB::Strf_Rigid_Body(1, 1, 1, RD::Phase(1).Nsym, nat, 0, RD::Phase(1).Cen, hv(h), s2, f0);
    });
    std::vector<float> analytic;
    for (size_t p = 0; p < params.size(); ++p) analytic.push_back(D::DERIV(static_cast<int>(p) + 1));
    const double slope_s2 = RB::dF2_dS2;
    double at_fixed_s2[6];
    for (int j = 0; j < 6; ++j) at_fixed_s2[j] = RB::dF2_dMetric(j + 1);
    if (f0 < 1000.0f) continue;
    ++checked;
    for (size_t p = 0; p < params.size(); ++p) {
      const Refined_Value& q = params[p];
      const float v = RD::Atoms(q.row).Val(q.col);
      const bool fractional = q.col == RD::atom::X || q.col == RD::atom::Z ||
                              (q.col >= RD::atom::Rigid_X0 && q.col <= RD::atom::Rigid_X0 + 2);
      const float step = fractional ? 1.0e-3f : 5.0e-3f;
      before();
      const double fp = intensity_at(t, q.row, q.col, v + step, h, s2, nat, passes);
      before();
      const double fm = intensity_at(t, q.row, q.col, v - step, h, s2, nat, passes);
      const double numeric = (fp - fm) / (2.0 * static_cast<double>(step));
      const double noise = 4.0 * 1.2e-7 * static_cast<double>(f0) / static_cast<double>(step);
      EXPECT_NEAR(static_cast<double>(analytic[p]), numeric, 1.0e-3 * std::max(std::fabs(numeric), 1.0) + noise)
          << q.what << " at " << h[0] << " " << h[1] << " " << h[2] << " (f2 " << f0 << ")";
    }
    const double dq[6] = {static_cast<double>(h[0] * h[0]), static_cast<double>(h[1] * h[1]),
                          static_cast<double>(h[2] * h[2]), static_cast<double>(h[1] * h[2]),
                          static_cast<double>(h[0] * h[2]), static_cast<double>(h[0] * h[1])};
    const double scale[6] = {m0[0], m0[1], m0[2], std::sqrt(m0[1] * m0[2]), std::sqrt(m0[0] * m0[2]),
                             std::sqrt(m0[0] * m0[1])};
    double gradient[6];
    for (int j = 0; j < 6; ++j) gradient[j] = slope_s2 * dq[j] / 4.0 + at_fixed_s2[j];
    for (int j = 0; j < 6; ++j) {
      // Differences at two steps (2% and 1% of the coefficient's size), extrapolated (Richardson) to remove their h^2
      // error, which the steep exponents of TLS atoms make large against small coefficients; the float cell takes each step
      // with some rounding in the other coefficients too, so the analytic change is that of every coefficient the
      // cell took, extrapolated alike.
      double numeric_at[2] = {}, analytic_at[2] = {}, step_at[2] = {};
      for (int half = 0; half < 2; ++half) {
        double f[2] = {};
        std::array<double, 6> taken[2];
        for (int side = 0; side < 2; ++side) {
          std::array<double, 6> m = m0;
          m[static_cast<size_t>(j)] += (side == 0 ? 1.0 : -1.0) * (half == 0 ? 2.0e-2 : 1.0e-2) * scale[j];
          set_metric(m);
          taken[side] = metric_of(RD::Phase(1).Cell);
          before();
          f[side] = intensity_at(t, 1, RD::atom::Occ, RD::Atoms(1).Val(RD::atom::Occ), h, s2_of(RD::Phase(1).Cell, h), nat,
                                 passes);
        }
        const double step = taken[0][static_cast<size_t>(j)] - taken[1][static_cast<size_t>(j)];
        double change = 0.0;
        for (int k = 0; k < 6; ++k)
          change += gradient[k] * (taken[0][static_cast<size_t>(k)] - taken[1][static_cast<size_t>(k)]);
        numeric_at[half] = (f[0] - f[1]) / step;
        analytic_at[half] = change / step;
        step_at[half] = std::fabs(step);
      }
      RD::Phase_Cell(1) = cell0;
      RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell0);
      const double numeric = (4.0 * numeric_at[1] - numeric_at[0]) / 3.0;
      const double analytic_cell = (4.0 * analytic_at[1] - analytic_at[0]) / 3.0;
      // The set-up places every atom in single precision at each step: a few units of 1e-7 of f2 in each of the four
      // values, which the difference at the smaller step takes twice over that step, the one at twice the step once,
      // and the extrapolation (4 n1 - n0) / 3 so (8 + 1) / 3 = 3 times.
      const double noise = 3.0 * 4.0 * 1.2e-7 * static_cast<double>(f0) / step_at[1];
      EXPECT_NEAR(analytic_cell, numeric, 1.0e-3 * std::max(std::fabs(numeric), 1.0) + noise)
          << metric_names[j] << " at " << h[0] << " " << h[1] << " " << h[2] << " (f2 " << f0 << ")";
    }
  }
  EXPECT_GE(checked, 3);
}

// A TLS group about its centre of mass moves the betas of its atoms with its angles and their internal
// coordinates; its satellites (one on one reference atom, one on two) take its tensors and its centre of mass.
// A standard group carries a satellite whose second reference atom is the free atom.
TEST_F(Rigid_Body_Strf, TlsAndTwoReferenceDerivativesEqualCentralDifferences) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  const float T[6] = {0.012f, 0.009f, 0.015f, 0.002f, -0.001f, 0.0015f};
  const float L[6] = {0.009f, 0.012f, 0.007f, 0.002f, 0.001f, -0.003f};
  const float S[9] = {0.004f, 0.0f, -0.001f, 0.002f, -0.003f, 0.001f, 0.0015f, -0.002f, 0.003f};
  auto& val = RD::Phase_Pattern(1, 1).Val;
  for (int k = 0; k < 6; ++k) val(RB::TLS_First_Slot + k) = T[k];
  for (int k = 0; k < 6; ++k) val(RB::TLS_First_Slot + 6 + k) = L[k];
  for (int k = 0; k < 9; ++k) val(RB::TLS_First_Slot + 12 + k) = S[k];
  put_group_rows(2, {{"S1", 2, "S", 5.01f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"S3", 3, "O", 0.0f, {0.9f, -0.7f, 1.2f}, 1},
                     {"S4", 3, "O", 0.0f, {1.4f, 2.2f, -0.6f}, 2},
                     {"O1", 3, "O", 2.01f, {0, 0, 0}, 0, 4.0f},
                     {"O2", 2, "S", 0.0f, {1.3f, 0.8f, 2.0f}, 0},
                     {"N1", 3, "N", 2.01f, {0, 0, 0}, 0, 3.05f},
                     {"N2", 3, "N", 0.0f, {1.2f, 0.6f, 1.9f}, 0},
                     {"C1", 2, "C", 1.0f, {0, 0, 0}, 0},
                     {"C2", 3, "C", 0.0f, {1.4f, 1.3f, -0.5f}, 0},
                     {"F1", 3, "F", 2.04f, {0, 0, 0}, 0, 11.01f},
                     {"F2", 3, "F", 0.0f, {1.1f, 0.9f, 0.7f}, 0}});
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) = 0.31f + 0.05f * static_cast<float>(k);
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = 0.5f;
  RD::Atoms(8).Val(RD::atom::Rigid_Chi) = -0.8f;
  RD::Atoms(10).Val(RD::atom::Rigid_Theta) = 1.2f;
  RD::Atoms(10).Val(RD::atom::Rigid_Phi) = 0.3f;
  RD::Atoms(10).Val(RD::atom::Rigid_Chi) = -0.2f;
  for (int k = 0; k < 3; ++k) RD::Atoms(10).Val(RD::atom::Rigid_X0 + k) = 0.62f - 0.07f * static_cast<float>(k);
  RD::Atoms(12).Val(RD::atom::Rigid_Chi) = 1.1f;
  expect_central_differences(*this,
                             {{2, RD::atom::Rigid_Theta, "TLS theta"},
                              {2, RD::atom::Rigid_Phi, "TLS phi"},
                              {2, RD::atom::Rigid_Chi, "TLS chi"},
                              {2, RD::atom::Rigid_X0 + 1, "TLS origin y"},
                              {3, RD::atom::Rigid_R, "TLS spherical r"},
                              {3, RD::atom::Rigid_Phi11, "TLS spherical phi (first of two references)"},
                              {4, RD::atom::Rigid_R, "TLS Cartesian x (one reference)"},
                              {4, RD::atom::Rigid_Phi11, "TLS Cartesian z (one reference)"},
                              {5, RD::atom::Rigid_The, "TLS cylindrical phi (second of two references)"},
                              {6, RD::atom::Rigid_Chi, "TLS satellite chi"},
                              {7, RD::atom::Rigid_The, "TLS satellite atom theta"},
                              {8, RD::atom::Rigid_Chi, "two-reference satellite chi"},
                              {9, RD::atom::Rigid_R, "two-reference satellite atom r"},
                              {10, RD::atom::Rigid_Theta, "group theta (first reference)"},
                              {10, RD::atom::Rigid_Phi, "group phi (first reference)"},
                              {10, RD::atom::Rigid_Chi, "group chi (first reference)"},
                              {10, RD::atom::Rigid_X0, "group origin x (first reference)"},
                              {11, RD::atom::Rigid_The, "group atom theta (first reference)"},
                              {1, RD::atom::X, "free x (second reference)"},
                              {1, RD::atom::Z, "free z (second reference)"}},
                             13);
}

// Satellites of satellites: every group up the chain moves the last one, through its reference atom and, at the
// top, through the angles of the group that orients the chain (a standard group, or the line of two references).
TEST_F(Rigid_Body_Strf, SatelliteChainDerivativesEqualCentralDifferences) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_group_rows(2, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"O1", 3, "O", 2.01f, {0, 0, 0}, 0, 3.0f},
                     {"O2", 2, "S", 0.0f, {1.3f, 0.8f, 2.0f}, 0},
                     {"N1", 3, "N", 2.02f, {0, 0, 0}, 0, 5.0f},
                     {"N2", 3, "N", 0.0f, {1.2f, 0.6f, 1.9f}, 0},
                     {"C1", 2, "C", 2.01f, {0, 0, 0}, 0, 3.01f},
                     {"C2", 3, "C", 0.0f, {1.4f, 1.3f, -0.5f}, 0},
                     {"F1", 3, "F", 2.04f, {0, 0, 0}, 0, 9.0f},
                     {"F2", 3, "F", 0.0f, {1.1f, 0.9f, 0.7f}, 0}});
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) = 0.31f + 0.05f * static_cast<float>(k);
  RD::Atoms(4).Val(RD::atom::Rigid_Chi) = 0.6f;
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = -0.8f;
  RD::Atoms(8).Val(RD::atom::Rigid_Chi) = 0.3f;
  RD::Atoms(10).Val(RD::atom::Rigid_Chi) = 1.1f;
  expect_central_differences(*this,
                             {{2, RD::atom::Rigid_Theta, "top group theta"},
                              {2, RD::atom::Rigid_Phi, "top group phi"},
                              {2, RD::atom::Rigid_Chi, "top group chi"},
                              {2, RD::atom::Rigid_X0 + 2, "top group origin z"},
                              {3, RD::atom::Rigid_R, "top group's reference atom x"},
                              {4, RD::atom::Rigid_Chi, "first satellite chi"},
                              {5, RD::atom::Rigid_Phi11, "first satellite's reference atom z"},
                              {6, RD::atom::Rigid_Chi, "satellite of a satellite chi"},
                              {8, RD::atom::Rigid_Chi, "two-reference satellite chi"},
                              {9, RD::atom::Rigid_R, "two-reference satellite's reference atom x"},
                              {10, RD::atom::Rigid_Chi, "satellite of a two-reference satellite chi"}},
                             11);
}

// A second reference atom inside another satellite moves with that satellite and its chain, and a first one inside
// a satellite carries its two-reference satellite along: every value that moves either turns the satellite.
TEST_F(Rigid_Body_Strf, ReferenceAtomInsideASatelliteDerivativesEqualCentralDifferences) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_group_rows(2, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"O1", 3, "O", 2.01f, {0, 0, 0}, 0, 3.0f},
                     {"O2", 3, "O", 0.0f, {1.3f, 0.8f, 2.0f}, 0},
                     {"N1", 3, "N", 2.01f, {0, 0, 0}, 0, 2.05f},
                     {"N2", 3, "N", 0.0f, {1.2f, 0.6f, 1.9f}, 0},
                     {"F1", 3, "F", 2.02f, {0, 0, 0}, 0, 5.03f},
                     {"F2", 3, "F", 0.0f, {1.1f, 0.9f, 0.7f}, 0}});
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) = 0.3f + 0.04f * static_cast<float>(k);
  RD::Atoms(4).Val(RD::atom::Rigid_Chi) = 0.6f;
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = -0.8f;
  RD::Atoms(8).Val(RD::atom::Rigid_Chi) = 0.4f;
  expect_central_differences(*this,
                             {{2, RD::atom::Rigid_Theta, "top group theta"},
                              {2, RD::atom::Rigid_Chi, "top group chi"},
                              {2, RD::atom::Rigid_X0, "top group origin x"},
                              {3, RD::atom::Rigid_R, "top group's reference atom r"},
                              {4, RD::atom::Rigid_Chi, "chi of the satellite holding the reference atoms"},
                              {5, RD::atom::Rigid_R, "reference atom inside a satellite r"},
                              {5, RD::atom::Rigid_Phi11, "reference atom inside a satellite phi"},
                              {6, RD::atom::Rigid_Chi, "satellite on a second reference inside a satellite chi"},
                              {8, RD::atom::Rigid_Chi, "satellite on a first reference inside a satellite chi"},
                              {9, RD::atom::Rigid_The, "its atom theta"}},
                             9);
}

// Second reference atoms in later satellites: F on two references (S2 and the free Pb), C a satellite of F, then N
// on two references with its second one F1, and O on two references with its second one C2, down the chain from F.
// The turns of O and N feed the one of F, which comes after them in the phase.
// The free Pb on row 1 is the fixture's to put.
void put_later_reference_chain() {
  put_group_rows(2, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"O1", 3, "O", 2.01f, {0, 0, 0}, 0, 3.11f},
                     {"O2", 3, "O", 0.0f, {1.3f, 0.8f, 2.0f}, 0},
                     {"N1", 3, "N", 2.01f, {0, 0, 0}, 0, 2.08f},
                     {"N2", 3, "N", 0.0f, {1.2f, 0.6f, 1.9f}, 0},
                     {"F1", 3, "F", 2.01f, {0, 0, 0}, 0, 3.01f},
                     {"F2", 3, "F", 0.0f, {1.1f, 0.9f, 0.7f}, 0},
                     {"C1", 2, "C", 2.04f, {0, 0, 0}, 0, 9.0f},
                     {"C2", 3, "C", 0.0f, {1.4f, 1.3f, -0.5f}, 0}});
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) = 0.3f + 0.04f * static_cast<float>(k);
  RD::Atoms(4).Val(RD::atom::Rigid_Chi) = 0.6f;
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = -0.8f;
  RD::Atoms(8).Val(RD::atom::Rigid_Chi) = 0.4f;
  RD::Atoms(10).Val(RD::atom::Rigid_Chi) = 1.1f;
}

// What moves a reference atom in a later satellite turns the satellites that hang on it: every value's derivative
// against central differences of the intensity, the set-up run until the places follow from the values.
TEST_F(Rigid_Body_Strf, ReferenceAtomInALaterSatelliteDerivativesEqualCentralDifferences) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_later_reference_chain();
  expect_central_differences(*this,
                             {{2, RD::atom::Rigid_Theta, "top group theta"},
                              {2, RD::atom::Rigid_Chi, "top group chi"},
                              {2, RD::atom::Rigid_X0 + 1, "top group origin y"},
                              {3, RD::atom::Rigid_R, "first references' atom r"},
                              {1, RD::atom::X, "free x (F's second reference)"},
                              {1, RD::atom::Z, "free z (F's second reference)"},
                              {8, RD::atom::Rigid_Chi, "F chi"},
                              {9, RD::atom::Rigid_The, "F2 theta (C's reference)"},
                              {9, RD::atom::Rigid_R, "F2 r (C's reference)"},
                              {10, RD::atom::Rigid_Chi, "C chi"},
                              {11, RD::atom::Rigid_The, "C2 theta (O's second reference)"},
                              {4, RD::atom::Rigid_Chi, "O chi"},
                              {6, RD::atom::Rigid_Chi, "N chi"},
                              {7, RD::atom::Rigid_R, "N2 r"}},
                             11, 3);
}

// Least squares on intensities of the chain, the set-up run once a cycle as in a refinement (a later reference atom
// is placed by the cycle before): from values turned and shifted well away, the chain comes back to the values the
// intensities were made from, within their standard deviations (sigma 0.02 I + 1).
TEST_F(Rigid_Body_Strf, ReferenceAtomInALaterSatelliteRefinesBackWithinItsDeviations) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_later_reference_chain();
  const int nat = 11;
  const std::vector<Refined_Value> params{{2, RD::atom::Rigid_Theta, "top group theta"},
                                          {2, RD::atom::Rigid_Chi, "top group chi"},
                                          {1, RD::atom::X, "free x"},
                                          {8, RD::atom::Rigid_Chi, "F chi"},
                                          {9, RD::atom::Rigid_R, "F2 r"},
                                          {10, RD::atom::Rigid_Chi, "C chi"},
                                          {11, RD::atom::Rigid_The, "C2 theta"},
                                          {4, RD::atom::Rigid_Chi, "O chi"},
                                          {6, RD::atom::Rigid_Chi, "N chi"}};
  const int np = static_cast<int>(params.size());
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> obs, s2s;
  for (int h = -3; h <= 3; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = 0; l <= 4; ++l) {
        if (h * h + k * k + l * l == 0) continue;
        const std::array<int, 3> r{h, k, l};
        hkl.push_back(r);
        s2s.push_back(s2_of(RD::Phase(1).Cell, r));
        obs.push_back(intensity_at(*this, 1, RD::atom::Occ, 1.0f, r, s2s.back(), nat, 3));
      }
  std::vector<float> truth;
  for (const Refined_Value& q : params) truth.push_back(RD::Atoms(q.row).Val(q.col));
  const float start[9] = {0.06f, -0.05f, 0.004f, 0.07f, -0.05f, 0.06f, -0.07f, 0.05f, -0.06f};
  for (int p = 0; p < np; ++p) {
    RD::Atoms(params[static_cast<size_t>(p)].row).Val(params[static_cast<size_t>(p)].col) += start[p];
    RD::Atoms(params[static_cast<size_t>(p)].row).Num(params[static_cast<size_t>(p)].col) = p + 1;
    RD::Atoms(params[static_cast<size_t>(p)].row).Code(params[static_cast<size_t>(p)].col) = 1.0f;
  }
  RD::Run.N_Refined = np;
  std::vector<double> su(static_cast<size_t>(np), 0.0);
  for (int cycle = 1; cycle <= 30; ++cycle) {
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    std::vector<std::vector<double>> n(static_cast<size_t>(np), std::vector<double>(static_cast<size_t>(2 * np + 1), 0.0));
    for (size_t r = 0; r < hkl.size(); ++r) {
      D::DERIV.fill_zero();
      const float f = rigid(hv(hkl[r]), s2s[r], nat);
      const double sigma = 0.02 * static_cast<double>(obs[r]) + 1.0;
      const double w = 1.0 / (sigma * sigma), res = static_cast<double>(obs[r]) - static_cast<double>(f);
      for (int a = 0; a < np; ++a) {
        for (int b = 0; b < np; ++b)
          n[static_cast<size_t>(a)][static_cast<size_t>(b)] +=
              w * static_cast<double>(D::DERIV(a + 1)) * static_cast<double>(D::DERIV(b + 1));
        n[static_cast<size_t>(a)][static_cast<size_t>(2 * np)] += w * static_cast<double>(D::DERIV(a + 1)) * res;
      }
    }
    // Gauss-Jordan on the normal matrix beside the unit matrix (its inverse gives the deviations) and the right side.
    for (int a = 0; a < np; ++a) n[static_cast<size_t>(a)][static_cast<size_t>(np + a)] = 1.0;
    for (int c = 0; c < np; ++c) {
      int piv = c;
      for (int r = c + 1; r < np; ++r)
        if (std::fabs(n[static_cast<size_t>(r)][static_cast<size_t>(c)]) > std::fabs(n[static_cast<size_t>(piv)][static_cast<size_t>(c)]))
          piv = r;
      std::swap(n[static_cast<size_t>(c)], n[static_cast<size_t>(piv)]);
      const double d = n[static_cast<size_t>(c)][static_cast<size_t>(c)];
      ASSERT_GT(std::fabs(d), 0.0) << "cycle " << cycle << " column " << c;
      for (double& e : n[static_cast<size_t>(c)]) e /= d;
      for (int r = 0; r < np; ++r) {
        if (r == c) continue;
        const double m = n[static_cast<size_t>(r)][static_cast<size_t>(c)];
        for (int k = 0; k <= 2 * np; ++k) n[static_cast<size_t>(r)][static_cast<size_t>(k)] -= m * n[static_cast<size_t>(c)][static_cast<size_t>(k)];
      }
    }
    for (int p = 0; p < np; ++p) {
      const Refined_Value& q = params[static_cast<size_t>(p)];
      RD::Atoms(q.row).Val(q.col) += static_cast<float>(n[static_cast<size_t>(p)][static_cast<size_t>(2 * np)]);
      su[static_cast<size_t>(p)] = std::sqrt(n[static_cast<size_t>(p)][static_cast<size_t>(np + p)]);
    }
  }
  for (int p = 0; p < np; ++p) {
    const Refined_Value& q = params[static_cast<size_t>(p)];
    // The start lies many deviations away; the end within one.
    EXPECT_GT(std::fabs(start[p]), 5.0 * su[static_cast<size_t>(p)]) << q.what;
    EXPECT_LT(std::fabs(static_cast<double>(RD::Atoms(q.row).Val(q.col) - truth[static_cast<size_t>(p)])), su[static_cast<size_t>(p)])
        << q.what << " su " << su[static_cast<size_t>(p)];
  }
}

// A satellite on two reference atoms whose second one hangs from the satellite itself (N2 of N, on O2 of O, is the
// second reference of O) turns in a circle: it takes that atom's place as the atom table holds it when it is set up,
// and its turn is derived through its first reference atom alone. The derivatives of what moves the circle (N's chi,
// its distance to O2, O's chi) and of the free atom equal central differences with N2's place in the table held.
TEST_F(Rigid_Body_Strf, SatelliteOfACircleIsDerivedWithItsSecondReferenceHeld) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_group_rows(2, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"O1", 3, "O", 2.01f, {0, 0, 0}, 0, 3.07f},
                     {"O2", 3, "O", 0.0f, {1.3f, 0.8f, 2.0f}, 0},
                     {"N1", 3, "N", 2.02f, {0, 0, 0}, 0, 5.0f},
                     {"N2", 3, "N", 0.0f, {1.2f, 0.6f, 1.9f}, 0}});
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(6).Val(RD::atom::Rigid_Chi) = -0.8f;
  // One set-up places N2; every evaluation starts from that table.
  const float s2 = s2_of(RD::Phase(1).Cell, {1, 1, 1});
  intensity_at(*this, 1, RD::atom::Occ, 1.0f, {1, 1, 1}, s2, 7);
  const V3<float> n2{RD::Atoms(7).Val(RD::atom::X), RD::Atoms(7).Val(RD::atom::Y), RD::Atoms(7).Val(RD::atom::Z)};
  expect_central_differences(*this,
                             {{6, RD::atom::Rigid_Chi, "N chi"},
                              {7, RD::atom::Rigid_R, "N2 distance"},
                              {4, RD::atom::Rigid_Chi, "O chi"},
                              {2, RD::atom::Rigid_X0 + 1, "S origin y"},
                              {3, RD::atom::Rigid_R, "S2 distance"},
                              {1, RD::atom::X, "Pb x"}},
                             7, 1, [&] {
                               for (int k = 1; k <= 3; ++k) RD::Atoms(7).Val(RD::atom::X + k - 1) = n2(k);
                             });
}

// The Z-matrix values of a molecule group move their own atom and every atom placed from it: each value's
// derivative, and those of the molecule's angles and origin and of the cell, against central differences of the
// intensity, the molecule set-up rebuilt at each step.
TEST_F(Rigid_Body_Strf, ZmatrixDerivativesEqualCentralDifferences) {
  set_cell(7.1f, 5.9f, 8.3f, 104.0f);
  set_group("P 21/c");
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  const float r = static_cast<float>(Deg);
  // Distance, bond angle and torsion angle; columns 6 to 8 of the member atoms name their reference atoms.
  put_group_rows(2, {{"C1", 2, "C", 4.0f, {0, 0, 0}, 0},
                     {"C2", 3, "O", 1.0f, {1.5f, 0, 0}, 0},
                     {"C3", 2, "S", 2.0f, {1.4f, 110.0f * r, 0}, 0},
                     {"C4", 3, "O", 3.0f, {1.5f, 109.0f * r, 60.0f * r}, 0},
                     {"C5", 3, "N", 4.0f, {1.3f, 120.0f * r, -150.0f * r}, 0}});
  RD::Atoms(4).Val(RD::atom::Rigid_Theta) = 1.0f;
  RD::Atoms(5).Val(RD::atom::Rigid_Theta) = 2.0f;
  RD::Atoms(5).Val(RD::atom::Rigid_Phi) = 1.0f;
  RD::Atoms(6).Val(RD::atom::Rigid_Theta) = 3.0f;
  RD::Atoms(6).Val(RD::atom::Rigid_Phi) = 2.0f;
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) = 0.31f + 0.05f * static_cast<float>(k);
  expect_central_differences(*this,
                             {{2, RD::atom::Rigid_Theta, "molecule theta"},
                              {2, RD::atom::Rigid_Chi, "molecule chi"},
                              {2, RD::atom::Rigid_X0 + 1, "molecule origin y"},
                              {3, RD::atom::Rigid_R, "C2 distance"},
                              {4, RD::atom::Rigid_R, "C3 distance"},
                              {4, RD::atom::Rigid_The, "C3 bond angle"},
                              {5, RD::atom::Rigid_The, "C4 bond angle"},
                              {5, RD::atom::Rigid_Phi11, "C4 torsion angle"},
                              {6, RD::atom::Rigid_R, "C5 distance"},
                              {6, RD::atom::Rigid_Phi11, "C5 torsion angle"}},
                             6);
}

// U of a TLS group at r written out term by term, the form cctbx's and mmtbx's tls tools give.
void tls_u_terms(const float t[6], const float l[6], const float s[9], const double r[3], double u[6]) {
  const double x = r[0], y = r[1], z = r[2];
  const double T11 = t[0], T22 = t[1], T33 = t[2], T12 = t[3], T13 = t[4], T23 = t[5];
  const double L11 = l[0], L22 = l[1], L33 = l[2], L12 = l[3], L13 = l[4], L23 = l[5];
  const double S11 = s[0], S22 = s[1], S33 = s[2], S12 = s[3], S13 = s[4], S23 = s[5], S21 = s[6], S31 = s[7],
               S32 = s[8];
  u[0] = T11 + L22 * z * z + L33 * y * y - 2 * L23 * y * z + 2 * S21 * z - 2 * S31 * y;
  u[1] = T22 + L11 * z * z + L33 * x * x - 2 * L13 * x * z + 2 * S32 * x - 2 * S12 * z;
  u[2] = T33 + L11 * y * y + L22 * x * x - 2 * L12 * x * y + 2 * S13 * y - 2 * S23 * x;
  u[3] = T12 - L33 * x * y - L12 * z * z + L13 * y * z + L23 * x * z + (S22 - S11) * z + S31 * x - S32 * y;
  u[4] = T13 - L22 * x * z + L12 * y * z - L13 * y * y + L23 * x * y + (S11 - S33) * y + S23 * z - S21 * x;
  u[5] = T23 - L11 * y * z - L23 * x * x + L12 * x * z + L13 * x * y + (S33 - S22) * x + S12 * y - S13 * z;
}

TEST_F(Rigid_Body_Strf, MonoclinicTlsGroupGivesItsExplicitAnisotropicAtoms) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  const float T[6] = {0.012f, 0.009f, 0.015f, 0.002f, -0.001f, 0.0015f};
  const float L[6] = {0.0009f, 0.0012f, 0.0007f, 0.0002f, 0.0001f, -0.0003f};
  const float S[9] = {0.0004f, 0.0f, -0.0001f, 0.0002f, -0.0003f, 0.0001f, 0.00015f, -0.0002f, 0.0003f};
  for (int k = 0; k < 6; ++k) RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + k) = T[k];
  for (int k = 0; k < 6; ++k) RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + 6 + k) = L[k];
  RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + 12) = S[0];
  RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + 14) = S[2];
  for (int k = 3; k < 9; ++k) RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + 12 + k) = S[k];
  const float qs[4][3] = {{0, 0, 0}, {1.5f, 1.1f, 0.4f}, {1.4f, 2.0f, -2.1f}, {1.45f, 0.5f, 2.6f}};
  for (int j = 1; j <= 4; ++j) {
    RD::Control_Atom_Record& at = RD::Atoms(j);
    at = RD::Control_Atom_Record{};
    at.Atom = "S" + std::to_string(j);
    at.Typ = j == 1 ? "S" : "O";
    at.Val(RD::atom::Biso) = 0.3f;
    at.Val(RD::atom::Occ) = 1.0f;
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_R + k) = qs[j - 1][k];
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(j, 1) = j == 1 ? 2 : 3;
  }
  RD::Atoms(1).Val(RD::atom::Rigid_P6) = 5.01f;  // TLS about the centre of mass
  RD::Atoms(1).Val(RD::atom::Rigid_Theta) = 0.6f;
  RD::Atoms(1).Val(RD::atom::Rigid_Phi) = 1.1f;
  RD::Atoms(1).Val(RD::atom::Rigid_Chi) = -0.3f;
  for (int k = 0; k < 3; ++k) RD::Atoms(1).Val(RD::atom::Rigid_X0 + k) = 0.2f + 0.1f * static_cast<float>(k);
  rigid(V3<float>{1, 0, 0}, 0.01f, 4);
  ASSERT_EQ(RB::Group(1).Is_TLS, 1);
  // The same atoms written out: beta = 2 pi^2 B U B^T, U at the atom's offset from the centre of mass.
  const M3<float>& b = RD::Phase_Setup_Values(1).Orth_Cr;
  const float s_full[9] = {S[0], -(S[0] + S[2]), S[2], S[3], S[4], S[5], S[6], S[7], S[8]};
  for (int j = 1; j <= 4; ++j) {
    RD::Control_Atom_Record& at = RD::Atoms(10 + j);
    at = RD::Control_Atom_Record{};
    for (int k = 0; k < 5; ++k) at.Val(RD::atom::X + k) = RD::Atoms(j).Val(RD::atom::X + k);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(10 + j, 1) = j == 1 ? 2 : 3;
    double r[3];
    for (int k = 0; k < 3; ++k)
      r[k] = static_cast<double>(RB::Atom(j).Cart(k + 1)) - static_cast<double>(RB::Group(1).Centre_Of_Mass(k + 1));
    double u[6];
    tls_u_terms(T, L, s_full, r, u);
    const double um[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
    double w[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int jj = 0; jj < 3; ++jj)
        for (int k = 0; k < 3; ++k)
          for (int m = 0; m < 3; ++m)
            w[i][jj] += static_cast<double>(b(i + 1, k + 1)) * um[k][m] * static_cast<double>(b(jj + 1, m + 1));
    const double f = 2.0 * Pi * Pi;
    const double beta[6] = {f * w[0][0], f * w[1][1], f * w[2][2], f * w[0][1], f * w[0][2], f * w[1][2]};
    for (int k = 0; k < 6; ++k) at.Val(RD::atom::Beta_First + k) = static_cast<float>(beta[k]);
  }
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    const float fr = rigid(hv(h), s2, 4);
    const float fn = nuclear(hv(h), s2, 4, 10);
    EXPECT_NEAR(fr, fn, 1.0e-5f * std::max(fn, 1.0f)) << h[0] << " " << h[1] << " " << h[2];
  }
  // The lean kernel leaves the TLS motion out: its atoms scatter with Tiso alone.
  {
    const std::array<int, 3> h{1, 2, 2};
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    float fast = 0.0f;
    RB::Strf_Rigid_Body_Fast(1, 1, 1, RD::Phase(1).Nsym, 4, 0, RD::Phase(1).Cen, hv(h), s2, fast);
    for (int j = 11; j <= 14; ++j)
      for (int k = RD::atom::Beta_First; k <= RD::atom::Beta_Last; ++k) RD::Atoms(j).Val(k) = 0.0f;
    const float fn = nuclear(hv(h), s2, 4, 10);
    EXPECT_NEAR(fast, fn, 1.0e-5f * std::max(fn, 1.0f));
    RB::Start_Cycle(RB::Setup_Cycle + 1);
  }
  // The 21 TLS derivatives against central differences of the slots.
  for (int k = 0; k < 21; ++k) {
    RD::Phase_Pattern(1, 1).Num(RB::TLS_First_Slot + k) = k + 1;
    RD::Phase_Pattern(1, 1).Code(RB::TLS_First_Slot + k) = 1.0f;
  }
  RD::Run.N_Refined = 21;
  const std::array<int, 3> h{2, 1, 3};
  const float s2 = s2_of(RD::Phase(1).Cell, h);
  D::DERIV.fill_zero();
  RB::Start_Cycle(RB::Setup_Cycle + 1);
  rigid(hv(h), s2, 4);
  std::vector<float> analytic;
  for (int k = 1; k <= 21; ++k) analytic.push_back(D::DERIV(k));
  RD::Run.N_Refined = 0;
  for (int k = 0; k < 21; ++k) {
    if (k == 13) continue;  // S22 follows S11 and S33
    float& slot = RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + k);
    const float v = slot, step = 2.0e-4f;
    slot = v + step;
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    const double fp = rigid(hv(h), s2, 4);
    slot = v - step;
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    const double fm = rigid(hv(h), s2, 4);
    slot = v;
    const double numeric = (fp - fm) / (2.0 * static_cast<double>(step));
    EXPECT_NEAR(static_cast<double>(analytic[static_cast<size_t>(k)]), numeric, 2.0e-3 * std::max(std::fabs(numeric), 1.0))
        << "TLS slot " << k + 1;
  }
}

// Least squares on the intensities of the explicit phase: the sulfate group started 0.3 A and 10 degrees away
// comes back to the true origin and angles.
TEST_F(Rigid_Body_Strf, SulfateGroupRefinesBackToTheTrueStructure) {
  set_cell(8.482f, 5.398f, 6.959f, 90.0f);
  set_group("P n m a");
  const double th0 = 50 * Deg, ph0 = 20 * Deg, ch0 = -35 * Deg;
  for (size_t j = 0; j < Anglesite.size(); ++j) put_free(11 + static_cast<int>(j), Anglesite[j]);
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> obs, s2s;
  for (int h = 0; h <= 5; ++h)
    for (int k = 0; k <= 4; ++k)
      for (int l = 0; l <= 5; ++l) {
        if (h + k + l == 0) continue;
        const std::array<int, 3> r{h, k, l};
        const float s2 = s2_of(RD::Phase(1).Cell, r);
        hkl.push_back(r);
        s2s.push_back(s2);
        obs.push_back(nuclear(hv(r), s2, 5, 10));
      }
  put_free(1, Anglesite[0]);
  // The frame of the true structure, then the start 0.3 A off along (1, 1, 1)/sqrt 3 and 10 degrees off.
  put_sulfate_group(RD::Phase_Setup_Values(1).Cr_Orth, th0, ph0, ch0);
  const float d = static_cast<float>(0.3 / std::sqrt(3.0));
  const V3<float> shift{d / 8.482f, d / 5.398f, d / 6.959f};
  for (int k = 0; k < 3; ++k) RD::Atoms(2).Val(RD::atom::Rigid_X0 + k) += shift(k + 1);
  RD::Atoms(2).Val(RD::atom::Rigid_Theta) += static_cast<float>(10 * Deg);
  RD::Atoms(2).Val(RD::atom::Rigid_Phi) -= static_cast<float>(10 * Deg);
  RD::Atoms(2).Val(RD::atom::Rigid_Chi) += static_cast<float>(10 * Deg);
  const int cols[6] = {RD::atom::Rigid_X0, RD::atom::Rigid_X0 + 1, RD::atom::Rigid_X0 + 2, RD::atom::Rigid_Theta,
                       RD::atom::Rigid_Phi, RD::atom::Rigid_Chi};
  for (int p = 0; p < 6; ++p) {
    RD::Atoms(2).Num(cols[p]) = p + 1;
    RD::Atoms(2).Code(cols[p]) = 1.0f;
  }
  RD::Run.N_Refined = 6;
  for (int cycle = 1; cycle <= 40; ++cycle) {
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    double n[6][7] = {};
    for (size_t r = 0; r < hkl.size(); ++r) {
      D::DERIV.fill_zero();
      const float f = rigid(hv(hkl[r]), s2s[r], 5);
      const double res = static_cast<double>(obs[r]) - static_cast<double>(f);
      const double w = 1.0 / std::max(static_cast<double>(obs[r]), 100.0);
      double g[6];
      for (int p = 0; p < 6; ++p) g[p] = static_cast<double>(D::DERIV(p + 1));
      for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) n[a][b] += w * g[a] * g[b];
        n[a][6] += w * g[a] * res;
      }
    }
    // Gauss-Jordan with partial pivoting on the 6 x 6 normal equations.
    for (int c = 0; c < 6; ++c) {
      int piv = c;
      for (int r = c + 1; r < 6; ++r)
        if (std::fabs(n[r][c]) > std::fabs(n[piv][c])) piv = r;
      for (int k = 0; k < 7; ++k) std::swap(n[c][k], n[piv][k]);
      ASSERT_GT(std::fabs(n[c][c]), 0.0) << "cycle " << cycle;
      for (int r = 0; r < 6; ++r) {
        if (r == c) continue;
        const double m = n[r][c] / n[c][c];
        for (int k = c; k < 7; ++k) n[r][k] -= m * n[c][k];
      }
    }
    for (int p = 0; p < 6; ++p) RD::Atoms(2).Val(cols[p]) += static_cast<float>(n[p][6] / n[p][p]);
  }
  const V3<float> xs{0.0633f, 0.25f, 0.6842f};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(RD::Atoms(2).Val(RD::atom::Rigid_X0 + k), xs(k + 1), 1.0e-4f) << k;
  EXPECT_NEAR(RD::Atoms(2).Val(RD::atom::Rigid_Theta), th0, 0.01 * Deg);
  EXPECT_NEAR(RD::Atoms(2).Val(RD::atom::Rigid_Phi), ph0, 0.01 * Deg);
  EXPECT_NEAR(RD::Atoms(2).Val(RD::atom::Rigid_Chi), ch0, 0.01 * Deg);
}

// The first call of the run writes the phase's atoms as used to <job><phase>.ort and closes it; later calls and
// later phases write nothing more.
TEST_F(Rigid_Body_Strf, OrtFileOfTheFirstPhaseOnly) {
  engine_test::Scratch_Folder folder("rigid_ort");
  set_cell(8.482f, 5.398f, 6.959f, 90.0f);
  set_group("P n m a");
  Vardex_Front_End::Set_Job_Code("abc");
  Vardex_Test_Access::values<RB::Rigid_Body_Store>().Ort_Written = false;
  put_free(1, Anglesite[0]);
  RD::Atoms(1).Val(RD::atom::Beta11) = 0.0025f;
  put_sulfate_group(RD::Phase_Setup_Values(1).Cr_Orth, 0.0, 0.0, 0.0);
  rigid(V3<float>{1, 1, 1}, 0.05f, 5);
  EXPECT_TRUE(RB::Ort_Written);
  const std::vector<std::string> lines = engine_test::file_lines("abc1.ort");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ATOM      PB 1 0.18790 0.25000 0.16670");
  EXPECT_EQ(lines[1], "BETA      PB 1  0.00250 0.00000 0.00000 0.00000 0.00000 0.00000");
  rigid(V3<float>{1, 1, 1}, 0.05f, 5);
  EXPECT_EQ(engine_test::file_lines("abc1.ort").size(), 2u);
  Vardex_Front_End::Set_Job_Code("");
}

}  // namespace

namespace {

// The explicit anisotropic atoms of a TLS group (rows 11 ..): its atoms' positions and beta = 2 pi^2 B U B^T,
// U written out term by term at each atom's offset from the group's centre of mass.
void write_explicit_tls_atoms(int n, const float T[6], const float L[6], const float S[9]) {
  const M3<float>& b = RD::Phase_Setup_Values(1).Orth_Cr;
  const float s_full[9] = {S[0], -(S[0] + S[2]), S[2], S[3], S[4], S[5], S[6], S[7], S[8]};
  for (int j = 1; j <= n; ++j) {
    RD::Control_Atom_Record& at = RD::Atoms(10 + j);
    at = RD::Control_Atom_Record{};
    for (int k = 0; k < 5; ++k) at.Val(RD::atom::X + k) = RD::Atoms(j).Val(RD::atom::X + k);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(10 + j, 1) =
        SD::Atom_Species(j, 1);
    double r[3];
    for (int k = 0; k < 3; ++k)
      r[k] = static_cast<double>(RB::Atom(j).Cart(k + 1)) - static_cast<double>(RB::Group(1).Centre_Of_Mass(k + 1));
    double u[6];
    tls_u_terms(T, L, s_full, r, u);
    const double um[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
    double w[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int jj = 0; jj < 3; ++jj)
        for (int k = 0; k < 3; ++k)
          for (int m = 0; m < 3; ++m)
            w[i][jj] += static_cast<double>(b(i + 1, k + 1)) * um[k][m] * static_cast<double>(b(jj + 1, m + 1));
    const double f = 2.0 * Pi * Pi;
    const double beta[6] = {f * w[0][0], f * w[1][1], f * w[2][2], f * w[0][1], f * w[0][2], f * w[1][2]};
    for (int k = 0; k < 6; ++k) at.Val(RD::atom::Beta_First + k) = static_cast<float>(beta[k]);
  }
}

// The seven-atom TLS group of the monoclinic cases (rows 1-7; Pb, S and O alternate), about its centre of mass.
void put_seven_atom_tls_group() {
  const float qs[7][3] = {{0, 0, 0},          {1.5f, 1.1f, 0.4f},  {1.4f, 2.0f, -2.1f}, {1.45f, 0.5f, 2.6f},
                          {2.6f, 1.9f, 1.2f}, {2.2f, 0.7f, -1.3f}, {1.9f, 2.8f, 0.9f}};
  for (int j = 1; j <= 7; ++j) {
    RD::Control_Atom_Record& at = RD::Atoms(j);
    at = RD::Control_Atom_Record{};
    at.Atom = "S" + std::to_string(j);
    at.Typ = j == 1 ? "PB" : j % 2 == 0 ? "S" : "O";
    at.Val(RD::atom::Biso) = 0.3f;
    at.Val(RD::atom::Occ) = 1.0f;
    for (int k = 0; k < 3; ++k) at.Val(RD::atom::Rigid_R + k) = qs[j - 1][k];
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(j, 1) = j == 1 ? 1 : j % 2 == 0 ? 2 : 3;
  }
  RD::Atoms(1).Val(RD::atom::Rigid_P6) = 5.01f;
  RD::Atoms(1).Val(RD::atom::Rigid_Theta) = 0.6f;
  RD::Atoms(1).Val(RD::atom::Rigid_Phi) = 1.1f;
  RD::Atoms(1).Val(RD::atom::Rigid_Chi) = -0.3f;
  for (int k = 0; k < 3; ++k) RD::Atoms(1).Val(RD::atom::Rigid_X0 + k) = 0.2f + 0.1f * static_cast<float>(k);
}

}  // namespace

// A monoclinic TLS group of seven atoms refined by least squares against the intensities of its explicit
// anisotropic atoms: T, L and S started 30 % away return to the values the intensities were made from.
TEST_F(Rigid_Body_Strf, MonoclinicTlsRefinesBackToItsTensors) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  const float T[6] = {0.012f, 0.009f, 0.015f, 0.002f, -0.001f, 0.0015f};
  const float L[6] = {0.0009f, 0.0012f, 0.0007f, 0.0002f, 0.0001f, -0.0003f};
  const float S[9] = {0.0004f, 0.0f, -0.0001f, 0.0002f, -0.0003f, 0.0001f, 0.00015f, -0.0002f, 0.0003f};
  float truth[21];
  for (int k = 0; k < 6; ++k) truth[k] = T[k], truth[6 + k] = L[k];
  for (int k = 0; k < 9; ++k) truth[12 + k] = S[k];
  auto& pp = RD::Phase_Pattern(1, 1);
  for (int k = 0; k < 21; ++k) pp.Val(RB::TLS_First_Slot + k) = truth[k];
  const int n = 7;
  put_seven_atom_tls_group();
  rigid(V3<float>{1, 0, 0}, 0.01f, n);
  ASSERT_EQ(RB::Group(1).Is_TLS, 1);
  write_explicit_tls_atoms(n, T, L, S);
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> obs, s2s;
  for (int h = -5; h <= 5; ++h)
    for (int k = 0; k <= 5; ++k)
      for (int l = -6; l <= 6; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const std::array<int, 3> r{h, k, l};
        const float s2 = s2_of(RD::Phase(1).Cell, r);
        if (s2 > 0.6f) continue;
        hkl.push_back(r);
        s2s.push_back(s2);
        obs.push_back(nuclear(hv(r), s2, n, 10));
      }
  // The 20 independent parameters (S22 follows S11 and S33), started 30 % away.
  std::vector<int> cols;
  for (int k = 0; k < 21; ++k)
    if (k != 13) cols.push_back(k);
  const int np = static_cast<int>(cols.size());
  for (int p = 0; p < np; ++p) {
    const int s = RB::TLS_First_Slot + cols[static_cast<size_t>(p)];
    pp.Val(s) = truth[cols[static_cast<size_t>(p)]] * 1.3f;
    pp.Num(s) = p + 1;
    pp.Code(s) = 1.0f;
  }
  RD::Run.N_Refined = np;
  for (int cycle = 1; cycle <= 15; ++cycle) {
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    std::vector<std::vector<double>> a(static_cast<size_t>(np), std::vector<double>(static_cast<size_t>(np + 1), 0.0));
    for (size_t r = 0; r < hkl.size(); ++r) {
      D::DERIV.fill_zero();
      const float f = rigid(hv(hkl[r]), s2s[r], n);
      const double res = static_cast<double>(obs[r]) - static_cast<double>(f);
      const double w = 1.0 / std::max(static_cast<double>(obs[r]), 1.0);
      for (int i = 0; i < np; ++i) {
        const double gi = static_cast<double>(D::DERIV(i + 1));
        for (int j = 0; j < np; ++j) a[static_cast<size_t>(i)][static_cast<size_t>(j)] += w * gi * static_cast<double>(D::DERIV(j + 1));
        a[static_cast<size_t>(i)][static_cast<size_t>(np)] += w * gi * res;
      }
    }
    for (int c = 0; c < np; ++c) {
      int piv = c;
      for (int r = c + 1; r < np; ++r)
        if (std::fabs(a[static_cast<size_t>(r)][static_cast<size_t>(c)]) > std::fabs(a[static_cast<size_t>(piv)][static_cast<size_t>(c)])) piv = r;
      std::swap(a[static_cast<size_t>(c)], a[static_cast<size_t>(piv)]);
      ASSERT_GT(std::fabs(a[static_cast<size_t>(c)][static_cast<size_t>(c)]), 0.0) << "cycle " << cycle;
      for (int r = 0; r < np; ++r) {
        if (r == c) continue;
        const double m = a[static_cast<size_t>(r)][static_cast<size_t>(c)] / a[static_cast<size_t>(c)][static_cast<size_t>(c)];
        for (int k = c; k <= np; ++k) a[static_cast<size_t>(r)][static_cast<size_t>(k)] -= m * a[static_cast<size_t>(c)][static_cast<size_t>(k)];
      }
    }
    for (int p = 0; p < np; ++p)
      pp.Val(RB::TLS_First_Slot + cols[static_cast<size_t>(p)]) +=
          static_cast<float>(a[static_cast<size_t>(p)][static_cast<size_t>(np)] / a[static_cast<size_t>(p)][static_cast<size_t>(p)]);
  }
  RD::Run.N_Refined = 0;
  for (int k = 0; k < 21; ++k) {
    if (k == 13) continue;
    EXPECT_NEAR(pp.Val(RB::TLS_First_Slot + k), truth[k], 0.01f * std::fabs(truth[k]) + 2.0e-6f) << "TLS parameter " << k + 1;
  }
}

// The same group against the independent references of tools/engine_fixtures/make_rigid_tls_reference.py: the
// positions (cctbx's fractionalisation) and the betas of each atom (U from mmtbx's TLS tools, betas from
// cctbx.adptbx), written as explicit anisotropic atoms, give the group's F^2 within 1e-5.
TEST_F(Rigid_Body_Strf, MonoclinicTlsGroupMatchesMmtbx) {
  set_cell(5.0f, 6.0f, 7.0f, 110.0f);
  set_group("P 21/c");
  const float truth[21] = {0.012f,  0.009f,  0.015f,   0.002f,   -0.001f, 0.0015f, 0.0009f,
                           0.0012f, 0.0007f, 0.0002f,  0.0001f,  -0.0003f, 0.0004f, -0.0003f,
                           -0.0001f, 0.0002f, -0.0003f, 0.0001f, 0.00015f, -0.0002f, 0.0003f};
  for (int k = 0; k < 21; ++k) RD::Phase_Pattern(1, 1).Val(RB::TLS_First_Slot + k) = truth[k];
  put_seven_atom_tls_group();
  rigid(V3<float>{1, 0, 0}, 0.01f, 7);
  ASSERT_EQ(RB::Group(1).Is_TLS, 1);
  const std::vector<std::string> lines = engine_test::file_lines(engine_test::Data_Dir + "rigid_tls_mmtbx.txt");
  int j = 0;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] == '#') continue;
    ++j;
    std::istringstream in(l);
    std::string label;
    double v[9];
    in >> label;
    for (double& x : v) in >> x;
    ASSERT_TRUE(in) << l;
    RD::Control_Atom_Record& at = RD::Atoms(10 + j);
    at = RD::Control_Atom_Record{};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(RD::Atoms(j).Val(RD::atom::X + k), v[k], 2.0e-6) << label << " " << k;
      at.Val(RD::atom::X + k) = static_cast<float>(v[k]);
    }
    at.Val(RD::atom::Biso) = 0.3f;
    at.Val(RD::atom::Occ) = 1.0f;
    for (int k = 0; k < 6; ++k) at.Val(RD::atom::Beta_First + k) = static_cast<float>(v[3 + k]);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(10 + j, 1) = SD::Atom_Species(j, 1);
  }
  ASSERT_EQ(j, 7);
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    const float fr = rigid(hv(h), s2, 7);
    const float fn = nuclear(hv(h), s2, 7, 10);
    EXPECT_NEAR(fr, fn, 1.0e-5f * std::max(fn, 1.0f)) << h[0] << " " << h[1] << " " << h[2];
  }
}

// Form-factor objects among free and group atoms (an oriented hollow cylinder and a shell free, a shell and a
// dispersion term in a group) in an acentric oblique cell with anomalous scattering: the same f2 as the nuclear
// kernel on the atoms written out, averaged over the Friedel pair or apart (also from the annealing's lean
// kernel), and every row, the objects' own
// parameters and the group's angles included, the slope of f2.
TEST_F(Rigid_Body_Strf, FormFactorObjectsGiveTheNuclearKernelAndTheirSlopes) {
  set_cell(7.1f, 5.9f, 8.3f, 104.0f);
  set_group("P 21");
  Vardex_Form_Factor::Reset_Form_Factor_Variables();
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_free(2, {"S", 2, {0.61, 0.37, 0.08}, 0.7, 1.0});
  RD::Atoms(1).Typ = "CYLI";
  RD::Atoms(1).N_t = 4;
  const float cyl[13] = {0.4f, 1.1f, 0.9f, 0, 0, 0, 0, 0.3f, 0.7f, -0.2f, -1.0f, 1.0f, 0};
  for (int k = 0; k < 13; ++k) RD::Atoms(1).Val(RD::atom::Form_First + k) = cyl[k];
  RD::Atoms(2).Typ = "SPHS";
  RD::Atoms(2).N_t = 4;
  RD::Atoms(2).Val(RD::atom::Form_First) = 1.3f;
  RD::Atoms(2).Val(RD::atom::Form_First + 1) = 2.0f;
  species(1, 1) = -1;
  species(2, 1) = -2;
  put_group_rows(3, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"S3", 3, "O", 0.0f, {0.9f, -0.7f, 1.2f}, 1},
                     {"S4", 3, "O", 0.0f, {1.4f, 2.2f, -0.6f}, 2}});
  RD::Atoms(3).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(3).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(3).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(3).Val(RD::atom::Rigid_X0 + k) = 0.31f + 0.05f * static_cast<float>(k);
  RD::Atoms(4).Typ = "SPHS";
  RD::Atoms(4).N_t = 4;
  RD::Atoms(4).Val(RD::atom::Form_First) = 0.8f;
  RD::Atoms(4).Val(RD::atom::Form_First + 1) = 1.5f;
  species(4, 1) = -3;
  RD::Atoms(5).Typ = "ANOM";
  RD::Atoms(5).N_t = 4;
  RD::Atoms(5).Val(RD::atom::Form_First) = 0.6f;
  RD::Atoms(5).Val(RD::atom::Form_First + 1) = 1.2f;
  species(5, 1) = -3;
  const int nat = 6;
  int cycle = 1;
  auto fresh = [&] {
    RB::Start_Cycle(RB::Setup_Cycle + 1);
    Vardex_Form_Factor::Start_Cycle(++cycle);
  };
  for (const int irf : {0, 4}) {
    RD::Phase_Pattern(1, 1).Irf = irf;
    fresh();
    (void)rigid(hv(Reflections[0]), s2_of(RD::Phase(1).Cell, Reflections[0]), nat);
    // Rows 11-16: the same atoms, placed by the groups, written out.
    for (int j = 1; j <= nat; ++j) {
      RD::Atoms(10 + j) = RD::Atoms(j);
      RD::Atoms(10 + j).Atom = std::string("X").append(std::to_string(j));
      species(10 + j, 1) = species(j, 1);
      // A group atom's slots 6-18 hold its group's values, not betas.
      if (j >= 3)
        for (int k = RD::atom::Rigid_P6; k <= RD::atom::Beta_Last; ++k) RD::Atoms(10 + j).Val(k) = 0.0f;
    }
    for (const auto& h : Reflections) {
      const float s2 = s2_of(RD::Phase(1).Cell, h);
      const float fr = rigid(hv(h), s2, nat);
      const float fn = nuclear(hv(h), s2, nat, 10);
      EXPECT_NEAR(fr, fn, 2.0e-5f * std::max(fn, 1.0f)) << "Irf " << irf << " at " << h[0] << " " << h[1] << " " << h[2];
    }
    // The lean kernel of the annealing, on its own set-up, takes the objects alike.
    fresh();
    for (const auto& h : Reflections) {
      const float s2 = s2_of(RD::Phase(1).Cell, h);
      float fast = 0.0f;
      RB::Strf_Rigid_Body_Fast(1, 1, 1, RD::Phase(1).Nsym, nat, 0, RD::Phase(1).Cen, hv(h), s2, fast);
      const float fn = nuclear(hv(h), s2, nat, 10);
      EXPECT_NEAR(fast, fn, 2.0e-5f * std::max(fn, 1.0f)) << "fast, Irf " << irf << " at " << h[0] << " " << h[1] << " " << h[2];
    }
  }
  RD::Phase_Pattern(1, 1).Irf = 0;
  struct Param {
    int row, col;
    const char* what;
    float step;
  };
  const int ff = RD::atom::Form_First;
  const std::vector<Param> params{{1, RD::atom::X, "cylinder x", 1.0e-3f},
                                  {1, RD::atom::Occ, "cylinder Occ", 5.0e-3f},
                                  {1, ff, "cylinder inner radius", 5.0e-3f},
                                  {1, ff + 2, "cylinder height", 5.0e-3f},
                                  {1, ff + 7, "cylinder phi", 5.0e-3f},
                                  {1, ff + 8, "cylinder theta", 5.0e-3f},
                                  {1, ff + 10, "cylinder contrast", 5.0e-3f},
                                  {2, RD::atom::Biso, "shell Biso", 5.0e-3f},
                                  {2, ff, "shell radius", 5.0e-3f},
                                  {2, ff + 1, "shell count", 5.0e-3f},
                                  {3, RD::atom::Rigid_Theta, "group theta", 5.0e-3f},
                                  {3, RD::atom::Rigid_X0, "group origin x", 1.0e-3f},
                                  {4, RD::atom::Rigid_R, "group shell r", 5.0e-3f},
                                  {4, ff, "group shell radius", 5.0e-3f},
                                  {5, ff, "group dispersion f'", 5.0e-3f},
                                  {5, ff + 1, "group dispersion f''", 5.0e-3f}};
  for (size_t p = 0; p < params.size(); ++p) {
    RD::Atoms(params[p].row).Num(params[p].col) = static_cast<int>(p) + 1;
    RD::Atoms(params[p].row).Code(params[p].col) = 1.0f;
  }
  RD::Run.N_Refined = static_cast<int>(params.size());
  int checked = 0;
  for (const auto& h : Reflections) {
    const float s2 = s2_of(RD::Phase(1).Cell, h);
    D::DERIV.fill_zero();
    fresh();
    const float f0 = rigid(hv(h), s2, nat);
    std::vector<float> analytic;
    for (size_t p = 0; p < params.size(); ++p) analytic.push_back(D::DERIV(static_cast<int>(p) + 1));
    if (f0 < 100.0f) continue;
    ++checked;
    for (size_t p = 0; p < params.size(); ++p) {
      const Param& q = params[p];
      const float v = RD::Atoms(q.row).Val(q.col);
      Vardex_Form_Factor::Start_Cycle(++cycle);
      const double fp = intensity_at(*this, q.row, q.col, v + q.step, h, s2, nat);
      Vardex_Form_Factor::Start_Cycle(++cycle);
      const double fm = intensity_at(*this, q.row, q.col, v - q.step, h, s2, nat);
      const double numeric = (fp - fm) / (2.0 * static_cast<double>(q.step));
      const double noise = 4.0 * 1.2e-7 * static_cast<double>(f0) / static_cast<double>(q.step);
      EXPECT_NEAR(static_cast<double>(analytic[p]), numeric, 1.0e-3 * std::max(std::fabs(numeric), 1.0) + noise)
          << q.what << " at " << h[0] << " " << h[1] << " " << h[2] << " (f2 " << f0 << ")";
    }
  }
  EXPECT_GE(checked, 3);
  Vardex_Form_Factor::Reset_Form_Factor_Variables();
}

// With the cell refined, the objects' factors follow s2 as the cell moves it: the cell's derivatives, and the
// group's and the free object's, against central differences, with shells and a dispersion term (factors of
// |h| alone) among the free and group atoms.
TEST_F(Rigid_Body_Strf, CellDerivativesWithFormFactorObjectsEqualCentralDifferences) {
  set_cell(7.1f, 5.9f, 8.3f, 104.0f);
  set_group("P 21");
  Vardex_Form_Factor::Reset_Form_Factor_Variables();
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  put_free(1, {"Pb", 1, {0.21, 0.13, 0.32}, 1.0, 1.0});
  put_free(2, {"S", 2, {0.61, 0.37, 0.08}, 0.7, 1.0});
  RD::Atoms(2).Typ = "SPHS";
  RD::Atoms(2).N_t = 4;
  RD::Atoms(2).Val(RD::atom::Form_First) = 1.3f;
  RD::Atoms(2).Val(RD::atom::Form_First + 1) = 2.0f;
  species(2, 1) = -1;
  put_group_rows(3, {{"S1", 2, "S", 1.0f, {0, 0, 0}, 0},
                     {"S2", 3, "O", 0.0f, {1.5f, 1.1f, 0.4f}, 0},
                     {"S3", 3, "O", 0.0f, {0.9f, -0.7f, 1.2f}, 1},
                     {"S4", 3, "O", 0.0f, {1.4f, 2.2f, -0.6f}, 2}});
  RD::Atoms(3).Val(RD::atom::Rigid_Theta) = 0.7f;
  RD::Atoms(3).Val(RD::atom::Rigid_Phi) = -0.4f;
  RD::Atoms(3).Val(RD::atom::Rigid_Chi) = 0.9f;
  for (int k = 0; k < 3; ++k) RD::Atoms(3).Val(RD::atom::Rigid_X0 + k) = 0.31f + 0.05f * static_cast<float>(k);
  RD::Atoms(4).Typ = "SPHS";
  RD::Atoms(4).N_t = 4;
  RD::Atoms(4).Val(RD::atom::Form_First) = 0.8f;
  RD::Atoms(4).Val(RD::atom::Form_First + 1) = 1.5f;
  species(4, 1) = -2;
  RD::Atoms(5).Typ = "ANOM";
  RD::Atoms(5).N_t = 4;
  RD::Atoms(5).Val(RD::atom::Form_First) = 0.6f;
  RD::Atoms(5).Val(RD::atom::Form_First + 1) = 1.2f;
  species(5, 1) = -3;
  expect_central_differences(*this,
                             {{1, RD::atom::X, "free x"},
                              {2, RD::atom::Z, "free shell z"},
                              {3, RD::atom::Rigid_Theta, "group theta"},
                              {3, RD::atom::Rigid_X0 + 1, "group origin y"},
                              {4, RD::atom::Rigid_R, "group shell r"}},
                             6);
  Vardex_Form_Factor::Reset_Form_Factor_Variables();
}
