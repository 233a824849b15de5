// What the reflection analyses share beside the reflection store: the results of the last agreement and search
// listing, the reader's services they call, and the current file and group as they see them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Reflection_Links {

// The averages of the last search listing and the last internal R factor (percent).
struct Search_Statistics {
  float mean_F2 = 0.f, weighted_F2 = 0.f, sig_mean = 0.f, F2_sig_mean = 0.f;
};
inline Search_Statistics search_statistics;
inline float Rint_value = 0.f;

// The reader's services, set where the reader is built; an empty one refuses its path in one line.
// read_and_sort_hkl(what, out): READ_AND_SORT_HKL of the current FILE name ("sort" or "shell", "out" or "no_out").
inline std::function<void(std::string_view, std::string_view)> read_and_sort_hkl;
// create_PGF_file(file, X, Y, labels, n, kind): one plot file of the first n points.
inline std::function<void(std::string_view, const vx::rt::Vec<float>&, const vx::rt::Vec<float>&,
                          const vx::rt::Vec<std::string>&, int, std::string_view)>
    create_PGF_file;
// sort_arrays(ordering, direction, order, out_mode): the whole store in the order given; empty: the store's own
// reordering below, which writes no lines.
inline std::function<void(std::string_view, std::string_view, const vx::rt::Vec<int>&, std::string_view)> sort_arrays;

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

// Every array of the store in the order given: entry v takes entry order(v) (direction "+") or order(n+1-v) ("-").
void reorder_store(const vx::rt::Vec<int>& order, std::string_view direction);
// The store in increasing theta, computed first when not known; out_mode "out" lets the sort write its lines.
void sort_store_by_theta(std::string_view out_mode);
// The plotting program on a plot file, waited for; without it the warning between blank lines.
void start_plotting_program(std::string_view plot_file);

// Appends one reflection to the store (allocated when it is not), as the reader keeps it: false when it is full.
bool append_reflection(int h, int k, int l, float F2, float sig, int code = 0, const float* cos_dir = nullptr);

}  // namespace Tabrix_Reflection_Links
