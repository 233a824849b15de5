// The GUI kit of the suite's window programs: windows, menus, the message loop, dialogs, text windows, common dialogs, processes.
#pragma once

#include <functional>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

// The programs call these routines by the names their designs use; the layer underneath is Qt 6 Widgets and
// never shows through this header, so a program needs no Qt header of its own.
namespace vx::kit {

// ---- error state ---------------------------------------------------------------------------------------------
// A routine that fails sets the state and returns; nothing is thrown. The code is read (and cleared) by WInfoError.
inline constexpr int ErrNone = 0;
inline constexpr int ErrBadValue = 3;     // the last numeric field read held no number (the input-error indicator)
inline constexpr int ErrNoDialog = 4;     // no dialog of that number is loaded, or no field of that number
inline constexpr int ErrNoWindow = 5;     // no window of that handle
inline constexpr int ErrFileIo = 6;       // a file could not be read, copied, removed or a folder made
inline constexpr int ErrTooLong = 7;      // a result does not fit the caller's text: nothing is returned
inline constexpr int ErrNoDisplay = 8;    // the kit cannot reach a display
inline constexpr int ErrNoResource = 9;   // no builder registered for that dialog, menu or toolbar number
inline constexpr int ErrNoBitmap = 10;    // no bitmap of that handle
inline constexpr int ErrBadRange = 11;    // an area or units whose first bound is not below the second
inline constexpr int ErrUnknownName = 12; // a colour name, file kind, drawing target or style the kit does not know
inline constexpr int ErrStartFailed = 13; // a program could not be started
inline constexpr int ErrNotAvailable = 99;

inline bool Err_Kit = false;
inline int Err_Kit_Code = ErrNone;
inline vx::rt::Text<150> Err_Kit_Mess;
inline void init_err_kit() { Err_Kit = false; Err_Kit_Code = ErrNone; Err_Kit_Mess = ""; }

// The kit's error code of the last failing call, cleared by reading it.
int WInfoError();

// ---- start ---------------------------------------------------------------------------------------------------
// Prepares the kit (done by the first call that needs it). False, with ErrNoDisplay, when no display can be reached.
bool WInitialise();

// ---- messages ------------------------------------------------------------------------------------------------
inline constexpr int KeyDown = 1;
inline constexpr int CommandRequested = 2;  // menu item, toolbar button or accelerator: value1 = command number,
                                            // win = the window whose menu or toolbar sent it (0 the main window)
inline constexpr int PushButton = 3;        // win = dialog number, value1 = button field
inline constexpr int MouseButDown = 4;      // value1 = button (1 left, 2 middle, 3 right; 4, 5 wheel steps)
inline constexpr int MouseButUp = 5;
inline constexpr int MouseMove = 6;         // value2 = the keys and buttons held (MoveCtrl ... MoveRight)
inline constexpr int Expose = 7;
inline constexpr int Resize = 8;            // nx, ny = the new size in pixels
inline constexpr int CloseRequest = 9;      // win = window handle or dialog number
inline constexpr int FieldChanged = 10;     // value1 = the field that changed, value2 = the field now active
inline constexpr int TimerExpired = 11;     // value1 = the timer's identifier

inline constexpr int LeftButton = 1;
inline constexpr int MiddleButton = 2;
inline constexpr int RightButton = 3;
// value2 of a mouse move over a window's drawing area: the sum of the keys and buttons held.
inline constexpr int MoveCtrl = 1;
inline constexpr int MoveShift = 2;
inline constexpr int MoveLeft = 4;
inline constexpr int MoveMiddle = 8;
inline constexpr int MoveRight = 16;

struct Win_Message {
  int win = 0;         // window handle (0 the main window) or dialog number
  bool dialog = false; // win is a dialog number
  int value1 = 0;
  int value2 = 0;
  int x = 0, y = 0;    // pixels from the top left corner
  float gx = 0.0f;     // graphics coordinates: 0 at the left, 1 at the right
  float gy = 0.0f;     // 0 at the bottom, 1 at the top
  int nx = 0, ny = 0;  // size of a resized window
};

// Waits for the next message; the windows are served meanwhile.
void WMessage(int& itype, Win_Message& msg);
// The next message without waiting: itype 0 when there is none.
void WMessagePeek(int& itype, Win_Message& msg);
// The next message as WMessage gives it; with an idle step (a test's user acting between messages), the step is
// run each time none is waiting instead of the wait.
void WMessageOrIdle(int& itype, Win_Message& msg, const std::function<void()>& idle);
// Switches the delivery of mouse moves (6), button releases (5) and field changes (10) on (1) or off (0); all
// three start off. Other kinds are always delivered.
void WMessageEnable(int kind, int on);
// Starts a repeating timer that sends TimerExpired with its identifier every msecs; msecs 0 stops it.
void WMessageTimer(int msecs, int id = 1);
// Waits msecs while the windows go on being repainted; messages that arrive meanwhile stay queued.
void WMessageTimedWait(int msecs);

// ---- windows -------------------------------------------------------------------------------------------------
inline constexpr int WinStayOnTop = 1;  // WindowOpen flags
// WindowOpenChild: with no room beside the parent at its full size, the window is shrunk to the room below or
// beside it (while it keeps half its size) rather than opened over the parent below its bars.
inline constexpr int WinFitBeside = 2;

// Opens the main window: a width or height up to 1 is a fraction of the screen, larger values are pixels;
// x, y -1 put it at the kit's default place (beside the main window of the window program that started this one,
// clear of its menu, else where the window manager or the server puts it); menu 0 leaves it without a menu.
void WindowOpen(std::string_view title, double width, double height, int menu = 0, int flags = 0, int x = -1,
                int y = -1);
// Closes every window and dialog of the kit.
void WindowClose();
// Opens a child window of width x height pixels; handle receives its number (1, 2, ...). x, y -1: the default
// place, beside the current window (or the main one) inside the screen (narrowed by up to a third to fit there), else
// (with WinFitBeside) below or beside it shrunk to the room there while it keeps half its size, else below its menu
// and toolbars, shrunk to the screen where it is larger; never over a window's menu.
void WindowOpenChild(int& handle, std::string_view title, int width, int height, int flags = 0, int x = -1,
                     int y = -1);
void WindowCloseChild(int handle);
// Splits the main window's area into two panes side by side (direction 0; 1 puts the new pane below) and gives
// the new pane's handle; size 0 halves the area, otherwise it is the first pane's width (height) in pixels.
// The first pane keeps the window's handle. (A child window's area: the overload with its handle below.)
void WindowSplit(int& pane, int direction = 0, int size = 0);
// Makes a window the current one (the target of WEditFile and of drawing).
void WindowSelect(int handle);
int WInfoWindowCurrent();
void WindowTitle(std::string_view title);  // of the current window
// Size of a window's drawing area in pixels: item 1 width, 2 height.
int WInfoWindow(int handle, int item);
// The screen: item 1 width, 2 height in pixels, 3 dots per inch.
int WInfoScreen(int item);
// Status bar of the current window (that of the window a pane splits; the main window when none is selected) in 1
// to 8 parts. The widths are relative weights of the bar's width (4500, 2500, 1500 give 45:25:15); a part of
// width -1 (or 0, or none given) takes the rest: the mean of the weights given. Each part has a border style of its
// own (a part without one: sunken). Another count of parts, or another style, is refused (ErrBadValue) and the bar
// kept.
inline constexpr int StatusPartPlain = 0;   // no border: the text alone, as a label of the part beside it
inline constexpr int StatusPartSunken = 1;  // a sunken frame
inline constexpr int StatusPartRaised = 2;  // a raised frame
void WindowStatusBarParts(int parts, const std::vector<int>& widths = {}, const std::vector<int>& styles = {});
// A part the current window's bar does not have is refused (ErrBadValue) and nothing changes.
void WindowOutStatusBar(int part, std::string_view text);

// ---- menus and toolbars --------------------------------------------------------------------------------------
struct Menu_Item {
  int command = 0;               // command number sent as CommandRequested; 0 for a separator (a submenu's number,
                                 // when given, names its popup for WMenuSetState and WMenuGetState)
  std::string text;              // "&File" marks the accelerator letter
  std::vector<Menu_Item> items;  // a submenu when not empty
  bool checkable = false;
  std::string shortcut;          // "Ctrl+O"
};
struct Menu_Resource {
  std::vector<Menu_Item> items;      // the menu bar's entries
  std::map<int, std::string> help;   // by command: shown in the window's status bar while the pointer is on its item
};
struct Toolbar_Button {
  int command = 0;      // 0: a separator
  std::string icon;     // image file (PNG, SVG); blank: the suite's picture for what the tooltip (or the menu
                        // item of the command) says the button does
  std::string tooltip;
};
struct Toolbar_Resource {
  int icon_size = 16;  // 16 or 32
  std::vector<Toolbar_Button> buttons;
  // The bar's buttons go on in further rows, broken at its separators, where the window is narrower than the bar
  // when it is put: every button stays in sight, none behind an overflow chevron. The bars of higher places follow
  // the last row.
  bool wrap = false;
};
// Each program registers its menus and toolbars by number before it opens them.
void WMenuRegister(int id, const Menu_Resource& menu);
void WToolbarRegister(int id, const Toolbar_Resource& toolbar);

inline constexpr int ItemEnabled = 1;  // WMenuSetState / WMenuGetState kinds
inline constexpr int ItemChecked = 2;

// Replaces the current window's menu by menu id (the main window's when none is selected); id 0 removes the menu.
void WMenu(int id);
// A command's state (kind 1 enabled, 2 check mark; value 1 on, 0 off): the menu items and toolbar buttons of the
// same number in every window change together, a toolbar button checked shows pressed. The kit never changes a
// check mark by itself: a click sends the command and the program sets the mark. A number that no window's menu or
// toolbar shows is left alone (ErrNoResource).
void WMenuSetState(int command, int kind, int value);
int WMenuGetState(int command, int kind);
void WMenuSetString(int command, std::string_view text);
// Puts toolbar id in place 1 to 4 of the current window (as WMenu); id 0 empties the place. Another place is refused
// (ErrBadValue).
void WMenuToolbar(int id, int place = 1);

// ---- child windows: split panes, dialogs in panes and owned by windows, wheel steps ---------------------------
// A wheel step over a window's drawing area arrives as MouseButDown at the pointer (x, y, gx, gy) with value1
// WheelNearer (the wheel turned forward, away from the user: the view comes nearer) or WheelFarther (turned back),
// one message per step, whether button releases are delivered or not.
inline constexpr int WheelNearer = 4;
inline constexpr int WheelFarther = 5;

// Splits the area of window parent (0 the main window, or a child window) into two panes as the form above does;
// the first pane keeps parent's handle. A pane given as parent has its window split.
void WindowSplit(int& pane, int direction, int size, int parent);
// Shows the current dialog modeless inside pane (any window's area, a pane of a split included), filling it in
// place of the pane's drawing; its messages are those of its dialog number. Hidden or unloaded, it gives the pane's
// area back. A closed window takes its pane dialogs with it.
void WDialogShowInPane(int pane);
// Builds the dialog as WDialogLoad(id) does, owned by window owner: it stays above that window, is centred on it
// when shown at x, y -1, and is unloaded when that window is closed.
void WDialogLoad(int id, int owner);

// ---- cursor --------------------------------------------------------------------------------------------------
inline constexpr int CursorArrow = 0;
inline constexpr int CursorBusy = 1;
inline constexpr int CursorText = 2;
inline constexpr int CursorCross = 3;
// The four-way arrow of dragging a picture.
inline constexpr int CursorMove = 6;
void WCursorShape(int shape);

// ---- graphics in user units ----------------------------------------------------------------------------------
// Drawing goes to the selected target: a window (its picture is kept, so a repaint shows it again) or a bitmap.
// The area is a part of the target in fractions (0 at the left and the bottom, 1 at the right and the top); the
// units are the user's coordinates of that area's corners. Both start as 0, 0, 1, 1 and hold across targets.
inline constexpr int TargetWindow = 1;  // IGrSelect kinds
inline constexpr int TargetBitmap = 2;
inline constexpr int TargetField = 3;   // an image field of the current dialog, by its number
void IGrSelect(int kind, int id = 0);
// The selected target's size in pixels: item 1 width, 2 height (0 with the error set when it is not there).
int WInfoGrTarget(int item);
void IGrArea(double x1, double y1, double x2, double y2);
// A range whose first bound is not below the second is refused (ErrBadRange) and 0 to 1 is used.
void IGrUnits(double x1, double y1, double x2, double y2);
// The user units in force (as IGrUnits set them, or 0 to 1 after a refusal): item 1 x_min, 2 y_min, 3 x_max,
// 4 y_max; another item gives 0 with ErrBadValue.
double IGrInfoUnits(int item);
// A point of the units in force and the selected target's pixels (from the top left, fractions kept): so that a
// figure of a size in pixels (a tick mark, a marker) can be drawn in units. No target: the point unchanged, with the
// error set.
void IGrUnitsToPixels(double x, double y, double& px, double& py);
void IGrUnitsFromPixels(double px, double py, double& x, double& y);
void IGrAreaClear();  // the area in the background colour
void IGrColourN(int rgb);                 // r + 256 g + 65536 b
void IGrColour(std::string_view name);    // "Red", "yellow", ... (case ignored); unknown: ErrUnknownName
void IGrBackground(int rgb);              // the colour IGrAreaClear fills with (white at the start)
// The palette: 256 entries, set by index to an RGB value and chosen by index as the current colour.
void IGrPaletteRGB(int index, int red, int green, int blue);
void IGrColourIndex(int index);
// The RGB value (r + 256 g + 65536 b) of a palette entry; another index gives 0 with ErrBadRange.
int IGrInfoPalette(int index);

inline constexpr int LineSolid = 0;  // IGrLineType
inline constexpr int LineDotted = 1;
inline constexpr int LineDashed = 2;
inline constexpr int LineDotDash = 3;
void IGrLineType(int type);
void IGrLineWidth(int pixels);

inline constexpr int FillOutline = 0;  // IGrFillPattern styles
inline constexpr int FillHatched = 2;
inline constexpr int FillCrossHatched = 3;
inline constexpr int FillSolid = 4;
// density 1 (sparse) to 4 (dense) and direction 1 to 4 (/, \, -, |) matter to the hatched styles only.
void IGrFillPattern(int style, int density = 3, int direction = 1);

inline constexpr int DrawNormal = 0;  // IGrPlotMode
inline constexpr int DrawExclusiveOr = 1;  // a second drawing of the same figure takes it away again
void IGrPlotMode(int mode);

void IGrMoveTo(double x, double y);
void IGrLineTo(double x, double y);
void IGrJoin(double x1, double y1, double x2, double y2);
// The closed figures are outlined or filled by the fill style.
void IGrRectangle(double x1, double y1, double x2, double y2);
void IGrCircle(double x, double y, double radius);  // radius in x units
void IGrEllipse(double x, double y, double x_radius, double ratio);  // y radius = ratio x x radius, in pixels
void IGrPolygonSimple(const std::vector<double>& x, const std::vector<double>& y, int n);
void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3);

