// The tests' key to the calculator's model and module variables: a test sets up the crystal, the cell and the
// state it needs through it.
#pragma once

#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "cif_writers/Tabrix_Cell_Files.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Report_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "readers/Tabrix_Final_Y.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "report/Tabrix_Report_Tables.hpp"
#include "services/Tabrix_Debug.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Atom_Lists.hpp"
#include "symmetry/Tabrix_Index_Transformations.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

struct Tabrix_Test_Access {
  // The variables of a calculator module, as a case sets the ones it needs (values<Tabrix_News::News_Store>()).
  template <class Store> static constexpr auto& values() { return Store::Values; }
  static constexpr Tabrix_Crystal_Data::Crystal_Data& crystal_data = Tabrix_Crystal_Data::Store::Values;
  // The cell record as a test sets it up: derived values too, where a case needs them without the derivation.
  static constexpr Tabrix_Unit_Cell::Cell_Record& cell_record = Tabrix_Unit_Cell::Store::Values;
  static constexpr Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& CIF_archive_fields =
      Tabrix_CIF_Archive_Fields::Store::Values;
  // The simulated pattern's profiles, as a case sets the widths or the step it needs.
  static constexpr std::array<Tabrix_Settings::Pattern_Simulation_Profile, 2>& pattern_profile =
      Tabrix_Settings::Profile_Store::Values;
  // The diffractometer, as a case names the device, the radiation or the texts it needs.
  static constexpr Tabrix_Settings::Device_Settings& device = Tabrix_Settings::Device_Store::Values;
  // The settings, the switches, the anodes and the beam, as a case sets the ones it needs.
  static constexpr Tabrix_Settings::Settings_Record& settings = Tabrix_Settings::Settings_Store::Values;
  static constexpr Tabrix_Settings::Command_Line_Switches& switches = Tabrix_Settings::Switch_Store::Values;
  static constexpr std::array<Tabrix_Settings::Anode_Row, 7>& X_anode_table = Tabrix_Settings::Anode_Store::Values;
  static constexpr Tabrix_Settings::Beam_State& beam = Tabrix_Settings::Beam_Store::Values;
};

namespace Tabrix_Crystal_Data {

// Tests alias this namespace as CD: it reads as the module and writes the crystal.
namespace Test_Writes {
using namespace Tabrix_Crystal_Data;
inline constexpr Crystal_Data& crystal_data = ::Tabrix_Test_Access::crystal_data;
}  // namespace Test_Writes

}  // namespace Tabrix_Crystal_Data

namespace Tabrix_CIF_Archive_Fields {

// Tests write the archive items through this namespace: it reads as the module and writes the items.
namespace Test_Writes {
using namespace Tabrix_CIF_Archive_Fields;
inline constexpr CIF_Archive_Fields& CIF_archive_fields = ::Tabrix_Test_Access::CIF_archive_fields;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Archive_Fields

namespace Tabrix_Archive_Loops {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Archive_Loops;
inline constexpr auto& archive_screen_output =
    ::Tabrix_Test_Access::values<Archive_Loops_Store>().archive_screen_output;
}  // namespace Test_Writes

}  // namespace Tabrix_Archive_Loops

namespace Tabrix_Cell_Files {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Cell_Files;
inline constexpr auto& WRITE_CELL_cart = ::Tabrix_Test_Access::values<Cell_Files_Store>().WRITE_CELL_cart;
}  // namespace Test_Writes

}  // namespace Tabrix_Cell_Files

namespace Tabrix_Import_CIF {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Import_CIF;
inline constexpr auto& import_record = ::Tabrix_Test_Access::values<Import_CIF_Store>().import_record;
}  // namespace Test_Writes

}  // namespace Tabrix_Import_CIF

namespace Tabrix_Line_Parser {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Line_Parser;
inline constexpr auto& typed_line = ::Tabrix_Test_Access::values<Line_Parser_Store>().typed_line;
}  // namespace Test_Writes

}  // namespace Tabrix_Line_Parser

namespace Tabrix_Report_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Report_Requests;
inline constexpr auto& archive_CIF_name = ::Tabrix_Test_Access::values<Report_Requests_Store>().archive_CIF_name;
inline constexpr auto& report_options = ::Tabrix_Test_Access::values<Report_Requests_Store>().report_options;
}  // namespace Test_Writes

}  // namespace Tabrix_Report_Requests

namespace Tabrix_Value_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Value_Requests;
inline constexpr auto& value_requests = ::Tabrix_Test_Access::values<Value_Requests_Store>().value_requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Value_Requests

namespace Tabrix_Plot_Files {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Plot_Files;
inline constexpr auto& rare_earth_name = ::Tabrix_Test_Access::values<Plot_Files_Store>().rare_earth_name;
}  // namespace Test_Writes

}  // namespace Tabrix_Plot_Files

namespace Tabrix_Report_Driver {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Report_Driver;
inline constexpr auto& report_files = ::Tabrix_Test_Access::values<Report_Driver_Store>().report_files;
inline constexpr auto& report_texts = ::Tabrix_Test_Access::values<Report_Driver_Store>().report_texts;
}  // namespace Test_Writes

}  // namespace Tabrix_Report_Driver

