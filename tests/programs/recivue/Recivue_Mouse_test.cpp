// The mouse: drags that turn, shift and zoom the 3-D view (against scipy's rotations), the node under the pointer
// in the plane view, and the contour window with its points, its gridding (against scipy's griddata) and its drag.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QLabel>

#include "recivue_gene.hpp"
#include "recivue_init.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace PL = RCVU_PLOT;
namespace G = RCVU_GEN;
namespace I = RCVU_INIT;
namespace fs = std::filesystem;
using V3f = vx::rt::V3<float>;

struct Drag_Case {
  std::string name;
  int dx = 0, dy = 0;
  std::vector<double> matrix;  // row by row
  std::vector<V3f> rotated;
};
struct Drags {
  std::vector<V3f> points;
  std::vector<Drag_Case> cases;
};

Drags read_drags() {
  Drags d;
  std::ifstream in(recivue_test::data_dir() + "/rotation/drags.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "point" || key == "rotated") {
      V3f v{};
      s >> v(1) >> v(2) >> v(3);
      (key == "point" ? d.points : d.cases.back().rotated).push_back(v);
    } else if (key == "case") {
      Drag_Case c;
      s >> c.name >> c.dx >> c.dy;
      d.cases.push_back(c);
    } else if (key == "matrix") {
      for (double v; s >> v;) d.cases.back().matrix.push_back(v);
    }
  }
  return d;
}

std::size_t bitmap_puts() {
  std::size_t n = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) n += p.kind == "bitmap" ? 1 : 0;
  return n;
}

// The 3-D view of a cubic 4 A cell (its a*, b*, c* are the first three points of the drags) in an 800 x 600 area.
class RecivueMouse3D : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    K::WindowOpen("mouse", 800, 600);
    ASSERT_EQ(K::WInfoWindow(0, 1), 800);
    ASSERT_EQ(K::WInfoWindow(0, 2), 600);
    K::WBitmapCreate(PT::V().Bitmap_3D, 800, 600);
    ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(2));
    PT::D().NCells = 1;
    PT::V().Mode_3D = true;
    PT::V().Show_Obs = true;
    PT::V().Rot_XY_Mode = true;
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrUnits(-400.0, -300.0, 400.0, 300.0);
    PT::V().Scale = 1000.0f;
    drags_ = read_drags();
    ASSERT_EQ(drags_.points.size(), 5u);
    reset_view();
  }
  void TearDown() override {
    PT::V().Mode_3D = false;
    K::WMessageEnable(K::MouseButUp, 0);
    K::WindowClose();
  }
  void reset_view() {
    const int n = static_cast<int>(drags_.points.size());
    PT::D().Spot_XYZ.allocate(n, 5);
    PT::D().Spot_Selected.allocate(n);
    PT::D().NSpots = n;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= 3; ++j) PT::D().Spot_XYZ(i, j) = drags_.points[static_cast<std::size_t>(i - 1)](j);
      PT::D().Spot_XYZ(i, 4) = static_cast<float>(i);
      PT::D().Spot_XYZ(i, 5) = 2.0f;
      PT::D().Spot_Selected(i) = 1;
    }
    RCVU_PROC::RECIP_CELL_3D();
    PT::V().Zoom_3D = 1.0f;
  }
  static void message(int x, int y, int value1, int value2) {
    recivue_test::loop().Msg = K::Win_Message{};
    recivue_test::loop().Msg.x = x;
    recivue_test::loop().Msg.y = y;
    recivue_test::loop().Msg.gx = static_cast<float>(x) / 799.0f;
    recivue_test::loop().Msg.gy = 1.0f - static_cast<float>(y) / 599.0f;
    recivue_test::loop().Msg.value1 = value1;
    recivue_test::loop().Msg.value2 = value2;
  }
  // A press, one move by (dx, dy) with the keys and buttons held, a release.
  void drag(int dx, int dy, int held, int button = K::LeftButton) {
    message(100, 100, button, 0);
    G::EVENTO_MOUSEBUTDOWN();
    EXPECT_TRUE(PT::V().Mouse_Down);
    message(100 + dx, 100 + dy, 0, held);
    G::EVENTO_MOUSEMOVE();
    message(100 + dx, 100 + dy, button, 0);
    G::EVENTO_MOUSEBUTUP();
    EXPECT_FALSE(PT::V().Mouse_Down);
  }
  static V3f point(int i) { return {PT::D().Spot_XYZ(i, 1), PT::D().Spot_XYZ(i, 2), PT::D().Spot_XYZ(i, 3)}; }
  static V3f cell_vector(const vx::rt::Arr3<float>& cells, int j, int c) {
    return {cells(1, j, c), cells(2, j, c), cells(3, j, c)};
  }
  static void expect_near(const V3f& got, const V3f& want, float tol, const std::string& what) {
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(got(k), want(k), tol) << what << " component " << k;
  }
  Drags drags_;
};

