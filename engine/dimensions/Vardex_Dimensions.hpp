// Engine dimensions and dynamic storage: vardex.dim, the run-sized arrays of Array_Store (filled by the stages through Vardex_Dimensions_<stage>.hpp), their byte count, clearing and release.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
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

// A reflection's phase code (Code_ph), 1 until the job gives another. It is kept as its difference from 1, so that
// a fresh block of zeros already holds the codes of 1: the 1.6 MB array is written only where a job stores a code,
// instead of in full at every allocation. It reads and assigns as the small integer it stands for.
class Phase_Code {
 public:
  constexpr Phase_Code() = default;
  constexpr Phase_Code(std::int8_t code) : offset_(static_cast<std::int8_t>(code - 1)) {}
  constexpr operator std::int8_t() const { return static_cast<std::int8_t>(offset_ + 1); }

 private:
  std::int8_t offset_ = 0;
};

// A reflection's single-crystal text (extraSXinfo), blank until a data file gives one. Each character is kept as its
// difference from a blank (exclusive or with ' '), so that a fresh block of zeros already holds blank texts: the
// 1.2 MB array is written only where a job stores a text, instead of in full at every allocation, and a clear is a
// fresh block like that of the numbers. It assigns as the Text<60> it stands for (cut or padded) and reads as it
// through text().
class Sxtal_Text {
 public:
  using Text_Type = Text<60>;
  constexpr Sxtal_Text() = default;
  Sxtal_Text& operator=(std::string_view s) {
    const Text_Type t(s);
    for (int i = 0; i < Text_Type::size(); ++i) offset_[i] = static_cast<char>(t.data()[i] ^ ' ');
    return *this;
  }
  Text_Type text() const {
    Text_Type t;
    for (int i = 0; i < Text_Type::size(); ++i) t.data()[i] = static_cast<char>(offset_[i] ^ ' ');
    return t;
  }
  std::string trimmed() const { return text().trimmed(); }
  bool blank() const { return text().blank(); }

 private:
  char offset_[Text_Type::size()] = {};
};

// A point's counter (IWW): the number of counts its intensity was summed from, 1 unless the data file gives another.
// It is kept as its difference from 1, as the phase codes are, so that a fresh block of zeros already holds counters
// of 1: the reader of a pattern then writes only the rows that differ, not all of the column's rows at every pattern.
// It reads and assigns as the integer it stands for (every int, the difference taken modulo 2^32).
class Point_Counter {
 public:
  constexpr Point_Counter() = default;
  constexpr Point_Counter(int count) : offset_(static_cast<int>(static_cast<unsigned>(count) - 1u)) {}
  constexpr operator int() const { return static_cast<int>(static_cast<unsigned>(offset_) + 1u); }
  // True for a counter of 1, the value a fresh block holds.
  constexpr bool one() const { return offset_ == 0; }

 private:
  int offset_ = 0;
};

}  // namespace Vardex_Dimensions

template <>
inline constexpr bool vx::rt::Zero_Is_Calloc<Vardex_Dimensions::Phase_Code> = true;
template <>
inline constexpr bool vx::rt::Zero_Is_Calloc<Vardex_Dimensions::Point_Counter> = true;
template <>
inline constexpr bool vx::rt::Zero_Is_Calloc<Vardex_Dimensions::Sxtal_Text> = true;

