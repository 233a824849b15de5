// Magnetic form-factor table: row counts, keys, rows fixed by hand, companions and lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/ORVL_Chemical_Tables.hpp"

using namespace ORVL_Chemical_Tables;

namespace {

// The order fixes the row numbers of all four tables. The first 97 keys are "M" plus an ion, and
// the same ions without the prefix are the expected keys of the <j2> and <j4> tables; from key 59,
// "MCE2", they also serve the <j6> table. Keys 98 to 119 have rows in the <j0> table alone. JHO2
// is listed twice on purpose of the count, as rows 111 and 112.
const char* const kJ0Keys =
    "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 MMN2 "
    "MMN3 MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 "
    "MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 MCE2 "
    "MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 "
    "MYB3 MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 "
    "MXX1 MXX2 JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 "
    "JYB3 JO1";

std::vector<std::string> words(const char* s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// Exact four-character search of the <j0> array, as the users make it.
int j0_row(std::string_view key) {
  // The scan stops at the first match, so a key that occurs twice yields its lower row. The key is
  // compared without padding: "MV3 " is found, but "MV3" differs in length from the stored four
  // characters and gives 0.
  for (int i = 1; i <= Magnetic_J0_Table.ubound(); ++i)
    if (Magnetic_J0_Table(i).Key.view() == key) return i;
  return 0;
}

float j0_at(const Magnetic_FF_Record& r, float s) {
  const auto& c = r.Coefficients;
  float s2 = s * s;
  // Three Gaussians in s plus a constant: odd coefficients are amplitudes, even ones the
  // exponents, and the seventh is the constant. At s = 0 the exponentials are 1 and the amplitudes
  // simply add up, which for MFE3 gives 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997.
  return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
}

}  // namespace

TEST(MagneticFF, RowCountsAndKeys) {
  // The four tables are globals that the lifecycle test changes and releases, so they are loaded
  // here before any read.
  Load_Magnetic_FF_Table();
  std::vector<std::string> keys = words(kJ0Keys);
  // The counts are assertions because the loops below index the key list and the tables with fixed
  // limits.
  ASSERT_EQ(keys.size(), 119u);
  ASSERT_EQ(Magnetic_J0_Table.ubound(), 119);
  ASSERT_EQ(Magnetic_J2_Table.ubound(), 97);
  ASSERT_EQ(Magnetic_J4_Table.ubound(), 97);
  ASSERT_EQ(Magnetic_J6_Table.ubound(), 39);
  EXPECT_EQ(Magnetic_J0_Table.lbound(), 1);
  for (int k = 1; k <= 119; ++k)
    EXPECT_EQ(Magnetic_J0_Table(k).Key.view(), vx::rt::Text<4>(keys[static_cast<size_t>(k - 1)]).view()) << k;
  for (int k = 1; k <= 97; ++k) {
    // Dropping the first letter turns "MFE3" into "FE3", which is then padded to the stored form
    // "FE3 ".
    vx::rt::Text<4> ion(keys[static_cast<size_t>(k - 1)].substr(1));
    EXPECT_EQ(Magnetic_J2_Table(k).Key.view(), ion.view()) << k;
    EXPECT_EQ(Magnetic_J4_Table(k).Key.view(), ion.view()) << k;
    // The <j6> table starts at key 59, so its row is k - 58: key 59 is row 1 (CE2) and key 97 is
    // row 39 (PR3), the last one.
    if (k >= 59) {
      EXPECT_EQ(Magnetic_J6_Table(k - 58).Key.view(), ion.view()) << k;
    }
  }
}

TEST(MagneticFF, FixedRowsExactly) {
  Load_Magnetic_FF_Table();
  struct Row {
    // A pointer to the table lets one loop check rows from all four; it refers to the global
    // object itself and not to its elements.
    const vx::rt::Vec<Magnetic_FF_Record>* table;
    int row;
    const char* key;
    float c[7];
  };
  // Some rows must agree with each other: 98 and 119 hold the same coefficients under different
  // keys, and 111 and 112 are equal in key and values. Rows 99 and 100 are zero throughout.
  const Row rows[] = {
      {&Magnetic_J0_Table, 1, "MSC0", {0.2512f, 90.0296f, 0.329f, 39.4021f, 0.4235f, 14.3222f, -0.0043f}},
      {&Magnetic_J0_Table, 15, "MCR2", {1.2024f, -0.0055f, 0.4158f, 20.5475f, 0.6032f, 6.956f, -1.2218f}},
      {&Magnetic_J0_Table, 20, "MMN2", {0.422f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f}},
      {&Magnetic_J0_Table, 27, "MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
      {&Magnetic_J0_Table, 97, "MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
      {&Magnetic_J2_Table, 27, "FE3 ", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
      {&Magnetic_J2_Table, 97, "PR3 ", {0.8734f, 18.9876f, 1.5594f, 6.0872f, 0.8142f, 2.415f, 0.0111f}},
      {&Magnetic_J4_Table, 27, "FE3 ", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
      {&Magnetic_J4_Table, 97, "PR3 ", {-0.397f, 10.9919f, 0.0818f, 5.9897f, 0.3656f, 1.5021f, 0.011f}},
      {&Magnetic_J6_Table, 1, "CE2 ", {-0.1212f, 7.994f, -0.0639f, 4.024f, 0.1519f, 1.096f, 0.0078f}},
      {&Magnetic_J6_Table, 39, "PR3 ", {-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}},
      {&Magnetic_J0_Table, 98, "MO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
      {&Magnetic_J0_Table, 99, "MXX1", {0, 0, 0, 0, 0, 0, 0}},
      {&Magnetic_J0_Table, 100, "MXX2", {0, 0, 0, 0, 0, 0, 0}},
      {&Magnetic_J0_Table, 101, "JCE2", {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
      {&Magnetic_J0_Table, 102, "JCE3", {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
      {&Magnetic_J0_Table, 103, "JPR3", {0.023288f, 0.582954f, 0.349391f, 5.601756f, 0.615363f, 1.932779f, 0.011454f}},
      {&Magnetic_J0_Table, 104, "JND2", {0.089354f, 2.282004f, 0.206157f, 1.708607f, 0.669916f, 2.297662f, 0.04839f}},
      {&Magnetic_J0_Table, 105, "JND3", {0.073287f, 4.412361f, 0.371485f, 4.019648f, 0.539459f, 1.557985f, 0.017335f}},
      {&Magnetic_J0_Table, 106, "JGD3", {0.060537f, 10.775218f, 0.271475f, 13.097898f, 0.665241f, 3.162837f, 0.001566f}},
      {&Magnetic_J0_Table, 107, "JTB2", {0.049801f, 18.734161f, 0.277437f, 10.084129f, 0.661194f, 2.745624f, 0.010774f}},
      {&Magnetic_J0_Table, 108, "JTB3", {0.049792f, 15.112189f, 0.270644f, 9.158312f, 0.679388f, 2.88026f, -0.000131f}},
      {&Magnetic_J0_Table, 109, "JDY2", {0.175586f, 5.938148f, 0.228867f, 11.464046f, 0.583298f, 2.167554f, 0.011186f}},
      {&Magnetic_J0_Table, 110, "JDY3", {0.146536f, 12.639305f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
      {&Magnetic_J0_Table, 111, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
      {&Magnetic_J0_Table, 112, "JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}},
      {&Magnetic_J0_Table, 113, "JHO3", {0.043204f, 0.910121f, 0.279392f, 8.683387f, 0.668537f, 2.417518f, 0.008207f}},
      {&Magnetic_J0_Table, 114, "JER2", {0.037734f, 6.081446f, 0.256447f, 9.598846f, 0.679204f, 2.139296f, 0.025543f}},
      {&Magnetic_J0_Table, 115, "JER3", {0.038871f, 5.311772f, 0.259781f, 8.173226f, 0.678414f, 2.082836f, 0.022169f}},
      {&Magnetic_J0_Table, 116, "JTM2", {0.03767f, 4.455198f, 0.254184f, 9.151058f, 0.677308f, 2.021746f, 0.029718f}},
      {&Magnetic_J0_Table, 117, "JTM3", {0.028279f, 2.291633f, 0.265583f, 7.7767f, 0.67572f, 2.018924f, 0.029883f}},
      {&Magnetic_J0_Table, 118, "JYB3", {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}},
      {&Magnetic_J0_Table, 119, "JO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
  };
  for (const Row& w : rows) {
    const Magnetic_FF_Record& r = (*w.table)(w.row);
    EXPECT_EQ(r.Key.view(), w.key) << w.key << " row " << w.row;
    // Coefficients count from 1 in the record and from 0 in the expected array. Exact equality
    // works because both sides come from the same decimals rounded to float.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(r.Coefficients(i), w.c[i - 1]) << w.key << " coefficient " << i;
  }
}

TEST(MagneticFF, Searches) {
  Load_Magnetic_FF_Table();
  struct Case {
    const char* key;
    int row;
  };
  // JHO2 must give 111, the first of its two rows. "mfe3" misses because the search is
  // case-sensitive, and keys such as JSM3 and JEU2 miss because those ions have an "M" row but no
  // "J" row.
  const Case cases[] = {{"JHO2", 111}, {"MFE3", 27}, {"MCE2", 59}, {"MPR3", 97}, {"MO1 ", 98},
                        {"JO1 ", 119}, {"MXX1", 99}, {"MXX2", 100}, {"MV3 ", 11}, {"MV3", 0},
                        {"mfe3", 0},   {"JSM3", 0},  {"JEU2", 0},   {"JPR2", 0}, {"JGD2", 0},
                        {"JYB2", 0},   {"JCE3", 102}, {"JYB3", 118}};
  for (const Case& c : cases) EXPECT_EQ(j0_row(c.key), c.row) << c.key;
}

TEST(MagneticFF, FormFactorValues) {
  Load_Magnetic_FF_Table();
  EXPECT_NEAR(j0_at(Magnetic_J0_Table(27), 0.0f), 0.9997f, 1e-6f);
  // Adding 0.05f repeatedly collects rounding error, so the last s may not be exactly 1. That does
  // no harm, as both sides use the same s; equal coefficients then give equal results, and zero
  // rows give exactly 0.
  for (float s = 0.0f; s <= 1.0f; s += 0.05f) {
    EXPECT_EQ(j0_at(Magnetic_J0_Table(98), s), j0_at(Magnetic_J0_Table(119), s)) << s;
    EXPECT_EQ(j0_at(Magnetic_J0_Table(99), s), 0.0f) << s;
    EXPECT_EQ(j0_at(Magnetic_J0_Table(100), s), 0.0f) << s;
  }
  // Every published <j0> fit is close to 1 at s = 0 (normalised radial integral); the ions
  // without an installable source (zero rows) are the exception.
  for (int k = 1; k <= 97; ++k) {
    if (Magnetic_J0_Table(k).Key.view() == "MMN5") continue;
    EXPECT_NEAR(j0_at(Magnetic_J0_Table(k), 0.0f), 1.0f, 0.02f) << Magnetic_J0_Table(k).Key.view();
  }
}

TEST(MagneticFF, LoadReleaseLifecycle) {
  Release_Magnetic_FF_Table();
  // Releasing twice in a row must be harmless for all the tables.
  Release_Magnetic_FF_Table();
  EXPECT_FALSE(Magnetic_J0_Table.allocated());
  EXPECT_FALSE(Magnetic_J6_Table.allocated());
  Load_Magnetic_FF_Table();
  // This address shows later that a second load keeps the <j0> storage instead of allocating it
  // anew.
  const Magnetic_FF_Record* first = &Magnetic_J0_Table(1);
  Magnetic_J0_Table(27).Coefficients(1) = 5.0f;
  // The changes hit the first and the last of the four tables, a coefficient in one and a key in
  // the other, so a reload that stopped early or skipped the keys would be noticed.
  Magnetic_J6_Table(39).Key = "XX";
  Load_Magnetic_FF_Table();
  EXPECT_EQ(&Magnetic_J0_Table(1), first);
  EXPECT_EQ(Magnetic_J0_Table(27).Coefficients(1), 0.3972f);
  EXPECT_EQ(Magnetic_J6_Table(39).Key.view(), "PR3 ");
  EXPECT_EQ(Magnetic_J0_Table.ubound(), 119);
  EXPECT_EQ(Magnetic_J2_Table.ubound(), 97);
  EXPECT_EQ(Magnetic_J4_Table.ubound(), 97);
  EXPECT_EQ(Magnetic_J6_Table.ubound(), 39);
  // One call must free all four tables. The pointer in first is invalid from here on.
  Release_Magnetic_FF_Table();
  EXPECT_FALSE(Magnetic_J0_Table.allocated());
  EXPECT_FALSE(Magnetic_J2_Table.allocated());
  EXPECT_FALSE(Magnetic_J4_Table.allocated());
  EXPECT_FALSE(Magnetic_J6_Table.allocated());
  // Loading must also work from the fully released state, not just over existing rows.
  Load_Magnetic_FF_Table();
  EXPECT_EQ(Magnetic_J6_Table.ubound(), 39);
}
