// Stores the current transformation matrix, however it was given, for every transformation to use.
#include "keywords/Tabrix_Matrix_Requests.hpp"

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Small_Parsers.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "model/Tabrix_Unit_Cell_keywords.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Settings::Keyword_Writes {
// Reads the keywords that give a transformation matrix, a UB matrix or a translation, and records
// the requests. take_matrix_keyword picks the handler by name. The handlers for a transformation
// matrix drop the earlier request, check the arguments, store matrix and number in
// V.matrix_requests.transformation and end in accept, which makes the request and gets the
// determinant. UB_MATRIX fills the cell record instead, and MATR can also change the update
// setting. A handler that returns early makes no new request.
static auto& settings = Keyword_Access::settings();
}  // namespace Tabrix_Settings::Keyword_Writes
namespace Tabrix_Unit_Cell::Keyword_Writes {
static auto& cell_record = Keyword_Access::cell_record();
}  // namespace Tabrix_Unit_Cell::Keyword_Writes

struct Tabrix_Matrix_Requests::Matrix_Requests_Access {
  static constexpr Matrix_Requests_Variables& Values = Matrix_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Matrix_Requests::Matrix_Requests_Access::Values;
}  // namespace

namespace Tabrix_Matrix_Requests {

namespace {

using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Reference_Tables::Matrix3;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::framed;
using Tabrix_Request_Helpers::read_real;
using Tabrix_Request_Helpers::request;

// A matrix number: signs and digits only, read as a real and kept within +-1e9, as the matrix keywords have
// always read their numbers (the plain integer read takes the whole int range).
bool read_matrix_number(std::string_view text, int& value) {
  float v = 0.f;
  const std::string t = vx::rt::trim(text);
  // The characters are tested before the read, so "1.5" and "1E3" are refused although they are
  // reals. On failure value keeps what the caller put there.
  if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos || !read_real(t, v)) return false;
  // The bound keeps the cast below within the int range; converting a float outside it would be
  // undefined.
  if (v < -1e9f || v > 1e9f) return false;
  value = static_cast<int>(v);
  return true;
}

// Nine coefficients row by row, through the fraction reader when the text holds a "/"; false after the
// read-error line when one does not read.
bool nine_numbers(const Parsed_Line& p, Matrix3& m) {
  // Read into a local matrix, so that m changes only when all nine coefficients are good.
  Matrix3 r{};
  bool read = true;
  if (p.argument_text.find('/') != std::string::npos) {
    read = Tabrix_Small_Parsers::read_fraction_matrix(p.argument_text, r);
  } else {
    for (int k = 0; k < 9 && read; ++k) {
      // Word k + 1 goes to row k / 3, column k % 3: k = 5, the sixth word, is row 1, column 2,
      // counted from 0.
      read = read_real(p.word(k + 1), r[static_cast<std::size_t>(k / 3)][static_cast<std::size_t>(k % 3)]);
    }
  }
  if (!read) {
    Tabrix_Screen::write_read_error(p.argument_text);
    return false;
  }
  m = r;
  return true;
}

// The common end of the matrix keywords: transformation must already hold the new matrix, because
// the determinant is taken from it and stored beside it.
void accept(std::string_view name) {
  Matrix_Requests& r = V.matrix_requests;
  request(name);
  bool is_integer = false;
  Tabrix_Argument_Parsers::check_matrice(r.transformation.m, is_integer, r.determinant);
  write_info(std::string("  > Matrix determinant: ").append(vx::rt::sformat("(f8.3)", r.determinant)));
  write_info("");
}

int pair_entry(const std::string& a, const std::string& b) {
  if (a == "R_REV" && b == "R_OBV") return 10;
  if (a == "R_OBV" && b == "R_REV") return 11;
  static const std::array<std::pair<std::string_view, int>, 12> pairs = {{{"PR", 8}, {"RP", 9}, {"PA", 12},
      {"AP", 13}, {"PB", 14}, {"BP", 15}, {"PC", 16}, {"CP", 17}, {"PF", 18}, {"FP", 19}, {"PI", 20}, {"IP", 21}}};
  const std::string key = std::string(1, a.front()).append(1, b.front());
  for (const auto& [k, n] : pairs) {
    if (k == key) return n;
  }
  return 0;
}

// Sets number and matrix together, so that they name the same entry; a number outside 1 to 39
// changes neither. The list is 0-based: number 10 is read at index 9.
bool table_entry(int number) {
  Matrix_Requests& r = V.matrix_requests;
  if (number < 1 || number > 39) {
    framed(" ... Numor of matrix has to be in the 1-39 range...");
    return false;
  }
  r.transformation.number = number;
  r.transformation.m = Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(number - 1)]
                           .transformation_matrix;
  return true;
}

