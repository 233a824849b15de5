/*
 * Runs two dialogs: a modal one for the space group and the constants of the x axis, and a
 * modeless one whose sliders change the cell while the reflection marks are generated and plotted
 * again. Start_HKL_Gen passes through the first and opens the second; HKL_Gen_Tool then handles
 * the second one's messages one at a time. What has to last between messages is held in Tool():
 * symbol, crystal system, cell, and a reference and divisor per parameter. The tool window is
 * either in editing, with typed cell values, or in generation, with working sliders, and buttons,
 * fields and field-change messages are switched together.
 */
#include "vanex_hkl_gen.hpp"

#include <string>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "vanex_dialogs.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_hkl_gen {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
using vx::rt::trim;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_HKL_Dialogs>;

void set_state(int field, int state) { K::WDialogFieldState(field, state); }

}  // namespace

// ---- the input ------------------------------------------------------------------------------------------------------
void Get_HKL_Gen_Input(bool& err, vx::rt::TextRef msg) {
  // err stays true on each early return; after OK, Set_HKL_Gen_Input settles it. The text
  // "Cancelled" is a signal to the callers, which then end without a message box.
  err = true;
  msg = "";
  if (!load_dialog(Dialog_Input)) {
    msg = "Cancelled";
    return;
  }
  K::WDialogPutString(Field_Space_Group, trim(Tool().symbol.view()));
  const std::string space = trim(P::Store().xspace.view());
  const P::Diffraction_Pattern& p1 = P::Pattern(1);
  // The x space decides what can be edited: the wavelength for 2theta, dtt1 and dtt2 for TOF. In
  // d, q or s space the fields are disabled and only show the constants that belong to the
  // profile's scat_var.
  if (space == "2theta") {
    set_state(Radio_2theta, K::FieldEnabled);
    K::WDialogPutRadioButton(Radio_2theta);
    set_state(Field_Lambda, K::FieldEnabled);
    K::WDialogPutReal(Field_Lambda, p1.x_conversion(1));
    for (int f : {Radio_TOF, Field_Dtt1, Field_Dtt2}) set_state(f, K::FieldDisabled);
  } else if (space == "TOF") {
    set_state(Radio_2theta, K::FieldDisabled);
    set_state(Field_Lambda, K::FieldDisabled);
    set_state(Radio_TOF, K::FieldEnabled);
    K::WDialogPutRadioButton(Radio_TOF);
    set_state(Field_Dtt1, K::FieldEnabled);
    set_state(Field_Dtt2, K::FieldEnabled);
    K::WDialogPutReal(Field_Dtt1, p1.x_conversion(1));
    K::WDialogPutReal(Field_Dtt2, p1.x_conversion(2));
  } else if (space == "d-space" || space == "q-space" || space == "s-space") {
    for (int f : {Radio_2theta, Radio_TOF, Field_Lambda, Field_Dtt1, Field_Dtt2}) set_state(f, K::FieldDisabled);
    const std::string var = trim(p1.scat_var.view());
    if (var == "2theta") {
      K::WDialogPutReal(Field_Lambda, p1.x_conversion(1));
    } else if (var == "TOF") {
      K::WDialogPutReal(Field_Dtt1, p1.x_conversion(1));
      K::WDialogPutReal(Field_Dtt2, p1.x_conversion(2));
    }
  } else {
    msg = "xspace not permitted for this operation";
    // The dialog is already loaded here, so this exit has to unload it too.
    K::WDialogUnload(Dialog_Input);
    return;
  }
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    msg = "Cancelled";
    K::WDialogUnload(Dialog_Input);
    return;
  }
  HKL_Gen_Input typed;
  K::WDialogGetString(Field_Space_Group, typed.symbol);
  // Only the constants of the current x space are read back. The others keep what a new
  // HKL_Gen_Input holds, which in d, q or s space goes for all three.
  if (space == "2theta") {
    K::WDialogGetReal(Field_Lambda, typed.lambda);
  } else if (space == "TOF") {
    K::WDialogGetReal(Field_Dtt1, typed.dtt1);
    K::WDialogGetReal(Field_Dtt2, typed.dtt2);
  }
  K::WDialogUnload(Dialog_Input);
  // Works on a copy of profile 1's constants. The copy is written back whether or not err is set,
  // so Set_HKL_Gen_Input decides what the profile keeps after a refused input.
  vx::rt::FVec<float, 4> conversion = P::Pattern(1).x_conversion;
  Set_HKL_Gen_Input(conversion, typed, err, msg);
  P::Set_X_Conversion(1, conversion);
}

