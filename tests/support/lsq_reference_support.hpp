// The least-squares reference problems of tests/data/fitting/lm_reference.txt and their models.
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/array.hpp"

namespace lsq_reference {

// Reads reference problems from a keyword-per-line text file and evaluates their residuals and
// Jacobians. Load collects the records and Find picks one by name; that name also selects the
// formula in Residual, so names in the data file must match those tested there. Fill_Residuals and
// Fill_Jacobian turn the 1-based float parameters into a 0-based double vector, compute in double
// and round to float only when storing.
struct Problem {
  std::string name;
  int m = 0, n = 0;
  std::vector<double> x, y, s;
  std::vector<double> start, solution, sd_unscaled, sd_lifted, sd_scaled;
  double ssq = 0.0, chi2 = 0.0;
};

// A record is stored only when its "end" line comes, so a block without one is dropped. Unknown
// keys are skipped, and a file that cannot be opened gives an empty list.
inline std::vector<Problem> Load(const std::string& path) {
  std::vector<Problem> all;
  std::ifstream in(path);
  std::string line;
  Problem p;
  auto numbers = [](std::istringstream& is) {
    std::vector<double> v;
    double d;
    while (is >> d) v.push_back(d);
    return v;
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "problem") {
      // Data lines append, so without this reset the points of one problem would run on into the
      // next.
      p = Problem{};
      is >> p.name;
    } else if (key == "size") {
      is >> p.m >> p.n;
    } else if (key == "data") {
      double a, b, c;
      is >> a >> b >> c;
      p.x.push_back(a);
      p.y.push_back(b);
      p.s.push_back(c);
    } else if (key == "start") {
      p.start = numbers(is);
    } else if (key == "solution") {
      p.solution = numbers(is);
    } else if (key == "ssq") {
      is >> p.ssq;
    } else if (key == "chi2") {
      is >> p.chi2;
    } else if (key == "sd_unscaled") {
      p.sd_unscaled = numbers(is);
    } else if (key == "sd_lifted") {
      p.sd_lifted = numbers(is);
    } else if (key == "sd_scaled") {
      p.sd_scaled = numbers(is);
    } else if (key == "end") {
      all.push_back(p);
    }
  }
  return all;
}

// The first match wins; an unknown name gives a default Problem with m = n = 0.
inline Problem Find(const std::vector<Problem>& all, const std::string& name) {
  for (const auto& p : all)
    if (p.name == name) return p;
  return Problem{};
}

inline double pv_shape(double x, double pos, double fwhm, double eta) {
  const double ln2 = std::log(2.0), pi = std::acos(-1.0), t = (x - pos) / fwhm;
  const double g = 2.0 * std::sqrt(ln2 / pi) / fwhm * std::exp(-4.0 * ln2 * t * t);
  const double l = 2.0 / (pi * fwhm) / (1.0 + 4.0 * t * t);
  return eta * l + (1.0 - eta) * g;
}

// Gaussian convolved with back-to-back exponentials, rise 0.4 and decay 0.05 as in the generator.
inline double tof_shape(double x, double t0, double sig) {
  const double alpha = 0.4, beta = 0.05, d = x - t0, s2 = sig * sig;
  const double u = 0.5 * alpha * (alpha * s2 + 2.0 * d), v = 0.5 * beta * (beta * s2 - 2.0 * d);
  const double y = (alpha * s2 + d) / (std::sqrt(2.0) * sig), z = (beta * s2 - d) / (std::sqrt(2.0) * sig);
  const double n = 0.5 * alpha * beta / (alpha + beta);
  // Far from t0 exp(e) can overflow while erfc(w) underflows to 0, and their product would be NaN;
  // past w = 25 the term is therefore taken as 0.
  auto term = [](double e, double w) { return w > 25.0 ? 0.0 : std::exp(e) * std::erfc(w); };
  return n * (term(u, y) + term(v, z));
}

// Residual i (0-based) of the problem at p: the model in double, as a caller's model routine may.
inline double Residual(const Problem& pr, const std::vector<double>& p, int i) {
  // Read before the model is chosen, so even rosenbrock, which uses none of them, needs a data
  // line for each i.
  const double x = pr.x[static_cast<size_t>(i)], y = pr.y[static_cast<size_t>(i)];
  const double s = pr.s[static_cast<size_t>(i)];
  if (pr.name == "line") return y - (p[0] + p[1] * x);
  if (pr.name == "misra1a") return y - p[0] * (1.0 - std::exp(-p[1] * x));
  if (pr.name == "bard") {
    const double u = x, v = 16.0 - u, w = std::min(u, v);
    return y - (p[0] + u / (v * p[1] + w * p[2]));
  }
  if (pr.name == "kowalik_osborne") return y - p[0] * (x * x + x * p[1]) / (x * x + x * p[2] + p[3]);
  if (pr.name == "rosenbrock") return i == 0 ? 10.0 * (p[1] - p[0] * p[0]) : 1.0 - p[0];
  if (pr.name == "pv_cw") return (y - (p[0] + p[1] * pv_shape(x, p[2], p[3], p[4]))) / s;
  if (pr.name == "pv_tof") return (y - (p[0] + p[1] * tof_shape(x, p[2], p[3]))) / s;
  // A name without a branch above gives 0 for every i, just as an exact fit would.
  return 0.0;
}

// Jacobian of the residuals by central differences in double.
inline double Derivative(const Problem& pr, const std::vector<double>& p, int i, int j) {
  std::vector<double> a = p, b = p;
  // The step is relative, 2.5e-4 for a parameter of 250, with a floor of 1e-9 so that a parameter
  // at 0 still gives a nonzero divisor.
  const double h = 1.0e-6 * std::max(std::fabs(p[static_cast<size_t>(j)]), 1.0e-3);
  a[static_cast<size_t>(j)] += h;
  b[static_cast<size_t>(j)] -= h;
  return (Residual(pr, a, i) - Residual(pr, b, i)) / (2.0 * h);
}

inline std::vector<double> To_Double(const vx::rt::Vec<float>& x, int n) {
  std::vector<double> p(static_cast<size_t>(n));
  for (int j = 1; j <= n; ++j) p[static_cast<size_t>(j - 1)] = x(j);
  return p;
}

// Fills fvec (request 1 or 2 without Jacobian) or fjac (request 2 with Jacobian) of the problem.
inline void Fill_Residuals(const Problem& pr, int m, int n, const vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec) {
  const std::vector<double> p = To_Double(x, n);
  for (int i = 1; i <= m; ++i) fvec(i) = static_cast<float>(Residual(pr, p, i - 1));
}
inline void Fill_Jacobian(const Problem& pr, int m, int n, const vx::rt::Vec<float>& x, vx::rt::Mat<float>& fjac) {
  const std::vector<double> p = To_Double(x, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) fjac(i, j) = static_cast<float>(Derivative(pr, p, i - 1, j - 1));
}

}  // namespace lsq_reference