inline constexpr int FontSans = 101;  // WGrTextFont families
inline constexpr int FontSerif = 102;
inline constexpr int FontMono = 103;
inline constexpr int TextItalic = 1;  // WGrTextFont styles, added
inline constexpr int TextBold = 2;
inline constexpr int TextUnderline = 4;
// width and height of a character as fractions of the area's width and height.
void WGrTextFont(int family, int style, double width, double height);
void IGrCharJustify(std::string_view how);  // "L", "C" or "R": where x is on the text
// The text's character cell stands on y; x is its left end, centre or right end.
void WGrTextString(double x, double y, std::string_view text);

// ---- presentation graphics -----------------------------------------------------------------------------------
// A plot lies in the presentation area (fractions of the graphics area) with units of its own; data outside the
// units are clipped at the area's edges.
void IPgArea(double x1, double y1, double x2, double y2);
void IPgUnits(double x1, double y1, double x2, double y2);  // a bad range: ErrBadRange, the units unchanged
void IPgGetUnits(double& x1, double& y1, double& x2, double& y2);
void IPgUnitsToGrUnits(double px, double py, double& gx, double& gy);
void IPgUnitsFromGrUnits(double gx, double gy, double& px, double& py);

inline constexpr int PgLinePlot = 6;    // IPgNewPlot kinds: each set a line through its points
inline constexpr int PgMarkerPlot = 7;  // each point a marker
inline constexpr int PgLineMarkerPlot = 10;  // a line through the points with a marker on each
inline constexpr int PgHistogram = 11;  // bars of each point's value (IPgHistogram)
inline constexpr int PgPolarPlot = 12;  // markers at (angle in degrees, radius) pairs (IPgPolarUnits)
inline constexpr int PgPieChart = 13;   // one set whose points are the segments (IPgPieChart)
// Starts a plot of sets data sets of points values each; the sets' styles go back to black lines.
void IPgNewPlot(int kind, int sets, int points);
// A set's style: the fill, marker and line codes are kept as given; colour draws lines and marker edges, fill_colour
// fills the filled markers.
void IPgStyle(int set, int fill, int marker, int line, int colour, int fill_colour);
// Markers: 1 plus, 2 cross, 3 star, 4/5 square, 6/7 triangle, 8/9 diamond, 13/14 circle (5, 7, 9 and 14 filled,
// any other number an open circle); their size follows the character height.
void IPgMarker(int set, int marker);
void IPgLineType(int set, int type);  // 0 and 1 solid, 2 dotted, 3 dashed, 4 dot-dash
// The x-y pairs of every set: set s uses elements (s-1) x points to s x points - 1.
// A polar plot takes x as the angle in degrees (anticlockwise from the right) and y as the radius.
void IPgXYPairs(const std::vector<double>& x, const std::vector<double>& y);
// Vertical error bars of every set at x from low to high, in the set's colour; the lists as IPgXYPairs has them.
void IPgErrorBars(const std::vector<double>& x, const std::vector<double>& low, const std::vector<double>& high);
// Bars of every set's points from the x axis (0, or the units' edge nearer to it) to each value: point i of
// points stands in the i-th of as many equal slots across the x units, the sets side by side in it. A set's fill
// code is a fill style (0 outline, 2 hatched, 3 cross-hatched, 4 solid in its fill colour); the outline is in its
// colour.
void IPgHistogram(const std::vector<double>& y);
// The polar plot's radius at the edge of its circle, which stands in the middle of the presentation area as large as
// the area's smaller side allows. A radius of 0 or less is refused (ErrBadRange) and 1 used.
void IPgPolarUnits(double radius);
// The radial axis from rmin along the angle amin (degrees) to the edge, and the circle of the edge.
void IPgPolarAxes(double rmin, double amin);
// Scales: "T" ticks, "N" numbers; the radial one at nice radii along its axis, the angular one every 30 degrees.
void IPgPolarRadialScale(std::string_view options);
void IPgPolarAngularScale(std::string_view options);
inline constexpr int PolarGridCircles = 1;  // IPgPolarGrid elements: circles at the radial scale's steps
inline constexpr int PolarGridSpokes = 2;   // spokes every 30 degrees
void IPgPolarGrid(int element);
// A pie of the values (none negative, their sum above 0), segment k a fraction value k / sum, the first starting at
// start degrees and going on anticlockwise; an "E" at place k of explode pulls segment k out by a tenth of the radius.
// Segment k is filled in the fill colour of set k when the plot's sets give the segments different colours, else in
// the kit's k-th segment colour; the outlines are black.
void IPgPieChart(const std::vector<double>& values, double start = 90.0, std::string_view explode = "");
void IPgBorder();
void IPgXAxisPos(double y);  // the height of the x axis, in presentation units (the bottom at the start)
// Axis scales at nice numbers (or the tick values given); options: "T" ticks standing inwards, "N" numbers below
// (left of) them, in either order.
void IPgXScale(std::string_view options);
void IPgYScale(std::string_view options);
// Axis settings kept until the next IPgNewPlot: tick length (times the standard, a hundredth and a half of the other
// axis's span), minor intervals between numbered ticks (below 2: none), the numbers' angle in degrees and their
// distance from the axis in character heights (below 0: the standard), tick values (empty: nice numbers).
void IPgXTickLength(double factor);
void IPgYTickLength(double factor);
void IPgXMinorTicks(int intervals);
void IPgYMinorTicks(int intervals);
void IPgXNumberAngle(double degrees);
void IPgYNumberAngle(double degrees);
void IPgXNumberDistance(double heights);
void IPgYNumberDistance(double heights);
void IPgXTickPositions(const std::vector<double>& values);
void IPgYTickPositions(const std::vector<double>& values);
// Titles: "L", "C" (the default) or "R" place them along the axis; "9" stands a y title upright (read upwards).
// A y title also takes the two-letter codes "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9": top, centre or
// bottom of the axis, then "V" or "9" upright read upwards, "R" upright read downwards.
void IPgXLabel(std::string_view text, std::string_view options = "C");
void IPgYLabel(std::string_view text, std::string_view options = "C9");
void IPgTitle(std::string_view text, std::string_view options = "C");

