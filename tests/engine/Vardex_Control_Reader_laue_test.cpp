/*
 * Feeds small text blocks to the Laue block reader and checks the run data, file list or error
 * lines that come out, then checks that the writer's output reads back to the same data. The tests
 * share read_block, which writes the text to block.pcr, resets global state, runs the reader on
 * the open unit and returns an Outcome. Parsed values are not in the Outcome: they stay in the
 * global pattern 1 until the next read_block call replaces them. A Scratch_Folder has to exist
 * before the first call, since the files are created under relative names.
 */
#include "reader/Vardex_Control_Reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace TT = ORVL_Text_Tools;

namespace {

using engine_test::Scratch_Folder;
using engine_test::write_file;

struct Outcome {
  // Stays 0 when the block was accepted; the refusals tested below give 100.
  int error = 0;
  std::vector<std::string> errors;
};

// Reads the text as the Laue block of pattern 1, in a folder that holds the intensity files a.int, b.int, c.int and
// the histogram flux.dat.
Outcome read_block(const std::string& text, bool more_follows = true) {
  for (const char* f : {"a.int", "b.int", "c.int", "flux.dat"}) write_file(f, "title\n");
  // The extra lines keep the block from ending at the end of the file. The case where names run
  // out passes false, because otherwise "1 2 3" would be there to be taken as the missing second
  // name.
  write_file("block.pcr", more_follows ? text + "! next block\n1 2 3\n" : text);
  Vardex_Run_Data::Set_Control_Defaults();
  RD::Pattern(1).Uni = 10;
  // The job's reader clears the previous job's VARY and FIX lines before it reads.
  RD::Pattern(1).VARY_Present = RD::Pattern(1).FIX_Present = Vardex_Run_Data::L_False;
  // The error code is global and is copied into the Outcome after the read, so a refusal in an
  // earlier call would show up here if it were not cleared.
  TT::Input_Error_Code = 0;
  TT::Start_FindFMT(1);
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(CR::PCR_Unit, "block.pcr", o);
  // The reader takes its lines from the unit opened just above. Closing it afterwards lets the
  // next call open a newly written block.pcr on the same unit.
  CR::Read_Laue_Block(1);
  vx::rt::close(CR::PCR_Unit);
  Outcome r;
  r.error = TT::Input_Error_Code;
  // Error lines are counted from 1. Outer blanks are dropped but inner ones stay, which is why the
  // expected messages keep the two blanks in "Pattern#  1".
  for (int i = 1; i <= TT::Input_Error_Lines.count; ++i) r.errors.push_back(vx::rt::trim(vx::rt::adjustl(TT::Input_Error_Lines.lines(i).trimmed())));
  return r;
}

// The range and norm come first, then ten lines of six coefficients. Each coefficient equals its
// own position, so number j must land in slot 40 + j, for example 60 in slot 100.
const std::string Cheb_Lines =
    "0.8 3.2 1.5\n"
    "1 2 3 4 5 6\n7 8 9 10 11 12\n13 14 15 16 17 18\n19 20 21 22 23 24\n25 26 27 28 29 30\n"
    "31 32 33 34 35 36\n37 38 39 40 41 42\n43 44 45 46 47 48\n49 50 51 52 53 54\n55 56 57 58 59 60\n";
// Four values with their four codes go to slots 13 to 16. Two sets of twelve coefficients follow,
// the ones in slots 17 to 28 and the twos in slots 29 to 40.
const std::string Abs1_Lines =
    "0.1 0.2 0.3 0.4\n11 0 21 0\n"
    "1 1 1 1 1 1\n1 1 1 1 1 1\n2 2 2 2 2 2\n2 2 2 2 2 2\n";
const std::string Eff_Lines = "0.9 2 3 4 5 6\n7 8 9 10 11 12\n";

}  // namespace

