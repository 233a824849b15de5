#include "window/vanex_preferences_dialog.hpp"

#include <string>

#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_qvprf.hpp"

namespace vanex_preferences {

namespace K = vx::kit;
namespace W = vanex_shared_state;

namespace {

void build_dialog(K::Dialog_Spec& d) {
  d.id = Dialog_Preferences;
  d.caption = "Preferences";
  d.default_button = Button_Apply;
  d.add(Tab_Pages, K::Field_Kind::Tab).pages = {
      {Page_Profiles, "Profiles"}, {Page_Graph2D, "Graph 2D"},     {Page_PRF, "PRF"},
      {Page_Contour, "Contour"},   {Page_Graph3D, "Graph 3D"},     {Page_Surface, "Surface"},
      {Page_QuickView, "Quick View"}, {Page_Environment, "Environment"}};
  auto on = [&](int page, int id, K::Field_Kind kind, std::string caption = {}) -> K::Field_Spec& {
    K::Field_Spec& f = d.add(id, kind, std::move(caption));
    f.page = page;
    return f;
  };
  // Page 112.
  on(Page_Graph3D, 3001, K::Field_Kind::Group, "Plot 3D");
  on(Page_Graph3D, 3002, K::Field_Kind::Label, "Background");
  on(Page_Graph3D, Field_Graph3D_Swatch, K::Field_Kind::Label, "      ");
  on(Page_Graph3D, Button_Graph3D_Background, K::Field_Kind::PushButton, "Change");
  on(Page_Graph3D, Field_Graph3D_Type, K::Field_Kind::Menu, "Type");
  on(Page_Graph3D, 3003, K::Field_Kind::Group, "Title for graph multi file 3D");
  on(Page_Graph3D, Field_Graph3D_Title, K::Field_Kind::Text);
  // Page 113.
  on(Page_QuickView, 3011, K::Field_Kind::Group, "Windowd QuickView PRF");
  on(Page_QuickView, 3012, K::Field_Kind::Label, "Background");
  on(Page_QuickView, Field_QV_Background_Swatch, K::Field_Kind::Label, "      ");
  on(Page_QuickView, Button_QV_Background, K::Field_Kind::PushButton, "Change");
  on(Page_QuickView, 3013, K::Field_Kind::Label, "Foreground");
  on(Page_QuickView, Field_QV_Foreground_Swatch, K::Field_Kind::Label, "      ");
  on(Page_QuickView, Button_QV_Foreground, K::Field_Kind::PushButton, "Change");
  // The dialog's own buttons, under the tabs.
  d.add(Button_Apply, K::Field_Kind::PushButton, "Apply");
  d.add(Button_Exit, K::Field_Kind::PushButton, "Exit");
  d.add(Button_Save_Global, K::Field_Kind::PushButton, "Save global preferences");
  d.add(Button_Save_Local, K::Field_Kind::PushButton, "Save local pref.");
  d.add(Button_Load_Local, K::Field_Kind::PushButton, "Load local pref.");
}

// The kit's colour chooser on one working colour; the colour changes only when the chooser ends with OK.
bool choose_colour(int& colour) {
  int chosen = colour;
  K::WSelectColour(chosen);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
  colour = chosen & 0xFFFFFF;
  return true;
}

void copy_to_work() {
  const Plot_Preferences& p = Preferences;
  Work_Copy& w = Preferences_Work_Copy;
  w.profile_styles = p.profile_styles;
  w.ycalc_colour = p.calculated.colour;
  w.ydiff_colour = p.difference.colour;
  w.refl_colour = p.reflection_colour;
  w.excl_colour = p.excluded_colour;
  w.ycalc_line_style = p.calculated.line_style;
  w.ydiff_line_style = p.difference.line_style;
  w.ycalc_pitch = p.calculated.pitch;
  w.ydiff_pitch = p.difference.pitch;
  w.refl_pitch = p.reflection_pitch;
  w.refl_live = p.live_reflexions;
  w.frame_background = p.frame_background;
  w.frame_foreground = p.frame_foreground;
  w.title_colour = p.title.colour;
  w.x_label_colour = p.x_label.colour;
  w.y_label_colour = p.y_label.colour;
  w.x_scale_colour = p.x_scale.colour;
  w.y_scale_colour = p.y_scale.colour;
  w.graph3d_background = p.plot3d_background;
  w.surface_background = p.surface_background;
  w.surface_lattice = p.surface_lattice;
  w.surface_min_colour = p.surface_min_z;
  w.surface_max_colour = p.surface_max_z;
  w.surface_kind = p.surface_type;
  w.qv_background = p.quick_view_background;
  w.qv_foreground = p.quick_view_foreground;
  w.contour_background = p.contour_background;
  w.contour_foreground = p.contour_foreground;
  w.contour_min_colour = p.contour_min_z;
  w.contour_max_colour = p.contour_max_z;
  w.contour_kind = p.contour_type;
  w.contour_granularity = p.contour_granularity;
  w.contour_custom = p.contour_level_colours;
}

void choose_page() {
  const std::string mode = W::Plot_Mode.trimmed();
  auto three_d = [](int page) {
    K::WDialogSetTab(Tab_Pages, page);
    K::WDialogTabState(Tab_Pages, Page_Profiles, 0);
    K::WDialogTabState(Tab_Pages, Page_PRF, 0);
  };
  if (mode == "none") {
    K::WDialogSetTab(Tab_Pages, Page_Environment);
  } else if (mode == "single" || mode == "multi") {
    K::WDialogSetTab(Tab_Pages, vanex_profile_store::ProfilePRFpresent ? Page_PRF : Page_Graph2D);
  } else if (mode == "graph2dcontour" || mode == "graph_2dcontour") {
    three_d(Page_Contour);
  } else if (mode == "graph3d") {
    three_d(Page_Graph3D);
  } else if (mode == "graph3dsurf") {
    three_d(Page_Surface);
  }
  if (W::QuickView_Open) K::WDialogSetTab(Tab_Pages, Page_QuickView);
}

void apply() {
  Plot_Preferences& p = Preferences;
  const Work_Copy& w = Preferences_Work_Copy;
  p.quick_view_background = w.qv_background;
  p.quick_view_foreground = w.qv_foreground;
  vx::rt::Text<50> title;
  K::WDialogGetString(Field_Graph3D_Title, title);
  p.plot3d_title = title.view();
  p.plot3d_background = w.graph3d_background;
  if (W::QuickView_Open) {
    namespace Q = vanex_win_qvprf;
    if (Q::QV_Count > 0) {
      Q::Plot_Quick_View(Q::QV_Drawn(1), Q::QV_Drawn(2), Q::QV_Drawn(3), Q::QV_Drawn(4));
    } else {
      Q::Draw_Quick_View_Prompt();
    }
  }
  if (W::Plot_Mode.trimmed() != "graph_2dcontour") {
    vanex_graphics::Reset_X_Limits();
    vanex_window_calls::Plot_Current_Mode();
  }
  K::WDialogSelect(Dialog_Preferences);
}

void set_all_swatches() {
  Set_Graph3D_Swatch();
  Set_QuickView_Swatches();
}

}  // namespace

void Register_Preferences_Dialog() { K::WDialogRegister(Dialog_Preferences, build_dialog); }

void Set_Graph3D_Swatch() { K::WDialogColour(Field_Graph3D_Swatch, Preferences_Work_Copy.graph3d_background); }

void Set_QuickView_Swatches() {
  K::WDialogColour(Field_QV_Background_Swatch, Preferences_Work_Copy.qv_background);
  K::WDialogColour(Field_QV_Foreground_Swatch, Preferences_Work_Copy.qv_foreground);
}

void Fill_Graph3D_Title() {
  K::WDialogPutString(Field_Graph3D_Title, Preferences.plot3d_title.trimmed());
  // The 3-D plot has one type: its list is shown, never filled.
  K::WDialogFieldState(Field_Graph3D_Type, K::FieldDisabled);
}

void Fill_Preference_Pages() {
  copy_to_work();
  Fill_Graph3D_Title();
  Set_Graph3D_Swatch();
  Set_QuickView_Swatches();
}

void Preference_Field_Changed(int field, int active) {
  // A move of the focus from one field to another is no change of a value.
  if (field != active) return;
}

void Preference_Buttons(int button) {
  Work_Copy& w = Preferences_Work_Copy;
  switch (button) {
    case Button_Apply: apply(); return;
    case Button_Graph3D_Background:
      if (choose_colour(w.graph3d_background)) Set_Graph3D_Swatch();
      return;
    case Button_QV_Background:
      if (choose_colour(w.qv_background)) Set_QuickView_Swatches();
      return;
    case Button_QV_Foreground:
      if (choose_colour(w.qv_foreground)) Set_QuickView_Swatches();
      return;
    default: return;
  }
}

void Open_Preferences_Dialog(std::optional<int> owner) {
  Register_Preferences_Dialog();
  if (owner) {
    K::WDialogLoad(Dialog_Preferences, *owner);
  } else {
    K::WDialogLoad(Dialog_Preferences);
  }
  Fill_Preference_Pages();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  choose_page();
}

void Preferences_Message_Loop() {
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::Expose && !m.dialog) {
      K::WDialogSelect(Dialog_Preferences);
      set_all_swatches();
      vanex_window_calls::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != Dialog_Preferences) continue;
    K::WDialogSelect(Dialog_Preferences);
    if (kind == K::CloseRequest || (kind == K::PushButton && m.value1 == Button_Exit)) break;
    if (kind == K::PushButton) Preference_Buttons(m.value1);
    if (kind == K::FieldChanged) Preference_Field_Changed(m.value1, m.value2);
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Preferences);
}

void Preferences_Dialog(std::optional<int> owner) {
  Open_Preferences_Dialog(owner);
  if (K::WInfoError() != K::ErrNone) return;
  Preferences_Message_Loop();
}

}  // namespace vanex_preferences
