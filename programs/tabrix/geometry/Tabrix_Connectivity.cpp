// Finds each atom's neighbours once, for the listings, the polyhedra and the bond distributions alike.
#include "geometry/Tabrix_Connectivity.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/Tabrix_Bond_Distributions.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

// Carries out a connectivity request either by handing each chosen atom to the polyhedron
// calculation or by making a distance file and reporting from it. On the second path it marks the
// chosen atoms, brings the cell and space group up to date, copies the atoms into a library list
// and writes their distances to one staged output unit. The distance distributions and, on
// request, the bond valence sums work with that same unit. The file must be committed before the
// report, which reads it back. The selection flags and the central element are shared module
// state, and the current atom is passed on through the stored request itself.
struct Tabrix_Connectivity::Connectivity_Access {
  static constexpr Connectivity_Variables& Values = Connectivity_Store::Values;
};

namespace {
auto& V = Tabrix_Connectivity::Connectivity_Access::Values;
}  // namespace

namespace Tabrix_Connectivity {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace CP = Tabrix_Connectivity_Polyhedron;
namespace GR = Tabrix_Geometry_Requests;

// The keyword handlers' framed message line, so that the geometry's messages stand as theirs do.
using Tabrix_Request_Helpers::framed;

void trace3(std::string_view step) {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, step);
}

// The distance file goes on every path, unless the setting keeps it.
void close_distance_file() {
  // An output still open is discarded before the file is removed. The same function clears
  // leftovers before a new run, so it must also work when no unit is open.
  if (vx::rt::is_open(Distance_Unit)) Staged_Output::Discard(Distance_Unit, Distance_File);
  if (!Tabrix_Settings::settings.keep_distangle_out) {
    // With an error code argument the removal does not throw on a file system error, so cleaning
    // up cannot interrupt the path that called it.
    std::error_code ignored;
    std::filesystem::remove(Distance_File, ignored);
  }
}

// Tests the library's shared error flag and, when it is set, prints the message and discards the
// distance file. The caller must return at once on true, as the unit can no longer be written.
bool bond_valence_failed() {
  if (!ORVL_Bond_Valence::Err_BV) return false;
  write_info("");
  write_info(std::string("   Species on list: ").append(vx::rt::trim(ORVL_Bond_Valence::Err_BV_Mess.view())));
  write_info("    ==> PROGRAM DISTANGLE finished in error!");
  write_info("");
  close_distance_file();
  return true;
}

}  // namespace

