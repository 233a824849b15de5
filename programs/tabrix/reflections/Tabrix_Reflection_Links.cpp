// The results the reflection analyses hand each other, kept beside the store they describe.
#include "reflections/Tabrix_Reflection_Links.hpp"

#include <algorithm>

#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/Tabrix_Reflection_Sort.hpp"
#include "rt/text.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& theta_sorted = Data_Stores_Access::values().theta_sorted;
}  // namespace Tabrix_Data_Stores::Fill_Writes

struct Tabrix_Reflection_Links::Reflection_Links_Access {
  static constexpr Reflection_Links_Variables& Values = Reflection_Links_Store::Values;
};

namespace {
auto& V = Tabrix_Reflection_Links::Reflection_Links_Access::Values;
}  // namespace

namespace Tabrix_Reflection_Links {

void reset_reflection_links() {
  // A newly made record clears the four means together, so a field added to the struct is reset as
  // well.
  V.search_statistics = Search_Statistics{};
  V.Rint_value = 0.f;
}

bool reflection_file_read() { return Tabrix_Request_Keywords::requests.hkl_file.reflection_file_read; }

// This refers to the request's own string: a caller that needs the name after the request changes
// must copy it.
const std::string& reflection_file_name() { return Tabrix_Request_Keywords::requests.hkl_file.name; }

std::string name_before_first_point(std::string_view name, std::string_view ending) {
  return Tabrix_File_Names::derived_name(vx::rt::trim(name), Tabrix_File_Names::Point::First, ending);
}

// The group is set up again on each call, and the pointer leads to the one shared group. A later
// call may change what an earlier pointer shows.
const ORVL_Crystallographic_Symmetry::Space_Group* current_group() {
  if (!Tabrix_Space_Group::set_current_space_group()) return nullptr;
  return &Tabrix_Space_Group::current_space_group;
}

// The symbol and its flag are set before the group is built, and both stay set when the build
// fails.
bool make_current_group(std::string_view symbol) {
  Tabrix_Crystal_Data::set_space_group_symbol(vx::rt::trim(symbol));
  Tabrix_Crystal_Data::set_space_group_defined(true);
  return current_group() != nullptr;
}

void sort_store_by_theta(std::string_view out_mode) {
  const int n = Tabrix_Data_Stores::Fill_Writes::n_ref;
  // The order below is taken from Theta_hkl, so theta has to be there first.
  if (!Tabrix_Reflection_Geometry::theta_computed) Tabrix_Reflection_Geometry::calcul_theta(n);
  if (n > 0) {
    vx::rt::Vec<float>& theta = Tabrix_Data_Stores::Fill_Writes::HKL_arrays.Theta_hkl;
    Tabrix_Reflection_Sort::SORT_ARRAYS("sort_theta", "+", Tabrix_Reflection_Sort::order_of(theta), theta, out_mode);
  }
  // Set for an empty store too, where there is nothing to put in order.
  Tabrix_Data_Stores::Fill_Writes::theta_sorted = true;
}

// Stores the values without CHECK_HKL: no sigma counts, d, theta or label are made here.
bool append_reflection(int h, int k, int l, float F2, float sig, int code, const float* cos_dir) {
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  if (!s.h.allocated()) Tabrix_Data_Stores::allocate_HKL_arrays();
  const int i = Tabrix_Data_Stores::Fill_Writes::n_ref + 1;
  // A full store is left as it was, since the count rises after this test. The caller learns of it
  // from the result, and the program goes on.
  if (i > s.h.size()) return false;
  Tabrix_Data_Stores::Fill_Writes::n_ref = i;
  s.h(i) = h;
  s.k(i) = k;
  s.l(i) = l;
  s.code(i) = code;
  s.F2(i) = F2;
  s.I_(i) = F2;
  // The same floor as in CHECK_HKL; it also catches a zero or negative sigma, so the next line
  // divides by at least 0.01.
  s.sig_F2(i) = std::max(sig, 0.01f);
  s.I_sigma(i) = F2 / s.sig_F2(i);
  // Without cosines the six entries are set to zero, which removes what the row held before. A
  // pointer that is given must lead to six values.
  for (int j = 1; j <= 6; ++j) s.cos_dir(i, j) = cos_dir != nullptr ? cos_dir[j - 1] : 0.f;
  return true;
}

}  // namespace Tabrix_Reflection_Links

void Tabrix_Reflection_Links::set_mean_F2(float mean) { V.search_statistics.mean_F2 = mean; }
void Tabrix_Reflection_Links::set_weighted_F2(float weighted) { V.search_statistics.weighted_F2 = weighted; }
void Tabrix_Reflection_Links::set_sigma_means(float sig_mean, float F2_sig_mean) {
  V.search_statistics.sig_mean = sig_mean;
  V.search_statistics.F2_sig_mean = F2_sig_mean;
}
void Tabrix_Reflection_Links::set_Rint_value(float Rint) { V.Rint_value = Rint; }
