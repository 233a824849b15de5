// Summarises the strength of the data, to judge a measurement before using it.
#include "reflections/Tabrix_Reflection_Statistics.hpp"

#include <array>
#include <cmath>
#include <string>

#include "rt/io.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
// These refer to the live store, so the statistics always describe its present content and order.
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Statistics {

namespace {

using Tabrix_Screen::write_info;

// Hands the store out as const, so the routines below can read reflections but not change them.
const Tabrix_Data_Stores::HKL_Arrays& store() { return Tabrix_Data_Stores::Fill_Writes::HKL_arrays; }
int n_ref() { return Tabrix_Data_Stores::Fill_Writes::n_ref; }

// 100 x count / n_ref; an empty store has no share, written as 0.
float percent(int count) {
  // The product is formed in floating point before dividing, so the share keeps its decimals: 1 of
  // 8 gives 12.5.
  return n_ref() > 0 ? 100.f * static_cast<float>(count) / static_cast<float>(n_ref()) : 0.f;
}

// Running totals for one range of reflections. The extreme starting values of lo and hi are
// replaced by the first F2 added, so they mean something only when count is above 0, and the
// listings skip empty shells for that reason. Only the d_hkl listing fills first_d and last_d.
struct Shell {
  int count = 0;
  float sum = 0.f, lo = 1.0e9f, hi = -1.0e9f, first_d = 0.f, last_d = 0.f;
  void add(float F2) {
    ++count;
    sum += F2;
    if (F2 < lo) lo = F2;
    if (F2 > hi) hi = F2;
  }
  float mean() const { return count > 0 ? sum / static_cast<float>(count) : 0.f; }
};

void trace_3(const char* name) {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, name);
}

}  // namespace

