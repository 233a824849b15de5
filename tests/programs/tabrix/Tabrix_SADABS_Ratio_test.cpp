// The SADABS transmission ratio of import.cif: the ratio line, the estimated transmissions when it is missing or
// out of range, the last line winning, unreadable numbers and a missing file.
#include "readers/Tabrix_SADABS_Ratio.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace CB = Tabrix_CIF_Blocks;
using vxtest::Lines;

namespace {

// GET_SADABS_RATIO takes no path and reads import.cif from the current directory, which is why the
// fixture moves into dir_.
class TabrixSADABSRatio : public vxtest::UnitListingTest {
 protected:
  TabrixSADABSRatio() : UnitListingTest("tabrix_sadabs_ratio_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The CIF block values are global. They are cleared here and again in TearDown, so no ratio
    // passes between tests in either direction.
    CB::reset_CIF_block_values();
    Tabrix_Shell::reset_shell();
  }
  void TearDown() override {
    CB::reset_CIF_block_values();
    std::filesystem::current_path(old_);
    UnitListingTest::TearDown();
  }
  Lines Get() {
    return Capture(6, [] { Tabrix_SADABS_Ratio::GET_SADABS_RATIO(); });
  }
  std::filesystem::path old_;
};

TEST_F(TabrixSADABSRatio, FixturesOfTheTwoLineForms) {
  // -999 marks a value that was not found; the first fixture gives a ratio but no transmissions.
  struct Case {
    std::string fixture;
    float ratio, t_min, t_max;
  };
  // In the second fixture the ratio comes from the estimated transmissions: 0.6 / 0.8 = 0.75.
  const std::vector<Case> cases = {
      {"import_ratio_only.cif", 0.81f, -999.f, -999.f},
      {"import_ratio_out_of_range.cif", 0.75f, 0.6f, 0.8f},
  };
  for (const Case& c : cases) {
    // Without this reset, values read from one fixture could still be there when the next is
    // checked.
    CB::reset_CIF_block_values();
    // The reader knows only the fixed name import.cif, so from the second row on the copy must
    // replace an existing file.
    std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/tabrix/physdata/" + c.fixture, dir_ / "import.cif",
                               std::filesystem::copy_options::overwrite_existing);
    // A successful read prints nothing at all.
    EXPECT_TRUE(Get().empty()) << c.fixture;
    const CB::CIF_Block_Values& v = CB::Test_Writes::CIF_block_values;
    EXPECT_FLOAT_EQ(v.sadabs_ratio, c.ratio) << c.fixture;
    EXPECT_FLOAT_EQ(v.sadabs_Tmin, c.t_min) << c.fixture;
    EXPECT_FLOAT_EQ(v.sadabs_Tmax, c.t_max) << c.fixture;
  }
}

TEST_F(TabrixSADABSRatio, LastLineWinsAndUnreadableValuesGiveNone) {
  struct Case {
    std::string text;
    float before, ratio;
  };
  // The last ratio line wins, so 0.5 followed by 0.7 gives 0.7. A ratio line with a negative value
  // wipes even a known 0.4 to -999, unlike a file with neither line. Transmissions need two
  // numbers and a usable maximum: "0.5 0.0" and a lone 0.5 give no ratio, while 0.3 / 0.6 gives
  // 0.5.
  const std::vector<Case> cases = {
      {"# Ratio of minimum to maximum apparent transmission: 0.5\n"
       "      # Ratio of minimum to maximum apparent transmission: 0.7\n",
       -999.f, 0.7f},
      {"# Ratio of minimum to maximum apparent transmission: ?\n", -999.f, -999.f},
      {"# Ratio of minimum to maximum apparent transmission: -0.1\n", 0.4f, -999.f},
      {"# Estimated minimum and maximum transmission: 0.5 0.0\n", -999.f, -999.f},
      {"# Estimated minimum and maximum transmission: 0.5\n", -999.f, -999.f},
      {"# Estimated minimum and maximum transmission: 0.45 0.9 \n# Estimated minimum and maximum transmission: 0.3 0.6\n",
       -999.f, 0.5f},
      // Neither line: the value known before the call stays.
      {"data_import\n_exptl_absorpt_correction_type multi-scan\n", 0.66f, 0.66f},
  };
  for (const Case& c : cases) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before Get()
    // opens the file.
    std::ofstream(dir_ / "import.cif") << c.text;
    // Seeds the ratio for every row, since it would otherwise start from the result of the row
    // before.
    CB::Test_Writes::CIF_block_values.sadabs_ratio = c.before;
    Get();
    EXPECT_FLOAT_EQ(CB::Test_Writes::CIF_block_values.sadabs_ratio, c.ratio) << c.text;
  }
}

TEST_F(TabrixSADABSRatio, MissingFileIsSaidOncePerPass) {
  const Lines twice = Get();
  // With no ratio known, the file is tried twice, first for the ratio and then for the
  // transmissions. Each try prints three lines, six in all.
  EXPECT_EQ(twice, Lines({"   ", "   >>> import.cif does not exist !", "   ", "   ", "   >>> import.cif does not exist !",
                          "   "}));
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.sadabs_ratio, -999.f);
  CB::Test_Writes::CIF_block_values.sadabs_ratio = 0.9f;
  // A ratio of 0.9 is already known, so the second pass is not made: three lines, and the ratio
  // survives the missing file.
  EXPECT_EQ(Get().size(), 3u);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.sadabs_ratio, 0.9f);
  EXPECT_EQ(CB::Test_Writes::CIF_block_values.sadabs_Tmin, -999.f);
}

}  // namespace
