// The 3-D model window's light and observer controls with their pictures of the two views, and its scale dialog.
#include <cmath>
#include <string>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"
#include "viewers/model3d/vanex_3dmodel_internal.hpp"
#include "window/vanex_graphics.hpp"

namespace vanex_3dmodel {

namespace K = vx::kit;
namespace G = vanex_graphics;

namespace {

constexpr double Degree = 0.017453292;

// The caption is a field of its own with the id of its trackbar plus 10000, so the label of 1258
// is 11258 and a new field must keep clear of those ids.
void trackbar(K::Dialog_Spec& d, int id, const char* caption, int lo, int hi) {
  d.add(id + 10000, K::Field_Kind::Label, caption);
  K::Field_Spec& f = d.add(id, K::Field_Kind::Trackbar);
  f.min = lo;
  f.max = hi;
}

// Both angles are whole degrees. The ids given here are the ones Light_Dialog and
// Draw_Light_Picture write to, and the close button is also the default button.
void build_light(K::Dialog_Spec& d) {
  d.caption = "Plotvane 3D Light Control";
  d.add(1400, K::Field_Kind::Group, "Light Control");
  trackbar(d, Track_Light_Elevation, "Ang. Elevation", -89, 89);
  trackbar(d, Track_Light_Rotation, "Ang. Rotation", -180, 180);
  d.add(1401, K::Field_Kind::Group, "Light position");
  d.add(Text_Light_X, K::Field_Kind::Text, "X");
  d.add(Text_Light_Y, K::Field_Kind::Text, "Y");
  d.add(Text_Light_Z, K::Field_Kind::Text, "Z");
  d.add(Picture_Light, K::Field_Kind::Image);
  d.add(Button_Close_Control, K::Field_Kind::PushButton, "Close Light Control");
  d.default_button = Button_Close_Control;
}

// The distance starts at 2, so no trackbar move can put the eye on the origin it looks at. The
// elevation stops at 89 either way, short of looking straight along the y axis that the view takes
// as up.
void build_observer(K::Dialog_Spec& d) {
  d.caption = "Plotvane 3D Obs. Control";
  d.add(1402, K::Field_Kind::Group, "Obs. Control");
  trackbar(d, Track_Observer_Elevation, "Ang. Elevation", -89, 89);
  trackbar(d, Track_Observer_Rotation, "Ang. Rotation", -180, 180);
  trackbar(d, Track_Observer_Distance, "Distance", 2, 30);
  d.add(1403, K::Field_Kind::Group, "Pos. Obs.");
  d.add(Text_Observer_X, K::Field_Kind::Text, "X");
  d.add(Text_Observer_Y, K::Field_Kind::Text, "Y");
  d.add(Text_Observer_Z, K::Field_Kind::Text, "Z");
  d.add(Picture_Observer, K::Field_Kind::Image);
  d.add(Button_Close_Control, K::Field_Kind::PushButton, "Close Obs. Control");
  d.default_button = Button_Close_Control;
}

// The "0.2-5.0" labels are text only; Scale_Factor_Dialog enforces the range after the dialog has
// closed. The answers of the two buttons are what it reads to tell OK from Cancel.
void build_scale(K::Dialog_Spec& d) {
  d.caption = "Scaling model 3D";
  d.add(1404, K::Field_Kind::Group, "Scaling factor to model 3D");
  d.add(Field_Scale_X, K::Field_Kind::Real, "X Axis (Right/Left)", "(F4.2)");
  d.add(1405, K::Field_Kind::Label, "0.2-5.0");
  d.add(Field_Scale_Y, K::Field_Kind::Real, "Y Axis (Up/Down)", "(F4.2)");
  d.add(1406, K::Field_Kind::Label, "0.2-5.0");
  d.add(Field_Scale_Z, K::Field_Kind::Real, "Z Axis (Front/Back)", "(F4.2)");
  d.add(1407, K::Field_Kind::Label, "0.2-5.0");
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK").answer = K::IDOK;
  d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel").answer = 0;
  d.default_button = K::IDOK;
}

// The result is padded with blanks on the left to eight characters, which is why the status bar
// texts trim it.
std::string f82(float v) { return vx::rt::sformat("(f8.2)", v); }

// The next message of a control dialog's loop: waited for, or the tests' user's step when none waits.
void next_message(int& itype, K::Win_Message& msg) { K::WMessageOrIdle(itype, msg, State().Model3D_Idle); }

// The picture of both views: the top view on the left with the marker at rotation r, the side view on the right
// with the marker at elevation e; the field takes it and the units go back to the window's.
void draw_picture(int& bitmap, int field, int background, int marker, float r, float e) {
  // The parameter refers to the handle kept in the window's state, so the bitmap of the previous
  // call is released here before its handle is overwritten. Without this each trackbar move would
  // leave one more bitmap behind.
  if (bitmap != 0) K::WBitmapDestroy(bitmap);
  bitmap = 0;
  K::WBitmapCreate(bitmap, Picture_Width, Picture_Height);
  // From here to the IGrSelect near the end all drawing goes to the bitmap. The units equal its
  // size, 300 by 100, so coordinates below count in pixels with y upwards.
  K::IGrSelect(K::TargetBitmap, bitmap);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, Picture_Width, Picture_Height);
  K::IGrBackground(background);
  K::IGrAreaClear();
  K::IGrColourN(0);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(0.0, 0.0, 150.0, 100.0);
  K::IGrRectangle(150.0, 0.0, 300.0, 100.0);
  K::IGrJoin(75.0, 5.0, 75.0, 95.0);
  K::IGrJoin(20.0, 50.0, 130.0, 50.0);
  // Small enough that "+Y" on its line at 90 stays inside the picture and "+X" inside the top view's frame.
  K::WGrTextFont(K::FontSans, 0, 0.022, 0.09);
  K::IGrCharJustify("L");
  K::WGrTextString(135.0, 60.0, "+X");
  K::WGrTextString(100.0, 10.0, "+Z");
  K::WGrTextString(205.0, 90.0, "+Y");
  K::WGrTextString(205.0, 10.0, "-Y");
  K::IGrCircle(75.0, 50.0, 40.0);
  // The side view's half circle, from 270 degrees anticlockwise over 180.
  constexpr int Arc_Steps = 36;
  // Step 0 is the lowest point (225, 10), step 18 the rightmost (265, 50) and step 36 the highest
  // (225, 90). The loop includes Arc_Steps itself, as 36 segments need 37 points.
  for (int k = 0; k <= Arc_Steps; ++k) {
    const double a = (270.0 + 180.0 * k / Arc_Steps) * Degree;
    const double x = 225.0 + 40.0 * std::cos(a), y = 50.0 + 40.0 * std::sin(a);
    if (k == 0) {
      K::IGrMoveTo(x, y);
    } else {
      K::IGrLineTo(x, y);
    }
  }
  const int blue = Rgb(0, 0, 255);
  // Draws the model as a 12 by 8 box in its own colour in the middle of each view, centred on (75,
  // 50) and (225, 50). The outline needs a second pass because the fill pattern and colour apply
  // to what is drawn after them.
  for (const double x : {69.0, 219.0}) {
    K::IGrFillPattern(K::FillSolid);
    K::IGrColourN(State().model_colour);
    K::IGrRectangle(x, 46.0, x + 12.0, 54.0);
    K::IGrFillPattern(K::FillOutline);
    K::IGrColourN(blue);
    K::IGrRectangle(x, 46.0, x + 12.0, 54.0);
  }
  // Index 0 is the top view and index 1 the side view. Rotation 0 puts the marker at (75, 10),
  // beside "+Z", and rotation 90 at (115, 50), towards "+X". Elevation 0 gives (265, 50) and
  // elevation 45 about (253.3, 78.3). With elevations between -90 and 90 the side marker stays on
  // the half circle.
  const double rr = static_cast<double>(r) * Degree, er = static_cast<double>(e) * Degree;
  const double mx[2] = {75.0 + 40.0 * std::sin(rr), 225.0 + 40.0 * std::cos(er)};
  const double my[2] = {50.0 - 40.0 * std::cos(rr), 50.0 + 40.0 * std::sin(er)};
  for (int k = 0; k < 2; ++k) {
    K::IGrFillPattern(K::FillSolid);
    K::IGrColourN(marker);
    K::IGrCircle(mx[k], my[k], 5.0);
    K::IGrFillPattern(K::FillOutline);
    K::IGrColourN(blue);
    K::IGrCircle(mx[k], my[k], 5.0);
  }
  // The field belongs to the dialog that both callers select before they come here.
  K::WDialogPutImage(field, bitmap);
  // The background colour is the kit's one for every target: the model's frames are cleared to it.
  K::IGrBackground(Model_Background);
  // Target, area and units must all go back, or the next drawing meant for the model window would
  // land in the bitmap or be scaled to 300 by 100.
  K::IGrSelect(K::TargetWindow, State().Model_Window);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(G::State().Window_Units(1), G::State().Window_Units(2), G::State().Window_Units(3),
              G::State().Window_Units(4));
}

// Runs a control dialog to its end: each trackbar move sets its value through moved, redraws the picture and the
// model; what else comes meanwhile (the window's timer, mouse and commands) is dropped.
template <typename Moved, typename Picture>
void control_loop(int dialog, Moved moved, Picture picture) {
  // Nothing but the close button, IDCANCEL or a close request leaves this loop. The caller must
  // have loaded and shown the dialog, and unloads it afterwards.
  for (;;) {
    int itype = 0;
    K::Win_Message msg;
    next_message(itype, msg);
    if (!msg.dialog || msg.win != dialog) continue;
    if (itype == K::PushButton && (msg.value1 == Button_Close_Control || msg.value1 == K::IDCANCEL)) break;
    if (itype == K::CloseRequest) break;
    // Acts only when both message values name the same field; value1 is then taken as the id of
    // the trackbar to read.
    if (itype == K::FieldChanged && msg.value1 == msg.value2) {
      int position = 0;
      K::WDialogSelect(dialog);
      K::WDialogGetTrackbar(msg.value1, position);
      // A field that moved does not know changes nothing, so neither the picture nor the model is
      // redrawn for it.
      if (!moved(msg.value1, position)) continue;
      // The order matters: moved has already stored the new value, the copies and the picture
      // follow from it, and the model comes last, when draw_picture has put the drawing target
      // back to the window.
      Update_Trackbar_Copies();
      picture();
      Draw_Model3D();
    }
  }
}

}  // namespace

