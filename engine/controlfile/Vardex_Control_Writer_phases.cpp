// Control-file writer: phase banner, name, commands, phase control lines, space-group line and atom lines of a phase.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;

void write_separator(Writer_State& w) { w.out.line("!" + std::string(79, '-')); }

// The command lines of the phase as written: MAGDOM lines carry the refined populations of their domains after
// the colon, the last domain's code written as 0 (its population follows from the others).
vx::rt::FVec<vx::rt::Text<132>, RD::N_COMMANDS> domain_commands(int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // A copy is edited, so the commands held by the run keep their text.
  vx::rt::FVec<vx::rt::Text<132>, RD::N_COMMANDS> commands = phase.Commands;
  if (phase.Domain_Set < 1 || phase.Domain_Set > RD::N_DOMAIN_SETS) return commands;
  // Taken by value: the code zeroed below must not reach the run's own domain set.
  RD::Magnetic_Domain_Set set = RD::Run.Domain_Sets(phase.Domain_Set);
  const bool chiral = RD::is_true(set.Phase_Flag);
  const int last = set.N_Domains;
  // A chiral set has two codes per domain and its very last one is zeroed: with 3 domains that is
  // Code(2, 3), and Code(1, 3) for a set that is not chiral.
  if (last >= 1 && last <= 24) set.Code(chiral ? 2 : 1, last) = 0.0f;
  const std::string twin = RD::is_true(set.Twin_Flag) ? "TWIN" : "    ";
  int domain = 0;
  for (int i = 1; i <= std::min(phase.N_Commands, RD::N_COMMANDS); ++i) {
    vx::rt::Text<132>& line = commands(i);
    // The search runs on an upper-case copy, so a command typed in small letters is found while
    // its own spelling is kept.
    if (vx::rt::index(ORVL_Text_Tools::Upper_Case_Copy(line.view()), "MAGDOM") == 0) continue;
    const int colon = vx::rt::index(line.view(), ":");
    // A MAGDOM line without a colon stays as it is and uses up no domain number; the next one with
    // a colon takes that number.
    if (colon == 0) continue;
    // Domains are matched to lines purely by order, so the MAGDOM lines must stand in the order of
    // the set. Lines past the 24th are left unchanged.
    if (++domain > 24) continue;
    const std::string values =
        chiral ? vx::rt::sformat_fitted("(2F10.5,2F8.2,4X,A)", set.Population(1, domain), set.Population(2, domain),
                                        set.Code(1, domain), set.Code(2, domain), twin)
               : vx::rt::sformat_fitted("(F10.5,F8.2,4X,A)", set.Population(1, domain), set.Code(1, domain), twin);
    // The text up to and including the colon is kept; whatever followed it gives way to the new
    // values.
    line = line.sub(1, colon) + values;
  }
  return commands;
}

