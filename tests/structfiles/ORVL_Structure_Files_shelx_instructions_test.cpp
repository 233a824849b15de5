// Single SHELX instructions: what each reader takes apart, where it leaves the shared line, and its full tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace {

namespace SF = ORVL_Structure_Files;

// Copies from a vector counted from 0 into lines counted from 1. The positions and the line
// numbers in messages below are thus those of the list plus one.
SF::Text_Lines Lines(const std::vector<std::string>& v) {
  SF::Text_Lines t(static_cast<int>(v.size()));
  for (int i = 1; i <= t.size(); ++i) t(i) = v[static_cast<std::size_t>(i - 1)];
  return t;
}

TEST(Shelx_Instructions, TitleCellAndZerrInTheCalculatorsOrder) {
  // The instruction readers only ever raise the flag, so a failure left by another case must not count here.
  SF::Init_Format_Error();
  const SF::Text_Lines t = Lines({"TITL test", "CELL 0.71073 5.4 5.4 5.4 90 90 90", "ZERR 4 0.001 0.001 0.001 0 0 0",
                                  "LATT -7", "SYMM -X,1/2+Y,-Z", "SYMM X,-Y,1/2+Z", "SYMM -X,-Y,-Z", "SFAC C H N O",
                                  "UNIT 24 32 8 4", "FVAR 0.5 0.25"});
  // The position is shared by the calls that follow: a reader searches from it and moves it, so
  // the calls must keep the order of the lines. Most leave it on the last line they used, such as
  // 3 for ZERR.
  int i1 = 1;
  vx::rt::Text<20> title;
  SF::Read_SHELX_Title(t, i1, t.size(), title);
  EXPECT_EQ(title.trimmed(), "test");
  EXPECT_EQ(i1, 1);

  vx::rt::FVec<float, 6> cell{}, sigmas{};
  // Starting values that the lines do not contain, so an output left untouched would show.
  float lambda = -1.0f;
  int z = -1;
  SF::Read_SHELX_Cell(t, i1, t.size(), cell, &sigmas, &lambda, &z);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_FLOAT_EQ(cell(1), 5.4f);
  EXPECT_FLOAT_EQ(cell(6), 90.0f);
  // Z is the first number of ZERR, ahead of the six deviations; the first number of CELL is the
  // wavelength.
  EXPECT_EQ(z, 4);
  EXPECT_FLOAT_EQ(sigmas(3), 0.001f);
  EXPECT_EQ(sigmas(4), 0.0f);
  EXPECT_EQ(i1, 3);

  int lattice = 0;
  SF::Read_SHELX_Latt(t, i1, t.size(), lattice);
  EXPECT_EQ(lattice, -7);
  EXPECT_EQ(i1, 4);

  int count = -1;
  vx::rt::Vec<vx::rt::Text<40>> ops(8);
  SF::Read_SHELX_Symm(t, i1, t.size(), count, ops);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(ops(1).trimmed(), "-X,1/2+Y,-Z");
  EXPECT_EQ(ops(3).trimmed(), "-X,-Y,-Z");
  EXPECT_TRUE(ops(4).blank());
  EXPECT_EQ(i1, 8);

  vx::rt::FVec<vx::rt::Text<4>, 6> symbols{};
  // Filled with -1 so that the zeros expected from 5 to 20 can only come from the reader, which
  // has to clear what UNIT does not fill.
  vx::rt::Vec<float> units(20, -1.0f);
  SF::Read_SHELX_Content(t, i1, t.size(), count, symbols, units);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(symbols(4).trimmed(), "O");
  EXPECT_TRUE(symbols(5).blank());
  const float expected_units[4] = {24, 32, 8, 4};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(units(k), expected_units[k - 1]);
  for (int k = 5; k <= 20; ++k) EXPECT_EQ(units(k), 0.0f) << k;
  EXPECT_EQ(i1, 9);

  vx::rt::Vec<float> fv(15);
  SF::Read_SHELX_Fvar(t, i1, t.size(), count, fv);
  EXPECT_EQ(count, 2);
  EXPECT_FLOAT_EQ(fv(1), 0.5f);
  EXPECT_FLOAT_EQ(fv(2), 0.25f);
  // With an FVAR line the unused entries are 0; without one, as the next test shows, they are 1.
  for (int k = 3; k <= 15; ++k) EXPECT_EQ(fv(k), 0.0f) << k;
  EXPECT_EQ(i1, 10);
  EXPECT_FALSE(SF::Format_Error);
}

