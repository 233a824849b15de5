/*
 * Runs the QuickView window, which steps through the profile files of one folder, zooms into them
 * and can copy the current one to the main window. Opening the window shows a prompt, and choosing
 * a folder scans its files, keeps the readable ones as the list and plots the first. A single
 * pattern buffer holds the entry read last, and the plot, the status bar and the hand-over to the
 * main window all use it. Plots are built in a bitmap and then copied to the window, so an expose
 * needs only a copy. The message handler at the end sends each window event to its function.
 */
#include "window/vanex_win_qvprf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_prf_reader.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"

// Gives the code here a writable reference to the record's values, which it uses through V.
struct vanex_win_qvprf::Quick_View_Access {
  static constexpr Quick_View_State& Values = Quick_View_Record::Values;
};

namespace vanex_win_qvprf {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace VP = vanex_preferences;
namespace G = vanex_graphics;

namespace {

Quick_View_State& V = Quick_View_Access::Values;

using Points = std::vector<double>;

constexpr int Blue = VP::RGB(0, 0, 255);
constexpr int Green = VP::RGB(0, 128, 0);
constexpr double Symbol_Size = 0.01;

// Rubber band of the zoom, in the window's drawing units.
bool dragging = false;
// The anchor is where the button went down. The corner is where the band was drawn last, and it
// must be remembered because the band is erased by drawing it there again.
double anchor_x = 0.0, anchor_y = 0.0, corner_x = 0.0, corner_y = 0.0;
bool pointer_inside = false;
bool resources_registered = false;

// U and F count low x, low y, high x, high y, while Dn counts low x, high x, low y, high y. Mixing
// the two orders swaps an axis limit.
double U(int i) { return static_cast<double>(G::State().Window_Units(i)); }
double F(int i) { return static_cast<double>(G::State().Plot_Frame(i)); }
double Dn(int i) { return static_cast<double>(V.QV_Drawn(i)); }

void register_resources() {
  if (resources_registered) return;
  // Set before the registrations, so opening the window again does not register the toolbar and
  // dialog twice.
  resources_registered = true;
  K::Toolbar_Resource t;
  t.icon_size = 16;
  t.buttons = {{Cmd_Choose_Folder, "", "Choose the folder of PRF files"},
               {0, "", ""},
               {Cmd_Previous, "", "Previous PRF file"},
               {Cmd_Next, "", "Next PRF file"},
               {0, "", ""},
               {Cmd_Set_To_Main, "", "Set PRF file to Main Window"},
               {0, "", ""},
               {Cmd_Close, "", "Close QuickView PRF window"}};
  K::WToolbarRegister(Toolbar_Quick_View, t);
  K::WDialogRegister(Dialog_Scan, [](K::Dialog_Spec& d) {
    d.id = Dialog_Scan;
    d.caption = "Analizing directory for PRF files";
    d.width = 200;
    d.height = 40;
    d.add(Field_Scan_Progress, K::Field_Kind::ProgressBar).at(10, 12, 180, 14);
  });
}

void set_button(int command, bool on) { K::WMenuSetState(command, K::ItemEnabled, on ? 1 : 0); }

// The window's picture made anew at the window's size and selected for drawing.
void new_picture() {
  // Leaves the new bitmap as the drawing target, so a caller must finish with show_picture to
  // select the window again and make the drawing visible.
  K::IGrSelect(K::TargetWindow, W::State().Quick_View_Window);
  const int width = std::max(K::WInfoWindow(W::State().Quick_View_Window, 1), 1);
  const int height = std::max(K::WInfoWindow(W::State().Quick_View_Window, 2), 1);
  if (W::State().Quick_View_Bitmap != 0) K::WBitmapDestroy(W::State().Quick_View_Bitmap);
  // Zeroed before the new bitmap is created, so the state holds no destroyed handle in between.
  W::Set_Quick_View_Bitmap(0);
  int bitmap = 0;
  K::WBitmapCreate(bitmap, width, height);
  W::Set_Quick_View_Bitmap(bitmap);
  K::IGrSelect(K::TargetBitmap, bitmap);
}

void show_picture() {
  K::IGrSelect(K::TargetWindow, W::State().Quick_View_Window);
  if (W::State().Quick_View_Bitmap != 0) K::WBitmapPut(W::State().Quick_View_Bitmap);
}

// Uses the folder of the accepted list and trims the padding of both parts, since the folder is
// kept in a fixed-length text.
std::string full_name(const std::string& name) {
  return vx::rt::trim(V.QV_Folder.view()) + std::string(1, W::State().PathSep) + vx::rt::trim(name);
}

// Overwrites the one shared pattern buffer and its profile information, whichever file was there
// before. The result is true when the file could be read.
bool read_entry(const std::string& name) {
  bool failed = true;
  vx::rt::Text<200> message;
  vanex_prf_reader::Read_Prf_File(full_name(name), V.QV_Pattern, V.QV_Profile_Info, failed, message);
  // Profile files spell the angle "2Theta"; the window's x-space word, which the axis titles and the hand-over to
  // the main window go by, is "2theta", as the profile-file opener makes it.
  if (!failed && vx::rt::upper(vx::rt::trim(V.QV_Pattern.scat_var.view())) == "2THETA")
    V.QV_Pattern.scat_var = "2theta";
  return !failed;
}

void set_full_window() {
  const auto& p = V.QV_Pattern;
  // The lower limit drops by a fifth of the data height to make room for the difference curve and
  // reflection ticks: data from 0 to 1000 gives a view from -200 to 1000.
  V.QV_Full = {p.xmin, p.xmax, p.ymin - 0.2f * (p.ymax - p.ymin), p.ymax};
  V.QV_View = V.QV_Full;
}

// Status parts 1 and 2 for the entry shown.
void show_entry_status() {
  // Needs QV_Index between 1 and the number of entries, as the temperature list is indexed with
  // it. Selecting the window first sends the texts to its own status bar.
  K::WindowSelect(W::State().Quick_View_Window);
  std::string where = vx::rt::trim(V.QV_Profile_Info.folder.view());
  where.append(1, W::State().PathSep).append(vx::rt::trim(V.QV_Profile_Info.file_name.view()));
  where.append(vx::rt::trim(V.QV_Temperatures[static_cast<std::size_t>(V.QV_Index - 1)]));
  K::WindowOutStatusBar(1, where);
  // The padding of the I3 format is stripped from both numbers, so entry 2 of 15 reads "( 2 / 15
  // )".
  const std::string index = vx::rt::sformat("(I3)", V.QV_Index),
                    count = vx::rt::sformat("(I3)", V.QV_Count);
  K::WindowOutStatusBar(2, "( " + vx::rt::trim(vx::rt::adjustl(index)) + " / " + vx::rt::trim(vx::rt::adjustl(count)) + " )");
}

// A view the kit would refuse (empty, reversed or not finite) is drawn as the nearest range it takes.
void usable(float& lo, float& hi) {
  // The comparison is negated so that a NaN limit fails it too. Any refused range, for example 5
  // to 5, becomes 0 to 1.
  if (!(hi - lo > 0.0f) || !std::isfinite(hi - lo)) lo = 0.0f, hi = 1.0f;
}

void markers(const Points& x, const Points& y, double size, int line, int colour, int fill_colour) {
  if (x.empty()) return;
  // The symbol size is passed only through this font call, so it must come before the marker plot.
  K::WGrTextFont(K::FontSans, 0, size, size);
  K::IPgNewPlot(K::PgMarkerPlot, 1, static_cast<int>(x.size()));
  K::IPgStyle(1, 4, 221, line, colour, fill_colour);
  K::IPgMarker(1, 221);
  K::IPgXYPairs(x, y);
}

void polyline(const Points& x, const Points& y, int line, int colour) {
  // A line needs two points, so an empty or single-point list draws nothing.
  if (x.size() < 2) return;
  K::IPgNewPlot(K::PgLinePlot, 1, static_cast<int>(x.size()));
  K::IPgStyle(1, 0, 0, line, colour, colour);
  K::IPgLineType(1, line);
  K::IGrLineWidth(1);
  K::IPgXYPairs(x, y);
}

// The preference's line styles start at 0 for solid; the kit's at 1.
int kit_line(int style) { return std::max(style, 0) + 1; }

// Data x, y of a point in the window's drawing units, within the window drawn last.
void to_data(double gx, double gy, double& x, double& y) {
  // The point becomes a fraction of the window, then of the frame, then a data value. With units 0
  // to 1200, a frame from 0.15 to 0.85 and a drawn range of 10 to 90, gx = 390 gives 0.325, a
  // quarter of the frame, and so x = 30. Points outside the frame are extrapolated, not clamped.
  const double fx = (gx - U(1)) / (U(3) - U(1)), fy = (gy - U(2)) / (U(4) - U(2));
  x = Dn(1) + (fx - F(1)) / (F(3) - F(1)) * (Dn(2) - Dn(1));
  y = Dn(3) + (fy - F(2)) / (F(4) - F(2)) * (Dn(4) - Dn(3));
}

// The rubber band drawn by exclusive or, so that drawing it again takes it away; the kit's drawing mode is shared by
// every target, so it goes back to normal at once, or the next plot of any window would be drawn inverted.
void band(double x2, double y2) {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(anchor_x, anchor_y, x2, y2);
  K::IGrPlotMode(K::DrawNormal);
}

void select_window_units() {
  // The band goes onto the window and not into the bitmap, so the stored picture stays free of it.
  K::IGrSelect(K::TargetWindow, W::State().Quick_View_Window);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
}

// Repeats the range plotted last, whereas redraw_view plots the range held in QV_View. The two
// differ after a step to another file.
void redraw_drawn() {
  Plot_Quick_View(V.QV_Pattern, V.QV_Profile_Info, V.QV_Drawn(1), V.QV_Drawn(2),
                  V.QV_Drawn(3), V.QV_Drawn(4));
}
void redraw_view() {
  Plot_Quick_View(V.QV_Pattern, V.QV_Profile_Info, V.QV_View(1), V.QV_View(2),
                  V.QV_View(3), V.QV_View(4));
}

// Handles the zoom drag and the pointer read-out. A left press starts the drag, moves shift the
// band and the release sets the new view, while a right press goes back to the full range.
void mouse() {
  const auto& m = vanex_loop_message::State().Message;
  const double gx = U(1) + static_cast<double>(m.gx) * (U(3) - U(1)), gy = U(2) + static_cast<double>(m.gy) * (U(4) - U(2));
  if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    if (V.QV_Count < 1) return;
    // Release messages are switched on only for the length of a drag and off again when it ends.
    K::WMessageEnable(K::MouseButUp, 1);
    dragging = true;
    anchor_x = corner_x = gx;
    anchor_y = corner_y = gy;
    select_window_units();
    // The first band has no extent, but it must be drawn: the next move starts by drawing it a
    // second time to erase it.
    band(corner_x, corner_y);
  } else if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    if (V.QV_Count < 1) return;
    V.QV_View = V.QV_Full;
    redraw_view();
  } else if (vanex_loop_message::State().Message_Type == K::MouseMove) {
    double x = 0.0, y = 0.0;
    to_data(gx, gy, x, y);
    // Tested against the range drawn last, so the read-out matches the picture on screen. Outside
    // the frame, or with no list, parts 3 and 4 are blanked.
    pointer_inside = x >= Dn(1) && x <= Dn(2) && y >= Dn(3) && y <= Dn(4);
    K::WindowSelect(W::State().Quick_View_Window);
    if (!pointer_inside || V.QV_Count < 1) {
      K::WindowOutStatusBar(3, "");
      K::WindowOutStatusBar(4, "");
    } else {
      K::WindowOutStatusBar(3, vx::rt::trim("X= " + vx::rt::sformat("(f12.4)", x)));
      K::WindowOutStatusBar(4, vx::rt::trim("Y= " + vx::rt::sformat("(f12.1)", y)));
    }
    if (dragging && (m.value2 & K::MoveLeft) == 0) {
      // The release came before its delivery was switched on (the press was still being served): the move without
      // the button held ends the drag there.
      vanex_loop_message::Take_Message_Kind(K::MouseButUp);
      // With the message now taken as a release, this second pass goes to the last branch, which
      // ends the drag, so the recursion goes no deeper.
      mouse();
      return;
    }
    if (dragging) {
      select_window_units();
      // The old band is drawn over itself to remove it before the new one appears. Reversing the
      // steps or losing the corner would leave stray outlines.
      band(corner_x, corner_y);
      band(gx, gy);
      corner_x = gx;
      corner_y = gy;
    }
  } else if (vanex_loop_message::State().Message_Type == K::MouseButUp && dragging) {
    dragging = false;
    K::WMessageEnable(K::MouseButUp, 0);
    select_window_units();
    // Removes the last band. The outline drawn next in normal mode stays only until one of the
    // redraws below replaces the picture.
    band(corner_x, corner_y);
    K::IGrColour("Yellow");
    K::IGrFillPattern(K::FillOutline);
    K::IGrRectangle(anchor_x, anchor_y, gx, gy);
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    to_data(anchor_x, anchor_y, x1, y1);
    to_data(gx, gy, x2, y2);
    // A drag no wider than 0.02 in data x counts as a click. The same range is then drawn again,
    // which also clears the outline.
    if (std::abs(x2 - x1) > 0.02) {
      // The limits are sorted, so the drag may go in any direction.
      V.QV_View = {static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
                         static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2))};
      redraw_view();
    } else {
      redraw_drawn();
    }
  }
}

