// Single-crystal reflection generation: the window and listing lines, the order by 2theta and the mirrored copy,
// the orientation factor, phases after the earlier phases' entries (phase 9 and above coded as the powder lists
// code them), satellites with Irf -1, the size limit, and indices beyond the code's 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace VR = Vardex_Reflections;
namespace SX = Vardex_Sxtal_Reflections;
using vx::rt::M3;
using vx::rt::V3;

// Double precision, so the expected angles are not limited by the single-precision values they are
// compared with.
constexpr double Pi = 3.14159265358979323846;
constexpr int Listing = 7;

// Puts the shared run data into a known state: one pattern, a 2theta window of 2 to 40 degrees and
// a wavelength of 0.71073. The stores are global to the process, so a test that skips this call
// would start from what the previous one left. Call it before set_phase, because it clears the
// phase records.
void fresh_job(int max_reflx = 400) {
  // The old arrays are released before the limits change and allocated again after, which lets
  // max_reflx differ from test to test (400 by default, 40 in the size-limit test).
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 1000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = max_reflx;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  for (int ph = 1; ph <= D::NPHT; ++ph) RD::Clear_Phase_Record(RD::Phase(ph));
  // Also wipes DLIM, Irf and N_Refl, which individual tests set or read for their phases.
  for (auto& pp : RD::Phase_Pattern) pp = RD::Phase_Pattern_Record{};
  RD::Run.Cry = 4;
  RD::Run.SC_Lambda = 0.71073f;
  RD::Pattern(1).Thmin = 2.0f;
  RD::Pattern(1).Thmax = 40.0f;
}

// Gives phase ph a space group and a right-angled cell. Set_SpaceGroup must run first, since Nsym
// is taken from the operator count it leaves in SpG.
void set_phase(int ph, const char* symbol, float a, float b, float c) {
  RD::Phase_Record& phase = RD::Phase(ph);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, phase.SpG);
  phase.SpaceGroup_Symbol = symbol;
  phase.Nsym = phase.SpG.Reduced_Operator_Count;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{90.0f, 90.0f, 90.0f}, RD::Phase_Cell(phase));
}

// Binds the shared listing helper to this suite's name and unit. Each test constructs it before
// generating, so that the generator's lines can be read back with lines().
struct Listing_File : engine_test::Listing_File {
  Listing_File() : engine_test::Listing_File("sxtal_refl", Listing) {}
};

// Size of the reflection arrays, passed to the generator and used to find mirrored entries: entry
// i has its copy at cap() + 1 - i, so with 400 places entry 1 is also at 400 and entry 2 at 399.
int cap() { return D::MaxREFLX; }

