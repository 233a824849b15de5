// The viewer's input file and its side files: the generated cases with their expected values, what a refused file
// leaves of the one before, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "recivue_test_support.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/text.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace RP = RCVU_PROC;
namespace RU = ORVL_Reflection_Utilities;
namespace SG = ORVL_SXtal_Geometry;
namespace T = vx::kit::test;
using recivue_test::floats;

// One block of expected.txt: the stem of the .qvl file to read and its key/value pairs. They stay
// in a vector, not a map, so they are checked in file order and a key may come twice.
struct Input_Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> expect;
};

// Splits each line at its first blank, so `Ref1 1 0 0 7.5 0.5` becomes key `Ref1` with value `1 0
// 0 7.5 0.5`. A `case` line must precede the first expectation, because `cases.back()` needs an
// element. A file that cannot be opened gives an empty vector, which the calling test catches by
// its minimum count.
std::vector<Input_Case> input_cases() {
  std::vector<Input_Case> cases;
  std::ifstream in(recivue_test::inputs_dir() + "/expected.txt");
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    // A key standing alone gets an empty value, which is how a blank title can be expected. An
    // empty line inside a case is no separator: it becomes an empty key, which `check` reports as
    // a failure.
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key == "case")
      cases.push_back({value, {}});
    else if (key != "end")
      cases.back().expect.emplace_back(key, value);
  }
  return cases;
}

// Reads the input file of the folder of fixtures, the console kept out of the test's output.
void read_input(std::string_view name) {
  // Input_File gets a bare name, so `here` has to live until the read is over.
  recivue_test::Working_Folder here(recivue_test::inputs_dir());
  PT::D().Input_File = name;
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
}

// The tolerance is absolute up to 1 and relative above it: 1e-5 for a wanted 0.2, about 0.0049 for
// 488.5. The size assertion comes first because the loop indexes `got` by the length of `w`; when
// it fails it leaves this helper only, and the caller goes on.
void expect_floats(std::string_view key, const std::vector<float>& got, std::string_view want) {
  const std::vector<float> w = floats(want);
  ASSERT_EQ(got.size(), w.size()) << key;
  for (std::size_t i = 0; i < w.size(); ++i)
    EXPECT_NEAR(got[i], w[i], 1e-5f * std::max(1.0f, std::fabs(w[i]))) << key << " value " << i + 1;
}

// Values in the order of a `Ref` line: the three indices, Fo, SFo. `j` counts from 1 and is not
// tested here; `check` compares it with NRef beforehand.
std::vector<float> reflection_of(int j) {
  const RU::Reflection_Record& r = PT::D().Ref_Obs.Ref(j);
  return {float(r.H(1)), float(r.H(2)), float(r.H(3)), r.Fo, r.SFo};
}

