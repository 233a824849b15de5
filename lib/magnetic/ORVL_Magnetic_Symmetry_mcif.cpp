// Magnetic symmetry: reading magnetic CIF files into a group, a cell and magnetic atoms.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Magnetic_Symmetry {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace SF = ORVL_Structure_Files;
namespace TT = ORVL_Text_Tools;
using SF::CIF_Token_Kind;

// The four long stores take any group of the database in a large cell; the others a few tens of rows.
constexpr int Long_Store = 384;
constexpr int Short_Store = 34;
// The factor 8π² between the two isotropic displacement parameters, B = 8π²U: a U of 0.01 gives a
// B of about 0.79.
constexpr float Eight_Pi2 = 78.95683f;
// Stored in an atom's Moment as a flag that the atom has moment data, not as a size. It is set
// from the moment rows, the constraints and the atom type rows.
constexpr float Marked = 99.0f;

// Strips blanks alone, which is enough for file text because Read_Magnetic_CIF turns tabs into
// blanks first. A text of nothing but blanks gives an empty string.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The placeholders '?' and '.' count as values. They fill a column of a loop row, so leaving them
// out would end the loop early and upset the count of values per row.
bool is_value(CIF_Token_Kind k) {
  return k == CIF_Token_Kind::Value || k == CIF_Token_Kind::Quoted || k == CIF_Token_Kind::Text_Field ||
         k == CIF_Token_Kind::Unknown || k == CIF_Token_Kind::Inapplicable;
}

// A loop as the file gives it: lower-case tags and its rows of value texts.
struct Loop_Data {
  std::vector<std::string> Tags;
  // scan stores a loop only when its values divide evenly among the tags, so every row has as many
  // entries as Tags. Code that reads row[1] or row[3] directly relies on this and on
  // header_complete.
  std::vector<std::vector<std::string>> Rows;
  std::vector<int> Row_Lines;  // the line each row starts on
  int Key = 0;                 // column of the item the loop is known by (the label of a site loop)
  // Column (from 0) of the first tag holding one of the names, -1 when none.
  int column(std::initializer_list<std::string_view> names) const {
    // A name matches anywhere inside a tag, so "crystalaxis_x" finds the tag whatever prefix it
    // carries. The leftmost matching tag wins, regardless of the order of the names; a name
    // contained in another item's tag needs extra care, as in irreps.
    for (size_t c = 0; c < Tags.size(); ++c)
      for (auto n : names)
        if (Tags[c].find(n) != std::string::npos) return static_cast<int>(c);
    return -1;
  }
  // A column of -1, the answer of column() for a missing item, gives an empty text. Optional items
  // can thus be read without a test, but r must be a valid row.
  std::string cell(size_t r, int c) const {
    return c < 0 || static_cast<size_t>(c) >= Rows[r].size() ? std::string() : Rows[r][static_cast<size_t>(c)];
  }
};

// None doubles as the starting value of Last_Operator_Form, where it means that no operator loop
// has been met.
enum class Loop_Kind { None, Irreps, Kvectors, Atom_Types, Constraints, Old_Operators, New_Operators, Centrings, Atoms,
                       Moments };

// Ties a kind of loop to the tags that identify it, the most rows it may have and the opening of
// its error messages. The tags here are compared whole, unlike the partial matches of
// Loop_Data::column.
struct Loop_Rule {
  Loop_Kind Kind;
  std::vector<std::string_view> First;  // first tag, any of these
  int Capacity;
  std::string_view Message;
};

// The table is built on the first call and lives until the program ends, so scan may keep a
// pointer to one of its rules.
const std::vector<Loop_Rule>& loop_rules() {
  static const std::vector<Loop_Rule> rules = {
      {Loop_Kind::Irreps, {"_irrep_id"}, Short_Store, " Error reading the irreps loop"},
      {Loop_Kind::Kvectors, {"_magnetic_propagation_vector_seq_id", "_cell_wave_vector_seq_id"}, Short_Store,
       " Error reading the propagation vector loop"},
      {Loop_Kind::Atom_Types, {"_atom_type_symbol"}, Short_Store, " Error reading the _atom_type_symbol in loop"},
      {Loop_Kind::Constraints, {"_magnetic_atom_site_moment_symmetry_constraints_label"}, Short_Store,
       " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"},
      {Loop_Kind::Old_Operators, {"_magnetic_space_group_symop_id"}, Long_Store,
       " Error reading the _magnetic_space_group_symop_operation loop"},
      {Loop_Kind::New_Operators,
       {"_space_group_symop.magn_id", "_space_group_symop_magn_id", "_space_group_symop_magn_operation.id"},
       Long_Store, " Error reading the _space_group_symop.magn_operation loop"},
      {Loop_Kind::Centrings,
       {"_space_group_symop.magn_centering_id", "_space_group_symop_magn_centering_id",
        "_space_group_symop_magn_centering.id"},
       Long_Store, " Error reading the _space_group_symop.magn_centering loop"},
      {Loop_Kind::Atoms, {"_magnetic_atom_site_label", "_atom_site_label"}, Long_Store,
       " Error reading the asymmetric unit of magnetic atoms"},
      {Loop_Kind::Moments, {"_magnetic_atom_site_moment_label", "_atom_site_moment_label", "_atom_site_moment.label"},
       Long_Store, " Error reading the magnetic_atom_site_moment loop"},
  };
  return rules;
}

// Everything scan collects before interpretation starts. Loops may stand in any order in the file,
// so they are held here until interpret can take them in the order it needs. A second loop of the
// same kind replaces the first.
struct Scan_State {
  // An angle the file does not give is a right angle; a length must be given.
  std::vector<float> Cell_Values = {0.0f, 0.0f, 0.0f, 90.0f, 90.0f, 90.0f};
  std::vector<bool> Cell_Given = std::vector<bool>(6, false);
  std::vector<float> Cell_Sigmas = std::vector<float>(6, 0.0f);
  std::vector<std::string> Cell_Texts = std::vector<std::string>(6);  // each as the file writes it, for a refusal
  std::vector<int> Cell_Lines = std::vector<int>(6, 0);
  // Set together with Magnetic_Cell when the length a is read; Read_Magnetic_CIF refuses a file in
  // which it stays false.
  bool Cell_A = false;
  Loop_Data Old_Operators, New_Operators, Centrings, Atoms, Moments, Kvectors, Irreps, Atom_Types, Constraints;
  Loop_Kind Last_Operator_Form = Loop_Kind::None;
};

// Always returns false, so a reader can set the error and leave in one statement.
bool fail(std::string_view message) {
  Set_Magnetic_Symmetry_Error(message);
  return false;
}

