// The atom block of a rigid-body phase in the control-file fragments of the kept solutions: free atoms, the first
// atom of each group with the group's parameters, and the further members, every code column 0.00.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;

namespace {

int nearest(float x) {
  if (!std::isfinite(x) || std::fabs(x) > 1.0e6f) return x > 0.0f ? 999999 : -999999;
  return static_cast<int>(std::lround(x));
}

bool known_kind(const RD::Control_Atom_Record& a) { return a.Mag >= 0 && a.Mag <= 3; }

// The internal coordinates by KIND: the angles in degrees with three decimals, so that a value above 100 keeps
// the blank that parts it from its neighbour.
const char* internal_format(const RD::Control_Atom_Record& a) {
  if (a.Vek < 1 || a.Mag == 1) return "f9.5,f9.5,f9.5";
  if (a.Mag == 2) return "f9.5,f9.3,f9.5";
  return "f9.5,f9.3,f9.3";
}

std::string zeros(int n, int lead) {
  std::string l(static_cast<size_t>(lead), ' ');
  for (int k = 0; k < n; ++k) l.append(vx::rt::sformat("(f9.2)", 0.0f));
  return l;
}

}  // namespace

void detail::Rigid_Body_Atoms(std::vector<std::string>& out, int phase, int& harmonic_sets) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  const int last = std::min(offset + std::max(ph.Nat, 0), Vardex_Dimensions::NATS);
  // The group atoms follow the solution just loaded into the group parameters (a group of a KIND the builder does
  // not know was never built: its atoms are written as they stand).
  bool buildable = true;
  for (int r = offset + 1; r <= last; ++r) buildable = buildable && (RD::Atoms(r).Vek < 1 || known_kind(RD::Atoms(r)));
  if (buildable) Vardex_Rigid_Body::Set_Rigid_Body_Groups_Fast(phase, last - offset, offset);
  bool zmatrix = false;
  for (int r = offset + 1; r <= last; ++r) zmatrix = zmatrix || nearest(std::fabs(RD::Atoms(r).Val(RD::atom::Rigid_P6))) == 4;
  out.emplace_back("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  out.emplace_back(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                           : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int r = offset + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    const std::string label(a.Atom.view()), type(a.Typ.view()), text = vx::rt::trim(a.Comment.view());
    if (Vardex_Control_Reader::Label_Index_Is_One(a.Atom.view())) {
      if (a.Vek >= 1 && !known_kind(a)) continue;
      const std::vector<float> v = Vardex_Control_Writer::Rigid_Atom_File_Values(a, true);
      const bool deg = a.Vek >= 1;
      out.push_back(vx::rt::sformat(deg ? "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a)" : "(a,1x,a,2x,8f9.5,i3,2x,a)", label, type,
                                    v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], a.Spc, text));
      out.push_back(zeros(8, 13));
      const std::string tail = deg ? ",3f9.5,2f9.3,2i6)" : ",5f9.5,2i6)";
      out.push_back(vx::rt::sformat("(4x," + std::string(internal_format(a)) + tail, v[9], v[10], v[11], v[12], v[13],
                                    v[14], v[15], v[16], a.Vek, a.Mag));
      out.push_back(zeros(7, 4));
    } else if (Vardex_Control_Reader::Label_Has_No_Digit(a.Atom.view())) {
      using namespace RD::atom;
      out.push_back(vx::rt::sformat("(a,1x,a,2x,5f9.5,20x,4i3,2x,a)", label, type, a.Val(X), a.Val(Y), a.Val(Z),
                                    a.Val(Biso), a.Val(Occ), a.N_t, 0, 0, a.Spc, text));
      out.push_back(zeros(5, 13));
      // The form factors, harmonic set and betas the reader takes for this atom, with the fragment's codes of 0.
      const std::vector<std::string> tail = Vardex_Control_Writer::Rigid_Free_Atom_Tail_Lines(a, harmonic_sets, false);
      out.insert(out.end(), tail.begin(), tail.end());
    } else {
      const std::vector<float> v = Vardex_Control_Writer::Rigid_Atom_File_Values(a, false);
      out.push_back(vx::rt::sformat("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", label, type, v[1], v[2], v[3], v[4], v[5],
                                    nearest(v[6]), nearest(v[7]), nearest(v[8]), a.Spc, text));
      if (a.Vek >= 1 && !known_kind(a)) continue;
      out.push_back(zeros(5, 13));
      out.push_back(vx::rt::sformat("(4x," + std::string(internal_format(a)) + ")", v[9], v[10], v[11]));
      out.push_back(zeros(3, 4));
    }
  }
}

}  // namespace Vardex_Annealing
