// Lists the space groups under filters, for choosing a group when only part of it is known.
#include "symmetry/Tabrix_Space_Group_List.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "keywords/Tabrix_Request_Keywords.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

namespace Tabrix_Space_Group_List {

namespace {

using Tabrix_Screen::write_info;
namespace CS = ORVL_Crystallographic_Symmetry;

// Prints the space groups that pass the user's filters, one crystal system after another.
// list_space_groups walks through the systems and hands the number range of each one kept to
// write_space_group, which builds the groups in turn, tests them and writes a line for those that
// pass. Three counters, owned by list_space_groups and passed by reference, run on across the
// systems and decide at the end which legends are needed. The filters are read from the keyword
// requests through this function and are not changed here.
const Tabrix_Request_Keywords::Space_Group_Filters& filters() {
  return Tabrix_Request_Keywords::requests.space_group_filters;
}

// The first k characters of the text, cut or padded with blanks.
std::string field(std::string_view text, std::size_t k) {
  std::string s(text.substr(0, std::min(k, text.size())));
  s.resize(k, ' ');
  return s;
}

// Cuts null characters as well as blanks, and only at the end: the list lines keep their
// indentation. A text of nothing but blanks comes back empty.
std::string rtrim(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return std::string(text.substr(0, n));
}

// The text up to its last non-blank character, between the two brackets.
std::string enclosed(char open, std::string_view text, char close) {
  std::string s(1, open);
  s.append(rtrim(text));
  s.push_back(close);
  return s;
}

// Laue classes 1 to 14 and the class texts each one keeps (class 8 keeps both trigonal -3m classes).
constexpr std::array<std::array<const char*, 2>, 14> Laue_texts = {{{"-1", ""},
                                                                    {"2/m", ""},
                                                                    {"mmm", ""},
                                                                    {"4/m", ""},
                                                                    {"4/mmm", ""},
                                                                    {"-3", ""},
                                                                    {"-3", ""},
                                                                    {"-31m", "-3m1"},
                                                                    {"-31m", ""},
                                                                    {"-3m1", ""},
                                                                    {"6/m", ""},
                                                                    {"6/mmm", ""},
                                                                    {"m-3", ""},
                                                                    {"m-3m", ""}}};

// The polar mark: the section sign as the single Latin-1 byte.
constexpr char polar_mark = static_cast<char>(0xA7);

}  // namespace

bool test_lattice_filter(std::string_view symbol) {
  const std::string s = vx::rt::trim(symbol);
  if (s.empty()) return false;
  static constexpr std::string_view letters = "PABCIFR";
  // The position of the letter in this string is the index of its filter flag, so the two orders
  // must agree: "F m -3 m" gives F, index 5. Lower-case or unknown letters are refused.
  const std::size_t k = letters.find(s[0]);
  return k != std::string_view::npos && filters().lattices[k];
}

// Several flags can admit the same text: "-3m1" passes under class 8 or class 10, and "-3" under
// class 6 or class 7. With no class flag on, nothing passes. The comparison is exact apart from
// trailing blanks.
bool test_Laue_class_filter(std::string_view symbol) {
  const std::string s = rtrim(symbol);
  for (std::size_t n = 0; n < Laue_texts.size(); ++n) {
    if (!filters().Laue_classes[n]) continue;
    for (const char* t : Laue_texts[n]) {
      if (*t != '\0' && s == t) return true;
    }
  }
  return false;
}

void write_space_group(int first, int last, int& enantiomorphic_count, int& chiral_count, int& polar_count) {
  const Tabrix_Request_Keywords::Space_Group_Filters& f = filters();
  int written = 0;
  // The listed groups are built in a record of their own: the current group stays as SG gave it.
  CS::Space_Group group;
  // The group number is passed to the library as text in the place of a symbol.
  for (int n = first; n <= last; ++n) {
    CS::Set_SpaceGroup(vx::rt::sformat("(i3)", n), group);
    // The record is reused from one turn to the next, so a group is listed only if the record
    // really carries the number asked for.
    if (group.Number != n) continue;
    // Centrosymmetry code 1 means no inversion centre. With both filters on, each group fails one
    // of these two tests and the list is empty.
    if (f.centric && group.Centrosymmetry_Code == 1) continue;
    if (f.acentric && group.Centrosymmetry_Code != 1) continue;
    if (!test_lattice_filter(group.HM_Symbol.view())) continue;
    if (!test_Laue_class_filter(group.Laue_Class.view())) continue;
    const bool enantiomorphic = Tabrix_Space_Group_Report::test_enantiomorphic_group(n);
    // A property does two things here: a group that has it is counted for the legend, and a group
    // that lacks it is dropped if the filter demands it. The chiral and polar tests below follow
    // the same scheme.
    if (enantiomorphic) {
      ++enantiomorphic_count;
    } else if (f.enantiomorphic) {
      continue;
    }
    const bool chiral = Tabrix_Space_Group_Report::test_chiral_group(n);
    if (chiral) {
      ++chiral_count;
    } else if (f.chiral) {
      continue;
    }
    const bool polar = Tabrix_Space_Group_Report::test_polar_point_group(group.Point_Group.view());
    if (polar) {
      ++polar_count;
    } else if (f.polar) {
      continue;
    }
    std::string line(10, ' ');
    line.append("IT# ").append(vx::rt::sformat("(i3)", n)).append(".").append(5, ' ');
    // A mark is left out when its filter is on, since the listed groups then all have the
    // property. The three marks keep a column each: without these filters group 76 shows all of
    // them, being chiral, enantiomorphic and of polar point group 4.
    line.push_back(chiral && !f.chiral ? '+' : ' ');
    line.push_back(enantiomorphic && !f.enantiomorphic ? '*' : ' ');
    line.push_back(polar && !f.polar ? polar_mark : ' ');
    line.append(field(group.HM_Symbol.view(), 10)).append(10, ' ');
    line.append(field(field(enclosed('(', group.Laue_Class.view(), ')'), 12), 10)).append(5, ' ');
    line.append(field(field(enclosed('[', group.Point_Group.view(), ']'), 12), 8));
    if (f.multiplicity) line.append("    mult.=").append(vx::rt::sformat("(i3)", group.Multiplicity));
    write_info(rtrim(line));
    ++written;
  }
  // Judged for this call alone, so each crystal system left without a line gets its own message.
  if (written > 0) return;
  write_info("  >> No space group founded with the required conditions.");
  write_info("");
}

void list_space_groups() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "list_space_groups");
  int enantiomorphic_count = 0, chiral_count = 0, polar_count = 0;
  write_info("");
  write_info("  >> LIST OF SPACE GROUPS:");
  write_info(" -------------------------");
  write_info("");
  struct System {
    const char* title;
    int first, last;
  };
  // The ranges join without gaps from 1 to 230, and their order is that of the crystal_systems
  // flags, which are read with the same index.
  static constexpr std::array<System, 7> systems = {{{"  . triclinic:", 1, 2},
                                                     {"  . monoclinic:", 3, 15},
                                                     {"  . orthorhombic:", 16, 74},
                                                     {"  . tetragonal:", 75, 142},
                                                     {"  . trigonal:", 143, 167},
                                                     {"  . hexagonal:", 168, 194},
                                                     {"  . cubic:", 195, 230}}};
  const Tabrix_Request_Keywords::Space_Group_Filters& f = filters();
  for (std::size_t k = 0; k < systems.size(); ++k) {
    if (!f.crystal_systems[k]) continue;
    write_info(systems[k].title);
    write_info("");
    write_space_group(systems[k].first, systems[k].last, enantiomorphic_count, chiral_count, polar_count);
    write_info("");
  }
  // A legend is written only if its mark can have appeared: some group was counted and the filter,
  // which suppresses the mark, is off.
  if (enantiomorphic_count > 0 && !f.enantiomorphic) {
    write_info("");
    write_info("     (* enantiomorphic space group)");
  }
  if (chiral_count > 0 && !f.chiral) write_info("     (+ chiral space group)");
  if (polar_count > 0 && !f.polar) {
    std::string legend("     (");
    legend.push_back(polar_mark);
    write_info(legend.append(" polar space group)"));
    write_info("");
  }
}

}  // namespace Tabrix_Space_Group_List
