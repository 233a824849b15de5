// Structure factor of a commensurately modulated phase, summed over its explicit supercell.
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "math/orvl_math_general.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_structure_factors.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Phase_Angle.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Modulated_Structure_Factor::Modulated_Structure_Factor_Access {
  static constexpr Modulated_Structure_Factor_Variables& Values = Modulated_Structure_Factor_Store::Values;
};
namespace {
auto& V = Vardex_Modulated_Structure_Factor::Modulated_Structure_Factor_Access::Values;
}

namespace Vardex_Modulated_Structure_Factor {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Two_Pi_F;

void Reset_Modulated_Structure_Factor_Variables() { V = Modulated_Structure_Factor_Variables{}; }
void Clear_Modulated_Ready() { V.Modulated_Ready.fill(0); }

namespace {

constexpr int Max_Denominator = 1000;
constexpr float Denominator_Tolerance = 1.0e-3f;
// Above this many stored values the images are formed again at every call instead of kept.
constexpr size_t Max_Kept_Values = size_t{1} << 23;

// A propagation vector carries a displacement wave when some term of an atom of the phase names it.
bool wave_vector(int phase, int iv) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  for (int a = 1; a <= ph.Nat && offset + a <= D::NATS; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    for (int j = 1; j <= std::min(at.N_Terms, RD::atom::Wave_Max_Terms); ++j)
      if (at.Dep(j) != 0 && at.Dvek(j) == iv) return true;
  }
  return false;
}

int denominator(float k) {
  if (MG::zbelongn(k)) return 1;
  const float a = std::fabs(k);
  for (int g = 1; g <= Max_Denominator; ++g) {
    const float x = static_cast<float>(g) * a;
    if (std::fabs(x - std::round(x)) < Denominator_Tolerance) return g;
  }
  return 0;
}

// Signed rotation n of the table as a matrix; the identity for 0.
vx::rt::M3<int> table_rotation(int n) {
  vx::rt::M3<int> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int a = std::abs(n);
  if (a < 1 || a > 36) return m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = (n < 0 ? -1 : 1) * CS::Standard_Rotations(a, i, j);
  return m;
}

// The images of the phase's atoms: per atom, operator and cell the position R r + t + L + the waves'
// displacement there, then per term of the atom the cosine and sine of its phase in that cell.
struct Image_Table {
  int Phase = 0, Pattern = 0;
  std::vector<float> Key;  // every input the images depend on, as last made
  V3<int> N{1, 1, 1};
  int Cells = 1, Nsym = 0, Nat = 0;
  std::vector<size_t> Base;    // first value of each atom
  std::vector<int> Stride;     // values per operator and cell of each atom: 3 + 2 terms
  std::vector<float> Values;   // empty when formed per call
  bool Kept = false;
};
Image_Table Table;

struct Atom_Terms {
  int N = 0;
  int Dep[RD::atom::Wave_Max_Terms] = {}, Dvek[RD::atom::Wave_Max_Terms] = {};
};

Atom_Terms terms_of(const RD::Control_Atom_Record& at, int depmat, int nvk) {
  Atom_Terms t;
  t.N = std::clamp(at.N_Terms, 0, RD::atom::Wave_Max_Terms);
  for (int j = 1; j <= t.N; ++j) {
    // The reader refuses numbers outside the tables; a term that still names none moves nothing.
    const bool valid = at.Dep(j) >= 1 && at.Dep(j) <= depmat && at.Dvek(j) >= 1 && at.Dvek(j) <= nvk;
    t.Dep[j - 1] = valid ? at.Dep(j) : 0;
    t.Dvek[j - 1] = at.Dvek(j);
  }
  return t;
}

void make_key(int pattern, int phase, int nsym, int nat, int offset, std::vector<float>& key) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  key.clear();
  const auto put_int = [&](int v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    key.push_back(f);
  };
  put_int(nsym);
  put_int(nat);
  put_int(offset);
  put_int(ph.DepMat);
  put_int(ph.Nvk);
  for (int c = 1; c <= 3; ++c) key.push_back(pp.Cell(c));
  for (int s = 1; s <= nsym; ++s) {
    put_int(ph.Op(s).Rot);
    for (int c = 1; c <= 3; ++c) key.push_back(ph.Op(s).Tr(c));
    for (int d = 1; d <= ph.DepMat; ++d) {
      put_int(ph.DepM(d, s).Rot);
      key.push_back(ph.DepM(d, s).Ph);
    }
  }
  for (int i = 1; i <= std::min(ph.Nvk, D::N_EQ); ++i)
    for (int c = 1; c <= 3; ++c) key.push_back(RD::Restraints(phase).Kvec(i).K(c));
  for (int a = 1; a <= nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    key.insert(key.end(), at.Val.data(), at.Val.data() + D::NAT_P);
    put_int(at.N_Terms);
    for (int j = 1; j <= RD::atom::Wave_Max_Terms; ++j) {
      put_int(at.Dep(j));
      put_int(at.Dvek(j));
    }
  }
}

