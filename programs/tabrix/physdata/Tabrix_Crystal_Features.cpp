// Echoes the crystal data just given, so a user sees at once what the calculator understood.
#include "physdata/Tabrix_Crystal_Features.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Crystal_Features {

namespace {

using Tabrix_Screen::write_info;

using Tabrix_Debug::trace_routine_in_debug_mode;

// The label, the ten-place number and the unit are joined without any separator, so the callers
// put the padding and the blank before the unit in their strings. A new label should have the
// length of the others to keep the equals signs in one column.
void cell_line(std::string_view label, float value, std::string_view unit) {
  write_info(std::string(label).append(vx::rt::sformat("(f10.5)", value)).append(unit));
}

// The volume of the cell; a keyword file gives SUPERCELL before the cell's volume is worked out, so it is then
// computed here from the parameters rather than taken as 0.
float cell_volume(const Tabrix_Cell::Current_Cell& c) {
  // Only a positive stored volume is trusted as worked out; zero or a negative value goes on to
  // the computation.
  if (c.volume > 0.f) return c.volume;
  constexpr float to_radians = 3.1415927f / 180.f;
  const float ca = std::cos(c.alpha * to_radians), cb = std::cos(c.beta * to_radians), cg = std::cos(c.gamma * to_radians);
  // q is the square of the volume the cell would have with edges of length 1. For angles of 90, 90
  // and 120 degrees it is 1 - 0.25 = 0.75, and its root 0.866 times a b c is the volume.
  const float q = 1.f - ca * ca - cb * cb - cg * cg + 2.f * ca * cb * cg;
  // Three angles that cannot form a cell make q negative: 150, 150 and 150 degrees give about
  // -2.55. The test keeps the square root from returning NaN, and the volume is then 0.
  return q > 0.f ? c.a * c.b * c.c * std::sqrt(q) : 0.f;
}

}  // namespace

void write_QVEC() {
  trace_routine_in_debug_mode("write_QVEC");
  const auto& q = Tabrix_Crystal_Data::crystal_data.modulation_vector;
  write_info("");
  write_info(std::string("  > Modulation wave vector Qvec = ").append(vx::rt::sformat("(3f6.2)", q[0], q[1], q[2])));
  write_info("");
}

void write_SUPERCELL() {
  trace_routine_in_debug_mode("write_SUPERCELL");
  const auto& n = Tabrix_Crystal_Data::crystal_data.supercell_factors;
  // The current cell is bound as const and only read: the multiplied lengths exist in the printed
  // lines alone, so printing a supercell leaves the cell as it was.
  const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
  write_info("");
  write_info(vx::rt::sformat("(a,i2,a,i2,a,i2,a)", "  > SUPERCELL: ", n[0], "a * ", n[1], "b * ", n[2], "c"));
  write_info("");
  cell_line("           a = ", static_cast<float>(n[0]) * c.a, " A");
  cell_line("           b = ", static_cast<float>(n[1]) * c.b, " A");
  cell_line("           c = ", static_cast<float>(n[2]) * c.c, " A");
  // Whole multiples along the axes keep their directions, so the three angles are those of the
  // current cell, without a factor.
  cell_line("        alfa = ", c.alpha, " deg.");
  cell_line("        beta = ", c.beta, " deg.");
  cell_line("       gamma = ", c.gamma, " deg.");
  // The volume grows with the product of the three factors: 2, 2 and 3 on a cell of 100 A3 print
  // 1200. Each factor becomes a float before it is multiplied, so no integer product can overflow.
  cell_line("      Volume = ", cell_volume(c) * static_cast<float>(n[0]) * static_cast<float>(n[1]) * static_cast<float>(n[2]),
            " A3 ");
}

void write_Zunit_features() {
  trace_routine_in_debug_mode("write_Zunit_features");
  // The test comes after the trace call, so that call is made even when nothing is printed.
  if (!Tabrix_Settings::switches.results_output) return;
  write_info("");
  write_info(std::string("  > Z unit number of molecular unit) = ")
                 .append(vx::rt::sformat("(f3.0)", Tabrix_Crystal_Data::crystal_data.Z_unit)));
  write_info("");
}

void write_molecular_features() {
  trace_routine_in_debug_mode("write_molecular_features");
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const Tabrix_Chemistry::Chemistry_Results& chem = Tabrix_Chemistry::chemistry;
  write_info("");
  write_info("  >> Molecular features:");
  write_info("");
  write_info(std::string("    . formula                                     : ").append(vx::rt::trim(d.molecule_formula)));
  // Z as the formula chain last left it (it may estimate Z itself), as a whole number.
  const int Z = std::fabs(d.Z_unit) < 1.0e9f ? static_cast<int>(d.Z_unit) : 0;
  // The conversion drops the fraction, so a Z of 0.5 counts as 0 and gets no line. A NaN, or a
  // size of 1.0e9 and more, fails the range test above and is also taken as 0, since converting
  // such a float to int could be undefined.
  if (Z != 0) {
    write_info(std::string("    . number of formula units                     : ").append(vx::rt::sformat("(i3)", Z)));
  }
  // A leading question mark stands for a content that is not known, and the line is then left out.
  if (d.cell_content_text.substr(0, 1) != "?") {
    write_info(std::string("    . content                                     : ").append(vx::rt::trim(d.cell_content_text)));
  }
  write_info(std::string("    . weight                                      : ")
                 .append(vx::rt::sformat("(f8.2)", chem.formula_weight)));
  // A density or an electron count still at 0 has not been worked out as far as this report is
  // concerned, so its line is dropped rather than printed as 0. The weight above has no such test.
  if (chem.calculated_density > 0.01f) {
    write_info(std::string("    . density                                     : ")
                   .append(vx::rt::sformat("(f9.3)", chem.calculated_density)));
  }
  if (chem.electron_count != 0) {
    write_info(std::string("    . total number of electrons in the molecule   : ")
                   .append(vx::rt::sformat("(i6)", chem.electron_count)));
  }
  write_info("");
}

}  // namespace Tabrix_Crystal_Features
