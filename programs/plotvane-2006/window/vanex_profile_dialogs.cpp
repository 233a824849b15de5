/*
 * Runs the dialogs that list, add and delete excluded regions, scale profiles to a common monitor
 * and set exact plot limits. Profile_Dialog_Command takes a menu command, runs the matching dialog
 * and, for most commands, replots through Plot_ReMake or Plot_Current_Mode. The two region dialogs
 * pull messages in their own loops, while the normalisation and focus dialogs are shown modally.
 * Profiles are numbered from 1, and the region tree shares one item table that
 * Fill_Excluded_Regions_Tree writes and selected_item reads. Failures come back as a flag or code
 * with a message, in which the text "Cancelled" means that nothing is to be shown.
 */
#include "window/vanex_profile_dialogs.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
using FK = K::Field_Kind;
using ORVL_GUI_Messages::Show_Error_Message;
using vx::rt::sformat;
using vx::rt::trim;

constexpr std::string_view Undefined_Values = "Some values were undefined";

// WInfoError is read once before loading to drop an error left by an earlier call, so the second
// reading speaks for this load alone. On false the callers return without showing or unloading the
// dialog.
bool load(int id) {
  K::WInfoError();
  K::WDialogLoad(id);
  return K::WInfoError() == K::ErrNone;
}

// A message of the nested loops: what it is and whether it belongs to the dialog.
struct Dialog_Message {
  int kind = 0;
  K::Win_Message m;
  // Both the dialog flag and the number must match. main_repaint asks for the flag to be off, so
  // one message can never satisfy both tests.
  bool ours(int dialog) const { return m.dialog && m.win == dialog; }
  // The close box counts as the dialog's button 2.
  int button(int dialog) const {
    if (!ours(dialog)) return 0;
    // Hands back the identifier of the pressed button. The loops take 0 as "no button of this
    // dialog" and go on waiting.
    if (kind == K::PushButton) return m.value1;
    if (kind == K::CloseRequest) return K::IDCANCEL;
    return 0;
  }
  bool main_repaint() const { return kind == K::Expose && !m.dialog && m.win == 0; }
};

Dialog_Message next_message() {
  Dialog_Message d;
  K::WMessage(d.kind, d.m);
  return d;
}

// Only an exit code of 1 counts as consent; any other way of leaving the box is taken as a
// refusal.
bool yes(std::string_view text) {
  K::WMessageBox(K::YesNo, K::QuestionIcon, 0, text, "Confirmation....");
  return K::WInfoDialog(K::ExitButtonCommon) == 1;
}

// The selected tree item as (profile, region); profile 0 when nothing usable is selected.
std::pair<int, int> selected_item() {
  int item = 0;
  K::WDialogGetTreeView(Tree_Regions, item);
  // The kit's item identifier is used directly as an index into the table. Slot 0 is a filler, and
  // an identifier past the end is refused before the lookup.
  if (item < 1 || item >= static_cast<int>(Region_Tree_Items().size())) return {0, 0};
  return Region_Tree_Items()[static_cast<size_t>(item)];
}

// The tree is rebuilt after every change because the item table still holds the region numbers
// from before it; a second delete through the old table could hit the wrong region.
void refill_and_redraw() {
  Fill_Excluded_Regions_Tree();
  WC::Plot_Current_Mode();
}

// The second number of the selection decides what goes: above 0 it is one region, 0 is the
// profile's own line and means all its regions, and -1 is the "No excluded regions" line, which
// does nothing. For example (2, 3) asks to delete region 3 of profile 2, and (2, 0) all regions of
// profile 2.
void on_delete() {
  const auto [g, c] = selected_item();
  if (g < 1 || g > P::Store().nperfiles || c < 0) return;
  const P::Profile_Info& info = P::Info(g);
  if (info.n_excl < 1 || c > info.n_excl) return;
  const std::string name = trim(info.file_name.view());
  if (c > 0) {
    if (!yes(std::string("Do you want to delete the excluded region\rNo ") + sformat("(I3)", c) + " of profile: " +
             name + " ?"))
      return;
    P::Delete_Excluded_Region(g, c);
  } else {
    if (!yes("Do you want to delete ALL excluded regions\rof profile: " + name + " ?")) return;
    P::Clear_Excluded_Regions(g);
  }
  refill_and_redraw();
}

