// Magnetic structures by propagation vectors: the readable report of their symmetry, atoms and domains.
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Propagation_Vectors.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
namespace AT = ORVL_Atoms;

namespace ORVL_Magnetic_Symmetry {

namespace {

using Cplx = std::complex<float>;

// The image list of one atom holds one position per operator of a space group without its centring.
constexpr int Max_Images = 48;
// Cycles to radians, formed in double precision.
constexpr double Two_Pi = 6.283185307179586;

// exp(2 pi i phi) in single precision, its angle formed in double.
Cplx phase_factor(float phi) {
  // The phase is in cycles: 0.25 gives i and 0.5 gives -1, up to rounding.
  const double a = Two_Pi * static_cast<double>(phi);
  return Cplx(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
}

// z exp(i theta) written out, so that the products are those of single precision, term by term.
Cplx times(Cplx z, Cplx e) {
  return Cplx(z.real() * e.real() - z.imag() * e.imag(), z.real() * e.imag() + z.imag() * e.real());
}

std::string f3(const char* format, float a, float b, float c) { return vx::rt::sformat(format, a, b, c); }

std::string atom_line(const AT::Magnetic_Atom_Record& at) {
  return std::string("   Atom ")
      .append(at.Label.str())
      .append(at.Scattering_Symbol.str())
      .append(vx::rt::sformat("(5f10.5)", at.Position(1), at.Position(2), at.Position(3), at.B_Iso, at.Occupancy));
}

std::string image_head(const AT::Magnetic_Atom_Record& at, int m, const char* format, const V3<float>& p) {
  return std::string(" =>  Atom ")
      .append(at.Label.str())
      .append("(")
      .append(vx::rt::sformat("(i2)", m))
      .append(") :")
      .append(f3(format, p(1), p(2), p(3)));
}

// Prints real and imaginary parts separately with the factor 1/2 in front as text; the numbers
// themselves are not halved.
std::string complex_line(int k, const V3<Cplx>& s, const char* format) {
  return vx::rt::sformat("(a,i2,a)", "     Sk(", k, ") = 1/2 {(") + f3(format, s(1).real(), s(2).real(), s(3).real()) +
         ") + i (" + f3(format, s(1).imag(), s(2).imag(), s(3).imag()) + ")}";
}

// The number of basis functions of representation r; 0 for a reference that names none.
int basis_functions(const Magnetic_Kvector_Symmetry& s, int r) {
  // The sign of the count marks complex functions and is dropped here. The limits on r and on the
  // result keep the loops over basis functions within the arrays even for a record filled in by
  // hand: a count of -3 gives 3, and r = 0 gives 0.
  return r >= 1 && r <= Max_Irreps ? std::min(std::abs(s.Basis_Count(r)), Max_Basis_Functions) : 0;
}

// The positions an atom takes under the operators, one per class of the lattice: the operator numbers
// that give a new one, with the position each gives.
std::vector<std::pair<int, V3<float>>> images(const Magnetic_Kvector_Symmetry& s, const V3<float>& x0, bool reduce) {
  // Each operator is compared with all positions kept so far, and the first one to reach a
  // position is the one listed for it. An atom at the origin under pure rotations gives a single
  // entry, with operator 1. With reduce, the starting point and each image are brought back by the
  // lattice before they are compared and returned.
  std::vector<std::pair<int, V3<float>>> list;
  const int nops = std::min(s.Operator_Count, s.Operators.size());
  const V3<float> x = reduce ? MG::modulo_lat(x0) : x0;
  for (int m = 1; m <= nops; ++m) {
    V3<float> p = CS::Apply_Operator(s.Operators(m), x);
    if (reduce) p = MG::modulo_lat(p);
    bool seen = false;
    for (const auto& [n, q] : list) {
      const V3<float> d{q(1) - p(1), q(2) - p(2), q(3) - p(3)};
      // The lattice letter brings in the centring, so two positions that differ by a centring
      // vector count as one. This is why the list describes the primitive cell.
      if (CS::Is_Lattice_Translation(d, s.Lattice_Letter.view())) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    if (static_cast<int>(list.size()) == Max_Images) break;
    list.emplace_back(m, p);
  }
  return list;
}

}  // namespace

// Writes the general symmetry data, then the operators, the atoms as entered, their images with
// the transformed coefficients, and last the domains. The record is only read. The one error
// raised here is a field direction without length, so callers should test the error state after
// the call.
void Write_Magnetic_Structure_Info(int unit, const Magnetic_Kvector_Symmetry& symmetry, const AT::Magnetic_Atom_List& atoms,
                                   const Magnetic_Domain* domains,
                                   const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell) {
  const auto& s = symmetry;
  const int u = unit;
  Reset_Magnetic_Symmetry_Error();
  // Loop limits are held to the array sizes or the fixed maxima. The header lines still print the
  // counts as the record gives them, so a count that is too large shows in the text and does not
  // lead to reading past an array.
  const int natoms = std::min(atoms.Atom_Count, atoms.Atoms.size());
  const int nk = std::clamp(s.Kvector_Count, 0, Max_Kvectors);
  const int nirr = std::clamp(s.Irrep_Count, 0, Max_Irreps);

  // The field of the induced moments has the applied strength in the orthonormal frame; a direction of
  // no length gives none, and the report is refused before anything is written.
  const bool induced = s.Irrep_Count == 0 && atoms.Susceptibility && cell.has_value() && natoms >= 1;
  V3<float> field{};
  if (induced) {
    const float length = ORVL_Vector_Geometry::Matrix_Times_Vector_R3(cell->Cr_Orth_cel, atoms.Field_Direction);
    // Written as a negated comparison so that a NaN fails as well as zero.
    if (!(length > 0.0f) || !std::isfinite(length)) {
      Set_Magnetic_Symmetry_Error(" Error in the applied magnetic field: the field direction is zero");
      return;
    }
    // The division makes the applied strength the length of the vector while its components stay
    // on the crystal axes. A direction (0, 0, 1) whose length is 5, with a strength of 2, gives
    // (0, 0, 0.4).
    for (int a = 1; a <= 3; ++a) field(a) = atoms.Applied_Field * atoms.Field_Direction(a) / length;
  }

  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a)", std::string(35, '='));
  vx::rt::write(u, "(a)", "== Magnetic Symmetry Information ==");
  vx::rt::write(u, "(a)", std::string(35, '='));
  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a,a)", " => Magnetic  model name: ", s.Model_Name.trimmed());
  vx::rt::write(u, "(a,a)", " => Crystal lattice type: ", s.Lattice_Letter.str());
  // An Irrep_Count of zero means a description by magnetic matrices, and any other value one by
  // basis functions. The same test decides the form of the operator list, the atom data and the
  // images below, so the four places have to change together.
  if (s.Irrep_Count == 0) {
    vx::rt::write(u, "(a,i2)", " => Number of Magnetic operators/Crystallographic operator: ", s.Magnetic_Set_Count);
  } else {
    vx::rt::write(u, "(a,i2)", " => Number of Irreducible Representations: ", s.Irrep_Count);
    for (int l = 1; l <= nirr; ++l) {
      std::string line = vx::rt::sformat("(a,i3,a,i3,a)", " => Number of basis functions of Irreducible Representation #", l,
                                         " :", s.Basis_Count(l), "  Indicators for real(0)/imaginary(1): ");
      for (int j = 1; j <= basis_functions(s, l); ++j) line += vx::rt::sformat("(i2)", s.Coefficient_Indicators(j, l));
      vx::rt::write(u, "(a)", line);
    }
  }
  if (natoms >= 1) {
    vx::rt::write(u, "(a)", s.Centring_Code == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                                 : " => The crystallographic structure is acentric  ");
    // The magnetic centre is tested first. "Anti-centric" is printed when the crystal has a centre
    // at the origin that the magnetic structure does not share as such, the case in which the
    // reader gives the partners reversed moments.
    if (s.Magnetic_Centring_Code == 2)
      vx::rt::write(u, "(a)", " => The magnetic structure is centric ");
    else if (s.Centring_Code == 2)
      vx::rt::write(u, "(a)", " => The magnetic structure is anti-centric  ");
    else
      vx::rt::write(u, "(a)", " => The magnetic structure is acentric  ");
  }
  vx::rt::write(u, "(a,i2)", " => Number of propagation vectors: ", s.Kvector_Count);
  for (int i = 1; i <= nk; ++i)
    vx::rt::write(u, "(a,i2,a,3f8.4,a)", " => Propagation vectors #", i, " = (", s.Kvectors(1, i), s.Kvectors(2, i),
                  s.Kvectors(3, i), " )");

