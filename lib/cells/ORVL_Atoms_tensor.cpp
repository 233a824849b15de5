// Relations that the symmetry of a site imposes on a symmetric second-rank tensor.
#include <cmath>

#include "cells/ORVL_Atoms_operators.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"

namespace ORVL_Atoms {

using ORVL_Atoms::operators_detail::usable_operators;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::V3;
using vx::rt::Vec;

namespace {

// A site never has more operators than the holohedry of the cubic system.
constexpr int kMaxSiteOperators = 48;

// Reused by every call so that finding the site operators needs no new storage once they have room.
Vec<int> stabilizer_ops;
// Filled by Site_Stabilizer but not read here: a translation leaves a tensor unchanged, so only
// the rotations matter.
vx::rt::Mat<float> stabilizer_translations;

// Letters and factors run in the order 11, 22, 33, 12, 13, 23. A letter names the component that
// supplies the value ('a' is 11, 'f' is 23), and '0' marks one that must vanish. With "aaca00" and
// factor 0.5 in fourth place, component 12 is half of component 11.
struct Pattern {
  const char* letters;
  float m[6];
};

// Pattern of the key values: the first rule of the site's diagonal class that holds.
Pattern choose_pattern(int t11, int t22, int t33, int t12, int t13, int t23) {
  // The keys are whole multiples of 1000, so the integer halving loses nothing.
  auto h = [](int x) { return x / 2; };
  if (t11 == t22 && t22 == t33) {
    // Within each class the all-zero rule has to come first, because zeros would also satisfy the
    // equalities tested below it.
    if (t12 == t13 && t12 == t23 && t12 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 == t13 && t12 == t23) return {"aaaddd", {1, 1, 1, 1, 1, 1}};
    if (t12 == t13 && t12 == -t23) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    if (t12 == -t13 && t12 == -t23) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (t12 == -t13 && t12 == t23) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
  } else if (t11 == t22) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    // A threefold axis along z in hexagonal axes gives the keys 46000, 46000, 33000, 23000, 0, 0.
    // As 23000 is half of 46000, this rule must be tried before the general one for a free 12
    // component.
    if (t13 == 0 && t23 == 0 && t12 == h(t11)) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == t23) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    if (t13 == -t23) return {"aacdee", {1, 1, 1, 1, 1, -1}};
  } else if (t11 == t33) {
    if (t12 == 0 && t23 == 0 && t13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t23 == 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == t23) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (t12 == -t23) return {"abaded", {1, 1, 1, 1, 1, -1}};
  } else if (t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t13 == 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t12 == t13) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (t12 == -t13) return {"abbddf", {1, 1, 1, 1, -1, 1}};
  } else {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
    if (t13 == 0 && t23 == 0 && t12 == h(t11)) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0 && t12 == h(t22)) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
    if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == h(t11) && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
    if (t12 == h(t22) && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
    // Here 13 takes its value from 23, a later component. That works because 23 keeps its own
    // letter and is therefore not altered.
    if (t12 == h(t22) && t13 == h(t23)) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
    if (t12 == h(t11) && t23 == h(t13)) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  }
  // Also reached when the diagonal keys agree but no rule of their class holds; all six components
  // then stay independent.
  return {"abcdef", {1, 1, 1, 1, 1, 1}};
}

