// The plane view as pixels of the main window: grid, node dots, absence rings, intensity classes, resolution circles.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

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

constexpr int Black = 0;
constexpr int White = P::Packed_Colour(255, 255, 255);
constexpr int Red = P::Packed_Colour(255, 0, 0);
constexpr int Blue = P::Packed_Colour(0, 0, 255);
constexpr int Magenta = P::Packed_Colour(255, 0, 255);

// Brings a picture's pixel into the packed form of the constants above and of the plot's own
// colours, so both compare as plain integers. The alpha part is dropped.
int packed(QRgb c) { return P::Packed_Colour(qRed(c), qGreen(c), qBlue(c)); }

// A cubic 5 A cell, d_min 1 A, the c* plane of the group given, drawn into an 800 x 600 window.
class RecivuePlaneDrawing : public ::testing::Test {
 protected:
  // The order matters: cell, group and d_min are set before the reflections of the plane are
  // listed, and the scale is worked out after that. Whoever changes the cell later has to repeat
  // the listing and the scaling.
  void SetUp() override {
    recivue_test::fresh_state();
    K::WindowOpen("plane", 800, 600);
    K::IGrSelect(K::TargetWindow, 0);
    // Width and height are asked from the drawing target, since the conversions to pixels divide
    // that area and not the size requested for the window.
    w_ = K::WInfoGrTarget(1);
    h_ = K::WInfoGrTarget(2);
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
    group("P 1");
    PT::D().Dmin = 1.0f;
    PT::V().Mode_2D = true;
    PT::V().View_Mode = 3;
    PT::V().Plane_Vec.fill(0.0f);
    PT::V().Plane_Vec(1, 1) = 1.0f;
    PT::V().Plane_Vec(2, 2) = 1.0f;
    RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, PT::D().Dmin);
    ASSERT_FALSE(PT::D().Input_Error);
    PL::SET_SCALE_LIMITS();
  }
  void TearDown() override {
    PT::V().Mode_2D = false;
    K::WindowClose();
  }
  // Changes the symmetry only. The list of nodes made in the set-up stays, so a different group
  // shows up in how the same nodes are drawn.
  void group(const char* symbol) { ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, PT::D().SpG); }
  // The pixel of a point given in reciprocal units.
  QPoint pixel(double x, double y) const {
    // The point is multiplied by the plot's scale and placed linearly between the limits of the
    // drawing units. Rows run downwards, so y is measured from the upper limit u4: a point at u4
    // falls in row 0, and one halfway between u1 and u3 in column w_/2. The limits are read at
    // each call and follow a changed scale.
    const double u1 = K::IGrInfoUnits(1), u2 = K::IGrInfoUnits(2), u3 = K::IGrInfoUnits(3), u4 = K::IGrInfoUnits(4);
    const double px = (x * static_cast<double>(PT::V().Scale) - u1) / (u3 - u1) * w_;
    const double py = (u4 - y * static_cast<double>(PT::V().Scale)) / (u4 - u2) * h_;
    return {static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))};
  }
  // The colour is found within a pixel of the point.
  bool near(const QImage& img, QPoint p, int rgb) const {
    // Looks at a block of 3 x 3 pixels, which absorbs the rounding of lines and centres. Pixels
    // outside the picture are skipped, so a point well off it gives false.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int x = p.x() + dx, y = p.y() + dy;
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && packed(img.pixel(x, y)) == rgb) return true;
      }
    return false;
  }
  QImage draw() {
    PL::DRAW_PLOT();
    return T::picture(K::TargetWindow, 0);
  }
  double w_ = 0, h_ = 0;
};

