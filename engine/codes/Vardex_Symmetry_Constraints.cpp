/*
 * Turns the requests in a phase's name and command lines into refinement codes. The requests are
 * first gathered in a Commands record, while DLIM limits and SAME parameter numbers take effect as
 * the lines are read. The cell codes follow, then, for certain Jbt values, the atom codes, where
 * the site routines tie or zero what symmetry demands. A code is ten times a parameter number plus
 * a multiplier, and new numbers come from the shared counter RD::Run.Maximum_Lcode, so the order
 * of the steps decides which number a parameter gets.
 */
#include "codes/Vardex_Symmetry_Constraints.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "codes/Vardex_Site_Constraints.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Symmetry_Constraints {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace SC = Vardex_Site_Constraints;
namespace A = Vardex_Run_Data::atom;

// The warning in add_label spells this limit out as text, so both have to change together.
constexpr int List_Capacity = 48;
// The values index List_Names and the five-element vary and fix arrays of Commands, so the order
// must stay the same in all of them.
enum List { L_xyz = 0, L_x, L_y, L_z, L_b };
const char* const List_Names[5] = {"xyz", "x", "y", "z", "b"};

// Labels are stored without padding, and has() trims the atom's name before it compares, so "Fe1"
// matches a blank-filled field. A label listed twice does no harm. The warned flag limits the
// overflow message to one per list.
struct Label_List {
  std::vector<std::string> labels;
  bool warned = false;
  bool has(const vx::rt::Text<6>& label) const {
    const std::string l = label.trimmed();
    return std::find(labels.begin(), labels.end(), l) != labels.end();
  }
};

// What the name and command lines of one phase ask for.
struct Commands {
  // These flags apply to the whole phase; the label lists below pick out single atoms. When both a
  // vary and a fix flag are set, fix wins because it is applied later.
  bool vary_xyz = false, vary_moments = false, vary_b = false, vary_cell = false;
  bool fix_xyz = false, fix_moments = false, fix_b = false, fix_cell = false;
  float xyz_multiplier = 0.0f, moment_multiplier = 0.0f;
  std::array<Label_List, 5> vary, fix;
  std::vector<std::string> fix_species;  // 4 characters each
  std::vector<std::string> same;         // words of 12 characters: species, value, ...
  // Entry k belongs to the k-th species and value pair of same, so the pair that starts at word
  // index p uses same_numbers[p / 2].
  std::vector<int> same_numbers;
};

// Columns count from 1 and 0 means not found, also when the search starts past the end. The result
// is a column of the whole text, not of the part searched: with from = 6 and a hit at the third
// character of the rest, it returns 8.
int pos_of(std::string_view text, std::string_view key, int from = 1) {
  if (from < 1) from = 1;
  if (from > static_cast<int>(text.size())) return 0;
  const int k = vx::rt::index(text.substr(static_cast<size_t>(from - 1)), key);
  return k == 0 ? 0 : from - 1 + k;
}

// Columns outside the text read as a blank, so callers can look one past a keyword at the end of a
// line.
char char_at(std::string_view text, int p) {
  return p >= 1 && p <= static_cast<int>(text.size()) ? text[static_cast<size_t>(p - 1)] : ' ';
}

std::string_view tail_from(std::string_view text, int p) {
  if (p < 1) p = 1;
  if (p > static_cast<int>(text.size())) return {};
  return text.substr(static_cast<size_t>(p - 1));
}

// The multiplier after a keyword and the one character that follows it; 1.0 when it does not read.
float multiplier_after(std::string_view text, int keyword_pos, int keyword_length) {
  // In "VARY xyz 0.5" the keyword starts at column 6, so reading begins at column 6 + 3 + 1 = 10,
  // on the number. The finite test keeps a NaN or infinity out of the codes.
  float m = 0.0f;
  if (!vx::rt::read_list_from(tail_from(text, keyword_pos + keyword_length + 1), m).ok() || !std::isfinite(m))
    return 1.0f;
  return m;
}

void add_label(Label_List& list, const std::string& label, const char* verb, int which) {
  if (label.empty()) return;
  if (static_cast<int>(list.labels.size()) >= List_Capacity) {
    if (!list.warned)
      FE::Write_Line(std::string(" => W A R N I N G: more than 48 labels in the ") + verb + " " + List_Names[which] +
                     " list, the others skipped!");
    list.warned = true;
    return;
  }
  list.labels.push_back(label);
}

