// The archive is deposited with the su that the report prints: a row computed here takes the listing's own
// arithmetic (the coordinates' su through the operators and the cell's), whatever program wrote the file.
#include "cif_writers/Tabrix_Archive_Geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "report/Tabrix_Report_Symmetry_Codes.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Tabrix_Archive_Geometry {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace GC = ORVL_Geometry_Calculations;
using vx::rt::V3;

std::string adjusted(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }
std::string upper(std::string_view s) { return vx::rt::upper(adjusted(s)); }

// A word of a CIF line: its text (a quoted word without its quotes) and where it stands, quotes included.
struct Word {
  std::string text;
  std::size_t begin = 0, end = 0;
};

std::vector<Word> located_words(std::string_view line) {
  std::vector<Word> w;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    const char q = line[i];
    if (q == '\'' || q == '"') {
      std::size_t j = i + 1;
      while (j < line.size() && !(line[j] == q && (j + 1 == line.size() || blank(line[j + 1])))) ++j;
      w.push_back({std::string(line.substr(i + 1, j - i - 1)), i, std::min(j + 1, line.size())});
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && !blank(line[j])) ++j;
    w.push_back({std::string(line.substr(i, j - i)), i, j});
    i = j;
  }
  return w;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> w;
  for (Word& x : located_words(line)) w.push_back(std::move(x.text));
  return w;
}

bool is_xyz_item(const std::string& item) {
  return item == "_space_group_symop_operation_xyz" || item == "_symmetry_equiv_pos_as_xyz";
}

// The operators of the lines' symmetry loop in the order its rows number them; empty when there is none or a row
// does not read, as codes would then point at the wrong operator.
std::vector<CS::Symmetry_Operator> loop_operators(const std::vector<std::string>& lines) {
  std::vector<CS::Symmetry_Operator> ops;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (vx::rt::lower(adjusted(lines[k])).rfind("loop_", 0) != 0) continue;
    std::vector<std::string> items;
    std::size_t i = k + 1;
    for (; i < lines.size(); ++i) {
      const std::string a = adjusted(lines[i]);
      if (a.empty() || a.front() != '_') break;
      items.push_back(vx::rt::lower(a.substr(0, a.find_first_of(" \t"))));
    }
    std::size_t column = items.size();
    for (std::size_t c = 0; c < items.size(); ++c) {
      if (is_xyz_item(items[c])) column = c;
    }
    if (column == items.size()) continue;
    for (; i < lines.size(); ++i) {
      const std::string a = adjusted(lines[i]);
      if (a.empty() || a.front() == '_' || a.front() == '#' || vx::rt::lower(a).rfind("loop_", 0) == 0 ||
          vx::rt::lower(a).rfind("data_", 0) == 0)
        break;
      // A loop of the operators alone may write them unquoted with blanks: the whole row is the operator.
      const std::vector<std::string> w = words(a);
      const std::string text = items.size() == 1 ? (w.size() == 1 ? w.front() : a) : column < w.size() ? w[column] : "";
      CS::Symmetry_Operator op;
      CS::Read_Operator_Text(text, 1, op.Rotation, op.Translation);
      if (text.empty() || CS::Symmetry_Error) {
        CS::Reset_Symmetry_Error();
        return {};
      }
      ops.push_back(op);
    }
    return ops;
  }
  return ops;
}

// A site-symmetry code: "." for the atom itself, "n" or "n_klm" for operator n moved by (k-5, l-5, m-5).
struct Code {
  bool itself = false;
  std::size_t op = 0;
  V3<float> t{};
};

std::optional<Code> read_code(std::string_view text, std::size_t operators) {
  const std::string c = adjusted(text);
  if (c == ".") return Code{true, 0, {}};
  int op = 0;
  std::array<int, 3> t{};
  if (!Tabrix_Report_Symmetry_Codes::decode_symm_code(c, op, t) || op < 1 || static_cast<std::size_t>(op) > operators)
    return std::nullopt;
  Code code;
  code.op = static_cast<std::size_t>(op);
  for (int l = 1; l <= 3; ++l) code.t(l) = static_cast<float>(t[static_cast<std::size_t>(l - 1)]);
  return code;
}

// The point a row names: the atom of the label, where the code takes it.
std::optional<GC::Row_Point> point(const Structure& s, std::string_view label, std::string_view code_text) {
  const std::string l = upper(label);
  std::size_t atom = s.labels.size();
  for (std::size_t i = 0; i < s.labels.size(); ++i) {
    if (s.labels[i] == l) {
      atom = i;
      break;
    }
  }
  if (atom == s.labels.size()) return std::nullopt;
  const std::optional<Code> code = read_code(code_text, s.operators.size());
  if (!code) return std::nullopt;
  GC::Row_Point p;
  p.atom = static_cast<int>(atom) + 1;
  const V3<float>& x = s.atoms.Atoms(p.atom).Position;
  if (code->itself) {
    p.x = x;
    return p;
  }
  const CS::Symmetry_Operator& op = s.operators[code->op - 1];
  p.rotation = op.Rotation;
  const V3<float> y = CS::Apply_Operator(op, x);
  for (int k = 1; k <= 3; ++k) p.x(k) = y(k) + code->t(k);
  return p;
}

