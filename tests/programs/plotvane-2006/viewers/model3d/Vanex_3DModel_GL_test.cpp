// The 3-D model window under a virtual X server, opened on a grid of pattern files loaded through the data layer and
// driven through the seam as a user drives it: its opening state, the render methods' frames, turning by the mouse
// and the turntable, the wheel, the light, observer and scale dialogs with their pictures, the information and
// About boxes, the model file and the print, the colours, the web site, and leaving back to the main window's mode.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_profile_store.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"
#include "rt/stop.hpp"
#include "vanex_data_files.hpp"
#include "vanex_main.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_plot_pending.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace M = vanex_3dmodel;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
using Step = std::function<void()>;

const std::string Profiles = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/profiles/";

// Acts once the dialog shows (its modal loop runs meanwhile).
void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  // Looks again every millisecond, up to 5000 times, and then gives up without calling act. The
  // values are captured by copy because this call has returned before the timer fires. It must be
  // armed before the command that opens a modal dialog, since that command does not return while
  // the dialog is up.
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = T::dialog_widget(dialog);
    if (d && d->isVisible()) {
      act();
    } else if (tries > 0) {
      when_shown(dialog, act, tries - 1);
    }
  });
}

// A message of the model window at a place of its drawing area; a move holds the left button.
K::Win_Message to_window(double gx, double gy, int button = 0) {
  // The place is given in fractions of the drawing area, 0 to 1, with y growing upwards. The
  // button goes in value1: the left button for a press, or a wheel code for a turn of the wheel.
  K::Win_Message m;
  m.win = M::State().Model_Window;
  m.value1 = button;
  m.value2 = K::MoveLeft;
  m.gx = static_cast<float>(gx);
  m.gy = static_cast<float>(gy);
  return m;
}

// The message names the field but not its new value, so the trackbar has to be set before this is
// injected.
K::Win_Message field_move(int dialog, int field) {
  K::Win_Message m;
  m.win = dialog;
  m.dialog = true;
  m.value1 = field;
  m.value2 = field;
  return m;
}

// The centres of a picture's filled circles of a colour, in the picture's units (0 .. 300 across, 0 .. 100 up).
std::vector<std::pair<double, double>> markers(int bitmap, int colour) {
  std::vector<std::pair<double, double>> at;
  for (const T::Primitive_Record& r : T::primitives(K::TargetBitmap, bitmap)) {
    if (r.kind != "ellipse" || r.fill != K::FillSolid || r.colour != colour) continue;
    // The record holds pixels, so the bitmap is selected and the picture's units set up before the
    // conversion.
    K::IGrSelect(K::TargetBitmap, bitmap);
    K::IGrArea(0, 0, 1, 1);
    K::IGrUnits(0, 0, M::Picture_Width, M::Picture_Height);
    double x = 0, y = 0;
    K::IGrUnitsFromPixels(r.points[0], r.points[1], x, y);
    at.emplace_back(x, y);
  }
  // Puts the model window back as drawing target; otherwise what is drawn next would go to the
  // dialog's bitmap.
  K::IGrSelect(K::TargetWindow, M::State().Model_Window);
  return at;
}

// Only trailing blanks are cut, so expected texts keep the leading ones of the number's fixed
// width, as in "    8.49".
std::string field_text(int dialog, int field) {
  K::WDialogSelect(dialog);
  vx::rt::Text<40> t;
  K::WDialogGetString(field, vx::rt::TextRef(t));
  return t.trimmed();
}

