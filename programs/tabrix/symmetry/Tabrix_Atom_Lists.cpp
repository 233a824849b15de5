// Lists the atoms of the current structure with what the group implies for each site.
#include "symmetry/Tabrix_Atom_Lists.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_ADP.hpp"

// Prints the atoms as coordinates with occupancies, as anisotropic displacement parameters, or as
// Cartesian coordinates. The first two share write_atoms_list, where the WRITE_ADP request selects
// the table and a usable space group adds site multiplicities to the coordinates. Printing
// coordinates with a group also changes the model: the multiplicity and either the occupancy or
// the occupation factor are stored before the row is built, and the CIF blocks follow after the
// loop. The Cartesian list sets the frame and refreshes the crystal cell before converting, and
// collects the SHAPE lines as it goes, writing that file only at the end.
struct Tabrix_Atom_Lists::Atom_Lists_Access {
  static constexpr Atom_Lists_Variables& Values = Atom_Lists_Store::Values;
};

namespace Tabrix_Atom_Lists {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;

// Header_B is built from Header_A, so Header_A has to stay above it: constants like these are
// initialised in the order they are written.
const std::string Header_A = "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12";
const std::string Header_B = Header_A + "     rms_U1   rms_U2   rms_U3";

std::string f(float x, std::string_view fmt) { return vx::rt::sformat(fmt, x); }
std::string i(int n, std::string_view fmt) { return vx::rt::sformat(fmt, n); }

// The label and the species in their 4 characters each.
std::string names(const CD::Atom& a) {
  return std::string("   ").append(vx::rt::fit(a.label, 4)).append("     ").append(vx::rt::fit(a.type, 4)).append("  ");
}

// Uaniso is held as 11, 22, 33, 12, 13, 23, while the header ends with 23, 13, 12; the indices 5,
// 4, 3 make the swap.
std::string U_columns(const CD::Atom& a) {
  std::string s;
  for (int k : {0, 1, 2, 5, 4, 3}) s.append(f(a.Uaniso[static_cast<std::size_t>(k)], "(f10.5)"));
  return s;
}

// Lengths along the cell axes, not Cartesian coordinates: x = 0.25 with a = 10 gives 2.5, whatever
// the cell angles. The caller asks for them only when the cell is known.
std::string in_angstrom(const CD::Atom& a) {
  const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
  return std::string("   ").append(f(a.coord[0] * c.a, "(f10.5)")).append(f(a.coord[1] * c.b, "(f10.5)"))
      .append(f(a.coord[2] * c.c, "(f10.5)"));
}

// An atom without a tensor gets no row. With details the tensor is shown first, then the
// principal-axis report, then the complete row under its own header; without them only that row is
// written.
void adp_row(const CD::Atom& a, bool details) {
  if (!a.aniso) return;
  const std::string rule = std::string("  ").append(80, '-');
  if (details) {
    write_info(rule);
    write_info(names(a).append(U_columns(a)));
    write_info(rule);
    write_info("");
  }
  Tabrix_Value_Requests::ADP_Kind kind;
  kind.U_ij = kind.anisotropic = true;
  std::array<float, 3> principal{};
  std::string message;
  Tabrix_ADP::write_ADP_principal_axes(a.Uaniso, kind, principal, message, details);
  if (!details) {
    // The rms columns hold displacements, as the detailed report leaves them: the square roots up to the first
    // negative mean square.
    for (float& p : principal) {
      // For mean squares 0.04, -0.01, 0.09 the columns become 0.2, -0.01, 0.09: the negative value
      // stays visible instead of turning into a NaN.
      if (p < 0.f) break;
      p = std::sqrt(p);
    }
  } else {
    write_info(Header_B);
    write_info("");
  }
  std::string row = names(a).append(U_columns(a));
  for (float p : principal) row.append(" ").append(f(p, "(f8.5)"));
  write_info(row.append("   ").append(message));
  if (details) {
    write_info("");
    write_info("");
  }
}

}  // namespace

