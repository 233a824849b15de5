// Nuclear structure factor of one reflection of a crystal phase, with the derivatives of its squared modulus.
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Phase_Angle.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Nuclear_Structure_Factor::Nuclear_Structure_Factor_Access {
  static constexpr Nuclear_Structure_Factor_Variables& Values = Nuclear_Structure_Factor_Store::Values;
};
namespace {
auto& V = Vardex_Nuclear_Structure_Factor::Nuclear_Structure_Factor_Access::Values;
}

namespace Vardex_Nuclear_Structure_Factor {

void Reset_Nuclear_Structure_Factor_Variables() { V = Nuclear_Structure_Factor_Variables{}; }

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace FE = Vardex_Front_End;

namespace {

using Vardex_Constants::Pi_F;
using Vardex_Constants::Two_Pi_F;
using Vardex_Code_Multiplier::multiplier;

// Without form-factor objects fr = 1 and fi = 0: the imaginary object sums of every atom (Ai, Bi) and their
// derivative rows are zero.
constexpr float Object_Sum = 0.0f;

// The atoms of the phase as the sums read them, one array per value (structure of arrays). They do not change
// between the reflections of a pass, so the table is kept from call to call. A call that finds the atom rows'
// generation as the table last saw it (no write access to the rows since) compares only the atoms' species slots;
// otherwise it compares each atom row (the values below, their bits) with the copy the table was made from, and
// makes again only the rows that differ. Another pattern, first row, atom count or operator count makes the whole
// table afresh.
struct Atom_Table {
  int Pattern = 0, Offset = -1, Nat = -1, Nsym = -1;
  std::uint64_t Rows_Generation = 0;  // the atom rows' generation the table was last compared with
  std::uint64_t Version = 0;          // counts the changes of the table's values, for what is made from them
  // The atom row's x, y, z, Biso, Occ and six betas, operator range and species, as last read.
  struct Source {
    float Lead[5], Beta[6];
    int In, Fin, Species;
  };
  std::vector<Source> Rows;
  std::vector<float> X1, X2, X3, Biso, Occ, B11, B22, B33, B12, B13, B23;  // X1..X3 at least eight long
  std::vector<int> First, Last, Species;  // operator range First..Last of each atom
  bool Any_Aniso = false;                 // some atom has a beta other than zero
  int Op_Last = 0;                        // the highest operator any atom takes
  bool All_Ops = true;                    // every atom takes every operator 1..Op_Last
  int First_Object = -1;                  // the first atom (0-based) whose species is a form-factor object
  bool Odd_Species = false;               // some atom's species lies beyond the species table
  std::vector<int> Species_Used;          // the species slots 1..N_SPE of the atoms, each once
  std::vector<int> Order;  // each atom's place in Species_Used; -1 for slot 0 (f = 1) and slots beyond the table
  std::vector<int> Place;  // Order with slot 0 at Species_Used.size() (a factor f = 1, f'' = 0 after the species')
};
Atom_Table Table;

// The differences of the bits of n eight-byte words at a and b, ORed together: zero when all agree. The atom rows
// and the operator records are compared at every call, so this is done without a call of memcmp.
[[gnu::always_inline]] inline std::uint64_t word_differences(const void* a, const void* b, size_t n) {
  const unsigned char* const pa = static_cast<const unsigned char*>(a);
  const unsigned char* const pb = static_cast<const unsigned char*>(b);
  std::uint64_t diff = 0;
  for (size_t i = 0; i < n; ++i) {
    std::uint64_t u, v;
    std::memcpy(&u, pa + 8 * i, sizeof u);
    std::memcpy(&v, pb + 8 * i, sizeof v);
    diff |= u ^ v;
  }
  return diff;
}

// Whether the N floats of a and b have the same bits, as memcmp tells.
template <size_t N>
bool same_bits(const float (&a)[N], const float* b) {
  std::uint64_t diff = word_differences(a, b, N / 2);
  if constexpr (N % 2 != 0) diff |= std::bit_cast<std::uint32_t>(a[N - 1]) ^ std::bit_cast<std::uint32_t>(b[N - 1]);
  return diff == 0;
}

bool same_row(const Atom_Table::Source& s, const RD::Control_Atom_Record& at, int k) {
  return same_bits(s.Lead, at.Val.data() + (RD::atom::X - 1)) &&
         same_bits(s.Beta, at.Val.data() + (RD::atom::Beta_First - 1)) && s.In == at.In && s.Fin == at.Fin &&
         s.Species == k;
}

// Whether the species slots of the nat atoms from row offset + 1 are those of the table.
[[gnu::always_inline]] inline bool same_species(const Atom_Table& t, int offset, int nat, int pattern) {
  if (nat == 0) return true;
  const int* const kept = t.Species.data();
  const int* const now = &SD::Atom_Species(offset + 1, pattern);
  int diff = 0;
  for (int j = 0; j < nat; ++j) diff |= kept[j] ^ now[j];
  return diff == 0;
}

const Atom_Table& atom_table(int pattern, int offset, int nat, int nsym) {
  Atom_Table& t = Table;
  const bool fresh = t.Pattern != pattern || t.Offset != offset || t.Nat != nat || t.Nsym != nsym;
  if (fresh) {
    const size_t n = static_cast<size_t>(nat);
    t.Pattern = pattern;
    t.Offset = offset;
    t.Nat = nat;
    t.Nsym = nsym;
    t.Rows.resize(n);
    for (std::vector<float>* v : {&t.Biso, &t.Occ, &t.B11, &t.B22, &t.B33, &t.B12, &t.B13, &t.B23}) v->resize(n);
    // The positions have room for a group of eight lanes (the phases of a few atoms), zero beyond the atoms.
    for (std::vector<float>* v : {&t.X1, &t.X2, &t.X3}) {
      v->resize(std::max<size_t>(n, 8));
      std::fill(v->begin() + static_cast<std::ptrdiff_t>(n), v->end(), 0.0f);
    }
    t.First.resize(n);
    t.Last.resize(n);
    t.Species.resize(n);
    t.Order.resize(n);
    t.Place.resize(n);
  }
  // The rows unwritten since the last comparison: only the atoms' species slots, which the species set-up writes
  // apart from the rows (side by side, a column of the scattering data), are compared.
  const std::uint64_t generation = RD::Atoms.Generation();
  if (!fresh && t.Rows_Generation == generation && same_species(t, offset, nat, pattern)) return t;
  t.Rows_Generation = generation;
  bool changed = fresh;
  for (int j = 0; j < nat; ++j) {
    const int row = offset + j + 1;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const int k = SD::Atom_Species(row, pattern);
    Atom_Table::Source& s = t.Rows[static_cast<size_t>(j)];
    if (!fresh && same_row(s, at, k)) continue;
    changed = true;
    std::memcpy(s.Lead, at.Val.data() + (RD::atom::X - 1), sizeof s.Lead);
    std::memcpy(s.Beta, at.Val.data() + (RD::atom::Beta_First - 1), sizeof s.Beta);
    s.In = at.In;
    s.Fin = at.Fin;
    s.Species = k;
    const size_t i = static_cast<size_t>(j);
    t.X1[i] = s.Lead[0];
    t.X2[i] = s.Lead[1];
    t.X3[i] = s.Lead[2];
    t.Biso[i] = s.Lead[RD::atom::Biso - 1];
    t.Occ[i] = s.Lead[RD::atom::Occ - 1];
    t.B11[i] = s.Beta[0];
    t.B22[i] = s.Beta[1];
    t.B33[i] = s.Beta[2];
    t.B12[i] = s.Beta[3];
    t.B13[i] = s.Beta[4];
    t.B23[i] = s.Beta[5];
    t.First[i] = 1;
    t.Last[i] = nsym;
    if (s.In != 0 && s.Fin != 0) {
      t.First[i] = std::max(s.In, 1);
      t.Last[i] = std::min(s.Fin, D::N_EQ);
    }
    t.Species[i] = k;
  }
  if (!changed) return t;
  ++t.Version;
  t.Any_Aniso = false;
  t.All_Ops = true;
  t.Op_Last = 0;
  t.First_Object = -1;
  t.Odd_Species = false;
  t.Species_Used.clear();
  int place[D::N_SPE + 1];
  std::fill(std::begin(place), std::end(place), -1);
  for (int j = nat - 1; j >= 0; --j) {
    const size_t i = static_cast<size_t>(j);
    t.All_Ops &= t.First[i] == 1;
    // Without betas the anisotropic factor exp(-(h R) beta (h R)) is exp(-0) = 1 exactly.
    for (const float b : t.Rows[i].Beta) t.Any_Aniso |= b != 0.0f;
    if (t.First[i] <= t.Last[i]) t.Op_Last = std::max(t.Op_Last, t.Last[i]);
    const int k = t.Species[i];
    if (k < 0) t.First_Object = j;
    t.Odd_Species |= k > D::N_SPE;
    if (k > 0 && k <= D::N_SPE && place[k] < 0) {
      place[k] = static_cast<int>(t.Species_Used.size());
      t.Species_Used.push_back(k);
    }
  }
  for (int j = 0; j < nat; ++j) {
    const size_t i = static_cast<size_t>(j);
    t.All_Ops &= t.Last[i] == t.Op_Last;
    const int k = t.Species[i];
    t.Order[i] = k > 0 && k <= D::N_SPE ? place[k] : -1;
    t.Place[i] = t.Order[i] >= 0 ? t.Order[i] : static_cast<int>(t.Species_Used.size());
  }
  return t;
}

// The four Gaussian terms of the species' form factor are taken from the table unless it is interpolated (nsc
// the pattern's Nsc).
bool interpolated_factor(int nsc, int pattern, int k) {
  return nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0;
}

// Electron factors (Jtyp +-4) are made from the X-ray factors.
bool electron_factors(int pattern, int phase) { return std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4; }

// The form factor of species k from its four exponentials e[i] = exp(-b_i s2): f, f'' and, with slope, df/ds2
// (else 0: only a refinement reads it).
[[gnu::always_inline]] inline void gaussian_factor(int pattern, bool electrons, bool slope, int k, float s2,
                                                  const float e[4], float& f, float& fpp, float& df) {
  // The slot is read into locals first: f, fpp and df might, as far as the compiler knows, point into it, and each
  // store would make it read the coefficients again.
  const SD::Species_Slot& slot = SD::Slot(k, pattern);
  const float a[4] = {slot.Table(1), slot.Table(3), slot.Table(5), slot.Table(7)};
  const float b[4] = {slot.Table(2), slot.Table(4), slot.Table(6), slot.Table(8)};
  float fx = 0.0f;
  for (int i = 0; i < 4; ++i) fx += a[i] * e[i];
  fx += slot.Table(9);
  float fk = fx + slot.Value1;
  const float fppk = slot.Value2;
  float dfx = 0.0f;
  if (slope)
    for (int i = 0; i < 4; ++i) dfx -= a[i] * b[i] * e[i];
  if (electrons) {
    fk = 0.023934f * (slot.Table(11) - fk) / s2;
    if (slope) dfx = -0.023934f * dfx / s2 - fk / s2;
  }
  f = fk;
  fpp = fppk;
  df = dfx;
}

// Scattering factor f and f'' of the atom's species in the pattern at s2, with df/ds2.
void species_factor(int pattern, int phase, int k, float s2, float& f, float& fpp, float& df) {
  df = 0.0f;
  if (k <= 0) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  if (interpolated_factor(RD::Pattern(pattern).Nsc, pattern, k)) {
    float fi = 1.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    f = fi + SD::Species_Fp(k, pattern);
    fpp = SD::Species_Fpp(k, pattern);
    // The table is interpolated: its slope is taken over a small interval of s2.
    const float h = std::max(1.0e-3f * s2, 1.0e-6f);
    float fp = 0.0f, fm = 0.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2 + h), k, fp);
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(std::max(s2 - h, 0.0f)), k, fm);
    df = (fp - fm) / (s2 + h - std::max(s2 - h, 0.0f));
    return;
  }
  float e[4];
  for (int i = 0; i < 4; ++i) e[i] = std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
  gaussian_factor(pattern, electron_factors(pattern, phase), true, k, s2, e, f, fpp, df);
}

