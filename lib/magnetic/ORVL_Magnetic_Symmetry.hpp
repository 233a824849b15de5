// Magnetic symmetry: the magnetic space-group record, its operators and the module's error state.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Magnetic_Symmetry {

using ORVL_Crystallographic_Symmetry::Symmetry_Operator;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::V3;
using vx::rt::Vec;

// ---------------------------------------------------------------------------------------------
// Records

// The moment part of an operator. Time_Reversal is +1 or -1 in a group; the propagation-vector
// description keeps a phase in the same field, so it stays a real number.
struct Magnetic_Operator {
  M3<int> Moment_Rotation{};
  float Time_Reversal = 0.0f;
};

// A Shubnikov group: identification in both numbering families, settings, lattice, centrosymmetry
// and the full operator list. The k-th entries of the four operator lists describe one operator.
// Copies are deep (every list is a value); a default record owns no storage.
struct Magnetic_Space_Group_Type {
  int Shubnikov_Number = 0;
  Text<15> BNS_Number_Text;
  Text<15> OG_Number_Text;
  Text<34> BNS_Symbol_Text;
  Text<34> OG_Symbol_Text;
  int Magnetic_Group_Type = 0;
  int Parent_Group_Number = 0;
  Text<20> Parent_Group_Symbol;
  bool Standard_Setting = false;
  bool Mcif_Form = true;
  bool Magnetic_Cell = false;
  bool Moment_Constraints = false;
  Text<40> Transform_From_Parent;
  Text<40> Transform_To_Standard;
  Text<40> Transform_From_Standard;
  Text<12> Crystal_System;
  Text<3> Lattice_Type;
  Text<4> Lattice_Symbol;
  int Centring_Count = 0;
  int Anti_Translation_Count = 0;
  Mat<float> Centring_Vectors;
  Mat<float> Anti_Translations;
  Text<80> Centrosymmetry_Text;
  int Centre_Code = 0;
  V3<float> Centre_Coordinates{};
  int Reduced_Operator_Count = 0;
  int Multiplicity = 0;
  int Generator_Count = 0;
  int Spare_Count = 0;
  int Propagation_Vector_Count = 0;
  int Irrep_Count = 0;
  Vec<int> Irrep_Dimension;
  Vec<int> Small_Irrep_Dimension;
  Vec<int> Irrep_Modes_Number;
  Vec<Text<15>> Irrep_Id;
  Vec<Text<20>> Irrep_Direction_Type;
  Vec<Text<20>> Irrep_Action;
  Vec<Text<15>> Propagation_Vector_Id;
  Mat<float> Propagation_Vectors;
  Vec<Text<40>> Spare_Texts;
  Vec<Text<40>> Operator_Texts;
  Vec<Symmetry_Operator> Operators;
  Vec<Text<40>> Magnetic_Operator_Texts;
  Vec<Magnetic_Operator> Magnetic_Operators;
};

// ---------------------------------------------------------------------------------------------
// Module error state

inline bool Magnetic_Symmetry_Error = false;
inline Text<150> Magnetic_Symmetry_Error_Text;

void Reset_Magnetic_Symmetry_Error();
// Raises the flag with the message, cut at the message's width.
void Set_Magnetic_Symmetry_Error(std::string_view message);

// ---------------------------------------------------------------------------------------------
// Record operations

// Clears the identification part of a record about to be filled from text; the lattice, the
// operator lists, Transform_From_Standard and the irreducible representations stay as they are.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);
// Releases every list and returns every field to its default.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

// ---------------------------------------------------------------------------------------------
// Groups from the database, in other settings and from control-file text

// Fills group with one of the 1651 types of the database: symbol is its BNS or OG symbol exactly as the
// table writes it (trailing blanks aside) or its sequential number; setting is the transformation from the
// standard setting ("a,b,c;0,0,0" form, blank for the standard one). parent gives the parent group as
// words: symbol, optionally its number, then the transformation from its setting. mcif asks for moment
// texts in the "mx,my,mz" form. The presence of keep_database alone keeps the store loaded at return;
// without it the store is released. A failure (a database that cannot be read included) leaves group
// at its defaults with the module's error state.
void Set_Shubnikov_Group(std::string_view symbol, std::string_view setting, Magnetic_Space_Group_Type& group,
                         std::optional<std::string_view> parent = std::nullopt, std::optional<bool> mcif = std::nullopt,
                         std::optional<bool> keep_database = std::nullopt);
