// The iso-surface view: the surface of a cubic and a monoclinic map lies on the cut edges of the grid and spans what
// an independent scan of those edges spans, centred on its points or on the atoms of the view; the drawing takes the
// depth colours and the bonds once each; the point groups as their codes say; the level dialog and the reset.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Limits.hpp"
#include "Densovue_Pointer.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace IS = Densovue_Iso;
namespace G = Densovue_Grid;

class Iso : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    // No network file: the view has no atoms unless a case puts them in.
    session().state.code = "no_such_job";
    session().state.work_dir = "/nonexistent_densovue_iso";
  }
  void TearDown() override { K::test::reset(); }
};

void put_job(bool monoclinic, int n = 16) {
  if (monoclinic)
    put_map(n, 5.0f, 4.0f, 6.0f, 110.0f, [](float x, float y, float z) {
      const float r2 = 12.0f * ((x - 0.4f) * (x - 0.4f) + (y - 0.5f) * (y - 0.5f) + (z - 0.6f) * (z - 0.6f));
      return 10.0f * std::exp(-r2) + 0.5f * std::cos(6.2831853f * x);
    });
  else
    put_cubic_peak(n);
  set_statistics();
  make_plot_bitmap();
}

// The point i of the store back in fractions of the cell.
G::Point fraction_of(int i) {
  const auto& d = session().display;
  return G::cartesian_to_fractional(session(), G::Point{d.surface_points(1, i) + d.view_centre[0], d.surface_points(2, i) + d.view_centre[1],
                                             d.surface_points(3, i) + d.view_centre[2]});
}

// Bounding box (fractions) of the midpoints of every grid edge whose ends lie on both sides of the level: the scan
// the surface must agree with, made here without the surface routine.
std::array<float, 6> cut_edge_box(float level) {
  const int n = session().instructions.grid[0];
  const auto& r = session().map.rho;
  auto at = [&](int i, int j, int k) { return r((i - 1) % n + 1, (j - 1) % n + 1, (k - 1) % n + 1); };
  std::array<float, 6> b = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const int step[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const auto& s : step) {
          const float v0 = at(i, j, k), v1 = at(i + s[0], j + s[1], k + s[2]);
          if ((v0 > level) == (v1 > level)) continue;
          const float p[3] = {(static_cast<float>(i - 1) + 0.5f * static_cast<float>(s[0])) / static_cast<float>(n),
                              (static_cast<float>(j - 1) + 0.5f * static_cast<float>(s[1])) / static_cast<float>(n),
                              (static_cast<float>(k - 1) + 0.5f * static_cast<float>(s[2])) / static_cast<float>(n)};
          for (int a = 0; a < 3; ++a) {
            b[static_cast<size_t>(2 * a)] = std::min(b[static_cast<size_t>(2 * a)], p[a]);
            b[static_cast<size_t>(2 * a + 1)] = std::max(b[static_cast<size_t>(2 * a + 1)], p[a]);
          }
        }
      }
  return b;
}

int count_kind(const std::string& kind) {
  int c = 0;
  for (const auto& p : drawn()) c += p.kind == kind ? 1 : 0;
  return c;
}

}  // namespace