// Rotation of signed standard-rotation number n; false when it has none.
bool rotation(int n, int r[3][3]) {
  const int idx = std::abs(n);
  if (idx < 1 || idx > 36) return false;
  const int s = n < 0 ? -1 : 1;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = s * CS::Standard_Rotations(idx, i, j);
  return true;
}

// The signed standard rotations as floats, made once from the library's table: entry 36 + n for rotation
// number n (-36..36, 0 and out-of-range numbers have none). Each row has a fourth element 0, so that h R is made
// as one sum of three rows, four lanes at a time.
struct Float_Rotations {
  bool Has[73] = {};
  float R[73][3][4] = {};
};
const Float_Rotations& float_rotations() {
  static const Float_Rotations table = [] {
    Float_Rotations t;
    for (int n = -36; n <= 36; ++n) {
      int r[3][3];
      t.Has[n + 36] = rotation(n, r);
      if (!t.Has[n + 36]) continue;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.R[n + 36][i][j] = static_cast<float>(r[i][j]);
    }
    return t;
  }();
  return table;
}

// Four floats in the compiler's vector type: h R and h t of an operator, lane by lane the plain products and sums.
using F4 = float __attribute__((vector_size(16)));

// The phase's operators as the phase arguments read them, for those that have a rotation: the float rotation
// rows (fourth element 0), the translation (fourth element 0) and the operator's number. They depend on the
// operators alone, not on h, so they are kept from call to call: every call compares the bits of the operator
// records 1..n with the copy they were made from and makes them again when any differs.
struct Operator_Table {
  std::vector<RD::Operator_Record> Source;
  struct Rows {
    alignas(16) float R[3][4];
    alignas(16) float T[4];
  };
  std::vector<Rows> Terms;
  std::vector<int> Number;
  unsigned Generation = 0;  // counts the makings, for the tables made from this one
};
Operator_Table Operators;

// Whether the n records of a and b have the same bits (an operator record is an int and three floats, without
// padding: two words).
bool same_records(const RD::Operator_Record* a, const RD::Operator_Record* b, size_t n) {
  static_assert(sizeof(RD::Operator_Record) == 16);
  return word_differences(a, b, 2 * n) == 0;
}

[[gnu::noinline]] const Operator_Table& make_operator_table(const RD::Phase_Record& ph, int op_last) {
  Operator_Table& t = Operators;
  const RD::Operator_Record* const ops = ph.Op.v;
  t.Source.assign(ops, ops + op_last);
  t.Terms.clear();
  t.Number.clear();
  ++t.Generation;
  const Float_Rotations& rotations = float_rotations();
  for (int o = 1; o <= op_last; ++o) {
    const RD::Operator_Record& op = ph.Op(o);
    const int r = op.Rot;
    if (r < -36 || r > 36 || !rotations.Has[r + 36]) continue;
    Operator_Table::Rows rows{};
    std::memcpy(rows.R, rotations.R[r + 36], sizeof rows.R);
    for (int i = 0; i < 3; ++i) rows.T[i] = op.Tr(i + 1);
    t.Terms.push_back(rows);
    t.Number.push_back(o);
  }
  return t;
}

// The table of the phase's operators 1..op_last, made again only where the records changed.
[[gnu::always_inline]] inline const Operator_Table& operator_table(const RD::Phase_Record& ph, int op_last) {
  const Operator_Table& t = Operators;
  const size_t n = static_cast<size_t>(op_last);
  if (t.Source.size() == n && same_records(t.Source.data(), ph.Op.v, n)) return t;
  return make_operator_table(ph, op_last);
}

// The sums over the operators in closed form. Where every rotation is a signed permutation (x_k of the rotated
// position is s_k x_p(k)) and every translation a multiple of 1/4, the term of an operator is
// exp(2 pi i h t) times the product over k of (c_k + i s_k sn_k), c_k and sn_k the cosine and sine of
// 2 pi h_k x_p(k). Multiplied out, the sums over the operators of one permutation are sums of the eight products
// of three such cosines and sines, with coefficients that are small whole complex numbers fixed by the residues of
// h modulo 4 (exp(2 pi i h t) is a power of i): A, B and the derivative rows of the positions are then a few
// products of one cosine and sine per index and coordinate, made once per atom, whatever the number of operators.
// The table of those products is made from the operator table, for the 64 classes of residues.
struct Closed_Forms {
  unsigned Generation = ~0u;  // the operator table's making it was made from
  bool Valid = false;
  // The (index, coordinate) pairs that the rotations take, each with its slot in the atoms' cosines and sines.
  int N_Pairs = 0;
  int Pair_Index[9] = {}, Pair_Coordinate[9] = {};
  // A product of three cosines or sines: the pair's slot of each factor, and whether it is the sine.
  struct Product {
    int Slot[3] = {};
    bool Sine[3] = {};
  };
  // What a product adds to: A, B, then RB and RA of the coordinates x, y, z (RB + i RA the derivative rows'
  // complex sum), with its whole coefficient, the rows' to be multiplied by h of index H_Index.
  enum Target { To_A, To_B, To_RB, To_RA = To_RB + 3 };
  struct Entry {
    int Product = 0, Target = 0, Coefficient = 0, H_Index = 0;
  };
  // What a call reads of a class: the products some entry with a wanted target reads (each factor as its slot
  // times two, plus one for the sine), and those entries, numbered by these products. One plan for each of the
  // four calls: with or without sines (B and its rows), with or without the derivative rows.
  struct Plan {
    std::vector<std::array<int, 3>> Factors;
    std::vector<Entry> Entries;
  };
  struct Class {
    std::vector<Product> Products;
    std::vector<Entry> Entries;  // in the order of their targets, then of their products
    Plan Plans[4];               // by sines + 2 deriv
  };
  Class Classes[64];
};
Closed_Forms Forms;

