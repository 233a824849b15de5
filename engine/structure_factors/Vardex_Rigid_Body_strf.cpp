#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Rigid_Body_internal.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Phase_Angle.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace Vardex_Rigid_Body {

using Vardex_Code_Multiplier::multiplier;
using vx::rt::M3;
using vx::rt::V3;

namespace {

constexpr float Two_Pi_F = Vardex_Constants::Two_Pi_F;
constexpr float Two_Pi2_F = 2.0f * Vardex_Constants::Pi_F * Vardex_Constants::Pi_F;

// U = T + A L A^T + A S + S^T A^T with A = [[0, z, -y], [-z, 0, x], [y, -x, 0]], as (U11 U22 U33 U12 U13 U23).
void tls_u(const vx::rt::FVec<float, 6>& t, const vx::rt::FVec<float, 6>& l, const vx::rt::FVec<float, 9>& s,
           const V3<float>& r, float u[6]) {
  const float x = r(1), y = r(2), z = r(3);
  const M3<float> a{0.0f, -z, y, z, 0.0f, -x, -y, x, 0.0f};  // columns
  const M3<float> lm{l(1), l(4), l(5), l(4), l(2), l(6), l(5), l(6), l(3)};
  // S rows (S11 S12 S13), (S21 S22 S23), (S31 S32 S33); stored S11 S22 S33 S12 S13 S23 S21 S31 S32.
  const M3<float> sm{s(1), s(7), s(8), s(4), s(2), s(9), s(5), s(6), s(3)};
  const M3<float> al = detail::Times(a, lm);
  M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += al(i, k) * a(j, k) + a(i, k) * sm(k, j) + sm(k, i) * a(j, k);
      m(i, j) = v;
    }
  u[0] = t(1) + m(1, 1);
  u[1] = t(2) + m(2, 2);
  u[2] = t(3) + m(3, 3);
  u[3] = t(4) + m(1, 2);
  u[4] = t(5) + m(1, 3);
  u[5] = t(6) + m(2, 3);
}

// The bilinear form of U with separate arguments: A(r1) L A(r2)^T + A(r3) S + S^T A(r3)^T, its upper triangle. U at r
// is T plus the form at (r, r, r); its derivative along d is the form at (d, r, d) plus the form at (r, d, 0).
void tls_form(const vx::rt::FVec<float, 6>& l, const vx::rt::FVec<float, 9>& s, const V3<float>& r1,
              const V3<float>& r2, const V3<float>& r3, float u[6]) {
  auto a_of = [](const V3<float>& r) {
    return M3<float>{0.0f, -r(3), r(2), r(3), 0.0f, -r(1), -r(2), r(1), 0.0f};
  };
  const M3<float> a1 = a_of(r1), a2 = a_of(r2), a3 = a_of(r3);
  const M3<float> lm{l(1), l(4), l(5), l(4), l(2), l(6), l(5), l(6), l(3)};
  const M3<float> sm{s(1), s(7), s(8), s(4), s(2), s(9), s(5), s(6), s(3)};
  const M3<float> al = detail::Times(a1, lm);
  M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += al(i, k) * a2(j, k) + a3(i, k) * sm(k, j) + sm(k, i) * a3(j, k);
      m(i, j) = v;
    }
  u[0] = m(1, 1);
  u[1] = m(2, 2);
  u[2] = m(3, 3);
  u[3] = m(1, 2);
  u[4] = m(1, 3);
  u[5] = m(2, 3);
}

// Q = M U M^T (M the orthonormal-to-crystal matrix): h'^T Q h' = s^T U s with s = M^T h'.
void to_crystal(const M3<float>& mm, const float u[6], float q[6]) {
  const M3<float> um{u[0], u[3], u[4], u[3], u[1], u[5], u[4], u[5], u[2]};
  M3<float> mt{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) mt(i, j) = mm(j, i);
  const M3<float> w = detail::Times(detail::Times(mm, um), mt);
  q[0] = w(1, 1);
  q[1] = w(2, 2);
  q[2] = w(3, 3);
  q[3] = w(1, 2);
  q[4] = w(1, 3);
  q[5] = w(2, 3);
}

bool rotation_of(int n, float r[3][3]) {
  const int idx = std::abs(n);
  if (idx < 1 || idx > 36) return false;
  const float s = n < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return true;
}

// f and f'' of species k at s2, with df/ds2 (the cell's derivatives take it).
void species_factor(int pattern, int phase, int k, float s2, float& f, float& fpp, float* df = nullptr) {
  if (df != nullptr) *df = 0.0f;
  if (k <= 0 || k > Vardex_Dimensions::N_SPE) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0) {
    float fi = 1.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    f = fi + SD::Species_Fp(k, pattern);
    fpp = SD::Species_Fpp(k, pattern);
    if (df != nullptr) {
      // The table is interpolated: its slope is taken over a small interval of s2, as the nuclear kernel does.
      const float h = std::max(1.0e-3f * s2, 1.0e-6f);
      float fp = 0.0f, fm = 0.0f;
      SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2 + h), k, fp);
      SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(std::max(s2 - h, 0.0f)), k, fm);
      *df = (fp - fm) / (s2 + h - std::max(s2 - h, 0.0f));
    }
    return;
  }
  float fx = 0.0f, dfx = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float e = std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
    fx += SD::Species_Coef(2 * i + 1, k, pattern) * e;
    dfx -= SD::Species_Coef(2 * i + 1, k, pattern) * SD::Species_Coef(2 * i + 2, k, pattern) * e;
  }
  fx += SD::Species_Coef(9, k, pattern);
  f = fx + SD::Species_Fp(k, pattern);
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4) {
    f = 0.023934f * (SD::Species_Coef(11, k, pattern) - f) / s2;
    dfx = -0.023934f * dfx / s2 - f / s2;
  }
  if (df != nullptr) *df = dfx;
  fpp = SD::Species_Fpp(k, pattern);
}

int refined_number(const RD::Control_Atom_Record& at, int k) {
  const int n = at.Num(k);
  if (n <= 0 || n > RD::Run.N_Refined || !D::DERIV.allocated() || n > D::DERIV.ubound() || n < D::DERIV.lbound())
    return 0;
  return n;
}

// Per atom, the sums over the operators of T cos(phi) and T sin(phi), with the factors h'_j (positions), the
// products h'_i h'_j (betas) and the TLS derivatives D_k.
struct Atom_Sums {
  float Fa = 0.0f, Fb = 0.0f, F = 0.0f, Fpp = 0.0f, Tiso = 0.0f, Df = 0.0f;  // Df: df/ds2
  float C = 0.0f, S = 0.0f;
  float Ch[3] = {}, Sh[3] = {};
  float Cu[6] = {}, Su[6] = {};
  float Ct[21] = {}, St[21] = {};
  // A form-factor object's own complex factor fr + i fi at each operator weighs the sums above by fr; these are
  // the same sums weighed by fi (all zero for a point atom).
  float Ci = 0.0f, Si = 0.0f;
  // The same sums weighed by the slopes in s2 of fr and fi, for the cell's derivatives.
  float Cd = 0.0f, Sd = 0.0f, Cdi = 0.0f, Sdi = 0.0f;
  float Chi[3] = {}, Shi[3] = {};
  float Cui[6] = {}, Sui[6] = {};
  float Cti[21] = {}, Sti[21] = {};
  bool Object = false;
  int Rows = -1;  // the object's place in Object_Rows, -1 without rows
  bool Tls = false;
  int Tls_Group = 0;
  V3<float> R{};  // TLS position (A)
};

std::vector<Atom_Sums> Work;

// The slopes of an object's four sums (Sum fr c, fi c, fr s, fi s) by its form-factor parameters 19-64.
struct Object_Row_Sums {
  float Ar[65] = {}, Ai[65] = {}, Br[65] = {}, Bi[65] = {};
};
std::vector<Object_Row_Sums> Object_Rows;

// Per atom row, what a TLS atom's exponent takes from its place and its group's tensors: the betas q and the
// unit responses of the 21 tensor parameters. They change only with the set-up, so they are kept while the
// inputs they came from stay the same.
struct Tls_Atom_Cache {
  bool Valid = false, Units_Valid = false, Dr_Valid = false;
  float Key[3 + 21 + 9] = {};  // r, T, L, S, Orth_Cr
  float Q[6] = {};
  float Units[21][6] = {};
  float Dq[3][6] = {};  // dQ/dr_k: how the betas follow the atom's place in its group
  float Mass = 0.0f;    // the atom's mass, 0 when the table has no row for it
};
std::vector<Tls_Atom_Cache> Tls_Cache;