// Keys: the area (fractions of the graphics area, 0.85, 0.5, 0.95, 0.85 at the start), a title above the entries
// ("L", "C" or "R" in the area), and one entry per set from the top down: the set's sample (its line, marker or
// filled box as the plot's kind draws it) and its text; option "R" puts the texts' right ends at the area's right
// edge. A pie's key ("P") writes each segment's text outside the pie at the middle of its segment.
void IPgKeyArea(double x1, double y1, double x2, double y2);
void IPgKeyTitle(std::string_view text, std::string_view options = "L");
void IPgKey(const std::vector<std::string>& texts, std::string_view options = "");
// One entry: the sample of set at x, y (graphics units) and the text after it.
void IPgKeyEntry(int set, double x, double y, std::string_view text);

// Contours of a regular grid that spans the presentation units: z[i + nx j] at x = x1 + i (x2 - x1) / (nx - 1),
// y likewise. Line contours and filled bands use the levels given last, in rising order. A value that is not a
// number is a missing node: the grid's triangles that touch it are left undrawn. Infinite values are refused.
inline constexpr int PgContourPlot = 8;  // IPgNewPlot kind: one set per level (lines) or per band (fills)
void IPgContourLevels(const std::vector<double>& levels);
// Lines at the levels, level k in the colour of set k.
void IPgContourLines(const std::vector<double>& z, int nx, int ny);
// Bands filled solid: below the first level the fill colour of set 1, between levels k and k + 1 that of set k + 1,
// above the last that of set n + 1 (fewer sets: the last set's colour).
void IPgConFill2(const std::vector<double>& z, int nx, int ny);
// A colour gradient from set 1's fill colour at the grid's least value to set 2's at its largest.
void IPgConGrad2(const std::vector<double>& z, int nx, int ny);
// The bands' colour key: a column of boxes from the bottom up at the right of the plot, each labelled by the level
// that bounds it above.
void IPgContourKey();

