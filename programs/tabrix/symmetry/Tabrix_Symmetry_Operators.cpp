// Reads and writes symmetry operators in both forms, so any operator a user types can be used.
#include "symmetry/Tabrix_Symmetry_Operators.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Symmetry_Operators {

namespace {

// Converts symmetry operators between component texts and a rotation with a translation. Reading
// drops blanks and case, takes the coefficient of each letter, removes the letter terms and reads
// what is left as the translation. Writing rounds the rotation entries and looks the translation
// up among common fractions. The readers report trouble through their bool result and go on with
// the remaining parts, so one bad component does not stop the others. The last function applies
// the reading to the operator list of the crystal data.
struct Fraction {
  std::string_view text;
  float value;
};

// Texts read as whole remainders, in their unsigned, "+" and "-" forms.
constexpr Fraction reading_table[] = {{"1/2", 0.5f},       {"3/2", 1.5f},  {"1/3", 0.3333333f}, {"2/3", 0.6666667f},
                                      {"1/4", 0.25f},      {"3/4", 0.75f}, {"1/6", 0.1666667f}, {"5/6", 0.8333333f}};
// Values written as fractions; there is no 3/2 among them, so 1.5 is written as a decimal.
constexpr Fraction writing_table[] = {{"1/2", 0.5f},       {"1/3", 0.3333333f}, {"2/3", 0.6666667f}, {"1/4", 0.25f},
                                      {"3/4", 0.75f},      {"1/6", 0.1666667f}, {"5/6", 0.8333333f}};
// The position here is the column in a rotation row, for reading and writing alike.
constexpr char variables[] = {'x', 'y', 'z'};

std::string without_blanks_lower(std::string_view text) {
  std::string t;
  for (char c : text) {
    if (c != ' ') t.push_back(c);
  }
  return vx::rt::lower(t);
}

// The output is written only on success; infinities and NaN are refused, so they cannot enter an
// operator.
bool read_finite(std::string_view text, float& value) {
  float v = 0.f;
  if (!Tabrix_Request_Helpers::read_real(text, v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The coefficient of the variable whose first occurrence is at p (1-based) in text; false for a coefficient
// character that is not a digit, which counts as 1 with the sign before it.
bool coefficient(const std::string& text, std::size_t p, float& value) {
  if (p == 0) {
    value = 0.f;
    return true;
  }
  // A letter at the very start has no sign or digit before it and counts as +1.
  if (p == 1) {
    value = 1.f;
    return true;
  }
  // As p is 1-based, p - 2 is the index of the character just before the letter.
  const char c = text[p - 2];
  if (c == '+' || c == '-') {
    value = c == '+' ? 1.f : -1.f;
    return true;
  }
  // For "-2x", p is 3: c is the '2', the character before it is '-', and the value is -2.
  const bool negative = p >= 3 && text[p - 3] == '-';
  const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
  const float magnitude = digit ? static_cast<float>(c - '0') : 1.f;
  value = negative ? -magnitude : magnitude;
  return digit;
}

}  // namespace

std::string remove_op_term(std::string_view text, std::size_t pos) {
  std::string t(text);
  if (pos == 0 || pos > t.size()) return t;
  if (pos == 1) return t.erase(0, 1);
  std::size_t first = pos - 2;  // the sign or the coefficient character before the letter
  const char c = t[first];
  // Steps back once more to take the sign in front of a coefficient. In "1/2-2x" with pos 6, first
  // goes from 4 to 3 and three characters are erased, leaving "1/2".
  if (c != '+' && c != '-' && first > 0 && (t[first - 1] == '+' || t[first - 1] == '-')) --first;
  return t.erase(first, pos - first);
}

bool get_op_translation(std::string_view remainder, float& value) {
  value = 0.f;
  const std::string r = vx::rt::trim(remainder.substr(0, std::min<std::size_t>(12, remainder.size())));
  if (r.empty()) return true;
  // The table is tried first, so 1/3 gives the stored 0.3333333 and not the quotient computed
  // further down.
  for (const Fraction& f : reading_table) {
    if (r == f.text || r == std::string("+").append(f.text)) {
      value = f.value;
      return true;
    }
    if (r == std::string("-").append(f.text)) {
      value = -f.value;
      return true;
    }
  }
  // Any other fraction is read exactly, so that x+1/8 is 0.125 and not its numerator.
  if (const std::size_t slash = r.find('/'); slash != std::string::npos) {
    float p = 0.f, q = 0.f;
    // A zero denominator is refused before the division; value keeps the 0 set at the start.
    if (!read_finite(r.substr(0, slash), p) || !read_finite(r.substr(slash + 1), q) || q == 0.f) return false;
    const float v = p / q;
    // Two finite numbers can still overflow when divided, as 1e30 by 1e-30 does in a float.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
  }
  float v = 0.f;
  if (!read_finite(r, v)) return false;
  value = v;
  return true;
}

bool decode_op_component(std::string_view text, std::array<float, 3>& row, float& trans) {
  const std::string t = without_blanks_lower(text);
  bool ok = true;
  for (std::size_t j = 0; j < 3; ++j) {
    const std::size_t at = t.find(variables[j]);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, later coefficients would be left unset.
    ok = coefficient(t, at == std::string::npos ? 0 : at + 1, row[j]) && ok;
  }
  std::string work = t.substr(0, std::min<std::size_t>(12, t.size()));
  // Each letter is searched for again because the removal before it shifts the text: "1/2-x+y"
  // becomes "1/2+y", then "1/2".
  for (char v : variables) {
    const std::size_t at = work.find(v);
    work = remove_op_term(work, at == std::string::npos ? 0 : at + 1);
  }
  ok = get_op_translation(work, trans) && ok;
  return ok;
}

bool decode_op_components(Components& texts, Rotation& rot, Translation& trans) {
  bool ok = true;
  for (std::size_t i = 0; i < 3; ++i) {
    // The caller's text is overwritten with its normalized form.
    texts[i] = without_blanks_lower(texts[i]);
    ok = decode_op_component(texts[i], rot[i], trans[i]) && ok;
  }
  return ok;
}

Components get_symm_op_string(const Rotation& rot, const Translation& trans) {
  Components out;
  // Cutting after every piece keeps a component within 12 characters, at the cost of the end of a
  // longer one.
  const auto append = [](std::string& component, std::string_view piece) {
    component = vx::rt::trim(component).append(piece);
    if (component.size() > 12) component.resize(12);
  };
  for (std::size_t i = 0; i < 3; ++i) {
    std::string& c = out[i];
    for (std::size_t j = 0; j < 3; ++j) {
      // Comparing the printed form absorbs rounding noise: 0.9999 prints as 1.0 and gives "+x". A
      // zero entry matches no branch and adds nothing.
      const std::string r = vx::rt::adjustl(vx::rt::sformat("(f4.1)", rot[i][j]));
      const std::string letter(1, variables[j]);
      if (r.rfind("1.", 0) == 0) {
        append(c, std::string("+").append(letter));
      } else if (r.rfind("-1.", 0) == 0) {
        append(c, std::string("-").append(letter));
      } else if (r.rfind("2.", 0) == 0) {
        append(c, std::string("+2").append(letter));
      } else if (r.rfind("-2.", 0) == 0) {
        append(c, std::string("-2").append(letter));
      }
    }
    const float t = trans[i];
    if (std::fabs(t) <= 0.001f) {
      c = vx::rt::trim(c);
      continue;
    }
    std::string piece;
    for (const Fraction& f : writing_table) {
      // The table holds positive values only, so the sign is taken from t: -0.5 matches 1/2 and is
      // written "-1/2".
      const float v = t > 0.f ? f.value : -f.value;
      // The tolerance lets a rounded 0.333 still come out as 1/3.
      if (std::fabs(v - t) < 0.001f) {
        piece = std::string(t > 0.f ? "+" : "-").append(f.text);
        break;
      }
    }
    if (piece.empty()) {
      piece = vx::rt::sformat("(f6.3)", t);
      // A negative number brings its own minus from the format; a positive one needs the plus to
      // stand apart from the letter before it.
      if (t > 0.f) piece = std::string("+").append(piece);
    }
    append(c, vx::rt::adjustl(piece));
    c = vx::rt::trim(c);
  }
  return out;
}

void get_op_mat() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "get_op_mat");
  // The list is changed as a copy and handed back whole at the end.
  std::vector<Tabrix_Crystal_Data::Symmetry_Operator> decoded = Tabrix_Crystal_Data::crystal_data.symmetry_operators;
  for (Tabrix_Crystal_Data::Symmetry_Operator& op : decoded) {
    // An operator given as twelve numbers has its matrix already and no texts to read.
    if (!op.as_text) continue;
    // Decoding rewrites the texts it is given, so it works on a copy and op.text stays as entered.
    Components work = op.text;
    (void)decode_op_components(work, op.rotation, op.translation);
  }
  Tabrix_Crystal_Data::set_symmetry_operators(decoded);
}

}  // namespace Tabrix_Symmetry_Operators
