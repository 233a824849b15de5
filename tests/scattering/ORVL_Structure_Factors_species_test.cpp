// Species scattering records: one species per chemical symbol, the X-ray entry of its first atom and the symbol
// of its last, the dispersion column, the user's additions and the refusals; the user's keyword lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scattering/ORVL_Structure_Factors.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"

namespace SF = ORVL_Structure_Factors;

namespace {

// Builds small atom lists and keyword lines in memory and checks the species records made from
// them. atoms_of supplies the pairs of chemical and scattering symbol that Set_Species_Scattering
// groups into species, and lines_of and read_lines drive the keyword reader. The last test joins
// both halves by passing the reader's record to the builder as its additions. The builder also
// writes to the atoms (symbol, atomic number, species number), so the tests keep them in a
// variable and inspect them along with the record.
ORVL_Atoms::Atom_List atoms_of(const std::vector<std::pair<std::string, std::string>>& chem_scat) {
  ORVL_Atoms::Atom_List l;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(chem_scat.size()), l);
  for (int j = 1; j <= l.Atom_Count; ++j) {
    l.Atoms(j).Chemical_Symbol = chem_scat[static_cast<size_t>(j - 1)].first;
    l.Atoms(j).Scattering_Symbol = chem_scat[static_cast<size_t>(j - 1)].second;
  }
  return l;
}

// "FE" and "Fe" are one species because symbols are brought to one case before they are compared,
// so four atoms give two species. Index_Slots(1) of an atom receives its species number: 1 for
// atom 3 and 2 for atom 4.
TEST(Species_Scattering, OneSpeciesPerChemicalSymbol) {
  auto atoms = atoms_of({{"FE", "Fe+3"}, {"O", "Oxy"}, {"Fe", "Fe+2"}, {"O", "O-2"}});
  SF::Species_Scattering rec;
  bool ok = false;
  std::string msg(80, ' ');
  SF::Set_Species_Scattering(atoms, rec, ok, msg, 1.5406f);
  ASSERT_TRUE(ok) << msg;
  ASSERT_EQ(rec.Num_Species, 2);
  EXPECT_EQ(atoms.Atoms(1).Chemical_Symbol.view(), "Fe");
  EXPECT_EQ(atoms.Atoms(1).Atomic_Number, 26);
  EXPECT_EQ(atoms.Atoms(3).Index_Slots(1), 1);
  EXPECT_EQ(atoms.Atoms(4).Index_Slots(1), 2);
  // The first atom's scattering symbol gives the X-ray entry, the last atom's the species' symbol.
  EXPECT_EQ(rec.Xray_Coef(1).Key.view(), "fe+3");
  EXPECT_EQ(rec.Symbol(1).trimmed(), "Fe+2");
  // "Oxy" has no sign and three letters: looked up as the chemical symbol o.
  EXPECT_EQ(rec.Xray_Coef(2).Key.view(), "o   ");
  EXPECT_EQ(rec.Symbol(2).trimmed(), "O-2");
  EXPECT_FLOAT_EQ(rec.Dfp(1), -1.179f);
  EXPECT_FLOAT_EQ(rec.Dfpp(1), 3.204f);
  EXPECT_FLOAT_EQ(rec.Br(1), ORVL_Chemical_Tables::Scattering_Length_Of("FE"));
  // The table supplies the real scattering length only; with no additions passed, the imaginary
  // part stays 0.
  EXPECT_EQ(rec.Bi(1), 0.0f);
}

