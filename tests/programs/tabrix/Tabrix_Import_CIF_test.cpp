// The import CIF's header: framed and centred lines, the proposer line from the folder names, the first frame's
// header (date forms, distance, temperature, a sample name that leads out of the folder, a missing frame) and the
// header of a run with nothing known.
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"

namespace IC = Tabrix_Import_CIF;
namespace EF = Tabrix_Experiment_Files::Test_Writes;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

class TabrixImportCIF : public vxtest::UnitListingTest {
 protected:
  TabrixImportCIF() : UnitListingTest("tabrix_import_cif_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    work_ = dir_ / "work";
    std::filesystem::create_directories(work_);
    std::filesystem::current_path(work_);
    reset();
  }
  void TearDown() override {
    reset();
    std::filesystem::current_path(old_);
    UnitListingTest::TearDown();
  }
  static void reset() {
    EF::reset_experiment_files();
    Tabrix_Import_CIF::Test_Writes::import_record = IC::Import_Record{};
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
  }
  // What the calls write on the CIF channel.
  Lines on_channel(const std::function<void()>& call) {
    const std::string file = (dir_ / "channel.txt").string();
    const int unit = vx::rt::free_unit();
    EXPECT_TRUE(vx::rt::open(unit, file, {.status = "replace", .action = "write"}).ok());
    Tabrix_CIF_Output::Test_Writes::CIF_channel = unit;
    call();
    vx::rt::close(unit);
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    return vxtest::ReadLines(file);
  }
  // A frame header of 80-character records without line ends, in the working folder's parent.
  void frame(const std::string& name, const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& r : records) text += r + std::string(80 - r.size(), ' ');
    std::ofstream(dir_ / name, std::ios::binary) << text << std::string(4, '\0') << "\x01\x02";
  }
  std::filesystem::path old_, work_;
};

TEST_F(TabrixImportCIF, FramedAndCentredLines) {
  const Lines out = on_channel([] {
    IC::write_framed_line("Sample ID             : abc12   ");
    IC::write_framed_line_centred("Data reduction");
    IC::write_framed_line_centred("Data collection");
  });
  ASSERT_EQ(out.size(), 3u);
  for (const std::string& l : out) {
    EXPECT_EQ(l.size(), 78u) << l;
    EXPECT_EQ(l.front(), '#');
    EXPECT_EQ(l.back(), '#');
  }
  EXPECT_EQ(out[0].substr(0, 34), "# Sample ID             : abc12   ");
  EXPECT_EQ(out[1].find("Data reduction"), 34u);  // column 35
  EXPECT_EQ(out[2].find("Data collection"), 33u);
}

TEST_F(TabrixImportCIF, ProposerLineFromTheFolderNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/data/VXL/Jane_Doe/S1/abc12_nov16", "Proposer              : Jane Doe [VXL]"},
      {"C:\\data\\team\\Ann_B_C\\S2\\work", "Proposer              : Ann B C [team]"},
      {"/Jane_Doe/S1/work", ""},  // no folder for the team
      {"/S1/work", ""},
      {"work", ""},
  };
  for (const auto& [folder, line] : cases) EXPECT_EQ(IC::proposer_line(folder), line) << folder;
  for (const char* name : {"VXL", "ab", "ABCDEF", ""}) EXPECT_FALSE(IC::is_team_code(name)) << name;
}

TEST_F(TabrixImportCIF, FrameHeaderValues) {
  EF::P4P_record.sample_ID = "s1";
  frame("s1_01_0001.sfrm", {"CREATED:09-Jan-2015 10:26:33", "TARGET :Cu", "SOURCEK:40", "SOURCEM:30.5",
                            "LOWTEMP:100.5", "DISTANC:4.0 4.5", "PROGRAM:BIS V6", "DETTYPE:PHOTON-II",
                            "TARGET :Mo (after DETTYPE, not read)"});
  const Lines screen = Capture(6, [] { IC::read_frame_header(); });
  EXPECT_TRUE(screen.empty());
  const IC::Import_Record& r = IC::import_record;
  EXPECT_EQ(r.experiment_date, "09/01/2015 10:2 ");
  EXPECT_EQ(r.detector_distance_text, "45.00");
  EXPECT_EQ(r.target_text, std::string("Cu").append(14, ' '));
  EXPECT_EQ(r.voltage_text, "40.00 KV");
  EXPECT_EQ(r.current_text, "30.50 mA");
  EXPECT_EQ(r.temperature_text, "  100.50K");
  EXPECT_EQ(TS::device.cell_measurement_temperature, "  100.50");
  EXPECT_EQ(vx::rt::trim(r.acquisition_program), "BIS V6");
  EXPECT_EQ(vx::rt::trim(r.detector_type), "PHOTON-II");
}

