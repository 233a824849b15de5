// The reflection intake: 1/d^2 against cctbx, the counters and the sigma repair, the resolution quantities, the
// listing step and the full store.
#include "reflections/Tabrix_Reflection_Intake.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "tabrix_reflection_support.hpp"

namespace RI = Tabrix_Reflection_Intake;
namespace DS = Tabrix_Data_Stores;
using tabrix_reflections::ReflectionTest;

namespace {

// The tests feed single reflections to CHECK_HKL and then look at the shared store, its counters
// and the captured listing. Each accepted reflection takes the next entry, counted from 1, so the
// entry numbers in the checks follow the order of the calls.
class TabrixReflectionIntake : public ReflectionTest {
 protected:
  TabrixReflectionIntake() : ReflectionTest("tabrix_intake_", 20) {}
  // CHECK_HKL writes repaired values back into F2 and sig. Here they end in the parameters' own
  // copies, so a test that wants to see them calls CHECK_HKL directly. The code 3 and first cosine
  // 0.1 are fixed so that their storage can be checked.
  vxtest::Lines take(int h, int k, int l, float F2, float sig) {
    return Capture(6, [&] { RI::CHECK_HKL(h, k, l, F2, sig, 3, {0.1f, 0.f, 0.f, 0.f, 0.f, 0.f}); });
  }
};

// The rows go from a monoclinic and a triclinic cell, where the cross terms count, to a cubic one
// that can be checked by hand: (1 + 1 + 1) / 10^2 = 0.03.
TEST(TabrixReflectionInvD2, AgreesWithCctbx) {
  struct Row {
    std::array<float, 6> cell;
    float h, k, l, expected;  // cctbx unit_cell.d_star_sq
  } rows[] = {
      {{3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f}, 1, 0, 0, 0.06688576f},
      {{3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f}, 0, 1, 0, 0.04526935f},
      {{3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f}, 1, 2, -3, 0.4605357f},
      {{3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f}, -4, 5, 7, 3.229005f},
      {{5.1f, 6.3f, 7.7f, 81.2f, 95.4f, 103.9f}, 1, 1, 1, 0.0981683f},
      {{5.1f, 6.3f, 7.7f, 81.2f, 95.4f, 103.9f}, 2, -1, 3, 0.3530567f},
      {{5.1f, 6.3f, 7.7f, 81.2f, 95.4f, 103.9f}, -3, 4, -2, 0.7556487f},
      {{10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, 1, 1, 1, 0.03f},
  };
  for (const Row& r : rows) {
    const float v = RI::calcul_inv_d2(r.h, r.k, r.l, r.cell);
    // The tolerance is 2e-6 absolute up to a value of 1 and relative above it, so 3.229005 is
    // allowed about 6.5e-6, in keeping with single precision.
    EXPECT_NEAR(v, r.expected, 2e-6f * std::max(1.f, r.expected)) << r.h << " " << r.k << " " << r.l;
  }
}

TEST_F(TabrixReflectionIntake, CountersAndSigmaRepair) {
  struct Row {
    float F2, sig;
    int n_2sig, n_3sig, n_neg;
    float stored_sig;
    bool warning;
  } rows[] = {
      {2.f, 1.f, 1, 0, 0, 1.f, false},          // exactly 2 sigma
      {3.f, 1.f, 1, 1, 0, 1.f, false},          // exactly 3 sigma: both
      {0.000005f, 1.f, 0, 0, 1, 1.f, false},    // small positive counts as "I < 0."
      {5.f, 0.01f, 1, 1, 0, 0.01f, false},      // 0.01 is kept without a warning
      {5.f, 0.0099f, 1, 1, 0, 0.01f, true},     // below: fixed with its line
  };
  for (const Row& r : rows) {
    // With the count and the counters back at zero, each row lands in entry 1 and shows its own
    // contribution instead of a running sum.
    DS::Test_Writes::n_ref = 0;
    DS::Test_Writes::HKL_file_state = {};
    const vxtest::Lines out = take(1, -2, 3, r.F2, r.sig);
    const auto& s = DS::Test_Writes::HKL_arrays;
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_2sig, r.n_2sig) << r.F2 << " " << r.sig;
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_3sig, r.n_3sig) << r.F2 << " " << r.sig;
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_neg, r.n_neg) << r.F2 << " " << r.sig;
    EXPECT_FLOAT_EQ(s.sig_F2(1), r.stored_sig);
    // The ratio must use the repaired sigma: the last row gives 5 / 0.01 = 500, not 5 / 0.0099 =
    // 505.05.
    EXPECT_FLOAT_EQ(s.I_sigma(1), r.F2 / r.stored_sig);
    EXPECT_EQ(s.code(1), 3);
    EXPECT_FLOAT_EQ(s.cos_dir(1, 1), 0.1f);
    if (r.warning) {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0], "       !! (   1  -2   3) : strange sigma (fixed to 0.01) !!");
    } else {
      EXPECT_TRUE(out.empty()) << out.front();
    }
  }
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.HKL_string(1), "(   1  -2   3)   F2=         5.00000      ");
}

