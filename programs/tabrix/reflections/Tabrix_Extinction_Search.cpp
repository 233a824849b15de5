// Tests every reflection condition on the data, so the space group can be chosen from the absences.
#include "reflections/Tabrix_Extinction_Search.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Staged_Output.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Searches.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

struct Tabrix_Extinction_Search::Extinction_Search_Access {
  static constexpr Extinction_Search_Variables& Values = Extinction_Search_Store::Values;
};

namespace {
// The counters behind this name are shared: search_HKl_exti fills them, write_HKL_exti turns them
// into means, and search_HKL_list reuses the odd ones for its own totals.
auto& V = Tabrix_Extinction_Search::Extinction_Search_Access::Values;
}  // namespace

namespace Tabrix_Extinction_Search {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
namespace RL = Tabrix_Reflection_Links;
namespace SR = Tabrix_Search_Requests;

// Comparing with 0 also works for negative indices: -3 % 2 is -1 in C++, so a test for 1 would
// miss odd negative values.
bool even(int x) { return x % 2 == 0; }
bool four(int x) { return x % 4 == 0; }

// Numbers start at 1. An empty first entry is taken as a table not yet filled, and filling it is
// left to the first call.
const std::string& rule_text(int n) {
  if (Tabrix_Reference_Tables::HKL_rules_table[0].empty()) Tabrix_Reference_Tables::set_HKL_rules_table();
  return Tabrix_Reference_Tables::HKL_rules_table[static_cast<std::size_t>(n - 1)];
}

std::string padded(const std::string& text) { return vx::rt::fit(text, 32); }

// A reflection line of the list and suppression files.
void write_reflection(int unit, int i) {
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  std::string line;
  // With direction cosines in the store, the six values follow the code on the same line;
  // otherwise the line ends at the code.
  if (Tabrix_Data_Stores::Fill_Writes::HKL_file_state.dir_cos) {
    line = vx::rt::sformat("(3i4,2f8.2,i4,6f8.5)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i),
                           s.cos_dir(i, 1), s.cos_dir(i, 2), s.cos_dir(i, 3), s.cos_dir(i, 4), s.cos_dir(i, 5),
                           s.cos_dir(i, 6));
  } else {
    line = vx::rt::sformat("(3i4,2f8.2,i4)", s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i), s.code(i));
  }
  (void)vx::rt::write_line(unit, vx::rt::trim(line));
}

// Returns a unit above 0, or -1 when the name is empty or the file cannot be opened. Callers test
// only for a positive unit, so a failed file is left out while the search itself goes on.
int open_output(const std::string& name) {
  if (name.empty()) return -1;
  const int unit = vx::rt::free_unit();
  // Running out of units is given a status of its own, so both kinds of failure pass through the
  // same message.
  if (const vx::rt::IoStatus st = unit > 0 ? Staged_Output::Open(unit, name) : vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"};
      !st.ok()) {
    framed(std::string("   >>> Error opening the ").append(name).append(" file (").append(Staged_Output::Cause(st)).append(") <<<"));
    Tabrix_Screen::refuse_path();
    return -1;
  }
  return unit;
}

// The file takes its name only whole.
void close_output(int unit, const std::string& name, bool report) {
  // Lets the caller close both outputs without asking which of them was opened.
  if (unit <= 0) return;
  if (const vx::rt::IoStatus st = Staged_Output::Commit(unit, name); !st.ok()) {
    framed(std::string("   >>> Error writing the ").append(name).append(" file (").append(Staged_Output::Cause(st)).append(") <<<"));
    Tabrix_Screen::refuse_path();
    return;
  }
  if (report) framed(std::string("  > The ").append(vx::rt::trim(name)).append(" file has been created."));
}

}  // namespace