// Must have run before one of the three dialogs is loaded, since WDialogLoad is given nothing but
// the id.
void Register_Model3D_Dialogs() {
  K::WDialogRegister(Dialog_Light, build_light);
  K::WDialogRegister(Dialog_Observer, build_observer);
  K::WDialogRegister(Dialog_Scale, build_scale);
}

// Works the position out anew from the angles first, so that the three texts and the marker show
// the same light even if the caller has not done so.
void Draw_Light_Picture() {
  Compute_Light_Position();
  K::WDialogSelect(Dialog_Light);
  K::WDialogPutString(Text_Light_X, f82(State().light_position[0]));
  K::WDialogPutString(Text_Light_Y, f82(State().light_position[1]));
  K::WDialogPutString(Text_Light_Z, f82(State().light_position[2]));
  draw_picture(Model3D_Access::Values().Light_Bitmap, Picture_Light, Rgb(100, 162, 80), Rgb(220, 220, 220),
               State().light_rotation, State().light_elevation);
}

void Draw_Observer_Picture() {
  Compute_Eye_Position();
  K::WDialogSelect(Dialog_Observer);
  K::WDialogPutString(Text_Observer_X, f82(State().eye_position[0]));
  K::WDialogPutString(Text_Observer_Y, f82(State().eye_position[1]));
  K::WDialogPutString(Text_Observer_Z, f82(State().eye_position[2]));
  // The status bar texts belong to the model window, not to the dialog, so that window is selected
  // first. They repeat the angles that place the marker.
  K::WindowSelect(State().Model_Window);
  K::WindowOutStatusBar(3, " Rotation : " + vx::rt::trim(f82(State().observer_rotation)));
  K::WindowOutStatusBar(4, " Elevation : " + vx::rt::trim(f82(State().observer_elevation)));
  draw_picture(Model3D_Access::Values().Observer_Bitmap, Picture_Observer, Rgb(194, 162, 156), Rgb(255, 50, 50),
               State().observer_rotation, State().observer_elevation);
}

