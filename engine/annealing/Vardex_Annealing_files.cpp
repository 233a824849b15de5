// The control-file fragments of the kept solutions (.so1 to .so9): per phase the phase block with the atoms of
// that solution, so that a refinement can start from any of them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;
using namespace detail;

namespace {

constexpr int Solution_Unit = 50;

// The code word the control file shows for a value: s (10 n + |m|), s the multiplier's sign. Computed apart, so the
// model's multipliers stay as they are.
float code_word(const RD::Control_Atom_Record& at, int s) {
  const float m = at.Code(s);
  const float c = 10.0f * static_cast<float>(at.Num(s)) + std::fabs(m);
  return at.Num(s) == 0 ? 0.0f : (m < 0.0f ? -c : c);
}

// The atoms of the phase take solution k (the first slot of each searched parameter its value, the further ones
// following by their multipliers).
void load_solution(int pattern, int phase, int k) {
  Clear_Marks();
  const int npar = std::min(Parameter_Count(), D::SOLUC.ubound(1));
  Scan_Slots(pattern, phase, RD::Atom_Offset(phase), RD::Phase(phase).Nat, false,
             [&](float& value, int num, float mult, Slot_Kind kind, int) {
               if (kind != Slot_Kind::Atom || num < 1 || num > npar || D::NUMPAR(num) == 0) return true;
               if (D::IANA(num) == 0) {
                 const float old = value;
                 value = D::SOLUC(num, k);
                 D::SHF(num) = value - old;
                 D::IANA(num) = 1;
               } else {
                 value += mult * D::SHF(num);
               }
               return true;
             });
}

// The atoms of a crystal-plus-magnetic phase (Jbt 10 or -10): positions, then the moment values with MagPh for a
// magnetic atom (N_t 1 or 3), the betas (N_t 2 or 3) and the form-factor values (N_t 4 and 5), each line followed
// by its code words. harmonic_sets counts the SASH sets of the fragment written so far.
void crystal_magnetic_atoms(std::vector<std::string>& out, int p, int& harmonic_sets) {
  const RD::Phase_Record& ph = RD::Phase(p);
  out.push_back(std::string("!Atom   Typ    Mag Vek      X         Y    ").append("     Z       Biso      Occ    N_type"));
  out.emplace_back("!Line below:Codes");
  if (ph.Jbt == -10) {
    out.push_back(std::string("!       Rm      Rphi   Rtheta        Im   ").append("    Rphi     Rtheta      MagPh"));
  } else {
    out.push_back(std::string("!       Rx       Ry        Rz        Ix   ").append("     Iy        Iz      MagPh"));
  }
  out.emplace_back("!Line below:Codes or...");
  out.push_back(std::string("!    beta11   beta22   beta33   beta12").append("   beta13   beta23  /Line below:Codes"));
  const int offset = RD::Atom_Offset(p);
  auto values = [](const RD::Control_Atom_Record& at, int from, int to, const char* fmt) {
    std::string l;
    for (int s = from; s <= to; ++s) l.append(vx::rt::sformat(fmt, at.Val(s)));
    return l;
  };
  auto codes = [](const RD::Control_Atom_Record& at, int from, int to, std::string l) {
    for (int s = from; s <= to; ++s) l.append(vx::rt::sformat("(f10.2)", code_word(at, s)));
    return l;
  };
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    out.push_back(vx::rt::sformat("(a,1x,a,3x,i4,1x,i2,1x)", std::string(at.Atom.view()), std::string(at.Typ.view()),
                                  at.Mag, at.Vek) +
                  values(at, 1, 5, "(f10.5)") + vx::rt::sformat("(i5)", at.N_t));
    out.push_back(codes(at, 1, 5, std::string(22, ' ')));
    if (at.N_t == 1 || at.N_t == 3) {
      out.push_back(values(at, 6, 12, "(f10.5)") + " <-MagPar");
      out.push_back(codes(at, 6, 12, ""));
    }
    if (at.N_t == 2 || at.N_t == 3) {
      out.push_back(values(at, 13, 18, "(f10.5)") + " <-Betas");
      out.push_back(codes(at, 13, 18, ""));
    }
    // The form-factor lines that the reader takes for N_type 4 and 5 (a flipping-ratio search anneals them), then
    // the betas of 5: without them the fragment would lose those values and read its next atom as one of them.
    if (at.N_t == 4 || at.N_t == 5 || at.N_t == -5) {
      const std::string_view typ = at.Typ.view();
      const int pairs = typ == "MULT" ? 5 : typ == "HXAP" ? 3 : 2;
      for (int j = 0; j < pairs; ++j) {
        const int first = RD::atom::Form_First + 7 * j;
        out.push_back("  " + values(at, first, first + 6, "(f10.5)"));
        out.push_back(codes(at, first, first + 6, "  "));
      }
      // The harmonic set or orbital object the reader takes next, in the control file's own lines.
      const std::vector<std::string> objects = Vardex_Control_Writer::Atom_Object_Lines(at, harmonic_sets, true);
      out.insert(out.end(), objects.begin(), objects.end());
    }
    if (at.N_t == 5) {
      out.push_back("  " + values(at, 13, 18, "(f10.5)") + " <-Betas");
      out.push_back(codes(at, 13, 18, ""));
    }
  }
}