  // Entry 1 of the lattice vectors is passed over, so the count printed is one less and vector g
  // is taken from column g + 1. With a single entry the section is left out.
  const int nlat = std::clamp(s.Lattice_Vector_Count, 0, Max_Lattice_Vectors);
  if (nlat >= 2) {
    vx::rt::write(u, "(a,i3)", " => Centring vectors:", s.Lattice_Vector_Count - 1);
    Text<100> line;
    for (int g = 1; g <= nlat - 1; ++g) {
      Text<40> vector;
      ORVL_Text_Tools::Fraction_Vector_Text(
          vx::rt::FVec<float, 3>{s.Lattice_Vectors(1, g + 1), s.Lattice_Vectors(2, g + 1), s.Lattice_Vectors(3, g + 1)}, vector);
      const Text<50> entry = vx::rt::sformat("(a,i2,a)", " => Latt(", g, "): ") + vector.trimmed();
      // Two vectors share an output line: odd numbers start at column 1 and even ones at column
      // 51. The line is written after an even number or after the last vector, so three vectors
      // give one full line and one with its left half filled. It is cleared after writing, or the
      // old right half would appear again.
      const int first = g % 2 == 1 ? 1 : 51;
      line.put(first, first + 49, entry.view());
      if (g % 2 == 0 || g == nlat - 1) {
        vx::rt::write(u, "(a)", line.str());
        line = "";
      }
    }
  }

