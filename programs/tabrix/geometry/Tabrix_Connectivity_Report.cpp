// Writes the connectivity results on screen, in the log and in the CIF from one pass, so they cannot disagree.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Turns the listing in distangle.out into the CONN report on screen and, while ACTA is on, into
// CIF bond and angle rows. write_connectivity_report loads the whole listing into a Report, moves
// its cursor to the first line of dashes and hands it to all_atoms_mode or single_mode. The block
// functions advance the same cursor and leave the closing dashes to their caller, whereas the bond
// distributions and valence sums are searched for from the top. Lines are recognised by fixed
// columns and key phrases, so a change in the listing's layout must be followed here.
// central_element and atom_selected have to be set beforehand.
struct Tabrix_Connectivity::Connectivity_Access {
  static constexpr Connectivity_Variables& Values = Connectivity_Store::Values;
};

namespace {
auto& V = Tabrix_Connectivity::Connectivity_Access::Values;
}  // namespace

namespace Tabrix_Connectivity {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace GR = Tabrix_Geometry_Requests;

// Columns i to j (from 1) of a line, blank-padded beyond its end.
std::string col(const std::string& line, std::size_t i, std::size_t j) {
  // The test keeps substr from throwing on a short line: columns 2 to 5 of "abc" give "bc" and two
  // blanks. Callers must pass i of at least 1 and j not below i.
  std::string s = i <= line.size() ? line.substr(i - 1, j - i + 1) : std::string();
  s.resize(j - i + 1, ' ');
  return s;
}

std::string lead(const std::string& line) { return vx::rt::adjustl(line); }
bool begins(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
bool has(const std::string& s, std::string_view p) { return s.find(p) != std::string::npos; }
// Both sides of a label or species comparison go through this, so case and outer blanks do not
// matter.
std::string up(std::string_view s) { return vx::rt::upper(vx::rt::trim(vx::rt::adjustl(s))); }

// The first item of a text (ended by a blank or a comma) read as a number; false for anything else.
bool read_real(std::string_view text, float& value) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(text));
  const std::string item = t.substr(0, t.find_first_of(" ,"));
  if (item.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(item.c_str(), &end);
  // The whole item must be a number, so "1.92(3)" is refused and callers cut the su off first.
  // Infinite and NaN values are refused too, and value keeps its old content on failure.
  if (end != item.c_str() + item.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool read_int(std::string_view text, int& value) {
  float v = 0.f;
  // A whole number written as "3.0" passes, "3.5" does not. The limit of a million keeps the cast
  // within int and the float exact.
  if (!read_real(text, v) || v != std::floor(v) || std::fabs(v) > 1.0e6f) return false;
  value = static_cast<int>(v);
  return true;
}

// The first blank-delimited word after the first ":" of a line, 8 characters at most.
std::string label_after_colon(const std::string& line) {
  const std::size_t c = line.find(':');
  if (c == std::string::npos) return "";
  const std::string rest = vx::rt::adjustl(line.substr(c + 1));
  // Without a blank find gives npos and the limit of 8 applies.
  return rest.substr(0, std::min<std::size_t>(8, rest.find(' ')));
}

// The last column of a distance line's value: column 45, or the su's closing parenthesis where the su widened the
// field beyond it.
std::size_t distance_field_end(const std::string& line) {
  if (line.size() <= 45) return 45;
  // Index 33 is column 34, the first after the colon of a distance line.
  const std::size_t value = line.find_first_not_of(' ', 33);
  if (value == std::string::npos) return 45;
  const std::size_t end = line.find(' ', value), open = line.find('(', value), close = line.find(')', value);
  // The parenthesis must belong to the same word as the value. If a blank comes first, it opens
  // something else, such as the translation, and the usual column 45 holds.
  if (open == std::string::npos || close == std::string::npos || (end != std::string::npos && open > end)) return 45;
  // close counts from 0 and columns from 1: a parenthesis at index 46 gives column 47.
  return std::max<std::size_t>(45, close + 1);
}

std::string first4(std::string_view s) {
  std::string t(vx::rt::trim(vx::rt::adjustl(s)).substr(0, 4));
  t.resize(4, ' ');
  return t;
}

// The species of a label as the listing shows it (its first 6 characters), for NO_X.
bool excluded_label(const std::string& label) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  if (!c.exclude) return false;
  const std::string l = up(label);
  for (const CD::Atom& a : CD::crystal_data.atoms) {
    // The listing may show a shortened label, hence the comparison with the first 6 characters as
    // well as the whole. The first atom that matches decides, and a label that matches none is
    // kept.
    if (up(vx::rt::trim(a.label).substr(0, 6)) == l || up(a.label) == l) {
      return up(Tabrix_Chemistry::remove_ion_charge(a.type)) == up(c.excluded);
    }
  }
  return false;
}

// The listing's su come from the cell alone when the structure gives no su of its coordinates: a reader must be told.
bool su_exclude_coordinates() {
  const ORVL_Cell_Metrics::Cell_Type& cell = Tabrix_Cell::crystal_cell;
  bool cell_su = false;
  // One positive su among the six cell parameters is enough to go on; without any the note would
  // be pointless, and one positive coordinate su below also rules it out.
  for (int k = 1; k <= 3; ++k) cell_su = cell_su || cell.Length_Sigmas(k) > 0.f || cell.Angle_Sigmas(k) > 0.f;
  if (!cell_su) return false;
  for (const CD::Atom& a : CD::crystal_data.atoms) {
    for (const float su : a.coord_su) {
      if (su > 0.f) return false;
    }
  }
  return true;
}

// The listing with a read cursor. next does not check the end, so end must be tested first. The
// references it returns stay valid because lines is not changed once the file has been read.
struct Report {
  std::vector<std::string> lines;
  std::size_t at = 0;
  bool end() const { return at >= lines.size(); }
  const std::string& next() { return lines[at++]; }
};

struct Stop {};  // the distance list is full: the report ends

// The caller's flag makes the header appear once, just ahead of the first row that needs it. While
// ACTA is off the flag stays false and nothing is written.
void CIF_header(bool& written, std::string_view block) {
  if (written || !Tabrix_CIF_Output::ACTA_on()) return;
  Tabrix_CIF_Blocks::write_CIF_file(block);
  written = true;
}

// Stop unwinds the block and the mode function together and is caught in
// write_connectivity_report, so the listing file is still dealt with there.
void too_many_distances() {
  write_info("");
  write_info(" !! Number of calculated distances too large (max=1000).");
  write_info("    Try remove H atoms in the distances calculation (\"no_H\" argument) ?");
  write_info("");
  throw Stop{};
}

// Prints the distances around one centre, gathering those kept in d for the mean and the
// distortion. The cursor must stand just after the header line.
void distance_block(Report& r, const std::string& header) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const float d_min = Tabrix_Settings::settings.CONNECTIVITY_dmin;
  const bool acta = Tabrix_CIF_Output::ACTA_on();
  write_info(header);
  // Taken ahead of the loop, so that a rule of dashes right under the header would not end the
  // block at once.
  if (!r.end()) write_info(r.next());
  std::vector<float> d;
  int self_count = 0;
  bool cif_header = false;
  if (c.condensed) write_info("");
  while (!r.end()) {
    const std::string& line = r.lines[r.at];
    // The line is looked at before the cursor moves: the closing dashes stay unread for the
    // caller.
    if (begins(lead(line), "----------")) break;
    ++r.at;
    const bool distance = col(line, 16, 16) == "(";
    if (distance) {
      // A su too long for its 12 columns widens the field: its closing parenthesis may come after column 45.
      const std::size_t k = col(line, 32, 44).find('('), close = line.find(')', 32);
      const std::size_t colon = line.find(':');
      // The value ends just before the su: with "(" in column 40, k is 8 and last is 39.
      const std::size_t last = k == std::string::npos ? 45 : 31 + k;
      float v = 0.f;
      // The comparison of colon and last also keeps col from being called with a reversed range.
      if (colon == std::string::npos || colon + 2 > last || !read_real(col(line, colon + 2, last), v)) continue;
      if (v < d_min) continue;
      if (excluded_label(col(line, 26, 31))) continue;
      // Only distances that passed d_min and NO_X are counted; the thousandth is still listed and
      // the next one ends the report.
      if (d.size() == 1000) too_many_distances();
      d.push_back(v);
      if (c.condensed) {
        write_info(std::string(5, ' ').append(vx::rt::sformat("(i3)", static_cast<int>(d.size()))).append(". ")
                       .append(col(line, 16, close == std::string::npos || k == std::string::npos ? 45 : close + 2)));
        if (acta) {
          CIF_header(cif_header, "DIST");
          Tabrix_Connectivity::write_CIF_bond_line(line);
        }
        continue;
      }
    } else if (c.condensed) {
      // The condensed form keeps distance lines alone; they were handled above.
      continue;
    }
    bool printed = false;
    if (c.self) {
      if (has(line, "Orig. extr. p.equiv.")) {
        write_info("");
        write_info(line);
        printed = true;
      } else if (col(line, 17, 21) == col(line, 26, 30)) {
        write_info(line);
        // Blank lines have equal label columns too and get printed, so they must be kept out of
        // the count of like pairs.
        if (vx::rt::len_trim(line) > 0) ++self_count;
        printed = true;
      }
    } else if (vx::rt::len_trim(line) == 0) {
    } else if (has(line, "Orig. extr. p.equiv.")) {
      write_info("");
      write_info(line);
      write_info("");
      printed = true;
    } else {
      write_info(line);
      printed = true;
    }
    if (printed && acta && distance) {
      // Written here rather than at the start, so a block without a printed distance leaves no
      // empty loop in the CIF.
      CIF_header(cif_header, "DIST");
      Tabrix_Connectivity::write_CIF_bond_line(line);
    }
  }
  // The distortion is the mean squared relative deviation: 1.9, 2.0 and 2.1 have the mean 2.0 and
  // give (0.0025 + 0 + 0.0025)/3, printed as 0.0017. One distance has no spread, and a like pair
  // printed under SELF suppresses the summary.
  if (d.size() >= 2 && self_count == 0) {
    float mean = 0.f;
    for (const float x : d) mean += x;
    mean /= static_cast<float>(d.size());
    float distortion = 0.f;
    for (const float x : d) distortion += ((x - mean) / mean) * ((x - mean) / mean);
    distortion /= static_cast<float>(d.size());
    write_info("");
    write_info(std::string("    Mean distance        = ").append(vx::rt::sformat("(f8.4)", mean)));
    write_info(std::string("    Number of ligands    = ").append(vx::rt::sformat("(i3)", static_cast<int>(d.size()))));
    write_info(std::string("    Polyedron distorsion = ").append(vx::rt::sformat("(f8.4)", distortion)));
  }
}

// Works like distance_block for the angles around one centre, with the cursor just after the
// header and the closing dashes left unread.
void angle_block(Report& r, const std::string& header) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const float d_min = Tabrix_Settings::settings.CONNECTIVITY_dmin;
  const bool acta = Tabrix_CIF_Output::ACTA_on();
  const std::string centre = up(label_after_colon(header));
  write_info("");
  write_info(header);
  if (!r.end()) write_info(r.next());
  bool cif_header = false;
  if (c.condensed) {
    write_info("");
    CIF_header(cif_header, "ANG");
  }
  // group counts the angle lines since the last "Atm" heading and number the lines printed.
  // Condensed output shows the first of each group, which is why a heading resets group but not
  // number.
  int group = 0, number = 0;
  while (!r.end()) {
    const std::string& line = r.lines[r.at];
    if (begins(lead(line), "----------")) break;
    ++r.at;
    const std::string l = lead(line);
    if (c.condensed && vx::rt::len_trim(line) == 0) continue;
    if (c.condensed && begins(l, "Atm")) {
      group = 0;
      continue;
    }
    if (c.condensed && begins(l, "(")) {
      if (++group == 1) {
        write_info(std::string(5, ' ').append(vx::rt::sformat("(i3)", ++number)).append(". ").append(line));
        if (acta) Tabrix_Connectivity::write_CIF_angle_line(line);
      }
      continue;
    }
    if (has(line, "d12 =")) {
      float v = 0.f;
      // The listing puts the value one column after the one it is said to begin in; the whole value is read.
      // A d12 with its su is read up to the su's parenthesis.
      const std::string d12 = col(line, 44, 56);
      // read_real refuses a trailing su, hence the cut at the parenthesis. A d12 that is
      // unreadable or below d_min drops this line alone.
      if (!read_real(d12.substr(0, d12.find('(')), v) || v < d_min) continue;
    }
    bool printed = true;
    if (c.self) {
      // Under SELF the outer two atoms must carry the same label; the column heading is kept so
      // that the rows remain readable.
      printed = has(line, "Atm-1   Atm-2   Atm-3") || col(line, 6, 10) == col(line, 24, 28);
    }
    if (!printed) continue;
    write_info(line);
    if (acta && begins(l, "(")) {
      CIF_header(cif_header, "ANG");
      // Only rows with the centre as the middle atom go to the CIF.
      if (up(col(line, 15, 20)) == centre) Tabrix_Connectivity::write_CIF_angle_line(line);
    }
  }
}

