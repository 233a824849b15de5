// The P 1 magnetic CIF of a phase from the run's data.
#include <algorithm>
#include <cmath>
#include <optional>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Mcif_P1.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_System_Tools.hpp"

namespace Vardex_Mcif_P1 {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace CS = ORVL_Crystallographic_Symmetry;

// The same test as in Vardex_Mcif_File::Gets_Mcif_File. Change both together, or a phase could get
// both kinds of magnetic CIF or neither.
bool magnetic_group(const RD::Phase_Record& ph) {
  return ph.Jbt == -6 || (std::abs(ph.Jbt) == 10 && ph.Isy == 2);
}

// The signed standard rotation d (|d| 1..36); 0 gives the zero matrix.
std::array<V3, 3> rotation(int d) {
  std::array<V3, 3> r{};
  const int idx = std::abs(d);
  // An index outside the table returns the zero matrix, and a moment turned by it vanishes.
  if (idx < 1 || idx > 36) return r;
  const float s = d < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      r[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return r;
}

V3 times(const std::array<V3, 3>& m, const V3& v) {
  V3 r{};
  for (size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

}  // namespace

bool Gets_Mcif_P1(int phase) {
  if (phase < 1 || phase > RD::Phase_Count()) return false;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = std::abs(ph.Jbt);
  // Nvk counts both members of a k, -k pair, so the limit of 2 admits one such pair or two
  // separate vectors.
  return (jbt == 1 || jbt == 10) && ph.Nvk <= 2 && !magnetic_group(ph);
}

// Collects the phase, with the cell of pattern 1, into the plain description and leaves the
// geometry to Mcif_P1_Lines. Moments come from basis functions when Isy is -2 and from the
// magnetic matrices otherwise.
bool Write_Mcif_P1_File(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  Phase p;
  p.Job_Code = vx::rt::trim(Vardex_Front_End::Job_Code.view());
  p.Number = phase;
  p.Name = vx::rt::trim(ph.Name.view());
  // The phase's own symbol: the reflection list may have put the centric form of a triclinic one in its place.
  p.Symbol = vx::rt::trim(vx::rt::adjustl(ph.Given_SpaceGroup_Symbol.view()));
  vx::rt::Text<80> stamp;
  ORVL_System_Tools::Write_Date_Time(std::nullopt, vx::rt::TextRef(stamp));
  p.Date_Line = vx::rt::trim(stamp.view());
  const int nsym = std::clamp(ph.Nsym, 0, D::N_EQ);
  for (int g = 1; g <= nsym; ++g) {
    Operator o;
    o.R = rotation(ph.Op(g).Rot);
    for (int i = 1; i <= 3; ++i) o.t[static_cast<size_t>(i - 1)] = ph.Op(g).Tr(i);
    p.Operators.push_back(o);
  }
  const bool basis = ph.Isy == -2;
  p.Inverted_Copies = ph.Cen == 2;
  // The entry after the reduced operators, nsym + 1, is read as the time reversal of the
  // inversion; the size test before it guards that access. With basis functions the inverted copy
  // keeps its moment.
  p.Inversion_Reverses = !basis && nsym >= 1 && nsym + 1 <= D::N_EQ && ph.Time_Reversal(1) == 1 && ph.Time_Reversal(nsym + 1) == -1;
  for (int j = 1; j <= 6; ++j) {
    p.Cell[static_cast<size_t>(j - 1)] = pp.Cell(j);
    const int num = pp.Num(RD::slot::Cell(j));
    // Without a valid parameter number, or with a deviation that is not finite, 0 is stored.
    p.Cell_Sigmas[static_cast<size_t>(j - 1)] =
        num >= 1 && num <= D::SVALX.ubound() && std::isfinite(D::SVALX(num)) ? std::fabs(D::SVALX(num)) : 0.0f;
  }
  // Two vectors marked "Y" give one entry here, two unmarked ones give two.
  const int nvk = std::clamp(ph.Nvk_Sign.view() == "Y" ? ph.Nvk / 2 : ph.Nvk, 0, D::N_EQ);
  for (int v = 1; v <= nvk; ++v) {
    const auto& k = RD::Restraints(phase).Kvec(v).K;
    p.Vectors.push_back({k(1), k(2), k(3)});
  }

  const ORVL_Cell_Metrics::Cell_Type cell =
      Vardex_Cell_Values::Derive_Cell(pp.Cell, Vardex_Cell_Values::Frame::Z_Along_C).Metrics;
  const vx::rt::M3<float>& T = cell.Orth_Cr_cel;
  // Components along the unit vectors of the axes of a moment given by modulus and angles in the cell's frame.
  const auto axes = [&](float m, float phi_deg, float theta_deg) {
    const float phi = phi_deg * Vardex_Constants::Rad_Per_Deg_F, theta = theta_deg * Vardex_Constants::Rad_Per_Deg_F;
    // theta is measured from the Cartesian z axis, so theta = 0 leaves (0, 0, m).
    const float c[3] = {m * std::sin(theta) * std::cos(phi), m * std::sin(theta) * std::sin(phi), m * std::cos(theta)};
    V3 u{};
    for (int i = 1; i <= 3; ++i)
      u[static_cast<size_t>(i - 1)] = pp.Cell(i) * (T(i, 1) * c[0] + T(i, 2) * c[1] + T(i, 3) * c[2]);
    return u;
  };
  namespace A = RD::atom;
  const int first = RD::Atom_Offset(phase);
  // The bounds keep first + j inside the NATS rows, and the inner max keeps them in the order
  // std::clamp requires.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  const bool spherical = ph.Jbt < 0;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(first + j);
    Atom a;
    a.Label = vx::rt::trim(at.Atom.view());
    a.Typ = vx::rt::trim(at.Typ.view());
    for (int i = 1; i <= 3; ++i) a.X[static_cast<size_t>(i - 1)] = at.Val(i);
    a.MagPh = at.Val(A::MagPh);
    V3 re{}, im{};
    // The sign of Jbt decides how the moment columns are read: modulus and two angles when
    // negative, components along the axes otherwise.
    if (spherical) {
      re = axes(at.Val(A::Rm), at.Val(A::Rphi), at.Val(A::Rtheta));
      im = axes(at.Val(A::Im), at.Val(A::Iphi), at.Val(A::Itheta));
    } else {
      for (int i = 0; i < 3; ++i) {
        re[static_cast<size_t>(i)] = at.Val(A::Rx + i);
        im[static_cast<size_t>(i)] = at.Val(A::Ix + i);
      }
    }
    if (basis) {
      // The complex moment of each operator from the basis functions of the atom's representation.
      int rep0 = 0;
      // Representations of the phases are numbered in one run, so those of earlier phases are
      // skipped. Earlier MagMat values of 2 and -3 give 5, and Mag 1 then means representation 6.
      // The sign is no part of the count.
      for (int q = 1; q < phase; ++q) rep0 += std::abs(RD::Phase(q).MagMat);
      const int rep = rep0 + at.Mag;
      const int nbas = std::clamp(ph.N_Bas, 0, 9);
      for (int g = 1; g <= nsym; ++g) {
        Operator_Moment m;
        for (int f = 1; f <= nbas; ++f) {
          const float c = at.Val(Vardex_Magnetic_Basis_Structure_Factor::Coefficient_Column(f));
          // The bound on f is tested before Ci is read.
          const bool imaginary = f <= 12 && ph.Ci(f) == 1;
          for (int i = 1; i <= 3; ++i) {
            const float br = Vardex_Magnetic_Basis_Functions::Basis_Real(i, f, rep, g);
            // A negative MagMat says that the basis functions have imaginary parts; otherwise 0 is
            // used.
            const float bi = ph.MagMat < 0 ? Vardex_Magnetic_Basis_Functions::Basis_Imag(i, f, rep, g) : 0.0f;
            // (c or i c) times (br + i bi)
            const size_t k = static_cast<size_t>(i - 1);
            if (imaginary) {
              // i c (br + i bi) has the real part -c bi and the imaginary part c br: c = 2, br =
              // 1, bi = 3 adds -6 and 2.
              m.Re[k] -= c * bi;
              m.Im[k] += c * br;
            } else {
              m.Re[k] += c * br;
              m.Im[k] += c * bi;
            }
          }
        }
        // Added in the order of p.Operators, because Mcif_P1_Lines pairs moments and operators by
        // index. Phi stays 0.
        a.Moments.push_back(m);
      }
      p.Atoms.push_back(std::move(a));
      continue;
    }
    // Mag 0 uses set 1 for the phase but the standard rotation 1 for the moment. The clamp keeps
    // other values inside the stored sets.
    const int set = std::clamp(at.Mag == 0 ? 1 : at.Mag, 1, D::NMAGM);
    for (int g = 1; g <= nsym; ++g) {
      const RD::Magnetic_Matrix& mm = ph.MagM(set, g);
      const int d = at.Mag == 0 ? 1 : mm.Rot;
      // Real and imaginary parts turn by the same matrix, and the phase is passed on in cycles.
      const std::array<V3, 3> r = rotation(d);
      a.Moments.push_back(Operator_Moment{times(r, re), times(r, im), mm.Ph});
    }
    p.Atoms.push_back(std::move(a));
  }
  const std::vector<std::string> lines = Mcif_P1_Lines(p);
  // Returning before the output object exists means that nothing is created for such a phase.
  if (lines.empty()) return true;
  Vardex_Result_Files::Staged_File out(File_Name(p.Job_Code, phase), false);
  for (const std::string& l : lines) out.Line(l);
  return out.Commit();
}

}  // namespace Vardex_Mcif_P1
