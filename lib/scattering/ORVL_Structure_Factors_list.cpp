// Structure factors of a whole reflection list from the stored tables, their refresh and their listing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Functions.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace ORVL_Structure_Factors {

namespace {

// Computes the amplitude, phase and A and B parts of the reflections in a list by summing over
// atoms the product of a scattering factor, the occupancy and thermal factor TH, and the symmetry
// sums Ajh and Bjh. Structure_Factors_List is the full path: it remakes tables that do not fit,
// refills TH and the symmetry sums from the current atoms, then runs the sum for the radiation.
// detail::Modify_SF_Tables redoes the rows of chosen atoms before the same sums. HR and HTR must
// be filled before any symmetry sum. Loops stop at the shortest table or list involved.
constexpr double Two_Pi = 6.283185307179586;

int count_of(int n) { return n < 0 ? 0 : n; }

// The extents the sums may visit: the stored tables and the lists, whichever is shorter.
int reflections_in_tables(const Reflection_List& r) {
  // With 500 reflections in the list but tables made for 400, the sums stop at 400, and the
  // remaining reflections keep their earlier values.
  return std::min({count_of(r.NRef), r.Ref.size(), TH.cols(), Ajh.cols(), Bjh.cols(), HR.cols(), HTR.cols()});
}
int atoms_in_tables(const Atom_List& a) {
  return std::min({count_of(a.Atom_Count), a.Atoms.size(), TH.rows(), Ajh.rows(), Bjh.rows()});
}
int operators_in_tables(const Space_Group& g) { return std::min({Summed_Operator_Count(g), HR.rows(), HTR.rows()}); }

bool is_aniso(const ORVL_Atoms::Atom_Record& a) { return a.Thermal_Kind.view() == "aniso"; }

// Tensor order is 11, 22, 33, 12, 13, 23. The off-diagonal terms count twice because the tensor is
// symmetric and each is stored once. h must be the rotated indices, so the factor differs between
// operators.
float aniso_factor(const ORVL_Atoms::Atom_Record& a, const V3<float>& h) {
  const auto& b = a.Displacement_Tensor;
  return std::exp(-(b(1) * h(1) * h(1) + b(2) * h(2) * h(2) + b(3) * h(3) * h(3) + 2.0f * b(4) * h(1) * h(2) +
                    2.0f * b(5) * h(1) * h(3) + 2.0f * b(6) * h(2) * h(3)));
}

// The rotated indices (as reals) and the translation phases of reflection i, once for all its atoms.
struct Reflection_Operators {
  // Operator k, counted from 1, starts at 3(k - 1): the third one occupies elements 6 to 8.
  std::vector<float> h;  // 3 per operator
  std::vector<float> t;
  void load(int i, int nops) {
    // The size of t is what the symmetry sums take as the operator count, so both vectors are
    // resized on each load. Reusing one object for all reflections avoids fresh allocations.
    h.resize(3 * static_cast<size_t>(nops));
    t.resize(static_cast<size_t>(nops));
    for (int k = 1; k <= nops; ++k) {
      const V3<int>& hi = HR(k, i);
      for (int c = 0; c < 3; ++c) h[3 * static_cast<size_t>(k - 1) + static_cast<size_t>(c)] = static_cast<float>(hi(c + 1));
      t[static_cast<size_t>(k - 1)] = HTR(k, i);
    }
  }
};

// The symmetry sums of one atom at one reflection over its operators, in operator order.
void symmetry_sums(const ORVL_Atoms::Atom_Record& a, const Reflection_Operators& ops, bool centric, float& sa,
                   float& sb) {
  const V3<float>& x = a.Position;
  const float x1 = x(1), x2 = x(2), x3 = x(3);
  const bool aniso = is_aniso(a);
  sa = 0.0f;
  sb = 0.0f;
  const size_t nops = ops.t.size();
  for (size_t k = 0; k < nops; ++k) {
    const float* h = &ops.h[3 * k];
    // The argument is in turns, not radians: h.x plus the translation phase.
    const float arg = h[0] * x1 + h[1] * x2 + h[2] * x3 + ops.t[k];
    // The product with 2 pi is formed in double and then rounded to float.
    // symmetry_sums_of_reflection does the same, and the two must stay alike for a refresh of
    // single atoms to reproduce the full tables.
    const float phi = static_cast<float>(Two_Pi * static_cast<double>(arg));
    const float t = aniso ? aniso_factor(a, V3<float>{h[0], h[1], h[2]}) : 1.0f;
    sa += t * std::cos(phi);
    // With the centre at the origin the sines of inverted positions cancel, so sb stays 0.
    if (!centric) sb += t * std::sin(phi);
  }
}

// The atoms of a list sum laid out for the vector functions: coordinates, and the anisotropic ones by number.
struct Atom_Columns {
  // t holds the thermal factor of the current operator. phi, c and s are work space overwritten
  // for each operator.
  std::vector<float> x1, x2, x3, t, phi, c, s;
  std::vector<int> aniso;  // 0-based atom indexes
  void load(const Atom_List& atoms, int na) {
    const size_t n = static_cast<size_t>(na);
    // t starts at 1, and only the entries listed in aniso are rewritten later, so isotropic atoms
    // keep the neutral factor.
    x1.resize(n), x2.resize(n), x3.resize(n), t.assign(n, 1.0f), phi.resize(n), c.resize(n), s.resize(n);
    aniso.clear();
    for (int j = 1; j <= na; ++j) {
      const auto& a = atoms.Atoms(j);
      const size_t q = static_cast<size_t>(j - 1);
      x1[q] = a.Position(1), x2[q] = a.Position(2), x3[q] = a.Position(3);
      if (is_aniso(a)) aniso.push_back(j - 1);
    }
  }
};

// Ajh and Bjh of reflection i for every atom: the terms of symmetry_sums (each atom's sums in operator order),
// with the operators outside and the atoms inside, so that the cosines and sines of one operator come in one
// vector call. The values are those of symmetry_sums bit for bit: the same float operations in the same order,
// and cosines and sines that are the C library's; an isotropic atom's factor 1 leaves its terms as they are.
void symmetry_sums_of_reflection(const Atom_List& atoms, Atom_Columns& w, const Reflection_Operators& ops,
                                 bool centric, float* sa, float* sb) {
  const int na = static_cast<int>(w.x1.size());
  // The sums are accumulated over operators, so the output columns are cleared here and callers
  // need not do it.
  for (int j = 0; j < na; ++j) sa[j] = 0.0f, sb[j] = 0.0f;
  const size_t nops = ops.t.size();
  for (size_t k = 0; k < nops; ++k) {
    const float* h = &ops.h[3 * k];
    const float h1 = h[0], h2 = h[1], h3 = h[2], tk = ops.t[k];
    for (int j = 0; j < na; ++j) {
      const float arg = h1 * w.x1[static_cast<size_t>(j)] + h2 * w.x2[static_cast<size_t>(j)] +
                        h3 * w.x3[static_cast<size_t>(j)] + tk;
      w.phi[static_cast<size_t>(j)] = static_cast<float>(Two_Pi * static_cast<double>(arg));
    }
    // The sines are requested only when the structure is not centric; s is not read otherwise.
    ORVL_Vector_Functions::Cos_Sin(na, w.phi.data(), w.c.data(), w.s.data(), !centric);
    // The rotated indices change with the operator, so the anisotropic factors are renewed before
    // they are used in the sums.
    for (const int j : w.aniso) w.t[static_cast<size_t>(j)] = aniso_factor(atoms.Atoms(j + 1), V3<float>{h1, h2, h3});
    for (int j = 0; j < na; ++j) sa[j] += w.t[static_cast<size_t>(j)] * w.c[static_cast<size_t>(j)];
    if (!centric)
      for (int j = 0; j < na; ++j) sb[j] += w.t[static_cast<size_t>(j)] * w.s[static_cast<size_t>(j)];
  }
}

float phase_of(float b, float a) {
  // The arctangent lies between -180 and 180 degrees, and negative angles are moved up by a full
  // turn: b = -1, a = 0 gives -90 and then 270.
  float p = orvl_math_general::atan2d_sp(b, a);
  if (p < 0.0f) p += 360.0f;
  return p;
}

}  // namespace

