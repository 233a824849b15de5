// The peak-shift, size and strain lines of a rewritten control file: their headers by model, and every value and
// code read back by the reader into the slots, axes and condition tables they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace CR = Vardex_Control_Reader;
namespace CW = Vardex_Control_Writer::detail;
namespace slot = Vardex_Run_Data::slot;
using engine_test::Scratch_Folder;
using Lines = std::vector<std::string>;

// One model choice and what its written block must show; the rows of the table are aggregate
// initialised, so the member order here is the column order there.
struct Case {
  const char* name;
  int sol, mods, str, strain_model, size_model;
  // Number of model slots with a non-zero value or code after the read; the slot loop skips empty
  // slots, so only this count reveals one that was lost.
  int restored;  // slots the lines carry
  // Compared as whole lines, so leading and trailing blanks count; value and code lines may be
  // listed as well as headers.
  Lines headers;  // lines the block must hold
};

// Slots that belong to the shift, size and strain models. The same test picks the slots to fill
// before the write and those to check after the read, so both sides cover one set.
bool model_slot(int s) {
  return (s >= slot::Strain_First && s <= slot::Lor_Strain) || (s >= slot::Shift1 && s <= slot::Shift3) ||
         (s >= slot::Size_First && s <= slot::Size_Last) || (s >= slot::Shift_Model_First && s <= slot::Shift_Model_Last);
}

// Called before the write and again before the read, so that both start from the same flags and
// the read does not find the run data the write used.
void preset_phase(const Case& c) {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Cry = 0;
  RD::Pattern(1).Res = RD::Pattern(1).Uni = RD::Pattern(1).Nor = RD::Pattern(1).Negative_Ratio = 0;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Contributes = 1;
  pp.Npr = 7;
  pp.Irf = pp.Ph_Shift = pp.Nsp_Ref = pp.Num_ScaleFact = 0;
  pp.Pref(3, 1) = 1.0f;
  pp.naxes = pp.N_Int_steps = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 0;
  ph.Laue = 5;
  ph.Furth = ph.Nvk = 0;
  // The text from around() carries only the strain and size model numbers outside the block, so
  // Sol, ModS and Str have to be set here for the reader as well.
  ph.Sol = c.sol, ph.ModS = c.mods, ph.Str = c.str, ph.Strain_Model = c.strain_model, ph.Size_Model = c.size_model;
  ph.Cell_Info = "#preset";
  for (auto& p : RD::Phase) p.Kept_Cell.fill(0);
}

// The lines of one pattern around the written block: scale and widths with the models, no Str1..Str3 or LorSiz.
std::string around(const Case& c, const Lines& block) {
  // The strain model number closes the scale line and the size model number closes the width line.
  std::string s = "   2.0000       0.0000   0.00000   0.00000   0.00000   0.00000       " +
                  std::to_string(c.strain_model) + "\n     61.000      0.000     0.000     0.000     0.000     0.000\n" +
                  "   0.150000  -0.200000   0.120000   0.000000   0.050000   0.000000   0.000000    " +
                  std::to_string(c.size_model) + "\n     71.000     81.000     91.000      0.000    101.000      0.000      0.000\n" +
                  "   4.594000   4.594000   2.959000  90.000000  90.000000  90.000000\n"
                  "    111.000      0.000      0.000      0.000      0.000      0.000\n"
                  "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                  "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  for (const std::string& l : block) s += l + "\n";
  // The line after the block serves as an end mark: the test expects it as the next unread line,
  // which shows that the reader took neither too few nor too many lines.
  return s + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n";
}

}  // namespace

