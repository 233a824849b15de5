// Element property table: rows, rows fixed by hand, lookups, labels and the load/release cycle.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/ORVL_Chemical_Tables.hpp"

using namespace ORVL_Chemical_Tables;

namespace {

// Each item is a symbol, one blank and a name, and its position is the expected row. KU and HA
// have no name but keep the blank, because the split below relies on it. The last three items, BS,
// ZE and D, are rows 106 to 108 and do not follow atomic number.
const char* const kRows =
    "H Hydrogen;HE Helium;LI Lithium;BE Beryllium;B Boron;C Carbon;N Nitrogen;O Oxygen;F Fluorine;"
    "NE Neon;NA Sodium;MG Magnesium;AL Aluminum;SI Silicon;P Phosphorus;S Sulfur;CL Chlorine;AR Argon;"
    "K Potassium;CA Calcium;SC Scandium;TI Titanium;V Vanadium;CR Chromium;MN Manganese;FE Iron;"
    "CO Cobalt;NI Nickel;CU Copper;ZN Zinc;GA Gallium;GE Germanium;AS Arsenic;SE Selenium;BR Bromine;"
    "KR Krypton;RB Rubidium;SR Strontium;Y Yttrium;ZR Zirconium;NB Niobium;MO Molybdenum;TC Technetium;"
    "RU Ruthenium;RH Rhodium;PD Palladium;AG Silver;CD Cadmium;IN Indium;SN Tin;SB Antimony;"
    "TE Tellurium;I Iodine;XE Xenon;CS Cesium;BA Barium;LA Lanthanum;CE Cerium;PR Praseodymium;"
    "ND Neodymium;PM Promethium;SM Samarium;EU Europium;GD Gadolinium;TB Terbium;DY Dysprosium;"
    "HO Holmium;ER Erbium;TM Thulium;YB Ytterbium;LU Lutetium;HF Hafnium;TA Tantalum;W Tungsten;"
    "RE Rhenium;OS Osmium;IR Iridium;PT Platinum;AU Gold;HG Mercury;TL Thallium;PB Lead;BI Bismuth;"
    "PO Polonium;AT Astatine;RN Radon;FR Francium;RA Radium;AC Actinium;TH Thorium;PA Protactinium;"
    "U Uranium;NP Neptunium;PU Plutonium;AM Americium;CM Curium;BK Berkelium;CF Californium;"
    "ES Einsteinium;FM Fermium;MD Mendelevium;NO Nobelium;LR Lawrencium;KU ;HA ;BS Boron-11;"
    "ZE Zero-scatter;D Deuterium";

struct Named {
  std::string symbol, name;
};

std::vector<Named> rows() {
  std::vector<Named> r;
  std::istringstream in(kRows);
  for (std::string item; std::getline(in, item, ';');) {
    size_t sp = item.find(' ');
    // The text after the first blank is the name, so "KU " yields an empty one. An item without a
    // blank would go wrong silently: find returns npos, npos + 1 wraps to 0, and the whole item
    // would become the name as well as the symbol.
    r.push_back({item.substr(0, sp), item.substr(sp + 1)});
  }
  return r;
}

// The search is exact in case, so it expects the upper-case form the table stores; the key is cut
// or padded to two characters, which lets "H" match "H ". A result of 0 means not found, as rows
// count from 1.
int row_of(std::string_view symbol) {
  for (int i = 1; i <= Element_Table.ubound(); ++i)
    if (Element_Table(i).Symbol.view() == vx::rt::Text<2>(symbol).view()) return i;
  return 0;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool in_list(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

}  // namespace

TEST(ElementTable, EveryRowSymbolNameAndZ) {
  Load_Element_Table();
  std::vector<Named> r = rows();
  // Both counts are assertions because the loop indexes the parsed list and the table with the
  // same i.
  ASSERT_EQ(r.size(), 108u);
  ASSERT_EQ(Element_Table.lbound(), 1);
  ASSERT_EQ(Element_Table.ubound(), 108);
  std::set<std::string> seen;
  for (int i = 1; i <= 108; ++i) {
    const Element_Record& e = Element_Table(i);
    const Named& w = r[static_cast<size_t>(i - 1)];
    EXPECT_EQ(e.Symbol.view(), vx::rt::Text<2>(w.symbol).view()) << "row " << i;
    EXPECT_EQ(e.Name.view(), vx::rt::Text<12>(w.name).view()) << "row " << i;
    // Up to row 105 the row number is the atomic number. The three extra rows break that rule: BS
    // takes 5, while ZE and D both take 1.
    int z = i <= 105 ? i : (w.symbol == "BS" ? 5 : 1);
    EXPECT_EQ(e.Z, z) << "row " << i;
    // Extra rows share atomic numbers with ordinary ones, so uniqueness is required of the symbol
    // and not of Z.
    EXPECT_TRUE(seen.insert(w.symbol).second) << "duplicate " << w.symbol;
    // Found by its own text in either case, at its own row.
    EXPECT_EQ(row_of(w.symbol), i);
    // The lookup must return the weight of this very row, in upper and in lower case. For ZE the
    // check is weak: its weight is 0, which is also the result for an unknown symbol.
    EXPECT_EQ(Atomic_Weight_Of(w.symbol), e.Atomic_Weight) << w.symbol;
    EXPECT_EQ(Atomic_Weight_Of(lower(w.symbol)), e.Atomic_Weight) << w.symbol;
    // States fill from the first position; a zero state carries radius 0.
    bool zero_seen = false;
    for (int j = 1; j <= 5; ++j) {
      if (e.Oxidation_States(j) == 0) {
        // Once a zero is met, the remaining positions must be zero too: {2, 3, 0, 0, 0} passes,
        // but {2, 0, 3, 0, 0} would fail at position 3.
        zero_seen = true;
        EXPECT_EQ(e.Ionic_Radii(j), 0.0f) << w.symbol << " position " << j;
      } else {
        EXPECT_FALSE(zero_seen) << w.symbol << " state after a zero at " << j;
      }
    }
    // Columns that hold no value for these rows.
    const std::string& s = w.symbol;
    // The range starts with BK itself, at row 97, and runs to HA at row 105; the extra rows from
    // 106 on are outside it.
    bool beyond_bk = i >= 97 && i <= 105;
    if (beyond_bk || in_list(s, {"PO", "AT", "RN", "FR", "AC"})) {
      EXPECT_EQ(e.Scattering_Length, 0.0f) << s;
      EXPECT_EQ(e.Incoherent_Cross_Section, 0.0f) << s;
      EXPECT_EQ(e.Absorption_Cross_Section, 0.0f) << s;
    }
    if (beyond_bk || in_list(s, {"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM", "CM"})) {
      // A zero here stands for a missing value, and the covalent lookup hands it out as it is: YB
      // gives 0, not the 1.4 used for an unknown symbol.
      EXPECT_EQ(e.Covalent_Radius, 0.0f) << s;
    }
    // This range is narrower than the one above, so BK and CF are not required to have a zero van
    // der Waals radius.
    if (i >= 99 && i <= 105) {
      EXPECT_EQ(e.VdW_Radius, 0.0f) << s;
    }
    if (beyond_bk || in_list(s, {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM"})) {
      EXPECT_EQ(e.Atomic_Volume, 0.0f) << s;
    }
    // KU, row 104, falls between the range and the list and is therefore not checked here, whereas
    // HA is named explicitly.
    if ((i >= 99 && i <= 103) || in_list(s, {"HE", "NE", "AR", "KR", "XE", "RN", "HA", "ZE"})) {
      for (int j = 1; j <= 5; ++j) EXPECT_EQ(e.Oxidation_States(j), 0) << s;
    }
  }
}

TEST(ElementTable, FixedRowsExactly) {
  Load_Element_Table();
  struct Row {
    int row;
    const char* sym;
    int z;
    float w, cov, vdw, vol;
    // States and radii are paired by position: for oxygen, state -2 goes with 1.40 and state 6
    // with 0.09. Unused positions are 0 in both arrays.
    int st[5];
    float rad[5];
    float b, inc, abs;
  };
  const Row rows[] = {
      {1, "H ", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, -0.3739f, 80.26f, 0.3326f},
      {8, "O ", 8, 15.9994f, 0.73f, 1.5f, 14.0f, {-2, 6, 0, 0, 0}, {1.40f, 0.09f, 0, 0, 0}, 0.5803f, 0, 0.00019f},
      {25, "MN", 25, 54.938f, 1.17f, 2.45f, 7.4f, {2, 3, 4, 6, 7}, {0.80f, 0.72f, 0.53f, 0.46f, 0.46f}, -0.373f, 0.4f, 13.3f},
      {26, "FE", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3, 0, 0, 0}, {0.76f, 0.64f, 0, 0, 0}, 0.945f, 0.4f, 2.56f},
      {64, "GD", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3, 0, 0, 0, 0}, {1.02f, 0, 0, 0, 0}, 0.65f, 0, 49700.0f},
      {70, "YB", 70, 173.04f, 0, 3.04f, 24.8f, {2, 3, 0, 0, 0}, {1.13f, 0.94f, 0, 0, 0}, 1.243f, 4.0f, 34.8f},
      {107, "ZE", 1, 0, 0.82f, 1.93f, 4.6f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
      // Deuterium carries its own mass, 2.01410 (not hydrogen's plus one).
      {108, "D ", 1, 2.01410f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, 0.6671f, 0, 0},
  };
  for (const Row& w : rows) {
    const Element_Record& e = Element_Table(w.row);
    // The view includes the padding, which is why one-letter symbols are written as "H " and "O "
    // in the expected rows.
    EXPECT_EQ(e.Symbol.view(), w.sym) << w.row;
    EXPECT_EQ(e.Z, w.z) << w.row;
    EXPECT_EQ(e.Atomic_Weight, w.w) << w.row;
    EXPECT_EQ(e.Covalent_Radius, w.cov) << w.row;
    EXPECT_EQ(e.VdW_Radius, w.vdw) << w.row;
    EXPECT_EQ(e.Atomic_Volume, w.vol) << w.row;
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(e.Oxidation_States(j), w.st[j - 1]) << w.row << " state " << j;
      EXPECT_EQ(e.Ionic_Radii(j), w.rad[j - 1]) << w.row << " radius " << j;
    }
    EXPECT_EQ(e.Scattering_Length, w.b) << w.row;
    EXPECT_EQ(e.Incoherent_Cross_Section, w.inc) << w.row;
    EXPECT_EQ(e.Absorption_Cross_Section, w.abs) << w.row;
  }
  // Row 106 is checked field by field, and of its states and radii only the first pair. Its
  // covalent radius, van der Waals radius and atomic volume are the same numbers as those of ZE in
  // row 107.
  const Element_Record& bs = Element_Table(106);
  EXPECT_EQ(bs.Symbol.view(), "BS");
  EXPECT_EQ(bs.Z, 5);
  EXPECT_EQ(bs.Atomic_Weight, 10.81f);
  EXPECT_EQ(bs.Covalent_Radius, 0.82f);
  EXPECT_EQ(bs.VdW_Radius, 1.93f);
  EXPECT_EQ(bs.Atomic_Volume, 4.6f);
  EXPECT_EQ(bs.Oxidation_States(1), 3);
  EXPECT_EQ(bs.Ionic_Radii(1), 0.20f);
  EXPECT_EQ(bs.Scattering_Length, 0.665f);
  // This name has exactly 12 characters and fills the field without padding, so a shorter field
  // would cut it.
  EXPECT_EQ(Element_Table(59).Name.view(), "Praseodymium");
  // Row 104 is KU, whose missing name is stored as twelve blanks.
  EXPECT_EQ(Element_Table(104).Name.view(), std::string(12, ' '));
}

TEST(ElementTable, WeightsAndMassNumbers) {
  struct Case {
    const char* sym;
    float w;
  };
  // There is no load call before these lookups, so when this test runs alone it also relies on the
  // lookup to build the table. Whole-number weights such as 97 are exact in float and need no
  // suffix.
  const Case cases[] = {{"C", 12.011f}, {"NI", 58.7f}, {"TC", 97}, {"PM", 145}, {"PO", 209}, {"AT", 210},
                        {"RN", 222},    {"FR", 223},   {"AC", 227}, {"PU", 244}, {"AM", 243}, {"CM", 247},
                        {"BK", 247},    {"CF", 251},   {"ES", 254}, {"FM", 257}, {"MD", 258}, {"NO", 255},
                        {"LR", 260},    {"KU", 261},   {"HA", 262}};
  for (const Case& c : cases) EXPECT_EQ(Atomic_Weight_Of(c.sym), c.w) << c.sym;
}

// Coherent scattering lengths of the 1992 neutron table (fm / 10), sign included.
TEST(ElementTable, NeutronScatteringLengthsAsStandardTable) {
  struct Case {
    const char* sym;
    float b;
  };
  // PO has a row but no scattering length, so its 0 cannot be told apart from the result for an
  // unknown symbol.
  const Case cases[] = {{"H", -0.3739f}, {"D", 0.6671f}, {"C", 0.6646f},    {"O", 0.5803f},
                        {"FE", 0.945f},  {"NI", 1.03f},  {"V", -0.03824f}, {"PO", 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(Scattering_Length_Of(c.sym), c.b) << c.sym;
}

TEST(ElementTable, Lookups) {
  struct Case {
    const char* what;
    const char* sym;
    float got, want;
  };
  // The lookups run while this array is being filled, before any comparison. Two matching rules
  // show in the results. Weight and volume take the first two characters as they stand, so "Fe2+"
  // is found but "C1" gives 0. The covalent, scattering, cross-section and ionic lookups also
  // accept a one-letter symbol followed by a digit or sign, so "C1" gives 0.77 and "O2-" gives
  // 0.5803. An ionic radius needs the exact signed state: oxygen lists -2 and 6, so asking for 2
  // gives 0.
  const Case cases[] = {
      {"weight", "fe", Atomic_Weight_Of("fe"), 55.847f},
      {"weight", "FE", Atomic_Weight_Of("FE"), 55.847f},
      {"weight", "Fe2+", Atomic_Weight_Of("Fe2+"), 55.847f},
      {"weight", "C1", Atomic_Weight_Of("C1"), 0.0f},
      {"weight", "FE3+", Atomic_Weight_Of("FE3+"), 55.847f},
      {"weight", "O2-", Atomic_Weight_Of("O2-"), 0.0f},  // "O2" is no symbol for the weight
      {"length", "O2-", Scattering_Length_Of("O2-"), 0.5803f},
      {"covalent", "FE3+", Covalent_Radius_Of("FE3+"), 1.17f},
      {"weight", "ZE", Atomic_Weight_Of("ZE"), 0.0f},
      {"weight", "Xx", Atomic_Weight_Of("Xx"), 0.0f},
      {"weight", "", Atomic_Weight_Of(""), 0.0f},
      {"volume", "fe", Atomic_Volume_Of("fe"), 7.1f},
      {"volume", "C1", Atomic_Volume_Of("C1"), 0.0f},
      {"covalent", "C1", Covalent_Radius_Of("C1"), 0.77f},
      {"covalent", "c+", Covalent_Radius_Of("c+"), 0.77f},
      {"covalent", "C(", Covalent_Radius_Of("C("), 0.77f},
      {"covalent", "Xx", Covalent_Radius_Of("Xx"), 1.4f},
      {"covalent", "YB", Covalent_Radius_Of("YB"), 0.0f},
      {"covalent", "FR", Covalent_Radius_Of("FR"), 0.0f},
      {"length", "c-", Scattering_Length_Of("c-"), 0.6646f},
      {"length", "Xx", Scattering_Length_Of("Xx"), 0.0f},
      {"incoherent", "H1", Incoherent_Cross_Section_Of("H1"), 80.26f},
      {"absorption", "gd3+", Absorption_Cross_Section_Of("gd3+"), 49700.0f},
      {"ionic", "O -2", Ionic_Radius_Of("O", -2), 1.40f},
      {"ionic", "O 6", Ionic_Radius_Of("O", 6), 0.09f},
      {"ionic", "O2- -2", Ionic_Radius_Of("O2-", -2), 1.40f},
      {"ionic", "O 2", Ionic_Radius_Of("O", 2), 0.0f},
      {"ionic", "Xx 1", Ionic_Radius_Of("Xx", 1), 0.0f},
      {"ionic", "HE 0", Ionic_Radius_Of("HE", 0), 0.0f},
      {"ionic", "Mn 7", Ionic_Radius_Of("Mn", 7), 0.46f},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what << " of '" << c.sym << "'";
}

TEST(ElementTable, SymbolFromLabel) {
  struct Case {
    const char* label;
    const char* symbol;
    int z;  // -7 = left unchanged
  };
  // The first letter becomes upper case and the second lower case, and a digit, sign or point in
  // second place turns into a blank: "O2-" gives "O " and 8. An underscore is kept, so "C_1" gives
  // "C_", which matches no row. A symbol without a row still comes back as text, but leaves the
  // number untouched.
  const Case cases[] = {{"Fe3+", "Fe", 26}, {"O2-", "O ", 8},   {"CL1", "Cl", 17}, {"ca", "Ca", 20},
                        {"D1", "D ", 1},    {"Bs1", "Bs", 5},   {"Ow1", "Ow", -7}, {"C_1", "C_", -7},
                        {"", "  ", -7},     {"H.", "H ", 1},    {"ze", "Ze", 1},   {"x", "X ", -7}};
  for (const Case& c : cases) {
    // The text starts as four asterisks and the number as -7, so a character left unwritten or a
    // number left unset is visible afterwards.
    std::string sym(4, '*');
    int z = -7;
    Symbol_From_Label(c.label, sym, &z);
    // The output is four characters long, so the two-character symbol must be followed by two
    // blanks and not by leftover asterisks.
    EXPECT_EQ(sym, std::string(c.symbol) + "  ") << c.label;
    EXPECT_EQ(z, c.z) << c.label;
  }
  // An output text shorter than two characters keeps what fits.
  std::string one(1, '*');
  int z = 0;
  Symbol_From_Label("Fe3+", one, &z);
  EXPECT_EQ(one, "F");
  EXPECT_EQ(z, 9);  // the atomic number is that of the symbol as stored, "F " (fluorine)
}

TEST(ElementTable, LabelWithoutAtomicNumberNeverBuildsTable) {
  // Starting from a released table makes any build during the next call visible through
  // allocated().
  Release_Element_Table();
  vx::rt::Text<2> sym;
  // Without the third argument the symbol comes from the label text alone. The call further down
  // asks for the atomic number, which needs the table and so builds it.
  Symbol_From_Label("Fe3+", sym);
  EXPECT_EQ(sym.view(), "Fe");
  EXPECT_FALSE(Element_Table.allocated());
  int z = 0;
  Symbol_From_Label("Fe3+", sym, &z);
  EXPECT_TRUE(Element_Table.allocated());
  EXPECT_EQ(z, 26);
}

TEST(ElementTable, LoadReleaseLifecycle) {
  Release_Element_Table();
  Release_Element_Table();
  EXPECT_FALSE(Element_Table.allocated());
  float before = Covalent_Radius_Of("Fe");  // builds the table
  EXPECT_TRUE(Element_Table.allocated());
  // The next lookup has to rebuild the table by itself and return the same radius as before.
  Release_Element_Table();
  EXPECT_EQ(Covalent_Radius_Of("Fe"), before);
  // The address is taken after the last release, since a release would invalidate it. Loading
  // again must keep this storage and still rewrite each changed field.
  const Element_Record* first = &Element_Table(1);
  Element_Table(26).Atomic_Weight = -1.0f;
  // With the symbol overwritten, a lookup of "FE" would find no row, so the weight check at the
  // end depends on both the symbol and the weight being restored.
  Element_Table(26).Symbol = "QQ";
  Load_Element_Table();
  EXPECT_EQ(&Element_Table(1), first);
  EXPECT_EQ(Element_Table.ubound(), 108);
  EXPECT_EQ(Element_Table(26).Symbol.view(), "FE");
  EXPECT_EQ(Atomic_Weight_Of("FE"), 55.847f);
}
