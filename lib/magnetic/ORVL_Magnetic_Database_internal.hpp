// What the readers and writers of the magnetic space-group store share: one description's fields and the name table.
#pragma once

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Magnetic_Database::detail {

// The operators, lattice vectors and sites of one description (BNS or OG) of every group.
struct Description {
  Store_Array<int, 2>& Op_Rotation;
  Store_Array<int, 3>& Op_Translation;
  Store_Array<int, 2>& Op_Translation_Den;
  Store_Array<int, 2>& Op_Time_Reversal;
  Store_Array<int, 1>& Lattice_Count;
  Store_Array<int, 3>& Lattice_Vector;
  Store_Array<int, 2>& Lattice_Den;
  Store_Array<int, 4>& Site_Offset;
  Store_Array<int, 3>& Site_Offset_Den;
  Store_Array<int, 5>& Site_Xyz;
  Store_Array<int, 5>& Site_Moment;
  Store_Array<int, 1>& Operator_Count;
  Store_Array<int, 1>& Site_Count;
  Store_Array<int, 2>& Site_Position_Count;
  Store_Array<int, 2>& Site_Multiplicity;
  Store_Array<Text<1>, 2>& Site_Letter;
};

inline Description BNS_Description(Magnetic_Group_Database_Type& d) {
  return {d.BNS_Op_Rotation,   d.BNS_Op_Translation, d.BNS_Op_Translation_Den, d.BNS_Op_Time_Reversal,
          d.BNS_Lattice_Count, d.BNS_Lattice_Vector, d.BNS_Lattice_Den,        d.BNS_Site_Offset,
          d.BNS_Site_Offset_Den, d.BNS_Site_Xyz,     d.BNS_Site_Moment,        d.Operator_Count,
          d.Site_Count,        d.Site_Position_Count, d.Site_Multiplicity,     d.Site_Letter};
}

inline Description OG_Description(Magnetic_Group_Database_Type& d) {
  return {d.OG_Op_Rotation,   d.OG_Op_Translation, d.OG_Op_Translation_Den, d.OG_Op_Time_Reversal,
          d.OG_Lattice_Count, d.OG_Lattice_Vector, d.OG_Lattice_Den,        d.OG_Site_Offset,
          d.OG_Site_Offset_Den, d.OG_Site_Xyz,     d.OG_Site_Moment,        d.OG_Operator_Count,
          d.OG_Site_Count,    d.OG_Site_Position_Count, d.OG_Site_Multiplicity, d.OG_Site_Letter};
}

// A vector of the store: three numerators over one denominator.
inline vx::rt::V3<float> Fraction(int a, int b, int c, int den) {
  const float d = static_cast<float>(den);
  return vx::rt::V3<float>{static_cast<float>(a) / d, static_cast<float>(b) / d, static_cast<float>(c) / d};
}

// Trigonal and hexagonal types number their point operations in the hexagonal table.
inline bool Hexagonal(int g) {
  const int parent = Magnetic_Group_Database.BNS_Number_Parts(1, g);
  return parent >= 143 && parent <= 194;
}

// The Seitz names follow the group written, whatever setting the symmetry module was last left in; the module's
// setting comes back at the end of the scope.
class Name_Table {
 public:
  explicit Name_Table(int g) : saved_(ORVL_Crystallographic_Symmetry::Current_Hexagonal_Axes) {
    ORVL_Crystallographic_Symmetry::Current_Hexagonal_Axes = Hexagonal(g);
  }
  ~Name_Table() { ORVL_Crystallographic_Symmetry::Current_Hexagonal_Axes = saved_; }
  Name_Table(const Name_Table&) = delete;
  Name_Table& operator=(const Name_Table&) = delete;

 private:
  bool saved_;
};

}  // namespace ORVL_Magnetic_Database::detail
