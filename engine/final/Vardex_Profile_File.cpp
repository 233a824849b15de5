/*
 * Writes the .prf file of one powder pattern to the shared unit Prf_Unit. Write_Profile_File opens
 * the file, chooses the layout by the pattern's Prf and closes it; the layouts expect the unit to
 * be open already and write their records in a fixed order. Intensities come from the run's arrays
 * or, for Ins -11, from columns that Raw_Scale_Columns rebuilds from the data file. The run's
 * arrays count from 1 and those columns from 0, and the arrays are read but not altered here.
 */
#include "final/Vardex_Profile_File.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_File {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using Vardex_Reflections::Pattern_Zero;

namespace {

// A pattern in Q or 1/d carries, as the banks do, its zero with the instrument's and the current calibration, and
// its unit, so that a plot knows its abscissa.
bool q_abscissa(const RD::Pattern_Record& pat) { return pat.Uni == 3 || pat.Uni == 4; }

const std::string TAB = "\t";

// Rows of a pattern column that the arrays hold.
int points_of(int n) { return std::min(RD::Pattern(n).NPTS, D::Y.allocated() ? D::Y.ubound(1) : 0); }
// Limits the list length to what the array holds; a negative length or an array not yet allocated
// gives 0, so the loops over reflections simply do not run.
int reflections_of(int nref) { return std::clamp(nref, 0, D::IREFS.allocated() ? D::IREFS.ubound(1) : 0); }

// Copies points 1 to count of pattern n into places 0 to count - 1; a count of zero or less gives
// an empty vector.
std::vector<float> column(const D::Mat<float>& m, int n, int count) {
  std::vector<float> v(static_cast<size_t>(std::max(count, 0)));
  for (int i = 1; i <= count; ++i) v[static_cast<size_t>(i - 1)] = m(i, n);
  return v;
}

// First line of every layout: the title and the first phase's cell, space group and the temperature.
std::string title_line() {
  std::string title = RD::Run.Title.trimmed();
  // Drops the leading keyword from the title. A title shorter than four characters just compares
  // as different and stays whole.
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  const RD::Phase_Record& ph = RD::Phase(1);
  vx::rt::Text<200> cell;
  const std::string spgr = "   SPGR: " + std::string(ph.SpaceGroup_Symbol.view()) + "   TEMP:  ";
  vx::rt::write_to(cell, "(A,3F10.5,3F10.4,A,F8.2)", "  CELL: ", ph.Cell->Lengths, ph.Cell->Angles, spgr,
                   RD::Pattern(1).Tsamp);
  return vx::rt::trim(title) + "  " + cell.trimmed();
}

// Reflection counts and vector counts of the phases first..last.
std::vector<int> counts(int n, int first, int last) {
  // All reflection counts come first, then all vector counts. Two phases with 120 and 80
  // reflections, the second with one vector, give 120, 80, 0, 1.
  std::vector<int> v;
  for (int p = first; p <= last; ++p) v.push_back(RD::Phase_Pattern(p, n).N_Refl);
  for (int p = first; p <= last; ++p) v.push_back(RD::Phase(p).Nvk);
  return v;
}

// The vectors carry no phase number: a reader assigns them by their order and the vector counts
// written earlier.
void write_vectors(int total_nvk) {
  if (total_nvk == 0) return;
  for (int p = 1; p <= RD::Phase_Count(); ++p)
    for (int j = 1; j <= std::min(RD::Phase(p).Nvk, D::N_EQ); ++j)
      vx::rt::write(Prf_Unit, "(3F10.5)", RD::Restraints(p).Kvec(j).K);
}



// Both limits belong to the region, and the number of regions is held within IEXCL so that the
// limits are never read past their arrays.
bool in_excluded_region(const RD::Pattern_Record& pat, float x) {
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  for (int e = 1; e <= nex; ++e)
    if (pat.Excl_Low(e) <= x && x <= pat.Excl_High(e)) return true;
  return false;
}

}  // namespace