TEST(Species_Scattering, AdditionsTakeOnlyTheValuesGiven) {
  auto atoms = atoms_of({{"Fe", "Fe"}, {"O", "O"}});
  SF::Species_Scattering add;
  SF::Allocate_Species_Scattering(2, add);
  add.Symbol(1) = "Fe";
  // Only Bi is set for iron. The zero left in Br counts as "not given", so the table's real length
  // must survive.
  add.Bi(1) = 0.5f;
  add.Symbol(2) = "O";
  // The a's sum to 8, which is not zero, so the whole set of coefficients replaces the table's.
  // Key and Z still come from the table entry.
  add.Xray_Coef(2).A = vx::rt::FVec<float, 4>{1.0f, 2.0f, 3.0f, 2.0f};
  add.Xray_Coef(2).B = vx::rt::FVec<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
  add.Xray_Coef(2).C = 0.25f;
  SF::Species_Scattering rec;
  bool ok = false;
  std::string msg(80, ' ');
  SF::Set_Species_Scattering(atoms, rec, ok, msg, std::nullopt, std::nullopt, &add);
  ASSERT_TRUE(ok);
  EXPECT_FLOAT_EQ(rec.Br(1), ORVL_Chemical_Tables::Scattering_Length_Of("FE"));
  EXPECT_FLOAT_EQ(rec.Bi(1), 0.5f);
  EXPECT_EQ(rec.Dfp(1), 0.0f);  // no wavelength
  EXPECT_FLOAT_EQ(rec.Xray_Coef(2).A(3), 3.0f);
  EXPECT_FLOAT_EQ(rec.Xray_Coef(2).C, 0.25f);
  EXPECT_EQ(rec.Xray_Coef(2).Key.view(), "o   ");
  EXPECT_EQ(rec.Xray_Coef(2).Z, 8);
  // Coefficients whose a's sum to zero leave the table's.
  add.Xray_Coef(2).A = vx::rt::FVec<float, 4>{1.0f, -1.0f, 0.0f, 0.0f};
  // The same record is filled again. It must start from the table each time, or the a's of the
  // first call would still be there: 1 - 1 + 0 + 0 = 0 has to bring back 3.0485, not 1.0.
  SF::Set_Species_Scattering(atoms, rec, ok, msg, std::nullopt, std::nullopt, &add);
  EXPECT_NEAR(rec.Xray_Coef(2).A(1), 3.0485f, 1e-4f);
}

TEST(Species_Scattering, Refusals) {
  SF::Species_Scattering rec;
  // Starts as true so that the false checked below can only come from the call.
  bool ok = true;
  std::string msg(90, ' ');
  auto atoms = atoms_of({{"FE", "Fe"}, {"Xx", "Xx"}});
  SF::Set_Species_Scattering(atoms, rec, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "The Fermi Length of Species XX   was not found");
  // A missing Fermi length leaves no species in the record, yet the atoms have already been
  // changed: "FE" has become "Fe".
  EXPECT_EQ(rec.Num_Species, 0);
  EXPECT_EQ(atoms.Atoms(1).Chemical_Symbol.view(), "Fe");
  atoms = atoms_of({{"Fe", "Fe"}, {"O", "O+5"}});
  ok = true;
  SF::Set_Species_Scattering(atoms, rec, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "Error: X-ray scattering form factor coefficients not found for o+5");
  // The X-ray lookup fails at a later stage, when the species are counted and the first entry is
  // filled. Callers have to test ok, since Num_Species does not tell a failed record from a good
  // one.
  EXPECT_EQ(rec.Num_Species, 2);
  EXPECT_EQ(rec.Xray_Coef(1).Key.view(), "fe  ");
}

ORVL_Structure_Files::File_Lines lines_of(const std::vector<std::string>& v) {
  ORVL_Structure_Files::File_Lines f;
  f.Count = static_cast<int>(v.size());
  f.Lines.allocate(f.Count);
  for (int i = 1; i <= f.Count; ++i) f.Lines(i) = v[static_cast<size_t>(i - 1)];
  return f;
}

// The message starts full of question marks, so a successful read has to blank it for the trimmed
// text to be empty.
struct Read_Result {
  SF::Species_Scattering add;
  bool ok = false;
  std::string msg = std::string(150, '?');
};

Read_Result read_lines(const std::vector<std::string>& v) {
  Read_Result r;
  SF::Read_Additional_Scattering_Factors(lines_of(v), r.add, r.ok, r.msg);
  return r;
}

