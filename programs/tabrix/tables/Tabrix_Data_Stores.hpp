// The calculator's run-time stores: the reflections of a reflection file and the points of one plot.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/array.hpp"

namespace Tabrix_Data_Stores {

// One array per quantity, entries from 1; the filler keeps its own count. Logicals are 32-bit integers.
struct HKL_Arrays {
  vx::rt::Vec<int> h, k, l, code;
  vx::rt::Vec<float> F2, F2c, sig_F2, E, E2, E3, E4, E5, E6, sinTheta_lambda, d_hkl, Theta_hkl;
  vx::rt::Vec<std::string> HKL_string, HKL_line;  // 42 and 256 characters
  vx::rt::Mat<int> HKL_flag;                      // n x 3
  vx::rt::Vec<int> HKL_good;
  vx::rt::Mat<float> cos_dir;  // n x 6
  vx::rt::Vec<float> I_sigma, I_;
  vx::rt::Vec<int> HKL_search_ok;
};
inline HKL_Arrays HKL_arrays;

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