void matrix_keyword(const Parsed_Line& p) {
  Matrix_Requests& r = V.matrix_requests;
  // Dropped before any check, so that a line refused further down does not leave the request of an
  // earlier MATR standing.
  drop("MATR");
  const int n = p.argument_count;
  if (n == 1) {
    const std::string w = p.word(1);
    int number = 0;
    if (begins(w, "I") || begins(w, "+I")) {
      number = 1;
    } else if (begins(w, "-I")) {
      number = 2;
    } else if (begins(w, "#")) {
      if (!read_matrix_number(std::string_view(w).substr(1), number)) {
        framed(" ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details.");
        return;
      }
    } else {
      r.transformation.number = 0;
      write_argument_warning("9", "MATRIX");
      return;
    }
    if (!table_entry(number)) return;
  } else if (n == 2) {
    const int number = pair_entry(p.word(1), p.word(2));
    if (number == 0) {
      r.transformation.number = 0;
      write_info("  > Unknown matrix !! ");
      return;
    }
    if (!table_entry(number)) return;
  } else if (n == 3) {
    Matrix3 m{};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!get_matrix_coefficient(p.word(static_cast<int>(i) + 1), m[i])) {
        Tabrix_Screen::write_read_error(p.argument_text);
        return;
      }
    }
    // Number 0 goes with a matrix that was written out, so the number of an earlier list entry
    // does not stay beside the new coefficients.
    r.transformation = {m, 0};
  } else if (n >= 9) {
    // More than nine words are let through because UPDATE or NO_UPDATE may follow the numbers;
    // four to eight words fall to the warning below.
    Matrix3 m{};
    if (!nine_numbers(p, m)) return;
    r.transformation = {m, 0};
  } else {
    r.transformation.number = 0;
    write_argument_warning("9", "MATRIX");
    return;
  }
  accept("MATR");
  // Reached only once the matrix is accepted. The first of the two words decides, and without
  // either the setting stays as it was.
  for (const std::string& w : p.argument_word) {
    if (begins(w, "UPDATE")) {
      Tabrix_Settings::Keyword_Writes::settings.update_parameters = true;
      break;
    }
    if (begins(w, "NO_UPDATE")) {
      Tabrix_Settings::Keyword_Writes::settings.update_parameters = false;
      break;
    }
  }
}

