// The 3-D view's commands driven through the viewer's message loop: the 3-D opening of files with geometry, the
// switch between the views, the mouse modes, the new centre, the 3-D toggles, expose and resize.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "recivue_gene.hpp"
#include "recivue_main.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace I = RCVU_INIT;
namespace G = RCVU_GEN;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace fs = std::filesystem;
using recivue_test::Scratch_Folder;
using recivue_test::Working_Folder;

// Both lookups read the main window's menu. The tests compare the result with 0 and 1, and add
// several together to check a group at once: a sum of 0 means none is marked, a sum of 1 exactly
// one.
int enabled(int c) { return K::WMenuGetState(c, K::ItemEnabled); }
int checked(int c) { return K::WMenuGetState(c, K::ItemChecked); }

// Counts in the kit's record of what was drawn on one target, so a test can tell a redraw from a
// mere copy. A target without such figures gives 0.
std::size_t count(int kind, int id, const char* what) {
  std::size_t n = 0;
  for (const auto& p : T::primitives(kind, id)) n += p.kind == what ? 1 : 0;
  return n;
}

// The commands shown by the main window's toolbar in place 2.
std::vector<int> second_toolbar() {
  // Keeps the order of the window's record, so comparing two of these lists also checks the order
  // of the buttons and that none is repeated.
  std::vector<int> out;
  for (const auto& b : T::window_record(0).buttons)
    if (b.place == 2) out.push_back(b.command);
  return out;
}

// Each test is a script that runs inside the viewer's own loop. A step checks the result of the
// last command and queues the next messages, and the command among them brings on the following
// step. The last step closes the window, so that recivue_main returns and its status can be
// checked.
class Recivue3DCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    // Copied into a string before HOME is changed, because the pointer from getenv may no longer
    // hold the old value after setenv.
    if (had_home_) old_home_ = h;
    fs::create_directories(root_.path() + "/home");
    ::setenv("HOME", (root_.path() + "/home").c_str(), 1);
    // Only the program's name is given, so no file is named on the command line and the files come
    // through open().
    vx::rt::set_command_arguments(std::vector<std::string>{"recivue"});
    for (const char* f : {"/ed_listing/four_planes.qvl", "/ed_listing/four_planes.ed", "/inputs/angles_4c2d.qvl",
                          "/inputs/fourc.ang", "/window/cubic5.qvl", "/window/cubic5.hkl"})
      fs::copy(recivue_test::data_dir() + f, root_.path());
  }
  void TearDown() override {
    // The observer holds references to the locals of run(), which has returned by now. It must be
    // gone before another message can reach it.
    recivue_test::loop().Message_Observer = nullptr;
    // A HOME that was not set is removed again rather than left empty, since the two differ for
    // code that reads it.
    if (had_home_) ::setenv("HOME", old_home_.c_str(), 1);
    else ::unsetenv("HOME");
    K::WindowClose();
  }
  // step(0) after the first message, step(n) after the n-th command.
  int run(const std::function<void(int)>& step) {
    // The first message of whatever kind only starts the script and is not counted. From then on
    // commands alone advance it, so exposes, resizes and mouse messages can be queued between two
    // steps without shifting the numbers.
    int n = 0;
    bool started = false;
    recivue_test::loop().Message_Observer = [&](int kind, const K::Win_Message&) {
      if (!started) {
        started = true;
        step(0);
      } else if (kind == K::CommandRequested) {
        step(++n);
      }
    };
    // Queued before the loop begins, so that there is a first message to bring on step 0.
    T::inject(K::Expose, K::Win_Message{});
    return RCVU_MAIN::recivue_main();
  }
  // One call gives one further step. When a step queues other messages as well, the command goes
  // last, so that the next step sees the effect of them all.
  void send(int c) {
    K::Win_Message m;
    m.value1 = c;
    T::inject(K::CommandRequested, m);
  }
  // The file dialog's answer is set up before the command is queued, so it is ready when the
  // command asks for a name. The name is relative to the scratch folder, where SetUp copied the
  // data files.
  void open(const char* name) {
    T::answer({T::Answer_Kind::File, 1, {root_.path() + "/" + name}, 1, 0});
    send(I::Cmd_Open);
  }
  // This is no command, so no step follows it.
  void close_box() { T::inject(K::CloseRequest, K::Win_Message{}); }

  Scratch_Folder root_{"commands3d"};
  // Counts taken in one step for comparison in the next. They are members because the locals of a
  // step are lost when it returns.
  std::size_t puts_ = 0, lines_ = 0;
  bool had_home_ = false;
  std::string old_home_;
};

