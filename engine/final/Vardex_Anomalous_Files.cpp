/*
 * Writes plot files of the difference between two patterns of one job, measured and calculated.
 * One path takes both patterns as they are, divides out the Lorentz-polarisation factor, brings
 * them to one scale and one grid, and subtracts. The other stays on the points of the first
 * pattern and simulates the second there, by pairing their reflections, recalculating the profile
 * and drawing Poisson counts. Both read the shared pattern arrays, so the profiles must have been
 * calculated before. Point vectors count from 1 and leave slot 0 unused.
 */
#include "final/Vardex_Anomalous_Files.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Anomalous_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using Vardex_Constants::Deg_Per_Rad_6_F;

// The second entry is also used by Write_Simulated_Anomalous, which writes its own X legend, so
// the order matters.
const char* const Head[] = {
    "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)",
    "# Y LEGEND TEXT   : Dif-Intensity (a.u.)",
};
// The curve count has to stay the last entry: Write_Simulated_Anomalous leaves that line out and
// writes its own.
const char* const Frame[] = {
    "# X AND Y GRADUATIONS:   6  8  5  5",
    "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
    "# GRID (X and Y):            0  0",
    "# FRAME FEATURES:           0.70    3    3    1    4    3",
    "# DRAW ERROR BARRS       :  N",
    "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
    "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
    "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
    "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
    "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
    "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
    "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
    "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
    "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)",
    "# NUMBER OF PATTERNS:            3          ",
};

// The reciprocal spacing of each point, its intensities net of background and both divided by the
// Lorentz-polarisation factor, and the calculated sum.
struct Corrected {
  // Slot 0 is unused, so each vector holds N + 1 values. Sum adds up C, and its ratio between two
  // patterns gives their common scale.
  std::vector<float> X, O, C;
  float Sum = 0.0f;
  int N = 0;
};

// Turns angles and raw intensities into values that can be compared between patterns of different
// wavelength and polarisation. The calculated profile is taken without subtracting a background,
// unlike the observed one.
Corrected correct(const Pattern_Points& p) {
  Corrected r;
  // The shortest vector sets the number of points; an empty one would give -1, which the next line
  // raises to 0.
  r.N = static_cast<int>(std::min({p.Tth.size(), p.Y.size(), p.Bk.size(), p.Yc.size()})) - 1;
  r.N = std::max(r.N, 0);
  r.X.assign(static_cast<size_t>(r.N) + 1, 0.0f);
  r.O = r.C = r.X;
  for (int i = 1; i <= r.N; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The zero shift is removed from 2theta before halving, and the division turns degrees into
    // radians.
    const float th = (p.Tth[k] - p.Zero) * 0.5f / Deg_Per_Rad_6_F;
    const float s = std::sin(th), co = std::cos(th);
    const float q = 1.0f - 2.0f * s * s;
    // With q = cos(2theta), this is (1 - R + R q^2) / (2 sin^2(theta) cos(theta)), R being
    // Rpolarz. At theta = 30 degrees and R = 0.5, q is 0.5 and the factor is 0.3125 / 0.2165,
    // about 1.44.
    const float L = (1.0f - p.Rpolarz + p.Rpolarz * q * q) * 0.5f / (co * s * s);
    // A zero wavelength puts the point at 0 instead of dividing by it.
    r.X[k] = p.Lambda != 0.0f ? 2.0f * s / p.Lambda : 0.0f;
    // A point at 2theta 0 or 180 has no factor to divide by.
    const bool usable = std::isfinite(L) && L != 0.0f;
    r.O[k] = usable ? (p.Y[k] - p.Bk[k]) / L : 0.0f;
    r.C[k] = usable ? p.Yc[k] / L : 0.0f;
    r.Sum += r.C[k];
  }
  return r;
}
// The opening lines of a plot file, dated now, with its title.
void write_pgf_head(Vardex_Result_Files::Staged_File& g, const std::string& title) {
  vx::rt::Text<10> date, time;
  // The two texts are not used; the date line is built from Date_Time_Values, in the order day,
  // month, year, hour, minute, second.
  FE::Date_Time_Text(date, time);
  const auto& t = FE::Date_Time_Values;
  g.Line("");
  g.Line("# .PGF (Plotvane Graphics file) created by Vardex:");
  g.Line(vx::rt::sformat("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)", "# ", t(3), "-", t(2), "-", t(1), "  at ", t(5),
                         ":", t(6), ":", t(7)));
  g.Line("#");
  g.Line("# X SPACE:           1  0");
  g.Line("# MAIN LEGEND TEXT:  " + vx::rt::trim(title));
}
}  // namespace

