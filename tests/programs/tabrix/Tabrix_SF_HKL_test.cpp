// The calculator's SF_HKL: absences, the shell around each requested reflection with its structure factors against
// cctbx (no anomalous terms), the 2theta column and its shift, and the messages of a missing structure.
#include "physdata/Tabrix_SF_HKL.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_physdata_support.hpp"

namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// With a wavelength the table has twelve columns. A data row puts the number of the request in
// front of them, so it splits into thirteen words: 2Theta is word 5, F-Real word 10 and F-Imag
// word 11.
const std::string Header_Wave =
    "             H   K   L   Mult      2Theta     SinTh/Lda         dspc         |Fc|         Phase          F-Real"
    "        F-Imag       |Fc|^2";
// Without a wavelength the 2Theta column is left out and everything behind it moves one word to
// the left: F-Real is word 9 and F-Imag word 10 of a row.
const std::string Header_No_Wave =
    "             H   K   L   Mult   SinTh/Lda          dspc         |Fc|         Phase          F-Real        F-Imag"
    "       |Fc|^2";

class TabrixSFHKLTest : public tabrix_test::PhysdataTest {
 protected:
  TabrixSFHKLTest() : PhysdataTest("tabrix_sf_hkl_") {}
  // Replaces the whole list of requested reflections before the calculation, so a second Run in
  // the same test does not add to the first. The result is what the calculation writes to unit 6.
  Lines Run(const std::vector<std::array<float, 3>>& hkl) {
    CD::crystal_data.sf_hkl_list = hkl;
    return Capture(6, [] { Tabrix_SF_HKL::calcul_SFAC_hkl(); });
  }
  // Splits the listing into words and keeps the table rows only. The word count alone would let
  // the header with a wavelength through, as it has twelve words too; the test for digits in the
  // first word refuses it, because it begins with H.
  static std::vector<std::vector<std::string>> Rows(const Lines& out) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : out) {
      const std::vector<std::string> w = tabrix_test::words_of(l);
      if (w.size() >= 12 && w[0].find_first_not_of("0123456789") == std::string::npos) rows.push_back(w);
    }
    return rows;
  }
  // Compares whole lines, leading blanks included, so a change of indentation in the listing makes
  // the count 0.
  static long Count(const Lines& out, const std::string& line) { return std::count(out.begin(), out.end(), line); }
};

TEST_F(TabrixSFHKLTest, TheShellOf200InNaClAgainstCctbx) {
  NaCl();
  Wave(1.5406f);
  const Lines out = Run({{2.f, 0.f, 0.f}});
  EXPECT_EQ(Count(out, "      . Structure factor calculation (X-rays)"), 1);
  EXPECT_EQ(Count(out, "       . Wavelength :    1.54060"), 1);
  EXPECT_EQ(Count(out, Header_Wave), 1);
  const auto rows = Rows(out);
  ASSERT_FALSE(rows.empty());
  const tabrix_test::Reference ref = tabrix_test::read_reference("nacl_plain");
  for (const auto& w : rows) {
    EXPECT_EQ(w[0], "1");
    // By Bragg's law 1.5406 / (2 sin 15.852) is 2.82, the spacing of the 200 planes.
    EXPECT_EQ(w[5], "31.70431");  // the requested reflection's 2theta on every row
    EXPECT_TRUE(w[1] == "2" || w[2] == "0" || w[3] == "0");
    const auto it = ref.find({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3])});
    // A reflection that the reference does not hold ends the test here, before the end iterator
    // would be dereferenced in the next line.
    ASSERT_NE(it, ref.end());
    EXPECT_TRUE(tabrix_test::same_factor(std::stod(w[10]), std::stod(w[11]), it->second)) << w[1] << w[2] << w[3];
  }
}

TEST_F(TabrixSFHKLTest, TheP21cShellsAgainstCctbxWithoutAWavelength) {
  P21c();
  const Lines out = Run({{1.f, 2.f, 3.f}, {-2.f, 1.f, 1.f}, {0.f, 4.f, 0.f}});
  EXPECT_EQ(Count(out, Header_No_Wave), 1);
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("Wavelength") != std::string::npos; }), 0);
  const auto rows = Rows(out);
  const tabrix_test::Reference ref = tabrix_test::read_reference("p21c_plain");
  std::vector<std::string> numbers;
  for (const auto& w : rows) {
    // Exactly twelve words prove that the 2Theta column is gone, and the indices 9 and 10 used
    // below depend on it.
    ASSERT_EQ(w.size(), 12u);
    numbers.push_back(w[0]);
    const auto it = ref.find({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3])});
    ASSERT_NE(it, ref.end());
    EXPECT_TRUE(tabrix_test::same_factor(std::stod(w[9]), std::stod(w[10]), it->second)) << w[1] << w[2] << w[3];
  }
  // Each of the three requests must have at least one row under its own number. The comparison
  // with the reference cannot show this, because a request without rows never enters the loop.
  for (const char* n : {"1", "2", "3"}) EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end()) << n;
}