void user_mat_keyword(const Parsed_Line& p) {
  Matrix_Requests& r = V.matrix_requests;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const int count = s.user_matrix_count;
  if (count == 0) {
    framed(" ... No matrix provided by user in the setting.ini file !");
    return;
  }
  drop("MATR");
  int number = 0;
  r.user_matrix_name.assign(1, '?');  // GCC 12 at -O3 misreads the assignment of a literal here
  if (p.argument_count != 0) {
    const std::string w = p.word(1);
    if (begins(w, "#")) {
      if (!read_matrix_number(std::string_view(w).substr(1), number)) {
        Tabrix_Screen::write_read_error(w);
        return;
      }
    } else if (begins(w, "$")) {
      r.user_matrix_name = vx::rt::trim(std::string_view(w).substr(1));
      for (int k = 1; k <= count && number == 0; ++k) {
        // The words of a parsed line are upper case, so the name from the settings is raised too
        // before the comparison; of two equal names the first is taken.
        if (vx::rt::upper(vx::rt::trim(s.user_matrix_texts[static_cast<std::size_t>(k - 1)])) == r.user_matrix_name) {
          number = k;
        }
      }
      if (number == 0) {
        framed(" ... Matrix not defined in the setting file !");
        return;
      }
    } else if (!read_matrix_number(w, number)) {
      r.transformation.number = 1;
      return;
    }
  }
  // Zero passes here: USER_MAT without an argument skips the lookup and goes on to accept with the
  // matrix already stored.
  if (number != 0 && (number < 1 || number > count)) {
    framed(std::string(" ... Numor of user matrix has to be in the 1-").append(vx::rt::sformat("(i2)", count))
               .append(" range..."));
    return;
  }
  if (number != 0) {
    // User matrices sit in the list from entry 35 on: user matrix 1 becomes number 35, read at
    // index 34.
    r.transformation.number = number + 34;
    r.transformation.m =
        Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(number + 33)].transformation_matrix;
  }
  accept("MATR");
}

void ub_matrix_keyword(const Parsed_Line& p) {
  // Cleared first and set again only after all nine values are stored, so a refused line leaves
  // the UB matrix marked as not known, even if an earlier one was good.
  Tabrix_Unit_Cell::Keyword_Writes::cell_record.UB_matrix_known = false;
  drop("UB_MATRIX");
  if (p.argument_count < 9) {
    write_argument_warning("9", "UB_MATRIX");
    return;
  }
  // Nine numbers alone are taken column by column; a tenth word can ask for row order or confirm
  // the column order, and another tenth word ends the keyword without a message.
  bool rows = false;
  if (p.argument_count == 10) {
    const std::string w = p.word(10);
    if (w == "111213212223313233" || w == "P4P") {
      rows = true;
    } else if (w != "112131122232132333") {
      return;
    }
  } else if (p.argument_count > 10) {
    return;
  }
  // All nine are read before the first is stored, so a bad number does not leave a half-changed
  // matrix in the cell record.
  std::array<float, 9> v{};
  for (std::size_t k = 0; k < 9; ++k) {
    if (!read_real(p.word(static_cast<int>(k) + 1), v[k])) {
      Tabrix_Screen::write_read_error(p.argument_text);
      return;
    }
  }
  for (int k = 0; k < 9; ++k) {
    // Indices here are 1-based. The second number (k = 1) goes to (1, 2) in row order and to (2,
    // 1) in column order.
    const int i = rows ? k / 3 + 1 : k % 3 + 1, j = rows ? k % 3 + 1 : k / 3 + 1;
    Tabrix_Unit_Cell::Keyword_Writes::cell_record.UB_matrix(i, j) = v[static_cast<std::size_t>(k)];
  }
  Tabrix_Unit_Cell::Keyword_Writes::cell_record.UB_matrix_known = true;
  request("UB_MATRIX");
}

void diag_mat_keyword(const Parsed_Line& p) {
  drop("DIAG_MAT");
  if (p.argument_count != 9) {
    write_argument_warning("9", "DIAG_MATRIX");
    return;
  }
  Matrix3 m{};
  if (!nine_numbers(p, m)) return;
  // Nine numbers are no entry of the list: the listing names none.
  V.matrix_requests.transformation = Transformation_Matrix{m, 0};
  accept("DIAG_MAT");
}