// Accepts an optional sign followed by digits up to the end: "-1" and "+1" read, while "1.0",
// "1/2" and a lone sign do not. On failure value keeps what it had.
bool read_integer(std::string_view text, int& value) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (k >= t.size()) return false;
  for (size_t i = k; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  // A run of digits too long for an int makes stoi throw, which is turned into an ordinary failure
  // here.
  try {
    value = std::stoi(t);
  } catch (...) {
    return false;
  }
  return true;
}

// First number and its standard deviation of a text; false when none can be read.
bool value_sigma(std::string_view text, float& value, float& sigma) {
  // Up to six numbers may be read, but the first pair alone is used. The text error flag is
  // cleared beforehand so that it speaks for this text. On failure both results are 0, not left as
  // they were.
  vx::rt::FVec<float, 6> v{};
  vx::rt::FVec<float, 6> s{};
  int n = 0;
  TT::reset_err_text();
  TT::Read_Values_Sigma(text, v, s, n);
  value = v(1);
  sigma = s(1);
  // A number beyond the range of a real (1e39) is no value of a crystal: it would be written as Infinity.
  if (TT::Text_Error_Flag || n < 1 || !std::isfinite(value) || !std::isfinite(sigma)) {
    value = 0.0f;
    sigma = 0.0f;
    return false;
  }
  return true;
}

// The six cell constants as the refusals name them.
constexpr const char* Cell_Constant_Names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};

std::string SF_line(int line) { return std::string(" (line ").append(std::to_string(line)).append(")"); }

// The refusal of a site's value: false with the error set, naming the site, the item, the value as written and the
// line of its row, and why where the value reads but is none of a crystal.
bool bad_site_value(const std::string& label, std::string_view item, const std::string& text, int line,
                    std::string_view why = {}) {
  return fail(std::string(" Error reading the atom ")
                  .append(label)
                  .append(": ")
                  .append(item)
                  .append(" ")
                  .append(text)
                  .append(SF_line(line))
                  .append(why));
}

// A value of a row that is given ('?' and '.' are not) must read as a finite number; false with the error set,
// naming the site, the item, the value and its line.
bool given_value(const std::string& text, const std::string& label, std::string_view item, int line, float& value,
                 float& sigma) {
  // A value that is not given succeeds without touching value and sigma, so the caller's default
  // stands; this is how an occupancy of '.' remains 1.
  if (text.empty() || text == "?" || text == ".") return true;
  if (value_sigma(text, value, sigma)) return true;
  return bad_site_value(label, item, text, line);
}

// The largest moment component an atom may carry, in Bohr magnetons: ten times the largest of any ion.
constexpr float Max_Moment = 100.0f;

// An operator of the file, xyz as written on its line, read into rotation and translation; false with the error set,
// naming the operator, the line and what is wrong, when it is no operator (a translation "x+inf/2" is none).
bool file_operator(const std::string& xyz, int line, M3<int>& rotation, V3<float>& translation) {
  // The reader reports through the crystallographic error. Its message is moved into the magnetic
  // error and the original is cleared, so that it does not linger and spoil a later, unrelated
  // check.
  CS::Read_Operator_Text(xyz, 1, rotation, translation);
  if (!CS::Symmetry_Error) return true;
  const std::string why = trim(vx::rt::adjustl(CS::Symmetry_Error_Message.view()));
  CS::Reset_Symmetry_Error();
  return fail(std::string(" Error reading the symmetry operator ").append(xyz).append(SF_line(line)).append(": ").append(why));
}

// A fraction such as 1/2 or -1/3, or a decimal; false when the text is neither.
bool fraction(std::string_view text, float& value) {
  // For "-1/3" the slash is at index 2, stof must use exactly those 2 characters, and the result
  // is -1 / 3 = -0.3333. Comparing the characters used with the length refuses leftovers such as
  // "0.5x", and a zero denominator is refused before dividing.
  const std::string t = trim(text);
  if (t.empty()) return false;
  const auto slash = t.find('/');
  try {
    size_t used = 0;
    if (slash == std::string::npos) {
      value = std::stof(t, &used);
      return used == t.size();
    }
    const float a = std::stof(t.substr(0, slash), &used);
    if (used != slash) return false;
    const std::string d = t.substr(slash + 1);
    const float b = std::stof(d, &used);
    if (used != d.size() || b == 0.0f) return false;
    value = a / b;
    return true;
  } catch (...) {
    return false;
  }
}

