// Runs a keyword file in a fixed order, so that a batch gives the same results whatever order its lines were in.
#include "app/keywords/Tabrix_Batch.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/keywords/Tabrix_Matrix_Keyword.hpp"
#include "app/keywords/Tabrix_Session_Keywords.hpp"
#include "app/keywords/Tabrix_Structure_Inputs.hpp"
#include "app/shell/Tabrix_Settings_Report.hpp"
#include "cif_writers/Tabrix_Device_Sections.hpp"
#include "cif_writers/Tabrix_Solve_Inputs.hpp"
#include "cif_writers/Tabrix_Transformed_INS.hpp"
#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Centroid_Angles.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "geometry/Tabrix_Distances.hpp"
#include "geometry/Tabrix_Niggli.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_HTML_Guide.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "physdata/Tabrix_Absorption.hpp"
#include "physdata/Tabrix_Crystal_Features.hpp"
#include "physdata/Tabrix_Data_Tables.hpp"
#include "physdata/Tabrix_Element_Features.hpp"
#include "physdata/Tabrix_Radiation_Features.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "physdata/Tabrix_SF_HKL.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "readers/Tabrix_Nreport.hpp"
#include "readers/Tabrix_SHELX_Reader.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "reflections/Tabrix_Extinction_Search.hpp"
#include "reflections/Tabrix_Obverse_Reverse.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Searches.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "reflections/Tabrix_Rint_Merge.hpp"
#include "reflections/Tabrix_Space_Group_Search.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_ADP.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Atom_Lists.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Predefined_Transformations.hpp"
#include "symmetry/Tabrix_Space_Group_List.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// A reference and not a copy, so the steps below see what the keyword handlers have stored.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes

