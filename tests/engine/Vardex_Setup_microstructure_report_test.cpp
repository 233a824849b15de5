// The conditions report of a phase's size, strain and shift models: the texts of the model numbers, the harmonic
// coefficient table, the size and shift conditions with the count of all-zero shift conditions, and the axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "support/listing_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SU = Vardex_Setup::detail;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using Lines = std::vector<std::string>;
namespace slot = Vardex_Run_Data::slot;

// Unit 7 is opened with "replace", so each call starts from an empty file and two listings in one
// test do not mix. It is closed before the file is read back, which puts all buffered lines on
// disk. The path is relative, so a test holds its Scratch_Folder while it calls this.
Lines listing(const std::function<void()>& call) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "unit7.txt", o);
  call();
  vx::rt::close(7);
  return file_lines("unit7.txt");
}

// Every slot gets a value and a code that spell its own number: slot 51 holds 0.51 and code 511. A
// printed number thus tells which slot the report read, and a shifted slot index shows up in the
// expected text.
void preset() {
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Pattern(1, 1).Npr = 7;
  for (int s = 1; s <= 90; ++s) {
    RD::Phase_Pattern(1, 1).Val(s) = 0.01f * float(s);
    RD::Phase_Pattern(1, 1).Code(s) = 10.0f * float(s) + 1.0f;
  }
}

}  // namespace

TEST(SetupMicrostructureReport, HarmonicSizeTableOfATetragonalPhase) {
  Scratch_Folder folder("micro_report_size");
  preset();
  RD::Phase(1).Size_Model = 21;
  const Lines out = listing([] { SU::Report_Microstructure_Models(1, 1); });
  // The eight coefficients come from slots 51 to 58, printed as 0.51 to 0.58 with codes 511 to
  // 581. The table breaks after six columns, so Y64+ and Y64- follow in a second block.
  vxtest::ExpectSameLines(
      out,
      {" => The 21th model for size is used", "",
       " => Tetragonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
       "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
       "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
       "    No restrictions for Laue class 4/m  (SPG:75-88)", "    [M. Jarvinen, J. Appl. Cryst. 26, 527 (1993)]",
       " => Coefficients of Spherical Harmonics for anisotropic size ", "    broadening for a tetragonal lattice ",
       "    Y00        Y20         Y40        Y44+        Y44-      Y60",
       "   0.510000   0.520000   0.530000   0.540000   0.550000   0.560000",
       "   511.0000   521.0000   531.0000   541.0000   551.0000   561.0000", "    Y64+       Y64-",
       "   0.570000   0.580000", "   571.0000   581.0000"},
      "Size-Model 21");
  // Str 2 leaves the size block out, even its model line.
  RD::Phase(1).Str = 2;
  // The model number is still 21 here, so the empty listing comes from Str alone. It also shows
  // that the cleared strain and shift models write nothing.
  EXPECT_TRUE(listing([] { SU::Report_Microstructure_Models(1, 1); }).empty());
}

TEST(SetupMicrostructureReport, ShiftConditionsCountTheAllZeroOnes) {
  Scratch_Folder folder("micro_report_shift");
  preset();
  RD::Phase_Record& ph = RD::Phase(1);
  ph.ModS = -2;
  // A row holds the factors of H, K and L, then the factor of n and the remainder: {0, 0, 1, 2, 1}
  // prints as 0H + 0K + 1L = 2n +/- 1. The second row counts as all-zero because its three index
  // factors are 0, although its factor of n is 1.
  const int cond[2][5] = {{0, 0, 1, 2, 1}, {0, 0, 0, 1, 0}};
  // The record counts from 1 and takes the component first and the condition second, the reverse
  // of the local array.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 5; ++j) ph.Shift_Cond(j + 1, i + 1) = cond[i][j];
  // A stale count must be replaced and not added to: the report ends with 1, not 6.
  ph.Shift_Cond_Zero = 5;
  const Lines out = listing([] { SU::Report_Microstructure_Models(1, 1); });
  // The size is asserted first because the checks below index up to element 17.
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(out[1], " => The -2th model for hkl-dependent Shift is used");
  EXPECT_EQ(out[3], " =>  Shifts of Bragg reflections according to the expressions: ");
  // The common shift parameters sit in slots 38 to 40, while the conditions further down take
  // theirs from slots 64 and 65.
  EXPECT_EQ(out[12], " => Shift parameters:    0.38000   0.39000   0.40000");
  EXPECT_EQ(out[13], "              Codes :  381.00000 391.00000 401.00000");
  EXPECT_EQ(out[15], " => Shift conditions and shift parameters");
  EXPECT_EQ(out[16], "     0H +   0K +   1L =   2n +/-   1 ;    Shift-param:     0.64000  Code:    641.000");
  EXPECT_EQ(out[17], "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.65000  Code:    651.000");
  EXPECT_EQ(RD::Phase(1).Shift_Cond_Zero, 1);
}

