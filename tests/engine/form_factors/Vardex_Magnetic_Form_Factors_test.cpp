/*
 * Checks the magnetic form-factor models from the coupling coefficients up to values, slot
 * derivatives and the expansion in harmonics. Reference numbers come from two data files, closed
 * formulas and central differences of the value routine. Most tests call reset_job and then
 * describe an atom with model_atom; the routines read its slots from the global atom records and
 * may write reduced phases back into them. Model_Form_Factor gives the value,
 * Multipole_Form_Factor adds the derivatives, and Multipole_Harmonic_Form gives terms that can be
 * reused for many directions at one s2.
 */
#include "form_factors/Vardex_Magnetic_Form_Factors.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/form_factors/form_factor_test_support.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace {

namespace MX = Vardex_Magnetic_Form_Factors;
namespace RD = Vardex_Run_Data::Test_Writes;
using form_factor_test::model_atom;
using vx::rt::V3;

// Slot F0 + k holds the value at index k of the list given to model_atom, so index 3 of a QUAD
// list is read back as Val(F0 + 3).
constexpr int F0 = RD::atom::Form_First;

// Every coefficient of the sympy fixture, and nothing beyond it.
TEST(CouplingCoefficients, EqualTheExactGauntFixture) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/form_factors/coupling_coefficients.txt");
  // Counts the rows compared. A file that cannot be opened gives 0 rows, which the comparison with
  // the stored entries below then reports.
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int l, k1, k2, L, M, kind;
    double g;
    s >> l >> k1 >> k2 >> L >> M >> kind >> g;
    EXPECT_NEAR(MX::Coupling(l, k1, k2, L, M, kind), g, 1e-7) << line;
    ++rows;
  }
  // The loop above cannot notice a stored coefficient that the fixture lacks; equal totals over l
  // = 1 to 3 close that gap.
  size_t kept = 0;
  for (int l = 1; l <= 3; ++l)
    for (const auto& h : MX::Coupling_Coefficients(l).Harmonics) kept += h.Entries.size();
  EXPECT_EQ(kept, static_cast<size_t>(rows));
}

// The rows printed for checking come out as printed (twice G for the cross terms).
TEST(CouplingCoefficients, PrintedRows) {
  // A product of two different orbitals appears as (k1, k2) and (k2, k1), hence the factor 2: the
  // first row stores 0.2185097 and prints 0.4370194. The s-p row is a cross term too although k1 =
  // k2, and gives 2 * 0.2820948 = 0.5641896. The kind is 1 for the (+) harmonics and -1 for the
  // (-) ones.
  const struct {
    int l, k1, k2, L, M, kind;
    float factor, value;
  } rows[] = {
      {1, 1, 3, 2, 1, 1, 2.0f, 0.4370194f},     // DIPO D(2,1,+)
      {1, 3, 3, 2, 0, 1, 1.0f, 0.2523133f},     // DIPO D(2,0,+), u(10+)^2
      {1, 1, 1, 2, 2, 1, 1.0f, 0.2185097f},     // DIPO D(2,2,+)
      {1, 1, 1, 0, 0, 1, 2.0f, 0.56418955f},    // the s-p coupling of DISP
      {2, 1, 1, 4, 4, 1, 1.0f, 0.2384136f},     // QUAD D(4,4,+)
      {2, 1, 2, 4, 4, -1, 2.0f, 0.4768272f},    // QUAD D(4,4,-)
      {2, 3, 3, 2, 0, 1, 1.0f, 0.0901119f},     // QUAD D(2,0,+), u(21+)^2
      {3, 3, 3, 4, 0, 1, 1.0f, -0.1795149f},    // HXAP D(4,0,+), u(32+)^2
      {3, 7, 7, 4, 0, 1, 1.0f, 0.1538699f},     // HXAP D(4,0,+), u(30+)^2
      {3, 1, 2, 6, 6, -1, 2.0f, 0.5096012f},    // HXAP D(6,6,-)
      {3, 5, 5, 6, 0, 1, 1.0f, -0.1778160f},    // HXAP D(6,0,+), u(31+)^2
  };
  for (const auto& r : rows)
    EXPECT_NEAR(r.factor * MX::Coupling(r.l, r.k1, r.k2, r.L, r.M, r.kind), r.value, 1e-7)
        << r.l << " " << r.k1 << r.k2 << " " << r.L << r.M;
}

