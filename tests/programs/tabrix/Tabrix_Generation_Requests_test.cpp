// What GEN_HKL and the powder-pattern shortcut PDP store for the reflection list: the scattering variable, the
// range, the options, and the lines that say a form did not read.
#include "keywords/Tabrix_Generation_Requests.hpp"

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Interactive.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace GQ = Tabrix_Generation_Requests;
using vxtest::Lines;

namespace {

// Checks what the GEN_HKL keyword and the PDP shortcut store for the generation of reflections. A
// line goes through the request dispatcher or the batch reader, and the tests then look at the
// shared hkl_generation record, the table of requested keywords and the captured messages. The
// record lives on between lines, so the fixture sets the defaults and clears the requests before
// each test.
class TabrixGenerationRequests : public vxtest::UnitListingTest {
 protected:
  TabrixGenerationRequests() : UnitListingTest("tabrix_generation_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Batch::reset_requests();
  }
  // Expert mode changes how shortcuts such as PDP are treated, so it is switched off again for the
  // tests that follow.
  void TearDown() override {
    Tabrix_Settings::set_expert_mode(false);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // Takes the same path as a keyword line of the program: the line is cut into its parts, then
  // handed to the dispatcher under the name GEN_HKL.
  Lines take(const std::string& line) {
    return Capture(6, [&] { Tabrix_Request_Dispatch::take_request_keyword("GEN_HKL", Tabrix_Line_Parser::cut_line(line), false); });
  }
  static bool requested() { return Tabrix_Request_Keywords::Test_Writes::keyword_requests.count("GEN_HKL") != 0; }
  static bool has(const Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
};

TEST_F(TabrixGenerationRequests, VariableRangeAndOptions) {
  // A reference to the live record, so each later line shows in g without fetching it again.
  const GQ::Hkl_Generation& g = GQ::hkl_generation;
  const Lines out = take("GEN_HKL 2THETA_MIN=0. 2THETA_MAX=125. OUT PAT SIZE=150");
  EXPECT_TRUE(has(out, "    > GEN_HKL"));
  EXPECT_TRUE(requested());
  EXPECT_TRUE(g.two_theta);
  EXPECT_FLOAT_EQ(g.minimum, 0.f);
  EXPECT_FLOAT_EQ(g.maximum, 125.f);
  EXPECT_TRUE(g.out);
  EXPECT_TRUE(g.pattern);
  EXPECT_FLOAT_EQ(g.particle_size, 150.f);
  EXPECT_TRUE(g.size_given);

  // The options start afresh; a size before the pattern word is kept but not marked as given.
  take("GEN_HKL D_MIN=0.8 D_MAX=5 SIZE=90 PROF PM2K");
  EXPECT_TRUE(g.d);
  EXPECT_TRUE(g.two_theta);  // the variable switches are only cleared at RESET
  EXPECT_FALSE(g.out);
  EXPECT_TRUE(g.pattern);
  EXPECT_TRUE(g.pm2k);
  EXPECT_FLOAT_EQ(g.particle_size, 90.f);
  // Order matters: SIZE=150 came after PAT and was marked as given, while SIZE=90 stands before
  // PROF and only leaves its value.
  EXPECT_FALSE(g.size_given);
  EXPECT_FLOAT_EQ(g.minimum, 0.8f);
  EXPECT_FLOAT_EQ(g.maximum, 5.f);

  // The member pointer lets one loop check a different switch for each line.
  struct Variable { const char* line; bool GQ::Hkl_Generation::*flag; };
  for (const Variable& v : {Variable{"GEN_HKL THETA_MIN=2 THETA_MAX=40", &GQ::Hkl_Generation::theta},
                            Variable{"GEN_HKL STL_MIN=0 STL_MAX=0.6", &GQ::Hkl_Generation::stl},
                            Variable{"GEN_HKL Q_MIN=1 Q_MAX=6", &GQ::Hkl_Generation::q}}) {
    SCOPED_TRACE(v.line);
    // Without this the switches of earlier lines would still be on, and the check that two_theta
    // is false would fail.
    Tabrix_Start_Values::set_global_defaults();
    take(v.line);
    EXPECT_TRUE(g.*(v.flag));
    EXPECT_FALSE(g.two_theta);
  }
}

TEST_F(TabrixGenerationRequests, FormsThatDoNotReadRecordNothing) {
  const GQ::Hkl_Generation& g = GQ::hkl_generation;
  EXPECT_TRUE(has(take("GEN_HKL 0 120"), "    Warning:  arguments are mandatory for GEN_HKL keyword ..."));
  take("GEN_HKL 2THETA_MIN=5");  // no upper limit
  EXPECT_FALSE(requested());
  const Lines bad_min = take("GEN_HKL 2THETA_MIN=X 2THETA_MAX=90");
  const Lines bad_max = take("GEN_HKL 2THETA_MIN=5 2THETA_MAX=NINETY");
  EXPECT_FALSE(requested());
  EXPECT_FALSE(g.two_theta);
  // The upper limit 90 of the first line reads well but is not stored either: one bad limit drops
  // the whole form.
  EXPECT_FLOAT_EQ(g.maximum, 0.f);
  EXPECT_FALSE(bad_min.empty());
  EXPECT_FALSE(bad_max.empty());
}

TEST_F(TabrixGenerationRequests, PatternShortcutTakesTheXrayRange) {
  const GQ::Hkl_Generation& g = GQ::hkl_generation;
  // Outside expert mode the plain spelling is accepted quietly and does nothing; the "&" spelling always acts.
  Capture(6, [] { Tabrix_Batch::identify_batch_line("PDP", 0); });
  EXPECT_FALSE(requested());
  Capture(6, [] { Tabrix_Batch::identify_batch_line("&PDP_CU", 0); });
  EXPECT_TRUE(requested());
  EXPECT_TRUE(g.two_theta && g.pattern && g.out);
  // The shortcut takes its limits from the first pattern profile, whose upper end is 120, and
  // switches on the list and the pattern as well.
  EXPECT_FLOAT_EQ(g.minimum, Tabrix_Settings::pattern_profile[0].xmin);
  EXPECT_FLOAT_EQ(g.maximum, Tabrix_Settings::pattern_profile[0].xmax);
  EXPECT_FLOAT_EQ(g.maximum, 120.f);
  Tabrix_Start_Values::set_global_defaults();
  EXPECT_FALSE(GQ::hkl_generation.two_theta);
}

}  // namespace
