// The rows of the Calculations and Tools menus: sums and corrections, smoothing, profile fitting, peak and
// background detection, the peak files, HKL generation and the spectral lines.
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_detection.hpp"
#include "vanex_efficiency.hpp"
#include "vanex_fit_start.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_io_files.hpp"
#include "vanex_peak_files.hpp"
#include "vanex_peaksolve.hpp"
#include "vanex_profile_sums.hpp"
#include "vanex_smoothing.hpp"
#include "vanex_tofsolve.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_cw_dialog.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_tof_dialog.hpp"
#include "window/vanex_win_root_commands_internal.hpp"
#include "window/vanex_win_root_programs.hpp"

namespace vanex_win_root::commands {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace P = vanex_profile_store;
using vx::rt::trim;

namespace {

// Runs the commands of the Calculations and Tools menus by number. A typical row notes the
// routine's name, runs it, reports a failure and then redraws the plot, while other rows only set
// menu states, pointer shape and hint text. The fit rows depend on order: a fit is started once,
// either by its own row or from a read file, and fit() then picks the dialog and solver from the
// first profile's scattering variable. What the rows leave in the shared state, such as the insert
// and delete modes, decides what later clicks on the plot do.
constexpr int Cmd_Fit_Auto = 40194;

// The status routines' failure: true (-1) on the lowest bit.
bool failed(int status) { return (status & 1) != 0; }

// FIT: the dialog and the run of the first profile's scattering variable.
void fit() {
  // Lower-casing makes the test independent of how the profile spells its variable. Only "2theta",
  // "distance" and "tof" go further; other text, blank included, ends in the error message before
  // a dialog opens.
  const std::string variable = vx::rt::lower(P::Pattern(1).scat_var.trimmed());
  const bool cw = variable == "2theta" || variable == "distance";
  if (!cw && variable != "tof") {
    ORVL_GUI_Messages::Show_Error_Message(Fit_Not_Available);
    return;
  }
  int status = 0;
  int error = 0;
  if (cw) {
    Note("CW_Fitting_Dialog");
    vanex_cw_dialog::CW_Fitting_Dialog(status);
    // An odd status from the dialog ends the command before the solver starts, so the solver runs
    // only after a dialog that returned an even one.
    if (failed(status)) return;
    Note("Run_Peaksolve");
    vanex_peaksolve::Run_Peaksolve(P::Info(1).file_name.trimmed(), P::Pattern(1), error);
  } else {
    Note("TOF_Fitting_Dialog");
    vanex_tof_dialog::TOF_Fitting_Dialog(status);
    if (failed(status)) return;
    Note("Run_Tofsolve");
    vanex_tofsolve::Run_Tofsolve(P::Info(1).file_name.trimmed(), P::Pattern(1), error);
  }
}

// Adapts a routine that fills a status and a message to the convention of Report. The result is
// true on failure, so callers leave their row without redrawing. Only the lowest bit counts: -1
// and 1 are failures, 0 and 2 are not.
template <typename Routine>
bool reported(Routine routine) {
  int status = 0;
  vx::rt::Text<500> message{};
  routine(status, message);
  return Report(failed(status), message.view());
}

// Report comes first because a failed or cancelled save has written nothing to index. After a good
// save, the command number and the text the save put into written go on to the indexing offer.
void save_peaks(const char* format, int command) {
  bool error = false;
  vx::rt::Text<500> message{};
  vx::rt::Text<1024> written{};
  vanex_peak_files::Save_Peaks_File(format, error, message, written);
  if (Report(error, message.view())) return;
  vanex_win_root_programs::Offer_Indexing_Run(command, written.view());
}

// Shared exit of the peak and background tools. State 0 selects none of the cases 1 to 3 the mouse
// code acts on, and the blank hint wipes the tool's prompt from the status bar.
void tool_off() {
  WC::Set_Tool_Menu_State(0);
  WC::Set_Mode_Single();
  Pointer(Cursor_Arrow);
  Hint(" ");
  Redraw();
}

// With two or more profiles in the store the mode becomes multi before the redraw, so that the
// redraw already uses it; with fewer the current mode stays.
void smoothing_done() {
  if (P::Store().nperfiles >= 2) WC::Set_Mode_Multi();
  Redraw();
}

// Brings menu and shared state back together: the enable row becomes available, the disable row
// and the four line rows are greyed, and the check marks go. Greyed rows alone would leave the
// lines' state set, hence the last call.
void spectral_lines_off() {
  W::Set_Spectral_Lines_On(false);
  Enable(vanex_dialogs::Cmd_Spectral_Enable, 1);
  Enable(vanex_dialogs::Cmd_Spectral_Disable, 0);
  for (int k = 0; k < 4; ++k) Check(vanex_dialogs::Cmd_Spectral_First_Line + k, 0);
  for (int k = 0; k < 4; ++k) Enable(vanex_dialogs::Cmd_Spectral_First_Line + k, 0);
  Check(vanex_dialogs::Menu_Spectral_Lines, 0);
  W::Hide_Spectral_Lines();
}

// Toggles one line, counted from 1. The menu's check mark holds the current state: a checked row
// gives 1 - 1 = 0 and hides the line, an unchecked one gives 1. The same value goes to the menu
// and to the shared state, where the drawing code looks for 1.
void spectral_line(int line) {
  const int command = vanex_dialogs::Cmd_Spectral_First_Line + line - 1;
  const int shown = 1 - (Is_Checked(command) ? 1 : 0);
  Check(command, shown);
  W::Set_Spectral_Line_Shown(line, shown);
}

}  // namespace

// True means that the number belongs here, not that the work succeeded: failed and cancelled
// commands return true as well. Only a number without a case gives false.
bool Calculation_Command(int number) {
  switch (number) {
    case 40100:
      Note("Sum_Profiles");
      // The lambda supplies the leading argument that the other reported routines do not have: 0
      // here for the sum, 1 in the row for the average.
      if (reported([](int& s, vx::rt::Text<500>& m) { vanex_profile_sums::Sum_Profiles(0, s, m); })) return true;
      Remake();
      return true;
    case 40101:
      Note("Difference_Profiles");
      if (reported(vanex_profile_sums::Difference_Profiles)) return true;
      Remake();
      return true;
    case 40162:
      Note("Multiply_Shift_Profiles");
      if (reported(vanex_efficiency::Multiply_Shift_Profiles)) return true;
      Redraw();
      return true;
    case 40123:
      Note("Sum_Profiles");
      // The average is drawn again after a failure too.
      (void)reported([](int& s, vx::rt::Text<500>& m) { vanex_profile_sums::Sum_Profiles(1, s, m); });
      Redraw();
      return true;
    case 40163:
      Note("Apply_Efficiency_Correction");
      if (reported(vanex_efficiency::Apply_Efficiency_Correction)) return true;
      Redraw();
      return true;
    case 40020:
      Note("Fourier_Filtering");
      vanex_smoothing::Fourier_Filtering();
      smoothing_done();
      return true;
    case 40090:
      Note("Polynomial_Smoothing");
      vanex_smoothing::Polynomial_Smoothing();
      smoothing_done();
      return true;

    // Profile fitting.
    case 40095:
      // Carries out a reset left pending by row 40146. The flag is cleared at once, so choosing
      // the range tool again later keeps the fitting state.
      if (W::State().Fitting_Reset_Pending) {
        WC::Reset_Fitting_State();
        W::Set_Fitting_Reset_Pending(false);
      }
      WC::Set_Tool_Menu_State(1);
      Hint(Hint_Fit_Range);
      Redraw();
      return true;
    case 40099:
      if (Is_Checked(Cmd_Fit_Auto)) Check(Cmd_Fit_Auto, 0);
      WC::Set_Tool_Menu_State(0);
      WC::Set_Mode_Single(1);
      W::Set_Fitted(false);
      P::Set_PRF_Present(false);
      ORVL_GUI_Messages::Close_Info_Window();
      Hint(" ");
      Redraw();
      return true;
    case Cmd_Fit_Auto:
      Check(Cmd_Fit_Auto, 1);
      Hint("Insert or delete peaks can be done before fitting procedure");
      Note("Start_Profile_Fitting");
      vanex_fit_start::Start_Profile_Fitting();
      // Set after the start so that row 40150 goes straight to the fit instead of starting a
      // second time.
      W::Set_Fit_Started(true);
      W::Set_Fresh_Peaks(true);
      Redraw();
      return true;
    case 40225: {
      const std::string file = Select_File(Dialog_Edit_Pik);
      if (!file.empty()) vanex_win_root_programs::Edit_Text_File(file);
      return true;
    }
    case 40224: {
      const std::string file = Select_File(Dialog_Load_Pik);
      if (file.empty()) return true;
      bool error = false;
      Note("Read_Pik_File");
      std::string why;
      vanex_fit_setup::Read_Pik_File(file, error, why);
      // The reader's own reason is shown first, then the general message. Returning here leaves
      // Fit_Started as it was and opens no fitting dialog.
      if (error) {
        ORVL_GUI_Messages::Show_Error_Message(why);
        ORVL_GUI_Messages::Show_Error_Message(Pik_Read_Failed);
        return true;
      }
      // The file takes the place of the interactive start, so the fit counts as started and its
      // dialog follows directly.
      W::Set_Fit_Started(true);
      fit();
      return true;
    }
    case 40146:
      if (Is_Checked(Cmd_Fit_Auto)) Check(Cmd_Fit_Auto, 0);
      // Only the first profile is fitted; an empty window has none to keep.
      if (P::Store().nperfiles > 1) P::Set_Profile_Count(1);
      P::Set_PRF_Present(false);
      W::Set_Fresh_Peaks(false);
      W::Clear_Background_Points();
      ORVL_GUI_Messages::Close_Info_Window();
      WC::Reset_Fitting_State();
      // The state has just been reset, and the flag asks for one more reset when the range tool is
      // next chosen.
      W::Set_Fitting_Reset_Pending(true);
      Hint(Hint_Fit_Range);
      Redraw();
      return true;
    case 40150:
      // Starts the fit on the user's behalf when it has not been started and the plot holds at
      // least two background points and one peak. Otherwise control passes directly to fit().
      if (!W::State().Fit_Started && W::State().Background_Points.n >= 2 && W::State().Peak_List.n >= 1) {
        Note("Start_Profile_Fitting");
        vanex_fit_start::Start_Profile_Fitting();
        W::Set_Fit_Started(true);
      }
      fit();
      return true;

    // Peak detection.
    case 40096:
      // With both modes off, a click changes no peak until the insert or the delete row is chosen.
      W::Set_Peak_Pointer_Mode(false, false);
      WC::Set_Tool_Menu_State(2);
      Hint("Peaks allocation: ");
      Redraw();
      return true;
    case 40097: tool_off(); return true;
    case 40092: {
      Note("Peak_Detection_Dialog");
      int status = 0;
      vx::rt::Text<500> message{};
      vanex_detection::Peak_Detection_Dialog(status, message);
      W::Set_Fresh_Peaks(true);
      if (Report(failed(status), message.view())) return true;
      Redraw();
      return true;
    }
    case 40180:
      Note("Satellite_Detection_Dialog");
      if (reported(vanex_detection::Satellite_Detection_Dialog)) return true;
      Redraw();
      return true;
    case 40147:
      W::Clear_Peak_List();
      W::Set_Fresh_Peaks(false);
      Redraw();
      return true;
    case 40093:
    case 40094:
      // The two comparisons can't both be true, so exactly one mode is on: 40093 gives insert,
      // 40094 delete. The peak editor ignores a click when both flags are equal.
      W::Set_Peak_Pointer_Mode(number == 40093, number == 40094);
      Pointer(Cursor_Place);
      Hint(number == 40093 ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
      return true;
    case 40010: {
      Note("Save_Peaks_File");
      bool error = false;
      vx::rt::Text<500> message{};
      // The plain format is saved without asking for the written name, since no indexing run is
      // offered after it.
      vanex_peak_files::Save_Peaks_File("FreeFormat", error, message);
      (void)Report(error, message.view());
      return true;
    }
    case 40098: Note("Save_Peaks_File"); save_peaks("DicvolFormat", number); return true;
    case 40160: Note("Save_Peaks_File"); save_peaks("ItoFormat", number); return true;
    case 40177: Note("Save_Peaks_File"); save_peaks("vecscanFormat", number); return true;
    case 40191: Note("Save_Peaks_File"); save_peaks("TreorFormat", number); return true;

    // Background.
    case 40138:
      W::Set_Background_Pointer_Mode(false, false);
      WC::Set_Tool_Menu_State(3);
      Hint("Background allocation: ");
      Redraw();
      return true;
    case 40139: tool_off(); return true;
    case 40159:
      Note("Background_Detection_Dialog");
      if (reported(vanex_detection::Background_Detection_Dialog)) return true;
      Redraw();
      return true;
    case 40148:
      W::Clear_Background_Points();
      Redraw();
      return true;
    case 40144:
    case 40145:
      // Works as for the peaks: 40144 switches insertion on and deletion off, 40145 the reverse.
      W::Set_Background_Pointer_Mode(number == 40144, number == 40145);
      Pointer(Cursor_Place);
      Hint(number == 40144 ? "Background allocation: Insert point" : "Background allocation: Delete point");
      return true;
    case 40002: {
      Note("Save_Background_File");
      bool error = false;
      vx::rt::Text<500> message{};
      vanex_io_files::Save_Background_File(error, message);
      (void)Report(error, message.view());
      return true;
    }

    // Tools.
    case 40154: Note("Get_HKL_Gen_Input"); vanex_hkl_gen::Start_HKL_Gen(); return true;
    case 40221: spectral_lines_off(); return true;
    case 40216:
    case 40217:
    case 40218:
    // Turns the four consecutive commands into line numbers, 40216 into 1 and 40219 into 4.
    case 40219: spectral_line(number - 40215); return true;
    default: return false;
  }
}

}  // namespace vanex_win_root::commands