// One fixture row: model keyword, s2, direction and the expected real and imaginary parts. These
// are not multiplied by the magnetic length, so a test divides the routine's result by it first.
struct Reference {
  std::string model;
  float s2;
  V3<float> u;
  float re, im;
};

std::vector<Reference> references() {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/form_factors/radial_reference.txt");
  std::vector<Reference> out;
  for (std::string line; std::getline(in, line);) {
    // Only rows that start with F and a space are read; the prefix is cut off before parsing so
    // that the model keyword comes first.
    if (line.rfind("F ", 0) != 0) continue;
    std::istringstream s(line.substr(2));
    Reference r;
    s >> r.model >> r.s2 >> r.u(1) >> r.u(2) >> r.u(3) >> r.re >> r.im;
    out.push_back(r);
  }
  return out;
}

// The fixture's orbitals: pz (2p, Zeff 3), dz2 (3d, Zeff 6), (px + s)/sqrt 2 (n = 2, Zeff 3 and 2.5) and the
// monopole with a quadrupole (Slater powers 2, Zed 3.5 and 3).
void fixture_atom(const std::string& model) {
  // In the orbital lists the overall factor comes first, then the first amplitude, then amplitude
  // and phase pairs, and Zeff last. DIPO sets only its third amplitude (pz) and QUAD only its
  // fifth (dz2).
  if (model == "DIPO") model_atom(1, "DIPO", {1, 0, 0, 0, 1, 0, 3}, {0, 2});
  if (model == "QUAD") model_atom(1, "QUAD", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 6}, {0, 3});
  // DISP gives px and s the same amplitude 1, which the normalisation turns into 1/sqrt 2 each;
  // its last two slots are the two Zeff values.
  if (model == "DISP") model_atom(1, "DISP", {1, 1, 0, 0, 0, 0, 1, 0, 3, 2.5f}, {2, 2, 0});
  if (model == "MULT") {
    std::vector<float> ff(32, 0.0f);
    model_atom(1, "MULT", {}, {2, 0, 0, 2, 0, 0});
    // In MULT each group of coefficients is followed by its own Zed, so a coefficient and the Zed
    // of its group have to be set together.
    RD::Atoms(1).Val(F0) = 1.0f, RD::Atoms(1).Val(F0 + 1) = 3.5f;        // A(00+), Zed(s1)
    RD::Atoms(1).Val(F0 + 10) = 0.5f, RD::Atoms(1).Val(F0 + 13) = 3.0f;  // A(20+), Zed(2)
  }
}

TEST(ModelFormFactors, AgreeWithQuadratureInSeveralDirections) {
  form_factor_test::reset_job();
  const auto refs = references();
  // The exact count stops the test when the file is missing or cut short, which the loop alone
  // would pass in silence.
  ASSERT_EQ(refs.size(), 32u);
  for (const Reference& r : refs) {
    fixture_atom(r.model);
    float re = 0.0f, im = 0.0f;
    MX::Model_Form_Factor(1, 1, r.s2, r.u, re, im);
    // The tolerance is relative above 1 and absolute below it, so values near zero are not held to
    // an unreachable precision.
    EXPECT_NEAR(re / MX::Magnetic_Length_F, r.re, 1e-5f * std::max(1.0f, std::fabs(r.re))) << r.model << " " << r.u(1);
    EXPECT_NEAR(im / MX::Magnetic_Length_F, r.im, 1e-5f * std::max(1.0f, std::fabs(r.im))) << r.model << " " << r.u(1);
  }
}

