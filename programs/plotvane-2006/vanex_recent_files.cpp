/*
 * Turns a false result of the core's list writer into an error box.
 */
#include "vanex_recent_files.hpp"

#include "kit/ORVL_GUI_Messages.hpp"

namespace vanex_recent_files {

void Save_Recent_Files() {
  if (!vanex_recent_list::Write_Recent_Files()) ORVL_GUI_Messages::Show_Error_Message("Unable to write setting file");
}

}  // namespace vanex_recent_files
