// The final.y readers: the wavelength of the anode, the cell, the modulation vectors with their listing, plain and
// modulated reflections, and the files the wavelength and cell readers stop on.
#include "readers/Tabrix_Final_Y.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "model/Tabrix_Settings.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"

namespace FY = Tabrix_Final_Y;
using vxtest::Lines;

namespace {

// Checks the readers of a final.y file on two stored samples and on short files written by the
// tests. The readers share one open unit and are called in file order: wavelength, cell,
// modulation vectors, then one reflection for each call. Results come back through reference
// arguments, while messages go to unit 6 and a failed wavelength or cell ends in a Stop_Request
// that the fixture turns into a code.
const std::string Data = std::string(VX_TEST_DATA_DIR) + "/tabrix/final_y/";

class TabrixFinalYTest : public vxtest::UnitListingTest {
 protected:
  TabrixFinalYTest() : UnitListingTest("tabrix_final_y_") {}
  // The shell is reset and the defaults are set again for each test, so that no state of an
  // earlier test reaches the readers.
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    if (unit_ > 0) vx::rt::close(unit_);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // Keeps the unit in unit_ for TearDown to close. It holds one unit at a time, so a test that
  // opens several files closes each one itself.
  int Open(const std::string& path) {
    unit_ = vx::rt::free_unit();
    EXPECT_TRUE(vx::rt::open(unit_, path, {.status = "old", .action = "read"}).ok()) << path;
    return unit_;
  }
  std::string Write(const std::string& text) {
    const std::string path = (dir_ / "final.y").string();
    std::ofstream(path) << text;
    return path;
  }
  // The stop code of the call (0 when it did not stop) and what it wrote.
  int Stops(const std::function<void()>& call, Lines& out) {
    // The exception is caught inside the captured call, so Capture ends normally and the lines
    // written before the stop are kept.
    int code = 0;
    out = Capture(6, [&] {
      try {
        call();
      } catch (const vx::rt::Stop_Request& s) {
        code = s.code();
      }
    });
    return code;
  }
  int unit_ = 0;
};

TEST_F(TabrixFinalYTest, ModulatedFile) {
  const int u = Open(Data + "modulated.y");
  float lambda = 0.f;
  std::array<float, 6> cell{};
  bool modulated = false;
  int count = -1;
  FY::read_final_y_wavelength(u, lambda);  // an indented SOURCE line
  EXPECT_FLOAT_EQ(lambda, 0.70932f);
  FY::read_final_y_cell(u, cell);
  EXPECT_EQ(cell, (std::array<float, 6>{10.1f, 11.2f, 12.3f, 90.f, 101.5f, 90.f}));
  // The count found here is passed on to the reflection reader below, so the vectors must be read
  // first.
  const Lines out = Capture(6, [&] { FY::read_final_y_QVEC(u, modulated, count); });
  EXPECT_TRUE(modulated);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out, (Lines{"   ", "   . Modulation vector #1   :   0.1000  0.0000  0.2500",
                        "   . Modulation vector #2   :   0.0000  0.3333  0.0000", "   "}));
  struct Reflection {
    int h, k, l, m;
    float I, sigma;
  };
  for (const Reflection& e : {Reflection{1, 0, 0, -2, 100.5f, 2.5f}, Reflection{0, 2, -1, 1, 20.f, 1.f}}) {
    // No expected index is 9, so an index the reader leaves unset shows up even where the right
    // value is 0.
    int h = 9, k = 9, l = 9, m = 9;
    float I = 0, s = 0;
    bool found = false;
    FY::read_final_y_reflection_mod(u, h, k, l, m, I, s, count, found);
    ASSERT_TRUE(found) << e.h;
    EXPECT_EQ((std::array<int, 4>{h, k, l, m}), (std::array<int, 4>{e.h, e.k, e.l, e.m}));
    EXPECT_FLOAT_EQ(I, e.I);
    EXPECT_FLOAT_EQ(s, e.sigma);
  }
  int h = 0, k = 0, l = 0, m = 0;
  float I = 0, s = 0;
  // Starts as true, so the reader has to clear it itself when no intensity follows.
  bool found = true;
  FY::read_final_y_reflection_mod(u, h, k, l, m, I, s, count, found);  // an INDEX line without intensity
  EXPECT_FALSE(found);
}

