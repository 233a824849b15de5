// Structure factors of reflection lists: the tables, the scattering factors by radiation, the list sums
// against cctbx's direct summation, the refresh after a change of atoms, and the listing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../reflections/reflection_test_support.hpp"
#include "../symmetry/ORVL_Crystallographic_Symmetry_groups.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace SF = ORVL_Structure_Factors;
namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

namespace {

// Checks the structure-factor sums against reference values read from a data file. The usual path
// is computed(): the rows become a reflection list, Init_SF_Tables fills the scattering tables,
// and Structure_Factors_List leaves A, B, Fc and the phase in the list. The single-reflection,
// in-list and species routines are then compared with the list or with the same rows. The tables
// AF0, AFP and AFPP and the state in SF_Error, SF_Initialized and SF_Mode are shared by all calls,
// so they describe the latest call only, and a test must set up the tables its routine needs.
struct Ref_Row {
  V3<int> h;
  float s;
  double a, b;
};

// Name and radiation together identify a structure, since NaCl occurs with X-rays, neutrons and
// electrons. A lambda of 0 means that no wavelength applies.
struct Reference_Structure {
  std::string name, radiation;
  float lambda = 0.0f;
  cs::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  std::vector<Ref_Row> rows;
};

ORVL_Atoms::Atom_Record atom_of(const std::string& label, const std::string& sym, const std::string& scat,
                                V3<float> x, float occ, float biso) {
  ORVL_Atoms::Atom_Record a;
  a.Label = label;
  a.Chemical_Symbol = sym;
  a.Scattering_Symbol = scat;
  a.Position = x;
  a.Occupancy = occ;
  a.B_Iso = biso;
  return a;
}

ORVL_Atoms::Atom_List atom_list(const std::vector<ORVL_Atoms::Atom_Record>& v) {
  ORVL_Atoms::Atom_List l;
  l.Atom_Count = static_cast<int>(v.size());
  l.Atoms.allocate(l.Atom_Count);
  for (int j = 1; j <= l.Atom_Count; ++j) l.Atoms(j) = v[static_cast<size_t>(j - 1)];
  return l;
}

// S is copied from the reference row and not computed from a cell, so both sides evaluate the
// scattering factors at exactly the same point. Mult is 1 throughout.
ORVL_Reflection_Utilities::Reflection_List reflection_list(const std::vector<Ref_Row>& rows) {
  ORVL_Reflection_Utilities::Reflection_List r;
  r.NRef = static_cast<int>(rows.size());
  r.Ref.allocate(r.NRef);
  for (int i = 1; i <= r.NRef; ++i) {
    r.Ref(i).H = rows[static_cast<size_t>(i - 1)].h;
    r.Ref(i).S = rows[static_cast<size_t>(i - 1)].s;
    r.Ref(i).Mult = 1;
  }
  return r;
}

// Every structure of the cctbx table, its group built from the full operator list.
const std::vector<Reference_Structure>& reference_table() {
  // The static local is filled on the first call and shared afterwards. Callers get it as const,
  // and tests that change atoms work on a copy.
  static const std::vector<Reference_Structure> table = [] {
    std::vector<Reference_Structure> out;
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/scattering/sf_reference.txt");
    std::vector<ORVL_Atoms::Atom_Record> atoms;
    // Atoms are collected apart and attached to the last structure only when the next STRUCT line
    // or the end of the file is reached. At the first STRUCT line there is no structure yet, so
    // nothing is attached.
    auto close = [&] {
      if (!out.empty()) out.back().atoms = atom_list(atoms);
      atoms.clear();
    };
    // Lines with any other first word, blank ones included, fall through unused. A STRUCT line has
    // to come before the others because they write to out.back().
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string key;
      w >> key;
      if (key == "STRUCT") {
        close();
        out.emplace_back();
        w >> out.back().name >> out.back().radiation >> out.back().lambda;
      } else if (key == "GROUP") {
        std::string ops;
        // The operator list is read as one word, so it must not contain blanks.
        w >> ops;
        out.back().group = symtest::build_group(out.back().name, ops);
      } else if (key == "ATOM") {
        std::string label, sym, scat;
        float x, y, z, occ, biso;
        w >> label >> sym >> scat >> x >> y >> z >> occ >> biso;
        atoms.push_back(atom_of(label, sym, scat, V3<float>{x, y, z}, occ, biso));
      } else if (key == "REF") {
        Ref_Row r;
        w >> r.h(1) >> r.h(2) >> r.h(3) >> r.s >> r.a >> r.b;
        out.back().rows.push_back(r);
      }
    }
    // No STRUCT line follows the last structure, so without this call it would be left with no
    // atoms.
    close();
    return out;
  }();
  return table;
}

