/*
 * Turns a plot mode or an analysis tool into menu states, toolbars, status text, mouse messages
 * and cursor shape. Two constant tables hold a letter per command and column, and small helpers
 * translate the letters into kit calls. The single, multi, contour and 3D modes run plain_mode and
 * then finish_mode, while calculation goes through Set_Tool_Menu_State, which applies the tool
 * table before the mode table. The empty mode first takes the calculation path and then overrides
 * its results. The current mode name in the shared state links the steps, so code that needs the
 * previous mode must read it before enter_mode.
 */
#include "window/vanex_menu_states.hpp"

#include <array>
#include <optional>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_win_root.hpp"

namespace vanex_menu_states {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace R = vanex_win_root;

namespace {

// clang-format off
//                                                                          none single multi calc contour 3d surf
constexpr std::array<Mode_Row, 53> mode_rows{{
    {40014, "Open Pattern file (*.dat)",                                    "EEEDDDD"},
    {40016, "Open Rietveld/Profile file (*.prf)",                           "EEEDDDD"},
    {40015, "Open Buffer file (*.buf)",                                     "EEEDDDD"},
    {40157, "Open Raw Data file (Veridlab: 7k5, h07)",                      "EEEDDDD"},
    {40009, "Save Buffer file...",                                          "DEEEEEE"},
    {40044, "Save Graphic into file...",                                    "DEEEEEE"},
    {40122, "Print...",                                                     "DEEEEEE"},
    {40021, "Focus",                                                        "DEEEDDD"},
    {40027, "Graph 2D",                                                     "DDDDEEE"},
    {40028, "Graph 3D",                                                     "DDEDEDE"},
    {40031, "Graph 2D Contour",                                             "DDEDDEE"},
    {40125, "Graph 3D Surface",                                             "DDEDEED"},
    {40022, "OpenGL 3D model",                                              "DDEDEEE"},
    {40141, "Shift",                                                        "DDEDDDD"},
    {40149, "Offset/Align",                                                 "DEEDDDD"},
    {40124, "Scaling X",                                                    "DEEDDDD"},
    {40115, "Scaling Y",                                                    "DEEDDDD"},
    {40026, "Normalize(Monitor)",                                           "DDEDDDD"},
    {40102, "Copy profile",                                                 "DEEDDDD"},
    {40023, "Show",                                                         "DEEEDDD"},
    {40025, "Sorting",                                                      "DEEDDDD"},
    {40037, "Delete",                                                       "DEEDDDD"},
    {40110, "Select excluded regions",                                      "DEEDDDD"},
    {40151, "Insert excluded regions",                                      "DEEDDDD"},
    {40034, "Admin excluded regions",                                       "DEEDDDD"},
    {40158, "Playing",                                                      "DDEDDDD"},
    {40006, "popup \"&X space\"",                                           "EEEDDDD"},
    {40042, "2theta",                                                       "D------"},
    {40043, "Time (TOF)",                                                   "D------"},
    {40017, "d-space",                                                      "D------"},
    {40089, "Q-space",                                                      "D------"},
    {40081, "s-space",                                                      "D------"},
    {40087, "Change wavelength",                                            "D------"},
    {40088, "Change ddt1/dtt2",                                             "D------"},
    {40100, "Summation",                                                    "DDEDDDD"},
    {40101, "Difference",                                                   "DDEDDDD"},
    {40162, "Multiply Y / Shift X / Normalize",                             "DEEDDDD"},
    {40123, "Average",                                                      "DDEDDDD"},
    {40163, "Apply Eff. Corr.",                                             "DEEDDDD"},
    {40035, "popup \"Smoothing\"",                                          "DEEDDDD"},
    {40020, "Fourier filtering",                                            "DEEDDDD"},
    {40024, "popup \"Profile fitting\"",                                    "DED-DDD"},
    {40095, "Enable",                                                       "--D-DDD"},
    {40099, "Disabled",                                                     "--D-DDD"},
    {40150, "Start/Repeat Refinement",                                      "--D-DDD"},
    {40225, "Edit PIK-file",                                                "-----DD"},
    {40224, "Load PIK/NEW file",                                            "-----DD"},
    {40091, "popup \"Peak detection\"",                                     "DED-DDD"},
    {40120, "popup \"Background\"",                                         "DEE-DDD"},
    {40154, "HKL Gen",                                                      "DEEDDDD"},
    {40215, "popup \"Spectral Lines\"",                                     "DEEDDDD"},
    {40105, "toolbar: start graphical shift",                               "DEEDDDD"},
    {40113, "toolbar: end graphical shift",                                 "DDDDDDD"},
}};

//                                                                          all 0 1 2 3 4
constexpr std::array<Tool_Row, 28> tool_rows{{
    {40024, "popup \"Profile fitting\"",                                    "U-C---"},
    {40091, "popup \"Peak detection\"",                                     "UE-C--"},
    {40120, "popup \"Background\"",                                         "UE--C-"},
    {40095, "Enable (profile fitting)",                                     "DE----"},
    {40099, "Disabled (profile fitting)",                                   "D-E---"},
    {40194, "Auto detection (profile fitting)",                             "D-E---"},
    {40146, "Clear all (profile fitting)",                                  "D-E---"},
    {40150, "Start/Repeat Refinement",                                      "D-E---"},
    {40225, "Edit PIK-file",                                                "D-E---"},
    {40224, "Load PIK/NEW file",                                            "D-E---"},
    {40096, "Enable (peak detection)",                                      "DE----"},
    {40097, "Disabled (peak detection)",                                    "D--E--"},
    {40092, "Auto detection (peak detection)",                              "D--E--"},
    {40180, "Satellites detection",                                         "D--P--"},
    {40147, "Clear all (peak detection)",                                   "D--E--"},
    {40093, "Insert peak",                                                  "D--E--"},
    {40094, "Delete peak",                                                  "D--E--"},
    {40008, "popup \"Save peaks\"",                                         "D--E--"},
    {40138, "Enable (background)",                                          "DE----"},
    {40139, "Disabled (background)",                                        "D---E-"},
    {40159, "Auto detection (background)",                                  "D---M-"},
    {40148, "Clear all (background)",                                       "D---E-"},
    {40144, "Insert point",                                                 "D---E-"},
    {40145, "Delete point",                                                 "D---E-"},
    {40002, "Save background",                                              "D---E-"},
    {40154, "HKL Gen",                                                      "DE----"},
    {40215, "popup \"Spectral Lines\"",                                     "DE----"},
    {40105, "toolbar: start graphical shift",                               "-E----"},
}};
// clang-format on

void set_enabled(int command, bool on) { K::WMenuSetState(command, K::ItemEnabled, on ? 1 : 0); }
// Changes the check mark alone; whether the command can be chosen is a separate state, so a popup
// can be ticked and disabled at once.
void set_checked(int command, bool on) { K::WMenuSetState(command, K::ItemChecked, on ? 1 : 0); }

// A state set on a number that no menu item and no loaded toolbar button bears is ignored: the kit's error of
// such a call is cleared so that nobody reads it as the program's.
void quiet_errors() { (void)K::WInfoError(); }

// Carries out one letter of the tool table. The caller applies the "all" letter of a row first and
// the tool's letter second, so a letter that does nothing leaves the "all" state standing. For
// 40024, "U-C---" with tool 1 removes the check mark and then sets it again, while tool 2 meets
// '-' and leaves it removed.
void apply_tool_letter(int command, char letter, bool multi_before) {
  switch (letter) {
    case 'U': set_checked(command, false); break;
    case 'C': set_checked(command, true); break;
    case 'E': set_enabled(command, true); break;
    case 'D': set_enabled(command, false); break;
    case 'P':
      // There is no else branch: without a PRF profile the command keeps the 'D' that its "all"
      // column has just applied, so 'P' relies on that earlier pass.
      if (P::Store().ProfilePRFpresent) set_enabled(command, true);
      break;
    // Unlike 'P', this sets the state both ways. It uses the caller's saved flag because the
    // question is which mode was left, not which one is being entered.
    case 'M': set_enabled(command, !multi_before); break;
    default: break;
  }
}

// The steps every mode shares: the mode, mouse mode 0, its status text, the mouse messages and the arrow.
void enter_mode(int column) {
  // Window 0 is selected before the mode changes, so the window calls that follow act on the main
  // window. The column doubles as the index into Mode_Names, which ties the order of the names to
  // the order of the letters in the mode table.
  K::WindowSelect(0);
  W::Enter_Plot_Mode(Mode_Names[column]);
}
// Reads the name back from the shared state, so it has to run after enter_mode; earlier it would
// show the mode being left.
void show_mode() { K::WindowOutStatusBar(5, W::State().Plot_Mode.view()); }
// The argument governs mouse moves alone.
void mouse_messages(bool on) {
  K::WMessageEnable(K::MouseMove, on ? 1 : 0);
  // Button releases stay off in every mode; presses the kit always delivers.
  K::WMessageEnable(K::MouseButUp, 0);
}

// First half of a mode change. A slot1 value is the toolbar to load in slot 1 when the mode really
// changes; nullopt leaves the toolbars to finish_mode, as the contour and 3D modes need.
void plain_mode(int column, std::optional<int> slot1) {
  K::WindowSelect(0);
  const std::string target = Mode_Names[column];
  // The old name has to be compared before enter_mode overwrites it, or the test would find no
  // change and the toolbars would stay as they were. Calling Set_Mode_Multi twice loads the
  // toolbars on the first call and skips them on the second, though the menu column is applied
  // both times.
  if (slot1 && W::State().Plot_Mode.trimmed() != target) {
    K::WMenuToolbar(*slot1, 1);
    K::WMenuToolbar(R::Toolbar_View, 4);
  }
  enter_mode(column);
}

// Second half of a mode change, also used by the calculation mode. It expects enter_mode to have
// run, since the status text comes from the stored mode.
void finish_mode(int column) {
  show_mode();
  mouse_messages(true);
  K::WCursorShape(K::CursorArrow);
  // The contour and 3D views share the multi toolbar in slot 1 and pass 0 for slot 4, where single
  // and multi load Toolbar_View. No comparison with the old mode is made here, so these loads are
  // repeated on each call.
  if (column == Col_Graph2dContour || column == Col_Graph3d || column == Col_Graph3dSurf) {
    K::WMenuToolbar(R::Toolbar_Multi, 1);
    K::WMenuToolbar(0, 4);
    if (column != Col_Graph2dContour) K::WCursorShape(K::CursorArrow);
  }
  // Comes after the toolbar loads because the table also names toolbar buttons such as 40105, and
  // a state set on a button that is not loaded yet would be lost.
  Apply_Mode_Column(column);
}

}  // namespace

// The array's declared size must match its rows. Removing a row without lowering the size leaves a
// last entry whose states pointer is null, and Apply_Mode_Column would read through it.
std::span<const Mode_Row> Mode_Table() { return mode_rows; }
// The same size rule holds here; Set_Tool_Menu_State reads the states of each entry up to index 5.
std::span<const Tool_Row> Tool_Table() { return tool_rows; }

// The column indexes the letters directly and is not checked, so it must be one of the Col_
// constants, 0 to 6.
void Apply_Mode_Column(int column) {
  for (const Mode_Row& r : mode_rows) {
    const char s = r.states[column];
    // A '-' falls through on purpose. In the calculation column, 40024 has "DED-DDD", so the state
    // that the tool table gave that popup survives, while 40154 with "DEEDDDD" is disabled.
    if (s == 'E' || s == 'D') set_enabled(r.command, s == 'E');
  }
  // One read after the loop is enough, as no error is looked at between the rows. It also covers
  // the tool table's calls, because Set_Tool_Menu_State ends by coming through here.
  quiet_errors();
}

}  // namespace vanex_menu_states

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace MS = vanex_menu_states;
using namespace vanex_menu_states;

