// The models and special reflections in the generated 2theta list of a phase: positions shifted by the shift
// model, widths with the strain and size terms, against the models' formulas written out here in double
// precision, and the special reflections flagged with the first of their five slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace VR = Vardex_Reflections;
namespace slot = Vardex_Run_Data::slot;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;
constexpr int Listing = 7;
// The expected values are computed from these doubles while the job stores floats, so the
// comparisons need tolerances. The cell lengths are repeated as literals in rutile_job and must be
// changed there too.
constexpr double A = 4.594, C = 2.959, Lambda = 1.5406, W = 0.0025;

// Holds the listing unit open for one test. The folder member is constructed before the file is
// opened, and the destructor's body closes the unit before the folder member is destroyed.
struct Listing_File {
  Listing_File() : folder("ms_entries") {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(Listing, "listing.out", o);
  }
  ~Listing_File() { vx::rt::close(Listing); }
  engine_test::Scratch_Folder folder;
};

// Rutile in an X-ray pattern of 1.5406 A from 15 to 140 degrees, profile 7 with W alone from the instrument.
void rutile_job(int phases = 1) {
  // The arrays are global and outlast a test, so they are released first; the sizes have to be in
  // place before Allocate_Arrays uses them.
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 4000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 3000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  // Clears what an earlier test may have left in the shared records, such as model codes and
  // reflection counts.
  for (int ph = 1; ph <= D::NPHT; ++ph) RD::Clear_Phase_Record(RD::Phase(ph));
  for (auto& pp : RD::Phase_Pattern) pp.N_Refl = 0;
  RD::Pattern_UVWXY.fill(RD::Pattern_UVWXY_Record{});
  RD::Intensity_Correction_Table.fill(RD::Intensity_Correction_Record{});
  RD::Run.Nph = phases;
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = 0;
  p.Npr = 7;
  p.Uni = 0;
  p.Ilo = 0;
  p.Thmin = 15.0f;
  p.Step = 0.05f;
  p.Thmax = 140.0f;
  p.Wdt = 8.0f;
  p.Lambda1 = p.Lambda2 = static_cast<float>(Lambda);
  p.Weights(1) = 1.0f;
  // (140 - 15) / 0.05 + 1 = 2501 points, within MaxPOINT; the last one, i = 2501, falls on 15 +
  // 0.05 x 2500 = 140 degrees.
  p.NPTS = 2501;
  p.Step_Constant = 1;
  for (int i = 1; i <= p.NPTS; ++i) D::TXV(i, 1) = 15.0f + 0.05f * static_cast<float>(i - 1);
  // W is a squared width: without strain the Gaussian width is sqrt(0.0025) = 0.05 degrees at
  // every angle.
  RD::Pattern_UVWXY(1).W(1) = RD::Pattern_UVWXY(1).W(2) = static_cast<float>(W);
  for (int ph = 1; ph <= phases; ++ph) {
    RD::Phase_Record& phase = RD::Phase(ph);
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 42/m n m", phase.SpG);
    phase.SpaceGroup_Symbol = "P 42/m n m";
    phase.Nsym = phase.SpG.Reduced_Operator_Count;
    // A centrosymmetry code below 1 is raised to 1.
    phase.Cen = std::max(1, phase.SpG.Centrosymmetry_Code);
    ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{4.594f, 4.594f, 2.959f}, V3<float>{90.0f, 90.0f, 90.0f},
                                        RD::Phase_Cell(phase));
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
    pp.Val(slot::Metric_A) = pp.Val(slot::Metric_B) = static_cast<float>(1.0 / (A * A));
    pp.Val(slot::Metric_C) = static_cast<float>(1.0 / (C * C));
    pp.Npr = 7;
    pp.Val(slot::Scale) = 1.0f;
  }
}

struct Hkl {
  int h, k, l;
};

// Unpacks one byte per index, each stored with 128 added so that negative indices fit; (1 1 0) is
// 129, 129, 128. The sign of the stored code is dropped first, as it is no part of the indices.
Hkl indices(int n) {
  const int code = std::abs(D::IREFS(n, 1));
  return {((code >> 16) & 255) - 128, ((code >> 8) & 255) - 128, (code & 255) - 128};
}

