// Anomalous-dispersion table and anode wavelengths: rows, rows fixed by hand, searches, lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/ORVL_Chemical_Tables.hpp"

using namespace ORVL_Chemical_Tables;

namespace {

// The position of a word is its expected row number, counted from 1: "h" is row 1, "fe" row 26,
// "bk" row 97. "ze" follows directly as row 98, so inserting or moving a word shifts the
// expectation for the rows after it.
const char* const kSymbols =
    "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge as se br kr "
    "rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm sm eu gd tb dy ho er tm yb "
    "lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th pa u np pu am cm bk ze";

// A search as the readers make it: a 4-character key against the 2-character symbols, blank-padded.
int dispersion_row(std::string_view key) {
  // The key is brought to four characters first, so "fe" and "fe  " become the same key, while
  // "fe3+" keeps its charge and then matches no padded symbol.
  vx::rt::Text<4> k(key);
  for (int i = 1; i <= Dispersion_Table.ubound(); ++i)
    if (vx::rt::Text<4>(Dispersion_Table(i).Symbol.view()).view() == k.view()) return i;
  // Rows count from 1, so 0 is free to mean that no symbol matched.
  return 0;
}

bool has_three_decimals(float v) {
  // A value with three decimals lands on a whole number after scaling, apart from float rounding:
  // -14.827 gives about -14827. A fourth decimal shows up clearly, since 0.0355 gives 35.5, which
  // is 0.5 away from the nearest integer and far over the 0.02 allowed.
  float scaled = v * 1000.0f;
  return std::abs(scaled - std::nearbyint(scaled)) < 0.02f;
}

}  // namespace

TEST(Dispersion, EveryRowSymbolAndValueForm) {
  // The table is a global that the lifecycle test releases and alters, so a test that reads it
  // loads it first and does not depend on the order in which tests run.
  Load_Dispersion_Table();
  std::istringstream in(kSymbols);
  std::vector<std::string> sym;
  for (std::string t; in >> t;) sym.push_back(t);
  // The size checks are assertions because the loop below indexes both the word list and the table
  // up to 98; with fewer entries it would read past the end.
  ASSERT_EQ(sym.size(), 98u);
  ASSERT_EQ(Dispersion_Table.lbound(), 1);
  ASSERT_EQ(Dispersion_Table.ubound(), 98);
  std::set<std::string> seen;
  for (int i = 1; i <= 98; ++i) {
    const Dispersion_Record& d = Dispersion_Table(i);
    // Symbols are stored in two characters, so the expected word is padded the same way: "h" is
    // compared as "h ".
    EXPECT_EQ(d.Symbol.view(), vx::rt::Text<2>(sym[static_cast<size_t>(i - 1)]).view()) << "row " << i;
    // insert reports false in second when the symbol is already in the set, which exposes a row
    // entered twice.
    EXPECT_TRUE(seen.insert(std::string(d.Symbol.view())).second) << "row " << i;
    for (int j = 1; j <= 5; ++j) {
      EXPECT_GE(d.Fpp(j), 0.0f) << "row " << i << " column " << j;
      EXPECT_TRUE(has_three_decimals(d.Fp(j))) << "row " << i << " Fp " << j << " " << d.Fp(j);
      EXPECT_TRUE(has_three_decimals(d.Fpp(j))) << "row " << i << " Fpp " << j << " " << d.Fpp(j);
    }
  }
  EXPECT_EQ(seen.count("cf"), 0u);
}