// The group standard (in the standard setting of the database) in the setting given by the
// transformation text; the new cell may be larger than the standard one, not smaller.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& standard,
                              Magnetic_Space_Group_Type& group);

// The text with each lower-case x, y, z turned to mx, my, mz (mcif_form) or u, v, w, blanks dropped,
// cut or padded to the input's length.
std::string Moment_Part_Text(std::string_view text, bool mcif_form);

namespace detail {
// Magnetic_Group_From_Text on the lines of the block, lines first .. last in order.
void Magnetic_Group_From_Block(const std::vector<std::string>& block, Magnetic_Space_Group_Type& group,
                               std::string_view mode, bool uvw);
}  // namespace detail

// Fills group from the magnetic-symmetry block of a phase of a control file, lines(first .. last)
// ("pcr": symbol, counts, centrings, anti-translations and one line per operator of the reduced set,
// completed to the whole list; "database": symbol and settings handed to Set_Shubnikov_Group, chosen
// also by a line "Transform from standard:" in any letter case). The presence of uvw alone asks for
// moment texts in the "u,v,w" form. Lines outside first .. last, or outside the list, count as blank.
// A failure raises the module's error state.
template <typename TextList>
void Magnetic_Group_From_Text(const TextList& lines, int first, int last, Magnetic_Space_Group_Type& group,
                              std::string_view mode, std::optional<std::string_view> uvw = std::nullopt) {
  std::vector<std::string> block;
  for (int i = first; i <= last; ++i) {
    if (i < lines.lbound() || i > lines.ubound()) {
      block.emplace_back();
    } else {
      const std::string_view line = lines(i);
      block.emplace_back(line);
    }
  }
  detail::Magnetic_Group_From_Block(block, group, mode, uvw.has_value());
}

// ---------------------------------------------------------------------------------------------
// Groups from explicit operators, orbits and moment constraints

// True when v is a lattice vector (which := 0) or differs by one from a column of list(:, 1..count)
// (which := the first such column); false with which := 0 otherwise. A count beyond the list is cut.
bool Is_Listed_Translation(const V3<float>& v, const Mat<float>& list, int count, int& which);

// Completes a group whose four operator lists hold all Multiplicity operators of a file, in any order:
// identity first, pure translations split into centrings and anti-translations, the inversion centre
// found, the reduced set checked against the number read, and the whole list rebuilt with fresh texts
// (reduced set, inversion partners, one block per anti-translation, one block per centring).
void Complete_Magnetic_Group(Magnetic_Space_Group_Type& group);

// The positions equivalent to x (x itself first, the others in [0,1)), one per primitive-lattice
// class; origin(k) is the operator that gave position k. Lists shorter than Multiplicity stop the orbit.
void Magnetic_Point_Orbit(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Mat<float>& orbit);
void Magnetic_Point_Orbit(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Mat<float>& orbit,
                          Vec<int>& origin);
// The same with the image of the moment m at each position: the moment rotation of the operator,
// which already carries its time reversal.
void Magnetic_Orbit(const V3<float>& x, const V3<float>& m, const Magnetic_Space_Group_Type& group, int& n,
                    Mat<float>& orbit, Mat<float>& moments);
void Magnetic_Orbit(const V3<float>& x, const V3<float>& m, const Magnetic_Space_Group_Type& group, int& n,
                    Mat<float>& orbit, Mat<float>& moments, Vec<int>& origin);
// The operators that map x (taken into [0,1) first) onto itself with a lattice translation of -1, 0 or 1
// along each axis; entry 1 is the identity. Both lists are zeroed first and never written past.
void Magnetic_Site_Stabilizer(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Vec<int>& operators,
                              Mat<float>& translations);

