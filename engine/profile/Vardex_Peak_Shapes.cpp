#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Peak_Shapes_internal.hpp"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace D = Vardex_Dimensions::Calculation_Writes;

namespace {
auto& V = Vardex_Peak_Shapes::Peak_Shapes_Access::Values;
auto& T = Vardex_Peak_Shapes::Peak_Shapes_Access::Tables;
}

namespace Vardex_Peak_Shapes {

void Reset_Peak_Shapes_Variables() {
  V = Peak_Shapes_Variables{};
  T = Peak_Shapes_Tables{};
}

Profile_Current_Type& Profile_Current_For_Call() { return V.Profile_Current; }
void Set_Shape(int ph, int n, float shape) { T.Shape_Ph(ph, n) = shape; }
void Set_Profile_Number(int ph, int n, int npr) { T.Npr_Ph(ph, n) = npr; }
void Set_Dpos_Dtth(float dpos_dtth) { V.Dpos_Dtth = dpos_dtth; }

Q_Terms_Type& Q_Terms_Of_Slot(int s) {
  if (static_cast<int>(V.Q_Terms.size()) <= s) V.Q_Terms.resize(static_cast<size_t>(s) + 1);
  return V.Q_Terms[static_cast<size_t>(s)];
}

Stored_Row_Type& Stored_Row_Of_Slot(int s) {
  if (static_cast<int>(V.Stored_Rows.size()) <= s) V.Stored_Rows.resize(static_cast<size_t>(s) + 1);
  return V.Stored_Rows[static_cast<size_t>(s)];
}

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace AD = Vardex_Axial_Divergence;

namespace {

bool in_table(int phase, int n) { return phase >= 1 && phase <= D::NPHT && n >= 1 && n <= D::NPATT; }

// The chain factor each refined parameter takes in the TCH distribution, later kinds overriding earlier ones.
enum Chain_Kind : unsigned char { K_One, K_Half_G, K_Strain, K_X, K_L, K_Zero, K_Xi, K_Pos, K_Sl, K_Dl, K_Fa, K_Fb };
constexpr int Kind_Count = 12;

// Kind of every parameter number 1..npar (element 0 unused); it depends on the codes, the phase, the reflection's
// individual corrections and the size flag only.
void build_kinds(int ph, int n, int icod, int size_flag, int npar, std::vector<unsigned char>& kind) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  kind.assign(static_cast<size_t>(npar) + 1, K_One);
  auto put = [&](int num, Chain_Kind v) {
    if (num >= 1 && num <= npar) kind[static_cast<size_t>(num)] = v;
  };
  auto slot = [&](int place, Chain_Kind v) {
    if (place >= 1 && place <= D::MPAR) put(pp.Num(place), v);
  };
  auto global = [&](int j, Chain_Kind v) { put(pat.Glb_Num(j), v); };
  for (int j = RD::slot::U; j <= RD::slot::W; ++j) slot(j, K_Half_G);
  for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) slot(j, K_Strain);
  slot(RD::slot::X, K_X);
  for (int j = RD::slot::U2; j <= RD::slot::W2; ++j) slot(j, K_Half_G);
  // GauSiz enters HG^2 like W: half the HG chain, as for U, V and W.
  slot(RD::slot::GauSiz, K_Half_G);
  slot(RD::slot::Y, K_L);
  if ((size_flag & 1) == 0)
    for (int j = RD::slot::Size_First; j <= RD::slot::Size_Last; ++j) slot(j, K_L);
  // The cell and propagation-vector entries hold dq/d(value): they take the whole derivative in q.
  for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) slot(j, K_Zero);
  const int nvk = std::min(std::abs(RD::Phase(ph).Nvk), D::N_EQ);
  for (int v = 1; v <= nvk; ++v)
    for (int j = 1; j <= 3; ++j) put(RD::Restraints(ph).Kvec(v).Num(j), K_Zero);
  slot(RD::slot::Lor_Strain, K_Xi);
  global(RD::glb::Zero, K_Pos);
  global(RD::glb::SyCos, K_Pos);
  global(RD::glb::SySin, K_Pos);
  global(RD::glb::Lambda, K_Pos);
  for (int j = RD::slot::Zero_Ph; j <= RD::slot::SySin_Ph; ++j) slot(j, K_Pos);
  for (int j = RD::slot::Shift1; j <= RD::slot::Shift3; ++j) slot(j, K_Pos);
  if (RD::Phase(ph).ModS != 0)
    for (int j = RD::slot::Shift_Model_First; j <= RD::slot::Shift_Model_Last; ++j) slot(j, K_Pos);
  if (icod > 0 && icod + 4 <= D::MPAR) {
    slot(icod, K_Half_G);
    slot(icod + 1, K_L);
    slot(icod + 2, K_Pos);
    slot(icod + 3, K_Half_G);
    slot(icod + 4, K_L);
  }
  slot(RD::slot::S_L, K_Sl);
  slot(RD::slot::D_L, K_Dl);
  put(pp.Num(RD::slot::Asy1), K_Fa);
  put(pp.Num(RD::slot::Asy2), K_Fb);
  put(pp.Num(RD::slot::Asy3), K_Fa);
  put(pp.Num(RD::slot::Asy4), K_Fb);
}

// deriv[i] += value[i] c f[kind[i]] for i < count, each product formed as the sparse walk forms it; f holds 16
// factors, those of kinds the row does not take 0, so that a zero entry adds a zero. The sum of DERIV from its
// cleared +0 never becomes -0, so a zero added leaves it as it is.
void add_dense_plain(float* deriv, const float* value, const int* kind, int count, float c, const float* f) {
  for (int i = 0; i < count; ++i) deriv[i] += value[i] * c * f[kind[i]];
}

// The same walk with the derivative in q added to each number after its own term: deriv[i] = (deriv[i] + value[i] c
// f[kind[i]]) + q[i] dq, as the entry's term and then the q walk add them. A finite dq times a zero q is a zero,
// which leaves the sum as it is at every number that takes no q term.
void add_dense_q_plain(float* deriv, const float* value, const int* kind, const float* q, int count, float c,
                       const float* f, float dq) {
  for (int i = 0; i < count; ++i) {
    const float own = deriv[i] + value[i] * c * f[kind[i]];
    deriv[i] = own + q[i] * dq;
  }
}

