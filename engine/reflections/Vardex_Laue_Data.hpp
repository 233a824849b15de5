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

// One independent reflection generated for a Laue phase.
struct Generated_Reflection {
  int h = 0, k = 0, l = 0;
  float S = 0.0f;   // sin(theta) / lambda
  int Matched = 0;  // -1 when an observation was matched to it
  int Ivk = 0;      // propagation-vector number: every generated reflection is a main one
  float F2 = 0.0f;  // written by the Laue calculation
  // The structure factor's real and imaginary parts and phase (radians), written by the Laue calculation: the phases
  // of a pattern share the reflection rows their structure factors are formed in.
  float A = 0.0f, B = 0.0f, Phase = 0.0f;
};

// The corrections of one used observation of the Laue calculation (the listing of corrections writes them).
struct Laue_Record {
  float Lambda = 0.0f;
  float Flux = 1.0f, Absorption = 1.0f, Efficiency = 1.0f, Extinction = 1.0f;
  int h = 0, k = 0, l = 0;
};

// One point of the progress curve of a Laue pattern: s, the observed and the calculated intensity of a counted
// observation.
struct Progress_Point {
  float S = 0.0f, Fo = 0.0f, Calc = 0.0f;
};

struct Laue_Data_Access;  // this module's write key, defined where it writes
struct Laue_Data_Variables {
  vx::rt::FMat<Laue_Set_Sums, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Sums{};
  // The pattern's intensity files were read in this job.
  vx::rt::FVec<bool, Vardex_Dimensions::NPATT> Files_Read{};
  // The set (intensity file, 1..Laue_Sets) of each observation of a pattern, by its index in the reflection
  // arrays: kept here, so that the per-point weights of the pattern stay its own.
  vx::rt::FVec<std::vector<int>, Vardex_Dimensions::NPATT> Set_Number{};

  // The generated reflections of the phases that take part in a Laue pattern.
  vx::rt::FVec<int, Vardex_Dimensions::NPHT> Laue_Phase{};       // its Laue-phase number j (0: none)
  vx::rt::FVec<int, Vardex_Dimensions::NPHT> Generated_Count{};  // ngen of the phase
  int Laue_Phase_Count = 0;                                      // NL
  std::vector<std::vector<Generated_Reflection>> Generated;      // per Laue phase j (1..NL as 0..NL-1)
  // The generated reflection matched to each observation of a pattern, by its index in the reflection arrays.
  vx::rt::FVec<std::vector<int>, Vardex_Dimensions::NPATT> Link{};
  std::vector<Laue_Record> Records;  // sized by the largest observation count of the job's patterns
  int Laue_Obs_Count = 0;
  vx::rt::FVec<float, 100> Bin_Lambda{};
  vx::rt::FVec<int, 100> Bin_Count{};
  // The fixed spectrum of a pattern read from its W_HISTOGRAM file: wavelengths and fluxes.
  vx::rt::FVec<std::vector<float>, Vardex_Dimensions::NPATT> Fixed_X{}, Fixed_Y{};
  // The chi2 of each phase's set at its last listing (0 before the first): the next weights scale by it.
  vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Chi2{};
  // RF2 of each phase's set at its last listing: the phase's R_Bragg in the pattern.
  vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> RF2{};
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
// The generated reflection matched to observation r of pattern k (0: none).
inline int Laue_Link_Of(int r, int k) {
  const std::vector<int>& s = Laue_Data_Store::View.Link(k);
  return r >= 1 && r <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(r - 1)] : 0;
}
inline constexpr const auto& Laue_Phase = Laue_Data_Store::View.Laue_Phase;
inline constexpr const auto& Generated_Count = Laue_Data_Store::View.Generated_Count;
inline constexpr const int& Laue_Phase_Count = Laue_Data_Store::View.Laue_Phase_Count;
inline constexpr const int& Laue_Obs_Count = Laue_Data_Store::View.Laue_Obs_Count;
inline constexpr const auto& Histogram_Bin_Lambda = Laue_Data_Store::View.Bin_Lambda;
inline constexpr const auto& Histogram_Count = Laue_Data_Store::View.Bin_Count;
// Generated reflection i (1..ngen) of Laue phase j.
const Generated_Reflection& Generated_Of(int j, int i);
int Laue_Record_Count();
const Laue_Record& Laue_Record_Of(int n);
inline constexpr const auto& Laue_Set_Chi2 = Laue_Data_Store::View.Chi2;
inline constexpr const auto& Laue_R_Bragg = Laue_Data_Store::View.RF2;
inline constexpr const auto& Fixed_Spectrum_X = Laue_Data_Store::View.Fixed_X;
inline constexpr const auto& Fixed_Spectrum_Y = Laue_Data_Store::View.Fixed_Y;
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
  // A multiphase file holds the observations of every phase: each line is tested against the rules of the phase it
  // names (1..n as 0..n-1; a phase beyond them takes the reading phase's).
  struct Phase_Rules {
    int Jbt = 0;
    bool Magnetic_Info = false;
    std::function<bool(int, int, int)> Absent;
  };
  std::vector<Phase_Rules> Phases;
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

// ---------------------------------------------------------------- generation and matching
// The indices of the stored observations of the phase in pattern k, from the highest down: a multiphase pattern's
// phases share the range of all its observations and tell theirs apart by Code_ph.
struct Observation_Range {
  int First = 1, Last = 0;
  bool By_Code = false;  // only those whose Code_ph is the phase
};
Observation_Range Phase_Observations(int pattern, int phase);

// Generates the independent reflections of every phase of a Laue pattern within the patterns' sin(theta)/lambda
// limits, ties the observations of each Laue pattern to them and writes the histogram of observed wavelengths; a job
// without a Laue pattern is left as it is.
void Wavelength_Histogram();
// Ties the main observations of every Laue phase of the pattern to their generated reflections, counts them on the
// screen and writes the pattern's wavelength histogram to exp_wavelength_histogram.dat.
void Assign_Laue_Observations(int pattern);
// The bin of lambda among the wavelengths w(1..n): 1 at or below w(1), n at or above w(n), else the k with
// w(k) < lambda <= w(k+1).
int Locate_Bin(const vx::rt::FVec<float, 100>& w, int n, float lambda);

// ---------------------------------------------------------------- what the Laue calculation keeps
// The calculated F2 of generated reflection i of Laue phase j.
void Keep_Generated_F2(int j, int i, float f2);
// Its structure factor's parts and phase as the structure-factor routine left them in its reflection row.
void Keep_Generated_Factor(int j, int i, float a, float b, float phase);
// Laue record n (1..Laue_Record_Count()) lent to the correction of an observation; nullptr beyond the records.
Laue_Record* Laue_Record_For_Call(int n);
void Set_Laue_Obs_Count(int n);
// What a listing of the set leaves: its chi2 and the weighted sums of the observed intensities.
void Keep_Laue_Agreement(int phase, int pattern, float chi2, float sumf2w, float sumf2w_main, float sumf2w_sat);
// RF2 of the phase's set, its R_Bragg in the pattern.
void Keep_Laue_R_Bragg(int phase, int pattern, float rf2);
// The pattern's fixed spectrum as the set-up read it from its W_HISTOGRAM file.
void Keep_Fixed_Spectrum(int pattern, std::vector<float> x, std::vector<float> y);

}  // namespace Vardex_Laue_Data
