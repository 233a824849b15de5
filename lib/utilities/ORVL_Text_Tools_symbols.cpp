// Linear expressions in three basis letters: components, matrices and setting transformations.
#include <cmath>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

using vx::rt::len_trim;

namespace {

// Flag and text are set together, and a later call replaces the earlier message, so callers that
// add context pass the old text on inside the new one.
void set_error(std::string_view message) {
  Text_Error_Flag = true;
  Text_Error_Message = message;
}

// One real in free form; false when the text does not hold one.
// A number of a symbol; one that is no finite number (inf, nan, or one beyond a real) is no coefficient or origin a
// setting can have.
bool free_real(std::string_view t, float& v) {
  // The number is read into a local first, so v keeps its old value when the text holds no finite
  // number.
  float x = 0.0f;
  vx::rt::IoStatus st = vx::rt::read_list_from(t, x);
  if (!st.ok() || !std::isfinite(x)) return false;
  v = x;
  return true;
}

std::string remove_all_blanks(std::string_view s) { return vx::rt::trim(Remove_Blanks(s)); }

}  // namespace

// Turns what is left of a term, once its basis letter is gone, into a number: nothing or "+" gives
// 1, "-" gives -1, "-1/2" is split at the slash into -1 and 2 and gives -0.5, and other texts are
// read as one real. An illegal text gives 0 and sets the error flag. Every path writes value, so
// callers can reuse one variable.
void Coefficient_Value(std::string_view text, float& value) {
  if (len_trim(text) == 0) {
    value = 1.0f;
    return;
  }
  std::string t = vx::rt::trim(text);
  if (t == "+") {
    value = 1.0f;
    return;
  }
  if (t == "-") {
    value = -1.0f;
    return;
  }
  size_t p = t.find('/');
  if (p != std::string::npos) {
    std::string num = t.substr(0, p), den = t.substr(p + 1);
    float a = 0.0f, b = 0.0f;
    if (!free_real(num, a)) {
      value = 0.0f;
      set_error(" The provided symbol is illegal: " + num);
      return;
    }
    if (!free_real(den, b)) {
      value = 0.0f;
      set_error(" The provided symbol is illegal: " + den);
      return;
    }
    // A zero or vanishing denominator would hand a NaN or an infinity to the matrix or origin built from it.
    if (!std::isfinite(a / b)) {
      value = 0.0f;
      set_error(" The provided symbol is illegal: " + t);
      return;
    }
    value = a / b;
    return;
  }
  float a = 0.0f;
  if (!free_real(t, a)) {
    value = 0.0f;
    set_error(" The provided symbol is illegal: " + t);
    return;
  }
  value = a;
}

