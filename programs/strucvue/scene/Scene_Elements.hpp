// The scene's element records: atoms, bond pairs and magnetic atoms, owned by their lists and filled, read or placed
// by the symmetry expansion, the bond search and the moment routines.
#pragma once

#include <array>
#include <complex>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Model {

struct Scene_Atom {
  vx::rt::Text<10> label;
  vx::rt::Text<2> symbol;
  float radius = 1.0f;     // the sphere glyph is scaled by it
  float reserved = 0.5f;   // stored and reported, never drawn
  Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
  vx::rt::V3<float> position{0.0f, 0.0f, 0.0f};  // fractional, reduced into the cell unless a molecule
  int multiplicity = 0;
  bool colour_from_table = true;
  vx::rt::Mat<float> equivalent_positions;  // 3 x multiplicity, fractional
  bool hidden = false;
  unsigned list = 0;  // the atom's display list
  Scene_Atom* next = nullptr;
};

// The bonds between two atoms: one column per bond, start x, y, z and end x, y, z, fractional.
struct Bond_Pair {
  Colour first_colour{0.5f, 0.5f, 0.5f, 1.0f};
  Colour second_colour{0.5f, 0.5f, 0.5f, 1.0f};
  vx::rt::Mat<float> segments;  // 6 x n
};


using Complex3 = std::array<std::complex<float>, 3>;  // components along a, b, c

struct Moment_Component {
  int k_index = 0;    // column of mag_k_vectors, from 1
  int set_index = 0;  // operator set, from 1
  Complex3 coefficient{};
  float phase = 0.0f;                       // cycles
  std::vector<Complex3> site_coefficients;  // one per site
  Colour colour{1.0f, 0.0f, 0.0f, 1.0f};
};

struct Scene_Magnetic_Atom {
  vx::rt::Text<10> label;
  vx::rt::Text<2> species;
  vx::rt::V3<float> position{0.0f, 0.0f, 0.0f};
  std::vector<vx::rt::V3<float>> site_positions;  // npos sites
  std::vector<Moment_Component> components;
  bool hidden = false;
  bool group = false;
  bool envelope = false;
  Colour envelope_colour{0.4f, 0.4f, 0.0f, 0.5f};
  bool edge = false;
  Colour edge_colour{0.0f, 0.4f, 0.0f, 1.0f};
  float edge_width = 1.0f;
  float scale = 1.0f;
  unsigned list_base = 0;
  int list_count = 1;
  Scene_Magnetic_Atom* next = nullptr;
};

// The k vector a component names, or none when its index lies outside the scene's magnetic symmetry store; a
// component is usable when its k vector and its operator set are both there. The moment routines and the magnetic
// list share these, below both.
inline const vx::rt::V3<float>* component_k_vector(Scene& scene, const Moment_Component& c) {
  const std::vector<vx::rt::V3<float>>& k = scene.magnetic_symmetry.mag_k_vectors;
  if (c.k_index < 1 || c.k_index > static_cast<int>(k.size())) return nullptr;
  return &k[static_cast<std::size_t>(c.k_index - 1)];
}

inline bool component_usable(Scene& scene, const Moment_Component& c) {
  return component_k_vector(scene, c) != nullptr && c.set_index >= 1 && c.set_index <= scene.magnetic_symmetry.sets;
}

}  // namespace Scene_Model
