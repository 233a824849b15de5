// Symmetry-element symbols of operators, generator kinds and Seitz texts.
#include <cmath>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

// Absolute tolerance for fractional coordinates and translations, which are held in single
// precision.
constexpr float tol = 2.0e-4f;

bool near(float a, float b) { return std::fabs(a - b) <= tol; }

// A point, line or plane in parametric form: coordinate i is p(i) + c(i) times the parameter v(i),
// where 1, 2, 3 stand for x, y, z. Any other v(i) means that the coordinate is fixed at p(i).
struct Location {
  V3<float> p{};
  V3<float> c{};
  V3<int> v{};
};

Location solve(const M3<int>& m, const V3<float>& b) {
  Location l;
  ORVL_Vector_Geometry::Solve_System_R3(m, b, l.p, l.c, l.v);
  return l;
}

std::string location_text(const Location& l) {
  std::string s(80, ' ');
  Element_Location_Text(l.p, l.c, l.v, TextRef(s));
  return vx::rt::trim(s);
}

// Zero coefficients and parameters make all three coordinates fixed, so the location writer prints
// a plain triple; it serves for vectors as well as points.
std::string point_text(const V3<float>& p) {
  std::string s(80, ' ');
  Element_Location_Text(p, V3<float>{}, V3<int>{}, TextRef(s));
  return vx::rt::trim(s);
}

M3<int> minus_identity(const M3<int>& r) {
  M3<int> m = r;
  for (int i = 1; i <= 3; ++i) m(i, i) -= 1;
  return m;
}

// Triple product a . (b x c); its sign gives the handedness of the three vectors.
float det3(const V3<float>& a, const V3<float>& b, const V3<float>& c) {
  return a(1) * (b(2) * c(3) - b(3) * c(2)) - a(2) * (b(1) * c(3) - b(3) * c(1)) + a(3) * (b(1) * c(2) - b(2) * c(1));
}

// Sense of the rotation R, t about the axis of the location: true for "+".
bool positive_sense(const Location& l, const M3<int>& r, const V3<float>& t) {
  // a and b are two points of the axis, b with each parameter set to 1, so d below is the axis
  // direction whose sense decides between "+" and "-".
  V3<float> a = l.p;
  V3<float> b = l.p;
  for (int i = 1; i <= 3; ++i)
    if (l.v(i) != 0) b(i) = l.p(i) + l.c(i);
  V3<float> d = b - a;
  V3<float> q{};
  // The three branches build q with a zero component-wise product with b, dividing by a coordinate
  // known to be positive. The unequal weights 0.5 and 0.7 only vary the choice of point.
  if (b(1) > 0.0f) {
    q = V3<float>{-(0.7f * b(2) * b(2) + 0.5f * b(3) * b(3)) / b(1), 0.7f * b(2), 0.5f * b(3)};
  } else if (b(2) > 0.0f) {
    q = V3<float>{0.5f * b(1), -(0.5f * b(1) * b(1) + 0.7f * b(3) * b(3)) / b(2), 0.7f * b(3)};
  } else if (b(3) > 0.0f) {
    q = V3<float>{0.5f * b(1), 0.7f * b(2), -(0.5f * b(1) * b(1) + 0.7f * b(2) * b(2)) / b(3)};
  } else {
    // No positive coordinate: any point off the axis tells the sense; take the cell axis
    // least parallel to the direction.
    int k = 1;
    for (int i = 2; i <= 3; ++i)
      if (std::fabs(d(i)) < std::fabs(d(k))) k = i;
    q = a;
    q(k) = q(k) + 1.0f;
  }
  // Moves q away from the axis point wherever a coordinate coincides; x*x + 0.5 (or 1, or 1.5) has
  // no real solution equal to x, so the shift cannot vanish. Example: for -y,x,z the axis gives a
  // = (0,0,0), d = (0,0,1) and q = (0,0,0), which becomes (0.5,1,1.5). Its image is (-1,0.5,1.5)
  // and the determinant 0.25 + 1 = 1.25 is positive, hence "+".
  if (near(q(1), a(1))) q(1) = q(1) * q(1) + 0.5f;
  if (near(q(2), a(2))) q(2) = q(2) * q(2) + 1.0f;
  if (near(q(3), a(3))) q(3) = q(3) * q(3) + 1.5f;
  V3<float> qp = detail::rotate(r, q) + t;
  return det3(d, q - a, qp - a) > 0.0f;
}