// The stabilizer a caller already knows, for Set_Moment_Constraints.
struct Site_Stabilizer {
  int n = 0;
  const Vec<int>* operators = nullptr;
  const Mat<float>* translations = nullptr;
};
// Constrains the moment m of a site at x and its refinement codes by the site's magnetic symmetry:
// a component the stabilizer forbids is fixed at 0, one tied to an earlier component follows it with
// the ratio, the others stay free. New parameter numbers are taken after next_parameter. Report lines
// go to unit when one is given.
void Set_Moment_Constraints(const V3<float>& x, V3<float>& m, const Magnetic_Space_Group_Type& group,
                            int& next_parameter, V3<float>& codes,
                            std::optional<Site_Stabilizer> stabilizer = std::nullopt,
                            std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Magnetic structures by propagation vectors, their domains, and groups from primed symbols

// Fixed rank-4 array, first index fastest, indices from 1; value-initialised to zeros.
template <typename T, int N1, int N2, int N3, int N4>
struct FArr4 {
  T v[N1 * N2 * N3 * N4]{};

  static constexpr int size() { return N1 * N2 * N3 * N4; }
  T& operator()(int i, int j, int k, int l) { return v[offset(i, j, k, l)]; }
  const T& operator()(int i, int j, int k, int l) const { return v[offset(i, j, k, l)]; }
  T* begin() { return v; }
  T* end() { return v + size(); }
  const T* begin() const { return v; }
  const T* end() const { return v + size(); }
  void fill(const T& x) { std::fill(v, v + size(), x); }

 private:
  static size_t offset(int i, int j, int k, int l) {
    VX_CHECK_INDEX("FArr4 index 1", i, 1, N1);
    VX_CHECK_INDEX("FArr4 index 2", j, 1, N2);
    VX_CHECK_INDEX("FArr4 index 3", k, 1, N3);
    VX_CHECK_INDEX("FArr4 index 4", l, 1, N4);
    return static_cast<size_t>(i - 1) +
           static_cast<size_t>(N1) *
               (static_cast<size_t>(j - 1) +
                static_cast<size_t>(N2) * (static_cast<size_t>(k - 1) + static_cast<size_t>(N3) * static_cast<size_t>(l - 1)));
  }
};

// Capacities of the propagation-vector description.
inline constexpr int Max_Kvectors = 12;
inline constexpr int Max_Irreps = 4;
inline constexpr int Max_Basis_Functions = 12;
inline constexpr int Max_Basis_Operators = 48;
inline constexpr int Max_Magnetic_Sets = 8;
inline constexpr int Max_Lattice_Vectors = 4;
inline constexpr int Max_Domains = 24;

// A magnetic structure's symmetry side: propagation vectors, lattice centring and either the
// crystallographic operators with their magnetic counterparts (Magnetic_Set_Count per operator) or
// irreducible representations with their basis functions. A declared record holds zeros, texts of
// zero bytes and no lists; Init_Magnetic_Kvector_Symmetry gives the working initial values.
struct Magnetic_Kvector_Symmetry {
  Text<31> Model_Name;
  Text<15> Coefficient_Frame;  // "Crystal_Frame" or "Spherical_Frame"
  Text<15> BNS_Number;
  Text<15> OG_Number;
  Text<34> BNS_Symbol;
  Text<34> OG_Symbol;
  int Magnetic_Type = 0;
  int Parent_Number = 0;
  Text<20> Parent_Symbol;
  Text<1> Lattice_Letter;  // A, B, C, I, R, F carry centring vectors; any other letter is primitive
  int Irrep_Count = 0;
  int Magnetic_Set_Count = 0;
  // 1: the list is complete; 2: completed by the products with the inversion at the origin;
  // 0: taken over from a group centred away from the origin, which completes nothing.
  int Centring_Code = 0;
  // With Centring_Code 2: 1 the inversion reverses the moments, 2 it keeps them.
  int Magnetic_Centring_Code = 0;
  int Kvector_Count = 0;
  vx::rt::FMat<float, 3, Max_Kvectors> Kvectors{};
  int Lattice_Vector_Count = 0;  // the null vector included
  vx::rt::FMat<float, 3, Max_Lattice_Vectors> Lattice_Vectors{};
  int Operator_Count = 0;  // as given: no inversion half, no centring translations
  int Multiplicity = 0;
  vx::rt::FVec<int, Max_Irreps> Basis_Count{};  // negative for complex basis functions
  vx::rt::FMat<int, Max_Basis_Functions, Max_Irreps> Coefficient_Indicators{};
  // component x basis function x crystallographic operator x irreducible representation
  FArr4<std::complex<float>, 3, Max_Basis_Functions, Max_Basis_Operators, Max_Irreps> Basis_Functions{};
  Vec<Text<40>> Operator_Texts;
  Vec<Symmetry_Operator> Operators;
  Mat<Text<40>> Magnetic_Operator_Texts;  // (operator, set)
  Mat<Magnetic_Operator> Magnetic_Operators;  // (operator, set); Time_Reversal holds the phase
  Magnetic_Kvector_Symmetry();
};

// Magnetic domains and their populations (the second value of a pair is the chiral partner's).
// A declared record holds zeros and texts of zero bytes.
struct Magnetic_Domain {
  int Domain_Count = 0;
  bool Chirality = false;
  bool With_Translations = false;
  bool Twin = false;
  vx::rt::FVec<M3<int>, Max_Domains> Domain_Matrices{};
  vx::rt::FMat<float, 3, Max_Domains> Domain_Translations{};
  vx::rt::FMat<float, 2, Max_Domains> Populations{};
  vx::rt::FMat<Text<10>, 2, Max_Domains> Domain_Labels;  // "magdom" and a two-digit running number
  Magnetic_Domain();
};

// A magnetic group given by a symbol with primes: the crystallographic group of the unprimed symbol
// and, per operator of it in its order, +1 or -1 for time inversion (+1 beyond its operators).
struct Primed_Space_Group {
  Text<30> Symbol;
  ORVL_Crystallographic_Symmetry::Space_Group Group;
  vx::rt::FVec<int, 192> Time_Inversion;
  Primed_Space_Group();
};

// Sets every field but the four operator lists (which keep their storage and contents) to the
// working initial values: "Unnamed Model", "Crystal_Frame", lattice P, centring codes 1, one lattice
// vector, everything else zero or blank.
void Init_Magnetic_Kvector_Symmetry(Magnetic_Kvector_Symmetry& record);
// Frees the four operator lists and returns the record to its declared state.
void Release_Magnetic_Kvector_Symmetry(Magnetic_Kvector_Symmetry& record);

// Builds the group of a Hermann-Mauguin symbol whose primed elements carry time inversion (the first
// length characters of symbol, left-adjusted; at most 30). Each element written is matched to one
// operator of its kind and direction, and the signs are closed under multiplication over every operator,
// centring copies included (sign(g.h) = sign(g).sign(h)); operators the elements do not generate keep
// time. A symbol that is not a group, or whose primes contradict one another (P 2' 2' 2'), raises the
// module's error state and leaves the record without operators. kvector_symmetry is initialised in all cases.
void Shubnikov_Group_From_Symbol(std::string_view symbol, Primed_Space_Group& primed_group,
                                 Magnetic_Kvector_Symmetry& kvector_symmetry, int length = 30);
// A summary of the crystallographic group of a primed symbol (symbol, numbers, settings, lattice,
// asymmetric unit, centre, centring vectors and every operator with its element) on unit, standard
// output when absent. A lattice of more than 48 non-null centring vectors raises the module's error
// state and writes nothing.
void Write_Primed_Group_Info(const Primed_Space_Group& primed_group, std::optional<int> unit = std::nullopt);
// The record of a magnetic space group on unit (standard output when absent): numbers, symbols, settings, lattice,
// centring and anti-centring vectors, and the reduced set of operators, or all of them when full is true, each with
// its symbol. A listing page that fills up raises the symmetry module's error state.
void Write_Magnetic_Group_Info(const Magnetic_Space_Group_Type& g, std::optional<int> unit = std::nullopt,
                               std::optional<bool> full = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Magnetic structure blocks of .qvl text, their reports, and the propagation-vector description of a group

// Reads the MAG_STRUCTURE ... END_MAG block found in lines(first .. last) (0 meaning the whole text):
// propagation vectors, lattice, operators with their magnetic sets or irreducible representations
// with basis functions, domains (when domains is given), the applied field and the magnetic atoms
// with their coefficient sets and local susceptibilities. On return first and last hold the block's
// opening and closing lines. Every fixed list is checked; a full one is refused. A failure leaves the
// module's error state and the records as far as they were filled. The cell is needed for
// coefficients given in spherical form. Each atom's magnetic form-factor entry goes to Index_Slots(1).
// A SHUBNIKOV line gives the group by its primed symbol, which goes to primed_group when given (a
// block without one then fails); the SYMM, MSYM and BASR lines after it are passed over. A structure
// in an applied field takes its operators from the first space-group line of the whole text (SPGR,
// SPG or SPACEG), with one magnetic set: the rotations acting on the moments.
void Read_Magnetic_Structure(const ORVL_Structure_Files::File_Lines& lines, int& first, int& last,
                             Magnetic_Kvector_Symmetry& kvector_symmetry, ORVL_Atoms::Magnetic_Atom_List& atoms,
                             Primed_Space_Group* primed_group = nullptr, Magnetic_Domain* domains = nullptr,
                             const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell = std::nullopt);

// A readable report of the structure on the open unit: symmetry (model, lattice, representations or
// magnetic sets, centrosymmetry, propagation vectors, centring vectors, every operator with its element
// and its magnetic operators or basis functions), the magnetic asymmetric unit, every atom expanded over
// the operators with the coefficient or induced moment of each image (the induced moments need the
// cell), and the domains when given. Only the report of induced moments can be refused: a field
// direction of no length raises the module's error state and nothing is written.
void Write_Magnetic_Structure_Info(int unit, const Magnetic_Kvector_Symmetry& symmetry,
                                   const ORVL_Atoms::Magnetic_Atom_List& atoms, const Magnetic_Domain* domains = nullptr,
                                   const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell = std::nullopt);

// The group as a propagation-vector description with one set of magnetic operators: mode "mc" takes
// the operators in the magnetic cell (the group must say it is given there), "cc" labels them for the
// crystal cell (the group must carry its parent and the transformation from it); case is ignored.
// The group's propagation vectors are kept, one null vector when it has none.
void Magnetic_Group_To_Kvector_Symmetry(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                        Magnetic_Kvector_Symmetry& kvec);
// The magnetic group of a propagation-vector description: its operators with the first magnetic set,
// their inversion partners (Centring_Code 2) and the centring copies of its lattice letter, checked to
// close as a space group. The group is returned and left in group; a failure leaves group reset with
// the module's error state.
Magnetic_Space_Group_Type Kvector_Symmetry_To_Magnetic_Group(const Magnetic_Kvector_Symmetry& kvec,
                                                             Magnetic_Space_Group_Type& group);

// ---------------------------------------------------------------------------------------------
// Magnetic CIF files: the reader

}  // namespace ORVL_Magnetic_Symmetry
namespace ORVL_Cell_Metrics {
struct Cell_Type;
}
namespace ORVL_Atoms {
struct Magnetic_Atom_List;
}
namespace ORVL_Magnetic_Symmetry {

// Reads a magnetic CIF file: the identification of the group, the cell, the operators (either loop form,
// the last one in the file when both occur, completed with Complete_Magnetic_Group), irreducible
// representations, propagation vectors, the atoms with their moments, moment constraints and atom types.
// Group and atoms are reset first; the cell is reset too and must be given by the file. Item and loop
// names match in any letter case and both the older names and those of the current dictionary are
// taken. A failure leaves the module's error state and records the caller must not use.
void Read_Magnetic_CIF(std::string_view file_name, ORVL_Cell_Metrics::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, ORVL_Atoms::Magnetic_Atom_List& atoms);

// ---------------------------------------------------------------------------------------------
// Magnetic CIF files: the writer

// Writes the magnetic structure as a magnetic CIF file on the open unit: header, citation and experiment
// items, the group with its parent and settings, irreducible representations, the cell (magnetic_cell when
// the group's Magnetic_Cell is set, else cell when given), propagation vectors, moment constraints,
// operators, atom sites and moments. Every row has a value for every column of its loop ("?" when
// absent), and texts are never cut.
void Write_Magnetic_Cif(int unit, const ORVL_Cell_Metrics::Cell_Type& magnetic_cell, const Magnetic_Space_Group_Type& group,
                        const ORVL_Atoms::Magnetic_Atom_List& atoms,
                        const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Magnetic species keys and field-induced moments

// The image exp(2 pi i phi) R S of a complex moment vector under an operator of the propagation-vector
// description, whose Time_Reversal field holds the phase phi in cycles.
V3<std::complex<float>> Rotate_Fourier_Coefficient(const Magnetic_Operator& op, const V3<std::complex<float>>& s);
// The key of the magnetic form-factor table for a species text ("Fe3+", "Fe+3", "Ho"): "J" for a rare earth,
// "M" otherwise, the element and the charge (3 for a rare earth, 2 otherwise when none is written), upper
// case. A species whose element or charge cannot be read gives a blank key and the module's error state.
Text<6> Magnetic_Species_Key(std::string_view species);
// The moments that the applied field (strength field along direction, crystallographic components) induces
// through each atom's susceptibility, after the site symmetry under group has been imposed on it: set 1 of
// the Fourier coefficients becomes the moment, real. Report lines go to unit when one is given. A zero
// direction is refused with the module's error state and changes nothing.
void Field_Induced_Moments(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                           float field, const V3<float>& direction, ORVL_Atoms::Magnetic_Atom_List& atoms,
                           std::optional<int> unit = std::nullopt);

}  // namespace ORVL_Magnetic_Symmetry
