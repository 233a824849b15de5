// The structure taken from a TIDY output file (stidy.out), and the measured crystal's faces from a faces file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_TIDY_Faces_Readers {

inline constexpr std::size_t Max_Faces = 100;

struct Crystal_Face {
  std::array<int, 3> hkl{};
  float distance = 0.f;  // from the crystal centre
};

struct TIDY_Faces_Readers_Access;  // this module's write key, defined where it writes
struct TIDY_Faces_Readers_Variables {
  // The faces of the last faces file read, at most Max_Faces; their count is the size.
  std::vector<Crystal_Face> crystal_faces{};
};
// Written only by this module's files and by the tests' key.
using TIDY_Faces_Readers_Store = vx::rt::Owned_State<
    TIDY_Faces_Readers_Variables, TIDY_Faces_Readers_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<Crystal_Face>& crystal_faces = TIDY_Faces_Readers_Store::View.crystal_faces;

// The group, the cell and the atoms between the start of the lines and TRANS, OTHER or END OF STIDY. The atom list
// starts anew; the cell follows the crystal system of the group current when its line comes.
void read_TIDY_out_input_file(const std::vector<std::string>& lines);
// The CELL line and the FACE lines, each FACE line echoed; a line whose numbers do not read is passed over.
void read_faces_file(const std::vector<std::string>& lines);

// READ_TIDY_OUT and READ_FACES at the prompt, on the files their keywords named.
void run_read_TIDY_out(const std::string& file_name);
void run_read_faces(const std::string& file_name);

}  // namespace Tabrix_TIDY_Faces_Readers
