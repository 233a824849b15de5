// The incremental cost of a nuclear phase: each atom's sums per reflection kept between the trial moves, so that a
// move recomputes only the atoms whose values it changed, and a rejected move, once undone, takes the sums back.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FS = Vardex_Fast_Structure_Factor;
namespace VR = Vardex_Reflections;

using vx::rt::M3;
using vx::rt::V3;

namespace {

// What an atom's sums depend on besides the tables of the phase: x, y, z, B, occupancy and the six betas.
constexpr int Key_Size = 11;
using Atom_Key = std::array<float, Key_Size>;

Atom_Key atom_key(int n) {
  const RD::Control_Atom_Record& at = RD::Atoms(n);
  Atom_Key k{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z), at.Val(RD::atom::Biso),
             at.Val(RD::atom::Occ)};
  for (int b = 0; b < 6; ++b) k[static_cast<size_t>(5 + b)] = at.Val(RD::atom::Beta_First + b);
  return k;
}

// Bit for bit: a value that compares equal but has other bits (0 and -0) is taken as changed.
bool same_key(const Atom_Key& a, const Atom_Key& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * Key_Size) == 0;
}

int differences(const Atom_Key& a, const Atom_Key& b) {
  int n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += std::memcmp(&a[k], &b[k], sizeof(float)) != 0;
  return n;
}

bool same_metric(const M3<float>& a, const M3<float>& b) {
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      if (std::memcmp(&a(r, c), &b(r, c), sizeof(float)) != 0) return false;
  return true;
}

}  // namespace

// One atom's sums at every reflection of the range, and the values they were computed from.
struct Incremental_Cache {
  struct Sums {
    bool Valid = false;
    Atom_Key Key{};
    std::vector<FS::Nuclear_Atom_Parts> Parts;  // by reflection, r_hi first
  };
  int Pattern = 0, Phase = 0, Offset = 0, R_Hi = 0, R_Lo = 0;
  int Nat = 0, Nsym = 0, Cen = 0;
  bool Built = false;
  M3<float> Metric{};
  std::vector<int> Kvec_Used;            // the propagation vectors the range's satellites take
  std::vector<std::array<float, 3>> Kvec_Values;
  // Per reflection, r_hi first: h, s2 and the operators applied to h (Ops(t) * Nsym entries of Hp and Ht).
  std::vector<V3<float>> H;
  std::vector<float> S2;
  std::vector<int> Ops;
  std::vector<float> Hp, Ht;
  // Per atom: the sums in use (Current) and the ones before them, which an undone move takes back.
  std::vector<std::array<Sums, 2>> Atoms;
  std::vector<int> Current;
  Incremental_Counts Counts;

  int nref() const { return R_Hi - R_Lo + 1; }

  // The reflections' part: what depends only on h and the cell.
  void build(const M3<float>& q) {
    const int n = nref();
    Metric = q;
    H.assign(static_cast<size_t>(n), V3<float>{});
    S2.assign(static_cast<size_t>(n), 0.0f);
    Ops.assign(static_cast<size_t>(n), 0);
    const size_t width = static_cast<size_t>(std::max(Nsym, 0)) * 3;
    Hp.assign(static_cast<size_t>(n) * width, 0.0f);
    Ht.assign(static_cast<size_t>(n) * width, 0.0f);
    Kvec_Used.clear();
    thread_local FS::Reflection_Operators ops;
    for (int t = 0; t < n; ++t) {
      const int j = R_Hi - t;
      const int v = D::IHKL(j, Pattern);
      if (v >= 1 && v <= Vardex_Dimensions::N_EQ && std::find(Kvec_Used.begin(), Kvec_Used.end(), v) == Kvec_Used.end())
        Kvec_Used.push_back(v);
      const V3<float> h = detail::Scattering_Vector(Pattern, Phase, j);
      H[static_cast<size_t>(t)] = h;
      S2[static_cast<size_t>(t)] = detail::S_Squared(q, h);
      FS::Prepare_Reflection_Operators(Phase, Nsym, h, ops);
      Ops[static_cast<size_t>(t)] = ops.Count;
      for (int i = 0; i < ops.Count; ++i)
        for (int c = 0; c < 3; ++c) {
          Hp[static_cast<size_t>(t) * width + static_cast<size_t>(i) * 3 + static_cast<size_t>(c)] = ops.Hp[i][c];
          Ht[static_cast<size_t>(t) * width + static_cast<size_t>(i) * 3 + static_cast<size_t>(c)] = ops.Ht[i][c];
        }
    }
    Kvec_Values = kvec_values();
    Atoms.assign(static_cast<size_t>(Nat), {});
    Current.assign(static_cast<size_t>(Nat), 0);
    Built = true;
  }

  std::vector<std::array<float, 3>> kvec_values() const {
    std::vector<std::array<float, 3>> k;
    for (int v : Kvec_Used) {
      const RD::Propagation_Vector& p = RD::Restraints(Phase).Kvec(v);
      k.push_back({p.K(1), p.K(2), p.K(3)});
    }
    return k;
  }

