// The 3-D view: the picture in its bitmap (depth order, colour classes, the resolution cut, axes and grids) and
// the two rotation matrices read from the cell frames.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace PL = RCVU_PLOT;

// Brings a pixel into the program's own colour form, so that it can be compared with the entries
// of its colour tables. The alpha part is dropped.
int packed(QRgb c) { return P::Packed_Colour(qRed(c), qGreen(c), qBlue(c)); }

// One row of the spot list in the order of its five columns: place, value and resolution d. The
// selection is kept in an array of its own, and the default lets most lists omit it.
struct Point {
  float x, y, z, value, d;
  bool selected = true;
};

// A cubic 4 A cell in an 800 x 600 window and its bitmap, one unit a pixel with the origin in the middle, Scale 1000.
class Recivue3DView : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    K::WindowOpen("3d", 800, 600);
    // The size is read back from the kit, not taken as 800 x 600, since the drawing area need not
    // equal the size asked for. The expected pixels below all use these two numbers.
    w_ = K::WInfoWindow(0, 1);
    h_ = K::WInfoWindow(0, 2);
    ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
    PT::D().NCells = 1;
    PT::V().Mode_3D = true;
    // Needs the cell's metrics and the number of cells, both set just above. A 4 A cube gives
    // reciprocal axes of 1 / 4 = 0.25 A^-1.
    RCVU_PROC::RECIP_CELL_3D();
    // DRAW_PLOT_3D draws into a bitmap that exists already, and does nothing when the handle is 0.
    K::WBitmapCreate(PT::V().Bitmap_3D, w_, h_);
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrUnits(-w_ / 2.0, -h_ / 2.0, w_ / 2.0, h_ / 2.0);
    PT::V().Scale = 1000.0f;
    PT::V().Show_Obs = true;
  }
  void TearDown() override {
    PT::V().Mode_3D = false;
    K::WindowClose();
  }
  void points(const std::vector<Point>& pts) {
    const int n = static_cast<int>(pts.size());
    PT::D().Spot_XYZ.allocate(n, 5);
    PT::D().Spot_Selected.allocate(n);
    PT::D().NSpots = n;
    for (int i = 1; i <= n; ++i) {
      const Point& p = pts[static_cast<std::size_t>(i - 1)];
      PT::D().Spot_XYZ(i, 1) = p.x;
      PT::D().Spot_XYZ(i, 2) = p.y;
      PT::D().Spot_XYZ(i, 3) = p.z;
      PT::D().Spot_XYZ(i, 4) = p.value;
      PT::D().Spot_XYZ(i, 5) = p.d;
      PT::D().Spot_Selected(i) = p.selected ? 1 : 0;
    }
  }
  // Keeps the drawing order, on which the tests rely to tell which figure came first.
  std::vector<T::Primitive_Record> of_kind(const char* kind) const {
    std::vector<T::Primitive_Record> out;
    for (const auto& p : T::primitives(K::TargetBitmap, PT::V().Bitmap_3D))
      if (p.kind == kind) out.push_back(p);
    return out;
  }
  // The colour of the bitmap where the reciprocal point (x, y) is drawn.
  int colour_at(const QImage& img, float x, float y) const {
    // With Shift_X 0.05, x 0.10 and Scale 1000 the point lies 150 pixels right of the middle, at
    // 550 in a width of 800. The rows of an image run downwards, so y is subtracted from the
    // middle instead.
    const double px = static_cast<double>((PT::V().Shift_X + x) * PT::V().Scale) + w_ / 2.0;
    const double py = h_ / 2.0 - static_cast<double>((PT::V().Shift_Y + y) * PT::V().Scale);
    return packed(img.pixel(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
  }
  int w_ = 0, h_ = 0;
};

TEST_F(Recivue3DView, PointsAreDiscsOfTheirClassAtTheShiftedScaledPlaceNearestLast) {
  PT::V().Shift_X = 0.05f;
  PT::V().Shift_Y = -0.02f;
  // The values run from 0 to 100, so these two ends of the range fall in the first and the last of
  // the 20 classes.
  points({{0.10f, 0.10f, 0.0f, 0.0f, 2.0f},      // class 1
          {-0.10f, 0.05f, 0.0f, 100.0f, 2.0f},   // class 20
          {0.0f, -0.15f, 0.3f, 0.0f, 2.0f},      // nearer: drawn over the next
          {0.0f, -0.15f, -0.3f, 100.0f, 2.0f},
          {0.15f, -0.10f, 0.0f, 100.0f, 1.0f},   // d exactly Dmin: drawn
          {-0.15f, -0.10f, 0.0f, 100.0f, 0.999f},  // just below: not
          {0.15f, 0.15f, 0.0f, 100.0f, 2.0f, false}});  // not selected
  // Without cells there are no axes or grids that could cover the pixels read below.
  PT::D().NCells = 0;
  PT::D().Dmin = 1.0f;
  PL::DRAW_PLOT_3D();
  const QImage img = T::picture(K::TargetBitmap, PT::V().Bitmap_3D);
  EXPECT_EQ(colour_at(img, 0.10f, 0.10f), PT::V().Int_Colour(1));
  EXPECT_EQ(colour_at(img, -0.10f, 0.05f), PT::V().Int_Colour(20));
  EXPECT_EQ(colour_at(img, 0.0f, -0.15f), PT::V().Int_Colour(1));
  EXPECT_EQ(colour_at(img, 0.15f, -0.10f), PT::V().Int_Colour(20));
  // 0 is the colour of the bare background, so no disc was drawn at this place.
  EXPECT_EQ(colour_at(img, -0.15f, -0.10f), 0);
  EXPECT_EQ(colour_at(img, 0.15f, 0.15f), 0);
  const auto discs = of_kind("ellipse");
  // Seven points less the one below Dmin and the one not selected.
  ASSERT_EQ(discs.size(), 5u);
  for (const auto& d : discs) {
    EXPECT_EQ(d.fill, K::FillSolid);
    // The w_ units of the window span w_ - 1 pixel steps, hence the factor: at a width of 800 the
    // 4 units become 3.995.
    EXPECT_NEAR(d.points[2], 4.0 * (w_ - 1) / w_, 1e-6);  // 0.004 of the scale
  }
  // The first disc drawn is the farthest; its centre is (Shift + x) Scale units from the middle.
  EXPECT_NEAR(discs[0].points[0], (w_ / 2.0 + 50.0) * (w_ - 1) / w_, 0.01);
  EXPECT_NEAR(discs[0].points[1], (h_ / 2.0 + 170.0) * (h_ - 1) / h_, 0.01);
  // The window shows the bitmap.
  bool put = false;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) put = put || p.kind == "bitmap";
  EXPECT_TRUE(put);
}