// There are two layouts. The classic one puts the values of pattern 1 on the phase's own lines.
// The other writes the phase values first, then a row of contribution flags, then the value lines
// of each contributing pattern.
void write_header_lines(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const int npatt = n_patterns();
  // Nvk counts the vectors together with their partners, so 6 under sign Y is written as -3;
  // without the sign the count goes out unchanged.
  const int nvk = phase.Nvk_Sign.view() == "Y" ? -(phase.Nvk / 2) : phase.Nvk;
  if (w.classic) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
    w.out.put("(A,A)", "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth       ATZ    Nvk Npr More");
    w.out.put("(3I4,3F4.1,5I4,F15.3,3I4)", phase.Nat, phase.Dis, phase.Ang, pp.Pref(1, 1), pp.Pref(2, 1),
              pp.Pref(3, 1), phase.Jbt, pp.Irf, phase.Isy, phase.Str, phase.Furth, phase.ATZ, nvk, pp.Npr, phase.More);
    w.out.line("!");
    // More is printed on the line above and also decides whether this second line exists, so the
    // two must stay tied.
    if (phase.More != 0) {
      w.out.put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind",
                "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      w.out.put("(6I4,4F8.4,I5,3I7)", phase.Jvi, phase.Jdi, phase.Hel, phase.Sol, phase.Mom, phase.Ter, pp.Brind,
                pp.Rmua, pp.Rmub, pp.Rmuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, phase.N_Domains);
      w.out.line("!");
    }
  } else {
    w.out.line("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
    w.out.put("(7I4,F16.4,2I4)", phase.Nat, phase.Dis, phase.Ang, phase.Jbt, phase.Isy, phase.Str, phase.Furth,
              phase.ATZ, nvk, phase.More);
    if (phase.More != 0) {
      w.out.line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
      w.out.put("(6I4,I7)", phase.Jvi, phase.Jdi, phase.Hel, phase.Sol, phase.Mom, phase.Ter, phase.N_Domains);
    }
    w.out.put("(A,I3,A)", "!Contributions (0/1) of this phase to the", RD::Run.NPATT, " patterns");
    std::vector<int> contr;
    // The flags carry no pattern number, only their position in the row, so a pattern that
    // contributes nothing still needs its 0.
    for (int n = 1; n <= npatt; ++n) contr.push_back(RD::Phase_Pattern(ph, n).Contributes);
    w.out.put("(90I2)", contr);
    for (int n = 1; n <= npatt; ++n) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
      if (pp.Contributes == 0) continue;
      // A profile-matching phase reads its intensities back from the file it wrote.
      const int irf = std::abs(phase.Jbt) == 2 ? 2 : pp.Irf;
      w.out.put("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", n);
      w.out.put("(2I4,I5,2I7)", irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift);
      w.out.put("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", n);
      w.out.put("(7F7.3)", pp.Pref(1, 1), pp.Pref(2, 1), pp.Pref(3, 1), pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc);
    }
    w.out.line("!");
  }

  // The distance limits are written for these two values of Jdi only, and the ion counts and names
  // only if the switch also reads BVS.
  if (phase.Jdi == 3 || phase.Jdi == 4) {
    w.out.line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
    w.out.put("(2F12.4,8X,A3)", phase.Max_dst, phase.Angle_Dist_Limit, phase.BV_Switch);
    if (phase.BV_Switch.view() == "BVS") {
      w.out.line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
      w.out.put("(2(I8,4X),8X,F8.2)", phase.N_cations, phase.N_anions, phase.BV_Tolerance);
      std::vector<std::string> cations, anions;
      for (int i = 1; i <= std::clamp(phase.N_cations, 0, 16); ++i) cations.push_back(std::string(phase.Cations(i).view()));
      for (int i = 1; i <= std::clamp(phase.N_anions, 0, 16); ++i) anions.push_back(std::string(phase.Anions(i).view()));
      w.out.put("(16(A,1X))", cations);
      w.out.put("(16(A,1X))", anions);
      w.out.line("!");
    }
  }
}

// The signed standard rotation n as its nine elements row by row (zeros for a number outside the table).
std::vector<int> rotation_elements(int n) {
  std::vector<int> e(9, 0);
  // The sign multiplies the elements: -5 gives rotation 5 with its nine elements negated. Element
  // (2, 3) lands at index 3 * 1 + 3 - 1 = 5.
  const int a = std::abs(n);
  // 0 and numbers above 36 leave here before the table is touched. The nine zeros let callers
  // still index r[0] to r[8].
  if (a < 1 || a > 36) return e;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      e[static_cast<size_t>(3 * (i - 1) + j - 1)] = (n < 0 ? -1 : 1) * CS::Standard_Rotations(a, i, j);
  return e;
}

void write_time_reversal(Writer_State& w, const RD::Phase_Record& phase) {
  w.out.line("! Time Reversal Operations on Crystal Space Group");
  // Unless Cen is 1, one value more than Nsym is written: Nsym 4 gives 4 values with Cen 1 and 5
  // otherwise.
  const int n = std::clamp(phase.Cen == 1 ? phase.Nsym : phase.Nsym + 1, 0, D::N_EQ);
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(phase.Time_Reversal(k));
  w.out.put("(25I3)", v);
}

