// The toolbar's window: start and end of the program, its arguments, menu, toolbar and status bar, the message loop, the current file.
#include "Suitebar_Window.hpp"

#include <map>
#include <vector>

#include "Edited_Text.hpp"
#include "Suitebar_Commands.hpp"
#include "Suitebar_Dialogs.hpp"
#include "Suitebar_Files.hpp"
#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "kit/kit_start.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;
namespace SF = Suitebar_Files;

namespace Suitebar_Window {

namespace {

// The Programs popup in menu order (the toolbar-only commands are on the toolbar alone).
const std::vector<std::pair<int, const char*>>& program_items() {
  // The list is built on first use and deliberately not freed, so the reference stays valid even
  // while static objects are being destroyed at exit.
  static const std::vector<std::pair<int, const char*>>& t = *new std::vector<std::pair<int, const char*>>{
      {40003, "Editor"},     {40011, "Open a terminal"}, {40122, "Explorer/File Manager"}, {40006, "Hkltrim"},
      {40007, "Absenta"},    {40102, "Dicvol"},          {40109, "Treor-90"},              {40118, "Vecscan"},
      {40067, "Tabrix"},     {40069, "Tabrixtty"},       {40120, "Torvisk"},               {40132, "Cifconv"},
      {40123, "Mcifconv"},   {40124, "Quenvert"},        {40125, "Spintell"},              {40115, "Open 3DView"},
      {40103, "Ctlpad"},     {40104, "Vardex"},          {40053, "Faults"},                {40133, "Quorpel"},
      {40108, "Plotvane"},   {40107, "Strucvue"},        {40105, "Densovue"},              {40101, "Distangle"},
      {40110, "Modefind"},   {40113, "Plinthor"}};
  return t;
}

// One toolbar button: the command it sends and its tooltip. The command numbers are shared with
// the menu, so both reach the same branch of toolbar_menu().
struct Tool_Button {
  int command;
  const char* tooltip;
};
// 0 stands for a separator.
const std::vector<Tool_Button>& toolbar_buttons() {
  static const std::vector<Tool_Button>& t = *new std::vector<Tool_Button>{
      {40005, "Search Input Files"}, {40003, "Run Editor"}, {0, ""},
      {40006, "Run Hkltrim"}, {40007, "Run Absenta"}, {40102, "Run DICVOL"}, {40109, "Run TREOR-90"},
      {40118, "Run  vecscan"}, {0, ""},
      {40103, "Run Ctlpad"}, {40119, "Ctlpad 2.0"}, {40104, "Run Vardex"}, {40053, "Run FAULTS"},
      {40120, "Run Torvisk"}, {40108, "Run  Plotvane"}, {40111, "Run Plotvane-2006"}, {40107, "Run Strucvue"},
      {0, ""},
      {40105, "Run Densovue"}, {40101, "Run Distangle"}, {40110, "Run Modefind"},
      {40113, "Run Crystallographic Calculator"}, {40133, "Run the program Quorpel"}, {0, ""},
      {40116, "Run VESTA"}, {Cmd_Tool_1, ""}, {Cmd_Tool_2, ""}, {Cmd_Tool_3, ""}, {0, ""},
      {40013, "Connect to the Vardex Web"}};
  return t;
}

// Command 0 marks an entry that sends nothing: a popup when items are added to it, a separator
// when its text is empty.
K::Menu_Item item(int command, std::string text) { return K::Menu_Item{command, std::move(text), {}, false, ""}; }

// Builds the whole menu as nested values and registers it once. Each push_back stores a copy, so a
// popup must have all its items before it is added to its parent; items added afterwards would not
// appear.
void register_menu() {
  K::Menu_Item file = item(0, "&File");
  file.items.push_back(item(SF::Cmd_Working_Directory, "Select Working Directory..."));
  for (const SF::Kind_Popup& p : SF::kind_popups()) {
    K::Menu_Item popup = item(0, p.title);
    for (const SF::Kind_Item& k : p.items) popup.items.push_back(item(k.command, k.text));
    file.items.push_back(popup);
  }
  file.items.push_back(item(SF::Cmd_Remove_Current_File, "Remove current selected file from TB"));
  file.items.push_back(item(0, ""));
  file.items.push_back(item(Cmd_Exit, "&Exit"));

  K::Menu_Item programs = item(0, "Programs");
  for (const auto& [command, text] : program_items()) programs.items.push_back(item(command, text));
  K::Menu_Item external = item(Cmd_External_Programs, "External Programs");
  // Placeholders: set_external_programs_menu() later writes the labels and the enabled state. The
  // order of the three commands, which is not numeric, must be the same there.
  for (int c : {Cmd_Tool_1, Cmd_Tool_2, Cmd_Tool_3}) external.items.push_back(item(c, Not_Defined));
  programs.items.push_back(external);

  K::Menu_Item help = item(0, "&Help");
  K::Menu_Item manuals = item(0, "Manuals");
  K::Menu_Item news = item(0, "News...");
  for (const SF::Document_Group& g : SF::document_groups()) {
    const std::string title = g.title;
    // A group's title decides where its documents go: "News..." fills the News popup, an empty
    // title puts them straight into Manuals, and another title makes a submenu of its own.
    K::Menu_Item* target = &manuals;
    K::Menu_Item group = item(0, title);
    if (title == "News...") target = &news;
    else if (!title.empty()) target = &group;
    for (const SF::Document_Item& d : g.items) target->items.push_back(item(d.command, d.text));
    // Just a group that received the items itself is added, and only now that it is full, since
    // the push copies it.
    if (target == &group) manuals.items.push_back(group);
  }
  manuals.items.push_back(item(40106, "Tabrix (HTML, Web)"));
  help.items = {manuals, news, item(40016, "Vardex News (Web)"), item(40013, "Check for Updates"),
                item(Cmd_About, "About")};

  K::Menu_Resource m;
  m.items = {file,
             programs,
             item(Cmd_Settings, "Settings"),
             item(Cmd_Dimensions, "VX Dimensions"),
             item(Cmd_Script, "Run a Script"),
             item(SF::Cmd_Edit_Results, "Edit Results"),
             help};
  K::WMenuRegister(Main_Menu, m);

  K::Toolbar_Resource t;
  // The window opens 1024 pixels wide: the buttons stand in it whole at the small size, as in the suite's other
  // programs; at the large one the last six went behind the bar's overflow chevron.
  t.icon_size = 16;
  for (const Tool_Button& b : toolbar_buttons()) t.buttons.push_back(K::Toolbar_Button{b.command, "", b.tooltip});
  K::WToolbarRegister(Main_Toolbar, t);
}

void build_about_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  // The three labels get no text here; toolbar_about() fills them by the same numbers each time
  // the dialog is shown.
  d.caption = "About...";
  d.default_button = K::IDOK;
  d.add(1021, F::Label);
  d.add(1023, F::Label);
  d.add(1022, F::Label);
  d.add(K::IDOK, F::PushButton, "OK");
}

// dd/mm/yyyy.
std::string date_text(const vx::rt::Date_Time& d) {
  // Days and months are padded to two digits: 5 March 2015 gives "05/03/2015".
  return vx::rt::sformat("(i2.2,a,i2.2,a,i4.4)", d.day, "/", d.month, "/", d.year);
}

}  // namespace

