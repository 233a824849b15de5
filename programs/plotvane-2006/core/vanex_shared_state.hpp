// The plotting program's main-window state that the data layer and the tools read and change through its operations and the main window draws.
#pragma once

#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_shared_state {

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_List_Points = 300;

// The selected peaks, in ascending x, in the window's x-space.
struct Peak_List_Record {
  int n = 0;
  vx::rt::FVec<float, Max_List_Points> pos{};
  vx::rt::FVec<float, Max_List_Points> intensity{};
  vx::rt::FVec<float, Max_List_Points> background{};
};
// The background points of profile 1, in ascending x.
struct Background_List_Record {
  int n = 0;
  vx::rt::FVec<float, Max_List_Points> x{};
  vx::rt::FVec<float, Max_List_Points> y{};
};
// The reflection marks of the HKL generation tool.
struct HKL_Mark {
  float pos = 0.0f;
  float intensity = 0.0f;
  vx::rt::Text<30> label{};
};

// The HKL generation dialog's open flag (HKL_Gen_Open) is the tool's own: vanex_hkl_gen::Tool.active.

inline constexpr int Max_Mark_Phases = 16;

// The main window's state as one record: the window, the data layer and the tools read it through State() and change
// it through the operations below.
struct Shared_State {
  // "none", "single", "multi", "calculation", "graph2dcontour", "graph3d", "graph3dsurf" (the 2-D detector viewer sets
  // "graph_2dcontour" before it opens the preferences); some callers know it as Plot_Mode_Word. Set only by the
  // mode routines and Set_Tool_Menu_State.
  vx::rt::Text<20> Plot_Mode{"none"};
  // Limits of the drawn window, x in the window's x-space (Xmin_Plot, Xmax_Plot, Ymin_Plot, Ymax_Plot).
  float Plot_Xmin = 0.0f;
  float Plot_Xmax = 0.0f;
  float Plot_Ymin = 0.0f;
  float Plot_Ymax = 0.0f;
  // Written by Set_Axis_Labels, drawn by the plots (X_Axis_Label, Y_Axis_Label).
  vx::rt::Text<40> X_Axis_Title{};
  vx::rt::Text<40> Y_Axis_Title{};
  // Some loaded profile has a scattering variable other than profile 1's (Mixed_Scatvar).
  bool Different_Scat_Var = false;
  // Per-profile display: the 2-D plot draws the calculated curve of slot i when Show_Calculated(i) is true (the
  // profile was read with a calculated curve: Profile_Rietv).
  vx::rt::FVec<bool, Max_Profiles> Show_Calculated{};
  vx::rt::Text<50> Multi_Plot_Title{"Plot multi file"};
  // The store holds runs of one instrument: monitor normalisation is allowed.
  bool Uniform_Profiles = false;
  // The raw-data opener corrects the detector efficiencies.
  bool Efficiency_Correction = false;
  // 1 single peaks, 2 Cu-K alpha, 3 Mo-K alpha, 4 Co-K alpha doublets.
  int Peak_Type = 1;
  Peak_List_Record Peak_List{};
  Background_List_Record Background_Points{};
  // A list the user changed (by the pointer or a detection) since it was last saved or emptied.
  bool Peak_List_Edited = false;
  bool Background_Points_Edited = false;
  int N_HKL_Marks = 0;
  vx::rt::Vec<HKL_Mark> HKL_Marks{};
  // 0 none, 1 profile fitting, 2 peak detection, 3 background detection, 4 HKL generation.
  int Tool_State = 0;
  // The mouse mode of the 2-D plot: 0 pointer, 1 drag the plot, 2 draw an excluded region, 3 offset and align,
  // 4 scaling Y, 5 scaling X; no command sets another value.
  int MoveMode = 0;
  // The detected peaks wait to be taken over by the time-of-flight fitting dialog (Auto_Peaks_Pending).
  bool Fresh_Peaks = false;
  // The fitting job has been started from the plot or from a file.
  bool Fit_Started = false;
  // A fitting run has completed (Fit_Done).
  bool Fitted_State = false;
  // The first "Enable" of profile fitting resets its work data; "Clear all" asks for that again.
  bool Fitting_Reset_Pending = true;
  // The pointer modes of the peak and background tools: each pair exclusive.
  bool Peak_Insert_Mode = false;
  bool Peak_Delete_Mode = false;
  bool Background_Insert_Mode = false;
  bool Background_Delete_Mode = false;
  // The profiles the selection dialogs chose for the mouse modes 3 to 5, one element per loaded profile.
  vx::rt::Vec<int> Selected_Profiles{};
  bool Target_At_Centre = false;
  // The steps of the last "Shift" of the profiles: 0 at start and after a reset of the window.
  float Shift_Last_X = 0.0f, Shift_Last_Y = 0.0f;
  // The Quick View PRF window was opened from the File menu (its handler clears it when it closes).
  bool QuickView_Open = false;
  // Dialog 128 "Plotvane ClipBoard" is loaded and shown.
  bool Clipboard_Loaded = false;
  // The spectral lines are drawn, and which of K-alpha1, K-alpha2, K-beta, L-alpha1 (W): 0 or 1 each.
  bool Spectral_Lines_On = false;
  vx::rt::FVec<int, 4> Spectral_Line_Shown{};
  // The folder of the instrument's run files, taken once, ending with the separator.
  vx::rt::Text<512> Numor_Directory{};
  bool Numor_Directory_Set = false;
  // The 2-D detector viewer has read detector data (Mode2D_Data_Flag).
  bool Detector_Data_Loaded = false;
  // The PRF display switches of the "GRAPH SHOW" dialog and the PRF plot's layout.
  bool Show_Ycalc = true;
  bool Show_Difference = true;
  bool Show_Reflexions = true;
  bool Show_Background = false;
  float PRF_Difference_Base = 0.0f;   // lowest observed or calculated value minus 0.14 of the range
  float PRF_Difference_Range = 0.0f;  // 0.14 of the range
  int N_Reflection_Phases = 1;
  vx::rt::FVec<float, Max_Mark_Phases> Reflection_Mark_Base{};    // per phase: 0.14 x range x 18/28 for 1
  vx::rt::FVec<float, Max_Mark_Phases> Reflection_Mark_Height{};  // per phase: 0.14 x range x 11/28 for 1
  // Most recent first, "-" for an empty entry.
  vx::rt::FVec<vx::rt::Text<200>, 5> RecentFiles{vx::rt::Text<200>{"-"}, vx::rt::Text<200>{"-"}, vx::rt::Text<200>{"-"},
                                                 vx::rt::Text<200>{"-"}, vx::rt::Text<200>{"-"}};
  char PathSep = '/';
  // Ends with PathSep.
  vx::rt::Text<512> Working_Folder{};
  // The main window's menu is open: its command states may be set through the kit.
  bool Main_Menu_Open = false;
  // Handles of the Quick View PRF window and of the built-in editor's child window that Close_Child_On_Request
  // serves (-1 while none is open).
  int Quick_View_Window = 40;
  int Editor_Child = -1;
  // The kit's bitmap of the Quick View window's picture, which that window keeps (0 while it keeps none).
  int Quick_View_Bitmap = 0;
  // ---- data layer 2: the file commands ----
  // The "shown" marks of the profile list (dialog 119 "GRAPH SHOW"): the exports take the lowest marked profile.
  vx::rt::FVec<bool, Max_Profiles> Profile_Shown{};
  // ---- data layer 8: sums, efficiency correction, shifts and multipliers, smoothing ----
  // The running totals of the multiply dialog by store position (1..2000), kept for the whole run: the sum of the x
  // shifts and the product of the y multipliers applied there.
  vx::rt::FVec<float, Max_Profiles> xshift_total{};
  vx::rt::FVec<float, Max_Profiles> ymult_total = [] {
    vx::rt::FVec<float, Max_Profiles> t{};
    for (int i = 1; i <= Max_Profiles; ++i) t(i) = 1.0f;
    return t;
  }();
  // The kit's bitmap of the main window's picture (Plot_Bitmap), kept by the main window (0 while it keeps none); the
  // smoothing dialog puts it back at each repaint request.
  int Main_Window_Bitmap = 0;
};
struct Shared_Access;  // this module's write key, defined in vanex_shared_state.cpp
using Shared_Record = vx::rt::Owned_State<Shared_State, Shared_Access, ::Vanex_Test_Access>;