TEST_F(TabrixSFHKLTest, AbsentReflectionsAreSaidAndTheHeaderBelongsToTheFirst) {
  Cell({4.f, 4.f, 4.f, 90.f, 90.f, 90.f});
  // Body centring extinguishes reflections with an odd h+k+l: 1 0 0 has the sum 1 and is absent, 1
  // 1 0 has the sum 2 and is listed.
  Group("I m -3 m");
  Atom("Fe1", "FE", {0.f, 0.f, 0.f}, 0.4f);
  Wave(1.5406f);
  const Lines absent = Run({{1.f, 0.f, 0.f}});
  EXPECT_EQ(Count(absent, "   Reflection (  1  0  0) is absent in the current space group !"), 1);
  EXPECT_EQ(Count(absent, Header_Wave), 0);
  const Lines later = Run({{1.f, 0.f, 0.f}, {1.f, 1.f, 0.f}});
  // The second request gets its rows but no header, since the header is written with the first
  // request only and that one was absent.
  EXPECT_EQ(Count(later, Header_Wave), 0);
  const auto rows = Rows(later);
  ASSERT_FALSE(rows.empty());
  // The number is the position in the list of requests, so the absent first reflection still uses
  // up the 1.
  EXPECT_EQ(rows.front()[0], "2");
}

TEST_F(TabrixSFHKLTest, TheShiftMovesTheAngleOnly) {
  NaCl();
  Wave(1.5406f);
  const auto plain = Rows(Run({{2.f, 0.f, 0.f}}));
  // Set between the two runs, so that they differ in nothing but the shift. The first of the three
  // values is a constant offset: 31.70431 + 0.05 gives 31.75431.
  Tabrix_Value_Requests::Test_Writes::value_requests.shift_2theta = {0.05f, 0.f, 0.f};
  const auto shifted = Rows(Run({{2.f, 0.f, 0.f}}));
  ASSERT_EQ(plain.size(), shifted.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(shifted[i][5], "31.75431");
    std::vector<std::string> a = plain[i], b = shifted[i];
    // With the angle taken out of both rows, all the other words must be equal as text, SinTh/Lda
    // and the spacing among them: the shift must not reach the values the structure factors are
    // calculated from.
    a.erase(a.begin() + 5);
    b.erase(b.begin() + 5);
    EXPECT_EQ(a, b);
  }
}

TEST_F(TabrixSFHKLTest, MissingAtomsOrGroupAreSaid) {
  Cell({4.f, 4.f, 4.f, 90.f, 90.f, 90.f});
  Group("F m -3 m");
  EXPECT_EQ(Count(Run({{2.f, 0.f, 0.f}}), "    !! No input atoms !!"), 1);
  // The group of the first half has to go, otherwise the second half would not reach the message
  // about a missing space group.
  Reset();
  Cell({4.f, 4.f, 4.f, 90.f, 90.f, 90.f});
  Atom("Fe1", "FE", {0.f, 0.f, 0.f}, 0.4f);
  const Lines out = Run({{2.f, 0.f, 0.f}});
  EXPECT_EQ(Count(out, "    !! No defined space group !!"), 1);
  EXPECT_TRUE(Rows(out).empty());
}

// A reflection whose shell holds more reflections than any list: said, no rows.
TEST_F(TabrixSFHKLTest, AShellBeyondAnyListIsSaid) {
  NaCl();
  Wave(1.5406f);
  // The number of reciprocal lattice points within a sphere grows with the cube of its radius. For
  // a cubic cell and h = 100000 it is of the order of 10 to the 15, more than a 32-bit count can
  // hold.
  const Lines out = Run({{100000.f, 0.f, 0.f}});
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) {
              // Searching backwards from position 0 makes this a test of the beginning of the
              // line; the limit printed behind the equals sign is left open.
              return l.rfind("    !! Too many reflections up to sin(theta)/lambda =", 0) == 0;
            }), 1);
  EXPECT_EQ(Count(out, "    !! The structure factors can not be calculated !!"), 1);
  EXPECT_TRUE(Rows(out).empty());
}

}  // namespace