// Writes whole columns one after the other: all observed values, all calculated ones, then
// reflection codes and positions. No record marks where a column ends, so the point and reflection
// counts in the head must match what follows.
void Write_Prf_Blocked(int n, int total_nvk, int nref, float zero, float ymax, const Profile_Columns* cols) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int nph = RD::Phase_Count();
  const int npts = points_of(n);
  nref = reflections_of(nref);
  // Trades decimals for digits so that the largest value still fits seven columns: a ymax of 2500
  // takes f7.2 and prints as 2500.00, exactly filling the field.
  const char* fmt = ymax < 100.0f     ? "(8(f7.4,1x))"
                    : ymax < 1000.0f  ? "(8(f7.3,1x))"
                    : ymax < 10000.0f ? "(8(f7.2,1x))"
                    : ymax < 100000.0f ? "(8(f7.1,1x))"
                                       : "(8(f7.0,1x))";
  vx::rt::write(Prf_Unit, "(A)", title_line());
  vx::rt::write(Prf_Unit, "(A,F9.4)", "3111   1.0000", zero);
  vx::rt::write(Prf_Unit, "(2F8.3,F8.5,2I8)", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni);
  // A bank gives its zero with the instrument's and its calibration, a pattern in Q or 1/d its zero and its
  // Dtt terms, where a 2theta pattern gives its zero and displacements.
  if (q_abscissa(pat))
    vx::rt::write(Prf_Unit, "(I3,I7,5F10.5)", nph, npts, pat.Lambda1, pat.Lambda2, Pattern_Zero(n), pat.Dtt1, pat.Dtt2);
  else if (pat.Uni == 0)
    vx::rt::write(Prf_Unit, "(I3,I7,5F10.5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.Glb(RD::glb::Zero),
                  pat.Glb(RD::glb::SyCos), pat.Glb(RD::glb::SySin));
  else
    vx::rt::write(Prf_Unit, "(I3,I7,5F10.5)", nph, npts, pat.Lambda1, pat.Lambda2, Pattern_Zero(n),
                  pat.Glb(RD::glb::Dtt1), pat.Glb(RD::glb::Dtt2));
  // Eight phases give eight reflection and eight vector counts, just filling a record of 16. With
  // ten phases the first record covers phases 1 to 8 and the second holds four numbers for phases
  // 9 and 10.
  if (nph <= 8) {
    vx::rt::write(Prf_Unit, "(16I5)", counts(n, 1, nph));
  } else {
    vx::rt::write(Prf_Unit, "(16I5)", counts(n, 1, 8));
    vx::rt::write(Prf_Unit, "(16I5)", counts(n, 9, nph));
  }
  // The replacement columns are built with the same points_of length, so they agree with the point
  // count already written in the head.
  vx::rt::write(Prf_Unit, fmt, cols ? cols->Y : column(D::Y, n, npts));
  vx::rt::write(Prf_Unit, fmt, cols ? cols->YC : column(D::YC, n, npts));
  std::vector<int> codes, ivk;
  std::vector<float> positions;
  for (int J = 1; J <= nref; ++J) {
    codes.push_back(D::IREFS(J, n));
    positions.push_back(D::REFS(J, 2, n));
    ivk.push_back(D::IHKL(J, n));
  }
  vx::rt::write(Prf_Unit, "(8I10)", codes);
  vx::rt::write(Prf_Unit, "(10F8.3)", positions);
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  vx::rt::write(Prf_Unit, "(I8)", pat.Nex);
  for (int e = 1; e <= nex; ++e) vx::rt::write(Prf_Unit, "(2F8.2)", pat.Excl_Low(e), pat.Excl_High(e));
  // The vectors and the number held for each reflection in IHKL are written only when some phase
  // has a vector; otherwise the file ends with the excluded regions.
  if (total_nvk != 0) {
    write_vectors(total_nvk);
    vx::rt::write(Prf_Unit, "(24I3)", ivk);
  }
}

