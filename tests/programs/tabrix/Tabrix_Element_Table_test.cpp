// The calculator's element-data table swept whole: coverage and sentinels row by row, the printed values, the
// lookups and the refills.
#include "tables/Tabrix_Element_Table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace ET = Tabrix_Element_Table;

namespace {

// Checks the element-data table after a complete fill: which rows hold data, the stored texts and
// numbers, the lookup by symbol, and the behaviour of repeated fills. The four use_ calls each
// fill one group of fields and then set its flag, so a filled group is left alone until the flags
// are cleared; that is why the flags are reset first here. Tests read through row() and write
// through Test_Writes to plant values that a fill must replace or keep. Snapshots from contents()
// let two states of the whole table be compared at once.
void fill_all() {
  ET::reset_fill_flags();
  ET::use_element_names();
  ET::use_element_properties();
  ET::use_neutron_data();
  ET::use_xray_data();
}

const ET::Element_Data_Record& row(int i) { return ET::element_data_table(i); }

// Every field a fill writes, as one comparable text (the working fields are left out: no fill touches them).
std::string contents() {
  // Numbers go in as raw bytes, so two snapshots are equal only if every float matches bit for
  // bit. sigma_abs and tics_anode are not included, and a test has to check them separately.
  std::string s;
  for (int i = 1; i <= ET::Element_Rows; ++i) {
    const auto& r = row(i);
    s.append(r.symbol.view()).append(r.name.view()).append(r.configuration.view());
    // Copying the scalars into a vector puts them side by side, so one append takes them all and
    // no padding bytes of the record get into the snapshot.
    const std::vector<float> v = {r.weight, r.bcoh, r.sedinc, r.sea, r.density, r.radius};
    s.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
    s.append(reinterpret_cast<const char*>(r.mac.data()), sizeof(float) * ET::Xray_Lines);
    s.append(reinterpret_cast<const char*>(r.tics.data()), sizeof(float) * ET::Xray_Lines);
    s.append(reinterpret_cast<const char*>(&r.Z), sizeof(int));
  }
  return s;
}

TEST(TabrixElementTable, TheCoverageAndTheSentinelsRowByRow) {
  fill_all();
  // Rows inside the neutron range that have neither a scattering length nor an absorption value.
  const std::set<int> neutron_zero = {84, 85, 86, 87, 89};
  // Rows whose sedinc must be 0 although some have the other neutron values, such as 8 with bcoh
  // 0.5803. The check works one way: a row outside this set is not required to have a non-zero
  // sedinc.
  const std::set<int> sedinc_zero = {2, 8, 51, 54, 58, 64, 77, 88, 90, 94, 96};
  for (int i = 1; i <= ET::Element_Rows; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const auto& r = row(i);
    // Symbols and weights cover rows 1 to 103 and deuterium in row 201. Everything between must be
    // blank or zero.
    const bool element = i <= 103 || i == 201;
    EXPECT_EQ(r.symbol.blank(), !element);
    // The row number equals Z up to 103, but not for deuterium: row 201 holds Z = 1. Code that
    // needs the atomic number has to read the field, not the index.
    EXPECT_EQ(r.Z, i <= 103 ? i : (i == 201 ? 1 : 0));
    EXPECT_EQ(r.weight > 0.f, element);
    // Names and configurations reach further than symbols, so rows 104 to 110 have a name but a
    // blank symbol and Z = 0.
    const bool named = i <= 110 || i == 201;
    EXPECT_EQ(r.name.blank(), !named);
    EXPECT_EQ(r.configuration.blank(), !named);
    // bcoh is compared with zero rather than tested for being positive, since scattering lengths
    // can be negative, as for hydrogen with -0.3739.
    const bool neutron = (i <= 96 || i == 201) && !neutron_zero.contains(i);
    EXPECT_EQ(r.bcoh != 0.f, neutron);
    EXPECT_EQ(r.sea != 0.f, neutron);
    if (!neutron || sedinc_zero.contains(i)) {
      EXPECT_EQ(r.sedinc, 0.f);
    }
    // Absent X-ray values are marked with -1, whereas the other groups use 0. A reader that tests
    // only for zero would take the marker for data.
    const bool xray = i <= 98 || i == 201;
    for (int k = 1; k <= ET::Xray_Lines; ++k) {
      EXPECT_EQ(r.mac(k) > 0.f, xray) << k;
      EXPECT_EQ(r.tics(k) > 0.f, xray) << k;
      if (!xray) {
        EXPECT_EQ(r.mac(k), -1.f) << k;
        EXPECT_EQ(r.tics(k), -1.f) << k;
      }
    }
    // Deuterium has no density of its own: row 201 lies outside this range and must hold 0 or
    // less.
    EXPECT_EQ(r.density > 0.f, i <= 96 && i != 85 && i != 87);
    // Radii: the rows without a value in this build hold 0 (readers say so); none is negative.
    EXPECT_GE(r.radius, 0.f);
    // The one-way check again: these rows must be 0, and a row outside the condition may be 0 too.
    if (i > 95 || i == 85) {
      EXPECT_EQ(r.radius, 0.f);
    }
  }
  // Deuterium carries the X-ray values of hydrogen line by line, while its neutron values and
  // weight differ.
  for (int k = 1; k <= ET::Xray_Lines; ++k) {
    EXPECT_EQ(row(201).mac(k), row(1).mac(k)) << k;
    EXPECT_EQ(row(201).tics(k), row(1).tics(k)) << k;
  }
}

TEST(TabrixElementTable, TheTextsAsStored) {
  fill_all();
  struct Case {
    int row;
    const char *symbol, *name, *configuration;
  };
  // Spellings are compared exactly as the table holds them, French and English names side by side.
  // The rows sit at the edges of the ranges: 103 and 104 for symbols, 110 and 111 for names, 200
  // and 201 around deuterium.
  const std::vector<Case> cases = {
      {1, "H", "Hydrogene", "1s1"},
      {2, "HE", "Helium", "1s2"},
      {17, "CL", "Chlore", "[Ne] 3s2 3p5"},
      {26, "FE", "Fer", "[Ar] 3d6 4s2"},
      {69, "TM", "Thullium", "[Xe] 4f13 5d0 6s2"},
      {74, "W", "Tungtene", "[Xe] 4f14 5d4 6s2"},
      {89, "AC", "Actinum", "[Rn] 6d2 7s1"},
      {101, "MD", "Mendelevium", "[Rn] 5f13 + 6d0 7s2"},
      {103, "LW", "Lawrencium", "[Rn] 5f14 + 6d1 7s2"},
      {104, "", "Rutherfordium", "[Rn] 5f14 + 6d2 7s2"},
      {109, "", "Meitneriume", "[Rn] 5f14 + 6d7 7s2 ?"},
      {110, "", "Ununnilium", "[Rn] 5f14 + 6d8 7s2 ?"},
      {111, "", "", ""},
      {200, "", "", ""},
      {201, "D", "Deuterium", "1s1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    // The expected text goes through the same fixed-length type as the field, so both sides are
    // padded alike and the comparison does not depend on trailing blanks.
    EXPECT_EQ(row(c.row).symbol.str(), vx::rt::Text<4>(c.symbol).str());
    EXPECT_EQ(row(c.row).name.str(), vx::rt::Text<13>(c.name).str());
    EXPECT_EQ(row(c.row).configuration.str(), vx::rt::Text<22>(c.configuration).str());
  }
  // Rutherfordium has exactly 13 letters and fills the name field; a shorter field would lose its
  // end.
  EXPECT_EQ(row(104).name.len_trim(), 13);
  // Symbols are stored without small letters, while the lookups further down accept keys in either
  // case.
  for (int i = 1; i <= ET::Element_Rows; ++i) {
    const std::string s = row(i).symbol.str();
    for (char ch : s) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << "row " << i << " " << s;
  }
  for (int i = 104; i <= 110; ++i) {
    EXPECT_EQ(row(i).Z, 0) << i;
    EXPECT_EQ(row(i).weight, 0.f) << i;
  }
}

TEST(TabrixElementTable, EveryPrintedValue) {
  fill_all();
  struct Neutron {
    int row;
    float bcoh, sedinc, sea;
  };
  // Exact comparison works because the values are given here as float literals with the digits the
  // table is expected to hold. Rows 8, 64, 94 and 96 also confirm the zero sedinc next to real
  // bcoh and sea values.
  const std::vector<Neutron> neutron = {
      {1, -0.3739f, 80.26f, 0.3326f}, {201, 0.6671f, 2.05f, 0.00052f}, {5, 0.53f, 1.7f, 767.f},
      {6, 0.6646f, 0.001f, 0.0035f},  {8, 0.5803f, 0.f, 0.00019f},      {23, -0.03824f, 5.08f, 5.08f},
      {26, 0.945f, 0.4f, 2.56f},      {48, 0.487f, 3.46f, 2520.f},      {62, 0.08f, 39.f, 5922.f},
      {64, 0.65f, 0.f, 49700.f},      {92, 0.8417f, 0.005f, 7.57f},     {94, 1.41f, 0.f, 558.f},
      {95, 0.83f, 0.3f, 75.3f},       {96, 0.95f, 0.f, 16.2f}};
  for (const Neutron& n : neutron) {
    EXPECT_EQ(row(n.row).bcoh, n.bcoh) << n.row;
    EXPECT_EQ(row(n.row).sedinc, n.sedinc) << n.row;
    EXPECT_EQ(row(n.row).sea, n.sea) << n.row;
  }
  struct Xray {
    int row;
    std::array<float, 7> mac, tics;
  };
  const std::vector<Xray> xray = {
      {1, {0.367f, 0.373f, 0.391f, 0.394f, 0.397f, 0.4f, 0.412f}, {0.614f, 0.624f, 0.655f, 0.659f, 0.664f, 0.67f, 0.689f}},
      {201, {0.367f, 0.373f, 0.391f, 0.394f, 0.397f, 0.4f, 0.412f},
       {0.614f, 0.624f, 0.655f, 0.659f, 0.664f, 0.67f, 0.689f}},
      {26, {19.4f, 37.6f, 302.f, 362.f, 57.2f, 71.f, 113.f}, {1800.f, 3490.f, 28000.f, 33500.f, 5310.f, 6590.f, 10400.f}},
      {82, {66.6f, 122.f, 235.f, 283.f, 343.f, 420.f, 643.f},
       {22900.f, 41900.f, 79800.f, 96400.f, 117000.f, 148000.f, 222000.f}}};
  for (const Xray& x : xray) {
    for (int k = 1; k <= 7; ++k) {
      // The table counts its lines from 1 and the expected arrays from 0.
      EXPECT_EQ(row(x.row).mac(k), x.mac[static_cast<std::size_t>(k - 1)]) << x.row << " line " << k;
      EXPECT_EQ(row(x.row).tics(k), x.tics[static_cast<std::size_t>(k - 1)]) << x.row << " line " << k;
    }
  }
  const std::vector<std::pair<int, float>> weights = {
      {1, 1.0079f},  {2, 4.0026f},  {3, 6.941f},   {6, 12.011f},  {8, 15.9994f}, {18, 39.9484f}, {26, 55.847f},
      {28, 58.7f},   {29, 63.546f}, {43, 98.f},    {61, 145.f},   {84, 209.f},   {85, 210.f},    {86, 222.f},
      {87, 223.f},   {88, 226.f},   {89, 227.0278f}, {92, 238.029f}, {94, 244.f}, {95, 243.f},   {96, 247.f},
      {97, 247.f},   {98, 251.f},   {99, 252.f},   {100, 257.f},  {101, 258.f},  {102, 259.f},   {103, 260.f},
      {201, 2.0158f}};
  for (const auto& [r, w] : weights) EXPECT_EQ(row(r).weight, w) << r;
  const std::vector<std::pair<int, float>> densities = {{1, 0.0899f}, {2, 0.1787f}, {3, 0.53f},  {6, 2.62f},
                                                        {7, 1.251f},  {8, 1.429f},  {26, 7.86f}, {76, 22.4f},
                                                        {77, 22.5f},  {92, 18.9f},  {96, 13.511f}};
  for (const auto& [r, d] : densities) EXPECT_EQ(row(r).density, d) << r;
  const std::vector<std::pair<int, float>> radii = {{1, 0.78f},  {2, 1.28f},  {3, 1.52f},  {6, 0.65f}, {7, 0.71f},
                                                    {8, 0.47f},  {11, 1.54f}, {19, 2.27f}, {26, 1.24f}, {55, 2.65f},
                                                    {87, 2.7f},  {92, 1.39f}, {95, 1.84f}};
  for (const auto& [r, d] : radii) EXPECT_EQ(row(r).radius, d) << r;
  // The X-ray cross section per atom follows from the attenuation and the weight, to three digits (the printed
  // Fe and Pb rows round their own way).
  for (int i = 1; i <= 98; ++i) {
    // These two rows do not follow the relation to the tolerance used here; their values are
    // checked one by one above.
    if (i == 26 || i == 82) continue;
    for (int k = 1; k <= 7; ++k) {
      const double expected = static_cast<double>(row(i).mac(k)) * static_cast<double>(row(i).weight) / 0.6022;
      // The tolerance is relative, 0.6 %. Rounding to three digits can shift a value just above
      // 1.00 by 0.5 %, so a much tighter limit would reject correct rows.
      EXPECT_NEAR(row(i).tics(k), expected, 0.006 * expected) << i << " line " << k;
    }
  }
}

TEST(TabrixElementTable, LookupsBySymbol) {
  fill_all();
  // Case and surrounding blanks do not matter, and 0 means not found. "Lr" fails because row 103
  // is stored as LW, and "Rf" because row 104 has no symbol. A blank key must give 0 as well and
  // not match one of the rows with a blank symbol. "FeX" and "Na+" show that a key is neither cut
  // to a prefix nor stripped of its charge.
  const std::vector<std::pair<std::string, int>> cases = {
      {"fe", 26}, {"Fe", 26}, {"FE", 26},  {"  Fe", 26}, {"cl", 17}, {"D", 201},  {"d", 201}, {"H", 1},
      {"lw", 103}, {"Lr", 0}, {"Rf", 0},   {"Xx", 0},    {"", 0},    {"    ", 0}, {"Fe   ", 26}, {"FeX", 0},
      {"Na+", 0}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(ET::find_element_row(key), expected) << "'" << key << "'";
}

TEST(TabrixElementTable, RefillsGiveTheSameContentsInAnyOrder) {
  fill_all();
  const std::string reference = contents();
  // Working fields are the readers' and survive the fills.
  Tabrix_Element_Table::Test_Writes::element_data_table(26).sigma_abs = 7.f;
  Tabrix_Element_Table::Test_Writes::element_data_table(26).tics_anode = 3.f;
  using Fill = void (*)();
  // The fill routines are called directly here, not through the use_ calls that look at the flags.
  std::array<Fill, 4> fills = {ET::set_element_names_table, ET::set_electronic_configuration_table,
                               ET::set_neutron_scattering_table, ET::set_X_ray_absorption_table};
  // next_permutation reaches all 24 orders only when it starts from the ascending one; after the
  // last it returns false and ends the loop.
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    for (int k : order) fills[static_cast<std::size_t>(k)]();
    // The order is printed with a failure, so the sequence of fills that broke the contents can be
    // repeated.
    ASSERT_EQ(contents(), reference) << order[0] << order[1] << order[2] << order[3];
  } while (std::next_permutation(order.begin(), order.end()));
  for (Fill f : fills) f();
  EXPECT_EQ(contents(), reference);
  // These two fields lie outside the snapshot, so they need checks of their own after the 25
  // rounds of fills.
  EXPECT_EQ(row(26).sigma_abs, 7.f);
  EXPECT_EQ(row(26).tics_anode, 3.f);
}

TEST(TabrixElementTable, TheDefaultsClearTheFlagsAndTheReadersRefill) {
  fill_all();
  const std::string reference = contents();
  // Resetting the defaults clears the four flags but no data, so the next use_ call of a group
  // fills it again.
  Tabrix_Start_Values::set_global_defaults();
  EXPECT_FALSE(ET::element_names_filled);
  EXPECT_FALSE(ET::element_properties_filled);
  EXPECT_FALSE(ET::neutron_data_filled);
  EXPECT_FALSE(ET::xray_data_filled);
  EXPECT_EQ(contents(), reference);  // the contents stay
  // A reader of one group fills only that group.
  Tabrix_Element_Table::Test_Writes::element_data_table(1).bcoh = 9.f;
  // Two wrong values in different groups: bcoh belongs to the neutron data, weight to the element
  // properties. The neutron fill must correct the first and leave the second at 9.
  Tabrix_Element_Table::Test_Writes::element_data_table(1).weight = 9.f;
  ET::use_neutron_data();
  EXPECT_TRUE(ET::neutron_data_filled);
  EXPECT_FALSE(ET::element_properties_filled);
  EXPECT_EQ(row(1).bcoh, -0.3739f);
  EXPECT_EQ(row(1).weight, 9.f);
  ET::use_element_properties();
  EXPECT_EQ(row(1).weight, 1.0079f);
  // A filled group is not filled again until the next reset.
  Tabrix_Element_Table::Test_Writes::element_data_table(1).weight = 9.f;
  ET::use_element_properties();
  // The planted 9 survives because the flag is already set and the call returns without a fill.
  EXPECT_EQ(row(1).weight, 9.f);
  // fill_all clears the flags first, so here the planted weight is replaced and the contents match
  // the reference again.
  fill_all();
  EXPECT_EQ(contents(), reference);
}

}  // namespace
