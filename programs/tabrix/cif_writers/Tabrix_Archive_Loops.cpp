// The archive's loops written from the current structure, so they match the structure CIF column for column.
#include "cif_writers/Tabrix_Archive_Loops.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "cif_writers/Tabrix_Archive_Geometry.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Turns a structure CIF into the loops and trailer of the archive CIF. The text is read into lines
// and cut into loops, and each loop is matched to a kind by a marker item; loops of no known kind
// are passed over. A loop whose item names fit the kind's layout goes to a writer that sets fixed
// columns, while another layout keeps its own header. Output passes through one small writer to
// the unit in CIF_channel, so that channel must be open beforehand. The screen flag is the only
// state this code keeps between calls, and it has to be set before the loops are written.
struct Tabrix_Archive_Loops::Archive_Loops_Access {
  static constexpr Archive_Loops_Variables& Values = Archive_Loops_Store::Values;
};

namespace {
// The writable way to the module's variables; the functions below read the flag through the const
// reference of the header.
auto& V = Tabrix_Archive_Loops::Archive_Loops_Access::Values;
}  // namespace

namespace Tabrix_Archive_Loops {

namespace {

using Tabrix_Screen::write_info;
using Names = std::vector<std::string>;

std::string lower(std::string_view s) { return vx::rt::lower(std::string(s)); }

std::string left_adjusted(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// One loop of the structure CIF: its item names as written and its rows, each row one line.
struct Loop {
  // Names are cut at the first blank or tab; rows stay unsplit, so that a writer can still put out
  // the line as it was read.
  Names items, rows;
};

// A row ends the loop at a blank line or at the next "loop_", "data_" or item line.
bool ends_rows(const std::string& adjusted) {
  if (adjusted.empty()) return true;
  // Lowercased for the comparison alone, so "LOOP_" and "Data_x" end the rows too. A quoted value
  // such as '_x' does not, since its first character is the quote.
  const std::string low = lower(adjusted);
  return low.rfind("loop_", 0) == 0 || low.rfind("data_", 0) == 0 || adjusted.front() == '_';
}

// The index is left on the line that ended a loop, so a "loop_" that follows without an empty line
// is seen by the next turn of the outer while.
std::vector<Loop> read_loops(const std::vector<std::string>& lines) {
  std::vector<Loop> loops;
  bool in_field = false;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& l = lines[i];
    // Tested on the raw line, because a semicolon delimits a text field only in the first column.
    // Each one flips the state, and a "loop_" inside the field is then plain text.
    if (!l.empty() && l.front() == ';') {
      in_field = !in_field;
      ++i;
      continue;
    }
    const std::string a = left_adjusted(l);
    if (in_field || lower(a).rfind("loop_", 0) != 0) {
      ++i;
      continue;
    }
    Loop loop;
    for (++i; i < lines.size(); ++i) {
      const std::string item = left_adjusted(lines[i]);
      if (item.empty() || item.front() != '_') break;
      loop.items.push_back(item.substr(0, item.find_first_of(" \t")));
    }
    for (; i < lines.size(); ++i) {
      // The index stays on the semicolon, so the outer while sees it and flips in_field; taking
      // the line here would leave the state inverted for the rest of the file.
      if (!lines[i].empty() && lines[i].front() == ';') break;  // a text field is no row of these loops
      if (ends_rows(left_adjusted(lines[i]))) break;
      loop.rows.push_back(vx::rt::trim(lines[i]));
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

enum class Kind { Types, Sites, Aniso, Bonds, Angles, Torsions, Hbonds };

// The marker decides the kind and items then proves the layout; a loop can have the marker and
// still fail the second test.
struct Loop_Kind {
  Kind kind;
  std::string_view marker, progress;
  Names items;  // the layout the fixed columns are written for (the atom sites have two)
};

// An empty name yields the bare prefix: "_geom_angle" with "" is the item of the angle value
// itself.
Names prefixed(std::string_view prefix, std::initializer_list<std::string_view> names) {
  Names n;
  for (std::string_view s : names) n.push_back(std::string(prefix).append(s));
  return n;
}

// Built once and kept, so the pointers kind_of returns stay valid. The order of the entries
// decides when a loop holds more than one marker. The atom sites have an empty list here because
// site_items picks theirs by the number of columns.
const std::array<Loop_Kind, 7>& kinds() {
  static const std::array<Loop_Kind, 7> k = {{
      {Kind::Types, "_atom_type_scat_source", "  > _atom_type_                            features extracted from ",
       prefixed("_atom_type_", {"symbol", "description", "scat_dispersion_real", "scat_dispersion_imag",
                                "scat_source"})},
      {Kind::Sites, "_atom_site_disorder_group", "  > _atom_site_                            features extracted from ",
       {}},
      {Kind::Aniso, "_atom_site_aniso_U_12", "  > _atom_type_aniso_                      features extracted from ",
       prefixed("_atom_site_aniso_", {"label", "U_11", "U_22", "U_33", "U_23", "U_13", "U_12"})},
      {Kind::Bonds, "_geom_bond_publ_flag", "  > _geom_bond_                            features extracted from ",
       prefixed("_geom_bond_", {"atom_site_label_1", "atom_site_label_2", "distance", "site_symmetry_2",
                                "publ_flag"})},
      {Kind::Angles, "_geom_angle_publ_flag", "  > _geom_angle_                           features extracted from ",
       prefixed("_geom_angle", {"_atom_site_label_1", "_atom_site_label_2", "_atom_site_label_3", "",
                                "_site_symmetry_1", "_site_symmetry_3", "_publ_flag"})},
      {Kind::Torsions, "_geom_torsion_publ_flag",
       "  > _geom_torsion_                         features extracted from ",
       prefixed("_geom_torsion", {"_atom_site_label_1", "_atom_site_label_2", "_atom_site_label_3",
                                  "_atom_site_label_4", "", "_site_symmetry_1", "_site_symmetry_2",
                                  "_site_symmetry_3", "_site_symmetry_4", "_publ_flag"})},
      {Kind::Hbonds, "_geom_hbond_site_symmetry_A", "  > _geom_hbond_                           features extracted from ",
       prefixed("_geom_hbond_", {"atom_site_label_D", "atom_site_label_H", "atom_site_label_A", "distance_DH",
                                 "distance_HA", "distance_DA", "angle_DHA", "site_symmetry_A"})},
  }};
  return k;
}

const Names& site_items(std::size_t columns) {
  static const Names thirteen = prefixed(
      "_atom_site_", {"label", "type_symbol", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv", "adp_type",
                      "occupancy", "symmetry_multiplicity", "calc_flag", "refinement_flags", "disorder_assembly",
                      "disorder_group"});
  static const Names fifteen = prefixed(
      "_atom_site_", {"label", "type_symbol", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv", "adp_type",
                      "occupancy", "site_symmetry_order", "calc_flag", "refinement_flags_posn",
                      "refinement_flags_adp", "refinement_flags_occupancy", "disorder_assembly", "disorder_group"});
  static const Names none;
  // For any other number of columns the empty list is returned. It cannot equal the names of a
  // loop that has a marker, so such a loop is written as read.
  return columns == 13 ? thirteen : columns == 15 ? fifteen : none;
}

// Case is ignored but order counts: the writers take fields by position, so the same names in
// another order must not pass.
bool same_names(const Names& a, const Names& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first marker, in the table's order, that one of the loop's items is.
const Loop_Kind* kind_of(const Loop& loop) {
  for (const Loop_Kind& k : kinds()) {
    for (const std::string& item : loop.items) {
      if (lower(item) == lower(k.marker)) return &k;
    }
  }
  // With no marker found the caller leaves the loop out of the archive altogether.
  return nullptr;
}

class Archive {
 public:
  // The unit is looked up for each line, and without a positive one the text is dropped silently.
  // Trimming removes the padding that the last column leaves at the end of a row.
  void line(std::string_view text) {
    const int unit = Tabrix_CIF_Output::CIF_channel;
    if (unit > 0) vx::rt::write_line(unit, vx::rt::trim(text));
  }
};

// The widest label of the given fields of the rows, plus the blank that keeps it apart from the next column.
std::size_t label_width(const std::vector<Names>& rows, std::initializer_list<std::size_t> fields, std::size_t least) {
  // The least width holds for short labels: with 5, a widest label "C10A" needs 4 + 1 and stays at
  // 5, while "C100A" gives 6. Rows with a wrong number of fields are measured too, although they
  // are not set in columns.
  std::size_t w = least;
  for (const Names& r : rows) {
    for (std::size_t f : fields) {
      if (f < r.size()) w = std::max(w, r[f].size() + 1);
    }
  }
  return w;
}

// Only the bond and angle values change, in their places, to those the calculator gives.
void write_as_read(Archive& out, const Loop& loop, const Tabrix_Archive_Geometry::Structure& structure) {
  out.line("loop_");
  for (const std::string& i : loop.items) out.line(std::string("    ").append(i));
  for (const std::string& r : loop.rows) out.line(Tabrix_Archive_Geometry::row_with_values(structure, loop.items, r));
}

// Called with the table's layout, so the header takes the table's spelling of the names even where
// the file differs in case.
void write_header(Archive& out, const Names& items) {
  out.line("loop_");
  for (const std::string& i : items) out.line(std::string("    ").append(i));
}

void atom_types(Archive& out, const Loop& loop) {
  for (std::size_t i = 0; i < loop.rows.size(); ++i) {
    const Names f = split_loop_row(loop.rows[i]);
    // Four fields and the source on the next line; anything else stands as it was written.
    if (f.size() != 4 || i + 1 == loop.rows.size()) {
      if (f.size() == 4) break;  // the source line is missing at the end of the loop: the row is dropped
      out.line(loop.rows[i]);
      continue;
    }
    // The splitter has already removed quotes that enclose a field. This handles quotes further
    // in: x'C' becomes C, and a field with a single quote is left alone.
    const auto unquoted = [](std::string s) {
      const std::size_t a = s.find('\''), b = s.rfind('\'');
      if (a != std::string::npos && b != a) s = s.substr(a + 1, b - a - 1);
      return s;
    };
    // Advancing i here uses up the second line of the pair, so the for loop goes on with the next
    // atom type. The line is not split, so its quotes survive.
    const std::string source = left_adjusted(loop.rows[++i]);
    std::string row = loop_text_column(unquoted(f[0]), 4).append(loop_text_column(unquoted(f[1]), 4));
    // A minus sign takes the place of the leading blank. "-0.0390" gives 8 characters and a blank,
    // "0.0033" a blank and 8 characters: both fill 9, so the decimal points align and the next
    // number starts in the same column.
    if (!f[2].empty() && f[2].front() == '-') {
      row.append(loop_text_column(f[2], 8)).append(" ").append(loop_text_column(f[3], 8));
    } else {
      row.append(" ").append(loop_text_column(f[2], 8)).append(loop_text_column(f[3], 8));
    }
    out.line(row.append(source));
  }
}

void atom_sites(Archive& out, const Loop& loop) {
  const std::size_t n = loop.items.size();
  const bool fifteen = n == 15;
  std::vector<Names> rows;
  for (const std::string& r : loop.rows) rows.push_back(split_loop_row(r));
  const std::size_t label = label_width(rows, {0}, 5);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Names& f = rows[k];
    // The field count must equal the item count before any index below is used; f[14] exists only
    // in a row of fifteen.
    if (!Tabrix_Settings::settings.CIF_format80 || f.size() != n) {
      out.line(loop.rows[k]);
      continue;
    }
    const std::string occupancy = f[7], multiplicity = f[8];
    // The split flags of the newer layout: positions first, occupancy third.
    const std::string flags = f[10], occupancy_flags = fifteen ? f[12] : std::string();
    // P in the occupancy flags counts only when the occupancy is longer than one character:
    // "0.5(2)" qualifies, a plain "1" does not.
    const bool P = flags.find('P') != std::string::npos ||
                   (occupancy_flags.find('P') != std::string::npos && occupancy.size() != 1);
    const bool short_multiplicity = multiplicity.size() == 1;
    // These are minimum widths, so nothing is cut: in the width of 2, "1" becomes "1 " and "0.50"
    // becomes "0.50 ".
    const std::size_t occupancy_width = P ? (short_multiplicity ? 10 : 12) : (short_multiplicity ? 2 : 12);
    // Widths for fields 9 to 12, which both layouts have. In the layout of thirteen, field 12 is
    // the last one, the disorder group; in that of fifteen it holds the occupancy flags, and two
    // more fields follow.
    const std::array<std::size_t, 4> more = {5, 3, 2, P ? std::size_t{4} : std::size_t{3}};
    std::string row = loop_text_column(f[0], label).append(loop_text_column(f[1], 3));
    for (std::size_t i = 2; i <= 5; ++i) row.append(loop_value_column(f[i], 0));
    row.append(loop_text_column(f[6], 5)).append(loop_text_column(occupancy, occupancy_width)).append(" ");
    row.append(loop_text_column(multiplicity, short_multiplicity ? 2 : 3));
    for (std::size_t i = 0; i < 4; ++i) row.append(loop_text_column(f[9 + i], more[i]));
    if (fifteen) row.append(loop_text_column(f[13], 2)).append(loop_text_column(f[14], 2));
    out.line(row);
  }
}

void aniso(Archive& out, const Loop& loop) {
  std::vector<Names> rows;
  for (const std::string& r : loop.rows) rows.push_back(split_loop_row(r));
  const std::size_t label = label_width(rows, {0}, 4);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Names& f = rows[k];
    // Seven fields are the label and six displacements; the check keeps the indexes below in
    // range.
    if (!Tabrix_Settings::settings.CIF_format80 || f.size() != 7) {
      out.line(loop.rows[k]);
      continue;
    }
    std::string row = loop_text_column(f[0], label);
    for (std::size_t i = 1; i <= 6; ++i) row.append(loop_value_column(f[i], 0));
    out.line(row);
  }
}

// The geometry loops: labels, then the values; a row of another number of fields stands as it was written.
void geometry(Archive& out, const Loop& loop, Kind kind, const Tabrix_Archive_Geometry::Structure& structure) {
  const std::size_t labels = kind == Kind::Bonds ? 2 : kind == Kind::Torsions ? 4 : 3;
  // The counts equal the lengths of the layouts in kinds(); a change to a layout there needs the
  // same change here and in the switch below.
  const std::size_t count = kind == Kind::Bonds ? 5 : kind == Kind::Angles ? 7 : kind == Kind::Torsions ? 10 : 8;
  std::vector<Names> rows;
  for (const std::string& r : loop.rows) rows.push_back(split_loop_row(r));
  const std::size_t width = kind == Kind::Bonds    ? label_width(rows, {0, 1}, 5)
                            : kind == Kind::Torsions ? label_width(rows, {0, 1, 2, 3}, 5)
                                                     : label_width(rows, {0, 1, 2}, 5);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    Names& f = rows[k];
    if (f.size() != count) {
      out.line(Tabrix_Archive_Geometry::row_with_values(structure, loop.items, loop.rows[k]));
      continue;
    }
    // Done before the columns are built, so the padding is worked out from the value that is
    // written and not from the one it replaces.
    Tabrix_Archive_Geometry::take_row_values(structure, loop.items, f);
    std::string row;
    for (std::size_t i = 0; i < labels; ++i) row.append(loop_text_column(f[i], width));
    switch (kind) {
      case Kind::Bonds:
        for (std::size_t i = 2; i < 5; ++i) row.append(loop_text_column(f[i], 12));
        break;
      case Kind::Angles:
        row.append(loop_value_column(f[3], 100));
        for (std::size_t i = 4; i < 7; ++i) row.append(loop_text_column(f[i], 8));
        break;
      case Kind::Torsions:
        // The value column is followed by an extra blank before the symmetry codes.
        row.append(loop_value_column(f[4], -100)).append(" ");
        for (std::size_t i = 5; i < 10; ++i) row.append(loop_text_column(f[i], 8));
        break;
      default:
        for (std::size_t i = 3; i < 7; ++i) row.append(loop_text_column(f[i], 12));
        row.append(loop_text_column(f[7], 6));
        break;
    }
    out.line(row);
  }
}

// No value means the file could not be opened; an empty file gives an empty list instead. The file
// is opened as binary, so the carriage return of a CRLF line end is removed by hand.
std::optional<std::vector<std::string>> read_lines(std::string_view name) {
  std::ifstream in(vx::rt::native(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

int leading_blanks(std::string_view value, int mode) {
  // The one-value layout piece of the loop-line rule: "1x,a12", ",2x,a11" ... its blank count.
  const std::string v = left_adjusted(value);
  // A torsion that is no number ("?", ".") keeps one blank, as a short unsigned value of the column would.
  if (mode == -100 && !v.empty() && v.front() != '-') {
    // The uncertainty is cut off before the test: "178.5(3)" leaves "178.5", which strtod reads to
    // its end, so the value goes on to the layout rule. For "?" it stops at the start, and 1 is
    // returned.
    const std::string number = v.substr(0, v.find('('));
    char* end = nullptr;
    std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size()) return 1;
  }
  const std::string piece = Tabrix_CIF_Loops::write_CIF_loop_line(1, {v}, mode);
  const std::size_t x = piece.find('x');
  if (x == std::string::npos) return 0;
  // The count is the digits before the x: in ",2x,a11" they start at position 1 and the x is at 2,
  // which gives 2. A piece without an x means no blanks.
  const std::size_t digit = piece.find_first_of("0123456789");
  return std::atoi(piece.substr(digit, x - digit).c_str());
}

std::string loop_value_column(std::string_view value, int mode) {
  const std::string v = left_adjusted(value);
  std::string column(static_cast<std::size_t>(leading_blanks(v, mode)), ' ');
  column.append(v);
  // A value that fills exactly 13 characters gets the blank too, or it would run into the next
  // column.
  if (column.size() >= 13) return column.append(" ");
  return column.append(13 - column.size(), ' ');
}

std::string loop_text_column(std::string_view text, std::size_t width) {
  std::string t(text);
  // Either way at least one blank follows the text: with width 5, "C1" gets three and "C100A" gets
  // one.
  if (t.size() >= width) return t.append(" ");
  return t.append(width - t.size(), ' ');
}

std::vector<std::string> split_loop_row(std::string_view row) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  // A run of separators counts as one, so "a,,b" gives two fields and not an empty one between
  // them.
  const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  while (i < row.size()) {
    while (i < row.size() && separator(row[i])) ++i;
    // The slash ends the row only where a field would begin; "1/2" stays one field.
    if (i >= row.size() || row[i] == '/') break;
    const char q = row[i];
    if (q == '\'' || q == '"') {
      // The closing quote is one that a separator or the end of the row follows.
      std::size_t j = i + 1;
      while (j < row.size() && !(row[j] == q && (j + 1 == row.size() || separator(row[j + 1])))) ++j;
      // In 'it's here' the inner quote is followed by s, so the field is: it's here. Without a
      // closing quote the rest of the row is taken, and '' gives an empty field.
      fields.emplace_back(row.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < row.size() && !separator(row[j])) ++j;
    fields.emplace_back(row.substr(i, j - i));
    i = j;
  }
  return fields;
}

void write_archive_loops(std::string_view structure_CIF, std::string_view sample_ID) {
  Tabrix_Debug::trace_routine("write_archive_loops");
  const std::string name = vx::rt::trim(structure_CIF);
  Archive out;
  const std::optional<std::vector<std::string>> lines = read_lines(name);
  // The run goes on from here without lines: no loops are found, and the trailer is still written.
  if (!lines) Tabrix_Screen::test_file_exist(name, "out");
  // The structure the caller read from this file, with the operators its site-symmetry codes number.
  const Tabrix_Archive_Geometry::Structure structure =
      Tabrix_Archive_Geometry::current_structure(lines ? *lines : std::vector<std::string>{});
  // Loops are written in the order of the structure CIF, not in that of the table.
  for (const Loop& loop : lines ? read_loops(*lines) : std::vector<Loop>{}) {
    const Loop_Kind* k = kind_of(loop);
    if (k == nullptr) continue;
    if (archive_screen_output) write_info(std::string(k->progress).append(name));
    const Names& layout = k->kind == Kind::Sites ? site_items(loop.items.size()) : k->items;
    // Stands before the layout test, so the block precedes the bond loop whether that is set in
    // columns or written as read.
    if (k->kind == Kind::Bonds) Tabrix_CIF_Blocks::write_CIF_file("MOLECULAR_GEOMETRY");
    if (!same_names(loop.items, layout)) {
      // A layout the columns are not made for keeps its own header, so that every value keeps its name.
      write_as_read(out, loop, structure);
      out.line("");
      continue;
    }
    write_header(out, layout);
    switch (k->kind) {
      case Kind::Types: atom_types(out, loop); break;
      case Kind::Sites: atom_sites(out, loop); break;
      case Kind::Aniso: aniso(out, loop); break;
      default: geometry(out, loop, k->kind, structure); break;
    }
    out.line("");
  }

  const std::string separator = std::string("#").append(76, '-').append("#");
  std::string end = std::string("#===END OF CIF FILE FOR ").append(vx::rt::upper(vx::rt::trim(sample_ID)));
  // Pads to 77 characters so that the closing # is the 78th, as in the separator of 1 + 76 + 1.
  // The fixed text has 24 characters, so an ID of 5 gets 48 blanks; from 53 characters on, one
  // blank is used and the line grows longer.
  end.append(end.size() < 77 ? 77 - end.size() : 1, ' ').append("#");
  out.line(separator);
  out.line(end);
  out.line(separator);
}

void report_archive_written() {
  // The empty line sets the report apart from the progress lines, so it is written only if those
  // were shown.
  if (archive_screen_output) write_info("");
  write_info(Tabrix_Settings::switches.include_HKL_file ? "   >>> TABRIX_ARCHIVE_hkl.cif file has been created."
                                                     : "   >>> TABRIX_ARCHIVE.cif file has been created.");
  write_info("");
  // A Flack entry of "?" suppresses the reminder.
  if (vx::rt::trim(Tabrix_CIF_Archive_Fields::CIF_archive_fields.Flack) != "?") {
    write_info("");
    write_info("  !!! Please adjust the _chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.' line.");
    write_info("");
  }
}

}  // namespace Tabrix_Archive_Loops

// Takes effect for the progress lines of a later write_archive_loops and for the first empty line
// of the report; the report's own message is shown either way.
void Tabrix_Archive_Loops::set_screen_output(bool on) { V.archive_screen_output = on; }
