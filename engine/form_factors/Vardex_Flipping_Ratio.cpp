/*
 * Computes the flipping ratio R = I+ / I- of a reflection, with or without extinction, and in a
 * refinement adds its derivatives to DERIV. A second entry gives the magnetic structure factor
 * alone, as modulus and phase. Both first fill the operator list for the reflection, then let
 * atom_sums add up each atom over those operators. The ratio kernel combines the atom sums into
 * F_N and F_M, forms the two intensities with their partials, and applies the chain rule last. The
 * operators, atom terms and buffers live in one thread-local work area that the next call
 * overwrites.
 */
#include "form_factors/Vardex_Flipping_Ratio.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "form_factors/Vardex_Magnetic_Form_Factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Functions.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Vardex_Flipping_Ratio {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace SD = Vardex_Scattering_Data;
namespace SX = Vardex_Sxtal_Data;
namespace FF = Vardex_Form_Factor;
namespace MX = Vardex_Magnetic_Form_Factors;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
namespace FE = Vardex_Front_End;
namespace A = Vardex_Run_Data::atom;
namespace S = Vardex_Run_Data::slot;
using vx::rt::M3;
using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Two_Pi_F;

constexpr int F0 = A::Form_First;
constexpr int NP = Vardex_Dimensions::NAT_P;
constexpr int Jl_Slots = 4;  // FF1..FF4 of an MPOL atom

// One flag for each kind of warning, shared by all reflections: the first case is reported, and
// later ones stay silent until Reset_Flipping_Ratio_Warnings clears the flags.
bool Warned_No_Species = false, Warned_No_Model = false, Warned_Undefined = false;

void warn_once(bool& done, const std::string& text) {
  if (done) return;
  done = true;
  FE::Write_Line(text);
}

// The rotations of the standard table as reals, signed numbers -36..36 (0: none).
struct Rotations {
  std::array<bool, 73> Has{};
  std::array<M3<float>, 73> R{};
};
// Built once, on the first call. Number n sits at index n + 36, so -5 is at 31 and holds the
// matrix of 5 with its signs changed; index 36 stays marked as absent.
const Rotations& rotations() {
  static const Rotations t = [] {
    Rotations r;
    for (int n = -36; n <= 36; ++n) {
      const int idx = std::abs(n);
      if (idx < 1) continue;
      r.Has[static_cast<size_t>(n + 36)] = true;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          r.R[static_cast<size_t>(n + 36)](i, j) =
              static_cast<float>((n < 0 ? -1 : 1) * CS::Standard_Rotations(idx, i, j));
    }
    return r;
  }();
  return t;
}

// One operator of the phase at the reflection: h R, h . t and the Cartesian rotation C R C^-1.
struct Operator {
  V3<float> hr{};
  float ht = 0.0f;
  M3<float> Rc{};
};

// The comparison is exact on purpose of the memo in operators: the smallest change of a cell
// matrix must rebuild the Cartesian rotations, and a NaN counts as different.
bool same(const M3<float>& a, const M3<float>& b) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

// Fills ops for one reflection. Operators whose rotation number is 0 or outside the table are left
// out, so ops can be shorter than n_ops and its index is not the operator number of the phase.
void operators(const RD::Phase_Record& ph, int n_ops, const V3<float>& h, std::vector<Operator>& ops) {
  ops.clear();
  const Rotations& rt = rotations();
  const M3<float>& C = ph.Cell->Cr_Orth_cel;
  const M3<float>& Ci = ph.Cell->Orth_Cr_cel;
  // The Cartesian rotations depend on the cell and the operators only: kept while both stay, which they do over
  // the reflections of a set.
  struct Cartesian_Memo {
    M3<float> C{}, Ci{};
    std::vector<int> Rot;
    std::vector<M3<float>> Rc;
  };
  thread_local Cartesian_Memo memo;
  thread_local std::vector<int> rot;
  rot.clear();
  for (int k = 1; k <= std::min(n_ops, Vardex_Dimensions::N_EQ); ++k) {
    const int n = ph.Op(k).Rot;
    if (n >= -36 && n <= 36 && rt.Has[static_cast<size_t>(n + 36)]) rot.push_back(k);
  }
  // The memo is keyed by the two cell matrices and the sequence of rotation numbers. Translations
  // are not part of the key because they do not enter Rc; they are used afresh below in ht.
  bool kept = same(C, memo.C) && same(Ci, memo.Ci) && rot.size() == memo.Rot.size();
  for (size_t i = 0; kept && i < rot.size(); ++i) kept = ph.Op(rot[i]).Rot == memo.Rot[i];
  if (!kept) {
    memo.C = C, memo.Ci = Ci;
    memo.Rot.clear();
    memo.Rc.clear();
    for (const int k : rot) {
      const M3<float>& R = rt.R[static_cast<size_t>(ph.Op(k).Rot + 36)];
      // The product is formed in two steps, t = R C^-1 and then rc = C t.
      M3<float> t{}, rc{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) t(i, j) = R(i, 1) * Ci(1, j) + R(i, 2) * Ci(2, j) + R(i, 3) * Ci(3, j);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) rc(i, j) = C(i, 1) * t(1, j) + C(i, 2) * t(2, j) + C(i, 3) * t(3, j);
      memo.Rot.push_back(ph.Op(k).Rot);
      memo.Rc.push_back(rc);
    }
  }
  for (size_t i = 0; i < rot.size(); ++i) {
    const RD::Operator_Record& op = ph.Op(rot[i]);
    const M3<float>& R = rt.R[static_cast<size_t>(op.Rot + 36)];
    Operator o;
    // h multiplies R from the left, as a row vector. With h = (1, 2, 3) and a rotation with the
    // diagonal -1, -1, 1 the result is (-1, -2, 3).
    for (int j = 1; j <= 3; ++j) o.hr(j) = h(1) * R(1, j) + h(2) * R(2, j) + h(3) * R(3, j);
    o.ht = h(1) * op.Tr(1) + h(2) * op.Tr(2) + h(3) * op.Tr(3);
    o.Rc = memo.Rc[i];
    ops.push_back(o);
  }
}