TEST_F(Iso, TheSurfaceLiesOnCutEdgesSpansTheirScanAndIsCentredOnItsPoints) {
  for (bool monoclinic : {false, true}) {
    SCOPED_TRACE(monoclinic ? "monoclinic" : "cubic");
    session().display = DS::Display_State{};
    put_job(monoclinic);
    const int n = session().instructions.grid[0];
    const int surfaces = session().picture.surfaces_computed, pictures = session().picture.pictures_drawn;
    IS::enter_iso_view(session());
    IS::enter_iso_view(session());
    EXPECT_EQ(session().picture.surfaces_computed, surfaces + 1);
    EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
    const auto& d = session().display;
    EXPECT_EQ(d.plot_kind, 4);
    EXPECT_FLOAT_EQ(d.iso_density, 1.5f * session().map.rho_sigma + session().map.rho_mean);
    const int count = d.surface_point_count;
    ASSERT_GT(count, 30);
    // Every point is the midpoint of a grid edge whose ends straddle the level.
    std::array<float, 6> box = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    double mean[3] = {0, 0, 0};
    for (int i = 1; i <= count; ++i) {
      for (int a = 0; a < 3; ++a) mean[a] += static_cast<double>(d.surface_points(a + 1, i));
      const G::Point f = fraction_of(i);
      int halves = 0;
      int node[3], next[3];
      for (int a = 0; a < 3; ++a) {
        const float t = f(a + 1) * static_cast<float>(n);
        const float frac = t - std::floor(t + 1e-3f);
        box[static_cast<size_t>(2 * a)] = std::min(box[static_cast<size_t>(2 * a)], f(a + 1));
        box[static_cast<size_t>(2 * a + 1)] = std::max(box[static_cast<size_t>(2 * a + 1)], f(a + 1));
        node[a] = static_cast<int>(std::floor(t + 1e-3f));
        next[a] = node[a];
        if (std::fabs(frac - 0.5f) < 2e-3f) {
          ++halves;
          next[a] = node[a] + 1;
        } else {
          ASSERT_LT(std::fabs(frac), 2e-3f) << "point " << i << " axis " << a;
        }
      }
      ASSERT_EQ(halves, 1) << "point " << i;
      auto value = [&](const int* q) {
        return session().map.rho(((q[0] % n) + n) % n + 1, ((q[1] % n) + n) % n + 1, ((q[2] % n) + n) % n + 1);
      };
      const float v0 = value(node), v1 = value(next);
      EXPECT_LE(std::min(v0, v1), d.iso_density + 1e-5f) << "point " << i;
      EXPECT_GE(std::max(v0, v1), d.iso_density - 1e-5f) << "point " << i;
    }
    for (double& m : mean) EXPECT_NEAR(m / count, 0.0, 1e-3);
    const std::array<float, 6> scan = cut_edge_box(d.iso_density);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], scan[k], 1.0f / static_cast<float>(n) + 1e-4f) << k;
    // The window: the points' x and y, widened by a fifth on both sides.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 1; i <= count; ++i) {
      lo = std::min(lo, d.surface_points(1, i));
      hi = std::max(hi, d.surface_points(1, i));
    }
    EXPECT_NEAR(d.oblique_origin[0], lo - 0.2f * (hi - lo), 1e-4);
    EXPECT_NEAR(d.oblique_end[0], hi + 0.2f * (hi - lo), 1e-4);
    EXPECT_TRUE(K::test::message_enabled(K::MouseMove));
  }
}

TEST_F(Iso, WithAtomsTheCentreIsTheirCentroidAndEachBondIsDrawnFromItsLowerEnd) {
  put_job(false);
  put_view_atoms();
  const std::array<float, 3> centroid = session().display.network_centroid;
  IS::enter_iso_view(session());
  const auto& d = session().display;
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.view_centre[i], centroid[i]);
  // The window is the atoms' (as their centring set it), not the surface's.
  const float window = d.oblique_end[0] - d.oblique_origin[0];
  EXPECT_LT(window, 4.0f);
  // Bond 1-2 once, 2-3 at equal height from both ends, then the three axes: lines, and polygons in the depth colours.
  int lines = 0, shaded = 0, other = 0;
  std::vector<int> depth;
  for (int k = IS::Nearest_Colour; k <= IS::Farthest_Colour; ++k) depth.push_back(K::IGrInfoPalette(k));
  for (const auto& p : drawn()) {
    if (p.kind == "line" && p.colour == K::IGrInfoPalette(DS::Foreground_Index)) ++lines;
    if (p.kind == "polygon") {
      if (std::find(depth.begin(), depth.end(), p.colour) != depth.end()) ++shaded;
      else ++other;
    }
  }
  EXPECT_EQ(lines, 3 + 3) << "bonds and axes in the foreground";
  EXPECT_GT(shaded, 10);
  EXPECT_EQ(other, 0);
  // The depth palette runs from light to dark.
  const int light = depth.front(), dark = depth.back();
  EXPECT_GT((light & 0xFF) + ((light >> 8) & 0xFF), (dark & 0xFF) + ((dark >> 8) & 0xFF));
  // The picture shows them.
  const QImage img = plot_picture();
  int coloured = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      coloured += std::find(depth.begin(), depth.end(), rgb_of(img, x, y)) != depth.end() ? 1 : 0;
  EXPECT_GT(coloured, 20);
}

