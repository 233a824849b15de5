// Hermann-Mauguin symbols: splitting into directions, checks and the rules that give the reduced operators.
#include <cmath>
#include <string>

#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

// Both parts start at zero, so a fresh Op is not the identity; its rotation has to be set before
// it enters a product.
struct Op {
  M3<int> R{};
  V3<float> t{};
};

M3<int> identity3() { return M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// Rotation from its three rows.
M3<int> rows(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32, int a33) {
  M3<int> m{};
  m(1, 1) = a11; m(1, 2) = a12; m(1, 3) = a13;
  m(2, 1) = a21; m(2, 2) = a22; m(2, 3) = a23;
  m(3, 1) = a31; m(3, 2) = a32; m(3, 3) = a33;
  return m;
}

// (A, a) after (B, b).
Op after(const Op& a, const Op& b) {
  Op r;
  r.R = vx::rt::matmul(a.R, b.R);
  // The sum is not brought back into one cell. A 4_1 step of 0.25 along z gives 0.5 and then 0.75,
  // but a 6_5 step soon passes 1, and Reduce_Operator_Translations folds such values at the end of
  // HM_Symbol_Operators.
  r.t = detail::rotate(a.R, b.t) + a.t;
  return r;
}

int det3(const M3<int>& m) {
  return m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
         m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
}

bool near(float a, float b) { return std::fabs(a - b) < 0.0002f; }

// Work data of one interpretation.
struct HM_Work {
  // Row 0 and column 0 are spare, so that directions and places can be counted from 1 as in the
  // rules below.
  char D[4][5];  // D[d][p], 1-based, blank when unset
  // Stays -1 until the lattice letter is read, becomes 0 then, and counts the direction words up
  // to 3.
  int ndir = -1;
  int lattice_index = 0;  // "PABCFIR"
  // 1 while the symbol implies no centre of inversion. At 0 the list holds one operator of each
  // pair related by the inversion, which is why centred groups are built from half of their
  // operators.
  int acentric = 1;
  int count = 1;
  // Slots 1 to 24 are in use, and a cubic symbol with three directions fills them all. Slot 1 is
  // the identity, and the builders write from slot 2 on.
  Op op[25];
  char first(int d) const { return D[d][1]; }
  char second(int d) const { return D[d][2]; }
};

// Cyclic neighbours: 1 goes to 2, 2 to 3 and 3 to 1, while prev_axis runs the other way, so 1 goes
// to 3.
int next_axis(int d) { return d % 3 + 1; }
int prev_axis(int d) { return (d + 1) % 3 + 1; }

bool is_plane(char c) { return c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'M' || c == 'N'; }
bool is_rot(char c) { return c >= '1' && c <= '6'; }

// The first breach is put into the shared error state and ends the check, so the order of the
// passes decides which message a symbol with several faults gets.
void check_directions(const char D[4][5]) {
  const std::string allowed = "123456ABCDMNP/- ";
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) {
      char c = D[d][p];
      if (allowed.find(c) == std::string::npos) {
        detail::set_error(std::string(" The symbol: ") + c + " is not allowed");
        return;
      }
      // Only the first place is tested, because a 5 is legal as a screw index, as in 65.
      if (p == 1 && c == '5') {
        detail::set_error(" The fivefold axis is not allowed");
        return;
      }
    }
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 3; ++p) {
      char c = D[d][p];
      // Unused places are blank and would otherwise count as repeats of each other.
      if (c == ' ') continue;
      for (int q = p + 1; q <= 4; ++q)
        if (D[d][q] == c) {
          detail::set_error(std::string(" The symbol: ") + c + " has been repeated within the same symmetry direction");
          return;
        }
      // "2C" is refused here while "2/C" passes, because the slash stands between the axis and the
      // plane.
      if (is_rot(c) && is_plane(D[d][p + 1]) && D[d][p + 1] != 'P') {
        detail::set_error(std::string(" A rotation axis cannot be immediately followed by a plane") + '\r' +
                          " within the same symmetry direction");
        return;
      }
      if (is_plane(c) && is_rot(D[d][p + 1])) {
        detail::set_error(std::string(" A mirror plane cannot be immediately followed by a rotation axis") + '\r' +
                          " within the same symmetry direction");
        return;
      }
    }
  for (int d = 1; d <= 3; ++d) {
    int planes = 0;
    for (int p = 1; p <= 4; ++p)
      if (is_plane(D[d][p])) ++planes;
    if (planes > 1) {
      detail::set_error(" There is more than one plane within the same symmetry direction");
      return;
    }
  }
  for (int d = 1; d <= 3; ++d) {
    int digits = 0;
    for (int p = 1; p <= 4; ++p)
      if (is_rot(D[d][p])) ++digits;
    // A screw index has to be smaller than its axis: 63 passes, 23 is refused. Equal digits need
    // no test here, as the repeat pass has already turned them away.
    if (digits > 1 && static_cast<unsigned char>(D[d][1]) < static_cast<unsigned char>(D[d][2])) {
      detail::set_error(std::string(" Screw axis: ") + D[d][1] + " " + D[d][2] + " not allowed");
      return;
    }
  }
}