// Splits an expression into signed terms and files each term's number under the basis letter it
// contains. For "a-1/2b" the terms are "a" and "-1/2b", giving 1, -0.5, 0. Letters must match in
// case, and a term without any of the letters adds nothing.
void Coefficients_From_Symbol(std::string_view text, vx::rt::FVec<float, 3>& coefficients,
                              const Basis_Letters& letters) {
  const int n = len_trim(text);
  std::vector<int> signs;  // 1-based positions of the signs outside quoted groups
  for (int i = 1; i <= n; ++i) {
    char c = text[static_cast<size_t>(i - 1)];
    if (c == '"') {
      // Signs inside a quoted group must not cut a term, so the scan jumps to the closing quote. A
      // result of 0 ends the scan with the signs found so far.
      int close = detail::closing_quote(text, i, n);
      if (close == 0) break;
      i = close;
      continue;
    }
    if (c == '+' || c == '-') signs.push_back(i);
  }
  // Three terms need at most three signs, one of them leading. Four or more give a row of zeros
  // without setting the error flag.
  if (signs.size() >= 4) {
    coefficients.fill(0.0f);
    return;
  }
  // Cut at the signs: "+" belongs to no term, "-" begins the next one; a sign in the first
  // position makes no empty term in front.
  std::vector<std::string> terms;
  // Positions are 1-based and inclusive. An end before the start gives an empty piece, as between
  // the two signs of "a+-b".
  auto piece = [&](int a, int b) { return std::string(text.substr(static_cast<size_t>(a - 1), static_cast<size_t>(std::max(0, b - a + 1)))); };
  int from = 1;
  for (int s : signs) {
    const bool minus = text[static_cast<size_t>(s - 1)] == '-';
    if (s > 1) terms.push_back(piece(from, s - 1));
    // For "-a+b-c" the signs stand at 1, 3 and 5, and the pieces become "-a", "b" and "-c".
    from = minus ? s : s + 1;
  }
  terms.push_back(piece(from, n));
  if (terms.size() > 3) terms.resize(3);

  coefficients.fill(0.0f);
  bool taken[3] = {false, false, false};
  for (std::string& term : terms) {
    term = remove_all_blanks(term);
    for (int k = 0; k < 3; ++k) {
      std::string_view letter = letters[static_cast<size_t>(k)].substr(0, 1);
      size_t p = letter.empty() ? std::string::npos : term.find(letter);
      if (p == std::string::npos) continue;
      // A letter may occur in one term only. On a repeat, the coefficients already stored stay as
      // they are.
      if (taken[k]) {
        set_error(" The provided symbol is illegal: " + vx::rt::trim(text));
        return;
      }
      taken[k] = true;
      // The letter becomes 1 where a bare numerator would otherwise vanish: "a" gives "1", "a/2"
      // gives "1/2", "-a/2" gives "-1/2". Elsewhere it is blanked out: "3a/2" gives "3/2", and
      // "-a" gives "-", which Coefficient_Value reads as -1.
      bool slash_after = p + 1 < term.size() && term[p + 1] == '/';
      if (p == 0 && (term.size() == 1 || slash_after)) {
        term[p] = '1';
      } else if (p > 0 && term[p - 1] == '-' && slash_after) {
        term[p] = '1';
      } else {
        term[p] = ' ';
      }
      term = remove_all_blanks(term);
      float v = 0.0f;
      Coefficient_Value(term, v);
      coefficients(k + 1) = v;
      break;
    }
  }
}

// Each comma-separated part fills one row, so "a,b,a+c" gives (1,0,0), (0,1,0), (1,0,1). The error
// state is cleared first, so a flag seen afterwards comes from this call.
void Matrix_From_Symbol(std::string_view text, vx::rt::M3<float>& matrix, const Basis_Letters& letters) {
  reset_err_text();
  std::string t(text);
  size_t c1 = t.find(','), c2 = t.rfind(',');
  std::string parts[3];
  // Without a comma the whole text goes to the third row, and with one comma the second row stays
  // empty. An empty part gives a row of zeros.
  if (c1 == std::string::npos) {
    parts[2] = t;
  } else if (c1 == c2) {
    parts[0] = t.substr(0, c1);
    parts[2] = t.substr(c1 + 1);
  } else {
    parts[0] = t.substr(0, c1);
    parts[1] = t.substr(c1 + 1, c2 - c1 - 1);
    parts[2] = t.substr(c2 + 1);
  }
  for (int i = 0; i < 3; ++i) {
    vx::rt::FVec<float, 3> row{};
    Coefficients_From_Symbol(remove_all_blanks(parts[i]), row, letters);
    for (int k = 1; k <= 3; ++k) matrix(i + 1, k) = row(k);
  }
}