// The file's value as a number, its su left out; none for "?" or text.
std::optional<float> number(std::string_view text) {
  std::string t = adjusted(text);
  t = t.substr(0, t.find('('));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The value(su) in place of the field's, unless the field stands. Coordinates written to the digits of their su
// move a value by about its su: three of them beyond the given margin is another row.
void replace(std::string& field, float value, float su, float margin) {
  // A deposited su comes from the refinement's whole covariance, which the coordinates' su cannot rebuild: it
  // stands, and only a row the file left without one takes the listing's.
  if (field.find('(') != std::string::npos) return;
  const std::optional<float> read = number(field);
  if (!read || std::fabs(*read - value) > margin + 3.f * su) return;
  vx::rt::Text<20> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, su, t);
  const std::string text = adjusted(t.view());
  // Without a su the listing prints the bare value: the file's own text says as much.
  if (text.find('(') == std::string::npos) return;
  field = text;
}

}  // namespace

Structure current_structure(const std::vector<std::string>& cif_lines) {
  Structure s;
  const std::vector<Tabrix_Crystal_Data::Atom>& atoms = Tabrix_Crystal_Data::crystal_data.atoms;
  if (!Tabrix_Cell::cell_known || atoms.empty()) return s;
  s.operators = loop_operators(cif_lines);
  if (s.operators.empty()) {
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    const int n = std::min(g.Multiplicity, g.Operators.allocated() ? g.Operators.size() : 0);
    for (int j = 1; j <= n; ++j) s.operators.push_back(g.Operators(j));
  }
  if (s.operators.empty()) return s;
  Tabrix_Cell::update_crystal_cell();
  s.cell = Tabrix_Cell::crystal_cell;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), s.atoms);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Tabrix_Crystal_Data::Atom& a = atoms[i];
    ORVL_Atoms::Atom_Record& r = s.atoms.Atoms(static_cast<int>(i) + 1);
    r.Label = a.label;
    r.Position = V3<float>{a.coord[0], a.coord[1], a.coord[2]};
    r.Position_Sigma = V3<float>{a.coord_su[0], a.coord_su[1], a.coord_su[2]};
    s.labels.push_back(upper(a.label));
  }
  s.usable = true;
  return s;
}

void take_row_values(const Structure& s, const std::vector<std::string>& items, std::vector<std::string>& fields) {
  if (!s.usable || fields.size() != items.size()) return;
  const auto at = [&items](std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (vx::rt::lower(adjusted(items[i])) == name) return i;
    }
    return items.size();
  };
  const auto field = [&fields](std::size_t i, std::string_view absent) {
    return i < fields.size() ? fields[i] : std::string(absent);
  };
  if (const std::size_t v = at("_geom_bond_distance"); v < items.size()) {
    const std::size_t l1 = at("_geom_bond_atom_site_label_1"), l2 = at("_geom_bond_atom_site_label_2");
    if (l1 == items.size() || l2 == items.size()) return;
    const std::optional<GC::Row_Point> a = point(s, fields[l1], field(at("_geom_bond_site_symmetry_1"), ".")),
                                       b = point(s, fields[l2], field(at("_geom_bond_site_symmetry_2"), "."));
    if (!a || !b) return;
    float d = 0.f, sd = 0.f;
    GC::Row_Distance_And_Sigma(s.cell, s.atoms, *a, *b, d, sd);
    // Far beyond the rounding of coordinates and distances written to four decimals.
    replace(fields[v], d, sd, 0.01f);
    return;
  }
  if (const std::size_t v = at("_geom_angle"); v < items.size()) {
    const std::size_t l1 = at("_geom_angle_atom_site_label_1"), l2 = at("_geom_angle_atom_site_label_2"),
                      l3 = at("_geom_angle_atom_site_label_3");
    if (l1 == items.size() || l2 == items.size() || l3 == items.size()) return;
    const std::optional<GC::Row_Point> a = point(s, fields[l1], field(at("_geom_angle_site_symmetry_1"), ".")),
                                       b = point(s, fields[l2], field(at("_geom_angle_site_symmetry_2"), ".")),
                                       c = point(s, fields[l3], field(at("_geom_angle_site_symmetry_3"), "."));
    if (!a || !b || !c) return;
    float angle = 0.f, su = 0.f;
    GC::Row_Angle_And_Sigma(s.cell, s.atoms, *a, *b, *c, angle, su);
    replace(fields[v], angle, su, 0.2f);
  }
}

std::string row_with_values(const Structure& s, const std::vector<std::string>& items, std::string_view row) {
  const std::vector<Word> w = located_words(row);
  std::vector<std::string> fields;
  for (const Word& x : w) fields.push_back(x.text);
  const std::vector<std::string> read = fields;
  take_row_values(s, items, fields);
  std::string out(row);
  // From the end, so that the places of the words before stay.
  for (std::size_t i = fields.size(); i-- > 0;) {
    if (fields[i] != read[i]) out.replace(w[i].begin, w[i].end - w[i].begin, fields[i]);
  }
  return out;
}

}  // namespace Tabrix_Archive_Geometry
