// The structures of symmetry-mode phases: the final positions from the refined amplitudes, listed and written as
// the phase's .qvl file, and the scenes of single modes or representations for the structure viewer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "update/Vardex_Magnetic_Parameters.hpp"
#include "update/Vardex_Mode_Positions.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Model_Files {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;
namespace SM = Vardex_Symmetry_Modes;
using vx::rt::sformat;
using vx::rt::V3;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string value_text(float v, float s) {
  vx::rt::Text<40> t;
  ORVL_Text_Tools::Value_Sigma_Text(v, s, t);
  return vx::rt::trim(vx::rt::adjustl(t.view()));
}

// Standard deviation of the refined parameter with this number. A number outside the table, such
// as 0, and a value that is not finite both give 0.
float sigma_of(int number) {
  if (number < 1 || number > D::SVALX.ubound()) return 0.0f;
  const float s = D::SVALX(number);
  return std::isfinite(s) ? std::fabs(s) : 0.0f;
}

// Puts `what` into the text from column `column` (1-based); a text already reaching that column gets one blank
// first, so nothing before is overwritten.
void put_at(std::string& text, size_t column, const std::string& what) {
  // For column 17, a text of 10 characters is padded to 16 and the new piece starts at 17; a text
  // of 20 characters gets one blank and the piece starts at 22.
  text = rtrim(text);
  if (text.size() < column - 1)
    text = vx::rt::fit(text, static_cast<int>(column - 1));
  else
    text += ' ';
  text += what;
}

// Both sides of a label comparison go through this, so padding and characters past the sixth do
// not count.
std::string mode_label(const std::string& label) { return vx::rt::fit(label, 6); }

// Mode numbers start at 1. An entry whose mode has no amplitude gets 0 and so moves nothing.
float amplitude(const Mode_Structure_Phase& m, int nm) {
  return nm >= 1 && static_cast<size_t>(nm) <= m.Amplitudes.size() ? m.Amplitudes[static_cast<size_t>(nm - 1)] : 0.0f;
}

// The displaced position of atom a over the entries that `take` admits.
template <class Take>
V3<float> displaced(const Mode_Structure_Phase& m, const Mode_Atom& a, Take take) {
  // Adds amplitude times coefficient times mode vector for each admitted entry of the atom, in
  // fractional coordinates: 0.25 with amplitude 0.5, coefficient 1 and vector component 0.02
  // becomes 0.26. The result is not folded back into the cell, so the difference from the parent
  // position stays the true displacement.
  V3<float> x = a.X;
  for (const Mode_Entry& e : m.Entries) {
    if (mode_label(e.Atm) != mode_label(a.Label) || !take(e)) continue;
    const float f = amplitude(m, e.Nm) * e.Coeff;
    for (int k = 1; k <= 3; ++k) x(k) += f * e.V(k);
  }
  return x;
}

// Length of a fractional vector through the metric tensor GD, which also holds for oblique cells.
// In a cell with right angles and a = 5, the vector (0.1, 0, 0) gives the square root of 0.01 *
// 25, or 0.5. The lower limit keeps rounding from putting a negative number under the root.
float length_of(const ORVL_Cell_Metrics::Cell_Type& c, const V3<float>& d) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += d(i) * c.GD(i, j) * d(j);
  return std::sqrt(std::max(s, 0.0f));
}

std::string element_symbol(const Mode_Atom& a) {
  return a.N_t == 1 || a.N_t == 3 ? Svz_Magnetic_Symbol(a.Typ) : vx::rt::fit(a.Typ, 4);
}

// The operators the arrow block draws: the reduced ones, then their products with the centre where the group
// holds them; all of the general position for a Shubnikov group.
int arrow_operators(const Mode_Structure_Phase& m) {
  // With 8 reduced operators, a centrosymmetry code of 1 gives 8, while codes 0 and 2 both give
  // 16. The count is then cut to the shorter of the two operator lists, because the arrow block
  // indexes both with it.
  if (m.Group == nullptr) return 0;
  const CS::Space_Group& g = *m.Group;
  int n = m.Shubnikov ? g.Multiplicity
                      : (g.Centrosymmetry_Code == 0 ? 2 * g.Reduced_Operator_Count
                                                    : g.Reduced_Operator_Count * g.Centrosymmetry_Code);
  n = std::min(n, std::min(g.Operators.size(), g.Operator_Texts.size()));
  return std::max(n, 0);
}