// Writes one line per point with tab-separated columns, ready to plot: intensities are scaled to
// fit their fields, the difference curve is moved below the profile and the tick marks are stacked
// by phase.
void Write_Prf_Tabbed(int n, int nref, int total_nvk, float ymin, float ymax, const Profile_Columns* cols) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int nph = RD::Phase_Count();
  const int npts = points_of(n);
  nref = reflections_of(nref);

  // Divides by ten until the maximum is below a million. A ymax of 5000000 gives x = 500000 and g
  // = 0.1, and g must then multiply every intensity written, while x serves for the offsets.
  float g = 1.0f, x = ymax;
  while (x >= 1.0e6f) {
    g *= 0.1f;
    x *= 0.1f;
  }
  // The larger the scaled maximum, the fewer the decimals in the eight-column fields: x = 2500
  // gives two. The one column more than in the blocked layout leaves room for the minus sign of
  // the shifted difference.
  const int d = x < 100.0f ? 4 : x < 1000.0f ? 3 : x < 10000.0f ? 2 : x < 100000.0f ? 1 : 0;
  // The vertical step between the tick rows of two phases, a sixteenth of the maximum cut to an
  // integer: x = 2500 gives 156.
  const int G = static_cast<int>(x / 16.0f);
  const std::string dd = std::to_string(d);
  const std::string profile_fmt = "(f12.4,4(a,f8." + dd + "))";
  const std::string long_fmt = "(f12.4,4(a,f8." + dd + "),a,f12.4,a,i8,a,3i3,a,2i3)";

  int total_refl = 0;
  for (int p = 1; p <= D::NPHT; ++p) total_refl += RD::Phase_Pattern(p, n).N_Refl;
  // The reflections are carried in the point lines only while there are points enough for them.
  const bool carried = pat.Prf == -3 && npts >= total_refl;
  const std::string w = carried ? "5" : "6";

  vx::rt::write(Prf_Unit, "(A)", title_line());
  // As in the blocked layout, with the kind of abscissa last.
  if (q_abscissa(pat))
    vx::rt::write(Prf_Unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda1, pat.Lambda2, Pattern_Zero(n), pat.Dtt1,
                  pat.Dtt2, pat.Uni);
  else if (pat.Uni == 0)
    vx::rt::write(Prf_Unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.Glb(RD::glb::Zero),
                  pat.Glb(RD::glb::SyCos), pat.Glb(RD::glb::SySin), 0);
  else
    vx::rt::write(Prf_Unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda1, pat.Lambda2, Pattern_Zero(n),
                  pat.Glb(RD::glb::Dtt1), pat.Glb(RD::glb::Dtt2), pat.Uni);
  std::vector<int> last;
  if (nph <= 8) {
    last = counts(n, 1, nph);
  } else {
    vx::rt::write(Prf_Unit, "(16I" + w + ")", counts(n, 1, 8));
    last = counts(n, 9, nph);
  }
  // The number of excluded regions shares the last record of counts, which is why the format
  // allows 17 values: eight phases take 16 and this one more.
  last.push_back(pat.Nex);
  vx::rt::write(Prf_Unit, "(17I" + w + ")", last);
  write_vectors(total_nvk);
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  for (int e = 1; e <= nex; ++e) vx::rt::write(Prf_Unit, "(2F14.5)", pat.Excl_Low(e), pat.Excl_High(e));
  // Every abscissa's name takes the seven columns of " 2Theta": plotting programs tell the layout by the heading's
  // length.
  const char* abscissa = pat.Uni == 1   ? " T.O.F."
                         : pat.Uni == 2 ? " Energy"
                         : pat.Uni == 3 ? "      Q"
                         : pat.Uni == 4 ? "    1/d"
                                        : " 2Theta";
  std::string head = std::string(abscissa) + TAB + "Yobs" + TAB + "Ycal" + TAB + "Yobs-Ycal" + TAB + "Backg" + TAB;
  if (carried) head += "Bragg" + TAB;
  head += "Posr" + TAB + "(hkl)" + TAB + "K";
  vx::rt::write(Prf_Unit, "(A)", head);

  struct Point {
    float x, yobs, ycal, diff, back;
  };
  auto point = [&](int i) {
    Point pt;
    pt.x = D::TXV(i, n);
    // The replacement columns start at 0, hence i - 1, while the run's arrays take i itself.
    const float yo = cols ? cols->Y[static_cast<size_t>(i - 1)] : D::Y(i, n);
    const float yc = cols ? cols->YC[static_cast<size_t>(i - 1)] : D::YC(i, n);
    pt.yobs = g * yo;
    pt.ycal = g * yc;
    // Inside an excluded region the difference is set flat before the shift, so the curve stays on
    // its base line there.
    pt.diff = in_excluded_region(pat, pt.x) ? 0.0f : g * (yo - yc);
    // Lowers the curve by a quarter of the scaled maximum. With g = 1 and x = 2000, an observed
    // 1000 against a calculated 900 gives 100 - 500 = -400; an excluded point gives -500.
    pt.diff -= x / 4.0f;
    pt.back = g * Vardex_Profile_Calculation::Background_Value(i, n) - g * ymin / 4.0f;
    return pt;
  };
  struct Tick {
    float pos;
    int level;
    Vardex_Reflections::Reflection_Code rc;
  };
  auto tick = [&](int J) {
    Tick t;
    t.rc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(J, n));
    t.pos = Vardex_Reflections::Peak_Position(n, J);
    // Phase 1 lies at level 0 and each further phase one step lower: with G = 156, phase 3 is
    // drawn at -312.
    t.level = G * (1 - t.rc.phase);
    return t;
  };
  const std::string open = TAB + "(";
  const std::string close = ")" + TAB;
  // As wide as an intensity field, it stands in for the four intensities in lines that hold only a
  // tick mark, keeping the tabs aligned with the heading.
  const std::string blank8(8, ' ');

  // Here the reflections follow the points on lines of their own, with the position in the
  // abscissa column and the level in the sixth one, under Posr.
  if (!carried) {
    for (int i = 1; i <= npts; ++i) {
      const Point pt = point(i);
      vx::rt::write(Prf_Unit, profile_fmt, pt.x, TAB, pt.yobs, TAB, pt.ycal, TAB, pt.diff, TAB, pt.back);
    }
    for (int J = 1; J <= nref; ++J) {
      const Tick t = tick(J);
      vx::rt::write(Prf_Unit, "(F12.4,9A,I8,A,3I3,A,2I3)", t.pos, TAB, blank8, TAB, blank8, TAB, blank8, TAB, blank8,
                    TAB, t.level, open, t.rc.h, t.rc.k, t.rc.l, close, D::IHKL(J, n), t.rc.wavelength);
    }
    return;
  }
  // A point and a reflection share a line only because they have the same number, not because
  // their positions agree. The smaller count keeps i valid in both lists, and the remaining points
  // follow without a reflection.
  const int both = std::min(npts, nref);
  for (int i = 1; i <= both; ++i) {
    const Point pt = point(i);
    const Tick t = tick(i);
    vx::rt::write(Prf_Unit, long_fmt, pt.x, TAB, pt.yobs, TAB, pt.ycal, TAB, pt.diff, TAB, pt.back, TAB, t.pos, TAB,
                  t.level, open, t.rc.h, t.rc.k, t.rc.l, close, D::IHKL(i, n), t.rc.wavelength);
  }
  for (int i = both + 1; i <= npts; ++i) {
    const Point pt = point(i);
    vx::rt::write(Prf_Unit, profile_fmt, pt.x, TAB, pt.yobs, TAB, pt.ycal, TAB, pt.diff, TAB, pt.back);
  }
}

