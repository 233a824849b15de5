#include "scene/Scene_Reader.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <optional>
#include <vector>

#include "rt/listio.hpp"
#include "rt/units.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Lines.hpp"
#include "scene/Scene_Magnetic_Block.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Scene_Reader {

namespace {

namespace BX = Scene_Box;
namespace CM = ORVL_Cell_Metrics;
namespace SM = Scene_Model;
namespace SO = Strucvue_Orientation;
namespace SL = Scene_Lines;
namespace MB = Scene_Magnetic_Block;
namespace CS = ORVL_Crystallographic_Symmetry;

using V3 = vx::rt::V3<float>;

constexpr float Degree = 0.017453292519943295f;

using SL::Line_Source;
using SL::Scene_Line;
using SL::blank_words;
using SL::cut;
using SL::left_justified;
using SL::read_word_real;

template <typename... Reals>
bool read_reals(std::string_view text, Reals&... values) {
  return SL::read_values(text, values...);
}

SO::Quaternion turn(float angle, const V3& unit_axis) {
  const float h = 0.5f * angle * Degree;
  return SO::Quaternion{std::cos(h), std::sin(h) * unit_axis(1), std::sin(h) * unit_axis(2),
                        std::sin(h) * unit_axis(3)};
}

float length_of(const V3& v) { return std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3)); }

void read_view_items(const Scene_Line& line, SO::Quaternion& orientation) {
  if (line.has("VIEW")) {
    float u = 0.0f, v = 0.0f, w = 0.0f;
    if (read_reals(line.rest("VIEW"), u, v, w)) {
      const float d = length_of(V3{u, v, w});
      if (d > 1e-5f) {
        const float angle = std::acos(std::clamp(w / d, -1.0f, 1.0f)) / Degree;
        V3 axis{-v, u, 0.0f};
        const float a = length_of(axis);
        // Looking along -z has no axis from the cross product; a half turn about x takes z there, where a zero axis
        // would leave a quaternion of length 0.
        axis = a > 1e-5f ? V3{axis(1) / a, axis(2) / a, 0.0f} : V3{1.0f, 0.0f, 0.0f};
        orientation = turn(angle, axis);
      }
    }
  }
  if (line.has("ROTXYZ")) {
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    if (read_reals(line.rest("ROTXYZ"), ax, ay, az)) {
      const SO::Quaternion qx = turn(ax, V3{1.0f, 0.0f, 0.0f});
      const SO::Quaternion qy = turn(ay, V3{0.0f, 1.0f, 0.0f});
      const SO::Quaternion qz = turn(az, V3{0.0f, 0.0f, 1.0f});
      orientation = SO::quaternion_product(SO::quaternion_product(qz, qy), qx);
    }
  }
  if (line.has("ROTAX")) {
    float angle = 0.0f, u = 0.0f, v = 0.0f, w = 0.0f;
    if (read_reals(line.rest("ROTAX"), angle, u, v, w)) orientation = SO::axis_angle_quaternion(angle, V3{u, v, w});
  }
  if (line.has("SPHER")) {
    float theta = 0.0f, phi = 0.0f;
    if (read_reals(line.rest("SPHER"), theta, phi)) {
      const float st = std::sin(theta * Degree);
      V3 axis{-st * std::sin(phi * Degree), st * std::cos(phi * Degree), 0.0f};
      const float a = length_of(axis);
      if (a > 1e-5f) orientation = turn(theta, V3{axis(1) / a, axis(2) / a, 0.0f});
    }
  }
}

using SL::all_finite;
using SL::at_line;
using SL::length_or_zero;
using SL::value_fault;

// The view item of the line whose values read but are not all finite (they would turn the view into no view), or
// nothing. Looked at whether or not the read sets the view: a file is a scene or not whoever opens it.
const char* view_values_fault(const Scene_Line& line) {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  if (line.has("VIEW") && read_reals(line.rest("VIEW"), a, b, c) && !all_finite(a, b, c)) return "VIEW";
  if (line.has("ROTXYZ") && read_reals(line.rest("ROTXYZ"), a, b, c) && !all_finite(a, b, c)) return "ROTXYZ";
  if (line.has("ROTAX") && read_reals(line.rest("ROTAX"), a, b, c, d) && !all_finite(a, b, c, d)) return "ROTAX";
  if (line.has("SPHER") && !line.has("SPHERICAL") && read_reals(line.rest("SPHER"), a, b) && !all_finite(a, b)) {
    return "SPHER";
  }
  return nullptr;
}

