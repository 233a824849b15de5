// Reflection files (Irf 1, 2 and 3) of rigid-body, conical, symmetry-mode and modulated phases: each phase's own
// generated list, written as a file, refines as the generated job does (F 1 and partial factors 0 change nothing);
// partial factors that are not 0 change the pattern of every kind but the purely magnetic conical model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::run_cycles;

struct Kind_Case {
  const char* name;
  std::string pcr;        // the control file
  std::string data;       // its data file
  std::string data_name;  // the name the control file gives it (empty: the job's own)
  int phase;
  bool adds_partials;  // whether the phase's kernel adds the partial structure factors of the file
  // The control file with the phase's Irf set.
  std::function<std::string(const std::string&, int)> with_irf;
};

// The text with the n-th occurrence of from replaced by to.
std::string replaced_nth(std::string text, const std::string& from, const std::string& to, int n) {
  size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = text.find(from, at == std::string::npos ? 0 : at + 1);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The multi-pattern layout's Irf line of the n-th phase.
std::function<std::string(const std::string&, int)> irf_line(int n) {
  return [n](const std::string& t, int irf) {
    return replaced_nth(t, "   0   7   0   0   0\n", vx::rt::sformat("(i4,a)", irf, "   7   0   0   0") + "\n", n);
  };
}

struct Entry {
  int h, k, l, ivk, mult;
};

// The control file of the job and its data file, under the job's name and the name the control file gives it.
void write_job(const Kind_Case& c, const std::string& text, const std::string& code) {
  engine_test::write_file(code + ".pcr", text);
  fs::copy_file(c.data, code + ".dat", fs::copy_options::overwrite_existing);
  if (!c.data_name.empty()) fs::copy_file(c.data, c.data_name, fs::copy_options::overwrite_existing);
}

// Reads and sets up the job of the working folder; a stop of either fails the test with its last screen line.
void set_up(const std::string& code) {
  int err = 0;
  const auto [line, status] = engine_test::stop_of([&] { err = engine_test::read_and_set_up_job(code); });
  const std::vector<std::string> screen = engine_test::file_lines("setup.txt");
  EXPECT_EQ(status, -1) << line << (screen.empty() ? "" : screen.back());
  EXPECT_EQ(err, 0) << read_text("reader.txt");
}

// The calculated pattern after the cycles of the job set up from the control text.
std::vector<float> refined_pattern(const Kind_Case& c, const std::string& text, const std::string& code) {
  write_job(c, text, code);
  set_up(code);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  std::vector<float> yc;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) yc.push_back(D::YC(i, 1));
  return yc;
}

TEST(Reflection_File_Kinds, FilesOfEachKindRefineAsGenerated) {
  const std::string bench = std::string(VX_TEST_DATA_DIR) + "/../../bench/data/";
  const std::vector<Kind_Case> cases = {
      {"rigid body (Jbt 4)", read_text(Data_Dir + "anglesite_rb.pcr"), bench + "pbso4_bench.dat", "", 1, true,
       [](const std::string& t, int irf) {
         return engine_test::replaced(t, "   4   0   0   0   0    1213.0000",
                                      vx::rt::sformat("(a,i4,a)", "   4", irf, "   0   0   0    1213.0000"));
       }},
      {"conical model (Jbt 5)", read_text(Data_Dir + "cone_m.pcr"), Data_Dir + "cone_m.dat", "cone_m.dat", 2, false, irf_line(2)},
      {"symmetry modes (Jbt 6)", read_text(Data_Dir + "modes/perovskite_modes.pcr"), Data_Dir + "modes/perovskite_modes.dat",
       "perovskite_modes.dat", 1, true, irf_line(1)},
      {"modulated (Jbt 15)", read_text(Data_Dir + "modulated_wave_n.pcr"), Data_Dir + "modulated_wave_n.dat",
       "modulated_wave_n.dat", 1, true, irf_line(1)},
  };
  for (const Kind_Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_test::Scratch_Folder folder("reflection_file_kinds");
    [&] {
      // The generated list of the phase, its vectors and the pattern it refines to.
      write_job(c, c.pcr, "gen");
      set_up("gen");
      const int K = c.phase;
      int first = 0;
      for (int p = 1; p < K; ++p) first += RD::Phase_Pattern(p, 1).N_Refl;
      std::vector<Entry> entries;
      for (int j = first + 1; j <= first + RD::Phase_Pattern(K, 1).N_Refl; ++j) {
        const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
        // One line per reflection: the second wavelength's entries repeat it.
        if (dc.wavelength != 1) continue;
        entries.push_back({dc.h, dc.k, dc.l, D::IHKL(j, 1), D::MLT(j, 1)});
      }
      const int nvk = RD::Phase(K).Nvk;
      std::vector<std::string> vectors;
      for (int v = 1; v <= nvk; ++v) {
        const auto& kv = RD::Restraints(K).Kvec(v).K;
        vectors.push_back(vx::rt::sformat("(i4,3f10.5)", v, kv(1), kv(2), kv(3)));
      }
      const Cycle_Run g = run_cycles();
      engine_test::close_job();
      ASSERT_EQ(g.status, -1) << (g.lines.empty() ? "" : g.lines.back());
      std::vector<float> generated;
      for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) generated.push_back(D::YC(i, 1));
      ASSERT_FALSE(entries.empty());
      const float top = *std::max_element(generated.begin(), generated.end());
      ASSERT_GT(top, 0.0f);

      // Each layout with values that change nothing; then partial factors that the nuclear parts add (a purely
      // magnetic phase has none to add them to).
      struct Layout {
        int irf;
        const char* values;
        bool same;
      };
      const std::vector<Layout> layouts = {
          {1, "", true}, {2, "   1.0000", true}, {3, "   0.0000   0.0000", true}, {3, "   5.0000   2.0000", !c.adds_partials}};
      for (const Layout& o : layouts) {
        const int irf = o.irf;
        SCOPED_TRACE("Irf " + std::to_string(irf) + o.values);
        std::string file = "Reflections of the generated list\n   h   k   l mult\n";
        if (nvk != 0) {
          // The count in columns 32-34.
          std::string count = " => Number of k-vectors:";
          count.resize(31, ' ');
          file += count + vx::rt::sformat("(i3)", nvk) + "\n";
          for (const std::string& v : vectors) file += v + "\n";
        }
        for (const Entry& e : entries) {
          std::string line = nvk != 0 ? vx::rt::sformat("(5i4)", e.h, e.k, e.l, e.ivk, e.mult)
                                      : vx::rt::sformat("(4i4)", e.h, e.k, e.l, e.mult);
          file += line + o.values + "\n";
        }
        const std::string code = "file" + std::to_string(&o - layouts.data() + 1);
        engine_test::write_file(code + std::to_string(K) + ".hkl", file);
        const std::vector<float> read = refined_pattern(c, c.with_irf(c.pcr, irf), code);
        ASSERT_EQ(read.size(), generated.size());
        float worst = 0.0f;
        for (size_t i = 0; i < read.size(); ++i) worst = std::max(worst, std::fabs(read[i] - generated[i]));
        if (o.same)
          EXPECT_LT(worst, 1e-3f * top);
        else
          EXPECT_GT(worst, 1e-2f * top);
      }
    }();
  }
}

}  // namespace
