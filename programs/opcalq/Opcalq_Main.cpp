// The space-group calculator's window: dialog 102 as the main window's content, its loop, push buttons and group display.
#include "Opcalq_Main.hpp"

#include <algorithm>
#include <cmath>

#include "Listing_Text.hpp"
#include "Listing_Window.hpp"
#include "Opcalq_Listings.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_start.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace K = vx::kit;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace LT = Listing_Text;
namespace OL = Opcalq_Listings;
namespace TT = ORVL_Text_Tools;

namespace {

constexpr int Group_Field = 1008;
constexpr int Generators_Field = 1037;
constexpr int Setting_Field = 1043;
constexpr int Atom_Field = 1042;
constexpr int Operator_Grid = 1034;
constexpr int Choice_Group = 1032;
constexpr const char* Standard_Setting = "a,b,c;0,0,0";

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The kit lays a dialog out as rows: each label of the resource stands as the caption of the field it names.
void build_main_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "";
  d.default_button = 1009;
  d.add(1038, F::Group, "Space Group Information");
  d.add(1008, F::Text, "Space Group:");
  d.add(1009, F::PushButton, "Go!");
  d.add(1043, F::Text, "(Hermman-Mauguin, Hall, IT Number)   Setting:");
  d.add(1037, F::Text);
  d.add(1004, F::PushButton, "SG from Generators");
  d.add(1010, F::Group, "General Information");
  K::Field_Spec& number = d.add(1023, F::Integer, "Number of Sp.Group:");
  number.min = 0;
  number.max = 230;
  d.add(1026, F::Text, "Hermann-Mauguin:");
  d.add(1027, F::Text, "Hall Symbol:");
  d.add(1044, F::Text, "General Symbol:");
  d.add(1005, F::Text, "Crystal System:");
  d.add(1029, F::Text, "Laue class:");
  d.add(1030, F::Text, "Point group:");
  d.add(1031, F::Text, "Bravais Lattice:");
  K::Field_Spec& reduced = d.add(1024, F::Integer, "Reduced # of S.O.:");
  reduced.min = 0;
  reduced.max = 48;
  K::Field_Spec& mult = d.add(1025, F::Integer, "General multiplicity:");
  mult.min = 0;
  mult.max = 2147483647.0;
  d.add(1028, F::Text, "Centrosymmetry:");
  d.add(1045, F::Text, "Cell axes");
  d.add(1048, F::Text, "Cell angles");
  d.add(1011, F::Group, "Symmetry Operators");
  d.add(1032, F::Radio, "Full List");
  d.add(1046, F::Radio, "Reduced set").radio_group = Choice_Group;
  d.add(1047, F::Radio, "No centring").radio_group = Choice_Group;
  K::Field_Spec& grid = d.add(1034, F::Grid);
  grid.columns.push_back(K::Grid_Column{K::Field_Kind::Text, "Operator", ""});
  grid.rows = 6;
  d.add(1003, F::Group, "Calculations");
  d.add(1006, F::PushButton, "Symbol Operators");
  d.add(1051, F::PushButton, "Metrics Data");
  d.add(1002, F::PushButton, "Wyckoff positions");
  d.add(1039, F::PushButton, "Systematic Extinctions");
  d.add(1040, F::PushButton, "Orbit of an Atom");
  d.add(1042, F::Text, "(x, y, z)");
  d.add(1033, F::Group, "Other Information");
  d.add(1036, F::MultiText);
}

using Listing_Window::field_text;

void error_box(std::string_view message) { ORVL_GUI_Messages::Show_Error_Message(vx::rt::fit(message, 150)); }

int operator_choice() {
  int choice = 1;
  K::WDialogGetRadioButton(Choice_Group, choice);
  return choice;
}

// The text of field 1037 handed to the library as generators, the group replaced only when the library took them.
bool build_from_generators(const std::vector<std::string>& generators) {
  CS::Space_Group next;
  CS::Set_SpaceGroup(" ", next, &generators, static_cast<int>(generators.size()), "gen");
  if (CS::Symmetry_Error) {
    error_box(CS::Symmetry_Error_Message.trimmed());
    return false;
  }
  Opcalq_Main::current_space_group = next;
  return true;
}

// After Go! or the generators: the group moved to the setting of field 1043 when it is not the standard one; the
// group stays in the setting in which it was built when the setting cannot be read or the change is refused.
void setting_step() {
  std::string setting = field_text(Setting_Field, 90);
  if (blank(setting)) {
    K::WDialogPutString(Setting_Field, Standard_Setting);
    setting = Standard_Setting;
  }
  setting = TT::Remove_Blanks(setting);
  if (setting.substr(0, std::min<size_t>(11, setting.size())) == Standard_Setting) return;
  vx::rt::M3<float> matrix{};
  vx::rt::FVec<float, 3> origin{};
  TT::reset_err_text();
  TT::Read_Transformation_Symbol(vx::rt::fit(setting, 90), matrix, origin);
  if (TT::Text_Error_Flag) {
    error_box(TT::Text_Error_Message.trimmed());
    return;
  }
  // A fraction over zero reads as no number at all: no setting change can be made of it.
  bool finite = true;
  for (int i = 1; i <= 3; ++i) {
    finite = finite && std::isfinite(origin(i));
    for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(matrix(i, j));
  }
  if (!finite) {
    error_box(std::string("The setting is not a valid transformation: ").append(vx::rt::trim(setting)));
    return;
  }
  CS::Reset_Symmetry_Error();
  CS::General_Space_Group moved;
  CS::Setting_Change_NonConv(matrix, vx::rt::V3<float>{origin(1), origin(2), origin(3)}, Opcalq_Main::current_space_group,
                             moved);
  if (CS::Symmetry_Error) {
    error_box(CS::Symmetry_Error_Message.trimmed());
    return;
  }
  CS::Space_Group next;
  CS::Copy_General_Space_Group(moved, next);
  Opcalq_Main::current_space_group = next;
}

}  // namespace

