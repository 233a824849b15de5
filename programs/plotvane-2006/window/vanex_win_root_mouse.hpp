// The main window's mouse: the 2-D plot's read-out, zoom, spectral lines, live reflections, clicks and tool edits, the drag, excluded-region, offset and scaling modes, and the contour and 3-D views.
#pragma once

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_win_root {

inline constexpr const char* Msg_Peak_Limit = "The limit number of peaks has been attained!";
inline constexpr const char* Msg_No_Peak = "No peaks found in this position for removing";
inline constexpr const char* Msg_Background_Limit = "The limit number of background points has been attained!";
inline constexpr const char* Msg_No_Background = "No background point found in this position for removing";

// The 2theta at which the d-spacing seen at two_theta with lambda_a lies for lambda_b; two_theta itself when
// either wavelength is not positive (there is no line to draw).
float Twotheta_For_Lambda(float two_theta, float lambda_a, float lambda_b);
// A peak or background point inserted at (x, y) or the nearest one in list order deleted; both flags alike: nothing.
void Edit_Peak_Point(float x, float y, bool insert, bool remove);
void Edit_Background_Point(float x, float y, bool insert, bool remove);

// ---- the reflections under the pointer ----
inline constexpr int Max_Found_Refl = 28;
// A search's result: the reflections found in list order (entries beyond count 0), whether a new list is to be shown
// and whether the list shown before is to be erased.
struct Found_Refl_Record {
  int count = 0;
  vx::rt::FVec<int, Max_Found_Refl> numbers{};
  bool show = false;
  bool erase = false;
};
// What a search reported last: a list is on screen, and its numbers.
struct Shown_Refl_Record {
  bool shown = false;
  vx::rt::FVec<int, Max_Found_Refl> numbers{};
};

// The ticks of the active PRF profile within 2 % of the view around x, the pointer in the tick band.
void Search_PRF_Refl(float x, float y, Found_Refl_Record& result);
// The HKL generator's marks within 1 % of the view around x whose top lies above y.
void Search_HKLGen_Refl(float x, float y, Found_Refl_Record& result);
// The listed PRF reflections as a block on top of the clipboard dialog's text, the dialog loaded when it is not.
void Copy_Refl_To_Clipboard(int count, const vx::rt::FVec<int, Max_Found_Refl>& numbers);
// The profile whose y at x lies nearest to y among those whose x range holds x; profile untouched when none does.
void Search_Pointed_Pattern(float x, float y, int& profile);

// ---- the fitting tool's clicks ----
inline constexpr const char* Msg_Fit_Upper = "Select now the upper limit on background points";
inline constexpr const char* Msg_Fit_Reversed = "ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value";
inline constexpr const char* Msg_Fit_Peaks_Now =
    "From now, you only need add/delete peaks into the range defined previously";
inline constexpr const char* Msg_Fit_Full = "The maximum number of peaks to fit was reached!";
inline constexpr const char* Msg_Fit_Deleted = "A peak was deleted";
inline constexpr const char* Msg_Fit_Added = "A peak was added";
// A click of the fitting tool at (x, y): the range's two points, then peaks added or deleted inside it; no_width for
// time of flight (no width is measured).
void Select_Fitting_Peaks(float x, float y, bool no_width);

// The main window's pointer: where a press and the last move were, what it found and what it drags. Only the mouse
// handlers change it.
struct Mouse_Record {
  // 0 idle; 1 the left button is held and the rubber band or the spectral lines are on screen.
  int Drag_State = 0;
  // Graphics units of the last left press and of the last drawing of the band or the lines.
  vx::rt::FVec<float, 2> Press_Point{}, Last_Point{};
  // The pointer lay inside the drawn window at the last move.
  bool Pointer_Inside = false;
  // The result of the last PRF search, which a click copies; the two searches' memories.
  Found_Refl_Record Found_Refl{};
  Shown_Refl_Record Shown_PRF_Refl{}, Shown_HKLGen_Refl{};
};
struct Mouse_Access;  // the mouse handlers' write key, defined in vanex_win_root_mouse_internal.hpp
using Mouse_State_Record = vx::rt::Owned_State<Mouse_Record, Mouse_Access, ::Vanex_Test_Access>;
inline const Mouse_Record& Mouse_State() { return Mouse_State_Record::View; }

}  // namespace vanex_win_root
