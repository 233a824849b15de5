// The plotting program's recent-file list with its file, the opening of a recent entry, and the loading of buffer files that list data files.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.hpp"

namespace vanex_recent_files {

// The buffer file last given to or chosen in Load_Buffer_File.
inline vx::rt::Text<256> Buffer_File_Name{};

// The path at the head of the recent-file list (a known entry exchanges places with entry 1).
void Add_Recent_File(std::string_view path);
// "plotvane.mlf" in the settings folder.
std::string Recent_Files_Path();
void Save_Recent_Files();
void Load_Recent_Files();
// Opens a recent entry by its extension.
void Open_Recent_File(std::string_view name);
// Reads a buffer file (blank: the file dialog) and appends the data files it lists to the store.
void Load_Buffer_File(std::string_view name);

}  // namespace vanex_recent_files