// When nothing matches, the test is marked as failed and the first structure is returned, because
// a reference must be bound to something. That needs a table with at least one structure.
const Reference_Structure& structure(const std::string& name, const std::string& radiation) {
  for (const auto& s : reference_table())
    if (s.name == name && s.radiation == radiation) return s;
  ADD_FAILURE() << "no structure " << name << " " << radiation;
  return reference_table().front();
}

// Turns the file's 0 into an absent wavelength, which leaves out the dispersion corrections
// instead of looking them up for a wavelength of zero.
std::optional<float> lambda_of(const Reference_Structure& s) {
  return s.lambda > 0.0f ? std::optional<float>(s.lambda) : std::nullopt;
}

// Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function that returns
// void. The tables left behind fit the returned list, which the in-list test relies on.
ORVL_Reflection_Utilities::Reflection_List computed(const Reference_Structure& s) {
  auto refl = reflection_list(s.rows);
  SF::Init_SF_Tables(refl, s.atoms, s.group, s.radiation, lambda_of(s));
  EXPECT_FALSE(SF::SF_Error) << s.name << ": " << SF::SF_Error_Message.trimmed();
  SF::Structure_Factors_List(s.atoms, s.group, refl, s.radiation, lambda_of(s));
  return refl;
}

TEST(Structure_Factors_List, EveryStructureOfTheCctbxTable) {
  // A data file that cannot be opened reads as an empty table. Without this check the loop would
  // run zero times and the test would pass.
  ASSERT_GE(reference_table().size(), 10u);
  for (const auto& s : reference_table()) {
    auto refl = computed(s);
    double fmax = 0.0;
    // The strongest reflection sets the floor of the tolerance. With fmax = 100 a reflection of 50
    // is held to 0.005, while an absent one is held to 0.0001; a purely relative bound would be 0
    // there.
    for (const auto& r : s.rows) fmax = std::max(fmax, std::hypot(r.a, r.b));
    for (int i = 1; i <= refl.NRef; ++i) {
      const Ref_Row& r = s.rows[static_cast<size_t>(i - 1)];
      // Relative to the reflection, or to a hundredth of the strongest for the nearly absent ones.
      const double tol = 1e-4 * std::max(std::hypot(r.a, r.b), 1e-2 * fmax);
      EXPECT_NEAR(refl.Ref(i).A, r.a, tol) << s.name << " " << s.radiation << " " << refltest::v3s(r.h);
      EXPECT_NEAR(refl.Ref(i).B, r.b, tol) << s.name << " " << s.radiation << " " << refltest::v3s(r.h);
      EXPECT_NEAR(refl.Ref(i).Fc, std::hypot(r.a, r.b), tol) << s.name << " " << refltest::v3s(r.h);
    }
  }
}

TEST(Structure_Factors_List, OffOriginInversionSumsBothHalves) {
  for (const auto& s : reference_table()) {
    // Code 0 marks a centre of inversion away from the origin. The inverse half cannot then be
    // folded into a factor of 2 on a real sum, so both halves are summed: 4 reduced operators mean
    // 8 terms.
    if (s.group.Centrosymmetry_Code != 0) continue;
    EXPECT_EQ(SF::Summed_Operator_Count(s.group), 2 * s.group.Reduced_Operator_Count) << s.name;
  }
  // These two make sure that the loop above met at least two groups of this kind and did not skip
  // everything.
  EXPECT_EQ(structure("Fd-3m1", "XRA").group.Centrosymmetry_Code, 0);
  EXPECT_EQ(structure("I41amd1", "XRA").group.Centrosymmetry_Code, 0);
}

