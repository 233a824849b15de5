// Copies the archive's loops into the report's tables, so the printed values are the deposited ones.
#include "report/Tabrix_Report_Tables.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "report/Tabrix_Report_Symmetry_Codes.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"

// Gives this file its way to the shared variables of the report tables, which the code below
// reaches under the short name V.
struct Tabrix_Report_Tables::Report_Tables_Access {
  static constexpr Report_Tables_Variables& Values = Report_Tables_Store::Values;
};

namespace {
auto& V = Tabrix_Report_Tables::Report_Tables_Access::Values;
}  // namespace

namespace Tabrix_Report_Tables {

namespace {

using Tabrix_Report_Driver::Kind;
namespace SC = Tabrix_Report_Symmetry_Codes;

// Longer lines of the archive are cut to this length before they are split into words, so a quote
// that closes beyond it counts as unclosed.
constexpr std::size_t Line_Width = 256;
constexpr std::size_t Block_Name_Width = 32;
// Width of a printed value. With the 3 blanks that write_item_row puts behind it, a column takes
// 15 characters.
constexpr std::size_t Item_Width = 12;

// Opens the preformatted block in which blanks keep the columns apart. Whoever writes it must
// write the closing tag after the rows.
const std::string Pre = "<pre style='font-size:14' class='color_grey1'>";
const std::string Atom_Heading = "Atom           x              y              z              occ.               U(eq)";
// The column titles start 15 characters apart, as the values of write_item_row do. A change of
// Item_Width or of the blanks between items must be made here too.
const std::string ADP_Heading =
    "Atom           U11            U22            U33            U23            U13            U12";

void read_error_said() {
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(" !! Error reading archive.CIF file !!");
  Tabrix_Screen::write_info("");
}

// CIF item names and keywords do not depend on case, so they are compared in lower case.
std::string lower(std::string_view s) { return vx::rt::lower(std::string(s)); }

// The word must be given in lower case, since the token alone is converted. "DATA_abc" starts with
// "data_".
bool starts_with_word(const std::string& token, std::string_view word) {
  return token.size() >= word.size() && lower(token.substr(0, word.size())) == word;
}

// The quoted flag keeps a quoted text from being taken for a keyword or an item name: '_x' in
// quotes is a value, _x without them is a name.
struct Token {
  std::string text;
  bool quoted = false;
};

// The words of a line as CIF reads them: a quote closes only before a blank or the end of the line, "#" outside
// a quote begins a comment. False for a quote that never closes.
bool split_line(const std::string& line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    // The "#" is tested where a word would begin. Inside a word it is an ordinary character, so
    // "a#b" stays one word.
    if (i >= n || line[i] == '#') break;
    // A quote opens a quoted text just at the start of a word, so the label O1' is read as a plain
    // word with its apostrophe.
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i];
      // In 'a'b c' the second quote is followed by b and does not close, so the text is a'b c. Two
      // quotes with nothing between them give an empty value.
      std::size_t j = i + 1;
      while (j < n && !(line[j] == q && (j + 1 == n || blank(line[j + 1])))) ++j;
      // The tokens found before the open quote stay in the vector; the caller must go by the
      // result and not use them.
      if (j >= n) return false;
      tokens.push_back({line.substr(i + 1, j - i - 1), true});
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < n && !blank(line[j])) ++j;
    tokens.push_back({line.substr(i, j - i), false});
    i = j;
  }
  return true;
}

// Sorts names and values into the loops of an Archive_Loops. It is in one of three states: outside
// a loop, in the heading that collects names, or among the values. The first value after a name
// ends the heading, and the next item name, block or loop ends the values. It keeps a reference to
// the archive, which must outlive it.
class Loop_Reader {
 public:
  // The unnamed first block takes whatever stands before the first "data_" line, so blocks.back()
  // is valid from the start.
  explicit Loop_Reader(Archive_Loops& a) : a_(a) { a_.blocks.emplace_back(); }