// The walks in vector steps, with (With_Q) or without the derivative in q, each product and sum formed as the plain
// walks form them.
template <bool With_Q>
__attribute__((target("avx2"))) inline void add_dense_vectors(float* deriv, const float* value, const int* kind,
                                                              const float* q, int count, float c, __m256 lo,
                                                              __m256 hi, bool high_kinds, float dq) {
  const __m256 vc = _mm256_set1_ps(c), vdq = _mm256_set1_ps(dq);
  const __m256i seven = _mm256_set1_epi32(7);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kind + i));
    __m256 fi = _mm256_permutevar8x32_ps(lo, k);
    // The permutation reads the index's low three bits: kinds 8..15 take the second table.
    if (high_kinds)
      fi = _mm256_blendv_ps(fi, _mm256_permutevar8x32_ps(hi, k), _mm256_castsi256_ps(_mm256_cmpgt_epi32(k, seven)));
    const __m256 t = _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(value + i), vc), fi);
    const __m256 own = _mm256_add_ps(_mm256_loadu_ps(deriv + i), t);
    if constexpr (With_Q)
      _mm256_storeu_ps(deriv + i, _mm256_add_ps(own, _mm256_mul_ps(_mm256_loadu_ps(q + i), vdq)));
    else
      _mm256_storeu_ps(deriv + i, own);
  }
  if (i == count) return;
  // The last numbers in one step of their own: the lanes past the row are neither read nor written.
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane);
  const __m256i k = _mm256_maskload_epi32(kind + i, m);
  __m256 fi = _mm256_permutevar8x32_ps(lo, k);
  if (high_kinds)
    fi = _mm256_blendv_ps(fi, _mm256_permutevar8x32_ps(hi, k), _mm256_castsi256_ps(_mm256_cmpgt_epi32(k, seven)));
  const __m256 t = _mm256_mul_ps(_mm256_mul_ps(_mm256_maskload_ps(value + i, m), vc), fi);
  const __m256 own = _mm256_add_ps(_mm256_maskload_ps(deriv + i, m), t);
  if constexpr (With_Q)
    _mm256_maskstore_ps(deriv + i, m, _mm256_add_ps(own, _mm256_mul_ps(_mm256_maskload_ps(q + i, m), vdq)));
  else
    _mm256_maskstore_ps(deriv + i, m, own);
}

template <bool With_Q>
__attribute__((target("avx2"))) void add_dense_avx2_steps(float* deriv, const float* value, const int* kind,
                                                          const float* q, int count, float c, const float* f,
                                                          bool high_kinds, float dq) {
  // The factors were just stored one by one: read back one by one (a wide load of narrow stores waits for them).
  const volatile float* const fv = f;  // each a load of its own: the compiler may not merge them into one
  auto one = [fv](int j) -> float { return fv[j]; };
  const __m256 lo = _mm256_setr_ps(one(0), one(1), one(2), one(3), one(4), one(5), one(6), one(7));
  const __m256 hi =
      high_kinds ? _mm256_setr_ps(one(8), one(9), one(10), one(11), one(12), one(13), one(14), one(15)) : lo;
  add_dense_vectors<With_Q>(deriv, value, kind, q, count, c, lo, hi, high_kinds, dq);
}

void add_dense_q(float* deriv, const float* value, const int* kind, const float* q, int count, float c,
                 const float* f, bool high_kinds, float dq) {
  static const bool lanes = __builtin_cpu_supports("avx2");
  if (lanes)
    add_dense_avx2_steps<true>(deriv, value, kind, q, count, c, f, high_kinds, dq);
  else
    add_dense_q_plain(deriv, value, kind, q, count, c, f, dq);
}

void add_dense(float* deriv, const float* value, const int* kind, int count, float c, const float* f,
               bool high_kinds) {
  static const bool lanes = __builtin_cpu_supports("avx2");
  if (lanes)
    add_dense_avx2_steps<false>(deriv, value, kind, nullptr, count, c, f, high_kinds, 0.0f);
  else
    add_dense_plain(deriv, value, kind, count, c, f);
}

// The asymmetry's terms in the position and width slopes and its derivative in q at fixed z, where its coefficients
// are not all zero (out of the distribution's own code, which most points and reflections do not need).
struct Asymmetry_Chain {
  bool floored = false;  // the factor is held at its floor: it no longer moves
  float pos = 0.0f, fwhm = 0.0f, a_q = 0.0f;
};

__attribute__((noinline)) Asymmetry_Chain asymmetry_chain(float z, float Omega, float H, float tn, float tn2, float a1,
                                                          float a2, float a3, float a4, const Q_Terms_Type& qt) {
  Asymmetry_Chain ac;
  float fa = 0.0f, fb = 0.0f, dfa = 0.0f, dfb = 0.0f;
  const float e = Asymmetry_Terms(z, fa, fb);
  Asymmetry_Slopes(z, e, fa, dfa, dfb);
  float a = 0.0f, da_dz = 0.0f;
  if (tn != 0.0f) {
    a += (a1 * fa + a2 * fb) / tn;
    da_dz += (a1 * dfa + a2 * dfb) / tn;
  }
  if (tn2 != 0.0f) {
    a += (a3 * fa + a4 * fb) / tn2;
    da_dz += (a3 * dfa + a4 * dfb) / tn2;
  }
  if (1.0f - a <= 0.0f) {
    ac.floored = true;
    return ac;
  }
  ac.pos = Omega * da_dz / H;
  ac.fwhm = Omega * da_dz * z / H;
  if (tn != 0.0f) ac.a_q += (a1 * fa + a2 * fb) * qt.Inv_Tan;
  if (tn2 != 0.0f) ac.a_q += (a3 * fa + a4 * fb) * qt.Inv_Tan2;
  return ac;
}

// The kinds of a call without a stored row, made again at each such call (a function's own static, so that the calls
// with a row never look at its guard).
std::vector<unsigned char>& call_kinds() {
  static std::vector<unsigned char> kinds;
  return kinds;
}

// The kinds of a stored row and what is kept with them (rarely made: once per set-up of the reflection), out of
// the distribution's own code.
__attribute__((noinline)) void keep_row_kinds(Stored_Row_Type& row, int ph, int n, int s, int icod, int size_flag,
                                              int npar, const RD::Phase_Pattern_Record& pp) {
  build_kinds(ph, n, icod, size_flag, npar, row.Kind);
  row.Kinds_Valid = true;
  row.Kinds_Phase = ph;
  row.Kinds_Icod = icod;
  row.Kinds_Size_Flag = size_flag;
  row.Entry_Kind.clear();
  row.Kind_Mask = 0;
  for (int e = 0; e < row.Count && row.Num[static_cast<size_t>(e)] <= npar; ++e) {
    const unsigned char kd = row.Kind[static_cast<size_t>(row.Num[static_cast<size_t>(e)])];
    row.Entry_Kind.push_back(kd);
    row.Kind_Mask |= 1u << kd;
  }
  row.Entry_Count = static_cast<int>(row.Entry_Kind.size());
  // All of 1..npar in vector steps costs about what npar / 8 entries cost one by one: a row filling that much
  // is kept by number.
  row.Dense_Valid = row.Entry_Count > 0 && npar <= 8 * row.Entry_Count;
  row.Dense_Value.clear();
  row.Dense_Kind.clear();
  if (row.Dense_Valid) {
    row.Dense_Value.assign(static_cast<size_t>(npar), 0.0f);
    row.Dense_Kind.assign(static_cast<size_t>(npar), 0);
    for (int e = 0; e < row.Entry_Count; ++e) {
      const size_t u = static_cast<size_t>(e);
      row.Dense_Value[static_cast<size_t>(row.Num[u] - 1)] = row.Value[u];
    }
    for (int i = 1; i <= npar; ++i)
      row.Dense_Kind[static_cast<size_t>(i - 1)] = row.Kind[static_cast<size_t>(i)];
  }
  row.Q_Num.clear();
  auto qkeep = [&](int num) {
    if (num < 1 || num > npar || std::find(row.Q_Num.begin(), row.Q_Num.end(), num) != row.Q_Num.end()) return;
    row.Q_Num.push_back(num);
  };
  for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) qkeep(pp.Num(j));
  const int nvk_q = std::min(std::abs(RD::Phase(ph).Nvk), D::N_EQ);
  for (int v = 1; v <= nvk_q; ++v)
    for (int j = 1; j <= 3; ++j) qkeep(RD::Restraints(ph).Kvec(v).Num(j));
  row.Dense_Q.clear();
  row.Dense_First = 0;
  row.Dense_Count = 0;
  if (row.Dense_Valid) {
    row.Dense_Q.assign(static_cast<size_t>(npar), 0.0f);
    for (const int num : row.Q_Num) row.Dense_Q[static_cast<size_t>(num - 1)] = D::DERSTO(s, num);
    const auto held = [&row](int i) {
      const size_t u = static_cast<size_t>(i);
      return row.Dense_Value[u] != 0.0f || row.Dense_Q[u] != 0.0f;
    };
    int first = 0, last = npar - 1;
    while (first < npar && !held(first)) ++first;
    while (last >= first && !held(last)) --last;
    row.Dense_First = first;
    row.Dense_Count = last - first + 1;
  }
}

