// The magnetic block of a scene file: its lattice, propagation vectors, operators (SYMM and MSYM lines or a
// magnetic-CIF operator list), and the magnetic atoms with their Fourier terms, read line by line for the reader.
#pragma once

#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "scene/Scene_Lines.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Magnetic_Block {

using Point = vx::rt::V3<float>;

// The block's working state within one read; a new read starts from a new one.
struct Block_State {
  std::string lattice;  // at most 2 characters
  bool centrosymmetric = false;
  std::vector<Point> k_vectors;                         // at most Scene_Model::Max_K_Vectors
  std::vector<std::string> symm_texts;                  // at most Scene_Model::Max_Magnetic_Operators
  std::vector<std::vector<std::string>> msym_texts;     // per operator, at most Scene_Model::Max_Operator_Sets
  int sets = 0;                                         // nset: the magnetic texts of the last operator
  bool msym_expected = true;
  bool operator_list = false;  // a line held U,V,W, MX,MY,MZ or SHUB
  bool derived_operators = false;
  bool spherical = false;
  int matom_lines = 0;  // of the whole read, not reset when the block closes

  // The magnetic atom being read.
  std::string label, symbol;
  Point position{0.0f, 0.0f, 0.0f};
  bool position_read = false;
  std::vector<Scene_Magnetic::Component_Input> terms;
  float scale = 1.0f;
  bool group = false;
  bool envelope = false;
  bool envelope_colour_given = false;
  Scene_Model::Colour envelope_colour{0.0f, 0.0f, 0.0f, 1.0f};
  bool edge = false;
  Scene_Model::Colour edge_colour{0.0f, 0.0f, 0.0f, 1.0f};
};

// What the block takes of the reader's state for one line.
struct Reader_Context {
  int atom_lines = 0;    // ATOM lines the read has accepted
  bool hidden = false;   // NODISPLAY on the line
  // The cell of a CELL line of this read that read, for spherical moments; none without one.
  const ORVL_Cell_Metrics::Cell_Type* cell = nullptr;
};

// The block's steps for one line inside it (the opening line included), after the reader's own; runs of K, KVECT,
// MSYM and SKP lines and the operator list read on from the source and hand back the line that ends them. A value
// that is no value of its item (a vector, a term, a position or a colour not finite or out of its range, or a line
// that begins with K, KVECT, MATOM or SKP without its values) sets fault to the reader's refusal of its line, and
// the block reads no further.
void read_block_line(Scene_Model::Scene& scene, const Scene_Lines::Scene_Line& line, Scene_Lines::Line_Source& source,
                     Block_State& block, const Reader_Context& context, std::string& fault);
// The block's end: its vectors and operators are forgotten; what was stored stays for a later block of the file.
void close_block(Block_State& block);

// The magnetic text of an operator-list line's third word w for the operator text (word 2): "u" forms as they are,
// "mx" forms turned into u, v, w, and a time reversal (+1, -1) as det(R) s R; each followed by ",0.0".
std::string list_magnetic_text(const std::string& operator_text, const std::string& w, bool derived);
// Components along a, b, c of a moment given as modulus, azimuth and polar angle in degrees, through the cell's
// lengths and its Cartesian-to-fractional matrix; without a cell the three values as they are.
Point spherical_components(const Point& spherical, const ORVL_Cell_Metrics::Cell_Type* cell);

}  // namespace Scene_Magnetic_Block