// The trackbars get their values before the dialog is shown, and FieldChanged messages are on only
// while the loop runs. Leaving them on would let them reach the model window's own loop
// afterwards.
void Light_Dialog() {
  K::WDialogLoad(Dialog_Light, State().Model_Window);
  Update_Trackbar_Copies();
  K::WDialogPutTrackbar(Track_Light_Elevation, State().track_light_elevation);
  K::WDialogPutTrackbar(Track_Light_Rotation, State().track_light_rotation);
  Compute_Light_Position();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  Draw_Light_Picture();
  K::WMessageEnable(K::FieldChanged, 1);
  control_loop(
      Dialog_Light,
      [](int field, int position) {
        // The trackbar gives whole degrees, so a fraction in the stored angle is lost once its own
        // trackbar moves; the other angle keeps its value.
        if (field == Track_Light_Elevation) {
          Model3D_Access::Values().light_elevation = static_cast<float>(position);
        } else if (field == Track_Light_Rotation) {
          Model3D_Access::Values().light_rotation = static_cast<float>(position);
        } else {
          return false;
        }
        Compute_Light_Position();
        return true;
      },
      Draw_Light_Picture);
  K::WDialogUnload(Dialog_Light);
  K::WMessageEnable(K::FieldChanged, 0);
}

void Observer_Dialog() {
  K::WDialogLoad(Dialog_Observer, State().Model_Window);
  // The copies are truncated: the opening elevation of 22.5 shows as 22, yet the state keeps 22.5,
  // and the model is drawn with it, until the elevation trackbar is moved.
  Update_Trackbar_Copies();
  K::WDialogPutTrackbar(Track_Observer_Rotation, State().track_observer_rotation);
  K::WDialogPutTrackbar(Track_Observer_Distance, State().track_observer_distance);
  K::WDialogPutTrackbar(Track_Observer_Elevation, State().track_observer_elevation);
  Compute_Eye_Position();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  Draw_Observer_Picture();
  K::WMessageEnable(K::FieldChanged, 1);
  control_loop(
      Dialog_Observer,
      [](int field, int position) {
        const float p = static_cast<float>(position);
        if (field == Track_Observer_Elevation) {
          // The trackbar's own limits of -89 and 89 lie inside this clamp, so its positions pass
          // unchanged. The clamp holds the rule that the elevation never reaches 90 should those
          // limits be widened.
          Model3D_Access::Values().observer_elevation = std::fmax(-89.9f, std::fmin(89.9f, p));
        } else if (field == Track_Observer_Rotation) {
          Model3D_Access::Values().observer_rotation = p;
        } else if (field == Track_Observer_Distance) {
          Model3D_Access::Values().observer_distance = p;
        } else {
          return false;
        }
        Compute_Eye_Position();
        return true;
      },
      Draw_Observer_Picture);
  K::WDialogUnload(Dialog_Observer);
  K::WMessageEnable(K::FieldChanged, 0);
}