void Set_TH_Table(const Reflection_List& Reflections, const Atom_List& Atoms) {
  const int nr = std::min({count_of(Reflections.NRef), Reflections.Ref.size(), TH.cols()});
  const int na = std::min({count_of(Atoms.Atom_Count), Atoms.Atoms.size(), TH.rows()});
  std::vector<float> b(static_cast<size_t>(na)), occ(static_cast<size_t>(na)), arg(static_cast<size_t>(na)),
      e(static_cast<size_t>(na));
  for (int j = 1; j <= na; ++j) {
    // B and occupancy are copied out once, so the reflection loop runs over plain arrays.
    b[static_cast<size_t>(j - 1)] = Atoms.Atoms(j).B_Iso;
    occ[static_cast<size_t>(j - 1)] = Atoms.Atoms(j).Occupancy;
  }
  // exp(-s^2 B) occupancy, the exponentials of a reflection in one vector call (the C library's values).
  for (int i = 1; i <= nr && na > 0; ++i) {
    const float s = Reflections.Ref(i).S;
    const float s2 = s * s;
    for (size_t j = 0; j < b.size(); ++j) arg[j] = -s2 * b[j];
    ORVL_Vector_Functions::Exp(na, arg.data(), e.data());
    // Atoms are the first index and lie next to each other, so one pointer serves the whole
    // column. Taking the address of row 1 needs at least one atom, hence the na > 0 test in the
    // loop. For s = 0.5, B = 2 and occupancy 0.5 the entry is 0.5 exp(-0.5) = 0.303.
    float* th = &TH(1, i);
    for (size_t j = 0; j < b.size(); ++j) th[j] = e[j] * occ[j];
  }
}