// The main window's picture put back as it was drawn, and the Quick View window's when it is open and keeps one.
void put_back_pictures() {
  // A zero handle means that no picture has been kept, so there is nothing to put back.
  if (W::State().Main_Window_Bitmap == 0) return;
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(W::State().Main_Window_Bitmap);
}

void put_all_checks(int state) {
  // Grid row i stands for profile i, and column 3 holds the check box.
  for (int i = 1; i <= P::Store().nperfiles; ++i) K::WGridPutCellCheckBox(Grid_Add_Region, 3, i, state);
}

// Stay keeps the loop of Insert_Excluded_Region running; Leave ends it. Leave does not mean
// success: ierr tells that.
enum class Insert_Outcome { Stay, Leave };

// OK of dialog 121. Fields that hold no number keep the dialog open.
Insert_Outcome accept_region(int& ierr, std::string& message) {
  float lower = 0.0f, upper = 0.0f;
  // Clears any earlier error, so that the single check below covers just the two field reads.
  K::WInfoError();
  K::WDialogGetReal(Field_Region_Lower, lower);
  K::WDialogGetReal(Field_Region_Upper, upper);
  if (K::WInfoError() != K::ErrNone || !std::isfinite(lower) || !std::isfinite(upper)) {
    Show_Error_Message(Undefined_Values);
    return Insert_Outcome::Stay;
  }
  // Equal limits are refused too. The menu opens the dialog with 0 in both fields, so OK without
  // typing anything compares 0 >= 0 and closes with this message, ierr still being -1.
  if (lower >= upper) {
    message = "ERROR: minimal X value >= maximal X value";
    return Insert_Outcome::Leave;
  }
  // One slot more than there are profiles lets the profile number serve as the index: 3 profiles
  // give 4 slots, and slot 0 stays unused.
  std::vector<int> state(static_cast<size_t>(P::Store().nperfiles) + 1, 0);
  bool any = false;
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    K::WGridGetCheckBox(Grid_Add_Region, 3, i, state[static_cast<size_t>(i)]);
    any = any || state[static_cast<size_t>(i)] != 0;
  }
  if (!any) {
    message = "ERROR: No profile selected to add excluded region";
    return Insert_Outcome::Leave;
  }
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    if (state[static_cast<size_t>(i)] != 1) continue;
    // A profile that cannot take the region is reported by its number and the loop goes on, so the
    // other ticked profiles still get theirs.
    if (!P::Add_Excluded_Region(i, lower, upper))
      Show_Error_Message(std::string("Profile No ").append(sformat("(I5)", i)).append(" has too many Excluded Regions"));
  }
  ierr = 0;
  return Insert_Outcome::Leave;
}

// ---- normalisation and focus ----

bool modal_ok(int dialog) {
  // The modal show returns only when the user has left the dialog, but the dialog stays loaded.
  // Callers can therefore still read its fields or show it again, and must unload it themselves.
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  (void)dialog;
  return K::WInfoDialog(K::ExitButton) == K::IDOK;
}

void show_unless_cancelled(bool error, const std::string& message) {
  // The text is compared literally, so a function that wants a silent exit must set exactly this
  // word.
  if (error && message != "Cancelled") Show_Error_Message(message);
}

}  // namespace