TEST(ModelFormFactors, KnownFigures) {
  form_factor_test::reset_job();
  const V3<float> z{0, 0, 1}, x{1, 0, 0};
  float re = 0.0f, im = 0.0f;
  fixture_atom("DIPO");
  // The routine of a single model returns the bare value and Model_Form_Factor the one scaled by
  // the magnetic length: 0.0084526 * 0.26954 = 0.0022783.
  MX::Dipo_Form_Factor(1, 1, 0.04f, z, re, im);
  EXPECT_NEAR(re, 0.0084526f, 2e-7);
  MX::Model_Form_Factor(1, 1, 0.04f, z, re, im);
  EXPECT_NEAR(re, 0.0022783f, 1e-7);
  // The pz density is stretched along z, so its form factor falls much faster along z than along
  // x: 0.0085 against 0.5837 at the same s2.
  MX::Dipo_Form_Factor(1, 1, 0.04f, x, re, im);
  EXPECT_NEAR(re, 0.583746f, 6e-6);
  fixture_atom("QUAD");
  MX::Quad_Form_Factor(1, 1, 0.04f, z, re, im);
  EXPECT_NEAR(re, 0.133081f, 2e-6);
  MX::Quad_Form_Factor(1, 1, 0.04f, x, re, im);
  EXPECT_NEAR(re, 0.526339f, 6e-6);
  fixture_atom("DISP");
  MX::Disp_Form_Factor(1, 0.04f, x, re, im);
  EXPECT_NEAR(re, 0.0616422f, 1e-6);
  // The imaginary part comes from the s-p cross term, which has no inversion centre.
  EXPECT_NEAR(im, 0.419246f, 5e-6);
  // A single monopole of power 2 and Zed 2: zeta^6 (zeta^2 - Q^2) / (zeta^2 + Q^2)^4.
  model_atom(1, "MULT", {1, 2}, {2});
  // Worked through: zeta = 2 / 0.529177 = 3.7795 and Q = 4 pi * 0.2 = 2.5133 in reciprocal
  // angstroms. With zeta^2 = 14.284 and Q^2 = 6.3165 the formula gives 0.128935.
  MX::Mult_Form_Factor(1, 0.04f, z, re, im);
  EXPECT_NEAR(re, 0.128935f, 2e-6);
  EXPECT_EQ(im, 0.0f);
}

TEST(ModelFormFactors, PhasesAreReducedAndStoredBack) {
  form_factor_test::reset_job();
  const V3<float> u{0.3f, 0.5f, 0.8f};
  float re40 = 0.0f, re = 0.0f, im = 0.0f;
  model_atom(1, "QUAD", {1, 1, 0.5f, 40, 0.3f, -40, 0.2f, 10, 0.7f, 0, 6}, {0, 3});
  // The reference value uses phases already within one turn; the second atom description adds or
  // subtracts whole turns of 360 degrees.
  MX::Quad_Form_Factor(1, 1, 0.05f, u, re40, im);
  model_atom(1, "QUAD", {1, 1, 0.5f, 400, 0.3f, -400, 0.2f, 370, 0.7f, 720, 6}, {0, 3});
  MX::Quad_Form_Factor(1, 1, 0.05f, u, re, im);
  // The reduction keeps the sign: 400 becomes 40, -400 becomes -40 and not 320, and 720 becomes 0.
  // The call changes the atom record itself, not just a working copy.
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(F0 + 3), 40.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(F0 + 5), -40.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(F0 + 7), 10.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(F0 + 9), 0.0f);
  EXPECT_NEAR(re, re40, 1e-6);
  model_atom(2, "DISP", {1, 1, 1, -400, 1, 400, 1, 725, 3, 2.5f}, {2, 2, 0});
  MX::Disp_Form_Factor(2, 0.05f, u, re, im);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(F0 + 3), -40.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(F0 + 5), 40.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(F0 + 7), 5.0f);
}

// One model set-up: ff fills the slots from F0 on, ints selects the radial functions, and slots
// says how many of them the derivative test steps through.
struct Model_Case {
  const char* typ;
  std::vector<float> ff;
  std::array<int, 6> ints;
  int slots;
};

