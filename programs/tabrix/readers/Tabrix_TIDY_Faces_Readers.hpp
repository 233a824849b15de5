// The structure taken from a TIDY output file (stidy.out), and the measured crystal's faces from a faces file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_TIDY_Faces_Readers {

inline constexpr std::size_t Max_Faces = 100;

struct Crystal_Face {
  std::array<int, 3> hkl{};
  float distance = 0.f;  // from the crystal centre
};
// The faces of the last faces file read, at most Max_Faces; their count is the size.
inline std::vector<Crystal_Face> crystal_faces;

// The group, the cell and the atoms between the start of the lines and TRANS, OTHER or END OF STIDY. The atom list
// starts anew; the cell follows the crystal system of the group current when its line comes.
void read_TIDY_out_input_file(const std::vector<std::string>& lines);
// The CELL line and the FACE lines, each FACE line echoed; a line whose numbers do not read is passed over.
void read_faces_file(const std::vector<std::string>& lines);

// READ_TIDY_OUT and READ_FACES at the prompt, on the files their keywords named.
void run_read_TIDY_out(const std::string& file_name);
void run_read_faces(const std::string& file_name);

}  // namespace Tabrix_TIDY_Faces_Readers