  // The sums of atom a (1..Nat) at every reflection, with the kernel's own operations.
  void compute(int a, Sums& s, const Atom_Key& key) {
    const int n = nref();
    const int atom = Offset + a;
    const size_t width = static_cast<size_t>(std::max(Nsym, 0)) * 3;
    thread_local FS::Reflection_Operators ops;
    const float x[3] = {key[0], key[1], key[2]};
    const bool sines = Cen == 1;
    s.Parts.resize(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
      ops.Count = Ops[static_cast<size_t>(t)];
      for (int i = 0; i < ops.Count; ++i)
        for (int c = 0; c < 3; ++c) {
          ops.Hp[i][c] = Hp[static_cast<size_t>(t) * width + static_cast<size_t>(i) * 3 + static_cast<size_t>(c)];
          ops.Ht[i][c] = Ht[static_cast<size_t>(t) * width + static_cast<size_t>(i) * 3 + static_cast<size_t>(c)];
        }
      const int row = t * Nat + a;
      const float f = row >= D::VAR.lbound(1) && row <= D::VAR.ubound(1) ? D::VAR(row, 1) : 0.0f;
      const float s2 = S2[static_cast<size_t>(t)];
      s.Parts[static_cast<size_t>(t)] = FS::Nuclear_Atom_Sums(ops, Pattern, atom, x, f, s2, sines);
    }
    s.Key = key;
    s.Valid = true;
    ++Counts.Computed;
  }

  // Whether the sums s are nearer to the values key than t (an invalid slot is the farthest; a tie keeps s).
  static bool nearer(const Sums& s, const Sums& t, const Atom_Key& key) {
    if (!s.Valid) return false;
    if (!t.Valid) return true;
    return differences(s.Key, key) <= differences(t.Key, key);
  }

  // Brings every atom's sums to the model's current values.
  void update(const M3<float>& q) {
    if (!Built || !same_metric(q, Metric) || kvec_values() != Kvec_Values) build(q);
    for (int a = 1; a <= Nat; ++a) {
      const Atom_Key key = atom_key(Offset + a);
      std::array<Sums, 2>& slots = Atoms[static_cast<size_t>(a - 1)];
      int& cur = Current[static_cast<size_t>(a - 1)];
      if (slots[static_cast<size_t>(cur)].Valid && same_key(slots[static_cast<size_t>(cur)].Key, key)) {
        ++Counts.Reused;
        continue;
      }
      const int other = 1 - cur;
      Sums& o = slots[static_cast<size_t>(other)];
      if (o.Valid && same_key(o.Key, key)) {
        ++Counts.Restored;
        cur = other;
        continue;
      }
      // New values: the slot nearer to them (fewer values apart) is most likely the state this move started from,
      // which an undo brings back; the other one is overwritten. After a rejected move of the atom that slot is the
      // accepted state, not the rejected trial.
      const int keep = nearer(slots[static_cast<size_t>(cur)], o, key) ? cur : other;
      const int fill = 1 - keep;
      compute(a, slots[static_cast<size_t>(fill)], key);
      cur = fill;
    }
  }

  // F2 of reflection j from the atoms' sums, added in the kernel's order.
  float f2(int j) const {
    const size_t t = static_cast<size_t>(R_Hi - j);
    const bool sines = Cen == 1;
    float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
    for (int a = 0; a < Nat; ++a) {
      const FS::Nuclear_Atom_Parts& p =
          Atoms[static_cast<size_t>(a)][static_cast<size_t>(Current[static_cast<size_t>(a)])].Parts[t];
      A += p.A;
      A2 += p.A2;
      if (sines) {
        B += p.B;
        B2 += p.B2;
      }
    }
    return FS::Nuclear_Intensity(Pattern, j, Phase, A, B, A2, B2);
  }
};

Incremental_Cost_Scope::Incremental_Cost_Scope(int pattern, int phase, int offset, int r_hi, int r_lo)
    : cache_(std::make_unique<Incremental_Cache>()), previous_(V.Incremental) {
  Incremental_Cache& c = *cache_;
  c.Pattern = pattern;
  c.Phase = phase;
  c.Offset = offset;
  c.R_Hi = r_hi;
  c.R_Lo = r_lo;
  V.Incremental = cache_.get();
}

Incremental_Cost_Scope::~Incremental_Cost_Scope() {
  if (V.Incremental == cache_.get()) V.Incremental = previous_;
}

Incremental_Counts Incremental_Cost_Scope::Counts() const { return cache_->Counts; }

namespace detail {

Incremental_Cache* Incremental_Begin(int pattern, int phase, int offset, int r_hi, int r_lo, const M3<float>& q) {
  Incremental_Cache* c = V.Incremental;
  if (!c || c->Pattern != pattern || c->Phase != phase || c->Offset != offset || c->R_Hi != r_hi || c->R_Lo != r_lo)
    return nullptr;
  if (r_lo > r_hi || pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 ||
      phase > Vardex_Dimensions::NPHT)
    return nullptr;
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Nuclear phases only, with the kernel's own bounds; anything else is evaluated in full.
  if (ph.Jbt != 0 || offset < 0 || ph.Nat < 1 || offset + ph.Nat > Vardex_Dimensions::NATS) return nullptr;
  const int nsym = std::clamp(ph.Nsym, 0, Vardex_Dimensions::N_EQ);
  if (c->Built && (c->Nat != ph.Nat || c->Nsym != nsym || c->Cen != ph.Cen)) c->Built = false;
  c->Nat = ph.Nat;
  c->Nsym = nsym;
  c->Cen = ph.Cen;
  c->update(q);
  return c;
}

float Incremental_F2(const Incremental_Cache& c, int j) { return c.f2(j); }

const V3<float>& Incremental_H(const Incremental_Cache& c, int j) { return c.H[static_cast<size_t>(c.R_Hi - j)]; }

float Incremental_S2(const Incremental_Cache& c, int j) { return c.S2[static_cast<size_t>(c.R_Hi - j)]; }

}  // namespace detail

}  // namespace Vardex_Annealing
