// The detector viewer's 3-D zone view under a virtual X server: the surface of a zone (too small, cut to the
// detector, rounded), the turn by a drag and the eye moved by the wheel through real input with the picture checked
// by pixels and from outside the program, and the ends of its loop: its close box, another window's, a right click.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"

namespace {

using namespace vanex_mode2d_test;
using Step = std::function<void()>;

// Matched as a part of the box's text with find, so words around it do not matter.
const char* Too_Small = "You need to increase the zone to PLOT";

// The zone's blue: well more blue than red or green, however it is lit.
long blue_pixels(const QImage& p) {
  // Each comparison adds 1 or 0. The margin of 40 leaves out greys, whose three channels are
  // equal, and weak tints.
  long n = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const QRgb c = p.pixel(x, y);
      n += qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 40;
    }
  return n;
}

// Counts pixels that differ at all, unlike kit_screen::differing, whose result the tests hold
// against a small fraction. Pictures of different size give one more than the pixels of the first,
// so a mismatch is never taken for equality.
long differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Drives the zone view from inside its own loop: the view does not return until something ends it,
// so a test queues its steps with user() first and then starts the view, by a drag or by a direct
// call.
class Mode2DZone : public ::testing::Test {
 protected:
  void SetUp() override {
    vanex_window_test::open_main_window();
    // The viewer's state, graph settings, instrument and detector settings outlive a test, so they
    // are put back before the window opens on them.
    Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
    for (int n = 1; n <= 3; ++n) D::Reset_Graph_Settings(n);
    IR::Reset_Instrm_Error();
    IR::Reset_Current_Instrm();
    IR::Current_Orient = IR::Instrm_Orientation{};
    SG::Detector_Settings = SG::Detector_Settings_Record{};
    IR::Instrument_Directory = detector_data();
    (void)D::Take_Zone_Passed_Close();
    D::Open_Mode2D_Window();
    T::settle();
  }
  void TearDown() override {
    // The idle callback holds this fixture's address and must not outlive it.
    D::Zone_View_Idle() = nullptr;
    (void)D::Take_Zone_Passed_Close();
    if (D::State().Zone_Window > 0) K::WindowCloseChild(D::State().Zone_Window);
    if (D::State().Viewer_Window > 0) K::WindowCloseChild(D::State().Viewer_Window);
    // -1 means no window. The handles are cleared after the closes, so that no later code takes a
    // closed window for an open one.
    Vanex_Test_Access::values<D::Mode2D_Record>().Viewer_Window = Vanex_Test_Access::values<D::Mode2D_Record>().Zone_Window =
        -1;
  }
  // The zone view's user: each step when no message waits, one per wait; the zone's close box once they are done.
  void user(std::vector<Step> steps) {
    steps_ = std::move(steps);
    k_ = 0;
    // A step's input is served before the next step runs, because this is called when no message
    // waits. A picture of what an input did therefore belongs in the following step.
    D::Zone_View_Idle() = [this] {
      T::settle();
      if (k_ < steps_.size()) {
        // The index moves on before the step runs, so k_ counts the steps started, including one
        // that ends the view.
        steps_[k_++]();
        return;
      }
      ASSERT_GT(D::State().Zone_Window, 0);
      T::close_window(D::State().Zone_Window);
    };
  }
  static void read_run() {
    choose_instrument("T4");
    folder_lists({{"000101", 101}});
    read_range(101, 101);
    ASSERT_TRUE(D::State().Runs_Loaded);
    D::Put_Panel();
    D::Toolbar_Command(D::Tool_Contour);
    T::settle();
    serve();
  }
  // Hands waiting messages to the viewer until the peek reports kind 0, which means none is left.
  static void serve() {
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      D::Mode2D_Message(itype, m);
    }
  }
  static void act(int kind, int button, float px, float py) {
    // Read anew at each call, since the map's limits and place can change between actions.
    const D::Graph_Settings_Record& r = D::Graph_Settings()(1);
    QWidget* area = T::area_widget(D::State().Window_2D);
    // From map coordinates to a fraction of the area: with limits 0 to 32 drawn between 0.1 and
    // 0.9, px = 16 gives 0.1 + 0.5 * 0.8 = 0.5, column 300 of an area 600 wide. The vertical
    // fraction is turned over below because widget rows count downwards.
    const double gx = r.plot_x1 + (px - r.plot_xmin) / (r.plot_xmax - r.plot_xmin) * (r.plot_x2 - r.plot_x1);
    const double gy = r.plot_y1 + (py - r.plot_ymin) / (r.plot_ymax - r.plot_ymin) * (r.plot_y2 - r.plot_y1);
    T::mouse(D::State().Window_2D, kind, button, static_cast<int>(std::lround(gx * area->width())),
             static_cast<int>(std::lround((1.0 - gy) * area->height())));
    serve();
  }
  // A rectangle or line drawn on the map; its release runs the zone view when the zone tool is chosen.
  static void drag(float ax, float ay, float bx, float by) {
    // Each action is served before the next is sent, so the viewer knows the corner of the press
    // when the move arrives.
    act(K::MouseButDown, K::LeftButton, ax, ay);
    act(K::MouseMove, K::LeftButton, bx, by);
    act(K::MouseButUp, K::LeftButton, bx, by);
  }
  static QImage zone_picture() { return T::picture(K::TargetWindow, D::State().Zone_Window); }
  // The steps are kept here because the view calls them after user() has returned; what they
  // capture by reference must live until the view ends.
  std::vector<Step> steps_;
  size_t k_ = 0;
};

