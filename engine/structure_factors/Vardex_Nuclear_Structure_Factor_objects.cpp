// The nuclear structure factor of a phase that holds form-factor objects: every atom and operator takes its own
// complex factor. The reflection's operator terms and every atom's phase cosines and sines are formed once, an
// object whose factor does not turn is taken once per reflection, and an oriented object's values at all
// operators in one pass, in single precision; with derivatives the double-precision shapes give the exact rows
// of the squared modulus.
#include <algorithm>
#include <cmath>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "math/ORVL_Vector_Functions.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Phase_Angle.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Nuclear_Structure_Factor::detail {

using vx::rt::FVec;
using vx::rt::V3;

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace FF = Vardex_Form_Factor;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Two_Pi_F;

constexpr int N_Slots = 64;
constexpr double Four_Pi = 4.0 * Vardex_Constants::Pi;
// The orientation angles and contrasts among the object's parameters.
constexpr int Phi = RD::atom::Form_First + 7, Theta = Phi + 1, Chi = Phi + 2, Contrast_First = Phi + 3;

// The eight sums of the squared modulus and their slopes.
struct Sums {
  float a = 0, q = 0, e = 0, d = 0, p = 0, b = 0, c = 0, g = 0;
};

// f and f'' of a plain species (1 and 0 for an object or none).
void species_factor(int pattern, int phase, int k, float s2, float& f, float& fpp) {
  f = 1.0f;
  fpp = 0.0f;
  if (k <= 0 || k > D::N_SPE) return;
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0) {
    float fi = 1.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    f = fi + SD::Species_Fp(k, pattern);
    fpp = SD::Species_Fpp(k, pattern);
    return;
  }
  float fx = 0.0f;
  for (int i = 0; i < 4; ++i) fx += SD::Species_Coef(2 * i + 1, k, pattern) * std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
  fx += SD::Species_Coef(9, k, pattern);
  f = fx + SD::Species_Fp(k, pattern);
  fpp = SD::Species_Fpp(k, pattern);
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4) f = 0.023934f * (SD::Species_Coef(11, k, pattern) - f) / s2;
}

int refined_number(const RD::Control_Atom_Record& at, int k) {
  const int n = at.Num(k);
  if (n <= 0 || n > RD::Run.N_Refined || n > D::DERIV.ubound() || n < D::DERIV.lbound()) return 0;
  return n;
}

// Per atom: the operator sums Ar, Ai, Br, Bi and, with derivatives, their rows for every slot.
struct Atom_Sums {
  float Ar = 0, Ai = 0, Br = 0, Bi = 0, P = 0, Q = 0, Pf = 0, Qf = 0;
  float RAr[N_Slots + 1] = {}, RAi[N_Slots + 1] = {}, RBr[N_Slots + 1] = {}, RBi[N_Slots + 1] = {};
};

// What a reflection's operator gives every atom: the turned indices, their products for the betas, the
// translation's phase and the Cartesian scattering vector the oriented shapes read.
struct Operator_Term {
  bool Used = false;
  V3<float> hr{};
  float u[6] = {};
  float Shift = 0.0f;
  double qc[3] = {};
  float Unit[3] = {};  // the direction of the scattering vector
  bool No_Direction = true;
};

// The reflection's operator terms, kept between calls so that the sums allocate nothing; beside them the
// directions of the turned vectors, and the factors of one object at every operator.
std::vector<Operator_Term> Ops;
std::vector<float> Units;
std::vector<unsigned char> No_Direction;

