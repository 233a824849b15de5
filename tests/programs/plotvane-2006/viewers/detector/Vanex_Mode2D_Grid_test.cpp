// The 2-D detector viewer's reciprocal grid against the grid numpy makes of the same run by an independent
// normal-beam geometry, its cuts and projections, and the runs the grid refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "rt/units.hpp"

namespace {

using namespace vanex_mode2d_test;

// The reference of run 401: its strongest count, the printed values and every cell's count, sum and filled mean.
struct Reference {
  int strongest_frame = 0, strongest_pixel = 0;
  std::vector<double> lo, hi, rng, step, star, step2;
  std::vector<int> div0, div;
  int nh = 0, nk = 0, nl = 0;
  std::vector<int> count;
  std::vector<double> sum, filled;
  size_t at(int i, int j, int k) const { return static_cast<size_t>((i - 1) + nh * ((j - 1) + nk * (k - 1))); }
};

Reference read_reference() {
  Reference r;
  std::ifstream in(detector_data() + "000401.grid");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    const auto reals = [&w] {
      std::vector<double> v(3);
      w >> v[0] >> v[1] >> v[2];
      return v;
    };
    if (key == "strongest")
      w >> r.strongest_frame >> r.strongest_pixel;
    else if (key == "lo")
      r.lo = reals();
    else if (key == "hi")
      r.hi = reals();
    else if (key == "rng")
      r.rng = reals();
    else if (key == "step")
      r.step = reals();
    else if (key == "star")
      r.star = reals();
    else if (key == "step2")
      r.step2 = reals();
    else if (key == "div0" || key == "div") {
      std::vector<int> v(3);
      w >> v[0] >> v[1] >> v[2];
      (key == "div0" ? r.div0 : r.div) = v;
    } else if (key == "cells") {
      r.nh = r.div[0] + 1, r.nk = r.div[1] + 1, r.nl = r.div[2] + 1;
      r.count.assign(static_cast<size_t>(r.nh * r.nk * r.nl), 0);
      r.sum.assign(r.count.size(), 0.0);
      r.filled.assign(r.count.size(), 0.0);
    } else {
      std::istringstream c(line);
      int i = 0, j = 0, k = 0, n = 0;
      double s = 0, f = 0;
      c >> i >> j >> k >> n >> s >> f;
      r.count[r.at(i, j, k)] = n;
      r.sum[r.at(i, j, k)] = s;
      r.filled[r.at(i, j, k)] = f;
    }
  }
  return r;
}

// Run 401 read and shown as the viewer shows it: its UB and the T4 detector in place.
void show_run_401() {
  fresh_viewer();
  choose_instrument("T4");
  folder_lists({{"000401", 401}});
  read_range(401, 401);
  ASSERT_EQ(D::State().Current_Index, 1);
}

std::string build_printed() {
  vx::rt::flush(6);
  testing::internal::CaptureStdout();
  const bool built = D::Build_Reciprocal_Grid();
  vx::rt::flush(6);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(built);
  return out;
}