TEST_F(Recivue3DView, EqualValuesAllTakeTheLowestClass) {
  // Equal values leave a range of zero width, in which no value has a relative place. Both points
  // must still get a valid class.
  points({{0.1f, 0.1f, 0.0f, 7.0f, 2.0f}, {-0.1f, -0.1f, 0.0f, 7.0f, 2.0f}});
  PT::D().NCells = 0;
  PL::DRAW_PLOT_3D();
  const QImage img = T::picture(K::TargetBitmap, PT::V().Bitmap_3D);
  EXPECT_EQ(colour_at(img, 0.1f, 0.1f), PT::V().Int_Colour(1));
  EXPECT_EQ(colour_at(img, -0.1f, -0.1f), PT::V().Int_Colour(1));
}

TEST_F(Recivue3DView, AxesOnlyForCellOneAndSevenBySevenLinesPerDirectionOfEachDrawnGrid) {
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(2));
  PT::D().NCells = 2;
  // Run again so that the reciprocal frame of the second cell exists before its grid is drawn.
  RCVU_PROC::RECIP_CELL_3D();
  points({{0.1f, 0.1f, 0.0f, 1.0f, 2.0f}});
  struct Case {
    bool show_obs, cell1, cell2;
    std::size_t discs, lines;
  };
  // The axes are there in every case, even with both grids off. Each grid adds 3 x 49 = 147 lines,
  // so two grids give 297 lines with the axes.
  for (const Case& c : {Case{true, false, false, 1, 3}, Case{true, true, false, 1, 3 + 147},
                        Case{false, true, true, 0, 3 + 2 * 147}, Case{false, false, true, 0, 3 + 147}}) {
    PT::V().Show_Obs = c.show_obs;
    PT::V().Plot_Cell(1) = c.cell1;
    PT::V().Plot_Cell(2) = c.cell2;
    PL::DRAW_PLOT_3D();
    const auto lines = of_kind("line");
    EXPECT_EQ(of_kind("ellipse").size(), c.discs) << c.cell1 << c.cell2;
    ASSERT_EQ(lines.size(), c.lines) << c.cell1 << c.cell2;
    // The axes of cell 1 come first, a* blue, b* red, c* green, from the origin to 0.25 A^-1 along x and y.
    EXPECT_EQ(lines[0].colour, PT::V().Axis_Colour(1));
    EXPECT_EQ(lines[1].colour, PT::V().Axis_Colour(2));
    EXPECT_EQ(lines[2].colour, PT::V().Axis_Colour(3));
    EXPECT_NEAR(lines[0].points[2] - lines[0].points[0], 250.0, 0.5);
    // Pixel rows grow downwards, so an axis that points up ends at a smaller row than it starts
    // from.
    EXPECT_NEAR(lines[1].points[1] - lines[1].points[3], 250.0, 0.5);
    // Each grid's three directions in its cell's colours, 49 lines each.
    for (std::size_t g = 0; g + 3 < lines.size(); g += 147) {
      // The grid of cell 1 comes first when it is drawn; otherwise the first grid is that of cell
      // 2, whose colours are entries 4 to 6.
      const int cell = c.cell1 && g == 0 ? 1 : 2;
      for (int dir = 0; dir < 3; ++dir)
        for (int k = 0; k < 49; ++k)
          EXPECT_EQ(lines[3 + g + static_cast<std::size_t>(dir * 49 + k)].colour,
                    PT::V().Axis_Colour(3 * (cell - 1) + dir + 1));
    }
  }
  // An empty range draws none of the lines that run over it.
  PT::V().Plot_Cell(1) = true;
  PT::V().Plot_Cell(2) = false;
  // A lower limit above the upper one makes the third range empty. The lines along the first two
  // directions step over that range and vanish, while the 7 x 7 lines along the third remain.
  PT::D().Cell_Range(1, 3, 1) = 1;
  PT::D().Cell_Range(2, 3, 1) = 0;
  PL::DRAW_PLOT_3D();
  EXPECT_EQ(of_kind("line").size(), 3u + 7u * 7u);
  // From -3 to 3 are seven places, the range behind the 7 x 7 lines counted above.
  PT::D().Cell_Range(1, 3, 1) = -3;
  PT::D().Cell_Range(2, 3, 1) = 3;
}