void operator_terms(int phase, int nsym, const V3<float>& h) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const auto& m = RD::Phase_Setup_Values(phase).Orth_Cr_T;
  if (Ops.size() < static_cast<size_t>(nsym + 1)) {
    Ops.resize(static_cast<size_t>(nsym + 1));
    Units.resize(3 * static_cast<size_t>(nsym + 1));
    No_Direction.resize(static_cast<size_t>(nsym + 1));
  }
  for (int o = 1; o <= nsym; ++o) {
    Operator_Term& t = Ops[static_cast<size_t>(o)];
    const RD::Operator_Record& op = ph.Op(o);
    const int idx = std::abs(op.Rot);
    t.Used = idx >= 1 && idx <= 36;
    No_Direction[static_cast<size_t>(o)] = 1;
    if (!t.Used) continue;
    const float sg = op.Rot < 0 ? -1.0f : 1.0f;
    V3<float>& hr = t.hr;
    for (int i = 1; i <= 3; ++i)
      hr(i) = sg * (h(1) * static_cast<float>(CS::Standard_Rotations(idx, 1, i)) +
                    h(2) * static_cast<float>(CS::Standard_Rotations(idx, 2, i)) +
                    h(3) * static_cast<float>(CS::Standard_Rotations(idx, 3, i)));
    const float u[6] = {hr(1) * hr(1), hr(2) * hr(2), hr(3) * hr(3), hr(1) * hr(2), hr(1) * hr(3), hr(2) * hr(3)};
    std::copy(u, u + 6, t.u);
    t.Shift = h(1) * op.Tr(1) + h(2) * op.Tr(2) + h(3) * op.Tr(3);
    for (int i = 1; i <= 3; ++i)
      t.qc[i - 1] = static_cast<double>(m(i, 1)) * static_cast<double>(hr(1)) +
                    static_cast<double>(m(i, 2)) * static_cast<double>(hr(2)) +
                    static_cast<double>(m(i, 3)) * static_cast<double>(hr(3));
    float qcf[3];
    for (int i = 1; i <= 3; ++i) qcf[i - 1] = m(i, 1) * hr(1) + m(i, 2) * hr(2) + m(i, 3) * hr(3);
    FF::Scattering_Vector(qcf, 1.0f, t.Unit, t.No_Direction);
    std::copy(t.Unit, t.Unit + 3, Units.begin() + 3 * o);
    No_Direction[static_cast<size_t>(o)] = t.No_Direction ? 1 : 0;
  }
}

// How an object's factor varies: with the direction of the vector (harmonic densities, oriented shapes) or
// with s2 alone (shells, spheres, dispersion terms, and the keywords that scatter as points).
enum class Factor_Kind { Point, Isotropic, Harmonic, Oriented };

// Each atom's kind and shape, which hold for a cycle: read again only when the frames move on or another phase
// is summed.
struct Atom_Kind {
  int Species = 0;
  Factor_Kind Kind = Factor_Kind::Point;
  const FF::Oriented_Shape* Shape = nullptr;
};
std::vector<Atom_Kind> Kinds;
struct Kinds_Key {
  unsigned Generation = 0;
  int Pattern = 0, Offset = -1, Nat = 0;
  bool operator==(const Kinds_Key&) const = default;
};
Kinds_Key Kinds_Held;

void atom_kinds(int pattern, int nat, int offset) {
  const Kinds_Key key{FF::Form_Factor_Store::View.Generation, pattern, offset, nat};
  if (key == Kinds_Held && Kinds.size() >= static_cast<size_t>(nat)) {
    // A set-up between two calls may give an atom another species: that atom is read again.
    bool same = true;
    for (int j = 0; j < nat && same; ++j) same = Kinds[static_cast<size_t>(j)].Species == SD::Atom_Species(offset + j + 1, pattern);
    if (same) return;
  }
  if (Kinds.size() < static_cast<size_t>(nat)) Kinds.resize(static_cast<size_t>(nat));
  for (int j = 0; j < nat; ++j) {
    const int a = offset + j + 1;
    const RD::Control_Atom_Record& at = RD::Atoms(a);
    Atom_Kind& kd = Kinds[static_cast<size_t>(j)];
    kd = Atom_Kind{};
    kd.Species = SD::Atom_Species(a, pattern);
    if (kd.Species >= 0) continue;
    if (vx::rt::same(at.Typ.view(), "SASH")) {
      kd.Kind = Factor_Kind::Harmonic;
    } else if ((kd.Shape = FF::Oriented_Shape_Of(a, at.Typ.view())) != nullptr && kd.Shape->Kind != 0) {
      kd.Kind = Factor_Kind::Oriented;
    } else {
      kd.Kind = Factor_Kind::Isotropic;
      kd.Shape = nullptr;
    }
  }
  // Taking a frame's copy moves the generation: the key is read after it.
  Kinds_Held = Kinds_Key{FF::Form_Factor_Store::View.Generation, pattern, offset, nat};
}

