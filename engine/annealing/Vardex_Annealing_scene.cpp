// What a search shows of its current structure while it runs: the scene simann.svz for the 3-D viewer, renewed as
// each temperature ends, and the frames file (.snl) with the symmetry-equivalent positions of every cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MF = Vardex_Model_Files;
namespace SM = Vardex_Symmetry_Modes;

namespace {

// Write_Simann_Scene writes to this unit without opening it, so its caller must have the unit
// open. Cycle_Scene does not use it.
constexpr int Scene_Unit = 30;

// A coordinate as the scene takes it: f16.5 left-adjusted, one blank in front unless it is negative.
std::string coordinate_text(float v) {
  std::string s = vx::rt::sformat("(f16.5)", v);
  // For 0.25 the text becomes " 0.25000" and for -0.25 "-0.25000": both have eight characters, so
  // the digits of a column line up whatever the sign.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s.rfind('-', 0) == 0 ? s : " " + s;
}

std::string rtrim(std::string s) {
  // For a text of blanks the search gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Builds the scene in memory instead of writing it, so that Cycle_Scene can compare it with the
// previous one. A phase without atoms gives an empty list, without even the title.
std::vector<std::string> simann_scene_lines(int phase) {
  std::vector<std::string> out;
  const int o = RD::Atom_Offset(phase);
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (ph.Nat < 1) return out;
  const vx::rt::FVec<float, 6>& cell = RD::Phase_Pattern(phase, 1).Cell;
  const std::string cell_text = vx::rt::fit(vx::rt::sformat("(a,3f12.5,3f12.3)", "CELL ", cell(1), cell(2), cell(3),
                                                           cell(4), cell(5), cell(6)),
                                            80);
  const std::string spaceg = vx::rt::fit("SPACEG " + vx::rt::fit(ph.SpaceGroup_Symbol.view(), 20), 80);
  out.push_back("!Title: Current Structure output by Simulated Annealing");
  out.push_back(spaceg);
  out.push_back(cell_text);
  out.push_back("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  const SM::Mode_Phase& modes = SM::Phases(phase);
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(o + a);
    std::string head = vx::rt::fit("Atom " + vx::rt::fit(at.Atom.view(), 6) + " " + vx::rt::fit(at.Typ.view(), 4), 256);
    // "Atom ", the label in 6, a blank and the type in 4 fill exactly 16 characters, where the
    // first coordinate begins.
    for (int j = 1; j <= 3; ++j) {
      float v = at.Val(j);
      // The drawn coordinate is the stored one plus Coeff * V(j) * amplitude for each mode
      // carrying the atom's label. For example 0.25 with Coeff 0.5, V 0.2 and amplitude 0.1 is
      // drawn at 0.26. The sum stays in v, so the atom record itself is not changed.
      for (int r = 0; r < std::min<int>(modes.N_Vector, static_cast<int>(modes.Vector_Modes.size())); ++r) {
        const SM::Mode_Record& m = modes.Vector_Modes[static_cast<size_t>(r)];
        if (m.Atm.view() != at.Atom.view()) continue;
        // The amplitudes sit behind the fixed slots of the phase's values on pattern 1. A mode
        // whose Nm is outside 1 to N_Amplitudes gets slot 0 and adds nothing.
        const int s = m.Nm >= 1 && m.Nm <= modes.N_Amplitudes ? RD::slot::Last_Fixed + m.Nm : 0;
        if (s > 0) v += m.Coeff * m.V(j) * RD::Phase_Pattern(phase, 1).Val(s);
      }
      // The coordinates start at offsets 16, 28 and 40. Cutting the line there and padding it
      // again with fit keeps these columns fixed, however short the previous number was.
      head = vx::rt::fit(head.substr(0, static_cast<size_t>(16 + 12 * (j - 1))) + rtrim(coordinate_text(v)), 256);
    }
    out.push_back(rtrim(head) + "  " + rtrim(MF::Svz_Display_Text(std::string(at.Comment.view()))));
  }
  // A second pass over the atoms puts these lines after the whole atom list. The keyword is found
  // in an upper-case copy but cut from the original text, so the positions in both must agree. A
  // line runs from its keyword to the end of the comment.
  for (int a = 1; a <= ph.Nat; ++a) {
    const std::string text(RD::Atoms(o + a).Comment.view());
    if (rtrim(text).empty()) continue;
    const std::string U = vx::rt::upper(text);
    for (const char* w : {"BOND", "CONN", "POLY"}) {
      const size_t p = U.find(w);
      if (p != std::string::npos) out.push_back(text.substr(p));
    }
  }
  return out;
}

}  // namespace

void Write_Simann_Scene(int phase) {
  for (const std::string& l : simann_scene_lines(phase)) vx::rt::write(Scene_Unit, "(a)", l);
}

// Appends one frame: a blank line, then the orbit of each atom. The labels are filled while
// V.First_Frame is set; the call clears it at its end, and later frames carry 16 blanks instead.
// The offset must be the phase's own atom offset, as Cycle_Scene passes it.
void Write_Equivalent_Atom_Positions(int phase, int offset, int unit) {
  vx::rt::write(unit, "(a)", "   ");
  std::string label(16, ' ');
  const RD::Phase_Record& ph = RD::Phase(phase);
  for (int j = 1; j <= ph.Nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    if (V.First_Frame) label = vx::rt::fit(vx::rt::fit(at.Typ.view(), 4) + "  " + vx::rt::fit(at.Atom.view(), 6), 16);
    int n = 0;
    vx::rt::Mat<float> orbit;
    // A space group has at most 192 general positions in its conventional cell. The loop below
    // applies the same bound, so it never reads past the array.
    orbit.allocate(3, 192);
    CS::Equivalent_Positions(vx::rt::V3<float>{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)}, ph.SpG,
                             n, orbit);
    for (int i = 1; i <= std::min(n, 192); ++i)
      vx::rt::write(unit, "(3f14.8,10x,a)", orbit(1, i), orbit(2, i), orbit(3, i), label);
  }
  V.First_Frame = false;
}

