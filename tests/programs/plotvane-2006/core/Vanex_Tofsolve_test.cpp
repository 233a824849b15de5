// The time-of-flight peak fit of profile 1 on a small generated pattern: the recovered peaks, the listing and its
// golden file, the final report with its scale line, the calculated profile, the reflections and the plot, the copy
// back and the refined .pik file read back; a fit with a Lorentzian part; the run's edge cases and its failures
// before and after the fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_tof_fit.hpp"
#include "core/vanex_tof_model.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_fit_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_fit_test;
namespace F = vanex_fit_setup;
namespace M = vanex_tof_model;

struct Peak {
  float pos, intensity;
  int use = 1;
};
// Alpha, Beta, Sig-2, Sig-1, Sig-0, Eta; background points; peak records.
struct Fit_Case {
  std::vector<float> glb{0.3f, 0.05f, 0.0f, 40.0f, 5.0f, 0.0f};
  std::vector<std::pair<float, float>> bkg{{10000.0f, 50.0f}, {15000.0f, 60.0f}, {20000.0f, 55.0f}};
  std::vector<Peak> peaks{{13000.0f, 20000.0f}, {16000.0f, 5000.0f, 0}, {17500.0f, 8000.0f}};
};

// The job and the vector as the dialog leaves them: background, Sig-1, positions and intensities free when asked.
void load_job(const Fit_Case& s, bool free) {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  F::Reset_Fit_Job();
  job.fit_done = job.pik_read = false;
  v = {};
  job.x_ini = s.bkg.front().first;
  job.x_fin = s.bkg.back().first;
  job.d2tof = 7000.0f;
  job.n_ba = static_cast<int>(s.bkg.size());
  job.n_peak = static_cast<int>(s.peaks.size());
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 100;
  Vanex_Test_Access::shared().Background_Points.n = job.n_ba;
  for (int i = 1; i <= 6; ++i) v.value(i) = s.glb[static_cast<size_t>(i - 1)];
  v.refine_code(4) = free ? 1 : 0;
  for (int j = 1; j <= job.n_ba; ++j) {
    Vanex_Test_Access::shared().Background_Points.x(j) = s.bkg[static_cast<size_t>(j - 1)].first;
    Vanex_Test_Access::shared().Background_Points.y(j) = s.bkg[static_cast<size_t>(j - 1)].second;
    v.value(6 + j) = W::State().Background_Points.y(j);
    v.refine_code(6 + j) = free ? 1 : 0;
  }
  int k = 0;
  for (int j = 1; j <= job.n_peak; ++j) {
    const Peak& p = s.peaks[static_cast<size_t>(j - 1)];
    F::Fit_Peak& r = job.peaks(j);
    r.pos = p.pos;
    r.intensity = p.intensity;
    r.use = p.use;
    r.flag = {free ? 1 : 0, free ? 1 : 0, 0, 0, 0, 0};
    if (p.use == 0) continue;
    const int b = 6 + job.n_ba + 6 * k++;
    v.value(b + 1) = p.pos;
    v.value(b + 2) = p.intensity;
    v.refine_code(b + 1) = v.refine_code(b + 2) = free ? 1 : 0;
  }
  v.n_params = 6 + job.n_ba + 6 * k;
  F::Set_TOF_Parameter_Names(job.n_ba, k);
}

// Profile 1 made of the model at the case's values every 5 us from 9990, variance max(y, 1), with a fixed deviate
// of half the point's standard deviation.
void make_profile(const Fit_Case& s, const std::string& name) {
  load_job(s, false);
  std::vector<float> xs;
  for (int i = 0; i <= 2004; ++i) xs.push_back(9990.0f + 5.0f * static_cast<float>(i));
  add_profile("tof", xs, 0.0f, 0.0f, name);
  auto& pat = Vanex_Test_Access::pattern(1);
  pat.title = "Synthetic TOF pattern";
  for (int i = 1; i <= pat.npts; ++i) {
    float y = 0.0f;
    M::Tof_Profile_Value(i, pat.x(i), y, Vanex_Test_Access::fit_setup().Fit_Vector);
    y += std::sqrt(y) * 0.8660254f * (static_cast<float>((i * 7919) % 1000) / 500.0f - 1.0f);
    pat.y(i) = y;
    pat.sigma(i) = std::max(y, 1.0f);
  }
}

std::vector<std::string> lines_of_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> out;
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
    Vanex_Test_Access::values<M::TOF_Model_Record>().Best_Chi2 = 1.0e30f;
  }
  ~Run_Folder() { fs::current_path(old); }
};

int run(const std::string& name) {
  int error = 7;
  const vanex_fit_talk::Fit_Talk talk = told.talk();
  vanex_tof_fit::Run_Tof_Fit(name, P::Pattern(1), error, talk);
  return error;
}