TEST_F(RecivueMouse3D, PlainDragsTurnPointsAndCellsAsScipysRotations) {
  ASSERT_EQ(drags_.cases.size(), 4u);
  for (const Drag_Case& c : drags_.cases) {
    SCOPED_TRACE(c.name);
    reset_view();
    const std::size_t puts = bitmap_puts();
    drag(c.dx, c.dy, K::MoveLeft);
    EXPECT_EQ(bitmap_puts(), puts + 1);
    for (int i = 1; i <= 5; ++i) expect_near(point(i), c.rotated[static_cast<std::size_t>(i - 1)], 1e-4f, "point");
    for (int j = 2; j <= 4; ++j) {
      expect_near(cell_vector(PT::D().RecCell_View, j, 1), c.rotated[static_cast<std::size_t>(j - 2)], 1e-4f, "drawn");
      expect_near(cell_vector(PT::D().RecCell_Vec, j, 1), c.rotated[static_cast<std::size_t>(j - 2)], 1e-4f, "lattice");
    }
    PL::GET_ROTMAT();
    double det = 0.0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(PT::V().Rot_Mat(i, j), c.matrix[static_cast<std::size_t>(3 * (i - 1) + (j - 1))], 1e-4) << i << j;
        float dot = 0.0f;
        for (int k = 1; k <= 3; ++k) dot += PT::V().Rot_Mat(k, i) * PT::V().Rot_Mat(k, j);
        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-4f) << i << j;
      }
    const auto& m = PT::V().Rot_Mat;
    det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
          m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
    EXPECT_NEAR(det, 1.0, 1e-4);
  }
}

