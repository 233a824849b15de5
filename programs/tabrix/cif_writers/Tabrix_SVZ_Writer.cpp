// Lets the 3-D viewer show the current structure with bonds drawn by element rules.
#include "cif_writers/Tabrix_SVZ_Writer.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_SVZ_Writer {

namespace {

namespace CD = Tabrix_Crystal_Data;
using Tabrix_Screen::write_info;

// Each group: the first symbol, then runs of second symbols each ended by its maximum distance.
struct Rule_Group {
  // Symbols are in capitals, as they are compared letter by letter with what element_symbol
  // returns.
  const char* first;
  // The distance is kept as text, so it reaches the file exactly as typed here, "2." or "2.0".
  std::vector<std::pair<std::vector<const char*>, const char*>> runs;
};

// The order of the groups is the order of the CONN lines in the file. An element that is added
// here must also be added to Rule_Elements: the presence test answers false for a symbol it does
// not find there, and the new rules would not be written.
const std::vector<Rule_Group>& rule_groups() {
  static const std::vector<Rule_Group> g = {
      {"C", {{{"C"}, "1.7"}, {{"B"}, "1.7"}, {{"BR"}, "2."}, {{"F"}, "2."}, {{"N"}, "1.7"}, {{"O"}, "1.7"},
             {{"P"}, "2."}, {{"S"}, "2."}, {{"SE"}, "2."}, {{"H"}, "1.4"}}},
      {"B", {{{"B", "F", "N", "O"}, "2."}}},
      {"N", {{{"N"}, "1.7"}, {{"O"}, "1.7"}, {{"H"}, "1.4"}}},
      {"AL", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"AU", {{{"C", "CL", "I", "O", "S", "SE"}, "2.6"}}},
      {"BA", {{{"N", "O"}, "2.9"}}},
      {"CA", {{{"N", "O"}, "2.9"}}},
      {"CE", {{{"N", "O"}, "2.9"}}},
      {"CL", {{{"O"}, "2.0"}}},
      {"CO", {{{"C", "CL", "F", "N", "O", "P", "SE"}, "2.6"}}},
      {"CR", {{{"C", "CL", "N", "O", "P", "SE"}, "2.6"}}},
      {"CU", {{{"C", "CL", "F", "N", "O", "P", "SE"}, "2.6"}}},
      {"CS", {{{"N", "O"}, "2.9"}}},
      {"FE", {{{"C", "CL", "N", "O", "P", "SE"}, "2.6"}}},
      {"HF", {{{"CL", "N", "O"}, "2.9"}, {{"P", "S", "SE"}, "2.6"}}},
      {"HG", {{{"HG"}, "3.0"}, {{"SB"}, "3.0"}, {{"I"}, "3.5"}}},
      {"I", {{{"I"}, "2.6"}, {{"C"}, "2.6"}, {{"HG"}, "3.4"}, {{"SB"}, "3.4"}}},
      {"IN", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"IR", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"K", {{{"C", "N", "O"}, "2.9"}}},
      {"LI", {{{"N", "O"}, "2.5"}}},
      {"MG", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"MN", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"MO", {{{"C", "CL", "F", "N", "O", "P", "SE"}, "2.6"}}},
      {"NA", {{{"C", "CL", "O", "P", "S", "SE"}, "2.6"}}},
      {"ND", {{{"CL", "N", "O"}, "2.9"}, {{"P", "S", "SE"}, "2.6"}}},
      {"NI", {{{"C", "CL", "F", "N", "O", "P", "S", "SE"}, "2.6"}}},
      {"O", {{{"H"}, "1.4"}}},
      {"P", {{{"F", "O"}, "2.0"}}},
      {"PD", {{{"C", "CL", "N", "P", "S", "SE"}, "2.6"}}},
      {"PT", {{{"C", "CL", "N", "O", "P", "S", "SE"}, "2.6"}}},
      {"RE", {{{"C", "CL", "N", "O", "P", "S", "SE"}, "2.6"}}},
      {"RU", {{{"C", "CL", "N", "O", "P", "S", "SE"}, "2.6"}}},
      {"S", {{{"F", "O"}, "2.0"}}},
      {"SB", {{{"SB"}, "3.0"}}},
      {"SE", {{{"O"}, "2.0"}}},
      {"SI", {{{"SI"}, "2.4"}, {{"C"}, "2."}, {{"H"}, "2."}, {{"N"}, "2.4"}, {{"O"}, "2.4"}}},
      {"SN", {{{"C", "CL", "F", "N", "O", "S", "SE"}, "2."}}},
      {"SR", {{{"N", "O", "CL"}, "2.9"}}},
      {"TI", {{{"N", "O", "CL"}, "2.6"}}},
      {"U", {{{"O"}, "2.9"}}},
      {"V", {{{"O"}, "2.9"}}},
      {"Y", {{{"CL", "N", "O"}, "2.9"}, {{"P", "S", "SE"}, "2.6"}}},
      {"YB", {{{"CL", "N", "O"}, "2.9"}, {{"P", "S", "SE"}, "2.6"}}},
      {"ZN", {{{"CL", "N", "O", "P", "S", "SE"}, "2.6"}}},
      {"ZR", {{{"CL", "N", "O"}, "2.9"}, {{"P", "S", "SE"}, "2.6"}}},
  };
  return g;
}

// The elements whose presence the rules ask for, in the order each atom is tested.
constexpr std::array<const char*, 49> Rule_Elements = {
    "AL", "AU", "B",  "BA", "BR", "C",  "CA", "CE", "CL", "CO", "CR", "CS", "CU", "F",  "FE", "H",  "HF",
    "HG", "I",  "IN", "IR", "K",  "LI", "MO", "MG", "MN", "N",  "NA", "ND", "NI", "O",  "P",  "PD", "PT",
    "RE", "RU", "S",  "SB", "SE", "SI", "SN", "SR", "TI", "U",  "V",  "Y",  "YB", "ZN", "ZR"};

// Reduces an atom's type to the form used in the rule tables: no charge, at most 4 characters,
// capitals. A type left in mixed case would match no rule and would get the general radius.
std::string element_symbol(const CD::Atom& a) {
  std::string s = vx::rt::trim(Tabrix_Chemistry::remove_ion_charge(vx::rt::trim(a.type)));
  if (s.size() > 4) s.resize(4);
  return vx::rt::upper(s);
}

using Tabrix_Request_Helpers::framed;

}  // namespace

