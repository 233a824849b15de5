// Moves atoms into new axes or positions, keeping the structure consistent with a transformed cell.
#include "symmetry/Tabrix_Atom_Coordinates.hpp"

#include <cmath>
#include <string>

#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"

// Moves the current structure's atoms in three ways: through the transposed inverse of the current
// matrix, by a signed translation, or by whole cells into the unit cell. Each route works out the
// new triple in a local array, lists the atom and can hand the result to set_atom_coordinates. The
// matrix and translation routes store it only under update_parameters, while the unit-cell route
// stores it unconditionally. Only the matrix route fills the shared transformed_coordinates, and
// it needs get_matrice_inverse_transposee to succeed first, because the display and the sums both
// read that matrix.
struct Tabrix_Atom_Coordinates::Atom_Coordinates_Access {
  static constexpr Atom_Coordinates_Variables& Values = Atom_Coordinates_Store::Values;
};

namespace {
auto& V = Tabrix_Atom_Coordinates::Atom_Coordinates_Access::Values;
}  // namespace

namespace Tabrix_Atom_Coordinates {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;

using Tabrix_Debug::trace_routine_in_debug_mode;

// The trimmed label and type are pushed to the right of six-character fields, so C1 becomes four
// blanks and C1; fmt sets the number width for the calling list.
std::string atom_line(const CD::Atom& a, const std::array<float, 3>& x, std::string_view fmt) {
  std::string line = std::string("  ATOM ").append(vx::rt::adjustr(vx::rt::fit(vx::rt::trim(a.label), 6)))
                         .append(vx::rt::adjustr(vx::rt::fit(vx::rt::trim(a.type), 6)));
  for (float c : x) line.append(" ").append(vx::rt::sformat(fmt, c));
  return line;
}

}  // namespace

// Worked values: -1.3 has floor -2 and gives 0.7, 2.5 has floor 2 and gives 0.5, and exactly 1
// gives 0.
void put_coord_in_cell(std::array<float, 3>& x) {
  // Into [0, 1) whatever the distance: a one-step shift would leave -1.3 or 2.5 outside the cell.
  for (float& c : x) {
    c -= std::floor(c);
    if (c >= 1.f) c = 0.f;  // a value a hair below an integer rounds up to 1 after the shift
  }
}

void write_atomic_matrix() {
  trace_routine_in_debug_mode("write_atomic_matrix");
  const vx::rt::M3<float>& q = Tabrix_Matrix_Transformations::transf_matrix_inv_t;
  write_info("");
  write_info("  Transformation matrix for atomic coordinates:");
  for (int r = 1; r <= 3; ++r) {
    std::string line = "          |";
    for (int c = 1; c <= 3; ++c) line.append(vx::rt::sformat("(f9.4)", q(r, c)));
    write_info(line.append("|"));
  }
  write_info("");
  const char* names[3] = {" x2 = ", " y2 = ", " z2 = "};
  // Row r of the matrix gives new coordinate r, the same product that transf_coord applies to the
  // atoms.
  for (int r = 1; r <= 3; ++r) {
    write_info(std::string("     ").append(names[r - 1]).append(vx::rt::sformat("(f9.4)", q(r, 1))).append(" * x1  + ")
                   .append(vx::rt::sformat("(f9.4)", q(r, 2))).append(" * y1  + ")
                   .append(vx::rt::sformat("(f9.4)", q(r, 3))).append(" * z1   "));
  }
  write_info("");
}

void transf_coord() {
  trace_routine_in_debug_mode("transf_coord");
  // A false return stops here, before the matrix is shown or an atom is touched.
  if (!Tabrix_Matrix_Transformations::get_matrice_inverse_transposee()) return;
  write_atomic_matrix();
  const CD::Crystal_Data& d = CD::crystal_data;
  if (d.atoms.empty()) return;
  const vx::rt::M3<float>& q = Tabrix_Matrix_Transformations::transf_matrix_inv_t;
  write_info("  New atomic coordinates: ");
  write_info("");
  // Sized before the loop so that entry i belongs to atom i; it is filled even when the atoms
  // themselves keep their coordinates.
  V.transformed_coordinates.assign(d.atoms.size(), {});
  for (std::size_t i = 0; i < d.atoms.size(); ++i) {
    const CD::Atom& a = d.atoms[i];
    std::array<float, 3> x{}, su{};
    for (int r = 1; r <= 3; ++r) {
      x[static_cast<std::size_t>(r - 1)] = q(r, 1) * a.coord[0] + q(r, 2) * a.coord[1] + q(r, 3) * a.coord[2];
      // Variances add with squared coefficients, the three su taken as independent: a row 0.5,
      // 0.5, 0 with su of 0.002 on x and y gives v = 0.000002 and a new su of about 0.0014.
      float v = 0.f;
      for (int k = 1; k <= 3; ++k) v += q(r, k) * q(r, k) * a.coord_su[static_cast<std::size_t>(k - 1)] *
                                        a.coord_su[static_cast<std::size_t>(k - 1)];
      su[static_cast<std::size_t>(r - 1)] = std::sqrt(v);
    }
    V.transformed_coordinates[i] = x;
    write_info(atom_line(a, x, "(f10.6)"));
    // The su go with the coordinates into the new basis, so that a later CONN does not take the old axes' su.
    if (Tabrix_Settings::settings.update_parameters) CD::set_atom_coordinates(i, x, su);
  }
  write_info("");
}

void transl_coord() {
  trace_routine_in_debug_mode("transl_coord");
  const Tabrix_Matrix_Requests::Translation_Request& t = Tabrix_Matrix_Requests::matrix_requests.translation;
  write_info("");
  std::string head = "  Unit cell translation:";
  for (float v : t.t) head.append(" ").append(vx::rt::sformat("(f10.6)", v));
  write_info(head.append("     ").append(vx::rt::sformat("(i3)", t.sign > 0.f ? 1 : -1)));
  write_info("");
  write_info("  ... new coordinates :");
  write_info("");
  for (std::size_t i = 0; i < CD::crystal_data.atoms.size(); ++i) {
    const CD::Atom& a = CD::crystal_data.atoms[i];
    std::array<float, 3> x{};
    // The sign acts before the shift: with sign -1 and a shift of 0.5, a coordinate of 0.2 becomes
    // 0.3.
    for (std::size_t r = 0; r < 3; ++r) x[r] = t.sign * a.coord[r] + t.t[r];
    write_info(atom_line(a, x, "(f10.6)"));
    if (Tabrix_Settings::settings.update_parameters) CD::set_atom_coordinates(i, x);
  }
  write_info("");
}

void inside_unit_cell() {
  trace_routine_in_debug_mode("inside_unit_cell");
  write_info("");
  write_info(" > List of atoms with atomic coordinates inside the unit cell");
  write_info(std::string(" ").append(61, '-'));
  write_info("");
  for (std::size_t i = 0; i < CD::crystal_data.atoms.size(); ++i) {
    std::array<float, 3> x = CD::crystal_data.atoms[i].coord;
    put_coord_in_cell(x);
    CD::set_atom_coordinates(i, x);
    write_info(atom_line(CD::crystal_data.atoms[i], x, "(f9.6)"));
  }
}

}  // namespace Tabrix_Atom_Coordinates