// Position and term phases of atom a's image under operator s in cell L, into out (3 + 2 terms values).
void form_image(int pattern, int phase, int row, int s, const V3<int>& L, float* out) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Control_Atom_Record& at = RD::Atoms(row);
  const Atom_Terms t = terms_of(at, ph.DepMat, ph.Nvk);
  float r[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
  float p[3] = {r[0], r[1], r[2]};
  if (s > 1) {
    const vx::rt::M3<int> R = table_rotation(ph.Op(s).Rot);
    for (int i = 1; i <= 3; ++i) {
      float x = ph.Op(s).Tr(i);
      for (int l = 1; l <= 3; ++l) x += static_cast<float>(R(i, l)) * r[l - 1];
      p[i - 1] = x;
    }
  }
  for (int i = 0; i < 3; ++i) p[i] += static_cast<float>(L(i + 1));
  for (int j = 1; j <= t.N; ++j) {
    float cs = 0.0f, sn = 0.0f;
    const int d = t.Dep[j - 1];
    if (d != 0) {
      const V3<float> k{RD::Restraints(phase).Kvec(t.Dvek[j - 1]).K(1), RD::Restraints(phase).Kvec(t.Dvek[j - 1]).K(2),
                        RD::Restraints(phase).Kvec(t.Dvek[j - 1]).K(3)};
      const float psi = Two_Pi_F * (k(1) * static_cast<float>(L(1)) + k(2) * static_cast<float>(L(2)) +
                                    k(3) * static_cast<float>(L(3)));
      const float phi = Two_Pi_F * (at.Val(RD::atom::Wave(j, 7)) + ph.DepM(d, s).Ph);
      cs = std::cos(phi + psi);
      sn = std::sin(phi + psi);
      const vx::rt::M3<int> Dm = s > 1 ? table_rotation(ph.DepM(d, s).Rot) : table_rotation(0);
      float u[3];
      for (int l = 1; l <= 3; ++l)
        u[l - 1] = (at.Val(RD::atom::Wave(j, l)) * cs + at.Val(RD::atom::Wave(j, l + 3)) * sn) / pp.Cell(l);
      for (int i = 1; i <= 3; ++i)
        for (int l = 1; l <= 3; ++l) p[i - 1] += static_cast<float>(Dm(i, l)) * u[l - 1];
    }
    out[3 + 2 * (j - 1)] = cs;
    out[4 + 2 * (j - 1)] = sn;
  }
  for (int i = 0; i < 3; ++i) out[i] = p[i];
}

V3<int> cell_of(const V3<int>& N, int c) {
  // l1 outermost, l3 innermost.
  return {c / (N(2) * N(3)), (c / N(3)) % N(2), c % N(3)};
}

