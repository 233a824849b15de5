// Merging of the peaks of a density map with the atoms of a structure model.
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

// Distance in angstroms between two reduced positions, taken to the nearest lattice image so that
// a peak just across a cell face is still seen next to its atom. Whole-number rounding of the
// fractional difference finds that image for any cell whose interplanar spacings exceed 0.5 A,
// which is all that the 0.25 A match needs.
float image_distance(const ORVL_Cell_Metrics::Cell_Type& cell, const V3<float>& a, const V3<float>& b) {
  V3<float> d = b - a;
  for (int i = 1; i <= 3; ++i) d(i) -= std::round(d(i));
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    float c = cell.Cr_Orth_cel(i, 1) * d(1) + cell.Cr_Orth_cel(i, 2) * d(2) + cell.Cr_Orth_cel(i, 3) * d(3);
    s += c * c;
  }
  return std::sqrt(s);
}

Atom_Record peak_record(const vx::rt::Mat<float>& peaks, int w, int place, const Space_Group& group) {
  Atom_Record r;
  Init_Atom(r);
  r.Label = "Pk_" + vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i4)", place)));
  r.Chemical_Symbol = "**";
  r.Position = V3<float>{peaks(1, w), peaks(2, w), peaks(3, w)};
  r.Active = true;
  r.Occupancy = peaks.ubound(1) >= 4 ? peaks(4, w) : 0.0f;
  r.Multiplicity = ORVL_Crystallographic_Symmetry::Position_Multiplicity(r.Position, group);
  return r;
}

}  // namespace

void Merge_Peaks_With_Atoms(const ORVL_Cell_Metrics::Cell_Type& cell, const Atom_List& atoms, int n_peaks,
                            const vx::rt::Mat<float>& peaks, const Space_Group& group, Atom_List& result) {
  Release_Atom_List(result);

  // Only the peaks the array really holds, with their three coordinates, are read.
  if (!peaks.allocated() || peaks.ubound(1) < 3 || peaks.lbound(1) != 1 || peaks.lbound(2) != 1) n_peaks = 0;
  if (n_peaks > peaks.ubound(2)) n_peaks = peaks.ubound(2);
  if (n_peaks < 0) n_peaks = 0;
  int n_atoms = atoms.Atom_Count;
  if (n_atoms > atoms.Atoms.ubound()) n_atoms = atoms.Atoms.ubound();
  if (n_atoms < 0) n_atoms = 0;
  int n_ops = usable_operators(group);

  if (n_atoms == 0) {
    int error = 0;
    Allocate_Atom_List(n_peaks, result, error);
    if (error != 0) {
      result.Atom_Count = 0;
      return;
    }
    for (int w = 1; w <= n_peaks; ++w) result.Atoms(w) = peak_record(peaks, w, w, group);
    result.Atom_Count = n_peaks;
    return;
  }

  std::vector<int> matched(static_cast<size_t>(n_atoms) + 1, 0);
  std::vector<bool> peak_used(static_cast<size_t>(n_peaks) + 1, false);
  for (int g = 1; g <= n_atoms; ++g) {
    V3<float> a = orvl_math_general::modulo_lat(atoms.Atoms(g).Position);
    for (int w = 1; w <= n_peaks; ++w) {
      V3<float> x{peaks(1, w), peaks(2, w), peaks(3, w)};
      for (int j = 1; j <= n_ops; ++j) {
        V3<float> b = orvl_math_general::modulo_lat(ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(j), x));
        if (image_distance(cell, a, b) <= 0.25f) {
          matched[static_cast<size_t>(g)] = w;
          break;
        }
      }
    }
    if (matched[static_cast<size_t>(g)] > 0) peak_used[static_cast<size_t>(matched[static_cast<size_t>(g)])] = true;
  }
  int free_peaks = 0;
  for (int w = 1; w <= n_peaks; ++w)
    if (!peak_used[static_cast<size_t>(w)]) ++free_peaks;

  int size = n_atoms + free_peaks;
  int error = 0;
  Allocate_Atom_List(size, result, error);
  if (error != 0) {
    result.Atom_Count = 0;
    return;
  }
  int n = 0;
  for (int g = 1; g <= n_atoms; ++g) {
    int w = matched[static_cast<size_t>(g)];
    if (w == 0) continue;
    result.Atoms(++n) = atoms.Atoms(g);
    result.Atoms(n).Chemical_Symbol = vx::rt::sformat("(i2)", w);
  }
  for (int g = 1; g <= n_atoms; ++g)
    if (matched[static_cast<size_t>(g)] == 0) result.Atoms(++n) = atoms.Atoms(g);
  for (int w = 1; w <= n_peaks; ++w)
    if (!peak_used[static_cast<size_t>(w)]) {
      ++n;
      result.Atoms(n) = peak_record(peaks, w, n, group);
    }
  result.Atom_Count = size;
}

}  // namespace ORVL_Atoms