// The working state of one read.
struct Read_State {
  bool hidden = false;
  bool generators_open = true, symm_block_open = true, group_named = false, in_magnetic_block = false;
  int atom_lines = 0;
  float last_maximum = 0.0f;  // the last maximum distance a BOND or CONN line read
  bool cell_read = false;     // a CELL line of this read gave the reader's cell
  std::optional<double> refused_box_cells;  // the cells of a box too large to place the scene in
  std::string fault;                        // why a line makes the file no scene: its number and what is wrong
  // A line changed what a bond or polyhedron rule read before it was built from, or set the group once atoms were
  // expanded in another: the first frame builds the rules again.
  bool rules_stale = false;
  MB::Block_State magnetic;
};

// A GENR or crystal SYMM block: its first line and every following line that holds the keyword; the line that ends
// it goes back to the loop. The texts beyond the table's capacity are dropped.
std::vector<std::string> read_block(const Scene_Line& first, std::string_view key, Line_Source& source) {
  std::vector<std::string> texts{left_justified(first.rest(key), 80)};
  Scene_Line line;
  while (source.next(line)) {
    if (!line.has(key)) {
      source.give_back(line);
      break;
    }
    if (static_cast<int>(texts.size()) < SM::Max_Operator_Texts) texts.push_back(left_justified(line.rest(key), 80));
  }
  return texts;
}

void read_atom(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state) {
  std::string rest = cut(line.rest("ATOM"), 132);
  blank_parentheses(rest);
  const std::vector<std::string> words = blank_words(rest, 10);
  V3 p{0.0f, 0.0f, 0.0f};
  // A line is taken only when its three coordinates read, never with a value left from another atom; a line that
  // begins with ATOM (or MATOM, which outside the magnetic block is an atom line) and does not give them is
  // refused. ATOM found further on (in a title, after a "!") is no atom.
  if (!SL::read_position(line, SL::begins_with(line, "MATOM") ? "MATOM" : "ATOM", words, p, state.fault)) return;
  for (int k = 1; k <= 3; ++k) {
    scene.reader_values.smallest_coordinate(k) = std::min(scene.reader_values.smallest_coordinate(k), p(k));
    scene.reader_values.largest_coordinate(k) = std::max(scene.reader_values.largest_coordinate(k), p(k));
  }
  ++state.atom_lines;
  const std::string label = cut(words[0], 10), symbol = cut(words[1], 2);
  if (!line.has("RADIUS")) scene.reader_values.radius_in_force = Element_Defaults::element_radius(symbol);
  std::optional<SM::Colour> colour;
  if (line.has("COLOR")) colour = scene.reader_values.colour_in_force;
  Scene_Atoms::add_scene_atom(scene, label, symbol, p, 0.5f, scene.reader_values.radius_in_force, state.hidden, colour);
}

void read_bond(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state, bool by_species) {
  std::string first, second;
  float minimum = 0.0f, maximum = state.last_maximum;
  const bool all = vx::rt::read_list_from(line.rest(by_species ? "CONN" : "BOND"), first, second, minimum, maximum).ok();
  const char* key = by_species ? "CONN" : "BOND";
  if (all && !(length_or_zero(minimum) && length_or_zero(maximum))) {
    state.fault = value_fault(line, "distances", key, 4,
                              std::string("of ").append(key).append(" are not finite lengths of 0 or more"));
    return;
  }
  state.last_maximum = maximum;
  if (by_species) scene.largest_bond_distance = std::max(scene.largest_bond_distance, maximum);
  if (!all) return;
  if (!line.has("RADIUS")) scene.reader_values.radius_in_force = 1.0f;
  std::optional<SM::Colour> colour;
  if (line.has("COLOR")) colour = scene.reader_values.colour_in_force;
  const float radius = scene.reader_values.radius_in_force;
  if (by_species) {
    Scene_Bonds::add_bonds_by_species(scene, cut(first, 2), cut(second, 2), minimum, maximum, radius, state.hidden,
                                      colour);
  } else {
    Scene_Bonds::add_bonds_by_labels(scene, cut(first, 10), cut(second, 10), minimum, maximum, radius, state.hidden,
                                     colour);
  }
}

