// The time-of-flight fit against the independent numpy model and scipy's least squares of the fixture script: the
// shape over its whole grid of widths, decays and mixtures, and the fit of noisy patterns, Gaussian and mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_tof_model.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_files_test_support.hpp"
#include "vanex_fit_reference_test_support.hpp"
#include "vanex_tofsolve.hpp"
#include "window/vanex_tof_dialog.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_files_test;
using namespace vanex_fit_reference_test;
namespace T = vx::kit::test;
namespace F = vanex_fit_setup;
namespace M = vanex_tof_model;
namespace GM = ORVL_GUI_Messages;

std::string data(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/tofsolve/" + name;
}

// The shape through the model routine: one peak of intensity 1 at 20000 us on a background of 0, its width given
// by its sigma shift alone (the Sig terms 0), at t = 20000 + D, which the grid keeps exact in single precision.
float shape_value(const std::vector<double>& r) {
  Vanex_Test_Access::fit_setup().Job.n_ba = 2;
  Vanex_Test_Access::fit_setup().Job.d2tof = 7000.0f;
  Vanex_Test_Access::shared().Background_Points.n = 2;
  Vanex_Test_Access::shared().Background_Points.x(1) = 0.0f;
  Vanex_Test_Access::shared().Background_Points.x(2) = 1.0e6f;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  v = {};
  v.value(1) = static_cast<float>(r[1]);
  v.value(2) = static_cast<float>(r[2]);
  v.value(6) = static_cast<float>(r[5]);
  v.value(9) = 20000.0f;
  v.value(10) = 1.0f;
  v.value(11) = static_cast<float>(r[3]);
  v.n_params = 14;
  float y = 0.0f;
  M::Tof_Profile_Value(1, 20000.0f + static_cast<float>(r[0]), y, v);
  return y;
}

// Every row of the grid: within 1e-5 of the reference, relative, and below 1e-4 of the shape's maximum (the far
// tails, where single precision runs out) within 1e-9 of the maximum; outside the peak's window exactly 0.
TEST(VanexTofFitReference, ShapeOverTheWholeGrid) {
  fresh_window();
  const auto table = rows(data("tof_shapes.values"));
  ASSERT_EQ(table.size(), 2628u);
  int gaussian = 0, mixed = 0, tails = 0, outside = 0;
  for (const auto& r : table) {
    ASSERT_EQ(r.size(), 9u);
    const double want = r[6], peak = r[7];
    const double got = shape_value(r);
    const bool lorentz = r[5] > 0.0;
    std::ostringstream row;
    row << "D " << r[0] << " alpha " << r[1] << " beta " << r[2] << " variance " << r[3] << " eta " << r[5];
    (lorentz ? mixed : gaussian) += 1;
    if (r[8] == 0.0) {
      ++outside;
      EXPECT_EQ(got, 0.0) << row.str();
    } else if (want < 1.0e-4 * peak) {
      ++tails;
      EXPECT_NEAR(got, want, 1.0e-9 * peak) << row.str();
    } else {
      EXPECT_NEAR(got, want, 1.0e-5 * want) << row.str();
    }
  }
  // Both kinds, and tails and cut-offs among them, so that no branch of the comparison goes unused.
  EXPECT_EQ(gaussian, 684);
  EXPECT_GT(mixed, 1500);
  EXPECT_GT(tails, 100);
  EXPECT_GT(outside, 50);
}