// Every model and radial kind, with parameters away from any symmetric point.
const std::vector<Model_Case>& model_cases() {
  // The second integer of DIPO and QUAD picks the radial function: positive n for hydrogen-like,
  // negative for Slater, and 1 for tabulated in the QUAD case. MULT has 32 slots, as its six
  // groups hold 1, 1, 3, 5, 7 and 9 coefficients with one Zed each.
  static const std::vector<Model_Case> cases = {
      {"DIPO", {1.2f, 0.6f, -0.4f, 30, 0.7f, 75, 3}, {0, 2}, 7},                         // hydrogen 2p
      {"DIPO", {0.8f, 0.6f, 0.4f, 200, 0.5f, -60, 4.5f}, {0, -1}, 7},                     // Slater r exp(-z r)
      {"QUAD", {1, 0.5f, 0.3f, 20, 0.6f, 50, -0.2f, 110, 0.4f, 0, 6}, {0, 3}, 11},        // 3d
      {"QUAD", {1, 0.5f, 0.3f, 20, 0.6f, 50, -0.2f, 110, 0.4f, 0, 7}, {0, -2}, 11},       // Slater r^2
      {"QUAD", {1, 0.5f, 0.3f, 20, 0.6f, 50, -0.2f, 110, 0.4f, 0, 0}, {0, 1}, 11},        // tabulated
      {"HXAP", {1, .3f, .2f, 10, .4f, 20, .1f, 30, .5f, 40, .2f, 50, .6f, 60, 9}, {0, 4}, 15},
      {"DISP", {1.1f, 0.7f, 0.4f, 25, 0.5f, 60, 0.6f, 35, 3, 2.5f}, {2, 2, 0}, 10},
      {"DISP", {1.1f, 0.7f, 0.4f, 25, 0.5f, 60, 0.6f, 35, 5, 4}, {2, 1, -1}, 10},
      {"MULT", {0.8f, 3.5f, 0.3f, 2.5f, 0.1f, 0.2f, -0.3f, 3, 0.1f, 0.2f, 0.3f, -0.1f, 0.2f, 3.2f, 0.1f, -0.2f,
                0.1f, 0.3f, 0.1f, 0.2f, -0.1f, 3.4f, 0.1f, 0.2f, 0.1f, -0.2f, 0.3f, 0.1f, 0.05f, 0.1f, 0.2f, 3.6f},
       {2, 3, 1, 2, 3, 4}, 32},
  };
  return cases;
}

// Central differences of the value in every slot the model has, for each model and radial kind.
TEST(ModelFormFactors, DerivativesAreThoseOfTheValue) {
  // A unit vector with no zero component: 0.1296 + 0.2304 + 0.64 = 1.
  const V3<float> u{0.36f, 0.48f, 0.8f};
  const float s2 = 0.06f;
  for (const auto& c : model_cases()) {
    form_factor_test::reset_job();
    RD::Control_Atom_Record& a = model_atom(1, c.typ, {}, c.ints, true);
    for (size_t k = 0; k < c.ff.size(); ++k) a.Val(F0 + static_cast<int>(k)) = c.ff[k];
    MX::Slot_Derivatives dre{}, dim{};
    float re = 0.0f, im = 0.0f;
    // The analytic derivatives are taken once, at the unshifted point, and every difference below
    // is compared with them.
    MX::Multipole_Form_Factor(1, 1, s2, u, re, im, &dre, &dim);
    for (int j = F0; j < F0 + c.slots; ++j) {
      const float v = a.Val(j);
      // The step is at least 0.01 and otherwise 1% of the value: a phase of 200 moves by 2
      // degrees, a coefficient of 0.3 by 0.01.
      const float h = std::max(1e-2f, 1e-2f * std::fabs(v));
      float rp = 0.0f, ip = 0.0f, rm = 0.0f, imm = 0.0f;
      a.Val(j) = v + h;
      MX::Model_Form_Factor(1, 1, s2, u, rp, ip);
      a.Val(j) = v - h;
      MX::Model_Form_Factor(1, 1, s2, u, rm, imm);
      // Restored from v and not by subtracting h, so no rounding builds up and the next slot sees
      // the original atom.
      a.Val(j) = v;
      const float nre = (rp - rm) / (2 * h), nim = (ip - imm) / (2 * h);
      // The floor of 0.05 makes the bound at least 1e-4, which leaves room for rounding where the
      // derivative is close to zero.
      EXPECT_NEAR(dre(j), nre, 2e-3f * std::max(0.05f, std::fabs(nre))) << c.typ << " slot " << j;
      EXPECT_NEAR(dim(j), nim, 2e-3f * std::max(0.05f, std::fabs(nim))) << c.typ << " slot " << j;
    }
  }
}

