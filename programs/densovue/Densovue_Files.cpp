// The viewer learns of a failed run from its map alone: fourier ends with status 0 whatever happened, so the run is
// judged by whether it left a new binary map beside the instruction file.
#include "Densovue_Files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "Companion_Program.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "Densovue_Dialogs.hpp"
#include "Densovue_Input_File.hpp"
#include "Densovue_Frame.hpp"
#include "core/Densovue_Commands.hpp"
#include "Densovue_Map.hpp"
#include "core/Densovue_Text_Maps.hpp"
#include "core/Densovue_State.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Files {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace M = Densovue_Main;
namespace MP = Densovue_Map;
namespace TM = Densovue_Text_Maps;

namespace {

void error_box(Densovue_Window::Session& session, std::string_view text) {
  session.state.error_flag = true;
  ORVL_GUI_Messages::Show_Error_Message(text);
}

std::string joined(Densovue_Window::Session& session, std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (out.back() != session.state.path_sep) out += session.state.path_sep;
  return out.append(name);
}

// What marks one writing of a file: a new map goes in under its name by a rename, so its inode and time change.
struct File_Stamp {
  ino_t inode = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const File_Stamp&) const = default;
};
std::optional<File_Stamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return File_Stamp{st.st_ino, static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}

bool confirmed() { return K::WInfoDialog(K::ExitButtonCommon) == 1; }

void show_in_listing_window(Densovue_Window::Session& session, const std::string& file) {
  DS::Viewer_State& s = session.state;
  if (s.listing_window < 0) {
    int handle = -1;
    K::WindowOpenChild(handle, "View of calculations", 800, 600);
    s.listing_window = handle;
  }
  if (s.listing_window > 0) {
    K::WindowSelect(s.listing_window);
    if (K::WEditFile(file) < 0) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  }
  K::WindowSelect(0);
}

// Steps 1 to 6 of taking a file name (held in code): its folder, code, instruction name, existence and kind.
void take_file_name(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  s.error_flag = false;
  auto not_found = [&s, &session] {
    error_box(session, File_Not_Found);
    s.input_file.clear();
    s.code.clear();
    s.work_dir = vx::rt::current_folder();
  };
  if (s.code.find(s.path_sep) != std::string::npos) {
    std::string folder, name;
    split_path(session, s.code, folder, name);
    s.work_dir = folder;
    s.code = name;
  }
  const std::string name = s.code;
  // A name longer than the viewer's fields is refused whole: cut, it would name another file.
  if (name.size() > DS::Name_Width) {
    not_found();
    return;
  }
  if (name.find('.') != std::string::npos) {
    s.input_file = name;
    s.code = code_of(name);
  } else {
    s.input_file = name + ".inp";
  }
  if (s.input_file.size() > DS::Name_Width) {
    not_found();
    return;
  }
  const std::string tested = s.work_dir.empty() ? s.input_file : joined(session, s.work_dir, s.input_file);
  if (!vx::rt::file_exists(tested)) {
    not_found();
    return;
  }
  s.work_dir = vx::rt::current_folder();
  const std::string ext = extension_of(s.input_file);
  if (ext == "inp") {
    s.input_kind = 0;
  } else if (ext == "bin") {
    s.input_kind = 1;
    s.binary_file = s.input_file;
    s.input_file.clear();
  } else if (ext == "asc" || ext == "map") {
    s.input_kind = ext == "asc" ? 2 : 3;
    s.text_map_file = s.input_file;
    s.input_file.clear();
  } else {
    error_box(session, Unknown_Kind);
    s.input_file.clear();
  }
}

bool open_unit(int unit, const std::string& file, bool binary) {
  vx::rt::close(unit);
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (binary) o.form = "unformatted";
  return vx::rt::open(unit, file, o).ok();
}

// The instruction file take_file_name named opened on its unit, or the message why not.
bool open_named_instructions(Densovue_Window::Session& session) {
  if (open_unit(Input_Unit, session.state.input_file, false)) return true;
  error_box(session, "Error opening the input file");
  return false;
}

