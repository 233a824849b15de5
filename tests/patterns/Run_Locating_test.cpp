/*
 * Looks up runs by number in a small tree of data folders and checks which file is chosen, how
 * compressed runs are unpacked and how the folders are set. The fixture points OSTRALABDATA at the
 * tree and TEMP at the test's own folder, fixes the calendar year and then has the directories
 * read from the environment. Locate wraps the search, and an empty path means that nothing was
 * found. Directories, unpack command and year source are shared by the whole process, so SetUp
 * sets them again for each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "support/listing_support.hpp"

namespace IR = ORVL_Instrument_Runs;
namespace fs = std::filesystem;

namespace {

// The closing slash matters: the environment variable is set without one, and Data_Directory is
// expected to come back with it.
const std::string Tree = std::string(VX_TEST_DATA_DIR) + "/patterns/runs/tree/";

class RunLocating : public vxtest::UnitListingTest {
 protected:
  RunLocating() : UnitListingTest("vx_run_locating_") {}
  // The order counts. TEMP is cleared before the base class picks its folder through the
  // environment, dir_ can serve as TEMP once that folder exists, and Init_Data_Directories comes
  // after both variables are set.
  void SetUp() override {
    ::unsetenv("TEMP");
    UnitListingTest::SetUp();
    ::setenv("OSTRALABDATA", (std::string(VX_TEST_DATA_DIR) + "/patterns/runs/tree").c_str(), 1);
    ::setenv("TEMP", dir_.c_str(), 1);
    // A fixed year keeps the search through the cycles independent of the day the test runs.
    IR::Calendar_Year_Source = [] { return 2026; };
    IR::Init_Data_Directories();
    IR::Set_Unpack_Command("gzip -d -c");
  }
  // The year source is a global and would otherwise carry over into later tests.
  void TearDown() override {
    IR::Calendar_Year_Source = nullptr;
    ::unsetenv("TEMP");  // the test folders are found through the environment too
    UnitListingTest::TearDown();
  }
  // The outputs are blank-padded texts of fixed length, so both are trimmed. The optional last
  // argument receives the file that was found, which differs from the returned path when the run
  // had to be unpacked.
  std::string Locate(int numor, const std::string& inst, std::optional<int> year = std::nullopt,
                     std::optional<int> cycle = std::nullopt, std::string* found = nullptr) {
    std::string path(512, ' '), where(512, ' ');
    IR::Locate_Numor_File(numor, inst, path, year, cycle, vx::rt::TextRef(where));
    if (found) *found = vx::rt::trim(where);
    return vx::rt::trim(path);
  }
  // The copy lies in a folder named after the effective user, under the run number padded to six
  // digits: 45 becomes 000045.
  std::string Unpacked(int numor) const {
    return dir_.string() + "/ostralab_runs_" + std::to_string(::geteuid()) + "/" + std::string(6 - std::to_string(numor).size(), '0') +
           std::to_string(numor);
  }
};

TEST_F(RunLocating, Directories) {
  EXPECT_EQ(IR::Data_Directory.trimmed(), Tree);
  EXPECT_TRUE(IR::Data_Directory_Exists);
  EXPECT_EQ(IR::Temp_Directory.trimmed(), dir_.string() + "/");
  // Year 2007 and cycle 3 form the folder 073: the last two digits of the year, then the cycle.
  IR::Set_Instrument_Directory(std::nullopt, "p8t", 2007, 3);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrument_Directory.trimmed(), Tree + "073/p8t/");
  // The instrument name is used here as written, and so P8T is not found although data/p8t exists.
  // Locate_Numor_File does find that folder from "P8T".
  IR::Set_Instrument_Directory(std::nullopt, "P8T");
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "The INSTRM directory: '" + Tree + "data/P8T/' doesn't exist");
  EXPECT_TRUE(IR::Instrument_Directory.blank());
  struct Row {
    std::optional<std::string_view> dir, inst;
    std::string message;
  };
  // An absent argument and a blank one are told apart, with a message for each case.
  const std::vector<Row> rows = {{"  ", std::nullopt, "Provided working directory string is empty"},
                                 {std::nullopt, std::nullopt, "A working directory or an instrument name must be at least provided."},
                                 {std::nullopt, " ", "An instrument name must be at least provided"}};
  for (const Row& r : rows) {
    IR::Set_Instrument_Directory(r.dir, r.inst);
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message);
  }
  IR::Set_Geometry_Directory(Tree + "none");
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "The INSTRM Geometry directory doesn't exist, current directory assumed");
  IR::Set_Geometry_Directory(Tree + "data");
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(IR::Geometry_Directory.trimmed(), Tree + "data/");
  // A data folder that does not exist is kept, flagged, and replaced at the next search.
  IR::Set_Data_Directory("/no/such/folder");
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "The Ostralab directory: '/no/such/folder/' doesn't exist");
  EXPECT_FALSE(IR::Data_Directory_Exists);
  EXPECT_EQ(Locate(42, "P8T"), Tree + "data/p8t/p8t_0/000042");
  EXPECT_EQ(IR::Data_Directory.trimmed(), Tree);
  // An empty name is accepted: the directory becomes blank and still counts as existing.
  IR::Set_Data_Directory("");
  EXPECT_TRUE(IR::Data_Directory.blank());
  EXPECT_TRUE(IR::Data_Directory_Exists);
}

TEST_F(RunLocating, CandidatesInOrder) {
  std::string found;
  EXPECT_EQ(Locate(42, "P8T", 2007, 3, &found), Tree + "073/p8t/p8t_0/000042");
  EXPECT_EQ(found, Tree + "073/p8t/p8t_0/000042");
  // A year of one or two digits means the same as the full one, so 7 is 2007.
  EXPECT_EQ(Locate(42, "P8T", 7, 3), Tree + "073/p8t/p8t_0/000042");
  EXPECT_EQ(Locate(42, "P8T"), Tree + "data/p8t/p8t_0/000042");
  // Without a year the search tries data, then data-1, then the cycle folders backwards from the
  // present year; runs 42, 43 and 44 each stop at a later stage.
  EXPECT_EQ(Locate(43, "p8t"), Tree + "data-1/p8t/p8t_0/000043");
  EXPECT_EQ(Locate(44, "P8T"), Tree + "257/p8t/p8t_0/000044");
  EXPECT_EQ(Locate(123456, "P8T"), Tree + "data/p8t/p8t_2/123456");
  // The leading blank of the name is dropped, and the run is found directly in the instrument
  // folder, without a numbered subfolder.
  EXPECT_EQ(Locate(777, " N7"), Tree + "data/n7/000777");
  EXPECT_EQ(Locate(46, "T4"), Tree + "991/t4/t4_0/000046");  // after year 00 comes 99
  EXPECT_EQ(Locate(47, "P8T", std::nullopt, std::nullopt, &found), "");
  EXPECT_EQ(found, "");
  IR::Calendar_Year_Source = [] { return 2072; };
  // Run 44 is reachable just through the cycle folders, and 2072 yields no cycle names.
  EXPECT_EQ(Locate(44, "P8T"), "");
}

TEST_F(RunLocating, CompressedRunUnpacked) {
  std::string found;
  // At cycle 264 the compressed form comes before cycle 263's plain run.
  const std::string path = Locate(45, "P8T", std::nullopt, std::nullopt, &found);
  EXPECT_EQ(path, Unpacked(45));
  EXPECT_EQ(found, Tree + "264/p8t/p8t_0/000045.Z");
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / ("ostralab_runs_" + std::to_string(::geteuid()))).c_str(), &st), 0);
  // The folder with the unpacked copies is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  IR::Powder_Numor unpacked, plain;
  IR::Read_Powder_Numor(path, "P8T", unpacked);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  IR::Read_Powder_Numor(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/p8t_layout_c.dat", "P8T", plain);
  EXPECT_EQ(unpacked.numor, plain.numor);
  ASSERT_EQ(unpacked.counts.extent(1), 3);
  EXPECT_EQ(unpacked.counts(3, 1), plain.counts(3, 1));
  // Unpacked again, the copy is replaced.
  EXPECT_EQ(Locate(45, "P8T"), Unpacked(45));
}

TEST_F(RunLocating, UnpackerArgumentsAndFailure) {
  // A stand-in for the archiver, found in PATH, that writes its arguments one a line.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  {
    std::ofstream s(bin / "7z");
    // What the unpacker prints becomes the unpacked file, so this script makes its own arguments
    // readable from the located path.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n";
  }
  fs::permissions(bin / "7z", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  // An empty command selects the default archiver, which PATH now resolves to the script.
  IR::Set_Unpack_Command("");
  const std::string path = Locate(45, "P8T");
  EXPECT_EQ(IR::Unpack_Command.trimmed(), "7z e -y -so");
  EXPECT_EQ(path, Unpacked(45));
  const vxtest::Lines expected = {"e", "-y", "-so", Tree + "264/p8t/p8t_0/000045.Z"};
  vxtest::ExpectSameLines(vxtest::ReadLines(path), expected);
  // A failing unpacker, or one that writes nothing, leaves no file.
  for (const char* command : {"false", "true", "no-such-unpacker -d"}) {
    IR::Set_Unpack_Command(command);
    EXPECT_EQ(Locate(45, "P8T"), "") << command;
    EXPECT_FALSE(fs::exists(Unpacked(45))) << command;
  }
  ::setenv("PATH", old_path.c_str(), 1);
  // Without a temporary folder nothing is located.
  ::setenv("TEMP", (dir_ / "none").c_str(), 1);
  // The changed variable takes effect when the directory is initialised again. Run 42 needs no
  // unpacking and is refused all the same.
  IR::Init_Temp_Directory();
  EXPECT_FALSE(IR::Temp_Directory_Exists);
  EXPECT_EQ(Locate(42, "P8T"), "");
}

TEST_F(RunLocating, NextCycleName) {
  std::string name(5, ' ');
  // True starts at the seventh cycle of the present year, 267 for 2026. A call without the flag
  // goes back by one, so seven calls pass 266 to 261 and reach 257.
  IR::Next_Cycle_Name(name, true);
  EXPECT_EQ(vx::rt::trim(name), "267");
  for (int k = 0; k < 7; ++k) IR::Next_Cycle_Name(name);
  EXPECT_EQ(vx::rt::trim(name), "257");
  // An explicit false is not the same as leaving the flag out: the name stays as it is.
  IR::Next_Cycle_Name(name, false);
  EXPECT_EQ(vx::rt::trim(name), "257");
  IR::Calendar_Year_Source = [] { return 2000; };
  IR::Next_Cycle_Name(name, true);
  // From 007 the seven steps pass 001 and wrap to the seventh cycle of 99.
  for (int k = 0; k < 7; ++k) IR::Next_Cycle_Name(name);
  EXPECT_EQ(vx::rt::trim(name), "997");
  IR::Calendar_Year_Source = [] { return 2072; };
  IR::Next_Cycle_Name(name, true);
  EXPECT_EQ(vx::rt::trim(name), "");
}

}  // namespace
