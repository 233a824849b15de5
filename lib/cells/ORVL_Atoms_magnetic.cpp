#include <algorithm>

#include "cells/ORVL_Atoms.hpp"

namespace ORVL_Atoms {

// Every field of a new record has a defined value, the refinement multipliers and codes of the
// free values included (0).
void Init_Magnetic_Atom(Magnetic_Atom_Record& atom) { atom = Magnetic_Atom_Record{}; }

void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List& list, std::optional<float> field,
                                 std::optional<vx::rt::V3<float>> direction) {
  list.Atom_Count = n;
  list.Susceptibility = false;
  list.Applied_Field = 0.0f;
  list.Field_Direction = vx::rt::V3<float>{0.0f, 0.0f, 1.0f};
  list.Atoms.deallocate();
  list.Atoms.allocate(std::max(n, 0), Magnetic_Atom_Record{});
  if (field) {
    list.Susceptibility = true;
    list.Applied_Field = *field;
  }
  if (direction) list.Field_Direction = *direction;
}

void Release_Magnetic_Atom_List(Magnetic_Atom_List& list) {
  list.Atoms.deallocate();
  list.Atom_Count = 0;
}

}  // namespace ORVL_Atoms