void read_polyhedra(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state) {
  std::string label;
  if (!vx::rt::read_list_from(line.rest("POLY"), label).ok() || label.empty()) return;
  V3 edge_colour{0.0f, 0.0f, 0.0f};
  if (line.has("EDGECOL")) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    vx::rt::read_list_from(line.rest("EDGECOL"), r, g, b);
    state.fault = SL::colour_fault(line, "edge colour", "EDGECOL", {r, g, b});
    if (!state.fault.empty()) return;
    edge_colour = V3{r, g, b};
  }
  std::optional<SM::Colour> colour;
  if (line.has("COLOR")) colour = scene.reader_values.colour_in_force;
  Scene_Polyhedra_Groups::add_polyhedra_group(scene, cut(label, 10), state.hidden, colour, line.has("EDGE"),
                                              edge_colour, scene.reader_values.radius_in_force);
}

void read_cell(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state) {
  std::string rest = cut(line.rest("CELL"), 132);
  blank_parentheses(rest);
  V3 lengths{0.0f, 0.0f, 0.0f}, angles{0.0f, 0.0f, 0.0f};
  if (read_reals(rest, lengths(1), lengths(2), lengths(3), angles(1), angles(2), angles(3))) {
    // Values that read but make no cell are the file's fault, not a line without a cell: the scene is refused
    // rather than shown without the cell its atoms stand in.
    const std::string fault = Scene_Drawing::cell_fault(lengths, angles, rest);
    if (!fault.empty()) {
      state.fault = value_fault(line, "cell", "CELL", 6, "is no cell: " + fault);
      return;
    }
    CM::Set_Cell_Metrics(lengths, angles, scene.reader_cell);
    state.cell_read = true;
    Scene_Drawing::set_scene_cell(scene, lengths, angles);
    if (scene.cell) {
      scene.cell->hidden = state.hidden;
      scene.cell->multiple = line.has("MULTIPLE");
    }
  } else {
    Scene_Drawing::set_scene_cell(scene, V3{10.0f, 10.0f, 10.0f}, V3{90.0f, 90.0f, 90.0f});
  }
}

// The scene's group from the symbol or the block's texts; whether it made one. The symmetry library's error state is
// the reader's answer and is left clear.
bool set_group(Scene_Model::Scene& scene, std::string_view symbol, const std::vector<std::string>* texts = nullptr,
               bool fixed = false) {
  CS::Reset_Symmetry_Error();
  BX::set_scene_space_group(scene, symbol, texts,
                            texts ? std::optional<int>(static_cast<int>(texts->size())) : std::nullopt, fixed);
  const bool made = !CS::Symmetry_Error && scene.space_group && scene.space_group->Multiplicity > 0;
  CS::Reset_Symmetry_Error();
  return made;
}

