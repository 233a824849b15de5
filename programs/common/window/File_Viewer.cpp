// A result or job file shown to the user in the kit's modal text editor, the same way in every window program.
#include "File_Viewer.hpp"

#include <filesystem>
#include <system_error>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"

namespace File_Viewer {

void view_file(const std::string& name, std::string_view caption) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    ORVL_GUI_Messages::Show_Info_Message("The file " + name + " does not exist!");
    return;
  }
  vx::kit::WindowSelect(0);
  vx::kit::WEditFile(name, vx::kit::EditModal, caption);
  vx::kit::WindowSelect(0);
}

}  // namespace File_Viewer
