// Magnetic symmetry: the records of magnetic structures described by propagation vectors.
#include <cstring>
#include <memory>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ORVL_Magnetic_Symmetry {

namespace {
template <int N>
void Zero_Bytes(Text<N>& t) {
  std::memset(t.data(), 0, N);
}
}  // namespace

// Texts of a declared record hold zero bytes, as the record's binary image has them, until the
// initialiser or a reader fills them.
Magnetic_Kvector_Symmetry::Magnetic_Kvector_Symmetry() {
  Zero_Bytes(Model_Name);
  Zero_Bytes(Coefficient_Frame);
  Zero_Bytes(BNS_Number);
  Zero_Bytes(OG_Number);
  Zero_Bytes(BNS_Symbol);
  Zero_Bytes(OG_Symbol);
  Zero_Bytes(Parent_Symbol);
  Zero_Bytes(Lattice_Letter);
}

Magnetic_Domain::Magnetic_Domain() {
  for (auto& label : Domain_Labels) Zero_Bytes(label);
}

Primed_Space_Group::Primed_Space_Group() { Time_Inversion.fill(1); }

void Init_Magnetic_Kvector_Symmetry(Magnetic_Kvector_Symmetry& record) {
  record.Model_Name = "Unnamed Model";
  record.Coefficient_Frame = "Crystal_Frame";
  record.BNS_Number = "";
  record.OG_Number = "";
  record.BNS_Symbol = "";
  record.OG_Symbol = "";
  record.Magnetic_Type = 0;
  record.Parent_Number = 0;
  record.Parent_Symbol = "";
  record.Lattice_Letter = "P";
  record.Irrep_Count = 0;
  record.Magnetic_Set_Count = 0;
  record.Centring_Code = 1;
  record.Magnetic_Centring_Code = 1;
  record.Kvector_Count = 0;
  record.Kvectors.fill(0.0f);
  record.Lattice_Vector_Count = 1;
  record.Lattice_Vectors.fill(0.0f);
  record.Operator_Count = 0;
  record.Multiplicity = 0;
  record.Basis_Count.fill(0);
  record.Coefficient_Indicators.fill(0);
  record.Basis_Functions.fill(std::complex<float>(0.0f, 0.0f));
}

// Made afresh in place: the basis functions alone are 55 KB.
void Release_Magnetic_Kvector_Symmetry(Magnetic_Kvector_Symmetry& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}

}  // namespace ORVL_Magnetic_Symmetry
