// Constraints of a site-symmetry rotation on the displacement tensor, the multiplication table and the binary record.
#include <cmath>
#include <string>
#include <utility>

#include "rt/binary.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Crystallographic_Symmetry {

// ---------------------------------------------------------------------------------------------
// Displacement-tensor constraints

namespace {

// Whether the codes and multipliers describe every solution of E beta = 0: each tensor they
// give solves the system, and they leave as many components free as the system does.
int rank_of(FMat<double, 6, 6> a) {
  int rank = 0;
  for (int c = 1; c <= 6 && rank < 6; ++c) {
    int p = 0;
    for (int r = rank + 1; r <= 6; ++r)
      if (std::fabs(a(r, c)) > 1e-9 && (p == 0 || std::fabs(a(r, c)) > std::fabs(a(p, c)))) p = r;
    if (p == 0) continue;
    ++rank;
    for (int k = 1; k <= 6; ++k) std::swap(a(rank, k), a(p, k));
    for (int r = 1; r <= 6; ++r) {
      if (r == rank) continue;
      double f = a(r, c) / a(rank, c);
      for (int k = 1; k <= 6; ++k) a(r, k) -= f * a(rank, k);
    }
  }
  return rank;
}

bool constraints_solve(const FMat<int, 6, 6>& e, const FVec<int, 6>& codes, const FVec<float, 6>& multipliers) {
  FMat<double, 6, 6> a{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) a(i, j) = e(i, j);
  int free = 0;
  for (int k = 1; k <= 6; ++k)
    if (codes(k) == k && multipliers(k) != 0.0f) ++free;
  if (free != 6 - rank_of(a)) return false;
  static const double probe[6] = {1.3, 2.9, 4.1, 5.7, 7.3, 8.9};
  double beta[6];
  for (int k = 1; k <= 6; ++k) {
    // Ties may form chains; follow them to the free component.
    double f = 1.0;
    int j = k, steps = 0;
    while (codes(j) != j && steps < 6) {
      f *= static_cast<double>(multipliers(j));
      j = codes(j);
      ++steps;
    }
    if (codes(j) != j) return false;
    beta[k - 1] = f * static_cast<double>(multipliers(j)) * probe[j - 1];
  }
  for (int i = 1; i <= 6; ++i) {
    double s = 0.0;
    for (int k = 1; k <= 6; ++k) s += e(i, k) * beta[k - 1];
    if (std::fabs(s) > 1e-6) return false;
  }
  return true;
}

// Codes and multipliers from the reduced row echelon form of E taken from the last component
// backwards, so that the lowest-numbered components of each tie stay free.
bool null_space_constraints(const FMat<int, 6, 6>& e, FVec<int, 6>& codes, FVec<float, 6>& multipliers) {
  FMat<double, 6, 6> a{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) a(i, j) = e(i, j);
  int pivot_row[7] = {0, 0, 0, 0, 0, 0, 0};
  int rank = 0;
  for (int c = 6; c >= 1; --c) {
    int p = 0;
    for (int r = rank + 1; r <= 6; ++r)
      if (std::fabs(a(r, c)) > 1e-9 && (p == 0 || std::fabs(a(r, c)) > std::fabs(a(p, c)))) p = r;
    if (p == 0) continue;
    ++rank;
    for (int k = 1; k <= 6; ++k) std::swap(a(rank, k), a(p, k));
    double d = a(rank, c);
    for (int k = 1; k <= 6; ++k) a(rank, k) /= d;
    for (int r = 1; r <= 6; ++r) {
      if (r == rank) continue;
      double f = a(r, c);
      for (int k = 1; k <= 6; ++k) a(r, k) -= f * a(rank, k);
    }
    pivot_row[c] = rank;
  }
  for (int k = 1; k <= 6; ++k) {
    if (pivot_row[k] == 0) {
      codes(k) = k;
      multipliers(k) = 1.0f;
      continue;
    }
    int r = pivot_row[k], terms = 0, j = k;
    double m = 0.0;
    for (int c = 1; c <= 6; ++c)
      if (c != k && std::fabs(a(r, c)) > 1e-9) {
        ++terms;
        j = c;
        m = -a(r, c);
      }
    if (terms > 1) return false;
    codes(k) = terms == 0 ? k : j;
    multipliers(k) = static_cast<float>(terms == 0 ? 0.0 : m);
  }
  return true;
}

}  // namespace

