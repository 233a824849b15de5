#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

#include "cells/ORVL_Atoms.hpp"
#include "rt/intrinsics.hpp"

namespace ORVL_Atoms {

namespace {

// Atom-dimension extent the arrays of a cell-atom list hold now.
int atom_room(const Cell_Atom_List& l) {
  int r = l.Labels.size();
  r = std::min(r, l.Positions.cols());
  r = std::min(r, l.Charges.size());
  r = std::min(r, l.Moments.size());
  r = std::min(r, l.Free_Values.cols());
  return r;
}

// Grows the per-atom arrays to n atoms keeping what they hold; new entries are blank or 0. The
// neighbour tables keep their capacity per atom.
void grow_atom_arrays(Cell_Atom_List& l, int n) {
  auto grow_vec = [n](auto& v, auto value) {
    if (v.size() < n) v.resize(n, value);
  };
  auto grow_mat = [n](auto& m, int rows, auto value) {
    if (m.cols() >= n && m.rows() == rows) return;
    using M = std::remove_reference_t<decltype(m)>;
    M g(rows, n, value);
    for (int j = 1; j <= std::min(m.cols(), n); ++j)
      for (int i = 1; i <= std::min(m.rows(), rows); ++i) g(i, j) = m(i, j);
    m = std::move(g);
  };
  grow_vec(l.Labels, vx::rt::Text<20>{});
  grow_mat(l.Positions, 3, 0.0f);
  grow_vec(l.Charges, 0.0f);
  grow_vec(l.Moments, 0.0f);
  grow_mat(l.Free_Values, 10, 0.0f);
  grow_vec(l.Neighbour_Count, 0);
  int c = l.Neighbour_Index.rows();
  grow_mat(l.Neighbour_Index, c, 0);
  grow_mat(l.Neighbour_Distance, c, 0.0f);
  if (l.Neighbour_Position.extent(3) < n) {
    vx::rt::Arr3<float> g(3, c, n, 0.0f);
    for (int k = 1; k <= l.Neighbour_Position.extent(3); ++k)
      for (int j = 1; j <= std::min(c, l.Neighbour_Position.extent(2)); ++j)
        for (int i = 1; i <= std::min(3, l.Neighbour_Position.extent(1)); ++i) g(i, j, k) = l.Neighbour_Position(i, j, k);
    l.Neighbour_Position = std::move(g);
  }
}

}  // namespace

void Allocate_Cell_Atom_List(int n_asym, int multiplicity, float distance_limit, Cell_Atom_List& list) {
  // Sizes no array can have end the program like any other failed allocation.
  long long n_wide = static_cast<long long>(n_asym) * multiplicity;
  float d = distance_limit / 1.1f;
  float c_real = 0.74048f * d * d * d;
  if (n_wide > INT_MAX || n_wide < INT_MIN || !(std::fabs(c_real) < 2.0e9f)) throw std::bad_alloc();
  int n = static_cast<int>(n_wide);
  int c = std::max(vx::rt::nint(c_real), n);
  int na = std::max(n, 0);
  int nc = std::max(c, 0);
  if (static_cast<long long>(na) * nc > INT_MAX) throw std::bad_alloc();
  // Each call gives arrays of the extents of this call, so a list allocated before for fewer atoms
  // never leaves entries beyond its arrays.
  list.Labels.allocate(na, vx::rt::Text<20>{});
  list.Positions.allocate(3, na, 0.0f);
  list.Charges.allocate(na, 0.0f);
  list.Moments.allocate(na, 0.0f);
  list.Free_Values.allocate(10, na, 0.0f);
  list.Neighbour_Count.allocate(na, 0);
  list.Neighbour_Index.allocate(nc, na, 0);
  list.Neighbour_Distance.allocate(nc, na, 0.0f);
  list.Neighbour_Position.allocate(3, nc, na, 0.0f);
  list.Distinct_Distances.allocate(na * nc, 0.0f);
  list.Distance_Keys.allocate(na * nc, vx::rt::Text<20>{});
  list.Atom_Count = n;
}

void Release_Cell_Atom_List(Cell_Atom_List& list) {
  list.Labels.deallocate();
  list.Positions.deallocate();
  list.Charges.deallocate();
  list.Moments.deallocate();
  list.Free_Values.deallocate();
  list.Neighbour_Count.deallocate();
  list.Neighbour_Index.deallocate();
  list.Neighbour_Distance.deallocate();
  list.Neighbour_Position.deallocate();
  list.Distinct_Distances.deallocate();
  list.Distance_Keys.deallocate();
  list.Atom_Count = 0;
  list.Distance_Count = 0;
}

void Cell_Atoms_To_Atom_List(const Cell_Atom_List& cell_atoms, Atom_List& atoms) {
  // Only the atoms the cell-atom list really holds are copied.
  int n = std::min(cell_atoms.Atom_Count, atom_room(cell_atoms));
  n = std::max(n, 0);
  if (atoms.Atoms.size() < n) atoms.Atoms.resize(n, Atom_Record{});
  atoms.Atom_Count = n;
  for (int i = 1; i <= n; ++i) {
    Atom_Record& a = atoms.Atoms(i);
    a.Label = cell_atoms.Labels(i);
    a.Chemical_Symbol = cell_atoms.Labels(i).sub(1, 2);
    for (int k = 1; k <= 3; ++k) a.Position(k) = cell_atoms.Positions(k, i);
    a.Occupancy = 1.0f;
    a.B_Iso = 0.0f;
    a.Multiplicity = 1;
    a.Atomic_Number = 0;
    for (int k = 1; k <= 10; ++k) a.Free_Values(k) = cell_atoms.Free_Values(k, i);
    a.Charge = cell_atoms.Charges(i);
    a.Moment = cell_atoms.Moments(i);
  }
}

void Atom_List_To_Cell_Atoms(const Atom_List& atoms, Cell_Atom_List& cell_atoms) {
  int n = std::max(std::min(atoms.Atom_Count, atoms.Atoms.size()), 0);
  if (atom_room(cell_atoms) < n || cell_atoms.Neighbour_Count.size() < n) grow_atom_arrays(cell_atoms, n);
  cell_atoms.Atom_Count = n;
  for (int i = 1; i <= n; ++i) {
    const Atom_Record& a = atoms.Atoms(i);
    cell_atoms.Labels(i) = a.Label;
    for (int k = 1; k <= 3; ++k) cell_atoms.Positions(k, i) = a.Position(k);
    for (int k = 1; k <= 10; ++k) cell_atoms.Free_Values(k, i) = a.Free_Values(k);
  }
}

namespace {

// The species part of a label: the text before its first "_", or the whole label when it has
// none; at most the 4 characters a key half holds.
std::string species_part(std::string_view label) {
  int p = vx::rt::index(label, "_");
  std::string_view s = p == 0 ? label : label.substr(0, static_cast<size_t>(p - 1));
  return vx::rt::fit(s, 4);
}

}  // namespace

vx::rt::Text<8> Species_Pair_Key(std::string_view label1, std::string_view label2) {
  vx::rt::Text<8> key;
  key.put(1, 4, species_part(label1));
  key.put(5, 8, species_part(label2));
  return key;
}

bool Same_Species_Pair(std::string_view label1, std::string_view label2, std::string_view key) {
  if (vx::rt::index(label1, "_") == 0 || vx::rt::index(label2, "_") == 0) return false;
  std::string k = vx::rt::fit(key, 8);
  std::string h1 = k.substr(0, 4), h2 = k.substr(4, 4);
  std::string s1 = species_part(label1), s2 = species_part(label2);
  // Whole species parts are compared, so F and Fe are different species.
  return (s1 == h1 && s2 == h2) || (s1 == h2 && s2 == h1);
}

}  // namespace ORVL_Atoms