// ---- the marks ------------------------------------------------------------------------------------------------------
void Generate_HKL_Marks(bool& err, vx::rt::TextRef msg) {
  K::WDialogSelect(Dialog_Tool);
  vx::rt::FVec<float, 6> c = Tool().cell;
  const Ties t = Ties_Of(Tool().crystal_system.view());
  // Tied parameters are not read from their fields but keep the tool's stored value. With an
  // unknown crystal system no field is read at all.
  if (t.known) {
    for (int i = 0; i < 6; ++i) {
      if (!t.free[i]) continue;
      // Takes up any error still pending, so that the test after the read concerns this field
      // alone.
      K::WInfoError();
      float v = c(i + 1);
      K::WDialogGetReal(Cell_Field[i], v);
      // A field that holds no number gives no cell.
      if (K::WInfoError() == K::ErrBadValue) v = 0.0f;
      c(i + 1) = v;
    }
  }
  Generate_Marks(P::Pattern(1), P::Store().nperfiles >= 1, c, err, msg);
}

// ---- the window -----------------------------------------------------------------------------------------------------
void Set_Cell_Constraints() {
  // Puts the window in its editing state: sliders off, Start and Change usable, Stop not. Both the
  // first opening and the end of a generation come through here.
  K::WDialogSelect(Dialog_Tool);
  set_state(Button_Start, K::FieldEnabled);
  set_state(Button_Change, K::FieldEnabled);
  set_state(Button_Stop, K::FieldDisabled);
  K::WDialogPutString(Label_Symbol, trim(Tool().symbol.view()));
  K::WDialogPutString(Label_Crystal_System, trim(Tool().crystal_system.view()));
  for (int i = 0; i < 6; ++i) {
    set_state(Cell_Slider[i], K::FieldDisabled);
    set_state(Fine_Box[i], K::FieldReadOnly);
  }
  const Ties t = Ties_Of(Tool().crystal_system.view());
  // An unknown system has no ties to apply, so the cell and the states of its fields stay as they
  // are.
  if (!t.known) return;
  Tie_Tool_Cell();
  for (int i = 0; i < 6; ++i) set_state(Cell_Field[i], t.free[i] ? K::FieldEnabled : K::FieldReadOnly);
}

void Put_Cell_Fields() {
  K::WDialogSelect(Dialog_Tool);
  for (int i = 0; i < 6; ++i) K::WDialogPutReal(Cell_Field[i], Tool().cell(i + 1));
}

void Set_HKL_Gen_Zoom() {
  K::WDialogSelect(Dialog_Tool);
  for (int i = 0; i < 6; ++i) {
    K::WDialogPutString(Left_Label[i], "-50%");
    K::WDialogPutString(Right_Label[i], "+50%");
    K::WDialogPutCheckBox(Fine_Box[i], 0);
    Set_Tool_Divisor(i + 1, 200.0f);
  }
}