const Image_Table& image_table(int pattern, int phase, int nsym, int nat, int offset) {
  Image_Table& t = Table;
  static std::vector<float> key;
  make_key(pattern, phase, nsym, nat, offset, key);
  if (V.Modulated_Ready(phase) == 1 && t.Phase == phase && t.Pattern == pattern && key == t.Key) return t;
  t.Phase = phase;
  t.Pattern = pattern;
  t.Key = key;
  t.Nsym = nsym;
  t.Nat = nat;
  std::string why;
  // The set-up refuses a phase without a supercell; one cell stands in for a call that comes before it.
  if (!Supercell(phase, t.N, &why)) t.N = V3<int>{1, 1, 1};
  t.Cells = t.N(1) * t.N(2) * t.N(3);
  t.Base.assign(static_cast<size_t>(nat), 0);
  t.Stride.assign(static_cast<size_t>(nat), 3);
  size_t total = 0;
  for (int a = 0; a < nat; ++a) {
    const Atom_Terms at = terms_of(RD::Atoms(offset + a + 1), RD::Phase(phase).DepMat, RD::Phase(phase).Nvk);
    t.Stride[static_cast<size_t>(a)] = 3 + 2 * at.N;
    t.Base[static_cast<size_t>(a)] = total;
    total += static_cast<size_t>(t.Stride[static_cast<size_t>(a)]) * static_cast<size_t>(nsym) *
             static_cast<size_t>(t.Cells);
  }
  t.Kept = total <= Max_Kept_Values;
  t.Values.clear();
  if (t.Kept) {
    t.Values.resize(total);
    for (int a = 0; a < nat; ++a) {
      const size_t st = static_cast<size_t>(t.Stride[static_cast<size_t>(a)]);
      for (int s = 1; s <= nsym; ++s)
        for (int c = 0; c < t.Cells; ++c)
          form_image(pattern, phase, offset + a + 1, s, cell_of(t.N, c),
                     t.Values.data() + t.Base[static_cast<size_t>(a)] +
                         st * (static_cast<size_t>(s - 1) * static_cast<size_t>(t.Cells) + static_cast<size_t>(c)));
    }
  }
  V.Modulated_Ready(phase) = 1;
  return t;
}

struct Factor {
  float f = 1.0f, fpp = 0.0f;
};

// Scattering factor of species k in the pattern at s2; no species (0) scatters with f = 1 and no f''.
Factor species_factor(int pattern, int phase, int k, float s2) {
  Factor r;
  if (k <= 0) return r;
  r.fpp = SD::Species_Fpp(k, pattern);
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0) {
    float fi = 1.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    r.f = fi + SD::Species_Fp(k, pattern);
    return r;
  }
  float f = SD::Species_Coef(9, k, pattern);
  for (int i = 0; i < 4; ++i)
    f += SD::Species_Coef(2 * i + 1, k, pattern) * std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
  f += SD::Species_Fp(k, pattern);
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4) f = (SD::Species_Coef(11, k, pattern) - f) * 0.023934f / s2;
  r.f = f;
  return r;
}

// A refined atom phase (column 12) keeps only its fractional part, sign kept: whole turns move nothing, and the
// value written back to the control file stays within (-1, 1).
void reduce_refined_phases(int offset, int nat) {
  for (int a = 1; a <= nat; ++a) {
    RD::Control_Atom_Record& at = Vardex_Run_Data::Structure_Factor_Writes::Atoms(offset + a);
    if (at.Num(RD::atom::MagPh) == 0) continue;
    float& v = at.Val(RD::atom::MagPh);
    v -= std::trunc(v);
  }
}

int refined_number(const RD::Control_Atom_Record& at, int col) {
  const int n = at.Num(col);
  if (n <= 0 || n > RD::Run.N_Refined || !D::DERIV.allocated() || n > D::DERIV.ubound() || n < D::DERIV.lbound())
    return 0;
  return n;
}

}  // namespace