void translation_keyword(const Parsed_Line& p) {
  if (p.argument_count < 3) {
    write_argument_warning("3", "TRANSLATION");
    return;
  }
  // The fourth value is optional; its default of 1 gives a positive sign.
  std::array<float, 4> v{0.f, 0.f, 0.f, 1.f};
  const int n = p.argument_count >= 4 ? 4 : 3;
  for (int k = 0; k < n; ++k) {
    if (!read_real(p.word(k + 1), v[static_cast<std::size_t>(k)])) {
      Tabrix_Screen::write_read_error(p.argument_text);
      return;
    }
  }
  Translation_Request& t = V.matrix_requests.translation;
  t.t = {v[0], v[1], v[2]};
  // Only the sign of the fourth value counts, and zero counts as negative: 2 gives 1, while 0 and
  // -3 give -1.
  t.sign = v[3] > 0.f ? 1.f : -1.f;
  request("TRANSLATION");
}

}  // namespace

// Reads one row written as a sum of A, B and C terms: "1/2A-B" gives 0.5, -1, 0. The letters must
// be upper case and no blank may stand between the terms. False for an empty text or a bad term,
// and row is then unchanged.
bool get_matrix_coefficient(std::string_view text, std::array<float, 3>& row) {
  std::array<float, 3> r{};
  std::size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    float sign = 1.f;
    if (text[i] == '+' || text[i] == '-') {
      sign = text[i] == '-' ? -1.f : 1.f;
      ++i;
    } else if (any) {
      return false;  // terms after the first need their sign
    }
    const std::size_t start = i;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == '/')) ++i;
    // A letter without a number counts once, so "-B" is -1.
    float factor = 1.f;
    if (i > start) {
      const std::string number(text.substr(start, i - start));
      const std::size_t slash = number.find('/');
      if (slash == std::string::npos) {
        if (!read_real(number, factor)) return false;
      } else {
        float p = 0.f, q = 0.f;
        if (!read_real(number.substr(0, slash), p) || !read_real(number.substr(slash + 1), q) || q == 0.f) return false;
        factor = p / q;
      }
    }
    // A number must be followed by its axis letter: "A+2" ends here and is refused.
    if (i >= text.size()) return false;
    const char axis = text[i++];
    if (axis < 'A' || axis > 'C') return false;
    // Terms on the same axis add up: "A+A" gives 2.
    r[static_cast<std::size_t>(axis - 'A')] += sign * factor;
    any = true;
  }
  if (!any) return false;
  row = r;
  return true;
}

// Changes the coefficients alone; number and determinant keep their values until their own setters
// or a matrix keyword change them.
void set_transformation_matrix(const Tabrix_Reference_Tables::Matrix3& m) { V.matrix_requests.transformation.m = m; }

void set_transformation_number(int number) { V.matrix_requests.transformation.number = number; }

void set_determinant(float determinant) { V.matrix_requests.determinant = determinant; }

void reset_matrix_requests() { V.matrix_requests = Matrix_Requests{}; }

bool is_matrix_keyword(std::string_view name) {
  // A name added here also needs its branch in take_matrix_keyword, or it falls to the last one
  // and is requested without its arguments being read.
  static const std::set<std::string_view> names = {"MATR", "USER_MAT", "UB_MATRIX", "DIAG_MAT", "TRANSLATION",
                                                   "MATMUL", "LIST_MATR"};
  return names.count(name) != 0;
}

// The result tells whether the name belongs to this group, not whether its arguments were good: a
// refused MATR line still returns true.
bool take_matrix_keyword(std::string_view name, const Parsed_Line& p) {
  if (!is_matrix_keyword(name)) return false;
  if (name == "MATR") {
    matrix_keyword(p);
  } else if (name == "USER_MAT") {
    user_mat_keyword(p);
  } else if (name == "UB_MATRIX") {
    ub_matrix_keyword(p);
  } else if (name == "DIAG_MAT") {
    diag_mat_keyword(p);
  } else if (name == "TRANSLATION") {
    translation_keyword(p);
  } else {
    request(name);  // MATMUL and LIST_MATR take no argument
  }
  return true;
}

}  // namespace Tabrix_Matrix_Requests