// The linear form in the harmonics, evaluated at a direction, is the per-direction routine: value and
// derivatives, with the fixed slots left out; DISP has no form.
TEST(ModelFormFactors, HarmonicFormIsThePerDirectionRoutine) {
  // The list includes both poles, where the azimuth is undefined, and the zero vector, which has
  // no direction at all.
  const std::vector<V3<float>> directions{{0.36f, 0.48f, 0.8f}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0},
                                          {-0.6f, 0.0f, 0.8f}, {0.267f, -0.535f, -0.802f}, {0, 0, 0}};
  for (const auto& c : model_cases()) {
    form_factor_test::reset_job();
    RD::Control_Atom_Record& a = model_atom(1, c.typ, {}, c.ints, true);
    for (size_t k = 0; k < c.ff.size(); ++k) a.Val(F0 + static_cast<int>(k)) = c.ff[k];
    // With parameter number 0 this slot is fixed; the last check of the loop expects the form to
    // hold no term for it.
    a.Num(F0 + 1) = 0;
    MX::Harmonic_Form form;
    // The form depends on s2 and the atom but not on the direction, so it is built once here and
    // evaluated for each direction below.
    const bool has_form = MX::Multipole_Harmonic_Form(1, 1, 0.06f, true, form);
    EXPECT_EQ(has_form, std::string(c.typ) != "DISP") << c.typ;
    if (!has_form) continue;
    // y below has exactly Max_Form_Terms places, so a longer form must stop the test before the
    // harmonics are written.
    ASSERT_LE(form.Terms.size(), static_cast<size_t>(MX::Max_Form_Terms)) << c.typ;
    for (const V3<float>& u : directions) {
      MX::Slot_Derivatives dre{}, dim{};
      float re = 0.0f, im = 0.0f;
      MX::Multipole_Form_Factor(1, 1, 0.06f, u, re, im, &dre, &dim);
      std::array<float, MX::Max_Form_Terms> y{};
      MX::Form_Harmonics(form, u, y.data());
      float fre = 0.0f, fim = 0.0f;
      // The value is the sum of coefficient times harmonic over the terms, taken separately for
      // the real and imaginary parts.
      for (size_t t = 0; t < form.Terms.size(); ++t) fre += form.Terms[t].Re * y[t], fim += form.Terms[t].Im * y[t];
      MX::Slot_Derivatives gre{}, gim{};
      // Several entries may name the same slot, so they are added up; Term is the index of the
      // harmonic that each one multiplies.
      for (const MX::Slot_Term& d : form.Slots) {
        gre(d.Slot) += d.Re * y[static_cast<size_t>(d.Term)];
        gim(d.Slot) += d.Im * y[static_cast<size_t>(d.Term)];
      }
      const float tol = 1e-5f * (1.0f + std::fabs(re) + std::fabs(im));
      EXPECT_NEAR(fre, re, tol) << c.typ;
      EXPECT_NEAR(fim, im, tol) << c.typ;
      // Going up to NAT_P also compares the slots that the model does not use.
      for (int j = 1; j <= Vardex_Dimensions::NAT_P; ++j) {
        EXPECT_NEAR(gre(j), dre(j), 1e-5f * (1.0f + std::fabs(dre(j)))) << c.typ << " slot " << j;
        EXPECT_NEAR(gim(j), dim(j), 1e-5f * (1.0f + std::fabs(dim(j)))) << c.typ << " slot " << j;
      }
      EXPECT_EQ(gre(F0 + 1), 0.0f) << c.typ;
    }
  }
}

