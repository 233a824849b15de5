// Whole runs of the calculator's symmetry and transformation keywords against their golden logs: a keyword file
// read line by line as if typed, and the same file in the batch order.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "structfiles/ORVL_Structure_Files.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;

namespace {

class TabrixSymmetryRunTest : public tabrix_test::RunTest {
 protected:
  TabrixSymmetryRunTest() : RunTest("tabrix_symmetry_run_", true) {}
  void Keyword_File(const std::string& name) {
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/symmetry" / (name + ".qvl"), work_ / (name + ".qvl"));
  }
  // The keyword file read line by line: its status, its golden log, and the screen showing the same lines.
  tabrix_test::Run Expect_File_Run(const std::string& name, int status) {
    Keyword_File(name);
    tabrix_test::Run r = Tabrix({name});
    EXPECT_EQ(r.status, status) << name;
    vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/symmetry", name + "_file.log"));
    EXPECT_EQ(r.screen, r.log) << name;
    return r;
  }
  // The same file in the batch order against its golden log; the screen too where the caller asks.
  tabrix_test::Run Expect_Batch_Run(const std::string& name, int status, bool screen = false) {
    tabrix_test::Run b = Tabrix({}, "x\n2\n" + name + "\n0\n");
    EXPECT_EQ(b.status, status) << name;
    vxtest::ExpectSameLines(b.log, vxtest::Fixture("tabrix/symmetry", name + "_batch.log"));
    if (screen) {
      EXPECT_EQ(b.screen, b.log) << name;
    }
    return b;
  }
};

TEST_F(TabrixSymmetryRunTest, DisplacementParametersAndEigenvalues) {
  // Line by line: each THERM line answers at once, DIAG_MAT lists its matrix and its eigenvalues.
  Expect_File_Run("therm", 0);
  // In the batch order: THERM runs once at its step with the last line's values; DIAG_MAT only reads its matrix.
  Expect_Batch_Run("therm", 0, true);
}

TEST_F(TabrixSymmetryRunTest, AtomListsAndTheShapeFile) {
  // Line by line: the list in angstrom with the multiplicities of F m -3 m, the displacement table of isotropic atoms
  // (its header alone), the Cartesian list, and once CONN has asked for SHAPE, tabrix_shape.dat.
  // CONN NA1 SHAPE lists the neighbours through the whole group and writes shape_NA1.dat.
  Expect_File_Run("atoms", 0);
  EXPECT_EQ(vxtest::ReadLines((work_ / "shape_NA1.dat").string()).size(), 96u);  // 9 header lines, 87 vertices
  vxtest::ExpectSameLines(vxtest::ReadLines((work_ / "tabrix_shape.dat").string()),
                          vxtest::Fixture("tabrix/symmetry", "atoms_shape.dat"));
  fs::remove(work_ / "tabrix_shape.dat");
  // In the batch order: the last of ATOM_LIST and WRITE_ADP gives the one list; the Cartesian list is never written.
  Expect_Batch_Run("atoms", 0);
  EXPECT_FALSE(fs::exists(work_ / "tabrix_shape.dat"));
}

TEST_F(TabrixSymmetryRunTest, SpaceGroupReports) {
  // Line by line: each SG line reports its group as the report requests so far ask (SG_INFO stays on until SG_EXTI),
  // a symbol that names no group, the reduced sets, the MOVE lines, SG_EXTI and SG_ALL; sg.out never stays.
  Expect_File_Run("sg", 0);
  EXPECT_FALSE(fs::exists(work_ / "sg.out"));
  // In the batch order: one report of the last group, as SG_ALL asks: its description, its t-subgroups.
  Expect_Batch_Run("sg", 0);
  EXPECT_FALSE(fs::exists(work_ / "sg.out"));
}

TEST_F(TabrixSymmetryRunTest, SiteReports) {
  // Line by line: each SITE_INFO line reports its atoms in the group of the moment.
  Expect_File_Run("site", 0);
}

TEST_F(TabrixSymmetryRunTest, TransformationsOperatorsAndSets) {
  // Each keyword file line by line and in the batch order, against its golden logs.
  const char* const files[] = {
      // Each MATR line lists its matrix and the new cell, which replaces the cell unless NO_UPDATE; a singular matrix
      // leaves the cell as it was. In the batch order: the last matrix, once.
      "matr",
      // Each matrix takes the atoms into its axes, a singular one changes nothing; MOVE, TRANSLATION and INSIDE move
      // them. In the batch order: the last matrix, then INSIDE and the last translation.
      "coord",
      // WRITE_SYM_OP lists the operators with their kinds, APPLY_OP applies them to the atom. In the batch order: the
      // list completed once, listed and applied.
      "symm",
      // The predefined sets; in the batch order TRICLINIC and MONOCLINIC asked for anywhere keep the cell.
      "sets",
  };
  for (const char* name : files) {
    Expect_File_Run(name, 0);
    Expect_Batch_Run(name, 0);
  }
}

TEST_F(TabrixSymmetryRunTest, SpaceGroupLists) {
  // Line by line: every group with its marks (65 chiral, 22 enantiomorphic, 68 polar) and the three legends; the
  // filters alone and together (a chiral list without its mark, laue_10 with multiplicities, a lattice letter alone
  // that selects no system, ranges that keep nothing); LST_LAUE; and the group of SPGR still current after a list.
  const tabrix_test::Run r = Expect_File_Run("list", 0);
  int lines = 0, chiral = 0, enantiomorphic = 0, polar = 0;
  for (const std::string& line : r.log) {
    if (line.rfind("            IT#", 0) != 0) continue;
    if (++lines > 230) continue;  // the marks of the first, unfiltered list
    chiral += line[25] == '+';
    enantiomorphic += line[26] == '*';
    polar += line[27] == '\xA7';
  }
  EXPECT_EQ(chiral, 65);
  EXPECT_EQ(enantiomorphic, 22);
  EXPECT_EQ(polar, 68);
  EXPECT_EQ(lines, 230 + 65 + 17 + 12 + 6 + 13);
  // In the batch order: one list, with the filters of the last LIST_SG line.
  Expect_Batch_Run("list", 0);
}

TEST_F(TabrixSymmetryRunTest, P21cSession) {
  // A whole P 21/c session, typed at the prompt and read from a keyword file: the group report, the sites of a
  // general position and of three inversion centres, the star of k, the supercell atoms, operators in text and
  // numbers, displacements, the monoclinic change of axes with the group in the new axes, a filtered list of the
  // groups, the Laue classes and the rhombohedral cell on hexagonal axes and back.
  const std::vector<std::string> session = vxtest::Fixture("tabrix/symmetry", "session_p21c.txt");
  std::string typed;
  for (const std::string& line : session) {
    if (line.rfind('!', 0) != 0) typed += line + "\n";
  }
  tabrix_test::Run t = Tabrix({}, typed + "xx\n");
  EXPECT_EQ(t.status, 0);
  vxtest::ExpectSameLines(t.log, vxtest::Fixture("tabrix/symmetry", "session_p21c_typed.log"));
  EXPECT_EQ(t.screen, t.log);
  fs::remove(work_ / "tabrix.cif");

  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/symmetry/session_p21c.txt", work_ / "session_p21c.qvl");
  tabrix_test::Run r = Tabrix({"session_p21c"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/symmetry", "session_p21c_file.log"));
  EXPECT_EQ(r.screen, r.log);

  // ACTA: the group and the atoms read back through the suite's CIF reader.
  const std::vector<std::string> text = vxtest::ReadLines((work_ / "tabrix.cif").string());
  ASSERT_FALSE(text.empty());
  ORVL_Structure_Files::Text_Lines lines(static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) lines(static_cast<int>(i) + 1) = text[i];
  ORVL_Cell_Metrics::Cell_Type c;
  ORVL_Crystallographic_Symmetry::Space_Group g;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_CIF_Structure(lines, lines.size(), c, g, atoms);
  // Each group report writes its group again, which the block holds already; APPLY_OP's atom loop gives the atom
  // names other values and starts a block of its own: no block gives a data name twice.
  ORVL_Structure_Files::CIF_Token_List tokens;
  ORVL_Structure_Files::Read_CIF_Tokens(lines, 1, lines.size(), tokens);
  ASSERT_FALSE(tokens.Failed) << tokens.Message;
  std::vector<std::string> blocks;
  std::set<std::string> names;
  for (int i = 1; i <= tokens.Count; ++i) {
    const ORVL_Structure_Files::CIF_Token& k = tokens.Tokens(i);
    if (k.Kind == ORVL_Structure_Files::CIF_Token_Kind::Block) {
      blocks.push_back(k.Text);
      names.clear();
    } else if (k.Kind == ORVL_Structure_Files::CIF_Token_Kind::Tag) {
      EXPECT_TRUE(names.insert(k.Text).second) << "data_" << blocks.back() << ": " << k.Text << " (line " << k.Line << ")";
    }
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"tabrix", "tabrix_2"}));
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.Multiplicity, 4);
  ASSERT_EQ(atoms.Atom_Count, 4);
  const char* labels[4] = {"C1", "O1", "O2", "N1"};
  const float y[4] = {0.2345f, 0.f, 0.f, 0.5f};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(atoms.Atoms(i).Label.trimmed(), labels[i - 1]);
    EXPECT_NEAR(atoms.Atoms(i).Position(2), y[i - 1], 1e-5f) << i;
  }
}

