// A text a person edited in the kit's editor window, kept before that window or the program goes.
#include "Edited_Text.hpp"

#include <sstream>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "Unsaved_Work.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace Edited_Text {

namespace K = vx::kit;

namespace {

// The kit's current window is the editor's while it is asked, and the one before it after.
struct Editor_Selected {
  int before;
  explicit Editor_Selected(int editor) : before(K::WInfoWindowCurrent()) { K::WindowSelect(editor); }
  ~Editor_Selected() { K::WindowSelect(before); }
  Editor_Selected(const Editor_Selected&) = delete;
  Editor_Selected& operator=(const Editor_Selected&) = delete;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool unsaved(int editor) {
  if (editor < 0) return false;
  const Editor_Selected selected(editor);
  return K::WEditModified();
}

bool save(int editor) {
  if (editor < 0) return false;
  const Editor_Selected selected(editor);
  std::string file = vx::rt::trim(K::WEditFileName());
  if (file.empty()) {
    vx::rt::Text<1024> chosen{};
    K::WSelectFile("Text files (*.*)|*.*|", K::SaveDialog | K::PromptOn, chosen, "Save the Text");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.blank()) return false;
    file = chosen.trimmed();
  }
  // Written whole or not at all: a disk that fills up leaves the file as it was.
  const vx::rt::IoStatus written = Staged_Output::Write_Lines(file, lines_of(K::WEditGetText()));
  if (!written.ok()) {
    ORVL_GUI_Messages::Show_Error_Message("Unable to write the file " + file + ": " + Staged_Output::Cause(written));
    return false;
  }
  K::WEditMarkSaved(file);
  return true;
}

bool may_close(int editor) {
  return Unsaved_Work::may_leave(
      unsaved(editor), [] { return ORVL_GUI_Messages::Ask_Save_Modifications(); }, [editor] { return save(editor); });
}

}  // namespace Edited_Text