long differing(const QImage& a, const QImage& b) {
  // Pictures of different size give one more than the number of pixels, so they fail each check
  // that sets an upper limit.
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Each test starts with ten loaded profiles, a grid made of them and the mode "multi".
// Model3D_Main does not return before the window is left, so tests act through its idle hook,
// mostly by way of run().
class Model3DWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    vanex_window_test::open_main_window();
    vanex_initialize::init_configure();
    ASSERT_EQ(vanex_configuration::State().OS_Tag.trimmed(), "LINU");
    // Opening the window keeps the step and the colours of the last time, so values left by an
    // earlier test are overwritten here.
    Vanex_Test_Access::values<M::Model3D_Record>().rotation_step = 4.0f;
    Vanex_Test_Access::values<M::Model3D_Record>().model_colour = M::Rgb(160, 50, 192);
    Vanex_Test_Access::values<M::Model3D_Record>().edge_colour = 0;
    Vanex_Test_Access::values<M::Model3D_Record>().dragging = false;
    Vanex_Test_Access::values<M::Model3D_Record>().Model_File_Name = "";
    // Numbers below 10 get a leading zero: grid_rise_01.xy to grid_rise_10.xy.
    for (int j = 1; j <= 10; ++j)
      vanex_data_files::Open_Data_Files(Profiles + "grid_rise_" + (j < 10 ? "0" : "") + std::to_string(j) + ".xy");
    ASSERT_EQ(P::Store().nperfiles, 10);
    WC::Set_Mode_Multi();
    make_grid();
  }
  void TearDown() override {
    // The hook may refer to locals of a test that has ended, and a turntable started by a test
    // must not tick into the next one.
    Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = nullptr;
    K::WMessageTimer(0, M::Animation_Timer);
    // Profiles left loaded would add to the ten of the next SetUp and break its count.
    P::Clear_All_Profiles();
  }
  static void make_grid() {
    // Starts as true, so a call that never sets the flag counts as a failure. The grid spans 12.0
    // to 25.3 over profiles 1 to 10.
    bool failed = true;
    vx::rt::Text<200> message;
    G::Make_Grid_Data(P::Loaded(), 12.0f, 25.3f, 1, 10, failed, vx::rt::TextRef(message));
    ASSERT_FALSE(failed) << message.trimmed();
  }
  // Opens the window and runs each step when no message waits, one step per wait; then leaves by "Exit".
  void run(std::vector<Step> steps) {
    size_t k = 0;
    int spins = 0;
    // One step per wait lets the window serve what a step injected or triggered before the next
    // step looks at it. That is why the tests act in one step and check in the following one.
    Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = [&] {
      if (k < steps.size()) {
        steps[k++]();
        return;
      }
      // The first wait after the last step asks for Exit, the later ones let events through. After
      // 2000 of them an exception ends the run, so a window that does not close is a failure and
      // not a hang.
      if (spins++ == 0 && M::State().Model_Window >= 0) {
        T::trigger_menu(M::Cmd_Exit, M::State().Model_Window);
        return;
      }
      T::settle();
      if (spins > 2000) throw std::runtime_error("the 3-D model window did not close");
    };
    M::Model3D_Main();
    Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = nullptr;
    // Fewer steps than given means that the window closed before the script was through.
    EXPECT_EQ(k, steps.size());
  }
  // copy() makes the image independent of the window, so later drawing does not change a frame
  // that a test has kept.
  QImage frame() { return T::picture(K::TargetWindow, M::State().Model_Window).copy(); }
  // The same model drawn by the kit's renderer alone with the window's light, eye and method, at the frame's size.
  QImage kit_frame(int method, QSize size) {
    // Serves as the reference for frame(): the model in the kit's store is drawn once more into a
    // bitmap of the same size. The bitmap must be selected before the light, eye and method are
    // set.
    int bmp = 0;
    K::WBitmapCreate(bmp, size.width(), size.height());
    K::WglSelect(K::TargetBitmap, bmp);
    K::IGrColourN(M::State().edge_colour);
    K::W3dLight(M::State().light_position[0], M::State().light_position[1], M::State().light_position[2]);
    K::W3dEye(M::State().eye_position[0], M::State().eye_position[1], M::State().eye_position[2], 0, 0, 0);
    K::W3dRender(method);
    K::WglSwapBuffers();
    // The image is copied before the bitmap is destroyed, and the model window is made the drawing
    // target again in between.
    QImage img = T::picture(K::TargetBitmap, bmp).copy();
    K::WglSelect(K::TargetWindow, M::State().Model_Window);
    K::WBitmapDestroy(bmp);
    return img;
  }
};

TEST_F(Model3DWindow, OpensWithItsStateAndLeavesToTheMainWindowsMode) {
  // Drops the calls recorded while the fixture set up, so those counted below come from this
  // window.
  vanex_plot_pending::Clear_Calls();
  run({[&] {
    ASSERT_GE(M::State().Model_Window, 1);
    EXPECT_EQ(T::window_widget(M::State().Model_Window)->windowTitle().toStdString(), "Plotvane-2006 Version: 0.50");
    EXPECT_EQ(T::window_widget(M::State().Model_Window)->width(), 800);
    QWidget* part5 = T::status_part(M::State().Model_Window, 5);
    ASSERT_NE(part5, nullptr);
    EXPECT_EQ(part5->property("text").toString().toStdString(), "Model 3D");
    EXPECT_EQ(K::WMenuGetState(M::Cmd_Hidden_Lines, K::ItemEnabled), 0);
    EXPECT_EQ(K::WMenuGetState(M::Cmd_Phong, K::ItemEnabled), 0);
    EXPECT_EQ(K::WMenuGetState(M::Cmd_Gouraud, K::ItemEnabled), 1);
    // Exactly one of the six render commands carries the check mark, the one at index 4.
    for (int m = 0; m < 6; ++m) EXPECT_EQ(K::WMenuGetState(M::Render_Commands[m], K::ItemChecked), m == 4) << m;
    EXPECT_EQ(M::State().render_method, 4);
    // The eye stands 20 away at rotation -45 and elevation 22.5: y = 20 sin 22.5 = 7.6537, and the
    // level part 20 cos 22.5 = 18.4776 gives x = -13.0656 and z = 13.0656. The light, 12 away at
    // rotation 0 and elevation 45, has y = z = 12 sin 45 = 8.4853.
    const float eye[3] = {-13.0656f, 7.6537f, 13.0656f}, light[3] = {0.0f, 8.4853f, 8.4853f};
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(M::State().eye_position[c], eye[c], 1e-4);
      EXPECT_NEAR(M::State().light_position[c], light[c], 1e-4);
    }
    // The surface drawn lit and smooth in front of the grey background.
    const QImage f = frame();
    ASSERT_FALSE(f.isNull());
    // A pixel near the corner lies outside the surface and shows the background.
    EXPECT_EQ(QColor(f.pixel(2, 2)), QColor(192, 192, 192));
    // One pixel in a thousand may differ between the window's frame and the reference.
    EXPECT_LE(differing(f, kit_frame(4, f.size())), f.width() * f.height() / 1000);
  }});
  // -1 stands for no model window; the model handle does not use 0 for this.
  EXPECT_EQ(M::State().Model_Window, -1);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_GE(vanex_plot_pending::Calls("Plot_Current_Mode"), 1);
  EXPECT_GE(vanex_plot_pending::Calls("plot_graph2d"), 1);
}

