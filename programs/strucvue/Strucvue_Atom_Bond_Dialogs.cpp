// The atom and bond dialogs address an atom or a group by its place in the list, counted from 1, as the scene's
// lists do; the entry for a new one comes last.
#include "Strucvue_Atom_Bond_Dialogs.hpp"

#include <string>
#include <utility>
#include <vector>

#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "Strucvue_Numbers.hpp"

namespace Strucvue_Atom_Bond_Dialogs {

namespace K = vx::kit;
namespace M = Strucvue_Main;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;

namespace {

using K::Field_Kind;

// The fraction is cut, not rounded: a colour part of 0.756 gives 75. Callers pass parts in 0..1,
// which match the bars' range of 0 to 100.
int percent(float f) { return static_cast<int>(f * 100.0f); }

// The value goes both ways: callers load it with what the scene holds, or with a default, so a
// field without a number changes nothing. The kit's error is cleared after the read so that it
// does not reach later kit calls.
void read_real(int field, float& value) {
  K::WDialogGetReal(field, value);
  K::init_err_kit();
}

// The names are counted from 1 and already include the entry for a new one. The selection passed
// is count - 1, the entry before the last: with three atoms the count is 4 and the third atom is
// selected, and with none the count is 1 and the selection is 0. A refill therefore does not keep
// the user's earlier selection.
template <int N>
void put_list(int field, const vx::rt::Vec<vx::rt::Text<N>>& names, int count) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) entries.push_back(names(i).trimmed());
  K::WDialogPutMenu(field, entries, count, count - 1);
}

// The selected entry's number (0 for none) and text.
int selected(int field, std::string& text) {
  // The menu is read from the dialog selected last, so the caller selects its own dialog first.
  // The text comes back trimmed because callers compare it with New_Atom or New_Bond to recognise
  // the new entry.
  int n = 0;
  vx::rt::Text<80> t;
  K::WDialogGetMenu(field, n, t);
  text = t.trimmed();
  return n;
}

// Works on the dialog selected last. A bar and its caption share an index in the two arrays, so
// both arrays must keep the order red, green, blue, transparency.
void colour_fields_state(const int (&bars)[4], const int (&captions)[4], int state) {
  for (int k = 0; k < 4; ++k) {
    K::WDialogFieldState(bars[k], state);
    K::WDialogFieldState(captions[k], state);
  }
}

// The display page's radius and colour, the same for an atom and a bond: the radius spinner, the colour group with
// its two choices (the second one the user's) and the four bars with their captions.
void add_radius_and_colour(K::Dialog_Spec& d, int page, int radius_field, int group, int first_radio,
                           const char* first_caption, int user_radio, const int (&captions)[4], const int (&bars)[4]) {
  // The reference that add returns is finished with before the next add, here and in the two
  // builders below. Keep that order, so that nothing depends on where the spec stores its fields.
  K::Field_Spec& radius = d.add(radius_field, Field_Kind::RealSpinner, "Radius", "(F10.4)");
  radius.page = page;
  radius.min = 0.0;
  radius.max = 1000.0;
  radius.step = 0.1;
  d.add(group, Field_Kind::Group, "Color").page = page;
  d.add(first_radio, Field_Kind::Radio, first_caption).page = page;
  K::Field_Spec& user = d.add(user_radio, Field_Kind::Radio, "User defined");
  user.page = page;
  // Naming the first button as the group makes the two exclusive. The group is then read through
  // the first button's number, and position 1 means the first choice.
  user.radio_group = first_radio;
  const char* colours[4] = {"Red", "Green", "Blue", "Transparency"};
  for (int k = 0; k < 4; ++k) {
    d.add(captions[k], Field_Kind::Label, colours[k]).page = page;
    K::Field_Spec& bar = d.add(bars[k], Field_Kind::Trackbar);
    bar.page = page;
    // The bars run in whole percents, which percent() fills and a division by 100 turns back into
    // a fraction.
    bar.min = 0.0;
    bar.max = 100.0;
  }
}

