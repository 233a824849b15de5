// A result or job file shown to the user in the kit's modal text editor, the same way in every window program.
#pragma once

#include <string>
#include <string_view>

namespace File_Viewer {

// The file in the modal editor under the given caption, the main window selected before and after; a name that is
// no regular file is told in an information box ("The file <name> does not exist!") and nothing is opened.
void view_file(const std::string& name, std::string_view caption);

}  // namespace File_Viewer
