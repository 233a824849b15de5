// Control-file reader: the atom block of a phase (plain atom lines, cell transformation, CONN symbols) and its restraint lines.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

namespace detail {

void warn(std::string_view prefix, const RD::Control_Atom_Record& atom, std::string_view suffix) {
  FE::Write_Line(std::string(prefix) + std::string(atom.Atom.view()) + std::string(suffix));
}

void check_atom_values(const RD::Phase_Record& phase, const RD::Control_Atom_Record& atom) {
  if (phase.Layer_Axis == 0) {
    for (int i = RD::atom::X; i <= RD::atom::Z; ++i)
      if (std::fabs(atom.Val(i)) > 1.2f) warn(" Warning!!, Fractional coordidate of atom ", atom, " exceeds 1.2!");
  }
  if (atom.Val(RD::atom::Biso) < -1.0f)
    warn(" Warning!!, Isotropic temperature factor of atom ", atom, " is strongly negative !");
  if (atom.Val(RD::atom::Occ) < 0.0f) warn(" Warning!!, Occupation factor of atom ", atom, " is negative !");
}

void Check_Betas(const RD::Control_Atom_Record& atom) {
  for (int i = RD::atom::Beta_First; i <= RD::atom::Beta_Last; ++i)
    if (std::fabs(atom.Val(i)) > 0.5f) warn(" Warning!!, Some anisotropic Beta of atom ", atom, " exceeds 0.5!");
}

bool Read_Beta_Lines(RD::Control_Atom_Record& a) {
  auto& v = a.Val;
  auto& c = a.Code;
  if (!read_data_line("ffffff", v(RD::atom::Beta11), v(RD::atom::Beta22), v(RD::atom::Beta33), v(RD::atom::Beta12),
                      v(RD::atom::Beta13), v(RD::atom::Beta23)))
    return false;
  Check_Betas(a);
  return read_data_line("ffffff", c(RD::atom::Beta11), c(RD::atom::Beta22), c(RD::atom::Beta33), c(RD::atom::Beta12),
                        c(RD::atom::Beta13), c(RD::atom::Beta23));
}

void Keep_Comment(const Line& line, RD::Control_Atom_Record& a) {
  const int hash = vx::rt::index(line.view(), "#");
  if (hash > 0) a.Comment = line.view().substr(static_cast<size_t>(hash - 1));
}

}  // namespace detail

namespace {


// Atoms of the phases before ph: the rows of ph follow them in the shared table. Summed wide so
// that absurd counts are refused by the range check instead of wrapping round.
long long row_offset(int ph) {
  long long r0 = 0;
  for (int p = 1; p < ph && p <= D::NPHT; ++p) r0 += RD::Phase(p).Nat;
  return r0;
}


// The plain atom lines of phase ph into rows r0+1 .. r0+n.
bool read_plain_atoms(int ph, int r0, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    auto& v = a.Val;
    auto& c = a.Code;
    Line line;
    if (!read_data_line_kept(line, "64fffffiiii", a.Atom, a.Typ, v(RD::atom::X), v(RD::atom::Y), v(RD::atom::Z),
                             v(RD::atom::Biso), v(RD::atom::Occ), a.In, a.Fin, a.N_t, a.Spc))
      return false;
    const int hash = vx::rt::index(line.view(), "#");
    if (hash > 0) a.Comment = line.view().substr(static_cast<size_t>(hash - 1));
    check_atom_values(phase, a);
    if (!read_data_line("fffff", c(RD::atom::X), c(RD::atom::Y), c(RD::atom::Z), c(RD::atom::Biso), c(RD::atom::Occ)))
      return false;
    if (a.N_t == 2 && !Read_Beta_Lines(a)) return false;
    if (a.N_t == 4 || a.N_t == 5 || a.N_t == -4 || a.N_t == -5) {
      if (!Read_Form_Factor_Lines(a)) return false;
      if (a.Typ.view() == "SASH" && !Read_Sash_Lines(a)) return false;
      if (a.N_t == 5 && !Read_Beta_Lines(a)) return false;
    }
    // Profile matching refines no atom parameter, whatever the code lines say.
    if (std::abs(phase.Jbt) == 2 || std::abs(phase.Jbt) == 3) c.fill(0.0f);
  }
  return true;
}

// Character k of the comment, a blank beyond its end.
char comment_char(const vx::rt::Text<80>& t, int k) { return (k >= 1 && k <= 80) ? t(k) : ' '; }