// The direction of the scattering vector in the local axes of the atom that the operator carries: taken back to
// the original atom (the transpose of the Cartesian rotation), then into its axes (the transpose of the
// local-to-Cartesian matrix of the set-up).
V3<float> local_direction(const Operator& o, const V3<float>& u, const M3<float>* axes) {
  V3<float> w{};
  // The summation runs over the first index of Rc, which applies the transpose; for a rotation
  // this is the inverse. Without axes the Cartesian direction is returned.
  for (int i = 1; i <= 3; ++i) w(i) = o.Rc(1, i) * u(1) + o.Rc(2, i) * u(2) + o.Rc(3, i) * u(3);
  if (axes == nullptr) return w;
  V3<float> v{};
  for (int i = 1; i <= 3; ++i) v(i) = (*axes)(1, i) * w(1) + (*axes)(2, i) * w(2) + (*axes)(3, i) * w(3);
  return v;
}

bool has_betas(const RD::Control_Atom_Record& a) {
  for (int j = A::Beta_First; j <= A::Beta_Last; ++j)
    if (a.Val(j) != 0.0f) return true;
  return false;
}

// The rotated indices hr carry the symmetry, so the betas of the original atom serve for each of
// its images. Mixed terms count twice. With Beta11 = 0.01, the other betas 0 and hr = (2, 0, 0)
// the factor is exp(-0.04), about 0.961.
float temperature(const RD::Control_Atom_Record& a, const V3<float>& hr) {
  const auto& v = a.Val;
  if (!has_betas(a)) return 1.0f;
  return std::exp(-(v(A::Beta11) * hr(1) * hr(1) + v(A::Beta22) * hr(2) * hr(2) + v(A::Beta33) * hr(3) * hr(3) +
                    2.0f * v(A::Beta12) * hr(1) * hr(2) + 2.0f * v(A::Beta13) * hr(1) * hr(3) +
                    2.0f * v(A::Beta23) * hr(2) * hr(3)));
}

// A null result means that the atom has no orbital object of its own, and local_direction then
// stays in Cartesian axes. The pointer refers to the run data and is not owned here.
const M3<float>* model_axes(const RD::Control_Atom_Record& a) {
  return a.Spc >= 1 && a.Spc <= RD::N_OBJECTS ? &RD::Orbitals(a.Spc).Matrix : nullptr;
}

// The phase angle of (a, b): for cen 1 in [0, 2 pi), else 0 or pi by the sign of a.
float phase_angle(int cen, float a, float b) {
  const float m2 = a * a + b * b;
  if (cen != 1) return a >= 0.0f ? 0.0f : Pi_F;
  if (m2 < 1e-6f) return 0.0f;
  // The arcsine covers only -pi/2 to pi/2, so the sign of a chooses the half plane. For (-1, 1) it
  // gives pi/4, which becomes 3 pi/4; for (1, -1) it gives -pi/4, which becomes 7 pi/4.
  float psi = std::asin(std::clamp(b / std::sqrt(m2), -1.0f, 1.0f));
  if (a < 0.0f) psi = Pi_F - psi;
  if (psi < 0.0f) psi += Two_Pi_F;
  return psi;
}

// The reciprocal unit vector; (0, 0, 0) has none and gives the null direction (the spherical average).
V3<float> unit_vector(const V3<float>& h, const ORVL_Cell_Metrics::Cell_Type& cell) {
  if (h(1) == 0.0f && h(2) == 0.0f && h(3) == 0.0f) return V3<float>{};
  return RU::Reciprocal_Unit_Vector(h, cell);
}

// The bounds of ICOD stand for those of GAM, FF, ASFA, BSFA and FHASEN too: the callers index
// these arrays after this one test, so they must cover the same reflections and patterns.
bool index_ok(int refl, int pattern) {
  return D::ICOD.allocated() && refl >= D::ICOD.lbound(1) && refl <= D::ICOD.ubound(1) &&
         pattern >= D::ICOD.lbound(2) && pattern <= D::ICOD.ubound(2);
}

// A reflection outside REFS reads as 0. The values j and pattern must already be in range.
float stored(int refl, int j, int pattern) {
  return D::REFS.allocated() && refl >= D::REFS.lbound(1) && refl <= D::REFS.ubound(1) ? D::REFS(refl, j, pattern)
                                                                                          : 0.0f;
}

// Adds to the sum for parameter n, since several atoms or slots can share one parameter. A number
// outside the refined range is ignored, and a value that is not finite is dropped so that it
// cannot spoil the whole sum.
void add_deriv(int n, float value) {
  if (n >= 1 && n <= RD::Run.N_Refined && n >= D::DERIV.lbound() && n <= D::DERIV.ubound() && std::isfinite(value))
    D::DERIV(n) += value;
}

}  // namespace

void Reset_Flipping_Ratio_Warnings() { Warned_No_Species = Warned_No_Model = Warned_Undefined = false; }

