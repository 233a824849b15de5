/*
 * Builds a synthetic powder pattern, turns it into CIF lines in memory and checks them in three
 * ways: a scan for CIF problems, a comparison with a stored listing, and direct lookups of single
 * items and rows. The angular pattern is the base for the other two kinds, which the second test
 * derives by changing the job fields and rescaling the abscissa. A change to the shared pattern
 * therefore affects the expected listings of both tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "final/Vardex_Powder_Cif.hpp"
#include "rt/text.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace PC = Vardex_Powder_Cif;
using Lines = std::vector<std::string>;

PC::Reflection reflection(int h, int k, int l, int mult, float position, float d, float obs, float calc) {
  PC::Reflection r;
  r.H = h;
  r.K = k;
  r.L = l;
  r.Multiplicity = mult;
  r.Position = position;
  r.D = d;
  r.F2_Obs = obs;
  r.F2_Calc = calc;
  return r;
}

// Hematite on Cu K-alpha from 10 to 40 degrees in steps of 0.05, the region [20, 25] excluded.
PC::Powder_Pattern two_theta() {
  PC::Powder_Pattern p;
  p.Code = "hematite_cu";
  p.Job = 0;
  p.Lambda1 = 1.5406f;
  p.Thmin = 10.0f;
  p.Thmax = 40.0f;
  p.Step = 0.05f;
  p.Excluded = {{20.0f, 25.0f}};
  p.Rp = 8.34f;
  p.Rwp = 10.9f;
  p.Rexp = 7.52f;
  p.cRp = 12.1f;
  p.cRwp = 14.2f;
  p.cRexp = 9.8f;
  p.Chi2 = 2.101f;
  p.EChi2 = 2.32f;
  // Each product rounded on its own (stored, so that no build contracts it), as the golden files were made: on the
  // flank of the peak a fused multiply-add of the grid or of the counts moves them by some 1e-4 of themselves.
  const auto product = [](float a, float b) {
    volatile float rounded = a * b;
    return static_cast<float>(rounded);
  };
  // The count is tied to the range and step set above: (40 - 10) / 0.05 + 1 = 601. The loop does
  // not read those fields, so they must be changed together.
  for (int i = 1; i <= 601; ++i) {
    const float x = 10.0f + product(static_cast<float>(i - 1), 0.05f);
    // The grid hits the centre at i = 464, where x = 10 + 463 * 0.05 = 33.15 and the peak adds its
    // full 900 to the level of 100.
    const float peak = product(900.0f, std::exp(-std::pow((x - 33.15f) / 0.08f, 2.0f)));
    p.Points.push_back({x, 100.0f + peak, 100.0f + peak, 101.0f + peak, 100.0f});
  }
  p.Reflections = {reflection(0, 1, 2, 6, 24.14f, 3.6840f, 1210.5f, 1190.25f),
                   reflection(1, 0, 4, 6, 33.15f, 2.7001f, 5230.0f, 5302.125f),
                   reflection(1, 1, 0, 6, 35.61f, 2.5178f, 3560.75f, 3498.5f),
                   reflection(1, 1, 3, 12, 40.85f, 2.2070f, 410.0f, 402.0f)};
  return p;
}

// Returns the trimmed value from the first line that starts with the tag. A following underscore
// means a longer tag and is passed over, so a search for "_a_b" does not stop at "_a_b_c". A line
// holding the tag alone does not match either.
std::string item(const Lines& l, const std::string& tag) {
  for (const std::string& s : l)
    if (s.rfind(tag + " ", 0) == 0 || (s.rfind(tag, 0) == 0 && s.size() > tag.size() && s[tag.size()] != '_'))
      return vx::rt::trim(vx::rt::adjustl(s.substr(tag.size())));
  return "<none>";
}

TEST(PowderCif, TwoThetaPatternWithAnExcludedRegion) {
  const Lines l = PC::Powder_Cif_Lines(two_theta(), "hematite_cu");
  for (const std::string& p : vxtest::CifProblems(l)) ADD_FAILURE() << p;
  vxtest::ExpectSameListing(l, vxtest::Fixture("engine/final", "hematite_cu_prof.cif"), "hematite_cu_prof.cif");
  // The ids jump over the region, both limits left out.
  auto row = [&](const std::string& id) {
    return std::find_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(id + "   ", 0) == 0; });
  };
  // Must be fatal: the next check steps one past this iterator, which is undefined at the end of
  // the list.
  ASSERT_NE(row("   200"), l.end());
  EXPECT_EQ(row("   200") + 1, row("   302"));
  EXPECT_EQ(row("   201"), l.end());
  // Points 201 (x = 20) to 301 (x = 25) drop out, 101 in all, which leaves 601 - 101 = 500.
  EXPECT_EQ(item(l, "_pd_proc_number_of_points"), "500");
  EXPECT_EQ(std::count(l.begin(), l.end(), "   1   0   4  6  1  o       5230.0000     5302.1250    0.00   2.70010"), 1);
  // (0 1 2) lies in the region, (1 1 3) beyond the range.
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("   0   1   2", 0) == 0; }), 0);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("   1   1   3", 0) == 0; }), 0);
}

TEST(PowderCif, TimeOfFlightAndEnergyPatterns) {
  PC::Powder_Pattern tof = two_theta();
  tof.Job = 1;
  tof.Uni = 1;
  tof.Zero = 5.0f;
  tof.Dtt1 = 10000.0f;
  tof.Excluded.clear();
  for (PC::Profile_Point& pt : tof.Points) pt.X = 5000.0f + pt.X * 100.0f;
  // Copied after the rescaling, so the abscissa starts from 6000 to 9000 and the loop below brings
  // it to 26 to 29. The cleared exclusions carry over too.
  PC::Powder_Pattern energy = tof;
  energy.Job = 2;
  energy.Uni = 2;
  energy.Zero = 0.0f;
  for (PC::Profile_Point& pt : energy.Points) pt.X = 20.0f + pt.X / 1000.0f;
  const Lines t = PC::Powder_Cif_Lines(tof, "tof_bank1");
  const Lines e = PC::Powder_Cif_Lines(energy, "edx");
  for (const std::string& p : vxtest::CifProblems(t)) ADD_FAILURE() << "tof " << p;
  for (const std::string& p : vxtest::CifProblems(e)) ADD_FAILURE() << "energy " << p;
  vxtest::ExpectSameListing(t, vxtest::Fixture("engine/final", "tof_bank1_prof.cif"), "tof_bank1_prof.cif");
  vxtest::ExpectSameListing(e, vxtest::Fixture("engine/final", "edx_prof.cif"), "edx_prof.cif");
  EXPECT_EQ(item(t, "_pd_proc_number_of_points"), "601");  // no region: every point, every reflection
  EXPECT_EQ(item(t, "_diffrn_radiation_wavelength"), "<none>");
  EXPECT_EQ(item(t, "_pd_meas_2theta_range_min"), "<none>");
  EXPECT_EQ(item(t, "_diffrn_radiation_probe"), "neutrons");
}

}  // namespace
