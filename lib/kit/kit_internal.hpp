// What the kit's sources share: the Qt widgets behind the handles, the message queue and the test seam's state.
#pragma once

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_records.hpp"

namespace vx::kit::detail {

void fail(int code, std::string_view message);
// The font of a WGrTextFont family (FontSans, FontSerif, FontMono) as the suite names it, the fonts its build
// installs (DejaVu); the system's own sans, serif or fixed font only where that family is missing, so that a machine
// whose default fixed font is another (or not fixed-pitch at all) lays out the fields the same.
QFont family_font(int family);
// A toolbar button's picture for the command its text (tooltip, else the menu's words) describes, size pixels square:
// one of the suite's drawings, a launched program's badge, or the picture of a program for a text it does not know.
QIcon toolbar_picture(const QString& text, int size);
// Where a new top-level window opens when the program gives no place: beside its parent (right, then below, then
// left), inside the screen; else on the right, narrowed to the room there when it holds two thirds of the window's
// width and all of its height; where none of those fits and `shrink_beside` asks for it, below or right of it shrunk
// to the room there (the larger room) while it keeps half its width and height; else below the parent's menu bar
// (shrunk to the screen if need be),
// so that no window opens over the menu of the one it came from, with a window manager or without one.
// `parent` is the parent's frame on the screen, `menu_bottom` the height of its title, menu and toolbars; a place
// beside it must also leave the bars in `keep_clear` (the program's other windows', and other programs') uncovered,
// and one over the parent stands below those of them that stand there.
// With `stand_clear` (the whole windows on the display, lowest first: a program's main window started from
// another's) the window first stands where it covers none of them, beside the parent or anywhere on the screen
// nearest to it; where there is no such place, at its own size, a few pixels below every window's bars, where it
// hides the least share of the windows shown, judged together with the next window of its size (which is left a
// place of its own where that hides less); only where no place at its own size is clear of the bars, lowered to
// the screen's edge while it keeps half its height.
void place_beside(QWidget* window, const QRect& parent, int menu_bottom, const std::vector<QRect>& keep_clear = {},
                  bool shrink_beside = false, const std::vector<QRect>& stand_clear = {});
// The menus and toolbars of the windows shown on the display, this program's and the others' (the kit's windows
// tell the height of their bars; a window that tells none is not known): a new window leaves them clear. Empty where
// the windows are not on an X server.
std::vector<QRect> desktop_bars();
// The window a box, a file dialog or a dialog without an owner opens over: the window the user last asked from
// (`Kit_State::asking_window`), else the main window, else the current window (a pane's window), the first of them
// shown; nullptr before the program has a window on the screen.
QWidget* box_parent();
// Centres a top-level window on the frame of another.
void centre_on(QWidget* window, const QWidget* over);
// The window a new child window stands beside: the current window (a pane's window), else the main window, when it
// is shown.
class Frame;
Frame* placing_parent();
// The whole frames of the windows shown on the display, every program's (empty where they are not on an X server).
std::vector<QRect> desktop_windows();
// Tells the display the height of a window's menu bar and toolbars, from the top of its own area (inside a window
// manager's frame), for desktop_bars.
void tell_bars(QWidget* window, int height);
// The environment variable that tells a program started by IOsCommand where its starter's main window stands
// ("x,y,width,height,menu height"), so that its own main window opens beside it as a child window does.
inline constexpr const char* Opener_Place = "VX_KIT_OPENER_PLACE";
// That place of this program's main window (blank when it has none on the screen).
std::string opener_place();
std::string toolbar_picture_name(const QString& text);  // which of them, for the tests ("@name": a badge)
// The message goes to the queue unless its kind is switched off or the window's input is held back.
void push(int itype, const Win_Message& msg);
bool take(int& itype, Win_Message& msg);
// A mouse message's pointer, in pixels and as fractions of its area (y upwards), and the button of the event or,
// for a move, the button held: the drawing area and a dialog's canvas send the same messages.
void place_pointer(Win_Message& m, int kind, QMouseEvent* e, int width, int height);
// Serves Qt's events once; waiting blocks until something happens.
void serve(bool waiting);
QColor colour_of(int rgb);
int rgb_of(const QColor& c);

// The drawing area of a window: a bitmap that the window shows, and the source of its mouse and key messages.
class Canvas : public QWidget {
 public:
  Canvas(int handle, QWidget* parent);
  ~Canvas() override;
  int handle;
  QImage image;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  void mouse_message(int kind, QMouseEvent* e);
  int wheel_rest = 0;  // eighths of a degree turned since the last whole step (fine-grained wheels)
};

// A main or child window whose close box asks the program instead of closing.
class Frame : public QMainWindow {
 public:
  explicit Frame(int handle) : handle(handle) {}
  int handle;
  bool closing = false;
  int told_bars = -1;  // the bars' height last told the display

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
};

// ---- a window's own menu, toolbars and status bar -------------------------------------------------------------
// Each window (not its panes: they share the bars of the window they split) has its own actions, one per command
// number it shows; the actions of one number in every window are kept in one state, so that they are one command.
struct Window_Bars {
  std::map<int, QAction*> actions;            // this window's action of each command number
  std::vector<int> menu_commands;             // the commands of the menu shown
  std::vector<QMenu*> menus;                  // the menu's popups, made again with each menu
  std::vector<QAction*> bar_faces;            // what the bar shows of its own commands, made again with each menu
  QToolBar* places[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<int> place_commands[4];
  std::vector<QToolBar*> place_rows[4];  // the further rows of a wrapped bar, below its first
  bool place_wraps[4] = {false, false, false, false};
  std::vector<QLabel*> status_parts;
};

struct Kit_Window {
  int handle = 0;
  Frame* frame = nullptr;      // the window itself; nullptr for a pane of a split
  QWidget* holder = nullptr;   // what holds the area (the frame's centre, or the pane)
  Canvas* canvas = nullptr;
  QPlainTextEdit* editor = nullptr;
  std::string editor_file;     // the file the editor shows; blank for a new text
  int top = 0;                 // the window a pane belongs to (its own handle for a window)
  Window_Bars bars;            // a window's; unused in a pane
};

struct Field {
  Field_Spec spec;
  QWidget* widget = nullptr;
  QButtonGroup* group = nullptr;  // Radio: the group, shared by its buttons
  int position = 0;               // Radio: 1-based place in the group
  int state = FieldEnabled;
  bool dirty = false;
  int colour = 0;
  std::map<int, void*> items;     // TreeView: item number to its QTreeWidgetItem
  int next_item = 1;
};

class Dialog_Widget;

struct Dialog {
  int id = 0;
  Dialog_Spec spec;
  Dialog_Widget* widget = nullptr;
  std::map<int, Field> fields;
  int type = 0;        // how it is shown, 0 when hidden
  bool running = false;  // a modal loop is waiting for it
  int owner = -1;      // the window it stays above and is centred on (-1: none)
  int pane = -1;       // the pane it is shown in (-1: its own window)
};

struct Kit_State {
  std::deque<std::pair<int, Win_Message>> queue;
  bool deliver_move = false, deliver_up = false, deliver_changed = false;
  std::map<int, Kit_Window> windows;
  int current_window = 0;
  // The window (or pane) whose menu, toolbar, keys, pointer press or close box sent the last message taken, or that
  // owns the dialog whose button or field did; the main window before any. The window a program selects to draw
  // into is not the one the user asked from: a question or a file dialog stands over the window that asked.
  int asking_window = 0;
  int next_handle = 1;
  std::map<int, Menu_Resource> menus;
  std::map<int, Toolbar_Resource> toolbars;
  std::map<int, Dialog_Builder> builders;
  std::map<int, std::unique_ptr<Dialog>> dialogs;
  int current_dialog = 0;
  int exit_common = 0;
  int exit_button = 0;
  std::map<int, QTimer*> timers;
  QObject* focus_watch = nullptr;
  int holds = 0;  // waits that hold the windows' input back (a modal editor, a program waited for)
  int program_waits = 0;  // programs waited for: no window's or dialog's command is taken meanwhile
  // test seam
  bool scripted = false;
  std::deque<test::Answer> answers;
  test::Box_Record last_box;
  std::vector<test::Box_Record> boxes;  // every box shown since the reset, in order
  test::File_Dialog_Record last_file_dialog;
  int unanswered = 0;
  bool record_commands = false, run_commands = true;
  std::vector<test::Command_Record> commands;
};
Kit_State& S();

Kit_Window* window(int handle);
// The window whose bars the current window uses (itself, or the window it is a pane of); nullptr with the error set.
Kit_Window* bars_window(int handle);
// Removes a dialog from its pane, where it was shown, so that the pane shows its own area again.
void leave_pane(Dialog& d);
// The layout that holds a window's or pane's area, made when the area fills its window alone; nullptr (the error
// set) for a handle that is not there.
QVBoxLayout* pane_layout(int handle);
// The window's drawing area or editor, whichever it shows.
QWidget* area_of(Kit_Window& w);
void reset_graphics();
// The drawing calls keep a painter open on the picture drawn into last, and leave a whole clear to be done when the
// picture is next drawn into or read. Before a picture is read, settle it (painter ended, clear done); before it is
// replaced or destroyed, forget it (neither is needed then). settle_pictures settles all of them.
void settle(const QImage* img);
void settle_pictures();
void forget_picture(const QImage* img);
void reset_presentation();
void reset_gridding();
// A set's colours of the current plot (the last set's for a number past them); false when the plot has no sets.
bool set_colours(int set, int& colour, int& fill_colour);
// What the presentation graphics need of the drawing state: the units, the character height in y units, a text
// at an angle, and the pen kept across a plot's drawing.
void graphics_units(double u[4]);
double char_height_units();
double char_height_x_units();  // the same height measured in x units on the selected target's pixels
void text_angled(double x, double y, std::string_view text, double degrees, double scale = 1.0);
// The text as it fits into room x units of the selected target in the pen's font: whole, or in that font made
// smaller (scale, down to smallest of its size), or at smallest cut with an ellipsis.
std::string fitted_text(std::string_view text, double room, double smallest, double& scale);
// A line through the points (x, y pairs in graphics units), one figure of the record.
void polyline(const std::vector<double>& xy);
// Circles of one radius (in x units) around the points (x, y pairs in graphics units), each drawn and recorded as
// IGrCircle draws it, the target looked up and its mapping worked out once for them all.
void circles(const std::vector<double>& xy, double radius);
// While one lives, the figures drawn in normal mode share one painter on their target, and the target is shown
// once when the last one ends: a plot of thousands of markers would otherwise open a painter for each.
class Figure_Batch {
 public:
  // figures: how many the batch is about to draw into the selected target (room is made for them at once)
  explicit Figure_Batch(size_t figures = 0);
  ~Figure_Batch();
  Figure_Batch(const Figure_Batch&) = delete;
  Figure_Batch& operator=(const Figure_Batch&) = delete;
};
struct Pen {
  int colour, line_type, line_width, fill, density, direction;
  char justify;
};
Pen save_pen();
void restore_pen(const Pen& p);
// The presentation plot in force, shared by the plot kinds' sources.
struct Set_Style {
  int fill = 0, marker_code = 0, line = 0;
  int colour = 0, fill_colour = 0;
  int marker = 13;
  int line_type = 1;
};
struct Axis_Options {
  double tick_length = 1.0;    // times the standard length
  int minor = 0;               // minor intervals between two numbered ticks (below 2: none)
  double number_angle = 0.0;   // degrees
  double number_distance = -1.0;  // character heights from the axis (below 0: the standard)
  std::vector<double> ticks;   // given tick values (empty: nice numbers)
};
struct Pg_State {
  double area[4] = {0.0, 0.0, 1.0, 1.0};
  double units[4] = {0.0, 0.0, 1.0, 1.0};
  int kind = PgLinePlot, sets = 0, points = 0;
  std::vector<Set_Style> styles;
  double x_axis = 0.0;
  bool x_axis_set = false;
  Axis_Options axes[2];        // x, y
  double polar_radius = 1.0;
  double polar_rmin = 0.0, polar_amin = 0.0;
  double key_area[4] = {0.85, 0.5, 0.95, 0.85};  // fractions of the graphics area
  std::vector<double> pie_values;   // the pie drawn last, for its key
  double pie_start = 90.0;
  std::string pie_explode;
  // 3-D
  double zunits[2] = {0.0, 1.0};
  double rotation = 0.0, elevation = 20.0;  // degrees
  double lengths[3] = {1.0, 1.0, 1.0};       // the box's axes, as fractions
  int walls[3] = {-1, -1, -1};               // the x wall, the y wall, the floor (-1: not filled)
};
Pg_State& P();
// Presentation units to graphics units; a segment clipped to the units and drawn.
void to_gr(double px, double py, double& gx, double& gy);
void pg_line(double x1, double y1, double x2, double y2);
bool inside(double x, double y);
void marker_at(const Set_Style& s, double px, double py);
void marker_at_gr(const Set_Style& s, double gx, double gy);
// A set's marker, its size and pen worked out once and stamped at each point as marker_at_gr draws it there: a plot
// puts hundreds of thousands of them. Circles, the commonest, are kept and drawn together by flush (or at the end).
class Marker_Stamp {
 public:
  explicit Marker_Stamp(const Set_Style& s);
  ~Marker_Stamp() { flush(); }
  Marker_Stamp(const Marker_Stamp&) = delete;
  Marker_Stamp& operator=(const Marker_Stamp&) = delete;
  void at_gr(double gx, double gy);
  void at(double px, double py);
  void flush();

