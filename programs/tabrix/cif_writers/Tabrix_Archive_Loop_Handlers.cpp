// Rewrites the archive's loops in fixed columns while copying it, so the completed file reads evenly.
#include "cif_writers/Tabrix_Archive_Loop_Handlers.hpp"

#include <algorithm>

#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Archive_Loop_Handlers {

namespace {

namespace AL = Tabrix_Archive_Loops;
using Names = std::vector<std::string>;

std::string adjusted(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }
std::string lower(std::string_view s) { return vx::rt::lower(std::string(s)); }

bool ends_rows(std::string_view line) {
  const std::string a = adjusted(line);
  if (a.empty()) return true;
  const std::string low = lower(a);
  return low.rfind("loop_", 0) == 0 || low.rfind("data_", 0) == 0 || a.front() == '_';
}

// The widest label among the given fields of the rows, with the blank that keeps it apart, at least least.
std::size_t label_width(const std::vector<Names>& rows, std::size_t labels, std::size_t least) {
  std::size_t w = least;
  for (const Names& r : rows) {
    for (std::size_t i = 0; i < labels && i < r.size(); ++i) w = std::max(w, r[i].size() + 1);
  }
  return w;
}

std::string pad(std::string_view s, std::size_t w) { return AL::loop_text_column(s, w); }

// The atom-site layout of the loop: each column a width (0: the four values on the 13-column grid, which take
// fields fract_x to U), or none when the table has no row for the loop.
std::optional<std::vector<std::size_t>> site_layout(const Atom_Site_Columns& c, const Names& row, std::size_t label) {
  const int n = c.item_count;
  const bool type_second = c.type_symbol == 2, type_last = c.type_symbol == n && n > 2;
  if (!type_second && !type_last) return std::nullopt;
  // The four values follow the label (and the type symbol when it is second).
  if (c.fract_x != (type_second ? 3 : 2)) return std::nullopt;
  const auto length = [&row](int column) {
    return column > 0 && column <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column - 1)].size()
                                                                 : std::size_t{0};
  };
  // The occupancy and the flags stand where the layouts expect them, or the columns would mislabel values.
  const int shift = type_second ? 1 : 0;
  if (c.occupancy != 7 + shift) return std::nullopt;
  if (c.refinement_flags != 0 && c.refinement_flags != (n == 12 ? 9 : 10) + shift) return std::nullopt;
  std::vector<std::size_t> w = {label};
  if (type_second) w.push_back(3);
  w.push_back(0);
  if (c.refinement_flags != 0) {
    const std::string& flags = row[static_cast<std::size_t>(c.refinement_flags - 1)];
    const bool P = flags.find('P') != std::string::npos;
    w.push_back(5);
    w.push_back(P ? 10 : 2);
    if (n != 12) w.push_back(length(c.site_symmetry) == 1 ? 2 : 3);
    for (std::size_t x : {std::size_t{5}, P ? std::size_t{4} : std::size_t{3}, std::size_t{2}, std::size_t{2}}) {
      w.push_back(x);
    }
  } else {
    if (n != 11) return std::nullopt;
    const bool short_occupancy = length(c.occupancy) == 1;
    w.push_back(5);
    w.push_back(short_occupancy ? 2 : type_second ? 10 : 7);
    for (std::size_t x : {std::size_t{5}, std::size_t{3}, std::size_t{2}}) w.push_back(x);
  }
  if (type_last) w.push_back(3);
  // Every item of the loop needs its column: four items share the value grid.
  if (static_cast<int>(w.size()) + 3 != n) return std::nullopt;
  return w;
}

// The laid-out row, kept when it fits in 80 columns or the settings ask for the fixed columns whatever its length.
void fixed_or_as_read(const std::string& laid_out, const std::string& as_read, std::vector<std::string>& out) {
  if (vx::rt::len_trim(laid_out) <= 80 || Tabrix_Settings::settings.CIF_format80) {
    out.push_back(laid_out);
  } else {
    out.push_back(as_read);
  }
}