void Register_Profile_Dialogs() {
  Register_Profile_List_Dialogs();
  Register_Profile_Move_Dialogs();
  Register_Play_Dialog();
  Register_Spectral_Dialog();
  K::WDialogRegister(Dialog_Admin_Regions, [](K::Dialog_Spec& d) {
    d.caption = "Admin. Excluded Regions";
    d.add(Tree_Regions, FK::TreeView);
    d.add(Button_Region_Insert, FK::PushButton, "Insert");
    d.add(Button_Region_Delete, FK::PushButton, "Delete");
    d.add(Button_Region_Delete_All, FK::PushButton, "Delete all");
    d.add(Button_Region_Return, FK::PushButton, "Return");
  });
  K::WDialogRegister(Dialog_Add_Region, [](K::Dialog_Spec& d) {
    d.caption = "Add exclude region";
    d.default_button = K::IDOK;
    d.add(Text_Region_From, FK::Label, "New excluded region:  from");
    d.add(Field_Region_Lower, FK::Real, "", "(F10.2)");
    d.add(Text_Region_To, FK::Label, "to");
    d.add(Field_Region_Upper, FK::Real, "", "(F10.2)");
    d.add(Group_Region_Profiles, FK::Group, "Profiles");
    K::Field_Spec& g = d.add(Grid_Add_Region, FK::Grid);
    // Only a starting size: Insert_Excluded_Region sets the row count to the number of profiles
    // each time it opens the dialog.
    g.rows = 10;
    // The order matters, since the cells are addressed by column number: 1 is the file name, 2 the
    // type and 3 the check box.
    g.columns = {{FK::Text, "Filename", ""}, {FK::Text, "Type", ""}, {FK::CheckBox, "Sel", ""}};
    d.add(Button_Region_Select_All, FK::PushButton, "Selec all");
    d.add(Button_Region_Deselect_All, FK::PushButton, "Deselect all");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Normalize, [](K::Dialog_Spec& d) {
    d.caption = "Normalize Profiles (Same Monitor)";
    d.default_button = K::IDOK;
    d.add(Field_Average_Monitor, FK::Real, "Average Monitor:", "(F14.2)");
    d.add(Field_Normal_Monitor, FK::Real, "Normalization Monitor:", "(F14.2)");
    d.add(K::IDOK, FK::PushButton, "OK").answer = 1;
    d.add(K::IDCANCEL, FK::PushButton, "Cancel").answer = 0;
  });
  K::WDialogRegister(Dialog_Focus, [](K::Dialog_Spec& d) {
    d.caption = "Focus";
    d.default_button = K::IDOK;
    d.add(Text_Focus, FK::Label, "Focus 2D-plot between exact values of (x,y)");
    d.add(Field_Focus_Xmin, FK::Real, "Xmin =", "(G14.6)");
    d.add(Field_Focus_Xmax, FK::Real, "Xmax =", "(G14.6)");
    d.add(Field_Focus_Ymin, FK::Real, "Ymin", "(G14.6)");
    d.add(Field_Focus_Ymax, FK::Real, "Ymax", "(G14.6)");
    d.add(K::IDOK, FK::PushButton, "OK").answer = 1;
    d.add(K::IDCANCEL, FK::PushButton, "Cancel").answer = 0;
  });
}

void Fill_Excluded_Regions_Tree() {
  K::WDialogSelect(Dialog_Admin_Regions);
  K::WDialogClearField(Tree_Regions);
  // Drops the entries of the previous tree and puts the filler into slot 0, so that item 0 reads
  // as no selection.
  Region_Tree_Items().assign(1, {0, 0});
  auto note = [](int item, int profile, int region) {
    // The table grows to whatever identifier the kit hands out. Slots skipped on the way hold (0,
    // 0), which on_delete ignores.
    if (item >= static_cast<int>(Region_Tree_Items().size())) Region_Tree_Items().resize(static_cast<size_t>(item) + 1);
    Region_Tree_Items()[static_cast<size_t>(item)] = {profile, region};
  };
  // Carries the item of the profile before, so that each profile line is inserted with reference
  // to the last one; region lines refer to their own profile's item instead.
  int previous = 0;
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    const P::Profile_Info& info = P::Info(i);
    int top = 0;
    K::WDialogInsertTreeViewItem(Tree_Regions, previous, 2, trim(info.file_name.view()), top);
    note(top, i, 0);
    previous = top;
    if (info.n_excl < 1) {
      int item = 0;
      K::WDialogInsertTreeViewItem(Tree_Regions, top, 1, "No excluded regions", item);
      note(item, i, -1);
      continue;
    }
    // Bounded by the capacity as well as by the count, so a count that is too large cannot lead to
    // reading limits that do not exist.
    for (int k = 1; k <= info.n_excl && k <= P::Max_Excluded_Regions; ++k) {
      int item = 0;
      // Region 100 is written "(100)", not "(**)", and a limit too wide for its field stays readable.
      std::string label(1, '(');
      // Numbers below 100 are padded to two places: region 7 becomes "( 7)" and region 12 "(12)".
      label.append(k < 100 ? sformat("(I2)", k) : std::to_string(k)).append(1, ')');
      label.append(vx::rt::sformat_fitted("(F12.4,' /',F12.4)", info.excl_min(k), info.excl_max(k)));
      K::WDialogInsertTreeViewItem(Tree_Regions, top, 1, label, item);
      note(item, i, k);
    }
  }
}

