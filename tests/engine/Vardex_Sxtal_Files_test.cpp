// Side files of the single-crystal sets: the code-to-slot table and domain fractions, the simulated .int file
// against golden lines (with an orientation matrix and a propagation vector, and without either), its data lines
// read back through the format of its own second line, the file replaced and a write failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "final/Vardex_Sxtal_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "support/listing_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
namespace SF = Vardex_Sxtal_Files;

// Each index is moved up by 128 into its own byte, so h, k and l must lie between -128 and 127 or
// they spill into the neighbouring index. (1 0 1) gives 129 * 65536 + 128 * 256 + 129 = 8487041.
// The result is not negative within that range, which leaves the sign free: the second entry of
// Set is a negated code.
int pack(int h, int k, int l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

// Resets the control values and phase 1 before setting its own, because the tests call it several
// times with other arguments and the run data are shared. The vector (0.5 0 0.25) is stored even
// when nvk is 0, so that case also shows that the count, not the stored vector, decides the
// layout.
void simulation_run(bool ub, int nvk) {
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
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

// The fields are the packed indices, the vector number, Gcalc, Y and Q. The intensities run from
// 0.0123 to 100000 to try the column width at both ends, and Q takes both limits, 0 and 1, as well
// as values between them.
const std::vector<SF::Simulated_Reflection> Set = {
    {pack(1, 0, 1), 0, 1234.5678f, 0.98765f, 0.5f},
    {-pack(2, -1, 0), 1, 12.25f, 1.0f, 0.0f},    // q 0: left out with an orientation matrix and no vectors
    {pack(0, 3, -2), 1, 100000.0f, 0.5f, 1.0f},  // q 1: the same
    {pack(-4, 5, 6), 0, 0.0123f, 0.75f, 0.25f},
};

// The lines against the golden file; with VX_GOLDEN_OUT set they are also written there to renew it.
void expect_golden(const std::vector<std::string>& lines, const std::string& name, const std::string& banner) {
  // The file is written before the comparison, so a renewing run still compares with the fixture
  // that vxtest finds. The banner goes into the written text only; the lines handed to the
  // comparison do not have it.
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
    std::string text = banner + "\n";
    for (const std::string& l : lines) text += l + "\n";
    engine_test::write_file(std::string(out) + "/" + name, text);
  }
  vxtest::ExpectSameListing(lines, vxtest::Fixture("engine/sxtal", name), name);
}

TEST(Sxtal_Files, ScaleSlotsAndDomainFractions) {
  // Each row is a code and its expected slot. Codes 0 and 1 share slot 1, the sign of -2 is
  // dropped, the slots jump (5 stays 5 but 6 goes to 12), and 25 has no slot and gives 0.
  const int rows[][2] = {{0, 1}, {1, 1}, {-2, 2}, {5, 5}, {6, 12}, {7, 20}, {21, 34}, {22, 36}, {24, 38}, {25, 0}};
  for (const auto& r : rows) EXPECT_EQ(SF::Scale_Slot(r[0]), r[1]) << r[0];
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  // With three domains only two fractions are stored, in Val(2) and Val(3). The result keeps the
  // same positions, so domain i is at f(i + 1), and the last domain gets the rest: 1 - 0.2 - 0.5 =
  // 0.3 at f(4). Positions 1 and 5 belong to no domain and stay 0. Only the derived value needs a
  // comparison that allows for rounding.
  RD::Phase(1).N_Domains = 3;
  RD::Phase_Pattern(1, 1).Val(2) = 0.2f;
  RD::Phase_Pattern(1, 1).Val(3) = 0.5f;
  const auto f = SF::Domain_Fractions(1, 1);
  EXPECT_EQ(f(1), 0.0f);
  EXPECT_EQ(f(2), 0.2f);
  EXPECT_EQ(f(3), 0.5f);
  EXPECT_FLOAT_EQ(f(4), 0.3f);
  EXPECT_EQ(f(5), 0.0f);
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
  // Without an orientation matrix q is unknown and every reflection is kept; with one, only 0 < q < 1 unless the
  // phase has propagation vectors.
  struct Case {
    bool ub;
    int nvk;
    // first is the zero-based index of the first data line: 5 for the plain header, 3 more with an
    // orientation matrix and another 2 with one propagation vector. kept is the number of data
    // lines expected from the four reflections of Set.
    size_t first, kept;
  };
  for (const Case& c : {Case{false, 0, 5, 4}, Case{true, 0, 8, 2}, Case{true, 1, 10, 4}}) {
    const int nvk = c.nvk;
    SCOPED_TRACE(std::to_string(c.ub) + " " + std::to_string(nvk));
    simulation_run(c.ub, nvk);
    const std::vector<std::string> lines = SF::Simulated_Int_Lines(1, Set);
    // The second line of the file is itself the format of the data lines, so it is used as it
    // stands to read them; a layout that did not match the written columns would fail here.
    const std::string layout = lines[1];
    const size_t first = c.first;
    ASSERT_GT(lines.size(), first);
    size_t k = 0;
    // i runs over the data lines and k over Set. The two part where reflections are left out: with
    // a matrix and no vectors, k goes from 0 straight to 3, past the entries with Q 0 and Q 1, so
    // each line is compared with the reflection it came from.
    for (size_t i = first; i < lines.size(); ++i, ++k) {
      while (c.ub && nvk == 0 && (Set[k].Q <= 0.0f || Set[k].Q >= 1.0f)) ++k;
      int h = 0, kk = 0, l = 0, ivk = 0, code = 0;
      float g = 0.0f, sig = 0.0f, y = 0.0f, q = 0.0f, t1 = 0.0f, t2 = 0.0f;
      // The vector number is a column only when the phase has a vector, so the list of variables
      // must change with the layout or every later value would be read from the wrong column.
      const vx::rt::IoStatus st = nvk == 1 ? vx::rt::read_from(lines[i], layout, h, kk, l, ivk, g, sig, code, y, q, t1, t2)
                                           : vx::rt::read_from(lines[i], layout, h, kk, l, g, sig, code, y, q, t1, t2);
      ASSERT_TRUE(st.ok()) << lines[i];
      EXPECT_NEAR(g, Set[k].Gcalc, 1e-4f) << lines[i];
      // Sigma 0.1, code 1 and the two closing zeros are the same on each line and do not come from
      // Set. The values that do come from Set are compared within 1e-4 because the columns round
      // them.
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
    // The count catches a reflection wrongly dropped or added at the end of the list, which the
    // line-by-line comparison could miss.
    EXPECT_EQ(lines.size() - first, c.kept);
  }
}

TEST(Write_Simulated_Int_File, ReplacesTheFileAndReportsAFailure) {
  engine_test::Scratch_Folder folder("sxtal_int");
  simulation_run(false, 0);
  FE::Set_Job_Code("job");
  // Old content is put there first, so the comparison below fails if the new lines were appended
  // or if an old line survived.
  engine_test::write_file("job.int", "old\nold\nold\nold\nold\nold\nold\nold\n");
  ASSERT_TRUE(SF::Write_Simulated_Int_File(1, Set));
  EXPECT_EQ(engine_test::file_lines(folder.path() + "/job.int"), SF::Simulated_Int_Lines(1, Set));
  // A file that does not take its lines is removed and the run is marked as failed.
  std::filesystem::remove("job.int");
  // On Linux /dev/full can be opened but refuses each write as if the disk were full, so the
  // failure comes while writing and not at the open. The plain file has to be removed first, since
  // a link cannot be created over an existing name.
  std::filesystem::create_symlink("/dev/full", "job.int");
  engine_test::Screen_Capture screen;
  EXPECT_FALSE(SF::Write_Simulated_Int_File(1, Set));
  EXPECT_NE(engine_test::join_lines(screen.lines()).find(" => Error writing the file: job.int"), std::string::npos);
  // The failed write marks the run as failed in state that outlives this test, so it is cleared
  // for the tests that follow.
  FE::Reset_Run_End_State();
}

}  // namespace

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;

// The check is an EXPECT because an ASSERT returns without a value and cannot be used in a
// function that returns the group.
CS::Space_Group group_of(const char* symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(CS::Symmetry_Error) << symbol;
  return g;
}

SF::Merge_Record rec(int h, int k, int l, float f2, float sigma, float s, float fc = 0.0f) {
  SF::Merge_Record m;
  m.H[0] = h;
  m.H[1] = k;
  m.H[2] = l;
  m.F2 = f2;
  m.Sigma = sigma;
  m.S = s;
  m.Fcalc = fc;
  return m;
}

TEST(Merge_Equivalents, PairLoneReflectionAndSameSNotEquivalent) {
  const CS::Space_Group cubic = group_of("P m -3 m");
  const float s1 = 0.1f, s3 = 0.3f;
  // (3 0 0) and (0 3 0) are equivalent, (2 2 1) of the same s between them is not.
  const std::vector<SF::Merge_Record> list = {rec(1, 0, 0, 100.0f, 10.0f, s1), rec(3, 0, 0, 50.0f, 2.0f, s3),
                                              rec(0, 1, 0, 120.0f, 10.0f, s1), rec(2, 2, 1, 70.0f, 5.0f, s3),
                                              rec(0, 3, 0, 50.0f, 2.0f, s3), rec(1, 1, 1, 33.0f, 3.0f, 0.2f)};
  std::vector<SF::Merged_Reflection> m;
  const SF::Merge_Summary sum = SF::Merge_Records({list[0], list[2]}, cubic, true, m);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FLOAT_EQ(m[0].F2, 110.0f);
  // The two F2 lie 10 to either side of their mean 110, and the merged sigma is 20 although each
  // record has 10. Where the F2 agree, as for (3 0 0) and (0 3 0) below, only the sigmas of the
  // records count.
  EXPECT_FLOAT_EQ(m[0].Sigma, 20.0f);
  EXPECT_EQ(m[0].NEqv, 2);
  EXPECT_EQ(sum.Neq, 2);
  // R-internal is the sum of the deviations over the sum of F2, (10 + 10) / 220 = 9.09 %. The
  // weighted one is the root of the squared deviations over the squared F2, sqrt(200 / 24400) =
  // 9.05 %, the equal sigmas cancelling out.
  EXPECT_EQ(vx::rt::sformat("(f6.2)", sum.R_Internal), "  9.09");
  EXPECT_EQ(vx::rt::sformat("(f6.2)", sum.R_Weighted), "  9.05");

  const SF::Merge_Summary all = SF::Merge_Records(list, cubic, true, m);
  // The vector still holds the group of the first call; four entries and not five show that each
  // call replaces its content.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(all.N, 6);
  EXPECT_EQ(all.Groups, 4);
  EXPECT_EQ(m[1].NEqv, 1);  // (1 1 1) alone: its own F2 and sigma
  EXPECT_FLOAT_EQ(m[1].F2, 33.0f);
  EXPECT_FLOAT_EQ(m[1].Sigma, 3.0f);
  // (3 0 0) with (0 3 0) at positions 4 and 6: the sigma of (2 2 1) at 5 enters the sum, (2 + 5 + 2) / 2.
  EXPECT_EQ(m[2].H[0], 3);
  // Ini and Fin are positions counted from 1 after ordering by s: s 0.1 takes 1 and 2, s 0.2 takes
  // 3, and equal s keeps the order of the input. The range can enclose a reflection of another
  // group, so its length is not the number of members.
  EXPECT_EQ(m[2].Ini, 4);
  EXPECT_EQ(m[2].Fin, 6);
  EXPECT_FLOAT_EQ(m[2].Sigma, 4.5f);
  EXPECT_EQ(m[3].H[0], 2);
  EXPECT_EQ(m[3].NEqv, 1);
  // Each group counts once whatever its number of members: 32.5 / 4 = 8.125.
  EXPECT_FLOAT_EQ(all.Average_Sigma, (20.0f + 3.0f + 4.5f + 5.0f) / 4.0f);
}

// X-rays keep h and -h apart where the group does not join them; s more than 1e-5 apart never join.
TEST(Merge_Equivalents, FriedelPairsAndSWindow) {
  const CS::Space_Group p1 = group_of("P 1");
  std::vector<SF::Merged_Reflection> m;
  const std::vector<SF::Merge_Record> pair = {rec(1, 2, 3, 10.0f, 1.0f, 0.2f), rec(-1, -2, -3, 12.0f, 1.0f, 0.2f)};
  // P 1 has no operation but the identity, so only the third argument can join h and -h: false
  // gives two groups, true gives one.
  EXPECT_EQ(SF::Merge_Records(pair, p1, false, m).Groups, 2);
  EXPECT_EQ(SF::Merge_Records(pair, p1, true, m).Groups, 1);
  // The s values differ by 2e-5, twice the window, so the pair stays apart even with the argument
  // that joined it above.
  const std::vector<SF::Merge_Record> apart = {rec(1, 2, 3, 10.0f, 1.0f, 0.2f), rec(-1, -2, -3, 12.0f, 1.0f, 0.20002f)};
  EXPECT_EQ(SF::Merge_Records(apart, p1, true, m).Groups, 2);
}

// The whole report from a list on a unit: header, member and group lines, final list, summary; the unit takes the
// unique reflections. An empty list stops the run.
TEST(Merge_Equivalents, ReportAndRewrittenUnit) {
  engine_test::Scratch_Folder folder("sxtal_mrg");
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Record& ph = RD::Phase(1);
  CS::Set_SpaceGroup("P m -3 m", ph.SpG);
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{4.0f, 4.0f, 4.0f}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f},
                                      RD::Phase_Cell(ph));
  RD::Pattern(1).Job = 1;
  FE::Set_Job_Code("job");
  // After the indices come Fcalc, phase, F2, sigma and s. The s of 0.125 agrees with the cell: 1 /
  // (2 * 4) for (1 0 0).
  engine_test::write_file("list.hkl", vx::rt::sformat("(3i4,5f14.6)", 1, 0, 0, 5.0f, 0.0f, 100.0f, 10.0f, 0.125f) +
                                          "\n" +
                                          vx::rt::sformat("(3i4,5f14.6)", 0, 0, 1, 5.0f, 0.0f, 120.0f, 10.0f, 0.125f) +
                                          "\n");
  const int u = 41;
  vx::rt::OpenOptions o;
  // The same unit is read for the list and then written with the merged one, so it needs both
  // directions.
  o.action = "readwrite";
  ASSERT_TRUE(vx::rt::open(u, "list.hkl", o).ok());
  SF::Merge_Equivalents(u, 1);
  vx::rt::close(u);
  const std::vector<std::string> mrg = engine_test::file_lines(folder.path() + "/job.mrg");
  ASSERT_FALSE(mrg.empty());
  EXPECT_EQ(mrg[0], " DATA REDUCTION FILE ");
  const std::vector<std::string> want = {
      "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda",
      "    1   1   0   0                       100.000      10.000                0.1250",
      "    2   0   0   1                       120.000      10.000                0.1250",
      "   =>   1   0   0     2     1     2     110.000      20.000",
      "  FINAL LIST OF UNIQUE REFLECTIONS",
      "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda",
      "   1   0   0  110.00000000   20.00000000    5.00000000    0.00000000    0.12500000",
      " => Number of reflections read               :      2",
      " => Number of valid independent   reflections:      1",
      " => Number of equivalent          reflections:      2",
      " => R-internal for equivalent reflections (%):   9.09",
      " => R-weighted for equivalent reflections (%):   9.05",
      " => Average sigfob  equivalent reflections   :  20.00"};
  // The wanted lines must appear in this order, but others may stand between them. Each search
  // starts at the line last found and not after it, which works because no wanted line occurs
  // twice.
  size_t at = 0;
  for (const std::string& w : want) {
    const auto it = std::find(mrg.begin() + static_cast<long>(at), mrg.end(), w);
    ASSERT_NE(it, mrg.end()) << w << "\n" << engine_test::join_lines(mrg);
    at = static_cast<size_t>(it - mrg.begin());
  }
  EXPECT_EQ(mrg.back(), want.back());
  // The rewritten record holds the indices, the mean F2, Fcalc and the phase, without sigma or s.
  // One line in place of two shows that nothing of the old list is left behind.
  EXPECT_EQ(engine_test::file_lines(folder.path() + "/list.hkl"),
            std::vector<std::string>{vx::rt::sformat("(3i4,2f14.8,f12.4)", 1, 0, 0, 110.0f, 5.0f, 0.0f)});

  engine_test::write_file("empty.hkl", "");
  ASSERT_TRUE(vx::rt::open(u, "empty.hkl", o).ok());
  // stop_of gives the message and the code of the stop as a pair, so the test can go on and close
  // the unit.
  const auto stop = engine_test::stop_of([&] { SF::Merge_Equivalents(u, 1); });
  vx::rt::close(u);
  EXPECT_EQ(stop.second, 1);
  EXPECT_NE(stop.first.find("the list holds no reflection"), std::string::npos) << stop.first;
}

}  // namespace