// The values of every oriented object at every operator at modulus Q, in one pass (atom j's at operator o in
// Factors[j * Factor_Stride + o]).
std::vector<float> Factors;
std::vector<FF::Shape_Job> Jobs;
int Factor_Stride = 0;

int first_operator(const RD::Control_Atom_Record& at) { return at.In != 0 && at.Fin != 0 ? std::max(at.In, 1) : 1; }
int last_operator(const RD::Control_Atom_Record& at, int nsym) {
  return at.In != 0 && at.Fin != 0 ? std::min(at.Fin, D::N_EQ) : nsym;
}

// With rows, an object with rows of its own takes the double-precision shapes atom by atom instead.
void shape_values(int nsym, int nops, int nat, int offset, float Q, bool rows) {
  Factor_Stride = nops + 1;
  const size_t n = static_cast<size_t>(nat) * static_cast<size_t>(Factor_Stride);
  if (Factors.size() < n) Factors.resize(n);
  Jobs.clear();
  for (int j = 0; j < nat; ++j) {
    if (Kinds[static_cast<size_t>(j)].Kind != Factor_Kind::Oriented) continue;
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j + 1);
    const int first = first_operator(at), last = last_operator(at, nsym);
    if (first > last || (rows && at.N_t > 1)) continue;
    Jobs.push_back({Kinds[static_cast<size_t>(j)].Shape, first, last - first + 1,
                    Factors.data() + static_cast<size_t>(j) * static_cast<size_t>(Factor_Stride)});
  }
  if (!Jobs.empty())
    FF::Oriented_Shape_Batch(Q, Jobs.data(), static_cast<int>(Jobs.size()), Units.data(), No_Direction.data());
}

// The sums of one atom at s2 over the reflection's operator terms; rows only when rows is set.
// The cosines and sines (when asked for) of every atom's phase at operators 1.. (atom j's from Stride j on), by
// the library's vector functions, which give the C library's values.
std::vector<float> Phase_Args, Cos_Terms, Sin_Terms;
int Stride = 0;

void phase_terms(int nat, int offset, int nops, bool sines) {
  Stride = std::max(nops, 1);
  const size_t n = static_cast<size_t>(nat) * static_cast<size_t>(Stride);
  if (Phase_Args.size() < n) {
    Phase_Args.resize(n);
    Cos_Terms.resize(n);
    Sin_Terms.resize(n);
  }
  // A symmetry-mode phase lends the positions its modes move the atoms to.
  const Position_Source* const moved = Positions;
  for (int j = 0; j < nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j + 1);
    const size_t i = static_cast<size_t>(j);
    const float x = moved ? moved->X[0][i] : at.Val(RD::atom::X);
    const float y = moved ? moved->X[1][i] : at.Val(RD::atom::Y);
    const float z = moved ? moved->X[2][i] : at.Val(RD::atom::Z);
    float* phi = Phase_Args.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride);
    phi[0] = 0.0f;
    for (int o = 1; o <= nops; ++o) {
      const Operator_Term& t = Ops[static_cast<size_t>(o)];
      const V3<float>& hr = t.hr;
      phi[o - 1] = t.Used ? Two_Pi_F * (hr(1) * x + hr(2) * y + hr(3) * z + t.Shift) : 0.0f;
    }
  }
  ORVL_Vector_Functions::Cos_Sin(static_cast<int>(n), Phase_Args.data(), Cos_Terms.data(), Sin_Terms.data(), sines);
}

// The isotropic temperature factors exp(-B s2) of the phase's atoms at s2, by the vector exponential.
std::vector<float> Tiso, Tiso_Args;