// Flattens the groups into one rule per pair, built at the first call and then shared. The run B,
// F, N, O of the group B gives four rules, all with the distance "2.".
const std::vector<Bond_Rule>& bond_rules() {
  static const std::vector<Bond_Rule> rules = [] {
    std::vector<Bond_Rule> r;
    for (const Rule_Group& g : rule_groups()) {
      for (const auto& [seconds, distance] : g.runs) {
        // The string_view makes this a comparison of the text; comparing the bare pointers would
        // not test the letters. The flag lets the writer treat bonds to hydrogen apart.
        for (const char* s : seconds) r.push_back({g.first, s, distance, std::string_view(s) == "H"});
      }
    }
    return r;
  }();
  return rules;
}

// Returns the line without its radius, which the caller appends. The distance is padded to 4
// columns, so "1.7" brings its own blank before "RADIUS": the pair C and C gives "CONN C   C   0.
// 1.7 ".
std::string rule_text(const Bond_Rule& rule) {
  const int second_width = rule.first == "SN" ? 3 : 4;
  return std::string("CONN ").append(vx::rt::fit(rule.first, 4)).append(vx::rt::fit(rule.second, second_width))
      .append("0.   ").append(vx::rt::fit(rule.max_distance, 4));
}

// An input whose file-name part has no dot, the empty one included, gives the general name, as
// there is no point at which to cut it.
std::string svz_file_name(std::string_view input_name, std::string_view input_type) {
  const std::string input = vx::rt::trim(input_name);
  if (Tabrix_File_Names::file_part(input).find('.') == std::string::npos) return "tabrix.SVZ";
  // The first "." of the file's own name: a dot in a folder name does not cut the folder.
  const std::string name = Tabrix_File_Names::derived_name(
      input, Tabrix_File_Names::Point::First, std::string("_").append(vx::rt::trim(input_type)).append(".SVZ"));
  return name.empty() ? std::string("tabrix.SVZ") : name;
}

