// The start screen's picture and size, the reset of the main window, and the recent-file items of the File menu.
#include <gtest/gtest.h>

#include <QImage>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;

// Packs a pixel with red in the low byte, then green, then blue, so it compares directly with the
// preference colours. The page colour (130, 200, 130) becomes 130 + 51200 + 8519680 = 8571010.
int rgb(QRgb p) { return qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p); }

// Needs the main window open, because the drawing goes to that window's bitmap. The two colours
// are set after init_configure and just before the drawing, so whatever that call leaves in the
// preferences, the page is drawn with these known values.
QImage start_picture() {
  vanex_initialize::init_configure();
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().start_fill_colour =
      vanex_preferences::RGB(130, 200, 130);
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().start_text_colour =
      vanex_preferences::RGB(0, 0, 255);
  WC::Draw_Start_Screen();
  // EXPECT rather than ASSERT: the fatal form returns without a value, so it cannot be used in a
  // function that returns a QImage. The caller checks the image for null instead.
  EXPECT_NE(W::State().Main_Window_Bitmap, 0);
  return K::test::picture(K::TargetBitmap, W::State().Main_Window_Bitmap);
}

TEST(VanexStartScreen, GreenPageWithBlueTextsOnTheCentreLine) {
  open_main_window();
  const QImage img = start_picture();
  ASSERT_FALSE(img.isNull());
  // Item 1 of WInfoWindow is compared with the width and item 2 with the height, so the bitmap
  // must fill the drawing area exactly.
  EXPECT_EQ(img.width(), K::WInfoWindow(0, 1));
  EXPECT_EQ(img.height(), K::WInfoWindow(0, 2));
  const int green = vanex_preferences::RGB(130, 200, 130);
  const int blue = vanex_preferences::RGB(0, 0, 255);
  // The texts' rows: the name at 0.6, the subtitles at 0.5 and 0.45, the version at 0.2 of the height (from below).
  int blue_on_centre = 0, other = 0;
  // These two count blue pixels, not rows: each blue pixel goes to the left or the right half
  // according to its column.
  int blue_rows_left = 0, blue_rows_right = 0;
  const int cx = img.width() / 2;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const int c = rgb(img.pixel(x, y));
      if (c == blue) {
        // The band is narrow and scales with the picture: at a width of 1000 it takes the columns
        // less than 25 pixels from the centre.
        if (std::abs(x - cx) < img.width() / 40) ++blue_on_centre;
        (x < cx ? blue_rows_left : blue_rows_right)++;
      } else if (c != green) {
        ++other;  // the texts' smoothed edges
      }
    }
  }
  // Equal halves alone would also pass for texts that leave the middle empty, so blue must be
  // found in the centre band as well.
  EXPECT_GT(blue_on_centre, 20);
  // Centred: about as much text left of the centre as right of it.
  EXPECT_NEAR(static_cast<double>(blue_rows_left) / blue_rows_right, 1.0, 0.25);
  // Far from the texts the page is the start-screen colour, corner to corner.
  for (auto [x, y] : {std::pair{1, 1}, {img.width() - 2, 1}, {1, img.height() - 2}, {img.width() - 2, img.height() - 2},
                      {cx, img.height() - 3}, {cx, 2}})
    EXPECT_EQ(rgb(img.pixel(x, y)), green) << x << " " << y;
  // The four texts as drawn.
  std::vector<std::string> texts;
  // The pixels cannot tell which words were drawn. The recorded primitives can, and comparing the
  // whole vector also fixes the order and the number of the texts.
  for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap))
    if (p.kind == "text") texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Plotvane-2006", "a Powder Diffraction graphic tool",
                                              "for Windows, Linux and MacOS", "Version: 0.50  June 2013"}));
}