void Set_HR_HTR_Tables(const Reflection_List& Reflections, const Space_Group& Group) {
  const int nr = std::min({count_of(Reflections.NRef), Reflections.Ref.size(), HR.cols(), HTR.cols()});
  // The operator count must match the one used in the symmetry sums, so both come from
  // Summed_Operator_Count cut to the tables.
  const int nops = std::min({Summed_Operator_Count(Group), HR.rows(), HTR.rows()});
  for (int i = 1; i <= nr; ++i) {
    const V3<int>& h = Reflections.Ref(i).H;
    const V3<float> hf{static_cast<float>(h(1)), static_cast<float>(h(2)), static_cast<float>(h(3))};
    for (int k = 1; k <= nops; ++k) {
      const auto& op = Group.Operators(k);
      HR(k, i) = ORVL_Reflection_Utilities::Reflection_Times_Rotation(h, op);
      // The phase uses the unrotated indices and is in turns: h = (1, 0, 0) with a translation of
      // 1/2 along the first axis gives 0.5, half a turn.
      HTR(k, i) = hf(1) * op.Translation(1) + hf(2) * op.Translation(2) + hf(3) * op.Translation(3);
    }
  }
}

void Set_Ajh_Bjh_Tables(int N, const Atom_List& Atoms, const Space_Group& Group) {
  const int nr = std::min({count_of(N), Ajh.cols(), Bjh.cols(), HR.cols(), HTR.cols()});
  const int na = std::min({count_of(Atoms.Atom_Count), Atoms.Atoms.size(), Ajh.rows(), Bjh.rows()});
  // Tables that the sums fill whole need no clearing first.
  if (nr != Ajh.cols() || nr != Bjh.cols() || na != Ajh.rows() || na != Bjh.rows()) {
    // When the sums cover only part of a table, the rest would keep values of an earlier call;
    // clearing makes those entries contribute nothing.
    Ajh.fill_zero();
    Bjh.fill_zero();
  }
  const int nops = operators_in_tables(Group);
  const bool centric = Group.Centrosymmetry_Code == 2;
  Reflection_Operators ops;
  Atom_Columns w;
  // Coordinates do not depend on the reflection, so they are loaded once, while the operators are
  // loaded per reflection.
  w.load(Atoms, na);
  for (int i = 1; i <= nr && na > 0; ++i) {
    ops.load(i, nops);
    // Each call fills one whole column, atoms 1 to na of reflection i. For a centric group the Bjh
    // column becomes zeros.
    symmetry_sums_of_reflection(Atoms, w, ops, centric, &Ajh(1, i), &Bjh(1, i));
  }
}

void Sum_AB_Xray(Reflection_List& Reflections, const Atom_List& Atoms, int Code) {
  const int nr = std::min(reflections_in_tables(Reflections), AF0.cols());
  // AFPP joins the limits because the sums read it for each atom; AF0 also bounds the reflections.
  const int na = std::min({atoms_in_tables(Atoms), AF0.rows(), AFPP.size()});
  for (int i = 1; i <= nr; ++i) {
    float a = 0.0f, b = 0.0f;
    if (Code != 2) {
      for (int j = 1; j <= na; ++j) {
        // Real part of (f + i f'')(Ajh + i Bjh), with f' already inside AF0; the next line is the
        // imaginary part. For f = 10, f'' = 2, Ajh = 3, Bjh = 1 and TH = 1 they add 30 - 2 = 28
        // and 10 + 6 = 16.
        a += TH(j, i) * (AF0(j, i) * Ajh(j, i) - AFPP(j) * Bjh(j, i));
        b += TH(j, i) * (AF0(j, i) * Bjh(j, i) + AFPP(j) * Ajh(j, i));
      }
    } else {
      for (int j = 1; j <= na; ++j) {
        // Bjh is zero for code 2, so its terms drop out. The imaginary part can still differ from
        // zero through f'', so the phase is not limited to 0 or 180.
        a += TH(j, i) * AF0(j, i) * Ajh(j, i);
        b += TH(j, i) * AFPP(j) * Ajh(j, i);
      }
    }
    auto& r = Reflections.Ref(i);
    r.Fc = std::sqrt(a * a + b * b);
    r.Phase = phase_of(b, a);
    r.A = a;
    r.B = b;
  }
}