TEST_F(TabrixFinalYTest, PlainFileTakesTheLastIndexBeforeTheIntensity) {
  const int u = Open(Data + "plain.y");
  float lambda = 0.f;
  std::array<float, 6> cell{};
  // Both start values are wrong for a plain file; the reader must set them even when it finds no
  // vector. The two blank lines of the listing are written all the same.
  bool modulated = true;
  int count = -1;
  FY::read_final_y_wavelength(u, lambda);
  EXPECT_FLOAT_EQ(lambda, 1.5406f);
  FY::read_final_y_cell(u, cell);
  const Lines out = Capture(6, [&] { FY::read_final_y_QVEC(u, modulated, count); });
  EXPECT_FALSE(modulated);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(out, (Lines{"   ", "   "}));
  int h = 0, k = 0, l = 0;
  float I = 0, s = 0;
  bool found = false;
  FY::read_final_y_reflection(u, h, k, l, I, s, found);
  ASSERT_TRUE(found);
  EXPECT_EQ((std::array<int, 3>{h, k, l}), (std::array<int, 3>{2, 2, 0}));
  EXPECT_FLOAT_EQ(I, 55.25f);
  EXPECT_FLOAT_EQ(s, 0.75f);
  // found is still true from the call before, so false here shows that the end of the reflections
  // is reported.
  FY::read_final_y_reflection(u, h, k, l, I, s, found);
  EXPECT_FALSE(found);
}

TEST_F(TabrixFinalYTest, AttributeStep) {
  // A successful call takes the attribute off the front of the text together with the blanks
  // behind it, so repeated calls step through a tag.
  std::string t = "A=\"10.1\" B=\"11.2\"  C=\"x\" AB=\"3\"";
  float v = 0.f;
  EXPECT_TRUE(FY::read_final_y_attribute("A", v, t));
  EXPECT_FLOAT_EQ(v, 10.1f);
  EXPECT_EQ(t, "B=\"11.2\"  C=\"x\" AB=\"3\"");
  EXPECT_TRUE(FY::read_final_y_attribute("B", v, t));
  EXPECT_FLOAT_EQ(v, 11.2f);
  EXPECT_FALSE(FY::read_final_y_attribute("C", v, t));  // not a number: the value stays
  EXPECT_FLOAT_EQ(v, 11.2f);
  EXPECT_FALSE(FY::read_final_y_attribute("B", v, t));  // AB is no B
}

// Files the wavelength and the cell readers cannot use end the program with their message.
TEST_F(TabrixFinalYTest, MissingSourceOrCellStopsTheProgram) {
  struct Case {
    std::string text, message;
    // Tells whether the cell reader runs after the wavelength reader; the first two cases already
    // stop on the wavelength.
    bool cell;
  };
  const std::string source = "<SOURCE TYPE=\"XRAY\" TARGET=\"MO\" />\n";
  // A missing tag and an incomplete one give different messages. The indented DIMENSIONS line
  // counts as missing, although an indented SOURCE line is accepted, and the line of 300
  // characters must end in the ordinary message as well.
  for (const Case& c : {
           Case{"<CELL>\n", "   ... No wavelength  in the final.y file !!", false},
           Case{"<SOURCE TYPE=\"XRAY\" TARGET=\"W\" />\n", "   ... No available wavelength  in the final.y file !!", false},
           Case{source + "  <DIMENSIONS TYPE=\"standard\" A=\"1\" B=\"1\" C=\"1\" ALPHA=\"90\" BETA=\"90\" GAMMA=\"90\" />\n",
                "   ... No cell parameters in the final.y file !!", true},
           Case{source + "<DIMENSIONS TYPE=\"standard\" A=\"1\" B=\"1\" />\n", "   ... Problem reading final.y file !!", true},
           Case{source + std::string(300, '<') + "\n", "   ... No cell parameters in the final.y file !!", true},
       }) {
    const int u = Open(Write(c.text));
    Lines out;
    const int code = Stops(
        [&] {
          float lambda = 0.f;
          std::array<float, 6> cell{};
          FY::read_final_y_wavelength(u, lambda);
          if (c.cell) FY::read_final_y_cell(u, cell);
        },
        out);
    // Every case rewrites the same final.y, so the unit is closed before the next round. Setting
    // unit_ to 0 keeps TearDown from closing it a second time.
    vx::rt::close(u);
    unit_ = 0;
    EXPECT_EQ(code, 1) << c.message;
    EXPECT_EQ(out, (Lines{"   ", c.message, "   "})) << c.message;
  }
}

}  // namespace