// The element symbol of a label or a species word: Fe3+ and fe1 give Fe, O2- and O1 give O, MN gives Mn.
Text<2> element_symbol(std::string_view word) {
  // The second character is taken only if it is a letter, which keeps digits and charges out of
  // the symbol. An empty word gives an empty symbol.
  Text<2> e;
  if (word.empty()) return e;
  std::string s(1, static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  e = s;
  return e;
}

// The moment rotation of a text such as mx,-my,mz.
bool moment_rotation(std::string_view text, M3<int>& rotation) {
  // Dropping each m turns "mx,-my,mz" into "x,-y,z", which the ordinary operator reader
  // understands. False means that nothing was left to read, and operators then falls back on the
  // rotation for the moment part.
  std::string s;
  for (char c : text)
    if (c != 'm' && c != ' ') s += c;
  if (s.empty()) return false;
  CS::Read_Operator_Text(s, 1, rotation);
  return true;
}

// ---- the scan ----

void item(Scan_State& st, Magnetic_Space_Group_Type& g, const std::string& tag, const SF::CIF_Token* value) {
  // Handles one tag outside a loop; value is null when no value follows it. Tags arrive in lower
  // case, so the names compared here must be in lower case too. Tags not listed are passed over,
  // and a repeated tag overwrites what the earlier one stored.
  static const std::vector<std::pair<std::vector<std::string_view>, int>> cell_tags = {
      {{"_magnetic_cell_length_a", "_cell_length_a"}, 1},      {{"_magnetic_cell_length_b", "_cell_length_b"}, 2},
      {{"_magnetic_cell_length_c", "_cell_length_c"}, 3},      {{"_magnetic_cell_angle_alpha", "_cell_angle_alpha"}, 4},
      {{"_magnetic_cell_angle_beta", "_cell_angle_beta"}, 5}, {{"_magnetic_cell_angle_gamma", "_cell_angle_gamma"}, 6}};
  const std::string v = value ? value->Text : std::string();
  auto is = [&](std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return tag == n; });
  };
  // Cell constants are the items whose failure to read is reported with the value and its line.
  // pos runs from 1 to 6 in the order a, b, c, alpha, beta, gamma, hence the shift by one for the
  // arrays.
  for (const auto& [names, pos] : cell_tags) {
    if (std::find(names.begin(), names.end(), tag) == names.end()) continue;
    float x = 0.0f;
    float s = 0.0f;
    if (!value || !value_sigma(v, x, s)) {
      fail(std::string(" Error reading the magnetic unit cell parameter '")
               .append(Cell_Constant_Names[pos - 1])
               .append("' -> ")
               .append(value ? "Bad format: " + v + SF_line(value->Line) : std::string("Blank line")));
      return;
    }
    st.Cell_Values[static_cast<size_t>(pos - 1)] = x;
    st.Cell_Given[static_cast<size_t>(pos - 1)] = true;
    st.Cell_Sigmas[static_cast<size_t>(pos - 1)] = s;
    st.Cell_Texts[static_cast<size_t>(pos - 1)] = v;
    st.Cell_Lines[static_cast<size_t>(pos - 1)] = value->Line;
    // The length a stands for the presence of a cell. Magnetic_Cell is what later allows
    // Magnetic_Group_To_Kvector_Symmetry to work in its "mc" mode.
    if (pos == 1) {
      st.Cell_A = true;
      g.Magnetic_Cell = true;
    }
    return;
  }
  if (is({"_magnetic_space_group_standard_setting"})) {
    if (!v.empty() && (v[0] == 'y' || v[0] == 'Y')) g.Standard_Setting = true;
  } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m", "_parent_space_group.name_h-m_alt"})) {
    g.Parent_Group_Symbol = v;
  } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
    int n = 0;
    if (!read_integer(v, n)) {
      fail(" Error reading the number of the parent space group");
      return;
    }
    g.Parent_Group_Number = n;
  } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns", "_space_group_magn.number_bns"})) {
    g.BNS_Number_Text = v;
  } else if (is({"_magnetic_space_group_bns_name", "_space_group.magn_name_bns", "_space_group_magn.name_bns"})) {
    g.BNS_Symbol_Text = v;
  } else if (is({"_magnetic_space_group_og_number", "_space_group.magn_number_og", "_space_group_magn.number_og"})) {
    g.OG_Number_Text = v;
  } else if (is({"_magnetic_space_group_og_name", "_space_group.magn_name_og", "_space_group_magn.name_og"})) {
    g.OG_Symbol_Text = v;
  } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                 "_magnetic_space_group_transform_from_parent_pp_abc"})) {
    g.Transform_From_Parent = v;
  } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                 "_magnetic_space_group_transform_to_standard_pp_abc"})) {
    g.Transform_To_Standard = v;
  }
}

// Every kind in loop_rules has a store here, which lets scan use the result without testing for
// null. A new kind must be added in both places.
Loop_Data* store_of(Scan_State& st, Loop_Kind k) {
  switch (k) {
    case Loop_Kind::Irreps: return &st.Irreps;
    case Loop_Kind::Kvectors: return &st.Kvectors;
    case Loop_Kind::Atom_Types: return &st.Atom_Types;
    case Loop_Kind::Constraints: return &st.Constraints;
    case Loop_Kind::Old_Operators: return &st.Old_Operators;
    case Loop_Kind::New_Operators: return &st.New_Operators;
    case Loop_Kind::Centrings: return &st.Centrings;
    case Loop_Kind::Atoms: return &st.Atoms;
    case Loop_Kind::Moments: return &st.Moments;
    case Loop_Kind::None: break;
  }
  return nullptr;
}

// The columns a loop cannot do without; false with the loop's message when one is missing.
bool header_complete(const Loop_Data& d, Loop_Kind k, std::string_view message) {
  // The test matches how each loop is read later. Old operators are read by position up to row[3]
  // and so need four columns; constraints and atom types use row[0] and row[1]. Propagation
  // vectors come in one bracketed column or as an identifier and three components, and the
  // remaining loops are looked up by name.
  bool ok = true;
  switch (k) {
    case Loop_Kind::Kvectors:
      ok = d.column({"_kxkykz"}) >= 0 || d.Tags.size() >= 4;
      break;
    case Loop_Kind::Atom_Types:
    case Loop_Kind::Constraints:
      ok = d.Tags.size() >= 2;
      break;
    case Loop_Kind::Old_Operators:
      ok = d.Tags.size() >= 4;
      break;
    case Loop_Kind::New_Operators:
      ok = d.column({"operation_xyz", "operation.xyz"}) >= 0;
      break;
    case Loop_Kind::Centrings:
      ok = d.column({"centering_xyz", "centering.xyz"}) >= 0;
      break;
    case Loop_Kind::Atoms:
      ok = d.column({"_atom_site_fract_x"}) >= 0 && d.column({"_atom_site_fract_y"}) >= 0 &&
           d.column({"_atom_site_fract_z"}) >= 0;
      break;
    case Loop_Kind::Moments:
      ok = d.column({"crystalaxis_x", "crystalaxis_mx"}) >= 0 && d.column({"crystalaxis_y", "crystalaxis_my"}) >= 0 &&
           d.column({"crystalaxis_z", "crystalaxis_mz"}) >= 0;
      break;
    default:
      break;
  }
  return ok || fail(message);
}