TEST(Generated_List_Models, ShiftStrainAndSizeEnterPositionsAndWidths) {
  rutile_job();
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  // Quartic strain of 4/mmm, quadratic size, the 4/mmm quartic shift.
  ph.Str = 1;
  ph.Strain_Model = 5;
  const double s[4] = {0.8, 1.6, -0.4, 0.5};
  for (int i = 0; i < 4; ++i) pp.Val(slot::Strain_First + i) = static_cast<float>(s[i]);
  ph.Size_Model = 30;
  const double z1 = 0.012, z3 = 0.02;
  // Only the first and third size slots are set, so K2 has no term in the size formula below.
  pp.Val(slot::Size_First) = static_cast<float>(z1);
  pp.Val(slot::Size_First + 2) = static_cast<float>(z3);
  ph.ModS = 105;
  const double g1 = 0.05, g2 = -0.03, g7 = 0.004, g8 = 0.002, g9 = -0.001, g10 = 0.003;
  // Term numbers counted from 1, hence the - 1 in the slot: term 7, the first quartic one, goes to
  // Shift_Model_First + 6.
  const int gi[6] = {1, 2, 7, 8, 9, 10};
  const double gv[6] = {g1, g2, g7, g8, g9, g10};
  for (int i = 0; i < 6; ++i) pp.Val(slot::Shift_Model_First + gi[i] - 1) = static_cast<float>(gv[i]);

  Listing_File listing;
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 20);
  int anisotropic = 0;
  for (int i = 1; i <= n; ++i) {
    const Hkl r = indices(i);
    const double H2 = r.h * r.h, K2 = r.k * r.k, L2 = r.l * r.l;
    // q is 1/d^2, and Bragg's law gives the angle. For (1 1 0), q = 2 / 4.594^2 = 0.09477, sin_t =
    // 0.2371 and the unshifted 2theta is 27.43 degrees.
    const double q = (H2 + K2) / (A * A) + L2 / (C * C);
    const double sin_t = Lambda * std::sqrt(q) / 2.0, theta = std::asin(sin_t);
    const double tan_t = std::tan(theta), cos_t = std::cos(theta);
    // For (1 1 0) the bracket is 0.05 x 2 + 0.004 x 2 - 0.001 = 0.107 and the shift about 0.0055
    // degrees, too small to be counted in anisotropic.
    const double shift = 0.02 * tan_t / q *
                         (g1 * (H2 + K2) + g2 * L2 + g7 * (H2 * H2 + K2 * K2) + g8 * L2 * L2 + g9 * H2 * K2 +
                          g10 * (H2 + K2) * L2);
    // A squared width before the tan^2 factor, so it adds to W under the root. For (1 1 0) the
    // bracket is 0.8 x 2 - 0.4 = 1.2, which widens hg from 0.05 to about 0.063.
    const double strain = 8.0 * std::log(2.0) * std::pow(180.0 / Pi, 2) * 1.0e-8 / (q * q) *
                          (s[0] * (H2 * H2 + K2 * K2) + s[1] * L2 * L2 + s[2] * H2 * K2 + s[3] * (H2 + K2) * L2);
    const double size = 360.0 / (Pi * Pi) * 1.0e-3 * Lambda / q * (z1 * H2 + z3 * L2);
    const double hg = std::sqrt(W + strain * tan_t * tan_t);
    const double hl = size / cos_t;
    const std::string at = std::to_string(r.h) + " " + std::to_string(r.k) + " " + std::to_string(r.l);
    EXPECT_NEAR(D::REFS(i, 2, 1), 2.0 * theta * 180.0 / Pi + shift, 2.0e-4) << at;
    EXPECT_NEAR(D::HALFG(i, 1), hg, 1.0e-4 * hg) << at;
    // A reflection with h and l both 0 would have zero size width and so zero relative tolerance;
    // the small constant keeps the check usable there.
    EXPECT_NEAR(D::HALFL(i, 1), hl, 1.0e-4 * hl + 1.0e-9) << at;
    EXPECT_EQ(D::SPEC_REF(i, 1), 0) << at;
    if (std::fabs(shift) > 0.01) ++anisotropic;
  }
  EXPECT_GT(anisotropic, 5);  // the shifts are well beyond the tolerance
}

TEST(Generated_List_Models, SpecialReflectionsTakeTheirSlots) {
  // Phase 1 has two special reflections, phase 2 three: phase 2's slots follow phase 1's ten.
  rutile_job(2);
  RD::Phase_Pattern(1, 1).Nsp_Ref = 2;
  const int first[2][3] = {{1, 1, 0}, {1, 0, 1}};
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) RD::Phase_Pattern(1, 1).Special_Reflections(c, i) = first[i - 1][c - 1];
  RD::Phase_Pattern(2, 1).Nsp_Ref = 3;
  // (7 7 7) would need a sine of about 2.5, so no entry can exist for it. (1 1 0) is special in
  // both phases, which shows that slots are looked up by phase.
  const int second[3][3] = {{2, 0, 0}, {1, 1, 0}, {7, 7, 7}};  // the last is outside the window
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) RD::Phase_Pattern(2, 1).Special_Reflections(c, i) = second[i - 1][c - 1];

  Listing_File listing;
  // Phase 1 goes first: phase 2's entries follow its n1 entries in the same list, and the loop
  // below tells the phases apart by that boundary.
  VR::Generate_Reflections(1, D::MaxREFLX, 1);
  VR::Generate_Reflections(1, D::MaxREFLX, 2);
  const int n1 = RD::Phase_Pattern(1, 1).N_Refl, n = n1 + RD::Phase_Pattern(2, 1).N_Refl;
  struct Want {
    int phase;
    Hkl hkl;
    int icod;
  };
  // Each special reflection owns five slots and icod names the first: 98 and 103 in phase 1, then
  // 98 + 10 = 108 and 113 in phase 2.
  const std::vector<Want> want{{1, {1, 1, 0}, 98}, {1, {1, 0, 1}, 103}, {2, {2, 0, 0}, 108}, {2, {1, 1, 0}, 113}};
  int flagged = 0;
  for (int i = 1; i <= n; ++i) {
    const Hkl r = indices(i);
    const int phase = i <= n1 ? 1 : 2;
    const Want* w = nullptr;
    for (const Want& c : want)
      if (c.phase == phase && c.hkl.h == r.h && c.hkl.k == r.k && c.hkl.l == r.l) w = &c;
    const std::string at = std::to_string(phase) + ": " + std::to_string(r.h) + " " + std::to_string(r.k) + " " +
                           std::to_string(r.l);
    if (w == nullptr) {
      EXPECT_EQ(D::SPEC_REF(i, 1), 0) << at;
      continue;
    }
    ++flagged;
    EXPECT_EQ(D::SPEC_REF(i, 1), -1) << at;
    EXPECT_EQ(D::ICOD(i, 1), w->icod) << at;
  }
  // The loop sees only entries that are in the list, so this count is what catches a wanted
  // reflection that was never generated.
  EXPECT_EQ(flagged, 4);
}

}  // namespace
