/*
 * Writes one pattern's profile to Prf_Unit as Igor text: the data waves come first, then the X
 * commands that plot them. A scan of the points sets one vertical scale, and the tick rows, the
 * excluded-region bars and the shift of the difference curve are all derived from it, so they
 * stack below the profile. A wave is written before the commands that use it, and the names built
 * from phase and region numbers have to match in both parts. Intensities come from the shared
 * arrays, or from columns the caller passes in.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Profile_File.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_File {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;

void put(const std::string& s) { vx::rt::write_line(Prf_Unit, s); }
// A phase or region number in full: one digit up to 9, two from 10.
std::string number(int k) { return std::to_string(k); }
}  // namespace

// When cols is given, its Y and YC must each hold at least as many values as the clamped point
// count, because the lambdas index them without a check. They are 0-based, unlike the 1-based
// shared arrays, hence the i - 1.
void Write_Igor_Text(int n, int nref, const Profile_Columns* cols) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int nph = std::clamp(RD::Phase_Count(), 0, D::NPHT);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1)}));
  nref = std::clamp(nref, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
  const bool observed = std::abs(pat.Job) < 2;
  const bool tof = pat.Job < 0;
  const std::string DQ = "\"";
  auto Y = [&](int i) { return cols ? cols->Y[static_cast<size_t>(i - 1)] : D::Y(i, n); };
  auto YC = [&](int i) { return cols ? cols->YC[static_cast<size_t>(i - 1)] : D::YC(i, n); };

  // Only points between Thmin and Thmax set the scale, though the waves below carry every point.
  // dmax keeps its start value when nothing is observed, and the offset made from it is then not
  // written.
  float imax = 0.0f, dmax = -99999.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = D::TXV(i, n);
    if (x < pat.Thmin || x > pat.Thmax) continue;
    imax = std::max(imax, YC(i));
    if (observed) {
      imax = std::max(imax, Y(i));
      dmax = std::max(dmax, Y(i) - YC(i));
    }
  }
  // A is the height of a tick row and B the gap between rows. With imax 3000 and two phases, A is
  // 100 and B is 25, so base is -(200 + 25) = -225, the foot of the last row. With dmax 400, doff
  // is -(400 + 250) = -650, which puts the highest difference at -250, one gap below that foot.
  const int A = static_cast<int>(imax / 30.0f), B = A / 4;
  const int base = -(nph * A + (nph - 1) * B);
  const int doff = static_cast<int>(-(dmax + static_cast<float>((A + B) * nph)));
  std::string legend;
  for (int p = 1; p <= nph; ++p) {
    if (p > 1) legend += "\\r";
    legend += vx::rt::trim(RD::Phase(p).Name.view()).substr(0, 30);
  }
  legend = legend.substr(0, 240);
  vx::rt::Text<10> d, t;
  FE::Date_Time_Text(d, t);
  // The stamps are built from the numeric values, read after the call above; d and t themselves
  // are not used again. The last field is in tenths of a second, so 789 milliseconds give 7.
  const vx::rt::FVec<int, 8>& v = FE::Date_Time_Values;
  const std::string date = vx::rt::sformat("(I2.2,A,I2.2,A,I4.4)", v(3), "/", v(2), "/", v(1));
  const std::string time = vx::rt::sformat("(I2.2,A,I2.2,A,I2.2,A,I1)", v(5), ":", v(6), ":", v(7), ".", v(8) / 100);

  put("IGOR");
  if (observed) {
    put(tof ? "WAVES     TOF,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    put("BEGIN");
    for (int i = 1; i <= npts; ++i)
      put(vx::rt::sformat("(F12.3,3F12.2)", D::TXV(i, n), Y(i), YC(i), Y(i) - YC(i)));
  } else {
    put(tof ? "WAVES     TOF,       Icalc" : "WAVES     TwoTheta,       Icalc");
    put("BEGIN");
    for (int i = 1; i <= npts; ++i) put(vx::rt::sformat("(F12.3,F12.2)", D::TXV(i, n), YC(i)));
  }
  put("END");
  for (int k = 1; k <= nph; ++k) {
    put(std::string("WAVES     Phase").append(number(k)).append(", tik").append(number(k)));
    put("BEGIN");
    // The reflections of all phases share one list, so it is scanned once per phase and filtered
    // on the decoded phase. Each tick gets the height -A, and the row's offset is applied later by
    // a plot command.
    for (int J = 1; J <= nref; ++J)
      if (Vardex_Reflections::Decode_Reflection_Code(D::IREFS(J, n)).phase == k)
        put(vx::rt::sformat("(F12.3,1X,I10)", Vardex_Reflections::Peak_Position(n, J), -A));
    put("END");
  }
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  for (int r = 1; r <= nex; ++r) {
    put(std::string("WAVES Excrg").append(number(r)).append(", excl").append(number(r)));
    put("BEGIN");
    // The two ends of a region are cut to the plotted range and placed at base. Mode 7 fills from
    // there up to zero, so the bar runs behind all tick rows.
    put(vx::rt::sformat("(F12.2,1X,I10)", std::max(pat.Thmin, pat.Excl_Low(r)), base));
    put(vx::rt::sformat("(F12.2,1X,I10)", std::min(pat.Thmax, pat.Excl_High(r)), base));
    put("END");
  }
  put("X Silent 1");
  put("X DefaultFont Times");
  if (observed) {
    put(tof ? "X Display Iobs, Icalc, Diff vs TOF" : "X Display Iobs, Icalc, Diff vs TwoTheta");
    put("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    put(vx::rt::sformat("(A,F8.2,A,F8.2)", "X SetAxis bottom ", pat.Thmin, ", ", pat.Thmax));
    put("X Modify lsize(Iobs)=2");
    put(vx::rt::sformat("(A,I7,A)", "X Modify offset(Diff)={0,", doff, "}"));
  } else {
    put("X Display Icalc vs TwoTheta");
  }
  put("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  put("X Modify mirror(left)=2, mirror(bottom)=2");
  put("X Modify gfSize=12");
  for (int r = 1; r <= nex; ++r) {
    const std::string e = number(r);
    put("X Append excl" + e + " vs Excrg" + e);
    put("X Modify mode(excl" + e + ")=7, hbFill(excl" + e + ")=4");
    put("X Modify rgb(excl" + e + ")=(6421,62320,64794)");
  }
  for (int k = 1; k <= nph; ++k) {
    put(std::string("X Append tik").append(number(k)).append(" vs Phase").append(number(k)));
    put(std::string("X Modify mode(tik").append(number(k)).append(")=1"));
  }
  // Phase 1 stays at offset 0. With A 100 and B 25, phase 2 moves by -125 and its sticks reach
  // from -125 to -225, which is base.
  for (int k = 2; k <= nph; ++k)
    put(std::string("X Modify offset(tik").append(number(k)).append(")={0,").append(vx::rt::sformat("(I6)", -(k - 1) * (A + B))).append("}"));
  const std::string code = vx::rt::trim(FE::Job_Code.view());
  if (observed) {
    // The doubled backslashes leave Igor's own escapes in the text: \\r breaks a line and \\Z09 or
    // \\Z12 switches the font size around the date.
    put("X TextBox /F=2/S=3/A=RT " + DQ + "Files: " + code + "\\rDate of fit: \\Z09 " + date + "/ " + time + "\\Z12\\r" +
        legend + "\\rChi2 = " + vx::rt::sformat("(F7.2)", Vardex_Pattern_Statistics::Pattern_Statistics(n).Chi2) + DQ);
  } else if (RD::Run.Dum == 0) {
    put("X TextBox /F=2/S=3/A=RT " + DQ + "File:" + code + "   \\rPattern calculation: \\Z09 " + date + "/ " + time +
        "\\Z12\\r" + legend + DQ);
  } else {
    put("X TextBox /F=2/S=3/A=RT " + DQ + "File:" + code + "\\rPattern calculation: \\Z09 " + date + "/ " + time +
        "\\Z12\\rRandomized with Poisson noise\\r" + legend + DQ);
  }
  put("X Label left " + DQ + "\\Z14Intensity" + DQ);
  put(tof ? "X Label bottom " + DQ + "\\Z14 TOF(in micro-seconds)" + DQ : "X Label bottom " + DQ + "\\Z142-Theta (in degrees)" + DQ);
  put("X TileWindows/O=1/C");
  put("X ShowInfo");
  std::string title = RD::Run.Title.trimmed();
  // Only a leading COMM is dropped; the same letters later in the title stay.
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  put("X | Title of data set: " + title);
  put("X | Date of run: " + date + " / " + time);
  put("X Beep");
  put("X Beep");
}

}  // namespace Vardex_Profile_File