// The presence of keep_fit decides, not its value: passing 0 keeps the fitting state just as 1
// does, and leaving the optional empty resets it.
void Set_Mode_Single(std::optional<int> keep_fit) {
  plain_mode(Col_Single, vanex_win_root::Toolbar_Single);
  if (!keep_fit) Reset_Fitting_State();
  finish_mode(Col_Single);
}

// Leaves the fitting state alone, unlike the single mode called with an empty optional.
void Set_Mode_Multi() {
  plain_mode(Col_Multi, vanex_win_root::Toolbar_Multi);
  finish_mode(Col_Multi);
}

void Set_Mode_Graph2dContour() {
  plain_mode(Col_Graph2dContour, std::nullopt);
  finish_mode(Col_Graph2dContour);
}

void Set_Mode_Graph3d() {
  plain_mode(Col_Graph3d, std::nullopt);
  finish_mode(Col_Graph3d);
}

void Set_Mode_Graph3dSurf() {
  plain_mode(Col_Graph3dSurf, std::nullopt);
  finish_mode(Col_Graph3dSurf);
}

// Enters the calculation mode with one tool active. Tools 1, 2 and 3 have letters for fitting,
// peaks and background; the column of tool 4 holds nothing but '-', so that tool gets just the
// "all" states.
void Set_Tool_Menu_State(int tool) {
  // Saved first because enter_mode below replaces the name with "calculation", after which the 'M'
  // row could no longer tell that the plot came from "multi".
  const bool multi_before = W::State().Plot_Mode.trimmed() == "multi";
  K::WindowSelect(0);
  // Brings the rows back to a common base, so nothing of the previous tool stays ticked or enabled
  // before the new tool's letters are added.
  for (const Tool_Row& r : Tool_Table()) apply_tool_letter(r.command, r.states[0], multi_before);
  W::Set_Tool_State(tool);
  // Index 0 is the "all" column, hence the shift by one: tool 3 reads states[4]. A number outside
  // 0 to 4 is still stored as the tool state, but the commands stay at their base.
  if (tool >= 0 && tool <= 4) {
    for (const Tool_Row& r : Tool_Table()) apply_tool_letter(r.command, r.states[1 + tool], multi_before);
  }
  // The toolbars stay as they are.
  enter_mode(Col_Calculation);
  // The mode table runs last and wins where both tables name a command. With tool 0, 40105 is
  // enabled by the tool table and then disabled by the calculation column.
  finish_mode(Col_Calculation);
}

