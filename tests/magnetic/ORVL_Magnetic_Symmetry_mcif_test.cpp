// Magnetic CIF files read into a group, a cell and magnetic atoms: both operator forms, both name sets,
// centrings, atom values, constraints, and every broken file with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "support/listing_support.hpp"

namespace ms = ORVL_Magnetic_Symmetry;

namespace {

// Each test runs Read_Magnetic_CIF on a file and checks the cell, group and atoms it fills in.
// Paths come from fixture(), and read() returns the three results together, while success or
// failure is reported only through the Magnetic_Symmetry_Error flag and its text, which all calls
// share, so the flag is looked at straight after a call. operator_set() turns a group into sorted
// integer keys, so two groups compare equal whatever order their operators are listed in. The
// round-trip fixture feeds the writer's output back to the reader, and the last test patches a
// good file in memory to make bad ones.
std::string fixture(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/magnetic/mcif/" + name; }

struct Read {
  ORVL_Cell_Metrics::Cell_Type cell;
  ms::Magnetic_Space_Group_Type group;
  ORVL_Atoms::Magnetic_Atom_List atoms;
};

// Starts from a fresh Read on each call, so nothing from an earlier file can hide a value the
// reader failed to set. A failed read still returns normally; the caller has to test
// Magnetic_Symmetry_Error before the next call into the module.
Read read(const std::string& name) {
  Read r;
  ms::Read_Magnetic_CIF(fixture(name), r.cell, r.group, r.atoms);
  return r;
}

// Only the padding at the end goes: the messages expected further down begin with a blank and
// still have to match.
std::string error_text() { return std::string(ms::Magnetic_Symmetry_Error_Text.trimmed()); }

// An operator as a comparable key: rotation, translation reduced into [0,1) in 1/24ths, moment rotation.
using Key = std::vector<int>;
// Each key holds 22 integers: 9 for the rotation, 3 for the translation, 9 for the moment rotation
// and 1 for time reversal. Sorting removes the listing order but keeps duplicates, so an operator
// read twice makes the sets differ.
std::vector<Key> operator_set(const ms::Magnetic_Space_Group_Type& g) {
  std::vector<Key> set;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    Key key;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) key.push_back(g.Operators(k).Rotation(i, j));
    for (int i = 1; i <= 3; ++i) {
      float t = g.Operators(k).Translation(i);
      // Floor also brings negative shifts into the cell: -0.25 becomes 0.75, the same translation
      // modulo one cell.
      t -= std::floor(t);
      // Twenty-fourths hold halves, thirds, quarters and sixths as whole numbers: 1/3 gives 8 and
      // 1/4 gives 6. The remainder is needed after rounding, because 0.99999 rounds to 24 and must
      // equal 0.
      key.push_back(static_cast<int>(std::lround(t * 24.0f)) % 24);
    }
    // The magnetic part keeps apart two operators that share rotation and translation but differ
    // in time reversal.
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) key.push_back(g.Magnetic_Operators(k).Moment_Rotation(i, j));
    key.push_back(static_cast<int>(g.Magnetic_Operators(k).Time_Reversal));
    set.push_back(key);
  }
  std::sort(set.begin(), set.end());
  return set;
}

class MagneticCif : public ::testing::Test {
 protected:
  // The final 1 overwrites a VARDEX already set in the shell, so the tests use the share directory
  // of the build and not one from the user's environment.
  void SetUp() override { ::setenv("VARDEX", VX_SHARE_DIR, 1); }
};

