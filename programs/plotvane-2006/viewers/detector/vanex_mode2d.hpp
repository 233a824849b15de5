// The 2-D detector viewer's state, runs, UB matrix, reciprocal grid, frame image, maps, curves and redraw.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "kit/kit.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_mode2d {

// ---- The numor panel (dialog 165) and the viewer's dialogs ----
inline constexpr int Dialog_Numor_Panel = 165;
inline constexpr int Dialog_Read_Progress = 166;
inline constexpr int Dialog_Read_UB = 181;
inline constexpr int Field_Read_Progress = 1595;
inline constexpr int Field_UB_Text = 1655;
inline constexpr int Field_Read_First = 1582, Field_Read_Last = 1583;
inline constexpr int Field_Read_Indicator = 1592;
inline constexpr int Field_Numor = 1585, Field_Frame = 1586;
inline constexpr int Field_Header = 1587, Field_Title = 1588, Field_Reflection = 1641, Field_Angles = 1589;
inline constexpr int Field_Frames = 1596, Field_Scan_Type = 1590, Field_Wavelength = 1591;
inline constexpr int Button_First_Numor = 2023, Button_Previous_Numor = 2017, Button_Next_Numor = 2019,
                     Button_Last_Numor = 2021;
inline constexpr int Button_First_Frame = 2022, Button_Previous_Frame = 2016, Button_Next_Frame = 2018,
                     Button_Last_Frame = 2020, Button_Strongest_Frame = 2024;
inline constexpr int List_Space = 1648, Button_Projection = 1653, Button_Read_UB = 1654;
// The toolbar of the drawing pane and the items "Read" sets on and off.
inline constexpr int Toolbar_2D = 30107;
inline constexpr int Tool_Contour = 40189, Tool_Linear = 40183, Tool_Rectangle = 40186;
inline constexpr int Tool_Omega = 40190, Tool_Section = 40181, Tool_Zone = 40182, Tool_Root = 40184, Tool_Log = 40185,
                     Tool_Line = 40187;
inline constexpr int Tools_Off_After_Read[6] = {40190, 40181, 40182, 40185, 40184, 40187};
inline constexpr int Indicator_Red = 255, Indicator_Green = 256 * 255;

// What the numor panel shows, kept here so that the window puts it into its fields: the texts by field number, the
// states of its fields and of the toolbar's items, the ranges of the numor and frame fields, the read indicator's
// colour and the progress of a read.
struct Panel_Record {
  // Numbers go in as std::to_string's strings: g++ 12 at -O3 takes a short literal's copy into a map's string for
  // an overlapping memcpy (-Wrestrict) and the optimised tree's warnings are errors.
  std::map<int, std::string> text;
  std::map<int, bool> enabled;
  std::map<int, bool> tool_on;
  int numor_min = 0, numor_max = 0;
  int frame_min = 1, frame_max = 1;
  // The limits of the read range's two fields (none while read_min > read_max).
  int read_min = 1, read_max = 0;
  int indicator = Indicator_Red;
  bool toolbar_attached = false;
  int progress_max = 0, progress = 0;
};

