// Density maps: statistics of a periodic density grid and the search of its symmetry-unique peaks.
#pragma once

#include <optional>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Density_Maps {

// ---------------------------------------------------------------------------------------------
// Module state

inline bool Err_Density_Maps = false;
inline vx::rt::Text<150> Err_Density_Maps_Mess;
inline void init_err_density_maps() {
  Err_Density_Maps = false;
  Err_Density_Maps_Mess = "";
}

// ---------------------------------------------------------------------------------------------
// Statistics and peaks

// Largest and smallest value, mean and population sigma (0 below a variance of 1e-4) of the grid,
// summed in single precision. An empty grid sets the error state and leaves the results as they were.
void Density_Map_Statistics(const vx::rt::Arr3<float>& Rho, float& Maximum, float& Minimum, float& Mean,
                            float& Sigma);

// Lists the highest local maxima of the periodic grid, one per set of symmetry-equivalent maxima, in
// level bands of 10 on the map scaled to 1000. Npeaks: wanted in, found out. Peaks: rows 1-3 the
// fractional position in the asymmetric unit, row 4 the density at the grid point; at least 4 rows.
// Absolute true searches |Rho|, so the holes of a difference map are listed as well.
void Search_Density_Peaks(const vx::rt::Arr3<float>& Rho, const ORVL_Crystallographic_Symmetry::Space_Group& Spg,
                          const ORVL_Cell_Metrics::Cell_Type& Cell, int& Npeaks, vx::rt::Mat<float>& Peaks,
                          std::optional<bool> Absolute = std::nullopt);

// Stores the candidate (x, y, z, density) after the Npeaks peaks of the list, at its image in the
// asymmetric unit, unless a stored peak has an image within 0.25 angstrom of it. A full list takes
// nothing more and sets the error state.
void Add_Density_Peak(const vx::rt::FVec<float, 4>& Pto, const ORVL_Crystallographic_Symmetry::Space_Group& Spg,
                      const ORVL_Cell_Metrics::Cell_Type& Cell, int& Npeaks, vx::rt::Mat<float>& Peaks);

// The fractional position of the maximum near grid point (i, j, k) of a scaled map: a least-squares
// quadric through the logarithms of the point and its 18 face and edge neighbours, its shift kept
// only within one grid step on every axis; each coordinate in [0, 1).
vx::rt::V3<float> Refine_Peak_Position(const vx::rt::Arr3<int>& Map, int i, int j, int k);

}  // namespace ORVL_Density_Maps