// The main window's "OpenGL 3D model" button: the grid of the chosen profiles first, then the window, then the main
// window redrawn in its mode by the window's own leaving (the command adds no redraw of its own).
TEST_F(Model3DWindow, TheMainWindowsButtonBuildsTheGridAndOpensTheWindow) {
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_First = 3;
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_Last = 10;
  Vanex_Test_Access::shared().Plot_Xmin = 12.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 25.3f;
  // Removes the grid made in SetUp, so the grid found once the window is open must come from the
  // button's command.
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z.deallocate();
  vanex_plot_pending::Clear_Calls();
  int grid_profiles = 0;
  Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = [&] {
    // The hook may be called before the window exists; it then waits for the next call.
    if (M::State().Model_Window < 0) return;
    grid_profiles = G::State().Grid_Z.extent(2);
    T::trigger_menu(M::Cmd_Exit, M::State().Model_Window);
    Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = [] { T::settle(); };
  };
  ASSERT_TRUE(T::click_toolbar(40022));
  // The click has only queued a command. Starting at -1 enters the loop, which runs until the
  // queue gives 0 and passes on commands alone.
  for (int itype = -1; itype != 0;) {
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == K::CommandRequested) vanex_main::Dispatch_Message(itype, m);
  }
  Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = nullptr;
  // Profiles 3 to 10 make eight; the grid of SetUp had ten.
  EXPECT_EQ(grid_profiles, 8);
  EXPECT_EQ(vanex_plot_pending::Calls("Model3D_Main"), 1);
  EXPECT_EQ(M::State().Model_Window, -1);
  EXPECT_EQ(K::WInfoWindowCurrent(), 0);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  // Exactly one call: a redraw added by the command after the window's own would make it two.
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_Current_Mode"), 1);
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_ReMake"), 0);
}

TEST_F(Model3DWindow, LeavesToTheStackedSurfaceItCameFrom) {
  // The grid is made again under the new mode before the window opens. With no steps, run() opens
  // the window and leaves at once.
  WC::Set_Mode_Graph3dSurf();
  make_grid();
  vanex_plot_pending::Clear_Calls();
  run({});
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "graph3dsurf");
  EXPECT_GE(vanex_plot_pending::Calls("Draw_Surface3D"), 1);
}

// The main window offers the command only in "multi" and the stacked views: another mode at leaving is a fault.
TEST_F(Model3DWindow, AnUnexpectedModeAtLeavingStopsTheProgram) {
  Vanex_Test_Access::shared().Plot_Mode = "single";
  try {
    // The stop passes through run() as an exception and skips the line there that clears the idle
    // hook. The hook would still refer to run()'s dead locals, so it is cleared after the catch.
    run({});
    ADD_FAILURE() << "no stop";
  } catch (const vx::rt::Stop_Request& s) {
    EXPECT_EQ(s.message(), "Fault: /vanex_3dmodel/Model3D_Main/019");
  }
  Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = nullptr;
  // The window is already closed when the stop is raised.
  EXPECT_EQ(M::State().Model_Window, -1);
}

// A grid the store cannot hold as a surface is said in one box and the window closes back to the main window at
// once, its mode set again.
TEST_F(Model3DWindow, AGridThatCannotBeBuiltClosesTheWindow) {
  // A single x value gives one point per profile, and such a grid spans no facet.
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_X.allocate(1);
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z.allocate(1, 10);
  vanex_plot_pending::Clear_Calls();
  // The hook throws, so the test also shows that the window closes without waiting for the user
  // once.
  Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = [] { throw std::runtime_error("the window waited"); };
  M::Model3D_Main();
  Vanex_Test_Access::values<M::Model3D_Record>().Model3D_Idle = nullptr;
  EXPECT_EQ(T::last_box().text, "Model too large for the 3-D window");
  EXPECT_EQ(M::State().Model_Window, -1);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_GE(vanex_plot_pending::Calls("Plot_Current_Mode"), 1);
}

// Each render method's frame is the kit's frame of that method; one check mark follows the choice.
TEST_F(Model3DWindow, TheRenderMethodsGiveTheKitsFrames) {
  std::vector<Step> steps;
  // Indexed by render method. Entries 1 and 5 stay empty, since those methods are not run here.
  std::vector<QImage> frames(6);
  for (const int m : {0, 2, 3, 4}) {
    // The menu choice is served by the window's loop, so its effect is checked in a step of its
    // own.
    steps.push_back([m] { T::trigger_menu(M::Render_Commands[m], M::State().Model_Window); });
    steps.push_back([&, m] {
      EXPECT_EQ(M::State().render_method, m);
      for (int c = 0; c < 6; ++c) EXPECT_EQ(K::WMenuGetState(M::Render_Commands[c], K::ItemChecked), c == m) << c;
      frames[static_cast<size_t>(m)] = frame();
      EXPECT_LE(differing(frames[static_cast<size_t>(m)], kit_frame(m, frames[static_cast<size_t>(m)].size())),
                frames[static_cast<size_t>(m)].width() * frames[static_cast<size_t>(m)].height() / 1000)
          << m;
    });
  }
  run(steps);
  // Matching the kit's frames would prove little if the methods drew alike, so neighbours must
  // differ too. The last pair differs less than the others and gets a lower limit.
  EXPECT_GT(differing(frames[0], frames[2]), 1000);
  EXPECT_GT(differing(frames[2], frames[3]), 1000);
  EXPECT_GT(differing(frames[3], frames[4]), 100);
}

