// Ranks the space groups of a crystal system by the data's absences, to suggest which one to try.
#include "reflections/Tabrix_Space_Group_Search.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Space_Group_Search {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace RU = ORVL_Reflection_Utilities;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

// first and last are inclusive row numbers of the setting table, not International Tables numbers;
// one space group can take several rows, one for each setting.
struct Range {
  const char* word;
  int first, last;
  const char* name;
};

// The comparison is exact and case-sensitive, so the word must arrive in capitals. The array is
// static, which keeps the returned pointer valid after the call; an unknown word gives null.
const Range* range_of(const std::string& word) {
  static const std::array<Range, 7> ranges = {{{"MONO", 15, 162, "Monoclinic"},
                                                {"ORTHO", 163, 409, "Orthorhombic"},
                                                {"TETRA", 410, 494, "Tetragonal"},
                                                {"RHOMB", 495, 526, "Rhombohedral"},
                                                {"TRIG", 495, 526, "Rhombohedral"},
                                                {"HEXA", 527, 553, "Hexagonal"},
                                                {"CUB", 554, 612, "Cubic"}}};
  for (const Range& r : ranges) {
    if (word == r.word) return &r;
  }
  return nullptr;
}

// Keeps the lattice letter and lowers the rest, so "P 21/C" becomes "P 21/c". Only ASCII capitals
// change, and an empty text passes through.
std::string lower_after_first(std::string s) {
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Marks the strong reflections, tries the settings of the crystal system against them, then ranks
// the survivors and, if GET was asked for, makes the first listed one the current group. The early
// returns on bad input or too few reflections leave the current group untouched.
void search_SPGR(std::string_view typed_mode) {
  Tabrix_Debug::trace_routine("search_SPGR");
  const bool out = vx::rt::trim(typed_mode) == "out";
  if (!RL::reflection_file_read()) return framed("  !! FILE keyword mandatory for the search group procedure !!");
  ORVL_Symmetry_Tables::Load_Setting_Table();
  const Tabrix_Search_Requests::Space_Group_Search& o = Tabrix_Search_Requests::search_requests.space_group;
  const std::string word = vx::rt::trim(o.crystal_system);
  // Triclinic is answered before the lookup because it has no row range and would otherwise be
  // reported as an unknown system.
  if (word == "TRICL" || word == "TRIC") return framed("  > triclinic case: only P1 and P-1 space groups available !");
  const Range* range = range_of(word);
  if (range == nullptr) return framed("  > Unknown crystal system. ABSENTA can not be executed !");
  if (out) {
    const std::string dashes = std::string(3, ' ').append(71, '-').append(" ");
    write_info("");
    write_info(dashes);
    write_info("     PROGRAM ABSENTA: attempt to select the possible space groups from ");
    write_info("                          a single crystal list of structure factors       ");
    write_info(dashes);
    write_info(std::string("                     ").append(vx::rt::trim(Tabrix_Settings::settings.program_author))
                   .append("   (version 0.01)"));
    write_info(dashes);
    write_info("");
  }
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  const int n_ref = Tabrix_Data_Stores::Fill_Writes::n_ref;
  const float n_sig = Tabrix_Settings::settings.SEARCH_I_sig, threshold = Tabrix_Settings::settings.SEARCH_threshold;
  // Clears the whole array and not just the first n_ref entries, so no mark survives from a longer
  // list.
  for (int i = 1; i <= s.HKL_good.size(); ++i) s.HKL_good(i) = 0;
  int n_good = 0;
  float F2_max = 0.f;
  for (int i = 1; i <= n_ref; ++i) {
    // The test is strict: with n_sig = 3 and a sigma of 10, an F2 of 31 is good and one of 30 is
    // not.
    if (s.F2(i) > n_sig * s.sig_F2(i)) {
      s.HKL_good(i) = 1;
      ++n_good;
    }
    // The first reflection sets the maximum instead of a start at 0, so a list of purely negative
    // intensities still yields its true largest value.
    F2_max = i == 1 ? s.F2(i) : std::max(F2_max, s.F2(i));
  }
  if (n_ref < 1 || n_good < 5) {
    if (out) write_info("Too few GOOD reflections! Humm..., re-measure your crystal or another one!");
    return;
  }
  // The threshold is a fraction of the strongest intensity: 0.03 with a maximum of 1000 puts the
  // limit at 30.
  const float thr = threshold * F2_max;
  const std::string& lattice_text = Tabrix_Crystal_Data::crystal_data.P4P_lattice_symbol;
  // A '?' stands for an unknown lattice and switches off the comparison of lattice letters further
  // down.
  const char lattice = lattice_text.empty() ? '?' : lattice_text[0];
  const vx::rt::Vec<ORVL_Symmetry_Tables::Setting_Entry>& table = ORVL_Symmetry_Tables::Setting_Table;
  std::vector<int> accepted, absences;
  CS::Space_Group candidate;
  for (int m = range->first; m <= range->last && m <= table.size(); ++m) {
    const ORVL_Symmetry_Tables::Setting_Entry& e = table(m);
    bool seen = false;
    // Once a setting is accepted, the other settings with the same number are passed over. A
    // rejected setting does not block them, so another setting of that group can still be
    // accepted.
    for (const int a : accepted) seen = seen || table(a).IT_Number == e.IT_Number;
    if (seen) continue;
    const std::string hm = vx::rt::trim(e.HM_Symbol.view()), hall = vx::rt::trim(e.Hall_Symbol.view());
    const bool primitive = !hm.empty() && hm[0] == 'P';
    if (!primitive && !o.test_centred) continue;
    // The Hall symbol is used because it fixes the setting, origin included. The same candidate
    // object is refilled on each turn, and one with no operations is skipped.
    CS::Set_SpaceGroup(hall, candidate, nullptr, std::nullopt, "HAL");
    if (candidate.Multiplicity <= 0) continue;
    int count = 0;
    bool rejected = false;
    for (int r = 1; r <= n_ref && !rejected; ++r) {
      // Only reflections that the candidate forbids say anything about it; the others are skipped.
      if (!RU::Reflection_Absent(V3<int>{s.h(r), s.k(r), s.l(r)}, candidate)) continue;
      // With a limit of 30, a forbidden reflection of F2 = 20 counts as a confirmed absence, and
      // so does one of 45 that is not marked good. A good one of 45 contradicts the group and ends
      // its test at once.
      if (s.HKL_good(r) == 0 || s.F2(r) < thr) {
        ++count;
      } else if (s.F2(r) > thr) {
        rejected = true;
      }
    }
    if (rejected) continue;
    if (!o.all_groups && primitive && lattice == '?' && (o.test_centred || o.only_centred)) continue;
    accepted.push_back(m);
    absences.push_back(count);
  }
  // Clears any error a failed build may have left, so that it is not taken for a failure of later
  // symmetry work.
  CS::Reset_Symmetry_Error();
  if (out) {
    write_info(vx::rt::sformat("(a,i5,a,f4.1,a)", " => Number of good reflections  : ", n_good, "  (F2/sig > ", n_sig, ")"));
    write_info(std::string("    Maximum intensity           : ").append(vx::rt::sformat("(f12.4)", F2_max)));
    write_info(std::string("    Minimum (for observed)      : ").append(vx::rt::sformat("(f12.4)", thr)).append("  (")
                   .append(vx::rt::sformat("(f5.2)", threshold)).append("*MAX(F2))"));
    write_info(std::string("    Crystal system tested       : ").append(vx::rt::fit(range->name, 12)));
    write_info(std::string("    Number of Space Group tested: ").append(vx::rt::sformat("(i3)", range->last - range->first + 1)));
    if (!o.test_centred) {
      write_info("    Search restriction          : only Primitive space groups");
    } else if (o.only_centred) {
      write_info("    Search restriction          : only centered space groups");
    } else {
      write_info("    Search restriction          : no");
    }
    write_info("");
    write_info("");
    if (accepted.empty()) {
      write_info(" => NO POSSIBLE SPACE GROUPS ! Strange !!");
      return;
    }
    write_info(vx::rt::sformat("(a,i3,a)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ", static_cast<int>(accepted.size()),
                               " groups are possible"));
    write_info("");
    const std::string dashes = std::string(5, ' ').append(84, '-');
    write_info(dashes);
    write_info("     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences     Centric   ");
    write_info(dashes);
    write_info("");
  }
  const int n_acc = static_cast<int>(accepted.size());
  // Both vectors get at least one element, so they are valid even when nothing was accepted; the
  // sort is skipped in that case.
  vx::rt::Vec<int> counts(std::max(n_acc, 1)), order(std::max(n_acc, 1));
  for (int i = 1; i <= n_acc; ++i) counts(i) = absences[static_cast<std::size_t>(i - 1)];
  if (n_acc > 0) orvl_math_general::sort_i(counts, n_acc, order);
  int row = 0;
  std::string best;
  // The order is read from its end, so that after an ascending sort the groups with the most
  // confirmed absences come first. order(v) is a position in accepted and counts, not a row of the
  // setting table.
  for (int v = n_acc; v >= 1; --v) {
    const int a = order(v);
    const ORVL_Symmetry_Tables::Setting_Entry& e = table(accepted[static_cast<std::size_t>(a - 1)]);
    const std::string hm = lower_after_first(vx::rt::fit(e.HM_Symbol.view(), 12));
    const bool primitive = hm[0] == 'P';
    if (o.test_centred) {
      if (o.only_centred && primitive) continue;
      // With a known lattice of C, for instance, only symbols starting with C get a row, unless
      // all groups were asked for.
      if (lattice != '?' && !o.all_groups && hm[0] != lattice) continue;
    } else if (!primitive) {
      continue;
    }
    ++row;
    // The group has to be built again: after the first loop, candidate holds whichever setting was
    // tried last. Its centrosymmetry code fills the last column.
    CS::Set_SpaceGroup(vx::rt::trim(hm), candidate);
    const char* centric = candidate.Centrosymmetry_Code == 1 ? "N" : "Y";
    // The first row that passes the filters is the one GET will choose.
    if (row == 1) best = hm;
    if (out) {
      write_info(vx::rt::sformat("(i3,a1,i6,4a,i8,5x,a)", row, ".", e.IT_Number, std::string(19, ' '), hm,
                                 std::string(10, ' '), vx::rt::fit(e.Hall_Symbol.view(), 15), counts(a), centric));
    }
  }
  CS::Reset_Symmetry_Error();
  if (!o.get) return;
  if (!best.empty()) {
    const std::string symbol = lower_after_first(vx::rt::fit(best, 20));
    if (out) write_info("");
    write_info(std::string("   => MOST PROBABLE SPACE GROUP: ").append(vx::rt::trim(symbol)));
    write_info("");
    RL::make_current_group(symbol);
    return;
  }
  // The symbol, the flag and the stored group are reset together, so that none of them still
  // speaks for the earlier group.
  Tabrix_Crystal_Data::set_space_group_symbol("?");
  Tabrix_Crystal_Data::set_space_group_defined(false);
  Tabrix_Space_Group::forget_current_space_group();
  write_info("");
  write_info("   => NO SPACE GROUP FOUND !!");
}

// Counts single reflections, not groups of equivalents. Without a current group it returns before
// the reset, so the earlier counts stay.
void get_numref_SPG() {
  Tabrix_Debug::trace_routine("get_numref_SPG");
  const CS::Space_Group* g = RL::current_group();
  if (g == nullptr) return;
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // The counters live in the shared file state and outlast the call, so they must start from zero
  // each time.
  Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_2sig = Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_3sig = 0;
  int allowed = 0;
  const int n_ref = Tabrix_Data_Stores::Fill_Writes::n_ref;
  for (int r = 1; r <= n_ref; ++r) {
    if (RU::Reflection_Absent(V3<int>{s.h(r), s.k(r), s.l(r)}, *g)) continue;
    ++allowed;
    // The limits are inclusive: F2 = 20 with a sigma of 10 counts for 2 sigma, and F2 = 30 counts
    // for both.
    if (s.F2(r) >= 2.f * s.sig_F2(r)) ++Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_2sig;
    if (s.F2(r) >= 3.f * s.sig_F2(r)) ++Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_3sig;
  }
  write_info("");
  write_info(std::string("  Reflections in agreement with ").append(vx::rt::trim(g->HM_Symbol.view())).append(" space group:"));
  write_info("");
  write_info(vx::rt::sformat("(a,i8)", "  >> Systematic absence violations:        ", n_ref - allowed));
  write_info(vx::rt::sformat("(a,i8)", "  >> Total number of reflections:          ", allowed));
  if (allowed != 0) {
    write_info(vx::rt::sformat("(a,i8)", "  >> Number of reflections with I > 2sig.: ", Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_2sig));
    write_info(vx::rt::sformat("(a,i8)", "  >> Number of reflections with I > 3sig.: ", Tabrix_Data_Stores::Fill_Writes::HKL_file_state.n_3sig));
    write_info("");
  }
}

}  // namespace Tabrix_Space_Group_Search