void atom_sites(const std::vector<std::string>& rows, const Atom_Site_Columns& c, std::vector<std::string>& out) {
  std::vector<Names> fields;
  for (const std::string& r : rows) fields.push_back(AL::split_loop_row(r));
  const std::size_t label = label_width(fields, 1, 5);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Names& f = fields[k];
    const std::string as_read = vx::rt::trim(rows[k]);
    const std::optional<std::vector<std::size_t>> layout =
        static_cast<int>(f.size()) == c.item_count ? site_layout(c, f, label) : std::nullopt;
    if (!layout) {
      out.push_back(as_read);
      continue;
    }
    std::string row;
    std::size_t i = 0;
    for (std::size_t w : *layout) {
      if (w == 0) {
        for (int v = 0; v < 4; ++v) row.append(AL::loop_value_column(f[i++], 0));
      } else {
        row.append(pad(f[i++], w));
      }
    }
    fixed_or_as_read(row, as_read, out);
  }
}

void aniso(const std::vector<std::string>& rows, std::vector<std::string>& out) {
  std::vector<Names> fields;
  for (const std::string& r : rows) fields.push_back(AL::split_loop_row(r));
  const std::size_t label = label_width(fields, 1, 4);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Names& f = fields[k];
    const std::string as_read = adjusted(rows[k]);
    if (f.size() != 7) {
      out.push_back(as_read);
      continue;
    }
    std::string row = pad(f[0], label);
    for (std::size_t i = 1; i < 7; ++i) row.append(AL::loop_value_column(f[i], 0));
    fixed_or_as_read(row, as_read, out);
  }
}

void atom_types(const std::vector<std::string>& rows, std::vector<std::string>& out) {
  for (const std::string& r : rows) {
    const Names f = AL::split_loop_row(r);
    if (f.size() < 4) {
      out.push_back(vx::rt::trim(r));
      continue;
    }
    // The source is the quoted text after the four values; a row without one has an empty source.
    std::string source;
    std::size_t at = 0;
    for (int n = 0; n < 4; ++n) {
      at = r.find_first_not_of(" ,\t", at);
      const char q = r[at];
      if (q == '\'' || q == '"') {
        at = r.find(q, at + 1);
        at = at == std::string::npos ? r.size() : at + 1;
      } else {
        at = r.find_first_of(" ,\t", at);
        if (at == std::string::npos) at = r.size();
      }
    }
    const std::size_t quote = r.find('\'', at);
    if (quote != std::string::npos) source = vx::rt::trim(r.substr(quote));
    std::string row = pad(f[0], 4).append(pad(f[1], 4));
    if (!f[2].empty() && f[2].front() == '-') {
      row.append(pad(f[2], 8)).append(" ").append(pad(f[3], 8));
    } else {
      row.append(" ").append(pad(f[2], 8)).append(pad(f[3], 8));
    }
    out.push_back(vx::rt::trim(row.append(source)));
  }
}

void geometry(Loop_Handler h, const std::vector<std::string>& rows, const Names& items,
              const Tabrix_Archive_Geometry::Structure* structure, std::vector<std::string>& out) {
  namespace AG = Tabrix_Archive_Geometry;
  const std::size_t labels = h == Loop_Handler::Bonds ? 2 : h == Loop_Handler::Torsions ? 4 : 3;
  const std::size_t k = h == Loop_Handler::Bonds ? 5 : h == Loop_Handler::Angles ? 7 : h == Loop_Handler::Torsions ? 10 : 8;
  std::vector<Names> fields;
  for (const std::string& r : rows) fields.push_back(AL::split_loop_row(r));
  const std::size_t label = label_width(fields, labels, 5);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    Names& f = fields[n];
    // The columns are those of the loop the table knows: a row of another length (a loop that also names the
    // first site's symmetry, say) stands as read, or the fields past the layout would be lost.
    if (f.size() != k) {
      out.push_back(vx::rt::trim(structure != nullptr ? AG::row_with_values(*structure, items, rows[n]) : rows[n]));
      continue;
    }
    if (structure != nullptr) AG::take_row_values(*structure, items, f);
    std::string row;
    for (std::size_t i = 0; i < labels; ++i) row.append(pad(f[i], label));
    switch (h) {
      case Loop_Handler::Bonds:
        for (std::size_t i = 2; i < 5; ++i) row.append(pad(f[i], 12));
        break;
      case Loop_Handler::Angles:
        row.append(AL::loop_value_column(f[3], 100));
        for (std::size_t i = 4; i < 7; ++i) row.append(pad(f[i], 8));
        break;
      case Loop_Handler::Torsions:
        row.append(AL::loop_value_column(f[4], -100)).append(" ");
        for (std::size_t i = 5; i < 10; ++i) row.append(pad(f[i], 8));
        break;
      default:
        for (std::size_t i = 3; i < 7; ++i) row.append(pad(f[i], 12));
        row.append(pad(f[7], 6));
        break;
    }
    out.push_back(vx::rt::trim(row));
  }
}

}  // namespace