void write_atoms_list() {
  if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::trace_routine("write_atoms_list");
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Request_Keywords::Atom_List_Options& o = Tabrix_Request_Keywords::requests.atom_list;
  const bool adp = Tabrix_Request_Keywords::requested("WRITE_ADP");
  const bool in_A = o.in_angstrom, with_A = o.in_angstrom && Tabrix_Cell::cell_known;
  std::string group_message;
  // The group is made current only when one is defined. If that fails, the failure is printed and
  // the list goes on as if there were no group, without multiplicities.
  const bool group = d.space_group_defined && Tabrix_Space_Group::set_current_space_group(&group_message);
  if (d.space_group_defined && !group) {
    write_info("");
    write_info(std::string("  ! Wrong space group: ").append(vx::rt::trim(d.current_space_group_symbol))
                   .append(group_message.empty() ? std::string() : std::string(" (").append(group_message).append(")"))
                   .append(" !"));
  }
  write_info("");
  write_info("  > ATOMS LIST:");
  write_info("");
  if (adp) {
    write_info(o.adp_details ? Header_A : Header_B);
  } else if (group && control_file_input) {
    write_info(in_A ? "         NAME     LABEL          x         y         z      Biso       Occ    Occ(%)   Mult"
                      "         x(A)      y(A)      z(A)"
                    : "         NAME     LABEL          x         y         z      Biso       Occ    Occ(%)   Mult");
  } else if (group) {
    write_info(in_A ? "         NAME     LABEL          x         y         z       Beq       Occ    Occ(%)   Mult"
                      "         x(A)      y(A)      z(A)"
                    : "         NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult");
  } else {
    write_info(in_A ? "   NAME     LABEL          x         y         z       Beq       Occ         x(A)      y(A)      z(A)"
                    : "   NAME     LABEL          x         y         z       Beq       Occ");
  }
  write_info("");
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  const auto position = [](const CD::Atom& a) { return vx::rt::V3<float>{a.coord[0], a.coord[1], a.coord[2]}; };
  float scale = 1.f;
  if (group && control_file_input && !d.atoms.empty()) {
    const CD::Atom& first = d.atoms.front();
    // Stored before the scale is formed, because the division below reads first.multiplicity.
    CD::set_atom_multiplicity(0, CS::Position_Multiplicity(position(first), g));
    // Makes the first atom's site fully occupied. With a group multiplicity of 8, a site
    // multiplicity of 4 and a factor of 0.25, the scale is 1 / (8 x 0.25 / 4) = 2, and the loop
    // below then gives 2 x 0.25 x (8 / 4) = 1.
    const float s = 1.f / (static_cast<float>(g.Multiplicity) * first.occ_factor / static_cast<float>(first.multiplicity));
    if (std::isfinite(s)) {
      scale = s;
    } else {
      // A first atom without occupancy gives no scale: the occupancies are kept as they stand.
      write_info("  ! The first atom has no occupancy: the site occupancies are not scaled !");
    }
  }
  int n = 0;
  for (std::size_t at = 0; at < d.atoms.size(); ++at) {
    const CD::Atom& a = d.atoms[at];
    ++n;
    if (adp) {
      adp_row(a, o.adp_details);
      continue;
    }
    std::string row;
    if (group) {
      const int m = CS::Position_Multiplicity(position(a), g);
      CD::set_atom_multiplicity(at, m);
      if (control_file_input) {
        // The factor is kept and the occupancy derived from it. The integer division loses
        // nothing, as a site's multiplicity divides that of the group; the test on m avoids a
        // division by zero.
        CD::set_atom_occupancy(at, scale * a.occ_factor * static_cast<float>(m > 0 ? g.Multiplicity / m : 0));
      } else if (g.Multiplicity > 0) {
        // Here the factor is derived instead: a site of multiplicity 4 in a group of 8 gets 0.5,
        // and the occupancy is left alone.
        CD::set_atom_occ_factor(at, static_cast<float>(m) / static_cast<float>(g.Multiplicity));
      }
      // Built after the setters, since a refers to the stored atom and the row has to carry the
      // new values.
      row = std::string("   ").append(i(n, "(i3)")).append(names(a));
      for (float x : a.coord) row.append(f(x, "(f10.5)"));
      row.append(f(a.Biso, "(f10.5)")).append(f(a.occ_factor, "(f10.5)")).append(f(a.occupancy, "(f10.5)"));
      row.append("   ").append(i(m, "(i4)"));
    } else {
      row = names(a);
      for (float x : a.coord) row.append(f(x, "(f10.5)"));
      row.append(f(a.Biso, "(f10.5)")).append(f(a.occupancy, "(f10.5)"));
    }
    if (with_A) row.append(in_angstrom(a));
    write_info(row);
  }
  if (Tabrix_CIF_Output::ACTA_on()) {
    if (adp) {
      for (const char* b : {"ATOMS_ANISO_HEADER", "ATOMS_ANISO"}) Tabrix_CIF_Blocks::write_CIF_file(b);
    } else {
      for (const char* b : {"ATOMS_HEADER", "ATOMS_HEADER_LOOP", "ATOM"}) Tabrix_CIF_Blocks::write_CIF_file(b);
    }
  }
}

