/*
 * Tests how the species list of pattern 1 is built for X-rays, neutrons and electrons, and what is
 * reported when a species cannot be found. A test writes atoms and user entries into the global
 * run data, makes one call through the fixture, then compares the listing, the screen and the stop
 * code with the slots left in the species store. Point atoms point to their slot with a positive
 * number, form-factor objects with a negative one. Run data and store are shared by the tests, so
 * they are reset around each test, and phases have to be written and run in ascending order.
 */
#include "structure_factors/Vardex_Scattering_Data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace {

namespace SD = Vardex_Scattering_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace CT = ORVL_Chemical_Tables;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using Lines = std::vector<std::string>;

// Radiation codes handed to Set_Chemical_Species; the electron tests pass the literal 4.
constexpr int Xray = 0;
constexpr int Neutron = 1;
// Default anode of species(). Code 3 selects f' -4.818 and f'' 8.505 for Pb in the anode test.
constexpr int Cu = 3;

// Input for one atom record. For point atoms typ selects the species; for form-factor objects typ
// is the object keyword and the species comes from label.
struct Atom {
  std::string label;
  std::string typ;
  int n_t = 0;
};

// What one call leaves on the listing unit and the screen, and the stop code (-1 when it returned).
struct Outcome {
  Lines listing;
  Lines screen;
  int stop_code = -1;
};

// The fixture prepares the globals once per test, not once per loop pass. A test that loops over
// cases therefore calls Set_Control_Defaults itself wherever settings of one case would disturb
// the next.
class Species : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    CT::Load_Element_Table();
    CT::Load_Dispersion_Table();
    CT::Load_Xray_FF_Table();
    CT::Load_Magnetic_FF_Table();
    // The store outlives a test. Zeroing the count and the two atom-to-slot maps keeps a slot
    // number of an earlier test from satisfying a check here; names and coefficients are not
    // cleared, so read them only for slots the call has filled.
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count.fill(0);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species.fill(0);
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Mag_Species.fill(0);
  }
  void TearDown() override {
    // Releases the four tables that SetUp loads; a table added there needs its release here.
    CT::Release_Element_Table();
    CT::Release_Dispersion_Table();
    CT::Release_Xray_FF_Table();
    CT::Release_Magnetic_FF_Table();
    RD::Set_Control_Defaults();
  }

  // Phase ph with its atoms, stored after the atoms of the phases before it; it contributes to pattern 1.
  static void phase(int ph, const std::vector<Atom>& atoms, int jbt = 0) {
    // Atoms of all phases lie in one array, so the start is the sum of the earlier atom counts.
    // With two atoms in phase 1, phase 2 begins at atom 3. Changing the size of an earlier phase
    // afterwards would leave the later atoms at the wrong index.
    int first = 0;
    for (int k = 1; k < ph; ++k) first += RD::Phase(k).Nat;
    RD::Phase(ph).Nat = static_cast<int>(atoms.size());
    RD::Phase(ph).Jbt = jbt;
    // Written on every call, so a test that wants the phase absent from the pattern has to clear
    // the flag after phase(), not before.
    RD::Phase_Pattern(ph, 1).Contributes = 1;
    for (size_t j = 0; j < atoms.size(); ++j) {
      // The atom array counts from 1 while the vector counts from 0, hence the + 1. Only three
      // fields are written; the others keep what the defaults or an earlier call put there.
      RD::Control_Atom_Record& a = RD::Atoms(first + static_cast<int>(j) + 1);
      a.Atom = atoms[j].label;
      a.Typ = atoms[j].typ;
      a.N_t = atoms[j].n_t;
    }
  }

  // Runs any call with its output caught. Tests go through species() for the whole species step,
  // or pass a lambda to reach Report_Missing_Coefficients directly.
  Outcome run(const std::function<void()>& call) {
    Outcome o;
    const std::string file = folder_.path() + "/listing.txt";
    // Unit 7 is the listing unit. Status "replace" starts the file anew, so a second run in the
    // same test sees only its own lines, as the two-phase test needs.
    EXPECT_TRUE(vx::rt::open(7, file, {.status = "replace", .action = "write"}).ok());
    {
      Screen_Capture screen(folder_.path() + "/screen.txt");
      try {
        call();
      } catch (const vx::rt::Stop_Request& s) {
        // A stop arrives as an exception, so the test program survives it and can still check what
        // was written before the stop.
        o.stop_code = s.code();
      }
      o.screen = screen.lines();
    }
    // The unit is closed before the file is read back, so the lines compared are the finished
    // listing.
    vx::rt::close(7);
    o.listing = vxtest::ReadLines(file);
    return o;
  }

  // Runs the species step for one phase in pattern 1. The number of user entries is passed
  // separately from the pattern's Nsc, so tests with user entries set both.
  Outcome species(int phase_no, int nuser, int radiation, int anode = Cu) {
    return run([&] {
      SD::Set_Chemical_Species(1, phase_no, RD::Phase(phase_no).Nat, nuser, anode, radiation,
                               {RD::Pattern(1).Scat, RD::Phase(phase_no).Phase_Counter});
    });
  }

  Scratch_Folder folder_{"scattering_data"};
};