TEST_F(Model3DWindow, TurningByTheMouseTheWheelAndTheTurntable) {
  run({
      // Across the whole width: 180 degrees; across the whole height: 180 degrees of elevation, held at 89.9.
      [] {
        // From x = 1 to 0 is the whole width leftwards and adds 180 degrees: -45 becomes 135. The
        // way up takes 180 from 22.5, which is held at -89.9.
        T::inject(K::MouseButDown, to_window(1.0, 0.0, K::LeftButton));
        T::inject(K::MouseMove, to_window(0.0, 1.0));
      },
      [] {
        EXPECT_TRUE(M::State().dragging);
        EXPECT_NEAR(M::State().observer_rotation, 135.0f, 1e-4);
        EXPECT_FLOAT_EQ(M::State().observer_elevation, -89.9f);  // the pointer went up the window
        EXPECT_TRUE(T::message_enabled(K::MouseButUp));
        // Back down adds 180 to -89.9, which makes 90.1 and is held at 89.9. The drag is measured
        // from the last position, not from the press.
        T::inject(K::MouseMove, to_window(0.0, 0.0));
      },
      [] {
        EXPECT_FLOAT_EQ(M::State().observer_elevation, 89.9f);
        // 170 turned on by 20 degrees wraps to -170.
        Vanex_Test_Access::values<M::Model3D_Record>().observer_rotation = 170.0f;
        // 20/180 of the width to the left adds 20 degrees: 170 becomes 190, written as -170.
        T::inject(K::MouseMove, to_window(-20.0 / 180.0, 0.0));
      },
      [] {
        EXPECT_NEAR(M::State().observer_rotation, -170.0f, 1e-3);
        // The whole-number copy follows by cutting off decimals. Both sides use the same cast, so
        // a rotation a little off -170 does not upset the comparison.
        EXPECT_EQ(M::State().track_observer_rotation, static_cast<int>(M::State().observer_rotation));
        T::inject(K::MouseButUp, to_window(0.0, 0.0, K::LeftButton));
      },
      [] {
        EXPECT_FALSE(M::State().dragging);
        EXPECT_FALSE(T::message_enabled(K::MouseButUp));
        T::inject(K::MouseMove, to_window(0.5, 0.5));
      },
      [] {
        EXPECT_NEAR(M::State().observer_rotation, -170.0f, 1e-3);  // no drag without the button
        // The turntable past 180 starts again at -180 plus the step.
        Vanex_Test_Access::values<M::Model3D_Record>().observer_rotation = 178.0f;
        Vanex_Test_Access::values<M::Model3D_Record>().rotation_step = 5.0f;
        K::Win_Message tick;
        tick.win = 12345;  // whatever window it names
        tick.value1 = M::Animation_Timer;
        T::inject(K::TimerExpired, tick);
      },
      [] {
        // 178 + 5 passes 180, and the result is -180 + 5 = -175, not the -177 that taking off 360
        // would give. The drag wraps in the other way.
        EXPECT_FLOAT_EQ(M::State().observer_rotation, -175.0f);
        // "Anti Clockwise" before "Play": the play's step is positive.
        T::trigger_menu(M::Cmd_Anti_Clockwise, M::State().Model_Window);
      },
      [] {
        EXPECT_FLOAT_EQ(M::State().rotation_step, -5.0f);
        T::trigger_menu(M::Cmd_Play_Low, M::State().Model_Window);
      },
      [] {
        // Play sets its own step of 1, whatever size and sign stood before. Stop and then
        // Clockwise leave that step as it is.
        EXPECT_FLOAT_EQ(M::State().rotation_step, 1.0f);
        T::trigger_menu(M::Cmd_Stop, M::State().Model_Window);
        T::trigger_menu(M::Cmd_Clockwise, M::State().Model_Window);
      },
      [] {
        EXPECT_FLOAT_EQ(M::State().rotation_step, 1.0f);
        for (int k = 0; k < 15; ++k) T::inject(K::MouseButDown, to_window(0.5, 0.5, K::WheelNearer));
      },
      [] {
        // The nearer turn of the wheel raises the distance, from 20 up to its limit of 30; the
        // farther turn lowers it to the limit of 2. The eye position follows, as its length shows.
        EXPECT_FLOAT_EQ(M::State().observer_distance, 30.0f);
        const double d = std::hypot(M::State().eye_position[0], M::State().eye_position[1], M::State().eye_position[2]);
        EXPECT_NEAR(d, 30.0, 1e-4);
        for (int k = 0; k < 40; ++k) T::inject(K::MouseButDown, to_window(0.5, 0.5, K::WheelFarther));
      },
      [] {
        EXPECT_FLOAT_EQ(M::State().observer_distance, 2.0f);
        // An expose redraws the present method.
        Vanex_Test_Access::values<M::Model3D_Record>().render_method = 0;
        K::Win_Message m = to_window(0, 0);
        T::inject(K::Expose, m);
      },
      [&] {
        const QImage f = frame();
        EXPECT_LE(differing(f, kit_frame(0, f.size())), f.width() * f.height() / 1000);
        Vanex_Test_Access::values<M::Model3D_Record>().render_method = 2;
        K::Win_Message m = to_window(0, 0);
        T::inject(K::Resize, m);
      },
      [&] {
        const QImage f = frame();
        EXPECT_LE(differing(f, kit_frame(2, f.size())), f.width() * f.height() / 1000);
        // The same drag by the real pointer, across the whole drawing area from right to left.
        Vanex_Test_Access::values<M::Model3D_Record>().observer_rotation = -45.0f;
        Vanex_Test_Access::values<M::Model3D_Record>().observer_elevation = 22.5f;
        const int w = K::WInfoWindow(M::State().Model_Window, 1), h = K::WInfoWindow(M::State().Model_Window, 2);
        T::mouse(M::State().Model_Window, K::MouseButDown, K::LeftButton, w - 1, h / 2);
        T::mouse(M::State().Model_Window, K::MouseMove, K::LeftButton, 0, h / 2);
      },
      [] {
        EXPECT_NEAR(M::State().observer_rotation, 135.0f, 0.5f);
        EXPECT_NEAR(M::State().observer_elevation, 22.5f, 0.5f);
        T::mouse(M::State().Model_Window, K::MouseButUp, K::LeftButton, 0, 0);
      },
      [] {
        EXPECT_FALSE(M::State().dragging);
        // A click quicker than the loop: its release comes before the press is served and is kept for it, so the
        // drag it starts ends with it and the next move, without the button, turns nothing.
        T::mouse(M::State().Model_Window, K::MouseButDown, K::LeftButton, 10, 10);
        T::mouse(M::State().Model_Window, K::MouseButUp, K::LeftButton, 10, 10);
      },
      [] {
        EXPECT_FALSE(M::State().dragging);
        T::mouse(M::State().Model_Window, K::MouseMove, 0, 300, 200);
      },
      [] {
        EXPECT_FALSE(M::State().dragging);
        // Still the angle of the drag before: neither the quick click nor the move after it has
        // turned the model.
        EXPECT_NEAR(M::State().observer_rotation, 135.0f, 0.5f);
      },
  });
}