void Admin_Excluded_Regions() {
  if (!load(Dialog_Admin_Regions)) return;
  Fill_Excluded_Regions_Tree();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    const Dialog_Message d = next_message();
    // While this loop runs it is the one taking the messages, so a repaint of the main window has
    // to be answered here or the plot would stay damaged behind the dialog.
    if (d.main_repaint()) {
      WC::Refresh_Plot_Window();
      continue;
    }
    const int button = d.button(Dialog_Admin_Regions);
    if (button == 0) continue;
    // Selected again on each round because the nested insert dialog makes itself the current one,
    // and the field calls act on the current dialog.
    K::WDialogSelect(Dialog_Admin_Regions);
    if (button == Button_Region_Return || button == K::IDCANCEL) break;
    if (button == Button_Region_Delete) {
      on_delete();
    } else if (button == Button_Region_Delete_All) {
      if (!yes("Do you want to delete ALL excluded regions\rof ALL profiles?")) continue;
      for (int i = 1; i <= P::Store().nperfiles; ++i) P::Clear_Excluded_Regions(i);
      refill_and_redraw();
    } else if (button == Button_Region_Insert) {
      int ierr = 0;
      std::string message;
      Insert_Excluded_Region(0.0f, 0.0f, ierr, message);
      if (ierr == 0) {
        refill_and_redraw();
      } else if (message != "Cancelled") {
        Show_Error_Message(message);
      }
    }
  }
  K::WDialogUnload(Dialog_Admin_Regions);
  // The identifiers mean nothing once the tree is unloaded, so the table is emptied with it.
  Region_Tree_Items().clear();
}

void Insert_Excluded_Region(float x1, float x2, int& ierr, std::string& message) {
  // Preset to the cancelled result, so that a failed load, Cancel and the close box need no
  // handling of their own. Only accept_region changes it.
  ierr = -1;
  message = "Cancelled";
  // The limits may come in either order: 30 and 10 are shown as 10 to 30.
  const float lower = std::fmin(x1, x2), upper = std::fmax(x1, x2);
  if (!load(Dialog_Add_Region)) return;
  K::WGridRows(Grid_Add_Region, P::Store().nperfiles);
  K::WDialogPutReal(Field_Region_Lower, lower, "(F10.2)");
  K::WDialogPutReal(Field_Region_Upper, upper, "(F10.2)");
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    K::WGridLabelRow(Grid_Add_Region, i, sformat("(I4)", i));
    K::WGridPutCellString(Grid_Add_Region, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellString(Grid_Add_Region, 2, i, trim(P::Info(i).kind.view()));
    K::WGridPutCellCheckBox(Grid_Add_Region, 3, i, 0);
    K::WGridStateCell(Grid_Add_Region, 1, i, K::CellReadOnly);
    K::WGridStateCell(Grid_Add_Region, 2, i, K::CellReadOnly);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    const Dialog_Message d = next_message();
    if (d.main_repaint()) {
      put_back_pictures();
      continue;
    }
    const int button = d.button(Dialog_Add_Region);
    if (button == 0) continue;
    K::WDialogSelect(Dialog_Add_Region);
    if (button == K::IDCANCEL) break;
    if (button == Button_Region_Select_All || button == Button_Region_Deselect_All) {
      put_all_checks(button == Button_Region_Select_All ? 1 : 0);
    } else if (button == K::IDOK) {
      // Reached with Stay when a field held no usable number; the dialog then remains open with
      // its check boxes as they were.
      if (accept_region(ierr, message) == Insert_Outcome::Leave) break;
    }
  }
  K::WDialogUnload(Dialog_Add_Region);
}

// Each profile gets its own factor: with norm 1000, a profile of monitor 2000 is halved and one of
// monitor 500 doubled. The division needs nonzero monitors, which Normalize_By_Monitor checks
// beforehand.
void Normalize_To_Monitor(float norm) {
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    P::Scale_Intensities(i, norm / P::Pattern(i).monitor);
  }
}