// Labels after "xyz_", "x_", "y_", " z_" and "b_": at most 6 characters, ending before the first blank.
void collect_labels(std::string_view line, std::array<Label_List, 5>& lists, const char* verb) {
  // The blank in " z_" keeps the end of "xyz_Fe1" from being taken for a z item as well. The other
  // keys cannot match inside "xyz_".
  static const std::array<std::pair<const char*, List>, 5> keys = {
      {{"xyz_", L_xyz}, {"x_", L_x}, {"y_", L_y}, {" z_", L_z}, {"b_", L_b}}};
  for (const auto& [key, which] : keys) {
    const int len = static_cast<int>(std::string_view(key).size());
    for (int p = pos_of(line, key); p > 0; p = pos_of(line, key, p + 1)) {
      std::string label;
      for (int q = p + len; q <= static_cast<int>(line.size()) && line[static_cast<size_t>(q - 1)] != ' '; ++q)
        label += line[static_cast<size_t>(q - 1)];
      // Atom names hold six characters, so a longer label could never match one unless it is cut
      // to the same length.
      if (label.size() > 6) label.resize(6);
      add_label(lists[which], label, verb, which);
    }
  }
}

// A keyword that is not the start of a label item (not followed by "_").
int free_keyword(std::string_view line, std::string_view key) {
  const int p = pos_of(line, key);
  if (p == 0 || char_at(line, p + static_cast<int>(key.size())) == '_') return 0;
  return p;
}

void read_name_items(const vx::rt::Text<164>& name_text, Commands& c) {
  const std::string_view name = name_text.view();
  const int h = pos_of(name, "VARY"), f = pos_of(name, "FIX");
  if (h > 0) {
    std::string_view part;
    // The VARY part stops where FIX begins, so that items to be fixed are not also read as items
    // to vary.
    if (f == 0) part = tail_from(name, h);
    else if (f > h) part = name.substr(static_cast<size_t>(h - 1), static_cast<size_t>(f - h));
    if (!part.empty()) {
      // Positions found in part are shifted back to columns of the whole name. In "NaCl VARY xyz
      // 0.5", VARY is at 6 and xyz at 6 within the part, which gives column 5 + 6 = 11, and the
      // multiplier is read from column 15.
      const int offset = h - 1;
      if (int u = pos_of(part, "xyz"); u > 0) {
        c.vary_xyz = true;
        c.xyz_multiplier = multiplier_after(name, offset + u, 3);
      }
      if (int u = pos_of(part, "mxmymz"); u > 0) {
        c.vary_moments = true;
        c.moment_multiplier = multiplier_after(name, offset + u, 6);
      }
      if (pos_of(part, "b") > 0) c.vary_b = true;
      if (pos_of(part, "cell") > 0) c.vary_cell = true;
    }
  }
  if (f > 0) {
    const std::string_view part = tail_from(name, f);
    if (pos_of(part, "xyz") > 0) c.fix_xyz = true;
    if (pos_of(part, "mxmymz") > 0) c.fix_moments = true;
    if (pos_of(part, "b") > 0) c.fix_b = true;
    if (pos_of(part, "cell") > 0) c.fix_cell = true;
  }
}

// Word starts of the blank-separated words of a line from column `from` on.
std::vector<int> word_starts(std::string_view line, int from) {
  std::vector<int> starts;
  for (int p = from; p <= static_cast<int>(line.size()); ++p)
    if (line[static_cast<size_t>(p - 1)] != ' ' && (p == from || line[static_cast<size_t>(p - 2)] == ' '))
      starts.push_back(p);
  return starts;
}

