// The programs' result files through a work file: a whole file takes the name, a failed one leaves the name as it
// was, and the failure gives the system's cause.
#include "Staged_Output.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rt/units.hpp"
#include "support/listing_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

class StagedOutputTest : public vxtest::UnitListingTest {
 protected:
  StagedOutputTest() : UnitListingTest("staged_output_") {}
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  void Earlier(const std::string& name) const { std::ofstream(dir_ / name) << "earlier\n"; }
  static bool Present(const std::string& path) { return fs::exists(fs::symlink_status(path)); }
};

TEST_F(StagedOutputTest, AWholeFileTakesTheNameAndAnAppendKeepsTheEarlierLines) {
  const std::string target = At("out.txt");
  Earlier("out.txt");
  ASSERT_TRUE(Staged_Output::Write_Lines(target, {"one", "two"}).ok());
  EXPECT_EQ(vxtest::ReadLines(target), (Lines{"one", "two"}));
  ASSERT_TRUE(Staged_Output::Write_Lines(target, {"three"}, true).ok());
  EXPECT_EQ(vxtest::ReadLines(target), (Lines{"one", "two", "three"}));
  EXPECT_FALSE(Present(target + ".part"));
  // A link stays a link: the file it leads to is the one replaced.
  Earlier("real.txt");
  fs::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
  ASSERT_TRUE(Staged_Output::Write_Lines(At("link.txt"), {"new"}).ok());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.txt")));
  EXPECT_EQ(vxtest::ReadLines(At("real.txt")), (Lines{"new"}));
}

TEST_F(StagedOutputTest, AFileOnAFullDeviceGivesTheCauseAndLeavesTheNameAsItWas) {
  // The target a link to the device (written in place, replaced or appended to), then its work file (the earlier
  // file stays).
  fs::create_symlink("/dev/full", dir_ / "dev.txt");
  for (const bool append : {false, true}) {
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(At("dev.txt"), {"line"}, append);
    EXPECT_FALSE(st.ok()) << append;
    EXPECT_EQ(Staged_Output::Cause(st), "No space left on device") << append;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dev.txt"))) << append;
  }
  Earlier("out.txt");
  fs::create_symlink("/dev/full", dir_ / "out.txt.part");
  EXPECT_EQ(Staged_Output::Cause(Staged_Output::Write_Lines(At("out.txt"), {"line"})), "No space left on device");
  EXPECT_EQ(vxtest::ReadLines(At("out.txt")), Lines{"earlier"});
  EXPECT_FALSE(Present(At("out.txt.part")));
  // A unit given up leaves no work file.
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(Staged_Output::Open(unit, At("out.txt")).ok());
  vx::rt::write_line(unit, "half");
  Staged_Output::Discard(unit, At("out.txt"));
  EXPECT_FALSE(Present(At("out.txt.part")));
  EXPECT_EQ(vxtest::ReadLines(At("out.txt")), Lines{"earlier"});
}

TEST_F(StagedOutputTest, ACopyIsWholeOrLeavesTheTargetAsItWas) {
  std::ofstream(dir_ / "from.txt") << "a\nb\n";
  Earlier("to.txt");
  ASSERT_TRUE(Staged_Output::Copy(At("from.txt"), At("to.txt")).ok());
  EXPECT_EQ(vxtest::ReadLines(At("to.txt")), (Lines{"a", "b"}));
  // The target's own work file only takes the name.
  std::ofstream(dir_ / "to.txt.part") << "c\n";
  ASSERT_TRUE(Staged_Output::Copy(At("to.txt.part"), At("to.txt")).ok());
  EXPECT_EQ(vxtest::ReadLines(At("to.txt")), Lines{"c"});
  EXPECT_FALSE(Present(At("to.txt.part")));
  // A device under the name takes the bytes in place; an empty file is copied too.
  fs::create_symlink("/dev/null", dir_ / "null.txt");
  std::ofstream(dir_ / "empty.txt").flush();
  EXPECT_TRUE(Staged_Output::Copy(At("empty.txt"), At("null.txt")).ok());
  fs::create_symlink("/dev/full", dir_ / "full.txt");
  EXPECT_EQ(Staged_Output::Cause(Staged_Output::Copy(At("from.txt"), At("full.txt"))), "No space left on device");
  // A source that is missing leaves the target as it was.
  const vx::rt::IoStatus st = Staged_Output::Copy(At("missing.txt"), At("to.txt"));
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(Staged_Output::Cause(st), "No such file or directory");
  EXPECT_EQ(vxtest::ReadLines(At("to.txt")), Lines{"c"});
  EXPECT_FALSE(Present(At("to.txt.part")));
}

}  // namespace
