// The plotting program's openers by name: a recent entry by its extension, and a buffer file's list of data files.
#pragma once

#include <string_view>

#include "rt/text.hpp"

// Above the data-file and profile-file openers, which note what they opened in the recent list below them all.
namespace vanex_file_openers {

// The buffer file last given to or chosen in Load_Buffer_File.
vx::rt::Text<256>& Buffer_File_Name();

// Opens a recent entry by its extension.
void Open_Recent_File(std::string_view name);
// Reads a buffer file (blank: the file dialog) and appends the data files it lists to the store.
void Load_Buffer_File(std::string_view name);

}  // namespace vanex_file_openers