// Name of slot k in pattern 1, blank-padded to four characters. Neutron names come back in upper
// case ("NA  "), X-ray names in lower case ("pb  "), and the expected texts must follow that.
std::string name(int k) { return SD::Species_Name(k, 1).str(); }

TEST_F(Species, NaClNeutronLinesGiveTheScatteringLengthsOfNaAndCl) {
  phase(1, {{"Na", "NA"}, {"Cl", "CL"}});
  Outcome o = species(1, 0, Neutron, 0);
  EXPECT_EQ(o.stop_code, -1);
  vxtest::ExpectSameLines(o.listing, vxtest::Fixture("engine/species", "nacl_neutron_species.txt"));
  EXPECT_TRUE(o.screen.empty());
  EXPECT_EQ(SD::Species_Count(1), 2);
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Species(2, 1), 2);
  EXPECT_EQ(name(1), "NA  ");
  EXPECT_EQ(name(2), "CL  ");
  // Exact comparison is meant: the length is expected to be the tabulated single-precision value,
  // with no arithmetic in between.
  EXPECT_EQ(SD::Species_Fp(1, 1), 0.363f);
  EXPECT_EQ(SD::Species_Fp(2, 1), 0.9577f);
  EXPECT_EQ(SD::Species_Node_Count(1, 1), 0);
}

TEST_F(Species, PbSO4XrayLinesGiveCoefficientsFZeroAndDispersion) {
  phase(1, {{"Pb", "PB"}, {"S", "S"}, {"O1", "O"}, {"O2", "O"}, {"O3", "O"}});
  Outcome o = species(1, 0, Xray);
  EXPECT_EQ(o.stop_code, -1);
  vxtest::ExpectSameLines(o.listing, vxtest::Fixture("engine/species", "pbso4_xray_species.txt"));
  EXPECT_EQ(SD::Species_Count(1), 3);
  // Slots are given in order of first appearance and shared by equal types: five atoms need three
  // slots, and the three oxygens all point to slot 3.
  const int expected_slot[] = {1, 2, 3, 3, 3};
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(SD::Atom_Species(a, 1), expected_slot[a - 1]) << "atom " << a;
  EXPECT_EQ(name(1), "pb  ");
  // words 1-8 are pairs (a1, b1, a2, b2, ...), 9 c, 10 f(0), 11 Z
  const float pb[] = {31.0617f, 0.6902f, 13.0637f, 2.3576f, 18.442f, 8.618f, 5.9696f, 47.2579f, 13.4118f};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(SD::Species_Coef(i, 1, 1), pb[i - 1]) << "word " << i;
  // f(0) is the sum of the four a values and c: 31.0617 + 13.0637 + 18.442 + 5.9696 + 13.4118 =
  // 81.9488. It is a rounded sum, so it gets a tolerance where the words before it are compared
  // exactly.
  EXPECT_NEAR(SD::Species_Coef(10, 1, 1), 81.9488f, 1e-4f);
  EXPECT_EQ(SD::Species_Coef(11, 1, 1), 82.0f);
}

// Electrons take the X-ray coefficients for the Mott-Bethe factor: the three lines that say so, and every
// species line with f' and f'' 0.
TEST_F(Species, ElectronsGetTheMottBetheLinesAndNoDispersion) {
  phase(1, {{"Na", "NA"}, {"Cl", "CL"}});
  Outcome o = species(1, 0, 4);
  EXPECT_EQ(o.stop_code, -1);
  ASSERT_GE(o.listing.size(), 8u);
  const Lines want = {
      " => Scattering coefficients from internal table", "",
      "", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)", "",
      "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ",
      "    for calculating Electron Diffraction Scattering Factors.",
      "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ",
      ""};
  EXPECT_EQ(Lines(o.listing.begin(), o.listing.begin() + static_cast<long>(want.size())), want);
  EXPECT_EQ(SD::Species_Count(1), 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(SD::Species_Fp(k, 1), 0.0f) << k;
    EXPECT_EQ(SD::Species_Fpp(k, 1), 0.0f) << k;
    // The species lines follow the nine header lines directly, so Na is at index 9 and Cl at index
    // 10.
    const std::string& l = o.listing[want.size() + static_cast<size_t>(k) - 1];
    // The last 18 characters are the two nine-character fields of f' and f''.
    EXPECT_EQ(l.substr(l.size() - 18), "   0.0000   0.0000") << l;
  }
  EXPECT_EQ(SD::Species_Coef(11, 1, 1), 11.0f);
}

