#include "scene/Scene_Writer.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <system_error>

#include "Staged_Output.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Scene_Writer {

namespace {

namespace SM = Scene_Model;

// A real in a field of w characters with d decimals; a value too wide for it gets the wider field it needs, after
// one blank, so that it still reads back (asterisks would not).
std::string real(double x, int w, int d) {
  std::string s = vx::rt::sformat_fitted("(F" + std::to_string(w) + "." + std::to_string(d) + ")", x);
  if (static_cast<int>(s.size()) > w && s[0] != ' ') s.insert(0, 1, ' ');
  return s;
}
std::string integer(int n, int w) {
  std::string s = vx::rt::sformat_fitted("(I" + std::to_string(w) + ")", n);
  if (static_cast<int>(s.size()) > w && s[0] != ' ') s.insert(0, 1, ' ');
  return s;
}
std::string reals(const SM::Colour& c, int w, int d) {
  std::string s;
  for (int k = 1; k <= 4; ++k) s += real(c(k), w, d);
  return s;
}
std::string reals(const vx::rt::V3<float>& v, int w, int d) {
  std::string s;
  for (int k = 1; k <= 3; ++k) s += real(v(k), w, d);
  return s;
}
// Exactly n characters, blank-padded or cut.
std::string field(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, std::min(n, text.size())));
  s.resize(n, ' ');
  return s;
}
// A name that fills its field would run into the next word; one blank keeps the two apart for the reader.
std::string name_field(std::string_view text, std::size_t n) {
  std::string s = field(text, n);
  if (s.back() != ' ') s += ' ';
  return s;
}
std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}
std::string hidden_field(bool hidden) { return hidden ? " NODISPLAY" : std::string(10, ' '); }

// Where the lines go: the open unit of a save, or the text that tells whether the scene holds work not yet saved.
struct Sink {
  int unit = -1;
  std::string* text = nullptr;
};
void line(Sink& out, const std::string& text) {
  if (out.text) {
    out.text->append(text).push_back('\n');
  } else {
    vx::rt::write_line(out.unit, text);
  }
}

bool open_on_own_unit(std::string_view name) {
  const std::filesystem::path wanted(name);
  for (int u = 1; u <= 499; ++u) {
    if (!vx::rt::is_open(u)) continue;
    const std::string file = vx::rt::unit_file(u);
    if (file.empty()) continue;
    std::error_code ec;
    if (file == name || std::filesystem::equivalent(std::filesystem::path(file), wanted, ec)) return true;
  }
  return false;
}

void write_atom_lines(Scene_Model::Scene& scene, Sink& unit) {
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    std::string s = "ATOM " + name_field(a->label.view(), 10) + field(a->symbol.view(), 2) + reals(a->position, 9, 5);
    if (!a->colour_from_table) s += " COLOR" + reals(a->colour, 6, 3);
    s += " RADIUS" + real(a->radius, 6, 3) + hidden_field(a->hidden);
    line(unit, s);
  }
}

void write_bond_lines(Scene_Model::Scene& scene, Sink& unit) {
  for (const SM::Bond_Group* g = scene.bonds.head; g; g = g->next) {
    std::string s = (g->by_species ? "CONN " : "BOND ") + name_field(g->first_name.view(), 10) +
                    name_field(g->second_name.view(), 10);
    if (g->own_colour) {
      s += real(g->minimum_distance, 7, 3) + real(g->maximum_distance, 7, 3) + " RADIUS" + real(g->radius, 7, 3) +
           " COLOR" + reals(g->colour, 6, 3);
    } else {
      s += real(g->minimum_distance, 6, 3) + real(g->maximum_distance, 6, 3) + " RADIUS" + real(g->radius, 6, 3);
    }
    line(unit, s + hidden_field(g->hidden));
  }
}

