#include "vanex_recent_list.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include "Staged_Output.hpp"
#include "vanex_configuration.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_text_lines.hpp"

namespace vanex_recent_list {

namespace W = vanex_shared_state;

void Add_Recent_File(std::string_view path) {
  const vx::rt::Text<200> entry{path};
  int g = 0;
  for (int i = 1; i <= 5; ++i)
    if (W::State().RecentFiles(i) == entry.view()) g = i;
  if (g == 1) return;
  auto files = W::State().RecentFiles;
  if (g == 0) {
    for (int i = 5; i >= 2; --i) files(i) = files(i - 1);
  } else {
    files(g) = files(1);
  }
  files(1) = entry;
  W::Take_Recent_Files(files);
}

std::string Recent_Files_Path() {
  const std::string folder = vanex_configuration::Settings_Folder();
  if (folder.empty()) return "";
  return folder + W::State().PathSep + vanex_configuration::Recent_Files_Name;
}

bool Write_Recent_Files() {
  const std::string path = Recent_Files_Path();
  if (path.empty() || !vanex_configuration::Make_Settings_Folder()) return true;
  std::vector<std::string> lines;
  for (int i = 1; i <= 5; ++i) lines.push_back(W::State().RecentFiles(i).trimmed());
  return Staged_Output::Write_Lines(path, lines).ok();
}

void Load_Recent_Files() {
  const std::string path = Recent_Files_Path();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return;
  std::string s;
  auto files = W::State().RecentFiles;
  for (int i = 1; i <= 5 && vanex_text_lines::Next_Line(in, s); ++i) files(i) = s;
  W::Take_Recent_Files(files);
}

}  // namespace vanex_recent_list