// Letters of direction d acting on translation t (monoclinic and orthorhombic rules, D excluded).
void letters(const HM_Work& w, int d, V3<float>& t) {
  // A 2_1 axis moves by half a cell along its own direction. The letters below assign rather than
  // add, so two letters naming the same axis still give one half.
  if (w.first(d) == '2' && w.second(d) == '1') t(d) = 0.5f;
  for (int p = 1; p <= 4; ++p) {
    switch (w.D[d][p]) {
      case 'A': t(1) = 0.5f; break;
      case 'B': t(2) = 0.5f; break;
      case 'C': t(3) = 0.5f; break;
      // The diagonal glide moves along both axes lying in the plane: for direction 2 these are 3
      // and 1.
      case 'N': t(next_axis(d)) = 0.5f; t(prev_axis(d)) = 0.5f; break;
      default: break;
    }
  }
}

void monoclinic(HM_Work& w) {
  w.count = 2;
  int d = 0;
  // The unique axis is the last direction that does not begin with 1. The caller sends a symbol
  // with 1 in all three directions to the triclinic case, so d is not 0 afterwards.
  for (int k = 1; k <= 3; ++k)
    if (w.first(k) != '1') d = k;
  M3<int> r = identity3();
  // A twofold axis keeps its own coordinate and negates the other two; a plane negates only its
  // normal. For "P 1 21/C 1" d is 2, the diagonal is (-1, 1, -1) and the translation becomes (0,
  // 0.5, 0.5), with the mirror half left to the inversion.
  if (w.first(d) == '2') {
    for (int k = 1; k <= 3; ++k)
      if (k != d) r(k, k) = -1;
  } else {
    r(d, d) = -1;
  }
  w.op[2].R = r;
  for (int k = 1; k <= 3; ++k) letters(w, k, w.op[2].t);
}