TEST(ModelFormFactors, DispatchRules) {
  form_factor_test::reset_job();
  const V3<float> u{0, 0.6f, 0.8f};
  float re = 2.0f, im = 3.0f;
  MX::Slot_Derivatives dre{}, dim{};
  // Lower case or unknown keywords keep the caller's values, scaled, with no derivative.
  for (const char* t : {"dipo", "OCTU", "FE  "}) {
    model_atom(1, t, {1, 0, 0, 0, 1, 0, 3}, {0, 2}, true);
    re = 2.0f, im = 3.0f;
    // The 5 marks the array, so the zeros checked below must have been written by the routine even
    // though it knows no model for the keyword.
    dre.fill(5.0f);
    MX::Multipole_Form_Factor(1, 1, 0.04f, u, re, im, &dre, &dim);
    EXPECT_FLOAT_EQ(re, 2.0f * MX::Magnetic_Length_F) << t;
    EXPECT_FLOAT_EQ(im, 3.0f * MX::Magnetic_Length_F) << t;
    for (int j = 1; j <= Vardex_Dimensions::NAT_P; ++j) EXPECT_EQ(dre(j), 0.0f);
  }
  // A fixed slot, on the first lines or beyond slot 32, gets no derivative; one array alone gets none at all.
  model_atom(1, "HXAP", {1, .3f, .2f, 10, .4f, 20, .1f, 30, .5f, 40, .2f, 50, .6f, 60, 9}, {0, 4}, true);
  // These numbers are zeroed after model_atom, whose last argument numbers the slots. F0 + 1 stays
  // refined and shows that derivatives were really calculated.
  RD::Atoms(1).Num(F0 + 2) = 0;
  RD::Atoms(1).Num(F0 + 14) = 0;  // Zeff, slot 33
  MX::Multipole_Form_Factor(1, 1, 0.04f, u, re, im, &dre, &dim);
  EXPECT_EQ(dre(F0 + 2), 0.0f);
  EXPECT_EQ(dre(F0 + 14), 0.0f);
  EXPECT_NE(dre(F0 + 1), 0.0f);
  // dre still holds the previous call's values, so the routine has to clear it and not just skip
  // it when the second array is absent.
  MX::Multipole_Form_Factor(1, 1, 0.04f, u, re, im, &dre, nullptr);
  for (int j = 1; j <= Vardex_Dimensions::NAT_P; ++j) EXPECT_EQ(dre(j), 0.0f);
}