// Replaces the list with the readable files of a chosen folder. A cancelled choice, a folder
// without matching files or one with more than Max_Files returns before any of the list is
// touched.
void choose_folder() {
  vx::rt::Text<250> chosen;
  K::WSelectDir(0, chosen, "Select Directory to Search");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.blank()) return;
  // The folder of the list on screen changes only with an accepted scan: stepping after a refusal still reads the
  // files listed.
  const std::string folder = chosen.trimmed();
  int n_prf = 0, n_pksv = 0;
  K::IOsDirCount(folder, "*.prf", n_prf);
  K::IOsDirCount(folder, "*.pksv", n_pksv);
  const int total = n_prf + n_pksv;
  // A refused folder leaves the list on screen as it is, so that stepping never leaves it.
  if (total == 0) {
    ORVL_GUI_Messages::Show_Error_Message(No_File_Message);
    return;
  }
  if (total > Max_Files) {
    ORVL_GUI_Messages::Show_Error_Message(Too_Many_Message);
    return;
  }
  // The .prf files come first and the .pksv files after them, and stepping follows that order.
  std::vector<std::string> names, pksv;
  K::IOsDirEntries(folder, "*.prf", names);
  K::IOsDirEntries(folder, "*.pksv", pksv);
  names.insert(names.end(), pksv.begin(), pksv.end());
  // The listing may have changed since the count: the scan takes what it lists, never more than the limit.
  if (names.size() > static_cast<std::size_t>(Max_Files)) names.resize(Max_Files);
  const int n = static_cast<int>(names.size());

  V.QV_Folder = folder;
  V.QV_Files.clear();
  V.QV_Temperatures.clear();
  V.QV_Unreadable.clear();
  K::WDialogLoad(Dialog_Scan);
  // The upper end stays at 1 or more, even if the files vanished between the count and the
  // listing.
  K::WDialogRangeProgressBar(Field_Scan_Progress, 1, std::max(n, 1));
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  for (int i = 1; i <= n; ++i) {
    K::WDialogSelect(Dialog_Scan);
    K::WDialogPutProgressBar(Field_Scan_Progress, i);
    const std::string& name = names[static_cast<std::size_t>(i - 1)];
    // Name and temperature are added together, so the same index fits both lists. Unreadable files
    // are left out of the list and only named in the message afterwards.
    if (read_entry(name)) {
      V.QV_Files.push_back(name);
      V.QV_Temperatures.push_back(Temperature_Text(V.QV_Pattern.tsample));
      std::printf("%s %s\n", vx::rt::sformat("(f8.2)", V.QV_Pattern.tsample).c_str(), name.c_str());
    } else {
      V.QV_Unreadable.push_back(name);
    }
  }
  std::fflush(stdout);
  K::WDialogSelect(Dialog_Scan);
  K::WDialogUnload(Dialog_Scan);
  // Puts back the picture from before the scan. The new plot follows only once the list is known
  // to hold something.
  show_picture();
  if (!V.QV_Unreadable.empty())
    K::WMessageBox(K::OkOnly, K::InformationIcon, 1, "Unkown format files:\r" + Unreadable_Text(V.QV_Unreadable),
                   "Attention");

  V.QV_Count = static_cast<int>(V.QV_Files.size());
  // The old list is already gone here, so with no readable file the buttons go off and a count of
  // zero makes stepping and zooming do nothing.
  if (V.QV_Count == 0) {
    set_button(Cmd_Previous, false);
    set_button(Cmd_Next, false);
    // The buffer holds the last file tried, which could not be read: nothing is there to hand over.
    set_button(Cmd_Set_To_Main, false);
    ORVL_GUI_Messages::Show_Error_Message(No_Valid_Message);
    return;
  }
  // The scan left the last file tried in the buffer, so the first entry has to be read again
  // before its status and range are taken from it.
  V.QV_Index = 1;
  set_button(Cmd_Previous, false);
  set_button(Cmd_Next, V.QV_Count > 1);
  set_button(Cmd_Set_To_Main, true);
  (void)read_entry(V.QV_Files[0]);
  show_entry_status();
  set_full_window();
  redraw_view();
  K::WMessageEnable(K::MouseMove, 1);
  K::WMessageEnable(K::MouseButUp, 0);
}