// The row's kinds, made again where they were made for another phase, corrections, size flag or count.
[[gnu::always_inline]] inline void current_row_kinds(Stored_Row_Type& row, int ph, int n, int s, int icod,
                                                     int size_flag, int npar, const RD::Phase_Pattern_Record& pp) {
  if (!row.Kinds_Valid || row.Kinds_Phase != ph || row.Kinds_Icod != icod || row.Kinds_Size_Flag != size_flag ||
      static_cast<int>(row.Kind.size()) != npar + 1)
    keep_row_kinds(row, ph, n, s, icod, size_flag, npar, pp);
}

// The terms of a row's entries with finite factors fk of their kinds: the dense walk, or the non-zero entries one
// by one (a zero entry adds a signed zero, which leaves the sum as it is).
[[gnu::always_inline]] inline void add_row_terms(float* deriv, const Stored_Row_Type& row, float c, const float* fk) {
  if (row.Dense_Valid) {
    const int o = row.Dense_First;
    add_dense(deriv + o, row.Dense_Value.data() + o, row.Dense_Kind.data() + o, row.Dense_Count, c, fk,
              (row.Kind_Mask >> 8) != 0);
    return;
  }
  const int* num = row.Num.data();
  const float* val = row.Value.data();
  const unsigned char* ek = row.Entry_Kind.data();
  for (int e = 0; e < row.Entry_Count; ++e) deriv[num[e] - 1] += val[e] * c * fk[ek[e]];
}

// The same with each number's q term right after its own term: a dense row with nothing added between the two.
[[gnu::always_inline]] inline void add_row_terms_q(float* deriv, const Stored_Row_Type& row, float c, const float* fk,
                                                   float dq) {
  const int o = row.Dense_First;
  add_dense_q(deriv + o, row.Dense_Value.data() + o, row.Dense_Kind.data() + o, row.Dense_Q.data() + o,
              row.Dense_Count, c, fk, (row.Kind_Mask >> 8) != 0, dq);
}

}  // namespace

namespace detail {

void Add_Q_Terms(int ph, int s, int npar, const RD::Phase_Pattern_Record& pp, float dq, int first_vector,
                 int last_vector) {
  int done[6 + 3 * D::N_EQ];
  int ndone = 0;
  auto qadd = [&](int num) {
    if (num < 1 || num > npar || std::find(done, done + ndone, num) != done + ndone) return;
    done[ndone++] = num;
    D::DERIV(num) += D::DERSTO(s, num) * dq;
  };
  for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) qadd(pp.Num(j));
  for (int v = std::max(first_vector, 1); v <= std::min(last_vector, D::N_EQ); ++v)
    for (int j = 1; j <= 3; ++j) qadd(RD::Restraints(ph).Kvec(v).Num(j));
}

}  // namespace detail

