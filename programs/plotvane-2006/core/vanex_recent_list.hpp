// The plotting program's recent-file list and its file in the settings folder.
#pragma once

#include <string>
#include <string_view>

namespace vanex_recent_list {

// The path at the head of the recent-file list (a known entry exchanges places with entry 1).
void Add_Recent_File(std::string_view path);
// "plotvane.mlf" in the settings folder; blank when there is no settings folder.
std::string Recent_Files_Path();
// The list to its file, written whole or not at all; false only when a write was tried and failed (no settings
// folder, or one that cannot be made, is not a failure: the list is simply not kept).
bool Write_Recent_Files();
// The list from its file, up to five lines; a missing or unreadable file leaves the list as it is.
void Load_Recent_Files();

}  // namespace vanex_recent_list