void Set_Mode_Calculation() { Set_Tool_Menu_State(0); }

void Set_Mode_None() {
  // Runs first because it leaves the mode at "calculation" with mouse moves on; the lines below
  // replace both. Moved to the end, it would undo the empty state.
  Set_Tool_Menu_State(0);
  P::Reset_Store();
  W::Enter_Empty_Plot();
  K::WCursorShape(K::CursorArrow);
  K::WindowOutStatusBar(5, W::State().Plot_Mode.view());
  K::WMessageEnable(K::MouseMove, 0);
  K::WMessageEnable(K::MouseButUp, 0);
  K::WMenuToolbar(vanex_win_root::Toolbar_Start, 1);
  K::WMenuToolbar(0, 4);
  // Applied after the start toolbar is loaded and after the tool pass. Rows with '-' in this
  // column keep what tool 0 left: 40225 stays disabled by its "all" letter.
  MS::Apply_Mode_Column(Col_None);
}

void Reset_Fitting_State() {
  vanex_fit_setup::Reset_Fit_Job();
  // Beyond the tool's own reset, the window's reset also clears the wavelengths, the ratio and the background
  // flags, so that a new profile's fit starts from nothing of the last one.
  vanex_fit_setup::Clear_Wavelengths_And_Flags();
  W::Clear_Fit_Progress();
}

}  // namespace vanex_window_calls
