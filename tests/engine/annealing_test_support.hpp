// The fixtures of the global-search tests: the search module's own store, a repeatable stream of uniform deviates,
// and a search job (control file and integrated intensities) read and set up in the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "rt/text.hpp"
#include "run_data_test_access.hpp"
#include "sxtal_test_support.hpp"
#include "test_access.hpp"

namespace annealing_test {

inline auto& sa_values() { return Vardex_Test_Access::values<Vardex_Annealing::Annealing_Store>(); }

// A stream of uniform deviates that repeats: the same numbers in every run.
inline std::function<float()> fixed_stream(unsigned seed) {
  return [state = seed]() mutable {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
}

// Runs the whole search job `code` in the current folder: the control text given and the intensity fixture named
// (below the engine's data folder), the search module's variables cleared first.
inline engine_test::Main_Result run_search_job(const std::string& code, const std::string& pcr_text,
                                               const std::string& intensities) {
  Vardex_Annealing::Reset_Annealing_Variables();
  engine_test::write_file(code + ".pcr", pcr_text);
  engine_test::write_file(code + ".int", engine_test::read_text(engine_test::Data_Dir + intensities));
  return engine_test::run_main_program({code});
}

// The first `count` numbers after `marker` on the first of `lines` that starts with `label`; empty when no line does.
inline std::vector<double> numbers_after(const std::vector<std::string>& lines, const std::string& label,
                                         const std::string& marker, int count) {
  const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
  if (at == lines.end()) return {};
  const std::size_t from = at->find(marker);
  std::istringstream in(from == std::string::npos ? std::string() : at->substr(from + marker.size()));
  std::vector<double> v(static_cast<std::size_t>(count), 0.0);
  for (double& x : v) in >> x;
  return v;
}

// The control file `pcr` with its atoms, from its first line that starts with `head` up to the phase's closing rule,
// replaced by the fragment's lines from its own first such line on: a job that reads the fragment as its model. Empty
// when either has no such line or the control file no rule after it.
inline std::string with_fragment_atoms(const std::vector<std::string>& pcr, const std::vector<std::string>& fragment,
                                       const std::string& head) {
  const auto starts = [&head](const std::string& l) { return l.rfind(head, 0) == 0; };
  const auto first = std::find_if(pcr.begin(), pcr.end(), starts);
  const auto last = std::find_if(first, pcr.end(), [](const std::string& l) { return l.rfind("!------->", 0) == 0; });
  const auto from = std::find_if(fragment.begin(), fragment.end(), starts);
  if (last == pcr.end() || from == fragment.end()) return {};
  std::string text;
  for (auto l = pcr.begin(); l != first; ++l) text += *l + "\n";
  for (auto l = from; l != fragment.end(); ++l) text += *l + "\n";
  for (auto l = last; l != pcr.end(); ++l) text += *l + "\n";
  return text;
}

// The one harmonic set of the fixtures with SASH atoms, as read back from a fragment: "klj", two terms (l 6 and 2)
// and its matrix.
inline void expect_the_fixtures_harmonic_set() {
  ASSERT_EQ(Vardex_Run_Data::Run.N_SASH, 1);
  EXPECT_EQ(Vardex_Run_Data::SASH(1).Type.trimmed(), "klj");
  EXPECT_EQ(Vardex_Run_Data::SASH(1).N_Terms, 2);
  EXPECT_EQ(Vardex_Run_Data::SASH(1).Terms(1, 2), 6);
  EXPECT_EQ(Vardex_Run_Data::SASH(1).Terms(2, 2), 2);
  EXPECT_FLOAT_EQ(Vardex_Run_Data::SASH(1).Matrix(3, 2), 0.6f);
}

// The job `code` made of a fixture control file and intensity set (paths below the engine's data folder), read and
// set up in a folder of the test's own, with the search module's variables cleared on both sides.
class Search_Job_Test : public ::testing::Test {
 protected:
  Search_Job_Test(std::string folder_prefix, std::string code, std::string pcr, std::string intensities)
      : folder{folder_prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())},
        code_(std::move(code)), pcr_(std::move(pcr)), intensities_(std::move(intensities)) {}
  void SetUp() override {
    Vardex_Annealing::Reset_Annealing_Variables();
    engine_test::write_file(code_ + ".pcr", engine_test::read_text(engine_test::Data_Dir + pcr_));
    engine_test::write_file(code_ + ".int", engine_test::read_text(engine_test::Data_Dir + intensities_));
    ASSERT_EQ(engine_test::read_and_set_up_job(code_), 0);
  }
  void TearDown() override {
    engine_test::close_job();
    Vardex_Annealing::Reset_Annealing_Variables();
  }
  // Phase 1 of pattern 1 prepared for a search (InitConf 1: from the control file's values).
  static Vardex_Annealing::Annealed_Phase prepared(int init_conf = 1) {
    Vardex_Run_Data::Test_Writes::Run.InitConf = init_conf;
    Vardex_Annealing::Annealed_Phase a;
    Vardex_Annealing::Prepare_Annealed_Phase(1, 1, Vardex_Run_Data::Run.Nre, a);
    return a;
  }
  // The cost of the phase's current configuration over its reflections r_lo to the last.
  static float cost(const Vardex_Annealing::Annealed_Phase& a, int r_lo, float s_obs) {
    float c = -1.0f;
    Vardex_Annealing::Simann_Cost(1, 1, a.Offset, a.Last, r_lo, s_obs, c);
    return c;
  }
  engine_test::Scratch_Folder folder;

 private:
  std::string code_, pcr_, intensities_;
};

// A site of a structure found by a search, or of the generator's: its element and fractional coordinates.
struct Site {
  std::string element;
  double x, y, z;
};

// The generator's anglesite as sites by element, written as the atoms' types are ("PB", "S", "O").
inline std::vector<Site> anglesite_sites() {
  std::vector<Site> sites;
  for (const auto& [label, t] : sxtal_test::Anglesite)
    sites.push_back({label[0] == 'O' ? std::string("O") : vx::rt::upper(label), t.x, t.y, t.z});
  return sites;
}

// Every found site within the tolerance of a true site of its element, under the operators of P n m a and one of
// its origins (half translations along each axis, with and without the inversion); each true site taken once, so
// sites of one element may trade places.
inline bool pnma_sites_match(const std::vector<Site>& found, const std::vector<Site>& truth, double tolerance) {
  if (found.size() != truth.size()) return false;
  const double ops[8][3][2] = {{{1, 0}, {1, 0}, {1, 0}},     {{-1, 0.5}, {-1, 0}, {1, 0.5}},
                               {{-1, 0}, {1, 0.5}, {-1, 0}}, {{1, 0.5}, {-1, 0.5}, {-1, 0.5}},
                               {{-1, 0}, {-1, 0}, {-1, 0}},  {{1, 0.5}, {1, 0}, {-1, 0.5}},
                               {{1, 0}, {-1, 0.5}, {1, 0}},  {{-1, 0.5}, {1, 0.5}, {1, 0.5}}};
  auto dist = [](double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 1.0);
    return std::min(d, 1.0 - d);
  };
  auto images_meet = [&](double px, double py, double pz, const Site& t) {
    for (const auto& op : ops) {
      const double x = op[0][0] * px + op[0][1], y = op[1][0] * py + op[1][1], z = op[2][0] * pz + op[2][1];
      if (dist(x, t.x) < tolerance && dist(y, t.y) < tolerance && dist(z, t.z) < tolerance) return true;
    }
    return false;
  };
  for (int shift = 0; shift < 16; ++shift) {
    const int ox = shift & 1, oy = (shift >> 1) & 1, oz = (shift >> 2) & 1, inv = (shift >> 3) & 1;
    const double sign = inv ? -1.0 : 1.0;
    std::vector<bool> taken(truth.size(), false);
    bool all = true;
    for (const Site& f : found) {
      const double px = sign * f.x + 0.5 * ox, py = sign * f.y + 0.5 * oy, pz = sign * f.z + 0.5 * oz;
      bool one = false;
      for (size_t k = 0; k < truth.size() && !one; ++k)
        if (!taken[k] && truth[k].element == f.element && images_meet(px, py, pz, truth[k])) one = taken[k] = true;
      all = all && one;
    }
    if (all) return true;
  }
  return false;
}

}  // namespace annealing_test
