// Final reports of a fit: agreement factors, correlations, refined parameters and the curve file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Vec;

namespace {

// Free parameters whose correlations can be read: the module matrices may hold fewer than n_free.
int Readable_Free(int n_free) {
  // With 0 the callers skip the correlation work but still print their headings and chi-square.
  if (!curvature_matrix.allocated() || !correlation_matrix.allocated()) return 0;
  return std::clamp(n_free, 0, std::min(curvature_matrix.rows(), correlation_matrix.rows()));
}

// The inverse left by a minimiser, as correlation coefficients in percent.
void Correlations_In_Percent(int n) {
  // Works in place from the upper triangle and mirrors each result, so afterwards the module
  // matrix no longer holds the inverse.
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      const float v = correlation_matrix(i, j) / std::sqrt(curvature_matrix(i, i) * curvature_matrix(j, j));
      correlation_matrix(i, j) = v;
      correlation_matrix(j, i) = v;
    }
  // Row i turns its own diagonal into 100, so di is read first; the diagonals of later rows are
  // still unscaled when used here. With diagonals 4 and 9 and an element of 3, the result is 100 *
  // 3 / (2 * 3) = 50 percent.
  for (int i = 1; i <= n; ++i) {
    const float di = std::sqrt(correlation_matrix(i, i));
    for (int j = i; j <= n; ++j) {
      const float v = 100.0f * correlation_matrix(i, j) / (di * std::sqrt(correlation_matrix(j, j)));
      correlation_matrix(i, j) = v;
      correlation_matrix(j, i) = v;
    }
  }
}

// Expects the matrix in percent already and visits only the pairs above the diagonal, so a pair is
// printed once. The names count from 0 while the matrix counts from 1.
void Correlation_List(int lun, int n, int threshold, const std::vector<std::string>& names) {
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", " => Correlation Matrix: ");
  vx::rt::write(lun, "(a)", "");
  int pairs = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float cij = correlation_matrix(i, j);
      // Written as a negated comparison so that a NaN coefficient is skipped as well.
      if (!(cij > static_cast<float>(threshold))) continue;
      ++pairs;
      const std::string& a = names[static_cast<size_t>(i - 1)];
      const std::string& b = names[static_cast<size_t>(j - 1)];
      // The cap keeps a coefficient that comes out above 100 from being printed as such; adjustr
      // pushes the first name against the ampersand.
      vx::rt::write(lun, "(a,i4,a,i2,a,a,a,a)", "    Correlation:", vx::rt::nint(std::min(cij, 100.0f)), " > ",
                    threshold, "% for parameters:   ", vx::rt::adjustr(a), " & ", b);
    }
  vx::rt::write(lun, "(a)", "");
  if (pairs > 0)
    vx::rt::write(lun, "(a,i3,a,i2,a)", " => There are ", pairs, " values of Correlation > ", threshold, "%");
  else
    vx::rt::write(lun, "(a,i2,a)", " => There is no correlations greater than ", threshold, "% ");
}

void Final_List_Head(int lun, const char* header) {
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS");
  vx::rt::write(lun, "(a)", "      --------------------------------------------------------");
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a)", header);
  vx::rt::write(lun, "(a)", "");
}

// Shared by the two state-vector reports. The conversion to percent must precede the list, which
// compares with a threshold in percent.
void State_Vector_Body(float chi2, int lun, const LSQ_Conditions& c, const LSQ_State_Vector& vs) {
  const int n = Readable_Free(c.n_free);
  Correlations_In_Percent(n);
  std::vector<std::string> names;
  // Names missing from the module list become empty strings, so names always has n entries for
  // Correlation_List to index.
  for (int i = 1; i <= n; ++i) names.push_back(i <= free_param_name.size() ? free_param_name(i).str() : "");
  Correlation_List(lun, n, c.corr_threshold, names);
  Final_List_Head(lun, "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation");
  const int np = std::clamp(vs.n_params, 0, Max_Free_Par);
  // row numbers the refined parameters, while j is the position in the model: codes 1, 0, 1 print
  // rows 1 and 2 with model numbers 1 and 3.
  int row = 0;
  for (int j = 1; j <= np; ++j) {
    if (vs.refine_code(j) == 0) continue;
    ++row;
    vx::rt::write(lun, "(i5,a,a,i6,2f20.5)", row, "    ", vs.param_name(j), j, vs.value(j), vs.sigma(j));
  }
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a,g13.5)", " => Final value of Chi2: ", chi2);
}

// A factor that is not a finite number (no observed sum, fewer observations than free parameters)
// fills its field like a value too wide for it.
std::string Factor(double v) {
  // The check follows the narrowing because the float is what gets printed. The eight asterisks
  // match the width of f8.3, so the line keeps its columns.
  const float f = static_cast<float>(v);
  if (!std::isfinite(f)) return std::string(8, '*');
  return vx::rt::sformat("(f8.3)", f);
}