void step(int by) {
  if (V.QV_Count < 1) return;
  // Clamped to the ends of the list: from entry 1 a step of -1 stays at 1 and returns without
  // reading the file again.
  const int to = std::clamp(V.QV_Index + by, 1, V.QV_Count);
  if (to == V.QV_Index) return;
  V.QV_Index = to;
  set_button(Cmd_Previous, V.QV_Index > 1);
  set_button(Cmd_Next, V.QV_Index < V.QV_Count);
  const std::string& name = V.QV_Files[static_cast<std::size_t>(V.QV_Index - 1)];
  // A file that went away since the scan shows as an empty pattern; the list stays as scanned.
  (void)read_entry(name);
  show_entry_status();
  if (by > 0) {
    std::printf("%d %s\n", V.QV_Index, full_name(name).c_str());
    std::fflush(stdout);
  }
  // The full range becomes the new file's, but the plot repeats the range drawn last. A zoom
  // therefore carries over from file to file, and a right click shows the whole of the current
  // one.
  set_full_window();
  redraw_drawn();
}

// Copies the shown entry into the main window's profile store. A PRF profile already there is
// overwritten after a question, otherwise the entry gets a new slot.
void set_to_main() {
  const std::string mode = W::State().Plot_Mode.trimmed();
  if (mode != "single" && mode != "multi" && mode != "none") {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1,
                   "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  K::WindowSelect(0);
  bool err = false;
  vx::rt::Text<200> msg;
  // Runs before the store is changed, so a profile refused here leaves the main window's profiles
  // as they were.
  vanex_xspace::Merge_Profile_Xspace(V.QV_Pattern, V.QV_Profile_Info, err, msg);
  if (err) {
    ORVL_GUI_Messages::Show_Error_Message(msg.trimmed());
    return;
  }
  if (P::Store().ProfilePRFpresent) {
    const int p = P::Store().ProfilePRFactive;
    // The store says a PRF profile is present, so an active number of 0 contradicts it and the
    // program stops instead of indexing with it.
    if (p == 0) vx::rt::stop(Fault_No_Active_Prf);
    std::string text = "The main window contain a PRF profile:";
    text.append("\r\r").append(vx::rt::trim(P::Info(p).file_name.view())).append("\r\r");
    text.append("Do you want overwrite this profile?");
    K::WMessageBox(K::YesNo, K::ExclamationIcon, 2, text, "Warning");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
    // The pattern and its information are passed as copies, so the QuickView buffer keeps its
    // contents and stepping can go on.
    P::Store_Profile(p, P::Diffraction_Pattern(V.QV_Pattern), P::Profile_Info(V.QV_Profile_Info));
    W::Set_Show_Calculated(p, V.QV_Pattern.ycalc.size() > 0);
    vanex_window_calls::Plot_ReMake();
    return;
  }
  if (!P::Add_Profile_Slot()) {
    ORVL_GUI_Messages::Show_Error_Message(P::Max_Profiles_Message);
    return;
  }
  // The slot just added is the last one, so the new count is also its number.
  const int k = P::Store().nperfiles;
  P::Store_Profile(k, P::Diffraction_Pattern(V.QV_Pattern), P::Profile_Info(V.QV_Profile_Info));
  W::Set_Profile_Shown(k, true);
  W::Set_Show_Calculated(k, V.QV_Pattern.ycalc.size() > 0);
  P::Set_PRF_Present(true);
  P::Set_PRF_Active(k);
  // The main plot is remade last, after the store and the display flags describe the new profile.
  vanex_window_calls::Plot_ReMake();
}

// requested is true for the window's own close request and false for the toolbar button. Only the
// former switches the pointer messages off, and only while the main window has no plot.
void close_window(bool requested) {
  if (requested && W::State().Plot_Mode.trimmed() == "none") {
    K::WMessageEnable(K::MouseMove, 0);
    K::WMessageEnable(K::MouseButUp, 0);
  }
  // Kept in a local because the shared handle is set to -1 before the child window is closed.
  const int handle = W::State().Quick_View_Window;
  K::WindowSelect(0);
  K::WMenuSetState(Cmd_Open_From_Main, K::ItemEnabled, 1);
  W::Set_Quick_View_Open(false);
  dragging = false;
  if (W::State().Quick_View_Bitmap != 0) K::WBitmapDestroy(W::State().Quick_View_Bitmap);
  W::Set_Quick_View_Bitmap(0);
  // A later child window may get the same number: the loop must not route it here.
  W::Set_Quick_View_Window(-1);
  K::WindowCloseChild(handle);
}

}  // namespace