namespace Tabrix_Batch {

using Tabrix_Keyword_Vocabulary::keys_on_line;
using Tabrix_Request_Keywords::add_request;
using Tabrix_Request_Keywords::requested;

namespace {

namespace CD = Tabrix_Crystal_Data::Keyword_Writes;
namespace KV = Tabrix_Keyword_Vocabulary;

// A CELL line that is refused leaves the working cell of Tabrix_Cell as it was. An accepted one is
// handed over with its standard deviations, because the geometry steps go by Tabrix_Cell and not
// by the crystal data.
void take_cell(const std::vector<std::string>& words) {
  if (!Tabrix_Cell_Keyword_Files::cell_keyword(words)) return;
  Tabrix_Cell::set_cell(CD::crystal_data.cell_parameters);
  Tabrix_Cell::set_cell_esd(CD::crystal_data.cell_parameters_esd, CD::crystal_data.cell_esd_defined);
}

// The crystal data are taken while the line is identified; what the steps do with them comes later. False for
// any other keyword.
bool take_crystal_data(const std::string& name, const std::string& line, int unit) {
  const std::vector<std::string> words = Tabrix_Crystal_Data_Keywords::argument_words(line);
  // Starts as true because several handlers report no failure. A refused line is not recorded as a
  // request, yet the function still returns true: the keyword was recognised, and the caller must
  // not offer it to the other groups.
  bool taken = true;
  if (name == "CELL") {
    take_cell(words);
  } else if (name == "TITL") {
    Tabrix_Crystal_Data_Keywords::title_keyword(line);
  } else if (name == "ZUNIT") {
    Tabrix_Crystal_Data_Keywords::zunit_keyword(words);
  } else if (name == "SIZE") {
    taken = Tabrix_Crystal_Data_Keywords::size_keyword(words);
  } else if (name == "WAVE") {
    // The features are written while the line is being read, and only if the wavelength was
    // accepted; the WRITE_WAVE request is a separate listing in run_keywords.
    if (Tabrix_Crystal_Data_Keywords::wave_keyword(words)) Tabrix_Radiation_Features::write_wave_features();
  } else if (name == "BEAM") {
    Tabrix_Crystal_Data_Keywords::beam_keyword(words);
  } else if (name == "SG") {
    Tabrix_Crystal_Data_Keywords::space_group_keyword(line);
  } else if (name == "SFAC") {
    // The handler receives a function tied to the open keyword file instead of a line, so
    // sfac_keyword decides whether the unit line is fetched.
    taken = Tabrix_Crystal_Data_Keywords::sfac_keyword(line, words, [unit] { return Tabrix_Session_Keywords::unit_line_of_file(unit); });
  } else if (name == "CONT") {
    taken = Tabrix_Crystal_Data_Keywords::cont_keyword(line, words);
  } else if (name == "CHEM") {
    taken = Tabrix_Crystal_Data_Keywords::chem_keyword(line);
  } else if (name == "ATOM") {
    Tabrix_Crystal_Data_Keywords::atom_keyword(line, words);
  } else if (name == "HKL" || name == "SF_HKL") {
    // Both keywords share one handler, and the second argument tells it which of the two was on
    // the line.
    Tabrix_Crystal_Data_Keywords::hkl_keyword(words, name == "SF_HKL", false);
  } else if (name == "QVEC") {
    Tabrix_Crystal_Data_Keywords::qvec_keyword(line, words);
  } else if (name == "SUPERCELL") {
    if (Tabrix_Crystal_Data_Keywords::supercell_keyword(words)) Tabrix_Crystal_Features::write_SUPERCELL();
  } else if (name == "SYMM") {
    Tabrix_Crystal_Data_Keywords::symm_keyword(line);
  } else {
    return false;
  }
  // Recording comes after the handler, so that a later requested("SIZE") or requested("SFAC")
  // stands for a line that was accepted.
  if (taken) add_request(name);
  return true;
}

// The Cartesian words of WRITE_CELL act only at the prompt: a keyword file lists the cell.
void write_cell_request(const std::string&) { add_request("WRITE_CELL"); }

// The output switches: what they write comes with a structure file, so a keyword file only records them.
bool output_switch(const std::string& name, const std::string& line) {
  static const std::set<std::string, std::less<>> recorded = {"CREATE_ACE", "CREATE_CEL", "CREATE_QVL", "CREATE_INS",
                                                             "CREATE_PCR", "CREATE_SOLVE", "CREATE_TIDY"};
  // Three outcomes are possible: ACTA and ACTA_OFF act at once and leave no request, CREATE_SVZ
  // and the names in the set are recorded, and any other name returns false so that the caller can
  // go on.
  if (name == "CREATE_SVZ") {
    Tabrix_Request_Keywords::take_svz_options(line);
  } else if (name == "ACTA_OFF") {
    // This takes effect at its place in the file, unlike the recorded requests: a later ACTA line
    // opens the result file again.
    Tabrix_CIF_Output::close_CIF_request();
    return true;
  } else if (name == "ACTA") {
    // The file opens while the line is read, so the blocks of the steps find it.
    Tabrix_CIF_Output::open_CIF_result_file();
    return true;
  } else if (recorded.find(name) == recorded.end()) {
    return false;
  }
  add_request(name);
  return true;
}

// The end of a batch run: Enter goes on; a typed command runs first and the pause is offered again.
void batch_pause() {
  // The loop ends on an empty answer or on a failed read; without the latter an ended input would
  // repeat the prompt without end.
  for (;;) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(" Press <Enter> to continue, or type a command: ");
    std::string typed;
    if (vx::rt::read_line(5, typed).code != 0) return;
    const std::string command = vx::rt::trim(vx::rt::adjustl(typed.substr(0, std::min<std::size_t>(256, typed.size()))));
    if (command.empty()) return;
    // A negative result means that the command could not be run. It is reported, and the loop then
    // offers the pause again.
    if (vx::rt::run_dos_command(command) < 0) Tabrix_Screen::not_available(std::string("the command ").append(command));
  }
}

}  // namespace

// Requests consist of the recorded names and of the data stored with them, held in two modules.
// Both have to be cleared together, or values from an earlier run would be met by the requests of
// the next.
void reset_requests() {
  Tabrix_Request_Keywords::clear_requests();
  Tabrix_Request_Dispatch::reset_request_data();
}

