// Species scattering records: one species per chemical symbol, the X-ray entry of its first atom and the symbol
// of its last, the dispersion column, the user's additions and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scattering/ORVL_Structure_Factors.hpp"

namespace SF = ORVL_Structure_Factors;

namespace {

ORVL_Atoms::Atom_List atoms_of(const std::vector<std::pair<std::string, std::string>>& chem_scat) {
  ORVL_Atoms::Atom_List l;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(chem_scat.size()), l);
  for (int j = 1; j <= l.Atom_Count; ++j) {
    l.Atoms(j).Chemical_Symbol = chem_scat[static_cast<size_t>(j - 1)].first;
    l.Atoms(j).Scattering_Symbol = chem_scat[static_cast<size_t>(j - 1)].second;
  }
  return l;
}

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
  EXPECT_EQ(rec.Bi(1), 0.0f);
}

TEST(Species_Scattering, AdditionsTakeOnlyTheValuesGiven) {
  auto atoms = atoms_of({{"Fe", "Fe"}, {"O", "O"}});
  SF::Species_Scattering add;
  SF::Allocate_Species_Scattering(2, add);
  add.Symbol(1) = "Fe";
  add.Bi(1) = 0.5f;
  add.Symbol(2) = "O";
  add.Xray_Coef(2).A = vx::rt::FVec<float, 4>{1.0f, 2.0f, 3.0f, 2.0f};
  add.Xray_Coef(2).B = vx::rt::FVec<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
  add.Xray_Coef(2).C = 0.25f;
  SF::Species_Scattering rec;
  bool ok = false;
  std::string msg(80, ' ');
  SF::Set_Species_Scattering(atoms, rec, ok, msg, std::nullopt, &add);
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
  SF::Set_Species_Scattering(atoms, rec, ok, msg, std::nullopt, &add);
  EXPECT_NEAR(rec.Xray_Coef(2).A(1), 3.0485f, 1e-4f);
}

TEST(Species_Scattering, Refusals) {
  SF::Species_Scattering rec;
  bool ok = true;
  std::string msg(90, ' ');
  auto atoms = atoms_of({{"FE", "Fe"}, {"Xx", "Xx"}});
  SF::Set_Species_Scattering(atoms, rec, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "The Fermi Length of Species XX   was not found");
  EXPECT_EQ(rec.Num_Species, 0);
  EXPECT_EQ(atoms.Atoms(1).Chemical_Symbol.view(), "Fe");
  atoms = atoms_of({{"Fe", "Fe"}, {"O", "O+5"}});
  ok = true;
  SF::Set_Species_Scattering(atoms, rec, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "Error: X-ray scattering form factor coefficients not found for o+5");
  EXPECT_EQ(rec.Num_Species, 2);
  EXPECT_EQ(rec.Xray_Coef(1).Key.view(), "fe  ");
}

}  // namespace
