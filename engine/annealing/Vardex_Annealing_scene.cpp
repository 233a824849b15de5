// What a search shows of its current structure while it runs: the scene simann.svz rewritten each cycle for the
// 3-D viewer, and the frames file (.snl) with the symmetry-equivalent positions of every cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MF = Vardex_Model_Files;
namespace SM = Vardex_Symmetry_Modes;

namespace {

constexpr int Scene_Unit = 30;

struct Colour {
  const char* name;
  float r, g, b;
};
constexpr std::array<Colour, 19> Colours = {{{"BLACK", 0.0f, 0.0f, 0.0f},     {"WHITE", 1.0f, 1.0f, 1.0f},
                                             {"YELLOW", 1.0f, 1.0f, 0.0f},    {"RED", 1.0f, 0.0f, 0.0f},
                                             {"GREEN", 0.0f, 1.0f, 0.0f},     {"BLUE", 0.0f, 0.0f, 1.0f},
                                             {"GREY", 0.5f, 0.5f, 0.5f},      {"VIOLET", 0.9f, 0.5f, 0.9f},
                                             {"CYAN", 0.0f, 1.0f, 1.0f},      {"BROWN", 0.54f, 0.27f, 0.07f},
                                             {"DARKGREEN", 0.0f, 0.39f, 0.0f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                             {"ORANGE", 1.0f, 0.64f, 0.0f},   {"SALMON", 0.97f, 0.5f, 0.44f},
                                             {"PINK", 1.0f, 0.75f, 0.79f},    {"DEEPPINK", 1.0f, 0.08f, 0.57f},
                                             {"MAGENTA", 1.0f, 0.0f, 1.0f},   {"PURPLE", 0.63f, 0.12f, 0.94f},
                                             {"GOLD", 1.0f, 0.84f, 0.0f}}};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A coordinate as the scene takes it: f16.5 left-adjusted, one blank in front unless it is negative.
std::string coordinate_text(float v) {
  std::string s = vx::rt::sformat("(f16.5)", v);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s.rfind('-', 0) == 0 ? s : " " + s;
}

// The atom's information segment between "#" and the first of BOND, CONN, POLY, its colour name turned into the
// colour's values.
std::string info_segment(const std::string& text) {
  const std::string U = upper(text);
  auto at = [&](const char* w) {
    const size_t p = U.find(w);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
  };
  const int ih = at("#"), b = at("BOND"), c = at("CONN"), q = at("POLY");
  int n = b != 0 ? b - ih - 1 : c != 0 ? c - ih - 1 : q != 0 ? q - ih - 1 : 80 - ih;
  n = std::max(n, 0);
  std::string seg = text.substr(std::min(static_cast<size_t>(ih), text.size()), static_cast<size_t>(n));
  const std::string useg = upper(seg);
  if (useg.find("COLOR") == std::string::npos) return seg;
  for (int k = 19; k >= 1; --k) {
    std::string field = Colours[static_cast<size_t>(k - 1)].name;
    field.resize(9, ' ');
    const size_t p = (useg + std::string(9, ' ')).find(field);
    if (p == std::string::npos || p >= seg.size()) continue;
    const Colour& col = Colours[static_cast<size_t>(k - 1)];
    return seg.substr(0, p) + vx::rt::sformat("(4f5.2)", col.r, col.g, col.b, 1.0f);
  }
  return seg;
}

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

void Write_Simann_Scene(int phase) {
  const int o = RD::Atom_Offset(phase);
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (ph.Nat < 1) return;
  const vx::rt::FVec<float, 6>& cell = RD::Phase_Pattern(phase, 1).Cell;
  const std::string cell_text = vx::rt::fit(vx::rt::sformat("(a,3f12.5,3f12.3)", "CELL ", cell(1), cell(2), cell(3),
                                                           cell(4), cell(5), cell(6)),
                                            80);
  const std::string spaceg = vx::rt::fit("SPACEG " + vx::rt::fit(ph.SpaceGroup_Symbol.view(), 20), 80);
  vx::rt::write(Scene_Unit, "(a)", "!Title: Current Structure output by Simulated Annealing");
  vx::rt::write(Scene_Unit, "(a)", spaceg);
  vx::rt::write(Scene_Unit, "(a)", cell_text);
  vx::rt::write(Scene_Unit, "(a)", "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  const SM::Mode_Phase& modes = SM::Phases(phase);
  for (int a = 1; a <= ph.Nat; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(o + a);
    std::string head = vx::rt::fit("Atom " + vx::rt::fit(at.Atom.view(), 6) + " " + vx::rt::fit(at.Typ.view(), 4), 256);
    for (int j = 1; j <= 3; ++j) {
      float v = at.Val(j);
      for (int r = 0; r < std::min<int>(modes.N_Vector, static_cast<int>(modes.Vector_Modes.size())); ++r) {
        const SM::Mode_Record& m = modes.Vector_Modes[static_cast<size_t>(r)];
        if (m.Atm.view() != at.Atom.view()) continue;
        const int s = m.Nm >= 1 && m.Nm <= modes.N_Amplitudes ? RD::slot::Last_Fixed + m.Nm : 0;
        if (s > 0) v += m.Coeff * m.V(j) * RD::Phase_Pattern(phase, 1).Val(s);
      }
      head = vx::rt::fit(head.substr(0, static_cast<size_t>(16 + 12 * (j - 1))) + rtrim(coordinate_text(v)), 256);
    }
    vx::rt::write(Scene_Unit, "(a)", rtrim(head) + "  " + rtrim(info_segment(std::string(at.Comment.view()))));
  }
  for (int a = 1; a <= ph.Nat; ++a) {
    const std::string text(RD::Atoms(o + a).Comment.view());
    if (rtrim(text).empty()) continue;
    const std::string U = upper(text);
    for (const char* w : {"BOND", "CONN", "POLY"}) {
      const size_t p = U.find(w);
      if (p != std::string::npos) vx::rt::write(Scene_Unit, "(a)", text.substr(p));
    }
  }
}

void Write_Equivalent_Atom_Positions(int phase, int offset, int unit) {
  vx::rt::write(unit, "(a)", "   ");
  std::string label(16, ' ');
  const RD::Phase_Record& ph = RD::Phase(phase);
  for (int j = 1; j <= ph.Nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    if (V.First_Frame) label = vx::rt::fit(vx::rt::fit(at.Typ.view(), 4) + "  " + vx::rt::fit(at.Atom.view(), 6), 16);
    int n = 0;
    vx::rt::Mat<float> orbit;
    orbit.allocate(3, 192);
    CS::Equivalent_Positions(vx::rt::V3<float>{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)}, ph.SpG,
                             n, orbit);
    for (int i = 1; i <= std::min(n, 192); ++i)
      vx::rt::write(unit, "(3f14.8,10x,a)", orbit(1, i), orbit(2, i), orbit(3, i), label);
  }
  V.First_Frame = false;
}

namespace detail {

void Frames_Header(int pattern, int phase, int unit) {
  const RD::Run_Record& run = RD::Run;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const std::string title(run.Title.view());
  vx::rt::write(unit, "(a)", rtrim("   Vardex Simulated Annealing for: " + (title.size() > 4 ? title.substr(4) : "")));
  vx::rt::write(unit, "(a,i4)", "NFRAMES ", std::min(run.NumTemps * run.Nconfg, 9999));
  const vx::rt::FVec<float, 6>& c = RD::Phase_Pattern(phase, pattern).Cell;
  vx::rt::write(unit, "(a,6f12.7)", "CELL ", c(1), c(2), c(3), c(4), c(5), c(6));
  vx::rt::write(unit, "(a,a)", "LATT ", std::string(ph.SpG.Lattice_Letter.view()));
  if (ph.Jbt == 0 || ph.Jbt == 4) vx::rt::write(unit, "(a)", "Crystal Structure ");
}

void Cycle_Scene(int pattern, int phase, int frames_unit) {
  const int ls2 = RD::Pattern(pattern).Ls2;
  const int jbt = std::abs(RD::Phase(phase).Jbt);
  if (ls2 == 6) {
    if (jbt == 0 || jbt == 4) Write_Equivalent_Atom_Positions(phase, RD::Atom_Offset(phase), frames_unit);
    return;
  }
  if (ls2 != 4 && ls2 != 5) return;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // A scene that cannot be written is skipped for this cycle: the search itself goes on.
  if (!vx::rt::open(Scene_Unit, "simann.svz", o).ok()) return;
  if (jbt == 6) {
    Write_Simann_Scene(phase);
  } else {
    for (const std::string& l : MF::Svz_Lines(MF::Svz_Phase_Of(phase), 0)) vx::rt::write(Scene_Unit, "(a)", l);
  }
  vx::rt::close(Scene_Unit);
}

}  // namespace detail

}  // namespace Vardex_Annealing
