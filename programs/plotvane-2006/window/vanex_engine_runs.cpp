#include "window/vanex_engine_runs.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "Command_Words.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_prf_reader.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_initialize.hpp"

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace I = vanex_initialize;
namespace fs = std::filesystem;
using ORVL_GUI_Messages::Show_Error_Message;
using vx::rt::trim;

// The checks read short lines only: a longer line is kept to this many characters and the rest skipped, so a binary
// file or one of a single huge line is scanned without holding it.
constexpr std::size_t Line_Keep = 256;

bool next_line(std::istream& in, std::string& line) {
  line.clear();
  if (!in) return false;
  int c = 0;
  bool any = false;
  while ((c = in.get()) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < Line_Keep) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// The first value of a list line as an integer; nothing when it is not one.
std::optional<int> first_integer(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  std::size_t j = line.find_first_of(" \t,/", i);
  const std::string word = line.substr(i, j == std::string::npos ? std::string::npos : j - i);
  std::size_t k = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  if (k >= word.size() || word.size() - k > 9) return std::nullopt;
  for (std::size_t p = k; p < word.size(); ++p)
    if (!std::isdigit(static_cast<unsigned char>(word[p]))) return std::nullopt;
  return std::atoi(word.c_str());
}

// Everything after the last folder separator (either kind on Windows names typed by hand).
std::string without_folder(const std::string& name) {
  const std::size_t s = name.find_last_of(std::string(1, W::State().PathSep));
  return s == std::string::npos ? name : name.substr(s + 1);
}

// The position of the extension's "." within the file name itself; npos when the name has no extension.
std::size_t extension_dot(const std::string& name) {
  const std::size_t s = name.find_last_of(W::State().PathSep);
  const std::size_t d = name.find_last_of('.');
  if (d == std::string::npos || (s != std::string::npos && d < s)) return std::string::npos;
  return d;
}

// A profile file's modification time, to tell a file the run wrote from one an earlier run left.
std::optional<fs::file_time_type> stamp(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const fs::file_time_type t = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return t;
}

void add_words(std::vector<std::string>& to, std::string_view text) {
  for (std::string& w : Command_Words::split(text)) to.push_back(std::move(w));
}

// Program and arguments from the prefix's words followed by the parts; blank parts are not arguments.
Program_Line build_line(std::string_view console_prefix, std::initializer_list<std::string> parts) {
  std::vector<std::string> words;
  add_words(words, console_prefix);
  for (const std::string& p : parts)
    if (!trim(p).empty()) words.push_back(trim(p));
  Program_Line line;
  if (words.empty()) return line;
  line.program = words.front();
  line.args.assign(words.begin() + 1, words.end());
  return line;
}

// Starts the line and waits; false (after saying so) when it could not be started.
bool run_waiting(const Program_Line& line) {
  if (line.program.empty() || K::IOsCommand(line.program, line.args, K::ProcBlocked) == -1) {
    K::WInfoError();
    Show_Error_Message("Unable to start " + line.program);
    return false;
  }
  return true;
}

// Reads the profile file into a new slot, unless the run did not write it. ierr 0 on success.
void read_result(const std::string& file, const std::optional<fs::file_time_type>& before, bool set_labels,
                 int& ierr) {
  ierr = -1;
  const std::optional<fs::file_time_type> after = stamp(file);
  if (after && before && *after == *before) {
    Show_Error_Message("PRF File not updated by the run");
    return;
  }
  if (!P::Add_Profile_Slot()) {
    Show_Error_Message(P::Max_Profiles_Message);
    return;
  }
  const int slot = P::Store().nperfiles;
  bool failed = true;
  vx::rt::Text<256> message;
  P::Diffraction_Pattern read;
  P::Profile_Info read_info;
  vanex_prf_reader::Read_Prf_File(file, read, read_info, failed, message);
  P::Store_Profile(slot, std::move(read), std::move(read_info));
  if (set_labels) {
    // Profile files spell the angle "2Theta"; the window's x-space word is "2theta".
    const std::string var = P::Pattern(slot).scat_var.trimmed();
    vanex_xspace::Set_Axis_Labels(vx::rt::upper(var) == "2THETA" ? "2theta" : var, "PRF");
  }
  if (failed) {
    Show_Error_Message(message.view().substr(0, 8) == "ERROR 00" ? "PRF File not found" : "Unknown PRF Format");
    P::Drop_Profile_Slot();
    return;
  }
  ierr = 0;
}

}  // namespace

