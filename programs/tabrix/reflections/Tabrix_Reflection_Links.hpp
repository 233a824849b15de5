// What the reflection analyses share beside the reflection store: the results of the last agreement and search
// listing, and the current file and group as they see them.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Reflection_Links {

// The averages of the last search listing and the last internal R factor (percent).
struct Search_Statistics {
  float mean_F2 = 0.f, weighted_F2 = 0.f, sig_mean = 0.f, F2_sig_mean = 0.f;
};
struct Reflection_Links_Access;  // this module's write key, defined where it writes
struct Reflection_Links_Variables {
  Search_Statistics search_statistics;
  float Rint_value = 0.f;
};
// Written only by this module's files and by the tests' key.
using Reflection_Links_Store = vx::rt::Owned_State<Reflection_Links_Variables, Reflection_Links_Access, ::Tabrix_Test_Access>;
inline constexpr const Search_Statistics& search_statistics = Reflection_Links_Store::View.search_statistics;
inline constexpr const float& Rint_value = Reflection_Links_Store::View.Rint_value;
// The statistics of the last search, as the searches compute them.
void set_mean_F2(float mean);
void set_weighted_F2(float weighted);
void set_sigma_means(float sig_mean, float F2_sig_mean);
void set_Rint_value(float Rint);

void reset_reflection_links();

// Whether the FILE keyword named a file and the store holds it.
bool reflection_file_read();
// The FILE keyword's name.
const std::string& reflection_file_name();
// The input's folder, its name up to its first "." (the whole name without one) and the ending; "" when that
// would be the input itself.
std::string name_before_first_point(std::string_view name, std::string_view ending);
// The current group, built from the current symbol; nullptr when none is set or it gives no group.
const ORVL_Crystallographic_Symmetry::Space_Group* current_group();
// The symbol becomes the current one and its group is built (false when the library gives none).
bool make_current_group(std::string_view symbol);

// The store in increasing theta, computed first when not known; out_mode "out" lets the sort write its lines.
void sort_store_by_theta(std::string_view out_mode);

// Appends one reflection to the store (allocated when it is not), as the reader keeps it: false when it is full.
bool append_reflection(int h, int k, int l, float F2, float sig, int code = 0, const float* cos_dir = nullptr);

}  // namespace Tabrix_Reflection_Links
