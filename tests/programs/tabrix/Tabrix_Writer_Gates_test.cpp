// The writers of files for other programs at the prompt of the built program: CREATE_INS, CREATE_QVL,
// CREATE_TIDY, SIR and CREATE_SOLVE on a structure typed in, with their names when no structure file was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tabrix_run_support.hpp"

namespace {

using tabrix_test::count_containing;
using vxtest::Lines;

class TabrixWriterGates : public tabrix_test::RunTest {
 protected:
  TabrixWriterGates() : RunTest("tabrix_writer_gates_", false) {}
};

TEST_F(TabrixWriterGates, TheWritersAtThePrompt) {
  std::ofstream(work_ / "mono.hkl") << "   1   0   0  100.00    3.00   1\n   0   2   0   50.00    4.00   1\n";
  const tabrix_test::Run r = Tabrix({}, "cell 6.2 7.3 8.1 90 101.5 90\nsg p 21/c\nwave 0.6889\natom c1 c 0.1 0.2 0.3 1.5\n"
                                        "create_ins\ncreate_qvl\ncreate_tidy\nsir\ncreate_solve\nchem c2 o4\n"
                                        "file mono.hkl\ncreate_solve\nxx\n");
  EXPECT_EQ(r.status, 0);
  for (const char* line : {">> tabrix.ins file has been created.", ">> tabrix_.QVL file has been created.",
                           ">> tabrix_tidy.dat file has been created.",
                           ">>> FILE keyword is mandatory to create an input file for SIR97 <<<",
                           "!! Chemical formula is missing !!", ">> struct.cif file has been created"}) {
    EXPECT_EQ(count_containing(r.log, line), 1) << line;
  }
  EXPECT_EQ(count_containing(r.log, "Not available in this build"), 0);
  for (const char* file : {"tabrix.ins", "tabrix_.QVL", "tabrix_tidy.dat", "tabrix_SIR97.in", "tabrix_SHELXS.ins",
                           "tabrix_SUPERFLIP.in", "struct.cif"}) {
    EXPECT_TRUE(std::filesystem::exists(work_ / file)) << file;
  }
  const Lines ins = vxtest::ReadLines((work_ / "tabrix.ins").string());
  ASSERT_GT(ins.size(), 5u);
  EXPECT_EQ(ins[1], "CELL  0.68890   6.2000   7.3000   8.1000   90.000  101.500   90.000");
  // No species were given: the site gives SHELXL its species and the cell's content, one formula unit.
  EXPECT_EQ(ins[2], "ZERR     1.00   0.0000   0.0000   0.0000    0.000    0.000    0.000");
  EXPECT_EQ(ins[3], "LATT      1");
  EXPECT_EQ(count_containing(ins, "SFAC  C     "), 1);
  EXPECT_EQ(count_containing(ins, "UNIT     4.0"), 1);
  EXPECT_EQ(count_containing(ins, "C1          1   0.10000   0.20000   0.30000  11.00000   0.01900"), 1);
  EXPECT_EQ(vxtest::ReadLines((work_ / "struct.cif").string()).at(0), "data_mono");
}

}  // namespace
