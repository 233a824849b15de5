// The launcher's openers: suite programs started through the prefix or by name, files in the editor, pages in the browser, documents in the viewer, the user's scripts.
#include "Suitebar_Launcher.hpp"

#include <vector>

#include "Command_Words.hpp"
#include "Suitebar_Session.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;

namespace Suitebar_Launcher {

namespace {

constexpr int Script_Field = 1046;
constexpr int Script_Browse = 1047;

bool has_quote(std::string_view s) { return s.find_first_of("'\"") != std::string_view::npos; }

std::string quoted(std::string_view s) { return std::string(1, '"').append(s).append(1, '"'); }

void build_script_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "Running a Script File or a Program";
  d.default_button = K::IDOK;
  d.add(1007, F::Label, "Name of the Program/Script:");
  d.add(Script_Field, F::Text);
  d.add(Script_Browse, F::PushButton, "Browse");
  d.add(K::IDOK, F::PushButton, "OK");
  d.add(K::IDCANCEL, F::PushButton, "Cancel");
}

}  // namespace

void register_dialogs() { K::WDialogRegister(Script_Dialog, build_script_dialog); }

int start_command(std::string_view command, int flags, const std::vector<std::string>& extra) {
  std::vector<std::string> words = Command_Words::split(command);
  if (words.empty()) return 0;
  const std::string program = words.front();
  words.erase(words.begin());
  words.insert(words.end(), extra.begin(), extra.end());
  const int result = K::IOsCommand(program, words, flags);
  // The kit says nothing of a start that failed: a button that seems to do nothing would leave the user guessing.
  // Told, the failure is taken, so that a later call's check of the kit's error does not read it as its own.
  if (result == -1) {
    K::WInfoError();
    ORVL_GUI_Messages::Show_Error_Message("The program " + program + " could not be started");
  }
  return result;
}

std::string program_command(std::string_view name, std::optional<std::string_view> args, bool console) {
  const std::string n = vx::rt::trim(name);
  const std::string a = args ? vx::rt::trim(vx::rt::adjustl(*args)) : std::string();
  const bool q = n.find('"') != std::string::npos;
  if (console) {
    const std::string path = SS::settings.suite_folder.trimmed() + n;
    return SS::settings.prefix.trimmed() + " " + (q ? path : quoted(path)) + "  " + a;
  }
  return (q ? n : quoted(n)) + "  " + a;
}

int launch_program(std::string_view name, int flags, std::optional<std::string_view> args, bool console) {
  if (vx::rt::trim(name).empty()) return 0;
  return start_command(program_command(name, args, console), flags);
}

int launch_program(std::string_view name, int flags, const std::vector<std::string>& args, bool console) {
  if (vx::rt::trim(name).empty()) return 0;
  return start_command(program_command(name, std::nullopt, console), flags, args);
}

std::string editor_command(std::string_view file) {
  const std::string editor = SS::settings.editor.trimmed();
  std::string command;
  if (has_quote(editor)) {
    command = editor;
  } else {
    const size_t option = editor.find(" -");
    command = option == std::string::npos ? quoted(editor) : quoted(editor.substr(0, option)) + editor.substr(option);
  }
  const std::string f = vx::rt::trim(file);
  if (f.empty()) return command;
  if (has_quote(f)) return command + "  " + f;
  if (f.find(' ') == std::string::npos) return command + " " + f;
  return command + " " + quoted(f);
}

void edit_text_file(std::string_view file) {
  if (!SS::settings.editor.blank()) {
    const std::string command = editor_command(file);
    vx::rt::write_line(6, "Prog_Editor: " + command);
    start_command(command, 0);
    return;
  }
  if (SS::window_state().Editor_Window >= 0) return;
  int handle = -1;
  K::WindowOpenChild(handle, "Vardex Viduv Editor", 800, 600);
  SS::window_state().Editor_Window = handle;
  K::WindowSelect(handle);
  K::WEditFile(vx::rt::trim(file));
  K::WindowSelect(0);
}

void open_in_browser(std::string_view target) {
  if (SS::settings.browser.blank()) return;
  start_command(SS::settings.browser.trimmed() + "  " + vx::rt::trim(target), 0);
}

void open_document(std::string_view document) {
  // The viewer takes the document as one path: a quoted text (a Mac's) loses its quotes as a command word would.
  const std::vector<std::string> words = Command_Words::split(document);
  const std::string path = words.size() == 1 ? words.front() : vx::rt::trim(document);
  K::init_err_kit();
  K::WHelpFile(path, SS::viewer_for(path));
  // The kit's viewer says nothing of a document it cannot show (a missing one): a menu item that seems to do
  // nothing would leave the user guessing.
  if (K::Err_Kit) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  K::init_err_kit();
}

void open_help_file(std::string_view document) {
  std::string name = vx::rt::trim(document);
  if (SS::settings.os_tag == "MACO" && !name.empty() && !has_quote(name)) name = quoted(name);
  vx::rt::write_line(6, "WHelpfile: " + name);
  open_document(name);
}

void run_script() {
  K::WDialogLoad(Script_Dialog);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  if (SS::window_state().Dialog_Shown) SS::window_state().Dialog_Shown(Script_Dialog);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Script_Dialog) continue;
    // The close box cancels: the dialog takes push buttons alone.
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Script_Dialog);
    if (m.value1 == Script_Browse) {
      vx::rt::Text<512> name;
      K::WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", K::DirChange, name, "Select Script/Program");
      if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
        K::WDialogSelect(Script_Dialog);
        K::WDialogPutString(Script_Field, name.trimmed());
      }
    } else if (m.value1 == K::IDOK) {
      vx::rt::Text<512> program;
      K::WDialogGetString(Script_Field, program);
      start_command(SS::settings.prefix.trimmed() + " " + program.trimmed(), 0);
      break;
    } else if (m.value1 == K::IDCANCEL) {
      break;
    }
  }
  K::WDialogUnload(Script_Dialog);
}

}  // namespace Suitebar_Launcher