TEST_F(RecivueMouse3D, CtrlTurnsOnlyTheDrawnCellShiftTheLatticeUnderItAndOtherButtonsNothing) {
  const Drag_Case& half = drags_.cases[0];  // 180 degrees about y
  const V3f a_star = drags_.points[0], p4 = drags_.points[3];
  drag(half.dx, half.dy, K::MoveLeft + K::MoveCtrl);
  expect_near(point(4), p4, 1e-6f, "point");
  expect_near(cell_vector(PT::D().RecCell_Vec, 2, 1), a_star, 1e-6f, "lattice");
  expect_near(cell_vector(PT::D().RecCell_View, 2, 1), half.rotated[0], 1e-4f, "drawn");

  reset_view();
  drag(half.dx, half.dy, K::MoveLeft + K::MoveShift);
  expect_near(point(4), half.rotated[3], 1e-4f, "point");
  expect_near(cell_vector(PT::D().RecCell_Vec, 2, 1), half.rotated[0], 1e-4f, "lattice");
  expect_near(cell_vector(PT::D().RecCell_View, 2, 1), a_star, 1e-6f, "drawn");

  // The right button rotates nothing but still draws every step.
  reset_view();
  const std::size_t puts = bitmap_puts();
  drag(half.dx, half.dy, K::MoveRight, K::RightButton);
  expect_near(point(4), p4, 1e-6f, "point");
  EXPECT_EQ(bitmap_puts(), puts + 1);

  // Spots hidden: rotation does nothing.
  PT::V().Show_Obs = false;
  drag(half.dx, half.dy, K::MoveLeft);
  expect_near(point(4), p4, 1e-6f, "point");
  PT::V().Show_Obs = true;

  // The kit's own move message: Ctrl held with the left button is the drawn cell's turn.
  K::WMessageEnable(K::MouseMove, 1);
  message(100, 100, K::LeftButton, 0);
  G::EVENTO_MOUSEBUTDOWN();
  T::mouse(0, K::MouseMove, K::LeftButton, 300, 100, K::MoveCtrl);
  int kind = 0;
  do K::WMessagePeek(kind, recivue_test::loop().Msg);  // past the window's own expose and resize
  while (kind != 0 && kind != K::MouseMove);
  ASSERT_EQ(kind, K::MouseMove);
  EXPECT_EQ(recivue_test::loop().Msg.value2, K::MoveLeft + K::MoveCtrl);
  G::EVENTO_MOUSEMOVE();
  K::WMessageEnable(K::MouseMove, 0);
  expect_near(point(4), p4, 1e-6f, "point");
  // 200 of 800 pixels: a* turned by 45 degrees about y.
  EXPECT_NEAR(PT::D().RecCell_View(1, 2, 1), 0.25f * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(PT::D().RecCell_View(3, 2, 1), -0.25f * std::sqrt(0.5f), 1e-5f);
}

TEST_F(RecivueMouse3D, ZoomScalesTheDrawnCellsAndTheSpotsAndKeepsTheLatticeRotation) {
  PT::D().NCells = 2;
  RCVU_PROC::RECIP_CELL_3D();
  PT::V().Rot_XY_Mode = false;
  PT::V().Zoom_Mode = true;
  const float value = PT::D().Spot_XYZ(4, 4);
  drag(0, -10, K::MoveLeft);  // up: 1.1
  EXPECT_FLOAT_EQ(PT::V().Zoom_3D, 1.1f);
  EXPECT_FLOAT_EQ(PT::D().Spot_XYZ(4, 1), drags_.points[3](1) * 1.1f);
  EXPECT_FLOAT_EQ(PT::D().Spot_XYZ(4, 4), value * 1.1f);
  EXPECT_FLOAT_EQ(PT::D().RecCell_View(1, 2, 2), 0.2f * 1.1f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(PT::V().Cell_Rot(i, j), i == j ? 1.1f : 0.0f, 1e-5f) << i << j;
  PL::GET_ROTMAT();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(PT::V().Rot_Mat(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
  drag(5, 0, K::MoveLeft);  // across: unchanged
  EXPECT_FLOAT_EQ(PT::V().Zoom_3D, 1.1f);
  drag(0, 10, K::MoveLeft);  // down: 0.9
  EXPECT_FLOAT_EQ(PT::V().Zoom_3D, 1.1f * 0.9f);

  // A cell that does not follow keeps its orientation in a turn but is zoomed all the same.
  reset_view();
  PT::V().Move_Cell(2) = false;
  PT::V().Zoom_Mode = false;
  PT::V().Rot_XY_Mode = true;
  drag(drags_.cases[0].dx, 0, K::MoveLeft);
  expect_near(cell_vector(PT::D().RecCell_View, 2, 2), V3f{0.2f, 0.0f, 0.0f}, 1e-6f, "cell 2");
  EXPECT_NEAR(PT::D().RecCell_View(1, 2, 1), -0.25f, 1e-5f);
  PT::V().Rot_XY_Mode = false;
  PT::V().Zoom_Mode = true;
  drag(0, -10, K::MoveLeft);
  expect_near(cell_vector(PT::D().RecCell_View, 2, 2), V3f{0.22f, 0.0f, 0.0f}, 1e-6f, "cell 2");
  PT::V().Move_Cell(2) = true;
}

TEST_F(RecivueMouse3D, ShiftFollowsThePointerAndNoSequenceLeavesTheButtonHeld) {
  PT::V().Rot_XY_Mode = false;
  PT::V().Shift_Mode = true;
  PT::V().Show_Obs = false;  // translation works without the points
  drag(80, -40, K::MoveRight, K::RightButton);
  // 80 pixels are 80 units of the 800-unit area over 799 pixel steps.
  EXPECT_NEAR(PT::V().Shift_X, 80.0f * 800.0f / 799.0f / 1000.0f, 1e-5f);
  EXPECT_NEAR(PT::V().Shift_Y, 40.0f * 600.0f / 599.0f / 1000.0f, 1e-5f);

  // A release without a press, then a press whose release is lost: the first move with nothing held ends it.
  message(10, 10, K::LeftButton, 0);
  G::EVENTO_MOUSEBUTUP();
  EXPECT_FALSE(PT::V().Mouse_Down);
  G::EVENTO_MOUSEBUTDOWN();
  EXPECT_TRUE(PT::V().Mouse_Down);
  const float sx = PT::V().Shift_X;
  message(50, 10, 0, 0);
  G::EVENTO_MOUSEMOVE();
  EXPECT_FALSE(PT::V().Mouse_Down);
  EXPECT_FLOAT_EQ(PT::V().Shift_X, sx);
  // Moves without a drag do nothing; a middle press starts none.
  message(60, 10, 0, K::MoveLeft);
  G::EVENTO_MOUSEMOVE();
  EXPECT_FLOAT_EQ(PT::V().Shift_X, sx);
  message(60, 10, K::MiddleButton, 0);
  G::EVENTO_MOUSEBUTDOWN();
  EXPECT_FALSE(PT::V().Mouse_Down);
}

// ---- the plane view and the contour window ----

std::string part_text(int part) {
  auto* label = qobject_cast<QLabel*>(T::status_part(part));
  return label ? label->text().toStdString() : std::string("<no part>");
}

class RecivueMousePlane : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    I::MAIN_WINDOW();
    PT::V().Contour_Handle = -1;
  }
  void TearDown() override {
    PT::V().Mode_2D = false;
    PT::V().Contour_Handle = -1;
    K::WMessageEnable(K::MouseButUp, 0);
    K::WindowClose();
  }
  void cubic_plane() {
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1", PT::D().SpG);
    PT::D().Dmin = 1.0f;
    PT::V().Mode_2D = true;
    PT::V().View_Mode = 3;
    PT::D().Layer(3) = 2;
    RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, PT::D().Dmin);
    K::IGrSelect(K::TargetWindow, 0);
    PL::SET_SCALE_LIMITS();
  }
  // The pointer at (u, v) user units of the main window.
  static void at_units(double u, double v, int value1 = 0) {
    recivue_test::loop().Msg = K::Win_Message{};
    const double x1 = K::IGrInfoUnits(1), y1 = K::IGrInfoUnits(2), x2 = K::IGrInfoUnits(3), y2 = K::IGrInfoUnits(4);
    recivue_test::loop().Msg.gx = static_cast<float>((u - x1) / (x2 - x1));
    recivue_test::loop().Msg.gy = static_cast<float>((v - y1) / (y2 - y1));
    recivue_test::loop().Msg.value1 = value1;
  }
  void load_peak() {
    recivue_test::Working_Folder in(recivue_test::data_dir() + "/contour");
    PT::D().Input_File = "peak_201.qvl";
    recivue_test::console_of([] { RCVU_PROC::READ_INPUT_FILE(); });
    ASSERT_FALSE(PT::D().Input_Error);
  }
};

TEST_F(RecivueMousePlane, HoverWithinFiveUnitsWritesTheNodeWithItsLayer) {
  cubic_plane();
  const double node_x = 0.2 * static_cast<double>(PT::V().Scale);  // (1, 0, 0) of the c* plane
  at_units(node_x + 4.0, 4.0);
  G::EVENTO_MOUSEMOVE();
  EXPECT_EQ(recivue_test::loop().Hover_Hkl, (vx::rt::V3<int>{1, 0, 2}));
  EXPECT_EQ(part_text(6), I::HKL_Statusbar_Text({1, 0, 2}));
  at_units(node_x + 6.0, 0.0);
  G::EVENTO_MOUSEMOVE();
  EXPECT_EQ(recivue_test::loop().Hover_Hkl, (vx::rt::V3<int>{1, 0, 2}));
  at_units(node_x * 2.0 + 6.0, 6.0);  // beside (2, 0, 0), out of reach
  G::EVENTO_MOUSEMOVE();
  EXPECT_EQ(part_text(6), I::HKL_Statusbar_Text({1, 0, 2}));
  // A left click takes the node under the pointer, a click beside every node none.
  at_units(node_x * 2.0 - 3.0, 2.0, K::LeftButton);
  G::EVENTO_MOUSEBUTDOWN();
  EXPECT_EQ(recivue_test::loop().Click_Hkl, (vx::rt::V3<int>{2, 0, 2}));
  EXPECT_FALSE(PT::V().Mouse_Down);
  at_units(node_x * 0.5, node_x * 0.5, K::LeftButton);
  G::EVENTO_MOUSEBUTDOWN();
  EXPECT_EQ(recivue_test::loop().Click_Hkl, (vx::rt::V3<int>{0, 0, 0}));
}

// Each direction of View > Direction on a monoclinic job: the legend's horizontal arrow names the axis of the node
// right of the origin and its tilted arrow the axis of the first node along it, as the status bar reads them.
TEST_F(RecivueMousePlane, TheLegendNamesTheAxesOfTheNodesUnderThePointer) {
  recivue_test::Scratch_Folder root("legend");
  // The open makes the file's folder the current one: the case goes back to its own before the folder is removed.
  recivue_test::Working_Folder here(root.path());
  fs::copy(recivue_test::inputs_dir() + "/defaults.qvl", root.path());  // 4 5 6 A, beta 100, P 1 21/c 1
  PT::V().Dir_Sep = "/";
  T::answer({T::Answer_Kind::File, 1, {root.path() + "/defaults.qvl"}, 1, 0});
  recivue_test::loop().Msg = K::Win_Message{};
  recivue_test::loop().Msg.value1 = I::Cmd_Open;
  G::EVENTO_MENU();
  ASSERT_FALSE(PT::D().Input_Error);
  const double w = K::WInfoGrTarget(1), h = K::WInfoGrTarget(2);
  // a* and c* meet at 180 - 100 degrees; b* is normal to both.
  for (const auto& [command, tilt] : {std::pair{I::Cmd_View_A, 90.0}, {I::Cmd_View_B, 80.0}, {I::Cmd_View_C, 90.0}}) {
    SCOPED_TRACE(command);
    recivue_test::loop().Msg = K::Win_Message{};
    recivue_test::loop().Msg.value1 = command;
    G::EVENTO_MENU();
    const int m = PT::V().View_Mode;
    ASSERT_EQ(m, command == I::Cmd_View_A ? 1 : command == I::Cmd_View_B ? 2 : 3);
    // The legend is drawn last but for the information line: its two arrows are the last lines, its labels the
    // bold italic texts.
    std::vector<T::Primitive_Record> legend, lines;
    for (const auto& p : T::primitives(K::TargetWindow, 0)) {
      if (p.kind == "text" && p.text_style == K::TextBold + K::TextItalic) legend.push_back(p);
      if (p.kind == "line") lines.push_back(p);
    }
    ASSERT_EQ(legend.size(), 2u);
    ASSERT_GE(lines.size(), 2u);
    const auto& tilted = lines.back().points;
    const double angle = std::atan2(-(tilted[3] - tilted[1]) / h, (tilted[2] - tilted[0]) / w);
    EXPECT_NEAR(angle * 180.0 / M_PI, tilt, 1.0);
    // The node nearest the origin along each arrow, under the pointer: its indices on the status bar are the
    // label's axis with the shown layer.
    const auto node_along = [](double direction) {
      int best = 0;
      double r_best = 0.0;
      for (int i = 1; i <= PT::D().Ref_Calc.NRef; ++i) {
        const double x = PT::D().Ref_XY(i, 1), y = PT::D().Ref_XY(i, 2), r = std::hypot(x, y);
        if (std::fabs(std::atan2(y, x) - direction) > 0.01 || (best > 0 && r >= r_best)) continue;
        best = i;
        r_best = r;
      }
      return best;
    };
    for (const auto& [label, direction] : {std::pair{legend[0].text, 0.0}, {legend[1].text, angle}}) {
      SCOPED_TRACE(label);
      const int node = node_along(direction);
      ASSERT_GT(node, 0);
      at_units(static_cast<double>(PT::D().Ref_XY(node, 1) * PT::V().Scale) + 1.0,
               static_cast<double>(PT::D().Ref_XY(node, 2) * PT::V().Scale) + 1.0);
      G::EVENTO_MOUSEMOVE();
      vx::rt::V3<int> axis{};
      axis(label == "a*" ? 1 : label == "b*" ? 2 : 3) = 1;
      axis(m) = PT::D().Layer(m);
      EXPECT_EQ(part_text(6), I::HKL_Statusbar_Text(axis));
    }
  }
}

TEST_F(RecivueMousePlane, ContourPointsOfTheNodesWindowAndTheirGriddingAsScipy) {
  load_peak();
  PT::V().View_Mode = 2;
  std::ifstream ref(recivue_test::data_dir() + "/contour/peak_201_griddata.txt");
  ASSERT_TRUE(ref.good());
  std::string line, key;
  std::getline(ref, line);  // the banner
  int taken = 0;
  ref >> key >> taken;
  double u1, v1, u2, v2;
  ref >> key >> u1 >> v1 >> u2 >> v2;
  const PL::Contour_Points pts = PL::Select_Contour_Points({2, 0, 1});
  ASSERT_EQ(static_cast<int>(pts.x.size()), taken);
  // A count beyond the records held (that of an angle file read after them) reads no further.
  PT::D().N_Ref_Points += 100;
  EXPECT_EQ(static_cast<int>(PL::Select_Contour_Points({2, 0, 1}).x.size()), taken);
  PT::D().N_Ref_Points -= 100;
  // The point at k = 0.05 is taken, the one at 0.0501 not.
  int edge = 0, beyond = 0;
  for (std::size_t i = 0; i < pts.x.size(); ++i) {
    edge += std::fabs(pts.x[i] - 2.013f) < 1e-5f && std::fabs(pts.y[i] - 1.017f) < 1e-5f ? 1 : 0;
    beyond += std::fabs(pts.x[i] - 1.987f) < 1e-5f && std::fabs(pts.y[i] - 0.983f) < 1e-5f ? 1 : 0;
  }
  EXPECT_EQ(edge, 1);
  EXPECT_EQ(beyond, 0);
  const PL::Contour_Frame f = PL::Contour_Frame_Of(pts);
  EXPECT_NEAR(f.x1, u1, 1e-5);
  EXPECT_NEAR(f.x2, u2, 1e-5);
  EXPECT_NEAR(f.y1, v1, 1e-5);
  EXPECT_NEAR(f.y2, v2, 1e-5);
  EXPECT_DOUBLE_EQ(f.dx, 0.2);  // a twentieth of the extent is 0.05
  EXPECT_DOUBLE_EQ(f.dy, 0.2);
  const std::vector<double> grid = PL::Grid_Contour_Points(pts, f);
  ASSERT_EQ(grid.size(), 2500u);
  const double range = f.z2 - f.z1;
  int compared = 0;
  for (int i, j; ref >> i >> j >> key;) {
    if (key == "nan") continue;
    ++compared;
    EXPECT_NEAR(grid[static_cast<std::size_t>(i + 50 * j)], std::stod(key), 0.05 * range) << i << " " << j;
  }
  EXPECT_EQ(compared, 2500);
  // Another view direction takes its own indices; a zone view none.
  PT::V().View_Mode = 4;
  EXPECT_TRUE(PL::Select_Contour_Points({2, 0, 1}).x.empty());
  EXPECT_EQ(PL::Contour_Title({-1, 0, 12}), "HKL -1  0  12");
}

TEST_F(RecivueMousePlane, RightClickDrawsTheMapTheDragTurnsOnlyTheSurfaceAndNoPointsSaySo) {
  load_peak();
  cubic_plane();
  PT::V().View_Mode = 2;
  recivue_test::loop().Click_Hkl = {2, 0, 1};
  recivue_test::loop().Hover_Hkl = {2, 0, 1};
  const double units[4] = {K::IGrInfoUnits(1), K::IGrInfoUnits(2), K::IGrInfoUnits(3), K::IGrInfoUnits(4)};
  at_units(0.0, 0.0, K::RightButton);
  G::EVENTO_MOUSEBUTDOWN();
  ASSERT_GT(PT::V().Contour_Handle, 0);
  const int handle = PT::V().Contour_Handle;
  EXPECT_GT(T::primitives(K::TargetWindow, handle).size(), 10u);
  EXPECT_EQ(T::window_widget(handle)->windowTitle().toStdString(), "HKL 2  0  1");
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(K::IGrInfoUnits(k + 1), units[k]) << "the main view's units stay";

  // A drag in the contour window: the angles by 2 a step, the azimuth kept within a turn, the elevation clamped.
  const std::size_t main_figures = T::primitives(K::TargetWindow, 0).size();
  const auto contour_msg = [&](float gx, float gy, int value1, int value2) {
    recivue_test::loop().Msg = K::Win_Message{};
    recivue_test::loop().Msg.win = handle;
    recivue_test::loop().Msg.gx = gx;
    recivue_test::loop().Msg.gy = gy;
    recivue_test::loop().Msg.value1 = value1;
    recivue_test::loop().Msg.value2 = value2;
  };
  contour_msg(0.5f, 0.5f, K::LeftButton, 0);
  G::EVENTO_MOUSEBUTDOWN();
  EXPECT_TRUE(PT::V().Mouse_Down);
  EXPECT_EQ(recivue_test::loop().Click_Hkl, (vx::rt::V3<int>{2, 0, 1}));
  struct Step {
    float azim, elev, gx, gy, want_azim, want_elev;
  };
  for (const Step& s : {Step{0.0f, 22.5f, 0.5f, 0.5f, -2.0f, 20.5f}, Step{360.0f, 45.0f, 0.6f, 0.6f, 2.0f, 45.0f},
                        Step{10.0f, 1.0f, 0.4f, 0.4f, 8.0f, 0.0f}}) {
    PT::V().Surf_Azim = s.azim;
    PT::V().Surf_Elev = s.elev;
    contour_msg(s.gx, s.gy, 0, K::MoveLeft);
    G::EVENTO_MOUSEMOVE();
    EXPECT_FLOAT_EQ(PT::V().Surf_Azim, s.want_azim);
    EXPECT_FLOAT_EQ(PT::V().Surf_Elev, s.want_elev);
  }
  EXPECT_EQ(recivue_test::loop().Hover_Hkl, (vx::rt::V3<int>{2, 0, 1}));
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).size(), main_figures);
  contour_msg(0.4f, 0.4f, K::LeftButton, 0);
  G::EVENTO_MOUSEBUTUP();
  EXPECT_FALSE(PT::V().Mouse_Down);

  // A node without measured points: the title and one line saying so, in the same window.
  PL::PLOT_CONTOUR({5, 0, -3});
  EXPECT_EQ(PT::V().Contour_Handle, handle);
  std::vector<std::string> texts;
  for (const auto& p : T::primitives(K::TargetWindow, handle))
    if (p.kind == "text") texts.push_back(p.text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "No measured points around HKL 5  0  -3");
  EXPECT_EQ(T::window_widget(handle)->windowTitle().toStdString(), "HKL 5  0  -3");
}

}  // namespace