// The items of one line that is no comment, in their fixed order.
void read_items(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state, Line_Source& source,
                SO::Quaternion* orientation) {
  if (line.has("MOLECULE")) scene.molecule_mode = true;
  if (line.has("U,V,W") || line.has("MX,MY,MZ") || line.has("SHUB")) state.magnetic.operator_list = true;
  if (line.has("ARROW_DISP")) scene.arrow_start = SM::Arrow_From_Atom;
  if (line.has("SPHERICAL")) state.magnetic.spherical = true;
  if (line.has("GROUP")) state.magnetic.group = true;
  state.hidden = line.has("NODISPLAY");

  if (line.has("COLOR")) {
    state.fault = SL::read_colour(line, scene.reader_values.colour_in_force);
    if (!state.fault.empty()) return;
  }
  if (line.has("RADIUS")) {
    float& radius = scene.reader_values.radius_in_force;
    vx::rt::read_list_from(line.rest("RADIUS"), radius);
    if (!length_or_zero(radius)) {
      state.fault = value_fault(line, "radius", "RADIUS", 1, "is not a finite value of 0 or more");
      return;
    }
  }
  if (line.has("SCALE") && state.in_magnetic_block) {
    float scale = 1.0f;
    if (read_reals(line.rest("SCALE"), scale)) {
      // A scale beyond a float or below 0 would draw every arrow of the atom as no arrow or turned round.
      if (!length_or_zero(scale)) {
        state.fault = value_fault(line, "scale", "SCALE", 1, "is not a finite value of 0 or more");
        return;
      }
      state.magnetic.scale = scale;
    }
  }

  if (orientation) read_view_items(line, *orientation);
  if (const char* key = view_values_fault(line)) {
    state.fault = value_fault(line, std::string("view ").append(key), key, 4, "holds a value that is not finite");
    return;
  }

  if (line.has("SPACEG") || line.has("SPGR")) {
    const std::string symbol = left_justified(line.rest(line.has("SPACEG") ? "SPACEG" : "SPGR"), 80);
    if (!set_group(scene, symbol)) state.fault = at_line(line) + "the space group \"" + symbol + "\" is not known";
    state.group_named = true;
    if (!state.fault.empty()) return;
  }

  if (line.has("GENR") && state.generators_open && !state.group_named) {
    const std::vector<std::string> texts = read_block(line, "GENR", source);
    if (!set_group(scene, "  ", &texts, false)) state.fault = at_line(line) + "its generators give no space group";
    state.generators_open = false;
    return;
  }
  // Inside the magnetic block SYMM lines are the block's own operators, whatever set the group before it.
  if (line.has("SYMM") && state.symm_block_open && !state.group_named && !state.in_magnetic_block) {
    const std::vector<std::string> texts = read_block(line, "SYMM", source);
    if (!set_group(scene, "  ", &texts, true)) state.fault = at_line(line) + "its operators give no space group";
    state.symm_block_open = false;
    return;
  }

  if (line.has("BKG")) {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    vx::rt::read_list_from(line.rest("BKG"), r, g, b, a);
  }
  if (line.has("BOX")) {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    if (read_reals(line.rest("BOX"), x1, x2, y1, y2, z1, z2)) {
      // A limit beyond a float is no limit: named as written, not as a count of cells no box has.
      if (!all_finite(x1, x2, y1, y2, z1, z2)) {
        state.fault = value_fault(line, "box", "BOX", 6, "holds a value that is not finite");
        return;
      }
      const double cells = BX::box_cells(x1, x2, y1, y2, z1, z2);
      if (!(cells <= BX::Max_Box_Cells)) {
        state.refused_box_cells = cells;
        return;
      }
      // A pair in reverse order means the range between its limits.
      BX::set_scene_box(scene, std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), std::min(z1, z2),
                        std::max(z1, z2));
    } else {
      BX::reset_scene_box(scene);
    }
  }
  if (line.has("CELL")) read_cell(scene, line, state);
  if (!state.fault.empty()) return;
  if (line.has("ATOM") && !state.in_magnetic_block) read_atom(scene, line, state);
  if (!state.fault.empty()) return;
  if (line.has("BOND")) read_bond(scene, line, state, false);
  if (!state.fault.empty()) return;
  if (line.has("POLY")) read_polyhedra(scene, line, state);
  if (!state.fault.empty()) return;
  if (line.has("CONN")) read_bond(scene, line, state, true);
  if (!state.fault.empty()) return;
  if ((!line.text.empty() && line.text[0] == '{') || line.has("MAG_STRUCTURE")) state.in_magnetic_block = true;
  if ((!line.text.empty() && line.text[0] == '}') || line.has("END_MAG_STRUCTURE")) {
    state.in_magnetic_block = false;
    MB::close_block(state.magnetic);
  }
  if (state.in_magnetic_block) {
    MB::Reader_Context context;
    context.atom_lines = state.atom_lines;
    context.hidden = state.hidden;
    context.cell = state.cell_read ? &scene.reader_cell : nullptr;
    MB::read_block_line(scene, line, source, state.magnetic, context, state.fault);
  }
}

