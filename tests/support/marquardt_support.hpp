// Test support for the Marquardt fits: the observations, state vectors and point models of the tests.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "support/lsq_reference_support.hpp"

namespace marquardt_support {

namespace LS = ORVL_Least_Squares;

// A state vector lives on the heap: it holds 3000 entries of every field.
inline std::unique_ptr<LS::LSQ_State_Vector> State(const std::vector<float>& values,
                                                   const std::vector<std::string>& names,
                                                   const std::vector<int>& codes = {}) {
  auto s = std::make_unique<LS::LSQ_State_Vector>();
  s->n_params = static_cast<int>(values.size());
  for (int j = 1; j <= s->n_params; ++j) {
    const size_t i = static_cast<size_t>(j - 1);
    s->value(j) = values[i];
    s->param_name(j) = names[i];
    s->refine_code(j) = static_cast<std::int16_t>(codes.empty() ? j : codes[i]);
    s->multiplier(j) = 1.0f;
  }
  return s;
}

inline LS::LSQ_Data Data(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& w) {
  LS::LSQ_Data d;
  d.n_obs = static_cast<int>(x.size());
  d.x.allocate(d.n_obs);
  d.y_obs.allocate(d.n_obs);
  d.weight.allocate(d.n_obs);
  d.y_calc.allocate(d.n_obs);
  for (int i = 1; i <= d.n_obs; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    d.x(i) = x[k];
    d.y_obs(i) = y[k];
    d.weight(i) = w[k];
  }
  return d;
}

// A model of parameters p at x, computed in double as a caller's may, with its derivatives by central
// differences.
using Point_Function = std::function<double(double x, const std::vector<double>& p)>;

inline double Derivative(const Point_Function& f, double x, std::vector<double> p, size_t j) {
  const double h = 1.0e-6 * std::max(std::fabs(p[j]), 1.0e-3), p0 = p[j];
  p[j] = p0 + h;
  const double up = f(x, p);
  p[j] = p0 - h;
  return (up - f(x, p)) / (2.0 * h);
}

// The record-form model of f over the first n_params values of the state.
inline LS::Point_Model_State Record_Model(Point_Function f) {
  return [f](int, float x, float& yc, LS::LSQ_State_Vector& s, std::optional<bool> want) {
    std::vector<double> p(static_cast<size_t>(s.n_params));
    for (int j = 1; j <= s.n_params; ++j) p[static_cast<size_t>(j - 1)] = s.value(j);
    yc = static_cast<float>(f(x, p));
    if (want.value_or(false))
      for (int j = 1; j <= s.n_params; ++j) s.derivative(j) = static_cast<float>(Derivative(f, x, p, j - 1));
  };
}

// The array-form model of f, every parameter free (n of them).
inline LS::Point_Model_Packed Packed_Model(Point_Function f, int n) {
  return [f, n](int, float x, float& yc, const LS::Free_Vector& a, LS::Free_Vector* der) {
    std::vector<double> p(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) p[static_cast<size_t>(k - 1)] = a(k);
    yc = static_cast<float>(f(x, p));
    if (der)
      for (int k = 1; k <= n; ++k) (*der)(k) = static_cast<float>(Derivative(f, x, p, static_cast<size_t>(k - 1)));
  };
}

// The constant-wavelength pseudo-Voigt peak on a flat background of the reference problems:
// background, area, position, FWHM, eta.
inline double Pseudo_Voigt(double x, const std::vector<double>& p) {
  return p[0] + p[1] * lsq_reference::pv_shape(x, p[2], p[3], p[4]);
}

}  // namespace marquardt_support