std::string Temperature_Text(float t) {
  // Celsius is kelvin less 273.16, so 300 K is shown with 26.84 C.
  return vx::rt::sformat("(2(a,f8.2),a)", "   Temperature: ", t, " K -- ", t - 273.16f, " C");
}

std::string Unreadable_Text(const std::vector<std::string>& names) {
  std::string text;
  // Lists at most Max_Listed_Unreadable names, one to a line. With three names over the limit, a
  // last line says "and 3 more".
  const std::size_t shown = std::min(names.size(), static_cast<std::size_t>(Max_Listed_Unreadable));
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text.append("\r");
    text.append(names[i]);
  }
  if (names.size() > shown) text.append("\r\u2026 and ").append(std::to_string(names.size() - shown)).append(" more");
  return text;
}

void Open_Quick_View() {
  // The toolbar has to be registered before the new window asks for it below.
  register_resources();
  int handle = 0;
  K::WindowOpenChild(handle, Window_Title, 400, 300);
  // Stored before the prompt is drawn, because the new picture takes its window and size from the
  // shared state.
  W::Set_Quick_View_Window(handle);
  K::WindowSelect(handle);
  K::WMenuToolbar(Toolbar_Quick_View);
  K::WindowStatusBarParts(4, {750, 80, 100, -1});
  set_button(Cmd_Previous, false);
  set_button(Cmd_Next, false);
  set_button(Cmd_Set_To_Main, false);
  // The record outlives the window, so a list left from an earlier opening is dropped here. A
  // count of zero also makes a resize draw the prompt and not a plot.
  V.QV_Count = 0;
  V.QV_Index = 0;
  V.QV_Files.clear();
  V.QV_Temperatures.clear();
  dragging = false;
  Draw_Quick_View_Prompt();
}

