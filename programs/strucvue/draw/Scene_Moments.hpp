// The magnetic atoms' display lists (main, envelope and edge lists) compiled from their arrows, and their drawing.
#pragma once

#include "scene/Magnetic_Moments.hpp"

namespace Scene_Moments {

// What was compiled, for the tests: per main list, the envelope lists called from it.
struct Compile_Record {
  long atom_lists = 0;
  long envelope_lists = 0;
  long envelope_calls = 0;
};
inline Compile_Record compiled;

void build_magnetic_atom_lists(Scene_Magnetic_Atom& a);
void draw_magnetic_atoms();

}  // namespace Scene_Moments
