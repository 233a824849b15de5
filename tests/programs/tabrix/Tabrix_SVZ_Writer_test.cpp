// The scene file for the 3-D viewer: the 211 bond rules and their texts, the rules chosen by the elements present
// (charges removed, peaks counted), the options POLY, MOLE, NO_H and RUN, the refusals, the names, a golden file,
// and the viewer started with the file as its one argument.
#include "cif_writers/Tabrix_SVZ_Writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace SW = Tabrix_SVZ_Writer;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// Fills the program's global stores with a small structure, lets the writer turn them into scene
// lines, and checks those lines, the file written from them and the screen text. Structure
// supplies atoms, group and cell, and take_svz_options sets the options. Both must come before the
// lines are asked for, because svz_file_lines takes no arguments and works from the stores. Reset
// puts that shared state back to its start, so nothing set for one structure colours the next.
class TabrixSVZWriter : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixSVZWriter() : ClearedFolderListingTest("tabrix_svz_writer_") {}
  // RulesFollowTheElementsPresent also calls this by hand between its cases: Structure appends its
  // atoms, so without it each case would still hold the elements of the one before.
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Request_Keywords::Test_Writes::svz_options = Tabrix_Request_Keywords::Svz_Options{};
    Tabrix_Test_Access::values<Tabrix_Connectivity::Connectivity_Store>().central_element.clear();
    Tabrix_Geometry_Requests::Test_Writes::geometry_requests = Tabrix_Geometry_Requests::Geometry_Requests{};
  }
  // Atoms of the given labels and species, a group and a cell.
  static void Structure(const std::vector<std::pair<std::string, std::string>>& atoms) {
    CD::Crystal_Data& d = CD::crystal_data;
    d.job_title = "scene test";
    d.current_space_group_symbol = "P 21/c";
    d.space_group_defined = true;
    Tabrix_Cell::set_cell({5.4307f, 6.f, 7.f, 90.f, 95.5f, 90.f});
    // Atom n of the list lies at x = 0.1 n, with y and z fixed. An expected ATOM line therefore
    // shows which place in the list it came from: 0.30000 is the third atom.
    float x = 0.1f;
    for (const auto& [label, type] : atoms) {
      CD::Atom a;
      a.label = label;
      a.type = type;
      a.coord = {x, 0.25f, 0.5f};
      x += 0.1f;
      d.atoms.push_back(a);
    }
  }
  // Builds the whole scene anew on each call, so it shows the options as they stand at that
  // moment. The match is at column 1 only: a line commented out with "!" is not found under its
  // keyword.
  static std::vector<std::string> lines_beginning(const std::string& start) {
    std::vector<std::string> out;
    for (const std::string& l : SW::svz_file_lines()) {
      if (l.rfind(start, 0) == 0) out.push_back(l);
    }
    return out;
  }
};

TEST_F(TabrixSVZWriter, TheBondRuleTable) {
  const std::vector<SW::Bond_Rule>& r = SW::bond_rules();
  ASSERT_EQ(r.size(), 211u);
  int hydrogen = 0;
  for (const SW::Bond_Rule& b : r) {
    hydrogen += b.hydrogen;
    // The length counts because RADIUS is appended straight after this text. The parts "CONN ", "C
    // ", "C   ", "0.   " and "1.7 " add up to 22; a rule that starts with SN has one blank fewer
    // after its second element, hence 21.
    EXPECT_EQ(SW::rule_text(b).size(), b.first == "SN" ? 21u : 22u) << SW::rule_text(b);
  }
  EXPECT_EQ(hydrogen, 4);
  EXPECT_EQ(SW::rule_text(r.front()), "CONN C   C   0.   1.7 ");
  EXPECT_EQ(SW::rule_text(r[2]), "CONN C   BR  0.   2.  ");
  EXPECT_EQ(SW::rule_text(r.back()), "CONN ZR  SE  0.   2.6 ");
  std::vector<std::string> texts;
  for (const SW::Bond_Rule& b : r) texts.push_back(SW::rule_text(b));
  for (const char* t : {"CONN SN  CL 0.   2.  ", "CONN HG  I   0.   3.5 ", "CONN I   HG  0.   3.4 ", "CONN CL  O   0.   2.0 "}) {
    EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 1) << t;
  }
}

TEST_F(TabrixSVZWriter, CarbonAndHydrogenGiveTheGoldenFile) {
  Structure({{"C1", "C"}, {"H1", "H"}, {"H2", "H"}});
  const Lines said = Capture(6, [] { SW::create_svz_file("ch.cif", "cif"); });
  EXPECT_EQ(said, (Lines{"   ", "     >> ch_cif.SVZ (for strucvue) file has been created.", "   "}));
  vxtest::ExpectSameLines(vxtest::ReadLines("ch_cif.SVZ"), vxtest::Fixture("tabrix/structure_files", "ch_cif.SVZ"));
}