// Gives the extinction factors for the three intensities I++, I+- and the part q2 (1 - q2)
// |F_M|^2, with their derivatives by the extinction parameters in dy_plus, dy_minus and dy_mag.
// dy_df holds their derivatives by A_M and B_M in pairs: 1 and 2 for y_plus, 3 and 4 for y_minus,
// 5 and 6 for y_mag. A_M and B_M must already include the scale.
void Flipping_Ratio_Extinction(int pattern, int refl, int phase, const V3<float>& h, float s2, float an, float bn,
                               float am, float bm, float& y_plus, float& y_minus, float& y_mag,
                               FVec<float, 6>& dy_plus, FVec<float, 6>& dy_minus, FVec<float, 6>& dy_mag,
                               FVec<float, 6>& dy_df) {
  // The outputs are set first, so the early return below means no extinction: factors of 1 and
  // zero derivatives.
  dy_plus.fill(0.0f);
  dy_minus.fill(0.0f);
  dy_mag.fill(0.0f);
  dy_df.fill(0.0f);
  y_plus = y_minus = y_mag = 1.0f;
  const SX::Intensity_Set_Header& hd = SX::Set_Header(phase, pattern);
  const int model = RD::Phase(phase).Ext_Model;
  // The sum of the absolute indices is rounded, so indices that add up to less than 0.5, such as
  // (0, 0, 0.3), are treated like (0, 0, 0).
  if (std::lround(std::fabs(h(1)) + std::fabs(h(2)) + std::fabs(h(3))) == 0 || std::abs(hd.iPow) >= 2 || model < 1 ||
      model > 4)
    return;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const float q2 = index_ok(refl, pattern) ? D::GAM(refl, pattern) : 0.0f;
  const float lambda = hd.Lambda;
  // s2 is (sin theta / lambda)^2, so sth is sin theta and s2t is sin 2 theta. With lambda = 1 and
  // s2 = 0.25 they are 0.5 and about 0.866, and c is about 0.00115. The lower limits keep the
  // roots real, and c becomes 0 when sin 2 theta is 0.
  const float sth = lambda * std::sqrt(std::max(s2, 0.0f));
  const float s2t = 2.0f * sth * std::sqrt(std::max(0.0f, 1.0f - sth * sth));
  const float c = s2t > 0.0f ? lambda * lambda * lambda * 0.001f / s2t : 0.0f;
  const float n2 = an * an + bn * bn, m2 = am * am + bm * bm, x = an * am + bn * bm;
  // The cross term x, the scalar product of F_N and F_M, has opposite signs in the two
  // intensities, while the third one holds no nuclear part and no interference.
  const float i_plus = n2 + q2 * (m2 + 2.0f * x), i_minus = n2 + q2 * (m2 - 2.0f * x), i3 = q2 * (1.0f - q2) * m2;
  // dI/dA_M and dI/dB_M of the three intensities.
  const std::array<float, 3> dia{2.0f * q2 * (an + am), 2.0f * q2 * (am - an), 2.0f * q2 * (1.0f - q2) * am};
  const std::array<float, 3> dib{2.0f * q2 * (bn + bm), 2.0f * q2 * (bm - bn), 2.0f * q2 * (1.0f - q2) * bm};
  const std::array<float, 3> in{i_plus, i_minus, i3};
  std::array<float*, 3> y{&y_plus, &y_minus, &y_mag};
  std::array<FVec<float, 6>*, 3> dy{&dy_plus, &dy_minus, &dy_mag};
  const auto& val = pp.Val;
  for (size_t k = 0; k < 3; ++k) {
    float dydi = 0.0f;
    if (model == 1) {
      const float g = val(S::Ext_First);
      const float yk = 1.0f / std::sqrt(1.0f + g * c * in[k]);
      *y[k] = yk;
      (*dy[k])(1) = -0.5f * c * in[k] * yk * yk * yk;
      dydi = -0.5f * g * c * yk * yk * yk;
    } else if (model == 2 || model == 3) {
      // The order matters, as the code below reads the entries by number: geo(2) is lambda / sin 2
      // theta and divides r, and geo(3) and geo(4) are the second and third stored values. The
      // small lower limit avoids a division by zero.
      const Vardex_Intensity_Corrections::Extinction_Coefficients geo{stored(refl, 1, pattern), lambda / std::max(s2t, 1e-30f),
                                                                      stored(refl, 2, pattern), stored(refl, 3, pattern)};
      const float r = val(S::Ext_First), g = val(S::Ext_First + 1);
      float yk = 1.0f, dr = 0.0f, dg = 0.0f;
      // The derivatives are requested as a pair when either parameter is refined; otherwise null
      // pointers tell the routine that none are wanted.
      const bool refined = pp.Num(S::Ext_First) != 0 || pp.Num(S::Ext_First + 1) != 0;
      Vardex_Intensity_Corrections::Extinction_Becker_Coppens(in[k], geo, r, g, model - 1, yk, refined ? &dr : nullptr,
                                                             refined ? &dg : nullptr);
      *y[k] = yk;
      if (refined) (*dy[k])(1) = dr, (*dy[k])(2) = dg;
      // The dependence of y on the intensity, through x = T I h b / 1.5, so that dR/dF_M is that of R as computed.
      const float hh = 1.5f * r / geo(2);
      // b does not depend on the intensity, so x is proportional to it and dxdi is a constant
      // slope. The two models differ here only in the form of b.
      float b = 0.0f;
      if (model == 2) b = 1.0f / std::sqrt(1.0f + hh * hh / (2.0f * g * g));
      else b = 1.0f / (1.0f + hh / (1.5f * g));
      const float dxdi = geo(1) * hh * b / 1.5f;
      const float xx = dxdi * in[k], bx = 1.0f + geo(4) * xx;
      // This is the derivative of y = (1 + 2x + A x^2 / (1 + B x))^(-1/2), with A = geo(3) and B =
      // geo(4). It must stay consistent with the y that Extinction_Becker_Coppens returns.
      const float dydx = -yk * yk * yk * (1.0f + geo(3) * xx * (2.0f + geo(4) * xx) / (2.0f * bx * bx));
      // With r and g both 0 the quotient in b is not a number; the slope is then taken as 0 so
      // that it does not reach the derivatives of R.
      dydi = std::isfinite(dydx * dxdi) ? dydx * dxdi : 0.0f;
    } else {
      // The six parameters form a quadratic form in the indices, in the order hh, kk, ll, hk, hl,
      // kl. For h = (1, 2, 0) the products are 1, 4, 0, 2, 0, 0. Each product is also the factor
      // in the derivative by its own parameter.
      const std::array<float, 6> e{h(1) * h(1), h(2) * h(2), h(3) * h(3), h(1) * h(2), h(1) * h(3), h(2) * h(3)};
      float G = 0.0f;
      for (int j = 0; j < 6; ++j) G += val(S::Ext_First + j) * e[static_cast<size_t>(j)];
      const float f = s2 > 0.0f ? c / (4.0f * s2) : 0.0f;
      const float yk = 1.0f / std::sqrt(1.0f + G * f * in[k]);
      *y[k] = yk;
      for (int j = 1; j <= 6; ++j) (*dy[k])(j) = -0.5f * yk * yk * yk * f * in[k] * e[static_cast<size_t>(j - 1)];
      dydi = -0.5f * yk * yk * yk * G * f;
    }
    // Chain rule through the intensity: k = 0 fills entries 1 and 2, k = 1 fills 3 and 4, and k =
    // 2 fills 5 and 6.
    dy_df(static_cast<int>(2 * k + 1)) = dydi * dia[k];
    dy_df(static_cast<int>(2 * k + 2)) = dydi * dib[k];
  }
}