TEST(ModelFormFactors, ZeroNormAndZeroExponents) {
  form_factor_test::reset_job();
  const V3<float> u{0, 0, 1};
  // Every orbital amplitude is 0, so there is nothing to normalise; the phase of 400 shows whether
  // the reduction still takes place.
  model_atom(1, "DIPO", {1, 0, 0, 400, 0, 0, 3}, {0, 2}, true);
  MX::Slot_Derivatives dre{}, dim{};
  dre.fill(1.0f);
  float re = 1.0f, im = 1.0f;
  std::vector<std::string> reports;
  ORVL_Console_Messages::Error_Sink = [&](std::string_view m, auto, auto, auto) { reports.emplace_back(m); };
  MX::Multipole_Form_Factor(1, 1, 0.04f, u, re, im, &dre, &dim);
  // The sink refers to the local reports, so it is removed as soon as the call is over.
  ORVL_Console_Messages::Error_Sink = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Zero norm of an orbital, nothing is calculated");
  EXPECT_EQ(re, 0.0f);
  EXPECT_EQ(im, 0.0f);
  // The phase is reduced and stored before the zero norm ends the calculation.
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(F0 + 3), 40.0f);
  for (int j = 1; j <= Vardex_Dimensions::NAT_P; ++j) EXPECT_EQ(dre(j), 0.0f);
  // Set-ups that end the run, each with a part of its message: a zero or negative Zeff, unequal n
  // in a hydrogen-like DISP, and n = 1, which is too low for a p orbital.
  const struct {
    const char* typ;
    std::vector<float> ff;
    std::array<int, 6> ints;
    const char* text;
  } stops[] = {
      {"DIPO", {1, 0, 0, 0, 1, 0, 0}, {0, -1}, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {"DIPO", {1, 0, 0, 0, 1, 0, -1}, {0, 2}, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {"DISP", {1, 1, 0, 0, 0, 0, 1, 0, 0, 2}, {2, 2, -1}, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {"DISP", {1, 1, 0, 0, 0, 0, 1, 0, 3, 2}, {3, 2, 0}, "DISP with hydrogen-like functions needs the same n"},
      {"DISP", {1, 1, 0, 0, 0, 0, 1, 0, 3, 2}, {1, 1, 0}, "Invalid n in hydrogen-like radial function"},
  };
  for (const auto& s : stops) {
    RD::Control_Atom_Record& a = model_atom(1, s.typ, {}, s.ints);
    for (size_t k = 0; k < s.ff.size(); ++k) a.Val(F0 + static_cast<int>(k)) = s.ff[k];
    const auto [line, status] = engine_test::stop_of([&] { MX::Model_Form_Factor(1, 1, 0.04f, u, re, im); });
    // Status 1 is the code carried by the stop; a call that returned normally would give -1.
    EXPECT_EQ(status, 1) << s.text;
    EXPECT_NE(line.find(s.text), std::string::npos) << line;
  }
}

TEST(ModelFormFactors, MpolAndTabulatedIntegrals) {
  form_factor_test::reset_job();
  vx::rt::FVec<float, 5> jl{}, djl{};
  // A marker in the last place: the routine must zero the orders that the species lacks, not leave
  // them alone.
  jl(5) = 7.0f;
  MX::Species_Jl_Integrals(1, 1, 0.09f, jl, djl);
  EXPECT_NEAR(jl(1), 0.499462f, 5e-6);
  EXPECT_NEAR(jl(2), 0.164455f, 5e-6);
  EXPECT_EQ(jl(3), 0.0f);
  EXPECT_EQ(jl(5), 0.0f);
  RD::Control_Atom_Record& a = model_atom(1, "MPOL", {1, 0.1f, 0, 0});
  // The first two slots get parameter numbers; the third stays fixed and must show no derivative.
  a.Num(F0) = 3, a.Num(F0 + 1) = 4;
  float re = 0.0f, im = 0.0f;
  MX::Slot_Derivatives dre{}, dim{};
  MX::Jl_Form_Factor(1, 1, 1, 0.09f, re, im, &dre, &dim);
  // 0.269542 * (1 * 0.499462 + 0.1 * 0.164455) = 0.139059. The form factor is linear in its
  // coefficients, so each derivative below is the magnetic length times one integral.
  EXPECT_NEAR(re, 0.139059f, 2e-6);
  EXPECT_EQ(im, 0.0f);
  EXPECT_NEAR(dre(F0), 0.134626f, 2e-6);
  EXPECT_NEAR(dre(F0 + 1), 0.0443276f, 5e-7);
  EXPECT_EQ(dre(F0 + 2), 0.0f);  // fixed
  float v = 0.0f;
  MX::Jl_Form_Factor_Value(1, 1, 1, 0.0f, v, im);
  // At s2 = 0 the exponentials of <j0> are 1, so it is the plain sum 0.9997, and <j2> vanishes, so
  // the second coefficient of 0.1 adds nothing.
  EXPECT_NEAR(v, MX::Magnetic_Length_F * (0.3972f + 0.6295f - 0.0314f + 0.0044f), 1e-6);
  // The species has no <j4> row: an order in use is found missing.
  EXPECT_EQ(MX::Missing_Jl_Order(1, 1, 2), -1);
  // The result is the missing order itself, here 4, while -1 above means that nothing needed is
  // missing.
  EXPECT_EQ(MX::Missing_Jl_Order(1, 1, 6), 4);
}

}  // namespace
