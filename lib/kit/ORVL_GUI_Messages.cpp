// The boxes and the information window are the kit's message box, child window and text editor.
#include "kit/ORVL_GUI_Messages.hpp"

#include <QLineEdit>

#include <string>

#include "kit/kit.hpp"
#include "kit/kit_internal.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace ORVL_GUI_Messages {

namespace K = vx::kit;

namespace {

// Shows messages and questions through the kit's message box, copies messages to an output unit on
// request, and keeps a running text in one information window. The message functions write to the
// unit only after their box; the question functions store their caption first and show the box
// under it. Write_Info_Window opens the information window on demand, and the handle and open flag
// carry it from call to call until Close_Info_Window resets them.
std::string caption_of(std::optional<std::string_view> caption) {
  vx::rt::Text<80> t = caption ? *caption : std::string_view();
  return t.trimmed();
}

void box(int buttons, int icon, std::string_view message, std::string_view title) {
  K::WMessageBox(buttons, icon, 1, vx::rt::trim(message), title);
}

}  // namespace

void Show_Info_Message(std::string_view message, std::optional<int> unit) {
  box(K::OkOnly, K::InformationIcon, message, "Information Message");
  if (!unit) return;
  vx::rt::write_line(*unit, " ");
  vx::rt::write_line(*unit, std::string(" ").append(vx::rt::trim(message)));
  vx::rt::write_line(*unit, " ");
}

void Show_Warning_Message(std::string_view message, std::optional<int> unit) {
  box(K::OkOnly, K::ExclamationIcon, message, "Warning Message");
  if (!unit) return;
  vx::rt::write_line(*unit, "****");
  vx::rt::write_line(*unit, std::string("**** WARNING: ").append(vx::rt::trim(message)));
  vx::rt::write_line(*unit, "****");
}

void Show_Error_Message(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                        std::optional<bool> fatal) {
  box(K::OkOnly, K::ExclamationIcon, message, "Error Message");
  if (!unit) return;
  vx::rt::write_line(*unit, "****");
  vx::rt::write_line(*unit, std::string("**** ERROR: ").append(vx::rt::trim(message)));
  vx::rt::write_line(*unit, "****");
  vx::rt::write_line(*unit, " ");
  if (routine) vx::rt::write_line(*unit, std::string("**** Subroutine: ").append(vx::rt::trim(*routine)));
  if (!fatal.value_or(false)) return;
  vx::rt::write_line(*unit, "");
  vx::rt::write_line(*unit, "**** The Program Will Stop Here.");
  // A fatal error must not look like success to whatever started the program.
  vx::rt::flush_all();
  vx::rt::stop(1);
}

void Ask_Question(std::string_view question, std::optional<std::string_view> caption) {
  Question_Caption = caption_of(caption);
  box(K::YesNo, K::QuestionIcon, question, Question_Caption.trimmed());
}

int Ask_Save_Modifications() {
  Question_Caption = caption_of("Unsaved Modifications");
  box(K::YesNoCancel, K::QuestionIcon, "Do you want to save the last modifications?", Question_Caption.trimmed());
  // Read straight after the box, because the code is that of the last box and a later one would
  // replace it.
  return K::WInfoDialog(K::ExitButtonCommon);
}

void Show_Stop_Message(std::string_view message, std::optional<std::string_view> caption) {
  Stop_Caption = caption_of(caption);
  box(K::YesNo, K::StopIcon, message, Stop_Caption.trimmed());
}

void Write_Info_Window(std::string_view text, std::optional<int> variant) {
  // Whichever window is current, not necessarily the main one; it is selected again at the end so
  // that the caller's next kit calls go where they went before.
  const int main_window = K::WInfoWindowCurrent();
  if (!Info_Window_Open) {
    // Multiplied before dividing, since 8 / 10 alone is 0 in integers: 1920 pixels give 1536. The
    // height is halved upwards, 1081 giving 541.
    const int width = K::WInfoScreen(1) * 8 / 10;
    const int height = (K::WInfoScreen(2) + 1) / 2;
    int handle = -1;
    // Beside or below its caller, shrunk to fit there: over the caller it would hide the buttons that ran it.
    K::WindowOpenChild(handle, "Info Window", width, height, K::WinFitBeside);
    // The line is dropped, but the open flag stays false, so the next call tries to open the
    // window again.
    if (handle < 0) return;
    // The variant counts only while the window is being opened; later calls append to the open
    // window whatever they pass.
    const int v = variant.value_or(0);
    if (v == 0 || v == 1) {
      K::WEditFile("", K::EditViewOnly);
      K::detail::Kit_Window* w = K::detail::window(handle);
      if (v == 0 && w && w->frame && w->editor) {
        // The entry line along the lower edge: nothing of the suite reads it.
        auto* holder = new QWidget();
        auto* lay = new QVBoxLayout(holder);
        lay->setContentsMargins(0, 0, 0, 0);
        // Taken out first, because setCentralWidget deletes the widget it replaces. The layout
        // makes the editor a child of holder, and the frame then owns holder with all it contains.
        QWidget* editor = w->frame->takeCentralWidget();
        lay->addWidget(editor);
        auto* entry = new QLineEdit(holder);
        entry->setObjectName("info_entry");
        lay->addWidget(entry);
        w->frame->setCentralWidget(holder);
      }
    }
    Info_Window_Handle = handle;
    Info_Window_Open = true;
  }
  // The editor calls below act on the current window, so the selection has to come before the
  // length is asked for.
  K::WindowSelect(Info_Window_Handle);
  std::string line = vx::rt::trim(text);
  line += "\r\n";
  // Length + 1 is the place after the last character: a text of 120 characters takes the new line
  // at position 121.
  K::WEditPutTextPart(line, K::WEditGetLength() + 1);
  K::WindowSelect(main_window);
}

// Does no harm when no window is open; after it the next Write_Info_Window starts a new, empty
// one.
void Close_Info_Window() {
  if (Info_Window_Open) K::WindowCloseChild(Info_Window_Handle);
  Info_Window_Handle = -1;
  Info_Window_Open = false;
}

}  // namespace ORVL_GUI_Messages