// Runs after read_name_items on the same record: flags add up, and a multiplier given here
// replaces the one from the name. The first four characters after left adjustment choose the kind
// of line, so "FIX_" and "FIX " are different commands.
void read_command_lines(int phase, Commands& c) {
  RD::Phase_Record& ph = RD::Phase(phase);
  const int n = std::clamp(ph.N_Commands, 0, RD::N_COMMANDS);
  for (int i = 1; i <= n; ++i) {
    const std::string line = vx::rt::adjustl(ph.Commands(i).view());
    const std::string key = line.substr(0, 4);
    if (key == "DLIM") {
      // The limit is set at once and is not kept in Commands. One line can hold several DLIM
      // items, and the loop applies the later ones in turn.
      detail::Apply_Dlim(phase, tail_from(line, 6));
      for (int p = pos_of(line, "DLIM", 6); p > 0; p = pos_of(line, "DLIM", p + 5))
        detail::Apply_Dlim(phase, tail_from(line, p + 5));
    } else if (key == "VARY") {
      if (int u = free_keyword(line, "xyz"); u > 0) {
        c.vary_xyz = true;
        c.xyz_multiplier = multiplier_after(line, u, 3);
      }
      if (int u = free_keyword(line, "mxmymz"); u > 0) {
        c.vary_moments = true;
        c.moment_multiplier = multiplier_after(line, u, 6);
      }
      if (free_keyword(line, "b") > 0) c.vary_b = true;
      if (pos_of(line, "cell") > 0) c.vary_cell = true;
      collect_labels(line, c.vary, "VARY");
    } else if (key == "FIX_") {
      vx::rt::FVec<vx::rt::Text<4>, 10> words{};
      int count = 0;
      ORVL_Text_Tools::Split_Words(tail_from(line, 8), words, count);
      // The list is emptied first, so a later FIX_ line replaces the species of an earlier one
      // instead of adding to them.
      c.fix_species.clear();
      for (int w = 1; w <= std::min(count, 10); ++w) c.fix_species.push_back(std::string(words(w).view()));
    } else if (key == "SAME") {
      vx::rt::FVec<vx::rt::Text<12>, 20> words{};
      int count = 0;
      ORVL_Text_Tools::Split_Words(tail_from(line, 10), words, count);
      count = std::min(count, 20);
      c.same.clear();
      for (int w = 1; w <= count; ++w) c.same.push_back(std::string(words(w).view()));
      c.same_numbers.clear();
      // One number is reserved per complete pair, before any cell or atom code asks for one. With
      // Maximum_Lcode at 7 and four words, the pairs get 8 and 9 and the counter moves to 9; an
      // odd last word gets none.
      for (int k = 1; k <= count / 2; ++k) c.same_numbers.push_back(RD::Run.Maximum_Lcode + k);
      RD::Run.Maximum_Lcode += count / 2;
      // A rewritten control file holds the values without their sign; only the leading sign of each value word
      // goes, so a species such as O-2 keeps its own.
      vx::rt::Text<132>& stored = ph.Commands(i);
      // The words were split from the left-adjusted line, but the edit is made in the stored one,
      // so the start column moves by the leading blanks: with two of them, column 10 becomes 12.
      // The signed words are already copied to c.same, where constrain_atoms still needs the
      // minus. The key has matched, so a nonblank character exists.
      const int shift = static_cast<int>(stored.view().find_first_not_of(' '));
      const std::vector<int> starts = word_starts(stored.view(), shift + 10);
      for (size_t w = 1; w < starts.size() && static_cast<int>(w) < count; w += 2)
        if (stored(starts[w]) == '-') stored(starts[w]) = ' ';
    } else if (key == "FIX ") {
      if (free_keyword(line, "xyz") > 0) c.fix_xyz = true;
      if (free_keyword(line, "b") > 0) c.fix_b = true;
      if (pos_of(line, "cell") > 0) c.fix_cell = true;
      collect_labels(line, c.fix, "FIX");
    }
  }
}

// The sign is ignored, so 81 and -81 both carry number 8, while 1.0 or 0.5 is a bare multiplier
// still without a number.
bool has_number(float code) { return std::fabs(code) >= 10.0f; }

// Each call uses up a number: with the counter at 7 it becomes 8 and the code returned is 81,
// number 8 with multiplier 1.
float new_number_code() {
  ++RD::Run.Maximum_Lcode;
  return 10.0f * static_cast<float>(RD::Run.Maximum_Lcode) + 1.0f;
}

