// Propagation vectors: k-vector equivalence, the group of k with its star, its space group and its report.
#include "reflections/ORVL_Propagation_Vectors.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ORVL_Propagation_Vectors {

namespace {

using ORVL_Reflection_Utilities::Reflection_Times_Rotation_R;
using ORVL_Reflection_Utilities::Same_Reflection_R;
using vx::rt::nint;

// Works for negative numbers as well, since the remainder is compared with 0 and not with 1.
bool even(int x) { return x % 2 == 0; }

V3<float> arm(const Kvector_Group& g, int j) { return V3<float>{g.Star(1, j), g.Star(2, j), g.Star(3, j)}; }

// An operator number outside the list gives an empty text, so the unused zero entries of the
// operator tables can be passed in.
std::string op_text(const Kvector_Group& g, int n) {
  if (n < 1 || n > g.Group.Operator_Texts.size()) return "";
  return vx::rt::trim(g.Group.Operator_Texts(n).view());
}

std::string reals(const V3<float>& v) { return vx::rt::sformat("(3f8.4)", v(1), v(2), v(3)); }

}  // namespace

// Two vectors are equivalent when they differ by a reciprocal lattice vector: the difference must
// be integral and also obey the reflection condition of the centring. For (0.5,0,0) and (-0.5,0,0)
// the difference is (1,0,0), which passes for P but fails for C and I, where the sum is odd. An
// empty or unlisted letter gives false.
bool Equivalent_K_Vectors(const V3<float>& a, const V3<float>& b, std::string_view lattice) {
  const V3<float> d = a - b;
  if (!orvl_math_general::zbelongv(d)) return false;
  const int m1 = nint(d(1)), m2 = nint(d(2)), m3 = nint(d(3));
  const char c = lattice.empty() ? ' ' : lattice[0];
  switch (c) {
    case 'P': case 'p': return true;
    case 'A': case 'a': return even(m2 + m3);
    case 'B': case 'b': return even(m1 + m3);
    case 'C': case 'c': return even(m1 + m2);
    case 'I': case 'i': return even(m1 + m2 + m3);
    case 'R': case 'r': return (-m1 + m2 + m3) % 3 == 0;
    case 'F': case 'f': return even(m2 + m3) && even(m1 + m3) && even(m1 + m2);
    default: return false;
  }
}

// Amounts to asking whether 2k is a reciprocal lattice vector.
bool Is_K_Equivalent_To_Minus_K(const V3<float>& k, std::string_view lattice) {
  return Equivalent_K_Vectors(k, -k, lattice);
}

// Sorts the operators by the arm to which each sends k. Those that keep k form G_k and fill Gk_Ops
// from the front; the first operator to reach arm j goes to Gk_Ops(193 - j), filling it from the
// back. Column j of Coset_Ops lists the operators leading to arm j. The record is cleared before
// group is read, so group must not be kgroup.Group itself.
void Set_Kvector_Group(const V3<float>& k, const Space_Group& group, Kvector_Group& kgroup,
                       std::optional<bool> extend) {
  kgroup = Kvector_Group{};
  const int nred = std::min(group.Reduced_Operator_Count, group.Operators.size());
  // A group never set up has no operators to search: the record stays the default one.
  if (nred <= 0) return;
  kgroup.Group = group;
  const std::string_view lattice = group.Lattice_Letter.view();
  int counter[49];
  std::fill(counter, counter + 49, 1);
  // Operator 1 is entered by hand as the identity: first in G_k, representative of arm 1 in slot
  // 192 and head of coset 1. The search can therefore begin at operator 2.
  kgroup.Num_Gk_Ops = 1;
  kgroup.Gk_Ops(1) = 1;
  kgroup.Gk_Ops(192) = 1;
  kgroup.Coset_Ops(1, 1) = 1;
  kgroup.Num_Arms = 1;
  for (int i = 1; i <= 3; ++i) kgroup.Star(i, 1) = k(i);
  kgroup.Minus_K_Equivalent = true;
  int last = nred;
  if (group.Centrosymmetry_Code == 1) {
    kgroup.Minus_K_Equivalent = Equivalent_K_Vectors(k, -k, lattice);
  } else {
    // Here the second half of the list, from nred + 1, is searched as well, and the image of k
    // under the first operator of that half decides Minus_K_Equivalent.
    last = std::min(2 * nred, group.Operators.size());
    if (nred + 1 <= last)
      kgroup.Minus_K_Equivalent =
          Equivalent_K_Vectors(Reflection_Times_Rotation_R(k, group.Operators(nred + 1)), k, lattice);
  }
  // At most 48 operators are examined, the size of the largest crystallographic point group, which
  // also keeps the front of Gk_Ops clear of the representatives at the back, whose lowest slot is
  // 145.
  last = std::min(last, 48);
  // For a fourfold axis on a P lattice with k = (0.5,0,0), the identity and the twofold keep k,
  // while the two quarter turns give (0,0.5,0) and (0,-0.5,0), which are equivalent. The result is
  // Num_Gk_Ops 2 and Num_Arms 2, with the second arm's representative in Gk_Ops(191).
  for (int i = 2; i <= last; ++i) {
    const V3<float> v = Reflection_Times_Rotation_R(k, group.Operators(i));
    if (Equivalent_K_Vectors(v, k, lattice)) {
      kgroup.Num_Gk_Ops += 1;
      kgroup.Gk_Ops(kgroup.Num_Gk_Ops) = i;
      kgroup.Coset_Ops(kgroup.Num_Gk_Ops, 1) = i;
      continue;
    }
    bool placed = false;
    for (int j = 1; j <= kgroup.Num_Arms && !placed; ++j) {
      if (!Equivalent_K_Vectors(v, arm(kgroup, j), lattice)) continue;
      counter[j] += 1;
      if (counter[j] <= 48) kgroup.Coset_Ops(counter[j], j) = i;
      placed = true;
    }
    if (placed || kgroup.Num_Arms >= 48) continue;
    kgroup.Num_Arms += 1;
    const int j = kgroup.Num_Arms;
    for (int c = 1; c <= 3; ++c) kgroup.Star(c, j) = v(c);
    kgroup.Gk_Ops(193 - j) = i;
    kgroup.Coset_Ops(1, j) = i;
  }
  if (!extend) return;
  // Appends the coset that takes k to -k behind the operators of G_k. Arms are mutually
  // inequivalent, so at most one matches, and none does when k is already equivalent to -k, as
  // that is arm 1. A zero ends the coset column.
  for (int j = 2; j <= kgroup.Num_Arms; ++j) {
    if (!Equivalent_K_Vectors(arm(kgroup, j), -k, lattice)) continue;
    int pos = kgroup.Num_Gk_Ops;
    for (int r = 1; r <= 48 && kgroup.Coset_Ops(r, j) != 0; ++r) {
      ++pos;
      if (pos <= 192) kgroup.Gk_Ops(pos) = kgroup.Coset_Ops(r, j);
    }
    break;
  }
}

