// The plotting program's OpenGL 3-D model window of the stacked profiles: its state, its model, its loop and dialogs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_3dmodel {

// ---- resources ----
inline constexpr int Model_Menu = 30002;
inline constexpr int Cmd_Save_As = 40032;
inline constexpr int Cmd_Save_W3D = 40223;
inline constexpr int Cmd_Print = 40039;
inline constexpr int Cmd_Exit = 40041;
inline constexpr int Cmd_Wireframe = 40050;
inline constexpr int Cmd_Hidden_Lines = 40051;
inline constexpr int Cmd_Solid = 40052;
inline constexpr int Cmd_Flat = 40053;
inline constexpr int Cmd_Gouraud = 40054;
inline constexpr int Cmd_Phong = 40055;
// The items of render methods 0 to 5.
inline constexpr int Render_Commands[6] = {Cmd_Wireframe, Cmd_Hidden_Lines, Cmd_Solid,
                                           Cmd_Flat,      Cmd_Gouraud,      Cmd_Phong};
inline constexpr int Cmd_Light = 40046;
inline constexpr int Cmd_View = 40047;
inline constexpr int Cmd_Scale = 40062;
inline constexpr int Cmd_Low_Pass = 40061;
inline constexpr int Cmd_Model_Colour = 40063;
inline constexpr int Cmd_Edge_Colour = 40048;
inline constexpr int Cmd_Play_High = 40040;
inline constexpr int Cmd_Play_Medium = 40060;
inline constexpr int Cmd_Play_Low = 40071;
inline constexpr int Cmd_Clockwise = 40073;
inline constexpr int Cmd_Anti_Clockwise = 40074;
inline constexpr int Cmd_Stop = 40059;
inline constexpr int Cmd_Web_Site = 40065;
inline constexpr int Cmd_Info_Model = 40078;
inline constexpr int Cmd_About = 40066;

inline constexpr int Animation_Timer = 1;
inline constexpr int Animation_Interval = 30;  // milliseconds

inline constexpr int Dialog_Light = 130;
inline constexpr int Track_Light_Elevation = 1258;
inline constexpr int Track_Light_Rotation = 1259;
inline constexpr int Text_Light_X = 1271, Text_Light_Y = 1272, Text_Light_Z = 1293;
inline constexpr int Picture_Light = 1045;
inline constexpr int Button_Close_Control = 1257;  // both the light and the observer dialog

inline constexpr int Dialog_Observer = 123;
inline constexpr int Track_Observer_Elevation = 1263;
inline constexpr int Track_Observer_Rotation = 1265;
inline constexpr int Track_Observer_Distance = 1262;
inline constexpr int Text_Observer_X = 1268, Text_Observer_Y = 1269, Text_Observer_Z = 1270;
inline constexpr int Picture_Observer = 1311;

inline constexpr int Dialog_Scale = 131;
inline constexpr int Field_Scale_X = 1308, Field_Scale_Y = 1309, Field_Scale_Z = 1310;

inline constexpr int Dialog_Info = 132;
inline constexpr int Field_Info_Vertices = 1246, Field_Info_Facets = 1261;
inline constexpr int Field_Info_Max_Vertices = 1312, Field_Info_Max_Facets = 1313;

inline constexpr int Picture_Width = 300, Picture_Height = 100;

inline constexpr const char* Fault_Plot_Mode = "Fault: /vanex_3dmodel/Model3D_Main/019";
inline constexpr const char* Too_Large_Message = "Model too large for the 3-D window";

constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
// The model window's background, which the renderer clears each frame to.
inline constexpr int Model_Background = Rgb(192, 192, 192);

// eye_position and light_position from their angles and distances (degrees to radians by 0.017453292).
void Compute_Eye_Position();
void Compute_Light_Position();
// The five trackbar copies from the present angles and distance.
void Update_Trackbar_Copies();
// The opening values of the light, the eye and the scale factors, with both positions.
void Set_Opening_Values();

// Menu 30002 and dialogs 130, 123, 131 and 132 registered with the kit (again at each opening: the builders are
// this module's).
void Register_Model3D_Resources();
// Dialogs 130, 123 and 131 alone.
void Register_Model3D_Dialogs();

