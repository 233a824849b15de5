// The Fourier program's run data and the steps of one run.
#pragma once

#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Fourier_Program {

inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;
// Instruction lines keep 1024 characters: the map viewer writes full paths into them.
inline constexpr int Max_Line = 1024;

struct Fourier_Run {
  // Files of the run; file names keep the length they are given.
  std::string inp_file, out_file, fou_file, atm_file, pks_file, bin_file, mem_file, file_code;
  int inp_unit = 0, out_unit = 0, fou_unit = 0, atm_unit = 0;
  vx::rt::Text<80> title;
  vx::rt::Text<80> short_title;
  vx::rt::Text<32> version_text{"(Version: Windows XP/Vista/7)"};
  vx::rt::Text<5> release_text{"04.06"};
  bool error_flag = false;

  int titl_given = 0, cell_given = 0, spgr_given = 0, grid_given = 0, atom_given = 0, four_given = 0,
      tran_given = 0, refl_given = 0, scan_given = 0, bin_given = 0, columns_given = 0;
  int file_state = 0;  // 0 no data file, 1 reflection file open, 2 atom file open, 3 both
  int list_state = 0;  // 0 nothing extra, 1 atom list, 2 distances, 3 both
  int col_h = 0, col_k = 0, col_l = 0, col_fo = 0, col_fc = 0, col_si = 0, col_ph = 0, col_a = 0, col_b = 0;
  float cpu_start = 0.0f, cpu_end = 0.0f;

  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group spg;
  vx::rt::Text<20> spg_symbol;
  ORVL_Atoms::Atom_List atoms;

  int n_refl = 0;
  vx::rt::Vec<ORVL_Reflection_Utilities::Reflection_Record> refl;  // allocated by the reflection reading
  vx::rt::V3<int> hkl_min{}, hkl_max{};  // range of h, k and l over the reflections held
  bool smin_given = false, smax_given = false;  // limits of the refl directive, which only narrow the data's range
  float s_min = 0.0f, s_max = 0.0f, n_sigma = 0.0f;
  int map_kind = 1;  // 1 fobs, 2 fcal, 3 diff, 4 patt fosq, 5 patt fcsq, 6 aabb or user
  vx::rt::V3<int> grid{};
  float f000_term = 0.0f, scale = 1.0f;
  bool msf = false, sflist = false, mem = false;
  int n_peaks_wanted = 0;
  float dist_min = 1.0f, dist_max = 2.5f, angle_dist_max = 0.0f;
  vx::rt::M3<float> u_matrix{};

  // The map and its peaks (the density step, the peak step).
  vx::rt::Arr3<float> RHO;
  bool map_computed = false;  // a density is on the grid: the exports may follow
  int n_refl_used = 0;
  vx::rt::FMat<float, 3, 2> map_limits{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};  // (axis, 1 lower / 2 upper)
  vx::rt::V3<float> grid_step{};
  float rho_max = 0.0f, rho_min = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  vx::rt::Mat<float> PEAKS;  // (x, y, z, occupancy factor, density) per peak
  int n_peaks = 0;
  int bin_unit = 0;
};

// The run data of the program, one for the whole run.
Fourier_Run& Run();

void set_fourier_defaults(Fourier_Run& run);
// A failure of a step: its line on out_unit and, when that is the listing, on the screen too, so that a run ended
// with status 1 always says why where it was started. Sets error_flag.
void report_fourier_failure(Fourier_Run& run, std::string_view message);
// Names from the command line (or the prompts) and every name derived from them.
void fourier_file_names(Fourier_Run& run);
// The derived names of an instruction-file name: base, listing (when not given), peaks, map, reflections.
void derive_fourier_names(Fourier_Run& run, bool derive_listing);
void open_fourier_files(Fourier_Run& run);
void read_fourier_instructions(Fourier_Run& run);
// Appends an atom read as "label x y z [occupancy]" from count numbers, the occupancy 0 when not given; the
// readers check the room first, each with its own message.
void append_fourier_atom(Fourier_Run& run, const std::string& label, const vx::rt::Vec<float>& values, int count);
// Step 2: the checks of the instructions, the atom file, the reflection file, the range and the grid.
void read_fourier_reflections(Fourier_Run& run);
// Step 3: the synthesis of the map by one transform over the cell.
void compute_fourier_density(Fourier_Run& run);
// Step 3 for a maximum-entropy density file.
void read_mem_density(Fourier_Run& run);
// Step 4: the peak search and the peaks file; write_peak_list writes the peak table to a unit. A Patterson map is
// searched, and its site factors taken, in the Patterson group of the crystal, every other map in the crystal's group.
void write_peaks_file(Fourier_Run& run);
void write_peak_list(const Fourier_Run& run, int unit);
// The Patterson group of a space group: its rotations and their negatives, each with every centring translation of
// its lattice and no other translation. When that group is a setting of the settings table (for every setting of
// the table but seven B- and C-centred ones), it is built from there, with its symbols and asymmetric unit;
// otherwise its asymmetric unit is the whole cell. The current lattice and the symmetry error state stay as they
// were.
void patterson_group(const ORVL_Crystallographic_Symmetry::Space_Group& group,
                     ORVL_Crystallographic_Symmetry::Space_Group& patterson);
