// Structure factor, intensity and intensity derivatives of one reflection.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace ORVL_Structure_Factors {

namespace {

// Phases are first formed in cycles. The product with this constant is done in double and then
// narrowed, so the factor itself adds no single-precision error.
constexpr double Two_Pi = 6.283185307179586;

// Per-atom sums of one call.
struct Atom_Sums {
  // Sums over the operators, before any scattering factor is applied: a and b hold the cosine and
  // sine parts, s and c the sine and cosine parts weighted by one index, d and e the cosine and
  // sine parts weighted by a product of two indices. The weighted ones serve the position and
  // tensor derivatives.
  float a = 0.0f, b = 0.0f;
  float s[3] = {}, c[3] = {};
  float d[6] = {}, e[6] = {};  // pairs 11, 22, 33, 12, 13, 23
};

// Pair p stands for tensor element p + 1, so this order must stay that of Displacement_Tensor. For
// p = 3 the pair is (0,1), the product h*k that goes with bt(4) in the exponent.
constexpr int Pair_I[6] = {0, 1, 2, 0, 0, 1};
constexpr int Pair_J[6] = {0, 1, 2, 1, 2, 2};

// Lets evaluate run the same arithmetic whether the rotated indices are worked out from the group
// or read from tables. Operators are numbered from 1.
struct Reflection_Source {
  // Rotated indices and h.t of operator k.
  virtual V3<int> hr(int k) const = 0;
  virtual float htr(int k) const = 0;
  virtual ~Reflection_Source() = default;
};

// The rotated indices of each operator (as reals) and its h.t: the same for every atom of the reflection.
struct Operator_Terms {
  float h[3];
  float ht;
};

// Overwrites w on entry, so a reused object carries nothing over. In the centric case b, c and e
// stay zero: the sine parts of an atom and its inverted image cancel, and the caller's factor of 2
// accounts for the images that are not summed.
void atom_sums(const ORVL_Atoms::Atom_Record& atom, const std::vector<Operator_Terms>& ops, bool centric,
               bool derivatives, Atom_Sums& w) {
  w = Atom_Sums{};
  const V3<float>& x = atom.Position;
  const bool aniso = atom.Thermal_Kind.view() == "aniso";
  const auto& bt = atom.Displacement_Tensor;
  // Anisotropic damping for one rotated index triple. The tensor is symmetric and stored as six
  // elements, so the mixed terms count twice. With bt(1) = 0.01, the others zero and h = (2,0,0),
  // the result is exp(-0.04), about 0.961. It depends on the operator, so it cannot be taken out
  // of the sum as the isotropic factor is.
  auto tdw = [&](const float* h) {
    return aniso ? std::exp(-(bt(1) * h[0] * h[0] + bt(2) * h[1] * h[1] + bt(3) * h[2] * h[2] +
                              2.0f * bt(4) * h[0] * h[1] + 2.0f * bt(5) * h[0] * h[2] + 2.0f * bt(6) * h[1] * h[2]))
                 : 1.0f;
  };
  // A centric sum without derivatives is the cosine sum alone.
  if (centric && !derivatives) {
    // Skips the sines and the weighted sums. They stay zero, which is harmless because evaluate
    // returns before reading them when no derivatives are wanted.
    for (const Operator_Terms& op : ops) {
      const float* h = op.h;
      const float arg = op.ht + (h[0] * x(1) + h[1] * x(2) + h[2] * x(3));
      w.a += tdw(h) * std::cos(static_cast<float>(Two_Pi * static_cast<double>(arg)));
    }
    return;
  }
  for (const Operator_Terms& op : ops) {
    const float* h = op.h;
    // The phase in cycles: h = (1,0,0), x(1) = 0.25 and no translation give 0.25, so phi is a
    // quarter turn, with cosine 0 and sine 1.
    const float arg = op.ht + (h[0] * x(1) + h[1] * x(2) + h[2] * x(3));
    const float phi = static_cast<float>(Two_Pi * static_cast<double>(arg));
    const float t = tdw(h);
    const float tc = t * std::cos(phi);
    const float ts = t * std::sin(phi);
    w.a += tc;
    if (!centric) w.b += ts;
    if (!derivatives) continue;
    for (int c = 0; c < 3; ++c) {
      w.s[c] += h[c] * ts;
      if (!centric) w.c[c] += h[c] * tc;
    }
    for (int p = 0; p < 6; ++p) {
      const float hh = h[Pair_I[p]] * h[Pair_J[p]];
      w.d[p] += hh * tc;
      if (!centric) w.e[p] += hh * ts;
    }
  }
}

// Adds to what the array already holds, so parameters that share a code are summed with their own
// multipliers. Nothing in this path clears the array: the caller must zero it first if it wants
// the derivatives of one reflection.
void add_derivative(Vec<float>& der, int code, float multiplier, float d) {
  // A code the array does not reach is not stored.
  if (code < 1 || code > der.size()) return;
  der(code) += multiplier * d;
}

struct Atom_Factors {
  // f is the in-phase factor and f2 the one a quarter turn ahead, both without occupancy or
  // isotropic damping; g carries those two.
  float f = 0.0f, f2 = 0.0f, g = 0.0f;
  float f_dw = 0.0f;  // f exp(-Biso s2): the occupancy derivative without dividing by the occupancy
  float f2_dw = 0.0f;
};

// The common steps 3 to 6 once the factors of every atom are known.
void evaluate(std::string_view Mode, const std::vector<Atom_Factors>& af, const Reflection_Source& src, int nops,
              float S2, const Atom_List& Atoms, const Space_Group& Group, float& Intensity, Vec<float>* Derivatives,
              std::complex<float>* Fc) {
  const bool powder = !Mode.empty() && (Mode[0] == 'P' || Mode[0] == 'p');
  const bool centric = Group.Centrosymmetry_Code == 2;
  const int na = static_cast<int>(af.size());
  std::vector<Atom_Sums> sums(static_cast<size_t>(na));
  std::vector<Operator_Terms> ops(static_cast<size_t>(std::max(nops, 0)));
  for (int k = 1; k <= nops; ++k) {
    const V3<int> hi = src.hr(k);
    // Worked out once per reflection, since the rotated indices do not depend on the atom.
    // Operator k goes to slot k - 1.
    ops[static_cast<size_t>(k - 1)] = {
        {static_cast<float>(hi(1)), static_cast<float>(hi(2)), static_cast<float>(hi(3))}, src.htr(k)};
  }
  float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
  for (int j = 1; j <= na; ++j) {
    Atom_Sums& w = sums[static_cast<size_t>(j - 1)];
    atom_sums(Atoms.Atoms(j), ops, centric, Derivatives != nullptr, w);
    const Atom_Factors& q = af[static_cast<size_t>(j - 1)];
    const float F = q.f * q.g, F2 = q.f2 * q.g;
    A += F * w.a;
    B += F * w.b;
    A2 += F2 * w.a;
    B2 += F2 * w.b;
  }
  // Real and imaginary parts of (f + i f2)(a + i b) summed over the atoms. A2 and B2 are the
  // cosine and sine sums taken with f2, so the product of the two imaginary parts, B2, is
  // subtracted from the real total.
  const float X = A - B2, Y = B + A2;
  if (Fc) *Fc = std::complex<float>(X, Y);
  // The powder form is the mean of the squared moduli for h and -h, whose sine sums have opposite
  // signs. With A = 3, B2 = 1 and the others 0, the single value is 4, its mate gives 16, and the
  // powder value is their mean, 10.
  Intensity = powder ? A * A + B * B + A2 * A2 + B2 * B2 : X * X + Y * Y;
  if (!Derivatives) return;
  // Chain rule on the intensity formula just used. The two forms must be changed together, or the
  // derivatives no longer belong to the intensity.
  auto d_of = [&](float dA, float dB, float dA2, float dB2) {
    return powder ? 2.0f * (A * dA + B * dB + A2 * dA2 + B2 * dB2) : 2.0f * (X * (dA - dB2) + Y * (dB + dA2));
  };
  for (int j = 1; j <= na; ++j) {
    const ORVL_Atoms::Atom_Record& at = Atoms.Atoms(j);
    const Atom_Sums& w = sums[static_cast<size_t>(j - 1)];
    const Atom_Factors& q = af[static_cast<size_t>(j - 1)];
    const float F = q.f * q.g, F2 = q.f2 * q.g;
    for (int c = 0; c < 3; ++c) {
      // Code 0 marks a parameter with no derivative wanted.
      if (at.Position_Code(c + 1) == 0) continue;
      // Differentiating by a coordinate turns a cosine into minus a sine and a sine into a cosine,
      // each times its index. That is why s, with a minus sign, stands in for a, and c for b. The
      // common factor of 2 pi is applied once, afterwards.
      const float bracket = d_of(-F * w.s[c], F * w.c[c], -F2 * w.s[c], F2 * w.c[c]);
      add_derivative(*Derivatives, at.Position_Code(c + 1), at.Position_Multiplier(c + 1),
                     static_cast<float>(Two_Pi * static_cast<double>(bracket)));
    }
    if (at.B_Iso_Code != 0)
      add_derivative(*Derivatives, at.B_Iso_Code, at.B_Iso_Multiplier,
                     d_of(-S2 * F * w.a, -S2 * F * w.b, -S2 * F2 * w.a, -S2 * F2 * w.b));
    if (at.Occupancy_Code != 0)
      add_derivative(*Derivatives, at.Occupancy_Code, at.Occupancy_Multiplier,
                     d_of(q.f_dw * w.a, q.f_dw * w.b, q.f2_dw * w.a, q.f2_dw * w.b));
    for (int p = 0; p < 6; ++p) {
      if (at.Displacement_Tensor_Code(p + 1) == 0) continue;
      // Mixed elements enter the exponent twice, so their derivatives carry the same factor of 2.
      const float k = p < 3 ? 1.0f : 2.0f;
      add_derivative(*Derivatives, at.Displacement_Tensor_Code(p + 1), at.Displacement_Tensor_Multiplier(p + 1),
                     d_of(-k * F * w.d[p], -k * F * w.e[p], -k * F2 * w.d[p], -k * F2 * w.e[p]));
    }
  }
}

// Holds references, not copies: the indices and the group must outlive it. As a temporary argument
// it lasts until evaluate returns.
struct Group_Source final : Reflection_Source {
  const V3<int>& h;
  const Space_Group& g;
  Group_Source(const V3<int>& h_, const Space_Group& g_) : h(h_), g(g_) {}
  V3<int> hr(int k) const override { return ORVL_Reflection_Utilities::Reflection_Times_Rotation(h, g.Operators(k)); }
  float htr(int k) const override {
    const auto& t = g.Operators(k).Translation;
    // The translation is multiplied by the original indices, not by the rotated ones.
    return static_cast<float>(h(1)) * t(1) + static_cast<float>(h(2)) * t(2) + static_cast<float>(h(3)) * t(3);
  }
};

// Reads the module tables without a range check. Structure_Factor_In_List checks n and limits the
// operator count before using it.
struct Table_Source final : Reflection_Source {
  int n;
  explicit Table_Source(int n_) : n(n_) {}
  V3<int> hr(int k) const override { return HR(k, n); }
  float htr(int k) const override { return HTR(k, n); }
};

// Takes s squared and a species number from 1, which the caller keeps within the tables.
float form_factor(int k, float s2) {
  return Xray_C(k) + Xray_A(1, k) * std::exp(-Xray_B(1, k) * s2) + Xray_A(2, k) * std::exp(-Xray_B(2, k) * s2) +
         Xray_A(3, k) * std::exp(-Xray_B(3, k) * s2) + Xray_A(4, k) * std::exp(-Xray_B(4, k) * s2);
}

}  // namespace

