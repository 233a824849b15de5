#include "cells/ORVL_Atoms.hpp"

#include <algorithm>
#include <exception>

namespace ORVL_Atoms {

namespace {

// Gives the list an array of exactly max(n, 0) default records; false (and no array) when the
// memory cannot be had.
bool make_records(Atom_List& list, int n) {
  list.Atoms.deallocate();
  try {
    list.Atoms.allocate(std::max(n, 0), Atom_Record{});
  } catch (const std::exception&) {
    list.Atoms.deallocate();
    return false;
  }
  return true;
}

}  // namespace

void Init_Atom(Atom_Record& atom) { atom = Atom_Record{}; }

void Allocate_Atom_List(int n, Atom_List& list, int& error) {
  list.Atom_Count = n;
  error = 0;
  if (!make_records(list, n)) {
    list.Atom_Count = 0;
    error = -1;
  }
}

void Allocate_Atom_List(int n, Atom_List& list) {
  int error = 0;
  Allocate_Atom_List(n, list, error);
}

void Release_Atom_List(Atom_List& list) {
  list.Atoms.deallocate();
  list.Atom_Count = 0;
}

void Copy_Atom_List(const Atom_List& source, Atom_List& destination) {
  if (&source == &destination) return;
  // Only the records the source really holds can be copied, whatever its count says.
  int n = std::min(source.Atom_Count, source.Atoms.size());
  destination.Atom_Count = n;
  if (!make_records(destination, n)) {
    destination.Atom_Count = 0;
    return;
  }
  for (int i = 1; i <= n; ++i) destination.Atoms(i) = source.Atoms(i);
}

void Set_Atoms_U_Equiv(const ORVL_Cell_Metrics::Cell_Type& cell, Atom_List& list) {
  int n = std::min(list.Atom_Count, list.Atoms.size());
  for (int i = 1; i <= n; ++i) {
    Atom_Record& a = list.Atoms(i);
    a.U_Equiv = ORVL_Cell_Metrics::Equivalent_Uiso(cell, a.Displacement_Tensor);
  }
}

}  // namespace ORVL_Atoms