std::string pik_file() {
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".pik") return e.path().filename().string();
  return "";
}

// 3 background points and 2 active peaks of 3 records: 21 parameters; the fit recovers the peaks from positions off
// by 3 us and intensities off by 10 %; the files, the profile, the reflections and the copy back follow.
TEST(VanexTofsolve, FitFilesAndCopyBack) {
  Run_Folder f;
  const Fit_Case truth;
  make_profile(truth, "tofdata.dat");
  Fit_Case start = truth;
  for (Peak& p : start.peaks) {
    p.pos += 3.0f;
    p.intensity *= 0.9f;
  }
  start.glb[3] = 30.0f;
  load_job(start, true);
  ASSERT_EQ(F::State().Fit_Vector.n_params, 21);
  Vanex_Test_Access::fit_setup().Conditions.corr_threshold = 5;
  Vanex_Test_Access::fit_setup().Conditions.tolerance = 0.1f;
  told.answers.push_back(1);
  ASSERT_EQ(run("tofdata.dat"), 0);
  EXPECT_EQ(F::State().Conditions.corr_threshold, 70);
  EXPECT_FLOAT_EQ(F::State().Conditions.tolerance, 1.0e-5f);
  EXPECT_TRUE(F::State().Conditions.converged);
  EXPECT_EQ(told.unanswered, 0);
  for (int j : {1, 3}) {
    SCOPED_TRACE(j);
    const Peak& p = truth.peaks[static_cast<size_t>(j - 1)];
    EXPECT_NEAR(F::State().Job.peaks(j).pos, p.pos, 0.5f);
    EXPECT_NEAR(F::State().Job.peaks(j).intensity, p.intensity, 0.01f * p.intensity);
  }
  EXPECT_FLOAT_EQ(F::State().Job.peaks(2).pos, 16003.0f) << "the unused record keeps its values";
  EXPECT_NEAR(F::State().Job.glb(4), 40.0f, 3.0f * F::State().Fit_Vector.sigma(4) + 0.5f);
  EXPECT_FLOAT_EQ(F::State().Job.y_ini, F::State().Fit_Vector.value(7));
  EXPECT_FLOAT_EQ(F::State().Job.y_fin, W::State().Background_Points.y(3));
  EXPECT_TRUE(F::State().Job.fit_done);
  EXPECT_TRUE(W::State().Fitted_State);
  const auto& info1 = P::Info(1);
  ASSERT_EQ(info1.n_refl, 2);
  EXPECT_EQ(info1.refl_label(2).trimmed(), "Peak #   2");
  EXPECT_FLOAT_EQ(info1.refl_pos(2), F::State().Job.peaks(3).pos);
  EXPECT_EQ(info1.refl_code.size(), 2);
  EXPECT_EQ(told.plots, 1);
  const auto& pat = P::Pattern(1);
  EXPECT_FLOAT_EQ(pat.ycalc(1), pat.y(1)) << "before the range";
  EXPECT_FLOAT_EQ(pat.ycalc(3), pat.y(3)) << "on x_ini: the observed value";
  EXPECT_NE(pat.ycalc(4), pat.y(4));
  EXPECT_NEAR(pat.ycalc(603), pat.y(603), 3.0f * std::sqrt(pat.y(603)));

  // The listing's head and parameter section.
  const std::vector<std::string> l = lines_of_file("tofdata_pf.out");
  ASSERT_GT(l.size(), 40u);
  EXPECT_EQ(l[2], "                  --- PROGRAM: Tofsolve ---");
  EXPECT_EQ(l[4], "                 (version 4.0 June - 2015) ");
  EXPECT_EQ(l[7].size(), 11u + 180u);
  EXPECT_EQ(l[10], " => TOF(init)       :      10000.000");
  EXPECT_EQ(l[12], " => Number of peaks :     2");
  EXPECT_EQ(l[20], " => Sig-1            30.000000  1");
  EXPECT_EQ(l[26], "        10000.0000           50.0000   1");
  EXPECT_EQ(l[32], "  13003.000000      18000.00      0.000000      0.000000      0.000000      0.000000      1 1 0 0 0 0");
  EXPECT_EQ(l[33], "  17503.000000       7200.00      0.000000      0.000000      0.000000      0.000000      1 1 0 0 0 0");
  EXPECT_EQ(l[35], " => Total number of refined parameters:    8");

  // The whole listing against its golden file, the credit line (line 4) masked.
  std::vector<std::string> want =
      lines_of_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/tofsolve/tofdata_pf.out");
  std::vector<std::string> got = l;
  ASSERT_GT(want.size(), 4u);
  got[3] = want[3] = "<credit>";
  EXPECT_EQ(got.size(), want.size());
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;

  // The refined .pik file read back gives the refined job, its active peaks only.
  const std::string pik = pik_file();
  ASSERT_FALSE(pik.empty());
  const float pos3 = F::State().Job.peaks(3).pos, sig1 = F::State().Job.glb(4);
  F::Reset_Fit_Job();
  bool error = false;
  std::string why;
  F::Read_Pik_File(pik, error, why);
  EXPECT_FALSE(error);
  EXPECT_EQ(F::State().Job.n_peak, 2);
  EXPECT_NEAR(F::State().Job.peaks(2).pos, pos3, 1.0e-3f);
  EXPECT_NEAR(F::State().Job.glb(4), sig1, 1.0e-4f * sig1);
}

