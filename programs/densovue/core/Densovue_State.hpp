// The viewer's session: its state, its appearance settings, the instruction data, the loaded map and the display's state, owned by the window and passed to what reads or draws them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Densovue_State {

// Names are held trimmed; a field's width is the longest name the viewer takes.
inline constexpr std::size_t Name_Width = 150;
inline constexpr int Level_Count = 20;
// The kit's colour numbers of the viewer: the background, the foreground and the 20 contour levels.
inline constexpr int Background_Index = 0;
inline constexpr int Foreground_Index = 120;
inline constexpr int First_Level_Index = 197;

struct Viewer_State {
  std::string os_tag = "UNIX";  // "WIND" on Windows
  char path_sep = '/';
  std::string viduv_dir;
  std::string work_dir;
  std::string code;
  std::string input_file;
  std::string atoms_file;
  std::string reflection_file;
  std::string output_file;
  std::string binary_file;
  std::string wmf_file, ps_file;
  std::string text_map_file;
  std::string settings_dir;     // the folder of the settings file
  std::string last_folder_dir;  // the folder of the last-folder file
  int input_kind = 0;           // 0 instruction file, 1 binary map, 2 ASCII map .asc, 3 text map .map
  bool error_flag = false;
  bool cancelled = false;
  bool modified = false;
  bool settings_changed = false;
  bool run_ok = false;
  int listing_window = 0;       // 0 before first use and -1: none
};

struct Level_Style {
  int colour_index = 0;
  int line_type = 0;
  int line_width = 1;
};

struct Viewer_Settings {
  int background_colour = 0;  // red + 256 green + 65536 blue
  int foreground_colour = 0;
  int colour_set = 1;         // 1, 2 or 3 (the user set)
  std::array<Level_Style, Level_Count> levels{};
  std::array<int, Level_Count> user_red{}, user_green{}, user_blue{};
  bool user_colours_defined = false;  // the user set holds colours the user chose
  std::string browser;        // Unix systems only
};

// The instruction data of the dialogs and the .inp file; the dialogs and the file's reader add their fields.
struct Fourier_Instructions {
  std::string title;
  ORVL_Cell_Metrics::Cell_Type cell{};  // only the lengths and angles are kept here
  std::string spg_symbol;               // 20 characters at most, upper case
  ORVL_Atoms::Atom_List atoms{};
  ORVL_Crystallographic_Symmetry::Space_Group space_group{};  // as a binary or text map gives it
  int map_kind = 1;                     // 1 fobs ... 6 A,B given; 7 user, only from a binary map
  float s_min = 0.0f, s_max = 0.0f, n_sigma = 0.0f;
  bool bin_given = false;
  float f000_term = 0.0f;
  float scale = 1.0f;
  std::array<int, 3> grid{};
  int n_peaks_wanted = 0;
  int col_h = 0, col_k = 0, col_l = 0, col_fo = 0, col_fc = 0, col_si = 0, col_ph = 0, col_a = 0, col_b = 0;
  int list_state = 0;
  float dist_min = 0.0f, dist_max = 0.0f, angle_dist_max = 0.0f;
};

// The loaded map. grid (of the instructions), map_limits and grid_step change only together with rho, so that the
// arrays and the grid that describes them always agree.
struct Density_Map {
  std::array<std::array<float, 2>, 3> map_limits{};  // lower and upper fractional limit along a, b and c
  std::array<float, 3> grid_step{};
  std::string release_text;       // 5 characters, stored and never compared
  vx::rt::Arr3<float> rho;        // the whole cell, node (i, j, k) at ((i-1)/nx, (j-1)/ny, (k-1)/nz)
  vx::rt::Arr3<float> rho_ext;    // (nx+1) x (ny+1) x (nz+1) nodes from map_limits in steps of grid_step
  float rho_min = 0.0f, rho_max = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
};

// One atom of the network file: an atom of the instructions moved by an operator, and the entries bonded to it.
struct Network_Entry {
  int atom = 0;  // from 1
  int neighbour_count = 0;
  std::array<int, 10> neighbours{};
};