// ---- The viewer's state ----
struct Mode2D_State {
  vx::rt::Text<12> Instrument_Name{};
  bool Instrument_Known = false;
  bool Use_Instrument_File = false;
  int Npix_X = 0, Npix_Y = 0;
  int Pixels_Per_Frame = 0;
  vx::rt::FVec<float, 4> Image_Limits{};
  vx::rt::Vec<float> Pixel_X{}, Pixel_Y{};
  vx::rt::Mat<float> Frame_Image{};
  int Dir_File_Count = 0;
  vx::rt::Vec<vx::rt::Text<60>> Dir_Files{};
  vx::rt::Vec<int> Dir_Numors{};
  int Numor_First = 0, Numor_Last = 0;
  int Numor_Count = 0;
  vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor> Run_List{};
  bool Runs_Loaded = false;
  int Current_Numor = 0;
  int Current_Index = 0;
  int Current_Frame = 1;
  int Frame_Count = 1;
  vx::rt::M3<float> User_UB{};
  bool User_UB_Set = false;
  bool Reciprocal_Mode = false;
  bool Projection_Mode = false;
  bool View_H = false, View_K = false, View_L = true;
  int Grid_NH = 0, Grid_NK = 0, Grid_NL = 0;
  vx::rt::Vec<float> Grid_H{}, Grid_K{}, Grid_L{};
  vx::rt::Arr3<float> Reciprocal_Grid{};
  vx::rt::V3<float> Grid_Min{}, Grid_Max{}, Grid_Step{};
  vx::rt::FVec<int, 3> Grid_Divisions{};
  int Plot_Mode = 0;        // 0 the 2-D map, 1 the omega scan
  int Select_Tool = 0;      // 0 none, 1 cross section, 2 3-D zone
  int Intensity_Scale = 0;  // 0 linear, 1 logarithmic, 2 square root
  int Select_Shape = 0;     // 0 rectangle, 1 line
  int Window_2D = -1, Section_Window = -1, Zone_Window = -1;
  // The viewer's own window; its first pane holds the numor panel.
  int Viewer_Window = -1;
  // The entries of the year list: "----", then 1973 to the current year.
  std::vector<std::string> Year_List{};
  vx::rt::FVec<float, 4> Plot_Limits{};
  bool Image_Drawn = false;
  // The curves: the section line's 50 points (x, y), their values, and one value per frame of the omega scan.
  vx::rt::FMat<float, 2, 50> Section_Points{};
  vx::rt::FVec<float, 50> Section_Intensities{};
  vx::rt::Vec<float> Scan_Intensities{};
  // Frames of the run whose omega scan Scan_Intensities holds (0: none computed for the current run).
  int Scan_Count = 0;
  vx::rt::Text<120> Map_Title{};
  // x min, x max, y min, y max of the last map or curve drawn, as the mouse reads them.
  vx::rt::FVec<float, 4> Shown_Limits{};
  // The picture of the map, made anew at every map drawing with the pane's size (0 while there is none).
  int Map_Bitmap = 0;
  Panel_Record Panel{};
};
struct Mode2D_Access;  // the viewer's write key, defined in vanex_mode2d_internal.hpp
using Mode2D_Record = vx::rt::Owned_State<Mode2D_State, Mode2D_Access, ::Vanex_Test_Access>;
inline const Mode2D_State& State() { return Mode2D_Record::View; }

// ---- Instruments and runs ----

// The detector of an instrument known by name alone: distance, pixel widths, pixel counts and detector type.
struct Detector_Row {
  float distance = 488.0f;
  float pitch_h = 2.0f, pitch_v = 2.0f;
  int pixels_h = 32, pixels_v = 32;
  int type = 2;
};
Detector_Row Detector_Geometry_Row(std::string_view instrument);
// The instrument whose reader reads a name's runs: "T4new" runs are written as T4 runs.
std::string Reader_Instrument(std::string_view instrument);

void Setup_Pixel_Axes();
int Find_Run_Index(int numor);
// The strongest count of a run: the lowest frame, then the lowest pixel, of the first maximum; frame 1, pixel 1 for
// a run without counts.
void Strongest_Count(const ORVL_Instrument_Runs::SXtal_Numor& run, int& frame, int& pixel);
void Show_Frame_Controls();
void Show_Run_Information();
// The angles line of the current run at Current_Frame: gamma, omega, chi, phi.
std::string Angles_Line(const ORVL_Instrument_Runs::SXtal_Numor& run, int frame);
void Read_Runs();
// A typed UB text split into its three rows at the first and the last separator and read; false and the matrix
// unchanged unless every row gives three numbers.
bool Parse_UB_Text(std::string_view text, std::string_view separator, vx::rt::M3<float>& ub);
void Register_Mode2D_Dialogs();
void Read_UB_Dialog();

// ---- Reciprocal-space grid ----

// The grid of the current run; false (a message shown, the viewer back in detector space) when it cannot be made.
bool Build_Reciprocal_Grid();
void Cut_Reciprocal_Grid();
// The factor of the steps that gives the grid about as many cells as the run has pixel readings: the cube root of the
// cells of the first divisions (an axis without one counting as one) over frames x rows x columns.
float Grid_Rescale_Factor(const vx::rt::FVec<int, 3>& divisions, int frames, int rows, int columns);
// The most cells a grid may have.
inline constexpr long long Max_Grid_Cells = 1LL << 27;

