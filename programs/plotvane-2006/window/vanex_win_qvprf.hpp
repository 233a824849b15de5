// The plotting program's Quick View PRF window: browsing the refinement result files of one folder, one at a time, in a child window of its own.
#pragma once

#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_win_qvprf {

inline constexpr int Toolbar_Quick_View = 30105;
inline constexpr int Cmd_Choose_Folder = 40127;
inline constexpr int Cmd_Previous = 40103;
inline constexpr int Cmd_Next = 40131;
inline constexpr int Cmd_Set_To_Main = 40126;
inline constexpr int Cmd_Close = 40114;
inline constexpr int Cmd_Open_From_Main = 40030;
inline constexpr int Dialog_Scan = 120;
inline constexpr int Field_Scan_Progress = 1221;

inline constexpr int Max_Files = 2000;
// The unreadable names the "Attention" box lists before it only counts the others.
inline constexpr int Max_Listed_Unreadable = 30;

inline constexpr const char* Window_Title = "Quick View PRF Window";
inline constexpr const char* Prompt_Text = "Select the directory to view";
inline constexpr const char* No_File_Message = "No PRF/PKSV file in the selected directory ";
inline constexpr const char* Too_Many_Message = "Too many PRF/PKSV (> 2000) files in the selected directory ";
inline constexpr const char* No_Valid_Message = "No valid PRF file in the selected directory";
inline constexpr const char* Fault_No_Active_Prf = "Fault /vanex_win_qvprf/ihand_winqvprf/20";

// The temperature text of an entry: "   Temperature: " T " K -- " T - 273.16 " C", both F8.2.
std::string Temperature_Text(float t);
// The "Attention" box's text for the unreadable names: at most Max_Listed_Unreadable of them, then how many more.
std::string Unreadable_Text(const std::vector<std::string>& names);

// Opens the child window with its toolbar and status bar, the stepping buttons off, the prompt drawn.
void Open_Quick_View();
// The profile given (the shown file's, State().QV_Pattern and QV_Profile_Info) drawn within the data window given
// into the window's own picture, which is then shown.
void Plot_Quick_View(const vanex_profile_store::Diffraction_Pattern& pat, const vanex_profile_store::Profile_Info& info,
                     float xmin, float xmax, float ymin, float ymax);
// The excluded regions of the profile given painted over the plot in the foreground colour.
void Draw_Quick_View_Marks(const vanex_profile_store::Profile_Info& info, float xmin, float ymin, float xmax,
                           float ymax);
// The window's picture while no file is shown.
void Draw_Quick_View_Prompt();

// The Quick View window's folder, its files and the profile it shows; only the window's own routines change them.
struct Quick_View_State {
  // The folder chosen and the readable files of its last accepted scan, in scan order ("*.prf" before "*.pksv").
  vx::rt::Text<250> QV_Folder{};
  std::vector<std::string> QV_Files{};
  std::vector<std::string> QV_Temperatures{};
  int QV_Count = 0;
  int QV_Index = 0;
  // The file read last: not one of the store's profiles.
  vanex_profile_store::Diffraction_Pattern QV_Pattern{};
  vanex_profile_store::Profile_Info QV_Profile_Info{};
  // x left, x right, y lower, y upper: the shown file's full window, the view asked for, the window drawn last.
  vx::rt::FVec<float, 4> QV_Full{}, QV_View{}, QV_Drawn{};
  // The names the last scan could not read, in full.
  std::vector<std::string> QV_Unreadable{};
};
struct Quick_View_Access;  // this window's write key, defined in vanex_win_qvprf.cpp
using Quick_View_Record = vx::rt::Owned_State<Quick_View_State, Quick_View_Access, ::Vanex_Test_Access>;
inline const Quick_View_State& State() { return Quick_View_Record::View; }

}  // namespace vanex_win_qvprf
