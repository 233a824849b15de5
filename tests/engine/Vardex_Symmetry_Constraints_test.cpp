#include "codes/Vardex_Symmetry_Constraints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "codes/Vardex_Refinement_Codes.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "math/orvl_math_general.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace CD = Vardex_Refinement_Codes;
namespace SY = Vardex_Symmetry_Constraints;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace A = Vardex_Run_Data::atom;

namespace {

struct Screen_Run {
  engine_test::Scratch_Folder folder{"constraints"};
  engine_test::Screen_Capture screen;
};

// One pattern, one phase of the given group with Aut on, a cubic cell of 4 A, no atoms; `top` is the largest
// number in use (a code of the first global slot).
void fresh(const char* group = "P 1", int top = 20) {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Nph = 1;
  RD::Run.Aut = RD::L_True;
  RD::Run.Cry = 0;
  RD::Pattern(1).Glb_Code(1) = 10.0f * static_cast<float>(top) + 1.0f;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Nat = 0;
  ph.Jbt = 0;
  ph.N_Commands = 0;
  ph.Name = "test phase";
  CS::Set_SpaceGroup(group, ph.SpG);
  ph.Laue = CS::Laue_Class_Number(ph.SpG.Laue_Class.view());
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{4.0f, 4.0f, 4.0f}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f},
                                      RD::Phase_Cell(ph));
}

RD::Control_Atom_Record& atom(const char* label, const char* typ, std::vector<float> x, float biso = 0.5f,
                              std::vector<float> codes = {0, 0, 0, 0}, int n_t = 0) {
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Control_Atom_Record& a = RD::Atoms(++ph.Nat);
  a = RD::Control_Atom_Record{};
  a.Atom = label;
  a.Typ = typ;
  a.N_t = n_t;
  for (int i = 1; i <= 3; ++i) a.Val(i) = x[static_cast<size_t>(i - 1)];
  a.Val(A::Biso) = biso;
  a.Val(A::Occ) = 1.0f;
  for (int i = 1; i <= 4; ++i) a.Code(i) = codes[static_cast<size_t>(i - 1)];
  return a;
}

void command(const char* line) { RD::Phase(1).Commands(++RD::Phase(1).N_Commands) = line; }

std::vector<float> codes(int row, int first, int last) {
  std::vector<float> c;
  for (int s = first; s <= last; ++s) c.push_back(RD::Atoms(row).Code(s));
  return c;
}

std::vector<float> cell_codes(int pattern = 1) {
  std::vector<float> c;
  for (int s = 6; s <= 11; ++s) c.push_back(RD::Phase_Pattern(1, pattern).Code(s));
  return c;
}

void set_cell_codes(std::vector<float> c, int pattern = 1) {
  for (int s = 6; s <= 11; ++s) RD::Phase_Pattern(1, pattern).Code(s) = c[static_cast<size_t>(s - 6)];
}

}  // namespace

// SAME pairs give each species one Biso parameter; a negative value sets Biso and loses its sign in the stored
// line, a species with a sign of its own keeps it.
TEST(Apply_Symmetry_Constraints, SamePairs) {
  Screen_Run run;
  fresh();
  atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.7f);
  atom("O1", "O", {0.3f, 0.2f, 0.1f}, 0.9f);
  atom("O2", "O-2", {0.4f, 0.2f, 0.1f}, 0.9f);
  atom("Fe2", "Fe", {0.6f, 0.2f, 0.1f}, 0.8f);
  command("SAME_BISO Fe -0.50 O 0.80 O-2 -x");
  CD::Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(A::Biso), 0.5f);
  EXPECT_FLOAT_EQ(RD::Atoms(4).Val(A::Biso), 0.5f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(A::Biso), 0.9f);
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(A::Biso), 0.9f);  // the value does not read: Biso unchanged
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(A::Biso), 211.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(4).Code(A::Biso), 211.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Code(A::Biso), 221.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(3).Code(A::Biso), 231.0f);
  EXPECT_EQ(RD::Run.Maximum_Lcode, 23);
  EXPECT_EQ(RD::Phase(1).Commands(1).trimmed(), "SAME_BISO Fe  0.50 O 0.80 O-2  x");
}