// The names of the steps whose marks a log shows, in the order they come; a step's later lines add nothing.
std::vector<std::string> Steps(const std::vector<std::string>& log) {
  const std::vector<std::pair<std::string, std::string>> marks = {
      {">> LIST OF SPACE GROUPS:", "LIST_SG"},
      {"> ATOMS LIST:", "ATOM_LIST"},
      {"> List of atoms with atomic coordinates inside the unit cell", "INSIDE"},
      {"Unit cell translation:", "TRANSLATION"},
      {"> HM symbol :", "group"},  // the summary
      {"Information on Space Group:", "group"},
      {">>> SYMMETRY OPERATORS", "WRITE_SYM_OP"},
      {"Transformation matrix for atomic coordinates:", "MATR"},
      {"> List of transformation matrices implemented in TABRIX:", "LIST_MATR"},
      {"--------- Triclinic  transformations -----------", "TRICLINIC"},
      {"--------- Monoclinic transformations -----------", "MONOCLINIC"},
      {"Rhomboedral cell  =====> Hexagonal cell", "RHOMB_HEX"},
      {"Hexagonal cell  =====>  Rhomboedral cell", "HEX_RHOMB"},
      {"--------- Transformations -----------", "PERMUT"},
      {"--------- Hexagonal transformations -----------", "TWIN_HEXA"},
      {"--------- Pseudo-hexagonal twinning in a monoclinic cell -----------", "TWIN_PSEUDO_HEXA"},
      {">> ANISOTROPIC THERMAL PARAMETERS CONVERSION:", "THERM"},
      {"> K star:", "STAR_K"},
      {"> Atoms in SUPERCELL:", "SUPERCELL"},
      {"> New coordinates:", "APPLY_OP"},
  };
  std::vector<std::string> steps;
  for (const std::string& line : log) {
    for (const auto& [mark, step] : marks) {
      if (line.find(mark) != std::string::npos && (steps.empty() || steps.back() != step)) steps.push_back(step);
    }
  }
  return steps;
}