TEST(Mode2DGrid, Run401AgainstTheNumpyGrid) {
  const Reference ref = read_reference();
  show_run_401();
  const D::Mode2D_State& s = D::State();
  EXPECT_EQ(s.Current_Frame, ref.strongest_frame);
  int frame = 0, pixel = 0;
  D::Strongest_Count(s.Run_List(1), frame, pixel);
  EXPECT_EQ(pixel, ref.strongest_pixel);

  // The printed block, line by line: its labels and values.
  std::istringstream out(build_printed());
  const char* labels[6] = {"       h-min(r.l.u.) : ", "       h-max(r.l.u.) : ", "     h-range(r.l.u.) : ",
                           "   Initial divisions : ", "     h-steps(r.l.u.) : ", "   h-steps(1/angstr) : "};
  std::vector<double> step_a(3);
  for (int a = 0; a < 3; ++a)
    step_a[static_cast<size_t>(a)] = ref.step[static_cast<size_t>(a)] * ref.star[static_cast<size_t>(a)];
  const std::vector<double>* values[6] = {&ref.lo, &ref.hi, &ref.rng, nullptr, &ref.step, &step_a};
  for (int n = 0; n < 6; ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    SCOPED_TRACE(line);
    const size_t at = line.find(labels[n]);
    ASSERT_EQ(at, 1u);
    std::istringstream w(line.substr(at + std::string(labels[n]).size()));
    for (int a = 0; a < 3; ++a) {
      double v = 0;
      w >> v;
      if (n == 3)
        EXPECT_EQ(v, ref.div0[static_cast<size_t>(a)]);
      else
        EXPECT_NEAR(v, (*values[n])[static_cast<size_t>(a)], 2e-5 + 2e-5 * std::fabs(v));
    }
  }
  std::string rest;
  EXPECT_FALSE(std::getline(out, rest));

  ASSERT_EQ(s.Grid_NH, ref.nh);
  ASSERT_EQ(s.Grid_NK, ref.nk);
  ASSERT_EQ(s.Grid_NL, ref.nl);
  for (int a = 1; a <= 3; ++a) EXPECT_NEAR(s.Grid_Step(a), ref.step2[static_cast<size_t>(a - 1)], 1e-5f);
  EXPECT_NEAR(s.Grid_H(2) - s.Grid_H(1), s.Grid_Step(1), 1e-6f);
  EXPECT_FLOAT_EQ(s.Grid_L(1), s.Grid_Min(3));
  // Cell by cell. numpy places the pixels in double precision, the viewer in single: one pixel of the 9216 lies so
  // near a cell's border that the two place it in neighbouring cells, which changes those cells and the filling of
  // the empty cells beside them (four cells of 10206). Every other cell agrees to the last figure of a float.
  int cells_off = 0;
  for (int k = 1; k <= ref.nl; ++k)
    for (int j = 1; j <= ref.nk; ++j)
      for (int i = 1; i <= ref.nh; ++i) {
        const double want = ref.filled[ref.at(i, j, k)];
        if (std::fabs(static_cast<double>(s.Reciprocal_Grid(i, j, k)) - want) > 1e-5 * std::max(1.0, std::fabs(want)))
          ++cells_off;
      }
  EXPECT_LE(cells_off, 4);

  // The largest cells lie at allowed reflections: 6 0 0 within one step, none near a reflection of mixed parity.
  float best = -1.0f;
  int bi = 0, bj = 0, bk = 0;
  for (int k = 1; k <= s.Grid_NL; ++k)
    for (int j = 1; j <= s.Grid_NK; ++j)
      for (int i = 1; i <= s.Grid_NH; ++i)
        if (s.Reciprocal_Grid(i, j, k) > best) best = s.Reciprocal_Grid(i, j, k), bi = i, bj = j, bk = k;
  EXPECT_NEAR(s.Grid_H(bi), 6.0f, s.Grid_Step(1));
  EXPECT_NEAR(s.Grid_K(bj), 0.0f, s.Grid_Step(2));
  EXPECT_NEAR(s.Grid_L(bk), 0.0f, s.Grid_Step(3));
  for (int k = 2; k < s.Grid_NL; ++k)
    for (int j = 2; j < s.Grid_NK; ++j)
      for (int i = 2; i < s.Grid_NH; ++i) {
        const float v = s.Reciprocal_Grid(i, j, k);
        if (v < 50.0f) continue;
        const int h = static_cast<int>(std::lround(s.Grid_H(i))), kk = static_cast<int>(std::lround(s.Grid_K(j))),
                  l = static_cast<int>(std::lround(s.Grid_L(k)));
        const bool allowed = ((h & 1) == (kk & 1)) && ((kk & 1) == (l & 1));
        EXPECT_TRUE(allowed) << h << " " << kk << " " << l << " holds " << v;
      }

  // The cut through l = 0 and the projection along l are the reference's slice and sum.
  const int k0 = static_cast<int>(std::lround((0.0 - ref.lo[2]) / ref.step2[2])) + 1;
  Vanex_Test_Access::values<D::Mode2D_Record>().View_L = true;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = k0;
  D::Cut_Reciprocal_Grid();
  ASSERT_EQ(s.Frame_Image.extent(1), ref.nh);
  ASSERT_EQ(s.Frame_Image.extent(2), ref.nk);
  EXPECT_EQ(s.Pixels_Per_Frame, ref.nh * ref.nk);
  EXPECT_EQ(s.Image_Limits(1), s.Grid_H(1));
  EXPECT_EQ(s.Image_Limits(2), s.Grid_H(ref.nh));
  EXPECT_EQ(s.Image_Limits(4), s.Grid_K(ref.nk));
  EXPECT_EQ(s.Pixel_Y(3), s.Grid_K(3));
  EXPECT_NEAR(s.Grid_L(k0), 0.0f, 0.5f * s.Grid_Step(3));
  for (int j = 1; j <= ref.nk; ++j)
    for (int i = 1; i <= ref.nh; ++i) {
      EXPECT_NEAR(s.Frame_Image(i, j), ref.filled[ref.at(i, j, k0)], 1e-3);
    }
  Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = true;
  D::Cut_Reciprocal_Grid();
  int columns_off = 0;
  for (int j = 1; j <= ref.nk; ++j)
    for (int i = 1; i <= ref.nh; ++i) {
      double sum = 0;
      for (int k = 1; k <= ref.nl; ++k) sum += ref.filled[ref.at(i, j, k)];
      if (std::fabs(static_cast<double>(s.Frame_Image(i, j)) - sum) > 1e-4 * std::max(1.0, sum)) ++columns_off;
    }
  EXPECT_LE(columns_off, 3);  // the columns of the cells above
  // Along k and along h the image takes the other two axes.
  Vanex_Test_Access::values<D::Mode2D_Record>().View_L = false;
  Vanex_Test_Access::values<D::Mode2D_Record>().View_K = true;
  D::Cut_Reciprocal_Grid();
  EXPECT_EQ(s.Frame_Image.extent(1), ref.nh);
  EXPECT_EQ(s.Frame_Image.extent(2), ref.nl);
  Vanex_Test_Access::values<D::Mode2D_Record>().View_K = false;
  Vanex_Test_Access::values<D::Mode2D_Record>().View_H = true;
  Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = false;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1000;  // beyond the grid: its last plane
  D::Cut_Reciprocal_Grid();
  EXPECT_EQ(s.Frame_Image.extent(1), ref.nk);
  EXPECT_EQ(s.Frame_Image.extent(2), ref.nl);
  EXPECT_EQ(s.Frame_Image(3, 4), s.Reciprocal_Grid(ref.nh, 3, 4));
}