// The return value says whether the reflection belongs to the class that rule n concerns, and ev
// whether its indices meet the condition. For n = 6, 0 1 3 belongs with ev true (1 + 3 is even), 0
// 1 2 belongs with ev false, and 1 1 3 does not belong. ev may be set even when the answer is
// false, so the return value has to be tested first.
bool taken_by_rule(int n, int h, int k, int l, bool& ev, int sign) {
  ev = false;
  switch (n) {
    case 1: ev = even(h); return h != 0 && k == 0 && l == 0;
    case 2: ev = even(k); return h == 0 && k != 0 && l == 0;
    case 3: ev = even(l); return h == 0 && k == 0 && l != 0;
    case 4: ev = even(k); return h == 0 && k != 0 && l != 0;
    case 5: ev = even(l); return h == 0 && k != 0 && l != 0;
    case 6: ev = even(k + l); return h == 0 && k != 0 && l != 0;
    case 7: ev = even(h); return h != 0 && k == 0 && l != 0;
    case 8: ev = even(l); return h != 0 && k == 0 && l != 0;
    case 9: ev = even(h + l); return h != 0 && k == 0 && l != 0;
    case 10: ev = even(h); return h != 0 && k != 0 && l == 0;
    case 11: ev = even(k); return h != 0 && k != 0 && l == 0;
    case 12: ev = even(h + k); return h != 0 && k != 0 && l == 0;
    // In this rule and the next two, the equal indices may both be zero: 0 0 3 is taken here as
    // well, with h + l odd.
    case 13: ev = even(h + l); return h == k && l != 0;
    case 14: ev = even(k + h); return k == l && h != 0;
    case 15: ev = even(h + k); return h == l && k != 0;
    // Rules 16 to 18 leave the third index free, so h = 0 and h = 5 are both taken here.
    case 16: ev = even(k + l); return k != 0 && l != 0;
    case 17: ev = even(h + l); return h != 0 && l != 0;
    case 18: ev = even(h + k); return h != 0 && k != 0;
    // All even or all odd: 2 2 4 and 1 1 3 meet it, 1 1 2 does not.
    case 19: ev = (even(h) && even(k) && even(l)) || (!even(h) && !even(k) && !even(l)); return h != 0 && k != 0 && l != 0;
    case 20: ev = even(h + k + l); return h != 0 && k != 0 && l != 0;
    // From here to 26 the classes of rules 1, 2, 3, 6, 9 and 12 return with divisibility by four.
    // 6 0 0 meets rule 1 but not this one.
    case 21: ev = four(h); return h != 0 && k == 0 && l == 0;
    case 22: ev = four(k); return h == 0 && k != 0 && l == 0;
    case 23: ev = four(l); return h == 0 && k == 0 && l != 0;
    case 24: ev = four(k + l); return h == 0 && k != 0 && l != 0;
    case 25: ev = four(h + l); return h != 0 && k == 0 && l != 0;
    case 26: ev = four(h + k); return h != 0 && k != 0 && l == 0;
    // Joins three zones in one test, 0 k l, h 0 l and h -h l; a reflection lying in several of
    // them is still counted once.
    case 27: ev = even(l); return h == 0 || k == 0 || k == -h;
    case 28: ev = even(h); return true;
    case 29: ev = even(k); return true;
    case 30: ev = even(l); return true;
    case 31: case 32: case 33: {
      // Picks the two indices to test: h and k for 31, h and l for 32, k and l for 33. A positive
      // sign asks for both odd, a negative one for both even. Under rule 31, 1 3 2 gives ev true
      // and 1 2 2 gives false; all reflections belong to the class.
      const int a = n == 33 ? k : h, b = n == 31 ? k : l;
      ev = sign > 0 ? (!even(a) && !even(b)) : (even(a) && even(b));
      return true;
    }
    default: return false;
  }
}

// One pass over the store for one signed rule. It leaves counts and sums in the shared statistics
// and a mark of 1 on each selected reflection, which search_HKL_list reads afterwards.
void search_HKl_exti(int rule) {
  Tabrix_Debug::trace_routine("search_HKl_exti");
  Exti_Statistics& t = V.exti_statistics;
  t.n_even = t.n_odd = 0;
  t.sum_even = t.sum_odd = 0.f;
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // Marks and counters are cleared before the range check, so a rule out of range leaves an empty
  // result and not that of the previous call.
  for (int i = 1; i <= s.HKL_search_ok.size(); ++i) s.HKL_search_ok(i) = 0;
  const int n = std::abs(rule);
  if (n < 1 || n > 33) return;
  const bool all = SR::search_requests.parameters.all_reflections;
  const float n_sig = Tabrix_Settings::settings.SEARCH_I_sig;
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    const float F2 = s.F2(i);
    // With n_sig = 3 and a sigma of 2, an F2 of 6.0 is kept and 5.9 is passed over. A reflection
    // passed over here stays unmarked, just like one outside the class.
    if (!all && !(F2 >= 0.01f && F2 >= n_sig * s.sig_F2(i))) continue;
    bool ev = false;
    if (!taken_by_rule(n, s.h(i), s.k(i), s.l(i), ev, rule)) continue;
    if (ev) {
      ++t.n_even;
      t.sum_even += F2;
    } else {
      ++t.n_odd;
      t.sum_odd += F2;
    }
    // Up to rule 30 a positive number marks the reflections that break the condition and a
    // negative one those that meet it: rule 1 marks 3 0 0, rule -1 marks 4 0 0. From 31 on, ev
    // already contains the sign.
    const bool mark = n >= 31 ? ev : (rule > 0 ? !ev : ev);
    if (mark) s.HKL_search_ok(i) = 1;
  }
}

