// Control-file writer: the atom block of a rigid-body phase (free atoms, group first atoms and members) and its
// TLS lines. Angles the run holds in radians are written in degrees where the group asks for them; the run data
// keep their radians, so a rewrite within the run changes nothing the next cycle uses.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "reader/Vardex_Control_Reader.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

// The product is formed in double and rounded to float once, at the end.
float degrees(float x) { return static_cast<float>(static_cast<double>(x) * Vardex_Constants::Deg_Per_Rad); }

// Values that are too large are replaced before the conversion to int: 2.0e6 becomes 999999. A NaN
// fails the test x > 0 and so gives -999999.
int nearest(float x) {
  if (!std::isfinite(x) || std::fabs(x) > 1.0e6f) return x > 0.0f ? 999999 : -999999;
  return static_cast<int>(std::lround(x));
}

// The code words of slots first to last.
std::vector<float> codes(const RD::Control_Atom_Record& a, int first, int last) {
  std::vector<float> c;
  for (int k = first; k <= last; ++k) c.push_back(a.Code(k));
  return c;
}

// Vek is written in the DEG column and Mag in the KIND column. Degrees must be asked for and the
// kind must be 0 to 3 before the angle formats apply.
bool known_kind(const RD::Control_Atom_Record& a) { return a.Vek >= 1 && a.Mag >= 0 && a.Mag <= 3; }

// Formats of the internal coordinates (three values) by the group's KIND: angles with three decimals.
const char* internal_format(const RD::Control_Atom_Record& a) {
  // KIND 1 has no angle among the three values, KIND 2 has one in the middle, and 0 and 3 have
  // two. This choice must match the conversions in Rigid_Atom_File_Values.
  if (!known_kind(a) || a.Mag == 1) return "f9.5,f9.5,f9.5";
  if (a.Mag == 2) return "f9.5,f9.3,f9.5";
  return "f9.5,f9.3,f9.3";
}

void first_atom(Writer_State& w, const RD::Control_Atom_Record& a, const float* f) {
  const std::vector<float> v = Rigid_Atom_File_Values(a, true);
  const bool deg = known_kind(a);
  const std::string comment = trim(a.Comment.view());
  // Only the last two of the eight values change format: the angles in v[7] and v[8] get three
  // decimals when they are in degrees.
  w.out.put(deg ? "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a)" : "(a,1x,a,2x,8f9.5,i3,2x,a)", a.Atom, a.Typ, v[1], v[2], v[3], v[4],
            v[5], v[6], v[7], v[8], a.Spc, comment);
  w.out.put("(13x,8f9.2)", codes(a, RD::atom::X, RD::atom::Rigid_Phi));
  const std::string tail = deg ? ",3f9.5,2f9.3,2i6)" : ",5f9.5,2i6)";
  // The caller leaves f[3] and f[4] at 1, so the layer axis can scale only v[12] to v[14]; the
  // internal coordinates v[9] to v[11] go out unscaled.
  w.out.put("(4x," + std::string(internal_format(a)) + tail, v[9], v[10], v[11], v[12] * f[0], v[13] * f[1],
            v[14] * f[2], v[15] * f[3], v[16] * f[4], a.Vek, a.Mag);
  // Seven codes stand under these values: v[16] has none.
  w.out.put("(4x,7f9.2)", codes(a, RD::atom::Rigid_R, RD::atom::Rigid_Chi));
}

void member_atom(Writer_State& w, const RD::Control_Atom_Record& a) {
  // With false only the internal angles may be converted. A member's v[6] to v[8] are then written
  // as whole numbers.
  const std::vector<float> v = Rigid_Atom_File_Values(a, false);
  w.out.put("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", a.Atom, a.Typ, v[1], v[2], v[3], v[4], v[5], nearest(v[6]),
            nearest(v[7]), nearest(v[8]), a.Spc, trim(a.Comment.view()));
  w.out.put("(13x,5f9.2)", codes(a, RD::atom::X, RD::atom::Occ));
  w.out.put("(4x," + std::string(internal_format(a)) + ")", v[9], v[10], v[11]);
  w.out.put("(4x,3f9.2)", codes(a, RD::atom::Rigid_R, RD::atom::Rigid_Phi11));
}

// What follows a free atom's code line: the form-factor values of |N_t| 4 and 5, a SASH atom's harmonic set, the
// betas of N_t 2 and 5, in the order the reader takes them. Without codes (a search's fragments) every code is 0.
void free_atom_tail(Writer_State& w, const RD::Control_Atom_Record& a, bool with_codes) {
  auto code = [&](int k) { return with_codes ? a.Code(k) : 0.0f; };
  const int nt = std::abs(a.N_t);
  if (nt == 4 || nt == 5) {
    using namespace RD::atom;
    for (const int first : {Form_First, Form_First + 7}) {
      std::vector<float> v, c;
      for (int k = first; k < first + 7; ++k) {
        v.push_back(a.Val(k));
        c.push_back(code(k));
      }
      w.out.put("(7F10.4,/,7F10.2)", v, c);
    }
    write_object_lines(w, a, false);
  }
  // The sign matters here, unlike above: N_t -5 writes form factors but no betas.
  if (a.N_t == 2 || a.N_t == 5) {
    using namespace RD::atom;
    w.out.put("(4x,6f9.5)", a.Val(Beta11), a.Val(Beta22), a.Val(Beta33), a.Val(Beta12), a.Val(Beta13), a.Val(Beta23));
    w.out.put("(4x,6f9.2)", code(Beta11), code(Beta22), code(Beta33), code(Beta12), code(Beta13), code(Beta23));
  }
}