// The most maxima a grid of nx x ny x nz points can hold: no two maxima of the search are neighbours by a face or
// an edge, so each block of 2 x 2 points of a section holds at most one.
long long grid_maxima_bound(int nx, int ny, int nz);
// The distances and angles of the listing take the highest Max_Distance_Peaks peaks (its neighbour search grows
// with the square of the list) and stop at Max_Distance_Lines lines (its angles grow with the square of the
// neighbours: a dense list of peaks would fill the disk); each cut is said by a line of the listing.
inline constexpr int Max_Distance_Peaks = 1000;
inline constexpr long long Max_Distance_Lines = 500000;
// Step 5: the sections of the listing.
void write_fourier_report(Fourier_Run& run, int unit);
// Step 6: the binary map file.
void write_binary_map(Fourier_Run& run);
// The atoms, the grid and the grid again as file_code.pdb, .vts and .pgrid; a failed export ends the run.
void write_fourier_exports(Fourier_Run& run);
void release_fourier_arrays(Fourier_Run& run);
// The listing name of a map kind, 15 characters.
std::string map_kind_name(int kind);
// The word of text that writes a number beyond single precision (1e39, inf, nan) in one of its first last_column
// words, GETNUM having read count numbers of it into values; empty when there is none. Such a word either reads as an
// infinity or stops GETNUM, so a line holding it would otherwise pass for a line with fewer numbers.
std::string non_finite_word(std::string_view text, const vx::rt::Vec<float>& values, int count, int last_column);
// Why one of the first last_column words of text is no value: "W is not a finite number" for the word of
// non_finite_word, "W is not a number" for a word that stops GETNUM before them; empty when they read (or are not there).
std::string number_word_fault(std::string_view text, const vx::rt::Vec<float>& values, int count, int last_column);
// Every blank-separated number of text as GETNUM reads it, into values and ivalues (count of them), where a number
// may also carry a plus sign before its digits or its exponent ("+5", "1.5e+03", as printf's %e writes it).
void fourier_numbers(std::string_view text, vx::rt::Vec<float>& values, vx::rt::Vec<int>& ivalues, int& count);
// The largest |index| a reflection may have: a grid holds at most Max_Grid points, more than twice the largest index.
inline constexpr int Max_Index = (1 << 19) - 1;
// After step 3: a map or a statistic of it that left the range of single precision is refused in one line naming
// the file it was made from, and nothing is exported.
void refuse_non_finite_map(Fourier_Run& run);
// Largest grid extent along an axis.
inline constexpr int Max_Grid = 1 << 20;
// Largest grid of a map: 2^27 points, 512 x 512 x 512, a cell of 128 angstrom at the usual four points per
// angstrom. Such a map takes 1.5 GiB while it is synthesised (4 bytes a point for the map, 8 for the transform),
// fits a workstation's memory, and its largest file, the .vts export, stays within 2 GiB (16 bytes a point); the
// .bin and .pgrid files take 4 bytes a point. A larger grid is refused before anything is allocated.
inline constexpr long long Max_Grid_Points = 1LL << 27;
// The one-line refusal of a grid (axes of at most Max_Grid points) of more than Max_Grid_Points points, naming
// it and its size; empty when the grid is within the bound.
std::string grid_size_fault(int nx, int ny, int nz);
// The grid value of n points: a power of two from 8 up to 2^20, n itself above.
int grid_power_of_two(int n);
void write_fourier_banner(const Fourier_Run& run, int unit);
void write_fourier_end(const Fourier_Run& run, int unit);
void close_fourier_files(Fourier_Run& run);
// The whole run; its exit status: 0 after "finished OK", 1 otherwise.
int fourier_main();

// The position of the first "." of the file-name part of a path (folders do not count), 0 when none.
int first_name_dot(std::string_view path);

}  // namespace Fourier_Program