// Powers of i: i^q = (Unit_Re[q], Unit_Im[q]).
constexpr int Unit_Re[4] = {1, 0, -1, 0};
constexpr int Unit_Im[4] = {0, 1, 0, -1};

[[gnu::noinline]] void make_closed_forms(const Operator_Table& ops) {
  Closed_Forms& f = Forms;
  f = Closed_Forms{};
  f.Generation = ops.Generation;
  const size_t n_ops = ops.Terms.size();
  if (n_ops == 0) return;
  std::vector<std::array<int, 3>> perm(n_ops), sign(n_ops), quarter(n_ops);
  int pair_slot[9];
  std::fill(std::begin(pair_slot), std::end(pair_slot), -1);
  for (size_t s = 0; s < n_ops; ++s) {
    const Operator_Table::Rows& r = ops.Terms[s];
    // As the phase arguments take the rows, (h R)_j is the sum over k of h_k R[k][j]: a signed permutation with
    // R[k][p(k)] = s_k gives h R x = the sum over k of s_k h_k x_p(k).
    bool taken[3] = {false, false, false};
    for (int k = 0; k < 3; ++k) {
      int found = -1;
      for (int j = 0; j < 3; ++j) {
        const float v = r.R[k][j];
        if (v == 0.0f) continue;
        if ((v != 1.0f && v != -1.0f) || found >= 0) return;
        found = j;
      }
      if (found < 0 || taken[found]) return;
      taken[found] = true;
      perm[s][static_cast<size_t>(k)] = found;
      sign[s][static_cast<size_t>(k)] = r.R[k][found] > 0.0f ? 1 : -1;
      const float q = 4.0f * r.T[k];
      if (!(std::fabs(q) < 64.0f) || q != std::nearbyint(q)) return;
      quarter[s][static_cast<size_t>(k)] = ((static_cast<int>(q) % 4) + 4) % 4;
      const int pair = 3 * k + found;
      if (pair_slot[pair] < 0) {
        pair_slot[pair] = f.N_Pairs;
        f.Pair_Index[f.N_Pairs] = k;
        f.Pair_Coordinate[f.N_Pairs] = found;
        ++f.N_Pairs;
      }
    }
  }
  // The permutations that occur, in the order of their first operator.
  std::vector<std::array<int, 3>> perms;
  for (const auto& p : perm)
    if (std::find(perms.begin(), perms.end(), p) == perms.end()) perms.push_back(p);
  for (int cls = 0; cls < 64; ++cls) {
    const int res[3] = {cls / 16, (cls / 4) % 4, cls % 4};
    for (const auto& p : perms) {
      // inverse[r]: the index k whose coordinate is r.
      int inverse[3];
      for (int k = 0; k < 3; ++k) inverse[p[static_cast<size_t>(k)]] = k;
      for (int set = 0; set < 8; ++set) {
        int a_re = 0, a_im = 0, d_re[3] = {}, d_im[3] = {};
        for (size_t s = 0; s < n_ops; ++s) {
          if (perm[s] != p) continue;
          int q = 0, prod = 1;
          for (int k = 0; k < 3; ++k) {
            q += res[k] * quarter[s][static_cast<size_t>(k)];
            if (set & (1 << k)) prod *= sign[s][static_cast<size_t>(k)];
          }
          const int e_re = Unit_Re[q % 4] * prod, e_im = Unit_Im[q % 4] * prod;
          a_re += e_re;
          a_im += e_im;
          for (int r = 0; r < 3; ++r) {
            const int sg = sign[s][static_cast<size_t>(inverse[r])];
            d_re[r] += e_re * sg;
            d_im[r] += e_im * sg;
          }
        }
        // The sines of the product bring i to the power of their number.
        const int ni = __builtin_popcount(static_cast<unsigned>(set)) % 4;
        const auto times_i = [ni](int& re, int& im) {
          for (int t = 0; t < ni; ++t) {
            const int old = re;
            re = -im;
            im = old;
          }
        };
        times_i(a_re, a_im);
        bool any = a_re != 0 || a_im != 0;
        for (int r = 0; r < 3; ++r) {
          times_i(d_re[r], d_im[r]);
          any |= d_re[r] != 0 || d_im[r] != 0;
        }
        if (!any) continue;
        Closed_Forms::Class& c = f.Classes[cls];
        Closed_Forms::Product product;
        for (int k = 0; k < 3; ++k) {
          product.Slot[k] = pair_slot[3 * k + p[static_cast<size_t>(k)]];
          product.Sine[k] = (set & (1 << k)) != 0;
        }
        const int at = static_cast<int>(c.Products.size());
        c.Products.push_back(product);
        const auto enter = [&c, at](int target, int coefficient, int h_index) {
          if (coefficient != 0) c.Entries.push_back({at, target, coefficient, h_index});
        };
        enter(Closed_Forms::To_A, a_re, 0);
        enter(Closed_Forms::To_B, a_im, 0);
        for (int r = 0; r < 3; ++r) {
          enter(Closed_Forms::To_RB + r, d_re[r], inverse[r]);
          enter(Closed_Forms::To_RA + r, d_im[r], inverse[r]);
        }
      }
    }
  }
  for (Closed_Forms::Class& c : f.Classes) {
    std::stable_sort(c.Entries.begin(), c.Entries.end(),
                     [](const Closed_Forms::Entry& a, const Closed_Forms::Entry& b) { return a.Target < b.Target; });
    for (int call = 0; call < 4; ++call) {
      const bool sines = (call & 1) != 0, deriv = (call & 2) != 0;
      const auto wanted = [sines, deriv](int target) {
        if (target == Closed_Forms::To_A) return true;
        if (target == Closed_Forms::To_B) return sines;
        if (target < Closed_Forms::To_RA) return deriv && sines;
        return deriv;
      };
      Closed_Forms::Plan& plan = c.Plans[call];
      std::vector<int> place(c.Products.size(), -1);
      for (const Closed_Forms::Entry& e : c.Entries) {
        if (!wanted(e.Target)) continue;
        int& at = place[static_cast<size_t>(e.Product)];
        if (at < 0) {
          at = static_cast<int>(plan.Factors.size());
          const Closed_Forms::Product& pr = c.Products[static_cast<size_t>(e.Product)];
          plan.Factors.push_back({2 * pr.Slot[0] + pr.Sine[0], 2 * pr.Slot[1] + pr.Sine[1], 2 * pr.Slot[2] + pr.Sine[2]});
        }
        Closed_Forms::Entry pe = e;
        pe.Product = at;
        plan.Entries.push_back(pe);
      }
    }
  }
  f.Valid = true;
}

// The closed forms of the operator table, made again when the table was.
[[gnu::always_inline]] inline const Closed_Forms& closed_forms(const Operator_Table& ops) {
  if (Forms.Generation != ops.Generation) make_closed_forms(ops);
  return Forms;
}

// The class of residues of h modulo 4, or -1 when an index is not a moderate whole number.
int residue_class(float h1, float h2, float h3) {
  int cls = 0;
  for (const float v : {h1, h2, h3}) {
    if (!(std::fabs(v) < 1.0e6f)) return -1;
    const int i = static_cast<int>(v);
    if (static_cast<float>(i) != v) return -1;
    cls = 4 * cls + (i & 3);  // two's complement: the residue modulo 4 in 0..3, negative indices included
  }
  return cls;
}

// What an operator makes of the reflection, the same for every atom, where the anisotropic factors or the
// derivatives read it: h R and its products (the fourth lane of Hr is 0).
struct Operator_Terms {
  bool U_Finite = true;  // the products of h R are finite: zero betas then give exp(-0) = 1
  alignas(16) float Hr[4] = {};
  float U[6] = {};
};

void fill_products(Operator_Terms& t, const F4& hr4) {
  std::memcpy(t.Hr, &hr4, sizeof hr4);
  const float* hr = t.Hr;
  t.U[0] = hr[0] * hr[0];
  t.U[1] = hr[1] * hr[1];
  t.U[2] = hr[2] * hr[2];
  t.U[3] = hr[0] * hr[1];
  t.U[4] = hr[0] * hr[2];
  t.U[5] = hr[1] * hr[2];
  t.U_Finite = std::isfinite(t.U[0]) && std::isfinite(t.U[1]) && std::isfinite(t.U[2]);
}

// Parameter number of atom slot k when it receives a derivative, else 0.
int refined_number(const RD::Control_Atom_Record& at, int k) {
  const int n = at.Num(k);
  if (n <= 0 || n > RD::Run.N_Refined || n > D::DERIV.ubound() || n < D::DERIV.lbound()) return 0;
  return n;
}

// A species' form factor at the call's s2: f, f'' and df/ds2.
struct Factor {
  float F = 1.0f, Fpp = 0.0f, Df = 0.0f;
};

