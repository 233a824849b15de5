// Anisotropic size, strain and shift terms of a reflection: the strain S, the Lorentzian size term Fs and the shift Sh; owner of Microstructure_Store.
#pragma once

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Microstructure {

using vx::rt::FVec;

// One derivative record per term; entry i is the derivative of the term with respect to the model's i-th parameter.
inline constexpr int N_Term_Derivatives = 21;
using Term_Derivatives = FVec<float, N_Term_Derivatives>;

// The spherical-harmonic functions of one direction, in the order of the model's places.
using Harmonic_Values = FVec<float, 15>;

struct Microstructure_Access;  // this module's write key, defined where it writes

struct Microstructure_Variables {
  // The records the reflection set-up passes in and reads back, overwritten by every call that is given them.
  Term_Derivatives Strain_Derivatives{};
  Term_Derivatives Size_Derivatives{};
  Term_Derivatives Shift_Derivatives{};
  // The harmonic functions of the last reflection a harmonic strain or size model was computed for, for the reports.
  Harmonic_Values Harmonics{};
  int N_Harmonics = 0;
};

// Written only by this module's files and by the tests' key.
using Microstructure_Store = vx::rt::Owned_State<Microstructure_Variables, Microstructure_Access, ::Vardex_Test_Access>;

inline constexpr const Term_Derivatives& Strain_Derivatives = Microstructure_Store::View.Strain_Derivatives;
inline constexpr const Term_Derivatives& Size_Derivatives = Microstructure_Store::View.Size_Derivatives;
inline constexpr const Term_Derivatives& Shift_Derivatives = Microstructure_Store::View.Shift_Derivatives;
inline constexpr const Harmonic_Values& Harmonics = Microstructure_Store::View.Harmonics;
inline constexpr const int& N_Harmonics = Microstructure_Store::View.N_Harmonics;

// Restores the variables above to their defaults.
void Reset_Microstructure_Variables();

// The records above as the out-arguments of the broadening and shift routines below.
Term_Derivatives* Strain_Derivatives_Record();
Term_Derivatives* Size_Derivatives_Record();
Term_Derivatives* Shift_Derivatives_Record();

// metric holds the phase's coefficients A..F of 1/d^2 = A H^2 + B K^2 + C L^2 + D K L + E H L + F H K.
using Metric_Coefficients = FVec<float, 6>;

// Strain term S of reflection k of pattern n; a reflection index above MaxREFLX stops the run.
void STRAIN(int n, int k, float H, float K, float L, int phase, float& S, float q, const Metric_Coefficients& metric,
            Term_Derivatives* derivatives = nullptr);

// Lorentzian size term Fs of reflection k (wavelength component wl) of pattern n.
void Size_Broadening(int n, int k, int wl, float H, float K, float L, int phase, float& Fs, float q,
                     const Metric_Coefficients& metric, Term_Derivatives* derivatives = nullptr);

// hkl-dependent shift Sh of reflection k (wavelength component wl) of pattern n; t is the position factor.
void Reflection_Shift(int n, int k, int wl, float H, float K, float L, int phase, float t, float& Sh, float q,
                      const Metric_Coefficients& metric, Term_Derivatives* derivatives = nullptr);

// The phase slot that shift derivative i of shift model `mods` belongs to: Shift1 for the axial and FHASEN models
// (1, -1, 2), the model's own places for the others; 0 for an entry of no parameter.
int Shift_Derivative_Slot(int mods, int i);

// The harmonic functions of set `set` (a Strain-Model of Str 4: -2, 1 to 14) at the unit direction (x, y, z) of the
// phase's reciprocal Cartesian frame; returns their count, 0 for a set without functions.
int Harmonic_Functions(int set, float x, float y, float z, Harmonic_Values& Y);

// The harmonic set of a harmonic Size-Model (15 to 22), 0 for any other model.
int Size_Harmonic_Set(int size_model);

// The model terms of one entry of a reflection list: the shift of its position, in the pattern's unit, and its
// strain and size terms, as the width formulas of the lists take them; all 0 for a phase without models.
struct Entry_Terms {
  float Shift = 0.0f, Strain = 0.0f, Size = 0.0f;
};

// Whether the phase carries a strain, size or shift model.
bool Has_Models(int phase);

// The terms of entry `entry` (wavelength component `component`) of pattern `pattern` for the scattering vector
// (H, K, L) of phase `phase`, with t the shift's position factor: tan theta for 2theta, d for time of flight and
// 1/d for energy; the metric is the phase's current one in the pattern. Without models no routine is called.
Entry_Terms Reflection_Entry_Terms(int pattern, int entry, int component, float H, float K, float L, int phase,
                                   float t);

// Flags entry `entry` of pattern `pattern` as a special reflection of the phase when its main indices (h, k, l)
// and propagation-vector number ivk are those of one of the phase's special reflections, and gives it the first
// of that reflection's five parameter slots; returns whether it is one.
bool Mark_Special_Reflection(int pattern, int phase, int entry, int h, int k, int l, int ivk);

// The five corrections of a special reflection (D-HG2, D-HL, Shift, Del_U, Del_Y) from its own slots; all 0 for an
// entry that is not flagged or whose slots fall outside the parameter list.
struct Special_Corrections {
  float D_HG2 = 0.0f, D_HL = 0.0f, Shift = 0.0f, Del_U = 0.0f, Del_Y = 0.0f;
  int First_Slot = 0;  // 0 when the entry carries none
};
Special_Corrections Entry_Special_Corrections(int pattern, int phase, int entry);

}  // namespace Vardex_Microstructure
