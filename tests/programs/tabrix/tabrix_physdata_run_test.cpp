// Whole runs of the reflection lists and the pattern: the NaCl session typed at the prompt and as a keyword file
// with its log, pattern, profile and PM2K files against golden files, the plotting program started on the profile
// file, and PDP at the Cu line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

class TabrixPhysdataRunTest : public tabrix_test::RunTest {
 protected:
  TabrixPhysdataRunTest() : RunTest("tabrix_physdata_run_", false) {}
  static std::string Session() {
    std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/physdata/session_gen_hkl_nacl.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The plotting program of PLOTVANE: a script that writes its arguments, one a line.
  void Plotting_Stub() {
    const fs::path stub = settings_ / "plotvane.exe";
    { std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > plotted.txt\n"; }
    fs::permissions(stub, fs::perms::owner_all);
  }
  void Expect_Files() {
    for (const char* name : {"tabrix_pat.xy", "tabrix_pat.prf", "PM2K_hkl.inp"}) {
      vxtest::ExpectSameLines(vxtest::ReadLines((work_ / name).string()),
                              vxtest::Fixture("tabrix/physdata", std::string("nacl_").append(name)), name);
    }
    EXPECT_FALSE(fs::exists(work_ / "sfac.txt"));
    EXPECT_EQ(vxtest::ReadLines((work_ / "plotted.txt").string()), Lines{"tabrix_pat.prf"});
  }
};

TEST_F(TabrixPhysdataRunTest, TheNaClSessionTypedAtThePrompt) {
  Plotting_Stub();
  tabrix_test::Run r = Tabrix({}, Session() + "xx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/physdata", "session_gen_hkl_nacl_typed.log"));
  Expect_Files();
}

TEST_F(TabrixPhysdataRunTest, TheNaClSessionAsAKeywordFile) {
  Plotting_Stub();
  { std::ofstream(work_ / "nacl.txt") << Session(); }
  tabrix_test::Run r = Tabrix({}, "x\n2\nnacl.txt\n0\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/physdata", "session_gen_hkl_nacl_file.log"));
  Expect_Files();
}

TEST_F(TabrixPhysdataRunTest, PdpAtThePromptTakesTheCuLineAndGivesTheWavelengthBack) {
  tabrix_test::Run r = Tabrix({}, "expert\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nbeam neut 2.4\n"
                                  "atom Na1 NA 0 0 0 1.2\npdp\nsf_hkl 1 1 1\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "    . hkl list generation (l= 1.54060 A)"), 1);
  EXPECT_EQ(count_containing(r.log, "   Neutrons diffraction pattern has been created (tabrix_pat.xy and"), 1);
  EXPECT_EQ(count_containing(r.log, "       . Wavelength :    2.40000"), 1);  // SF_HKL after it
  const Lines xy = vxtest::ReadLines((work_ / "tabrix_pat.xy").string());
  ASSERT_GT(xy.size(), 3u);
  EXPECT_EQ(xy[0], "! Simulation of neutron diffraction pattern. XY file created by TABRIX");
  EXPECT_EQ(xy[1], "! Wavelength  (A)            =      1.54060");
}

}  // namespace
