/*
 * Checks the CIF readers one by one: the split of a text into tokens, the readers that pick single
 * items out of a line range, the atom loop, and the rewriting of H-M symbols. Texts are line
 * arrays counted from 1. The item and atom readers take first as the start of the search and also
 * move it, so the tests set it back to 1 before a search from the top. The tokenizer reports
 * faults in its own list, while the atom reader and the symmetry library use module-wide flags,
 * cleared before the calls that are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CS = ORVL_Crystallographic_Symmetry;
using Kind = SF::CIF_Token_Kind;

// The reader's array counts from 1, so lines[0] becomes t(1), and the line numbers the tests
// expect are positions in the list counted from 1.
SF::Text_Lines text_of(const std::vector<std::string>& lines) {
  SF::Text_Lines t(static_cast<int>(lines.size()));
  for (int i = 1; i <= t.size(); ++i) t(i) = lines[static_cast<std::size_t>(i - 1)];
  return t;
}

// Keywords are recognised in any case (DATA_, Loop_), tags keep their spelling, and Text holds a
// value without its quotes, semicolons or keyword prefix.
TEST(CifTokens, KindsTextsAndLines) {
  const SF::Text_Lines t = text_of({
      "DATA_One # a comment",
      "Loop_\t_Tag_A _tag_b",
      "'O'Neil' \"a \"b\" ?",
      ".  x#y '?'",
      ";first",
      "data_not_a_block",
      "; _after",
      "save_frame _x 1 save_ global_ stop_",
  });
  SF::CIF_Token_List list;
  SF::Read_CIF_Tokens(t, 1, t.size(), list);
  ASSERT_FALSE(list.Failed) << list.Message;
  struct Want {
    Kind kind;
    const char* text;
    int line;
  };
  const std::vector<Want> want = {
      {Kind::Block, "One", 1},         {Kind::Loop, "", 2},
      {Kind::Tag, "_Tag_A", 2},        {Kind::Tag, "_tag_b", 2},
      {Kind::Quoted, "O'Neil", 3},     {Kind::Quoted, "a \"b", 3},
      {Kind::Unknown, "?", 3},         {Kind::Inapplicable, ".", 4},
      {Kind::Value, "x#y", 4},         {Kind::Quoted, "?", 4},
      {Kind::Text_Field, "first\ndata_not_a_block", 5},
      {Kind::Tag, "_after", 7},        {Kind::Save_Begin, "frame", 8},
      {Kind::Tag, "_x", 8},            {Kind::Value, "1", 8},
      {Kind::Save_End, "", 8},         {Kind::Global, "", 8},
      {Kind::Stop, "", 8},
  };
  // Must stop the test on a mismatch: the loop below indexes both lists up to Count.
  ASSERT_EQ(list.Count, static_cast<int>(want.size()));
  for (int k = 1; k <= list.Count; ++k) {
    const Want& w = want[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(list.Tokens(k).Kind, w.kind) << "token " << k;
    EXPECT_EQ(list.Tokens(k).Text, w.text) << "token " << k;
    EXPECT_EQ(list.Tokens(k).Line, w.line) << "token " << k;
  }
}

TEST(CifTokens, BrokenTextsKeepTheTokensBeforeTheFault) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
    int kept;
  };
  const Case cases[] = {
      {{"_a 1", "_b 'open"}, " => Unterminated quoted value (line 2)", 3},
      {{"_a 1", "_b \"it\"s"}, " => Unterminated quoted value (line 2)", 3},
      {{"_a", ";text", "more"}, " => Unterminated text field (line 2)", 1},
  };
  for (const Case& c : cases) {
    const SF::Text_Lines t = text_of(c.lines);
    SF::CIF_Token_List list;
    SF::Read_CIF_Tokens(t, 1, t.size(), list);
    EXPECT_TRUE(list.Failed) << c.message;
    EXPECT_EQ(list.Message, c.message);
    EXPECT_EQ(list.Count, c.kept) << c.message;
  }
}

// The item readers on one small text: exact tags, values on the next line, comments that never count.
class CifItems : public ::testing::Test {
 protected:
  const SF::Text_Lines text = text_of({
      "data_items",
      "# _cell_length_a 9.9",
      "_cell_length_a 5.4321(3)",
      "_cell_length_b ?",
      "_cell_angle_beta",
      "   100.25(2)",
      "_cell_angle_gamma 120",
      "_cell_formula_units_Z 4",
      "_chemical_name_common ?",
      "_chemical_name_systematic 'tetra-n-butyl ammonium'",
      "_chemical_formula_sum 'C12 H10 Cl2 Si0.5'",
      "_symmetry_space_group_name_H-M P21/c",
      "_symmetry_space_group_name_Hall '-P 2ybc'",
      "_diffrn_radiation_wavelength 1.5406",
      "_diffrn_ambient_pressure 101.3",
      "_diffrn_ambient_temperature 293(2)",
      "_publ_section_title",
      ";",
      " The structure of a test crystal",
      ";",
      "loop_",
      "_symmetry_equiv_pos_site_id",
      "_symmetry_equiv_pos_as_xyz",
      "1 x,y,z",
      "2 '-x, y+1/2, -z+1/2'",
      "_space_group_name_H-M_alt 'P 1'",
  });
};

// The test assigns no defaults itself: 1.0 for a length and 90.0 for an angle come from the
// reader.
TEST_F(CifItems, NumbersWithDeviations) {
  int first = 1;
  vx::rt::FVec<float, 6> cell{};
  vx::rt::FVec<float, 6> sigma{};
  SF::Read_CIF_Cell(text, first, text.size(), cell, &sigma);
  EXPECT_FLOAT_EQ(cell(1), 5.4321f);
  // Digits in brackets count in units of the last decimal given: 5.4321(3) has the deviation
  // 0.0003, and 100.25(2) has 0.02.
  EXPECT_FLOAT_EQ(sigma(1), 0.0003f);
  EXPECT_FLOAT_EQ(cell(2), 1.0f);  // '?' keeps the default
  EXPECT_FLOAT_EQ(cell(3), 1.0f);  // missing
  EXPECT_FLOAT_EQ(cell(4), 90.0f);
  EXPECT_FLOAT_EQ(cell(5), 100.25f);
  EXPECT_FLOAT_EQ(sigma(5), 0.02f);
  EXPECT_FLOAT_EQ(cell(6), 120.0f);
  // first ends on the line of the last cell item found, _cell_angle_gamma.
  EXPECT_EQ(first, 7);

  float v = 0.0f;
  float s = 0.0f;
  first = 1;
  SF::Read_CIF_Pressure(text, first, text.size(), v, s);
  // The value is scaled by 1e-6, 101.3 to 1.013e-4. An item without brackets has the deviation 0,
  // whereas a missing item gets the default deviation checked further down.
  EXPECT_NEAR(v, 1.013e-4f, 1e-10f);
  EXPECT_FLOAT_EQ(s, 0.0f);
  EXPECT_EQ(first, 15);
  first = 1;
  SF::Read_CIF_Temperature(text, first, text.size(), v, s);
  EXPECT_FLOAT_EQ(v, 293.0f);
  EXPECT_FLOAT_EQ(s, 2.0f);
  first = 1;
  SF::Read_CIF_Wavelength(text, first, text.size(), v);
  EXPECT_FLOAT_EQ(v, 1.5406f);
  int z = 0;
  first = 1;
  SF::Read_CIF_Z(text, first, text.size(), z);
  EXPECT_EQ(z, 4);

  // A range without the items keeps every default.
  first = 1;
  SF::Read_CIF_Pressure(text, first, 2, v, s);
  EXPECT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(s, 1.0e-5f);
  SF::Read_CIF_Temperature(text, first, 2, v, s);
  EXPECT_EQ(v, 298.0f);
  EXPECT_EQ(s, 1.0f);
  SF::Read_CIF_Wavelength(text, first, 2, v);
  EXPECT_FLOAT_EQ(v, 0.71073f);
  EXPECT_EQ(first, 1);
}

TEST_F(CifItems, TextsFormulaAndOperators) {
  int first = 1;
  vx::rt::Text<60> t;
  // The common name is '?', so the reader passes on to the systematic one.
  SF::Read_CIF_Chemical_Name(text, first, text.size(), t);
  EXPECT_EQ(t.trimmed(), "tetra-n-butyl ammonium");
  first = 1;
  SF::Read_CIF_Title(text, first, text.size(), t);
  // trimmed() keeps leading blanks, as the expected messages that begin with one show, so it is
  // the title reader that drops the line break and blank before the title.
  EXPECT_EQ(t.trimmed(), "The structure of a test crystal");
  first = 1;
  SF::Read_CIF_HM(text, first, text.size(), t);
  EXPECT_EQ(t.trimmed(), "P21/c");
  first = 1;
  SF::Read_CIF_Hall(text, first, text.size(), t);
  EXPECT_EQ(t.trimmed(), "-P 2ybc");

  int count = 0;
  vx::rt::Vec<std::string> species;
  vx::rt::Vec<float> counts;
  first = 1;
  SF::Read_CIF_Formula(text, first, text.size(), count, species, &counts);
  ASSERT_EQ(count, 4);
  const char* want_species[] = {"C", "H", "Cl", "Si"};
  const float want_counts[] = {12.0f, 10.0f, 2.0f, 0.5f};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(species(i), want_species[i - 1]);
    EXPECT_FLOAT_EQ(counts(i), want_counts[i - 1]);
  }

  // The operator column of the loop, unquoted or quoted; the quoted item after it is no operator.
  vx::rt::Vec<std::string> ops;
  first = 1;
  SF::Read_CIF_Symmetry(text, first, text.size(), count, ops);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ops(1), "x,y,z");
  EXPECT_EQ(ops(2), "-x, y+1/2, -z+1/2");
  EXPECT_EQ(first, 26);
}

// Element symbols whose second letter is an "e" stay whole: Fe is iron, not fluorine with a count "e".
TEST(CifFormula, SecondLetterEIsNoExponent) {
  vx::rt::Vec<std::string> text(1, std::string("_chemical_formula_sum 'Fe2 Ne O3 Se Be0.5'"));
  int first = 1, count = 0;
  vx::rt::Vec<std::string> species;
  vx::rt::Vec<float> counts;
  SF::Read_CIF_Formula(text, first, 1, count, species, &counts);
  ASSERT_EQ(count, 5);
  const char* want_species[] = {"Fe", "Ne", "O", "Se", "Be"};
  // An element without a number counts once, as Ne and Se do here.
  const float want_counts[] = {2.0f, 1.0f, 3.0f, 1.0f, 0.5f};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(species(i), want_species[i - 1]) << i;
    EXPECT_FLOAT_EQ(counts(i), want_counts[i - 1]) << i;
  }
}

// The atom reader alone keeps the U values as the file gives them; a range without an atom loop is refused.
TEST(CifAtoms, UValuesAsGivenAndNoLoopRefused) {
  SF::File_Lines file;
  SF::Init_Format_Error();
  SF::Load_Text_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/cif/fe1_p21c_aniso.cif", file);
  ASSERT_FALSE(SF::Format_Error);
  ORVL_Atoms::Atom_List atoms;
  int count = 0;
  int first = 1;
  // Called directly, the reader leaves u_ij and the occupancy 0.5 as given; Read_Structure_File
  // goes on to turn the same file's values into betas and 0.25.
  SF::Read_CIF_Atoms(file.Lines, first, file.Count, count, atoms);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(count, 2);
  EXPECT_EQ(first, 13);  // the atom loop's line
  const ORVL_Atoms::Atom_Record& fe = atoms.Atoms(1);
  EXPECT_EQ(fe.Thermal_Kind.trimmed(), "aniso");
  EXPECT_EQ(fe.Displacement_Kind.trimmed(), "u_ij");
  // Components run 11, 22, 33, 12, 13, 23: number 3 is U33, and number 5 of the deviations belongs
  // to U13, 0.0020(1).
  EXPECT_FLOAT_EQ(fe.Displacement_Tensor(3), 0.0150f);
  EXPECT_FLOAT_EQ(fe.Displacement_Tensor_Sigma(5), 0.0001f);
  EXPECT_FLOAT_EQ(fe.U_Equiv, 0.0123f);
  EXPECT_EQ(atoms.Atoms(2).Occupancy, 0.5f);

  first = 1;
  SF::Read_CIF_Atoms(file.Lines, first, 12, count, atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), " Error reading atoms");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms.Atom_Count, 0);
  // Clears the module-wide flag so that the error provoked here does not reach a later test in the
  // same process.
  SF::Init_Format_Error();
}

// Without a label column an atom is named by its type and row; a type of '?' falls back to the label.
TEST(CifAtoms, NamesAndSymbolsFromWhatTheLoopHas) {
  struct Case {
    std::vector<std::string> lines;
    const char* label;
    const char* chemical;
    const char* scattering;
  };
  // Type Mn2+ in row 1 gives the label Mn2+1. CL3 loses its digit and becomes Cl. A charge is
  // taken from the type column only: the label O2- gives the scattering symbol O.
  const Case cases[] = {
      {{"loop_ _atom_site_type_symbol _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z", "Mn2+ 0 0 0"},
       "Mn2+1", "Mn", "Mn2+"},
      {{"loop_ _atom_site_label _atom_site_type_symbol _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z",
        "CL3 ? 0 0 0"},
       "CL3", "Cl", "Cl"},
      {{"loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z", "O2- 0 0 0"}, "O2-", "O", "O"},
  };
  for (const Case& c : cases) {
    const SF::Text_Lines t = text_of(c.lines);
    ORVL_Atoms::Atom_List atoms;
    int count = 0;
    int first = 1;
    SF::Init_Format_Error();
    SF::Read_CIF_Atoms(t, first, t.size(), count, atoms);
    ASSERT_FALSE(SF::Format_Error) << c.label;
    ASSERT_EQ(count, 1) << c.label;
    EXPECT_EQ(atoms.Atoms(1).Label.trimmed(), c.label);
    EXPECT_EQ(atoms.Atoms(1).Chemical_Symbol.trimmed(), c.chemical) << c.label;
    EXPECT_EQ(atoms.Atoms(1).Scattering_Symbol.trimmed(), c.scattering) << c.label;
  }
}

// The setting suffixes of H-M symbols, and the group each gives in the setting table.
TEST(CifItemsSuffix, RewrittenAsTheSettingTableSpellsThem) {
  struct Case {
    const char* value;
    const char* symbol;
    int number;
    const char* hall;
  };
  // A final R or :R becomes :R and S1 becomes :1, while H, :H and Z mark the setting that the
  // table lists without a suffix and are dropped. The last row shows the limit of the rule: the
  // final 1 of P 1 21/c 1 is part of the symbol and stays.
  const Case cases[] = {
      {"R -3 :R", "R -3:R", 148, "-P 3*"},
      {"R -3 R", "R -3:R", 148, "-P 3*"},
      {"F d -3 m S1", "F d -3 m:1", 227, "F 4d 2 3 -1d"},
      {"F d -3 m Z", "F d -3 m", 227, "-F 4vw 2vw 3"},
      {"R 3 H", "R 3", 146, "R 3"},
      {"R 3 :H", "R 3", 146, "R 3"},
      {"P 1 21/c 1", "P 1 21/c 1", 14, "-P 2ybc"},
  };
  for (const Case& c : cases) {
    const SF::Text_Lines t = text_of({std::string("_symmetry_space_group_name_H-M '") + c.value + "'"});
    int first = 1;
    vx::rt::Text<20> symbol;
    SF::Read_CIF_HM(t, first, 1, symbol);
    EXPECT_EQ(symbol.trimmed(), c.symbol) << c.value;
    CS::Space_Group g;
    CS::Reset_Symmetry_Error();
    // The number alone would not tell settings apart: 227 appears above with two Hall symbols, one
    // for each origin choice, so the Hall symbol is compared as well.
    CS::Set_SpaceGroup(symbol.trimmed(), g);
    EXPECT_FALSE(CS::Symmetry_Error) << c.value;
    EXPECT_EQ(g.Number, c.number) << c.value;
    EXPECT_EQ(g.Hall_Symbol.trimmed(), c.hall) << c.value;
  }
}

}  // namespace