TEST_F(Recivue3DView, WithoutCellsOnlyThePointsAndNoNewCellRotationAndWithoutABitmapNothing) {
  points({{0.1f, 0.1f, 0.0f, 1.0f, 2.0f}});
  PT::D().NCells = 0;
  // Twice the identity is a mark that no unzoomed cell frame would give, so finding it unchanged
  // shows that the drawing did not compute the matrix anew.
  PT::V().Cell_Rot = {2.f, 0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 2.f};
  PL::DRAW_PLOT_3D();
  EXPECT_EQ(of_kind("line").size(), 0u);
  EXPECT_EQ(of_kind("ellipse").size(), 1u);
  EXPECT_FLOAT_EQ(PT::V().Cell_Rot(1, 1), 2.0f);

  // The handle is kept and put back afterwards, so that the bitmap is not lost to the state while
  // it still exists.
  const int bitmap = PT::V().Bitmap_3D;
  PT::V().Bitmap_3D = 0;
  const std::size_t before = T::primitives(K::TargetWindow, 0).size();
  PL::DRAW_PLOT_3D();
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).size(), before);
  PT::V().Bitmap_3D = bitmap;
}

TEST_F(Recivue3DView, RotationMatricesFromTheFramesIdentityThenTheZoomInTheDrawnCellOnly) {
  // A cell with three oblique angles, because right angles could hide an error in the off-diagonal
  // terms.
  ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 5.0f, 6.0f}, {80.0f, 100.0f, 110.0f}, PT::D().Cells(1));
  RCVU_PROC::RECIP_CELL_3D();
  PL::GET_ROTMAT();
  PL::GET_ROTCELL();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(PT::V().Rot_Mat(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
      EXPECT_NEAR(PT::V().Cell_Rot(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    }
  // Enlarges the drawn frames alone, as a zoom does. Rot_Mat must stay a pure rotation, here the
  // identity, while Cell_Rot takes up the factor and has 1.1 on its diagonal.
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 3; ++i) PT::D().RecCell_View(i, j, c) *= 1.1f;
  PL::GET_ROTMAT();
  PL::GET_ROTCELL();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(PT::V().Rot_Mat(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
      EXPECT_NEAR(PT::V().Cell_Rot(i, j), i == j ? 1.1f : 0.0f, 1e-5f) << i << j;
    }
}

}  // namespace