TEST_F(TabrixSVZWriter, RulesFollowTheElementsPresent) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> atoms;
    // The full list of CONN lines in the order written. Comparing all of it also catches a rule
    // too many: iron with oxygen must give no FE FE and no O O line.
    std::vector<std::string> conn;
  };
  const std::vector<Case> cases = {
      // charges go, so iron and oxygen bond; calcium is never carbon; tungsten has no rule
      {{{"Fe1", "Fe3+"}, {"O1", "O2-"}}, {"CONN FE  O   0.   2.6 RADIUS 1."}},
      {{{"Ca1", "Ca"}, {"O1", "O"}, {"W1", "W"}}, {"CONN CA  O   0.   2.9 RADIUS 1."}},
      // a peak has no ATOM line but its element counts
      {{{"Q1", "C"}, {"q2", "H"}}, {"CONN C   C   0.   1.7 RADIUS 1.", "CONN C   H   0.   1.4 RADIUS 0.5"}},
      {{{"Hg1", "Hg"}, {"I1", "I"}},
       {"CONN HG  HG  0.   3.0 RADIUS 1.", "CONN HG  I   0.   3.5 RADIUS 1.", "CONN I   I   0.   2.6 RADIUS 1.",
        "CONN I   HG  0.   3.4 RADIUS 1."}},
      {{{"Sn1", "Sn"}, {"Cl1", "Cl"}}, {"CONN SN  CL 0.   2.  RADIUS 1."}},
  };
  for (const Case& c : cases) {
    Reset();
    Structure(c.atoms);
    EXPECT_EQ(lines_beginning("CONN"), c.conn) << c.atoms[0].second;
  }
  Reset();
  // The two peaks, Q in either case, still use up x = 0.1 and 0.2, so the first ATOM line starts
  // at 0.3. Labels come out in capitals and Fe3+ as FE; tungsten gets its atom line although no
  // bond rule names it.
  Structure({{"Q1", "C"}, {"q2", "H"}, {"W1", "W"}, {"Fe1", "Fe3+"}});
  EXPECT_EQ(lines_beginning("ATOM"), (std::vector<std::string>{"ATOM W1    W     0.30000  0.25000  0.50000  RADIUS 1.",
                                                               "ATOM FE1   FE    0.40000  0.25000  0.50000  RADIUS 1."}));
}

