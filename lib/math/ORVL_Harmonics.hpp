// Real spherical, cubic and density harmonics, spherical Bessel functions and Slater radial integrals.
#pragma once

#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Harmonics {

inline bool Err_Harm = false;
inline vx::rt::Text<150> Err_Harm_Mess;

inline void init_err_harm() {
  Err_Harm = false;
  Err_Harm_Mess = "";
}

// P_l^m(x) with the (-1)^m phase; 0 outside 0 <= m <= l, |x| <= 1.
float Associated_Legendre(int l, int m, float x);

// Normalised real spherical harmonic; p >= 1 takes cos(m phi), p <= 0 sin(m phi).
float Real_Spherical_Harmonic(int l, int m, int p, const vx::rt::V3<float>& r);
float Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi);

float Cubic_Harmonic(int l, int j, const vx::rt::V3<float>& r);
float Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// Harmonic scaled so that its absolute value integrates to 2 over the sphere (1 for l = 0).
float Density_Harmonic(int l, int m, int p, const vx::rt::V3<float>& r);

// Pairs (l, j) of the cubic harmonics a cubic point group allows; lj is (2, at least 11).
void pikout_lj_cubic(std::string_view group, vx::rt::Mat<int>& lj, int& count,
                     std::optional<int> unit = std::nullopt);

// Integral over r from 0 to infinity of r^(n+2) exp(-z r) j_l(s r).
float Slater_Radial_Integral(int n, int l, float z, float s);

// j_k(x) and its derivative for k = 0..nm (nm <= n) in sj, dj indexed from 0.
void Spherical_Bessel_Series(int n, double x, int& nm, vx::rt::Vec<double>& sj, vx::rt::Vec<double>& dj);

double Bessel_Envelope(int n, double x);
int Bessel_Start_Order_Magnitude(double x, int mp);
int Bessel_Start_Order_Precision(double x, int n, int mp);

}  // namespace ORVL_Harmonics
