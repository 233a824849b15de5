// The view's mouse operations (trackball points and turns, the pan) and the orientation quaternions, the product
// against scipy's composition of rotations; no OpenGL target is bound.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "draw/Strucvue_View.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"
#include "Strucvue_Main.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Strucvue_Main::Session& session = strucvue_test::session();
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

namespace OR = Strucvue_Orientation;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;
using V3 = vx::rt::V3<float>;
using Q = OR::Quaternion;

TEST(SceneTrackball, PointsOfTheWindowOnTheSphere) {
  struct Case {
    int px, py, width, height;
    V3 p;
  };
  const float r = 0.70710678f;
  const Case cases[] = {
      {200, 150, 400, 300, {0, 0, 1}},          // the centre
      {400, 0, 400, 300, {r, r, 0}},            // top right corner, normalised
      {-5, 150, 400, 300, {-1, 0, 0}},          // left of the window
      {200, -7, 400, 300, {0, 1, 0}},           // above it
      {100000, 150, 400, 300, {1, 0, 0}},       // far right
      {200, 100000, 400, 300, {0, -1, 0}},      // far below
      {-2000000000, 2000000000, 400, 300, {-r, -r, 0}},
      {300, 150, 400, 300, {0.5f, 0, 0.8660254f}},
  };
  for (const Case& c : cases) {
    V3 p{9, 9, 9};
    VW::trackball_point(c.px, c.py, c.width, c.height, p);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(p(i), c.p(i), 1e-5f) << c.px << ", " << c.py << " component " << i;
  }
  // A field of no size gives a finite point.
  V3 p;
  VW::trackball_point(5, 5, 0, 0, p);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(p(i))) << i;
}

TEST(SceneTrackball, TurnsBetweenTwoPoints) {
  Q q;
  VW::trackball_rotation(V3{0.3f, 0.4f, 0.866f}, V3{0.3f, 0.4f, 0.866f}, q);
  EXPECT_EQ(q, (Q{1, 0, 0, 0}));
  // From (0, 0, 1) to (1, 0, 0): d = sqrt 2, 112.5 d = 159.1 degrees about +y.
  VW::trackball_rotation(V3{0, 0, 1}, V3{1, 0, 0}, q);
  const double angle = 2.0 * std::acos(static_cast<double>(q(1))) * 180.0 / 3.14159265358979323846;
  EXPECT_NEAR(angle, 159.099, 0.01);
  EXPECT_NEAR(q(2), 0.0f, 1e-6f);
  EXPECT_NEAR(q(4), 0.0f, 1e-6f);
  EXPECT_GT(q(3), 0.0f);
  EXPECT_NEAR(q(1) * q(1) + q(3) * q(3), 1.0f, 1e-6f);
  // Opposite points are apart but span no axis: no turn, never a NaN.
  VW::trackball_rotation(V3{1, 0, 0}, V3{-1, 0, 0}, q);
  EXPECT_EQ(q, (Q{1, 0, 0, 0}));
}

TEST(SceneTrackball, TheDragPansAndTheViewTakesTheOrientationAsAUnitQuaternion) {
  display.view = VW::View_State{};
  VW::pan_view(display, 10, 10, 25, 4);
  EXPECT_EQ(display.view.pan_x, 15);
  EXPECT_EQ(display.view.pan_y, 6);

  // Twice the 90 degree turn about z, and quaternions of no length or no value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Q q;
    float m11, m21;  // the turned x axis
  };
  const Case cases[] = {{{1.4142136f, 0, 0, 1.4142136f}, 0, 1}, {{0, 0, 0, 0}, 1, 0}, {{nan, 0, 0, 1}, 1, 0}};
  for (const Case& c : cases) {
    scene.view_quaternion = c.q;
    Strucvue_Main::rebuild_view_rotation(session);
    EXPECT_NEAR(display.view.rotation(1), c.m11, 1e-6f) << c.q(1);
    EXPECT_NEAR(display.view.rotation(2), c.m21, 1e-6f) << c.q(1);
    for (int i = 1; i <= 16; ++i) EXPECT_TRUE(std::isfinite(display.view.rotation(i))) << i;
  }
  scene.view_quaternion = Q{1, 0, 0, 0};
  display.view = VW::View_State{};
}

TEST(SceneQuaternions, TheProductComposesFirstQThenPAsScipyDoes) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/quaternion_products_scipy.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Q p, q, want;
    for (int i = 1; i <= 4; ++i) s >> p(i);
    for (int i = 1; i <= 4; ++i) s >> q(i);
    for (int i = 1; i <= 4; ++i) s >> want(i);
    ASSERT_FALSE(s.fail()) << line;
    ++rows;
    Q got = OR::quaternion_product(p, q);
    if (got(1) < 0.0f)
      for (int i = 1; i <= 4; ++i) got(i) = -got(i);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(got(i), want(i), 1e-6f) << line << " component " << i;
  }
  EXPECT_EQ(rows, 50);
}

TEST(SceneQuaternions, TheTurnAboutAnAxis) {
  struct Case {
    float angle;
    V3 axis;
    Q q;
  };
  const float h = 0.70710678f;
  const Case cases[] = {
      {180, {0, 0, 2}, {0, 0, 0, 1}},        {90, {0, 0, 0}, {1, 0, 0, 0}},
      {90, {0, 0, 1e-9f}, {1, 0, 0, 0}},     {90, {3, 0, 0}, {h, h, 0, 0}},
      {-90, {0, 5, 0}, {h, 0, -h, 0}},       {360, {1, 1, 1}, {-1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Q q = OR::axis_angle_quaternion(c.angle, c.axis);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(q(i), c.q(i), 1e-6f) << c.angle << " component " << i;
  }
}

}  // namespace