TEST_F(Species, TheAnodeChoosesTheDispersionColumn) {
  struct Case {
    int anode;
    float fp, fpp;
  };
  // Codes 1 to 4 give four different pairs for Pb, while 5 and 7 are both expected to give -1.910
  // and 6.930.
  const Case cases[] = {{1, -5.161f, 15.595f}, {2, -4.596f, 12.108f}, {3, -4.818f, 8.505f},
                        {4, -4.133f, 10.102f}, {5, -1.910f, 6.930f},  {7, -1.910f, 6.930f}};
  for (const Case& c : cases) {
    // Nothing is reset between passes: running phase 1 again starts the list anew, so Pb is back
    // in slot 1 with the values of the new anode.
    phase(1, {{"Pb", "PB"}});
    species(1, 0, Xray, c.anode);
    EXPECT_EQ(SD::Species_Fp(1, 1), c.fp) << "anode " << c.anode;
    EXPECT_EQ(SD::Species_Fpp(1, 1), c.fpp) << "anode " << c.anode;
  }
}

TEST_F(Species, TwoPhasesSharingASpeciesUseOneSlot) {
  struct Case {
    int radiation;
    Lines second_listing;
  };
  // Phase 2 lists only Si. Its oxygen already has a slot from phase 1, and a species line is
  // written only when the slot is new.
  const Case cases[] = {
      {Xray,
       {" => Scattering coefficients from internal table", "", "",
        " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)", "",
        " SI      6.2915   2.4386   3.0353  32.3337   1.9891   0.6785   1.5410  81.6937   1.1407  13.9976  14.0000"
        "   0.2440   0.3300"}},
      {Neutron,
       {" => Scattering coefficients from internal table", "", " => Scattering lengths:", "", " SI     0.4149"}},
  };
  for (const Case& c : cases) {
    // Both radiations expect the same slot numbers, so without this the second pass could succeed
    // on the numbers left by the first.
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species.fill(0);
    phase(1, {{"Fe1", "FE"}, {"O1", "O"}});
    phase(2, {{"O2", "O"}, {"Si", "SI"}});
    // Phase 1 has to run first, because phase 2 continues its list: Fe takes slot 1, O slot 2, and
    // Si then becomes slot 3.
    species(1, 0, c.radiation);
    Outcome o = species(2, 0, c.radiation);
    EXPECT_EQ(o.stop_code, -1);
    vxtest::ExpectSameLines(o.listing, c.second_listing, "radiation " + std::to_string(c.radiation));
    EXPECT_EQ(SD::Species_Count(1), 3) << c.radiation;
    EXPECT_EQ(SD::Atom_Species(2, 1), 2) << c.radiation;
    EXPECT_EQ(SD::Atom_Species(3, 1), 2) << c.radiation;  // O of phase 2: the slot of phase 1
    EXPECT_EQ(SD::Atom_Species(4, 1), 3) << c.radiation;
  }
}

// The list goes on from the slots of earlier phases only when one of them took species in the pattern;
// otherwise a count left from an earlier job would shift the new list and could overflow it.
TEST_F(Species, AListStartsAtTheFirstPhaseThatTakesSpecies) {
  struct Case {
    const char* what;
    int contributes;
    int jbt;
    int nat;
    int first_slot;
  };
  const Case cases[] = {
      {"phase 1 absent from the pattern", 0, 0, 1, 1},
      {"phase 1 without atoms in profile matching", 1, 2, 0, 1},
      {"phase 1 from a reflection file", 1, 3, 1, 1},
      {"phase 1 with species", 1, 0, 1, 2},
  };
  for (const Case& c : cases) {
    RD::Set_Control_Defaults();
    phase(1, c.nat == 0 ? std::vector<Atom>{} : std::vector<Atom>{{"Fe", "FE"}}, c.jbt);
    // Comes after phase(), which sets the flag to 1.
    RD::Phase_Pattern(1, 1).Contributes = c.contributes;
    // Where phase 1 takes no species, a leftover count of 14 is planted instead. If phase 2 went
    // on from it, its three species would need slots 15 to 17, one more than the 16 a pattern
    // holds.
    if (c.contributes != 0 && c.jbt == 0) species(1, 0, Xray);
    else Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count(1) = 14;  // left from an earlier job
    phase(2, {{"O1", "O"}, {"Si", "SI"}, {"Zn", "ZN"}});
    Outcome o = species(2, 0, Xray);
    EXPECT_EQ(o.stop_code, -1) << c.what;
    // c.nat + 1 is the index of phase 2's first atom in the common array. In the last case Fe
    // holds slot 1, so atom 2 gets slot 2 and the count ends at 4.
    EXPECT_EQ(SD::Atom_Species(c.nat + 1, 1), c.first_slot) << c.what;
    EXPECT_EQ(SD::Species_Count(1), c.first_slot + 2) << c.what;
  }
}

