// The constant-wavelength peak fit of profile 1: the width split and its root search, a fit that recovers the peaks,
// the listing against its golden file, the resolution file, the single-peak profiles, the run's edge cases and its
// failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_cw_fit.hpp"
#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_fit_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_fit_test;
namespace F = vanex_fit_setup;
namespace M = vanex_cw_model;
namespace S = vanex_cw_fit;

struct Peak {
  float pos, intensity, dg = 0.0f, de = 0.0f;
  int use = 1;
};
// r, S_L, D_L, U, V, W, Z, Eta0, X; background points; peaks; range and step of the pattern.
struct Fit_Case {
  std::vector<float> glb{0.5f, 0.0f, 0.0f, 0.02f, -0.01f, 0.008f, 0.0f, 0.4f, 0.002f};
  std::vector<std::pair<float, float>> bkg{{20.05f, 100.0f}, {27.0f, 120.0f}, {35.5f, 110.0f}};
  std::vector<Peak> peaks{{23.5f, 2000.0f}, {26.6f, 5000.0f}, {31.2f, 1200.0f}};
  float lambda1 = 1.5406f, lambda2 = 1.5444f;
  float from = 20.0f, to = 35.6f, step = 0.01f;
};

// The job and the vector as the dialog leaves them, every flag as given.
void load_job(const Fit_Case& s, int flags) {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  F::Reset_Fit_Job();
  job.make_irf = job.make_ipc = job.plot_peaks = job.save_calc = false;
  job.fit_done = job.pik_read = false;
  v = {};
  job.x_ini = s.bkg.front().first;
  job.x_fin = s.bkg.back().first;
  job.Lambda1 = s.lambda1;
  job.Lambda2 = s.lambda2;
  job.Jobt = std::fabs(s.lambda1 - s.lambda2) < 1.0e-6f ? 0 : 1;
  job.lambda_ratio = s.lambda2 / s.lambda1;
  job.n_ba = static_cast<int>(s.bkg.size());
  job.n_peak = static_cast<int>(s.peaks.size());
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 200;
  Vanex_Test_Access::shared().Background_Points.n = job.n_ba;
  for (int i = 1; i <= 9; ++i) {
    v.value(i) = s.glb[static_cast<size_t>(i - 1)];
    v.refine_code(i) = static_cast<std::int16_t>(flags);
  }
  v.refine_code(1) = v.refine_code(2) = v.refine_code(3) = v.refine_code(7) = v.refine_code(9) = 0;
  for (int j = 1; j <= job.n_ba; ++j) {
    Vanex_Test_Access::shared().Background_Points.x(j) = s.bkg[static_cast<size_t>(j - 1)].first;
    Vanex_Test_Access::shared().Background_Points.y(j) = s.bkg[static_cast<size_t>(j - 1)].second;
    v.value(9 + j) = W::State().Background_Points.y(j);
    v.refine_code(9 + j) = static_cast<std::int16_t>(flags);
  }
  int k = 0;
  for (int j = 1; j <= job.n_peak; ++j) {
    const Peak& p = s.peaks[static_cast<size_t>(j - 1)];
    F::Fit_Peak& r = job.peaks(j);
    r.pos = p.pos;
    r.intensity = p.intensity;
    r.shift_sigma = p.dg;
    r.shift_eta = p.de;
    r.use = p.use;
    if (p.use == 0) continue;
    const int b = 9 + job.n_ba + 4 * k++;
    const float val[4] = {p.pos, p.intensity, p.dg, p.de};
    for (int i = 1; i <= 4; ++i) {
      v.value(b + i) = val[i - 1];
      v.refine_code(b + i) = static_cast<std::int16_t>(i <= 2 ? flags : 0);
    }
  }
  v.n_params = 9 + job.n_ba + 4 * k;
  F::Set_CW_Parameter_Names(job.n_ba, k);
}