// Replaces y, given at the points x, by its linear interpolation at g0 + (k - 1) dg for k from 1
// to c. With y = 10 at 0.1 and 20 at 0.2, a grid point at 0.15 gets 15. x must ascend, dg must not
// be negative and g0 must not lie below x[1], or the result is zero throughout.
void Interpolate_On_Grid(int N, const std::vector<float>& x, std::vector<float>& y, float g0, float dg, int c) {
  N = std::clamp(N, 0, static_cast<int>(std::min(x.size(), y.size())) - 1);
  if (c < 0) c = 0;
  // The input is copied because y is cleared and refilled while the old values are still needed.
  const std::vector<float> data(y.begin(), y.begin() + std::min<long>(static_cast<long>(N) + 1, static_cast<long>(y.size())));
  std::fill(y.begin(), y.end(), 0.0f);
  if (static_cast<int>(y.size()) <= c) y.resize(static_cast<size_t>(c) + 1, 0.0f);
  // The interval index is kept from one grid point to the next: both sequences ascend, so the
  // search never has to go back. A grid point that falls in no interval ends the loop, and it and
  // the later ones stay zero.
  int i = 1;
  for (int k = 1; k <= c; ++k) {
    const float xk = g0 + static_cast<float>(k - 1) * dg;
    while (i <= N - 1 && !(x[static_cast<size_t>(i)] <= xk && xk <= x[static_cast<size_t>(i) + 1])) ++i;
    if (i > N - 1) break;
    const float x1 = x[static_cast<size_t>(i)], x2 = x[static_cast<size_t>(i) + 1];
    const float y1 = data[static_cast<size_t>(i)], y2 = data[static_cast<size_t>(i) + 1];
    // Two points at the same x have no slope, so the first value is taken.
    y[static_cast<size_t>(k)] = x2 != x1 ? y1 + (xk - x1) * (y2 - y1) / (x2 - x1) : y1;
  }
}

