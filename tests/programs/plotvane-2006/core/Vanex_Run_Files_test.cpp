// The instrument runs' parts that need no window: the instrument named by a path, the unpacking command, the run
// extractor's option line and its refusals, and the run numbers among a folder's names.
#include "core/vanex_run_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/vanex_runpull_options.hpp"

namespace {

namespace F = vanex_run_files;
namespace RO = vanex_runpull_options;

TEST(VanexRunFiles, InstrumentFromFolderNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/data/p8t/p8t_0/123456", "p8t"},  {"/srv/071/h6r/000001", "h6r"},
      {"/srv/data-12/n7ab/000001", "n7ab"},   {"/srv/runs/p8t/000001", ""},
      {"/srv/x/data", ""},                    {"/srv/000/p8t/000001", ""},
      {"/srv/0712/p8t/000001", ""},           {"/srv/database/p8t/000001", ""},
      {"data/p8t/000001", ""},  // the scan starts after the first separator
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(F::Instrument_From_Path(path, '/'), name) << path;
}

TEST(VanexRunFiles, UnpackCommandWords) {
  struct Case {
    std::string setting, program;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"gzip", "/usr/bin/gzip", {"-d", "-f", "000001.Z"}},
      {"gzip -d", "/usr/bin/gzip", {"-d", "000001.Z"}},
      {"/usr/bin/gzip  --decompress -v", "/usr/bin/gzip", {"--decompress", "-v", "000001.Z"}},
      {"uncompress -f", "/usr/bin/uncompress", {"-f", "000001.Z"}},
      {"./gzip", "", {"-d", "-f", "000001.Z"}},  // a relative program is never started
      {"no_such_unpacker_here", "", {"000001.Z"}},
      {"   ", "", {}},
  };
  for (const Case& c : cases) {
    const F::Unpack_Call call = F::Unpack_Command(c.setting, "000001.Z");
    EXPECT_EQ(call.program, c.program) << c.setting;
    EXPECT_EQ(call.args, c.args) << c.setting;
  }
}

TEST(VanexRunpullOptions, OptionLines) {
  struct Case {
    RO::Runpull_Options o;
    std::string line;
  };
  auto base = [] {
    RO::Runpull_Options o;
    o.instrument = "P8T";
    o.folder = "c:\\runs";
    o.first = 123455;
    o.last = 123457;
    return o;
  };
  std::vector<Case> cases;
  RO::Runpull_Options o = base();
  o.add_mode = 3;
  cases.push_back({o, "-ins P8T -dir \"c:\\runs\" -num 123455  123457 -nor 10000.00 -fmt 1 -add"});
  o = base();
  o.monitor = 99.0f;
  o.add_mode = 2;
  o.add_n = 5;
  cases.push_back({o, "-ins P8T -dir \"c:\\runs\" -num 123455  123457 -fmt 1 -add N 5"});
  o = base();
  o.monitor = 99.5f;
  o.format = 2;
  o.add_mode = 4;
  o.add_dt = 0.5f;
  o.code = true;
  o.code_file = "nio";
  o.temperature_label = true;
  cases.push_back({o, "-ins P8T -dir \"c:\\runs\" -num 123455  123457 -nor 99.50 -fmt 2 -cod \"nio\" -lab T -add T 0.500"});
  o = base();
  o.instrument = "NEPT";
  o.first = 7;
  o.last = 12;
  cases.push_back({o, "-ins NEPT -dir \"c:\\runs\" -num 7      12 -nor 10000.00 -fmt 1"});
  for (const Case& c : cases) EXPECT_EQ(RO::Option_Line(c.o), c.line);
}

// Run numbers are six digits then blanks at most, within the first ten characters; the rest are passed over.
TEST(VanexRunpullOptions, RunNumbersAndQuotes) {
  int first = 999999, last = 0;
  RO::Run_Range_Of({"000120", "000130.Z", "12345", "abc123", "000100x", "42    ", "  7"}, first, last);
  EXPECT_EQ(first, 42);
  EXPECT_EQ(last, 12345);
  std::vector<std::string> many(RO::Max_Listed_Names, "000500");
  many.push_back("000001");
  first = 999999;
  last = 0;
  RO::Run_Range_Of(many, first, last);
  EXPECT_EQ(first, 500);
  RO::Runpull_Options o;
  o.folder = "/runs";
  EXPECT_EQ(RO::Option_Line_Fault(o), "");
  o.code_file = "a\"b";
  EXPECT_EQ(RO::Option_Line_Fault(o), "");  // an unused code file is not written
  o.code = true;
  EXPECT_EQ(RO::Option_Line_Fault(o), "The folder name cannot hold a double quote");
  o.code = false;
  o.folder = "/r\"uns";
  EXPECT_EQ(RO::Option_Line_Fault(o), "The folder name cannot hold a double quote");
}

// One path or a folder with its names, trailing NUL and blanks cut.
TEST(VanexRunFiles, RunSelections) {
  std::string folder, first;
  std::vector<std::string> names;
  ASSERT_TRUE(F::Split_Run_Selection("/srv/data/p8t/000001   ", '/', folder, names, first));
  EXPECT_EQ(folder, "/srv/data/p8t");
  EXPECT_EQ(names, (std::vector<std::string>{"000001"}));
  EXPECT_EQ(first, "/srv/data/p8t/000001");
  ASSERT_TRUE(F::Split_Run_Selection(std::string("/r\0a\0\0b.Z\0", 10), '/', folder, names, first));
  EXPECT_EQ(folder, "/r");
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.Z"}));
  EXPECT_EQ(first, "/r/a");
  EXPECT_FALSE(F::Split_Run_Selection(std::string("/r\0\0", 4), '/', folder, names, first));
  EXPECT_FALSE(F::Split_Run_Selection("   ", '/', folder, names, first));
}

}  // namespace
