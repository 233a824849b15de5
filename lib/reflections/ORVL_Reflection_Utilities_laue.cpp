// Reciprocal asymmetric units of the Laue classes: the tests, the dispatch by group and the writer.
#include <string>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Reflection_Utilities {

namespace {

// Friedel's law: the first non-zero index of the order decides the sign of the whole triple.
V3<int> sign_rule(const V3<int>& h, int i1, int i2, int i3) {
  for (int i : {i1, i2, i3}) {
    if (h(i) < 0) return -h;
    if (h(i) > 0) return h;
  }
  return h;
}

const V3<int> kNone{};

std::string klass(std::string_view text) { return vx::rt::trim(ORVL_Text_Tools::Lower_Case_Copy(text)); }

enum class Laue { None, Tric, MonoB, MonoC, MonoA, Ortho, Tet4m, Tet4mmm, Tri3, Tri3m, Tri31m, Rho3, Rho3m, Hex6m, Hex6mmm, Cub3, Cub3m };

V3<int> apply(Laue c, const V3<int>& h) {
  switch (c) {
    case Laue::Tric: return Laue_Unit_Triclinic(h);
    case Laue::MonoB: return Laue_Unit_Monoclinic(h, "b");
    case Laue::MonoC: return Laue_Unit_Monoclinic(h, "c");
    case Laue::MonoA: return Laue_Unit_Monoclinic(h, "a");
    case Laue::Ortho: return Laue_Unit_Orthorhombic(h);
    case Laue::Tet4m: return Laue_Unit_Tetragonal(h, "4/m");
    case Laue::Tet4mmm: return Laue_Unit_Tetragonal(h, "4/mmm");
    case Laue::Tri3: return Laue_Unit_Trigonal(h, "-3");
    case Laue::Tri3m: return Laue_Unit_Trigonal(h, "-3m");
    case Laue::Tri31m: return Laue_Unit_Trigonal(h, "-31m");
    case Laue::Rho3: return Laue_Unit_Trigonal(h, "-3 R");
    case Laue::Rho3m: return Laue_Unit_Trigonal(h, "-3m R");
    case Laue::Hex6m: return Laue_Unit_Hexagonal(h, "6/m");
    case Laue::Hex6mmm: return Laue_Unit_Hexagonal(h, "6/mmm");
    case Laue::Cub3: return Laue_Unit_Cubic(h, "m-3");
    case Laue::Cub3m: return Laue_Unit_Cubic(h, "m-3m");
    default: return kNone;
  }
}

Laue mono(char axis) { return axis == 'c' ? Laue::MonoC : axis == 'a' ? Laue::MonoA : Laue::MonoB; }

Laue by_number(int n, const Space_Group& g) {
  if (n <= 2) return Laue::Tric;
  if (n <= 15) return mono(detail::unique_axis(g));
  if (n <= 74) return Laue::Ortho;
  if (n <= 88) return Laue::Tet4m;
  if (n <= 142) return Laue::Tet4mmm;
  if (n <= 148) return Laue::Tri3;
  switch (n) {
    case 149: case 151: case 153: case 157: case 159: case 162: case 163: return Laue::Tri31m;
    default: break;
  }
  if (n <= 167) return Laue::Tri3m;
  if (n <= 176) return Laue::Hex6m;
  if (n <= 194) return Laue::Hex6mmm;
  if (n <= 206) return Laue::Cub3;
  return Laue::Cub3m;
}

// Groups built from operators are dispatched by their Laue-class text, character for character.
Laue by_text(const Space_Group& g) {
  const std::string_view t = g.Laue_Class.view();
  auto is = [&](std::string_view s) { return vx::rt::Text<5>(s).view() == t; };
  if (is("-1")) return Laue::Tric;
  if (is("2/m")) return mono(detail::unique_axis(g));
  if (is("mmm")) return Laue::Ortho;
  if (is("4/m")) return Laue::Tet4m;
  if (is("4/mmm")) return Laue::Tet4mmm;
  if (is("-3")) return Laue::Tri3;
  // The symmetry module names this class "-3m1"; both names mean the same unit.
  if (is("-3m") || is("-3m1")) return Laue::Tri3m;
  if (is("-31m")) return Laue::Tri31m;
  if (is("-3 R")) return Laue::Rho3;
  if (is("-3m R")) return Laue::Rho3m;
  if (is("6/m")) return Laue::Hex6m;
  if (is("6/mmm")) return Laue::Hex6mmm;
  if (is("m-3")) return Laue::Cub3;
  if (is("m-3m")) return Laue::Cub3m;
  return Laue::None;
}

// On rhombohedral axes the hexagonal-axes inequalities would list some reflections twice and miss
// others: the rhombohedral form of the class takes over, whatever the group is named.
Laue rhombohedral_form(const Space_Group& g, Laue c) {
  if (!detail::rhombohedral_axes(g)) return c;
  return c == Laue::Tri3 || c == Laue::Rho3 ? Laue::Rho3 : Laue::Rho3m;
}

Laue of_group(const Space_Group& g) {
  if (g.Number >= 1 && g.Number <= 230) return rhombohedral_form(g, by_number(g.Number, g));
  return rhombohedral_form(g, by_text(g));
}

const char* info_text(Laue c) {
  switch (c) {
    case Laue::Tric: return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    case Laue::MonoB: return "hkl: k >=0, l >=0   hk0: h >=0";
    case Laue::MonoC: return "hkl: k >=0, l >=0   h0l: h >=0";
    case Laue::MonoA: return "hkl: h >=0, l >=0   0kl: l >=0";
    case Laue::Ortho: return "hkl: h >=0, k >=0, l >=0";
    case Laue::Tet4m: return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    case Laue::Tet4mmm: return "hkl: h >=0, k >=0, l >=0 and h >=k";
    case Laue::Tri3: return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    case Laue::Tri3m: return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ";
    case Laue::Tri31m: return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
    case Laue::Hex6m: return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ";
    case Laue::Hex6mmm: return "hkl: h >=0, k >=0, l >=0 with h >=k";
    case Laue::Cub3: return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    case Laue::Cub3m: return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    default: return "";
  }
}

}  // namespace

