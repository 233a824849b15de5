// The plotting program's generic-graphs window: its store of curves, the readers of generic data and sequential-results files, the drawings, printing and export.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_generic_graphs {

// The write key of this module's three records (the curves, the sequential selection, the window's handle): only
// its own sources change them (vanex_generic_graphs_internal.hpp).
struct Generic_Access;

inline constexpr int Max_Curves = 40;
using File_Line = vx::rt::Text<132>;

// The curves of the window; one instance, emptied when the window opens and by Close.
struct Generic_Graph_Record {
  // "polyl", "scatt", "histo", "polar", "piech"; any other five letters draw nothing.
  vx::rt::Text<5> plot_kind{"polyl"};
  int n_curves = 0;
  vx::rt::FVec<int, Max_Curves> n_points{};
  // (point, curve): sized (largest point count, n_curves) and zero-filled by every read, never shrunk by Close.
  vx::rt::Mat<float> x_values{}, y_values{}, z_values{};
  vx::rt::FVec<bool, Max_Curves> show_key{}, error_bars{}, markers{}, scatter{};
  vx::rt::FVec<vx::rt::Text<40>, Max_Curves> key_text{};
  vx::rt::Text<132> graph_title{}, x_label{}, y_label{};
  vx::rt::Text<255> data_file{};
  // Every line of the last file read, cut at 132 characters.
  vx::rt::Vec<File_Line> file_lines{};
};
using Generic_Graph_Store_Record = vx::rt::Owned_State<Generic_Graph_Record, Generic_Access, ::Vanex_Test_Access>;
inline const Generic_Graph_Record& Generic_Graph_Store() { return Generic_Graph_Store_Record::View; }

// The names of the quantities of the last sequential-results file and the ticks of its dialog, kept for Reload.
struct Sequential_Selection_Record {
  int n_blocks = 0;
  vx::rt::Vec<int> block_first{}, block_last{};  // line numbers in file_lines
  int n_phases = 0;
  int n_parameters = 0;  // NUMPAR of block 1
  int n_names = 0;
  vx::rt::Vec<vx::rt::Text<50>> parameter_names{};
  vx::rt::Vec<int> x_ticks{}, y_ticks{}, error_ticks{}, marker_ticks{}, key_ticks{};
};
using Sequential_Selection_Store =
    vx::rt::Owned_State<Sequential_Selection_Record, Generic_Access, ::Vanex_Test_Access>;
inline const Sequential_Selection_Record& Sequential_Selection() { return Sequential_Selection_Store::View; }

// The window's resources.
inline constexpr int Menu_Generic = 30004;
inline constexpr int Toolbar_Generic = 30108;
inline constexpr int Cmd_Open = 40200;
inline constexpr int Cmd_Close = 40203;
inline constexpr int Cmd_Print = 40201;
inline constexpr int Cmd_Export_PS = 40195;
inline constexpr int Cmd_Export_EMF = 40196;
inline constexpr int Cmd_Exit = 40205;
inline constexpr int Cmd_Preferences = 40206;
inline constexpr int Cmd_Reload = 40198;
inline constexpr int Window_Width = 1000;
inline constexpr int Window_Height = 600;
inline constexpr const char* Window_Title = "Generic Graphics on Plotvane";

// Dialog 175 "Generic Graphics Plots".
inline constexpr int Dialog_Sequential = 175;
inline constexpr int Radio_PolyLine = 1638;
inline constexpr int Radio_Histogram = 1639;
inline constexpr int Radio_Polar = 1640;
inline constexpr int Field_Title = 1635;
inline constexpr int Field_X_Label = 1636;
inline constexpr int Field_Y_Label = 1637;
inline constexpr int Grid_X_Axis = 1633;
inline constexpr int Grid_Y_Axis = 1634;