void temperature_terms(int nat, int offset, float s2) {
  if (Tiso.size() < static_cast<size_t>(nat)) {
    Tiso.resize(static_cast<size_t>(nat));
    Tiso_Args.resize(static_cast<size_t>(nat));
  }
  for (int j = 0; j < nat; ++j) Tiso_Args[static_cast<size_t>(j)] = -RD::Atoms(offset + j + 1).Val(RD::atom::Biso) * s2;
  ORVL_Vector_Functions::Exp(nat, Tiso_Args.data(), Tiso.data());
}

// j is the atom's place (0-based) in the phase, a its row.
void atom_sums(int pattern, int phase, int nsym, int cen, float s2, int j, int a, bool rows, Atom_Sums& s) {
  const RD::Control_Atom_Record& at = RD::Atoms(a);
  const Atom_Kind& kd = Kinds[static_cast<size_t>(j)];
  const int k = kd.Species;
  s.Ar = s.Ai = s.Br = s.Bi = 0.0f;
  if (rows) s = Atom_Sums{};
  float f = 1.0f, fpp = 0.0f;
  species_factor(pattern, phase, k, s2, f, fpp);
  const float tiso = Tiso[static_cast<size_t>(j)];
  const float occ = at.Val(RD::atom::Occ);
  s.P = occ * tiso * f;
  s.Q = occ * tiso * fpp;
  s.Pf = tiso * f;
  s.Qf = tiso * fpp;
  const int first = first_operator(at), last = last_operator(at, nsym);
  const bool objects_rows = rows && at.N_t > 1;
  FVec<float, 64> dfr, dfi;
  if (objects_rows) dfr = dfi = FVec<float, 64>{};
  // The factor of an object that does not turn with the operator is taken once for all of them.
  const Factor_Kind kind = kd.Kind;
  const FF::Oriented_Shape* shape = kd.Shape;
  float fr = 1.0f, fi = 0.0f;
  const double Q = Four_Pi * std::sqrt(static_cast<double>(s2));
  if (kind == Factor_Kind::Isotropic)
    FF::Form_Factor_Option(pattern, phase, k, a, s2, V3<float>{}, fr, fi, objects_rows ? &dfr : nullptr,
                           objects_rows ? &dfi : nullptr);
  FVec<float, 12> g{};
  // The oriented objects' values at every operator were taken in one pass (shape_values).
  const float* factors = Factors.data() + static_cast<size_t>(j) * static_cast<size_t>(Factor_Stride);
  const float* bt = at.Val.data() + (RD::atom::Beta_First - 1);
  const bool aniso = bt[0] != 0.0f || bt[1] != 0.0f || bt[2] != 0.0f || bt[3] != 0.0f || bt[4] != 0.0f || bt[5] != 0.0f;
  for (int o = first; o <= last; ++o) {
    const Operator_Term& t = Ops[static_cast<size_t>(o)];
    if (!t.Used) continue;
    const V3<float>& hr = t.hr;
    const float* u = t.u;
    // Without betas the exponent is zero and the factor exactly 1.
    const float tan = aniso ? std::exp(-(bt[0] * u[0] + bt[1] * u[1] + bt[2] * u[2] + 2.0f * bt[3] * u[3] +
                                         2.0f * bt[4] * u[4] + 2.0f * bt[5] * u[5]))
                            : 1.0f;
    if (kind == Factor_Kind::Harmonic) {
      FF::Object_Form_Factor(pattern, phase, k, a, s2, hr, fr, fi, objects_rows ? &dfr : nullptr,
                             objects_rows ? &dfi : nullptr);
    } else if (kind == Factor_Kind::Oriented && !objects_rows) {
      fr = factors[o];
    } else if (kind == Factor_Kind::Oriented) {
      FF::Oriented_Shape_Factor(*shape, t.qc, Q, true, fr, g);
      {
        dfr(Phi) = g(1);
        dfr(Theta) = g(2);
        dfr(Chi) = g(3);
        for (int i = 0; i < 6; ++i) dfr(RD::atom::Form_First + i) = g(4 + i);
        for (int i = 0; i < 3; ++i) dfr(Contrast_First + i) = g(10 + i);
      }
    }
    const size_t at_o = static_cast<size_t>(j) * static_cast<size_t>(Stride) + static_cast<size_t>(o - 1);
    const float cs = Cos_Terms[at_o], sn = cen == 1 ? Sin_Terms[at_o] : 0.0f;
    s.Ar += tan * fr * cs;
    s.Ai += tan * fi * cs;
    s.Br += tan * fr * sn;
    s.Bi += tan * fi * sn;
    if (!rows) continue;
    const float snd = Sin_Terms[at_o], csd = cen == 1 ? cs : 0.0f;
    for (int r = 1; r <= 3; ++r) {
      // d/dx of cos phi is -2 pi h' sin phi, of sin phi 2 pi h' cos phi.
      s.RAr[r] -= Two_Pi_F * tan * fr * snd * hr(r);
      s.RAi[r] -= Two_Pi_F * tan * fi * snd * hr(r);
      s.RBr[r] += Two_Pi_F * tan * fr * csd * hr(r);
      s.RBi[r] += Two_Pi_F * tan * fi * csd * hr(r);
    }
    if (at.N_t <= 1) continue;
    for (int r = RD::atom::Beta_First; r <= RD::atom::Beta_Last; ++r) {
      const float w = r >= RD::atom::Beta12 ? 2.0f : 1.0f;
      const float du = -w * u[r - RD::atom::Beta_First] * tan;
      s.RAr[r] += du * fr * cs;
      s.RAi[r] += du * fi * cs;
      s.RBr[r] += du * fr * sn;
      s.RBi[r] += du * fi * sn;
    }
    if (k >= 0) continue;
    for (int r = RD::atom::Form_First; r <= N_Slots; ++r) {
      if (dfr(r) == 0.0f && dfi(r) == 0.0f) continue;
      s.RAr[r] += tan * dfr(r) * cs;
      s.RAi[r] += tan * dfi(r) * cs;
      s.RBr[r] += tan * dfr(r) * sn;
      s.RBi[r] += tan * dfi(r) * sn;
    }
  }
}