namespace {

// frame_header fills the magnetic entries up to NMAGM and Write_Magnetic_Frame reads them up to
// the same bound, so a change of NMAGM has to go with a change of Frame_Operator.
static_assert(Vardex_Dimensions::NMAGM == 8, "a frame operator holds one magnetic matrix per set");

using vx::rt::M3;
using vx::rt::V3;

// The coordinate brought into [0, 1) step by step; steps counts the cells crossed (+1 per increase).
float into_cell(float x, int& steps) {
  // Set before the early returns, so a coordinate left where it stands reports no cell crossed.
  steps = 0;
  if (!std::isfinite(x)) return x;
  // Far outside the cell float steps would not move the coordinate: such an atom is drawn where it stands.
  if (std::fabs(x) > 1.0e6f) return x;
  // The result always equals x + steps: -1.25 becomes 0.75 with steps 2, and 2.25 becomes 0.25
  // with steps -2.
  while (x < 0.0f) {
    x += 1.0f;
    ++steps;
  }
  // The limit just under 1 brings a coordinate that rounding left short of a full cell next to 0,
  // where its equivalents are. So -0.000005 goes up to 0.999995 and back down, with steps 0, and
  // the result can lie slightly below zero.
  while (x >= 0.99999f) {
    x -= 1.0f;
    --steps;
  }
  return x;
}

// L receives the lattice translation that was added to x. The callers need it to correct the phase
// by k.L.
V3<float> into_cell(const V3<float>& x, V3<float>& L) {
  V3<float> y{};
  for (int i = 1; i <= 3; ++i) {
    int n = 0;
    y(i) = into_cell(x(i), n);
    L(i) = static_cast<float>(n);
  }
  return y;
}

// A negative code gives the tabulated matrix with all signs reversed. A code of 0 or beyond 36
// gives the zero matrix, which would wipe out the moment; Write_Magnetic_Frame therefore replaces
// 0 by 1 before calling.
M3<float> standard_rotation(int c) {
  M3<float> m{};
  const int idx = std::abs(c);
  if (idx < 1 || idx > 36) return m;
  const float s = c < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return m;
}

float dot(const V3<float>& a, const V3<float>& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

// Besides writing the header lines, this fills the V.Frame_ values that Write_Magnetic_Frame reads
// in this and later frames, so it has to run before any atom is converted. ph.Cell is dereferenced
// here and must already be set.
void frame_header(int phase, int unit) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  V.Frame_Lengths = {ph.Cell->Lengths(1), ph.Cell->Lengths(2), ph.Cell->Lengths(3)};
  V.Frame_Gamma = ph.Cell->Angles(3);
  V.Frame_Orth_Cr = ph.Cell->Orth_Cr_cel;
  const int m = std::clamp(ph.SpG.Multiplicity, 0, ph.SpG.Operators.size());
  std::vector<Frame_Operator>& ops = V.Frame_Operators;
  ops.clear();
  for (int g = 1; g <= m; ++g) {
    Frame_Operator o;
    for (int i = 1; i <= 3; ++i) {
      o.t(i) = ph.SpG.Operators(g).Translation(i);
      for (int j = 1; j <= 3; ++j) o.R(i, j) = static_cast<float>(ph.SpG.Operators(g).Rotation(i, j));
    }
    // MagM is read for the first N_EQ operators; the magnetic entries of any further ones keep
    // their defaults.
    if (g <= Vardex_Dimensions::N_EQ)
      for (int s = 1; s <= Vardex_Dimensions::NMAGM; ++s) {
        o.Mag(s) = ph.MagM(s, g).Rot;
        o.Ph(s) = ph.MagM(s, g).Ph;
      }
    ops.push_back(o);
  }
  if (ph.Cen == 2) {
    // The opposites keep the magnetic matrix of the operator they come from, without its phase.
    for (int g = 0; g < m; ++g) {
      // A copy, not a reference, because push_back may move the vector's storage. The opposite of
      // operator g lands at g + m, so 4 operators become 8.
      Frame_Operator o = ops[static_cast<size_t>(g)];
      for (int i = 1; i <= 3; ++i) {
        o.t(i) = -o.t(i);
        for (int j = 1; j <= 3; ++j) o.R(i, j) = -o.R(i, j);
      }
      o.Ph = {};
      ops.push_back(o);
    }
  }
  // With the identity as the one operator, the loop over images runs once per atom. A group
  // without operators also still shows its atoms this way.
  if (ph.Jbt == 5 || ops.empty()) {
    ops.assign(1, Frame_Operator{});
    ops[0].R = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  }
  // The first number counts the operators applied, opposites included; the second counts the SYMM
  // lines' operators without them, such as 8 and 4 for a centred group of 4.
  vx::rt::write(unit, "(a,2i3)", "MULT ", static_cast<int>(ops.size()), m);
  for (int g = 1; g <= std::min(m, ph.SpG.Operator_Texts.size()); ++g)
    vx::rt::write(unit, "(a,a)", "SYMM ", std::string(ph.SpG.Operator_Texts(g).view()));
  // A phase outside the range of the flags is never marked, so its header is written again with
  // every frame.
  if (phase >= 1 && phase <= V.Frame_Header_Written.size()) V.Frame_Header_Written(phase) = true;
}

}  // namespace