// Searches from the top whatever the cursor says, and returns the number of lines when the text is
// absent.
std::size_t find_line(const Report& r, std::string_view text) {
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    if (has(r.lines[i], text)) return i;
  }
  return r.lines.size();
}

// Prints the distributions whose first species is the central element, with averages for each. It
// sets the cursor itself, so it can follow any other reading of the listing.
void bond_distributions(Report& r) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const float d_min = Tabrix_Settings::settings.CONNECTIVITY_dmin, d_max = Tabrix_Settings::settings.CONNECTIVITY_dmax;
  const std::size_t start = find_line(r, "{--- BONDS DISTRIBUTIONS");
  if (start == r.lines.size()) return;
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "bond distributions");
  write_info("");
  write_info(r.lines[start]);
  write_info("");
  r.at = start + 1;
  while (!r.end()) {
    const std::string& line = r.next();
    if (!has(line, "Bond type:")) continue;
    const std::string first = up(label_after_colon(line)), second = up(col(line, 18, 20));
    if (c.exclude && second == up(c.excluded)) continue;
    // Depends on central_element being set for this request; a stale value would select the pairs
    // of another species.
    if (first != up(V.central_element)) continue;
    if (c.self && col(line, 13, 14) != col(line, 18, 19)) continue;
    write_info(line);
    if (!r.end()) write_info(r.next());
    std::vector<float> d;
    while (!r.end()) {
      const std::string& row = r.next();
      if (vx::rt::len_trim(row) == 0) {
        write_info("");
        break;
      }
      std::string t = vx::rt::adjustl(row);
      int count = 0;
      float v = 0.f;
      const std::size_t blank = t.find(' ');
      // A row is a whole number, a blank and a distance; anything else is passed over without
      // being printed.
      if (!read_int(t, count) || blank == std::string::npos || !read_real(t.substr(blank), v)) continue;
      if (v > d_min) d.push_back(v);
      write_info(row);
      // The next heading is only looked at, so that the outer loop still reads it. A blank row
      // ends the pair as well.
      if (!r.end() && has(r.lines[r.at], "Bond type:")) break;
    }
    if (d.empty()) {
      write_info(std::string("  >> No atomic distance between ").append(vx::rt::sformat("(f6.2)", d_min)).append(" and ")
                     .append(vx::rt::sformat("(f6.2)", d_max)).append(" A !"));
    } else {
      // r_eff is the cube root of the inverse mean of 1/r^3, which favours short distances: 2.0
      // and 2.5 give 2/(0.125 + 0.064) = 10.58 and about 2.195, against a plain mean of 2.25. The
      // entries exceed d_min, so with d_min at zero or more there is no division by zero.
      float inv3 = 0.f, mean = 0.f;
      for (const float x : d) {
        inv3 += 1.f / (x * x * x);
        mean += x;
      }
      const float k = static_cast<float>(d.size());
      write_info(std::string("  >> n_eff = ").append(vx::rt::sformat("(i4)", static_cast<int>(d.size()))));
      write_info(std::string("  >> r_eff = ").append(vx::rt::sformat("(f15.5)", std::cbrt(k / inv3))));
      write_info(std::string("  >> <r>   = ").append(vx::rt::sformat("(f15.5)", mean / k)));
    }
    write_info("");
  }
}

