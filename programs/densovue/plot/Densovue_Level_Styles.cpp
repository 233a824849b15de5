// What OK read is kept even when the dialog is then cancelled: OK stores one level and leaves the dialog open for
// the next, so a later Cancel gives up only what was not read yet.
#include "Densovue_Level_Styles.hpp"

#include <array>
#include <vector>

#include "core/Densovue_Settings_File.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Level_Styles {

namespace K = vx::kit;
namespace DS = Densovue_State;

namespace {

// Red sits in the low byte, then green, then blue: (255, 128, 0) gives 33023. Each part must lie
// in 0 to 255, or it spills into its neighbour and the masks that unpack it give another colour.
int packed(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// A field of the colours dialog filled with one colour, or with the 20 colours of a set side by side.
void paint_field(int field, const std::vector<int>& colours) {
  // The drawing target, units and solid fill set here stay in force after the return;
  // choose_level_colours puts the window and the outline fill back once its loop has ended.
  K::WDialogSelect(Colours_Dialog);
  K::IGrSelect(K::TargetField, field);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrFillPattern(K::FillSolid);
  // The field is one unit wide, so a single colour fills it and 20 colours get bands of 0.05.
  const double w = 1.0 / static_cast<double>(colours.size());
  for (size_t k = 0; k < colours.size(); ++k) {
    const int c = colours[k];
    // One palette entry serves all bands: it is given the colour, selected and used before the
    // next band redefines it. After the call it holds the last band's colour.
    K::IGrPaletteRGB(Swatch_Entry, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    K::IGrColourIndex(Swatch_Entry);
    K::IGrRectangle(w * static_cast<double>(k), 0.0, w * static_cast<double>(k + 1), 1.0);
  }
}

}  // namespace

void register_dialogs() {
  K::WDialogRegister(Colours_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Levels Colours";
    d.add(1190, K::Field_Kind::Group, "Set #1");
    d.add(Set_1_Picture, K::Field_Kind::Image).canvas = true;
    d.add(1191, K::Field_Kind::Group, "Set #2");
    d.add(Set_2_Picture, K::Field_Kind::Image).canvas = true;
    d.add(1192, K::Field_Kind::Group, "Set User");
    // The swatch numbers must run without a gap from First_Swatch, because painting and clicking
    // both turn a field number into a level index by subtraction.
    for (int i = 0; i < DS::Level_Count; ++i) d.add(First_Swatch + i, K::Field_Kind::Image).canvas = true;
    d.add(Set_1_Radio, K::Field_Kind::Radio, "Use Set #1");
    d.add(Set_2_Radio, K::Field_Kind::Radio, "Use Set #2").radio_group = Set_1_Radio;
    d.add(User_Set_Radio, K::Field_Kind::Radio, "Use Set User").radio_group = Set_1_Radio;
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
  K::WDialogRegister(Styles_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Levels Type";
    K::Field_Spec& level = d.add(Level_Field, K::Field_Kind::IntSpinner, "Level");
    level.min = 1;
    level.max = 20;
    K::Field_Spec& width = d.add(Width_Field, K::Field_Kind::IntSpinner, "Width");
    width.min = 1;
    width.max = 5;
    d.add(Solid_Radio, K::Field_Kind::Radio, "Solid");
    d.add(Dots_Radio, K::Field_Kind::Radio, "Dots").radio_group = Solid_Radio;
    d.add(Dashes_Radio, K::Field_Kind::Radio, "Dashes").radio_group = Solid_Radio;
    d.add(Dot_Dash_Radio, K::Field_Kind::Radio, "Dot/Dash").radio_group = Solid_Radio;
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.add(Finish_Button, K::Field_Kind::PushButton, "Finish");
    d.default_button = K::IDOK;
  });
}

// Works on a copy of the user colours while its own message loop runs. Settings and level palette
// are touched after OK alone, so Cancel or closing needs no undoing.
void choose_level_colours(Densovue_Window::Session& session) {
  DS::Viewer_Settings& st = session.settings;
  register_dialogs();
  K::WDialogLoad(Colours_Dialog);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  // A stored set outside 1 to 3 counts as set 1. The value is also kept to tell later whether the
  // choice has moved.
  const int start_set = st.colour_set >= 1 && st.colour_set <= 3 ? st.colour_set : 1;
  K::WDialogPutRadioButton(start_set == 1 ? Set_1_Radio : (start_set == 2 ? Set_2_Radio : User_Set_Radio));
  // Until a user set has been defined, its swatches start at 0, which is black.
  std::array<int, DS::Level_Count> pending{};
  if (st.user_colours_defined)
    for (size_t i = 0; i < pending.size(); ++i) pending[i] = packed(st.user_red[i], st.user_green[i], st.user_blue[i]);
  std::vector<int> set_1, set_2;
  for (const auto& c : Densovue_Settings::Colour_Sets[0]) set_1.push_back(packed(c.red, c.green, c.blue));
  for (const auto& c : Densovue_Settings::Colour_Sets[1]) set_2.push_back(packed(c.red, c.green, c.blue));
  // Turns a field number into the colours it shows. Numbers of other fields fall through without
  // drawing, so the loop can pass on whatever field an Expose or Resize names.
  auto paint = [&](int field) {
    if (field == Set_1_Picture) paint_field(field, set_1);
    else if (field == Set_2_Picture) paint_field(field, set_2);
    else if (field >= First_Swatch && field < First_Swatch + DS::Level_Count)
      paint_field(field, {pending[static_cast<size_t>(field - First_Swatch)]});
  };
  paint(Set_1_Picture);
  paint(Set_2_Picture);
  for (int i = 0; i < DS::Level_Count; ++i) paint(First_Swatch + i);
  bool changed = false, ok = false;
  int chosen = start_set;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // Messages that do not belong to this dialog are dropped here, so other windows get no
    // handling from this loop while it runs.
    if (!m.dialog || m.win != Colours_Dialog) continue;
    if (itype == K::CloseRequest) break;
    // A field's picture follows its size: painted again whenever it is shown anew.
    if (itype == K::Expose || itype == K::Resize) {
      paint(m.value2);
      continue;
    }
    if (itype == K::MouseButDown && m.value2 >= First_Swatch && m.value2 < First_Swatch + DS::Level_Count) {
      int position = 1;
      K::WDialogSelect(Colours_Dialog);
      K::WDialogGetRadioButton(Set_1_Radio, position);
      // Swatches answer a click only while the user set, third in the radio group, is chosen.
      if (position != 3) continue;
      int& colour = pending[static_cast<size_t>(m.value2 - First_Swatch)];
      // The colour dialog works on a copy; the swatch takes the result only when that dialog was
      // left with OK.
      int c = colour;
      K::WSelectColour(c);
      if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
        colour = c & 0xFFFFFF;
        paint(m.value2);
        changed = true;
      }
      continue;
    }
    if (itype != K::PushButton) continue;
    if (m.value1 == K::IDOK) {
      int position = 1;
      // The dialog is selected again before its radio is read, since painting and the colour
      // dialog come in between.
      K::WDialogSelect(Colours_Dialog);
      K::WDialogGetRadioButton(Set_1_Radio, position);
      chosen = position >= 1 && position <= 3 ? position : 1;
      ok = true;
      break;
    }
    if (m.value1 == K::IDCANCEL) break;
  }
  // Undoes the drawing state left by paint_field, before the dialog that owns the target field is
  // unloaded.
  K::IGrFillPattern(K::FillOutline);
  K::IGrSelect(K::TargetWindow, 0);
  K::WDialogUnload(Colours_Dialog);
  if (!ok) return;
  st.colour_set = chosen;
  if (chosen == 3) {
    for (size_t i = 0; i < pending.size(); ++i)
      K::IGrPaletteRGB(DS::First_Level_Index + static_cast<int>(i), pending[i] & 0xFF, (pending[i] >> 8) & 0xFF,
                       (pending[i] >> 16) & 0xFF);
    // The palette has been set in any case; the user set is stored and marked for saving when it
    // is newly chosen or a swatch was altered. Opening with set 3 and pressing OK without a change
    // marks nothing.
    if (chosen != start_set || changed) {
      for (size_t i = 0; i < pending.size(); ++i) {
        st.user_red[i] = pending[i] & 0xFF;
        st.user_green[i] = (pending[i] >> 8) & 0xFF;
        st.user_blue[i] = (pending[i] >> 16) & 0xFF;
      }
      st.user_colours_defined = true;
      session.state.settings_changed = true;
    }
  } else {
    apply_colour_set(session, chosen);
  }
}

