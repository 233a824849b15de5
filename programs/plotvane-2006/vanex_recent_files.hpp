// The plotting program's recent-file list: the core's list, and its save with the box that tells a failed write.
#pragma once

#include "core/vanex_recent_list.hpp"

namespace vanex_recent_files {

using vanex_recent_list::Add_Recent_File;
using vanex_recent_list::Load_Recent_Files;
using vanex_recent_list::Recent_Files_Path;
// The list to its file; a failed write is told in the error box.
void Save_Recent_Files();

}  // namespace vanex_recent_files