// Every module reads the state here; only this module writes it, through the operations below.
inline const Shared_State& State() { return Shared_Record::View; }

// The drawn window's limits: all four, or the x or the y pair (a view that moves along one axis keeps the other).
void Set_Plot_Limits(float xmin, float xmax, float ymin, float ymax);
void Set_Plot_X_Range(float xmin, float xmax);
void Set_Plot_Y_Range(float ymin, float ymax);

// The plot mode's word alone (the 2-D detector viewer names its own before it opens the preferences).
void Set_Plot_Mode(std::string_view mode);
// A mode of the window entered: its word, and the pointer back in mouse mode 0.
void Enter_Plot_Mode(std::string_view mode);
// The window without profiles: mode "none", mouse mode 0, no axis titles and no mixed scattering variables.
void Enter_Empty_Plot();
void Set_Mouse_Mode(int mode);
// The tool switched on (0 none, 1 fitting, 2 peaks, 3 background, 4 HKL generation).
void Set_Tool_State(int tool);
void Set_Axis_Titles(std::string_view x_title, std::string_view y_title);
void Set_Y_Axis_Title(std::string_view y_title);
void Set_Mixed_Scattering_Variable(bool mixed);
// 1 single peaks, 2 to 4 the doublets of Cu, Mo and Co.
void Set_Peak_Type(int type);

