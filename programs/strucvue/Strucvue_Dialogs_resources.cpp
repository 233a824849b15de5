// The resources of the main dialog and the view-option dialogs, with those among them that no command opens.
#include "Strucvue_Dialogs.hpp"

#include "kit/kit.hpp"
#include "Strucvue_Numbers.hpp"

namespace Strucvue_Dialogs {

namespace K = vx::kit;
namespace M = Strucvue_Main;

namespace {

using K::Field_Kind;

// Main's button() tests these ids without asking which dialog sent them, so a dialog gets the
// shared Help, Cancel and OK handling by carrying the same three ids.
void buttons(K::Dialog_Spec& d) {
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.add(M::Help_Button, Field_Kind::PushButton, "Help");
}

// The reference returned is the field inside the dialog's spec, so a caller can go on setting it,
// as spinner() does with the step. Callers here finish with it before they add the next field.
K::Field_Spec& ranged(K::Dialog_Spec& d, int id, Field_Kind kind, const char* caption, double from, double to,
                      const char* format = "") {
  K::Field_Spec& f = d.add(id, kind, caption, format);
  f.min = from;
  f.max = to;
  return f;
}

// A bar runs from 0 to 100 unless the caller gives another upper end; the two first bars of the
// graphics dialog do, with 60 and 128.
K::Field_Spec& trackbar(K::Dialog_Spec& d, int id, const char* caption, int to = 100) {
  return ranged(d, id, Field_Kind::Trackbar, caption, 0.0, to);
}

// The format must have room for the lower limit with its sign: -50.0 in F7.2 takes six of the
// seven places, and -1000.0 in the lamp's F10.4 is "-1000.0000", which fills all ten. A wider
// range needs a wider format.
K::Field_Spec& spinner(K::Dialog_Spec& d, int id, const char* caption, double from, double to, const char* format) {
  K::Field_Spec& f = ranged(d, id, Field_Kind::RealSpinner, caption, from, to, format);
  f.step = 0.1;
  return f;
}

// The main dialog is built without buttons(): it stays in the main window's pane and has no OK or
// Cancel of its own.
void main_dialog(K::Dialog_Spec& d) {
  d.caption = "";
  d.add(M::Mouse_Turn, Field_Kind::Radio, "Turn");
  // The first radio button names no group and the later ones name the first, which makes the three
  // exclusive. Main checks Mouse_Turn at start, so one of them is set from the beginning.
  d.add(M::Mouse_Zoom, Field_Kind::Radio, "Zoom").radio_group = M::Mouse_Turn;
  d.add(M::Mouse_Shift, Field_Kind::Radio, "Shift").radio_group = M::Mouse_Turn;
  d.add(M::Continuous_Box, Field_Kind::CheckBox, "Read continuously");
  d.add(M::Status_Field, Field_Kind::Text).font(0, true);
  // This is the field that bind_drawing_field() gives to OpenGL and whose mouse messages turn,
  // zoom and shift the scene.
  d.add(M::Drawing_Field, Field_Kind::Image).canvas = true;
  d.add(M::Pan_Reset_Button, Field_Kind::PushButton, "Centre");
  // The button sets the pan back to 0 in both directions; button() accepts its id from this dialog
  // alone.
  d.default_button = M::Pan_Reset_Button;
}

void symmetry_dialog(K::Dialog_Spec& d) {
  d.caption = "Symmetry...";
  d.add(Symbol_Radio, Field_Kind::Radio, "space group symbol");
  d.add(Symbol_Label, Field_Kind::Label, "Space group symbol :");
  d.add(Symbol_Field, Field_Kind::Text);
  d.add(Generators_Radio, Field_Kind::Radio, "generators").radio_group = Symbol_Radio;
  d.add(Generators_Group, Field_Kind::Group, " Generators");
  // The grid has a single text column and starts with no rows.
  K::Field_Spec& grid = d.add(Generators_Grid, Field_Kind::Grid);
  grid.columns = {K::Grid_Column{Field_Kind::Text, "", "", 40}};
  grid.rows = 0;
  d.add(Info_Group, Field_Kind::Group, "Info");
  d.add(HM_Field, Field_Kind::Text, "Herman-Mauguin Symbol :");
  d.add(Hall_Field, Field_Kind::Text, "Hall Symbol :");
  d.add(System_Field, Field_Kind::Text, "System :");
  buttons(d);
}

void box_dialog(K::Dialog_Spec& d) {
  d.caption = "Box limits...";
  // Captions and Box_Fields go together by index, lower limit before upper for each axis. The
  // continuous re-read takes the fields in this order into limits[0] to limits[5] and hands them
  // on in that order to set_scene_box: k = 3 is "Ymax :" and the fourth limit. Reordering one list
  // alone would swap limits.
  const char* captions[6] = {"Xmin :", "Xmax :", "Ymin :", "Ymax :", "Zmin :", "Zmax :"};
  for (int k = 0; k < 6; ++k) spinner(d, M::Box_Fields[k], captions[k], -50.0, 50.0, "(F7.2)");
  buttons(d);
}

void cell_dialog(K::Dialog_Spec& d) {
  d.caption = "Cell parameters...";
  // The resource's symbol font made Greek letters of "a", "b" and "g"; here they are the letters themselves.
  const char* captions[6] = {"a :", "b:", "c:", "\u03b1:", "\u03b2:", "\u03b3:"};
  // These are plain number fields, with no range and no step, unlike the spinners of the box
  // dialog. The order is that of Cell_Fields, so k = 3 puts the caption for alpha on field 1035.
  for (int k = 0; k < 6; ++k) d.add(Cell_Fields[k], Field_Kind::Real, captions[k], "(F10.4)");
  buttons(d);
}

void axes_dialog(K::Dialog_Spec& d) {
  d.caption = "Axes...";
  d.add(1063, Field_Kind::Group, "Position");
  const char* captions[3] = {"x :", "y :", "z :"};
  for (int k = 0; k < 3; ++k) spinner(d, Axes_Position_Fields[k], captions[k], -50.0, 50.0, "(F8.2)");
  d.add(Axes_Labels_Box, Field_Kind::CheckBox, "Show labels");
  d.add(1065, Field_Kind::Group, "Color");
  d.add(Axes_RGB_Radio, Field_Kind::Radio, "RGB");
  // The second button joins the group of the first, so RGB and Single exclude each other.
  d.add(Axes_Single_Radio, Field_Kind::Radio, "Single").radio_group = Axes_RGB_Radio;
  d.add(Axes_Change, Field_Kind::PushButton, "Change");
  buttons(d);
}

void about_dialog(K::Dialog_Spec& d) {
  d.caption = "About Strucvue";
  d.add(1054, Field_Kind::Image);
  // Main shows this dialog modal, and it has one button, so the OK is added here with an answer of
  // 1 instead of through buttons().
  d.add(K::IDOK, Field_Kind::PushButton, "OK").answer = 1;
}

void graphics_dialog(K::Dialog_Spec& d) {
  d.caption = "Graphics...";
  // The upper ends 60 and 128 replace the usual 100, so a position on these bars can't be read as
  // a percentage.
  trackbar(d, Quality_Bar, "Graphic quality (Min. - Max.)", 60);
  trackbar(d, Shininess_Bar, "Shininess", 128);
  d.add(1184, Field_Kind::Group, "Specular color");
  const char* captions[3] = {"Red", "Green", "Blue"};
  for (int k = 0; k < 3; ++k) trackbar(d, Specular_Bars[k], captions[k]);
  buttons(d);
}

void lamp_dialog(K::Dialog_Spec& d) {
  d.caption = "Lamp...";
  d.add(1185, Field_Kind::Group, "Position");
  const char* axes[3] = {"X", "Y", "Z"};
  for (int k = 0; k < 3; ++k) spinner(d, Lamp_Position_Fields[k], axes[k], -1000.0, 1000.0, "(F10.4)");
  d.add(1192, Field_Kind::Group, "Color");
  const char* colours[3] = {"Red", "Green", "Blue"};
  // Colour parts run from 0 to 100 on the bars, in the order red, green, blue of Lamp_Colour_Bars.
  for (int k = 0; k < 3; ++k) trackbar(d, Lamp_Colour_Bars[k], colours[k]);
  buttons(d);
}

void moment_dialog(K::Dialog_Spec& d) {
  d.caption = "Magnetic moment...";
  trackbar(d, Arrow_Length_Bar, "Arrow length");
  trackbar(d, Arrow_Width_Bar, "Arrow width");
  trackbar(d, Moment_Radius_Bar, "Moment radius");
  buttons(d);
}

// It needs no button: Main shows it modeless, draws its picture, waits for the session's splash
// time and hides it.
void splash_dialog(K::Dialog_Spec& d) {
  d.caption = "Strucvue";
  d.add(M::Splash_Picture, Field_Kind::Image);
}

void operators_dialog(K::Dialog_Spec& d) {
  d.caption = "Symmetry operators";
  d.add(Operator_Field, Field_Kind::Text);
  buttons(d);
}

void format_dialog(K::Dialog_Spec& d) {
  d.caption = "Select Graphic Format File";
  const char* formats[6] = {"BMP", "PNG", "JPEG", "PPM", "TIFF", "XPM"};
  for (int k = 0; k < 6; ++k) {
    K::Field_Spec& f = d.add(Format_Radios[k], Field_Kind::Radio, formats[k]);
    if (k > 0) f.radio_group = Format_Radios[0];
  }
  buttons(d);
}

}  // namespace

// The id given here is the one by which Main loads, selects and shows a dialog, so each id must
// stay with its own builder. Dialogs 110 and 111 are registered with the magnetic dialogs.
void register_dialogs() {
  K::WDialogRegister(M::Main_Dialog, main_dialog);
  K::WDialogRegister(M::Symmetry_Dialog, symmetry_dialog);
  K::WDialogRegister(Operators_Dialog, operators_dialog);
  K::WDialogRegister(M::Box_Dialog, box_dialog);
  K::WDialogRegister(M::Lattice_Dialog, cell_dialog);
  K::WDialogRegister(M::Axes_Dialog, axes_dialog);
  K::WDialogRegister(M::About_Dialog, about_dialog);
  K::WDialogRegister(M::Graphics_Dialog, graphics_dialog);
  K::WDialogRegister(M::Lamp_Dialog, lamp_dialog);
  K::WDialogRegister(M::Splash_Dialog, splash_dialog);
  K::WDialogRegister(M::Moment_Dialog, moment_dialog);
  K::WDialogRegister(Format_Dialog, format_dialog);
}

}  // namespace Strucvue_Dialogs
