/*
 * Moves the six anisotropic betas of a phase's atoms by their refined shifts and reports the new
 * values with their deviations. A phase must first pass a test of its type, displacement level and
 * magnetic atoms; one that fails is left untouched, and a rigid-body phase that passes is handed
 * to its own routine. For the others, each atom is updated first and then written out, so the rows
 * show the moved values. With the summary on, the betas scaled by 1E04 also go to the
 * principal-axis analysis, which relies on that scale and writes to the listing unit, not to the
 * summary.
 */
#include "update/Vardex_Beta_Update.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Beta_Update {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace D = Vardex_Dimensions;
namespace PU = Vardex_Parameter_Update;
namespace A = Vardex_Run_Data::atom;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// The phase type is tested first, so Jbt of +-2 or +-3 rules the section out whatever the
// displacement level. Rigid-body phases have to pass here too, since their hand-off comes after
// this test.
bool has_betas_section(int phase, int first, int nat) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) == 2 || std::abs(ph.Jbt) == 3) return false;
  const int kind = ph.Atom_Line_Level;
  if (kind == 1 || kind == 3 || kind == 4) return true;
  if (!PU::Magnetic_Phase(ph)) return false;
  // The atoms of a phase given by basis functions carry coefficients where the others carry betas.
  if (ph.Isy == -2) return false;
  // One atom with N_t 3 is enough, and the update then runs over every atom of the phase without
  // looking at N_t again.
  for (int i = 1; i <= nat; ++i)
    if (RD::Atoms(first + i).N_t == 3) return true;
  return false;
}

}  // namespace

void Update_Phase_Betas(int phase, bool listing, bool summary) {
  if (phase < 1 || phase > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int first = RD::Atom_Offset(phase);
  // Needed before the test below, which scans the same range of atoms; the bounds keep first + i
  // from passing NATS.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  if (!has_betas_section(phase, first, nat)) return;
  // Rigid-body phases take slots 9 to 15 here.
  if (std::abs(ph.Jbt) == 4) return Update_Rigid_Body_Coordinates(phase, first, nat, listing, summary);

  if (listing) {
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, std::string(" Atom         B11      DB11      SB11       B22      DB22") +
                                         "      SB22       B33      DB33      SB33");
    vx::rt::write_line(Listing_Unit, std::string("              B12      DB12      ") +
                                         "SB12       B13      DB13      SB13       B23      DB23      SB23");
  }
  if (summary) {
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " =>   Anisotropic Betas*1E04");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " Name        B11     B22     B33     B12     B13     B23  ");
    vx::rt::write_line(Summary_Unit, "            sB11    sB22    sB33    sB12    sB13    sB23  ");
    vx::rt::write_line(Summary_Unit, "");
  }
  const float relax = RD::Run.R_an;
  for (int i = 1; i <= nat; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(first + i);
    vx::rt::FVec<float, 6> shift{}, sigma{};
    for (int k = 1; k <= 6; ++k) {
      // k runs from 1 to 6 in the order 11, 22, 33, 12, 13, 23, so k = 1 is slot Beta_First and k
      // = 6 is Beta_First + 5.
      const int s = A::Beta_First - 1 + k;
      PU::Apply_Common_Rule(a.Val(s), a.Num(s), Vardex_Code_Multiplier::multiplier(a.Code(s)), relax, shift(k),
                            sigma(k));
    }
    // Reads the atom's record at each call, hence the values after the rule has been applied.
    auto b = [&a](int k) { return a.Val(A::Beta_First - 1 + k); };
    if (listing) {
      vx::rt::write(Listing_Unit, "(a,a,9f10.6)", " ", a.Atom, b(1), shift(1), sigma(1), b(2), shift(2), sigma(2), b(3),
                    shift(3), sigma(3));
      vx::rt::write(Listing_Unit, "(7x,9f10.6)", b(4), shift(4), sigma(4), b(5), shift(5), sigma(5), b(6), shift(6),
                    sigma(6));
    }
    if (summary) {
      vx::rt::FVec<float, 6> scaled{};
      // A beta of 0.0012 is shown as 12.0; the stored value keeps its own scale.
      for (int k = 1; k <= 6; ++k) scaled(k) = b(k) * 10000.0f;
      vx::rt::write(Summary_Unit, "(a,a,a,6f8.1)", " ", a.Atom, " ", scaled(1), scaled(2), scaled(3), scaled(4),
                    scaled(5), scaled(6));
      vx::rt::write(Summary_Unit, "(8x,6f8.1)", sigma(1) * 10000.0f, sigma(2) * 10000.0f, sigma(3) * 10000.0f,
                    sigma(4) * 10000.0f, sigma(5) * 10000.0f, sigma(6) * 10000.0f);
      Thermal_Ellipsoid_Report(phase, scaled);
    }
  }
}