TEST(SetupMicrostructureReport, AxesAndSizeConditions) {
  Scratch_Folder folder("micro_report_axes");
  preset();
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Size_Model = -1;
  ph.Strain_Model = 7;
  ph.ModS = 1;
  // All three axes get the same vector, so the label alone tells the printed lines apart. The
  // fourth element, 0.1, does not appear in those lines.
  ph.Platelet = ph.Strain_Axis = ph.Shift_Axis = vx::rt::FVec<float, 4>{0.0f, 0.0f, 1.0f, 0.1f};
  Lines out = listing([] { SU::Report_Microstructure_Models(1, 1); });
  // The lambda holds out by reference, so it searches whatever listing out contains at the time of
  // the call.
  auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has(" => Platelet(1) or Needle(-1) axis:   0.0000  0.0000  1.0000"));
  EXPECT_TRUE(has(" => Microstrain axis:   0.0000  0.0000  1.0000"));
  EXPECT_TRUE(has(" => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000"));
  EXPECT_TRUE(has(" => The  7th model for strain is used"));

  // A second preset clears the models and axes of the first half, which would otherwise add their
  // own lines and move the fixed positions checked below.
  preset();
  RD::Phase(1).Size_Model = -2;
  RD::Phase(1).Size_Cond_Signs(1, 1) = 1;
  RD::Phase(1).Size_Cond(1, 1) = 1.0f;
  // Component 1 is the factor of H and component 4 the factor of n, so the condition prints as
  // 1.00 H = 2.00 n. The sign entry set above gives the "1  0  0" at the end of that line.
  RD::Phase(1).Size_Cond(4, 1) = 2.0f;
  out = listing([] { SU::Report_Microstructure_Models(1, 1); });
  ASSERT_GE(out.size(), 13u);
  EXPECT_EQ(out[10], " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
  EXPECT_EQ(out[11], "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   0.00 ;    Size-param:     0.51000  Code:    "
                     "511.000  Additional condition:  1  0  0");
}

// Size and strain numbers without a text leave the listing empty, whereas an unknown shift model
// writes an apology with its number.
TEST(SetupMicrostructureReport, ModelNumbersWithoutText) {
  Scratch_Folder folder("micro_report_none");
  EXPECT_TRUE(listing([] { SU::Write_Size_Model(-12); }).empty());
  EXPECT_TRUE(listing([] { SU::Write_Size_Model(23); }).empty());
  EXPECT_TRUE(listing([] { SU::Write_Strain_Model(12); }).empty());
  EXPECT_EQ(listing([] { SU::Write_Size_Model(14); }),
            Lines{" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"});
  EXPECT_EQ(listing([] { SU::Write_Shift_Model(3); }), Lines{" ==> Sorry, no shift model available!   3"});
  // The number has a field of three characters. -101 needs four, so stars are printed in its
  // place, as Fortran does for an integer that overflows its field.
  EXPECT_EQ(listing([] { SU::Write_Shift_Model(-101); }), Lines{" ==> Sorry, no shift model available! ***"});
  EXPECT_EQ(listing([] { SU::Write_Shift_Model(2); })[0], " =>  Shift of Bragg reflections of the form (Ishif= 2): ");
  // -5 and -2 share one text, so the general size conditions are described the same way for both
  // numbers.
  EXPECT_EQ(listing([] { SU::Write_Size_Model(-5); }), listing([] { SU::Write_Size_Model(-2); }));
}
