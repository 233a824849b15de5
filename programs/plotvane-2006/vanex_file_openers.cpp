#include "vanex_file_openers.hpp"

#include <filesystem>
#include <fstream>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "core/vanex_text_lines.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "vanex_data_files.hpp"
#include "vanex_io_files.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"

namespace vanex_file_openers {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace DP = ORVL_Diffraction_Patterns;
using ORVL_GUI_Messages::Show_Error_Message;
using vanex_recent_files::Add_Recent_File;

namespace {
constexpr char CR = '\r';

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
}  // namespace

void Open_Recent_File(std::string_view name) {
  const std::string n = vx::rt::trim(name);
  if (n.empty()) {
    Show_Error_Message("Bad name: len_trim=0");
    return;
  }
  const size_t dot = n.rfind('.');
  if (dot == std::string::npos) {
    Show_Error_Message("Bad name: without extension");
    return;
  }
  const std::string ext = n.substr(dot);
  if (ext == ".buf" || ext == ".BUF") {
    Load_Buffer_File(n);
  } else if (ext == ".dat" || ext == ".DAT" || ext == ".xy" || ext == ".XY" || ext == ".xys" || ext == ".XYS" ||
             ext == ".bac" || ext == ".BAC" || ext == ".gss" || ext == ".GSS") {
    vanex_data_files::Open_Data_Files(n);
  } else if (ext == ".prf" || ext == ".PRF") {
    vanex_io_files::Open_Prf_File(n);
  } else {
    Show_Error_Message("Unknown file extension ");
  }
}

void Load_Buffer_File(std::string_view name) {
  Buffer_File_Name() = name;
  if (Buffer_File_Name().blank()) {
    K::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, Buffer_File_Name(), "Load Buffer Data File");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  }
  const std::string buffer = Buffer_File_Name().trimmed();
  if (!vx::rt::file_exists(buffer)) {
    K::WMessageBox(K::OkCancel, K::StopIcon, 2, "File doesn't exist...", "File doesn't exist");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  }
  Add_Recent_File(buffer);
  vanex_window_calls::Update_Recent_Files_Menu();
  if (!vanex_data_files::Ask_Data_Format()) return;
  const std::string_view word = vanex_data_files::Format_Word(vanex_data_files::Format_Index());
  const size_t sep = buffer.rfind(W::State().PathSep);
  const std::string buffer_folder = sep == std::string::npos ? "" : buffer.substr(0, sep);

  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(buffer, ec)) in.open(buffer, std::ios::binary);
  if (!in.is_open()) {
    Show_Error_Message("Unable to read buffer file ");
    return;
  }
  const int n_before = P::Store().nperfiles;

  // The header: comments and titles, up to the first other line; that line starts the list.
  std::string s;
  bool have = vanex_text_lines::Next_Line(in, s);
  while (have) {
    const std::string h = vx::rt::adjustl(s);
    if (vx::rt::len_trim(h) == 0) break;
    if (h[0] == '!' || h[0] == '#') {
      have = vanex_text_lines::Next_Line(in, s);
      continue;
    }
    if (starts_with(h, "COMMENT")) {
      vanex_preferences::Preferences().multi_plot_title = h.size() > 8 ? h.substr(8) : "";
    } else if (starts_with(h, "TITLE")) {
      vanex_preferences::Preferences().multi_plot_title = h.size() > 6 ? h.substr(6) : "";
    } else {
      break;
    }
    have = vanex_text_lines::Next_Line(in, s);
  }

  // The list, to the first blank line. Each line is read whole, so a long path reads back as it was written.
  for (; have && vx::rt::len_trim(s) > 0; have = vanex_text_lines::Next_Line(in, s)) {
    if (P::Store().nperfiles >= P::Max_Profiles) {
      Show_Error_Message(P::Max_Profiles_Message);
      return;
    }
    ++P::Store().nperfiles;
    const int k = P::Store().nperfiles;
    std::string folder, file, path;
    const std::string entry = vx::rt::trim(s);
    const size_t line_sep = entry.rfind(W::State().PathSep);
    if (line_sep != std::string::npos) {
      path = entry;
      folder = entry.substr(0, line_sep);
      file = vx::rt::trim(vx::rt::adjustl(entry.substr(line_sep + 1)));
    } else {
      file = vx::rt::trim(vx::rt::adjustl(entry));
      // A buffer named without its folder lists files of the current folder, not of the root.
      path = buffer_folder.empty() ? file : buffer_folder + W::State().PathSep + file;
    }
    vx::rt::write(6, "(a,a)", " Reading file: ", path);
    P::Diffraction_Pattern& pat = P::Pattern(k);
    P::Clear_Pattern(pat);
    DP::Read_Pattern(path, pat, word);
    if (DP::pattern_error) {
      Show_Error_Message("ERROR Opening file: " + file + CR + DP::pattern_error_text.trimmed());
      // Only what this buffer brought is given up.
      P::Store().nperfiles = n_before;
      break;
    }
    const int comm = vx::rt::index(pat.title.view(), "COMM");
    if (comm > 0) pat.title = vx::rt::adjustl(pat.title.view().substr(static_cast<size_t>(comm + 3)));
    DP::Purge_Pattern(pat, "DATA");
    if (pat.npts != pat.x.size()) P::Trim_Pattern_Arrays(pat);
    P::Profile_Info& info = P::Info(k);
    P::Clear_Profile_Info(info);
    info.file_name = file;
    info.folder = folder;
    info.kind = "DATA";
    info.refl_code.allocate(0);
    info.refl_phase.allocate(0);
    info.refl_pos.allocate(0);
    info.refl_label.allocate(0);
    W::State().Show_Calculated(k) = false;
    bool err = false;
    vx::rt::Text<200> msg;
    vanex_xspace::Merge_Profile_Xspace(pat, info, err, msg);
    if (err) {
      Show_Error_Message(msg.trimmed());
      P::Drop_Profile_Slot();
    }
  }
  W::State().Uniform_Profiles = n_before == 0 && P::Store().nperfiles >= 2;
}

vx::rt::Text<256>& Buffer_File_Name() {
  static vx::rt::Text<256> value{};
  return value;
}

}  // namespace vanex_file_openers