// The work of one call, kept between calls only to avoid allocating at every reflection. The terms of atom j
// and the s-th operator that has a rotation are at s * nat + j.
struct Call_Work {
  std::vector<Operator_Terms> Ops;  // the operators with a rotation, in order (the first n_ops)
  std::vector<float> Hr, Ht;        // their h R and h t, four by four (the fourth 0)
  // The phase arguments 2 pi (h R x + h t) with their cosines and sines; the arguments of the anisotropic
  // factors with their exponentials.
  std::vector<float> Phi, Cos_Phi, Sin_Phi, Tn_Arg, Tn;
  // The arguments -b s2 of the species' Gaussians, then -B s2 of the atoms' isotropic factors, and their
  // exponentials.
  std::vector<float> Exp_Arg, Exp_Val;
  // Per atom: the real sums over the operators; occ Tiso f, occ Tiso f'' (P, Q), Tiso f and
  // Tiso f'' (their derivatives with respect to the occupancy) and the derivatives of P and Q with respect
  // to s2.
  std::vector<float> Ar, Br, P, Q, Pf, Qf, dP, dQ;
  std::vector<Factor> Odd;  // the factors of atoms whose species is beyond the table
  // The factors of the species in the order of the table's Species_Used, where they are not taken from the kept
  // entry as they stand.
  Factor Species[D::N_SPE];
  // The atoms and terms the arrays above hold room for.
  size_t Atoms_Room = 0, Terms_Room = 0;
  // During a refinement, per atom: the sums of the derivative rows x, y, z and beta11..beta23 of A and B.
  std::vector<float> RA[9], RB[9];
};
Call_Work W;

// The species' form factors at each reflection, kept from call to call. A refinement calls for the same
// reflections (refl) with the same s2 in every cycle unless the cell moves, so f, f'' and df/ds2 of each species
// at a reflection are kept with the bits of its s2. A call whose s2 differs from the last call's for its reflection
// makes them afresh and only notes the new s2 (a refined cell moves s2 every cycle: such calls cost no more than
// the note). A call with the same s2 compares what the factors are made from with the copy the table holds: the
// species slots of the atoms (in order), the words of each slot from Kind to Table(12) (its node count, f', f''
// and coefficients), the pattern's Nsc, the electron flag and whether slopes are made (a refinement); any
// difference starts a new generation, which no entry made before matches. It takes the entry's factors when they
// were made in this generation, else it makes and keeps them. One table per pattern and phase, as long as the
// highest reflection number seen (within ASFA's rows, which every call writes or reads). Interpolated species are
// made at every call and not kept.
struct Kept_Factors {
  int Pattern = 0, Phase = 0, Nsc = 0;
  bool Electrons = false, Slopes = false;
  struct Setup {
    int Slot = 0;
    alignas(16) std::uint32_t Words[16] = {};
  };
  std::vector<Setup> Species;
  // Which species are interpolated (by their order in Species), as the set-up decides it, and whether any is.
  bool Interpolated[D::N_SPE] = {};
  bool Any_Interpolated = false;
  std::uint32_t Generation = 1;
  // Per reflection: the generation its factors were made in (high half, 0 none) and the bits of its last s2;
  // then the factors of the species in the order of Species.
  std::vector<std::uint64_t> Key;
  std::vector<Factor> Factors;
};
std::vector<std::unique_ptr<Kept_Factors>> Kept;
Kept_Factors* Kept_Current = nullptr;  // the table of the last call, looked at first

// The words of a species slot that its form factor reads: Kind (read by no kernel, but next to them), N_Table,
// Value1 (f'), Value2 (f'') and Table(1..12), sixty-four bytes in a row.
static_assert(std::is_standard_layout_v<SD::Species_Slot>);
static_assert(offsetof(SD::Species_Slot, N_Table) == offsetof(SD::Species_Slot, Kind) + 4 &&
              offsetof(SD::Species_Slot, Value1) == offsetof(SD::Species_Slot, Kind) + 8 &&
              offsetof(SD::Species_Slot, Value2) == offsetof(SD::Species_Slot, Kind) + 12 &&
              offsetof(SD::Species_Slot, Table) == offsetof(SD::Species_Slot, Kind) + 16 && D::N_FORM >= 12);
const unsigned char* setup_words(const SD::Species_Slot& slot) {
  return reinterpret_cast<const unsigned char*>(&slot) + offsetof(SD::Species_Slot, Kind);
}

// Whether the slots of the species used still hold what the table copied from them.
[[gnu::always_inline]] inline bool same_setup(const Kept_Factors& kf, int pattern, const int* used, size_t n) {
  if (kf.Species.size() != n) return false;
  std::uint64_t diff = 0;
  for (size_t i = 0; i < n; ++i) {
    const Kept_Factors::Setup& s = kf.Species[i];
    if (s.Slot != used[i]) return false;
    diff |= word_differences(setup_words(SD::Slot(used[i], pattern)), s.Words, sizeof s.Words / 8);
  }
  return diff == 0;
}

[[gnu::noinline]] Kept_Factors& find_kept_factors(int pattern, int phase) {
  for (const std::unique_ptr<Kept_Factors>& kf : Kept)
    if (kf->Pattern == pattern && kf->Phase == phase) return *kf;
  Kept.push_back(std::make_unique<Kept_Factors>());
  Kept.back()->Pattern = pattern;
  Kept.back()->Phase = phase;
  return *Kept.back();
}

// Copies the set-up and starts a new generation.
[[gnu::noinline]] void renew_kept_factors(Kept_Factors& kf, int pattern, const int* used, size_t n, int nsc,
                                          bool electrons, bool slopes) {
  if (kf.Species.size() != n) {
    kf.Key.clear();
    kf.Factors.clear();
  }
  kf.Species.resize(n);
  kf.Any_Interpolated = false;
  for (size_t i = 0; i < n; ++i) {
    kf.Species[i].Slot = used[i];
    std::memcpy(kf.Species[i].Words, setup_words(SD::Slot(used[i], pattern)), sizeof kf.Species[i].Words);
    kf.Interpolated[i] = interpolated_factor(nsc, pattern, used[i]);
    kf.Any_Interpolated |= kf.Interpolated[i];
  }
  kf.Nsc = nsc;
  kf.Electrons = electrons;
  kf.Slopes = slopes;
  if (++kf.Generation == 0) {
    // After 2^32 - 1 set-ups the numbers start again: no entry may keep an old one.
    std::fill(kf.Key.begin(), kf.Key.end(), 0);
    kf.Generation = 1;
  }
}

// The kept factors of the pattern and phase.
[[gnu::always_inline]] inline Kept_Factors& kept_factors(int pattern, int phase) {
  Kept_Factors* kf = Kept_Current;
  if (!kf || kf->Pattern != pattern || kf->Phase != phase) kf = Kept_Current = &find_kept_factors(pattern, phase);
  return *kf;
}

// Checks the kept factors against the set-up of the n species used, starting a new generation where it changed.
[[gnu::always_inline]] inline void check_setup(Kept_Factors& kf, int pattern, const int* used, size_t n, int nsc,
                                               bool electrons, bool slopes) {
  if (kf.Nsc != nsc || kf.Electrons != electrons || kf.Slopes != slopes || !same_setup(kf, pattern, used, n))
    renew_kept_factors(kf, pattern, used, n, nsc, electrons, slopes);
}

// The factor of an atom without a species.
constexpr Factor No_Species{};

// P and Q of atoms whose species all lie in the table: each atom's factors by its place in a plain table of the
// species' f and f'' (slot 0 last), which the vector kernel reads by index, the same products as atom_terms.
[[gnu::noinline]] void atom_terms_by_place(size_t n, const Atom_Table& t, const Factor* species, const float* tiso,
                                           float* P, float* Q) {
  float f[D::N_SPE + 1], fpp[D::N_SPE + 1];
  const size_t n_species = t.Species_Used.size();
  for (size_t i = 0; i < n_species; ++i) {
    f[i] = species[i].F;
    fpp[i] = species[i].Fpp;
  }
  f[n_species] = No_Species.F;
  fpp[n_species] = No_Species.Fpp;
  detail::Atom_Terms(static_cast<int>(n), t.Occ.data(), tiso, t.Place.data(), static_cast<int>(n_species) + 1, f, fpp,
                     P, Q);
}

