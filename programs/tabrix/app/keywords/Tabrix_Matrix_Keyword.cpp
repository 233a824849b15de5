// One transformation matrix applied to everything the session holds, in the order the listings expect.
#include "app/keywords/Tabrix_Matrix_Keyword.hpp"

#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "readers/Tabrix_Face_Transformation.hpp"
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "rt/text.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Index_Transformations.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_New_Setting_Group.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Request_Keywords::Keyword_Writes {
static auto& requests = Request_Keywords_Access::values().requests;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes

namespace Tabrix_Matrix_Keyword {

namespace {

// The file the reader holds in the SHELX layout (the file itself or the copy it wrote) and the FILE keyword's
// name, from which the transformed names are derived.
void take_reflection_file_names() {
  const std::string& shelx = Tabrix_Data_Stores::HKL_file_state.out_name;
  if (!Tabrix_Reflection_Links::reflection_file_read() || vx::rt::trim(shelx).empty()) return;
  Tabrix_Index_Transformations::set_input_file_names(shelx, Tabrix_Reflection_Links::reflection_file_name());
}

// At the prompt the transformed file becomes the current reflection file, in the SHELX layout and not read yet,
// so that every later analysis works in the new axes.
void load_transformed_file() {
  const std::string name = vx::rt::trim(Tabrix_Index_Transformations::transformed_file_name);
  if (name.empty()) return;  // nothing was written: the store keeps the file it holds
  Tabrix_Request_Keywords::Hkl_File& file = Tabrix_Request_Keywords::Keyword_Writes::requests.hkl_file;
  file.name = name;
  file.kind = {};
  file.kind[0] = true;
  file.reflection_file_read = false;
  Tabrix_Data_Stores::mark_theta_unsorted();
  Tabrix_Reflection_Geometry::set_theta_computed(false);
  Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "out");
}

}  // namespace

void run_matrix_keyword(bool interactive) {
  Tabrix_Matrix_Transformations::write_matrice();
  if (Tabrix_Cell::cell_known) Tabrix_Matrix_Transformations::transf_cell_parameters();
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (!d.hkl_list.empty()) Tabrix_Index_Transformations::transf_hkl();
  take_reflection_file_names();
  // The reflection file comes before the atoms in a keyword file and after them at the prompt.
  const bool file = !vx::rt::trim(Tabrix_Index_Transformations::SHELX_file_name).empty();
  if (file && !interactive) Tabrix_Index_Transformations::transf_HKl_file();
  Tabrix_Atom_Coordinates::transf_coord();
  if (file && interactive) {
    Tabrix_Index_Transformations::clear_transformed_file_name();
    Tabrix_Index_Transformations::transf_HKl_file();
    load_transformed_file();
  }
  // The group in the new axes is asked for at the prompt, when the matrix keeps the volume.
  if (interactive && d.space_group_defined &&
      std::fabs(std::fabs(Tabrix_Matrix_Requests::matrix_requests.determinant) - 1.f) < 0.001f) {
    Tabrix_New_Setting_Group::find_new_group();
  }
  // Faces read for the absorption correction follow the axes, whatever the determinant.
  if (!Tabrix_TIDY_Faces_Readers::crystal_faces.empty()) Tabrix_Face_Transformation::transf_faces();
}

}  // namespace Tabrix_Matrix_Keyword
