// Expansion of the atoms of an asymmetric unit to the whole unit cell.
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms_operators.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "math/orvl_math_general.hpp"

namespace ORVL_Atoms {

using ORVL_Atoms::operators_detail::usable_operators;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::V3;

namespace {

// Two reduced positions are one site when their difference is a whole cell translation within the
// comparison tolerance: an atom on a cell face must not appear on both faces.
bool same_site(const V3<float>& a, const V3<float>& b) {
  V3<float> d = a - b;
  for (int i = 1; i <= 3; ++i) d(i) -= std::round(d(i));
  const V3<float> zero{};
  return orvl_math_general::equal_vector_r(d, zero, 3);
}

}  // namespace

void Expand_Atoms_To_Cell(const Space_Group& group, const Atom_List& atoms, Atom_List& result, bool all_operators) {
  Release_Atom_List(result);

  int available = usable_operators(group);
  int n_ops = available;
  if (!all_operators) {
    // A centrosymmetric group keeps its products with the inversion right after the reduced set,
    // whichever point the centre is at, so both halves make the primitive set.
    n_ops = group.Centrosymmetry_Code == 1 ? group.Reduced_Operator_Count : 2 * group.Reduced_Operator_Count;
    if (n_ops > available) n_ops = available;
  }
  // Without operators each atom still has its own site: the identity stands for it.
  if (n_ops < 1) n_ops = 1;

  int n_atoms = atoms.Atom_Count;
  if (n_atoms > atoms.Atoms.ubound()) n_atoms = atoms.Atoms.ubound();
  if (n_atoms < 0) n_atoms = 0;

  std::vector<Atom_Record> work;
  work.reserve(static_cast<size_t>(n_atoms) * static_cast<size_t>(n_ops));
  std::vector<V3<float>> sites(static_cast<size_t>(n_ops));
  std::vector<size_t> site_record(static_cast<size_t>(n_ops));

  for (int i = 1; i <= n_atoms; ++i) {
    const Atom_Record& atom = atoms.Atoms(i);
    if (!atom.Active) continue;
    V3<float> p1 = orvl_math_general::modulo_lat(atom.Position);
    int k = 1;
    sites[0] = p1;
    site_record[0] = work.size();
    work.push_back(atom);
    work.back().Position = p1;
    std::string stem(vx::rt::trim(atom.Label.view()));
    for (int j = 2; j <= n_ops; ++j) {
      V3<float> q = orvl_math_general::modulo_lat(ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(j), p1));
      int m = 0;
      for (int l = 1; l <= k; ++l)
        if (same_site(q, sites[static_cast<size_t>(l - 1)])) {
          m = l;
          break;
        }
      if (m > 0) {
        work[site_record[static_cast<size_t>(m - 1)]].Occupancy += atom.Occupancy;
        continue;
      }
      ++k;
      sites[static_cast<size_t>(k - 1)] = q;
      site_record[static_cast<size_t>(k - 1)] = work.size();
      work.push_back(atom);
      Atom_Record& copy = work.back();
      copy.Label = stem + "_" + std::to_string(k);
      copy.Position = q;
      copy.Active = true;
      copy.Multiplicity = 1;
    }
  }

  int c = static_cast<int>(work.size());
  Allocate_Atom_List(c, result);
  for (int i = 1; i <= c; ++i) result.Atoms(i) = work[static_cast<size_t>(i - 1)];
  result.Atom_Count = c;
}

}  // namespace ORVL_Atoms
