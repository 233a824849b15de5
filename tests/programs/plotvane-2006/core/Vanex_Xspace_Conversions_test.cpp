// The per-profile x-space conversions against values computed independently in double precision, the order of the
// points and what follows them, the deleted excluded regions and their box texts, and the points that have no value.
#include "core/vanex_xspace_conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vanex_profile_test_support.hpp"

namespace {

using namespace vanex_test;

struct Point {
  double x, y, var, bgr;
};
struct Reference_Case {
  std::string name, routine, scat_var;
  float c1 = 0.0f, c2 = 0.0f;
  std::vector<Point> in, out;
  std::vector<double> in_refl, out_refl;
  std::vector<std::pair<double, double>> in_excl, out_excl;
  std::vector<int> boxes;
};

std::vector<Reference_Case> read_reference() {
  std::ifstream f(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/xspace_reference.txt");
  std::vector<Reference_Case> cases;
  std::string word;
  auto points = [&f](std::vector<Point>& v) {
    int n = 0;
    f >> n;
    v.resize(static_cast<size_t>(n));
    for (Point& p : v) f >> p.x >> p.y >> p.var >> p.bgr;
  };
  auto values = [&f](std::vector<double>& v) {
    int n = 0;
    f >> n;
    v.resize(static_cast<size_t>(n));
    for (double& d : v) f >> d;
  };
  auto pairs = [&f](std::vector<std::pair<double, double>>& v) {
    int n = 0;
    f >> n;
    v.resize(static_cast<size_t>(n));
    for (auto& p : v) f >> p.first >> p.second;
  };
  while (f >> word) {
    if (word == "#") {
      std::getline(f, word);
      continue;
    }
    if (word != "case") continue;
    Reference_Case c;
    f >> c.name >> c.routine >> c.scat_var >> c.c1 >> c.c2;
    for (f >> word; word != "end"; f >> word) {
      if (word == "in_points") points(c.in);
      else if (word == "out_points") points(c.out);
      else if (word == "in_refl") values(c.in_refl);
      else if (word == "out_refl") values(c.out_refl);
      else if (word == "in_excl") pairs(c.in_excl);
      else if (word == "out_excl") pairs(c.out_excl);
      else if (word == "boxes") {
        int n = 0;
        f >> n;
        c.boxes.resize(static_cast<size_t>(n));
        for (int& k : c.boxes) f >> k;
      }
    }
    cases.push_back(c);
  }
  return cases;
}

// Within 2 units in the last place of single precision, relative to the reference.
bool close(double got, double want) {
  return std::fabs(got - want) <= 2.0 * static_cast<double>(std::numeric_limits<float>::epsilon()) * std::fabs(want);
}

// The steps of the reference file's routines.
const std::map<std::string, X::Conversion>& routines() {
  using C = X::Conversion;
  static const std::map<std::string, C> r = {
      {"Convert_2theta_To_D", C::Theta2_To_D}, {"Convert_TOF_To_D", C::TOF_To_D}, {"Convert_D_Q", C::D_Q},
      {"Convert_D_S", C::D_S},                 {"Convert_Q_To_S", C::Q_To_S},     {"Convert_S_To_Q", C::S_To_Q}};
  return r;
}

// One step on a profile; the boxes it hands back.
std::vector<std::string> convert(X::Conversion step, P::Diffraction_Pattern& pat, P::Profile_Info& info) {
  std::vector<std::string> boxes;
  X::Convert_Profile(step, pat, info, boxes);
  return boxes;
}

TEST(VanexConversions, AgreeWithTheDoublePrecisionReference) {
  fresh_store();
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 10u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(c.name);
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    const int n = static_cast<int>(c.in.size());
    pat.scat_var = c.scat_var;
    pat.npts = n;
    for (auto* v : {&pat.x, &pat.y, &pat.sigma, &pat.bgr}) v->allocate(n);
    for (int i = 1; i <= n; ++i) {
      const Point& p = c.in[static_cast<size_t>(i - 1)];
      pat.x(i) = static_cast<float>(p.x);
      pat.y(i) = static_cast<float>(p.y);
      pat.sigma(i) = static_cast<float>(p.var);
      pat.bgr(i) = static_cast<float>(p.bgr);
    }
    pat.x_conversion(1) = c.c1;
    pat.x_conversion(2) = c.c2;
    info.file_name = c.name + ".dat";
    info.n_refl = static_cast<int>(c.in_refl.size());
    info.refl_pos.allocate(info.n_refl);
    for (int i = 1; i <= info.n_refl; ++i) info.refl_pos(i) = static_cast<float>(c.in_refl[static_cast<size_t>(i - 1)]);
    info.n_excl = static_cast<int>(c.in_excl.size());
    for (int k = 1; k <= info.n_excl; ++k) {
      info.excl_min(k) = static_cast<float>(c.in_excl[static_cast<size_t>(k - 1)].first);
      info.excl_max(k) = static_cast<float>(c.in_excl[static_cast<size_t>(k - 1)].second);
    }
    const std::vector<std::string> boxes = convert(routines().at(c.routine), pat, info);

    ASSERT_EQ(pat.npts, n);
    for (int i = 1; i <= n; ++i) {
      const Point& want = c.out[static_cast<size_t>(i - 1)];
      EXPECT_TRUE(close(pat.x(i), want.x)) << "point " << i << ": " << pat.x(i) << " against " << want.x;
      // The other point arrays come with their points, unchanged.
      EXPECT_EQ(pat.y(i), static_cast<float>(want.y)) << i;
      EXPECT_EQ(pat.sigma(i), static_cast<float>(want.var)) << i;
      EXPECT_EQ(pat.bgr(i), static_cast<float>(want.bgr)) << i;
      if (i > 1) {
        EXPECT_LT(pat.x(i - 1), pat.x(i)) << "the points come out in increasing x";
      }
    }
    EXPECT_EQ(pat.xmin, pat.x(1));
    EXPECT_EQ(pat.xmax, pat.x(n));
    for (int i = 1; i <= info.n_refl; ++i) {
      EXPECT_TRUE(close(info.refl_pos(i), c.out_refl[static_cast<size_t>(i - 1)])) << "reflection " << i;
    }
    ASSERT_EQ(info.n_excl, static_cast<int>(c.out_excl.size()));
    for (int k = 1; k <= info.n_excl; ++k) {
      EXPECT_TRUE(close(info.excl_min(k), c.out_excl[static_cast<size_t>(k - 1)].first)) << "region " << k;
      EXPECT_TRUE(close(info.excl_max(k), c.out_excl[static_cast<size_t>(k - 1)].second)) << "region " << k;
    }
    EXPECT_EQ(boxes.size(), c.boxes.size()) << "one box per deleted region";
    if (!c.boxes.empty() && !boxes.empty()) {
      const std::string want = "The excluded region No.   " + std::to_string(c.boxes.back()) + " of\r" + c.name +
                               ".dat contains an invalid value.\rThis excluded region will be deleted";
      EXPECT_EQ(boxes.back(), want);
    }
  }
}

// The examples of the x-space model: exact values and the order of the points.
TEST(VanexConversions, WorkedExamples) {
  fresh_store();
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  // lambda 1.5 and 2theta 60 give d 1.5; the points come out in increasing d.
  fill_profile(pat, info, "2theta", {30.0f, 60.0f, 90.0f}, 1.5f);
  convert(X::Conversion::Theta2_To_D, pat, info);
  EXPECT_FLOAT_EQ(pat.x(2), 1.5f);
  EXPECT_LT(pat.x(1), pat.x(2));
  EXPECT_LT(pat.x(2), pat.x(3));
  // TOF 2000 with dtt1 1000 is d 2 by the linear rule, dtt2 5e-7 too; TOF 2040 with dtt2 10 is d 2 (positive root).
  for (float dtt2 : {0.0f, 5.0e-7f}) {
    fill_profile(pat, info, "TOF", {2000.0f}, 1000.0f, dtt2);
    convert(X::Conversion::TOF_To_D, pat, info);
    EXPECT_EQ(pat.x(1), 2.0f) << dtt2;
  }
  fill_profile(pat, info, "TOF", {2040.0f}, 1000.0f, 10.0f);
  convert(X::Conversion::TOF_To_D, pat, info);
  EXPECT_FLOAT_EQ(pat.x(1), 2.0f);
  // d to 2theta beyond the reach of the wavelength: asin of more than 1 is 90, so 180 degrees.
  fill_profile(pat, info, "2theta", {0.5f, 1.0f}, 1.5406f);
  convert(X::Conversion::D_To_2theta, pat, info);
  EXPECT_EQ(pat.x(2), 180.0f) << "d 0.5 with lambda 1.5406 comes last after the reversal";
  // Q 6.283185 is s 1; d to TOF keeps its order.
  fill_profile(pat, info, "2theta", {6.283185f}, 1.5406f);
  convert(X::Conversion::Q_To_S, pat, info);
  EXPECT_FLOAT_EQ(pat.x(1), 1.0f);
  fill_profile(pat, info, "TOF", {1.0f, 2.0f}, 1000.0f, 10.0f);
  convert(X::Conversion::D_To_TOF, pat, info);
  EXPECT_EQ(pat.x(1), 1010.0f);
  EXPECT_EQ(pat.x(2), 2040.0f);
  // A 2theta at or below 0 takes the d of the point after it; the last point that of the nearest one before it.
  fill_profile(pat, info, "2theta", {-1.0f, 60.0f, 0.0f}, 1.5f);
  convert(X::Conversion::Theta2_To_D, pat, info);
  EXPECT_FLOAT_EQ(pat.x(1), 1.5f);
  EXPECT_FLOAT_EQ(pat.x(2), 1.5f);
  EXPECT_FLOAT_EQ(pat.x(3), 1.5f);
}

// Reversal: the calculated profile follows only where it is allocated; an empty profile gives the empty limits.
TEST(VanexConversions, ReversalAndEmptyProfiles) {
  fresh_store();
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  fill_profile(pat, info, "2theta", {1.0f, 2.0f, 4.0f});
  X::Reverse_Profile_Points(pat);
  EXPECT_EQ(pat.x(1), 4.0f);
  EXPECT_EQ(pat.y(1), 30.0f);
  EXPECT_EQ(pat.status(1), 3);
  EXPECT_FALSE(pat.ycalc.allocated());
  pat.ycalc = vx::rt::Vec<float>{7.0f, 8.0f, 9.0f};
  pat.ycalc_allocated = true;
  X::Reverse_Profile_Points(pat);
  EXPECT_EQ(pat.ycalc(1), 9.0f);
  EXPECT_EQ(pat.x(1), 1.0f);

  fill_profile(pat, info, "2theta", {});
  convert(X::Conversion::D_Q, pat, info);
  EXPECT_EQ(pat.xmin, 3.4028235e38f);
  EXPECT_EQ(pat.xmax, -3.4028235e38f);
  EXPECT_EQ(pat.ymin, 3.4028235e38f);
  EXPECT_EQ(pat.ymax, -3.4028235e38f);
}

// Points without a value in the new x-space: the range check names the profile; nothing is converted through it.
TEST(VanexConversions, RangeCheckOfEveryStep) {
  fresh_store();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    X::Conversion step;
    std::vector<float> x;
    float c1, c2;
    bool refused;
  };
  using C = X::Conversion;
  const std::vector<Case> cases = {
      {C::Theta2_To_D, {-1.0f, 0.0f}, 1.54f, 0.0f, true},     {C::Theta2_To_D, {0.0f, 10.0f}, 1.54f, 0.0f, false},
      {C::Theta2_To_D, {nan, 10.0f}, 1.54f, 0.0f, true},      {C::Theta2_To_D, {}, 1.54f, 0.0f, false},
      {C::D_To_2theta, {0.0f, 1.0f}, 1.54f, 0.0f, true},      {C::D_Q, {-2.0f}, 0.0f, 0.0f, true},
      {C::D_S, {inf}, 0.0f, 0.0f, true},                      {C::D_S, {0.5f}, 0.0f, 0.0f, false},
      {C::TOF_To_D, {2000.0f}, 1000.0f, -10.0f, false},       {C::TOF_To_D, {30000.0f}, 1000.0f, -10.0f, true},
      {C::Q_To_S, {nan}, 0.0f, 0.0f, true},                   {C::S_To_Q, {-1.0f}, 0.0f, 0.0f, false},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    fill_profile(pat, info, "2theta", c.x, c.c1, c.c2, "bad.dat");
    bool err = false;
    vx::rt::Text<200> msg{"untouched"};
    X::Check_Conversion_Range(c.step, pat, info, err, msg);
    EXPECT_EQ(err, c.refused) << k;
    EXPECT_EQ(msg.trimmed(), c.refused ? "Value outside the conversion range in bad.dat" : "untouched") << k;
  }
}

