// The Load command: the control file chosen in a file dialog, its scan and the data file beside it or chosen.
#pragma once

#include <string>
#include <string_view>

namespace Vardexw_Selection {

// Load in the normal mode, the control-file dialog opening in working_folder, which becomes the chosen file's folder
// (separator: the system's): true when the user cancelled one of the two dialogs (no job to run).
bool Select_Job_Files(char separator, std::string& working_folder);
// The data file of pattern 1 beside the job's control file (the usual extensions in turn), else chosen in the data
// file dialog; false when that dialog was cancelled (the name and extension are then blank).
bool Settle_Data_File(char separator);
// The data file named on the command line: name and extension, when name + extension or name + ".int" exists.
bool Take_Data_Argument(std::string_view argument);

}  // namespace Vardexw_Selection