// A second opening sets the light, the eye and the scales anew and keeps the colours and the step; a window left
// while the button was down does not drag in the next one.
TEST_F(Model3DWindow, OpeningTwiceResetsTheViewAndKeepsColoursAndStep) {
  run({[] {
    Vanex_Test_Access::values<M::Model3D_Record>().light_elevation = 10.0f;
    Vanex_Test_Access::values<M::Model3D_Record>().observer_rotation = 100.0f;
    Vanex_Test_Access::values<M::Model3D_Record>().observer_distance = 7.0f;
    Vanex_Test_Access::values<M::Model3D_Record>().scale_x = 3.0f;
    Vanex_Test_Access::values<M::Model3D_Record>().model_colour = M::Rgb(1, 2, 3);
    Vanex_Test_Access::values<M::Model3D_Record>().edge_colour = M::Rgb(4, 5, 6);
    Vanex_Test_Access::values<M::Model3D_Record>().rotation_step = -2.0f;
    // The press gets no release, so the window is left in the middle of a drag.
    T::inject(K::MouseButDown, to_window(0.5, 0.5, K::LeftButton));
  }});
  make_grid();
  run({[] {
         EXPECT_FLOAT_EQ(M::State().light_elevation, 45.0f);
         EXPECT_FLOAT_EQ(M::State().observer_rotation, -45.0f);
         EXPECT_FLOAT_EQ(M::State().observer_distance, 20.0f);
         EXPECT_FLOAT_EQ(M::State().scale_x, 1.0f);
         EXPECT_EQ(M::State().model_colour, M::Rgb(1, 2, 3));
         EXPECT_EQ(M::State().edge_colour, M::Rgb(4, 5, 6));
         EXPECT_FLOAT_EQ(M::State().rotation_step, -2.0f);
         EXPECT_FALSE(M::State().dragging);
         // With a drag carried over, this move would turn the model; the next step finds the
         // rotation at its opening value.
         T::inject(K::MouseMove, to_window(0.9, 0.9));
       },
       [] { EXPECT_FLOAT_EQ(M::State().observer_rotation, -45.0f); }});
}

TEST_F(Model3DWindow, TheLightDialogMovesTheLightAndItsMarkers) {
  const int grey = M::Rgb(220, 220, 220);
  run({[] { T::trigger_menu(M::Cmd_Light, M::State().Model_Window); },
       [] {
         ASSERT_NE(T::dialog_widget(M::Dialog_Light), nullptr);
         EXPECT_EQ(T::dialog_widget(M::Dialog_Light)->windowTitle().toStdString(), "Plotvane 3D Light Control");
         // 8.4853, the light's height at opening, with two decimals in a width of eight.
         EXPECT_EQ(field_text(M::Dialog_Light, M::Text_Light_Y), "    8.49");
         K::WDialogSelect(M::Dialog_Light);
         K::WDialogPutTrackbar(M::Track_Light_Rotation, 90);
         T::inject(K::FieldChanged, field_move(M::Dialog_Light, M::Track_Light_Rotation));
       },
       [&] {
         EXPECT_FLOAT_EQ(M::State().light_rotation, 90.0f);
         // At rotation 90 the level part 12 cos 45 = 8.4853 lies wholly along x.
         EXPECT_NEAR(M::State().light_position[0], 8.4853f, 1e-4);
         const auto at = markers(M::State().Light_Bitmap, grey);
         ASSERT_EQ(at.size(), 2u);
         // The view from above has its centre at (75, 50) and a circle of radius 40. Rotation 90
         // puts the marker straight to the right, at 75 + 40 = 115.
         EXPECT_NEAR(at[0].first, 115.0, 1e-3);
         EXPECT_NEAR(at[0].second, 50.0, 1e-3);
         K::WDialogSelect(M::Dialog_Light);
         K::WDialogPutTrackbar(M::Track_Light_Elevation, 0);
         T::inject(K::FieldChanged, field_move(M::Dialog_Light, M::Track_Light_Elevation));
       },
       [&] {
         EXPECT_FLOAT_EQ(M::State().light_elevation, 0.0f);
         // The side view's marker, the second of the colour.
         const auto at = markers(M::State().Light_Bitmap, grey);
         ASSERT_EQ(at.size(), 2u);
         // The side view's centre is (225, 50) with the same radius: elevation 0 gives 225 + 40 =
         // 265 at the height of the centre.
         EXPECT_NEAR(at[1].first, 265.0, 1e-3);
         EXPECT_NEAR(at[1].second, 50.0, 1e-3);
         // Rotation 90 and elevation 0 put the whole distance of 12 on x.
         EXPECT_EQ(field_text(M::Dialog_Light, M::Text_Light_X), "   12.00");
         // The window's ticks and drags are dropped while the dialog is open.
         K::Win_Message tick;
         tick.value1 = M::Animation_Timer;
         T::inject(K::TimerExpired, tick);
         T::inject(K::MouseButDown, to_window(1.0, 0.5, K::LeftButton));
         T::inject(K::MouseMove, to_window(0.0, 0.5));
       },
       [] {
         EXPECT_FLOAT_EQ(M::State().observer_rotation, -45.0f);
         EXPECT_FALSE(M::State().dragging);
         T::click_button(M::Dialog_Light, M::Button_Close_Control);
       },
       [] {
         EXPECT_EQ(T::dialog_widget(M::Dialog_Light), nullptr);
         // The window listens for field changes only while such a dialog is open.
         EXPECT_FALSE(T::message_enabled(K::FieldChanged));
       }});
}

