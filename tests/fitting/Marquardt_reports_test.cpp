// What the Marquardt fits list: the per-cycle table and whole listings of a fit, against golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "support/listing_support.hpp"
#include "support/marquardt_support.hpp"

namespace {

namespace LS = ORVL_Least_Squares;
namespace MS = marquardt_support;
using vx::rt::Text;
using vx::rt::Vec;

// Holds what its tests share: the unit a fit writes on, which must be the same number in Capture
// and in the call inside it or the captured listing lacks the fit's lines, and the comparison of
// the listing with a golden file.
class MarquardtListing : public vxtest::UnitListingTest {
 protected:
  MarquardtListing() : UnitListingTest("marquardt_listing_") {}
  static constexpr int Unit = 32;

  // The listing against its golden file; with VX_GOLDEN_OUT set it is also written there, with the
  // banner, to renew the golden file.
  static void Expect_Golden(const vxtest::Lines& got, const std::string& name) {
    // The file is written before the comparison, so a run that renews it can still fail against
    // the fixture in use. An ofstream creates the file but not its directory, which must exist
    // already.
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::filesystem::path(out) / name);
      f << "# Golden listing written through VX_GOLDEN_OUT by tests/fitting/Marquardt_reports_test.cpp and read "
           "through; the test reads the lines after this one.\n";
      for (const std::string& l : got) f << l << '\n';
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("fitting", name), name);
  }
};

TEST_F(MarquardtListing, CycleTableMatchesItsLayout) {
  // The state of tools/lsq_reference/make_marquardt_cycle.py: free parameters 1, 3, 4 and 6.
  auto s = MS::State({2.5f, 9.0f, -1.25f, 0.75f, 9.0f, 1000.0f}, {"Scale", "F", "Long", "Zero", "F", "No_sigma"},
                     {1, 0, 2, 3, 0, 4});
  // Names are indexed by free number (1 to 4), shifts and deviations by parameter number (1 to 6).
  // Parameter 4 has code 3, so its row takes the third name but the fourth shift, 0, and the
  // fourth deviation, 0.015625.
  ASSERT_TRUE(LS::Prepare_Fit_Storage(4));
  const char* names[] = {"Scale", "A_parameter_name_of_thirty_chars", "Zero_point-*", "No_sigma"};
  for (int k = 1; k <= 4; ++k) LS::free_param_name(k) = names[k - 1];
  const float shift[] = {0.5f, 0.0f, -0.125f, 0.0f, 0.0f, 2.0f};
  const float sigma[] = {0.25f, 0.0f, 0.0625f, 0.015625f, 0.0f, 0.0f};
  for (int j = 1; j <= 6; ++j) {
    LS::param_shift(j) = shift[j - 1];
    LS::new_param_value(j) = s->value(j) + shift[j - 1];
    s->sigma(j) = sigma[j - 1];
  }
  const vxtest::Lines got = Capture(Unit, [&] { LS::Write_Marquardt_Cycle(3, Unit, 12.5f, *s); });
  // Stops the test here on a short listing, as the next line reads the sixth one.
  ASSERT_GT(got.size(), 5u);
  EXPECT_EQ(got[5].size(), 114u);
  vxtest::ExpectSameLines(got, vxtest::Fixture("fitting", "marquardt_cycle.txt"));
}

auto Straight_Line = [](double x, const std::vector<double>& p) { return p[0] + p[1] * x; };

TEST_F(MarquardtListing, RecordFormFitOfAStraightLine) {
  LS::LSQ_Data d = MS::Data({1, 2, 3, 4, 5}, {2.1f, 3.9f, 6.2f, 7.8f, 10.1f}, {1, 1, 1, 1, 1});
  // The code 0 holds the third parameter at 7; the model reads p[0] and p[1] alone.
  auto s = MS::State({0.0f, 1.0f, 7.0f}, {"Intercept", "Slope", "Fixed"}, {1, 2, 0});
  LS::LSQ_Conditions c;
  c.max_cycles = 10;
  c.corr_threshold = 70;
  float chi2 = 0.0f;
  // Ten cycles need eleven progress lines, one more than max_cycles; a shorter array is refused.
  Vec<Text<100>> lines(11);
  vxtest::Lines got = Capture(
      Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(Straight_Line), d, c, *s, Unit, chi2, lines); });
  EXPECT_TRUE(c.converged);
  // The progress lines go behind the listing, so one golden file covers both outputs.
  got.emplace_back("--- progress lines");
  for (int k = 1; k <= lines.size(); ++k) got.push_back(lines(k).trimmed());
  Expect_Golden(got, "marquardt_line_fit.txt");
}

TEST_F(MarquardtListing, ArrayFormSingularEnding) {
  // The second parameter does not enter the model: the first step finds the matrix singular.
  Vec<float> x(3), y(3), w(3), yc(3);
  x = {1.0f, 2.0f, 3.0f};
  y = {2.0f, 4.0f, 6.5f};
  w = {1.0f, 1.0f, 1.0f};
  // Without a list of codes both parameters are free, so the unused one enters the matrix too.
  auto s = MS::State({1.0f, 5.0f}, {"Slope", "Unused"});
  LS::LSQ_Conditions c;
  c.max_cycles = 5;
  c.corr_threshold = 70;
  float chi2 = 0.0f;
  Vec<Text<100>> lines(6);
  auto model = [](double xi, const std::vector<double>& p) { return p[0] * xi; };
  vxtest::Lines got = Capture(Unit, [&] {
    LS::Marquardt_Least_Squares_Arrays(MS::Packed_Model(model, 2), x, y, w, yc, 3, c, *s, Unit, chi2, lines);
  });
  EXPECT_FALSE(c.converged);
  EXPECT_TRUE(LS::lsq_error);
  got.emplace_back("--- progress lines");
  for (int k = 1; k <= lines.size(); ++k) got.push_back(lines(k).trimmed());
  Expect_Golden(got, "marquardt_arrays_singular.txt");
}

}  // namespace
