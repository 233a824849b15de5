// The internal agreement of the data under the current group, the first test of a proposed symmetry.
#include "reflections/Tabrix_Rint_Merge.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "reflections/Tabrix_Completeness.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// These are references into the one shared store, not copies, so whatever the theta sort in
// calcul_global_Rint changes is seen through the same names afterwards.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& theta_sorted = Data_Stores_Access::values().theta_sorted;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Rint_Merge {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;

// The store keeps sigmas of at least 0.01; a weight never becomes infinite on a value set elsewhere.
float weight(float sig) {
  // A sigma of 0.5 gives a weight of 4. A zero or negative sigma is raised to 0.01 and gives
  // 10000, so the division stays finite.
  const float s = std::max(sig, 0.01f);
  return 1.f / (s * s);
}

}  // namespace

std::string merged_file_name() {
  return RL::name_before_first_point(RL::reflection_file_name(), "_merge.hkl");
}

// Takes one pass over the groups of equivalent reflections: each group gets a weighted mean, and
// the deviations from it feed the sums behind R_int and wR_int. The three modes share this pass
// and differ only in what is printed and written afterwards. Without a usable group it returns
// before touching anything.
void calcul_global_Rint(std::string_view typed_mode, std::string_view typed_output) {
  const std::string mode = vx::rt::trim(typed_mode);
  const bool quiet = vx::rt::len_trim(typed_output) == 6;
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::trace_routine(std::string("calcul_global_Rint (").append(mode).append(")"));
  }
  const ORVL_Crystallographic_Symmetry::Space_Group* g = Tabrix_Completeness::group_for_Rint();
  if (g == nullptr) return;
  const std::string symbol = vx::rt::trim(g->HM_Symbol.view());
  const bool merge = mode == "merge";
  const std::string merge_name = merge ? merged_file_name() : std::string();
  // The name is checked before the sort and the sums, so a refused MERGE leaves the store's order
  // and the stored R_int as they were.
  if (merge && (merge_name.empty() || merge_name == vx::rt::trim(RL::reflection_file_name()))) {
    return framed("  !! The merged file would replace the reflection file: MERGE not done !!");
  }
  const int n_ref = Tabrix_Data_Stores::Fill_Writes::n_ref;
  // Theta has to exist before the sort below, which orders by it.
  if (!Tabrix_Reflection_Geometry::theta_computed) Tabrix_Reflection_Geometry::calcul_theta(n_ref);
  if (!Tabrix_Data_Stores::Fill_Writes::theta_sorted) {
    write_info("");
    write_info("  ... Sort reflections in ascending theta values ...");
    if (quiet) write_info("");
    // The sort must come before the grouping: the groups hold row numbers of the store, and moving
    // rows afterwards would leave them pointing at other reflections.
    RL::sort_store_by_theta(quiet ? "no_out" : "out");
    write_info("");
  }
  write_info(std::string("   ... R_internal calculation in ").append(symbol).append(" ..."));
  if (mode != "mono") write_info("");

  // The group the library gave may have changed with the sort: its pointer stays the calculator's record.
  const Tabrix_Completeness::Reflection_Groups r =
      Tabrix_Completeness::group_equivalent_reflections(g->Centrosymmetry_Code == 2);
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  int n_2sig = 0, n_3sig = 0, n_equiv = 0;
  // S1 over S2 makes R_int and S3 over S4 makes wR_int. Only groups of two or more members enter
  // these sums, while sig_sum takes a term from every group.
  float S1 = 0.f, S2 = 0.f, S3 = 0.f, S4 = 0.f, sig_sum = 0.f;
  std::vector<std::string> merged;
  if (merge) merged.reserve(r.groups.size());
  for (const std::vector<int>& m : r.groups) {
    // A group must hold at least one row: front() is undefined on an empty vector, and W would
    // stay 0 in the division below.
    const int first = m.front();
    // A group is counted at most once, by the values of its first member and not by the merged
    // mean. F2 = 25 with sigma 10 passes the 2 sigma test (20) and fails the 3 sigma one (30).
    if (s.F2(first) > 2.f * s.sig_F2(first)) ++n_2sig;
    if (s.F2(first) > 3.f * s.sig_F2(first)) ++n_3sig;
    float W = 0.f, WF = 0.f;
    for (const int i : m) {
      W += weight(s.sig_F2(i));
      WF += weight(s.sig_F2(i)) * s.F2(i);
    }
    // Example: F2 of 100 and 110 with sigmas 1 and 2 have weights 1 and 0.25, so W = 1.25, WF =
    // 127.5 and M = 102.
    const float M = WF / W;
    float scatter = 0.f;
    if (m.size() >= 2) {
      for (const int i : m) {
        const float d = M - s.F2(i), w = weight(s.sig_F2(i));
        S1 += std::abs(d);
        S2 += s.F2(i);
        // Dividing by W makes a group's weights sum to 1, so a precisely measured group does not
        // outweigh the others. In the example the weights are 0.8 and 0.2, and S3 and scatter both
        // grow by 0.8 * 4 + 0.2 * 64 = 16.
        S3 += (w / W) * d * d;
        S4 += (w / W) * s.F2(i) * s.F2(i);
        scatter += (w / W) * d * d;
        ++n_equiv;
      }
    }
    // The group's sigma: its merged sigma, or the scatter of its members when that is larger.
    const float merged_sig = std::sqrt(1.f / W);
    // The example group has a merged sigma of 0.89 and a scatter of 4, so 4 is added. A group of
    // one uses its stored sigma, without the 0.01 floor that going through W would bring.
    sig_sum += m.size() >= 2 ? std::max(merged_sig, std::sqrt(scatter)) : s.sig_F2(first);
    if (merge) {
      // A reflection measured once is written with its own values, so that the file holds every group counted.
      merged.push_back(vx::rt::sformat("(3i4,2f8.2)", s.h(first), s.k(first), s.l(first), m.size() >= 2 ? M : s.F2(first),
                                       m.size() >= 2 ? merged_sig : s.sig_F2(first)));
    }
  }
  // The floor of 1 keeps the division defined when no group has two members; R_int is then 0. The
  // example alone gives 100 * 10 / 210 = 4.76.
  RL::set_Rint_value(100.f * S1 / std::max(1.f, S2));
  const float wR_int = 100.f * std::sqrt(S3 / std::max(1.f, S4));
  const int n_groups = static_cast<int>(r.groups.size());
  // "mono" stops here with R_int already stored for later readers.
  if (mode == "mono") return;
  if (!quiet) {
    write_info("");
    write_info(vx::rt::sformat("(a,i8)", "  . Total number of reflections                        : ", n_ref));
    write_info(vx::rt::sformat("(a,i8)", "  . Number of valid independent reflections            : ", n_groups));
    write_info(vx::rt::sformat("(a,i8)", "  . Number of valid independent reflections with I>2sig: ", n_2sig));
    write_info(vx::rt::sformat("(a,i8)", "  . Number of valid independent reflections with I>3sig: ", n_3sig));
    write_info(vx::rt::sformat("(a,i8)", "  . Number of equivalent          reflections          : ", n_equiv));
    write_info(vx::rt::sformat("(a,i8)", "  . Number of rejected (absences) reflections          : ", r.n_absent));
    // A value this small means that no deviation was found: either no reflection was measured
    // twice or the equivalents agree exactly.
    if (RL::Rint_value >= 1.0e-5f) {
      write_info(vx::rt::sformat("(a,f6.2)", "  . R_int (%)     = ", RL::Rint_value));
    } else {
      write_info(vx::rt::sformat("(a,f6.2,a)", "  . R_int (%)     = ", RL::Rint_value, "  (HKL data have probably been merged)"));
    }
    write_info(vx::rt::sformat("(a,f6.2)", "  . wR_int (%)    = ", wR_int));
    if (n_groups > 0) {
      write_info(vx::rt::sformat("(a,f8.2)", "  . <sig> for equiv. reflections   = ", sig_sum / static_cast<float>(n_groups)));
    } else {
      write_info("  . <sig> for equiv. reflections   =  no reflections");
    }
  }
  Tabrix_Completeness::calcul_completude(n_ref, n_groups, quiet ? "no_out" : "out");
  write_info("");
  if (!merge) return;
  // Every line is formed before the file is written, so that a failed write leaves no partial file.
  if (!Tabrix_Reflection_Reader::write_text_file(merge_name, merged)) return;
  write_info(std::string("  >>> merged HKL file: ").append(merge_name));
  write_info(vx::rt::sformat("(a,i8)", "  . Number of valid independent reflections           : ", n_groups));
}

}  // namespace Tabrix_Rint_Merge