// The values that follow the colon of a MAGDOM line: the domain's population (and its chirality population when the
// set carries both), each with its code word as the reader takes it back. A TWIN word written after the colon
// would be lost with the old values, so the set's twin flag is said again there.
std::string domain_values(const RD::Magnetic_Domain_Set& set, int d) {
  std::string v = RD::is_true(set.Phase_Flag)
                      ? vx::rt::sformat("(2f10.5,2f8.2)", set.Population(1, d), set.Population(2, d), set.Code(1, d),
                                        set.Code(2, d))
                      : vx::rt::sformat("(f10.5,f8.2)", set.Population(1, d), set.Code(1, d));
  if (RD::is_true(set.Twin_Flag)) v.append("    TWIN");
  return v;
}

// The rotation of the signed number n of the standard table (a negative number: the rotation times -1), row by row.
std::string rotation_rows(int n, const char* fmt) {
  const int rot = std::abs(n);
  const int sg = n < 0 ? -1 : 1;
  std::string l;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      l.append(vx::rt::sformat(fmt, rot >= 1 && rot <= 36 ? sg * CS::Standard_Rotations(rot, r, c) : 0));
  return l;
}

// The atoms of the other phase types (purely magnetic, user magnetic and the rest): positions and the first three
// moment values, then the next ones with the betas and MagPh, each line followed by its code words.
void magnetic_atoms(std::vector<std::string>& out, int p) {
  const RD::Phase_Record& ph = RD::Phase(p);
  const std::string lead = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    out.push_back(lead + "   Biso   Occ      C1      C2      C3");
    out.push_back(std::string("!       C4     C5     C6      C7      C8    ").append("  C9     MagPh"));
  } else if (ph.Jbt == 1) {
    out.push_back(lead + "   Biso   Occ      Rx      Ry      Rz");
    out.push_back(std::string("!       Ix     Iy     Iz    beta11  beta22  ").append("beta33   MagPh"));
  } else if (ph.Jbt == -1) {
    out.push_back(lead + "   Biso   Occ      Rm      Rphi  Rtheta");
    out.push_back(std::string("!       Im   Iphi   Itheta  beta11  beta22  ").append("beta33   MagPh"));
  } else {
    out.push_back(lead + "   Biso   Occ      Mom     Phic   Phase");
    out.emplace_back("!     Phi & Theta  of Cone-axis + unused params");
  }
  const int offset = RD::Atom_Offset(p);
  static constexpr int second[] = {9, 10, 11, 13, 14, 15, 12};
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    std::string l = vx::rt::sformat("(a,1x,a,i3,1x,i2,1x)", std::string(at.Atom.view()), std::string(at.Typ.view()),
                                    at.Mag, at.Vek);
    for (int s = 1; s <= 5; ++s) l.append(vx::rt::sformat("(f8.5)", at.Val(s)));
    for (int s = 6; s <= 8; ++s) l.append(vx::rt::sformat("(f8.3)", at.Val(s)));
    out.push_back(l);
    std::string c(18, ' ');
    for (int s = 1; s <= 8; ++s) c.append(vx::rt::sformat("(f8.2)", code_word(at, s)));
    out.push_back(c);
    std::string v = "  ", w = "  ";
    for (int s : second) {
      v.append(vx::rt::sformat(s == 12 ? "(f8.5)" : "(f8.3)", at.Val(s)));
      w.append(vx::rt::sformat("(f8.2)", code_word(at, s)));
    }
    out.push_back(v);
    out.push_back(w);
  }
}

