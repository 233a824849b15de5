// The spin-density map of a magnetic phase: its magnetic Fourier coefficients expanded by the group's operators into
// half of reciprocal space, transformed to the cell and written as a grid file for the map viewers.
#pragma once

#include <complex>
#include <functional>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Spin_Density {

// The magnetic Fourier coefficient A + iB of the phase at reflection h, with s2 = (sin theta/lambda)^2.
using Coefficient_Model = std::function<std::complex<float>(const vx::rt::V3<int>& h, float s2)>;

// The grid of the map: a step of 0.2 A, or the finest the phase's grid request (NN_GRID) gives; at least 2 m + 1
// points on an axis whose largest index is m; then at least 8 and a power of two (up to 2^20).
vx::rt::V3<int> Grid_Size(const ORVL_Cell_Metrics::Cell_Type& cell, const vx::rt::FVec<int, 3>& nn_grid,
                          const vx::rt::V3<int>& max_index);

// The density on the grid from the coefficients of every independent reflection up to sin theta/lambda = 1; false,
// with one " => " line on the screen and rho released, when a grid cannot be had or the transform fails.
bool Spin_Density_Map(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                      const vx::rt::FVec<int, 3>& nn_grid, const Coefficient_Model& model, vx::rt::Arr3<float>& rho);

// The map of phase p (its cell, group and grid request) in the job's <code>_dens.pgrid; false when no file was
// written (the reason told on the screen).
bool Write_Spin_Density_Grid(int p, const Coefficient_Model& model);

// The map of phase p from the form-factor models of its nat atoms after atoms_before, with the species of pattern n:
// the magnetic structure factor of the flipping-ratio kernel's atoms, without scale, as each coefficient.
bool Write_Spin_Density_Grid(int n, int p, int atoms_before, int nat);

}  // namespace Vardex_Spin_Density
