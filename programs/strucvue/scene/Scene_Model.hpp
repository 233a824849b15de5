// The scene a window shows, as one value: symmetry, cell, box, the four lists, magnetic symmetry, display values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Strucvue_Orientation.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Scene_Drawing {
class Target;
}

namespace Scene_Model {

using Colour = vx::rt::FVec<float, 4>;  // red, green, blue, alpha
using Box = vx::rt::FVec<float, 6>;     // x1, x2, y1, y2, z1, z2, fractional

// The list elements: the bond and polyhedra groups defined with the operations of the module that owns them, the
// atoms and the magnetic atoms with the other element records, in Scene_Elements.
struct Scene_Atom;
struct Bond_Group;
struct Polyhedra_Group;
struct Scene_Magnetic_Atom;

// The scene cell and its axes; the cell module fills them, the main program and the reader set colour and flags.
struct Scene_Cell {
  vx::rt::V3<float> lengths{1.0f, 1.0f, 1.0f};
  vx::rt::V3<float> angles{90.0f, 90.0f, 90.0f};
  float volume = 1.0f;
  vx::rt::M3<float> to_cartesian{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};     // M, column by column
  vx::rt::M3<float> axis_directions{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // U, unit columns
  Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool hidden = false;
  bool multiple = false;
  unsigned list = 0;  // the outline's display list
};
struct Scene_Axes {
  vx::rt::V3<float> origin{-0.3f, -0.3f, -0.3f};  // fractional
  float length = 2.0f;                            // angstrom
  bool hidden = false;
  unsigned list = 0;
};

inline constexpr float Default_Box_From = -0.15f;
inline constexpr float Default_Box_To = 1.15f;
inline constexpr Box Default_Box{Default_Box_From, Default_Box_To, Default_Box_From,
                                 Default_Box_To,   Default_Box_From, Default_Box_To};
inline constexpr float Start_Largest_Bond_Distance = 1.9f;
inline constexpr float Arrow_Centred = -0.5f;    // a moment arrow centred on its atom
inline constexpr float Arrow_From_Atom = 0.0f;   // ARROW_DISP: it starts at the atom

// What a scene file may hold: the reader's working storage stops at these.
inline constexpr int Max_Operator_Texts = 384;      // generator or operator texts outside the magnetic block
inline constexpr int Max_Magnetic_Operators = 384;  // symmetry operators inside it
inline constexpr int Max_Operator_Sets = 24;        // magnetic-operator sets
inline constexpr int Max_K_Vectors = 24;            // propagation vectors
inline constexpr int Max_SKP_Lines = 24;            // moment components of one magnetic atom
inline constexpr int Line_Length = 256;             // longer lines are cut
inline constexpr int Max_Dialog_Atoms = 5000;       // atoms the atom dialog lists
inline constexpr int Max_Selection_Atoms = 400;     // atoms of a selection by label or species

// ---- the magnetic symmetry, filled once per read by the magnetic structure's module ---------------------------
struct Magnetic_Symmetry_Store {
  char mag_lattice = ' ';                                  // P, A, B, C, I, R or F
  std::vector<vx::rt::V3<float>> mag_k_vectors;            // at most Max_K_Vectors
  std::vector<vx::rt::Text<80>> mag_symm_texts;            // "x,y,z" form, at most Max_Magnetic_Operators
  // For operator i and set j (0-based), entry i * sets + j: "u,v,w,0.0" form.
  std::vector<vx::rt::Text<80>> mag_msym_texts;
  int sets = 0;                                            // at most Max_Operator_Sets
};

// ---- the reader's working values that last from line to line of one file --------------------------------------
struct Reader_Working_Values {
  Colour colour_in_force{0.0f, 0.0f, 0.0f, 1.0f};
  float radius_in_force = 1.0f;
  vx::rt::V3<float> smallest_coordinate{2.0f, 2.0f, 2.0f};
  vx::rt::V3<float> largest_coordinate{-2.0f, -2.0f, -2.0f};
};

// ---- what was compiled into display lists, for the tests -------------------------------------------------------
// The count of atom lists and of atoms scene lists, and the atoms whose lists the atoms scene list calls as last
// compiled, in order.
struct Atom_Compile_Record {
  long atom_lists = 0;
  long scene_lists = 0;
  std::vector<const Scene_Atom*> scene_list_atoms;
};
// A chain of groups (bond groups, polyhedra groups): the group lists, the scene lists, and the groups the last scene
// list calls.
template <class Group>
struct Group_Compile_Record {
  long group_lists = 0;
  long scene_lists = 0;
  std::vector<const Group*> scene_list_groups;
};
// The magnetic atoms scene lists and the atoms the last one calls.
struct Magnetic_Compile_Record {
  long scene_lists = 0;
  std::vector<const Scene_Magnetic_Atom*> scene_list_atoms;
};
// Per magnetic atom's main list, the envelope lists called from it.
struct Moment_Compile_Record {
  long atom_lists = 0;
  long envelope_lists = 0;
  long envelope_calls = 0;
};

// ---- the scene ---------------------------------------------------------------------------------------------------
// A chain of the scene: singly linked, in creation order, counted from 1 at the head; its tail, which only the
// chain's module moves, and the scene list that calls its shown members (asked for or not, and its name once
// compiled with a drawing target).
template <class Member, class Record>
struct Chain {
  Member* head = nullptr;
  Member* tail = nullptr;
  bool list_exists = false;
  unsigned list_name = 0;
  Record compiled;
};

// Frees a chain's members; instantiated only where the member's type is complete.
template <class Member, class Record>
void release_chain(Chain<Member, Record>& chain) {
  while (chain.head) {
    Member* m = chain.head;
    chain.head = m->next;
    delete m;
  }
  chain.tail = nullptr;
}

// The scene of one window (or of one test), made where its loop starts and handed to every routine that reads or
// changes it: its values ("absent" until the operation that first needs one creates it), its four chains, which it
// owns, the magnetic symmetry, the reader's and the writer's outcome, and the drawing target its lists go to.
struct Scene {
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // The chains' members released; their display lists go with the drawing context.
  ~Scene();

