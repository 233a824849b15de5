// Engine dimensions and dynamic storage: the dimension file vardex.dim, the run-sized arrays, their byte count and release; owner of Dimensions_Store (the dimensions, the pattern count and the byte count).
#pragma once

#include <complex>
#include <cstdint>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Dimensions {

using vx::rt::Arr3;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::Vec;

// ---- fixed limits of the engine ----
inline constexpr int NPATT = 80;
inline constexpr int NPHT = 16;
inline constexpr int NATS = 830;
inline constexpr int MPAR = 1800;
inline constexpr int IEXCL = 30;
inline constexpr int IBACP = 277;
inline constexpr int NMAGM = 8;
inline constexpr int NBASIS = 12;
inline constexpr int NIREPS = 9;
inline constexpr int N_EQ = 384;
inline constexpr int NGL = 300;
inline constexpr int N_LINC = 30;
inline constexpr int NAT_P = 64;
inline constexpr int NCONST = 500;
inline constexpr int N_SPE = 16;
inline constexpr int N_FORM = 60;
inline constexpr int NPR = 150;
inline constexpr int INPR = 25;
inline constexpr int NPRC = 150;
inline constexpr int NSOL = 10;

// ---- Engine_Dimensions: read from the dimension file at every job ----
inline constexpr int Standard_MaxPOINT = 70000;
inline constexpr int Standard_MaxREFLX = 20000;
inline constexpr int Standard_MaxPARAM = 500;
inline constexpr int Standard_MaxOVERL = 2024;

// Approximate bytes of the engine's arrays, starting with the fixed ones; 64-bit so that large runs cannot wrap it.
inline constexpr std::int64_t Fixed_Array_Bytes = 97726916;

struct Dimensions_Access;  // this module's write key, defined where it writes

struct Dimensions_Variables {
  int MaxPOINT = Standard_MaxPOINT;
  int MaxREFLX = Standard_MaxREFLX;
  int MaxPARAM = Standard_MaxPARAM;
  int MaxOVERL = Standard_MaxOVERL;
  // The job's pattern count, which sizes the per-pattern arrays; the control-file reader sets it before the
  // allocation.
  int N_PATT = 1;
  std::int64_t Allocated_Bytes = Fixed_Array_Bytes;
};

// Written only by this module's files and by the tests' key.
using Dimensions_Store = vx::rt::Owned_State<Dimensions_Variables, Dimensions_Access, ::Vardex_Test_Access>;

inline constexpr const int& MaxPOINT = Dimensions_Store::View.MaxPOINT;
inline constexpr const int& MaxREFLX = Dimensions_Store::View.MaxREFLX;
inline constexpr const int& MaxPARAM = Dimensions_Store::View.MaxPARAM;
inline constexpr const int& MaxOVERL = Dimensions_Store::View.MaxOVERL;
inline constexpr const int& N_PATT = Dimensions_Store::View.N_PATT;
inline constexpr const std::int64_t& Allocated_Bytes = Dimensions_Store::View.Allocated_Bytes;

// Restores the variables above to their defaults.
void Reset_Dimensions_Variables();

// The job's pattern count, as the control file gives it.
void Set_Pattern_Count(int npatt);

// Logical elements are 4-byte integers, true stored as -1 and tested by the lowest bit.
using Logical = std::int32_t;

// One pattern's weighting coefficients of integrated intensities.
struct Weighting_Record {
  bool refine = false;
  float a = 0.2f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  float e = 0.0f;
  float f = 0.33333334f;
};

// ---- Parameter_Arrays ----
inline Vec<Text<20>> NAMPAR;
inline Vec<int> ILI;
inline Vec<int> NUMPAR;
inline Vec<int> JPOUT;
inline Vec<int> IANA;
inline Vec<float> SHF;
inline Vec<float> VLIM1;
inline Vec<float> VLIM2;
inline Vec<Logical> VL_Ch;
inline Vec<float> DERIV;
inline Vec<float> VX;
inline Vec<float> DVX;
inline Vec<float> VALX;   // 0 .. MaxPARAM
inline Vec<float> SVALX;  // 0 .. MaxPARAM
inline Mat<float> RJAC;
inline Mat<float> SOLUC;
// ---- Overlap_Arrays ----
inline Vec<float> TANN;
inline Vec<float> TANN2;
inline Vec<float> HSS;
inline Mat<float> DERSTO;
// ---- Reflection_Arrays ----
inline Mat<Logical> SPEC_REF;
inline Mat<int> IREFS;
inline Mat<Text<60>> extraSXinfo;
inline Vec<Weighting_Record> WGHT;
inline Mat<int> MLT;
inline Mat<int> ICOD;
inline Mat<int> IHKL;
inline Mat<std::int8_t> Code_ph;
inline Mat<float> FF;
inline Mat<float> FHASEN;
inline Mat<float> HALFL;
inline Mat<float> HALFG;
inline Mat<float> GAM;
inline Mat<float> GGI;
inline Mat<float> CCI;
inline Mat<float> ALFI;
inline Mat<float> BETI;
inline Mat<float> SL_I;
inline Mat<float> DL_I;
inline Mat<float> ASFA;
inline Mat<float> BSFA;
inline Mat<float> FOBS;
inline Mat<float> SIGM;
inline Mat<float> CORR;
inline Arr3<float> REFS;
inline Mat<std::complex<float>> Mhv;
// ---- Profile_Arrays ----
inline Mat<float> TXV;
inline Mat<float> Y;
inline Mat<float> VAR;
inline Mat<float> YC;
inline Mat<float> BK;
inline Mat<std::int64_t> KR;  // packed first + MaxREFLX x last reflection of each point: 64-bit
inline Mat<int> IWW;

// Sets the four dimensions from vardex.dim (working folder, then the folder named by VARDEX), or the standard values.
void Read_Dim_File();
// Allocates the 53 run-sized arrays for the current dimensions and N_PATT; a failure stops the program.
void Allocate_Arrays();
// Gives the observed profile Y two columns for simulated annealing; a failure stops the program.
void Allocate_Simann_Array();
// Releases every run-sized array that is allocated and takes its bytes off the count.
void Deallocate_Arrays();
// Reports the array that could not be allocated and the bytes counted so far, releases everything and stops.
[[noreturn]] void Report_Allocation_Error(std::string_view name, std::int64_t count);

}  // namespace Vardex_Dimensions