// Takes s itself and squares it, unlike form_factor, so S2 must not be passed here. At S = 0 the
// result is the sum of the four A values plus C.
float Xray_Form_Factor(float S, const vx::rt::FVec<float, 4>& A, const vx::rt::FVec<float, 4>& B, float C) {
  const float s2 = S * S;
  return A(1) * std::exp(-B(1) * s2) + A(2) * std::exp(-B(2) * s2) + A(3) * std::exp(-B(3) * s2) +
         A(4) * std::exp(-B(4) * s2) + C;
}

// Uses the species tables and the dispersion arrays but works out phases from H. It sets SF_Error
// on failure and does not clear it, so an earlier error remains unless the caller resets it. On
// failure Intensity and Fc are zero and Derivatives is left untouched.
void Structure_Factor_Hkl(std::string_view Mode, std::string_view Radiation, const V3<int>& H, float S2,
                          const Atom_List& Atoms, const Space_Group& Group, float& Intensity, Vec<float>* Derivatives,
                          std::complex<float>* Fc) {
  // These weights replace operators that are not summed: 2 for the inverted half, and the number
  // of lattice points for centring. Code 2 with a centring count of 2 scales the factors by 4, and
  // so the intensity by 16.
  const float w = Group.Centrosymmetry_Code == 2 ? 2.0f : 1.0f;
  const float nlat = Group.Centring_Count > 1 ? static_cast<float>(Group.Centring_Count) : 1.0f;
  // The comparison is with capitals only, whereas Mode accepts both cases.
  const char r = Radiation.empty() ? ' ' : Radiation[0];
  const int na = std::min({std::max(Atoms.Atom_Count, 0), Atoms.Atoms.size(), AFP.size(), AFPP.size()});
  const bool species = r == 'X' || r == 'E';
  // Tables made for fewer atoms or species than the call names give nothing rather than a read past them.
  if (species && Species_Of_Atom.size() < na) {
    SF_Error = true;
    SF_Error_Message = "The single-reflection tables were not made for this atom list";
    Intensity = 0.0f;
    if (Fc) *Fc = {};
    return;
  }
  // One slot more than there are species, so that species numbers from 1 index it directly.
  std::vector<float> f0(static_cast<size_t>(std::max(SF_Num_Species, 0)) + 1, 0.0f);
  const int ns = std::min({SF_Num_Species, Xray_A.cols(), Xray_B.cols(), Xray_C.size(), Atomic_Z.size()});
  if (species)
    for (int k = 1; k <= ns; ++k) f0[static_cast<size_t>(k)] = form_factor(k, S2);
  std::vector<Atom_Factors> af(static_cast<size_t>(na));
  for (int j = 1; j <= na; ++j) {
    const ORVL_Atoms::Atom_Record& at = Atoms.Atoms(j);
    Atom_Factors& q = af[static_cast<size_t>(j - 1)];
    const int k = species ? Species_Of_Atom(j) : 0;
    // Leaves the factors of this atom at zero, so it adds nothing to the sums and no error is
    // raised.
    if (species && (k < 1 || k > ns)) continue;
    if (r == 'N') {
      // AFP has two uses: it is the whole real factor for neutrons, and a correction added to the
      // form factor for X-rays.
      q.f = nlat * w * AFP(j);
    } else if (r == 'X') {
      q.f = nlat * w * (f0[static_cast<size_t>(k)] + AFP(j));
    } else if (r == 'E') {
      // The Mott-Bethe relation divides by s squared, so S2 = 0 needs its own branch. For small s,
      // f is about Z - s2 * sum(A*B), and the quotient tends to sum(A*B). Half an electron is the
      // tolerance for calling an atom neutral; an ion differs by about one or more, and its
      // quotient has no finite limit.
      if (S2 > 0.0f) {
        q.f = nlat * w * Mott_Bethe_Factor * (Atomic_Z(k) - f0[static_cast<size_t>(k)]) / S2;
      } else if (std::fabs(Atomic_Z(k) - f0[static_cast<size_t>(k)]) < 0.5f) {
        // The forward limit of (Z - f(s))/s^2 for a neutral atom.
        float ab = 0.0f;
        for (int c = 1; c <= 4; ++c) ab += Xray_A(c, k) * Xray_B(c, k);
        q.f = nlat * w * Mott_Bethe_Factor * ab;
      } else {
        SF_Error = true;
        SF_Error_Message = "The electron factor of an ion is infinite at sin(theta)/lambda = 0: reflection skipped";
        Intensity = 0.0f;
        if (Fc) *Fc = {};
        return;
      }
    }
    q.f2 = nlat * w * AFPP(j);
    const float dw = std::exp(-at.B_Iso * S2);
    q.g = at.Occupancy * dw;
    // Kept apart so that an occupancy of 0 still has a derivative.
    q.f_dw = q.f * dw;
    q.f2_dw = q.f2 * dw;
  }
  evaluate(Mode, af, Group_Source(H, Group), Summed_Operator_Count(Group), S2, Atoms, Group, Intensity, Derivatives,
           Fc);
}