// Takes the three factors all together or not at all: one bad field leaves the state and the model
// as they were. The dialog is modal, so its values are read after it has closed but before it is
// unloaded.
void Scale_Factor_Dialog() {
  K::WDialogLoad(Dialog_Scale, State().Model_Window);
  K::WDialogPutReal(Field_Scale_X, State().scale_x, "(F4.2)");
  K::WDialogPutReal(Field_Scale_Y, State().scale_y, "(F4.2)");
  K::WDialogPutReal(Field_Scale_Z, State().scale_z, "(F4.2)");
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  // Cancel answers 0, so the edits are dropped without being checked.
  if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
    float v[3] = {State().scale_x, State().scale_y, State().scale_z};
    bool good = true;
    const int fields[3] = {Field_Scale_X, Field_Scale_Y, Field_Scale_Z};
    // WInfoError is read before each field so that an error left from earlier is not charged to
    // it. The range test is written as a negated "inside", which also turns down a value that is
    // not a number. Both limits, 0.2 and 5.0, are accepted.
    for (int k = 0; k < 3; ++k) {
      (void)K::WInfoError();
      K::WDialogGetReal(fields[k], v[k]);
      // A field that holds no number counts as out of range.
      if (K::WInfoError() != 0 || !(v[k] >= 0.2f && v[k] <= 5.0f)) good = false;
    }
    if (good) {
      Model3D_Access::Values().scale_x = v[0];
      Model3D_Access::Values().scale_y = v[1];
      Model3D_Access::Values().scale_z = v[2];
      // The factors are built into the vertices, bars and label positions, so redrawing alone
      // would not show them. An x factor of 2, for instance, makes the surface 6 units wide in
      // place of 3.
      Build_Model3D();
      Draw_Model3D();
    } else {
      ORVL_GUI_Messages::Show_Error_Message("Invalid value. Try again.");
    }
  }
  K::WDialogUnload(Dialog_Scale);
}

}  // namespace vanex_3dmodel