bool Supercell(int phase, V3<int>& n, std::string* why) {
  n = V3<int>{1, 1, 1};
  if (phase < 1 || phase > D::NPHT) return true;
  const RD::Phase_Record& ph = RD::Phase(phase);
  for (int i = 1; i <= std::min(ph.Nvk, D::N_EQ); ++i) {
    if (!wave_vector(phase, i)) continue;
    for (int c = 1; c <= 3; ++c) {
      const float k = RD::Restraints(phase).Kvec(i).K(c);
      const int q = denominator(k);
      if (q == 0) {
        if (why != nullptr)
          *why = "component " + std::to_string(c) + " of propagation vector " + std::to_string(i) + " of phase " +
                 std::to_string(phase);
        return false;
      }
      n(c) = std::lcm(n(c), q);
      if (n(c) > Max_Denominator) {
        if (why != nullptr) *why = "axis " + std::to_string(c) + " of phase " + std::to_string(phase);
        return false;
      }
    }
  }
  return true;
}

void Strf_Modulated(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                    float s2, float& f2) {
  f2 = 0.0f;
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  nsym = std::clamp(nsym, 0, D::N_EQ);
  const bool centric = cen == 2;
  const bool deriv = Vardex_Nuclear_Structure_Factor::detail::Structure_Derivatives(phase);

  if (V.Modulated_Ready(phase) != 1) reduce_refined_phases(offset, nat);
  const Image_Table& t = image_table(pattern, phase, nsym, nat, offset);
  const int cells = t.Cells;
  const float inv_n = 1.0f / static_cast<float>(cells);

  // Per operator: h R_s and, per shift matrix, h D(s, d) divided by the cell lengths (the waves are in Angstrom).
  std::vector<float> hs(static_cast<size_t>(3 * nsym));
  std::vector<float> gd(static_cast<size_t>(3 * nsym * (ph.DepMat + 1)), 0.0f);
  for (int s = 1; s <= nsym; ++s) {
    const vx::rt::M3<int> R = s > 1 ? table_rotation(ph.Op(s).Rot) : table_rotation(0);
    for (int l = 1; l <= 3; ++l) {
      float x = 0.0f;
      for (int i = 1; i <= 3; ++i) x += h(i) * static_cast<float>(R(i, l));
      hs[static_cast<size_t>(3 * (s - 1) + l - 1)] = x;
    }
    for (int d = 1; d <= ph.DepMat; ++d) {
      const vx::rt::M3<int> Dm = s > 1 ? table_rotation(ph.DepM(d, s).Rot) : table_rotation(0);
      for (int l = 1; l <= 3; ++l) {
        float x = 0.0f;
        for (int i = 1; i <= 3; ++i) x += h(i) * static_cast<float>(Dm(i, l));
        gd[static_cast<size_t>(3 * ((s - 1) * (ph.DepMat + 1) + d) + l - 1)] = x / pp.Cell(l);
      }
    }
  }

  // A form-factor object scatters with its own complex factor g_s at each operator (its columns from 19 on are
  // its parameters, not waves): its real and imaginary parts take sums and rows of their own, and f = f'' = 1.
  struct Atom_Sums {
    float Sc = 0.0f, Ss = 0.0f, w_r = 0.0f, w_i = 0.0f, f = 0.0f, fpp = 0.0f, T = 0.0f;
    float Sci = 0.0f, Ssi = 0.0f;  // the object's imaginary sums
    bool Object = false;
    std::vector<int> Col, Num;
    std::vector<float> C, S;    // derivative rows, one entry per refined column
    std::vector<float> Ci, Si;  // the object's imaginary rows
  };
  std::vector<Atom_Sums> sums(static_cast<size_t>(nat));
  std::vector<float> scratch(static_cast<size_t>(3 + 2 * RD::atom::Wave_Max_Terms));
  std::vector<float> dtheta;
  std::vector<float> c_op, s_op;  // an object's rows of one operator, before its factor

  float Ar = 0.0f, Br = 0.0f, Ai = 0.0f, Bi = 0.0f;
  for (int a = 0; a < nat; ++a) {
    const int row = offset + a + 1;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const Atom_Terms terms = terms_of(at, ph.DepMat, ph.Nvk);
    Atom_Sums& A = sums[static_cast<size_t>(a)];
    const int species = SD::Atom_Species(row, pattern);
    const Factor fac = species_factor(pattern, phase, species, s2);
    A.Object = species < 0;
    A.f = A.Object ? 1.0f : fac.f;
    A.fpp = A.Object ? 1.0f : fac.fpp;
    A.T = std::exp(-at.Val(RD::atom::Biso) * s2);
    if (deriv) {
      const auto want = [&](int col) {
        const int n = refined_number(at, col);
        if (n == 0) return;
        A.Col.push_back(col);
        A.Num.push_back(n);
      };
      for (int col = RD::atom::X; col <= RD::atom::Z; ++col) want(col);
      if (A.Object) {
        for (int col = RD::atom::Form_First; col <= Vardex_Dimensions::NAT_P; ++col) want(col);
      } else {
        for (int j = 1; j <= terms.N; ++j)
          for (int v = 1; v <= RD::atom::Wave_Values; ++v) want(RD::atom::Wave(j, v));
      }
      for (int col = RD::atom::Beta_First; col <= RD::atom::Beta_Last; ++col) want(col);
      A.C.assign(A.Col.size(), 0.0f);
      A.S.assign(A.Col.size(), 0.0f);
      if (A.Object) {
        A.Ci.assign(A.Col.size(), 0.0f);
        A.Si.assign(A.Col.size(), 0.0f);
      }
    }
    const size_t np = A.Col.size();
    dtheta.assign(np, 0.0f);
    const size_t st = static_cast<size_t>(t.Stride[static_cast<size_t>(a)]);
    const float b[6] = {at.Val(RD::atom::Beta11), at.Val(RD::atom::Beta22), at.Val(RD::atom::Beta33),
                        at.Val(RD::atom::Beta12), at.Val(RD::atom::Beta13), at.Val(RD::atom::Beta23)};
    for (int s = 1; s <= nsym; ++s) {
      const float* u = hs.data() + 3 * (s - 1);
      const float hh[6] = {u[0] * u[0], u[1] * u[1], u[2] * u[2], u[0] * u[1], u[0] * u[2], u[1] * u[2]};
      const float Ts = std::exp(-(hh[0] * b[0] + hh[1] * b[1] + hh[2] * b[2] +
                                  2.0f * (hh[3] * b[3] + hh[4] * b[4] + hh[5] * b[5])));
      const float wt = Ts * inv_n;
      float sc_s = 0.0f, ss_s = 0.0f;
      // The object's factor at this operator's indices, with its slopes in the object's parameters.
      float gr = 1.0f, gi = 0.0f;
      vx::rt::FVec<float, 64> dgr{}, dgi{};
      if (A.Object) {
        const V3<float> hu{u[0], u[1], u[2]};
        const bool rows = np > 0;
        if (vx::rt::same(at.Typ.view(), "SASH"))
          Vardex_Form_Factor::Object_Form_Factor(pattern, phase, species, row, s2, hu, gr, gi, rows ? &dgr : nullptr,
                                                 rows ? &dgi : nullptr);
        else
          Vardex_Form_Factor::Form_Factor_Option(pattern, phase, species, row, s2, hu, gr, gi, rows ? &dgr : nullptr,
                                                 rows ? &dgi : nullptr);
        c_op.assign(np, 0.0f);
        s_op.assign(np, 0.0f);
      }
      float* const c_row = A.Object ? c_op.data() : A.C.data();
      float* const s_row = A.Object ? s_op.data() : A.S.data();
      for (int c = 0; c < cells; ++c) {
        const float* img;
        if (t.Kept) {
          img = t.Values.data() + t.Base[static_cast<size_t>(a)] +
                st * (static_cast<size_t>(s - 1) * static_cast<size_t>(cells) + static_cast<size_t>(c));
        } else {
          form_image(pattern, phase, row, s, cell_of(t.N, c), scratch.data());
          img = scratch.data();
        }
        const float theta = Two_Pi_F * (h(1) * img[0] + h(2) * img[1] + h(3) * img[2]);
        const float co = std::cos(theta), si = std::sin(theta);
        // The image under the centre at the origin has the opposite phase: the pair adds cosines, cancels sines.
        sc_s += wt * co;
        if (!centric) ss_s += wt * si;
        if (np == 0) continue;
        for (size_t q = 0; q < np; ++q) {
          const int col = A.Col[q];
          float d = 0.0f;
          if (col <= RD::atom::Z) {
            d = Two_Pi_F * u[col - RD::atom::X];
          } else if (col >= RD::atom::Form_First && !A.Object) {
            const int j = (col - RD::atom::Form_First) / RD::atom::Wave_Values + 1;
            const int v = col - RD::atom::Wave(j, 1) + 1;
            const int dep = terms.Dep[j - 1];
            if (dep == 0) continue;
            const float* g = gd.data() + 3 * ((s - 1) * (ph.DepMat + 1) + dep);
            const float cs = img[3 + 2 * (j - 1)], sn = img[4 + 2 * (j - 1)];
            if (v <= 3) {
              d = Two_Pi_F * g[v - 1] * cs;
            } else if (v <= 6) {
              d = Two_Pi_F * g[v - 4] * sn;
            } else {
              float gu = 0.0f, gv = 0.0f;
              for (int l = 1; l <= 3; ++l) {
                gu += g[l - 1] * at.Val(RD::atom::Wave(j, l));
                gv += g[l - 1] * at.Val(RD::atom::Wave(j, l + 3));
              }
              d = Two_Pi_F * Two_Pi_F * (gv * cs - gu * sn);
            }
          } else {
            continue;  // betas and an object's parameters: factors of the operator's sums, below
          }
          if (!centric) c_row[q] += wt * d * co;
          s_row[q] += wt * d * si;
        }
      }
      if (!A.Object) {
        A.Sc += sc_s;
        A.Ss += ss_s;
        for (size_t q = 0; q < np; ++q) {
          const int col = A.Col[q];
          if (col < RD::atom::Beta_First || col > RD::atom::Beta_Last) continue;
          const float x = hh[col - RD::atom::Beta_First];
          A.C[q] += x * sc_s;
          A.S[q] += x * ss_s;
        }
        continue;
      }
      A.Sc += gr * sc_s;
      A.Ss += gr * ss_s;
      A.Sci += gi * sc_s;
      A.Ssi += gi * ss_s;
      for (size_t q = 0; q < np; ++q) {
        const int col = A.Col[q];
        if (col >= RD::atom::Beta_First && col <= RD::atom::Beta_Last) {
          const float x = hh[col - RD::atom::Beta_First];
          A.C[q] += x * gr * sc_s;
          A.S[q] += x * gr * ss_s;
          A.Ci[q] += x * gi * sc_s;
          A.Si[q] += x * gi * ss_s;
        } else if (col >= RD::atom::Form_First) {
          A.C[q] += dgr(col) * sc_s;
          A.S[q] += dgr(col) * ss_s;
          A.Ci[q] += dgi(col) * sc_s;
          A.Si[q] += dgi(col) * ss_s;
        } else {
          A.C[q] += gr * c_op[q];
          A.S[q] += gr * s_op[q];
          A.Ci[q] += gi * c_op[q];
          A.Si[q] += gi * s_op[q];
        }
      }
    }
    const float occ = at.Val(RD::atom::Occ);
    A.w_r = 2.0f * A.f * occ * A.T;
    A.w_i = 2.0f * A.fpp * occ * A.T;
    Ar += A.f * occ * A.T * A.Sc;
    Br += A.f * occ * A.T * A.Ss;
    Ai += A.fpp * occ * A.T * (A.Object ? A.Sci : A.Sc);
    Bi += A.fpp * occ * A.T * (A.Object ? A.Ssi : A.Ss);
  }

  const float m = ph.Multiplicity_R;
  const float m2 = static_cast<float>(ph.Multiplicity);
  if (pp.Irf == 3 || pp.Irf == -4) {
    // Partial structure factors read with the reflections join the calculated sums.
    if (m != 0.0f) {
      Ar += D::ASFA(refl, pattern) / m;
      Br += D::BSFA(refl, pattern) / m;
    }
  } else {
    D::ASFA(refl, pattern) = (Ar - Bi) * m;
    D::BSFA(refl, pattern) = (Br + Ai) * m;
  }
  // Integrated intensities measured for each Friedel mate apart: |F(h)|^2 of this reflection alone, the mean of the
  // mates plus 2 (Ai Br - Bi Ar).
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(RD::Run.ipow) < 2;
  const float U = Ar - Bi, W = Br + Ai;  // F(h) = U + i W
  f2 = (friedel_apart ? U * U + W * W : Ar * Ar + Br * Br + Ai * Ai + Bi * Bi) * m2;
  Vardex_Structure_Factors::Keep_Phase_Angle(refl, pattern, phase, U, W);
  if (!deriv) return;

  // The slope of f2 from those of the four partial sums.
  const auto slope = [&](float dAr, float dBr, float dAi, float dBi) {
    if (friedel_apart) return 2.0f * (U * (dAr - dBi) + W * (dBr + dAi));
    return 2.0f * (Ar * dAr + Br * dBr + Ai * dAi + Bi * dBi);
  };
  for (int a = 0; a < nat; ++a) {
    const int row = offset + a + 1;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    const Atom_Sums& A = sums[static_cast<size_t>(a)];
    const auto add = [&](int col, float v) {
      const int n = refined_number(at, col);
      if (n != 0) D::DERIV(n) += multiplier(at.Code(col)) * v * m2;
    };
    // The real and imaginary scattering weights of the atom: f Occ T and f'' Occ T.
    const float wr = 0.5f * A.w_r, wi = 0.5f * A.w_i;
    // The imaginary part scatters from the real sums, but for an object, whose factor has its own.
    const float Sci = A.Object ? A.Sci : A.Sc, Ssi = A.Object ? A.Ssi : A.Ss;
    for (size_t q = 0; q < A.Col.size(); ++q) {
      const int col = A.Col[q];
      const float C = A.C[q], S = A.S[q];
      const float Ci = A.Object ? A.Ci[q] : C, Si = A.Object ? A.Si[q] : S;
      if (col >= RD::atom::Beta_First && col <= RD::atom::Beta_Last) {
        // The anisotropic factor scales every operator's sums: Sc falls by C and Ss by S per unit of beta.
        const float v = slope(-wr * C, -wr * S, -wi * Ci, -wi * Si);
        add(col, col >= RD::atom::Beta12 ? 2.0f * v : v);
      } else if (A.Object && col >= RD::atom::Form_First) {
        // The object's parameters move its factor, and with it the sums, by the rows themselves.
        add(col, slope(wr * C, wr * S, wi * Ci, wi * Si));
      } else {
        // A phase shift turns the sums: Sc falls by S and Ss rises by C.
        add(col, slope(-wr * S, wr * C, -wi * Si, wi * Ci));
      }
    }
    add(RD::atom::Biso, -s2 * slope(wr * A.Sc, wr * A.Ss, wi * Sci, wi * Ssi));
    const float fr = A.f * A.T, fi = A.fpp * A.T;  // the weights without the occupancy
    add(RD::atom::Occ, slope(fr * A.Sc, fr * A.Ss, fi * Sci, fi * Ssi));
  }
}

}  // namespace Vardex_Modulated_Structure_Factor
