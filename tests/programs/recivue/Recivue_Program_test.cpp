// The viewer's main window and message loop, driven in the test's own process through the kit's seam.
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <cstdlib>

#include "kit/ORVL_GUI_Messages.hpp"
#include "recivue_gene.hpp"
#include "recivue_main.hpp"
#include "recivue_plot.hpp"
#include "recivue_test_support.hpp"
#include "rt/system.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace I = RCVU_INIT;
namespace G = RCVU_GEN;
namespace fs = std::filesystem;
using recivue_test::Scratch_Folder;
using recivue_test::Working_Folder;

// Source of the sample files. SetUp copies this folder into the scratch folder, so a test opens
// the copy and the originals stay as they are.
std::string window_data() { return recivue_test::data_dir() + "/window"; }

// The command number travels in value1, and the other fields keep their defaults. send() injects
// the result as a menu choice would arrive.
K::Win_Message command(int c) {
  K::Win_Message m;
  m.value1 = c;
  return m;
}

// qobject_cast gives null for a missing part as well as for a widget that is not a label. Both
// come back as "<no part>", so a check for an empty text, as after Close, cannot pass on a part
// that is not there.
std::string part_text(int part) {
  auto* label = qobject_cast<QLabel*>(T::status_part(part));
  return label ? label->text().toStdString() : std::string("<no part>");
}

// The state comes back as a number. The tests compare it with 0 and 1 and print the command number
// on failure, because most checks run in a loop over several commands.
int enabled(int c) { return K::WMenuGetState(c, K::ItemEnabled); }
int checked(int c) { return K::WMenuGetState(c, K::ItemChecked); }

// A temporary HOME and working folder; the program runs until the messages queued by each test end it.
class RecivueWindow : public ::testing::Test {
 protected:
  // HOME is put aside before it is replaced, as a copy in a string, since the pointer from getenv
  // need not stay valid after setenv. had_home_ keeps an unset HOME apart from an empty one, so
  // TearDown can restore either.
  void SetUp() override {
    recivue_test::fresh_state();
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    if (had_home_) old_home_ = h;
    fs::create_directories(root_.path() + "/home");
    fs::create_directories(root_.path() + "/work");
    ::setenv("HOME", (root_.path() + "/home").c_str(), 1);
    // Only the program's name is on the command line, so the program starts without a file to
    // open.
    vx::rt::set_command_arguments(std::vector<std::string>{"recivue"});
    fs::copy(window_data(), root_.path() + "/data");
  }
  void TearDown() override {
    // The observer refers to locals of run(), which has returned by now. It has to go before the
    // window is closed, or a late message would reach variables that no longer exist.
    recivue_test::loop().Message_Observer = nullptr;
    if (had_home_) ::setenv("HOME", old_home_.c_str(), 1);
    else ::unsetenv("HOME");
    K::WindowClose();
  }
  // Runs the program: step(0) after its first message, then step(n) after its n-th command; the window's own
  // messages (expose, resize) in between do not count.
  int run(const std::function<void(int)>& step) {
    int count = 0;
    bool started = false;
    // Whatever its kind, the first message starts the session and is not counted. From then on
    // only CommandRequested raises the count, so an expose or resize in between cannot shift the
    // step numbers.
    recivue_test::loop().Message_Observer = [&](int kind, const K::Win_Message&) {
      if (!started) {
        started = true;
        step(0);
      } else if (kind == K::CommandRequested) {
        step(++count);
      }
    };
    // Queued before the program starts, so that the loop has a first message and step(0) is
    // reached without a user.
    T::inject(K::Expose, K::Win_Message{});
    return RCVU_MAIN::recivue_main();
  }
  // No window is set in the message, so it is meant for the main window. Closing a child window
  // needs its handle in the message's win field, as the contour test does.
  void close_box() { T::inject(K::CloseRequest, K::Win_Message{}); }
  void send(int c) { T::inject(K::CommandRequested, command(c)); }

  Scratch_Folder root_{"window"};
  bool had_home_ = false;
  std::string old_home_;
};

