// Control-file writer: the atom lines of magnetic phases and of crystal-and-magnetic phases.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

// Returns the picked slots in the order of ks. Calling it twice with one list, first for values
// and then for codes, keeps every code in the column under its value.
std::vector<float> values(const RD::Control_Atom_Record& a, std::initializer_list<int> ks, bool codes) {
  std::vector<float> v;
  for (const int k : ks) v.push_back(codes ? a.Code(k) : a.Val(k));
  return v;
}

// The values after the moment triple, in the order of the second value line: Ix Iy Iz, three betas, MagPh.
constexpr std::initializer_list<int> Second_Line = {RD::atom::Ix,     RD::atom::Iy,     RD::atom::Iz,    RD::atom::Beta11,
                                                    RD::atom::Beta22, RD::atom::Beta33, RD::atom::MagPh};

// The form-factor pairs of a crystal-and-magnetic atom, then its harmonic set or its orbital object: the exponents
// and the frame, as an angle and axis or as the atom-label line it was read from.
void write_form_factor_lines(Writer_State& w, const RD::Control_Atom_Record& a) {
  // Each pair is a line of seven values and a line of their seven codes, so MULT writes ten lines,
  // HXAP six and any other type four.
  const std::string_view typ = a.Typ.view();
  const int pairs = typ == "MULT" ? 5 : typ == "HXAP" ? 3 : 2;
  for (int j = 0; j < pairs; ++j) {
    // Pairs lie seven slots apart: j = 2 covers Form_First + 14 to Form_First + 20.
    const int first = RD::atom::Form_First + 7 * j;
    const std::initializer_list<int> ks = {first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6};
    w.out.put("(2x,7f10.5)", values(a, ks, false));
    w.out.put("(2x,7f10.2)", values(a, ks, true));
  }
  write_object_lines(w, a, true);
}

}  // namespace

// Serves both the atom writer above and Atom_Object_Lines. A SASH atom gets its harmonic set
// whatever orbitals says; that flag governs the orbital part alone.
void write_object_lines(Writer_State& w, const RD::Control_Atom_Record& a, bool orbitals) {
  const std::string_view typ = a.Typ.view();
  if (typ == "SASH") write_harmonic_set(w);
  const bool orbital = typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
  // Spc is the 1-based number of the orbital object. The range test has to come before the lookup
  // below, and an atom whose number lies outside 1 to N_OBJECTS gets no object lines.
  if (!orbitals || !orbital || a.Spc < 1 || a.Spc > RD::N_OBJECTS) return;
  const RD::Orbital_Object& o = RD::Orbitals(a.Spc);
  std::vector<int> n;
  for (int k = 1; k <= 6; ++k) n.push_back(o.Ints(k));
  w.out.put("(6i5)", n);
  // A Frame_Flag of -1 means the frame is held as text, so that line is repeated instead of the
  // angle and axis numbers.
  if (o.Frame_Flag == -1)
    w.out.line(vx::rt::trim(o.Frame_Line.view()));
  else
    w.out.put("(4f10.5)", o.Angle, o.Axis(1), o.Axis(2), o.Axis(3));
}

