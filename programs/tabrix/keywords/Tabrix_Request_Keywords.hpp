// The calculator's requests: the keywords asked for in a run and what the request keywords store from their
// arguments, kept for the operations that act on them.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Request_Keywords {

// The options of CREATE_SVZ, read by the writer of the viewer file.
struct Svz_Options {
  bool POLY = false, MOLE = false, NO_H = false, RUN = false;
};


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
struct Request_Keywords_Variables {
  // The canonical names of the keywords requested so far; a request stays set for the run.
  std::set<std::string, std::less<>> keyword_requests;
  // The keyword file being read was named on the command line (the geometry keywords then ask nothing); set by
  // each reading of a keyword file and kept until the next one.
  bool file_from_command_line = false;
  Svz_Options svz_options;
  Request_Data requests;
};
struct Request_Keywords_Access;  // the write key of keywords/ and app/ (keywords/Tabrix_Request_Keywords_keywords.hpp)
// Written only by the keyword language and the application, through Keyword_Writes, and by the tests' key; the
// other folders change the request set through the operations below.
using Request_Keywords_Store =
    vx::rt::Owned_State<Request_Keywords_Variables, Request_Keywords_Access, ::Tabrix_Test_Access>;
inline constexpr const std::set<std::string, std::less<>>& keyword_requests =
    Request_Keywords_Store::View.keyword_requests;
inline constexpr const bool& file_from_command_line = Request_Keywords_Store::View.file_from_command_line;
inline constexpr const Svz_Options& svz_options = Request_Keywords_Store::View.svz_options;
inline constexpr const Request_Data& requests = Request_Keywords_Store::View.requests;

// Whether a keyword (a canonical name) was asked for; marks it as asked for, or takes it out again, for the run.
bool requested(std::string_view name);
void add_request(std::string_view name);
void drop_request(std::string_view name);
// The reflection file's state as the reflection readers leave it: read to its end or not; a SHELX file of that
// name in place of the one given (not yet read); no file (the name blank).
void mark_reflection_file_read(bool read);
void use_SHELX_reflection_file(std::string_view name);
void forget_reflection_file();
// The request set and the viewer-file options emptied, as a new batch run starts.
void clear_requests();
// The options of a CREATE_SVZ line: POLY, MOLE, NO_H and RUN among its argument words, the others off.
void take_svz_options(std::string_view line);

// After the lines: the beam from the wavelength when contents were given without BEAM.
void read_input_file_keywords();

}  // namespace Tabrix_Request_Keywords