namespace {

// The derivative in q at every propagation vector of the phase, for a call without kept kinds.
__attribute__((noinline)) void q_walk(int ph, int s, int npar, const RD::Phase_Pattern_Record& pp, float dq) {
  detail::Add_Q_Terms(ph, s, npar, pp, dq, 1, std::abs(RD::Phase(ph).Nvk));
}

// One point and reflection of the distribution between its set-up and its walk: what the walk reads.
struct Tch_Pair {
  int n = 0, k = 0, s = 0, icod = 0, size_flag = 0, ph = 0, npar = 0;
  Stored_Row_Type* row = nullptr;
  bool have_q = false, dense_q = false;
  float c = 0.0f, Omega = 0.0f, P = 0.0f, d_pos = 0.0f, dL = 0.0f, gHG = 0.0f, a_q = 0.0f, N = 0.0f;
  Q_Terms_Type qt;
};

// The operands of the chain factors' quotients, one lane per pair.
enum Tch_Operand { O_P, O_dL, O_tn, O_xi, O_hss, O_hg, O_gHG, O_Pos, O_Sl, O_Dl, O_Fa, O_Fb, O_A, O_c, Operand_Count };
constexpr int Out_Cp = Kind_Count;  // the row of c / P after the kinds' rows

// Up to eight pairs with their operands and quotients side by side (rows by operand and by kind, lanes by pair).
struct Tch_Lanes {
  alignas(32) float in[Operand_Count][8] = {};
  alignas(32) float out[Kind_Count + 1][8] = {};
  alignas(32) float by_pair[8][16] = {};
  Tch_Pair pair[8];
  int count = 0;
};

// Puts pair j in the queue: what its walk reads (already in q.pair[j]), and the operands of its quotients.
[[gnu::always_inline]] inline void queue_pair(Tch_Lanes& q, int j, float tn, float xi, float hss, float hg, float d_sl,
                                              float d_dl, float Fa, float Fb, float A) {
  const Tch_Pair& t = q.pair[j];
  auto& in = q.in;
  in[O_P][j] = t.P;
  in[O_dL][j] = t.dL;
  in[O_tn][j] = tn;
  in[O_xi][j] = xi;
  in[O_hss][j] = hss;
  in[O_hg][j] = hg;
  in[O_gHG][j] = t.gHG;
  in[O_Pos][j] = t.d_pos;
  in[O_Sl][j] = d_sl;
  in[O_Dl][j] = d_dl;
  in[O_Fa][j] = Fa;
  in[O_Fb][j] = Fb;
  in[O_A][j] = A;
  in[O_c][j] = t.c;
}

// Nothing is added between a dense row's terms and its q terms: no satellite, no cell terms of the slot.
bool tch_dense_q_of(int ph, int k, int n, int s) {
  return (RD::Phase(ph).Nvk < 1 || D::IHKL(k, n) < 1) && Vardex_Cell_Slopes::Adds_Nothing(s);
}

// What the distribution of a pair needs before its chain factors: the widths' terms (kept with the row for the
// reflection's later points), the slopes by A and the asymmetry's chain.
struct Tch_Setup {
  int ph = 0, npar = 0;
  const RD::Phase_Pattern_Record* pp = nullptr;
  float P = 0.0f, hg = 0.0f, hl = 0.0f, H = 0.0f, eta = 0.0f;
  float dH_dHG = 0.0f, dH_dHL = 0.0f, deta_dHG = 0.0f, deta_dHL = 0.0f;
  float tn = 0.0f, tn2 = 0.0f, hss = 0.0f;
  float d_pos = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_sl = 0.0f, d_dl = 0.0f;
  bool asym_floored = false;
  float a_q = 0.0f;  // derivative of the asymmetry in q at fixed z, through 1/tan theta and 1/tan 2theta
  bool have_q = false;
  Q_Terms_Type qt;
};

// Four zero asymmetry coefficients leave the factor's a and its slope at +0 wherever the shape terms are finite.
bool zero_asymmetry(const RD::Phase_Pattern_Record& pp, float tn, float tn2, const Q_Terms_Type& qt) {
  return pp.Val(RD::slot::Asy1) == 0.0f && pp.Val(RD::slot::Asy2) == 0.0f && pp.Val(RD::slot::Asy3) == 0.0f &&
         pp.Val(RD::slot::Asy4) == 0.0f && std::isfinite(tn) && std::isfinite(tn2) && std::isfinite(qt.Inv_Tan) &&
         std::isfinite(qt.Inv_Tan2);
}

// The set-up of a pair, alike for the queued pairs and the direct call; false where the pair adds nothing.
[[gnu::always_inline]] inline bool tch_setup(int n, int k, int s, float Omega, float A, Stored_Row_Type* row,
                                             Tch_Setup& u) {
  const Profile_Current_Type& pc = Profile_Current;
  u.ph = pc.Phase_Index;
  if (!in_table(u.ph, n)) return false;
  if (!D::DERIV.allocated() || !D::DERSTO.allocated()) return false;
  u.npar = std::min({RD::Run.N_Refined, D::DERIV.ubound(), D::DERSTO.ubound(2)});
  if (u.npar <= 0) return false;
  if (s < D::DERSTO.lbound(1) || s > D::DERSTO.ubound(1)) return false;
  if (k < D::HALFG.lbound(1) || k > D::HALFG.ubound(1) || n > D::HALFG.ubound(2)) return false;
  u.P = Omega * A;
  if (!(u.P > 1.0e-10f)) return false;

  u.pp = &RD::Phase_Pattern(u.ph, n);
  u.hg = D::HALFG(k, n);
  u.hl = D::HALFL(k, n);
  // The width terms depend on the reflection's two widths only.
  if (row != nullptr && row->Tch_Valid && row->Tch_HG == u.hg && row->Tch_HL == u.hl) {
    u.H = row->H;
    u.eta = row->Eta;
    u.dH_dHG = row->dH_dHG;
    u.dH_dHL = row->dH_dHL;
    u.deta_dHG = row->dEta_dHG;
    u.deta_dHL = row->dEta_dHL;
  } else {
    Tch_Fwhm_Eta(u.hg, u.hl, u.H, u.eta);
    Tch_Derivatives(u.hg, u.hl, u.H, u.dH_dHG, u.dH_dHL, u.deta_dHG, u.deta_dHL);
    if (row != nullptr) {
      row->Tch_Valid = true;
      row->Tch_HG = u.hg;
      row->Tch_HL = u.hl;
      row->H = u.H;
      row->Eta = u.eta;
      row->dH_dHG = u.dH_dHG;
      row->dH_dHL = u.dH_dHL;
      row->dEta_dHG = u.deta_dHG;
      row->dEta_dHL = u.deta_dHL;
    }
  }

  u.tn = D::TANN(s);
  u.tn2 = D::TANN2(s);
  u.hss = D::HSS(s);
  // The profile derivatives are those of Omega; the contribution goes with P = Omega A, and A moves with the
  // position and the width through z = Delta/H.
  u.d_pos = A * pc.dP_dPos;
  u.d_fwhm = A * pc.dP_dFwhm;
  u.d_eta = A * pc.dP_dEta;
  u.d_sl = A * pc.dP_dSl;
  u.d_dl = A * pc.dP_dDl;
  u.have_q = s >= 0 && s < static_cast<int>(Q_Terms.size());
  u.qt = u.have_q ? Q_Terms[static_cast<size_t>(s)] : Q_Terms_Type{};
  if ((pc.Asym_Active & 1) != 0 && u.H > 0.0f) {
    const float a1 = u.pp->Val(RD::slot::Asy1), a2 = u.pp->Val(RD::slot::Asy2), a3 = u.pp->Val(RD::slot::Asy3),
                a4 = u.pp->Val(RD::slot::Asy4);
    // The factor moves nothing: only the zero terms of the position and width slopes are added (their signs kept).
    const bool zero_terms = zero_asymmetry(*u.pp, u.tn, u.tn2, u.qt);
    // |Delta| <= 1e14 H with a finite Delta and H puts z = Delta / H well inside 1e15 with the sign of Delta, so the
    // zero terms (Omega 0) / H and (Omega 0 z) / H are (Omega 0) and (Omega 0) Delta, bits and sign alike: z is not
    // needed.
    const bool near =
        zero_terms && std::isfinite(u.H) && std::isfinite(pc.Delta) && std::fabs(pc.Delta) <= 1.0e14f * u.H;
    const float z = near ? 0.0f : pc.Delta / u.H;
    if (near) {
      u.d_pos += Omega * 0.0f;
      u.d_fwhm += Omega * 0.0f * pc.Delta;
    } else if (zero_terms && std::fabs(z) <= 1.0e15f) {
      // (Omega 0) / H and (Omega 0 z) / H for H > 0 and finite z: the zero (or NaN) itself.
      u.d_pos += Omega * 0.0f;
      u.d_fwhm += Omega * 0.0f * z;
    } else {
      const Asymmetry_Chain ac = asymmetry_chain(z, Omega, u.H, u.tn, u.tn2, a1, a2, a3, a4, u.qt);
      if (ac.floored) {
        u.asym_floored = true;  // the factor is held at its floor: it no longer moves
      } else {
        u.d_pos += ac.pos;
        u.d_fwhm += ac.fwhm;
        u.a_q = ac.a_q;
      }
    }
  }
  return true;
}

// Everything of the distribution before its quotients, kept with the row for the later points of the loop; false
// where the pair adds nothing.
bool tch_prepare(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A, int size_flag,
                 Stored_Row_Type* row, Tch_Lanes& q, int j) {
  const Profile_Current_Type& pc = Profile_Current;
  Tch_Setup u;
  if (!tch_setup(n, k, s, Omega, A, row, u)) return false;

  if (row != nullptr) current_row_kinds(*row, u.ph, n, s, icod, size_flag, u.npar, *u.pp);

  const float N = D::FF(k, n) * D::CORR(k, n);
  const bool dense_q = tch_dense_q_of(u.ph, k, n, s);
  if (row != nullptr) {
    row->Pair_Valid = true;
    row->Pair_Phase = u.ph;
    row->Pair_Icod = icod;
    row->Pair_Size_Flag = size_flag;
    row->Pair_Npar = u.npar;
    row->Pair_Asym = pc.Asym_Active;
    row->Pair_Zero_Asym = zero_asymmetry(*u.pp, u.tn, u.tn2, u.qt) && std::isfinite(u.H) && u.H > 0.0f;
    row->Pair_Have_Q = u.have_q;
    row->Pair_Dense_Q = dense_q;
    row->Pair_Tn = u.tn;
    row->Pair_Hss = u.hss;
    row->Pair_Xi = u.pp->Val(RD::slot::Lor_Strain);
    row->Pair_N = N;
  }
  const float dL = u.d_eta * u.deta_dHL + u.d_fwhm * u.dH_dHL;
  const float gHG = u.d_eta * u.deta_dHG + u.d_fwhm * u.dH_dHG;
  // A factor held at its floor takes the zero factors of a zero A.
  q.pair[j] = Tch_Pair{.n = n, .k = k, .s = s, .icod = icod, .size_flag = size_flag, .ph = u.ph, .npar = u.npar,
                       .row = row, .have_q = u.have_q, .dense_q = dense_q, .c = c, .Omega = Omega, .P = u.P,
                       .d_pos = u.d_pos, .dL = dL, .gHG = gHG, .a_q = u.a_q, .N = N, .qt = u.qt};
  queue_pair(q, j, u.tn, u.pp->Val(RD::slot::Lor_Strain), u.hss, u.hg, u.d_sl, u.d_dl, Fa, Fb,
             u.asym_floored ? 0.0f : A);
  return true;
}

// The same for a pair whose reflection's terms were kept at an earlier point of the loop (row.Pair_Valid, for the
// same phase, corrections, size flag, asymmetry state and widths): only the point's own terms are formed. Where
// the asymmetry needs more than its zero terms, the whole set-up is made.
bool tch_prepare_kept(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A, int size_flag,
                      Stored_Row_Type& row, Tch_Lanes& q, int j) {
  const Profile_Current_Type& pc = Profile_Current;
  if (!row.Pair_Valid || !row.Tch_Valid || row.Pair_Phase != pc.Phase_Index || row.Pair_Icod != icod ||
      row.Pair_Size_Flag != size_flag || row.Pair_Asym != pc.Asym_Active || row.Tch_HG != D::HALFG(k, n) ||
      row.Tch_HL != D::HALFL(k, n))
    return tch_prepare(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, &row, q, j);
  const float P = Omega * A;
  if (!(P > 1.0e-10f)) return false;
  const float H = row.H;
  float d_pos = A * pc.dP_dPos, d_fwhm = A * pc.dP_dFwhm;
  const float d_eta = A * pc.dP_dEta, d_sl = A * pc.dP_dSl, d_dl = A * pc.dP_dDl;
  if ((pc.Asym_Active & 1) != 0 && H > 0.0f) {
    if (!row.Pair_Zero_Asym || !std::isfinite(pc.Delta) || !(std::fabs(pc.Delta) <= 1.0e14f * H))
      return tch_prepare(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, &row, q, j);
    d_pos += Omega * 0.0f;
    d_fwhm += Omega * 0.0f * pc.Delta;
  }
  // The pair's record is written in its place in the queue, field by field: the kept pair is the common one.
  Tch_Pair& t = q.pair[j];
  t.n = n;
  t.k = k;
  t.s = s;
  t.icod = icod;
  t.size_flag = size_flag;
  t.ph = row.Pair_Phase;
  t.npar = row.Pair_Npar;
  t.row = &row;
  t.have_q = row.Pair_Have_Q;
  t.dense_q = row.Pair_Dense_Q;
  t.c = c;
  t.Omega = Omega;
  t.P = P;
  t.d_pos = d_pos;
  t.dL = d_eta * row.dEta_dHL + d_fwhm * row.dH_dHL;
  t.gHG = d_eta * row.dEta_dHG + d_fwhm * row.dH_dHG;
  t.a_q = 0.0f;
  t.N = row.Pair_N;
  t.qt = row.Pair_Have_Q ? Q_Terms[static_cast<size_t>(s)] : Q_Terms_Type{};
  queue_pair(q, j, row.Pair_Tn, row.Pair_Xi, row.Pair_Hss, row.Tch_HG, d_sl, d_dl, Fa, Fb, A);
  return true;
}

// The quotients of pair j, each formed as its own scalar expression.
void tch_factors_plain(Tch_Lanes& q, int j) {
  const auto& in = q.in;
  auto& out = q.out;
  const float P = in[O_P][j], dL = in[O_dL][j], tn = in[O_tn][j], xi = in[O_xi][j], hss = in[O_hss][j];
  const float hg = in[O_hg][j], A = in[O_A][j];
  const float g = hg > 0.0f ? in[O_gHG][j] / hg : 0.0f;
  out[K_One][j] = 1.0f;
  out[K_Half_G][j] = 0.5f * g / P;
  const float hfac = hss > 0.0f ? dL / hss : 0.0f;
  out[K_Strain][j] = (xi * hfac + (1.0f - xi) * (1.0f - xi) * g * tn) / P;
  out[K_X][j] = dL * tn / P;
  out[K_L][j] = dL / P;
  out[K_Zero][j] = 0.0f;  // 0 / P for P > 1e-10
  out[K_Xi][j] = (dL + (xi - 1.0f) * hss * g * tn) / P;
  out[K_Pos][j] = in[O_Pos][j] / P;
  out[K_Sl][j] = in[O_Sl][j] / P;
  out[K_Dl][j] = in[O_Dl][j] / P;
  out[K_Fa][j] = A == 0.0f ? 0.0f : in[O_Fa][j] / A;
  out[K_Fb][j] = A == 0.0f ? 0.0f : in[O_Fb][j] / A;
  out[Out_Cp][j] = in[O_c][j] / P;
}

// Eight rows of eight to eight columns: r[j] takes element j of every row.
__attribute__((target("avx2"))) inline void transpose_8x8(__m256* r) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
  r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The same quotients for eight pairs at once, lane by lane the operations of the scalar expressions (an IEEE
// division or product of a lane is the scalar one), so that the divisions of the pairs overlap.
__attribute__((target("avx2"))) void tch_factors_lanes(Tch_Lanes& q) {
  const auto& in = q.in;
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
  const __m256 P = _mm256_load_ps(in[O_P]), dL = _mm256_load_ps(in[O_dL]), tn = _mm256_load_ps(in[O_tn]),
               xi = _mm256_load_ps(in[O_xi]), hss = _mm256_load_ps(in[O_hss]), hg = _mm256_load_ps(in[O_hg]),
               A = _mm256_load_ps(in[O_A]);
  // Where the test fails the scalar form takes 0 without dividing; the lane's quotient is dropped.
  const __m256 g = _mm256_and_ps(_mm256_div_ps(_mm256_load_ps(in[O_gHG]), hg), _mm256_cmp_ps(hg, zero, _CMP_GT_OQ));
  const __m256 hfac = _mm256_and_ps(_mm256_div_ps(dL, hss), _mm256_cmp_ps(hss, zero, _CMP_GT_OQ));
  const __m256 omx = _mm256_sub_ps(one, xi);
  const __m256 a_ok = _mm256_cmp_ps(A, zero, _CMP_NEQ_UQ);
  const __m256 r_half = _mm256_div_ps(_mm256_mul_ps(half, g), P);
  const __m256 r_strain = _mm256_div_ps(
      _mm256_add_ps(_mm256_mul_ps(xi, hfac), _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(omx, omx), g), tn)), P);
  const __m256 r_x = _mm256_div_ps(_mm256_mul_ps(dL, tn), P);
  const __m256 r_l = _mm256_div_ps(dL, P);
  const __m256 r_xi = _mm256_div_ps(
      _mm256_add_ps(dL, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(xi, one), hss), g), tn)), P);
  const __m256 r_pos = _mm256_div_ps(_mm256_load_ps(in[O_Pos]), P);
  const __m256 r_sl = _mm256_div_ps(_mm256_load_ps(in[O_Sl]), P);
  const __m256 r_dl = _mm256_div_ps(_mm256_load_ps(in[O_Dl]), P);
  const __m256 r_fa = _mm256_and_ps(_mm256_div_ps(_mm256_load_ps(in[O_Fa]), A), a_ok);
  const __m256 r_fb = _mm256_and_ps(_mm256_div_ps(_mm256_load_ps(in[O_Fb]), A), a_ok);
  const __m256 r_cp = _mm256_div_ps(_mm256_load_ps(in[O_c]), P);
  // Rows by kind to rows by pair: kinds 0..7, then 8..11, c / P and zeros.
  __m256 a8[8] = {one, r_half, r_strain, r_x, r_l, zero, r_xi, r_pos};
  __m256 b8[8] = {r_sl, r_dl, r_fa, r_fb, r_cp, zero, zero, zero};
  transpose_8x8(a8);
  transpose_8x8(b8);
  for (int j = 0; j < 8; ++j) {
    _mm256_store_ps(q.by_pair[j], a8[j]);
    _mm256_store_ps(q.by_pair[j] + 8, b8[j]);
  }
}