// True when the cache entry was made from these inputs; else it takes them as its new key and is invalid.
bool same_inputs(Tls_Atom_Cache& c, const V3<float>& r, const Rigid_Group_Record& g, const M3<float>& mm) {
  float key[3 + 21 + 9];
  int n = 0;
  for (int k = 1; k <= 3; ++k) key[n++] = r(k);
  for (int k = 1; k <= 6; ++k) key[n++] = g.T(k);
  for (int k = 1; k <= 6; ++k) key[n++] = g.L(k);
  for (int k = 1; k <= 9; ++k) key[n++] = g.S(k);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) key[n++] = mm(i, j);
  bool same = c.Valid;
  for (int k = 0; k < n && same; ++k) same = key[k] == c.Key[k];
  if (!same) {
    for (int k = 0; k < n; ++k) c.Key[k] = key[k];
    c.Valid = false;
    c.Units_Valid = false;
    c.Dr_Valid = false;
  }
  return same;
}

// The group whose TLS tensors an atom of group g takes: g itself, or the reference group of a satellite.
int tls_group_of(int g) {
  if (g < 1 || g > Max_Groups) return 0;
  const Rigid_Group_Record& gr = Group(g);
  if (std::abs(gr.Option) == 5) return g;
  if (std::abs(gr.Option) == 2 && gr.Ref_Group >= 1 && gr.Ref_Group <= Max_Groups &&
      std::abs(Group(gr.Ref_Group).Option) == 5)
    return gr.Ref_Group;
  return 0;
}

// The first slot of the TLS block of group tg in its phase: the TLS groups before it take 21 slots each.
int tls_first_slot(int phase, int tg) {
  int s0 = TLS_First_Slot;
  int g0 = 0;
  for (int p = 1; p < phase; ++p) g0 = std::max(g0, Phase(p).Group_End);
  for (int q = g0 + 1; q < tg; ++q)
    if (Group(q).Is_TLS == 1) s0 += TLS_Slot_Count;
  return s0;
}

// U at r of each of the 21 unit tensors (T11 .. S32), as Tls_Exponent_Derivatives forms them: it depends on the
// atom alone, so it is formed once per atom and call, not once per operator.
void tls_unit_responses(const V3<float>& r, float a[21][6]) {
  for (int k = 1; k <= 21; ++k) {
    vx::rt::FVec<float, 6> t{}, l{};
    vx::rt::FVec<float, 9> s{};
    if (k <= 6)
      t(k) = 1.0f;
    else if (k <= 12)
      l(k - 6) = 1.0f;
    else
      s(k - 12) = 1.0f;
    tls_u(t, l, s, r, a[k - 1]);
  }
}

// Tls_Exponent_Derivatives from the unit responses of the atom.
void tls_derivatives(const float hr[3], const M3<float>& m, const float (*a)[6], float d[21]) {
  const float s1 = m(1, 1) * hr[0];
  const float s2 = m(1, 2) * hr[0] + m(2, 2) * hr[1];
  const float s3 = m(1, 3) * hr[0] + m(2, 3) * hr[1] + m(3, 3) * hr[2];
  const float w[6] = {s1 * s1, s2 * s2, s3 * s3, 2.0f * s1 * s2, 2.0f * s1 * s3, 2.0f * s2 * s3};
  for (int k = 0; k < 21; ++k) {
    float e = 0.0f;
    for (int c = 0; c < 6; ++c) e += w[c] * a[k][c];
    d[k] = -Two_Pi2_F * e;
  }
  const float r12 = d[12], r13 = d[13], r14 = d[14];
  d[12] = r12 - r13;
  d[14] = r14 - r13;
  d[13] = -(d[12] + d[14]);
}

// dQ/dr_k (Q = 2 pi^2 M U M^T) of an atom at r of a group with tensors L and S: T does not depend on r.
void tls_place_derivatives(const Rigid_Group_Record& g, const V3<float>& r, const M3<float>& mm, float dq[3][6]) {
  for (int k = 1; k <= 3; ++k) {
    V3<float> e{};
    e(k) = 1.0f;
    float u1[6], u2[6], u[6];
    tls_form(g.L, g.S, e, r, e, u1);
    tls_form(g.L, g.S, r, e, V3<float>{}, u2);
    for (int c = 0; c < 6; ++c) u[c] = u1[c] + u2[c];
    to_crystal(mm, u, dq[k - 1]);
    for (int c = 0; c < 6; ++c) dq[k - 1][c] *= Two_Pi2_F;
  }
}

// How M = Orth_Cr follows the reciprocal-metric coefficients A to F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl +
// F hk). G* = M M^T with M triangular in the cell's Cartesian frame (upper for x // a, lower for z // c), so
// X = O dM is triangular too and X + X^T = O dG* O^T fixes it: dM = M X.
void orth_cr_derivatives(const M3<float>& mm, const M3<float>& o, M3<float> dm[6], M3<float> x[6]) {
  // The inversion that makes M may leave rounding below (or above) its diagonal: the larger triangle is M's.
  const bool upper = std::fabs(mm(2, 1)) + std::fabs(mm(3, 1)) + std::fabs(mm(3, 2)) <=
                     std::fabs(mm(1, 2)) + std::fabs(mm(1, 3)) + std::fabs(mm(2, 3));
  const int pairs[6][2] = {{1, 1}, {2, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
  for (int j = 0; j < 6; ++j) {
    const int a = pairs[j][0], b = pairs[j][1];
    M3<float> y{};
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k)
        y(i, k) = a == b ? o(i, a) * o(k, a) : 0.5f * (o(i, a) * o(k, b) + o(i, b) * o(k, a));
    M3<float> t{};
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) t(i, k) = i == k ? 0.5f * y(i, k) : (upper ? i < k : i > k) ? y(i, k) : 0.0f;
    x[j] = t;
    dm[j] = detail::Times(mm, t);
  }
}

// In which order the satellites on two reference atoms of a phase give out their turns, and which of them close a
// circle (their second reference atom held where the table has it). It follows from the phase's links alone, so it
// is kept while the links it came from stay the same.
struct Turn_Plan {
  int G_First = 0, G_Last = -1, Offset = -1, Nat = -1;
  std::vector<std::array<int, 5>> Links;  // per group: Option, Ref_Atom1, Ref_Atom2, Ref_Group, first atom
  std::vector<int> Group_Of;
  std::vector<int> Order;
  std::vector<char> Held;
};
std::vector<Turn_Plan> Turn_Plans;

