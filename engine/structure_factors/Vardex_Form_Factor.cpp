// Form factors of scattering objects: the harmonic density, the shells, spheres and dispersion terms, and the
// oriented shapes with the copies of their parameters kept for a cycle.
#include "structure_factors/Vardex_Form_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Harmonics.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Form_Factor_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

// Computes the complex scattering factor of an atom, fr + i fi, with optional derivative rows
// indexed by atom parameter slot. Object_Form_Factor sums harmonics times Bessel functions;
// Form_Factor_Option picks a formula by the atom's keyword. Both first store the point value 1 +
// 0i and clear the rows, so an early return means a point scatterer. Oriented shapes go through
// Oriented_Shape_Of, which takes a copy of the parameters at the first call after Start_Cycle and
// hands the same copy out until the next cycle. Those copies live in the shared V, whose
// Generation moves whenever they are taken or dropped.
struct Vardex_Form_Factor::Form_Factor_Access {
  static constexpr Form_Factor_Variables& Values = Form_Factor_Store::Values;
};
namespace {
auto& V = Vardex_Form_Factor::Form_Factor_Access::Values;
}

namespace Vardex_Form_Factor {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace SD = Vardex_Scattering_Data;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;
using vx::rt::Text;

namespace {

// The object parameters of an atom: the radius (or first dimension), the scale (or second), the first
// harmonic coefficient, the dimensions of the shapes, their orientation and contrasts.
constexpr int Radius = RD::atom::Form_First;
constexpr int Scale = Radius + 1;
// The same slot has two readings: SPHE takes it as the profile selector, the harmonic density as
// its first coefficient.
constexpr int Profile = Radius + 2;
constexpr int First_Coefficient = Radius + 2;
constexpr int Dim_First = Radius;
// A harmonic density with 12 terms fills slots up to Radius + 13 and so runs over the angles and
// contrasts below. The two uses do not meet, because that density takes its orientation from the
// object's matrix.
constexpr int Phi = Radius + 7;
constexpr int Theta = Radius + 8;
constexpr int Chi = Radius + 9;
constexpr int Contrast_First = Radius + 10;
constexpr int Max_Terms = 12;

constexpr double Four_Pi = 4.0 * Vardex_Constants::Pi;
constexpr double Two_Sqrt_Pi = 3.5449077018110320546;  // 2 sqrt(pi)

// Derivatives are formed during a refinement of the phase's structure by the least squares.
bool derivatives_wanted(int phase) {
  return RD::Run.N_Refined != 0 && std::abs(RD::Run.Cry) < 2 && !RD::is_true(RD::Phase(phase).Fixed_Structure);
}

double dbl(float v) { return static_cast<double>(v); }

// A parameter counts as refined when its Num entry is non-zero.
bool refined(const RD::Control_Atom_Record& at, int slot) { return at.Num(slot) != 0; }

// The species factor of the object's chemical species (slot ks) with f', the electron factor by the Mott-Bethe
// relation, and its f''.
void object_species(int pattern, int phase, int ks, float s2, double& fx, double& fpp) {
  // Both outputs are set before the range test, so a species slot outside 1..N_SPE gives a factor
  // of zero. Callers pass -k, hence a k of zero or above ends here too.
  fx = 0.0;
  fpp = 0.0;
  if (ks < 1 || ks > D::N_SPE) return;
  for (int i = 0; i < 4; ++i)
    fx += dbl(SD::Species_Coef(2 * i + 1, ks, pattern)) * std::exp(-dbl(SD::Species_Coef(2 * i + 2, ks, pattern)) * dbl(s2));
  fx += dbl(SD::Species_Coef(9, ks, pattern));
  fx += dbl(SD::Species_Fp(ks, pattern));
  fpp = dbl(SD::Species_Fpp(ks, pattern));
  // The relation divides by s2, so it is left out at s2 = 0. The bracket uses fx with the constant
  // term and f' already added, which is why this step comes last.
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4 && s2 > 0.0f)
    fx = 0.023934 * (dbl(SD::Species_Coef(11, ks, pattern)) - fx) / dbl(s2);
}

// The Cartesian scattering vector of the indices in the phase's frame (length 1/d).
V3<double> cartesian(int phase, const V3<float>& h) {
  const auto& m = RD::Phase_Setup_Values(phase).Orth_Cr_T;
  V3<double> q{};
  for (int i = 1; i <= 3; ++i)
    q(i) = dbl(m(i, 1)) * dbl(h(1)) + dbl(m(i, 2)) * dbl(h(2)) + dbl(m(i, 3)) * dbl(h(3));
  return q;
}

// Accepts a null pointer, since callers may ask for the factor without derivatives.
void zero(FVec<float, 64>* d) {
  if (d) *d = FVec<float, 64>{};
}

// Powers of i, repeating every four orders: l = 6 gives index 2, that is -1. The index must not be
// negative, so orders are raised to at least 0 before use.
const std::complex<double> I_Power[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

}  // namespace

void Reset_Form_Factor_Variables() {
  // The counter survives the reset and moves on: a caller that cached frames at generation 7 then
  // sees 8. Falling back to 0 could let it match an old number and keep stale values.
  const unsigned g = V.Generation;
  V = Form_Factor_Variables{};
  V.Generation = g + 1;
}

void Start_Cycle(int cycle) {
  // Repeated calls for the same cycle must not drop the copies, or each would be rebuilt and
  // listed again.
  if (cycle == V.Frame_Cycle) return;
  V.Frame_Cycle = cycle;
  ++V.Generation;
  // Only the mark is cleared. Atom and N_Frames stay, so an object gets its old entry back when it
  // is next refreshed.
  for (int i = 1; i <= N_Object_Frames; ++i) V.Object_Frame(i).Initialised = 0;
}

int Object_Frame_Index(int atom) {
  // Entries are 1-based and filled without gaps, which leaves 0 free to mean "not found".
  for (int i = 1; i <= V.N_Frames; ++i)
    if (V.Object_Frame(i).Atom == atom) return i;
  return 0;
}

// With x = QR and S = sum of i^l c Y j_l(x) over the terms, the result is (F + iG) S, where F
// carries the real species factor and G its f''. The assignments to fr and fi are that product
// written out in real and imaginary parts.
void Object_Form_Factor(int pattern, int phase, int k, int atom, float s2, const V3<float>& h, float& fr, float& fi,
                        FVec<float, 64>* dfr, FVec<float, 64>* dfi) {
  fr = 1.0f;
  fi = 0.0f;
  zero(dfr);
  zero(dfi);
  if (atom < 1 || atom > D::NATS) return;
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  const int spc = at.Spc;
  if (spc < 1 || spc > RD::N_OBJECTS) return;
  const RD::SASH_Object& obj = RD::SASH(spc);
  double fx = 0.0, fpp = 0.0;
  object_species(pattern, phase, -k, s2, fx, fpp);
  const double A = at.Val(Scale), R = at.Val(Radius);
  const double F = Two_Sqrt_Pi * A * fx, G = Two_Sqrt_Pi * A * fpp;

  // The direction of the scattering vector in the object's frame; a frame of zeros is the unit matrix.
  const V3<double> q = cartesian(phase, h);
  const double len = std::sqrt(q(1) * q(1) + q(2) * q(2) + q(3) * q(3));
  V3<float> u{};
  // Without a direction u stays zero, which avoids a division by zero length.
  if (len > 0.0) {
    bool any = false;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) any |= obj.Matrix(i, j) != 0.0f;
    for (int i = 1; i <= 3; ++i) {
      double s = 0.0;
      for (int j = 1; j <= 3; ++j) s += (any ? dbl(obj.Matrix(i, j)) : (i == j ? 1.0 : 0.0)) * q(j) / len;
      u(i) = static_cast<float>(s);
    }
  }
  const bool ylmp = vx::rt::same(vx::rt::lower(obj.Type.trimmed()), "ylmp");
  // The clamp protects Y, which holds Max_Terms entries counted from 1, and bounds the coefficient
  // slots read.
  const int n = std::clamp(obj.N_Terms, 0, Max_Terms);
  int lmax = 0;
  // One Bessel series up to the highest order serves all terms; a negative order counts as 0.
  for (int t = 1; t <= n; ++t) lmax = std::max(lmax, std::max(obj.Terms(1, t), 0));

