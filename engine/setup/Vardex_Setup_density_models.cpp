// Run set-up: the density models of form-factor atoms of crystal-and-magnetic phases (their coefficient lines,
// model texts and local axes) and the rotations to those axes.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Local_Axes.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
using Vardex_Constants::Listing_Unit;

// The density models whose frame is their own local axes.
bool density_model(std::string_view typ) {
  // Both the report and the matrix step test this list, so a kind added here also needs its text
  // in model_text and, if its coefficients exceed fourteen slots, its count in pairs_of. SASH is
  // absent because its Spc numbers a harmonic object, not an orbital one.
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// Value and code pairs of seven slots each: as many as the kind's lines hold (MULT 5, HXAP 3, else 2).
int pairs_of(std::string_view typ) {
  // The count is the coefficient total rounded up to whole lines of seven: MULT has 32, so 5 lines
  // (35 slots); HXAP has 15, so 3 lines (21 slots); QUAD has 11 and fits in 2.
  if (typ == "MULT") return 5;
  if (typ == "HXAP") return 3;
  return 2;
}

void text_lines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view l : lines) vx::rt::write(Listing_Unit, "(2x,a)", l);
}

void model_text(std::string_view typ, const RD::Orbital_Object& o) {
  if (typ == "MULT") {
    text_lines({" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
                "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
                "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
                "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
                "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"});
    // Only the multipolar model uses six integers of the object, one exponent per Slater function;
    // the return below keeps it from also getting a radial-model line.
    vx::rt::write(Listing_Unit, "(2x,a,6i3)", " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", o.Ints(1), o.Ints(2),
                  o.Ints(3), o.Ints(4), o.Ints(5), o.Ints(6));
    return;
  }
  if (typ == "DIPO")
    text_lines({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
                "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
  else if (typ == "QUAD")
    text_lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
                "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
                "     Phi(21-), A(20+), Phi(20+), Zeff"});
  else if (typ == "HXAP")
    text_lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
                "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
                "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
  else if (typ == "DISP")
    text_lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
                "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
                "     Phi(00+), Zeff(p),  Zeff(s)"});
  // The hybrid orbital has separate p and s radial parts, so it reads two integers; the other
  // orbital kinds use just the first.
  if (typ == "DISP") vx::rt::write(Listing_Unit, "(2x,a,2i3)", " Radial Model (np, ns):", o.Ints(1), o.Ints(2));
  else vx::rt::write(Listing_Unit, "(2x,a,i3)", " Radial Model (n):", o.Ints(1));
}

void frame_lines(const RD::Orbital_Object& o) {
  // The flag selects which frame fields are meaningful: nonzero means the text line naming atoms,
  // zero means the angle and axis. Local_Axes_Matrices branches on the same test, so the two must
  // stay in step.
  if (o.Frame_Flag != 0) {
    vx::rt::write(Listing_Unit, "(2x,a)", " Local cartesian axes obtained from the following info: ");
    vx::rt::write(Listing_Unit, "(2x,a,a)", " -> V1 V2  Atoms 1->4 : ", o.Frame_Line.trimmed());
  } else {
    vx::rt::write(Listing_Unit, "(2x,a)", " Rotation to local cartesian axes: ");
    vx::rt::write(Listing_Unit, "(15x,a,f8.4,a,3f8.4)", " -> Angle: ", o.Angle, "    -> Axis: ", o.Axis(1), o.Axis(2),
                  o.Axis(3));
  }
}

}  // namespace

void Report_Density_Model(int row) {
  const RD::Control_Atom_Record& a = RD::Atoms(row);
  const std::string typ = a.Typ.trimmed();
  const int n = pairs_of(typ);
  for (int k = 0; k < n; ++k) {
    // Lines start seven slots apart: for k = 2 the slots run from Form_First + 14 to Form_First +
    // 20.
    const int first = RD::atom::Form_First + 7 * k;
    if (first + 6 > RD::atom::Form_First + 45) break;  // slots 19-64 hold the coefficients
    // The value line comes first, then the code line for the same slots.
    for (const bool codes : {false, true}) {
      const auto& v = codes ? a.Code : a.Val;
      vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", codes ? "Codes: " : "Formf: ", v(first), v(first + 1), v(first + 2),
                    v(first + 3), v(first + 4), v(first + 5), v(first + 6));
    }
  }
  // This branch must precede the orbital range check, since Spc here indexes the harmonic objects.
  if (typ == "SASH") {
    Report_Harmonic_Object(a.Spc);
    return;
  }
  // Spc is a 1-based index into Orbitals; atoms of other kinds, or with no valid object, end with
  // just their coefficient lines.
  if (!density_model(typ) || a.Spc < 1 || a.Spc > RD::N_OBJECTS) return;
  const RD::Orbital_Object& o = RD::Orbitals(a.Spc);
  model_text(typ, o);
  frame_lines(o);
}

// Atoms of the phase occupy rows offset + 1 to offset + Nat. The result is stored in the orbital
// object, not the atom, so atoms sharing one Spc rewrite the same matrix.
void Local_Axes_Matrices(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(offset + i);
    const std::string typ = a.Typ.trimmed();
    if (!density_model(typ) || a.Spc < 1 || a.Spc > RD::N_OBJECTS) continue;
    RD::Orbital_Object& o = RD::Orbitals(a.Spc);
    vx::rt::M3<float> R{};
    if (o.Frame_Flag != 0) {
      Vardex_Local_Axes::Rotation_From_Atoms(offset, phase, o.Frame_Line.trimmed(), R);
    } else {
      const vx::rt::V3<float> axis{o.Axis(1), o.Axis(2), o.Axis(3)};
      // The angle goes in with its sign reversed, so the stored matrix corresponds to the opposite
      // of the angle that frame_lines prints.
      R = ORVL_Cell_Metrics::Axis_Rotation_Matrix(axis, -o.Angle, ph.Cell);
    }
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) o.Matrix(r, c) = R(r, c);
    vx::rt::write(Listing_Unit, "(/,a,a,2x,a)", " => Rotation matrix to local cartesian axis for atom: ", a.Atom.view(),
                  a.Typ.view());
    // Each listed line is a column of R, so the listing shows the transpose of the stored matrix:
    // R(1,2) appears first on the second line.
    for (int c = 1; c <= 3; ++c) vx::rt::write(Listing_Unit, "(3f12.4)", R(1, c), R(2, c), R(3, c));
  }
}

}  // namespace Vardex_Setup::detail
