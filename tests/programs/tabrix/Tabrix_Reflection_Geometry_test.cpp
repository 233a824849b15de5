// The calculator's scattering variables: HKL rows with the 2theta shift, satellites and absences, the conversion
// tables, and the angles of the reflection store; spacings and angles against cctbx.
#include "geometry/Tabrix_Reflection_Geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tabrix_geometry_support.hpp"

namespace RG = Tabrix_Reflection_Geometry;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace VR = Tabrix_Value_Requests;
using vxtest::Lines;

namespace {

// Splits a line at blanks and keeps one value per word. A word that is no number, such as the "?"
// of a missing spacing or the "-" that marks a satellite, becomes NAN instead of being dropped, so
// the later columns keep their places.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  std::string w;
  while (in >> w) {
    try {
      v.push_back(std::stod(w));
    } catch (...) {
      v.push_back(NAN);
    }
  }
  return v;
}

// The calculations take their input from shared stores: cell, wavelength, space group, modulation
// vector, value lists and reflection arrays. Reset empties them, the small helpers fill one each,
// and Rows and Table run a calculation and return what it lists.
class TabrixReflectionGeometryTest : public tabrix_test::ClearedListingTest {
 protected:
  TabrixReflectionGeometryTest() : ClearedListingTest("tabrix_refl_geom_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    VR::reset_value_requests();
    Tabrix_Cell::reset_cell();
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Data_Stores::deallocate_HKL_arrays();
    // The flag belongs to the geometry module and is cleared through the test access; left true by
    // an earlier run, it would spoil the check that a refused calculation does not set it.
    Tabrix_Test_Access::values<Tabrix_Reflection_Geometry::Reflection_Geometry_Store>().theta_computed = false;
  }
  // The volume calculation works on the cell just set, so the order of the two calls matters.
  static void Cell(std::array<float, 6> c) {
    Tabrix_Cell::set_cell(c);
    Tabrix_Cell::volume_calculation("no_out");
  }
  // Value and flag go together: the calculations look at the flag, and a wavelength without it
  // counts as not given.
  static void Wave(float w) {
    CD::crystal_data.wavelength = w;
    CD::crystal_data.wavelength_defined = true;
  }
  // Setting the flag is what turns on the check for absent reflections; clearing it later is
  // enough to turn the check off again.
  static void Group(const std::string& symbol) {
    CD::crystal_data.current_space_group_symbol = symbol;
    CD::crystal_data.space_group_defined = true;
  }
  // The rows of HKL after its header, blank lines left out.
  Lines Rows(const std::vector<std::array<float, 3>>& hkl) {
    // Replaces the list, so the reflections of an earlier call do not come back.
    CD::crystal_data.hkl_list = hkl;
    const Lines all = Capture(6, [] { RG::calcul_dhkl(); });
    Lines rows;
    bool after = false;
    for (const std::string& l : all) {
      // Everything up to and including the column header is skipped. If no header is written the
      // result is empty, which the callers see as a wrong number of rows.
      if (l.find("        h      k      l") != std::string::npos) {
        after = true;
        continue;
      }
      if (after && vx::rt::len_trim(l) > 0) rows.push_back(l);
    }
    return rows;
  }
  // The list number and the kind have to match, as in the cases below: 0 STL, 1 DHKL, 2 DSTAR, 3
  // QHKL, 4 THETA, 5 2THETA. Only the given list is replaced; the others keep their values.
  Lines Table(int list, const std::vector<float>& values, std::string_view kind) {
    Tabrix_Value_Requests::Test_Writes::value_requests.values[static_cast<std::size_t>(list)] = values;
    return Capture(6, [kind] { RG::X_space_calculation(kind); });
  }
};