void register_resources() {
  register_menu();
  K::WDialogRegister(About_Dialog, build_about_dialog);
  SL::register_dialogs();
  Suitebar_Dialogs::register_dialogs();
}

void read_toolbar_arguments() {
  SS::Current_Job& j = SS::session().job;
  // This also drops the working folder that a LastDirectory line put into the job. The process
  // still stands in that folder if it could be entered, so without a folder in the argument it
  // comes back through current_folder() below.
  j.working_folder = "";
  j.file_name = "";
  j.code = "";
  j.type = "";
  const char sep = SS::settings.separator;
  std::string name;
  if (vx::rt::command_argument_count() >= 1) {
    const std::string arg = vx::rt::trim(vx::rt::get_command_argument(1));
    // Splits at the last separator: "/data/run/abc.pcr" gives the folder "/data/run/" and the name
    // "abc.pcr". An argument ending in the separator gives a folder and no name, which leaves the
    // code blank.
    const size_t s = arg.rfind(sep);
    if (s != std::string::npos) {
      j.working_folder = vx::rt::adjustl(arg.substr(0, s + 1));
      name = arg.substr(s + 1);
    } else {
      name = arg;
    }
  }
  if (j.working_folder.blank()) {
    std::string here = vx::rt::current_folder();
    // The separator is added only when missing, so a root folder does not get two. Code that joins
    // file names to the working folder relies on it being there.
    if (here.empty() || here.back() != sep) here += sep;
    j.working_folder = here;
  } else {
    // A folder that names nothing leaves the process where it is.
    vx::rt::set_current_folder(j.working_folder.trimmed());
  }
  // Here the code ends at the first dot and the type keeps its case, unlike the file dialogs,
  // which put it in capitals.
  if (!vx::rt::trim(name).empty()) take_file_name(name, false, false);
}

