// The magnetic-space-group CIF of a phase.
#include "final/Vardex_Mcif_File.hpp"

#include <algorithm>
#include <cctype>

#include "final/Vardex_Cif_Files.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Mcif_File {

namespace {

// Strips trailing blanks only, so the leading blank that text() relies on survives.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The value text, its leading blank kept.
std::string text(const Value& v) {
  vx::rt::Text<40> t;
  ORVL_Text_Tools::Value_Sigma_Text(v.X, v.S, t);
  return rtrim(std::string(t.view()));
}

std::string no_blanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Right-justifies in w columns, but a number that is too wide is kept whole: 62 in width 3 gives "
// 62", and 1234 stays "1234".
std::string i_field(int v, int w) {
  std::string s = std::to_string(v);
  return s.size() < static_cast<size_t>(w) ? std::string(static_cast<size_t>(w) - s.size(), ' ') + s : s;
}

std::string quoted(const std::string& s) { return Vardex_Cif_Files::Cif_Value(vx::rt::trim(s)); }

}  // namespace

// Builds the file in memory, one string per line, and leaves writing it to the caller. Data the
// phase does not hold is mostly given as "?", the CIF mark for an unknown value, so the item still
// appears; the loops for atoms, anisotropic U and moments are left out when they would have no
// rows.
std::vector<std::string> Mcif_Lines(const Phase& p) {
  std::vector<std::string> out;
  auto add = [&](std::initializer_list<std::string> ls) {
    for (const std::string& l : ls) out.push_back(l);
  };
  const std::string hashes(78, '#'), rule = std::string("#").append(77, '=');
  add({hashes, "###      Vardex-generated mCIF output file  (version: May 2016)          ###", hashes, " ",
       "# Please notify any error or suggestion to: ",
       "#           The Vardex Viduv developers (vardex-bugs at the project's issue tracker)",
       "# Improvements will be progressively added as needed.", " "});
  add({rule, " data_global", rule, " "});
  // Block_Codes works on a list, so the single code goes in as a list of one and the first result
  // is used.
  add({"data_" + Vardex_Cif_Files::Block_Codes({p.Block_Code})[0], "_citation_journal_abbrev ?",
       "_citation_journal_volume ?", "_citation_page_first     ?", "_citation_page_last      ?",
       "_citation_article_id     ?", "_citation_year           ?", "loop_", "_citation_author_name", "?", ""});
  add({"_atomic_positions_source_database_code_ICSD  ?", "_atomic_positions_source_other    .  ", ""});
  add({"_Neel_temperature  ?", "_magn_diffrn_temperature  ?", "_exptl_crystal_magnetic_properties_details", ";", ";",
       "_active_magnetic_irreps_details", ";", ";", " "});
  const Group& g = p.G;
  // The symbols lose their inner blanks, so "P n m a" is written as "Pnma". A blank BNS number or
  // name becomes "?", since an item without a value would break the CIF syntax.
  add({"_magnetic_space_group_standard_setting  'no'",
       "_parent_space_group_name_H-M  \"" + no_blanks(g.Parent_Symbol) + "\"",
       "_parent_space_group.IT_number  " + i_field(g.Parent_Number, 3),
       "_space_group.magn_number_BNS " + (vx::rt::trim(g.BNS_Number).empty() ? "?" : vx::rt::trim(g.BNS_Number)),
       "_space_group.magn_name_BNS   " + (no_blanks(g.BNS_Symbol).empty() ? "?" : quoted(no_blanks(g.BNS_Symbol))),
       "_magnetic_space_group.transform_from_parent_Pp_abc  '" + vx::rt::trim(g.From_Parent) + "'",
       "_magnetic_space_group.transform_to_standard_Pp_abc  '" + vx::rt::trim(g.To_Standard) + "'",
       "_space_group.magn_number_OG  ?", "_space_group.magn_name_OG    ?", "", ""});
  static const char* const cell_items[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                                            "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (size_t i = 0; i < 6; ++i) out.push_back(cell_items[i] + text(p.Cell[i]));
  add({"", ""});
  // Only a positive value counts as +1; zero is written as -1.
  const auto sign = [](int t) { return t > 0 ? std::string("+1") : std::string("-1"); };
  const int all = static_cast<int>(g.Operators.size());
  // Type 2 takes twice the operator count, 16 rows for a count of 8. The size of the stored list
  // is the upper bound, so a short list is not read past its end.
  const int n = std::min(all, g.Type == 2 ? 2 * g.Operator_Count : g.Operator_Count);
  add({"loop_", "    _space_group_symop.magn_id", "    _space_group_symop.magn_operation_xyz"});
  for (int k = 1; k <= n; ++k) {
    const Group_Operator& o = g.Operators[static_cast<size_t>(k - 1)];
    out.push_back(i_field(k, 4) + "  " + vx::rt::trim(o.Xyz) + "," + sign(o.Time_Inversion));
  }
  // The first operator opens the centring list with a fixed +1, so the list relies on the identity
  // being stored first. The rows after it come from the operators beyond Operator_Count whose
  // rotation part is the identity, that is, the pure translations.
  if ((g.Centring_Count > 1 || g.Anti_Translation_Count > 0) && all >= 1) {
    add({"", "loop_", "    _space_group_symop.magn_centering_id", "    _space_group_symop.magn_centering_xyz"});
    out.push_back(i_field(1, 4) + "  " + vx::rt::trim(g.Operators[0].Xyz) + ",+1");
    int row = 1;
    for (int k = g.Operator_Count + 1; k <= all; ++k) {
      const Group_Operator& o = g.Operators[static_cast<size_t>(k - 1)];
      // The row number rises only for operators that are written, so the ids run 1, 2, 3 without
      // gaps even when others are skipped.
      if (o.Identity_Rotation) out.push_back(i_field(++row, 4) + "  " + vx::rt::trim(o.Xyz) + "," + sign(o.Time_Inversion));
    }
  }
  // Trims the row before each new column and then adds one blank, so padding does not pile up but
  // neighbouring values stay separated.
  const auto row_of = [](std::string row, std::initializer_list<std::string> columns) {
    for (const std::string& c : columns) row = rtrim(row) + " " + c;
    return row;
  };
  if (!p.Atoms.empty()) {
    add({"", "loop_", "    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
         "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
         "    _atom_site_adp_type"});
    // An atom without U still fills its columns, with "?" for the value and "." for the type,
    // because each row of a CIF loop needs as many values as the loop has items.
    for (const Atom& a : p.Atoms)
      out.push_back(row_of(std::string(" ").append(quoted(a.Label)),
                           {quoted(a.Type_Symbol), text(a.X[0]), text(a.X[1]), text(a.X[2]), a.Has_U ? text(a.U) : "?",
                            text(a.Occ), a.Has_U ? (a.Anisotropic ? "Uani" : "Uiso") : "."}));
  }
  const bool aniso = std::any_of(p.Atoms.begin(), p.Atoms.end(), [](const Atom& a) { return a.Anisotropic; });
  // The loop needs both the phase's mark and at least one anisotropic atom; a heading without rows
  // would not be a valid CIF loop.
  if (p.Aniso_Mark && aniso) {
    add({" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
         "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
         "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (const Atom& a : p.Atoms) {
      if (!a.Anisotropic) continue;
      std::string r = std::string(" ").append(quoted(a.Label));
      // Uij is written in its stored order, which must therefore match the headings: 11, 22, 33,
      // 12, 13, 23.
      for (const Value& u : a.Uij) r.append(" ").append(text(u));
      std::string t = quoted(a.Type_Symbol);
      // Types shorter than six characters are padded on the left to line up; longer ones are
      // written whole.
      out.push_back(r + "  " + (t.size() < 6 ? std::string(6 - t.size(), ' ') + t : t));
    }
  }
  const bool magnetic = std::any_of(p.Atoms.begin(), p.Atoms.end(), [](const Atom& a) { return a.Magnetic; });
  if (magnetic) {
    add({" ", "", "loop_", "    _atom_site_moment_label", "    _atom_site_moment_crystalaxis_x",
         "    _atom_site_moment_crystalaxis_y", "    _atom_site_moment_crystalaxis_z"});
    for (const Atom& a : p.Atoms) {
      if (!a.Magnetic) continue;
      std::string r = std::string(" ").append(quoted(a.Label));
      // A magnetic atom without a moment keeps its row, with "?" in the three columns.
      for (const Value& m : a.M) r.append(" ").append(a.Has_Moment ? text(m) : std::string("?"));
      out.push_back(r);
    }
  }
  out.push_back("");
  return out;
}

}  // namespace Vardex_Mcif_File