void orthorhombic(HM_Work& w) {
  w.count = 4;
  int q = 1, dflag = w.acentric;
  // With three plane letters, as in "P N M A", the group has a centre. Setting q to -1 turns each
  // mirror into the twofold axis along its normal, so the list holds proper rotations and the
  // inversion supplies the planes.
  if (w.first(1) != '2' && w.first(2) != '2' && w.first(3) != '2') {
    q = -1;
    w.acentric = 0;
    dflag = 0;
  }
  for (int d = 1; d <= 3; ++d) {
    // With q at 1, a direction starting with 2 gives a twofold axis and any other start gives a
    // mirror normal to that direction.
    int e = w.first(d) == '2' ? -1 : 1;
    M3<int> r{};
    for (int k = 1; k <= 3; ++k) r(k, k) = q * e;
    r(d, d) = -r(d, d);
    w.op[d + 1].R = r;
  }
  bool has_d = false;
  for (int d = 1; d <= 3; ++d) {
    V3<float>& t = w.op[d + 1].t;
    letters(w, d, t);
    for (int p = 1; p <= 4; ++p)
      if (w.D[d][p] == 'D') {
        has_d = true;
        // Diamond glides take quarters on all three axes without a centre, but only on the two
        // axes other than d when the centre sits at the origin.
        if (dflag == 1) {
          t = V3<float>{0.25f, 0.25f, 0.25f};
        } else {
          t(next_axis(d)) = 0.25f;
          t(prev_axis(d)) = 0.25f;
        }
      }
  }
  // The closing rules below work on halves alone, so a symbol with a D keeps the quarters just
  // set.
  if (has_d) return;
  Op* o = w.op;
  if (dflag != 1) {
    // Two halves make a whole cell, which is stored as 0.
    auto sum = [](float a, float b) {
      float s = a + b;
      return std::fabs(s - 1.0f) < 0.0002f ? 0.0f : s;
    };
    // The product of two of the twofold axes has to be the third one, translations included, so
    // the component along each axis is the sum of those of the other two. For "P N M A" this gives
    // (0.5, 0.5, 0.5), (0, 0.5, 0) and (0.5, 0, 0.5).
    float a = sum(o[3].t(1), o[4].t(1));
    float b = sum(o[4].t(2), o[2].t(2));
    float c = sum(o[2].t(3), o[3].t(3));
    o[2].t(1) = a;
    o[3].t(2) = b;
    o[4].t(3) = c;
    int li = w.lattice_index;
    if (li == 1 || li == 5 || li == 7) return;  // P, F, and R (no centred face to shift from)
    int m = 0;
    bool mirror[4] = {false, false, false, false};
    for (int d = 1; d <= 3; ++d)
      for (int p = 1; p <= 4; ++p)
        if (w.D[d][p] == 'M') mirror[d] = true;
    for (int d = 1; d <= 3; ++d) m += mirror[d] ? 1 : 0;
    V3<float> shift{0.0f, 0.0f, 0.0f};
    bool shifted = false;
    if (li == 6 && m == 2) {
      shift = V3<float>{0.25f, 0.25f, 0.25f};
      shifted = true;
    } else if (m == 0 || m == 3 || li == 6) {
      shifted = false;
    } else {
      // The lattice index less one is the axis normal to the centred face. Unless that direction
      // holds a mirror, the origin moves by a quarter along both edges of the face; for "C M C A"
      // the shift is (0.25, 0.25, 0).
      int normal = li - 1;  // A 1, B 2, C 3
      if (!mirror[normal]) {
        shift = V3<float>{0.25f, 0.25f, 0.25f};
        shift(normal) = 0.0f;
        shifted = true;
      }
    }
    if (!shifted) return;
    for (int k = 1; k <= 4; ++k) {
      for (int i = 1; i <= 3; ++i) {
        float s = 0.0f;
        // Moving the origin adds (I - R) times the shift. A twofold axis along x with the shift
        // (0.25, 0.25, 0) gains (0, 0.5, 0), since only the reversed coordinates change.
        for (int j = 1; j <= 3; ++j) s += static_cast<float>((i == j ? 1 : 0) - o[k].R(i, j)) * shift(j);
        float v = o[k].t(i) + s;
        // A value of exactly 1 passes through here and is folded to 0 later by
        // Reduce_Operator_Translations.
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        o[k].t(i) = v;
      }
    }
    return;
  }
  bool all_proper = det3(o[2].R) == 1 && det3(o[3].R) == 1 && det3(o[4].R) == 1;
  if (all_proper) {
    // Each screw axis contributes 0.5, so the sum f tells how many there are: 0.5 for one, 1 for
    // two and 1.5 for three.
    float own[4] = {0.0f, o[2].t(1), o[3].t(2), o[4].t(3)};
    float f = own[1] + own[2] + own[3];
    if (f < 0.0002f) return;
    if (f <= 0.5f + 0.0002f) {
      // One screw axis: its half also goes to one other axis so that the product closes. In "P 2 2
      // 21" the axis along y receives 0.5 in z.
      for (int d = 1; d <= 3; ++d)
        if (own[d] >= 0.0002f) o[prev_axis(d) + 1].t(d) = 0.5f;
    } else if (f <= 1.0f + 0.0002f) {
      for (int d = 1; d <= 3; ++d)
        if (own[d] < 0.000001f) {
          // Two screw axes: d is the plain axis, and each screw axis takes a half along the other
          // one. "P 21 21 2" gives (0.5, 0.5, 0) for both.
          int e = next_axis(d), g = next_axis(e);
          o[e + 1].t(g) = 0.5f;
          o[g + 1].t(e) = 0.5f;
        }
    } else {
      // Three screw axes that do not meet: the translations become (0.5, 0.5, 0), (0, 0.5, 0.5)
      // and (0.5, 0, 0.5).
      for (int d = 1; d <= 3; ++d) o[d + 1].t(next_axis(d)) = 0.5f;
    }
    return;
  }
  int d2 = 0;
  for (int d = 1; d <= 3; ++d)
    if (det3(o[d + 1].R) == 1) d2 = d;
  bool mn = (w.first(1) == 'M' && w.first(2) == 'N') || (w.first(2) == 'M' && w.first(3) == 'N') ||
            (w.first(3) == 'M' && w.first(1) == 'N');
  // Two planes and a twofold axis close only if their translations add up to whole cells on every
  // coordinate. "P C A 21" adds up to 0.5 in x, so the first plane gains the half there that the
  // second already has.
  for (int u = 1; u <= 3; ++u) {
    float f = o[2].t(u) + o[3].t(u) + o[4].t(u);
    if (near(f, 0.0f) || near(f, 1.0f)) continue;
    if (mn) {
      o[prev_axis(u) + 1].t(u) = 0.5f;
    } else {
      for (int d = 1; d <= 3; ++d)
        if (d != d2 && !near(o[d + 1].t(u), 0.5f)) o[d + 1].t(u) = 0.5f;
    }
  }
}