// Accepts the matrix and the origin in either order around the separator, as in "a,b,c;0,0,1/2" or
// "0,0,1/2;a,b,c". The text is lowered before the search, so the letters have to be passed in
// lower case. Without a separator both results stay untouched.
void Read_Transformation_Symbol(std::string_view text, vx::rt::M3<float>& matrix, vx::rt::FVec<float, 3>& origin,
                                std::optional<std::array<std::string_view, 4>> letters_and_separator) {
  reset_err_text();
  std::array<std::string_view, 4> ls = letters_and_separator.value_or(std::array<std::string_view, 4>{"a", "b", "c", ";"});
  std::array<std::string_view, 3> letters{ls[0], ls[1], ls[2]};
  const char sep = ls[3].empty() ? ';' : ls[3][0];

  std::string w(text);
  size_t p = w.find('(');
  if (p != std::string::npos) w[p] = ' ';
  p = w.find(')');
  if (p != std::string::npos) w[p] = ' ';
  w = vx::rt::adjustl(vx::rt::lower(w));

  size_t s = w.find(sep);
  if (s == std::string::npos) {
    set_error(std::string(" No appropriate separator (") + sep + ") is present in the input string:" + vx::rt::trim(text));
    return;
  }
  std::string before = w.substr(0, s), after = w.substr(s + 1);
  std::string mpart = before, opart = after;
  // The side holding the first letter is the matrix; an invertible matrix uses all three letters,
  // so testing one is enough.
  if (letters[0].empty() || before.find(letters[0].substr(0, 1)) == std::string::npos) std::swap(mpart, opart);

  reset_err_text();
  Matrix_From_Symbol(mpart, matrix, letters);
  if (Text_Error_Flag) set_error(" Bad matrix setting...: " + Text_Error_Message.trimmed());

  std::vector<int> commas(3);
  int count = 0;
  {
    const std::string& om = opart;
    // Commas outside quoted groups, up to the trimmed length; more than two is already wrong.
    int total = 0;
    const int n = len_trim(om);
    for (int i = 1; i <= n; ++i) {
      char c = om[static_cast<size_t>(i - 1)];
      if (c == '"') {
        int close = detail::closing_quote(om, i, n);
        if (close == 0) break;
        i = close;
        continue;
      }
      if (c == ',') {
        ++total;
        if (total <= 3) commas[static_cast<size_t>(total - 1)] = i;
      }
    }
    count = total;
  }
  // The matrix has been written by now; the origin keeps its old values.
  if (count != 2) {
    set_error(" Bad origin setting...: " + vx::rt::trim(opart));
    return;
  }
  const int c1 = commas[0], c2 = commas[1];
  float v = 0.0f;
  // The comma positions are 1-based, so as 0-based offsets they point just behind each comma. For
  // "0,1/4,1/2" they are 2 and 6, and the pieces are "0", "1/4" and "1/2".
  Coefficient_Value(opart.substr(0, static_cast<size_t>(c1 - 1)), v);
  origin(1) = v;
  Coefficient_Value(opart.substr(static_cast<size_t>(c1), static_cast<size_t>(c2 - c1 - 1)), v);
  origin(2) = v;
  Coefficient_Value(opart.substr(static_cast<size_t>(c2)), v);
  origin(3) = v;
  if (Text_Error_Flag)
    set_error(" Bad origing setting...: " + Text_Error_Message.trimmed() + " :: " + vx::rt::trim(opart));
}

// The inverse of Matrix_From_Symbol: a row (1, -0.5, 0) is written as "a-b/2". A row of zeros
// leaves its place between the commas empty.
void Matrix_Symbol_Text(const vx::rt::M3<float>& matrix, TextRef text, const Basis_Letters& letters) {
  std::string out;
  for (int i = 1; i <= 3; ++i) {
    std::string comp;
    // Stays true until the row has its first term; after that a term without a minus needs a "+"
    // in front.
    bool first_written = true;
    for (int k = 1; k <= 3; ++k) {
      Text<10> c;
      Fraction_Text(matrix(i, k), c);
      std::string t = vx::rt::trim(Remove_Blanks(c));
      // The plus is dropped so that the comparisons with "0" and "1" work; it comes back below
      // only between terms.
      if (!t.empty() && t[0] == '+') t.erase(0, 1);
      if (t == "0") continue;
      std::string letter(letters[static_cast<size_t>(k - 1)].substr(0, 1));
      size_t slash = t.find('/');
      if (slash == std::string::npos) {
        if (t == "1" || t == "-1") {
          t.replace(t.size() - 1, 1, letter);
        } else {
          t += letter;
        }
      } else {
        std::string num = t.substr(0, slash);
        // A numerator of 1 gives way to the letter, so "-1/2" becomes "-b/2". Other numerators
        // keep their digits and take the letter before the slash, so "3/2" becomes "3b/2".
        if (num == "1" || num == "-1") {
          t.replace(slash - 1, 1, letter);
        } else {
          t.insert(slash, letter);
        }
      }
      if (!first_written && t[0] != '-') t = "+" + t;
      comp += t;
      first_written = false;
    }
    if (i > 1) out += ",";
    out += comp;
  }
  text = Remove_Blanks(out);
}

}  // namespace ORVL_Text_Tools