// Sorts one prepared line into its place: crystal data are stored at once, most other keywords
// become requests that run_keywords reads later, and a few switches act immediately. The
// vocabulary is tried first, and words it does not hold are looked up among the outside words.
void identify_batch_line(const std::string& line, int unit) {
  Tabrix_Debug::trace_routine("IDENTIFICATION_QVL_KEYWORDS");
  bool readable = true;
  const std::string keyword = KV::line_keyword(line, nullptr, &readable);
  if (!readable) return;
  const int number = KV::keyword_number(keyword);
  if (number != 0) {
    // Keyword numbers count from 1 and 0 means not found, so number 1 is entry 0 of the table.
    const KV::Keyword_Entry& e = KV::keyword_entries()[static_cast<std::size_t>(number - 1)];
    const std::string name(e.name);
    if (take_crystal_data(name, line, unit)) return;
    if (name == "WRITE_CELL") {
      // The branches below depend on their order: each condition calls a function that stores the
      // keyword as a side effect, and the first to accept it ends the chain. Their bodies are
      // empty because the work is done in the condition.
      write_cell_request(line);
    } else if (Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), false)) {
      // stored for the steps
    } else if (output_switch(name, line)) {
      // recorded
    } else if (e.identifier == KV::Identifier::None || name == "END" || name == "EXIT" || name == "RESET" ||
               name == "LIST_EXTI" || name == "LST_EXTI") {
      // unknown, or no effect in a batch run (the rule list is a listing of the prompt)
    } else {
      // Reached by a known keyword that none of the groups above has accepted, so the user learns
      // that its line had no effect.
      Tabrix_Screen::not_available(std::string("the keyword ").append(name));
    }
    // A word found in the vocabulary is finished here, whatever became of it, and is not looked up
    // again among the outside words.
    return;
  }
  const KV::Outside_Word* o = KV::outside_word(keyword);
  // A word that neither table knows is passed over without a message.
  if (o == nullptr) return;
  using K = KV::Outside_Kind;
  // These come before the expert test below, since otherwise expert mode could not be switched on
  // by a word reserved for it. The change holds for the lines that follow.
  if (o->kind == K::Expert_On || o->kind == K::Expert_Off) {
    Tabrix_Settings::set_expert_mode(o->kind == K::Expert_On);
    return;
  }
  // Ignored silently outside expert mode, so the position of the expert switch in the file decides
  // whether this line counts.
  if (o->expert_only && !Tabrix_Settings::session.expert_mode) return;
  if (o->kind == K::Gen_Sat || o->kind == K::Structure_Factor) return;  // requests that nothing reads
  if (o->kind == K::Debug_1 || o->kind == K::Debug_2 || o->kind == K::Debug_3 || o->kind == K::Debug_Off) {
    Tabrix_Session_Keywords::debug_keyword(o->kind, Tabrix_Crystal_Data_Keywords::argument_words(line));
    return;
  }
  if (o->kind == K::Write_Cell) {
    write_cell_request(line);
    return;
  }
  if (o->kind == K::Powder_Pattern) {
    Tabrix_Generation_Requests::pdp_keyword();  // the reflection-list step reads it
    return;
  }
  if (o->kind == K::Space_Group_Search) {
    Tabrix_Search_Requests::get_space_group_keyword();
    return;
  }
  if (o->kind == K::Sir) {
    add_request("SIR");
    return;
  }
  if (o->kind == K::Version) return;  // the version is told at the prompt only
  if (o->kind == K::Dir) {
    Tabrix_Value_Requests::dir_keyword(Tabrix_Line_Parser::cut_line(line));
    return;
  }
  if (o->kind == K::Dist_Multiple || o->kind == K::Dist_Plus) {
    // The outside spelling is translated to the name under which the dispatcher stores the
    // request; the arguments still come from the line itself.
    const char* name = o->kind == K::Dist_Multiple ? "DIST_X" : "DIST_PLUS";
    Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), false);
    // the distance step reads it
    return;
  }
  if (o->kind == K::Import_File || o->kind == K::Preset_Shells) {
    // Here the word on the line is already the name the dispatcher is given, so it needs trimming
    // and no translation.
    Tabrix_Request_Dispatch::take_request_keyword(vx::rt::trim(keyword), Tabrix_Line_Parser::cut_line(line), false);
    return;
  }
  // These two outside words join the route of the vocabulary keywords; output_switch accepts both
  // names, so the message below is left for the other kinds.
  if (o->kind == K::Acta_Off && output_switch("ACTA_OFF", line)) return;
  if (o->kind == K::Create_Pcr && output_switch("CREATE_PCR", line)) return;
  Tabrix_Screen::not_available(std::string("the keyword ").append(keyword));
}