// Formats every line before opening the file, then replaces any earlier LM_fit.xy in the working
// directory. Failures are reported through lsq_error and its message, since nothing is returned.
void Write_Curve_File(int n, const Vec<float>& x, const Vec<float>& y_obs, const Vec<float>& y_calc,
                      const Vec<float>& w) {
  std::vector<std::string> lines;
  lines.push_back("!        X             Y-obs          Y-calc           Sigma");
  for (int i = 1; i <= n; ++i) {
    // Weights are read as 1/sigma^2, so a weight of 4 gives 0.5; a zero or negative weight is
    // written as sigma 0 instead of being divided by.
    const float sigma = w(i) > 0.0f ? std::sqrt(1.0f / w(i)) : 0.0f;
    lines.push_back(vx::rt::sformat("(4f16.4)", x(i), y_obs(i), y_calc(i), sigma));
  }
  const std::string file = "LM_fit.xy";
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, file, {.status = "replace", .action = "write"}).ok()) {
    lsq_error = true;
    lsq_error_message = "Error opening the file: " + file;
    return;
  }
  for (const auto& l : lines) vx::rt::write(unit, "(a)", l);
  // A failed close may mean that the data did not all reach the disk, so the file is removed
  // rather than left incomplete.
  if (!vx::rt::close(unit).ok()) {
    lsq_error = true;
    lsq_error_message = "Error writing the file: " + file;
    std::remove(file.c_str());
  }
}

}  // namespace

void Write_LM_Fit_Report(float chi2, float flambda, int n, const Vec<float>& x, const Vec<float>& y_obs,
                         const Vec<float>& y_calc, const Vec<float>& w, int lun, const LSQ_Conditions& c,
                         const LSQ_State_Vector& vs, bool write_curve_file) {
  // Cutting n to the shortest array keeps the sums and the curve file within bounds.
  n = std::clamp(n, 0, std::min({x.size(), y_obs.size(), y_calc.size(), w.size()}));
  double sum_obs = 0.0, sum_abs = 0.0, sum_w = 0.0;
  for (int i = 1; i <= n; ++i) {
    const float d = y_obs(i) - y_calc(i);
    sum_obs += static_cast<double>(y_obs(i));
    sum_abs += static_cast<double>(std::fabs(d));
    sum_w += static_cast<double>(w(i) * d * d);
  }
  // For observations 100 and 200, calculated 90 and 210, weights 0.01 and one free parameter, the
  // sums are 300, 20 and 2, giving Rfact 6.667, Rwfact 8.165 and Rex 5.774. A zero sum or a
  // negative count is not caught here, since Factor handles the non-finite result.
  const double rfact = 100.0 * sum_abs / sum_obs;
  const double rwfact = 100.0 * std::sqrt(sum_w / sum_obs);
  const double rex = 100.0 * std::sqrt(static_cast<double>(n - c.n_free) / sum_obs);
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(6a)", "  Rfact= ", Factor(rfact), "   Rwfact= ", Factor(rwfact), "   Rex= ", Factor(rex));
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a,f16.3)", "  Final value of Marquardt F-Lambda = ", flambda);
  State_Vector_Body(chi2, lun, c, vs);
  if (write_curve_file) Write_Curve_File(n, x, y_obs, y_calc, w);
}

// Needs no observations, so it leaves out the agreement factors and the curve file.
void Write_LSQ_Model_Report(float chi2, int lun, const LSQ_Conditions& c, const LSQ_State_Vector& vs) {
  State_Vector_Body(chi2, lun, c, vs);
}

// Reports from separate value, deviation and name vectors rather than a state vector. The
// correlation matrix must hold coefficients as fractions on entry, because they are only
// multiplied by 100, without normalisation by the diagonal.
void Write_LSQ_Free_Report(float chi2, int lun, const LSQ_Conditions& c, const Vec<float>& v, const Vec<float>& sd,
                           const std::vector<std::string>& names) {
  // The shortest input sets the count, so the loops below cannot run past any of them.
  const int n = std::min({Readable_Free(c.n_free), v.size(), sd.size(), static_cast<int>(names.size())});
  size_t len = 0;
  for (int i = 1; i <= n; ++i) len = std::max(len, vx::rt::trim(names[static_cast<size_t>(i - 1)]).size());
  // The first name counts with its trailing blanks, so a padded first name sets the minimum column
  // width.
  len = std::max(len, names.empty() ? size_t{0} : names[0].size());
  std::vector<std::string> padded;
  for (int i = 1; i <= n; ++i) padded.push_back(vx::rt::fit(names[static_cast<size_t>(i - 1)], static_cast<int>(len)));
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      correlation_matrix(i, j) = 100.0f * correlation_matrix(i, j);
      // Copying the scaled element, rather than scaling both, keeps the diagonal from being
      // multiplied twice.
      correlation_matrix(j, i) = correlation_matrix(i, j);
    }
  Correlation_List(lun, n, c.corr_threshold, padded);
  Final_List_Head(lun, "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  // v and sd may start at any index, so i is offset from their lower bounds: with a lower bound of
  // 0, the first parameter is v(0).
  for (int i = 1; i <= n; ++i)
    vx::rt::write(lun, "(a,a,i6,2f20.5)", "    ", padded[static_cast<size_t>(i - 1)], i, v(v.lbound() + i - 1),
                  sd(sd.lbound() + i - 1));
  vx::rt::write(lun, "(a)", "");
  vx::rt::write(lun, "(a,g13.5)", " => Final value of Chi2: ", chi2);
  vx::rt::write(lun, "(a)",
                " => Well-behaved LSQ-problems give Tikhonov regularization equal to zero (convergence status above)");
  vx::rt::write(lun, "(a)",
                " => In ill-behaved LSQ-problems Tikhonov regularization is selected equal to 10^-6*Maximum(Singular "
                "Value) in SVDecomposition");
  // This line only informs; the deviations are printed as they were passed in.
  if (chi2 > 1.0f) vx::rt::write(lun, "(a)", " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
}

}  // namespace ORVL_Least_Squares
