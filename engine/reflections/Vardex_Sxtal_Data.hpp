// Integrated-intensity sets (single crystals, peak clusters, flipping ratios): what each set of a phase in a pattern
// holds, its statistics and agreement sums, the reader of its file and the extinction factor of its reflections;
// owner of Sxtal_Data_Store.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Sxtal_Data {

// ---------------------------------------------------------------- records of a set
// Observation statistics of one phase in one pattern, gathered while its file is read (the SumF sums at its end).
struct Intensity_Set_Statistics {
  int Nobserv = 0;        // reflections at or above Rmub x sigma
  int Nobserv_Main = 0;   // of them main reflections (satellite lists)
  int Nobserv_Sat = 0;    // and satellites
  float SumF = 0.0f, SumF2 = 0.0f, SumF2w = 0.0f;
  float SumF_Main = 0.0f, SumF2_Main = 0.0f, SumF2w_Main = 0.0f;
  float SumF_Sat = 0.0f, SumF2_Sat = 0.0f, SumF2w_Sat = 0.0f;
  float Sum_R = 0.0f;          // flipping ratios: sum of R
  float Sum_R_Sig2 = 0.0f;     // and of (R/sigma)^2
  float Mean_Variance = 0.0f;  // sum of sigma^2 while reading, divided by Nobserv at the end
};

// The header items of a set kept for the cycles and the lists.
struct Intensity_Set_Header {
  float Lambda = 0.0f;  // wavelength (time-of-flight clusters: sin theta of the bank)
  int Itypdata = 0;     // 0 F2, 1 F (stored as F2), 2 flipping ratios
  int iPow = 0;         // 0, 1 single crystal; 2 constant-wavelength clusters; -2 time-of-flight clusters
  int First = 0;        // the set's reflections are the indices First..Last of the pattern's arrays
  int Last = 0;         // (Last < First: no reflection)
  int Has_UB = 0;       // 1 when the orientation matrix was read
  vx::rt::M3<float> UB{};
};

// Agreement sums of a set, filled by the cycles (every cycle) and read by the lists and the end of the run.
struct Intensity_Set_Agreement {
  int N_Used = 0;           // reflections with ICOD > 0 that entered the sums
  float Num_RF2 = 0.0f;     // sum |F2o - F2c|
  float Den_RF2 = 0.0f;     // sum F2o
  float Num_RF2w = 0.0f;    // sum w (F2o - F2c)^2
  float Den_RF2w = 0.0f;    // sum w F2o^2
  float Num_RF = 0.0f;      // sum |Fo - Fc| over F2o > 0
  float Den_RF = 0.0f;      // sum Fo
  float Chi2 = 0.0f;        // sum w (F2o - F2c)^2 / max(1, N - P)
  float Last_Chi2 = 0.0f;   // reduced chi2 of the previous cycle, 0 before the first (variance scaling, Rmuc > 0.9)
};

struct Sxtal_Data_Access;  // this module's write key, defined where it writes
struct Sxtal_Data_Variables {
  vx::rt::FMat<Intensity_Set_Statistics, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Set_Statistics{};
  vx::rt::FMat<Intensity_Set_Header, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Set_Header{};
  vx::rt::FMat<Intensity_Set_Agreement, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Set_Agreement{};
  // Reflections of the phase's set in the pattern (its own count).
  vx::rt::FMat<int, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Phase_Intensity_Count{};
  // Of the last file read (every file replaces them).
  float Polarp = 0.0f;
  float Polarm = 0.0f;
  int Nuclear_SF = 0;
  // The lambda/2 flag of each integrated reflection of a pattern (by its index in the reflection arrays): kept here,
  // so that the per-point weights of the pattern stay its own.
  vx::rt::FVec<std::vector<int>, Vardex_Dimensions::NPATT> Lambda_Half_Flag{};
  // The extinction warning the intensity passes write once at their end.
  int Pending_Warning_Flag = 0;
  std::string Pending_Warning_Text;
  // (phase, pattern) of the sets whose negative Ext1 the extinction routine took as 1e-5; the update stores that
  // value as the parameter's own.
  std::vector<std::pair<int, int>> Ext1_Resets;
};
// Written only by this module's files and by the tests' key.
using Sxtal_Data_Store = vx::rt::Owned_State<Sxtal_Data_Variables, Sxtal_Data_Access, ::Vardex_Test_Access>;
inline constexpr const auto& Set_Statistics = Sxtal_Data_Store::View.Set_Statistics;
inline constexpr const auto& Set_Header = Sxtal_Data_Store::View.Set_Header;
inline constexpr const auto& Set_Agreement = Sxtal_Data_Store::View.Set_Agreement;
inline constexpr const auto& Phase_Intensity_Count = Sxtal_Data_Store::View.Phase_Intensity_Count;
inline constexpr const float& Polarp = Sxtal_Data_Store::View.Polarp;
inline constexpr const float& Polarm = Sxtal_Data_Store::View.Polarm;
inline constexpr const int& Nuclear_SF = Sxtal_Data_Store::View.Nuclear_SF;
inline constexpr const int& Pending_Warning_Flag = Sxtal_Data_Store::View.Pending_Warning_Flag;
inline constexpr const std::string& Pending_Warning_Text = Sxtal_Data_Store::View.Pending_Warning_Text;
inline constexpr const std::vector<std::pair<int, int>>& Ext1_Resets = Sxtal_Data_Store::View.Ext1_Resets;
void Reset_Sxtal_Data_Variables();
// The lambda/2 flag of reflection r of pattern k (0 where none was stored).
inline int Lambda_Half_Flag_Of(int r, int k) {
  const std::vector<int>& f = Sxtal_Data_Store::View.Lambda_Half_Flag(k);
  return r >= 1 && r <= static_cast<int>(f.size()) ? f[static_cast<std::size_t>(r - 1)] : 0;
}

