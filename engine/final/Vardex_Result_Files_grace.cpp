/*
 * Writes a Grace project file that plots a pattern: observed points, calculated curve, difference
 * curve and a row of reflection ticks per phase. Most of the file is fixed text held in tables,
 * and Write_Grace_File sends them out in order, putting lines with computed values between or
 * inside them. The height a passed by the caller sets the vertical layout, from the top of the
 * axis to the shift of the difference curve, the distance between tick rows and the number of
 * decimals. The settings come first and the data of sets 0 to 3 follow, in the same order as their
 * style tables.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using Vardex_Constants::Deg_Per_Rad_6_F;

// The two axis lines that carry a value of the pattern; every other line of the project is fixed text.
const char* const Label_Line = "label";
// Write_Grace_File recognises both markers by comparing pointers, not text. A table therefore has
// to name the constant itself; a literal with the same letters need not have the same address and
// would then be printed as it stands.
const char* const Tick_Major_Line = "tick major";

// Page, font, colour and default settings, written first because later tables refer to fonts and
// colours by the numbers mapped here. The data sets use 1 black, 2 red, 4 blue and 15 green4, so
// renumbering a colour changes the curves. The page is 792 by 612 points, 11 by 8.5 inches in
// landscape. The text of the time stamp is missing from the table because it changes from run to
// run; it is added right after it.
const char* const Head[] = {
    "# Grace project file",
    "#",
    "@version 50110",
    "@page size 792, 612",
    "@page scroll 5%",
    "@page inout 5% ",
    "@link page off ",
    "@map font 0 to \"Times-Roman\", \"Times-Roman\"  ",
    "@map font 1 to \"Times-Italic\", \"Times-Italic\"",
    "@map font 2 to \"Times-Bold\", \"Times-Bold\"    ",
    "@map font 3 to \"Times-BoldItalic\", \"Times-BoldItalic\" ",
    "@map font 4 to \"Helvetica\", \"Helvetica\"  ",
    "@map font 5 to \"Helvetica-Oblique\", \"Helvetica-Oblique\" ",
    "@map font 6 to \"Helvetica-Bold\", \"Helvetica-Bold\" ",
    "@map font 7 to \"Helvetica-BoldOblique\", \"Helvetica-BoldOblique\"",
    "@map font 8 to \"Courier\", \"Courier\"  ",
    "@map font 9 to \"Courier-Oblique\", \"Courier-Oblique\" ",
    "@map font 10 to \"Courier-Bold\", \"Courier-Bold\"  ",
    "@map font 11 to \"Courier-BoldOblique\", \"Courier-BoldOblique\" ",
    "@map font 12 to \"Symbol\", \"Symbol\" ",
    "@map font 13 to \"ZapfDingbats\", \"ZapfDingbats\"  ",
    "@map color 0 to (255, 255, 255), \"white\"  ",
    "@map color 1 to (0, 0, 0), \"black\"   ",
    "@map color 2 to (255, 0, 0), \"red\"   ",
    "@map color 3 to (0, 255, 0), \"green\" ",
    "@map color 4 to (0, 0, 255), \"blue\"  ",
    "@map color 5 to (255, 255, 0), \"yellow\" ",
    "@map color 6 to (188, 143, 143), \"brown\"",
    "@map color 7 to (220, 220, 220), \"grey\" ",
    "@map color 8 to (148, 0, 211), \"violet\" ",
    "@map color 9 to (0, 255, 255), \"cyan\"   ",
    "@map color 10 to (255, 0, 255), \"magenta\"",
    "@map color 11 to (255, 165, 0), \"orange\" ",
    "@map color 12 to (114, 33, 188), \"indigo\"",
    "@map color 13 to (103, 7, 72), \"maroon\"  ",
    "@map color 14 to (64, 224, 208), \"turquoise\"",
    "@map color 15 to (0, 139, 0), \"green4\"",
    "@reference date 0      ",
    "@date wrap off         ",
    "@date wrap year 1950   ",
    "@default linewidth 1.0 ",
    "@default linestyle 1   ",
    "@default color 1       ",
    "@default pattern 1     ",
    "@default font 0        ",
    "@default char size 1.00",
    "@default symbol size 1.00",
    "@default sformat \"%.8g\" ",
    "@background color 0     ",
    "@page background fill on",
    "@timestamp off          ",
    "@timestamp 0.03, 0.03   ",
    "@timestamp color 1      ",
    "@timestamp rot 0        ",
    "@timestamp font 0       ",
    "@timestamp char size 1.0",
};

// The five regions r0 to r4 are switched off and have lines of zero length. They are tied to graph
// g0 and have no effect on the plot.
const char* const Region_0[] = {
    "@r0 off    ",
    "@link r0 to g0 ",
    "@r0 type above ",
    "@r0 linestyle 1",
    "@r0 linewidth 1.0",
    "@r0 color 1",
    "@r0 line 0, 0, 0, 0",
};

const char* const Region_1[] = {
    "@r1 off",
    "@link r1 to g0",
    "@r1 type above",
    "@r1 linestyle 1",
    "@r1 linewidth 1.0",
    "@r1 color 1 ",
    "@r1 line 0, 0, 0, 0",
};

const char* const Region_2[] = {
    "@r2 off",
    "@link r2 to g0",
    "@r2 type above",
    "@r2 linestyle 1",
    "@r2 linewidth 1.0",
    "@r2 color 1",
    "@r2 line 0, 0, 0, 0",
};

const char* const Region_3[] = {
    "@r3 off",
    "@link r3 to g0",
    "@r3 type above",
    "@r3 linestyle 1",
    "@r3 linewidth 1.0",
    "@r3 color 1",
    "@r3 line 0, 0, 0, 0",
};

const char* const Region_4[] = {
    "@r4 off",
    "@link r4 to g0",
    "@r4 type above",
    "@r4 linestyle 1",
    "@r4 linewidth 1.0",
    "@r4 color 1 ",
    "@r4 line 0, 0, 0, 0",
};

// Declares graph g0 as a plain XY plot. The last line has to stay last: it makes g0 the current
// graph, and the indented lines that follow, from the world limits to the set styles, apply to it.
const char* const Graph_Head[] = {
    "@g0 on             ",
    "@g0 hidden false   ",
    "@g0 type XY        ",
    "@g0 stacked false  ",
    "@g0 bar hgap 0.000000",
    "@g0 fixedpoint off   ",
    "@g0 fixedpoint type 0",
    "@g0 fixedpoint xy 0.000000, 0.000000 ",
    "@g0 fixedpoint format general general",
    "@g0 fixedpoint prec 6, 6             ",
    "@with g0",
};

// Places the frame on the page in viewport units, in which the shorter side of the page is 1. The
// frame is 1.0 wide and 0.7 high, and on a page 792 / 612 = 1.29 wide it leaves about 0.14 on the
// right. The data range shown inside it is given by the world lines written just before.
const char* const Graph_View[] = {
    "@    stack world 0, 0, 0, 0",
    "@    znorm 1 ",
    "@    view xmin 0.1500",
    "@    view xmax 1.1500",
    "@    view ymin 0.1500",
    "@    view ymax 0.8500",
};

// Style of the title, whose text is written just before this table because it comes from the run.
// Both axes are linear and run in the usual direction.
const char* const Graph_Title[] = {
    "@    title font 0",
    "@    title size 1.50000",
    "@    title color 1",
    "@    subtitle \"\"",
    "@    subtitle font 0",
    "@    subtitle size 1.00",
    "@    subtitle color 1",
    "@    xaxes scale Normal",
    "@    yaxes scale Normal",
    "@    xaxes invert off",
    "@    yaxes invert off",
};

// Settings of the horizontal axis, with two markers in place of the lines that depend on the
// pattern: the label, chosen by unit, and the major tick spacing. The markers keep their position
// in the sequence, so lines can be added around them without touching the code that fills them in.
const char* const X_Axis[] = {
    "@    xaxis  on",
    "@    xaxis  type zero false ",
    "@    xaxis  offset 0.000000 , 0.000000",
    "@    xaxis  bar on ",
    "@    xaxis  bar color 1",
    "@    xaxis  bar linestyle 1",
    "@    xaxis  bar linewidth 1.0",
    Label_Line,
    "@    xaxis  label layout para",
    "@    xaxis  label place auto",
    "@    xaxis  label char size 1.0",
    "@    xaxis  label font 0",
    "@    xaxis  label color 1",
    "@    xaxis  label place normal",
    "@    xaxis  tick on",
    Tick_Major_Line,
    "@    xaxis  tick minor ticks 1",
    "@    xaxis  tick default 6",
    "@    xaxis  tick place rounded true ",
    "@    xaxis  tick in",
    "@    xaxis  tick major size 1.000000",
    "@    xaxis  tick major color 1",
    "@    xaxis  tick major linewidth 1.0",
    "@    xaxis  tick major linestyle 1",
    "@    xaxis  tick major grid off",
    "@    xaxis  tick minor color 1 ",
    "@    xaxis  tick minor linewidth 1.0",
    "@    xaxis  tick minor linestyle 1",
    "@    xaxis  tick minor grid off",
    "@    xaxis  tick minor size 0.500",
    "@    xaxis  ticklabel on",
    "@    xaxis  ticklabel format general",
    "@    xaxis  ticklabel prec 5",
    "@    xaxis  ticklabel formula \"\"",
    "@    xaxis  ticklabel append \"\" ",
    "@    xaxis  ticklabel prepend \"\"",
    "@    xaxis  ticklabel angle 0",
    "@    xaxis  ticklabel skip 0 ",
    "@    xaxis  ticklabel stagger 0 ",
    "@    xaxis  ticklabel place normal",
    "@    xaxis  ticklabel offset auto ",
    "@    xaxis  ticklabel offset 0.000000 , 0.010000",
    "@    xaxis  ticklabel start type auto ",
    "@    xaxis  ticklabel start 0.000000  ",
    "@    xaxis  ticklabel stop type auto  ",
    "@    xaxis  ticklabel stop 0.000000",
    "@    xaxis  ticklabel char size 1.000000",
    "@    xaxis  ticklabel font 0",
    "@    xaxis  ticklabel color 1",
    "@    xaxis  tick place both",
    "@    xaxis  tick spec type none",
};

// The vertical axis differs from the horizontal one in its fixed label, since the intensity has no
// unit to choose; the tick spacing alone is filled in when the table is written.
const char* const Y_Axis[] = {
    "@    yaxis  on",
    "@    yaxis  type zero false ",
    "@    yaxis  offset 0.0 , 0.0",
    "@    yaxis  bar on",
    "@    yaxis  bar color 1",
    "@    yaxis  bar linestyle 1",
    "@    yaxis  bar linewidth 1.0",
    "@    yaxis  label \"Intensity (a. u.)\"",
    "@    yaxis  label layout para",
    "@    yaxis  label place auto",
    "@    yaxis  label char size 1.000000 ",
    "@    yaxis  label font 0 ",
    "@    yaxis  label color 1",
    "@    yaxis  label place normal ",
    "@    yaxis  tick on",
    Tick_Major_Line,
    "@    yaxis  tick minor ticks 1",
    "@    yaxis  tick default 6",
    "@    yaxis  tick place rounded true",
    "@    yaxis  tick in ",
    "@    yaxis  tick major size 1.00",
    "@    yaxis  tick major color 1",
    "@    yaxis  tick major linewidth 1.0",
    "@    yaxis  tick major linestyle 1",
    "@    yaxis  tick major grid off",
    "@    yaxis  tick minor color 1",
    "@    yaxis  tick minor linewidth 1.0 ",
    "@    yaxis  tick minor linestyle 1",
    "@    yaxis  tick minor grid off",
    "@    yaxis  tick minor size 0.500000",
    "@    yaxis  ticklabel on",
    "@    yaxis  ticklabel format general",
    "@    yaxis  ticklabel prec 5",
    "@    yaxis  ticklabel formula \"\"",
    "@    yaxis  ticklabel append \"\"",
    "@    yaxis  ticklabel prepend \"\"",
    "@    yaxis  ticklabel angle 0",
    "@    yaxis  ticklabel skip 0",
    "@    yaxis  ticklabel stagger 0",
    "@    yaxis  ticklabel place normal",
    "@    yaxis  ticklabel offset auto",
    "@    yaxis  ticklabel offset 0.000000 , 0.010",
    "@    yaxis  ticklabel start type auto",
    "@    yaxis  ticklabel start 0.000000",
    "@    yaxis  ticklabel stop type auto",
    "@    yaxis  ticklabel stop 0.000000",
    "@    yaxis  ticklabel char size 1.000",
    "@    yaxis  ticklabel font 0",
    "@    yaxis  ticklabel color 1",
    "@    yaxis  tick place both",
    "@    yaxis  tick spec type none",
};

// The legend is placed in view coordinates, so 0.85, 0.8 lies in the upper right of the frame
// whatever the data range. Its entries are the legend texts of the set tables.
const char* const Legend_Frame[] = {
    "@    altxaxis  off",
    "@    altyaxis  off",
    "@    legend on",
    "@    legend loctype view",
    "@    legend 0.85, 0.8",
    "@    legend box color 1",
    "@    legend box pattern 1",
    "@    legend box linewidth 1.0",
    "@    legend box linestyle 1",
    "@    legend box fill color 0",
    "@    legend box fill pattern 1",
    "@    legend font 0",
    "@    legend char size 1.000000",
    "@    legend color 1",
    "@    legend length 4",
    "@    legend vgap 1",
    "@    legend hgap 1",
    "@    legend invert false",
    "@    frame type 0 ",
    "@    frame linestyle 1",
    "@    frame linewidth 1.0",
    "@    frame color 1",
    "@    frame pattern 1",
    "@    frame background color 0  ",
    "@    frame background pattern 0",
};

// Observed intensities: small black circles (symbol 1, size 0.25) with line type 0, so the points
// are not joined. The number in s0 ties this style to the data written under the target G0.S0.
const char* const Set_0[] = {
    "@    s0 hidden false",
    "@    s0 type xy",
    "@    s0 symbol 1",
    "@    s0 symbol size 0.250000",
    "@    s0 symbol color 1",
    "@    s0 symbol pattern 1",
    "@    s0 symbol fill color 1",
    "@    s0 symbol fill pattern 0",
    "@    s0 symbol linewidth 1.0",
    "@    s0 symbol linestyle 1",
    "@    s0 symbol char 65",
    "@    s0 symbol char font 0",
    "@    s0 symbol skip 0",
    "@    s0 line type 0",
    "@    s0 line linestyle 1",
    "@    s0 line linewidth 1.0",
    "@    s0 line color 1",
    "@    s0 line pattern 1",
    "@    s0 baseline type 0",
    "@    s0 baseline off",
    "@    s0 dropline off",
    "@    s0 fill type 0",
    "@    s0 fill rule 0",
    "@    s0 fill color 1",
    "@    s0 fill pattern 1",
    "@    s0 avalue off",
    "@    s0 avalue type 2",
    "@    s0 avalue char size 1.00",
    "@    s0 avalue font 0",
    "@    s0 avalue color 1",
    "@    s0 avalue rot 0",
    "@    s0 avalue format general",
    "@    s0 avalue prec 3",
    "@    s0 avalue prepend \"\"",
    "@    s0 avalue append \"\" ",
    "@    s0 avalue offset 0.00 , 0.00",
    "@    s0 errorbar on ",
    "@    s0 errorbar place both",
    "@    s0 errorbar color 1 ",
    "@    s0 errorbar pattern 1",
    "@    s0 errorbar size 1.000",
    "@    s0 errorbar linewidth 1.0",
    "@    s0 errorbar linestyle 1",
    "@    s0 errorbar riser linewidth 1.0",
    "@    s0 errorbar riser linestyle 1",
    "@    s0 errorbar riser clip off",
    "@    s0 errorbar riser clip length 0.10",
    "@    s0 comment \"Cols 1:2\"",
    "@    s0 legend  \"Yobs\"",
};

// Calculated intensities: no symbol and a straight red line through the points, drawn over the
// observed circles. The data are those of pass 1 of the loop in Write_Grace_File.
const char* const Set_1[] = {
    "@    s1 hidden false",
    "@    s1 type xy ",
    "@    s1 symbol 0",
    "@    s1 symbol size 1.0000",
    "@    s1 symbol color 2",
    "@    s1 symbol pattern 1",
    "@    s1 symbol fill color 2",
    "@    s1 symbol fill pattern 0",
    "@    s1 symbol linewidth 1.0 ",
    "@    s1 symbol linestyle 1",
    "@    s1 symbol char 65 ",
    "@    s1 symbol char font 0",
    "@    s1 symbol skip 0 ",
    "@    s1 line type 1",
    "@    s1 line linestyle 1",
    "@    s1 line linewidth 1.0",
    "@    s1 line color 2   ",
    "@    s1 line pattern 1 ",
    "@    s1 baseline type 0",
    "@    s1 baseline off",
    "@    s1 dropline off",
    "@    s1 fill type 0 ",
    "@    s1 fill rule 0 ",
    "@    s1 fill color 1",
    "@    s1 fill pattern 1 ",
    "@    s1 avalue off",
    "@    s1 avalue type 2",
    "@    s1 avalue char size 1.00",
    "@    s1 avalue font 0",
    "@    s1 avalue color 1",
    "@    s1 avalue rot 0",
    "@    s1 avalue format general",
    "@    s1 avalue prec 3",
    "@    s1 avalue prepend \"\"",
    "@    s1 avalue append \"\"",
    "@    s1 avalue offset 0.00 , 0.00",
    "@    s1 errorbar on",
    "@    s1 errorbar place both",
    "@    s1 errorbar color 2",
    "@    s1 errorbar pattern 1",
    "@    s1 errorbar size 1.000",
    "@    s1 errorbar linewidth 1.0",
    "@    s1 errorbar linestyle 1  ",
    "@    s1 errorbar riser linewidth 1.0",
    "@    s1 errorbar riser linestyle 1",
    "@    s1 errorbar riser clip off",
    "@    s1 errorbar riser clip length 0.10",
    "@    s1 comment \"Cols 1:3\"",
    "@    s1 legend  \"Ycalc\"",
};

// Difference curve: a blue line without symbols. Its values are already shifted down when they are
// written, so the heights read from the axis are not the plain differences.
const char* const Set_2[] = {
    "@    s2 hidden false",
    "@    s2 type xy ",
    "@    s2 symbol 0",
    "@    s2 symbol size 1.0",
    "@    s2 symbol color 4 ",
    "@    s2 symbol pattern 1",
    "@    s2 symbol fill color 4",
    "@    s2 symbol fill pattern 0",
    "@    s2 symbol linewidth 1.0 ",
    "@    s2 symbol linestyle 1",
    "@    s2 symbol char 65",
    "@    s2 symbol char font 0",
    "@    s2 symbol skip 0 ",
    "@    s2 line type 1",
    "@    s2 line linestyle 1",
    "@    s2 line linewidth 1.0",
    "@    s2 line color 4",
    "@    s2 line pattern 1",
    "@    s2 baseline type 0",
    "@    s2 baseline off",
    "@    s2 dropline off",
    "@    s2 fill type 0 ",
    "@    s2 fill rule 0 ",
    "@    s2 fill color 1",
    "@    s2 fill pattern 1",
    "@    s2 avalue off",
    "@    s2 avalue type 2",
    "@    s2 avalue char size 1.00",
    "@    s2 avalue font 0",
    "@    s2 avalue color 1",
    "@    s2 avalue rot 0",
    "@    s2 avalue format general",
    "@    s2 avalue prec 3",
    "@    s2 avalue prepend \"\"",
    "@    s2 avalue append \"\"",
    "@    s2 avalue offset 0.00 , 0.00",
    "@    s2 errorbar on ",
    "@    s2 errorbar place both ",
    "@    s2 errorbar color 4",
    "@    s2 errorbar pattern 1",
    "@    s2 errorbar size 1.0000",
    "@    s2 errorbar linewidth 1.0 ",
    "@    s2 errorbar linestyle 1   ",
    "@    s2 errorbar riser linewidth 1.0",
    "@    s2 errorbar riser linestyle 1",
    "@    s2 errorbar riser clip off",
    "@    s2 errorbar riser clip length 0.10",
    "@    s2 comment \"Cols 1:4\"  ",
    "@    s2 legend  \"Yobs-Ycalc\"",
};

// Reflection positions: symbol 11 draws a character, and character 124 is the vertical bar, so
// each reflection becomes a green tick. Line type 0 keeps the ticks unjoined. Their heights
// separate the phases.
const char* const Set_3[] = {
    "@    s3 hidden false",
    "@    s3 type xy  ",
    "@    s3 symbol 11",
    "@    s3 symbol size 1.000000",
    "@    s3 symbol color 15 ",
    "@    s3 symbol pattern 1",
    "@    s3 symbol fill color 15",
    "@    s3 symbol fill pattern 0",
    "@    s3 symbol linewidth 1.0 ",
    "@    s3 symbol linestyle 1",
    "@    s3 symbol char 124",
    "@    s3 symbol char font 0",
    "@    s3 symbol skip 0",
    "@    s3 line type 0",
    "@    s3 line linestyle 1",
    "@    s3 line linewidth 1.0",
    "@    s3 line color 4",
    "@    s3 line pattern 1",
    "@    s3 baseline type 0",
    "@    s3 baseline off",
    "@    s3 dropline off",
    "@    s3 fill type 0",
    "@    s3 fill rule 0",
    "@    s3 fill color 1",
    "@    s3 fill pattern 1",
    "@    s3 avalue off",
    "@    s3 avalue type 2",
    "@    s3 avalue char size 1.00",
    "@    s3 avalue font 0",
    "@    s3 avalue color 1",
    "@    s3 avalue rot 0",
    "@    s3 avalue format general",
    "@    s3 avalue prec 3",
    "@    s3 avalue prepend \"\"",
    "@    s3 avalue append \"\"",
    "@    s3 avalue offset 0.00 , 0.00",
    "@    s3 errorbar on ",
    "@    s3 errorbar place both",
    "@    s3 errorbar color 15",
    "@    s3 errorbar pattern 1",
    "@    s3 errorbar size 1.000",
    "@    s3 errorbar linewidth 1.0",
    "@    s3 errorbar linestyle 1",
    "@    s3 errorbar riser linewidth 1.0",
    "@    s3 errorbar riser linestyle 1",
    "@    s3 errorbar riser clip off",
    "@    s3 errorbar riser clip length 0.10",
    "@    s3 comment \"Cols 1:2\"",
    "@    s3 legend  \"Bragg Pos.\"",
};

// Doubles a tick spacing while the range holds ten or more of them.
int spacing(float range, int start) {
  // With range 9000 and start 100 the ratio falls through 90, 45, 22.5 and 11.25 to 5.6, which
  // rounds to 6, so the result is 1600. The ratio is rounded before the test, so 9.5 still counts
  // as ten. A negative or non-finite range returns start unchanged.
  int s = start;
  for (int k = 0; k < 40; ++k) {
    const float r = range / static_cast<float>(s);
    if (!std::isfinite(r) || vx::rt::nint(r) < 10) break;
    s *= 2;
  }
  return s;
}
}  // namespace

// Prepares the shifted difference and the scales first, because the axis limits and tick spacings
// come before the data in the file. When cols is given, its columns replace the stored observed
// and calculated values, point by point as far as they reach. The abscissas are taken from the
// pattern in either case, and a is used as the top of the vertical axis. The return value is the
// result of Commit.
bool Write_Grace_File(int n, int nref, float a, const Vardex_Profile_File::Profile_Columns* cols) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1)}));
  // The caller's count is held to the sizes of the reflection arrays, so the tick loop at the end
  // cannot index past them.
  nref = std::clamp(nref, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  vx::rt::Text<10> date, time;
  FE::Date_Time_Text(date, time);

  // Both ends of a region belong to it. The same test serves points and reflections, so an
  // excluded stretch shows neither data nor ticks.
  auto excluded = [&](float x) {
    for (int r = 1; r <= nex; ++r)
      if (pat.Excl_Low(r) <= x && x <= pat.Excl_High(r)) return true;
    return false;
  };
  // Points count from 1 and the columns from 0, hence i - 1. A column shorter than the pattern
  // covers its own length, and the stored value is used beyond that.
  auto observed = [&](int i) {
    const size_t r = static_cast<size_t>(i - 1);
    return cols != nullptr && r < cols->Y.size() ? cols->Y[r] : D::Y(i, n);
  };
  auto calculated = [&](int i) {
    const size_t r = static_cast<size_t>(i - 1);
    return cols != nullptr && r < cols->YC.size() ? cols->YC[r] : D::YC(i, n);
  };
  // Distance between the tick rows, one sixteenth of a: with a = 8000 it is 500, so phase 1 stands
  // at 0, phase 2 at -500 and phase 3 at -1000. The clamp comes before the conversion to int,
  // which a huge value would overflow.
  const int h = static_cast<int>(std::clamp(std::trunc(a * 0.0625f), -2.0e9f, 2.0e9f));
  std::vector<float> diff(static_cast<size_t>(npts) + 1, 0.0f);
  float dmin = FLT_MAX;
  for (int i = 1; i <= npts; ++i) {
    const float x = D::TXV(i, n);
    // An excluded point counts as no difference, so a wild value in a region that is not drawn
    // cannot stretch the axis downwards.
    const float d = excluded(x) ? 0.0f : observed(i) - calculated(i);
    // The curve is moved down by a quarter of a to clear the pattern. For a = 8000 its zero line
    // is at -2000, below the tick rows of phases 1 to 4.
    diff[static_cast<size_t>(i)] = d - a * 0.25f;
    dmin = std::min(dmin, diff[static_cast<size_t>(i)]);
  }
  const bool tof = pat.Uni == 1;
  const char* tick_format = tof ? "(f12.3,i10)" : "(f12.5,i10)";
  // Larger intensities get fewer decimals, and the same choice sets where the search for the tick
  // spacing starts: a = 8000 gives 3 decimals here and a start of 1000 below.
  const int decimals = a < 1000.0f ? 4 : a < 1.0e4f ? 3 : a < 1.0e5f ? 2 : a < 1.0e6f ? 1 : 0;
  // Put together at run time because both fields vary: a = 8000 on an angle scale gives
  // (f12.5,f12.3). Time-of-flight abscissas are large numbers and get three decimals instead of
  // five.
  const std::string point_format = std::string(tof ? "(f12.3,f12." : "(f12.5,f12.") + std::to_string(decimals) + ")";
  const int e0 = decimals == 4 ? 100 : decimals == 3 ? 1000 : decimals == 2 ? 10000 : decimals == 1 ? 100000 : 1000000;
  // The spacing of a time-of-flight axis follows its range: 2000 to 22000 starts at 500 and ends
  // at 4000. Other units use 10.
  const int f = tof && npts >= 1 ? spacing(D::TXV(npts, n) - D::TXV(1, n), 500) : 10;
  // The range reaches from the lowest shifted difference up to a: with a = 8000 and dmin = -2400
  // it is 10400, which holds ten steps of 1000, so the spacing becomes 2000.
  const int e = spacing(a - dmin, e0);

  // The pattern number enters the name just when there are several patterns, so that they do not
  // share one file: job.agr for a single one, job_2.agr for the second of several.
  const std::string name = vx::rt::trim(FE::Job_Code.view()) +
                           (RD::Pattern_Count() < 2 ? std::string() : std::string("_").append(std::to_string(n))) + ".agr";
  Staged_File g(name, false);
  // The table is taken by reference, so it keeps its array type and the loop knows its length.
  auto lines = [&](const auto& block) {
    for (const char* l : block) g.Line(l);
  };
  lines(Head);
  g.Line(std::string("@timestamp def  \"").append(vx::rt::trim(FE::Date_Text.view())).append("\" "));
  lines(Region_0);
  lines(Region_1);
  lines(Region_2);
  lines(Region_3);
  lines(Region_4);
  lines(Graph_Head);
  // The horizontal range covers the whole pattern, with excluded stretches left as gaps; without
  // points both limits are zero.
  g.Line(vx::rt::sformat("(A,F14.5)", "@    world xmin ", npts >= 1 ? D::TXV(1, n) : 0.0f));
  g.Line(vx::rt::sformat("(A,F14.5)", "@    world xmax ", npts >= 1 ? D::TXV(npts, n) : 0.0f));
  // The lower limit comes from the difference curve alone; the tick rows play no part in it.
  g.Line(vx::rt::sformat("(A,F14.2)", "@    world ymin ", dmin));
  g.Line(vx::rt::sformat("(A,F14.2)", "@    world ymax ", a));
  lines(Graph_View);
  std::string title(RD::Run.Title.view());
  // A leading COMM is cut off before the title is printed; the search is tied to position 0, so
  // the same letters later in the title stay.
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  g.Line(std::string("@    title \" ").append(vx::rt::trim(title)).append(" \" "));
  lines(Graph_Title);
  for (const char* l : X_Axis) {
    if (l == Label_Line)
      // A pattern in Q or 1/d is named by its own unit, never by the energy of the last case.
      g.Line(pat.Uni == 0   ? "@    xaxis  label \"2Theta (degrees)\""
             : pat.Uni == 1 ? "@    xaxis  label \"T.O.F.(micro-seconds)\""
             : pat.Uni == 3 ? "@    xaxis  label \"Q (1/Angstroms)\""
             : pat.Uni == 4 ? "@    xaxis  label \"1/d (1/Angstroms)\""
                            : "@    xaxis  label \"Energy(KeV)\"  ");
    else if (l == Tick_Major_Line)
      g.Line(vx::rt::sformat("(A,I8)", "@    xaxis  tick major", f));
    else
      g.Line(l);
  }
  // The marker is replaced in place, as in the horizontal axis, so the spacing line keeps its
  // position among the axis settings.
  for (const char* l : Y_Axis) g.Line(l == Tick_Major_Line ? vx::rt::sformat("(A,I8)", "@    yaxis  tick major", e) : l);
  lines(Legend_Frame);
  lines(Set_0);
  lines(Set_1);
  lines(Set_2);
  lines(Set_3);
  // Passes 0, 1 and 2 write the observed, calculated and difference data. The number is used both
  // in the target name and to choose the value, so it has to agree with the order of the style
  // tables.
  for (int s = 0; s <= 2; ++s) {
    g.Line(std::string("@target G0.S").append(std::to_string(s)));
    g.Line("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const float x = D::TXV(i, n);
      // The point is left out of all three sets, so the zero difference stored for it is never
      // drawn.
      if (excluded(x)) continue;
      const float y = s == 0 ? observed(i) : s == 1 ? calculated(i) : diff[static_cast<size_t>(i)];
      g.Line(vx::rt::sformat(point_format, x, y));
    }
  }
  g.Line("@target G0.S3");
  g.Line("@type xy");
  for (int J = 1; J <= nref; ++J) {
    const float P = Vardex_Reflections::Peak_Position(n, J);
    if (excluded(P)) continue;
    const int phase = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(J, n)).phase;
    // The height is a whole number, which is why the ticks have their own format with an integer
    // field. Rows go downwards from zero by h per phase.
    g.Line(vx::rt::sformat(tick_format, P, -(phase - 1) * h));
  }
  return g.Commit();
}

}  // namespace Vardex_Result_Files