// The profile fitting's progress: a job started, a run completed, detected peaks waiting for the TOF dialog, and
// the reset the next "Enable" owes its work data.
void Set_Fit_Started(bool started);
void Set_Fitted(bool fitted);
void Set_Fresh_Peaks(bool fresh);
void Set_Fitting_Reset_Pending(bool pending);
// Neither started nor fitted: a new profile's fit starts from nothing.
void Clear_Fit_Progress();
// The pointer modes of the peak and the background tools (at most one of each pair set).
void Set_Peak_Pointer_Mode(bool insert, bool remove);
void Set_Background_Pointer_Mode(bool insert, bool remove);

// The tools' lists: a tool takes the whole list it built or edited (a copy of the state's), or empties it. A list
// the user changed is taken by Edit_*, which marks it as not yet saved until its file is written (*_Saved) or the
// list emptied; a fit's own list leaves the mark as it was.
void Take_Peak_List(const Peak_List_Record& list);
void Edit_Peak_List(const Peak_List_Record& list);
void Peak_List_Saved();
void Clear_Peak_List();
void Take_Background_Points(const Background_List_Record& points);
void Edit_Background_Points(const Background_List_Record& points);
void Background_Points_Saved();
void Clear_Background_Points();
// Whether the peak list, or the background points, that the user changed hold points not yet written to a file.
bool Peak_List_Unsaved();
bool Background_Points_Unsaved();
void Take_HKL_Marks(int n, const vx::rt::Vec<HKL_Mark>& marks);
void Clear_HKL_Marks();

// The loaded profiles' kind: runs of one instrument (monitor normalisation allowed), read with the efficiency
// correction, read with a calculated curve (slot k), shown in the plot (slot k).
void Set_Uniform_Profiles(bool uniform);
void Set_Efficiency_Correction(bool on);
void Set_Show_Calculated(int slot, bool shown);
void Clear_Show_Calculated();
void Set_Profile_Shown(int slot, bool shown);
void Set_All_Profiles_Shown(bool shown);
void Take_Profile_Shown(const vx::rt::FVec<bool, Max_Profiles>& shown);
// The x shift and the y multiplier applied to the profile at store position `slot` add to its running totals.
void Add_Shift_And_Multiplier(int slot, float shift, float multiplier);
// The profiles chosen for the mouse modes 3 to 5, one element per loaded profile.
void Take_Selected_Profiles(const vx::rt::Vec<int>& selected);
void Set_Target_At_Centre(bool on);
void Set_Last_Shift(float x, float y);

// The PRF plot: the curves of the "GRAPH SHOW" dialog, and the layout of the difference and the reflection marks.
void Set_PRF_Curves(bool ycalc, bool difference, bool reflexions, bool background);
void Set_PRF_Layout(float difference_base, float difference_range, int n_phases, float mark_base, float mark_height);
void Set_Spectral_Lines_On(bool on);
// `line` 1..4, shown 0 or 1; 0 for every line hides them all.
void Set_Spectral_Line_Shown(int line, int shown);
void Hide_Spectral_Lines();

// The windows, dialogs and pictures the main window keeps.
void Set_Quick_View_Open(bool open);
void Set_Quick_View_Window(int handle);
void Set_Quick_View_Bitmap(int bitmap);
void Set_Main_Window_Bitmap(int bitmap);
void Set_Editor_Child(int handle);
void Set_Clipboard_Loaded(bool loaded);
void Set_Main_Menu_Open(bool open);
void Set_Detector_Data_Loaded(bool loaded);

// The folders and the recent files: the folder ends with the separator.
void Set_Path_Separator(char separator);
void Set_Working_Folder(std::string_view folder);
void Set_Numor_Directory(std::string_view folder);
void Take_Recent_Files(const vx::rt::FVec<vx::rt::Text<200>, 5>& files);

}  // namespace vanex_shared_state
