#include "final/Vardex_Anomalous_Files.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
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

const char* const Head[] = {
    "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)",
    "# Y LEGEND TEXT   : Dif-Intensity (a.u.)",
};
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
  std::vector<float> X, O, C;
  float Sum = 0.0f;
  int N = 0;
};

Corrected correct(const Pattern_Points& p) {
  Corrected r;
  r.N = static_cast<int>(std::min({p.Tth.size(), p.Y.size(), p.Bk.size(), p.Yc.size()})) - 1;
  r.N = std::max(r.N, 0);
  r.X.assign(static_cast<size_t>(r.N) + 1, 0.0f);
  r.O = r.C = r.X;
  for (int i = 1; i <= r.N; ++i) {
    const size_t k = static_cast<size_t>(i);
    const float th = (p.Tth[k] - p.Zero) * 0.5f / Deg_Per_Rad_6_F;
    const float s = std::sin(th), co = std::cos(th);
    const float q = 1.0f - 2.0f * s * s;
    const float L = (1.0f - p.Rpolarz + p.Rpolarz * q * q) * 0.5f / (co * s * s);
    r.X[k] = p.Lambda != 0.0f ? 2.0f * s / p.Lambda : 0.0f;
    // A point at 2theta 0 or 180 has no factor to divide by.
    const bool usable = std::isfinite(L) && L != 0.0f;
    r.O[k] = usable ? (p.Y[k] - p.Bk[k]) / L : 0.0f;
    r.C[k] = usable ? p.Yc[k] / L : 0.0f;
    r.Sum += r.C[k];
  }
  return r;
}
}  // namespace

void Interpolate_On_Grid(int N, const std::vector<float>& x, std::vector<float>& y, float g0, float dg, int c) {
  N = std::clamp(N, 0, static_cast<int>(std::min(x.size(), y.size())) - 1);
  if (c < 0) c = 0;
  const std::vector<float> data(y.begin(), y.begin() + std::min<long>(static_cast<long>(N) + 1, static_cast<long>(y.size())));
  std::fill(y.begin(), y.end(), 0.0f);
  if (static_cast<int>(y.size()) <= c) y.resize(static_cast<size_t>(c) + 1, 0.0f);
  int i = 1;
  for (int k = 1; k <= c; ++k) {
    const float xk = g0 + static_cast<float>(k - 1) * dg;
    while (i <= N - 1 && !(x[static_cast<size_t>(i)] <= xk && xk <= x[static_cast<size_t>(i) + 1])) ++i;
    if (i > N - 1) break;
    const float x1 = x[static_cast<size_t>(i)], x2 = x[static_cast<size_t>(i) + 1];
    const float y1 = data[static_cast<size_t>(i)], y2 = data[static_cast<size_t>(i) + 1];
    y[static_cast<size_t>(k)] = x2 != x1 ? y1 + (xk - x1) * (y2 - y1) / (x2 - x1) : y1;
  }
}

bool Write_Anomalous_File(const std::string& name, const std::string& title, const Pattern_Points& res,
                          const Pattern_Points& ref) {
  Corrected a = correct(res), b = correct(ref);
  // Both patterns on the calculated sum of the reference; a pattern with no calculated intensity is left as it is.
  const float f = a.Sum != 0.0f ? b.Sum / a.Sum : 1.0f;
  for (int i = 1; i <= a.N; ++i) {
    a.O[static_cast<size_t>(i)] *= f;
    a.C[static_cast<size_t>(i)] *= f;
  }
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
    omin = k == 1 ? dO[j] : std::min(omin, dO[j]);
    ymax = k == 1 ? dO[j] : std::max(ymax, dO[j]);
    ymin = k == 1 ? dO[j] - dC[j] : std::min(ymin, dO[j] - dC[j]);
  }
  const float e = 1.2f * omin;
  ymin += e;

  Vardex_Result_Files::Staged_File g(name, false);
  vx::rt::Text<10> date, time;
  FE::Date_Time_Text(date, time);
  const auto& t = FE::Date_Time_Values;
  g.Line("");
  g.Line("# .PGF (Plotvane Graphics file) created by Vardex:");
  g.Line(vx::rt::sformat("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)", "# ", t(3), "-", t(2), "-", t(1), "  at ", t(5),
                         ":", t(6), ":", t(7)));
  g.Line("#");
  g.Line("# X SPACE:           1  0");
  g.Line("# MAIN LEGEND TEXT:  " + vx::rt::trim(title));
  for (const char* l : Head) g.Line(l);
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# XMIN XMAX: ", g0, gend, g0, gend, 1, 1));
  g.Line(vx::rt::sformat("(A,4F14.6,2I4)", "# YMIN YMAX: ", ymin, ymax, ymin, ymax, 1, 1));
  for (const char* l : Frame) g.Line(l);
  const std::string names = vx::rt::trim(res.Data_Name) + " minus " + vx::rt::trim(ref.Data_Name);
  const char* words[] = {" Observed: ", " Calculated: ", " Difference: "};
  const char* titles[] = {" Delta{Yobs(res)-Yobs(nres)} ", " Delta{Ycal(res)-Ycal(nres)}", " Difference {Delta(obs)-Delta(cal)}"};
  const char* colours[] = {"#          RGBCOLOR : RGB(  0,  0,255)", "#          RGBCOLOR : RGB(  0,  0,  0) ",
                           "#          RGBCOLOR : RGB(255,  0,  0) "};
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
      const float v = j == 1 ? dO[i] : j == 2 ? dC[i] : e + dO[i] - dC[i];
      g.Line(vx::rt::sformat("(F10.6,3F14.6)", g0 + static_cast<float>(k - 1) * dg, v));
    }
  }
  g.Line("# END OF FILE ");
  return g.Commit();
}

std::string Anomalous_File_Name(int n, int m) {
  return vx::rt::trim(FE::Job_Code.view()) + "_" + std::to_string(n) + std::to_string(m) + ".pgf";
}

bool Write_Anomalous_Pgf(int n, int m) {
  auto points = [](int p) {
    const RD::Pattern_Record& pat = RD::Pattern(p);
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

}  // namespace Vardex_Anomalous_Files