// Seven lines give five entries, since the title and the indented line are passed over. The
// keyword is accepted in either case, and a comma separates numbers as well as a blank does.
TEST(Read_Additional_Scattering_Factors, OneEntryPerKeywordLineInLineOrder) {
  auto r = read_lines({"title line", "b_Fe3+ 0.945 0.0", "DELT_Fe3+ -1.1,3.2", "  B_Fe 1 2",
                       "XCOEFF_O-2 4.758 3.637 0 0 7.831 30.05 0 0 1.594", "B_ 0.5 0.25", "B_Fe+3x 0.1 0.2"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(vx::rt::trim(r.msg), "");
  ASSERT_EQ(r.add.Num_Species, 5);
  // The symbol keeps its case, is cut to four characters and is padded to six; an indented keyword is no keyword.
  EXPECT_EQ(r.add.Symbol(1).view(), "Fe3+  ");
  EXPECT_FLOAT_EQ(r.add.Br(1), 0.945f);
  EXPECT_EQ(r.add.Dfp(1), 0.0f);
  // The two lines for Fe3+ stay two entries, each with only its own values and zeros elsewhere;
  // the reader does not merge them.
  EXPECT_EQ(r.add.Symbol(2).view(), "Fe3+  ");
  EXPECT_FLOAT_EQ(r.add.Dfp(2), -1.1f);
  EXPECT_FLOAT_EQ(r.add.Dfpp(2), 3.2f);
  EXPECT_EQ(r.add.Br(2), 0.0f);
  EXPECT_EQ(r.add.Symbol(3).view(), "O-2   ");
  EXPECT_EQ(r.add.Xray_Coef(3).Key.view(), "O-2 ");
  // The reader stores the symbol as the key without looking it up, so no atomic number is known
  // yet.
  EXPECT_EQ(r.add.Xray_Coef(3).Z, 0);
  EXPECT_FLOAT_EQ(r.add.Xray_Coef(3).A(1), 4.758f);
  // a1..a4 come first, then b1..b4.
  EXPECT_FLOAT_EQ(r.add.Xray_Coef(3).A(2), 3.637f);
  EXPECT_FLOAT_EQ(r.add.Xray_Coef(3).B(1), 7.831f);
  EXPECT_FLOAT_EQ(r.add.Xray_Coef(3).B(2), 30.05f);
  EXPECT_FLOAT_EQ(r.add.Xray_Coef(3).C, 1.594f);
  // A keyword with nothing after the underscore still takes an entry, with a blank symbol.
  EXPECT_EQ(r.add.Symbol(4).view(), "      ");
  EXPECT_FLOAT_EQ(r.add.Bi(4), 0.25f);
  EXPECT_EQ(r.add.Symbol(5).view(), "Fe+3  ");
}

TEST(Read_Additional_Scattering_Factors, Refusals) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"B_Fe 0.945"}, "Error reading scattering length on line containing: B_Fe 0.945"},
      {{"B_Fe 0.945 0.1", "delt_Fe x 1"}, "Error reading anomalous scattering terms on line containing: delt_Fe x 1"},
      {{"XCOEFF_Fe 1 2 3 4 5 6 7 8"},
       "Error reading X-ray scattering coefficients on line containing: XCOEFF_Fe 1 2 3 4 5 6 7 8"},
  };
  for (const Case& c : cases) {
    auto r = read_lines(c.lines);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(vx::rt::trim(r.msg), c.message);
    // One bad line discards the whole result: in the second case the valid B_Fe line before it is
    // dropped too, and the arrays are left unallocated or empty, with size 0.
    EXPECT_EQ(r.add.Num_Species, 0);
    EXPECT_EQ(r.add.Br.size(), 0);
  }
  // Twenty entries are the last accepted count; the line added below makes 21 and is refused.
  std::vector<std::string> twenty(20, "B_Fe 0.9 0.0");
  auto r = read_lines(twenty);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.add.Num_Species, 20);
  twenty.push_back("DELT_Fe 1 1");
  r = read_lines(twenty);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(vx::rt::trim(r.msg), "The number of additional scattering factors is limited to  20 !!!");
  EXPECT_EQ(r.add.Num_Species, 0);
  // A bad line beyond the limit is still read, and its error is the one reported.
  twenty.back() = "DELT_Fe 1";
  r = read_lines(twenty);
  EXPECT_EQ(vx::rt::trim(r.msg), "Error reading anomalous scattering terms on line containing: DELT_Fe 1");
  r = read_lines({"no keywords", "", "Fe 1 2"});
  // Finding no keyword is a success with zero entries, not an error.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.add.Num_Species, 0);
}

TEST(Read_Additional_Scattering_Factors, AdditionsReachTheSpeciesRecord) {
  // Both entries name the same species, and both must take effect: the first gives Bi, the second
  // the dispersion terms. Its real length of 0.0 leaves the table's value in place, as an unset
  // one does.
  auto r = read_lines({"B_Fe+3 0.0 0.5", "DELT_Fe+3 -1.5 2.5"});
  ASSERT_TRUE(r.ok);
  auto atoms = atoms_of({{"Fe", "Fe+3"}, {"O", "O"}});
  SF::Species_Scattering rec;
  bool ok = false;
  std::string msg(80, ' ');
  SF::Set_Species_Scattering(atoms, rec, ok, msg, 1.5406f, std::nullopt, &r.add);
  ASSERT_TRUE(ok) << msg;
  EXPECT_FLOAT_EQ(rec.Br(1), ORVL_Chemical_Tables::Scattering_Length_Of("FE"));
  EXPECT_FLOAT_EQ(rec.Bi(1), 0.5f);
  EXPECT_FLOAT_EQ(rec.Dfp(1), -1.5f);
  EXPECT_FLOAT_EQ(rec.Dfpp(1), 2.5f);
  // The additions are matched by symbol, so oxygen must keep its own f'.
  EXPECT_NE(rec.Dfp(2), -1.5f);
}

}  // namespace