// The terms of each atom: P = occ Tiso f and Q = occ Tiso f'', f and f'' those of the atom's species (order the
// atoms' places in species; slots beyond the species table in odd); with the derivatives' work given, also
// Tiso f, Tiso f'' and the slopes of P and Q in s2 there.
void atom_terms(size_t n, const Atom_Table& t, const Factor* __restrict species, const Factor* __restrict odd,
                const float* __restrict tiso, float* __restrict P, float* __restrict Q, Call_Work* keep) {
  const int* __restrict order = t.Order.data();
  const float* __restrict occ = t.Occ.data();
  const auto factor = [&](size_t j) -> const Factor& {
    return order[j] >= 0 ? species[order[j]] : t.Species[j] > D::N_SPE ? odd[j] : No_Species;
  };
  if (!t.Odd_Species && n >= 8) {
    // A few atoms keep the plain loop, which costs less than the call.
    atom_terms_by_place(n, t, species, tiso, P, Q);
  } else {
    for (size_t j = 0; j < n; ++j) {
      const Factor& fk = factor(j);
      P[j] = occ[j] * (tiso[j] * fk.F);
      Q[j] = occ[j] * (tiso[j] * fk.Fpp);
    }
  }
  if (!keep) return;
  float* __restrict Pf = keep->Pf.data();
  float* __restrict Qf = keep->Qf.data();
  float* __restrict dP = keep->dP.data();
  float* __restrict dQ = keep->dQ.data();
  const float* __restrict biso = t.Biso.data();
  for (size_t j = 0; j < n; ++j) {
    const Factor& fk = factor(j);
    Pf[j] = tiso[j] * fk.F;
    Qf[j] = tiso[j] * fk.Fpp;
    dP[j] = occ[j] * tiso[j] * (fk.Df - biso[j] * fk.F);
    dQ[j] = -biso[j] * Q[j];
  }
}

void grow(std::vector<float>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// n rounded up to whole groups of eight values.
size_t padded(size_t n) { return (n + 7) / 8 * 8; }

// Clears v[0..7]: the padding up to the next whole group, as a few fixed stores rather than a call of memset for
// a handful of values.
void zero_group(float* v) {
  static constexpr float Zeros[8] = {};
  std::memcpy(v, Zeros, sizeof Zeros);
}

// The cosines and sines of 2 pi n x_j of every atom's coordinates at whole n, as the closed forms read them: one
// row of the atoms' values per coordinate and n, made when first read after the positions last changed. The
// reflections of a list read the same few n of each coordinate again and again (|n| no more than the highest
// index), while a refinement moves the positions once a cycle; |n| beyond Max_Reach is made at each call.
struct Index_Rows {
  std::vector<float> X;  // the positions the rows were made from: x, y, z of the atoms, coordinate by coordinate
  std::uint64_t Table_Version = ~std::uint64_t{0};  // the atom table's values the positions were compared with
  size_t Na = 0, Stride = 8;
  int Reach = 0;  // rows for n = -Reach..Reach
  std::uint32_t Generation = 1;
  std::vector<std::uint32_t> Made;  // per row (coordinate, n): the generation its values were made in
  std::vector<float> Values;        // per row: the cosines (Stride), then the sines (Stride)
  std::vector<float> Spare;         // rows beyond the reach, one per pair: cosines, sines
};
Index_Rows Rows_By_Index;
constexpr int Max_Reach = 64;

// The cosines (then, Stride on, the sines) of 2 pi n x of coordinate x (na atoms) into row: h x is taken whole
// turns off in double (exact: n is a moderate whole number), so that each argument lies within +-pi before it is
// rounded to a float, and its cosine and sine are the exact ones to a float's units.
void make_index_row(const float* __restrict x, size_t na, size_t stride, int n, float* __restrict row) {
  constexpr double Round_Shift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to a whole number
  constexpr double Two_Pi = Vardex_Constants::Two_Pi;
  const double hp = static_cast<double>(n);
  float arg[D::NATS + 8];
  for (size_t j = 0; j < na; ++j) {
    const double turns = hp * static_cast<double>(x[j]);
    const double whole = (turns + Round_Shift) - Round_Shift;
    arg[j] = static_cast<float>(Two_Pi * (turns - whole));
  }
  for (size_t j = na; j < stride; ++j) arg[j] = 0.0f;
  detail::Cos_Sin_Rounded(static_cast<int>(stride), arg, row, row + stride, true);
}

// The rows of the table's atoms, kept while their positions stay the same bits.
Index_Rows& index_rows(const Atom_Table& t, size_t na) {
  Index_Rows& r = Rows_By_Index;
  // A table whose values have not changed since the last comparison has the same positions.
  if (r.Na == na && r.Table_Version == t.Version) return r;
  r.Table_Version = t.Version;
  const float* const xs[3] = {t.X1.data(), t.X2.data(), t.X3.data()};
  bool same = r.Na == na;
  for (int c = 0; same && c < 3; ++c)
    same = std::memcmp(r.X.data() + static_cast<size_t>(c) * na, xs[c], na * sizeof(float)) == 0;
  if (same) return r;
  if (r.Na != na) {
    r.Na = na;
    r.Stride = padded(na);
    r.X.resize(3 * na);
    r.Reach = 0;
    r.Made.clear();
    r.Values.clear();
  }
  for (int c = 0; c < 3; ++c) std::memcpy(r.X.data() + static_cast<size_t>(c) * na, xs[c], na * sizeof(float));
  if (++r.Generation == 0) {
    // After 2^32 - 1 changes the numbers start again: no row may keep an old one.
    std::fill(r.Made.begin(), r.Made.end(), 0u);
    r.Generation = 1;
  }
  return r;
}

// Room for the rows of |n| up to a (as far as Max_Reach); the rows made before are made again when read.
void reach_rows(Index_Rows& r, int a) {
  if (r.Spare.size() < 9 * 2 * r.Stride) r.Spare.resize(9 * 2 * r.Stride);
  if (!r.Made.empty() && (a <= r.Reach || r.Reach == Max_Reach)) return;
  r.Reach = std::min(Max_Reach, std::max({a, 2 * r.Reach, 8}));
  const size_t n_rows = 3 * static_cast<size_t>(2 * r.Reach + 1);
  r.Made.assign(n_rows, 0u);
  r.Values.resize(n_rows * 2 * r.Stride);
}

// Row (cosines, then sines) of coordinate c at n, within the room reach_rows made; spare (0..8) places a row beyond
// the reach. The rows stay where they are until reach_rows is called again.
const float* index_row(Index_Rows& r, int c, int n, int spare) {
  const int a = n < 0 ? -n : n;
  const float* const x = r.X.data() + static_cast<size_t>(c) * r.Na;
  if (a > r.Reach) {
    float* const row = r.Spare.data() + static_cast<size_t>(spare) * 2 * r.Stride;
    make_index_row(x, r.Na, r.Stride, n, row);
    return row;
  }
  const size_t i = static_cast<size_t>(c) * static_cast<size_t>(2 * r.Reach + 1) + static_cast<size_t>(n + r.Reach);
  float* const row = r.Values.data() + i * 2 * r.Stride;
  if (r.Made[i] != r.Generation) {
    make_index_row(x, r.Na, r.Stride, n, row);
    r.Made[i] = r.Generation;
  }
  return row;
}

// The sums over the operators of every atom in closed form (class cls of the residues of h): Ar and, with sines,
// Br; during a refinement (deriv) the position rows RA and, with sines, RB. The cosines and sines of 2 pi h_k x_j,
// one per pair that the rotations take, come from the rows by index; then the class's products over the atoms,
// each added with its coefficient to the sums it enters.
void closed_form_sums(const Closed_Forms& f, int cls, float h1, float h2, float h3, const Atom_Table& t, size_t na,
                      bool sines, bool deriv) {
  const Closed_Forms::Class& c = f.Classes[cls];
  const float hk[3] = {h1, h2, h3};
  Index_Rows& rows = index_rows(t, na);
  // Every index is paired with a coordinate (the rotations are permutations), so the reach is the largest |h_k|.
  const int h_whole[3] = {static_cast<int>(h1), static_cast<int>(h2), static_cast<int>(h3)};
  reach_rows(rows, std::max({std::abs(h_whole[0]), std::abs(h_whole[1]), std::abs(h_whole[2])}));
  const float* pair_rows[9];
  for (int p = 0; p < f.N_Pairs; ++p)
    pair_rows[p] = index_row(rows, f.Pair_Coordinate[p], h_whole[f.Pair_Index[p]], p);

  // The class's plan for this call (without sines B and its rows are zero), its entries' coefficients times h for
  // the rows.
  const size_t room = padded(na);
  if (deriv)
    for (int r = 0; r < 3; ++r) {
      if (W.RA[r].size() < room) W.RA[r].resize(room);
      if (W.RB[r].size() < room) W.RB[r].resize(room);
    }
  const Closed_Forms::Plan& plan = c.Plans[(sines ? 1 : 0) + (deriv ? 2 : 0)];
  const size_t n_used = plan.Factors.size(), n_entries = plan.Entries.size();
  const float* factors[48][3];
  for (size_t u = 0; u < n_used; ++u)
    for (int k = 0; k < 3; ++k) {
      const int code = plan.Factors[u][static_cast<size_t>(k)];
      factors[u][k] = pair_rows[code >> 1] + ((code & 1) != 0 ? rows.Stride : 0);
    }
  struct Ready {
    int Product, Target;
    float K;
  };
  Ready entries[48 * 8];
  for (size_t i = 0; i < n_entries; ++i) {
    const Closed_Forms::Entry& e = plan.Entries[i];
    const float k = static_cast<float>(e.Coefficient) * (e.Target >= Closed_Forms::To_RB ? hk[e.H_Index] : 1.0f);
    entries[i] = {e.Product, e.Target, k};
  }
  float* const out[Closed_Forms::To_RA + 3] = {W.Ar.data(), W.Br.data(), W.RB[0].data(), W.RB[1].data(),
                                               W.RB[2].data(), W.RA[0].data(), W.RA[1].data(), W.RA[2].data()};
  const int n_targets = deriv ? Closed_Forms::To_RA + 3 : Closed_Forms::To_RB;
  // Eight atoms at a time (four for a structure of four atoms or fewer, whose lanes would be mostly empty), each lane
  // an atom: its products, then the sums in the entries' order (the plain products and sums of each atom). The rows
  // are whole groups of eight long (Stride), and so is room for the sums; the lanes beyond the atoms are not read.
  const auto by_groups = [&]<typename V>(const V*) {  // V by pointer: a 32-byte vector is not passed
    constexpr size_t Lanes = sizeof(V) / sizeof(float);
    for (size_t j = 0; j < na; j += Lanes) {
      V m[48];
      for (size_t u = 0; u < n_used; ++u) {
        V v[3];
        for (int k = 0; k < 3; ++k) std::memcpy(&v[k], factors[u][k] + j, sizeof v[k]);
        m[u] = v[0] * v[1] * v[2];
      }
      // The entries come in the order of their targets: each target's sum is one run of them, started from +0 (a
      // cleared array of sums would be a block clear at every group).
      size_t i = 0;
      for (int g = 0; g < n_targets; ++g) {
        V sum = {};
        for (; i < n_entries && entries[i].Target == g; ++i) sum += entries[i].K * m[entries[i].Product];
        std::memcpy(out[g] + j, &sum, sizeof sum);
      }
    }
  };
  using F8 = float __attribute__((vector_size(32)));
  if (na <= 4)
    by_groups(static_cast<const F4*>(nullptr));
  else
    by_groups(static_cast<const F8*>(nullptr));
}

// The sums over the atoms of a large structure, each in eight chains (the work's P, Q, Ar and Br).
[[gnu::noinline]] void sum_atom_terms(int nat, bool sines, float Ai, float Bi, float& a, float& q, float& e,
                                      float& d, float& p, float& b, float& c, float& g) {
  float sums[4];
  detail::Sum_Atom_Terms(nat, W.P.data(), W.Q.data(), W.Ar.data(), Ai, sums);
  a = sums[0], q = sums[1], e = sums[2], d = sums[3];
  if (sines) {
    detail::Sum_Atom_Terms(nat, W.P.data(), W.Q.data(), W.Br.data(), Bi, sums);
    p = sums[0], b = sums[1], c = sums[2], g = sums[3];
  }
}

}  // namespace