// Reflection positions without a value become 0; an excluded region of a TOF profile at 0 is deleted with its box.
TEST(VanexConversions, MarksWithoutAValue) {
  fresh_store();
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  fill_profile(pat, info, "2theta", {1.0f, 2.0f}, 1.5406f, 0.0f, "marks.dat");
  info.n_refl = 2;
  info.refl_pos = vx::rt::Vec<float>{0.0f, 2.0f};
  info.n_excl = 1;
  info.excl_min(1) = 0.0f;
  info.excl_max(1) = 1.5f;
  convert(X::Conversion::D_S, pat, info);
  EXPECT_EQ(info.refl_pos(1), 0.0f);
  EXPECT_EQ(info.refl_pos(2), 0.5f);
  EXPECT_EQ(info.n_excl, 1) << "only the conversions from 2theta and TOF check the regions";
  EXPECT_EQ(info.excl_min(1), 1.0f / 1.5f);
  EXPECT_EQ(info.excl_max(1), 0.0f);

  fill_profile(pat, info, "TOF", {1000.0f, 2000.0f}, 1000.0f, 0.0f, "tof.dat");
  info.n_excl = 3;
  for (int k = 1; k <= 3; ++k) {
    info.excl_min(k) = k == 2 ? -5.0f : 1000.0f * static_cast<float>(k);
    info.excl_max(k) = info.excl_min(k) + 100.0f;
  }
  const std::vector<std::string> boxes = convert(X::Conversion::TOF_To_D, pat, info);
  ASSERT_EQ(info.n_excl, 2);
  EXPECT_EQ(info.excl_min(1), 1.0f);
  EXPECT_EQ(info.excl_min(2), 3.0f);
  EXPECT_EQ(info.excl_max(3), 0.0f) << "the place given up is cleared";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "The excluded region No.   2 of\rtof.dat contains an invalid value.\rThis excluded region will be deleted");
}

}  // namespace