bool matches(const V3<float>& u, float a, float b, float c) { return near(u(1), a) && near(u(2), b) && near(u(3), c); }

// Tests for glide vectors with two components of a quarter and one of zero, or with three
// quarters; pm accepts either sign. The components must already be reduced to between -1/2 and
// 1/2.
bool is_diamond(const V3<float>& u) {
  const float q = 0.25f;
  auto pm = [](const V3<float>& v, int i, float x) { return near(v(i), x) || near(v(i), -x); };
  return (near(u(1), q) && pm(u, 2, q) && near(u(3), 0.0f)) || (near(u(1), 0.0f) && near(u(2), q) && pm(u, 3, q)) ||
         (pm(u, 1, q) && near(u(2), 0.0f) && near(u(3), q)) || (near(u(1), q) && near(u(2), q) && pm(u, 3, q)) ||
         (pm(u, 1, q) && near(u(2), q) && near(u(3), q)) || (near(u(1), q) && pm(u, 2, q) && near(u(3), q)) ||
         (near(u(1), -q) && near(u(2), q) && pm(u, 3, q)) || (pm(u, 1, q) && near(u(2), -q) && near(u(3), q)) ||
         (near(u(1), q) && pm(u, 2, q) && near(u(3), -q));
}

}  // namespace

void Element_Location_Text(const V3<float>& p, const V3<float>& c, const V3<int>& v, TextRef text) {
  static const char letters[4] = {' ', 'x', 'y', 'z'};
  // A coefficient 1/2 is cleared by doubling the coefficients of its parameter, so the plane
  // of x,x-y,z reads 2x,x,z; the coefficients of another parameter stay as they are.
  V3<float> cc = c;
  // Slot 0 collects halves whose parameter index lies outside 1..3; if it is set, all three
  // coefficients are doubled.
  bool doubled[4] = {false, false, false, false};
  for (int i = 1; i <= 3; ++i)
    if (detail::fraction(c(i)).find("1/2") != std::string::npos) doubled[v(i) >= 1 && v(i) <= 3 ? v(i) : 0] = true;
  for (int i = 1; i <= 3; ++i)
    if (doubled[0] || (v(i) >= 1 && v(i) <= 3 && doubled[v(i)])) cc(i) = 2.0f * c(i);
  std::string s;
  for (int i = 1; i <= 3; ++i) {
    std::string part;
    // A coordinate that depends on no parameter is fixed at its particular value.
    if (std::fabs(cc(i)) <= tol || v(i) < 1 || v(i) > 3) {
      // The sign from the fraction text is needed only to join a constant to a preceding letter,
      // as in x+1/4, so a leading "+" is dropped here.
      part = detail::fraction(p(i));
      if (!part.empty() && part[0] == '+') part.erase(0, 1);
    } else {
      if (near(cc(i), 1.0f)) {
        part = "";
      } else if (near(cc(i), -1.0f)) {
        part = "-";
      } else {
        part = detail::fraction(cc(i));
        if (!part.empty() && part[0] == '+') part.erase(0, 1);
      }
      part += letters[v(i)];
      if (p(i) != 0.0f) part += detail::fraction(p(i));
    }
    s += part;
    if (i < 3) s += ", ";
  }
  text = ORVL_Text_Tools::Remove_Blanks(s);
}