// Takes factors and phases from the tables for reflection N, counted from 1. S2 must belong to
// that same reflection, as it enters the damping used for the occupancy and isotropic derivatives.
// No centring or inversion weight is applied here: the table values are used as they stand.
void Structure_Factor_In_List(std::string_view Mode, std::string_view Radiation, int N, float S2,
                              const Atom_List& Atoms, const Space_Group& Group, float& Intensity,
                              Vec<float>* Derivatives, std::complex<float>* Fc) {
  const char r = Radiation.empty() ? ' ' : Radiation[0];
  const int na = std::min({std::max(Atoms.Atom_Count, 0), Atoms.Atoms.size(), AFP.size(), AFPP.size(), AF0.rows(),
                           TH.rows()});
  // A reflection the tables do not hold has no structure factor to give.
  if (N < 1 || N > std::min({AF0.cols(), TH.cols(), HR.cols(), HTR.cols()})) {
    SF_Error = true;
    SF_Error_Message = "Reflection " + std::to_string(N) + " is not in the structure-factor tables";
    Intensity = 0.0f;
    if (Fc) *Fc = {};
    return;
  }
  std::vector<Atom_Factors> af(static_cast<size_t>(na));
  for (int j = 1; j <= na; ++j) {
    Atom_Factors& q = af[static_cast<size_t>(j - 1)];
    q.f = r == 'N' ? AFP(j) : AF0(j, N);
    q.f2 = AFPP(j);
    // TH takes the place that occupancy times damping has in Structure_Factor_Hkl.
    q.g = TH(j, N);
    const float dw = std::exp(-Atoms.Atoms(j).B_Iso * S2);
    q.f_dw = q.f * dw;
    q.f2_dw = q.f2 * dw;
  }
  // Keeps Table_Source within the rows that the tables have.
  const int nops = std::min({Summed_Operator_Count(Group), HR.rows(), HTR.rows()});
  evaluate(Mode, af, Table_Source(N), nops, S2, Atoms, Group, Intensity, Derivatives, Fc);
}

}  // namespace ORVL_Structure_Factors