// Writes one frame. Each atom is brought into the cell, carried through the operators kept by
// frame_header, and written once per distinct image with its real and imaginary moment and a phase
// in cycles. Every lattice translation on the way is paid for in the phase.
void Write_Magnetic_Frame(int phase, int offset, int unit) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const bool written = phase >= 1 && phase <= V.Frame_Header_Written.size() && V.Frame_Header_Written(phase);
  if (!written) frame_header(phase, unit);
  const std::vector<Frame_Operator>& ops = V.Frame_Operators;
  const int nop = static_cast<int>(ops.size());
  vx::rt::write(unit, "(a,i3)", "   ", nop);
  const int jbt = std::abs(ph.Jbt);
  const bool pairs = ph.Nvk_Sign.view() == "Y";
  const bool user = jbt == 5;
  const bool fixed_part = user && RD::Phase_Pattern(phase, 1).Irf == 0;
  // An index outside 1 to N_EQ falls back to the first propagation vector.
  auto kvec = [&](int v) {
    if (v < 1 || v > Vardex_Dimensions::N_EQ) v = 1;
    const auto& k = RD::Restraints(phase).Kvec(v).K;
    return V3<float>{k(1), k(2), k(3)};
  };
  // Null for a phase without atoms, but then the loop below does not run, and the pointer is used
  // nowhere else.
  const RD::Control_Atom_Record* first = ph.Nat >= 1 ? &RD::Atoms(offset + 1) : nullptr;
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    // The atoms given on magnetic lines: all of a purely magnetic phase, those with moments (N_t 1 or 3) of a
    // crystal-plus-magnetic one.
    if (jbt == 10 ? at.N_t != 1 && at.N_t != 3 : jbt != 1 && jbt != 5) continue;
    // A negative Vek selects the opposite partner. With Nvk 4 given in pairs, Vek -1 takes vector
    // 3, the first of the second half; without pairs it takes vector 2, the one after.
    int v = at.Vek > 0 ? at.Vek : at.Vek == 0 ? 1 : pairs ? std::abs(at.Vek) + ph.Nvk / 2 : std::abs(at.Vek) + 1;
    if (v == 0 || user) v = 1;
    if (v > 384) v = 1;
    const V3<float> k = kvec(v);
    const V3<float> x{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    V3<float> P = x, L{}, mr{at.Val(RD::atom::Rx), at.Val(RD::atom::Ry), at.Val(RD::atom::Rz)},
                 mi{at.Val(RD::atom::Ix), at.Val(RD::atom::Iy), at.Val(RD::atom::Iz)}, F{};
    float phi0 = at.Val(RD::atom::MagPh);
    if (user) {
      // The cone about the axis (phi_c, theta_c) of the phase's first atom: the rotating part has the modulus
      // m sin(cone angle), beside the fixed part m cos(cone angle) along the axis.
      // The user model keeps the cone axis in the first atom's imaginary-moment slots, the modulus, cone angle and
      // phase in the real ones.
      const float pc = first->Val(RD::atom::Im), tc = first->Val(RD::atom::Iphi);
      const float m = at.Val(RD::atom::Rm);
      // A modulus of 2 with a cone angle of 30 degrees gives a rotating part of 1 and a fixed part
      // of about 1.73.
      const float rot = m * orvl_math_general::sind_sp(at.Val(RD::atom::Rphi));
      // The two rotating vectors are perpendicular to the axis and to each other. For an axis at
      // theta 30, the first lies at theta 60 on the opposite azimuth and the second at theta 90, a
      // quarter turn from the axis's azimuth.
      MF::Spherical_To_Crystal_Gamma(rot, pc + 180.0f, 90.0f - tc, V.Frame_Gamma, mr);
      MF::Spherical_To_Crystal_Gamma(rot, pc - 90.0f, 90.0f, V.Frame_Gamma, mi);
      V3<float> e{};
      MF::Spherical_To_Crystal_Gamma(1.0f, pc, tc, V.Frame_Gamma, e);
      if (fixed_part)
        for (int i = 1; i <= 3; ++i) F(i) = orvl_math_general::cosd_sp(at.Val(RD::atom::Rphi)) * m * e(i);
    } else {
      P = into_cell(x, L);
      // Moving the atom by L changes its phase by k.L. With k = (0.5, 0, 0), an atom at x = -0.25
      // is drawn at 0.75 and gains half a cycle, which reverses its moment.
      phi0 += dot(k, L);
    }
    if (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15) {
      // For these types the moment is given as modulus, phi and theta, so the components taken
      // above are overwritten. The conversion uses the cell data stored by frame_header.
      MF::Spherical_To_Crystal(at.Val(RD::atom::Rm), at.Val(RD::atom::Rphi), at.Val(RD::atom::Rtheta), V.Frame_Orth_Cr,
                               V.Frame_Lengths, mr);
      MF::Spherical_To_Crystal(at.Val(RD::atom::Im), at.Val(RD::atom::Iphi), at.Val(RD::atom::Itheta), V.Frame_Orth_Cr,
                               V.Frame_Lengths, mi);
    }
    const std::string label = vx::rt::fit(at.Atom.view(), 6), type = vx::rt::fit(at.Typ.view(), 4);
    auto atom_line = [&](const V3<float>& y) {
      vx::rt::write(unit, "(a,a,1x,3f12.5,5x,a)", "ATOM ", label, y(1), y(2), y(3), type);
    };
    auto moment_line = [&](const V3<float>& r, const V3<float>& i, float phase_cycles) {
      vx::rt::write(unit, "(a,5x,6f12.5,f9.5)", "Sk_j ", r(1), r(2), r(3), i(1), i(2), i(3), phase_cycles);
    };
    // Images are compared within one atom, never between atoms, so two atoms sharing a site are
    // both written.
    std::vector<V3<float>> images;
    for (int g = 1; g <= nop; ++g) {
      const Frame_Operator& op = ops[static_cast<size_t>(g - 1)];
      V3<float> Pg = P;
      if (!user) MF::Affine_Point(op.R, P, Pg, op.t, 1);
      V3<float> Lg{};
      Pg = into_cell(Pg, Lg);
      // On a special position several operators lead to the same point. The first one to reach it
      // supplies the moment; the later ones are skipped, so the operator order matters. The
      // comparison comes after the reduction to the cell, without which images a lattice vector
      // apart would count as different.
      const bool seen = g > 1 && std::any_of(images.begin(), images.end(), [&](const V3<float>& q) {
                          return std::fabs(q(1) - Pg(1)) + std::fabs(q(2) - Pg(2)) + std::fabs(q(3) - Pg(3)) <= 3.0e-4f;
                        });
      if (seen) continue;
      images.push_back(Pg);
      float phig = phi0 + (ph.Nvk != 0 ? dot(k, Lg) : 0.0f);
      if (user) {
        // The user model's phase takes the atom's own phase less k.P at the drawn position: k =
        // (0.5, 0, 0) and x = 0.25 subtract 0.125 cycles.
        phig = at.Val(RD::atom::Rtheta) + phig - dot(k, Pg);
        atom_line(Pg);
        // The fixed part goes on a moment line of its own with zero imaginary part and phase, so
        // it does not turn with the rotating part.
        if (fixed_part) moment_line(F, V3<float>{}, 0.0f);
        moment_line(mr, mi, phig);
        continue;
      }
      const int s = at.Mag;
      int c = 1;
      if (s >= 1 && s <= Vardex_Dimensions::NMAGM) {
        // A matrix code of 0 counts as 1. An atom whose Mag names no set also keeps code 1 and
        // gets no extra phase.
        c = op.Mag(s) == 0 ? 1 : op.Mag(s);
        phig += op.Ph(s);
      }
      const M3<float> Mg = standard_rotation(c);
      V3<float> r{}, i{};
      // The moments turn with the magnetic matrix rather than with op.R, which moved the position,
      // and take no translation.
      MF::Affine_Point(Mg, mr, r, V3<float>{}, 0);
      MF::Affine_Point(Mg, mi, i, V3<float>{}, 0);
      // An atom with |Vek| of 2 or more contributes moment lines without an ATOM line of its own.
      if (std::abs(at.Vek) < 2) atom_line(Pg);
      moment_line(r, i, phig);
    }
  }
}