TEST(Generate_Sxtal_Reflections, WindowOrderMirrorAndListing) {
  fresh_job();
  set_phase(1, "P m m m", 5.0f, 6.0f, 7.0f);
  // This limit cuts the list, not Thmax: d > 1.5 gives sinTheta/Lambda up to 0.5 / 1.5 = 0.3333,
  // while 40 degrees would allow sin(20) / 0.71073 = 0.481.
  RD::Phase_Pattern(1, 1).DLIM = 1.5f;
  Listing_File listing;
  SX::Generate_Sxtal_Reflections(cap(), 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  // Every h, k, l >= 0 of P m m m with 1/d between 2 s_min and 1/1.5.
  const double s_min = std::sin(2.0 * Pi / 360.0) / 0.71073, s_max = 0.5 / 1.5;
  // Independent count by brute force. Indices up to 10 are ample, as the longest axis gives l <= 7
  // / 1.5 = 4.67; 0 0 0 has s = 0 and falls below s_min.
  int want = 0;
  for (int h = 0; h <= 10; ++h)
    for (int k = 0; k <= 10; ++k)
      for (int l = 0; l <= 10; ++l) {
        const double s = 0.5 * std::sqrt(h * h / 25.0 + k * k / 36.0 + l * l / 49.0);
        want += s >= s_min && s <= s_max ? 1 : 0;
      }
  EXPECT_EQ(n, want);
  for (int i = 1; i <= n; ++i) {
    const VR::Reflection_Code c = VR::Decode_Reflection_Code(D::IREFS(i, 1));
    EXPECT_EQ(c.phase, 1);
    EXPECT_EQ(c.wavelength, 1);
    const double s = 0.5 * std::sqrt(c.h * c.h / 25.0 + c.k * c.k / 36.0 + c.l * c.l / 49.0);
    EXPECT_NEAR(D::REFS(i, 4, 1), s, 1e-6) << i;
    EXPECT_NEAR(D::REFS(i, 2, 1), 2.0 * std::asin(s * 0.71073) * 180.0 / Pi, 2e-4) << i;
    // Equal angles are allowed, because different indices can share a d-spacing.
    if (i > 1) {
      EXPECT_LE(D::REFS(i - 1, 2, 1), D::REFS(i, 2, 1)) << i;
    }
    // Without an orientation matrix in the call the factor stays at 1, and main reflections carry
    // vector number 0.
    EXPECT_EQ(D::GAM(i, 1), 1.0f);
    EXPECT_EQ(D::IHKL(i, 1), 0);
    // The mirrored copy.
    const int t = cap() + 1 - i;
    EXPECT_EQ(D::IREFS(t, 1), D::IREFS(i, 1)) << i;
    EXPECT_EQ(D::REFS(t, 2, 1), D::REFS(i, 2, 1));
    EXPECT_EQ(D::ICOD(t, 1), 1);
    EXPECT_EQ(D::SIGM(t, 1), 0.1f);
  }
  // The place just below the mirrored block is untouched, so the copy holds exactly n entries.
  EXPECT_EQ(D::ICOD(cap() - n, 1), 0);
  const std::vector<std::string> l = listing.lines();
  const std::string all = engine_test::join_lines(l);
  for (const std::string& line :
       {std::string(" => Generation of reflections limited by user to d > dmin:       1.500000 Angstroms"),
        std::string(" => Laue symmetry mmm   will be used to generate HKL for pattern#   1"),
        std::string(" => The wavelength used for getting limits is:     0.7107"),
        std::string(" => The maximum sinTheta/Lambda (gen.ref.) is:     0.3333"),
        vx::rt::sformat("(a,i6)", " => The number of primary reflections generated is: ", want),
        vx::rt::sformat("(a,i6)", " => The final number of reflections is: ", want)})
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line << "\n" << all;
}

TEST(Generate_Sxtal_Reflections, OrientationFactorFromTheUbMatrix) {
  fresh_job();
  set_phase(1, "P m m m", 5.0f, 6.0f, 7.0f);
  // The diagonal holds 1/a, 1/b and 1/c, so the matrix takes h k l to (h/5, k/6, l/7).
  const M3<float> ub{0.2f, 0.0f, 0.0f, 0.0f, 1.0f / 6.0f, 0.0f, 0.0f, 0.0f, 1.0f / 7.0f};
  Listing_File listing;
  SX::Generate_Sxtal_Reflections(cap(), 1, ub);
  int seen = 0;
  for (int i = 1; i <= RD::Phase_Pattern(1, 1).N_Refl; ++i) {
    const VR::Reflection_Code c = VR::Decode_Reflection_Code(D::IREFS(i, 1));
    const double v1 = c.h / 5.0, v2 = c.k / 6.0, v3 = c.l / 7.0;
    // One minus the squared cosine between the scattering vector and the third axis. For 1 0 1:
    // 0.02041 / 0.06041 = 0.338, so the factor is 0.662.
    EXPECT_NEAR(D::GAM(i, 1), 1.0 - v3 * v3 / (v1 * v1 + v2 * v2 + v3 * v3), 1e-6);
    if (c.h == 0 && c.k == 0) {
      EXPECT_EQ(D::GAM(i, 1), 0.0f);  // along the third axis
      ++seen;
    }
    EXPECT_EQ(D::GAM(cap() + 1 - i, 1), D::GAM(i, 1));
  }
  // Guards against a list with no 0 0 l reflection, where the exact-zero check would never run.
  EXPECT_GT(seen, 0);
}

// Phase 2 starts after phase 1's entries, phase 9 after both, with the code of the powder lists (field 1, sign -).
TEST(Generate_Sxtal_Reflections, LaterPhasesFollowTheEarlierEntries) {
  fresh_job();
  set_phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f);
  set_phase(2, "P m -3 m", 4.5f, 4.5f, 4.5f);
  set_phase(9, "P m -3 m", 5.0f, 5.0f, 5.0f);
  Listing_File listing;
  // The calls go in ascending phase order, since each phase's entries are expected behind those of
  // the phases before it.
  for (const int k : {1, 2, 9}) SX::Generate_Sxtal_Reflections(cap(), k);
  const int n1 = RD::Phase_Pattern(1, 1).N_Refl, n2 = RD::Phase_Pattern(2, 1).N_Refl,
            n9 = RD::Phase_Pattern(9, 1).N_Refl;
  ASSERT_GT(n1, 0);
  ASSERT_GT(n2, 0);
  ASSERT_GT(n9, 0);
  for (int i = 1; i <= n1 + n2 + n9; ++i) {
    const int want = i <= n1 ? 1 : i <= n1 + n2 ? 2 : 9;
    EXPECT_EQ(VR::Decode_Reflection_Code(D::IREFS(i, 1)).phase, want) << i;
    EXPECT_EQ(D::IREFS(cap() + 1 - i, 1), D::IREFS(i, 1)) << i;
  }
  EXPECT_LT(D::IREFS(n1 + n2 + 1, 1), 0);
  // The code is negated first so that the shift works on a positive number; dropping the low 27
  // bits leaves the phase field.
  EXPECT_EQ((-D::IREFS(n1 + n2 + 1, 1)) >> 27, 1);
}

