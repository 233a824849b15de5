/*
 * Writes the status line of dialog 101 and turns its controls into program state. The field calls
 * name no dialog, so dialog 101 is selected before them.
 */
#include "Strucvue_Main_Dialog.hpp"

#include "kit/kit.hpp"
#include "Strucvue_Numbers.hpp"

namespace Strucvue_Main {

namespace K = vx::kit;

void show_status(std::string_view text) {
  K::WDialogSelect(Main_Dialog);
  K::WDialogPutString(Status_Field, text);
}

void show_file_name(Session& session) { show_status(session.state.scene_file_name.trimmed()); }

void apply_main_dialog(Session& session, bool& continuous_read) {
  K::WDialogSelect(Main_Dialog);
  int position = 1, on = 0;
  K::WDialogGetRadioButton(Mouse_Turn, position);
  K::WDialogGetCheckBox(Continuous_Box, on);
  session.state.mouse_mode = position;
  continuous_read = on != 0;
  if (continuous_read) {
    show_status("READ CONTINUOUS");
  } else {
    // Leaving continuous mode puts the file name back over the READ CONTINUOUS text.
    show_file_name(session);
  }
}

}  // namespace Strucvue_Main