void Tensor_Constraints_Of_Rotation(const M3<int>& r, FVec<int, 6>& codes, FVec<float, 6>& multipliers) {
  Reset_Symmetry_Error();
  // Component k of the tensor is the pair (ik, jk).
  static const int pi[6] = {1, 2, 3, 1, 1, 2};
  static const int pj[6] = {1, 2, 3, 2, 3, 3};
  // beta is the tensor of the quadratic form h' beta h in reciprocal indices, so the atom's
  // displacements map as R beta R' and the site condition is R beta R' = beta. The system is
  // built from the transpose, which keeps the layout of the equations (on hexagonal axes the
  // threefold axis gives beta12 = beta11/2, as in International Tables).
  M3<int> rt = vx::rt::transpose(r);
  FMat<int, 6, 6> e{};
  for (int eq = 1; eq <= 6; ++eq) {
    int i = pi[eq - 1], j = pj[eq - 1];
    for (int k = 1; k <= 3; ++k) e(eq, k) = rt(k, i) * rt(k, j);
    e(eq, 4) = rt(1, i) * rt(2, j) + rt(2, i) * rt(1, j);
    e(eq, 5) = rt(1, i) * rt(3, j) + rt(3, i) * rt(1, j);
    e(eq, 6) = rt(2, i) * rt(3, j) + rt(3, i) * rt(2, j);
    e(eq, eq) -= 1;
  }
  for (int k = 1; k <= 6; ++k) codes(k) = -1;
  for (int k = 1; k <= 4; ++k) multipliers(k) = 0.0f;
  multipliers(5) = 0.0f;
  multipliers(6) = 0.0f;
  auto all_decided = [&] {
    for (int k = 1; k <= 6; ++k)
      if (codes(k) == -1) return false;
    return true;
  };
  for (int k = 1; k <= 6; ++k) {
    bool zero = true;
    for (int c = 1; c <= 6; ++c) zero = zero && e(k, c) == 0;
    if (zero) {
      codes(k) = k;
      multipliers(k) = 1.0f;
    }
  }
  for (int k = 1; k <= 6; ++k) {
    if (codes(k) != -1) continue;
    bool zero = true;
    for (int q = 1; q <= 6; ++q) zero = zero && e(q, k) == 0;
    if (zero) {
      codes(k) = k;
      multipliers(k) = 1.0f;
    }
  }
  if (!all_decided()) {
    for (int q = 1; q <= 6; ++q) {
      int nonzero = 0, col = 0;
      for (int c = 1; c <= 6; ++c)
        if (e(q, c) != 0) {
          ++nonzero;
          col = c;
        }
      if (nonzero == 1 && codes(col) == -1) codes(col) = col;
    }
  }
  if (!all_decided()) {
    for (int q = 1; q <= 6; ++q) {
      int cols[6], nonzero = 0;
      for (int c = 1; c <= 6; ++c)
        if (e(q, c) != 0) cols[nonzero++] = c;
      if (nonzero != 2) continue;
      int k = cols[0], l = cols[1];
      float ek = static_cast<float>(e(q, k)), fl = static_cast<float>(e(q, l));
      if (codes(k) != -1) {
        codes(l) = k;
        multipliers(l) = -ek / fl;
      } else if (codes(l) == -1) {
        codes(k) = k;
        multipliers(k) = 1.0f;
        codes(l) = k;
        multipliers(l) = -ek / fl;
      } else {
        codes(k) = l;
        multipliers(k) = fl / -ek;
      }
    }
  }
  if (!all_decided()) {
    detail::set_error("Symmetry relations in B Factors are wrong! ");
    return;
  }
  // The ties of two-term equations can contradict a third equation (a fourfold axis along z
  // ties beta23 to beta13 twice with opposite signs, so both vanish); such a result is
  // replaced by the solution of the whole system.
  if (!constraints_solve(e, codes, multipliers)) {
    FVec<int, 6> c{};
    FVec<float, 6> m{};
    if (null_space_constraints(e, c, m)) {
      codes = c;
      multipliers = m;
    } else {
      detail::set_error("Symmetry relations in B Factors are wrong! ");
    }
  }
}

void Tensor_Constraints_Of_Operator_Text(std::string_view text, FVec<int, 6>& codes, FVec<float, 6>& multipliers) {
  M3<int> r{};
  V3<float> t{};
  Read_Operator_Text(text, 1, r, t);
  Tensor_Constraints_Of_Rotation(r, codes, multipliers);
}

// ---------------------------------------------------------------------------------------------
// Multiplication table

void Multiplication_Table(const Space_Group& g, Mat<int>& table, std::optional<bool> full) {
  for (int j = table.lbound(2); j <= table.ubound(2); ++j)
    for (int i = table.lbound(1); i <= table.ubound(1); ++i) table(i, j) = 0;
  std::string letter = g.Lattice_Letter.str();
  int n = g.Centrosymmetry_Code == 1 ? g.Reduced_Operator_Count : 2 * g.Reduced_Operator_Count;
  if (full.value_or(false)) {
    letter = "P";
    n = g.Multiplicity;
  }
  // Only the operators the group holds and the cells the table has can take part.
  int held = g.Operators.allocated() ? g.Operators.ubound() : 0;
  if (n > held) n = held;
  if (n > table.ubound(1) - table.lbound(1) + 1) n = table.ubound(1) - table.lbound(1) + 1;
  if (n > table.ubound(2) - table.lbound(2) + 1) n = table.ubound(2) - table.lbound(2) + 1;
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) {
      Symmetry_Operator p = Operator_Product(g.Operators(a), g.Operators(b));
      int found = 0;
      for (int k = 1; k <= n && found == 0; ++k) {
        const Symmetry_Operator& o = g.Operators(k);
        if (detail::group_lattice_translation(p.Translation - o.Translation, g, letter) && p.Rotation == o.Rotation)
          found = k;
      }
      if (found == 0) {
        detail::set_error(" Problems constructing the multiplication Table of the space group: " +
                          g.HM_Symbol.trimmed());
        return;
      }
      table(table.lbound(1) + a - 1, table.lbound(2) + b - 1) = found;
    }
}

