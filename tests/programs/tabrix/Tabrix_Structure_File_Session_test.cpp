// A session at the prompt that reads a control file, writes the cell files, the scene and the control file from it,
// reads the .CEL back, then stidy.out and a faces file, transforms the faces with MATR and lists the cell's
// metrics: the golden log, the files written, and no path refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/listing_support.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;

namespace {

class TabrixStructureFileSession : public tabrix_test::RunTest {
 protected:
  TabrixStructureFileSession() : RunTest("tabrix_structure_session_", false) {}
  void Copy(const std::string& fixture, const std::string& name) {
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/structure_files" / fixture, work_ / name);
  }
};

TEST_F(TabrixStructureFileSession, ReadersAndWritersAtThePrompt) {
  Copy("fe_oxide_nt2.pcr", "fe.pcr");
  Copy("stidy_hexagonal.out", "stidy.out");
  Copy("faces_three.ins", "faces.ins");
  const tabrix_test::Run r = Tabrix({}, "read_pcr fe.pcr\ncreate_cel\ncreate_ace\ncreate_svz\ncreate_pcr\n"
                                        "read_cel fe_pcr.CEL\nread_tidy_out\nread_faces faces.ins\n"
                                        "matr 0 1 0 1 0 0 0 0 -1\nwrite_cell cart_a\nxx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/structure_files", "session_structure_files.log"));
  for (const char* name : {"fe_pcr.CEL", "fe_pcr.ACE", "fe_PCR.SVZ", "tabrix.pcr", "faces_new.ins"}) {
    EXPECT_TRUE(fs::exists(work_ / name)) << name;
  }
  EXPECT_EQ(vxtest::ReadLines((work_ / "faces_new.ins").string()),
            (vxtest::Lines{"# The unit cell upon which faces are based:",
                           "# CELL     6.0000    5.0000    7.0000   85.0000   90.0000   90.0000",
                           "FACE      0     1     0    0.1000", "FACE      0    -1     0    0.1200",
                           "FACE      0     0    -1    0.0500"}));
  EXPECT_FALSE(fs::exists(work_ / "orvl_cell.out"));
}

}  // namespace