TEST(Structure_Factors_List, NaClValuesAndPhases) {
  struct Case {
    std::string radiation;
    V3<int> h;
    float fc, phase;
  };
  // The neutron values show the pattern. For 200 the two ions add to 5.2828 and for 111 they
  // subtract to -2.3788, which gives phase 180. Half the difference of the two moduli is 1.452 = 4
  // * 0.363, sodium's share with four atoms in the cell, and half their sum is chlorine's, 3.8308.
  const std::vector<Case> cases = {
      {"XRA", {1, 1, 1}, 18.026f, 180.0f}, {"XRA", {2, 0, 0}, 85.386f, 0.0f}, {"XRA", {2, 2, 0}, 72.921f, 0.0f},
      {"XRA", {3, 1, 1}, 10.859f, 180.0f}, {"XRA", {2, 2, 2}, 64.905f, 0.0f}, {"XRA", {4, 0, 0}, 59.222f, 0.0f},
      {"NUC", {1, 1, 1}, 2.3788f, 180.0f}, {"NUC", {2, 0, 0}, 5.2828f, 0.0f}, {"ELE", {1, 1, 1}, 6.064f, 180.0f},
      {"ELE", {2, 0, 0}, 20.262f, 0.0f}};
  for (const auto& c : cases) {
    const auto& s = structure("NaCl", c.radiation);
    auto refl = computed(s);
    bool found = false;
    for (int i = 1; i <= refl.NRef; ++i) {
      // Reflections are found by their indices, so the case list does not depend on the order of
      // the rows in the data file.
      if (!(refl.Ref(i).H == c.h)) continue;
      found = true;
      EXPECT_NEAR(refl.Ref(i).Fc, c.fc, 1e-3f) << c.radiation << refltest::v3s(c.h);
      EXPECT_NEAR(refl.Ref(i).Phase, c.phase, 1e-3f) << c.radiation << refltest::v3s(c.h);
      if (c.radiation == "NUC") {
        // Exact zero: neutrons get no anomalous part, so nothing can feed B in this centric
        // structure.
        EXPECT_EQ(refl.Ref(i).B, 0.0f);
      }
    }
    // Without this check a reflection missing from the data would pass unnoticed, because no
    // comparison would run for it.
    EXPECT_TRUE(found) << refltest::v3s(c.h);
  }
}

TEST(Structure_Factors_List, AlphaIronWithDispersion) {
  const auto& s = structure("alpha-Fe", "XRA");
  auto refl = computed(s);
  // The first reflection is 110 or an equivalent: Fc (34.587, 6.408), the B part all from f''.
  EXPECT_NEAR(refl.Ref(1).A, 34.587f, 1e-3f);
  EXPECT_NEAR(refl.Ref(1).B, 6.408f, 1e-3f);
  EXPECT_NEAR(refl.Ref(1).Fc, 35.175f, 1e-3f);
  // The Cu column: f' -1.179, f'' 3.204 scaled by 2 (centric) and 2 (I lattice).
  EXPECT_FLOAT_EQ(SF::AFP(1), -1.179f);
  EXPECT_FLOAT_EQ(SF::AFPP(1), 4.0f * 3.204f);
  const float phase = std::atan2(refl.Ref(1).B, refl.Ref(1).A) * 180.0f / 3.14159265f;
  EXPECT_NEAR(phase, refl.Ref(1).Phase, 1e-3f);
  // A and B are both positive, so the phase lies in the first quadrant, near 10.5 degrees. The
  // sign of f'' would show here.
  EXPECT_GT(refl.Ref(1).Phase, 0.0f);
  EXPECT_LT(refl.Ref(1).Phase, 90.0f);
}

TEST(Structure_Factors_Tables, RadiationWords) {
  const auto& s = structure("NaCl", "XRA");
  auto refl = reflection_list(s.rows);
  // The radiation word is put in upper case and cut to three characters, so "xray" works. Leading
  // blanks are not removed: " XRA" becomes " XR", which matches no radiation, fills no scattering
  // factors and still raises no error.
  SF::Init_SF_Tables(refl, s.atoms, s.group, "xray");
  EXPECT_EQ(SF::SF_Mode.view(), "XRA");
  EXPECT_NE(SF::AF0(1, 1), 0.0f);
  SF::Init_SF_Tables(refl, s.atoms, s.group, " XRA");
  EXPECT_EQ(SF::SF_Mode.view(), " XR");
  EXPECT_FALSE(SF::SF_Error);
  EXPECT_EQ(SF::AF0(1, 1), 0.0f);
  SF::Init_SF_Tables(refl, s.atoms, s.group, "NEU");
  // Fermi length of Na times 2 (centric) times 4 (F lattice).
  EXPECT_NEAR(SF::AFP(1), 8.0f * 0.363f, 1e-4f);
  // "NEU" makes neutron tables but only "NUC" sums; "xra" is no summation word either.
  for (const char* word : {"NEU", "xra"}) {
    // A modulus cannot be negative, so -7 still in place after the call proves that no sum was
    // made.
    refl.Ref(1).Fc = -7.0f;
    SF::Structure_Factors_List(s.atoms, s.group, refl, word);
    EXPECT_EQ(refl.Ref(1).Fc, -7.0f) << word;
  }
}