// The operators given in the file: the count line, then the operators with their magnetic matrices (Isy 1) or
// the block's lines as read.
void write_operator_block(Writer_State& w, const RD::Phase_Record& phase) {
  const int jbt = std::abs(phase.Jbt);
  // Tested first, so Isy -2 takes this form whatever Jbt or Generator_Line hold. MagMat goes out
  // under the heading Ireps here.
  if (phase.Isy == -2) {
    w.out.line("! Nsym   Cen  Laue Ireps N_Bas");
    w.out.put("(5I6)", phase.Nsym, phase.Cen, phase.Laue, phase.MagMat, phase.N_Bas);
    w.out.line("! Real(0)-Imaginary(1) indicator for Ci");
    std::vector<int> c;
    for (int i = 1; i <= std::clamp(phase.N_Bas, 0, 12); ++i) c.push_back(phase.Ci(i));
    // The reader takes a line of indicators even without basis functions: an empty one would pass over as blank
    // and leave the first operator to be read in its place.
    if (c.empty()) c.push_back(0);
    w.out.put("(12I3)", c);
  } else if (jbt == 15) {
    w.out.line("!Nsym Cen Laue DepMat MagMat");
    w.out.put("(5I4)", phase.Nsym, phase.Cen, phase.Laue, phase.DepMat, phase.MagMat);
  } else if (phase.Generator_Line(1) != 0) {
    // Generators: the count line as read, not the reduced set they were closed to.
    w.out.line("!Nsym Cen Laue MagMat");
    // Only the first three numbers come from the generator line; MagMat is the phase's own.
    w.out.put("(4I4)", phase.Generator_Line(1), phase.Generator_Line(2), phase.Generator_Line(3), phase.MagMat);
  } else {
    w.out.line("!Nsym Cen Laue MagMat");
    w.out.put("(4I4)", phase.Nsym, phase.Cen, phase.Laue, phase.MagMat);
  }
  // For other values of Isy the operators exist as text: the stored lines go back between two !
  // lines, and the numeric operators below are not written.
  if (phase.Isy != 1) {
    w.out.line("!");
    // Both the count and the size of the array bound the loop, and an array that was not allocated
    // gives no lines.
    const int n = phase.Symmetry_Lines.allocated() ? std::min(phase.N_Mag_Lines, phase.Symmetry_Lines.ubound()) : 0;
    for (int i = 1; i <= n; ++i) w.out.line(trim(phase.Symmetry_Lines(i).view()));
    w.out.line("!");
    return;
  }
  // With no operators the count line stands alone, without column headings.
  if (phase.Nsym == 0) return;
  w.out.put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  // jbt has lost its sign above, so negative phase types count as well. For types outside this
  // list nmat is 0 and no magnetic matrix is written.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  const int nmat = magnetic ? std::clamp(phase.MagMat, 0, D::NMAGM) : 0;
  // The atomic-shift matrices of a modulated phase go with each operator before its magnetic ones.
  const int ndep = jbt == 15 ? std::clamp(phase.DepMat, 0, D::NMAGM) : 0;
  if (nmat != 0) w.out.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  if (ndep != 0) w.out.line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  for (int s = 1; s <= std::min(phase.Nsym, D::N_EQ); ++s) {
    const std::vector<int> r = rotation_elements(phase.Op(s).Rot);
    const RD::Operator_Record& op = phase.Op(s);
    // Each row of the rotation is followed by its own translation component: row 1, Tr(1), row 2,
    // Tr(2), row 3, Tr(3).
    w.out.put("(3(3I4,F12.6))", r[0], r[1], r[2], op.Tr(1), r[3], r[4], r[5], op.Tr(2), r[6], r[7], r[8], op.Tr(3));
    // DepM and MagM are indexed by matrix first and operator second. Both loops sit inside the
    // operator loop so that an operator's matrices follow it directly.
    for (int k = 1; k <= ndep; ++k) w.out.put("(9I4,F12.6)", rotation_elements(phase.DepM(k, s).Rot), phase.DepM(k, s).Ph);
    for (int k = 1; k <= nmat; ++k) {
      const std::vector<int> m = rotation_elements(phase.MagM(k, s).Rot);
      w.out.put("(9I4,F12.6)", m, phase.MagM(k, s).Ph);
    }
  }
}

