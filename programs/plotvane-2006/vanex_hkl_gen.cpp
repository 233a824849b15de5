#include "vanex_hkl_gen.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "vanex_dialogs.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_hkl_gen {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace RU = ORVL_Reflection_Utilities;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::trim;

namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Two_Theta_Of_Asin = 114.59155902616465;  // radians of asin to degrees of 2theta

// Which parameters the crystal system takes from the fields (and frees at Start); the rest are tied.
struct Ties {
  bool known = false;
  bool free[6] = {false, false, false, false, false, false};
};
Ties ties_of(std::string_view system) {
  const std::string s = trim(system);
  Ties t;
  t.known = true;
  auto set = [&t](std::initializer_list<int> k) {
    for (int i : k) t.free[i] = true;
  };
  if (s == "Triclinic") set({0, 1, 2, 3, 4, 5});
  else if (s == "Monoclinic") set({0, 1, 2, 4});
  else if (s == "Orthorhombic") set({0, 1, 2});
  else if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") set({0, 2});
  else if (s == "Cubic") set({0});
  else t.known = false;
  return t;
}

// The tied values of the crystal system, from a, c and beta as they stand.
void apply_ties(std::string_view system, vx::rt::FVec<float, 6>& c) {
  const std::string s = trim(system);
  if (s == "Monoclinic") {
    c(4) = c(6) = 90.0f;
  } else if (s == "Orthorhombic") {
    c(4) = c(5) = c(6) = 90.0f;
  } else if (s == "Tetragonal") {
    c(2) = c(1);
    c(4) = c(5) = c(6) = 90.0f;
  } else if (s == "Trigonal" || s == "Hexagonal") {
    c(2) = c(1);
    c(4) = c(5) = 90.0f;
    c(6) = 120.0f;
  } else if (s == "Cubic") {
    c(2) = c(3) = c(1);
    c(4) = c(5) = c(6) = 90.0f;
  }
}

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_HKL_Dialogs>;

bool is_crystal_system(std::string_view s) { return ties_of(s).known; }

bool built(const CS::Space_Group& g) { return !CS::Symmetry_Error && g.Multiplicity >= 1; }

// The smallest positive x of profile 1 (its smallest positive time in a TOF window); 0 when it has none.
float smallest_positive_x() {
  if (P::Store().nperfiles < 1) return 0.0f;
  const P::Diffraction_Pattern& p = P::Pattern(1);
  const int n = std::min(p.npts, p.x.size());
  float best = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float x = p.x(i);
    if (x > 0.0f && std::isfinite(x) && (best == 0.0f || x < best)) best = x;
  }
  return best;
}

// sin(theta)/lambda of a time of flight.
float tof_to_s(float t, float dtt1, float dtt2) {
  if (std::fabs(dtt2) <= 1.0e-20f) return dtt1 / (2.0f * t);
  const float root = std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * t);
  const float r = (root - dtt1) / (2.0f * dtt2);
  if (r > 0.0f) return 1.0f / (2.0f * r);
  return 1.0f / (2.0f * (-(root + dtt1) / (2.0f * dtt2)));
}

void set_state(int field, int state) { K::WDialogFieldState(field, state); }

}  // namespace

