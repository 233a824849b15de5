/*
 * Writes the magnetic moments as fixed-width text, one line at a time, to a unit the caller has
 * opened. write_magnetic_moments makes sure the scene box exists, writes the symmetry once and
 * then walks the chain of magnetic atoms. For each atom, write_atom goes through sites, then
 * cells, then components, taking the numbers from Scene_Moments and the cell test from Scene_Box.
 * Terms that cannot be evaluated get a line with the reason in place of numbers.
 */
#include "scene/Moment_Listing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "rt/io.hpp"
#include "rt/units.hpp"
#include "scene/Magnetic_Moments.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"

namespace Moment_Listing {

namespace {

namespace BX = Scene_Box;
namespace MO = Scene_Moments;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
using Point = vx::rt::V3<float>;

// Beyond this many cells from the origin a box is taken as reaching this far: the listing stays finite.
constexpr int Cell_Reach = 1000;

void line(int unit, const std::string& text) { vx::rt::write_line(unit, text); }

// Builds a Fortran edit descriptor at run time: w = 9 and d = 3 give "(F9.3)". The column layout
// below relies on these widths.
std::string f(double x, int w, int d) {
  return vx::rt::sformat("(F" + std::to_string(w) + "." + std::to_string(d) + ")", x);
}
std::string i_field(int n, int w) { return vx::rt::sformat("(I" + std::to_string(w) + ")", n); }
std::string three(const Point& p, int w, int d) { return f(p(1), w, d) + f(p(2), w, d) + f(p(3), w, d); }
// Cuts or blank-pads the text to exactly n characters, so what follows it on a line starts in a
// fixed column.
std::string field(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, std::min(n, text.size())));
  s.resize(n, ' ');
  return s;
}

// NaN passes through clamp and cannot be cast to int, so it is taken as 0 first. The range is much
// narrower than that of the arrows, so a box reaching past 1000 cells is listed only in part.
int whole(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -static_cast<float>(Cell_Reach), static_cast<float>(Cell_Reach))));
}

void write_symmetry(Scene_Model::Scene& scene, int unit) {
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  if (m.mag_lattice != ' ') line(unit, std::string(" Magnetic lattice type : ") + m.mag_lattice);
  line(unit, "");
  if (!m.mag_k_vectors.empty()) {
    line(unit, " Magnetic k-vectors :");
    for (const Point& k : m.mag_k_vectors) line(unit, three(k, 8, 3));
  }
  line(unit, "");
  if (!m.mag_symm_texts.empty() && !m.mag_msym_texts.empty()) {
    line(unit, " Symmetry operations :");
    for (std::size_t i = 0; i < m.mag_symm_texts.size(); ++i) {
      line(unit, "SYMM " + field(m.mag_symm_texts[i].view(), 80));
      for (int j = 0; j < m.sets; ++j) {
        // The MSYM texts lie in one flat list, m.sets of them for each SYMM text: with 3 sets, the
        // operator at i = 2 owns entries 6, 7 and 8. The size test below lets a list that ends
        // early simply print fewer lines.
        const std::size_t at = i * static_cast<std::size_t>(m.sets) + static_cast<std::size_t>(j);
        if (at < m.mag_msym_texts.size()) line(unit, field(m.mag_msym_texts[at].view(), 80));
      }
    }
  }
  line(unit, "");
}

// What stands in place of a term whose indices name nothing stored, so that the listing does not look complete.
std::string skipped_term(Scene_Model::Scene& scene, const SM::Moment_Component& c, int j,
                         const SM::Scene_Magnetic_Atom& a) {
  std::string label(a.label.view());
  // For a label of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole label is erased.
  label.erase(label.find_last_not_of(' ') + 1);
  // The k vector is tested first, so a component that lacks both is reported for its k vector
  // alone. This function expects a component that component_usable has refused; otherwise it would
  // blame the operator set.
  const std::string why = SG::component_k_vector(scene, c) == nullptr ? "no k vector " + std::to_string(c.k_index)
                                                                : "no operator set " + std::to_string(c.set_index);
  return " => Component " + std::to_string(j) + " of atom " + label + " skipped: " + why;
}

void write_atom(Scene_Model::Scene& scene, int unit, const SM::Scene_Magnetic_Atom& a) {
  line(unit, "Atom : " + field(a.label.view(), 10) + field(a.species.view(), 2));
  line(unit, std::string(84, '-'));
  line(unit, "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
  // The box is dereferenced without a test: write_magnetic_moments has called ensure_scene_box
  // before any atom is written.
  const SM::Box& b = *scene.box;
  const int x0 = whole(b(1)) - 1, x1 = whole(b(2)) + 1;
  const int y0 = whole(b(3)) - 1, y1 = whole(b(4)) + 1;
  const int z0 = whole(b(5)) - 1, z1 = whole(b(6)) + 1;
  // Counts the cells tried over all sites of the atom, including those outside the box, and starts
  // again for the next atom.
  long tried = 0;
  for (std::size_t r = 0; r < a.site_positions.size(); ++r) {
    const Point& p = a.site_positions[r];
    line(unit, three(p, 9, 3));
    for (int tx = x0; tx <= x1; ++tx) {
      for (int ty = y0; ty <= y1; ++ty) {
        for (int tz = z0; tz <= z1; ++tz) {
          // The same bound as the arrows: a box of very many cells ends the atom's listing, and says so.
          if (++tried > MO::Max_Copies) {
            std::string label(a.label.view());
            label.erase(label.find_last_not_of(' ') + 1);
            line(unit, " => Listing of atom " + label + " stopped after " + std::to_string(MO::Max_Copies) + " cells");
            return;
          }
          const Point t{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
          if (!BX::inside_scene_box(scene, p + t)) continue;
          // The 30 blanks and the bracketed translation take 46 characters, which is why the
          // component lines below start with 46 blanks. Two index fields of 5 then end at 56,
          // where the moment columns, the rule and the total begin.
          line(unit, field(std::string(30, ' ') + "(" + i_field(tx, 4) + "," + i_field(ty, 4) + "," +
                               i_field(tz, 4) + ")",
                           80));
          Point total{0.0f, 0.0f, 0.0f};
          for (std::size_t j = 0; j < a.components.size(); ++j) {
            const SM::Moment_Component& c = a.components[j];
            if (!SG::component_usable(scene, c)) {
              line(unit, skipped_term(scene, c, static_cast<int>(j) + 1, a));
              continue;
            }
            const Point m = MO::component_moment(scene, c, static_cast<int>(r) + 1, t);
            total += m;
            line(unit, std::string(46, ' ') + i_field(c.k_index, 5) + i_field(c.set_index, 5) + three(m, 9, 3));
          }
          line(unit, std::string(56, ' ') + std::string(36, '-'));
          // The printed components stay along a, b, c, but the length needs the Cartesian vector,
          // as the axes need not be at right angles. For (1, 1, 0) on unit axes 120 degrees apart
          // the length is 1, not 1.414.
          const Point v = MO::cartesian_moment(scene, total);
          const float length = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
          line(unit, std::string(56, ' ') + three(total, 9, 3) + f(length, 9, 3));
        }
      }
    }
  }
}

}  // namespace

// A scene without magnetic atoms gets a single line and returns before a box is made or any
// symmetry is written.
void write_magnetic_moments(Scene_Model::Scene& scene, int unit) {
  if (!scene.magnetic_atoms.head) {
    line(unit, "No moments found");
    return;
  }
  BX::ensure_scene_box(scene);
  write_symmetry(scene, unit);
  for (const SM::Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) write_atom(scene, unit, *a);
}

}  // namespace Moment_Listing