TEST_F(RecivueWindow, StartsWithTheLogoAndTheNoFileStatesAndTheCloseBoxSavesTheFolder) {
  Working_Folder in_work(root_.path() + "/work");
  // Asked back from the system instead of built from root_, so the path has the form the program
  // itself gets when it saves its current folder.
  const std::string work = fs::current_path().string();
  const int status = run([&](int n) {
    if (n != 0) return;
    // The odd parts 1, 3 and 5 hold the fixed captions. The even parts after them take the values,
    // which other tests read from parts 2 and 4.
    EXPECT_EQ(part_text(1), "Cell Parameters:");
    EXPECT_EQ(part_text(3), "Space group:");
    EXPECT_EQ(part_text(5), "HKL:");
    for (const int c : {I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}) EXPECT_EQ(enabled(c), 0) << c;
    for (const int c : {I::Cmd_Open, I::Cmd_About, I::Cmd_Exit, I::Cmd_Edit_Input}) EXPECT_EQ(enabled(c), 1) << c;
    // A handle of -1 means that no contour window is open.
    EXPECT_EQ(recivue_test::V().Contour_Handle, -1);
    // The font checks below run only for a text that was found. Without these two flags a logo
    // that was never drawn would pass unnoticed.
    bool title = false, version = false;
    for (const auto& p : T::primitives(K::TargetWindow, 0)) {
      if (p.kind != "text") continue;
      if (p.text == "Recivue") {
        title = true;
        EXPECT_EQ(p.family, K::FontSerif);
        EXPECT_EQ(p.justify, 'C');
      }
      if (p.text == "02.00  June - 2013") {
        version = true;
        EXPECT_EQ(p.family, K::FontMono);
      }
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(version);
    close_box();
  });
  EXPECT_EQ(status, 0);
  std::ifstream in(root_.path() + "/home/.vxsu/rcvu.set");
  std::stringstream s;
  s << in.rdbuf();
  // The file is compared byte for byte, with its blanks: a comment line, the folder line and a
  // last line of three blanks.
  EXPECT_EQ(s.str(), "! Last Working Directory \n  LastDirectory = " + work + "\n   \n");
}

// A step's number is the count of commands sent so far: two Opens (1 and 2), four Ups (3 to 6),
// four Downs (7 to 10), then Absences, View A, Close and Exit (11 to 14). Steps in the middle of a
// series fall to the default case. Adding a command anywhere moves every later case number.
TEST_F(RecivueWindow, OpenShowsTheCStarPlaneThenUpDownAndCloseKeepTheirRules) {
  Working_Folder in_work(root_.path() + "/work");
  // Made canonical because step 2 compares it with the current path, which would differ in text if
  // the scratch folder were reached through a link.
  const std::string data = fs::canonical(root_.path() + "/data").string();
  int top = 0, bottom = 0;
  const int status = run([&](int n) {
    switch (n) {
      case 0: {  // a cancelled dialog first: nothing changes
        // The answer is queued before the command, since the file dialog comes up while the
        // command is being handled. The 0 after the kind cancels the dialog; step 1 uses 1 to
        // accept it.
        T::answer({T::Answer_Kind::File, 0, {}, 1, 0});
        send(I::Cmd_Open);
        break;
      }
      case 1: {
        EXPECT_EQ(enabled(I::Cmd_Close), 0);
        EXPECT_FALSE(recivue_test::V().Mode_2D);
        EXPECT_TRUE(recivue_test::D().Input_File.trimmed().empty());
        EXPECT_EQ(T::last_file_dialog().title, "Recivue Files");
        T::answer({T::Answer_Kind::File, 1, {data + "/cubic5.qvl"}, 1, 0});
        send(I::Cmd_Open);
        break;
      }
      case 2: {
        // Opening moves the program into the file's folder and keeps only the bare name in
        // Input_File, so the two checks belong together.
        EXPECT_EQ(fs::current_path().string(), data);
        EXPECT_EQ(recivue_test::D().Input_File.trimmed(), "cubic5.qvl");
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(T::boxes().empty()) << T::boxes().front().text;
        EXPECT_TRUE(recivue_test::V().Mode_2D);
        // Mode 3 is the plane seen along c*, the one a newly opened file starts with. Choosing
        // View A later gives mode 1, and closing the file gives 0.
        EXPECT_EQ(recivue_test::V().View_Mode, 3);
        for (const int c : {I::Cmd_View_C, I::Cmd_Show_Obs, I::Cmd_I_Obs, I::Cmd_View_2D}) EXPECT_EQ(checked(c), 1) << c;
        for (const int c : {I::Cmd_View_A, I::Cmd_View_B, I::Cmd_I_Calc, I::Cmd_View_3D}) EXPECT_EQ(checked(c), 0) << c;
        for (const int c : {I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}) EXPECT_EQ(enabled(c), 1) << c;
        EXPECT_EQ(enabled(I::Cmd_ED_Angles), 0);
        bool in_place_2 = false;
        // The button must be both in place 2 and pressed. The flag starts false, so a toolbar
        // without this button fails too.
        for (const auto& b : T::window_record(0).buttons)
          if (b.command == I::Cmd_View_C) in_place_2 = b.place == 2 && b.checked;
        EXPECT_TRUE(in_place_2) << "toolbar 30102 in the second place";
        EXPECT_EQ(part_text(2), "      5.0000      5.0000      5.0000   90.00   90.00   90.00");
        EXPECT_EQ(part_text(4), "P m -3 m");
        // The first index picks the side (1 lower, 2 upper) and the second the direction. The
        // layers run from -1 to 1, so two steps lead from one end to the other. Of four Ups at
        // least two therefore press against the top, and likewise of four Downs against the
        // bottom.
        top = recivue_test::D().Layer_Lim(2, 3);
        bottom = recivue_test::D().Layer_Lim(1, 3);
        EXPECT_EQ(top, 1);
        EXPECT_EQ(bottom, -1);
        for (int i = 0; i < 4; ++i) send(I::Cmd_Up);
        break;
      }
      case 6: {
        // Commands 3 to 6 were the four Ups, so this is the first step at which all of them have
        // been handled.
        EXPECT_EQ(recivue_test::D().Layer(3), top) << "Up at the top keeps the layer";
        for (int i = 0; i < 4; ++i) send(I::Cmd_Down);
        break;
      }
      case 10: {
        EXPECT_EQ(recivue_test::D().Layer(3), bottom) << "Down at the bottom keeps the layer";
        send(I::Cmd_Absences);
        break;
      }
      case 11: {
        EXPECT_TRUE(recivue_test::V().Show_Absences);
        EXPECT_EQ(checked(I::Cmd_Absences), 1);
        send(I::Cmd_View_A);
        break;
      }
      case 12: {
        EXPECT_EQ(recivue_test::V().View_Mode, 1);
        EXPECT_EQ(checked(I::Cmd_View_A), 1);
        EXPECT_EQ(checked(I::Cmd_View_C), 0);
        send(I::Cmd_Close);
        break;
      }
      case 13: {
        // Close has to undo everything that opening and the later commands set: the mode, the menu
        // marks, the toolbar button and the texts of the cell and group.
        EXPECT_FALSE(recivue_test::V().Mode_2D);
        EXPECT_EQ(recivue_test::V().View_Mode, 0);
        for (const int c : {I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}) EXPECT_EQ(enabled(c), 0) << c;
        for (const int c : {I::Cmd_View_A, I::Cmd_Show_Obs, I::Cmd_I_Obs, I::Cmd_Absences, I::Cmd_View_2D})
          EXPECT_EQ(checked(c), 0) << c;
        // Place 2 belongs to the button of the current view, so without a file it has to be empty.
        for (const auto& b : T::window_record(0).buttons) EXPECT_NE(b.place, 2) << b.command;
        EXPECT_EQ(part_text(2), "");
        EXPECT_EQ(part_text(4), "");
        send(I::Cmd_Exit);
        break;
      }
      default: break;
    }
  });
  EXPECT_EQ(status, 0);
  // Leaving through Exit writes the settings file, as the close box does in the test before.
  EXPECT_TRUE(fs::exists(root_.path() + "/home/.vxsu/rcvu.set"));
}

TEST_F(RecivueWindow, CloseRequestsOfTheContourAndInformationWindowsCloseOnlyThem) {
  Working_Folder in_work(root_.path() + "/work");
  // Declared outside the step function because the handle is needed again after the loop has
  // ended.
  int contour = 0;
  const int status = run([&](int n) {
    // By this step both close requests queued in step 0 have been taken, as they stand before the
    // command in the queue. That the step runs at all shows that closing the two windows did not
    // end the program. The close box then does.
    if (n == 1) {
      EXPECT_EQ(recivue_test::V().Contour_Handle, -1);
      EXPECT_FALSE(ORVL_GUI_Messages::Info_Window_Open);
      close_box();
    }
    if (n != 0) return;
    K::WindowOpenChild(contour, "Contour", 200, 150);
    recivue_test::V().Contour_Handle = contour;
    K::Win_Message m;
    m.win = contour;
    // The same kind of message as the close box sends; only the handle in win tells the loop which
    // window is meant.
    T::inject(K::CloseRequest, m);
    ORVL_GUI_Messages::Write_Info_Window("an information line");
    ASSERT_GE(ORVL_GUI_Messages::Info_Window_Handle, 1);
    m.win = ORVL_GUI_Messages::Info_Window_Handle;
    T::inject(K::CloseRequest, m);
    send(I::Cmd_List_Reflections);  // nothing happens, but the loop is still there to take it
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(recivue_test::V().Contour_Handle, -1);
  // A null widget shows that the window itself is gone and that the handle was not merely reset to
  // -1.
  EXPECT_EQ(T::window_widget(contour), nullptr);
  EXPECT_FALSE(ORVL_GUI_Messages::Info_Window_Open);
}

TEST(RecivueStatusBar, TextsOfTheCellTheGroupAndTheIndices) {
  ORVL_Cell_Metrics::Cell_Type cell;
  cell.Lengths = {5.431f, 5.431f, 5.431f};
  cell.Angles = {90.0f, 90.0f, 90.0f};
  // Each length takes 12 characters with 4 decimals and each angle 8 with 2 decimals, so "5.4310"
  // has six blanks before it and "90.00" three.
  EXPECT_EQ(I::Cell_Statusbar_Text(cell), "      5.4310      5.4310      5.4310   90.00   90.00   90.00");
  ORVL_Crystallographic_Symmetry::Space_Group g;
  g.HM_Symbol = "P 21 21 21";
  g.Hall_Symbol = " P 2ac 2ab";
  // The Hermann-Mauguin symbol comes first. When it is blank the Hall symbol stands in without its
  // leading blank, and "Unknown" appears only when both are blank.
  EXPECT_EQ(I::Spgr_Statusbar_Text(g), "P 21 21 21");
  g.HM_Symbol = "";
  EXPECT_EQ(I::Spgr_Statusbar_Text(g), "P 2ac 2ab");
  g.Hall_Symbol = "";
  EXPECT_EQ(I::Spgr_Statusbar_Text(g), "Unknown");
  EXPECT_EQ(I::HKL_Statusbar_Text({0, 0, 0}), "0  0  0");
  // The indices are not padded to a width; two blanks part them, whatever their sign or number of
  // digits.
  EXPECT_EQ(I::HKL_Statusbar_Text({-12, 3, 100}), "-12  3  100");
}

TEST(RecivueStatusBar, TheLabelsFitAtEveryOpeningWidthAndLongValuesFromTheUsualOne) {
  // The window opens at 0.8 of the screen's width: 819 pixels on a screen of 1024, 1024 on one of 1280. The
  // labels and the cell fit from the narrowest; the group and the indices from the usual width on.
  recivue_test::fresh_state();
  I::MAIN_WINDOW();
  ORVL_Cell_Metrics::Cell_Type cell;
  // Two digits before the decimal point and an angle of 120 make the cell text longer than that of
  // a small cubic cell. The group symbol and the indices are long ones too, so a layout that only
  // fits short values fails here.
  cell.Lengths = {15.4310f, 15.4310f, 15.4310f};
  cell.Angles = {90.0f, 120.0f, 90.0f};
  I::WRITE_CELL_STATUSBAR(cell);
  ORVL_Crystallographic_Symmetry::Space_Group g;
  g.HM_Symbol = "P 21/n 21/m 21/a";
  I::WRITE_SPGR_STATUSBAR(g);
  I::WRITE_HKL_STATUSBAR({-12, 13, 100});
  // window() gives the top-level widget. Resizing that one makes the layout share out the status
  // bar again, as when a user drags the frame.
  QWidget* top = T::window_widget(0)->window();
  // Besides the two widths named above, 1536 is 0.8 of a screen 1920 pixels wide.
  for (const int width : {819, 1024, 1536}) {
    SCOPED_TRACE("window " + std::to_string(width) + " pixels wide");
    top->resize(width, 600);
    // The resize reaches the labels through the event loop, so their widths must not be read
    // before it has run.
    T::settle();
    for (int part = 1; part <= 6; ++part) {
      if ((part == 4 || part == 6) && width < 1024) continue;
      auto* label = qobject_cast<QLabel*>(T::status_part(part));
      ASSERT_NE(label, nullptr);
      // The width the text needs in the label's own font is compared with the room inside the
      // label. A text that is cut off fails even though text() still returns it whole.
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_LE(needed, label->contentsRect().width()) << "part " << part << " '" << label->text().toStdString() << "'";
    }
  }
  K::WindowClose();
}

TEST(RecivueScale, NinetyPercentOfTheTighterDirectionAndNoChangeOnADegenerateRange) {
  recivue_test::fresh_state();
  K::WindowOpen("scale", 800, 600);
  K::IGrSelect(K::TargetWindow, 0);
  // The size is asked from the drawing area, since it need not equal the 800 by 600 given to
  // WindowOpen.
  const float w = static_cast<float>(K::WInfoGrTarget(1));
  const float h = static_cast<float>(K::WInfoGrTarget(2));
  recivue_test::V().Mode_2D = true;
  recivue_test::D().Ref_XY.allocate(3, 3);
  recivue_test::D().Ref_Calc.NRef = 3;
  // The nodes span 2 in x and 1 in y. On an area of 800 by 600 this gives 0.9 * 800 / 2 = 360 and
  // 0.9 * 600 / 1 = 540; the smaller, 360, is the scale at which both directions fit.
  const float xy[3][2] = {{-1.0f, -0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}};
  for (int i = 1; i <= 3; ++i) {
    // Ref_XY counts from 1, with x in column 1 and y in column 2, while the plain array counts
    // from 0.
    recivue_test::D().Ref_XY(i, 1) = xy[i - 1][0];
    recivue_test::D().Ref_XY(i, 2) = xy[i - 1][1];
  }
  RCVU_PLOT::SET_SCALE_LIMITS();
  EXPECT_FLOAT_EQ(recivue_test::V().Scale, std::min(0.9f * w / 2.0f, 0.9f * h / 1.0f));
  // One node: no finite scale, the previous one stays.
  recivue_test::D().Ref_Calc.NRef = 1;
  const float before = recivue_test::V().Scale;
  RCVU_PLOT::SET_SCALE_LIMITS();
  EXPECT_EQ(recivue_test::V().Scale, before);
  // Nodes on one horizontal line: x decides.
  recivue_test::D().Ref_XY(1, 2) = 0.0f;
  // Nodes 1 and 2 now lie at x = -1 and 1 with y = 0. The y range is zero and must be left out,
  // which leaves 0.9 * w / 2.
  recivue_test::D().Ref_XY(2, 2) = 0.0f;
  recivue_test::D().Ref_Calc.NRef = 2;
  RCVU_PLOT::SET_SCALE_LIMITS();
  EXPECT_FLOAT_EQ(recivue_test::V().Scale, 0.9f * w / 2.0f);
  // The mode and the node array belong to state shared with the other tests, so they are put back
  // before the window closes.
  recivue_test::V().Mode_2D = false;
  recivue_test::D().Ref_XY.deallocate();
  K::WindowClose();
}

// The axes icon and the information line in the window's own fractions, whatever the units in force.
TEST(RecivueFrame, AxesIconAndInformationLineKeepTheUnitsInForce) {
  recivue_test::fresh_state();
  K::WindowOpen("frame", 640, 480);
  K::IGrSelect(K::TargetWindow, 0);
  const double w = K::WInfoGrTarget(1), h = K::WInfoGrTarget(2);
  ORVL_Cell_Metrics::Set_Cell_Metrics({3.0f, 3.0f, 5.0f}, {90.0f, 90.0f, 120.0f}, recivue_test::D().Cells(1));
  // Units unlike the window's own fractions, so that a drawing routine that sets its own units and
  // does not put these back is noticed.
  K::IGrUnits(-400.0, -300.0, 400.0, 300.0);
  struct Case {
    int mode;
    std::string first, second;
    double angle;  // of the second arrow in the window's fractions, degrees
  };
  // a* and b* of a hexagonal cell meet at 60 degrees; b* and c*, c* and a* at 90.
  const std::vector<Case> cases = {{3, "a*", "b*", 60.0}, {1, "b*", "c*", 90.0}, {2, "a*", "c*", 90.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Clears the icon of the case before; otherwise the counts of two lines and two texts would
    // grow with each case.
    K::IGrAreaClear();
    recivue_test::V().View_Mode = c.mode;
    RCVU_PLOT::PLOT_SYSTEM();
    std::vector<T::Primitive_Record> lines, texts;
    for (const auto& p : T::primitives(K::TargetWindow, 0)) {
      if (p.kind == "line") lines.push_back(p);
      if (p.kind == "text") texts.push_back(p);
    }
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, c.first);
    EXPECT_EQ(texts[1].text, c.second);
    EXPECT_EQ(texts[0].family, K::FontMono);
    EXPECT_EQ(texts[0].text_style, K::TextBold + K::TextItalic);
    const auto& a = lines[1].points;
    // The points are in pixels with y running downwards, hence the minus sign. Each direction is
    // divided by its own size, because the angle holds in fractions of the window. On 640 by 480
    // an arrow at 60 degrees covers about 25.6 by 33.3 pixels, which measured in pixels would be
    // only some 52 degrees.
    const double fx = (a[2] - a[0]) / w, fy = -(a[3] - a[1]) / h;
    EXPECT_NEAR(std::atan2(fy, fx) * 180.0 / M_PI, c.angle, 1.0);
    // The tolerance leaves room for rounding to whole pixels: 0.004 of a width of 640 is about 2.6
    // pixels.
    EXPECT_NEAR(std::hypot(fx, fy), 0.08, 0.004);
    const auto& b = lines[0].points;
    // The first arrow is the horizontal one, 0.06 of the width long. The angle of the second is
    // measured against it.
    EXPECT_NEAR((b[2] - b[0]) / w, 0.06, 0.004);
    EXPECT_NEAR(b[3], b[1], 0.5);
    // The left and the top limit stand for all four: PLOT_SYSTEM must leave the units as IGrUnits
    // set them.
    EXPECT_EQ(K::IGrInfoUnits(1), -400.0);
    EXPECT_EQ(K::IGrInfoUnits(4), 300.0);
  }
  // A zone axis: its basis vectors as (3I4) fields, leading blanks kept.
  recivue_test::V().View_Mode = 4;
  recivue_test::D().Zone.First_Vector = {1, -1, 0};
  recivue_test::D().Zone.Second_Vector = {0, 0, 1};
  K::IGrAreaClear();
  RCVU_PLOT::PLOT_SYSTEM();
  std::vector<std::string> labels;
  for (const auto& p : T::primitives(K::TargetWindow, 0))
    if (p.kind == "text") labels.push_back(p.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"   1  -1   0", "   0   0   1"}));

  K::IGrAreaClear();
  // The 9 is the number of characters to write. "Layer: 1 " is exactly nine long with its trailing
  // blank, so "Int: Obs" is cut off and the blank kept.
  RCVU_PLOT::WRITE_INFO_INPLOT("Layer: 1 Int: Obs", 9);
  const auto& p = T::primitives(K::TargetWindow, 0);
  // Stops the test here if nothing was drawn, since back() on an empty list is undefined.
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().text, "Layer: 1 ");
  EXPECT_EQ(p.back().justify, 'R');
  EXPECT_EQ(K::IGrInfoUnits(3), 400.0);
  recivue_test::V().View_Mode = 0;
  K::WindowClose();
}

}  // namespace