TEST_F(TabrixSymmetryRunTest, TheBatchStepsInTheirOrderAndUnderTheirConditions) {
  // The keywords in the reverse of their steps: the batch runs them in its own order, each once, and the atom and
  // group steps only with atoms and a group.
  const std::string keywords =
      "CELL 7.1 8.5 9.2 90 101.5 90\nTHERM U_IJ 0.02 0.03 0.025 0.001 0.004 -0.002\nTWIN_PSEUDO_HEXA\nTWIN_HEXA\n"
      "PERMUT\nHEX_RHOMB\nRHOMB_HEX\nMONOCLINIC\nTRICLINIC\nLIST_MATR\nMATR #27\nWRITE_SYM_OP\n"
      "TRANSLATION 0.5 0 0\nINSIDE\nATOM_LIST\nLIST_SG cubic centric\n";
  struct Case {
    std::string extra;
    std::vector<std::string> steps;
  };
  const std::vector<std::string> always_after = {"MATR",      "LIST_MATR", "TRICLINIC", "MONOCLINIC", "RHOMB_HEX",
                                                 "HEX_RHOMB", "PERMUT",    "TWIN_HEXA", "TWIN_PSEUDO_HEXA", "THERM"};
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), always_after.begin(), always_after.end());
    return first;
  };
  const std::vector<Case> cases = {
      {"SPGR P 21/c\nATOM O1 O 0.1 0.2 0.3\n",
       with({"LIST_SG", "ATOM_LIST", "INSIDE", "TRANSLATION", "group", "WRITE_SYM_OP"})},
      {"ATOM O1 O 0.1 0.2 0.3\n", with({"LIST_SG", "ATOM_LIST", "INSIDE", "TRANSLATION"})},
      {"SPGR P 21/c\n", with({"LIST_SG", "group", "WRITE_SYM_OP"})},
      {"", with({"LIST_SG"})},
  };
  for (const Case& c : cases) {
    { std::ofstream(work_ / "order.qvl") << keywords << c.extra; }
    fs::remove(work_ / "tabrix.log");
    tabrix_test::Run b = Tabrix({}, "x\n2\norder\n0\n");
    EXPECT_EQ(b.status, 0) << c.extra;
    EXPECT_EQ(Steps(b.log), c.steps) << c.extra;
  }
}

