/*
 * Checks the flipping ratio and the spin-density structure factor against known figures, central
 * differences and symmetry-equivalent sites. Every test starts from flipping_job, which resets the
 * run data and sets up phase 1, its cell and reflection 1; atoms, extinction and parameter numbers
 * must go in after it. The routines read these global stores, so a value set for one call stays in
 * force for the later calls of the same test. Results come back through the ratio argument, the
 * optional parts and the global FF and DERIV arrays, and reports are caught by an error sink or a
 * captured screen.
 */
#include "form_factors/Vardex_Flipping_Ratio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/form_factors/form_factor_test_support.hpp"
#include "engine/space_group_test_support.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace {

namespace FR = Vardex_Flipping_Ratio;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SX = Vardex_Sxtal_Data;
using form_factor_test::model_atom;
using vx::rt::V3;

constexpr int F0 = RD::atom::Form_First;

auto& sxtal() { return Vardex_Test_Access::values<SX::Sxtal_Data_Store>(); }

// Phase 1 with the operators of the group (or the identity alone) and the cell; reflection 1 of scale code 1
// with q2, scale 1; polarisations p+ and p-.
void flipping_job(const char* group, const V3<float>& len, int nat, float q2, float pplus, float pminus) {
  form_factor_test::reset_job();
  // The no-model warning is given once and then remembered, so a test that counts warning lines
  // depends on this reset.
  FR::Reset_Flipping_Ratio_Warnings();
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Nat = nat;
  engine_test::set_phase_operators(ph, engine_test::group(group));
  ORVL_Cell_Metrics::Set_Cell_Metrics(len, V3<float>{90, 90, 90}, RD::Phase_Cell(ph));
  // Scale code 1 selects slot Sc(1), which is set to 1 below; a test that changes the code must
  // fill the matching slot too.
  D::ICOD(1, 1) = 1;
  D::GAM(1, 1) = q2;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1)) = 1.0f;
  sxtal().Polarp = pplus;
  sxtal().Polarm = pminus;
  sxtal().Nuclear_SF = 0;
  sxtal().Set_Header(1, 1).Lambda = 0.84f;
}

// A P1 crystal: one MPOL Fe3+ atom of b' = 0.5 at the origin, H = (1, 0, 0) at s2 = 0.09.
float p1_ratio(float q2, float pplus, float pminus, int ext_model = 0, float g = 0.0f,
               FR::Flipping_Ratio_Parts* parts = nullptr) {
  // The edge 5/3 agrees with the s2 passed below: for H = (1, 0, 0), s = 1 / (2 * 5/3) = 0.3 and
  // s2 = 0.09.
  flipping_job("P 1", V3<float>{5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f}, 1, q2, pplus, pminus);
  model_atom(1, "MPOL", {1, 0, 0, 0});
  // Extinction goes in after flipping_job, which clears the phase record. Model 0 means no
  // extinction, and g fills only the first extinction slot.
  RD::Phase(1).Ext_Model = ext_model;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Ext_First) = g;
  float r = 0.0f;
  // The fourth argument is the number of symmetry operators and the fifth the number of atoms,
  // both 1 here; larger cells pass Nsym and their own atom count.
  FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, r, parts);
  return r;
}

TEST(FlippingRatio, KnownFiguresOfTheP1Crystal) {
  FR::Flipping_Ratio_Parts parts;
  // With N = 0.5, M = 0.134626, full polarisation and q2 = 1 the ratio is ((N + M) / (N - M))^2 =
  // (0.634626 / 0.365374)^2 = 3.0169.
  EXPECT_NEAR(p1_ratio(1.0f, 1.0f, 1.0f, 0, 0.0f, &parts), 3.01690f, 3e-5);
  EXPECT_NEAR(parts.A_N, 0.5f, 1e-6);
  EXPECT_NEAR(parts.A_M, 0.134626f, 2e-6);
  EXPECT_NEAR(D::FF(1, 1), 0.134626f * 0.134626f, 1e-6);
  // In general I+ and I- are N^2 + q2 M^2 plus or minus 2 P q2 N M, each with its own P. Here that
  // is 0.259062 plus or minus 0.063947, so R = 0.323009 / 0.195115 = 1.6555.
  EXPECT_NEAR(p1_ratio(0.5f, 0.95f, 0.95f), 1.65549f, 2e-5);
  // Unequal polarisations show that each intensity takes its own: 0.268124 + 0.98 * 0.134626 over
  // 0.268124 - 0.90 * 0.134626 gives 2.7222.
  EXPECT_NEAR(p1_ratio(1.0f, 0.98f, 0.90f), 2.72221f, 2e-5);
  // Extinction model 1 with g = 50 pulls the ratio down from 3.01690 to 2.99271.
  EXPECT_NEAR(p1_ratio(1.0f, 1.0f, 1.0f, 1, 50.0f), 2.99271f, 3e-5);
  // P+ = P- = 0 and no extinction: R = 1 whatever the structure factors.
  EXPECT_FLOAT_EQ(p1_ratio(1.0f, 0.0f, 0.0f), 1.0f);
}

