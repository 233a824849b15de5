// The magnetic calculator's window: dialog 102 as the main window's content, its message loop and push buttons.
#include "Kolorgrp_Main.hpp"

#include <string>

#include "Listing_Text.hpp"
#include "Listing_Window.hpp"
#include "core/Kolorgrp_Actions.hpp"
#include "core/Kolorgrp_Listings.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_start.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace K = vx::kit;
namespace KA = Kolorgrp_Actions;
namespace KL = Kolorgrp_Listings;
namespace MD = ORVL_Magnetic_Database;

namespace {

// The handlers below read controls by these ids, while build_main_dialog gives the same controls
// their ids as plain numbers. An id changed in one place must change in the other: Output_Box
// finds its check box only because the builder adds it as 1027.
constexpr int Output_Box = 1027;
constexpr int Group_Field = 1001;
constexpr int Setting_Field = 1043;
constexpr int Number_Field = 1011;
constexpr int Full_Info_OG_Box = 1054;
constexpr int Atom_Field = 1042;
constexpr const char* Atom_Prompt = "Enter coordinates & moments in this field as 6 real numbers";

// Dialog 102 as its resource draws it: places in dialog units, labels and fields in 8-point bold but for the cell's
// and the setting's 10-point ones, the listing in a fixed-pitch font.
void build_main_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "";
  d.width = 580;
  d.height = 365;
  d.default_button = 1009;
  // The generic parameters let a call leave out the trailing font size: the cell's labels and
  // fields and the setting's field end with 10, the others stop after the height.
  const auto label = [&d](auto... a) { Listing_Window::resource_label(d, a...); };
  const auto field = [&d](auto... a) -> K::Field_Spec& { return Listing_Window::resource_field(d, a...); };
  d.add(1027, F::CheckBox, "Write into File: Spintell.txt").at(20, 3, 124, 14);
  d.add(1004, F::PushButton, "List Magnetic Groups").at(201, 3, 90, 14);
  d.add(1008, F::PushButton, "Family Groups (BNS)").at(303, 3, 90, 14);
  d.add(1026, F::PushButton, "Family Groups (OG)").at(403, 3, 90, 14);
  d.add(1054, F::CheckBox, "Full Info OG").at(504, 4, 60, 15);
  label(1007, "Magnetic Space Group:", 20, 22, 94, 12);
  field(1001, F::Text, 112, 21, 83, 11);
  label(1012, "(BNS symbol, OG symbol, number)          Setting:", 200, 23, 186, 12);
  field(1043, F::Text, 388, 20, 144, 14, 10);
  d.add(1009, F::PushButton, "Go!").at(540, 21, 20, 14);
  d.add(1003, F::Group, "Calculations").at(162, 36, 412, 349);
  d.add(1006, F::PushButton, "Symbol Operators").at(200, 47, 90, 14);
  d.add(1051, F::PushButton, "Metrics Data").at(296, 47, 90, 14);
  d.add(1002, F::PushButton, "Full Info + Wyckoff").at(390, 47, 90, 14);
  d.add(1040, F::PushButton, "Orbit of an Atom").at(485, 47, 83, 14);
  label(1041, "x  y  z    mx  my mz", 204, 66, 78, 8);
  field(1042, F::Text, 290, 66, 266, 12);
  d.add(1033, F::Group, "Output Information").at(172, 80, 400, 302);
  d.add(1036, F::MultiText).at(182, 92, 386, 268).font(8, false, true);
  d.add(1010, F::Group, "General Information").at(10, 48, 140, 307);
  label(1013, "Number of Group:", 20, 65, 72, 12);
  // The reference returned by the helper is kept so that the range can be set on this field: 0 up
  // to the database's number of groups.
  K::Field_Spec& number = field(1011, F::Integer, 101, 64, 38, 13);
  number.min = 0;
  number.max = MD::Max_Magnetic_Groups;
  // The symbols' fields take the room of the longest symbols (I_c4_1/acd, P_I4_2/nn'm'), their labels moved left.
  label(1014, "BNS symbol:", 14, 85, 50, 12);
  field(1017, F::Text, 64, 83, 80, 14);
  label(1015, "OG Symbol:", 14, 104, 50, 12);
  field(1021, F::Text, 64, 103, 80, 14);
  label(1035, "Trf. to standard:", 19, 126, 65, 12);
  field(1023, F::Text, 85, 124, 53, 14);
  // The system's field takes the room that its longest text (Orthorhombic) needs.
  label(1016, "Crystal System:", 14, 144, 61, 12);
  field(1005, F::Text, 76, 143, 63, 14);
  label(1018, "Mag. Point Group:", 16, 165, 70, 12);
  field(1030, F::Text, 97, 163, 42, 14);
  label(1019, "Lattice Type:", 19, 187, 66, 12);
  field(1024, F::Text, 101, 185, 38, 14);
  label(1020, "General multiplicity:", 14, 207, 80, 12);
  K::Field_Spec& mult = field(1025, F::Integer, 107, 205, 32, 14);
  mult.min = 0;
  // The largest 32-bit signed integer, so the field sets no tighter bound on a multiplicity than
  // the type itself.
  mult.max = 2147483647.0;
  // The centrosymmetry's text (up to "Centrosymmetric, -1 not @the origin") has the box's width to itself below
  // its label.
  label(1022, "Centrosymmetry:", 12, 222, 90, 10);
  field(1028, F::Text, 12, 233, 137, 13).font(7);
  label(1049, "Cell axes", 22, 248, 47, 8, 10);
  field(1045, F::Text, 13, 261, 125, 14, 10);
  label(1050, "Cell angles", 20, 284, 56, 11, 10);
  field(1048, F::Text, 15, 299, 123, 14, 10);
  d.add(1055, F::PushButton, "Exit").at(48, 332, 40, 14);
}

