// The common dialogs: message boxes and their common exit code, file, folder and colour choice, help files; and the
// test seam's script of answers.
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace vx::kit {
namespace detail {

// Runs the modal dialogs for messages, files, folders and colours, and leaves their outcome in the
// shared exit code, where 0 means cancelled or failed. The dialog functions ask take_answer first:
// in scripted mode it supplies a prepared answer and the dialog does not wait for a user,
// otherwise the Qt dialog runs. Answers are used strictly in order, and one of another kind stays
// at the front of the queue while the dialog counts as unanswered and cancelled. The test
// functions fill that queue and read back what the dialogs recorded.
bool take_answer(test::Answer_Kind kind, test::Answer& a) {
  Kit_State& s = S();
  if (!s.scripted) return false;
  if (!s.answers.empty() && s.answers.front().kind == kind) {
    a = s.answers.front();
    s.answers.pop_front();
    return true;
  }
  ++s.unanswered;
  a = test::Answer{};
  a.kind = kind;
  a.code = 0;  // an unanswered dialog is cancelled
  return true;
}

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The programs end lines of a box's text with a carriage return.
QString box_text(std::string_view s) {
  QString t = q(vx::rt::trim(s));
  // The pair is replaced first; otherwise its carriage return would become a second line break.
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

// Stores a result in the caller's text only when it fits whole: a cut name would name another file.
bool put_result(vx::rt::TextRef out, const std::string& value) {
  if (static_cast<int>(value.size()) > out.size()) {
    fail(ErrTooLong, "The chosen name is longer than " + std::to_string(out.size()) + " characters");
    return false;
  }
  out = value;
  return true;
}

// "*.pcr" gives ".pcr"; patterns without one plain extension give nothing.
std::string extension_of(const std::string& qt_filter) {
  const auto open = qt_filter.rfind('(');
  if (open == std::string::npos) return {};
  std::string first = qt_filter.substr(open + 1);
  first = first.substr(0, first.find_first_of(" )"));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return {};
  const std::string ext = first.substr(1);
  if (ext.find_first_of("*?[") != std::string::npos) return {};
  return ext;
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace test {

// Turns pairs of description and patterns, divided by bars, into Qt's form: "Text|*.txt;*.dat|"
// becomes "Text (*.txt *.dat)". The order is kept, because WSelectFile uses a filter's position to
// find its extension.
std::vector<std::string> qt_filters(std::string_view kit_filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : kit_filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The text after the last bar counts even without a closing bar, unless it is blank.
  if (!vx::rt::trim(cur).empty()) parts.push_back(cur);
  std::vector<std::string> out;
  // Steps through whole pairs, so a description without patterns at the end is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string desc = vx::rt::trim(vx::rt::adjustl(parts[i]));
    // The kit's descriptions often name their patterns already: Qt reads them from the last parentheses.
    if (!desc.empty() && desc.back() == ')') {
      const auto open = desc.rfind('(');
      if (open != std::string::npos) desc = vx::rt::trim(desc.substr(0, open));
    }
    std::string pats;
    std::string p;
    auto flush = [&]() {
      const std::string t = vx::rt::trim(vx::rt::adjustl(p));
      if (t.empty()) return;
      if (!pats.empty()) pats += ' ';
      pats += t;
      p.clear();
    };
    for (char c : parts[i + 1]) {
      if (c == ';' || c == ',') {
        flush();
      } else {
        p += c;
      }
    }
    // The last pattern has no separator after it and is added here.
    flush();
    // A pair with blank patterns matches all files.
    if (pats.empty()) pats = '*';
    std::string shown = desc.empty() ? std::string("Files") : desc;
    shown.append(" (").append(pats).append(1, ')');
    out.push_back(shown);
  }
  if (out.empty()) out.push_back("All files (*)");
  return out;
}

// Puts the shared state back to a known start for a test and turns scripted mode on, so dialogs
// that follow take answers from the queue instead of waiting for a user.
void reset() {
  Kit_State& s = S();
  WInitialise();
  WindowClose();
  // The map holds plain pointers, so the timers are deleted before the map is cleared.
  for (auto& [id, t] : s.timers) delete t;
  s.timers.clear();
  s.queue.clear();
  s.deliver_move = s.deliver_up = s.deliver_changed = false;
  s.exit_common = s.exit_button = 0;
  s.scripted = true;
  s.answers.clear();
  s.last_box = {};
  s.boxes.clear();
  s.last_file_dialog = {};
  s.unanswered = 0;
  s.record_commands = false;
  s.run_commands = true;
  s.commands.clear();
  reset_graphics();
  reset_presentation();
  IPgContourLevels({});
  settle();
  // The queue is emptied a second time, so that events put there by the steps since the first
  // clearing do not reach the test.
  s.queue.clear();
  init_err_kit();
}

// Answers are added at the back and taken from the front, so a test gives them in the order its
// dialogs open.
void answer(const Answer& a) { S().answers.push_back(a); }
void answer_box(int code) {
  Answer a;
  a.kind = Answer_Kind::Box;
  a.code = code;
  answer(a);
}
const Box_Record& last_box() { return S().last_box; }
const std::vector<Box_Record>& boxes() { return S().boxes; }
const File_Dialog_Record& last_file_dialog() { return S().last_file_dialog; }
int unanswered() { return S().unanswered; }

}  // namespace test

// Leaves 1 for OK or Yes, 2 for No and 0 for Cancel in the exit code. An unknown button set gives
// a single OK.
void WMessageBox(int buttons, int icon, int default_button, std::string_view message, std::string_view title) {
  Kit_State& s = S();
  s.exit_common = 0;
  if (!WInitialise()) return;
  // Over the program's own window, as its dialogs are.
  QMessageBox box(box_parent());
  box.setWindowTitle(q(vx::rt::trim(title)));
  box.setText(box_text(message));
  box.setIcon(icon == ExclamationIcon ? QMessageBox::Warning
              : icon == QuestionIcon  ? QMessageBox::Question
              : icon == StopIcon      ? QMessageBox::Critical
                                      : QMessageBox::Information);
  std::vector<QMessageBox::StandardButton> order;
  if (buttons == YesNo) order = {QMessageBox::Yes, QMessageBox::No};
  else if (buttons == OkCancel) order = {QMessageBox::Ok, QMessageBox::Cancel};
  else if (buttons == YesNoCancel) order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
  else order = {QMessageBox::Ok};
  for (auto b : order) box.addButton(b);
  // Default buttons count from 1; a number outside the set picks the first.
  const size_t def = default_button >= 1 && default_button <= static_cast<int>(order.size())
                         ? static_cast<size_t>(default_button - 1)
                         : 0;
  box.setDefaultButton(order[def]);
  const bool has_cancel = std::find(order.begin(), order.end(), QMessageBox::Cancel) != order.end();
  // Escape means Cancel where there is one, otherwise the last button. Closing a Yes/No box
  // therefore counts as No and gives 2, and closing an OK box gives 1.
  box.setEscapeButton(has_cancel ? QMessageBox::Cancel : order.back());

  auto code_of = [&](QAbstractButton* b) {
    const auto sb = box.standardButton(b);
    return sb == QMessageBox::Ok || sb == QMessageBox::Yes ? 1 : sb == QMessageBox::No ? 2 : 0;
  };
  test::Answer a;
  if (take_answer(test::Answer_Kind::Box, a)) {
    // The box is shown without its own event loop, then recorded from the widget itself, so the
    // record holds what Qt really has.
    box.show();
    test::Box_Record& r = s.last_box;
    r = {};
    r.title = box.windowTitle().toStdString();
    r.text = box.text().toStdString();
    const auto ic = box.icon();
    r.icon = ic == QMessageBox::Warning    ? ExclamationIcon
             : ic == QMessageBox::Question ? QuestionIcon
             : ic == QMessageBox::Critical ? StopIcon
                                           : InformationIcon;
    // Qt marks shortcut letters with an ampersand, which is taken out so that tests compare plain
    // words.
    for (auto b : order) r.buttons.push_back(box.button(b)->text().remove('&').toStdString());
    if (box.defaultButton()) r.default_button = box.defaultButton()->text().remove('&').toStdString();
    s.boxes.push_back(r);
    // The scripted answer presses the button that gives its code; a code the box lacks is its escape.
    QAbstractButton* press = box.button(box.standardButton(box.escapeButton()));
    for (auto b : order) {
      // An unanswered Yes/No box has code 0, which neither button gives, so the escape button No
      // is pressed and the exit code becomes 2.
      if (code_of(box.button(b)) == a.code) press = box.button(b);
    }
    press->click();
    s.exit_common = code_of(press);
  } else {
    box.exec();
    s.exit_common = box.clickedButton() ? code_of(box.clickedButton()) : 0;
  }
  s.exit_button = s.exit_common;
}

// Opens or saves by the flags and writes the choice to the caller's text, which also proposes the
// starting folder and name. On cancel the text stays as it was and the exit code is 0.
void WSelectFile(std::string_view filter, int flags, vx::rt::TextRef file, std::string_view title) {
  Kit_State& s = S();
  s.exit_common = 0;
  if (!WInitialise()) return;
  const std::vector<std::string> filters = test::qt_filters(filter);
  QStringList qf;
  for (const auto& f : filters) qf << QString::fromStdString(f);
  // Choosing several files applies to opening; with the save flag it is switched off.
  const bool save = (flags & SaveDialog) != 0, multi = (flags & MultiFile) != 0 && !save;
  const std::string proposed = vx::rt::native(file.view());
  const std::filesystem::path pp(proposed);
  std::string folder = pp.has_parent_path() ? pp.parent_path().string() : vx::rt::current_folder();

  QStringList chosen;
  // Counts from 1, as scripted answers do.
  int filter_index = 1;
  bool ok = false;
  test::Answer a;
  if (take_answer(test::Answer_Kind::File, a)) {
    // A scripted answer records what the dialog would show without building it: a Qt file dialog and its folder
    // model cost more than the rest of most commands that ask for a file.
    test::File_Dialog_Record& r = s.last_file_dialog;
    r = {};
    r.title = q(vx::rt::trim(title)).toStdString();
    r.filters = filters;
    // Made absolute and cleaned, so a test sees the same form whether the proposed folder was
    // relative or not.
    r.folder = QDir(QDir::cleanPath(QString::fromStdString(folder))).absolutePath().toStdString();
    r.name = pp.filename().string();
    r.save = save;
    r.multi = multi;
    // An accepting code without a path is taken as a cancel, so the code below can rely on a first
    // file.
    ok = a.code != 0 && !a.paths.empty();
    for (const auto& p : a.paths) chosen << QString::fromStdString(p);
    filter_index = a.filter;
  } else {
    QFileDialog dlg(box_parent(), q(vx::rt::trim(title)));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setNameFilters(qf);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt asks before overwriting by default, so this is turned off unless the caller wants the
    // question.
    if (save && (flags & PromptOn) == 0) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDirectory(QString::fromStdString(folder));
    if (!proposed.empty()) dlg.selectFile(QString::fromStdString(pp.filename().string()));
    ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    chosen = dlg.selectedFiles();
    // A filter that is not found has index -1 and becomes 0, which the range test below rejects,
    // so no extension is added.
    filter_index = static_cast<int>(qf.indexOf(dlg.selectedNameFilter())) + 1;
  }
  if (!ok) return;

  if ((flags & AppendExt) != 0 && filter_index >= 1 && filter_index <= static_cast<int>(filters.size())) {
    const std::string ext = extension_of(filters[static_cast<size_t>(filter_index - 1)]);
    for (QString& c : chosen) {
      // A name that already has an extension keeps it, even if it differs from the filter's.
      if (ext.empty() || !QFileInfo(c).suffix().isEmpty()) continue;
      // A name typed with its dot but no extension ("model.") takes the extension after that dot.
      if (c.endsWith('.')) c.chop(1);
      c += QString::fromStdString(ext);
    }
  }
  const std::string first_folder = QFileInfo(chosen.front()).absolutePath().toStdString();
  std::string result;
  if (multi) {
    // Several files come back as the folder and then the bare names, divided by null characters:
    // a.txt and b.txt in /data take 5 + 1 + 5 + 1 + 5 = 17 characters. One file picked in this
    // mode has the same form.
    result = first_folder;
    for (const QString& c : chosen) result.append(1, '\0').append(QFileInfo(c).fileName().toStdString());
  } else {
    result = QFileInfo(chosen.front()).absoluteFilePath().toStdString();
  }
  // The name is stored before the folder changes, so a result that does not fit leaves the current
  // folder alone.
  if (!put_result(file, result)) return;
  // A failed change of folder is reported, but the file is already chosen and the exit code still
  // becomes 1.
  if ((flags & DirChange) != 0 && !vx::rt::set_current_folder(first_folder)) {
    fail(ErrFileIo, "Cannot change to the folder " + first_folder);
  }
  s.exit_common = 1;
}

void WSelectDir(int flags, vx::rt::TextRef dir, std::string_view title) {
  Kit_State& s = S();
  s.exit_common = 0;
  if (!WInitialise()) return;
  QFileDialog dlg(box_parent(), q(vx::rt::trim(title)));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  const std::string start = vx::rt::native(dir.view());
  // The caller's text is the starting folder; when it is empty the current folder is used.
  dlg.setDirectory(QString::fromStdString(start.empty() ? vx::rt::current_folder() : start));
  std::string chosen;
  test::Answer a;
  if (take_answer(test::Answer_Kind::Dir, a)) {
    dlg.show();
    s.last_file_dialog = {};
    s.last_file_dialog.title = dlg.windowTitle().toStdString();
    s.last_file_dialog.folder = dlg.directory().absolutePath().toStdString();
    dlg.reject();
    // The exit code is still 0 from the start of the call, so leaving here reports a cancel.
    if (a.code == 0 || a.paths.empty()) return;
    chosen = a.paths.front();
  } else {
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    chosen = dlg.selectedFiles().front().toStdString();
  }
  // A missing folder is refused, or with the create flag offered for making. In scripted mode this
  // question takes a box answer of its own, queued after the folder's.
  if (!vx::rt::directory_exists(chosen)) {
    if ((flags & DirCreate) == 0) {
      fail(ErrFileIo, "The folder " + chosen + " does not exist");
      return;
    }
    WMessageBox(YesNo, QuestionIcon, 1, "The folder " + chosen + " does not exist.\rCreate it?", "Select Directory");
    if (s.exit_common != 1) {
      s.exit_common = 0;
      return;
    }
    // The question's Yes has set the code to 1. It goes back to 0 so that a failure in the steps
    // below is not reported as success.
    s.exit_common = 0;
    if (!vx::rt::make_directory(chosen)) {
      fail(ErrFileIo, "Cannot make the folder " + chosen);
      return;
    }
  }
  if (!put_result(dir, chosen)) return;
  if ((flags & DirChange) != 0 && !vx::rt::set_current_folder(chosen)) {
    fail(ErrFileIo, "Cannot change to the folder " + chosen);
    return;
  }
  s.exit_common = 1;
}

// The colour passed in is the one the dialog starts with, and it is left unchanged on cancel.
void WSelectColour(int& colour) {
  Kit_State& s = S();
  s.exit_common = 0;
  if (!WInitialise()) return;
  QColorDialog dlg(colour_of(colour), box_parent());
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  test::Answer a;
  if (take_answer(test::Answer_Kind::Colour, a)) {
    dlg.show();
    if (a.code != 0) dlg.setCurrentColor(colour_of(a.colour));
    const bool ok = a.code != 0;
    dlg.reject();
    if (!ok) return;
    // The current colour is read here because the scripted dialog was closed by rejecting it, and
    // a rejected dialog has no selected colour.
    colour = rgb_of(dlg.currentColor());
  } else {
    if (dlg.exec() != QDialog::Accepted) return;
    colour = rgb_of(dlg.selectedColor());
  }
  s.exit_common = 1;
}

// Opens the file in the named browser, or through xdg-open when the name is blank. A missing file
// is reported and nothing is started.
void WHelpFile(std::string_view file, std::string_view browser) {
  const std::string f = vx::rt::native(file);
  if (!vx::rt::file_exists(f)) {
    fail(ErrFileIo, "No help file " + f);
    return;
  }
  const std::string b = vx::rt::trim(browser);
  IOsCommand(b.empty() ? "xdg-open" : b, {f}, ProcHidden);
}

}  // namespace vx::kit