void write_magnetic_scene_block(Scene_Model::Scene& scene, Sink& unit) {
  line(unit, "{");
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  if (m.mag_lattice != ' ') line(unit, std::string("LATTICE ") + m.mag_lattice);
  for (const vx::rt::V3<float>& k : m.mag_k_vectors) line(unit, "K " + reals(k, 8, 4));
  if (!m.mag_symm_texts.empty() && !m.mag_msym_texts.empty()) {
    for (std::size_t i = 0; i < m.mag_symm_texts.size(); ++i) {
      line(unit, "SYMM " + field(m.mag_symm_texts[i].view(), 80));
      for (int j = 0; j < m.sets; ++j) {
        const std::size_t at = i * static_cast<std::size_t>(m.sets) + static_cast<std::size_t>(j);
        if (at < m.mag_msym_texts.size()) line(unit, "MSYM " + field(m.mag_msym_texts[at].view(), 80));
      }
    }
  }
  for (const SM::Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) {
    std::string s = "MATOM " + name_field(a->label.view(), 10) + field(a->species.view(), 2) +
                    reals(a->position, 9, 5) + " SCALE " + real(a->scale, 5, 2) +
                    (a->group ? " GROUP" : std::string(6, ' '));
    if (a->envelope) {
      s += " ENVELOP ENVELOPCOL " + reals(a->envelope_colour, 5, 2);
      if (a->edge) s += " EDGE EDGECOL " + reals(a->edge_colour, 5, 2) + " RADIUS " + real(a->edge_width, 5, 2);
    }
    line(unit, s + hidden_field(a->hidden));
    for (const SM::Moment_Component& c : a->components) {
      std::string t = "SKP " + integer(c.k_index, 3) + integer(c.set_index, 3);
      for (const std::complex<float>& v : c.coefficient) t += real(v.real(), 9, 3);
      for (const std::complex<float>& v : c.coefficient) t += real(v.imag(), 9, 3);
      line(unit, t + real(c.phase, 9, 3) + " COLOR " + reals(c.colour, 6, 3));
    }
  }
  line(unit, "}");
}

void write_polyhedra_lines(Scene_Model::Scene& scene, Sink& unit) {
  // One line per group: written per record, a label of two atoms would come back as two groups of two records each.
  for (const SM::Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
    if (g->polyhedra.size() < 1) {
      // A rule that finds no polyhedron yet is still the scene's: a cell or an atom changed later may give it some.
      // Its own request is written, so that it reads back as it was asked for.
      std::string s = "POLY " + name_field(g->centre_label.view(), 10);
      if (g->face_colour) s += " COLOR" + reals(*g->face_colour, 6, 3);
      if (g->edges) s += " EDGE EDGECOL" + reals(g->edge_colour, 6, 3);
      line(unit, s + " RADIUS" + real(g->edge_width, 6, 3) + hidden_field(g->hidden));
      continue;
    }
    const SM::Polyhedra_Record& r = g->polyhedra(g->polyhedra.lbound());
    std::string s = "POLY " + name_field(g->centre_label.view(), 10) + " COLOR" + reals(r.face_colour, 6, 3);
    if (r.edges) s += " EDGE EDGECOL" + reals(r.edge_colour, 6, 3) + " RADIUS" + real(r.edge_width, 6, 3);
    line(unit, s + hidden_field(g->hidden));
  }
}

