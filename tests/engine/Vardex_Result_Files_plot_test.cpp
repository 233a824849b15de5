// Prf 4, 5 and 6: the plot-file pair of the NaCl refinement in each variant against golden files (checked by hand
// once against the formats), and no files for the list variant when the pattern has no intensity range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "rt/io.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;

std::string job(int prf) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  const std::string head = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  const size_t at = text.find(head);
  EXPECT_NE(at, std::string::npos);
  const size_t line = at + head.size();
  text.replace(line, text.find('\n', line) - line, "   0   0   1   0   0   0" + vx::rt::sformat("(I4)", prf) + "   0   0   0   0");
  return text;
}

void expect_golden(const std::string& file, const std::string& golden) {
  ASSERT_TRUE(fs::exists(file)) << file;
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file(file, std::string(dir) + "/" + golden, fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text(file),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/" + golden), golden);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST(Plot_Files, EveryVariantOfTheRefinement) {
  for (int prf : {4, 5, 6}) {
    SCOPED_TRACE(prf);
    engine_test::Scratch_Folder folder("plot_files");
    engine_test::write_file("nacl_n.pcr", job(prf));
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
    const std::string v = std::to_string(prf);
    expect_golden("nacl_n.pl1", "nacl_n_prf" + v + ".pl1");
    expect_golden("nacl_n.pl2", "nacl_n_prf" + v + ".pl2");
    // No profile file beside the pair.
    EXPECT_FALSE(fs::exists("nacl_n.prf"));
    const std::vector<std::string> pl1 = file_lines("nacl_n.pl1"), pl2 = file_lines("nacl_n.pl2");
    EXPECT_EQ(pl1.size(), 2701u);
    ASSERT_EQ(pl2.size(), 21u);
    if (prf == 4) {
      // Phase 1 of the first wavelength is drawn at level 9.
      EXPECT_NE(pl2[0].find(" 9 "), std::string::npos) << pl2[0];
    } else {
      EXPECT_EQ(pl2[0].substr(22), " (  1  1  1)   0");
      EXPECT_EQ(pl2[0].size(), 38u);
      EXPECT_EQ(pl1[0].size(), prf == 5 ? 14u + 4u * 9u : 70u);
    }
  }
}

// NaCl with KCl beside it (its parameters fixed): each phase's marks stand at their own level, phase 1 at 9 and
// phase 2 at 8 in the list variant, phase 2 a sixteenth of the range below phase 1 in the column variant.
TEST(Plot_Files, EachPhaseAtItsOwnLevel) {
  std::string two = job(4);
  const size_t nph = two.find("!Nph Dum Ias Nre Cry Opt Aut\n") + 29;
  two.replace(nph, 4, "   2");
  const size_t first = two.find("!-------------------------------------------------------------------------------\n!  Data for PHASE");
  const size_t end = two.find("!  2Th1/TOF1");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string kcl = std::regex_replace(two.substr(first, end - first), std::regex("\\b[1-9][0-9]*1\\.000?\\b"), "0.00");
  kcl.replace(kcl.find("\nNaCl\n"), 6, "\nKCl\n");
  kcl.replace(kcl.find("   5.635000   5.635000   5.635000"), 33, "   6.290000   6.290000   6.290000");
  kcl.replace(kcl.find("Na     NA "), 10, "K      K  ");
  two.insert(end, kcl);
  for (int prf : {4, 6}) {
    SCOPED_TRACE(prf);
    engine_test::Scratch_Folder folder("plot_files_phases");
    std::string text = two;
    const std::string flags = "   0   0   1   0   0   0   4   0   0   0   0";
    text.replace(text.find(flags), flags.size(), "   0   0   1   0   0   0" + vx::rt::sformat("(I4)", prf) + "   0   0   0   0");
    engine_test::write_file("nacl_n.pcr", text);
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
    std::set<int> levels;
    for (const std::string& l : file_lines("nacl_n.pl2")) {
      if (prf == 4) {
        std::istringstream in(l);
        float x = 0.0f;
        int level = 0;
        in >> x >> level;
        levels.insert(level);
      } else {
        levels.insert(std::stoi(l.substr(14, 8)));
      }
    }
    if (prf == 4) {
      EXPECT_EQ(levels, (std::set<int>{8, 9}));
    } else {
      ASSERT_EQ(levels.size(), 2u);
      EXPECT_EQ(*levels.rbegin(), 0);
      EXPECT_LT(*levels.begin(), 0);
    }
  }
}

// With no range between the smallest background and the largest intensity the list variant writes nothing.
TEST(Plot_Files, ListVariantWithoutARangeWritesNothing) {
  engine_test::Scratch_Folder folder("plot_files_flat");
  engine_test::set_up_job_text(job(4), "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  EXPECT_TRUE(Vardex_Result_Files::Write_Pl_Files(1, 19, 100.0f, 100.0f));
  EXPECT_FALSE(fs::exists("nacl_n.pl1"));
  EXPECT_FALSE(fs::exists("nacl_n.pl2"));
  EXPECT_TRUE(Vardex_Result_Files::Write_Pl_Files(1, 19, 90.0f, 100.0f));
  EXPECT_TRUE(fs::exists("nacl_n.pl1"));
  engine_test::close_job();
}

// The files of a pattern of a multi-pattern job carry its number in full: pattern 12 writes _12, not _1 or _*.
TEST(Plot_Files, MultiPatternNamesCarryTheFullNumber) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  engine_test::Scratch_Folder folder("plot_files_names");
  engine_test::set_up_job_text(job(5), "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  RD::Run.NPATT = 12;
  Vardex_Test_Access::values<Vardex_Front_End::Front_End_Store>().Suffix_Mode = true;
  RD::Pattern(12).Prf = 5;
  RD::Pattern(12).NPTS = 0;
  const bool pl = Vardex_Result_Files::Write_Pl_Files(12, 0, 0.0f, 100.0f);
  RD::Pattern(12).Prf = 7;
  const bool agr = Vardex_Result_Files::Write_Grace_File(12, 0, 100.0f);
  EXPECT_EQ(Vardex_Result_Files::Pattern_File_Name(12, ".hkl"), "nacl_n_12.hkl");
  EXPECT_EQ(Vardex_Result_Files::Phase_File_Name(12, 3, ".sub"), "nacl_n3_12.sub");
  EXPECT_EQ(Vardex_Result_Files::Phase_File_Name(9, 11, ".sub"), "nacl_n11_9.sub");
  EXPECT_EQ(Vardex_Result_Files::Phase_Reflection_File_Name(12, 1), "nacl_n1_12.hkl");
  RD::Run.NPATT = 1;
  Vardex_Test_Access::values<Vardex_Front_End::Front_End_Store>().Suffix_Mode = false;
  EXPECT_TRUE(pl);
  EXPECT_TRUE(agr);
  EXPECT_TRUE(fs::exists("nacl_n_12.pl1"));
  EXPECT_TRUE(fs::exists("nacl_n_12.pl2"));
  EXPECT_TRUE(fs::exists("nacl_n_12.agr"));
  EXPECT_FALSE(fs::exists("nacl_n_1.pl1"));
  engine_test::close_job();
}

}  // namespace
