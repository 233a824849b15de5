// The plotting program's plot state (data limits, PRF band and tick layout, frame and units) with the redraw by plot mode and the marks of the analysis tools.
#pragma once

#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

namespace vanex_graphics {

inline constexpr int Max_Tick_Phases = 16;

// The reflection-mark colours of "Distance" patterns, by reflection code mod 20 (entry 1 for 0 and below).
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline constexpr int Distance_Colours[20] = {
    Rgb(0, 255, 0),     Rgb(255, 0, 0),    Rgb(0, 0, 255),    Rgb(255, 255, 0), Rgb(255, 0, 255),
    Rgb(0, 255, 255),   Rgb(0, 0, 0),      Rgb(31, 131, 184), Rgb(0, 0, 191),   Rgb(234, 234, 0),
    Rgb(255, 62, 62),   Rgb(255, 0, 0),    Rgb(249, 87, 9),   Rgb(206, 86, 0),  Rgb(28, 209, 67),
    Rgb(179, 21, 0),    Rgb(7, 178, 1),    Rgb(41, 130, 0),   Rgb(75, 46, 10),  Rgb(246, 90, 1)};
// The entry of Distance_Colours (1-based) for a reflection code.
constexpr int Distance_Colour_Entry(int code) { return code % 20 < 1 ? 1 : code % 20; }

// The messages of the fault stops of Plot_ReMake and plot_graph2d.
inline constexpr const char* Fault_Prf_Below = "Fault /vanex_graphics/plot_graph2d/034";
inline constexpr const char* Fault_Prf_Above = "Fault /vanex_graphics/plot_graph2d/035";
// The messages of the fault stop of Plot_ReMake.
inline constexpr const char* Fault_Mode_Invalid = "Fault /vanex_graphics/Plot_ReMake/02 mode invalid por this subroutine";

// The menu numbers a single PRF profile disables, in this order: the fitting popup, its "Enable" and "Disabled",
// "HKL Gen" and the popup "Spectral Lines".
inline constexpr int Menus_Off_For_PRF[5] = {40024, 40095, 40099, 40154, 40215};

// Refl_Tick_Unit, Refl_Tick_Top and Refl_Tick_Bottom of PRF_Nphases phases in a band of the given height.
void tick_layout_for(float band);
// The marks of the active tool in mode "calculation" within the present view.
void Draw_Tool_Marks();
// The plots and their limits work on the profiles they are given (vanex_profile_store::Loaded() at the callers):
// none of them reads the store.

// The x span of the profiles, and the view's x set to it.
void Reset_X_Limits(const vanex_profile_store::Loaded_Profiles& profiles);
// Every limit Plot_ReMake takes from the profiles: the x and y spans with the view and its margins, the band and
// the tick rows of the PRF profile, the range of the stacked views. Nothing is drawn and no menu changes; the
// profiles' PRF state is taken as given (Plot_ReMake recomputes it first).
void Compute_Plot_Limits(const vanex_profile_store::Loaded_Profiles& profiles);
// The x span after the excluded regions at the profiles' sides are cut; empty when xmin is not below xmax.
void X_Range_Inside_Exclusions(const vanex_profile_store::Loaded_Profiles& profiles, float& xmin, float& xmax,
                               bool& empty);
// The y view fitted to the observed points strictly inside the x view; nothing drawn.
void Focus_Plot(const vanex_profile_store::Loaded_Profiles& profiles);
// The marks of the tools over the 2-D plot of the given view, in the current target.
void Draw_Peak_Marks(float xmin, float xmax, float ymin, float ymax);
void Draw_HKL_Gen_Marks(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Marks(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Point(float x, float y, float size);
// A line of the plot in the units in force, cut at the edges of their box, which is the plot's frame: whatever a
// zoom leaves outside the frame is not drawn, on the screen or in a file.
void Framed_Join(double x1, double y1, double x2, double y2);

// The listed reflections of the profiles' PRF profile marked in red over their ticks, on the window itself (the next
// redraw takes them away).
void Highlight_PRF_Reflections(const vanex_profile_store::Loaded_Profiles& profiles, int count,
                               const vx::rt::Vec<int>& refl);
// The listed marks of the HKL generation tool in magenta, on the window.
void Highlight_HKL_Gen_Reflections(int count, const vx::rt::Vec<int>& refl);
// A raised grey box of count lines of width characters at (x, y) of the presentation units, the first text lowest.
void Draw_Hint_Box(float x, float y, int count, int width, const vx::rt::Vec<vx::rt::Text<30>>& texts);
// Excl_X and Excl_Y take the points of profile inside its excluded region k, if the region is seen in xlow..xhigh
// and holds at least two points; failed otherwise, the arrays of the last call kept.
void Excluded_Region_Points(const vanex_profile_store::Diffraction_Pattern& pat,
                            const vanex_profile_store::Profile_Info& info, int k, float xlow, float xhigh,
                            bool& failed);
// The "Print..." command: a PostScript file through the hardcopy options (Linux, macOS) or the printer (Windows),
// the current mode drawn with the program's stamp.
void Print_Plot();

// The print device of this system (PostScript into the file the user names, proposed as "filename.ps", or the
// printer); false, with its message shown, when the name is blank or the system unknown.
bool Select_Print_Device(vx::rt::Text<250>& file);
// The program's name and version in small blue letters at the lower right of the window units (the signature of
// prints and exported files, never drawn on the window).
void Draw_Model_Label();

// Dialog 122 and its radio group "Format to export", in the group's order; 1285 is the Windows metafile.
inline constexpr int Dialog_Export = 122;
inline constexpr int Group_Export_Format = 1019;
inline constexpr int Radio_Export_PS = 1020;
inline constexpr int Radio_Export_SVG = 1021;
inline constexpr int Radio_Export_Bitmap = 1022;
inline constexpr int Radio_Export_DXF = 1023;
inline constexpr int Radio_Export_CGM = 1024;
inline constexpr int Radio_Export_Metafile = 1285;
void Build_Export_Dialog(vx::kit::Dialog_Spec& d);
// "Save Graphic into file...": the format chosen in dialog 122, the file in the file dialog, the current mode drawn
// onto the hardcopy with the signature; the window and every limit stay as they are.
void Export_Graphic();
// The whole 2-D plot of the given profiles 1..n in the given data window, drawn into a new Plot_Bitmap and put on
// the window (vanex_window_calls::plot_graph2d).
void Draw_Graph2D(const vanex_profile_store::Loaded_Profiles& profiles, int n, float xmin, float xmax, float ymin,
                  float ymax);
// The grid of profiles first..last within xlow..xhigh (both strict) when every given profile has the same x values;
// failed with one of the five texts otherwise, the previous grid kept.
void Make_Grid_Data(const vanex_profile_store::Loaded_Profiles& profiles, float xlow, float xhigh, int first,
                    int last, bool& failed, vx::rt::TextRef message);

// The grid's intensities smoothed in place by the low-pass filter, along x for every profile, then across the
// profiles at every x.
void Smooth_Grid();

// The contour view of the grid for the x range and profile range given (which it records), in the preferences'
// contour kind, drawn into Plot_Bitmap and put on the window.
void plot_graph2dcontour(float xmin, float xmax, int first, int last);
// The bands of the custom contour kind for a granularity: 4 to 20, down to a multiple of 4.
int Custom_Band_Count(int granularity);
// The key texts of that many custom bands: "1 Min", "2", ..., "G Max".
std::vector<std::string> Custom_Key_Labels(int bands);

// The given profiles 1..n stacked one behind the other as lines in a 3-D box (profile k at depth k - 1, every
// profile cut to the shortest one's points), within the x range and the intensity range given, seen from the view
// angles.
void Draw_Graph3D(const vanex_profile_store::Loaded_Profiles& profiles, int n, float xmin, float xmax, float zmin,
                  float zmax, float rotation, float elevation);
// The grid as a surface in the preferences' surface kind, seen from the view angles.
void Draw_Surface3D(float rotation, float elevation);

// The marks of the profile-fitting tool: range start, background points and line, peaks with their half widths.
void Draw_Fitting_Marks(float xmin, float xmax, float ymin, float ymax);

// What the plots computed last and the view they were drawn in, read back by the mouse, the exports and the viewers.
struct Graphics_State {
  // The span of every loaded profile; the view itself is vanex_shared_state::State().Plot_Xmin .. Plot_Ymax.
  float Xmin_Data = 0.0f, Xmax_Data = 0.0f, Ymin_Data = 0.0f, Ymax_Data = 0.0f;
  // The lower view limit that leaves room for the difference curve of a PRF profile.
  float Ymin_Prf = 0.0f;
  // The band below the pattern that holds the difference curve and the ticks; a tick of phase k runs from
  // Refl_Band_Base + Refl_Tick_Top(k) down to Refl_Band_Base + Refl_Tick_Bottom(k).
  float Refl_Band_Base = 0.0f, Refl_Band_Height = 0.0f, Refl_Tick_Unit = 0.0f;
  vx::rt::FVec<float, Max_Tick_Phases> Refl_Tick_Top{}, Refl_Tick_Bottom{};
  // Phases of the active PRF profile that get ticks (never above 16).
  int PRF_Nphases = 0;
  // The profiles the contour and 3-D views show.
  int Pattern_First = 1, Pattern_Last = 0;
  // Left, lower, right, upper of the 2-D plot in fractions of the window; the units of the whole window.
  vx::rt::FVec<float, 4> Plot_Frame{0.15f, 0.15f, 0.85f, 0.85f};
  vx::rt::FVec<float, 4> Window_Units{0.0f, 0.0f, 1200.0f, 800.0f};
  float View_Rotation = 0.0f, View_Elevation = 22.0f;
  // The data window of the last 2-D drawing: x left, x right, y lower, y upper.
  vx::rt::FVec<float, 4> Drawn_Window{};
  // The points of the last successful Excluded_Region_Points, x and observed y in profile order.
  vx::rt::Vec<float> Excl_X{}, Excl_Y{};
  // A print or an export is being drawn: the 2-D plot goes straight to the hardcopy as figures, not through
  // Plot_Bitmap (a picture put on the paper would reach the vector writers as nothing), and the window stays as it is.
  bool Hardcopy_Drawing = false;
  // The PostScript file the print offers, "filename.ps" at the start of every print.
  vx::rt::Text<250> Hardcopy_File{};
  // The stacked-profile grid of the contour and 3-D views: x of the first profile inside the x range, one value per
  // profile of the range (its temperature, or its number), the intensities x fastest, and what the second axis is.
  vx::rt::Vec<float> Grid_X{}, Grid_Y{};
  vx::rt::Mat<float> Grid_Z{};
  vx::rt::Text<30> Grid_Y_Label{};
  // The profile range of the last contour view drawn.
  int Drawn_First = 0, Drawn_Last = 0;
};
struct Graphics_Access;  // the plots' write key, defined in vanex_graphics_internal.hpp
using Graphics_Record = vx::rt::Owned_State<Graphics_State, Graphics_Access, ::Vanex_Test_Access>;
inline const Graphics_State& State() { return Graphics_Record::View; }

// What the mouse, the commands and the viewers change of it. The profiles the contour and 3-D views show:
void Set_Pattern_Range(int first, int last);
// The profile range of the last contour view back, as the one to show.
void Take_Drawn_Pattern_Range();
// The 3-D view seen from its start angles (rotation 0, elevation 22).
void Reset_View_Angles();
// The 3-D view turned one degree: rotation up or down within -180..180, elevation within 0..45.
void Turn_View(bool rotate_up, bool raise);
// The 2-D plot's frame in fractions of the window; with the window units, as a viewer kept them.
void Set_Plot_Frame(const vx::rt::FVec<float, 4>& frame);
void Restore_Plot_Area(const vx::rt::FVec<float, 4>& frame, const vx::rt::FVec<float, 4>& units);

}  // namespace vanex_graphics