  // Operator_Count does not include inversion partners, so those stored after the listed operators
  // are not printed.
  const int nops = std::min(s.Operator_Count, s.Operator_Texts.size());
  if (s.Operator_Count >= 1) {
    vx::rt::write(u, "(a)", "");
    vx::rt::write(u, "(a)", " => List of all Symmetry Operators and Symmetry Symbols");
    vx::rt::write(u, "(a)", "");
    const int nsets = std::min(s.Magnetic_Set_Count, s.Magnetic_Operator_Texts.extent(2));
    for (int m = 1; m <= nops; ++m) {
      Text<100> element;
      CS::Operator_Text_To_Element(s.Operator_Texts(m).view(), element);
      std::string text = vx::rt::sformat("(a,i3,a)", " => SYMM(", m, "): ") + s.Operator_Texts(m).trimmed();
      // The symbol starts at column 50, over whatever a long operator text put there.
      text.resize(49, ' ');
      text.append("Symbol: ").append(element.trimmed());
      vx::rt::write(u, "(a)", text);
      if (s.Irrep_Count == 0) {
        // The second condition covers an array of magnetic texts shorter than the operator list,
        // or none at all: the operator is then printed without MSYMM lines.
        for (int i = 1; i <= nsets && m <= s.Magnetic_Operator_Texts.extent(1); ++i)
          vx::rt::write(u, "(a,i2,a,i2,a,a)", "    MSYMM(", m, ",", i, "): ", s.Magnetic_Operator_Texts(m, i).trimmed());
      } else if (m <= Max_Basis_Operators) {
        for (int l = 1; l <= nirr; ++l) {
          const int n = basis_functions(s, l);
          // A second pass, labelled BASI, is made when the count is negative. A count of 2 gives
          // one line for each operator and a count of -2 gives two, in the layout the reader
          // accepts.
          for (int part = 0; part < (s.Basis_Count(l) < 0 ? 2 : 1); ++part) {
            std::string line = vx::rt::sformat("(a,i2,a,i2,a)", part == 0 ? "    BASR(" : "    BASI(", m, ",", l, "): ");
            for (int j = 1; j <= n; ++j) {
              const auto& b = s.Basis_Functions;
              auto c = [&](int a) { return part == 0 ? b(a, j, m, l).real() : b(a, j, m, l).imag(); };
              line += f3("(3f9.4)", c(1), c(2), c(3));
              if (j < n) line += "  ";
            }
            vx::rt::write(u, "(a)", line);
          }
        }
      }
    }
  }