// Tests whether some operator of G_k carries h1 into h2. The opposite of each image is tried too
// when friedel is given as true, k is equivalent to -k and the centrosymmetry code is not 2.
// Appended extension operators lie past Num_Gk_Ops and take no part.
bool Equal_Reflections_Gk(const V3<float>& h1, const V3<float>& h2, const Kvector_Group& kgroup,
                          std::optional<bool> friedel) {
  const bool minus =
      friedel.has_value() && *friedel && kgroup.Group.Centrosymmetry_Code != 2 && kgroup.Minus_K_Equivalent;
  const int n = std::min(kgroup.Num_Gk_Ops, 192);
  for (int i = 1; i <= n; ++i) {
    const int op = kgroup.Gk_Ops(i);
    if (op < 1 || op > kgroup.Group.Operators.size()) continue;
    const V3<float> v = Reflection_Times_Rotation_R(h1, kgroup.Group.Operators(op));
    if (Same_Reflection_R(v, h2)) return true;
    if (minus && Same_Reflection_R(-v, h2)) return true;
  }
  return false;
}

void Space_Group_From_Kvector_Group(const Kvector_Group& kgroup, Space_Group& group_out, std::optional<bool> extend) {
  ORVL_Crystallographic_Symmetry::Reset_Space_Group(group_out);
  std::vector<std::string> gens;
  // Every operator of G_k is a generator: stopping at the reduced set would drop those that
  // are the centre of symmetry times an operator outside G_k, and with them part of G_k.
  for (int i = 2; i <= std::min(kgroup.Num_Gk_Ops, 192); ++i) {
    const int op = kgroup.Gk_Ops(i);
    if (op >= 1 && op <= kgroup.Group.Operator_Texts.size()) gens.push_back(op_text(kgroup, op));
  }
  if (extend) {
    // Cosets of G_k are as large as G_k, so the extension ends at twice its size. Slots that were
    // not filled hold 0 and are skipped by the range test.
    for (int i = kgroup.Num_Gk_Ops + 1; i <= std::min(2 * kgroup.Num_Gk_Ops, 192); ++i) {
      const int op = kgroup.Gk_Ops(i);
      if (op >= 1 && op <= kgroup.Group.Operator_Texts.size()) gens.push_back(op_text(kgroup, op));
    }
  }
  const std::string_view l = kgroup.Group.Lattice_Letter.view();
  // The centring translations are added as generators of their own. F needs just two, since their
  // sum is (0,1/2,1/2) up to a whole cell; for R the doubled translation gives (1/3,2/3,2/3) in
  // the same way.
  switch (l.empty() ? ' ' : l[0]) {
    case 'A': gens.push_back("x,y+1/2,z+1/2"); break;
    case 'B': gens.push_back("x+1/2,y,z+1/2"); break;
    case 'C': gens.push_back("x+1/2,y+1/2,z"); break;
    case 'I': gens.push_back("x+1/2,y+1/2,z+1/2"); break;
    case 'F':
      gens.push_back("x+1/2,y+1/2,z");
      gens.push_back("x+1/2,y,z+1/2");
      break;
    case 'R': gens.push_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(" ", group_out, &gens, static_cast<int>(gens.size()), "GEN");
}

void Write_Kvector_Group(const Kvector_Group& kgroup, std::optional<int> unit) {
  const int u = unit.value_or(6);
  auto line = [&](const std::string& s) { vx::rt::write(u, "(a)", s); };
  const std::string_view lattice = kgroup.Group.Lattice_Letter.view();
  const V3<float> k = arm(kgroup, 1);
  line("");
  line("      PROPAGATION VECTOR GROUP INFORMATION");
  line("      ====================================");
  line("");
  line(" => The input propagation vector is: K=(" + reals(k) + " )");
  line(kgroup.Minus_K_Equivalent ? " => K .. IS .. equivalent to -K " : " => K .. IS NOT .. equivalent to -K ");
  line(" => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  line("    The list of equivalent k-vectors are also given on the right of operators.     ");
  std::vector<int> ext;
  // Runs to twice the size of G_k but stops at the first zero, so a record without the extension
  // lists G_k alone.
  for (int i = 1; i <= std::min(2 * kgroup.Num_Gk_Ops, 192) && kgroup.Gk_Ops(i) != 0; ++i) ext.push_back(kgroup.Gk_Ops(i));
  std::string l6 = " => Numerals of the extended little group operators:  {";
  for (size_t i = 0; i < ext.size(); ++i)
    l6 += vx::rt::sformat("(i3)", ext[i]) + (i + 1 < ext.size() ? "," : " }");
  line(l6);
  line(" => The star of K is formed by the following " + vx::rt::sformat("(i3)", kgroup.Num_Arms) + " vectors:");
  line("");
  // The longest operator text sets the column width, so that the arrows before the image vectors
  // line up.
  int width = 0;
  for (int n = 1; n <= kgroup.Group.Operator_Texts.size(); ++n)
    width = std::max(width, vx::rt::len_trim(kgroup.Group.Operator_Texts(n).view()));
  for (int j = 1; j <= std::min(kgroup.Num_Arms, 48); ++j) {
    line("");
    const V3<float> a = arm(kgroup, j);
    const std::string prefix = Equivalent_K_Vectors(-k, a, lattice) ? "  Eqv. -K: " : std::string(11, ' ');
    const std::string label = vx::rt::fit("k_" + std::to_string(j), 4);
    const int rep = kgroup.Gk_Ops(193 - j);
    line(prefix + label + " = (" + reals(a) + " )    Op: (" + vx::rt::sformat("(i3)", rep) + ") " + op_text(kgroup, rep));
    // Row 1 is the representative already printed on the arm's own line. The images are computed
    // afresh from k, so they may differ from the arm by a reciprocal lattice vector.
    for (int r = 2; r <= 48 && kgroup.Coset_Ops(r, j) != 0; ++r) {
      const int h = kgroup.Coset_Ops(r, j);
      V3<float> image{};
      if (h >= 1 && h <= kgroup.Group.Operators.size()) image = Reflection_Times_Rotation_R(k, kgroup.Group.Operators(h));
      // The 49 blanks equal the width of the arm line before its "Op:" text: 11 for the prefix, 4
      // for the label, 4 for " = (", 24 for the three reals and 6 for the closing part. Change
      // them together.
      line(std::string(49, ' ') + "Op: (" + vx::rt::sformat("(i3)", h) + ") " + vx::rt::fit(op_text(kgroup, h), width) +
           "  -> ( " + reals(image) + " )");
    }
  }
  line("");
  line(" => G_k has the following symmetry operators: ");
  line("");
  for (int i = 1; i <= std::min(kgroup.Num_Gk_Ops, 192); ++i)
    line("    " + vx::rt::sformat("(i3)", i) + " SYMM(" + vx::rt::sformat("(i3)", kgroup.Gk_Ops(i)) + ") = " +
         op_text(kgroup, kgroup.Gk_Ops(i)));
  if (!kgroup.Minus_K_Equivalent && kgroup.Group.Centrosymmetry_Code == 1) {
    line("");
    line(" => The original space group is non-centrosymmetric and K is not equivalent to -K");
    line("    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    line("    vector k=-K should be included in applications where final vector components have ");
    line("    to be real values.   ");
    line("");
  }
}

}  // namespace ORVL_Propagation_Vectors