TEST_F(TabrixReflectionGeometryTest, TheRowsOfHklWithWavelengthShiftSatellitesAndAbsences) {
  Cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  Wave(1.5406f);
  const Lines all = Capture(6, [] {
    CD::crystal_data.hkl_list = {{1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}};
    RG::calcul_dhkl();
  });
  // For 1 0 0 and a = 10: d = 10, sin(theta)/lambda = 1 / (2 x 10) = 0.05, Q = 2pi / 10 = 0.6283,
  // and theta = asin(1.5406 x 0.05) = 4.4179.
  EXPECT_EQ(all, (Lines{"   ", "      . d_hkl CALCULATIONS", "        ------------------", "   ",
                        "       Wave =    1.54060 A", "   ",
                        "          h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)   theta(deg.)    2theta(deg.)",
                        "   ",
                        "          1.00   0.00   0.00             10.0000         0.0500         0.6283         4.4179         8.8357",
                        "          2.00   0.00   0.00              5.0000         0.1000         1.2566         8.8623        17.7246",
                        "   "}));
  // The shift adds s0 to 2theta and half of it to theta.
  Tabrix_Value_Requests::Test_Writes::value_requests.shift_2theta = {0.1f, 0.f, 0.f};
  // 17.7246 + 0.1 = 17.8246 for 2theta and 8.8623 + 0.05 = 8.9123 for theta; d, sin(theta)/lambda
  // and Q are not shifted.
  EXPECT_EQ(Rows({{2.f, 0.f, 0.f}}),
            (Lines{"          2.00   0.00   0.00              5.0000         0.1000         1.2566         8.9123        17.8246"}));
  // Without this the rows that follow would carry the shift too.
  Tabrix_Value_Requests::Test_Writes::value_requests.shift_2theta = {};
  // A wavelength longer than 2d: 2theta 180, theta 90; 0 0 0 has no spacing.
  Wave(25.f);
  // Here lambda x sin(theta)/lambda is 25 x 0.05 = 1.25, which has no arcsine, so the angle is
  // held at its limit. For 0 0 0 the spacing is shown as "?" rather than as a division by zero.
  EXPECT_EQ(Rows({{1.f, 0.f, 0.f}, {0.f, 0.f, 0.f}}),
            (Lines{"          1.00   0.00   0.00             10.0000         0.0500         0.6283        90.0000       180.0000",
                   "          0.00   0.00   0.00                   ?         0.0000         0.0000         0.0000         0.0000"}));
  // Without a wavelength the rows end after Q.
  CD::crystal_data.wavelength_defined = false;
  EXPECT_EQ(Rows({{1.f, 0.f, 0.f}}), (Lines{"          1.00   0.00   0.00             10.0000         0.0500         0.6283"}));

  // In an I-centred group 1 0 0 is absent, 2 0 0 is not.
  Wave(1.5406f);
  // Body centring allows only reflections with h + k + l even: 1 for 1 0 0 is odd, 2 for 2 0 0 is
  // even.
  Group("I m -3 m");
  const std::string absent = "          1.00   0.00   0.00      <<< not allowed !";
  Lines rows = Rows({{1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], absent);
  // Index 3 is the spacing, the first column after h, k and l.
  EXPECT_EQ(numbers(rows[1])[3], 5.0);

  // A modulation vector: each main reflection with its two satellites, marked; with the group, a forbidden main
  // reflection stands alone and its satellites are left out.
  CD::crystal_data.space_group_defined = false;
  CD::crystal_data.modulation_vector = {0.f, 0.f, 0.5f};
  CD::crystal_data.QVEC_defined = true;
  rows = Rows({{1.f, 0.f, 0.f}});
  ASSERT_EQ(rows.size(), 3u);
  // The first 30 characters hold the satellite mark and the three indices, which is what this
  // check is about.
  EXPECT_EQ(rows[0].substr(0, 30), "          1.00   0.00   0.00  ");
  EXPECT_EQ(rows[1].substr(0, 30), "      -   1.00   0.00  -0.50  ");
  EXPECT_EQ(rows[2].substr(0, 30), "      +   1.00   0.00   0.50  ");
  // The mark takes index 0 as NAN, so d moves from index 3 to 4. For 1 0 -0.5, 1/d^2 = 0.01 +
  // 0.0025, which gives d = 8.9443.
  EXPECT_NEAR(numbers(rows[1])[4], 1.0 / std::sqrt(0.01 + 0.0025), 1e-4);
  Group("I m -3 m");
  rows = Rows({{1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}});
  // One row for the refused 1 0 0 and three for 2 0 0 with its satellites.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], absent);
  EXPECT_EQ(rows[1].substr(0, 30), "          2.00   0.00   0.00  ");
  EXPECT_EQ(rows[2].substr(0, 30), "      -   2.00   0.00  -0.50  ");
  EXPECT_EQ(rows[3].substr(0, 30), "      +   2.00   0.00   0.50  ");
}

// d, sin(theta)/lambda, Q, theta and 2theta of the cubic (Si), hexagonal, monoclinic and triclinic cells.
TEST_F(TabrixReflectionGeometryTest, SpacingsAndAnglesAgainstCctbx) {
  Wave(1.5406f);
  int checked = 0;
  for (const std::string& l : vxtest::Fixture("tabrix/geometry", "cctbx_geometry.txt")) {
    // Only the lines marked D are used. After the mark come the six cell parameters, h k l at 6 to
    // 8, then d, sin(theta)/lambda, Q, theta and 2theta at 9 to 13.
    if (l.rfind("D ", 0) != 0) continue;
    const std::vector<double> v = numbers(l.substr(2));
    Cell({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]),
          static_cast<float>(v[4]), static_cast<float>(v[5])});
    const Lines rows = Rows({{static_cast<float>(v[6]), static_cast<float>(v[7]), static_cast<float>(v[8])}});
    ASSERT_EQ(rows.size(), 1u) << l;
    const std::vector<double> got = numbers(rows[0]);
    ASSERT_EQ(got.size(), 8u) << rows[0];
    // The row has the same five quantities in the same order from index 3 on, printed to four
    // decimals, hence the absolute tolerance.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[3 + i], v[9 + i], 1.5e-4) << l << "\n" << rows[0];
    // The conversion table of the same d gives the same values to five decimals.
    const Lines t = Table(1, {static_cast<float>(v[9])}, "DHKL");
    // The table starts with its header and a blank line, so the values are in the third line, in
    // the order d, d*, sin(theta)/lambda, Q, theta, 2theta. Index 1, d*, has no reference value.
    const std::vector<double> row = numbers(t[2]);
    ASSERT_EQ(row.size(), 6u) << t[2];
    EXPECT_NEAR(row[2], v[10], 2e-5) << l;
    // The tolerance grows with Q, because the relative error of the rounded d carries over to it.
    EXPECT_NEAR(row[3], v[11], 2e-5 * v[11]) << l;
    EXPECT_NEAR(row[4], v[12], 1e-4) << l;
    EXPECT_NEAR(row[5], v[13], 2e-4) << l;
    ++checked;
  }
  // A fixture that is empty or has lost lines would otherwise pass with few checks or none.
  EXPECT_EQ(checked, 36);
}