TEST_F(Model3DWindow, TheObserverDialogMovesTheEyeAndShowsItInTheStatusBar) {
  const int red = M::Rgb(255, 50, 50);
  run({[] {
         Vanex_Test_Access::values<M::Model3D_Record>().observer_rotation = -45.7f;
         T::trigger_menu(M::Cmd_View, M::State().Model_Window);
       },
       [] {
         int position = 0;
         K::WDialogSelect(M::Dialog_Observer);
         K::WDialogGetTrackbar(M::Track_Observer_Rotation, position);
         // The trackbar takes whole numbers, so -45.7 shows as -45. Opening the dialog must not
         // write that cut value back into the state.
         EXPECT_EQ(position, -45);
         EXPECT_FLOAT_EQ(M::State().observer_rotation, -45.7f);
         K::WDialogPutTrackbar(M::Track_Observer_Elevation, 45);
         T::inject(K::FieldChanged, field_move(M::Dialog_Observer, M::Track_Observer_Elevation));
       },
       [&] {
         EXPECT_FLOAT_EQ(M::State().observer_elevation, 45.0f);
         EXPECT_FLOAT_EQ(M::State().observer_rotation, -45.7f);  // only its own trackbar changes it
         const auto at = markers(M::State().Observer_Bitmap, red);
         ASSERT_EQ(at.size(), 2u);
         // Elevation 45 in the side view: 225 + 40 cos 45 = 253.28 across and 50 + 40 sin 45 =
         // 78.28 up.
         EXPECT_NEAR(at[1].first, 253.28, 0.01);
         EXPECT_NEAR(at[1].second, 78.28, 0.01);
         EXPECT_EQ(T::status_part(M::State().Model_Window, 3)->property("text").toString().toStdString(),
                   " Rotation :   -45.70");
         EXPECT_EQ(T::status_part(M::State().Model_Window, 4)->property("text").toString().toStdString(),
                   " Elevation :    45.00");
         K::WDialogSelect(M::Dialog_Observer);
         K::WDialogPutTrackbar(M::Track_Observer_Distance, 30);
         T::inject(K::FieldChanged, field_move(M::Dialog_Observer, M::Track_Observer_Distance));
       },
       [] {
         EXPECT_NEAR(std::hypot(M::State().eye_position[0], M::State().eye_position[1], M::State().eye_position[2]),
                     30.0, 1e-4);
         for (const int f : {M::Text_Observer_X, M::Text_Observer_Y, M::Text_Observer_Z}) {
           const std::string t = field_text(M::Dialog_Observer, f);
           // The point and two decimals make three characters.
           EXPECT_EQ(t.size() - t.find('.'), 3u) << t;
         }
         // The height at distance 30 and elevation 45 is 30 sin 45 = 21.21.
         EXPECT_EQ(field_text(M::Dialog_Observer, M::Text_Observer_Y), "   21.21");
         K::WDialogSelect(M::Dialog_Observer);
         K::WDialogPutTrackbar(M::Track_Observer_Rotation, 10);
         T::inject(K::FieldChanged, field_move(M::Dialog_Observer, M::Track_Observer_Rotation));
       },
       [&] {
         EXPECT_FLOAT_EQ(M::State().observer_rotation, 10.0f);
         // The picture's own background never reaches the model's frames.
         EXPECT_EQ(QColor(frame().pixel(2, 2)), QColor(192, 192, 192));
         T::click_button(M::Dialog_Observer, M::Button_Close_Control);
       }});
}

