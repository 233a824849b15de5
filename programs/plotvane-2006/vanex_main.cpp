/*
 * Starts the plotting program and then feeds it window messages. Start_Up takes the command line,
 * starts the kit, registers the dialogs, loads the preferences and opens the main window, and only
 * then opens a file named as the first argument. After that Message_Loop waits for one message at
 * a time, and Dispatch_Message records it before calling the handler of its window. What the start
 * learned is written through Start and read through State().
 */
#include "vanex_main.hpp"

#include <filesystem>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "vanex_data_files.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_io_files.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_win_root.hpp"

struct vanex_main::Start_Access {
  static constexpr Start_Record& Values = Start_Record_State::Values;
};

namespace vanex_main {

namespace K = vx::kit;
namespace C = vanex_configuration;
namespace F = vanex_preferences;
namespace WC = vanex_window_calls;
namespace W = vanex_shared_state;

namespace {

constexpr char CR = '\r';

Start_Record& Start = Start_Access::Values;

// An integer argument of the command line; false (the value kept) when it holds none.
bool integer_argument(int n, int& value) {
  const std::string a = vx::rt::get_command_argument(n).substr(0, 30);
  // The number is read into v first, so a blank or unreadable argument leaves value alone: 800
  // replaces it, abc does not.
  int v = 0;
  if (vx::rt::len_trim(a) == 0 || !vx::rt::read_list_from(a, v).ok()) return false;
  value = v;
  return true;
}

void open_command_line_file() {
  std::string name = State().Command_Line_File.trimmed();
  (void)vx::rt::set_current_folder(C::State().Start_Folder.trimmed());
  // A name without its folder is read from the start folder; the profile keeps that folder, which the files
  // written from it name with the data file.
  std::error_code ec;
  // absolute() resolves against the current folder, so the change to the start folder has to come
  // first. If it reports an error, the name stays as given.
  if (!name.empty() && std::filesystem::path(name).is_relative()) {
    const std::filesystem::path whole = std::filesystem::absolute(name, ec).lexically_normal();
    if (!ec) name = whole.string();
  }
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    K::WMessageBox(K::OkOnly, K::InformationIcon, 1, "ERROR: Unkown Data File format", "Plotvane-2006");
    return;
  }
  // The ending is compared in lower case, so RUN.PRF opens as a prf file.
  const std::string ext = vx::rt::trim(vx::rt::lower(name.substr(dot + 1, 6)));
  if (ext == "prf" || ext == "pksv") {
    vanex_io_files::Open_Prf_File(name);
    WC::Plot_ReMake();
  } else if (ext == "dat" || ext == "xys" || ext == "xy" || ext == "uxd" || ext == "xrdml" || ext == "csv" ||
             ext == "xye" || ext == "udf") {
    vanex_data_files::Open_Data_Files(name);
    WC::Plot_ReMake();
  }
}

}  // namespace

