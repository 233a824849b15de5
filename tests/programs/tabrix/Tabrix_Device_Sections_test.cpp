// The data-collection, program and absorption sections: their listings, the words that match, the keywords of the
// prompt, and the CIF blocks asked for while an archive is completed (the batch in its fixed order).
#include "cif_writers/Tabrix_Device_Sections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Executor.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace DS = Tabrix_Device_Sections;
using vxtest::Lines;

namespace {

// Checks that one word selects a section and that a global flag decides where it goes. While
// completing_archive is false, write_ref lists the section on unit 6; when it is true, the
// matching CIF block goes to CIF_channel and the screen stays empty. Listing and CIF capture these
// two routes. Flag, channel and keyword requests are shared state, set up and cleared around the
// tests. The batch runs through the same sections from a list of requests.
class TabrixDeviceSections : public vxtest::UnitListingTest {
 protected:
  TabrixDeviceSections() : UnitListingTest("tabrix_device_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Output::Test_Writes::completing_archive = false;
  }
  void TearDown() override {
    Tabrix_CIF_Output::Test_Writes::completing_archive = false;
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    UnitListingTest::TearDown();
  }
  Lines Listing(const std::string& word) {
    return Capture(6, [&word] { DS::write_ref(word); });
  }
  // What the call wrote on the CIF channel, held meanwhile by a file of the test.
  Lines CIF(const std::function<void()>& call) {
    // Unit 23 is captured and CIF_channel points to it during the call alone; afterwards 0 is put
    // back.
    return Capture(23, [&call] {
      Tabrix_CIF_Output::Test_Writes::CIF_channel = 23;
      call();
      Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    });
  }
};

TEST_F(TabrixDeviceSections, GoldenListings) {
  vxtest::ExpectSameLines(Listing("D8V_CU"), vxtest::Fixture("tabrix/archive_parts", "ref_D8V_CU.txt"), "D8V_CU");
  vxtest::ExpectSameLines(Listing("KCCD"), vxtest::Fixture("tabrix/archive_parts", "ref_KCCD.txt"), "KCCD");
  vxtest::ExpectSameLines(Listing("EVAL"), vxtest::Fixture("tabrix/archive_parts", "ref_EVAL.txt"), "EVAL");
}

TEST_F(TabrixDeviceSections, SectionLinesByWord) {
  const Lines apex = Listing("APEX");
  ASSERT_EQ(apex.size(), 14u);
  EXPECT_EQ(apex[0], "   ");
  EXPECT_EQ(apex[5], "  _diffrn_measurement_device_type   'APEXII, Bruker-AXS'");  // the value in column 35
  EXPECT_EQ(apex[13], "  _diffrn_detector_area_resol_mean  ?");
  // The D8 VENTURE Mo source: its wavelength and method differ from the Cu one.
  const Lines mo = Listing("D8V_MO");
  EXPECT_EQ(mo[6], "  _diffrn_measurement_method        'rotation images'");
  EXPECT_EQ(mo[7], "  _diffrn_radiation_wavelength      0.71073");
  // Empty texts leave the item name alone.
  const Lines nova = Listing("SUPERNOVA");
  EXPECT_EQ(nova[7], "  _diffrn_radiation_wavelength");
  EXPECT_EQ(nova[8], "  _diffrn_radiation_type");
  for (const std::string word : {"APEX", "X2S", "D8V_CU", "D8V_MO", "XCALIBUR", "SUPERNOVA", "KCCD"}) {
    const Lines l = Listing(word);
    // Exactly one source line per device section, so neither a lost nor a doubled item passes.
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) {
                return s.find("_diffrn_radiation_source") != std::string::npos;
              }),
              1)
        << word;
  }
  const Lines denzo = Listing("DENZO");
  EXPECT_EQ(denzo[7], "  _computing_data_reduction       'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'");
  const Lines sadabs = Listing("SADABS");
  ASSERT_EQ(sadabs.size(), 10u);
  EXPECT_EQ(sadabs[2], "  #                   ABSORPTION CORRECTION                                    #");
  EXPECT_EQ(sadabs[5], "  _exptl_absorpt_correction_type                       multi-scan");
  EXPECT_EQ(Listing("ABS_CRYSALIS").size(), 12u);
  // Only the exact words, in capitals, list anything.
  for (const std::string word : {"apex", " APEX", "REF_APEX", "", "D8V"}) EXPECT_TRUE(Listing(word).empty()) << word;
  // Trailing blanks are ignored, unlike the leading one refused above.
  EXPECT_EQ(Listing("APEX   "), apex);
}