const Turn_Plan& turn_plan(int g_first, int g_last, int offset, int nat, const std::vector<int>& first_of,
                           const std::vector<int>& group_of) {
  static std::vector<std::array<int, 5>> links;
  links.clear();
  for (int gs = g_first; gs <= g_last; ++gs) {
    const Rigid_Group_Record& G = Group(gs);
    links.push_back({G.Option, G.Ref_Atom1, G.Ref_Atom2, G.Ref_Group, first_of[static_cast<size_t>(gs)]});
  }
  for (Turn_Plan& p : Turn_Plans)
    if (p.G_First == g_first && p.G_Last == g_last && p.Offset == offset && p.Nat == nat && p.Links == links &&
        p.Group_Of == group_of)
      return p;
  // A run holds a few phases; a plan per set of links seen is kept (a changed set-up makes a new one).
  if (Turn_Plans.size() >= 16) Turn_Plans.erase(Turn_Plans.begin());
  Turn_Plan& plan = Turn_Plans.emplace_back();
  plan.G_First = g_first;
  plan.G_Last = g_last;
  plan.Offset = offset;
  plan.Nat = nat;
  plan.Links = links;
  plan.Group_Of = group_of;
  auto two_reference = [&](int gs) {
    return gs >= g_first && gs <= g_last && std::abs(Group(gs).Option) == 2 && Group(gs).Ref_Atom2 != 0 &&
           first_of[static_cast<size_t>(gs)] != 0;
  };
  // The satellite on two reference atoms that a move of the reference atom ref takes up its chain (0: none).
  auto fed_by_reference = [&](int ref) {
    if (ref <= offset || ref > offset + nat) return 0;
    int G = group_of[static_cast<size_t>(ref - offset)];
    for (int guard = 0; G >= 1 && G <= Max_Groups && first_of[static_cast<size_t>(G)] != 0 && guard <= Max_Groups;
         ++guard) {
      if (std::abs(Group(G).Option) != 2) return 0;
      if (Group(G).Ref_Atom2 != 0) return G;
      G = Group(G).Ref_Group;
    }
    return 0;
  };
  std::vector<int> feeds(static_cast<size_t>(Max_Groups + 1), 0);
  std::vector<std::array<int, 2>> fed(static_cast<size_t>(Max_Groups + 1), std::array<int, 2>{0, 0});
  for (int gs = g_first; gs <= g_last; ++gs) {
    if (!two_reference(gs)) continue;
    const int refs[2] = {Group(gs).Ref_Atom1, Group(gs).Ref_Atom2};
    for (int k = 0; k < 2; ++k) {
      const int G = fed_by_reference(refs[k]);
      if (!two_reference(G)) continue;
      fed[static_cast<size_t>(gs)][static_cast<size_t>(k)] = G;
      ++feeds[static_cast<size_t>(G)];
    }
  }
  std::vector<int>& order = plan.Order;
  order.clear();
  std::vector<char> placed(static_cast<size_t>(Max_Groups + 1), 0);
  const auto place = [&] {
    for (bool found = true; found;) {
      found = false;
      for (int gs = g_last; gs >= g_first && !found; --gs)
        if (two_reference(gs) && placed[static_cast<size_t>(gs)] == 0 && feeds[static_cast<size_t>(gs)] == 0) {
          placed[static_cast<size_t>(gs)] = 1;
          order.push_back(gs);
          for (int G : fed[static_cast<size_t>(gs)])
            if (G != 0) --feeds[static_cast<size_t>(G)];
          found = true;
        }
    }
  };
  place();
  // Turns in a circle: a satellite whose second reference atom hangs, up its chain, from a satellite that the
  // satellite's own turn feeds. Such a satellite takes that atom's place as the atom table holds it when it is set
  // up, before the atom's own group places it again: nothing of this pass moves that place, and its turn is derived
  // through its first reference atom alone (the first reference atoms lie in earlier groups and close no circle).
  std::vector<char>& held = plan.Held;
  held.assign(static_cast<size_t>(Max_Groups + 1), 0);
  bool open = false;
  for (int gs = g_first; gs <= g_last; ++gs) open |= two_reference(gs) && placed[static_cast<size_t>(gs)] == 0;
  if (open) {
    const auto reaches = [&](int from, int to) {
      std::vector<char> seen(static_cast<size_t>(Max_Groups + 1), 0);
      std::vector<int> stack{from};
      while (!stack.empty()) {
        const int G = stack.back();
        stack.pop_back();
        if (G == to) return true;
        if (G < 1 || G > Max_Groups || seen[static_cast<size_t>(G)] != 0) continue;
        seen[static_cast<size_t>(G)] = 1;
        for (int next : fed[static_cast<size_t>(G)])
          if (next != 0) stack.push_back(next);
      }
      return false;
    };
    for (int gs = g_last; gs >= g_first; --gs) {
      const int G = fed[static_cast<size_t>(gs)][1];
      if (!two_reference(gs) || placed[static_cast<size_t>(gs)] != 0 || G == 0 || !reaches(G, gs)) continue;
      held[static_cast<size_t>(gs)] = 1;
      fed[static_cast<size_t>(gs)][1] = 0;
      --feeds[static_cast<size_t>(G)];
    }
    place();
  }
  return plan;
}

}  // namespace

void Tls_Exponent_Derivatives(const V3<float>& hr, const M3<float>& m, const V3<float>& r, vx::rt::FVec<float, 21>& d) {
  // S22 = -(S11 + S33): the derivatives by S11 and S33 carry that dependence; the S22 entry is minus their sum.
  float a[21][6];
  tls_unit_responses(r, a);
  const float h[3] = {hr(1), hr(2), hr(3)};
  float e[21];
  tls_derivatives(h, m, a, e);
  for (int k = 1; k <= 21; ++k) d(k) = e[k - 1];
}

void Rigid_Atom_Jacobian(float theta, float phi, float chi, float r, float t, float p, vx::rt::FMat<float, 3, 6>& j) {
  const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const float sa = std::sin(t), ca = std::cos(t), w = chi + p, sw = std::sin(w), cw = std::cos(w);
  // P = r (ca cp st + cw ct cp sa - sa sw sp, ca st sp + cw ct sa sp + cp sa sw, ca ct - cw sa st)
  j(1, 1) = r * (ca * cp * ct - cw * st * cp * sa);
  j(2, 1) = r * (ca * ct * sp - cw * st * sa * sp);
  j(3, 1) = r * (-ca * st - cw * sa * ct);
  j(1, 2) = r * (-ca * sp * st - cw * ct * sp * sa - sa * sw * cp);
  j(2, 2) = r * (ca * st * cp + cw * ct * sa * cp - sp * sa * sw);
  j(3, 2) = 0.0f;
  j(1, 3) = r * (-sw * ct * cp * sa - sa * cw * sp);
  j(2, 3) = r * (-sw * ct * sa * sp + cp * sa * cw);
  j(3, 3) = r * (sw * sa * st);
  j(1, 4) = ca * cp * st + cw * ct * cp * sa - sa * sw * sp;
  j(2, 4) = ca * st * sp + cw * ct * sa * sp + cp * sa * sw;
  j(3, 4) = ca * ct - cw * sa * st;
  j(1, 5) = r * (-sa * cp * st + cw * ct * cp * ca - ca * sw * sp);
  j(2, 5) = r * (-sa * st * sp + cw * ct * ca * sp + cp * ca * sw);
  j(3, 5) = r * (-sa * ct - cw * ca * st);
  for (int i = 1; i <= 3; ++i) j(i, 6) = j(i, 3);
}