void second_half(HM_Work& w, int h, const M3<int>& M, const V3<float>& s) {
  Op sec{M, s};
  // As operator 1 is the identity, operator h + 1 is the new generator itself. The first h
  // operators have to be final before this call.
  for (int k = 1; k <= h; ++k) w.op[h + k] = after(sec, w.op[k]);
}

void tetragonal(HM_Work& w) {
  w.count = w.ndir == 3 ? 8 : 4;
  char c2 = w.D[1][2], c3 = w.D[1][3], c4 = w.D[1][4];
  bool lat_i = w.lattice_index == 6;
  Op& o2 = w.op[2];
  if (w.first(1) == '-') {
    // This is the negative of the fourfold rotation below, and it takes no translation.
    o2.R = rows(0, 1, 0, -1, 0, 0, 0, 0, -1);
  } else {
    o2.R = rows(0, -1, 0, 1, 0, 0, 0, 0, 1);
    if (c2 == '1') o2.t(3) = 0.25f;
    if (c2 == '2') o2.t(3) = 0.5f;
    if (c2 == '3') o2.t(3) = 0.75f;
    // B, C, D and E run forward only, so the loop ends after four steps at the latest. For "I 41"
    // the path is B, C, D, E, with the translation ending at (0, 0.5, 0.25).
    char state = 'B';
    if (c3 == 'N') {
      o2.t(1) = 0.5f;
    } else if (c4 == 'N') {
      if (w.ndir == 3) o2.t(1) = 0.5f;
      if (w.ndir == 1) state = 'C';
    }
    while (state != 'X') {
      switch (state) {
        case 'B':
          if (c2 == '1')
            state = (w.acentric == 1 && lat_i) ? 'C' : 'D';
          else
            state = 'E';
          break;
        case 'C':
          o2.t(2) = 0.5f;
          state = c2 == '1' ? 'D' : 'E';
          break;
        case 'D':
          if (w.acentric == 0 && lat_i) {
            // With a centre at the origin, 4_1 in a body-centred cell needs quarters in the plane,
            // and their order depends on whether the symbol has one direction or three.
            if (w.ndir == 1) {
              o2.t(1) = 0.75f;
              o2.t(2) = 0.25f;
            } else {
              o2.t(1) = 0.25f;
              o2.t(2) = 0.75f;
            }
            state = 'X';
          } else {
            state = 'E';
          }
          break;
        default:  // E
          if (w.second(2) == '1' || (c4 != 'N' && w.first(2) == 'N' && w.first(3) == 'M')) {
            o2.t(1) = 0.5f;
            o2.t(2) = 0.5f;
          }
          state = 'X';
          break;
      }
    }
  }
  // Slots 3 and 4 are the square and the cube of slot 2, so its translation must be settled first.
  w.op[3] = after(w.op[2], w.op[2]);
  w.op[4] = after(w.op[2], w.op[3]);
  if (w.ndir < 2) return;
  M3<int> M{};
  V3<float> s{0.0f, 0.0f, 0.0f};
  auto plane_rule = [&]() {
    M = rows(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    if (w.first(2) == 'C') s = V3<float>{0.0f, 0.0f, 0.5f};
    if (w.first(2) == 'N') s = V3<float>{0.5f, 0.5f, 0.5f};
    if (w.first(2) == 'B') s = V3<float>{0.5f, 0.5f, 0.0f};
  };
  if (w.acentric == 0) {
    plane_rule();
    // With N in both places x reaches 1, which the final reduction takes to 0.
    if (c3 == 'N' || c4 == 'N') s(1) += 0.5f;
  } else if (w.first(2) == '2' && w.first(3) == '2') {
    // The generator is the twofold axis along the diagonal, (y, x, -z). It has to match the screw:
    // "P 41 2 2" takes 0.75 in z and "P 43 2 2" takes 0.25, while a 21 in the second direction
    // needs no shift.
    M = rows(0, 1, 0, 1, 0, 0, 0, 0, -1);
    if (w.second(2) == ' ' && !lat_i) {
      if (c2 == '1') s(3) = 0.75f;
      if (c2 == '2') s(3) = 0.5f;
      if (c2 == '3') s(3) = 0.25f;
    }
  } else if (w.first(2) == '2') {
    M = rows(1, 0, 0, 0, -1, 0, 0, 0, -1);
    if (w.first(3) == 'C') s(3) = 0.5f;
    if (w.first(3) == 'D') {
      s(3) = 0.25f;
      s(2) = 0.5f;
    }
    if (w.second(2) == '1') {
      s(1) = 0.5f;
      s(2) = 0.5f;
    }
  } else {
    plane_rule();
  }
  if (w.ndir == 3) second_half(w, 4, M, s);
}

bool trigonal_hexagonal(HM_Work& w) {
  char c1 = w.D[1][1], c2 = w.D[1][2];
  bool six = false;
  int h = 6;
  if (c1 == '3') {
    h = 3;
  } else if (c1 == '-' && c2 == '3') {
    h = 3;
    // The threefold rotations are listed without their sign, because the inversion supplies the
    // other half.
    w.acentric = 0;
  } else if (c1 == '6') {
    six = true;
  } else if (!(c1 == '-' && c2 == '6')) {
    return false;  // "2/3" and the like name no crystallographic axis
  }
  int built;
  if (!six) {
    // The square of the axis gets twice this step: 3_2 gives 2/3 and then 4/3, which is folded to
    // 1/3 later.
    float tc = c2 == '1' ? 1.0f / 3.0f : (c2 == '2' ? 2.0f / 3.0f : 0.0f);
    w.op[2].R = rows(0, -1, 0, 1, -1, 0, 0, 0, 1);
    w.op[2].t = V3<float>{0.0f, 0.0f, tc};
    w.op[3].R = rows(-1, 1, 0, -1, 0, 0, 0, 0, 1);
    w.op[3].t = V3<float>{0.0f, 0.0f, 2.0f * tc};
    built = 3;
    if (c2 == '6') {
      M3<int> mz = rows(1, 0, 0, 0, 1, 0, 0, 0, -1);
      // The axis -6 is a threefold axis with a mirror normal to it, so slots 4 to 6 are that
      // mirror times slots 1 to 3. A C plane in the symbol lifts the mirror by a quarter, seen
      // here as 0.5 in z.
      for (int k = 1; k <= 3; ++k) {
        w.op[k + 3].R = vx::rt::matmul(mz, w.op[k].R);
        w.op[k + 3].t = w.op[k].t;
        if (w.ndir >= 2 && (w.first(2) == 'C' || w.first(3) == 'C')) w.op[k + 3].t(3) = 0.5f;
      }
      built = 6;
    }
  } else {
    // The screw index in sixths: 6_3 moves by 3/6. A slash or a blank after the 6 gives 0.
    int k = (c2 >= '1' && c2 <= '5') ? c2 - '0' : 0;
    w.op[2].R = rows(1, -1, 0, 1, 0, 0, 0, 0, 1);
    w.op[2].t = V3<float>{0.0f, 0.0f, static_cast<float>(k) / 6.0f};
    for (int j = 2; j <= 5; ++j) w.op[j + 1] = after(w.op[2], w.op[j]);
    built = 6;
  }
  h = built;
  w.count = built;
  if (w.ndir < 2) return true;
  w.count = 2 * built;
  M3<int> M{};
  V3<float> s{0.0f, 0.0f, 0.0f};
  if (w.first(2) == '1' && w.first(3) == '2') {
    M = rows(0, -1, 0, -1, 0, 0, 0, 0, -1);
    // Twice the axis step keeps the twofold axis in register with the screw: "P 31 1 2" takes 2/3.
    s(3) = 2.0f * w.op[2].t(3);
  } else if (w.first(2) == '1') {
    M = rows(0, 1, 0, 1, 0, 0, 0, 0, 1);
    if (w.first(3) == 'C') s(3) = 0.5f;
  } else if (w.first(2) == '2') {
    M = rows(0, 1, 0, 1, 0, 0, 0, 0, -1);
    s(3) = (c1 == '3' && (c2 == '1' || c2 == '2')) ? 0.0f : 2.0f * w.op[2].t(3);
  } else {
    M = rows(0, -1, 0, -1, 0, 0, 0, 0, 1);
    if (w.first(2) == 'C') s(3) = 0.5f;
  }
  second_half(w, h, M, s);
  return true;
}

void cubic(HM_Work& w) {
  w.count = w.ndir == 3 ? 24 : 12;
  char f1 = w.first(1), c2 = w.D[1][2], f3 = w.first(3);
  int li = w.lattice_index;
  // A first direction that opens with a plane letter, as in "I A -3", brings a centre without any
  // slash.
  if (f1 != '2' && f1 != '4' && f1 != '-') w.acentric = 0;
  w.op[2].R = rows(1, 0, 0, 0, -1, 0, 0, 0, -1);
  w.op[3].R = rows(-1, 0, 0, 0, 1, 0, 0, 0, -1);
  w.op[4].R = rows(-1, 0, 0, 0, -1, 0, 0, 0, 1);
  for (int d = 1; d <= 3; ++d) {
    float v = f1 == 'N' ? 0.5f : (f1 == 'D' ? 0.25f : 0.0f);
    if (v > 0.0f) {
      w.op[d + 1].t(next_axis(d)) = v;
      w.op[d + 1].t(prev_axis(d)) = v;
    }
  }
  // The three twofold axes become screw axes that do not meet, as in "P 21 3". A face-centred cell
  // is left out, since these halves are already lattice translations there.
  if ((f1 == 'A' || f3 == 'D' || c2 == '1' || c2 == '3') && li != 5) {
    w.op[2].t(1) = 0.5f; w.op[2].t(2) = 0.5f;
    w.op[3].t(2) = 0.5f; w.op[3].t(3) = 0.5f;
    w.op[4].t(3) = 0.5f; w.op[4].t(1) = 0.5f;
  }
  // The threefold axis along the body diagonal takes (x, y, z) to (y, z, x). Slots 5 to 8 are this
  // times slots 1 to 4, and 9 to 12 are its square times them, so the second loop needs the first
  // one done.
  Op C{rows(0, 1, 0, 0, 0, 1, 1, 0, 0), V3<float>{0.0f, 0.0f, 0.0f}};
  for (int k = 1; k <= 4; ++k) w.op[k + 4] = after(C, w.op[k]);
  for (int k = 5; k <= 8; ++k) w.op[k + 4] = after(C, w.op[k]);
  if (w.ndir < 3) return;
  M3<int> M = f3 == '2' ? rows(0, 1, 0, 1, 0, 0, 0, 0, -1) : rows(0, 1, 0, 1, 0, 0, 0, 0, 1);
  V3<float> s{0.0f, 0.0f, 0.0f};
  if (f3 == 'C') {
    s(3) = 0.5f;
  } else if (f3 == 'N' || c2 == '2') {
    s = V3<float>{0.5f, 0.5f, 0.5f};
  } else if (f3 == 'D' || c2 == '1' || c2 == '3') {
    s = V3<float>{0.25f, 0.25f, 0.25f};
    // The quarters depend on the screw index and on the lattice: "P 41 3 2" takes (0.75, 0.25,
    // 0.25) and "P 43 3 2" takes (0.25, 0.75, 0.75).
    if (c2 == '1' && li == 1) s(1) = 0.75f;
    if (c2 == '1' && li == 6) { s(2) = 0.75f; s(3) = 0.75f; }
    if (c2 == '3' && li == 1) { s(2) = 0.75f; s(3) = 0.75f; }
  }
  second_half(w, 12, M, s);
}

}  // namespace