TEST_F(TabrixImportCIF, FrameHeaderDatesTemperaturesAndNames) {
  // A date without "-" is taken as it stands; a temperature of 0.1 or below changes nothing.
  EF::P4P_record.sample_ID = "s2";
  Tabrix_Test_Access::device.cell_measurement_temperature = "150(2) K";
  frame("s2_01_0001.sfrm", {"CREATED:2015/01/09 10:26:33", "LOWTEMP:0.1", "DETTYPE:CCD"});
  Capture(6, [] { IC::read_frame_header(); });
  EXPECT_EQ(IC::import_record.experiment_date, "2015/01/09 10:26");
  EXPECT_EQ(IC::import_record.temperature_text, "?");
  EXPECT_EQ(TS::device.cell_measurement_temperature, "150(2) K");
  // On a D8 VENTURE the frame name begins with the anode.
  reset();
  Tabrix_Test_Access::device.D8_VENTURE = true;
  EF::P4P_record.sample_ID = "s3";
  EF::P4P_record.anode_word = "Mo";
  frame("Mo_s3_01_0001.sfrm", {"CREATED:01-Dec-2016 08:00:00", "DETTYPE:CMOS"});
  Capture(6, [] { IC::read_frame_header(); });
  EXPECT_EQ(IC::import_record.experiment_date, "01/12/2016 08:0 ");
  // A sample name that leads out of the folder is not made into a frame name; a missing frame is said.
  for (const char* id : {"../s1", "a/b", "x\\y", ".."}) {
    reset();
    EF::P4P_record.sample_ID = id;
    frame(std::string(id == std::string("../s1") ? "s1" : "z") + "_01_0001.sfrm", {"CREATED:01-Dec-2016 08:00:00"});
    const Lines screen = Capture(6, [] { IC::read_frame_header(); });
    EXPECT_EQ(screen, Lines{std::string(" > Sample ID ") + id + " is not a file name: the frame header is not read"});
    EXPECT_EQ(IC::import_record.experiment_date, "?") << id;
  }
  reset();
  EF::P4P_record.sample_ID = "none";
  EXPECT_EQ(Capture(6, [] { IC::read_frame_header(); }), Lines{" > ..\\none_01_0001.sfrm does not exist !"});
}

TEST_F(TabrixImportCIF, HeaderWithNothingKnown) {
  Lines screen = Capture(6, [] { ASSERT_TRUE(IC::write_import_CIF_header()); });
  // The head takes its work name whole, as the import puts it there before it adds the reflections.
  ASSERT_TRUE(Tabrix_CIF_Output::commit_channel_file().ok());
  EXPECT_EQ(Tabrix_CIF_Output::Test_Writes::CIF_channel, 0);
  const Lines h = vxtest::ReadLines((work_ / std::string(IC::Import_Work_Name)).string());
  const auto has = [&h](const std::string& text) { return tabrix_test::count_containing(h, text) == 1; };
  EXPECT_EQ(h.front(), "");
  EXPECT_TRUE(has("# Experimenter          : ? ?"));
  EXPECT_TRUE(has("# Date of experiment    : ?"));
  EXPECT_TRUE(has("# X-ray target          : ?"));
  EXPECT_TRUE(has("# Experiment temperature: ?"));
  EXPECT_TRUE(has("# Number of scans: ?"));
  EXPECT_TRUE(has("# Sample mosaic         :   0.00  0.00"));
  EXPECT_TRUE(has("#  . HKL file (SADABS)       : HKL"));
  EXPECT_EQ(tabrix_test::count_containing(h, "Proposer"), 0);
  EXPECT_EQ(tabrix_test::count_containing(h, "point group"), 0);
  EXPECT_EQ((Lines{h.end() - 3, h.end()}), (Lines{"", "data_collect", ""}));
  EXPECT_EQ(tabrix_test::count_containing(screen, "_01_0001.sfrm does not exist !"), 1);
}

}  // namespace
