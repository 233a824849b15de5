// Whole runs of the physical-data session: rock salt at Cu Ka1 (reflection list with structure factors, the
// pattern, SF_HKL, the absorption with crystal size and transmission) and anglesite with neutrons (structure
// factors, absorption), then MENDEL, the resonant Gd_157 table with its plot files, MAG, SHANNON and X_WAVE; typed
// at the prompt and as keyword files, with the screen, the log and every file written against golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

const std::string Family = "tabrix/physdata";

class TabrixSessionRunTest : public tabrix_test::RunTest {
 protected:
  TabrixSessionRunTest() : RunTest("tabrix_session_run_", false) {}
  void SetUp() override {
    RunTest::SetUp();
    // The plotting program of PLOTVANE: a script that adds its arguments to a file, one a line.
    const fs::path stub = settings_ / "plotvane.exe";
    { std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> plotted.txt\n"; }
    fs::permissions(stub, fs::perms::owner_all);
  }
  static Lines Session() {
    return vxtest::ReadLines((fs::path(VX_TEST_DATA_DIR) / Family / "session_nacl_pbso4.txt").string());
  }
  // At the prompt SFAC asks for the UNIT values on the next line; a keyword file gives them as a UNIT line.
  static std::string Typed() {
    std::string s;
    for (const std::string& l : Session()) s += (l.rfind("UNIT ", 0) == 0 ? l.substr(5) : l) + "\n";
    return s;
  }
  // The two halves of the session around its RESET line, each a keyword file of its own.
  static std::string Half(bool second) {
    std::string s;
    bool after = false;
    for (const std::string& l : Session()) {
      if (l == "RESET") {
        after = true;
      } else if (after == second) {
        s += l + "\n";
      }
    }
    return s;
  }
  // The settings folder differs from run to run: shown as <settings> in the goldens.
  Lines Masked(Lines lines) const {
    const std::string folder = settings_.string();
    for (std::string& l : lines) {
      for (std::size_t p; (p = l.find(folder)) != std::string::npos;) l.replace(p, folder.size(), "<settings>");
    }
    return lines;
  }
  void Expect_File(const std::string& name, const std::string& golden) {
    vxtest::ExpectSameLines(vxtest::ReadLines((work_ / name).string()), vxtest::Fixture(Family, golden), name);
  }
  void Expect_Rock_Salt_Files() {
    Expect_File("tabrix_pat.xy", "nacl_pbso4_tabrix_pat.xy");
    Expect_File("tabrix_pat.prf", "nacl_pbso4_tabrix_pat.prf");
    Expect_File("PM2K_hkl.inp", "nacl_pbso4_PM2K_hkl.inp");
    EXPECT_FALSE(fs::exists(work_ / "sfac.txt"));  // shown in the listing, then deleted
  }
};

TEST_F(TabrixSessionRunTest, TypedAtThePrompt) {
  const tabrix_test::Run r = Tabrix({}, Typed() + "xx\n");
  // Praseodymium has no atomic radius in the element table: MENDEL 59 says so, and the run ends with status 1.
  EXPECT_EQ(r.status, 1);
  vxtest::ExpectSameLines(Masked(r.screen), vxtest::Fixture(Family, "session_nacl_pbso4_typed.screen"), "screen");
  vxtest::ExpectSameLines(Masked(r.log), vxtest::Fixture(Family, "session_nacl_pbso4_typed.log"), "tabrix.log");
  Expect_Rock_Salt_Files();
  for (const char* part : {"mod", "Re", "Im"}) {
    const std::string name = std::string("neutrons_Gd_157_").append(part).append(".pgf");
    Expect_File(name, "nacl_pbso4_" + name);
  }
  EXPECT_EQ(vxtest::ReadLines((work_ / "plotted.txt").string()),
            (Lines{"tabrix_pat.prf", "neutrons_Gd_157_mod.pgf", "neutrons_Gd_157_Re.pgf", "neutrons_Gd_157_Im.pgf"}));
}

TEST_F(TabrixSessionRunTest, AsKeywordFiles) {
  { std::ofstream(work_ / "nacl.txt") << Half(false); }
  tabrix_test::Run r = Tabrix({}, "x\n2\nnacl.txt\n0\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(Masked(r.log), vxtest::Fixture(Family, "session_nacl_pbso4_file_nacl.log"), "rock salt");
  Expect_Rock_Salt_Files();

  { std::ofstream(work_ / "pbso4.txt") << Half(true); }
  fs::remove(work_ / "plotted.txt");
  r = Tabrix({}, "x\n2\npbso4.txt\n0\n");
  EXPECT_EQ(r.status, 1);  // the radius of praseodymium, as typed
  vxtest::ExpectSameLines(Masked(r.log), vxtest::Fixture(Family, "session_nacl_pbso4_file_pbso4.log"), "anglesite");
  // A keyword file lists the plain neutron table: its three plot files, not the resonant ones.
  EXPECT_EQ(vxtest::ReadLines((work_ / "plotted.txt").string()),
            (Lines{"neutrons_bcoh.pgf", "neutrons_sedinc.pgf", "neutrons_sea.pgf"}));
  EXPECT_FALSE(fs::exists(work_ / "neutrons_Gd_157_mod.pgf"));
}

}  // namespace