void put_char(vx::rt::Text<80>& t, int k, char ch) {
  if (k >= 1 && k <= 80) t(k) = ch;
}

char to_upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }
char to_lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }
bool is_sign(char ch) { return ch == '+' || ch == '-'; }

// The two species symbols after CONN get their chemical case, and a charge right after a symbol
// is blanked, so that model export files can take the symbols as they stand.
void rewrite_conn(vx::rt::Text<80>& comment) {
  const int q = vx::rt::index(TT::Upper_Case_Copy(comment.view()), "CONN");
  if (q == 0) return;
  const int l = vx::rt::len_trim(comment.view());
  int p = q + 3;
  int count = 0;
  for (int step = 1; step <= l - q - 3; ++step) {
    ++p;
    if (comment_char(comment, p) == ' ') continue;
    const char next = comment_char(comment, p + 1);
    if (next == ' ') {
      put_char(comment, p, to_upper(comment_char(comment, p)));
    } else if (is_sign(next)) {
      put_char(comment, p + 1, ' ');
      put_char(comment, p + 2, ' ');
      put_char(comment, p, to_upper(comment_char(comment, p)));
      p += 2;
    } else {
      put_char(comment, p, to_upper(comment_char(comment, p)));
      put_char(comment, p + 1, to_lower(next));
      if (is_sign(comment_char(comment, p + 2))) {
        put_char(comment, p + 2, ' ');
        put_char(comment, p + 3, ' ');
        p += 4;
      } else {
        p += 1;
      }
    }
    if (++count == 2) break;
  }
}

}  // namespace

void Read_Phase_Atoms(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const int n = phase.Nat;
  const long long before = row_offset(ph);
  const long long total = before + n;
  // The shared atom table has NATS rows; a larger total is refused before any row is written.
  if (before < 0 || total > D::NATS) {
    const bool fits = total <= 99999999LL && total >= -9999999LL;
    const std::string count = fits ? vx::rt::sformat("(i8)", static_cast<int>(total)) : std::string(8, '*');
    set_error(100, {" Total number of atoms out of range (at most " + i0(D::NATS) + "):" + count +
                    "  in phase: " + i0(ph)});
    return;
  }
  const int r0 = static_cast<int>(before);
  const int jbt = phase.Jbt;
  if (jbt == 0 || jbt == 2 || jbt == -2 || jbt == 6) {
    if (!read_plain_atoms(ph, r0, n)) return;
    if (jbt == 6 && !Read_Symmetry_Mode_Blocks(ph)) return;
  } else if (jbt == -6) {
    if (!Read_Nuclear_Magnetic_Atoms(ph, r0, n) || !Read_Symmetry_Mode_Blocks(ph)) return;
  } else if (jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5) {
    if (!Read_Magnetic_Atom_Lines(ph, r0, n)) return;
  } else if (jbt == 10 || jbt == -10) {
    if (!Read_Nuclear_Magnetic_Atoms(ph, r0, n)) return;
  } else if (jbt == 4 || jbt == -4) {
    if (!Read_Rigid_Body_Atoms(ph, r0, n)) return;
  } else if (jbt == 15 || jbt == -15) {
    if (!Read_Modulated_Atoms(ph, r0, n)) return;
  } else {
    gate("Jbt " + i0(jbt) + " (phase type)");
  }

  auto& m = phase.Transf_M;
  auto& t = phase.Transf_T;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) m(i, j) = (i == j) ? 1.0f : 0.0f;
    t(i) = 0.0f;
  }
  // The multiple-cell matrix of Jdi +-2 comes in the same lines, and the control-file writer puts them there.
  if (std::abs(phase.Jvi) == 2 || std::abs(phase.Jdi) == 2) {
    for (int e = 1; e <= 3; ++e)
      if (!read_data_line("ffff", m(e, 1), m(e, 2), m(e, 3), t(e))) return;
  }

  for (int i = 1; i <= n; ++i) rewrite_conn(RD::Atoms(r0 + i).Comment);
}

