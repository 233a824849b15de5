// The crystal faces read last rewritten in the axes of the current transformation matrix, as a new faces file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Face_Transformation {

// The faces file's name with "_new" before its last "." ("absorb.ins" gives "absorb_new.ins").
std::string new_faces_file_name(std::string_view faces_file_name);
// The new file's lines: the transformed cell as two comment lines when a cell is known, then the faces with their
// new indices cut toward zero and their distances.
std::vector<std::string> new_faces_lines();
// Writes the new file and the old and new indices of every face on the log; nothing without faces.
void transf_faces();

}  // namespace Tabrix_Face_Transformation