Atom_Site_Columns atom_site_columns(const std::vector<std::string>& lines) {
  namespace CL = Tabrix_CIF_Loops;
  const CL::Atom_Site_Columns& all = CL::atom_site_columns;
  CL::locate_atom_site_loop(lines);
  CL::get_atom_site_columns(lines);
  CL::locate_atom_site_aniso_loop(lines);
  Atom_Site_Columns c;
  c.item_count = all.item_count;
  c.aniso_item_count = all.aniso_item_count;
  // Columns of a file without an atom-site loop would index rows of another loop.
  if (c.item_count > 0) {
    c.type_symbol = all.type_symbol;
    c.fract_x = all.fract_x;
    c.refinement_flags = all.refinement_flags;
    c.occupancy = all.occupancy;
    c.site_symmetry = all.site_symmetry;
  }
  return c;
}

std::optional<Loop_Handler> handler_for(std::string_view line) {
  const std::string l(line);
  if (l.find("_atom_type_scat_source") != std::string::npos) return Loop_Handler::Atom_Types;
  if (adjusted(l) == "_atom_site_label") return Loop_Handler::Atom_Sites;
  if (l.find("_atom_site_aniso_label") != std::string::npos) return Loop_Handler::Aniso;
  if (l.find("_geom_bond_publ_flag") != std::string::npos) return Loop_Handler::Bonds;
  if (l.find("_geom_angle_publ_flag") != std::string::npos) return Loop_Handler::Angles;
  if (l.find("_geom_torsion_publ_flag") != std::string::npos) return Loop_Handler::Torsions;
  if (l.find("_geom_hbond_site_symmetry_A") != std::string::npos) return Loop_Handler::Hydrogen_Bonds;
  return std::nullopt;
}

void handle_loop(Loop_Handler handler, std::string_view trigger, const std::vector<std::string>& input,
                 std::size_t& next, const Atom_Site_Columns& columns, std::vector<std::string>& output,
                 const Tabrix_Archive_Geometry::Structure* structure) {
  Tabrix_Debug::trace_routine("handle_archive_loop");
  output.push_back(vx::rt::trim(trigger));
  const int header = handler == Loop_Handler::Atom_Sites ? columns.item_count - 1
                     : handler == Loop_Handler::Aniso    ? columns.aniso_item_count - 1
                                                         : 0;
  // The rest of the header, as long as it is item lines: a short header leaves the rows to the row rules.
  for (int h = 0; h < header && next < input.size(); ++h) {
    const std::string a = adjusted(input[next]);
    if (a.empty() || a.front() != '_') break;
    output.push_back(vx::rt::trim(input[next++]));
  }
  // The loop's items, the trigger the last of them: they name the fields that the values are computed from.
  Names items;
  for (std::size_t i = std::min(next, input.size()); i-- > 0;) {
    const std::string a = adjusted(input[i]);
    if (a.empty() || a.front() != '_') break;
    items.insert(items.begin(), lower(a.substr(0, a.find_first_of(" \t"))));
  }
  std::vector<std::string> rows;
  while (next < input.size() && !ends_rows(input[next])) rows.push_back(input[next++]);
  switch (handler) {
    case Loop_Handler::Atom_Types: atom_types(rows, output); break;
    case Loop_Handler::Atom_Sites: atom_sites(rows, columns, output); break;
    case Loop_Handler::Aniso: aniso(rows, output); break;
    default: geometry(handler, rows, items, structure, output); break;
  }
  output.emplace_back();
}

}  // namespace Tabrix_Archive_Loop_Handlers