TEST_F(Species, APhaseWithoutAtomsWritesOnlyTheHeaders) {
  struct Case {
    int radiation;
    size_t lines;
  };
  for (const Case& c : {Case{Xray, 5}, Case{Neutron, 4}}) {
    phase(1, {});
    // Two user entries are announced, yet the count must end at 0: a phase without atoms does not
    // bring them into the list.
    Outcome o = species(1, 2, c.radiation);
    EXPECT_EQ(o.listing.size(), c.lines) << c.radiation;
    EXPECT_EQ(SD::Species_Count(1), 0) << c.radiation;
  }
}

// ---------------------------------------------------------------- user-supplied entries of the control file

TEST_F(Species, UserEntriesAreTheFirstSlotsAndAreUsedBeforeTheTables) {
  RD::Pattern(1).Nsc = 1;
  RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
  e.Symbol = "fe";  // an X-ray entry of kind 0, turned to lower case by the reader
  e.Value1 = -1.1f;
  e.Value2 = 3.2f;
  for (int i = 1; i <= 9; ++i) e.Table(i) = static_cast<float>(i);
  // "FE" and "Fe" both have to find the entry "fe", since X-ray types are matched without regard
  // to case.
  phase(1, {{"Fe", "FE"}, {"O1", "O"}, {"Fe2", "Fe"}});
  Outcome o = species(1, 1, Xray);
  EXPECT_EQ(o.stop_code, -1);
  // Five header lines and one species line. The iron atoms use the user's slot, which gets no line
  // of its own.
  ASSERT_EQ(o.listing.size(), 6u);  // one species line: O
  EXPECT_EQ(o.listing[5].substr(0, 6), " O    ");
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Species(2, 1), 2);
  EXPECT_EQ(SD::Atom_Species(3, 1), 1);
  EXPECT_EQ(SD::Species_Fp(1, 1), -1.1f);
  EXPECT_EQ(SD::Species_Fpp(1, 1), 3.2f);
  EXPECT_EQ(SD::Species_Coef(9, 1, 1), 9.0f);
  // One slot for the user entry plus one taken from the table for O.
  EXPECT_EQ(SD::Species_Count(1), 2);
}

// The Mott-Bethe factor of an electron pattern needs Z, which an entry of the control file does not give: it
// comes from the element the entry names (ions too); an entry that names no element stops the run naming it.
TEST_F(Species, AUserEntryOfAnElectronPatternTakesTheAtomicNumberOfItsElement) {
  const struct {
    const char* symbol;
    float z;
  } rows[] = {{"fe", 26.0f}, {"fe3+", 26.0f}, {"o2-", 8.0f}, {"cl1-", 17.0f}, {"c", 6.0f}};
  // The charge is ignored when the element is sought, and the element symbol is taken at full
  // length: "cl1-" must give 17 for Cl, not 6 for C.
  for (const auto& r : rows) {
    RD::Set_Control_Defaults();
    RD::Pattern(1).Nsc = 1;
    RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
    e.Symbol = r.symbol;
    for (int i = 1; i <= 9; ++i) e.Table(i) = static_cast<float>(i);
    // Na has no entry, so it shows that a table species beside the user's slot still gets its own
    // Z, 11.
    phase(1, {{"A1", r.symbol}, {"Na", "NA"}});
    Outcome o = species(1, 1, 4);
    EXPECT_EQ(o.stop_code, -1) << r.symbol;
    EXPECT_EQ(SD::Atom_Species(1, 1), 1) << r.symbol;
    EXPECT_EQ(SD::Species_Coef(11, 1, 1), r.z) << r.symbol;
    EXPECT_EQ(SD::Species_Coef(9, 1, 1), 9.0f) << r.symbol;  // the entry's own coefficients stay
    EXPECT_EQ(SD::Species_Coef(11, 2, 1), 11.0f) << r.symbol;
  }
  RD::Set_Control_Defaults();
  RD::Pattern(1).Nsc = 1;
  // "zz" matches its atom as a user entry, so the stop comes from the missing atomic number and
  // not from an unknown species.
  RD::Pattern(1).Scat(1).Symbol = "zz";
  phase(1, {{"Z1", "zz"}});
  Outcome o = species(1, 1, 4);
  EXPECT_EQ(o.stop_code, 1);
  const std::string refusal =
      " =>  No atomic number for the Mott-Bethe factor: the electron scattering entry zz names no element";
  EXPECT_EQ(o.screen, Lines{refusal});
  EXPECT_EQ(o.listing.back(), refusal);
  // X-rays do not need it.
  RD::Set_Control_Defaults();
  RD::Pattern(1).Nsc = 1;
  RD::Pattern(1).Scat(1).Symbol = "zz";
  phase(1, {{"Z1", "zz"}});
  EXPECT_EQ(species(1, 1, Xray).stop_code, -1);
  // For X-rays the atomic number of an entry that names no element simply stays 0.
  EXPECT_EQ(SD::Species_Coef(11, 1, 1), 0.0f);
}