// One line's items, noting when they leave the rules read before them stale: the group, the cell or the atoms
// changed once rules were built, bonds added once polyhedra were built around the bonds, or the group set once atoms
// were expanded in another. An atom added before any rule is one the rules are built among.
void read_line(Scene_Model::Scene& scene, const Scene_Line& line, Read_State& state, Line_Source& source,
               SO::Quaternion* orientation) {
  // A line that begins with the word is text: the first is the scene's title, and no word of any is a command (a
  // title that speaks of "polyhedra" asks for no POLY rule).
  const std::vector<std::string> first = blank_words(line.upper, 1);
  if (!first.empty() && first[0] == "TITLE") {
    if (scene.title.empty()) scene.title = left_justified(line.rest("TITLE"), 132);
    return;
  }
  const bool had_rules = scene.bonds.head || scene.polyhedra.head, had_polyhedra = scene.polyhedra.head;
  const SM::Scene_Atom* last_atom = scene.atoms.tail;
  const SM::Bond_Group* last_bonds = scene.bonds.tail;
  scene.rules_stale = false;
  read_items(scene, line, state, source, orientation);
  const bool atom_added = scene.atoms.tail != last_atom;
  const bool group_line = line.has("SPACEG") || line.has("SPGR") || line.has("GENR") || line.has("SYMM");
  if (scene.rules_stale && (had_rules || (last_atom && (!atom_added || group_line)))) state.rules_stale = true;
  if (had_rules && line.has("CELL")) state.rules_stale = true;
  if (had_polyhedra && scene.bonds.tail != last_bonds) state.rules_stale = true;
}

// Why the open failed, in words: the file missing, a folder, or what the system said.
std::string open_failure(std::string_view name, const vx::rt::IoStatus& status) {
  std::error_code ec;
  const std::filesystem::path path{std::string(name)};
  if (!std::filesystem::exists(path, ec)) return "no such file";
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  if (!status.message.empty()) return status.message;
  return "it cannot be opened";
}

// A box of too many cells: nothing of the file is shown (what came before its box was placed in another).
Read_Outcome refused(Scene_Model::Scene& scene, const std::string& file, double cells) {
  reset_after_open(scene, false);
  char count[32];
  std::snprintf(count, sizeof count, "%.6g", cells);
  return {false, "The scene file " + file + " asks for a box of " + count + " cells, more than " +
                     std::to_string(static_cast<long>(BX::Max_Box_Cells)) + ": not read"};
}

}  // namespace

void blank_parentheses(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t i = text.find('(', from);
    if (i == std::string::npos) return;
    const std::size_t j = text.find(')', i);
    if (j == std::string::npos) return;
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(j) + 1, ' ');
    from = j + 1;
  }
}

Read_Outcome read_scene_file(Scene_Model::Scene& scene, std::string_view name,
                             Strucvue_Orientation::Quaternion* orientation, bool continuous) {
  const std::string file(name);
  const int unit = vx::rt::free_unit();
  if (unit < 0) return {false, "The scene file " + file + " cannot be read: no free unit"};
  vx::rt::OpenOptions options;
  options.status = "old";
  options.action = "read";
  vx::rt::IoStatus status;
  for (int attempt = 0; attempt < (continuous ? 10 : 1) && (attempt == 0 || !status.ok()); ++attempt) {
    status = vx::rt::open(unit, name, options);
  }
  // The start values only after the open: a failed one must not turn the shown scene's group into P 1, which a
  // continuous re-read of a file being rewritten would otherwise do at random.
  if (!status.ok()) return {false, "The scene file " + file + " cannot be read: " + open_failure(name, status)};
  ++scene.reads_done;
  reset_before_open(scene);
  reset_after_open(scene, false);
  if (orientation) *orientation = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};

  Read_State state;
  Line_Source source(unit);
  Scene_Line line;
  Scene_Atoms::defer_scene_list(scene, true);
  while (!state.refused_box_cells && state.fault.empty() && source.next(line)) {
    if (line.binary) {
      state.fault = "line " + std::to_string(line.number) + " holds bytes that are no text";
      break;
    }
    if (line.text.empty() || line.comment()) continue;
    read_line(scene, line, state, source, orientation);
  }
  Scene_Atoms::defer_scene_list(scene, false);
  vx::rt::close(unit);
  if (state.refused_box_cells) {
    return refused(scene, file, *state.refused_box_cells);
  }
  if (!state.fault.empty()) {
    // Nothing of a file that is no scene is shown: the scene is left as an empty file leaves it.
    reset_before_open(scene);
    reset_after_open(scene, false);
    return {false, "The scene file " + file + " cannot be read: " + state.fault};
  }
  if (scene.atoms.head) Scene_Atoms::build_atoms_scene_list(scene);
  scene.rules_stale = state.rules_stale;
  // Each POLY line built its polyhedra from the bonds read before it; a bond read after one made the rules stale.
  scene.polyhedra_stale = false;

  if (scene.molecule_mode) {
    const V3 &lo = scene.reader_values.smallest_coordinate, &hi = scene.reader_values.largest_coordinate;
    const double cells = BX::box_cells(lo(1), hi(1), lo(2), hi(2), lo(3), hi(3));
    if (!(cells <= BX::Max_Box_Cells)) return refused(scene, file, cells);
    BX::set_scene_box(scene, lo(1), hi(1), lo(2), hi(2), lo(3), hi(3));
  }
  return {true, ""};
}