TEST_F(RecivuePlaneDrawing, TheGridLinesAndTheNodeDotsSitOnTheLattice) {
  EXPECT_FLOAT_EQ(PT::D().Mark_Size, 0.14f);
  PT::V().Plot_RecCell = true;
  const QImage img = draw();
  // Grid lines every 0.2 A^-1; the two edges from the origin blue.
  for (int k = -5; k <= 5; ++k) {
    // The lines through the origin are left out, because they carry the blue edges.
    if (k == 0) continue;
    // Each line is probed 0.1 off the axis, halfway between two lines of the other family, so the
    // colour found belongs to this line alone.
    EXPECT_TRUE(near(img, pixel(0.2 * k, 0.1), Red)) << k;
    EXPECT_TRUE(near(img, pixel(0.1, 0.2 * k), Red)) << k;
  }
  EXPECT_TRUE(near(img, pixel(0.1, 0.0), Blue));
  EXPECT_TRUE(near(img, pixel(0.0, 0.1), Blue));
  // The blue edge runs from the origin towards the positive side only; the same line at -0.1 must
  // not be blue.
  EXPECT_FALSE(near(img, pixel(-0.1, 0.0), Blue));
  // Between the lines: black.
  EXPECT_EQ(packed(img.pixel(pixel(0.3, 0.5))), Black);

  // With the grid off, the white dots are the only marks left to find on the black ground.
  PT::V().Plot_RecCell = false;
  const QImage nodes = draw();
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k) {
      // d_min 1 with a 5 Angstrom edge keeps h² + k² up to 25: (3,4) lies exactly on the limit and
      // is checked, (4,4) with 32 is not.
      if (h * h + k * k > 25 || (h == 0 && k == 0)) continue;
      EXPECT_TRUE(near(nodes, pixel(0.2 * h, 0.2 * k), White)) << h << " " << k;
      // The centre of each mesh, half a step of 0.2 away in both directions, has to stay empty.
      EXPECT_EQ(packed(nodes.pixel(pixel(0.2 * h + 0.1, 0.2 * k + 0.1))), Black) << h << " " << k;
    }
}

TEST_F(RecivuePlaneDrawing, AbsentNodesShowRingsOnTheZeroLayerOnly) {
  // The three screw axes extinguish h00 and 0k0 for odd indices, so (1,0) and (0,-3) are absent
  // while (2,0) is present.
  group("P 21 21 21");
  PT::V().Show_Absences = true;
  // The ring's radius in reciprocal units: 0.15 x 0.14 = 0.021, about a tenth of the node spacing
  // of 0.2. Probing that far to the right of a node lands on the ring.
  const double ring = 0.15 * static_cast<double>(PT::D().Mark_Size);
  const QImage zero = draw();
  for (const auto& [h, k] : std::vector<std::pair<int, int>>{{1, 0}, {-3, 0}, {0, 1}, {0, -3}}) {
    EXPECT_FALSE(near(zero, pixel(0.2 * h, 0.2 * k), White)) << h << " " << k;
    EXPECT_TRUE(near(zero, pixel(0.2 * h + ring, 0.2 * k), Magenta)) << h << " " << k;
  }
  // The control case: an even index shows the white dot and no ring at the same distance.
  EXPECT_TRUE(near(zero, pixel(0.4, 0.0), White));
  EXPECT_FALSE(near(zero, pixel(0.4 + ring, 0.0), Magenta));

  // One layer up the same positions stand for (1,0,1), (0,1,1) and (2,3,1), which the screw axes
  // don't extinguish.
  PT::D().Layer(3) = 1;
  const QImage one = draw();
  for (const auto& [h, k] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {2, 3}}) {
    EXPECT_TRUE(near(one, pixel(0.2 * h, 0.2 * k), White)) << h << " " << k;
    EXPECT_FALSE(near(one, pixel(0.2 * h + ring, 0.2 * k), Magenta)) << h << " " << k;
  }
  const auto& prims = T::primitives(K::TargetWindow, 0);
  ASSERT_FALSE(prims.empty());
  // The information line is the last thing drawn, so it is the last primitive, and it names the
  // layer.
  EXPECT_EQ(prims.back().text, "L= 1");
}

