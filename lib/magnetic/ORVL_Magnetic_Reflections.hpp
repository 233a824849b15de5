// Reflections of a magnetic space group: its nuclear and magnetic extinction rules, equivalence, multiplicity and
// the sorted set of independent reflections with their kind.
#pragma once

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"

namespace ORVL_Magnetic_Reflections {

using ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type;
using ORVL_Reflection_Utilities::Cell_Type;
using ORVL_Reflection_Utilities::Reflection_Entry;
using vx::rt::V3;
using vx::rt::Vec;

// Absent by the group's operators as a crystallographic group (the nuclear rule).
bool Magnetic_Group_Absent(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup);
// h and k related by an operator of the reduced set, or by one and the inversion.
bool Equal_Reflections_Magnetic(const V3<int>& h, const V3<int>& k, const Magnetic_Space_Group_Type& mgroup);
// Twice the distinct images of h under the reduced set, h and -h counted as one.
int Magnetic_Reflection_Multiplicity(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup);
// Absent by the magnetic rule of the group's type (the moments' operators, or its anti-translations).
bool Magnetic_Reflection_Absent(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup);
// The independent reflections up to smax, sorted by sin(theta)/lambda, each with its multiplicity and kind
// (0 nuclear only, 1 magnetic only, 2 both); those absent by both rules are left out.
void Magnetic_Reflection_Set(const Cell_Type& cell, const Magnetic_Space_Group_Type& mgroup, float smax, int& n,
                             Vec<Reflection_Entry>& entries);

}  // namespace ORVL_Magnetic_Reflections
