#include "reflections/Tabrix_Reflection_Links.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "shell/Tabrix_File_Names.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "shell/Tabrix_Shell.hpp"
#include "symmetry/Tabrix_Space_Group.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

namespace Tabrix_Reflection_Links {

namespace {

template <typename T>
void permute(vx::rt::Vec<T>& v, const std::vector<int>& from, int n) {
  if (v.size() < n) return;
  std::vector<T> work(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) work[static_cast<std::size_t>(i - 1)] = v(from[static_cast<std::size_t>(i - 1)]);
  for (int i = 1; i <= n; ++i) v(i) = work[static_cast<std::size_t>(i - 1)];
}

template <typename T>
void permute_rows(vx::rt::Mat<T>& m, const std::vector<int>& from, int n) {
  if (m.rows() < n) return;
  for (int j = 1; j <= m.cols(); ++j) {
    std::vector<T> work(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) work[static_cast<std::size_t>(i - 1)] = m(from[static_cast<std::size_t>(i - 1)], j);
    for (int i = 1; i <= n; ++i) m(i, j) = work[static_cast<std::size_t>(i - 1)];
  }
}

}  // namespace

void reset_reflection_links() {
  search_statistics = Search_Statistics{};
  Rint_value = 0.f;
}

bool reflection_file_read() { return Tabrix_Request_Keywords::requests.hkl_file.reflection_file_read; }

const std::string& reflection_file_name() { return Tabrix_Request_Keywords::requests.hkl_file.name; }

std::string name_before_first_point(std::string_view name, std::string_view ending) {
  return Tabrix_File_Names::derived_name(vx::rt::trim(name), Tabrix_File_Names::Point::First, ending);
}

const ORVL_Crystallographic_Symmetry::Space_Group* current_group() {
  if (!Tabrix_Space_Group::set_current_space_group()) return nullptr;
  return &Tabrix_Space_Group::current_space_group;
}

bool make_current_group(std::string_view symbol) {
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  d.current_space_group_symbol = vx::rt::trim(symbol);
  d.space_group_defined = true;
  return current_group() != nullptr;
}

void reorder_store(const vx::rt::Vec<int>& order, std::string_view direction) {
  if (direction != "+" && direction != "-") return;
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::HKL_arrays;
  const int n = std::min(Tabrix_Data_Stores::n_ref, std::min(order.size(), s.h.size()));
  if (n < 1) return;
  std::vector<int> from(static_cast<std::size_t>(n));
  for (int v = 1; v <= n; ++v) from[static_cast<std::size_t>(v - 1)] = direction == "+" ? order(v) : order(n + 1 - v);
  for (auto* a : {&s.h, &s.k, &s.l, &s.code, &s.HKL_good, &s.HKL_search_ok}) permute(*a, from, n);
  for (auto* a : {&s.F2, &s.F2c, &s.sig_F2, &s.E, &s.E2, &s.E3, &s.E4, &s.E5, &s.E6, &s.sinTheta_lambda, &s.d_hkl,
                  &s.Theta_hkl, &s.I_sigma, &s.I_}) {
    permute(*a, from, n);
  }
  permute(s.HKL_string, from, n);
  permute(s.HKL_line, from, n);
  permute_rows(s.HKL_flag, from, n);
  permute_rows(s.cos_dir, from, n);
}

void sort_store_by_theta(std::string_view out_mode) {
  const int n = Tabrix_Data_Stores::n_ref;
  if (!Tabrix_Reflection_Geometry::theta_computed) Tabrix_Reflection_Geometry::calcul_theta(n);
  vx::rt::Vec<int> order(std::max(n, 0));
  if (n > 0) orvl_math_general::sort_r(Tabrix_Data_Stores::HKL_arrays.Theta_hkl, n, order);
  if (sort_arrays) {
    sort_arrays("theta", "+", order, out_mode);
  } else {
    reorder_store(order, "+");
  }
  Tabrix_Data_Stores::theta_sorted = true;
}

void start_plotting_program(std::string_view plot_file) {
  const std::string& exe = Tabrix_Settings::settings.Plotvane_exe;
  if (vx::rt::trim(exe).empty()) {
    Tabrix_Shell::write_info("");
    Tabrix_Shell::write_info(" Warning: Plotvane is not installed ");
    Tabrix_Shell::write_info("");
    return;
  }
  // The plot file is one argument of its own: a name is never read by a shell.
  (void)vx::rt::start_program(vx::rt::native(exe), {std::string(vx::rt::trim(plot_file))});
}

bool append_reflection(int h, int k, int l, float F2, float sig, int code, const float* cos_dir) {
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::HKL_arrays;
  if (!s.h.allocated()) Tabrix_Data_Stores::allocate_HKL_arrays();
  const int i = Tabrix_Data_Stores::n_ref + 1;
  if (i > s.h.size()) return false;
  Tabrix_Data_Stores::n_ref = i;
  s.h(i) = h;
  s.k(i) = k;
  s.l(i) = l;
  s.code(i) = code;
  s.F2(i) = F2;
  s.I_(i) = F2;
  s.sig_F2(i) = std::max(sig, 0.01f);
  s.I_sigma(i) = F2 / s.sig_F2(i);
  for (int j = 1; j <= 6; ++j) s.cos_dir(i, j) = cos_dir != nullptr ? cos_dir[j - 1] : 0.f;
  return true;
}

}  // namespace Tabrix_Reflection_Links
