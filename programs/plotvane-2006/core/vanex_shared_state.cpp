/*
 * Applies changes to the main window's state by assigning straight into one record, which readers
 * see through the read-only State(). Values are stored as given: no range, order or exclusivity is
 * checked here, so callers pass valid slots, lines and modes. The edited marks tie several
 * operations together: Edit_* raises a list's mark, *_Saved and Clear_* drop it, and *_Unsaved
 * reads it along with the list's count. Nothing is redrawn here, so a caller that wants the change
 * on screen asks for that itself.
 */
#include "core/vanex_shared_state.hpp"

// Completes the key type that the header only forward-declares, so a source file that sees just
// the header can name it but not write through it.
struct vanex_shared_state::Shared_Access {
  static constexpr Shared_State& Values = Shared_Record::Values;
};

namespace vanex_shared_state {
namespace {

// Bound by a constant expression, so V already refers to the record while other files' static
// initialisation runs.
Shared_State& V = Shared_Access::Values;

}  // namespace

void Set_Plot_Limits(float xmin, float xmax, float ymin, float ymax) {
  Set_Plot_X_Range(xmin, xmax);
  Set_Plot_Y_Range(ymin, ymax);
}

void Set_Plot_X_Range(float xmin, float xmax) {
  V.Plot_Xmin = xmin;
  V.Plot_Xmax = xmax;
}

void Set_Plot_Y_Range(float ymin, float ymax) {
  V.Plot_Ymin = ymin;
  V.Plot_Ymax = ymax;
}

void Set_Plot_Mode(std::string_view mode) { V.Plot_Mode = mode; }

// Without the reset, a drag or scaling mode (MoveMode 1 to 5) chosen in the old view would stay
// active in the new one.
void Enter_Plot_Mode(std::string_view mode) {
  V.Plot_Mode = mode;
  V.MoveMode = 0;
}

// Limits, lists, fit progress and the per-slot marks keep their values; they have operations of
// their own.
void Enter_Empty_Plot() {
  V.MoveMode = 0;
  V.Different_Scat_Var = false;
  V.Plot_Mode = "none";
  V.X_Axis_Title = "";
  V.Y_Axis_Title = "";
}

void Set_Mouse_Mode(int mode) { V.MoveMode = mode; }

void Set_Tool_State(int tool) { V.Tool_State = tool; }

void Set_Axis_Titles(std::string_view x_title, std::string_view y_title) {
  V.X_Axis_Title = x_title;
  V.Y_Axis_Title = y_title;
}

void Set_Y_Axis_Title(std::string_view y_title) { V.Y_Axis_Title = y_title; }

void Set_Mixed_Scattering_Variable(bool mixed) { V.Different_Scat_Var = mixed; }

void Set_Peak_Type(int type) { V.Peak_Type = type; }

void Set_Fit_Started(bool started) { V.Fit_Started = started; }

void Set_Fitted(bool fitted) { V.Fitted_State = fitted; }

void Set_Fresh_Peaks(bool fresh) { V.Fresh_Peaks = fresh; }

void Set_Fitting_Reset_Pending(bool pending) { V.Fitting_Reset_Pending = pending; }

void Clear_Fit_Progress() {
  V.Fit_Started = false;
  V.Fitted_State = false;
}

// Both flags are written in one call, so going from insert to delete as (false, true) can't leave
// the old mode set.
void Set_Peak_Pointer_Mode(bool insert, bool remove) {
  V.Peak_Insert_Mode = insert;
  V.Peak_Delete_Mode = remove;
}

void Set_Background_Pointer_Mode(bool insert, bool remove) {
  V.Background_Insert_Mode = insert;
  V.Background_Delete_Mode = remove;
}

void Take_Peak_List(const Peak_List_Record& list) { V.Peak_List = list; }

// The mark is raised even for an emptied list; Peak_List_Unsaved() still answers false then,
// because it also needs n > 0.
void Edit_Peak_List(const Peak_List_Record& list) {
  V.Peak_List = list;
  V.Peak_List_Edited = true;
}

void Peak_List_Saved() { V.Peak_List_Edited = false; }

// Only the count is reset and the old entries stay in the arrays, so readers must stop at n.
void Clear_Peak_List() {
  V.Peak_List.n = 0;
  V.Peak_List_Edited = false;
}

void Take_Background_Points(const Background_List_Record& points) { V.Background_Points = points; }

void Edit_Background_Points(const Background_List_Record& points) {
  V.Background_Points = points;
  V.Background_Points_Edited = true;
}

void Background_Points_Saved() { V.Background_Points_Edited = false; }

void Clear_Background_Points() {
  V.Background_Points.n = 0;
  V.Background_Points_Edited = false;
}

bool Peak_List_Unsaved() { return V.Peak_List_Edited && V.Peak_List.n > 0; }

bool Background_Points_Unsaved() { return V.Background_Points_Edited && V.Background_Points.n > 0; }

// The count is kept apart from the vector, so n must not exceed the size of marks.
// Clear_HKL_Marks() relies on this split: it zeroes the count and leaves the vector alone.
void Take_HKL_Marks(int n, const vx::rt::Vec<HKL_Mark>& marks) {
  V.HKL_Marks = marks;
  V.N_HKL_Marks = n;
}

void Clear_HKL_Marks() { V.N_HKL_Marks = 0; }

void Set_Uniform_Profiles(bool uniform) { V.Uniform_Profiles = uniform; }

void Set_Efficiency_Correction(bool on) { V.Efficiency_Correction = on; }

void Set_Show_Calculated(int slot, bool shown) { V.Show_Calculated(slot) = shown; }

void Clear_Show_Calculated() { V.Show_Calculated = {}; }

void Set_Profile_Shown(int slot, bool shown) { V.Profile_Shown(slot) = shown; }

void Set_All_Profiles_Shown(bool shown) {
  for (int i = 1; i <= Max_Profiles; ++i) V.Profile_Shown(i) = shown;
}

void Take_Profile_Shown(const vx::rt::FVec<bool, Max_Profiles>& shown) { V.Profile_Shown = shown; }

// Shifts add up and multipliers compound: from the initial 0 and 1, (0.5, 2) and then (-0.25, 3)
// give 0.25 and 6.
void Add_Shift_And_Multiplier(int slot, float shift, float multiplier) {
  V.xshift_total(slot) = V.xshift_total(slot) + shift;
  V.ymult_total(slot) = V.ymult_total(slot) * multiplier;
}

void Take_Selected_Profiles(const vx::rt::Vec<int>& selected) { V.Selected_Profiles = selected; }

void Set_Target_At_Centre(bool on) { V.Target_At_Centre = on; }

void Set_Last_Shift(float x, float y) {
  V.Shift_Last_X = x;
  V.Shift_Last_Y = y;
}

void Set_PRF_Curves(bool ycalc, bool difference, bool reflexions, bool background) {
  V.Show_Ycalc = ycalc;
  V.Show_Difference = difference;
  V.Show_Reflexions = reflexions;
  V.Show_Background = background;
}

// Base and height go to phase 1 whatever n_phases is. For a range of 100 the caller passes a
// difference range of 14, a mark base of 9 and a mark height of 5.5.
void Set_PRF_Layout(float difference_base, float difference_range, int n_phases, float mark_base, float mark_height) {
  V.PRF_Difference_Base = difference_base;
  V.PRF_Difference_Range = difference_range;
  V.N_Reflection_Phases = n_phases;
  V.Reflection_Mark_Base(1) = mark_base;
  V.Reflection_Mark_Height(1) = mark_height;
}

void Set_Spectral_Lines_On(bool on) { V.Spectral_Lines_On = on; }

void Set_Spectral_Line_Shown(int line, int shown) { V.Spectral_Line_Shown(line) = shown; }

void Hide_Spectral_Lines() {
  for (int k = 1; k <= 4; ++k) V.Spectral_Line_Shown(k) = 0;
}

void Set_Quick_View_Open(bool open) { V.QuickView_Open = open; }

void Set_Quick_View_Window(int handle) { V.Quick_View_Window = handle; }

void Set_Quick_View_Bitmap(int bitmap) { V.Quick_View_Bitmap = bitmap; }

void Set_Main_Window_Bitmap(int bitmap) { V.Main_Window_Bitmap = bitmap; }

void Set_Editor_Child(int handle) { V.Editor_Child = handle; }

void Set_Clipboard_Loaded(bool loaded) { V.Clipboard_Loaded = loaded; }

void Set_Main_Menu_Open(bool open) { V.Main_Menu_Open = open; }

void Set_Detector_Data_Loaded(bool loaded) { V.Detector_Data_Loaded = loaded; }

void Set_Path_Separator(char separator) { V.PathSep = separator; }

void Set_Working_Folder(std::string_view folder) { V.Working_Folder = folder; }

// The flag rises with any folder passed, and a later call replaces the folder.
void Set_Numor_Directory(std::string_view folder) {
  V.Numor_Directory = folder;
  V.Numor_Directory_Set = true;
}

void Take_Recent_Files(const vx::rt::FVec<vx::rt::Text<200>, 5>& files) { V.RecentFiles = files; }

}  // namespace vanex_shared_state