namespace Vardex_Dimensions {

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

// The run-sized arrays, allocated by this module for the job's dimensions.
struct Run_Arrays {
  // ---- Parameter_Arrays ----
  Vec<Text<20>> NAMPAR;
  Vec<int> ILI;
  Vec<int> NUMPAR;
  Vec<int> JPOUT;
  Vec<int> IANA;
  Vec<float> SHF;
  Vec<float> VLIM1;
  Vec<float> VLIM2;
  Vec<Logical> VL_Ch;
  Vec<float> DERIV;
  Vec<float> VX;
  Vec<float> DVX;
  Vec<float> VALX;   // 0 .. MaxPARAM
  Vec<float> SVALX;  // 0 .. MaxPARAM
  Mat<float> RJAC;
  Mat<float> SOLUC;
  // ---- Overlap_Arrays ----
  Vec<float> TANN;
  Vec<float> TANN2;
  Vec<float> HSS;
  Mat<float> DERSTO;
  // ---- Reflection_Arrays ----
  Mat<Logical> SPEC_REF;
  Mat<int> IREFS;
  Mat<Sxtal_Text> extraSXinfo;
  Vec<Weighting_Record> WGHT;
  Mat<int> MLT;
  Mat<int> ICOD;
  Mat<int> IHKL;
  Mat<Phase_Code> Code_ph;
  Mat<float> FF;
  Mat<float> FHASEN;
  Mat<float> HALFL;
  Mat<float> HALFG;
  Mat<float> GAM;
  Mat<float> GGI;
  Mat<float> CCI;
  Mat<float> ALFI;
  Mat<float> BETI;
  Mat<float> SL_I;
  Mat<float> DL_I;
  Mat<float> ASFA;
  Mat<float> BSFA;
  Mat<float> FOBS;
  Mat<float> SIGM;
  Mat<float> CORR;
  Arr3<float> REFS;
  Mat<std::complex<float>> Mhv;
  // ---- Profile_Arrays ----
  Mat<float> TXV;
  Mat<float> Y;
  Mat<float> VAR;
  Mat<float> YC;
  Mat<float> BK;
  Mat<std::int64_t> KR;  // packed first + MaxREFLX x last reflection of each point: 64-bit
  Mat<Point_Counter> IWW;
};

// The stages that fill the arrays, each through its own header (Vardex_Dimensions_<stage>.hpp).
struct Input_Arrays_Access;
struct Setup_Arrays_Access;
struct Calculation_Arrays_Access;
struct Structure_Factor_Arrays_Access;
struct Update_Arrays_Access;
struct Search_Arrays_Access;

// Every module reads the arrays through the references below; the allocation, the stages above and the tests'
// key alone change them.
class Array_Store {
  // The arrays are not destroyed at exit: the end of the process returns their memory at once, where releasing
  // some 50 mappings one by one in the exit handlers only repeats that work.
  union Held_To_The_End {
    Run_Arrays arrays;
    Held_To_The_End() : arrays() {}
    ~Held_To_The_End() {}
  };
  static inline Held_To_The_End Held{};
  static constexpr Run_Arrays& Arrays = Held.arrays;
  friend struct Dimensions_Access;
  friend struct Input_Arrays_Access;
  friend struct Setup_Arrays_Access;
  friend struct Calculation_Arrays_Access;
  friend struct Structure_Factor_Arrays_Access;
  friend struct Update_Arrays_Access;
  friend struct Search_Arrays_Access;
  friend struct ::Vardex_Test_Access;