bool detail::Structure_Derivatives(int phase) {
  const RD::Run_Record& run = RD::Run;
  return run.N_Refined != 0 && std::abs(run.Cry) < 2 && !RD::is_true(RD::Phase(phase).Fixed_Structure) &&
         D::DERIV.allocated();
}

namespace {

// The sums over the operators are taken in closed form where the table of closed forms serves; Forms_Alone: also for
// a group of the identity alone, whose single term per atom costs less as it is (one cosine and sine) than as the
// products of three that the closed form makes of it, which the modes' kernel takes all the same.
template <bool Forms_Alone>
void strf_nuclear(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                  float s2, float& f2) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Run_Record& run = RD::Run;

  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  nsym = std::clamp(nsym, 0, D::N_EQ);
  const bool sines = cen == 1;
  const bool deriv = detail::Structure_Derivatives(phase);

  const Atom_Table& t = atom_table(pattern, offset, nat, nsym);
  // Form factors of scattering objects differ from atom to atom and operator to operator: such a phase is summed
  // term by term.
  const detail::Position_Source* const moved = detail::Positions;
  if (t.First_Object >= 0) {
    V.dF2_dS2 = detail::Strf_Nuclear_Objects(pattern, refl, phase, nsym, nat, offset, cen, h, s2, f2);
    return;
  }
  const size_t na = static_cast<size_t>(nat);
  // The exponentials are made in single precision (each within about a unit of its last place, not always the float
  // nearest the exact value): a few atoms' group of eight is a chain of operations, which is shorter so. From eight
  // atoms on, the phases' cosines and sines are made in single precision too and the sums over the atoms run as
  // eight chains (not in the atoms' order); a smaller structure keeps its cosines rounded once from double and the
  // sums in the atoms' order, where the single-precision kernels gain nothing.
  const bool large = na >= 8;

  // The operators any atom takes; those without a rotation add nothing.
  const Operator_Table& operators = operator_table(ph, t.Op_Last);
  const size_t n_ops = operators.Terms.size();
  if (W.Ops.size() < n_ops) {
    W.Ops.resize(n_ops);
    W.Hr.resize(4 * n_ops);
    W.Ht.resize(4 * n_ops);
  }
  // The rotations' entries are 0 and +-1, so |h R| <= |h1| + |h2| + |h3|: with every |h_i| <= 1e18 the products
  // of h R (at most 9e36) are finite, and only the anisotropic factors and the derivatives of the betas read them.
  const bool h_moderate = std::fabs(h(1)) <= 1.0e18f && std::fabs(h(2)) <= 1.0e18f && std::fabs(h(3)) <= 1.0e18f;
  const bool with_u = !h_moderate || t.Any_Aniso || deriv;
  // h R = h1 r1 + h2 r2 + h3 r3 (the rows) and h t = (h1 t1, h2 t2, h3 t3), each lane in that order. h enters the
  // lanes from registers: copied whole from its three-float array it would go through the stack, where a 16-byte
  // read of values just stored in two parts waits for those stores.
  // The three are read into locals: the stores below might, as far as the compiler knows, change h.
  const float h1 = h(1), h2 = h(2), h3 = h(3);
  bool betas_refined = false;
  if (deriv)
    for (int j = 1; j <= nat; ++j) betas_refined |= RD::Atoms(offset + j).N_t > 1;
  // The closed forms serve isotropic atoms that take every operator, at whole indices; they read no h R.
  const Closed_Forms* forms = nullptr;
  int forms_class = -1;
  if (Forms_Alone || n_ops > 1) {
    if (h_moderate && !t.Any_Aniso && !moved && t.All_Ops && !betas_refined && nat > 0 && n_ops > 0) {
      const Closed_Forms& cf = closed_forms(operators);
      forms_class = residue_class(h1, h2, h3);
      if (cf.Valid && forms_class >= 0) forms = &cf;
    }
  }
  const F4 hv = {h1, h2, h3, 0.0f};
  // The work's arrays are taken once: the stores into them might, as far as the compiler knows, move them.
  float* const hr_out = W.Hr.data();
  float* const ht_out = W.Ht.data();
  const Operator_Table::Rows* const op_rows = operators.Terms.data();
  for (size_t s = 0; !forms && s < n_ops; ++s) {
    const Operator_Table::Rows& r = op_rows[s];
    F4 rows[3], tr;
    std::memcpy(rows, r.R, sizeof rows);
    std::memcpy(&tr, r.T, sizeof tr);
    const F4 hr4 = h1 * rows[0] + h2 * rows[1] + h3 * rows[2];
    const F4 ht4 = hv * tr;
    std::memcpy(hr_out + 4 * s, &hr4, sizeof hr4);
    std::memcpy(ht_out + 4 * s, &ht4, sizeof ht4);
    if (with_u) fill_products(W.Ops[s], hr4);
  }
  const size_t n_terms = n_ops * na;
  const size_t n_padded = padded(n_terms);
  if (W.Terms_Room < n_terms + 8) {
    for (std::vector<float>* v : {&W.Phi, &W.Cos_Phi, &W.Sin_Phi}) grow(*v, n_terms + 8);
    W.Terms_Room = n_terms + 8;
  }
  const int n = nat;
  const bool few = n > 0 && n < 8 && n_ops > 0;
  // The phases are made here, before the species' factors and the isotropic exponentials, which the cosines below
  // then find done in between: in this order a small structure's call runs about an eighth faster, every value the
  // same (the passes are independent). The gain is one of how the passes meet in the processor, not of work: keep
  // the order unless a measured series says otherwise.
  if (!forms) {
    // A few atoms take each operator's phases as one group of eight lanes (the table's positions have room for
    // it); the groups' lanes beyond the last operator's phases are cleared with the padding.
    if (few && !moved)
      detail::Phase_Arguments_Of_Few_Atoms(static_cast<int>(n_ops), n, W.Hr.data(), W.Ht.data(), t.X1.data(),
                                           t.X2.data(), t.X3.data(), W.Phi.data());
    else
      detail::Phase_Arguments_Of_Operators(static_cast<int>(n_ops), n, W.Hr.data(), W.Ht.data(),
                                           moved ? moved->X[0] : t.X1.data(), moved ? moved->X[1] : t.X2.data(),
                                           moved ? moved->X[2] : t.X3.data(), W.Phi.data());
    zero_group(W.Phi.data() + n_terms);
  }