// Plots res minus ref. The scaling comes before the interpolation because it runs over the
// pattern's own a.N points, while afterwards the vectors are indexed by grid point.
bool Write_Anomalous_File(const std::string& name, const std::string& title, const Pattern_Points& res,
                          const Pattern_Points& ref) {
  Corrected a = correct(res), b = correct(ref);
  // Both patterns on the calculated sum of the reference; a pattern with no calculated intensity is left as it is.
  const float f = a.Sum != 0.0f ? b.Sum / a.Sum : 1.0f;
  for (int i = 1; i <= a.N; ++i) {
    a.O[static_cast<size_t>(i)] *= f;
    a.C[static_cast<size_t>(i)] *= f;
  }
  // The grid covers only the range both patterns share, with as many points as the longer one.
  // Ranges 0.10 to 0.90 and 0.12 to 0.95 with 801 points each give 0.12 to 0.90 in steps of 0.78 /
  // 800. If either pattern is empty, the limits and the step are 0.
  const int c = std::max(a.N, b.N);
  const float g0 = a.N >= 1 && b.N >= 1 ? std::max(a.X[1], b.X[1]) : 0.0f;
  const float gend = a.N >= 1 && b.N >= 1 ? std::min(a.X[static_cast<size_t>(a.N)], b.X[static_cast<size_t>(b.N)]) : 0.0f;
  const float dg = c > 1 ? (gend - g0) / static_cast<float>(c - 1) : 0.0f;
  Interpolate_On_Grid(a.N, a.X, a.O, g0, dg, c);
  Interpolate_On_Grid(a.N, a.X, a.C, g0, dg, c);
  Interpolate_On_Grid(b.N, b.X, b.O, g0, dg, c);
  Interpolate_On_Grid(b.N, b.X, b.C, g0, dg, c);
  std::vector<float> dO(static_cast<size_t>(c) + 1, 0.0f), dC(dO.size(), 0.0f);
  float omin = 0.0f, ymin = 0.0f, ymax = 0.0f;
  for (int k = 1; k <= c; ++k) {
    const size_t j = static_cast<size_t>(k);
    dO[j] = a.O[j] - b.O[j];
    dC[j] = a.C[j] - b.C[j];
    // The first point starts the extremes, so a curve wholly above or below zero is not stretched
    // to include it.
    omin = k == 1 ? dO[j] : std::min(omin, dO[j]);
    ymax = k == 1 ? dO[j] : std::max(ymax, dO[j]);
    ymin = k == 1 ? dO[j] - dC[j] : std::min(ymin, dO[j] - dC[j]);
  }
  // Offset that sets the third curve apart from the other two. With omin = -50 it is -60, so a
  // residual of 5 is drawn at -55, and a lowest residual of -8 puts the bottom of the plot at -68.
  const float e = 1.2f * omin;
  ymin += e;

  Vardex_Result_Files::Staged_File g(name, false);
  write_pgf_head(g, title);
  for (const char* l : Head) g.Line(l);
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# XMIN XMAX: ", g0, gend, g0, gend, 1, 1));
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# YMIN YMAX: ", ymin, ymax, ymin, ymax, 1, 1));
  for (const char* l : Frame) g.Line(l);
  const std::string names = vx::rt::trim(res.Data_Name) + " minus " + vx::rt::trim(ref.Data_Name);
  const char* words[] = {" Observed: ", " Calculated: ", " Difference: "};
  const char* titles[] = {" Delta{Yobs(res)-Yobs(nres)} ", " Delta{Ycal(res)-Ycal(nres)}", " Difference {Delta(obs)-Delta(cal)}"};
  const char* colours[] = {"#          RGBCOLOR : RGB(  0,  0,255)", "#          RGBCOLOR : RGB(  0,  0,  0) ",
                           "#          RGBCOLOR : RGB(255,  0,  0) "};
  // Writes one block per curve, and their number must agree with the count in the last entry of
  // Frame. The observed difference gets size 1.0 and style 0, the other two size 0.0 and style 1.
  for (int j = 1; j <= 3; ++j) {
    g.Line("#" + std::string(128, '-'));
    g.Line(vx::rt::sformat("(A,I6)", "# >>>>>>>> PATTERN #: ", j));
    g.Line(std::string("#        FILE NAME  : ").append(words[j - 1]).append(names));
    g.Line(std::string("#            TITLE  : ").append(titles[j - 1]));
    g.Line(vx::rt::sformat("(A,I10)", "#  NUMBER OF POINTS : ", c));
    g.Line("#            MARKER : 4");
    g.Line(j == 1 ? "#              SIZE : 1.0" : "#              SIZE : 0.0");
    g.Line(colours[j - 1]);
    g.Line(j == 1 ? "#             STYLE : 0" : "#             STYLE : 1");
    g.Line("#         PEN WIDTH : 1");
    g.Line("#        DATA: X Y  ");
    for (int k = 1; k <= c; ++k) {
      const size_t i = static_cast<size_t>(k);
      // The third curve is the observed difference minus the calculated one, moved by the offset e
      // that ymin already includes.
      const float v = j == 1 ? dO[i] : j == 2 ? dC[i] : e + dO[i] - dC[i];
      g.Line(vx::rt::sformat("(F10.6,3F14.6)", g0 + static_cast<float>(k - 1) * dg, v));
    }
  }
  g.Line("# END OF FILE ");
  return g.Commit();
}

// For job code "abc" and patterns 1 and 2 the name is abc_12.pgf.
std::string Anomalous_File_Name(int n, int m) {
  return vx::rt::trim(FE::Job_Code.view()) + "_" + std::to_string(n) + std::to_string(m) + ".pgf";
}

// Copies patterns n and m out of the shared arrays and passes them on, n as the one subtracted
// from and m as the one subtracted. Angles are copied uncorrected together with the zero shift,
// since the correction step removes it.
bool Write_Anomalous_Pgf(int n, int m) {
  auto points = [](int p) {
    const RD::Pattern_Record& pat = RD::Pattern(p);
    // The point count is held to the smallest of the array extents, so the loop below cannot index
    // past them.
    const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1)}));
    Pattern_Points r;
    r.Tth.assign(static_cast<size_t>(npts) + 1, 0.0f);
    r.Y = r.Bk = r.Yc = r.Tth;
    for (int i = 1; i <= npts; ++i) {
      const size_t k = static_cast<size_t>(i);
      r.Tth[k] = D::TXV(i, p);
      r.Y[k] = D::Y(i, p);
      r.Bk[k] = Vardex_Profile_Calculation::Background_Value(i, p);
      r.Yc[k] = D::YC(i, p);
    }
    r.Zero = pat.Glb(RD::glb::Zero);
    r.Lambda = pat.Lambda1;
    r.Rpolarz = pat.Rpolarz;
    r.Data_Name = FE::Data_File_Name(p).trimmed();
    return r;
  };
  return Write_Anomalous_File(Anomalous_File_Name(n, m), std::string(RD::Run.Title.view()), points(n), points(m));
}