TEST_F(Species, AUserNeutronEntryGivesItsScatteringLength) {
  RD::Pattern(1).Nsc = 1;
  RD::Pattern(1).Job = 1;
  RD::Pattern(1).Scat(1).Symbol = "Vx";
  RD::Pattern(1).Scat(1).Value1 = 0.5f;
  // The whole type text is compared: "V" does not match the entry "Vx", so the third atom gets the
  // tabulated length -0.0382 in a slot of its own.
  phase(1, {{"V1", "Vx"}, {"Na", "NA"}, {"V2", "V"}});
  Outcome o = species(1, 1, Neutron);
  EXPECT_EQ(o.stop_code, -1);
  vxtest::ExpectSameLines(o.listing,
                          {" => Scattering coefficients from internal table", "", " => Scattering lengths:", "",
                           " NA     0.3630", " V     -0.0382"});
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Species_Fp(1, 1), 0.5f);
  EXPECT_EQ(SD::Atom_Species(2, 1), 2);
  EXPECT_EQ(SD::Atom_Species(3, 1), 3);
  EXPECT_EQ(name(3), "V   ");
}

TEST_F(Species, AnXrayTypeWithADigitIsMatchedWithTheDigit) {
  RD::Pattern(1).Nsc = 1;
  // Without this entry the type "O1" stops an X-ray run, as the unknown-species test shows; the
  // digit is not dropped to reach O.
  RD::Pattern(1).Scat(1).Symbol = "o1";
  phase(1, {{"O1", "O1"}});
  EXPECT_EQ(species(1, 1, Xray).stop_code, -1);
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
}

TEST_F(Species, AnEntryOfKindTwoTakesTheInternalCoefficientsAndKeepsItsDispersion) {
  RD::Scattering_Entry& e = RD::Pattern(1).Scat(2);
  e.Symbol = "FE+3";
  e.Kind = 2;
  e.Value1 = 0.7f;
  e.Value2 = 0.8f;
  // Called directly for slot 2, so no phase or atom is needed. Name, coefficients and dispersion
  // of the slot all come from this one entry.
  Outcome o = run([] { SD::Report_Missing_Coefficients(2, 1, RD::Pattern(1).Scat); });
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_TRUE(o.listing.empty());
  EXPECT_EQ(name(2), "fe+3");
  const float fe3[] = {11.1764f, 4.6147f, 7.3863f, 0.3005f, 3.3948f, 11.6729f, 0.0724f, 38.5566f, 0.9707f};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(SD::Species_Coef(i, 2, 1), fe3[i - 1]) << "word " << i;
  // The a values and c add up to 23.0006, close to the 23 electrons of the ion, whereas the next
  // word is the atomic number of the element, 26.
  EXPECT_NEAR(SD::Species_Coef(10, 2, 1), 23.0006f, 1e-4f);
  EXPECT_EQ(SD::Species_Coef(11, 2, 1), 26.0f);
  EXPECT_EQ(SD::Species_Fp(2, 1), 0.7f);
  EXPECT_EQ(SD::Species_Fpp(2, 1), 0.8f);
}

TEST_F(Species, ATabulatedEntryIsInterpolatedLinearly) {
  RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);  // Nsc < 0: nodes in R* = 1000/d
  e.N_Table = 3;
  const float xs[] = {100.0f, 200.0f, 300.0f}, ys[] = {5.0f, 4.0f, 2.0f};
  for (int i = 1; i <= 3; ++i) {
    e.Abscissa(i) = xs[i - 1];
    e.Table(i) = ys[i - 1];
  }
  struct Case {
    float x, f;
  };
  // Outside the nodes the end values hold: 50 gives the first, 5, and 400 the last, 2. Between
  // nodes the line is straight: 250 lies halfway from 4 to 2 and gives 3.
  const Case cases[] = {{50.0f, 5.0f},  {100.0f, 5.0f}, {150.0f, 4.5f}, {200.0f, 4.0f},
                        {250.0f, 3.0f}, {300.0f, 2.0f}, {400.0f, 2.0f}};
  for (const Case& c : cases) {
    // A start value no case expects, so a call that leaves f alone is noticed.
    float f = -1.0f;
    SD::Scattering_Factor_Interp(1, c.x, 1, f);
    EXPECT_EQ(f, c.f) << "x " << c.x;
  }
  float f = 7.0f;
  SD::Scattering_Factor_Interp(1, 150.0f, 2, f);  // a slot without a table
  EXPECT_EQ(f, 7.0f);
  // A negative node count is treated like no table: f keeps the 7 it had.
  e.N_Table = -3;
  SD::Scattering_Factor_Interp(1, 150.0f, 1, f);
  EXPECT_EQ(f, 7.0f);
}