void free_atom(Writer_State& w, const RD::Control_Atom_Record& a, const float* f) {
  std::vector<float> p;
  // f starts at the X slot, so f[0] to f[2] scale the coordinates while f[3] and f[4] leave the
  // other two values as they are.
  for (int k = RD::atom::X; k <= RD::atom::Occ; ++k) p.push_back(a.Val(k) * f[k - RD::atom::X]);
  w.out.put("(a,1x,a,2x,5f9.5,20x,4i3,2x,a)", a.Atom, a.Typ, p, a.N_t, 0, 0, a.Spc, trim(a.Comment.view()));
  w.out.put("(13x,5f9.2)", codes(a, RD::atom::X, RD::atom::Occ));
  free_atom_tail(w, a, true);
}

}  // namespace

void Write_Rigid_Body_Atoms(Writer_State& w, int ph, int row0) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  float f[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  if (phase.Layer_Axis >= 1 && phase.Layer_Axis <= 3) f[phase.Layer_Axis - 1] = phase.Cell->Lengths(phase.Layer_Axis);
  const int last = std::min(row0 + phase.Nat, D::NATS);
  bool zmatrix = false;
  // One atom whose Rigid_P6 rounds to 4 switches the heading of the whole block; the atom lines
  // themselves do not depend on it.
  for (int r = row0 + 1; r <= last; ++r) zmatrix |= nearest(RD::Atoms(r).Val(RD::atom::Rigid_P6)) == 4;
  w.out.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  w.out.line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                     : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int r = row0 + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    // The reader's own label tests sort the rows, so writing and reading agree on the kind of each
    // atom. The digit test comes first, so the index is looked at only for labels that have a
    // digit.
    if (Vardex_Control_Reader::Label_Has_No_Digit(a.Atom.view()))
      free_atom(w, a, f);
    else if (Vardex_Control_Reader::Label_Index_Is_One(a.Atom.view()))
      first_atom(w, a, f);
    else
      member_atom(w, a);
  }
}

void Write_Tls_Lines(Writer_State& w, int ph, int pattern) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (phase.Furth == 0 || std::abs(phase.Jbt) != 4) return;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pattern);
  // Furth is cut to the slots left after Last_Fixed, so s cannot pass MPAR.
  const int n = std::clamp(phase.Furth, 0, D::MPAR - RD::slot::Last_Fixed);
  w.out.line("! TLS parameters: ");
  for (int k = 1; k <= n; ++k) {
    const int s = RD::slot::Last_Fixed + k;
    // A name is looked up only inside the bounds of an allocated array; otherwise a blank one is
    // written.
    const bool named = phase.Slot_Names.allocated() && k >= phase.Slot_Names.lbound() && k <= phase.Slot_Names.ubound();
    const vx::rt::Text<14> name = named ? phase.Slot_Names(k) : vx::rt::Text<14>();
    w.out.put("(a,f14.6,f14.6)", name, pp.Val(s), pp.Code(s));
  }
}

}  // namespace Vardex_Control_Writer::detail

namespace Vardex_Control_Writer {

std::vector<float> Rigid_Atom_File_Values(const Vardex_Run_Data::Control_Atom_Record& a, bool first) {
  namespace RD = Vardex_Run_Data;
  using detail::degrees;
  // Seventeen places hold sixteen slots, so that an index equals its slot number; v[0] stays 0.
  std::vector<float> v(17, 0.0f);
  for (int k = 1; k <= 16; ++k) v[static_cast<size_t>(k)] = a.Val(k);
  // With Vek below 1 no degrees are asked for, and radians go out as held.
  if (a.Vek < 1) return v;
  if (first)
    for (const int k : {RD::atom::Rigid_Theta, RD::atom::Rigid_Phi, RD::atom::Rigid_Chi})
      v[static_cast<size_t>(k)] = degrees(a.Val(k));
  // Mag 0 and 3 convert both internal angles, 2 only Rigid_The, and 1 neither: a Rigid_The of
  // 1.5708 becomes about 90 for 0, 2 and 3.
  if (a.Mag == 0 || a.Mag == 3 || a.Mag == 2) v[RD::atom::Rigid_The] = degrees(a.Val(RD::atom::Rigid_The));
  if (a.Mag == 0 || a.Mag == 3) v[RD::atom::Rigid_Phi11] = degrees(a.Val(RD::atom::Rigid_Phi11));
  return v;
}

std::vector<std::string> Rigid_Free_Atom_Tail_Lines(const Vardex_Run_Data::Control_Atom_Record& a, int& harmonic_sets,
                                                    bool with_codes) {
  // A local writer state collects the lines. The counter is copied in and back out, so a caller
  // that passes the same variable for atom after atom gets successive harmonic sets.
  detail::Writer_State w;
  w.harmonic_sets = harmonic_sets;
  detail::free_atom_tail(w, a, with_codes);
  harmonic_sets = w.harmonic_sets;
  return std::move(w.out.lines);
}

}  // namespace Vardex_Control_Writer
