// The calculator's run-time stores: the reflections of a reflection file and the points of one plot.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "rt/array.hpp"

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
inline HKL_Arrays HKL_arrays;
// The entries of HKL_arrays that hold reflections, from 1.
inline int n_ref = 0;
// The store is in increasing theta order (the searches sort it so); FILE and a new reading clear it.
inline bool theta_sorted = false;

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
inline HKL_File_State HKL_file_state;

struct PGF_Data {
  vx::rt::Vec<float> PGF_data_X, PGF_data_Y;
  vx::rt::Vec<int> PGF_data_h, PGF_data_k, PGF_data_l;
  vx::rt::Vec<std::string> PGF_data_string;  // 64 characters
};
inline PGF_Data PGF_data;

// Refuses the allocation of the named array when it answers true, so that a failure can be met at will; empty
// by default.
inline std::function<bool(std::string_view)> allocation_refused;

// Each array with extent Max_ref of the settings (0 when negative), in order; a failure names its array and stops
// the program.
void allocate_HKL_arrays();
void deallocate_HKL_arrays();
void allocate_PGF_data_arrays(int n);
void deallocate_PGF_data_arrays();

}  // namespace Tabrix_Data_Stores