TEST_F(Model3DWindow, TheScaleDialogTakesThreeValuesInRangeOrNone) {
  struct Case {
    const char *x, *y, *z;
    bool taken;
  };
  // The limits 0.2 and 5 belong to the range. Each refused case has one bad value, below, above or
  // not a number, beside two good ones.
  const Case cases[] = {{"0.2", "5", "1", true}, {"0.1", "2", "2", false}, {"2", "2", "5.01", false},
                        {"abc", "2", "2", false}};
  std::vector<Step> steps;
  for (const Case& c : cases) {
    steps.push_back([c] {
      M::Model3D_State& s = Vanex_Test_Access::values<M::Model3D_Record>();
      // Back to 1, so a refused case can be told by scales that are still 1.
      s.scale_x = s.scale_y = s.scale_z = 1.0f;
      // Armed before the menu choice, because the dialog is modal and its fields must be filled
      // from within its own loop.
      when_shown(M::Dialog_Scale, [c] {
        K::WDialogSelect(M::Dialog_Scale);
        K::WDialogPutString(M::Field_Scale_X, c.x);
        K::WDialogPutString(M::Field_Scale_Y, c.y);
        K::WDialogPutString(M::Field_Scale_Z, c.z);
        T::click_button(M::Dialog_Scale, K::IDOK);
      });
      T::trigger_menu(M::Cmd_Scale, M::State().Model_Window);
    });
    steps.push_back([c] {
      SCOPED_TRACE(c.x);
      if (c.taken) {
        EXPECT_FLOAT_EQ(M::State().scale_x, 0.2f);
        EXPECT_FLOAT_EQ(M::State().scale_y, 5.0f);
        EXPECT_FLOAT_EQ(M::State().scale_z, 1.0f);
        // The first vertex lies at minus half of that 0.6, so the new scale has reached the model
        // and not just the state.
        EXPECT_NEAR(T::model_store().x.front(), -0.3, 1e-6);  // rebuilt: V = 0.6
      } else {
        // One bad value refuses all three: in the second case y = 2 would do by itself, yet it
        // stays 1.
        EXPECT_FLOAT_EQ(M::State().scale_x, 1.0f);
        EXPECT_FLOAT_EQ(M::State().scale_y, 1.0f);
        EXPECT_FLOAT_EQ(M::State().scale_z, 1.0f);
        EXPECT_EQ(T::last_box().text, "Invalid value. Try again.");
        EXPECT_EQ(T::last_box().title, "Error Message");
      }
      EXPECT_EQ(T::dialog_widget(M::Dialog_Scale), nullptr);
    });
  }
  // Cancel changes nothing and says nothing.
  steps.push_back([] {
    when_shown(M::Dialog_Scale, [] {
      K::WDialogSelect(M::Dialog_Scale);
      // 3 lies within the range, so an unchanged scale is due to Cancel and not to a refusal.
      K::WDialogPutString(M::Field_Scale_X, "3");
      T::click_button(M::Dialog_Scale, K::IDCANCEL);
    });
    T::trigger_menu(M::Cmd_Scale, M::State().Model_Window);
  });
  steps.push_back([] { EXPECT_FLOAT_EQ(M::State().scale_x, 1.0f); });
  run(steps);
}

TEST_F(Model3DWindow, InfoModelAboutAndTheWebSite) {
  std::vector<int> counts;
  std::string name, version;
  bool icon = false;
  run({[&] {
         when_shown(M::Dialog_Info, [&] {
           EXPECT_EQ(T::dialog_widget(M::Dialog_Info)->windowTitle().toStdString(), "Info model");
           // The fields are read in the order in which the wanted numbers are listed in the next
           // step: vertices, facets and the two maxima.
           for (const int f : {M::Field_Info_Vertices, M::Field_Info_Facets, M::Field_Info_Max_Vertices,
                               M::Field_Info_Max_Facets}) {
             int v = -1;
             K::WDialogSelect(M::Dialog_Info);
             K::WDialogGetInteger(f, v);
             counts.push_back(v);
           }
           T::click_button(M::Dialog_Info, K::IDOK);
         });
         T::trigger_menu(M::Cmd_Info_Model, M::State().Model_Window);
       },
       [&] {
         const T::Model_Store s = T::model_store();
         const std::vector<int> want = {static_cast<int>(s.x.size()), static_cast<int>(s.facets.size()),
                                        s.max_vertices, s.max_facets};
         EXPECT_EQ(counts, want);
         when_shown(103, [&] {
           K::WDialogSelect(103);
           vx::rt::Text<60> t;
           K::WDialogGetString(1230, vx::rt::TextRef(t));
           name = t.trimmed();
           K::WDialogGetString(1231, vx::rt::TextRef(t));
           // Kept untrimmed, because the version is padded to 30 characters and the date begins
           // after them.
           version = std::string(t.view());
           auto* image = qobject_cast<QLabel*>(T::field_widget(103, 1288));
           icon = image != nullptr && !image->pixmap().isNull();
           T::click_button(103, K::IDOK);
         });
         T::trigger_menu(M::Cmd_About, M::State().Model_Window);
       },
       [&] {
         EXPECT_EQ(name, "Plotvane-2006");
         EXPECT_EQ(version.substr(0, 30), "Version: 0.50                 ");
         EXPECT_EQ(vx::rt::trim(version.substr(30)), "June 2013");
         EXPECT_TRUE(icon);
         // Commands are recorded from here on, so the program and its argument can be compared in
         // the next step.
         T::record_commands(true, false);
         T::trigger_menu(M::Cmd_Web_Site, M::State().Model_Window);
       },
       [] {
         ASSERT_EQ(T::commands().size(), 1u);
         EXPECT_EQ(T::commands()[0].program, "firefox");
         EXPECT_EQ(T::commands()[0].args, std::vector<std::string>{"https://vardex-viduv.org"});
         T::trigger_menu(M::Cmd_Save_As, M::State().Model_Window);
       },
       [] {
         // The box shows the text without its closing blank.
         EXPECT_EQ(T::last_box().text, "This option is not working presently, please use the W3D option.");
         EXPECT_EQ(T::last_box().title, "Information");
       }});
}

