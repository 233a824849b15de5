// Numbers each table's symmetry codes, so the report's tables carry short marks instead of operators.
#include "report/Tabrix_Report_Symmetry_Codes.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "report/Tabrix_Report_Frame.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Report_Symmetry_Codes {

namespace {

using Tabrix_Report_Driver::Kind;

// Brings a code to the form that is stored and compared: outer blanks off, at most 12 characters.
// "  2_655 " becomes "2_655".
std::string code_text(std::string_view code) {
  std::string c = vx::rt::trim(vx::rt::adjustl(code));
  if (c.size() > Code_Width) c.resize(Code_Width);
  return c;
}

// True when the whole trimmed text is one integer that fits an int. "2a", an empty text and an
// overflowing number are refused.
bool integer_of(std::string_view text, int& value) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(text));
  if (t.empty()) return false;
  // std::from_chars takes no leading plus sign, so it is stepped over here.
  const char* first = t.data() + (t.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size();
}

// Sets the text to exactly this width: a shorter one gets blanks, a longer one is cut.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// Both outputs are reset before the parsing, so a refused code leaves operator 0 and translation 0
// 0 0 whatever the caller passed in.
bool decode_symm_code(std::string_view code, int& op, std::array<int, 3>& translation) {
  const std::string c = code_text(code);
  translation = {0, 0, 0};
  op = 0;
  const std::size_t p = c.find('_');
  if (p != std::string::npos) {
    int k = 0;
    if (!integer_of(c.substr(0, p), k)) return false;
    const std::string digits = c.substr(p + 1);
    // Exactly three digits must follow the underscore. "2_65" and "2_6555" are refused before the
    // translation is touched.
    if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); })) {
      return false;
    }
    // The digit 5 stands for no shift, so "655" gives 1 0 0 and "456" gives -1 0 1. One digit per
    // axis limits a shift to the range -5 to 4.
    for (int i = 0; i < 3; ++i) translation[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(i)] - '5';
    op = k;
    return true;
  }
  // This test follows the one for "_", so a code with both characters is judged by its underscore
  // form.
  if (c.find('.') != std::string::npos) {
    op = 1;
    return true;
  }
  int k = 0;
  if (!integer_of(c, k)) return false;
  op = k;
  return true;
}

void set_symm_code_number(int n, const std::array<std::string, Max_Code_Entries>& codes,
                          std::array<int, Max_Code_Entries>& numbers) {
  // An entry number outside 1 to 500 leaves the numbers as they were.
  if (n < 1 || n > Max_Code_Entries) return;
  const auto at = [](int i) { return static_cast<std::size_t>(i - 1); };
  const std::string code = padded(codes[at(n)], Code_Width);
  for (int i = 1; i < n; ++i) {
    if (padded(codes[at(i)], Code_Width) == code) {
      numbers[at(n)] = numbers[at(i)];
      return;
    }
  }
  // Unused entries must still be 0 here: the first code then gets 1, and the numbers stay without
  // gaps. The codes A, B, A get 1, 2, 1.
  numbers[at(n)] = *std::max_element(numbers.begin(), numbers.end()) + 1;
}

std::string get_symm_code_mark(int number) { return std::string("_#").append(std::to_string(number)); }

std::string add_symm_code(Symm_Code_Table& table, std::string_view code) {
  const std::string c = code_text(code);
  // The limit is tested before the count is raised, so count stays within the arrays. A code past
  // the limit gets no number and therefore no line in the legend.
  if (table.count >= Max_Code_Entries) {
    if (!table.full_warned) {
      Tabrix_Screen::write_info(std::string(" => More than ").append(std::to_string(Max_Code_Entries))
                                   .append(" symmetry codes in one table: the further codes are written as read."));
      table.full_warned = true;
    }
    return std::string("_").append(c);
  }
  const int n = ++table.count;
  const std::size_t e = static_cast<std::size_t>(n - 1);
  table.codes[e] = c;
  set_symm_code_number(n, table.codes, table.numbers);
  const int number = table.numbers[e];
  // The operator, translation and text are stored by number, not by entry. A repeated code writes
  // the same values into the same place again.
  const std::size_t m = static_cast<std::size_t>(number - 1);
  int op = 0;
  std::array<int, 3> t{};
  // Operator 0 marks a code that could not be decoded; the legend then shows the text kept in
  // code_texts.
  if (!decode_symm_code(c, op, t)) op = 0;
  table.operators[m] = op;
  table.translations[m] = t;
  table.code_texts[m] = c;
  return get_symm_code_mark(number);
}