// 3-D plots: a box of the x and y presentation units and the z units, seen from the view rotation (degrees about the
// vertical axis; a negative value has 360 added, one of 360 or more in size counts as 0) and elevation (degrees
// above the floor, kept within 0 to 45), drawn without perspective and scaled so that the box fills the
// presentation area. A point (x, y, z) goes to box coordinates X, Y in -L/2 .. L/2 and Z in 0 .. L (L the axis's
// length fraction), then to u = X cos r - Y sin r across and v = Z cos e + (X sin r + Y cos r) sin e upwards.
inline constexpr int PgLines3D = 14;    // IPgNewPlot kinds: sets of x-y-z lines, each hiding what lies behind it
inline constexpr int PgSurface3D = 15;  // a surface of a grid over the x and y units, hidden parts removed
void IPgUnitsZ(double z1, double z2);   // a bad range: ErrBadRange, the units unchanged
void IPgView3D(double rotation, double elevation);
// The length of axis 1 (x), 2 (y) or 3 (z) of the box as a fraction (kept within 0.05 to 1; all 1 at the start).
void IPgAxisLength3D(int axis, double fraction);
// The colours of the two back walls (the one across x, the one across y) and of the floor; -1 leaves one unfilled.
void IPgWalls3D(int x_wall, int y_wall, int floor);
// The back walls and the floor, filled as set and outlined in the current colour.
void IPgBox3D();
// Scales along the front edges of the floor (axes 1 and 2) and the left back edge (axis 3): "T" ticks, "N" numbers.
void IPgScale3D(int axis, std::string_view options);
// An axis title beyond its scale's numbers, at the middle of the axis; "V" or "9" stands a z title upright.
void IPgLabel3D(int axis, std::string_view text, std::string_view options = "C");
// The projection of a point to graphics units.
void IPgUnits3DToGrUnits(double x, double y, double z, double& gx, double& gy);
// Every set's line through its x-y-z points (set s at (s-1) x points to s x points - 1), the far sets first, each
// hanging a curtain of the background colour down to the floor that hides what lies behind it.
void IPgXYZ3D(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z);
// The surface of z[i + nx j] at x = x1 + i (x2 - x1) / (nx - 1), y likewise, z clamped into the z units: cells
// drawn from the back to the front, its upper side in set 1's fill colour, its under side in set 2's (set 1's
// without a second set), its grid lines in set 1's colour. A value that is not a number is a missing node: no facet
// touches it. Infinite values are refused.
void IPgSurf3Data(const std::vector<double>& z, int nx, int ny);
// The surface in bands between the contour levels given last (without them: as many equal bands of the z units as
// the plot has sets), band k in set k's fill colour, with the lines at the levels in their sets' colours.
void IPgSurf3DataCont(const std::vector<double>& z, int nx, int ny);

