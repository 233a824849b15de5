// What the main window's mouse handlers share: the pointer's conversions through the last drawing, the read-out, the drag figures drawn by exclusive or and the selected profiles' confirmation.
#pragma once

#include <string>
#include <string_view>

namespace vanex_win_root::mouse {

// A 2-D plot was drawn: Drawn_Window holds a usable range to convert the pointer through.
bool have_drawing();
// Graphics units of the main window (Window_Units) of a pointer given in fractions of the window.
void to_graphics(float fx, float fy, float& gx, float& gy);
// Plot units of a pointer given in fractions of the window, through the frame and the data window of the last
// drawing; straight from the fractions, so that a pointer on the frame's edge gives the edge's value exactly.
void fraction_to_plot(double fx, double fy, float& x, float& y);
// Plot units of a point in graphics units, and back.
void to_plot(float gx, float gy, float& x, float& y);
void to_graphics_of_plot(float x, float y, float& gx, float& gy);
// The point lies inside Drawn_Window, its edges included.
bool inside_drawn(float x, float y);
// The graphics x of the frame's left and right sides and y of its lower and upper sides.
float frame_left();
float frame_right();
float frame_bottom();
float frame_top();
// The main window selected, its whole area in graphics units.
void select_window_units();
// A text without its trailing blanks; the same with its leading blanks gone too.
std::string trimmed_right(std::string s);
std::string trimmed_both(std::string_view s);
// Status-bar fields 3 and 4: " X= " (F12.4) and " Y= " (F12.1) of the point.
void read_out_xy(float x, float y);
// A straight arrow from one point to another in graphics units, its head at the second, in the current colour,
// width and drawing mode (a zero-length arrow draws nothing, so that an exclusive-or pair stays a pair).
void arrow(float gx0, float gy0, float gx1, float gy1);

// The message's kind and button; a move without the left button during a drag stands for the left release that
// came before its delivery was switched on (or was lost), so that no figure stays behind.
void message_kind(bool dragging, int& kind, int& button);
// The plot mode is "single" or "multi", the only ones of the mouse modes 1 to 5.
bool in_2d_mode();
// Profile i is marked in Selected_Profiles (which may be shorter than the store).
bool selected(int i);
// The file names of the selected profiles, each followed by a carriage return.
std::string selected_names();
// OK of a question box "Confirmation" with OK and Cancel, Cancel the default.
bool confirmed(const std::string& text);

}  // namespace vanex_win_root::mouse