  if (natoms >= 1) {
    vx::rt::write(u, "(a)", "");
    vx::rt::write(u, "(a)", std::string(36, '='));
    vx::rt::write(u, "(a)", "== Magnetic Structure Information ==");
    vx::rt::write(u, "(a)", std::string(36, '='));
    vx::rt::write(u, "(a)", "");
    vx::rt::write(u, "(a)", " ");
    vx::rt::write(u, "(a)", "== Magnetic Asymmetric Unit Data ==");
    vx::rt::write(u, "(a)", " ");
    vx::rt::write(u, "(a)", "");
    // The three forms of atom data are tried in a fixed order: basis functions come before
    // susceptibilities, and Fourier coefficients are what remains.
    if (s.Irrep_Count != 0) {
      vx::rt::write(u, "(a)",
                    "  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}");
      vx::rt::write(u, "(a)",
                    "  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat");
      for (int a = 1; a <= natoms; ++a) {
        const auto& at = atoms.Atoms(a);
        vx::rt::write(u, "(a)", atom_line(at));
        // Goes through slots 1 to Set_Count, so slots filled out of sequence beyond that number
        // are not listed.
        for (int k = 1; k <= std::clamp(at.Set_Count, 0, 12); ++k) {
          const int r = at.Matrix_Index(k);
          std::string line = vx::rt::sformat("(a,i2,a)", "  Coef_BasF(", k, ") = 1/2 {(");
          for (int j = 1; j <= basis_functions(s, r); ++j) line += vx::rt::sformat("(f11.5)", at.Basis_Coefficients(j, k));
          line += vx::rt::sformat("(a,f9.5,a,i4)", ")}  exp { -2pi i ", at.Phase(k), "}  -> Irrep #", r);
          vx::rt::write(u, "(a)", line);
        }
      }
    } else if (atoms.Susceptibility) {
      vx::rt::write(u, "(a,f8.3,a)", "  The magnetic structure is induced by an applied magnetic field of ", atoms.Applied_Field,
                    " Tesla");
      const auto& d = atoms.Field_Direction;
      vx::rt::write(u, "(a,3f8.3,a)", "  The direction of the applied magnetic field is: [", d(1), d(2), d(3),
                    " ] in crystal space");
      for (int a = 1; a <= natoms; ++a) {
        const auto& at = atoms.Atoms(a);
        vx::rt::write(u, "(a)", atom_line(at));
        vx::rt::write(u, "(a,6f10.5,a)", "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (", at.Chi(1), at.Chi(2),
                      at.Chi(3), at.Chi(4), at.Chi(5), at.Chi(6), ")");
      }
    } else {
      vx::rt::write(u, "(a)",
                    "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}");
      vx::rt::write(u, "(a)",
                    "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> "
                    "MagMatrix # imat");
      vx::rt::write(u, "(a)", "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)");
      for (int a = 1; a <= natoms; ++a) {
        const auto& at = atoms.Atoms(a);
        vx::rt::write(u, "(a)", atom_line(at));
        for (int k = 1; k <= std::clamp(at.Set_Count, 0, 12); ++k) {
          // Set k is paired with propagation vector k; the index in the atom record and the column
          // in Kvectors are the same number.
          const V3<float> kvec{s.Kvectors(1, k), s.Kvectors(2, k), s.Kvectors(3, k)};
          const auto& re = at.Fourier_Real;
          const auto& im = at.Fourier_Imag;
          const std::string tail = vx::rt::sformat("(a,i4)", "  -> MagMatrix #", at.Matrix_Index(k));
          // When k and -k differ by a reciprocal lattice vector, the coefficient is written as a
          // real vector, without the factor 1/2, imaginary part or phase. For k = (0.5, 0, 0) in a
          // primitive lattice 2k is (1, 0, 0), so this form applies.
          if (ORVL_Propagation_Vectors::Is_K_Equivalent_To_Minus_K(kvec, s.Lattice_Letter.view())) {
            vx::rt::write(u, "(a)",
                          vx::rt::sformat("(a,i2,a)", "     Sk(", k, ") =  (") + f3("(3f11.5)", re(1, k), re(2, k), re(3, k)) +
                              ")" + tail);
          } else {
            vx::rt::write(u, "(a)",
                          vx::rt::sformat("(a,i2,a)", "     Sk(", k, ") = 1/2 {(") + f3("(3f11.5)", re(1, k), re(2, k), re(3, k)) +
                              ") + i (" + f3("(3f11.5)", im(1, k), im(2, k), im(3, k)) + ")}  exp { -2pi i " +
                              vx::rt::sformat("(f9.5)", at.Phase(k)) + "}" + tail);
          }
        }
      }
    }

    vx::rt::write(u, "(a)", "");
    vx::rt::write(u, "(a)", " ");
    vx::rt::write(u, "(a)", "== List of all atoms and Fourier coefficients in the primitive cell ==");
    vx::rt::write(u, "(a)", " ");
    vx::rt::write(u, "(a)", "");
    for (int a = 1; a <= natoms; ++a) {
      const auto& at = atoms.Atoms(a);
      const int nsets = std::clamp(at.Set_Count, 0, 12);
      if (s.Irrep_Count != 0) {
        // The positions are left as the operators give them and may lie outside the cell; the
        // branch for induced moments reduces them.
        for (const auto& [m, p] : images(s, at.Position, false)) {
          vx::rt::write(u, "(a)", image_head(at, m, "(3f9.5)", p));
          for (int k = 1; k <= nsets; ++k) {
            const int r = at.Matrix_Index(k);
            V3<Cplx> sum{};
            // The basis functions are stored for a limited number of operators. For an image
            // beyond it the loop does not run and the line shows zeros.
            for (int j = 1; j <= basis_functions(s, r) && m <= Max_Basis_Operators; ++j) {
              const float f = static_cast<float>(s.Coefficient_Indicators(j, r));
              const float b = at.Basis_Coefficients(j, k);
              // The indicator places the real coefficient on the real or the imaginary axis
              // without a branch: with b = 2, indicator 0 gives (2, 0) and indicator 1 gives (0,
              // 2).
              const Cplx c(b * (1.0f - f), b * f);
              for (int i = 1; i <= 3; ++i) sum(i) += c * s.Basis_Functions(i, j, m, r);
            }
            // The phase of the set enters with a minus sign, as in the formula printed above the
            // atom data, and is applied once to the finished sum.
            const Cplx e = phase_factor(-at.Phase(k));
            for (int i = 1; i <= 3; ++i) sum(i) = times(sum(i), e);
            vx::rt::write(u, "(a)", complex_line(k, sum, "(3f11.5)"));
          }
        }
        vx::rt::write(u, "(a)", "  ");
      } else if (induced) {
        // The local tensor, symmetric, in the stored order 11, 22, 33, 12, 13, 23.
        M3<float> chi{};
        const auto& c = at.Chi;
        chi(1, 1) = c(1), chi(2, 2) = c(2), chi(3, 3) = c(3);
        chi(1, 2) = chi(2, 1) = c(4);
        chi(1, 3) = chi(3, 1) = c(5);
        chi(2, 3) = chi(3, 2) = c(6);
        for (const auto& [m, p] : images(s, at.Position, true)) {
          const auto& r = s.Operators(m).Rotation;
          // The tensor of the image is R chi R-transposed, formed in two steps: rm is R chi, and
          // the second product reads r(j, l) with its indices exchanged to get the transpose. For
          // R = diag(-1, 1, -1) the 12 term changes sign and the 13 term does not. The result must
          // start from zero, since both loops add to it.
          M3<float> rm{}, q{};
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
              for (int l = 1; l <= 3; ++l) rm(i, j) += static_cast<float>(r(i, l)) * chi(l, j);
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
              for (int l = 1; l <= 3; ++l) q(i, j) += rm(i, l) * static_cast<float>(r(j, l));
          // The field already carries the applied strength, so the product with the rotated tensor
          // is the moment and needs no further scaling.
          V3<float> mu{};
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) mu(i) += q(i, j) * field(j);
          vx::rt::write(u, "(a)",
                        image_head(at, m, "(3f11.5)", p) + "   Induced moment: [" + f3("(3f11.5)", mu(1), mu(2), mu(3)) + " ]");
          vx::rt::write(u, "(a)", "             Local Susceptibility Tensor: ");
          for (int i = 1; i <= 3; ++i)
            vx::rt::write(u, "(a,3f14.5)", std::string(28, ' '), q(i, 1), q(i, 2), q(i, 3));
        }
      } else {
        for (const auto& [m, p] : images(s, at.Position, false)) {
          vx::rt::write(u, "(a)", image_head(at, m, "(3f8.5)", p));
          for (int k = 1; k <= nsets; ++k) {
            const int r = at.Matrix_Index(k);
            // A set whose magnetic operator the record does not hold has no image to show.
            if (r < 1 || r > s.Magnetic_Operators.extent(2) || m > s.Magnetic_Operators.extent(1)) continue;
            const Magnetic_Operator& g = s.Magnetic_Operators(m, r);
            V3<Cplx> t{};
            // The moment matrix acts on the real and imaginary parts alike, so one complex sum
            // does for both. The matrix belongs to operator m and to the set r named by the atom,
            // not to the propagation vector number k.
            for (int i = 1; i <= 3; ++i)
              for (int j = 1; j <= 3; ++j)
                t(i) += static_cast<float>(g.Moment_Rotation(i, j)) * Cplx(at.Fourier_Real(j, k), at.Fourier_Imag(j, k));
            // The operator's phase enters with a plus sign and the set's with a minus, so they
            // cancel when equal. An operator phase of 0.5 with a set phase of 0 reverses the
            // coefficient.
            const Cplx e1 = phase_factor(g.Time_Reversal);
            const Cplx e2 = phase_factor(-at.Phase(k));
            for (int i = 1; i <= 3; ++i) t(i) = times(times(t(i), e1), e2);
            vx::rt::write(u, "(a)", complex_line(k, t, "(3f10.5)"));
          }
        }
        vx::rt::write(u, "(a)", "  ");
      }
    }
  }