// Gridding scattered points onto a regular grid that spans the presentation units (the layout the contours take):
// each node takes the value at the node of a plane fitted, by weights falling with distance, to the points within the
// window (dx, dy) about it, so points on a plane grid back to it exactly; a node with fewer than three points about
// it that span a plane takes their weighted mean, and one with none the empty value. The window starts at two grid
// steps each way (0 or less: that again), the empty value at 0.
void IPgGridWindow(double dx, double dy);
void IPgGridEmpty(double value);
// The first n points of x, y, z onto grid (resized to nx x ny). Lists shorter than n, a grid below 2 x 2 or a point
// that is not a number are refused (ErrBadRange), the grid untouched.
void IPgGridScattered(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int n,
                      std::vector<double>& grid, int nx, int ny);

// ---- hardcopy ------------------------------------------------------------------------------------------------
// Between IGrHardcopy(name) and IGrHardcopy("S") every drawing goes to the hardcopy, a picture of the size of the
// target selected at its start; at "S" the figures drawn are written by the device chosen. A name ending in .pdf
// is written as PDF whatever the device.
inline constexpr int HardcopyPostScript = 2;  // IGrHardcopySelect devices
inline constexpr int HardcopySvg = 3;
inline constexpr int HardcopyBitmap = 6;      // BMP, PCX or PNG by the name's extension
inline constexpr int HardcopyDxf = 8;
inline constexpr int HardcopyCgm = 9;
inline constexpr int HardcopyPrinter = 10;    // the system's default printer
inline constexpr int HardcopyMetafile = 11;   // Windows only: refused here
// destination 1: a file. A device this kit cannot write is refused (ErrNotAvailable) and the device kept.
void IGrHardcopySelect(int destination, int device);
// A blank name uses the last one given (at the start "vardex" with the device's extension).
void IGrHardcopy(std::string_view name);
// The hardcopy options, kept until set again: 1 and 2 the width and height in pixels of the picture written (the
// figures scaled into it, their shape kept; 0 the drawn target's size), 6 the page: 2 painted in the background
// colour (IGrBackground) under the figures, any other value white. Another option, or a size outside 0 to 20000,
// is refused (ErrBadValue).
void IGrHardcopyOptions(int option, int value);
// The hardcopy's information items: 91 and 92 the width and height of the printer's page, 101 and 102 the largest
// picture a file device writes, in pixels; another item gives 0 with ErrBadValue.
inline constexpr int Printer_Page_Width = 794, Printer_Page_Height = 1123;  // A4 at 96 dots per inch
inline constexpr int Largest_Picture_Width = 1600, Largest_Picture_Height = 1600;
int InfoGrHardcopy(int item);

// The hardcopy options (option 1): for a file device a save dialog proposing file, whose choice becomes the name a
// blank IGrHardcopy uses and comes back in file (blank when cancelled); for the printer the print dialog. Confirmed,
// WInfoDialog(ExitButtonCommon) gives 1, else 0.
void WHardcopyOptions(int option, vx::rt::TextRef file);
// The print dialog for text, then a text file printed in a fixed-pitch font. No printer set up: ErrNotAvailable.
void WHardcopyOptionsText();
void IGrHardcopyTextFile(std::string_view file);

// ---- bitmaps -------------------------------------------------------------------------------------------------
// handle receives the bitmap's number (1, 2, ...), a white picture of width x height pixels.
void WBitmapCreate(int& handle, int width, int height);
void WBitmapDestroy(int handle);
// Copies a bitmap onto the selected target with its top left corner at the target's (place 0) or centred on it
// (place 1); stretch 1 scales it to the target's size. Hardcopies keep the picture put.
inline constexpr int BitmapTopLeft = 0;
inline constexpr int BitmapCentred = 1;
void WBitmapPut(int handle, int place = BitmapTopLeft, int stretch = 0);
// A new bitmap holding a copy of the selected target's picture.
void WBitmapGet(int& handle, int option = 0);
// Saves the selected target's picture; the kind follows the extension: .bmp, .png or .pcx.
void IGrSaveImage(std::string_view file);

// ---- OpenGL --------------------------------------------------------------------------------------------------
// OpenGL 1.1 with GLU through a compatibility context, drawn into a frame of the target's size: a window's drawing
// area (TargetWindow), a bitmap (TargetBitmap) or an image field of the current dialog (TargetField); kind 0
// releases the binding. The program then makes its gl and glu calls; WglSwapBuffers shows the frame drawn so far
// (the target's picture changes only then, so a window keeps its last frame across repaints). Display lists serve
// every target. A bitmap that is the target is saved by IGrSaveImage with its frame. No OpenGL on the display:
// ErrNotAvailable.
void WglSelect(int kind, int id = 0);
void WglSwapBuffers();
// 3-D outline text: glyphs of family 101, 102 or 103 one unit high, their faces at z = 0 and extruded depth units
// towards -z (0: flat), drawn by WglTextString from the current origin along x.
void WglTextFont(int family = FontSerif, double depth = 0.1);
void WglTextString(std::string_view text);