// The cycles' stores of a set's agreement sums and of the extinction warning.
void Set_Agreement_Sums(int phase, int pattern, const Intensity_Set_Agreement& sums);
void Raise_Pending_Warning(std::string_view text);
void Clear_Pending_Warning();
// The set of phase in pattern took a negative Ext1 as 1e-5 (kept once per set until cleared).
void Note_Ext1_Reset(int phase, int pattern);
void Clear_Ext1_Resets();

// ---------------------------------------------------------------- helpers of the reader
// Real (F) fields of a reflection-line format, repeat counts included; E, G and D fields are not counted.
int Count_Real_Fields(std::string_view format);
// Real fields a set needs: 5 for intensities, 7 for flipping ratios, 8 with nuclear structure factors.
int Required_Real_Fields(int itypdata, int nuclear_sf);
// Extends a format short of real fields with ",Nf8.0)" in place of its closing parenthesis. 0: unchanged,
// 1: repaired, -1: the repaired format would not fit in 60 characters (format unchanged).
int Repair_Format(std::string& format, int required);
// The packed key of reflection (h, k, l) of phase n (1..16); indices must lie in -128..127.
int Reflection_Code(int phase, int h, int k, int l);
inline bool Index_In_Code_Range(int h, int k, int l) {
  return h >= -128 && h <= 127 && k >= -128 && k <= 127 && l >= -128 && l <= 127;
}
// The run-listing lines that close the reading of a set of nref reflections: the observed count and sums of F, F2
// and weighted F2 (observations counted from F2 > rmub sF2), then the weighting scheme iwg.
void List_Set_Sums(std::vector<std::string>& listing, float rmub, const Intensity_Set_Statistics& st, int nref,
                   int iwg);
// Index of the i-th integrated reflection of a pattern: the sets fill the arrays from the top down.
inline int Storage_Index(int max_reflx, int i) { return max_reflx - i + 1; }
// Inclusion code of a read domain number: clusters 0 -> 1 and negative -> 0; single crystals outside 1..24 -> 0.
int Domain_Code(int domain, bool cluster);

// Angular coefficients of the Becker-Coppens model at c = cos 2theta.
float BC_Lorentzian_A(float c);
float BC_Lorentzian_B(float c);
float BC_Gaussian_A(float c);
float BC_Gaussian_B(float c);
// Intensity factor of a constant-wavelength powder cluster, s2 = sin^2 theta, cost = cos theta; the polarisation
// term for X-rays (Jtyp 0 or 2).
float Powder_Cluster_Lp_Absorption(int jtyp, float c_monok, float k_polar, float mur, float s2, float cost);

// ---------------------------------------------------------------- reading a file
// What the reader needs of the phase and pattern, given by the set-up.
struct Intensity_Read_Context {
  int Phase = 1, Pattern = 1;
  int Jtyp = 1;                   // -1 time of flight, 0 and 2 X-rays, 4 electrons, other neutrons
  int Jbt = 0;
  int Irf = 4;
  int Iwg = 0;
  int Extinction_Model = 0;       // the phase's model code 0..4 (time-of-flight terms)
  float Rmub = 0.0f, Rmuc = 0.0f, Dlim = 0.0f;
  float Last_Chi2 = 1.0f;         // the phase's last reduced chi2 of integrated data
  bool Lambda_Half_Active = false;
  bool Magnetic_Group = false;    // the phase is described by a magnetic space group
  bool Magnetic_Info = false;     // magnetic-group flag 1 or time-reversal signs
  bool Integrated_Pattern = true; // Thmin/Thmax widen to the read s values
  float Volume = 1.0f;
  int Max_Reflx = 0, Max_Point = 0, Npts = 0;
  int Count_Before = 0;           // i0: integrated reflections of the earlier phases of the pattern
  int Profile_Before = 0;         // l0: profile reflections of the earlier phases
  std::vector<vx::rt::V3<float>> Vectors;  // the phase's propagation vectors
  // sin theta / lambda of h + k (k may be zero), space-group absence, multiplicity (Friedel pairs equivalent).
  std::function<float(float, float, float)> Sin_Theta_Over_Lambda;
  std::function<bool(int, int, int)> Absent;
  std::function<int(int, int, int)> Multiplicity;
  // Magnetic space-group tests (phases described by one): half-integer parity of the centrings, and the group's
  // extinction of the nuclear and of the magnetic part of a reflection.
  std::function<bool(int, int, int)> Half_Integer_Parity;
  std::function<bool(int, int, int)> Nuclear_Part_Absent;
  std::function<bool(int, int, int)> Magnetic_Part_Absent;
};