// Classifies the rotation part, then splits t into an intrinsic part (glide or screw) and a
// remainder that only places the element. The symbol stays empty for a rotation type that no
// branch handles.
void Symmetry_Operation_Symbol(const M3<int>& r, const V3<float>& t, TextRef symbol) {
  Reset_Symmetry_Error();
  symbol = "";
  const int l = Rotation_Type(r);
  const M3<int> rm = minus_identity(r);
  std::string s;
  if (l == 1) {
    if (std::fabs(t(1)) + std::fabs(t(2)) + std::fabs(t(3)) <= 6.0e-4f)
      s = "1";
    else
      s = "t (" + point_text(t) + ")";
  } else if (l == -1) {
    // An inversion maps x to t - x, so its fixed point is t/2: a translation of 1/2 along x puts
    // the centre at 1/4,0,0.
    s = "-1 " + point_text(t * 0.5f);
  } else if (l == -2) {
    // The translation of the operation applied twice. A reflection squares to the identity, so
    // this is a pure lattice-like shift in the plane: zero for a mirror, twice the glide vector
    // otherwise.
    V3<float> rt = detail::rotate(r, t) + t;
    if (std::fabs(rt(1)) <= tol && std::fabs(rt(2)) <= tol && std::fabs(rt(3)) <= tol) {
      s = "m " + location_text(solve(rm, -t));
    } else {
      V3<float> g = rt * 0.5f;
      // The glide must be taken out first, as a true glide leaves no point fixed and the system
      // would have no solution. Example: x,-y+1/2,z+1/2 gives rt = (0,0,1) and g = (0,0,1/2); the
      // remainder (0,1/2,0) places the plane at y = 1/4, with letter c.
      Location plane = solve(rm, -(t - g));
      // Later matches overwrite earlier ones, so "g" survives only if no test applies, and "d" has
      // the last word.
      char letter = 'g';
      if (matches(g, 0.5f, 0.0f, 0.0f)) letter = 'a';
      if (matches(g, 0.0f, 0.5f, 0.0f)) letter = 'b';
      if (matches(g, 0.0f, 0.0f, 0.5f)) letter = 'c';
      if (matches(g, 0.5f, 0.5f, 0.0f) || matches(g, 0.0f, 0.5f, 0.5f) || matches(g, 0.5f, 0.0f, 0.5f) ||
          matches(g, 0.5f, 0.5f, 0.5f) || matches(g, -0.5f, 0.5f, 0.5f) || matches(g, 0.5f, -0.5f, 0.5f) ||
          matches(g, 0.5f, 0.5f, -0.5f))
        letter = 'n';
      V3<float> u{};
      for (int i = 1; i <= 3; ++i) {
        // Adding 10 keeps the value positive for g above -10, so truncation gives the fraction in
        // 0..1; values above 1/2 then move down by 1. Both 3/4 and -1/4 become -1/4.
        float y = g(i) + 10.0f;
        u(i) = y - std::trunc(y);
        if (u(i) > 0.5f) u(i) = u(i) - 1.0f;
      }
      if (is_diamond(u)) letter = 'd';
      s = std::string(1, letter) + " ";
      // The letters a, b and c already tell the glide vector; for the others it has to be written
      // out.
      if (letter == 'd' || letter == 'g' || letter == 'n') s.append("(").append(point_text(g)).append(") ");
      s += location_text(plane);
    }
  } else if (l == 2 || l == 3 || l == 4 || l == 6) {
    // After the loop w is t + R t + ... + R^(l-1) t, the translation of the l-th power. As R^l is
    // the identity, w lies along the axis and w / l is the screw part: -y,x,z+1/4 gives w =
    // (0,0,1) and a screw of 1/4.
    M3<int> power = r;
    V3<float> w = t;
    for (int k = 1; k < l; ++k) {
      w = w + detail::rotate(power, t);
      power = vx::rt::matmul(power, r);
    }
    bool pure = std::fabs(w(1)) <= tol && std::fabs(w(2)) <= tol && std::fabs(w(3)) <= tol;
    V3<float> screw = w / static_cast<float>(l);
    Location axis = pure ? solve(rm, -t) : solve(rm, -(t - screw));
    s = std::to_string(l);
    // A twofold rotation is its own inverse in the rotation part, so it has no sense to write.
    if (l != 2) s += positive_sense(axis, r, t) ? "+" : "-";
    if (!pure) s += " (" + point_text(screw) + ")";
    s += " " + location_text(axis);
  } else if (l == -3 || l == -4 || l == -6) {
    // A rotoinversion fixes only one point, which does not show its axis. Its square is a proper
    // rotation about the same axis, so the fixed line of R R, R t + t gives the axis, and the
    // operation itself gives the centre.
    M3<int> r2 = vx::rt::matmul(r, r);
    V3<float> rt = detail::rotate(r, t) + t;
    Location axis = solve(minus_identity(r2), -rt);
    Location centre = solve(rm, -t);
    s = std::to_string(l);
    // The signs are swapped against the proper rotations: R contains the inversion, which reverses
    // the determinant. For y,-x,-z it is -1.25, which gives "+".
    s += positive_sense(axis, r, t) ? "-" : "+";
    s += " " + location_text(axis) + "; " + location_text(centre);
  }
  symbol = s;
}