namespace detail {

char unique_axis(const Space_Group& group) {
  if (group.Number >= 1 && group.Number <= 230) {
    const std::string_view s = group.Setting_Choice.view();
    char c = s.size() >= 1 ? s[0] : ' ';
    if (c == '-') c = s.size() >= 2 ? s[1] : ' ';
    return c == 'a' || c == 'c' ? c : 'b';
  }
  // A group built from operators names no setting: its two-fold axis (or the normal of its
  // mirror) is the unique axis, the index the proper rotation keeps.
  const int n = std::min(group.Reduced_Operator_Count, group.Operators.size());
  for (int i = 2; i <= n; ++i) {
    const auto& r = group.Operators(i).Rotation;
    int d = r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
            r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
    bool diagonal = true;
    int kept = 0, axis = 0;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        if (a != b && r(a, b) != 0) diagonal = false;
        if (a == b && d * r(a, b) == 1) {
          ++kept;
          axis = a;
        }
      }
    if (diagonal && kept == 1) return axis == 1 ? 'a' : axis == 3 ? 'c' : 'b';
  }
  return 'b';
}

bool rhombohedral_axes(const Space_Group& group) {
  const std::string_view t = group.Laue_Class.view();
  auto is = [&](std::string_view s) { return vx::rt::Text<5>(s).view() == t; };
  if (group.Number >= 1 && group.Number <= 230 && (group.Number < 143 || group.Number > 167)) return false;
  if (is("-3 R") || is("-3m R")) return true;
  if (!(group.Number >= 143 && group.Number <= 167) && !(is("-3") || is("-3m") || is("-3m1") || is("-31m")))
    return false;
  // The three-fold axis along a + b + c permutes the axes cyclically; on hexagonal axes no
  // rotation of a trigonal group is a permutation of order three.
  const vx::rt::M3<int> zxy{0, 1, 0, 0, 0, 1, 1, 0, 0}, yzx{0, 0, 1, 1, 0, 0, 0, 1, 0};
  const int n = std::min(group.Reduced_Operator_Count, group.Operators.size());
  for (int i = 1; i <= n; ++i) {
    const auto& r = group.Operators(i).Rotation;
    if (r == zxy || r == yzx) return true;
  }
  return false;
}

}  // namespace detail

V3<int> Laue_Unit_Triclinic(const V3<int>& h) { return sign_rule(h, 3, 1, 2); }

V3<int> Laue_Unit_Monoclinic(const V3<int>& h, std::optional<std::string_view> axis) {
  char a = 'b';
  if (axis && !axis->empty()) {
    std::string l = ORVL_Text_Tools::Lower_Case_Copy(axis->substr(0, 1));
    a = l[0] == ' ' ? 'b' : l[0];
  }
  if (a == 'b') {
    V3<int> p = sign_rule(h, 3, 2, 1);
    if (p == kNone) return kNone;
    bool ok = p(3) == 0 ? p(1) >= 0 : p(2) >= 0;
    return ok ? p : kNone;
  }
  if (a == 'c') {
    V3<int> p = sign_rule(h, 3, 2, 1);
    if (p == kNone) return kNone;
    bool ok = p(2) == 0 ? p(1) >= 0 : (p(2) >= 0 && p(3) >= 0);
    return ok ? p : kNone;
  }
  if (a == 'a') {
    // The two-fold along a pairs (h,k,l) with (h,-k,-l) and the mirror with (-h,k,l); after the
    // sign rule on h, l decides and k breaks the tie in the plane l = 0.
    V3<int> p = sign_rule(h, 1, 3, 2);
    if (p == kNone) return kNone;
    bool ok = p(3) > 0 || (p(3) == 0 && p(2) >= 0);
    return ok ? p : kNone;
  }
  return kNone;
}