// Walks the tokens once, from 1 to Count. A tag outside a loop goes to item with the value after
// it, if there is one; a loop is gathered whole, checked and put in its store. Nothing is
// interpreted yet beyond the single items. Returns false as soon as the error is set.
bool scan(const SF::CIF_Token_List& tl, const SF::Text_Lines& lines, Scan_State& st, Magnetic_Space_Group_Type& g) {
  const int n = tl.Count;
  int i = 1;
  while (i <= n && !Magnetic_Symmetry_Error) {
    const SF::CIF_Token& t = tl.Tokens(i);
    if (t.Kind == CIF_Token_Kind::Tag) {
      const bool has_value = i < n && is_value(tl.Tokens(i + 1).Kind);
      item(st, g, vx::rt::lower(t.Text), has_value ? &tl.Tokens(i + 1) : nullptr);
      i += has_value ? 2 : 1;
      continue;
    }
    if (t.Kind != CIF_Token_Kind::Loop) {
      ++i;
      continue;
    }
    Loop_Data d;
    ++i;
    while (i <= n && tl.Tokens(i).Kind == CIF_Token_Kind::Tag) d.Tags.push_back(vx::rt::lower(tl.Tokens(i++).Text));
    // first marks where the values begin, and the loop below moves i past the last one. A loop
    // that no rule knows can then be skipped by simply going on.
    const int first = i;
    while (i <= n && is_value(tl.Tokens(i).Kind)) ++i;
    if (d.Tags.empty()) continue;
    // A loop is known by its items wherever they stand: some writers put the label after the type symbol.
    const Loop_Rule* rule = nullptr;
    // Columns are tried from left to right, and the first tag that equals a rule's name settles
    // both the rule and Key.
    for (std::size_t c = 0; c < d.Tags.size() && rule == nullptr; ++c)
      for (const Loop_Rule& r : loop_rules())
        for (auto name : r.First)
          if (rule == nullptr && d.Tags[c] == name) {
            rule = &r;
            d.Key = static_cast<int>(c);
          }
    if (!rule) continue;
    if (!header_complete(d, rule->Kind, rule->Message)) return false;
    const int cols = static_cast<int>(d.Tags.size());
    const int values = i - first;
    if (rule->Kind == Loop_Kind::Moments) {
      // A moment line carries one site: a count that is not the header's on any line is refused by line.
      int k = 0;
      // Values are grouped by the line they stand on: w runs to the first token of another line.
      // With 4 tags, a line holding 3 values is refused here even if the total would divide by 4.
      for (int v = first; v < i;) {
        const int line = tl.Tokens(v).Line;
        int w = v;
        while (w < i && tl.Tokens(w).Line == line) ++w;
        ++k;
        if (w - v != cols) {
          const std::string text =
              line >= 1 && line <= lines.size() ? trim(lines(line)) : std::string();
          return fail(std::string(" Error reading magnetic moment #")
                          .append(vx::rt::sformat("(i4)", k))
                          .append(" -> ")
                          .append(std::to_string(cols))
                          .append(" items expected in this line: 'Label mx my mz', read: ")
                          .append(text)
                          .append(SF_line(line)));
        }
        v = w;
      }
    }
    // With 3 tags, 8 values leave a remainder of 2, so the rows cannot be cut out of the stream.
    // The search that follows serves the message alone; the loop is refused whether or not a short
    // line is found.
    if (values % cols != 0) {
      // Rows stand one a line in the files met: the first line with another count of values is the row that lacks
      // some, and is named.
      int short_line = 0;
      for (int v = first; v < i && short_line == 0;) {
        const int line = tl.Tokens(v).Line;
        int w = v;
        while (w < i && tl.Tokens(w).Line == line) ++w;
        if (w - v != cols) short_line = line;
        v = w;
      }
      return fail(std::string(rule->Message)
                      .append(": the file ends inside a row, or a row lacks values")
                      .append(short_line > 0 ? SF_line(short_line) : std::string()));
    }
    // Checked before the rows are built, so an oversized loop is refused without being copied.
    if (values / cols > rule->Capacity)
      return fail(std::string(rule->Message)
                      .append(": more than ")
                      .append(std::to_string(rule->Capacity))
                      .append(" rows"));
    // Row r begins at first + r * cols: with 4 columns the third row, r = 2, starts 8 tokens after
    // first. Its line is taken from its first value.
    for (int r = 0; r < values / cols; ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < cols; ++c) row.push_back(tl.Tokens(first + r * cols + c).Text);
      d.Rows.push_back(std::move(row));
      d.Row_Lines.push_back(tl.Tokens(first + r * cols).Line);
    }
    // A file may hold both operator loops. The one read last decides which form operators uses,
    // and the other is ignored.
    if (rule->Kind == Loop_Kind::Old_Operators || rule->Kind == Loop_Kind::New_Operators)
      st.Last_Operator_Form = rule->Kind;
    if (rule->Kind == Loop_Kind::Constraints) g.Moment_Constraints = true;
    *store_of(st, rule->Kind) = std::move(d);
  }
  return !Magnetic_Symmetry_Error;
}

// ---- the interpretation ----

void allocate_operators(Magnetic_Space_Group_Type& g, int m) {
  // Multiplicity is set together with the four lists so that it agrees with their length; they are
  // filled by index up to it.
  g.Multiplicity = m;
  g.Operators.allocate(m);
  g.Operator_Texts.allocate(m);
  g.Magnetic_Operators.allocate(m);
  g.Magnetic_Operator_Texts.allocate(m);
}

std::string row_text(const std::vector<std::string>& row) {
  std::string s;
  for (const auto& w : row) s.append(s.empty() ? "" : " ").append(w);
  return s;
}

// The coordinate text and the time reversal of a word such as -x,y+1/2,-z,-1.
bool split_time_reversal(const std::string& w, std::string& xyz, int& tr) {
  // The cut is at the last comma: "-x,y+1/2,-z,-1" gives "-x,y+1/2,-z" and -1. A word with no time
  // reversal, such as "x,y,z", fails because "z" is no integer.
  const auto p = w.rfind(',');
  if (p == std::string::npos || !read_integer(w.substr(p + 1), tr)) return false;
  xyz = w.substr(0, p);
  return true;
}

// Builds TR·det(R)·R. For the mirror with diagonal (1,1,-1) and tr = 1 the determinant is -1, so
// the moment matrix has diagonal (-1,-1,1): the component along the mirror normal is kept and the
// others are reversed.
void moment_from_rotation(const M3<int>& r, int tr, M3<int>& m) {
  const int d = ORVL_Vector_Geometry::Determinant_I3(r);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = tr * d * r(i, j);
}