// The cases are tested by rank: a group given as text wins over a magnetic symbol, and that over
// the Hall flag, so Hall_Flag matters only when neither of the first two is set.
void write_symbol_line(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const int jbt = std::abs(phase.Jbt);
  if (RD::is_true(phase.Magnetic_Group)) {
    // The magnetic group given as text: its lines as read, the space-group line first.
    const int n = phase.Symmetry_Lines.allocated() ? std::min(phase.N_Mag_Lines, phase.Symmetry_Lines.ubound()) : 0;
    for (int i = 1; i <= n; ++i) w.out.put("(A)", phase.Symmetry_Lines(i));
  } else if (phase.Magnetic_Symbol != 0) {
    w.out.put("(A20,A)", phase.SpaceGroup_Symbol, " Magnetic symmetry below");
  } else if (phase.Hall_Flag != 1) {
    w.out.line("!");
    if (jbt == 1 || jbt == 5)
      w.out.put("(A20,'     <--Space group symbol for hkl generation')", phase.SpaceGroup_Symbol);
    else
      w.out.put("(A20,'     <--Space group symbol')", phase.SpaceGroup_Symbol);
  } else {
    w.out.put("(A,A20)", "HALL ", phase.SpaceGroup_Symbol);
  }
}

void write_space_group(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const int jbt = std::abs(phase.Jbt);
  write_symbol_line(w, ph);
  // The group's text is already out through write_symbol_line, so nothing more is written,
  // whatever Isy holds.
  if (RD::is_true(phase.Magnetic_Group)) return;
  // With Isy 0 there is no operator block. Time-reversal values follow only if a magnetic symbol
  // was written and the phase type is 10 or 15, of either sign.
  if (phase.Isy == 0) {
    if (phase.Magnetic_Symbol != 0 && (jbt == 10 || jbt == 15)) write_time_reversal(w, phase);
    return;
  }
  write_operator_block(w, phase);
}

// The betas as written. A beta that the site ties to another with a multiplier other than 1 (code 10 n + 0.5
// beside the parent's 10 n + 1) is written as that multiple of the parent's written value: reading the file
// derives it so again, and the file reads back as written.
std::vector<float> written_betas(const RD::Control_Atom_Record& a) {
  std::vector<float> v = Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, false);
  const std::vector<float> c = Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true);
  // A code packs a parameter number and a multiplier: 20.5 gives number 2 and multiplier 0.5, and
  // -20.5 gives 2 and -0.5.
  auto number = [](float code) { return static_cast<int>(std::fabs(code) / 10.0f); };
  auto multiplier = [&number](float code) {
    return std::copysign(std::fabs(code) - 10.0f * static_cast<float>(number(code)), code);
  };
  // The parent goes through its F9.5 text first, because the rounded value is the one a reader
  // multiplies: 0.004006 counts as 0.00401.
  auto as_read = [](float x) { return std::stof(vx::rt::sformat("(F9.5)", x)); };
  for (size_t j = 0; j < c.size(); ++j) {
    const int n = number(c[j]);
    const float m = multiplier(c[j]);
    // Number 0 means no tie, and multipliers 1 and -1 keep the value held. A parent has multiplier
    // 1 and so is never altered here, which is why the order of j does not matter.
    if (n == 0 || std::fabs(std::fabs(m) - 1.0f) < 1.0e-4f) continue;
    // With codes 21 and 20.5 and a parent of 0.00400, the second beta becomes 0.00200. The first
    // match ends the search; if no parent is found the beta keeps its own value.
    for (size_t i = 0; i < c.size(); ++i)
      if (i != j && number(c[i]) == n && std::fabs(multiplier(c[i]) - 1.0f) < 1.0e-4f) {
        const float parent = as_read(v[i]);
        if (std::isfinite(parent)) v[j] = m * parent;
        break;
      }
  }
  return v;
}

