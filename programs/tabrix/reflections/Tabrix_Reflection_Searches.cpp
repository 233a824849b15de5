// Finds particular reflections in the store, for checking single measurements by hand.
#include "reflections/Tabrix_Reflection_Searches.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

#include "Staged_Output.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// These references are bound once, at start-up, to the values behind Data_Stores_Access, so a mark
// written through them is seen wherever the store is read. The listings below change one column of
// the store, HKL_search_ok, and leave indices, F2 and sigma as they are.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Searches {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace RU = ORVL_Reflection_Utilities;
using vx::rt::V3;

// A listing that marks reflections has to start from zero marks, because calcul_Rint sums whatever
// is marked and would mix in those of an earlier search. The loop covers the whole column, not
// just the first n_ref places.
void clear_marks() {
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  for (int i = 1; i <= s.HKL_search_ok.size(); ++i) s.HKL_search_ok(i) = 0;
}

// Running sums over the listed reflections: add for each one, then fill once, then write_means,
// which prints from the shared search_statistics and not from the sums. Example: F2 100 with sigma
// 10 and F2 110 with sigma 5 give a plain mean of 105, a weighted mean of 5.4 / 0.05 = 108, a mean
// sigma of sqrt(1 / 0.05) = 4.47 and a mean F2/sig of 32 / 2 = 16.
struct Sums {
  int count = 0;
  float F2 = 0.f, F2_sig = 0.f, inv_sig2 = 0.f, F2_sig2 = 0.f;
  bool zero_sigma = false;
  void add(float f, float sig) {
    ++count;
    F2 += f;
    // A zero sigma has no weight 1/sig^2. The reflection still enters count and F2, but a single
    // one makes the weighted means of the whole listing undefined.
    if (sig == 0.f) {
      zero_sigma = true;
      return;
    }
    F2_sig += f / sig;
    inv_sig2 += 1.f / (sig * sig);
    F2_sig2 += f / (sig * sig);
  }
  // The statistics of the listing; a zero sigma leaves the weighted ones undefined.
  void fill() const {
    // Divides by count, so the callers return before this when nothing was listed.
    RL::set_mean_F2(F2 / static_cast<float>(count));
    // The weighted values of an earlier listing stay in search_statistics after this return;
    // write_means prints "zero sigma" in their place.
    if (zero_sigma) return;
    RL::set_weighted_F2(F2_sig2 / inv_sig2);
    RL::set_sigma_means(std::sqrt(1.f / inv_sig2), F2_sig / static_cast<float>(count));
  }
  void write_means() const {
    const RL::Search_Statistics& t = RL::search_statistics;
    // The <F2> line shows the weighted mean; the plain mean_F2 is the one calcul_Rint works with.
    write_info(value_line("    . <F2>     = ", t.weighted_F2, !zero_sigma, "zero sigma"));
    write_info(value_line("    . <sig>    = ", t.sig_mean, !zero_sigma, "zero sigma"));
    write_info(value_line("    . <F2/sig> = ", t.F2_sig_mean, !zero_sigma, "zero sigma"));
  }
};

// A fixed position of an index pattern; a text that is no integer reads as 0.
int fixed_index(const std::string& text) { return std::atoi(vx::rt::trim(text).c_str()); }

}  // namespace

std::string value_line(std::string_view label, float value, bool defined, std::string_view why) {
  // A value that came out infinite or not a number gets the same word as an undefined one, so
  // neither reaches the number column.
  if (!defined || !std::isfinite(value)) return std::string(label).append(" ").append(why);
  return std::string(label).append(vx::rt::sformat("(f8.2)", value));
}

// Sums |F2 - mean| over the marked reflections and divides by their summed F2, in percent: 100 and
// 110 with mean 105 give 100 * 10 / 210 = 4.76. Marks and mean must come from the same listing;
// search_hkl_F2 replaces the mean without touching the marks, so the call belongs right after
// Sums::fill in search_hkl.
bool calcul_Rint() {
  Tabrix_Debug::trace_routine("calcul_Rint");
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  const float mean = RL::search_statistics.mean_F2;
  float num = 0.f, den = 0.f;
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    if (s.HKL_search_ok(i) == 0) continue;
    num += std::abs(s.F2(i) - mean);
    den += s.F2(i);
  }
  if (den == 0.f) return false;
  RL::set_Rint_value(100.f * num / den);
  return true;
}

