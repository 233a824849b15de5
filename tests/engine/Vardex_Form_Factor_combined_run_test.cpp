// MnF2 as a crystal-and-magnetic phase whose fluorine carries form-factor lines: the job reads them and runs
// while they are fixed; the fluorine stays a point atom, whose factor takes nothing from them, so a form-factor
// value refined with the code of its coordinates moves with them and the structure comes back as without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

engine_test::Main_Result run_job(const std::string& code, const std::string& ff_codes) {
  std::string text;
  bool fluorine = false;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m.pcr")) {
    if (l.rfind("F      F        0   0", 0) == 0) {
      text += l.substr(0, l.size() - 8) + "   4   0\n";
      fluorine = true;
      continue;
    }
    text += l + "\n";
    if (fluorine) {
      text += "   1.0 0.0 0.0 0.0 0.0 0.0 0.0\n" + ff_codes + "\n   0 0 0 0 0 0 0\n   0 0 0 0 0 0 0\n";
      fluorine = false;
    }
  }
  engine_test::write_file(code + ".pcr", text);
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat", std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

TEST(Form_Factor_Combined_Run, FixedAndRefinedValuesRun) {
  Scratch_Folder folder("ff_combined");
  auto r = run_job("ff_fixed", "   0 0 0 0 0 0 0");
  EXPECT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  r = run_job("ff_refined", "   41.0 0 0 0 0 0 0");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");
  bool fluorine = false;
  for (const std::string& l : file_lines("ff_refined.pcr"))
    if (l.rfind("F      F", 0) == 0) {
      fluorine = true;
      EXPECT_NE(l.find("0.30500   0.30500   0.00000"), std::string::npos) << l;
    }
  EXPECT_TRUE(fluorine);
}

}  // namespace