// ---- Maps and curves ----

struct Graph_Settings_Record {
  float area_x1 = 0, area_x2 = 1, area_y1 = 0, area_y2 = 1;
  float units_x1 = 0, units_x2 = 1, units_y1 = 0, units_y2 = 1;
  float extra_min = 0, extra_max = 1;
  float plot_x1 = 0, plot_x2 = 1, plot_y1 = 0, plot_y2 = 1;
  float plot_xmin = 0, plot_xmax = 1, plot_ymin = 0, plot_ymax = 1;
  float zmin = 0, zmax = 1;
};
// The records of the three graphs are written by the viewer's sources (Graph_Settings() in vanex_mode2d_internal.hpp).
// Every (min, max) pair of record n to (0, 1).
void Reset_Graph_Settings(int n);
// The fields of record n to the outputs given: area x1, y1, x2, y2; units x1, y1, x2, y2; extra min, max; plot area
// x1, y1, x2, y2; plot units x min, y min, x max, y max; z min, z max.
void Get_Graph_Settings(int n, float* ax1 = nullptr, float* ay1 = nullptr, float* ax2 = nullptr, float* ay2 = nullptr,
                        float* ux1 = nullptr, float* uy1 = nullptr, float* ux2 = nullptr, float* uy2 = nullptr,
                        float* emin = nullptr, float* emax = nullptr, float* px1 = nullptr, float* py1 = nullptr,
                        float* px2 = nullptr, float* py2 = nullptr, float* xmin = nullptr, float* ymin = nullptr,
                        float* xmax = nullptr, float* ymax = nullptr, float* zmin = nullptr, float* zmax = nullptr);
// The record n of the graph settings: the values given (in the order of Get_Graph_Settings) stored, the others kept.
void Set_Graph_Settings(int n, std::optional<float> ax1 = std::nullopt, std::optional<float> ay1 = std::nullopt,
                        std::optional<float> ax2 = std::nullopt, std::optional<float> ay2 = std::nullopt,
                        std::optional<float> ux1 = std::nullopt, std::optional<float> uy1 = std::nullopt,
                        std::optional<float> ux2 = std::nullopt, std::optional<float> uy2 = std::nullopt,
                        std::optional<float> emin = std::nullopt, std::optional<float> emax = std::nullopt,
                        std::optional<float> px1 = std::nullopt, std::optional<float> py1 = std::nullopt,
                        std::optional<float> px2 = std::nullopt, std::optional<float> py2 = std::nullopt,
                        std::optional<float> xmin = std::nullopt, std::optional<float> ymin = std::nullopt,
                        std::optional<float> xmax = std::nullopt, std::optional<float> ymax = std::nullopt,
                        std::optional<float> zmin = std::nullopt, std::optional<float> zmax = std::nullopt);

// The 2-D map of the image window given (pixel numbers, or r.l.u. in reciprocal space) into Window_2D.
void Draw_Detector_Map(float x_min, float x_max, float y_min, float y_max);
// Section_Intensities (Plot_Mode 0) or Scan_Intensities (Plot_Mode 1) of the current image and run.
void Extract_Scan_Curve();
// The cross section (Plot_Mode 0) or the omega scan (Plot_Mode 1) on the current drawing target.
void Draw_Scan_Curve();
// The text the omega scan of an instrument without per-frame values shows.
inline constexpr const char* No_Scan_Values = "No scan values for this instrument";

// ---- Frame image, redraw, start screen ----

void Redraw_2D_Views();
void Show_Frame_Image();
void Build_Frame_Image();
void Draw_2D_Start_Screen();

// ---- The viewer's window, its loop and its toolbar ----

inline constexpr const char* Viewer_Title = "Graphics in 2D";
inline constexpr int Viewer_Width = 1000, Viewer_Height = 650;
inline constexpr int List_Year = 1626, List_Cycle = 1627, List_Instrument = 1577;
inline constexpr const char* Leaving_Message = " Leaving 2D mode";
// The year the year list ends with; 0 reads the system clock. Only the tests set another.
struct Clock_Setting {
  int year = 0;
};
struct Clock_Access;  // this module's write key, defined in vanex_mode2d_state.cpp
using Clock_Record = vx::rt::Owned_State<Clock_Setting, Clock_Access, ::Vanex_Test_Access>;
inline int Clock_Year() { return Clock_Record::View.year; }

