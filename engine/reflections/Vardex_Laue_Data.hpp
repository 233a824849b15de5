// Laue integrated intensities: the observations of a Laue pattern read from its intensity files, filtered, stored and
// summed per phase; owner of Laue_Data_Store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Laue_Data {

// The observations and sums of one phase in one Laue pattern.
struct Laue_Set_Sums {
  int NREF = 0;  // observations that belong to the phase (a later phase of a read pattern: 0)
  Vardex_Sxtal_Data::Intensity_Set_Statistics Statistics{};
};

struct Laue_Data_Access;  // this module's write key, defined where it writes
struct Laue_Data_Variables {
  vx::rt::FMat<Laue_Set_Sums, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Sums{};
  // The pattern's intensity files were read in this job.
  vx::rt::FVec<bool, Vardex_Dimensions::NPATT> Files_Read{};
  // The set (intensity file, 1..Laue_Sets) of each observation of a pattern, by its index in the reflection
  // arrays: kept here, so that the per-point weights of the pattern stay its own.
  vx::rt::FVec<std::vector<int>, Vardex_Dimensions::NPATT> Set_Number{};
};
// Written only by this module's files and by the tests' key.
using Laue_Data_Store = vx::rt::Owned_State<Laue_Data_Variables, Laue_Data_Access, ::Vardex_Test_Access>;
inline constexpr const auto& Intensity_Set_Sums = Laue_Data_Store::View.Sums;
inline constexpr const auto& Files_Read = Laue_Data_Store::View.Files_Read;
// The set of observation r of pattern k (0 where none was stored).
inline int Set_Number_Of(int r, int k) {
  const std::vector<int>& s = Laue_Data_Store::View.Set_Number(k);
  return r >= 1 && r <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(r - 1)] : 0;
}
// Every job starts with no pattern read and no sums.
void Reset_Laue_Data_Variables();

// One kept observation as it goes into the pattern's arrays at Index.
struct Laue_Observation {
  int Index = 0;
  int h = 0, k = 0, l = 0, ivk = 0;
  int IREFS = 0, ICOD = 1, IWW = 0, Code_ph = 1;
  float FOBS = 0.0f, SIGM = 0.0f;
  float Lorentz = 0.0f;  // 4 (d / lambda)^2
  float S = 0.0f;        // sin(theta) / lambda = 1 / (2d)
  float Lambda = 0.0f;
  float HALFG = 0.0f, HALFL = 0.0f, ALFI = 0.0f, BETI = 0.0f, SL_I = 0.0f, DL_I = 0.0f;
};

// What the reader needs of the phase and pattern, given by the set-up.
struct Laue_Read_Context {
  int Phase = 1, Pattern = 1;
  int Nvk = 0;                // a propagation-vector number follows the indices when not 0
  int Jbt = 0;
  int Iwg = 0;
  bool Multiphase = false;    // the phase number closes each line
  bool Magnetic_Info = false; // absent reflections are kept (code -1) for the magnetic contribution
  float Dmin = 0.0f, Rmub = 0.0f;
  float Lambda_Min = 0.0f, Lambda_Max = 0.0f;
  int Max_Reflx = 0, Max_Point = 0, Npts = 0;
  int Count_Before = 0;       // observations of the earlier phases of the pattern
  int Profile_Before = 0;     // profile reflections of the earlier phases
  bool Files_Read = false;    // an earlier phase of the pattern read the files
  // With the files read, the observations stored by the earlier phases (multiphase patterns sum theirs from them).
  std::vector<Laue_Observation> Shared;
  std::function<bool(int, int, int)> Absent;  // systematic absence in the phase's space group
};

// The files of one call: the observations read, the phase's sums and the lines to show, or the failure.
struct Laue_Read_Result {
  Laue_Set_Sums Sums{};
  std::vector<Laue_Observation> Observations;
  std::vector<int> Lines_Read;  // per file: data lines read and kept
  std::vector<int> Lines_Kept;
  std::vector<std::string> Listing;  // run-listing lines
  std::vector<std::string> Screen;   // Write_Line lines
  bool Failed = false;
  std::string Fatal;  // the Fatal_Stop text when Failed (no observation is returned then)
};

// The sums of the observations that count (F2 >= Rmub sF2 and a code not 0) among those of phase (Code_ph) in obs;
// MeanVariance is the mean of sF2^2 (0 without any), and with Iwg 1 the weighted sums are divided by it.
Laue_Set_Sums Laue_Sums(const std::vector<Laue_Observation>& obs, int phase, float rmub, int iwg, int nvk);

// Reads the lines of every intensity file (title first) in the set order; never stops the run.
void Read_Laue_Lines(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& files,
                     const Laue_Read_Context& ctx, Laue_Read_Result& out);

// Reads the pattern's intensity files once per job (at its first Laue phase), stores the observations in the
// pattern's arrays from the top down and keeps the phase's sums; a failure stops the run with its message. The names
// are the pattern's intensity files as its control-file block lists them.
void Read_Laue_Raw_Intensities(int pattern, int phase, const std::vector<std::string>& names);

}  // namespace Vardex_Laue_Data