TEST(VanexStartScreen, ResizedWindowGivesTheBitmapItsNewSize) {
  open_main_window();
  (void)start_picture();
  // The drawing area cannot be sized directly here, so the top-level frame around it is resized by
  // whatever the area lacks.
  QWidget* frame = K::test::window_widget(0)->window();
  // The bars may take another height at another width: the frame is corrected until the area has the size.
  for (int tries = 0; tries < 4; ++tries) {
    // With an area of 980 by 650, dw is 20 and dh is 50, and the frame grows by just that much.
    // The sizes are read again on each pass, after the window has settled.
    const int dw = 1000 - K::WInfoWindow(0, 1), dh = 700 - K::WInfoWindow(0, 2);
    if (dw == 0 && dh == 0) break;
    frame->resize(frame->width() + dw, frame->height() + dh);
    K::test::settle();
  }
  // Fatal on purpose: if the area never reached 1000 by 700, the bitmap sizes checked below would
  // say nothing about the redraw.
  ASSERT_EQ(K::WInfoWindow(0, 1), 1000);
  ASSERT_EQ(K::WInfoWindow(0, 2), 700);
  // The reset and the mode change come before the second drawing, so the new size has to survive
  // the same path that the program takes back to an empty start screen.
  WC::Reset_Main_Window();
  WC::Set_Mode_None();
  const QImage img = start_picture();
  EXPECT_EQ(img.width(), 1000);
  EXPECT_EQ(img.height(), 700);
}

// A minimal dialog with one button, enough for the tool's identifier to be loaded and shown
// without building the tool's real contents.
void build_stand_in(K::Dialog_Spec& d) {
  d.caption = "HKL Gen";
  d.add(1437, K::Field_Kind::PushButton, "Start");
}

TEST(VanexStartScreen, ResetEmptiesTheWindowAndUnloadsItsDialogs) {
  open_main_window();
  // Registered before the loop, because WDialogLoad needs a builder for the identifier. Both
  // dialogs are shown modeless, so the calls return and the dialogs are still up when the reset
  // runs.
  K::WDialogRegister(vanex_hkl_gen::Dialog_Tool, build_stand_in);
  for (int dialog : {vanex_hkl_gen::Dialog_Tool, R::Dialog_Clipboard}) {
    K::WDialogLoad(dialog);
    K::WDialogShow(-1, -1, 0, K::DialogModeless);
  }
  // From here to the profile, each field gets a value different from the one expected after the
  // reset. A field that the reset forgot would therefore show, such as four background points
  // where 0 is expected.
  Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = true;
  Vanex_Test_Access::shared().Clipboard_Loaded = true;
  Vanex_Test_Access::shared().QuickView_Open = Vanex_Test_Access::shared().Target_At_Centre = Vanex_Test_Access::shared().Detector_Data_Loaded = true;
  Vanex_Test_Access::shared().Peak_Insert_Mode = Vanex_Test_Access::shared().Background_Delete_Mode = true;
  Vanex_Test_Access::shared().Background_Points.n = 4;
  Vanex_Test_Access::shared().N_HKL_Marks = 9;
  Vanex_Test_Access::shared().Shift_Last_X = 0.5f;
  Vanex_Test_Access::shared().Shift_Last_Y = -2.0f;
  Vanex_Test_Access::shared().Show_Calculated(3) = true;
  Vanex_Test_Access::shared().Profile_Shown(2) = false;
  Vanex_Test_Access::shared().Show_Ycalc = false;
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().quick_view_drawing = false;
  K::WMenuSetState(R::Cmd_Target_At_Centre, K::ItemChecked, 1);
  K::WindowOutStatusBar(2, " N=   1352");
  K::WindowOutStatusBar(3, "Rotation");
  K::WindowOutStatusBar(4, "Elevation");
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  Vanex_Test_Access::shared().Tool_State = 2;
  // The profile is more than a count: points and a file name are filled in too, so a reset that
  // only zeroed nperfiles would fail the checks on slot 1.
  ++Vanex_Test_Access::store().nperfiles;
  Vanex_Test_Access::pattern(1).npts = 3;
  Vanex_Test_Access::info(1).file_name = "a.dat";

  WC::Reset_Main_Window();
  // A null widget means the dialog is gone, which is more than being hidden.
  EXPECT_EQ(K::test::dialog_widget(vanex_hkl_gen::Dialog_Tool), nullptr);
  EXPECT_EQ(K::test::dialog_widget(R::Dialog_Clipboard), nullptr);
  EXPECT_FALSE(vanex_hkl_gen::Tool().active || W::State().Clipboard_Loaded || W::State().QuickView_Open ||
               W::State().Target_At_Centre || W::State().Detector_Data_Loaded || W::State().Peak_Insert_Mode ||
               W::State().Background_Delete_Mode);
  EXPECT_EQ(checked(R::Cmd_Target_At_Centre), 0);
  EXPECT_EQ(W::State().Shift_Last_X, 0.0f);
  EXPECT_EQ(W::State().Shift_Last_Y, 0.0f);
  EXPECT_EQ(status(2), " ") << "the read-out names no point of a profile that is gone";
  EXPECT_EQ(status(3), " ");
  EXPECT_EQ(status(4), " ");
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(P::Pattern(1).npts, 0);
  EXPECT_TRUE(P::Info(1).file_name.blank());
  EXPECT_EQ(W::State().Background_Points.n, 0);
  EXPECT_EQ(W::State().N_HKL_Marks, 0);
  EXPECT_FALSE(W::State().Show_Calculated(3));
  // Profile 2 was hidden above and must be shown again. Index 2000 checks that the flags far along
  // the array are on as well.
  EXPECT_TRUE(W::State().Profile_Shown(2) && W::State().Profile_Shown(2000));
  EXPECT_TRUE(W::State().Show_Ycalc);
  EXPECT_TRUE(vanex_preferences::Preferences().quick_view_drawing);
  // What the reset leaves alone.
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(W::State().Tool_State, 2);
}