V3<int> Laue_Unit_Orthorhombic(const V3<int>& h) {
  V3<int> p = sign_rule(h, 1, 2, 3);
  return p(1) >= 0 && p(2) >= 0 && p(3) >= 0 ? p : kNone;
}

V3<int> Laue_Unit_Tetragonal(const V3<int>& h, std::string_view laue) {
  const std::string c = klass(laue);
  V3<int> p = sign_rule(h, 1, 2, 3);
  if (c == "4/m") {
    bool ok = p(1) == 0 ? (p(2) >= 0 && p(3) >= 0) : (p(1) >= 1 && p(2) >= 1 && p(3) >= 0);
    return ok ? p : kNone;
  }
  if (c == "4/mmm") {
    bool ok = p(1) >= 0 && p(2) >= 0 && p(3) >= 0 && p(1) >= p(2);
    return ok ? p : kNone;
  }
  return kNone;
}

V3<int> Laue_Unit_Trigonal(const V3<int>& h, std::string_view laue) {
  const std::string c = klass(laue);
  V3<int> p = sign_rule(h, 1, 2, 3);
  const int a = p(1), b = p(2), l = p(3);
  bool ok = false;
  if (c == "-3") {
    ok = (l >= 1 && ((a == 0 && b >= 0) || (a > 0 && a + b >= 1))) || (l == 0 && a > 0 && b >= 0);
  } else if (c == "-3m") {
    ok = (a >= b && b >= 0) || (a < b && b >= 1 && l >= 1);
  } else if (c == "-31m") {
    ok = (a >= b && b >= 1) || (b == 0 && l >= 0);
  } else if (c == "-3 r") {
    // Rhombohedral axes: the class permutes the indices cyclically and changes their sign; the
    // member kept is the largest of its set in the order of h, then k, then l.
    ok = a >= 1 && b > -a && b <= a && l >= -a && (l < a || (l == a && b == a));
  } else if (c == "-3m r") {
    // Every permutation with either sign: the indices in falling order, the sign that makes
    // h + l positive, and k >= 0 where h + l = 0 leaves both signs in that order.
    ok = a >= b && b >= l && (a + l > 0 || (a + l == 0 && b >= 0));
  } else {
    return kNone;
  }
  return ok ? p : kNone;
}

V3<int> Laue_Unit_Hexagonal(const V3<int>& h, std::string_view laue) {
  const std::string c = klass(laue);
  V3<int> p = sign_rule(h, 1, 2, 3);
  bool ok = false;
  if (c == "6/m") {
    ok = p(3) >= 0 && ((p(1) == 0 && p(2) >= 0) || (p(1) >= 1 && p(2) >= 1));
  } else if (c == "6/mmm") {
    ok = p(2) >= 0 && p(2) <= p(1) && p(3) >= 0;
  } else {
    return kNone;
  }
  return ok ? p : kNone;
}

V3<int> Laue_Unit_Cubic(const V3<int>& h, std::string_view laue) {
  const std::string c = klass(laue);
  V3<int> p = sign_rule(h, 1, 2, 3);
  bool ok = false;
  if (c == "m-3") {
    ok = p(3) >= 0 && p(3) <= p(1) && (p(2) == p(3) || (p(3) < p(1) && p(3) < p(2)));
  } else if (c == "m-3m") {
    ok = p(3) >= 0 && p(3) <= p(2) && p(2) <= p(1);
  } else {
    return kNone;
  }
  return ok ? p : kNone;
}

V3<int> Reduce_To_Laue_Unit(const V3<int>& h, const Space_Group& group) { return apply(of_group(group), h); }

V3<int> Equivalent_In_Laue_Unit(const V3<int>& h, const Space_Group& group) {
  const int n = std::min(group.Reduced_Operator_Count, group.Operators.size());
  for (int i = 1; i <= n; ++i) {
    V3<int> r = Reduce_To_Laue_Unit(detail::times_rotation(h, group.Operators(i).Rotation), group);
    if (!(r == kNone)) return r;
  }
  return kNone;
}

void Write_Laue_Unit_Info(const Space_Group& group, std::optional<int> unit) {
  const Laue c = of_group(group);
  // The inequalities printed are those of hexagonal axes; the rhombohedral forms have none here.
  const Laue named = by_text(group);
  auto rhombohedral = [](Laue l) { return l == Laue::Rho3 || l == Laue::Rho3m; };
  if (c == Laue::None || named == Laue::None || rhombohedral(c) || rhombohedral(named)) {
    Err_Refl = true;
    Err_Refl_Mess = " SpaceGroup Laue Wrong";
    return;
  }
  const int u = unit.value_or(6);
  std::string line = "    [" + std::string(group.Laue_Class.view()) + "]  " + vx::rt::fit(info_text(c), 110);
  vx::rt::write(u, "(a)", " => Reciprocal Asymmetric Unit ");
  vx::rt::write(u, "(a)", line);
}

}  // namespace ORVL_Reflection_Utilities