TEST_F(Recivue3DCommands, FilesWithGeometryOpenInThreeDAndASecondFileReplacesTheView) {
  const std::vector<int> toolbar_3d{I::Cmd_Show_Obs, I::Cmd_Plot_Cell, I::Cmd_Rot_XY, I::Cmd_Rot_Z,
                                    I::Cmd_Shift,    I::Cmd_New_Centre, I::Cmd_Zoom};
  const int status = run([&](int n) {
    switch (n) {
      case 0: open("four_planes.qvl"); break;
      case 1: {  // ED planes: the 3-D view with the 2-D view disabled, the spots shown
        EXPECT_TRUE(PT::V().Mode_3D);
        EXPECT_FALSE(PT::V().Mode_2D);
        EXPECT_EQ(enabled(I::Cmd_View_2D), 0);
        EXPECT_EQ(enabled(I::Cmd_View_3D), 1);
        EXPECT_EQ(enabled(I::Cmd_ED_Angles), 1);
        EXPECT_EQ(checked(I::Cmd_View_3D), 1);
        EXPECT_EQ(checked(I::Cmd_View_2D), 0);
        EXPECT_EQ(checked(I::Cmd_Rot_XY), 1);
        EXPECT_EQ(checked(I::Cmd_Zoom) + checked(I::Cmd_Shift) + checked(I::Cmd_Rot_Z), 0);
        EXPECT_TRUE(PT::V().Show_Obs);
        EXPECT_EQ(checked(I::Cmd_Show_Obs), 1);
        EXPECT_GT(PT::D().NSpots, 0);
        EXPECT_GT(PT::V().Bitmap_3D, 0);
        EXPECT_EQ(second_toolbar(), toolbar_3d);
        // One disc for each spot: neither the resolution cut nor the selection leaves one out for
        // this file.
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "ellipse"), static_cast<std::size_t>(PT::D().NSpots));
        EXPECT_GE(count(K::TargetWindow, 0, "bitmap"), 1u);
        open("angles_4c2d.qvl");
        break;
      }
      case 2: {  // angles without reflections: their spots shown with the observed-intensity mark
        EXPECT_TRUE(PT::V().Mode_3D);
        EXPECT_TRUE(PT::D().Ang_Loaded);
        EXPECT_EQ(PT::D().Ref_Obs.NRef, 0);
        EXPECT_GT(PT::D().NSpots, 0);
        EXPECT_TRUE(PT::V().Show_Obs);
        EXPECT_EQ(checked(I::Cmd_Show_Obs), 1);
        EXPECT_EQ(checked(I::Cmd_I_Obs), 1);
        // Exactly one of the two views may be marked.
        EXPECT_EQ(checked(I::Cmd_View_3D) + checked(I::Cmd_View_2D), 1);
        open("cubic5.qvl");
        break;
      }
      case 3: {  // a plane file from the 3-D view: only the plane view marked and drawn, no bitmap left
        EXPECT_TRUE(PT::V().Mode_2D);
        EXPECT_FALSE(PT::V().Mode_3D);
        EXPECT_EQ(checked(I::Cmd_View_2D), 1);
        EXPECT_EQ(checked(I::Cmd_View_3D), 0);
        EXPECT_EQ(PT::V().Bitmap_3D, 0);
        EXPECT_EQ(checked(I::Cmd_Rot_XY), 0);
        // Step 1 found at least one bitmap put in the window's record, so 0 here shows that the
        // plane drawing has replaced it.
        EXPECT_EQ(count(K::TargetWindow, 0, "bitmap"), 0u);
        EXPECT_NE(second_toolbar(), toolbar_3d);
        close_box();
        break;
      }
      default: break;
    }
  });
  EXPECT_EQ(status, 0);
}

