// Measures how complete the data are under the current group, as the CIF and the referees ask.
#include "reflections/Tabrix_Completeness.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& theta_sorted = Data_Stores_Access::values().theta_sorted;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Completeness {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace RU = ORVL_Reflection_Utilities;
using vx::rt::V3;

// Single precision, to match the theta values it converts from degrees to radians.
constexpr float Pi = 3.1415927f;

}  // namespace

// The checks run in a fixed order and stop at the first gap, so a user who has given neither FILE
// nor WAVE is told of FILE alone.
const ORVL_Crystallographic_Symmetry::Space_Group* group_for_Rint() {
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  std::string_view missing;
  if (g == nullptr) {
    missing = "SPGR";
  } else if (!RL::reflection_file_read()) {
    missing = "FILE";
  } else if (!Tabrix_Cell::cell_known) {
    missing = "CELL";
  } else if (!Tabrix_Crystal_Data::crystal_data.wavelength_defined) {
    missing = "WAVE";
  } else {
    return g;
  }
  framed(std::string("  !! ").append(missing).append(" keyword mandatory for the Rint calculation procedure !!"));
  return nullptr;
}

// Gives each reflection a key shared by all its equivalents and looks up the open group for that
// key, so one pass over the store is enough. Without a current group the result is empty, with no
// absences counted.
Reflection_Groups group_equivalent_reflections(bool friedel) {
  Reflection_Groups r;
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  if (g == nullptr) return r;
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  const int n = Tabrix_Data_Stores::Fill_Writes::n_ref;
  // While no thetas have been computed there is nothing to compare, and equivalents are joined
  // wherever they stand in the store.
  const bool window = Tabrix_Reflection_Geometry::theta_computed;
  // Equivalent reflections share one representative, the largest of their images; a reflection joins the open
  // group of its representative while its theta lies within 0.2 degree of the group's first member, as a scan
  // of the sorted store with the equality test of the library would join them, without the scan's cost.
  const int room = 2 * std::max(1, g->Reduced_Operator_Count) * 2;
  // Allocated once and reused for each reflection, so only the first count columns belong to the
  // current one. Eight reduced operators give 2 * 8 * 2 = 32 columns.
  vx::rt::Mat<int> list(3, room);
  const auto representative = [&](const V3<int>& h) {
    int count = 0;
    RU::Equivalent_Reflections(h, *g, friedel, count, list);
    std::array<int, 3> best{h(1), h(2), h(3)};
    // Arrays compare index by index from the left, so {2, -1, 0} is larger than {1, 5, 5}.
    // Starting from the reflection itself gives a valid key even when the list comes back empty.
    for (int t = 1; t <= count; ++t) best = std::max(best, std::array<int, 3>{list(1, t), list(2, t), list(3, t)});
    return best;
  };
  struct Key_Hash {
    std::size_t operator()(const std::array<int, 3>& k) const {
      // Two keys with the same hash only cost time, since the map still compares all three
      // indices. The long long arithmetic keeps the products within range for ordinary indices.
      return std::hash<long long>()((static_cast<long long>(k[0]) * 1000003LL + k[1]) * 1000003LL + k[2]);
    }
  };
  // Holds positions in r.groups, not pointers, because that vector moves its elements as it grows.
  std::unordered_map<std::array<int, 3>, std::size_t, Key_Hash> open;
  open.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) {
    const V3<int> hi{s.h(i), s.k(i), s.l(i)};
    if (RU::Reflection_Absent(hi, *g)) {
      ++r.n_absent;
      continue;
    }
    const std::array<int, 3> key = representative(hi);
    const auto it = open.find(key);
    if (it != open.end()) {
      std::vector<int>& members = r.groups[it->second];
      // The distance is taken from the first member, so a group cannot creep along in small steps.
      // Thetas of 10.00, 10.15 and 10.25 put the first two together and open a new group for the
      // third.
      if (!window || std::abs(s.Theta_hkl(i) - s.Theta_hkl(members.front())) <= 0.2f) {
        members.push_back(i);
        continue;
      }
    }
    // The new group takes over the key. The older one stays in the result but gains no more
    // members, which suits increasing theta: later entries lie still further from its first
    // member.
    open[key] = r.groups.size();
    r.groups.push_back({i});
  }
  return r;
}

