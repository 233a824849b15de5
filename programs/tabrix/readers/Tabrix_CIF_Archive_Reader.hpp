// The experimental and refinement items of an input CIF, item by item, into the values the archive and the CIF
// blocks are written from; with the hydrogen treatment deduced from the atom-site loop.
#pragma once

#include <string>
#include <string_view>

#include "readers/Tabrix_CIF_Loops.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_CIF_Archive_Reader {

struct CIF_Archive_Reader_Access;  // this module's write key, defined where it writes
struct CIF_Archive_Reader_Variables {
  // One line per item taken: the item, the file and the value.
  bool item_echo = false;
};
// Written only by this module's files and by the tests' key.
using CIF_Archive_Reader_Store = vx::rt::Owned_State<
    CIF_Archive_Reader_Variables, CIF_Archive_Reader_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& item_echo = CIF_Archive_Reader_Store::View.item_echo;

// The value of an item: the rest of the first line that begins with it as a whole word (any letter case, leading
// blanks ignored), or the whole next line when it stands alone; loop headers give no value. Found is a value that is
// not blank and does not begin with "?"; value is left as it was when the item is absent.
bool GET_CHAMP_VALUE(const Tabrix_CIF_Loops::CIF_Lines& lines, std::string_view item, std::string& value);
void write_extracted_item_line(std::string_view item, std::string_view file_name, std::string_view value);
// "mixed" when a hydrogen of the atom-site loop has a calc flag that does not begin with "c", else "constr"; the
// treatment is left as it was when the file has no atom-site loop.
void get_hydrogen_treatment(const Tabrix_CIF_Loops::CIF_Lines& lines, std::string& treatment);
// The text after "data_" of the first line that holds it; sample_ID unchanged when none does.
void get_sample_ID(const Tabrix_CIF_Loops::CIF_Lines& lines);
// The items of the file; the second table only while the archive is being created from the command line. Most
// are taken only while their target is unset, so that the first file read gives them.
void read_CIF_archive_fields(std::string_view file_name);

}  // namespace Tabrix_CIF_Archive_Reader
