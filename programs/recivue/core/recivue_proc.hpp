// The viewer's readers and list builders: the input file with its side files, the ED plane file, the reciprocal
// frame, the plane and 3-D point lists, the reciprocal cells and the cell search from the spots.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "core/recivue_param.hpp"
#include "rt/array.hpp"

namespace RCVU_PROC {

// What the readers and list builders do with a failure's message besides setting Input_Error: the window shows it
// in its error box the moment it happens. Without a sink the messages are kept for Take_Unsaid_Failures.
using Failure_Sink = std::function<void(std::string_view)>;
void Set_Failure_Sink(Failure_Sink sink);
std::vector<std::string> Take_Unsaid_Failures();

// Reads the file Input_File names into the program state; Input_Error true when the read failed.
void READ_INPUT_FILE();

// Reads the electron-diffraction planes and settings from the unit, open for reading at the start of the file. A row
// that is no plane, or a value out of its domain, is refused at its line (the file named as the unit was opened) as
// the other failures are, with Input_Error set, and leaves the planes and settings as they were.
void READ_INPUT_ED(int unit);

// The matrix M that puts the node of indices h at M h, x along u1*, y in the plane of u1* and u2*, z along their
// cross product; Mark_Size := 0.7 |u1*|. d_min is not used. False, with M the identity, when u1* and u2* are
// parallel or one of them is zero, so that no frame exists.
bool GET_RECIP_TO_CART(const vx::rt::V3<float>& u1, const vx::rt::V3<float>& u2, float d_min,
                       const ORVL_Cell_Metrics::Cell_Type& cell, vx::rt::M3<float>& m);

// Ref_Calc and Ref_XY: the nodes of the plane through the origin spanned by u1 and u2, out to d_min.
void LIST_REFLEC_PLANE(const vx::rt::V3<float>& u1, const vx::rt::V3<float>& u2, float d_min);

// Ref_Calc and Ref_XY for the whole lattice within Dmin, and the 3-D spot list from Ref_Obs.
void LIST_REFLEC_3D();

// Layer_Lim and the starting Layer of each viewing direction from the indices of Ref_Obs.
void REFLEC_OBS_LIMITS();

// RecCell_Vec and RecCell_View of the cells, Cart_To_HKL from cell 1.
void RECIP_CELL_3D();

// The 3-D spot list from the shown ED planes (the first n of the table), turned by the view matrix when given.
// The same from the data set's own planes, its first N_ED_Planes, out to Dmin.
void GEN_CARTESIAN_ED(std::optional<vx::rt::M3<float>> view = std::nullopt);
void GEN_CARTESIAN_ED(vx::rt::FVec<RCVU_PARAM::ED_Plane_Type, RCVU_PARAM::Max_ED_Planes>& planes, int n,
                      float d_min, std::optional<vx::rt::M3<float>> view = std::nullopt);

// The 3-D spot list from the diffractometer angles of Ang_Data, turned by the view matrix when given.
void REFLEC_ANG_3D(std::optional<vx::rt::M3<float>> view = std::nullopt);

// The cell search from the spot list; ok true when Cells(1), Spot_HKL and the ED planes' indices were replaced.
void SEARCH_SHORTEST_VECTORS(bool& ok);

}  // namespace RCVU_PROC
