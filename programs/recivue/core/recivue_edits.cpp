// The changes of the viewer's data set that the window asks for.
#include "core/recivue_edits.hpp"

#include <algorithm>

#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;

// Changes the data set in place: writes go through P::D(), while the plain P:: names read the same
// record, so a step sees what an earlier one stored. The simple setters store their value
// unchecked and recompute nothing from it. The scene routines work on two sets of cells,
// RecCell_Vec for the lattice and RecCell_View for the drawing.
void Set_Input_File(std::string_view name) { P::D().Input_File = name; }

void Set_Last_Folder(std::string_view folder) { P::D().Last_Dir = folder; }

void Set_Cell(int k, const ORVL_Cell_Metrics::Cell_Type& cell) { P::D().Cells(k) = cell; }

void Set_Cell_Count(int n) { P::D().NCells = n; }

void Set_Space_Group(const ORVL_Crystallographic_Symmetry::Space_Group& group) { P::D().SpG = group; }

void Set_Resolution(float d_min, float d_max) {
  P::D().Dmin = d_min;
  P::D().Dmax = d_max;
}

void Set_Lambda(float lambda) { P::D().Lambda = lambda; }

void Set_XYZ_Limit(int i, int j, float value) { P::D().XYZ_Lim(i, j) = value; }

// Uses the stored Dmin, which must not be zero, so a new resolution has to be set first; 0.5 gives
// limits of -2 and 2.
void Default_XYZ_Limits() {
  for (int i = 1; i <= 3; ++i) {
    P::D().XYZ_Lim(i, 1) = -1.0f / P::Dmin;
    P::D().XYZ_Lim(i, 2) = 1.0f / P::Dmin;
  }
}

void Set_Zone(const ORVL_Cell_Metrics::Zone_Plane_Basis& zone) { P::D().Zone = zone; }

// Only the sign of step counts, and 0 goes down: with limits -3 to 2, a step of 5 takes layer 1 to
// 2, and the next leaves it there.
void Step_Layer(int m, int step) {
  P::D().Layer(m) = step > 0 ? std::min(P::Layer(m) + 1, P::Layer_Lim(2, m)) : std::max(P::Layer(m) - 1, P::Layer_Lim(1, m));
}

void Show_ED_Plane(int i, bool shown, std::optional<float> ref_angle) {
  P::D().ED_Plane(i).Shown = shown;
  if (ref_angle) P::D().ED_Plane(i).Ref_Angle = *ref_angle;
}

void Set_Cell_Range(int bound, int j, int c, int value) { P::D().Cell_Range(bound, j, c) = value; }

void Set_Difference_Intensities() {
  for (int s = 1; s <= P::Ref_Obs.NRef; ++s) P::D().Ref_Obs.Ref(s).AA = P::Ref_Obs.Ref(s).Fo - P::Ref_Obs.Ref(s).Fc;
}

namespace {

// Takes the smaller of the count and the rows held, so loops stay inside the array; 0 before
// allocation.
int spot_count() { return P::Spot_XYZ.allocated() ? std::min(P::NSpots, P::Spot_XYZ.rows()) : 0; }

void turn_cells(vx::rt::Arr3<float>& cells, Rotation r, float angle, const vx::rt::FVec<bool, 3>& move) {
  for (int c = 1; c <= std::min(P::NCells, 3); ++c) {
    if (!move(c)) continue;
    for (int j = 1; j <= 4; ++j) {
      // The turned vector is complete before any component is overwritten, since each may depend
      // on all three old ones.
      const vx::rt::V3<float> v = r({cells(1, j, c), cells(2, j, c), cells(3, j, c)}, angle);
      for (int i = 1; i <= 3; ++i) cells(i, j, c) = v(i);
    }
  }
}

}  // namespace

void Turn_Scene(Rotation r, float angle, bool lattice, bool drawn, const vx::rt::FVec<bool, 3>& move) {
  if (lattice) {
    const int n = spot_count();
    for (int p = 1; p <= n; ++p) {
      const vx::rt::V3<float> v = r({P::Spot_XYZ(p, 1), P::Spot_XYZ(p, 2), P::Spot_XYZ(p, 3)}, angle);
      for (int i = 1; i <= 3; ++i) P::D().Spot_XYZ(p, i) = v(i);
    }
    turn_cells(P::D().RecCell_Vec, r, angle, move);
  }
  if (drawn) turn_cells(P::D().RecCell_View, r, angle, move);
}

void Scale_Scene(float f) {
  const int n = spot_count();
  // Column 4 is scaled too, though a turn leaves it alone; RecCell_Vec keeps its size.
  for (int p = 1; p <= n; ++p)
    for (int i = 1; i <= 4; ++i) P::D().Spot_XYZ(p, i) *= f;
  for (float& v : P::D().RecCell_View) v *= f;
}

void Unzoom_Drawn_Cells(float zoom) {
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 3; ++i) P::D().RecCell_View(i, j, c) /= zoom;
}

void Orient_First_Cell(const vx::rt::M3<float>& rot) {
  // Tip 1 is not turned, but the copy below takes it along with the others, at whatever zoom the
  // drawn cell has.
  for (int j = 2; j <= 4; ++j) {
    const vx::rt::V3<float> v{P::RecCell_View(1, j, 1), P::RecCell_View(2, j, 1), P::RecCell_View(3, j, 1)};
    for (int i = 1; i <= 3; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= 3; ++k) sum += rot(i, k) * v(k);
      P::D().RecCell_View(i, j, 1) = sum;
    }
  }
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) P::D().RecCell_Vec(i, j, 1) = P::RecCell_View(i, j, 1);
}

}  // namespace RCVU_PROC
