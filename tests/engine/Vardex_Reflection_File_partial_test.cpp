// Reflection files with partial structure factors (h k l mult A B): the part of the structure the file carries is
// added to the part the job's atoms give. A job split in two, one atom calculated and the other read as its
// partial structure factors, refines as the whole job with that atom fixed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
using engine_test::replaced;

class Reflection_File : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_file_partial"};
};

// The control file without the atom whose line starts with `name` and its `lines` continuation lines.
std::string without_atom(std::string text, const std::string& name, int lines, const std::string& nat_line,
                         const std::string& one_atom) {
  size_t at = text.find("\n" + name + " ");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return text;
  size_t end = at + 1;
  for (int j = 0; j <= lines; ++j) end = text.find('\n', end) + 1;
  text.erase(at + 1, end - at - 1);
  return replaced(text, nat_line, one_atom);
}

struct Job {
  std::string control, data;
  std::string nat_line, one_atom;  // the phase line with two atoms, and with one
  std::string kept, read;          // the atom calculated, and the atom read as partial structure factors
  int read_lines;
  std::string kept_line, kept_empty;  // the kept atom's line, and the same with no occupancy
};

// The refined values the jobs share: zero, background, scale, profile and the kept atom's line.
std::vector<float> values(int kept_atom) {
  std::vector<float> v;
  for (int j : {1, 13, 14}) v.push_back(RD::Pattern(1).Glb(j));
  for (int j : {1, 3, 4, 5, 15, 16}) v.push_back(RD::Phase_Pattern(1, 1).Val(j));
  for (int j = 1; j <= 8; ++j) v.push_back(RD::Atoms(kept_atom).Val(j));
  return v;
}

// Sets up a job; a stop is a failure naming its last screen line.
bool set_up(const std::string& control, const std::string& code, const std::string& data) {
  const int status = engine_test::stop_of([&] { engine_test::set_up_job_text(control, code, data); }).second;
  if (status == -1) return true;
  const std::vector<std::string> lines = engine_test::file_lines("setup.txt");
  ADD_FAILURE() << code << ": " << (lines.empty() ? std::string() : lines.back());
  engine_test::close_job();
  return false;
}

std::vector<float> refine(const std::string& control, const std::string& code, const std::string& data,
                          int kept_atom) {
  if (!set_up(control, code, data)) return {};
  const Cycle_Run c = run_cycles();
  EXPECT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
  EXPECT_GE(engine_test::convergence_cycle(c.lines), 1);
  std::vector<float> v = values(kept_atom);
  engine_test::close_job();
  return v;
}

void split_job_refines_as_whole(const Job& job, int kept_atom) {
  engine_test::write_file(job.data, read_text(Data_Dir + job.data));
  const std::vector<float> whole = refine(job.control, "whole", job.data, kept_atom);

  // The read atom alone gives its part of every reflection (times the phase's multiplier, as the file holds it).
  const std::string alone = replaced(job.control, job.kept_line, job.kept_empty);
  ASSERT_TRUE(set_up(alone, "part", job.data));
  const Cycle_Run c = run_cycles();
  ASSERT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
  std::string file = "partial structure factors of " + job.read + "\n   h   k   l mult      A      B\n";
  double largest = 0.0;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    file += vx::rt::sformat("(3i4,i5,2e18.9)", dc.h, dc.k, dc.l, D::MLT(j, 1), D::ASFA(j, 1), D::BSFA(j, 1)) + "\n";
    largest = std::max(largest, std::fabs(static_cast<double>(D::ASFA(j, 1))));
  }
  engine_test::close_job();
  ASSERT_GT(largest, 0.1);

  const std::string rest = without_atom(job.control, job.read, job.read_lines, job.nat_line, job.one_atom);
  engine_test::write_file("split1.hkl", file);
  const std::vector<float> split = refine(replaced(rest, "\n   0   7   0   0   0\n", "\n   3   7   0   0   0\n"),
                                          "split", job.data, 1);
  ASSERT_EQ(split.size(), whole.size());
  for (size_t j = 0; j < split.size(); ++j)
    EXPECT_NEAR(split[j], whole[j], 1e-4f * std::max(1.0f, std::fabs(whole[j]))) << j;
  EXPECT_NE(read_text("split.out").find(" => Reflection list & partial structure factors read from file"),
            std::string::npos);
}