TEST_F(Recivue3DCommands, SwitchModesCentreTogglesExposeAndResize) {
  // Set in step 2 and checked after the loop, so the test also fails if the script never gets that
  // far.
  int bitmap = 0;
  const int status = run([&](int n) {
    switch (n) {
      case 0: open("cubic5.qvl"); break;
      case 1:
        ASSERT_TRUE(PT::V().Mode_2D);
        send(I::Cmd_View_3D);
        break;
      case 2: {  // the whole lattice with its observed reflections, cell 1's axes
        EXPECT_TRUE(PT::V().Mode_3D);
        EXPECT_EQ(checked(I::Cmd_View_3D), 1);
        EXPECT_EQ(checked(I::Cmd_View_2D), 0);
        EXPECT_EQ(checked(I::Cmd_Rot_XY), 1);
        EXPECT_TRUE(PT::V().Show_Obs);
        EXPECT_GT(PT::D().NSpots, 0);
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "line"), 3u);
        bitmap = PT::V().Bitmap_3D;
        send(I::Cmd_Zoom);
        break;
      }
      case 3:
        EXPECT_TRUE(PT::V().Zoom_Mode);
        EXPECT_FALSE(PT::V().Rot_XY_Mode || PT::V().Rot_Z_Mode || PT::V().Shift_Mode);
        EXPECT_EQ(checked(I::Cmd_Zoom), 1);
        EXPECT_EQ(checked(I::Cmd_Rot_XY), 0);
        // The shifts are written straight into the state to give the new centre something to
        // clear. Had they been 0 already, the checks of step 4 would prove nothing.
        PT::V().Shift_X = 0.1f;
        PT::V().Shift_Y = -0.2f;
        send(I::Cmd_New_Centre);
        break;
      case 4:
        // The new centre also leaves the zoom mode chosen in step 2 and goes back to rotation
        // about x and y.
        EXPECT_TRUE(PT::V().Rot_XY_Mode);
        EXPECT_FALSE(PT::V().Zoom_Mode);
        EXPECT_EQ(checked(I::Cmd_Rot_XY), 1);
        EXPECT_EQ(checked(I::Cmd_Zoom), 0);
        EXPECT_EQ(PT::V().Shift_X, 0.0f);
        EXPECT_EQ(PT::V().Shift_Y, 0.0f);
        send(I::Cmd_Show_Obs);
        break;
      case 5:  // spots off: axes only
        EXPECT_FALSE(PT::V().Show_Obs);
        EXPECT_EQ(checked(I::Cmd_Show_Obs), 0);
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "ellipse"), 0u);
        send(I::Cmd_Plot_Cell);
        break;
      case 6:
        EXPECT_TRUE(PT::V().Plot_RecCell);
        EXPECT_TRUE(PT::V().Plot_Cell(1));
        EXPECT_EQ(checked(I::Cmd_Plot_Cell), 1);
        // The three axes and one grid: 3 directions of 7 x 7 lines are 147, so 150 lines in all.
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "line"), 3u + 147u);
        send(I::Cmd_Plot_Cell);
        break;
      case 7: {
        EXPECT_FALSE(PT::V().Plot_RecCell);
        EXPECT_FALSE(PT::V().Plot_Cell(1));
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "line"), 3u);
        // Expose copies the picture only (one bitmap put, nothing drawn into the window itself).
        puts_ = count(K::TargetWindow, 0, "bitmap");
        lines_ = count(K::TargetWindow, 0, "line");
        T::inject(K::Expose, K::Win_Message{});
        // A minimised window: no bitmap, and an expose then copies nothing.
        K::Win_Message r;
        // The message carries no size, which stands for the minimised window. The order matters:
        // the expose before it finds a bitmap to copy, the one after it does not.
        T::inject(K::Resize, r);
        T::inject(K::Expose, K::Win_Message{});
        // This mode has been on since step 4, so the command serves only to bring on step 8.
        send(I::Cmd_Rot_XY);
        break;
      }
      case 8: {
        EXPECT_EQ(count(K::TargetWindow, 0, "line"), lines_);
        EXPECT_EQ(count(K::TargetWindow, 0, "bitmap"), puts_ + 1);  // the first expose's copy only
        EXPECT_EQ(PT::V().Bitmap_3D, 0);
        K::Win_Message r;
        r.nx = 640;
        r.ny = 480;
        T::inject(K::Resize, r);
        send(I::Cmd_Rot_XY);
        break;
      }
      case 9:
        EXPECT_GT(PT::V().Bitmap_3D, 0);
        // The new bitmap takes its width from the resize message.
        EXPECT_EQ(T::picture(K::TargetBitmap, PT::V().Bitmap_3D).width(), 640);
        EXPECT_EQ(count(K::TargetBitmap, PT::V().Bitmap_3D, "line"), 3u);
        send(I::Cmd_View_2D);
        break;
      case 10:
        EXPECT_TRUE(PT::V().Mode_2D);
        EXPECT_EQ(PT::V().Bitmap_3D, 0);
        EXPECT_EQ(checked(I::Cmd_View_3D), 0);
        close_box();
        break;
      default: break;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(bitmap, 0);
}