TEST(Mode2DGrid, EveryPixelLandsInItsNearestCellAndCountsOnlyItsIntegerPart) {
  show_run_401();
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  // The strongest pixel's count as 0: the grid every other run below must give.
  run.counts(880, 5) = 0.0f;
  build_printed();
  const vx::rt::Arr3<float> plain = D::State().Reciprocal_Grid;
  // Fractions add nothing, and a count that is no number counts as 0.
  for (int f = 1; f <= run.nb_frames; ++f)
    for (int p = 1; p <= 1024; ++p) run.counts(p, f) += 0.75f;
  run.counts(880, 5) = std::numeric_limits<float>::quiet_NaN();
  build_printed();
  ASSERT_EQ(D::State().Reciprocal_Grid.extent(1), plain.extent(1));
  int differ = 0;
  for (int k = 1; k <= D::State().Grid_NL; ++k)
    for (int j = 1; j <= D::State().Grid_NK; ++j)
      for (int i = 1; i <= D::State().Grid_NH; ++i)
        if (D::State().Reciprocal_Grid(i, j, k) != plain(i, j, k)) ++differ;
  EXPECT_EQ(differ, 0);
}

TEST(Mode2DGrid, APhiScanAboutTheSameAxisGivesTheOmegaScansGrid) {
  // With chi 0 the phi and omega axes coincide: the frames' angles turned by phi from omega 0 are the same turns.
  show_run_401();
  build_printed();
  const vx::rt::Arr3<float> by_omega = D::State().Reciprocal_Grid;
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  run.scan_type = "phi";
  run.angles(1) = 0.0f;  // phi of the header, replaced by each frame's
  run.angles(3) = 0.0f;  // omega
  build_printed();
  ASSERT_EQ(D::State().Reciprocal_Grid.extent(1), by_omega.extent(1));
  ASSERT_EQ(D::State().Reciprocal_Grid.extent(3), by_omega.extent(3));
  int differ = 0;
  for (int k = 1; k <= D::State().Grid_NL; ++k)
    for (int j = 1; j <= D::State().Grid_NK; ++j)
      for (int i = 1; i <= D::State().Grid_NH; ++i)
        if (std::fabs(D::State().Reciprocal_Grid(i, j, k) - by_omega(i, j, k)) > 1e-4f) ++differ;
  EXPECT_LE(differ, 4);  // a pixel on a cell's border, as against numpy
}