  // A null pointer leaves the section out. The reader sets up one identity domain by default, so a
  // record filled by it is reported with at least that domain.
  if (domains) {
    const auto& d = *domains;
    vx::rt::write(u, "(a)", " => Magnetic S-Domains are present");
    if (d.Chirality)
      vx::rt::write(u, "(a)", "    Chirality domains are also present                     Chir-1      Chir-2");
    for (int i = 1; i <= std::clamp(d.Domain_Count, 0, Max_Domains); ++i) {
      // A chiral record has two populations for each matrix, printed under the Chir-1 and Chir-2
      // heading. The flag belongs to the whole record, so all its domains are printed in the same
      // form.
      if (d.Chirality)
        vx::rt::write(u, "(a,i2,a,2f12.4)", "      Matrix of Magnetic Domain #:", i, " -> Populations: ", d.Populations(1, i),
                      d.Populations(2, i));
      else
        vx::rt::write(u, "(a,i2,a,f12.4)", "      Matrix of Magnetic Domain #:", i, " -> Population: ", d.Populations(1, i));
      const auto& mat = d.Domain_Matrices(i);
      for (int r = 1; r <= 3; ++r) vx::rt::write(u, "(a,3i4)", std::string(20, ' '), mat(r, 1), mat(r, 2), mat(r, 3));
    }
  }
}

}  // namespace ORVL_Magnetic_Symmetry