// NaCl: Na refined, Cl read. The cell and Cl's B stay fixed, as the file's values cannot follow them.
TEST_F(Reflection_File, PartialStructureFactorsOfACrystalJoinItsAtoms) {
  std::string control = read_text(Data_Dir + "nacl_n.pcr");
  control = replaced(control, "    0.00     0.00     0.00    51.00      0.00", "    0.00     0.00     0.00     0.00      0.00");
  control = replaced(control, "    111.000      0.000", "      0.000      0.000");
  control = replaced(control, "     61.000      0.000", "     51.000      0.000");
  control = replaced(control, "     71.000     81.000     91.000      0.000    101.000",
                     "     61.000     71.000     81.000      0.000     91.000");
  control = replaced(control, "   11    !Number", "    9    !Number");
  const Job job{control, "nacl_n.dat", "   2   0   0   0   0   0   0       0.0000   0   0",
                "   1   0   0   0   0   0   0       0.0000   0   0", "Na", "Cl", 1,
                "1.00000  0.0208333", "1.00000  0.0000000"};
  split_job_refines_as_whole(job, 1);
}

// MnF2 in one crystal and magnetic phase: Mn and its moment refined, F read; the magnetic part is Mn's alone.
TEST_F(Reflection_File, PartialStructureFactorsOfAMagneticPhaseJoinItsNuclearPart) {
  std::string control = read_text(Data_Dir + "mnf2_m.pcr");
  control = replaced(control, "                41.00     41.00      0.00", "                 0.00      0.00      0.00");
  control = replaced(control, "    21.00      51.00", "    21.00      41.00");
  control = replaced(control, "    5    !Number", "    4    !Number");
  const Job job{control, "mnf2_m.dat", "   2   0   0  10   0   0   0       0.0000   0   0",
                "   1   0   0  10   0   0   0       0.0000   0   0", "Mn", "F", 1,
                "0.30000   0.12500", "0.30000   0.00000"};
  split_job_refines_as_whole(job, 1);
}

// A purely magnetic phase has no nuclear part for the file's values to join: its reflections read with partial
// structure factors (satellites with their vector numbers) refine as the generated ones, whatever A and B hold.
TEST_F(Reflection_File, PartialStructureFactorsOfAPurelyMagneticPhaseLeaveItsIntensities) {
  const std::string control = read_text(Data_Dir + "satellite_m.pcr");
  engine_test::write_file("satellite_m.dat", read_text(Data_Dir + "satellite_m.dat"));
  const auto refined = [] {
    return std::vector<float>{RD::Atoms(2).Val(6), RD::Phase_Pattern(2, 1).Val(1), RD::Pattern(1).Glb(13),
                              RD::Pattern(1).Glb(14)};
  };
  ASSERT_TRUE(set_up(control, "generated", "satellite_m.dat"));
  std::string file = "satellites of the magnetic phase\n   h   k   l ivk mult      A      B\n";
  file += "Number of propagation vectors:   1\n 1  0.0  0.0  0.5\n";
  const int before = RD::Phase_Pattern(1, 1).N_Refl, count = RD::Phase_Pattern(2, 1).N_Refl;
  ASSERT_GT(count, 5);
  for (int j = before + 1; j <= before + count; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    file += vx::rt::sformat("(4i4,i5,2f10.4)", dc.h, dc.k, dc.l, D::IHKL(j, 1), D::MLT(j, 1), 3.5f + 0.1f * j,
                            -2.0f) + "\n";
  }
  const Cycle_Run generated = run_cycles();
  ASSERT_EQ(generated.status, -1) << (generated.lines.empty() ? "" : generated.lines.back());
  const std::vector<float> expected = refined();
  engine_test::close_job();

  std::string text = control;
  const std::string irf = "   0   7   0   0   0\n";
  const size_t second = text.find(irf, text.find(irf) + 1);
  ASSERT_NE(second, std::string::npos);
  text.replace(second, irf.size(), "   3   7   0   0   0\n");
  engine_test::write_file("sat32.hkl", file);
  ASSERT_TRUE(set_up(text, "sat3", "satellite_m.dat"));
  EXPECT_EQ(RD::Phase_Pattern(2, 1).N_Refl, count);
  const Cycle_Run read = run_cycles();
  ASSERT_EQ(read.status, -1) << (read.lines.empty() ? "" : read.lines.back());
  const std::vector<float> got = refined();
  engine_test::close_job();
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-4f * std::max(1.0f, std::fabs(expected[k]))) << k;
}

}  // namespace