bool Raw_Count_Columns(int n, Profile_Columns& cols) {
  const int npts = points_of(n);
  const std::string file = FE::Data_File_Name(n).trimmed() + ".dat";
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  // The order of the tests matters: the file is opened only once a unit is free and there are
  // points to fill, so this return leaves nothing open.
  if (unit < 0 || npts < 1 || !vx::rt::open(unit, file, o).ok()) return false;
  std::string line;
  bool ok = true;
  // Passes over four lines; the fifth must give first, step and last, and a step of 0 is refused
  // because the next calculation divides by it.
  for (int k = 0; k < 4 && ok; ++k) ok = vx::rt::read_line(unit, line).ok();
  float first = 0.0f, step = 0.0f, last = 0.0f;
  ok = ok && vx::rt::read_line(unit, line).ok() && vx::rt::read_list_from(line, first, step, last).ok() && step != 0.0f;
  std::vector<float> times, counts;
  if (ok) {
    // One more than the number of steps, plus a half so that cutting to an integer rounds: 10 to
    // 20 by 0.05 gives 201.5 and so 201 points. The limit npts protects the columns filled below,
    // and a span that is not finite counts as 0.
    const float span = (last - first) / step + 1.5f;
    const int m = std::isfinite(span) ? static_cast<int>(std::clamp(span, 0.0f, static_cast<float>(npts))) : 0;
    // Pairs of (F6.0,F10.0), five a line, up to the end of the data or the first item that does not read.
    bool more = true;
    while (more && static_cast<int>(times.size()) < m && vx::rt::read_line(unit, line).ok()) {
      for (int c = 0; c < 5 && static_cast<int>(times.size()) < m; ++c) {
        // Each pair takes 16 characters, so the third starts at offset 32. Asking substr to start
        // beyond the end of a short line would throw, so the length is tested first and the empty
        // cell ends the reading.
        const std::string cell = line.size() > static_cast<size_t>(16 * c) ? line.substr(static_cast<size_t>(16 * c), 16) : "";
        float t = 0.0f, y = 0.0f;
        if (vx::rt::trim(cell).empty() || !vx::rt::read_from(cell, "(F6.0,F10.0)", t, y).ok()) {
          more = false;
          break;
        }
        times.push_back(t);
        counts.push_back(y);
      }
    }
  }
  // Reached after every successful open, also when the head could not be read, so the unit is
  // released before any later return.
  vx::rt::close(unit);
  double total = 0.0;
  for (float t : times) total += static_cast<double>(t);
  // Written as a negation so that a NaN total is refused along with zero and negative ones; the
  // mean divides every time below. Only after this test is cols touched.
  if (!ok || times.empty() || !(total > 0.0)) return false;
  const float mean = static_cast<float>(total / static_cast<double>(times.size()));
  cols.Y = column(D::Y, n, npts);
  cols.YC = column(D::YC, n, npts);
  cols.Scale.assign(cols.Y.size(), 1.0f);
  for (size_t i = 0; i < times.size(); ++i) {
    cols.Y[i] = counts[i];
    // Times of 8 and 12 have the mean 10 and give factors 0.8 and 1.2, so a calculated 500 becomes
    // 400 and 600. Points beyond the last pair read keep the run's values and a factor of 1.
    cols.Scale[i] = times[i] / mean;
    cols.YC[i] *= cols.Scale[i];
  }
  return true;
}