void Sum_AB_Neutron(Reflection_List& Reflections, const Atom_List& Atoms, int Code) {
  const int nr = reflections_in_tables(Reflections);
  // The neutron sum needs neither AF0 nor AFPP: the length in AFP is real and the same for all
  // reflections.
  const int na = std::min(atoms_in_tables(Atoms), AFP.size());
  for (int i = 1; i <= nr; ++i) {
    float a = 0.0f, b = 0.0f;
    auto& r = Reflections.Ref(i);
    if (Code != 2) {
      for (int j = 1; j <= na; ++j) {
        // AFP already carries the centring and inversion factors applied by Set_Fixed_SF_Tables,
        // so none appear here.
        a += AFP(j) * TH(j, i) * Ajh(j, i);
        b += AFP(j) * TH(j, i) * Bjh(j, i);
      }
      r.Fc = std::sqrt(a * a + b * b);
      r.Phase = phase_of(b, a);
    } else {
      // With the centre at the origin and real lengths the structure factor is real. A sum of -3.2
      // gives amplitude 3.2 and phase 180, and a sum of 0 gets phase 0. b keeps its 0.
      for (int j = 1; j <= na; ++j) a += AFP(j) * TH(j, i) * Ajh(j, i);
      r.Fc = std::fabs(a);
      r.Phase = a >= 0.0f ? 0.0f : 180.0f;
    }
    r.A = a;
    r.B = b;
  }
}

void Structure_Factors_List(const Atom_List& Atoms, const Space_Group& Group, Reflection_List& Reflections,
                            std::optional<std::string_view> Mode, std::optional<float> Lambda) {
  // Tables made for other lists, another radiation or single reflections are made again, never read short.
  const Text<3> word(Mode ? vx::rt::upper(*Mode) : std::string("XRA"));
  const SF_Tables_Record& m = SF_Tables_Made_For;
  const int na = std::min(count_of(Atoms.Atom_Count), Atoms.Atoms.size());
  const int nr = std::min(count_of(Reflections.NRef), Reflections.Ref.size());
  // One mismatch in family, radiation or a count is enough to rebuild. Positions, thermal
  // parameters and occupancies need no check, because TH and the symmetry sums are recomputed
  // below on each call.
  if (!SF_Initialized || m.Family != 1 || !(m.Radiation == word.view()) || m.Atom_Count != na ||
      m.Reflection_Count != nr || m.Operator_Count != Summed_Operator_Count(Group))
    Init_SF_Tables(Reflections, Atoms, Group, Mode, Lambda);
  // Without the tables there is nothing to sum: the reflections keep their values, SF_Error tells why.
  if (!SF_Initialized) return;
  // These two must follow the check above, since a rebuild reallocates TH, Ajh and Bjh with zeros.
  Set_TH_Table(Reflections, Atoms);
  Set_Ajh_Bjh_Tables(nr, Atoms, Group);
  const int code = Group.Centrosymmetry_Code;
  // Electrons use the X-ray sum because their factors are also stored per atom and reflection in
  // AF0; the difference between the radiations was settled when the table was built.
  if (!Mode || vx::rt::same(*Mode, "XRA") || vx::rt::same(*Mode, "ELE"))
    Sum_AB_Xray(Reflections, Atoms, code);
  else if (vx::rt::same(*Mode, "NUC"))
    Sum_AB_Neutron(Reflections, Atoms, code);
}