TEST(Write_Microstructure_Lines, EveryModelReadsBackToTheSameRunData) {
  Scratch_Folder folder("micro_writer");
  const std::vector<Case> cases = {
      {"ModS 113", 1, 113, 0, 0, 0, 6, {"!   D2_200     (Laue: m3)", "     0.64000", "      641.00"}},
      {"ModS 102", 1, 102, 0, 0, 0, 16,
       {"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", "!   D4_022      D4_121      D4_301      D4_103"}},
      {"ModS -102", 1, -102, 0, 0, 0, 16,
       {"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", "!   D4_022      D4_112      D4_310      D4_130"}},
      {"ModS -3", 1, -3, 0, 0, 0, 6, {"! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code "}},
      {"ModS 1", 1, 1, 0, 0, 0, 3, {"  0.0000  0.0000  1.0000             Shift-cos(1) or Shift-sin(-1) axis"}},
      {"Size-Model 16", 0, 0, 0, 0, 16, 7, {"!   Y66+ ", "   0.570000", "     571.00"}},
      {"Size-Model -2", 0, 0, 0, 0, -2, 2, {"! Selective Size-Broadening:"}},
      {"Size-Model 30", 0, 0, 0, 0, 30, 6, {"! Generalised size parameters (quadratic form): "}},
      {"Str 4, Strain-Model 13", 0, 0, 4, 13, 0, 6,
       {"!         K00            K41           K61           K62           K81   (Strain)",
        "      0.180000      0.190000      0.200000      0.210000      0.220000",
        "        181.00        191.00        201.00        211.00        221.00"}},
      {"Str 1, Strain-Model 2", 0, 0, 1, 2, 0, 10,
       {"!   S_400         S_040         S_004         S_220         S_202",
        "    181.000000    191.000000    201.000000    211.000000    221.000000"}},
      {"Str 4, Strain-Model 1", 0, 0, 4, 1, 0, 7,
       {"!     Y22-                                                         (Strain)"}},
      {"Str 3", 0, 0, 3, 0, 0, 19, {"! 12 Additional strain parameters:"}},
      {"Str 0, Strain-Model 9", 0, 0, 0, 9, 0, 6, {"! 5 additional strain parameters (IstrainModel>8)"}},
      {"Str 0, Strain-Model 7", 0, 0, 0, 7, 0, 1,
       {"  0.0000  0.0000  1.0000             Axial vector for microstrains", "!  Lorentzian strain coeff.+ code "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preset_phase(c);
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Shift_Axis = ph.Strain_Axis = ph.Platelet = vx::rt::FVec<float, 4>{0.0f, 0.0f, 1.0f, 0.0f};
    // Each row is one condition n1 n2 n3 n4 n5, so the first reads l = 4n + 2. The run data index
    // the condition second and count from one: cond[1][3] = 3 goes to Shift_Cond(4, 2).
    const int cond[3][5] = {{0, 0, 1, 4, 2}, {1, 1, 0, 3, 3}, {1, 0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 5; ++j) ph.Shift_Cond(j + 1, i + 1) = cond[i][j];
    ph.Size_Cond_Signs(2, 1) = 2;
    ph.Size_Cond(1, 1) = 1.0f;
    ph.Size_Cond(4, 2) = 3.0f;
    // A copy, not a reference: it has to keep the filled values when preset_phase and the reader
    // change the record.
    RD::Phase_Pattern_Record original = RD::Phase_Pattern(1, 1);
    // Every slot gets its own value and code, so a number read into the wrong slot shows up. Slot
    // 57 holds 0.57 and 571, the figures expected in the Size-Model 16 lines.
    for (int s = 1; s <= 90; ++s)
      if (model_slot(s)) original.Val(s) = 0.01f * float(s), original.Code(s) = 10.0f * float(s) + 1.0f;
    RD::Phase_Pattern(1, 1) = original;

    CW::Writer_State w;
    CW::Write_Microstructure_Lines(w, 1, 1);
    for (const std::string& h : c.headers)
      EXPECT_NE(std::find(w.out.lines.begin(), w.out.lines.end(), h), w.out.lines.end()) << "[" << h << "]";

    // Also a copy, holding the axes and condition tables as they were written, for the comparison
    // after the reset and the read.
    const RD::Phase_Record kept = RD::Phase(1);
    preset_phase(c);
    engine_test::Reader_Outcome r =
        engine_test::run_on_fragment(around(c, w.out.lines), [] { CR::Read_Phase_Pattern_Lines(1); });
    // A failed ASSERT leaves the whole test, so the remaining models are then not tried.
    ASSERT_EQ(r.stop, -1);
    ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.next, "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
    int restored = 0;
    for (int s = 1; s <= 90; ++s) {
      if (!model_slot(s)) continue;
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
      // A slot with neither value nor code is taken as one this model does not write.
      if (pp.Val(s) == 0.0f && pp.Code(s) == 0.0f) continue;
      // Values pass through a fixed number of decimals, hence the tolerance; the codes are small
      // whole numbers plus one, which the text and a float hold exactly.
      EXPECT_NEAR(pp.Val(s), original.Val(s), 1e-6f) << "slot " << s;
      EXPECT_EQ(pp.Code(s), original.Code(s)) << "slot " << s;
      ++restored;
    }
    EXPECT_EQ(restored, c.restored);
    const RD::Phase_Record& back = RD::Phase(1);
    for (int j = 1; j <= 3; ++j) {
      // Axes and condition tables are compared only for the models whose lines carry them.
      if (std::abs(c.mods) == 1) {
        EXPECT_EQ(back.Shift_Axis(j), kept.Shift_Axis(j));
      }
      if (c.strain_model == 7) {
        EXPECT_EQ(back.Strain_Axis(j), kept.Strain_Axis(j));
      }
    }
    if (c.mods == -3) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(back.Shift_Cond(j, i), kept.Shift_Cond(j, i));
    }
    if (c.size_model == -2)
      for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(back.Size_Cond_Signs(j, i), kept.Size_Cond_Signs(j, i));
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(back.Size_Cond(j, i), kept.Size_Cond(j, i));
      }
  }
}