// The value the state holds for one key of the expectations.
void check(const std::string& key, const std::string& want) {
  // Names the key in failures raised inside the helpers too, where the failing line alone would
  // not tell which expectation it was.
  SCOPED_TRACE(key);
  const auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
  // The record number is the last digit of the key: `Cell3` gives 3, `NCells` and `S2_Of` give 0.
  // One digit only is taken, so `Ref12` would mean record 2; expectations can address records 1 to
  // 9.
  const int j = key.size() > 1 && std::isdigit(static_cast<unsigned char>(key.back())) ? key.back() - '0' : 0;
  if (key == "Input_Error") EXPECT_EQ(flag(PT::D().Input_Error), want);
  else if (key == "Message") {
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(T::last_box().text)), want);
    EXPECT_EQ(T::last_box().title, "Error Message");
  } else if (key == "Title") EXPECT_EQ(PT::D().Title.trimmed(), want);
  else if (key == "NCells") EXPECT_EQ(std::to_string(PT::D().NCells), want);
  else if (key == "Dmin") expect_floats(key, {PT::D().Dmin}, want);
  else if (key == "XYZ_Lim") {
    // One number is expected for a symmetric box. The lower limit is negated so both ends compare
    // with it: limits of -1.5 and 1.5 against `1.5` become {1.5, 1.5} against `1.5 1.5`.
    for (int i = 1; i <= 3; ++i) expect_floats(key, {-PT::D().XYZ_Lim(i, 1), PT::D().XYZ_Lim(i, 2)}, want + " " + want);
  } else if (key == "Lambda") expect_floats(key, {PT::D().Lambda}, want);
  else if (key == "Geometry") EXPECT_EQ(std::to_string(PT::D().Geometry), want);
  else if (key == "Det_Dist") expect_floats(key, {PT::D().Det_Dist}, want);
  else if (key == "Radiation") EXPECT_EQ(PT::D().Radiation.trimmed(), want);
  else if (key == "Rad_Code") EXPECT_EQ(RP::detail::Radiation_Code(), want);
  else if (key == "Cell2" || key == "Cell3") {
    // For these two keys `j` is 2 or 3, the index into Cells.
    const auto& c = PT::D().Cells(j);
    expect_floats(key, {c.Lengths(1), c.Lengths(2), c.Lengths(3), c.Angles(1), c.Angles(2), c.Angles(3)}, want);
    EXPECT_GT(c.Volume, 0.0f);
  } else if (key == "Laue") EXPECT_EQ(PT::D().Laue.trimmed(), want);
  else if (key == "Hkl_File") EXPECT_EQ(PT::D().Hkl_File.trimmed(), want);
  else if (key == "Ref_File") EXPECT_EQ(PT::D().Ref_File.trimmed(), want);
  else if (key == "Detector_Name") EXPECT_EQ(PT::D().Detector_Name.trimmed(), want);
  else if (key == "Detector_Set") EXPECT_EQ(flag(SG::Detector_Set), want);
  else if (key == "Pixels")
    expect_floats(key, {float(SG::Detector_Settings.pixels_h), float(SG::Detector_Settings.pixels_v)}, want);
  else if (key == "Pitches") expect_floats(key, {SG::Detector_Settings.pitch_h, SG::Detector_Settings.pitch_v}, want);
  else if (key == "Distance") expect_floats(key, {SG::Detector_Settings.det_distance}, want);
  else if (key == "Shape") EXPECT_EQ(std::to_string(SG::Detector_Settings.det_shape), want);
  else if (key == "NRef") EXPECT_EQ(std::to_string(PT::D().Ref_Obs.NRef), want);
  else if (key.rfind("Ref", 0) == 0 && j > 0) {
    // `Ref_File` also starts with `Ref`, but it has its own branch above and ends in no digit, so
    // it does not get here. The assertion returns before a record past the end is touched.
    ASSERT_GE(PT::D().Ref_Obs.NRef, j);
    expect_floats(key, reflection_of(j), want);
  } else if (key.rfind("Fc", 0) == 0) expect_floats(key, {PT::D().Ref_Obs.Ref(j).Fc}, want);
  else if (key == "S2_Of") {
    // The wanted value is the index triple of the second reflection, not its S. The expected S is
    // worked out here from those indices and the first cell.
    const std::vector<float> h = floats(want);
    const vx::rt::V3<int> hkl{int(h[0]), int(h[1]), int(h[2])};
    EXPECT_GT(PT::D().Ref_Obs.Ref(2).S, 0.0f);
    EXPECT_FLOAT_EQ(PT::D().Ref_Obs.Ref(2).S, RU::Sin_Theta_Over_Lambda(hkl, PT::D().Cells(1)));
  } else if (key == "Generated") {
    // The list is the box of every allowed reflection within the limit, with calculated moduli.
    RU::Reflection_List box;
    int n = 0;
    RU::Reflections_In_Box(PT::D().Cells(1), PT::D().SpG, 0.0001f, 1.0f / PT::D().Dmin, n, box);
    // Without this floor, two empty lists would agree and the count comparison below would prove
    // nothing.
    ASSERT_GT(n, 10);
    EXPECT_EQ(PT::D().Ref_Obs.NRef, n);
    // The largest modulus is tested, since a single reflection may rightly have a small one; all
    // zeros would mean that nothing was calculated.
    float largest = 0.0f;
    for (int i = 1; i <= PT::D().Ref_Obs.NRef; ++i) largest = std::max(largest, PT::D().Ref_Obs.Ref(i).Fc);
    EXPECT_GT(largest, 1.0f);
    EXPECT_EQ(PT::D().Ref_Obs.Ref(1).Fo, 0.0f);
  } else if (key == "N_Ref_Points") EXPECT_EQ(std::to_string(PT::D().N_Ref_Points), want);
  else if (key == "NData") EXPECT_EQ(std::to_string(PT::D().NData), want);
  else if (key.rfind("Spot", 0) == 0) {
    ASSERT_GE(PT::D().N_Ref_Points, j);
    // Spot indices are compared as floats, without the conversion from integers that reflections
    // need.
    const P::Spot_Record& s = PT::D().Ref_Points(j);
    expect_floats(key, {s.H(1), s.H(2), s.H(3), s.Intensity}, want);
  } else if (key.rfind("Ang", 0) == 0 && j > 0) {
    ASSERT_GE(PT::D().N_Ang_Data, j);
    expect_floats(key, {PT::D().Ang_Data(j).Slot(1), PT::D().Ang_Data(j).Slot(2), PT::D().Ang_Data(j).Slot(3)}, want);
  } else if (key.rfind("Slots", 0) == 0) {
    // `Slots` compares all ten slots of a record, where `Ang` looks at the first three.
    ASSERT_GE(PT::D().N_Ang_Data, j);
    std::vector<float> all;
    for (int s = 1; s <= 10; ++s) all.push_back(PT::D().Ang_Data(j).Slot(s));
    expect_floats(key, all, want);
  } else if (key == "Ang_Loaded") EXPECT_EQ(flag(PT::D().Ang_Loaded), want);
  else if (key == "ED_Loaded") EXPECT_EQ(flag(PT::D().ED_Loaded), want);
  else FAIL() << "no check for the key " << key;
}