TEST(Dispersion, FixedRowsExactly) {
  Load_Dispersion_Table();
  struct Row {
    int row;
    const char* sym;
    float fp[5], fpp[5];
  };
  // Expected values carry the same decimals as the table and the f suffix, so both sides round to
  // the same float and can be compared with exact equality. One-letter symbols are written with
  // their trailing blank because the full two-character view is compared.
  const Row rows[] = {
      {1, "h ", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {2, "he", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {3, "li", {0.002f, 0.002f, 0.001f, 0, 0}, {0.001f, 0.001f, 0, 0, 0}},
      {6, "c ", {0.035f, 0.026f, 0.017f, 0.002f, 0.000f}, {0.021f, 0.015f, 0.009f, 0.002f, 0.001f}},
      {8, "o ", {0.090f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
      {14, "si", {0.355f, 0.311f, 0.244f, 0.072f, 0.042f}, {0.693f, 0.509f, 0.330f, 0.071f, 0.043f}},
      {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {29, "cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {39, "y ", {0.006f, -0.106f, -0.386f, -2.951f, -0.406f}, {4.002f, 3.009f, 2.025f, 3.542f, 2.411f}},
      {40, "zr", {0.007f, -0.061f, -0.314f, -2.965f, -0.639f}, {4.422f, 3.329f, 2.245f, 0.560f, 2.630f}},
      {47, "ag", {-0.924f, -0.259f, -0.060f, -1.085f, -1.834f}, {8.235f, 6.271f, 4.282f, 1.101f, 0.717f}},
      {64, "gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {82, "pb", {-5.161f, -4.596f, -4.818f, -4.133f, -1.910f}, {15.595f, 12.108f, 8.505f, 10.102f, 6.930f}},
      {92, "u ", {-10.930f, -7.126f, -5.359f, -10.673f, -6.735f}, {23.121f, 18.879f, 13.409f, 9.654f, 10.637f}},
      {97, "bk", {-14.827f, -10.539f, -6.498f, -7.990f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
      {98, "ze", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const Row& w : rows) {
    const Dispersion_Record& d = Dispersion_Table(w.row);
    EXPECT_EQ(d.Symbol.view(), w.sym) << w.row;
    for (int j = 1; j <= 5; ++j) {
      // The table columns count from 1 and the plain array from 0, hence j against j - 1.
      EXPECT_EQ(d.Fp(j), w.fp[j - 1]) << "row " << w.row << " Fp " << j;
      EXPECT_EQ(d.Fpp(j), w.fpp[j - 1]) << "row " << w.row << " Fpp " << j;
    }
  }
}

TEST(Dispersion, SymbolSearches) {
  Load_Dispersion_Table();
  struct Case {
    const char* key;
    int row;
  };
  // "fe3+" must miss because this search does not strip a charge; "h" must hit row 1 through
  // padding alone, and "cf" has no row even though "bk" has one.
  const Case cases[] = {{"fe", 26}, {"fe  ", 26}, {"fe3+", 0}, {"ze", 98}, {"cf", 0}, {"h", 1}, {"bk", 97}};
  for (const Case& c : cases) EXPECT_EQ(dispersion_row(c.key), c.row) << c.key;
}

TEST(Dispersion, AnodeWavelengths) {
  struct Row {
    const char* sym;
    float k1, k2, kb;
  };
  // These symbols are upper case, unlike those of the dispersion table, and the rows follow
  // neither wavelength nor atomic number, so the order here has to mirror the table's own. The
  // values are read without a load call.
  const Row rows[] = {{"CR", 2.28988f, 2.29428f, 2.0848f},  {"FE", 1.93631f, 1.94043f, 1.7565f},
                      {"CU", 1.54059f, 1.54431f, 1.3922f},  {"MO", 0.70932f, 0.7136f, 0.63225f},
                      {"AG", 0.55942f, 0.5638f, 0.49708f},  {"CO", 1.78919f, 1.79321f, 1.62083f},
                      {"NI", 1.65805f, 1.66199f, 1.50017f}};
  // This stops the test on a different size, since the loop indexes seven expected rows and seven
  // table rows.
  ASSERT_EQ(Anode_Wavelength_Table.size(), 7);
  for (int i = 1; i <= 7; ++i) {
    const Anode_Wavelength_Record& a = Anode_Wavelength_Table(i);
    const Row& w = rows[i - 1];
    EXPECT_EQ(a.Symbol.view(), w.sym) << i;
    EXPECT_EQ(a.Kalpha1, w.k1) << i;
    EXPECT_EQ(a.Kalpha2, w.k2) << i;
    EXPECT_EQ(a.Kbeta, w.kb) << i;
  }
}

TEST(Dispersion, LoadReleaseLifecycle) {
  Release_Dispersion_Table();
  // The second call finds nothing allocated and must still be harmless.
  Release_Dispersion_Table();
  EXPECT_FALSE(Dispersion_Table.allocated());
  Load_Dispersion_Table();
  // The address of row 1 is kept to show that loading an already loaded table reuses its storage,
  // and the changed value below shows that the same call still rewrites the contents: 99.0 must go
  // back to -1.179.
  const Dispersion_Record* first = &Dispersion_Table(1);
  Dispersion_Table(26).Fp(3) = 99.0f;
  Load_Dispersion_Table();
  EXPECT_EQ(&Dispersion_Table(1), first);
  EXPECT_EQ(Dispersion_Table.ubound(), 98);
  EXPECT_EQ(Dispersion_Table(26).Fp(3), -1.179f);
  // After this release the pointer kept in first refers to freed storage and must not be used
  // again.
  Release_Dispersion_Table();
  EXPECT_FALSE(Dispersion_Table.allocated());
  Load_Dispersion_Table();
  EXPECT_EQ(Dispersion_Table.ubound(), 98);
  EXPECT_EQ(Dispersion_Table(98).Symbol.view(), "ze");
}