TEST_F(TabrixDeviceSections, KeywordsOfThePrompt) {
  struct Case {
    std::string keyword, word;
  };
  // A keyword may stand bare or behind REF_ or WRITE_, and some words have longer spellings, such
  // as APEXII for APEX. REF_D8V names no source and small letters do not match, so both give an
  // empty word.
  const std::vector<Case> cases = {{"KCCD", "KCCD"},           {"WRITE_APEXII", "APEX"},  {"REF_D8V_CU", "D8V_CU"},
                                   {"REF_D8V_MO", "D8V_MO"},   {"EVALCCD", "EVAL"},       {"WRITE_DENZO", "DENZO"},
                                   {"REF_SAD", "SADABS"},      {"REF_ABS_CRYSALIS", "ABS_CRYSALIS"},
                                   {"REF_SMART_X2S", "X2S"},   {"REF_SUPERNOVA", "SUPERNOVA"},
                                   {"REF_XCALIBUR", "XCALIBUR"}, {"REF_D8V", ""},         {"ref_apex", ""}};
  for (const Case& c : cases) EXPECT_EQ(DS::ref_word_of_keyword(c.keyword), c.word) << c.keyword;
  // At the prompt the keyword lists its section at once.
  const Lines typed = Capture(6, [] { Tabrix_Executor::run_keyword_interactive("APEXII"); });
  // The archive flag is still false from SetUp, so the keyword's lines go to the screen.
  EXPECT_EQ(typed, Listing("APEX"));
}

TEST_F(TabrixDeviceSections, CompletingAnArchiveAsksForTheBlock) {
  struct Case {
    std::string word, block;
  };
  // Both D8V sources share one block, though their screen listings differ. The word in small
  // letters has no block.
  const std::vector<Case> cases = {{"D8V_MO", "D8V"},       {"D8V_CU", "D8V"},   {"EVAL", "EVAL_PROGRAMS"},
                                   {"DENZO", "DENZO_PROGRAMS"}, {"APEX", "APEX"}, {"SADABS", "SADABS"},
                                   {"ABS_CRYSALIS", "ABS_CRYSALIS"}, {"XCALIBUR", "XCALIBUR"}, {"apex", ""}};
  Tabrix_CIF_Output::Test_Writes::completing_archive = true;
  for (const Case& c : cases) {
    EXPECT_EQ(DS::block_of_word(c.word), c.block) << c.word;
    Lines screen;
    // Two captures are nested: the inner one takes the screen lines, the outer one what goes to
    // the CIF channel.
    const Lines got = CIF([&] { screen = Listing(c.word); });
    EXPECT_TRUE(screen.empty()) << c.word;
    // The expected text comes from writing the block directly, so this checks the choice of block
    // and not its wording. An empty name is kept away from write_CIF_file.
    const Lines expected = c.block.empty() ? Lines{} : CIF([&] { Tabrix_CIF_Blocks::write_CIF_file(c.block); });
    EXPECT_EQ(got, expected) << c.word;
    if (!c.block.empty()) {
      // Two empty outputs would also compare equal, so a known block must have written something.
      EXPECT_FALSE(got.empty()) << c.word;
    }
  }
}

// The batch takes the sections only while an archive is completed, in its own order whatever the file's.
TEST_F(TabrixDeviceSections, BatchStepInItsOrder) {
  // The requests stand in the reverse of the order expected below, so a batch that merely followed
  // the list would fail.
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"REF_SADABS", "REF_KCCD", "REF_APEX"};
  // With the flag false the batch writes nothing on the CIF channel, even though the requests are
  // waiting.
  const Lines idle = CIF([] { Tabrix_Batch::run_keywords(); });
  EXPECT_TRUE(idle.empty());
  Tabrix_CIF_Output::Test_Writes::completing_archive = true;
  // The inner capture keeps the batch's screen lines apart; its result is dropped because the CIF
  // text alone is compared.
  const Lines got = CIF([this] { Capture(6, [] { Tabrix_Batch::run_keywords(); }); });
  Lines expected = CIF([] {
    for (const char* b : {"APEX", "KCCD", "SADABS"}) Tabrix_CIF_Blocks::write_CIF_file(b);
  });
  EXPECT_EQ(got, expected);
}

}  // namespace
