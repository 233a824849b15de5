// The changes of the viewer's data set that the window asks for: the user's cells, group, limits and layers, the
// planes shown, and the turns and zooms of the 3-D scene.
#pragma once

#include <optional>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace RCVU_PROC {

// The name of the input file the next read takes (blank: none).
void Set_Input_File(std::string_view name);
// The folder the settings file keeps as the last one.
void Set_Last_Folder(std::string_view folder);

// Cell k (1 to 3) of the data set, and how many of them count.
void Set_Cell(int k, const ORVL_Cell_Metrics::Cell_Type& cell);
void Set_Cell_Count(int n);
void Set_Space_Group(const ORVL_Crystallographic_Symmetry::Space_Group& group);
// The resolution range and the wavelength; the caller has checked them.
void Set_Resolution(float d_min, float d_max);
void Set_Lambda(float lambda);
// The limit j (1 lowest, 2 highest) of the 3-D view along axis i.
void Set_XYZ_Limit(int i, int j, float value);
// Every limit of the 3-D view at the reciprocal of the resolution, -1/d_min to 1/d_min.
void Default_XYZ_Limits();
void Set_Zone(const ORVL_Cell_Metrics::Zone_Plane_Basis& zone);
// The layer of viewing direction m (1 to 3) one step up (step > 0) or down, within the layers of the data.
void Step_Layer(int m, int step);
// Whether ED plane i is shown, and its turn about the common row when one is given.
void Show_ED_Plane(int i, bool shown, std::optional<float> ref_angle = std::nullopt);
// The bound (1 lowest, 2 highest) of the lattice lines drawn along axis j of cell c.
void Set_Cell_Range(int bound, int j, int c, int value);
// The difference Fo - Fc of each observed reflection, kept in its AA field for the difference map.
void Set_Difference_Intensities();

// The 3-D scene turned: the spots and the lattice's cells (lattice), the drawn cells (drawn); the cells whose mark in
// move is false stay.
using Rotation = vx::rt::V3<float> (*)(const vx::rt::V3<float>&, float);
void Turn_Scene(Rotation r, float angle, bool lattice, bool drawn, const vx::rt::FVec<bool, 3>& move);
// The spots and the drawn cells scaled by f about the origin.
void Scale_Scene(float f);
// The drawn cells divided by the zoom, which brings them back to their own size.
void Unzoom_Drawn_Cells(float zoom);
// The first drawn cell turned by rot, and the lattice's first cell set to it.
void Orient_First_Cell(const vx::rt::M3<float>& rot);

}  // namespace RCVU_PROC