// The four sums of one atom without rows, as atom_sums gives them (the same terms in the same order), kept in
// registers: the sums of the values alone.
struct Value_Sums {
  float Ar = 0, Ai = 0, Br = 0, Bi = 0, P = 0, Q = 0;
};

[[gnu::always_inline]] inline Value_Sums atom_values(int pattern, int phase, int nsym, int cen, float s2, int j, int a) {
  const RD::Control_Atom_Record& at = RD::Atoms(a);
  const Atom_Kind& kd = Kinds[static_cast<size_t>(j)];
  const int k = kd.Species;
  Value_Sums s;
  float f = 1.0f, fpp = 0.0f;
  species_factor(pattern, phase, k, s2, f, fpp);
  const float tiso = Tiso[static_cast<size_t>(j)];
  const float occ = at.Val(RD::atom::Occ);
  s.P = occ * tiso * f;
  s.Q = occ * tiso * fpp;
  const int first = first_operator(at), last = last_operator(at, nsym);
  float fr = 1.0f, fi = 0.0f;
  if (kd.Kind == Factor_Kind::Isotropic) FF::Form_Factor_Option(pattern, phase, k, a, s2, V3<float>{}, fr, fi, nullptr, nullptr);
  const bool oriented = kd.Kind == Factor_Kind::Oriented;
  const float* factors = Factors.data() + static_cast<size_t>(j) * static_cast<size_t>(Factor_Stride);
  const float* bt = at.Val.data() + (RD::atom::Beta_First - 1);
  const bool aniso = bt[0] != 0.0f || bt[1] != 0.0f || bt[2] != 0.0f || bt[3] != 0.0f || bt[4] != 0.0f || bt[5] != 0.0f;
  const float* cs_row = Cos_Terms.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride) - 1;
  const float* sn_row = Sin_Terms.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride) - 1;
  for (int o = first; o <= last; ++o) {
    const Operator_Term& t = Ops[static_cast<size_t>(o)];
    if (!t.Used) continue;
    const float* u = t.u;
    const float tan = aniso ? std::exp(-(bt[0] * u[0] + bt[1] * u[1] + bt[2] * u[2] + 2.0f * bt[3] * u[3] +
                                         2.0f * bt[4] * u[4] + 2.0f * bt[5] * u[5]))
                            : 1.0f;
    if (oriented) fr = factors[o];
    const float cs = cs_row[o], sn = cen == 1 ? sn_row[o] : 0.0f;
    s.Ar += tan * fr * cs;
    s.Ai += tan * fi * cs;
    s.Br += tan * fr * sn;
    s.Bi += tan * fi * sn;
  }
  return s;
}