  void new_block(const std::string& name) {
    // The old loop is closed before the new block is added; otherwise its unfinished row would be
    // looked for in the new block.
    end_loop();
    a_.blocks.push_back({name.substr(0, std::min(name.size(), Block_Name_Width)), {}});
  }
  void new_loop() {
    end_loop();
    a_.blocks.back().loops.emplace_back();
    names_ = true;
    in_loop_ = true;
  }
  void name(const std::string& item) {
    // In a heading the name becomes a column. Anywhere else it is a single item, which ends the
    // loop before it; its value is then ignored because no loop is open.
    if (in_loop_ && names_) {
      a_.blocks.back().loops.back().names.push_back(lower(item));
    } else {
      end_loop();
    }
  }
  bool wants_values() {
    // The question changes the state: the first value after at least one name closes the heading.
    // A loop without names stays in its heading and takes no values.
    if (in_loop_ && names_ && !a_.blocks.back().loops.back().names.empty()) names_ = false;
    return in_loop_ && !names_;
  }
  // The values of one line: a row begins at a line's start, and a row split over lines is joined.
  void values(std::vector<std::string>& v) {
    // The empty test must come first. The reader also calls this with no values before each
    // keyword, and wants_values would then close the heading after its first name.
    if (v.empty() || !wants_values()) return;
    CIF_Loop& loop = a_.blocks.back().loops.back();
    const std::size_t n = loop.names.size();
    // Values that would overfill the open row begin a new one, and the open row is kept short.
    // With 6 names, 4 values waiting and 3 arriving, a row of 4 is stored and the 3 start the next
    // row.
    if (!partial_.empty() && partial_.size() + v.size() > n) flush();
    if (partial_.empty() && v.size() >= n) {
      // The caller's vector is moved from, so it must be cleared or assigned before it is used
      // again. The row may hold more values than there are names.
      loop.rows.push_back(std::move(v));
      return;
    }
    // A line with too few values waits here for its continuation: with 6 names, lines of 4 and 2
    // values make one row.
    partial_.insert(partial_.end(), v.begin(), v.end());
    if (partial_.size() == n) flush();
  }
  void end_loop() {
    // The flush needs in_loop_ still set, because it stores the row just while a loop is open.
    flush();
    in_loop_ = names_ = false;
  }

 private:
  void flush() {
    // Stores the collected row even if it is short; item() prints "?" for the columns it does not
    // reach. The clear afterwards gives the moved-from vector a known state.
    if (in_loop_ && !partial_.empty()) a_.blocks.back().loops.back().rows.push_back(std::move(partial_));
    partial_.clear();
  }
  Archive_Loops& a_;
  std::vector<std::string> partial_;
  bool in_loop_ = false, names_ = false;
};

void cut_line(std::string& line) {
  // The file is opened in binary mode, so the carriage return of a Windows line end is still
  // there. Left in place, it would become part of the last word.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > Line_Width) line.resize(Line_Width);
}

// What the atom and geometry tables of one report read: the archive is read once for both.
struct Read_Archive {
  std::string name;
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  Archive_Loops loops;
};
// Kept between the calls. The reference that archive_loops returns points into it, so its contents
// change with the next new read.
Read_Archive last_read;

// Reads the archive again when asked to, or when its name, time or size differs from the last
// read. A file whose time cannot be had gets the library's smallest time and size 0, so a second
// request for it takes the kept result.
const Archive_Loops& archive_loops(bool fresh) {
  const std::string name = vx::rt::trim(Tabrix_Report_Driver::archive_CIF_name);
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(name, ec);
  const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(name, ec);
  if (fresh || name != last_read.name || time != last_read.time || size != last_read.size) {
    // Time and size were taken before the reading, so a change to the file made afterwards shows
    // up as a difference at the next call.
    last_read = {name, time, size, read_archive_loops(name)};
  }
  // Set at each call, also when the kept result is used, so the flag matches the loops that are
  // returned.
  V.tables_read_error = last_read.loops.read_error;
  return last_read.loops;
}

bool on(Kind k) {
  const Tabrix_Report_Driver::Report_Options& o = Tabrix_Report_Driver::report_options;
  return k == Kind::HTML ? o.HTML_report : k == Kind::TXT ? o.TXT_report : o.LATEX_report;
}