// The cell codes of every pattern follow the Laue class of the phase.
void constrain_cell_codes(int phase, const Commands& cmd) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  for (int j = 1; j <= RD::Pattern_Count(); ++j) {
    auto& code = RD::Phase_Pattern(phase, j).Code;
    auto c = [&code](int k) -> float& { return code(5 + k); };  // c(1) .. c(6): slots 6 to 11
    if (cmd.vary_cell)
      for (int k = 1; k <= 6; ++k)
        if (std::fabs(c(k)) < 0.001f) c(k) = 1.0f;
    if (cmd.fix_cell)
      for (int k = 1; k <= 6; ++k) c(k) = 0.0f;
    // This has to come before the switch, which copies c(1) into the tied slots: a bare 1.0 copied
    // there would not share a parameter. As it sits inside the pattern loop, a code numbered here
    // gets a different number in each pattern.
    if (!has_number(c(1)) && std::fabs(c(1)) >= 0.01f) c(1) = new_number_code();
    switch (ph.Laue) {
      case 2: {
        const auto& choice = ph.SpG.Setting_Choice;
        // A leading minus in the setting choice is skipped to reach the axis letter. Only the
        // angle belonging to that axis keeps its code; for b that is c(5), and c(4) and c(6)
        // become 0.
        const char axis = choice(1) == '-' ? choice(2) : choice(1);
        if (axis == 'b') c(4) = c(6) = 0.0f;
        if (axis == 'c') c(4) = c(5) = 0.0f;
        if (axis == 'a') c(5) = c(6) = 0.0f;
        break;
      }
      case 3:
        c(4) = c(5) = c(6) = 0.0f;
        break;
      case 4:
      case 5:
        c(2) = c(1);
        c(4) = c(5) = c(6) = 0.0f;
        break;
      case 6:
      case 7:
        // The three angles are equal but free here, so they need a shared number of their own,
        // apart from the one of the lengths.
        if (!has_number(c(4)) && std::fabs(c(4)) >= 0.01f) c(4) = new_number_code();
        c(2) = c(3) = c(1);
        c(5) = c(6) = c(4);
        break;
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
        c(2) = c(1);
        // The sixth slot follows the first instead of being zeroed, unlike in the tetragonal
        // classes above; the third stays independent.
        c(6) = c(1);
        c(4) = c(5) = 0.0f;
        break;
      case 13:
      case 14:
        c(2) = c(3) = c(1);
        c(4) = c(5) = c(6) = 0.0f;
        break;
      default:
        break;
    }
  }
}

bool anisotropic(int n_t) { return std::abs(n_t) == 2 || std::abs(n_t) == 5; }

// Codes that are already set are left alone. The six betas get different numbers here, and
// get_atombet_ctr later ties or clears those the site does not leave free.
void give_numbers_to_unrefined_b(RD::Control_Atom_Record& a) {
  if (anisotropic(a.N_t)) {
    for (int s = A::Beta_First; s <= A::Beta_Last; ++s)
      if (std::fabs(a.Code(s)) < 0.001f) a.Code(s) = new_number_code();
  } else if (std::fabs(a.Code(A::Biso)) < 0.001f) {
    a.Code(A::Biso) = new_number_code();
  }
}

void fix_b(RD::Control_Atom_Record& a) {
  if (anisotropic(a.N_t)) {
    for (int s = A::Beta_First; s <= A::Beta_Last; ++s) a.Code(s) = 0.0f;
  } else {
    a.Code(A::Biso) = 0.0f;
  }
}

vx::rt::V3<float> position(const RD::Control_Atom_Record& a) {
  return vx::rt::V3<float>{a.Val(A::X), a.Val(A::Y), a.Val(A::Z)};
}