TEST(RecivueInputFile, EveryGeneratedCaseGivesWhatItsGeneratorWrote) {
  const std::vector<Input_Case> cases = input_cases();
  // Guards against a missing or shortened expected.txt, with which the loop would pass while
  // checking little or nothing.
  ASSERT_GE(cases.size(), 30u);
  for (const Input_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh state, so a value left by the case before cannot satisfy an
    // expectation.
    recivue_test::fresh_state();
    read_input(c.name + ".qvl");
    bool refused = false;
    for (const auto& [key, value] : c.expect) {
      // A case that does not list Input_Error counts as a successful read, and any box left by it
      // then fails the count below.
      if (key == "Input_Error") refused = value == "T";
      check(key, value);
    }
    // A read that succeeds shows no box; a refused one shows its one box.
    EXPECT_EQ(T::unanswered(), refused ? 1 : 0);
  }
}

TEST(RecivueInputFile, TheBannerOpensEveryReadAndABlankNameFailsWithoutABox) {
  recivue_test::fresh_state();
  const std::string console = recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  const std::string dashes(49, '-');
  // The whole console text is compared, so a blank name may print nothing beyond the banner.
  EXPECT_EQ(console, "\n" + dashes + "\n-----  Output screen of the program Recivue  -----\n" + dashes + "\n\n");
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(T::unanswered(), 0);
}

