// Control-file reader: the atom lines of rigid-body phases and the label tests that give an atom its role.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

namespace {

constexpr double Deg_Per_Rad = Vardex_Constants::Deg_Per_Rad;

// Zero is left out on purpose: a label such as C0 carries no group index and passes as one without
// a digit.
bool is_digit_1_9(char ch) { return ch >= '1' && ch <= '9'; }

// The first value of a free-form integer read of the text: true and the value when the first item (up to a
// blank, comma or slash) is a whole integer, optionally signed.
bool read_free_integer(std::string_view text, long long& value) {
  size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  size_t q = p;
  while (q < text.size() && text[q] != ' ' && text[q] != ',' && text[q] != '/') ++q;
  std::string_view item = text.substr(p, q - p);
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  // A lone sign leaves nothing and is refused. The cap of twelve digits keeps the sum below far
  // inside a long long, and on refusal the caller's value stays as it was.
  if (item.empty() || item.size() > 12) return false;
  long long v = 0;
  for (const char ch : item) {
    if (ch < '0' || ch > '9') return false;
    v = 10 * v + (ch - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The nearest integer of a real, halves away from zero; values beyond any atom kind are held at a bound that
// names no kind.
int nearest_kind(float x) {
  // Checked before rounding, since a large real would not fit the int cast. Smaller values round
  // normally: 2.5 gives 3 and -2.5 gives -3.
  if (std::fabs(x) > 1.0e6f) return x > 0.0f ? 1000000 : -1000000;
  return static_cast<int>(std::lround(x));
}


// Slots 9 to 11 of a group atom from the system it was given in to the one the group keeps (KIND negative).
void convert_group_point(RD::Control_Atom_Record& a, int kind, int deg) {
  auto& v = a.Val;
  const std::optional<std::string_view> code =
      deg >= 1 ? std::optional<std::string_view>("D") : std::optional<std::string_view>();
  // The point is copied first because the results go back into the same three slots.
  const float p1 = v(9), p2 = v(10), p3 = v(11);
  vx::rt::V3<float> xyz{};
  // The two digits of the kind name source and target, with 0 spherical, 1 Cartesian and 2
  // cylindrical. So -21 goes from cylindrical to Cartesian, and -2 (read as 02) from spherical to
  // cylindrical.
  switch (kind) {
    case -21:
      ORVL_Vector_Geometry::Cylindrical_To_Cartesian(p1, p2, p3, xyz, code);
      v(9) = xyz(1), v(10) = xyz(2), v(11) = xyz(3);
      break;
    case -20:
      ORVL_Vector_Geometry::Cylindrical_To_Cartesian(p1, p2, p3, xyz, code);
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(xyz, v(9), v(10), v(11), code);
      break;
    case -12:
      xyz = {p1, p2, p3};
      ORVL_Vector_Geometry::Cartesian_To_Cylindrical(xyz, v(9), v(10), v(11), code);
      break;
    case -10:
      xyz = {p1, p2, p3};
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(xyz, v(9), v(10), v(11), code);
      break;
    case -2:
      ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(p1, p2, p3, xyz, code);
      ORVL_Vector_Geometry::Cartesian_To_Cylindrical(xyz, v(9), v(10), v(11), code);
      break;
    case -1:
      ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(p1, p2, p3, xyz, code);
      v(9) = xyz(1), v(10) = xyz(2), v(11) = xyz(3);
      break;
    default:
      break;
  }
}

// Angles given in radians under a negative DEG are kept in degrees; `kind` is the group's KIND as read.
void radians_to_degrees(RD::Control_Atom_Record& a, int kind, bool first) {
  auto& v = a.Val;
  const auto deg = [&](int slot) { v(slot) = static_cast<float>(static_cast<double>(v(slot)) * Deg_Per_Rad); };
  // The three orientation angles are taken from the first atom of a group only, so a following
  // atom must not have these slots scaled.
  if (first) {
    deg(RD::atom::Rigid_Theta);
    deg(RD::atom::Rigid_Phi);
    deg(RD::atom::Rigid_Chi);
  }
  // A negative kind has been converted by now, so the test follows the target system: spherical
  // points hold angles in slots 10 and 11, cylindrical ones in slot 10 only. Kinds ending in
  // Cartesian have none and fall through.
  if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
    deg(10);
    deg(11);
  } else if (kind == -12 || kind == -2 || kind == 2) {
    deg(10);
  }
}

// Must name the same kinds as the switch in convert_group_point; zero and positive kinds mean the
// point is already in the system it is kept in.
bool is_conversion(int kind) {
  return kind == -21 || kind == -20 || kind == -12 || kind == -10 || kind == -2 || kind == -1;
}

}  // namespace

// True for an empty label as well. The atom reader takes such an atom as free, belonging to no
// group.
bool Label_Has_No_Digit(std::string_view label) {
  const int l = vx::rt::len_trim(label);
  for (int k = 0; k < l; ++k)
    if (is_digit_1_9(label[static_cast<size_t>(k)])) return false;
  return true;
}

// Tells the first atom of a group. The index starts at the second character, or at the third if
// the second is not 1 to 9, and must be a whole number: C1 and Fe1 pass, while C12 gives 12 and
// C1A is no integer, so both fail.
bool Label_Index_Is_One(std::string_view label) {
  const size_t l = static_cast<size_t>(vx::rt::len_trim(label));
  size_t from = 0;
  if (l >= 2 && is_digit_1_9(label[1]))
    from = 1;
  else if (l >= 3 && is_digit_1_9(label[2]))
    from = 2;
  else
    return false;
  long long value = 0;
  return read_free_integer(label.substr(from, l - from), value) && value == 1;
}

// Works in place on the stored atoms and leaves no mark of having run, so a second call on the
// same phase would scale the angles twice. A phase number out of range is ignored.
void Rigid_Body_Angles_To_Radians(int phase) {
  if (phase < 1 || phase > RD::Phase_Count()) return;
  const int f = RD::Atom_Offset(phase);
  // Held to the rows left in the atom table after this phase's offset.
  const int n = std::min(RD::Phase(phase).Nat, D::NATS - f);
  const auto rad = [](RD::Control_Atom_Record& a, int slot) {
    a.Val(slot) = static_cast<float>(static_cast<double>(a.Val(slot)) * Vardex_Constants::Rad_Per_Deg);
  };
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(f + i);
    // Free atoms carry 0 here, as do groups read with DEG 0; their slots are left alone.
    if (a.Vek <= 0) continue;
    if (Label_Index_Is_One(a.Atom.view())) {
      rad(a, RD::atom::Rigid_Theta);
      rad(a, RD::atom::Rigid_Phi);
      rad(a, RD::atom::Rigid_Chi);
    }
    // Relies on the reader having folded negative kinds to 0, 1 or 2; a kind still negative would
    // match neither test and keep its angles in degrees.
    if (a.Mag == 0 || a.Mag == 3 || a.Mag == 2) rad(a, RD::atom::Rigid_The);
    if (a.Mag == 0 || a.Mag == 3) rad(a, RD::atom::Rigid_Phi11);
  }
}

namespace detail {

// Reads each atom's lines in file order, the label deciding how many follow and what they hold.
// Returns false at the first failure, leaving the atoms read so far in the table with their kinds
// not yet folded.
bool Read_Rigid_Body_Atoms(int ph, int r0, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // Table row of the latest first atom, 0 until one is met. A free atom in between does not reset
  // it, so later group atoms still attach to that group.
  int first_row = 0;
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    auto& v = a.Val;
    auto& c = a.Code;
    a.N_t = 0;
    Line line;
    if (!read_data_line_kept(line, "64ffffffffi", a.Atom, a.Typ, v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8),
                             a.Spc))
      return false;
    const int hash = vx::rt::index(line.view(), "#");
    // The position counts from 1, hence the minus one; the kept comment includes the # itself.
    if (hash > 0) a.Comment = line.view().substr(static_cast<size_t>(hash - 1));
    const bool free_atom = Label_Has_No_Digit(a.Atom.view());
    const bool first = !free_atom && Label_Index_Is_One(a.Atom.view());
    float unused1 = 0.0f, unused2 = 0.0f, unused3 = 0.0f, unused4 = 0.0f, unused5 = 0.0f;
    if (free_atom) {
      // For a free atom this value slot carries the atom type, as a real, and decides which extra
      // lines come next.
      a.N_t = nearest_kind(v(RD::atom::Rigid_P6));
      if (!read_data_line("ffffff", c(1), c(2), c(3), c(4), c(5), unused1)) return false;
      a.Vek = 0;
      a.Mag = 0;
      check_atom_values(phase, a);
      if (a.N_t == 2 && !Read_Beta_Lines(a)) return false;
      // The order of these reads is the order of the lines in the file. Type 5 takes beta lines
      // after its form factors, while -5 takes none.
      if (a.N_t == 4 || a.N_t == 5 || a.N_t == -4 || a.N_t == -5) {
        if (!Read_Form_Factor_Lines(a)) return false;
        if (a.Typ.view() == "SASH" && !Read_Sash_Lines(a)) return false;
        if (a.N_t == 5 && !Read_Beta_Lines(a)) return false;
      }
      continue;
    }
    if (first) {
      if (!read_data_line("ffffffff", c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8))) return false;
      if (!read_data_line("ffffffffii", v(9), v(10), v(11), v(12), v(13), v(14), v(15), v(16), a.Vek, a.Mag))
        return false;
      // Only the sign and whether DEG reaches 1 matter; a bound keeps its absolute value an integer.
      if (a.Vek < -1000000) a.Vek = -1000000;
      first_row = r0 + i;
      if (!read_data_line("fffffff", c(9), c(10), c(11), c(12), c(13), c(14), c(15))) return false;
    } else {
      if (first_row == 0) {
        set_error(100, {" => The atom " + a.Atom.trimmed() + " of phase " + i0(ph) +
                            " comes before the first atom of its group",
                        " Atoms in a group must follow their first atom"});
        return false;
      }
      // DEG and KIND stand only on the first atom's line, so the others copy them, still with
      // their signs as read.
      a.Vek = RD::Atoms(first_row).Vek;
      a.Mag = RD::Atoms(first_row).Mag;
      if (!read_data_line("ffffffff", c(1), c(2), c(3), c(4), c(5), unused1, unused2, unused3)) return false;
      // Only the point in slots 9 to 11 is kept; the remaining items of the line are read and
      // dropped.
      if (!read_data_line("ffffffff", v(9), v(10), v(11), unused1, unused2, unused3, unused4, unused5)) return false;
      if (!read_data_line("fffffff", c(9), c(10), c(11), unused1, unused2, unused3, unused4)) return false;
    }
    check_atom_values(phase, a);
    // Conversion comes before the change to degrees because with a negative DEG it works in
    // radians. With KIND -12, DEG -1 and the point (0, 1, 2), it gives radius 1, angle 1.5708 and
    // height 2, and the next step turns the angle into 90.
    if (is_conversion(a.Mag)) convert_group_point(a, a.Mag, a.Vek);
    if (a.Vek < 0) radians_to_degrees(a, a.Mag, first);
  }
  // A separate pass, since later atoms copy DEG and KIND from their first atom: folding the signs
  // in the loop above would hide from them that their points still need converting.
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    a.Vek = std::abs(a.Vek);
    if (a.Mag == -21 || a.Mag == -1)
      a.Mag = 1;
    else if (a.Mag == -20 || a.Mag == -10)
      a.Mag = 0;
    else if (a.Mag == -12 || a.Mag == -2)
      a.Mag = 2;
  }
  return true;
}

// Names belong to the phase but values and codes to the pattern, so reading another pattern of the
// same phase overwrites the names.
bool Read_Tls_Lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  const int n = phase.Furth;
  // The slots after the fixed ones hold the phase table to its end: a count past it would write beyond.
  if (n < 0 || n > Vardex_Dimensions::MPAR - RD::slot::Last_Fixed) {
    set_error(100, {" => Furth of phase " + i0(ph) + ": " + i0(n) + " TLS parameters",
                    " Dimension out of range with TLS option"});
    return false;
  }
  if (!phase.Slot_Names.allocated() || phase.Slot_Names.ubound() != n) phase.Slot_Names.allocate(n);
  for (int k = 1; k <= n; ++k) {
    vx::rt::Text<9> name;
    const int s = RD::slot::Last_Fixed + k;
    if (!read_data_line("9ff", name, pp.Val(s), pp.Code(s))) return false;
    phase.Slot_Names(k) = name.view();
  }
  // Set only after every line was read; with a count of 0 it is just the last fixed slot.
  phase.Last_Fixed_Slot = RD::slot::Last_Fixed + n;
  return true;
}

}  // namespace detail

}  // namespace Vardex_Control_Reader
