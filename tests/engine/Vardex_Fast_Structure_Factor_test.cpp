// Fast structure factors: the scattering table filled for the cctbx reference structures and read by the fast
// nuclear kernel (values equal to cctbx), the table's layout and capacity stop, satellites, the wavelength
// given to the extinction call, Mott-Bethe and tabulated species, magnetic entries; the kernel's fixed
// contributions, Friedel cross term and centric sums.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/strf_reference_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace FS = Vardex_Fast_Structure_Factor;
using vx::rt::M3;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;

// Returns a reference, so the tests write into the store itself and not into a copy.
auto& species_store() { return Vardex_Test_Access::values<SD::Scattering_Data_Store>(); }

using strf_reference::Atom;
using strf_reference::Case;
using strf_reference::read_reference;
using strf_reference::Refl;
using strf_reference::Species;

// Each index becomes one base-256 digit after adding 128, so (1, 0, 0) gives 129*65536 + 128*256 +
// 128 = 8487040. The indices must lie in -128 to 127; beyond that a digit would carry into its
// neighbour.
int pack(int h, int k, int l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

// The records are global and outlast a test, so every job starts here. The defaults and the
// cleared phase come first, because the settings below them would otherwise be overwritten. Atoms
// 1 to 20 lose their species in both lists, so that none of an earlier job's atoms still points to
// a scattering slot.
void fresh_job() {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  for (int a = 1; a <= 20; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    species_store().Atom_Species(a, 1) = 0;
    species_store().Atom_Mag_Species(a, 1) = 0;
  }
  RD::Run.N_Refined = 0;
  RD::Run.Cry = 4;
  RD::Run.ipow = 0;
  // The wavelength that the extinction call is expected to receive when Jtyp is 0.
  RD::Run.SC_Lambda = 0.71073f;
  RD::Pattern(1).Nsc = 0;
  RD::Phase_Pattern(1, 1).Irf = 0;
  RD::Phase_Pattern(1, 1).Jtyp = 0;
}

// The reciprocal quadratic form of a cell: q(i,j) = G*(i,j), off-diagonal entries doubled in the upper triangle.
M3<float> quadratic_form(const double c[6]) {
  // The cell comes as three lengths and three angles in degrees. From them the direct metric g is
  // built and then inverted.
  const double ca = std::cos(c[3] * Pi / 180), cb = std::cos(c[4] * Pi / 180), cg = std::cos(c[5] * Pi / 180);
  double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                    {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                    {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give each cofactor with its sign already in it, so no alternating factor is
      // needed. The transposition makes no difference because g is symmetric. For a cubic cell of
      // 5, g has 25 on its diagonal and the inverse 0.04, the matrix the later tests write out by
      // hand.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  M3<float> q{};
  for (int i = 1; i <= 3; ++i) q(i, i) = static_cast<float>(r[i - 1][i - 1]);
  // In the sum over h(i) q(i,j) h(j) a mixed product such as h k occurs twice; the doubled upper
  // entry covers both, and the lower triangle stays zero.
  q(1, 2) = static_cast<float>(2 * r[0][1]);
  q(1, 3) = static_cast<float>(2 * r[0][2]);
  q(2, 3) = static_cast<float>(2 * r[1][2]);
  return q;
}

// Fills the global records from one reference structure. The function returns void because
// ASSERT_FALSE leaves it by a plain return. The space group has to be set before Nsym is read from
// it, and fresh_job has to come before both since it clears the phase.
void load_case(const Case& c) {
  fresh_job();
  RD::Phase_Record& ph = RD::Phase(1);
  CS::Set_SpaceGroup(c.group, ph.SpG);
  ASSERT_FALSE(CS::Symmetry_Error) << c.group;
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, c.group, D::NMAGM);
  ph.Nat = static_cast<int>(c.atoms.size());
  RD::Phase_Pattern(1, 1).Jtyp = c.radiation;
  for (size_t k = 0; k < c.species.size(); ++k) {
    // Slots count from 1, in the order of the species list, and the atoms' species numbers refer
    // to them directly. The slot is reset first so that words beyond the nine coefficients, such
    // as word 11 for electrons, don't remain from another test.
    SD::Species_Slot& s = RD::Pattern(1).Scat(static_cast<int>(k) + 1);
    s = SD::Species_Slot{};
    s.Symbol = c.species[k].name;
    for (int i = 1; i <= 9; ++i) s.Table(i) = static_cast<float>(c.species[k].coef[i - 1]);
    s.Value1 = static_cast<float>(c.species[k].fp);
    s.Value2 = static_cast<float>(c.species[k].fpp);
  }
  for (size_t j = 0; j < c.atoms.size(); ++j) {
    const Atom& a = c.atoms[j];
    RD::Control_Atom_Record& at = RD::Atoms(static_cast<int>(j) + 1);
    for (int i = 0; i < 3; ++i) at.Val(i + 1) = static_cast<float>(a.x[i]);
    at.Val(RD::atom::Biso) = static_cast<float>(a.biso);
    at.Val(RD::atom::Occ) = static_cast<float>(a.occ);
    for (int i = 0; i < 6; ++i) at.Val(RD::atom::Beta_First + i) = static_cast<float>(a.beta[i]);
    species_store().Atom_Species(static_cast<int>(j) + 1, 1) = a.species;
  }
  for (size_t r = 0; r < c.refls.size(); ++r) {
    const int* h = c.refls[r].h;
    // Row r + 1 holds reflection r. The zero in IHKL marks a reflection without a propagation
    // vector.
    D::IREFS(static_cast<int>(r) + 1, 1) = pack(h[0], h[1], h[2]);
    D::IHKL(static_cast<int>(r) + 1, 1) = 0;
  }
}

V3<float> hv(const int h[3]) {
  return V3<float>{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

TEST(Strf_Nuclear_Fast, TableAndKernelEqualCctbx) {
  const std::vector<Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 3u);
  for (const Case& c : cases) {
    load_case(c);
    const int n = static_cast<int>(c.refls.size());
    const RD::Phase_Record& ph = RD::Phase(1);
    // One call fills the table for reflections n down to 1. Reflection j then starts at row (n -
    // j) * Nat + 1, which is why the kernel below is given n as well as j.
    FS::Set_Scattering_Table(1, 1, 0, n, 1, quadratic_form(c.cell));
    // The largest modulus, but at least 1, sets the tolerance: relative for strong structures,
    // with an absolute floor for weak ones. The intensity is compared on the square of it.
    double scale = 1.0;
    for (const Refl& r : c.refls) scale = std::max(scale, std::abs(r.F));
    for (int j = n; j >= 1; --j) {
      const Refl& r = c.refls[static_cast<size_t>(j - 1)];
      float f2 = 0.0f;
      FS::Strf_Nuclear_Fast(1, n, j, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv(r.h), static_cast<float>(r.s2), f2);
      // The parts are stored without the multiplier, which carries the lattice points and Cen.
      const std::complex<double> F(D::ASFA(j, 1) * ph.Multiplicity_R, D::BSFA(j, 1) * ph.Multiplicity_R);
      const std::string what = c.name + " " + std::to_string(r.h[0]) + std::to_string(r.h[1]) + std::to_string(r.h[2]);
      EXPECT_NEAR(F.real(), r.F.real(), 2e-5 * scale) << what;
      EXPECT_NEAR(F.imag(), r.F.imag(), 2e-5 * scale) << what;
      // Without the cross term: the mean over the Friedel pair, |A|^2 + |B|^2 + |A''|^2 + |B''|^2.
      std::complex<double> mate = std::conj(r.F);
      // If the list lacks the Friedel mate, the conjugate stands in for it; it has the same
      // modulus, so the mean becomes |F|^2 itself.
      for (const Refl& o : c.refls)
        if (o.h[0] == -r.h[0] && o.h[1] == -r.h[1] && o.h[2] == -r.h[2]) mate = o.F;
      EXPECT_NEAR(f2, 0.5 * (std::norm(r.F) + std::norm(mate)), 4e-5 * scale * scale) << what;
    }
  }
}

// One atom of species 1 at the origin in P 1: the kernel's sums are those of the table entry alone.
void one_atom_job(float fpp = 0.0f) {
  fresh_job();
  RD::Phase_Record& ph = RD::Phase(1);
  CS::Set_SpaceGroup("P 1", ph.SpG);
  ph.Nsym = 1;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, "P 1", D::NMAGM);
  ph.Nat = 1;
  SD::Species_Slot& s = RD::Pattern(1).Scat(1);
  s = SD::Species_Slot{};
  // The table value is 2 exp(-10 s2) plus a constant of 1.5, made of word 9 (1.0) and Value1
  // (0.5).
  s.Table(1) = 2.0f;
  s.Table(2) = 10.0f;
  s.Table(9) = 1.0f;
  s.Value1 = 0.5f;
  s.Value2 = fpp;
  RD::Atoms(1).Val(RD::atom::Occ) = 1.0f;
  // The phase is 36 degrees for h = 1, so neither the cosine nor the sine sum vanishes.
  RD::Atoms(1).Val(RD::atom::X) = 0.1f;
  species_store().Atom_Species(1, 1) = 1;
}

// The table has one row per atom and reflection, with nuclear values in column 1 and magnetic ones
// in column 2. The three atoms are copies, so only their species numbers can make their rows
// differ.
TEST(Set_Scattering_Table, LayoutSatellitesSpeciesAndWavelength) {
  one_atom_job();
  RD::Phase(1).Nat = 3;
  RD::Atoms(2) = RD::Atoms(1);
  RD::Atoms(3) = RD::Atoms(1);
  species_store().Atom_Species(2, 1) = 0;   // no species: 0
  species_store().Atom_Species(3, 1) = -2;  // a form-factor object: 0
  species_store().Atom_Mag_Species(1, 1) = 2;
  SD::Species_Slot& m = RD::Pattern(1).Scat(2);
  m = SD::Species_Slot{};
  m.Table(1) = 0.3f;
  m.Table(2) = 5.0f;
  // The constant of a magnetic species is taken from word 7, not from word 9 as for the nuclear
  // one.
  m.Table(7) = 0.7f;
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.0f};
  D::IREFS(4, 1) = pack(1, 0, 0);
  D::IREFS(5, 1) = -pack(0, 0, 2);  // the sign of a stored code is not part of it
  D::IHKL(4, 1) = 1;                // a satellite: (1.5, 0, 0)
  // Each reflection carries its own wavelength here, which is passed on only when Jtyp is -1.
  D::REFS(4, 5, 1) = 1.5f;
  D::REFS(5, 5, 1) = 2.5f;
  // A marker in column 2: rows still at -9 after the call were not written.
  for (int row = 1; row <= 6; ++row) D::VAR(row, 2) = -9.0f;
  const M3<float> q{0.04f, 0.0f, 0.0f, 0.0f, 0.04f, 0.0f, 0.0f, 0.0f, 0.04f};  // a = b = c = 5
  for (const int jtyp : {0, -1}) {
    RD::Phase_Pattern(1, 1).Jtyp = jtyp;
    std::vector<std::pair<int, float>> seen;
    // The callback gets the full indices, propagation vector included, and s2 as a quarter of the
    // quadratic form: 0.25 * 0.04 * 2.25 = 0.0225 for the satellite and 0.25 * 0.04 * 4 = 0.04 for
    // (0, 0, 2).
    FS::Set_Scattering_Table(1, 1, 0, 5, 4, q, [&](int p, int r, int k, const V3<float>& h, float s2, float lambda) {
      EXPECT_EQ(p, 1);
      EXPECT_EQ(k, 1);
      const float want = r == 4 ? 0.25f * 0.04f * 2.25f : 0.25f * 0.04f * 4.0f;
      EXPECT_FLOAT_EQ(s2, want) << r;
      EXPECT_FLOAT_EQ(h(1), r == 4 ? 1.5f : 0.0f);
      seen.emplace_back(r, lambda);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 5);  // from the last reflection down
    EXPECT_FLOAT_EQ(seen[0].second, jtyp == -1 ? 2.5f : 0.71073f) << jtyp;
    EXPECT_FLOAT_EQ(seen[1].second, jtyp == -1 ? 1.5f : 0.71073f) << jtyp;
  }
  // Reflection 5 at rows 1-3, reflection 4 at rows 4-6.
  const float s5 = 0.04f, s4 = 0.0225f;
  // About 2.841 for reflection 5 and, at the smaller s2, about 3.097 for reflection 4.
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 2.0f * std::exp(-10.0f * s5) + 1.5f);
  EXPECT_FLOAT_EQ(D::VAR(4, 1), 2.0f * std::exp(-10.0f * s4) + 1.5f);
  for (const int row : {2, 3, 5, 6}) EXPECT_EQ(D::VAR(row, 1), 0.0f) << row;
  EXPECT_FLOAT_EQ(D::VAR(1, 2), 0.3f * std::exp(-5.0f * s5) + 0.7f);
  EXPECT_FLOAT_EQ(D::VAR(4, 2), 0.3f * std::exp(-5.0f * s4) + 0.7f);
  for (const int row : {2, 3, 5, 6}) EXPECT_EQ(D::VAR(row, 2), -9.0f) << "no magnetic species, row " << row;

  // Electrons: Mott-Bethe from the coefficients (Z in word 11); a tabulated species stays unconverted.
  RD::Phase_Pattern(1, 1).Jtyp = 4;
  RD::Pattern(1).Scat(1).Table(11) = 8.0f;
  FS::Set_Scattering_Table(1, 1, 0, 5, 5, q);
  const float fx = 2.0f * std::exp(-10.0f * s5) + 1.5f;
  // With Z = 8 and fx about 2.841 this is 0.023934 * 5.159 / 0.04, about 3.087. The fp of 0.5 is
  // part of fx here.
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 0.023934f * (8.0f - fx) / s5);
}