namespace {

namespace D = Vardex_Dimensions::Test_Writes;

// Three reflections at 2theta 10.00, 10.05 and 20.00 with FWHM 0.1: the first two overlap (0.05 < 0.1 cw / 2 x 2).
void cluster_job(int jvi, const char* group) {
  // The kernel arrays must exist before the reflections are stored in them below. The pattern
  // record is replaced as a whole, so that a value set by another test, such as Rmub, does not
  // carry over.
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
  RD::Run.Title = "Cluster test";
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jvi = jvi;
  ph.Name = "Phase one";
  CS::Set_SpaceGroup(group, ph.SpG);
  for (int i = 1; i <= 6; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, i <= 3 ? 4.0f + static_cast<float>(i) : 90.0f);
  RD::Pattern(1).Lambda1 = 1.5406f;
  const float pos[3] = {10.0f, 10.05f, 20.0f};
  for (int r = 1; r <= 3; ++r) {
    D::IREFS(r, 1) = (r + 128) * 65536 + 128 * 256 + 128;
    // In REFS the second index selects the quantity: 1 is the FWHM, 2 the 2theta position and 4 is
    // s. The reflections are (1 0 0), (2 0 0) and (3 0 0).
    D::REFS(r, 1, 1) = 0.1f;
    D::REFS(r, 2, 1) = pos[r - 1];
    D::REFS(r, 4, 1) = 0.1f * static_cast<float>(r);
    D::MLT(r, 1) = 2;
  }
  FE::Set_Job_Code("job");
}

// Each entry is a reflection number, its intensity and its sigma. The first two form the cluster,
// with total 100 + 50 = 150 and sigma sqrt(9 + 16) = 5; the arguments change only the third, which
// stands alone.
std::vector<SF::Cluster_Rank> three_ranks(float f3 = 30.0f, float s3 = 5.0f) {
  return {{1, 100.0f, 3.0f}, {2, 50.0f, 4.0f}, {3, f3, s3}};
}

TEST(Write_Cdr_Template, TemplateOfAnICentricGroupAndItsPowFile) {
  engine_test::Scratch_Folder folder("sxtal_cdr");
  cluster_job(12, "I 4/m m m");
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // The grouping conditions are written to unit 7, so the test opens it as the listing and closes
  // it before reading the file.
  vx::rt::open(7, "job.out", o);
  std::vector<SF::Cluster_Rank> ranks = three_ranks();
  SF::Write_Cdr_Template(1, 1, ranks);
  vx::rt::close(7);
  const std::vector<std::string> cdr = engine_test::file_lines(folder.path() + "/job.cdr");
  ASSERT_GE(cdr.size(), 8u);
  EXPECT_EQ(cdr[0], " Template of CDR-file generated by Vardex: Cluster test");
  EXPECT_EQ(cdr[2], "  5.0000  6.0000  7.0000   90.00   90.00   90.00");
  EXPECT_EQ(cdr[3], "LATTICE");
  EXPECT_EQ(cdr[4], "-6");
  EXPECT_EQ(cdr[5], "SYMMETRY");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");
  EXPECT_EQ(cdr[cdr.size() - 2], "  1  100     <--- Put here the correct numbers");
  const std::vector<std::string> out = engine_test::file_lines(folder.path() + "/job.out");
  EXPECT_EQ(out[1], " ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:");
  EXPECT_EQ(out[3], "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00");
  EXPECT_EQ(out[4], "   b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci  ci =  0.20");
  // Both members of the first cluster show its total, size and number; the last group has its own.
  const std::vector<std::string> pow = engine_test::file_lines(folder.path() + "/job.pow");
  // After the intensity come the multiplicity, the cluster size, the cluster number, 2theta and s.
  // The gap 10.05 - 10.00 is below (0.1 + 0.1) / 2, while 20.00 - 10.05 is not, hence sizes 2 and
  // 1.
  ASSERT_EQ(pow.size(), 3u);
  EXPECT_EQ(pow[0], vx::rt::sformat("(3i4,f16.4,2i3,i5,f12.3,f11.5)", 1, 0, 0, 150.0f, 2, 2, 1, 10.0f, 0.1f));
  EXPECT_EQ(pow[1], vx::rt::sformat("(3i4,f16.4,2i3,i5,f12.3,f11.5)", 2, 0, 0, 150.0f, 2, 2, 1, 10.05f, 0.2f));
  EXPECT_EQ(pow[2], vx::rt::sformat("(3i4,f16.4,2i3,i5,f12.3,f11.5)", 3, 0, 0, 30.0f, 2, 1, 2, 20.0f, 0.3f));
}

TEST(Write_Cdr_Template, ClusterFileForALaterRun) {
  engine_test::Scratch_Folder folder("sxtal_cltr");
  cluster_job(11, "P m m m");
  RD::Phase_Pattern(1, 1).Rmub = 1.0f;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "job.out", o);
  // A zero intensity with a zero sigma is written with sigma 1.
  std::vector<SF::Cluster_Rank> ranks = three_ranks(0.0f, 0.0f);
  SF::Write_Cdr_Template(1, 1, ranks);
  vx::rt::close(7);
  // The list is changed in place: the first member of the cluster gets -1, which ties it to the
  // next reflection, and the last member carries the total and the combined sigma.
  EXPECT_EQ(ranks[0].F, -1.0f);
  EXPECT_EQ(ranks[1].F, 150.0f);
  EXPECT_FLOAT_EQ(ranks[1].Sigma, 5.0f);
  EXPECT_EQ(ranks[2].Sigma, 1.0f);
  std::string name;
  // The file is found by the end of its name, so the test does not depend on how the rest is
  // formed.
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    if (e.path().string().find("_cltr.int") != std::string::npos) name = e.path().string();
  ASSERT_FALSE(name.empty());
  const std::vector<std::string> l = engine_test::file_lines(name);
  // Four header lines and one line for each reflection; the member set to -1 is still written,
  // with its own sigma of 3.
  ASSERT_EQ(l.size(), 7u) << engine_test::join_lines(l);
  EXPECT_EQ(l[0].substr(0, 16), "! Phase No:   1 ");
  EXPECT_NE(l[0].find("  Overlapped reflections re-grouped  -> Obs = j LP F^2                      "), std::string::npos)
      << l[0];
  EXPECT_EQ(l[1], vx::rt::fit("(3i4,2f16.5,i4,3f14.4)", 40));
  EXPECT_EQ(l[2], vx::rt::sformat("(f9.5,2i4,f10.4)", 1.5406f, 0, 2, 0.0f));
  EXPECT_EQ(l[3], vx::rt::sformat("(2f10.4)", RD::Pattern(1).Cthm, 0.0f));
  EXPECT_EQ(l[4], vx::rt::sformat("(3i4,2f16.5,i4,3f14.4)", 1, 0, 0, -1.0f, 3.0f, 1, 0.0f, 0.0f, 10.0f));
  EXPECT_EQ(l[6], vx::rt::sformat("(3i4,2f16.5,i4,3f14.4)", 3, 0, 0, 0.0f, 1.0f, 1, 0.0f, 0.0f, 20.0f));
}

}  // namespace

