// The run-time stores as the files that fill them write them: the reflection readers, sorts and searches, the
// reflections' geometry and the data tables' plots.
#pragma once

#include "tables/Tabrix_Data_Stores.hpp"

namespace Tabrix_Data_Stores {

struct Data_Stores_Access {
  static constexpr Data_Stores_Variables& Values = Data_Stores_Store::Values;
};

// Those files write the stores through this namespace: it reads as the module and writes its variables.
namespace Fill_Writes {
using namespace Tabrix_Data_Stores;
inline constexpr HKL_Arrays& HKL_arrays = Data_Stores_Access::Values.HKL_arrays;
inline constexpr int& n_ref = Data_Stores_Access::Values.n_ref;
inline constexpr bool& theta_sorted = Data_Stores_Access::Values.theta_sorted;
inline constexpr HKL_File_State& HKL_file_state = Data_Stores_Access::Values.HKL_file_state;
inline constexpr PGF_Data& PGF_data = Data_Stores_Access::Values.PGF_data;
}  // namespace Fill_Writes

}  // namespace Tabrix_Data_Stores
