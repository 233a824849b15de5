// Positions of the atoms of an asymmetric unit in a primitive or the conventional cell, with their listings.
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms_operators.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"

namespace ORVL_Atoms {

using ORVL_Atoms::operators_detail::usable_operators;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::V3;

namespace {

// Padding blanks are trimmed before the number is joined on: label Fe1 with k = 2 gives Fe1_2.
std::string position_label(const vx::rt::Text<20>& label, int k) {
  return vx::rt::trim(label.view()) + "_" + std::to_string(k);
}

void write_conventional_heading(int unit) {
  vx::rt::write(unit, "(/,a,/,a,/)", "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ",
                "     =============================================== ");
}

void write_closing(int unit) {
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
}

// Images whose summed absolute difference is below 0.002 are one position; the difference is
// taken to the nearest lattice image, so a site on a cell face is not listed on both faces.
bool same_orbit_position(const V3<float>& a, const V3<float>& b) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    float d = a(i) - b(i);
    // Rounding removes whole cells before the sum over the three axes: for 0.9995 and 0.0003, d is
    // 0.9992, which rounds to 1 and adds only 0.0008. The limit applies to the total, not to each
    // axis.
    s += std::fabs(d - std::round(d));
  }
  return s < 0.002f;
}

}  // namespace

// Applies the group operators to each atom, drops images that repeat a position already found, and
// stores the rest in arrays the caller must have allocated. The input list changes too: each
// record gets its Multiplicity from the count of distinct positions.
void List_Atoms_In_Cell(int unit, bool print, bool conventional, const Space_Group& group, Atom_List& atoms,
                        Cell_Atom_List& result) {
  int available = usable_operators(group);
  int n = available;
  if (!conventional) {
    // For both centrosymmetric codes the products with the inversion follow the reduced set.
    n = group.Centrosymmetry_Code == 1 ? group.Reduced_Operator_Count : 2 * group.Reduced_Operator_Count;
    if (n > available) n = available;
  }
  // The letter goes to the duplicate test. With P, positions that differ by a centring vector stay
  // separate entries, as the conventional cell needs; with the group's own letter they count as
  // one.
  std::string letter = conventional ? std::string("P") : group.Lattice_Letter.str();

  // Room of the caller's list: every array written must hold the entry.
  int room = result.Labels.ubound();
  if (result.Positions.ubound(2) < room) room = result.Positions.ubound(2);
  if (result.Positions.ubound(1) < 3) room = 0;
  if (result.Charges.ubound() < room) room = result.Charges.ubound();
  if (result.Moments.ubound() < room) room = result.Moments.ubound();
  if (room < 0) room = 0;

  if (print) {
    if (conventional) {
      write_conventional_heading(unit);
    } else {
      vx::rt::write(unit, "(/,a,/,a,/)", "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ",
                    "     =========================================== ");
    }
  }

  int n_atoms = atoms.Atom_Count;
  if (n_atoms > atoms.Atoms.ubound()) n_atoms = atoms.Atoms.ubound();
  // One slot per operator is enough, since each adds at most one position. The minimum of one is
  // needed because found[0] is written even when the group has no usable operators.
  std::vector<V3<float>> found(static_cast<size_t>(n > 1 ? n : 1));
  int W = 0;
  bool overflow = false;
  // Entries past the room are dropped and flagged, so W stays within the arrays written here while
  // printing and counting go on for the remaining positions.
  auto store = [&](const std::string& label, const V3<float>& p, const Atom_Record& atom) {
    if (W >= room) {
      overflow = true;
      return;
    }
    ++W;
    result.Labels(W) = label;
    for (int i = 1; i <= 3; ++i) result.Positions(i, W) = p(i);
    result.Charges(W) = atom.Charge;
    result.Moments(W) = atom.Moment;
  };
  auto print_position = [&](const std::string& label, const V3<float>& p, const Atom_Record& atom) {
    if (print)
      vx::rt::write(unit, "(7x,a5,2x,3f10.5,a,f6.3,a,f6.3)", vx::rt::Text<20>(label), p(1), p(2), p(3), "   M = ", atom.Moment, " Q = ",
                    atom.Charge);
  };

  for (int i = 1; i <= n_atoms; ++i) {
    Atom_Record& atom = atoms.Atoms(i);
    // The atom's own position stands for operator 1 and is kept as given, not reduced; images from
    // operator 2 on go through modulo_lat.
    V3<float> p1 = atom.Position;
    found[0] = p1;
    int k = 1;
    std::string label = position_label(atom.Label, 1);
    store(label, p1, atom);
    if (print) vx::rt::write(unit, "(/,a,a5)", " => Equivalent positions of atom: ", atom.Label);
    print_position(label, p1, atom);
    for (int j = 2; j <= n; ++j) {
      V3<float> q = orvl_math_general::modulo_lat(ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(j), p1));
      bool duplicate = false;
      for (int l = 1; l <= k && !duplicate; ++l)
        duplicate = ORVL_Crystallographic_Symmetry::Is_Lattice_Translation(found[static_cast<size_t>(l - 1)] - q, letter);
      if (duplicate) continue;
      found[static_cast<size_t>(k)] = q;
      ++k;
      label = position_label(atom.Label, k);
      store(label, q, atom);
      print_position(label, q, atom);
    }
    // k counts distinct positions whether or not they were stored. It depends on the mode: a
    // primitive listing counts images under the primitive operators only.
    atom.Multiplicity = k;
  }
  result.Atom_Count = W;
  if (overflow) {
    // The flag is raised here but not cleared anywhere in this function, so an earlier error stays
    // set. After an overflow Atom_Count is the number stored, less than the sum of the
    // multiplicities.
    Atoms_Error = true;
    Atoms_Error_Message = " The cell atom list has no room for all positions of the atoms";
  }
  if (print) write_closing(unit);
}

