// The scene file reader: one .svz (or .qvl) file from start to end into the scene model, the view orientation when
// the caller lets the file set it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Scene_Reader {

// What a read came to: read, or the one line that says which file was not read and why.
struct Read_Outcome {
  bool read = false;
  std::string message;
};

// Rebuilds the scene from the file. orientation (w, x, y, z) is set by the file's view items and reset to the
// identity first; without it the view stays. continuous makes ten attempts at the open instead of one, for a file
// another program may be rewriting. A file that cannot be opened changes nothing. A box given with a pair of limits
// in reverse order is read as the range they span; a box of more than Scene_Box::Max_Box_Cells cells ends the read,
// with the scene emptied. So does a file that is no scene, named with the number of its first line that shows it: a
// line holding bytes no text holds, a space group symbol, generators or operators that give no group, or a line
// that begins with ATOM without a label, a symbol and three coordinates that read as numbers; the scene is then as
// after an empty file.
Read_Outcome read_scene_file(Scene_Model::Scene& scene, std::string_view name,
                             Strucvue_Orientation::Quaternion* orientation = nullptr,
                             bool continuous = false);

// What the continuous re-read remembers between its polls: the file, as it stood, whose refusal was last handed back,
// and the stamps (time of change and size) of the file last refused and last read. A stamp is kept only of a file
// whose change is older than the clock's step could hide a second one in: a file rewritten within it in the same size
// would keep the stamp.
struct Reread_Watch {
  std::string refused;
  std::optional<std::string> refused_stamp, read_stamp;
};
// The continuous re-read (ten attempts at the open): a file the reader refuses, missing or no scene, leaves the scene
// as it was shown, and its one line, the one an open gives, is handed back once for each change of the file, with an
// empty message at the polls between; one whose stamp is the last refused one's is not read again. A file that reads
// is read into the scene as read_scene_file reads it, tried first in a scene of its own only when its stamp is not
// that of the file last read.
Read_Outcome reread_scene_file(Scene_Model::Scene& scene, std::string_view name, Reread_Watch& watch);

// Blanks every "(" with what follows it up to the next ")": 1.2345(6) becomes "1.2345   ". A ")" with no "(" before
// it is passed over.
void blank_parentheses(std::string& text);

// The reset of a read, in its order. Before the file is opened: the coordinate range, arrow_start, the space group
// P 1, molecule_mode and largest_bond_distance.
void reset_before_open(Scene_Model::Scene& scene);
// After the file opened: the box, the four lists, the magnetic symmetry store and, when the read is given the
// orientation, view_quaternion back to (1, 0, 0, 0). The cell, the axes, the background and the view stay.
void reset_after_open(Scene_Model::Scene& scene, bool with_orientation);

}  // namespace Scene_Reader