// Returns an empty text when the symbol already has blanks, is too short or does not parse.
// "P2_1/c:b1" becomes "P 21/c:b1".
std::string Spaced_HM_Symbol(std::string_view Symbol) {
  std::string s = vx::rt::trim(vx::rt::adjustl(Symbol));
  // A setting after a colon stays as it is written.
  std::string choice;
  if (const std::size_t colon = s.find(':'); colon != std::string::npos) {
    choice = s.substr(colon);
    s.resize(colon);
  }
  if (s.size() < 2 || s.find_first_of(" \t") != std::string::npos) return {};
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '1' && c <= '6'; };
  if (!letter(s[0])) return {};
  std::string out(1, s[0]);
  std::size_t i = 1;
  while (i < s.size()) {
    std::string part;
    if (letter(s[i])) {
      part = s.substr(i++, 1);
    } else {
      if (s[i] == '-') part = s.substr(i++, 1);
      if (i >= s.size() || !digit(s[i])) return {};
      part += s[i++];
      // Only the underscore ties a second digit to an axis; without it each digit is a direction
      // of its own, so "P222" becomes "P 2 2 2".
      if (i + 1 < s.size() && s[i] == '_' && digit(s[i + 1])) {
        part += s[i + 1];
        i += 2;
      }
      // An axis and the plane normal to it are one part: "2_1/c", "4/m".
      if (i + 1 < s.size() && s[i] == '/' && letter(s[i + 1])) {
        part.append(1, '/').append(1, s[i + 1]);
        i += 2;
      }
    }
    out.append(1, ' ').append(part);
  }
  return out + choice;
}