// ---------------------------------------------------------------- stops

TEST_F(Species, AnUnknownSpeciesStopsWithItsName) {
  struct Case {
    int radiation;
    std::string typ;
    std::string line;
    std::string stop;
  };
  const std::string xray_stop = " =>  Some scattering coefficients NOT FOUND";
  const std::string neutron_stop = " =>  Some scattering length NOT FOUND";
  // The two messages differ in layout: the X-ray text has a blank after the star and the neutron
  // text has none. Both pad the name to four characters.
  const Case cases[] = {
      {Xray, "XX", " => Scattering coefficients NOT FOUND for * XX   *", xray_stop},
      {Xray, "O1", " => Scattering coefficients NOT FOUND for * O1   *", xray_stop},
      {Xray, "MPOL", " => Scattering coefficients NOT FOUND for * MPOL *", xray_stop},  // magnetic keyword
      {Neutron, "Xq", " => Scattering length NOT FOUND for *Xq   *", neutron_stop},
      {Neutron, "O1", " => Scattering length NOT FOUND for *O1   *", neutron_stop},
  };
  for (const Case& c : cases) {
    // A known atom comes first, so the stop is raised by the second atom, after a species has
    // already been accepted.
    phase(1, {{"Na", "NA"}, {"X1", c.typ}});
    Outcome o = species(1, 0, c.radiation);
    EXPECT_EQ(o.stop_code, 1) << c.typ;
    ASSERT_FALSE(o.listing.empty());
    EXPECT_EQ(o.listing.back(), c.line) << c.typ;
    // The screen gets the species line and then the stop text, while the listing ends with the
    // species line.
    EXPECT_EQ(o.screen, (Lines{c.line, c.stop})) << c.typ;
  }
}

TEST_F(Species, AMissingCoefficientEntryStopsWithItsLowerCaseName) {
  RD::Pattern(1).Scat(1).Symbol = "Zz";
  // The entry is written "Zz" but reported as "zz": the name is lowered before the table search,
  // so the message shows the lowered form.
  Outcome o = run([] { SD::Report_Missing_Coefficients(1, 1, RD::Pattern(1).Scat); });
  const std::string line = " => Scattering coefficients NOT FOUND for * zz   *";
  EXPECT_EQ(o.stop_code, 1);
  EXPECT_EQ(o.listing, Lines{line});
  EXPECT_EQ(o.screen, (Lines{line, " =>  Some scattering coefficients NOT FOUND"}));
}

TEST_F(Species, TheSeventeenthSpeciesOfAPatternStopsTheRun) {
  const char* symbols[] = {"H",  "HE", "LI", "BE", "B",  "C",  "N", "O", "F",
                           "NE", "NA", "MG", "AL", "SI", "P", "S", "CL"};
  struct Case {
    int radiation;
    int nuser;
    int natoms;
  };
  // Each case asks for seventeen slots: 17 atoms, 15 user entries and 2 atoms, or 16 and 1. User
  // entries use up slots even when no atom refers to them.
  for (const Case& c : {Case{Xray, 0, 17}, Case{Neutron, 0, 17}, Case{Xray, 15, 2}, Case{Neutron, 16, 1}}) {
    RD::Set_Control_Defaults();
    std::vector<Atom> atoms;
    // The symbols are all different, so each atom asks for a new slot.
    for (int j = 0; j < c.natoms; ++j) atoms.push_back({std::string("A").append(std::to_string(j)), symbols[j]});
    phase(1, atoms);
    Outcome o = species(1, c.nuser, c.radiation);
    EXPECT_EQ(o.stop_code, 1) << c.radiation << " " << c.nuser;
    EXPECT_EQ(o.screen, (Lines{" => Maximum number of chemical species: 16", " =>  Too many chemical species"}))
        << c.radiation << " " << c.nuser;
  }
  // sixteen fit
  std::vector<Atom> atoms;
  for (int j = 0; j < 16; ++j) atoms.push_back({std::string("A").append(std::to_string(j)), symbols[j]});
  phase(1, atoms);
  EXPECT_EQ(species(1, 0, Xray).stop_code, -1);
  EXPECT_EQ(SD::Species_Count(1), 16);
}

