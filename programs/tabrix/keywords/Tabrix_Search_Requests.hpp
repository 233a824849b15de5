// What the reflection-search keywords store for the analyses of the reflection file: the extinction and
// space-group searches, the monoclinic-angle and tetragonal-axis searches, single reflections, the absent,
// negative and positive reflections, the reflections of an extinction rule, Rint, Friedel pairs and MERGE.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Search_Requests {

// i_sig and threshold are the settings' SEARCH_I_sig and SEARCH_threshold.
struct Search_Parameters {
  float exti_threshold = 0.03f;
  bool all_reflections = false;
  float mono_delta_max = 2.5f, mono_ratio_rint = 0.2f;
  float tetra_delta_parameters = 0.5f, tetra_delta_angles = 2.5f, tetra_ratio_rint = 0.2f;
};
struct Space_Group_Search {
  std::string crystal_system;  // TRIC, MONO, ORTHO, TETRA, TRIG, HEXA or CUB; blank until a line names one
  bool get = false, all_groups = false, test_centred = false, only_centred = false;
};
struct Hkl_Query {
  std::array<std::string, 3> index_texts;
  int h = 0, k = 0, l = 0;
  bool letter_mode = false, equiv = false, friedel = false;
};
struct Hkl_Selection {
  bool all = false, out = false, write = false;
};
struct Extinction_Rule_Request {
  int rule = 0;  // -33..-1 and 1..33; a negative rule asks for the reflections that break rule abs(rule)
  bool out = false, write = false, suppress = false;
};

struct Search_Requests {
  Search_Parameters parameters;
  Space_Group_Search space_group;
  Hkl_Query query;
  std::array<Hkl_Selection, 3> selection;  // ABSENT_HKL, HKL_NEG, HKL_POS
  Extinction_Rule_Request rule;
  // The files the searches write; named here, made by the search when it runs.
  std::string hkl_output_file_name, hkl_suppress_file_name;
};

struct Search_Requests_Access;  // this module's write key, defined where it writes
struct Search_Requests_Variables {
  Search_Requests search_requests{};
};
// Written only by this module's files and by the tests' key.
using Search_Requests_Store = vx::rt::Owned_State<
    Search_Requests_Variables, Search_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Search_Requests& search_requests = Search_Requests_Store::View.search_requests;

void reset_search_requests();
// The space-group search as the tetragonal axis test asks for it, and the crystal system an import CIF gives.
void set_space_group_search(const Space_Group_Search& search);
void set_search_crystal_system(std::string_view system);

bool is_search_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_search_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);
// GSG, SSG, SGG and their "&" forms: the most probable group becomes the current one; no argument is read.
void get_space_group_keyword();

}  // namespace Tabrix_Search_Requests