void write_nuclear_atoms(Writer_State& w, int ph, int row0) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // Only the coordinate along the layer axis is scaled: with Layer_Axis 3 and a length of 10, Z
  // 0.25 is written as 2.5. The factors for Biso and Occ stay 1, and the codes are not scaled.
  float mult[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  if (phase.Layer_Axis >= 1 && phase.Layer_Axis <= 3)
    mult[phase.Layer_Axis - 1] = phase.Cell->Lengths(phase.Layer_Axis);

  w.out.put("(A,A)", "!Atom   Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes");
  // The level of the extra atom lines comes with the numbering of the codes; a file read back without it (the
  // writer's own check) finds the same level in its atoms.
  bool extra_lines = phase.Atom_Line_Level != 0 || std::abs(phase.Jbt) == 4;
  // The loop ends at the first atom that needs extra lines, either through N_t 2 to 5 or through a
  // value in Ix to Iz of at least 1e-9 in size.
  for (int r = row0 + 1; r <= std::min(row0 + phase.Nat, D::NATS) && !extra_lines; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    extra_lines = a.N_t >= 2 && a.N_t <= 5;
    for (int k = RD::atom::Ix; k <= RD::atom::Iz; ++k) extra_lines |= std::fabs(a.Val(k)) >= 1.0e-9f;
  }
  // Only the heading depends on this flag; the lines an atom gets are decided by its own N_t
  // below.
  if (extra_lines)
    w.out.put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  const int last = std::min(row0 + phase.Nat, D::NATS);
  for (int r = row0 + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    w.out.put("(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)", a.Atom, a.Typ, a.Val(RD::atom::X) * mult[0],
              a.Val(RD::atom::Y) * mult[1], a.Val(RD::atom::Z) * mult[2], a.Val(RD::atom::Biso) * mult[3],
              a.Val(RD::atom::Occ) * mult[4], a.In, a.Fin, a.N_t, a.Spc, trim(a.Comment.view()),
              Atom_Slots(a, RD::atom::X, RD::atom::Occ, true));
    // The sign of N_t is dropped for the choice of lines but was written as held on the atom line.
    const int nt = std::abs(a.N_t);
    if (nt == 2)
      w.out.put("(4X,5F9.5,F10.5,/,4X,5F9.2,F10.2)", written_betas(a),
                Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true));
    if (nt == 4 || nt == 5) {
      w.out.line("! Form-factor refinable parameters");
      w.out.put("(7F10.4,/,7F10.2)", Atom_Slots(a, RD::atom::Form_First, RD::atom::Form_First + 6, false),
                Atom_Slots(a, RD::atom::Form_First, RD::atom::Form_First + 6, true));
      w.out.put("(7F10.4,/,7F10.2)", Atom_Slots(a, RD::atom::Form_First + 7, RD::atom::Form_First + 13, false),
                Atom_Slots(a, RD::atom::Form_First + 7, RD::atom::Form_First + 13, true));
      // Each such atom takes the next harmonic set, so the atoms must be written in the order in
      // which the sets are stored.
      if (a.Typ.view() == "SASH") write_harmonic_set(w);
    }
    if (nt == 5)
      w.out.put("(4X,5F9.5,F10.5,A,/,4X,5F9.2,F10.2)", written_betas(a),
                " <- Betas 11,22,33,12,13,21", Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true));
  }
}

