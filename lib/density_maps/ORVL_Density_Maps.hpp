// Density maps: statistics, symmetry-unique peaks, iso-surfaces, contours and resampling of a periodic density grid.
#pragma once

#include <array>
#include <optional>
#include <string_view>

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


// ---------------------------------------------------------------------------------------------
// Grid cells. Cube corners 1..8 at (0,0,0), (1,0,0), (1,1,0), (0,1,0) and the same at z = 1; edges
// 1 = 1-2, 2 = 2-3, 3 = 4-3, 4 = 1-4, 5 = 5-6, 6 = 6-7, 7 = 8-7, 8 = 5-8, 9 = 1-5, 10 = 2-6, 11 = 4-8,
// 12 = 3-7, each running from its first corner.

// The value at (u, v) of a square cell; note that the value at (0, 1) comes before the one at (1, 0).
float Bilinear_Interpolation(float u, float v, float f00, float f01, float f10, float f11);

// The value at (u, v, w) of a cube whose corner c lies at the bits of c - 1 = 4u + 2v + w.
float Trilinear_Interpolation(float u, float v, float w, const vx::rt::FVec<float, 8>& c);

// (1 - t) a + t b.
float Linear_Interpolation(float t, float a, float b);

// The configuration index of the corners that reach the level, folded to 0..127 (polygon mode) or
// to 128..255 (triangle mode).
int Cube_Case_Index(const vx::rt::FVec<int, 8>& Flags, bool Triangle_Mode);

// The corner flags of a configuration index 0..255, unfolded.
vx::rt::FVec<int, 8> Case_Corner_Flags(int Index);

// The midpoint of a cube edge in the unit cube; (0, 0, 0) for a number outside 1..12.
vx::rt::V3<float> Edge_Midpoint(int Edge);

// Where the level crosses a cube edge, by linear interpolation of its corner values (the middle of
// an edge whose two values are within 1e-5); not clamped to the edge. (0, 0, 0) outside 1..12.
vx::rt::V3<float> Edge_Crossing_Point(int Edge, float Level, const vx::rt::FVec<float, 8>& Values);

// ---------------------------------------------------------------------------------------------
// Iso-surfaces

// Largest number of points of an iso-surface point list.
inline constexpr int Max_Points = 500000;

// A record of the case table: the number of groups, their code (1 triangle, 2 quadrilateral, 3 triangle and
// quadrilateral, 4 two triangles and a quadrilateral, 5 half of a hexagon, 6 a pentagon as triangle and
// quadrilateral) and their edges, 0 after the last.
using Iso_Surface_Record = std::array<int, 14>;

// The case table, records 0..127 for polygon mode and 128..255 for triangle mode; built once.
const std::array<Iso_Surface_Record, 256>& Reference_Iso_Surface_Table();

// A copy of the case table for callers that read or change it; the surfaces never depend on it.
inline std::array<Iso_Surface_Record, 256> Iso_Surface_Table{};
void Load_Iso_Surface_Table();

// The polygons of the iso-surfaces of the periodic grid at the Nlevels levels: points at the midpoints of
// the cut edges of the cubes of Step grid steps (default 1) over the Limits (x1, x2, y1, y2, z1, z2;
// default the cell), and one grid step beyond. Mode "TR" (either case) gives triangles only, anything
// else polygons. Points: rows x, y, z and the group code, one column per point, the levels one after the
// other; Npoints(l) the points of level l. A group that does not fit (Max_Points, or the list's own
// columns) is dropped with its cube and sets the error state; the walk goes on.
void Calculate_Iso_Surface(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid, int Nlevels,
                           const vx::rt::Vec<float>& Levels, std::string_view Mode, vx::rt::Vec<int>& Npoints,
                           vx::rt::Mat<float>& Points, std::optional<vx::rt::FVec<float, 6>> Limits = std::nullopt,
                           std::optional<vx::rt::V3<int>> Step = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Resampling

// The box from (x1, y1, z1) over the widths |x2 - x1|, ... in Ngrid steps: Box(1..nx+1, 1..ny+1, 1..nz+1)
// by trilinear interpolation of the periodic grid (the cell itself: the grid closed by its first planes).
// A box or grid smaller than Ngrid needs sets the error state and leaves Box as it was.
void Resample_Density_Box(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid,
                          const vx::rt::FVec<float, 6>& Limits, vx::rt::Arr3<float>& Box);

// The section of Nu x Nv points over the window (u1, v1, u2, v2) of the grid plane Level along the axis
// Code leaves (1: plane of x and y at z; 2: y and z at x; 3: z and x at y), bilinear between grid points.
// Level Np + 1 is plane 1; a level below 1 or above Np + 1, another code, fewer than 2 points along an
// axis or a result too small set the error state (the result as far as it goes 0).
void Density_Map_Section(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid, int Code, int Level,
                         const vx::rt::FVec<float, 4>& Window, int Nu, int Nv, vx::rt::Mat<float>& Section);

// ---------------------------------------------------------------------------------------------
// Contours of a section

// Largest number of points of a contour point list.
inline constexpr int Max_Contour_Points = 500000;

// Appends the CONREC contour segments of the section D(ilb..iub, jlb..jub), with the coordinates
// X(ilb..iub) and Y(jlb..jub), at the Nc levels (increasing), to Points: two columns per segment, rows
// x, y and the level number. Npts is the number of columns in use; segments that do not fit (500000
// points, or the list's own size) are dropped.
void Contour_Section(const vx::rt::Mat<float>& D, int ilb, int iub, int jlb, int jub, const vx::rt::Vec<float>& X,
                     const vx::rt::Vec<float>& Y, const vx::rt::Vec<float>& Levels, int Nc, int& Npts,
                     vx::rt::Mat<float>& Points);

// Where the line through the vertices p and q (heights h, coordinates c, vertices 0..4) reaches height 0.
float Segment_Crossing(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& c);

}  // namespace ORVL_Density_Maps
