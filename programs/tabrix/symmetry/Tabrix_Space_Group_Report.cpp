// Describes the current group in full, for users checking a setting or its conditions.
#include "symmetry/Tabrix_Space_Group_Report.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Atom_Lists.hpp"
#include "symmetry/Tabrix_Symmetry_Operators.hpp"

namespace Tabrix_Space_Group_Report {

namespace {

using Tabrix_Screen::write_info;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CD = Tabrix_Crystal_Data;

// Describes the current space group on the screen and passes its operators on to the calculator.
// SPACE_GROUP_INFO sets the group anew, then either gives the description, with reduced operators,
// extinctions and CIF blocks as requested, or lists the translationengleiche subgroups. Library
// text takes a detour through the temporary file sg.out, which show_through_sg_out writes, shows
// and removes. The rotation tables serve standard_rotation, which names an operator's rotation
// part for the reduced set. The tests for chiral, polar and enantiomorphic groups need no current
// group, whereas get_MOVE_string and WRITE_SYMM_OP_REDUCED_SET read it and must run after it is
// set.
struct Rotation_Entry {
  std::string_view symbol, rotation, partner;
};

// In the order of the library's standard rotations: the cubic ones 1-24, then the hexagonal ones 25-36. Entry k+24
// (k+12) is the improper partner of entry k, its rotation text with every sign reversed.
constexpr std::array<Rotation_Entry, 24> cubic = {{
    {"  1", "( x, y, z)", " -1"},
    {"  2 ( 0, 0, z)", "(-x,-y, z)", "  m ( x, y, 0)"},
    {"  2 ( 0, y, 0)", "(-x, y,-z)", "  m ( x, 0, z)"},
    {"  2 ( x, 0, 0)", "( x,-y,-z)", "  m ( 0, y, z)"},
    {" 3+ ( x, x, x)", "( z, x, y)", "-3+ ( x, x, x)"},
    {" 3+ (-x, x,-x)", "( z,-x,-y)", "-3+ (-x, x,-x)"},
    {" 3+ ( x,-x,-x)", "(-z,-x, y)", "-3+ ( x,-x,-x)"},
    {" 3+ (-x,-x, x)", "(-z, x,-y)", "-3+ (-x,-x, x)"},
    {" 3- ( x, x, x)", "( y, z, x)", "-3- ( x, x, x)"},
    {" 3- ( x,-x,-x)", "(-y, z,-x)", "-3- ( x,-x,-x)"},
    {" 3- (-x,-x, x)", "( y,-z,-x)", "-3- (-x,-x, x)"},
    {" 3- (-x, x,-x)", "(-y,-z, x)", "-3- (-x, x,-x)"},
    {"  2 ( x, x, 0)", "( y, x,-z)", "  m ( x,-x, z)"},
    {"  2 ( x,-x, 0)", "(-y,-x,-z)", "  m ( x, x, z)"},
    {" 4- ( 0, 0, z)", "( y,-x, z)", "-4- ( 0, 0, z)"},
    {" 4+ ( 0, 0, z)", "(-y, x, z)", "-4+ ( 0, 0, z)"},
    {" 4- ( x, 0, 0)", "( x, z,-y)", "-4- ( x, 0, 0)"},
    {"  2 ( 0, y, y)", "(-x, z, y)", "  m ( x, y,-y)"},
    {"  2 ( 0, y,-y)", "(-x,-z,-y)", "  m ( x, y, y)"},
    {" 4+ ( x, 0, 0)", "( x,-z, y)", "-4+ ( x, 0, 0)"},
    {" 4+ ( 0, y, 0)", "( z, y,-x)", "-4+ ( 0, y, 0)"},
    {"  2 ( x, 0, x)", "( z,-y, x)", "  m (-x, y, x)"},
    {" 4- ( 0, y, 0)", "(-z, y, x)", "-4- ( 0, y, 0)"},
    {"  2 (-x, 0, x)", "(-z,-y,-x)", "  m ( x, y, x)"},
}};
// The library numbers these rotations 25 to 36, so standard_rotation subtracts 24 to reach an
// entry. The blanks inside the texts keep the components in fixed columns, and reversed_signs uses
// them as room for a sign.
constexpr std::array<Rotation_Entry, 12> hexagonal = {{
    {"  1", "( x  ,   y, z)", " -1"},
    {" 3+ ( 0, 0, z)", "(  -y, x-y, z)", "-3+ ( 0, 0, z)"},
    {" 3- ( 0, 0, z)", "(-x+y,-x  , z)", "-3- ( 0, 0, z)"},
    {"  2 ( 0, 0, z)", "(-x  ,  -y, z)", "  m ( x, y, 0)"},
    {" 6- ( 0, 0, z)", "(   y,-x+y, z)", "-6- ( 0, 0, z)"},
    {" 6+ ( 0, 0, z)", "( x-y, x  , z)", "-6+ ( 0, 0, z)"},
    {"  2 ( x, x, 0)", "(   y, x  ,-z)", "  m ( x,-x, z)"},
    {"  2 ( x, 0, 0)", "( x-y,  -y,-z)", "  m ( x,2x, z)"},
    {"  2 ( 0, y, 0)", "(-x  ,-x+y,-z)", "  m (2x, x, z)"},
    {"  2 ( x,-x, 0)", "(  -y,-x  ,-z)", "  m ( x, x, z)"},
    {"  2 ( x,2x, 0)", "(-x+y,   y,-z)", "  m ( x, 0, z)"},
    {"  2 (2x, x, 0)", "( x  , x-y,-z)", "  m ( 0, y, z)"},
}};

std::string reversed_signs(std::string_view text) {
  // Every sign of the rotation text reversed: a letter without a sign takes a "-", "-" becomes a blank or "+".
  std::string out;
  // Works on the output written so far: when a letter arrives, the character before it is changed
  // and the letter is appended. "( x-y, x  , z)" becomes "(-x+y,-x  ,-z)" with its length
  // unchanged.
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const bool letter = c == 'x' || c == 'y' || c == 'z';
    if (letter) {
      // The character before the letter (or before its coefficient 2) carries its sign.
      std::size_t s = out.size();
      while (s > 0 && out[s - 1] == '2') --s;
      if (s > 0 && out[s - 1] == '-') {
        // A minus that opens a component turns into a blank, while one between two letters must
        // stay a visible sign and becomes "+".
        out[s - 1] = (s >= 2 && (out[s - 2] == '(' || out[s - 2] == ',' || out[s - 2] == ' ')) ? ' ' : '+';
      } else if (s > 0 && out[s - 1] == '+') {
        out[s - 1] = '-';
      } else if (s > 0 && out[s - 1] == ' ') {
        out[s - 1] = '-';
      } else {
        // No room for the sign: the letter follows "(" or "," directly.
        out.insert(s, 1, '-');
      }
    }
    out.push_back(c);
  }
  return out;
}

// The library's description or conditions, written into sg.out, shown line by line and removed.
template <typename Writer>
void show_through_sg_out(Writer writer, bool show) {
  const std::string name = "sg.out";
  // What the file holds is shown only when it was written whole.
  if (int unit = Tabrix_Screen::open_result_unit(name); unit > 0) {
    // The writer runs even when nothing is to be shown; show only governs the reading back.
    writer(unit);
    // The order of the conditions matters: the result is committed first, and only then is a fresh
    // unit taken to open the finished file for reading.
    if (Tabrix_Screen::commit_result_unit(unit, name) && show && (unit = vx::rt::free_unit()) > 0 &&
        vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) {
      std::string line;
      while (vx::rt::read_line(unit, line).ok()) write_info(line.substr(0, std::min<std::size_t>(256, line.size())));
      vx::rt::close(unit);
    }
  }
  // Runs on every path, and a failure, for instance because there is no such file, is ignored.
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

using Tabrix_Request_Keywords::requested;

using Tabrix_Debug::trace_routine_in_debug_mode;

// The group's operator texts become the calculator's operator list, whose matrices are read from them.
void take_operators(const CS::Space_Group& g) {
  std::vector<CD::Symmetry_Operator> ops;
  // Operators beyond the calculator's maximum are left out.
  for (int i = 1; i <= g.Multiplicity && static_cast<std::size_t>(i) <= CD::Max_Symmetry_Operators; ++i) {
    std::string t = vx::rt::trim(g.Operator_Texts(i).view());
    if (t.size() > 40) t.resize(40);
    // With the commas turned into blanks, the first and the last blank separate the three
    // components: "-x+1/2,y,-z" gives "-x+1/2", "y" and "-z". A text without any separator goes
    // whole into the first component.
    for (char& c : t) c = c == ',' ? ' ' : c;
    t = vx::rt::trim(t);
    const std::size_t first = t.find(' '), last = t.rfind(' ');
    CD::Symmetry_Operator op;
    if (first != std::string::npos) {
      op.text[0] = t.substr(0, first);
      op.text[1] = vx::rt::trim(t.substr(first, last - first));
      op.text[2] = t.substr(last + 1);
    } else {
      op.text[0] = t;
    }
    for (std::string& c : op.text) c = vx::rt::lower(c.substr(0, std::min<std::size_t>(12, c.size())));
    op.as_text = true;
    ops.push_back(op);
  }
  // The list must be stored before get_op_mat, which works out the matrices from the stored texts.
  CD::set_symmetry_operators(ops);
  Tabrix_Symmetry_Operators::get_op_mat();
}

}  // namespace

// The 22 numbers form the eleven pairs of mirror-image groups, such as 76 and 78. Inverting a
// structure in one of them leads to the other group of the pair, which is why SPACE_GROUP_INFO
// treats them apart.
bool test_enantiomorphic_group(int n) {
  for (int k : {76, 78, 91, 92, 95, 96, 144, 145, 151, 152, 153, 154, 169, 170, 171, 172, 178, 179, 180, 181, 212, 213}) {
    if (n == k) return true;
  }
  return false;
}

bool test_chiral_group(int n) {
  // Inclusive ranges, 65 groups together: those without any improper operation. The 22
  // enantiomorphic groups are among them, so a group can be chiral without being enantiomorphic,
  // for example 19.
  constexpr std::array<std::array<int, 2>, 11> ranges = {{{1, 1}, {3, 5}, {16, 24}, {75, 80}, {89, 98}, {143, 146},
                                                          {149, 155}, {168, 173}, {177, 182}, {195, 199}, {207, 214}}};
  for (const auto& r : ranges) {
    if (n >= r[0] && n <= r[1]) return true;
  }
  return false;
}

bool test_polar_point_group(std::string_view point_group) {
  const std::string p = vx::rt::trim(point_group);
  // The ten polar point groups, with the other axis orders of mm2 and the longer forms of 3m as
  // further texts. The match is exact apart from surrounding blanks.
  for (const char* s : {"1", "2", "m", "mm2", "m2m", "2mm", "4", "4mm", "3", "3m1", "31m", "3m", "6", "6mm"}) {
    if (p == s) return true;
  }
  return false;
}

void write_hkl_permutation_note(const CS::Space_Group& g) {
  // Groups 195 to 206 have Laue class m-3, where hkl, klh and lhk are equivalent; from 207 on the
  // class is m-3m and any order of the indices is. Below 195 nothing is written.
  if (g.Number >= 195 && g.Number <= 206) {
    write_info("");
    write_info("   > h,k,l cyclically permutable !!");
    write_info("");
  } else if (g.Number >= 207) {
    write_info("");
    write_info("   > h,k,l permutable.");
    write_info("");
  }
}

std::string get_MOVE_string() {
  trace_routine_in_debug_mode("get_MOVE_string");
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  // MOVE with sign -1 turns a coordinate x into shift - x. A shift of 1 inverts through the
  // origin, give or take a cell; the groups in the switch need another inversion point. In group
  // 43 an x of 0.10 becomes 0.25 - 0.10 = 0.15.
  std::array<std::string_view, 3> s = {"  1.00", "  1.00", "  1.00"};
  switch (g.Number) {
    case 43: s = {"  0.25", "  0.25", "  1.00"}; break;
    case 80: case 109: case 110: s = {"  1.00", "  0.50", "  1.00"}; break;
    case 98: case 122: s = {"  1.00", "  0.50", "  0.25"}; break;
    case 210: s = {"  0.25", "  0.25", "  0.25"}; break;
    default: break;
  }
  const std::string setting = vx::rt::lower(g.Setting_Choice.view().substr(0, 3));
  // The shifts belong to the standard axes and are reordered along with them: for group 43 "bca"
  // gives 0.25 1.00 0.25 and "cab" gives 1.00 0.25 0.25. Any other setting text keeps the standard
  // order.
  std::array<std::size_t, 3> order = {0, 1, 2};
  if (setting == "bca") order = {1, 2, 0};
  if (setting == "cab") order = {2, 0, 1};
  std::string text = "MOVE   ";
  for (std::size_t k : order) text.append(s[k]);
  return text.append("  -1");
}

void standard_rotation(const vx::rt::M3<int>& r, bool hexagonal_axes, int& index, std::string& symbol,
                       std::string& rotation) {
  int k = 0;
  if (hexagonal_axes) {
    CS::Check_Standard_Rotations(r, 25, 36, k);
  } else {
    CS::Check_Standard_Rotations(r, 1, 24, k);
  }
  // Emptied before the first return, so a rotation that is not found comes back as index 0 with
  // blank texts.
  index = 0;
  symbol.clear();
  rotation.clear();
  if (k == 0) {
    CS::Reset_Symmetry_Error();  // a rotation no table holds gets an empty line of its own
    return;
  }
  // The library marks an improper rotation by a negative number. In hexagonal axes -30 gives base
  // 6 and index 6 + 12 = 18, with the symbol "-6+ ( 0, 0, z)" and the rotation text of 6+ with its
  // signs reversed.
  const bool improper = k < 0;
  const int base = hexagonal_axes ? std::abs(k) - 24 : std::abs(k);
  if (base < 1 || base > (hexagonal_axes ? 12 : 24)) return;
  const Rotation_Entry& e =
      hexagonal_axes ? hexagonal[static_cast<std::size_t>(base - 1)] : cubic[static_cast<std::size_t>(base - 1)];
  index = improper ? base + (hexagonal_axes ? 12 : 24) : base;
  symbol = improper ? e.partner : e.symbol;
  rotation = improper ? reversed_signs(e.rotation) : std::string(e.rotation);
}

void WRITE_SYMM_OP_REDUCED_SET() {
  trace_routine_in_debug_mode("WRITE_SYMM_OP_REDUCED_SET");
  const bool out = Tabrix_Settings::switches.results_output;
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  if (out) {
    write_info("");
    write_info("  -> Reduced set of symmetry operators:");
    write_info("");
    write_info("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
  }
  // Bounded by the array size as well as by the count. Without results output the loop still looks
  // up the rotations but writes nothing.
  for (int i = 1; i <= g.Reduced_Operator_Count && i <= g.Operators.size(); ++i) {
    const CS::Symmetry_Operator& op = g.Operators(i);
    int index = 0;
    std::string symbol, rotation;
    standard_rotation(op.Rotation, g.Hexagonal_Axes, index, symbol, rotation);
    if (!out) continue;
    std::string line = vx::rt::sformat("(i4)", i).append(": (").append(vx::rt::sformat("(i2)", index)).append(") ");
    // Symbol and rotation are fitted to 14 characters, the rotation pushed to the right, so that
    // the columns stay in line when a lookup returns blanks.
    line.append(vx::rt::fit(symbol, 14)).append(" --> ").append(vx::rt::adjustr(vx::rt::fit(rotation, 14))).append(" + {");
    for (int c = 1; c <= 3; ++c) line.append(vx::rt::sformat("(f8.4)", op.Translation(c)));
    write_info(line.append("}"));
  }
  if (out) write_info("");
}

void SPACE_GROUP_INFO() {
  trace_routine_in_debug_mode("SPACE_GROUP_INFO");
  const bool out = Tabrix_Settings::switches.results_output;
  const bool info = requested("SG_INFO"), complete = Tabrix_Value_Requests::value_requests.SG_INFO_full;
  const bool extinctions = requested("SG_EXTI"), subgroups = requested("SG_SUB");
  // The group held so far is dropped first, so that the call below has to set it from the present
  // data instead of keeping an earlier one.
  Tabrix_Space_Group::forget_current_space_group();
  if (!Tabrix_Space_Group::set_current_space_group()) {
    write_info("");
    write_info(" >>> Erroneous space group !!!");
    write_info("");
    return;
  }
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  // A request for subgroups replaces the description, the reduced set, the extinctions and the CIF
  // output; only the operator transfer and the closing block on non-centric groups are common to
  // both branches.
  if (!subgroups) {
    if (info) {
      show_through_sg_out([&](int unit) { CS::Write_Space_Group_Info(g, unit, complete); }, out);
    } else if (!Tabrix_Atom_Lists::control_file_input) {
      write_info("");
      write_info(std::string("          > HM symbol : ").append(vx::rt::fit(g.HM_Symbol.view(), 20)));
      write_info(std::string("                 IT # : ").append(vx::rt::sformat("(i3)", g.Number)));
      // Code 2 means an inversion centre at the origin, 0 one elsewhere, and the remaining case
      // none. Chirality is mentioned only there, because a group with an inversion centre cannot
      // be chiral.
      if (g.Centrosymmetry_Code == 2) {
        write_info("              centric : yes (-1 at origin)");
      } else if (g.Centrosymmetry_Code == 0) {
        write_info("              centric : yes (-1 not at origin)");
      } else {
        write_info("              centric : no");
        write_info(test_chiral_group(g.Number) ? "               chiral : yes" : "               chiral : no");
      }
      write_info(std::string(" general multiplicity : ").append(vx::rt::sformat("(i3)", g.Multiplicity)));
      write_info("");
      write_info("    Enter SG_INFO [ALL] keyword for more details about selected space group.");
      write_info("");
    }
    if (info) WRITE_SYMM_OP_REDUCED_SET();
    if (extinctions) {
      write_hkl_permutation_note(g);
      show_through_sg_out([&](int unit) { ORVL_Reflection_Utilities::Search_Extinctions(g, unit); }, out);
    }
    take_operators(g);
    if (Tabrix_CIF_Output::ACTA_on()) {
      for (const char* b : {"UNIT_CELL_INFO", "SPACE_GROUP", ""}) Tabrix_CIF_Blocks::write_CIF_file(b);
      if (Tabrix_Cell::cell_known) {
        // A volume below 0.1 is taken as not yet calculated, and is worked out before the next CIF
        // block is written.
        if (Tabrix_Cell::current_cell.volume < 0.1f) Tabrix_Cell::volume_calculation("out");
        Tabrix_CIF_Blocks::write_CIF_file("CIF_THMIN,THMAX");
        if (!CD::crystal_data.atoms.empty() && out) Tabrix_Atom_Lists::write_atoms_list();
      }
    }
  } else {
    CS::Space_Group copy;
    // The identity matrix and a zero origin shift keep the setting, so copy describes the same
    // group in a record of its own. The subgroups and their indices are derived from it.
    CS::similar_SG(vx::rt::M3<float>{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}, vx::rt::V3<float>{}, g, copy);
    // Shown whatever the results output switch says, unlike the descriptions in the other branch.
    show_through_sg_out([&](int unit) { CS::Write_Space_Group_Info(copy, unit, true); }, true);
    // Room for every t-subgroup a space group has: the 98 of the m-3m groups are the most.
    constexpr int room = 98;
    vx::rt::Vec<CS::Space_Group> sub(room);
    int count = 0;
    CS::Translationengleiche_Subgroups(copy, sub, count);
    write_info("");
    write_info("   => LIST of Translationengleische Subgroups: ");
    write_info("");
    if (CS::Symmetry_Error) {
      // An incomplete list is no list of the subgroups.
      write_info(std::string("   => No list of the subgroups: ").append(vx::rt::trim(CS::Symmetry_Error_Message.view())));
      count = 0;
    }
    for (int s = 1; s <= count && s <= room; ++s) {
      const CS::Space_Group& h = sub(s);
      std::string line = std::string("   => ").append(vx::rt::fit(h.HM_Symbol.view(), 20))
                             .append(vx::rt::fit(h.Hall_Symbol.view(), 16)).append(" Index: [")
                             .append(vx::rt::sformat("(i2)", h.Multiplicity > 0 ? copy.Multiplicity / h.Multiplicity : 0))
                             .append("]   ->  { ");
      for (int k = 1; k <= h.Reduced_Operator_Count && k <= h.Operator_Texts.size(); ++k) {
        line.append(vx::rt::trim(h.Operator_Texts(k).view()));
        if (k < h.Reduced_Operator_Count) line.append(" : ");
      }
      write_info(line.append(" }    ").append(vx::rt::trim(h.Centrosymmetry_Text.view())));
    }
    // The calculator receives the operators of the current group itself, not those of a listed
    // subgroup.
    take_operators(g);
  }
  // Left out for groups with an inversion centre, which are neither chiral, polar nor
  // enantiomorphic and whose inverse structure is the same structure.
  if (info && g.Centrosymmetry_Code == 1 && out) {
    write_info("");
    write_info(test_chiral_group(g.Number) ? " => Chiral space group:          yes" : " => Chiral space group:          no");
    write_info(test_polar_point_group(g.Point_Group.view()) ? " => Polar space group:           yes"
                                                             : " => Polar space group:           no");
    // Inverting an enantiomorphic group changes the group as well, for example 76 into 78, so the
    // translation parts of the operators must be inverted too. In other groups the space group
    // stays and only the inversion point matters, which get_MOVE_string supplies.
    if (test_enantiomorphic_group(g.Number)) {
      write_info(" => Enantiomorphic space group:  yes");
      write_info(" => Inverse structure in SHELXL: MOVE 1 1 1 -1 and invert translation parts of the s.o.");
    } else {
      write_info(" => Enantiomorphic space group:  no");
      write_info(std::string(" => Inverse structure in SHELXL: ").append(get_MOVE_string()));
    }
  }
}

}  // namespace Tabrix_Space_Group_Report