void Normalize_By_Monitor(bool& error, std::string& message) {
  // Stays true on every early return; it is cleared only after the profiles have been scaled.
  error = true;
  if (P::Store().ProfilePRFpresent) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  if (!W::State().Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    const float m = P::Pattern(i).monitor;
    // A monitor that is not a number counts as none: it would scale every point to NaN.
    if (!(m >= 1.0f) || !std::isfinite(m)) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += static_cast<double>(m);
  }
  // An empty store gives 0 instead of a division by zero. Every monitor summed is at least 1, so
  // the floor on the next line matters only in that case.
  float average = P::Store().nperfiles > 0 ? static_cast<float>(sum / P::Store().nperfiles) : 0.0f;
  if (average < 1.0f) average = 1.0f;
  if (!load(Dialog_Normalize)) {
    message = "Cancelled";
    return;
  }
  K::WDialogPutReal(Field_Average_Monitor, average, "(F14.2)");
  K::WDialogPutReal(Field_Normal_Monitor, average, "(F14.2)");
  float norm = average;
  for (;;) {
    if (!modal_ok(Dialog_Normalize)) {
      K::WDialogUnload(Dialog_Normalize);
      message = "Cancelled";
      return;
    }
    K::WDialogSelect(Dialog_Normalize);
    K::WInfoError();
    K::WDialogGetReal(Field_Normal_Monitor, norm);
    // Only an unreadable or NaN entry brings the dialog back. An infinite or too small number
    // passes here and is replaced further down.
    if (K::WInfoError() == K::ErrNone && !std::isnan(norm)) break;
    Show_Error_Message(Undefined_Values);
  }
  K::WDialogUnload(Dialog_Normalize);
  // An entry below 1 or infinite falls back to the average without a message: typing 0.25 with an
  // average of 5000 scales to 5000.
  if (!(norm >= 1.0f) || !std::isfinite(norm)) norm = average;
  Normalize_To_Monitor(norm);
  error = false;
  message.clear();
}

void Focus_Exact_Limits(bool& error, std::string& message) {
  error = true;
  message = "Cancelled";
  if (!load(Dialog_Focus)) return;
  K::WDialogPutReal(Field_Focus_Xmin, W::State().Plot_Xmin, "(G14.6)");
  K::WDialogPutReal(Field_Focus_Xmax, W::State().Plot_Xmax, "(G14.6)");
  K::WDialogPutReal(Field_Focus_Ymin, W::State().Plot_Ymin, "(G14.6)");
  K::WDialogPutReal(Field_Focus_Ymax, W::State().Plot_Ymax, "(G14.6)");
  for (;;) {
    if (!modal_ok(Dialog_Focus)) break;
    K::WDialogSelect(Dialog_Focus);
    float v[4] = {W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax};
    const int fields[4] = {Field_Focus_Xmin, Field_Focus_Xmax, Field_Focus_Ymin, Field_Focus_Ymax};
    K::WInfoError();
    for (int k = 0; k < 4; ++k) K::WDialogGetReal(fields[k], v[k]);
    // One error reading covers all four fields, and the loop below also refuses infinities and
    // NaN, so no partly valid set of limits gets through.
    bool numbers = K::WInfoError() == K::ErrNone;
    for (float x : v) numbers = numbers && std::isfinite(x);
    if (!numbers) {
      Show_Error_Message(Undefined_Values);
      continue;
    }
    // Limits out of order would leave the plot drawing in 0-1: refused, the view stays.
    if (v[0] >= v[1] || v[2] >= v[3]) {
      // Unlike an unreadable field, this closes the dialog. The error flag is still true, so the
      // caller shows the message.
      message = "ERROR: minimal value >= maximal value";
      break;
    }
    // The four limits are set together and only after all checks, so a refused entry leaves the
    // view untouched. Redrawing is left to the caller.
    W::Set_Plot_Limits(v[0], v[1], v[2], v[3]);
    error = false;
    message.clear();
    break;
  }
  K::WDialogUnload(Dialog_Focus);
}