void build_selection_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "Selection of Magnetic Groups";
  d.add(1007, F::Label, "Selection of the Crystal System");
  d.add(1029, F::Radio, "Triclinic");
  // Spelling the first entry as std::pair fixes the element type of the list, and the bare braces
  // after it convert to that type. Each button joins the group under the id of the first radio
  // button, 1029, the id by which the choice is read after the dialog closes.
  for (auto [id, name] : {std::pair{1031, "Monoclinic"}, {1032, "Orthorhombic"}, {1034, "Tetragonal"},
                          {1037, "Trigonal"}, {1038, "Hexagonal"}, {1039, "Cubic"}})
    d.add(id, F::Radio, name).radio_group = 1029;
  d.add(1012, F::Label, "Selection of the Magnetic Space Group Type");
  d.add(1044, F::Radio, "All");
  for (auto [id, name] : {std::pair{1046, "Type 1 (Colorless)"}, {1047, "Type 2 (Paramagnetic)"},
                          {1052, "Type 3 (Black and White 1)"}, {1053, "Type 4 (Black and White 2)"}})
    d.add(id, F::Radio, name).radio_group = 1044;
  // The two answers differ, but the caller does not look at them: it reads the radio buttons after
  // OK and Cancel alike.
  d.add(K::IDOK, F::PushButton, "OK").answer = 1;
  d.add(K::IDCANCEL, F::PushButton, "Cancel").answer = 0;
}

void error_box(const std::string& message) { ORVL_GUI_Messages::Show_Error_Message(message); }

using Listing_Window::field_text;

// The general-information fields and the listing of the current group.
void show_magnetic_group(const KA::Session& session) {
  // The put calls name a field and no dialog, so the main dialog must be the selected one by now;
  // magnetic_group_dialog selects it before it handles a button.
  const auto& g = session.group;
  K::WDialogPutInteger(Number_Field, g.Shubnikov_Number);
  K::WDialogPutString(1017, g.BNS_Symbol_Text.trimmed());
  K::WDialogPutString(1021, g.OG_Symbol_Text.trimmed());
  K::WDialogPutString(1023, vx::rt::trim(vx::rt::adjustl(g.Transform_To_Standard.view())));
  K::WDialogPutString(1005, g.Crystal_System.trimmed());
  K::WDialogPutString(1030, KA::magnetic_point_group(g));
  K::WDialogPutString(1024, g.Lattice_Type.trimmed());
  K::WDialogPutInteger(1025, g.Multiplicity);
  K::WDialogPutString(1028, g.Centrosymmetry_Text.trimmed());
  // The listing must be written before it is shown, since Listing_Window::show takes no text of
  // its own.
  KL::show_magnetic_group(g);
  Listing_Window::show();
}

// The common ending of the actions that write a listing and also offer it to the output file;
// those that must stay out of the file call Listing_Window::show alone.
void shown_and_appended(const KA::Session& session) {
  Listing_Window::show();
  KA::append_listing(session);
}

}  // namespace