// Makes two independent classifications of the same reflections, first by F2/sig and then by F2
// relative to the largest F2. Each reflection adds to exactly one class in each, so the counts of
// either table sum to n_ref.
void test_ratio_I_sig() {
  Tabrix_Debug::trace_routine("test_ratio_I_sig");
  const auto& s = store();
  const int n = n_ref();
  std::array<int, 8> c{};
  for (int i = 1; i <= n; ++i) {
    // A negative F2 goes to its own class before the quotient is formed, so it is not counted
    // among the weak reflections with F2/sig below 1.
    if (s.F2(i) < 0.f) {
      ++c[7];
      continue;
    }
    const float r = s.F2(i) / s.sig_F2(i);
    static constexpr std::array<float, 6> t = {10.f, 5.f, 4.f, 3.f, 2.f, 1.f};
    std::size_t k = 6;
    // The limits fall, so the first one reached is the highest that applies: a ratio of 4.2 fails
    // 10 and 5 and stops at index 2. A ratio below 1 meets none and keeps class 6. The order of t
    // must match that of lab.
    for (std::size_t j = 0; j < t.size(); ++j) {
      if (r >= t[j]) {
        k = j;
        break;
      }
    }
    ++c[k];
  }
  static constexpr std::array<const char*, 8> lab = {
      "         . F2/sig >= 10.: ", "         . F2/sig >=  5.: ", "         . F2/sig >=  4.: ",
      "         . F2/sig >=  3.: ", "         . F2/sig >=  2.: ", "         . F2/sig >=  1.: ",
      "         . F2/sig  <  1.: ", "         .     F2  <  0.: "};
  write_info("   ---- Statistics on F2/sig: ");
  for (std::size_t j = 0; j < c.size(); ++j) {
    write_info(vx::rt::sformat("(A,I8,A,F7.3,A)", lab[j], c[j], "  (", percent(c[j]), " %)"));
  }
  write_info("");
  // Starting from the first F2 instead of 0 gives the true maximum even when all values are
  // negative; the test on top below then handles that case.
  float top = n > 0 ? s.F2(1) : 0.f;
  for (int i = 2; i <= n; ++i) top = std::max(top, s.F2(i));
  std::array<int, 11> q{};
  for (int i = 1; i <= n; ++i) {
    // With no positive F2 the quotients mean nothing: every reflection goes to the last class.
    const float v = top > 0.f ? s.F2(i) / top : 0.f;
    static constexpr std::array<float, 10> t = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    std::size_t k = 10;
    for (std::size_t j = 0; j < t.size(); ++j) {
      // The comparison is strict, unlike the one for F2/sig. The strongest reflection has v = 1
      // and lands in class 0, v = 0.35 lands in class 6, and v = 0 or below passes no limit and
      // stays in class 10.
      if (v > t[j]) {
        k = j;
        break;
      }
    }
    ++q[k];
  }
  static constexpr std::array<const char*, 11> qlab = {
      "         . 1.0 >=  F2/F2_max > 0.9: ", "         . 0.9 >=  F2/F2_max > 0.8: ",
      "         . 0.8 >=  F2/F2_max > 0.7: ", "         . 0.7 >=  F2/F2_max > 0.6: ",
      "         . 0.6 >=  F2/F2_max > 0.5: ", "         . 0.5 >=  F2/F2_max > 0.4: ",
      "         . 0.4 >=  F2/F2_max > 0.3: ", "         . 0.3 >=  F2/F2_max > 0.2: ",
      "         . 0.2 >=  F2/F2_max > 0.1: ", "         . 0.1 >=  F2/F2_max > 0.0: ",
      "         . 0.0 <=  F2/F2_max      : "};
  write_info("   ---- Statistics on F2/F2_max: ");
  for (std::size_t j = 0; j < q.size(); ++j) {
    write_info(vx::rt::sformat("(A,I8,A,F7.3,A)", qlab[j], q[j], " (", percent(q[j]), " %)"));
  }
  write_info("");
  static constexpr std::array<const char*, 10> clab = {
      "         . F2/F2_max > 0.9: ", "         . F2/F2_max > 0.8: ", "         . F2/F2_max > 0.7: ",
      "         . F2/F2_max > 0.6: ", "         . F2/F2_max > 0.5: ", "         . F2/F2_max > 0.4: ",
      "         . F2/F2_max > 0.3: ", "         . F2/F2_max > 0.2: ", "         . F2/F2_max > 0.1: ",
      "         . F2/F2_max > 0.0: "};
  int cumulative = 0;
  for (std::size_t j = 0; j < clab.size(); ++j) {
    // Adds up the integer counts and converts to a share only for printing, so rounding does not
    // build up. Counts of 2, 3 and 5 out of 20 print as 10, 25 and 50 %. Class 10 stays out of the
    // sum and has its own line.
    cumulative += q[j];
    write_info(vx::rt::sformat("(A,F7.3,A)", clab[j], percent(cumulative), " %"));
  }
  write_info(vx::rt::sformat("(A,F7.3,A)", "         . F2/F2_max < 0.0: ", percent(q[10]), " %"));
  write_info("");
}

// Sorts reflections into fifteen shells of width 0.1 by value, so the store may be in any order.
void stat_repartition_sintheta_lambda() {
  Tabrix_Debug::trace_routine("stat_repartition_sintheta_lambda");
  const auto& s = store();
  std::array<Shell, 15> sh{};
  trace_3("statistic_shell_stl");
  for (int i = 1; i <= n_ref(); ++i) {
    const float x = s.sinTheta_lambda(i);
    for (int k = 1; k <= 15; ++k) {
      // The lower limit belongs to the shell and the upper one to the next. Both come from the
      // same quotient, so neighbouring shells meet without gap or overlap: 0.25 goes to k = 3,
      // from 0.2 to 0.3. A value of 1.5 or more enters no shell, though the percentages still
      // divide by n_ref.
      if (x >= static_cast<float>(k - 1) / 10.f && x < static_cast<float>(k) / 10.f) {
        sh[static_cast<std::size_t>(k - 1)].add(s.F2(i));
        break;
      }
    }
  }
  write_info("");
  write_info("   ---- Number of reflections in sintheta/lambda ranges:");
  write_info("");
  write_info("  sinTheta/lambda range       reflections            <F2>        F2_min        F2_max");
  for (int k = 1; k <= 15; ++k) {
    const Shell& x = sh[static_cast<std::size_t>(k - 1)];
    // An empty shell would print the starting values of lo and hi as if they were data.
    if (x.count == 0) continue;
    const std::string label =
        vx::rt::sformat("(8X,F4.1,A,F4.1)", static_cast<float>(k - 1) / 10.f, " -- ", static_cast<float>(k) / 10.f);
    write_info(vx::rt::sformat("(A,3X,I8,A,F7.3,A,3(5X,F9.2))", label, x.count, " (", percent(x.count), " %)",
                               x.mean(), x.lo, x.hi));
  }
  write_info("");
}