// Magnetic form-factor objects take the chemical species of their labels (the Fermi length of the element);
// in a combined phase MPOL and the orbitals take the <j0>..<j6> rows of the ion the label names (Fe3: MFE3).
TEST_F(Species, MagneticFormFactorObjects) {
  phase(1, {{"Fe3", "MPOL"}, {"Fe3b", "DIPO"}, {"Ni2", "MULT"}}, 10);
  // Has to follow phase(), which writes N_t from the Atom entries, here 0.
  for (int a = 1; a <= 3; ++a) RD::Atoms(a).N_t = 4;
  Outcome o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_LT(SD::Atom_Species(1, 1), 0);
  EXPECT_EQ(SD::Atom_Species(1, 1), SD::Atom_Species(2, 1));  // both FE
  // Object slots are stored with a minus sign, which is taken off before the slot is used as an
  // index.
  const int fe = -SD::Atom_Species(1, 1);
  EXPECT_NEAR(SD::Species_Fp(fe, 1), 0.945f, 1e-3f);
  const int k = -SD::Atom_Mag_Species(1, 1);
  ASSERT_GT(k, 0);
  EXPECT_EQ(SD::Atom_Mag_Species(2, 1), -k);  // the label's ion, shared
  EXPECT_EQ(SD::Atom_Mag_Species(3, 1), 0);   // MULT carries its own radial functions
  EXPECT_EQ(name(k), "MFE3");
  // Seven words per row in the order A, a, B, b, C, c, D: words 1 to 7 are <j0>, 8 to 14 are <j2>,
  // and <j4> starts at word 15.
  const float fe3[14] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f,
                         1.3602f, 11.998f,  1.5188f, 5.003f,  0.4705f, 1.991f,  0.0038f};
  for (int i = 1; i <= 14; ++i) EXPECT_FLOAT_EQ(SD::Species_Coef(i, k, 1), fe3[i - 1]) << i;
  EXPECT_NE(SD::Species_Coef(15, k, 1), 0.0f);  // <j4>
  // An MPOL label that names no ion of the tables stops the run.
  phase(1, {{"Qx1", "MPOL"}}, 10);
  RD::Atoms(1).N_t = 4;
  o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, 1);
}

// A form-factor object takes the chemical species its label begins with, as its own negative slot: one it shares
// with a point atom, a new one from the tables, or (X-rays) an empty one with f' = 1 when the label names none.
TEST_F(Species, FormFactorObjectsTakeTheSpeciesOfTheirLabels) {
  phase(1, {{"C", "C"}, {"C", "SPHS"}, {"O1", "ELLI"}, {"Qx", "ANOM"}});
  Outcome o = species(1, 0, Xray);
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Species(2, 1), -1);
  EXPECT_EQ(SD::Atom_Species(3, 1), -2);
  EXPECT_EQ(SD::Atom_Species(4, 1), -3);
  EXPECT_EQ(name(2), "    ");  // the label's two characters as they are: O1 is no X-ray species
  EXPECT_EQ(SD::Species_Fp(3, 1), 1.0f);
  EXPECT_EQ(SD::Species_Coef(9, 3, 1), 0.0f);
  // Counts the three objects and not the point atom C.
  EXPECT_EQ(SD::Phase_Object_Count(1), 3);
  // Five header lines, the line of C at index 5, three lines for SPHS, and one each for ELLI and
  // ANOM, which found no species to list.
  ASSERT_EQ(o.listing.size(), 11u);
  EXPECT_EQ(o.listing[6], " SPHS   Form-factor of an user-supplied object");
  EXPECT_EQ(o.listing[7], " => X-ray chemical Species form-factor associated to the object:");
  EXPECT_EQ(o.listing[8], o.listing[5]);  // the point atom's line of the shared slot
  EXPECT_EQ(o.listing[9], " ELLI   Form-factor of an user-supplied object");
  EXPECT_EQ(o.listing.back(), " ANOM   Form-factor of an user-supplied object");

  // Neutrons: the label's digit is blanked, the element's length listed.
  phase(1, {{"Fe1", "PARA"}, {"Zq1", "CYLI"}, {"Fe2", "SPHE"}});
  // Fe1 and Fe2 both reduce to FE and share slot 1. Zq1 names no element but still gets slot 2.
  o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_EQ(SD::Atom_Species(1, 1), -1);
  EXPECT_EQ(SD::Atom_Species(2, 1), -2);
  EXPECT_EQ(SD::Atom_Species(3, 1), -1);
  EXPECT_EQ(name(1), "FE  ");
  // For neutrons a label without an element gives length 0 and no Fermi line, and the run goes on;
  // the X-ray case above sets f' to 1 instead.
  EXPECT_EQ(SD::Species_Fp(2, 1), 0.0f);
  // The Fermi line is repeated for Fe2 although its slot is shared, unlike the species line of
  // point atoms, which appears once.
  EXPECT_EQ(o.listing, (Lines{" => Scattering coefficients from internal table", "", " => Scattering lengths:", "",
                              " Fe1      PARA   Form-factor of an user-supplied object",
                              " => Fermi length of the Chemical Species of the object: FE      0.9450",
                              " Zq1      CYLI   Form-factor of an user-supplied object",
                              " Fe2      SPHE   Form-factor of an user-supplied object",
                              " => Fermi length of the Chemical Species of the object: FE      0.9450"}));
}