  // s2 is (sin theta / lambda)^2, so Q = 4 pi sin theta / lambda: s2 = 0.01 gives Q = 1.257.
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  const double x = Q * R;
  // Work arrays kept per thread, so that calls can reuse them without sharing them between
  // threads.
  thread_local vx::rt::Vec<double> sj, dj;
  int nm = 0;
  ORVL_Harmonics::Spherical_Bessel_Series(lmax, x, nm, sj, dj);

  double Y[Max_Terms + 1] = {};
  std::complex<double> S = 0.0, Dl = 0.0;
  for (int t = 1; t <= n; ++t) {
    const int l = std::max(obj.Terms(1, t), 0);
    Y[t] = ylmp ? ORVL_Harmonics::Real_Spherical_Harmonic(l, obj.Terms(2, t), obj.Terms(3, t), u)
                : ORVL_Harmonics::Cubic_Harmonic(l, obj.Terms(2, t), u);
    // The series may stop at an order nm below lmax; orders beyond it count as zero and are never
    // read from the arrays.
    const double jl = l <= nm ? sj(l) : 0.0, djl = l <= nm ? dj(l) : 0.0;
    const double c = at.Val(First_Coefficient + t - 1);
    S += I_Power[l % 4] * (c * Y[t] * jl);
    // Dl is the slope of S in x, not in R; the radius row supplies the missing factor Q = dx/dR.
    Dl += I_Power[l % 4] * (c * Y[t] * djl);
  }
  fr = static_cast<float>(F * S.real() - G * S.imag());
  fi = static_cast<float>(G * S.real() + F * S.imag());
  // Both arrays are needed: if either is null, neither is filled beyond the zeros set at the
  // start.
  if (!dfr || !dfi || !derivatives_wanted(phase)) return;
  if (refined(at, Radius)) {
    (*dfr)(Radius) = static_cast<float>(Q * (F * Dl.real() - G * Dl.imag()));
    (*dfi)(Radius) = static_cast<float>(Q * (G * Dl.real() + F * Dl.imag()));
  }
  // The scale's row without a division by the scale, so that it holds at A = 0 too.
  if (refined(at, Scale)) {
    (*dfr)(Scale) = static_cast<float>(Two_Sqrt_Pi * (fx * S.real() - fpp * S.imag()));
    (*dfi)(Scale) = static_cast<float>(Two_Sqrt_Pi * (fpp * S.real() + fx * S.imag()));
  }
  // S is linear in each coefficient, so its row is the term without c, multiplied by F + iG. For l
  // = 1 the power is i, giving -G yj in the real row and F yj in the imaginary one.
  for (int t = 1; t <= n; ++t) {
    const int slot = First_Coefficient + t - 1;
    if (!refined(at, slot)) continue;
    const int l = std::max(obj.Terms(1, t), 0);
    const double yj = Y[t] * (l <= nm ? sj(l) : 0.0);
    const std::complex<double> ip = I_Power[l % 4];
    (*dfr)(slot) = static_cast<float>(yj * (F * ip.real() - G * ip.imag()));
    (*dfi)(slot) = static_cast<float>(yj * (G * ip.real() + F * ip.imag()));
  }
}

