// The calculator's request keywords: what the reflection-file, report, settings, help, listing, transformation and
// data-table keywords store from their arguments for the operations that act on them.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"

namespace Tabrix_Request_Keywords {

// The canonical names of the keywords requested so far; a request stays set for the run.
inline std::set<std::string, std::less<>> keyword_requests;
// The keyword file being read was named on the command line (the geometry keywords then ask nothing); set by each
// reading of a keyword file and kept until the next one.
inline bool file_from_command_line = false;

// The options of CREATE_SVZ, read by the writer of the viewer file.
struct Svz_Options {
  bool POLY = false, MOLE = false, NO_H = false, RUN = false;
};
inline Svz_Options svz_options;


inline constexpr int Max_Shells = 100;

// The reflection file of FILE and of the import shortcuts. Kinds: HKL, CIF, RAW, M91, M95, INT, COL.
struct Hkl_File {
  std::string name;
  std::array<bool, 7> kind{};
  bool plot = false, keep_negative = true, free_format = false, reflection_file_read = false, analysis_done = false;
  // reflection_file_read: the store holds this file, read to its end (and, with the summary on, not empty); the
  // reader sets it, every analysis asks it, and a new FILE clears it.
};
struct Output_Step {
  bool given = false;
  int n = 0;
};
struct Fcf_File {
  std::string name;
  bool plot = false, plot_stl = false;
};
struct Shell_Entry {
  std::string kind;  // "d", "stl", "theta", "int" or "isig"
  float minimum = 0.f, maximum = 0.f;
  bool plot = false;
};
struct Shell_List {
  int count = 0;
  std::array<Shell_Entry, Max_Shells> entry{};
  bool range_given = false, out = false;
};
struct Sort_Entry {
  std::string kind;
  bool plot = false, out = false;
  int out_step = 0;
};
struct Sort_List {
  int count = 0;
  std::array<Sort_Entry, Max_Shells> entry{};
};
struct Atom_List_Options {
  bool cartesian = false, in_angstrom = false, adp_details = false;
};
struct Report_Request {
  std::string archive_name = "archive.cif";
  bool long_form = false, text_form = false, latex_form = false, html_form = false;
};
// The selection of LIST_SG: crystal systems triclinic to cubic, lattices P A B C I F R, Laue classes 1 to 14.
struct Space_Group_Filters {
  std::array<bool, 7> crystal_systems{true, true, true, true, true, true, true};
  std::array<bool, 7> lattices{true, true, true, true, true, true, true};
  std::array<bool, 14> Laue_classes{true, true, true, true, true, true, true, true, true, true, true, true, true, true};
  bool centric = false, acentric = false, enantiomorphic = false, chiral = false, polar = false, multiplicity = false;
};
struct Neutron_Data_Options {
  bool plot = false, plot_all = false, resonant_nuclide = false;
};
struct Resonant_Nuclide {
  int number = 0;
  std::string label;
  int energies = 0;
};

struct Request_Data {
  Hkl_File hkl_file;
  Output_Step hkl_output_step;
  Fcf_File fcf_file;
  std::array<std::string, 2> hkl_diff_files;
  std::string edit_file;
  Shell_List shell_list;
  Sort_List sort_list;
  Atom_List_Options atom_list;
  Report_Request report_request;
  bool MAN_HTML_browse = false;
  std::string news_choice = "all";
  Space_Group_Filters space_group_filters;
  bool MONOCLINIC_output = true;
  int obv_rev_choice = 1;
  std::string Shannon_element, magnetic_ion;
  std::array<std::string, 128> mendel_elements;
  int mendel_count = 0;
  bool mendel_plot = false;
  Neutron_Data_Options neutron_data_options;
  Resonant_Nuclide current_resonant_nuclide;
  std::array<bool, 4> data_plot{};  // DATA_XRAYS, DATA_ATOMIC_DENSITY, DATA_ATOMIC_RADIUS, DATA_ATOMIC_WEIGHT
};
inline Request_Data requests;

// The start values, again at RESET.
void reset_request_data();

// Whether the keyword (a canonical name) is one of those read here.
bool is_request_keyword(std::string_view name);
// Stores what the line gives for the keyword and records its request where its arguments are accepted; the
// warnings of missing or unknown arguments and of missing files are written here. keyboard restarts the shell
// and sort lists at entry 1. False for a keyword that is not read here.
bool take_request_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line, bool keyboard);

// Keyword-name patterns of MAN and KEYS: a word holding "*" selects the names that hold the text after a first
// "*", or else the text before the first "*".
bool is_pattern(std::string_view word);
bool name_matches(std::string_view name, std::string_view pattern_word);

// After the lines: the beam from the wavelength when contents were given without BEAM.
void read_input_file_keywords();

}  // namespace Tabrix_Request_Keywords
