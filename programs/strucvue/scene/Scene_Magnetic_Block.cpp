#include "scene/Scene_Magnetic_Block.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/text.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Scene_Magnetic_Block {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace SL = Scene_Lines;
namespace SM = Scene_Model;
using SL::Line_Source;
using SL::Scene_Line;

// A run of lines that hold the keyword ends at the first that does not; a comment line ends it as well, so that a
// line put out of use is never taken as one of the run.
bool continues_run(const Scene_Line& line, std::string_view key) { return !line.comment() && line.has(key); }

// Three reals after the first occurrence of the keyword; the vector is kept only when they read, and only while
// the table has room. Values that read but are not finite, or a line that begins with the keyword and does not
// give three values, are refused (fault); a line that only holds the keyword further on (a run goes on while
// lines hold it) is no vector.
void take_k_vector(const Scene_Line& line, std::string_view key, Block_State& block, std::string& fault) {
  Point k{0.0f, 0.0f, 0.0f};
  const std::string_view word = key.substr(0, key.find(' '));
  const bool read = SL::read_values(line.rest(key), k(1), k(2), k(3));
  if ((read && !SL::all_finite(k(1), k(2), k(3))) || (!read && SL::begins_with(line, word))) {
    fault = SL::value_fault(line, std::string("propagation vector of ").append(word), key, 3,
                            "is not three finite values");
    return;
  }
  if (!read) return;
  if (static_cast<int>(block.k_vectors.size()) < SM::Max_K_Vectors) block.k_vectors.push_back(k);
}

void read_k_run(const Scene_Line& first, std::string_view first_key, std::string_view key, Line_Source& source,
                Block_State& block, std::string& fault) {
  take_k_vector(first, first_key, block, fault);
  Scene_Line line;
  while (fault.empty() && source.next(line)) {
    if (!continues_run(line, key)) {
      source.give_back(line);
      return;
    }
    take_k_vector(line, key, block, fault);
  }
}

void take_msym(const Scene_Line& line, Block_State& block) {
  std::vector<std::string>& texts = block.msym_texts.back();
  if (static_cast<int>(texts.size()) >= SM::Max_Operator_Sets) return;
  texts.push_back(SL::left_justified(line.rest("MSYM"), 80));
  block.sets = static_cast<int>(texts.size());
}

void read_msym_run(const Scene_Line& first, Line_Source& source, Block_State& block) {
  take_msym(first, block);
  Scene_Line line;
  while (source.next(line)) {
    if (!continues_run(line, "MSYM")) {
      source.give_back(line);
      break;
    }
    take_msym(line, block);
  }
  block.msym_expected = false;
}

std::string replace_xyz(std::string text) {
  for (char& c : text) {
    if (c == 'x' || c == 'X') c = 'u';
    if (c == 'y' || c == 'Y') c = 'v';
    if (c == 'z' || c == 'Z') c = 'w';
  }
  return text;
}

// One line of the operator list.
void take_list_line(const Scene_Line& line, Block_State& block) {
  std::string text = SL::left_justified(line.text, std::string::npos);
  if (text.empty() || text[0] == '!' || text[0] == '#') return;
  const std::size_t bang = text.find('!');
  if (bang != std::string::npos) text.resize(bang);
  const std::vector<std::string> words = SL::blank_words(ORVL_Text_Tools::Lower_Case_Copy(text), 10);
  // A magnetic CIF without the moments' column gives the time reversal as the operator's fourth part
  // ("1 x,y,z,+1"): that part is the third word. Any other line without its three words (a loop header, a blank
  // line) gives no operator, never a blank one.
  std::string w;
  if (words.size() >= 3) {
    w = words[2];
  } else if (words.size() == 2 && std::count(words[1].begin(), words[1].end(), ',') == 3) {
    w = words[1].substr(words[1].rfind(',') + 1);
  } else {
    return;
  }
  if (w.find('u') == std::string::npos && w.find("mx") == std::string::npos) block.derived_operators = true;
  if (static_cast<int>(block.symm_texts.size()) >= SM::Max_Magnetic_Operators) return;
  block.symm_texts.push_back(SL::cut(words[1], 80));
  block.msym_texts.push_back({SL::cut(list_magnetic_text(words[1], w, block.derived_operators), 80)});
}