void Draw_Quick_View_Prompt() {
  new_picture();
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  // The prompt uses units from 0 to 1, unlike the plots, which set the window's drawing units
  // themselves before they draw.
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(VP::Preferences().quick_view_background);
  K::IGrAreaClear();
  K::IGrColour("black");
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontSans, 0, 0.02, 0.05);
  K::WGrTextString(0.5, 0.5, Prompt_Text);
  // Text alignment is put back to the left so that later text is not centred by accident.
  K::IGrCharJustify("L");
  show_picture();
}

void Draw_Quick_View_Marks(const P::Profile_Info& info, float xmin, float ymin, float xmax, float ymax) {
  // Within the frame the units become data values, so each excluded region can be given by its own
  // x limits and the full drawn height.
  K::IGrArea(F(1), F(2), F(3), F(4));
  K::IGrUnits(xmin, ymin, xmax, ymax);
  const int n = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
  if (n > 0) {
    VP::Set_Quick_View_Working_Colour(VP::Preferences().quick_view_foreground);
    K::IGrColourN(VP::Preferences().quick_view_working_colour);
    K::IGrFillPattern(K::FillSolid);
    for (int k = 1; k <= n; ++k) K::IGrRectangle(info.excl_min(k), ymin, info.excl_max(k), ymax);
  }
  // Full-window units are restored because the caller goes on to draw the border and titles.
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
}