TEST(Structure_Factors_Tables, TablesMadeAgainWhenTheCallNeedsOthers) {
  const auto& s = structure("NaCl", "XRA");
  auto refl = reflection_list(s.rows);
  SF::Init_SF_Tables(refl, s.atoms, s.group, "NUC");
  ASSERT_TRUE(SF::SF_Initialized);
  // X-rays after neutron tables, then a longer list: each call makes the tables it needs.
  SF::Structure_Factors_List(s.atoms, s.group, refl);
  EXPECT_NEAR(refl.Ref(1).Fc, 18.026f, 1e-3f);
  auto longer = reflection_list(structure("NaCl", "XRA").rows);
  // Cuts the list to six reflections. The tables made next hold a single column, and the sum has
  // to rebuild them with six, one for each reflection, or it would read past the end of AF0.
  longer.NRef = 6;
  SF::Init_SF_Tables(reflection_list({s.rows[0]}), s.atoms, s.group);
  SF::Structure_Factors_List(s.atoms, s.group, longer);
  EXPECT_EQ(SF::AF0.cols(), 6);
  EXPECT_NEAR(longer.Ref(6).Fc, 59.222f, 1e-3f);
  // Single-reflection tables never serve a list.
  SF::Init_SF_Single(s.atoms);
  // SF_Initialized is true for single-reflection tables as well, so the flag alone does not tell
  // whether a list can be summed.
  ASSERT_TRUE(SF::SF_Initialized);
  SF::Structure_Factors_List(s.atoms, s.group, longer);
  EXPECT_NEAR(longer.Ref(2).Fc, 85.386f, 1e-3f);
}

TEST(Structure_Factors_Tables, MissingSpeciesAndFermiLengths) {
  const auto& s = structure("NaCl", "XRA");
  auto refl = reflection_list(s.rows);
  auto atoms = s.atoms;
  // With the sign after the digit the symbol matches no key. The message shows it in lower case,
  // the form in which the table is searched.
  atoms.Atoms(2).Scattering_Symbol = "Fe3+";
  SF::Init_SF_Tables(refl, atoms, s.group);
  EXPECT_TRUE(SF::SF_Error);
  EXPECT_FALSE(SF::SF_Initialized);
  EXPECT_EQ(SF::SF_Error_Message.trimmed(), "The Species fe3+ was not found");
  refl.Ref(1).Fc = -7.0f;
  // The list sum tries to build the missing tables itself, fails in the same way and leaves the
  // reflections as they were.
  SF::Structure_Factors_List(atoms, s.group, refl);
  EXPECT_EQ(refl.Ref(1).Fc, -7.0f);
  atoms = s.atoms;
  // Neutron tables are looked up by the chemical symbol and X-ray tables by the scattering symbol,
  // so each half of this test spoils a different field.
  atoms.Atoms(2).Chemical_Symbol = "Xx";
  SF::Init_SF_Tables(refl, atoms, s.group, "NUC");
  EXPECT_EQ(SF::SF_Error_Message.trimmed(), "The Fermi Length of Species XX   was not found");
}

TEST(Structure_Factors_Tables, DispersionColumnNearestAnode) {
  struct Case {
    float lambda;
    int column;
  };
  // The midpoint between the two wavelengths, about 1.125, is a tie that must go to column 3, the
  // longer one. Off the midpoint the smaller distance decides: 1.2 is 0.34 from 1.54059 and 0.49
  // from 0.70932, so it takes column 3, while 1.0 takes column 4. Wavelengths beyond either end
  // take the end column.
  const float cu_mo = 0.5f * (1.54059f + 0.70932f);
  for (const Case& c : std::vector<Case>{{1.5406f, 3}, {0.71073f, 4}, {1.2f, 3}, {1.0f, 4}, {1.789f, 2},
                                          {0.3f, 5}, {3.0f, 1}, {cu_mo, 3}})
    EXPECT_EQ(SF::Dispersion_Column(c.lambda), c.column) << c.lambda;
}

TEST(Structure_Factors_Tables, ElectronFactorsAtTheOrigin) {
  const auto& s = structure("NaCl", "XRA");
  // The first row is the 000 reflection. There the electron factor, (Z - f) / s^2 times a
  // constant, is 0/0 for a neutral atom and has to be replaced by its limit.
  std::vector<Ref_Row> rows = {{{0, 0, 0}, 0.0f, 0, 0}, s.rows[0]};
  auto refl = reflection_list(rows);
  auto atoms = atom_list({atom_of("Na", "Na", "Na", {}, 1.0f, 0.0f)});
  // A group with one operator and no centring multiplies nothing, so AF0 holds the bare electron
  // factor.
  cs::Space_Group p1 = symtest::build_group("P 1", "x,y,z");
  SF::Init_SF_Tables(refl, atoms, p1, "ELE");
  ASSERT_FALSE(SF::SF_Error);
  // The forward limit 0.023934 sum(a b) of neutral Na.
  const float ab = 4.7626f * 3.285f + 3.1736f * 8.8422f + 1.2674f * 0.3136f + 1.1128f * 129.424f;
  EXPECT_NEAR(SF::AF0(1, 1), 0.023934f * ab, 1e-4f);
  EXPECT_TRUE(std::isfinite(SF::AF0(1, 2)));
  // For an ion Z - f at s = 0 is its charge and not zero, so the quotient has no finite limit. The
  // call reports the symbol and stores 0 for 000, while the second reflection still gets a finite
  // value.
  atoms.Atoms(1).Scattering_Symbol = "na+1";
  SF::Init_SF_Tables(refl, atoms, p1, "ELE");
  EXPECT_TRUE(SF::SF_Error);
  EXPECT_NE(SF::SF_Error_Message.trimmed().find("na+1"), std::string::npos);
  EXPECT_EQ(SF::AF0(1, 1), 0.0f);
  EXPECT_TRUE(std::isfinite(SF::AF0(1, 2)));
}