// Types 2, 3 and 4 become 1, 2 and 3 in the kit; 0, 1 and anything out of range are drawn solid.
int kit_line_type(int type) { return type >= 2 && type <= 4 ? type - 1 : K::LineSolid; }

// Gathers width and type per level while the dialog is open and compares them with the settings
// after it has closed. The loop's exits all lead to that comparison.
void choose_level_styles(Densovue_Window::Session& session) {
  struct Pending {
    // Zero means that the level was not read in this use; both fields offer values from 1 up, so
    // it cannot be mistaken for a choice.
    int width = 0, type = 0;
  };
  std::array<Pending, DS::Level_Count> pending{};
  register_dialogs();
  K::WDialogLoad(Styles_Dialog);
  K::WDialogRangeInteger(Level_Field, 1, 20);
  K::WDialogRangeInteger(Width_Field, 1, 5);
  K::WDialogPutInteger(Level_Field, 1);
  K::WDialogPutInteger(Width_Field, 1);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  // Stores what the fields show under the level they name: level 5, width 2 and Dots give
  // pending[4] = {2, 2}. A level read twice keeps the later values, and a level outside the array
  // is ignored.
  auto read_level = [&pending] {
    int level = 1, width = 1, type = 1;
    K::WDialogSelect(Styles_Dialog);
    K::WDialogGetInteger(Level_Field, level);
    K::WDialogGetInteger(Width_Field, width);
    K::WDialogGetRadioButton(Solid_Radio, type);
    if (level >= 1 && level <= DS::Level_Count) pending[static_cast<size_t>(level - 1)] = {width, type};
  };
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Styles_Dialog) continue;
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    if (m.value1 == K::IDOK) {
      read_level();
    } else if (m.value1 == Finish_Button) {
      // Finish reads the fields once more, so the level on show is set without pressing OK first.
      read_level();
      break;
    } else if (m.value1 == K::IDCANCEL) {
      break;
    }
  }
  K::WDialogUnload(Styles_Dialog);
  for (size_t i = 0; i < pending.size(); ++i) {
    DS::Level_Style& s = session.settings.levels[i];
    // Levels not read are skipped, and equal values are not written, so settings_changed is raised
    // by a real difference alone.
    if (pending[i].width > 0 && pending[i].width != s.line_width) {
      s.line_width = pending[i].width;
      session.state.settings_changed = true;
    }
    if (pending[i].type > 0 && pending[i].type != s.line_type) {
      s.line_type = pending[i].type;
      session.state.settings_changed = true;
    }
  }
}

// Changes the kit's palette and leaves the settings alone. The user set comes from the stored
// colours, so these must be up to date before a call with 3; any number other than 2 and 3 gives
// set 1.
void apply_colour_set(Densovue_Window::Session& session, int set) {
  for (int k = 0; k < DS::Level_Count; ++k) {
    const size_t i = static_cast<size_t>(k);
    Densovue_Settings::Level_Colour c{};
    if (set == 3) c = {session.settings.user_red[i], session.settings.user_green[i], session.settings.user_blue[i]};
    else c = Densovue_Settings::Colour_Sets[set == 2 ? 1 : 0][i];
    K::IGrPaletteRGB(DS::First_Level_Index + k, c.red, c.green, c.blue);
  }
}

}  // namespace Densovue_Level_Styles
