/*
 * Prints two closing tables of a refinement to a given unit: the correlations between parameters,
 * with the inverse matrix on request, and the parameter names with values and sigmas. Both take
 * their number of rows from one helper, which limits the refined count to what the shared run
 * arrays can hold. The data are read from those arrays and not changed, so they must be filled
 * before either table is written.
 */
#include "final/Vardex_Parameter_Report.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Parameter_Report {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;

namespace {

// The refined parameters that the run-sized arrays can hold.
int parameter_count() {
  int npar = RD::Run.N_Refined;
  if (npar < 0) npar = 0;
  // If any of the three arrays is not allocated the count is 0, and no parameter is read.
  if (!D::VALX.allocated() || !D::SVALX.allocated() || !D::NAMPAR.allocated()) return 0;
  return std::min({npar, D::VALX.ubound(), D::SVALX.ubound(), D::NAMPAR.ubound()});
}

}  // namespace

void Write_Matrix_And_Correlations(int unit) {
  const int npar = std::min(parameter_count(), D::RJAC.allocated() ? std::min(D::RJAC.ubound(1), D::RJAC.ubound(2)) : 0);
  const int mat = RD::Run.Mat;
  // A correlation needs two parameters, so fewer than two print nothing.
  if (npar < 2 || mat == 0) return;
  const D::Mat<float>& P = D::RJAC;
  if (mat == 3 && D::VX.allocated() && D::VX.ubound() >= npar) {
    // The repeat count takes as many digits as the parameter count needs, three at least.
    std::string count = std::to_string(npar);
    if (count.size() < 3) count.insert(0, 3 - count.size(), ' ');
    // With 12 parameters the format is "(i4, 12g11.3,g14.3)": row number, matrix row and shift.
    const std::string fmt = "(i4," + count + "g11.3,g14.3)";
    vx::rt::write(unit, "(/,a,/)", " ==> Inverse of the LSQ matrix and final list of shifts:");
    std::vector<int> columns;
    for (int j = 1; j <= npar; ++j) columns.push_back(j);
    vx::rt::write(unit, "(4X,50I11)", columns);
    std::vector<float> row(static_cast<size_t>(npar));
    for (int l = 1; l <= npar; ++l) {
      for (int j = 1; j <= npar; ++j) row[static_cast<size_t>(j - 1)] = P(l, j);
      vx::rt::write(unit, fmt, l, row, D::VX(l));
    }
  }
  vx::rt::write(unit, "(/,/,a)", " => Parameters with Correlation greater that 50% ==>");
  for (int k = 1; k <= npar - 1; ++k)
    for (int j = k + 1; j <= npar; ++j) {
      const float diag = P(k, k) * P(j, j);
      // Without both variances the pair has no correlation to report.
      if (diag == 0.0f) continue;
      const float s = diag < 0.0f ? -1.0f : 1.0f;
      // The covariance is divided by the root of both variances: variances 4 and 9 with covariance
      // 4 give 66.67, printed as 67%.
      const float c = s * 100.0f * P(k, j) / std::sqrt(std::abs(diag));
      if (!std::isfinite(c)) continue;
      // The clamp keeps the value within the range of int before rounding.
      const int C = vx::rt::nint(std::clamp(c, -1.0e6f, 1.0e6f));
      if (C <= 50) continue;
      vx::rt::Text<25> with;
      with = D::NAMPAR(j).view();
      // The arrow takes columns 21 to 25, so up to 20 characters of the name remain.
      with.put(21, 25, "  -> ");
      vx::rt::write(unit, "(a,a,a,a,i4,a)", " -> Correlation of parameter: ", D::NAMPAR(k).view(), "      with: ",
                    with.view(), C, "%");
    }
}

void Write_Symbolic_Names(int unit) {
  // Cry 3 changes only the heading and the length of the dashes; the rows are the same.
  const bool annealing = RD::Run.Cry == 3;
  const std::string dashes(annealing ? 87 : 65, '-');
  vx::rt::write(unit, "(/,5x,a)", dashes);
  vx::rt::write(unit, "(5x,a)",
                annealing ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                          : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  vx::rt::write(unit, "(5x,a,/)", dashes);
  const int npar = parameter_count();
  for (int i = 1; i <= npar; ++i)
    vx::rt::write(unit, "(5X,A,I4,A,A,G18.8,A,G18.8,A)", " ->  Parameter number ", i, " : ", D::NAMPAR(i).view(),
                  D::VALX(i), "( +/-", D::SVALX(i), " )");
}

}  // namespace Vardex_Parameter_Report