namespace {
// Number of reflections of pattern n over the phases that are not excluded, held to the extents of
// IREFS and REFS so that callers can index both up to it.
int reflections_of(int n) {
  int total = 0;
  for (int q = 1; q <= RD::Phase_Count(); ++q)
    if (!RD::is_true(RD::Phase(q).Excluded)) total += RD::Phase_Pattern(q, n).N_Refl;
  return std::clamp(total, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
}

// Follows the same naming as Anomalous_File_Name, so for the same pair both paths write to the
// same .pgf name.
std::string pair_name(int n, int m, const char* extension) {
  return vx::rt::trim(FE::Job_Code.view()) + "_" + std::to_string(n) + std::to_string(m) + extension;
}
}  // namespace

// For each reflection j of pattern n, gives the index in pattern m of the one with the same IREFS
// code, or 0 when none is found.
std::vector<int> Matching_Reflections(int n, int m) {
  const int nn = reflections_of(n), nm = reflections_of(m);
  std::vector<int> M(static_cast<size_t>(nn) + 1, 0);
  int s = 1;
  for (int j = 1; j <= nn; ++j) {
    for (int k = s; k <= nm; ++k) {
      if (D::IREFS(k, m) != D::IREFS(j, n)) continue;
      M[static_cast<size_t>(j)] = k;
      // The next search starts five places before this match, which saves rescanning the list and
      // allows for small differences in order. After a match at 40 it starts at 35; a partner
      // further back than that is not found and stays 0.
      s = std::max(1, k - 5);
      break;
    }
  }
  return M;
}

// Sums the contributions of the phases on the points of pattern n, but with the FF values of
// pattern m. Matching_Reflections translates the reflection index, and one without a partner
// contributes 0. The result holds no background.
std::vector<float> Nonresonant_Profile(int n, int m) {
  const std::vector<int> M = Matching_Reflections(n, m);
  const int npts = std::clamp(RD::Pattern(n).NPTS, 0, std::min(D::TXV.extent(1), D::MaxPOINT));
  std::vector<float> Q(static_cast<size_t>(npts) + 1, 0.0f);
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    if (RD::is_true(RD::Phase(k).Excluded) || !RD::Phase_In_Pattern(k, n)) continue;
    const std::vector<float> c = Vardex_Result_Files::Phase_Contribution_With(n, k, [&](int J) {
      const int j = J >= 1 && J < static_cast<int>(M.size()) ? M[static_cast<size_t>(J)] : 0;
      return j != 0 ? D::FF(j, m) : 0.0f;
    });
    for (size_t i = 1; i < c.size() && i < Q.size(); ++i) Q[i] += c[i];
  }
  return Q;
}