void write_transformation(Writer_State& w, const RD::Phase_Record& phase) {
  // The reader takes these lines for either flag: a file rewritten without them would not read back.
  if (std::abs(phase.Jdi) != 2 && std::abs(phase.Jvi) != 2) return;
  w.out.line("! Multiple Cell Transformation (origin in old cell)");
  // Jdi decides first, and Jvi counts only if Jdi is neither 2 nor -2: Jdi -2 with Jvi 2 gives the
  // transposed wording. The numbers written below are the same in both cases.
  if (phase.Jdi == 2 || (std::abs(phase.Jdi) != 2 && phase.Jvi == 2))
    w.out.line("! IT convention : (a',b',c') = (a, b, c) . M ");
  else
    w.out.line("! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (int k = 1; k <= 3; ++k)
    w.out.put("(3F6.1,F9.4)", phase.Transf_M(k, 1), phase.Transf_M(k, 2), phase.Transf_M(k, 3), phase.Transf_T(k));
}

void write_atoms(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // With no atoms the symmetry-mode blocks and the cell transformation are left out too.
  if (phase.Nat <= 0) return;
  const int row0 = RD::Atom_Offset(ph);
  if (row0 >= D::NATS) return;
  // The sign is kept because it matters for 6: Jbt 6 is written as nuclear atoms, -6 as magnetic
  // atom lines.
  const int jbt = phase.Jbt;
  // The multipolar layouts are not built: the reader refuses those phases.
  if (jbt == 0 || jbt == 2 || jbt == -2 || jbt == 6) write_nuclear_atoms(w, ph, row0);
  if (jbt == 4 || jbt == -4) Write_Rigid_Body_Atoms(w, ph, row0);
  if (jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5) Write_Magnetic_Atoms(w, ph, row0);
  if (jbt == 10 || jbt == -10 || jbt == -6) Write_Magnetic_Atom_Lines(w, ph, row0);
  if (jbt == 15 || jbt == -15) Write_Modulated_Atoms(w, ph, row0);
  Write_Symmetry_Mode_Blocks(w, ph);
  write_transformation(w, phase);
}

// The phase's distance, angle and moment restraints, as the reader takes them back.
void write_soft_constraints(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  // A count of 0 drops the heading as well as the lines. The same holds for angles and moments
  // below, and each loop stops at NCONST, the limit used for all three kinds.
  if (phase.Dis != 0) {
    w.out.line("! Soft distance constraints:");
    for (int k = 1; k <= std::min(phase.Dis, D::NCONST); ++k) {
      const RD::Distance_Restraint& d = rs.Dist(k);
      w.out.put("(2(A,1X),I3,5(1X,F10.5))", d.Label1.view(), d.Label2.view(), d.Op, d.Tr(1), d.Tr(2), d.Tr(3), d.Dist,
                d.Sigma);
    }
  }
  if (phase.Ang != 0) {
    w.out.line("! Soft angle constraints:");
    for (int k = 1; k <= std::min(phase.Ang, D::NCONST); ++k) {
      const RD::Angle_Restraint& a = rs.Angle(k);
      w.out.put("(3(A,1X),I3,I4,2(1X,3F7.4),F7.2,F5.2)", a.Label1.view(), a.Label2.view(), a.Label3.view(), a.Op1,
                a.Op2, a.Tr(1), a.Tr(2), a.Tr(3), a.Tr(4), a.Tr(5), a.Tr(6), a.Angle, a.Sigma);
    }
  }
  if (phase.Mom != 0) {
    w.out.line("! Soft moment constraints:");
    for (int k = 1; k <= std::min(phase.Mom, D::NCONST); ++k) {
      const RD::Moment_Restraint& m = rs.Moment(k);
      w.out.put("(A,F8.3,F8.5)", m.Label.view(), m.Moment, m.Sigma);
    }
  }
}

}  // namespace

// Gives code outside this file the same derived betas that the writer puts into the atom lines.
std::vector<float> Written_Betas(const RD::Control_Atom_Record& a) { return written_betas(a); }

void write_harmonic_set(Writer_State& w) {
  // The counter lives in the writer state and is not reset here, so the sets run on from atom to
  // atom: the third call writes SASH(3). It advances even when the number is too high and nothing
  // is written.
  const int k = ++w.harmonic_sets;
  if (k > RD::N_OBJECTS) return;
  const RD::SASH_Object& s = RD::SASH(k);
  std::vector<float> m;
  // The first index runs fastest, so the nine numbers go out as (1,1), (2,1), (3,1), (1,2) and so
  // on.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m.push_back(s.Matrix(i, j));
  w.out.put("(A,I3,9F8.4)", s.Type, s.N_Terms, m);
  const int n = std::clamp(s.N_Terms, 0, 12);
  std::vector<int> terms;
  // The type sets how many integers a term has: two ylmp terms give 6 numbers, two klj terms give
  // 4. Another type gets only the line above.
  if (s.Type.trimmed() == "ylmp") {
    for (int t = 1; t <= n; ++t)
      for (int i = 1; i <= 3; ++i) terms.push_back(s.Terms(i, t));
    w.out.put("(12(1X,3I3))", terms);
  } else if (s.Type.trimmed() == "klj") {
    for (int t = 1; t <= n; ++t)
      for (int i = 1; i <= 2; ++i) terms.push_back(s.Terms(i, t));
    w.out.put("(11(2X,2I3))", terms);
  }
}