void Init_Object_Frame(int atom, std::string_view keyword) {
  if (!V.Banner_Written) {
    V.Banner_Written = true;
    vx::rt::write(Listing_Unit, "(/,33X,A,/,/,15X,A,/,15X,A,/)", "Form factor option",
                  "Oriented scattering objects: parameters taken afresh at every cycle   ",
                  std::string(52, '='));
  }
  int e = Object_Frame_Index(atom);
  if (e == 0) {
    // Fatal_Stop may come back, so the function leaves without an entry and Oriented_Shape_Of then
    // returns nullptr.
    if (V.N_Frames >= N_Object_Frames) {
      Text<132> line;
      line = vx::rt::sformat("(A,I3)", " => Number of objects greater than the maximum:", N_Object_Frames);
      FE::Write_Line(line.view());
      FE::Fatal_Stop(" Too many form factors ", 1);
      return;
    }
    // The record is cleared before its atom is set, so nothing from an earlier use of the entry
    // remains.
    e = ++V.N_Frames;
    V.Object_Frame(e) = Object_Frame_Record{};
    V.Object_Frame(e).Atom = atom;
  }
  Object_Frame_Record& f = V.Object_Frame(e);
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  f.Initialised = 1;
  // Tells callers holding values from the frames that they must read them again.
  ++V.Generation;
  f.Phi = at.Val(Phi);
  f.Theta = at.Val(Theta);
  f.Chi = at.Val(Chi);
  for (int i = 1; i <= 6; ++i) f.Dim(i) = at.Val(Dim_First + i - 1);
  // The fourth dimension slot is also the axial ratio: Dim(4) and Eps hold the same number, and
  // the spheroid's derivative in Eps returns to that slot.
  f.Eps = at.Val(Dim_First + 3);
  for (int i = 1; i <= 3; ++i) f.Contrast(i) = at.Val(Contrast_First + i - 1);
  double R[3][3];
  Oriented_Shape& sh = f.Shape;
  detail::Rotation(f.Phi, f.Theta, f.Chi, R, sh.dR);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      f.R(3 * i + j + 1) = static_cast<float>(R[i][j]);
      // The matrix is widened back from its rounded copy, so the double and single precision paths
      // turn vectors by the same numbers. Storage is row by row: i = 1, j = 2 goes to element 6.
      sh.R[i][j] = dbl(f.R(3 * i + j + 1));
    }
  sh.Kind = detail::Shape_Kind(keyword);
  for (int i = 0; i < 6; ++i) sh.Dim[i] = dbl(f.Dim(i + 1));
  sh.Eps = dbl(f.Eps);
  for (int i = 0; i < 3; ++i) sh.Rho[i] = dbl(f.Contrast(i + 1));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sh.Rf[i][j] = f.R(3 * i + j + 1);
  for (int i = 0; i < 6; ++i) sh.Dimf[i] = f.Dim(i + 1);
  sh.Epsf = f.Eps;
  for (int i = 0; i < 3; ++i) sh.Rhof[i] = f.Contrast(i + 1);
  // Must follow the lines that set Kind, Dim and Rho, from which the table is built. Spheroids and
  // cylinders get one; boxes have none.
  detail::Fill_Radial_Table(sh);
  const std::string label = at.Atom.str();
  const float x = at.Val(RD::atom::X), y = at.Val(RD::atom::Y), z = at.Val(RD::atom::Z);
  if (keyword.starts_with("ELLI"))
    vx::rt::write(Listing_Unit,
                  "(/,' ==> ',A,'    ',3F8.5,/,'       R1=',F6.3,'   R2=',F6.3,'   R3=',F6.3,'   Exc.=',F7.3,/,"
                  "'       Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'       D.sh1.=',F8.3,'   D.sh2=',F8.3,"
                  "'   D.sh3=',F8.3)",
                  label, x, y, z, f.Dim(1), f.Dim(2), f.Dim(3), f.Dim(4), f.Theta, f.Phi, f.Chi, f.Contrast(1),
                  f.Contrast(2), f.Contrast(3));
  else if (keyword.starts_with("CYLI"))
    vx::rt::write(Listing_Unit,
                  "(/,' ==> ',A,'    ',3F8.5,/,'         Rint.=',F7.3,'   Rext.=',F7.3,'   Height=',F7.3,/,"
                  "'         Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
                  label, x, y, z, f.Dim(1), f.Dim(2), f.Dim(3), f.Theta, f.Phi, f.Chi, f.Contrast(1), f.Contrast(2));
  else if (keyword.starts_with("PARA"))
    vx::rt::write(Listing_Unit,
                  "(/,' ==> ',A,'    ',3F8.5,/,'         XL1=',F6.3,'   YL1=',F6.3,'   ZL1=',F6.3,/,"
                  "'         XL2=',F6.3,'   YL2=',F6.3,'   ZL2=',F6.3,/,'         Th.=',F6.3,'   Phi=',F6.3,"
                  "'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
                  label, x, y, z, f.Dim(1), f.Dim(2), f.Dim(3), f.Dim(4), f.Dim(5), f.Dim(6), f.Theta, f.Phi, f.Chi,
                  f.Contrast(1), f.Contrast(2));
}

