#include <algorithm>
#include <exception>

#include "cells/ORVL_Atoms.hpp"
#include "rt/binary.hpp"

namespace ORVL_Atoms {

// The items of one atom in the order of the file (the Wyckoff letter is not stored); 599 bytes.
// Const-ness follows the record, so one list of items serves the writer and the reader.
template <typename Rec, typename F>
static auto with_atom_items(Rec& a, F&& f) {
  return f(a.Label, a.Chemical_Symbol, a.Scattering_Symbol, a.Active, a.Atomic_Number, a.Multiplicity,
           a.Position, a.Position_Sigma, a.Position_Multiplier, a.Position_Code, a.Occupancy,
           a.Occupancy_Sigma, a.Occupancy_Multiplier, a.Occupancy_Code, a.B_Iso, a.B_Iso_Sigma,
           a.B_Iso_Multiplier, a.B_Iso_Code, a.Displacement_Kind, a.Thermal_Kind, a.Displacement_Tensor,
           a.Displacement_Tensor_Sigma, a.U_Equiv, a.Displacement_Tensor_Multiplier,
           a.Displacement_Tensor_Code, a.Charge, a.Moment, a.Index_Slots, a.Free_Count, a.Free_Values,
           a.Free_Multipliers, a.Free_Codes, a.Information);
}

void Write_Binary_Atom_List(const Atom_List& list, int unit) {
  // Only records that exist are written, and the count says how many: a count beyond the records
  // would make the section unreadable.
  int n = std::min(list.Atom_Count, list.Atoms.size());
  (void)vx::rt::write_binary(unit, n);
  for (int i = 1; i <= n; ++i) {
    with_atom_items(list.Atoms(i), [unit](const auto&... items) { return vx::rt::write_binary(unit, items...); });
  }
}

void Read_Binary_Atom_List(Atom_List& list, int unit, bool& ok) {
  ok = true;
  int n = 0;
  if (!vx::rt::read_binary(unit, n).ok()) {
    ok = false;
    return;
  }
  list.Atom_Count = n;
  if (n == 0) return;
  if (n < 0) {
    // No list has a negative number of atoms: the section is damaged.
    list.Atom_Count = 0;
    ok = false;
    return;
  }
  list.Atoms.deallocate();
  try {
    list.Atoms.allocate(n, Atom_Record{});
  } catch (const std::exception&) {
    list.Atoms.deallocate();
    list.Atom_Count = 0;
    ok = false;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    vx::rt::IoStatus st =
        with_atom_items(list.Atoms(i), [unit](auto&... items) { return vx::rt::read_binary(unit, items...); });
    if (!st.ok()) {
      ok = false;
      return;
    }
  }
}

}  // namespace ORVL_Atoms