// Sums a fixed test tensor over the site rotations, reads the relations from the equalities in the
// sum, and imposes them on the caller's values, codes and multipliers. The first entry of ops is
// not read but counted as the identity, so n of 0 or 1 imposes nothing.
void constrain(const Space_Group& group, const int* ops, int n, FVec<float, 6>& TensVal, int& counter,
               FVec<int, 6>& codes, FVec<float, 6>& multipliers, std::optional<int> unit) {
  FVec<float, 6> K{};
  for (int k = 1; k <= 6; ++k) K(k) = static_cast<float>(codes(k));
  // Numbers are handed out before the pattern is known, so counter also advances for components
  // that are later tied or zeroed. With counter at 10, no codes set, multipliers of 1 and a
  // fourfold axis along z, it ends at 16 and the codes become 11, 11, 13, 0, 0, 0.
  for (int k = 1; k <= 6; ++k)
    if (K(k) < 1.0f && std::fabs(multipliers(k)) > 0.01f) {
      ++counter;
      K(k) = static_cast<float>(counter);
    }

  // The entries are chosen unequal, with no one half of another, so that the identity alone
  // matches no rule and any relation found comes from the symmetry.
  const M3<float> P{17.0f, 7.0f, 3.0f, 7.0f, 13.0f, 5.0f, 3.0f, 5.0f, 11.0f};
  M3<float> tot = P;
  // Adds R P R^T for each further operator; P itself is already in tot as the share of the
  // identity.
  for (int i = 2; i <= n; ++i) {
    const M3<int>& R = group.Operators(ops[i - 1]).Rotation;
    for (int r = 1; r <= 3; ++r)
      for (int s = 1; s <= 3; ++s) {
        float sum = 0.0f;
        for (int u = 1; u <= 3; ++u)
          for (int v = 1; v <= 3; ++v)
            sum += static_cast<float>(R(r, u)) * P(u, v) * static_cast<float>(R(s, v));
        tot(r, s) += sum;
      }
  }
  auto key = [&](int r, int s) { return vx::rt::nint(1000.0f * tot(r, s)); };
  Pattern p = choose_pattern(key(1, 1), key(2, 2), key(3, 3), key(1, 2), key(1, 3), key(2, 3));

  // A letter other than '0' refers to a component that carries its own letter, so no relation is
  // chained and the order of k does not matter. The multipliers passed in are overwritten before
  // they scale a value.
  for (int k = 1; k <= 6; ++k) {
    multipliers(k) = p.m[k - 1];
    char letter = p.letters[k - 1];
    if (letter == '0') {
      TensVal(k) = 0.0f;
      K(k) = 0.0f;
    } else {
      int j = letter - 'a' + 1;
      if (j != k) {
        TensVal(k) = multipliers(k) * TensVal(j);
        K(k) = K(j);
      }
    }
  }
  for (int k = 1; k <= 6; ++k)
    codes(k) = (std::fabs(multipliers(k)) < 0.01f || p.letters[k - 1] == '0') ? 0 : vx::rt::nint(K(k));

  if (!unit) return;
  int u = *unit;
  vx::rt::write(u, "(a,6i5)", "     Codes on TensVal       :  ", codes(1), codes(2), codes(3), codes(4), codes(5),
                codes(6));
  std::string letters(p.letters);
  vx::rt::write(u, "(a,6(a1,1x),6f7.3)", "     Codes and multipliers:  ", letters.substr(0, 1), letters.substr(1, 1),
                letters.substr(2, 1), letters.substr(3, 1), letters.substr(4, 1), letters.substr(5, 1), multipliers(1),
                multipliers(2), multipliers(3), multipliers(4), multipliers(5), multipliers(6));
  vx::rt::write(u, "(a)", "     Tensor_TOT matrix:  ");
  for (int i = 1; i <= 3; ++i) vx::rt::write(u, "(22x,3f12.4)", tot(i, 1), tot(i, 2), tot(i, 3));
}

}  // namespace

void Set_Tensor_Constraints(const V3<float>& position, FVec<float, 6>& TensVal, const Space_Group& group, int& counter,
                            FVec<int, 6>& codes, FVec<float, 6>& multipliers, std::optional<int> unit) {
  // The count is limited by the number found, the room of the list and the fixed array, whichever
  // is smallest.
  int n = 0;
  ORVL_Crystallographic_Symmetry::Site_Stabilizer(position, group, n, stabilizer_ops, stabilizer_translations);
  int ops[kMaxSiteOperators];
  int count = 0;
  for (int i = 1; i <= n && i <= stabilizer_ops.ubound() && count < kMaxSiteOperators; ++i)
    ops[count++] = stabilizer_ops(i);
  constrain(group, ops, count, TensVal, counter, codes, multipliers, unit);
}

void Set_Tensor_Constraints(const V3<float>& position, FVec<float, 6>& TensVal, const Space_Group& group, int& counter,
                            FVec<int, 6>& codes, FVec<float, 6>& multipliers, int n_ops, const Vec<int>& op_list,
                            std::optional<int> unit) {
  (void)position;
  // No site has more than 48 operators: the list is read only that far and within its own bounds,
  // and entries that name no operator of the group are passed over instead of being read.
  int available = usable_operators(group);
  int ops[kMaxSiteOperators];
  int count = 1;
  ops[0] = 1;
  int last = n_ops < op_list.ubound() ? n_ops : op_list.ubound();
  if (last > kMaxSiteOperators) last = kMaxSiteOperators;
  // Entry 1 is replaced by the identity without being read. With 8 usable operators, the list 1,
  // 4, 0, 7 gives ops 1, 4, 7 and a count of 3.
  for (int i = op_list.lbound() > 2 ? op_list.lbound() : 2; i <= last; ++i) {
    int op = op_list(i);
    if (op < 1 || op > available) continue;
    ops[count++] = op;
  }
  constrain(group, ops, n_ops < 1 ? 0 : count, TensVal, counter, codes, multipliers, unit);
}

}  // namespace ORVL_Atoms