TEST(Structure_Factors_Tables, CentricAndCentringFactors) {
  // Code 2 and an I lattice: four times the factor of the reduced sum.
  const auto& s = structure("alpha-Fe", "XRA");
  auto refl = reflection_list(s.rows);
  SF::Init_SF_Tables(refl, s.atoms, s.group, "NUC");
  EXPECT_FLOAT_EQ(SF::AFP(1), 4.0f * ORVL_Chemical_Tables::Scattering_Length_Of("FE"));
  SF::Init_SF_Tables(refl, s.atoms, s.group, "ELE");
  // Electrons have no anomalous part; the column must be cleared and not keep what earlier tables
  // left in it.
  EXPECT_EQ(SF::AFPP(1), 0.0f);
}

TEST(Modify_SF_Tables, RefreshEqualsAFullSum) {
  const auto& s = structure("random24", "XRA");
  auto refl = computed(s);
  auto atoms = s.atoms;
  // One atom is moved and another gets a new B and occupancy, so the two refreshes below each have
  // one kind of change to pick up.
  atoms.Atoms(3).Position(1) += 0.05f;
  atoms.Atoms(7).B_Iso = 3.1f;
  atoms.Atoms(7).Occupancy = 0.5f;
  // The copy starts with the sums of the unchanged atoms, so agreement at the end can only come
  // from the refreshes.
  auto moved = refl;
  vx::rt::Vec<int> first(1);
  first(1) = 3;
  // "co" refreshes what depends on coordinates, and "TH" below what depends on B and occupancy.
  // Either case of the word is accepted.
  SF::Modify_SF_Tables(moved, atoms, s.group, first, 1, std::string_view("co"));
  vx::rt::Vec<int> second(2);
  second(1) = 7;
  second(2) = 99;
  // The count of 5 is larger than the vector of two entries, so the loop over entries has to stop
  // at the vector's end. Both refreshes must also add up: the second may not undo the first.
  SF::Modify_SF_Tables(moved, atoms, s.group, second, 5, std::string_view("TH"), std::string_view("XRA"));
  auto full = refl;
  SF::Structure_Factors_List(atoms, s.group, full, "XRA", lambda_of(s));
  for (int i = 1; i <= full.NRef; ++i) {
    EXPECT_FLOAT_EQ(moved.Ref(i).A, full.Ref(i).A) << i;
    EXPECT_FLOAT_EQ(moved.Ref(i).B, full.Ref(i).B) << i;
  }
  // A kind of no meaning changes no table; no entries still re-sum.
  moved.Ref(1).Fc = -7.0f;
  // The count of 0 and the unknown kind leave the tables alone, yet the sums are made again, which
  // overwrites the -7 with the right Fc.
  SF::Modify_SF_Tables(moved, atoms, s.group, first, 0, std::string_view("XX"), std::string_view("XRA"));
  EXPECT_FLOAT_EQ(moved.Ref(1).Fc, full.Ref(1).Fc);
}