// Turns the crystal data, the current cell and the options into the lines of the viewer's file
// without writing anything. The atoms come before the bonds because the loop over them also
// records which elements occur. The caller must have made sure that there is at least one atom.
std::vector<std::string> svz_file_lines() {
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_Request_Keywords::Svz_Options& o = Tabrix_Request_Keywords::svz_options;
  // In order: bonds, bonds to hydrogen, atoms in general, then the atoms H, C, N and O.
  std::array<std::string, 7> radius = {"RADIUS 1.", "RADIUS 0.5", "RADIUS 1.", "RADIUS 0.3",
                                       "RADIUS 0.8", "RADIUS 0.8", "RADIUS 0.8"};
  // With polyhedra, the bonds that do not end at hydrogen and the atoms other than H, C, N and O
  // shrink to nothing. The remaining radii keep their values.
  if (o.POLY) radius[0] = radius[2] = "RADIUS 0.";
  std::vector<std::string> l;
  l.emplace_back("!  File for Strucvue (created by TABRIX)");
  l.push_back(std::string("TITLE   ").append(vx::rt::trim(d.job_title)));
  const std::string symbol = vx::rt::trim(d.current_space_group_symbol);
  if (o.MOLE) {
    l.emplace_back("! next line is commented : only the asymetric unit cell is drawn");
    // The exclamation mark turns the space group into a comment, so the viewer does not generate
    // symmetry copies of the listed atoms.
    l.push_back(std::string("!SPACEG  ").append(symbol));
  } else {
    l.push_back(std::string("SPACEG  ").append(symbol));
  }
  {
    const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
    std::string cell = "CELL  ";
    for (float v : {k.a, k.b, k.c}) cell.append(" ").append(vx::rt::sformat("(f8.4)", v));
    for (float v : {k.alpha, k.beta, k.gamma}) cell.append(" ").append(vx::rt::sformat("(f8.3)", v));
    l.push_back(cell.append("   DISPLAY MULTIPLE"));
  }
  if (!o.MOLE) {
    // One cell with a margin of 0.15 on each side, in fractions of the cell edges.
    l.emplace_back("BOX  -0.15  1.15  -0.15 1.15  -0.15 1.15");
  } else {
    std::string box = "BOX  ";
    for (std::size_t j = 0; j < 3; ++j) {
      // Starting from the opposite ends of the float range lets the first atom set both limits;
      // with no atoms these extreme values would go into the BOX line.
      float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
      for (const CD::Atom& a : d.atoms) {
        lo = std::min(lo, a.coord[j]);
        hi = std::max(hi, a.coord[j]);
      }
      box.append(vx::rt::sformat("(f6.2)", lo * 0.99f)).append("  ").append(vx::rt::sformat("(f6.2)", hi * 1.01f)).append("  ");
    }
    l.push_back(box);
  }
  std::array<bool, Rule_Elements.size()> present{};
  for (const CD::Atom& a : d.atoms) {
    const std::string s = element_symbol(a);
    for (std::size_t e = 0; e < Rule_Elements.size(); ++e) {
      // Noted before the tests below can skip the atom, so an atom that gets no ATOM line still
      // counts as present for the bond rules.
      if (s == Rule_Elements[e]) present[e] = true;
    }
    // Labels that begin with Q, the SHELX naming of Fourier peaks, are not drawn.
    if (vx::rt::upper(vx::rt::adjustl(a.label)).rfind('Q', 0) == 0) continue;
    // The general radius holds unless one of the four light elements below replaces it.
    const std::string* r = &radius[2];
    if (s == "H") {
      if (o.NO_H) continue;
      r = &radius[3];
    } else if (s == "C") {
      r = &radius[4];
    } else if (s == "N") {
      r = &radius[5];
    } else if (s == "O") {
      r = &radius[6];
    }
    // The label fills 6 columns and the element 4, both in capitals.
    std::string line = std::string("ATOM ").append(vx::rt::fit(vx::rt::upper(vx::rt::trim(a.label)), 6))
                           .append(vx::rt::fit(s, 4));
    for (float v : a.coord) line.append(" ").append(vx::rt::sformat("(f8.5)", v));
    l.push_back(line.append("  ").append(*r));
  }
  // Looks up the marks set by the atom loop, so it must not be used before that loop has finished.
  const auto has = [&](const std::string& symbol_) {
    for (std::size_t e = 0; e < Rule_Elements.size(); ++e) {
      if (symbol_ == Rule_Elements[e]) return present[e];
    }
    return false;
  };
  for (const Bond_Rule& rule : bond_rules()) {
    // A rule is written only when both of its elements occur. For a pair of equal elements, such
    // as C and C, one atom is enough. NO_H drops the bonds to hydrogen just as it drops the
    // hydrogen atoms above.
    if (!has(rule.first) || !has(rule.second) || (rule.hydrogen && o.NO_H)) continue;
    l.push_back(rule_text(rule).append(rule.hydrogen ? radius[1] : radius[0]));
  }
  if (!o.POLY) {
    // Written as a comment: a pattern the user can activate and adapt in the file.
    l.emplace_back("!POLY Ni1 COLOR 1 1 0 0.5 EDGES RADIUS 1. EDGECOL 1 1 0");
  } else {
    // The central element only decides whether a centre is known; the name that goes into the line
    // is that of the atom of the CONN request.
    const std::string centre = vx::rt::trim(Tabrix_Connectivity::central_element);
    const std::string atom = vx::rt::trim(Tabrix_Geometry_Requests::geometry_requests.conn.atom);
    if (centre.empty() || centre.front() == '?' || atom.empty() || atom.front() == '?') {
      // With no usable centre, the question marks hold the place for a name the user fills in.
      l.emplace_back("POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
    } else {
      // In capitals like the labels of the ATOM lines, and cut to at most 8 characters.
      l.push_back(std::string("POLY ").append(vx::rt::upper(atom.substr(0, std::min<std::size_t>(8, atom.size()))))
                      .append(" COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0"));
    }
  }
  return l;
}

// Checks what the file cannot do without, first the space group and then the atoms, and stops with
// a message at the first lack. Only after a successful write does it report the file and, with the
// RUN option, start the viewer.
void create_svz_file(std::string_view input_name, std::string_view input_type) {
  Tabrix_Debug::trace_routine("create_svz_file");
  const CD::Crystal_Data& d = CD::crystal_data;
  if (!d.space_group_defined) {
    framed(" Space group has be known. Please enter SPGR instruction !");
    return;
  }
  if (d.atoms.empty()) {
    framed(" No atoms. Please enter ATOM instruction !");
    return;
  }
  const std::string name = svz_file_name(input_name, input_type);
  if (!Tabrix_Screen::write_result_file(name, svz_file_lines())) return;
  framed(std::string("   >> ").append(name).append(" (for strucvue) file has been created."));
  // The file is complete and reported by now, so a viewer that does not start costs the user only
  // the display.
  if (!Tabrix_Request_Keywords::svz_options.RUN) return;
  // The viewer gets the file as its one argument: a name is never read by a command interpreter.
  vx::rt::Start_Options start;
  // The program pauses until the viewer is closed.
  start.wait = true;
  if (vx::rt::start_program("strucvue", {name}, start) < 0) framed(" ! The viewer strucvue could not be started.");
}

// Writes one file, named after the first structure file that was read, in the order CIF, SHELX
// file, control file. Without any of them the empty name leads to tabrix.SVZ, which lets a
// structure typed in by hand be shown as well.
void run_create_svz() {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  if (!vx::rt::trim(f.cif_file_name).empty()) {
    create_svz_file(f.cif_file_name, "CIF");
  } else if (!vx::rt::trim(f.ins_file_name).empty()) {
    create_svz_file(f.ins_file_name, "INS");
  } else if (!vx::rt::trim(f.pcr_file_name).empty()) {
    create_svz_file(f.pcr_file_name, "PCR");
  } else {
    create_svz_file("", "");
  }
}

}  // namespace Tabrix_SVZ_Writer