// Fills the operator lists from the last operator loop of the file. The old form gives the
// operators one a row; the new form gives a base set that is multiplied by the centrings. On a
// false return the lists may be partly filled, and interpret stops there.
bool operators(const Scan_State& st, std::string_view file_name, Magnetic_Space_Group_Type& g) {
  if (st.Last_Operator_Form == Loop_Kind::None)
    return fail(std::string(" No symmetry operators have been provided in the MCIF file ").append(trim(file_name)));
  const std::string bad_tr = " Error reading the time inversion in line: ";
  if (st.Last_Operator_Form == Loop_Kind::Old_Operators) {
    const Loop_Data& d = st.Old_Operators;
    const int m = static_cast<int>(d.Rows.size());
    if (m < 1) return fail(std::string(" No symmetry operators have been provided in the MCIF file ").append(trim(file_name)));
    allocate_operators(g, m);
    for (int k = 1; k <= m; ++k) {
      const auto& row = d.Rows[static_cast<size_t>(k - 1)];
      int tr = 0;
      // The old form is read by position: row[1] holds the coordinates, row[2] the moment part and
      // row[3] the time reversal. header_complete has made sure that these columns exist.
      if (!read_integer(row[3], tr)) return fail(bad_tr + row_text(row));
      g.Operator_Texts(k) = row[1];
      g.Magnetic_Operator_Texts(k) = row[2];
      g.Magnetic_Operators(k).Time_Reversal = static_cast<float>(tr);
      if (!file_operator(row[1], d.Row_Lines[static_cast<size_t>(k - 1)], g.Operators(k).Rotation,
                         g.Operators(k).Translation))
        return false;
      moment_rotation(row[2], g.Magnetic_Operators(k).Moment_Rotation);
    }
    return true;
  }
  const Loop_Data& d = st.New_Operators;
  const int b = static_cast<int>(d.Rows.size());
  if (b < 1) return fail(std::string(" No symmetry operators have been provided in the MCIF file ").append(trim(file_name)));
  const int nc = static_cast<int>(st.Centrings.Rows.size());
  // The product is tested before the lists are allocated: 96 operators with 4 centrings make 384
  // and pass, while 96 with 8 make 768 and are refused. A file without a centring loop counts as
  // having one.
  if (b * std::max(nc, 1) > Long_Store)
    return fail(" Error reading the _space_group_symop.magn_centering loop: more than 384 operators");
  allocate_operators(g, nc > 0 ? b * nc : b);
  const int c_xyz = d.column({"operation_xyz", "operation.xyz"});
  const int c_m = d.column({"operation_mxmymz", "operation.mxmymz"});
  for (int k = 1; k <= b; ++k) {
    const size_t r = static_cast<size_t>(k - 1);
    std::string xyz;
    int tr = 0;
    if (!split_time_reversal(d.cell(r, c_xyz), xyz, tr)) return fail(bad_tr + row_text(d.Rows[r]));
    g.Magnetic_Operators(k).Time_Reversal = static_cast<float>(tr);
    g.Operator_Texts(k) = xyz;
    if (!file_operator(xyz, d.Row_Lines[r], g.Operators(k).Rotation, g.Operators(k).Translation)) return false;
    if (c_m >= 0 && moment_rotation(d.cell(r, c_m), g.Magnetic_Operators(k).Moment_Rotation)) {
      g.Magnetic_Operator_Texts(k) = d.cell(r, c_m);
    } else {
      // Names of the current dictionary give no moment part: an axial vector turns with det(R) R.
      moment_from_rotation(g.Operators(k).Rotation, tr, g.Magnetic_Operators(k).Moment_Rotation);
      g.Magnetic_Operator_Texts(k) = "mx,my,mz";
    }
  }
  const int c_c = st.Centrings.column({"centering_xyz", "centering.xyz"});
  // The base operators fill places 1 to b and stand for the first centring row, which is taken as
  // the null one and not read. With b = 8, the second row fills 9 to 16 and the third starts at
  // 17.
  int next = b;
  for (int c = 2; c <= nc; ++c) {
    const size_t r = static_cast<size_t>(c - 1);
    std::string xyz;
    int t = 0;
    if (!split_time_reversal(st.Centrings.cell(r, c_c), xyz, t)) return fail(bad_tr + row_text(st.Centrings.Rows[r]));
    // Just the translation of a centring is used; its rotation part is read because the reader
    // returns both, and is then dropped.
    M3<int> unused{};
    V3<float> tau{};
    if (!file_operator(xyz, st.Centrings.Row_Lines[r], unused, tau)) return false;
    for (int k = 1; k <= b; ++k) {
      ++next;
      Symmetry_Operator& op = g.Operators(next);
      op.Rotation = g.Operators(k).Rotation;
      V3<float> v{};
      for (int j = 1; j <= 3; ++j) v(j) = g.Operators(k).Translation(j) + tau(j);
      // The sum is reduced so that the copy stays inside the cell: 1/2 plus 1/2 becomes 0.
      op.Translation = orvl_math_general::modulo_lat(v);
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
          g.Magnetic_Operators(next).Moment_Rotation(i, j) = t * g.Magnetic_Operators(k).Moment_Rotation(i, j);
      // A centring with t = -1 is an anti-translation: its copies reverse the moment matrix above
      // and the time reversal here, while the rotation stays the same.
      g.Magnetic_Operators(next).Time_Reversal = static_cast<float>(t) * g.Magnetic_Operators(k).Time_Reversal;
      CS::Operator_Text(op.Rotation, op.Translation, vx::rt::TextRef(g.Operator_Texts(next)));
      Text<40> mt;
      CS::Operator_Text(g.Magnetic_Operators(next).Moment_Rotation, V3<float>{}, vx::rt::TextRef(mt));
      g.Magnetic_Operator_Texts(next) = Moment_Part_Text(trim(mt.trimmed()), true);
    }
  }
  return true;
}

// Copies the irreps loop. Columns that are absent leave their entries as allocated, and a number
// that cannot be read becomes 0 instead of an error, so this step does not fail.
void irreps(const Loop_Data& d, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(d.Rows.size());
  g.Irrep_Count = 0;
  if (n == 0) return;
  g.Irrep_Count = n;
  g.Irrep_Id.allocate(n);
  g.Irrep_Dimension.allocate(n);
  g.Small_Irrep_Dimension.allocate(n);
  g.Irrep_Modes_Number.allocate(n);
  g.Irrep_Direction_Type.allocate(n);
  g.Irrep_Action.allocate(n);
  const int c_small = d.column({"_small_irrep_dimension", "_irrep_small_dimension"});
  // "_irrep_dimension" is also contained in "_small_irrep_dimension", so column() could return the
  // wrong one. The column already taken for the small dimension is therefore left out of this
  // search.
  int c_dim = -1;
  for (size_t c = 0; c < d.Tags.size(); ++c)
    if (static_cast<int>(c) != c_small && d.Tags[c].find("_irrep_dimension") != std::string::npos)
      c_dim = static_cast<int>(c);
  const int c_dir = d.column({"_irrep_direction_type"});
  const int c_act = d.column({"_irrep_action"});
  const int c_modes = d.column({"_irrep_modes_number"});
  auto integer = [](const std::string& w) {
    int v = 0;
    return read_integer(w, v) ? v : 0;
  };
  for (int k = 1; k <= n; ++k) {
    const size_t r = static_cast<size_t>(k - 1);
    g.Irrep_Id(k) = d.cell(r, 0);
    // An identifier of '?' means the irreps are not known. The count goes back to 0, which
    // discards the rows before it as well.
    if (d.cell(r, 0) == "?") {
      g.Irrep_Count = 0;
      return;
    }
    if (c_dim >= 0) g.Irrep_Dimension(k) = integer(d.cell(r, c_dim));
    if (c_small >= 0) g.Small_Irrep_Dimension(k) = integer(d.cell(r, c_small));
    if (c_modes >= 0) g.Irrep_Modes_Number(k) = integer(d.cell(r, c_modes));
    if (c_dir >= 0) g.Irrep_Direction_Type(k) = d.cell(r, c_dir);
    if (c_act >= 0) g.Irrep_Action(k) = d.cell(r, c_act);
  }
}