TEST(Write_Structure_Factors, TitleHeaderAndRows) {
  const auto& s = structure("NaCl", "XRA");
  auto refl = computed(s);
  // Shortens the list without freeing the rest; the writer goes by NRef, so one row is printed.
  refl.NRef = 1;
  auto lines = refltest::captured("sf_list.txt", [&](int u) { SF::Write_Structure_Factors(u, refl); });
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(lines[1], "    " + std::string(49, '='));
  EXPECT_EQ(lines[3].size(), 123u);
  // The columns can be checked against each other: the spacing is 1 / (2 * 0.15355) = 3.256, the
  // phase of 180 goes with the negative A, and the last real number is 18.02591^2 = 324.933.
  EXPECT_EQ(lines[5],
            "   1   1   1    1       0.15355       3.25626      18.02591     180.00000     -18.02591      "
            " 0.00000       324.933       1");
  struct Case {
    std::string mode, title;
  };
  // The word is matched in all capitals or all small letters only, so the mixed "Nuc" falls back
  // to the X-ray title. When a mode is passed, the title moves down by two lines and the listing
  // grows from six lines to eight.
  for (const Case& c : std::vector<Case>{{"NUC", "(NEUTRONS)"}, {"nuc", "(NEUTRONS)"}, {"Nuc", "(X-RAYS)"},
                                          {"ele", "(ELECTRONS)"}, {"XRA", "(X-RAYS)"}}) {
    auto l = refltest::captured("sf_title.txt", [&](int u) { SF::Write_Structure_Factors(u, refl, c.mode); });
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "");
    EXPECT_NE(l[2].find(c.title), std::string::npos) << c.mode;
    // The underline must follow the length of the title, which differs from one radiation to the
    // next.
    EXPECT_EQ(l[3].size(), l[2].size()) << c.mode;
  }
  // The 000 reflection has no spacing to write.
  refl.Ref(1).H = V3<int>{0, 0, 0};
  refl.Ref(1).S = 0.0f;
  auto z = refltest::captured("sf_000.txt", [&](int u) { SF::Write_Structure_Factors(u, refl); });
  // The 14 characters from position 31 are the spacing column. It stays blank because 1 / (2 s)
  // has no value at s = 0.
  EXPECT_EQ(z[5].substr(31, 14), std::string(14, ' '));
}

TEST(Structure_Factor_Hkl, AgreesWithTheListForEveryReferenceStructure) {
  for (const auto& s : reference_table()) {
    auto refl = computed(s);
    // Has to come after computed(), because the single-reflection tables replace those of the
    // list. The list keeps its own results, so they can still be compared.
    SF::Init_SF_Single(s.atoms, s.radiation, lambda_of(s));
    ASSERT_FALSE(SF::SF_Error) << s.name;
    for (int i = 1; i <= refl.NRef; ++i) {
      float intensity = 0.0f;
      std::complex<float> fc;
      // The single-reflection routine takes the square of s, while the list stores s itself.
      const float s2 = refl.Ref(i).S * refl.Ref(i).S;
      SF::Structure_Factor_Hkl("S", s.radiation, refl.Ref(i).H, s2, s.atoms, s.group, intensity, nullptr, &fc);
      const float tol = 2e-4f * std::max(refl.Ref(i).Fc, 1.0f);
      EXPECT_NEAR(fc.real(), refl.Ref(i).A, tol) << s.name << " " << s.radiation << refltest::v3s(refl.Ref(i).H);
      EXPECT_NEAR(fc.imag(), refl.Ref(i).B, tol) << s.name << " " << s.radiation << refltest::v3s(refl.Ref(i).H);
      // In mode "S" the intensity is the squared modulus of the complex factor, dispersion
      // included.
      EXPECT_NEAR(intensity, std::norm(fc), 1e-5f * std::max(intensity, 1.0f));
    }
  }
}

TEST(Structure_Factor_Hkl, ModesAndRadiationLetters) {
  const auto& s = structure("alpha-Fe", "XRA");
  SF::Init_SF_Single(s.atoms, "XRA", s.lambda);
  const float s2 = s.rows[0].s * s.rows[0].s;
  float single = 0.0f, powder = 0.0f, none = 0.0f;
  std::complex<float> fc;
  // The mode letter may be small, but the radiation letter may not: "x" below is not taken as
  // X-rays.
  SF::Structure_Factor_Hkl("s", "XRA", s.rows[0].h, s2, s.atoms, s.group, single, nullptr, &fc);
  SF::Structure_Factor_Hkl("p", "X", s.rows[0].h, s2, s.atoms, s.group, powder);
  SF::Structure_Factor_Hkl("S", "x", s.rows[0].h, s2, s.atoms, s.group, none);
  // This is the square of the modulus 35.175 within the tolerance.
  EXPECT_NEAR(single, 1237.30f, 0.05f);
  EXPECT_NEAR(std::abs(fc), 35.175f, 1e-3f);
  EXPECT_NEAR(powder, single, 1e-3f);  // centric: both are A^2 + A2^2
  // "x" gives no scattering factor: only the anomalous part remains.
  EXPECT_NEAR(none, 6.408f * 6.408f, 1e-2f);
}