// ---- the 3-D model -------------------------------------------------------------------------------------------
// One current model: vertices, facets of three or more of them (each in a material), materials, solids of
// revolution and outline texts, drawn by W3dRender into the frame that WglSelect binds. The store works without
// OpenGL; only W3dRender needs it.
//
// The object transformation places what is added next (vertices, solids, texts). W3dIdentity resets it; each of
// W3dRotate, W3dScale and W3dTranslate acts on the object's own coordinates before the calls made earlier since
// the reset: after a rotation R, a scaling S and a translation by t, in this order, a point p of the next object
// lands at R S (p + t). The store keeps the placed points. W3dNew starts with the identity.
//
// Colours are r + 256 g + 65536 b; a material never defined draws white. Vertex numbers start at 1.
void W3dNew(int max_vertices, int max_facets, int max_objects);  // a negative capacity: ErrBadRange, model kept
void W3dCounts(int& vertices, int& facets, int& max_vertices, int& max_facets);
// Appends the first n points, placed by the transformation. Lists shorter than n, a point that is not a number or
// more points than the store has room for: ErrBadRange, nothing added.
void W3dVertices(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int n);
// Appends a facet of the first count vertex numbers in the current material; a list whose last number repeats its
// first is closed by it (the repeat is dropped). Option 1 draws its edges in the wireframe methods, 0 leaves them
// out. Fewer than three vertices, a vertex number outside 1 to the vertex count, a full store: ErrBadRange, nothing
// added; another option: ErrBadValue.
void W3dFacet(const std::vector<int>& vertices, int count, int option = 1);
inline constexpr int W3dMaxMaterials = 256;
void W3dMaterial(int m, int rgb);  // defines material 1 to W3dMaxMaterials; another number: ErrBadRange
void W3dMaterialN(int m);          // the material of the facets added next (1 at W3dNew)

void W3dIdentity();
void W3dRotate(int axis, double degrees);  // axis 1 x, 2 y, 3 z (another: ErrBadValue), right-handed
void W3dScale(double sx, double sy, double sz);
void W3dTranslate(double tx, double ty, double tz);
// The transformation as 16 numbers column by column (element (row i, column j), 0-based, at 4 j + i), as OpenGL
// keeps its matrices. A matrix holding a value that is not a number is refused (ErrBadRange).
void W3dGetMatrix(std::vector<double>& matrix);
void W3dSetMatrix(const std::vector<double>& matrix);

// A solid of revolution about the object's y axis: the first n profile points (radius r, height a on the axis)
// turned through segments equal steps; a point of radius 0 is one vertex on the axis. n below 2, segments below 3,
// a negative radius or a value that is not a number: ErrBadRange. Each solid and each text is one object of the
// store's third capacity.
void W3dRevolve(const std::vector<double>& radii, const std::vector<double>& axial, int n, int segments);
inline constexpr int W3dJustifyLeft = 0;  // W3dTextFont justifications: where the object's origin is on the text
inline constexpr int W3dJustifyCentre = 1;
inline constexpr int W3dJustifyRight = 2;
// The outline glyphs of WglTextFont's family (101, 102, 103), one unit high, baseline on the object's x axis.
void W3dTextFont(int family, int justify = W3dJustifyLeft);
// The text's glyphs as triangular facets in the object's x-y plane (z = 0), in the current material.
void W3dText(std::string_view text);

// Light 1 (white) at a point, and the eye looking from eye to centre with up (by default the y axis) upwards; both
// are kept across models. At the start the light stands at (0, 10, 10) and the eye at (0, 0, 20) looking at the
// origin.
void W3dLight(double x, double y, double z);
void W3dEye(double ex, double ey, double ez, double cx, double cy, double cz, double ux = 0.0, double uy = 1.0,
            double uz = 0.0);
// Draws the model into the frame bound by WglSelect, cleared in the background colour (IGrBackground), seen in
// perspective (30 degrees top to bottom) from the eye; WglSwapBuffers shows it. Methods:
inline constexpr int W3dWireframe = 0;   // the facets' edges as lines in the current graphics colour
inline constexpr int W3dHiddenLine = 1;  // the same edges, those behind nearer facets hidden
inline constexpr int W3dSolid = 2;       // the facets filled in their materials, unlit, nearer ones in front
inline constexpr int W3dLitFlat = 3;     // lit, one shade per facet
inline constexpr int W3dLitSmooth = 4;   // lit, shades blended between the vertices (Gouraud)
inline constexpr int W3dLitPixel = 5;    // lit pixel by pixel (Phong); Gouraud where the display has no shaders
// Both sides of a facet are lit. While a hardcopy is being drawn (IGrHardcopy) the frame goes onto its paper as a
// picture instead. No OpenGL target: ErrNotAvailable, nothing drawn; another method: ErrBadValue. The model is sent
// to OpenGL once after each change, so a redraw does not build it again.
void W3dRender(int method);

// The model file (.w3d), line by line, numbers in the shortest form that reads back to the same double:
//   W3D-VARDEX-KIT 1                       the header and the format's version
//   capacity <vertices> <facets> <objects> the store's capacities
//   objects <n>                            the objects the store holds
//   material <m> <rgb>                     every defined material, by number
//   vertex <x> <y> <z>                     every vertex, in order (the first is number 1)
//   facet <material> <option> <n> <v1> ... <vn>
//   end
// W3dSave writes a work file beside the name and renames it over the name, so a failure (ErrFileIo) leaves no part
// of a file. W3dLoad replaces the model by a file's; a file that is not of this form or of another version, is cut
// short, or holds a value that is not a number, a count beyond its capacities or a vertex number out of range is
// refused with ErrFileIo and its line number, the model left as it was.
void W3dSave(std::string_view file);
void W3dLoad(std::string_view file);