bool Is_Rotation_Digit(std::string_view text) {
  for (const char* c : {"1", "2", "3", "4", "5", "6"})
    if (vx::rt::same(text, c)) return true;
  return false;
}

bool Is_Plane_Letter(std::string_view text) {
  for (const char* c : {"A", "B", "C", "D", "M", "N"})
    if (vx::rt::same(text, c)) return true;
  return false;
}

bool Is_Axis_Letter(std::string_view text) {
  for (const char* c : {"x", "X", "y", "Y", "z", "Z"})
    if (vx::rt::same(text, c)) return true;
  return false;
}

bool Is_Digit_Text(std::string_view text) {
  std::string_view t = text.substr(0, static_cast<size_t>(vx::rt::len_trim(text)));
  // An empty text would be found at place 0, so a blank one has to be refused before the search.
  if (t.empty()) return false;
  return std::string_view("0123456789").find(t) != std::string_view::npos;
}

void Check_HM_Symbol(const HM_Direction_Table& HM_Directions) {
  Reset_Symmetry_Error();
  char D[4][5];
  for (int d = 0; d <= 3; ++d)
    for (int p = 0; p <= 4; ++p) D[d][p] = ' ';
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) {
      char c = HM_Directions(d, p);
      D[d][p] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : (c == '\0' ? ' ' : c);
    }
  check_directions(D);
}