// Draws one pattern in a fresh bitmap: background and frame, measured points, calculated and
// difference curves, reflection ticks, excluded regions, then border, title and scales. Later
// layers cover earlier ones, so the order of the steps matters.
void Plot_Quick_View(const P::Diffraction_Pattern& pat, const P::Profile_Info& info, float xmin, float xmax,
                     float ymin, float ymax) {
  const auto& pref = VP::Preferences();
  K::WMessageEnable(K::MouseMove, 1);
  K::IGrPlotMode(K::DrawNormal);
  usable(xmin, xmax);
  usable(ymin, ymax);
  // Stored after the range has been made usable, so that pointer positions are converted with the
  // limits really drawn.
  V.QV_Drawn = {xmin, xmax, ymin, ymax};
  new_picture();
  // Base level of the difference curve, 14 percent of the data height below the minimum: data from
  // 0 to 1000 gives -140, inside the full view that ends at -200.
  const float d = pat.ymin - 0.14f * (pat.ymax - pat.ymin);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IPgArea(F(1), F(2), F(3), F(4));
  K::IGrBackground(pref.quick_view_background);
  K::IGrAreaClear();
  K::IGrColourN(pref.quick_view_foreground);
  K::IGrFillPattern(K::FillSolid);
  // Turns the frame's fractions into drawing units, for example 0.15 * 1200 = 180. This holds for
  // units that start at 0.
  K::IGrRectangle(F(1) * U(3), F(2) * U(4), F(3) * U(3), F(4) * U(4));
  K::IPgUnits(xmin, ymin, xmax, ymax);

  const bool mono = vx::rt::same(info.kind.view().substr(0, 10), "MONO");
  const auto& row1 = pref.profile_styles(1);
  Points x, y;
  // The smallest of the three lengths keeps the index inside both arrays, even if the stated count
  // is larger.
  const int np = std::min({pat.npts, pat.x.size(), pat.y.size()});
  for (int i = 1; i <= np; ++i) {
    if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.y(i))) continue;
    x.push_back(pat.x(i));
    y.push_back(pat.y(i));
  }
  markers(x, y, Symbol_Size, 1, row1.line_colour, row1.marker_colour);
  if (!mono) polyline(x, y, 1, row1.line_colour);

  // A pattern without calculated values gives 0 here, and both the calculated and the difference
  // curves are left out.
  const int nc = std::min(np, pat.ycalc.size());
  if (nc > 0) {
    Points cx, cy, dx, dy;
    for (int i = 1; i <= nc; ++i) {
      if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.ycalc(i))) continue;
      cx.push_back(pat.x(i));
      cy.push_back(pat.ycalc(i));
      // Measured minus calculated, moved down to the base level: with a base of -140, y = 500 and
      // a calculated 480 give -120. If only y is not finite, the calculated point stays and the
      // difference point is dropped.
      const float diff = pat.y(i) + d - pat.ycalc(i);
      if (!std::isfinite(diff)) continue;
      dx.push_back(pat.x(i));
      dy.push_back(diff);
    }
    const int calc_line = kit_line(pref.calculated.line_style);
    // The MONO kind is drawn with markers alone; other kinds get joined lines.
    if (mono) {
      markers(cx, cy, Symbol_Size, calc_line, pref.calculated.colour, pref.calculated.colour);
      markers(dx, dy, 0.008, 1, pref.difference.colour, pref.difference.colour);
    } else {
      K::WGrTextFont(K::FontSans, 0, 0.008, 0.010);
      polyline(cx, cy, calc_line, pref.calculated.colour);
      polyline(dx, dy, 1, Blue);
    }
  }

  K::IGrArea(F(1), F(2), F(3), F(4));
  K::IGrUnits(xmin, ymin, xmax, ymax);
  K::IGrColourN(Green);
  K::IGrLineWidth(1);
  // The count is limited to the shorter of the two reflection arrays, and a negative count becomes
  // 0.
  const int nrefl = std::clamp(info.n_refl, 0, std::min(info.refl_pos.size(), info.refl_phase.size()));
  for (int i = 1; i <= nrefl; ++i) {
    const float xr = info.refl_pos(i);
    if (!(xmin < xr && xr < xmax)) continue;
    const float f = static_cast<float>(info.refl_phase(i));
    // Each phase has its own row of ticks, in fractions of the base level. With a base of -140,
    // phase 1 runs from -42 to -53.9 and phase 2 from -56 to -67.9.
    const float top = d * (0.3f + 0.1f * (f - 1.0f));
    if (!(top > ymin)) continue;
    float bottom = d * (0.385f + 0.1f * (f - 1.0f));
    // A tick that crosses the lower edge is cut there; one that starts at or below the edge was
    // skipped just above.
    if (!(bottom > ymin)) bottom = ymin;
    K::IGrJoin(xr, top, xr, bottom);
  }
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  if (pref.quick_view_drawing) Draw_Quick_View_Marks(info, xmin, ymin, xmax, ymax);

  K::IGrColourN(0);
  K::IPgBorder();
  namespace D = vanex_graphics::detail;
  K::WGrTextFont(D::pick(VP::Font_Codes, pref.title.font), 0, 0.013333, 0.04);
  K::IGrColourN(pref.title.colour);
  K::IPgTitle(vx::rt::trim(pat.title.view()));
  K::IGrColourN(pref.x_label.colour);
  K::WGrTextFont(D::pick(VP::Font_Codes, pref.x_scale.font), D::pick(VP::Text_Style_Codes, pref.x_scale.style),
                 0.013333, 0.04);
  // The x axis is tied to the lower edge of the view, wherever zero lies.
  K::IPgXAxisPos(ymin);
  K::IPgXScale("TN");
  K::IPgYScale("TN");
  const std::string var = vx::rt::trim(pat.scat_var.view());
  std::string xt, yt;
  // The word is compared exactly, which is why read_entry brings the spelling of the angle into
  // this form. An unknown word leaves both axis labels empty.
  if (var == "2theta") {
    xt = "2Theta", yt = "Intensity (arb. units)";
  } else if (var == "TOF") {
    xt = "TOF (usec)", yt = "Intensity (arb. units)";
  } else if (var == "mono") {
    xt = "Intensity (arb. units)", yt = "Fcalc. - Fobs.";
  }
  K::IPgXLabel(xt, "R");
  K::IPgYLabel(yt, "9");
  show_picture();
}

}  // namespace vanex_win_qvprf