// Reads each vector either from one text such as "[0,1/2,0]" or from columns 1 to 3 after the
// identifier. Both ways end in three parts given to fraction, and a vector with another number of
// parts or an unreadable one is refused.
bool kvectors(const Loop_Data& d, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(d.Rows.size());
  g.Propagation_Vector_Count = n;
  if (n == 0) return true;
  g.Propagation_Vector_Id.allocate(n);
  g.Propagation_Vectors.allocate(3, n);
  const int c_k = d.column({"_kxkykz"});
  for (int k = 1; k <= n; ++k) {
    const size_t r = static_cast<size_t>(k - 1);
    g.Propagation_Vector_Id(k) = d.cell(r, 0);
    std::vector<std::string> parts;
    if (c_k >= 0) {
      std::string s = d.cell(r, c_k);
      // One bracket is taken off at each end, round or square, and the brackets need not match.
      // Blanks around the parts do no harm because fraction trims them.
      if (!s.empty() && (s.front() == '[' || s.front() == '(')) s.erase(0, 1);
      if (!s.empty() && (s.back() == ']' || s.back() == ')')) s.pop_back();
      size_t p = 0;
      // Cuts at every comma, and the text after the last one is a part as well. An empty text
      // gives a single empty part, which the count of three then refuses.
      while (true) {
        const size_t q = s.find(',', p);
        parts.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
      }
    } else {
      for (int c = 1; c <= 3; ++c) parts.push_back(d.cell(r, c));
    }
    bool ok = parts.size() == 3;
    for (int j = 1; j <= 3 && ok; ++j) ok = fraction(parts[static_cast<size_t>(j - 1)], g.Propagation_Vectors(j, k));
    if (!ok) return fail(std::string(" Error reading the propagation vector loop: ").append(row_text(d.Rows[r])));
  }
  return true;
}