namespace {

// Three satellites of k = (0.5 0 0) at the top of the arrays: (1 0 0)+k and (-2 0 0)+k of equal s and calculated
// intensity (F2 100 and 120, sigma 10), and a weak (0 1 0)+k of calculated intensity 0.005.
TEST(Merge_Equivalents_Satellites, MergedFileReportAndRf) {
  engine_test::Scratch_Folder folder("sxtal_mrg_sat");
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
  RD::Run.Title = "Satellites";
  RD::Run.SC_Lambda = 1.0f;
  RD::Phase(1).Nvk = 1;
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.0f};
  FE::Set_Job_Code("job");
  const int hkl[3][3] = {{1, 0, 0}, {-2, 0, 0}, {0, 1, 0}};
  const float f2[3] = {100.0f, 120.0f, 1.0f}, ff[3] = {105.0f, 105.0f, 0.005f}, s[3] = {0.15f, 0.15f, 0.2f};
  for (int i = 0; i < 3; ++i) {
    // The satellites are stored from the top of the arrays downwards, the first at MaxREFLX, the
    // next one below it.
    const int g = D::MaxREFLX - i;
    D::IREFS(g, 1) = (hkl[i][0] + 128) * 65536 + (hkl[i][1] + 128) * 256 + (hkl[i][2] + 128);
    D::IHKL(g, 1) = 1;
    D::FOBS(g, 1) = f2[i];
    D::SIGM(g, 1) = 10.0f;
    D::FF(g, 1) = ff[i];
    D::CORR(g, 1) = 1.0f;
    D::ICOD(g, 1) = 1;
    D::REFS(g, 4, 1) = s[i];
  }
  // With k added the first two become (1.5 0 0) and (-1.5 0 0), an opposite pair that merges to
  // 110 and sigma 20.
  const float rf = SF::Merge_Equivalents_Satellites(1, 1, 3, 0);
  // |110 - 105| + |1 - 0.005| over 111.
  EXPECT_NEAR(rf, 100.0f * (5.0f + 0.995f) / 111.0f, 1e-3f);
  const std::vector<std::string> merged = engine_test::file_lines(folder.path() + "/job_1_1_merged.int");
  ASSERT_EQ(merged.size(), 7u) << engine_test::join_lines(merged);
  EXPECT_EQ(merged[1], "(4i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(merged[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(merged[4], "    1");
  // The weak satellite is not among the data lines, though it does count in the RF factor. The
  // last three columns are the indices with the vector added, here 1 + 0.5 = 1.5.
  EXPECT_EQ(merged[6], vx::rt::sformat("(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)", 1, 0, 0, 1, 110.0f, 20.0f, 1, 105.0f, 0.15f,
                                       1.5f, 0.0f, 0.0f));
  const std::vector<std::string> mrg = engine_test::file_lines(folder.path() + "/job_1_1.mrg");
  ASSERT_FALSE(mrg.empty());
  EXPECT_EQ(mrg.back(), vx::rt::sformat("(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf));
  EXPECT_NE(std::find(mrg.begin(), mrg.end(),
                      "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"),
            mrg.end());
  // Only groups with more than one member enter this value: 20 / 220 = 9.09 %. With the lone
  // satellite in the denominator it would be 20 / 221, printed as 9.05.
  EXPECT_NE(std::find(mrg.begin(), mrg.end(), " => R-internal for equivalent reflections (%):   9.09"), mrg.end());
}

}  // namespace