// The instruction file open on its unit read into the instructions, for Open and for a job named at the start alike.
void read_open_instructions(Densovue_Window::Session& session) {
  Densovue_Input_File::read_fourier_input(session, Input_Unit);
  vx::rt::close(Input_Unit);
  K::WMenuSetState(M::Cmd_Fourier_Program, K::ItemEnabled, 1);
  K::WMenuSetState(M::Cmd_Plot, K::ItemEnabled, 0);
}

}  // namespace

void split_path(Densovue_Window::Session& session, std::string_view path, std::string& folder, std::string& name) {
  const size_t p = path.rfind(session.state.path_sep);
  if (p == std::string_view::npos) {
    folder.clear();
    name = vx::rt::trim(path);
    return;
  }
  folder = p == 0 ? std::string(1, session.state.path_sep) : std::string(path.substr(0, p));
  name = vx::rt::trim(path.substr(p + 1));
}

std::string code_of(std::string_view name) {
  const size_t dot = name.find('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string extension_of(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  std::string ext(name.substr(dot + 1, 3));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string after_last_dot(std::string_view name, std::string_view ending) {
  const size_t dot = name.rfind('.');
  std::string out = dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot + 1));
  return out.append(ending);
}

std::string companion_binary(std::string_view text_map) {
  const size_t dot = text_map.find('.');
  if (dot == std::string_view::npos) return std::string(text_map).append(".bin");
  return std::string(text_map.substr(0, dot + 1)).append("bin");
}

std::string fourier_program() { return Companion_Program::find("fourier"); }

void register_dialogs() {
  K::WDialogRegister(Running_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "";
    d.add(Running_Text, K::Field_Kind::Label, "Fourier Program is running...");
  });
}

void run_fourier_program(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  s.run_ok = false;
  if (s.error_flag || s.cancelled) return;
  K::init_err_kit();
  const std::string input = vx::rt::trim(s.input_file);
  // The map the run is to leave, as the map reader names it; what stood there before tells a new map from an old.
  const std::string map = after_last_dot(input, "bin");
  const std::optional<File_Stamp> before = stamp_of(map);

  K::WCursorShape(K::CursorBusy);
  K::WindowSelect(0);
  K::WindowOutStatusBar(1, "Fourier Program is running...");
  K::WDialogLoad(Running_Dialog);
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  // The instruction file is the program's one argument, passed whole (blanks and all) without a shell.
  const int code = K::IOsCommand(fourier_program(), {input}, K::ProcHidden | K::ProcBlocked);
  const bool not_started = code == -1 && K::Err_Kit_Code == K::ErrStartFailed;
  K::init_err_kit();
  K::WDialogUnload(Running_Dialog);
  K::WindowSelect(0);
  K::WindowOutStatusBar(1, "");
  K::WCursorShape(K::CursorArrow);

  if (not_started) {
    error_box(session, Run_Not_Started);
  } else if (const std::optional<File_Stamp> after = stamp_of(map); !after || after == before) {
    // fourier says a failure only in its listing; a map missing or left as it was is an earlier run's, not this one's.
    error_box(session, Run_Left_No_Map);
  } else {
    s.run_ok = true;
    K::WMenuSetState(M::Cmd_Plot, K::ItemEnabled, 1);
    s.modified = false;
    s.cancelled = false;
  }
  M::show_current_file(input);
  // The listing is there to be read whenever the run left one, a failed run's above all.
  if (vx::rt::file_exists(after_last_dot(input, "fout")) || vx::rt::file_exists(after_last_dot(input, "out")))
    K::WMenuSetState(M::Cmd_Output_Fourier, K::ItemEnabled, 1);
}

void load_fourier_output(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  if (s.listing_window == 0) s.listing_window = -1;
  const std::string input = vx::rt::trim(s.input_file);
  s.output_file = after_last_dot(input, "fout");
  if (!vx::rt::file_exists(s.output_file)) s.output_file = after_last_dot(input, "out");
  if (vx::rt::file_exists(s.output_file)) {
    show_in_listing_window(session, s.output_file);
    return;
  }
  s.output_file.clear();
  std::string chosen(DS::Name_Width, ' ');
  K::WSelectFile("Fourier Output |*.out;*.fout|", K::PromptOn | K::DirChange, chosen, "Load Output Fourier File");
  if (!confirmed()) return;
  s.output_file = vx::rt::trim(chosen);
  if (s.output_file.empty()) return;
  show_in_listing_window(session, s.output_file);
}