// The reads build on one another: fresh_state is called once, and each later file meets what the
// earlier ones left. Reordering or removing a read changes what the following expectations mean.
TEST(RecivueInputFile, AFailingReadKeepsWhatTheFileBeforeSetBeyondItsStep) {
  recivue_test::fresh_state();
  read_input("every_keyword.qvl");
  ASSERT_FALSE(PT::D().Input_Error);
  // WAVE fails after the limits: this file's title and limits, the earlier distance and geometry.
  read_input("wave_two_numbers.qvl");
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().Title.trimmed(), "");
  EXPECT_FLOAT_EQ(PT::D().Dmin, 1.0f);
  EXPECT_FLOAT_EQ(PT::D().XYZ_Lim(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(PT::D().Det_Dist, 488.5f);
  EXPECT_EQ(PT::D().Geometry, 3);
  // A refused angle file leaves the earlier records and their count; a spot file without spots the earlier spots.
  read_input("every_keyword.qvl");
  read_input("angles_no_difgeom.qvl");
  ASSERT_EQ(PT::D().N_Ang_Data, 2);
  EXPECT_FLOAT_EQ(PT::D().Ang_Data(2).Slot(1), 21.0f);
  read_input("spots_none_valid.qvl");
  // NData and N_Ref_Points part here: the first is reset by the failed spot file while the second
  // still counts the two earlier spots.
  EXPECT_EQ(PT::D().NData, 0);
  ASSERT_EQ(PT::D().N_Ref_Points, 2);
  EXPECT_FLOAT_EQ(PT::D().Ref_Points(2).Intensity, 33.0f);
  // Without a reflection file and without atoms the reflections of the earlier file stay.
  read_input("defaults.qvl");
  EXPECT_EQ(PT::D().Ref_Obs.NRef, 2);
  // A bad third cell leaves the third cell of the earlier file whole.
  read_input("three_cells.qvl");
  // A copy, not a reference: the next read works on the same table, and a reference would compare
  // the cell with itself.
  const ORVL_Cell_Metrics::Cell_Type before = PT::D().Cells(2);
  read_input("second_cell_refused.qvl");
  EXPECT_EQ(PT::D().Cells(2).Lengths(1), before.Lengths(1));
  EXPECT_EQ(PT::D().Cells(2).GR(1, 1), before.GR(1, 1));
}

TEST(RecivueInputFile, BadFilesGiveAMessageOrAResultAndNeverMore) {
  recivue_test::Scratch_Folder scratch("bad_input");
  const std::string cell = "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\n";
  scratch.file("empty.qvl", "");
  // The explicit length 13 keeps the embedded zero bytes, at which a plain literal would end. The
  // 5000 bytes after it contain no line end, so they also make one very long line.
  scratch.file("binary.qvl", std::string("\0\x01\xff\xfe CELL\0\n\x80\x81", 13) + std::string(5000, '\x7f'));
  // Long lines are cut: the input file at 132 characters, a side file at 80.
  scratch.file("long.qvl", cell + "TITLE " + std::string(200, 'x') + "\nD_MIN " + std::string(130, ' ') + "0.5\n" +
                               "HKLFIL long.hkl\n");
  // The row takes 13 characters and 70 blanks follow, so `99` starts in column 84, past the cut at
  // 80.
  scratch.file("long.hkl", "1 0 0 7.5 0.5" + std::string(70, ' ') + "99\n1 1 0 2.5 0.5\n");
  scratch.file("binary_side.qvl", cell + "HKLFIL binary.hkl\nREFFIL binary.hkl\n");
  scratch.file("binary.hkl", std::string("\0\0\xff\n\x01 2 3 4\n", 11));
  // Declared after `scratch`, so it is destroyed first, while the folder still exists.
  recivue_test::Working_Folder here(scratch.path());

  recivue_test::fresh_state();
  PT::D().Input_File = "empty.qvl";
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().NCells, 0);

  recivue_test::fresh_state();
  PT::D().Input_File = "binary.qvl";
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  EXPECT_TRUE(PT::D().Input_Error);

  recivue_test::fresh_state();
  PT::D().Input_File = "long.qvl";
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  EXPECT_FALSE(PT::D().Input_Error);
  // The cut at 132 leaves 126 of the 200 letters after `TITLE `, and the title keeps 80 of them.
  EXPECT_EQ(PT::D().Title.trimmed(), std::string(80, 'x'));
  EXPECT_FLOAT_EQ(PT::D().Dmin, 1.0f);  // the value stood beyond column 132
  ASSERT_EQ(PT::D().Ref_Obs.NRef, 2);
  EXPECT_EQ(PT::D().Ref_Obs.Ref(1).H(1), 1);  // a sixth number beyond column 80 is not read
  EXPECT_EQ(PT::D().Ref_Obs.Ref(1).SFo, 0.5f);
  EXPECT_EQ(PT::D().Ref_Obs.Ref(2).H(2), 1);

  recivue_test::fresh_state();
  PT::D().Input_File = "binary_side.qvl";
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().Ref_Obs.NRef, 0);  // its first row does not read: refused before the list is made
  EXPECT_EQ(PT::D().N_Ref_Points, 0);
}

TEST(RecivueInputFile, AMillionLineReflectionFileIsReadWhole) {
  recivue_test::Scratch_Folder scratch("million");
  {
    // The inner scope closes the stream, so all rows are on disk before the reader opens the file.
    std::ofstream f(scratch.path() + "/big.hkl");
    for (int i = 0; i < 1000000; ++i) f << (i % 7) << ' ' << (i % 5) << ' ' << (i % 3) << " 12.5 0.5\n";
  }
  scratch.file("big.qvl", "CELL 4.0 5.0 6.0 90 100 90\nSPGR P 1 21/c 1\nHKLFIL big.hkl\n");
  recivue_test::Working_Folder here(scratch.path());
  recivue_test::fresh_state();
  PT::D().Input_File = "big.qvl";
  recivue_test::console_of([] { RP::READ_INPUT_FILE(); });
  EXPECT_FALSE(PT::D().Input_Error);
  ASSERT_EQ(PT::D().Ref_Obs.NRef, 1000000);
  // Records count from 1 and the writing loop from 0, so the last record comes from i = 999999,
  // whose first index is 0.
  EXPECT_EQ(PT::D().Ref_Obs.Ref(1000000).H(1), 999999 % 7);
  EXPECT_FLOAT_EQ(PT::D().Ref_Obs.Ref(1000000).Fo, 12.5f);
}

}  // namespace
