// The stores that outlive one keyword: the reflections of a file and the points of a plot.
#include "tables/Tabrix_Data_Stores.hpp"

#include <algorithm>
#include <new>

#include "model/Tabrix_Settings.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// Makes and clears the arrays that hold reflections and plot points. Each array is allocated
// through one helper, which turns a failed allocation into an error report with the array's name.
// Clearing assigns a fresh, empty structure. The functions here write through one reference to the
// shared state, which other code reads through the constant views of the header.
Tabrix_Data_Stores::Data_Stores_Variables& Tabrix_Data_Stores::Data_Stores_Access::values() {
  return Data_Stores_Store::Values;
}

namespace Tabrix_Data_Stores {

namespace {

// A reference and not a copy, so that changes made through it show in those views.
auto& V = Data_Stores_Access::values();

template <typename Fill>
void create(std::string_view name, Fill fill) {
  try {
    // The hook is tested for being set first, because calling an empty std::function throws
    // bad_function_call, which the handler below does not catch. A refusal comes before fill, so
    // the old array is still there at that point.
    if (V.allocation_refused && allocation_refused(name)) throw std::bad_alloc();
    fill();
  } catch (const std::bad_alloc&) {
    Tabrix_Screen::write_alloc_error(name);
  }
}

}  // namespace

// Arrays of one element type share a loop over member pointers. A field added to HKL_Arrays gets
// no storage here until it has an entry of its own.
void allocate_HKL_arrays() {
  const int n = std::max(0, Tabrix_Settings::settings.Max_ref);
  HKL_Arrays& a = V.HKL_arrays;
  // Each is freed and made again in turn, so that a failure leaves the earlier ones made.
  const struct {
    const char* name;
    vx::rt::Vec<int>* v;
  } first[] = {{"h", &a.h}, {"k", &a.k}, {"l", &a.l}, {"code", &a.code}};
  // Freeing first means that the old and new blocks of an array are not held together; the old
  // contents are lost. The lambda may capture by reference because create runs it at once.
  for (const auto& f : first) create(f.name, [&] { f.v->deallocate(); f.v->allocate(n); });
  const struct {
    const char* name;
    vx::rt::Vec<float>* v;
  } reals[] = {{"F2", &a.F2}, {"F2c", &a.F2c}, {"sig_F2", &a.sig_F2}, {"E", &a.E}, {"E2", &a.E2}, {"E3", &a.E3},
               {"E4", &a.E4}, {"E5", &a.E5}, {"E6", &a.E6}, {"sinTheta_lambda", &a.sinTheta_lambda},
               {"d_hkl", &a.d_hkl}, {"Theta_hkl", &a.Theta_hkl}};
  for (const auto& f : reals) create(f.name, [&] { f.v->deallocate(); f.v->allocate(n); });
  create("HKL_impair", [&] { a.HKL_impair.deallocate(); a.HKL_impair.allocate(n); });
  create("HKL_string", [&] { a.HKL_string.deallocate(); a.HKL_string.allocate(n); });
  create("HKL_line", [&] { a.HKL_line.deallocate(); a.HKL_line.allocate(n); });
  create("HKL_flag", [&] { a.HKL_flag.deallocate(); a.HKL_flag.allocate(n, 3); });
  create("HKL_good", [&] { a.HKL_good.deallocate(); a.HKL_good.allocate(n); });
  create("cos_dir", [&] { a.cos_dir.deallocate(); a.cos_dir.allocate(n, 6); });
  create("I_sigma", [&] { a.I_sigma.deallocate(); a.I_sigma.allocate(n); });
  create("I_", [&] { a.I_.deallocate(); a.I_.allocate(n); });
  create("HKL_search_ok", [&] { a.HKL_search_ok.deallocate(); a.HKL_search_ok.allocate(n); });
}

// The reflection count, the sort flag and the file state lie outside this structure and keep their
// values.
void deallocate_HKL_arrays() { V.HKL_arrays = HKL_Arrays{}; }

void allocate_PGF_data_arrays(int n) {
  // A negative count gives empty arrays.
  n = std::max(0, n);
  PGF_Data& p = V.PGF_data;
  create("PGF_data_X", [&] { p.PGF_data_X.deallocate(); p.PGF_data_X.allocate(n); });
  create("PGF_data_Y", [&] { p.PGF_data_Y.deallocate(); p.PGF_data_Y.allocate(n); });
  create("PGF_data_h", [&] { p.PGF_data_h.deallocate(); p.PGF_data_h.allocate(n); });
  create("PGF_data_k", [&] { p.PGF_data_k.deallocate(); p.PGF_data_k.allocate(n); });
  create("PGF_data_l", [&] { p.PGF_data_l.deallocate(); p.PGF_data_l.allocate(n); });
  create("PGF_data_string", [&] { p.PGF_data_string.deallocate(); p.PGF_data_string.allocate(n); });
}

void deallocate_PGF_data_arrays() { V.PGF_data = PGF_Data{}; }

// Only clears the flag; the reflections are not moved.
void mark_theta_unsorted() { V.theta_sorted = false; }

// Sets the flag alone and leaves the cos_dir array as it is.
void set_direction_cosines(bool given) { V.HKL_file_state.dir_cos = given; }

}  // namespace Tabrix_Data_Stores