void calcul_connectivity_atom() {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const std::vector<CD::Atom>& atoms = CD::crystal_data.atoms;
  // Shape and volume requests are finished here: they return before the selection flags or the
  // distance file are touched.
  if (c.shape || c.volume) {
    if (c.all) {
      for (const CD::Atom& a : atoms) {
        // calcul_connect takes no argument and works on the atom in the stored request, so the
        // label is set before each call. After the loop the request names the last atom handled.
        GR::set_conn_atom(a.label);
        CP::calcul_connect();
      }
    } else if (c.all_species) {
      const std::string species = vx::rt::trim(c.species);
      for (const CD::Atom& a : atoms) {
        if (vx::rt::trim(a.type) != species) continue;
        GR::set_conn_atom(a.label);
        CP::calcul_connect();
      }
    } else {
      CP::calcul_connect();
    }
    return;
  }
  Tabrix_Debug::trace_routine("calcul_connectivity_atom");
  // The selection of one ALL_X run stands alone: the flags of an earlier run are not kept.
  V.atom_selected.assign(atoms.size(), false);
  // A request for all atoms needs no search: no flag is set and central_element keeps its earlier
  // value.
  if (!c.all) {
    bool found = false;
    const std::string species = vx::rt::upper(vx::rt::trim(c.species));
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      if (c.all_species) {
        if (vx::rt::upper(vx::rt::trim(atoms[i].type)) != species) continue;
        GR::set_conn_atom(atoms[i].label);
        V.atom_selected[i] = true;
      }
      const std::string element = Tabrix_Chemistry::remove_ion_charge(atoms[i].type);
      if (vx::rt::upper(vx::rt::trim(atoms[i].label)) == vx::rt::upper(vx::rt::trim(c.atom))) {
        V.central_element = element;
        found = true;
        // A single-atom request stops at its first match. A species request goes on to flag each
        // atom of that type, leaving the request's atom and central_element at the last one.
        if (!c.all_species) break;
      }
    }
    if (!found) {
      framed(" Wrong atom for connectivity calculations !");
      return;
    }
  }
  trace3("construct SPG");
  Tabrix_Cell::update_crystal_cell();
  std::string message;
  // The space group must be current before the list is built, since missing multiplicities and the
  // occupancies below are worked out from it.
  if (!Tabrix_Space_Group::set_current_space_group(&message)) {
    framed(std::string(" ").append(vx::rt::trim(message)));
    return;
  }
  const ORVL_Crystallographic_Symmetry::Space_Group& group = Tabrix_Space_Group::current_space_group;
  trace3("construct Atm_list");
  ORVL_Atoms::Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), list);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const CD::Atom& a = atoms[i];
    const vx::rt::V3<float> x{a.coord[0], a.coord[1], a.coord[2]};
    // A multiplicity of 0 or less counts as not given. It is worked out from the position and
    // stored in the crystal data, and the lines below read it back through a.
    if (a.multiplicity <= 0) {
      CD::set_atom_multiplicity(i, ORVL_Crystallographic_Symmetry::Position_Multiplicity(x, group));
    }
    ORVL_Atoms::Atom_Record& r = list.Atoms(static_cast<int>(i) + 1);
    r.Label = a.label;
    // One call splits the type into its symbol and charge, so "Fe3+" fills the record with "Fe"
    // and 3.
    r.Chemical_Symbol = Tabrix_Chemistry::remove_ion_charge(a.type, &r.Charge);
    r.Multiplicity = a.multiplicity;
    r.Position = x;
    r.Position_Sigma = vx::rt::V3<float>{a.coord_su[0], a.coord_su[1], a.coord_su[2]};
    // This is the site multiplicity as a fraction of the group's: 4 in a group of 8 gives 0.5. The
    // lower limit of 1 prevents a division by zero.
    r.Occupancy = static_cast<float>(a.multiplicity) / static_cast<float>(std::max(1, group.Multiplicity));
    r.B_Iso = a.Biso;
    r.Information = "";
  }
  // A distance file left by an earlier run is cleared before the unit is opened again.
  close_distance_file();
  if (const vx::rt::IoStatus st = Staged_Output::Open(Distance_Unit, Distance_File); !st.ok()) {
    framed(std::string(" ").append(Distance_File).append(" could not be created (").append(Staged_Output::Cause(st))
               .append(")"));
    Tabrix_Screen::refuse_path();
    return;
  }
  const float d_max = Tabrix_Settings::settings.CONNECTIVITY_dmax;
  ORVL_Geometry_Calculations::Write_Restraints_File(d_max, c.angles ? d_max : 0.f, Tabrix_Cell::crystal_cell, group,
                                                    list, Distance_Unit);
  Tabrix_Bond_Distributions::calc_PDB(list, d_max, Distance_Unit);
  if (c.BVS) {
    trace3("calcul BVS (ORVL)");
    ORVL_Bond_Valence::BV_Atom_List bv;
    ORVL_Bond_Valence::Init_BV_Atom_List(list.Atom_Count, bv);
    // The bond valence list is a separate structure, sized just above, so its records are copied
    // one by one; both lists count from 1.
    for (int i = 1; i <= list.Atom_Count; ++i) bv.Atoms(i) = list.Atoms(i);
    // The flag belongs to the library and may still be set from an earlier run, so it is cleared
    // before the first step. It is then tested after each of the two setup steps, before the sums
    // use their results.
    ORVL_Bond_Valence::Err_BV = false;
    ORVL_Bond_Valence::Set_BV_Species(bv, group.Multiplicity, 20.f);
    if (bond_valence_failed()) return;
    ORVL_Bond_Valence::Set_BV_Pair_Table(bv);
    if (bond_valence_failed()) return;
    ORVL_Bond_Valence::Calc_BVS(bv, Distance_Unit);
  }
  ORVL_Atoms::Release_Atom_List(list);
  // The report reads the distances back: a file cut short would give a wrong one.
  if (!Tabrix_Screen::commit_result_unit(Distance_Unit, Distance_File)) return;
  write_connectivity_report();
}

}  // namespace Tabrix_Connectivity