void constrain_atoms(int phase, const Commands& cmd) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Both clamps keep offset + nat within D::NATS, so the loop cannot run past the atom table
  // whatever counts the phase holds.
  const int offset = std::min(RD::Atom_Offset(phase), D::NATS);
  const int nat = std::clamp(ph.Nat, 0, D::NATS - offset);
  for (int k = offset + 1; k <= offset + nat; ++k) {
    RD::Control_Atom_Record& a = RD::Atoms(k);
    if (a.N_t == -2 || a.N_t == -5) {
      // A negative type asks for the betas to be started from Biso. Making it positive means the
      // conversion happens once, and it must come before the search for a shared site, which
      // compares types. Biso and its code are then zeroed so that the betas alone carry the
      // displacement.
      a.N_t = -a.N_t;
      vx::rt::FVec<float, 6> betas{}, codes{};
      Biso_To_Betas(phase, a.Val(A::Biso), a.Code(A::Biso), betas, codes);
      for (int i = 1; i <= 6; ++i) {
        a.Val(A::Beta_First - 1 + i) = betas(i);
        a.Code(A::Beta_First - 1 + i) = codes(i);
      }
      a.Val(A::Biso) = 0.0f;
      a.Code(A::Biso) = 0.0f;
    }
    if (cmd.vary_b) give_numbers_to_unrefined_b(a);
    if (cmd.vary[L_b].has(a.Atom)) give_numbers_to_unrefined_b(a);

    // An atom on the site of an earlier one refines with it through its codes, but keeps the coordinates its file
    // gives: a disordered pair refined apart differs by less than the site tolerance, and a file rewritten with the
    // earlier atom's coordinates in its place would lose them.
    bool shares_site = false;
    // Earlier atoms have their final codes by now, so copying them shares the parameter numbers.
    // The nearest earlier match is taken, and it must have the same N_t. The rest of the loop is
    // then skipped, so VARY, FIX and SAME requests reach such an atom only through the atom it
    // follows.
    for (int i = k - 1; i >= offset + 1; --i) {
      const RD::Control_Atom_Record& o = RD::Atoms(i);
      if (o.N_t != a.N_t || !orvl_math_general::equal_vector_r(position(a), position(o), 3)) continue;
      for (int s = A::X; s <= A::Z; ++s) a.Code(s) = o.Code(s);
      if (anisotropic(o.N_t)) {
        for (int s = A::Beta_First; s <= A::Beta_Last; ++s) a.Code(s) = o.Code(s);
      } else {
        a.Code(A::Biso) = o.Code(A::Biso);
      }
      shares_site = true;
      break;
    }
    if (shares_site) continue;

    const vx::rt::V3<float> x = position(a);
    const SC::Stabilizer stabilizer = SC::Site_Stabilizer_Of(x, ph.SpG);
    // Only a code near zero is replaced, so codes from the control file stay, and the label lists
    // come before the phase-wide request: an atom named in an xyz_ item keeps 1.0 even when the
    // phase asks for 0.5.
    auto vary_position = [&a](int s, float m) {
      if (std::fabs(a.Code(s)) < 0.001f) a.Code(s) = m;
    };
    if (cmd.vary[L_xyz].has(a.Atom))
      for (int s = A::X; s <= A::Z; ++s) vary_position(s, 1.0f);
    if (cmd.vary[L_x].has(a.Atom)) vary_position(A::X, 1.0f);
    if (cmd.vary[L_y].has(a.Atom)) vary_position(A::Y, 1.0f);
    if (cmd.vary[L_z].has(a.Atom)) vary_position(A::Z, 1.0f);
    if (cmd.vary_xyz)
      for (int s = A::X; s <= A::Z; ++s) vary_position(s, cmd.xyz_multiplier);

    const std::string typ(a.Typ.view());
    // This clears the atom's whole code array, not just the position. SAME comes after it and can
    // still give the Biso of a fixed species a number.
    if (std::find(cmd.fix_species.begin(), cmd.fix_species.end(), typ) != cmd.fix_species.end()) a.Code.fill(0.0f);
    for (size_t p = 0; p + 1 < cmd.same.size(); p += 2) {
      if (cmd.same[p].substr(0, 4) != typ) continue;
      float value = 0.0f;
      // A negative value in the SAME line is an order to set Biso: -0.5 stores 0.5. A positive or
      // unreadable value leaves Biso as it is, and in both cases the code is tied to the shared
      // number.
      if (vx::rt::read_list_from(cmd.same[p + 1], value).ok() && std::isfinite(value) && value < 0.0f)
        a.Val(A::Biso) = std::fabs(value);
      a.Code(A::Biso) = 10.0f * static_cast<float>(cmd.same_numbers[p / 2]) + 1.0f;
      break;
    }
    // The fixes follow every vary and SAME step, so they override them, and precede the site
    // routines, so that a zeroed code is not given a number first.
    if (cmd.fix[L_xyz].has(a.Atom))
      for (int s = A::X; s <= A::Z; ++s) a.Code(s) = 0.0f;
    if (cmd.fix[L_x].has(a.Atom)) a.Code(A::X) = 0.0f;
    if (cmd.fix[L_y].has(a.Atom)) a.Code(A::Y) = 0.0f;
    if (cmd.fix[L_z].has(a.Atom)) a.Code(A::Z) = 0.0f;
    if (cmd.fix[L_b].has(a.Atom)) fix_b(a);
    if (cmd.fix_xyz)
      for (int s = A::X; s <= A::Z; ++s) a.Code(s) = 0.0f;
    if (cmd.fix_moments)
      for (int s = A::Rx; s <= A::Rz; ++s) a.Code(s) = 0.0f;
    if (cmd.fix_b) {
      // fix_b leaves the Biso code of an anisotropic atom untouched, so it is cleared here
      // separately.
      a.Code(A::Biso) = 0.0f;
      if (anisotropic(a.N_t)) fix_b(a);
    }

    vx::rt::V3<float> pc{a.Code(A::X), a.Code(A::Y), a.Code(A::Z)};
    // Bare multipliers left by the vary steps get their numbers here, and the counter is passed by
    // reference so that the next atom continues from it. The stabilizer found above serves both
    // this call and the beta call.
    SC::Get_atompos_ctr(x, ph.SpG, RD::Run.Maximum_Lcode, pc, &stabilizer);
    for (int s = A::X; s <= A::Z; ++s) a.Code(s) = pc(s);
    if (anisotropic(a.N_t)) {
      vx::rt::FVec<float, 6> betas{}, codes{};
      for (int i = 1; i <= 6; ++i) {
        betas(i) = a.Val(A::Beta_First - 1 + i);
        codes(i) = a.Code(A::Beta_First - 1 + i);
      }
      SC::get_atombet_ctr(x, betas, ph.SpG, RD::Run.Maximum_Lcode, codes, &stabilizer);
      for (int i = 1; i <= 6; ++i) {
        // Values are written back along with the codes, since the site relations can change the
        // betas themselves.
        a.Val(A::Beta_First - 1 + i) = betas(i);
        a.Code(A::Beta_First - 1 + i) = codes(i);
      }
    }
  }
}

}  // namespace