TEST_F(TabrixReflectionGeometryTest, TheConversionTables) {
  struct Case {
    int list;
    std::string_view kind;
    std::vector<float> values;
    bool wave;
    Lines expected;
  };
  const std::string stl_head = "         STL(A-1)         Q(A-1)           d(A)     dstar(A-1)";
  // The angle cases describe one reflection: sin(theta)/lambda = 0.25 gives d = 1 / 0.5 = 2, Q =
  // 4pi x 0.25 = 3.14159 and theta = asin(1.5406 x 0.25) = 22.65305. The empty expectation for
  // "2TH" means that this kind writes no line at all.
  const std::vector<Case> cases = {
      {0, "STL", {0.25f}, true,
       {"   ", stl_head + "     theta(deg)   2theta(deg)", "   ",
        "          0.25000        3.14159        2.00000        0.50000       22.65305       45.30610", "   "}},
      {0, "STL", {0.25f}, false, {"   ", stl_head, "   ", "          0.25000        3.14159        2.00000        0.50000", "   "}},
      // lambda/2d above 1: no reflection angle.
      {1, "DHKL", {0.5f}, true,
       {"             d(A)     dstar(A-1)       STL(A-1)         Q(A-1)     theta(deg)    2theta(deg)", "   ",
        "          0.50000        2.00000        1.00000       12.56637       90.00000      180.00000", "   "}},
      // Values below 0.001 are dropped.
      {2, "DSTAR", {0.0005f, 1.f}, false,
       {"          d*(A-1)           d(A)       STL(A-1)         Q(A-1)", "   ",
        "          1.00000        1.00000        0.50000        6.28319", "   "}},
      {3, "QHKL", {3.14159f}, false,
       {"           Q(A-1)           d(A)     dstar(A-1)       STL(A-1)", "   ",
        "          3.14159        2.00000        0.50000        0.25000", "   "}},
      {4, "THETA", {22.65305f}, true,
       {"       Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)", "   ",
        "         22.65305        2.00000        0.50000        3.14159        0.25000", "   "}},
      {4, "THETA", {22.65305f}, false, {"   ", "    !! WAVE keyword is a mandatory keyword !!", "   "}},
      // Half of 0.0015 is below 0.001.
      {5, "2THETA", {0.0015f, 45.3061f}, true,
       {"      2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)", "   ",
        "         45.30610        2.00000        0.50000        3.14159        0.25000", "   "}},
      {5, "2TH", {45.3061f}, true, {}},
  };
  for (const Case& c : cases) {
    // Clears the lists and the wavelength flag, so that a case without a wavelength does not
    // inherit that of the case before.
    VR::reset_value_requests();
    CD::crystal_data.wavelength_defined = false;
    if (c.wave) Wave(1.5406f);
    EXPECT_EQ(Table(c.list, c.values, c.kind), c.expected) << c.kind;
  }
  float tt = 0.f;
  Wave(2.f);
  // The argument is sin(theta)/lambda: 2 x 0.5 = 1 is just at the limit and gives 180, while 2 x
  // 0.25 = 0.5 gives theta 30 and 2theta 60.
  RG::calcul_2theta(0.5f, tt);
  EXPECT_EQ(tt, 180.f);
  RG::calcul_2theta(0.25f, tt);
  EXPECT_NEAR(tt, 60.f, 1e-4f);
}