namespace {

// The sums of one atom: the nuclear and magnetic operator sums, its weights and, during a refinement, the
// derivatives of its magnetic weight and of its magnetic sums by the form-factor slots 19..64.
struct Atom_Terms {
  // C and S mark sums with the cosine and the sine of the operator phase, r and i the real and
  // imaginary form factor; a leading M marks the magnetic sums. m1 and m2 are the real and
  // imaginary magnetic weight, which includes occupancy and isotropic damping.
  float Cr = 0.0f, Ci = 0.0f, Sr = 0.0f, Si = 0.0f;
  float MCr = 0.0f, MCi = 0.0f, MSr = 0.0f, MSi = 0.0f;
  float m1 = 0.0f, m2 = 0.0f;
  bool Derivatives = false;
  // Index 0 is slot F0. dm1 and dm2 are derivatives of m1 and m2. K1 and K2 are the cosine sums of
  // the real and imaginary form-factor derivatives, K3 and K4 the sine sums.
  std::array<float, NP - F0 + 1> dm1{}, dm2{}, K1{}, K2{}, K3{}, K4{};
  // Cleared for the next reflection; the slot arrays are read only with derivatives.
  void reset(bool deriv) {
    Cr = Ci = Sr = Si = MCr = MCi = MSr = MSi = m1 = m2 = 0.0f;
    Derivatives = false;
    if (deriv)
      for (auto* v : {&dm1, &dm2, &K1, &K2, &K3, &K4}) v->fill(0.0f);
  }
};

// Buffers that keep their capacity from one reflection to the next, to avoid new allocations.
// Their contents are valid within one call of a kernel only.
struct Work {
  std::vector<Operator> Ops;
  std::vector<Atom_Terms> Atoms;
  MX::Harmonic_Form Form;
  std::vector<float> Phi, Cos, Sin;
  MX::Slot_Derivatives dre{}, dim{};
};
thread_local Work W;

void warn_no_model(const RD::Control_Atom_Record& at) {
  warn_once(Warned_No_Model, " => Warning: magnetic atom " + at.Atom.trimmed() +
                                 " has no form-factor model (DIPO, QUAD, HXAP, DISP, MULT or MPOL): it adds nothing to F_M");
}

// The magnetic operator sums of one atom (and the nuclear ones when nuclear is set), the per-atom part of both
// kernels. With derivatives the form factors come with their slot derivatives.
void atom_sums(int pattern, int phase, int a, int cen, float s2, const V3<float>& u, bool nuclear, bool deriv,
               Atom_Terms& t) {
  // The sign of the species number decides the path: negative numbers are form-factor objects,
  // positive ones ordinary species. The callers leave out 0.
  const RD::Control_Atom_Record& at = RD::Atoms(a);
  const std::string_view typ = at.Typ.view();
  const int s = SD::Atom_Species(a, pattern);
  const bool model = MX::Is_Model_Atom(typ);
  const bool mpol = typ == "MPOL";
  float jre = 0.0f, jim = 0.0f;
  // Filled by the form-factor routines before they are read.
  MX::Slot_Derivatives& dre = W.dre;
  MX::Slot_Derivatives& dim = W.dim;
  if (s < 0 && mpol) {
    // For MPOL the radial part does not depend on the direction, so it is computed once here as
    // the weight jre, jim; the operator loop then only adds phases.
    const int t_sp = std::abs(SD::Atom_Mag_Species(a, pattern));
    if (deriv) {
      MX::Jl_Form_Factor(pattern, t_sp, a, s2, jre, jim, &dre, &dim);
      // FF1..FF4 are the only slots of the <jl> model; the others stay as cleared.
      for (int j = F0; j < F0 + Jl_Slots; ++j) t.dm1[static_cast<size_t>(j - F0)] = dre(j), t.dm2[static_cast<size_t>(j - F0)] = dim(j);
    } else {
      MX::Jl_Form_Factor_Value(pattern, t_sp, a, s2, jre, jim);
    }
  } else if (s > 0 && SD::Atom_Mag_Species(a, pattern) != 0) {
    // jre and jim stay 0 here, so the magnetic weight of the atom is 0 while its nuclear sums are
    // still formed.
    warn_no_model(at);
  } else if (s < 0) {
    // The weight is 1 because the form factor of such an object enters operator by operator,
    // through Fr and Fi.
    jre = 1.0f;
    if (!model) warn_no_model(at);
  }
  const M3<float>* axes = model ? model_axes(at) : nullptr;
  const bool per_op = s < 0 && MX::Has_Model_Routine(typ);
  const int slots = MX::Model_Slot_Count(typ);
  t.Derivatives = deriv && per_op;
  // A model with a linear form in the harmonics is built once for the reflection: each operator then only evaluates
  // the harmonics of its direction, summed with the phase factors; the coefficients are applied after the loop.
  MX::Harmonic_Form& form = W.Form;
  // When no such form is available the result is false, and the loop below calls the model routine
  // for each operator instead.
  const bool by_form = per_op && MX::Multipole_Harmonic_Form(pattern, a, s2, deriv, form);
  const size_t nt = by_form ? form.Terms.size() : 0;
  // The harmonics of each term summed over the operators, yc with the cosine and ys with the sine.
  // The unused tail stays 0.
  std::array<float, MX::Max_Form_Terms> yc{}, ys{};
  // The phases of every operator at once, through the vector cosine and sine (the C library's values).
  const size_t n_ops = W.Ops.size();
  // The sines are preset to 0, as they count only for cen 1.
  W.Phi.resize(n_ops), W.Cos.resize(n_ops), W.Sin.assign(n_ops, 0.0f);
  for (size_t k = 0; k < n_ops; ++k) {
    const Operator& o = W.Ops[k];
    // h . (R x + t) equals (h R) . x + h . t, so the original position serves for all operators
    // and only hr and ht change.
    W.Phi[k] = Two_Pi_F * (at.Val(A::X) * o.hr(1) + at.Val(A::Y) * o.hr(2) + at.Val(A::Z) * o.hr(3) + o.ht);
  }
  ORVL_Vector_Functions::Cos_Sin(static_cast<int>(n_ops), W.Phi.data(), W.Cos.data(), W.Sin.data(), cen == 1);
  const bool betas = has_betas(at);
  for (size_t op = 0; op < n_ops; ++op) {
    const Operator& o = W.Ops[op];
    const float tk = betas ? temperature(at, o.hr) : 1.0f;
    // The damping goes into both factors here, so the sums below need no further temperature term
    // except the isotropic one.
    const float cp = tk * W.Cos[op], sp = cen == 1 ? tk * W.Sin[op] : 0.0f;
    if (nuclear) {
      float fr = 1.0f, fi = 0.0f;
      // The option gives (1, 0) to the magnetic model keywords: only other objects need the call.
      if (s < 0 && !model && !mpol) FF::Form_Factor_Option(pattern, phase, s, a, s2, o.hr, fr, fi);
      t.Cr += fr * cp, t.Ci += fi * cp, t.Sr += fr * sp, t.Si += fi * sp;
    }
    if (by_form) {
      // The direct sums at the end of the loop body are skipped; the block after the loop fills
      // them from yc and ys.
      MX::Add_Form_Harmonics(form, local_direction(o, u, axes), cp, sp, yc.data(), ys.data());
      continue;
    }
    // An MPOL object starts from 1, so its sums are purely geometric and jre, jim supply the form
    // factor. Other atoms start from 0 and add nothing unless a model routine sets Fr and Fi.
    float Fr = mpol && s < 0 ? 1.0f : 0.0f, Fi = 0.0f;
    if (per_op) {
      const V3<float> v = local_direction(o, u, axes);
      if (deriv) MX::Multipole_Form_Factor(pattern, a, s2, v, Fr, Fi, &dre, &dim);
      else MX::Model_Form_Factor(pattern, a, s2, v, Fr, Fi);
      if (deriv)
        for (int j = F0; j < F0 + slots; ++j) {
          const size_t k = static_cast<size_t>(j - F0);
          // The derivatives get the same phase factors as the form factor itself, so K1 to K4 are
          // the slot derivatives of MCr, MCi, MSr and MSi, in the order K1, K2, K3, K4.
          t.K1[k] += dre(j) * cp, t.K3[k] += dre(j) * sp, t.K2[k] += dim(j) * cp, t.K4[k] += dim(j) * sp;
        }
    }
    t.MCr += Fr * cp, t.MCi += Fi * cp, t.MSr += Fr * sp, t.MSi += Fi * sp;
  }
  if (by_form) {
    for (size_t k = 0; k < nt; ++k) {
      const MX::Harmonic_Term& h = form.Terms[k];
      // Exchanging the two summations is allowed because the coefficients Re and Im are the same
      // for all operators.
      t.MCr += h.Re * yc[k], t.MCi += h.Im * yc[k], t.MSr += h.Re * ys[k], t.MSi += h.Im * ys[k];
    }
    if (deriv)
      for (const MX::Slot_Term& d : form.Slots) {
        // One slot may appear in several terms, so the contributions are added up and not
        // assigned.
        const size_t k = static_cast<size_t>(d.Slot - F0), j = static_cast<size_t>(d.Term);
        t.K1[k] += d.Re * yc[j], t.K3[k] += d.Re * ys[j], t.K2[k] += d.Im * yc[j], t.K4[k] += d.Im * ys[j];
      }
  }
  // With Biso = 0.5 and s2 = 0.25 the damping is exp(-0.125), about 0.882.
  const float tiso = std::exp(-at.Val(A::Biso) * s2);
  const float w = at.Val(A::Occ) * tiso;
  t.m1 = jre * w;
  t.m2 = jim * w;
  // Only dm1 and dm2 take the weight w. K1 to K4 stay without it, because they are multiplied by
  // m1 and m2 later, which already contain it.
  if (deriv)
    for (size_t k = 0; k < static_cast<size_t>(Jl_Slots); ++k) t.dm1[k] *= w, t.dm2[k] *= w;
}

}  // namespace