void read_operator_list(Scene_Model::Scene& scene, const Scene_Line& first, Line_Source& source, Block_State& block,
                        const Reader_Context& context) {
  block.sets = 1;
  Scene_Line line = first;
  for (bool more = true; more; more = source.next(line)) {
    // The list ends at its atoms, and at the block's end so that a list without atoms still closes the block.
    if (line.text.find("MATOM") != std::string::npos ||
        (!line.text.empty() && line.text[0] == '}') || line.has("END_MAG_STRUCTURE")) {
      source.give_back(line);
      break;
    }
    take_list_line(line, block);
  }
  if (context.atom_lines == 0 && !block.symm_texts.empty()) {
    Scene_Box::set_scene_space_group(scene, "  ", &block.symm_texts, static_cast<int>(block.symm_texts.size()), true);
  }
}

// The store in the order the magnetic structure keeps it: operator j of set s at j * nset + s.
std::vector<std::string> store_order(const Block_State& block) {
  std::vector<std::string> out;
  out.reserve(block.msym_texts.size() * static_cast<std::size_t>(block.sets));
  for (const std::vector<std::string>& texts : block.msym_texts) {
    for (int s = 0; s < block.sets; ++s) {
      out.push_back(s < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(s)] : std::string());
    }
  }
  return out;
}

void double_operators(Block_State& block) {
  const std::size_t n = block.symm_texts.size();
  for (std::size_t i = 0; i < n && static_cast<int>(block.symm_texts.size()) < SM::Max_Magnetic_Operators; ++i) {
    vx::rt::M3<int> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    vx::rt::V3<float> t{0.0f, 0.0f, 0.0f};
    CS::Read_Operator_Text(block.symm_texts[i], 1, r, t);
    CS::Reset_Symmetry_Error();
    for (int row = 1; row <= 3; ++row) {
      t(row) = -t(row);
      for (int col = 1; col <= 3; ++col) r(row, col) = -r(row, col);
    }
    std::string text(80, ' ');
    CS::Operator_Text(r, t, vx::rt::TextRef(text));
    block.symm_texts.push_back(SL::left_justified(text, 80));
    block.msym_texts.push_back(block.msym_texts[i]);
  }
}

void read_matom(Scene_Model::Scene& scene, const Scene_Line& line, Block_State& block, const Reader_Context& context,
                std::string& fault) {
  if (block.matom_lines == 0) {
    if (block.centrosymmetric) double_operators(block);
    const int nsym = static_cast<int>(block.symm_texts.size());
    Scene_Magnetic::store_magnetic_symmetry(scene, block.lattice, block.k_vectors, block.symm_texts, store_order(block),
                                            static_cast<int>(block.k_vectors.size()), nsym, block.sets);
  }
  ++block.matom_lines;
  std::string rest = SL::cut(line.rest("MATOM"), 132);
  // The same parentheses rule as the reader's other coordinates.
  for (std::size_t i = rest.find('('); i != std::string::npos; i = rest.find('(', i)) {
    const std::size_t j = rest.find(')', i);
    if (j == std::string::npos) break;
    std::fill(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(j) + 1, ' ');
  }
  const std::vector<std::string> words = SL::blank_words(rest, 10);
  Point p{0.0f, 0.0f, 0.0f};
  // A line whose position does not read starts no atom, and the terms after it belong to none; one that begins with
  // MATOM is refused as an ATOM line is.
  block.position_read = false;
  if (!SL::read_position(line, "MATOM", words, p, fault)) return;
  block.label = SL::cut(words[0], 10);
  block.symbol = SL::cut(words[1], 2);
  block.position = p;
  block.position_read = true;
  block.terms.clear();

  SM::Reader_Working_Values& values = scene.reader_values;
  if (!line.has("COLOR")) values.colour_in_force = Element_Defaults::element_colour(block.symbol);
  if (context.atom_lines == 0) {
    for (int k = 1; k <= 3; ++k) {
      values.smallest_coordinate(k) = std::min(values.smallest_coordinate(k), p(k));
      values.largest_coordinate(k) = std::max(values.largest_coordinate(k), p(k));
    }
    if (!line.has("RADIUS")) values.radius_in_force = Element_Defaults::element_radius(block.symbol);
    std::optional<SM::Colour> colour;
    if (line.has("COLOR")) colour = values.colour_in_force;
    Scene_Atoms::add_scene_atom(scene, block.label, block.symbol, p, 0.5f, values.radius_in_force, context.hidden,
                                colour);
  }
  block.envelope = line.has("ENVELOP");
  block.edge = line.has("EDGE");
  block.edge_colour = SM::Colour{0.0f, 0.0f, 0.0f, 1.0f};
  if (line.has("EDGECOL")) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (SL::read_values(line.rest("EDGECOL"), r, g, b)) {
      fault = SL::colour_fault(line, "edge colour", "EDGECOL", {r, g, b});
      if (!fault.empty()) return;
      block.edge_colour = SM::Colour{r, g, b, 1.0f};
    }
  }
  if (line.has("ENVELOPCOL")) {
    SM::Colour c{0.0f, 0.0f, 0.0f, 1.0f};
    block.envelope_colour_given = SL::read_values(line.rest("ENVELOPCOL"), c(1), c(2), c(3), c(4));
    if (block.envelope_colour_given) {
      fault = SL::colour_fault(line, "envelope colour", "ENVELOPCOL", {c(1), c(2), c(3), c(4)});
      if (!fault.empty()) return;
      block.envelope_colour = c;
    }
  }
}

