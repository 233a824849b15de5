// Rotation of Fourier coefficients, form-factor keys of magnetic species and field-induced moments.
#include <cctype>
#include <cmath>
#include <complex>
#include <string>

#include "cells/ORVL_Atoms_symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/io.hpp"

namespace ORVL_Magnetic_Symmetry {

// Applies the operator's integer moment matrix to the complex vector s, then multiplies each
// component of the result by one common phase factor. The matrix is real, so real and imaginary
// parts are mixed in the same way by the rotation and only the phase exchanges them.
V3<std::complex<float>> Rotate_Fourier_Coefficient(const Magnetic_Operator& op, const V3<std::complex<float>>& s) {
  const M3<int>& r = op.Moment_Rotation;
  V3<std::complex<float>> w{};
  for (int i = 1; i <= 3; ++i)
    w(i) = static_cast<float>(r(i, 1)) * s(1) + static_cast<float>(r(i, 2)) * s(2) + static_cast<float>(r(i, 3)) * s(3);
  // Time_Reversal acts here as a fraction of a full turn: 0.25 gives cosine 0 and sine 1 and takes
  // (a, b) to (-b, a), 0.5 changes the sign, and a whole number leaves w as it is apart from
  // rounding.
  const double angle = 6.283185307179586 * static_cast<double>(op.Time_Reversal);
  const float c = static_cast<float>(std::cos(angle));
  const float sn = static_cast<float>(std::sin(angle));
  for (int i = 1; i <= 3; ++i) {
    const float a = w(i).real();
    const float b = w(i).imag();
    w(i) = std::complex<float>(a * c - b * sn, a * sn + b * c);
  }
  return w;
}

namespace {

// The form-factor table holds the rare earths under J (the dipole approximation with <j0> and <j2>),
// every other magnetic ion under M.
constexpr std::string_view Rare_Earths = "ceprndsmeugdtbdyhoertmyb";

bool is_rare_earth(std::string_view element) {
  if (element.size() != 2) return false;
  // The step of two matters: matching at odd offsets would find "rn" across "pr" and "nd". The
  // table is lower case, so the element has to be lowered before the call.
  for (size_t k = 0; k + 1 < Rare_Earths.size(); k += 2)
    if (Rare_Earths.substr(k, 2) == element) return true;
  return false;
}

}  // namespace

// Builds the table key from prefix, element and charge in capitals: "Fe3+" gives "MFE3" and "Dy"
// gives "JDY3". On an error the key is returned unfilled, so callers have to look at the error
// state.
Text<6> Magnetic_Species_Key(std::string_view species) {
  Reset_Magnetic_Symmetry_Error();
  Text<6> key;
  // Only the first six characters of a species count.
  std::string t(species.substr(0, std::min<size_t>(species.size(), 6)));
  for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Blanks are trimmed after the cut to six characters, so leading blanks use up that room.
  const size_t first = t.find_first_not_of(' ');
  const size_t last = t.find_last_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first, last - first + 1);

