// What the readers and writers of the magnetic space-group store share: one description's fields and the name table.
#pragma once

#include <string>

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

// One description of group g, read only: the BNS arrays, or the OG ones of a type-4 group with their own counts.
struct Description_View {
  int g;
  bool og;
  const Magnetic_Group_Database_Type& d = Magnetic_Group_Database;

  int operators() const { return og ? d.OG_Operator_Count(g) : d.Operator_Count(g); }
  int vectors() const { return og ? d.OG_Lattice_Count(g) : d.BNS_Lattice_Count(g); }
  int sites() const { return og ? d.OG_Site_Count(g) : d.Site_Count(g); }
  int positions(int s) const { return og ? d.OG_Site_Position_Count(s, g) : d.Site_Position_Count(s, g); }
  int multiplicity(int s) const { return og ? d.OG_Site_Multiplicity(s, g) : d.Site_Multiplicity(s, g); }
  const Text<1>& letter(int s) const { return og ? d.OG_Site_Letter(s, g) : d.Site_Letter(s, g); }

  // The Seitz symbol of operator j.
  std::string operator_symbol(int j) const {
    const auto& t = og ? d.OG_Op_Translation : d.BNS_Op_Translation;
    Text<30> s;
    ORVL_Crystallographic_Symmetry::Seitz_Symbol_Text(
        (og ? d.OG_Op_Rotation : d.BNS_Op_Rotation)(j, g), (og ? d.OG_Op_Time_Reversal : d.BNS_Op_Time_Reversal)(j, g),
        Fraction(t(1, j, g), t(2, j, g), t(3, j, g), (og ? d.OG_Op_Translation_Den : d.BNS_Op_Translation_Den)(j, g)),
        s);
    return s.trimmed();
  }
  vx::rt::V3<float> vector(int v) const {
    const auto& lv = og ? d.OG_Lattice_Vector : d.BNS_Lattice_Vector;
    return Fraction(lv(1, v, g), lv(2, v, g), lv(3, v, g), (og ? d.OG_Lattice_Den : d.BNS_Lattice_Den)(v, g));
  }
  // Position p of site s: its coordinate and moment matrices and its constant part.
  void position(int s, int p, vx::rt::M3<int>& xyz, vx::rt::M3<int>& moment, vx::rt::V3<float>& offset) const {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        xyz(i, j) = (og ? d.OG_Site_Xyz : d.BNS_Site_Xyz)(i, j, p, s, g);
        moment(i, j) = (og ? d.OG_Site_Moment : d.BNS_Site_Moment)(i, j, p, s, g);
      }
    const auto& off = og ? d.OG_Site_Offset : d.BNS_Site_Offset;
    offset = Fraction(off(1, p, s, g), off(2, p, s, g), off(3, p, s, g),
                      (og ? d.OG_Site_Offset_Den : d.BNS_Site_Offset_Den)(p, s, g));
  }
};

// The OG-BNS transformation of a type-4 group as an operator text, trimmed.
inline std::string OG_BNS_Transformation_Text(int g) {
  const auto& d = Magnetic_Group_Database;
  vx::rt::M3<int> m{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = d.OG_BNS_Rotation(i, j, g);
  Text<30> s;
  ORVL_Crystallographic_Symmetry::Operator_Text_From_Parts(
      m, Fraction(d.OG_BNS_Origin(1, g), d.OG_BNS_Origin(2, g), d.OG_BNS_Origin(3, g), d.OG_BNS_Origin_Den(g)), s);
  return s.trimmed();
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