// ---- dialogs -------------------------------------------------------------------------------------------------
enum class Field_Kind {
  Label, Text, Integer, Real, CheckBox, Radio, Menu, IntSpinner, RealSpinner, Trackbar, ProgressBar, Tab,
  TreeView, Image, Colour, MultiText, Grid, PushButton, Group
};
struct Grid_Column {
  Field_Kind kind = Field_Kind::Text;  // Text, Integer, Real or CheckBox
  std::string title;
  std::string format;                  // display format of a Real column, "(F8.3)"
  int width = 0;                       // characters the column shows whole, on one line (0: the kit's width)
};
struct Tab_Page {
  int id = 0;  // page number, for WDialogSetTab and WDialogTabState
  std::string caption;
};
struct Field_Spec {
  int id = 0;
  Field_Kind kind = Field_Kind::Text;
  std::string caption;             // label, button text, check-box text, group title
  int page = 0;                    // the tab page that holds the field (0: the dialog's body)
  int radio_group = 0;             // Radio: the first field of its group (0: the field itself starts a group)
  double min = 0.0, max = 0.0;     // ranges (min < max when set)
  double step = 1.0;               // spinner step
  std::string format;              // Real: display format "(F10.4)"
  std::vector<Grid_Column> columns;  // Grid
  int rows = 0;                    // Grid: initial rows
  std::vector<Tab_Page> pages;     // Tab
  std::optional<int> answer;       // PushButton: the common exit code when it closes a modal dialog
  // PushButton of a dialog the kit lays out: at the end of the row of the field before it (a Browse... beside the
  // file it chooses), not in the row of buttons at the bottom.
  bool beside_previous = false;
  // Image: a drawing canvas. It takes the room its dialog has left (growing with it); mouse button down, up and move
  // over it and its resize and expose come to the queue as the drawing area's do, with win the dialog (dialog true),
  // value2 the field, x, y and gx, gy the pointer in the field's pixels and nx, ny its size; its picture (IGrSelect,
  // WglSelect with TargetField) follows the field's size.
  bool canvas = false;
  // Where the dialog's resource puts the field, in dialog units (see Dialog_Spec::width); a field caption is then
  // not shown beside it, the resource's labels being fields of their own.
  int x = 0, y = 0, width = 0, height = 0;
  int font_points = 0;  // the field's font size (0: the kit's); bold and fixed pitch as the resource asks
  bool bold = false, fixed_pitch = false;
  bool centred = false;  // Text, Integer, Real: the value stands in the middle of the field
  Field_Spec& at(int left, int top, int across, int down) {
    x = left;
    y = top;
    width = across;
    height = down;
    return *this;
  }
  Field_Spec& font(int points, bool is_bold = false, bool is_fixed_pitch = false) {
    font_points = points;
    bold = is_bold;
    fixed_pitch = is_fixed_pitch;
    return *this;
  }
};
// A dialog unit is the fourth of the average character width across and the eighth of the character height down of
// the 8-point font the resources are drawn for: 1.5 and 1.625 pixels at 96 dots an inch.
inline constexpr double Dialog_Unit_X = 1.5;
inline constexpr double Dialog_Unit_Y = 1.625;
struct Dialog_Spec {
  int id = 0;
  std::string caption;
  std::vector<Field_Spec> fields;
  int default_button = 0;  // the push button that Return presses
  // A dialog with a size in dialog units is laid out as its resource: the size is fixed and every field stands at
  // its place (those of a tab page within the page). Without one the kit lays the fields out in rows.
  int width = 0, height = 0;
  // Appends a field; the reference lets a builder set what else it needs (valid until the next field is added).
  Field_Spec& add(int field_id, Field_Kind field_kind, std::string field_caption = {}, std::string field_format = {}) {
    Field_Spec& f = fields.emplace_back();
    f.id = field_id;
    f.kind = field_kind;
    f.caption = std::move(field_caption);
    f.format = std::move(field_format);
    return f;
  }
};
using Dialog_Builder = std::function<void(Dialog_Spec&)>;
// Each program registers the builder of every dialog number it loads.
void WDialogRegister(int id, Dialog_Builder builder);

inline constexpr int IDOK = 1;      // push-button fields closing with the common codes 1 (OK) and 0 (Cancel)
inline constexpr int IDCANCEL = 2;

inline constexpr int DialogModal = 1;      // WDialogShow types
inline constexpr int DialogModeless = 2;
inline constexpr int DialogSemiModeless = 3;  // the main window is repainted, its commands and mouse dropped

inline constexpr int FieldDisabled = 0;  // WDialogFieldState
inline constexpr int FieldEnabled = 1;
inline constexpr int FieldReadOnly = 2;

void WDialogLoad(int id);  // builds the dialog and makes it the current one (owned by a window: below)
// Shows the current dialog; x, y -1 centre it; focus 0 leaves the focus to the kit. A modal dialog returns when a
// push button or its close box ends it (WInfoDialog then tells how).
void WDialogShow(int x = -1, int y = -1, int focus = 0, int type = DialogModal);
void WDialogSelect(int id);
void WDialogHide();
void WDialogUnload(int id = 0);  // 0: the current dialog

inline constexpr int ExitButtonCommon = 1;  // WInfoDialog items: the common code (1 OK/Yes, 2 No, 0 Cancel)
inline constexpr int ExitButton = 2;        // the field of the push button that closed the last dialog
inline constexpr int CurrentDialog = 3;
int WInfoDialog(int item);

// What every field of a loaded dialog shows now, the field being typed in included, as one text: a program keeps
// it when its work is saved and compares it later, to know whether the dialog holds edits not yet saved.
std::string WDialogContents(int id);
void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, vx::rt::TextRef text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);  // no number: value kept, ErrBadValue
void WDialogPutReal(int field, float value, std::string_view format = "");
void WDialogPutReal(int field, double value, std::string_view format = "");
void WDialogGetReal(int field, float& value);
void WDialogGetReal(int field, double& value);
void WDialogPutCheckBox(int field, int state);
void WDialogGetCheckBox(int field, int& state);
void WDialogPutRadioButton(int field);                  // selects that button of its group
void WDialogGetRadioButton(int field, int& position);   // any button of the group: 1-based position selected
void WDialogPutMenu(int field, const std::vector<std::string>& options, int count, int selected);
void WDialogPutOption(int field, int selected);
void WDialogGetMenu(int field, int& selected, std::optional<vx::rt::TextRef> text = std::nullopt);
void WDialogPutTrackbar(int field, int value);
void WDialogGetTrackbar(int field, int& value);
void WDialogPutProgressBar(int field, int value);
void WDialogRangeProgressBar(int field, int min, int max);
void WDialogRangeInteger(int field, int min, int max);
void WDialogRangeReal(int field, double min, double max);
void WDialogSpinnerStep(int field, int small_step, int large_step);
void WDialogSpinnerStep(int field, double small_step, double large_step);
void WDialogPutImage(int field, std::string_view file);
// A copy of a bitmap's picture on a push, radio or check button, in place of its caption (kept as the button's
// tooltip), or in an image field. No such bitmap: ErrNoBitmap; a field of another kind: ErrBadValue.
void WDialogPutImage(int field, int bitmap);
// Colours are r + 256 g + 65536 b; -1 leaves that colour as it is.
void WDialogColour(int field, int background, int foreground = -1);
void WDialogPutColour(int field, int colour);
void WDialogGetColour(int field, int& colour);
void WDialogFieldState(int field, int state);
void WDialogClearField(int field);
void WDialogSetTab(int field, int page);
void WDialogGetTab(int field, int& page);
void WDialogTabState(int field, int page, int state);  // 0 disabled, 1 enabled
// A tree view item: relation 1 child of reference, 2 after it; reference 0 the top level. item gets its number.
void WDialogInsertTreeViewItem(int field, int reference, int relation, std::string_view text, int& item);
void WDialogGetTreeView(int field, int& item, std::optional<vx::rt::TextRef> text = std::nullopt);