TEST(Read_Laue_Block, ModelsFillTheirGlobalsAndTheFileList) {
  Scratch_Folder folder("laue_block_models");
  // Three names with a comment and a "#" line between them, a Chebyshev spectrum, the exponential absorption and
  // the efficiency lines.
  Outcome r = read_block("3 1 1 1 0.05 1.2 0.0\n  a.int\n! comment\n# other\n b.int  \nc.int\n" + Cheb_Lines +
                         Abs1_Lines + Eff_Lines);
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  // A reference to the global pattern, so the same p shows the results of the two later reads as
  // well.
  const auto& p = Vardex_Run_Data::Pattern(1);
  EXPECT_EQ(CR::Laue_File_Names(1), (std::vector<std::string>{"a.int", "b.int", "c.int"}));
  EXPECT_EQ(p.Laue_Sets, 3);
  EXPECT_EQ(p.Thmin, 0.05f);
  EXPECT_EQ(p.Thmax, 1.2f);
  EXPECT_EQ(p.Delta_SinT_Lamb, 0.01f);  // a zero step takes the default
  EXPECT_EQ(p.Spect_Min, 0.8f);
  EXPECT_EQ(p.Spect_Max, 3.2f);
  EXPECT_EQ(p.Spect_Norm, 1.5f);
  for (int j = 1; j <= 60; ++j) EXPECT_EQ(p.Glb(40 + j), static_cast<float>(j)) << "flux " << j;
  EXPECT_EQ(p.Glb(13), 0.1f);
  EXPECT_EQ(p.Glb(16), 0.4f);
  EXPECT_EQ(p.Glb_Code(13), 11.0f);
  EXPECT_EQ(p.Glb_Code(15), 21.0f);
  EXPECT_EQ(p.Glb(17), 1.0f);
  EXPECT_EQ(p.Glb(29), 2.0f);
  EXPECT_EQ(p.Glb(40), 2.0f);
  EXPECT_EQ(p.Glb(1), 0.9f);
  EXPECT_EQ(p.Glb(12), 12.0f);
  EXPECT_FALSE(RD::is_true(p.VARY_Present));

  // A histogram of five points: their wavelengths, fluxes and codes, the range from the first and last.
  r = read_block("1 5 2 0 0 1 0.02\na.int\n1.0 10 0\n1.5 20 31\n2.0 30 0\n2.5 40 0\n3.0 50 41\n"
                 "0.1 0.2 0.3 0.4 0.5 0.6\n1 0 0 0 0 0\n");
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  // Point i keeps its wavelength in Back_Pos(i) and its flux and code in slot 40 + i. The second
  // line, "1.5 20 31", therefore gives Back_Pos(2) = 1.5 and code 31 in slot 42.
  EXPECT_EQ(p.Back_Pos(2), 1.5f);
  EXPECT_EQ(p.Glb(45), 50.0f);
  EXPECT_EQ(p.Glb_Code(42), 31.0f);
  EXPECT_EQ(p.Spect_Min, 1.0f);
  EXPECT_EQ(p.Spect_Max, 3.0f);
  EXPECT_EQ(p.Delta_SinT_Lamb, 0.02f);
  EXPECT_EQ(p.Glb(18), 0.6f);  // pseudo-spherical absorption, six values
  EXPECT_EQ(p.Glb_Code(13), 1.0f);

  // A histogram file named after W_HISTOGRAM, other lines passed over.
  r = read_block("1 2 0 0 0 1 0.02\na.int\nsome text\n   W_HISTOGRAM   flux.dat\n");
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(p.Histogram_File.trimmed(), "flux.dat");
}