// The limit counts atoms times reflections: 4 * 25 = 100 still fits, while 4 * 26 = 104 must stop
// the run and be named in the message. All reflections may share one code because only their
// number matters.
TEST(Set_Scattering_Table, BlockBeyondMaxPointStopsTheRun) {
  one_atom_job();
  RD::Phase(1).Nat = 4;
  for (int r = 1; r <= 26; ++r) D::IREFS(r, 1) = pack(1, 0, 0);
  const M3<float> q{0.04f, 0.0f, 0.0f, 0.0f, 0.04f, 0.0f, 0.0f, 0.0f, 0.04f};
  // MaxPOINT 100: 25 reflections of 4 atoms fill it exactly.
  const auto fits = engine_test::stop_of([&] { FS::Set_Scattering_Table(1, 1, 0, 25, 1, q); });
  // A status of -1 means that no stop was requested.
  EXPECT_EQ(fits.second, -1);
  int status = -1;
  std::vector<std::string> lines;
  {
    engine_test::Screen_Capture screen;
    try {
      FS::Set_Scattering_Table(1, 1, 0, 26, 1, q);
    } catch (const vx::rt::Stop_Request& s) {
      status = s.code();
    }
    // The lines are taken while the capture still exists; the stop is caught inside its scope for
    // the same reason.
    lines = screen.lines();
  }
  EXPECT_EQ(status, 1);
  ASSERT_GE(lines.size(), 2u);
  const std::string all = engine_test::join_lines(lines);
  EXPECT_NE(all.find("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF ="), std::string::npos) << all;
  EXPECT_NE(all.find("104"), std::string::npos) << all;
  EXPECT_NE(lines.back().find(" To overcome this problem increase MaxPOINT above NATM x NREF in vardex.dim"),
            std::string::npos);
}