void write_atoms_list_cart() {
  if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::trace_routine("write_atoms_list_cart");
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // The frame is chosen before the cell is refreshed, because Cartesian_Vector below converts with
  // crystal_cell.
  Tabrix_Unit_Cell::set_cartesian_frame(s.cartesian_frame_type);
  Tabrix_Cell::update_crystal_cell();
  write_info("");
  write_info(std::string(" Cartesian frame type : ").append(vx::rt::trim(s.cartesian_frame_axis)));
  write_info("");
  const bool shape = Tabrix_Geometry_Requests::geometry_requests.conn.shape;
  // The SHAPE input is made whole before it is written.
  std::vector<std::string> shape_lines;
  // Does nothing without the SHAPE request, so the atom loop can call it without a test of its
  // own.
  const auto put = [&](std::string_view line) {
    if (shape) shape_lines.emplace_back(line);
  };
  if (shape) {
    const std::string title = vx::rt::trim(d.job_title);
    put("! Input file for SHAPE, created by TABRIX (the Vardex Viduv developers)");
    put(std::string("$ ").append(title));
    put("! Ligands    central atom (line 1 in the atoms list)");
    // The first atom of the list counts as the centre and the rest as ligands, so the list order
    // matters: seven atoms give 6 and 1.
    const int count = static_cast<int>(d.atoms.size());
    put(vx::rt::fit(vx::rt::adjustl(std::string(" ").append(i(count - 1, "(i3)")).append(" ").append(i(1, "(i3)"))), 12));
    put("! Polyedron will be compared to any kind of polyedra");
    put("1 2 3 4 5 6 7 8 9 10 11 12 13");
    put("! Label for the structure");
    // At most 15 characters of the title are kept: a title of 15 passes whole, one of 16 loses its
    // last.
    put(title.size() < 16 ? title : title.substr(0, 15));
    put("! List of cartesian atomic coordinates");
  }
  int n = 0;
  for (const CD::Atom& a : d.atoms) {
    ++n;
    const vx::rt::V3<float> x = ORVL_Cell_Metrics::Cartesian_Vector(
        "D", vx::rt::V3<float>{a.coord[0], a.coord[1], a.coord[2]}, Tabrix_Cell::crystal_cell);
    std::string xyz;
    for (int k = 1; k <= 3; ++k) xyz.append(f(x(k), "(f12.6)"));
    write_info(std::string("   ").append(i(n, "(i3)")).append(names(a)).append(xyz));
    put(vx::rt::fit(a.label, 4).append("  ").append(xyz));
  }
  if (shape) {
    // What cannot be written whole leaves an earlier file as it was.
    const vx::rt::IoStatus st = Staged_Output::Write_Lines("tabrix_shape.dat", shape_lines);
    write_info("");
    if (st.ok()) {
      write_info("   > tabrix_shape.dat for SHAPE has been created.");
    } else {
      write_info(std::string("   ! tabrix_shape.dat for SHAPE could not be written (").append(Staged_Output::Cause(st))
                     .append(") !"));
      Tabrix_Screen::refuse_path();
    }
    write_info("");
  }
}

}  // namespace Tabrix_Atom_Lists
