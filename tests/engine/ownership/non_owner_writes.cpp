// A module that owns no run record, no run-sized array and no module variable, as the control-file writer or
// the end of a run: it reads every record, the arrays and the cycles' variables, and the compiler refuses each
// of its writes; so are the writes of the set-up's arrays and records through the views of the structure
// factors, which run in every cycle, and of a phase's cell through the views of the set-up and the searches, which
// hold the phase record but not its cell, and of a phase's cell in a pattern, which only the run data's cell routine
// sets, through the views of the stages that hold the record, and of the atom rows other than through an owner's
// counted access; and, as the calculator's feature folders, the crystal and the cell of its
// model, the diffractometer, the settings, the switches, the anodes and the beam of its settings, which only its
// keywords, its application and its readers write through their views, the
// archive items, which only the files that read an archive write through theirs, and the session modes and the
// pattern profiles of its settings, the crystal size and the current space group, which only their modules'
// operations change, and the calculator's module variables, which only their modules (and, for the request set,
// the block values and the reflection store, the folders their views name) change. Built only by the
// ownership check, once per VX_CASE: case 0 (the reads) must compile, every other case must be refused as a write
// to read-only data.
#include "app/keywords/Tabrix_Interactive.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "cif_writers/Tabrix_Cell_Files.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"
#include "geometry/Tabrix_Matrix_Product.hpp"
#include "geometry/Tabrix_Metric.hpp"
#include "geometry/Tabrix_Niggli.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_HTML_Guide.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Report_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Small_Parsers.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "readers/Tabrix_Final_Y.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"
#include "reflections/Tabrix_Extinction_Search.hpp"
#include "reflections/Tabrix_FCF.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "reflections/Tabrix_Reflection_Import.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "report/Tabrix_Report_Tables.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_search.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "run_data/Vardex_Run_Data_structure_factors.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Atom_Lists.hpp"
#include "symmetry/Tabrix_Index_Transformations.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_New_Setting_Group.hpp"
#include "symmetry/Tabrix_Predefined_Transformations.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tables/Tabrix_Ion_Tables.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "tables/Tabrix_Resonant_Table.hpp"
#include "tables/Tabrix_Text_Tables.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace RD = Vardex_Run_Data;