// The squared modulus of the phase sums (the mean of h and -h, or |A + iB|^2 for separate Friedel mates).
float modulus(const Sums& t, float A, float B, bool friedel_apart) {
  if (friedel_apart) return A * A + B * B;
  return t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d + t.e * t.e + t.g * t.g + t.p * t.p + t.q * t.q +
         2.0f * (t.b * t.c - t.g * t.p - t.a * t.d + t.q * t.e);
}

// The slope of the modulus for slopes dt of the eight sums.
float modulus_slope(const Sums& t, const Sums& dt, float A, float B, bool friedel_apart) {
  if (friedel_apart) {
    const float dA = dt.a - dt.b - dt.c - dt.d, dB = dt.e - dt.g + dt.p + dt.q;
    return 2.0f * (A * dA + B * dB);
  }
  return 2.0f * (t.a * dt.a + t.b * dt.b + t.c * dt.c + t.d * dt.d + t.e * dt.e + t.g * dt.g + t.p * dt.p +
                 t.q * dt.q + dt.b * t.c + t.b * dt.c - dt.g * t.p - t.g * dt.p - dt.a * t.d - t.a * dt.d +
                 dt.q * t.e + t.q * dt.e);
}

template <typename S>
void add_atom(Sums& t, const S& s) {
  t.a += s.P * s.Ar;
  t.q += s.P * s.Ai;
  t.e += s.Q * s.Ar;
  t.d += s.Q * s.Ai;
  t.p += s.P * s.Br;
  t.b += s.P * s.Bi;
  t.c += s.Q * s.Br;
  t.g += s.Q * s.Bi;
}

std::vector<Atom_Sums> Work;

// f2 / m^2 without derivatives at s2 (the slope in s2 of the cell's derivatives).
float modulus_at(int pattern, int phase, int nsym, int nops, int nat, int offset, int cen, float s2, float ap,
                 float bp, bool friedel_apart) {
  Sums t;
  Atom_Sums s;
  temperature_terms(nat, offset, s2);
  shape_values(nsym, nops, nat, offset, static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2))), false);
  for (int j = 1; j <= nat; ++j) {
    if (Kinds[static_cast<size_t>(j - 1)].Kind == Factor_Kind::Harmonic) {
      atom_sums(pattern, phase, nsym, cen, s2, j - 1, offset + j, false, s);
      add_atom(t, s);
    } else {
      add_atom(t, atom_values(pattern, phase, nsym, cen, s2, j - 1, offset + j));
    }
  }
  const float A = t.a - t.b - t.c - t.d + ap, B = t.e - t.g + t.p + t.q + bp;
  t.a += ap;
  t.e += bp;
  return modulus(t, A, B, friedel_apart);
}

}  // namespace