// One SKP line's term, stored only when its nine values read and while the atom has room. Values that read but are
// not finite, or a line that begins with SKP and does not give the nine, are refused (fault).
void take_term(Scene_Model::Scene& scene, const Scene_Line& line, Block_State& block, const Reader_Context& context,
               std::string& fault) {
  int k = 0, set = 0;
  Point re{0.0f, 0.0f, 0.0f}, im{0.0f, 0.0f, 0.0f};
  float phase = 0.0f;
  const bool read = SL::read_values(line.rest("SKP"), k, set, re(1), re(2), re(3), im(1), im(2), im(3), phase);
  if ((read && !SL::all_finite(re(1), re(2), re(3), im(1), im(2), im(3), phase)) ||
      (!read && SL::begins_with(line, "SKP"))) {
    fault = SL::value_fault(line, "term of SKP", "SKP", 9, "is not two indices and seven finite values");
    return;
  }
  if (!read) return;
  if (static_cast<int>(block.terms.size()) >= SM::Max_SKP_Lines) return;
  if (block.spherical) {
    re = spherical_components(re, context.cell);
    im = spherical_components(im, context.cell);
  }
  Scene_Magnetic::Component_Input term;
  term.k_index = k;
  term.set_index = set;
  for (int c = 0; c < 3; ++c) term.coefficient[static_cast<std::size_t>(c)] = {re(c + 1), im(c + 1)};
  term.phase = phase;
  term.colour = scene.reader_values.colour_in_force;
  block.terms.push_back(term);
}

void read_skp_run(Scene_Model::Scene& scene, const Scene_Line& first, Line_Source& source, Block_State& block,
                  const Reader_Context& context, std::string& fault) {
  take_term(scene, first, block, context, fault);
  Scene_Line line;
  while (fault.empty() && source.next(line)) {
    if (line.comment()) {
      source.give_back(line);
      break;
    }
    if (line.has("COLOR")) {
      fault = SL::read_colour(line, scene.reader_values.colour_in_force);
      if (!fault.empty()) return;
    }
    if (!line.has("SKP")) {
      source.give_back(line);
      break;
    }
    take_term(scene, line, block, context, fault);
  }
  // A refused line makes the file no scene: its atom is not added half-read.
  if (!fault.empty()) return;
  block.position_read = false;
  if (!block.terms.empty()) {
    Scene_Magnetic::Drawing_Options options;
    options.envelope = block.envelope;
    if (block.envelope_colour_given) options.envelope_colour = block.envelope_colour;
    options.edge = block.edge;
    options.edge_colour = block.edge_colour;
    options.edge_width = scene.reader_values.radius_in_force;
    Scene_Magnetic::add_magnetic_atom(scene, block.label, block.symbol, block.position, block.terms, block.scale, false,
                                      block.group, static_cast<int>(block.terms.size()), options);
  }
  block.scale = 1.0f;
  block.group = false;
  block.envelope_colour_given = false;
}

}  // namespace