namespace detail {

void Modify_SF_Tables(Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                      const int* atom_numbers, int n, std::optional<std::string_view> Kind,
                      std::optional<std::string_view> Mode) {
  // Only the first two characters count, in upper case; a missing kind means "CO", the symmetry
  // sums. A kind other than "CO" or "TH" changes no table, yet the sums at the end still run when
  // a mode is given.
  const std::string kind = Kind ? vx::rt::upper(Text<2>(*Kind).view()) : std::string("CO");
  const int nr = reflections_in_tables(Reflections);
  const int na = atoms_in_tables(Atoms);
  if (kind == "CO") {
    const int nops = operators_in_tables(Group);
    const bool centric = Group.Centrosymmetry_Code == 2;
    Reflection_Operators ops;
    for (int i = 1; i <= nr; ++i) {
      // The operators are loaded once per reflection, outside the atom loop, so several changed
      // atoms share them.
      ops.load(i, nops);
      for (int m = 0; m < n; ++m) {
        const int j = atom_numbers[m];
        // Atom numbers outside the tables are skipped. A repeated number does no harm, since the
        // entry is overwritten rather than added to.
        if (j < 1 || j > na) continue;
        float sa, sb;
        symmetry_sums(Atoms.Atoms(j), ops, centric, sa, sb);
        Ajh(j, i) = sa;
        // For a centric group Bjh is left as it is, because the code 2 sums do not read it.
        if (!centric) Bjh(j, i) = sb;
      }
    }
  } else if (kind == "TH") {
    for (int i = 1; i <= nr; ++i) {
      const float s = Reflections.Ref(i).S;
      const float s2 = s * s;
      for (int m = 0; m < n; ++m) {
        const int j = atom_numbers[m];
        if (j < 1 || j > na) continue;
        // Gives the quantity Set_TH_Table stores, for the chosen atoms alone. The other rows stay
        // valid as long as their atoms have not changed.
        TH(j, i) = Atoms.Atoms(j).Occupancy * std::exp(-Atoms.Atoms(j).B_Iso * s2);
      }
    }
  }
  // Without a mode the tables are updated but the reflections keep their old amplitudes. This lets
  // several changes be made before one final sum.
  if (!Mode) return;
  if (vx::rt::same(*Mode, "XRA") || vx::rt::same(*Mode, "ELE"))
    Sum_AB_Xray(Reflections, Atoms, Group.Centrosymmetry_Code);
  else if (vx::rt::same(*Mode, "NUC"))
    Sum_AB_Neutron(Reflections, Atoms, Group.Centrosymmetry_Code);
}

}  // namespace detail

void Write_Structure_Factors(int Unit, const Reflection_List& Reflections, std::optional<std::string_view> Mode) {
  std::string title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  // Length of the underline, equal to the title without its four leading blanks; it must change
  // with the title.
  int bars = 49;
  if (Mode && (vx::rt::same(*Mode, "NUC") || vx::rt::same(*Mode, "nuc"))) {
    title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
    bars = 51;
  } else if (Mode && (vx::rt::same(*Mode, "ELE") || vx::rt::same(*Mode, "ele"))) {
    title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
    bars = 52;
  }
  // The two separating blank lines are written only when a mode is given; without one the listing
  // starts at the X-ray title.
  if (Mode) {
    vx::rt::write(Unit, "(a)", "");
    vx::rt::write(Unit, "(a)", "");
  }
  vx::rt::write(Unit, "(a)", title);
  vx::rt::write(Unit, "(a)", std::string("    ").append(static_cast<size_t>(bars), '='));
  vx::rt::write(Unit, "(a)", "");
  vx::rt::write(Unit, "(a)",
                "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        "
                "F-Imag       |Fc|^2      Num");
  vx::rt::write(Unit, "(a)", "");
  // No table is consulted here: the listing shows the values stored in the reflections, so the
  // sums must have run before.
  const int nr = std::min(count_of(Reflections.NRef), Reflections.Ref.size());
  for (int i = 1; i <= nr; ++i) {
    const auto& r = Reflections.Ref(i);
    // S is sin(theta)/lambda, so the spacing printed next is 1/(2 S): S = 0.25 gives 2.0.
    std::string line = vx::rt::sformat("(3i4,i5,f14.5)", r.H(1), r.H(2), r.H(3), r.Mult, r.S);
    // The 000 reflection has no spacing: its column stays blank.
    if (r.S > 0.0f)
      line += vx::rt::sformat("(f14.5)", 0.5f / r.S);
    else
      line.append(14, ' ');
    line += vx::rt::sformat("(4f14.5,f14.3,i8)", r.Fc, r.Phase, r.A, r.B, r.Fc * r.Fc, i);
    vx::rt::write(Unit, "(a)", line);
  }
}

}  // namespace ORVL_Structure_Factors