// The operator is written with a zero translation and its letters are changed, so -x,y,-z reads
// -u,v,-w: a displacement or moment turns with the rotation but does not shift.
std::string rotation_uvw(const CS::Symmetry_Operator& op) {
  vx::rt::Text<50> t;
  CS::Operator_Text(op.Rotation, V3<float>{}, t);
  std::string s = t.trimmed();
  for (char& c : s) {
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  return s;
}

// Writes the vectors as arrows on the parent positions. The list `scaled` must have one entry per
// atom, in the order of the phase's atoms.
void arrow_block(const Mode_Structure_Phase& m, const std::vector<V3<float>>& scaled, std::vector<std::string>& out,
                 float max_moment) {
  out.insert(out.end(), {"arrow_disp", "{"});
  // A Shubnikov phase lists its whole general position below, so its lattice is given as P and the
  // centring is not applied twice.
  out.push_back(m.Shubnikov ? std::string("LATTICE  P") : "LATTICE " + std::string(1, m.Lattice));
  out.emplace_back("K   0.0   0.0   0.0");
  const int nops = arrow_operators(m);
  for (int k = 1; k <= nops; ++k) {
    out.push_back("SYMM " + vx::rt::fit(m.Group->Operator_Texts(k).str(), 80));
    // The first MSYM line moves the displacements and the second, written just for Shubnikov
    // phases, the moments. The SKP lines of the atoms point to them with their second number, 1 or
    // 2, so the order must stay.
    out.push_back("MSYM " + vx::rt::fit(rotation_uvw(m.Group->Operators(k)) + ", 0.0", 80));
    if (m.Shubnikov && static_cast<size_t>(k) <= m.Moment_Parts.size())
      out.push_back("MSYM " + vx::rt::trim(m.Moment_Parts[static_cast<size_t>(k - 1)]) + ", 0.0");
  }
  float largest = 0.0f;
  for (const V3<float>& d : scaled)
    for (int i = 1; i <= 3; ++i) largest = std::max(largest, std::fabs(d(i)));
  // A scene that moves nothing keeps its arrows at their own length.
  const float scale = largest > 0.0f ? 1.2f / largest : 1.0f;
  const std::string tail = "  0.00000  0.00000  0.00000    0.00000";
  for (size_t j = 0; j < m.Atoms.size(); ++j) {
    const Mode_Atom& a = m.Atoms[j];
    const std::string head = "MATOM " + vx::rt::fit(a.Label, 6) + " " + vx::rt::fit(element_symbol(a), 4) +
                             sformat("(3f10.5)", a.X(1), a.X(2), a.X(3));
    out.push_back(rtrim(head) + "   Scale " + sformat("(f8.4)", scale));
    out.push_back("SKP    1   1     " + sformat("(3f10.5)", scaled[j](1), scaled[j](2), scaled[j](3)) + tail);
    if (!m.Shubnikov) continue;
    if (a.N_t == 1 || a.N_t == 3) {
      if (a.Has_Moment) {
        // Dividing by the largest moment component of the phase keeps every component within -1
        // and 1. When all moments are zero the factor is 0, which avoids a division by zero.
        const float f = max_moment > 0.0f ? 1.0f / max_moment : 0.0f;
        out.push_back("SKP    1   2     " + sformat("(3f10.5)", a.Moment(1) * f, a.Moment(2) * f, a.Moment(3) * f) + tail);
      } else {
        // A magnetic atom without a row in the moment table gets question marks rather than zeros,
        // so that an unknown moment is not taken for a vanishing one.
        out.push_back("SKP    1   2     " + std::string(9, ' ') + "?" + std::string(9, ' ') + "?" + std::string(9, ' ') + "?" + tail);
      }
    } else {
      // An atom that is not magnetic still gets a zero vector, so each atom of a Shubnikov phase
      // has one SKP line for each of the two MSYM lines.
      out.emplace_back("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
    }
  }
  out.emplace_back("}");
}

}  // namespace

// The dot test looks at the output so far, not at the input: "a/b..c" becomes "a_b._c". An empty
// or blank name becomes "_", so the file name part is never empty.
std::string Irrep_File_Part(std::string_view irrep) {
  std::string out;
  for (char c : vx::rt::trim(vx::rt::adjustl(irrep))) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '+' || c == '-' || c == '.';
    out += kept && !(c == '.' && !out.empty() && out.back() == '.') ? c : '_';
  }
  return out.empty() ? std::string("_") : out;
}

