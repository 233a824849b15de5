#include "cycle/Vardex_Normal_Equations.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Normal_Equations::Normal_Equations_Access {
  static constexpr Normal_Equations_Variables& Values = Normal_Equations_Store::Values;
};
namespace {
auto& V = Vardex_Normal_Equations::Normal_Equations_Access::Values;
}

namespace Vardex_Normal_Equations {

void Reset_Normal_Equations_Variables() { V = Normal_Equations_Variables{}; }

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
using Vardex_Constants::Listing_Unit;

namespace {

// The order that can be used safely on the arrays given, whatever the caller asks for.
int usable_order(int n, const vx::rt::Mat<float>& a, const vx::rt::Vec<float>& b) {
  return std::max(0, std::min({n, a.rows(), a.cols(), b.size()}));
}

void write_header(int unit, std::string_view text, int cycle) {
  std::string format = "(/,a,";
  format += vx::rt::widened_int_edit(5, cycle);
  format += ",/)";
  vx::rt::write(unit, format, text, cycle);
}

// One line per row: the accumulated row of the matrix and the vector element.
void write_matrix_rows(int n) {
  std::string format = "(";
  format += n < 1000 ? vx::rt::sformat("(i3)", n) : std::to_string(n);
  format += "g10.3,g14.3)";
  std::vector<float> row(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) row[static_cast<size_t>(j - 1)] = D::RJAC(i, j);
    row[static_cast<size_t>(n)] = D::VX(i);
    vx::rt::write(Listing_Unit, format, row);
  }
}

// Eight diagonal elements per line, each as number, colon and value.
void write_diagonal(int n) {
  std::string line;
  for (int i = 1; i <= n; ++i) {
    std::string format = "(";
    format += vx::rt::widened_int_edit(3, i);
    format += ",a,g9.2)";
    line += vx::rt::sformat(format, i, ":", D::RJAC(i, i));
    if (i % 8 == 0 || i == n) {
      vx::rt::write_line(Listing_Unit, line);
      line.clear();
    }
  }
}

// target = target - f pivot_row over n elements; two distinct rows of the work copy, which never overlap.
void subtract_multiple(double* __restrict target, const double* __restrict pivot_row, double f, int n) {
  for (int j = 0; j < n; ++j) target[j] -= f * pivot_row[j];
}

}  // namespace

void List_Normal_Matrix(bool before_restraints, int cycle, int n) {
  n = usable_order(n, D::RJAC, D::VX);
  if (before_restraints) {
    constexpr std::string_view header =
        " => LSQ matrix and vector before applying restraints and inversion at cycle:";
    write_header(7, header, cycle);
    write_header(6, header, cycle);
    write_matrix_rows(n);
    return;
  }
  const int mat = Vardex_Run_Data::Run.Mat;
  if (mat == 2) {
    write_header(7, " => Diagonal of LSQ matrix before inversion at cycle:", cycle);
    write_diagonal(n);
  } else if (mat == 3) {
    write_header(7, " => LSQ matrix and vector before inversion at cycle:", cycle);
    write_matrix_rows(n);
  }
}

bool Solve_Cycle(int n, float chi2) {
  vx::rt::Mat<float>& a = D::RJAC;
  vx::rt::Vec<float>& b = D::VX;
  n = usable_order(n, a, b);
  if (n == 0) return true;

  // Only the upper triangle was accumulated; whatever landed below the diagonal is replaced.
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i) a(j, i) = a(i, j);

  for (int i = 1; i <= n; ++i) {
    if (a(i, i) >= 1.0e-30f) continue;
    const std::string name = D::NAMPAR.size() >= i ? vx::rt::trim(D::NAMPAR(i)) : std::string();
    std::string format = "(a,";
    format += vx::rt::widened_int_edit(5, i);
    format += ",a,a)";
    vx::rt::write(Listing_Unit, format, " ==> Singular matrix!!, problem with parameter no.:", i, " ->", name);
    std::string message = " ==> Singular matrix!!, problem with ";
    message += name;
    message += " no.:";
    FE::Write_Message(message, i, 0.0f, 1);
    FE::Fatal_Stop(" Singular Matrix!! ", 0);
    return false;
  }

  if (n == 1) {
    a(1, 1) = 1.0f / a(1, 1);
    b(1) = b(1) * a(1, 1);
    V.Condition_Number = 1.0f;
  } else {
    float condition = 0.0f;
    Solve_Normal_Equations(a, b, n, condition);
    V.Condition_Number = condition;
  }

  const float f = chi2 >= 1.0f ? chi2 : 1.0f;
  if (f != 1.0f) {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) a(i, j) = a(i, j) * f;
  }
  return true;
}

