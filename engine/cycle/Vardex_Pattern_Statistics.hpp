// Agreement sums and profile factors of every powder pattern after a cycle, with the correlated-residual factor; owner of Pattern_Statistics_Store.
#pragma once

#include <cstdint>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Pattern_Statistics {

// The 45 fields of one pattern, in their shared order; B_ marks the points with a Bragg contribution.
struct Pattern_Statistics_Record {
  std::int32_t Point_First_Reflection = 0;   // 1: written by the cycle loop
  std::int32_t Point_Last_Reflection = 0;    // 2: written by the cycle loop
  std::int32_t Points_Computed = 0;          // 3: N, written by the cycle loop
  std::int32_t Points_With_Reflections = 0;  // 4: N_b, written by the cycle loop
  float SumYdif = 0.0f;                      // 5
  float Residual = 0.0f;                     // 6: the pattern's Chi2 sum
  float SumYcal = 0.0f;                      // 7
  float SumYobs = 0.0f;                      // 8
  float SumwYobsSQ = 0.0f;                   // 9
  float Rp_Conv = 0.0f;                      // 10
  float Rp = 0.0f;                           // 11
  float Rwp = 0.0f;                          // 12
  float Rwp_Conv = 0.0f;                     // 13
  float Deviance = 0.0f;                     // 14
  float Deviance_Corr = 0.0f;                // 15
  float DW = 0.0f;                           // 16
  float SumYnet = 0.0f;                      // 17
  float SumwYnetSQ = 0.0f;                   // 18
  float Scor = 0.0f;                         // 19
  float B_SumYdif = 0.0f;                    // 20
  float B_Residual = 0.0f;                   // 21
  float B_SumYcal = 0.0f;                    // 22
  float B_SumYobs = 0.0f;                    // 23
  float B_SumwYobsSQ = 0.0f;                 // 24
  float B_Rp_Conv = 0.0f;                    // 25
  float B_Rp = 0.0f;                         // 26
  float B_Rwp = 0.0f;                        // 27
  float B_Rwp_Conv = 0.0f;                   // 28
  float B_Deviance = 0.0f;                   // 29
  float B_Deviance_Corr = 0.0f;              // 30
  float B_DW = 0.0f;                         // 31
  float B_SumYnet = 0.0f;                    // 32
  float B_SumwYnetSQ = 0.0f;                 // 33
  float Rexp = 0.0f;                         // 34: the reliability factors from here on
  float B_Rexp = 0.0f;                       // 35
  float DW_Expected = 0.0f;                  // 36
  float Dev_Star = 0.0f;                     // 37
  float B_DW_Expected = 0.0f;                // 38
  float B_Dev_Star = 0.0f;                   // 39
  float B_N_Sigma = 0.0f;                    // 40
  float N_Sigma = 0.0f;                      // 41
  float N_Minus_P = 0.0f;                    // 42
  float Nb_Minus_P = 0.0f;                   // 43
  float Chi2 = 0.0f;                         // 44
  float B_Chi2 = 0.0f;                       // 45
};
static_assert(sizeof(Pattern_Statistics_Record) == 45 * 4, "one 32-bit value per field");

struct Pattern_Statistics_Access;  // this module's write key, defined where it writes

struct Pattern_Statistics_Variables {
  // One entry per pattern for the job; the job start clears it (assign {}).
  vx::rt::FVec<Pattern_Statistics_Record, Vardex_Dimensions::NPATT> Pattern_Statistics{};
};

// Written only by this module's files and by the tests' key.
using Pattern_Statistics_Store = 
    vx::rt::Owned_State<Pattern_Statistics_Variables, Pattern_Statistics_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<Pattern_Statistics_Record, Vardex_Dimensions::NPATT>& Pattern_Statistics =
    Pattern_Statistics_Store::View.Pattern_Statistics;

// Restores the variables above to their defaults.
void Reset_Pattern_Statistics_Variables();
// The record of pattern `from` copied over that of pattern `to` (a pattern copied or moved in the job).
void Copy_Pattern_Statistics(int from, int to);

// The point counts of the cycle loop (fields 1-4): cleared before pattern p's points, then one call per point
// computed (with its first and last reflection) and one more for each point with reflections.
void Start_Point_Counts(int p);
void Count_Point(int p, int first, int last);
void Count_Bragg_Point(int p);
// The counts of a pass taken at once: as many calls of Count_Point as points (the last with first and last) and of
// Count_Bragg_Point as points with reflections.
void Count_Points(int p, int points, int bragg_points, int first, int last);

// Stores the reliability factors (fields 34-45) of entry n from r.
void Set_Reliability_Factors(int n, const Pattern_Statistics_Record& r);

// The pattern's Chi2 sum of the last call.
inline float Pattern_Chi2_Sum(int n) { return Pattern_Statistics(n).Residual; }

// Fills fields 5-33 of entry n from Y, VAR, YC, the background and KR of its points outside the excluded
// regions. With cycle = NCY or state = 123 it also computes Scor and reports it on the summary (unit 8) and
// the listing (unit 7). A point of zero (or negative) variance is weighted as one of the pattern's counting
// factor Cnorm, as a zero count would be under counting statistics. Ratios with a zero denominator are 0.
void Compute_Pattern_Statistics(int n, int cycle, int state);

}  // namespace Vardex_Pattern_Statistics
