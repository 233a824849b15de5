/*
 * Paints the program's title screen, puts the main window's shared state back to empty and
 * refreshes the five recent-file menu items. On screen the title is drawn into a bitmap whose
 * handle is kept in the shared state, and the finished bitmap is then copied to the window. For a
 * print or export the same drawing calls go to the target already selected. The reset changes
 * state, menus, status bar and dialogs but does not repaint, so the title screen appears only when
 * it is drawn separately.
 */
#include "window/vanex_start_screen.hpp"

#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_win_root.hpp"

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace C = vanex_configuration;
namespace S = vanex_start_screen;
using vanex_preferences::Preferences;

void Draw_Start_Screen() {
  // A print or an export draws the screen onto its paper: the window's picture stays as it is.
  const bool paper = vanex_graphics::State().Hardcopy_Drawing;
  int bitmap = 0;
  if (!paper) {
    K::IGrSelect(K::TargetWindow, 0);
    // The old bitmap goes first and its handle is zeroed at once, so the shared state does not
    // keep naming a destroyed picture while the new one is made.
    if (W::State().Main_Window_Bitmap != 0) K::WBitmapDestroy(W::State().Main_Window_Bitmap);
    W::Set_Main_Window_Bitmap(0);
    const int width = K::WInfoWindow(0, 1);
    const int height = K::WInfoWindow(0, 2);
    // A width or height of zero or less becomes 1, so the bitmap asked for is never empty.
    K::WBitmapCreate(bitmap, width > 0 ? width : 1, height > 0 ? height : 1);
    W::Set_Main_Window_Bitmap(bitmap);
    K::IGrSelect(K::TargetBitmap, bitmap);
  }
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, S::Units_X, S::Units_Y);
  K::IPgArea(S::Frame_Low, S::Frame_Low, S::Frame_High, S::Frame_High);
  K::IGrBackground(Preferences().start_fill_colour);
  K::IGrAreaClear();
  K::IGrColourN(Preferences().start_text_colour);
  K::IGrCharJustify("C");
  // Text is placed in the 1200 by 800 drawing units: the centre is x = 600, the program name sits
  // at y = 480, the subtitles at 400 and 360, and the version line at 160.
  const double x = 0.5 * S::Units_X;
  const int bold = K::TextBold;
  const int bold_italic = K::TextBold + K::TextItalic;
  K::WGrTextFont(K::FontSans, bold, 0.05, 0.07);
  K::WGrTextString(x, 0.6 * S::Units_Y, C::State().Program_Name.trimmed());
  K::WGrTextFont(K::FontSans, bold_italic, 0.02, 0.04);
  K::WGrTextString(x, 0.5 * S::Units_Y, vanex_initialize::State().About_Texts.subtitle_1.trimmed());
  K::WGrTextString(x, 0.45 * S::Units_Y, vanex_initialize::State().About_Texts.subtitle_2.trimmed());
  K::WGrTextFont(K::FontSans, bold, 0.015, 0.03);
  K::WGrTextString(x, 0.2 * S::Units_Y,
                   C::State().Program_Version.trimmed() + "  " + C::State().Program_Date.trimmed());
  K::WGrTextFont(K::FontSans, 0, 0.015, 0.03);
  // On paper no bitmap was made, so there is nothing to copy and the caller's target stays
  // selected.
  if (paper) return;
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(bitmap);
}

void Reset_Main_Window() {
  P::Clear_All_Profiles();
  W::Set_All_Profiles_Shown(true);
  // The fourth argument passes the present Show_Background back in, so that choice outlives the
  // reset.
  W::Set_PRF_Curves(true, true, true, W::State().Show_Background);
  W::Set_Efficiency_Correction(false);
  W::Clear_Show_Calculated();
  K::WMenuSetState(vanex_win_root::Cmd_Target_At_Centre, K::ItemChecked, 0);
  W::Set_Target_At_Centre(false);
  W::Set_Peak_Pointer_Mode(false, false);
  W::Set_Background_Pointer_Mode(false, false);
  W::Clear_Background_Points();
  K::WindowSelect(0);
  // The pointer's read-out (N, X, Y) names points of profiles that are gone.
  for (int part = 2; part <= 4; ++part) K::WindowOutStatusBar(part, " ");
  W::Set_Last_Shift(0.0f, 0.0f);
  W::Set_Detector_Data_Loaded(false);
  W::Set_Quick_View_Open(false);
  vanex_preferences::Set_Quick_View_Drawing(true);
  W::Clear_HKL_Marks();
  if (vanex_hkl_gen::Tool().active) K::WDialogUnload(vanex_hkl_gen::Dialog_Tool);
  vanex_hkl_gen::Set_Tool_Active(false);
  if (W::State().Clipboard_Loaded) K::WDialogUnload(vanex_win_root::Dialog_Clipboard);
  W::Set_Clipboard_Loaded(false);
  ORVL_GUI_Messages::Close_Info_Window();
  (void)K::WInfoError();
}

void Update_Recent_Files_Menu() {
  for (int k = 1; k <= 5; ++k) {
    const int n = vanex_win_root::Recent_Item[k - 1];
    const std::string number = std::to_string(k) + ". ";
    // A lone "-" marks an unused slot. Its item stays in the menu but greyed, for example "3.
    // <Empty>", so the numbering stays fixed.
    if (W::State().RecentFiles(k) == "-") {
      K::WMenuSetString(n, number + "<Empty>");
      K::WMenuSetState(n, K::ItemEnabled, 0);
    } else {
      K::WMenuSetString(n, number + W::State().RecentFiles(k).trimmed());
      K::WMenuSetState(n, K::ItemEnabled, 1);
    }
  }
}

}  // namespace vanex_window_calls