// Compares the measured count with the number of unique reflections the cell and group allow in
// the same theta range.
void calcul_completude(int n_scan, int n_measured, std::string_view mode) {
  Tabrix_Debug::trace_routine("calcul_completude");
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // Opposite extremes, so the first theta replaces both. With no entries scanned they stay as they
  // are; the count below is then skipped and the report shows 0 for both limits.
  float theta_min = std::numeric_limits<float>::max(), theta_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= std::min(n_scan, s.Theta_hkl.size()); ++i) {
    theta_min = std::min(theta_min, s.Theta_hkl(i));
    theta_max = std::max(theta_max, s.Theta_hkl(i));
  }
  const float wave = Tabrix_Crystal_Data::crystal_data.wavelength;
  // These are sin(theta)/lambda: a theta of 30 degrees at a wavelength of 0.5 gives 1.0. The
  // wavelength must not be zero.
  const float stl_min = std::sin(theta_min * Pi / 180.f) / wave, stl_max = std::sin(theta_max * Pi / 180.f) / wave;
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  int n_expected = 0;
  if (g != nullptr && n_scan >= 1) {
    // Brings the crystal cell up to date before its volume is used to size the list.
    Tabrix_Cell::update_crystal_cell();
    const int room = RU::Max_Reflections(stl_max, Tabrix_Cell::crystal_cell.Volume, stl_min);
    // A range beyond any list has no count of expected reflections: it is said, not given as none expected.
    if (RU::Err_Refl) {
      write_info("");
      write_info(std::string("  !! ").append(vx::rt::trim(RU::Err_Refl_Mess.view())).append(" !!"));
      write_info("  . Completeness:  not calculated");
      return;
    }
    vx::rt::Vec<RU::Reflection_Entry> list;
    try {
      list.allocate(std::max(room, 1));
    } catch (const std::bad_alloc&) {
      Tabrix_Screen::write_alloc_error("reflex_HKL");
    }
    RU::Unique_Reflection_Set(Tabrix_Cell::crystal_cell, *g, g->Centrosymmetry_Code == 2, stl_min, stl_max,
                              n_expected, list);
  }
  // Silence is recognised by the length of mode alone: "no_out" has six characters, and any other
  // text of that length would have the same effect.
  if (vx::rt::len_trim(mode) == 6) return;
  write_info("");
  write_info(std::string("  . Theta_min:       ").append(vx::rt::sformat("(f6.2)", n_scan >= 1 ? theta_min : 0.f)));
  write_info(std::string("  . Theta_max:       ").append(vx::rt::sformat("(f6.2)", n_scan >= 1 ? theta_max : 0.f)));
  write_info(std::string("  . Number of expected independent reflections         : ")
                 .append(vx::rt::sformat("(i6)", n_expected)));
  if (n_expected == 0) {
    write_info("  . Completeness:  no reflections expected");
    return;
  }
  const float percent = static_cast<float>(n_measured) / static_cast<float>(n_expected) * 100.f;
  std::string line = std::string("  . Completeness: ").append(vx::rt::sformat("(f6.2)", percent));
  // 950 measured of 1000 expected prints 95.00 and 50 missing. A measured count above the expected
  // one gives more than 100 per cent and no missing part.
  if (n_measured < n_expected) {
    line.append(" (").append(vx::rt::sformat("(i8)", n_expected - n_measured)).append(" missing reflections)");
  }
  write_info(line);
}

void count_independent_reflections(int& n_groups, int& n_groups_2sig, bool friedel) {
  const Reflection_Groups r = group_equivalent_reflections(friedel);
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  n_groups = static_cast<int>(r.groups.size());
  n_groups_2sig = 0;
  for (const std::vector<int>& m : r.groups) {
    // The first member speaks for its group: neither a mean over the group nor the other members
    // enter the 2 sigma test.
    if (s.F2(m.front()) > 2.f * s.sig_F2(m.front())) ++n_groups_2sig;
  }
}

void get_Friedel_pairs_number() {
  Tabrix_Debug::trace_routine("get_Friedel_pairs_number");
  const ORVL_Crystallographic_Symmetry::Space_Group* g = group_for_Rint();
  if (g == nullptr) return;
  if (g->Centrosymmetry_Code == 2) {
    return framed("  !! Number of Friedel pairs can be calculated only for acentric space groups !!");
  }
  // Grouping relies on known thetas in increasing order, so whichever of the two is lacking is
  // supplied first.
  if (!Tabrix_Reflection_Geometry::theta_computed) Tabrix_Reflection_Geometry::calcul_theta(Tabrix_Data_Stores::Fill_Writes::n_ref);
  if (!Tabrix_Data_Stores::Fill_Writes::theta_sorted) {
    RL::sort_store_by_theta("no_out");
    write_info("");
  }
  write_info(std::string("   ... Get Friedel pairs number in ").append(vx::rt::trim(g->HM_Symbol.view())).append(" ..."));
  write_info("");
  int nF = 0, n2F = 0, n0 = 0, n20 = 0;
  count_independent_reflections(nF, n2F, true);
  count_independent_reflections(n0, n20, false);
  // A pair measured on both sides is one group when h and -h are merged and two when they are not,
  // so the difference counts the pairs. 80 groups without merging and 50 with it mean 30 pairs.
  write_info(vx::rt::sformat("(a,i8)", "  . Number of valid Friedel pairs            : ", n0 - nF));
  write_info(vx::rt::sformat("(a,i8)", "  . Number of valid Friedel pairs with I>2sig: ", n20 - n2F));
}

}  // namespace Tabrix_Completeness