// Messages.
inline constexpr const char* Msg_No_Lines = "No lines could be read";
inline constexpr const char* Msg_Plots_Number = "Error reading the number of Plots!";
inline constexpr const char* Msg_Plots_Zero = "Number of plots to draw is zero!";
inline constexpr const char* Msg_Incompatible_Curves = "Plot information incompatible with the number of curves!";
inline constexpr const char* Msg_Maximum_Points = "Error reading the maximum points for curves!";
inline constexpr const char* Msg_Points_Number = "Error in the number of points for this data set";
inline constexpr const char* Msg_Data = "Error reading data!";
inline constexpr const char* Msg_No_Blocks = "No Sequential Blocks was found!";
inline constexpr const char* Msg_Parameters_Number = "Error reading the number of Parameters!";
inline constexpr const char* Msg_Patterns_Number = "Error reading the number of Patterns!";
inline constexpr const char* Msg_Phases_Number = "Error reading the number of Phases!";
inline constexpr const char* Msg_Phase_Parameters = "Error reading the Phase Parameters!";
inline constexpr const char* Msg_Plot_Parameters = "Error reading the Plot Parameters!";
inline constexpr const char* Msg_Maximum_Curves = "Maximum number of curves attained!";
inline constexpr const char* Msg_No_X_Quantity = "Select the quantity of the X axis";
inline constexpr const char* Msg_Short_Block = "Error reading the sequential block ";
inline constexpr const char* Msg_Incompatible_Format = "Incompatible format for Graphics representation!";
inline constexpr const char* Msg_Pie_Values = "Pie values must not be negative and must not all be zero";

// The empty store: kind "polyl", no curves, flags false, texts blank (the arrays keep their size).
void Empty_Generic_Store();
// A .gdf file into the store; status 0 read, 1 failed (said in an error box, the store then emptied).
void Read_Generic_Data_File(std::string_view path, int& status);
// A .seq file: read_anew true reads it and builds the selection anew, false reopens the dialog on the kept one;
// status 0 the store holds the chosen curves, 1 failed or cancelled.
void Read_Sequential_Results_File(std::string_view path, bool read_anew, int& status);
// The kept file lines and the selection released (Close, Exit).
void Release_Sequential_Selection();
// Called by dialog 175's loop whenever no message waits, in place of waiting, when set: the tests' user steps.
std::function<void()>& Dialog_Idle();

// The drawings of the store in the selected target, whose units are 0..1 on the whole area.
void Plot_Generic_Lines();
void Plot_Generic_Histogram();
void Plot_Generic_Polar();
void Plot_Generic_Pie();
// The drawing by plot_kind (nothing for an unknown kind).
void Redraw_Generic_Graph();
void Draw_Generic_Title_Screen();

// The generic-graphs mode: the child window and its loop, which returns when the user leaves it. Without open_now
// the title screen, with true the Open command at once, with false nothing until the first expose.
void Generic_Graphs_Main(std::optional<bool> open_now = std::nullopt);
// The opening half of Generic_Graphs_Main (window, drawing set-up, empty store, first picture).
void Open_Generic_Window(std::optional<bool> open_now = std::nullopt);
// One message of the window's loop; true when the mode ends (Exit or the window's close box).
bool Generic_Message(int itype, const vx::kit::Win_Message& msg);
// The window's handle, 0 while it is closed.
struct Generic_Window_Handle {
  int handle = 0;
};
using Generic_Window_Record = vx::rt::Owned_State<Generic_Window_Handle, Generic_Access, ::Vanex_Test_Access>;
inline int Generic_Window() { return Generic_Window_Record::View.handle; }
// result 0 done, 1 an open or reload failed or was cancelled, -1 after Exit.
void Generic_Graph_Command(int command, int& result);
void Open_Generic_File(int& status);
void Print_Generic_Graph();
// kind "ps" or "emf".
void Export_Generic_Graph(std::string_view kind);
// The drawing set-up again and the store emptied.
void Reset_Generic_Graphs();
// The extension of a path as Open takes it: the four characters from its last "." in lower case (blank: none).
vx::rt::Text<4> Extension_Of(std::string_view path);
// The export file's name: up to its last "." with the kind, else the name with "." and the kind.
std::string Export_File_Name(std::string_view chosen, std::string_view kind);

}  // namespace vanex_generic_graphs