namespace Opcalq_Main {

void register_dialogs() { K::WDialogRegister(Main_Dialog, build_main_dialog); }

std::vector<std::string> cut_generators(std::string_view text) {
  std::vector<std::string> generators;
  std::string rest = vx::rt::adjustl(vx::rt::fit(text, 512));
  while (generators.size() < 10) {
    const size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos) {
      generators.push_back(vx::rt::fit(rest.substr(0, semicolon), 60));
      rest.erase(0, semicolon + 1);
    } else {
      if (blank(rest)) break;
      generators.push_back(vx::rt::fit(vx::rt::trim(rest), 60));
      break;
    }
  }
  // The library reads each generator without the blanks that fill its field.
  for (std::string& g : generators) g = vx::rt::trim(g);
  return generators;
}

bool group_from_generators() {
  const std::string text = field_text(Generators_Field, 512);
  if (blank(text)) {
    ORVL_GUI_Messages::Show_Info_Message("You need introduce generators separed by \";\" !");
    return false;
  }
  return build_from_generators(cut_generators(text));
}

void show_space_group() {
  K::WDialogSelect(Main_Dialog);
  const CS::Space_Group& g = current_space_group;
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
  const int d = std::min(OL::operator_count(g, operator_choice()), static_cast<int>(g.Operator_Texts.size()));
  K::WGridRows(Operator_Grid, std::max(d, 6));
  for (int i = 1; i <= std::max(d, 6); ++i) {
    const bool used = i <= d;
    K::WGridLabelRow(Operator_Grid, i, used ? vx::rt::sformat("(i3)", i) : std::string());
    K::WGridPutCellString(Operator_Grid, 1, i, used ? g.Operator_Texts(i).str() : std::string());
    K::WGridStateCell(Operator_Grid, 1, i, used ? K::CellEnabled : K::CellReadOnly);
  }
  LT::start(std::string("Setting: ").append(g.Setting_Text.trimmed()).append("\r\n\r\n"));
  // The first centring vector is the null one.
  for (int k = 2; k <= g.Centring_Count; ++k) {
    vx::rt::Text<80> v;
    TT::Fraction_Vector_Text(
        vx::rt::FVec<float, 3>{g.Centring_Vectors(1, k), g.Centring_Vectors(2, k), g.Centring_Vectors(3, k)}, v);
    LT::add(vx::rt::sformat("(a,i3,a)", "   Lattice centring vector # ", k - 1, "   ") + v.trimmed());
  }
  Listing_Window::show();
}

void symmetry_tab_dispatch(int button) {
  K::WDialogSelect(Main_Dialog);
  switch (button) {
    case 1009: {  // Go!
      const std::string group = field_text(Group_Field, 40);
      if (blank(group)) {
        error_box("The symbol or the number of a group must be given");
        break;
      }
      // The library resets the record it builds: a refused text must not leave the former group half rebuilt.
      CS::Space_Group next;
      CS::Set_SpaceGroup(vx::rt::trim(group), next);
      if (CS::Symmetry_Error) {
        error_box(CS::Symmetry_Error_Message.trimmed());
        break;
      }
      current_space_group = next;
      setting_step();
      show_space_group();
      break;
    }
    case 1004:  // SG from Generators
      if (!group_from_generators()) break;
      setting_step();
      show_space_group();
      break;
    case 1002:  // Wyckoff positions
      OL::write_special_positions(current_space_group);
      Listing_Window::show();
      break;
    case 1006:  // Symbol Operators
      OL::write_operator_symbols(current_space_group, OL::operator_count(current_space_group, operator_choice()));
      Listing_Window::show();
      break;
    case 1039:  // Systematic Extinctions
      OL::write_extinction_rules(current_space_group);
      Listing_Window::show();
      break;
    case 1040: {  // Orbit of an Atom
      std::string error;
      if (!OL::write_atom_orbit(field_text(Atom_Field, 90), current_space_group, error)) {
        error_box(error);
        break;
      }
      Listing_Window::show();
      break;
    }
    case 1051:  // Metrics Data
      Listing_Window::metrics_data(Cell_Metrics_Action::Blank_Lengths::Reported);
      break;
    default:
      break;
  }
}

void open_main_window() {
  register_dialogs();
  K::WInitialise();
  K::WindowOpen("Opcalq", 0.7, 0.85, 0, 0, 20, 125);
  K::WDialogLoad(Main_Dialog);
  K::WDialogPutString(Setting_Field, "a,b,c ;  0,0,0");
  K::WDialogPutString(Atom_Field, "Enter coordinates in this field");
  K::WDialogPutRadioButton(Choice_Group);
  for (int ro : {1023, 1026, 1027, 1044, 1005, 1029, 1030, 1031, 1024, 1025, 1028, 1036})
    K::WDialogFieldState(ro, K::FieldReadOnly);
  K::WDialogShowInPane(0);
}

void opcalq_main() {
  if (!K::Start_Or_Say("The space-group calculator")) vx::rt::stop(1);
  open_main_window();
  // The radio buttons' changes refresh the grid: the kit hands field changes out only when asked to.
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::CloseRequest) break;
    if (!m.dialog || m.win != Main_Dialog) continue;
    if (kind == K::PushButton) {
      symmetry_tab_dispatch(m.value1);
    } else if (kind == K::FieldChanged && m.value1 == m.value2 &&
               (m.value1 == 1032 || m.value1 == 1046 || m.value1 == 1047)) {
      show_space_group();
    }
  }
  K::WindowClose();
}

}  // namespace Opcalq_Main
