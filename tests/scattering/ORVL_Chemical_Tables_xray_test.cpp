// X-ray form-factor table: rows, keys, rows fixed by hand, reader searches and reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scattering/ORVL_Chemical_Tables.hpp"

using namespace ORVL_Chemical_Tables;

namespace {

// Checks the global X-ray form-factor table, which the tests load, search by key and evaluate as a
// curve in s. All tests but the last start with Load_Xray_FF_Table, because the table is shared
// and the last one frees, overwrites and reloads it. xray_row turns a key into a 1-based row and
// f_at turns that row into a scattering factor, so the value tests are chains of these two. The
// keys below stand in row order, and element j of the split list belongs to row j + 1.
const char* const kKeys =
    "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl cl-1 ar "
    "k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe fe+2 fe+3 "
    "co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1 sr sr+2 y "
    "y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2 "
    "cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3 "
    "pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 "
    "yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 "
    "tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np "
    "np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d";

// Elements in atomic-number order, to check Z and the electron count of every row.
const char* const kElements =
    "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge as se br kr "
    "rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm sm eu gd tb dy ho er tm yb "
    "lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th pa u np pu am cm bk cf";

// Splits at any run of blanks. The compiler joins adjacent literals with nothing between them, so
// the blank that ends a literal line is what keeps "ar" and "k" two words.
std::vector<std::string> words(const char* s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// Linear search that returns 0 for no match, which is free to mean this because rows start at 1; 0
// must not be used as an index. Both sides are compared as four-character texts, so "fe" and "fe
// " find the same row, while case counts.
int xray_row(std::string_view key) {
  for (int i = 1; i <= Xray_FF_Table.ubound(); ++i)
    if (Xray_FF_Table(i).Key.view() == vx::rt::Text<4>(key).view()) return i;
  return 0;
}

// Sum of four Gaussians in s plus the constant C. At s = 0 every exponential is 1, so the result
// is the sum of the A's and C: for "h" 0.493002 + 0.322912 + 0.140191 + 0.04081 + 0.003038 =
// 0.999953, its one electron.
float f_at(const Xray_FF_Record& r, float s) {
  float f = r.C;
  for (int i = 1; i <= 4; ++i) f += r.A(i) * std::exp(-r.B(i) * s * s);
  return f;
}

}  // namespace

TEST(XrayFF, EveryRowKeyAndAtomicNumber) {
  Load_Xray_FF_Table();
  std::vector<std::string> keys = words(kKeys);
  std::vector<std::string> el = words(kElements);
  // The three size checks are assertions because the loop below indexes both the vector and the
  // table up to 214; going on with a shorter one would read past its end.
  ASSERT_EQ(keys.size(), 214u);
  ASSERT_EQ(Xray_FF_Table.lbound(), 1);
  ASSERT_EQ(Xray_FF_Table.ubound(), 214);
  std::set<std::string> seen;
  for (int i = 1; i <= 214; ++i) {
    const Xray_FF_Record& r = Xray_FF_Table(i);
    const std::string& k = keys[static_cast<size_t>(i - 1)];
    EXPECT_EQ(r.Key.view(), vx::rt::Text<4>(k).view()) << "row " << i;
    // insert gives second = false when the key is already in the set. A repeated key would hide
    // the later row from a search that stops at the first match.
    EXPECT_TRUE(seen.insert(std::string(r.Key.view())).second) << "duplicate key in row " << i;
    // Element part of the key and the charge give Z and the electron count.
    std::string sym = k.substr(0, k.find_first_of("+-"));
    int charge = 0;
    if (k.find_first_of("+-") != std::string::npos) {
      // Only the last character is read, so charges have one digit: "mo+6" gives 6 and "cl-1"
      // gives -1 after the sign is applied.
      charge = k.back() - '0';
      if (k.find('-') != std::string::npos) charge = -charge;
    }
    // "cv" and "siv" are further rows of carbon and silicon, and "ze" and "d" carry Z = 1, so all
    // four are mapped to a symbol that the element list holds.
    if (sym == "cv") sym = "c";
    if (sym == "siv") sym = "si";
    if (sym == "ze" || sym == "d") sym = "h";
    // Stays 0 for a symbol missing from the element list, which then fails the comparison with the
    // row's Z.
    int z = 0;
    for (size_t j = 0; j < el.size(); ++j)
      if (el[j] == sym) z = static_cast<int>(j) + 1;
    EXPECT_EQ(r.Z, z) << "row " << i << " " << k;
    // "ze" has only zero coefficients, so its sum is 0 and not the one electron that Z = 1 would
    // ask for.
    if (k != "ze") {
      // The value at s = 0 must be the electron count Z - charge: 26 - 3 = 23 for "fe+3" and 8 + 2
      // = 10 for "o-2". The tolerance has to admit rows such as "cf", whose 97.961 is 0.039 short
      // of 98.
      float f0 = r.A(1) + r.A(2) + r.A(3) + r.A(4) + r.C;
      EXPECT_NEAR(f0, static_cast<float>(z - charge), 0.06f) << "row " << i << " " << k;
    }
  }
}

TEST(XrayFF, FixedRowsExactly) {
  Load_Xray_FF_Table();
  // The key is written with its padding blanks because it is compared directly with the
  // four-character view, without passing through Text<4>.
  struct Row {
    int row;
    const char* key;
    int z;
    float a[4], b[4], c;
  };
  // Row 13 shows why signs matter: its A4 of -20.307 is balanced by C = 21.9412, and the five
  // terms add up to 8.9922, close to the 9 electrons of the ion.
  const Row rows[] = {
      {1, "h   ", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
      {2, "h-1 ", 1, {0.897661f, 0.565616f, 0.415815f, 0.116973f}, {53.1368f, 15.187f, 186.576f, 3.56709f}, 0.002389f},
      {10, "cv  ", 6, {2.26069f, 1.56165f, 1.05075f, 0.839259f}, {22.6907f, 0.656665f, 9.75618f, 55.5949f}, 0.286977f},
      {13, "o-1 ", 8, {4.1916f, 1.63969f, 1.52673f, -20.307f}, {12.8573f, 4.17236f, 47.0179f, -0.01404f}, 21.9412f},
      {52, "fe  ", 26, {11.7695f, 7.3573f, 3.5222f, 2.3045f}, {4.7611f, 0.3072f, 15.3535f, 76.8805f}, 1.0369f},
      {89, "mo+6", 42, {17.8871f, 11.175f, 6.57891f, 0.0f}, {1.03649f, 8.48061f, 0.058881f, 0.0f}, 0.344941f},
      {212, "o-2 ", 8, {4.758f, 3.637f, 0.0f, 0.0f}, {7.831f, 30.05f, 0.0f, 0.0f}, 1.594f},
      {213, "ze  ", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
      {214, "d   ", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
      {5, "li+1", 3, {0.6968f, 0.7888f, 0.3414f, 0.1563f}, {4.6237f, 1.9557f, 0.6316f, 10.0953f}, 0.0167f},
  };
  for (const Row& w : rows) {
    const Xray_FF_Record& r = Xray_FF_Table(w.row);
    EXPECT_EQ(r.Key.view(), w.key) << "row " << w.row;
    EXPECT_EQ(r.Z, w.z) << "row " << w.row;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(r.A(i), w.a[i - 1]) << "row " << w.row << " A" << i;
      EXPECT_EQ(r.B(i), w.b[i - 1]) << "row " << w.row << " B" << i;
    }
    EXPECT_EQ(r.C, w.c) << "row " << w.row;
  }
  EXPECT_EQ(Xray_FF_Table(34).B(1), -0.0074f);  // ca+2
  EXPECT_EQ(Xray_FF_Table(36).Key.view(), "sc+3");
  EXPECT_EQ(Xray_FF_Table(36).Z, 21);
}

TEST(XrayFF, ThreeTermIonsHoldZeroFourthTerm) {
  Load_Xray_FF_Table();
  for (const char* k : {"mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"}) {
    int row = xray_row(k);
    ASSERT_GT(row, 0) << k;
    EXPECT_EQ(Xray_FF_Table(row).A(4), 0.0f) << k;
    EXPECT_EQ(Xray_FF_Table(row).B(4), 0.0f) << k;
    // A nonzero third term shows that the row really has three Gaussians and was not left empty.
    // The zero fourth pair adds 0 * exp(0) = 0 to the curve.
    EXPECT_NE(Xray_FF_Table(row).A(3), 0.0f) << k;
  }
}

TEST(XrayFF, ReaderSearches) {
  Load_Xray_FF_Table();
  struct Case {
    const char* key;
    int row;
  };
  // Row 0 marks the keys that must not be found: the sign comes before the digit, letters are
  // lower case, and an ion without a row of its own does not fall back to the neutral atom.
  const Case cases[] = {{"li+1", 5}, {"li1+", 0}, {"LI+1", 0}, {"fe", 52},  {"fe  ", 52},
                        {"fe+4", 0}, {"ze", 213}, {"d", 214},  {"cf", 211}, {"siv", 24}};
  for (const Case& c : cases) EXPECT_EQ(xray_row(c.key), c.row) << c.key;
}

TEST(XrayFF, ScatteringFactorValues) {
  Load_Xray_FF_Table();
  struct Case {
    const char* key;
    float s, f, tol;
  };
  // Values of the stored coefficients at chosen s.
  const Case cases[] = {{"h", 0.0f, 0.99995f, 2e-5f},   {"d", 0.0f, 0.99995f, 2e-5f},
                        {"o-2", 0.0f, 9.989f, 1e-4f},   {"sc+3", 0.0f, 18.0002f, 1e-4f},
                        {"o-1", 0.0f, 8.9922f, 1e-4f},  {"fe+3", 0.0f, 23.0006f, 1e-4f},
                        {"cf", 0.0f, 97.961f, 1e-3f},   {"o", 0.25f, 4.8078f, 1e-4f},
                        {"c", 0.5f, 1.6858f, 1e-4f},    {"fe", 0.5f, 11.5057f, 1e-4f}};
  // The expected values at s = 0 can be checked by hand: "o-2" gives 4.758 + 3.637 + 1.594 =
  // 9.989.
  for (const Case& c : cases) {
    int row = xray_row(c.key);
    ASSERT_GT(row, 0) << c.key;
    EXPECT_NEAR(f_at(Xray_FF_Table(row), c.s), c.f, c.tol) << c.key << " s=" << c.s;
  }
  // Equality is exact here: row 213 adds up zeros at any s, and rows 1 and 214 run the same
  // arithmetic on the same coefficients.
  for (float s = 0.0f; s <= 1.5f; s += 0.02f) {
    EXPECT_EQ(f_at(Xray_FF_Table(213), s), 0.0f) << s;
    EXPECT_EQ(f_at(Xray_FF_Table(1), s), f_at(Xray_FF_Table(214), s)) << s;
  }
}

// Against the tabulated Hartree-Fock scattering factors of International Tables Vol. C
// (Table 6.1.1.1: Z at s = 0; at 0.5 and 1.0 as reproduced by the cctbx n-Gaussian fits of that
// table).  The four-Gaussian coefficients themselves depart from the tabulation by up to 0.017
// here (Cu at 0 and 0.5), so 0.02 is the bound that holds for the stored coefficients.
TEST(XrayFF, AgreesWithTabulatedScatteringFactors) {
  Load_Xray_FF_Table();
  struct Case {
    const char* key;
    float f0, f05, f10;
  };
  const Case cases[] = {{"c", 6.0f, 1.6845f, 1.1134f},
                        {"o", 8.0f, 2.3380f, 1.3774f},
                        {"fe", 26.0f, 11.5151f, 6.5652f},
                        {"cu", 29.0f, 13.7179f, 7.1615f},
                        {"ba", 56.0f, 29.9704f, 18.2414f}};
  // For "fe" at s = 0.5 the stored coefficients give 11.5057 against 11.5151 in the tabulation, a
  // gap of 0.0094 that fits the bound.
  for (const Case& c : cases) {
    const Xray_FF_Record& r = Xray_FF_Table(xray_row(c.key));
    EXPECT_NEAR(f_at(r, 0.0f), c.f0, 0.02f) << c.key;
    EXPECT_NEAR(f_at(r, 0.5f), c.f05, 0.02f) << c.key;
    EXPECT_NEAR(f_at(r, 1.0f), c.f10, 0.02f) << c.key;
  }
}

TEST(XrayFF, LoadReleaseLifecycle) {
  Release_Xray_FF_Table();
  EXPECT_FALSE(Xray_FF_Table.allocated());
  Release_Xray_FF_Table();  // nothing to free
  EXPECT_FALSE(Xray_FF_Table.allocated());
  Load_Xray_FF_Table();
  ASSERT_EQ(Xray_FF_Table.ubound(), 214);
  // The address is kept to show that a load over an allocated table fills the same storage, so
  // references to rows stay valid across a reload, though not across a release.
  const Xray_FF_Record* first = &Xray_FF_Table(1);
  // Spoils a number and a key of one row, so that the reload passes only if it writes the row
  // again and does not merely find the table present.
  Xray_FF_Table(52).A(1) = -1.0f;
  Xray_FF_Table(52).Key = "xx";
  Load_Xray_FF_Table();
  EXPECT_EQ(&Xray_FF_Table(1), first);  // storage reused
  EXPECT_EQ(Xray_FF_Table.ubound(), 214);
  EXPECT_EQ(Xray_FF_Table(52).A(1), 11.7695f);
  EXPECT_EQ(Xray_FF_Table(52).Key.view(), "fe  ");
  Release_Xray_FF_Table();
  EXPECT_FALSE(Xray_FF_Table.allocated());
  Load_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table.ubound(), 214);
  EXPECT_EQ(Xray_FF_Table(214).Key.view(), "d   ");
}