void Start_HKL_Gen() {
  bool err = true;
  vx::rt::Text<500> msg{};
  Get_HKL_Gen_Input(err, msg);
  if (err) {
    if (trim(msg.view()) != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(trim(msg.view()));
    return;
  }
  // With the window already open, the new input has been taken, but this function leaves the
  // window and the marks alone.
  if (Tool().active) return;
  W::Clear_HKL_Marks();
  WC::Set_Tool_Menu_State(4);
  if (!load_dialog(Dialog_Tool)) return;
  // Set_Cell_Constraints may change the stored cell through the ties, so Put_Cell_Fields has to
  // come after it to show the tied values. The window is shown only when filled.
  Set_HKL_Gen_Zoom();
  Set_Cell_Constraints();
  Put_Cell_Fields();
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  // Set last, so that a start given up earlier does not leave the tool marked as open.
  Set_Tool_Active(true);
}

namespace {

// Goes from editing to generation. The typed cell gives the first marks, and an error returns
// before any button or field is switched.
void start_generation() {
  bool err = true;
  vx::rt::Text<100> msg{};
  Generate_HKL_Marks(err, msg);
  if (err) {
    ORVL_GUI_Messages::Show_Error_Message(trim(msg.view()));
    return;
  }
  // Slider and Fine box moves reach HKL_Gen_Tool as field changes, so they are switched on only
  // for the generation state.
  K::WMessageEnable(K::FieldChanged, 1);
  WC::Plot_Current_Mode();
  K::WDialogSelect(Dialog_Tool);
  // References are renewed together with setting the sliders to 0: a slider's value is (p /
  // divisor + 1) * reference, so position 0 has to stand for the present cell.
  for (int i = 1; i <= 6; ++i) Take_Tool_Reference(i);
  for (int i = 0; i < 6; ++i) {
    K::WDialogPutTrackbar(Cell_Slider[i], 0);
    set_state(Cell_Slider[i], K::FieldReadOnly);
    set_state(Fine_Box[i], K::FieldReadOnly);
  }
  // The loop above closed all six sliders; those of parameters tied by the crystal system stay
  // closed.
  const Ties t = Ties_Of(Tool().crystal_system.view());
  for (int i = 0; i < 6; ++i) {
    if (!t.free[i]) continue;
    set_state(Cell_Slider[i], K::FieldEnabled);
    set_state(Fine_Box[i], K::FieldEnabled);
  }
  for (int f : Cell_Field) set_state(f, K::FieldReadOnly);
  set_state(Button_Start, K::FieldDisabled);
  set_state(Button_Change, K::FieldDisabled);
  set_state(Button_Stop, K::FieldEnabled);
  Put_Cell_Fields();
}

// Returns to editing without resetting the cell, so the values reached with the sliders are where
// the next Start begins.
void stop_generation() {
  Set_Cell_Constraints();
  Put_Cell_Fields();
  K::WMessageEnable(K::FieldChanged, 0);
  WC::Plot_Current_Mode();
}

// Start disables the Change button, so this runs in the editing state. A new group can bring
// another crystal system, hence the ties and fields are set again.
void change_input() {
  bool err = true;
  vx::rt::Text<100> msg{};
  Get_HKL_Gen_Input(err, msg);
  if (err) {
    if (trim(msg.view()) != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(trim(msg.view()));
    return;
  }
  Set_Cell_Constraints();
  Put_Cell_Fields();
}

void close_tool() {
  K::WDialogSelect(Dialog_Tool);
  K::WDialogUnload(Dialog_Tool);
  // No other window of the program asks for field changes; a closed tool leaves none flowing.
  K::WMessageEnable(K::FieldChanged, 0);
  // Lets the next Start_HKL_Gen open a new window instead of returning early.
  Set_Tool_Active(false);
  WC::Set_Tool_Menu_State(0);
  WC::Set_Mode_Single();
  WC::Plot_Current_Mode();
}

// Parameter i (0-based) from its slider's position; the followers of a in the systems that tie b, c to it.
void slider_moved(int i) {
  K::WDialogSelect(Dialog_Tool);
  int p = 0;
  K::WDialogGetTrackbar(Cell_Slider[i], p);
  const std::string s = trim(Tool().crystal_system.view());
  const bool triclinic = s == "Triclinic", monoclinic = s == "Monoclinic", orthorhombic = s == "Orthorhombic";
  // Whether a slider acts by itself, in the order a, b, c, alpha, beta, gamma. In a hexagonal cell
  // only a and c do: b follows a, and no angle moves.
  const bool acts[6] = {true,
                        triclinic || monoclinic || orthorhombic,
                        s != "Cubic",
                        triclinic,
                        triclinic || monoclinic,
                        triclinic};
  if (acts[i]) {
    // With a reference of 5.0, position 20 gives (20 / 200 + 1) * 5.0 = 5.5 at divisor 200, and
    // 5.01 at divisor 10000. The value is computed from the reference and not from the last value,
    // so repeated moves do not add up.
    const float v = (static_cast<float>(p) / Tool().divisor(i + 1) + 1.0f) * Tool().reference(i + 1);
    Set_Tool_Parameter(i + 1, v);
    K::WDialogPutReal(Cell_Field[i], v);
    if (i == 0) {
      // The followers take a's value and also its slider position, so that the window keeps
      // showing a cell that obeys the ties.
      const bool b_follows = s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal" || s == "Cubic";
      if (b_follows) {
        Set_Tool_Parameter(2, v);
        K::WDialogPutReal(Cell_Field[1], v);
        K::WDialogPutTrackbar(Cell_Slider[1], p);
      }
      if (s == "Cubic") {
        Set_Tool_Parameter(3, v);
        K::WDialogPutReal(Cell_Field[2], v);
        K::WDialogPutTrackbar(Cell_Slider[2], p);
      }
    }
  }
  bool err = true;
  vx::rt::Text<100> msg{};
  // Reads the free parameters back from the fields, which is why they were written first. A
  // failure shows no box here, unlike in start_generation, and the plot is redrawn either way.
  Generate_HKL_Marks(err, msg);
  WC::Plot_Current_Mode();
}

void fine_toggled(int i) {
  K::WDialogSelect(Dialog_Tool);
  int state = 0;
  K::WDialogGetCheckBox(Fine_Box[i], state);
  // A change of scale must not move the cell, so the present value becomes the reference and the
  // slider returns to 0. Otherwise a slider at 20 would fall from +10% to +0.2% when the divisor
  // goes from 200 to 10000.
  Take_Tool_Reference(i + 1);
  K::WDialogPutTrackbar(Cell_Slider[i], 0);
  const bool length = i < 3;
  if (state != 0) {
    // One slider step is 1 / divisor of the reference: 0.01% for a length and 0.05% for an angle.
    Set_Tool_Divisor(i + 1, length ? 10000.0f : 2000.0f);
    K::WDialogPutString(Left_Label[i], length ? "-1%" : "-5%");
    K::WDialogPutString(Right_Label[i], length ? "+1%" : "+5%");
  } else {
    Set_Tool_Divisor(i + 1, 200.0f);
    K::WDialogPutString(Left_Label[i], "-50%");
    K::WDialogPutString(Right_Label[i], "+50%");
  }
}

}  // namespace

// The dialog number of the message is not tested here, so the caller must pass on only messages of
// the tool window.
void HKL_Gen_Tool() {
  const K::Win_Message& m = vanex_loop_message::State().Message;
  switch (vanex_loop_message::State().Message_Type) {
    case K::PushButton:
      if (m.value1 == Button_Start) start_generation();
      else if (m.value1 == Button_Stop) stop_generation();
      else if (m.value1 == Button_Change) change_input();
      else if (m.value1 == Button_Close) close_tool();
      break;
    case K::CloseRequest:
      close_tool();
      break;
    case K::FieldChanged:
      for (int i = 0; i < 6; ++i) {
        if (m.value1 == Cell_Slider[i]) slider_moved(i);
        else if (m.value1 == Fine_Box[i]) fine_toggled(i);
      }
      break;
    default:
      break;
  }
}

// ---- the dialogs ----------------------------------------------------------------------------------------------------
namespace {
K::Field_Spec field(int id, K::Field_Kind kind, std::string caption, double min = 0.0, double max = 0.0) {
  K::Field_Spec f;
  f.id = id;
  f.kind = kind;
  f.caption = std::move(caption);
  f.min = min;
  f.max = max;
  return f;
}
// The static texts before the two labels of dialog 156.
constexpr int Label_Symbol_Title = 1951, Label_System_Title = 1952;
}  // namespace

void Register_HKL_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Input, [](K::Dialog_Spec& d) {
    d.caption = "HKL Gen";
    d.default_button = K::IDOK;
    d.fields.push_back(field(1008, FK::Label, "Sp. group"));
    d.fields.push_back(field(Field_Space_Group, FK::Text, ""));
    d.fields.push_back(field(1001, FK::Group, "X space"));
    d.fields.push_back(field(Radio_2theta, FK::Radio, "2theta"));
    K::Field_Spec tof = field(Radio_TOF, FK::Radio, "TOF");
    // Joins TOF to the group led by the 2theta button, so that the two exclude each other.
    tof.radio_group = Radio_2theta;
    d.fields.push_back(tof);
    d.fields.push_back(field(1031, FK::Label, ": Wavelength"));
    d.fields.push_back(field(Field_Lambda, FK::Real, ""));
    d.fields.push_back(field(1010, FK::Label, ": dtt1"));
    d.fields.push_back(field(Field_Dtt1, FK::Real, ""));
    d.fields.push_back(field(1011, FK::Label, ": dtt2"));
    d.fields.push_back(field(Field_Dtt2, FK::Real, ""));
    d.fields.push_back(field(K::IDOK, FK::PushButton, "OK"));
    d.fields.push_back(field(K::IDCANCEL, FK::PushButton, "Cancel"));
  });
  K::WDialogRegister(Dialog_Tool, [](K::Dialog_Spec& d) {
    d.caption = "HKL Gen";
    d.fields.push_back(field(Label_Symbol_Title, FK::Label, "Space group :"));
    d.fields.push_back(field(Label_Symbol, FK::Label, ""));
    d.fields.push_back(field(Label_System_Title, FK::Label, "Crystal system :"));
    d.fields.push_back(field(Label_Crystal_System, FK::Label, ""));
    d.fields.push_back(field(Button_Change, FK::PushButton, "Change"));
    d.fields.push_back(field(1055, FK::Group, "Cell parameters"));
    d.fields.push_back(field(1018, FK::Label, "0%"));
    d.fields.push_back(field(1219, FK::Label, "Fine"));
    for (int i = 0; i < 6; ++i) {
      const bool length = i < 3;
      // The lower limit keeps a length above zero, while an angle may be anything from 0 to 180.
      d.fields.push_back(field(Cell_Field[i], FK::Real, "", length ? 1.0e-5 : 0.0, length ? 1000.0 : 180.0));
      d.fields.push_back(field(Left_Label[i], FK::Label, "-50%"));
      d.fields.push_back(field(Cell_Slider[i], FK::Trackbar, "", -40.0, 40.0));
      d.fields.push_back(field(Right_Label[i], FK::Label, "+50%"));
      d.fields.push_back(field(Fine_Box[i], FK::CheckBox, ""));
    }
    d.fields.push_back(field(Button_Start, FK::PushButton, "Start HKL Gen"));
    d.fields.push_back(field(Button_Stop, FK::PushButton, "Stop HKL Gen"));
    d.fields.push_back(field(Button_Close, FK::PushButton, "Close"));
  });
}

}  // namespace vanex_hkl_gen