// True means that the command belongs here, even if its dialog was cancelled or failed; false is
// returned only for a command the switch does not know.
bool Profile_Dialog_Command(int command) {
  bool error = false;
  std::string message;
  switch (command) {
    case Cmd_Admin_Regions:
      Admin_Excluded_Regions();
      // Admin_Excluded_Regions does not tell whether anything was changed, so the plot is remade
      // after every visit.
      WC::Plot_ReMake();
      return true;
    case Cmd_Insert_Regions: {
      int ierr = 0;
      Insert_Excluded_Region(0.0f, 0.0f, ierr, message);
      show_unless_cancelled(ierr != 0, message);
      if (ierr != 0) return true;
      if (vanex_preferences::Preferences().ignore_excluded_at_sides)
        WC::Plot_ReMake();
      else WC::Plot_Current_Mode();
      return true;
    }
    case Cmd_Offset:
    case Cmd_Scaling_X:
    case Cmd_Scaling_Y: {
      bool manual = false;
      // One slot per profile, all unselected, for the chosen dialog to fill.
      vx::rt::Vec<int> selected(P::Store().nperfiles, 0);
      if (command == Cmd_Offset)
        Select_Offset_Align(manual, selected, error, message);
      else if (command == Cmd_Scaling_X)
        Select_Scaling_X(manual, selected, error, message);
      else
        Select_Scaling_Y(manual, selected, error, message);
      W::Take_Selected_Profiles(selected);
      if (error) {
        show_unless_cancelled(true, trim(message));
      } else if (manual) {
        // With manual set, the dialog leaves the reference point to the mouse: mode 3 is for the
        // offset, 4 for scaling Y and 5 for scaling X.
        W::Set_Mouse_Mode(command == Cmd_Offset ? 3 : command == Cmd_Scaling_X ? 5 : 4);
        if (command == Cmd_Scaling_X) K::WindowOutStatusBar(1, "Select pivot reference point to scaling X");
        if (command == Cmd_Scaling_Y) K::WindowOutStatusBar(1, "Select pivot reference point to scaling Y");
      }
      WC::Plot_Current_Mode();
      return true;
    }
    case Cmd_Spectral_Settings:
      Spectral_Line_Settings();
      return true;
    case Cmd_Spectral_Enable: {
      W::Set_Spectral_Lines_On(true);
      K::WMenuSetState(Cmd_Spectral_Enable, K::ItemEnabled, 0);
      K::WMenuSetState(Cmd_Spectral_Disable, K::ItemEnabled, 1);
      // The four line commands are reached by counting up from the first, so their numbers must
      // stay consecutive.
      for (int k = 0; k < 4; ++k) K::WMenuSetState(Cmd_Spectral_First_Line + k, K::ItemEnabled, 1);
      K::WMenuSetState(Menu_Spectral_Lines, K::ItemChecked, 1);
      // Lines without wavelengths could not be placed: their values are asked for at once.
      if (P::Store().nperfiles >= 1) {
        const P::Diffraction_Pattern& p = P::Pattern(1);
        // Only the first profile is examined, and a value below 0.1 counts as not set.
        if (p.x_conversion(1) < 0.1f || p.x_conversion(2) < 0.1f || p.x_conversion(4) < 0.1f) Spectral_Line_Settings();
      }
      return true;
    }
    case Cmd_Play:
      Play_Profiles();
      WC::Plot_Current_Mode();
      return true;
    case Cmd_Shift:
      Shift_Profiles(error, message);
      show_unless_cancelled(error, message);
      if (!error) WC::Plot_ReMake();
      return true;
    case Cmd_Show:
      ShowProfile_Config();
      WC::Plot_Current_Mode();
      return true;
    case Cmd_Sort:
      Sort_Profiles_Dialog();
      WC::Plot_Current_Mode();
      return true;
    case Cmd_Delete:
      Delete_Profiles();
      WC::Plot_ReMake();
      return true;
    case Cmd_Normalize:
      Normalize_By_Monitor(error, message);
      show_unless_cancelled(error, message);
      if (!error) WC::Plot_ReMake();
      return true;
    case Cmd_Focus:
      Focus_Exact_Limits(error, message);
      show_unless_cancelled(error, message);
      if (!error) WC::Plot_Current_Mode();
      return true;
    default: return false;
  }
}

std::vector<std::pair<int, int>>& Region_Tree_Items() {
  // Built on first use and shared by the whole program. Growing the table may move its entries, so
  // references to single entries must not be kept across a refill.
  static std::vector<std::pair<int, int>> value{};
  return value;
}

}  // namespace vanex_dialogs