namespace detail {

void Frames_Header(int pattern, int phase, int unit) {
  const RD::Run_Record& run = RD::Run;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const std::string title(run.Title.view());
  // The first four characters of the title are dropped; a title no longer than that leaves the
  // text after the colon empty.
  vx::rt::write(unit, "(a)", rtrim("   Vardex Simulated Annealing for: " + (title.size() > 4 ? title.substr(4) : "")));
  // The cap keeps the number within the four columns of i4: 60 temperatures of 200 cycles announce
  // 9999 frames, not 12000.
  vx::rt::write(unit, "(a,i4)", "NFRAMES ", std::min(run.NumTemps * run.Nconfg, 9999));
  const vx::rt::FVec<float, 6>& c = RD::Phase_Pattern(phase, pattern).Cell;
  vx::rt::write(unit, "(a,6f12.7)", "CELL ", c(1), c(2), c(3), c(4), c(5), c(6));
  vx::rt::write(unit, "(a,a)", "LATT ", std::string(ph.SpG.Lattice_Letter.view()));
  if (ph.Jbt == 0 || ph.Jbt == 4) vx::rt::write(unit, "(a)", "Crystal Structure ");
  const int jbt = std::abs(ph.Jbt);
  if (jbt == 1 || jbt == 5) {
    vx::rt::write(unit, "(a)", "Magnetic Structure ");
    // With vectors given in pairs, half of them are listed, so an Nvk of 4 or -4 gives 2.
    const int nv = ph.Nvk_Sign.view() == "Y" ? std::abs(ph.Nvk) / 2 : std::abs(ph.Nvk);
    vx::rt::write(unit, "(a,i3)", "VECK ", nv);
    for (int v = 1; v <= std::min(nv, Vardex_Dimensions::N_EQ); ++v) {
      const auto& k = RD::Restraints(phase).Kvec(v).K;
      vx::rt::write(unit, "(a,i1,a,3f9.5)", "Vk_", v, " ", k(1), k(2), k(3));
    }
  }
}

// Ls2 chooses the output: 6 appends a frame at every call, 4 and 5 renew simann.svz when step_end
// is set, and other values write nothing.
void Cycle_Scene(int pattern, int phase, int frames_unit, bool step_end) {
  const int ls2 = RD::Pattern(pattern).Ls2;
  const int jbt = std::abs(RD::Phase(phase).Jbt);
  // A rejected last move leaves its group atoms behind: the scene shows those of the accepted configuration.
  if (jbt == 4 && (ls2 == 4 || ls2 == 5 || ls2 == 6))
    Vardex_Rigid_Body::Set_Rigid_Body_Groups_Fast(phase, std::max(RD::Phase(phase).Nat, 0), RD::Atom_Offset(phase));
  if (ls2 == 6) {
    if (jbt == 0 || jbt == 4) Write_Equivalent_Atom_Positions(phase, RD::Atom_Offset(phase), frames_unit);
    if (jbt == 1 || jbt == 5 || jbt == 10) Write_Magnetic_Frame(phase, RD::Atom_Offset(phase), frames_unit);
    return;
  }
  // A viewer follows the search temperature by temperature: rewriting the file at every cycle cost the run most of
  // its time on a journalling file system. It is renewed when a temperature ends and shows another structure than
  // the file has; the viewer finds it whole at every moment.
  if ((ls2 != 4 && ls2 != 5) || !step_end) return;
  std::vector<std::string> lines = jbt == 6 ? simann_scene_lines(phase) : MF::Svz_Lines(MF::Svz_Phase_Of(phase), 0);
  // Before the first successful write there is nothing to compare with, so the first scene is
  // always written.
  if (V.Scene_Lines && *V.Scene_Lines == lines) return;
  Vardex_Result_Files::Staged_File f("simann.svz", false);
  for (const std::string& l : lines) f.Line(l);
  // A scene that cannot be written is skipped for this temperature: the search itself goes on.
  if (!f.Commit()) return;
  // Kept only after the commit succeeded. After a failure the old lines remain, so the next
  // temperature tries again even if the structure has not changed since.
  V.Scene_Lines = std::move(lines);
  ++V.Scene_Writes;
}

}  // namespace detail

}  // namespace Vardex_Annealing
