// The space-group calculator's window: dialog 102 as the main window's content, its loop, push buttons and group display.
#include "Opcalq_Main.hpp"

#include <algorithm>
#include <cmath>

#include "Listing_Text.hpp"
#include "Listing_Window.hpp"
#include "core/Opcalq_Listings.hpp"
#include "core/Opcalq_Session.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_start.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace K = vx::kit;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace LT = Listing_Text;
namespace OL = Opcalq_Listings;
namespace OS = Opcalq_Session;
namespace TT = ORVL_Text_Tools;

namespace {

// These numbers must agree with the literals in build_main_dialog, which creates the fields 1008,
// 1037, 1043, 1042, 1034 and 1032 by number. Renumbering a field means changing both places.
constexpr int Group_Field = 1008;
constexpr int Generators_Field = 1037;
constexpr int Setting_Field = 1043;
constexpr int Atom_Field = 1042;
constexpr int Operator_Grid = 1034;
// The number of the first radio button also names its group: the buttons 1046 and 1047 join it
// through radio_group.
constexpr int Choice_Group = 1032;
constexpr int Exit_Button = 1052;

// An empty text counts as blank too, since the search finds no character in it.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Dialog 102 as its resource draws it: every field at its place in dialog units.
void build_main_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "";
  d.width = 570;
  // Below the frame of the fields, the row of the way out.
  d.height = 410;
  // The default button is Go!.
  d.default_button = 1009;
  // Labels and fields in 8-point bold, the setting's and the cell's in 10-point, the listing in a fixed-pitch font.
  const auto label = [&d](auto... a) { Listing_Window::resource_label(d, a...); };
  // The reference return type has to be written out. With a deduced one the lambda would return a
  // copy, and the limits, fonts and centring set on the result below would not reach the dialog.
  const auto field = [&d](auto... a) -> K::Field_Spec& { return Listing_Window::resource_field(d, a...); };
  d.add(1001, F::Group).at(4, 4, 567, 380);
  d.add(1038, F::Group, "Space Group Information").at(16, 12, 544, 56);
  label(1007, "Space Group:", 20, 27, 56, 12);
  field(1008, F::Text, 78, 27, 83, 14);
  d.add(1009, F::PushButton, "Go!").at(165, 27, 20, 14);
  label(1012, "(Hermman-Mauguin, Hall, IT Number)   Setting:", 200, 27, 180, 12);
  field(1043, F::Text, 388, 27, 164, 14, 10);
  field(1037, F::Text, 34, 49, 407, 14);
  d.add(1004, F::PushButton, "SG from Generators").at(447, 50, 80, 14);
  d.add(1010, F::Group, "General Information").at(10, 72, 176, 307);
  label(1013, "Number of Sp.Group:", 22, 94, 90, 12);
  K::Field_Spec& number = field(1023, F::Integer, 118, 92, 22, 14);
  // Space groups are numbered 1 to 230, and the field admits 0 as well.
  number.min = 0;
  number.max = 230;
  label(1014, "Hermann-Mauguin:", 22, 114, 72, 12);
  field(1026, F::Text, 103, 112, 72, 14);
  label(1015, "Hall Symbol:", 22, 134, 68, 12);
  field(1027, F::Text, 102, 132, 72, 14);
  label(1035, "General Symbol:", 21, 155, 64, 12);
  field(1044, F::Text, 84, 153, 93, 14);
  // The system's field, and those of its column, take the room that its longest text (Orthorhombic) needs.
  label(1016, "Crystal System:", 22, 174, 84, 12);
  field(1005, F::Text, 108, 172, 66, 14);
  label(1017, "Laue class:", 22, 195, 84, 12);
  field(1029, F::Text, 108, 193, 66, 14);
  label(1018, "Point group:", 22, 216, 84, 12);
  field(1030, F::Text, 108, 214, 66, 14);
  label(1019, "Bravais Lattice:", 22, 237, 84, 12);
  field(1031, F::Text, 108, 235, 66, 14);
  label(1021, "Reduced # of S.O.:", 22, 259, 90, 12);
  K::Field_Spec& reduced = field(1024, F::Integer, 118, 257, 22, 14);
  reduced.min = 0;
  // No crystallographic point group has more than 48 operations, the order of m-3m.
  reduced.max = 48;
  label(1020, "General multiplicity:", 22, 279, 90, 12);
  K::Field_Spec& mult = field(1025, F::Integer, 118, 277, 22, 14);
  mult.min = 0;
  // This is the largest 32-bit signed integer, so the field sets no practical bound on the
  // multiplicity.
  mult.max = 2147483647.0;
  // The centrosymmetry's text, up to some fifty characters with the inversion of a centre off the origin, has the
  // box's width to itself below its label.
  label(1022, "Centrosymmetry:", 22, 295, 90, 10);
  field(1028, F::Text, 13, 306, 172, 13).font(7);
  label(1049, "Cell axes", 73, 322, 47, 8, 10);
  field(1045, F::Text, 24, 331, 150, 14, 10).centred = true;
  label(1050, "Cell angles", 69, 347, 56, 11, 10);
  field(1048, F::Text, 24, 359, 150, 14, 10).centred = true;
  d.add(1011, F::Group, "Symmetry Operators").at(190, 72, 196, 120);
  d.add(1032, F::Radio, "Full List").at(202, 89, 42, 8);
  d.add(1046, F::Radio, "Reduced set").at(255, 88, 56, 10).radio_group = Choice_Group;
  d.add(1047, F::Radio, "No centring").at(318, 89, 54, 9).radio_group = Choice_Group;
  K::Field_Spec& grid = d.add(1034, F::Grid).at(198, 104, 180, 83);
  grid.columns.push_back(K::Grid_Column{K::Field_Kind::Text, "Operator", ""});
  // Six rows is also the least that show_space_group sets, so the grid keeps its look when a group
  // has fewer operators.
  grid.rows = 6;
  d.add(1003, F::Group, "Calculations").at(398, 72, 161, 123);
  d.add(1006, F::PushButton, "Symbol Operators").at(440, 86, 90, 14);
  d.add(1051, F::PushButton, "Metrics Data").at(440, 104, 90, 14);
  d.add(1002, F::PushButton, "Wyckoff positions").at(440, 122, 90, 14);
  d.add(1039, F::PushButton, "Systematic Extinctions").at(440, 140, 90, 14);
  d.add(1040, F::PushButton, "Orbit of an Atom").at(440, 158, 90, 14);
  label(1041, "(x, y, z)", 404, 176, 30, 8);
  // The prompt the field starts with is shown whole, in the regular weight.
  field(1042, F::Text, 436, 175, 120, 14).font(8);
  d.add(1033, F::Group, "Other Information").at(190, 196, 368, 184);
  d.add(1036, F::MultiText).at(198, 209, 354, 164).font(8, false, true);
  // The outer frame ends at 4 + 380 = 384; the button takes 390 to 404, inside the height of 410.
  d.add(Exit_Button, F::PushButton, "Exit").at(502, 390, 56, 14);
}