// One accepted reflection as it goes into the arrays at Index.
struct Intensity_Reflection {
  int Index = 0;
  int h = 0, k = 0, l = 0, ivk = 0;
  int IREFS = 0, ICOD = 0, IHKL = 0, MLT = 0, IWW = 0;
  float FOBS = 0.0f, SIGM = 0.0f, GAM = 0.0f, ASFA = 0.0f, BSFA = 0.0f;
  vx::rt::FVec<float, 6> REFS{};
  std::string Extra;  // the line after the last column the format covers (60 characters kept)
};

// The whole of one file: header, reflections, statistics, the listing and screen lines, or the failure.
struct Intensity_Set_Result {
  Intensity_Set_Header Header{};
  Intensity_Set_Statistics Statistics{};
  std::string Title, Format;
  float Polarp = 1.0f, Polarm = 1.0f;
  int Nuclear_SF = 0;
  int Count = 0;                  // running count i over the pattern's sets after this one
  float Thmin = 0.0f, Thmax = 0.0f;
  bool Thmin_Set = false;
  float Two_Theta_Bank = 0.0f;    // time-of-flight clusters: the bank's sin theta
  bool Has_Two_Theta_Bank = false;
  std::vector<Intensity_Reflection> Reflections;
  std::vector<std::string> Listing;   // run-listing lines
  std::vector<std::string> Screen;    // Write_Line / Write_Message lines
  bool Failed = false;
  std::string Fatal;                  // the Fatal_Stop text when Failed
};

// Reads the lines of an integrated-intensity or flipping-ratio file; never stops the run: a failure comes back
// in Failed and Fatal with the lines to show before it, and no reflection is returned then.
void Read_Intensity_Lines(const std::vector<std::string>& lines, const Intensity_Read_Context& ctx,
                          Intensity_Set_Result& out);
// Reads the file of phase's set in pattern (job-file code 6), stores its reflections in the run's arrays from the top
// down and keeps its header and statistics; a failure stops the run with its message.
void Read_Integrated_Intensities(int pattern, int phase);
// Keeps the header, statistics, count and lambda/2 flags of a set that was read.
void Keep_Intensity_Set(int phase, int pattern, const Intensity_Set_Result& set);
// Keeps the header of a set that a simulation generated (no file): all of its count reflections are observations,
// and its sums of F, F2 and weighted F2 are 1. A set of flipping ratios keeps the beam polarisations of the
// simulation line, each taken as 1 when it is 0, as the reader does for a file.
void Keep_Generated_Set(int phase, int pattern, const Intensity_Set_Header& header, int count, float polarp = 1.0f,
                        float polarm = 1.0f);

// ---------------------------------------------------------------- set-up report
// The scale (or scale and domain fractions), extinction, cell and Lambda/2 lines of an integrated-intensity phase
// in the set-up report, the header line first when header is set (Irf 4 or Cry 4): val is the phase's slot table
// of the pattern (1..39 at least), cell its six constants.
std::vector<std::string> Scale_Block_Lines(int pattern, bool header, const vx::rt::Vec<float>& val,
                                           const vx::rt::FVec<float, 6>& cell, int n_domains, int num_scalefact);

// ---------------------------------------------------------------- extinction factor of a reflection
struct Extinction_Input {
  int Model = 0;                   // the phase's extinction model code
  int Jtyp = 1;
  int iPow = 0;
  float f0 = 1.0f;                 // multiplicity pre-factor (effective-moment satellites, time-of-flight REFS(6))
  vx::rt::FVec<float, 6> Ext{};    // Ext1..Ext6 of the phase in the pattern
  vx::rt::FVec<int, 6> Refined{};  // non-zero where Ext_k is refined
  float FF = 0.0f;                 // squared structure factor
  vx::rt::FVec<float, 6> REFS{};   // the reflection's correction terms (T, A, B in 1..3, time-of-flight 6)
};
struct Extinction_Output {
  float CORR = 1.0f;
  vx::rt::FVec<float, 6> Deriv{};  // derivative of the observable by Ext_k (set where refined)
  vx::rt::FVec<int, 6> Set{};      // 1 where Deriv was set
  bool Ext1_Reset = false;         // a negative Ext1 was taken as 1e-5 (the caller notes it for the update)
  float Ext1_Used = 0.0f;
  bool Warning = false;            // beyond the limiting sphere: CORR = f0, Warning_Text holds the reflection
  std::string Warning_Text;
};
// The factor by the model: 0 none, 1 Shelx-like isotropic, 2 Becker-Coppens Gaussian, 3 Lorentzian, 4 Shelx-like
// anisotropic. Every model's derivatives are those of y FF divided by CORR = f0 y, so that the caller's product
// with CORR gives FF dy/dp for each of them.
void Extinction_Factor(const Extinction_Input& in, const vx::rt::V3<float>& h, float s2, float lambda,
                       Extinction_Output& out);

}  // namespace Vardex_Sxtal_Data