namespace {

// The file as it stands: its time of change and its size (nothing for a file that is not there), and whether that
// change is old enough that a second one within the clock's step would have moved the time.
struct File_Stamp {
  std::string text;
  bool settled = true;
};

File_Stamp file_stamp(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path path{std::string(name)};
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  const auto size = std::filesystem::file_size(path, ec);
  const bool settled = std::filesystem::file_time_type::clock::now() - time > std::chrono::seconds(2);
  return {std::to_string(time.time_since_epoch().count()) + ' ' + std::to_string(ec ? 0 : size), settled};
}

std::optional<std::string> kept_stamp(const File_Stamp& stamp) {
  return stamp.settled ? std::optional<std::string>(stamp.text) : std::nullopt;
}

// A refusal handed back once for each change of the file: an empty message at a poll that finds it as before.
Read_Outcome refused_once(Read_Outcome outcome, const File_Stamp& stamp, Reread_Watch& watch) {
  watch.read_stamp.reset();
  watch.refused_stamp = kept_stamp(stamp);
  std::string refused = stamp.text;
  refused.append(1, '\n').append(outcome.message);
  if (refused == watch.refused) {
    outcome.message.clear();
  } else {
    watch.refused = std::move(refused);
  }
  return outcome;
}

// The real read, the scene emptied when it refuses a file rewritten since it was last tried.
Read_Outcome read_into_scene(SM::Scene& scene, std::string_view name, const File_Stamp& stamp, Reread_Watch& watch) {
  const Read_Outcome outcome = read_scene_file(scene, name, nullptr, true);
  if (!outcome.read) return refused_once(outcome, file_stamp(name), watch);
  watch.refused.clear();
  watch.refused_stamp.reset();
  watch.read_stamp = kept_stamp(stamp);
  return outcome;
}

}  // namespace

Read_Outcome reread_scene_file(SM::Scene& scene, std::string_view name, Reread_Watch& watch) {
  const File_Stamp stamp = file_stamp(name);
  if (stamp.settled && watch.refused_stamp == stamp.text) return {false, ""};
  if (stamp.settled && watch.read_stamp == stamp.text) return read_into_scene(scene, name, stamp, watch);
  // The reader empties the scene it refuses a file in: a file changed since it was last read is tried in a scene of
  // its own first, with the cell the magnetic block would take its moments through.
  Read_Outcome trial;
  {
    SM::Scene scratch;
    scratch.reader_cell = scene.reader_cell;
    trial = read_scene_file(scratch, name, nullptr, true);
  }
  if (!trial.read) return refused_once(trial, stamp, watch);
  return read_into_scene(scene, name, stamp, watch);
}

void reset_before_open(SM::Scene& scene) {
  scene.reader_values.smallest_coordinate = vx::rt::V3<float>{2.0f, 2.0f, 2.0f};
  scene.reader_values.largest_coordinate = vx::rt::V3<float>{-2.0f, -2.0f, -2.0f};
  scene.arrow_start = SM::Arrow_Centred;
  Scene_Box::set_scene_space_group(scene, "P 1");
  scene.molecule_mode = false;
  scene.largest_bond_distance = SM::Start_Largest_Bond_Distance;
}

void reset_after_open(SM::Scene& scene, bool with_orientation) {
  Scene_Box::reset_scene_box(scene);
  Scene_Atoms::delete_all_scene_atoms(scene);
  Scene_Bonds::delete_all_bond_groups(scene);
  Scene_Magnetic::delete_all_magnetic_atoms(scene);
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups(scene);
  Scene_Magnetic::free_magnetic_symmetry(scene);
  scene.title.clear();
  if (with_orientation) scene.view_quaternion = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace Scene_Reader