// Works in three stages: the sums of all atoms, the two intensities with their partials, and the
// derivatives of R. r is 1 from the start, so a pattern or phase out of range gives a neutral
// ratio; parts is then left as the caller passed it.
void Strf_Nuclear_Magnetic_Sx(int pattern, int refl, int phase, int n_ops, int nat, int first, int cen,
                              const V3<float>& h, float s2, float& r, Flipping_Ratio_Parts* parts) {
  r = 1.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  first = std::clamp(first, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - first);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // All the derivative work depends on this flag, from the slot arrays in atom_sums to the last
  // loop.
  const bool deriv = RD::Run.N_Refined != 0 && std::abs(RD::Run.Cry) < 2 && D::DERIV.allocated();
  // With a nuclear structure factor from the file the nuclear sums are not formed, and A_N and B_N
  // are replaced after the atom loop by the stored values 5 and 6.
  const bool from_file = SX::Nuclear_SF != 0;
  operators(ph, n_ops, h, W.Ops);
  const V3<float> u = unit_vector(h, ph.Cell);
  W.Atoms.resize(static_cast<size_t>(nat));
  // The reset must cover atoms that the loop below skips: their terms are read again in the
  // derivative loop and must be 0, not those of the previous reflection.
  for (Atom_Terms& t : W.Atoms) t.reset(deriv);
  float an = 0.0f, bn = 0.0f, am = 0.0f, bm = 0.0f;
  for (int i = 1; i <= nat; ++i) {
    const int a = first + i;
    Atom_Terms& t = W.Atoms[static_cast<size_t>(i - 1)];
    const int s = SD::Atom_Species(a, pattern);
    if (s == 0) {
      warn_once(Warned_No_Species, " => Warning: atom " + RD::Atoms(a).Atom.trimmed() +
                                       " has no scattering species: it adds nothing to the flipping ratio");
      continue;
    }
    atom_sums(pattern, phase, a, cen, s2, u, !from_file, deriv, t);
    const int k = std::abs(s);
    const float tiso = std::exp(-RD::Atoms(a).Val(A::Biso) * s2);
    const float w1 = SD::Species_Fp(k, pattern) * RD::Atoms(a).Val(A::Occ) * tiso;
    const float w2 = SD::Species_Fpp(k, pattern) * RD::Atoms(a).Val(A::Occ) * tiso;
    // Real and imaginary parts of (w1 + i w2) times ((Cr - Si) + i (Sr + Ci)). The magnetic lines
    // below have the same structure with m1 and m2 as weights.
    an += w1 * (t.Cr - t.Si) - w2 * (t.Sr + t.Ci);
    bn += w2 * (t.Cr - t.Si) + w1 * (t.Sr + t.Ci);
    am += t.m1 * (t.MCr - t.MSi) - t.m2 * (t.MSr + t.MCi);
    bm += t.m2 * (t.MCr - t.MSi) + t.m1 * (t.MSr + t.MCi);
  }
  const bool inside = index_ok(refl, pattern);
  if (from_file) an = stored(refl, 5, pattern), bn = stored(refl, 6, pattern);
  // The sign of the stored code is ignored. Codes 1 to 5 are the slot numbers themselves, while 6
  // has its slot elsewhere; with another code, or a reflection outside the arrays, the scale is 0
  // and F_M vanishes.
  const int code = inside ? std::abs(D::ICOD(refl, pattern)) : 0;
  int scale_slot = 0;
  if (code >= 1 && code <= 5) scale_slot = code;
  else if (code == 6) scale_slot = S::Sc(6);
  float scale = 0.0f;
  if (scale_slot != 0) scale = pp.Val(scale_slot);
  else
    ORVL_Console_Messages::Print_Error_Report(
        "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", 6);
  // The scale multiplies the magnetic amplitude and not the nuclear one, so it changes R and does
  // not cancel. The partials by A_M and B_M below refer to the scaled values.
  am *= scale;
  bm *= scale;
  const float m2 = am * am + bm * bm;
  const float fc = static_cast<float>(cen);
  if (inside) {
    // FF receives |F_M|^2 after scaling and without the factor cen, whereas the nuclear parts are
    // stored with it.
    D::FF(refl, pattern) = m2;
    D::ASFA(refl, pattern) = fc * an;
    D::BSFA(refl, pattern) = fc * bn;
    D::FHASEN(refl, pattern) = phase_angle(cen, am, bm);
  }
  const float q2 = inside ? D::GAM(refl, pattern) : 0.0f;
  const float pplus = SX::Polarp, pminus = SX::Polarm;
  const float n2 = an * an + bn * bn, x = an * am + bn * bm;
  float yp = 1.0f, ym = 1.0f, y3 = 1.0f;
  FVec<float, 6> dyp{}, dym{}, dy3{}, dydf{};
  float ip = 0.0f, im = 0.0f;
  // Partials of I+ and I- by A_M, B_M, y++, y+- and y3.
  float dip_a = 0.0f, dip_b = 0.0f, dim_a = 0.0f, dim_b = 0.0f;
  float dip_yp = 0.0f, dip_ym = 0.0f, dip_y3 = 0.0f, dim_yp = 0.0f, dim_ym = 0.0f, dim_y3 = 0.0f;
  if (ph.Ext_Model == 0) {
    ip = n2 + q2 * m2 + 2.0f * pplus * q2 * x;
    im = n2 + q2 * m2 - 2.0f * pminus * q2 * x;
    dip_a = 2.0f * q2 * am + 2.0f * pplus * q2 * an;
    dip_b = 2.0f * q2 * bm + 2.0f * pplus * q2 * bn;
    dim_a = 2.0f * q2 * am - 2.0f * pminus * q2 * an;
    dim_b = 2.0f * q2 * bm - 2.0f * pminus * q2 * bn;
  } else {
    // y++, y+- and y3 must be known before the mixtures below. When all three are 1, ep and em are
    // 1, dp is pplus, dm is -pminus, and nq + z equals n2 + q2 m2, so the result agrees with the
    // branch without extinction.
    Flipping_Ratio_Extinction(pattern, refl, phase, h, s2, an, bn, am, bm, yp, ym, y3, dyp, dym, dy3, dydf);
    const float ep = (yp * (1.0f + pplus) + ym * (1.0f - pplus)) / 2.0f;
    const float dp = (yp * (1.0f + pplus) - ym * (1.0f - pplus)) / 2.0f;
    const float em = (yp * (1.0f - pminus) + ym * (1.0f + pminus)) / 2.0f;
    const float dm = (yp * (1.0f - pminus) - ym * (1.0f + pminus)) / 2.0f;
    const float z = q2 * (1.0f - q2) * m2;
    const float nq = n2 + q2 * q2 * m2;
    ip = nq * ep + 2.0f * q2 * x * dp + y3 * z;
    im = nq * em + 2.0f * q2 * x * dm + y3 * z;
    // d/dy of E+, D+, E-, D-.
    const float ep_p = (1.0f + pplus) / 2.0f, ep_m = (1.0f - pplus) / 2.0f;
    const float em_p = (1.0f - pminus) / 2.0f, em_m = (1.0f + pminus) / 2.0f;
    dip_yp = nq * ep_p + 2.0f * q2 * x * ep_p;
    // y+- enters ep with a plus and dp with a minus, so its interference term changes sign against
    // the line above.
    dip_ym = nq * ep_m - 2.0f * q2 * x * ep_m;
    dim_yp = nq * em_p + 2.0f * q2 * x * em_p;
    dim_ym = nq * em_m - 2.0f * q2 * x * em_m;
    dip_y3 = dim_y3 = z;
    // These partials hold the extinction factors fixed; their own change with F_M is added at the
    // end of the block.
    const float dz_a = 2.0f * q2 * (1.0f - q2) * am, dz_b = 2.0f * q2 * (1.0f - q2) * bm;
    const float dnq_a = 2.0f * q2 * q2 * am, dnq_b = 2.0f * q2 * q2 * bm;
    dip_a = dnq_a * ep + 2.0f * q2 * an * dp + y3 * dz_a;
    dip_b = dnq_b * ep + 2.0f * q2 * bn * dp + y3 * dz_b;
    dim_a = dnq_a * em + 2.0f * q2 * an * dm + y3 * dz_a;
    dim_b = dnq_b * em + 2.0f * q2 * bn * dm + y3 * dz_b;
    // The extinction factors move with F_M too.
    dip_a += dip_yp * dydf(1) + dip_ym * dydf(3) + dip_y3 * dydf(5);
    dip_b += dip_yp * dydf(2) + dip_ym * dydf(4) + dip_y3 * dydf(6);
    dim_a += dim_yp * dydf(1) + dim_ym * dydf(3) + dim_y3 * dydf(5);
    dim_b += dim_yp * dydf(2) + dim_ym * dydf(4) + dim_y3 * dydf(6);
  }
  Flipping_Ratio_Parts out;
  // The parts are filled before the test of I-, so a caller also receives the amplitudes and
  // intensities of an undefined reflection.
  out.A_N = an, out.B_N = bn, out.A_M = am, out.B_M = bm;
  out.Phase = phase_angle(cen, am, bm);
  out.I_Plus = ip, out.I_Minus = im;
  // A vanishing I- leaves the ratio undefined: the reflection is flagged, and nothing infinite goes further.
  if (!(std::fabs(im) >= FLT_MIN) || !std::isfinite(ip)) {
    // The condition is written as a negation so that an I- that is not a number is caught too. The
    // return below also keeps this reflection out of DERIV.
    out.Undefined = true;
    warn_once(Warned_Undefined, " => Warning: flipping ratio undefined (I- = 0) for reflection " +
                                    std::to_string(refl) + " of pattern " + std::to_string(pattern) + "; R = 1 taken");
    r = 1.0f;
    if (parts != nullptr) *parts = out;
    return;
  }
  r = ip / im;
  if (parts != nullptr) *parts = out;
  if (!deriv) return;
  // Quotient rule for R = I+ / I-, with the already computed r in place of I+ / I-.
  const auto dR = [&](float dplus, float dminus) { return (dplus - r * dminus) / im; };
  const float dr_a = dR(dip_a, dim_a), dr_b = dR(dip_b, dim_b);
  // Only the sign of the code's multiplier is applied to a derivative, not its size.
  const auto sigma = [](float code_value) { return multiplier(code_value) < 0.0f ? -1.0f : 1.0f; };
  // F_M is proportional to the scale, so its derivative is F_M / scale. The lower limit on the
  // scale keeps this division from blowing up.
  if (scale_slot != 0 && pp.Num(scale_slot) != 0 && scale > 1e-4f)
    add_deriv(pp.Num(scale_slot), sigma(pp.Code(scale_slot)) * (am / scale * dr_a + bm / scale * dr_b));
  if (ph.Ext_Model != 0) {
    const float dr_yp = dR(dip_yp, dim_yp), dr_ym = dR(dip_ym, dim_ym), dr_y3 = dR(dip_y3, dim_y3);
    for (int j = 1; j <= 6; ++j) {
      const int slot = S::Ext_First + j - 1;
      if (pp.Num(slot) == 0) continue;
      // dyp, dym and dy3 hold the derivatives at fixed F_M. Entries that the chosen model does not
      // use were set to 0, so the loop can run over all six.
      add_deriv(pp.Num(slot), sigma(pp.Code(slot)) * (dr_yp * dyp(j) + dr_ym * dym(j) + dr_y3 * dy3(j)));
    }
  }
  for (int i = 1; i <= nat; ++i) {
    const int a = first + i;
    const RD::Control_Atom_Record& at = RD::Atoms(a);
    if (at.N_t < 4) continue;
    // Still the sums of the first loop: nothing between the two loops may change W.Atoms or the
    // atom order.
    const Atom_Terms& t = W.Atoms[static_cast<size_t>(i - 1)];
    // Beyond the slots of the atom's model (FF1..FF4 of MPOL) every term above is 0.
    const std::string_view typ = at.Typ.view();
    // A model without slots gives last = F0 - 1, and the loop below does not run.
    const int last = typ == "MPOL" ? F0 + Jl_Slots - 1 : F0 + MX::Model_Slot_Count(typ) - 1;
    for (int p = F0; p <= std::min(last, NP); ++p) {
      const int n = at.Num(p);
      if (n == 0) continue;
      const size_t k = static_cast<size_t>(p - F0);
      // kc is the slot derivative of MCr - MSi and ks that of MSr + MCi, the two combinations that
      // make up A_M and B_M.
      const float kc = t.K1[k] - t.K4[k], ks = t.K3[k] + t.K2[k];
      // Product rule over the weight and the sums. The scale appears here because the atom terms
      // are unscaled, while dr_a and dr_b refer to the scaled F_M.
      const float da = scale * (t.dm1[k] * (t.MCr - t.MSi) - t.dm2[k] * (t.MSr + t.MCi) + t.m1 * kc - t.m2 * ks);
      const float db = scale * (t.dm2[k] * (t.MCr - t.MSi) + t.dm1[k] * (t.MSr + t.MCi) + t.m2 * kc + t.m1 * ks);
      add_deriv(n, sigma(at.Code(p)) * (dr_a * da + dr_b * db));
    }
  }
}