// Everything the point recomputes from the cell moves with q: the position, both widths, the asymmetry's 1/tan terms
// and N (F^2 through s2, the overall Debye-Waller factor); cp is c / P.
float tch_q_slope(const Tch_Pair& t, float cp) {
  const Q_Terms_Type& qt = t.qt;
  const float N = t.N;
  return cp * (N * (t.d_pos * qt.Pos + t.gHG * qt.HG + t.dL * qt.HL - t.Omega * t.a_q) + t.P * qt.Intensity);
}

// Where nothing else is added between a dense row's terms and the q terms (no satellite, no cell terms of its own),
// each number takes its q term right after its own term, in the same step. The slot's DERSTO is the row's own from
// the set-up that stored the row to the next one, so the q values kept with the kinds are its values. A phase without
// propagation vectors has no satellites, whatever the reflection's own vector number.
bool tch_dense_q(const Tch_Pair& t) { return t.row->Dense_Valid && t.have_q && t.dense_q; }

// The walk of a queued pair (it has its row) from its factors: with finite, fk holds those of the row's kinds (the
// others 0), else every kind's; tried says the dense walk with the q terms was already looked at.
void tch_walk(const Tch_Pair& t, const float* fk, bool finite, float cp, bool tried) {
  const int s = t.s, k = t.k, n = t.n, ph = t.ph, npar = t.npar;
  const float c = t.c;
  Stored_Row_Type* row = t.row;
  if (finite) {
    // A zero stored entry adds a signed zero, which leaves the sum as it is: only the non-zero ones are walked.
    float* deriv = &D::DERIV(1);
    if (!tried && tch_dense_q(t)) {
      const float dq = tch_q_slope(t, cp);
      if (std::isfinite(dq)) return add_row_terms_q(deriv, *row, c, fk, dq);
    }
    add_row_terms(deriv, *row, c, fk);
  } else {
    const unsigned char* kd = row->Kind.data();
    for (int i = 1; i <= npar; ++i) D::DERIV(i) += D::DERSTO(s, i) * c * fk[kd[i]];
  }
  Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, D::IHKL(k, n), c, npar);
  Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, c, npar);

  if (!t.have_q) return;
  const float dq = tch_q_slope(t, cp);
  // A number carried by several cell slots has one entry that sums them: it is taken once.
  for (const int num : row->Q_Num) D::DERIV(num) += D::DERSTO(s, num) * dq;
}