TEST_F(TabrixReflectionGeometryTest, TheAnglesOfTheReflectionStore) {
  namespace DS = Tabrix_Data_Stores;
  // A reference, so that what is written here is what calcul_theta reads, and its results show up
  // in s. The elements are counted from 1.
  DS::HKL_Arrays& s = DS::Test_Writes::HKL_arrays;
  for (auto* v : {&s.h, &s.k, &s.l}) v->allocate(3);
  for (auto* v : {&s.sinTheta_lambda, &s.d_hkl, &s.Theta_hkl}) v->allocate(3);
  // Only h is written; the values expected below take k and l as 0.
  s.h(1) = 1;
  s.h(2) = 0;
  s.h(3) = 40;
  // A value the calculation cannot give, so that the 0 found afterwards must have been written by
  // it.
  s.Theta_hkl(2) = -1.f;
  // Without a cell, then without a wavelength, nothing is computed.
  Lines l = Capture(6, [] { RG::calcul_theta(3); });
  EXPECT_EQ(l[1], "    !! CELL keyword mandatory for the Rint calculation procedure !!");
  // Sets the flag alone, without any parameters: enough to pass the check for a cell and reach the
  // one for a wavelength, which comes second.
  Tabrix_Test_Access::cell_record.cell_known = true;
  l = Capture(6, [] { RG::calcul_theta(3); });
  EXPECT_EQ(l[1], "    !! WAVE keyword mandatory for the Rint calculation procedure !!");
  // The refused calls must not mark the angles as computed.
  EXPECT_FALSE(RG::theta_computed);
  Cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  Wave(1.5406f);
  // A count beyond the arrays stops at their end.
  RG::calcul_theta(10);
  EXPECT_TRUE(RG::theta_computed);
  EXPECT_FLOAT_EQ(s.sinTheta_lambda(1), 0.05f);
  EXPECT_FLOAT_EQ(s.d_hkl(1), 10.f);
  EXPECT_NEAR(s.Theta_hkl(1), 4.4179f, 1e-4f);
  // 0 0 0: sin(theta)/lambda 0, d infinite, theta 0; 40 0 0: beyond the sphere, theta 90.
  EXPECT_EQ(s.sinTheta_lambda(2), 0.f);
  EXPECT_TRUE(std::isinf(s.d_hkl(2)));
  EXPECT_EQ(s.Theta_hkl(2), 0.f);
  // sin(theta)/lambda is 40 / 20 = 2, and 1.5406 x 2 is above 1, so theta stops at 90.
  EXPECT_EQ(s.Theta_hkl(3), 90.f);
}

}  // namespace