float Solve_Normal_Equations(vx::rt::Mat<float>& a, vx::rt::Vec<float>& b, int n, float& condition) {
  n = usable_order(n, a, b);
  if (n == 0) return condition;
  const size_t un = static_cast<size_t>(n);
  // Row-major work copy, so that the row updates of the elimination run over contiguous storage.
  std::vector<double> w(un * un);
  std::vector<double> x(un);
  std::vector<double> s(un);
  std::vector<int> perm(un);
  auto row = [&](int i) { return w.data() + static_cast<size_t>(i) * un; };

  for (int i = 0; i < n; ++i) {
    double* ri = row(i);
    for (int j = 0; j < n; ++j) ri[j] = static_cast<double>(a(i + 1, j + 1));
    x[static_cast<size_t>(i)] = static_cast<double>(b(i + 1));
  }

  float norm = 0.0f;
  for (int i = 0; i < n; ++i) {
    double* ri = row(i);
    double largest = 0.0;
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      largest = std::max(largest, std::fabs(ri[j]));
      sum += std::fabs(ri[j]);
    }
    norm = std::max(norm, static_cast<float>(sum));
    // An all-zero row cannot be scaled; left as it is, it ends at a zero pivot instead of spreading NaN.
    if (largest == 0.0) largest = 1.0;
    s[static_cast<size_t>(i)] = largest;
    for (int j = 0; j < n; ++j) ri[j] /= largest;
    x[static_cast<size_t>(i)] /= largest;
    perm[static_cast<size_t>(i)] = i;
  }

  for (int k = 0; k < n; ++k) {
    const size_t uk = static_cast<size_t>(k);
    int choice = k;
    float running_max = static_cast<float>(std::fabs(row(perm[uk])[k]));
    for (int m = k + 1; m < n; ++m) {
      const double v = std::fabs(row(perm[static_cast<size_t>(m)])[k]);
      if (v > static_cast<double>(running_max)) {
        running_max = static_cast<float>(v);
        choice = m;
      }
    }
    std::swap(perm[uk], perm[static_cast<size_t>(choice)]);
    const int r = perm[uk];
    double* rr = row(r);
    const double pivot = rr[k];
    if (std::fabs(pivot) < 1.0e-37) {
      vx::rt::write(Listing_Unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
      FE::Write_Line(" Singular matrix!!, fix some parameters!");
      FE::Fatal_Stop(" Singular Matrix!! ", 1);
    }
    const double inverse = 1.0 / pivot;
    for (int j = 0; j < n; ++j) rr[j] *= inverse;
    rr[k] = inverse;
    const double xr = x[static_cast<size_t>(r)] *= inverse;

    for (int t = 0; t < n; ++t) {
      if (t == r) continue;
      double* rt = row(t);
      const double f = rt[k];
      x[static_cast<size_t>(t)] -= f * xr;
      // The pivot column is overwritten after the sweep, so the sweep needs no test and vectorises.
      subtract_multiple(rt, rr, f, n);
      rt[k] = -f * rr[k];
    }
  }

  for (int j = 0; j < n; ++j) {
    const size_t uj = static_cast<size_t>(j);
    b(j + 1) = static_cast<float>(x[static_cast<size_t>(perm[uj])]);
    const double* rj = row(perm[uj]);
    for (int k = 0; k < n; ++k) {
      const int pk = perm[static_cast<size_t>(k)];
      a(j + 1, pk + 1) = static_cast<float>(rj[k] / s[static_cast<size_t>(pk)]);
    }
  }

  float inverse_norm = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) sum += std::fabs(a(i, j));
    inverse_norm = std::max(inverse_norm, sum);
  }
  condition = norm * inverse_norm;
  return condition;
}

void Damp_Oscillating_Shifts(int n, vx::rt::Vec<float>& previous) {
  n = std::max(0, std::min({n, D::VX.size(), previous.size()}));
  for (int j = 1; j <= n; ++j) {
    const float s = D::VX(j);
    const float q = previous(j);
    const bool s_negative = s < 0.0f;
    const bool q_negative = q < 0.0f;
    // Only a shift that reverses an earlier one is an oscillation: with no earlier shift (0) a parameter
    // on its way down would otherwise be halved cycle after cycle and creep towards its value. The shift
    // remembered is the one applied, so that once reversed the parameter's next steps in its new direction go
    // through whole; only a further reversal is halved again.
    if (q != 0.0f && s_negative != q_negative && std::fabs(s) >= 0.75f * std::fabs(q)) D::VX(j) = 0.5f * s;
    previous(j) = D::VX(j);
  }
}

}  // namespace Vardex_Normal_Equations