bool Start_Up() {
  const int n_args = vx::rt::command_argument_count();
  Start.Command_Line_File = "";
  if (n_args >= 1) {
    std::string a = vx::rt::get_command_argument(1);
    // Padding to 256 characters makes a[0] valid even for an empty argument and cuts a longer one
    // to the field's length. Quotes at either end become blanks, and adjustl then moves the name
    // to the front.
    a.resize(256, ' ');
    if (a[0] == '"') a[0] = ' ';
    const int last = vx::rt::len_trim(a);
    if (last > 0 && a[static_cast<size_t>(last - 1)] == '"') a[static_cast<size_t>(last - 1)] = ' ';
    Start.Command_Line_File = vx::rt::adjustl(a);
  }
  // Without the kit nothing below can work; plotvane_main prints the kit's message and returns 1.
  if (!K::WInitialise()) return false;
  vanex_xspace::Register_Xspace_Dialogs();
  vanex_data_files::Register_Data_Dialogs();
  vanex_hkl_gen::Register_HKL_Dialogs();
  vanex_win_root::Register_Main_Window_Resources();
  vanex_initialize::init_configure();
  vanex_initialize::Init_Directories();
  F::Set_Default_Preferences();

  Start.Preferences_Path = F::Preferences_Path();
  Start.Preferences_Message = "";
  bool found = false, failed = false;
  if (!State().Preferences_Path.blank() && vx::rt::file_exists(State().Preferences_Path.trimmed())) {
    found = true;
    F::Read_Preferences(State().Preferences_Path.trimmed(), failed, Start.Preferences_Message);
    // A read that failed may have changed some preferences already, so all defaults are set again.
    if (failed) F::Set_Default_Preferences();
  } else {
    F::Set_Default_Preferences();
  }

  Start.Window_Width = F::Preferences().window_width;
  Start.Window_Height = F::Preferences().window_height;
  // The size is taken from the command line only when both numbers are there, as in a.prf 1024
  // 768; a number that cannot be read leaves that side at the preference's size.
  if (n_args >= 3) {
    (void)integer_argument(2, Start.Window_Width);
    (void)integer_argument(3, Start.Window_Height);
  }

  const std::string title = C::State().Program_Name.trimmed() + ' ' + C::State().Program_Version.trimmed() + "-2012";
  K::WindowOpen(title, State().Window_Width, State().Window_Height, vanex_win_root::Main_Menu);
  K::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  vanex_win_root::Set_Resource_States();
  // The x-space items kept by the data layer take their states now that the menu shows them.
  W::Set_Main_Menu_Open(true);
  vanex_xspace::Apply_Xspace_Menu_State();
  vanex_recent_files::Load_Recent_Files();
  WC::Update_Recent_Files_Menu();

  // The outcome of the preferences was known earlier, but the boxes wait until the main window is
  // open.
  if (!found) {
    K::WMessageBox(K::OkOnly, K::InformationIcon, 1,
                   std::string("WARNING: No preferences file.") + CR + "Default preferences will be used" + CR +
                       "Go to <Options> menu, click on <Preferences>" + CR + "and then on <Save global preferences>",
                   "Loading preferences file");
  } else if (failed) {
    K::WMessageBox(K::OkOnly, K::InformationIcon, 1,
                   std::string("ERROR: loading preferences file.") + CR + State().Preferences_Message.trimmed() + CR +
                       "Default preferences will be used",
                   "Loading preferences file");
  }

  WC::Draw_Start_Screen();
  WC::Reset_Main_Window();
  WC::Set_Mode_None();
  WC::Draw_Start_Screen();
  K::WindowSelect(0);

  // This comes last because opening a file updates the recent files menu and redraws the plot,
  // which need the window set up above.
  if (!State().Command_Line_File.blank()) open_command_line_file();
  return true;
}

// The message is recorded before any handler runs, because handlers read it from there and not
// from an argument. Window 0 is tested first, so a child number that is 0 cannot catch the main
// window's messages.
void Dispatch_Message(int itype, const K::Win_Message& msg) {
  vanex_loop_message::Take_Message(itype, msg);
  const int win = msg.win;
  if (win == 0) WC::Ihand_WinRoot();
  else if (win == W::State().Quick_View_Window)
    WC::ihand_winqvprf();
  else if (win == W::State().Editor_Child)
    WC::Close_Child_On_Request();
  else if (win == Clipboard_Dialog) WC::Clipboard_Dialog_Handler();
  else if (win == HKL_Tool_Dialog) vanex_hkl_gen::HKL_Gen_Tool();
  // Every other window has no handler.
}

void Message_Loop() {
  while (true) {
    int itype = 0;
    // A fresh message for each pass, so nothing carries over from the one before.
    K::Win_Message msg;
    K::WMessage(itype, msg);
    Dispatch_Message(itype, msg);
  }
}

int plotvane_main() {
  if (!Start_Up()) {
    vx::rt::write_line(0, std::string(" => The plotting program needs a display: ")
                              .append(vx::kit::Err_Kit_Mess.trimmed()));
    return 1;
  }
  // Message_Loop is declared noreturn, so no exit status follows it.
  Message_Loop();
}

}  // namespace vanex_main