// Turns the rows into atoms. It needs the finished operators of g, since the orbit count and the
// occupancy depend on them. No rows is not an error and leaves the list as it was; a false return
// comes from a value that is missing or bad.
bool atoms_from_loop(const Loop_Data& d, const Magnetic_Space_Group_Type& g, ORVL_Atoms::Magnetic_Atom_List& list) {
  const int n = static_cast<int>(d.Rows.size());
  if (n == 0) return true;
  ORVL_Atoms::Allocate_Magnetic_Atom_List(n, list);
  const int c_type = d.column({"_atom_site_type_symbol"});
  const int c_xyz[3] = {d.column({"_atom_site_fract_x"}), d.column({"_atom_site_fract_y"}),
                        d.column({"_atom_site_fract_z"})};
  const int c_u = d.column({"_atom_site_u_iso_or_equiv"});
  const int c_b = d.column({"_atom_site_b_iso_or_equiv"});
  const int c_occ = d.column({"_atom_site_occupancy"});
  const int c_mult = d.column({"_atom_site_symmetry_multiplicity"});
  const int c_wyck = d.column({"_atom_site_wyckoff_label"});
  Mat<float> orbit;
  // Working space for Magnetic_Point_Orbit, allocated once for all atoms with 384 columns, the
  // most operators that the operator loops may yield.
  orbit.allocate(3, Long_Store);
  for (int k = 1; k <= n; ++k) {
    const size_t r = static_cast<size_t>(k - 1);
    ORVL_Atoms::Magnetic_Atom_Record& a = list.Atoms(k);
    a.Label = d.cell(r, d.Key);
    if (c_type >= 0) {
      // The type column supplies both symbols when it is present. Without it the label has to do,
      // and the scattering symbol is then just the element.
      a.Scattering_Symbol = d.cell(r, c_type);
      a.Chemical_Symbol = element_symbol(d.cell(r, c_type));
    } else {
      a.Chemical_Symbol = element_symbol(d.cell(r, d.Key));
      a.Scattering_Symbol = a.Chemical_Symbol.trimmed();
    }
    const std::string label = trim(d.cell(r, d.Key));
    static constexpr const char* xyz_items[3] = {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
    // A coordinate must be given: a site at 0 in its place would be another structure.
    for (int j = 1; j <= 3; ++j)
      if (!value_sigma(d.cell(r, c_xyz[j - 1]), a.Position(j), a.Position_Sigma(j)))
        return bad_site_value(label, xyz_items[j - 1], d.cell(r, c_xyz[j - 1]), d.Row_Lines[r]);
    // Both displacement columns are checked even though one is used, so a malformed B is reported
    // also when U is given. v and s serve here as throwaway targets.
    float v = 0.0f;
    float s = 0.0f;
    if (c_u >= 0 && !given_value(d.cell(r, c_u), label, "_atom_site_U_iso_or_equiv", d.Row_Lines[r], v, s))
      return false;
    if (c_b >= 0 && !given_value(d.cell(r, c_b), label, "_atom_site_B_iso_or_equiv", d.Row_Lines[r], v, s))
      return false;
    v = 0.0f;
    s = 0.0f;
    // U takes precedence; B is used if U is absent or not given. The other quantity follows from
    // the factor: U = 0.02 gives B = 1.58, and the deviation of B is scaled the same way. With
    // neither, the atom keeps the values of its allocation.
    if (c_u >= 0 && value_sigma(d.cell(r, c_u), v, s)) {
      a.U_Equiv = v;
      a.B_Iso = v * Eight_Pi2;
      a.B_Iso_Sigma = s * Eight_Pi2;
    } else if (c_b >= 0 && value_sigma(d.cell(r, c_b), v, s)) {
      a.U_Equiv = v / Eight_Pi2;
      a.B_Iso = v;
      a.B_Iso_Sigma = s;
    }
    a.Displacement_Kind = "u_ij";
    // Full occupancy is the default and must be set before the column is read, because given_value
    // leaves it alone for '?' and '.'.
    a.Occupancy = 1.0f;
    a.Occupancy_Sigma = 0.0f;
    if (c_occ >= 0 && !given_value(d.cell(r, c_occ), label, "_atom_site_occupancy", d.Row_Lines[r], a.Occupancy,
                                        a.Occupancy_Sigma))
      return false;
    if (a.Occupancy < 0.0f)
      return bad_site_value(label, "_atom_site_occupancy", d.cell(r, c_occ), d.Row_Lines[r]);
    int m = 0;
    if (c_mult < 0 || !read_integer(d.cell(r, c_mult), m) || m < 1) {
      // A missing or unreadable multiplicity is counted from the orbit.
      Magnetic_Point_Orbit(a.Position, g, m, orbit);
    }
    a.Multiplicity = m;
    // The stored occupancy is scaled by the site multiplicity over the group's: a fully occupied
    // site of multiplicity 4 in a group of 8 gets 4 * 1 / 8 = 0.5. The test avoids a division by
    // zero.
    if (g.Multiplicity > 0) a.Occupancy = static_cast<float>(m) * a.Occupancy / static_cast<float>(g.Multiplicity);
    if (c_wyck >= 0 && !d.cell(r, c_wyck).empty()) a.Wyckoff_Letter = d.cell(r, c_wyck).substr(0, 1);
  }
  return true;
}

// Applies a constraint text (mx,mx,0 or mx my 0) to every column of the first atom of that label.
void constrain(const std::string& label, std::string s, std::string_view stored, ORVL_Atoms::Magnetic_Atom_List& list) {
  // The text may come with commas or as separate words. Words are joined by commas, so "mx my 0"
  // becomes "mx,my,0", and dropping each m then leaves "x,y,0" for Matrix_From_Symbol.
  if (s.find(',') == std::string::npos) {
    std::string joined;
    size_t p = 0;
    int words = 0;
    while (p < s.size()) {
      const size_t b = s.find_first_not_of(' ', p);
      if (b == std::string::npos) break;
      const size_t e = s.find(' ', b);
      const std::string w = s.substr(b, e == std::string::npos ? std::string::npos : e - b);
      joined.append(words++ ? "," : "").append(w);
      p = e == std::string::npos ? s.size() : e;
    }
    s = joined;
  }
  std::string t;
  for (char c : s)
    if (c != 'm' && c != ' ') t += c;
  vx::rt::M3<float> c{};
  TT::Matrix_From_Symbol(t, c, TT::Basis_Letters{"x", "y", "z"});
  for (int k = 1; k <= list.Atom_Count; ++k) {
    ORVL_Atoms::Magnetic_Atom_Record& a = list.Atoms(k);
    if (trim(a.Label.trimmed()) != label) continue;
    for (int col = 1; col <= 12; ++col) {
      // The product is gathered in v and written back afterwards. Writing into the column directly
      // would let later components use values that are already changed.
      V3<float> v{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) v(i) += c(i, j) * a.Fourier_Real(j, col);
      for (int i = 1; i <= 3; ++i) a.Fourier_Real(i, col) = v(i);
    }
    a.Information = stored;
    // Marks the atom even if its moment row was missing, and the return ends the search at the
    // first atom with that label.
    a.Moment = Marked;
    return;
  }
}

// Writes each row into the first Fourier column of every atom with that label, then applies the
// constraints found in the same loop. It must run after atoms_from_loop, since it looks the atoms
// up by label.
bool moments(const Loop_Data& d, ORVL_Atoms::Magnetic_Atom_List& list) {
  const int c[3] = {d.column({"crystalaxis_x", "crystalaxis_mx"}), d.column({"crystalaxis_y", "crystalaxis_my"}),
                    d.column({"crystalaxis_z", "crystalaxis_mz"})};
  const int c_form = d.column({".symmform", "_symmform"});
  for (size_t r = 0; r < d.Rows.size(); ++r) {
    const std::string label = d.cell(r, d.Key);
    for (int k = 1; k <= list.Atom_Count; ++k) {
      ORVL_Atoms::Magnetic_Atom_Record& a = list.Atoms(k);
      if (trim(a.Label.trimmed()) != label) continue;
      for (int j = 1; j <= 3; ++j) {
        // The components are cleared first because given_value leaves them untouched for '.';
        // without this an earlier value would remain.
        a.Fourier_Real(j, 1) = 0.0f;
        a.Fourier_Real_Sigma(j, 1) = 0.0f;
        // An unknown component ('?') is no moment to draw or refine: only '.' leaves it at 0.
        if (c[j - 1] >= 0 && d.cell(r, c[j - 1]) == "?")
          return bad_site_value(label, "moment", "?", d.Row_Lines[r], ": a moment component must be given");
        if (c[j - 1] >= 0 && !given_value(d.cell(r, c[j - 1]), label, "moment", d.Row_Lines[r],
                                           a.Fourier_Real(j, 1), a.Fourier_Real_Sigma(j, 1)))
          return false;
        // Written as a negated "not greater" test, so a value that fails to compare is refused
        // along with one that is too large. The limit holds for either sign.
        if (!(std::fabs(a.Fourier_Real(j, 1)) <= Max_Moment))
          return bad_site_value(label, "moment", d.cell(r, c[j - 1]), d.Row_Lines[r],
                                ": no atom carries a moment component beyond " +
                                    std::to_string(static_cast<int>(Max_Moment)) + " Bohr magnetons");
        a.Fourier_Imag(j, 1) = 0.0f;
        a.Fourier_Imag_Sigma(j, 1) = 0.0f;
      }
      a.Moment = Marked;
    }
  }
  // The current dictionary carries the constraint of a site in the moment loop itself.
  if (c_form >= 0)
    for (size_t r = 0; r < d.Rows.size(); ++r) {
      // This is a second pass over the rows because constrain works on the moments already stored;
      // applied earlier, its result would be overwritten by the first loop. The label and the form
      // together are kept as the atom's Information.
      const std::string form = d.cell(r, c_form);
      if (form.empty() || form == "?" || form == ".") continue;
      constrain(d.cell(r, d.Key), form, std::string(d.cell(r, d.Key)).append(" ").append(form), list);
    }
  return true;
}

// Declared ahead because interpret, which calls it last, stands before its definition.
void form_factors(ORVL_Atoms::Magnetic_Atom_List& list);

// The order of the steps matters: the operators are completed before atoms need them, atoms exist
// before moments look them up, and the constraint loop acts on moments already stored.
// form_factors comes last because the atom type rows may still change the scattering symbols. The
// first failure ends the work with the error set.
void interpret(const Scan_State& st, std::string_view file_name, Magnetic_Space_Group_Type& g,
               ORVL_Atoms::Magnetic_Atom_List& list) {
  if (!operators(st, file_name, g)) return;
  Complete_Magnetic_Group(g);
  if (Magnetic_Symmetry_Error) return;
  irreps(st.Irreps, g);
  if (!kvectors(st.Kvectors, g)) return;
  if (!atoms_from_loop(st.Atoms, g, list)) return;
  if (!moments(st.Moments, list)) return;
  for (const auto& row : st.Constraints.Rows) constrain(row[0], row[1], row_text(row), list);
  // Each atom type row reaches all atoms with that chemical symbol. Its second column becomes the
  // scattering symbol, and anything but "." there also marks the atom as magnetic.
  for (const auto& row : st.Atom_Types.Rows) {
    for (int k = 1; k <= list.Atom_Count; ++k) {
      ORVL_Atoms::Magnetic_Atom_Record& a = list.Atoms(k);
      if (trim(a.Chemical_Symbol.trimmed()) != row[0]) continue;
      a.Scattering_Symbol = row[1];
      if (row[1] != ".") a.Moment = Marked;
    }
  }
  form_factors(list);
}

// The position of each atom's species in the magnetic form-factor table, kept in the first index slot; a
// species the table does not hold keeps 0. A species without a key is no fault of the file.
void form_factors(ORVL_Atoms::Magnetic_Atom_List& list) {
  namespace CT = ORVL_Chemical_Tables;
  CT::Load_Magnetic_FF_Table();
  const auto& table = CT::Magnetic_J0_Table;
  const int entries = table.allocated() ? table.size() : 0;
  for (int k = 1; k <= list.Atom_Count; ++k) {
    ORVL_Atoms::Magnetic_Atom_Record& a = list.Atoms(k);
    const std::string key = vx::rt::lower(trim(Magnetic_Species_Key(trim(a.Scattering_Symbol.trimmed())).trimmed()));
    // Looking up the key can set the magnetic error. If it stayed set, Read_Magnetic_CIF would
    // take the file as refused and release every atom.
    Reset_Magnetic_Symmetry_Error();
    if (key.empty()) continue;
    // Keys are compared in lower case on at most their first four characters; min keeps a shorter
    // key whole.
    const std::string want = vx::rt::lower(key.substr(0, std::min<size_t>(4, key.size())));
    for (int e = table.lbound(); e < table.lbound() + entries; ++e)
      if (vx::rt::lower(trim(table(e).Key.trimmed())) == want) {
        // The position is counted from 1 whatever the lower bound of the table is, and the first
        // matching entry is taken.
        a.Index_Slots(1) = e - table.lbound() + 1;
        break;
      }
  }
}

}  // namespace

