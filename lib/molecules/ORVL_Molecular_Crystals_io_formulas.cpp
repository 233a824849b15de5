// Molecular crystals: chemical formulas and weights, and the one-atom Z-matrix placements.
#include <cmath>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Molecular_Crystals {

namespace CT = ORVL_Chemical_Tables;
using vx::rt::TextRef;
using vx::rt::V3;

namespace {

// Caps both the tally and the walks over the table: entry k, numbered from 1, is counted in n[k -
// 1].
constexpr int N_Elements = 108;

// Counts per element, in the table's order of atomic number.
struct Element_Counts {
  int n[N_Elements] = {};
  bool any() const {
    for (int c : n)
      if (c != 0) return true;
    return false;
  }
};

// The first table entry whose two-character symbol equals the atom's, upper-cased; a blank second
// character matches only a blank.
void count_symbol(std::string_view symbol, Element_Counts& counts) {
  std::string two(2, ' ');
  for (size_t i = 0; i < 2 && i < symbol.size(); ++i) two[i] = symbol[i];
  // The match is made in upper case: "Cl" becomes "CL", while "C" was padded to "C " and cannot be
  // taken for it. A symbol that matches no entry is not counted.
  two = ORVL_Text_Tools::Upper_Case_Copy(two);
  const int top = CT::Element_Table.ubound() < N_Elements ? CT::Element_Table.ubound() : N_Elements;
  for (int k = 1; k <= top; ++k) {
    if (CT::Element_Table(k).Symbol.view() == std::string_view(two)) {
      ++counts.n[k - 1];
      return;
    }
  }
}

// Writes the formula of the counts and releases the table, which the caller loaded.
void finish_formula(const Element_Counts& counts, TextRef formula, float* weight) {
  float sum = 0.0f;
  if (counts.any()) {
    std::string text;
    // Walking the table, not the atoms, gives the elements in atomic-number order, each with its
    // count, even a count of one: O, H, H give "H2O1" and twice the weight of H plus that of O.
    for (int k = 1; k <= N_Elements && k <= CT::Element_Table.ubound(); ++k) {
      const int c = counts.n[k - 1];
      if (c == 0) continue;
      std::string symbol(CT::Element_Table(k).Symbol.view());
      symbol[1] = ORVL_Text_Tools::Lower_Case_Copy(symbol.substr(1, 1))[0];
      text.append(vx::rt::trim(symbol)).append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i5)", c))));
      sum += static_cast<float>(c) * CT::Element_Table(k).Atomic_Weight;
    }
    formula = text;
  }
  CT::Release_Element_Table();
  if (weight != nullptr) *weight = sum;
}

// Clears both results first, so that a caller that returns early for want of atoms still hands
// back a blank formula and zero weight. A null weight pointer is skipped.
void empty_formula(TextRef formula, float* weight) {
  formula = "";
  if (weight != nullptr) *weight = 0.0f;
}

}  // namespace

void Formula_From_Atom_List(const ORVL_Atoms::Atom_List& atoms, TextRef formula, float* weight) {
  empty_formula(formula, weight);
  const int n = atoms.Atom_Count < atoms.Atoms.size() ? atoms.Atom_Count : atoms.Atoms.size();
  // Leaving before the load keeps each Load_Element_Table paired with the release in
  // finish_formula.
  if (n <= 0) return;
  CT::Load_Element_Table();
  Element_Counts counts;
  for (int i = 1; i <= n; ++i) count_symbol(atoms.Atoms(i).Chemical_Symbol.view(), counts);
  finish_formula(counts, formula, weight);
}

// Free atoms and the atoms of all molecules go into one tally, giving a single formula for the
// record. Each listed atom counts once, whatever its occupancy, and no symmetry copies are added.
void Formula_From_Molecular_Crystal(const Molecular_Crystal_Record& crystal, TextRef formula, float* weight) {
  empty_formula(formula, weight);
  const int n_free = crystal.N_Free < crystal.Free_Atoms.size() ? crystal.N_Free : crystal.Free_Atoms.size();
  const int n_mol = crystal.N_Mol < crystal.Molecules.size() ? crystal.N_Mol : crystal.Molecules.size();
  if (n_free <= 0 && n_mol <= 0) return;
  CT::Load_Element_Table();
  Element_Counts counts;
  for (int i = 1; i <= n_free; ++i) count_symbol(crystal.Free_Atoms(i).Chemical_Symbol.view(), counts);
  for (int m = 1; m <= n_mol; ++m) {
    const Molecule_Record& mol = crystal.Molecules(m);
    const int n = mol.N_Atoms < mol.Atom_Types.size() ? mol.N_Atoms : mol.Atom_Types.size();
    for (int i = 1; i <= n; ++i) count_symbol(mol.Atom_Types(i).view().substr(0, 2), counts);
  }
  finish_formula(counts, formula, weight);
}