  std::optional<ORVL_Crystallographic_Symmetry::Space_Group> space_group;
  std::optional<Scene_Cell> cell;
  std::optional<Scene_Axes> axes;  // created with the cell
  std::optional<Box> box;
  vx::rt::V3<float> centre{0.0f, 0.0f, 0.0f};  // Cartesian centre of the box
  double extent = 0.0;                          // its longest edge in angstrom
  bool box_changed = false;
  bool cell_changed = false;
  bool symmetry_changed = false;
  // An atom was added, changed in name, position or colour, or deleted, or the group changed: the frame searches the
  // bond pairs and builds the polyhedra again from their rules, once the atoms are expanded again. A read that built
  // its rules from the atoms and the group as they end lowers it.
  bool rules_stale = false;
  // A bond group was made, changed or deleted once polyhedra stood: the frame builds them again around the bonds as
  // they stand (the pairs are the groups' own already). A read, which builds its polyhedra after its bonds, lowers it.
  bool polyhedra_stale = false;
  Colour background{0.9f, 0.9f, 0.9f, 1.0f};
  bool molecule_mode = false;
  float largest_bond_distance = Start_Largest_Bond_Distance;
  // Where a moment arrow begins along its own direction (the moment-arrow glyph is compiled from it).
  float arrow_start = Arrow_Centred;
  Strucvue_Orientation::Quaternion view_quaternion{1.0f, 0.0f, 0.0f, 0.0f};
  // The text of the file's TITLE line, kept so that a save gives it back; empty when the file had none.
  std::string title;

  Chain<Scene_Atom, Atom_Compile_Record> atoms;
  // While deferred, adding an atom leaves the atoms scene list to the caller: a file of many atoms compiles it once,
  // at its end, instead of once per atom over every atom before it.
  bool atom_list_deferred = false;
  Chain<Bond_Group, Group_Compile_Record<Bond_Group>> bonds;
  Chain<Polyhedra_Group, Group_Compile_Record<Polyhedra_Group>> polyhedra;
  Chain<Scene_Magnetic_Atom, Magnetic_Compile_Record> magnetic_atoms;
  Moment_Compile_Record moment_lists;

  Magnetic_Symmetry_Store magnetic_symmetry;
  Reader_Working_Values reader_values;
  // The cell of the last CELL line that read, kept from read to read; the magnetic block converts spherical moments
  // through it.
  ORVL_Cell_Metrics::Cell_Type reader_cell;
  long reads_done = 0;  // the reads that opened their file, for the tests
  // Raised when a file was not written, left as it was after a write that succeeded; the text of the last failure,
  // at most 80 characters.
  bool write_error = false;
  std::string write_message;

  // Where the lists go: none while no drawing target is bound. Whoever binds a target keeps it alive while bound.
  Scene_Drawing::Target* target = nullptr;
};

// The release of each chain the scene owns, defined by the module that defines its member, so that the scene's own
// module needs none of theirs.
void release_list(Chain<Scene_Atom, Atom_Compile_Record>& chain);
void release_list(Chain<Bond_Group, Group_Compile_Record<Bond_Group>>& chain);
void release_list(Chain<Polyhedra_Group, Group_Compile_Record<Polyhedra_Group>>& chain);
void release_list(Chain<Scene_Magnetic_Atom, Magnetic_Compile_Record>& chain);

}  // namespace Scene_Model