// Clears the results, loads and tokenises the file, scans it into a Scan_State, checks and builds
// the cell, and then interprets operators, atoms and moments. The caller learns of a failure from
// Magnetic_Symmetry_Error. An error leaves no atoms, but the group may hold what was read up to
// that point.
void Read_Magnetic_CIF(std::string_view file_name, ORVL_Cell_Metrics::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, ORVL_Atoms::Magnetic_Atom_List& atoms) {
  ORVL_Atoms::Release_Magnetic_Atom_List(atoms);
  atoms = ORVL_Atoms::Magnetic_Atom_List{};
  Reset_Magnetic_Space_Group(group);
  Reset_Magnetic_Symmetry_Error();
  // No cell of an earlier file survives: the file must give its own.
  cell = ORVL_Cell_Metrics::Cell_Type{};

  SF::File_Lines text;
  SF::Load_Text_File(trim(file_name), text);
  // Tabs become blanks before anything is read, since trim and the word splitting in this code
  // look for blanks alone.
  for (int i = 1; i <= text.Count; ++i)
    std::replace(text.Lines(i).begin(), text.Lines(i).end(), '\t', ' ');
  SF::CIF_Token_List tokens;
  // With no lines there are no tokens, so scan finds nothing and the file ends in the refusal for
  // missing operators below.
  if (text.Count > 0) {
    SF::Read_CIF_Tokens(text.Lines, 1, text.Count, tokens);
    if (tokens.Failed) {
      std::string why = tokens.Message;
      // The tokeniser's message may begin with its own arrow, which is cut off so that it reads on
      // from the text put before it.
      if (why.rfind(" => ", 0) == 0) why.erase(0, 4);
      fail(std::string(" Error reading the MCIF file: ").append(why));
      return;
    }
  }
  Scan_State st;
  // The group must be initialised before the scan, because item writes symbols, numbers and flags
  // straight into it.
  Init_Magnetic_Space_Group(group);
  if (!scan(tokens, text.Lines, st, group)) return;
  if (st.Last_Operator_Form == Loop_Kind::None) {
    fail(std::string(" No symmetry operators have been provided in the MCIF file ").append(trim(file_name)));
    return;
  }
  if (!st.Cell_A) {
    fail(" Error reading the magnetic unit cell parameter 'a' -> missing");
    return;
  }
  // Indices 1 and 2 are b and c; a was checked above. The angles are not demanded, as they start
  // at 90.
  for (std::size_t k = 1; k < 3; ++k)
    if (!st.Cell_Given[k]) {
      fail(std::string(" Error reading the magnetic unit cell parameter '").append(Cell_Constant_Names[k]).append("' -> missing"));
      return;
    }
  const V3<float> lengths{st.Cell_Values[0], st.Cell_Values[1], st.Cell_Values[2]};
  const V3<float> angles{st.Cell_Values[3], st.Cell_Values[4], st.Cell_Values[5]};
  const V3<float> ls{st.Cell_Sigmas[0], st.Cell_Sigmas[1], st.Cell_Sigmas[2]};
  const V3<float> as{st.Cell_Sigmas[3], st.Cell_Sigmas[4], st.Cell_Sigmas[5]};
  // The cell is refused by the one check of a cell, named by the constant it refuses.
  if (const int fault = ORVL_Cell_Metrics::Cell_Parameter_Fault(lengths, angles); fault != 0) {
    // Faults 1 to 6 name one constant, so fault 5 is beta, at index 4. An empty text means the
    // file did not give the value, which for an angle is the default 90. A higher number means
    // that the angles do not fit together.
    fail(fault <= 6 ? std::string(" Bad magnetic unit cell parameter '")
                          .append(Cell_Constant_Names[fault - 1]).append("': ")
                          .append(st.Cell_Texts[static_cast<size_t>(fault - 1)].empty()
                                      ? std::string("90")
                                      : st.Cell_Texts[static_cast<size_t>(fault - 1)] +
                                            SF_line(st.Cell_Lines[static_cast<size_t>(fault - 1)]))
                    : std::string(" Bad magnetic unit cell: its angles close no cell"));
    return;
  }
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell, std::nullopt, ls, as);
  if (ORVL_Cell_Metrics::Cell_Error) {
    // The message of the cell module is carried over into the magnetic error, and its own error is
    // then cleared so that it does not show up in later cell work.
    fail(std::string(" ").append(vx::rt::trim(vx::rt::adjustl(ORVL_Cell_Metrics::Cell_Error_Message.view())))
             .append(" of the magnetic unit cell"));
    ORVL_Cell_Metrics::Reset_Cell_Error();
    return;
  }
  interpret(st, file_name, group, atoms);
  // A file refused at one of its rows leaves no atoms: the rows read before it are no structure.
  if (Magnetic_Symmetry_Error) {
    ORVL_Atoms::Release_Magnetic_Atom_List(atoms);
    atoms = ORVL_Atoms::Magnetic_Atom_List{};
  }
}

}  // namespace ORVL_Magnetic_Symmetry