void Formula_From_Molecule(const Molecule_Record& molecule, TextRef formula, float* weight) {
  empty_formula(formula, weight);
  const int n = molecule.N_Atoms < molecule.Atom_Types.size() ? molecule.N_Atoms : molecule.Atom_Types.size();
  if (n <= 0) return;
  CT::Load_Element_Table();
  Element_Counts counts;
  for (int i = 1; i <= n; ++i) {
    vx::rt::Text<2> symbol;
    CT::Symbol_From_Label(molecule.Atom_Types(i).view(), TextRef(symbol));
    count_symbol(symbol.view(), counts);
  }
  finish_formula(counts, formula, weight);
}

// Places an atom at distance internal(1) from a, with the angle internal(2) at a towards b and the
// torsion internal(3) about a-b relative to c, in degrees. With a at the origin, b at (1,0,0) and
// c at (1,1,0), internal (2,90,0) gives (0,2,0), on c's side, and a torsion of -90 gives (0,0,-2).
void Zmatrix_To_Cartesian_Point(const V3<float>& internal, V3<float>& point, const V3<float>& a,
                                const V3<float>& b, const V3<float>& c) {
  const V3<float> ab = b - a;
  const V3<float> n = ORVL_Vector_Geometry::Cross_Product_R(ab, c - b);
  const float lab = std::sqrt(vx::rt::dot_product(ab, ab));
  const float ln = std::sqrt(vx::rt::dot_product(n, n));
  if (lab <= 0.0f || ln <= 0.0f) {
    // b on a, or c on the line a-b, fixes no frame: the atom is left on a rather than given NaN coordinates.
    detail::Set_Error("Zmatrix_To_Cartesian_Point: the reference atoms are coincident or collinear");
    point = a;
    return;
  }
  const float d = internal(1);
  const float ca = orvl_math_general::cosd_sp(internal(2));
  // Rounding can push the squared cosine just above 1; the absolute value keeps the root from
  // becoming NaN.
  const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
  const float ct = orvl_math_general::cosd_sp(internal(3));
  const float u1 = d * ca;
  const float u2 = d * sa * ct;
  // The root is the sine of the bond angle times that of the torsion, without its sign. The sign
  // is then taken from the torsion itself, which must therefore lie between -180 and 180.
  float u3 = d * std::sqrt(std::fabs(1.0f - ca * ca - ct * ct * sa * sa));
  if (internal(3) < 0.0f) u3 = -u3;
  const V3<float> e1 = ab * (1.0f / lab);
  const V3<float> e3 = n * (1.0f / ln);
  const V3<float> e2 = ORVL_Vector_Geometry::Cross_Product_R(e3, e1);
  for (int k = 1; k <= 3; ++k) point(k) = a(k) + u1 * e1(k) + u2 * e2(k) + u3 * e3(k);
}

// Runs the other way from Zmatrix_To_Cartesian_Point: p1 is the atom, and p2, p3, p4 stand for a,
// b, c.
void Cartesian_To_Zmatrix_Point(V3<float>& internal, const V3<float>& p1, const V3<float>& p2, const V3<float>& p3,
                                const V3<float>& p4) {
  const V3<float> v = p1 - p2;
  const V3<float> w = p3 - p2;
  const float lv = std::sqrt(vx::rt::dot_product(v, v));
  const float lw = std::sqrt(vx::rt::dot_product(w, w));
  // Set before the check, so the distance still holds when only p3 falls on p2 and both angles are
  // zeroed.
  internal(1) = lv;
  if (lv <= 0.0f || lw <= 0.0f) {
    // An atom on its reference atom has no bond angle nor torsion.
    detail::Set_Error("Cartesian_To_Zmatrix_Point: the atom coincides with its reference atoms");
    internal(2) = 0.0f;
    internal(3) = 0.0f;
    return;
  }
  internal(2) = orvl_math_general::acosd_sp(vx::rt::dot_product(v, w) / (lv * lw));
  // The library's torsion sign (the negative of the IUPAC dihedral), as the stored Z-matrices take it.
  const float t = ORVL_Geometry_Calculations::Torsion_Angle(p1, p2, p3, p4);
  // -180 and 180 describe the same flat arrangement, so a value such as -179.9995 is stored as
  // 180.
  internal(3) = std::fabs(t + 180.0f) <= 0.001f ? 180.0f : t;
}

}  // namespace ORVL_Molecular_Crystals
