// The plotting program's recent-file list and its file.
#pragma once

#include <string>
#include <string_view>

namespace vanex_recent_files {

// The path at the head of the recent-file list (a known entry exchanges places with entry 1).
void Add_Recent_File(std::string_view path);
// "plotvane.mlf" in the settings folder.
std::string Recent_Files_Path();
void Save_Recent_Files();
void Load_Recent_Files();

}  // namespace vanex_recent_files
