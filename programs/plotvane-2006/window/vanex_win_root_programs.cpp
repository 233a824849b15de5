#include "window/vanex_win_root_programs.hpp"

#include <string>
#include <vector>

#include "Command_Words.hpp"
#include "Companion_Program.hpp"
#include "Edited_Text.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_plot_pending.hpp"

namespace vanex_win_root_programs {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace I = vanex_initialize;
namespace P = vanex_profile_store;
using vanex_preferences::Preferences;
using vx::rt::trim;

namespace {

std::string working_folder() {
  vx::rt::Text<1024> here;
  K::IOsDirName(here);
  return here.trimmed();
}

std::string in_working_folder(std::string_view name) {
  std::string folder = working_folder();
  if (!folder.empty() && folder.back() != W::State().PathSep) folder += W::State().PathSep;
  return folder + std::string(name);
}

// Each file argument stays one argument however it is spelt; a blank one is left out.
std::vector<std::string> file_args(std::string_view file) {
  const std::string f = trim(file);
  if (f.empty()) return {};
  return {f};
}

void edit_outside(std::string_view file) { Start_Setting(Preferences().text_editor.view(), file_args(file)); }

void open_doc(std::string_view viewer, std::string_view name) { Start_Setting(viewer, {Doc_File(name)}); }

// The explorer of Windows opens in the working folder by itself; the others are told which folder to show.
void open_explorer() {
  std::vector<std::string> words = Command_Words::split(I::State().File_Explorer.view());
  if (words.empty()) return;
  const std::string program = words.front();
  std::vector<std::string> args(words.begin() + 1, words.end());
  if (vanex_configuration::State().OS_Tag.trimmed() != "WIND") {
    std::erase(args, std::string("."));
    args.push_back(working_folder());
  }
  Start(program, args);
}

// The programs that take a file chosen in their own dialog.
bool run_on_chosen_file(int command) {
  switch (command) {
    case 40188: {
      const std::string f = Choose_File(Dicvol_File);
      if (!f.empty()) Start(Suite_Program(7), {f});
      return true;
    }
    case 40193: {
      const std::string f = Choose_File(Treor_File);
      if (!f.empty()) Start(Suite_Program(9), {f});
      return true;
    }
    case 40192: {
      const std::string f = Choose_File(Ito_File);
      if (f.empty()) return true;
      K::IOsCopyFile(f, in_working_folder(Ito_Input));
      Start(Suite_Program(11), {Ito_Input});
      return true;
    }
    case 40178: {
      const std::string f = Choose_File(Vecscan_File);
      if (!f.empty()) Start_In_Console(Suite_Program(8), {f});
      return true;
    }
    case 40197: {
      const std::string f = Choose_File(Runpull_File);
      if (!f.empty()) Start_In_Console(Suite_Program(10), {"-fil", f});
      return true;
    }
    default: return false;
  }
}

}  // namespace

std::string Suite_Program(int k) {
  // Beside this program, then in the suite's folder, then on PATH: the suite's folder may hold its data alone.
  return Companion_Program::find(I::State().Viduv_Programs(k).trimmed(), Preferences().vardex_path.trimmed());
}

std::string Derived_File(std::string_view control_file, std::string_view ending) {
  const std::string name = trim(control_file);
  const size_t dot = name.rfind('.');
  if (name.empty() || dot == std::string::npos) return "";
  std::string derived = name.substr(0, dot) + std::string(ending);
  return vx::rt::file_exists(derived) ? derived : "";
}

std::string Doc_File(std::string_view name) {
  return Preferences().vardex_path.trimmed() + W::State().PathSep + "Docs" + W::State().PathSep + std::string(name);
}

int Start(const std::string& program, const std::vector<std::string>& args, int flags) {
  const int result = K::IOsCommand(program, args, flags);
  // The kit's failure is its code alone: without a box the menu item would seem to do nothing. The failure is
  // taken once told, so that no later dialog, which checks the kit's error after it is loaded, reads it as its own.
  if (result == -1) {
    K::WInfoError();
    ORVL_GUI_Messages::Show_Error_Message("Unable to start " + program);
  }
  return result;
}

int Start_Setting(std::string_view command, const std::vector<std::string>& args) {
  std::vector<std::string> words = Command_Words::split(command);
  if (words.empty()) words.push_back("");
  const std::string program = words.front();
  words.erase(words.begin());
  words.insert(words.end(), args.begin(), args.end());
  return Start(program, words);
}

int Start_In_Console(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  return Start_Setting(Preferences().console_prefix.view(), words);
}

std::string Choose_File(const File_Choice& choice) {
  vx::rt::Text<1024> file{};
  K::WSelectFile(choice.filter, K::PromptOn | K::DirChange, file, choice.title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return "";
  return file.trimmed();
}

void Open_Editor_Window(std::string_view file) {
  vanex_plot_pending::Note("Open_Editor_Window");
  // One editor window: a second file comes into it, once its edited text is saved or left, so that no window
  // stands orphaned with a text the program no longer asks about.
  int handle = W::State().Editor_Child;
  if (handle >= 0 && !Edited_Text::may_close(handle)) return;
  if (handle < 0) {
    K::WindowOpenChild(handle, Editor_Title, Editor_Width, Editor_Height);
    W::Set_Editor_Child(handle);
  }
  K::WindowSelect(handle);
  K::WEditFile(trim(file));
  // The plots and the status bar go on drawing in the main window.
  K::WindowSelect(0);
}

void Edit_Text_File(std::string_view file) {
  if (Preferences().internal_text_editor)
    Open_Editor_Window(file);
  else edit_outside(file);
}

void Offer_Indexing_Run(int command, std::string_view written_file) {
  struct Offer {
    int command;
    const char* question;
    const char* title;
    int program;
  };
  static constexpr Offer offers[] = {{40098, "Do you want to run DICVOL06?", "Running DICVOL06", 7},
                                     {40160, "Do you want to run ITO15?", "Running ITO15", 11},
                                     {40191, "Do you want to run TREOR90?", "Running TREOR90", 9},
                                     {40177, "Do you want to run Vecscan?", "Running Vecscan", 8}};
  const std::string file = trim(written_file);
  if (file.empty()) return;
  for (const Offer& o : offers) {
    if (o.command != command) continue;
    K::WMessageBox(K::YesNo, K::QuestionIcon, 2, o.question, o.title);
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
    // The three indexing programs are taken from the search path, the vector search from the suite.
    const std::string bare = I::State().Viduv_Programs(o.program).trimmed();
    if (command == 40177) {
      Start_In_Console(Suite_Program(8), {file});
    } else if (command == 40160) {
      K::IOsCopyFile(file, in_working_folder(Ito_Input));
      Start(bare, {Ito_Input}, K::ProcBlocked);
    } else {
      Start(bare, {file}, K::ProcBlocked);
    }
    return;
  }
}

void Engine_Result_Tail(bool error) {
  if (error) {
    ORVL_GUI_Messages::Show_Error_Message(Engine_Load_Failed);
  } else {
    WC::Set_Mode_Single();
    P::Set_PRF_Present(true);
    // Profile files spell the angle "2Theta", the window's x-space word is "2theta": read as it stands, the
    // engine's own profile would be refused as of an unknown variable.
    bool refused = false;
    vx::rt::Text<500> message{};
    P::Convert_Profile(1, [&](P::Diffraction_Pattern& pat, P::Profile_Info& info) {
      if (vx::rt::upper(pat.scat_var.trimmed()) == "2THETA") pat.scat_var = "2theta";
      vanex_xspace::Merge_Profile_Xspace(pat, info, refused, message);
    });
    if (refused) {
      ORVL_GUI_Messages::Show_Error_Message(message.trimmed());
      WC::Set_Mode_None();
      P::Set_PRF_Present(false);
    }
  }
  WC::Plot_ReMake();
}

void Run_Sequential(std::string_view argument_text) {
  const std::string engine =
      Preferences().vardex_path.trimmed() + W::State().PathSep + Preferences().engine_program.trimmed();
  Start(engine, Command_Words::split(argument_text), K::ProcBlocked);
}

bool Program_Command(int command) {
  switch (command) {
    case 40128:
      Start_Setting(I::State().Terminal_Program.view(), {});
      return true;
    case 40132: open_explorer(); return true;
    case 40107:
      if (Preferences().internal_text_editor)
        Open_Editor_Window("");
      else
        Start_Setting(Preferences().text_editor.view(), {});
      return true;
    case 40104:
      Edit_Text_File(I::State().Current_Control_File.view());
      return true;
    case 40117:
      Start(Suite_Program(2), file_args(I::State().Current_Control_File.view()));
      return true;
    case 40108:
      Start(Suite_Program(3), file_args(Derived_File(I::State().Current_Control_File.view(), "1.svz")));
      return true;
    case 40129:
      Start(Suite_Program(4), file_args(Derived_File(I::State().Current_Control_File.view(), ".qvl")));
      return true;
    case 40134:
      Start(Suite_Program(6), file_args(Derived_File(I::State().Current_Control_File.view(), ".inp")));
      return true;
    case 40142: Start(Suite_Program(5), {}); return true;
    // The documentation goes to the outside editor whatever the editor setting says.
    case 40082:
      open_doc(Preferences().text_editor.view(), "vardex.ins");
      return true;
    case 40076:
      open_doc(Preferences().text_editor.view(), "plotvane-2006_news.txt");
      return true;
    case 40121:
      open_doc(Preferences().text_editor.view(), "vardexc.inf");
      return true;
    case 40084:
      open_doc(Preferences().web_navigator.view(), "vx_frame.htm");
      return true;
    case 40156:
      open_doc(Preferences().web_navigator.view(), "Vardex_News.htm");
      return true;
    case 40085:
      open_doc(Preferences().pdf_reader.view(), "Vardex_Manual.pdf");
      return true;
    case 40086:
      open_doc(Preferences().pdf_reader.view(), "Manual_Strucvue.pdf");
      return true;
    case 40130:
      Start_Setting(Preferences().web_navigator.view(), {I::State().About_Texts.web_site.trimmed()});
      return true;
    case 40080:
    case 40079:
      Start_Setting(Preferences().web_navigator.view(), {I::State().About_Texts.download.trimmed()});
      return true;
    default: return run_on_chosen_file(command);
  }
}

}  // namespace vanex_win_root_programs