namespace Kolorgrp_Main {

// Both builders must be registered before a dialog is opened by its id: the main one in
// open_main_window, the selection one each time its button is pressed.
void register_dialogs() {
  K::WDialogRegister(Main_Dialog, build_main_dialog);
  K::WDialogRegister(Selection_Dialog, build_selection_dialog);
}

// Brings the session's output file in line with the tick box. The main loop calls it after each
// message and before the button is handled, so a box ticked just before "Go!" already counts for
// that listing.
void check_output_box(KA::Session& session) {
  K::WDialogSelect(Main_Dialog);
  int ticked = 0;
  K::WDialogGetCheckBox(Output_Box, ticked);
  std::string error;
  KA::check_output_file(session, ticked != 0, error);
  if (!error.empty()) error_box(error);
}

// Handles one push button of the main dialog. The result tells the loop whether to go on: false
// for Exit alone, true after errors and for ids without a case.
bool magnetic_group_dialog(KA::Session& session, int button) {
  K::WDialogSelect(Main_Dialog);
  std::string error;
  switch (button) {
    case 1009: {  // Go!
      const std::string group = field_text(Group_Field, 40);
      // True for an empty field as well as for one of blanks only, since neither holds a character
      // other than a blank.
      if (group.find_first_not_of(' ') == std::string::npos) {
        error_box("The symbol or the number of a group must be given");
        break;
      }
      // A group the library refuses leaves the former one, which is shown again.
      if (!KA::set_group(session, group, field_text(Setting_Field, 90), error)) error_box(error);
      show_magnetic_group(session);
      KA::append_listing(session);
      break;
    }
    case 1002: {  // Full Info + Wyckoff
      // Works from the number now in the field, not from session.group as the operators and the
      // orbit do. If the field is changed from 10 to 20 without "Go!", this lists 20 while those
      // two still use the group set before.
      int n = 0;
      K::WDialogGetInteger(Number_Field, n);
      int og = 0;
      K::WDialogGetCheckBox(Full_Info_OG_Box, og);
      if (!KA::full_information(n, field_text(Setting_Field, 90), og != 0, error)) {
        error_box(error);
        break;
      }
      shown_and_appended(session);
      break;
    }
    case 1006:  // Symbol Operators
      KL::write_magnetic_operators(session.group);
      shown_and_appended(session);
      break;
    case 1008:  // Family Groups (BNS): never written to the file
    case 1026: {  // Family Groups (OG)
      const std::string text = field_text(Group_Field, 40);
      if (text.find_first_not_of(' ') == std::string::npos) {
        error_box("The symbol of a Crystallographic Space Group must be given!");
        break;
      }
      // Both buttons share the check above and differ here only in the numbering.
      KL::list_magnetic_family(text, button == 1008 ? KL::Numbering::BNS : KL::Numbering::OG);
      Listing_Window::show();
      if (button == 1026) KA::append_listing(session);
      break;
    }
    case 1004: {  // List Magnetic Groups: listed whichever button closed the selection, never written to the file
      // The radio buttons are read after the modal dialog returns and before it is unloaded, while
      // their state still exists. The main dialog is then selected again for the calls that
      // follow.
      K::WDialogLoad(Selection_Dialog);
      K::WDialogShow(-1, -1, 0, K::DialogModal);
      int system = 1, type = 1;
      K::WDialogGetRadioButton(1029, system);
      K::WDialogGetRadioButton(1044, type);
      K::WDialogUnload(Selection_Dialog);
      K::WDialogSelect(Main_Dialog);
      KL::list_magnetic_groups(system, type);
      Listing_Window::show();
      break;
    }
    case 1040:  // Orbit of an Atom
      // A refused atom text ends here with its message, so nothing is shown or appended for it.
      if (!KL::write_magnetic_orbit(field_text(Atom_Field, 90), session.group, error)) {
        error_box(error);
        break;
      }
      shown_and_appended(session);
      break;
    case 1051:  // Metrics Data
      // Appended only when metrics_data reports success.
      if (Listing_Window::metrics_data(Cell_Metrics_Action::Blank_Lengths::Reported)) KA::append_listing(session);
      break;
    case 1055:  // Exit
      return false;
    default:
      break;
  }
  return true;
}

void end_program(KA::Session& session) {
  std::string error;
  // The file is closed first, so a failure can still be reported while the window is open.
  if (!KA::close_output_file(session, error)) error_box(error);
  K::WindowClose();
}

void open_main_window() {
  register_dialogs();
  // The id list holds the fields that show_magnetic_group fills, plus the listing 1036. The group
  // number 1011 is left out, as Full Info reads it back as input.
  Listing_Window::open_main_window("Kolorgrp", Main_Dialog, "a,b,c;0,0,0", Atom_Prompt,
                                   {1017, 1021, 1023, 1005, 1030, 1024, 1025, 1028, 1036});
}

bool load_database() {
  // The reader returns nothing; its outcome is found in Database_Error and the text beside it.
  MD::Read_Magnetic_Database();
  if (!MD::Database_Error) return true;
  error_box(vx::rt::trim(vx::rt::fit(MD::Database_Error_Text.trimmed(), 256)));
  return false;
}

void kolorgrp_main() {
  // Nothing is open yet, so this exit needs no end_program, unlike the one after a failed database
  // load.
  if (!K::Start_Or_Say("The magnetic calculator")) vx::rt::stop(1);
  KA::Session session;
  // The window comes before the database, so a load failure is reported with the window already
  // open; end_program then closes it before the stop.
  open_main_window();
  if (!load_database()) {
    end_program(session);
    vx::rt::stop(1);
  }
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    // Runs for a close request too, so the last state of the box is taken over before the file is
    // closed.
    check_output_box(session);
    if (kind == K::CloseRequest) break;
    // The tests run from left to right, so the handler is called only for a push button of the
    // main dialog, and its false ends the loop just as a close request does.
    if (kind == K::PushButton && m.dialog && m.win == Main_Dialog && !magnetic_group_dialog(session, m.value1)) break;
  }
  end_program(session);
}

}  // namespace Kolorgrp_Main