// The walk of pair j with the quotients of the rows by kind: the row's entries need only the factors of their own
// kinds (the others 0); a non-finite one sends every parameter through the full walk, with every factor.
void tch_finish(const Tch_Lanes& q, int j) {
  const Tch_Pair& t = q.pair[j];
  const auto& out = q.out;
  const unsigned mask = t.row->Kind_Mask;
  alignas(32) float fk[16] = {};
  bool finite = std::isfinite(t.c);
  for (int kd = 0; kd < Kind_Count; ++kd) {
    fk[kd] = (mask >> kd & 1u) != 0 ? out[kd][j] : 0.0f;
    finite &= std::isfinite(fk[kd]);
  }
  if (!finite)
    for (int kd = 0; kd < Kind_Count; ++kd) fk[kd] = out[kd][j];
  tch_walk(t, fk, finite, out[Out_Cp][j], false);
}

// The same from the quotients by pair (pair j's twelve factors, c / P and three zeros, on two vectors): the masking,
// the check and the dense walk's factor vectors without a store and reload of each factor.
__attribute__((target("avx2"))) void tch_finish_lanes(const Tch_Lanes& q, int j) {
  const Tch_Pair& t = q.pair[j];
  Stored_Row_Type* row = t.row;
  // The scalar queries first: a call made with wide values live would mix the vector forms.
  const float cp = q.by_pair[j][Out_Cp];
  const bool dense_q = tch_dense_q(t);
  const float dq = dense_q ? tch_q_slope(t, cp) : 0.0f;
  const bool finite_c = std::isfinite(t.c);
  const __m256 lo = _mm256_load_ps(q.by_pair[j]), hi = _mm256_load_ps(q.by_pair[j] + 8);
  const __m256i vm = _mm256_set1_epi32(static_cast<int>(row->Kind_Mask & ((1u << Kind_Count) - 1u)));
  const __m256i bl = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  const __m256i bh = _mm256_setr_epi32(256, 512, 1024, 2048, 4096, 8192, 16384, 32768);
  const __m256 flo = _mm256_and_ps(lo, _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(vm, bl), bl)));
  const __m256 fhi = _mm256_and_ps(hi, _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(vm, bh), bh)));
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256 inf = _mm256_set1_ps(HUGE_VALF);
  const int ok = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(flo, magnitude), inf, _CMP_LT_OQ)) &
                 _mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(fhi, magnitude), inf, _CMP_LT_OQ));
  const bool finite = ok == 0xff && finite_c;
  if (finite && dense_q && std::isfinite(dq)) {
    const int o = row->Dense_First;
    add_dense_vectors<true>(&D::DERIV(1) + o, row->Dense_Value.data() + o, row->Dense_Kind.data() + o,
                            row->Dense_Q.data() + o, row->Dense_Count, t.c, flo, fhi, (row->Kind_Mask >> 8) != 0, dq);
    return;
  }
  // Every kind's factor where one is not finite (the places past the twelve are never read), else the row's.
  alignas(32) float fk[16];
  _mm256_store_ps(fk, finite ? flo : lo);
  _mm256_store_ps(fk + 8, finite ? fhi : hi);
  tch_walk(t, fk, finite, cp, finite);
}

// The pairs of one point queued for their walks.
Tch_Lanes& tch_queue() {
  static Tch_Lanes q;
  return q;
}