// Numbers have no gaps, so this is also how many different codes the table holds. It is 0 for an
// empty table, since unused entries are 0.
int largest_number(const Symm_Code_Table& table) {
  return *std::max_element(table.numbers.begin(), table.numbers.end());
}

std::vector<std::string> symm_code_legend(Symm_Code_Table& table, int count,
                                          const std::vector<std::string>& operator_texts, Kind kind) {
  std::vector<std::string> lines;
  count = std::min(count, Max_Code_Entries);
  if (count <= 0) return lines;
  const std::string indent(kind == Kind::LATEX ? 5 : 10, ' ');
  if (kind == Kind::LATEX) lines.emplace_back("\\begin{verbatim}");
  for (int i = 1; i <= count; ++i) {
    const std::size_t m = static_cast<std::size_t>(i - 1);
    // The operator is checked against the list before it serves as an index: 0, a negative number
    // or one past the end leads to the code as read.
    const int op = table.operators[m];
    std::string text;
    if (op >= 1 && static_cast<std::size_t>(op) <= operator_texts.size()) {
      text = vx::rt::trim(operator_texts[static_cast<std::size_t>(op - 1)]);
    } else {
      // A code the operator list cannot explain is shown as the archive gives it.
      text = table.code_texts[m];
      // The flag lives in the table, so writing the same legend for several kinds of report gives
      // the warning once.
      if (!table.operator_warned) {
        Tabrix_Screen::write_info(std::string(" => Symmetry code ").append(table.code_texts[m])
                                     .append(" names no operator of the archive CIF: it is written as read."));
        table.operator_warned = true;
      }
    }
    if (text.size() > 24) text.resize(24);
    std::string line = indent;
    // One blank less from number 10 on keeps the operators in one column: "#9" plus three blanks
    // is as wide as "#10" plus two.
    line.append(" #").append(std::to_string(i)).append(i < 10 ? "   " : "  ").append(padded(text, 24)).append("  T = [");
    const std::array<int, 3>& t = table.translations[m];
    line.append(vx::rt::sformat("(i2)", t[0])).append(", ").append(vx::rt::sformat("(i2)", t[1])).append(", ")
        .append(vx::rt::sformat("(i2)", t[2])).append("]");
    // Escaping comes after the cutting and padding: done earlier, an entity could be cut in half
    // or counted as several characters of the column.
    if (kind == Kind::HTML) line = Tabrix_Report_Frame::escaped_value(line, Tabrix_Report_Frame::Markup::HTML);
    if (kind == Kind::LATEX) line = verbatim_safe(line);
    lines.push_back(line);
  }
  if (kind == Kind::LATEX) lines.emplace_back("\\end{verbatim}");
  return lines;
}

// Hands the lines straight to the report without asking whether the kind is switched on; the
// caller has to test that.
void write_symm_code_legend(Symm_Code_Table& table, int count, const std::vector<std::string>& operator_texts,
                            Kind kind) {
  for (const std::string& line : symm_code_legend(table, count, operator_texts, kind)) {
    Tabrix_Report_Driver::report_line(kind, line);
  }
}

std::string verbatim_safe(std::string line) {
  // verbatim ends at the first "\end{verbatim}" whatever stands around it: a blank after "\end" keeps it text.
  const std::string end = "\\end{verbatim}";
  // The blank goes in after the four characters of "\end", giving "\end {verbatim}". The search
  // resumes behind the blank, so each occurrence in the line is changed once.
  for (std::size_t p = line.find(end); p != std::string::npos; p = line.find(end, p + 5)) line.insert(p + 4, 1, ' ');
  return line;
}

}  // namespace Tabrix_Report_Symmetry_Codes