// Runs the 3-D model window of the grid the main window built (vanex_graphics::State().Grid_X, Grid_Y, Grid_Z,
// Grid_Y_Label) to its end: opening, smoothing, building and drawing, its loop, then the main window's plot mode set
// again from vanex_shared_state::State().Plot_Mode and redrawn.
void Model3D_Main();
// The model in the window: edge colour, light 1, the eye looking at the origin with y up, rendered by render_method,
// the buffers swapped.
void Draw_Model3D();

// One pass of the five-point smoothing along every profile, then along every x point of the shared grid.
void Smooth_Model_Grid();
// The kit's model replaced by the grid's surface (material 1), the two scale bars, the labels and titles
// (material 6) and the six materials.
void Build_Model3D();
// A label's text: F20.1, shifted left and trimmed.
std::string Label_Text(float value);

// The name of a chosen model file with its extension made ".w3d" (the text after the last dot replaced).
std::string W3d_File_Name(std::string_view chosen);

// The two semi-modeless control dialogs and the modal scale dialog of the model window.
void Light_Dialog();
void Observer_Dialog();
void Scale_Factor_Dialog();
// The position texts of the dialog and its picture of the top and side views drawn anew.
void Draw_Light_Picture();
void Draw_Observer_Picture();

// The model window's grid, view, light, colours and drag, kept from one message to the next.
struct Model3D_State {
  // ---- Model3D_State: the window's state (angles in degrees, colours r + 256 g + 65536 b) ----
  int Model_Window = -1;  // the child window's handle while it is open
  int render_method = 4;
  float light_elevation = 45.0f, light_rotation = 0.0f, light_distance = 12.0f;
  float light_position[3] = {0.0f, 0.0f, 0.0f};
  float observer_elevation = 22.5f, observer_rotation = -45.0f, observer_distance = 20.0f;
  float eye_position[3] = {0.0f, 0.0f, 0.0f};
  float scale_x = 1.0f, scale_y = 1.0f, scale_z = 1.0f;
  // Kept from opening to opening.
  float rotation_step = 4.0f;
  int model_colour = Rgb(160, 50, 192);
  int edge_colour = 0;
  bool dragging = false;
  float drag_x = 0.0f, drag_y = 0.0f;
  // The trackbar copies, truncated towards zero: light elevation and rotation, eye rotation, elevation and distance.
  int track_light_elevation = 0, track_light_rotation = 0;
  int track_observer_rotation = 0, track_observer_elevation = 0, track_observer_distance = 0;
  vx::rt::Text<250> Model_File_Name{};
  vx::rt::Text<250> Print_File_Name{};
  // The kit's bitmaps of the two dialog pictures (0 while none is kept).
  int Light_Bitmap = 0, Observer_Bitmap = 0;
  // The vertex coordinates of the last build, vertex k = (j - 1) nx + i at index k - 1, in the kit's own form so that
  // they go to the store without a copy.
  std::vector<double> Model_X{}, Model_Y{}, Model_Z{};
  // The store capacities the last build chose (3 N and 9 N, or more on a grid too small for those to hold the bars and
  // texts beside the surface), and whether that build could not hold the surface at all.
  int Capacity_Vertices = 0, Capacity_Facets = 0;
  bool Model_Too_Large = false;
  // The texts of the last build in the order they were added: the five x labels, the x title, the five profile labels
  // (the last profile's first), the profile title.
  std::vector<std::string> Model_Texts{};
  // Called by the window's loop and by the light and observer dialogs' loops whenever no message waits, in place of
  // waiting for one (the tests' user); empty by default, so that the loops wait.
  std::function<void()> Model3D_Idle{};
};
struct Model3D_Access;  // the model window's write key, defined in vanex_3dmodel_internal.hpp
using Model3D_Record = vx::rt::Owned_State<Model3D_State, Model3D_Access, ::Vanex_Test_Access>;
inline const Model3D_State& State() { return Model3D_Record::View; }

}  // namespace vanex_3dmodel
