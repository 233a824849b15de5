#include "vanex_run_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/system.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"

namespace vanex_run_files {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace IR = ORVL_Instrument_Runs;

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// The program from the absolute folders of PATH, so that nothing in the working folder is started.
std::string Resolve_Program(const std::string& word) {
  if (word.find('/') != std::string::npos) return word.front() == '/' ? word : std::string();
  const std::string path = vx::rt::get_environment_variable("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/" + word;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

}  // namespace

std::string Private_Folder(bool& made) {
  made = false;
  const std::string folder = vx::rt::trim(IR::Temp_Directory.view()) + "plotvane_runs_" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) == 0) made = true;
  else if (errno != EEXIST) return std::string();
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return std::string();
  return folder + "/";
}

void Tidy(const Unpacked& u) {
  for (const std::string& f : u.files) ::unlink(f.c_str());
  if (u.folder_made) ::rmdir(u.folder.c_str());
}

Run_Read Read_Run(const std::string& path, std::string_view instrument, const std::string& name, std::string& message) {
  message.clear();
  IR::Powder_Numor num;
  IR::Reset_Instrm_Error();
  IR::Read_Powder_Numor(path, instrument, num);
  if (IR::Instrm_Error) {
    message = IR::Instrm_Error_Message.trimmed();
    return Run_Read::Unreadable;
  }
  if (P::Store().nperfiles >= P::Max_Profiles) {
    message = P::Max_Profiles_Message;
    return Run_Read::Full;
  }
  P::Set_Profile_Count(P::Store().nperfiles + 1);
  const int slot = P::Store().nperfiles;
  P::Diffraction_Pattern pat;
  vx::rt::Vec<IR::Powder_Numor> list(1);
  list(1) = num;
  const std::array<bool, 1> active{true};
  IR::Numors_To_Pattern(list, 1, active, pat);
  if (!(pat.xmin < pat.xmax)) message = "ERROR Opening file: " + path + "\rxmin value >= xmax value";
  else if (pat.npts < 1) message = "ERROR in file: " + path + "\rnpts<1";
  else if (pat.x.size() < pat.npts || !(pat.x(1) < pat.x(pat.npts)))
    message = "ERROR Opening file: " + path + "\rx(1)>=x(npts)";
  if (!message.empty()) {
    P::Drop_Profile_Slot();
    return Run_Read::Refused;
  }
  P::Trim_Pattern_Arrays(pat);
  P::Profile_Info info;
  info.file_name = name;
  info.folder = "";
  info.kind = "DATA";
  info.format_word = num.instrument.view();
  // A run carries no reflections: the arrays exist, empty.
  info.refl_code.allocate(0);
  info.refl_vk_index.allocate(0);
  info.refl_phase.allocate(0);
  info.refl_pos.allocate(0);
  info.refl_label.allocate(0);
  P::Store_Profile(slot, std::move(pat), std::move(info));
  return Run_Read::Read;
}

void Final_Steps() {
  if (P::Store().nperfiles < 1) return;
  P::Purge_Profile(P::Store().nperfiles, P::Store().nperfiles <= 20 ? "RIETV" : "DATA");
  W::Set_Uniform_Profiles(true);
}

bool Split_Run_Selection(std::string_view selection, char separator, std::string& folder,
                         std::vector<std::string>& names, std::string& first_path) {
  std::string s = vx::rt::trim(selection);
  if (!s.empty() && s.back() == '\0') s.pop_back();
  names.clear();
  if (s.empty()) return false;
  const std::size_t nul = s.find('\0');
  if (nul == std::string::npos) {
    first_path = s;
    const std::size_t sep = s.rfind(separator);
    folder = sep == std::string::npos ? std::string() : s.substr(0, sep);
    names.push_back(sep == std::string::npos ? s : s.substr(sep + 1));
  } else {
    folder = s.substr(0, nul);
    std::size_t start = nul + 1;
    while (start <= s.size()) {
      std::size_t end = s.find('\0', start);
      if (end == std::string::npos) end = s.size();
      if (end > start) names.push_back(s.substr(start, end - start));
      start = end + 1;
    }
    first_path = folder;
    if (!names.empty()) first_path.append(1, separator).append(names.front());
  }
  return !names.empty();
}

std::string Instrument_From_Path(std::string_view path, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  int separators = 0;
  const std::string p = vx::rt::trim(path);
  for (;;) {
    const std::size_t sep = p.find(separator, start);
    if (sep == std::string::npos || separators == 30) {
      parts.push_back(p.substr(start));
      break;
    }
    parts.push_back(p.substr(start, sep - start));
    start = sep + 1;
    ++separators;
  }
  // parts[0] stands before the first separator: the scan starts after it.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    const std::string c = parts[i].substr(0, 6);
    const bool cycle = parts[i].size() == 3 &&
                       std::all_of(parts[i].begin(), parts[i].end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
                       std::stoi(parts[i]) >= 1;
    if (c == "data" || c.rfind("data-1", 0) == 0 || cycle) return parts[i + 1].substr(0, 4);
  }
  return std::string();
}

Unpack_Call Unpack_Command(std::string_view archive_command, std::string_view label) {
  Unpack_Call call;
  std::vector<std::string> words = Words(archive_command);
  if (words.empty()) return call;
  call.program = Resolve_Program(words.front());
  call.args.assign(words.begin() + 1, words.end());
  const std::string base = std::filesystem::path(words.front()).filename().string();
  if (base == "gzip" && std::none_of(call.args.begin(), call.args.end(),
                                     [](const std::string& a) { return a == "-d" || a == "--decompress"; })) {
    call.args.insert(call.args.begin(), {"-d", "-f"});
  }
  call.args.push_back(vx::rt::trim(label));
  return call;
}

const std::vector<Instrument_Group>& Instrument_Catalogue() {
  static const std::vector<Instrument_Group>& catalogue = *new std::vector<Instrument_Group>{
      {"Diffraction (DIF)",
       {{"Powder Diffractometers", {"K3M", "P8T", "H6R", "N7", "V35", "NEPTO"}},
        {"Single-crystal Diffractometers",
         {"MANTRIX", "X6", "T4", "F62", "W27", "M84", "Q71", "CaduloWhimlak", "KASBINU"}}}},
      {"Large Scale Structures (LSS)",
       {{"Large-scale structure Diffractometers", {"R28", "B58", "J57", "VOKS-VII"}},
        {"Reflectometers", {"KolinBRUT", "S45", "TELUMA"}}}},
      {"Time of Flight (TOF / HR)",
       {{"Time of Flight Spectrometers", {"BX9", "HV3", "ZK2", "Y3", "CLAVO"}},
        {"High-resolution Spectometers", {"PT47", "GZ63", "WM29", "RE94", "UB38"}}}},
      {"Triple Axis (TAS)", {{"Three-axis Spectrometers", {"TQ7", "FW6", "KC85", "LY72", "CS51", "MJ60"}}, {" ", {}}}},
  };
  return catalogue;
}

}  // namespace vanex_run_files