void bond_valence(Report& r) {
  const std::size_t start = find_line(r, "{--- BOND-VALENCE");
  if (start == r.lines.size()) return;
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "bond valence");
  write_info(r.lines[start]);
  write_info("");
  const std::string centre = up(GR::geometry_requests.conn.atom);
  for (std::size_t i = start + 1; i < r.lines.size(); ++i) {
    const std::string& line = r.lines[i];
    if (!has(line, "=> Bond-valence and coordination of atom:") || up(label_after_colon(line)) != centre) continue;
    // Copies from the atom's heading through the line that holds the rms mark, or to the end of
    // the listing if it has none. The break after this loop leaves later blocks of that atom out.
    for (std::size_t j = i; j < r.lines.size(); ++j) {
      write_info(r.lines[j]);
      if (has(r.lines[j], "{r2=<sij-<sij>>rms}")) break;
    }
    break;
  }
}

// Picks the blocks of the requested atom or, with all_species, those of the selected atoms, and
// then adds the distributions and valence sums.
void single_mode(Report& r) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const std::string centre = up(c.atom);
  std::size_t block = 0;
  while (!r.end()) {
    const std::string& line = r.next();
    // block is captured by reference and counts the distance headings met so far, so the listing
    // must follow the order of atom_selected. Angles use the number of the distance heading before
    // them.
    const auto selected = [&] {
      return c.all_species && block >= 1 && block <= V.atom_selected.size() && V.atom_selected[block - 1];
    };
    if (has(line, "Distances less than") && has(line, "to atom:")) {
      // Raised for unselected atoms too, otherwise the following blocks would be matched with the
      // wrong flag.
      ++block;
      if (up(label_after_colon(line)) == centre || selected()) distance_block(r, line);
    } else if (c.angles && has(line, "Angles around atom")) {
      if (up(label_after_colon(line)) == centre || selected()) angle_block(r, line);
    }
  }
  if (c.condensed) return;
  bond_distributions(r);
  bond_valence(r);
}