float non_owner() {
  float seen = Vardex_Refinement_Cycles::Chi2_Current + Vardex_Dimensions::YC(1, 1)
      + Vardex_Dimensions::Structure_Factor_Writes::REFS(1, 1, 1)
      + Vardex_Run_Data::Structure_Factor_Writes::Phase_Setup_Values(1).First_Site_Factor
      + RD::Run.Eps + RD::Atoms(1).Val(1) + RD::Pattern(1).Lambda1 + RD::Phase(1).Cell->Lengths(1) + RD::Phase_Pattern(1, 1).Cell(1)
      + static_cast<float>(Vardex_Cell_Slopes::Terms.size() + Vardex_Satellite_Slopes::Terms.size())
      + Vardex_Symmetry_Modes::Phases(1).Mag_Max_Amplitude + (Vardex_Symmetry_Modes::Valid.Moments(1) ? 1.0f : 0.0f)
      + Tabrix_Crystal_Data::crystal_data.wavelength + Tabrix_Unit_Cell::cell_record.cell.a
      + Tabrix_Cell::current_cell.volume + Tabrix_Cell::ortho_matrix(1, 1) + (Tabrix_Cell::cell_known ? 1.0f : 0.0f)
      + (Tabrix_Settings::session.expert_mode ? 1.0f : 0.0f) + Tabrix_Crystal_Size::crystal_size.size_min
      + static_cast<float>(Tabrix_Space_Group::current_space_group.Multiplicity)
      + Tabrix_CIF_Archive_Fields::CIF_archive_fields.measured_wavelength + Tabrix_Settings::pattern_profile[0].step
      + Tabrix_Settings::device.cell_measurement_wavelength + Tabrix_Settings::settings.SEARCH_I_sig
      + (Tabrix_Settings::switches.results_output ? 1.0f : 0.0f) + Tabrix_Settings::X_anode_table[1].Ka1
      + (Tabrix_Settings::beam.beam_defined ? 1.0f : 0.0f);
#if VX_CASE == 1  // the run record
  RD::Run.NCY = 5;
#elif VX_CASE == 2  // the cell of a phase
  RD::Phase(1).Cell->Lengths(1) = 5.0f;
#elif VX_CASE == 3  // the cell of a phase in a pattern
  RD::Phase_Pattern(1, 1).Cell.set(1, 5.0f);
#elif VX_CASE == 4  // a refined cell value
  RD::Phase_Pattern(1, 1).Val(6) = 0.03f;
#elif VX_CASE == 5  // the wavelength of a pattern
  RD::Pattern(1).Lambda1 = 1.5f;
#elif VX_CASE == 6  // the refined wavelength
  RD::Pattern(1).Glb(9) = 1.5f;
#elif VX_CASE == 7  // a record of the set-up, taken by reference
  RD::Phase_Setup_Record& s = RD::Phase_Setup_Values(1);
  s.First_Site_Factor = 1.0f;
#elif VX_CASE == 8  // the records' storage itself
  Vardex_Run_Data::Store::Run.NCY = 5;
#elif VX_CASE == 9  // a variable of another module
  Vardex_Refinement_Cycles::Cycle_Counter = 3;
#elif VX_CASE == 10  // that module's storage
  Vardex_Refinement_Cycles::Cycle_Store::Values.Cycle_Counter = 3;
#elif VX_CASE == 11  // a run-sized array
  Vardex_Dimensions::YC(1, 1) = 1.0f;
#elif VX_CASE == 12  // a run-sized array, taken by reference
  vx::rt::Vec<float>& values = Vardex_Dimensions::VALX;
  values(1) = 1.0f;
#elif VX_CASE == 13  // the arrays' storage itself
  Vardex_Dimensions::Array_Store::Arrays.Y(1, 1) = 1.0f;
#elif VX_CASE == 14  // the front end's screen unit
  Vardex_Front_End::Screen_Unit = 34;
#elif VX_CASE == 15  // a data-file name of the job
  Vardex_Front_End::Data_File_Name(1) = "next";
#elif VX_CASE == 16  // the modes of a symmetry-mode phase
  Vardex_Symmetry_Modes::Phases(1).N_Amplitudes = 3;
#elif VX_CASE == 17  // the flags of the mode kernels' tables
  Vardex_Symmetry_Modes::Valid.Moments(1) = true;
#elif VX_CASE == 18  // the cell slopes of a reflection slot
  Vardex_Cell_Slopes::Terms.clear();
#elif VX_CASE == 19  // the propagation-vector slopes of a satellite
  Vardex_Satellite_Slopes::Terms.clear();
#elif VX_CASE == 20  // a reflection list of the set-up, through the view of the structure factors
  Vardex_Dimensions::Structure_Factor_Writes::IREFS(1, 1) = 1;
#elif VX_CASE == 21  // the parameter values of the set-up, through the same view
  Vardex_Dimensions::Structure_Factor_Writes::VALX(1) = 1.0f;
#elif VX_CASE == 22  // a record of the set-up, through the run-data view of the structure factors
  Vardex_Run_Data::Structure_Factor_Writes::Phase_Setup_Values(1).First_Site_Factor = 1.0f;
#elif VX_CASE == 23  // the kind of calculation the set-up chose, through the same view
  Vardex_Run_Data::Structure_Factor_Writes::Calc_Mode(1) = 2;
#elif VX_CASE == 24  // the calculator's crystal, from a feature folder
  Tabrix_Crystal_Data::crystal_data.wavelength = 1.54f;
#elif VX_CASE == 25  // an atom of the crystal, taken by reference
  Tabrix_Crystal_Data::Atom& atom = Tabrix_Crystal_Data::crystal_data.atoms.front();
  atom.occupancy = 0.5f;
#elif VX_CASE == 26  // the crystal's storage itself
  Tabrix_Crystal_Data::Store::Values.wavelength = 1.54f;
#elif VX_CASE == 27  // the calculator's cell record
  Tabrix_Unit_Cell::cell_record.cell.a = 5.0f;
#elif VX_CASE == 28  // a matrix derived from the cell, by the name the geometry reads it
  Tabrix_Cell::ortho_matrix(1, 1) = 1.0f;
#elif VX_CASE == 29  // whether the cell is known, by the same names
  Tabrix_Cell::cell_known = true;
#elif VX_CASE == 30  // the cell record's storage itself
  Tabrix_Unit_Cell::Store::Values.UB_matrix_known = true;
#elif VX_CASE == 31  // a mode of the session, which only the settings' operations change
  Tabrix_Settings::session.expert_mode = true;
#elif VX_CASE == 32  // the modes' storage itself
  Tabrix_Settings::Session_Store::Values.CIF_output = true;
#elif VX_CASE == 33  // the crystal's size, which only its model's operations change
  Tabrix_Crystal_Size::crystal_size.dimensions[0] = 0.2f;
#elif VX_CASE == 34  // the size's storage itself
  Tabrix_Crystal_Size::Size_Store::Values.size_min = 0.1f;
#elif VX_CASE == 35  // the current space group, which only its model's operations build or change
  Tabrix_Space_Group::current_space_group.Hexagonal_Axes = true;
#elif VX_CASE == 36  // the group's storage itself
  Tabrix_Space_Group::Group_Store::Values.Multiplicity = 4;
#elif VX_CASE == 37  // an archive item, which only the files that read an archive write through their view
  Tabrix_CIF_Archive_Fields::CIF_archive_fields.Flack = "0.01(2)";
#elif VX_CASE == 38  // the archive items' storage itself
  Tabrix_CIF_Archive_Fields::Store::Values.operator_store[0] = "x,y,z";
#elif VX_CASE == 39  // a profile of the simulated pattern, which only the settings' start values and file set
  Tabrix_Settings::pattern_profile[1].scale = 10.0f;
#elif VX_CASE == 40  // the profiles' storage itself
  Tabrix_Settings::Profile_Store::Values[0].step = 0.02f;
#elif VX_CASE == 41  // the diffractometer, which only the settings and the readers write
  Tabrix_Settings::device.cell_measurement_wavelength = 0.71073f;
#elif VX_CASE == 42  // the diffractometer's storage itself
  Tabrix_Settings::Device_Store::Values.D8_VENTURE = true;
#elif VX_CASE == 43  // the settings, which only the settings, the keywords and the application write
  Tabrix_Settings::settings.hkl_format = "(3I4,2F8.2)";
#elif VX_CASE == 44  // the settings' storage itself
  Tabrix_Settings::Settings_Store::Values.Max_ref = 10;
#elif VX_CASE == 45  // a switch of the command line, which only the settings, the keywords and the application write
  Tabrix_Settings::switches.results_output = false;
#elif VX_CASE == 46  // the switches' storage itself
  Tabrix_Settings::Switch_Store::Values.create_CIF_PYMOL = true;
#elif VX_CASE == 47  // an anode, which only the settings and the keywords select
  Tabrix_Settings::X_anode_table[1].selected = true;
#elif VX_CASE == 48  // the anodes' storage itself
  Tabrix_Settings::Anode_Store::Values[2].Ka1 = 1.5406f;
#elif VX_CASE == 49  // the beam, which only the settings, the keywords and the readers write
  Tabrix_Settings::beam.beam_is_neutrons = true;
#elif VX_CASE == 50  // the beam's storage itself
  Tabrix_Settings::Beam_Store::Values.X_anode_found = true;
#elif VX_CASE == 51  // a variable of the calculator's Tabrix_Banner, which only that module writes
  Tabrix_Banner::banner_star_line = vx::rt::Text<128>("*");
#elif VX_CASE == 52  // a variable of the calculator's Tabrix_Interactive, which only that module writes
  Tabrix_Interactive::record_unit = 7;
#elif VX_CASE == 53  // a variable of the calculator's Tabrix_Shell, which only that module writes
  Tabrix_Shell::command.input_file_name = "x.cif";
#elif VX_CASE == 54  // a variable of the calculator's Tabrix_Archive_Loops, which only that module writes
  Tabrix_Archive_Loops::archive_screen_output = false;
#elif VX_CASE == 55  // a variable of the calculator's Tabrix_Cell_Files, which only that module writes
  Tabrix_Cell_Files::WRITE_CELL_cart = true;
#elif VX_CASE == 56  // a variable of the calculator's Tabrix_Import_CIF, which only that module writes
  Tabrix_Import_CIF::import_record = Tabrix_Import_CIF::Import_Record{};
#elif VX_CASE == 57  // a variable of the calculator's Tabrix_Command_Line_Help, which only that module writes
  Tabrix_Command_Line_Help::CLA_help_lines = Tabrix_Command_Line_Help::CLA_Help_Lines{};
#elif VX_CASE == 58  // a variable of the calculator's Tabrix_HTML_Guide, which only that module writes
  Tabrix_HTML_Guide::HTML_unit = 9;
#elif VX_CASE == 59  // a variable of the calculator's Tabrix_Keyword_Help, which only that module writes
  Tabrix_Keyword_Help::HELP_keyword_lines = Tabrix_Keyword_Help::Help_Keyword_Lines{};
#elif VX_CASE == 60  // a variable of the calculator's Tabrix_News, which only that module writes
  Tabrix_News::html_unit = 9;
#elif VX_CASE == 61  // a variable of the calculator's Tabrix_Line_Parser, which only that module writes
  Tabrix_Line_Parser::typed_line = "CELL 5 5 5 90 90 90";
#elif VX_CASE == 62  // a variable of the calculator's Tabrix_Report_Requests, which only that module writes
  Tabrix_Report_Requests::archive_CIF_name = "a.cif";
#elif VX_CASE == 63  // a variable of the calculator's Tabrix_Value_Requests, which only that module writes
  Tabrix_Value_Requests::value_requests = Tabrix_Value_Requests::Value_Requests{};
#elif VX_CASE == 64  // a variable of the calculator's Tabrix_Powder_Pattern, which only that module writes
  Tabrix_Powder_Pattern::working_profile.step = 0.02f;
#elif VX_CASE == 65  // a variable of the calculator's Tabrix_Extinction_Search, which only that module writes
  Tabrix_Extinction_Search::exti_statistics = Tabrix_Extinction_Search::Exti_Statistics{};
#elif VX_CASE == 66  // a variable of the calculator's Tabrix_FCF, which only that module writes
  Tabrix_FCF::fcf_agreement = Tabrix_FCF::Fcf_Agreement{};
#elif VX_CASE == 67  // a variable of the calculator's Tabrix_Plot_Files, which only that module writes
  Tabrix_Plot_Files::plot_title = "title";
#elif VX_CASE == 68  // a variable of the calculator's Tabrix_Reflection_Import, which only that module writes
  Tabrix_Reflection_Import::import_CIF_file_name = "other.cif";
#elif VX_CASE == 69  // a variable of the calculator's Tabrix_Report_Driver, which only that module writes
  Tabrix_Report_Driver::report_texts = Tabrix_Report_Driver::Report_Texts{};
#elif VX_CASE == 70  // a variable of the calculator's Tabrix_Report_Frame, which only that module writes
  Tabrix_Report_Frame::copied_logos.clear();
#elif VX_CASE == 71  // a variable of the calculator's Tabrix_Report_Tables, which only that module writes
  Tabrix_Report_Tables::tables_read_error = true;
#elif VX_CASE == 72  // a variable of the calculator's Tabrix_Atom_Coordinates, which only that module writes
  Tabrix_Atom_Coordinates::transformed_coordinates.clear();
#elif VX_CASE == 73  // a variable of the calculator's Tabrix_Atom_Lists, which only that module writes
  Tabrix_Atom_Lists::control_file_input = true;
#elif VX_CASE == 74  // a variable of the calculator's Tabrix_Index_Transformations, which only that module writes
  Tabrix_Index_Transformations::FILE_name = "a.hkl";
#elif VX_CASE == 75  // a variable of the calculator's Tabrix_Matrix_Transformations, which only that module writes
  Tabrix_Matrix_Transformations::new_cell[0] = 5.0f;
#elif VX_CASE == 76  // a variable of the calculator's Tabrix_New_Setting_Group, which only that module writes
  Tabrix_New_Setting_Group::new_operator_texts.clear();
#elif VX_CASE == 77  // a variable of the calculator's Tabrix_Predefined_Transformations, which only that module writes
  Tabrix_Predefined_Transformations::monoclinic_cells[0][0] = 5.0f;
#elif VX_CASE == 78  // a variable of the calculator's Tabrix_Site_Info, which only that module writes
  Tabrix_Site_Info::generated_atoms.clear();
#elif VX_CASE == 79  // a variable of the calculator's Tabrix_Ion_Tables, which only that module writes
  Tabrix_Ion_Tables::Shannon_radii_filled = true;
#elif VX_CASE == 80  // a variable of the calculator's Tabrix_Reference_Tables, which only that module writes
  Tabrix_Reference_Tables::user_matrix_texts[0] = "#u1";
#elif VX_CASE == 81  // a variable of the calculator's Tabrix_Resonant_Table, which only that module writes
  Tabrix_Resonant_Table::neutron_RE_table = {};
#elif VX_CASE == 82  // a variable of the calculator's Tabrix_Text_Tables, which only that module writes
  Tabrix_Text_Tables::fraction_table[0] = Tabrix_Text_Tables::Fraction_Row{};
#elif VX_CASE == 83  // a calculator module's storage itself
  Tabrix_News::News_Store::Values.html_unit = 9;
#elif VX_CASE == 84  // a variable of the calculator's Tabrix_Small_Parsers, which only that module writes
  Tabrix_Small_Parsers::crystal_system_group.Multiplicity = 2;
#elif VX_CASE == 85  // a variable of the calculator's Tabrix_Element_Table, which only that module writes
  Tabrix_Element_Table::element_data_table(26).sigma_abs = 2.56f;
#elif VX_CASE == 86  // a variable of the calculator's Tabrix_Generation_Requests, which only that module writes
  Tabrix_Generation_Requests::hkl_generation.pattern = true;
#elif VX_CASE == 87  // a variable of the calculator's Tabrix_Reflection_Links, which only that module writes
  Tabrix_Reflection_Links::Rint_value = 4.76f;
#elif VX_CASE == 88  // a variable of the calculator's Tabrix_Squeeze_Results, which only that module writes
  Tabrix_Squeeze_Results::squeeze_found = true;
#elif VX_CASE == 89  // a variable of the calculator's Tabrix_SHELX_Reader, which only that module writes
  Tabrix_SHELX_Reader::zerr_z = 4;
#elif VX_CASE == 90  // a variable of the calculator's Tabrix_CIF_Archive_Reader, which only that module writes
  Tabrix_CIF_Archive_Reader::item_echo = true;
#elif VX_CASE == 91  // a variable of the calculator's Tabrix_Final_Y, which only that module writes
  Tabrix_Final_Y::modulation_vectors[0][2] = 0.5f;
#elif VX_CASE == 92  // a variable of the calculator's Tabrix_TIDY_Faces_Readers, which only that module writes
  Tabrix_TIDY_Faces_Readers::crystal_faces.clear();
#elif VX_CASE == 93  // a variable of the calculator's Tabrix_Import_CIF_Readers, which only that module writes
  Tabrix_Import_CIF_Readers::space_group_HM_text = "P 21/c";
#elif VX_CASE == 94  // a variable of the calculator's Tabrix_Experiment_Files, which only that module writes
  Tabrix_Experiment_Files::abs_listing.TWINABS_mode = true;
#elif VX_CASE == 95  // a variable of the calculator's Tabrix_CIF_Loops, which only that module writes
  Tabrix_CIF_Loops::atom_site_columns.calc_flag = 3;
#elif VX_CASE == 96  // a variable of the calculator's Tabrix_Input_Files, which only the readers write
  Tabrix_Input_Files::input_files.sample_ID = "s";
#elif VX_CASE == 97  // the SHELX items of Tabrix_Input_Files, which only the readers write
  Tabrix_Input_Files::shelx_record.latt = -1;
#elif VX_CASE == 98  // a variable of the calculator's Tabrix_Debug, which only that module writes
  Tabrix_Debug::switches.debug_level_2 = true;
#elif VX_CASE == 99  // a variable of the calculator's Tabrix_Keyword_Vocabulary, which only that module writes
  Tabrix_Keyword_Vocabulary::keyword_table.requested_count = 1;
#elif VX_CASE == 100  // a variable of the calculator's Tabrix_Output_Requests, which only that module writes
  Tabrix_Output_Requests::output_requests.Q_peaks = true;
#elif VX_CASE == 101  // a variable of the calculator's Tabrix_Search_Requests, which only that module writes
  Tabrix_Search_Requests::search_requests.space_group.get = true;
#elif VX_CASE == 102  // a variable of the calculator's Tabrix_Matrix_Requests, which only that module writes
  Tabrix_Matrix_Requests::matrix_requests.determinant = 1.f;
#elif VX_CASE == 103  // a variable of the calculator's Tabrix_Atom_Labels, which only that module writes
  Tabrix_Atom_Labels::label_coordinates = {};
#elif VX_CASE == 104  // a variable of the calculator's Tabrix_Cell, which only that module writes
  Tabrix_Cell::on_screen = false;
#elif VX_CASE == 105  // a variable of the calculator's Tabrix_Chemistry, which only that module writes
  Tabrix_Chemistry::chemistry = Tabrix_Chemistry::Chemistry_Results{};
#elif VX_CASE == 106  // a variable of the calculator's Tabrix_Connectivity, which only that module writes
  Tabrix_Connectivity::central_element = "FE";
#elif VX_CASE == 107  // a variable of the calculator's Tabrix_Connectivity_Polyhedron, which only that module writes
  Tabrix_Connectivity_Polyhedron::polyhedron_volume = 1.f;
#elif VX_CASE == 108  // a variable of the calculator's Tabrix_Matrix_Product, which only that module writes
  Tabrix_Matrix_Product::ok_switch = false;
#elif VX_CASE == 109  // a variable of the calculator's Tabrix_Metric, which only that module writes
  Tabrix_Metric::last_distance_squared = 1.f;
#elif VX_CASE == 110  // a variable of the calculator's Tabrix_Niggli, which only that module writes
  Tabrix_Niggli::Niggli_matrix_found = true;
#elif VX_CASE == 111  // a variable of the calculator's Tabrix_Reflection_Geometry, which only that module writes
  Tabrix_Reflection_Geometry::theta_computed = true;
#elif VX_CASE == 112  // a variable of the calculator's Tabrix_Screen, which others change through its operations
  Tabrix_Screen::path_refused = true;
#elif VX_CASE == 113  // the request set of the calculator's Tabrix_Request_Keywords, which only keywords/ and app/ write
  Tabrix_Request_Keywords::keyword_requests.clear();
#elif VX_CASE == 114  // a stored request of Tabrix_Request_Keywords, which only keywords/ and app/ write
  Tabrix_Request_Keywords::requests.hkl_file.reflection_file_read = true;
#elif VX_CASE == 115  // a variable of the calculator's Tabrix_Geometry_Requests, which only that module writes
  Tabrix_Geometry_Requests::geometry_requests.conn.atom = "FE1";
#elif VX_CASE == 116  // a variable of the calculator's Tabrix_CIF_Output, which only that module writes
  Tabrix_CIF_Output::CIF_channel = 7;
#elif VX_CASE == 117  // an archive text of Tabrix_CIF_Output, which only the readers write
  Tabrix_CIF_Output::crystal_colour = "red";
#elif VX_CASE == 118  // a block value of the calculator's Tabrix_CIF_Blocks, which only the readers and that module write
  Tabrix_CIF_Blocks::CIF_block_values.absorption_mu = 1.f;
#elif VX_CASE == 119  // the reflection store of Tabrix_Data_Stores, which only the files that fill it write
  Tabrix_Data_Stores::n_ref = 0;
#elif VX_CASE == 120  // the theta order of Tabrix_Data_Stores, which others change through its operations
  Tabrix_Data_Stores::theta_sorted = true;
#elif VX_CASE == 121  // a phase's cell through the set-up's view, which writes the rest of the phase record
  Vardex_Run_Data::Setup_Writes::Phase(1).Cell->Lengths(1) = 5.0f;
#elif VX_CASE == 122  // another phase's cell copied over it through the set-up's view
  Vardex_Run_Data::Setup_Writes::Phase(2).Cell = RD::Phase(1).Cell;
#elif VX_CASE == 123  // a whole phase record, its cell with it, through the searches' view
  Vardex_Run_Data::Search_Writes::Phase(2) = RD::Phase(1);
#elif VX_CASE == 124  // a phase's cell in a pattern through the set-up's view, which writes the rest of the record
  Vardex_Run_Data::Setup_Writes::Phase_Pattern(1, 1).Cell.set(1, 5.0f);
#elif VX_CASE == 125  // another pattern's cell copied over it through the searches' view
  Vardex_Run_Data::Search_Writes::Phase_Pattern(1, 2).Cell = RD::Phase_Pattern(1, 1).Cell;
#elif VX_CASE == 126  // six constants set through the structure factors' view, which runs in every cycle
  Vardex_Run_Data::Structure_Factor_Writes::Phase_Pattern(1, 1).Cell.set(RD::Phase_Pattern(1, 2).Cell);
#elif VX_CASE == 127  // a cell cleared through the set-up's view
  Vardex_Run_Data::Setup_Writes::Phase_Pattern(1, 1).Cell = {};
#elif VX_CASE == 128  // the cell routine itself, reached by a stage that sets no cell
  Vardex_Run_Data::Cell_Writer::Set(1, 1, RD::Cell_Setting{}, false);
#elif VX_CASE == 129  // an atom row through the module's view
  RD::Atoms(1).Val(1) = 0.5f;
#elif VX_CASE == 130  // the atom rows' storage, past the count of their writes, through an owner's view
  Vardex_Run_Data::Search_Writes::Atoms.rows_(1).Val(1) = 0.5f;
#elif VX_CASE == 131  // the count of the atom rows' writes itself
  Vardex_Run_Data::Structure_Factor_Writes::Atoms.generation_ = 0;
#endif
  return seen;
}
