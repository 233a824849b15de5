// Printouts of the scattering tables (X-ray, electron, neutron) and of species records, line for line against
// golden listings, and what the builders print when they fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reflections/reflection_test_support.hpp"
#include "../support/listing_support.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace SF = ORVL_Structure_Factors;
using vx::rt::V3;

namespace {

ORVL_Atoms::Atom_List atoms_of(const std::vector<std::pair<std::string, std::string>>& chem_scat) {
  ORVL_Atoms::Atom_List l;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(chem_scat.size()), l);
  for (int j = 1; j <= l.Atom_Count; ++j) {
    l.Atoms(j).Chemical_Symbol = chem_scat[static_cast<size_t>(j - 1)].first;
    l.Atoms(j).Scattering_Symbol = chem_scat[static_cast<size_t>(j - 1)].second;
    l.Atoms(j).Occupancy = 1.0f;
  }
  return l;
}

ORVL_Reflection_Utilities::Reflection_List two_reflections() {
  ORVL_Reflection_Utilities::Reflection_List r;
  r.NRef = 2;
  r.Ref.allocate(2);
  r.Ref(1).H = V3<int>{1, 0, 0};
  r.Ref(1).S = 0.1f;
  r.Ref(2).H = V3<int>{1, 1, 0};
  r.Ref(2).S = 0.2f;
  return r;
}

// Two species of oxygen (O and O-2 are two table entries) and one of iron, met twice.
ORVL_Atoms::Atom_List iron_oxides() { return atoms_of({{"Fe", "Fe"}, {"O", "O"}, {"O", "O-2"}, {"Fe", "Fe"}}); }

template <typename F>
vxtest::Lines printed(const std::string& name, F&& call) {
  return refltest::captured(name, [&](int u) { call(u); });
}

TEST(Scattering_Printouts, XrayTableWithTheAnomalousTerms) {
  const auto expected = vxtest::Fixture("scattering", "sf_xray_printout.txt");
  const auto atoms = iron_oxides();
  const auto single = printed("xs.txt", [&](int u) { SF::Init_SF_Single(atoms, "XRA", 1.5406f, u); });
  ASSERT_FALSE(SF::SF_Error);
  vxtest::ExpectSameLines(single, expected, "single");
  // The reflection-list builder prints the same table.
  const auto refl = two_reflections();
  SF::AFP.deallocate(), SF::AFP.allocate(atoms.Atom_Count, 0.0f);
  SF::AFPP.deallocate(), SF::AFPP.allocate(atoms.Atom_Count, 0.0f);
  const auto list = printed("xl.txt", [&](int u) { SF::Set_Xray_AF0(refl, atoms, 1.5406f, u); });
  vxtest::ExpectSameLines(list, expected, "list");
}

TEST(Scattering_Printouts, XrayTableWithoutAWavelength) {
  const auto with = vxtest::Fixture("scattering", "sf_xray_printout.txt");
  const auto lines = printed("xn.txt", [&](int u) { SF::Init_SF_Single(iron_oxides(), "XRA", std::nullopt, u); });
  ASSERT_EQ(lines.size(), with.size() + 2);
  EXPECT_EQ(lines[4], "  Missed lambda, anomalous dipersion corrections not applied");
  EXPECT_EQ(lines[5], "  The default wavelength is that of Cu-Kalpha1 spectral line");
  // No default wavelength is applied: f' and f'' print as zeros.
  const std::string& fe = lines[12];
  EXPECT_EQ(fe.substr(0, 7), "     Fe");
  EXPECT_EQ(fe.substr(fe.size() - 18), "  0.00000  0.00000");
}

TEST(Scattering_Printouts, ElectronAndNeutronTables) {
  const auto electron = printed("e.txt", [&](int u) { SF::Init_SF_Single(iron_oxides(), "ELE", std::nullopt, u); });
  vxtest::ExpectSameLines(electron, vxtest::Fixture("scattering", "sf_electron_printout.txt"), "electron");
  // Hydrogen's negative length passes; one line per chemical symbol.
  const auto atoms = atoms_of({{"Fe", "Fe"}, {"O", "O-2"}, {"H", "H"}, {"Fe", "Fe+3"}});
  const auto neutron = printed("n.txt", [&](int u) { SF::Init_SF_Single(atoms, "NUC", std::nullopt, u); });
  vxtest::ExpectSameLines(neutron, vxtest::Fixture("scattering", "sf_neutron_printout.txt"), "neutron");
}

TEST(Scattering_Printouts, FailedBuilders) {
  // A missing Fermi length prints nothing.
  const auto atoms = atoms_of({{"Fe", "Fe"}, {"Xx", "Xx"}});
  SF::AFP.deallocate(), SF::AFP.allocate(2, 0.0f);
  EXPECT_TRUE(printed("f1.txt", [&](int u) { SF::Set_Fermi_Lengths(atoms, u); }).empty());
  EXPECT_TRUE(SF::SF_Error);
  // A missing X-ray species: the table of the entries found is printed all the same.
  const auto lines = printed("f2.txt", [&](int u) { SF::Set_Xray_AF0(two_reflections(), atoms, std::nullopt, u); });
  EXPECT_EQ(SF::SF_Error_Message.trimmed(), "The Species xx   was not found");
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[9], "   Number of chemically different species:   1");
  EXPECT_EQ(lines[12].substr(0, 7), "     Fe");
}

TEST(Scattering_Printouts, SpeciesRecord) {
  auto atoms = atoms_of({{"FE", "Fe+3"}, {"O", "Oxy"}, {"Fe", "Fe+2"}});
  SF::Species_Scattering rec;
  bool ok = false;
  std::string msg(80, ' ');
  const auto lines =
      printed("s.txt", [&](int u) { SF::Set_Species_Scattering(atoms, rec, ok, msg, 1.5406f, u); });
  ASSERT_TRUE(ok) << msg;
  vxtest::ExpectSameLines(lines, vxtest::Fixture("scattering", "sf_species_printout.txt"));
  // Without a wavelength the heading says so; a coefficient too wide for F9.5 fills its field with asterisks.
  SF::Species_Scattering add;
  SF::Allocate_Species_Scattering(1, add);
  add.Symbol(1) = "Fe+2";
  add.Xray_Coef(1).A = vx::rt::FVec<float, 4>{1000.0f, 0.0f, 0.0f, 0.0f};
  const auto wide = printed("w.txt", [&](int u) {
    SF::Set_Species_Scattering(atoms, rec, ok, msg, std::nullopt, u, &add);
  });
  ASSERT_TRUE(ok);
  ASSERT_GT(wide.size(), 25u);
  EXPECT_EQ(wide[1], "  WAVELENGTH NOT PROVIDED!");
  EXPECT_EQ(wide[25].substr(28, 9), "*********");
  // A failed record prints nothing.
  auto bad = atoms_of({{"Xx", "Xx"}});
  EXPECT_TRUE(printed("b.txt", [&](int u) { SF::Set_Species_Scattering(bad, rec, ok, msg, 1.5406f, u); }).empty());
  EXPECT_FALSE(ok);
}

}  // namespace