inline constexpr int CellEnabled = 0;  // WGridStateCell
inline constexpr int CellDisabled = 1;
inline constexpr int CellReadOnly = 2;
void WGridRows(int field, int rows);
void WGridLabelRow(int field, int row, std::string_view label);
void WGridPutCellString(int field, int column, int row, std::string_view text);
void WGridGetCellString(int field, int column, int row, vx::rt::TextRef text);
void WGridPutCellInteger(int field, int column, int row, int value);
void WGridGetCellInteger(int field, int column, int row, int& value);
void WGridPutCellReal(int field, int column, int row, float value);
void WGridGetCellReal(int field, int column, int row, float& value);
void WGridPutCellCheckBox(int field, int column, int row, int state);
void WGridGetCheckBox(int field, int column, int row, int& state);
void WGridStateCell(int field, int column, int row, int state);
// The background of one cell (r + 256 g + 65536 b); -1 gives it back the grid's own.
void WGridColourCell(int field, int column, int row, int background);

// ---- text windows --------------------------------------------------------------------------------------------
inline constexpr int EditModal = 1;     // WEditFile flags
inline constexpr int EditViewOnly = 2;

// Shows a file (blank: an empty text) in the kit's editor in the current window, a new child window when the
// current one is the main window; fixed-pitch font. Modal: returns when that window is closed. Gives the window's
// handle, -1 when the file cannot be read (ErrFileIo).
int WEditFile(std::string_view file = "", int flags = 0, std::string_view title = "");
// Inserts text at character position (1-based; beyond the end: at the end) of the current window's editor, shows
// the caret and repaints at once.
void WEditPutTextPart(std::string_view text, int position);
// Characters in the current window's editor.
int WEditGetLength();
// The current window's editor: its whole text, the file it shows (blank for a new text), and whether a person
// changed the text since it was shown or marked saved. A program writes the text itself and then marks it saved
// under the file it went to, which the editor shows from then on.
std::string WEditGetText();
std::string WEditFileName();
bool WEditModified();
void WEditMarkSaved(std::string_view file);
void WEditFind(std::string_view text);  // selects the next match from the caret
void WEditGotoLine(int line);
int WEditCurrentLine();

// ---- common dialogs ------------------------------------------------------------------------------------------
inline constexpr int SaveDialog = 1;        // WSelectFile / WSelectDir flags
inline constexpr int PromptOn = 2;          // ask before a name that does not exist (open) or replacing one (save)
inline constexpr int DirChange = 8;         // the chosen file's folder becomes the current folder
inline constexpr int MultiFile = 16;        // several files: the folder, NUL, the names separated by NUL
inline constexpr int AppendExt = 32;        // a name without extension gets the chosen filter's one
inline constexpr int DirCreate = 64;        // WSelectDir: a new folder is made after a question

// filter "desc|pat;pat|desc|pat|"; file in: the proposed name, out: the chosen one.
void WSelectFile(std::string_view filter, int flags, vx::rt::TextRef file, std::string_view title = "");
void WSelectDir(int flags, vx::rt::TextRef dir, std::string_view title = "");
void WSelectColour(int& colour);

inline constexpr int OkOnly = 0;  // WMessageBox buttons
inline constexpr int YesNo = 1;
inline constexpr int OkCancel = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int InformationIcon = 0;
inline constexpr int ExclamationIcon = 1;
inline constexpr int QuestionIcon = 2;
inline constexpr int StopIcon = 3;
// default_button: 1-based position of the default button, 0 the first.
void WMessageBox(int buttons, int icon, int default_button, std::string_view message, std::string_view title);
// Opens an HTML or PDF file with the browser given (blank: the desktop's viewer).
void WHelpFile(std::string_view file, std::string_view browser = "");

// ---- processes -----------------------------------------------------------------------------------------------
inline constexpr int ProcHidden = 1;
inline constexpr int ProcBlocked = 2;  // wait; the windows are repainted meanwhile

// Starts a program with an argument list, never through a shell. Waiting: the exit code, -2 when killed at the
// time-out (seconds, 0 none); not waiting: 0. A program that cannot be started: -1 and ErrStartFailed.
int IOsCommand(std::string_view program, const std::vector<std::string>& args, int flags = 0,
               double timeout_seconds = 0.0);

// ---- operating system ----------------------------------------------------------------------------------------
inline constexpr int OsWindows = 1;  // WInfoOpSystem(1): the system kind
inline constexpr int OsUnix = 2;
inline constexpr int OsLinux = 1;    // WInfoOpSystem(2): the Unix family
inline constexpr int OsMac = 2;
int WInfoOpSystem(int item);
char IOsSeparator();
// Value of an environment variable, blank when unset.
void IOsVariable(std::string_view name, vx::rt::TextRef value);
void IOsDirName(vx::rt::TextRef dir);  // the current folder
void IOsDirChange(std::string_view dir);
void IOsDirMake(std::string_view dir);
bool IOsDirExists(std::string_view dir);
void IOsCopyFile(std::string_view from, std::string_view to);
void IOsDeleteFile(std::string_view file);
void IOsDirCount(std::string_view dir, std::string_view pattern, int& count);
// Names (without folder) of the files of dir that match pattern ("*", "?"), sorted; blank dir: the current one.
void IOsDirEntries(std::string_view dir, std::string_view pattern, std::vector<std::string>& names);

}  // namespace vx::kit