 private:
  int marker_;
  double hx_, hy_;
  // to_gr's terms, taken once: the presentation area and units, and the graphics units.
  double area_[2], units_[2], unit_span_[2], area_span_[2], gr_[2], gr_span_[2];
  std::vector<double> circles_;
};
double nice_step(double span);
std::string number(double v, double step);
// Graphics units per pixel of the selected target, across and up; false without a target.
bool units_per_pixel(double& ux, double& uy);
int line_type_of(int set_line_type);
bool clip(double& x1, double& y1, double& x2, double& y2);
// A polar plot's (angle in degrees, radius) in graphics units.
void polar_to_gr(double degrees, double radius, double& gx, double& gy);
// The colour of pie segment k (1-based) of n.
int segment_colour(int k, int n);
const std::vector<double>& contour_levels();  // the levels given last
int background_colour();  // what IGrAreaClear fills with
// Writes the whole of `bytes` as the file `name` (emptied first); false when any of it, its flush or its close
// failed, so that a disk that refuses the data is seen by the writer that made it.
bool write_whole_file(const QString& name, const QByteArray& bytes);
// The hardcopy writers of our own; false when the file could not be written.
bool write_postscript(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h);
bool write_dxf(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h);
bool write_cgm(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h);
// The printer's side of the hardcopy: the paper's figures printed; the current device and the name chosen.
bool print_record(const std::vector<test::Primitive_Record>& record, const QImage& paper);
void render_record(QPainter& p, const test::Primitive_Record& r);
int hardcopy_device();
void set_hardcopy_name(const std::string& name);
void reset_printing();
bool printer_available();
// OpenGL's side: the size of a target (empty, the error set, when it is not there), a frame put into its picture,
// the bitmap that is the OpenGL target (0: none).
QSize target_size(int kind, int dialog, int id);
void put_frame(int kind, int dialog, int id, const QImage& frame);
int gl_bitmap_target();
void reset_gl();
// The 3-D model's side of OpenGL and of the hardcopy: the frame bound by WglSelect made current (its size; empty,
// the error set, when none is bound), that frame as a picture, a glyph's outline and its face in triangles (nullptr
// without GLU), whether a hardcopy is being drawn, and a rendered frame put over the whole of its paper.
QSize gl_frame_bind();
QImage gl_frame();
struct Glyph_Shape {
  std::vector<std::vector<std::array<double, 2>>> rings;  // the outlines, one unit the font's size
  std::vector<std::array<double, 2>> points;              // the rings' points, then those made where they cross
  std::vector<int> triangles;                             // the face, three 0-based points each, anticlockwise
  double advance = 0.0;
};
const Glyph_Shape* glyph_shape(int family, char16_t c);
bool hardcopy_drawing();
void hardcopy_frame(const QImage& frame);
Dialog* current_dialog();
// The label behind an image field of a loaded dialog, nullptr (the error set) when there is none.
QLabel* field_label(int dialog, int id);
void forget_field_pictures(int dialog);  // its pictures, when a dialog is unloaded
Field* field(int id, std::initializer_list<Field_Kind> kinds = {});
bool input_held();  // a modal or semi-modeless dialog holds the windows' input back
// Runs the dialog: shows it, answers it from the test seam's script, or (no seam) leaves it to the user.
// Returns whether a scripted answer of that kind was used.
bool take_answer(test::Answer_Kind kind, test::Answer& a);
void close_all_dialogs();

}  // namespace vx::kit::detail