TEST_F(TabrixSVZWriter, TheOptionsOfTheKeyword) {
  Structure({{"Ni1", "Ni"}, {"O1", "O"}, {"H1", "H"}, {"C1", "C"}});
  // An option counts only as a whole word: POLYHEDRA must not switch POLY on.
  Tabrix_Request_Keywords::take_svz_options("CREATE_SVZ NO_H POLYHEDRA");
  EXPECT_TRUE(Tabrix_Request_Keywords::Test_Writes::svz_options.NO_H);
  EXPECT_FALSE(Tabrix_Request_Keywords::Test_Writes::svz_options.POLY);
  EXPECT_EQ(lines_beginning("ATOM H"), std::vector<std::string>{});
  for (const std::string& l : lines_beginning("CONN")) EXPECT_EQ(l.find("H   0."), std::string::npos) << l;
  // Each call starts from fresh options: the NO_H of the line before is gone, so H1 and its bonds
  // are back below.
  Tabrix_Request_Keywords::take_svz_options("CREATE_SVZ POLY MOLE");
  const std::vector<std::string> all = SW::svz_file_lines();
  EXPECT_EQ(all[2], "! next line is commented : only the asymetric unit cell is drawn");
  EXPECT_EQ(all[3], "!SPACEG  P 21/c");
  // The smallest and largest x, y and z of the four atoms. The upper 0.40 prints unchanged here
  // while 0.88 becomes 0.89 in the last check of this test, so the margin grows with the value and
  // is no fixed 0.01.
  EXPECT_EQ(all[5], "BOX    0.10    0.40    0.25    0.25    0.50    0.50  ");
  // Under POLY MOLE the metal atom and its bonds shrink to radius 0.; without options iron had 1.
  // in both places.
  EXPECT_EQ(lines_beginning("ATOM NI1"), std::vector<std::string>{"ATOM NI1   NI    0.10000  0.25000  0.50000  RADIUS 0."});
  EXPECT_EQ(lines_beginning("ATOM H1"), std::vector<std::string>{"ATOM H1    H     0.30000  0.25000  0.50000  RADIUS 0.3"});
  EXPECT_EQ(lines_beginning("CONN O   H"), std::vector<std::string>{"CONN O   H   0.   1.4 RADIUS 0.5"});
  EXPECT_EQ(lines_beginning("CONN NI  O"), std::vector<std::string>{"CONN NI  O   0.   2.6 RADIUS 0."});
  EXPECT_EQ(all.back(), "POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
  Tabrix_Test_Access::values<Tabrix_Connectivity::Connectivity_Store>().central_element = "NI";
  Tabrix_Geometry_Requests::Test_Writes::geometry_requests.conn.atom = "Ni1";
  EXPECT_EQ(SW::svz_file_lines().back(), "POLY NI1 COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
  Tabrix_Request_Keywords::take_svz_options("CREATE_SVZ");
  // Without POLY the line is still written, but commented out, with the label in its own case and
  // radius 1. instead of 2.
  EXPECT_EQ(SW::svz_file_lines().back(), "!POLY Ni1 COLOR 1 1 0 0.5 EDGES RADIUS 1. EDGECOL 1 1 0");
  // The box of the format's example, negative values scaled as they are.
  CD::crystal_data.atoms.resize(2);
  CD::crystal_data.atoms[0].coord = {0.12f, -0.25f, 0.f};
  CD::crystal_data.atoms[1].coord = {0.88f, 0.75f, 0.62f};
  Tabrix_Request_Keywords::take_svz_options("CREATE_SVZ MOLE");
  EXPECT_EQ(SW::svz_file_lines()[5], "BOX    0.12    0.89   -0.25    0.76    0.00    0.63  ");
}

TEST_F(TabrixSVZWriter, RefusalsAndNames) {
  // Group and atoms are both absent here, yet only the group is reported: it is checked first, and
  // the refusal ends the work. Setting the group then brings up the message about atoms.
  EXPECT_EQ(Capture(6, [] { SW::create_svz_file("x.cif", "cif"); }),
            (Lines{"   ", "   Space group has be known. Please enter SPGR instruction !", "   "}));
  CD::crystal_data.space_group_defined = true;
  EXPECT_EQ(Capture(6, [] { SW::create_svz_file("x.cif", "cif"); }),
            (Lines{"   ", "   No atoms. Please enter ATOM instruction !", "   "}));
  EXPECT_FALSE(fs::exists("x_cif.SVZ"));
  // The name is cut at the first dot after the last slash, then an underscore, the kind and .SVZ
  // follow: a.b.cif gives a_cif.SVZ, while the dot in the folder run.1 is left alone. An input
  // without a dot gives tabrix.SVZ whatever the kind.
  const std::vector<std::array<std::string, 3>> names = {{"struct.cif", "cif", "struct_cif.SVZ"},
                                                         {"a.b.cif", "cif", "a_cif.SVZ"},
                                                         {"job", "INS", "tabrix.SVZ"},
                                                         {"", "", "tabrix.SVZ"},
                                                         {".cif", "cif", "_cif.SVZ"},
                                                         {"run.1/p.res", "INS", "run.1/p_INS.SVZ"}};
  for (const auto& [input, kind, name] : names) EXPECT_EQ(SW::svz_file_name(input, kind), name) << input;
}

TEST_F(TabrixSVZWriter, RunStartsTheViewerWithTheFileAsItsArgument) {
  Structure({{"C1", "C"}});
  const fs::path bin = fs::current_path() / "bin";
  fs::create_directories(bin);
  {
    std::ofstream s(bin / "strucvue");
    s << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n";
  }
  fs::permissions(bin / "strucvue", fs::perms::owner_all);
  // Copied into a string because setenv may overwrite the memory getenv points to. The new PATH
  // keeps /usr/bin and /bin, where the script finds dirname.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  Tabrix_Request_Keywords::take_svz_options("CREATE_SVZ RUN");
  // A name the command interpreter would take apart reaches the viewer whole.
  Capture(6, [] { SW::create_svz_file("a b;rm x.cif", "cif"); });
  ::setenv("PATH", "/nonexistent", 1);
  const Lines missing = Capture(6, [] { SW::create_svz_file("c.cif", "cif"); });
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(vxtest::ReadLines((bin / "args.txt").string()), (Lines{"a b;rm x_cif.SVZ|"}));
  EXPECT_EQ(missing.back(), "   ");
  // The message is the last line but one, since a blank line closes the output.
  EXPECT_EQ(missing[missing.size() - 2], "   ! The viewer strucvue could not be started.");
}

}  // namespace