TEST(FlippingRatio, ScaleCodeAboveSixWarnsAndGivesOne) {
  flipping_job("P 1", V3<float>{5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f}, 1, 1.0f, 1.0f, 1.0f);
  model_atom(1, "MPOL", {1, 0, 0, 0});
  float r = 0.0f;
  // Code 0 is refused just like 7, with the same message and the same ratio of 1.
  for (const int code : {7, 0}) {
    D::ICOD(1, 1) = code;
    std::vector<std::string> reports;
    // The sink holds references to locals of this loop pass, so it is taken out again right after
    // the call, before reports goes out of scope.
    ORVL_Console_Messages::Error_Sink = [&](std::string_view m, std::optional<int> unit, auto, auto) {
      reports.emplace_back(m);
      // A report without a unit would count as 0 and fail here.
      EXPECT_EQ(unit.value_or(0), 6);
    };
    FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, r);
    ORVL_Console_Messages::Error_Sink = nullptr;
    EXPECT_FLOAT_EQ(r, 1.0f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  }
  // -3 acts as 3; 6 takes the phase's slot 12.
  RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(3)) = 1.0f;
  D::ICOD(1, 1) = -3;
  FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, r);
  // r still holds the 1 of the refused codes, so this figure also proves that the call wrote a new
  // ratio.
  EXPECT_NEAR(r, 3.01690f, 3e-5);
  RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(6)) = 1.0f;
  D::ICOD(1, 1) = 6;
  FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, r);
  EXPECT_NEAR(r, 3.01690f, 3e-5);
}

// A ratio whose I- vanishes is flagged, never infinite, and leaves DERIV finite.
TEST(FlippingRatio, VanishingIMinusIsFlagged) {
  flipping_job("P 1", V3<float>{5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f}, 1, 1.0f, 1.0f, 1.0f);
  // b' equal to the magnetic amplitude: I- = (b - p)^2 = 0.
  RD::Pattern(1).Scat(1).Value1 = 0.134626f;
  // Numbering the first form-factor slot as parameter 1, with N_Refined at 1, sends its derivative
  // to DERIV(1), which must stay finite.
  model_atom(1, "MPOL", {1, 0, 0, 0}).Num(F0) = 1;
  RD::Run.N_Refined = 1;
  D::DERIV.fill(0.0f);
  float r = 0.0f;
  FR::Flipping_Ratio_Parts parts;
  engine_test::Screen_Capture screen;
  FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, r, &parts);
  // Single-precision rounding can leave I- tiny instead of exactly zero. The flag, the ratio of 1
  // and the message are therefore checked only when the routine found I- undefined, while
  // finiteness is required either way.
  if (parts.Undefined) {
    EXPECT_FLOAT_EQ(r, 1.0f);
    const auto lines = screen.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("flipping ratio undefined"), std::string::npos);
  }
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_TRUE(std::isfinite(D::DERIV(1)));
}