// The pointer returned refers to the caller's raw, which must therefore outlive the layout that
// uses it; nullptr makes the layout read the run's arrays.
const Profile_Columns* Raw_Scale_Columns(int n, Profile_Columns& raw) {
  if (RD::Pattern(n).Ins != -11) return nullptr;
  if (Raw_Count_Columns(n, raw)) return &raw;
  FE::Write_Line(" => The raw counts of " + FE::Data_File_Name(n).trimmed() +
                 ".dat could not be read: the profile is written on the normalised scale");
  return nullptr;
}

void Write_Profile_File(int n, int nref, float ymin, float ymax) {
  if (n < 1 || n > D::NPATT) return;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int prf = pat.Prf;
  // The plot-file pair and the Grace project are files of their own, written by the end of the run.
  if (prf == 0 || (prf >= 4 && prf <= 7)) return;
  // The error state is cleared before the open, so that the flag tested afterwards reflects this
  // open and not an earlier failure.
  FE::Init_Engine_Error();
  FE::Open_Job_Files(11, n, 0);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
  int total_nvk = 0;
  for (int p = 1; p <= RD::Phase_Count(); ++p) total_nvk += RD::Phase(p).Nvk;
  // Declared here so that the columns last until the layout is written, since cols may point to
  // them.
  Profile_Columns raw;
  const Profile_Columns* cols = Raw_Scale_Columns(n, raw);
  if (prf == 1)
    Write_Prf_Blocked(n, total_nvk, nref, pat.Glb(RD::glb::Zero), ymax, cols);
  else if (prf == 2)
    Write_Igor_Text(n, nref, cols);
  else if (prf == 3 || prf == -3)
    Write_Prf_Tabbed(n, nref, total_nvk, ymin, ymax, cols);
  FE::Close_Profile();
}

}  // namespace Vardex_Profile_File