TEST_F(Iso, PointGroupsDrawAsTheirCodesSayAndOtherCodesArePassedOverAlone) {
  put_job(false, 8);
  DS::Display_State& d = session().display;
  d.plot_kind = 4;
  d.iso_window_set = true;
  d.oblique_origin = {-5.0f, -5.0f};
  d.oblique_end = {5.0f, 5.0f};
  d.view_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  IS::set_depth_palette();
  // Codes 1 (3 points), 9 (one point), 2 (4), 5 (4: half a hexagon, one face of four corners), 3 (7: triangle and
  // quadrilateral), and a code 4 group cut short by the count.
  const std::vector<int> codes = {1, 1, 1, 9, 2, 2, 2, 2, 5, 5, 5, 5, 3, 3, 3, 3, 3, 3, 3, 4, 4};
  d.surface_points.allocate(4, IS::Max_Points);
  for (size_t k = 0; k < codes.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    d.surface_points(1, i) = static_cast<float>(k % 4) - 1.5f;
    d.surface_points(2, i) = static_cast<float>(k % 3) - 1.0f;
    d.surface_points(3, i) = 0.25f;  // one depth: the middle colour
    d.surface_points(4, i) = static_cast<float>(codes[k]);
  }
  d.surface_point_count = static_cast<int>(codes.size());
  IS::draw_iso_surface(session());
  std::vector<int> corners;
  for (const auto& p : drawn())
    if (p.kind == "polygon") {
      corners.push_back(static_cast<int>(p.points.size() / 2));
      EXPECT_EQ(p.colour, K::IGrInfoPalette(IS::Flat_Colour));
    }
  EXPECT_EQ(corners, (std::vector<int>{3, 4, 4, 3, 4}));
  EXPECT_EQ(count_kind("line"), 3) << "the axes alone: every group is drawn as faces";
  // The axes are named at their ends.
  std::vector<std::string> texts;
  for (const auto& p : drawn())
    if (p.kind == "text") texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"X", "Y", "Z"}));
}

TEST_F(Iso, FacesAreDrawnFarthestFirstInTheColourOfTheirOwnDepthWithTheirCornersInTurn) {
  put_job(false, 8);
  DS::Display_State& d = session().display;
  d.plot_kind = 4;
  d.iso_window_set = true;
  d.oblique_origin = {-5.0f, -5.0f};
  d.oblique_end = {5.0f, 5.0f};
  d.view_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  IS::set_depth_palette();
  // A near square given as a bow tie (corners 1, 2, 4, 3 in turn), then a far triangle behind it.
  const float points[7][4] = {{-1, -1, 2, 2}, {1, 1, 2, 2}, {1, -1, 2, 2}, {-1, 1, 2, 2},
                              {-2, -2, -1, 1}, {2, -2, -1, 1}, {0, 2, -1, 1}};
  d.surface_points.allocate(4, IS::Max_Points);
  for (int i = 1; i <= 7; ++i)
    for (int r = 1; r <= 4; ++r) d.surface_points(r, i) = points[i - 1][r - 1];
  d.surface_point_count = 7;
  IS::draw_iso_surface(session());
  std::vector<const K::test::Primitive_Record*> faces;
  for (const auto& p : drawn())
    if (p.kind == "polygon") faces.push_back(&p);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0]->points.size(), 6u) << "the far triangle first";
  // Both face the viewer: the near one is the lighter, the far one darker than any face turned to the viewer can be.
  EXPECT_EQ(faces[1]->colour, K::IGrInfoPalette(IS::Nearest_Colour));
  const int far = faces[0]->colour, near = faces[1]->colour;
  EXPECT_LT((far & 0xFF) + ((far >> 8) & 0xFF), (near & 0xFF) + ((near >> 8) & 0xFF));
  // The square's corners go round it: it fills its bounds, where the bow tie's two halves cancel.
  const auto& q = faces[1]->points;
  ASSERT_EQ(q.size(), 8u);
  double area = 0.0, x_lo = 1e9, x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
  for (size_t c = 0; c < 4; ++c) {
    const size_t n = (c + 1) % 4;
    area += q[2 * c] * q[2 * n + 1] - q[2 * n] * q[2 * c + 1];
    x_lo = std::min(x_lo, q[2 * c]);
    x_hi = std::max(x_hi, q[2 * c]);
    y_lo = std::min(y_lo, q[2 * c + 1]);
    y_hi = std::max(y_hi, q[2 * c + 1]);
  }
  EXPECT_NEAR(std::fabs(area) / 2.0, (x_hi - x_lo) * (y_hi - y_lo), 1.0);
}