void all_atoms_mode(Report& r) {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  const bool acta = Tabrix_CIF_Output::ACTA_on();
  if (!c.condensed) {
    std::string previous;
    while (!r.end()) {
      const std::string& line = r.next();
      if (vx::rt::len_trim(line) == 0) {
        // The blank line is only remembered; whether one is printed is decided at the next line
        // with text.
        previous = line;
        continue;
      }
      if (has(line, "Orig. extr. p.equiv.")) {
        write_info("");
        write_info(line);
        write_info("");
      } else {
        if (has(line, "---------------") && vx::rt::len_trim(previous) == 0) write_info("");
        if (has(line, "Bond type:")) write_info("");
        write_info(line);
      }
      previous = line;
    }
    return;
  }
  bool title = false, cif_header = false;
  // Condensed output reads the listing twice, first for all distances up to the bond distributions
  // and then for all angles, so that each kind forms one list under one title.
  while (!r.end()) {
    const std::string& line = r.next();
    const std::string l = lead(line);
    if (begins(l, "Distances less than") && !title) {
      title = true;
      write_info("");
      write_info("    ..... Interatomic distances .....");
      write_info("");
      CIF_header(cif_header, "DIST");
    }
    // The second label's closing parenthesis and the colon in columns 32 and 33 mark a distance
    // line.
    if (col(line, 32, 33) == "):") {
      if (excluded_label(col(line, 26, 31))) continue;
      write_info(std::string(4, ' ').append(col(line, 16, distance_field_end(line))));
      if (acta) Tabrix_Connectivity::write_CIF_bond_line(line);
    }
    if (begins(l, "{--- BONDS DISTRIBUTIONS")) break;
  }
  // The angles stand between the distance blocks already passed, so the cursor goes back to the
  // top and the title and header flags start afresh.
  r.at = 0;
  title = false;
  cif_header = false;
  int group = 0;
  while (!r.end()) {
    const std::string& line = r.next();
    const std::string l = lead(line);
    if (begins(l, "-  Angles around atom:") && !title) {
      title = true;
      write_info("");
      write_info("    ..... Interatomic angles .....");
      write_info("");
      CIF_header(cif_header, "ANG");
    }
    if (begins(l, "Atm-1")) group = 0;
    // Three opening parentheses in these columns mark an angle line. group rises only if all three
    // are there, so the first angle after an "Atm-1" heading is the one printed.
    if (col(line, 5, 5) == "(" && col(line, 14, 14) == "(" && col(line, 23, 23) == "(" && ++group == 1) {
      write_info(line);
      if (acta) Tabrix_Connectivity::write_CIF_angle_line(line);
    }
  }
}

}  // namespace