float Strf_Nuclear_Objects(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                           const V3<float>& h, float s2, float& f2) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Run_Record& run = RD::Run;
  const bool deriv = detail::Structure_Derivatives(phase);
  if (Work.size() < static_cast<size_t>(nat)) Work.resize(static_cast<size_t>(nat));
  // Atoms may name their own range of operators: the terms cover every one of them.
  int nops = nsym;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    if (at.In != 0 && at.Fin != 0) nops = std::max(nops, std::min(at.Fin, D::N_EQ));
  }
  operator_terms(phase, nops, h);
  // A centric phase reads the sines only for the position rows.
  phase_terms(nat, offset, nops, cen == 1 || deriv);
  temperature_terms(nat, offset, s2);
  atom_kinds(pattern, nat, offset);
  shape_values(nsym, nops, nat, offset, static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2))), deriv);
  Sums t;
  for (int j = 1; j <= nat; ++j) {
    if (!deriv && Kinds[static_cast<size_t>(j - 1)].Kind != Factor_Kind::Harmonic) {
      add_atom(t, atom_values(pattern, phase, nsym, cen, s2, j - 1, offset + j));
      continue;
    }
    Atom_Sums& s = Work[static_cast<size_t>(j - 1)];
    atom_sums(pattern, phase, nsym, cen, s2, j - 1, offset + j, deriv, s);
    add_atom(t, s);
  }
  float A = t.a - t.b - t.c - t.d;
  float B = t.e - t.g + t.p + t.q;
  const float m = ph.Multiplicity_R;
  const float m2 = static_cast<float>(ph.Multiplicity);
  float ap = 0.0f, bp = 0.0f;
  if (pp.Irf == 3 || pp.Irf == -4) {
    ap = m != 0.0f ? D::ASFA(refl, pattern) / m : 0.0f;
    bp = m != 0.0f ? D::BSFA(refl, pattern) / m : 0.0f;
    A += ap;
    t.a += ap;
    B += bp;
    t.e += bp;
  } else {
    D::ASFA(refl, pattern) = A * m;
    D::BSFA(refl, pattern) = B * m;
  }
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(run.ipow) < 2;
  const float S = modulus(t, A, B, friedel_apart);
  Vardex_Structure_Factors::Keep_Phase_Angle(refl, pattern, phase, A, B);
  f2 = S * m2;

  // The slope in s2 for the cell's derivatives, by a central difference: the objects' factors have no common
  // closed form in s2.
  float df2_ds2 = 0.0f;
  if (run.N_Refined != 0 && s2 > 0.0f) {
    const float ds = 1.0e-3f * s2;
    const float up = modulus_at(pattern, phase, nsym, nops, nat, offset, cen, s2 + ds, ap, bp, friedel_apart);
    const float down = modulus_at(pattern, phase, nsym, nops, nat, offset, cen, s2 - ds, ap, bp, friedel_apart);
    df2_ds2 = m2 * (up - down) / (2.0f * ds);
  }
  if (!deriv) return df2_ds2;

  for (int j = 1; j <= nat; ++j) {
    const Atom_Sums& s = Work[static_cast<size_t>(j - 1)];
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    auto add = [&](int slot, const Sums& dt) {
      const int n = refined_number(at, slot);
      if (n > 0) {
        D::DERIV(n) += multiplier(at.Code(slot)) * m2 * modulus_slope(t, dt, A, B, friedel_apart);
      } else if (Positions && slot <= RD::atom::Z) {
        // A coordinate of its own without a code: the caller routes its slope to the modes that move it.
        Positions->Free_Derivative[slot - RD::atom::X][static_cast<size_t>(j - 1)] +=
            m2 * modulus_slope(t, dt, A, B, friedel_apart);
      }
    };
    // The slopes of the eight sums when P and Q move by dP, dQ, or the operator sums by their rows.
    auto by_factors = [&](float dP, float dQ) {
      return Sums{dP * s.Ar, dP * s.Ai, dQ * s.Ar, dQ * s.Ai, dP * s.Br, dP * s.Bi, dQ * s.Br, dQ * s.Bi};
    };
    auto by_rows = [&](int r) {
      return Sums{s.P * s.RAr[r], s.P * s.RAi[r], s.Q * s.RAr[r], s.Q * s.RAi[r],
                  s.P * s.RBr[r], s.P * s.RBi[r], s.Q * s.RBr[r], s.Q * s.RBi[r]};
    };
    for (int r = RD::atom::X; r <= RD::atom::Z; ++r) add(r, by_rows(r));
    add(RD::atom::Biso, by_factors(-s2 * s.P, -s2 * s.Q));
    // The finite form of the occupancy's slope holds at occ = 0 as well.
    add(RD::atom::Occ, by_factors(s.Pf, s.Qf));
    if (at.N_t > 1)
      for (int r = RD::atom::Beta_First; r <= N_Slots; ++r)
        if (r <= RD::atom::Beta_Last || r >= RD::atom::Form_First) add(r, by_rows(r));
  }
  return df2_ds2;
}

}  // namespace Vardex_Nuclear_Structure_Factor::detail