void open_command_line_file(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  // The file part names the job; its folder becomes the working one, as the file dialog of Open makes it.
  if (s.code.find(s.path_sep) != std::string::npos) {
    std::string folder, name;
    split_path(session, s.code, folder, name);
    K::IOsDirChange(folder);
    if (K::Err_Kit) {
      K::init_err_kit();
      error_box(session, File_Not_Found);
      s.code.clear();
      return;
    }
    s.code = name;
  }
  take_file_name(session);
  // A job given at the start is the job Open reads: its instructions (group, atoms, options) come from the file,
  // not only what the map made from them keeps.
  if (s.error_flag || s.input_kind != 0) return;
  if (!open_named_instructions(session)) {
    s.error_flag = true;
    return;
  }
  read_open_instructions(session);
}

void new_fourier_input(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  // A cancel left by an earlier command (an Open given up) must not throw away the instructions just accepted.
  s.cancelled = false;
  Densovue_Dialogs::instruction_dialog(session);
  M::draw_title_picture();
  if (s.cancelled) return;
  // Accepted, the new instructions are work of the user's until their file is written.
  s.modified = true;
  if (!s.work_dir.empty()) K::IOsDirChange(s.work_dir);
  K::init_err_kit();
  const size_t dot = s.code.find('.');
  s.input_file = dot == std::string::npos ? s.code + ".inp" : s.code.substr(0, dot + 1) + "inp";
  s.input_kind = 0;
  Densovue_Input_File::write_fourier_input(session);
  if (s.error_flag || s.cancelled) return;
  M::show_current_file(s.input_file);
  for (int command : {M::Menu_Edit, M::Menu_Calculations, M::Cmd_Fourier_Program})
    K::WMenuSetState(command, K::ItemEnabled, 1);
}

void load_fourier_input(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  // Without a job's folder (at the start, after a cancelled Open) the dialog opens where the user works, not at the
  // root of the file system.
  const std::string folder = vx::rt::trim(s.work_dir).empty() ? vx::rt::current_folder() : vx::rt::trim(s.work_dir);
  std::string chosen = folder + s.path_sep;
  chosen.resize(std::max<size_t>(chosen.size(), 512), ' ');
  K::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", K::PromptOn | K::DirChange, chosen, "Load Input File");
  bool stop = false;
  if (!confirmed()) {
    s.work_dir.clear();
    s.cancelled = true;
    stop = true;
  } else {
    // A file that cannot be taken or opened leaves the job loaded before as it was, whose start values the Open
    // gives the state only for the file it takes.
    const DS::Viewer_State kept_state = session.state;
    const DS::Fourier_Instructions kept_instructions = session.instructions;
    const DS::Density_Map kept_map = session.map;
    const DS::Display_State kept_display = session.display;
    auto keep_loaded_job = [&] {
      session.state = kept_state;
      session.state.error_flag = true;
      session.instructions = kept_instructions;
      session.map = kept_map;
      session.display = kept_display;
      // The chosen file's folder became the current one: the job's own is again.
      if (!vx::rt::trim(session.state.work_dir).empty()) K::IOsDirChange(session.state.work_dir);
      K::init_err_kit();
    };
    M::init_viewer_state(session);
    M::init_display_state(session);
    s.code = vx::rt::trim(vx::rt::adjustl(chosen));
    take_file_name(session);
    if (s.error_flag) {
      keep_loaded_job();
      stop = true;
    } else {
      K::IOsDirChange(s.work_dir);
      K::init_err_kit();
      bool opened = true;
      switch (s.input_kind) {
        case 0: opened = open_named_instructions(session); break;
        case 1:
          if (!(opened = open_unit(Binary_Unit, s.binary_file, true))) error_box(session, "Error opening the binary file");
          break;
        default:
          if (!(opened = open_unit(Text_Map_Unit, s.text_map_file, false)))
            error_box(session, s.input_kind == 2 ? "Error opening the ASC file" : "Error opening the MAP file");
          break;
      }
      stop = !opened;
      if (!opened) keep_loaded_job();
    }
  }
  M::draw_title_picture();
  if (stop || s.error_flag || s.cancelled) return;

  std::string shown;
  if (s.input_kind == 0) {
    read_open_instructions(session);
    shown = s.input_file;
  } else {
    // Each group's failure is shown and closes the unit.
    auto step = [&session](auto&& read) {
      if (session.state.error_flag) return false;
      Densovue_Window::show_failure(read());
      if (!session.state.error_flag) return true;
      vx::rt::close(Binary_Unit);
      return false;
    };
    if (s.input_kind == 1) {
      // The map names the files it was made from, its own among them (blank when a text map made it): the status
      // shows the file that was opened.
      const std::string opened = s.binary_file;
      if (!step([&session] { return MP::read_binary_map(session, Binary_Unit); }) || !step([&session] { return MP::allocate_density_map(session); }) ||
          !step([&session] { return MP::read_density_values(session, Binary_Unit); }) || !step([&session] { return MP::read_peak_list(session, Binary_Unit); }))
        return;
      shown = opened;
    } else {
      s.binary_file = companion_binary(s.text_map_file);
      // The text-map routines open the file by its name.
      vx::rt::close(Text_Map_Unit);
      Densovue_Window::show_failure(s.input_kind == 2 ? TM::check_ascii_map_file(session) : TM::read_ascii_map(session));
      if (s.error_flag) return;
      if (!open_unit(Binary_Unit, s.binary_file, true)) {
        error_box(session, "Error opening the binary file");
        return;
      }
      if (!step([&session] { return MP::read_binary_map(session, Binary_Unit); }) || !step([&session] { return MP::allocate_density_map(session); }) ||
          !step([&session] { return MP::read_density_values(session, Binary_Unit); }))
        return;
      shown = s.text_map_file;
    }
    K::WMenuSetState(M::Cmd_Fourier_Program, K::ItemEnabled, 0);
    K::WMenuSetState(M::Cmd_Plot, K::ItemEnabled, 1);
  }
  M::show_current_file(shown);
  K::WMenuSetState(M::Menu_Edit, K::ItemEnabled, 1);
  K::WMenuSetState(M::Menu_Calculations, K::ItemEnabled, 1);
}