TEST_F(RecivuePlaneDrawing, ResolutionCircleThroughTheNearestNodeAndIntensityClasses) {
  // d = 1.5 A: the plane's nodes nearest are (3,1) at 1.58 A rather than (3,2) at 1.39 A.
  PT::V().Show_Res_Circles = true;
  PT::V().NRes_Circles = 1;
  PT::V().Res_Circle(1) = {Red, 1.5f};
  const QImage img = draw();
  // The expected radius is the length of node (3,1): sqrt(3² + 1²)/5 = 0.632. The typed 1.5 A
  // would give 1/1.5 = 0.667, which the last of the three checks excludes.
  const double r = std::sqrt(10.0) * 0.2;
  EXPECT_TRUE(near(img, pixel(r, 0.0), Red));
  EXPECT_TRUE(near(img, pixel(0.0, -r), Red));
  EXPECT_FALSE(near(img, pixel(2.0 / 3.0, 0.0), Red)) << "not at 1/d";
  PT::V().Show_Res_Circles = false;

  // Values 0 to 180 in steps of 10: 14 falls in class 1, 15 in class 2.
  ORVL_Reflection_Utilities::Allocate_Reflection_List(PT::D().Ref_Obs, 4);
  PT::D().Ref_Obs.NRef = 4;
  const int hkl[4][3] = {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  const float values[4] = {0.0f, 14.0f, 15.0f, 180.0f};
  // The list counts from 1 and the arrays from 0, hence s - 1. Fc = 1 plays its part only in the
  // difference at the end.
  for (int s = 1; s <= 4; ++s) {
    PT::D().Ref_Obs.Ref(s).H = {hkl[s - 1][0], hkl[s - 1][1], hkl[s - 1][2]};
    PT::D().Ref_Obs.Ref(s).Fo = values[s - 1];
    PT::D().Ref_Obs.Ref(s).Fc = 1.0f;
  }
  PT::V().Show_Obs = true;
  const QImage circles = draw();
  // Classes are steps of 10 rounded to the nearest: 14 gives 1.4 and class 1, 15 gives 1.5 and
  // class 2, and the maximum of 180 gives class 18.
  EXPECT_EQ(packed(circles.pixel(pixel(0.4, 0.0))), PT::V().Int_Colour(1));
  EXPECT_EQ(packed(circles.pixel(pixel(0.0, 0.2))), PT::V().Int_Colour(2));
  EXPECT_EQ(packed(circles.pixel(pixel(0.0, 0.4))), PT::V().Int_Colour(18));
  // Layer 1 matches only the reflections with l = 1, at the zero layer's node positions.
  PT::D().Ref_Obs.Ref(4).H = {0, 2, 1};
  PT::D().Layer(3) = 1;
  const QImage layer = draw();
  // The moved reflection (0,2,1) now shows where (0,2,0) stood before, because both project to the
  // same point of the plane.
  EXPECT_EQ(packed(layer.pixel(pixel(0.0, 0.4))), PT::V().Int_Colour(18));
  EXPECT_NE(packed(layer.pixel(pixel(0.4, 0.0))), PT::V().Int_Colour(1)) << "(2,0,0) is not in layer 1";
  PT::D().Layer(3) = 0;
  PT::V().Int_Kind = 2;
  PL::DRAW_PLOT();
  // The difference is written to the list while drawing, so it is read afterwards: 14 - 1 = 13.
  EXPECT_FLOAT_EQ(PT::D().Ref_Obs.Ref(2).AA, 13.0f) << "kind 2 keeps observed - calculated";
}

TEST_F(RecivuePlaneDrawing, TheLargestIntensityCirclesAtTheEdgesStayInsideTheFrame) {
  // A small cell: few nodes, each circle large beside the lattice's extent. The nodes farthest out along each axis
  // (|h|, |k| = 2 at d_min 1 A) hold the strongest reflections: their circles, of the largest class, touch the frame
  // at most.
  ORVL_Cell_Metrics::Set_Cell_Metrics({2.0f, 2.0f, 2.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
  // The set-up listed and scaled the 5 Angstrom cell, so both steps are repeated for the new one.
  // Node 2 of a 2 Angstrom edge lies at 2/2 = 1, exactly on the limit.
  RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, PT::D().Dmin);
  ASSERT_FALSE(PT::D().Input_Error);
  PL::SET_SCALE_LIMITS();
  const int hkl[5][3] = {{0, 2, 0}, {0, -2, 0}, {2, 0, 0}, {-2, 0, 0}, {1, 1, 0}};
  ORVL_Reflection_Utilities::Allocate_Reflection_List(PT::D().Ref_Obs, 5);
  PT::D().Ref_Obs.NRef = 5;
  for (int s = 1; s <= 5; ++s) {
    PT::D().Ref_Obs.Ref(s).H = {hkl[s - 1][0], hkl[s - 1][1], hkl[s - 1][2]};
    // The fifth reflection gets 0 to give the values a range; the other four then sit at its top
    // and fall into class 18.
    PT::D().Ref_Obs.Ref(s).Fo = s == 5 ? 0.0f : 100.0f;
  }
  PT::V().Show_Obs = true;
  (void)draw();
  int largest = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) {
    if (p.kind != "ellipse" || p.colour != PT::V().Int_Colour(18)) continue;
    ++largest;
    // An ellipse records its centre and then its radius in pixels. Half a pixel is allowed for
    // rounding at the frame.
    const double x = p.points[0], y = p.points[1], r = p.points[2];
    EXPECT_GE(x - r, -0.5) << "at " << x << ", " << y;
    EXPECT_LE(x + r, w_ + 0.5) << "at " << x << ", " << y;
    EXPECT_GE(y - r, -0.5) << "at " << x << ", " << y;
    EXPECT_LE(y + r, h_ + 0.5) << "at " << x << ", " << y;
  }
  // Makes sure that the loop really met the four circles, since its checks would pass unseen if no
  // primitive had this colour.
  EXPECT_EQ(largest, 4);
}

TEST_F(RecivuePlaneDrawing, NoFiniteScaleDrawsOnlyTheClearedAreaAndTheLine) {
  // The scale is set after the set-up has computed it, and drawing uses it as it stands. It
  // remains infinite for the later draws as well, where only the text is of interest.
  PT::V().Scale = std::numeric_limits<float>::infinity();
  PT::V().Plot_RecCell = true;
  PL::DRAW_PLOT();
  for (const auto& p : T::primitives(K::TargetWindow, 0)) EXPECT_TRUE(p.kind == "clear" || p.kind == "text") << p.kind;
  // The information line of a zone axis keeps the inner blanks of its fields; an unknown mode repeats the last line.
  PT::V().View_Mode = 4;
  PT::D().Zone.Zone_Axis = {1, 1, 0};
  PL::DRAW_PLOT();
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).back().text, "View [uvw]= 1   1   0");
  PT::V().View_Mode = 0;
  PL::DRAW_PLOT();
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).back().text, "View [uvw]= 1   1   0");
}