void Operator_Record_Element_Symbol(const Symmetry_Operator& op, TextRef symbol) {
  Symmetry_Operation_Symbol(op.Rotation, op.Translation, symbol);
}

void Operator_Text_To_Element(std::string_view text, TextRef symbol) {
  M3<int> r{};
  V3<float> t{};
  Read_Operator_Text(text, 1, r, t);
  Symmetry_Operation_Symbol(r, t, symbol);
}

namespace {
bool has_letter(const std::string& s) { return s.find_first_of("xyz") != std::string::npos; }

// Drops a constant term at either end, since only the coefficients matter: "x+1/2" becomes "x" and
// "1/2-x" becomes "-x", where the minus belongs to the letter and is kept. A sign in first
// position is not taken for a separator.
std::string strip_constant(std::string c) {
  for (char sign : {'+', '-'}) {
    size_t last = c.rfind(sign);
    if (last != std::string::npos && !has_letter(c.substr(last + 1))) return c.substr(0, last);
    size_t first = c.find(sign);
    if (first != std::string::npos && first >= 1 && !has_letter(c.substr(0, first)))
      return sign == '+' ? c.substr(first + 1) : c.substr(first);
  }
  return c;
}
}  // namespace

// Names the kind of operation from the matrix alone. The translation is discarded, so screw axes
// and glide planes cannot be told from plain ones and the location is left undetermined.
void Operator_Element_Symbol(std::string_view text, bool& ok, std::optional<TextRef> symbol) {
  Reset_Symmetry_Error();
  ok = false;
  std::string s(text);
  size_t first = s.find(','), last = s.rfind(',');
  std::string parts[3];
  if (first == std::string::npos) {
    parts[0] = s;
  } else {
    parts[0] = s.substr(0, first);
    parts[1] = first == last ? std::string() : s.substr(first + 1, last - first - 1);
    parts[2] = s.substr(last + 1);
  }
  M3<float> m{};
  for (int i = 0; i < 3; ++i) {
    std::string c = vx::rt::trim(ORVL_Text_Tools::Lower_Case_Copy(ORVL_Text_Tools::Remove_Blanks(parts[i])));
    c = strip_constant(c);
    V3<float> coefficients{};
    ORVL_Text_Tools::Coefficients_From_Symbol(c, coefficients, ORVL_Text_Tools::Basis_Letters{"x", "y", "z"});
    for (int j = 1; j <= 3; ++j) m(i + 1, j) = coefficients(j);
  }
  float det = ORVL_Vector_Geometry::Determinant_R3(m);
  if (symbol) {
    // A rotation by angle a has trace 1 + 2 cos a, whatever the axes: 2, 1, 0, -1 for orders 6, 4,
    // 3, 2. With determinant -1 the traces change sign.
    int tr = vx::rt::nint(m(1, 1) + m(2, 2) + m(3, 3));
    int dt = vx::rt::nint(det);
    std::string name;
    if (dt == 1) {
      switch (tr) {
        case 3: name = "1"; break;
        case 2: name = "6 or 61,62,..."; break;
        case 1: name = "4 or 41,42..."; break;
        case 0: name = "3 or 31/32"; break;
        case -1: name = "2 or 21"; break;
        default: break;
      }
    } else if (dt == -1) {
      switch (tr) {
        case 1: name = "m or g"; break;
        case 0: name = "-3"; break;
        case -1: name = "-4"; break;
        case -2: name = "-6"; break;
        case -3: name = "-1"; break;
        default: break;
      }
    }
    // With no matching trace, the text already in the symbol is kept and the suffix added to it.
    // The symbol is written before the matrix is checked, so only ok tells whether the generator
    // is usable.
    std::string current = name.empty() ? symbol->trimmed() : name;
    *symbol = current + "  [undet. loc.]";
  }
  // Sum of the distances of all nine entries from their nearest integers; it is tested before the
  // determinant, so a fractional matrix is reported as such.
  float off = 0.0f;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) off += std::fabs(m(i, j) - static_cast<float>(vx::rt::nint(m(i, j))));
  if (off > 2.0e-4f) {
    detail::set_error("The matrix corresponding to a generator has non-integer values!");
  } else if (std::fabs(std::fabs(det) - 1.0f) > 2.0e-4f) {
    detail::set_error("The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  } else {
    ok = true;
  }
}