TEST_F(Iso, TheLevelDialogRecomputesOnlyForAChangeAndTheResetKeepsTheTurn) {
  put_job(false);
  IS::enter_iso_view(session());
  auto run_dialog = [](const std::string& typed) {
    QTimer::singleShot(0, [typed] {
      K::WDialogPutString(IS::Level_Field, "");
      K::test::type_into(IS::Level_Dialog, IS::Level_Field, typed);
      K::test::click_button(IS::Level_Dialog, K::IDOK);
    });
    IS::define_iso_level(session());
  };
  int surfaces = session().picture.surfaces_computed;
  run_dialog("1.5");
  EXPECT_EQ(session().picture.surfaces_computed, surfaces);
  QTimer::singleShot(0, [] { K::test::close_dialog(IS::Level_Dialog); });
  IS::define_iso_level(session());
  EXPECT_EQ(session().picture.surfaces_computed, surfaces);
  const int low_count = session().display.surface_point_count;
  run_dialog("3.0");
  EXPECT_EQ(session().picture.surfaces_computed, surfaces + 1);
  EXPECT_FLOAT_EQ(session().display.iso_level, 3.0f);
  EXPECT_LT(session().display.surface_point_count, low_count);
  // A level above the map's maximum: no surface, the window kept, the axes still drawn.
  const auto window = session().display.oblique_end;
  run_dialog("99.0");
  EXPECT_EQ(session().display.surface_point_count, 0);
  EXPECT_EQ(session().display.oblique_end, window);
  EXPECT_EQ(count_kind("line"), 3);
  EXPECT_EQ(count_kind("polygon"), 0);
  // The reset computes again and keeps the axes as they were turned.
  session().display.view_matrix = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  surfaces = session().picture.surfaces_computed;
  PW::reset_graphics_parameters(session());
  EXPECT_EQ(session().picture.surfaces_computed, surfaces + 1);
  EXPECT_EQ(session().display.view_matrix[1][0], -1.0f);
}

TEST_F(Iso, TheStoreFullSaysTheSurfaceIsCut) {
  // A level at the mean of a noisy map cuts nearly every cube of a 96-grid: more points than the store holds.
  put_map(96, 10.0f, 10.0f, 10.0f, 90.0f, [](float x, float y, float z) {
    return std::sin(6.2831853f * 19.0f * x) * std::sin(6.2831853f * 23.0f * y) * std::sin(6.2831853f * 29.0f * z);
  });
  set_statistics();
  make_plot_bitmap();
  session().display.iso_level = 0.0f;
  IS::enter_iso_view(session());
  EXPECT_TRUE(session().display.iso_cut);
  EXPECT_LE(session().display.surface_point_count, IS::Max_Points);
  EXPECT_GT(session().display.surface_point_count, IS::Max_Points - 10);
  EXPECT_EQ(status_text(1).substr(0, std::string(IS::Cut_Message).size()), IS::Cut_Message);
}

TEST_F(Iso, TheButtonEntersTheViewOnceWithItsMarksAndTheContourButtonLeavesIt) {
  put_job(false, 12);
  const auto ask = [](int c) { return K::WMenuGetState(c, K::ItemEnabled) * 10 + K::WMenuGetState(c, K::ItemChecked); };
  int step = 0;
  std::vector<int> seen;
  int surfaces = 0;
  session().hooks.plot_message = [&](int itype, const K::Win_Message& m) {
    if (itype != K::CommandRequested) return;
    if (step == 0 && m.value1 == PW::Cmd_Iso_Surface) {
      surfaces = session().picture.surfaces_computed;
      for (int c : {PW::Cmd_Iso_Surface, PW::Cmd_Contour_2D, PW::Cmd_Axis, PW::Cmd_Plane, PW::Cmd_Foreground, PW::Cmd_Legend,
                    PW::Cmd_Limits, PW::Cmd_Levels})
        seen.push_back(ask(c));
      ++step;
    } else if (step == 1 && m.value1 == PW::Cmd_Iso_Surface) {
      EXPECT_EQ(session().picture.surfaces_computed, surfaces) << "entered twice, computed once";
      ++step;
    } else if (step == 2 && m.value1 == PW::Cmd_Contour_2D) {
      EXPECT_EQ(session().display.plot_kind, 1);
      EXPECT_FALSE(session().display.iso_ready);
      EXPECT_EQ(ask(PW::Cmd_Iso_Surface), 10);
      EXPECT_EQ(ask(PW::Cmd_Plane), 10);
      ++step;
    }
  };
  for (int c : {PW::Cmd_Iso_Surface, PW::Cmd_Iso_Surface, PW::Cmd_Contour_2D, PW::Cmd_Exit_Plot})
    K::test::inject(K::CommandRequested, command(c));
  PW::plot_fourier_map(session());
  session().hooks.plot_message = nullptr;
  EXPECT_EQ(step, 3);
  // Checked and enabled (11), enabled only (10), disabled (0).
  EXPECT_EQ(seen, (std::vector<int>{11, 10, 0, 0, 0, 0, 10, 10}));
}