void write_CIF_bond_line(std::string_view line) {
  std::string work(line.substr(0, std::min<std::size_t>(256, line.size())));
  std::array<std::string, 2> labels;
  // Each turn takes one parenthesised label and cuts the text behind it, leaving the colon, value,
  // translation and operator for the steps below.
  for (std::string& label : labels) {
    const std::size_t o = work.find('('), c = work.find(')');
    if (o == std::string::npos || c == std::string::npos || c < o) return;
    const std::string inside = vx::rt::adjustl(work.substr(o + 1, c - o - 1));
    label = inside.substr(0, std::min(inside.find_first_of(" ,"), std::size_t{8}));
    work = work.substr(c + 1);
  }
  work = work.size() > 1 ? work.substr(1) : std::string();  // past the colon
  float d = 0.f;
  const std::string value = vx::rt::adjustl(work);
  std::string item = value.substr(0, value.find_first_of(" ,("));
  // For "1.9234(3)" item is "1.9234", which read_real accepts; d is used for the row when there is
  // no valid su.
  if (!read_real(item, d)) return;
  // The su the listing gives goes with the distance into the loop, whole: a reader takes it as the structure's.
  std::string su;
  if (value.size() > item.size() && value[item.size()] == '(') {
    const std::size_t close = value.find(')', item.size());
    const std::string digits = close == std::string::npos ? "" : value.substr(item.size() + 1, close - item.size() - 1);
    // Only plain digits count as a su, so a translation directly behind the value is not mistaken
    // for one.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
      su = item + "(" + digits + ")";
    }
  }
  // The translation is the first parenthesis that holds a comma: a standard deviation such as 1.9234(3) is not it.
  std::size_t o = std::string::npos, comma = std::string::npos;
  for (std::size_t p = work.find('('); p != std::string::npos; p = work.find('(', p + 1)) {
    const std::size_t close = work.find(')', p), c = work.find(',', p);
    if (c != std::string::npos && (close == std::string::npos || c < close)) {
      o = p;
      comma = c;
      break;
    }
  }
  if (o == std::string::npos) return;
  std::array<int, 3> t{};
  if (!read_int(work.substr(o + 1, comma - o - 1), t[0])) return;
  work = work.substr(comma + 1);
  const std::size_t c2 = work.find(','), c3 = work.find(')');
  if (c2 == std::string::npos || c3 == std::string::npos || c3 < c2) return;
  if (!read_int(work.substr(0, c2), t[1]) || !read_int(work.substr(c2 + 1, c3 - c2 - 1), t[2])) return;
  // The operator text is what follows the last parenthesis, which closes the translation.
  const std::size_t last = work.rfind(')');
  const std::string op = vx::rt::trim(vx::rt::adjustl(work.substr(last + 1)));
  const int s = begins(op, "x,y,z") ? 1 : Tabrix_Connectivity_Polyhedron::get_symm_op_number(op);
  std::string out = first4(labels[0]).append(2, ' ').append(first4(labels[1])).append(2, ' ');
  if (su.empty()) {
    out.append(vx::rt::sformat("(f10.5)", d));
  } else {
    // A short su form is right-aligned in 10 columns like the plain value; a longer one widens the
    // field instead of being cut.
    out.append(su.size() < 10 ? 10 - su.size() : 0, ' ').append(su);
  }
  if (t == std::array<int, 3>{0, 0, 0} && s == 1) {
    out.append(5, ' ').append("  . ?");
  } else if (s == 0) {
    // An operator that matches none of the group's has no site-symmetry code.
    out.append(" ?");
  } else {
    // The operator number comes with the translation shifted by 5: x,y,z with ( 0, 1,-1) gives
    // 1_564.
    out.append(" ").append(vx::rt::sformat("(i3)", s)).append("_")
        .append(vx::rt::sformat("(3i1)", t[0] + 5, t[1] + 5, t[2] + 5)).append(" ?");
  }
  Tabrix_CIF_Output::write_CIF_line(out);
}

