// The calculator's run-time stores: the reflections of a reflection file and the points of one plot.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Data_Stores {

// One array per quantity, entries from 1; the filler keeps its own count. Logicals are 32-bit integers.
struct HKL_Arrays {
  vx::rt::Vec<int> h, k, l, code, HKL_impair;
  vx::rt::Vec<float> F2, F2c, sig_F2, E, E2, E3, E4, E5, E6, sinTheta_lambda, d_hkl, Theta_hkl;
  vx::rt::Vec<std::string> HKL_string, HKL_line;  // 42 and 256 characters
  vx::rt::Mat<int> HKL_flag;                      // n x 3
  vx::rt::Vec<int> HKL_good;
  vx::rt::Mat<float> cos_dir;  // n x 6
  vx::rt::Vec<float> I_sigma, I_;
  vx::rt::Vec<int> HKL_search_ok;
};

// What the reading of the current reflection file leaves beside the store: the SHELX-format copy, whether the
// reflections carry direction cosines, the intensity counts, and the report lines of a Jana M95 file (count 9 when
// the file began with them, 0 otherwise). The file's name, kind and options are the FILE keyword's.
struct HKL_File_State {
  std::string out_name;
  bool dir_cos = false;
  int n_2sig = 0, n_3sig = 0, n_neg = 0;
  int n_skipped = 0;  // lines that did not convert and were passed over
  std::array<std::string, 8> report_lines;
  int report_count = 0;
};

struct PGF_Data {
  vx::rt::Vec<float> PGF_data_X, PGF_data_Y;
  vx::rt::Vec<int> PGF_data_h, PGF_data_k, PGF_data_l;
  vx::rt::Vec<std::string> PGF_data_string;  // 64 characters
};

struct Data_Stores_Variables {
  HKL_Arrays HKL_arrays;
  // The entries of HKL_arrays that hold reflections, from 1.
  int n_ref = 0;
  // The store is in increasing theta order (the searches sort it so); FILE and a new reading clear it.
  bool theta_sorted = false;
  HKL_File_State HKL_file_state;
  PGF_Data PGF_data;
  // Refuses the allocation of the named array when it answers true, so that a failure can be met at will; empty
  // by default.
  std::function<bool(std::string_view)> allocation_refused;
};
struct Data_Stores_Access;  // the key of the files that fill the stores (tables/Tabrix_Data_Stores_fill.hpp)
// Written by this module, by the files that fill the stores through Fill_Writes (the reflection readers, sorts and
// searches, the reflections' geometry, the data tables' plots) and by the tests' key; the others call the
// operations below.
using Data_Stores_Store = vx::rt::Owned_State<Data_Stores_Variables, Data_Stores_Access, ::Tabrix_Test_Access>;
inline constexpr const HKL_Arrays& HKL_arrays = Data_Stores_Store::View.HKL_arrays;
inline constexpr const int& n_ref = Data_Stores_Store::View.n_ref;
inline constexpr const bool& theta_sorted = Data_Stores_Store::View.theta_sorted;
inline constexpr const HKL_File_State& HKL_file_state = Data_Stores_Store::View.HKL_file_state;
inline constexpr const PGF_Data& PGF_data = Data_Stores_Store::View.PGF_data;
inline constexpr const std::function<bool(std::string_view)>& allocation_refused =
    Data_Stores_Store::View.allocation_refused;

// The store no longer in theta order (a new reflection file, a transformed one).
void mark_theta_unsorted();
// The reflections carry direction cosines (an imported SADABS file gave them).
void set_direction_cosines(bool given);

// Each array with extent Max_ref of the settings (0 when negative), in order; a failure names its array and stops
// the program.
void allocate_HKL_arrays();
void deallocate_HKL_arrays();
void allocate_PGF_data_arrays(int n);
void deallocate_PGF_data_arrays();

}  // namespace Tabrix_Data_Stores
