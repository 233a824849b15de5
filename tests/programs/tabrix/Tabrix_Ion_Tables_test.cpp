// The ion tables and the resonant scattering lengths swept whole against their fixtures: every magnetic-ion
// record byte for byte (the two mended values), the 495 Shannon rows with their printed rows, codes and radius
// invariant, the 748 resonant points with their telling points; fills that change nothing when repeated.
#include "tables/Tabrix_Ion_Tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "support/listing_support.hpp"
#include "tables/Tabrix_Resonant_Table.hpp"

namespace IT = Tabrix_Ion_Tables;
namespace RT = Tabrix_Resonant_Table;

namespace {

// Drops empty lines and lines that begin with '#', so an entry's position in the result is its
// record number less one, and notes in a data file cannot shift the records. A line holding just
// blanks would be kept and would shift them.
vxtest::Lines data_lines(const std::string& name) {
  vxtest::Lines out;
  for (const std::string& l : vxtest::ReadLines(std::string(VX_TEST_DATA_DIR) + "/tabrix/physdata/" + name)) {
    if (!l.empty() && l[0] != '#') out.push_back(l);
  }
  return out;
}

// The fixture holds the thirteen 3d records followed by the thirteen 4f records, 26 lines in all.
// The fatal size check comes first because the loop indexes the lines without looking at the
// length again.
TEST(TabrixIonTables, MagneticIonRecordsByteForByte) {
  IT::set_3d_ions_table();
  IT::set_4f_ions_table();
  const vxtest::Lines expected = data_lines("magnetic_ions.txt");
  ASSERT_EQ(expected.size(), 26u);
  for (int i = 1; i <= 13; ++i) {
    // The bars belong to the fixture lines too. They make leading and trailing blanks part of the
    // comparison, so a record of the wrong width fails even when its text agrees.
    EXPECT_EQ("|" + std::string(IT::ions_3d_table(i).view()) + "|", expected[static_cast<std::size_t>(i - 1)]) << "3d " << i;
    // The 4f records start after the 3d ones: i = 1 reads index 13 and i = 13 reads index 25, the
    // last line.
    EXPECT_EQ("|" + std::string(IT::ions_4f_table(i).view()) + "|", expected[static_cast<std::size_t>(i + 12)]) << "4f " << i;
  }
  // The mended values: Cu2+ g = 6/5 (p = 6/5 sqrt(35/4) = 3.55) and the 3d5 measured moment 5.9.
  EXPECT_EQ(IT::ions_3d_table(13).sub(13, 17), "6/5  ");
  // Checks the arithmetic behind the mended value and not the table: sqrt(8.75) is 2.958, times
  // 1.2 gives 3.5496, which lies within 0.005 of 3.55.
  EXPECT_NEAR(1.2 * std::sqrt(2.5 * 3.5), 3.55, 0.005);
  EXPECT_EQ(IT::ions_3d_table(8).sub(29, 31), "5.9");
  EXPECT_EQ(IT::ions_3d_table(9).sub(29, 31), "5.9");
  // The columns given to sub count from 1 and include both ends, so 9 to 14 is six characters. The
  // expected text therefore carries its padding blanks.
  EXPECT_EQ(IT::ions_4f_table(7).sub(9, 14), "8S7/2 ");
  EXPECT_EQ(IT::ions_4f_table(7).sub(34, 38), " 7   ");
  EXPECT_EQ(IT::ions_4f_table(6).sub(23, 38), std::string(5, ' ') + " 0    " + std::string(5, ' '));
  // A second fill leaves the same records in the same storage.
  const IT::Ion_3d_Record* first = &IT::ions_3d_table(1);
  IT::set_3d_ions_table();
  // Comparing addresses shows that the refill wrote into the existing storage, so a reference
  // taken before it still points at record 1. The size check below would catch a fill that
  // appended.
  EXPECT_EQ(&IT::ions_3d_table(1), first);
  EXPECT_EQ(IT::ions_3d_table.size(), 13);
  EXPECT_EQ("|" + std::string(IT::ions_3d_table(13).view()) + "|", expected[12]);
}

// Reads the fixture and the table in step, field by field. The tallies gathered on the way are
// compared at the end, which guards the fixture as well as the table against a changed code.
TEST(TabrixIonTables, ShannonRowsAgainstTheFixture) {
  IT::set_Shannon_radii_table();
  const vxtest::Lines expected = data_lines("shannon_pymatgen.txt");
  ASSERT_EQ(expected.size(), 495u);
  ASSERT_EQ(IT::Shannon_radii.size(), 495);
  std::map<std::string, int> CN_counts;
  int HS = 0, LS = 0, unknown = 0;
  for (int i = 1; i <= 495; ++i) {
    const IT::Shannon_Radius_Record& r = IT::Shannon_radii(i);
    std::istringstream in(expected[static_cast<std::size_t>(i - 1)]);
    int row = 0;
    std::string ion, ec, CN, SP, CR, IR;
    in >> row >> ion >> ec >> CN >> SP >> CR >> IR;
    // Fatal on purpose: once the row numbers part, the comparisons after it would set different
    // ions against one another.
    ASSERT_EQ(row, i);
    // The fixture is split at white space, so an empty column has to be written as "-" to keep the
    // later columns in place. This turns the mark back into the empty text that a trimmed blank
    // field gives.
    const auto blank = [](const std::string& s) { return s == "-" ? std::string() : s; };
    EXPECT_EQ(r.ion.trimmed(), ion) << i;
    EXPECT_EQ(r.ec.trimmed(), blank(ec)) << i;
    EXPECT_EQ(r.CN.trimmed(), CN) << i;
    EXPECT_EQ(r.SP.trimmed(), blank(SP)) << i;
    // "NA" marks a row without radii. Such a row must carry the cleared flag, and its numbers are
    // not looked at; it still counts in the tallies below.
    if (CR == "NA") {
      EXPECT_FALSE(r.radii_known) << i;
      ++unknown;
    } else {
      EXPECT_TRUE(r.radii_known) << i;
      // Exact equality is meant here: the table must hold the very float that the printed decimal
      // converts to, with no tolerance for a value obtained by calculation.
      EXPECT_EQ(r.CR, std::stof(CR)) << i << " " << ion;
      EXPECT_EQ(r.IR, std::stof(IR)) << i << " " << ion;
      // The crystal radius stands 0.14 above the ionic one for cations and below it for anions.
      const bool anion = r.ion.view().find('-') != std::string_view::npos;
      // N+5 with coordination III is the exception to the constant difference: its radii 0.044 and
      // -0.104 lie 0.148 apart, so the check would fail on values that match the fixture.
      if (!(ion == "N+5" && CN == "III")) {
        // The tolerance covers float rounding alone. MG+2 in VI gives 0.86 - 0.72 = 0.14, while
        // O-2 in VI gives 1.26 - 1.40 = -0.14.
        EXPECT_NEAR(r.CR - r.IR, anion ? -0.14f : 0.14f, 1.5e-6f) << i << " " << ion;
      }
    }
    ++CN_counts[CN];
    HS += SP == "HS";
    LS += SP == "LS";
  }
  EXPECT_EQ(unknown, 4);
  EXPECT_EQ(HS, 18);
  EXPECT_EQ(LS, 10);
  // The counts add up to 495, so each row falls under one of these codes. Comparing whole maps
  // also refuses a misspelt code, which would appear as an additional key.
  const std::map<std::string, int> counts = {{"VI", 197}, {"VIII", 73}, {"IV", 62}, {"VII", 34}, {"IX", 32},
                                             {"V", 25},   {"XII", 18},  {"X", 13},  {"II", 10},  {"IVsq", 10},
                                             {"III", 9},  {"XI", 5},    {"IIIpy", 3}, {"IVpy", 2}, {"I", 1}, {"XIV", 1}};
  EXPECT_EQ(CN_counts, counts);
}

TEST(TabrixIonTables, ShannonPrintedRowsAndForms) {
  IT::set_Shannon_radii_table();
  struct Row {
    int row;
    const char *ion, *ec, *CN, *SP;
    float CR, IR;
  };
  // The texts are padded to the stored widths, four characters for ion and ec, five for CN and two
  // for SP, because the loop compares the untrimmed views. The sweep against the fixture trims its
  // fields and would miss a change of padding.
  const Row rows[] = {
      {1, "AC+3", "6p6 ", "VI   ", "  ", 1.26f, 1.12f},      {2, "AG+1", "4d10", "II   ", "  ", 0.81f, 0.67f},
      {4, "AG+1", "4d10", "IVsq ", "  ", 1.16f, 1.02f},      {51, "BR+5", "4s2 ", "IIIpy", "  ", 0.45f, 0.31f},
      {91, "CO+2", "3d7 ", "VI   ", "LS", 0.79f, 0.65f},     {92, "CO+2", "3d7 ", "VI   ", "HS", 0.885f, 0.745f},
      {122, "D+1 ", "1s0 ", "II   ", "  ", 0.04f, -0.10f},   {171, "H+1 ", "1s0 ", "I    ", "  ", -0.24f, -0.38f},
      {219, "MG+2", "2p6 ", "VI   ", "  ", 0.86f, 0.72f},    {246, "N+5 ", "1s2 ", "III  ", "  ", 0.044f, -0.104f},
      {286, "O-2 ", "2p6 ", "VI   ", "  ", 1.26f, 1.40f},    {288, "OH-1", "    ", "II   ", "  ", 1.18f, 1.32f},
      {308, "PB+2", "6s2 ", "IVpy ", "  ", 1.12f, 0.98f},    {354, "RB+1", "4p6 ", "XIV  ", "  ", 1.97f, 1.83f},
      {495, "ZR+4", "4p6 ", "IX   ", "  ", 1.03f, 0.89f},
  };
  for (const Row& w : rows) {
    const IT::Shannon_Radius_Record& r = IT::Shannon_radii(w.row);
    EXPECT_EQ(r.ion.view(), w.ion) << w.row;
    EXPECT_EQ(r.ec.view(), w.ec) << w.row;
    EXPECT_EQ(r.CN.view(), w.CN) << w.row;
    EXPECT_EQ(r.SP.view(), w.SP) << w.row;
    EXPECT_NEAR(r.CR, w.CR, 1e-6f) << w.row;
    EXPECT_NEAR(r.IR, w.IR, 1e-6f) << w.row;
  }
  // The rows no source holds keep their keys: OH-1 III, IV, VI and RU+7 VI.
  for (int i : {289, 290, 291, 366}) EXPECT_FALSE(IT::Shannon_radii(i).radii_known) << i;
  EXPECT_EQ(IT::Shannon_radii(366).ion.view(), "RU+7");
  const IT::Shannon_Radius_Record* first = &IT::Shannon_radii(1);
  IT::set_Shannon_radii_table();
  EXPECT_EQ(&IT::Shannon_radii(1), first);
  EXPECT_EQ(IT::Shannon_radii.size(), 495);
}

TEST(TabrixIonTables, ResonantPointsAgainstTheFixture) {
  RT::set_neutron_RE_table();
  const vxtest::Lines expected = data_lines("resonant_periodictable.txt");
  ASSERT_EQ(expected.size(), 748u);
  // Runs on through all nuclides without being reset, since the fixture is one list in directory
  // order. The name and point checks inside the loop stop the test as soon as the two lose step.
  std::size_t line = 0;
  int total = 0;
  for (int k = 1; k <= RT::Nuclides; ++k) {
    const RT::RE_Nuclide& n = RT::RE_nuclide_directory[static_cast<std::size_t>(k - 1)];
    const RT::RE_Block& b = RT::neutron_RE_table(k);
    total += n.n_points;
    for (int i = 1; i <= n.n_points; ++i, ++line) {
      std::istringstream in(expected[line]);
      std::string name;
      int point = 0;
      float E = 0, re = 0, im = 0, mod = 0;
      in >> name >> point >> E >> re >> im >> mod;
      ASSERT_EQ(name, n.name) << line;
      ASSERT_EQ(point, i) << name;
      EXPECT_EQ(b.E(i), E) << name << " " << i;
      EXPECT_EQ(b.Re_b(i), re) << name << " " << i;
      EXPECT_EQ(b.Im_b(i), im) << name << " " << i;
      EXPECT_EQ(b.mod_b(i), mod) << name << " " << i;
      EXPECT_LT(b.Im_b(i), 0.f) << name << " " << i;
      if (i > 1) {
        // Energies must rise strictly within a nuclide, so a repeated energy fails as well as a
        // misplaced one.
        EXPECT_GT(b.E(i), b.E(i - 1)) << name << " " << i;
      }
    }
  }
  // Shows that the directory's point counts use up the whole fixture. Were a count too small at
  // the end of the list, the loop would leave lines unread and just this sum would tell.
  EXPECT_EQ(total, 748);
  // The one point whose |b| is not the modulus of its parts keeps what is stored.
  EXPECT_EQ(RT::neutron_RE_table(2).Im_b(23), -3.47f);
  EXPECT_EQ(RT::neutron_RE_table(2).mod_b(23), 21.11f);
}

TEST(TabrixIonTables, ResonantTellingPoints) {
  RT::set_neutron_RE_table();
  struct Point {
    float E, re, im, mod;
  };
  struct Nuclide {
    const char* key;
    Point first, last, largest;
  };
  const Nuclide cases[] = {
      {"SM_NAT", {0.01f, 1.24f, -1.16f, 1.7f}, {0.5f, 4.78f, -0.08f, 4.78f}, {0.11f, 7.29f, -7.99f, 10.82f}},
      {"SM_149", {0.01f, -15.84f, -8.3f, 17.88f}, {0.5f, 9.59f, -0.55f, 9.61f}, {0.1f, 11.02f, -65.46f, 66.38f}},
      {"EU_NAT", {0.01f, 7.28f, -1.64f, 7.46f}, {0.6f, 12.02f, -1.39f, 12.1f}, {0.48f, 13.54f, -11.97f, 18.07f}},
      {"EU_151", {0.01f, 6.62f, -3.33f, 7.41f}, {0.6f, 16.52f, -2.8f, 16.76f}, {0.47f, 14.98f, -28.56f, 32.25f}},
      {"GD_NAT", {0.002f, 1.04f, -10.73f, 10.78f}, {0.5f, 8.39f, -0.24f, 8.39f}, {0.05f, 11.31f, -12.21f, 16.64f}},
      {"GD_155", {0.001f, -0.06f, -13.35f, 13.35f}, {0.5f, 8.69f, -0.22f, 8.69f}, {0.046f, 11.98f, -15.14f, 19.31f}},
      {"GD_157", {0.001f, -24.36f, -54.67f, 59.85f}, {0.5f, 14.85f, -1.32f, 14.9f}, {0.036f, 13.31f, -71.74f, 72.97f}},
      {"DY_164", {0.05f, 48.74f, -0.8f, 48.75f}, {0.55f, 42.89f, -0.8f, 42.9f}, {0.05f, 48.74f, -0.8f, 48.75f}},
      {"ER_NAT", {0.01f, 8.13f, -0.04f, 8.13f}, {0.6f, 9.87f, -1.8f, 10.03f}, {0.6f, 9.87f, -1.8f, 10.03f}},
      {"ER_167", {0.01f, 3.9f, -0.17f, 3.9f}, {0.6f, 11.49f, -7.81f, 13.89f}, {0.6f, 11.49f, -7.81f, 13.89f}},
      {"YB_NAT", {0.02f, 12.36f, -0.02f, 12.36f}, {0.8f, 12.27f, -0.05f, 12.27f}, {0.62f, 12.37f, -0.2f, 12.37f}},
      {"YB_168", {0.02f, -3.95f, -0.61f, 3.99f}, {0.8f, 37.62f, -5.1f, 37.97f}, {0.6f, 23.93f, -191.11f, 192.6f}},
      {"YB_174", {0.05f, 19.18f, -0.04f, 19.18f}, {0.55f, 18.89f, -0.08f, 18.89f}, {0.05f, 19.18f, -0.04f, 19.18f}},
      {"LU_176", {0.01f, 6.3f, -0.44f, 6.31f}, {0.5f, 8.91f, -0.26f, 8.91f}, {0.16f, 11.88f, -6.25f, 13.42f}},
  };
  for (const Nuclide& c : cases) {
    const int k = RT::find_RE_nuclide(c.key);
    // The number returned counts from 1 and is 0 for an unknown key, so it has to be checked
    // before k - 1 is used as an index.
    ASSERT_GT(k, 0) << c.key;
    const RT::RE_Block& b = RT::neutron_RE_table(k);
    const int n = RT::RE_nuclide_directory[static_cast<std::size_t>(k - 1)].n_points;
    int top = 1;
    for (int i = 2; i <= n; ++i) {
      // The strict comparison keeps the first of several equal moduli. For DY_164 the top stays at
      // point 1, with 48.75, so its first and largest points are the same; for ER_NAT the search
      // ends on the last point.
      if (b.mod_b(i) > b.mod_b(top)) top = i;
    }
    const auto same = [&](int i, const Point& p, const char* what) {
      EXPECT_EQ(b.E(i), p.E) << c.key << " " << what;
      EXPECT_EQ(b.Re_b(i), p.re) << c.key << " " << what;
      EXPECT_EQ(b.Im_b(i), p.im) << c.key << " " << what;
      EXPECT_EQ(b.mod_b(i), p.mod) << c.key << " " << what;
    };
    same(1, c.first, "first");
    same(n, c.last, "last");
    same(top, c.largest, "largest");
  }
  // The search accepts lower case, but it wants the whole key: "GD" alone begins three of the keys
  // above and still gives 0.
  EXPECT_EQ(RT::find_RE_nuclide("gd_157"), 7);
  EXPECT_EQ(RT::find_RE_nuclide("GD"), 0);
}

}  // namespace