// Intensities of 25000: the final report scales them with the line 0.4000000 while the job keeps them unscaled; a
// second fit on noisier data never beats the first one's chi-square and shows no iteration line; a name without an
// extension gets "_pf.out" after the whole name.
TEST(VanexTofsolve, ScaleLineLowestChiSquareAndName) {
  Run_Folder f;
  Fit_Case c;
  c.peaks = {{13000.0f, 25000.0f}, {17500.0f, 8000.0f}};
  make_profile(c, "noext");
  load_job(c, true);
  Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(11) = 0;  // the largest intensity stays 25000
  told.answers.push_back(1);
  ASSERT_EQ(run("noext"), 0);
  EXPECT_TRUE(fs::exists("noext_pf.out"));
  const std::string text = info_text();
  EXPECT_NE(text.find("  Scale factor applied to all integrated intensities:   0.4000000"), std::string::npos);
  EXPECT_NE(text.find("  Final parameters and Standard Deviations"), std::string::npos);
  EXPECT_NE(text.find(" => Iteration number:"), std::string::npos);
  EXPECT_FLOAT_EQ(F::State().Job.peaks(1).intensity, 25000.0f);
  told.lines.clear();
  auto& pat = Vanex_Test_Access::pattern(1);
  for (int i = 1; i <= pat.npts; ++i)
    pat.y(i) += 3.0f * std::sqrt(pat.sigma(i)) * (static_cast<float>((i * 7919) % 1000) / 500.0f - 1.0f);
  load_job(c, true);
  told.answers.push_back(1);
  told.answers.push_back(1);
  ASSERT_EQ(run("noext"), 0);
  EXPECT_NE(info_text().find("  Final parameters and Standard Deviations"), std::string::npos);
  EXPECT_EQ(info_text().find(" => Iteration number:"), std::string::npos);
}

// Bad input that still ends in a finished run with finite numbers: every variance 0 (counting weights, noted in the
// listing), a constant of 0 reaching the model, and more free parameters than points (LM_Der refuses, one question,
// the parameters unchanged).
TEST(VanexTofsolve, BadInputFinishesTheRun) {
  struct Case {
    const char* name;
    void (*spoil)();
    const char* listed;
  };
  const std::vector<Case> cases = {
      {"variances 0",
       [] {
         for (int i = 1; i <= Vanex_Test_Access::pattern(1).npts; ++i) Vanex_Test_Access::pattern(1).sigma(i) = 0.0f;
       },
       " => Points with no usable variance:   1999"},
      {"d2tof 0", [] { Vanex_Test_Access::fit_setup().Job.d2tof = 0.0f; }, nullptr},
      {"range of 2 points",
       [] {
         Vanex_Test_Access::fit_setup().Job.x_fin = 10002.0f;
         Vanex_Test_Access::shared().Background_Points.x(3) = 10002.0f;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run_Folder f;
    const Fit_Case truth;
    make_profile(truth, "bad.dat");
    load_job(truth, true);
    c.spoil();
    const float pos = F::State().Fit_Vector.value(10);
    told.answers.push_back(1);
    told.answers.push_back(1);
    ASSERT_EQ(run("bad.dat"), 0);
    for (int j = 1; j <= F::State().Fit_Vector.n_params; ++j)
      EXPECT_TRUE(std::isfinite(F::State().Fit_Vector.value(j))) << j;
    for (int i = 1; i <= P::Pattern(1).npts; ++i) ASSERT_TRUE(std::isfinite(P::Pattern(1).ycalc(i))) << i;
    EXPECT_FALSE(pik_file().empty());
    std::ifstream in("bad_pf.out");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.listed != nullptr) {
      EXPECT_NE(all.find(c.listed), std::string::npos);
    }
    if (std::string(c.name) == "range of 2 points") {
      EXPECT_FALSE(F::State().Conditions.converged);
      EXPECT_FLOAT_EQ(F::State().Job.peaks(1).pos, pos) << "refused: the parameters stay";
    } else {
      EXPECT_TRUE(F::State().Conditions.converged);
    }
  }
}

// The question loop, by the boxes shown: a first call that converges asks nothing; one that does not asks once, and
// "No" ends the loop there, "Yes" calls again; a second call that converges, or whose chi-square is within 1.0e-5 of
// the first's (LM_Der refusing more free parameters than points, twice), ends the loop without a second question.
TEST(VanexTofsolve, QuestionLoopByTheBoxesShown) {
  const std::string question = "Convergence not reached!. Do you want continue?";
  struct Case {
    const char* name;
    int max_cycles;
    bool two_points;
    int answer;
    int questions;
    bool converged;
  };
  const std::vector<Case> cases = {
      {"converged at once", 100, false, 1, 0, true},
      // Three evaluations end the first call short of convergence; the second, from where it stopped, gets there.
      {"converged in the second call", 3, false, 1, 1, true},
      {"not continued", 3, false, 2, 1, false},
      {"second call within 1.0e-5", 100, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run_Folder f;
    const Fit_Case truth;
    make_profile(truth, "loop.dat");
    Fit_Case start = truth;
    for (Peak& p : start.peaks) p.pos += 3.0f;
    load_job(start, true);
    Vanex_Test_Access::fit_setup().Conditions.max_cycles = c.max_cycles;
    if (c.two_points) {
      Vanex_Test_Access::fit_setup().Job.x_fin = 10002.0f;
      Vanex_Test_Access::shared().Background_Points.x(3) = 10002.0f;
    }
    if (c.questions > 0) told.answers.push_back(c.answer);
    told.answers.push_back(1);
    ASSERT_EQ(run("loop.dat"), 0);
    const auto& boxes = told.boxes;
    const auto asked = std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == question; });
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(told.unanswered, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(" => Final   Chi2:"), std::string::npos) << boxes.back().text;
    EXPECT_EQ(F::State().Conditions.converged, c.converged);
  }
}