namespace detail {

void Apply_Dlim(int phase, std::string_view text) {
  int npat = 0;
  float dlim = 0.0f;
  const vx::rt::IoStatus st = vx::rt::read_list_from(text, npat, dlim);
  vx::rt::Text<132> line;
  // The values are printed before they are checked, so a rejected item shows what was read just
  // ahead of its warning.
  vx::rt::write_to(line, "(a,i3,f8.3)", " Values of n_pat and dlim: ", npat, dlim);
  FE::Write_Line(line);
  // A pattern number outside the run cannot be given a limit.
  if (!st.ok() || npat < 1 || npat > RD::Pattern_Count()) {
    FE::Write_Line(" => W A R N I N G: Dlim not applied!");
    return;
  }
  RD::Phase_Pattern(phase, npat).DLIM = dlim;
}

}  // namespace detail

void Biso_To_Betas(int phase, float biso, float biso_code, vx::rt::FVec<float, 6>& betas,
                   vx::rt::FVec<float, 6>& codes) {
  const auto& gr = RD::Phase(phase).Cell->GR;
  // The index pairs give the order 11, 22, 33, 12, 13, 23. With Biso 0.8 and GR(1,1) = 0.01, the
  // first beta is 0.25 * 0.8 * 0.01 = 0.002.
  constexpr int pi[6] = {1, 2, 3, 1, 1, 2};
  constexpr int pj[6] = {1, 2, 3, 2, 3, 3};
  for (int i = 1; i <= 6; ++i) betas(i) = 0.25f * biso * gr(pi[i - 1], pj[i - 1]);
  if (std::fabs(biso_code) > 1.0e-5f) {
    // The first beta inherits the code of Biso, number included, and the other five get a bare
    // multiplier: a Biso code of 81 gives 81, 1, 1, 1, 1, 1.
    codes = vx::rt::FVec<float, 6>{biso_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  } else {
    codes.fill(0.0f);
  }
}

// A phase number out of range is ignored. The name is read before the command lines so that the
// latter can replace its multipliers, and both come before any code is changed.
void Constrain_Phase_Codes(int phase) {
  if (phase < 1 || phase > RD::Phase_Count()) return;
  Commands cmd;
  read_name_items(RD::Phase(phase).Name, cmd);
  read_command_lines(phase, cmd);
  constrain_cell_codes(phase, cmd);
  const int jbt = RD::Phase(phase).Jbt;
  if (jbt == 0 || std::abs(jbt) == 6 || std::abs(jbt) == 10) constrain_atoms(phase, cmd);
}

}  // namespace Vardex_Symmetry_Constraints
