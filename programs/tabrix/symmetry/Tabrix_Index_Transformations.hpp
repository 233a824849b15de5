// The calculator's Miller indices in the new axes of the current matrix (h' = M h): the reflections given with HKL,
// and a whole reflection file in the SHELX layout split into the reflections with integer and with fractional new
// indices.
#pragma once

#include <string>

namespace Tabrix_Index_Transformations {

// The reflection file last read in the SHELX layout, and the name given with FILE that the new names are derived
// from; set by the reflection-file reader. The name of the last transformed file.
inline std::string SHELX_file_name, FILE_name, transformed_file_name;

// One line per HKL reflection, before and after.
void transf_hkl();
// The reflection file through the matrix into base_trans.HKL and, with a fractional matrix, the reflections of
// fractional new indices into base_new_2.HKL with their initial lines in base_ini_2.HKL (base_ini_1.HKL holds the
// initial lines of the others). An integer matrix is rounded first, so that every reflection has its file.
void transf_HKl_file();

}  // namespace Tabrix_Index_Transformations