// The distribution itself; row, when given, is the slot's stored row in contiguous form.
void distribute_tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A, int size_flag,
                    Stored_Row_Type* row) {
  Tch_Setup u;
  if (!tch_setup(n, k, s, Omega, A, row, u)) return;

  const float dL = u.d_eta * u.deta_dHL + u.d_fwhm * u.dH_dHL;
  const float xi = u.pp->Val(RD::slot::Lor_Strain);

  // The factor of each kind, as the parameter's chain gives it (the kind table says which one a number takes); only
  // the kinds in `mask` are formed, the others left at 0.
  alignas(32) float fk[16] = {};
  auto form_factors = [&](unsigned mask) {
    auto wanted = [mask](Chain_Kind kd) { return (mask >> kd & 1u) != 0; };
    const bool need_g = wanted(K_Half_G) || wanted(K_Strain) || wanted(K_Xi);
    const float g = need_g && u.hg > 0.0f ? (u.d_eta * u.deta_dHG + u.d_fwhm * u.dH_dHG) / u.hg : 0.0f;
    if (wanted(K_One)) fk[K_One] = 1.0f;
    if (wanted(K_Half_G)) fk[K_Half_G] = 0.5f * g / u.P;
    if (wanted(K_Strain)) {
      const float hfac = u.hss > 0.0f ? dL / u.hss : 0.0f;
      fk[K_Strain] = (xi * hfac + (1.0f - xi) * (1.0f - xi) * g * u.tn) / u.P;
    }
    if (wanted(K_X)) fk[K_X] = dL * u.tn / u.P;
    if (wanted(K_L)) fk[K_L] = dL / u.P;
    if (wanted(K_Zero)) fk[K_Zero] = 0.0f;  // 0 / P for P > 1e-10
    if (wanted(K_Xi)) fk[K_Xi] = (dL + (xi - 1.0f) * u.hss * g * u.tn) / u.P;
    if (wanted(K_Pos)) fk[K_Pos] = u.d_pos / u.P;
    if (wanted(K_Sl)) fk[K_Sl] = u.d_sl / u.P;
    if (wanted(K_Dl)) fk[K_Dl] = u.d_dl / u.P;
    if (wanted(K_Fa)) fk[K_Fa] = u.asym_floored || A == 0.0f ? 0.0f : Fa / A;
    if (wanted(K_Fb)) fk[K_Fb] = u.asym_floored || A == 0.0f ? 0.0f : Fb / A;
    // The kinds not formed hold 0: all twelve are looked at, without a test per kind.
    bool finite = std::isfinite(c);
    for (int kd = 0; kd < Kind_Count; ++kd) finite &= std::isfinite(fk[kd]);
    return finite;
  };
  constexpr unsigned All_Kinds = (1u << Kind_Count) - 1u;

  std::vector<unsigned char>* kind = nullptr;
  if (row != nullptr) {
    current_row_kinds(*row, u.ph, n, s, icod, size_flag, u.npar, *u.pp);
    kind = &row->Kind;
  } else {
    kind = &call_kinds();
    build_kinds(u.ph, n, icod, size_flag, u.npar, *kind);
  }
  // Everything the point recomputes from the cell moves with q: the position, both widths, the asymmetry's
  // 1/tan terms and N (F^2 through s2, the overall Debye-Waller factor).
  auto q_slope = [&]() {
    const float N = D::FF(k, n) * D::CORR(k, n);
    const float gHG = u.d_eta * u.deta_dHG + u.d_fwhm * u.dH_dHG;
    return (c / u.P) * (N * (u.d_pos * u.qt.Pos + gHG * u.qt.HG + dL * u.qt.HL - Omega * u.a_q) + u.P * u.qt.Intensity);
  };
  // The row's entries need only the factors of their own kinds; a non-finite one (or no row) sends every parameter
  // through the full walk, with every factor formed.
  if (row != nullptr && form_factors(row->Kind_Mask)) {
    // A zero stored entry adds a signed zero, which leaves the sum as it is: only the non-zero ones are walked.
    float* deriv = &D::DERIV(1);
    // Where nothing else is added between a dense row's terms and the q terms (no satellite, no cell terms of its
    // own), each number takes its q term right after its own term, in the same step. The slot's DERSTO is the row's
    // own from the set-up that stored the row to the next one, so the q values kept with the kinds are its values.
    // A phase without propagation vectors has no satellites, whatever the reflection's own vector number.
    if (row->Dense_Valid && u.have_q && tch_dense_q_of(u.ph, k, n, s)) {
      const float dq = q_slope();
      if (std::isfinite(dq)) return add_row_terms_q(deriv, *row, c, fk, dq);
    }
    add_row_terms(deriv, *row, c, fk);
  } else {
    form_factors(All_Kinds);
    const unsigned char* kd = kind->data();
    for (int i = 1; i <= u.npar; ++i) D::DERIV(i) += D::DERSTO(s, i) * c * fk[kd[i]];
  }
  Vardex_Satellite_Slopes::Add_To_Derivatives(s, u.ph, D::IHKL(k, n), c, u.npar);
  Vardex_Cell_Slopes::Add_To_Derivatives(s, u.ph, n, c, u.npar);

  if (!u.have_q) return;
  const float dq = q_slope();
  // A number carried by several cell slots has one entry that sums them: it is taken once.
  if (row != nullptr && row->Kinds_Valid) {
    for (const int num : row->Q_Num) D::DERIV(num) += D::DERSTO(s, num) * dq;
    return;
  }
  q_walk(u.ph, s, u.npar, *u.pp, dq);
}



}  // namespace

float Profile_Value(int n, int npr, float x, float position) {
  Profile_Current_Type& pc = V.Profile_Current;
  pc.Dlog = 0.0f;
  const int ph = pc.Phase_Index;
  const float eta = in_table(ph, n) ? T.Shape_Ph(ph, n) : 0.0f;
  // A zero width behaves like the tiny width the set-up gives a negative one, instead of dividing by zero.
  const float h = pc.Fwhm > 0.0f ? pc.Fwhm : 1.0e-10f;
  switch (npr) {
    case 0:
      pc.Dlog = Four_Ln2_F;
      return Two_Sqrt_Ln2_Over_Pi_F * std::exp(-Four_Ln2_F * x) / h;
    case 1: {
      const float l = 1.0f + 4.0f * x;
      pc.Dlog = 4.0f / l;
      return Two_Over_Pi_F / l / h;
    }
    case 2: {
      const float l = 1.0f + 1.6568543f * x;
      pc.Dlog = 3.3137085f / l;
      return 0.81944966f / (l * l) / h;
    }
    case 3: {
      const float l = 1.0f + 2.3496041f * x;
      pc.Dlog = 3.5244062f / l;
      return 0.76642096f / (l * std::sqrt(l)) / h;
    }
    case 5: {
      const float v = Pseudo_Voigt_Value(eta, x);
      // A Gaussian far in its tail underflows to 0; its log-slope is then left at 0.
      if (v > 0.0f) pc.Dlog = Pseudo_Voigt_Slope(eta, x) / v;
      return v / h;
    }
    case 4:
      return detail::Triple_Pseudo_Voigt(eta, h, x);
    case 6:
      return detail::Pearson_Vii_Value(ph, n, eta, h, x);
    case 8:
      return detail::Numerical_Profile_Value(h, position);
    case 11:
      return detail::Split_Pseudo_Voigt(eta, in_table(ph, n) ? T.Shape_Right_Ph(ph, n) : 0.0f, h, x);
    case 7:
    case 12: {
      float value = 0.0f;
      if (pc.Axial_Slot > 0 && (pc.Asym_Active & 1) != 0) {
        AD::Axial_Divergence_Profile_Deriv(eta, h, pc.Sl, pc.Dl, pc.X_Point, pc.Position, pc.dP_dPos, pc.dP_dFwhm,
                                           pc.dP_dEta, pc.dP_dSl, pc.dP_dDl, value, pc.Asym_Active, pc.Axial_Option,
                                           AD::Slot_Nodes(pc.Axial_Slot));
        return value;
      }
      // Without the divergence the point routine's reflection takes the plain kernel at its run of the pattern's
      // points, made for several of them at once.
      const int npts = std::min(RD::Pattern(n).NPTS, Vardex_Dimensions::TXV.extent(1));
      if (pc.Axial_Slot > 0 && npts >= 1 && n >= 1 && n <= Vardex_Dimensions::TXV.extent(2)) {
        AD::Plain_Kernel_Of_Run(pc.Axial_Slot, eta, h, pc.X_Point, pc.Position, &Vardex_Dimensions::TXV(1, n), npts,
                                value, pc.dP_dPos, pc.dP_dFwhm, pc.dP_dEta);
        pc.dP_dSl = 0.0f;
        pc.dP_dDl = 0.0f;
        return value;
      }
      AD::Axial_Divergence_Profile_Deriv(eta, h, pc.Sl, pc.Dl, pc.X_Point, pc.Position, pc.dP_dPos, pc.dP_dFwhm,
                                         pc.dP_dEta, pc.dP_dSl, pc.dP_dDl, value, pc.Asym_Active, pc.Axial_Option);
      return value;
    }
    // Time of flight: the callers set the Tof_ fields of the reflection; the kernel takes the distance in
    // microseconds, not x.
    case 9:
    case 10: {
      float value = 0.0f;
      Vardex_Tof_Profiles::Tof_B2b_Gauss(pc.Delta, pc.Tof_Alpha, pc.Tof_Beta, pc.Tof_Fwhm, pc.Tof_Eta, value);
      return value;
    }
    case 13: {
      float value = 0.0f;
      Vardex_Tof_Profiles::Tof_B2b_Voigt(pc.Delta, pc.Tof_D, pc.Tof_Alpha, pc.Tof_Beta, pc.Tof_Fwhm, pc.Tof_Eta,
                                         pc.Tof_Kappa, RD::Pattern(n).Glb(RD::glb::Lambda), value);
      return value;
    }
    default:
      FE::Fatal_Stop(" Illegal profile function request", 1);
      return 0.0f;
  }
}