// ---- the input ------------------------------------------------------------------------------------------------------
void Get_HKL_Gen_Input(bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "";
  if (!load_dialog(Dialog_Input)) {
    msg = "Cancelled";
    return;
  }
  K::WDialogPutString(Field_Space_Group, trim(Tool().symbol.view()));
  const std::string space = trim(P::Store().xspace.view());
  const P::Diffraction_Pattern& p1 = P::Pattern(1);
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
    K::WDialogUnload(Dialog_Input);
    return;
  }
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    msg = "Cancelled";
    K::WDialogUnload(Dialog_Input);
    return;
  }
  vx::rt::Text<30> typed{};
  K::WDialogGetString(Field_Space_Group, typed);
  if (space == "2theta") {
    float lambda = 0.0f;
    K::WDialogGetReal(Field_Lambda, lambda);
    if (!(lambda > 0.0f)) {
      msg = "Bad wavelength";
      K::WDialogUnload(Dialog_Input);
      return;
    }
    P::Pattern(1).x_conversion(1) = lambda;
  } else if (space == "TOF") {
    float dtt1 = 0.0f, dtt2 = 0.0f;
    K::WDialogGetReal(Field_Dtt1, dtt1);
    K::WDialogGetReal(Field_Dtt2, dtt2);
    if (std::fabs(dtt2) <= 1.0e-20f && !(dtt1 > 0.0f)) {
      msg = "Error: if dtt2=0 then dtt1 must be > 0";
      K::WDialogUnload(Dialog_Input);
      return;
    }
    P::Pattern(1).x_conversion(1) = dtt1;
    P::Pattern(1).x_conversion(2) = dtt2;
  }
  K::WDialogUnload(Dialog_Input);

  if (typed.blank()) {
    msg = "Empty SPGR field";
    return;
  }
  static CS::Space_Group& group = *new CS::Space_Group;
  CS::Set_SpaceGroup(typed.view(), group);
  // A symbol whose lattice and system parse but whose generators do not ("F m -3 x") leaves that system in the
  // record of a group with no operators: no group was built, and its system is blank.
  Tool().crystal_system = built(group) ? group.Crystal_System.view() : "";
  if (!is_crystal_system(Tool().crystal_system.view())) {
    msg = "Bad SPGR, unknow CrystalSys";
    return;
  }
  Tool().symbol = group.HM_Symbol.view();
  err = false;
}