namespace {

// A restraint count the per-phase tables cannot hold is refused before any line is read.
bool restraint_count_fits(int count, std::string_view kind, int ph) {
  if (count <= D::NCONST) return true;
  set_error(100, {" Number of " + std::string(kind) + " restraints out of range (at most " + i0(D::NCONST) + "):" +
                  vx::rt::sformat("(i8)", count) + "  in phase: " + i0(ph)});
  return false;
}

bool same_label(const vx::rt::Text<6>& a, const vx::rt::Text<6>& b) { return a.view() == b.view(); }

// The operators of restraints are numbered in the table of standard rotations (1-24 cubic, 25-36 hexagonal),
// negative for the rotation times -1: any other number names no operator.
bool restraint_operator_fits(int op, const char* kind, int k, int ph) {
  if (op != 0 && op >= -36 && op <= 36) return true;
  set_error(100, {std::string(" ") + kind + " restraint" + vx::rt::sformat("(i4)", k) + " of phase" +
                  vx::rt::sformat("(i3)", ph) + ": operator number" + vx::rt::sformat("(i6)", op) +
                  " outside 1 to 36 (or -1 to -36)"});
  return false;
}

}  // namespace

void Read_Restraint_Lines(int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Restraints& rs = RD::Restraints(ph);
  const long long wide_offset = row_offset(ph);
  const int nat = phase.Nat;
  if (!restraint_count_fits(phase.Dis, "distance", ph)) return;
  if (!restraint_count_fits(phase.Ang, "angle", ph)) return;
  if (!restraint_count_fits(phase.Mom, "moment", ph)) return;
  // Atom rows outside the table cannot name a restraint's atom.
  const int offset = (wide_offset < 0 || wide_offset > D::NATS) ? D::NATS : static_cast<int>(wide_offset);
  const int rows = (wide_offset < 0 || nat < 0) ? 0 : (nat > D::NATS - offset ? D::NATS - offset : nat);

  for (int k = 1; k <= phase.Dis; ++k) {
    RD::Distance_Restraint& d = rs.Dist(k);
    if (!read_data_line("66ifffff", d.Label1, d.Label2, d.Op, d.Tr(1), d.Tr(2), d.Tr(3), d.Dist, d.Sigma)) return;
    if (!restraint_operator_fits(d.Op, "Distance", k, ph)) return;
    if (d.Sigma < 1.0e-8f) d.Sigma = 1.0e-5f;
  }
  if (phase.Dis > 0) {
    std::vector<unsigned char> found(static_cast<size_t>(phase.Dis), 0);  // bit 1: label 1, bit 2: label 2
    for (int i = 1; i <= rows; ++i) {
      const vx::rt::Text<6>& label = RD::Atoms(offset + i).Atom;
      for (int k = 1; k <= phase.Dis; ++k) {
        unsigned char& f = found[static_cast<size_t>(k - 1)];
        if (f == 3) continue;
        RD::Distance_Restraint& d = rs.Dist(k);
        if (same_label(label, d.Label1)) { d.Atom1 = offset + i; f |= 1; }
        if (same_label(label, d.Label2)) { d.Atom2 = offset + i; f |= 2; }
      }
    }
  }

  for (int k = 1; k <= phase.Ang; ++k) {
    RD::Angle_Restraint& a = rs.Angle(k);
    vx::rt::Text<4> l1, l2, l3;
    if (!read_data_line("444iiffffffff", l1, l2, l3, a.Op1, a.Op2, a.Tr(1), a.Tr(2), a.Tr(3), a.Tr(4), a.Tr(5),
                        a.Tr(6), a.Angle, a.Sigma))
      return;
    if (!restraint_operator_fits(a.Op1, "Angle", k, ph) || !restraint_operator_fits(a.Op2, "Angle", k, ph)) return;
    a.Label1 = l1.view();
    a.Label2 = l2.view();
    a.Label3 = l3.view();
    if (a.Sigma < 1.0e-7f) a.Sigma = 1.0e-4f;
  }
  if (phase.Ang > 0) {
    std::vector<unsigned char> found(static_cast<size_t>(phase.Ang), 0);
    for (int i = 1; i <= rows; ++i) {
      const vx::rt::Text<6>& label = RD::Atoms(offset + i).Atom;
      for (int k = 1; k <= phase.Ang; ++k) {
        unsigned char& f = found[static_cast<size_t>(k - 1)];
        if (f == 7) continue;
        RD::Angle_Restraint& a = rs.Angle(k);
        if (same_label(label, a.Label1)) { a.Atom1 = offset + i; f |= 1; }
        if (same_label(label, a.Label2)) { a.Atom2 = offset + i; f |= 2; }
        if (same_label(label, a.Label3)) { a.Atom3 = offset + i; f |= 4; }
      }
    }
  }

  for (int k = 1; k <= phase.Mom; ++k) {
    RD::Moment_Restraint& m = rs.Moment(k);
    if (!read_data_line("6ff", m.Label, m.Moment, m.Sigma)) return;
  }
}

}  // namespace Vardex_Control_Reader