// Passes the usable lines one by one to identify_batch_line and closes the unit on both ways out.
// False means that reading stopped at a bad record; the lines before it have already been taken.
bool read_qvl_input_file(int unit) {
  Tabrix_Debug::trace_routine("READ_QVL_INPUT_FILE");
  std::string record;
  for (;;) {
    const vx::rt::IoStatus st = vx::rt::read_line(unit, record);
    if (st.error()) {
      // The lines after a bad record are not guessed at; the run says why it stopped reading.
      vx::rt::close(unit);
      write_read_error_lines();
      return false;
    }
    // Errors were handled above, so a status that is not ok here is the normal end of the file.
    if (!st.ok()) break;
    std::string line = record.substr(0, std::min<std::size_t>(256, record.size()));
    // The line is stored before it is put in capitals, so that a handler which needs the text as
    // typed, such as a file name or a title, can still get at it.
    Tabrix_Line_Parser::set_typed_line(line);
    line = vx::rt::upper(vx::rt::adjustl(line));
    // The length is tested first, which guarantees a character for front() to look at. Blank lines
    // and those that begin with "!" or "#" are skipped.
    if (vx::rt::len_trim(line) == 0 || line.front() == '!' || line.front() == '#') continue;
    // An exclamation mark also ends a line part way: "SIZE 1 2 3 ! mm" is read as "SIZE 1 2 3". A
    // "#" has this effect only at the start of a line.
    const std::size_t bang = line.find('!');
    if (bang != std::string::npos) line.resize(bang);
    line = vx::rt::trim(line);
    if (line.empty()) continue;
    identify_batch_line(line, unit);
  }
  vx::rt::close(unit);
  return true;
}

void write_read_error_lines() {
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info("Error reading file");
  Tabrix_Screen::write_info("");
  Tabrix_Screen::refuse_path();  // the run read less than its file held
}