// Profile 1 made of the model at the setup's values, variance max(y, 1); with noise, a fixed uniform deviate of the
// point's standard deviation is added.
void make_profile(const Fit_Case& s, const std::string& name, bool noise = false) {
  load_job(s, 0);
  M::Set_Asymmetry_Switches(s.glb[1] + s.glb[2] >= 1.0e-5f ? -1 : 0, s.glb[2] <= 1.0e-5f ? 1 : 0);
  std::vector<float> xs;
  for (int i = 0; s.from + s.step * static_cast<float>(i) <= s.to; ++i) xs.push_back(s.from + s.step * static_cast<float>(i));
  add_profile("2theta", xs, s.lambda1, s.lambda2, name);
  auto& pat = Vanex_Test_Access::pattern(1);
  pat.title = "Synthetic pattern for the peak fit";
  for (int i = 1; i <= pat.npts; ++i) {
    float y = 0.0f;
    M::Calc_CW_Profile_Point(i, pat.x(i), y, Vanex_Test_Access::fit_setup().Fit_Vector, false);
    if (noise) y += std::sqrt(y) * 1.7320508f * (static_cast<float>((i * 7919) % 1000) / 500.0f - 1.0f);
    pat.y(i) = y;
    pat.sigma(i) = std::max(y, 1.0f);
  }
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// What the runs of the present test told; each test's folder starts it afresh, as a fresh window.
Talk_Record told;
std::string info_text() { return told.text(); }

struct Run_Folder : Scratch {
  fs::path old = fs::current_path();
  Run_Folder() {
    fs::current_path(dir);
    told = Talk_Record{};
    fresh_state();
    Vanex_Test_Access::values<M::CW_Model_Record>().Best_Chi2 = 1.0e30f;
    Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
  }
  ~Run_Folder() { fs::current_path(old); }
};

int run(const std::string& name) {
  int error = 0;
  const vanex_fit_talk::Fit_Talk talk = told.talk();
  S::Run_CW_Fit(name, P::Pattern(1), error, talk);
  return error;
}

TEST(VanexPeaksolve, WidthSplitAndRootSearch) {
  Vanex_Test_Access::values<S::CW_Fit_Record>().Tch_Target_Eta = 0.5f;
  bool bracketed = false;
  const float q = S::Brent_Root(S::Tch_Eta_Residual, 0.0f, 1.0f, 1.0e-6f, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_NEAR(q, 0.422158f, 2.0e-6f);
  Vanex_Test_Access::values<S::CW_Fit_Record>().Tch_Target_Fwhm = 0.1f;
  Vanex_Test_Access::values<S::CW_Fit_Record>().Tch_Lorentz_Width = 0.1f * q;
  const float hg = S::Brent_Root(S::Tch_Fwhm_Residual, 0.0f, 0.1f, 1.0e-6f, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_NEAR(0.1f * q, 0.042216f, 1.0e-6f);
  EXPECT_NEAR(hg, 0.075334f, 1.0e-6f);
  // No sign change: the search still ends, within the bracket, and says so.
  const float r = S::Brent_Root([](float x) { return x * x + 1.0f; }, -1.0f, 2.0f, 1.0e-6f, bracketed);
  EXPECT_FALSE(bracketed);
  EXPECT_TRUE(std::isfinite(r));
}

// quartz.dat over 20.05-35.5: the fit recovers positions and intensities from starting values off by 0.01 degrees
// and 10 %, writes the listing (golden, the credit line masked), the resolution file and the refined .pik file, the
// calculated profile, the reflections, the plot, and copies the values back. A second run appends to the resolution
// file without its header.
TEST(VanexPeaksolve, FitFilesAndGoldenListing) {
  Run_Folder f;
  const Fit_Case truth;
  make_profile(truth, "quartz.dat", true);
  Fit_Case start = truth;
  for (Peak& p : start.peaks) {
    p.pos += 0.01f;
    p.intensity *= 0.9f;
  }
  start.glb[4] = 0.025f;
  start.glb[7] = 0.3f;
  for (auto& b : start.bkg) b.second += 5.0f;
  load_job(start, 1);
  Vanex_Test_Access::fit_setup().Job.make_irf = true;
  told.answers.push_back(1);  // the final information
  ASSERT_EQ(run("quartz.dat"), 0);
  EXPECT_EQ(told.unanswered, 0) << "converged: no question";
  EXPECT_TRUE(F::State().Conditions.converged);
  for (size_t k = 0; k < truth.peaks.size(); ++k) {
    SCOPED_TRACE(k);
    const F::Fit_Peak& p = F::State().Job.peaks(static_cast<int>(k) + 1);
    EXPECT_NEAR(p.pos, truth.peaks[k].pos, 0.002f);
    EXPECT_NEAR(p.intensity, truth.peaks[k].intensity, 0.01f * truth.peaks[k].intensity);
    EXPECT_NEAR(P::Info(1).refl_pos(static_cast<int>(k) + 1), p.pos, 1.0e-6f);
  }
  EXPECT_NEAR(F::State().Job.glb(1), 0.02f, 3.0f * F::State().Fit_Vector.sigma(4));
  EXPECT_NEAR(F::State().Job.glb(5), 0.4f, 1.0e-2f);
  EXPECT_NEAR(W::State().Background_Points.y(2), 120.0f, 1.0f);
  EXPECT_FLOAT_EQ(F::State().Job.y_fin, W::State().Background_Points.y(3));
  EXPECT_TRUE(F::State().Job.fit_done);
  EXPECT_TRUE(W::State().Fitted_State);
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Store().ProfilePRFactive, 1);
  EXPECT_EQ(P::Info(1).n_refl, 3);
  EXPECT_EQ(P::Info(1).refl_label(2).trimmed(), "Peak #   2");
  EXPECT_EQ(P::Info(1).refl_code.size(), 3);
  EXPECT_EQ(P::Info(1).refl_vk_index.size(), 3);
  const auto& pat = P::Pattern(1);
  EXPECT_TRUE(pat.ycalc_allocated);
  EXPECT_FLOAT_EQ(pat.ycalc(1), pat.y(1)) << "outside the range: the observed value";
  EXPECT_NEAR(pat.ycalc(700), pat.y(700), 2.0f * std::sqrt(pat.y(700)));
  EXPECT_EQ(told.plots, 1);
  EXPECT_TRUE(fs::exists("quartz-0200-0355.pik"));

  // The listing against its golden file, the credit line (line 5) masked.
  std::vector<std::string> got = lines_of(read_file("quartz_pf.out"));
  std::vector<std::string> want =
      lines_of(read_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/peaksolve/quartz_pf.out"));
  ASSERT_GT(got.size(), 5u);
  ASSERT_GT(want.size(), 5u);
  got[4] = want[4] = "<credit>";
  EXPECT_EQ(got.size(), want.size());
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;

  // The final report: its head, a line per global parameter and background point, four fields of 18 per peak.
  const std::vector<std::string> report = lines_of(info_text());
  const auto at = std::find(report.begin(), report.end(), "  Final parameters and Standard Deviations");
  ASSERT_NE(at, report.end());
  ASSERT_GE(report.end() - at, 22);
  EXPECT_EQ(at[3], "  Global Profile Parameters:");
  EXPECT_EQ(at[4].substr(0, 21), "Kalph2/Kalph1 ratio: ");
  EXPECT_EQ(at[12].substr(0, 21), "X(Eta=Eta0+X 2Theta: ");
  EXPECT_EQ(at[14], "  Background Parameters:");
  EXPECT_EQ(at[16], "       20.0500    98.9(8)");
  EXPECT_EQ(at[20], "  Reflection Parameters:");
  EXPECT_EQ(at[22], " 23.49991(13)      1999(5)           0.00000           0.00000");

  std::vector<std::string> irf = lines_of(read_file("quartz_pf.irf"));
  ASSERT_EQ(irf.size(), 5u);
  EXPECT_EQ(irf[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  EXPECT_EQ(irf[1], "       3    <<<< Include number of points in the following list");
  EXPECT_EQ(irf[2].size(), 62u);
  EXPECT_NEAR(std::stof(irf[2].substr(0, 13)), F::State().Job.peaks(1).pos, 1.0e-5f);

  told.answers.push_back(1);
  ASSERT_EQ(run("quartz.dat"), 0);
  irf = lines_of(read_file("quartz_pf.irf"));
  EXPECT_EQ(irf.size(), 8u) << "three lines appended, no header";
  EXPECT_EQ(irf[5].substr(0, 1), " ");
}

// The run's edge cases on fixed parameters (LM_Der refuses a fit without free parameters and the run completes with
// the starting values): the names of its files, the starred resolution line, a peak out of use, one wavelength,
// D_L taken as 0, the single-peak profiles and their limit, points without variance, the report's scale.
TEST(VanexPeaksolve, EdgeCasesOfTheRun) {
  struct Case {
    std::string name, file;
    std::function<void(Fit_Case&)> change;
    std::function<void()> job;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a.b.dat gives a.b_pf.out", "a.b.dat", nullptr, nullptr, [] { EXPECT_TRUE(fs::exists("a.b_pf.out")); }},
      {"a name without a point", "noext", nullptr, nullptr, [] { EXPECT_TRUE(fs::exists("noext_pf.out")); }},
      {"eta 1.2 gives the starred line", "star.dat",
       [](Fit_Case& s) {
         s.glb[7] = 1.2f;
         s.glb[8] = 0.0f;
       },
       [] { Vanex_Test_Access::fit_setup().Job.make_irf = true; },
       [] {
         const auto irf = lines_of(read_file("star_pf.irf"));
         ASSERT_EQ(irf.size(), 5u);
         EXPECT_EQ(irf[2], "    23.500000     ******    ******    0.000000    0.000000");
       }},
      {"a peak out of use", "use.dat", [](Fit_Case& s) { s.peaks[1].use = 0; },
       [] { Vanex_Test_Access::fit_setup().Job.make_irf = true; },
       [] {
         EXPECT_EQ(F::State().Fit_Vector.n_params, 9 + 3 + 8);
         EXPECT_EQ(F::State().Fit_Vector.value(17), 31.2f) << "the next peak moves up";
         EXPECT_EQ(F::State().Job.peaks(2).pos, 26.6f);
         EXPECT_EQ(P::Info(1).n_refl, 2);
         EXPECT_EQ(lines_of(read_file("use_pf.irf")).size(), 4u);
         EXPECT_EQ(read_file("use_pf.out").find("26.600000"), std::string::npos);
       }},
      {"one wavelength clears the ratio", "one.dat", [](Fit_Case& s) { s.lambda2 = s.lambda1; },
       [] {
         Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(1) = 1;
         Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(4) = 0;
       },
       [] {
         EXPECT_EQ(F::State().Fit_Vector.value(1), 0.0f);
         EXPECT_EQ(F::State().Fit_Vector.refine_code(1), 0);
         EXPECT_NE(read_file("one_pf.out").find(" => Kalph2/Kalph1 ratio    :      0.000000  0"), std::string::npos);
       }},
      {"D_L 0.00001 is taken as 0", "dl.dat",
       [](Fit_Case& s) {
         s.glb[1] = 0.02f;
         s.glb[2] = 0.00001f;
       },
       nullptr,
       [] {
         EXPECT_EQ(M::State().DL_Zero, 1);
         EXPECT_NE(M::State().Asymmetry_On, 0);
         EXPECT_NE(read_file("dl_pf.out").find(" => Asymmetry parameter D_L:      0.000000  0"), std::string::npos);
       }},
      {"single-peak profiles", "single.dat", nullptr, [] { Vanex_Test_Access::fit_setup().Job.plot_peaks = true; },
       [] {
         EXPECT_EQ(P::Store().nperfiles, 4);
         EXPECT_EQ(P::Info(2).file_name.trimmed(), "Peak_number:  1");
         const auto rows = lines_of(read_file("peaksolve_obscalc.xyy"));
         ASSERT_EQ(static_cast<int>(rows.size()), P::Pattern(1).npts);
         EXPECT_EQ(rows[0].size(), 12u * 6u);
         // Each single-peak profile is its peak over the background; their sum less the doubled background is the
         // calculated profile.
         const int i = 351;  // 23.5
         const float bg = 100.0f + 20.0f * (P::Pattern(1).x(i) - 20.05f) / 6.95f;
         EXPECT_NEAR(P::Pattern(2).y(i) + P::Pattern(3).y(i) + P::Pattern(4).y(i) - 2.0f * bg, P::Pattern(1).ycalc(i),
                     0.01f * P::Pattern(1).ycalc(i));
         EXPECT_EQ(P::Pattern(2).y(1), P::Pattern(1).y(1)) << "outside the range: observed";
       }},
      {"16 peaks give no single-peak profiles", "many.dat",
       [](Fit_Case& s) {
         s.peaks.clear();
         for (int k = 0; k < 16; ++k) s.peaks.push_back({21.0f + 0.8f * static_cast<float>(k), 500.0f});
       },
       [] { Vanex_Test_Access::fit_setup().Job.plot_peaks = true; },
       [] {
         EXPECT_EQ(P::Store().nperfiles, 1);
         EXPECT_FALSE(fs::exists("peaksolve_obscalc.xyy"));
       }},
      {"points without a usable variance", "var.dat", nullptr,
       [] {
         Vanex_Test_Access::pattern(1).sigma(200) = 0.0f;
         Vanex_Test_Access::pattern(1).sigma(201) = -4.0f;
         Vanex_Test_Access::pattern(1).sigma(202) = std::nanf("");
       },
       [] {
         EXPECT_NE(read_file("var_pf.out").find(" => Points with no usable variance:      3"), std::string::npos);
         EXPECT_EQ(read_file("var_pf.out").find("NaN"), std::string::npos);
       }},
      {"the largest intensity 25000 scales the report by 0.4", "scale.dat",
       [](Fit_Case& s) { s.peaks[1].intensity = 25000.0f; }, nullptr,
       [] {
         const std::string t = info_text();
         EXPECT_NE(t.find("Scale factor applied to all integrated intensities:   0.4000000"), std::string::npos);
         EXPECT_NE(t.find("10000"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run_Folder f;
    Fit_Case s;
    if (c.change) c.change(s);
    make_profile(s, c.file);
    add_profile("2theta", {20.0f, 30.0f}, 1.54f, 0.0f, "other.dat");
    add_profile("2theta", {20.0f, 30.0f}, 1.54f, 0.0f, "third.dat");
    load_job(s, 0);
    if (c.job) c.job();
    told.answers.push_back(1);  // "Convergence not reached": Yes, the refusal repeats and the loop ends
    told.answers.push_back(1);  // the final information
    ASSERT_EQ(run(c.file), 0);
    EXPECT_EQ(told.unanswered, 0) << "the question once, then the information";
    EXPECT_TRUE(fs::exists(F::Pik_Stem(c.file) + "-0200-0355.pik"));
    if (c.file != "many.dat" && c.file != "single.dat") {
      EXPECT_EQ(P::Store().nperfiles, 1) << "the profiles after profile 1 drop out";
    }
    c.check();
  }
}

// Declining the question after an unconverged call: the listing, the report, the files and the plot still come, with
// the values of that call.
TEST(VanexPeaksolve, DecliningTheQuestion) {
  Run_Folder f;
  const Fit_Case truth;
  make_profile(truth, "decline.dat", true);
  Fit_Case start = truth;
  for (Peak& p : start.peaks) p.pos += 0.02f;
  load_job(start, 1);
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 3;
  told.answers.push_back(2);  // "Convergence not reached!. Do you want continue?": No
  told.answers.push_back(1);  // the final information
  ASSERT_EQ(run("decline.dat"), 0);
  EXPECT_EQ(told.unanswered, 0);
  EXPECT_FALSE(F::State().Conditions.converged);
  EXPECT_EQ(F::State().Job.peaks(1).pos, F::State().Fit_Vector.value(13));
  EXPECT_NE(F::State().Job.peaks(1).pos, 23.52f) << "the values of the call";
  EXPECT_NE(read_file("decline_pf.out").find(" => Final   Chi2:"), std::string::npos);
  EXPECT_TRUE(fs::exists("decline-0200-0355.pik"));
  EXPECT_EQ(told.plots, 1);
}

// No point inside the range, or fewer points than free parameters: LM_Der refuses, the question is asked once (Yes
// repeats the refusal) and the run completes with the starting values, writing no value that is not a number.
TEST(VanexPeaksolve, TooFewPointsForTheFit) {
  for (const bool none : {true, false}) {
    SCOPED_TRACE(none ? "no point in the range" : "5 points for 13 parameters");
    Run_Folder f;
    Fit_Case s;
    make_profile(s, "few.dat");
    if (none) {
      s.bkg = {{40.0f, 100.0f}, {42.0f, 120.0f}, {45.0f, 110.0f}};
    } else {
      s.bkg = {{23.0f, 100.0f}, {23.03f, 120.0f}, {23.06f, 110.0f}};
    }
    load_job(s, 1);
    told.answers.push_back(1);
    told.answers.push_back(1);
    ASSERT_EQ(run("few.dat"), 0);
    EXPECT_EQ(told.unanswered, 0);
    EXPECT_NE(told.last_box().find("Improper input parameters"), std::string::npos);
    EXPECT_EQ(F::State().Job.peaks(2).pos, 26.6f);
    EXPECT_EQ(F::State().Job.peaks(2).intensity, 5000.0f);
    const std::string listing = read_file("few_pf.out");
    EXPECT_EQ(listing.find("nan"), std::string::npos);
    EXPECT_EQ(listing.find("NaN"), std::string::npos);
    EXPECT_TRUE(std::isfinite(W::State().Plot_Ymin));
    EXPECT_TRUE(std::isfinite(W::State().Plot_Ymax));
    EXPECT_TRUE(fs::exists(none ? "few-0400-0450.pik" : "few-0230-0230.pik"));
  }
}

// A listing that cannot be made ends the run before anything changes; a resolution file that cannot be made is
// reported and the run goes on.
TEST(VanexPeaksolve, FilesThatCannotBeMade) {
  Run_Folder f;
  Fit_Case s;
  make_profile(s, "blocked.dat");
  load_job(s, 0);
  fs::create_directory("blocked_pf.out");
  Vanex_Test_Access::shared().Background_Points.x(1) = 1.0f;
  ASSERT_EQ(run("blocked.dat"), 1);
  EXPECT_EQ(told.last_box(), "Unable to create the file blocked_pf.out");
  EXPECT_EQ(W::State().Background_Points.x(1), 1.0f);
  EXPECT_FALSE(F::State().Job.fit_done);
  EXPECT_FALSE(fs::exists("blocked-0200-0355.pik"));

  fs::create_directory("other_pf.irf");
  load_job(s, 0);
  Vanex_Test_Access::fit_setup().Job.make_irf = true;
  told.answers.push_back(1);
  told.answers.push_back(1);
  ASSERT_EQ(run("other.dat"), 0);
  EXPECT_TRUE(fs::exists("other_pf.out"));
  EXPECT_TRUE(fs::exists("other-0200-0355.pik"));
}

TEST(VanexPeaksolve, AxialDivergenceProfileAtEveryPoint) {
  Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
  vx::rt::Vec<float> x(50), p;
  for (int i = 1; i <= 50; ++i) x(i) = 29.5f + 0.02f * static_cast<float>(i);
  for (const float sl : {0.0f, 0.03f}) {
    Vardex_Axial_Divergence::Axial_Divergence_Profile(x, p, 30.0f, 0.4f, 0.12f, sl, sl * 0.5f);
    ASSERT_EQ(p.size(), 50);
    for (int i = 1; i <= 50; ++i) {
      float dp, dh, de, ds, dd, value;
      Vardex_Axial_Divergence::Axial_Divergence_Profile_Deriv(0.4f, 0.12f, sl, sl * 0.5f, x(i), 30.0f, dp, dh, de, ds,
                                                              dd, value, sl > 0.0f ? -1 : 0, 0);
      EXPECT_NEAR(p(i), value, 1.0e-5f * std::fabs(value) + 1.0e-7f) << i;
    }
  }
}

}  // namespace