void Strf_Rigid_Body(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                     float s2, float& f2) {
  auto& v = detail::Values();
  f2 = 0.0f;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT || nat < 0 || offset < 0 || offset + nat > Vardex_Dimensions::NATS)
    return;
  if (Phase(phase).Setup_Done != 1) {
    Set_Rigid_Body_Groups(pattern, phase, nat, offset);
    if (Phase(phase).N_Molecule_Groups != 0) Set_Molecule_Group_Atoms(phase);
  }
  const RD::Run_Record& run = RD::Run;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const M3<float>& mm = RD::Phase_Setup_Values(phase).Orth_Cr;
  const bool sines = cen == 1;
  const int n_ops = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);
  const bool ort = !Ort_Written && Ort_Unit != 0;
  // A refined cell moves f2 through s2 and, at fixed s2, through what the cell's Cartesian frame carries.
  v.dF2_dS2 = 0.0f;
  v.dF2_dMetric = vx::rt::FVec<float, 6>{};
  bool cell = false;
  if (run.N_Refined > 0 && std::abs(run.Cry) < 2)
    for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j)
      cell |= pp.Num(j) > 0 && pp.Num(j) <= run.N_Refined;

  Work.assign(static_cast<size_t>(nat), Atom_Sums{});
  const bool structure_rows =
      !(run.N_Refined == 0 || std::abs(run.Cry) >= 2 || (ph.Fixed_Structure & 1) != 0 || !D::DERIV.allocated());
  int n_object_rows = 0;
  if (Tls_Cache.size() < static_cast<size_t>(Vardex_Dimensions::NATS)) Tls_Cache.resize(static_cast<size_t>(Vardex_Dimensions::NATS));
  int g = 0;
  for (int p = 1; p < phase; ++p) g = std::max(g, Phase(p).Group_End);
  for (int i = 1; i <= nat; ++i) {
    const int row = offset + i;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const Rigid_Atom_Record& ra = Atom(row);
    if (ra.Label_Number == 1) ++g;
    Atom_Sums& w = Work[static_cast<size_t>(i - 1)];
    const int sp = SD::Atom_Species(row, pattern);
    // An object's species factor is 1: its own factor, which may turn with the operator, is taken below.
    w.Object = sp < 0;
    species_factor(pattern, phase, sp, s2, w.F, w.Fpp, cell ? &w.Df : nullptr);
    w.Tiso = std::exp(-at.Val(RD::atom::Biso) * s2);
    w.Fa = w.F * at.Val(RD::atom::Occ) * w.Tiso;
    w.Fb = w.Fpp * at.Val(RD::atom::Occ) * w.Tiso;
    float q[6] = {};
    const bool free_atom = ra.Label_Number == 0;
    if (free_atom) {
      for (int k = 0; k < 6; ++k) q[k] = at.Val(RD::atom::Beta_First + k);
    } else if (g >= 1 && g <= Max_Groups) {
      const int tg = tls_group_of(g);
      if (tg != 0) {
        const Rigid_Group_Record& G = Group(tg);
        V3<float> r = ra.Cart;
        if (std::abs(Group(g).Option) == 2)
          for (int k = 1; k <= 3; ++k) r(k) += Atom(Group(g).Ref_Atom1).Cart(k);
        for (int k = 1; k <= 3; ++k) r(k) -= G.Centre_Of_Mass(k);
        Tls_Atom_Cache& cache = Tls_Cache[static_cast<size_t>(row - 1)];
        if (!same_inputs(cache, r, G, mm)) {
          float u[6];
          tls_u(G.T, G.L, G.S, r, u);
          to_crystal(mm, u, cache.Q);
          for (int k = 0; k < 6; ++k) cache.Q[k] *= Two_Pi2_F;
          cache.Valid = true;
        }
        for (int k = 0; k < 6; ++k) q[k] = cache.Q[k];
        w.Tls = true;
        w.Tls_Group = tg;
        w.R = r;
      }
    }
    const V3<float> x{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    if (ort && (free_atom || w.Tls)) {
      const std::string t2(at.Typ.view().substr(0, 2));
      vx::rt::write(Ort_Unit, "(a,a,i2,3f8.5)", "ATOM      ", t2, i, x(1), x(2), x(3));
      vx::rt::write(Ort_Unit, "(a,a,i2,1x,6f8.5)", "BETA      ", t2, i, q[0], q[1], q[2], q[3], q[4], q[5]);
    }
    const bool aniso = free_atom || w.Tls;
    // The TLS derivatives are summed only when some parameter of the atom's TLS block is refined.
    bool tls_refined = false;
    const float(*units)[6] = nullptr;
    if (w.Tls && run.N_Refined > 0 && std::abs(run.Cry) < 2 && (ph.Fixed_Structure & 1) == 0) {
      const int s0 = tls_first_slot(phase, w.Tls_Group);
      for (int k = 0; k < TLS_Slot_Count && s0 + k <= Vardex_Dimensions::MPAR; ++k) tls_refined |= pp.Num(s0 + k) > 0;
      if (tls_refined) {
        Tls_Atom_Cache& cache = Tls_Cache[static_cast<size_t>(row - 1)];
        if (!cache.Units_Valid) {
          tls_unit_responses(w.R, cache.Units);
          cache.Units_Valid = true;
        }
        units = cache.Units;
      }
    }
    // An object's rows by its own parameters, when the structure is refined.
    const bool object_rows = w.Object && structure_rows;
    vx::rt::FVec<float, 64> dfr{}, dfi{};
    if (object_rows) {
      w.Rows = n_object_rows++;
      if (Object_Rows.size() < static_cast<size_t>(n_object_rows)) Object_Rows.resize(static_cast<size_t>(n_object_rows));
      Object_Rows[static_cast<size_t>(w.Rows)] = Object_Row_Sums{};
    }
    const bool harmonic = w.Object && vx::rt::same(at.Typ.view(), "SASH");
    for (int o = 1; o <= n_ops; ++o) {
      float r[3][3];
      if (!rotation_of(ph.Op(o).Rot, r)) continue;
      float hr[3];
      for (int k = 0; k < 3; ++k) hr[k] = h(1) * r[0][k] + h(2) * r[1][k] + h(3) * r[2][k];
      const float u6[6] = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2], hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
      float e = 0.0f;
      if (aniso) e = q[0] * u6[0] + q[1] * u6[1] + q[2] * u6[2] + 2.0f * (q[3] * u6[3] + q[4] * u6[4] + q[5] * u6[5]);
      const float tt = std::exp(-e);
      const float arg = Two_Pi_F * (hr[0] * x(1) + hr[1] * x(2) + hr[2] * x(3) + h(1) * ph.Op(o).Tr(1) +
                                    h(2) * ph.Op(o).Tr(2) + h(3) * ph.Op(o).Tr(3));
      // The sine terms move the cosine sums with the positions even where the sine sums are left out.
      const float c0 = tt * std::cos(arg), s_all0 = tt * std::sin(arg);
      float fr = 1.0f;
      if (w.Object) {
        // The object's factor at this operator's turned indices; the sums below take its real part, these
        // its imaginary part.
        float fi = 0.0f;
        const V3<float> hv{hr[0], hr[1], hr[2]};
        if (harmonic)
          Vardex_Form_Factor::Object_Form_Factor(pattern, phase, sp, row, s2, hv, fr, fi, object_rows ? &dfr : nullptr,
                                                 object_rows ? &dfi : nullptr);
        else
          Vardex_Form_Factor::Form_Factor_Option(pattern, phase, sp, row, s2, hv, fr, fi, object_rows ? &dfr : nullptr,
                                                 object_rows ? &dfi : nullptr);
        const float ci = fi * c0, si_all = fi * s_all0, si = sines ? si_all : 0.0f;
        w.Ci += ci;
        w.Si += si;
        if (cell && s2 > 0.0f) {
          // The slope in s2 of the object's factor at these indices, by a central difference as the nuclear kernel
          // takes it: the objects' factors have no common closed form in s2. As there, the turn of an oriented
          // object's scattering direction with the cell is left out of the cell's derivatives.
          const float ds = 1.0e-3f * s2;
          float up_r = 0.0f, up_i = 0.0f, down_r = 0.0f, down_i = 0.0f;
          if (harmonic) {
            Vardex_Form_Factor::Object_Form_Factor(pattern, phase, sp, row, s2 + ds, hv, up_r, up_i, nullptr, nullptr);
            Vardex_Form_Factor::Object_Form_Factor(pattern, phase, sp, row, s2 - ds, hv, down_r, down_i, nullptr,
                                                   nullptr);
          } else {
            Vardex_Form_Factor::Form_Factor_Option(pattern, phase, sp, row, s2 + ds, hv, up_r, up_i, nullptr, nullptr);
            Vardex_Form_Factor::Form_Factor_Option(pattern, phase, sp, row, s2 - ds, hv, down_r, down_i, nullptr,
                                                   nullptr);
          }
          const float dr = (up_r - down_r) / (2.0f * ds), di = (up_i - down_i) / (2.0f * ds);
          w.Cd += dr * c0;
          w.Cdi += di * c0;
          if (sines) {
            w.Sd += dr * s_all0;
            w.Sdi += di * s_all0;
          }
        }
        for (int k = 0; k < 3; ++k) {
          w.Chi[k] += ci * hr[k];
          w.Shi[k] += si_all * hr[k];
        }
        for (int k = 0; k < 6; ++k) {
          w.Cui[k] += ci * u6[k];
          w.Sui[k] += si * u6[k];
        }
        if (object_rows) {
          Object_Row_Sums& rs = Object_Rows[static_cast<size_t>(w.Rows)];
          const float sn = sines ? s_all0 : 0.0f;
          for (int k = RD::atom::Form_First; k <= 64; ++k) {
            if (dfr(k) == 0.0f && dfi(k) == 0.0f) continue;
            rs.Ar[k] += dfr(k) * c0;
            rs.Ai[k] += dfi(k) * c0;
            rs.Br[k] += dfr(k) * sn;
            rs.Bi[k] += dfi(k) * sn;
          }
        }
        if (tls_refined) {
          float dd[21];
          tls_derivatives(hr, mm, units, dd);
          for (int k = 0; k < 21; ++k) {
            w.Cti[k] += dd[k] * ci;
            w.Sti[k] += dd[k] * si;
          }
        }
      }
      // A point atom's terms are the plain ones (fr = 1).
      const float c = w.Object ? fr * c0 : c0, s_all = w.Object ? fr * s_all0 : s_all0, s = sines ? s_all : 0.0f;
      w.C += c;
      w.S += s;
      for (int k = 0; k < 3; ++k) {
        w.Ch[k] += c * hr[k];
        w.Sh[k] += s_all * hr[k];
      }
      for (int k = 0; k < 6; ++k) {
        w.Cu[k] += c * u6[k];
        w.Su[k] += s * u6[k];
      }
      if (tls_refined) {
        float dd[21];
        tls_derivatives(hr, mm, units, dd);
        for (int k = 0; k < 21; ++k) {
          w.Ct[k] += dd[k] * c;
          w.St[k] += dd[k] * s;
        }
      }
    }
  }
  if (ort) {
    FE::Close_Output(Ort_Unit);
    v.Ort_Unit = 0;
    v.Ort_Written = true;
  }

  float t1 = 0.0f, t2 = 0.0f, t6 = 0.0f, t8 = 0.0f;
  // With objects, the totals of the imaginary parts of their factors: tq = Sum Fa Ci, td = Sum Fb Ci,
  // tb = Sum Fa Si, tg = Sum Fb Si.
  float tq = 0.0f, td = 0.0f, tb = 0.0f, tg = 0.0f;
  bool objects = false;
  for (const Atom_Sums& w : Work) {
    t1 += w.Fa * w.C;
    t2 += w.Fb * w.C;
    t6 += w.Fb * w.S;
    t8 += w.Fa * w.S;
    objects |= w.Object;
    tq += w.Fa * w.Ci;
    td += w.Fb * w.Ci;
    tb += w.Fa * w.Si;
    tg += w.Fb * w.Si;
  }
  float A = objects ? t1 - tb - t6 - td : t1 - t6, B = objects ? t2 - tg + t8 + tq : t2 + t8;
  const float km = ph.Multiplicity_R;
  const float k2 = static_cast<float>(ph.Multiplicity);
  if (pp.Irf == 3 || pp.Irf == -4) {
    const float ap = km != 0.0f ? D::ASFA(refl, pattern) / km : 0.0f;
    const float bp = km != 0.0f ? D::BSFA(refl, pattern) / km : 0.0f;
    A += ap;
    t1 += ap;
    B += bp;
    t2 += bp;
  } else if (D::ASFA.allocated()) {
    D::ASFA(refl, pattern) = km * A;
    D::BSFA(refl, pattern) = km * B;
  }
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(run.ipow) < 2;
  // The mean of h and -h; with objects the cross terms of the imaginary parts of their factors join it.
  float I = friedel_apart ? A * A + B * B : t1 * t1 + t6 * t6 + t2 * t2 + t8 * t8;
  if (objects && !friedel_apart)
    I += tq * tq + td * td + tb * tb + tg * tg + 2.0f * (tb * t6 - tg * t8 - t1 * td + tq * t2);
  f2 = k2 * I;
  Vardex_Structure_Factors::Keep_Phase_Angle(refl, pattern, phase, A, B);

  // The structure's own derivatives, and those the cell takes (kept in dF2_dS2 and dF2_dMetric), which a fixed
  // structure still has.
  const bool structure =
      !(run.N_Refined == 0 || std::abs(run.Cry) >= 2 || (ph.Fixed_Structure & 1) != 0 || !D::DERIV.allocated());
  if (!structure && !cell) return;
  const M3<float>& o = RD::Phase_Setup_Values(phase).Cr_Orth;
  M3<float> dm[6], xm[6], mm_t{};
  if (cell) orth_cr_derivatives(mm, o, dm, xm);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) mm_t(r, c) = mm(c, r);

  // dI from the changes of the four totals one parameter makes.
  auto d_intensity = [&](float d1, float d2, float d6, float d8) {
    return friedel_apart ? 2.0f * (A * (d1 - d6) + B * (d2 + d8)) : 2.0f * (t1 * d1 + t2 * d2 + t6 * d6 + t8 * d8);
  };
  // dI of an atom of weights Fa, Fb whose four sums (Sum fr c, fi c, fr s, fi s) move by dr, di, sr, si; a
  // phase without objects keeps the form above.
  auto d_atom = [&](float fa, float fb, float dr, float di, float sr, float si) {
    if (!objects) return d_intensity(fa * dr, fb * dr, fb * sr, fa * sr);
    const float da = fa * dr, dq = fa * di, de = fb * dr, dd = fb * di, dp = fa * sr, db = fa * si, dc = fb * sr,
                dg = fb * si;
    if (friedel_apart) return 2.0f * (A * (da - db - dc - dd) + B * (de - dg + dp + dq));
    return 2.0f * (t1 * da + tq * dq + t2 * de + td * dd + t8 * dp + tb * db + t6 * dc + tg * dg + db * t6 +
                   tb * dc - dg * t8 - tg * dp - da * td - t1 * dd + dq * t2 + tq * de);
  };
  auto add = [&](const RD::Control_Atom_Record& at, int col, float value) {
    if (!structure) return;
    const int n = refined_number(at, col);
    if (n > 0) D::DERIV(n) += multiplier(at.Code(col)) * value;
  };
  // First pass: each atom's own parameters and the gradient of I by its Cartesian offset.
  // The TLS atoms' gradients by their place serve only the parameters that move atoms within their groups.
  bool place_refined = false;
  for (int i = 1; i <= nat && !place_refined; ++i) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + i);
    for (int c : {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Rigid_Theta, RD::atom::Rigid_Phi,
                  RD::atom::Rigid_R, RD::atom::Rigid_The, RD::atom::Rigid_Phi11, RD::atom::Rigid_Chi})
      place_refined |= refined_number(at, c) > 0;
  }
  // A satellite on two reference atoms may turn with the cell, and its TLS atoms' betas with it.
  const bool places = place_refined || cell;
  std::vector<V3<float>> grad(static_cast<size_t>(nat)), grad_frac(static_cast<size_t>(nat)),
      tls_grad(static_cast<size_t>(nat));
  for (int i = 1; i <= nat; ++i) {
    const int row = offset + i;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const Atom_Sums& w = Work[static_cast<size_t>(i - 1)];
    V3<float> dx{};
    for (int k = 0; k < 3; ++k) {
      const float dc = -Two_Pi_F * w.Sh[k], ds = sines ? Two_Pi_F * w.Ch[k] : 0.0f;
      const float dci = -Two_Pi_F * w.Shi[k], dsi = sines ? Two_Pi_F * w.Chi[k] : 0.0f;
      dx(k + 1) = d_atom(w.Fa, w.Fb, dc, dci, ds, dsi);
    }
    const bool free_atom = Atom(row).Label_Number == 0;
    if (cell) {
      const float occ = at.Val(RD::atom::Occ), b = at.Val(RD::atom::Biso);
      const float dfa = occ * w.Tiso * (w.Df - b * w.F), dfb = -occ * w.Tiso * b * w.Fpp;
      v.dF2_dS2 += k2 * d_atom(dfa, dfb, w.C, w.Ci, w.S, w.Si);
      if (w.Object) v.dF2_dS2 += k2 * d_atom(w.Fa, w.Fb, w.Cd, w.Cdi, w.Sd, w.Sdi);
    }
    if (free_atom)
      for (int k = 0; k < 3; ++k) add(at, RD::atom::X + k, k2 * dx(k + 1));
    add(at, RD::atom::Biso, k2 * -s2 * d_atom(w.Fa, w.Fb, w.C, w.Ci, w.S, w.Si));
    const float fo = w.F * w.Tiso, fbo = w.Fpp * w.Tiso;
    add(at, RD::atom::Occ, k2 * d_atom(fo, fbo, w.C, w.Ci, w.S, w.Si));
    if (free_atom && at.N_t > 1)
      for (int k = 0; k < 6; ++k) {
        const float wt = k >= 3 ? 2.0f : 1.0f;
        add(at, RD::atom::Beta_First + k,
            k2 * d_atom(w.Fa, w.Fb, -wt * w.Cu[k], -wt * w.Cui[k], -wt * w.Su[k], -wt * w.Sui[k]));
      }
    // The object's own parameters.
    if (w.Rows >= 0) {
      const Object_Row_Sums& rs = Object_Rows[static_cast<size_t>(w.Rows)];
      for (int k = RD::atom::Form_First; k <= 64; ++k)
        if (rs.Ar[k] != 0.0f || rs.Ai[k] != 0.0f || rs.Br[k] != 0.0f || rs.Bi[k] != 0.0f)
          add(at, k, k2 * d_atom(w.Fa, w.Fb, rs.Ar[k], rs.Ai[k], rs.Br[k], rs.Bi[k]));
    }
    // d I / d Cart = M^T (d I / d x): the atom stands at M Cart + origin.
    V3<float> gc{};
    for (int a = 1; a <= 3; ++a) gc(a) = k2 * (mm(1, a) * dx(1) + mm(2, a) * dx(2) + mm(3, a) * dx(3));
    grad[static_cast<size_t>(i - 1)] = gc;
    for (int a = 1; a <= 3; ++a) grad_frac[static_cast<size_t>(i - 1)](a) = k2 * dx(a);
    if (w.Tls) {
      // The 21 tensor parameters of the atom's TLS group, in that group's slots.
      const int s0 = tls_first_slot(phase, w.Tls_Group);
      for (int k = 0; k < 21 && structure && s0 + k <= Vardex_Dimensions::MPAR; ++k) {
        const float val = k2 * d_atom(w.Fa, w.Fb, w.Ct[k], w.Cti[k], w.St[k], w.Sti[k]);
        const int slot = s0 + k;
        const int n = pp.Num(slot);
        if (n > 0 && n <= run.N_Refined && n <= D::DERIV.ubound()) D::DERIV(n) += multiplier(pp.Code(slot)) * val;
      }
      if (!places) continue;
      float gq[6];
      for (int c = 0; c < 6; ++c) {
        const float wt = c >= 3 ? 2.0f : 1.0f;
        gq[c] = k2 * d_atom(w.Fa, w.Fb, -wt * w.Cu[c], -wt * w.Cui[c], -wt * w.Su[c], -wt * w.Sui[c]);
      }
      if (cell) {
        // Q = 2 pi^2 M U M^T: at a fixed place U stays, M follows the cell.
        float u[6];
        const Rigid_Group_Record& G = Group(w.Tls_Group);
        tls_u(G.T, G.L, G.S, w.R, u);
        const M3<float> um{u[0], u[3], u[4], u[3], u[1], u[5], u[4], u[5], u[2]};
        for (int j = 0; j < 6; ++j) {
          const M3<float> a = detail::Times(detail::Times(dm[j], um), mm_t);
          // dQ = 2 pi^2 (a + a^T), in the order of q.
          const float dq[6] = {2.0f * a(1, 1), 2.0f * a(2, 2), 2.0f * a(3, 3), a(1, 2) + a(2, 1), a(1, 3) + a(3, 1),
                               a(2, 3) + a(3, 2)};
          float e = 0.0f;
          for (int c = 0; c < 6; ++c) e += gq[c] * dq[c];
          v.dF2_dMetric(j + 1) += Two_Pi2_F * e;
        }
      }
      // The betas follow the atom's place in its group: d I / d r through Q(r).
      Tls_Atom_Cache& cache = Tls_Cache[static_cast<size_t>(row - 1)];
      if (!cache.Dr_Valid) {
        tls_place_derivatives(Group(w.Tls_Group), w.R, mm, cache.Dq);
        vx::rt::Text<2> symbol;
        symbol = at.Typ.view().substr(0, 2);
        int not_found = 0;
        cache.Mass = 0.0f;
        Element_Mass(symbol, cache.Mass, not_found);
        if (not_found != 0) cache.Mass = 0.0f;  // the set-up stops on an atom it cannot weigh
        cache.Dr_Valid = true;
      }
      V3<float> gr{};
      for (int k = 0; k < 3; ++k) {
        float v = 0.0f;
        for (int c = 0; c < 6; ++c) v += gq[c] * cache.Dq[k][c];
        gr(k + 1) = v;
      }
      tls_grad[static_cast<size_t>(i - 1)] = gr;
    }
  }

  // The TLS place r = c - centre of mass, with c the atom's offset from its group's origin (a satellite's from
  // the reference atom's group origin). When the centre of mass is the mass-weighted mean of the c of the group
  // and its satellites, a move dc_j of atom j moves every r of that set by -m_j dc_j / M. With these the
  // gradient by c_j is the gradient by the position, plus the atom's own TLS term, less its mass share of the
  // TLS terms of the whole set: every derivative below is a sum of these gradients times dc_j/dp.
  std::vector<V3<float>> eff(grad);
  if (places) {
    std::vector<V3<float>> tls_sum(static_cast<size_t>(Max_Groups + 1));
    for (int i = 1; i <= nat; ++i) {
      const Atom_Sums& w = Work[static_cast<size_t>(i - 1)];
      if (!w.Tls) continue;
      for (int k = 1; k <= 3; ++k) {
        eff[static_cast<size_t>(i - 1)](k) += tls_grad[static_cast<size_t>(i - 1)](k);
        tls_sum[static_cast<size_t>(w.Tls_Group)](k) += tls_grad[static_cast<size_t>(i - 1)](k);
      }
    }
    for (int i = 1; i <= nat; ++i) {
      const Atom_Sums& w = Work[static_cast<size_t>(i - 1)];
      if (!w.Tls) continue;
      const Rigid_Group_Record& hg = Group(w.Tls_Group);
      if (hg.IPG != 1 || !(hg.Mass > 0.0f)) continue;
      const float share = Tls_Cache[static_cast<size_t>(offset + i - 1)].Mass / hg.Mass;
      for (int k = 1; k <= 3; ++k) eff[static_cast<size_t>(i - 1)](k) -= share * tls_sum[static_cast<size_t>(w.Tls_Group)](k);
    }
  }

  // Second pass: the group parameters from every atom's gradient, satellites included.
  g = 0;
  for (int p = 1; p < phase; ++p) g = std::max(g, Phase(p).Group_End);
  const int g_first = g + 1;
  int first_row = 0;
  auto dot = [](const V3<float>& a, const V3<float>& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); };
  // The gradient gc of an atom moved as the atom at index j (from 0) of the molecule group whose first atom is on
  // head moves, given to every refined Z-matrix value of that group.
  auto add_zmatrix_moves = [&](int head, int j, const V3<float>& gc, float sign) {
    if (!structure || head < 1) return;
    for (const detail::Zmatrix_Derivative& z : detail::Zmatrix_Derivatives(head))
      if (j >= 0 && static_cast<size_t>(j) < z.Move.size() && refined_number(RD::Atoms(z.Row), z.Col) > 0)
        add(RD::Atoms(z.Row), z.Col, sign * dot(gc, z.Move[static_cast<size_t>(j)]));
  };
  auto local = [](const Rigid_Atom_Record& ra) {
    V3<float> q{};
    ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi, q);
    return q;
  };
  // The first atom of each group, for the columns of its origin and angles, and the group of each atom (0 free).
  std::vector<int> first_of(static_cast<size_t>(Max_Groups + 1), 0), group_of(static_cast<size_t>(nat + 1), 0);
  {
    int gg = g;
    for (int i = 1; i <= nat; ++i) {
      const int ln = Atom(offset + i).Label_Number;
      if (ln == 1 && ++gg <= Max_Groups) first_of[static_cast<size_t>(gg)] = offset + i;
      group_of[static_cast<size_t>(i)] = ln == 0 || gg > Max_Groups ? 0 : gg;
    }
  }
  // The Cartesian offset of an atom of the phase from the fractional origin of its chain's root (0 for a free atom
  // or an atom of another phase, which keeps its fractional place).
  auto cart_from_root = [&](int row) {
    if (row <= offset || row > offset + nat) return V3<float>{};
    int r = group_of[static_cast<size_t>(row - offset)];
    if (r == 0) return V3<float>{};
    for (int guard = 0; guard < Max_Groups && std::abs(Group(r).Option) == 2 && Group(r).Ref_Group >= 1 &&
                        Group(r).Ref_Group <= Max_Groups;
         ++guard)
      r = Group(r).Ref_Group;
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    V3<float> d{};
    for (int k = 1; k <= 3; ++k) d(k) = a.Val(RD::atom::X + k - 1) - Group(r).Origin(k);
    return detail::Times(o, d);
  };
  // A satellite on two reference atoms turns with the line between them: its atoms' gradients summed, and their
  // projections on the turns of its theta and phi.
  struct Two_Reference_Sums {
    V3<float> E{};
    float A_Theta = 0.0f, A_Phi = 0.0f;
  };
  std::vector<Two_Reference_Sums> two_ref(static_cast<size_t>(Max_Groups + 1));
  // How the atom on row, of the satellite gs, moves with its satellite's chi and internal coordinates and with
  // every group up the chain, for the gradient gc by its Cartesian place. A satellite on two reference atoms met on
  // the way gathers gc for its turn; the turns are given out each after every turn that feeds it (given_out marks
  // those given out already): false when the chain meets one of them, whose sums are no longer used.
  auto satellite_moves = [&](int gs, int row, const V3<float>& gc, const std::vector<char>* given_out = nullptr) -> bool {
    auto still_open = [given_out](int G) { return given_out == nullptr || (*given_out)[static_cast<size_t>(G)] == 0; };
    const Rigid_Group_Record& gr = Group(gs);
    const RD::Control_Atom_Record& head = RD::Atoms(first_of[static_cast<size_t>(gs)]);
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const Rigid_Atom_Record& ra = Atom(row);
    const V3<float> q = local(ra);
    // The satellite's own chi and internal coordinates.
    add(head, RD::atom::Rigid_Chi, dot(gc, detail::Times(gr.dM_dChi, q)));
    vx::rt::FMat<float, 3, 6> jt{};
    Rigid_Atom_Jacobian_Typed(gs, row, jt);
    for (int k = 1; k <= 3; ++k)
      add(at, RD::atom::Rigid_R + k - 1, gc(1) * jt(1, 3 + k) + gc(2) * jt(2, 3 + k) + gc(3) * jt(3, 3 + k));
    if (gr.Ref_Atom2 != 0) {
      Two_Reference_Sums& t = two_ref[static_cast<size_t>(gs)];
      for (int k = 1; k <= 3; ++k) t.E(k) += gc(k);
      t.A_Theta += dot(gc, detail::Times(gr.dM_dTheta, q));
      t.A_Phi += dot(gc, detail::Times(gr.dM_dPhi, q));
      return still_open(gs);
    }
    // Up the chain of satellites: each group's reference atom moves with its internal coordinates and its group's
    // chi, and the whole chain turns with the theta and phi of the group at its top.
    V3<float> vv = ra.Cart;
    int ref_row = gr.Ref_Atom1;
    for (int G = gr.Ref_Group, guard = 0; G >= 1 && G <= Max_Groups && first_of[static_cast<size_t>(G)] != 0 &&
                                          guard <= Max_Groups;
         ++guard) {
      const RD::Control_Atom_Record& gh = RD::Atoms(first_of[static_cast<size_t>(G)]);
      const Rigid_Group_Record& Gr = Group(G);
      const int gn = std::abs(Gr.Option);
      if (gn != 4) {
        vx::rt::FMat<float, 3, 6> jr{};
        Rigid_Atom_Jacobian_Typed(G, ref_row, jr);
        for (int k = 1; k <= 3; ++k)
          add(RD::Atoms(ref_row), RD::atom::Rigid_R + k - 1,
              gc(1) * jr(1, 3 + k) + gc(2) * jr(2, 3 + k) + gc(3) * jr(3, 3 + k));
      } else {
        // The satellite goes with its reference atom as the molecule's Z-matrix values move it.
        const int head_row = first_of[static_cast<size_t>(G)];
        add_zmatrix_moves(head_row, ref_row - head_row, gc, 1.0f);
      }
      add(gh, RD::atom::Rigid_Chi, dot(gc, detail::Times(Gr.dM_dChi, local(Atom(ref_row)))));
      for (int k = 1; k <= 3; ++k) vv(k) += Atom(ref_row).Cart(k);
      // v = Rot_M(G) Rot_M(G)^T v: theta and phi turn the chain's offsets from G's reference point as one body.
      M3<float> mt{};
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) mt(a, b) = Gr.Rot_M(b, a);
      const V3<float> u = detail::Times(mt, vv);
      if (gn == 2 && Gr.Ref_Atom2 != 0) {
        // A satellite on two reference atoms takes its theta and phi from the line between them.
        Two_Reference_Sums& t = two_ref[static_cast<size_t>(G)];
        for (int k = 1; k <= 3; ++k) t.E(k) += gc(k);
        t.A_Theta += dot(gc, detail::Times(Gr.dM_dTheta, u));
        t.A_Phi += dot(gc, detail::Times(Gr.dM_dPhi, u));
        return still_open(G);
      }
      if (gn != 2) {
        add(gh, RD::atom::Rigid_Theta, dot(gc, detail::Times(Gr.dM_dTheta, u)));
        add(gh, RD::atom::Rigid_Phi, dot(gc, detail::Times(Gr.dM_dPhi, u)));
        break;
      }
      ref_row = Gr.Ref_Atom1;
      G = Gr.Ref_Group;
    }
    return true;
  };
  for (int i = 1; i <= nat; ++i) {
    const int row = offset + i;
    const Rigid_Atom_Record& ra = Atom(row);
    if (ra.Label_Number == 0) continue;
    if (ra.Label_Number == 1) {
      ++g;
      first_row = row;
    }
    if (g < g_first || g > Max_Groups || first_row == 0) continue;
    const Rigid_Group_Record& gr = Group(g);
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const RD::Control_Atom_Record& head = RD::Atoms(first_row);
    const V3<float>& gc = eff[static_cast<size_t>(i - 1)];
    const int an = std::abs(gr.Option);
    // A Z-matrix value of a molecule group moves its own atom and every atom placed from it.
    if (an == 4) add_zmatrix_moves(first_row, row - first_row, gc, 1.0f);
    // The origin: the group's own, or the root of a satellite chain, whose origin moves the reference atom.
    int root = g;
    for (int guard = 0; guard < Max_Groups && std::abs(Group(root).Option) == 2; ++guard) root = Group(root).Ref_Group;
    if (root >= 1 && root <= Max_Groups && first_of[static_cast<size_t>(root)] != 0) {
      // A shift of the fractional origin moves every atom of the group (and of its satellites) by itself; the
      // places of TLS atoms in their group stay as they were.
      const RD::Control_Atom_Record& rh = RD::Atoms(first_of[static_cast<size_t>(root)]);
      const V3<float>& gf = grad_frac[static_cast<size_t>(i - 1)];
      for (int k = 1; k <= 3; ++k) add(rh, RD::atom::Rigid_X0 + k - 1, gf(k));
      // The group's Cartesian frame stays as the cell changes: the atom keeps its offset c from the fractional
      // origin of its chain's root, and its fractional place M c moves with M.
      if (cell) {
        const V3<float> c = cart_from_root(row);
        for (int j = 0; j < 6; ++j) v.dF2_dMetric(j + 1) += dot(gf, detail::Times(dm[j], c));
      }
    }
    const V3<float> q = local(ra);
    if (an == 2) {
      satellite_moves(g, row, gc);
      continue;
    }
    add(head, RD::atom::Rigid_Theta, dot(gc, detail::Times(gr.dM_dTheta, q)));
    add(head, RD::atom::Rigid_Phi, dot(gc, detail::Times(gr.dM_dPhi, q)));
    add(head, RD::atom::Rigid_Chi, dot(gc, detail::Times(gr.dM_dChi, q)));
    if (an != 4) {
      vx::rt::FMat<float, 3, 6> jt{};
      Rigid_Atom_Jacobian_Typed(g, row, jt);
      for (int k = 1; k <= 3; ++k)
        add(at, RD::atom::Rigid_R + k - 1, gc(1) * jt(1, 3 + k) + gc(2) * jt(2, 3 + k) + gc(3) * jt(3, 3 + k));
    }
  }

  // The satellites on two reference atoms: their z axis w = O (x1 - x2) (Cartesian) gives their theta and phi, so
  // every parameter that moves a reference atom by d turns them by +-(dtheta/dw, dphi/dw) d; the first reference
  // atom carries the satellite along as well (its origin part is counted above with the root's origin).
  // A reference atom inside a chain of satellites hands the turn on to the first satellite on two reference atoms up
  // that chain, which may come later in the phase (a second reference atom may lie in any group): each turn is given
  // out once every turn that feeds it is in, the last groups first where nothing orders them.
  const Turn_Plan& plan = turn_plan(g_first, std::min(g, Max_Groups), offset, nat, first_of, group_of);
  const std::vector<int>& order = plan.Order;
  const std::vector<char>& held = plan.Held;
  std::vector<char> given_out(static_cast<size_t>(Max_Groups + 1), 0);
  for (const int gs : order) {
    const Rigid_Group_Record& sg = Group(gs);
    const bool circle = held[static_cast<size_t>(gs)] != 0;
    given_out[static_cast<size_t>(gs)] = 1;
    const Two_Reference_Sums& t = two_ref[static_cast<size_t>(gs)];
    V3<float> dp{};
    for (int k = 1; k <= 3; ++k) dp(k) = sg.Ref_Pos1(k) - sg.Ref_Pos2(k);
    const V3<float> w = detail::Times(o, dp);
    const float rho2 = w(1) * w(1) + w(2) * w(2), n2 = rho2 + w(3) * w(3), rho = std::sqrt(rho2);
    V3<float> k_turn{};
    // On the z axis itself theta and phi have no derivative (phi is fixed at 0 there): no turn is counted.
    if (rho > 0.0f && n2 > 0.0f)
      for (int k = 1; k <= 3; ++k) {
        const float gth = k == 3 ? -rho / n2 : w(3) * w(k) / (n2 * rho);
        const float gph = k == 1 ? -w(2) / rho2 : k == 2 ? w(1) / rho2 : 0.0f;
        k_turn(k) = t.A_Theta * gth + t.A_Phi * gph;
      }
    if (cell) {
      // w = O (x1 - x2) moves with the cell unless both reference atoms hang from one root: with the offsets c of
      // the reference atoms from their roots' origins, dw = X (c1 - c2 - w) for dM = M X. A held second reference
      // atom keeps its fractional place: dw = X (c1 - w).
      const V3<float> c1 = cart_from_root(sg.Ref_Atom1), c2 = circle ? V3<float>{} : cart_from_root(sg.Ref_Atom2);
      V3<float> u{};
      for (int k = 1; k <= 3; ++k) u(k) = c1(k) - c2(k) - w(k);
      for (int j = 0; j < 6; ++j) v.dF2_dMetric(j + 1) += dot(k_turn, detail::Times(xm[j], u));
    }
    for (int which = 1; which <= (circle ? 1 : 2); ++which) {
      const int ref = which == 1 ? sg.Ref_Atom1 : sg.Ref_Atom2;
      const float sign = which == 1 ? 1.0f : -1.0f;
      if (ref <= offset || ref > offset + nat) continue;  // an atom of another phase stays where it is
      const int rg = group_of[static_cast<size_t>(ref - offset)];
      auto value = [&](const V3<float>& d, bool carries) {
        return sign * dot(k_turn, d) + (carries && which == 1 ? dot(t.E, d) : 0.0f);
      };
      const RD::Control_Atom_Record& ra = RD::Atoms(ref);
      if (rg == 0) {
        for (int k = 1; k <= 3; ++k) add(ra, RD::atom::X + k - 1, value(V3<float>{o(1, k), o(2, k), o(3, k)}, true));
        continue;
      }
      const RD::Control_Atom_Record& rh = RD::Atoms(first_of[static_cast<size_t>(rg)]);
      if (std::abs(Group(rg).Option) == 4 && structure) {
        const int head_row = first_of[static_cast<size_t>(rg)];
        for (const detail::Zmatrix_Derivative& z : detail::Zmatrix_Derivatives(head_row))
          if (static_cast<size_t>(ref - head_row) < z.Move.size() && refined_number(RD::Atoms(z.Row), z.Col) > 0)
            add(RD::Atoms(z.Row), z.Col, value(z.Move[static_cast<size_t>(ref - head_row)], true));
      }
      if (std::abs(Group(rg).Option) == 2) {
        // A reference atom inside a satellite goes with that satellite and its chain, and with the origin of the
        // chain's root.
        V3<float> gv{};
        for (int k = 1; k <= 3; ++k) gv(k) = sign * k_turn(k) + (which == 1 ? t.E(k) : 0.0f);
        // Up the chain, a satellite of a circle whose turn is given out already keeps it: its second reference
        // atom stands where the table held it.
        satellite_moves(rg, ref, gv, &given_out);
        int root = rg;
        for (int guard = 0; guard < Max_Groups && std::abs(Group(root).Option) == 2 && Group(root).Ref_Group >= 1 &&
                            Group(root).Ref_Group <= Max_Groups;
             ++guard)
          root = Group(root).Ref_Group;
        if (first_of[static_cast<size_t>(root)] != 0)
          for (int k = 1; k <= 3; ++k)
            add(RD::Atoms(first_of[static_cast<size_t>(root)]), RD::atom::Rigid_X0 + k - 1,
                value(V3<float>{o(1, k), o(2, k), o(3, k)}, false));
        continue;
      }
      vx::rt::FMat<float, 3, 6> jr{};
      Rigid_Atom_Jacobian_Typed(rg, ref, jr);
      const int angle_col[3] = {RD::atom::Rigid_Theta, RD::atom::Rigid_Phi, RD::atom::Rigid_Chi};
      for (int c = 1; c <= 3; ++c) add(rh, angle_col[c - 1], value(V3<float>{jr(1, c), jr(2, c), jr(3, c)}, true));
      if (std::abs(Group(rg).Option) != 4)
        for (int k = 1; k <= 3; ++k)
          add(ra, RD::atom::Rigid_R + k - 1, value(V3<float>{jr(1, 3 + k), jr(2, 3 + k), jr(3, 3 + k)}, true));
      for (int k = 1; k <= 3; ++k) add(rh, RD::atom::Rigid_X0 + k - 1, value(V3<float>{o(1, k), o(2, k), o(3, k)}, false));
    }
  }
}