  // The species' factors of this reflection, when kept from an earlier call with the same s2 and set-up. The
  // slopes in s2 serve a refinement only.
  const int nsc = RD::Pattern(pattern).Nsc;
  const bool electrons = electron_factors(pattern, phase);
  const bool keep = run.N_Refined != 0;
  const int* const used = t.Species_Used.data();
  const size_t n_species = t.Species_Used.size();
  // Which species are interpolated, by their order in used: the kept table's where the entry is kept, else none
  // unless Nsc is negative (only then does interpolated_factor hold).
  static constexpr bool No_Interpolation[D::N_SPE] = {};
  bool interpolated_here[D::N_SPE];
  const bool* interpolated = No_Interpolation;
  Factor* kept = nullptr;  // the reflection's entry, to take from or to fill
  std::uint64_t* kept_key = nullptr;
  std::uint64_t key = 0;
  bool kept_valid = false, any_interpolated = false;
  const int refl_index = refl - D::ASFA.lbound(1);
  if (n_species > 0 && refl_index >= 0 && refl_index < D::ASFA.extent(1)) {
    Kept_Factors& kf = kept_factors(pattern, phase);
    const size_t i = static_cast<size_t>(refl_index);
    if (kf.Key.size() <= i || kf.Species.size() != n_species) {
      // A new species list (another layout of the factors) clears the entries there.
      check_setup(kf, pattern, used, n_species, nsc, electrons, keep);
      if (kf.Key.size() <= i) {
        // Grown by half at least, so that a first pass over the reflections in order grows it a few times only.
        const size_t room = std::min(std::max(i + 1, kf.Key.size() / 2 * 3), static_cast<size_t>(D::ASFA.extent(1)));
        kf.Key.resize(room, 0);
        kf.Factors.resize(room * n_species);
      }
    }
    const std::uint64_t s2_bits = std::bit_cast<std::uint32_t>(s2);
    kept_key = &kf.Key[i];
    if ((*kept_key & 0xffffffffu) != s2_bits) {
      *kept_key = s2_bits;
      kept_key = nullptr;
    } else {
      check_setup(kf, pattern, used, n_species, nsc, electrons, keep);
      key = std::uint64_t{kf.Generation} << 32 | s2_bits;
      kept = kf.Factors.data() + i * n_species;
      kept_valid = *kept_key == key;
      interpolated = kf.Interpolated;
      any_interpolated = kf.Any_Interpolated;
    }
  }
  if (!kept && nsc < 0) {
    interpolated = interpolated_here;
    for (size_t i = 0; i < n_species; ++i) {
      interpolated_here[i] = interpolated_factor(nsc, pattern, used[i]);
      any_interpolated |= interpolated_here[i];
    }
  }

  // The exponentials of the form factors of the species (all atoms of a call share s2) and of the isotropic
  // factors, all at once (the vector kernel): the species' Gaussians first, unless kept, then the atoms' factors
  // from tiso_at.
  const size_t n_args = (kept_valid ? 0 : 4 * n_species) + na;
  grow(W.Exp_Arg, n_args + 8);
  grow(W.Exp_Val, padded(n_args));
  float* const exp_arg = W.Exp_Arg.data();
  size_t tiso_at = 0;
  for (size_t i = 0; !kept_valid && i < n_species; ++i) {
    if (interpolated[i]) continue;
    // Read before the stores, which the compiler cannot tell apart from the slot.
    const SD::Species_Slot& slot = SD::Slot(used[i], pattern);
    const float b[4] = {slot.Table(2), slot.Table(4), slot.Table(6), slot.Table(8)};
    for (int g = 0; g < 4; ++g) exp_arg[tiso_at++] = -b[g] * s2;
  }
  // A large structure's arguments in the vector kernel (the same products, eight lanes at a time); a few atoms' here.
  if (large)
    detail::Isotropic_Arguments(nat, t.Biso.data(), s2, exp_arg + tiso_at);
  else
    for (size_t j = 0; j < na; ++j) exp_arg[tiso_at + j] = -t.Biso[j] * s2;
  // The vector pass leaves a few values over to a slow plain loop unless it takes whole groups of eight: the
  // padding (exp 0) is not read.
  const size_t n_exp = padded(tiso_at + na);
  zero_group(exp_arg + tiso_at + na);
  detail::Exp_Single(static_cast<int>(n_exp), exp_arg, W.Exp_Val.data());
  const float* const tiso = W.Exp_Val.data() + tiso_at;

  // The atoms read the kept entry itself where it serves whole.
  const Factor* species = kept;
  if (!kept_valid || any_interpolated) {
    species = W.Species;
    const float* gaussians = W.Exp_Val.data();
    for (size_t i = 0; i < n_species; ++i) {
      const int k = used[i];
      Factor& sf = W.Species[i];
      if (interpolated[i]) {
        species_factor(pattern, phase, k, s2, sf.F, sf.Fpp, sf.Df);
      } else if (kept_valid) {
        sf = kept[i];
      } else {
        gaussian_factor(pattern, electrons, keep, k, s2, gaussians, sf.F, sf.Fpp, sf.Df);
        gaussians += 4;
        if (kept) kept[i] = sf;
      }
    }
    if (kept) *kept_key = key;
  }
  if (W.Atoms_Room < na) {
    // The sums over the operators of a few atoms are stored as a whole group of eight.
    for (std::vector<float>* v : {&W.Ar, &W.Br}) grow(*v, na + 8);
    for (std::vector<float>* v : {&W.P, &W.Q, &W.Pf, &W.Qf, &W.dP, &W.dQ}) grow(*v, na);
    W.Atoms_Room = na;
  }
  // Slots beyond the species table (none that the set-up makes) take the factor atom by atom.
  if (t.Odd_Species) {
    if (W.Odd.size() < na) W.Odd.resize(na);
    for (size_t j = 0; j < na; ++j) {
      Factor& odd = W.Odd[j];
      if (t.Species[j] > D::N_SPE) species_factor(pattern, phase, t.Species[j], s2, odd.F, odd.Fpp, odd.Df);
    }
  }

  // The arguments of every cosine and sine of the sums, an operator at a time over the atoms, then their
  // values all at once; the anisotropic factors likewise, where there are any (a finite h R with zero betas
  // gives exp(-0) = 1, so a table without betas takes none).
  bool anisotropic = t.Any_Aniso;
  // Without the products (with_u false) every U_Finite is true.
  if (with_u && !forms)
    for (size_t s = 0; s < n_ops; ++s) anisotropic |= !W.Ops[s].U_Finite;
  // The sums over each atom's operators, in their order; the ranges matter only where an atom does not take
  // every operator.
  const int n_rows = betas_refined ? 9 : 3;
  if (forms) {
    closed_form_sums(*forms, forms_class, h1, h2, h3, t, na, sines, deriv);
  } else {
    if (deriv)
      for (int r = 0; r < n_rows; ++r) {
        W.RA[r].assign(na, 0.0f);
        W.RB[r].assign(na, 0.0f);
      }
    if (large)
      detail::Cos_Sin_Single(static_cast<int>(n_padded), W.Phi.data(), W.Cos_Phi.data(), W.Sin_Phi.data(),
                             sines || deriv);
    else
      detail::Cos_Sin_Rounded(static_cast<int>(n_padded), W.Phi.data(), W.Cos_Phi.data(), W.Sin_Phi.data(),
                              sines || deriv);
    if (anisotropic) {
      grow(W.Tn_Arg, n_terms);
      grow(W.Tn, n_terms);
      const float* const betas[6] = {t.B11.data(), t.B22.data(), t.B33.data(), t.B12.data(), t.B13.data(), t.B23.data()};
      for (size_t s = 0; s < n_ops; ++s) detail::Anisotropic_Arguments(n, W.Ops[s].U, betas, W.Tn_Arg.data() + s * na);
      detail::Exp(static_cast<int>(n_terms), W.Tn_Arg.data(), W.Tn.data());
    }

    const int* const first = t.All_Ops ? nullptr : t.First.data();
    const int* const last = t.Last.data();
    const int m_ops = static_cast<int>(n_ops);
    // The terms lie n_terms + 8 long, so a few atoms' groups of eight stay inside them.
    if (few && !first && !anisotropic) {
      detail::Sum_Operator_Terms_Of_Few_Atoms(m_ops, n, W.Cos_Phi.data(), W.Ar.data());
      if (sines) detail::Sum_Operator_Terms_Of_Few_Atoms(m_ops, n, W.Sin_Phi.data(), W.Br.data());
    } else {
      detail::Sum_Operator_Terms(m_ops, n, operators.Number.data(), first, last, anisotropic ? W.Tn.data() : nullptr,
                                 W.Cos_Phi.data(), W.Ar.data());
      if (sines)
        detail::Sum_Operator_Terms(m_ops, n, operators.Number.data(), first, last, anisotropic ? W.Tn.data() : nullptr,
                                   W.Sin_Phi.data(), W.Br.data());
    }
    if (!sines && run.N_Refined != 0)
      // Without sines B is zero; the slopes and derivatives below still read its sums.
      for (size_t j = 0; j < na; ++j) W.Br[j] = 0.0f;
    for (size_t s = 0; deriv && s < n_ops; ++s) {
      const Operator_Terms& ot = W.Ops[s];
      const int o = operators.Number[s];
      const float* const cs = W.Cos_Phi.data() + s * na;
      const float* const sn = W.Sin_Phi.data() + s * na;
      const float* const tn = anisotropic ? W.Tn.data() + s * na : nullptr;
      // Positions take the sine in A and the cosine in B, times h R; betas the other way round, times its products.
      const float row_factor[9] = {ot.Hr[0], ot.Hr[1], ot.Hr[2], ot.U[0], ot.U[1], ot.U[2], ot.U[3], ot.U[4], ot.U[5]};
      for (int r = 0; r < n_rows; ++r) {
        const bool position = r < 3;
        detail::Add_Terms(n, o, first, last, tn, position ? sn : cs, row_factor[r], W.RA[r].data());
        if (sines) detail::Add_Terms(n, o, first, last, tn, position ? cs : sn, row_factor[r], W.RB[r].data());
      }
    }
  }

