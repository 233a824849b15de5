// Atoms of a crystal structure: atom records and lists, magnetic and whole-cell atom lists, their binary records and listings.
#pragma once

#include <optional>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Atoms {

// Module error state. The list operations report through their own result arguments; the state is
// kept for the routines of the module that have no such argument.
inline bool Atoms_Error = false;
inline vx::rt::Text<150> Atoms_Error_Message;
inline void Reset_Atoms_Error() {
  Atoms_Error = false;
  Atoms_Error_Message = "";
}

// One atom of a structure. Every refinable value has its standard deviation, refinement multiplier
// and refinement code (0 = not refined) beside it.
struct Atom_Record {
  vx::rt::Text<20> Label;
  vx::rt::Text<2> Chemical_Symbol;
  vx::rt::Text<4> Scattering_Symbol;
  vx::rt::Text<1> Wyckoff_Letter{"."};
  bool Active = true;
  int Atomic_Number = 0;
  int Multiplicity = 0;
  vx::rt::V3<float> Position{};
  vx::rt::V3<float> Position_Sigma{};
  vx::rt::V3<float> Position_Multiplier{};
  vx::rt::V3<int> Position_Code{};
  float Occupancy = 0.0f;
  float Occupancy_Sigma = 0.0f;
  float Occupancy_Multiplier = 0.0f;
  int Occupancy_Code = 0;
  float B_Iso = 0.0f;
  float B_Iso_Sigma = 0.0f;
  float B_Iso_Multiplier = 0.0f;
  int B_Iso_Code = 0;
  vx::rt::Text<4> Displacement_Kind{"none"};
  vx::rt::Text<5> Thermal_Kind{"isotr"};
  vx::rt::FVec<float, 6> Displacement_Tensor{};
  vx::rt::FVec<float, 6> Displacement_Tensor_Sigma{};
  float U_Equiv = 0.0f;
  vx::rt::FVec<float, 6> Displacement_Tensor_Multiplier{};
  vx::rt::FVec<int, 6> Displacement_Tensor_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  vx::rt::FVec<int, 5> Index_Slots{};
  int Free_Count = 0;
  vx::rt::FVec<float, 25> Free_Values{};
  vx::rt::FVec<float, 25> Free_Multipliers{};
  vx::rt::FVec<int, 25> Free_Codes{};
  vx::rt::Text<40> Information{"None"};
};

// The atoms of a structure; the list owns its records, numbered from 1.
struct Atom_List {
  int Atom_Count = 0;
  vx::rt::Vec<Atom_Record> Atoms;
};

void Init_Atom(Atom_Record& atom);
void Allocate_Atom_List(int n, Atom_List& list);
void Allocate_Atom_List(int n, Atom_List& list, int& error);
// Leaves the list empty: no records and a count of 0.
void Release_Atom_List(Atom_List& list);
void Copy_Atom_List(const Atom_List& source, Atom_List& destination);
// U_Equiv of every atom from its Displacement_Tensor read as a U tensor.
void Set_Atoms_U_Equiv(const ORVL_Cell_Metrics::Cell_Type& cell, Atom_List& list);

// Listing of the atoms: kind 0 (default) the narrow table, 1 the wide table, any other kind no
// table; then the anisotropic tensors in every convention and, with a cell, their principal axes.
// The standard output (unit 6) when no unit is given.
void Write_Atom_List(const Atom_List& atoms, std::optional<int> kind = std::nullopt,
                     std::optional<int> unit = std::nullopt,
                     const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell = std::nullopt);