TEST_F(Model3DWindow, ColoursChangeOnlyOnOk) {
  run({[] {
         // Code 0 is a cancel. The answer still carries a colour, which must not be taken over.
         T::answer({K::test::Answer_Kind::Colour, 0, {}, 1, M::Rgb(9, 9, 9)});
         T::trigger_menu(M::Cmd_Model_Colour, M::State().Model_Window);
       },
       [] {
         EXPECT_EQ(M::State().model_colour, M::Rgb(160, 50, 192));
         T::answer({K::test::Answer_Kind::Colour, 1, {}, 1, M::Rgb(10, 200, 30)});
         T::trigger_menu(M::Cmd_Model_Colour, M::State().Model_Window);
       },
       [] {
         EXPECT_EQ(M::State().model_colour, M::Rgb(10, 200, 30));
         // The new colour must reach the model's own material, not just the window's state.
         EXPECT_EQ(T::model_store().materials.front(), std::make_pair(1, M::Rgb(10, 200, 30)));
         T::answer({K::test::Answer_Kind::Colour, 1, {}, 1, M::Rgb(255, 0, 0)});
         T::trigger_menu(M::Cmd_Edge_Colour, M::State().Model_Window);
       },
       [] { EXPECT_EQ(M::State().edge_colour, M::Rgb(255, 0, 0)); }});
}

TEST_F(Model3DWindow, SavesTheModelFileAndPrints) {
  vanex_window_test::Scratch dir;
  const std::string w3d = dir.path("model.w3d");
  std::vector<Step> steps;
  // No extension, a bare point and a foreign extension must all end as model.w3d.
  for (const std::string chosen : {"model", "model.", "model.obj"}) {
    steps.push_back([&, chosen] {
      // Removes the file of the round before, so that finding it afterwards proves this round's
      // save.
      std::filesystem::remove(w3d);
      T::answer_box(1);
      T::answer({K::test::Answer_Kind::File, 1, {dir.path(chosen)}, 1, 0});
      T::trigger_menu(M::Cmd_Save_W3D, M::State().Model_Window);
    });
    steps.push_back([&, chosen] {
      SCOPED_TRACE(chosen);
      EXPECT_TRUE(std::filesystem::exists(w3d));
      EXPECT_EQ(M::State().Model_File_Name.trimmed(), w3d);
      EXPECT_EQ(T::last_file_dialog().title, "Save 3D model file");
      EXPECT_EQ(T::boxes().back().title, "Information");
    });
  }
  steps.push_back([&] {
    const T::Model_Store before = T::model_store();
    // Starts a new model in the kit's store, so what is compared below was read from the file.
    K::W3dNew(10, 10, 1);
    K::W3dLoad(w3d);
    ASSERT_EQ(K::WInfoError(), 0);
    const T::Model_Store after = T::model_store();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.facets.size(), before.facets.size());
    EXPECT_EQ(after.materials, before.materials);
    // A folder without write access: the kit's failure as one line.
    T::answer_box(1);
    // No folder can be made under /proc, so the write fails for any user. The message shows the
    // name with the extension already added.
    T::answer({K::test::Answer_Kind::File, 1, {"/proc/no_such/model"}, 1, 0});
    T::trigger_menu(M::Cmd_Save_W3D, M::State().Model_Window);
  });
  steps.push_back([&] {
    EXPECT_EQ(T::last_box().text, "Unable to write /proc/no_such/model.w3d");
    // the solid method shows the material's own colour
    Vanex_Test_Access::values<M::Model3D_Record>().render_method = 2;
    T::answer({K::test::Answer_Kind::File, 1, {dir.path("shot.ps")}, 1, 0});
    T::trigger_menu(M::Cmd_Print, M::State().Model_Window);
  });
  steps.push_back([&] {
    EXPECT_EQ(M::State().Print_File_Name.trimmed(), dir.path("shot.ps"));
    ASSERT_TRUE(std::filesystem::exists(dir.path("shot.ps")));
    // A cancelled print dialog is answered with a box about the file name, checked by its
    // beginning.
    T::answer({K::test::Answer_Kind::File, 0, {}, 1, 0});
    T::trigger_menu(M::Cmd_Print, M::State().Model_Window);
  });
  steps.push_back([] { EXPECT_EQ(T::last_box().text.rfind("Incorrect Filename", 0), 0u) << T::last_box().text; });
  run(steps);
  // Ghostscript renders the print: the model's colour and the blue stamp are on the page.
  const std::string png = dir.path("shot.png");
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r40 -sOutputFile=" + png + " " +
                         dir.path("shot.ps") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(gs.c_str()), 0);
  QImage page(QString::fromStdString(png));
  ASSERT_FALSE(page.isNull());
  long purple = 0, blue = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c(page.pixel(x, y));
      // A deviation below 12 per channel allows for rounding in the rendering. Each comparison
      // adds 1 or 0 to the count.
      purple += std::abs(c.red() - 160) < 12 && std::abs(c.green() - 50) < 12 && std::abs(c.blue() - 192) < 12;
      blue += c.red() < 60 && c.green() < 60 && c.blue() > 180;
    }
  }
  // At 40 dots per inch the page is small, so low limits are enough to show that model and stamp
  // were printed.
  EXPECT_GT(purple, 20);
  EXPECT_GT(blue, 0);
}

}  // namespace