// "----", then every year from 1973 to the year given.
std::vector<std::string> Build_Year_List(int current_year);
// The numor panel (dialog 165) and the toolbar 30107, registered once.
void Register_Mode2D_Resources();
// The viewer's window with its two panes, the panel's first state, the four-part status bar and the start screen.
void Open_Mode2D_Window();
// One message of the viewer's loop; true once the viewer has been left.
bool Mode2D_Message(int itype, const vx::kit::Win_Message& m);
void Toolbar_Command(int command);
// The panel record into dialog 165: texts, field states, the run and frame ranges, the indicator, the toolbar and its
// toggle states.
void Put_Panel();
// The contents of dialog 165's text and number fields into the panel record.
void Get_Panel();
// ---- The numor panel's field changes ----

// The data folder's files into Dir_Files and Dir_Numors (-1 for a name that is no number), the first and last numor
// into 1580 and 1581 and the read range's limits; keep_range false also proposes a read range.
void Scan_Data_Directory(bool keep_range);
// A change of the instrument, the read range, the space or the instrument-file check.
void Numor_Panel_Field_Changed(const vx::kit::Win_Message& m);

// A push button of the panel: the data folder, Read, Preferences, Accept View, Projection, the UB matrix, and the
// frame and run moves (each of these closes an open section or zone window and redraws).
void Numor_Panel_Button(int button);
inline constexpr const char* Msg_Numor_Not_Found = "Given Numor not found! Please check it!";
inline constexpr const char* Msg_Year_And_Cycle = "Please, Select a Year and the Reactor cycle on the respective list!!";

// ---- The mouse ----

// A pointer position in fractions of the pane as plot coordinates of the map (or of the omega scan) drawn last.
void Plot_Position(float gx, float gy, float& px, float& py);
// Within the limits of the map or curve drawn last.
bool Mouse_Inside(float px, float py);
// The cell of Frame_Image under a plot position, within the image (0, 0 while there is none).
void Map_Cell(float px, float py, int& i, int& j);
// The h, k, l of the map's position: the grid's axes in reciprocal space, else the pixel's vector through the
// inverse UB matrix; false without a run.
bool Pixel_HKL(float px, float py, vx::rt::V3<float>& hkl);
// Plot_Limits of a rectangle from (ax, ay) to (px, py), cut to the map shown across and to the detector or grid up
// and down; the shown limits for a drag of 0.02 or less across.
void Zoom_Limits(float ax, float ay, float px, float py);
// Button down, button up and move in the viewer's windows; the rubber band forgotten by Reset_Mouse_2D.
void Mouse_Event_2D(int itype, const vx::kit::Win_Message& m);
void Reset_Mouse_2D();

// ---- The 3-D zone view ----

// The zone of Plot_Limits in Zone_Window as a lit surface, turned by a left drag and moved by the wheel, in its own
// loop until a close request (or a right click in its window); a zone under 4 x 4 pixels only gives a message.
void Zone_View_3D();
// A close request of another window that ended the zone view, for the viewer's loop to serve after it: the zone
// view passes it on, the loop takes it (and none is left).
struct Passed_Close {
  std::optional<vx::kit::Win_Message> message;
};
struct Passed_Close_Access;  // this module's write key, defined in vanex_mode2d_state.cpp
using Passed_Close_Record = vx::rt::Owned_State<Passed_Close, Passed_Close_Access, ::Vanex_Test_Access>;
inline const std::optional<vx::kit::Win_Message>& Zone_Passed_Close() { return Passed_Close_Record::View.message; }
void Pass_Zone_Close(const vx::kit::Win_Message& m);
std::optional<vx::kit::Win_Message> Take_Zone_Passed_Close();

// The viewer's windows closed and the main window put back in the mode its store calls for.
void Leave_Mode2D();
void Mode2D_Main();

}  // namespace vanex_mode2d
