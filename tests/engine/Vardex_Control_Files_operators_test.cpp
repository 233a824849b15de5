// A nuclear phase whose symmetry is listed in the control file as operator texts or as generators runs the NaCl
// job as its symbol does, and its rewritten control file keeps the operator block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

void copy_fixture(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(Data_Dir + from, to, std::filesystem::copy_options::overwrite_existing);
}

// The numbers of the rewritten control file's lines from the first refined line on (the scale line and
// below), with the lines of the symmetry block left out.
std::vector<double> numbers_after_atoms(const std::string& file) {
  std::vector<double> out;
  bool on = false;
  for (const std::string& l : file_lines(file)) {
    if (l.rfind("!Atom", 0) == 0) on = true;
    if (!on || l.rfind("!", 0) == 0) continue;
    std::istringstream s(l);
    std::string w;
    while (s >> w) {
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      if (end != w.c_str() && *end == '\0') out.push_back(v);
    }
  }
  return out;
}

TEST(Control_Files, OperatorTextsRefineAsTheSymbolDoes) {
  Scratch_Folder folder("nacl_ops");
  copy_fixture("nacl_n.pcr", "nacl_n.pcr");
  copy_fixture("nacl_n_ops.pcr", "nacl_n_ops.pcr");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  ASSERT_EQ(run_main_program({"nacl_n"}).code, 0);
  const Main_Result r = run_main_program({"nacl_n_ops"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  ASSERT_FALSE(std::filesystem::exists("nacl_n_ops.new"));
  // The block as read, the operators one line each.
  const std::vector<std::string> lines = file_lines("nacl_n_ops.pcr");
  size_t at = 0;
  while (at < lines.size() && lines[at] != "!Nsym Cen Laue MagMat") ++at;
  ASSERT_LT(at + 28, lines.size());
  EXPECT_EQ(lines[at + 1], "  24   2  14   0");
  EXPECT_EQ(lines[at + 2], "!");
  EXPECT_EQ(lines[at + 3], "SYMM x,y,z");
  EXPECT_EQ(lines[at + 26], "SYMM -z,-y,-x");
  EXPECT_EQ(lines[at + 27], "!");
  // The refined values agree with the symbol's run.
  const std::vector<double> a = numbers_after_atoms("nacl_n.pcr"), b = numbers_after_atoms("nacl_n_ops.pcr");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-4 * std::max(1.0, std::fabs(a[i]))) << i;
  // The rewritten file runs again.
  EXPECT_EQ(run_main_program({"nacl_n_ops"}).code, 0);
}

// Four generators, with the inversion of Cen 2 and the F centring of the symbol, close to F m -3 m: the job
// refines as the symbol's does, and the rewritten file keeps the generators and their count line as read.
TEST(Control_Files, GeneratorsCloseToTheGroupAndRefineAsTheSymbolDoes) {
  Scratch_Folder folder("nacl_gen");
  copy_fixture("nacl_n.pcr", "nacl_n.pcr");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  copy_fixture("nacl_n_gen.pcr", "nacl_n_gen.pcr");
  copy_fixture("nacl_n.dat", "nacl_n_gen.dat");
  ASSERT_EQ(run_main_program({"nacl_n"}).code, 0);
  const Main_Result r = run_main_program({"nacl_n_gen"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  const std::vector<std::string> lines = file_lines("nacl_n_gen.pcr");
  size_t at = 0;
  while (at < lines.size() && lines[at] != "!Nsym Cen Laue MagMat") ++at;
  ASSERT_LT(at + 7, lines.size());
  EXPECT_EQ(lines[at + 1], "   4   2  14   0");
  EXPECT_EQ(lines[at + 3], "GEN  z,x,y");
  EXPECT_EQ(lines[at + 6], "GEN  y,x,-z");
  EXPECT_EQ(lines[at + 7], "!");
  // The listing names the closed group and its 24 reduced operators.
  const std::vector<std::string> out = file_lines("nacl_n_gen.out");
  const auto has = [&out](const std::string& text) {
    for (const std::string& l : out)
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(" =>  Hermann-Mauguin Symbol: F m -3 m"));
  EXPECT_TRUE(has(" -> The multiplicity of the general position is:  24"));
  const std::vector<double> a = numbers_after_atoms("nacl_n.pcr"), b = numbers_after_atoms("nacl_n_gen.pcr");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(1.0, std::fabs(a[i]))) << i;
  EXPECT_EQ(run_main_program({"nacl_n_gen"}).code, 0);
}

// Pnma from two screw axes and the inversion of Cen 2: the closure carries the translations the glides need, and
// the job refines as the symbol's does.
TEST(Control_Files, ScrewAxisGeneratorsCloseToTheSymbolsGroup) {
  Scratch_Folder folder("anglesite_gen");
  copy_fixture("anglesite_x.pcr", "anglesite_x.pcr");
  copy_fixture("anglesite_x.dat", "anglesite_x.dat");
  copy_fixture("anglesite_x.dat", "anglesite_gen.dat");
  ASSERT_EQ(run_main_program({"anglesite_x"}).code, 0);
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "anglesite_x.pcr")) text += l + "\n";
  text = engine_test::replaced(text, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0",
                               "   5   0   0 0.0 0.0 1.0   0   0  -1   0   0");
  text = engine_test::replaced(text, "P n m a                  <--Space group symbol\n",
                               "P n m a                  <--Space group symbol\n!Nsym Cen Laue MagMat\n   2   2   3   0\n"
                               "GEN  -x+1/2,-y,z+1/2\nGEN  -x,y+1/2,-z\n");
  engine_test::write_file("anglesite_gen.pcr", text);
  const Main_Result r = run_main_program({"anglesite_gen"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  const std::vector<std::string> out = file_lines("anglesite_gen.out");
  bool named = false;
  for (const std::string& l : out) named = named || l.find(" =>  Hermann-Mauguin Symbol: P n m a") != std::string::npos;
  EXPECT_TRUE(named);
  const std::vector<double> a = numbers_after_atoms("anglesite_x.pcr"), b = numbers_after_atoms("anglesite_gen.pcr");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(1.0, std::fabs(a[i]))) << i;
}

// Generators that carry magnetic matrices are kept as read: no closure of those matrices is laid out, and the
// set-up refuses the phase in one line, leaving the control file as it was.
TEST(Control_Files, GeneratorsWithMagneticMatricesAreRefusedAtTheSetUp) {
  Scratch_Folder folder("mnf2_gen");
  copy_fixture("mnf2_m.dat", "mnf2_m.dat");
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m_ops.pcr"))
    text += (l.rfind("SYMM", 0) == 0 ? "GEN " + l.substr(4) : l) + "\n";
  engine_test::write_file("mnf2_gen.pcr", text);
  const Main_Result r = run_main_program({"mnf2_gen"});
  EXPECT_EQ(r.code, 1);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => Not available in this build: generators (GEN) with magnetic, shift or "
                              "basis-function matrices or time inversions");
  std::string now;
  for (const std::string& l : file_lines("mnf2_gen.pcr")) now += l + "\n";
  EXPECT_EQ(now, text);
}

}  // namespace
