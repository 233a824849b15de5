// Grid and model exports: density grids as VTK structured grids and binary grid files, structures as PDB files, with the module error state.
#pragma once

#include <cstddef>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Model_Exports {

using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;

// Set by an export that fails; every export clears it when it starts. Each file is written under its name with
// ".part" added and renamed over its name only when whole: a failed export leaves an earlier file as it was.
inline bool Export_Error = false;
inline vx::rt::Text<132> Export_Error_Message;

// A grid seen through strides (in elements), so that a section of a larger array is written as it
// lies. Values run along a with the first index, along b with the second, along c with the third;
// Storage is the number of elements that may be read from Base on, which every element of the
// section must lie within.
template <typename T>
struct Grid_Section {
  const T* Base = nullptr;  // element (1,1,1)
  std::size_t Storage = 0;
  int Na = 0, Nb = 0, Nc = 0;
  std::ptrdiff_t Step_A = 1, Step_B = 0, Step_C = 0;
};

// The whole array as a section.
template <typename T>
Grid_Section<T> Whole_Grid(const vx::rt::Arr3<T>& grid) {
  Grid_Section<T> s;
  s.Base = grid.data();
  s.Storage = grid.size();
  s.Na = grid.extent(1);
  s.Nb = grid.extent(2);
  s.Nc = grid.extent(3);
  s.Step_A = 1;
  s.Step_B = s.Na;
  s.Step_C = static_cast<std::ptrdiff_t>(s.Na) * s.Nb;
  return s;
}

// The elements first(d), first(d) + step(d), ... up to last(d) of each dimension d, indices as the array
// numbers them; steps must be positive. Limits outside the array give a section the writers refuse.
template <typename T>
Grid_Section<T> Grid_Section_Of(const vx::rt::Arr3<T>& grid, const vx::rt::V3<int>& first,
                                const vx::rt::V3<int>& last, const vx::rt::V3<int>& step) {
  Grid_Section<T> s;
  int n[3] = {0, 0, 0};
  std::ptrdiff_t offset = 0, stride = 1;
  bool inside = grid.data() != nullptr;
  for (int d = 1; d <= 3; ++d) {
    int lo = grid.lbound(d), hi = grid.ubound(d);
    if (step(d) < 1 || first(d) < lo || first(d) > hi || last(d) > hi || last(d) < first(d)) inside = false;
    else n[d - 1] = (last(d) - first(d)) / step(d) + 1;
    offset += static_cast<std::ptrdiff_t>(first(d) - lo) * stride;
    if (d == 1) s.Step_A = stride * step(d);
    if (d == 2) s.Step_B = stride * step(d);
    if (d == 3) s.Step_C = stride * step(d);
    stride *= grid.extent(d);
  }
  if (!inside) return Grid_Section<T>{};
  s.Base = grid.data() + offset;
  s.Storage = grid.size() - static_cast<std::size_t>(offset);
  s.Na = n[0];
  s.Nb = n[1];
  s.Nc = n[2];
  return s;
}

// The region from (X_Min, Y_Min, Z_Min) to (X_Max, Y_Max, Z_Max), in fractions of the cell, as a VTK XML
// structured grid in File_Name + ".vts": the points in Cartesian coordinates, the values as raw appended data.
void Write_VTK_Grid(const Grid_Section<float>& Rho, const Cell_Type& Cell, float X_Min, float X_Max, float Y_Min,
                    float Y_Max, float Z_Min, float Z_Max, std::string_view File_Name);
void Write_VTK_Grid(const vx::rt::Arr3<float>& Rho, const Cell_Type& Cell, float X_Min, float X_Max, float Y_Min,
                    float Y_Max, float Z_Min, float Z_Max, std::string_view File_Name);

// Every atom with all its distinct images in the cell, in File_Name + ".pdb", in the Cartesian frame with
// x along a (the frame the CRYST1 record implies).
void Write_PDB_File(const Cell_Type& Cell, const Space_Group& Group, const Atom_List& Atoms,
                    std::string_view File_Name);

// The grid in File_Name + ".pgrid" for the kind "P" (either case), File_Name + ".ggrid" for any other.
void Write_Grid_File(const Grid_Section<float>& Rho, const Cell_Type& Cell, std::string_view Title,
                     std::string_view File_Name, std::string_view Kind);
void Write_Grid_File(const vx::rt::Arr3<float>& Rho, const Cell_Type& Cell, std::string_view Title,
                     std::string_view File_Name, std::string_view Kind);
void Write_Grid_File_DP(const Grid_Section<double>& Rho, const Cell_Type& Cell, std::string_view Title,
                        std::string_view File_Name, std::string_view Kind);
void Write_Grid_File_DP(const vx::rt::Arr3<double>& Rho, const Cell_Type& Cell, std::string_view Title,
                        std::string_view File_Name, std::string_view Kind);

}  // namespace ORVL_Model_Exports