void stat_repartition_theta() {
  Tabrix_Debug::trace_routine("stat_repartition_theta");
  const auto& s = store();
  // Upper limits of the first eleven ranges: steps of 5 degrees up to 50, then one of 10. The
  // twelfth shell has no upper limit and takes 60 degrees and above.
  static constexpr std::array<float, 11> up = {5.f, 10.f, 15.f, 20.f, 25.f, 30.f, 35.f, 40.f, 45.f, 50.f, 60.f};
  std::array<Shell, 12> sh{};
  trace_3("statistic_shell_theta");
  for (int i = 1; i <= n_ref(); ++i) {
    const float t = s.Theta_hkl(i);
    std::size_t k = 11;
    for (std::size_t j = 0; j < up.size(); ++j) {
      // The limit itself belongs to the next range, so a theta of exactly 50 goes to the range
      // from 50 to 60.
      if (t < up[j]) {
        k = j;
        break;
      }
    }
    sh[k].add(s.F2(i));
  }
  write_info("");
  write_info("   ---- Number of reflections in theta ranges:");
  write_info("");
  write_info("        theta range        reflections           <F2>        F2_min        F2_max");
  for (std::size_t k = 0; k < sh.size(); ++k) {
    if (sh[k].count == 0) continue;
    // The first and last ranges need their own text, because up has no entry before index 0 and
    // none at index 11.
    const std::string label = k == 11 ? vx::rt::sformat("(8X,F5.2,A)", 60.f, " --      ")
                                      : vx::rt::sformat("(8X,F5.2,A,F5.2)", k == 0 ? 0.f : up[k - 1], " -- ", up[k]);
    write_info(vx::rt::sformat("(A,3X,I8,6X,3(5X,F9.2))", label, sh[k].count, sh[k].mean(), sh[k].lo, sh[k].hi));
  }
  write_info("");
}

// Divides the reflections by their position in the store, not by their d value, into ten groups of
// nearly equal size. The printed limits describe real d ranges only if the store has been sorted
// on d_hkl, or on a quantity that follows it, beforehand.
void stat_repartition_d_hkl() {
  Tabrix_Debug::trace_routine("stat_repartition_d_hkl");
  const auto& s = store();
  const int n = n_ref();
  std::array<Shell, 10> sh{};
  for (int j = 1; j <= n; ++j) {
    trace_3("statistic_d_shell");
    std::size_t k = 9;
    for (std::size_t m = 0; m < 9; ++m) {
      // Position j belongs to the first tenth of n that reaches it. With n = 25 the first limits
      // are 2.5 and 5, so entries 1 and 2 form the first group and 3 to 5 the second. With fewer
      // than ten reflections some groups stay empty and are not listed.
      if (static_cast<float>(j) <= static_cast<float>(m + 1) / 10.f * static_cast<float>(n)) {
        k = m;
        break;
      }
    }
    // Has to come before add, which raises the count that marks the first entry of the group.
    // last_d is overwritten each time and ends as the d of the group's last entry.
    if (sh[k].count == 0) sh[k].first_d = s.d_hkl(j);
    sh[k].last_d = s.d_hkl(j);
    sh[k].add(s.F2(j));
  }
  write_info("");
  write_info("   ---- Number of reflections in d_hkl ranges:");
  write_info("");
  write_info("        d_hkl range        reflections           <F2>        F2_min        F2_max");
  for (const Shell& x : sh) {
    if (x.count == 0) continue;
    const std::string label = vx::rt::sformat("(8X,F5.2,A,F5.2)", x.first_d, " -- ", x.last_d);
    write_info(vx::rt::sformat("(A,3X,I8,6X,3(5X,F9.2))", label, x.count, x.mean(), x.lo, x.hi));
  }
  write_info("");
}

}  // namespace Tabrix_Reflection_Statistics
