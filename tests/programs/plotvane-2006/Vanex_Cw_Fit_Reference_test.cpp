// The constant-wavelength fit against the independent numpy model and scipy's least squares of the fixture script:
// the model's values at every point, the fit of noisy patterns of one and two wavelengths, the width splits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_files_test_support.hpp"
#include "vanex_fit_reference_test_support.hpp"
#include "vanex_peaksolve.hpp"
#include "window/vanex_cw_dialog.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_files_test;
using namespace vanex_fit_reference_test;
namespace T = vx::kit::test;
namespace F = vanex_fit_setup;
namespace M = vanex_cw_model;
namespace S = vanex_peaksolve;

std::string data(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/peaksolve/" + name;
}

// The job and vector of a .ref file: globals, background and peaks from the given keys; U V W Eta0, the background,
// the positions and the intensities free, as the script fits them.
void load(const std::map<std::string, std::vector<float>>& r, const std::string& which) {
  // Both are references into the shared store, so whatever is written here is what the model and
  // Run_Peaksolve find afterwards. They stay bound to the same objects across the reset and the
  // assignment below.
  auto& job = Vanex_Test_Access::fit_setup().Job;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  F::Reset_Fit_Job();
  job.make_irf = job.plot_peaks = false;
  // Slots 2 and 3 and the last two of each peak's four are not written further down, so they keep
  // the default values and codes set here.
  v = {};
  const auto& lam = r.at("lambda");
  // The prefix, "true" or "start", picks one set of keys from the same file. A missing key makes
  // at() throw, which fails the test instead of fitting with zeros.
  const auto& glb = r.at(which + "_global");
  const auto& bx = r.at("background_x");
  const auto& by = r.at(which + "_background");
  const auto& pk = r.at(which + "_peaks");
  job.Lambda1 = lam[0];
  job.Lambda2 = lam[1];
  // Two equal wavelengths in the file mean a single line: Jobt becomes 0 and the ratio exactly 1.
  // With 1.5 and 1.503 Jobt is 1 and lambda_ratio 1.002.
  job.Jobt = std::fabs(lam[0] - lam[1]) < 1.0e-6f ? 0 : 1;
  job.lambda_ratio = job.Jobt == 0 ? 1.0f : lam[1] / lam[0];
  job.n_ba = static_cast<int>(bx.size());
  // Peaks are stored as position and intensity pairs, so six numbers make three peaks.
  job.n_peak = static_cast<int>(pk.size() / 2);
  job.x_ini = bx.front();
  job.x_fin = bx.back();
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 300;
  v.value(1) = r.at("ratio")[0];
  // The six globals go to slots 4 to 9. The fourth and sixth, slots 7 and 9, get code 0 and are
  // held; the other four are refined.
  for (int i = 1; i <= 6; ++i) {
    v.value(3 + i) = glb[static_cast<size_t>(i - 1)];
    v.refine_code(3 + i) = i == 4 || i == 6 ? 0 : 1;
  }
  // The background is split in two: the abscissas live in the shared point list, the heights in
  // the vector from slot 10 on. Both must have n_ba entries in the same order.
  Vanex_Test_Access::shared().Background_Points.n = job.n_ba;
  for (int j = 1; j <= job.n_ba; ++j) {
    Vanex_Test_Access::shared().Background_Points.x(j) = bx[static_cast<size_t>(j - 1)];
    v.value(9 + j) = by[static_cast<size_t>(j - 1)];
    v.refine_code(9 + j) = 1;
  }
  for (int k = 1; k <= job.n_peak; ++k) {
    // Each peak owns four slots after the background. With n_ba = 5, peak 1 has b = 14 and slots
    // 15 to 18, peak 2 has b = 18 and slots 19 to 22.
    const int b = 9 + job.n_ba + 4 * (k - 1);
    v.value(b + 1) = pk[static_cast<size_t>(2 * k - 2)];
    v.value(b + 2) = pk[static_cast<size_t>(2 * k - 1)];
    v.refine_code(b + 1) = v.refine_code(b + 2) = 1;
    // The job holds its own copy of position and intensity, which has to agree with the vector
    // when the fit starts.
    job.peaks(k).pos = v.value(b + 1);
    job.peaks(k).intensity = v.value(b + 2);
  }
  // Must match the slot layout above: 5 background points and 3 peaks give 9 + 5 + 12 = 26.
  v.n_params = 9 + job.n_ba + 4 * job.n_peak;
  vanex_cw_dialog::Set_CW_Parameter_Names(job.n_ba, job.n_peak);
  M::Set_Asymmetry_Switches(0, 1);
}

// Stems of the fixture names; .ref, .values or .xys is appended as each test needs.
const char* const Patterns[] = {"cw_fit_single", "cw_fit_doublet"};