// FIX_ species first clears every code of the atom; a SAME pair then still gives its Biso code.
TEST(Apply_Symmetry_Constraints, FixSpeciesThenSame) {
  Screen_Run run;
  fresh();
  atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.7f, {11, 21, 31, 41});
  atom("O1", "O", {0.3f, 0.2f, 0.1f}, 0.9f, {51, 61, 71, 81});
  command("FIX_SPC Fe");
  command("SAME_BISO Fe 0.5");
  CD::Apply_Symmetry_Constraints();
  EXPECT_EQ(codes(1, 1, 4), (std::vector<float>{0, 0, 0, 211}));
  EXPECT_EQ(codes(2, 1, 4), (std::vector<float>{51, 61, 71, 81}));
}

// The cell codes follow the Laue class; a code without number gets one in each pattern.
TEST(Apply_Symmetry_Constraints, CellCodesByLaueClass) {
  struct Case {
    const char* group;
    const char* setting;  // blank: the group's own
    std::vector<float> in, want;
  };
  const std::vector<Case> cases = {
      {"P m -3 m", "", {21, 0, 0, 0, 0, 0}, {21, 21, 21, 0, 0, 0}},
      {"P 63/m m c", "", {31, 0, 41, 0, 0, 0}, {31, 31, 41, 0, 0, 31}},
      {"P 1 21/c 1", "-b1", {21, 31, 41, 51, 61, 71}, {21, 31, 41, 0, 61, 0}},
      {"P 1 21/c 1", "c1", {21, 31, 41, 51, 61, 71}, {21, 31, 41, 0, 0, 71}},
      {"P m m m", "", {21, 31, 41, 51, 61, 71}, {21, 31, 41, 0, 0, 0}},
      {"P 4/m m m", "", {21, 0, 41, 51, 0, 0}, {21, 21, 41, 0, 0, 0}},
      {"R -3 m", "", {21, 0, 0, 0.5f, 0, 0}, {21, 21, 21, 211, 211, 211}},
      {"P -1", "", {21, 31, 41, 51, 61, 71}, {21, 31, 41, 51, 61, 71}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Screen_Run run;
    fresh(c.group);
    if (c.setting[0] != '\0') RD::Phase(1).SpG.Setting_Choice = c.setting;
    if (std::string(c.group) == "R -3 m") RD::Phase(1).Laue = 7;  // rhombohedral axes
    set_cell_codes(c.in);
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(cell_codes(), c.want);
  }
  Screen_Run run;
  fresh("P m -3 m");
  RD::Run.NPATT = 2;
  set_cell_codes({0.5f, 0, 0, 0, 0, 0}, 1);
  set_cell_codes({0.5f, 0, 0, 0, 0, 0}, 2);
  CD::Apply_Symmetry_Constraints();
  EXPECT_EQ(cell_codes(1), (std::vector<float>{211, 211, 211, 0, 0, 0}));
  EXPECT_EQ(cell_codes(2), (std::vector<float>{221, 221, 221, 0, 0, 0}));
}

// N_t -2 turns Biso into the betas of the site: m-3m of a cubic cell of 4 A.
TEST(Apply_Symmetry_Constraints, BisoToBetasOnCubicSite) {
  Screen_Run run;
  fresh("F m -3 m");
  atom("Cu", "Cu", {0, 0, 0}, 0.8f, {0, 0, 0, 51}, -2);
  CD::Apply_Symmetry_Constraints();
  const RD::Control_Atom_Record& a = RD::Atoms(1);
  EXPECT_EQ(a.N_t, 2);
  for (int s = A::Beta11; s <= A::Beta33; ++s) EXPECT_FLOAT_EQ(a.Val(s), 0.0125f);
  for (int s = A::Beta12; s <= A::Beta23; ++s) EXPECT_EQ(a.Val(s), 0.0f);
  EXPECT_EQ(codes(1, A::Beta11, A::Beta23), (std::vector<float>{51, 51, 51, 0, 0, 0}));
  EXPECT_EQ(a.Val(A::Biso), 0.0f);
  EXPECT_EQ(a.Code(A::Biso), 0.0f);
  EXPECT_EQ(codes(1, 1, 3), (std::vector<float>{0, 0, 0}));

  vx::rt::FVec<float, 6> betas{}, c{};
  SY::Biso_To_Betas(1, 0.8f, 0.0f, betas, c);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(c(i), 0.0f);
}

// The items of the phase name: FIX before VARY leaves the VARY part empty, and the FIX part reads to the end.
TEST(Apply_Symmetry_Constraints, NameItems) {
  struct Case {
    const char* name;
    std::vector<float> in, want;
  };
  const std::vector<Case> cases = {
      {"Phase FIX xyz VARY b", {11, 21, 31, 41}, {0, 0, 0, 0}},
      {"Phase VARY xyz 0.5", {0, 0, 31, 41}, {210.5f, 220.5f, 31, 41}},
      {"Phase VARY xyz", {0, 0, 0, 41}, {211, 221, 231, 41}},
      {"Phase VARY b", {11, 21, 31, 0}, {11, 21, 31, 211}},
      {"Phase VARY xyz FIX b", {0, 0, 0, 41}, {211, 221, 231, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen_Run run;
    fresh();
    RD::Phase(1).Name = c.name;
    atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.7f, c.in);
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(codes(1, 1, 4), c.want);
  }
}

// VARY and FIX command lines: items for all atoms and label lists, labels cut at 6 characters.
TEST(Apply_Symmetry_Constraints, VaryAndFixCommandLines) {
  struct Case {
    std::vector<const char*> lines;
    std::vector<std::vector<float>> want;  // X, Y, Z, Biso codes of Fe1, O2, Pb1, ABCDEF
  };
  const std::vector<float> zero = {0, 0, 0, 0};
  const std::vector<Case> cases = {
      {{"VARY xyz_Fe1 xyz_O2"}, {{211, 221, 231, 0}, {241, 251, 261, 0}, zero, zero}},
      {{"VARY xyz 0.5"}, {{210.5f, 220.5f, 230.5f, 0}, {240.5f, 250.5f, 260.5f, 0}, {270.5f, 280.5f, 290.5f, 0},
                         {300.5f, 310.5f, 320.5f, 0}}},
      {{"VARY b_Pb1"}, {zero, zero, {0, 0, 0, 211}, zero}},
      {{"VARY x_ABCDEFG y_Fe1", "VARY  z_O2"}, {{0, 211, 0, 0}, {0, 0, 221, 0}, zero, {231, 0, 0, 0}}},
      {{"VARY xyz b", "FIX x_Fe1 b_O2", "FIX  z_ABCDEF"},
       {{0, 221, 231, 211}, {251, 261, 271, 0}, {291, 301, 311, 281}, {331, 341, 0, 321}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    Screen_Run run;
    fresh();
    atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f});
    atom("O2", "O", {0.3f, 0.2f, 0.1f});
    atom("Pb1", "Pb", {0.5f, 0.2f, 0.1f});
    atom("ABCDEF", "Pb", {0.7f, 0.2f, 0.1f});
    for (const char* l : c.lines) command(l);
    CD::Apply_Symmetry_Constraints();
    for (int row = 1; row <= 4; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(codes(row, 1, 4), c.want[static_cast<size_t>(row - 1)]);
    }
    EXPECT_TRUE(run.screen.lines().empty());
  }
}

// A 49th label of one list is skipped with one warning naming the list.
TEST(Apply_Symmetry_Constraints, FullLabelList) {
  Screen_Run run;
  fresh();
  for (int i = 1; i <= 49; ++i) atom(("A" + std::to_string(i)).c_str(), "O", {0.01f * static_cast<float>(i), 0.2f, 0.3f});
  for (int first = 1; first <= 49; first += 16) {
    std::string line = "VARY";
    for (int i = first; i < first + 16 && i <= 50; ++i) line += " x_A" + std::to_string(i);
    command(line.c_str());
  }
  CD::Apply_Symmetry_Constraints();
  EXPECT_NE(RD::Atoms(48).Code(A::X), 0.0f);
  EXPECT_EQ(RD::Atoms(49).Code(A::X), 0.0f);
  const auto lines = run.screen.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " => W A R N I N G: more than 48 labels in the VARY x list, the others skipped!");
}

// DLIM items of the command lines, a pattern beyond the run refused.
TEST(Apply_Symmetry_Constraints, DlimCommandLines) {
  Screen_Run run;
  fresh();
  RD::Run.NPATT = 2;
  command("DLIM 2 1.25 DLIM 3 0.9");
  CD::Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 2).DLIM, 1.25f);
  const auto lines = run.screen.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " =>  Values of n_pat and dlim:   2   1.250");
  EXPECT_EQ(lines[1], " =>  Values of n_pat and dlim:   3   0.900");
  EXPECT_EQ(lines[2], " => W A R N I N G: Dlim not applied!");
}