  size_t n = 0;
  while (n < t.size() && std::isalpha(static_cast<unsigned char>(t[n]))) ++n;
  const std::string element = t.substr(0, n);
  const std::string charge = t.substr(n);
  if (element.empty() || element.size() > 2) {
    Set_Magnetic_Symmetry_Error(std::string(" Error in the magnetic species '").append(species).append("': no element symbol"));
    return key;
  }
  const bool rare = is_rare_earth(element);
  // The charge is written before or after its sign, "3+" or "+3"; without one the usual charge is taken.
  int q = rare ? 3 : 2;
  if (!charge.empty()) {
    // The blank stands for "no digit found" and sorts below '1', so "3-", "10+" and a bare "3" end
    // in the same error as "0+".
    char digit = ' ';
    if (charge.size() == 2 && charge[1] == '+') digit = charge[0];
    if (charge.size() == 2 && charge[0] == '+') digit = charge[1];
    if (digit < '1' || digit > '9') {
      Set_Magnetic_Symmetry_Error(
          std::string(" Error in the magnetic species '").append(species).append("': the charge cannot be read"));
      return key;
    }
    q = digit - '0';
  }
  std::string k(1, rare ? 'J' : 'M');
  k.append(element).append(1, static_cast<char>('0' + q));
  for (char& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  key = k;
  return key;
}

// Sets each atom's moment to its susceptibility tensor Chi times the applied field, and stores it
// as the first Fourier coefficient with zero imaginary part.
void Field_Induced_Moments(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                           float field, const V3<float>& direction, ORVL_Atoms::Magnetic_Atom_List& atoms,
                           std::optional<int> unit) {
  Reset_Magnetic_Symmetry_Error();
  V3<float> c{};
  for (int i = 1; i <= 3; ++i)
    c(i) = cell.Cr_Orth_cel(i, 1) * direction(1) + cell.Cr_Orth_cel(i, 2) * direction(2) +
           cell.Cr_Orth_cel(i, 3) * direction(3);
  const float length = std::sqrt(c(1) * c(1) + c(2) * c(2) + c(3) * c(3));
  // Written as a negated comparison so that a NaN length is refused together with zero.
  if (!(length > 0.0f)) {
    Set_Magnetic_Symmetry_Error(" Error in the applied magnetic field: the field direction is zero");
    return;
  }
  V3<float> h{};
  // The Cartesian vector c serves only for the length; h stays on the axes of direction. With
  // field 5, direction (0,0,2) and a Cartesian length of 20, h(3) is 0.5.
  for (int i = 1; i <= 3; ++i) h(i) = field * direction(i) / length;
  if (unit) vx::rt::write(*unit, "(a,3f8.4)", " => Applied Magnetic Field: ", h(1), h(2), h(3));

  // The codes, multipliers and parameter counter run on from one atom to the next.
  vx::rt::FVec<int, 6> codes{1, 2, 3, 4, 5, 6};
  vx::rt::FVec<float, 6> multipliers{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  int next_parameter = 1;
  const int n = std::min(atoms.Atom_Count, atoms.Atoms.size());
  for (int j = 1; j <= n; ++j) {
    ORVL_Atoms::Magnetic_Atom_Record& atom = atoms.Atoms(j);
    // This has to come before the product below: x refers to atom.Chi itself and so sees the
    // tensor as this call leaves it.
    ORVL_Atoms::Set_Tensor_Constraints(atom.Position, atom.Chi, group, next_parameter, codes, multipliers);
    const auto& x = atom.Chi;
    // Chi holds a symmetric tensor as 11, 22, 33, 12, 13, 23, which is why x(4), x(5) and x(6)
    // each appear in two rows.
    V3<float> m{x(1) * h(1) + x(4) * h(2) + x(5) * h(3), x(4) * h(1) + x(2) * h(2) + x(6) * h(3),
                x(5) * h(1) + x(6) * h(2) + x(3) * h(3)};
    for (int i = 1; i <= 3; ++i) {
      atom.Fourier_Real(i, 1) = m(i);
      atom.Fourier_Imag(i, 1) = 0.0f;
    }
    if (unit) {
      vx::rt::write(*unit, "(a,i3,a,6f8.4)", " Atom # ", j, " Chi      values: ", x(1), x(2), x(3), x(4), x(5), x(6));
      vx::rt::write(*unit, "(a,6i4,6f6.2)", "            Chi constraints: ", codes(1), codes(2), codes(3), codes(4),
                    codes(5), codes(6), multipliers(1), multipliers(2), multipliers(3), multipliers(4),
                    multipliers(5), multipliers(6));
      vx::rt::write(*unit, "(a,3f8.4)", "            Induced  Moment: ", m(1), m(2), m(3));
    }
  }
}

}  // namespace ORVL_Magnetic_Symmetry