// Writes four lines per atom with one format: the eight leading values with the comment, their
// codes, the seven values of Second_Line, and their codes. The headings depend on Jbt, Isy and
// Hel, but the slots written do not.
void Write_Magnetic_Atoms(Writer_State& w, int ph, int row0) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // Factors for X, Y, Z, Biso and Occ; the last two stay at 1. For a layered phase the coordinate
  // along Layer_Axis is written multiplied by that cell length: with axis 3, a length of 12.5 and
  // z = 0.25 the file gets 3.125. Codes are not scaled.
  float mult[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  if (phase.Layer_Axis >= 1 && phase.Layer_Axis <= 3)
    mult[phase.Layer_Axis - 1] = phase.Cell->Lengths(phase.Layer_Axis);
  const char* first = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (phase.Jbt == 1 && phase.Isy != -2) {
    w.out.put("(A,A)", first, "   Biso    Occ      Rx      Ry      Rz");
    w.out.put("(A,A)", "!     Ix     Iy     Iz    beta11  beta22  ", "beta33    MagPh");
  } else if (phase.Jbt == 1) {
    w.out.put("(A,A)", first, "   Biso    Occ      C1      C2      C3");
    w.out.line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (phase.Jbt == -1 && phase.Hel != 2) {
    w.out.put("(A,A)", first, "   Biso    Occ      Rm      Rphi  Rtheta");
    w.out.line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else if (phase.Jbt == -1) {
    w.out.put("(A,A)", first, "   Biso    Occ      Mr       Mi     Chi");
    w.out.line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else {
    w.out.put("(A,A)", first, "   Biso    Occ      Mom     Phic   Phase");
    w.out.line("!   Phi & Theta  of Cone-axis + unused params");
  }
  // The phase owns rows row0 + 1 to row0 + Nat of the shared atom table, cut off at its NATS rows.
  // With row0 = 10 and Nat = 4 these are rows 11 to 14.
  const int last = std::min(row0 + phase.Nat, D::NATS);
  for (int r = row0 + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    w.out.put("(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a/tr18,4f8.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)", a.Atom,
              a.Typ, a.Mag, a.Vek, a.Val(RD::atom::X) * mult[0], a.Val(RD::atom::Y) * mult[1],
              a.Val(RD::atom::Z) * mult[2], a.Val(RD::atom::Biso) * mult[3], a.Val(RD::atom::Occ) * mult[4],
              a.Val(RD::atom::Rx), a.Val(RD::atom::Ry), a.Val(RD::atom::Rz), vx::rt::trim(a.Comment.view()),
              values(a,
                     {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ, RD::atom::Rx,
                      RD::atom::Ry, RD::atom::Rz},
                     true),
              values(a, Second_Line, false), values(a, Second_Line, true));
  }
}

// Every atom starts with a line of position values and one of codes; its N_t then picks the blocks
// below: 1 moment, 2 betas, 3 moment then betas, 4 and -5 form factors, 5 form factors then betas.
// Other values add nothing.
void Write_Magnetic_Atom_Lines(Writer_State& w, int ph, int row0) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  w.out.put("(A,A)", "!Atom   Typ    Mag Vek      X         Y    ",
            "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  // Only the names in the heading change here; the moment lines below take the same seven slots
  // for every kind of phase.
  if ((phase.Jbt == 10 || phase.Jbt == -6) && phase.Isy != -2)
    w.out.put("(A,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes");
  else if (phase.Jbt == 10 || phase.Jbt == -6)
    w.out.put("(A,A)", "!       C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes");
  else if (phase.Hel != 2)
    w.out.put("(A,A)", "!       Rm      Rphi   Rtheta        Im   ",
              "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else
    w.out.put("(A,A)", "!       Mr       Mi        Chi        Phi   ",
              "   Theta   unused      MagPh  / Line below:Codes");
  w.out.put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  / Line below:Codes");
  const int last = std::min(row0 + phase.Nat, D::NATS);
  // Each list is used once for values and once for codes, so adding or moving a slot changes both
  // lines together, and the repeat count in both formats must follow.
  const std::initializer_list<int> lead = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ};
  const std::initializer_list<int> moment = {RD::atom::Rx, RD::atom::Ry, RD::atom::Rz, RD::atom::Ix,
                                             RD::atom::Iy, RD::atom::Iz, RD::atom::MagPh};
  const std::initializer_list<int> betas = {RD::atom::Beta11, RD::atom::Beta22, RD::atom::Beta33,
                                            RD::atom::Beta12, RD::atom::Beta13, RD::atom::Beta23};
  for (int r = row0 + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    w.out.put("(a6,1x,a4,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", a.Atom, a.Typ, a.Mag, a.Vek, values(a, lead, false), a.N_t,
              a.Spc, vx::rt::trim(a.Comment.view()));
    w.out.put("(22x,5f10.2)", values(a, lead, true));
    if (a.N_t == 1 || a.N_t == 3) {
      w.out.put("(2x,7f10.5,a)", values(a, moment, false), " <-MagPar");
      w.out.put("(2x,7f10.2)", values(a, moment, true));
    }
    if (a.N_t == 2 || a.N_t == 3) {
      w.out.put("(2x,6f10.5,a)", values(a, betas, false), " <-Betas");
      w.out.put("(6f10.2)", values(a, betas, true));
    }
    if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) write_form_factor_lines(w, a);
    // Tested apart from the line above because N_t 5 carries betas after its form factors, while 4
    // and -5 end with the form-factor and object lines.
    if (a.N_t == 5) {
      w.out.put("(2x,6f10.5,a)", values(a, betas, false), " <-Betas");
      w.out.put("(6f10.2)", values(a, betas, true));
    }
  }
}

}  // namespace Vardex_Control_Writer::detail

// Gives the object lines of one atom as text, by running the block writer on a temporary state.
std::vector<std::string> Vardex_Control_Writer::Atom_Object_Lines(const Vardex_Run_Data::Control_Atom_Record& a,
                                                                  int& harmonic_sets, bool orbitals) {
  detail::Writer_State w;
  // The count of harmonic sets is carried into the temporary state and handed back afterwards, so
  // a caller going through several atoms continues one count instead of restarting at each atom.
  w.harmonic_sets = harmonic_sets;
  detail::write_object_lines(w, a, orbitals);
  harmonic_sets = w.harmonic_sets;
  return std::move(w.out.lines);
}