void search_hkl() {
  Tabrix_Debug::trace_routine("search_hkl");
  const Tabrix_Search_Requests::Hkl_Query& q = Tabrix_Search_Requests::search_requests.query;
  if (!RL::reflection_file_read()) {
    framed("  !! FILE keyword mandatory for the search reflections procedure !!");
    return;
  }
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  // The equivalence test in the loop dereferences g, so a missing group has to end the search
  // here. The other modes run without a group and merely lose the note on forbidden reflections.
  if (q.equiv && g == nullptr) {
    framed("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
    return;
  }
  const V3<int> index{q.h, q.k, q.l};
  write_info("");
  if (q.letter_mode) {
    write_info(vx::rt::sformat("(a,3(1x,a4))", " ... Search for reflections: ", q.index_texts[0], q.index_texts[1],
                               q.index_texts[2]));
  } else if (g != nullptr && RU::Reflection_Absent(index, *g)) {
    write_info(vx::rt::sformat("(a,3i4,a)", "  ... Search for reflections: ", q.h, q.k, q.l, " (forbidden reflection)"));
  } else {
    write_info(vx::rt::sformat("(a,3i4)", "  ... Search for reflections: ", q.h, q.k, q.l));
  }
  write_info("");
  write_info("                      h   k   l        F2     sig    F2/sig    code");
  write_info("");
  clear_marks();
  const std::string t0 = vx::rt::trim(q.index_texts[0]), t1 = vx::rt::trim(q.index_texts[1]),
                    t2 = vx::rt::trim(q.index_texts[2]);
  // A letter leaves its own position free, a number fixes it: the texts H, 0, 2 list every
  // reflection with k = 0 and l = 2, whatever its h.
  const bool H = t0 == "H", K = t1 == "K", L = t2 == "L";
  const int x0 = H ? 0 : fixed_index(t0), x1 = K ? 0 : fixed_index(t1), x2 = L ? 0 : fixed_index(t2);
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  const bool free_format = Tabrix_Request_Keywords::requests.hkl_file.free_format;
  Sums sums;
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    const int h = s.h(i), k = s.k(i), l = s.l(i);
    bool match = false;
    // The index pattern goes before the other modes: in letter mode the equivalents and the
    // Friedel mate are not looked at.
    if (q.letter_mode) {
      match = (H || h == x0) && (K || k == x1) && (L || l == x2);
    } else if (q.equiv) {
      // The typed triple itself is compared first, which spares the symmetry test for it.
      match = (h == q.h && k == q.k && l == q.l) || RU::Equal_Reflections_I(V3<int>{h, k, l}, index, *g, q.friedel);
    } else if (q.friedel) {
      // Without symmetry the Friedel mate is the triple with all signs turned: 1 2 3 also lists -1
      // -2 -3.
      match = (h == q.h && k == q.k && l == q.l) || (h == -q.h && k == -q.k && l == -q.l);
    } else {
      match = h == q.h && k == q.k && l == q.l;
    }
    if (!match) continue;
    // The ratio is shown as 0 for a zero sigma, to avoid the division; the sums treat that case on
    // their own.
    const float ratio = s.sig_F2(i) != 0.f ? s.F2(i) / s.sig_F2(i) : 0.f;
    // Intensities of a free-format file get columns of 15 places instead of 8. The first number
    // counts the matches, the second is the position in the store.
    write_info(vx::rt::sformat(free_format ? "(1x,2i8,2x,3i4,2x,2f15.2,f10.3,2x,i6)" : "(1x,2i8,2x,3i4,2x,2f8.2,f10.3,2x,i6)",
                               sums.count + 1, i, h, k, l, s.F2(i), s.sig_F2(i), ratio, s.code(i)));
    s.HKL_search_ok(i) = 1;
    sums.add(s.F2(i), s.sig_F2(i));
  }
  if (sums.count == 0) {
    framed("   >> No reflection founded !");
    return;
  }
  // Has to come before calcul_Rint, which reads the mean stored here.
  sums.fill();
  write_info("");
  // A single reflection equals its own mean and would give an Rint of 0 that says nothing about
  // agreement.
  if (sums.count >= 2) {
    const bool defined = calcul_Rint();
    write_info(value_line("    . Rint     = ", RL::Rint_value, defined, "zero sum of F2"));
  }
  sums.write_means();
}