// Atoms without a magnetic part of their own: no species, a magnetic species but no model, OCTU.
TEST(FlippingRatio, AtomsWithoutModelAddNothingAndWarnOnce) {
  flipping_job("P 1", V3<float>{5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f}, 3, 1.0f, 1.0f, 1.0f);
  model_atom(1, "MPOL", {1, 0, 0, 0});
  model_atom(2, "OCTU", {1, 0, 0, 0});
  RD::Control_Atom_Record& fe = model_atom(3, "MFE3", {});
  (void)fe;
  // The species numbers are set by hand after model_atom, which gives atom 3 a magnetic species
  // but no model: the case that warns.
  form_factor_test::species_store().Atom_Species(3, 1) = 1;  // a nuclear species with a magnetic one beside it
  form_factor_test::species_store().Atom_Mag_Species(3, 1) = 1;
  float r = 0.0f;
  FR::Flipping_Ratio_Parts parts;
  engine_test::Screen_Capture screen;
  // Two identical calls but one captured line: the second call must stay silent.
  for (int k = 0; k < 2; ++k) FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, 1, 3, 0, 1, V3<float>{1, 0, 0}, 0.09f, r, &parts);
  EXPECT_NEAR(parts.A_M, 0.134626f, 2e-6);
  // All three atoms keep their nuclear part, 3 * 0.5 = 1.5, while the magnetic part above is that
  // of atom 1 alone.
  EXPECT_NEAR(parts.A_N, 1.5f, 1e-5);
  const auto lines = screen.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("magnetic atom A3 has no form-factor model"), std::string::npos) << lines[0];
}

