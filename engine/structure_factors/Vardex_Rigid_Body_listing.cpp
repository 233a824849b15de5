/*
 * Reports the rigid-body groups of a phase on the screen and the listing unit, and holds the
 * rotation, derivative and Z-matrix arithmetic that goes with them. The listing pass walks the
 * phase's atom rows in order, finds the group of each row by counting the rows labelled 1, and
 * hands the row to the free-atom, group-atom or satellite routine. It does more than print: free
 * atoms flagged as Uij have their values turned into betas in the atom table. The pass and the
 * typed Jacobian read the stored group and atom records, so the set-up has to fill those first.
 * Zmatrix_Point and the matrix products work on their arguments alone.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data_structure_factors.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Rigid_Body_internal.hpp"

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Structure_Factor_Writes;

namespace Vardex_Rigid_Body {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::V3;

namespace detail {

void Both(std::string_view text) {
  FE::Write_Line(text);
  vx::rt::write(Listing_Unit, "(a)", text);
}

// The nine values run column by column: column 1 is (c, s, 0), so the matrix turns x towards y.
// With a = pi/2 the vector (1, 0, 0) goes to (0, 1, 0).
M3<float> Rot_Z(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return M3<float>{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f};
}
// The constant 1 on the z axis has derivative 0, so this matrix is no rotation; it belongs in a
// product in the place of the rotation whose angle is varied.
M3<float> Rot_Z_Prime(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return M3<float>{-s, c, 0.0f, -c, -s, 0.0f, 0.0f, 0.0f, 0.0f};
}
// Turns z towards x: column 3 is (s, 0, c), so a = pi/2 takes (0, 0, 1) to (1, 0, 0).
M3<float> Rot_Y(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return M3<float>{c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c};
}
M3<float> Rot_Y_Prime(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return M3<float>{-s, 0.0f, -c, 0.0f, 0.0f, 0.0f, c, 0.0f, -s};
}
M3<float> Times(const M3<float>& a, const M3<float>& b) {
  M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return m;
}
V3<float> Times(const M3<float>& a, const V3<float>& v) {
  V3<float> r{};
  for (int i = 1; i <= 3; ++i) r(i) = a(i, 1) * v(1) + a(i, 2) * v(2) + a(i, 3) * v(3);
  return r;
}

}  // namespace detail

namespace {

using detail::Both;

// Two columns are enough for a group number, since Max_Groups is 90.
std::string i2(int n) { return vx::rt::sformat("(i2)", n); }

V3<float> position(const RD::Control_Atom_Record& a) {
  return V3<float>{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
}

// p and q are fractional; their difference is made Cartesian by o before the length is taken,
// which keeps the result right in oblique cells. No symmetry or lattice shift is applied: the
// atoms are measured where they stand.
float distance(const M3<float>& o, const V3<float>& p, const V3<float>& q) {
  V3<float> d{};
  for (int k = 1; k <= 3; ++k) d(k) = p(k) - q(k);
  const V3<float> c = detail::Times(o, d);
  return std::sqrt(c(1) * c(1) + c(2) * c(2) + c(3) * c(3));
}

// beta = 2 pi^2 B U B^T with B the orthonormal-to-crystal matrix: the Cartesian reciprocal vector of h is B^T h,
// so h^T beta h = 2 pi^2 (B^T h)^T U (B^T h) in every cell.
void u_to_beta(RD::Control_Atom_Record& a, const M3<float>& b) {
  using namespace RD::atom;
  // On entry the six beta slots hold U values. They are all copied into the full symmetric matrix
  // here, because the results go back into the same slots.
  M3<float> u{a.Val(Beta11), a.Val(Beta12), a.Val(Beta13), a.Val(Beta12), a.Val(Beta22),
              a.Val(Beta23), a.Val(Beta13), a.Val(Beta23), a.Val(Beta33)};
  M3<float> bt{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) bt(i, j) = b(j, i);
  const M3<float> w = detail::Times(detail::Times(b, u), bt);
  // About 19.739. For an orthogonal cell with a = 10 A, B(1,1) is 0.1, so U11 = 0.01 gives beta11
  // = 19.739 x 0.1 x 0.01 x 0.1 = 0.00197.
  const float f = 2.0f * Vardex_Constants::Pi_F * Vardex_Constants::Pi_F;
  a.Val(Beta11) = f * w(1, 1);
  a.Val(Beta22) = f * w(2, 2);
  a.Val(Beta33) = f * w(3, 3);
  a.Val(Beta12) = f * w(1, 2);
  a.Val(Beta13) = f * w(1, 3);
  a.Val(Beta23) = f * w(2, 3);
}

// Prints and converts one atom that belongs to no group. For such an atom the rigid-body slots
// serve as switches: a negative Rigid_P6 prints the position, Rigid_Theta tells whether the tensor
// is U, and a negative Rigid_Phi prints the converted values.
void free_atom(int i, const M3<float>& b) {
  RD::Control_Atom_Record& a = RD::Atoms(i);
  using namespace RD::atom;
  if (a.Val(Rigid_P6) < 0.0f)
    Both(std::string(" ") + std::string(a.Atom.view()) +
         vx::rt::sformat("(3f6.3,a,f6.3)", a.Val(X), a.Val(Y), a.Val(Z), "  Biso:", a.Val(Biso)));
  // Absolute values are summed so that terms of opposite sign cannot cancel. An atom without a
  // tensor leaves here, before its Rigid_Theta is looked at, so an odd flag value stops the run
  // only when there is something to convert.
  float sum = 0.0f;
  for (int k = Beta_First; k <= Beta_Last; ++k) sum += std::fabs(a.Val(k));
  if (sum < 1.0e-7f) return;
  // Rounded to the nearest integer: 0 means the values are betas already, 1 means Uij, and
  // anything else ends the run.
  const long m = std::lround(a.Val(Rigid_Theta));
  if (m == 0) return;
  if (m != 1) {
    FE::Write_Line("Error in converting atomic temperature factors");
    FE::Fatal_Stop("Parameter xl(iat,15) is 1 (Uij)", 1);
    vx::rt::stop(1);
  }
  u_to_beta(a, b);
  detail::Values().U_Converted = true;
  if (a.Val(Rigid_Phi) < 0.0f) {
    Both("==> Converting Uij factors into Betaij factors");
    Both(std::string(" Betaij: ") + vx::rt::sformat("(6f10.5)", a.Val(Beta11), a.Val(Beta22), a.Val(Beta33), a.Val(Beta12),
                                       a.Val(Beta13), a.Val(Beta23)));
  }
  // The slots hold betas from now on. With the flag left at 1 the next listing pass would apply
  // the factor and the two matrix products a second time.
  a.Val(Rigid_Theta) = 0.0f;
}

// The columns D, Alpha and Rz are the internal spherical coordinates as stored, so the two angles
// appear in radians.
void group_atom_line(int i) {
  const RD::Control_Atom_Record& a = RD::Atoms(i);
  const Rigid_Atom_Record& ra = Atom(i);
  using namespace RD::atom;
  Both(vx::rt::sformat("(1x,i2,3f6.3,4f8.3)", ra.Label_Number, a.Val(X), a.Val(Y), a.Val(Z), a.Val(Biso), ra.Sph_R,
                       ra.Sph_Theta, ra.Sph_Phi));
}

std::string zero_line(int i, int j) {
  return std::string(" **** The distance (") + std::string(RD::Atoms(i).Atom.view()) + ")-(" + std::string(RD::Atoms(j).Atom.view()) +
         ") is zero ****";
}

// Prints a satellite atom with its distance to the first reference atom and, when there is a
// second one, the angle between the two directions seen from the first. The results go to print
// only; nothing is stored, and a group with a positive option prints nothing.
void satellite_atom(int i, const Rigid_Group_Record& gr, const M3<float>& o) {
  const RD::Control_Atom_Record& a = RD::Atoms(i);
  const Rigid_Atom_Record& ra = Atom(i);
  using namespace RD::atom;
  const bool show = gr.Option < 0;
  const V3<float> x = position(a);
  const float d1 = distance(o, gr.Ref_Pos1, x);
  if (show && d1 < 1.0e-6f) Both(zero_line(i, gr.Ref_Atom1));
  const int own = ra.Label_Number, ref1 = Atom(gr.Ref_Atom1).Label_Number;
  const std::string d_line = vx::rt::sformat("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,a,f6.3)", own, a.Val(X),
                                             a.Val(Y), a.Val(Z), a.Val(Biso), own, ref1, d1,
                                             "                      RZ:", ra.Sph_Phi);
  // With one reference atom no angle is defined, so the distance line is all there is.
  if (gr.Ref_Atom2 == 0) {
    if (show) Both(d_line);
    return;
  }
  const float d12 = distance(o, gr.Ref_Pos2, gr.Ref_Pos1);
  const float d2 = distance(o, gr.Ref_Pos2, x);
  if (show && d12 < 1.0e-6f) {
    Both(" *** PB of distance in the main chain ***");
    Both(zero_line(gr.Ref_Atom2, gr.Ref_Atom1));
  }
  if (show && d2 < 1.0e-6f) Both(zero_line(i, gr.Ref_Atom2));
  float alpha = 0.0f;
  // Both sides that meet at the first reference atom divide the cosine, so a zero length leaves
  // alpha at 0 and the plain distance line is printed below.
  if (d12 >= 1.0e-6f && d1 >= 1.0e-6f) {
    // Law of cosines for the angle at the first reference atom. With d1 = d12 = 1 and d2 = 1.732
    // the cosine is (1 + 1 - 3) / 2 = -0.5 and alpha is 120 degrees. The clamp catches rounding
    // for atoms in line, where a cosine just beyond 1 has no arc cosine.
    const float c = std::clamp((d1 * d1 + d12 * d12 - d2 * d2) / (2.0f * d12 * d1), -1.0f, 1.0f);
    alpha = orvl_math_general::acosd(c);
  }
  if (!show) return;
  if (std::fabs(alpha) > 1.0e-7f) {
    Both(vx::rt::sformat("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
                         own, a.Val(X), a.Val(Y), a.Val(Z), a.Val(Biso), own, ref1, d1, own, ref1,
                         Atom(gr.Ref_Atom2).Label_Number, alpha, ra.Sph_Phi));
  } else {
    Both(d_line);
  }
}

void tls_report(int g, const Rigid_Group_Record& gr, const M3<float>& b) {
  // Centre_Of_Mass is a Cartesian offset from the group origin, so it is made fractional before
  // the fractional Origin is added.
  V3<float> c = detail::Times(b, gr.Centre_Of_Mass);
  for (int k = 1; k <= 3; ++k) c(k) += gr.Origin(k);
  const auto& t = gr.T;
  const auto& s = gr.S;
  // L is stored in rad^2 and S in rad A; they are printed in deg^2 and deg A. T is printed as
  // stored.
  const float lf = Vardex_Constants::Deg2_Per_Rad2_8_F;
  const float sf = static_cast<float>(Vardex_Constants::Deg_Per_Rad_7);
  vx::rt::write(Listing_Unit, "(a,3f6.3)", " ==> TLS option: coord. of centre of mass:", c(1), c(2), c(3));
  // The diagonal comes first in storage, so the rows of S are picked as elements 1 4 5, then 7 2
  // 6, then 8 9 3. T and L show their upper triangle only: 1 4 5, then 2 6, then 3.
  vx::rt::write(Listing_Unit,
                "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/,"
                " ' T= |       ',2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
                " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
                t(1), t(4), t(5), gr.L(1) * lf, gr.L(4) * lf, gr.L(5) * lf, s(1) * sf, s(4) * sf, s(5) * sf, t(2),
                t(6), gr.L(2) * lf, gr.L(6) * lf, s(7) * sf, s(2) * sf, s(6) * sf, t(3), gr.L(3) * lf, s(8) * sf,
                s(9) * sf, s(3) * sf);
  FE::Write_Line(std::string(" ==> TLS option: coord. of centre of mass:") + vx::rt::sformat("(3f7.3)", c(1), c(2), c(3)));
  // The screen gets the same rows by three separate calls, so a change in the order of elements
  // has to be made here and in the listing format alike.
  FE::Write_Line(vx::rt::sformat("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')",
                                 t(1), t(4), t(5), gr.L(1) * lf, gr.L(4) * lf, gr.L(5) * lf, s(1) * sf, s(4) * sf,
                                 s(5) * sf));
  FE::Write_Line(vx::rt::sformat("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')",
                                 t(2), t(6), gr.L(2) * lf, gr.L(6) * lf, s(7) * sf, s(2) * sf, s(6) * sf));
  FE::Write_Line(vx::rt::sformat(
      "(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", t(3),
      gr.L(3) * lf, s(8) * sf, s(9) * sf, s(3) * sf));
  // The two last arguments decide about the summary unit: it is written only when the current
  // cycle equals Run.NCY, while the listing gets the analysis on each call.
  Write_TL_Diagonalisation(gr.Symbol, gr.T, gr.L, g, Listing_Unit, Summary_Unit, Current_Cycle, RD::Run.NCY);
}

void diagonal_block(const char* header, const Text<2>& symbol, int group, const M3<float>& m, int listing_unit,
                    int summary_unit, bool summary) {
  V3<float> values{};
  M3<float> vectors{};
  // The eigenvector of values(k) is column k of vectors, which is why the loop below keeps k as
  // the second index.
  ORVL_Vector_Geometry::Diagonalize_R3(m, values, vectors);
  std::vector<std::string> lines;
  lines.push_back(std::string(header) + i2(group) + "(" + std::string(symbol.view()) + ")");
  lines.emplace_back("    Eigen Value ---->    Eigen vector(Orth. syst.)");
  for (int k = 1; k <= 3; ++k)
    lines.push_back(vx::rt::sformat("(3x,f10.4,a,3(1x,f10.5))", values(k), "   ----", vectors(1, k), vectors(2, k),
                                    vectors(3, k)));
  for (const std::string& l : lines) {
    vx::rt::write(listing_unit, "(a)", l);
    if (summary) vx::rt::write(summary_unit, "(a)", l);
  }
}

}  // namespace

// Works in two sweeps: the mass reports by group number, then the atoms in table order. The second
// sweep has no stored link from atom to group and depends on the rows of a group standing together
// behind their label 1.
void detail::Listing_Pass(int phase, int n_atoms, int atom_offset, int first_group, bool listed) {
  const RD::Phase_Setup_Record& frames = RD::Phase_Setup_Values(phase);
  const M3<float>& o = frames.Cr_Orth;
  const M3<float>& b = frames.Orth_Cr;
  // Only the phase heading depends on listed. Mass reports, group lines and the conversion of free
  // atoms go ahead without it.
  if (listed) {
    FE::Write_Line(" ");
    FE::Write_Line(std::string("==========> Phase ") + i2(phase));
    vx::rt::write(Listing_Unit, "(a)", "");
    vx::rt::write(Listing_Unit, "(a)", std::string(" ==========> Phase ") + i2(phase));
  }
  for (int g = first_group + 1; g <= Phase(phase).Group_End; ++g) {
    const Rigid_Group_Record& gr = Group(g);
    // The sign of the option does not matter here, so the mass of an option 3 group with IPG 1 is
    // reported even when its other output is off.
    if (std::abs(gr.Option) != 3 || gr.IPG != 1) continue;
    V3<float> c = detail::Times(b, gr.Centre_Of_Mass);
    for (int k = 1; k <= 3; ++k) c(k) += gr.Origin(k);
    vx::rt::write(Listing_Unit, "(a)", "");
    vx::rt::write(Listing_Unit, "(a,i2,a,f8.1,a)", " => Mass of RBG no.: ", g, " is ", gr.Mass, " atomic units");
    vx::rt::write(Listing_Unit, "(a,3f9.4)", " => Fractional coordinates of the Center of Mass:", c(1), c(2), c(3));
    vx::rt::write(Listing_Unit, "(a)", "");
  }
  // g is raised at each row labelled 1. With first_group 3 and labels 0, 1, 2, 2, 1, 2, the first
  // row is free, the next three belong to group 4 and the last two to group 5. The first group row
  // of a phase therefore has to carry label 1.
  int g = first_group;
  for (int i = atom_offset + 1; i <= atom_offset + n_atoms; ++i) {
    const Rigid_Atom_Record& ra = Atom(i);
    if (ra.Label_Number == 0) {
      free_atom(i, b);
      continue;
    }
    if (ra.Label_Number == 1) {
      ++g;
      const Rigid_Group_Record& gr = Group(g);
      const std::string sym(gr.Symbol.view());
      if (gr.Option < 0) {
        const int an = -gr.Option;
        if (an == 1 || an == 3 || an == 5) {
          FE::Write_Line(" ");
          vx::rt::write(Listing_Unit, "(a)", "");
          Both(std::string(" ==> Standard option : rigid-body group ") + sym + " Nr " + i2(g));
          if (an == 3) Both(" ==> Generating spherical coordinates");
        } else if (an == 2) {
          // With no second reference atom the first one is named twice in the line.
          const int r2 = gr.Ref_Atom2 == 0 ? gr.Ref_Atom1 : gr.Ref_Atom2;
          Both(std::string(" ==> Satellite group ") + sym + " Nr " + i2(g) + "  -> reference atoms : (" +
               std::string(RD::Atoms(gr.Ref_Atom1).Atom.view()) + "," + std::string(RD::Atoms(r2).Atom.view()) +
               ") of group Nr " + i2(gr.Ref_Group));
        }
        // Theta, Phi and Chi are printed in radians, as the group record keeps them.
        if (an != 4)
          Both(std::string(" ") + sym + " :" +
               vx::rt::sformat("(3f6.3,a,f6.3,a,f6.3,a,f6.3)", gr.Origin(1), gr.Origin(2), gr.Origin(3),
                               "    Theta :", gr.Theta, "  Phi :", gr.Phi, "  Chi :", gr.Chi));
        if (an == 5) tls_report(g, gr, b);
        if (an == 1 || an == 3 || an == 5) Both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
      }
    }
    const Rigid_Group_Record& gr = Group(g);
    const int an = std::abs(gr.Option);
    // Satellite rows are passed on for either sign of the option, as satellite_atom tests the sign
    // itself; the other options are tested here, and option 4 has no atom lines.
    if (an == 2) {
      satellite_atom(i, gr, o);
    } else if (gr.Option < 0 && an != 4) {
      group_atom_line(i);
    }
  }
}

void Write_TL_Diagonalisation(const Text<2>& symbol, const vx::rt::FVec<float, 6>& t, const vx::rt::FVec<float, 6>& l,
                              int group, int listing_unit, int summary_unit, int a, int b) {
  // The equality test stands for the request to write the summary; the heading and the closing
  // blank line are then repeated for each group.
  const bool summary = a == b;
  if (summary) {
    vx::rt::write(summary_unit, "(a)", "");
    vx::rt::write(summary_unit, "(a)", " => TL-tensors of RBG defined for the refined phase(s) below:");
    vx::rt::write(summary_unit, "(a)", "");
  }
  // Expands the stored order 11 22 33 12 13 23 to a full matrix and scales it. T is multiplied by
  // 100, so an element of 0.0123 A^2 enters as 1.23 and keeps more digits in the f10.4 column.
  auto symmetric = [](const vx::rt::FVec<float, 6>& v, float f) {
    return M3<float>{f * v(1), f * v(4), f * v(5), f * v(4), f * v(2), f * v(6), f * v(5), f * v(6), f * v(3)};
  };
  diagonal_block(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", symbol, group, symmetric(t, 100.0f),
                 listing_unit, summary_unit, summary);
  diagonal_block(" => Diagonalization of L-tensor(degrees**2) of RBG no.", symbol, group,
                 symmetric(l, Vardex_Constants::Deg2_Per_Rad2_8_F), listing_unit, summary_unit, summary);
  if (summary) vx::rt::write(summary_unit, "(a)", "");
}

// The offset is P = M v, with M the group rotation and v the atom's local vector. Columns 1 to 3
// are the derivatives of M times v, columns 4 to 6 are M times the derivatives of v. The full
// set-up must have run for the group, since the fast one does not fill Rot_M and the dM matrices.
// A group or atom number out of range gives a zero matrix.
void Rigid_Atom_Jacobian_Typed(int group, int atom, vx::rt::FMat<float, 3, 6>& j) {
  j = vx::rt::FMat<float, 3, 6>{};
  if (group < 1 || group > Max_Groups || atom < 1 || atom > Vardex_Dimensions::NATS) return;
  const Rigid_Group_Record& gr = Group(group);
  const Rigid_Atom_Record& ra = Atom(atom);
  V3<float> v{};
  ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi, v);
  const V3<float> d1 = detail::Times(gr.dM_dTheta, v), d2 = detail::Times(gr.dM_dPhi, v),
                  d3 = detail::Times(gr.dM_dChi, v);
  for (int i = 1; i <= 3; ++i) {
    j(i, 1) = d1(i);
    j(i, 2) = d2(i);
    j(i, 3) = d3(i);
  }
  // The derivative of the local vector by the atom's own three coordinates in its coordinate type. A type the
  // set-up does not read leaves the atom where an earlier set-up put it: its coordinates do not move it.
  M3<float> dv{};
  const RD::Control_Atom_Record& a = RD::Atoms(atom);
  const float r = ra.Sph_R, st = std::sin(ra.Sph_Theta), ct = std::cos(ra.Sph_Theta);
  const float sp = std::sin(ra.Sph_Phi), cp = std::cos(ra.Sph_Phi);
  switch (a.Mag) {
    case 0:
      // Spherical r, theta, phi, one column each. At r = 1.5, theta = pi/2, phi = 0 the columns
      // are (1, 0, 0), (0, 0, -1.5) and (0, 1.5, 0). At theta = 0 the phi column vanishes, since
      // phi then moves nothing.
      dv = M3<float>{st * cp, st * sp, ct, r * ct * cp, r * ct * sp, -r * st, -r * st * sp, r * st * cp, 0.0f};
      break;
    case 1:
      // Cartesian coordinates are the local vector itself, so the derivative is the unit matrix.
      dv = M3<float>{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
      break;
    case 2: {
      // Cylindrical radius, angle and height, taken from the atom's own slots and not from the
      // spherical values. The angle is in radians: at radius 2 and angle 0 its column is (0, 2,
      // 0).
      const float rho = a.Val(RD::atom::Rigid_R), ph = a.Val(RD::atom::Rigid_The);
      const float c = std::cos(ph), s = std::sin(ph);
      dv = M3<float>{c, s, 0.0f, -rho * s, rho * c, 0.0f, 0.0f, 0.0f, 1.0f};
      break;
    }
    default:
      break;
  }
  const M3<float> jm = detail::Times(gr.Rot_M, dv);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) j(i, 3 + k) = jm(i, k);
}

// Builds a frame at a: e1 points to b, n is the normal of the plane of a, b, c, and m lies in that
// plane on the side of c. With a at the origin, b = (1, 0, 0), c = (1, 1, 0), distance 1 and bond
// angle 90, torsion 0 gives (0, 1, 0) and torsion 90 gives (0, 0, 1).
void Zmatrix_Point(const V3<float>& dat, V3<float>& p, const V3<float>& a, const V3<float>& b, const V3<float>& c) {
  V3<float> ab{}, bc{};
  for (int k = 1; k <= 3; ++k) {
    ab(k) = b(k) - a(k);
    bc(k) = c(k) - b(k);
  }
  auto unit = [](V3<float> v) {
    const float n = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
    // A zero vector is returned unchanged instead of being divided by 0. When a, b and c lie
    // exactly in line, n and m are therefore zero and the point falls on the line through a and b.
    if (n > 0.0f)
      for (int k = 1; k <= 3; ++k) v(k) /= n;
    return v;
  };
  auto cross = [](const V3<float>& u, const V3<float>& w) {
    return V3<float>{u(2) * w(3) - u(3) * w(2), u(3) * w(1) - u(1) * w(3), u(1) * w(2) - u(2) * w(1)};
  };
  const V3<float> e1 = unit(ab);
  const V3<float> n = unit(cross(ab, bc));
  const V3<float> m = cross(n, e1);
  const float c1 = orvl_math_general::cosd(dat(2));
  const float c2 = orvl_math_general::cosd(dat(3));
  const float s1 = std::sqrt(std::fabs(1.0f - c1 * c1));
  // This is s1 times the size of the torsion's sine, got from the cosines. fabs keeps a tiny
  // negative rounding error out of the square root.
  float s3 = std::sqrt(std::fabs(1.0f - c1 * c1 - c2 * c2 * s1 * s1));
  // The root has lost the sign, so it comes from dat(3) itself; this holds for torsions from -180
  // to 180 degrees. In the example above, -90 gives (0, 0, -1).
  if (dat(3) < 0.0f) s3 = -s3;
  const float d = dat(1);
  for (int k = 1; k <= 3; ++k) p(k) = a(k) + d * c1 * e1(k) + d * s1 * c2 * m(k) + d * s3 * n(k);
}

}  // namespace Vardex_Rigid_Body
