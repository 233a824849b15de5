// The launcher's session as its window keeps it: the settings read at start and written at exit or on request, and
// the window layer's write key to the session records of the core.
#pragma once

#include <functional>
#include <string_view>

#include "core/Suitebar_Settings.hpp"
#include "kit/kit.hpp"

namespace Suitebar_Settings {
// The window's own state beside the session: the built-in editor's window, the end of the loop, and the points
// where the tests look on.
struct Window_Values {
  int Editor_Window = -1;  // negative while none is open
  bool Exit_Flag = false;  // set by "&Exit": the loop ends after the command without a question
  // Called with the dialog's number once each of the launcher's dialogs is shown, before its first message is
  // taken: the tests fill its fields there as a user would.
  std::function<void(int)> Dialog_Shown;
  // Called after each message the loop handled (the tests look at the window there).
  std::function<void(int, const vx::kit::Win_Message&)> Message_Observer;
};
using Window_Store = vx::rt::Owned_State<Window_Values, Session_Access, ::Suitebar_Test_Access>;
}  // namespace Suitebar_Settings

namespace Suitebar_Settings {

// The window layer is the one writer of the session and of its own state: its modules change them through these,
// which hold the write key (defined in Suitebar_Session.cpp).
Session_Values& session();
Window_Values& window_state();

// The defaults of the system the kit reports (tag, separator, VARDEX, HOME), before any file is read.
void set_default_settings();
// The defaults, then tvx.set when it exists; the folders derived from the suite folder; the PDF viewer handed on.
void read_viduv_settings();
// Writes tvx.set with the current folder as the last directory, through a work file renamed over the old one.
// A caller tag beginning with "dialog_box" gets the confirmation box after a successful write; a failure shows
// the error box (and says it on standard output) and leaves the old file. False when nothing was written.
bool write_viduv_settings(std::string_view caller);

}  // namespace Suitebar_Settings