// An atom that carries a magnetic moment: the atom's crystallographic data, the Fourier
// coefficients of its moment for up to 12 sets, basis-function coefficients and a local
// susceptibility tensor.
struct Magnetic_Atom_Record {
  vx::rt::Text<10> Label;
  vx::rt::Text<2> Chemical_Symbol;
  vx::rt::Text<4> Scattering_Symbol;
  vx::rt::Text<1> Wyckoff_Letter{"."};
  bool Active = true;
  int Atomic_Number = 0;
  int Multiplicity = 1;
  vx::rt::V3<float> Position{};
  vx::rt::V3<float> Position_Sigma{};
  vx::rt::V3<float> Position_Multiplier{};
  vx::rt::V3<int> Position_Code{};
  float Occupancy = 0.0f;
  float Occupancy_Sigma = 0.0f;
  float Occupancy_Multiplier = 0.0f;
  int Occupancy_Code = 0;
  float B_Iso = 0.0f;
  float B_Iso_Sigma = 0.0f;
  float B_Iso_Multiplier = 0.0f;
  int B_Iso_Code = 0;
  vx::rt::Text<4> Displacement_Kind{"none"};
  vx::rt::Text<5> Thermal_Kind{"isotr"};
  vx::rt::FVec<float, 6> Displacement_Tensor{};
  vx::rt::FVec<float, 6> Displacement_Tensor_Sigma{};
  float U_Equiv = 0.0f;
  vx::rt::FVec<float, 6> Displacement_Tensor_Multiplier{};
  vx::rt::FVec<int, 6> Displacement_Tensor_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  vx::rt::FVec<int, 5> Index_Slots{};
  int Free_Count = 0;
  vx::rt::FVec<float, 25> Free_Values{};
  vx::rt::FVec<float, 25> Free_Multipliers{};
  vx::rt::FVec<int, 25> Free_Codes{};
  vx::rt::Text<40> Information;
  int Set_Count = 0;
  vx::rt::FVec<int, 12> Matrix_Index{};
  vx::rt::FMat<float, 3, 12> Fourier_Real{};
  vx::rt::FMat<float, 3, 12> Fourier_Real_Sigma{};
  vx::rt::FMat<float, 3, 12> Fourier_Real_Spherical{};
  vx::rt::FMat<float, 3, 12> Fourier_Real_Spherical_Sigma{};
  vx::rt::FMat<float, 3, 12> Fourier_Real_Multiplier{};
  vx::rt::FMat<int, 3, 12> Fourier_Real_Code{};
  vx::rt::FMat<float, 3, 12> Fourier_Imag{};
  vx::rt::FMat<float, 3, 12> Fourier_Imag_Sigma{};
  vx::rt::FMat<float, 3, 12> Fourier_Imag_Spherical{};
  vx::rt::FMat<float, 3, 12> Fourier_Imag_Spherical_Sigma{};
  vx::rt::FMat<float, 3, 12> Fourier_Imag_Multiplier{};
  vx::rt::FMat<int, 3, 12> Fourier_Imag_Code{};
  vx::rt::FVec<float, 12> Phase{};
  vx::rt::FVec<float, 12> Phase_Sigma{};
  vx::rt::FVec<float, 12> Phase_Multiplier{};
  vx::rt::FVec<int, 12> Phase_Code{};
  vx::rt::FMat<float, 12, 12> Basis_Coefficients{};
  vx::rt::FMat<float, 12, 12> Basis_Coefficients_Sigma{};
  vx::rt::FMat<float, 12, 12> Basis_Coefficients_Multiplier{};
  vx::rt::FMat<int, 12, 12> Basis_Coefficients_Code{};
  vx::rt::Text<5> Chi_Kind{"none"};
  vx::rt::FVec<float, 6> Chi{};
  vx::rt::FVec<float, 6> Chi_Sigma{};
  float Chi_Equiv = 0.0f;
  vx::rt::FVec<float, 6> Chi_Multiplier{};
  vx::rt::FVec<int, 6> Chi_Code{};
};

// The magnetic atoms of a structure and the applied field that induces moments through the local
// susceptibilities.
struct Magnetic_Atom_List {
  int Atom_Count = 0;
  bool Susceptibility = false;
  float Applied_Field = 0.0f;
  vx::rt::V3<float> Field_Direction{0.0f, 0.0f, 1.0f};
  vx::rt::Vec<Magnetic_Atom_Record> Atoms;
};

void Init_Magnetic_Atom(Magnetic_Atom_Record& atom);
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List& list, std::optional<float> field = std::nullopt,
                                 std::optional<vx::rt::V3<float>> direction = std::nullopt);
// Leaves the list without records and with a count of 0; the field values are kept.
void Release_Magnetic_Atom_List(Magnetic_Atom_List& list);

// Section of the binary map and diagram files: the count, then one 599-byte item per atom.
void Write_Binary_Atom_List(const Atom_List& list, int unit);
void Read_Binary_Atom_List(Atom_List& list, int unit, bool& ok);

// All atoms of a cell as one flat table, with room per atom for its neighbours and for the
// distinct distances met.
struct Cell_Atom_List {
  int Atom_Count = 0;
  vx::rt::Vec<vx::rt::Text<20>> Labels;
  vx::rt::Mat<float> Positions;
  vx::rt::Vec<float> Charges;
  vx::rt::Vec<float> Moments;
  vx::rt::Mat<float> Free_Values;
  vx::rt::Vec<int> Neighbour_Count;
  vx::rt::Mat<int> Neighbour_Index;
  vx::rt::Mat<float> Neighbour_Distance;
  vx::rt::Arr3<float> Neighbour_Position;
  int Distance_Count = 0;
  vx::rt::Vec<float> Distinct_Distances;
  vx::rt::Vec<vx::rt::Text<20>> Distance_Keys;
};

void Allocate_Cell_Atom_List(int n_asym, int multiplicity, float distance_limit, Cell_Atom_List& list);
// Frees every array and leaves both counts at 0.
void Release_Cell_Atom_List(Cell_Atom_List& list);
// The copies make room for the atoms they write when the destination holds too few entries.
void Cell_Atoms_To_Atom_List(const Cell_Atom_List& cell_atoms, Atom_List& atoms);
void Atom_List_To_Cell_Atoms(const Atom_List& atoms, Cell_Atom_List& cell_atoms);

// Key of a pair of species: 4 characters for the species part of each label (the text before its
// first "_").
vx::rt::Text<8> Species_Pair_Key(std::string_view label1, std::string_view label2);
bool Same_Species_Pair(std::string_view label1, std::string_view label2, std::string_view key);

}  // namespace ORVL_Atoms
