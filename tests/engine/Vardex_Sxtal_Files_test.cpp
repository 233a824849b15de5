// Side files of the single-crystal sets: the simulated .int file against golden lines (with an orientation matrix
// and a propagation vector, and without either), its data lines read back through the format of its own second
// line, the file replaced and a write failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "final/Vardex_Sxtal_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "support/listing_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
namespace SF = Vardex_Sxtal_Files;

int pack(int h, int k, int l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

void simulation_run(bool ub, int nvk) {
  RD::Set_Control_Defaults();
  RD::Phase(1) = RD::Phase_Record{};
  RD::Run.Title = "  Anglesite PbSO4, simulated  ";
  RD::Run.Cry = 4;
  RD::Run.SC_Lambda = 0.71073f;
  RD::Run.itypd = 0;
  RD::Run.ipow = 0;
  RD::Run.Polarp = 0.95f;
  RD::Run.Polarm = -0.9f;
  RD::Run.UB_Given = ub ? -1 : 0;
  RD::Run.UB = vx::rt::FMat<float, 3, 3>{0.1f, 0.0f, 0.01f, 0.0f, 0.2f, 0.0f, -0.02f, 0.0f, 0.15f};
  RD::Phase(1).Nvk = nvk;
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.25f};
}

const std::vector<SF::Simulated_Reflection> Set = {
    {pack(1, 0, 1), 0, 1234.5678f, 0.98765f, 0.5f},
    {-pack(2, -1, 0), 1, 12.25f, 1.0f, 0.0f},    // q 0: left out without propagation vectors
    {pack(0, 3, -2), 1, 100000.0f, 0.5f, 1.0f},  // q 1: the same
    {pack(-4, 5, 6), 0, 0.0123f, 0.75f, 0.25f},
};

// The lines against the golden file; with VX_GOLDEN_OUT set they are also written there to renew it.
void expect_golden(const std::vector<std::string>& lines, const std::string& name, const std::string& banner) {
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
    std::string text = banner + "\n";
    for (const std::string& l : lines) text += l + "\n";
    engine_test::write_file(std::string(out) + "/" + name, text);
  }
  vxtest::ExpectSameLines(lines, vxtest::Fixture("engine/sxtal", name), name);
}

TEST(Write_Simulated_Int_File, LinesOfBothLayouts) {
  simulation_run(true, 1);
  expect_golden(SF::Simulated_Int_Lines(1, Set), "simulated_ub_kvec.int",
                "# The simulated .int file of a phase with an orientation matrix and one propagation vector "
                "(checked by hand)");
  simulation_run(false, 0);
  expect_golden(SF::Simulated_Int_Lines(1, Set), "simulated_plain.int",
                "# The simulated .int file of a phase without orientation matrix or propagation vectors "
                "(checked by hand)");
}

// Every data line gives its values back through the layout of line 2, as the reader of integrated intensities
// takes them.
TEST(Write_Simulated_Int_File, DataLinesReadBackThroughTheirDeclaredLayout) {
  for (const int nvk : {0, 1}) {
    simulation_run(nvk == 1, nvk);
    const std::vector<std::string> lines = SF::Simulated_Int_Lines(1, Set);
    const std::string layout = lines[1];
    const size_t first = nvk == 1 ? 10 : 5;
    ASSERT_GT(lines.size(), first);
    size_t k = 0;
    for (size_t i = first; i < lines.size(); ++i, ++k) {
      while (nvk == 0 && (Set[k].Q <= 0.0f || Set[k].Q >= 1.0f)) ++k;
      int h = 0, kk = 0, l = 0, ivk = 0, code = 0;
      float g = 0.0f, sig = 0.0f, y = 0.0f, q = 0.0f, t1 = 0.0f, t2 = 0.0f;
      const vx::rt::IoStatus st = nvk == 1 ? vx::rt::read_from(lines[i], layout, h, kk, l, ivk, g, sig, code, y, q, t1, t2)
                                           : vx::rt::read_from(lines[i], layout, h, kk, l, g, sig, code, y, q, t1, t2);
      ASSERT_TRUE(st.ok()) << lines[i];
      EXPECT_NEAR(g, Set[k].Gcalc, 1e-4f) << lines[i];
      EXPECT_EQ(sig, 0.1f);
      EXPECT_EQ(code, 1);
      EXPECT_NEAR(y, Set[k].Y, 1e-4f);
      EXPECT_NEAR(q, Set[k].Q, 1e-4f);
      EXPECT_EQ(t1, 0.0f);
      EXPECT_EQ(t2, 0.0f);
      if (nvk == 1) {
        EXPECT_EQ(ivk, Set[k].Ivk);
      }
    }
    EXPECT_EQ(lines.size() - first, nvk == 1 ? Set.size() : 2u);
  }
}

TEST(Write_Simulated_Int_File, ReplacesTheFileAndReportsAFailure) {
  engine_test::Scratch_Folder folder("sxtal_int");
  simulation_run(false, 0);
  FE::Set_Job_Code("job");
  engine_test::write_file("job.int", "old\nold\nold\nold\nold\nold\nold\nold\n");
  ASSERT_TRUE(SF::Write_Simulated_Int_File(1, Set));
  EXPECT_EQ(engine_test::file_lines(folder.path() + "/job.int"), SF::Simulated_Int_Lines(1, Set));
  // A file that does not take its lines is removed and the run is marked as failed.
  std::filesystem::remove("job.int");
  std::filesystem::create_symlink("/dev/full", "job.int");
  engine_test::Screen_Capture screen;
  EXPECT_FALSE(SF::Write_Simulated_Int_File(1, Set));
  EXPECT_NE(engine_test::join_lines(screen.lines()).find(" => Error writing the file: job.int"), std::string::npos);
  FE::Reset_Run_End_State();
}

}  // namespace