// The display's state: the values the frame starts it with.
struct Display_State {
  int plot_kind = 1;  // 1 contours, 2 filled contours, 3 three-dimensional contours, 4 iso-surface
  int section_axis = 1;
  std::array<int, 3> section_layer{1, 1, 1};
  int contour_levels = 20;
  float iso_level = 1.5f;  // sigma units
  float view_angle_1 = -90.0f, view_angle_2 = 22.5f;
  bool redraw = true;
  bool add_all_values = true;
  bool add_positive_values = false, add_negative_values = false;
  bool pointer = false, atoms = false, peaks = false, legends = false, plane_mode = false;
  std::array<std::string, 3> plane_points{};  // 40 characters each, blank
  std::array<bool, 3> oblique_axes{};  // sections perpendicular to c, a and b drawn on a Cartesian grid
  bool slab_mode = false;
  int surface_point_count = 0;
  // The section: in-plane first, in-plane second and perpendicular axis.
  std::array<float, 3> section_origin{}, section_step{};
  std::array<float, 2> oblique_origin{}, oblique_step{}, oblique_end{};  // angstroms
  std::array<float, 2> plane_u_range{}, plane_v_range{};
  float plane_depth = 0.0f, plane_tilt = 0.0f, plane_turn = 0.0f;  // angles in degrees
  std::array<float, 3> plane_normal{};  // (P2 - P1) x (P3 - P1) of the plane's three Cartesian points
  float plane_constant = 0.0f;          // D of the plane's equation, as the status line last wrote it
  float slab_below = 0.0f, slab_above = 0.0f;
  vx::rt::Mat<float> section_grid;
  std::array<std::array<float, 3>, 3> view_matrix{};  // rows
  vx::rt::Mat<float> surface_points;                  // 4 x up to 500000: x, y, z and a value
  // The atom network of the job.
  bool network_loaded = false;
  int network_count = 0;
  std::vector<Network_Entry> network_entries;
  vx::rt::Mat<float> network_fractional;  // 3 x network_count
  vx::rt::Mat<float> network_cartesian;   // 3 x network_count, relative to the centroid
  std::array<float, 3> network_centroid{};
  // The plot window's picture state: the last drawing's section end, outline corners (four X, Y pairs) and levels.
  std::array<float, 3> section_end{};
  std::array<float, 8> frame_corners{};
  std::array<float, Level_Count> level_values{};
  // The layer sum: one or two fractional ranges along the layer axis, and the last accepted dialog's From and To.
  int sum_interval_count = 1;
  std::array<float, 2> sum_from{}, sum_to{};
  float sum_range_from = 0.0f, sum_range_to = 0.0f;
  // The levels dialog's range, in density units (the sigma pair already multiplied by the map's sigma).
  bool level_in_sigma = false, level_user_range = false;
  float level_min = 0.0f, level_max = 0.0f, level_min_sigma = 0.0f, level_max_sigma = 0.0f;
  bool iso_ready = false;
  // The iso-surface view: the level in density units, the Cartesian point taken off the surface and the atoms, the
  // box and typed centre of the limits command, whether the window has been set by a surface yet, and whether the
  // last surface filled the point store.
  float iso_density = 0.0f;
  std::array<float, 3> view_centre{};
  std::array<float, 6> iso_box{};
  std::array<float, 3> iso_centre{};
  bool iso_window_set = false;
  bool iso_cut = false;
  int background_rgb = 0, foreground_rgb = 0xFFFFFF;
  int plot_bitmap = 0;
  int mouse_button = 0;
  float mouse_x = 0.0f, mouse_y = 0.0f;
  // The map's atoms expanded to the cell for the overlay, built on its first use and released on leaving the plot.
  ORVL_Atoms::Atom_List cell_atoms{};
  bool cell_atoms_built = false;
};

// What the drawing keeps between pictures: counts the tests read, and the orientation and hardcopy flag of the
// picture being drawn.
struct Picture_State {
  int surfaces_computed = 0;  // iso-surfaces computed since the start
  int last_orientation = 0;   // the page orientation of the last hardcopy
  bool hardcopy_drawing = false;
  int pictures_drawn = 0;
};

// A reader's outcome: failed, and the message the window shows (blank for a failure the viewer does not report).
struct Outcome {
  bool failed = false;
  std::string message;
  static Outcome failure(std::string text) { return {true, std::move(text)}; }
};

// A binary map being read: what groups 8 and 9 gave, held until group 10 has read whole, and where the reader
// stands in the file, counted from the records read so far, with the file's size: the bounds of every count.
struct Map_Reading {
  bool grid_read = false;
  std::array<int, 3> grid{};
  float rho_min = 0.0f, rho_max = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  std::array<std::array<float, 2>, 3> map_limits{};
  std::array<float, 3> grid_step{};
  vx::rt::Arr3<float> rho;  // the density being read; the storage of the map it replaces comes back here
  std::int64_t size = -1;
  std::int64_t offset = 0;
};

// One viewer's whole session: made where the window's loop starts and passed to every routine that reads or
// changes it.
struct Session {
  Viewer_State state{};
  Viewer_Settings settings{};
  Fourier_Instructions instructions{};
  Density_Map map{};
  Display_State display{};
  Picture_State picture{};
  Map_Reading reading{};
};

}  // namespace Densovue_State