// Fills the spec when the kit asks for dialog 107. Fields given a page appear on that tab; the
// list, the tabs and the buttons have none and belong to the dialog itself, so they stay in view
// whichever tab is open.
void atom_dialog(K::Dialog_Spec& d) {
  d.caption = "Atoms...";
  d.add(Atom_List, Field_Kind::Menu);
  K::Field_Spec& tabs = d.add(Atom_Tabs, Field_Kind::Tab);
  tabs.pages = {{General_Page, "General"}, {Display_Page, "Display"}, {Thermal_Page, "Thermal par."}};
  d.add(Label_Field, Field_Kind::Text, "Label:").page = General_Page;
  d.add(Symbol_Field, Field_Kind::Text, "Symbol :").page = General_Page;
  d.add(1075, Field_Kind::Group, "Position").page = General_Page;
  const char* axes[3] = {"x :", "y :", "z :"};
  for (int k = 0; k < 3; ++k) d.add(Position_Fields[k], Field_Kind::Real, axes[k], "(F10.5)").page = General_Page;
  d.add(Multiplicity_Field, Field_Kind::Integer, "Multiplicity :").page = General_Page;

  d.add(Show_Atom_Box, Field_Kind::CheckBox, "Show atom").page = Display_Page;
  add_radius_and_colour(d, Display_Page, Radius_Field, 1106, From_Table_Radio, "From table", User_Colour_Radio,
                        Colour_Captions, Colour_Bars);

  d.add(Thermal_Fields[0], Field_Kind::Radio, "Isotropic").page = Thermal_Page;
  K::Field_Spec& aniso = d.add(Thermal_Fields[1], Field_Kind::Radio, "Anisotropic");
  aniso.page = Thermal_Page;
  aniso.radio_group = Thermal_Fields[0];
  d.add(1088, Field_Kind::Group, "Group").page = Thermal_Page;
  const char* u[6] = {"U11", "U22", "U33", "U12", "U13", "U23"};
  // The first two entries of Thermal_Fields are the radio buttons, hence the offset of 2: U11 gets
  // field 1090 and U23 gets 1100.
  for (int k = 0; k < 6; ++k) d.add(Thermal_Fields[k + 2], Field_Kind::Real, u[k], "(F10.5)").page = Thermal_Page;

  d.add(M::Insert_Atom_Button, Field_Kind::PushButton, "Insert");
  d.add(M::Delete_Atom_Button, Field_Kind::PushButton, "Delete");
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.add(M::Help_Button, Field_Kind::PushButton, "Help");
  // Insert, not OK, is the default button, and insert_atom also writes into an existing atom when
  // one is selected.
  d.default_button = M::Insert_Atom_Button;
}

// Built like the atom dialog, with two tabs. The pages say how the ends are named, by symbol or by
// label, and within which distances two atoms are joined.
void bond_dialog(K::Dialog_Spec& d) {
  d.caption = "Bonds...";
  d.add(Bond_List, Field_Kind::Menu);
  K::Field_Spec& tabs = d.add(Bond_Tabs, Field_Kind::Tab);
  tabs.pages = {{Bond_General_Page, "General"}, {Bond_Display_Page, "Display"}};
  d.add(1143, Field_Kind::Label, "Connect by ...").page = Bond_General_Page;
  d.add(By_Symbol_Radio, Field_Kind::Radio, "Symbol").page = Bond_General_Page;
  K::Field_Spec& by_label = d.add(By_Label_Radio, Field_Kind::Radio, "Label");
  by_label.page = Bond_General_Page;
  // By_Symbol_Radio leads the group, so insert_bond and bond_ok read position 1 as "by symbol" and
  // position 2 as "by label".
  by_label.radio_group = By_Symbol_Radio;
  d.add(First_Name_Field, Field_Kind::Text, "Atom 1").page = Bond_General_Page;
  d.add(1148, Field_Kind::Label, "----").page = Bond_General_Page;
  d.add(Second_Name_Field, Field_Kind::Text, "Atom 2").page = Bond_General_Page;
  for (auto [id, caption] : {std::pair{Min_Distance_Field, "Min distance"}, std::pair{Max_Distance_Field, "Max distance"}}) {
    K::Field_Spec& f = d.add(id, Field_Kind::RealSpinner, caption, "(F10.4)");
    f.page = Bond_General_Page;
    f.min = 0.0;
    f.max = 20.0;
    f.step = 0.1;
  }

  d.add(Show_Bond_Box, Field_Kind::CheckBox, "Show bond").page = Bond_Display_Page;
  add_radius_and_colour(d, Bond_Display_Page, Bond_Radius_Field, 1167, From_Atoms_Radio, "From atoms", Bond_User_Radio,
                        Bond_Colour_Captions, Bond_Colour_Bars);

  d.add(M::Insert_Bond_Button, Field_Kind::PushButton, "Insert");
  d.add(M::Delete_Bond_Button, Field_Kind::PushButton, "Delete");
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.add(M::Help_Button, Field_Kind::PushButton, "Help");
  d.default_button = M::Insert_Bond_Button;
}

}  // namespace

