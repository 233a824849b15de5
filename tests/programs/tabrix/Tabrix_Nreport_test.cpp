// nreport.html as text: the conversion of the report's tags and entities, the report shown line by line, a
// missing report, and the browser started on it when asked for.
#include "readers/Tabrix_Nreport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace NR = Tabrix_Nreport;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// The table fixes the replacement rules: a cell tag becomes two spaces, &lt; gains a space on both
// sides, a line holding <ADDRESS> is dropped whole, and lower-case tags stay as text because the
// match is case-sensitive.
TEST(TabrixNreport, HtmlToText) {
  struct Case {
    std::string html, text;
  };
  for (const Case& c : {
           Case{"<H2>Crystal data</H2>", "*** Crystal data ***"},
           Case{"<H3>Data collection", " >> Data collection"},
           Case{"<TR><TD>a</TD><TD>b</TD></TR>", "  a  b"},
           Case{"25&deg;C", "25 deg.C"},
           Case{"a &lt; b", "a  <  b"},
           Case{"x<ADDRESS>y", ""},
           Case{"<p>lower case</p>", "<p>lower case</p>"},
           Case{"<TD ALIGN=RIGHT>1.5&nbsp;mm<BR><HR>", "  1.5  mm "},
           Case{"<HTML><HEAD><TITLE>Report</TITLE></HEAD><BODY><TABLE BORDER><TH>h</TH><TH ALIGN='LEFT'>k</TABLE>",
                "Reporth  k"},
           Case{"<TT>mono</TT><H1>Big</H1><P></H3>", "monoBig"},
           Case{"<TD<TD>>", "<TD  >"},  // the search starts again from the start, finding no new tag
       }) {
    EXPECT_EQ(NR::HTML_TO_TEXT(c.html), c.text) << c.html;
  }
  // The converted text has an upper length: 300 plain characters come back as 265.
  EXPECT_EQ(NR::HTML_TO_TEXT(std::string(300, 'x')).size(), 265u);
}

class TabrixNreportTest : public vxtest::UnitListingTest {
 protected:
  TabrixNreportTest() : UnitListingTest("tabrix_nreport_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Output_Requests::reset_output_requests();
    // The reader opens nreport.html by its bare name, so each test runs inside the test directory;
    // the old one is kept here for TearDown.
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(home_);
    Tabrix_Shell::reset_shell();
    Tabrix_Output_Requests::reset_output_requests();
    UnitListingTest::TearDown();
  }
  fs::path home_;
};

TEST_F(TabrixNreportTest, ReportShownAsText) {
  EXPECT_EQ(Capture(6, [] { NR::READ_NREPORT_HTML(); }), (Lines{"   ", "   >>> nreport.html does not exist !", "   "}));
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the reader opens it. The <HTML> and <HR> lines are the ones that come out blank.
  std::ofstream("nreport.html") << "<HTML>\n<H2>Crystal data</H2>\n<TR><TD>a</TD><TD>10.1</TD></TR>\n<HR>\n";
  EXPECT_EQ(Capture(6, [] { NR::READ_NREPORT_HTML(); }),
            (Lines{"   ", "    *** Crystal data ***", "      a  10.1", "   "}));
}

TEST_F(TabrixNreportTest, BrowserStartedWhenAskedAndNamed) {
  std::ofstream("nreport.html") << "<H2>x</H2>\n";
  const fs::path stub = dir_ / "stub.sh", args = dir_ / "args.txt";
  {
    std::ofstream s(stub);
    // The stub stands in for the browser and writes each argument it gets on a line of its own, so
    // the check below sees both their number and their text.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << args.string() << "\"\n";
  }
  // A file made by a stream has no execute permission; without this the stub could not be started.
  fs::permissions(stub, fs::perms::owner_all);
  Tabrix_Test_Access::settings.browser.name = stub.string();
  Tabrix_Test_Access::settings.browser.defined = true;
  Tabrix_Output_Requests::Test_Writes::output_requests.NREPORT_browse = true;
  const Lines out = Capture(6, [] { NR::READ_NREPORT_HTML(); });
  // The arguments are read straight after the call, so the stub must have finished by the time
  // READ_NREPORT_HTML returns.
  EXPECT_EQ(vxtest::ReadLines(args.string()), (Lines{"nreport.html"}));
  // The heading marker must be missing: a report given to the browser is not printed as text too.
  for (const std::string& l : out) EXPECT_EQ(l.find("***"), std::string::npos) << l;
  // Without a browser in the settings the report is shown as text.
  Tabrix_Test_Access::settings.browser.defined = false;
  EXPECT_EQ(Capture(6, [] { NR::READ_NREPORT_HTML(); }), (Lines{"    *** x ***"}));
}

}  // namespace