// Every line of a save in its order; the orientation's line only when one is given.
void write_scene_lines(Scene_Model::Scene& scene, Sink& unit, const Strucvue_Orientation::Quaternion* orientation) {
  line(unit, "BKG" + reals(scene.background, 7, 3));
  if (!scene.title.empty()) line(unit, "TITLE " + scene.title);
  if (scene.cell) {
    const SM::Scene_Cell& c = *scene.cell;
    line(unit, "CELL " + reals(c.lengths, 10, 4) + reals(c.angles, 10, 4) + " COLOR" + reals(c.colour, 7, 3) +
                   (c.multiple ? " MULTIPLE" : std::string(9, ' ')) + hidden_field(c.hidden));
  }
  if (scene.box) {
    std::string s = "BOX";
    for (int k = 1; k <= 6; ++k) s += real((*scene.box)(k), 8, 3);
    line(unit, s);
  }
  if (orientation) {
    float angle = 0.0f;
    vx::rt::V3<float> axis{0.0f, 0.0f, 0.0f};
    // Turns multiplied step by step drift off unit length; the reader makes its orientation a unit one, so the line
    // is written from the unit quaternion, and the file read back writes the same line again.
    Strucvue_Orientation::Quaternion q = *orientation;
    const float norm = std::sqrt(q(1) * q(1) + q(2) * q(2) + q(3) * q(3) + q(4) * q(4));
    if (norm > 1e-6f && std::isfinite(norm)) {
      for (int k = 1; k <= 4; ++k) q(k) /= norm;
    }
    Strucvue_Orientation::quaternion_to_axis_angle(q, angle, axis);
    line(unit, "ROTAX " + real(angle, 9, 3) + reals(axis, 9, 5));
  }
  // Without these two a saved molecule would come back folded into the cell, its arrows centred again.
  if (scene.molecule_mode) line(unit, "MOLECULE");
  if (scene.arrow_start == SM::Arrow_From_Atom) line(unit, "ARROW_DISP");
  if (scene.space_group) {
    const auto& g = *scene.space_group;
    if (!vx::rt::same(vx::rt::trim(g.HM_Symbol.view()), "unknown") &&
        !vx::rt::same(vx::rt::trim(g.HM_Symbol.view()), "Unknown")) {
      line(unit, "SPACEG " + field(g.HM_Symbol.view(), 20));
    } else {
      for (int j = 1; j <= g.Multiplicity && g.Operator_Texts.allocated() && j <= g.Operator_Texts.ubound(); ++j) {
        line(unit, "GENR " + trimmed(g.Operator_Texts(j).view()));
      }
    }
  }
  write_atom_lines(scene, unit);
  write_bond_lines(scene, unit);
  write_magnetic_scene_block(scene, unit);
  write_polyhedra_lines(scene, unit);
}

}  // namespace

void write_atom_lines(Scene_Model::Scene& scene, int unit) {
  Sink out{unit};
  write_atom_lines(scene, out);
}
void write_bond_lines(Scene_Model::Scene& scene, int unit) {
  Sink out{unit};
  write_bond_lines(scene, out);
}
void write_magnetic_scene_block(Scene_Model::Scene& scene, int unit) {
  Sink out{unit};
  write_magnetic_scene_block(scene, out);
}
void write_polyhedra_lines(Scene_Model::Scene& scene, int unit) {
  Sink out{unit};
  write_polyhedra_lines(scene, out);
}

std::string scene_text(Scene_Model::Scene& scene) {
  std::string text;
  Sink out{-1, &text};
  write_scene_lines(scene, out, nullptr);
  return text;
}

void write_scene_file(Scene_Model::Scene& scene, std::string_view name,
                      const Strucvue_Orientation::Quaternion& orientation) {
  const std::string shown = trimmed(name);
  if (open_on_own_unit(shown)) {
    scene.write_error = true;
    scene.write_message = " The file is being edited! Please close the file before saving!";
    return;
  }
  // A free unit, so that a file of the program's own on unit 1 stays open.
  const int unit = vx::rt::free_unit();
  // The lines go to a work file beside the target, which takes its name only when whole: a full disk or a failed
  // write leaves the scene saved before as it was.
  if (unit < 0 || !Staged_Output::Open(unit, shown).ok()) {
    scene.write_error = true;
    scene.write_message = (" Error opening the file " + shown).substr(0, 80);
    return;
  }
  Sink out{unit};
  write_scene_lines(scene, out, &orientation);
  // A disk that did not take every line is a failure too, not a saved scene.
  if (!Staged_Output::Commit(unit, shown).ok()) {
    scene.write_error = true;
    scene.write_message = (" Error writing the file " + shown).substr(0, 80);
  }
}

}  // namespace Scene_Writer