// Must follow search_HKl_exti for the same rule, whose counts and sums it uses. Each branch prints
// only the means it has just calculated, since the other fields may still hold those of an earlier
// rule.
void write_HKL_exti(int n) {
  Exti_Statistics& t = V.exti_statistics;
  const std::string text = padded(rule_text(n));
  const int E = t.n_even, O = t.n_odd;
  std::string line;
  if (E > 0) {
    t.mean_even = t.sum_even / static_cast<float>(E);
    if (O > 0) {
      t.mean_odd = t.sum_odd / static_cast<float>(O);
      t.ratio = t.mean_odd / t.mean_even;
      // A small ratio means that the reflections the condition forbids are weak, which speaks for
      // the condition. Means of 0.5 and 50 give 0.010, which is marked under a threshold of 0.03.
      const char* mark = t.ratio < SR::search_requests.parameters.exti_threshold ? "   <<<" : "";
      line = vx::rt::sformat("(1x,i2,a,2i8,2f12.2,8x,f10.3,a)", n, text, E + O, O, t.mean_odd, t.mean_even, t.ratio, mark);
    } else {
      // With no forbidden reflection measured there is nothing to test the condition on, so
      // question marks stand in place of a ratio.
      line = vx::rt::sformat("(1x,i2,a,2i8,12x,f12.2,18x,a)", n, text, E, 0, t.mean_even, "   ???");
    }
  } else if (O > 0) {
    t.mean_odd = t.sum_odd / static_cast<float>(O);
    line = vx::rt::sformat("(1x,i2,a,2i8,f12.2)", n, text, O, O, t.mean_odd);
  } else {
    line = vx::rt::sformat("(1x,i2,a,i8)", n, text, 0);
  }
  write_info(vx::rt::trim(line));
}

void search_exti() {
  Tabrix_Debug::trace_routine("search_exti");
  if (!RL::reflection_file_read()) {
    framed("  !! FILE keyword mandatory for the search extinctions procedure !!");
    return;
  }
  write_info("");
  write_info("  ... Search extinction rules: ");
  if (!SR::search_requests.parameters.all_reflections) {
    write_info(vx::rt::sformat("(a,f4.0)", "       . criteria for I/sig  :          ", Tabrix_Settings::settings.SEARCH_I_sig));
    write_info(vx::rt::sformat("(a,f7.3)", "       . criteria for <I_odd>/<I_even>: ",
                               SR::search_requests.parameters.exti_threshold));
  }
  write_info(" ");
  write_info("");
  write_info(std::string(38, ' ').append("all   odd     <I_odd>    <I_even>  <I_odd>/<I_even>"));
  write_info("");
  // Only positive rules are tabulated. Each one scans the store again and overwrites the marks, so
  // those of rule 33 are left at the end.
  for (int n = 1; n <= 33; ++n) {
    search_HKl_exti(n);
    Tabrix_Debug::trace_routine("write_HKL_exti");
    write_HKL_exti(n);
    if (n == 3 || n == 6 || n == 9 || n == 12 || n == 15 || n == 20 || n == 23 || n == 26 || n == 27 || n == 30) {
      write_info("");
    }
  }
}