// Writes a .prf and a .pgf file for pattern n against a simulated pattern m on the same points, so
// no grid is needed. When noise is given, it receives the whole simulated measurement, net of
// background and scaled, not the random part alone.
bool Write_Simulated_Anomalous(int n, int m, std::vector<float>* noise) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1), D::MaxPOINT}));
  const size_t sz = static_cast<size_t>(npts) + 1;
  std::vector<float> O(sz, 0.0f), C(sz, 0.0f), B(sz, 0.0f), N(sz, 0.0f);
  float omax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const size_t k = static_cast<size_t>(i);
    B[k] = Vardex_Profile_Calculation::Background_Value(i, n);
    O[k] = D::Y(i, n) - B[k];
    omax = i == 1 ? O[k] : std::max(omax, O[k]);
  }
  // A pattern with nothing above its background is left on its own scale.
  const float R = omax > 0.0f ? 100.0f / omax : 1.0f;
  for (int i = 1; i <= npts; ++i) {
    O[static_cast<size_t>(i)] *= R;
    C[static_cast<size_t>(i)] = R * D::YC(i, n);
  }
  std::vector<float> Q = Nonresonant_Profile(n, m);
  Q.resize(sz, 0.0f);
  // A zero seed leaves the clock's seeding in force: every run draws other noise.
  FE::Set_Random_Seed(vx::rt::FVec<int, 8>{});
  for (int i = 1; i <= npts; ++i) {
    const size_t k = static_cast<size_t>(i);
    int counts = 0;
    // The draw needs the expected count on the measured scale with background, so R is applied
    // only afterwards and Q is scaled last. For Q = 300 and B = 100 the mean is 400; a draw of 412
    // leaves 312, or 6.24 with R = 0.02. A negative mean is raised to 0, as a Poisson mean cannot
    // be negative.
    ORVL_Random_Deviates::poisson_deviate(std::max(Q[k] + B[k], 0.0f), counts);
    N[k] = R * (static_cast<float>(counts) - B[k]);
    Q[k] *= R;
  }
  if (noise != nullptr) *noise = N;
  std::vector<float> dO(sz, 0.0f), dC(sz, 0.0f);
  float omin = 0.0f, dmin = 0.0f, ymax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const size_t k = static_cast<size_t>(i);
    dO[k] = O[k] - N[k];
    dC[k] = C[k] - Q[k];
    omin = i == 1 ? dO[k] : std::min(omin, dO[k]);
    dmin = i == 1 ? dO[k] - dC[k] : std::min(dmin, dO[k] - dC[k]);
    ymax = i == 1 ? dO[k] : std::max(ymax, dO[k]);
  }
  const float e = 1.2f * omin, ylo = dmin + e;

  // The profile file of the two differences, as the plotting program reads a profile file.
  const int nph = std::clamp(RD::Phase_Count(), 0, D::NPHT);
  const int nn = reflections_of(n);
  const std::string title(RD::Run.Title.view());
  Vardex_Result_Files::Staged_File prf(pair_name(n, m, ".prf"), false);
  prf.Line("Anomalous-Difference patterns for : " + vx::rt::trim(title.rfind("COMM", 0) == 0 ? title.substr(4) : title));
  prf.Line(vx::rt::sformat("(A,F9.4)", "3111   1.0000", pat.Glb(RD::glb::Zero)));
  prf.Line(vx::rt::sformat("(2F8.3,F8.5,2I8)", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni));
  prf.Line(vx::rt::sformat("(I3,I7,5F10.5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.Glb(RD::glb::Zero),
                         pat.Glb(RD::glb::SyCos), pat.Glb(RD::glb::SySin)));
  // Each line holds up to eight phases, first their reflection counts, then their Nvk values. Ten
  // phases give a line of 16 numbers and one of 4; with no phase one line is still written, so the
  // record is not missing.
  for (int first = 1; first <= std::max(nph, 1); first += 8) {
    std::vector<int> v;
    const int last = std::min(nph, first + 7);
    for (int q = first; q <= last; ++q) v.push_back(RD::Phase_Pattern(q, n).N_Refl);
    for (int q = first; q <= last; ++q) v.push_back(RD::Phase(q).Nvk);
    prf.Line(vx::rt::sformat("(16I5)", v));
  }
  // Writes the values from one index to another, per to a line, with a shorter last line when they
  // do not divide evenly. An empty range writes nothing.
  auto rows = [&](const std::vector<float>& v, int from, int to, int per, const char* format) {
    std::vector<float> row;
    for (int i = from; i <= to; ++i) {
      row.push_back(v[static_cast<size_t>(i)]);
      if (static_cast<int>(row.size()) == per || i == to) {
        prf.Line(vx::rt::sformat(format, row));
        row.clear();
      }
    }
  };
  rows(dO, 1, npts, 8, "(8(f7.3,1x))");
  rows(dC, 1, npts, 8, "(8(f7.3,1x))");
  std::vector<int> codes;
  for (int j = 1; j <= nn; ++j) {
    codes.push_back(D::IREFS(j, n));
    if (codes.size() == 8 || j == nn) {
      prf.Line(vx::rt::sformat("(8I10)", codes));
      codes.clear();
    }
  }
  std::vector<float> pos(static_cast<size_t>(nn) + 1, 0.0f);
  for (int j = 1; j <= nn; ++j) pos[static_cast<size_t>(j)] = D::REFS(j, 2, n);
  rows(pos, 1, nn, 10, "(10F8.3)");
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  prf.Line(vx::rt::sformat("(I8)", nex));
  for (int r = 1; r <= nex; ++r) prf.Line(vx::rt::sformat("(2F8.2)", pat.Excl_Low(r), pat.Excl_High(r)));
  int vectors = 0;
  for (int q = 1; q <= nph; ++q)
    if (!RD::is_true(RD::Phase(q).Excluded)) vectors += std::clamp(RD::Phase(q).Nvk, 0, D::N_EQ);
  // The vectors and the reflection indices are written only if a phase that is not excluded has at
  // least one vector. Each vector takes a line of its own.
  if (vectors > 0) {
    for (int q = 1; q <= nph; ++q)
      for (int v = 1; !RD::is_true(RD::Phase(q).Excluded) && v <= std::clamp(RD::Phase(q).Nvk, 0, D::N_EQ); ++v)
        prf.Line(vx::rt::sformat("(3F10.5)", RD::Restraints(q).Kvec(v).K));
    std::vector<int> h;
    for (int j = 1; j <= nn; ++j) {
      h.push_back(D::IHKL(j, n));
      if (h.size() == 24 || j == nn) {
        prf.Line(vx::rt::sformat("(24I3)", h));
        h.clear();
      }
    }
  }

  Vardex_Result_Files::Staged_File g(pair_name(n, m, ".pgf"), false);
  write_pgf_head(g, title);
  g.Line("# X LEGEND TEXT   : 2Theta (degrees)");
  g.Line(Head[1]);
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# XMIN XMAX: ", pat.Thmin, pat.Thmax, pat.Thmin, pat.Thmax, 1, 1));
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# YMIN YMAX: ", ylo, ymax, ylo, ymax, 1, 1));
  // Stops one short of the end of Frame, because the count of 3 in its last line is replaced by 4
  // below.
  for (size_t l = 0; l + 1 < std::size(Frame); ++l) g.Line(Frame[l]);
  g.Line("# NUMBER OF PATTERNS:            4          ");
  // One curve of the plot. The number goes into the PATTERN # line and is not the curve's
  // position: the first three curves share number 1.
  struct Block {
    int number;
    const char *word, *title, *size, *colour, *style;
  };
  const Block blocks[] = {
      {1, " Observed: ", " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0"},
      {1, " Observed: ", " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 1"},
      {1, " Observed: ", " Ycal(non-res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  255,  0,0)", "#             STYLE : 1"},
      {2, " Calculated: ", "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,  0) ",
       "#             STYLE : 1"},
  };
  const std::string names = FE::Data_File_Name(n).trimmed() + " minus " + FE::Data_File_Name(m).trimmed();
  for (int b = 0; b < 4; ++b) {
    const Block& k = blocks[b];
    g.Line("#" + std::string(128, '-'));
    g.Line(vx::rt::sformat("(A,I6)", "# >>>>>>>> PATTERN #: ", k.number));
    g.Line(std::string("#        FILE NAME  : ").append(k.word).append(names));
    g.Line(std::string("#            TITLE  : ").append(k.title));
    g.Line(vx::rt::sformat("(A,I10)", "#  NUMBER OF POINTS : ", npts));
    g.Line("#            MARKER : 4");
    g.Line(k.size);
    g.Line(k.colour);
    g.Line(k.style);
    g.Line("#         PEN WIDTH : 1");
    g.Line("#        DATA: X Y  ");
    for (int i = 1; i <= npts; ++i) {
      const size_t j = static_cast<size_t>(i);
      // The order of these cases must match the order of blocks. The simulated counts are not
      // plotted here; they enter the .prf file through dO, and this file only through the offset
      // e.
      const float v = b == 0 ? O[j] : b == 1 ? C[j] : b == 2 ? Q[j] : e + dC[j];
      g.Line(vx::rt::sformat("(F10.6,3F14.6)", D::TXV(i, n), v));
    }
  }
  g.Line("# END OF FILE ");
  const bool ok = prf.Commit();
  // Commit is called before ok is tested, so the .pgf file is still committed when the .prf file
  // failed; the result is true only if both succeeded.
  return g.Commit() && ok;
}

}  // namespace Vardex_Anomalous_Files
