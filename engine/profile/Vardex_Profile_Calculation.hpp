// Constant-wavelength profile calculation: the per-reflection set-up and the calculated intensity of one point; owner of Profile_Calculation_Store.
#pragma once

#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Profile_Calculation {

using vx::rt::FVec;

struct Profile_Calculation_Access;  // this module's write key, defined where it writes

// One logical of each pattern.
using Pattern_Flags = FVec<Vardex_Dimensions::Logical, Vardex_Dimensions::NPATT>;

struct Profile_Calculation_Variables {
  // Per-pattern flags and work integers of the point routine; the cycle sets the flags before a pass.
  Pattern_Flags Bkg_Interpolated{};  // background by points, at least one height refined
  Pattern_Flags Bkg_Refined{};       // background derivatives reach the normal equations
  Pattern_Flags Bkg_From_Pattern{};  // background read as a pattern, scaled and shifted
  Pattern_Flags Disp_Form_Flag{};    // displacement term with cos 2theta instead of cos theta
  FVec<int, Vardex_Dimensions::NPATT> First_Refl_Of_Point{};
  FVec<int, Vardex_Dimensions::NPATT> Last_Refl_Of_Point{};
  FVec<int, Vardex_Dimensions::NPATT> Bkg_Interval{};
  FVec<int, Vardex_Dimensions::NPATT> Bkg_Last_Point{};
};

// Written only by this module's files and by the tests' key.
using Profile_Calculation_Store = 
    vx::rt::Owned_State<Profile_Calculation_Variables, Profile_Calculation_Access, ::Vardex_Test_Access>;

inline constexpr const Pattern_Flags& Bkg_Interpolated = Profile_Calculation_Store::View.Bkg_Interpolated;
inline constexpr const Pattern_Flags& Bkg_Refined = Profile_Calculation_Store::View.Bkg_Refined;
inline constexpr const Pattern_Flags& Bkg_From_Pattern = Profile_Calculation_Store::View.Bkg_From_Pattern;
inline constexpr const Pattern_Flags& Disp_Form_Flag = Profile_Calculation_Store::View.Disp_Form_Flag;
inline constexpr const FVec<int, Vardex_Dimensions::NPATT>& First_Refl_Of_Point =
    Profile_Calculation_Store::View.First_Refl_Of_Point;
inline constexpr const FVec<int, Vardex_Dimensions::NPATT>& Last_Refl_Of_Point =
    Profile_Calculation_Store::View.Last_Refl_Of_Point;
inline constexpr const FVec<int, Vardex_Dimensions::NPATT>& Bkg_Interval = Profile_Calculation_Store::View.Bkg_Interval;
inline constexpr const FVec<int, Vardex_Dimensions::NPATT>& Bkg_Last_Point =
    Profile_Calculation_Store::View.Bkg_Last_Point;

// Restores the variables above to their defaults.
void Reset_Profile_Calculation_Variables();

// The background and displacement flags of pattern p, as the cycle decides them before its first point.
void Set_Pattern_Kind_Flags(int p, bool interpolated, bool refined, bool from_pattern, bool cos2theta);
// The start of pattern p's point loop, and the reflections of the point being computed.
void Start_Point_Loop(int p);
void End_Point_Loop();
void Set_Point_Reflections(int p, int first, int last);

// Where point i of pattern n reads a background file (Nba 1): its abscissa (1 + c) x + d, with the file's abscissa
// scale c and shift d, and that abscissa's place in the file's list of points, 1 + (abscissa - Thmin) / Step (on an
// uneven step, by the point's own mean spacing from the first; 1 at the first point), with the rate at which the
// place moves per unit of the abscissa. Both are single precision, as the background takes them.
struct Background_File_Place {
  float abscissa = 0.0f;
  float index = 1.0f;
  float per_abscissa = 0.0f;
};
Background_File_Place Background_File_Place_Of(int i, int n);

// Prepares reflection k of pattern n for the points of this cycle: position, widths, shape, F^2, corrections
// and the reflection's derivative row in its overlap slot. hg_flag / hl_flag become -1 when the Gaussian /
// Lorentzian width had to be fixed.
void Reflections_Cw(int k, int n, int& hg_flag, int& hl_flag);