// Carries out the recorded requests in the order written here, so the order of the lines in the
// file does not decide it. Many steps also need data, such as a cell, atoms or a space group, and
// are skipped without a message when those are absent. Some steps need no request and run as soon
// as their data exist.
void run_keywords() {
  Tabrix_Debug::trace_routine("run_keywords");
  // The structure files first: every later step works on what they give.
  if (requested("READ_CIF")) Tabrix_Structure_Inputs::read_CIF_keyword(Tabrix_Output_Requests::output_requests.CIF_input_name, false);
  // The SQUEEZE results of the job go into the archive completed after this run.
  if (Tabrix_Settings::switches.ARCHIVE_CIF) Tabrix_Squeeze_Results::READ_SQUEEZE_FILE("");
  const CD::Crystal_Data& d = CD::crystal_data;
  // Tested after the CIF request, so atoms taken from that file count. The value is fixed from
  // here on: a step that adds atoms later does not change it.
  const bool atoms = !d.atoms.empty();
  if (requested("SETTING")) Tabrix_Settings_Report::output_setting();
  if (requested("MAN")) Tabrix_Keyword_Help::write_keywords_help();
  if (requested("HEADER")) Tabrix_Keyword_Help::write_about();
  if (requested("LIST_KEYS")) keys_on_line();
  if (requested("MAN_HTML")) (void)Tabrix_HTML_Guide::create_TABRIX_HTML();
  if (requested("UB_MATRIX") && Tabrix_Cell::UB_matrix_known) Tabrix_Cell::write_UB_matrix();
  // Needs no keyword: a known cell is enough for its volume to be written.
  if (Tabrix_Cell::cell_known) Tabrix_Cell::volume_calculation("out");
  if (requested("NIGGLI") && Tabrix_Cell::cell_known) Tabrix_Niggli::Niggli_cell_ORVL();
  if (requested("WRITE_CELL") && Tabrix_Cell::cell_known) Tabrix_Cell::volume_calculation("out");
  if (requested("WRITE_QVEC")) Tabrix_Crystal_Features::write_QVEC();
  if (requested("WRITE_WAVE") && d.wavelength_defined) Tabrix_Radiation_Features::write_wave_features();
  if (requested("WRITE_BEAM") && Tabrix_Settings::beam.beam_defined) Tabrix_Radiation_Features::write_beam_features();
  if (requested("WRITE_DEVICE")) Tabrix_Radiation_Features::write_device_features();
  if (requested("WRITE_SG") && d.space_group_defined) Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (requested("WRITE_ZUNIT") && d.Z_defined) Tabrix_Crystal_Features::write_Zunit_features();
  if (requested("SIZE")) Tabrix_Crystal_Volume::crystal_volume_calculation("out");
  // Any of the three keywords asks for the same chain of formula calculations. The break makes it
  // run once, even when the file has all of them.
  for (const char* name : {"SFAC", "CONT", "CHEM"}) {
    if (requested(name)) {
      Tabrix_Absorption::run_formula_chain();
      break;
    }
  }
  if (requested("LIST_SG")) Tabrix_Space_Group_List::list_space_groups();
  // A stored reflection is request enough here, whereas the structure factors on the next line
  // need both a list and the keyword.
  if (!d.hkl_list.empty() && Tabrix_Cell::cell_known) Tabrix_Reflection_Geometry::calcul_dhkl();
  if (!d.sf_hkl_list.empty() && requested("SF_HKL")) Tabrix_SF_HKL::calcul_SFAC_hkl();
  if (atoms && requested("ATOM_LIST")) Tabrix_Atom_Lists::write_atoms_list();
  if (atoms && requested("WRITE_ADP")) Tabrix_Atom_Lists::write_atoms_list();
  if (atoms && requested("INSIDE")) Tabrix_Atom_Coordinates::inside_unit_cell();
  if (atoms && requested("TRANSLATION")) Tabrix_Atom_Coordinates::transl_coord();
  if (d.space_group_defined) Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  // The operators of SYMM, or those of the group that the report has just made the list.
  if (!d.symmetry_operators.empty()) Tabrix_Operator_Listing::decode_sym_op();
  {
    namespace GR = Tabrix_Geometry_Requests;
    // These steps go by the number of stored requests, not by the recorded name. Distances and
    // angles also need the cell to be known; the centroid and vector steps are called without that
    // test here.
    if (GR::request_count("DIST") > 0 && Tabrix_Cell::cell_known) Tabrix_Distances::calcul_distances();
    if (GR::request_count("ANG") > 0 && Tabrix_Cell::cell_known) Tabrix_Atom_Labels::calcul_angles();
    if (GR::request_count("BARY") > 0) Tabrix_Centroid_Angles::barycentre();
    if (GR::request_count("DIR_ANG") > 0) Tabrix_Centroid_Angles::calcul_vector_angle("direct");
    if (GR::request_count("REC_ANG") > 0) Tabrix_Centroid_Angles::calcul_vector_angle("reciprocal");
    // Connectivity is the one step of this group that also requires a space group, in addition to
    // the cell and its keyword.
    if (Tabrix_Cell::cell_known && d.space_group_defined && requested("CONN")) {
      Tabrix_Connectivity::calcul_connectivity_atom();
    }
  }
  // The reflection file: read once, then sorted or cut into shells; its analyses follow in their order.
  if (requested("FILE")) {
    namespace RS = Tabrix_Reflection_Searches;
    // The arrays and the table of rules are prepared before the file is read, because the reading
    // and the analyses below use them.
    Tabrix_Data_Stores::allocate_HKL_arrays();
    Tabrix_Reference_Tables::set_HKL_rules_table();
    // A single stored shell is enough to select the shell mode for the whole file; without one the
    // reflections are sorted.
    const bool shells = Tabrix_Request_Keywords::requests.shell_list.count > 0;
    Tabrix_Reflection_Shells::READ_AND_SORT_HKL(shells ? "shell" : "sort", "out");
    if (requested("RINT")) Tabrix_Rint_Merge::calcul_global_Rint("", "out");
    if (requested("SEARCH_EXTI")) Tabrix_Extinction_Search::search_exti();
    if (requested("SEARCH_SPGR")) Tabrix_Space_Group_Search::search_SPGR("out");
    if (requested("FIND_HKL")) RS::search_hkl();
    // A rule number of 0 means that no rule was chosen, and the search would then have nothing to
    // look for.
    if (requested("FIND_HKL_LIST") && Tabrix_Search_Requests::search_requests.rule.rule != 0) {
      Tabrix_Extinction_Search::search_HKL_list();
    }
    if (requested("HKL_POS")) RS::search_hkl_F2("POS");
    if (requested("HKL_NEG")) RS::search_hkl_F2("NEG");
    if (requested("ABSENT_HKL")) RS::search_hkl_F2("ABSENT");
    if (requested("OBV_REV")) {
      Tabrix_Obverse_Reverse::twin_obverse_reverse(Tabrix_Request_Keywords::requests.obv_rev_choice);
    }
    // Runs without a keyword, but checks that a reflection file was really read: the FILE request
    // by itself does not prove it.
    if (d.space_group_defined && Tabrix_Reflection_Links::reflection_file_read()) {
      Tabrix_Space_Group_Search::get_numref_SPG();
    }
  }
  if (requested("GEN_HKL")) Tabrix_Reflection_List::generate_HKL();
  if (requested("MATR")) {
    // The matrix has to be applied first, since the file written next holds the transformed
    // structure.
    Tabrix_Matrix_Keyword::run_matrix_keyword(false);
    Tabrix_Transformed_INS::write_after_matrix("NEW");
  }
  {
    namespace PT = Tabrix_Predefined_Transformations;
    // These are separate tests and not alternatives: when several transformations are requested,
    // each runs in turn in this order.
    if (requested("LIST_MATR")) PT::write_list_matrice();
    if (requested("TRICLINIC")) PT::transf_triclinic();
    if (requested("MONOCLINIC")) PT::transf_monoclinic();
    if (requested("RHOMB_HEX")) PT::trasnf_rhomb_to_hex();
    if (requested("HEX_RHOMB")) PT::transf_hex_to_rhomb();
    if (requested("PERMUT")) PT::permutation_abc();
    if (requested("TWIN_HEXA")) PT::twin_hexa();
    if (requested("TWIN_PSEUDO_HEXA")) PT::twin_pseudo_hexa();
  }
  if (Tabrix_Request_Keywords::requests.mendel_count > 0) Tabrix_Element_Features::write_atomic_features();
  // A keyword file lists the element tables in this order, the neutron one without the resonant nuclides.
  for (const auto& [name, kind] : {std::pair{"DATA_NEUTRONS", "neutrons"}, std::pair{"DATA_XRAYS", "xrays"},
                                   std::pair{"DATA_ATOMIC_DENSITY", "density"}, std::pair{"DATA_ATOMIC_RADIUS", "radius"},
                                   std::pair{"DATA_ATOMIC_WEIGHT", "weight"}}) {
    // The first word of a pair is the keyword to look up and the second is the name of the table
    // for write_data. The order of the list fixes the order of the output.
    if (requested(name)) Tabrix_Data_Tables::write_data(kind);
  }
  if (requested("THERM")) Tabrix_ADP::run_therm();
  if (Tabrix_Cell::cell_known) {
    namespace RG = Tabrix_Reflection_Geometry;
    // Pairs the request name with the word the calculation expects, since the two can differ:
    // D_HKL asks for "DHKL" and TWO_THETA for "2THETA".
    const std::array<std::array<const char*, 2>, 6> kinds = {{{"STL", "STL"}, {"D_HKL", "DHKL"}, {"D_STAR", "DSTAR"},
                                                             {"Q_HKL", "QHKL"}, {"THETA", "THETA"}, {"TWO_THETA", "2THETA"}}};
    for (const auto& [request, kind] : kinds) {
      // The keyword alone is not enough: without at least one stored value there is nothing to
      // convert.
      if (requested(request) && Tabrix_Value_Requests::value_count(request) > 0) RG::X_space_calculation(kind);
    }
  }
  // READ_CEL, READ_FACES, READ_PCR and READ_TIDY_OUT act at the prompt only; a keyword file's line has no effect.
  if (requested("READ_INS")) {
    Tabrix_SHELX_Reader::read_INS_input_file(Tabrix_Output_Requests::output_requests.INS_input_name, "ALL");
  }
  if (requested("READ_NREPORT")) Tabrix_Nreport::READ_NREPORT_HTML();
  if (requested("X_WAVE")) Tabrix_Radiation_Features::write_xrays_wavelength();
  // Only an archive being completed takes the sections, in this order.
  if (Tabrix_CIF_Output::completing_archive) {
    // Each pair joins a keyword to the word for its section, so a new device needs a pair here;
    // its place in the list decides where its section comes in the archive.
    for (const auto& [name, word] : {std::pair{"REF_APEX", "APEX"}, std::pair{"REF_X2S", "X2S"},
                                     std::pair{"REF_D8V_CU", "D8V_CU"}, std::pair{"REF_D8V_MO", "D8V_MO"},
                                     std::pair{"REF_KCCD", "KCCD"}, std::pair{"REF_EVAL", "EVAL"},
                                     std::pair{"REF_DENZO", "DENZO"}, std::pair{"REF_SADABS", "SADABS"}}) {
      if (requested(name)) Tabrix_Device_Sections::write_ref(word);
    }
  }
  // From here on the requests mostly start outside programs, so they come after the calculations
  // and listings of the run.
  if (requested("WEB")) Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, Tabrix_Output_Requests::output_requests.web_address);
  if (requested("SIR")) Tabrix_Solve_Inputs::create_SIR_file();
  if (requested("UPDATE")) Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, Tabrix_Settings::settings.program_download_address);
  if (requested("EDIT")) Tabrix_Request_Helpers::launch_editor();
  if (requested("SYST")) Tabrix_Value_Requests::run_system_request();
  // The pause is last, so the user sees the complete output before going on, and a command typed
  // there finds the other steps done.
  if (requested("PAUSE")) batch_pause();
}

}  // namespace Tabrix_Batch