TEST_F(MagneticCif, NewFormPnmaIsTheDatabaseGroup) {
  const Read r = read("pnma_new_form.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  ms::Magnetic_Space_Group_Type db;
  // Entry 546 of the table is the group with BNS number 62.448. Taking its operators from the
  // database gives a reference that does not depend on the file under test.
  ms::Set_Shubnikov_Group("546", "", db, std::nullopt, true);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_EQ(r.group.Multiplicity, 8);
  EXPECT_EQ(operator_set(r.group), operator_set(db));
  EXPECT_EQ(r.group.Magnetic_Group_Type, 3);
  EXPECT_EQ(r.group.BNS_Number_Text.trimmed(), "62.448");
  EXPECT_EQ(r.group.BNS_Symbol_Text.trimmed(), "P n' m a'");
  EXPECT_EQ(r.group.OG_Number_Text.trimmed(), "62.8.509");
  EXPECT_EQ(r.group.Parent_Group_Symbol.trimmed(), "P n m a");
  EXPECT_EQ(r.group.Parent_Group_Number, 62);
  EXPECT_TRUE(r.group.Standard_Setting);
  EXPECT_TRUE(r.group.Magnetic_Cell);
  EXPECT_FLOAT_EQ(r.cell.Lengths(1), 5.4f);
  // CIF writes a standard deviation in brackets, in units of the last digit, so a text such as
  // 5.4000(2) means a deviation of 0.0002.
  EXPECT_FLOAT_EQ(r.cell.Length_Sigmas(1), 0.0002f);
  EXPECT_FLOAT_EQ(r.cell.Lengths(2), 7.6f);
  EXPECT_FLOAT_EQ(r.cell.Angles(3), 90.0f);
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  const auto& fe1 = r.atoms.Atoms(1);
  const auto& fe2 = r.atoms.Atoms(2);
  EXPECT_EQ(fe1.Label.trimmed(), "Fe1");
  EXPECT_EQ(fe1.Multiplicity, 4);
  // This is the ratio of site multiplicity to group multiplicity: 4 of 8 operators give 0.5.
  EXPECT_FLOAT_EQ(fe1.Occupancy, 0.5f);
  // Moment components are kept in column 1 of Fourier_Real, the first index running over the three
  // axes.
  EXPECT_FLOAT_EQ(fe1.Fourier_Real(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(fe1.Moment, 99.0f);
  EXPECT_EQ(fe2.Multiplicity, 4);
  EXPECT_FLOAT_EQ(fe2.Position(3), 0.98f);
  EXPECT_FLOAT_EQ(fe2.Position_Sigma(3), 0.0004f);
  EXPECT_FLOAT_EQ(fe2.Fourier_Real(2, 1), 3.1f);
  EXPECT_FLOAT_EQ(fe2.Fourier_Real_Sigma(2, 1), 0.2f);
}

TEST_F(MagneticCif, CurrentDictionaryNamesGiveTheSameRecords) {
  const Read a = read("pnma_new_form.mcif");
  // Checked between the two reads, because the second call reports through the same flag.
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  const Read b = read("pnma_current_dictionary.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_EQ(operator_set(a.group), operator_set(b.group));
  EXPECT_EQ(a.group.BNS_Number_Text, b.group.BNS_Number_Text);
  EXPECT_EQ(a.group.BNS_Symbol_Text, b.group.BNS_Symbol_Text);
  EXPECT_EQ(a.group.OG_Number_Text, b.group.OG_Number_Text);
  EXPECT_EQ(a.group.Parent_Group_Symbol, b.group.Parent_Group_Symbol);
  EXPECT_EQ(a.group.Parent_Group_Number, b.group.Parent_Group_Number);
  EXPECT_EQ(a.group.Standard_Setting, b.group.Standard_Setting);
  EXPECT_EQ(a.group.Centrosymmetry_Text, b.group.Centrosymmetry_Text);
  for (int i = 1; i <= 3; ++i) {
    // Exact equality is wanted here: the same number under another item name goes through the same
    // conversion and has no reason to differ in the last bit.
    EXPECT_EQ(a.cell.Lengths(i), b.cell.Lengths(i));
    EXPECT_EQ(a.cell.Angles(i), b.cell.Angles(i));
  }
  // Fatal on purpose: the loop below indexes both lists up to the count of the first.
  ASSERT_EQ(a.atoms.Atom_Count, b.atoms.Atom_Count);
  for (int k = 1; k <= a.atoms.Atom_Count; ++k) {
    const auto& x = a.atoms.Atoms(k);
    const auto& y = b.atoms.Atoms(k);
    EXPECT_EQ(x.Label, y.Label);
    EXPECT_EQ(x.Scattering_Symbol, y.Scattering_Symbol);
    EXPECT_EQ(x.Multiplicity, y.Multiplicity);
    EXPECT_EQ(x.Occupancy, y.Occupancy);
    EXPECT_EQ(x.Moment, y.Moment);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(x.Position(j), y.Position(j));
      EXPECT_EQ(x.Fourier_Real(j, 1), y.Fourier_Real(j, 1));
      EXPECT_EQ(x.Fourier_Real_Sigma(j, 1), y.Fourier_Real_Sigma(j, 1));
    }
  }
}

class MagneticCifRoundTrip : public vxtest::UnitListingTest {
 protected:
  MagneticCifRoundTrip() : UnitListingTest("vx_magnetic_mcif_round_trip_") {}
  void SetUp() override {
    // Overriding SetUp hides the one of the base class, so it has to be called here for the
    // listing support to be ready before Capture is used.
    UnitListingTest::SetUp();
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
  }
};

// What the writer makes of a file reads back as the same group, cell, atoms and moments.
TEST_F(MagneticCifRoundTrip, WrittenFileReadsBackTheSameRecords) {
  const Read a = read("pnma_new_form.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  constexpr int Unit = 44;
  // The cell goes in twice: first as the magnetic cell, last as the optional cell that makes the
  // writer put out the _cell_ lines. Without the last one the file would hold no cell and reading
  // it back would stop at the missing 'a'.
  const auto written = Capture(Unit, [&] { ms::Write_Magnetic_Cif(Unit, a.cell, a.group, a.atoms, a.cell); });
  ASSERT_FALSE(written.empty());
  Read b;
  // The path must follow the name the captured unit gets in the test directory: unit 44 is
  // unit44.txt.
  ms::Read_Magnetic_CIF((dir_ / ("unit" + std::to_string(Unit) + ".txt")).string(), b.cell, b.group, b.atoms);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();

  EXPECT_EQ(b.group.Multiplicity, a.group.Multiplicity);
  EXPECT_EQ(operator_set(b.group), operator_set(a.group));
  EXPECT_EQ(b.group.BNS_Number_Text, a.group.BNS_Number_Text);
  EXPECT_EQ(b.group.BNS_Symbol_Text, a.group.BNS_Symbol_Text);
  EXPECT_EQ(b.group.OG_Number_Text, a.group.OG_Number_Text);
  EXPECT_EQ(b.group.Parent_Group_Symbol, a.group.Parent_Group_Symbol);
  EXPECT_EQ(b.group.Parent_Group_Number, a.group.Parent_Group_Number);
  EXPECT_EQ(b.group.Magnetic_Group_Type, a.group.Magnetic_Group_Type);
  for (int i = 1; i <= 3; ++i) {
    // Values have been through decimal text on the way, so these comparisons allow the few
    // last-place units of EXPECT_FLOAT_EQ instead of asking for identical bits.
    EXPECT_FLOAT_EQ(b.cell.Lengths(i), a.cell.Lengths(i)) << i;
    EXPECT_FLOAT_EQ(b.cell.Length_Sigmas(i), a.cell.Length_Sigmas(i)) << i;
    EXPECT_FLOAT_EQ(b.cell.Angles(i), a.cell.Angles(i)) << i;
  }
  ASSERT_EQ(b.atoms.Atom_Count, a.atoms.Atom_Count);
  for (int k = 1; k <= a.atoms.Atom_Count; ++k) {
    const auto& x = a.atoms.Atoms(k);
    const auto& y = b.atoms.Atoms(k);
    EXPECT_EQ(y.Label, x.Label);
    EXPECT_EQ(y.Scattering_Symbol, x.Scattering_Symbol);
    EXPECT_EQ(y.Multiplicity, x.Multiplicity);
    EXPECT_FLOAT_EQ(y.Occupancy, x.Occupancy) << k;
    for (int j = 1; j <= 3; ++j) {
      EXPECT_FLOAT_EQ(y.Position(j), x.Position(j)) << k << " " << j;
      EXPECT_FLOAT_EQ(y.Position_Sigma(j), x.Position_Sigma(j)) << k << " " << j;
      EXPECT_FLOAT_EQ(y.Fourier_Real(j, 1), x.Fourier_Real(j, 1)) << k << " " << j;
      EXPECT_FLOAT_EQ(y.Fourier_Real_Sigma(j, 1), x.Fourier_Real_Sigma(j, 1)) << k << " " << j;
    }
  }
}

TEST_F(MagneticCif, CentringLineWithTimeReversalIsAnAntiTranslation) {
  const Read r = read("type4_centring.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  // The identity and the primed centring make two operators, so the centring has to be multiplied
  // into the operator list and not just noted.
  EXPECT_EQ(r.group.Multiplicity, 2);
  // Type 4 is the class of groups in which a pure translation is combined with time reversal.
  EXPECT_EQ(r.group.Magnetic_Group_Type, 4);
  ASSERT_EQ(r.group.Anti_Translation_Count, 1);
  // Each anti-translation is one column, here (1/2, 1/2, 0).
  EXPECT_FLOAT_EQ(r.group.Anti_Translations(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(r.group.Anti_Translations(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(r.group.Anti_Translations(3, 1), 0.0f);
  EXPECT_EQ(r.group.Centrosymmetry_Text.trimmed(), "Acentric");
}

TEST_F(MagneticCif, OldFormPrimedInversion) {
  const Read r = read("p-1prime_old_form.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_EQ(r.group.Multiplicity, 2);
  EXPECT_EQ(r.group.Magnetic_Group_Type, 3);
  // Inversion occurs only together with time reversal, so it does not make the group
  // centrosymmetric, and the reduced operator count below stays equal to the multiplicity.
  EXPECT_EQ(r.group.Centrosymmetry_Text.trimmed(), "Acentric");
  EXPECT_EQ(r.group.Reduced_Operator_Count, 2);
  EXPECT_EQ(r.group.BNS_Symbol_Text.trimmed(), "P-1'");
  EXPECT_FLOAT_EQ(r.cell.Angles(1), 80.0f);
  // A file without atoms is accepted: the list is empty and no error is raised.
  EXPECT_EQ(r.atoms.Atom_Count, 0);
}

TEST_F(MagneticCif, TheLastOperatorLoopGivesTheGroup) {
  const Read r = read("both_operator_forms.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  // One operator shows that a later loop replaces the earlier one; a merged list would be longer.
  EXPECT_EQ(r.group.Multiplicity, 1);
}

TEST_F(MagneticCif, LoopsEndAtTheNextItem) {
  const Read r = read("loops_without_blank_lines.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  // With no blank line to close a loop, a reader waiting for one would take the next item as
  // another row. The operator count, the cell and the single atom would then come out wrong.
  EXPECT_EQ(r.group.Multiplicity, 2);
  EXPECT_EQ(r.group.BNS_Number_Text.trimmed(), "2.4");
  EXPECT_FLOAT_EQ(r.cell.Lengths(1), 3.5f);
  EXPECT_FLOAT_EQ(r.cell.Lengths(3), 5.5f);
  EXPECT_FLOAT_EQ(r.cell.Angles(2), 90.0f);
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  const auto& o1 = r.atoms.Atoms(1);
  EXPECT_EQ(o1.Chemical_Symbol.trimmed(), "O");
  EXPECT_EQ(o1.Scattering_Symbol.trimmed(), "O");
  EXPECT_EQ(o1.Multiplicity, 2);
  // A site of multiplicity 2 in a group of 2 operators gives 2/2 = 1.
  EXPECT_FLOAT_EQ(o1.Occupancy, 1.0f);
}

TEST_F(MagneticCif, AtomValuesAndConstraints) {
  const Read r = read("atom_values.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  ASSERT_EQ(r.atoms.Atom_Count, 3);
  const auto& fe1 = r.atoms.Atoms(1);
  EXPECT_EQ(fe1.Chemical_Symbol.trimmed(), "Fe");
  // The scattering symbol keeps the charge, while the chemical symbol above is the bare element.
  EXPECT_EQ(fe1.Scattering_Symbol.trimmed(), "Fe3+");
  EXPECT_FLOAT_EQ(fe1.Position(1), 0.1f);
  // The deviation can exceed the value itself: 0.1(2) means 0.1 with a deviation of 0.2, since the
  // bracket counts tenths here.
  EXPECT_FLOAT_EQ(fe1.Position_Sigma(1), 0.2f);
  EXPECT_FLOAT_EQ(fe1.Position(2), 0.25f);
  // B is 8 pi^2 U, so U = 0.01 gives 78.95683 * 0.01 = 0.7895683.
  EXPECT_FLOAT_EQ(fe1.B_Iso, 0.7895683f);
  EXPECT_FLOAT_EQ(fe1.U_Equiv, 0.01f);
  EXPECT_EQ(fe1.Displacement_Kind.trimmed(), "u_ij");
  EXPECT_EQ(fe1.Multiplicity, 2);
  // (1,2,3) under mx,mx,0 and under mx my 0
  const float want1[3] = {1.0f, 1.0f, 0.0f};
  const float want2[3] = {1.0f, 2.0f, 0.0f};
  // Under mx,mx,0 the second component is overwritten by the first, so 2 turns into 1; under
  // mx,my,0 it keeps its 2. The third component, 3 in the file, is forced to zero in both.
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(fe1.Fourier_Real(j, 1), want1[j - 1]) << j;
    EXPECT_FLOAT_EQ(r.atoms.Atoms(2).Fourier_Real(j, 1), want2[j - 1]) << j;
  }
  EXPECT_EQ(fe1.Information.trimmed(), "Fe1 mx,mx,0");
  EXPECT_EQ(r.atoms.Atoms(2).Multiplicity, 1);
  // Multiplicity 1 out of 2 operators gives 0.5, where the first atom has multiplicity 2.
  EXPECT_FLOAT_EQ(r.atoms.Atoms(2).Occupancy, 0.5f);
  // The form-factor slot points at MFE3, whose <j0>(0) is A + C + E... of the table: 0.9997.
  const int ff = fe1.Index_Slots(1);
  // The slot is used as an index just below, so a value of 0 has to end the test here.
  ASSERT_GT(ff, 0);
  const auto& table = ORVL_Chemical_Tables::Magnetic_J0_Table;
  // Slots count from 1 whatever the table's lower bound is: slot 1 maps to lbound() itself.
  const auto& entry = table(table.lbound() + ff - 1);
  EXPECT_EQ(entry.Key.trimmed(), "MFE3");
  // At zero scattering angle each exponential is 1, so only the amplitudes at the odd places and
  // the constant at place 7 add up; the exponents at the even places drop out.
  EXPECT_NEAR(entry.Coefficients(1) + entry.Coefficients(3) + entry.Coefficients(5) + entry.Coefficients(7), 0.9997f,
              1e-4f);
  const auto& mn = r.atoms.Atoms(3);
  EXPECT_EQ(mn.Chemical_Symbol.trimmed(), "Mn");
  EXPECT_FLOAT_EQ(mn.Moment, 0.0f);
}

TEST_F(MagneticCif, PropagationVectorsInBothForms) {
  const std::vector<std::tuple<std::string, float, float, float>> cases = {
      {"kvector_text_irreps_types.mcif", 0.5f, 0.0f, 0.0f},
      {"kvector_components_current_dictionary.mcif", 0.5f, 0.0f, 0.25f},
  };
  for (const auto& [file, kx, ky, kz] : cases) {
    const Read r = read(file);
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << file << ": " << error_text();
    // The vector is indexed next, so a wrong count ends the test. Components run over the first
    // index and vectors over the second.
    ASSERT_EQ(r.group.Propagation_Vector_Count, 1) << file;
    EXPECT_EQ(r.group.Propagation_Vector_Id(1).trimmed(), "k1") << file;
    EXPECT_FLOAT_EQ(r.group.Propagation_Vectors(1, 1), kx) << file;
    EXPECT_FLOAT_EQ(r.group.Propagation_Vectors(2, 1), ky) << file;
    EXPECT_FLOAT_EQ(r.group.Propagation_Vectors(3, 1), kz) << file;
  }
}

TEST_F(MagneticCif, IrrepsAndAtomTypes) {
  const Read r = read("kvector_text_irreps_types.mcif");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  ASSERT_EQ(r.group.Irrep_Count, 1);
  EXPECT_EQ(r.group.Irrep_Id(1).trimmed(), "mX1");
  EXPECT_EQ(r.group.Irrep_Dimension(1), 2);
  EXPECT_EQ(r.group.Small_Irrep_Dimension(1), 1);
  EXPECT_EQ(r.group.Irrep_Direction_Type(1).trimmed(), "special");
  EXPECT_EQ(r.group.Irrep_Action(1).trimmed(), "primary");
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  // A '.' is CIF's mark for a value that does not apply; the symbol holds it as plain text and not
  // as a blank.
  EXPECT_EQ(r.atoms.Atoms(1).Scattering_Symbol.trimmed(), ".");
  EXPECT_FLOAT_EQ(r.atoms.Atoms(1).Moment, 0.0f);
}

TEST_F(MagneticCif, SecondFileKeepsNothingOfTheFirst) {
  // One set of records is passed to three reads in a row, so the reader itself has to clear what
  // the earlier files left.
  Read r;
  ms::Read_Magnetic_CIF(fixture("pnma_new_form.mcif"), r.cell, r.group, r.atoms);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  ms::Read_Magnetic_CIF(fixture("p-1prime_old_form.mcif"), r.cell, r.group, r.atoms);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_EQ(r.atoms.Atom_Count, 0);
  // The first file set 62 here, and the second must bring it back to 0.
  EXPECT_EQ(r.group.Parent_Group_Number, 0);
  EXPECT_FALSE(r.group.Standard_Setting);
  EXPECT_FLOAT_EQ(r.cell.Lengths(1), 4.0f);
  ms::Read_Magnetic_CIF(fixture("broken/missing_cell.mcif"), r.cell, r.group, r.atoms);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  // A failing read clears the cell too: neither the 4.0 of the second file nor the 5.4 of the
  // first remains.
  EXPECT_FLOAT_EQ(r.cell.Lengths(1), 0.0f);
}

TEST_F(MagneticCif, BrokenFilesFailWithTheirMessage) {
  const std::vector<std::tuple<std::string, std::string>> cases = {
      {"missing_operator_loop.mcif", " No symmetry operators have been provided in the MCIF file "},
      {"missing_cell.mcif", " Error reading the magnetic unit cell parameter 'a' -> missing"},
      {"moment_line_word_count.mcif",
       " Error reading magnetic moment #   2 -> 4 items expected in this line: 'Label mx my mz', read: Fe1 1 0 0 "
       "mx,my,mz (line 21)"},
      {"unbalanced_quotes.mcif", " Error reading the MCIF file: Unterminated quoted value (line 3)"},
      {"unterminated_text_field.mcif", " Error reading the MCIF file: Unterminated text field (line 4)"},
      {"atom_loop_over_capacity.mcif", " Error reading the asymmetric unit of magnetic atoms: more than 384 rows"},
      {"cut_inside_loop.mcif",
       " Error reading the asymmetric unit of magnetic atoms: the file ends inside a row, or a row lacks values "
       "(line 15)"},
  };
  for (const auto& [file, message] : cases) {
    const Read r = read("broken/" + file);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << file;
    // Only the beginning is compared, so an ending such as a line number may follow. A text
    // shorter than the message makes substr return less and the comparison fail, without an
    // exception.
    EXPECT_EQ(error_text().substr(0, message.size()), message) << file << ": " << error_text();
    // No half-read list is left behind, even when the error comes from a later row of the atom or
    // moment loop.
    EXPECT_EQ(r.atoms.Atom_Count, 0) << file;
  }
}

}  // namespace

// A number that no crystal has, or that is no number, ends the reading with the item and its value: never a 0, a
// right angle or an Infinity carried into the control file.
TEST_F(MagneticCif, BadNumbersAreRefusedWithTheirValue) {
  // A case replaces one piece of atom_values.mcif by another and gives the whole message expected.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"_cell_length_b  5.0", "_cell_length_b  1e39",
       " Error reading the magnetic unit cell parameter 'b' -> Bad format: 1e39 (line 4)"},
      {"_cell_length_b  5.0", "_cell_length_b  nan",
       " Error reading the magnetic unit cell parameter 'b' -> Bad format: nan (line 4)"},
      {"_cell_length_b  5.0", "_cell_length_b  -4.3", " Bad magnetic unit cell parameter 'b': -4.3 (line 4)"},
      {"_cell_length_c  5.0", "_cell_length_c  5.0\n_cell_angle_alpha 0", " Bad magnetic unit cell parameter 'alpha': 0 (line 6)"},
      {"_cell_length_c  5.0", "_cell_length_c  5.0\n_cell_angle_gamma 2.0E2", " Bad magnetic unit cell parameter 'gamma': 2.0E2 (line 6)"},
      {"_cell_length_c  5.0", "", " Error reading the magnetic unit cell parameter 'c' -> missing"},
      {"Fe2 Fe3+ 0 0 0", "Fe2 Fe3+ 0 1e308 0", " Error reading the atom Fe2: _atom_site_fract_y 1e308 (line 22)"},
      {"Fe2 Fe3+ 0 0 0", "Fe2 Fe3+ abc 0 0", " Error reading the atom Fe2: _atom_site_fract_x abc (line 22)"},
      {"Fe2 Fe3+ 0 0 0", "Fe2 Fe3+ 0 0 ?", " Error reading the atom Fe2: _atom_site_fract_z ? (line 22)"},
      {"Fe2 Fe3+ 0 0 0 1 0.02", "Fe2 Fe3+ 0 0 0 -1 0.02", " Error reading the atom Fe2: _atom_site_occupancy -1 (line 22)"},
      {"Fe2 Fe3+ 0 0 0 1 0.02", "Fe2 Fe3+ 0 0 0 1 x", " Error reading the atom Fe2: _atom_site_U_iso_or_equiv x (line 22)"},
      {"Fe2 1 2 3", "Fe2 1 1e39 3", " Error reading the atom Fe2: moment 1e39 (line 30)"},
      {"Fe2 1 2 3", "Fe2 1 ? 3", " Error reading the atom Fe2: moment ? (line 30): a moment component must be given"},
  };
  std::string base;
  {
    std::FILE* f = std::fopen(fixture("atom_values.mcif").c_str(), "r");
    ASSERT_NE(f, nullptr);
    // The character is held in an int so that EOF stays distinct from a byte of value 255.
    for (int ch; (ch = std::fgetc(f)) != EOF;) base.push_back(static_cast<char>(ch));
    std::fclose(f);
  }
  // The process number keeps test programs running side by side from writing the same file.
  const std::string path = ::testing::TempDir() + "bad_number_" + std::to_string(::getpid()) + ".mcif";
  for (const Case& c : cases) {
    // Adds the inserted text to the report of a failure in this round, since the checks below do
    // not name the case.
    SCOPED_TRACE(c.to);
    std::string text = base;
    const std::size_t at = text.find(c.from);
    // Catches a fixture that no longer contains the text to replace; replace() would throw with
    // npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    // Closing flushes the buffered text, so it must come before the file is read.
    std::fclose(f);
    Read r;
    ms::Read_Magnetic_CIF(path, r.cell, r.group, r.atoms);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
    // The full message is compared here, not just its beginning, and the expected text is trimmed
    // like the one it is held against.
    EXPECT_EQ(error_text(), vx::rt::trim(std::string(c.message))) << error_text();
    EXPECT_EQ(r.atoms.Atom_Count, 0);
  }
  std::remove(path.c_str());
}