// A listing that cannot be made ends the run before the fit, the job untouched.
TEST(VanexTofsolve, ListingThatCannotBeMade) {
  Run_Folder f;
  const Fit_Case c;
  make_profile(c, "tofdata.dat");
  load_job(c, true);
  fs::create_directory("blocked_pf.out");
  told.answers.push_back(1);
  EXPECT_EQ(run("blocked.dat"), 1);
  EXPECT_EQ(told.last_box(), "Unable to create the file blocked_pf.out");
  EXPECT_FALSE(F::State().Job.fit_done);
  EXPECT_EQ(pik_file(), "");
}

// A Lorentzian part (Eta 0.4, fixed): the fit recovers the positions and intensities from a start 3 us and 10 % off.
// The plot settings leave the "Background" switch as it was.
TEST(VanexTofsolve, FitWithLorentzianPartKeepsBackgroundSwitch) {
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background);
    Run_Folder f;
    Vanex_Test_Access::shared().Show_Background = background;
    Fit_Case truth;
    truth.glb[5] = 0.4f;
    make_profile(truth, "mixed.dat");
    Fit_Case start = truth;
    for (Peak& p : start.peaks) {
      p.pos += 3.0f;
      p.intensity *= 0.9f;
    }
    load_job(start, true);
    Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(4) = 0;
    told.answers.push_back(1);
    told.answers.push_back(1);
    ASSERT_EQ(run("mixed.dat"), 0);
    EXPECT_TRUE(F::State().Conditions.converged);
    for (int j : {1, 3}) {
      SCOPED_TRACE(j);
      const Peak& p = truth.peaks[static_cast<size_t>(j - 1)];
      EXPECT_NEAR(F::State().Job.peaks(j).pos, p.pos, 0.5f);
      EXPECT_NEAR(F::State().Job.peaks(j).intensity, p.intensity, 0.01f * p.intensity);
    }
    EXPECT_FLOAT_EQ(F::State().Job.glb(6), 0.4f);
    EXPECT_EQ(W::State().Show_Background, background);
  }
}

// A .pik file that cannot be created (its name a link into a missing folder) is reported after the fit; the run
// goes on and the refined values stay in the job.
TEST(VanexTofsolve, PikFileThatCannotBeMade) {
  Run_Folder f;
  const Fit_Case truth;
  make_profile(truth, "nopik.dat");
  Fit_Case start = truth;
  for (Peak& p : start.peaks) p.pos += 3.0f;
  load_job(start, true);
  // The file is written under a work name first: a folder in that name's place makes the write fail.
  fs::create_directory("nopik.pik.part");
  told.answers.push_back(1);
  told.answers.push_back(1);
  ASSERT_EQ(run("nopik.dat"), 0);
  EXPECT_EQ(told.last_box(), "Unable to create the file nopik.pik");
  EXPECT_TRUE(F::State().Job.fit_done);
  EXPECT_NEAR(F::State().Job.peaks(1).pos, truth.peaks[0].pos, 0.5f);
  EXPECT_TRUE(fs::exists("nopik_pf.out"));
  EXPECT_EQ(told.plots, 1);
}

}  // namespace