TEST_F(Mode2DZone, TheSurfaceHasAFacetPerPixelSquareOfTheZoneCutToTheDetector) {
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  // The image is filled by hand, with no run read: a bump of height 10 at pixel (16, 16) on a
  // level of 10.
  s.Npix_X = s.Npix_Y = 32;
  s.Pixels_Per_Frame = 32 * 32;
  s.Frame_Image.allocate(32, 32);
  for (int y = 1; y <= 32; ++y)
    for (int x = 1; x <= 32; ++x)
      s.Frame_Image(x, y) = 10.0f + 10.0f * std::exp(-((x - 16.0f) * (x - 16.0f) + (y - 16.0f) * (y - 16.0f)) / 20.0f);
  struct Case {
    vx::rt::FVec<float, 4> limits;
    bool too_small;
    int vertices, facets, x1, x2, y1, y2;
  };
  // Limits are x from, x to, y from, y to. In the second case 9.5 rounds to 10 and 13.4 to 13: 4 x
  // 4 vertices and 3 x 3 facets. In the third, -5 and 40 are cut to 1 and 32, and 28.4 to 50
  // becomes 28 to 32: 32 columns by 5 rows.
  const Case cases[] = {
      {{10.0f, 12.0f, 10.0f, 12.0f}, true, 9, 0, 10, 12, 10, 12},
      {{9.5f, 13.4f, 9.5f, 13.4f}, false, 16, 9, 10, 13, 10, 13},  // halves away from zero
      {{-5.0f, 40.0f, 28.4f, 50.0f}, false, 32 * 5, 31 * 4, 1, 32, 28, 32},
      {{2.0f, 30.0f, 20.0f, 23.0f}, false, 29 * 4, 28 * 3, 2, 30, 20, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    int zone = 0;
    K::WindowOpenChild(zone, "3D Zone", 220, 280);
    s.Zone_Window = zone;
    s.Plot_Limits = c.limits;
    const size_t boxes = T::boxes().size();
    T::Model_Store store;
    QImage picture;
    // Taken while the view runs, as its window is gone when Zone_View_3D returns.
    user({[&] {
      store = T::model_store();
      picture = zone_picture();
    }});
    D::Zone_View_3D();
    if (c.too_small) {
      // The step never ran here, so the model is read after the call: its 9 vertices are stored
      // although no facet is.
      store = T::model_store();
      ASSERT_EQ(T::boxes().size(), boxes + 1);
      EXPECT_NE(T::last_box().text.find(Too_Small), std::string::npos);
      EXPECT_EQ(s.Zone_Window, zone) << "the window stays open, empty";
      EXPECT_EQ(k_, 0u) << "no loop";
      K::WindowCloseChild(zone);
      s.Zone_Window = -1;
    } else {
      EXPECT_EQ(T::boxes().size(), boxes);
      EXPECT_EQ(s.Zone_Window, -1) << "its close box ended the view";
      EXPECT_EQ(T::window_widget(zone), nullptr);
      EXPECT_GT(blue_pixels(picture), 0);
    }
    ASSERT_EQ(static_cast<int>(store.x.size()), c.vertices);
    EXPECT_EQ(static_cast<int>(store.facets.size()), c.facets);
    EXPECT_DOUBLE_EQ(store.x.front(), c.x1);
    EXPECT_DOUBLE_EQ(store.x.back(), c.x2);
    EXPECT_DOUBLE_EQ(store.y.front(), c.y1);
    EXPECT_DOUBLE_EQ(store.y.back(), c.y2);
    // Heights are the image's counts, unscaled.
    EXPECT_DOUBLE_EQ(store.z.back(), s.Frame_Image(c.x2, c.y2));
    if (!c.too_small) {
      const int n = c.x2 - c.x1 + 1;
      // Vertices are numbered from 1 along x first, n to a row. For n = 4 the first facet is 1, 2,
      // 6, 5, going round the square.
      EXPECT_EQ(store.facets.front().vertices, (std::vector<int>{1, 2, n + 2, n + 1}));
      EXPECT_EQ(store.facets.back().material, 1);
      ASSERT_FALSE(store.materials.empty());
      EXPECT_EQ(store.materials.front(), (std::pair<int, int>{1, 16711680}));
    }
  }
}

TEST_F(Mode2DZone, ADragTurnsTheViewTheWheelMovesTheEyeAndTheScreenShowsIt) {
  read_run();
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  D::Toolbar_Command(D::Tool_Zone);
  ASSERT_EQ(s.Select_Tool, 2);
  QImage start, turned, nearer, farther, screen;
  T::Model_Store first, after;
  QRect on_screen;
  user({[&] {
          start = zone_picture();
          first = T::model_store();
        },
        [&] {
          T::mouse(s.Zone_Window, K::MouseButDown, K::LeftButton, 110, 140);
          T::mouse(s.Zone_Window, K::MouseMove, K::LeftButton, 150, 120);
          T::mouse(s.Zone_Window, K::MouseButUp, K::LeftButton, 150, 120);
        },
        [&] {
          turned = zone_picture();
          after = T::model_store();
          T::wheel(s.Zone_Window, 3, 110, 140);
        },
        [&] {
          nearer = zone_picture();
          // More than undoes the 3 before it.
          T::wheel(s.Zone_Window, -6, 110, 140);
        },
        [&] {
          farther = zone_picture();
          // Without the tool the screen image stays null, and the comparison at the end is left
          // out.
          if (!kit_screen::tool_exists("import")) return;
          vanex_window_test::Scratch scratch;
          screen = kit_screen::screenshot(scratch.path("zone.png"));
          if (const char* keep = std::getenv("VX_ZONE_SCREENSHOT")) screen.save(keep);
          on_screen = kit_screen::on_screen(T::area_widget(s.Zone_Window));
        }});
  // Returns after all the steps and the closing have run, so the checks can follow it directly.
  // From 6 to 26 there are 21 pixels a side, hence 20 facets a side.
  drag(6.0f, 6.0f, 26.0f, 26.0f);
  EXPECT_EQ(s.Zone_Window, -1) << "its close box ended the view";
  EXPECT_EQ(s.Select_Tool, 2) << "the tool stays chosen";
  ASSERT_EQ(k_, 5u);
  EXPECT_EQ(first.x.size(), 21u * 21u);
  EXPECT_EQ(first.facets.size(), 20u * 20u);
  EXPECT_GT(blue_pixels(start), 50);
  EXPECT_GT(differing(start, turned), 50) << "the drag turns the view";
  EXPECT_EQ(after.x, first.x);
  EXPECT_EQ(after.z, first.z) << "the model stays as it was built";
  EXPECT_EQ(after.facets.size(), first.facets.size());
  EXPECT_GT(differing(turned, nearer), 50) << "the wheel moves the eye";
  EXPECT_GT(differing(nearer, farther), 50);
  if (!screen.isNull()) {
    ASSERT_EQ(on_screen.size(), farther.size());
    EXPECT_LT(kit_screen::differing(screen, on_screen, farther), 0.01) << "the screen shows the last frame";
  }
}

TEST_F(Mode2DZone, AnotherWindowsCloseRequestOrARightClickEndsTheView) {
  read_run();
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  D::Toolbar_Command(D::Tool_Section);
  // With the section tool chosen, the same drag draws a line and opens the section window.
  drag(4.0f, 4.0f, 28.0f, 28.0f);
  const int section = s.Section_Window;
  ASSERT_GT(section, 0);
  D::Toolbar_Command(D::Tool_Zone);
  // The second step must not be reached: the close request for the section window has to end the
  // view first.
  user({[&] { T::close_window(section); }, [] { FAIL() << "the loop ran on"; }});
  drag(6.0f, 6.0f, 20.0f, 20.0f);
  EXPECT_EQ(k_, 1u);
  EXPECT_EQ(s.Zone_Window, -1);
  ASSERT_TRUE(D::Zone_Passed_Close().has_value());
  // Looks at the request without removing it; the Take call below empties it.
  EXPECT_EQ(D::Zone_Passed_Close()->win, section);
  // The viewer's loop serves the request that ended the view: the section window closes, the viewer stays.
  const K::Win_Message passed = *D::Take_Zone_Passed_Close();
  EXPECT_FALSE(D::Mode2D_Message(K::CloseRequest, passed));
  EXPECT_EQ(s.Section_Window, -1);
  EXPECT_GT(s.Viewer_Window, 0);
  // A right click in the zone window closes it while its view runs; the next rectangle opens it again.
  user({[&] { T::mouse(s.Zone_Window, K::MouseButDown, K::RightButton, 50, 50); },
        [] { FAIL() << "the loop ran on"; }});
  drag(6.0f, 6.0f, 20.0f, 20.0f);
  EXPECT_EQ(s.Zone_Window, -1);
  // A right click on the zone window itself leaves nothing to pass on.
  EXPECT_FALSE(D::Zone_Passed_Close().has_value());
  EXPECT_FALSE(T::message_enabled(K::MouseButUp));
  // With no steps, the first wait already presses the close box.
  user({});
  drag(8.0f, 8.0f, 20.0f, 20.0f);
  EXPECT_EQ(k_, 0u);
  EXPECT_EQ(s.Zone_Window, -1) << "closed by its close box";
  // A zone too small to draw leaves its window open and empty; a frame move closes it.
  const size_t boxes = T::boxes().size();
  // Pixels 10 to 12 are 3 a side, the size refused in the surface test.
  drag(10.0f, 10.0f, 12.0f, 12.0f);
  ASSERT_EQ(T::boxes().size(), boxes + 1);
  EXPECT_NE(T::last_box().text.find(Too_Small), std::string::npos);
  const int zone = s.Zone_Window;
  ASSERT_GT(zone, 0);
  D::Numor_Panel_Button(D::Button_First_Frame);
  EXPECT_EQ(s.Zone_Window, -1);
  EXPECT_EQ(T::window_widget(zone), nullptr);
}

}  // namespace
