// Keeps a crystal's measured faces usable after its axes were transformed.
#include "readers/Tabrix_Face_Transformation.hpp"

#include <array>

#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"

namespace Tabrix_Face_Transformation {

namespace {

using Tabrix_TIDY_Faces_Readers::crystal_faces;

// Row i of the matrix gives new index i. With the rows (0 1 0), (1 0 0) and (0 0 -1), the face (1
// 2 3) becomes (2 1 -3).
std::array<float, 3> new_indices(const Tabrix_TIDY_Faces_Readers::Crystal_Face& f) {
  const auto& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  std::array<float, 3> h{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) h[i] += m[i][j] * static_cast<float>(f.hkl[j]);
  }
  return h;
}

// The numbers are joined without a separator, so the format's width must leave the gap between
// them.
std::string three(std::string_view format, const std::array<float, 3>& v) {
  std::string s;
  for (float x : v) s.append(vx::rt::sformat(format, x));
  return s;
}

}  // namespace

std::string new_faces_file_name(std::string_view faces_file_name) {
  const std::string name = vx::rt::trim(faces_file_name);
  const std::string file = Tabrix_File_Names::file_part(name);
  // The dot is looked for in the file part only, so one in a folder name is not taken for the
  // ending. A name without a dot gives the fixed name, without its folder.
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return "absorb_new.ins";
  return Tabrix_File_Names::folder_part(name).append(file.substr(0, dot)).append("_new").append(file.substr(dot));
}

std::vector<std::string> new_faces_lines() {
  std::vector<std::string> l;
  // new_cell must already hold the transformed cell when this is called; nothing is computed here.
  if (Tabrix_Unit_Cell::cell_record.cell_known) {
    l.emplace_back("# The unit cell upon which faces are based:");
    std::string cell = "# CELL ";
    for (float v : Tabrix_Matrix_Transformations::new_cell) cell.append(vx::rt::sformat("(f10.4)", v));
    l.push_back(cell);
  }
  for (const auto& f : crystal_faces) {
    const std::array<float, 3> h = new_indices(f);
    std::string line = "FACE ";
    // Indices that the matrix makes fractional are cut toward zero, as the file holds integers.
    for (float x : h) line.append(" ").append(vx::rt::sformat("(i5)", static_cast<int>(x)));
    // The distance is written as it was read; only the indices change.
    l.push_back(line.append(" ").append(vx::rt::sformat("(f9.4)", f.distance)));
  }
  return l;
}

// crystal_faces itself is not changed, so each call starts again from the indices as read.
void transf_faces() {
  Tabrix_Debug::trace_routine("transf_faces");
  if (crystal_faces.empty()) return;
  const std::string name = new_faces_file_name(Tabrix_Output_Requests::output_requests.FACES_input_name.empty()
                                                   ? std::string("absorb.ins")
                                                   : Tabrix_Output_Requests::output_requests.FACES_input_name);
  // The log shows the new indices with two decimals, before they are cut for the file: an index of
  // 0.5 appears here as 0.50 and in the file as 0.
  for (const auto& f : crystal_faces) {
    const std::array<float, 3> old = {static_cast<float>(f.hkl[0]), static_cast<float>(f.hkl[1]),
                                      static_cast<float>(f.hkl[2])};
    Tabrix_Screen::write_info(std::string("  h1 k1 l1 : ").append(three("(f6.2)", old)).append(10, ' ')
                                 .append("  h2 k2 l2 : ").append(three("(f6.2)", new_indices(f))));
  }
  // When the file is not written, the indices are already on the log, but no creation is
  // announced.
  if (!Tabrix_Screen::write_result_file(name, new_faces_lines())) return;
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(std::string(name).append(" has been created."));
  Tabrix_Screen::write_info("");
}

}  // namespace Tabrix_Face_Transformation
