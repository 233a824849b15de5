// What the output, reference and reader keywords store: the WEB address, the conditions of the WRITE_ keywords
// and NIGGLI, the reader file names with their PyMOL names, and the anodes X_WAVE lists.
#include "keywords/Tabrix_Output_Requests.hpp"

#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "tabrix_request_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace OR = Tabrix_Output_Requests;
using vxtest::Lines;

namespace {

// Types keyword lines through take() and checks what they leave in shared state: the
// output_requests record, the settings, the program switches and the table of anodes. That state
// lives on from one take() to the next within a test, so many checks rely on the line typed just
// before. The readers look up bare file names in the working directory, so the fixture moves into
// its own folder before the tests create files there.
class TabrixOutputRequests : public vxtest::RequestKeywordTest {
 protected:
  TabrixOutputRequests() : RequestKeywordTest("tabrix_output_") {}
  // The settings are made inside the test folder, so the fixture's own set-up order is not used.
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);  // the files the readers look for are made here
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back before the base class
    // tears down.
    std::filesystem::current_path(old_);
    RequestKeywordTest::TearDown();
  }
  Lines take(const std::string& name, const std::string& typed) { return take_typed(name, typed); }
  std::filesystem::path old_;
};

TEST_F(TabrixOutputRequests, WebAddressesAndConditions) {
  const OR::Output_Requests& r = OR::output_requests;
  EXPECT_TRUE(has(take("WEB", "WEB"), "    Warning: Argument(s) is(are) mandatory for WEB keyword ..."));
  take("WEB", "WEB tamsel");
  EXPECT_EQ(r.web_address, OR::Centre_Web_Address);
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.WEB_count = 2;
  // The stored name is in small letters and is typed as IUCr below, so the lookup must ignore
  // case.
  s.WEB_name[1] = "iucr";
  s.WEB_address[1] = "https://www.iucr.org";
  take("WEB", "WEB IUCr");
  EXPECT_EQ(r.web_address, "https://www.iucr.org");
  take("WEB", "web http://a.org/?x=1&y=2");  // neither: the word itself, as typed
  EXPECT_EQ(r.web_address, "http://a.org/?x=1&y=2");
  EXPECT_TRUE(requested("WEB"));

  EXPECT_TRUE(has(take("WRITE_SG", "WRITE_SG"), "    SPGR keyword is mandatory for WRITE_SG keyword"));
  EXPECT_FALSE(requested("WRITE_SG"));
  EXPECT_TRUE(has(take("NIGGLI", "NIGGLI"), "   CELL paramters has to be known"));
  EXPECT_TRUE(has(take("WRITE_CHEM", "WRITE_CHEM"), "    Chemical formula not known !"));
  // Of the two reference keywords just the later stays requested, and typing APEXII is recorded
  // under REF_APEX.
  take("REF_XCALIBUR", "REF_XCALIBUR");
  take("REF_APEX", "APEXII");
  EXPECT_FALSE(requested("REF_XCALIBUR"));
  EXPECT_TRUE(requested("REF_APEX"));

  take("X_WAVE", "X_WAVE CU MO");
  int listed = 0;
  for (const Tabrix_Settings::Anode_Row& a : Tabrix_Settings::X_anode_table) listed += a.listed ? 1 : 0;
  EXPECT_EQ(listed, 2);
  take("X_WAVE", "X_WAVE");
  // The two rows listed by CU MO are still set at this point; the bare keyword has to bring the
  // count to 7.
  listed = 0;
  for (const Tabrix_Settings::Anode_Row& a : Tabrix_Settings::X_anode_table) listed += a.listed ? 1 : 0;
  EXPECT_EQ(listed, 7);
}

TEST_F(TabrixOutputRequests, ReadersNameTheirFiles) {
  const OR::Output_Requests& r = OR::output_requests;
  // Empty files are enough, because the checks concern names and not contents. Typing struct has
  // to find STRUCT.CIF, extension and capitals included, while test.res is found as typed.
  std::ofstream("STRUCT.CIF") << "";
  std::ofstream("test.res") << "";
  std::ofstream("a.cel") << "";
  take("READ_CIF", "READ_CIF struct");
  EXPECT_EQ(r.CIF_input_name, "STRUCT.CIF");
  EXPECT_TRUE(requested("READ_CIF"));
  // No file matches this name, so the name and the request left by the line before must both be
  // cleared.
  take("READ_CIF", "READ_CIF other");
  EXPECT_TRUE(r.CIF_input_name.empty());
  EXPECT_FALSE(requested("READ_CIF"));
  EXPECT_TRUE(has(take("READ_CIF", "READ_CIF"), "    Warning: Argument(s) is(are) mandatory for READ_CIF keyword ..."));

  take("READ_INS", "READ_INS test.res PYMOL");
  EXPECT_EQ(r.INS_input_name, "test.res");
  EXPECT_TRUE(Tabrix_Settings::switches.create_CIF_PYMOL);
  // The dot of the input name becomes an underscore: test.res gives test_res plus _pml.CIF.
  EXPECT_EQ(r.PYMOL_CIF_name, "test_res_pml.CIF");
  // The extra words are not PYMOL, so the switch turned on by READ_INS goes off again, yet the
  // PyMOL name is still derived.
  take("READ_CEL", "READ_CEL a.cel x y");
  EXPECT_FALSE(Tabrix_Settings::switches.create_CIF_PYMOL);
  EXPECT_EQ(r.PYMOL_CIF_name, "a_cel_pml.CIF");
  take("READ_FACES", "READ_FACES");  // looks for absorb.ins
  EXPECT_FALSE(requested("READ_FACES"));
}

}  // namespace
