// Recovers the direct and reciprocal cells from an orientation matrix, so a diffractometer's UB can be checked.
#include <array>
#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Cell {

namespace {

void cell_from_metric(const vx::rt::M3<float>& g, vx::rt::FVec<float, 6>& c) {
  c(1) = std::sqrt(g(1, 1));
  c(2) = std::sqrt(g(2, 2));
  c(3) = std::sqrt(g(3, 3));
  c(4) = orvl_math_general::acosd(g(2, 3) / (c(2) * c(3)));
  c(5) = orvl_math_general::acosd(g(3, 1) / (c(3) * c(1)));
  c(6) = orvl_math_general::acosd(g(1, 2) / (c(1) * c(2)));
}

// The reciprocal metric is UB^T UB; the direct one its inverse.
void cells_of_UB(vx::rt::FVec<float, 6>& direct, vx::rt::FVec<float, 6>& reciprocal) {
  const vx::rt::M3<float> gr = vx::rt::matmul(vx::rt::transpose(UB_matrix), UB_matrix);
  cell_from_metric(gr, reciprocal);
  cell_from_metric(ORVL_Vector_Geometry::Inverse_R3(gr), direct);
}

}  // namespace

void write_UB_matrix() {
  using Tabrix_Screen::write_info;
  Tabrix_Debug::trace_routine("write_UB_matrix");
  const char* rows[3] = {"  UB_matrix 11 12 13: ", "  UB_matrix 21 22 23: ", "  UB_matrix 31 32 33: "};
  for (int i = 1; i <= 3; ++i) {
    write_info(std::string(rows[i - 1]).append(
        vx::rt::sformat("(3(1x,f10.5))", UB_matrix(i, 1), UB_matrix(i, 2), UB_matrix(i, 3))));
  }
  // The first five lines of the UB report are made in memory, with its layout and its arithmetic, so that no
  // scratch file is left in the working folder.
  vx::rt::FVec<float, 6> direct{}, reciprocal{};
  cells_of_UB(direct, reciprocal);
  const std::string direct_line =
      vx::rt::sformat("(a,3f12.5,a,3f9.4)", " => Direct     cell dimensions: ", direct(1), direct(2), direct(3), "    ",
                      direct(4), direct(5), direct(6));
  const std::string report[5] = {
      "", " => Parameters deduced from the UB matrix ", direct_line,
      vx::rt::sformat("(a,3f12.8,a,3f9.4)", " => Reciprocal cell dimensions: ", reciprocal(1), reciprocal(2),
                      reciprocal(3), "    ", reciprocal(4), reciprocal(5), reciprocal(6)),
      ""};
  for (const std::string& l : report) write_info(vx::rt::trim(l));
  // The cell as printed; a matrix that implies none (a singular one) changes nothing.
  if (direct_line.find(':') == std::string::npos || direct_line.size() <= 32) return;
  std::array<float, 6> cell{};
  if (!vx::rt::read_list_from(direct_line.substr(32), cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]).ok()) return;
  for (float x : cell) {
    if (!std::isfinite(x) || !(x > 0.f)) return;
  }
  set_cell(cell);
}

}  // namespace Tabrix_Cell