void Reduce_Operator_Translations(int Count, int Flag, Mat<float>& Translations, int* Centrosymmetry) {
  int n = Count < Translations.cols() ? Count : Translations.cols();
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= 3 && i <= Translations.rows(); ++i) {
      // Adding 10 makes the truncation work as a floor for values above -10: -0.25 becomes 0.75
      // and 1 becomes 0.
      float x = Translations(i, k) + 10.0f;
      Translations(i, k) = x - static_cast<float>(static_cast<int>(x));
    }
  // Flag is the acentric mark of HM_Work, so 1 gives code 1 and 0 gives code 2.
  if (Centrosymmetry) *Centrosymmetry = 2 - Flag;
}

void HM_Symbol_Operators(int& System, int& Centrosymmetry, int& Lattice, int& Count, Arr3<int>& Rotations,
                         Mat<float>& Translations, TextRef Lattice_Symbol, std::string_view Symbol) {
  HM_Work w;
  for (int d = 0; d <= 3; ++d)
    for (int p = 0; p <= 4; ++p) w.D[d][p] = ' ';
  for (int k = 1; k <= 24; ++k) w.op[k] = Op{};
  w.op[1].R = identity3();
  Reset_Symmetry_Error();
  Count = 1;
  Lattice = 0;
  bool room = Rotations.extent(1) >= 3 && Rotations.extent(2) >= 3 && Rotations.extent(3) >= 24 &&
              Translations.rows() >= 3 && Translations.cols() >= 24;
  auto publish = [&]() {
    if (!room) return;
    for (int k = 1; k <= 24; ++k)
      for (int i = 1; i <= 3; ++i) {
        Translations(i, k) = k <= Count ? w.op[k].t(i) : 0.0f;
        for (int j = 1; j <= 3; ++j) Rotations(i, j, k) = k <= Count ? w.op[k].R(i, j) : 0;
      }
  };
  if (!room) {
    detail::set_error(" Work arrays too small for the operators of a space-group symbol");
    return;
  }
  // With Count at 1 this writes the identity and zeros, which is what the caller finds after any
  // of the error returns below.
  publish();
  std::string s = vx::rt::upper(vx::rt::fit(Symbol, 20));
  int last = vx::rt::len_trim(s);
  auto wrong = [&]() { detail::set_error(std::string(" Wrong space-group symbol: ") + std::string(Symbol)); };
  bool prev_blank = true;
  int pos = 0;
  for (int i = 0; i < last; ++i) {
    char c = s[static_cast<size_t>(i)];
    if (c == ' ') {
      prev_blank = true;
      pos = 0;
      continue;
    }
    if (w.ndir == -1) {
      size_t k = std::string_view("PABCFIR").find(c);
      // A letter glued to the next word (P21/c) is outside the grammar.
      if (k == std::string_view::npos || (i + 1 < last && s[static_cast<size_t>(i + 1)] != ' ')) {
        wrong();
        return;
      }
      static const int codes[7] = {1, 2, 3, 4, 7, 5, 6};
      w.lattice_index = static_cast<int>(k) + 1;
      Lattice = codes[k];
      w.ndir = 0;
      prev_blank = false;
      continue;
    }
    if (prev_blank) {
      if (w.ndir < 3) ++w.ndir;
      pos = 0;
    }
    prev_blank = false;
    if (pos < 4) ++pos;
    w.D[w.ndir][pos] = c;
    if (c == '/') w.acentric = 0;
  }
  if (w.ndir == -1) {
    wrong();
    return;
  }
  // Crystal system: a 3 in the second direction makes the symbol cubic before any other rule.
  int system = 0;
  for (int k = 1; k <= 4 && system == 0; ++k)
    if (w.D[2][k] == '3') system = 7;
  // Places are compared one by one from the left, so "43" is tetragonal by its 4 before its 3 is
  // reached, and "63" is hexagonal.
  for (int k = 1; k <= 4 && system == 0; ++k) {
    if (w.D[1][k] == '3') system = 5;
    else if (w.D[1][k] == '6') system = 6;
    else if (w.D[1][k] == '4') system = 4;
  }
  if (system == 0) {
    if (w.ndir < 2) {
      if (w.D[1][1] == '1' || w.D[1][1] == '-') {
        system = 1;
      } else {
        system = 2;
        for (int p = 1; p <= 4; ++p) {
          // The short form takes the second axis as unique: "P 21/C" is rewritten as "P 1 21/C 1"
          // so that monoclinic sees three directions.
          w.D[2][p] = w.D[1][p];
          w.D[1][p] = ' ';
        }
        w.D[1][1] = '1';
        w.D[3][1] = '1';
      }
    } else {
      // With a single unique axis at least one of the first two directions is 1, so the third need
      // not be asked.
      system = (w.D[1][1] == '1' || w.D[2][1] == '1') ? 2 : 3;
      // A monoclinic symbol with every direction "1" has no unique axis: it is the triclinic P 1.
      if (system == 2 && w.D[1][1] == '1' && w.D[2][1] == '1' && w.D[3][1] == '1') system = 1;
    }
  }
  System = system;
  // Indexed by the system number, with a blank for 0. Trigonal and hexagonal share h, but only the
  // trigonal case keeps its own lattice letter, as in hR.
  static const char family[] = " amothhc";
  char letter = "PABCFIR"[w.lattice_index - 1];
  Lattice_Symbol = std::string{family[system], system == 6 ? 'P' : letter};
  Reset_Symmetry_Error();
  check_directions(w.D);
  if (Symmetry_Error) return;
  bool ok = true;
  switch (system) {
    case 1:
      w.count = 1;
      if (w.first(1) == '-') w.acentric = 0;
      break;
    case 2: monoclinic(w); break;
    case 3: orthorhombic(w); break;
    case 4: tetragonal(w); break;
    case 5:
    case 6: ok = trigonal_hexagonal(w); break;
    default: cubic(w); break;
  }
  if (!ok) {
    wrong();
    return;
  }
  Lattice_Centring_Vectors(std::string(1, letter));
  if (Symmetry_Error) return;
  // Count is raised only when every check has passed, and it has to precede publish, which clears
  // the slots beyond it. The reduction comes last because it works on the published translations.
  Count = w.count;
  publish();
  Reduce_Operator_Translations(Count, w.acentric, Translations, &Centrosymmetry);
}

}  // namespace ORVL_Crystallographic_Symmetry