// Marks the reflections of one rule, then walks the store once to list them, write them out and
// total them. Marked reflections go to the list file and unmarked ones to the suppression file, as
// far as these were requested.
void search_HKL_list() {
  Tabrix_Debug::trace_routine("search_HKL_list");
  if (!RL::reflection_file_read()) {
    framed("  !! FILE keyword mandatory for the search extinctions procedure !!");
    return;
  }
  const SR::Extinction_Rule_Request& r = SR::search_requests.rule;
  const int rule = r.rule;
  if (rule == 0 || std::abs(rule) > 33) return;
  // Texts for the negative rules follow the 33 positive ones in the table: rule -2 takes entry 35.
  const std::string title = vx::rt::trim(rule_text(rule > 0 ? rule : 33 + std::abs(rule)));
  write_info("");
  write_info(std::string("  ... Search for reflections: ").append(title));
  write_info("");
  search_HKl_exti(rule);
  const std::string& list_name = SR::search_requests.hkl_output_file_name;
  const std::string& suppress_name = SR::search_requests.hkl_suppress_file_name;
  const int list_unit = r.write ? open_output(list_name) : -1;
  const int suppress_unit = r.suppress ? open_output(suppress_name) : -1;
  const Tabrix_Request_Keywords::Output_Step& step = Tabrix_Request_Keywords::requests.hkl_output_step;
  // Held at 1 or more, because it divides the running count below. A step of 10 prints the 10th,
  // 20th and later tenth matches, while files and totals still take in all of them.
  const int every = step.given ? std::max(1, step.n) : 1;
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  Exti_Statistics& t = V.exti_statistics;
  int c = 0;
  float S1 = 0.f, S2 = 0.f;
  bool zero_sigma = false;
  // Summed afresh over the marked reflections, whatever the sign of the rule. Together with n_odd
  // below, it then describes the list and no longer the odd half of the split.
  t.sum_odd = 0.f;
  for (int i = 1; i <= Tabrix_Data_Stores::Fill_Writes::n_ref; ++i) {
    if (s.HKL_search_ok(i) != 0) {
      ++c;
      if (r.out && c % every == 0) {
        write_info(vx::rt::sformat("(i8,1x,i8,2x,3i4,2f8.2)", c, i, s.h(i), s.k(i), s.l(i), s.F2(i), s.sig_F2(i)));
      }
      if (list_unit > 0) write_reflection(list_unit, i);
      t.sum_odd += s.F2(i);
      // A zero sigma cannot be divided by. The reflection still counts in the sum of F2, but a
      // single one is enough to have both sigma means reported as unavailable.
      if (s.sig_F2(i) == 0.f) {
        zero_sigma = true;
      } else {
        // The weights add up so that the mean sigma is sqrt(1/S1): two reflections with sigma 2
        // give S1 = 0.5 and a mean of 1.41. S2 collects the F2/sigma ratios for a plain average.
        S1 += 1.f / (s.sig_F2(i) * s.sig_F2(i));
        S2 += s.F2(i) / s.sig_F2(i);
      }
    } else if (suppress_unit > 0) {
      write_reflection(suppress_unit, i);
    }
  }
  t.n_odd = c;
  const RL::Search_Statistics& st = RL::search_statistics;
  bool rint = false;
  if (c > 0) {
    RL::set_mean_F2(t.sum_odd / static_cast<float>(c));
    if (!zero_sigma) RL::set_sigma_means(std::sqrt(1.f / S1), S2 / static_cast<float>(c));
    // Agreement needs at least two reflections. The result tells value_line below whether there is
    // an Rint to print or only the reason for its absence.
    if (c > 1) rint = Tabrix_Reflection_Searches::calcul_Rint();
  }
  write_info("");
  write_info(std::string("  >>>> reflections : ").append(title));
  write_info("");
  if (SR::search_requests.parameters.all_reflections) {
    write_info("    Criteria: no");
  } else {
    write_info("    Criterias: . F2 > 0.");
    write_info(vx::rt::sformat("(a,f4.0)", "               . F2/sig > ", Tabrix_Settings::settings.SEARCH_I_sig));
  }
  write_info(vx::rt::sformat("(a,i8)", "         . number of reflections: ", c));
  if (c > 0) {
    namespace RS = Tabrix_Reflection_Searches;
    if (c > 1) {
      write_info("");
      write_info(RS::value_line("         . Rint     = ", RL::Rint_value, rint, "zero sum of F2"));
    }
    write_info(RS::value_line("         . <F2>     = ", st.mean_F2, true, ""));
    write_info(RS::value_line("         . <sig>    = ", st.sig_mean, !zero_sigma, "zero sigma"));
    write_info(RS::value_line("         . <F2/sig> = ", st.F2_sig_mean, !zero_sigma, "zero sigma"));
    write_info("");
  }
  // Both files are completed even when nothing was found, but their creation is announced only if
  // at least one reflection was marked.
  close_output(list_unit, list_name, c > 0);
  close_output(suppress_unit, suppress_name, c > 0);
}

}  // namespace Tabrix_Extinction_Search