// Sums the magnetic part only, without the refined scale, extinction or derivatives. The outputs
// are cleared first, so indices out of range return zeros.
void Spin_Density_Structure_Factor(int pattern, int phase, int n_ops, int nat, int first, int cen,
                                   const V3<float>& h, float s2, FVec<float, 2>& f_polar, FVec<float, 2>* f_ab) {
  f_polar.fill(0.0f);
  if (f_ab != nullptr) f_ab->fill(0.0f);
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  first = std::clamp(first, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - first);
  const RD::Phase_Record& ph = RD::Phase(phase);
  operators(ph, n_ops, h, W.Ops);
  const V3<float> u = unit_vector(h, ph.Cell);
  float a_sum = 0.0f, b_sum = 0.0f;
  for (int i = 1; i <= nat; ++i) {
    const int a = first + i;
    // Only the objects (negative species) carry a magnetic form factor.
    if (SD::Atom_Species(a, pattern) >= 0) continue;
    // A fresh local object starts from zero and leaves W.Atoms alone; W.Ops and the phase buffers
    // are still shared with the other kernel.
    Atom_Terms t;
    atom_sums(pattern, phase, a, cen, s2, u, false, false, t);
    a_sum += t.m1 * (t.MCr - t.MSi) - t.m2 * (t.MSr + t.MCi);
    b_sum += t.m2 * (t.MCr - t.MSi) + t.m1 * (t.MSr + t.MCi);
  }
  // Here the sums are multiplied up by centring and cen: a count of 2 with cen 2 gives 4. A
  // centring count below 1 is taken as 1 so that the sums are not wiped out.
  const float g = static_cast<float>(std::max(1, ph.SpG.Centring_Count) * cen);
  a_sum *= g;
  b_sum *= g;
  f_polar(1) = std::sqrt(a_sum * a_sum + b_sum * b_sum);
  // The modulus uses both parts in each case, but for cen other than 1 the phase follows the sign
  // of a_sum alone.
  f_polar(2) = phase_angle(cen, a_sum, b_sum);
  if (f_ab != nullptr) (*f_ab)(1) = a_sum, (*f_ab)(2) = b_sum;
}

}  // namespace Vardex_Flipping_Ratio
