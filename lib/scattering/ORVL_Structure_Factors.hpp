// Structure factors of X-rays, electrons and neutrons: the scattering tables of a reflection list and of single reflections.
#pragma once

#include <complex>
#include <optional>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Structure_Files {
struct File_Lines;
}

namespace ORVL_Structure_Factors {

using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::V3;
using vx::rt::Vec;
using Atom_List = ORVL_Atoms::Atom_List;
using Reflection_List = ORVL_Reflection_Utilities::Reflection_List;
using Space_Group = ORVL_Crystallographic_Symmetry::Space_Group;

// ---------------------------------------------------------------------------------------------
// Module state

inline bool SF_Error = false;
inline Text<150> SF_Error_Message;
inline bool SF_Initialized = false;
inline Text<3> SF_Mode{"XRA"};
inline Text<3> SF_Single_Mode{"XRA"};
inline int SF_Num_Species = 0;

// What the tables behind SF_Initialized were made for: a call that needs other tables makes them again
// instead of reading tables of another family, radiation or size.
struct SF_Tables_Record {
  int Family = 0;  // 0 none, 1 reflection list, 2 single reflections
  Text<3> Radiation;
  int Atom_Count = 0;
  int Reflection_Count = 0;
  int Operator_Count = 0;  // operators the sums visit
  int Species_Count = 0;
};
inline SF_Tables_Record SF_Tables_Made_For;

// Reflection-list tables: (atom, reflection) or (operator, reflection).
inline Mat<float> AF0;
inline Vec<float> AFP;
inline Vec<float> AFPP;
inline Mat<V3<int>> HR;
inline Mat<float> HTR;
inline Mat<float> TH;
inline Mat<float> Ajh;
inline Mat<float> Bjh;

// Single-reflection tables, per species.
inline Vec<int> Species_Of_Atom;
inline Mat<float> Xray_A;
inline Mat<float> Xray_B;
inline Vec<float> Xray_C;
inline Vec<float> Atomic_Z;

// The Mott-Bethe constant of the electron factors, in Angstrom.
inline constexpr float Mott_Bethe_Factor = 0.023934f;

inline void Reset_SF_Error() {
  SF_Error = false;
  SF_Error_Message = "";
}

// ---------------------------------------------------------------------------------------------
// Tables and their initialisation

// A Unit asks for the printouts of the scattering tables on that unit; without it nothing is written.
void Init_SF_Tables(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                    std::optional<std::string_view> Mode = std::nullopt, std::optional<float> Lambda = std::nullopt,
                    std::optional<int> Unit = std::nullopt);
void Init_SF_Tables_TH(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                       std::optional<std::string_view> Mode = std::nullopt, std::optional<float> Lambda = std::nullopt,
                       std::optional<int> Unit = std::nullopt);
void Set_Fixed_SF_Tables(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                         std::optional<std::string_view> Mode = std::nullopt,
                         std::optional<float> Lambda = std::nullopt, std::optional<int> Unit = std::nullopt);
void Init_SF_Single(const Atom_List& Atoms, std::optional<std::string_view> Mode = std::nullopt,
                    std::optional<float> Lambda = std::nullopt, std::optional<int> Unit = std::nullopt);

// The operators the symmetry sums visit: the reduced ones, and their inversion-related half as well when
// the inversion centre is off the origin (centrosymmetry code 0), within the group's operator array.
int Summed_Operator_Count(const Space_Group& Group);

// ---------------------------------------------------------------------------------------------
// Scattering factors by radiation

void Set_Xray_AF0(const Reflection_List& Reflections, const Atom_List& Atoms, std::optional<float> Lambda = std::nullopt,
                  std::optional<int> Unit = std::nullopt);
void Set_Electron_AF0(const Reflection_List& Reflections, const Atom_List& Atoms,
                      std::optional<int> Unit = std::nullopt);
void Set_Fermi_Lengths(const Atom_List& Atoms, std::optional<int> Unit = std::nullopt);
void Set_Xray_Coefficient_Tables(const Atom_List& Atoms, std::optional<float> Lambda = std::nullopt,
                                 bool Electron = false, std::optional<int> Unit = std::nullopt);
// Column (1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag) of the dispersion table nearest to the wavelength; ties to the earlier.
int Dispersion_Column(float Lambda);

// ---------------------------------------------------------------------------------------------
// Structure factors of a reflection list

void Structure_Factors_List(const Atom_List& Atoms, const Space_Group& Group, Reflection_List& Reflections,
                            std::optional<std::string_view> Mode = std::nullopt,
                            std::optional<float> Lambda = std::nullopt);
void Sum_AB_Xray(Reflection_List& Reflections, const Atom_List& Atoms, int Code);
void Sum_AB_Neutron(Reflection_List& Reflections, const Atom_List& Atoms, int Code);
void Set_TH_Table(const Reflection_List& Reflections, const Atom_List& Atoms);
void Set_HR_HTR_Tables(const Reflection_List& Reflections, const Space_Group& Group);
void Set_Ajh_Bjh_Tables(int N, const Atom_List& Atoms, const Space_Group& Group);
void Write_Structure_Factors(int Unit, const Reflection_List& Reflections,
                             std::optional<std::string_view> Mode = std::nullopt);
template <typename List>
void Modify_SF_Tables(Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                      const List& Atom_Numbers, int NList, std::optional<std::string_view> Kind = std::nullopt,
                      std::optional<std::string_view> Mode = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Structure factor of one reflection

// Intensity of reflection H at S2 = (sin(theta)/lambda)^2 from the single-reflection tables: Mode "P" the
// powder intensity, any other letter the single-crystal one; Radiation "N", "X" or "E" (first letter, as
// written). Derivatives(c) += m d for every refined parameter of code c and multiplier m; codes beyond the
// array are not stored.
void Structure_Factor_Hkl(std::string_view Mode, std::string_view Radiation, const V3<int>& H, float S2,
                          const Atom_List& Atoms, const Space_Group& Group, float& Intensity,
                          Vec<float>* Derivatives = nullptr, std::complex<float>* Fc = nullptr);
// The same for reflection N of the list the reflection-list tables (TH filled) were made for.
void Structure_Factor_In_List(std::string_view Mode, std::string_view Radiation, int N, float S2,
                              const Atom_List& Atoms, const Space_Group& Group, float& Intensity,
                              Vec<float>* Derivatives = nullptr, std::complex<float>* Fc = nullptr);
float Xray_Form_Factor(float S, const vx::rt::FVec<float, 4>& A, const vx::rt::FVec<float, 4>& B, float C);

// ---------------------------------------------------------------------------------------------
// Species scattering records

struct Species_Scattering {
  int Num_Species = 0;
  Vec<Text<6>> Symbol;
  Vec<float> Br;  // Fermi length, real and imaginary parts, 1e-12 cm
  Vec<float> Bi;
  Vec<float> Dfp;
  Vec<float> Dfpp;
  Vec<ORVL_Chemical_Tables::Xray_FF_Record> Xray_Coef;
};

void Allocate_Species_Scattering(int N, Species_Scattering& Record);
// The species of Atoms (one per chemical symbol): Fermi lengths, f' and f'' at the tube line nearest to Lambda,
// the X-ray coefficients, then the user's Additions where they give a value. Each atom's chemical symbol is
// put in normal form, its atomic number set and its first index slot given its species number.
// With a Unit the record is printed there when it is complete.
void Set_Species_Scattering(Atom_List& Atoms, Species_Scattering& Record, bool& Ok, vx::rt::TextRef Message,
                            std::optional<float> Lambda = std::nullopt, std::optional<int> Unit = std::nullopt,
                            const Species_Scattering* Additions = nullptr);

// The user's scattering values of the keyword lines "B_symbol br bi", "DELT_symbol f' f''" and
// "XCOEFF_symbol a1..a4 b1..b4 c" (keyword in any case at the very start of the line), one entry per line in
// line order, at most Max_Additional_Species of them. Ok false with the Message on a line whose numbers cannot
// be read or beyond the limit; Additions is then empty.
inline constexpr int Max_Additional_Species = 20;
void Read_Additional_Scattering_Factors(const ORVL_Structure_Files::File_Lines& Lines, Species_Scattering& Additions,
                                        bool& Ok, vx::rt::TextRef Message);

// Neutron (Fermi lengths), X-ray (with f' and f'') and electron (Z - f0, without the Mott-Bethe factor) structure
// factors of one reflection H (any real indices) at S2 = (sin(theta)/lambda)^2, from the species record whose
// entries the atoms' first index slots number. Atoms whose species number is outside the record are left out.
void Species_Structure_Factors(const V3<float>& H, float S2, const Atom_List& Atoms, const Space_Group& Group,
                               const Species_Scattering& Species, std::complex<float>& F_Neutron,
                               std::complex<float>& F_Xray, std::complex<float>& F_Electron);

namespace detail {
// Rows of the coefficient printouts: the chemical symbol of an entry's first atom, the entry, and that atom's
// f' and f''.
struct Coefficient_Row {
  Text<2> Symbol;
  ORVL_Chemical_Tables::Xray_FF_Record Entry;
  float Fp = 0.0f;
  float Fpp = 0.0f;
};
void Write_Xray_Heading(int Unit);
void Write_Missing_Lambda(int Unit);
void Write_Xray_Coefficients(int Unit, const std::vector<Coefficient_Row>& Rows);
void Write_Electron_Heading(int Unit);
void Write_Electron_Coefficients(int Unit, const std::vector<Coefficient_Row>& Rows);
void Write_Fermi_Lengths(int Unit, const std::vector<Text<4>>& Symbols, const std::vector<float>& Lengths);
void Write_Species_Scattering(int Unit, const Species_Scattering& Record, std::optional<float> Lambda);

void Modify_SF_Tables(Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                      const int* atom_numbers, int n, std::optional<std::string_view> Kind,
                      std::optional<std::string_view> Mode);
}

template <typename List>
void Modify_SF_Tables(Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                      const List& Atom_Numbers, int NList, std::optional<std::string_view> Kind,
                      std::optional<std::string_view> Mode) {
  // A count beyond the list is cut to the list.
  int n = NList < 0 ? 0 : NList;
  if (n > Atom_Numbers.size()) n = Atom_Numbers.size();
  detail::Modify_SF_Tables(Reflections, Atoms, Group, n > 0 ? &Atom_Numbers(1) : nullptr, n, Kind, Mode);
}

}  // namespace ORVL_Structure_Factors