// The job and vector of a .ref file from the given keys: alpha, beta, Sig-1, the background values, the positions
// and the intensities free, as the script fits them; Sig-0, Sig-2, Eta and the shifts fixed.
void load(const std::map<std::string, std::vector<float>>& r, const std::string& which) {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  F::Reset_Fit_Job();
  job.fit_done = job.pik_read = false;
  v = {};
  const auto& glb = r.at(which + "_global");
  const auto& bx = r.at("background_x");
  const auto& by = r.at(which + "_background");
  const auto& pk = r.at(which + "_peaks");
  job.d2tof = r.at("d2tof")[0];
  job.n_ba = static_cast<int>(bx.size());
  job.n_peak = static_cast<int>(pk.size() / 2);
  job.x_ini = bx.front();
  job.x_fin = bx.back();
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 300;
  for (int i = 1; i <= 6; ++i) {
    v.value(i) = glb[static_cast<size_t>(i - 1)];
    v.refine_code(i) = i == 1 || i == 2 || i == 4 ? 1 : 0;
  }
  Vanex_Test_Access::shared().Background_Points.n = job.n_ba;
  for (int j = 1; j <= job.n_ba; ++j) {
    Vanex_Test_Access::shared().Background_Points.x(j) = bx[static_cast<size_t>(j - 1)];
    Vanex_Test_Access::shared().Background_Points.y(j) = by[static_cast<size_t>(j - 1)];
    v.value(6 + j) = by[static_cast<size_t>(j - 1)];
    v.refine_code(6 + j) = 1;
  }
  for (int k = 1; k <= job.n_peak; ++k) {
    F::Fit_Peak& p = job.peaks(k);
    p.pos = pk[static_cast<size_t>(2 * k - 2)];
    p.intensity = pk[static_cast<size_t>(2 * k - 1)];
    p.use = 1;
    p.flag = {1, 1, 0, 0, 0, 0};
    const int b = 6 + job.n_ba + 6 * (k - 1);
    v.value(b + 1) = p.pos;
    v.value(b + 2) = p.intensity;
    v.refine_code(b + 1) = v.refine_code(b + 2) = 1;
  }
  v.n_params = 6 + job.n_ba + 6 * job.n_peak;
  vanex_tof_dialog::Set_TOF_Parameter_Names(job.n_ba, job.n_peak);
}

// From the script's starting values (positions 3 us, intensities 10 %, alpha 20 % off) the fit finds the positions
// within 0.5 us and the intensities within 1 % of those the pattern was made from, and Sig-1 and alpha within one
// standard deviation of scipy's solution.
TEST(VanexTofFitReference, FitAgainstScipy) {
  for (const char* name : {"tof_fit_gauss", "tof_fit_mixed"}) {
    SCOPED_TRACE(name);
    Scratch s;
    const fs::path old = fs::current_path();
    fs::current_path(s.dir);
    GM::Close_Info_Window();
    fresh_window();
    Vanex_Test_Access::values<M::TOF_Model_Record>().Best_Chi2 = 1.0e30f;
    const auto r = reference(data(std::string(name) + ".ref"));
    const auto xys = rows(data(std::string(name) + ".xys"));
    ASSERT_EQ(xys.size(), 2001u);
    std::vector<float> xs;
    for (const auto& p : xys) xs.push_back(static_cast<float>(p[0]));
    add_profile("tof", xs, 0.0f, 0.0f, std::string(name) + ".dat");
    auto& pat = Vanex_Test_Access::pattern(1);
    for (int i = 1; i <= pat.npts; ++i) {
      pat.y(i) = static_cast<float>(xys[static_cast<size_t>(i - 1)][1]);
      pat.sigma(i) = static_cast<float>(xys[static_cast<size_t>(i - 1)][2]);
    }
    load(r, "start");
    T::answer_box(1);
    T::answer_box(1);
    int error = 7;
    vanex_tofsolve::Run_Tofsolve(std::string(name) + ".dat", pat, error);
    fs::current_path(old);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(F::State().Conditions.converged);
    const auto& truth = r.at("true_peaks");
    for (int k = 1; k <= F::State().Job.n_peak; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(F::State().Job.peaks(k).pos, truth[static_cast<size_t>(2 * k - 2)], 0.5f);
      EXPECT_NEAR(F::State().Job.peaks(k).intensity, truth[static_cast<size_t>(2 * k - 1)],
                  0.01f * truth[static_cast<size_t>(2 * k - 1)]);
    }
    const auto& sg = r.at("scipy_global");
    const auto& sd = r.at("scipy_sd_global");
    for (int i : {1, 4}) {
      SCOPED_TRACE(i == 1 ? "alpha" : "Sig-1");
      EXPECT_NEAR(F::State().Job.glb(i), sg[static_cast<size_t>(i - 1)], sd[static_cast<size_t>(i - 1)]);
    }
    GM::Close_Info_Window();
  }
}

}  // namespace