void open_main_window() {
  K::WInitialise();
  // The menu and toolbar must be registered before WindowOpen and WMenuToolbar refer to them by
  // number.
  register_resources();
  // Above 1 the kit takes a height as pixels: the window is its title, menu, toolbar and status bar.
  const int flags = SS::settings.behaviour == "onTop" ? K::WinStayOnTop : 0;
  K::WindowOpen(Main_Title, 1024, 2, Main_Menu, flags, 10, 10);
  K::WMenuToolbar(Main_Toolbar, 1);
  // The labels stand plain, the values they name in sunken frames.
  const int label = K::StatusPartPlain, value = K::StatusPartSunken;
  // The eight parts alternate: odd ones hold fixed labels, even ones the values. show_job_status()
  // writes parts 2, 4 and 6, so the numbers there depend on this layout.
  K::WindowStatusBarParts(8, {1200, 4350, 650, 1400, 410, 560, 425, -1},
                          {label, value, label, value, label, value, label, value});
  K::WindowOutStatusBar(1, "Working Directory:");
  K::WindowOutStatusBar(3, "Code File:");
  K::WindowOutStatusBar(5, "Type:");
  K::WindowOutStatusBar(7, "Date:");
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  K::WindowOutStatusBar(8, date_text(now));
  show_job_status();
}


// Runs after the window is open, since the two calls before the loop change the state of its menu
// items. Each pass handles one message, and only a confirmed exit sets done; closing the editor's
// window leaves the toolbar running.
void toolbar_loop() {
  // A flag left from an earlier run of the loop would otherwise end this one at its first command.
  SS::window_state().Exit_Flag = false;
  file_type_list();
  set_external_programs_menu();
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    bool done = false;
    const int editor = SS::window_state().Editor_Window;
    if (itype == K::CommandRequested) {
      Suitebar_Commands::toolbar_menu(m.value1);
      // An edited text holds "&Exit" until it is saved or dropped.
      done = SS::window_state().Exit_Flag && Edited_Text::may_close(editor);
      // If the user keeps the edited text, the flag is taken back; left set, it would raise the
      // question again after the next, unrelated command.
      SS::window_state().Exit_Flag = done;
    } else if (itype == K::CloseRequest && !m.dialog && editor >= 0 && m.win == editor) {
      if (Edited_Text::may_close(editor)) {
        K::WindowCloseChild(editor);
        // Marks the editor as closed, so that later messages and the quit question no longer refer
        // to the old window.
        SS::window_state().Editor_Window = -1;
      }
    } else if (itype == K::CloseRequest && !m.dialog && m.win == 0) {
      // The question about the edited text is the quit question too: its Cancel keeps the toolbar.
      if (Edited_Text::unsaved(editor)) {
        done = Edited_Text::may_close(editor);
      } else {
        K::WMessageBox(K::YesNo, K::QuestionIcon, 1, "Do you really want to quit the Vardex Viduv toolbar ?", "Exit");
        done = K::WInfoDialog(K::ExitButtonCommon) == 1;
      }
    }
    // Called before the return, so the observer also sees the message that ends the loop. The test
    // is needed because calling an empty std::function throws.
    if (SS::window_state().Message_Observer) SS::window_state().Message_Observer(itype, m);
    if (done) return;
  }
}

void suitebar_main() {
  // The order matters: the arguments need the separator from the settings, and a folder given
  // there takes the place of the last directory already entered.
  SS::read_viduv_settings();
  read_toolbar_arguments();
  // A kit that does not start ends the program with status 1, before a window exists and without
  // writing the settings.
  if (!K::Start_Or_Say("The Vardex Viduv toolbar")) vx::rt::stop(1);
  SS::window_state().Editor_Window = -1;
  open_main_window();
  toolbar_loop();
  // Written while the kit is still open, because a failed write shows an error box. The result is
  // not used: the program closes either way.
  SS::write_viduv_settings("");
  K::WindowClose();
}

}  // namespace Suitebar_Window