// Builds all texts in memory and writes no file. It first treats the single modes or
// representations, as the first flag chooses, and then the full structure, which is built in every
// case. The listing receives everything, while the summary gets just the global amplitudes and the
// final atoms.
Mode_Structure_Output Mode_Structure_Lines(const Mode_Structure_Phase& m) {
  Mode_Structure_Output o;
  const int l = m.Number;
  const std::string base = Qvl_Base_Name(m.Job, l);
  const std::string signs = "   " + std::string(71, '=');
  const std::string title = sformat("(a,i3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", l);
  o.Listing = {"", signs, title, "   ===    Preceded by the structures corresponding to single modes     ===", signs, ""};
  o.Summary = {"", signs, title, signs, ""};

  // The .qvl head and the fixed lines of the scenes.
  o.Qvl = {"!", "Title  QVL-file generated from Vardex for phase: " + rtrim(m.Name)};
  std::string cell = "CELL";
  for (int i = 1; i <= 6; ++i) cell += " " + value_text(m.Constants(i), m.Sigmas(i));
  o.Qvl.push_back(cell);
  o.Qvl.emplace_back("!");
  // Collected once, since the .qvl head and every scene of a Shubnikov phase carry the same
  // operator lines in place of a space-group symbol.
  std::vector<std::string> shubnikov;
  if (m.Shubnikov) {
    shubnikov.push_back("! Symmetry operators of the Shubnikov Group " + vx::rt::trim(m.Magnetic_Symbol));
    if (m.Group != nullptr)
      for (int k = 1; k <= std::min(m.Group->Multiplicity, m.Group->Operator_Texts.size()); ++k)
        shubnikov.push_back("SYMM  " + m.Group->Operator_Texts(k).trimmed());
    o.Qvl.insert(o.Qvl.end(), shubnikov.begin(), shubnikov.end());
  } else {
    o.Qvl.push_back("SpGR  " + vx::rt::trim(m.Symbol));
  }
  o.Qvl.emplace_back("!");
  const auto& c = m.Constants;
  const std::string spaceg = vx::rt::fit("SPACEG " + vx::rt::fit(m.Symbol, 20), 80);
  const std::string cell_line =
      vx::rt::fit("CELL " + sformat("(3f11.5,3f11.4)", c(1), c(2), c(3), c(4), c(5), c(6)), 80);
  const std::string heads =
      "                         X           Y           Z           dx         dy        dz       Dist(A)";

  // The largest moment component scales the moment arrows.
  float max_moment = 0.0f;
  for (const Mode_Atom& a : m.Atoms)
    if (a.Has_Moment)
      for (int i = 1; i <= 3; ++i) max_moment = std::max(max_moment, std::fabs(a.Moment(i)));

  // One scene and its listing for the entries `take` admits; `arrows` draws the parent positions with arrows.
  auto scene = [&](const std::string& name, const std::string& scene_title, bool write_scene, bool arrows,
                   auto take) {
    // The listing gets its atom lines even when no scene is wanted; write_scene controls just the
    // file. The displacements are gathered for all atoms before the arrow block, which needs the
    // largest of them for its scale.
    std::vector<std::string> s;
    if (write_scene) {
      s.push_back(scene_title);
      if (m.Shubnikov) {
        s.insert(s.end(), shubnikov.begin(), shubnikov.end());
        s.emplace_back("!");
      } else {
        s.push_back(spaceg);
      }
      s.push_back(cell_line);
      s.emplace_back("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    }
    std::vector<V3<float>> scaled;
    std::vector<std::string> texts;
    for (const Mode_Atom& a : m.Atoms) {
      const V3<float> x = displaced(m, a, take);
      V3<float> d{};
      for (int k = 1; k <= 3; ++k) d(k) = x(k) - a.X(k);
      // With arrows the atoms stay at the parent positions and the arrows show the movement;
      // without them the atoms are drawn where the modes put them.
      const V3<float> shown = arrows ? a.X : x;
      std::string t = "Atom " + vx::rt::fit(a.Label, 6) + " " + vx::rt::fit(element_symbol(a), 4);
      for (int k = 1; k <= 3; ++k) put_at(t, static_cast<size_t>(17 + 12 * (k - 1)), value_text(shown(k), 0.0f));
      // The scene takes the line before the displacements are added to it, as those belong in the
      // listing alone.
      if (write_scene) s.push_back(rtrim(t) + "  " + vx::rt::trim(Svz_Display_Text(a.Text)));
      put_at(t, 52, sformat("(3f10.5,f12.5)", d(1), d(2), d(3), length_of(m.Cell, d)));
      o.Listing.push_back("     " + rtrim(t));
      // Displacement along each axis in the length unit of the cell, times ten: 0.01 along an axis
      // of 5 gives 0.5. The arrow block scales these values again.
      scaled.push_back({10.0f * c(1) * d(1), 10.0f * c(2) * d(2), 10.0f * c(3) * d(3)});
      texts.push_back(a.Text);
    }
    if (!write_scene) return;
    for (const std::string& b : Svz_Bond_Lines(texts)) s.push_back(b);
    if (arrows) arrow_block(m, scaled, s, max_moment);
    o.Scenes.emplace_back(name, std::move(s));
  };

  const int nm = static_cast<int>(m.Mode_Names.size());
  // The first flag chooses for the whole phase: -1, 0 or 1 gives one structure per mode, 2 or -2
  // one per representation. Other values, and the -3 used when there are no flags, leave just the
  // final structure.
  const int f1 = m.Flags.empty() ? -3 : m.Flags[0];
  if (std::abs(f1) < 2) {
    for (int k = 1; k <= nm; ++k) {
      // A mode's own flag decides its scene: negative for listing only, 1 for arrows, and another
      // value from 0 up for displaced atoms. A mode without a flag counts as -1.
      const int f = static_cast<size_t>(k) <= m.Flags.size() ? m.Flags[static_cast<size_t>(k - 1)] : -1;
      const std::string mode_name = vx::rt::trim(m.Mode_Names[static_cast<size_t>(k - 1)]);
      const float a = amplitude(m, k);
      o.Listing.emplace_back("");
      o.Listing.push_back(sformat("(a,i3,a,f10.5)", " => Structure corresponding to the single mode #", k,
                                  " with amplitude " + mode_name + " :", a));
      o.Listing.push_back(heads);
      scene(base + "_mode_" + std::to_string(k) + ".svz",
            sformat("(a,i3,a,f10.5)", "!Title: Structure corresponding to the single mode #", k,
                    " with amplitude " + mode_name + " :", a),
            f >= 0, f == 1, [&](const Mode_Entry& e) { return e.Nm == k; });
      o.Listing.emplace_back("");
    }
  } else if (std::abs(f1) == 2) {
    // Names are collected in the order of their first entry and compared without surrounding
    // blanks, so each representation gives one structure.
    std::vector<std::string> irreps;
    for (const Mode_Entry& e : m.Entries) {
      const std::string r = vx::rt::trim(vx::rt::adjustl(e.Irrep));
      if (std::find(irreps.begin(), irreps.end(), r) == irreps.end()) irreps.push_back(r);
    }
    for (const std::string& r : irreps) {
      // A mode can have many entries, one for each atom it moves, so its number is taken once;
      // otherwise its amplitude would be counted again for every atom.
      std::vector<int> modes;
      for (const Mode_Entry& e : m.Entries)
        if (vx::rt::trim(vx::rt::adjustl(e.Irrep)) == r && std::find(modes.begin(), modes.end(), e.Nm) == modes.end())
          modes.push_back(e.Nm);
      // The global amplitude is the root of the summed squares, and its deviation follows by error
      // propagation without correlations. Amplitudes 3 and 4, each with deviation 0.1, give 5 and
      // the root of 0.09 + 0.16, divided by 5, which is 0.1. A vanishing amplitude gets deviation
      // 0, as the quotient has no meaning there.
      float g2 = 0.0f, s2 = 0.0f;
      for (int k : modes) {
        const float a = amplitude(m, k);
        const float s = k >= 1 && static_cast<size_t>(k) <= m.Sigmas_A.size() ? m.Sigmas_A[static_cast<size_t>(k - 1)] : 0.0f;
        g2 += a * a;
        s2 += (a * s) * (a * s);
      }
      const float g = std::sqrt(g2);
      const float sg = g > 1.0e-6f ? std::sqrt(s2) / g : 0.0f;
      o.Listing.emplace_back("");
      o.Listing.push_back(" => Structure corresponding to the single Irreducible representation:" + r);
      o.Listing.push_back(heads);
      // Every representation gets a scene; flag 2 draws arrows and -2 the displaced atoms.
      scene(base + "_Irrep_" + Irrep_File_Part(r) + ".svz",
            "!Title: Structure corresponding to the single Irreducible representation:" + r, true, f1 == 2,
            [&](const Mode_Entry& e) { return vx::rt::trim(vx::rt::adjustl(e.Irrep)) == r; });
      const std::string global = "   => Global Amplitude of Representation " + r + " : " + value_text(g, sg);
      o.Listing.emplace_back("");
      o.Listing.push_back(global);
      o.Summary.push_back(global);
    }
    o.Summary.emplace_back(" ");
  }

  // The final structure over all entries.
  o.Listing.emplace_back("");
  o.Listing.emplace_back(" => Final Complete Structure with contribution of all modes ");
  o.Listing.emplace_back(
      "                           X             Y             Z           Biso           Occ             dx        dy        dz"
      "       Dist(A)");
  o.Summary.emplace_back("");
  o.Summary.emplace_back("                           X             Y             Z           Biso           Occ     ");
  o.Qvl.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  for (const Mode_Atom& a : m.Atoms) {
    const V3<float> x = displaced(m, a, [](const Mode_Entry&) { return true; });
    // Holds variances until the root is taken below. Just refined modes contribute, each by
    // coefficient times vector times deviation: 1, 0.02 and 0.1 give 0.002. Parent positions count
    // as exact and correlations between modes are left out.
    V3<float> sx{};
    for (const Mode_Entry& e : m.Entries) {
      if (mode_label(e.Atm) != mode_label(a.Label) || e.Nm < 1 || static_cast<size_t>(e.Nm) > m.Refined.size() ||
          !m.Refined[static_cast<size_t>(e.Nm - 1)])
        continue;
      const float s = static_cast<size_t>(e.Nm) <= m.Sigmas_A.size() ? m.Sigmas_A[static_cast<size_t>(e.Nm - 1)] : 0.0f;
      for (int k = 1; k <= 3; ++k) sx(k) += (e.Coeff * e.V(k) * s) * (e.Coeff * e.V(k) * s);
    }
    std::string t = "Atom " + vx::rt::fit(a.Label, 6) + " " + vx::rt::fit(a.Species, 4);
    for (int k = 1; k <= 3; ++k) put_at(t, static_cast<size_t>(19 + 14 * (k - 1)), value_text(x(k), std::sqrt(sx(k))));
    put_at(t, 61, value_text(a.Biso, a.S_Biso));
    put_at(t, 75, value_text(a.Occ, a.S_Occ));
    // The line goes to the .qvl file and the summary before the displacement columns are added, so
    // those appear in the listing only.
    o.Qvl.push_back(rtrim(t));
    o.Summary.push_back("     " + rtrim(t));
    V3<float> d{};
    for (int k = 1; k <= 3; ++k) d(k) = x(k) - a.X(k);
    put_at(t, 88, sformat("(3f10.5,f12.5)", d(1), d(2), d(3), length_of(m.Cell, d)));
    o.Listing.push_back("     " + rtrim(t));
    // Kept in the order of the atoms, because the caller stores these positions back into the
    // phase by that order.
    o.Final.push_back(x);
  }
  o.Qvl.emplace_back("!");
  o.Summary.emplace_back("");
  o.Listing.emplace_back("");
  o.Qvl.emplace_back("!   Distangle instructions ");
  // Jdi 4 leaves out both instructions, but the distance limits and the tolerance are still
  // written.
  if (m.Jdi != 4) o.Qvl.insert(o.Qvl.end(), {"DISTANCE ", "RESTRAINTS "});
  o.Qvl.push_back("DMAX " + sformat("(2f8.4)", m.Dmax, m.Dangl));
  o.Qvl.push_back("TOL  " + sformat("(f8.4)", m.Tolerance));
  return o;
}

// Collects the phase from the run data, using the cell and amplitudes of the first pattern. A
// phase number outside the run returns just the number and job code. Group points into the run's
// own record instead of copying it, so the result must not be used after that record is gone.
Mode_Structure_Phase Mode_Structure_Phase_Of(int l) {
  Mode_Structure_Phase m;
  m.Number = l;
  m.Job = FE::Job_Code.trimmed();
  if (l < 1 || l > RD::Phase_Count()) return m;
  const RD::Phase_Record& ph = RD::Phase(l);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(l, 1);
  m.Name = ph.Name.str();
  m.Symbol = ph.SpaceGroup_Symbol.str();
  // The lattice letter is the first character of the symbol, or P when the symbol is empty or
  // starts with a blank.
  m.Lattice = m.Symbol.empty() || m.Symbol[0] == ' ' ? 'P' : m.Symbol[0];
  for (int i = 1; i <= 6; ++i) {
    m.Constants(i) = pp.Cell(i);
    m.Sigmas(i) = sigma_of(pp.Num(RD::slot::Cell(i)));
  }
  m.Cell = Vardex_Cell_Values::Derive_Cell(pp.Cell, Vardex_Cell_Values::Frame::Z_Along_C).Metrics;
  // A group without operators is passed as null, which the line builders check before they read
  // it.
  m.Group = ph.SpG.Multiplicity > 0 ? &ph.SpG : nullptr;
  m.Shubnikov = ph.Jbt == -6;
  if (m.Shubnikov) {
    m.Magnetic_Symbol = ph.MGp.BNS_Symbol_Text.str();
    const int n = std::min(ph.MGp.Multiplicity, ph.MGp.Magnetic_Operator_Texts.size());
    for (int k = 1; k <= n; ++k) m.Moment_Parts.push_back(ph.MGp.Magnetic_Operator_Texts(k).str());
  }
  const SM::Mode_Phase& mp = SM::Phases(l);
  const int na = std::clamp(mp.N_Amplitudes, 0, SM::Max_Amplitudes);
  for (int k = 1; k <= na; ++k) {
    // The amplitudes follow the fixed parameter slots, so mode k sits k places after the last
    // fixed one. Names, amplitudes, deviations and flags are filled together and share the same
    // index.
    const int s = RD::slot::Last_Fixed + k;
    m.Mode_Names.push_back(ph.Slot_Names.allocated() && k <= ph.Slot_Names.ubound() ? ph.Slot_Names(k).str()
                                                                                     : std::string());
    m.Amplitudes.push_back(pp.Val(s));
    const int number = pp.Num(s);
    // A mode counts as refined when its parameter number lies between 1 and the number of refined
    // parameters. Any other mode gets deviation 0 and adds nothing to the errors of the positions.
    m.Refined.push_back(number >= 1 && number <= RD::Run.N_Refined);
    m.Sigmas_A.push_back(m.Refined.back() ? sigma_of(number) : 0.0f);
    m.Flags.push_back(k <= mp.Selection.size() ? mp.Selection(k) : -1);
  }
  for (const SM::Mode_Record& r : mp.Vector_Modes)
    m.Entries.push_back({r.Nm, r.Atm.str(), r.Irrep.str(), r.Coeff, r.V});
  m.Jdi = ph.Jdi;
  m.Dmax = ph.Max_dst;
  m.Dangl = ph.Angle_Dist_Limit;
  m.Tolerance = ph.BV_Tolerance;
  const bool bvs = ph.BV_Switch.view() == "BVS";
  const std::vector<Vardex_Magnetic_Parameters::Moment_Entry>& moments = Vardex_Magnetic_Parameters::Moment_List(l);
  const int first = RD::Atom_Offset(l);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  size_t magnetic = 0;
  for (int i = 1; i <= nat; ++i) {
    const RD::Control_Atom_Record& at = RD::Atoms(first + i);
    Mode_Atom a;
    a.Label = at.Atom.str();
    a.Typ = at.Typ.str();
    a.Species = a.Typ;
    if (bvs) {
      // Species numbers run through the cations first and then the anions: with 2 cations, number
      // 3 is the first anion. A number outside both lists leaves the atom's Typ in place.
      const int s = at.Spc;
      const int nc = std::clamp(ph.N_cations, 0, 16), nan = std::clamp(ph.N_anions, 0, 16);
      if (s >= 1 && s <= nc)
        a.Species = ph.Cations(s).str();
      else if (s > nc && s - nc <= nan)
        a.Species = ph.Anions(s - nc).str();
    }
    a.Text = at.Comment.str();
    a.N_t = at.N_t;
    a.X = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    a.Biso = at.Val(RD::atom::Biso);
    a.Occ = at.Val(RD::atom::Occ);
    a.S_Biso = sigma_of(at.Num(RD::atom::Biso));
    a.S_Occ = sigma_of(at.Num(RD::atom::Occ));
    if (m.Shubnikov && (a.N_t == 1 || a.N_t == 3)) {
      // Rows of the moment table count just the magnetic atoms, so for magnetic, non-magnetic,
      // magnetic the third atom takes the second row. The counter also moves on for atoms past the
      // table.
      const size_t row = magnetic++;
      if (row < static_cast<size_t>(Mode_Moment_Rows) && row < moments.size()) {
        a.Has_Moment = true;
        a.Moment = moments[row].M;
      }
    }
    m.Atoms.push_back(a);
  }
  return m;
}

// A phase outside the run or of another type counts as success and writes nothing.
bool Write_Mode_Structures(int l) {
  if (l < 1 || l > RD::Phase_Count() || std::abs(RD::Phase(l).Jbt) != 6) return true;
  const Mode_Structure_Phase m = Mode_Structure_Phase_Of(l);
  size_t magnetic = 0;
  // Uses the same condition as the reading of the moments, so the warning appears exactly when
  // some magnetic atom lies beyond the table's rows.
  for (const Mode_Atom& a : m.Atoms) magnetic += m.Shubnikov && (a.N_t == 1 || a.N_t == 3) ? 1 : 0;
  if (magnetic > static_cast<size_t>(Mode_Moment_Rows))
    FE::Write_Line(" => Warning: the model files of phase " + std::to_string(l) +
                   " give '?' for the moments of the magnetic atoms beyond the first " + std::to_string(Mode_Moment_Rows));
  const Mode_Structure_Output o = Mode_Structure_Lines(m);
  for (const std::string& s : o.Listing) vx::rt::write(Vardex_Constants::Listing_Unit, "(a)", s);
  for (const std::string& s : o.Summary) vx::rt::write(Vardex_Constants::Summary_Unit, "(a)", s);
  bool ok = true;
  Vardex_Result_Files::Staged_File qvl(Qvl_Base_Name(m.Job, l) + ".qvl", false);
  for (const std::string& s : o.Qvl) qvl.Line(s);
  // The commit stands first so that it runs even after an earlier failure; one file that cannot be
  // written does not keep the others from being written.
  ok = qvl.Commit() && ok;
  for (const auto& [name, lines] : o.Scenes) {
    Vardex_Result_Files::Staged_File out(name, false);
    for (const std::string& s : lines) out.Line(s);
    ok = out.Commit() && ok;
  }
  // Every later model file of the run shows the distorted structure.
  Vardex_Mode_Positions::Store_Final_Positions(l, o.Final);
  return ok;
}

}  // namespace Vardex_Model_Files
