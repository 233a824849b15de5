// The kit's test seam: scripted answers for its dialogs, injected messages and input, screenshots, a recorder of started programs.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_records.hpp"

// Without the seam the real dialogs wait for the user. With it every dialog is still built and shown, then
// answered from the script; a dialog the script does not answer is cancelled and counted, so that no test waits.
namespace vx::kit::test {

// The file dialog's filter "desc|pat;pat|..." as the Qt filters it becomes.
std::vector<std::string> qt_filters(std::string_view kit_filter);

// Closes every window and dialog, empties the queue, the script and the records; switches the seam on.
void reset();
void answer(const Answer& a);
void answer_box(int code);
const Box_Record& last_box();
// Every box shown since the reset, answered or not, in the order shown.
const std::vector<Box_Record>& boxes();
const File_Dialog_Record& last_file_dialog();
int unanswered();

// Recording: every IOsCommand is noted; run false notes it only.
void record_commands(bool on, bool run = true);
const std::vector<Command_Record>& commands();

void inject(int itype, const Win_Message& msg);
// How many messages wait in the queue for the program's loop to take them.
size_t queued();
// Whether WMessageEnable has the kind switched on now: mouse moves, button releases and field changes; every other
// kind is always delivered.
bool message_enabled(int kind);
// Real input, as the user gives it: these go through the widgets and their Qt events.
void trigger_menu(int command);        // the menu's action
bool click_toolbar(int command);       // the toolbar's button; false when no button shows the command
// keys: MoveCtrl and MoveShift held with it; a move holds button (0 none).
void mouse(int handle, int kind, int button, int x, int y, int keys = 0);
void key(int handle, int key);
void close_window(int handle);         // the close box
void close_dialog(int dialog);
bool click_button(int dialog, int field);
// Types text into a field as key strokes; false when the field took none of it.
bool type_into(int dialog, int field, std::string_view text);
// The focus leaves one field for another.
void move_focus(int dialog, int from, int to);
// Serves Qt's events until nothing is pending.
void settle();

QWidget* window_widget(int handle);
QWidget* area_widget(int handle);
QWidget* field_widget(int dialog, int field);
QWidget* dialog_widget(int dialog);
QWidget* status_part(int part);
int paint_count(int handle);
QImage grab(QWidget* w);
// What was drawn on a target since it was last cleared, and its picture.
const std::vector<Primitive_Record>& primitives(int kind, int id);
// The printer's pages go to this PDF file instead of a printer (blank: the system's default printer again).
void printer_file(std::string_view pdf);
QImage picture(int kind, int id);

// ---- windows' own bars, wheel steps ---------------------------------------------------------------------------
// The command of one window's menu item or toolbar button (handle 0 the main window; as the user chooses it).
void trigger_menu(int command, int handle);
// The pointer brought onto a window's menu item: what the window's status bar then shows (blank: no help).
std::string hover_menu(int command, int handle);
bool click_toolbar(int command, int handle);
QWidget* status_part(int handle, int part);  // of a window's status bar (a pane: its window's)
QWidget* toolbar_button(int handle, int command);
// The picture a toolbar button of that text (tooltip, or menu words) is given: a drawing's name, "@program" for a
// launched program's badge, "program" for a text the kit does not know.
std::string toolbar_picture(std::string_view text);
// The names of the drawings built into the kit.
std::vector<std::string> toolbar_drawings();  // the button that shows the command in that window's toolbars
// Turns the wheel over a window's area by steps (positive forward, negative back) with the pointer at x, y.
void wheel(int handle, int steps, int x, int y);

// A window's record with its bars: the figures drawn (as primitives gives them), the texts of its status-bar parts
// and the states of its toolbar buttons, read from the widgets shown.
struct Status_Record {
  int part = 0;
  std::string text;
};
struct Button_Record {
  int place = 0;    // toolbar place, 1 to 4
  int command = 0;
  bool enabled = true;
  bool checked = false;  // shown pressed
};
struct Window_Record {
  std::vector<Primitive_Record> figures;
  std::vector<Status_Record> status;
  std::vector<Button_Record> buttons;
};
Window_Record window_record(int handle);

// ---- the 3-D model -------------------------------------------------------------------------------------------
// The current 3-D model as the store holds it: placed vertices, facets (their vertex numbers, material and option),
// the defined materials, and the capacities.
struct Model_Facet {
  std::vector<int> vertices;  // 1-based
  int material = 1;
  int option = 1;
};
struct Model_Store {
  std::vector<double> x, y, z;
  std::vector<Model_Facet> facets;
  std::vector<std::pair<int, int>> materials;  // (number, colour), by number
  int max_vertices = 0, max_facets = 0, max_objects = 0, objects = 0;
};
Model_Store model_store();

}  // namespace vx::kit::test