// Turns the betas into a Cartesian tensor U = M B M', with B = beta / (2 pi^2), and diagonalizes
// it. The factor 1E04 of the input is carried through to the eigenvalues and removed there.
void Thermal_Ellipsoid_Report(int phase, const vx::rt::FVec<float, 6>& betas) {
  if (phase < 1 || phase > D::NPHT) return;
  const ORVL_Cell_Metrics::Cell_Type& cell = RD::Phase(phase).Cell;
  constexpr double pi = Vardex_Constants::Pi;
  // Row and column of each beta in the tensor: the fourth, k = 3, goes to (1, 2), the fifth to (1,
  // 3) and the sixth to (2, 3).
  constexpr int pi_[6] = {1, 2, 3, 1, 1, 2};
  constexpr int pj_[6] = {1, 2, 3, 2, 3, 3};
  vx::rt::M3<float> B{};
  for (int k = 0; k < 6; ++k) {
    const float v = static_cast<float>(static_cast<double>(betas(k + 1)) * 0.5 / pi / pi);
    // Both halves are filled so that B is symmetric; for the diagonal terms the two writes
    // coincide.
    B(pi_[k], pj_[k]) = v;
    B(pj_[k], pi_[k]) = v;
  }
  // The columns of M are the cell edges in the orthonormal frame, which the angles further down
  // rely on.
  const vx::rt::M3<float>& M = cell.Cr_Orth_cel;
  vx::rt::M3<float> T{}, U{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k) s += M(i, k) * B(k, j);
      T(i, j) = s;
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      // M(j, k) has its indices exchanged with respect to a plain product, which gives the
      // transpose of M.
      for (int k = 1; k <= 3; ++k) s += T(i, k) * M(j, k);
      U(i, j) = s;
    }
  vx::rt::V3<float> lambda{};
  vx::rt::M3<float> e{};
  ORVL_Vector_Geometry::Diagonalize_R3(U, lambda, e);
  vx::rt::write(Listing_Unit, "(/,a)", "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int i = 1; i <= 3; ++i) {
    // Takes out the 1E04 of the betas; the eigenvectors do not depend on it. With a = 10 in an
    // orthogonal cell, a beta11 of 0.01 comes in as 100 and leaves 506.6 here, so 0.05066 A**2.
    lambda(i) *= 1.0e-4f;
    vx::rt::write(Listing_Unit, "(5x,f10.5,a,3(1x,f10.5))", lambda(i), "          ----", e(1, i), e(2, i), e(3, i));
  }
  bool positive = true;
  vx::rt::V3<float> r{};
  for (int i = 1; i <= 3; ++i) {
    // A zero eigenvalue passes and gives an amplitude of zero; only a negative one, which has no
    // real root, stops the amplitudes. The message is repeated for each negative eigenvalue.
    if (lambda(i) < 0.0f) {
      vx::rt::write(Listing_Unit, "(/,a)", "   -> Matrix U non-positive definite! ");
      positive = false;
    } else {
      r(i) = std::sqrt(lambda(i));
    }
  }
  const float uequiv = (lambda(1) + lambda(2) + lambda(3)) / 3.0f;
  // The factor is 8 pi^2: a Uequiv of 0.05066 gives a Bequiv of about 4.0.
  const float bequiv = static_cast<float>(static_cast<double>(uequiv) * 8.0 * 9.869604401089358);
  vx::rt::write(Listing_Unit, "(/,a,f8.4)", "    Isotropic temperature factor Uequiv(A**2): ", uequiv);
  vx::rt::write(Listing_Unit, "(a,f8.4,/)", "    Isotropic temperature factor Bequiv(A**2): ", bequiv);
  if (!positive) return;
  vx::rt::write_line(Listing_Unit, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  const vx::rt::V3<float>& L = cell.Lengths;
  for (int i = 1; i <= 3; ++i) {
    vx::rt::V3<float> ang{};
    for (int j = 1; j <= 3; ++j) {
      float c = 0.0f;
      // Cosine between eigenvector i and cell edge j, the edge being reduced to unit length. An
      // edge of zero length adds nothing, so its angle reads 90 degrees.
      for (int k = 1; k <= 3; ++k) c += e(k, i) * (L(j) != 0.0f ? M(k, j) / L(j) : 0.0f);
      // Round-off can take the cosine of a parallel axis just past 1, where the arc cosine has no
      // value.
      if (std::fabs(c) > 1.0f) c = std::copysign(1.0f, c);
      ang(j) = orvl_math_general::acosd_sp(c);
    }
    vx::rt::write(Listing_Unit, "(5x,f10.5,a,3(1x,f10.3))", r(i), "          ----", ang(1), ang(2), ang(3));
  }
  vx::rt::write_line(Listing_Unit, " ");
}

}  // namespace Vardex_Beta_Update
