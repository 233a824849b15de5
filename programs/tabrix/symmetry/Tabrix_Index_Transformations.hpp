// The calculator's Miller indices in the new axes of the current matrix (h' = M h): the reflections given with HKL,
// and a whole reflection file in the SHELX layout split into the reflections with integer and with fractional new
// indices.
#pragma once

#include <string>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Index_Transformations {

struct Index_Transformations_Access;  // this module's write key, defined where it writes
struct Index_Transformations_Variables {
  // The reflection file last read in the SHELX layout, and the name given with FILE that the new names are derived
  // from; set by the reflection-file reader. The name of the last transformed file.
  std::string SHELX_file_name;
  std::string FILE_name;
  std::string transformed_file_name;
};
// Written only by this module's files and by the tests' key.
using Index_Transformations_Store =
    vx::rt::Owned_State<Index_Transformations_Variables, Index_Transformations_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& SHELX_file_name = Index_Transformations_Store::View.SHELX_file_name;
inline constexpr const std::string& FILE_name = Index_Transformations_Store::View.FILE_name;
inline constexpr const std::string& transformed_file_name = Index_Transformations_Store::View.transformed_file_name;
// The files a transformation of the indices reads: the SHELX file and the reflection file.
void set_input_file_names(const std::string& shelx, const std::string& file);
// Forgets the file the last transformation wrote.
void clear_transformed_file_name();

// One line per HKL reflection, before and after.
void transf_hkl();
// The reflection file through the matrix into base_trans.HKL and, with a fractional matrix, the reflections of
// fractional new indices into base_new_2.HKL with their initial lines in base_ini_2.HKL (base_ini_1.HKL holds the
// initial lines of the others). An integer matrix is rounded first, so that every reflection has its file.
void transf_HKl_file();

}  // namespace Tabrix_Index_Transformations