// The builders are handed over as functions under their dialog numbers; the numbers must be the
// ones later given to WDialogSelect.
void register_dialogs() {
  K::WDialogRegister(M::Atoms_Dialog, atom_dialog);
  K::WDialogRegister(M::Bonds_Dialog, bond_dialog);
}

// The Put and State calls act on the dialog selected last, so each block starts with its own
// select. Main_Dialog is selected again at the end because other code expects to find it so.
void put_initial_values() {
  K::WDialogSelect(M::Atoms_Dialog);
  K::WDialogFieldState(Multiplicity_Field, K::FieldDisabled);
  K::WDialogPutRadioButton(From_Table_Radio);
  colour_fields_state(Colour_Bars, Colour_Captions, K::FieldDisabled);
  // Nothing here enables the thermal fields again or reads them, so an atom's thermal parameters
  // are not changed through this dialog.
  for (int f : Thermal_Fields) K::WDialogFieldState(f, K::FieldDisabled);
  K::WDialogPutReal(Radius_Field, 1.0f);
  K::WDialogSelect(M::Bonds_Dialog);
  K::WDialogPutRadioButton(By_Symbol_Radio);
  K::WDialogPutCheckBox(Show_Bond_Box, 1);
  K::WDialogPutReal(Bond_Radius_Field, 1.0f);
  K::WDialogPutReal(Min_Distance_Field, 0.0f);
  // The range 0 to 2 and the radius 1 are the same values insert_bond falls back on when a field
  // holds no number.
  K::WDialogPutReal(Max_Distance_Field, 2.0f);
  K::WDialogPutRadioButton(From_Atoms_Radio);
  colour_fields_state(Bond_Colour_Bars, Bond_Colour_Captions, K::FieldDisabled);
  K::WDialogSelect(M::Main_Dialog);
}

// Guards atom_display_changed, whose last branch takes whatever field is left to be a colour bar.
// A field added to that function has to be added here too, or its changes never arrive there.
bool is_atom_display_field(int field) {
  for (int f : {Show_Atom_Box, Radius_Field, From_Table_Radio, User_Colour_Radio}) {
    if (field == f) return true;
  }
  for (int f : Colour_Bars) {
    if (field == f) return true;
  }
  return false;
}

// ---- atoms -------------------------------------------------------------------------------------------------------

void fill_atom_dialog(Session& session) {
  int count = 0;
  vx::rt::Vec<vx::rt::Text<13>> names;
  SA::list_scene_atom_names(session.scene, count, names);
  K::WDialogSelect(M::Atoms_Dialog);
  // The list goes in before the pages are shown, because show_atom_pages asks the menu which entry
  // is selected.
  put_list(Atom_List, names, count);
  show_atom_pages(session);
}