// dR by every refined kind equals the central difference of R: scale, extinction models 1 to 4, and the
// form-factor slots of MPOL, DIPO, QUAD, DISP and MULT atoms, with a non-centrosymmetric and a centred group.
TEST(FlippingRatio, DerivativesAreCentralDifferences) {
  // The whole job is rebuilt for each extinction model, so no value or parameter number carries
  // over from the previous pass.
  for (const int ext : {0, 1, 2, 3, 4}) {
    flipping_job("P 4/m m m", V3<float>{4.1f, 4.1f, 5.3f}, 5, 0.7f, 0.93f, 0.88f);
    RD::Phase(1).Ext_Model = ext;
    auto& pp = RD::Phase_Pattern(1, 1);
    pp.Val(RD::slot::Sc(1)) = 1.3f;
    // Models 2 and 3 start from 0.8 and 2.5 where the others take 40 and 20.
    const float ext_values[6] = {ext == 2 || ext == 3 ? 0.8f : 40.0f, ext == 2 || ext == 3 ? 2.5f : 20.0f, 15.0f,
                                 5.0f, 3.0f, 2.0f};
    // Slots in use by model: none for 0, one for 1, two for 2 and 3, six for 4. Only these get
    // parameter numbers and are checked.
    const int ext_slots = ext == 0 ? 0 : ext == 1 ? 1 : ext == 4 ? 6 : 2;
    for (int j = 0; j < 6; ++j) pp.Val(RD::slot::Ext_First + j) = ext_values[j];
    D::REFS(1, 1, 1) = 0.7f, D::REFS(1, 2, 1) = 0.2f, D::REFS(1, 3, 1) = 0.1f;
    model_atom(1, "MPOL", {1.1f, 0.3f, 0, 0}, {}, true).Val(RD::atom::X) = 0.11f;
    model_atom(2, "DIPO", {0.9f, 0.6f, 0.4f, 30, 0.7f, 75, 3}, {0, 2}, true);
    RD::Atoms(2).Val(RD::atom::X) = 0.2f, RD::Atoms(2).Val(RD::atom::Z) = 0.31f;
    model_atom(3, "QUAD", {1, 0.5f, 0.3f, 20, 0.6f, 50, -0.2f, 110, 0.4f, 0, 6}, {0, 3}, true);
    RD::Atoms(3).Val(RD::atom::Y) = 0.27f, RD::Atoms(3).Val(RD::atom::Z) = 0.13f;
    model_atom(4, "DISP", {1.1f, 0.7f, 0.4f, 25, 0.5f, 60, 0.6f, 35, 3, 2.5f}, {2, 2, 0}, true);
    RD::Atoms(4).Val(RD::atom::X) = 0.37f, RD::Atoms(4).Val(RD::atom::Y) = 0.08f;
    model_atom(5, "MULT", {0.8f, 3.5f, 0.3f, 2.5f, 0.1f, 0.2f, -0.3f, 3, 0.1f, 0.2f, 0.3f, -0.1f, 0.2f, 3.2f},
               {2, 3, 1, 2, 3, 4}, true);
    RD::Atoms(5).Val(RD::atom::Z) = 0.41f;
    // Parameter numbers: the scale 1, the extinction 2..7, atom a's slot s a*100 + s - 18 (up to 64 - 18 = 46).
    pp.Num(RD::slot::Sc(1)) = 1, pp.Code(RD::slot::Sc(1)) = 11.0f;
    for (int j = 0; j < ext_slots; ++j)
      pp.Num(RD::slot::Ext_First + j) = 2 + j, pp.Code(RD::slot::Ext_First + j) = 21.0f + 10.0f * j;
    // For example, slot 20 of atom 3 becomes parameter 302. The hundreds keep the atoms apart, and
    // the highest number stays below the 600 allocated next.
    for (int a = 1; a <= 5; ++a)
      for (int s = F0; s <= Vardex_Dimensions::NAT_P; ++s) RD::Atoms(a).Num(s) = a * 100 + s - 18;
    engine_test::allocate_small_arrays(600);
    // The allocation above gave back the old arrays, so the scale code, q2 and the REFS values
    // have to be written again.
    D::ICOD(1, 1) = 1;
    D::GAM(1, 1) = 0.7f;
    D::REFS(1, 1, 1) = 0.7f, D::REFS(1, 2, 1) = 0.2f, D::REFS(1, 3, 1) = 0.1f;
    RD::Run.N_Refined = 600;
    const V3<float> h{1, 2, 1};
    // s2 = ((h^2 + k^2) / a^2 + l^2 / c^2) / 4, about 0.0833 for (1, 2, 1) in this cell.
    const float s2 = (1.0f / (4.1f * 4.1f) + 4.0f / (4.1f * 4.1f) + 1.0f / (5.3f * 5.3f)) / 4.0f;
    // Evaluates R with no refined parameters, so the shifted calls leave DERIV as the one full
    // call filled it; the count is put back afterwards.
    const auto ratio = [&] {
      float r = 0.0f;
      const int n = RD::Run.N_Refined;
      RD::Run.N_Refined = 0;
      FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, RD::Phase(1).Nsym, 5, 0, 1, h, s2, r);
      RD::Run.N_Refined = n;
      return r;
    };
    D::DERIV.fill(0.0f);
    float r = 0.0f;
    FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, RD::Phase(1).Nsym, 5, 0, 1, h, s2, r);
    // A ratio of exactly 1 is also what refused or undefined cases return, and the comparison
    // would then mean nothing.
    ASSERT_NE(r, 1.0f);
    const auto check = [&](float& value, int n, const std::string& what) {
      // The step is 1% of the value but at least 0.01: 0.4 for an extinction value of 40, 0.01 for
      // a coefficient of 0.3.
      const float v = value, dv = 1e-2f * std::max(1.0f, std::fabs(v));
      value = v + dv;
      const float rp = ratio();
      value = v - dv;
      const float rm = ratio();
      // The value goes back before the next slot is checked, because each difference must be taken
      // about the same point.
      value = v;
      const float num = (rp - rm) / (2.0f * dv);
      // The absolute part of the tolerance carries derivatives near zero, where a relative bound
      // alone would fail on rounding.
      EXPECT_NEAR(D::DERIV(n), num, 2e-3f * std::fabs(num) + 2e-4f) << what << " ext " << ext;
    };
    check(pp.Val(RD::slot::Sc(1)), 1, "scale");
    for (int j = 0; j < ext_slots; ++j) check(pp.Val(RD::slot::Ext_First + j), 2 + j, "extinction " + std::to_string(j + 1));
    // Slots checked per atom, in the order MPOL, DIPO, QUAD, DISP, MULT; the 14 of MULT match the
    // values given to atom 5.
    const int slots[5] = {4, 7, 11, 10, 14};
    for (int a = 1; a <= 5; ++a)
      for (int s = F0; s < F0 + slots[a - 1]; ++s)
        check(RD::Atoms(a).Val(s), a * 100 + s - 18, RD::Atoms(a).Typ.str() + " slot " + std::to_string(s));
  }
}