TEST(VanexCwFitReference, ModelValuesAtEveryPoint) {
  Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
  for (const char* name : Patterns) {
    SCOPED_TRACE(name);
    load(reference(data(std::string(name) + ".ref")), "true");
    const auto values = rows(data(std::string(name) + ".values"));
    ASSERT_EQ(values.size(), 3001u);
    // Emptied for each pattern so that no point data of the previous one is carried into this one.
    M::Points_For_Fit() = {};
    double worst = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
      float y = 0.0f;
      M::Calc_CW_Profile_Point(static_cast<int>(i) + 1, static_cast<float>(values[i][0]), y,
                               Vanex_Test_Access::fit_setup().Fit_Vector, false);
      // The error is relative to the reference value, so the reference must not be zero. At a
      // value of 1000 the limit below allows a difference of 0.01.
      worst = std::max(worst, std::fabs(static_cast<double>(y) - values[i][1]) / values[i][1]);
    }
    EXPECT_LT(worst, 1.0e-5);
  }
}

// From the script's starting values the fit finds the positions within 0.002 degrees and the intensities within 1 %
// of those the pattern was made from, and U, V, W and Eta0 within one standard deviation of scipy's solution.
TEST(VanexCwFitReference, FitAgainstScipy) {
  for (const char* name : Patterns) {
    SCOPED_TRACE(name);
    Scratch s;
    const fs::path old = fs::current_path();
    // Relative file names used during the fit now resolve in the scratch folder.
    fs::current_path(s.dir);
    ORVL_GUI_Messages::Close_Info_Window();
    fresh_window();
    Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
    const auto r = reference(data(std::string(name) + ".ref"));
    const auto xys = rows(data(std::string(name) + ".xys"));
    std::vector<float> xs;
    for (const auto& p : xys) xs.push_back(static_cast<float>(p[0]));
    add_profile("2theta", xs, r.at("lambda")[0], r.at("lambda")[1], std::string(name) + ".xys");
    auto& pat = Vanex_Test_Access::pattern(1);
    // Pattern points count from 1 and the rows from 0, so y(1) comes from xys[0][1]. add_profile
    // was given the abscissas alone; the intensities and sigmas are filled in here.
    for (int i = 1; i <= pat.npts; ++i) {
      pat.y(i) = static_cast<float>(xys[static_cast<size_t>(i - 1)][1]);
      pat.sigma(i) = static_cast<float>(xys[static_cast<size_t>(i - 1)][2]);
    }
    load(r, "start");
    // Queued before the call, because a message box opened during the run would otherwise have no
    // answer waiting.
    T::answer_box(1);
    int error = 0;
    S::Run_Peaksolve(std::string(name) + ".xys", pat, error);
    // Restored before the first ASSERT, which returns from the test on failure and would leave
    // later tests in the scratch folder.
    fs::current_path(old);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(F::State().Conditions.converged);
    const auto& truth = r.at("true_peaks");
    // Peak k sits at 2k - 2 and 2k - 1 of the truth list, so peak 2 reads entries 2 and 3. The
    // intensity tolerance scales with the peak: 500 may be off by 5.
    for (int k = 1; k <= F::State().Job.n_peak; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(F::State().Job.peaks(k).pos, truth[static_cast<size_t>(2 * k - 2)], 0.002f);
      EXPECT_NEAR(F::State().Job.peaks(k).intensity, truth[static_cast<size_t>(2 * k - 1)],
                  0.01f * truth[static_cast<size_t>(2 * k - 1)]);
    }
    const auto& sg = r.at("scipy_global");
    const auto& sd = r.at("scipy_sd_global");
    // These are the globals that load() leaves free; 4 and 6 are held, so comparing them would say
    // nothing about the fit. The tolerance is scipy's own standard deviation for each parameter.
    for (int i : {1, 2, 3, 5}) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(F::State().Job.glb(i), sg[static_cast<size_t>(i - 1)], sd[static_cast<size_t>(i - 1)]);
    }
    ORVL_GUI_Messages::Close_Info_Window();
  }
}

// Each row holds eta, the total width, then the expected Lorentz fraction, Lorentz width and Gauss
// width. The split takes two root searches in sequence, the second depending on the result of the
// first.
TEST(VanexCwFitReference, WidthSplitsAgainstBrentq) {
  const auto table = rows(data("tch_splits.ref"));
  ASSERT_EQ(table.size(), 6u);
  for (const auto& row : table) {
    SCOPED_TRACE(row[0]);
    const float eta = static_cast<float>(row[0]), h = static_cast<float>(row[1]);
    bool bracketed = false;
    // The residual functions receive just the trial value from Brent_Root, so their targets travel
    // through this shared record and must be set before each search.
    vanex_cw_fit::CW_Fit_State& targets = Vanex_Test_Access::values<vanex_cw_fit::CW_Fit_Record>();
    targets.Tch_Target_Eta = eta;
    const float q = S::Brent_Root(S::Tch_Eta_Residual, 0.0f, 1.0f, 1.0e-6f, bracketed);
    EXPECT_TRUE(bracketed);
    targets.Tch_Target_Fwhm = h;
    // The fraction found first becomes a width here: q = 0.5 with h = 0.2 gives 0.1. The second
    // search then looks for the Gauss width between 0 and h that restores the total.
    targets.Tch_Lorentz_Width = q * h;
    const float hg = S::Brent_Root(S::Tch_Fwhm_Residual, 0.0f, h, 1.0e-6f, bracketed);
    EXPECT_NEAR(q, row[2], 2.0e-6);
    EXPECT_NEAR(q * h, row[3], 1.0e-6);
    EXPECT_NEAR(hg, row[4], 1.0e-6);
  }
}

}  // namespace