 public:
  static constexpr const Run_Arrays& View = Arrays;
};

inline constexpr const Vec<Text<20>>& NAMPAR = Array_Store::View.NAMPAR;
inline constexpr const Vec<int>& ILI = Array_Store::View.ILI;
inline constexpr const Vec<int>& NUMPAR = Array_Store::View.NUMPAR;
inline constexpr const Vec<int>& JPOUT = Array_Store::View.JPOUT;
inline constexpr const Vec<int>& IANA = Array_Store::View.IANA;
inline constexpr const Vec<float>& SHF = Array_Store::View.SHF;
inline constexpr const Vec<float>& VLIM1 = Array_Store::View.VLIM1;
inline constexpr const Vec<float>& VLIM2 = Array_Store::View.VLIM2;
inline constexpr const Vec<Logical>& VL_Ch = Array_Store::View.VL_Ch;
inline constexpr const Vec<float>& DERIV = Array_Store::View.DERIV;
inline constexpr const Vec<float>& VX = Array_Store::View.VX;
inline constexpr const Vec<float>& DVX = Array_Store::View.DVX;
inline constexpr const Vec<float>& VALX = Array_Store::View.VALX;
inline constexpr const Vec<float>& SVALX = Array_Store::View.SVALX;
inline constexpr const Mat<float>& RJAC = Array_Store::View.RJAC;
inline constexpr const Mat<float>& SOLUC = Array_Store::View.SOLUC;
inline constexpr const Vec<float>& TANN = Array_Store::View.TANN;
inline constexpr const Vec<float>& TANN2 = Array_Store::View.TANN2;
inline constexpr const Vec<float>& HSS = Array_Store::View.HSS;
inline constexpr const Mat<float>& DERSTO = Array_Store::View.DERSTO;
inline constexpr const Mat<Logical>& SPEC_REF = Array_Store::View.SPEC_REF;
inline constexpr const Mat<int>& IREFS = Array_Store::View.IREFS;
inline constexpr const Mat<Sxtal_Text>& extraSXinfo = Array_Store::View.extraSXinfo;
inline constexpr const Vec<Weighting_Record>& WGHT = Array_Store::View.WGHT;
inline constexpr const Mat<int>& MLT = Array_Store::View.MLT;
inline constexpr const Mat<int>& ICOD = Array_Store::View.ICOD;
inline constexpr const Mat<int>& IHKL = Array_Store::View.IHKL;
inline constexpr const Mat<Phase_Code>& Code_ph = Array_Store::View.Code_ph;
inline constexpr const Mat<float>& FF = Array_Store::View.FF;
inline constexpr const Mat<float>& FHASEN = Array_Store::View.FHASEN;
inline constexpr const Mat<float>& HALFL = Array_Store::View.HALFL;
inline constexpr const Mat<float>& HALFG = Array_Store::View.HALFG;
inline constexpr const Mat<float>& GAM = Array_Store::View.GAM;
inline constexpr const Mat<float>& GGI = Array_Store::View.GGI;
inline constexpr const Mat<float>& CCI = Array_Store::View.CCI;
inline constexpr const Mat<float>& ALFI = Array_Store::View.ALFI;
inline constexpr const Mat<float>& BETI = Array_Store::View.BETI;
inline constexpr const Mat<float>& SL_I = Array_Store::View.SL_I;
inline constexpr const Mat<float>& DL_I = Array_Store::View.DL_I;
inline constexpr const Mat<float>& ASFA = Array_Store::View.ASFA;
inline constexpr const Mat<float>& BSFA = Array_Store::View.BSFA;
inline constexpr const Mat<float>& FOBS = Array_Store::View.FOBS;
inline constexpr const Mat<float>& SIGM = Array_Store::View.SIGM;
inline constexpr const Mat<float>& CORR = Array_Store::View.CORR;
inline constexpr const Arr3<float>& REFS = Array_Store::View.REFS;
inline constexpr const Mat<std::complex<float>>& Mhv = Array_Store::View.Mhv;
inline constexpr const Mat<float>& TXV = Array_Store::View.TXV;
inline constexpr const Mat<float>& Y = Array_Store::View.Y;
inline constexpr const Mat<float>& VAR = Array_Store::View.VAR;
inline constexpr const Mat<float>& YC = Array_Store::View.YC;
inline constexpr const Mat<float>& BK = Array_Store::View.BK;
inline constexpr const Mat<std::int64_t>& KR = Array_Store::View.KR;
inline constexpr const Mat<Point_Counter>& IWW = Array_Store::View.IWW;

// Sets the four dimensions from vardex.dim (working folder, then the folder named by VARDEX), or the standard values.
void Read_Dim_File();
// Allocates the 53 run-sized arrays for the current dimensions and N_PATT; a failure stops the program.
void Allocate_Arrays();
// Gives the observed profile Y two columns for simulated annealing; a failure stops the program.
void Allocate_Simann_Array();
// Clears every allocated array for a new job: blank texts, phase codes and point counters 1, zeros elsewhere.
void Clear_Run_Arrays();
// Releases every run-sized array that is allocated and takes its bytes off the count.
void Deallocate_Arrays();
// Reports the array that could not be allocated and the bytes counted so far, releases everything and stops.
[[noreturn]] void Report_Allocation_Error(std::string_view name, std::int64_t count);
// Of the rows 1..rows of a column of element_size bytes a row starting at first, how many from the first may hold
// anything but zero bytes: every row past them lies in memory pages that nothing has touched since they were mapped,
// which a private anonymous mapping (every block of the run arrays) gives as zeros. A pass over a 70,000-row column
// then reads only those rows. Where the system cannot tell, every row.
int Rows_Possibly_Written(const void* first, int rows, int element_size);

}  // namespace Vardex_Dimensions