namespace vanex_window_calls {

// Serves the message the loop has just taken for the QuickView window. Messages without a case are
// ignored.
void ihand_winqvprf() {
  namespace Q = vanex_win_qvprf;
  namespace K = vx::kit;
  namespace W = vanex_shared_state;
  switch (vanex_loop_message::State().Message_Type) {
    case K::CommandRequested:
      switch (vanex_loop_message::State().Message.value1) {
        case Q::Cmd_Choose_Folder: Q::choose_folder(); break;
        case Q::Cmd_Previous: Q::step(-1); break;
        case Q::Cmd_Next: Q::step(1); break;
        case Q::Cmd_Set_To_Main: Q::set_to_main(); break;
        case Q::Cmd_Close: Q::close_window(false); break;
        default: break;
      }
      break;
    case K::CloseRequest: Q::close_window(true); break;
    case K::MouseButDown:
    case K::MouseButUp:
    case K::MouseMove: Q::mouse(); break;
    // The bitmap already holds the finished plot, so uncovering the window needs no recalculation.
    case K::Expose: Q::show_picture(); break;
    case K::Resize:
      // A new size needs a new bitmap, so the plot or the prompt is drawn again in full. The plot
      // uses the range in QV_View.
      if (Q::State().QV_Count > 0) {
        Q::redraw_view();
      } else {
        Q::Draw_Quick_View_Prompt();
      }
      break;
    default: break;
  }
}

}  // namespace vanex_window_calls