TEST(VanexStartScreen, RecentItemsAreRewrittenTogether) {
  open_main_window();
  // A dash marks an empty slot. All five are set first, so paths left over from a settings file
  // cannot slip into the expected texts.
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  Vanex_Test_Access::shared().RecentFiles(1) = "/data/one.xy";
  Vanex_Test_Access::shared().RecentFiles(3) = "/data/three.prf";
  WC::Update_Recent_Files_Menu();
  auto text = [](int k) {
    QAction* a = nullptr;
    for (QAction* b : K::test::window_widget(0)->window()->findChildren<QAction*>())
      if (b->data().toInt() == R::Recent_Item[k - 1] && b->parent() == K::test::window_widget(0)->window()) a = b;
    return a ? a->text().toStdString() : std::string("<none>");
  };
  // Pairs of item text and enabled state. The gap at slot 2 shows that items keep their slot
  // number and are not moved up: the third path stays "3." and the empty slot is disabled.
  const std::vector<std::pair<std::string, int>> expected = {
      {"1. /data/one.xy", 1}, {"2. <Empty>", 0}, {"3. /data/three.prf", 1}, {"4. <Empty>", 0}, {"5. <Empty>", 0}};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(text(k), expected[static_cast<size_t>(k - 1)].first) << k;
    EXPECT_EQ(enabled(R::Recent_Item[k - 1]), expected[static_cast<size_t>(k - 1)].second) << k;
  }
  // The second update turns slot 1 from a file to empty and slot 2 the other way, while slot 3
  // stays. An update that only added texts would leave the old path in item 1.
  Vanex_Test_Access::shared().RecentFiles(1) = "-";
  Vanex_Test_Access::shared().RecentFiles(2) = "/data/two.dat";
  WC::Update_Recent_Files_Menu();
  EXPECT_EQ(text(1), "1. <Empty>");
  EXPECT_EQ(enabled(R::Recent_Item[0]), 0);
  EXPECT_EQ(text(2), "2. /data/two.dat");
  EXPECT_EQ(text(3), "3. /data/three.prf");
}

}  // namespace