// The number n indexes the hexagonal table (1..24) or the cubic one (1..48), depending on the
// shared flag Current_Hexagonal_Axes, which must therefore match the group at hand. A number out
// of range leaves the rotation part empty.
void Seitz_Symbol_Text(int n, int time_reversal, const V3<float>& t, TextRef text) {
  std::string rotation;
  if (Current_Hexagonal_Axes) {
    if (n >= 1 && n <= 24) rotation = Hexagonal_Seitz_Symbols(n).trimmed();
  } else if (n >= 1 && n <= 48) {
    rotation = Cubic_Seitz_Symbols(n).trimmed();
  }
  std::string tr;
  for (int k = 1; k <= 3; ++k) {
    if (k > 1) tr += ',';
    tr += vx::rt::trim(vx::rt::fit(detail::fraction(t(k)), 6));
  }
  // Plus signs become blanks, which the blank removal below then takes out, while minus signs
  // stay.
  for (char& c : tr)
    if (c == '+') c = ' ';
  std::string s = vx::rt::trim(ORVL_Text_Tools::Remove_Blanks("(" + rotation + " | " + tr + ")"));
  if (time_reversal == -1) s += "'";
  text = s;
}

void Standard_Operator_Seitz_Text(int n, const V3<float>& t, TextRef text) {
  std::string s = "{";
  if (Current_Hexagonal_Axes) {
    if (n >= 1 && n <= 24) s += Hexagonal_Operator_Texts(n).sub(2, 13);
  } else if (n >= 1 && n <= 48) {
    s += Cubic_Operator_Texts(n).sub(2, 9);
  }
  s.append("|").append(detail::seitz_translation(t)).append("}");
  text = s;
}

// Looks up each component by magnitude in the fraction table and puts the sign, or a blank, in
// front. A component that matches no entry adds nothing to the text.
std::string detail::seitz_translation(const V3<float>& t) {
  std::string s;
  for (int j = 1; j <= 3; ++j) {
    float a = std::fabs(t(j));
    for (int k = 1; k <= 16; ++k)
      if (std::fabs(Fraction_Values(k) - a) < 2.0e-4f) {
        s += t(j) < 0.0f ? '-' : ' ';
        s += Fraction_Texts(k).str();
        break;
      }
  }
  return s;
}

}  // namespace ORVL_Crystallographic_Symmetry