// The efficiency codes sit in slots 1 to 12, the absorption sets start at 17 and 29, and the flux
// codes start at 41. VARY with count n frees the first n of a group, while FIX with count n clears
// from number n upwards. So VARY flux_20 with FIX flux_10 leaves 41 to 49 free and 50 to 60 fixed.
TEST(Read_Laue_Block, VaryAndFixKeywordsActOnTheirGroups) {
  Scratch_Folder folder("laue_block_varyfix");
  struct Case {
    const char* name;
    std::string vary_fix;
    std::vector<std::pair<int, float>> codes;  // global slot, expected code
    bool multiphase;
  };
  const Case cases[] = {
      // eff_ frees at most eleven codes, keeping one already set; abs_ sets both Chebyshev sets whatever they held.
      {"eff_20 abs_3", "VARY eff_20 abs_3\n",
       {{1, 1.0f}, {11, 1.0f}, {12, 0.0f}, {13, 11.0f}, {17, 1.0f}, {19, 1.0f}, {20, 0.0f}, {29, 1.0f}, {31, 1.0f},
        {32, 0.0f}},
       false},
      {"flux_5 multiphase", "VARY flux_5 multiphase\n", {{41, 1.0f}, {45, 1.0f}, {46, 0.0f}}, true},
      // FIX flux_10 fixes coefficients 10 and above; abs_ 11 fixes 11 and 12 of both sets.
      {"VARY flux_20, FIX flux_10 abs_11", "VARY flux_20 abs_12\nFIX flux_10 abs_11\n",
       {{49, 1.0f}, {50, 0.0f}, {60, 0.0f}, {26, 1.0f}, {27, 0.0f}, {28, 0.0f}, {38, 1.0f}, {39, 0.0f}},
       false},
      {"a keyword without a count does nothing", "VARY flux_ eff_x\n", {{41, 0.0f}, {1, 0.0f}}, false},
  };
  for (const Case& c : cases) {
    // The keyword lines stand between the file names and the model lines.
    Outcome r = read_block("1 1 1 1 0.05 1.2 0.01\na.int\n" + c.vary_fix + Cheb_Lines + Abs1_Lines + Eff_Lines);
    ASSERT_EQ(r.error, 0) << c.name << ": " << (r.errors.empty() ? "" : r.errors[0]);
    const auto& p = Vardex_Run_Data::Pattern(1);
    for (const auto& [slot, code] : c.codes) EXPECT_EQ(p.Glb_Code(slot), code) << c.name << " slot " << slot;
    EXPECT_EQ(RD::is_true(p.Multiphase), c.multiphase) << c.name;
  }
}

TEST(Read_Laue_Block, BadInputIsRefusedInOneLine) {
  Scratch_Folder folder("laue_block_refusals");
  struct Case {
    const char* name;
    std::string text;
    std::string message;
    bool more_follows = true;
  };
  // Each text breaks one rule. With "2.0 2.0 2.0" the norm still lies within its limits, so the
  // equal limits cause the refusal. The abs_13 and flux_0 cases have their models set to 0, which
  // shows that the counts are checked even when the model is off.
  const Case cases[] = {
      {"missing file", "1 0 0 0 0 1 0\nnone.int\n", "The LAUE reflection file: none.int does not exist! -> Pattern#  1"},
      {"names run out", "2 0 0 0 0 1 0\na.int\n", "", false},
      {"no sets", "0 0 0 0 0 1 0\n", "The number of Laue reflection files must be at least 1: -> Pattern#  1"},
      {"negative spectrum", "1 -1 0 0 0 1 0\na.int\n",
       "The incident-spectrum model (Inc_Spect) cannot be negative: -> Pattern#  1"},
      {"261 histogram points", "1 261 0 0 0 1 0\na.int\n", "A flux histogram holds at most 260 points: -> Pattern#  1"},
      {"missing histogram file", "1 2 0 0 0 1 0\na.int\nW_HISTOGRAM gone.dat\n",
       "The F(L) histogram file: gone.dat does not exist! -> Pattern#  1"},
      {"no W_HISTOGRAM line", "1 2 0 0 0 1 0\na.int\n",
       "Error reading the name of Flux vs. wavelength histogram file of pattern   1"},
      {"Lambda_norm outside the range", "1 1 0 0 0 1 0\na.int\n0.8 3.2 3.5\n",
       "Lambda_norm lies outside [Lambda_min, Lambda_max]: -> Pattern#  1"},
      {"empty range", "1 1 0 0 0 1 0\na.int\n2.0 2.0 2.0\n",
       "The incident-spectrum range needs Lambda_min < Lambda_max: -> Pattern#  1"},
      {"abs_ count 13", "1 0 0 0 0 1 0\na.int\nVARY abs_13\n", "The count after abs_ must lie in 1..12: -> Pattern#  1"},
      {"flux_ count 0 on FIX", "1 0 0 0 0 1 0\na.int\nFIX flux_0\n",
       "The count after flux_ must lie in 1..260: -> Pattern#  1"},
  };
  for (const Case& c : cases) {
    Outcome r = read_block(c.text, c.more_follows);
    ASSERT_EQ(r.error, 100) << c.name;
    // One refusal must leave exactly one line. The assertion also guards the errors[0] accesses
    // below.
    ASSERT_EQ(r.errors.size(), 1u) << c.name;
    // An empty message stands for the error about reading the file names.
    if (c.message.empty()) {
      EXPECT_EQ(r.errors[0], "Error reading the names of Laue reflections files of pattern   1") << c.name;
    } else {
      EXPECT_EQ(r.errors[0], c.message) << c.name;
    }
  }
}