void save_fourier_input(Densovue_Window::Session& session) { Densovue_Input_File::write_fourier_input(session); }

void print_fourier_file() {
  std::string chosen(512, ' ');
  K::WSelectFile("Fourier files|*.inp;*.out;*.fout|", K::PromptOn | K::AppendExt, chosen, "Print Fourier Files");
  if (!confirmed()) return;
  const std::string file = vx::rt::trim(chosen);
  if (file.empty()) return;
  K::WHardcopyOptionsText();
  if (!confirmed()) return;
  K::IGrHardcopyTextFile(file);
  if (K::Err_Kit) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  K::init_err_kit();
}

void read_map_file(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  switch (s.input_kind) {
    case 0:
      run_fourier_program(session);
      if (s.error_flag) return;
      s.binary_file = after_last_dot(s.input_file, "bin");
      break;
    case 2:
      s.binary_file = after_last_dot(s.text_map_file, "bin");
      Densovue_Window::show_failure(Densovue_Text_Maps::check_ascii_map_file(session));
      if (s.error_flag) return;
      break;
    case 3:
      s.binary_file = companion_binary(s.text_map_file);
      Densovue_Window::show_failure(Densovue_Text_Maps::read_ascii_map(session));
      if (s.error_flag) return;
      break;
    default: break;
  }
  if (!vx::rt::file_exists(s.binary_file)) {
    ORVL_GUI_Messages::Show_Error_Message(MP::Open_Failed);
    s.error_flag = true;
    return;
  }
  M::init_display_state(session);
  // The map names the files it was made from, its own among them: the status shows the file the user named.
  const std::string named = s.input_kind == 0 ? s.input_file : s.input_kind == 1 ? s.binary_file : s.text_map_file;
  const DS::Outcome read = MP::read_binary_map_file(session, s.binary_file);
  Densovue_Window::show_failure(read);
  if (read.failed) return;
  M::show_current_file(named);
  K::WMenuSetState(M::Cmd_Fourier_Program, K::ItemEnabled, s.input_kind != 0 ? 1 : 0);
  for (int c : {M::Cmd_Plot, M::Menu_Calculations, M::Menu_Edit, M::Cmd_Save, M::Cmd_Print_File})
    K::WMenuSetState(c, K::ItemEnabled, 1);
}

}  // namespace Densovue_Files