void search_HKL_equiv() {
  Tabrix_Debug::trace_routine("search_HKL_equiv");
  const Tabrix_Search_Requests::Hkl_Query& q = Tabrix_Search_Requests::search_requests.query;
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  if (g == nullptr) {
    framed("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
    return;
  }
  // Room for four triples per reduced operator, and for at least four in all: 8 operators give 32
  // columns.
  vx::rt::Mat<int> list(3, 2 * std::max(1, g->Reduced_Operator_Count) * 2);
  write_info("");
  write_info(vx::rt::sformat("(a,3i4)", "  ... Search for equivalent reflections of: ", q.h, q.k, q.l));
  write_info("");
  // This search also runs before a reflection file has been read, when the mark column may not
  // exist yet; clear_marks needs it.
  if (!Tabrix_Data_Stores::Fill_Writes::HKL_arrays.HKL_search_ok.allocated()) Tabrix_Data_Stores::allocate_HKL_arrays();
  clear_marks();
  int n = 0;
  RU::Equivalent_Reflections(V3<int>{q.h, q.k, q.l}, *g, q.friedel, n, list);
  for (int t = 1; t <= n; ++t) write_info(vx::rt::sformat("(1x,i4,2x,3i4)", t, list(1, t), list(2, t), list(3, t)));
  if (n == 0) framed("   >> No reflection founded !");
}

void search_hkl_F2(std::string_view typed_mode) {
  const std::string mode = vx::rt::trim(typed_mode);
  if (Tabrix_Debug::switches.debug_level_2) Tabrix_Debug::trace_routine(std::string("search_hkl_F2 (").append(mode).append(")"));
  if (!RL::reflection_file_read()) {
    framed("  !! FILE keyword mandatory for the search extinctions procedure !!");
    return;
  }
  const ORVL_Crystallographic_Symmetry::Space_Group* g = RL::current_group();
  if (mode == "ABSENT" && g == nullptr) {
    framed("  !! SPGR keyword mandatory for the search absent reflections procedure !!");
    return;
  }
  // The number selects the request options, the title and the criterion below: 0 absent, 1
  // negative, 2 positive. A mode that is neither ABSENT nor NEG is handled as positive.
  const std::size_t which = mode == "ABSENT" ? 0 : mode == "NEG" ? 1 : 2;
  const Tabrix_Search_Requests::Hkl_Selection& o = Tabrix_Search_Requests::search_requests.selection[which];
  write_info("");
  static constexpr std::array<const char*, 3> titles = {"  ... Search for observed absent reflections: ",
                                                         "  ... Search for negative intensity reflections: ",
                                                         "  ... Search for positive intensity reflections: "};
  write_info(titles[which]);
  write_info("");
  const std::string& file = Tabrix_Search_Requests::search_requests.hkl_output_file_name;
  // A unit of -1 stands for no output file; the row writes and close_file test for it.
  int unit = -1;
  if (o.write && !file.empty()) {
    unit = vx::rt::free_unit();
    if (const vx::rt::IoStatus st = unit > 0 ? Staged_Output::Open(unit, file) : vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"};
        !st.ok()) {
      framed(std::string("   >>> Error opening the ").append(file).append(" file (").append(Staged_Output::Cause(st)).append(") <<<"));
      Tabrix_Screen::refuse_path();
      // After a failed opening the search goes on to the screen without a file.
      unit = -1;
    }
  }
  const float n_sig = Tabrix_Settings::settings.SEARCH_I_sig;
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  Sums sums;
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    const float F2 = s.F2(i), sig = s.sig_F2(i);
    bool take = false;
    if (which == 2) {
      // Compares F2 with n_sig * sig instead of dividing, so a zero sigma needs no special case
      // and leaves just the floor of 0.01. With n_sig 3 and sigma 5 the limit is 15: F2 = 14.9 is
      // passed over, 15 is taken.
      take = F2 >= 0.01f && F2 >= n_sig * sig;
    } else if (which == 1) {
      // Zero counts as negative here, and sigma plays no part.
      take = F2 <= 0.f;
    } else {
      // The group was checked on entry for this mode. With o.all a systematically absent
      // reflection is taken whatever its intensity; without it F2 must also pass the limits of the
      // positive search.
      take = RU::Reflection_Absent(V3<int>{s.h(i), s.k(i), s.l(i)}, *g) &&
             (o.all || (F2 > 0.f && F2 >= n_sig * sig && F2 >= 0.01f));
    }
    if (!take) continue;
    // Screen listing and file are independent options; the sums grow with neither of them set, so
    // the summary still appears.
    if (o.out) {
      write_info(vx::rt::sformat("(1x,2i8,2x,3i4,2f8.2)", sums.count + 1, i, s.h(i), s.k(i), s.l(i), F2, sig));
    }
    if (unit > 0) {
      (void)vx::rt::write(unit, "(3i4,2f8.2,i4,6f8.5)", s.h(i), s.k(i), s.l(i), F2, sig, s.code(i), s.cos_dir(i, 1),
                          s.cos_dir(i, 2), s.cos_dir(i, 3), s.cos_dir(i, 4), s.cos_dir(i, 5), s.cos_dir(i, 6));
    }
    sums.add(F2, sig);
  }
  // Called on both ways out after the loop, also when nothing matched, so an opened unit is
  // committed in either case. The report flag just controls the line that announces the file.
  const auto close_file = [&](bool report) {
    if (unit <= 0) return;
    // The file takes its name only whole.
    if (const vx::rt::IoStatus st = Staged_Output::Commit(unit, file); !st.ok()) {
      framed(std::string("   >>> Error writing the ").append(file).append(" file (").append(Staged_Output::Cause(st)).append(") <<<"));
      Tabrix_Screen::refuse_path();
      return;
    }
    if (!report) return;
    write_info("");
    write_info(std::string("  > The ").append(vx::rt::trim(file)).append(" file has been created."));
    write_info("");
  };
  if (sums.count == 0) {
    framed("  >> No reflection founded !");
    close_file(false);
    return;
  }
  sums.fill();
  write_info("");
  if (which == 2) {
    write_info(vx::rt::sformat("(a,i8)", "   . Number of positive intensity reflections: ", sums.count));
    write_info(vx::rt::sformat("(a,f4.0)", "     Criteria: F2/sig > ", n_sig));
  } else if (which == 1) {
    write_info(vx::rt::sformat("(a,i8)", "   . Number of negative intensity reflections: ", sums.count));
  } else {
    write_info(vx::rt::sformat("(a,i8)", "   . Total number of reflections:             ", Tabrix_Data_Stores::Fill_Writes::n_ref));
    write_info(vx::rt::sformat("(a,i8)", "   . Number of authorized reflections:        ", Tabrix_Data_Stores::Fill_Writes::n_ref - sums.count));
    write_info(vx::rt::sformat("(a,i8)", "   . Number of systematic absence violations: ", sums.count));
    if (o.all) {
      write_info("     Criteria: no");
    } else {
      write_info("     Criterias: . F2 > 0.");
      write_info(vx::rt::sformat("(a,f4.0)", "                . F2/sig > ", n_sig));
    }
  }
  sums.write_means();
  close_file(true);
}

}  // namespace Tabrix_Reflection_Searches