// One atom at x = 0.1 in P 1 with f = 2 and f'' = 1: F = (2 + i) e^(i psi), psi = 2 pi h x.
TEST(Strf_Nuclear_Fast, FixedContributionsFriedelTermAndCentricSums) {
  const V3<float> h{1.0f, 0.0f, 0.0f};
  const double psi = 2 * Pi * 0.1;
  // The rows cover no cross term (Irf 0), the cross term (Irf 4 with ipow below 2), its
  // suppression by ipow 2, and a centric sum, in which the sine parts are zero.
  const struct {
    int irf, ipow, cen;
  } rows[] = {{0, 0, 1}, {4, 0, 1}, {4, 2, 1}, {0, 0, 2}};
  for (const auto& r : rows) {
    one_atom_job(1.0f);
    RD::Phase(1).Nat = 2;
    RD::Atoms(2) = RD::Atoms(1);
    RD::Atoms(2).Val(RD::atom::X) = 0.3f;
    species_store().Atom_Species(2, 1) = 1;
    RD::Phase(1).Multiplicity = 3;
    RD::Phase_Pattern(1, 1).Irf = r.irf;
    RD::Run.ipow = r.ipow;
    // The table is written by hand, without Set_Scattering_Table. The two atoms need different f
    // beside equal f'': with one atom, or with equal ratios, A2 * B - B2 * A would be zero and the
    // cross term could not be seen.
    D::VAR(1, 1) = 2.0f;
    D::VAR(2, 1) = 1.0f;
    float f2 = 0.0f;
    FS::Strf_Nuclear_Fast(1, 1, 1, 1, 1, 2, 0, r.cen, h, 0.01f, f2);
    // Atom 1: f 2 at x 0.1, atom 2: f 1 at x 0.3, both f'' 1.
    const double c1 = std::cos(psi), c2 = std::cos(3 * psi);
    const double s1 = r.cen == 1 ? std::sin(psi) : 0.0, s2 = r.cen == 1 ? std::sin(3 * psi) : 0.0;
    const double A = 2 * c1 + c2, B = 2 * s1 + s2, A2 = c1 + c2, B2 = s1 + s2;
    // For the acentric rows this sum is about 8.854; the cross term lowers it by about 1.902 to
    // 6.952. The kernel's result is three times as large because Multiplicity is 3.
    double want = A * A + B * B + A2 * A2 + B2 * B2;
    if (r.irf == 4 && r.ipow < 2) {
      want += 2 * (A2 * B - B2 * A);
      // The reflection's own modulus.
      EXPECT_NEAR(want, std::norm(std::complex<double>(A - B2, A2 + B)), 1e-9);
    }
    EXPECT_NEAR(f2, 3.0 * want, 2e-5) << "Irf " << r.irf << " ipow " << r.ipow << " Cen " << r.cen;
    // The stored parts hold the anomalous contributions in every row, also where the intensity
    // leaves out the cross term.
    EXPECT_NEAR(D::ASFA(1, 1), A - B2, 1e-6);
    EXPECT_NEAR(D::BSFA(1, 1), A2 + B, 1e-6);
  }
  // Irf -4: the stored contribution, on the scale of the whole structure factor, is added divided by Multiplicity_R
  // (as the refinement's kernel adds it) and kept.
  one_atom_job();
  RD::Phase_Pattern(1, 1).Irf = -4;
  RD::Phase(1).Multiplicity = 4;
  // Differs from Multiplicity on purpose of the check: this one divides the stored contribution,
  // the other multiplies the intensity.
  RD::Phase(1).Multiplicity_R = 2.0f;
  D::VAR(1, 1) = 2.0f;
  D::ASFA(1, 1) = 1.0f;
  D::BSFA(1, 1) = -0.5f;
  float f2 = 0.0f;
  FS::Strf_Nuclear_Fast(1, 1, 1, 1, 1, 1, 0, 2, h, 0.01f, f2);
  // The stored 1.0 and -0.5 enter as 0.5 and -0.25. With Cen 2 only the cosine counts, so the sum
  // is (1.618 + 0.5)^2 + 0.0625, about 4.549, and four times that is about 18.19.
  EXPECT_NEAR(f2, 4.0 * (std::pow(2 * std::cos(psi) + 0.5, 2) + 0.0625), 1e-5);
  // With Irf -4 these arrays are input, so the kernel must not replace them by its own sums.
  EXPECT_EQ(D::ASFA(1, 1), 1.0f);
  EXPECT_EQ(D::BSFA(1, 1), -0.5f);
}

}  // namespace