// The moment-carrying atoms of a combined nuclear and magnetic phase name their species by the magnetic key.
TEST_F(Species, MomentAtomsOfACombinedPhaseUseTheirChemicalSpeciesForXrays) {
  // The keys MFE3 and MV3 must lead to the X-ray species fe and v, so Fe1 ends up in the same slot
  // as the plain FE atom.
  phase(1, {{"Fe1", "MFE3", 1}, {"V1", "MV3", 3}, {"Fe2", "FE", 0}}, 10);
  Outcome o = species(1, 0, Xray);
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_EQ(name(1), "fe  ");
  EXPECT_EQ(name(2), "v   ");
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Species(2, 1), 2);
  EXPECT_EQ(SD::Atom_Species(3, 1), 1);
}

// A magnetic-only phase takes the <j0> coefficients of its species texts and no scattering length; a combined
// phase gives its moment atoms the element's length and the magnetic slot, the other atoms their length alone.
TEST_F(Species, MagneticPhasesTakeTheirFormFactorsFromTheJ0Table) {
  // Phase type 1 is the magnetic-only case, 10 the combined one used further down.
  phase(1, {{"Mn1", "MMN2"}, {"Mn2", "MMN2"}}, 1);
  Outcome o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, -1);
  EXPECT_EQ(o.listing, (Lines{" => Scattering coefficients from internal table", "",
                              "", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)", "",
                              " MMN2    0.4220  17.6840   0.5948   6.0050   0.0043  -0.6090  -0.0219"}));
  EXPECT_EQ(SD::Species_Count(1), 1);
  EXPECT_EQ(SD::Atom_Mag_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Mag_Species(2, 1), 1);
  // With no chemical species taken, the atom's ordinary slot stays 0 and only the magnetic map
  // points to slot 1.
  EXPECT_EQ(SD::Atom_Species(1, 1), 0);
  EXPECT_EQ(SD::Species_Coef(2, 1, 1), 17.684f);
  EXPECT_EQ(SD::Species_Fp(1, 1), 0.0f);
  // The slot also keeps the index of its row in the <j0> table, which must lead back to the same
  // key.
  EXPECT_EQ(CT::Magnetic_J0_Table(SD::Species_Mag_Table_Index(1)).Key.view(), "MMN2");

  RD::Set_Control_Defaults();
  phase(1, {{"Mn", "MMN2", 1}, {"F", "F", 0}}, 10);
  o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, -1);
  // The chemical species come first and the magnetic ones after them: MN and F take slots 1 and 2,
  // MMN2 slot 3. Mn refers to slots 1 and 3, F to slot 2 alone.
  EXPECT_EQ(name(1), "MN  ");
  EXPECT_EQ(name(2), "F   ");
  EXPECT_EQ(name(3), "MMN2");
  EXPECT_EQ(SD::Atom_Species(1, 1), 1);
  EXPECT_EQ(SD::Atom_Species(2, 1), 2);
  EXPECT_EQ(SD::Atom_Mag_Species(1, 1), 3);
  EXPECT_EQ(SD::Atom_Mag_Species(2, 1), 0);
  // The magnetic slot carries no scattering length; the nuclear part of Mn is in slot 1, so a
  // value here would count it twice.
  EXPECT_EQ(SD::Species_Fp(3, 1), 0.0f);
}

TEST_F(Species, AnUnknownMagneticSpeciesStopsWithItsName) {
  phase(1, {{"Q1", "MQQ9"}}, 1);
  Outcome o = species(1, 0, Neutron);
  EXPECT_EQ(o.stop_code, 1);
  // Though this is a neutron run, a missing magnetic species is reported with the coefficients
  // text, not the scattering-length one.
  EXPECT_EQ(o.listing.back(), " => Scattering coefficients NOT FOUND for * MQQ9 *");
  EXPECT_EQ(o.screen.front(), " => Scattering coefficients NOT FOUND for * MQQ9 *");
}

}  // namespace