TEST(Structure_Factor_Hkl, DerivativesByTheMultipliersValue) {
  const auto& s = structure("random24", "XRA");
  auto atoms = s.atoms;
  SF::Init_SF_Single(atoms, "XRA", s.lambda);
  const V3<int> h = s.rows[5].h;
  const float s2 = s.rows[5].s * s.rows[5].s;
  auto intensity_of = [&](const ORVL_Atoms::Atom_List& a) {
    float i = 0.0f;
    SF::Structure_Factor_Hkl("S", "X", h, s2, a, s.group, i);
    return i;
  };
  // Codes 1..3 the coordinates of atom 2, 4 its Biso, 5 its occupancy; numerical derivatives in double steps.
  atoms.Atoms(2).Position_Code = V3<int>{1, 2, 3};
  atoms.Atoms(2).Position_Multiplier = V3<float>{1.0f, 1.0f, 1.0f};
  atoms.Atoms(2).B_Iso_Code = 4;
  atoms.Atoms(2).B_Iso_Multiplier = 1.0f;
  atoms.Atoms(2).Occupancy_Code = 5;
  atoms.Atoms(2).Occupancy_Multiplier = 1.0f;
  vx::rt::Vec<float> der(5, 0.0f);
  float i0 = 0.0f;
  SF::Structure_Factor_Hkl("S", "X", h, s2, atoms, s.group, i0, &der);
  // Central difference on two copies: set shifts one parameter by sign times the step and returns
  // the step, and the change in intensity is divided by twice that step. The steps differ because
  // a fractional coordinate, a B and an occupancy have very different scales.
  auto numeric = [&](auto set) {
    auto up = atoms, down = atoms;
    const float step = set(up, 1.0f);
    set(down, -1.0f);
    return (intensity_of(up) - intensity_of(down)) / (2.0f * step);
  };
  const float dx = numeric([](ORVL_Atoms::Atom_List& a, float sg) { a.Atoms(2).Position(1) += sg * 1e-3f; return 1e-3f; });
  const float db = numeric([](ORVL_Atoms::Atom_List& a, float sg) { a.Atoms(2).B_Iso += sg * 0.05f; return 0.05f; });
  const float dq = numeric([](ORVL_Atoms::Atom_List& a, float sg) { a.Atoms(2).Occupancy += sg * 0.01f; return 0.01f; });
  // Two percent covers the error of the difference quotient, and the absolute 0.05 keeps the bound
  // usable when a derivative is close to zero.
  EXPECT_NEAR(der(1), dx, 2e-2f * std::fabs(dx) + 0.05f);
  EXPECT_NEAR(der(4), db, 2e-2f * std::fabs(db) + 0.05f);
  EXPECT_NEAR(der(5), dq, 2e-2f * std::fabs(dq) + 0.05f);
  // The multiplier enters by its value; a second call adds to what is stored; an occupancy of 0 is no division.
  const float d_one = der(4);
  struct Case {
    float multiplier, factor;
  };
  for (const Case& c : std::vector<Case>{{0.5f, 0.5f}, {-0.5f, -0.5f}, {2.0f, 2.0f}}) {
    atoms.Atoms(2).B_Iso_Multiplier = c.multiplier;
    // The routine adds to the array and never clears it, so a caller must zero it before a new
    // sum. The call without clearing below therefore gives exactly twice the first.
    der.fill_zero();
    SF::Structure_Factor_Hkl("S", "X", h, s2, atoms, s.group, i0, &der);
    EXPECT_NEAR(der(4), c.factor * d_one, 1e-4f * std::fabs(d_one)) << c.multiplier;
    SF::Structure_Factor_Hkl("S", "X", h, s2, atoms, s.group, i0, &der);
    EXPECT_NEAR(der(4), 2.0f * c.factor * d_one, 2e-4f * std::fabs(d_one)) << c.multiplier;
  }
  // The derivative by occupancy does not vanish with the occupancy, so it has to be formed without
  // dividing the atom's contribution by it.
  atoms.Atoms(2).Occupancy = 0.0f;
  der.fill_zero();
  SF::Structure_Factor_Hkl("S", "X", h, s2, atoms, s.group, i0, &der);
  EXPECT_TRUE(std::isfinite(der(5)));
  EXPECT_NE(der(5), 0.0f);
  // A code the array does not reach is not stored.
  atoms.Atoms(2).B_Iso_Code = 9;
  SF::Structure_Factor_Hkl("S", "X", h, s2, atoms, s.group, i0, &der);
}