TEST_F(TabrixSymmetryRunTest, ThePromptRunsEachKeywordAtOnceUnderItsConditions) {
  // Typed one by one: each keyword answers in its place when its condition holds, and is silent when it does not.
  struct Case {
    std::string typed;
    std::vector<std::string> bare, full;  // the steps answered without cell, group and atoms, and with them
  };
  const std::vector<Case> cases = {
      {"apply_op", {}, {"APPLY_OP"}},
      {"inside", {}, {"INSIDE"}},
      {"translation 0.5 0 0", {}, {"TRANSLATION"}},
      {"star_k", {}, {"STAR_K"}},
      {"supercell 2 1 1", {}, {"SUPERCELL"}},
      {"sg_info", {}, {"group"}},
      {"write_sym_op", {"WRITE_SYM_OP"}, {"WRITE_SYM_OP"}},
      {"list_sg cubic centric", {"LIST_SG"}, {"LIST_SG"}},
      {"list_matr", {"LIST_MATR"}, {"LIST_MATR"}},
      {"monoclinic", {"MONOCLINIC"}, {"MONOCLINIC"}},
      {"permut", {"PERMUT"}, {"PERMUT"}},
  };
  const std::string full = "cell 7.1 8.5 9.2 90 101.5 90\nspgr p 21/c\natom o1 o 0.1 0.2 0.3\nqvec 0.5 0 0\n";
  for (const bool with : {false, true}) {
    std::string typed = with ? full : "";
    for (const Case& c : cases) typed += "lst_laue\n" + c.typed + "\n";
    tabrix_test::Run r = Tabrix({}, typed + "xx\n");
    // The answer of each keyword: the log from its echo to the echo of the Laue list typed after it.
    for (std::size_t k = 0; k < cases.size(); ++k) {
      std::string echo = cases[k].typed;
      for (char& ch : echo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      echo = ">> Input command: " + echo;
      std::vector<std::string> answer;
      bool in = false;
      for (const std::string& l : r.log) {
        if (l.find(">> Input command: LST_LAUE") != std::string::npos) {
          if (in) break;
          continue;
        }
        if (l.find(echo) != std::string::npos && l.size() == l.find(echo) + echo.size()) {
          in = true;
          continue;
        }
        if (in) answer.push_back(l);
      }
      EXPECT_EQ(Steps(answer), with ? cases[k].full : cases[k].bare) << cases[k].typed << (with ? " (full)" : " (bare)");
    }
  }
}

}  // namespace