using Listing_Window::field_text;

void error_box(std::string_view message) { ORVL_GUI_Messages::Show_Error_Message(vx::rt::fit(message, 150)); }

int operator_choice() {
  // The 1 stands if the kit leaves the variable as it is.
  int choice = 1;
  K::WDialogGetRadioButton(Choice_Group, choice);
  return choice;
}

// After Go! or the generators: a blank setting field is the standard setting, put back in the field.
void setting_step(OS::Session& session) {
  // The group must already be in the session, since the setting is applied to it. A refused
  // setting is said in a box and not returned, so the callers go on to display the session as it
  // then is.
  std::string setting = field_text(Setting_Field, 90);
  if (blank(setting)) {
    K::WDialogPutString(Setting_Field, OS::Standard_Setting);
    setting = OS::Standard_Setting;
  }
  std::string error;
  if (!OS::change_setting(session, setting, error)) error_box(error);
}

}  // namespace

namespace Opcalq_Main {

void register_dialogs() { K::WDialogRegister(Main_Dialog, build_main_dialog); }

// This puts the group into the session and displays nothing; symmetry_tab_dispatch follows it with
// the setting and the display. A false result has already been explained in a box, so the caller
// just stops.
bool group_from_generators(OS::Session& session) {
  const std::string text = field_text(Generators_Field, 512);
  if (blank(text)) {
    ORVL_GUI_Messages::Show_Info_Message("You need introduce generators separed by \";\" !");
    return false;
  }
  std::string error;
  if (OS::set_group_from_generators(session, OS::cut_generators(text), error)) return true;
  error_box(error);
  return false;
}

void show_space_group(const OS::Session& session) {
  // The calls below name fields by number alone, so the dialog they belong to is selected first.
  K::WDialogSelect(Main_Dialog);
  const CS::Space_Group& g = session.group;
  K::WDialogPutInteger(1023, g.Number);
  K::WDialogPutString(1026, g.HM_Symbol.trimmed());
  K::WDialogPutString(1027, g.Hall_Symbol.trimmed());
  K::WDialogPutString(1044, g.Generalized_Hall_Symbol.trimmed());
  K::WDialogPutString(1005, g.Crystal_System.trimmed());
  K::WDialogPutString(1029, g.Laue_Class.trimmed());
  K::WDialogPutString(1030, g.Point_Group.trimmed());
  K::WDialogPutString(1031, g.Lattice_Letter.trimmed());
  K::WDialogPutInteger(1024, g.Reduced_Operator_Count);
  K::WDialogPutInteger(1025, g.Multiplicity);
  K::WDialogPutString(1028, g.Centrosymmetry_Text.trimmed());
  // The count follows the radio button but is held to the number of stored operator texts, so the
  // loop below does not read past them.
  const int d = std::min(OL::operator_count(g, operator_choice()), static_cast<int>(g.Operator_Texts.size()));
  // With 2 operators the grid has 6 rows: 1 and 2 are filled and enabled, 3 to 6 are emptied and
  // made read-only. Emptying them matters because a group shown earlier may have left its
  // operators there. With 192 operators it has 192 rows.
  K::WGridRows(Operator_Grid, std::max(d, 6));
  for (int i = 1; i <= std::max(d, 6); ++i) {
    const bool used = i <= d;
    K::WGridLabelRow(Operator_Grid, i, used ? vx::rt::sformat("(i3)", i) : std::string());
    K::WGridPutCellString(Operator_Grid, 1, i, used ? g.Operator_Texts(i).str() : std::string());
    K::WGridStateCell(Operator_Grid, 1, i, used ? K::CellEnabled : K::CellReadOnly);
  }
  // The listing starts over here, so displaying the group replaces whatever was listed before,
  // such as the Wyckoff positions. The text reaches the window with the show call at the end.
  LT::start(std::string("Setting: ").append(g.Setting_Text.trimmed()).append("\r\n\r\n"));
  // The first centring vector is the null one.
  for (int k = 2; k <= g.Centring_Count; ++k) {
    vx::rt::Text<80> v;
    TT::Fraction_Vector_Text(
        vx::rt::FVec<float, 3>{g.Centring_Vectors(1, k), g.Centring_Vectors(2, k), g.Centring_Vectors(3, k)}, v);
    // The printed number leaves out the null vector: an F lattice, with a count of 4, gives
    // vectors 1 to 3.
    LT::add(vx::rt::sformat("(a,i3,a)", "   Lattice centring vector # ", k - 1, "   ") + v.trimmed());
  }
  Listing_Window::show();
}

// The first two cases replace the session's group and redisplay it; the listing buttons work on
// the group as the last of these left it. A symbol typed without Go! therefore has no effect on
// them.
void symmetry_tab_dispatch(OS::Session& session, int button) {
  K::WDialogSelect(Main_Dialog);
  switch (button) {
    case 1009: {  // Go!
      const std::string group = field_text(Group_Field, 40);
      if (blank(group)) {
        error_box("The symbol or the number of a group must be given");
        break;
      }
      std::string error;
      // The order matters: the group first, then the setting that transforms it, then the display.
      // A refusal leaves before the last two, so the fields and the listing keep showing what they
      // did.
      if (!OS::set_group(session, group, error)) {
        error_box(error);
        break;
      }
      setting_step(session);
      show_space_group(session);
      break;
    }
    case 1004:  // SG from Generators
      // The message was already given inside the call, so a failure just leaves the case.
      if (!group_from_generators(session)) break;
      setting_step(session);
      show_space_group(session);
      break;
    case 1002:  // Wyckoff positions
      OL::write_special_positions(session.group);
      Listing_Window::show();
      break;
    case 1006:  // Symbol Operators
      // The radio choice is read at the click, so the symbols listed are for the same selection of
      // operators as the grid's.
      OL::write_operator_symbols(session.group, OL::operator_count(session.group, operator_choice()));
      Listing_Window::show();
      break;
    case 1039:  // Systematic Extinctions
      OL::write_extinction_rules(session.group);
      Listing_Window::show();
      break;
    case 1040: {  // Orbit of an Atom
      std::string error;
      // When the atom cannot be used, the box appears and the listing window is not refreshed.
      if (!OL::write_atom_orbit(field_text(Atom_Field, 90), session.group, error)) {
        error_box(error);
        break;
      }
      Listing_Window::show();
      break;
    }
    case 1051:  // Metrics Data
      // The session is not passed on: the metrics do not depend on the group.
      Listing_Window::metrics_data(Cell_Metrics_Action::Blank_Lengths::Reported);
      break;
    default:
      break;
  }
}

void open_main_window() {
  // Registration comes first, because the window is opened with the dialog's number and needs its
  // builder to be known.
  register_dialogs();
  // The numbers in braces are the fields that show_space_group fills, with the listing 1036 added.
  // A new result field belongs in both places. The last argument presses the first radio button,
  // so the full list is the initial choice.
  Listing_Window::open_main_window("Opcalq", Main_Dialog, "a,b,c ;  0,0,0", "Enter coordinates in this field",
                                   {1023, 1026, 1027, 1044, 1005, 1029, 1030, 1031, 1024, 1025, 1028, 1036},
                                   [] { K::WDialogPutRadioButton(Choice_Group); });
}

void opcalq_main() {
  // This precedes every other kit call of the run; when the start fails, the program ends with
  // status 1 and no window is opened.
  if (!K::Start_Or_Say("The space-group calculator")) vx::rt::stop(1);
  // One session lives as long as the loop and is handed to the actions by reference, which is how
  // a group set by one button is there for the next.
  OS::Session session;
  open_main_window();
  // The radio buttons' changes refresh the grid: the kit hands field changes out only when asked to.
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    // The close request is tested before the dialog filter, so it ends the loop whatever window or
    // dialog the message names.
    if (kind == K::CloseRequest) break;
    if (!m.dialog || m.win != Main_Dialog) continue;
    // Exit is caught before the dispatch, which has no case for it and would ignore it.
    if (kind == K::PushButton && m.value1 == Exit_Button) break;
    if (kind == K::PushButton) {
      symmetry_tab_dispatch(session, m.value1);
    } else if (kind == K::FieldChanged && m.value1 == m.value2 &&
               (m.value1 == 1032 || m.value1 == 1046 || m.value1 == 1047)) {
      // The group itself is not recalculated: the display is rebuilt from the session and reads
      // the newly pressed button on the way.
      show_space_group(session);
    }
  }
  // Both ways out of the loop, the close request and Exit, arrive here.
  K::WindowClose();
}

}  // namespace Opcalq_Main