TEST(Structure_Factor_In_List, AgreesWithTheListSums) {
  const auto& s = structure("Fd-3m1", "XRA");
  auto refl = computed(s);
  for (int i = 1; i <= refl.NRef; ++i) {
    float intensity = 0.0f;
    std::complex<float> fc;
    // Reads the scattering factors from column i of the list tables that computed() left in place,
    // so Init_SF_Single must not run before it.
    SF::Structure_Factor_In_List("S", "X", i, refl.Ref(i).S * refl.Ref(i).S, s.atoms, s.group, intensity, nullptr, &fc);
    EXPECT_NEAR(fc.real(), refl.Ref(i).A, 1e-4f * std::max(refl.Ref(i).Fc, 1.0f)) << i;
    EXPECT_NEAR(fc.imag(), refl.Ref(i).B, 1e-4f * std::max(refl.Ref(i).Fc, 1.0f)) << i;
  }
  float intensity = 1.0f;
  // One past the last reflection has no column in the tables. The call must report this and set
  // the intensity to 0, so the 1.0 put in beforehand cannot be taken for a result.
  SF::Structure_Factor_In_List("S", "X", refl.NRef + 1, 0.1f, s.atoms, s.group, intensity);
  EXPECT_TRUE(SF::SF_Error);
  EXPECT_EQ(intensity, 0.0f);
}

TEST(Species_Structure_Factors, EveryStructureOfTheCctbxTable) {
  for (const auto& s : reference_table()) {
    // A copy, because building the species record writes symbols and species numbers into the
    // atoms, and the reference table is const.
    auto atoms = s.atoms;
    SF::Species_Scattering species;
    bool ok = false;
    std::string msg(150, ' ');
    SF::Set_Species_Scattering(atoms, species, ok, msg, lambda_of(s));
    ASSERT_TRUE(ok) << s.name << ": " << msg;
    double fmax = 0.0;
    for (const auto& r : s.rows) fmax = std::max(fmax, std::hypot(r.a, r.b));
    for (const Ref_Row& r : s.rows) {
      const float s2 = r.s * r.s;
      // The comparison below divides by s^2 to add the factor that the routine leaves out, which
      // is impossible for 000.
      if (s.radiation == "ELE" && s2 == 0.0f) continue;
      std::complex<float> fn, fx, fe;
      const V3<float> h{static_cast<float>(r.h(1)), static_cast<float>(r.h(2)), static_cast<float>(r.h(3))};
      // One call gives the neutron, X-ray and electron values together from the same record; the
      // radiation of the structure decides which one has a reference.
      SF::Species_Structure_Factors(h, s2, atoms, s.group, species, fn, fx, fe);
      ASSERT_FALSE(SF::SF_Error) << SF::SF_Error_Message.trimmed();
      // The electron value carries no Mott-Bethe factor.
      const std::complex<float> f = s.radiation == "NUC"   ? fn
                                    : s.radiation == "XRA" ? fx
                                                           : fe * (SF::Mott_Bethe_Factor / s2);
      const double tol = 1e-4 * std::max(std::hypot(r.a, r.b), 0.01 * fmax);
      EXPECT_NEAR(f.real(), r.a, tol) << s.name << " " << s.radiation << refltest::v3s(r.h);
      EXPECT_NEAR(f.imag(), r.b, tol) << s.name << " " << s.radiation << refltest::v3s(r.h);
    }
  }
}

TEST(Species_Structure_Factors, CentricRealPartsAndMissingSpecies) {
  const auto& s = structure("NaCl", "XRA");
  auto atoms = s.atoms;
  SF::Species_Scattering species;
  bool ok = false;
  std::string msg(150, ' ');
  SF::Set_Species_Scattering(atoms, species, ok, msg, std::nullopt);
  ASSERT_TRUE(ok);
  ASSERT_EQ(s.group.Centrosymmetry_Code, 2);
  std::complex<float> fn, fx, fe;
  // No imaginary Fermi length nor f'': every factor of a centric group at the origin is real.
  SF::Species_Structure_Factors(V3<float>{1.0f, 1.0f, 1.0f}, 0.0316f, atoms, s.group, species, fn, fx, fe);
  EXPECT_EQ(fn.imag(), 0.0f);
  EXPECT_EQ(fx.imag(), 0.0f);
  EXPECT_EQ(fe.imag(), 0.0f);
  // The factor keeps its sign here: -2.3788 is the modulus listed for 111 with its phase of 180.
  EXPECT_NEAR(fn.real(), -2.3788f, 1e-3f);
  // An atom outside the record's species is left out and said so.
  atoms.Atoms(2).Index_Slots(1) = 7;
  SF::Species_Structure_Factors(V3<float>{2.0f, 0.0f, 0.0f}, 0.04f, atoms, s.group, species, fn, fx, fe);
  EXPECT_TRUE(SF::SF_Error);
  EXPECT_NE(SF::SF_Error_Message.trimmed().find("atom 2"), std::string::npos);
}

}  // namespace