// Writes the lines to one kind of report, or nothing when that kind is off. The table code can
// therefore call it for every kind without a test of its own.
void out(Kind k, std::initializer_list<std::string> lines) {
  if (!on(k)) return;
  for (const std::string& l : lines) Tabrix_Report_Driver::report_line(k, l);
}

// Cuts as well as pads: with width 4, "C1" gets two blanks and "H12AB" becomes "H12A".
std::string fit(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Takes off blanks at the end and keeps the indent; a text of blanks alone becomes empty.
std::string right_trimmed(std::string s) {
  const std::size_t last = s.find_last_not_of(' ');
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// A value of the row as the report takes it: the first 12 characters, "?" for a column the loop lacks.
std::string item(const CIF_Loop& loop, const std::vector<std::string>& row, std::string_view name) {
  // The column is -1 for a name the loop lacks, which must be sorted out before the cast to an
  // unsigned index. The second test catches rows stored short.
  const int c = loop.column(name);
  if (c < 0 || static_cast<std::size_t>(c) >= row.size()) return "?";
  std::string v = vx::rt::trim(vx::rt::adjustl(row[static_cast<std::size_t>(c)]));
  if (v.size() > Item_Width) v.resize(Item_Width);
  return v;
}

// A block without a name, such as the one for text before the first "data_", takes the block name
// of the archive fields.
std::string block_title(const CIF_Block& b) {
  return b.name.empty() ? Tabrix_CIF_Archive_Fields::CIF_archive_fields.block_name : b.name;
}

std::string ruler(std::size_t n) { return std::string(5, ' ').append(n, '-'); }

// A row of 12-character items, each followed by 3 blanks, into every kind that is on.
void write_item_row(const std::vector<std::string>& items) {
  // The items must come in the order of the heading above them. The padding of the last column is
  // trimmed off again.
  std::string text;
  for (const std::string& i : items) text.append(fit(i, Item_Width)).append("   ");
  text = right_trimmed(text);
  // The indents of 10 for HTML and text and 5 for LaTeX are those of the headings. Escaping
  // follows the padding, so a character written as an entity still takes one place in the column.
  out(Kind::HTML, {Tabrix_Report_Frame::escaped_value(std::string(10, ' ').append(text), Tabrix_Report_Frame::Markup::HTML)});
  out(Kind::TXT, {std::string(10, ' ').append(text)});
  out(Kind::LATEX, {SC::verbatim_safe(std::string(5, ' ').append(text))});
}

// Leaves the pre block and the verbatim block open; atom_table_end closes both, so each call needs
// its partner. The \xC5 is one byte, and a hexadecimal digit typed directly behind it would be
// read as part of the escape.
void atom_table_head(const std::string& block) {
  out(Kind::HTML, {"<br>", "<p class='title_2'>",
                   "&nbsp;&nbsp;Atomic coordinates, site occupancy (%) and equivalent isotropic displacement "
                   " parameters (\xC5<sup>2</sup>). ",
                   "U(eq) is defined as one third of the trace of the orthogonalized U<sub>ij</sub> tensor.", "</p>", Pre});
  out(Kind::TXT, {"", "", "  Table 2. Atomic coordinates, site occupancy (%) and equivalent isotropic displacement ",
                  std::string("           parameters (\xC5^2) for ").append(block).append("."),
                  "           U(eq) is defined as one third of the trace of the orthogonalized Uij tensor.", ""});
  out(Kind::LATEX, {"\\newpage",
                    "\\SousTitre{Atomic coordinates, site occupancy (\\%) and equivalent isotropic displacement "
                    "parameters ($\\AA^2$). U(eq) is defined as one third of the trace of the "
                    "orthogonalized $U_{ij}$ tensor.}",
                    "", "\\begin{verbatim}"});
}

void atom_table_end() {
  out(Kind::HTML, {"</pre>", "<br>"});
  out(Kind::LATEX, {"\\end{verbatim}", ""});
  out(Kind::TXT, {ruler(100)});
}

// Writes the head and the end even when the loop has no rows, unlike aniso_loop.
void atom_loop(const CIF_Block& b, const CIF_Loop& loop) {
  atom_table_head(block_title(b));
  out(Kind::HTML, {std::string(10, ' ').append(Atom_Heading), ""});
  out(Kind::TXT, {ruler(100), std::string(10, ' ').append(Atom_Heading), ruler(100), ""});
  out(Kind::LATEX, {std::string(5, ' ').append(Atom_Heading), ""});
  for (const std::vector<std::string>& row : loop.rows) {
    write_item_row({item(loop, row, "_atom_site_label"), item(loop, row, "_atom_site_fract_x"),
                    item(loop, row, "_atom_site_fract_y"), item(loop, row, "_atom_site_fract_z"),
                    item(loop, row, "_atom_site_occupancy"), item(loop, row, "_atom_site_u_iso_or_equiv")});
  }
  atom_table_end();
}

// A loop without rows writes nothing. The LaTeX title is not written here but once by
// write_atom_tables, ahead of all these loops.
void aniso_loop(const CIF_Block& b, const CIF_Loop& loop) {
  if (loop.rows.empty()) return;
  out(Kind::HTML, {"<p class='title_2'>&nbsp;&nbsp;Anisotropic displacement parameters (\xC5<sup>2</sup>)</p>",
                   "<p class='retrait_1'>The anisotropic displacement factor exponent takes the form: "
                   "-2&pi;<sup>2</sup> [ h<sup>2</sup> a*<sup>2</sup> U<sub>11</sub> + ... "
                   "+ 2 h k a* b* U<sub>12</sub> ]. </p>",
                   Pre, std::string(10, ' ').append(ADP_Heading), ""});
  out(Kind::TXT, {"", "", std::string("  Table 3. Anisotropic displacement parameters (\xC5^2) for ").append(block_title(b)).append("."),
                  "           The anisotropic displacement factor exponent takes the form:",
                  "           -2pi^2 [ h^2 a*^2 U11> + ...  + 2 h k a* b* U12 ].", "", ruler(110),
                  std::string(10, ' ').append(ADP_Heading), ruler(110), ""});
  out(Kind::LATEX, {"The anisotropic displacement factor exponent takes the form:"
                    "$-2\\pi [h^2 a^{*2} U_{11} + ... + 2hka^*b^*U_{12}]$",
                    "", "\\begin{verbatim}", std::string(5, ' ').append(ADP_Heading), ""});
  for (const std::vector<std::string>& row : loop.rows) {
    // The order 23, 13, 12 of the last three values follows ADP_Heading; the two must be changed
    // together.
    write_item_row({item(loop, row, "_atom_site_aniso_label"), item(loop, row, "_atom_site_aniso_u_11"),
                    item(loop, row, "_atom_site_aniso_u_22"), item(loop, row, "_atom_site_aniso_u_33"),
                    item(loop, row, "_atom_site_aniso_u_23"), item(loop, row, "_atom_site_aniso_u_13"),
                    item(loop, row, "_atom_site_aniso_u_12")});
  }
  out(Kind::HTML, {"</pre>"});
  out(Kind::LATEX, {"\\end{verbatim}"});
  out(Kind::TXT, {ruler(100)});
}

// ---- geometry tables ----

enum class Geometry { Bonds, Angles, Torsions, Hydrogen_Bonds };

// What differs between the four geometry tables, so that geometry_loop can write them all. The key
// is the item name by which a loop is recognised as belonging to the table.
struct Geometry_Texts {
  const char* key;
  // Each HTML row is set to this width, and a longer one would be cut. The longest torsion row has
  // 10 + 4 x 8 + 4 x 3 + 12 = 66 characters and fits 70; a hydrogen bond row has 86 and fits 92.
  std::size_t html_width;
  std::vector<std::string> html_head;
  std::string text_head_before, text_title;  // empty lines before the title, title up to " for "
  std::vector<std::string> latex_head;
  std::vector<std::string> html_end;
  std::string latex_end, latex_symmetry_title;
};

// The texts are built at the first call and live until the program ends, so the returned reference
// stays valid.
const Geometry_Texts& texts_of(Geometry g) {
  static const Geometry_Texts bonds{"_geom_bond_atom_site_label_1", 70,
                                    {"<p class='title_2'>&nbsp;&nbsp;Bond lengths [\xC5]</p>", Pre},
                                    "\n", "  Table 4. Bond lengths [\xC5] for ",
                                    {"", "\\newpage", "\\SousTitre{Bond length [\\AA]}", "", "\\begin{verbatim}"},
                                    {"</pre>", "<br>"}, "\\end{verbatim} ",
                                    "Symmetry transformations used to generate equivalent atoms:"};
  static const Geometry_Texts angles{"_geom_angle_atom_site_label_1", 70,
                                     {"<p class='title_2'>&nbsp;&nbsp;Angles [\xB0]</p>", Pre},
                                     "", "  Table 5. Angles [deg] for ",
                                     {"", "\\newpage", "\\SousTitre{Angles [\\degre]}", "", "\\begin{verbatim}"},
                                     {"</pre>", "<br>"}, "\\end{verbatim}",
                                     " Symmetry transformations used to generate equivalent atoms:"};
  static const Geometry_Texts torsions{"_geom_torsion_atom_site_label_1", 70,
                                       {"<p class='title_2'>&nbsp;&nbsp;Torsion angles [\xB0]</p>", Pre},
                                       "", "  Table 6. Torsion angles [deg] for ",
                                       {"", "\\newpage", "\\SousTitre{Torsion angles [\\degre]}", "", "\\begin{verbatim}"},
                                       {"</pre><br>"}, "\\end{verbatim}",
                                       " Symmetry transformations used to generate equivalent atoms:"};
  static const Geometry_Texts hbonds{"_geom_hbond_atom_site_label_d", 92,
                                     {"<br>", "<p class='title_2'>&nbsp;&nbsp;Hydrogen bonds [\xC5 and deg.] </p>", Pre},
                                     "\n", "  Table 7. Hydrogen bonds [A and deg.] for ",
                                     {"\\newpage", "\\SousTitre{Hydrogen bonds [\\AA~ and \\degre]}", "", "\\begin{verbatim}"},
                                     {"</pre>"}, "\\end{verbatim}",
                                     " Symmetry transformations used to generate equivalent atoms:"};
  switch (g) {
    case Geometry::Bonds: return bonds;
    case Geometry::Angles: return angles;
    case Geometry::Torsions: return torsions;
    // This case leaves the switch and takes the return below, which gives the function a result on
    // every path.
    case Geometry::Hydrogen_Bonds: break;
  }
  return hbonds;
}

// An atom that the code does not generate by symmetry: "." (and "?" or nothing, which name no operation).
bool listed(const std::string& code) { return !code.empty() && code[0] != '.' && code != "?"; }

// The label and, for a listed code, its mark.
std::string cell(SC::Symm_Code_Table& codes, const std::string& label, const std::string& code) {
  // Adds to the code table as a side effect, so it must be called once per printed atom. With the
  // label C2 and a code numbered 1 it gives "C2_#1".
  std::string c = vx::rt::trim(label);
  if (listed(code)) c.append(SC::add_symm_code(codes, code));
  return c;
}

// The torsion before its uncertainty; a text that is no number is kept.
bool torsion_dropped(const std::string& torsion) {
  // The text up to "(" is tested, or all of it when there is none: "-179.5(3)" gives -179.5.
  const std::string value = vx::rt::trim(torsion.substr(0, torsion.find('(')));
  if (value.empty()) return false;
  // strtod sets errno on a range error but does not reset it, so an old value would be mistaken
  // for a failure.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  // A text not used up to its end, such as "?", is no number and keeps its row. The test for a
  // finite value is needed because strtod also accepts "inf" and "nan".
  if (end != value.c_str() + value.size() || errno != 0 || !std::isfinite(v)) return false;
  // The size counts, not the sign, and a value equal to the limit stays: with a limit of 170, both
  // 179.5 and -179.5 are dropped and 170 is kept.
  return std::fabs(v) > static_cast<double>(Tabrix_Settings::settings.CIF_torsion_limit);
}

// Builds the row without indent and enters its symmetry codes in the table. It must be called once
// per printed row: the same text serves all three reports, and a further call would add the codes
// again.
std::string row_text(Geometry g, const CIF_Loop& l, const std::vector<std::string>& r, SC::Symm_Code_Table& codes) {
  const auto it = [&](std::string_view name) { return item(l, r, name); };
  switch (g) {
    case Geometry::Bonds:
      // Just the second atom's code is read. The labels C1 and C2 with mark 1 and a length of
      // 1.525(3) give "C1   - C2_#1    = 1.525(3)".
      return fit(it("_geom_bond_atom_site_label_1"), 4).append(" - ")
          .append(fit(cell(codes, it("_geom_bond_atom_site_label_2"), it("_geom_bond_site_symmetry_2")), 8))
          .append(" = ").append(it("_geom_bond_distance"));
    case Geometry::Angles: {
      // Atom 1 goes before atom 3, because each call may give out the next number; new marks then
      // rise from left to right. No code is read for the middle atom.
      const std::string c1 = cell(codes, it("_geom_angle_atom_site_label_1"), it("_geom_angle_site_symmetry_1"));
      const std::string c3 = cell(codes, it("_geom_angle_atom_site_label_3"), it("_geom_angle_site_symmetry_3"));
      return fit(c1, 8).append(" - ").append(fit(it("_geom_angle_atom_site_label_2"), 8)).append(" - ")
          .append(fit(c3, 8)).append(" = ").append(it("_geom_angle"));
    }
    case Geometry::Torsions: {
      std::string t;
      for (const char* k : {"1", "2", "3", "4"}) {
        // The digit completes both item names, so label and code belong to the same atom. The
        // fourth atom is followed by " = " and the value.
        t.append(fit(cell(codes, it(std::string("_geom_torsion_atom_site_label_").append(k)),
                          it(std::string("_geom_torsion_site_symmetry_").append(k))), 8))
            .append(k[0] == '4' ? " = " : " - ");
      }
      return t.append(it("_geom_torsion"));
    }
    case Geometry::Hydrogen_Bonds: break;
  }
  const std::string code = it("_geom_hbond_site_symmetry_a");
  // The mark gets a column of its own behind the acceptor's label, so a label filling its 4
  // characters does not shorten it. Without a code the column stays blank and the distances keep
  // their places.
  const std::string mark = listed(code) ? SC::add_symm_code(codes, code) : std::string();
  return fit(it("_geom_hbond_atom_site_label_d"), 4).append(" - ").append(fit(it("_geom_hbond_atom_site_label_h"), 4))
      .append(".... ").append(fit(it("_geom_hbond_atom_site_label_a"), 4)).append(fit(mark, 8))
      .append(fit(it("_geom_hbond_distance_dh"), 12)).append(fit(it("_geom_hbond_distance_ha"), 12))
      .append(fit(it("_geom_hbond_distance_da"), 12)).append(fit(it("_geom_hbond_angle_dha"), 12));
}

// The operators of the block's own operator loop; without one, those the archive's values gave.
std::vector<std::string> operators_of(const CIF_Block& b) {
  std::vector<std::string> ops;
  // The newer item name is tried first and the older one serves when no loop has it. The first
  // loop found decides, even if it has no rows.
  for (const char* name : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
    const CIF_Loop* l = b.loop_with(name);
    if (l == nullptr) continue;
    const int c = l->column(name);
    for (const std::vector<std::string>& r : l->rows) {
      // A row too short for the column still adds an entry. Operator n is looked up at place n -
      // 1, so leaving one out would shift all that follow.
      ops.push_back(static_cast<std::size_t>(c) < r.size() ? vx::rt::trim(r[static_cast<std::size_t>(c)]) : "?");
    }
    return ops;
  }
  for (const std::string& s : Tabrix_CIF_Archive_Fields::CIF_archive_fields.operator_store) {
    // The stored operators end at the first "?" or blank entry; what stands behind it is not used.
    if (vx::rt::trim(s) == "?" || vx::rt::trim(s).empty()) break;
    ops.push_back(vx::rt::trim(s));
  }
  return ops;
}

void geometry_loop(Geometry g, const CIF_Block& b, const CIF_Loop& loop) {
  const Geometry_Texts& t = texts_of(g);
  // Each block's table numbers its own codes: the legend under it explains no other block's marks.
  auto codes = std::make_unique<SC::Symm_Code_Table>();
  // Counts the rows written, not the rows of the loop, so the head goes out with the first torsion
  // that is kept.
  int rows = 0;
  for (const std::vector<std::string>& r : loop.rows) {
    // The test comes before row_text, so the codes of a dropped torsion take no number and do not
    // appear in the legend.
    if (g == Geometry::Torsions && torsion_dropped(item(loop, r, "_geom_torsion"))) continue;
    ++rows;
    if (rows == 1) {
      for (const std::string& l : t.html_head) out(Kind::HTML, {l});
      // The text itself is not written: when it is not empty, one more blank line goes before the
      // title.
      if (!t.text_head_before.empty()) out(Kind::TXT, {""});
      out(Kind::TXT, {"", std::string(t.text_title).append(block_title(b)).append("."), ""});
      for (const std::string& l : t.latex_head) out(Kind::LATEX, {l});
    }
    const std::string text = row_text(g, loop, r, *codes);
    const std::string cls = Tabrix_Text_Utilities::is_multiple(rows, 2) ? "ligne_1" : "ligne_2";
    // The row is padded first and escaped afterwards, so the spans come out equally wide on the
    // page.
    out(Kind::HTML, {std::string("<span class=\"").append(cls).append("\">")
                         .append(Tabrix_Report_Frame::escaped_value(fit(std::string(10, ' ').append(text), t.html_width),
                                                                    Tabrix_Report_Frame::Markup::HTML))
                         .append("</span>")});
    out(Kind::TXT, {right_trimmed(std::string(10, ' ').append(text))});
    out(Kind::LATEX, {SC::verbatim_safe(right_trimmed(std::string(5, ' ').append(text)))});
  }
  // With every torsion dropped, or no rows at all, no head was written and so nothing has to be
  // closed.
  if (rows == 0) return;
  for (const std::string& l : t.html_end) out(Kind::HTML, {l});
  // The table's verbatim block ends before the legend title, which is ordinary LaTeX; the legend
  // then opens a verbatim block of its own.
  out(Kind::LATEX, {t.latex_end});
  // Without a single code there is no mark to explain and the legend is left out.
  if (codes->count == 0) return;
  out(Kind::HTML, {"", "<p class='retrait_1'>Symmetry transformations used to generate equivalent atoms:</p>", Pre});
  out(Kind::TXT, {"", "   Symmetry transformations used to generate equivalent atoms:", ""});
  out(Kind::LATEX, {"", t.latex_symmetry_title, ""});
  const std::vector<std::string> ops = operators_of(b);
  // The legend runs over the distinct codes, not the occurrences: for 2_655, 3, 2_655 the count is
  // 3 but the largest number is 2.
  const int count = SC::largest_number(*codes);
  for (Kind k : {Kind::HTML, Kind::LATEX, Kind::TXT}) {
    // The legend writer does not go through out(), so the kinds that are off have to be left out
    // here.
    if (on(k)) SC::write_symm_code_legend(*codes, count, ops, k);
  }
  out(Kind::HTML, {"</pre>"});
}

}  // namespace

// The reader stored the names in lower case, so converting the asked one is enough. The whole name
// must match: "_atom_site_label" does not find "_atom_site_aniso_label". If a name stands twice,
// the first column counts.
int CIF_Loop::column(std::string_view name) const {
  const std::string n = lower(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == n) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into this block's own loops and is valid as long as they are not changed; null
// means that no loop has the name.
const CIF_Loop* CIF_Block::loop_with(std::string_view name) const {
  for (const CIF_Loop& l : loops) {
    if (l.column(name) >= 0) return &l;
  }
  return nullptr;
}

// Reads the file line by line and hands names, values and keywords to a Loop_Reader. A file that
// cannot be opened gives one unnamed block without loops, and read_error stays false.
Archive_Loops read_archive_loops(std::string_view file_name) {
  Archive_Loops a;
  Loop_Reader reader(a);
  std::ifstream in(vx::rt::trim(file_name), std::ios::binary);
  std::string line;
  std::vector<Token> tokens;
  std::vector<std::string> values;
  while (in && std::getline(in, line)) {
    cut_line(line);
    // The semicolon counts just in the first column. The lines up to the closing one are plain
    // text, so a "loop_" or "data_" among them starts nothing.
    if (!line.empty() && line[0] == ';') {
      // A text field is one value, its lines joined.
      std::string text = vx::rt::trim(vx::rt::adjustl(line.substr(1)));
      bool closed = false;
      while (std::getline(in, line)) {
        cut_line(line);
        if (!line.empty() && line[0] == ';') {
          closed = true;
          break;
        }
        const std::string piece = vx::rt::trim(vx::rt::adjustl(line));
        if (piece.empty()) continue;
        if (!text.empty()) text.push_back(' ');
        text.append(piece);
      }
      // The whole text field goes in as one value, which joins the row left open by the line
      // before it.
      values = {text};
      reader.values(values);
      // The file ended inside the text field; what was collected has been handed over and the
      // reading stops.
      if (!closed) break;
      continue;
    }
    if (!split_line(line, tokens)) {
      // An unclosed quote ends the reading. The rows stored so far stay in the result, and the
      // flag tells that the archive was not read to its end.
      a.read_error = true;
      read_error_said();
      break;
    }
    values.clear();
    for (const Token& t : tokens) {
      const bool word = !t.quoted;
      if (word && (starts_with_word(t.text, "data_") || starts_with_word(t.text, "loop_") || t.text[0] == '_' ||
                   starts_with_word(t.text, "save_") || starts_with_word(t.text, "global_"))) {
        // Values standing before a keyword on the same line belong to the loop still open, so they
        // are handed over before the keyword can close it.
        reader.values(values);
        values.clear();
        if (starts_with_word(t.text, "data_")) {
          reader.new_block(t.text.substr(5));
        } else if (lower(t.text) == "loop_") {
          reader.new_loop();
        } else if (t.text[0] == '_') {
          reader.name(t.text);
        } else {
          reader.end_loop();
        }
        continue;
      }
      values.push_back(t.text);
    }
    reader.values(values);
  }
  // A failed read ends the line loop just as the end of the file does, so the stream is asked
  // here. The second test keeps the message from being shown twice.
  if (in.bad() && !a.read_error) {
    a.read_error = true;
    read_error_said();
  }
  // Stores a last row that is still incomplete; it must be done before the result is returned.
  reader.end_loop();
  return a;
}

void write_atom_tables() {
  Tabrix_Debug::trace_routine("write_atom_tables");
  // The archive is read anew here. write_geometry_tables afterwards takes the same loops as long
  // as the file has not changed.
  const Archive_Loops& a = archive_loops(true);
  bool found = false;
  for (const CIF_Block& b : a.blocks) {
    for (const CIF_Loop& l : b.loops) {
      if (l.column("_atom_site_label") < 0) continue;
      atom_loop(b, l);
      found = true;
    }
  }
  // Without an atom loop the report still gets the table's title, with nothing beneath it.
  if (!found) {
    atom_table_head(Tabrix_CIF_Archive_Fields::CIF_archive_fields.block_name);
    atom_table_end();
  }
  // Written once, before the anisotropic loops of all blocks and also when there are none.
  out(Kind::LATEX, {"\\newpage", "\\noindent", "\\SousTitre{Anisotropic displacement parameters (\\AA$^2$)}", ""});
  for (const CIF_Block& b : a.blocks) {
    for (const CIF_Loop& l : b.loops) {
      if (l.column("_atom_site_aniso_label") >= 0) aniso_loop(b, l);
    }
  }
}

void write_geometry_tables() {
  Tabrix_Debug::trace_routine("write_geometry_tables");
  const Archive_Loops& a = archive_loops(false);
  // The kind of table is the outer loop, so the bonds of all blocks come before the first angles
  // and the table numbers 4 to 7 rise through the report.
  for (Geometry g : {Geometry::Bonds, Geometry::Angles, Geometry::Torsions, Geometry::Hydrogen_Bonds}) {
    for (const CIF_Block& b : a.blocks) {
      for (const CIF_Loop& l : b.loops) {
        // A loop goes to the table whose key is among its names. One that has none of the four
        // keys is passed over.
        if (l.column(texts_of(g).key) >= 0) geometry_loop(g, b, l);
      }
    }
  }
}

}  // namespace Tabrix_Report_Tables