// Copies the selected entry from the scene into the pages and overwrites whatever was typed there.
// The number may be that of the new entry, whose values are asked of the scene in the same way.
void show_atom_pages(Session& session) {
  K::WDialogSelect(M::Atoms_Dialog);
  std::string text;
  const int n = selected(Atom_List, text);
  SA::Atom_Values a;
  SA::get_scene_atom(session.scene, n, a);
  K::WDialogPutString(Label_Field, a.label.trimmed());
  K::WDialogPutString(Symbol_Field, a.symbol.trimmed());
  // The scene's vectors count from 1 and the field arrays from 0, hence k + 1 here and in the
  // loops below.
  for (int k = 0; k < 3; ++k) K::WDialogPutReal(Position_Fields[k], a.position(k + 1));
  K::WDialogPutInteger(Multiplicity_Field, a.multiplicity);
  K::WDialogPutCheckBox(Show_Atom_Box, a.hidden ? 0 : 1);
  K::WDialogPutReal(Radius_Field, a.radius);
  // The bars hold whole percents, so 0.756 shows as 75. OK and Insert do not read the atom's bars
  // back, which keeps the finer value in the scene until the user moves a bar.
  for (int k = 0; k < 4; ++k) K::WDialogPutTrackbar(Colour_Bars[k], percent(a.colour(k + 1)));
  K::WDialogPutRadioButton(a.colour_from_table ? From_Table_Radio : User_Colour_Radio);
  colour_fields_state(Colour_Bars, Colour_Captions, a.colour_from_table ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogSelect(M::Main_Dialog);
}

namespace {

// The fields of the atom pages into atom n, or a new atom from them for the new entry.
void take_atom_fields(Session& session, int n, bool new_atom) {
  // The scene's values are fetched first to serve as fallbacks: a position or radius field without
  // a number then keeps what the entry had.
  SA::Atom_Values a;
  SA::get_scene_atom(session.scene, n, a);
  // The buffers set the limits: ten characters for a label and two for a symbol.
  vx::rt::Text<10> label;
  vx::rt::Text<2> symbol;
  K::WDialogGetString(Label_Field, label);
  K::WDialogGetString(Symbol_Field, symbol);
  SA::Point position = a.position;
  for (int k = 0; k < 3; ++k) read_real(Position_Fields[k], position(k + 1));
  float radius = a.radius;
  read_real(Radius_Field, radius);
  if (new_atom) {
    int shown = 1;
    K::WDialogGetCheckBox(Show_Atom_Box, shown);
    SA::add_scene_atom(session.scene, label.view(), symbol.view(), position, 0.5f, radius, shown == 0);
  } else {
    int from = 1;
    K::WDialogGetRadioButton(From_Table_Radio, from);
    // Only the members set here are meant to change. Visibility and the bar colours are left out
    // because atom_display_changed writes them as soon as their field changes.
    SA::Atom_Changes c;
    c.label = label.view();
    c.symbol = symbol.view();
    c.position = position;
    c.radius = radius;
    c.colour_from_table = from == 1;
    SA::set_scene_atom(session.scene, n, c);
  }
}

}  // namespace

// Insert has two meanings: on the new entry it adds an atom, on an existing one it writes the
// fields into that atom. The refill then shows what the scene holds and leaves Main_Dialog
// selected.
void insert_atom(Session& session) {
  K::WDialogSelect(M::Atoms_Dialog);
  std::string text;
  const int n = selected(Atom_List, text);
  take_atom_fields(session, n, text == New_Atom);
  fill_atom_dialog(session);
}

void atom_ok(Session& session) {
  K::WDialogSelect(M::Atoms_Dialog);
  std::string text;
  const int n = selected(Atom_List, text);
  // The text test keeps OK from making an atom out of the new entry, and the range test turns away
  // 0, which stands for no selection. In those cases the refill below simply discards what was
  // typed.
  if (text != New_Atom && n >= 1 && n <= SA::atom_count(session.scene)) take_atom_fields(session, n, false);
  fill_atom_dialog(session);
}

void delete_atom(Session& session) {
  K::WDialogSelect(M::Atoms_Dialog);
  std::string text;
  const int n = selected(Atom_List, text);
  if (n != 0) SA::delete_scene_atom(session.scene, n);
  fill_atom_dialog(session);
}

// Carries over just the part that belongs to the changed field, so that unfinished input in other
// fields does not reach the scene. Call it only for fields that is_atom_display_field accepts.
void atom_display_changed(Session& session, int field) {
  K::WDialogSelect(M::Atoms_Dialog);
  std::string text;
  const int n = selected(Atom_List, text);
  SA::Atom_Changes c;
  if (field == Show_Atom_Box) {
    int on = 1;
    K::WDialogGetCheckBox(Show_Atom_Box, on);
    // The box says "show" while the scene stores "hidden", so the value is turned round;
    // show_atom_pages does the reverse.
    c.hidden = on == 0;
    SA::set_scene_atom(session.scene, n, c);
  } else if (field == Radius_Field) {
    SA::Atom_Values a;
    SA::get_scene_atom(session.scene, n, a);
    float radius = a.radius;
    read_real(Radius_Field, radius);
    c.radius = radius;
    SA::set_scene_atom(session.scene, n, c);
  } else if (field == From_Table_Radio) {
    c.colour_from_table = true;
    SA::set_scene_atom(session.scene, n, c);
    colour_fields_state(Colour_Bars, Colour_Captions, K::FieldDisabled);
    // The pages are shown again so that the disabled bars take on the colour the scene now gives
    // the atom.
    show_atom_pages(session);
  } else if (field == User_Colour_Radio) {
    // Choosing the user's colour only opens the bars; the atom is not touched until one of them is
    // moved.
    colour_fields_state(Colour_Bars, Colour_Captions, K::FieldEnabled);
  } else {
    Scene_Model::Colour colour;
    // A colour is set as a whole, so all four bars are read whichever one moved. A bar at 75 gives
    // 0.75.
    for (int k = 0; k < 4; ++k) {
      int v = 0;
      K::WDialogGetTrackbar(Colour_Bars[k], v);
      colour(k + 1) = static_cast<float>(v) / 100.0f;
    }
    c.colour = colour;
    SA::set_scene_atom(session.scene, n, c);
  }
  K::WDialogSelect(M::Main_Dialog);
}

// ---- bonds -------------------------------------------------------------------------------------------------------

void fill_bond_dialog(Session& session) {
  int count = 0;
  vx::rt::Vec<vx::rt::Text<22>> names;
  SB::list_bond_group_names(session.scene, count, names);
  K::WDialogSelect(M::Bonds_Dialog);
  put_list(Bond_List, names, count);
  show_bond_pages(session);
}

// The bond counterpart of show_atom_pages: the selected group goes into both pages, and the kind
// of its ends decides which of the two radio buttons is set.
void show_bond_pages(Session& session) {
  K::WDialogSelect(M::Bonds_Dialog);
  std::string text;
  const int n = selected(Bond_List, text);
  SB::Group_Values g;
  SB::get_bond_group(session.scene, n, g);
  K::WDialogPutRadioButton(g.by_species ? By_Symbol_Radio : By_Label_Radio);
  K::WDialogPutString(First_Name_Field, g.first_name.trimmed());
  K::WDialogPutString(Second_Name_Field, g.second_name.trimmed());
  K::WDialogPutReal(Min_Distance_Field, g.minimum_distance);
  K::WDialogPutReal(Max_Distance_Field, g.maximum_distance);
  K::WDialogPutCheckBox(Show_Bond_Box, g.hidden ? 0 : 1);
  K::WDialogPutReal(Bond_Radius_Field, g.radius);
  for (int k = 0; k < 4; ++k) K::WDialogPutTrackbar(Bond_Colour_Bars[k], percent(g.colour(k + 1)));
  // "From atoms" for a group whose ends take their atoms' colours, and for the new entry, which Insert gives none.
  const bool from_atoms = !g.own_colour || n < 1 || n > SB::group_count(session.scene);
  K::WDialogPutRadioButton(from_atoms ? From_Atoms_Radio : Bond_User_Radio);
  colour_fields_state(Bond_Colour_Bars, Bond_Colour_Captions, from_atoms ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogSelect(M::Main_Dialog);
}

void insert_bond(Session& session) {
  K::WDialogSelect(M::Bonds_Dialog);
  std::string text;
  selected(Bond_List, text);
  // Unlike insert_atom, this acts on the new entry alone. With an existing group selected nothing
  // is read or refilled, so typed values stay in the fields for OK.
  if (text == New_Bond) {
    float radius = 1.0f, minimum = 0.0f, maximum = 2.0f;
    read_real(Bond_Radius_Field, radius);
    int shown = 1;
    K::WDialogGetCheckBox(Show_Bond_Box, shown);
    vx::rt::Text<10> first, second;
    K::WDialogGetString(First_Name_Field, first);
    K::WDialogGetString(Second_Name_Field, second);
    read_real(Min_Distance_Field, minimum);
    read_real(Max_Distance_Field, maximum);
    int by = 1;
    K::WDialogGetRadioButton(By_Symbol_Radio, by);
    // The same two texts are taken as element symbols or as atom labels, depending on the radio
    // button.
    if (by == 1) {
      SB::add_bonds_by_species(session.scene, first.view(), second.view(), minimum, maximum, radius, shown == 0);
    } else {
      SB::add_bonds_by_labels(session.scene, first.view(), second.view(), minimum, maximum, radius, shown == 0);
    }
    fill_bond_dialog(session);
  }
  K::WDialogSelect(M::Main_Dialog);
}

void bond_ok(Session& session) {
  K::WDialogSelect(M::Bonds_Dialog);
  std::string text;
  const int n = selected(Bond_List, text);
  if (text != New_Bond && n >= 1 && n <= SB::group_count(session.scene)) {
    // The group's present values are loaded first, so fields without a number, and the colour when
    // it comes from the atoms, go back unchanged.
    SB::Group_Values g;
    SB::get_bond_group(session.scene, n, g);
    int by = 1;
    K::WDialogGetRadioButton(By_Symbol_Radio, by);
    g.by_species = by == 1;
    vx::rt::Text<10> first, second;
    K::WDialogGetString(First_Name_Field, first);
    K::WDialogGetString(Second_Name_Field, second);
    g.first_name = first;
    g.second_name = second;
    read_real(Min_Distance_Field, g.minimum_distance);
    read_real(Max_Distance_Field, g.maximum_distance);
    read_real(Bond_Radius_Field, g.radius);
    int shown = 1;
    K::WDialogGetCheckBox(Show_Bond_Box, shown);
    g.hidden = shown == 0;
    int from_atoms = 1;
    K::WDialogGetRadioButton(From_Atoms_Radio, from_atoms);
    g.own_colour = from_atoms != 1;
    // The bars count only for a colour of the group's own; otherwise they are disabled and the
    // stored colour is left alone.
    if (g.own_colour) {
      for (int k = 0; k < 4; ++k) {
        int v = 0;
        K::WDialogGetTrackbar(Bond_Colour_Bars[k], v);
        g.colour(k + 1) = static_cast<float>(v) / 100.0f;
      }
    }
    SB::set_bond_group(session.scene, n, g);
  }
  fill_bond_dialog(session);
  K::WDialogSelect(M::Main_Dialog);
}

void delete_bond(Session& session) {
  K::WDialogSelect(M::Bonds_Dialog);
  std::string text;
  const int n = selected(Bond_List, text);
  // Number 0 means that nothing is selected, and then only the refill runs.
  if (n != 0) SB::delete_bond_group(session.scene, n);
  fill_bond_dialog(session);
}

}  // namespace Strucvue_Atom_Bond_Dialogs