// Calculated Bragg intensity YC(i, n) at point i (abscissa x) from the reflections First..Last_Refl_Of_Point,
// its derivatives in DERIV and, in a refinement, the point's share of the normal equations.
void Calc_Yi_Cw(int i, int n, float x);

// The pair of calculation modes 1 and 5 (crystal structures and profile matching without broadening, shift or
// magnetic models; profiles 5, 7 and 12), with the general pair's contracts and results; the nuclear kernel of
// the pair, and the profile value of a point at x2 = (Delta/H)^2 with the shape eta of the current reflection.
void Reflections_Cw_Set2(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Cw_Set2(int i, int n, float x);
void Strf_Nuclear_Set2(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                       const vx::rt::V3<float>& h, float s2, float& f2);
float Profile_Value_Set2(int n, float eta, int npr, float x2, float position);

// The pair of calculation modes 10 and above (every phase with the TCH pseudo-Voigt and axial divergence, with its
// broadening, shift, magnetic and rigid-body models), with the general pair's contracts and results.
void Reflections_Cw_Set3(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Cw_Set3(int i, int n, float x);

// The pair of the pattern's calculation mode: modes 1 and 5 and modes 10 and above take the pairs above, every
// other mode the general pair.
void Reflections_Cw_Mode(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Cw_Mode(int i, int n, float x);

// The time-of-flight pair (profiles 9 and 13): reflection k of bank n prepared for the points of this cycle, and
// the calculated intensity at point i of abscissa t with its derivatives and share of the normal equations.
void Reflections_Tof(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Tof(int i, int n, float t);

// The energy-dispersive pair (profiles 0-3, 5, 7): reflection k of pattern n at E = Zero + StE1/d + StE2/d^2
// prepared for the points of this cycle, and the calculated intensity at point i of abscissa x (keV) with its
// derivatives and share of the normal equations.
void Reflections_Edx(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Edx(int i, int n, float x);

// The pair of a pattern in Q or in 1/d (profiles 0-3, 5, 7): reflection k of pattern n at Zero + c/d (c = 2 pi or
// 1) prepared for the points of this cycle, and the calculated intensity at point i of abscissa x with its
// derivatives and share of the normal equations.
void Reflections_Q(int k, int n, int& hg_flag, int& hl_flag);
void Calc_Yi_Q(int i, int n, float x);

// The calculated pattern YC(., n) of a pass that needs no derivatives (a calculation, nothing of the background
// refined), reflection by reflection: sets up every reflection the points reach (as Reflections_Cw in the point
// loop) and adds its profile over its own run of points, each point's sum the same as Calc_Yi_Cw gives it.
// Returns false, having done nothing, when the pass needs the point routine.
// counts, when given, receives what the pass met over the points for the cycle's counts: the points outside the
// excluded regions, those with reflections, and the last such point's first and last reflection.
struct Pass_Counts {
  int points = 0, bragg_points = 0, first = 0, last = 0;
};
bool Calc_Pattern_Cw(int n, int& hg_flag, int& hl_flag, Pass_Counts* counts = nullptr);

// The share of one point in the normal equations from its derivative row d (nv entries, d[0] the first):
// VX(j) += r w d_j and RJAC(j, l) += (w d_j) d_l for j <= l, the point routine's own update. VX and RJAC
// receive the rows of a block of points together (the vector as one more column of the matrix's update), so
// they are complete only after Flush_Normal_Equations.
void Accumulate_Normal_Equations(const float* d, int nv, float w, float r);

// Adds the rows still held back to RJAC. The point loop calls it at its end; whoever reads RJAC after calling the
// point routine or the accumulation directly calls it first.
void Flush_Normal_Equations();

// Background at point i of pattern n.
float Background_Value(int i, int n);

// At the end of the run: the calculated profile of pattern n takes its background in, and in a calculation job
// it stands for the observed one too.
void Add_Background_To_Calculated_Profile(int n, bool calculation);

// At the end of the run: the stored background of pattern n becomes the one the fit used.
void Keep_Fitted_Background(int n);

// At the end of a calculation job: the observed profile of pattern n becomes the simulated counts drawn from it
// (one value per point, at most NPTS), for every file of the pattern written after them.
void Keep_Simulated_Counts(int n, const std::vector<float>& counts);

// Sets the reflection-ordering hook of the point listing to Background_Value.
void Install_Background_Hook();

}  // namespace Vardex_Profile_Calculation