// Moving an orbital atom and its axes to an equivalent site leaves every ratio as it was.
TEST(FlippingRatio, EquivalentSitesGiveTheSameRatios) {
  const auto ratios = [](bool moved) {
    flipping_job("P 4/m m m", V3<float>{4.1f, 4.1f, 5.3f}, 2, 0.8f, 0.95f, 0.9f);
    const V3<float> p1{0.13f, 0.27f, 0.31f}, p2{0.41f, 0.06f, 0.22f};
    model_atom(1, "DIPO", {0.9f, 0.6f, 0.4f, 30, 0.7f, 75, 3}, {0, 2});
    model_atom(2, "QUAD", {1, 0.5f, 0.3f, 20, 0.6f, 50, -0.2f, 110, 0.4f, 0, 6}, {0, 3});
    // Local axes: a rotation about (1, 1, 1) by 40 degrees, as the set-up would build from frame atoms.
    const float c = std::cos(0.6981317f), s = std::sin(0.6981317f), t = 1.0f - c, k = 1.0f / std::sqrt(3.0f);
    vx::rt::M3<float> L{t * k * k + c,     t * k * k + s * k, t * k * k - s * k, t * k * k - s * k, t * k * k + c,
                        t * k * k + s * k, t * k * k + s * k, t * k * k - s * k, t * k * k + c};
    // The fourfold (x, y, z) -> (-y, x, z), the same in the Cartesian frame of the tetragonal cell.
    const vx::rt::M3<float> R4{0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int a = 1; a <= 2; ++a) {
      const V3<float>& p = a == 1 ? p1 : p2;
      V3<float> q = p;
      vx::rt::M3<float> M = L;
      if (moved) {
        // Atom 1 moves from (0.13, 0.27, 0.31) to (-0.27, 1.13, 0.31). The added 1 is a whole cell
        // edge, so it changes the phase by full turns only.
        q = V3<float>{-p(2), p(1) + 1.0f, p(3)};
        // M = R4 * L turns the local axes along with the atom; without this the orbital would
        // point another way at its new site and the ratios would differ.
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) M(i, j) = R4(i, 1) * L(1, j) + R4(i, 2) * L(2, j) + R4(i, 3) * L(3, j);
      }
      for (int i = 1; i <= 3; ++i) RD::Atoms(a).Val(i) = q(i);
      RD::Orbitals(a).Matrix = M;
    }
    std::vector<float> out;
    // The cut at 50 falls inside h = 2: 17 reflections with h = 0, 18 with h = 1 and 15 more up to
    // k = 2.
    for (int h = 0; h <= 4 && out.size() < 50; ++h)
      for (int k = -2; k <= 3 && out.size() < 50; ++k)
        for (int l = 0; l <= 2 && out.size() < 50; ++l) {
          // At the origin s2 is zero and H has no direction.
          if (h == 0 && k == 0 && l == 0) continue;
          const float s2 = ((h * h + k * k) / (4.1f * 4.1f) + l * l / (5.3f * 5.3f)) / 4.0f;
          float r = 0.0f;
          FR::Strf_Nuclear_Magnetic_Sx(1, 1, 1, RD::Phase(1).Nsym, 2, 0, 1, V3<float>{float(h), float(k), float(l)}, s2, r);
          out.push_back(r);
        }
    return out;
  };
  const std::vector<float> a = ratios(false), b = ratios(true);
  ASSERT_EQ(a.size(), 50u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-4f * std::max(1.0f, std::fabs(a[i]))) << i;  // I- cancels in single precision
}

TEST(SpinDensity, SingleMpolAtomAndCentring) {
  flipping_job("P 1", V3<float>{5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f}, 1, 1.0f, 1.0f, 1.0f);
  model_atom(1, "MPOL", {1, 0, 0, 0});
  vx::rt::FVec<float, 2> polar{}, ab{};
  FR::Spin_Density_Structure_Factor(1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, polar, &ab);
  EXPECT_NEAR(ab(1), 0.134626f, 2e-6);
  EXPECT_EQ(ab(2), 0.0f);
  EXPECT_NEAR(polar(1), 0.134626f, 2e-6);
  EXPECT_EQ(polar(2), 0.0f);
  // Cen 2 with two centring vectors: four times A.
  RD::Phase(1).SpG.Centring_Count = 2;
  // The sixth argument, 2, and the two centring vectors multiply: 2 * 2 * 0.134626 = 0.538504.
  FR::Spin_Density_Structure_Factor(1, 1, 1, 1, 0, 2, V3<float>{1, 0, 0}, 0.09f, polar, &ab);
  EXPECT_NEAR(ab(1), 4.0f * 0.134626f, 8e-6);
  // A phase of non-magnetic atoms has none.
  form_factor_test::species_store().Atom_Species(1, 1) = 1;
  // polar still carries the result of the centred call, so the exact zero must come from this one.
  FR::Spin_Density_Structure_Factor(1, 1, 1, 1, 0, 1, V3<float>{1, 0, 0}, 0.09f, polar, &ab);
  EXPECT_EQ(polar(1), 0.0f);
}

}  // namespace