namespace Tabrix_Report_Frame {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Report_Frame;
inline constexpr auto& copied_logos = ::Tabrix_Test_Access::values<Report_Frame_Store>().copied_logos;
}  // namespace Test_Writes

}  // namespace Tabrix_Report_Frame

namespace Tabrix_Report_Tables {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Report_Tables;
inline constexpr auto& tables_read_error = ::Tabrix_Test_Access::values<Report_Tables_Store>().tables_read_error;
}  // namespace Test_Writes

}  // namespace Tabrix_Report_Tables

namespace Tabrix_Atom_Coordinates {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Atom_Coordinates;
inline constexpr auto& transformed_coordinates =
    ::Tabrix_Test_Access::values<Atom_Coordinates_Store>().transformed_coordinates;
}  // namespace Test_Writes

}  // namespace Tabrix_Atom_Coordinates

namespace Tabrix_Atom_Lists {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Atom_Lists;
inline constexpr auto& control_file_input = ::Tabrix_Test_Access::values<Atom_Lists_Store>().control_file_input;
}  // namespace Test_Writes

}  // namespace Tabrix_Atom_Lists

namespace Tabrix_Index_Transformations {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Index_Transformations;
inline constexpr auto& FILE_name = ::Tabrix_Test_Access::values<Index_Transformations_Store>().FILE_name;
inline constexpr auto& SHELX_file_name = ::Tabrix_Test_Access::values<Index_Transformations_Store>().SHELX_file_name;
}  // namespace Test_Writes

}  // namespace Tabrix_Index_Transformations

namespace Tabrix_Matrix_Transformations {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Matrix_Transformations;
inline constexpr auto& new_cell = ::Tabrix_Test_Access::values<Matrix_Transformations_Store>().new_cell;
inline constexpr auto& new_cell_esd = ::Tabrix_Test_Access::values<Matrix_Transformations_Store>().new_cell_esd;
}  // namespace Test_Writes

}  // namespace Tabrix_Matrix_Transformations

namespace Tabrix_Site_Info {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Site_Info;
inline constexpr auto& generated_atoms = ::Tabrix_Test_Access::values<Site_Info_Store>().generated_atoms;
}  // namespace Test_Writes

}  // namespace Tabrix_Site_Info

namespace Tabrix_Reference_Tables {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Reference_Tables;
inline constexpr auto& transformation_list = ::Tabrix_Test_Access::values<Reference_Tables_Store>().transformation_list;
}  // namespace Test_Writes

}  // namespace Tabrix_Reference_Tables

namespace Tabrix_Generation_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Generation_Requests;
inline constexpr auto& hkl_generation = ::Tabrix_Test_Access::values<Generation_Requests_Store>().hkl_generation;
}  // namespace Test_Writes

}  // namespace Tabrix_Generation_Requests

namespace Tabrix_Element_Table {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Element_Table;
inline constexpr auto& element_data_table = ::Tabrix_Test_Access::values<Element_Table_Store>().element_data_table;
}  // namespace Test_Writes

}  // namespace Tabrix_Element_Table

namespace Tabrix_Squeeze_Results {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Squeeze_Results;
inline constexpr auto& squeeze_file_name = ::Tabrix_Test_Access::values<Squeeze_Results_Store>().squeeze_file_name;
inline constexpr auto& squeeze_found = ::Tabrix_Test_Access::values<Squeeze_Results_Store>().squeeze_found;
}  // namespace Test_Writes

}  // namespace Tabrix_Squeeze_Results

namespace Tabrix_SHELX_Reader {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_SHELX_Reader;
inline constexpr auto& shelx_operators = ::Tabrix_Test_Access::values<SHELX_Reader_Store>().shelx_operators;
inline constexpr auto& current_atom_list = ::Tabrix_Test_Access::values<SHELX_Reader_Store>().current_atom_list;
inline constexpr auto& zerr_z = ::Tabrix_Test_Access::values<SHELX_Reader_Store>().zerr_z;
}  // namespace Test_Writes

}  // namespace Tabrix_SHELX_Reader

namespace Tabrix_CIF_Archive_Reader {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_CIF_Archive_Reader;
inline constexpr auto& item_echo = ::Tabrix_Test_Access::values<CIF_Archive_Reader_Store>().item_echo;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Archive_Reader

namespace Tabrix_Final_Y {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Final_Y;
inline constexpr auto& modulation_vectors = ::Tabrix_Test_Access::values<Final_Y_Store>().modulation_vectors;
}  // namespace Test_Writes

}  // namespace Tabrix_Final_Y

namespace Tabrix_TIDY_Faces_Readers {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_TIDY_Faces_Readers;
inline constexpr auto& crystal_faces = ::Tabrix_Test_Access::values<TIDY_Faces_Readers_Store>().crystal_faces;
}  // namespace Test_Writes

}  // namespace Tabrix_TIDY_Faces_Readers