std::string list_magnetic_text(const std::string& operator_text, const std::string& w, bool derived) {
  if (derived) {
    vx::rt::M3<int> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    vx::rt::V3<float> t{0.0f, 0.0f, 0.0f};
    CS::Read_Operator_Text(operator_text, 1, r, t);
    CS::Reset_Symmetry_Error();
    int s = 1;
    if (!SL::read_values(w, s) || (s != 1 && s != -1)) s = 1;
    const int f = ORVL_Vector_Geometry::Determinant_I3(r) * s;
    for (int row = 1; row <= 3; ++row) {
      for (int col = 1; col <= 3; ++col) r(row, col) *= f;
    }
    std::string text(80, ' ');
    CS::Operator_Text(r, vx::rt::V3<float>{0.0f, 0.0f, 0.0f}, vx::rt::TextRef(text));
    return replace_xyz(SL::left_justified(text, 80)) + ",0.0";
  }
  if (w.find('u') != std::string::npos) return w + ",0.0";
  std::string text = w;
  for (char& c : text) {
    if (c == 'm' || c == 'M') c = ' ';
  }
  return SL::left_justified(ORVL_Text_Tools::Remove_Blanks(replace_xyz(text)), std::string::npos) + ",0.0";
}

Point spherical_components(const Point& spherical, const ORVL_Cell_Metrics::Cell_Type* cell) {
  if (!cell) return spherical;
  vx::rt::V3<float> xyz{0.0f, 0.0f, 0.0f};
  // Modulus, azimuth, polar angle as the file gives them; the library takes modulus, polar angle, azimuth.
  ORVL_Vector_Geometry::Spherical_To_Cartesian_Point(spherical(1), spherical(3), spherical(2), xyz, "D");
  Point out{0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    const vx::rt::M3<float>& o = cell->Orth_Cr_cel;
    out(i) = cell->Lengths(i) * (o(i, 1) * xyz(1) + o(i, 2) * xyz(2) + o(i, 3) * xyz(3));
  }
  return out;
}

void close_block(Block_State& block) {
  block.k_vectors.clear();
  block.symm_texts.clear();
  block.msym_texts.clear();
  block.sets = 0;
}

void read_block_line(Scene_Model::Scene& scene, const Scene_Line& line, Line_Source& source, Block_State& block,
                     const Reader_Context& context, std::string& fault) {
  if (line.has("LATTICE")) {
    std::string rest = SL::left_justified(line.rest("LATTICE"), 2);
    if (!rest.empty() && rest[0] == '-') {
      block.centrosymmetric = true;
      rest = rest.substr(1);
    }
    block.lattice = rest;
  }
  if (line.has("MAGCENT")) block.centrosymmetric = true;
  if (line.has("K ")) {
    read_k_run(line, "K ", "K", source, block, fault);
    return;
  }
  if (line.has("KVECT")) {
    read_k_run(line, "KVECT", "KVECT", source, block, fault);
    return;
  }
  if (line.has("SYMM")) {
    block.sets = 0;
    if (static_cast<int>(block.symm_texts.size()) < SM::Max_Magnetic_Operators) {
      block.symm_texts.push_back(SL::left_justified(line.rest("SYMM"), 80));
      block.msym_texts.emplace_back();
      block.msym_expected = true;
    } else {
      block.msym_expected = false;  // the magnetic texts of an operator not kept are not kept either
    }
  }
  if (line.has("MSYM")) {
    // Before the first SYMM line there is no operator for it to belong to.
    if (block.msym_expected && !block.symm_texts.empty()) read_msym_run(line, source, block);
    return;
  }
  if (block.operator_list && block.symm_texts.empty() && block.sets == 0) {
    read_operator_list(scene, line, source, block, context);
    return;
  }
  if (line.has("MATOM")) read_matom(scene, line, block, context, fault);
  if (!fault.empty()) return;
  if (line.has("SKP") && block.position_read) read_skp_run(scene, line, source, block, context, fault);
}

}  // namespace Scene_Magnetic_Block