// The order of the calls is part of the file format. The header lines carry the counts, such as
// Nat, Dis, Ang and Nvk, that announce the atoms, restraints and vectors, so they must come before
// those blocks.
void Write_Phase(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  write_separator(w);
  for (int n = 1; n <= n_patterns(); ++n) {
    // A pattern that is not being refined, or to which this phase adds nothing, gets no R_Bragg
    // line.
    if (RD::Run.Refine_Pattern(n) == 0 || RD::Phase_Pattern(ph, n).Contributes == 0) continue;
    w.out.put("(A,I3,A,I3,A,F8.2)", "!  Data for PHASE number: ", ph, "  ==> Current R_Bragg for Pattern#", n, ": ",
              R_Bragg(ph, n));
  }
  write_separator(w);
  w.out.put("(A)", trim(phase.Name.view()));
  w.out.line("!");

  if (phase.N_Commands > 0) {
    const auto commands = domain_commands(ph);
    w.out.line("COMMANDS");
    for (int i = 1; i <= std::min(phase.N_Commands, RD::N_COMMANDS); ++i) w.out.put("(A)", trim(commands(i).view()));
    w.out.line("END COMMANDS");
  }

  write_header_lines(w, ph);
  write_space_group(w, ph);
  write_atoms(w, ph);
  for (int n = 1; n <= n_patterns(); ++n)
    if (RD::Phase_Pattern(ph, n).Contributes != 0) Write_Phase_Pattern_Section(w, ph, n);
  // Propagation vectors and chiral fractions close a phase that has them (the -k partners added when reading are
  // not written: the header's negative Nvk brings them back). The soft constraints come last.
  if (phase.Nvk != 0) {
    w.out.put("(A)", "! Propagation vectors: ");
    // Takes the same half as the header: Nvk 6 with sign Y writes vectors 1 to 3, to go with the
    // -3 there.
    const int k_written = std::min(phase.Nvk_Sign.view() == "Y" ? phase.Nvk / 2 : phase.Nvk, D::N_EQ);
    for (int k = 1; k <= k_written; ++k) {
      const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(k);
      w.out.put("(3F12.7,10X,A,I2)", kv.K(1), kv.K(2), kv.K(3), "Propagation Vector ", k);
      std::vector<float> codes;
      for (int c = 1; c <= 3; ++c) codes.push_back(kv.Code(c));
      w.out.put("(3F12.6)", codes);
    }
  }
  // The patterns are not tested for a contribution here: with the flag set, each of them gets its
  // fraction and code.
  if (phase.Chiral_Flag != 0)
    for (int n = 1; n <= n_patterns(); ++n) {
      w.out.line("! Chiral fraction + code");
      w.out.put("(2F14.5)", RD::Phase_Pattern(ph, n).Val(RD::slot::Chiral_Fraction),
                RD::Phase_Pattern(ph, n).Code(RD::slot::Chiral_Fraction));
    }
  write_soft_constraints(w, ph);
}

}  // namespace Vardex_Control_Writer::detail

namespace Vardex_Control_Writer {

// Both ends count: first 3 and last 7 give five numbers, and a last below first gives an empty
// list. One flag picks codes or values for the whole range, so a value line and its code line can
// be written from the same bounds.
std::vector<float> Atom_Slots(const Vardex_Run_Data::Control_Atom_Record& a, int first, int last, bool codes) {
  std::vector<float> v;
  for (int i = first; i <= last; ++i) v.push_back(codes ? a.Code(i) : a.Val(i));
  return v;
}

}  // namespace Vardex_Control_Writer