// The call passes code 0 where take passes 3, and the sigma of 0 is raised without the strange
// sigma line. The intensity of -3 is still counted in n_neg although 1.0e-4 is what gets stored.
TEST_F(TabrixReflectionIntake, GeneratedDataRaiseIntensityAndSigmaWithoutWarning) {
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.keep_negative = false;
  float F2 = -3.f, sig = 0.f;
  const vxtest::Lines out = Capture(6, [&] { RI::CHECK_HKL(2, 0, 0, F2, sig, 0, {}); });
  EXPECT_TRUE(out.empty());
  EXPECT_FLOAT_EQ(F2, 1.0e-4f);  // given back to the caller
  EXPECT_FLOAT_EQ(sig, 0.01f);
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.F2(1), 1.0e-4f);
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.sig_F2(1), 0.01f);
  EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_neg, 1);
}

TEST_F(TabrixReflectionIntake, ResolutionQuantitiesFollowTheKnownCellAndWavelength) {
  auto& s = DS::Test_Writes::HKL_arrays;
  // The 7 and 8 are markers put into entry 1 before it is taken, so that an untouched entry can be
  // told from a computed one.
  s.d_hkl(1) = 7.f;
  s.Theta_hkl(1) = 8.f;
  take(1, 0, 0, 10.f, 1.f);  // no cell: the entry keeps what it held
  EXPECT_FLOAT_EQ(s.d_hkl(1), 7.f);
  EXPECT_FALSE(Tabrix_Reflection_Geometry::theta_computed);
  tabrix_reflections::set_p21c_cell(false);
  s.Theta_hkl(2) = 8.f;
  take(1, 0, 0, 10.f, 1.f);  // a cell without wavelength: theta untouched
  // In a monoclinic cell d(100) is a sin(beta), here 3.9 x sin(97.5) = 3.867.
  EXPECT_NEAR(s.d_hkl(2), 3.9f * std::sin(97.5f * 3.1415927f / 180.f), 1e-5f);
  EXPECT_FLOAT_EQ(s.Theta_hkl(2), 8.f);
  Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 0.71073f;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
  take(1, 2, -3, 10.f, 1.f);
  // sin(theta)/lambda is half of 1/d; 0.4605357 is the 1/d^2 of 1 2 -3 from the cctbx rows above.
  // That gives 0.3393, times 0.71073 a sine of 0.241 and a theta of about 14 degrees.
  EXPECT_NEAR(s.sinTheta_lambda(3), 0.5f * std::sqrt(0.4605357f), 1e-6f);
  EXPECT_NEAR(s.Theta_hkl(3), std::asin(0.71073f * s.sinTheta_lambda(3)) * 180.f / 3.1415927f, 1e-4f);
  EXPECT_TRUE(Tabrix_Reflection_Geometry::theta_computed);
  // For 4 5 7 the sine would be about 4.9, for which asin has no value; theta is set to 90 degrees
  // instead of becoming NaN.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 5.f;  // beyond the limiting sphere
  take(4, 5, 7, 10.f, 1.f);
  EXPECT_FLOAT_EQ(s.Theta_hkl(4), 90.f);
}

TEST_F(TabrixReflectionIntake, ListingStepBelowOneListsEveryReflection) {
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_output_step = {true, 0};
  vxtest::Lines out = take(1, 2, 3, 10.f, 1.f);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "         1     1   2   3       10.00000        1.00000   3");
  // With a step of 2 the entry number decides: 2 and 4 are listed, 3 is not. The count runs on
  // from the call above, so another take before this point would shift it.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_output_step = {true, 2};
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.free_format = true;
  EXPECT_TRUE(take(1, 2, 3, 10.f, 1.f).size() == 1u);  // reflection 2
  EXPECT_TRUE(take(1, 2, 3, 10.f, 1.f).empty());       // reflection 3
  // A sigma of 0 also brings the warning line, so the listing line is taken from the back. It
  // shows 0.00 because it prints the sigma as it was given.
  EXPECT_EQ(take(1, 2, 3, 10.f, 0.f).back(), "         4     1   2   3          10.00           0.00");  // sigma before its floor
}

// Max_ref is an inclusive limit: with 2, entries 1 and 2 are filled and the third call stops
// before n_ref moves.
TEST_F(TabrixReflectionIntake, TheEntryMaxRefIsTakenTheNextStops) {
  Tabrix_Test_Access::settings.Max_ref = 2;
  DS::allocate_HKL_arrays();
  take(1, 0, 0, 1.f, 1.f);
  take(2, 0, 0, 1.f, 1.f);
  EXPECT_EQ(DS::Test_Writes::n_ref, 2);
  int code = 0;
  const vxtest::Lines out = Capture(6, [&] {
    code = tabrix_reflections::stop_code([] {
      float F2 = 1.f, sig = 1.f;
      RI::CHECK_HKL(3, 0, 0, F2, sig, 0, {});
    });
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(DS::Test_Writes::n_ref, 2);  // nothing of it stored
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[1], "    >> Number of reflections larger than arrays dimensions.");
  EXPECT_EQ(out[out.size() - 2], "       Program will be stopped.");
}

}  // namespace
