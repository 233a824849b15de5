// The cell of the CELL keyword read from the file it names, by the reader of that kind of file.
#include "readers/Tabrix_Cell_Keyword_Files.hpp"

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes

namespace Tabrix_Cell_Keyword_Files {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
using CD::crystal_data;
using Tabrix_Screen::write_info;

// CELL naming a file of a diffraction program: its reader takes the cell (and what else the file gives). A file
// that gives no cell is said and changes no cell, whatever its kind.
bool cell_from_file(const std::string& ext, const std::string& typed) {
  namespace EF = Tabrix_Experiment_Files;
  const std::string found = Tabrix_File_Names::resolve_file_name(typed);
  const std::string name = found.empty() ? typed : found;
  const bool esd_before = crystal_data.cell_esd_defined;
  crystal_data.cell_esd_defined = false;
  bool read = false;
  const char* problem = "";
  if (ext == ".P4P") {
    EF::READ_P4P_FILE(name);
    read = EF::P4P_record.read_success;
    problem = "   >>> Problem reading P4P file <<<";
  } else if (ext == ".M50") {
    EF::READ_M50_FILE(name, read);
    problem = "   >>> Problem reading M50 file <<<";
  } else if (ext == ".X") {
    EF::READ_X_INPUT_FILE(name, read);
    problem = "   >>> Problem reading DENZO .x file";
  } else if (ext == ".RMAT") {
    EF::READ_RMAT_INPUT_FILE(name, read);
    problem = "   >>> Problem reading DIRAX .rmat file";
  } else {
    EF::READ_RED_INPUT_FILE(name, read);
    problem = "   >>> Problem reading HKLTRIM .red file";
  }
  if (!read) {
    crystal_data.cell_esd_defined = esd_before;
    write_info("");
    write_info(problem);
    write_info("");
    return false;
  }
  Tabrix_Crystal_Data_Keywords::show_cell();
  return true;
}

// The cell items of a CIF: the cell and its standard deviations, nothing else of the file.
bool cell_from_CIF_file(const std::string& typed) {
  const std::string name = Tabrix_File_Names::resolve_file_name(typed);
  if (name.empty()) {
    Tabrix_Screen::test_file_exist(typed, "out");
    return false;
  }
  return Tabrix_CIF_Input::READ_CIF_INPUT_FILE(name, "CELL");
}

// The cell items of a SHELX file: the cell, its standard deviations, the wavelength and Z.
bool cell_from_SHELX_file(const std::string& typed) {
  const std::string name = Tabrix_File_Names::resolve_file_name(typed);
  if (name.empty()) {
    Tabrix_Screen::test_file_exist(typed, "out");
    return false;
  }
  return Tabrix_SHELX_Reader::read_INS_input_file(name, "CELL");
}

}  // namespace

bool cell_keyword(const std::vector<std::string>& given) {
  if (!given.empty()) {
    const std::string& w1 = given[0];
    const std::size_t dot = w1.find('.');
    if (dot != std::string::npos) {
      const std::string ext = vx::rt::trim(vx::rt::upper(w1.substr(dot)));
      if (ext == ".INS" || ext == ".RES") return cell_from_SHELX_file(w1);
      if (ext == ".CIF" || ext == ".CIF_OD") return cell_from_CIF_file(w1);
      for (const char* e : {".P4P", ".M50", ".X", ".RMAT", ".RED"}) {
        if (ext == e) return cell_from_file(ext, w1);
      }
    }
  }
  return Tabrix_Crystal_Data_Keywords::cell_keyword(given);
}

}  // namespace Tabrix_Cell_Keyword_Files