void phase_block(std::vector<std::string>& out, int pattern, int p, int k, int& harmonic_sets) {
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, pattern);
  out.emplace_back("!");
  out.push_back(vx::rt::sformat("(a,i3,a,f8.2)", "!  Data for PHASE number: ", p, "  ==> Current R_Bragg: ",
                                Best_Costs(k)));
  out.emplace_back(ph.Name.view());
  out.emplace_back("!");
  if (ph.N_Commands > 0) {
    out.emplace_back("COMMANDS");
    const RD::Magnetic_Domain_Set* set = Domain_Record(p);
    int domain = 0;
    for (int c = 1; c <= std::min(ph.N_Commands, RD::N_COMMANDS); ++c) {
      const std::string line(ph.Commands(c).view());
      const int colon = vx::rt::index(line, ":");
      if (set && colon > 0 && vx::rt::index(ORVL_Text_Tools::Upper_Case_Copy(line), "MAGDOM") > 0 && ++domain <= 24) {
        out.push_back(line.substr(0, static_cast<size_t>(colon)) + domain_values(*set, domain));
        if (static_cast<int>(out.back().size()) < static_cast<int>(line.size())) out.back().resize(line.size(), ' ');
      } else {
        out.push_back(line);
      }
    }
    out.emplace_back("END COMMANDS");
  }
  out.push_back(std::string("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt").append(" Irf Isy Str Furth     ATZ   Nvk Npr More"));
  const int nvk = ph.Nvk_Sign.view() == "Y" ? -(ph.Nvk / 2) : ph.Nvk;
  out.push_back(vx::rt::sformat("(3i4,3f4.1,5i4,f12.2,3i4)", ph.Nat, ph.Dis, ph.Ang, pp.Pref(1, 1), pp.Pref(2, 1),
                                pp.Pref(3, 1), ph.Jbt, 0, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk, pp.Npr, ph.More));
  out.emplace_back("!");
  if (ph.More != 0) {
    out.push_back(std::string("!Jvi Jdi Hel Sol Mom Ter  Brind").append("   RMua    RMub    RMuc   Jtyp"));
    out.push_back(vx::rt::sformat("(6i4,4f8.4,i4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.Rmua,
                                  pp.Rmub, pp.Rmuc, pp.Jtyp));
    out.emplace_back("!");
  }
  const bool magnetic_symmetry = ph.Magnetic_Symbol != 0;
  out.push_back(vx::rt::sformat("(a20)", std::string(ph.SpaceGroup_Symbol.view()))
                    .append(magnetic_symmetry ? " Magnetic symmetry below" : "     <--Space group symbol"));
  if (ph.Isy == 0 && std::abs(ph.Jbt) == 10 && magnetic_symmetry) {
    out.emplace_back("! Time Reversal Operations on Crystal Space Group");
    std::string l;
    const int n = std::clamp(ph.Cen != 1 ? ph.Nsym + 1 : ph.Nsym, 0, Vardex_Dimensions::N_EQ);
    for (int s = 1; s <= n; ++s) {
      if (s > 1 && (s - 1) % 24 == 0) {
        out.push_back(l);
        l.clear();
      }
      l.append(vx::rt::sformat("(i3)", ph.Time_Reversal(s)));
    }
    out.push_back(l);
  }
  if (ph.Isy != 0) {
    out.emplace_back("!Nsym Cen Laue MagMat");
    out.push_back(vx::rt::sformat("(4i4)", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat));
    if (ph.Isy == 1) {
      if (ph.Nsym != 0) {
        out.push_back(std::string("!S11 S12 S13     T1        S21 S22 S23     T2").append("    S31 S32 S33       T3"));
        if (ph.MagMat != 0) out.emplace_back("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
      }
      const int jbt = std::abs(ph.Jbt);
      const int sets = jbt == 1 || jbt == 5 || jbt == 10 ? std::clamp(ph.MagMat, 0, Vardex_Dimensions::NMAGM) : 0;
      for (int s = 1; s <= std::min(ph.Nsym, Vardex_Dimensions::N_EQ); ++s) {
        const RD::Operator_Record& op = ph.Op(s);
        const std::string rows = rotation_rows(op.Rot, "(i4)");
        std::string l;
        for (int r = 1; r <= 3; ++r)
          l.append(rows.substr(static_cast<size_t>(12 * (r - 1)), 12)).append(vx::rt::sformat("(f12.6)", op.Tr(r)));
        out.push_back(l);
        for (int m = 1; m <= sets; ++m)
          out.push_back(rotation_rows(ph.MagM(m, s).Rot, "(i4)") + vx::rt::sformat("(f12.6)", ph.MagM(m, s).Ph));
      }
    } else if (ph.Symmetry_Lines.allocated()) {
      for (int s = 1; s <= ph.Symmetry_Lines.ubound(); ++s)
        if (!ph.Symmetry_Lines(s).trimmed().empty()) out.emplace_back(ph.Symmetry_Lines(s).trimmed());
      out.emplace_back("!");
    }
  }
  load_solution(pattern, p, k);
  if (std::abs(ph.Jbt) == 10) {
    crystal_magnetic_atoms(out, p, harmonic_sets);
    return;
  }
  if (std::abs(ph.Jbt) == 4) {
    Rigid_Body_Atoms(out, p, harmonic_sets);
    return;
  }
  if (ph.Jbt != 0) {
    magnetic_atoms(out, p);
    return;
  }
  out.push_back(std::string("!Atom   Typ       X        Y        Z     Biso").append("      Occ     In Fin N_t  /Codes"));
  const int offset = RD::Atom_Offset(p);
  bool betas = false;
  for (int a = 1; a <= ph.Nat; ++a) betas = betas || std::abs(RD::Atoms(offset + a).N_t) == 2;
  if (betas)
    out.push_back(std::string("!      beta11   beta22   beta33   beta12").append("   beta13   beta23  /Codes"));
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    std::string l = vx::rt::sformat("(a,1x,a,2x)", std::string(at.Atom.view()), std::string(at.Typ.view()));
    for (int s = 1; s <= 5; ++s) l.append(vx::rt::sformat("(f9.5)", at.Val(s)));
    l.append(vx::rt::sformat("(3i4)", at.In, at.Fin, at.N_t));
    out.push_back(l);
    std::string c = "             ";
    for (int s = 1; s <= 5; ++s) c.append(vx::rt::sformat("(f9.2)", code_word(at, s)));
    out.push_back(c);
    if (std::abs(at.N_t) == 2) {
      std::string b = "    ", z = "    ";
      for (int s = 13; s <= 18; ++s) {
        b.append(vx::rt::sformat("(f9.5)", at.Val(s)));
        z.append(vx::rt::sformat("(f9.2)", 0.0f));
      }
      out.push_back(b);
      out.push_back(z);
    }
    // The form-factor values of N_t 4 and 5, then a SASH atom's harmonic set, then the betas of 5: the lines the
    // reader takes for such an atom, without which the fragment would read its next atom from them.
    if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
      out.emplace_back("! Form-factor refinable parameters");
      for (const int first : {RD::atom::Form_First, RD::atom::Form_First + 7}) {
        std::string f = "    ", z = "    ";
        for (int s = first; s < first + 7; ++s) {
          f.append(vx::rt::sformat("(f9.5)", at.Val(s)));
          z.append(vx::rt::sformat("(f9.2)", 0.0f));
        }
        out.push_back(f);
        out.push_back(z);
      }
      const std::vector<std::string> objects = Vardex_Control_Writer::Atom_Object_Lines(at, harmonic_sets, false);
      out.insert(out.end(), objects.begin(), objects.end());
    }
    if (std::abs(at.N_t) == 5) {
      std::string b = "    ", z = "    ";
      for (int s = RD::atom::Beta_First; s <= RD::atom::Beta_Last; ++s) {
        b.append(vx::rt::sformat("(f9.5)", at.Val(s)));
        z.append(vx::rt::sformat("(f9.2)", 0.0f));
      }
      out.push_back(b);
      out.push_back(z);
    }
  }
}

}  // namespace

void Write_Best_Configuration_Files(int pattern) {
  const int n = std::min(RD::Run.Nsolu, 9);
  if (n <= 0 || !D::SOLUC.allocated()) return;
  const std::string job(FE::Job_Code.trimmed());
  for (int k = n; k >= 1; --k) {
    // A place no configuration reached holds no solution: a fragment of it would be a structure never scored.
    if (!(Best_Costs(k) < 0.5f * Monte_Carlo_Empty_Cost)) continue;
    std::vector<std::string> lines;
    int harmonic_sets = 0;  // numbered across the fragment's phases, as the reader numbers them
    for (int p = 1; p <= RD::Phase_Count(); ++p) phase_block(lines, pattern, p, k, harmonic_sets);
    const std::string name = job + ".so" + std::to_string(k);
    if (!vx::rt::open(Solution_Unit, name, vx::rt::OpenOptions{}).ok()) {
      FE::Write_Line("Error opening the file: " + name);
      FE::Set_Output_Lost();
      continue;
    }
    for (const std::string& l : lines) vx::rt::write(Solution_Unit, "(a)", l);
    FE::Close_Output(Solution_Unit);
  }
}

}  // namespace Vardex_Annealing