  // The atoms' terms P = occ Tiso f and Q = occ Tiso f'', then the sums over the atoms: a = sum P Ar,
  // q = sum P Ai, e = sum Q Ar, d = sum Q Ai, then with sines p = sum P Br, b = sum P Bi, c = sum Q Br,
  // g = sum Q Bi.
  atom_terms(na, t, species, W.Odd.data(), tiso, W.P.data(), W.Q.data(), keep ? &W : nullptr);
  const float Ai = Object_Sum, Bi = Object_Sum;
  float a = 0.0f, q = 0.0f, e = 0.0f, d = 0.0f, p = 0.0f, b = 0.0f, c = 0.0f, g = 0.0f;
  if (large) {
    sum_atom_terms(nat, sines, Ai, Bi, a, q, e, d, p, b, c, g);
  } else {
    // Each sum a chain of additions in the atoms' order; the chains run side by side as the lanes of one vector,
    // each lane the plain product and sum.
    F4 sum_a = {};
    for (size_t j = 0; j < na; ++j) sum_a += F4{W.P[j], W.P[j], W.Q[j], W.Q[j]} * F4{W.Ar[j], Ai, W.Ar[j], Ai};
    a = sum_a[0], q = sum_a[1], e = sum_a[2], d = sum_a[3];
    if (sines) {
      F4 sum_b = {};
      for (size_t j = 0; j < na; ++j) sum_b += F4{W.P[j], W.P[j], W.Q[j], W.Q[j]} * F4{W.Br[j], Bi, W.Br[j], Bi};
      p = sum_b[0], b = sum_b[1], c = sum_b[2], g = sum_b[3];
    }
  }

  float A = a - b - c - d;
  float B = e - g + p + q;
  const float m = ph.Multiplicity_R;
  const float m2 = static_cast<float>(ph.Multiplicity);
  if (pp.Irf == 3 || pp.Irf == -4) {
    // Partial structure factors read with the reflections join the calculated sums.
    const float ap = m != 0.0f ? D::ASFA(refl, pattern) / m : 0.0f;
    const float bp = m != 0.0f ? D::BSFA(refl, pattern) / m : 0.0f;
    A += ap;
    a += ap;
    B += bp;
    e += bp;
  } else {
    D::ASFA(refl, pattern) = A * m;
    D::BSFA(refl, pattern) = B * m;
  }

  float S = a * a + b * b + c * c + d * d + e * e + g * g + p * p + q * q +
            2.0f * (b * c - g * p - a * d + q * e);

  Vardex_Structure_Factors::Keep_Phase_Angle(refl, pattern, phase, A, B);

  // Separate Friedel observations: the squared modulus of this reflection alone.
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(run.ipow) < 2;
  if (friedel_apart) S = A * A + B * B;
  f2 = S * m2;

  // The cell moves s2: the slope of f2 in s2 serves its derivatives, whether the structure is refined or not.
  V.dF2_dS2 = 0.0f;
  if (run.N_Refined != 0) {
    float sum = 0.0f;
    for (size_t j = 0; j < na; ++j) {
      const float Ar = W.Ar[j], Br = W.Br[j];
      if (!friedel_apart) {
        const float sp = a * Ar + b * Bi + p * Br + q * Ai;
        const float sq = e * Ar + g * Bi + c * Br + d * Ai;
        sum += sp * W.dP[j] + sq * W.dQ[j];
      } else {
        const float U = Ar - Bi, Vs = Br + Ai;
        sum += (A * U + B * Vs) * W.dP[j] + (B * U - A * Vs) * W.dQ[j];
      }
    }
    V.dF2_dS2 = 2.0f * m2 * sum;
  }

  if (!deriv) return;
  // The sums of derivative row r (x, y, z, then the betas) of atom j; the object rows are zero.
  const auto RAr = [](int r, size_t j) { return W.RA[r <= RD::atom::Z ? r - 1 : 3 + r - RD::atom::Beta_First][j]; };
  const auto RBr = [](int r, size_t j) { return W.RB[r <= RD::atom::Z ? r - 1 : 3 + r - RD::atom::Beta_First][j]; };
  const float RAi = Object_Sum, RBi = Object_Sum;
  for (size_t j = 0; j < na; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + static_cast<int>(j) + 1);
    const float P = W.P[j], Q = W.Q[j], Pf = W.Pf[j], Qf = W.Qf[j], Ar = W.Ar[j], Br = W.Br[j];
    auto add = [&](int slot, float value) {
      const int n = refined_number(at, slot);
      if (n > 0) {
        D::DERIV(n) += multiplier(at.Code(slot)) * value;
      } else if (moved && slot <= RD::atom::Z) {
        moved->Free_Derivative[slot - RD::atom::X][j] += value;
      }
    };
    if (!friedel_apart) {
      for (int r = RD::atom::X; r <= RD::atom::Z; ++r) {
        const float u = P * (-a * RAr(r, j) + b * RBi + p * RBr(r, j) - q * RAi) +
                        Q * (-e * RAr(r, j) + g * RBi + c * RBr(r, j) - d * RAi);
        add(r, 2.0f * Two_Pi_F * m2 * u);
      }
      const float sp = a * Ar + b * Bi + p * Br + q * Ai;
      const float sq = e * Ar + g * Bi + c * Br + d * Ai;
      add(RD::atom::Biso, -2.0f * s2 * m2 * (P * sp + Q * sq));
      // The finite form of the occupancy derivative holds at occ = 0 as well.
      add(RD::atom::Occ, 2.0f * m2 * (Pf * sp + Qf * sq));
      if (at.N_t > 1) {
        for (int r = RD::atom::Beta_First; r <= RD::atom::Beta_Last; ++r) {
          const float wt = r >= RD::atom::Beta12 ? 2.0f : 1.0f;
          const float u = P * (a * RAr(r, j) + b * RBi + p * RBr(r, j) + q * RAi) +
                          Q * (e * RAr(r, j) + g * RBi + c * RBr(r, j) + d * RAi);
          add(r, -2.0f * m2 * wt * u);
        }
      }
    } else {
      const float U = Ar - Bi, Vs = Br + Ai;
      for (int r = RD::atom::X; r <= RD::atom::Z; ++r) {
        const float ru = RAr(r, j) + RBi, rv = RBr(r, j) - RAi;
        add(r, 2.0f * Two_Pi_F * m2 * (-A * (P * ru + Q * rv) - B * (Q * ru - P * rv)));
      }
      add(RD::atom::Biso, 2.0f * s2 * m2 * (-A * (P * U - Q * Vs) - B * (Q * U + P * Vs)));
      add(RD::atom::Occ, 2.0f * m2 * (A * (Pf * U - Qf * Vs) + B * (Qf * U + Pf * Vs)));
      if (at.N_t > 1) {
        for (int r = RD::atom::Beta_First; r <= RD::atom::Beta_Last; ++r) {
          const float wt = r >= RD::atom::Beta12 ? 2.0f : 1.0f;
          const float ru = RAr(r, j) - RBi, rv = RBr(r, j) + RAi;
          add(r, 2.0f * m2 * wt * (-A * (P * ru - Q * rv) - B * (Q * ru + P * rv)));
        }
      }
    }
  }
}

}  // namespace

void Strf_Nuclear(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                  float s2, float& f2) {
  strf_nuclear<false>(pattern, refl, phase, nsym, nat, offset, cen, h, s2, f2);
}

void Strf_Nuclear_Closed_Forms(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                               const V3<float>& h, float s2, float& f2) {
  strf_nuclear<true>(pattern, refl, phase, nsym, nat, offset, cen, h, s2, f2);
}

}  // namespace Vardex_Nuclear_Structure_Factor