// ---------------------------------------------------------------------------------------------
// Binary record

void Write_Binary_Space_Group(const Space_Group& g, int unit) {
  using vx::rt::write_binary;
  write_binary(unit, g.Number, g.HM_Symbol, g.Hall_Symbol, g.Crystal_System, g.Laue_Class, g.Point_Group,
               g.Setting_Choice, g.Setting_Text, g.Hexagonal_Axes, g.Lattice_Letter, g.Lattice_Symbol,
               g.Centring_Count);
  if (g.Centring_Vectors.allocated()) write_binary(unit, g.Centring_Vectors);
  write_binary(unit, g.Centring_Text, g.Centrosymmetry_Text, g.Centrosymmetry_Code, g.Inversion_Centre,
               g.Reduced_Operator_Count, g.Multiplicity, g.Generator_Count);
  int m = g.Operators.allocated() && g.Operator_Texts.allocated() ? g.Multiplicity : 0;
  if (m > g.Operators.ubound()) m = g.Operators.ubound();
  if (m > g.Operator_Texts.ubound()) m = g.Operator_Texts.ubound();
  for (int k = 1; k <= m; ++k)
    write_binary(unit, g.Operators(k).Rotation, g.Operators(k).Translation, g.Operator_Texts(k));
  write_binary(unit, g.Asymmetric_Unit);
  int w = g.Wyckoff.Orbit_Count < 26 ? g.Wyckoff.Orbit_Count : 26;
  write_binary(unit, g.Wyckoff.Orbit_Count);
  for (int o = 1; o <= w; ++o) {
    const Wyckoff_Orbit& orbit = g.Wyckoff.Orbits(o);
    write_binary(unit, orbit.Position_Count, orbit.Orbit_Text);
    int p = orbit.Position_Count < 48 ? orbit.Position_Count : 48;
    for (int k = 1; k <= p; ++k) write_binary(unit, orbit.Position_Texts(k));
  }
}

void Read_Binary_Space_Group(Space_Group& g, int unit, bool& success) {
  using vx::rt::read_binary;
  Reset_Space_Group(g);
  g.Asymmetric_Unit.fill(0.0f);
  success = true;
  auto ok = [&](const vx::rt::IoStatus& st) {
    if (!st.ok()) success = false;
    return success;
  };
  // A count that does not fit its array ends the reading, as a cut file does.
  auto fits = [&](int value, int limit, const char* what) {
    if (value <= limit) return true;
    success = false;
    detail::set_error(std::string(" Binary space-group record: ") + what + " larger than " + std::to_string(limit));
    return false;
  };
  if (!ok(read_binary(unit, g.Number, g.HM_Symbol, g.Hall_Symbol, g.Crystal_System, g.Laue_Class, g.Point_Group,
                      g.Setting_Choice, g.Setting_Text, g.Hexagonal_Axes, g.Lattice_Letter, g.Lattice_Symbol,
                      g.Centring_Count)))
    return;
  if (!fits(g.Centring_Count, 192, "centring count")) return;
  g.Centring_Vectors.allocate(3, g.Centring_Count > 0 ? g.Centring_Count : 0, 0.0f);
  if (g.Centring_Count > 0 && !ok(read_binary(unit, g.Centring_Vectors))) return;
  if (!ok(read_binary(unit, g.Centring_Text, g.Centrosymmetry_Text, g.Centrosymmetry_Code, g.Inversion_Centre,
                      g.Reduced_Operator_Count, g.Multiplicity, g.Generator_Count)))
    return;
  if (!fits(g.Multiplicity, 192, "multiplicity")) return;
  int m = g.Multiplicity > 0 ? g.Multiplicity : 0;
  g.Operators.allocate(m);
  g.Operator_Texts.allocate(m);
  for (int k = 1; k <= m; ++k)
    if (!ok(read_binary(unit, g.Operators(k).Rotation, g.Operators(k).Translation, g.Operator_Texts(k)))) return;
  if (!ok(read_binary(unit, g.Asymmetric_Unit))) return;
  if (!ok(read_binary(unit, g.Wyckoff.Orbit_Count))) return;
  if (!fits(g.Wyckoff.Orbit_Count, 26, "orbit count")) return;
  for (int o = 1; o <= g.Wyckoff.Orbit_Count; ++o) {
    Wyckoff_Orbit& orbit = g.Wyckoff.Orbits(o);
    if (!ok(read_binary(unit, orbit.Position_Count, orbit.Orbit_Text))) return;
    if (!fits(orbit.Position_Count, 48, "position count")) return;
    for (int k = 1; k <= orbit.Position_Count; ++k)
      if (!ok(read_binary(unit, orbit.Position_Texts(k)))) return;
  }
}

}  // namespace ORVL_Crystallographic_Symmetry