// A second atom on the site of an earlier one takes its codes, keeps its own position and is not constrained
// again; the site symmetry constrains the others. Aut 0 and annealing runs change no atom code. The tolerance comes back.
TEST(Apply_Symmetry_Constraints, SitesAndSwitches) {
  struct Case {
    bool aut;
    int cry;
    bool constrained;
  };
  for (const Case& c : std::vector<Case>{{true, 0, true}, {false, 0, false}, {true, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.aut) + " " + std::to_string(c.cry));
    Screen_Run run;
    fresh("P 6/m m m");
    RD::Run.Aut = c.aut ? RD::L_True : RD::L_False;
    RD::Run.Cry = c.cry;
    atom("Zn1", "Zn", {1.0f / 3.0f, 2.0f / 3.0f, 0.21f}, 0.5f, {11, 21, 31, 41});
    atom("Zn2", "Zn", {1.0f / 3.0f, 2.0f / 3.0f, 0.2105f}, 0.5f, {51, 61, 71, 81});
    atom("O1", "O", {0.17f, 0.34f, 0.0f}, 0.5f, {1, 1, 1, 0});
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(orvl_math_general::epsg, 1.0e-5f);
    if (!c.constrained) {
      EXPECT_EQ(codes(2, 1, 4), (std::vector<float>{51, 61, 71, 81}));
      EXPECT_EQ(codes(3, 1, 4), (std::vector<float>{1, 1, 1, 0}));
      continue;
    }
    EXPECT_EQ(codes(1, 1, 4), (std::vector<float>{0, 0, 31, 41}));
    EXPECT_EQ(codes(2, 1, 4), (std::vector<float>{0, 0, 31, 41}));
    EXPECT_FLOAT_EQ(RD::Atoms(2).Val(A::Z), 0.2105f);
    EXPECT_EQ(codes(3, 1, 4), (std::vector<float>{211, 212, 0, 0}));
  }
}

// Anisotropic atoms: the six betas of a 6-fold axis and of a general position.
TEST(Apply_Symmetry_Constraints, AnisotropicSites) {
  Screen_Run run;
  fresh("P 63 m c");
  RD::Control_Atom_Record& zn = atom("Zn", "Zn", {1.0f / 3.0f, 2.0f / 3.0f, 0.0f}, 0.0f, {0, 0, 11, 0}, 2);
  for (int s = A::Beta11; s <= A::Beta23; ++s) zn.Code(s) = 1.0f;
  zn.Val(A::Beta11) = 0.01f;
  CD::Apply_Symmetry_Constraints();
  EXPECT_EQ(codes(1, 1, 3), (std::vector<float>{0, 0, 11}));
  EXPECT_EQ(codes(1, A::Beta11, A::Beta23), (std::vector<float>{211, 211, 231, 210.5f, 0, 0}));
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(A::Beta12), 0.005f);
}