// ---- the marks ------------------------------------------------------------------------------------------------------
void Generate_HKL_Marks(bool& err, vx::rt::TextRef msg) {
  err = true;
  msg = "";
  K::WDialogSelect(Dialog_Tool);
  const std::string space = trim(P::Store().xspace.view());
  const P::Diffraction_Pattern& p1 = P::Pattern(1);
  const float lambda = p1.x_conversion(1), dtt1 = p1.x_conversion(1), dtt2 = p1.x_conversion(2);
  float xmin = W::State().Plot_Xmin;
  const float xmax = W::State().Plot_Xmax;
  float smin = 0.0f, smax = 0.0f;
  // A lower limit of exactly 0 in d or a time of 0 puts the upper limit at infinity: the profile's own smallest
  // positive x bounds the generation instead.
  const bool open_top = xmin == 0.0f && (space == "d-space" || (space == "TOF" && std::fabs(dtt2) <= 1.0e-20f));
  if (open_top) {
    xmin = smallest_positive_x();
    if (xmin == 0.0f) {
      msg = "Bad window limits";
      return;
    }
  }
  if (space == "2theta") {
    smin = orvl_math_general::sind_sp(xmin / 2.0f) / lambda;
    smax = orvl_math_general::sind_sp(xmax / 2.0f) / lambda;
  } else if (space == "TOF") {
    smin = tof_to_s(xmax, dtt1, dtt2);
    smax = tof_to_s(xmin, dtt1, dtt2);
  } else if (space == "d-space") {
    smin = 1.0f / (2.0f * xmax);
    smax = 1.0f / (2.0f * xmin);
  } else if (space == "q-space") {
    smin = static_cast<float>(static_cast<double>(xmin) / Four_Pi);
    smax = static_cast<float>(static_cast<double>(xmax) / Four_Pi);
  } else if (space == "s-space") {
    smin = xmin / 2.0f;
    smax = xmax / 2.0f;
  } else {
    msg = "xspace not permited";
    return;
  }
  if ((smin <= 0.0f && smax <= 0.0f) || !std::isfinite(smin) || !std::isfinite(smax)) {
    msg = "Bad window limits";
    return;
  }
  if (smin <= 1.0e-4f) smin = 2.0e-4f;
  if (smin * smax < 1.0e-4f) {
    msg = "Error liminf*limsup < 0.0001";
    return;
  }

  vx::rt::FVec<float, 6> c = Tool().cell;
  const Ties t = ties_of(Tool().crystal_system.view());
  if (t.known) {
    for (int i = 0; i < 6; ++i) {
      if (!t.free[i]) continue;
      K::WInfoError();
      float v = c(i + 1);
      K::WDialogGetReal(Cell_Field[i], v);
      // A field that holds no number gives no cell.
      if (K::WInfoError() == K::ErrBadValue) v = 0.0f;
      c(i + 1) = v;
    }
    apply_ties(Tool().crystal_system.view(), c);
  }
  for (int i = 1; i <= 6; ++i) {
    if (!(c(i) > 0.0f) || !std::isfinite(c(i))) {
      msg = "Wrong cell parameters";
      return;
    }
  }
  // Angles that close no cell: 180, or three that no parallelepiped has (the metric would take the size of a
  // negative square).
  {
    const double d2r = M_PI / 180.0;
    const double ca = std::cos(static_cast<double>(c(4)) * d2r), cb = std::cos(static_cast<double>(c(5)) * d2r),
                 cg = std::cos(static_cast<double>(c(6)) * d2r);
    const double radicand = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    if (!(c(4) < 180.0f && c(5) < 180.0f && c(6) < 180.0f) || !(radicand > 1.0e-12)) {
      msg = "Wrong cell parameters";
      return;
    }
  }
  Tool().cell = c;

  static CS::Space_Group& group = *new CS::Space_Group;
  CS::Set_SpaceGroup(Tool().symbol.view(), group);
  // Only an accepted symbol is stored, so this holds unless the symbol came from elsewhere; marks of a group with
  // no operators would be no marks, reported as a success.
  if (!built(group)) {
    Tool().crystal_system = "";
    msg = "Bad SPGR, unknow CrystalSys";
    return;
  }
  Tool().crystal_system = group.Crystal_System.view();
  static ORVL_Cell_Metrics::Cell_Type& cell = *new ORVL_Cell_Metrics::Cell_Type;
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{c(1), c(2), c(3)}, vx::rt::V3<float>{c(4), c(5), c(6)}, cell);
  if (!(cell.Volume > 0.0f) || !std::isfinite(cell.Volume)) {
    msg = "Wrong cell parameters";
    return;
  }

  // An inverted window has its larger limit first; the list is sized for the larger.
  const int capacity = RU::Max_Reflections(std::max(smin, smax) + 0.2f, cell.Volume, std::nullopt, group.Multiplicity);
  // |h| <= 2 smax a for every reflection of the sphere, and likewise k and l.
  const double s_top = static_cast<double>(std::max(smin, smax));
  double box = 1.0;
  for (int i = 1; i <= 3; ++i) box *= 2.0 * std::floor(2.0 * static_cast<double>(c(i)) * s_top + 1.5) + 1.0;
  if (RU::Err_Refl || capacity > Max_Work_Reflections || !(box <= Max_Index_Box)) {
    msg = "Too many reflections: narrow the window or the cell";
    return;
  }
  static vx::rt::Vec<RU::Reflection_Entry>& work = *new vx::rt::Vec<RU::Reflection_Entry>;
  work.allocate(std::max(capacity, 1));
  int n = 0;
  RU::Sorted_Reflection_Set(cell, group, true, smin, smax, "s", n, work);

  if (W::State().HKL_Marks.size() < n) W::State().HKL_Marks.allocate(n);
  const int npts = P::Store().nperfiles >= 1 ? std::min({p1.npts, p1.x.size(), p1.y.size()}) : 0;
  for (int i = 1; i <= n; ++i) {
    const RU::Reflection_Entry& e = work(i);
    W::HKL_Mark& m = W::State().HKL_Marks(i);
    std::string label;
    for (int k = 1; k <= 3; ++k) label.append(1, ' ').append(std::to_string(e.H(k)));
    m.label = label;
    const double s = e.S;
    double pos = 0.0;
    if (space == "2theta") pos = std::asin(std::min(1.0, static_cast<double>(lambda) * s)) * Two_Theta_Of_Asin;
    else if (space == "TOF") pos = static_cast<double>(dtt1) / (2.0 * s) + static_cast<double>(dtt2) / (4.0 * s * s);
    else if (space == "d-space") pos = 1.0 / (2.0 * s);
    else if (space == "q-space") pos = Four_Pi * s;
    else pos = 2.0 * s;
    m.pos = static_cast<float>(pos);
    m.intensity = npts > 0 ? p1.y(orvl_math_general::locate_r(p1.x, npts, m.pos)) : 0.0f;
  }
  W::State().N_HKL_Marks = n;
  err = false;
}