TEST(Write_Laue_Block, RewrittenBlockReadsBackToTheSameRunData) {
  Scratch_Folder folder("laue_block_rewrite");
  // The first block mixes VARY and FIX: flux_4 frees slots 41 to 44, then FIX flux_3 clears 43 and
  // 44. The last block must stay last, because the checks after the loop use the data it leaves
  // behind.
  const std::vector<std::string> blocks = {
      "2 1 1 1 0.05 1.2 0.02\na.int\nb.int\nVARY flux_4 abs_2 eff_3 multiphase\nFIX flux_3\n" + Cheb_Lines +
          Abs1_Lines + Eff_Lines,
      "1 3 2 0 0 1 0.02\nc.int\n1.0 10 0\n2.0 20 31\n3.0 30 0\n0.1 0.2 0.3 0.4 0.5 0.6\n1 0 0 0 0 0\n",
      "1 2 0 0 0 1 0.02\na.int\nW_HISTOGRAM flux.dat\n",
      "1 0 0 0 0 1 0.02\na.int\n",
  };
  for (const std::string& block : blocks) {
    ASSERT_EQ(read_block(block).error, 0) << block;
    Vardex_Control_Writer::detail::Writer_State first;
    Vardex_Control_Writer::detail::Write_Laue_Block(first, 1);
    // This has to be a copy, since the second read overwrites the global pattern. A reference
    // would compare the new data with itself.
    const auto before = Vardex_Run_Data::Pattern(1);
    const std::vector<std::string> names = CR::Laue_File_Names(1);
    std::string text;
    for (const std::string& l : first.out.lines) text += l + "\n";
    ASSERT_EQ(read_block(text).error, 0) << text;
    const auto& after = Vardex_Run_Data::Pattern(1);
    EXPECT_EQ(CR::Laue_File_Names(1), names);
    // Values are compared exactly, with no tolerance, so the writer has to print enough digits for
    // these numbers to survive the round trip.
    EXPECT_EQ(after.Glb, before.Glb) << text;
    EXPECT_EQ(after.Glb_Code, before.Glb_Code) << text;
    EXPECT_EQ(after.Back_Pos, before.Back_Pos) << text;
    EXPECT_EQ((std::vector<float>{after.Spect_Min, after.Spect_Max, after.Spect_Norm, after.Thmin, after.Thmax,
                                  after.Delta_SinT_Lamb}),
              (std::vector<float>{before.Spect_Min, before.Spect_Max, before.Spect_Norm, before.Thmin, before.Thmax,
                                  before.Delta_SinT_Lamb}));
    EXPECT_EQ(after.Histogram_File.trimmed(), before.Histogram_File.trimmed());
    EXPECT_EQ(after.Multiphase, before.Multiphase);
    Vardex_Control_Writer::detail::Writer_State second;
    Vardex_Control_Writer::detail::Write_Laue_Block(second, 1);
    // Writing the reread data must give identical text, so repeated read and write cycles do not
    // drift.
    EXPECT_EQ(second.out.lines, first.out.lines);
  }
  // The header names the kind: no model is a monochromatic multiphasic single-crystal block.
  Vardex_Control_Writer::detail::Writer_State w;
  Vardex_Control_Writer::detail::Write_Laue_Block(w, 1);
  EXPECT_EQ(w.out.lines[0], "!   Information about Monochromatic multiphasic single crystals");
  // The fields follow the header order: one file, three models at 0, the two limits 0 and 1, then
  // the step 0.02.
  EXPECT_EQ(w.out.lines[2], "         1         0         0         0          0.00000          1.00000          0.02000");
  EXPECT_EQ(w.out.lines[4], "     a.int");
}