namespace Tabrix_Experiment_Files {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Experiment_Files;
inline constexpr auto& P4P_record = ::Tabrix_Test_Access::values<Experiment_Files_Store>().P4P_record;
inline constexpr auto& abs_listing = ::Tabrix_Test_Access::values<Experiment_Files_Store>().abs_listing;
inline constexpr auto& scan_table = ::Tabrix_Test_Access::values<Experiment_Files_Store>().scan_table;
}  // namespace Test_Writes

}  // namespace Tabrix_Experiment_Files

namespace Tabrix_CIF_Loops {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_CIF_Loops;
inline constexpr auto& atom_site_columns = ::Tabrix_Test_Access::values<CIF_Loops_Store>().atom_site_columns;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Loops

namespace Tabrix_Input_Files {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Input_Files;
inline constexpr auto& input_files = ::Tabrix_Test_Access::values<Input_Files_Store>().input_files;
inline constexpr auto& shelx_record = ::Tabrix_Test_Access::values<Input_Files_Store>().shelx_record;
}  // namespace Test_Writes

}  // namespace Tabrix_Input_Files

namespace Tabrix_Debug {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Debug;
inline constexpr auto& trace_unit = ::Tabrix_Test_Access::values<Debug_Store>().trace_unit;
inline constexpr auto& switches = ::Tabrix_Test_Access::values<Debug_Store>().switches;
}  // namespace Test_Writes

}  // namespace Tabrix_Debug

namespace Tabrix_Output_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Output_Requests;
inline constexpr auto& output_requests = ::Tabrix_Test_Access::values<Output_Requests_Store>().output_requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Output_Requests

namespace Tabrix_Search_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Search_Requests;
inline constexpr auto& search_requests = ::Tabrix_Test_Access::values<Search_Requests_Store>().search_requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Search_Requests

namespace Tabrix_Matrix_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Matrix_Requests;
inline constexpr auto& matrix_requests = ::Tabrix_Test_Access::values<Matrix_Requests_Store>().matrix_requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Matrix_Requests

namespace Tabrix_Request_Keywords {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Request_Keywords;
inline constexpr auto& keyword_requests = ::Tabrix_Test_Access::values<Request_Keywords_Store>().keyword_requests;
inline constexpr auto& svz_options = ::Tabrix_Test_Access::values<Request_Keywords_Store>().svz_options;
inline constexpr auto& requests = ::Tabrix_Test_Access::values<Request_Keywords_Store>().requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Request_Keywords

namespace Tabrix_Geometry_Requests {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Geometry_Requests;
inline constexpr auto& geometry_requests = ::Tabrix_Test_Access::values<Geometry_Requests_Store>().geometry_requests;
}  // namespace Test_Writes

}  // namespace Tabrix_Geometry_Requests

namespace Tabrix_CIF_Output {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_CIF_Output;
inline constexpr auto& CIF_channel = ::Tabrix_Test_Access::values<CIF_Output_Store>().CIF_channel;
inline constexpr auto& CIF_result_file_begun = ::Tabrix_Test_Access::values<CIF_Output_Store>().CIF_result_file_begun;
inline constexpr auto& completing_archive = ::Tabrix_Test_Access::values<CIF_Output_Store>().completing_archive;
inline constexpr auto& CIF_cell_texts = ::Tabrix_Test_Access::values<Archive_Texts_Store>().CIF_cell_texts;
inline constexpr auto& CIF_volume_text = ::Tabrix_Test_Access::values<Archive_Texts_Store>().CIF_volume_text;
inline constexpr auto& CIF_Z_text = ::Tabrix_Test_Access::values<Archive_Texts_Store>().CIF_Z_text;
inline constexpr auto& crystal_description = ::Tabrix_Test_Access::values<Archive_Texts_Store>().crystal_description;
inline constexpr auto& crystal_colour = ::Tabrix_Test_Access::values<Archive_Texts_Store>().crystal_colour;
inline constexpr auto& create_archive_run = ::Tabrix_Test_Access::values<Archive_Texts_Store>().create_archive_run;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Output

namespace Tabrix_CIF_Blocks {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_CIF_Blocks;
inline constexpr auto& CIF_block_values = ::Tabrix_Test_Access::values<CIF_Blocks_Store>().CIF_block_values;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Blocks

namespace Tabrix_Data_Stores {

// Tests write the module's variables through this namespace: it reads as the module and writes them.
namespace Test_Writes {
using namespace Tabrix_Data_Stores;
inline constexpr auto& HKL_arrays = ::Tabrix_Test_Access::values<Data_Stores_Store>().HKL_arrays;
inline constexpr auto& n_ref = ::Tabrix_Test_Access::values<Data_Stores_Store>().n_ref;
inline constexpr auto& theta_sorted = ::Tabrix_Test_Access::values<Data_Stores_Store>().theta_sorted;
inline constexpr auto& HKL_file_state = ::Tabrix_Test_Access::values<Data_Stores_Store>().HKL_file_state;
inline constexpr auto& PGF_data = ::Tabrix_Test_Access::values<Data_Stores_Store>().PGF_data;
inline constexpr auto& allocation_refused = ::Tabrix_Test_Access::values<Data_Stores_Store>().allocation_refused;
}  // namespace Test_Writes

}  // namespace Tabrix_Data_Stores