float Profile_Value_Alone(int n, int npr, float x, float position) {
  if (npr != 7 && npr != 12) return Profile_Value(n, npr, x, position);
  Profile_Current_Type& pc = V.Profile_Current;
  pc.Dlog = 0.0f;
  const int ph = pc.Phase_Index;
  const float eta = in_table(ph, n) ? T.Shape_Ph(ph, n) : 0.0f;
  const float h = pc.Fwhm > 0.0f ? pc.Fwhm : 1.0e-10f;
  return AD::Axial_Divergence_Profile_Value(eta, h, pc.Sl, pc.Dl, pc.X_Point, pc.Position, pc.Asym_Active,
                                            pc.Axial_Option);
}

void Axial_Values_Alone(int n, const float* two_theta, int count, float position, float* value) {
  (void)position;
  Profile_Current_Type& pc = V.Profile_Current;
  pc.Dlog = 0.0f;
  const int ph = pc.Phase_Index;
  const float eta = in_table(ph, n) ? T.Shape_Ph(ph, n) : 0.0f;
  const float h = pc.Fwhm > 0.0f ? pc.Fwhm : 1.0e-10f;
  AD::Axial_Divergence_Profile_Values(eta, h, pc.Sl, pc.Dl, two_theta, count, pc.Position, pc.Asym_Active,
                                      pc.Axial_Option, value);
}

float Tch_Derivatives(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG, float& deta_dHL) {
  const float g2 = HG * HG, l2 = HL * HL;
  const float db_dhg =
      5.0f * g2 * g2 + 10.77076f * g2 * HG * HL + 7.28529f * g2 * l2 + 8.94326f * HG * l2 * HL + 0.07842f * l2 * l2;
  const float db_dhl =
      2.69269f * g2 * g2 + 4.85686f * g2 * HG * HL + 13.41489f * g2 * l2 + 0.31368f * HG * l2 * HL + 5.0f * l2 * l2;
  if (!(H > 0.0f)) {
    dH_dHG = 1.0f;
    dH_dHL = 0.0f;
    deta_dHG = 0.0f;
    deta_dHL = 0.0f;
    return 1.36603f;
  }
  const float h2 = H * H, h4 = h2 * h2;
  dH_dHG = 0.2f * db_dhg / h4;
  dH_dHL = 0.2f * db_dhl / h4;
  const float q = HL / H;
  const float deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  deta_dHG = -(q / H) * dH_dHG * deta_dq;
  deta_dHL = (1.0f - q * dH_dHL) * deta_dq / H;
  return deta_dq;
}

float Asymmetry_Terms(float z, float& Fa, float& Fb) {
  const float e = std::exp(-z * z);
  Fa = 2.0f * z * e;
  Fb = Fa * (4.0f * z * z - 3.0f);
  return e;
}

void Asymmetry_Slopes(float z, float e, float Fa, float& dFa, float& dFb) {
  dFa = 2.0f * e * (1.0f - 2.0f * z * z);
  dFb = dFa * (4.0f * z * z - 3.0f) + 8.0f * z * Fa;
}

void Distribute_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                                int size_flag) {
  distribute_tch(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, nullptr);
}

void Distribute_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                                int size_flag, Stored_Row_Type& row) {
  distribute_tch(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, &row);
}

void Flush_Derivatives_Tch() {
  Tch_Lanes& q = tch_queue();
  const int count = q.count;
  if (count == 0) return;
  q.count = 0;
  static const bool lanes = __builtin_cpu_supports("avx2");
  // Unused lanes hold earlier pairs (or zeros): their quotients are not read.
  if (lanes && count > 1)
    tch_factors_lanes(q);
  else
    for (int j = 0; j < count; ++j) tch_factors_plain(q, j);
  for (int j = 0; j < count; ++j) {
    // The rows' table may have grown (and moved) since the pair was queued: its row is found by its slot again.
    Tch_Pair& t = q.pair[j];
    t.row = &V.Stored_Rows[static_cast<size_t>(t.s)];
    if (lanes && count > 1)
      tch_finish_lanes(q, j);
    else
      tch_finish(q, j);
  }
}

void Forget_Queued_Derivatives_Tch() { tch_queue().count = 0; }

namespace {

// A pair whose row is its slot's own: queued, the queue emptied at its eighth pair.
[[gnu::always_inline]] inline void queue_own_pair(int n, int k, int s, int icod, float c, float Omega, float Fa,
                                                  float Fb, float A, int size_flag, Stored_Row_Type& row) {
  Tch_Lanes& q = tch_queue();
  if (tch_prepare_kept(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, row, q, q.count) && ++q.count == 8)
    Flush_Derivatives_Tch();
}

}  // namespace

void Queue_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                           int size_flag, Stored_Row_Type& row) {
  const bool own =
      s >= 0 && s < static_cast<int>(V.Stored_Rows.size()) && &row == &V.Stored_Rows[static_cast<size_t>(s)];
  if (!own) {
    Flush_Derivatives_Tch();
    distribute_tch(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, &row);
    return;
  }
  queue_own_pair(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, row);
}

void Add_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                         int size_flag) {
  if (s >= 0 && s < static_cast<int>(V.Stored_Rows.size())) {
    Stored_Row_Type& row = V.Stored_Rows[static_cast<size_t>(s)];
    if (row.Valid && row.Refl == k && row.Pattern == n) {
      queue_own_pair(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, row);
      return;
    }
  }
  Flush_Derivatives_Tch();
  distribute_tch(n, k, s, icod, c, Omega, Fa, Fb, A, size_flag, nullptr);
}

}  // namespace Vardex_Peak_Shapes