void write_CIF_angle_line(std::string_view line) {
  std::string work(line.substr(0, std::min<std::size_t>(256, line.size())));
  std::array<std::string, 3> labels;
  for (std::string& label : labels) {
    const std::size_t o = work.find('('), c = work.find(')');
    if (o == std::string::npos || c == std::string::npos || c < o) return;
    label = vx::rt::adjustl(work.substr(o + 1, std::min<std::size_t>(8, c - o - 1)));
    work = work.substr(c + 1);
  }
  const std::size_t colon = work.find(':');
  if (colon == std::string::npos) return;
  // The angle and its su whole, in 12 columns or wider.
  std::string angle = vx::rt::adjustl(work.substr(colon + 1));
  // Everything up to the first blank is kept, so an angle such as 109.47(12) retains its su.
  angle = angle.substr(0, angle.find(' '));
  if (angle.size() < 12) angle.resize(12, ' ');
  Tabrix_CIF_Output::write_CIF_line(first4(labels[0]).append(2, ' ').append(first4(labels[1])).append(2, ' ')
                                        .append(first4(labels[2])).append(2, ' ').append(angle).append(2, ' ')
                                        .append(".       .       ?"));
}

// The headings and notes are printed even if the listing cannot be opened; the Report then stays
// empty and neither mode runs.
void write_connectivity_report() {
  const GR::Conn_Request& c = GR::geometry_requests.conn;
  write_info("");
  write_info("");
  write_info("   >> Atomic connectivity calculation (bond distances from the Distangle routine) : ");
  write_info("");
  if (c.exclude) {
    write_info(std::string("    !! ").append(vx::rt::trim(c.excluded)).append(" atoms are excluded from listing !!"));
    write_info("");
  }
  if (su_exclude_coordinates()) {
    write_info("    !! The su of distances and angles exclude the coordinates: the structure gives no su of them !!");
    write_info("");
  }
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "Atom connectivity");
  Report r;
  {
    const int unit = vx::rt::free_unit();
    // Status "old" makes a missing file an error here instead of creating an empty one. The unit
    // is closed before the listing is interpreted and the file removed.
    if (unit > 0 && !vx::rt::open(unit, Distance_File, {.status = "old", .action = "read"}).error()) {
      std::string line;
      while (vx::rt::read_line(unit, line).ok()) r.lines.push_back(vx::rt::trim(line.substr(0, std::min<std::size_t>(256, line.size()))));
      (void)vx::rt::close(unit);
    }
  }
  while (!r.end() && !begins(lead(r.lines[r.at]), "----------")) ++r.at;
  if (!r.end()) {
    try {
      if (c.all) {
        all_atoms_mode(r);
      } else {
        single_mode(r);
      }
    } catch (const Stop&) {
    }
  }
  if (!Tabrix_Settings::settings.keep_distangle_out) {
    std::error_code ignored;
    // The error code form does not throw, so a file that is missing or cannot be removed does not
    // disturb the finished report.
    std::filesystem::remove(Distance_File, ignored);
  }
}

}  // namespace Tabrix_Connectivity
