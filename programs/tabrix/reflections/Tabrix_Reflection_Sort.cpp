// Reorders the store with every array of an entry moved together, so no column drifts from its indices.
#include "reflections/Tabrix_Reflection_Sort.hpp"

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// Both names refer to the shared store itself, so a write through them in SORT_ARRAYS is seen by
// everything else that reads the store.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Sort {

namespace {

// The work copy of one array, named for the allocation message; a refused allocation stops the program.
template <typename T>
std::vector<T> work_array(std::string_view name, std::size_t n) {
  // A refusal from the allocation_refused hook throws the same exception as a real shortage, so
  // both end in the one message naming the array. The hook is called only if one is set.
  try {
    if (Tabrix_Data_Stores::allocation_refused && Tabrix_Data_Stores::allocation_refused(name)) throw std::bad_alloc();
    return std::vector<T>(n);
  } catch (const std::bad_alloc&) {
    Tabrix_Screen::write_alloc_error(name);
  }
}

// Entries 1..n of v take the entries source(1..n); an array that does not reach n is left as it is.
template <typename T>
void permute(vx::rt::Vec<T>& v, const std::vector<int>& source, std::string_view name) {
  // The count comes from the index list, not from the array, so entries of v beyond n keep their
  // place.
  const int n = static_cast<int>(source.size());
  if (v.size() < n) return;
  // The reordered values are gathered in a separate copy first, because writing straight into v
  // would overwrite entries that later positions still have to read. With source {3, 1, 2}, the
  // values a, b, c become c, a, b.
  std::vector<T> t = work_array<T>(name, source.size());
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = v(source[static_cast<std::size_t>(i)]);
  for (int i = 0; i < n; ++i) v(i + 1) = std::move(t[static_cast<std::size_t>(i)]);
}

// Matrix form of the same move: the row number is the entry, and each row takes all its columns
// along. A matrix with fewer than n rows is left untouched.
template <typename T>
void permute(vx::rt::Mat<T>& m, const std::vector<int>& source, std::string_view name) {
  const int n = static_cast<int>(source.size());
  if (m.rows() < n) return;
  std::vector<T> t = work_array<T>(name, source.size() * static_cast<std::size_t>(m.cols()));
  for (int j = 1; j <= m.cols(); ++j) {
    for (int i = 0; i < n; ++i) {
      // The copy is laid out column after column, n values each. With n = 3, row 1 of column 2 is
      // held at index (2 - 1) * 3 + 0 = 3. The loop that writes back must use the same formula.
      t[static_cast<std::size_t>(j - 1) * source.size() + static_cast<std::size_t>(i)] = m(source[static_cast<std::size_t>(i)], j);
    }
  }
  for (int j = 1; j <= m.cols(); ++j) {
    for (int i = 0; i < n; ++i) m(i + 1, j) = t[static_cast<std::size_t>(j - 1) * source.size() + static_cast<std::size_t>(i)];
  }
}

// Trimming lets a padded ordering text still match. An unknown ordering gives an empty label and
// affects only the progress lines, not the sort itself.
std::string key_label(std::string_view ordering) {
  const std::string t = vx::rt::trim(ordering);
  if (t == "sort_stl") return "Sintheta/lambda";
  if (t == "sort_d") return "d_hkl";
  if (t == "sort_theta") return "theta(deg)";
  if (t == "sort_int") return "Intensity";
  if (t == "sort_isig") return "I/sig";
  return {};
}

// Reads the key and the indices at position v as they stand now, so it shows the sorted entry only
// when called after the arrays have been permuted.
void progress(int v, const std::string& label, const vx::rt::Vec<float>& key) {
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  Tabrix_Screen::write_info(vx::rt::sformat("(A,I6,A,A,A,F10.5,A,3I4,A)", "   ...", v, " ...   ", label, " = ", key(v),
                                           "  (", s.h(v), s.k(v), s.l(v), ")"));
}

}  // namespace

// Entry v of the result is the position in the store of the v-th smallest key. The length is
// limited by both n_ref and the key, and an empty store gives an empty order without calling the
// sort.
vx::rt::Vec<int> order_of(const vx::rt::Vec<float>& key) {
  const int n = std::min(Tabrix_Data_Stores::Fill_Writes::n_ref, key.size());
  vx::rt::Vec<int> order;
  order.allocate(n);
  if (n > 0) orvl_math_general::sort_r(key, n, order);
  return order;
}

// Turns the order into one list of source positions and applies that list to each array in turn.
// The order describes the key as it was before the call: once the entries have moved it no longer
// fits, and a further sort needs a new one from order_of.
void SORT_ARRAYS(std::string_view ordering, std::string_view direction, const vx::rt::Vec<int>& order,
                 vx::rt::Vec<float>& key, std::string_view output_mode) {
  const bool out = output_mode.substr(0, 3) == "out";
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::write_debug_routine_name(2, std::string("SORT_ARRAYS (").append(vx::rt::trim(output_mode)).append(")"));
  }
  const std::string d = vx::rt::trim(direction);
  if (d != "+" && d != "-") return;
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // The smallest of the three lengths keeps each read of order and key inside its array. Returning
  // on zero also keeps the final progress line from asking for entry 0.
  const int n = std::min({Tabrix_Data_Stores::Fill_Writes::n_ref, order.size(), key.size()});
  if (n <= 0) return;
  std::vector<int> source(static_cast<std::size_t>(n));
  // Descending order reads the ascending one backwards. Keys 30, 10, 20 give order {2, 3, 1}; "+"
  // uses it as it is, while "-" makes {1, 3, 2} and so 30, 20, 10. Entries with equal keys
  // therefore also swap their relative order between the two directions.
  for (int v = 1; v <= n; ++v) source[static_cast<std::size_t>(v - 1)] = d == "+" ? order(v) : order(n + 1 - v);
  const std::string label = key_label(ordering);
  // Key, intensity, sigma, cosines, codes and indices first, under their allocation names.
  permute(key, source, "temp_Z");
  permute(s.F2, source, "temp_F2");
  permute(s.sig_F2, source, "temp_CIF");
  permute(s.cos_dir, source, "temp_COS");
  permute(s.code, source, "temp_code");
  for (vx::rt::Vec<int>* v : {&s.h, &s.k, &s.l}) permute(*v, source, "temp_H");
  // The key may itself be one of these arrays and has already been moved above. The address test
  // skips it, since a second pass would apply the order twice and separate the key from its
  // indices. A new per-entry array in the store has to be added to this list or to the calls
  // around it.
  for (vx::rt::Vec<float>* v : {&s.F2c, &s.E, &s.E2, &s.E3, &s.E4, &s.E5, &s.E6, &s.sinTheta_lambda, &s.d_hkl,
                                &s.Theta_hkl, &s.I_sigma, &s.I_}) {
    if (v != &key) permute(*v, source, "temp_R");
  }
  permute(s.HKL_impair, source, "temp_I");
  permute(s.HKL_flag, source, "temp_flag");
  permute(s.HKL_string, source, "temp_string");
  permute(s.HKL_line, source, "temp_line");
  permute(s.HKL_good, source, "temp_good");
  permute(s.HKL_search_ok, source, "temp_search");
  if (out) {
    // With 2500 entries the lines are for 1000, 2000 and 2500; below 1000 only the last entry is
    // shown.
    for (int v = 1000; v <= n; v += 1000) progress(v, label, key);
    progress(n, label, key);
  }
}

}  // namespace Tabrix_Reflection_Sort