// ---- the window -----------------------------------------------------------------------------------------------------
void Set_Cell_Constraints() {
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
  const Ties t = ties_of(Tool().crystal_system.view());
  if (!t.known) return;
  apply_ties(Tool().crystal_system.view(), Tool().cell);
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
    Tool().divisor(i + 1) = 200.0f;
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
  if (Tool().active) return;
  W::State().N_HKL_Marks = 0;
  WC::Set_Tool_Menu_State(4);
  if (!load_dialog(Dialog_Tool)) return;
  Set_HKL_Gen_Zoom();
  Set_Cell_Constraints();
  Put_Cell_Fields();
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  Tool().active = true;
}

namespace {

void start_generation() {
  bool err = true;
  vx::rt::Text<100> msg{};
  Generate_HKL_Marks(err, msg);
  if (err) {
    ORVL_GUI_Messages::Show_Error_Message(trim(msg.view()));
    return;
  }
  K::WMessageEnable(K::FieldChanged, 1);
  WC::Plot_Current_Mode();
  K::WDialogSelect(Dialog_Tool);
  Tool().reference = Tool().cell;
  for (int i = 0; i < 6; ++i) {
    K::WDialogPutTrackbar(Cell_Slider[i], 0);
    set_state(Cell_Slider[i], K::FieldReadOnly);
    set_state(Fine_Box[i], K::FieldReadOnly);
  }
  const Ties t = ties_of(Tool().crystal_system.view());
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

void stop_generation() {
  Set_Cell_Constraints();
  Put_Cell_Fields();
  K::WMessageEnable(K::FieldChanged, 0);
  WC::Plot_Current_Mode();
}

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
  Tool().active = false;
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
  const bool acts[6] = {true,
                        triclinic || monoclinic || orthorhombic,
                        s != "Cubic",
                        triclinic,
                        triclinic || monoclinic,
                        triclinic};
  if (acts[i]) {
    const float v = (static_cast<float>(p) / Tool().divisor(i + 1) + 1.0f) * Tool().reference(i + 1);
    Tool().cell(i + 1) = v;
    K::WDialogPutReal(Cell_Field[i], v);
    if (i == 0) {
      const bool b_follows = s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal" || s == "Cubic";
      if (b_follows) {
        Tool().cell(2) = v;
        K::WDialogPutReal(Cell_Field[1], v);
        K::WDialogPutTrackbar(Cell_Slider[1], p);
      }
      if (s == "Cubic") {
        Tool().cell(3) = v;
        K::WDialogPutReal(Cell_Field[2], v);
        K::WDialogPutTrackbar(Cell_Slider[2], p);
      }
    }
  }
  bool err = true;
  vx::rt::Text<100> msg{};
  Generate_HKL_Marks(err, msg);
  WC::Plot_Current_Mode();
}

void fine_toggled(int i) {
  K::WDialogSelect(Dialog_Tool);
  int state = 0;
  K::WDialogGetCheckBox(Fine_Box[i], state);
  Tool().reference(i + 1) = Tool().cell(i + 1);
  K::WDialogPutTrackbar(Cell_Slider[i], 0);
  const bool length = i < 3;
  if (state != 0) {
    Tool().divisor(i + 1) = length ? 10000.0f : 2000.0f;
    K::WDialogPutString(Left_Label[i], length ? "-1%" : "-5%");
    K::WDialogPutString(Right_Label[i], length ? "+1%" : "+5%");
  } else {
    Tool().divisor(i + 1) = 200.0f;
    K::WDialogPutString(Left_Label[i], "-50%");
    K::WDialogPutString(Right_Label[i], "+50%");
  }
}

}  // namespace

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

HKL_Gen_State& Tool() {
  static HKL_Gen_State value{};
  return value;
}

}  // namespace vanex_hkl_gen