Control_Data_Need Control_File_Data_Need(std::string_view control_file) {
  std::ifstream in{std::string(control_file), std::ios::binary};
  if (!in) return Control_Data_Need::Unreadable;
  std::string line;
  for (int n = 1; n <= 4 && next_line(in, line); ++n)
    if (line.find("NPATT") != std::string::npos) return Control_Data_Need::None;
  in.clear();
  in.seekg(0);
  for (int n = 1; n <= 6 && next_line(in, line); ++n) {
    if (line.find("!Job") == std::string::npos) continue;
    std::string values;
    if (!next_line(in, values)) break;
    const std::optional<int> job = first_integer(values);
    if (job && (std::abs(*job) == 2 || std::abs(*job) == 3)) return Control_Data_Need::None;
  }
  return Control_Data_Need::Search;
}

Program_Line Engine_Command(std::string_view engine_exe, std::string_view console_prefix, std::string_view base,
                            std::string_view data) {
  const std::string exe = trim(engine_exe);
  if (exe.rfind("vardexw", 0) == 0) return build_line("", {exe, std::string(base), std::string(data)});
  return build_line(console_prefix, {exe, std::string(base), std::string(data), "lprompt"});
}

Program_Line Pdf_Command(std::string_view console_prefix, std::string_view engine_folder, char separator,
                         std::string_view program, std::string_view file) {
  const std::string folder = trim(engine_folder);
  std::string path = trim(program);
  if (!folder.empty()) path = std::string(folder).append(1, separator).append(path);
  return build_line(console_prefix, {path, std::string(file), "calcp"});
}

void Run_Engine_Job(int& ierr) {
  // Until the engine has run, a Cancel, a file that does not read or an engine that does not start leaves the
  // profiles shown as they were.
  ierr = 1;
  vx::rt::Text<512> chosen = I::State().Current_Control_File;
  K::WSelectFile("Input PCR File|*.pcr;*.new|", K::PromptOn | K::DirChange | K::AppendExt, chosen, "Vardex Program");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) return;
  const std::string control = chosen.trimmed();

  const Control_Data_Need need = Control_File_Data_Need(control);
  if (need == Control_Data_Need::Unreadable) {
    Show_Error_Message("Unable to read the control file " + control);
    return;
  }

  const std::size_t dot = extension_dot(control);
  const std::string code = dot == std::string::npos ? control : control.substr(0, dot);
  if (dot != std::string::npos) {
    const std::string ext = control.substr(dot);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos)
      K::IOsCopyFile(control, code + ".pcr");
  }

  std::string data;
  if (need == Control_Data_Need::Search) {
    if (vx::rt::file_exists(code + ".dat")) {
      data = code;
      I::Set_Current_Data_File(code + ".dat");
    } else if (vx::rt::file_exists(code + ".int")) {
      data = code;
      I::Set_Current_Data_File(code + ".int");
    } else {
      vx::rt::Text<512> data_file = I::State().Current_Data_File;
      K::WSelectFile("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                     K::PromptOn | K::DirChange | K::AppendExt, data_file, "Vardex Program");
      if (K::WInfoDialog(K::ExitButtonCommon) != 1 || data_file.trimmed().empty()) return;
      data = data_file.trimmed();
      I::Set_Current_Data_File(data);
    }
  }

  // The engine runs in the current folder, which the file dialog made the control file's.
  const std::string base = without_folder(code);
  data = without_folder(data);
  I::Set_Current_Control_File(base + ".pcr");

  const std::string prf = base + ".prf", prf_1 = base + "_1.prf";
  const std::optional<fs::file_time_type> before = stamp(prf), before_1 = stamp(prf_1);
  const vanex_preferences::Plot_Preferences& env = vanex_preferences::Preferences();
  if (!run_waiting(Engine_Command(env.engine_program.view(), env.console_prefix.view(), base, data))) return;
  // The run's profile is read into an emptied store.
  vanex_window_calls::Set_Mode_None();
  // The file this run wrote, when an older one of the other name lies beside it; else code.prf as long as it exists.
  auto renewed = [](const std::string& f, const std::optional<fs::file_time_type>& b) {
    const std::optional<fs::file_time_type> a = stamp(f);
    return a && (!b || *a != *b);
  };
  if (renewed(prf, before) || (!renewed(prf_1, before_1) && vx::rt::file_exists(prf)))
    read_result(prf, before, false, ierr);
  else
    read_result(prf_1, before_1, false, ierr);
}

void Run_Pdf_Calculation(vx::rt::TextRef file, int& ierr) {
  ierr = -1;
  const std::string name = without_folder(file.trimmed());
  file = name;
  const std::size_t dot = extension_dot(name);
  const std::string prf = (dot == std::string::npos ? name : name.substr(0, dot)) + ".prf";
  const std::optional<fs::file_time_type> before = stamp(prf);
  const vanex_preferences::Plot_Preferences& env = vanex_preferences::Preferences();
  if (!run_waiting(Pdf_Command(env.console_prefix.view(), env.vardex_path.view(), W::State().PathSep,
                               I::State().Viduv_Programs(12).view(), name)))
    return;
  read_result(prf, before, true, ierr);
}

}  // namespace vanex_dialogs
