// Agreement of calculated and partitioned observed integrated intensities per phase and pattern, and the intensity extraction of profile matching; owner of Phase_Agreement_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Phase_Agreement {

// Shape constants of the Pearson VII reflection being partitioned (exponent m).
struct Pearson_VII_Constants_Type {
  float Norm = 0.0f;     // 2 G s / sqrt(pi)
  float G_Term = 0.0f;   // u ln2 / (2 s^2)
  float Dlnc = 0.0f;     // dG/G - G_Term / m^2
  float F = 0.0f;        // s = sqrt(u - 1)
  float Dx = 0.0f;       // 4 ln2 u / m
  float Mslope = 0.0f;   // 4 m s^2
  float Slope = 0.0f;    // 4 s^2
};

struct Phase_Agreement_Access;  // this module's write key, defined where it writes

struct Phase_Agreement_Variables {
  // Bragg R-factor of each pattern (row) and phase (column) from the last call; read by the end-of-run report.
  vx::rt::FMat<float, Vardex_Dimensions::NPATT, Vardex_Dimensions::NPHT> Phase_Bragg_R{};
  Pearson_VII_Constants_Type Pearson_VII_Constants;
};

// Written only by this module's files and by the tests' key.
using Phase_Agreement_Store = 
    vx::rt::Owned_State<Phase_Agreement_Variables, Phase_Agreement_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NPATT, Vardex_Dimensions::NPHT>& Phase_Bragg_R =
    Phase_Agreement_Store::View.Phase_Bragg_R;
inline constexpr const Pearson_VII_Constants_Type& Pearson_VII_Constants =
    Phase_Agreement_Store::View.Pearson_VII_Constants;

// Restores the variables above to their defaults.
void Reset_Phase_Agreement_Variables();

// Gamma(m) / Gamma(m - 1/2) and its derivative in m, from the tables on 0.60..1.62 and the recurrence upwards.
// m must be at least 0.6.
void Gamma_Ratio(float m, float& G, float& dG);

// Fills Pearson_VII_Constants for exponent m; below 0.6 it writes the listing lines and stops the program.
void Pearson_VII_Shape(float m);

// For every active pattern and contributing phase: Bragg and RF factors (or the magnetic R-factor) on the
// listing (bit 0 of Listing_Flag) and the screen, Phase_Bragg_R, and in profile-matching phases the
// partitioned intensities taken into FF for the next cycle.
void Phase_Agreement_Factors(int Listing_Flag, int cycle);

}  // namespace Vardex_Phase_Agreement
