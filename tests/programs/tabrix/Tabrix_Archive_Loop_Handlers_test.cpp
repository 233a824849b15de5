// The loop handlers of the archive completion: which line fires which, the atom-site layouts of the 13-item loop
// (occupancy, site symmetry and flags widths), the 80-column rule, the aniso, atom-type and geometry columns,
// the ends of the rows, and the layouts the table does not cover.
#include "cif_writers/Tabrix_Archive_Loop_Handlers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace LH = Tabrix_Archive_Loop_Handlers;
using vxtest::Lines;

namespace {

const Lines Thirteen = {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                        "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                        "_atom_site_occupancy", "_atom_site_symmetry_multiplicity", "_atom_site_calc_flag",
                        "_atom_site_refinement_flags", "_atom_site_disorder_assembly", "_atom_site_disorder_group"};

class TabrixArchiveLoopHandlers : public ::testing::Test {
 protected:
  void SetUp() override { Tabrix_Start_Values::set_global_defaults(); }
  void TearDown() override { Tabrix_Start_Values::set_global_defaults(); }
  // Runs the handler the first line of the text fires on the rest of it; next shows where the rows ended.
  static Lines Handle(const Lines& input, std::size_t first, std::size_t* next_out = nullptr) {
    const LH::Atom_Site_Columns columns = LH::atom_site_columns(input);
    const auto h = LH::handler_for(input[first]);
    EXPECT_TRUE(h.has_value()) << input[first];
    Lines out;
    std::size_t next = first + 1;
    if (h) LH::handle_loop(*h, input[first], input, next, columns, out);
    if (next_out != nullptr) *next_out = next;
    return out;
  }
  static Lines Sites(const Lines& rows) {
    Lines input = Thirteen;
    input.insert(input.end(), rows.begin(), rows.end());
    input.emplace_back();
    const Lines out = Handle(input, 1);
    return Lines(out.begin() + 13, out.end() - 1);  // the rows, after the header
  }
};

TEST_F(TabrixArchiveLoopHandlers, TriggerLines) {
  using H = LH::Loop_Handler;
  struct Case {
    std::string line;
    std::optional<H> handler;
  };
  const std::vector<Case> cases = {{" _atom_type_scat_source", H::Atom_Types},
                                   {"_atom_site_label", H::Atom_Sites},
                                   {"   _atom_site_label  ", H::Atom_Sites},
                                   {"_atom_site_label_x", std::nullopt},
                                   {"_geom_bond_atom_site_label_1", std::nullopt},
                                   {" _atom_site_aniso_label", H::Aniso},
                                   {"_geom_bond_publ_flag", H::Bonds},
                                   {"_geom_angle_publ_flag", H::Angles},
                                   {"_geom_torsion_publ_flag", H::Torsions},
                                   {"_geom_hbond_site_symmetry_A", H::Hydrogen_Bonds},
                                   {"_geom_hbond_site_symmetry_a", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(LH::handler_for(c.line), c.handler) << c.line;
}

TEST_F(TabrixArchiveLoopHandlers, ColumnsOfTheStructureCif) {
  const Lines cif = vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/abc12.cif");
  const LH::Atom_Site_Columns c = LH::atom_site_columns(cif);
  EXPECT_EQ(c.item_count, 15);
  EXPECT_EQ(c.aniso_item_count, 7);
  EXPECT_EQ(c.type_symbol, 2);
  EXPECT_EQ(c.fract_x, 3);
  EXPECT_EQ(c.refinement_flags, 11);
  EXPECT_EQ(c.occupancy, 8);
  EXPECT_EQ(c.site_symmetry, 9);
}

// The 13-item loop: occupancy in 2 columns and flags in 3 for ordinary atoms, 10 and 4 for an atom flagged "P";
// a site symmetry of two characters in 3 columns; a minus sign in the blank a positive value leaves.
TEST_F(TabrixArchiveLoopHandlers, ThirteenItemAtomSites) {
  const Lines rows = Sites({"C1 C 0.1234(5) 0.2345(5) 0.3456(5) 0.0345(4) Uani 1 1 d . . .",
                            "O2 O 0.5000 -0.1234(5) 0.2500 0.030(2) Uani 0.5 2 d SP . .",
                            "Fe2 Fe 0.0000 0.0000 0.0000 0.010(1) Uani 1 12 d S . .",
                            "C10A C 0.1(2) 0.2(2) 0.3(2) 0.04(1) Uiso 1 1 calc R . .",
                            "C3 C 0.1 0.2 0.3 0.04 Uiso 1 1 calc R"});  // fewer fields: as read
  const Lines expected = {
      "C1   C   0.1234(5)    0.2345(5)    0.3456(5)    0.0345(4)   Uani 1 1 d    .  . . ",
      "O2   O   0.5000      -0.1234(5)    0.2500       0.030(2)    Uani 0.5       2 d    SP  . . ",
      "Fe2  Fe  0.0000       0.0000       0.0000       0.010(1)    Uani 1 12 d    S  . . ",
      "C10A C   0.1(2)       0.2(2)       0.3(2)       0.04(1)     Uiso 1 1 calc R  . . ",
      "C3 C 0.1 0.2 0.3 0.04 Uiso 1 1 calc R",
  };
  vxtest::ExpectSameLines(rows, expected);
}

// With cif_format80 off a laid-out row longer than 80 columns is written as read; one of 80 stays laid out.
TEST_F(TabrixArchiveLoopHandlers, EightyColumnRule) {
  Tabrix_Test_Access::settings.CIF_format80 = false;
  const Lines rows = Sites({"C1 C 0.1234(5) 0.2345(5) 0.3456(5) 0.0345(4) Uani 1 1 d . . .",
                            "Fe2 Fe 0.0000 0.0000 0.0000 0.010(1) Uani 1 12 d S . ."});
  EXPECT_EQ(rows[0], "C1   C   0.1234(5)    0.2345(5)    0.3456(5)    0.0345(4)   Uani 1 1 d    .  . . ");
  EXPECT_EQ(rows[1], "Fe2 Fe 0.0000 0.0000 0.0000 0.010(1) Uani 1 12 d S . .");
}

// A label wider than the column widens it for the whole loop: never cut.
TEST_F(TabrixArchiveLoopHandlers, LongLabelsWidenTheirColumn) {
  const Lines rows = Sites({"C12_ab C 0.1(2) 0.2(2) 0.3(2) 0.04(1) Uiso 1 1 calc R . .",
                            "C1 C 0.1(2) 0.2(2) 0.3(2) 0.04(1) Uiso 1 1 calc R . ."});
  EXPECT_EQ(rows[0].substr(0, 10), "C12_ab C  ");
  EXPECT_EQ(rows[1].substr(0, 10), "C1     C  ");
  const Lines aniso = Handle({"loop_", " _atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                              "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                              "_atom_site_aniso_U_12", "  C1 0.0300(5) 0.0340(6) 0.0270(5) -0.0001(4) 0.0040(4) -0.0012(4)",
                              "C12_ab 0.03 0.03 0.03 0 0 0", ""},
                             1);
  ASSERT_EQ(aniso.size(), 10u);
  EXPECT_EQ(aniso[7], "C1      0.0300(5)    0.0340(6)    0.0270(5)   -0.0001(4)    0.0040(4)   -0.0012(4)   ");
  EXPECT_EQ(aniso[8].substr(0, 8), "C12_ab  ");
}

TEST_F(TabrixArchiveLoopHandlers, AtomTypes) {
  const Lines out = Handle({"_atom_type_scat_source", "C C 0.0033 0.0016 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'",
                            "Fe Fe -0.0021 0.8450 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'",
                            " 'O'  'O'   0.0106   0.0060", " 'International Tables Vol C'", ""},
                           0);
  const Lines expected = {"_atom_type_scat_source",
                          "C   C    0.0033  0.0016  'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'",
                          "Fe  Fe  -0.0021  0.8450  'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'",
                          "O   O    0.0106  0.0060",  // the source on its own line: none here, the line kept below
                          " 'International Tables Vol C'",
                          ""};
  vxtest::ExpectSameLines(out, expected);
  EXPECT_EQ(out[1].find("0.0016"), out[2].find("0.8450"));
}

TEST_F(TabrixArchiveLoopHandlers, GeometryColumns) {
  const Lines angles = Handle({"_geom_angle_publ_flag", "C1 C2 C3 109.5(2) . . ?", "C1 C2 C3 95.3(2) . . ?", ""}, 0);
  EXPECT_EQ(angles[2], "C1   C2   C3    95.3(2)     .       .       ?");
  EXPECT_EQ(angles[1].find('.'), angles[2].find('.'));
  const Lines torsions =
      Handle({"_geom_torsion_publ_flag", "C1 C2 C3 C4 -178.3(4) . . . . ?", "C1 C2 C3 C4 5.1(5) . . . . ?", ""}, 0);
  EXPECT_EQ(torsions[1], "C1   C2   C3   C4   -178.3(4)     .       .       .       .       ?");
  EXPECT_EQ(torsions[1].find('.'), torsions[2].find('.'));
  const Lines bonds = Handle({"_geom_bond_publ_flag", "O1 C1 1.360(2) . ?", "O1 C1", ""}, 0);
  EXPECT_EQ(bonds, (Lines{"_geom_bond_publ_flag", "O1   C1   1.360(2)    .           ?", "O1 C1", ""}));
  const Lines hbonds = Handle({"_geom_hbond_site_symmetry_A", "O1 H1 O2 0.82(3) 2.02(3) 2.820(3) 165(3) 1_455", ""}, 0);
  EXPECT_EQ(hbonds[1], "O1   H1   O2   0.82(3)     2.02(3)     2.820(3)    165(3)      1_455");
  // A loop that names the symmetry of every site (a COD layout) has more fields than the columns: each row keeps
  // all of them, its publication flag last.
  for (const Lines& loop : {Lines{"_geom_bond_publ_flag", "O1 . C7 . 1.3735 yes", ""},
                            Lines{"_geom_angle_publ_flag", "C7 . O1 . H11 . 109.474 no", ""},
                            Lines{"_geom_hbond_site_symmetry_A", "O1 H1 O2 0.82(3) 2.02(3) 2.820(3) 165(3) 1_455 yes", ""}}) {
    EXPECT_EQ(Handle(loop, 0)[1], loop[1]) << loop[0];
  }
}

// Rows end at an empty line (which the caller then copies: two empty lines), or at the next loop_, data_ or item
// line without one.
TEST_F(TabrixArchiveLoopHandlers, EndsOfTheRows) {
  std::size_t next = 0;
  const Lines input = {"_geom_bond_publ_flag", "O1 C1 1.360(2) . ?", "", "C9 C9 1.0 . ?"};
  EXPECT_EQ(Handle(input, 0, &next).back(), "");
  EXPECT_EQ(next, 2u);
  for (const std::string end : {"loop_", "data_next", "_refine_ls_R_factor_gt 0.04", "  LOOP_"}) {
    const Lines in = {"_geom_bond_publ_flag", "O1 C1 1.360(2) . ?", end, "C9 C9 1.0 . ?"};
    const Lines out = Handle(in, 0, &next);
    EXPECT_EQ(next, 2u) << end;
    EXPECT_EQ(out.size(), 3u) << end;
  }
  // The end of the input ends the loop too.
  EXPECT_EQ(Handle({"_geom_bond_publ_flag", "O1 C1 1.360(2) . ?"}, 0, &next).size(), 3u);
  EXPECT_EQ(next, 2u);
}

// A 15-item loop with split flags has no layout in the table: its header is copied and its rows stand as read.
TEST_F(TabrixArchiveLoopHandlers, LayoutsTheTableDoesNotCover) {
  Lines input = vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/abc12.cif");
  std::size_t first = 0;
  while (first < input.size() && input[first] != " _atom_site_label") ++first;
  ASSERT_LT(first, input.size());
  std::size_t next = 0;
  const Lines out = Handle(input, first, &next);
  ASSERT_EQ(out.size(), 15u + 20u + 1u);
  EXPECT_EQ(out[14], " _atom_site_disorder_group");  // header lines as they stand
  EXPECT_EQ(out[15], "O1 O 0.2234(2) 0.1075(2) 0.15971(13) 0.0303(5) Uani 1 1 d . . . . .");
  EXPECT_EQ(input[next], "");
  // The type symbol in neither place the layouts know, or no fract_x: the rows as read.
  const Lines odd = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                     "_atom_site_type_symbol", "C1 0.1 0.2 0.3 C", ""};
  EXPECT_EQ(Handle(odd, 1)[5], "C1 0.1 0.2 0.3 C");
}

}  // namespace