void Form_Factor_Option(int pattern, int phase, int k, int atom, float s2, const V3<float>& h, float& fr, float& fi,
                        FVec<float, 64>* dfr, FVec<float, 64>* dfi) {
  fr = 1.0f;
  fi = 0.0f;
  zero(dfr);
  zero(dfi);
  if (atom < 1 || atom > D::NATS) return;
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  const std::string_view key = at.Typ.view();
  const bool want = dfr && dfi && derivatives_wanted(phase);
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  // Stores a derivative only if rows are wanted and the slot is refined. Testing want first also
  // keeps a null array from being dereferenced.
  auto row = [&](FVec<float, 64>* d, int slot, double value) {
    if (want && refined(at, slot)) (*d)(slot) = static_cast<float>(value);
  };

  if (key.starts_with("SPHS")) {
    // A shell of A atoms: the dispersion term scatters from the same shell as the rest of the factor.
    double fx = 0.0, fpp = 0.0;
    object_species(pattern, phase, -k, s2, fx, fpp);
    const double R = at.Val(Radius), A = at.Val(Scale);
    const detail::Radial s = detail::sinc(Q * R);
    fr = static_cast<float>(fx * A * s.V);
    fi = static_cast<float>(fpp * A * s.V);
    // The radial functions give slopes in x = QR, so each radius row carries a factor Q.
    row(dfr, Radius, fx * A * Q * s.D);
    row(dfi, Radius, fpp * A * Q * s.D);
    row(dfr, Scale, fx * s.V);
    row(dfi, Scale, fpp * s.V);
    return;
  }
  if (key.starts_with("ANOM")) {
    const int ks = -k;
    // The atom's own first two parameters serve as f' and f'' here, in place of the tabulated pair
    // used by object_species. Each adds directly to fr or fi, so its derivative is 1.
    double f = at.Val(Radius);
    if (ks >= 1 && ks <= D::N_SPE) {
      for (int i = 0; i < 4; ++i)
        f += dbl(SD::Species_Coef(2 * i + 1, ks, pattern)) * std::exp(-dbl(SD::Species_Coef(2 * i + 2, ks, pattern)) * dbl(s2));
      f += dbl(SD::Species_Coef(9, ks, pattern));
    }
    fr = static_cast<float>(f);
    fi = at.Val(Scale);
    row(dfr, Radius, 1.0);
    row(dfi, Scale, 1.0);
    return;
  }
  // This test comes before SPHE and the shapes, so a keyword matching entry 9 or later never
  // reaches them.
  for (int kw = 9; kw <= SD::N_Form_Keywords; ++kw)
    if (vx::rt::same(key, SD::Form_Factor_Keywords(kw).view())) return;  // a point: fr = 1, fi = 0
  if (key.starts_with("SPHE")) {
    const double R = at.Val(Radius), A = at.Val(Scale);
    // The clamp comes before the cast because converting a float beyond the range of int is
    // undefined. The cast truncates, so 1.9 selects profile 1; values other than 1 and 2 leave a
    // point.
    const int profile = static_cast<int>(std::clamp(at.Val(Profile), -1.0e6f, 1.0e6f));
    if (profile != 1 && profile != 2) return;
    const detail::Radial s = profile == 1 ? detail::sphere(Q * R) : detail::profile2(Q * R);
    fr = static_cast<float>(A * s.V);
    row(dfr, Radius, A * Q * s.D);
    row(dfr, Scale, s.V);
    return;
  }

  // The oriented shapes: the copy of this cycle.
  const Oriented_Shape* sh = Oriented_Shape_Of(atom, key);
  if (!sh) return;
  const V3<double> qc = cartesian(phase, h);
  const double qv[3] = {qc(1), qc(2), qc(3)};
  const bool rows = want && (std::abs(RD::Run.Cry) < 2 ? RD::Run.N_Refined : 0) != 0;
  FVec<float, 12> g{};
  // Without rows the value comes from the single precision route, which can use the radial table.
  // With rows, value and derivatives come together from the double precision sums. Kind 0 takes
  // neither and keeps fr = 1.
  if (sh->Kind != 0 && !rows) {
    const float qf[3] = {static_cast<float>(qv[0]), static_cast<float>(qv[1]), static_cast<float>(qv[2])};
    float n[3];
    bool axis = false;
    Scattering_Vector(qf, static_cast<float>(Q), n, axis);
    Oriented_Shape_Value(*sh, n, fr);
  }
  if (sh->Kind != 0 && rows) Oriented_Shape_Factor(*sh, qv, Q, true, fr, g);
  if (!rows) return;
  (*dfr)(Phi) = g(1);
  (*dfr)(Theta) = g(2);
  (*dfr)(Chi) = g(3);
  // g holds the angles in 1-3, the dimensions in 4-9 and the contrasts in 10-12. These rows are
  // stored whether or not the slot is refined; dfi stays zero because the shapes' factor is real.
  for (int i = 0; i < 6; ++i) (*dfr)(Dim_First + i) = g(4 + i);
  for (int i = 0; i < 3; ++i) (*dfr)(Contrast_First + i) = g(10 + i);
}

// The pointer leads into the fixed array of frames, so adding another object does not move it. A
// later cycle refreshes the shape in place, changing what a kept pointer shows.
const Oriented_Shape* Oriented_Shape_Of(int atom, std::string_view keyword) {
  int e = Object_Frame_Index(atom);
  if (e == 0 || V.Object_Frame(e).Initialised == 0) {
    Init_Object_Frame(atom, keyword);
    e = Object_Frame_Index(atom);
    if (e == 0 || V.Object_Frame(e).Initialised == 0) return nullptr;
  }
  return &V.Object_Frame(e).Shape;
}

}  // namespace Vardex_Form_Factor