TEST(Shelx_Instructions, MissingOrMalformedInstructionsGiveTheDefaults) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Expected results: a is the first cell length, and the lattice is 1 unless a LATT line with a
    // single number is found.
    float a, lambda;
    int z, lattice;
  } cases[] = {
      {"six numbers: no wavelength", {"CELL 5.4 5.4 5.4 90 90 90"}, 0, 0, 0, 1},
      {"no ZERR", {"CELL 1.5406 3 4 5 90 90 90"}, 3, 1.5406f, 0, 1},
      {"a title holding the word cell is taken for it", {"TITL cell test", "CELL 1.0 3 4 5 90 90 90"}, 0, 0, 0, 1},
      {"LATT with two numbers", {"LATT 1 2"}, 0, 0, 0, 1},
      {"LATT -4", {"LATT -4"}, 0, 0, 0, -4},
  };
  for (const Case& c : cases) {
    const SF::Text_Lines t = Lines(c.lines);
    int i1 = 1;
    vx::rt::FVec<float, 6> cell{}, sigmas{};
    // The nines must be overwritten even when no CELL or ZERR line is usable, so a failed search
    // gives defaults and not leftovers.
    sigmas.fill(9.0f);
    float lambda = 9.0f;
    int z = 9, lattice = 9;
    SF::Read_SHELX_Cell(t, i1, t.size(), cell, &sigmas, &lambda, &z);
    EXPECT_FLOAT_EQ(cell(1), c.a) << c.what;
    EXPECT_FLOAT_EQ(lambda, c.lambda) << c.what;
    EXPECT_EQ(z, c.z) << c.what;
    EXPECT_EQ(sigmas(1), 0.0f) << c.what;
    // Back to the first line, since the cell reader may have moved the position past the LATT
    // line.
    i1 = 1;
    SF::Read_SHELX_Latt(t, i1, t.size(), lattice);
    EXPECT_EQ(lattice, c.lattice) << c.what;
  }

  const SF::Text_Lines none = Lines({"TITL nothing here", "HKLF 4"});
  int i1 = 2, count = -1;
  vx::rt::Vec<vx::rt::Text<40>> ops(4);
  SF::Read_SHELX_Symm(none, i1, none.size(), count, ops);
  EXPECT_EQ(count, 0);
  // A search that finds nothing leaves the position where it was.
  EXPECT_EQ(i1, 2);
  vx::rt::Vec<float> fv(15, 0.0f);
  SF::Read_SHELX_Fvar(none, i1, none.size(), count, fv);
  // No FVAR line counts as one free variable, and the whole table is set to 1.
  EXPECT_EQ(count, 1);
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(fv(k), 1.0f);
  vx::rt::Vec<vx::rt::Text<2>> symbols(4);
  // The unit numbers can be left out of the call; the count must drop from the 1 left above to 0.
  SF::Read_SHELX_Content(none, i1, none.size(), count, symbols);
  EXPECT_EQ(count, 0);
}

TEST(Shelx_Instructions, FullTablesFailWithAMessageAndKeepWhatFits) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {"SYMM", {"TITL t", "SYMM X,Y,Z", "SYMM -X,Y,-Z", "SYMM X,-Y,Z"}, "More than 2 SYMM lines (line 4)"},
      {"SFAC", {"SFAC C H N"}, "More than 2 SFAC symbols (line 1)"},
      {"UNIT", {"SFAC C", "UNIT 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"}, "More than 15 UNIT numbers (line 2)"},
      {"FVAR", {"FVAR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"}, "More than 15 free variables (line 1)"},
  };
  for (const Case& c : cases) {
    const SF::Text_Lines t = Lines(c.lines);
    SF::Init_Format_Error();
    int i1 = 1, count = 0;
    const std::string what = c.what;
    if (what == "SYMM") {
      // Room for two operators against three lines: the first two must be kept and the count stays
      // at the size of the table.
      vx::rt::FVec<vx::rt::Text<20>, 2> ops{};
      SF::Read_SHELX_Symm(t, i1, t.size(), count, ops);
      EXPECT_EQ(count, 2);
      EXPECT_EQ(ops(2).trimmed(), "-X,Y,-Z");
    } else if (what == "SFAC") {
      vx::rt::FVec<vx::rt::Text<2>, 2> symbols{};
      SF::Read_SHELX_Content(t, i1, t.size(), count, symbols);
      EXPECT_EQ(count, 2);
      EXPECT_EQ(symbols(2).trimmed(), "H");
    } else if (what == "UNIT") {
      vx::rt::FVec<vx::rt::Text<2>, 2> symbols{};
      vx::rt::Vec<float> units(15);
      SF::Read_SHELX_Content(t, i1, t.size(), count, symbols, units);
      // Of the 16 numbers the fifteenth still fits; the sixteenth raises the error.
      EXPECT_EQ(units(15), 15.0f);
    } else {
      vx::rt::Vec<float> fv(15);
      SF::Read_SHELX_Fvar(t, i1, t.size(), count, fv);
      EXPECT_EQ(count, 15);
      EXPECT_EQ(fv(15), 15.0f);
    }
    // Common to the four branches: keeping what fits does not make the call a success.
    ASSERT_TRUE(SF::Format_Error) << c.what;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message) << c.what;
  }
}

}  // namespace