// Every node dot of a triclinic c* plane where gemmi's reciprocal metric puts it, to a pixel.
TEST_F(RecivuePlaneDrawing, TriclinicNodesLandWhereAnIndependentMetricPutsThem) {
  std::ifstream in(recivue_test::data_dir() + "/drawing/triclinic_c_star.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  // Each data row holds h and k followed by the node's x and y in reciprocal units.
  std::vector<std::array<double, 4>> ref;
  float cell[6] = {};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    if (line.rfind("cell", 0) == 0) {
      s >> word >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5];
    } else if (line.rfind("dmin", 0) == 0) {
      // Read straight into the shared data, so d_min is in place before the reflections are listed
      // below.
      s >> word >> PT::D().Dmin;
    } else {
      std::array<double, 4> r{};
      s >> r[0] >> r[1] >> r[2] >> r[3];
      ref.push_back(r);
    }
  }
  // Guards against a file that was read badly: with few or no rows the comparisons below would
  // prove little.
  ASSERT_GT(ref.size(), 50u);
  ORVL_Cell_Metrics::Set_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, PT::D().Cells(1));
  RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, PT::D().Dmin);
  ASSERT_FALSE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().Ref_Calc.NRef, static_cast<int>(ref.size()));
  PL::SET_SCALE_LIMITS();
  PL::DRAW_PLOT();
  std::vector<std::pair<double, double>> dots;
  for (const auto& p : T::primitives(K::TargetWindow, 0))
    if (p.kind == "ellipse" && p.colour == White) dots.emplace_back(p.points[0], p.points[1]);
  // Equal numbers together with a dot found for each reference row leave no room for stray dots
  // elsewhere.
  EXPECT_EQ(dots.size(), ref.size());
  const double u1 = K::IGrInfoUnits(1), u2 = K::IGrInfoUnits(2), u3 = K::IGrInfoUnits(3), u4 = K::IGrInfoUnits(4);
  const double sc = static_cast<double>(PT::V().Scale);
  for (const auto& r : ref) {
    // The same conversion as in pixel() but without cutting to whole pixels, because the recorded
    // centres are compared directly, to within one pixel in each direction.
    const double px = (r[2] * sc - u1) / (u3 - u1) * w_, py = (u4 - r[3] * sc) / (u4 - u2) * h_;
    const bool found = std::any_of(dots.begin(), dots.end(), [&](const auto& d) {
      return std::fabs(d.first - px) <= 1.0 && std::fabs(d.second - py) <= 1.0;
    });
    EXPECT_TRUE(found) << r[0] << " " << r[1];
  }
}

}  // namespace