TEST_F(Recivue3DCommands, ModelessDialogsSendTheirButtonsAndFieldsThroughTheLoop) {
  // Checked after the loop, so a script that stops before step 2 cannot pass.
  bool dialog_seen = false;
  const int status = run([&](int n) {
    switch (n) {
      case 0: open("four_planes.qvl"); break;
      case 1: send(I::Cmd_ED_Angles); break;
      case 2: {
        EXPECT_TRUE(PT::V().ED_Dialog_Open);
        dialog_seen = T::dialog_widget(112) != nullptr;
        // The grid's box of plane 1 clicked off, then Exit: both come back as the loop's messages.
        K::WDialogSelect(112);
        K::WGridPutCellCheckBox(1043, 3, 1, 0);
        // Putting the value into the grid is followed by a field message made by hand, which
        // carries the dialog and the field so that the loop can pass it to the right handler.
        K::Win_Message m;
        m.win = 112;
        m.dialog = true;
        m.value1 = m.value2 = 1043;
        T::inject(K::FieldChanged, m);
        // The click on Exit comes after the field message and before the next command, so step 3
        // finds the plane hidden and the dialog gone.
        EXPECT_TRUE(T::click_button(112, 1037));
        send(I::Cmd_Dynamic_Cell);
        break;
      }
      case 3: {
        EXPECT_FALSE(PT::D().ED_Plane(1).Shown);
        EXPECT_FALSE(PT::V().ED_Dialog_Open);
        EXPECT_EQ(T::dialog_widget(112), nullptr);
        EXPECT_NE(T::dialog_widget(115), nullptr);
        T::close_dialog(115);
        close_box();
        break;
      }
      default: break;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dialog_seen);
}

TEST_F(Recivue3DCommands, MouseMessagesOfTheLoopDragTheView) {
  float before = 0.0f;
  // One message is reused by all steps, so a field keeps its value until a step changes it. y
  // stays at 10 throughout, which makes the drag purely horizontal.
  K::Win_Message m;
  m.x = 10;
  m.y = 10;
  // Each message goes in after the one before has been handled (releases are delivered only during a drag); the
  // mode command already marked is a step that changes nothing.
  const int status = run([&](int n) {
    switch (n) {
      case 0: open("four_planes.qvl"); break;
      case 1:
        // The next line reads spot 1, which has to exist.
        ASSERT_GT(PT::D().NSpots, 0);
        before = PT::D().Spot_XYZ(1, 1);
        m.value1 = K::LeftButton;
        T::inject(K::MouseButDown, m);
        send(I::Cmd_Rot_XY);
        break;
      case 2:
        EXPECT_TRUE(PT::V().Mouse_Down);
        m.x = 10 + K::WInfoWindow(0, 1);  // across the whole width: 180 degrees about y
        m.value1 = 0;
        m.value2 = K::MoveLeft;
        T::inject(K::MouseMove, m);
        send(I::Cmd_Rot_XY);
        break;
      case 3:
        // Half a turn about y takes x to -x, whatever the spot's z: x cos 180 + z sin 180 = -x.
        EXPECT_NEAR(PT::D().Spot_XYZ(1, 1), -before, 1e-4f);
        m.value1 = K::LeftButton;
        m.value2 = 0;
        T::inject(K::MouseButUp, m);
        send(I::Cmd_Rot_XY);
        break;
      case 4:
        EXPECT_FALSE(PT::V().Mouse_Down);
        close_box();
        break;
      default: break;
    }
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