TEST(Mode2DGrid, ARunWithoutAReflectionRangeReachesTheOrigin) {
  show_run_401();
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).hmin = {0.0f, 0.0f, 0.0f};
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).hmax = {0.0f, 0.0f, 0.0f};
  build_printed();
  EXPECT_EQ(D::State().Grid_Min(1), 0.0f);
  EXPECT_EQ(D::State().Grid_H(1), 0.0f);
  EXPECT_LE(D::State().Grid_Min(2), 0.0f);
  EXPECT_GE(D::State().Grid_Max(2), 0.0f);
}

TEST(Mode2DGrid, RescaleToAboutAsManyCellsAsReadings) {
  // Two frames of 32 x 32 with divisions 64, 64 and 8: the cube root of 32768 / 2048.
  const float f = D::Grid_Rescale_Factor({64, 64, 8}, 2, 32, 32);
  EXPECT_NEAR(f, 2.5198421f, 1e-6f);
  EXPECT_EQ(static_cast<int>(std::lround(64.0f / f)), 25);
  EXPECT_EQ(static_cast<int>(std::lround(8.0f / f)), 3);
  // An axis without a division counts as one, so that the steps never become 0.
  EXPECT_NEAR(D::Grid_Rescale_Factor({4, 4, 0}, 1, 4, 4), 1.0f, 1e-6f);
}

TEST(Mode2DGrid, ARunOfOneFrameTakesItsStepAlongTheScanFromThePixels) {
  show_run_401();
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  IR::SXtal_Numor one = run;
  one.nb_frames = 1;
  one.counts.allocate(1024, 1);
  one.frame_values.allocate(run.frame_values.extent(1), 1);
  for (int p = 1; p <= 1024; ++p) one.counts(p, 1) = run.counts(p, 5);
  for (int r = 1; r <= run.frame_values.extent(1); ++r) one.frame_values(r, 1) = run.frame_values(r, 5);
  run = one;
  build_printed();
  const D::Mode2D_State& s = D::State();
  int readings = 0;
  for (int k = 1; k <= s.Grid_NL; ++k)
    for (int j = 1; j <= s.Grid_NK; ++j)
      for (int i = 1; i <= s.Grid_NH; ++i) readings += s.Reciprocal_Grid(i, j, k) > 0.0f ? 1 : 0;
  EXPECT_GT(readings, 0);
  for (int a = 1; a <= 3; ++a) EXPECT_GT(s.Grid_Step(a), 0.0f);
}

TEST(Mode2DGrid, RunsWithoutAVolumeAreRefused) {
  show_run_401();
  // An orientation that gives every pixel l = 0: no spread along l.
  IR::Current_Orient.ub_inv(3, 1) = IR::Current_Orient.ub_inv(3, 2) = IR::Current_Orient.ub_inv(3, 3) = 0.0f;
  Vanex_Test_Access::values<D::Mode2D_Record>().Reciprocal_Mode = true;
  T::reset();
  EXPECT_FALSE(D::Build_Reciprocal_Grid());
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "The run spans no range along l: no reciprocal grid");
  EXPECT_FALSE(D::State().Reciprocal_Mode);
  EXPECT_FALSE(D::State().Reciprocal_Grid.allocated());
  // A reflection range of millions of cells along h: refused before anything is allocated.
  show_run_401();
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).hmin = {-2.0e7f, 0.0f, 0.0f};
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).hmax = {2.0e7f, 0.0f, 0.0f};
  T::reset();
  EXPECT_FALSE(D::Build_Reciprocal_Grid());
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "Reciprocal grid too large");
  EXPECT_FALSE(D::State().Reciprocal_Grid.allocated());
  // No run shown.
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Index = 0;
  T::reset();
  EXPECT_FALSE(D::Build_Reciprocal_Grid());
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "No run is shown: no reciprocal grid");
  // A cut of a grid never built leaves the image alone.
  D::Cut_Reciprocal_Grid();
  EXPECT_EQ(D::State().Frame_Image.extent(1), 32);
}

}  // namespace