// Collects the distinct positions of each atom under all usable operators, in arrays allocated
// here. The atoms are left unchanged, and inactive ones are included because Active is not
// consulted. Without a unit the same orbits are built and nothing is printed.
void List_Atom_Orbits(const Space_Group& group, const ORVL_Cell_Metrics::Cell_Type& cell, const Atom_List& atoms,
                      Atom_Orbit_List& result, std::optional<int> unit) {
  result.Orbits.deallocate();
  result.Atom_Count = 0;

  int n_atoms = atoms.Atom_Count;
  if (n_atoms > atoms.Atoms.ubound()) n_atoms = atoms.Atoms.ubound();
  if (n_atoms < 0) n_atoms = 0;
  result.Orbits.allocate(n_atoms);
  result.Atom_Count = n_atoms;

  if (unit) write_conventional_heading(*unit);

  int n = usable_operators(group);
  std::vector<V3<float>> found(static_cast<size_t>(n > 1 ? n : 1));
  std::vector<std::string> labels(found.size());
  const auto& M = cell.Cr_Orth_cel;
  auto print_position = [&](const std::string& label, const V3<float>& p) {
    if (!unit) return;
    V3<float> c;
    for (int r = 1; r <= 3; ++r) c(r) = M(r, 1) * p(1) + M(r, 2) * p(2) + M(r, 3) * p(3);
    vx::rt::write(*unit, "(7x,a20,2x,3f10.5,2x,3f10.5)", vx::rt::Text<20>(label), p(1), p(2), p(3), c(1), c(2), c(3));
  };

  for (int i = 1; i <= n_atoms; ++i) {
    const Atom_Record& atom = atoms.Atoms(i);
    Atom_Orbit& orbit = result.Orbits(i);
    orbit.Chemical_Symbol = atom.Chemical_Symbol;
    V3<float> p1 = orvl_math_general::modulo_lat(atom.Position);
    found[0] = p1;
    labels[0] = position_label(atom.Label, 1);
    int k = 1;
    if (unit) {
      vx::rt::write(*unit, "(/,a,a20)", " => Equivalent positions of atom: ", atom.Label);
      vx::rt::write(*unit, "(a)",
                    "                                    x         y         z          Xc        Yc        Zc");
    }
    print_position(labels[0], p1);
    for (int j = 2; j <= n; ++j) {
      V3<float> q = orvl_math_general::modulo_lat(ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(j), p1));
      bool duplicate = false;
      for (int l = 1; l <= k && !duplicate; ++l) duplicate = same_orbit_position(q, found[static_cast<size_t>(l - 1)]);
      if (duplicate) continue;
      found[static_cast<size_t>(k)] = q;
      // Slots count from 0 and labels from 1: with k = 1 the new position goes to slot 1 and is
      // labelled _2. The label is built before k is raised, hence k + 1.
      labels[static_cast<size_t>(k)] = position_label(atom.Label, k + 1);
      ++k;
      print_position(labels[static_cast<size_t>(k - 1)], q);
    }
    orbit.Position_Count = k;
    // The arrays can be sized only now that k is known. The work vectors are reused from atom to
    // atom, so only their first k entries belong to this one.
    orbit.Labels.allocate(k);
    orbit.Positions.allocate(3, k);
    for (int l = 1; l <= k; ++l) {
      orbit.Labels(l) = labels[static_cast<size_t>(l - 1)];
      for (int r = 1; r <= 3; ++r) orbit.Positions(r, l) = found[static_cast<size_t>(l - 1)](r);
    }
  }

  if (unit) write_closing(*unit);
}

}  // namespace ORVL_Atoms