void Strf_Rigid_Body_Fast(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                          const V3<float>& h, float s2, float& f2) {
  f2 = 0.0f;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT || nat < 0 || offset < 0 || offset + nat > Vardex_Dimensions::NATS)
    return;
  if (Phase(phase).Setup_Done != 1) {
    Set_Rigid_Body_Groups_Fast(phase, nat, offset);
    if (Phase(phase).N_Molecule_Groups != 0) Set_Molecule_Group_Atoms(phase);
  }
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const bool sines = cen == 1;
  const int n_ops = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);
  float t1 = 0.0f, t2 = 0.0f, t6 = 0.0f, t8 = 0.0f;
  // The totals of the imaginary parts of the objects' factors, as in the kernel with derivatives.
  float tq = 0.0f, td = 0.0f, tb = 0.0f, tg = 0.0f;
  bool objects = false;
  for (int i = 1; i <= nat; ++i) {
    const int row = offset + i;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    // Dummy atoms (species 0) scatter as f = 1, f'' = 0; an object as its own factor at each operator.
    float f = 1.0f, fpp = 0.0f;
    const int sp = SD::Atom_Species(row, pattern);
    const bool object = sp < 0;
    const bool harmonic = object && vx::rt::same(at.Typ.view(), "SASH");
    objects |= object;
    species_factor(pattern, phase, sp, s2, f, fpp);
    const float tiso = std::exp(-at.Val(RD::atom::Biso) * s2);
    const float fa = f * at.Val(RD::atom::Occ) * tiso, fb = fpp * at.Val(RD::atom::Occ) * tiso;
    const bool free_atom = Atom(row).Label_Number == 0;
    float c = 0.0f, sn = 0.0f, ci = 0.0f, si = 0.0f;
    for (int o = 1; o <= n_ops; ++o) {
      float r[3][3];
      if (!rotation_of(ph.Op(o).Rot, r)) continue;
      float hr[3];
      for (int k = 0; k < 3; ++k) hr[k] = h(1) * r[0][k] + h(2) * r[1][k] + h(3) * r[2][k];
      float e = 0.0f;
      if (free_atom) {
        using namespace RD::atom;
        e = at.Val(Beta11) * hr[0] * hr[0] + at.Val(Beta22) * hr[1] * hr[1] + at.Val(Beta33) * hr[2] * hr[2] +
            2.0f * (at.Val(Beta12) * hr[0] * hr[1] + at.Val(Beta13) * hr[0] * hr[2] + at.Val(Beta23) * hr[1] * hr[2]);
      }
      const float tt = std::exp(-e);
      const float arg = Two_Pi_F * (hr[0] * at.Val(RD::atom::X) + hr[1] * at.Val(RD::atom::Y) +
                                    hr[2] * at.Val(RD::atom::Z) + h(1) * ph.Op(o).Tr(1) + h(2) * ph.Op(o).Tr(2) +
                                    h(3) * ph.Op(o).Tr(3));
      float fr = 1.0f, fi = 0.0f;
      if (object) {
        const V3<float> hv{hr[0], hr[1], hr[2]};
        if (harmonic)
          Vardex_Form_Factor::Object_Form_Factor(pattern, phase, sp, row, s2, hv, fr, fi);
        else
          Vardex_Form_Factor::Form_Factor_Option(pattern, phase, sp, row, s2, hv, fr, fi);
      }
      const float cs = tt * std::cos(arg), sv = sines ? tt * std::sin(arg) : 0.0f;
      c += fr * cs;
      if (sines) sn += fr * sv;
      ci += fi * cs;
      si += fi * sv;
    }
    t1 += fa * c;
    t2 += fb * c;
    t8 += fa * sn;
    t6 += fb * sn;
    tq += fa * ci;
    td += fb * ci;
    tb += fa * si;
    tg += fb * si;
  }
  const float km = ph.Multiplicity_R;
  const float k2 = static_cast<float>(ph.Multiplicity);
  if (pp.Irf == 3 || pp.Irf == -4) {
    // The stored imaginary part joins the same total as in the kernel with derivatives (and the nuclear one), so
    // that the annealing cost and the refinement see the same intensities.
    t1 += km != 0.0f ? D::ASFA(refl, pattern) / km : 0.0f;
    t2 += km != 0.0f ? D::BSFA(refl, pattern) / km : 0.0f;
  } else if (D::ASFA.allocated()) {
    D::ASFA(refl, pattern) = km * (objects ? t1 - tb - t6 - td : t1 - t6);
    D::BSFA(refl, pattern) = km * (objects ? t2 - tg + t8 + tq : t2 + t8);
  }
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(RD::Run.ipow) < 2;
  const float a = objects ? t1 - tb - t6 - td : t1 - t6, b = objects ? t2 - tg + t8 + tq : t2 + t8;
  float I = friedel_apart ? a * a + b * b : t1 * t1 + t6 * t6 + t2 * t2 + t8 * t8;
  if (objects && !friedel_apart)
    I += tq * tq + td * td + tb * tb + tg * tg + 2.0f * (tb * t6 - tg * t8 - t1 * td + tq * t2);
  f2 = k2 * I;
}

}  // namespace Vardex_Rigid_Body