// k = (1/2, 0, 0) with Irf -1: the vector alone first (code of 000, multiplicity 2), then h + k for every record
// and -h + k for those with a zero index, no main reflection, each scattering vector once.
TEST(Generate_Sxtal_Reflections, SatellitesWithoutMainReflections) {
  fresh_job();
  set_phase(1, "P m m m", 5.0f, 6.0f, 7.0f);
  RD::Phase(1).Nvk = 1;
  RD::Phase(1).Nvk_Sign = "N";
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.0f};
  RD::Phase_Pattern(1, 1).Irf = -1;
  RD::Pattern(1).Thmax = 25.0f;
  Listing_File listing;
  SX::Generate_Sxtal_Reflections(cap(), 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 1);
  int alone = 0;
  std::set<std::tuple<double, int, int>> vectors;
  for (int i = 1; i <= n; ++i) {
    const VR::Reflection_Code c = VR::Decode_Reflection_Code(D::IREFS(i, 1));
    EXPECT_EQ(D::IHKL(i, 1), 1) << i;
    // Main reflections are switched off, so indices 0 0 0 can only stand for the vector k itself.
    if (c.h == 0 && c.k == 0 && c.l == 0) {
      ++alone;
      EXPECT_EQ(D::MLT(i, 1), 2);
      continue;
    }
    // The code keeps the integer indices only, so k is added back here: h = -1 means -0.5 and h =
    // 0 means 0.5.
    const double x = c.h + 0.5;
    EXPECT_NEAR(D::REFS(i, 4, 1), 0.5 * std::sqrt(x * x / 25.0 + c.k * c.k / 36.0 + c.l * c.l / 49.0), 1e-6);
    // No two entries are the same vector under m m m.
    const auto key = std::make_tuple(std::fabs(x), std::abs(c.k), std::abs(c.l));
    // The key uses absolute values because m m m makes all sign changes equivalent; insert reports
    // false for a repeated vector.
    EXPECT_TRUE(vectors.insert(key).second) << c.h << " " << c.k << " " << c.l;
    if (c.h < 0) {
      EXPECT_TRUE(c.k == 0 || c.l == 0) << "-h + k only for records with a zero index";
    }
  }
  EXPECT_EQ(alone, 1);
}

// A P 1 cell offers hundreds of reflections in this window, far more than 40 places hold. The list
// stops at 19, its copy fills 22 to 40, and the two never overlap.
TEST(Generate_Sxtal_Reflections, ListStopsAtHalfTheArrays) {
  fresh_job(40);
  set_phase(1, "P 1", 5.0f, 6.0f, 7.0f);
  Listing_File listing;
  SX::Generate_Sxtal_Reflections(cap(), 1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 40 / 2 - 1);
  EXPECT_EQ(D::IREFS(40 + 1 - (40 / 2 - 1), 1), D::IREFS(40 / 2 - 1, 1));
  EXPECT_EQ(D::IREFS(40 / 2, 1), 0);
}

// A long axis: h of (h 0 0) reaches 140 inside the window; those beyond 127 are left out with a warning.
TEST(Generate_Sxtal_Reflections, IndicesBeyondTheCodeAreLeftOut) {
  fresh_job();
  // The 0.4 axes push any reflection with nonzero k or l to sinTheta/Lambda of at least 1.25, past
  // the window's end at sin(30) / 0.5 = 1.0, so only h 0 0 remains.
  set_phase(1, "P 1", 70.0f, 0.4f, 0.4f);
  RD::Run.SC_Lambda = 0.5f;
  RD::Pattern(1).Thmin = 53.0f;
  RD::Pattern(1).Thmax = 60.0f;
  Listing_File listing;
  engine_test::Screen_Capture screen;
  SX::Generate_Sxtal_Reflections(cap(), 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  // For h 0 0, h = 140 sinTheta/Lambda: 140 * 0.8924 = 124.9, so the window opens at 125. Kept are
  // 125 to 127, three reflections; 128 to 140 are the 13 of the warning.
  const int h_lo = static_cast<int>(std::ceil(140.0 * std::sin(53.0 * Pi / 360.0) / 0.5));
  EXPECT_EQ(n, 127 - h_lo + 1);
  int top = 0;
  for (int i = 1; i <= n; ++i) top = std::max(top, std::abs(VR::Decode_Reflection_Code(D::IREFS(i, 1)).h));
  EXPECT_EQ(top, 127);
  const std::string all = engine_test::join_lines(listing.lines());
  EXPECT_NE(all.find(" => WARNING:     13 reflections with indices outside -128..127 left out"), std::string::npos)
      << all;
  // The warning has to reach the screen as well as the listing.
  EXPECT_NE(engine_test::join_lines(screen.lines()).find("outside -128..127"), std::string::npos);
}

}  // namespace
