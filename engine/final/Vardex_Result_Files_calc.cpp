/*
 * Writes the calculated pattern to a text file named after the data file, restricted to the plot
 * limits. A constant step gives a header with start, step and end, then bare intensities;
 * otherwise each point has a line with its own abscissa. Lines are collected in a Staged_File, and
 * the result of its Commit is what the caller receives.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;

// The point of a plot limit on the constant step, within the pattern.
int step_point(const RD::Pattern_Record& pat, float limit, int npts) {
  // The extra 0.05 absorbs rounding in the division: Thmin 10, Step 0.05 and limit 12 give about
  // 41.05, so point 41. The clamp acts on the float before the conversion and needs npts of at
  // least 1, which the caller checks.
  const float r = std::floor((limit - pat.Thmin) / pat.Step + 1.05f);
  if (!std::isfinite(r)) return 1;
  return static_cast<int>(std::clamp(r, 1.0f, static_cast<float>(npts)));
}
}  // namespace

bool Write_Calc_File(int n, float ymax) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min(D::TXV.extent(1), D::YC.extent(1)));
  const std::string data = FE::Data_File_Name(n).trimmed();
  Staged_File f(data + ".calc", false);
  const std::string title = vx::rt::trim(RD::Run.Title.view());
  if (pat.Step_Constant == 1) {
    f.Line("! Calculated Pattern for " + data);
    f.Line("! TITLE: " + title);
    f.Line(vx::rt::sformat("(3F15.6,A,F10.3)", pat.Plot_Min, pat.Step, pat.Plot_Max, "   TSAMP ", pat.Tsamp));
    // Decimals shrink as ymax grows, so that values up to ymax still fit seven columns: 99.9999,
    // 999.999, 9999.99, 99999.9.
    const char* format = ymax < 100.0f      ? "(8(f7.4,1x))"
                         : ymax < 1000.0f   ? "(8(f7.3,1x))"
                         : ymax < 10000.0f  ? "(8(f7.2,1x))"
                         : ymax < 100000.0f ? "(8(f7.1,1x))"
                                            : "(8(f9.0,1x))";
    if (npts >= 1) {
      const int i1 = step_point(pat, pat.Plot_Min, npts), i2 = step_point(pat, pat.Plot_Max, npts);
      std::vector<float> row;
      for (int i = i1; i <= i2; ++i) {
        row.push_back(D::YC(i, n));
        if (row.size() == 8 || i == i2) {
          f.Line(vx::rt::sformat(format, row));
          row.clear();
        }
      }
    }
  } else {
    f.Line("XYDATA");
    f.Line("! Calculated pattern for data  file: " + data);
    f.Line("! Calculated pattern using PCR file: " + vx::rt::trim(FE::Job_Code.view()));
    f.Line("! Step size is not constant");
    f.Line("! TITLE: " + title);
    f.Line(vx::rt::sformat("(A,F10.3)", "TEMP  ", pat.Tsamp));
    if (npts >= 1) {
      // locate_r searches a one-based copy of this pattern's abscissas; the clamps turn an answer
      // outside the pattern into its first or last point.
      vx::rt::Vec<float> x(npts);
      for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
      const int i1 = std::clamp(MG::locate_r(x, npts, pat.Plot_Min), 1, npts);
      const int i2 = std::clamp(MG::locate_r(x, npts, pat.Plot_Max), 1, npts);
      for (int i = i1; i <= i2; ++i) f.Line(vx::rt::sformat("(2F14.4)", D::TXV(i, n), D::YC(i, n)));
    }
  }
  return f.Commit();
}

}  // namespace Vardex_Result_Files
