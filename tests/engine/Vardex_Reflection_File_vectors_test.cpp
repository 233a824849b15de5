// Reflection files of a phase with propagation vectors (h k l ivk mult): the vector block of the file and the
// satellites it lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::run_cycles;

class Reflection_File : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_file_vectors"};
};

// The stop status of the set-up of a job (-1 when it returns) and its last screen line.
std::pair<int, std::string> set_up_stop(const std::string& code) {
  const int status = engine_test::stop_of([&] { engine_test::read_and_set_up_job(code); }).second;
  const std::vector<std::string> lines = engine_test::file_lines("setup.txt");
  return {status, lines.empty() ? std::string() : lines.back()};
}

// The values a refinement of the satellite job moves: the phases' scales and the moment.
std::vector<float> satellite_values() {
  return {RD::Pattern(1).Glb(14), RD::Pattern(1).Glb(15), RD::Phase_Pattern(1, 1).Val(1), RD::Phase_Pattern(2, 1).Val(1),
          RD::Atoms(2).Val(6)};
}

// The magnetic phase of the satellite job with its reflections (h k l ivk mult: satellites h + k) read from a
// file written for its propagation vector (the generated list): the entries inside the range and the refined
// moment of the generated satellites. A file for another count of vectors stops; another vector is only a warning.
TEST_F(Reflection_File, PropagationVectorIndicesReadAsGenerated) {
  const std::string control = read_text(Data_Dir + "satellite_m.pcr");
  engine_test::write_file("satellite_m.dat", read_text(Data_Dir + "satellite_m.dat"));
  engine_test::set_up_job_text(control, "sat_gen", "satellite_m.dat");
  struct Entry {
    int h, k, l, ivk, mult;
  };
  std::vector<Entry> entries;
  int inside = 0;
  const int first = RD::Phase_Pattern(1, 1).N_Refl;
  for (int j = first + 1; j <= first + RD::Phase_Pattern(2, 1).N_Refl; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    if (D::REFS(j, 2, 1) >= 10.0f && D::REFS(j, 2, 1) <= 150.0f) ++inside;
    entries.push_back({dc.h, dc.k, dc.l, D::IHKL(j, 1), D::MLT(j, 1)});
  }
  const Cycle_Run g = run_cycles();
  ASSERT_EQ(g.status, -1) << (g.lines.empty() ? "" : g.lines.back());
  const std::vector<float> generated = satellite_values();
  engine_test::close_job();
  ASSERT_FALSE(entries.empty());

  auto file = [&](const std::string& count_line, const std::string& vector) {
    std::string t = "Fe magnetic satellites\n   h   k   l ivk mult\n" + count_line + "\n  Nr      kx        ky        kz\n" +
                    vector + "\n   h   k   l ivk mult\n";
    for (const Entry& e : entries) t += vx::rt::sformat("(5i4)", e.h, e.k, e.l, e.ivk, e.mult) + "\n";
    return t;
  };
  const std::string count = " => Number of k-vectors:         1";
  ASSERT_EQ(count.size(), 34u);
  std::string text = control;
  const std::string irf = "   0   7   0   0   0\n";
  const size_t second = text.find(irf, text.find(irf) + 1);
  ASSERT_NE(second, std::string::npos);
  text.replace(second, irf.size(), "   1   7   0   0   0\n");

  engine_test::write_file("sat_file2.hkl", file(count, "   1  0.0  0.0  0.5"));
  engine_test::set_up_job_text(text, "sat_file", "satellite_m.dat");
  // Generation keeps the satellites outside the range as well; the file's entries stop at its window.
  EXPECT_GE(RD::Phase_Pattern(2, 1).N_Refl, inside);
  EXPECT_LE(RD::Phase_Pattern(2, 1).N_Refl, static_cast<int>(entries.size()));
  const Cycle_Run r = run_cycles();
  ASSERT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const std::vector<float> read = satellite_values();
  engine_test::close_job();
  for (size_t j = 0; j < read.size(); ++j)
    EXPECT_NEAR(read[j], generated[j], 1e-4f * std::max(1.0f, std::fabs(generated[j]))) << j;
  EXPECT_NEAR(read.back(), 3.0f, 2e-3f);

  // Another vector: the run goes on with the phase's own, after the warning.
  engine_test::write_job_files(text, "sat_other", "satellite_m.dat");
  engine_test::write_file("sat_other2.hkl", file(count, "   1  0.0  0.0  0.45"));
  auto [status, line] = set_up_stop("sat_other");
  engine_test::close_job();
  EXPECT_EQ(status, -1) << line;
  EXPECT_NE(read_text("setup.txt").find(" Warning! difference between read and supplied K-vectors:"), std::string::npos);
  // Another count: the header and the stop.
  engine_test::write_job_files(text, "sat_two", "satellite_m.dat");
  engine_test::write_file("sat_two2.hkl", file(" => Number of k-vectors:         2", "   1  0.0  0.0  0.5"));
  std::tie(status, line) = set_up_stop("sat_two");
  engine_test::close_job();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, " =>  Wrong number of k-vectors!!");
  EXPECT_NE(read_text("setup.txt").find(" => Header:    h   k   l ivk mult"), std::string::npos);
}

}  // namespace
