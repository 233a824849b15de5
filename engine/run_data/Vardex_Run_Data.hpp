// Engine run data: the run, pattern, phase, phase-by-pattern and atom records of one job, and their presets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Run_Data_Test_Access;  // the tests' key

namespace Vardex_Run_Data {

using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::Vec;
using Vardex_Dimensions::Logical;

namespace D = Vardex_Dimensions;

// Per-record bounds that the dimension module does not name.
inline constexpr int N_SCAT = 16;       // scattering-factor entries of a pattern
inline constexpr int N_PRO = 5;         // preferred-orientation axes of a phase and pattern
inline constexpr int N_COMMANDS = 20;   // command lines of a phase
inline constexpr int N_OBJECTS = 50;    // SASH and orbital objects
inline constexpr int N_BACK_FILES = 10; // background-profile file codes of a pattern

// Engine logicals: all bits set for true, tested on the lowest bit.
inline constexpr Logical L_True = -1;
inline constexpr Logical L_False = 0;
inline bool is_true(Logical l) { return (l & 1) != 0; }

// Index of abscissa x among the equally spaced points of a pattern, rounded as the points are placed. It is
// kept within [-1, npts + 1] before it becomes an integer, so that a far-away or undefined abscissa (a step or
// a position run wild) cannot overflow it; an undefined one gives -1.
inline int Rounded_Point_Index(float x, float thmin, float step, int npts) {
  const float r = (x - thmin) / step + 1.5f;
  if (std::isnan(r)) return -1;
  return static_cast<int>(std::clamp(r, -1.0f, static_cast<float>(npts + 1)));
}

// ---------------------------------------------------------------- run
struct Linear_Restraint {
  Text<8> Identifier;
  int N_Coeff = 0;
  float Value = 0.0f;
  float Sigma = 0.0f;
  FVec<float, 10> Coeff{};
  FVec<int, 10> Param{};
};

// One limit line of the control file, kept by its line number: what the searches step by and how they treat
// the box, apart from the tables the cycle reuses by parameter number.
struct Limit_Line {
  float Step = 0.0f;           // stored as its absolute value
  float Step_Negative = 0.0f;  // 1.0 when the step was given negative
  int BoundCond = 0;
  bool In_Radians = false;     // limits and step of a rigid-body angle, turned into radians by the set-up
};

// A set of magnetic domains, shared by the phases that name it.
struct Magnetic_Domain_Set {
  int N_Domains = 0;
  Logical Phase_Flag = L_False;
  Logical Twin_Flag = L_False;
  Logical Translation_Flag = L_False;
  FVec<vx::rt::M3<int>, 24> Rotation{};
  FVec<vx::rt::V3<float>, 24> Translation{};
  FMat<float, 2, 24> Population{};
  FMat<float, 2, 24> Param{};  // parameter numbers, given by the numbering
  FMat<float, 2, 24> Code{};
};
inline constexpr int N_DOMAIN_SETS = 3;

struct Run_Record {
  Text<150> Title;
  int NPATT = 1;
  FVec<int, D::NPATT> Refine_Pattern{};  // refine flags of the NPATT line
  FVec<float, D::NPATT> W_PAT{};
  Logical Single_Pattern_Form = L_True;
  Logical Opt = L_False;
  Logical Aut = L_False;
  float Previous_Chi2 = 1.0e8f;
  int Nph = 1;
  int Pcr = 1;
  int NCY = 1;
  int Dum = 0, Ias = 0, Cry = 0, Nre = 0, NLI = 0, Sym = 0, Sho = 0, Rpa = 0, Mat = 0;
  float Eps = 0.1f;
  float R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;
  int Pattern_To_Plot = 1;
  int End_Of_Cycles = 0;
  int Shift_Convergence_Test = 1;  // 0: the cycles converge on the change of Chi2 (profile matching, fixed scale)
  int N_Refined = 0;  // number of refined parameters
  // The number the control file gives: a simulation refines none, but its file written again keeps the number.
  int N_Refined_Given = 0;
  int Single_Crystal = 0;
  Logical Restraints_Present = L_False;
  Logical Domains_Present = L_False;
  int Nconfg = 0, Nsolu = 0, Num_Ref = 0, Nscalef = 0, ISwap = 0, Var_Real_Imag = 0;
  FVec<int, 12> Real_Imag_Coeff{};
  int NAlgor = 0, NumTemps = 0, NumThCyc = 0, InitConf = 0;
  FVec<int, 8> Seed_Random{};
  int Accept_Sign = 0;
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f, Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0;
  int ipow = 0;
  float SC_Lambda = 0.0f;  // wavelength of the single-crystal simulation
  FMat<float, 3, 3> UB{};
  int UB_Given = 0;
  FVec<Linear_Restraint, D::N_LINC> Linear_Restraints{};
  vx::rt::Vec<Limit_Line> Limit_Lines;  // 1 .. Nre
  int N_Species = 0;  // CONTENT species
  FVec<int, 16> Species_Count{};
  FVec<int, 16> Species_Z{};
  FVec<Text<2>, 16> Species_Symbol{};
  int N_Ireps_Total = 0;
  int N_SASH = 0;
  int N_Orbital = 0;
  Logical Mode_Phase_Present = L_False;
  Logical Codes_Decoded = L_False;
  int Maximum_Lcode = 0;
  Logical Open_Failure = L_False;
  Text<512> Open_Failure_Message;
  FVec<Magnetic_Domain_Set, N_DOMAIN_SETS> Domain_Sets{};
  int Magnetic_Translations = 0;  // centring translations of the last magnetic group read
  int Monte_Carlo_Count = 0;  // Monte Carlo and annealing counts
  int Annealing_Count = 0;
  // The sequential mode over numbered data files, set by the job driver for the whole program run: 1 while
  // it runs, with several patterns per data file when Multi_Pattern_Sequential; File_Counter counts the files.
  int Sequential_Flag = 0;
  bool Multi_Pattern_Sequential = false;
  int File_Counter = 0;
};

// ---------------------------------------------------------------- pattern
struct Scattering_Entry {
  Text<4> Symbol;
  int Kind = 0;
  int N_Table = 0;
  float Value1 = 0.0f, Value2 = 0.0f;
  FVec<float, D::N_FORM> Table{};
  FVec<float, D::N_FORM> Abscissa{};
};

struct Pattern_Record {
  int Job = 2;
  int Npr = 7;
  int Prf = 1, Ioc = 1;
  int Iabscor = 2;
  int Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0, More = 0, Uni = 0, Cor = 0, Nba = 0, Nex = 0, Ins = 0,
      Nsc = 0, Anm = 0, Int = 0;
  int Nba_Sign = 0;
  int Ipr = 0, Ppl = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Hkl = 0, Fou = 0, Ana = 0;
  float Thmin = 1.0f, Step = 0.02f, Thmax = 150.0f;
  float Cthm = 0.91f, Bkpos = 40.0f, Wdt = 8.0f;
  FVec<float, 2> muR{};
  FVec<float, 2> muR2{};  // 2nd-muR
  float Rpolarz = 0.0f, AsyLim = 0.0f, PSD = 0.0f, Sent0 = 0.0f;
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  FVec<float, 2> Weights{};  // 1.0 and Ratio
  int Negative_Ratio = 0;
  Logical Shift_Model = L_False;
  Logical Background_Refined = L_False;
  float Plot_Min = 0.0f, Plot_Max = 0.0f;
  float Fourier_Window = 0.0f;
  float TwoThetaBank = 0.0f, Dtt1 = 0.0f, Dtt2 = 0.0f, Dtt1t = 0.0f, Dtt2t = 0.0f;
  int N_Back_Profiles = 0;
  FVec<Text<9>, N_BACK_FILES> Back_File_Codes{};
  FVec<float, D::NGL> Glb{};       // global parameter values
  FVec<float, D::NGL> Glb_Code{};  // their codes
  FVec<int, D::NGL> Glb_Num{};     // their parameter numbers
  FVec<float, D::IBACP> Back_Pos{};
  FVec<float, D::IEXCL> Excl_Low{};
  FVec<float, D::IEXCL> Excl_High{};
  int N_Scat = 0;
  FVec<Scattering_Entry, N_SCAT> Scat{};
  FVec<float, D::N_FORM> Scat_X{};
  FVec<float, D::N_FORM> Scat_Y{};
  FVec<int, 2> Corr_Int{};
  FVec<float, D::NPRC> Corr_Terms1{};
  FVec<float, D::NPRC> Corr_Terms2{};
  float Data_Factor = 1.0f;
  // The data-file and resolution-file names are the front end's job-file table.
  Text<512> Points_File;
  Text<512> VARY_Line;
  Text<512> FIX_Line;
  Logical VARY_Present = L_False;
  Logical FIX_Present = L_False;
  Logical Multiphase = L_False;
  int Laue_Sets = 0, Abs_Model = 0, Inc_Spect = 0, Det_Eff = 0;
  float Delta_SinT_Lamb = 0.0f, Spect_Min = 0.0f, Spect_Max = 0.0f, Spect_Norm = 0.0f;
  Text<80> Histogram_File;
  int Nsc_Abs = 0;  // copy of |Nsc|
  float Dum3_Factor = 0.0f;  // cleared by the reader, 1.0 when Dum is 3
  int Reader_Int = 0;        // cleared by the reader
  FVec<float, 9> Other_Reals{};  // further per-pattern tables of other subsystems
  FVec<int, 9> Other_Ints{};
  int NPTS = 0;           // number of points read
  int Step_Constant = 0;  // 1: equally spaced points, abscissa Thmin + (i - 1) Step; 0: abscissae in TXV
  float Cnorm = 1.0f;     // variance-to-count ratio of the points: variance = Cnorm x intensity / IWW
  float Tsamp = 0.0f;     // sample temperature found in the data file
  int Numor = 0;          // run number found in the data file
  float Ymax = 0.0f;      // largest observed intensity of the pattern's column
  Logical Background_File_Flag = L_False;  // the initial background comes from a background file
  int Xray_Pattern_Flag = 0;                // 1 for an X-ray pattern (Job 0 or 2)
  int Radiation_Index = 0;  // anode column of the dispersion table (1 Cr .. 4 Mo, 5 shorter), 0 for neutrons
};

// ---------------------------------------------------------------- phase
struct Operator_Record {
  int Rot = 0;  // signed index into the standard rotation table
  FVec<float, 3> Tr{};
};

struct Magnetic_Matrix {
  int Rot = 0;
  float Ph = 0.0f;
};

struct Distance_Restraint {
  Text<6> Label1, Label2;
  int Op = 0;
  FVec<float, 3> Tr{};
  float Dist = 0.0f, Sigma = 0.0f;
  int Atom1 = 0, Atom2 = 0;
};

struct Angle_Restraint {
  Text<6> Label1, Label2, Label3;
  int Atom1 = 0, Atom2 = 0, Atom3 = 0;
  FVec<float, 6> Tr{};
  int Op1 = 0, Op2 = 0;
  float Angle = 0.0f, Sigma = 0.0f;
};

struct Moment_Restraint {
  Text<6> Label;
  float Moment = 0.0f, Sigma = 0.0f;
};

struct Propagation_Vector {
  FVec<float, 3> K{};
  FVec<float, 3> Code{};
  FVec<int, 3> Num{};
};

// The cell of a phase: the library's record of the cell of its first pattern group, everything it derives made with
// it. Every module reads it, a field through the arrow (ph.Cell->Lengths(1)) or the whole record where a routine
// takes one; it is written only by the routine that sets a phase's cell in a pattern (Cell_Writer, below), from the
// reader's view (the cell as read and constrained) and the update's (each cycle's refined cell, with the working
// frames made from it), so no other stage that holds the phase record can change it, not even by copying another
// phase's cell over it. A copy of the record carries it.
class Phase_Cell {
 public:
  constexpr Phase_Cell() = default;
  constexpr Phase_Cell(const Phase_Cell&) = default;
  const ORVL_Cell_Metrics::Cell_Type* operator->() const { return &cell_; }
  const ORVL_Cell_Metrics::Cell_Type& operator*() const { return cell_; }
  operator const ORVL_Cell_Metrics::Cell_Type&() const { return cell_; }

 private:
  Phase_Cell& operator=(const Phase_Cell&) = default;
  friend class Cell_Writer;
  friend struct ::Vardex_Run_Data_Test_Access;
  ORVL_Cell_Metrics::Cell_Type cell_;
};

struct Phase_Record {
  int Nat = 0, Jbt = 0, Isy = 0, Jvi = 0, Jdi = 0, Hel = 0, Dis = 0, Mom = 0, Ter = 0, Str = 0, Furth = 0,
      Nvk = 0, Sol = 0, More = 0, N_Domains = 0;
  int Ang = 0;
  float ATZ = 0.0f;
  int Nsym = 0, Cen = 0, Laue = 0, MagMat = 0, N_Bas = 0, DepMat = 0;
  int Hall_Flag = 0;
  int Magnetic_Symbol = 0, N_Commands = 0, N_Mag_Lines = 0;
  int Multiplicity = 0;      // integer multiplicity factor
  float Multiplicity_R = 0;  // real multiplicity factor
  int Strain_Model = 0, Size_Model = 0, ModS = 0;
  int Ext_Model = 0;
  int Last_Fixed_Slot = slot::Last_Fixed;
  int Atom_Line_Level = 0, Chiral_Flag = 0;
  Logical Fixed_Structure = L_False;
  int Phase_Counter = 0, Layer_Axis = 0, Layer_Order = 0;
  Logical EFF_MOMENT = L_False, SAVE_MAG_STRF = L_False;
  Logical MAG_ONLY = L_False, MAG_MERGE = L_False, Content_Flag = L_False;
  FVec<int, 3> NN_GRID{};
  int Domain_Set = 0, Magnetic_Group = 0, User_Operators = 0;
  FVec<int, 3> Generator_Line{};  // Nsym, Cen, Laue as read, for generators closed to their group (else 0)
  float Max_Amplitude = 2.0f;
  Logical Max_Amplitude_Given = L_False;
  float Max_dst = 2.5f;
  float Angle_Dist_Limit = 0.0f, BV_Tolerance = 0.0f;
  int N_cations = 0, N_anions = 0;
  Text<3> BV_Switch;
  FVec<Text<4>, 16> Cations{};
  FVec<Text<4>, 16> Anions{};
  Text<164> Name;
  Text<20> SpaceGroup_Symbol;
  // The symbol as the control file gives it: the reflection list of a magnetic phase may take the centric form of
  // a triclinic one into SpaceGroup_Symbol.
  Text<20> Given_SpaceGroup_Symbol;
  Text<1> Nvk_Sign;
  Vec<Text<14>> Slot_Names;  // names of phase parameter slots; empty means all blank
  FVec<Text<132>, N_COMMANDS> Commands{};
  Vec<Text<256>> Symmetry_Lines;  // symmetry-block and magnetic-group lines; empty means all blank
  Text<80> Cell_Info;
  FVec<Operator_Record, D::N_EQ> Op{};
  FVec<int, D::N_EQ> Time_Reversal{};
  FMat<Magnetic_Matrix, D::NMAGM, D::N_EQ> MagM{};
  FMat<Magnetic_Matrix, D::NMAGM, D::N_EQ> DepM{};  // atomic-shift matrices of a modulated phase (DepMat)
  FVec<int, 12> Ci{};
  FVec<int, 3> Nvk_Flags{};  // magnetic- and modulation-vector flags
  FVec<float, 4> Shift_Axis{}, Platelet{}, Strain_Axis{};
  // Index conditions of the listed-condition size models (Size-Model -2 to -9): the sign pattern of each and its
  // n1..n5, with the count of conditions whose n1, n2 and n3 are all 0; and those of the shift models (ModS -2 to -10).
  FMat<int, 3, 9> Size_Cond_Signs{};
  FMat<float, 5, 9> Size_Cond{};
  int Size_Cond_Zero = 0;
  FMat<int, 5, 10> Shift_Cond{};
  int Shift_Cond_Zero = 0;  // shift conditions whose n1, n2 and n3 are all 0, counted by the set-up
  Logical Excluded = L_False;  // phase-excluded flag
  FVec<int, 3> Kept_Cell{};    // cell-kept marks: element 1 is the phase's mark
  ORVL_Crystallographic_Symmetry::Space_Group SpG;  // the phase's space group
  ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type MGp;  // the magnetic group given as text (Jbt 10, Isy 2)
  Phase_Cell Cell;                                  // cell of the first pattern group read
  FMat<float, 3, 3> Transf_M{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // cell transformation
  FVec<float, 3> Transf_T{};                                                       // and its origin shift
  int Refl_Int1 = 0, Refl_Int2 = 0, Refl_Int3 = 0;
};

// A table of records with a mark on each record a writer was handed since the last preset, which resets only the
// marked ones: the records a job does not use (a phase is about 86 KB, the phase-by-pattern table 28 MB, the
// restraints and the reflection-file names about 2 MB more, the atom rows 0.8 MB) are never read or rewritten by the
// presets, and stay shared with the copy of the process that reads the control file back.
// Only the writers' non-const accesses mark; the read-only view every module has reads it as a plain table.
template <typename Record, typename Records, typename Marks>
class Marked_Table {
 public:
  using Table = Records;
  static constexpr int size() { return Records::size(); }
  constexpr Marked_Table() = default;
  // Records that start with presets of their own (the pattern records' factors of 1), none of them marked.
  constexpr explicit Marked_Table(const Records& start) : records_(start) {}

  template <typename... Index>
  Record& operator()(Index... i) {
    Record& r = records_(i...);
    written_(i...) = true;
    return r;
  }
  template <typename... Index>
  const Record& operator()(Index... i) const {
    return records_(i...);
  }
  // A writer that takes the whole table may have changed any record.
  Record* begin() { return mark_all().begin(); }
  Record* end() { return records_.end(); }
  const Record* begin() const { return records_.begin(); }
  const Record* end() const { return records_.end(); }
  Marked_Table& operator=(const Records& t) {
    mark_all() = t;
    return *this;
  }
  operator const Records&() const { return records_; }

  // False while the record still holds what the last preset (or the start of the program) left in it.
  template <typename... Index>
  bool written(Index... i) const {
    return written_(i...);
  }
  // Hands each marked record to reset and clears the marks: the preset of an owner whose table lies outside the run
  // records (the resolution entries), which reads no unmarked record.
  template <typename Reset>
  void reset_marked(Reset reset) {
    const bool* w = written_.begin();
    Record* r = records_.begin();
    for (int i = 0; i < size(); ++i)
      if (w[i]) reset(r[i]);
    written_.fill(false);
  }

 private:
  friend void Set_Control_Defaults();
  friend void Preset_Phase_Values();
  friend void Preset_Phase_Pattern_Values();
  friend void Preset_Atom_Values();
  friend void Preset_Pattern_Values();
  Records& mark_all() {
    written_.fill(true);
    return records_;
  }
  Records records_{};
  Marks written_{};
};

using Phase_Table = Marked_Table<Phase_Record, FVec<Phase_Record, D::NPHT>, FVec<bool, D::NPHT>>;
// The pattern records (16 KB each): a job uses one or a few of the 80. Their marks, like the atom rows', fill a page,
// so that the records defined after the table keep their offsets within a page: with marks only as long as the
// table, the refinement of a job run inside the benchmark's own process measured about 9 % slower, the same
// instructions on records shifted within their pages.
inline constexpr int Mark_Page = 4096;
using Pattern_Table = Marked_Table<Pattern_Record, FVec<Pattern_Record, D::NPATT>, FVec<bool, Mark_Page>>;

// Restraints and propagation vectors live outside the phase record: large, and most phases have none.
struct Phase_Restraints {
  FVec<Distance_Restraint, D::NCONST> Dist{};
  FVec<Angle_Restraint, D::NCONST> Angle{};
  FVec<Moment_Restraint, D::NCONST> Moment{};
  FVec<Propagation_Vector, D::N_EQ> Kvec{};
};

using Restraint_Table = Marked_Table<Phase_Restraints, FVec<Phase_Restraints, D::NPHT>, FVec<bool, D::NPHT>>;

// ---------------------------------------------------------------- the cell of a phase in a pattern
// The cell of a phase in a pattern: the six constants and the volume made from them. Only set() writes them, and it
// makes the volume with the constants, so that no volume outlives the constants it came from; set() is reached only
// by the one routine that sets a phase's cell (Cell_Writer, through the write views of the reader, the set-up and
// the update), which writes what the engine keeps beside it at the same time. A copy of the record carries both, and
// only a whole phase-by-pattern record is assigned: no stage copies a cell over another on its own. It reads as the
// constants: cell(j), or the six at once where a routine takes them.
class Pattern_Cell {
 public:
  constexpr Pattern_Cell() = default;
  constexpr Pattern_Cell(const Pattern_Cell&) = default;
  float operator()(int j) const { return constants_(j); }
  const FVec<float, 6>& Constants() const { return constants_; }
  operator const FVec<float, 6>&() const { return constants_; }
  float Volume() const { return volume_; }

 private:
  Pattern_Cell& operator=(const Pattern_Cell&) = default;
  void set(const FVec<float, 6>& constants) {
    constants_ = constants;
    volume_ = Vardex_Cell_Values::Cell_Volume(constants);
  }
  // One constant changed, the volume made again with it.
  void set(int j, float value) {
    FVec<float, 6> c = constants_;
    c(j) = value;
    set(c);
  }
  friend struct Phase_Pattern_Record;  // its own assignment, the record's
  friend class Cell_Writer;
  friend struct ::Vardex_Run_Data_Test_Access;  // a fixture's cell, or a volume given alone
  FVec<float, 6> constants_{};
  float volume_ = 0.0f;
};

// ---------------------------------------------------------------- phase by pattern
struct Phase_Pattern_Record {
  FVec<float, D::MPAR> Val{};   // phase parameter table: values
  FVec<float, D::MPAR> Code{};  // codes
  FVec<int, D::MPAR> Num{};     // parameter numbers
  int Contributes = 0, Irf = 0, Npr = 0, Nsp_Ref = 0, Ph_Shift = 0, Num_ScaleFact = 0;
  // h, k, l and the propagation-vector number of each special reflection: as many as fit their five slots each
  // behind the fixed ones.
  FMat<int, 4, (D::MPAR - slot::Last_Fixed) / 5> Special_Reflections{};
  int Jtyp = 0;
  float Brind = 0.0f, Rmua = 0.0f, Rmub = 0.0f, Rmuc = 0.0f, DLIM = 0.0f;
  int N_Refl = 0;  // entries of the phase in the pattern's reflection list; phases follow in phase order
  FMat<float, 4, N_PRO> Pref{};  // preferred-orientation axes (4 reals each)
  Pattern_Cell Cell;
  int naxes = 0, N_Int_steps = 0;
  FVec<float, 4> Profile_Work{};
};

// The parameters that refine the constants of a phase's cell in a pattern: the cell slots hold the reciprocal metric,
// but their parameter numbers stand for the constants themselves, whose values and sigmas the parameter list keeps.
// With hexagonal axes (Laue classes 8 to 12) only a and c are refined. Hands take each number with the index
// (1 to 6) of its constant; the set-up's start values and the cycles' new values both come this way.
inline bool Hexagonal_Axes(int laue) { return laue >= 8 && laue <= 12; }
template <typename Take>
void For_Refined_Cell_Constants(const Phase_Pattern_Record& pp, int laue, Take take) {
  auto one = [&](int k) {
    const int n = pp.Num(slot::Cell(k));
    if (n != 0) take(n, k);
  };
  if (Hexagonal_Axes(laue)) {
    one(1);
    one(3);
  } else {
    for (int k = 1; k <= 6; ++k) one(k);
  }
}

// ---------------------------------------------------------------- setting a phase's cell
// A phase's cell in a pattern and what the engine keeps beside it are written together, by one routine, as a cell's
// parameters in and everything derived made with them: the pattern's cell record with its volume, the entries of
// the refined constants in the caller's parameter list, the library's record of the cell and its metric, and, for
// the pattern the phase's cell follows, the phase's cell record (with the working frames where the update sets it).
// What one setting hands it beside the six constants:
struct Cell_Setting {
  FVec<float, 6> Constants{};
  // The standard deviations of the constants, where the update has them: the parameter list's sigmas, those of the
  // phase's cell record and the variance of the volume come from them.
  const FVec<float, 6>* Sigmas = nullptr;
  // The caller's parameter list (its stage's VALX, and SVALX with the sigmas): the entries of the refined constants
  // take the constants.
  Vec<float>* Values = nullptr;
  Vec<float>* Value_Sigmas = nullptr;
  // The library's record and the metric are made from the constants; a refused cell leaves the library's error
  // state raised for the caller to report, and every record but the pattern's cell as it was.
  bool Derive = false;
  // This pattern's cell is the phase's: the phase's cell record is made from it (or is Given_Phase_Cell, a cell a
  // structure file gives whole with its own derived values).
  bool Phase_Cell = false;
  const ORVL_Cell_Metrics::Cell_Type* Given_Phase_Cell = nullptr;
};

// What a setting made: the derived values when it asked for them, and with sigmas the approximate variance of the
// volume (from the relative variances of a, b and c).
struct Cell_Made {
  Vardex_Cell_Values::Cell_Values Derived;
  float Volume_Variance = 0.0f;
};

// The routine, reached only through the write views of the stages that set cells: the reader's (the cell as read
// and constrained), the set-up's (the start values of the refined constants) and the update's (each cycle's refined
// cell).
class Cell_Writer {
  static Cell_Made Set(int phase, int pattern, const Cell_Setting& setting, bool working_frames);
  friend struct Input_Access;
  friend struct Setup_Access;
  friend struct Update_Access;
  friend struct ::Vardex_Run_Data_Test_Access;
};

using Phase_Pattern_Table = Marked_Table<Phase_Pattern_Record, FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>,
                                         FMat<bool, D::NPHT, D::NPATT>>;
// The reflection-file name of each phase and pattern (FILE_HKL command).
using Hkl_File_Table = Marked_Table<Text<512>, FMat<Text<512>, D::NPHT, D::NPATT>, FMat<bool, D::NPHT, D::NPATT>>;

// ---------------------------------------------------------------- atoms
struct Control_Atom_Record {
  Text<6> Atom;
  Text<4> Typ;
  Text<80> Comment;
  FVec<float, D::NAT_P> Val{};
  FVec<float, D::NAT_P> Code{};
  FVec<int, D::NAT_P> Num{};
  int N_t = 0, In = 0, Fin = 0, Spc = 0, Mag = 0, Vek = 0;
  FVec<int, 8> Dep{};
  FVec<int, 8> Dvek{};
  int N_Terms = 0;
};

// The atom rows of the job, numbered across the phases. Every module reads them as a plain table; an owner's write
// access (a row taken for writing, the whole table through begin() or an assignment) counts one more generation
// before it hands them over, so that a kernel that keeps values made from the rows (the nuclear structure factor's
// atom table) knows them unchanged by one comparison of the generation, and no writer can leave that out. A writer
// holds what it took only while it writes: a row or value written after a kernel has run, through a reference or a
// pointer taken before it, is taken again, or the kernel keeps the values of before. Each row taken for writing is
// also marked, so that the presets reset only the rows a writer was handed (a row never handed out still holds its
// preset); the marks fill a page, as the pattern records' do.
class Atom_Rows {
 public:
  using Table = FVec<Control_Atom_Record, D::NATS>;
  constexpr Atom_Rows() = default;
  static constexpr int size() { return D::NATS; }
  static constexpr int lbound() { return 1; }
  static constexpr int ubound() { return D::NATS; }

  Control_Atom_Record& operator()(int i) {
    ++generation_;
    written_(i) = true;
    return rows_(i);
  }
  const Control_Atom_Record& operator()(int i) const { return rows_(i); }
  Control_Atom_Record* begin() {
    ++generation_;
    written_.fill(true);
    return rows_.begin();
  }
  Control_Atom_Record* end() { return rows_.end(); }
  const Control_Atom_Record* begin() const { return rows_.begin(); }
  const Control_Atom_Record* end() const { return rows_.end(); }
  Atom_Rows& operator=(const Table& t) {
    ++generation_;
    written_.fill(true);
    rows_ = t;
    return *this;
  }
  operator const Table&() const { return rows_; }

  // The count of write accesses so far: equal at two reads, the rows are as they were.
  std::uint64_t Generation() const { return generation_; }
  // False while the row still holds what the last preset (or the start of the program) left in it.
  bool written(int i) const { return written_(i); }

  // A copy of the rows is a Table: the run's rows are one.
  Atom_Rows(const Atom_Rows&) = delete;
  Atom_Rows& operator=(const Atom_Rows&) = delete;

 private:
  friend void Preset_Atom_Values();
  Table rows_{};
  std::uint64_t generation_ = 0;
  FVec<bool, Mark_Page> written_{};
};
static_assert(D::NPATT <= Mark_Page && D::NATS <= Mark_Page);

// ---------------------------------------------------------------- objects and work tables
struct SASH_Object {
  Text<4> Type;
  int N_Terms = 0;
  FMat<int, 3, 12> Terms{};
  FMat<float, 3, 3> Matrix{};
};

struct Orbital_Object {
  int Frame_Flag = 0;
  Text<80> Frame_Line;
  FVec<int, 6> Ints{};
  float Angle = 0.0f;
  FVec<float, 3> Axis{};
  FMat<float, 3, 3> Matrix{};  // to the local Cartesian axes, set up from the frame
};

// ---------------------------------------------------------------- set-up values of the reflection lists
// Working widths of a pattern, loaded from its phases before their reflections are built.
struct Pattern_UVWXY_Record {
  FVec<float, 2> U{}, V{}, W{};  // per wavelength component
  float X = 0.0f, Y = 0.0f;
};

// A pattern's intensity correction: a table (abscissae ascending) or the coefficients of a function of the
// calculated intensities, in mode 1 a polynomial, in mode 2 a thermal spectrum with exponentials.
struct Intensity_Correction_Record {
  int N = 0;
  int Mode = 0;
  // The function form: type 2 gives standard deviations (in Y, the coefficients in X) and corrects the
  // observed data; kind 1 is a polynomial, kind 2 a thermal spectrum with exponentials.
  int Type = 0, Kind = 0;
  FVec<float, D::NPRC> X{};
  FVec<float, D::NPRC> Y{};
};

// ---------------------------------------------------------------- set-up values of the phases
// Values the phase loop of the set-up derives for each phase, kept for the rest of the run.
struct Phase_Setup_Record {
  float First_Site_Factor = 0.0f;   // occupancy of the first site; the mass list replaces it by its normaliser
  vx::rt::M3<float> Cr_Orth{};      // working crystal-to-orthonormal matrix
  vx::rt::M3<float> Orth_Cr{};      // working orthonormal-to-crystal matrix
  vx::rt::M3<float> Orth_Cr_T{};    // and its transpose
};
// Per atom (rows numbered across phases): site multiplicity, covalent radius, chemical occupancy c = Occ G / Mult.
struct Atom_Setup_Record {
  int Mult = 0;
  float Covalent_Radius = 0.0f;
  float Chem_Occ = 0.0f;
};

// ---------------------------------------------------------------- values derived from a cell
// The working frames of a phase from its cell metrics: the one routine for them.
inline void Set_Working_Frames(Phase_Setup_Record& ps, const ORVL_Cell_Metrics::Cell_Type& cell) {
  ps.Cr_Orth = cell.Cr_Orth_cel;
  ps.Orth_Cr = cell.Orth_Cr_cel;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ps.Orth_Cr_T(i, j) = cell.Orth_Cr_cel(j, i);
}

// ---------------------------------------------------------------- the run data and its owners
// Each record has one owner, the only code that may change it; everyone else reads it through the const
// references below. The owners' writable references are in the access headers of this folder, each
// included only by the files of its owner (the include check of the tests holds them to that):
//   Vardex_Run_Data_input.hpp   the input: the control-file reader and the data-file reader write what the
//                               files say, the driver the sequential flags of the command line;
//   Vardex_Run_Data_setup.hpp   the set-up (with the codes, the reflection lists and the scattering data it
//                               builds) writes what it derives;
//   Vardex_Run_Data_update.hpp  the update of the cycles writes the refined values.
// The presets of this module (its friends below) reset every record before a job.
class Store {
  // The records are initialised at compile time (constinit, in Vardex_Run_Data.cpp): those of numbers only are
  // zeros in no page at all, those with texts or other presets an image in the program file. Either way a run
  // touches only the pages of the records it uses, where writing some 7 MB of presets before main made it fault
  // in every page of them. The reflection-file name of each phase and pattern (FILE_HKL command) is kept beside
  // them for that. One definition only: an inline one would make every file that names a record carry its image.
  static Run_Record Run;
  static Pattern_Table Pattern;
  static Phase_Table Phase;
  static Restraint_Table Restraints;
  static Phase_Pattern_Table Phase_Pattern;
  static Hkl_File_Table Phase_Pattern_Hkl_File;
  static Atom_Rows Atoms;
  static FVec<SASH_Object, N_OBJECTS> SASH;
  static FVec<Orbital_Object, N_OBJECTS> Orbitals;
  // Derived by the set-up.
  static FVec<Pattern_UVWXY_Record, D::NPATT> Pattern_UVWXY;
  static FVec<Intensity_Correction_Record, D::NPATT> Intensity_Correction_Table;
  static FVec<Phase_Setup_Record, D::NPHT> Phase_Setup_Values;
  static FVec<Atom_Setup_Record, D::NATS> Atom_Setup;
  static FVec<int, D::NPATT> Calc_Mode;
  static FVec<int, D::NPHT> Refined_Atom_Parameters;

  friend void Set_Control_Defaults();
  friend void Preset_Pattern_Values();
  friend void Preset_Phase_Values();
  friend void Preset_Phase_Pattern_Values();
  friend void Preset_Parameter_Tables();
  friend void Preset_Atom_Values();
  friend void Preset_Work_Tables();
  friend struct Input_Access;
  friend struct Setup_Access;
  friend struct Structure_Factor_Access;
  friend struct Update_Access;
  friend struct Search_Access;
  friend class Cell_Writer;
  friend struct ::Vardex_Run_Data_Test_Access;

 public:
  struct View;
};

// The read-only view every module has.
struct Store::View {
  static constexpr const auto& Run = Store::Run;
  static constexpr const auto& Pattern = Store::Pattern;
  static constexpr const auto& Phase = Store::Phase;
  static constexpr const auto& Restraints = Store::Restraints;
  static constexpr const auto& Phase_Pattern = Store::Phase_Pattern;
  static constexpr const auto& Phase_Pattern_Hkl_File = Store::Phase_Pattern_Hkl_File;
  static constexpr const auto& Atoms = Store::Atoms;
  static constexpr const auto& SASH = Store::SASH;
  static constexpr const auto& Orbitals = Store::Orbitals;
  static constexpr const auto& Pattern_UVWXY = Store::Pattern_UVWXY;
  static constexpr const auto& Intensity_Correction_Table = Store::Intensity_Correction_Table;
  static constexpr const auto& Phase_Setup_Values = Store::Phase_Setup_Values;
  static constexpr const auto& Atom_Setup = Store::Atom_Setup;
  static constexpr const auto& Calc_Mode = Store::Calc_Mode;
  static constexpr const auto& Refined_Atom_Parameters = Store::Refined_Atom_Parameters;
};

inline constexpr const Run_Record& Run = Store::View::Run;
inline constexpr const Pattern_Table& Pattern = Store::View::Pattern;
inline constexpr const Phase_Table& Phase = Store::View::Phase;
inline constexpr const Restraint_Table& Restraints = Store::View::Restraints;
inline constexpr const Phase_Pattern_Table& Phase_Pattern = Store::View::Phase_Pattern;
inline constexpr const Hkl_File_Table& Phase_Pattern_Hkl_File = Store::View::Phase_Pattern_Hkl_File;
inline constexpr const Atom_Rows& Atoms = Store::View::Atoms;
inline constexpr const FVec<SASH_Object, N_OBJECTS>& SASH = Store::View::SASH;
inline constexpr const FVec<Orbital_Object, N_OBJECTS>& Orbitals = Store::View::Orbitals;
inline constexpr const FVec<Pattern_UVWXY_Record, D::NPATT>& Pattern_UVWXY = Store::View::Pattern_UVWXY;
inline constexpr const FVec<Intensity_Correction_Record, D::NPATT>& Intensity_Correction_Table =
    Store::View::Intensity_Correction_Table;
inline constexpr const FVec<Phase_Setup_Record, D::NPHT>& Phase_Setup_Values = Store::View::Phase_Setup_Values;
inline constexpr const FVec<Atom_Setup_Record, D::NATS>& Atom_Setup = Store::View::Atom_Setup;
// Calculation mode of each pattern (0..18), chosen at the end of the set-up and read by the cycles.
inline constexpr const FVec<int, D::NPATT>& Calc_Mode = Store::View::Calc_Mode;
// Refined atom parameters of each phase, counted when the set-up checks the normal matrix for holes.
inline constexpr const FVec<int, D::NPHT>& Refined_Atom_Parameters = Store::View::Refined_Atom_Parameters;

// Cell volume of each phase in each pattern, the one its cell constants there were set with.
inline float Phase_Cell_Volume(int phase, int pattern) { return Phase_Pattern(phase, pattern).Cell.Volume(); }

// Counts of the job cut to the capacities of the run records.
inline int Pattern_Count() { return std::clamp(Run.NPATT, 0, D::NPATT); }
inline int Phase_Count() { return std::clamp(Run.Nph, 0, D::NPHT); }
// A pattern is in use when its flag on the NPATT line is set.
inline bool Pattern_In_Use(int p) { return Run.Refine_Pattern(p) != 0; }
// Phase k contributes to pattern p.
inline bool Phase_In_Pattern(int k, int p) { return Phase_Pattern(k, p).Contributes != 0; }
// A phase of only magnetic scattering (Jbt 1 or 5, either sign): it has no nuclear intensities of its own.
inline bool Magnetic_Only(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5; }
// The background kind as the control file gives it: the record keeps |Nba| and its sign apart.
inline int Signed_Nba(const Pattern_Record& p) { return p.Nba_Sign < 0 ? -std::abs(p.Nba) : std::abs(p.Nba); }
// The wavelengths of a pattern are Lambda1, Lambda2 and Ratio (Weights(2)); the refined wavelength (global slot
// Lambda) and ratio (slot Ratio) become them here, the one place that keeps the two in step. Only an owner of
// the pattern record (the set-up, the update) holds one it may pass.
inline void Take_Refined_Wavelengths(Pattern_Record& p, bool wavelength, bool ratio) {
  if (wavelength) p.Lambda1 = p.Lambda2 = p.Glb(glb::Lambda);
  if (ratio) p.Weights(2) = p.Glb(glb::Ratio);
}
// Atom rows run phase after phase: the rows taken by the phases before `phase`.
inline int Atom_Offset(int phase) {
  int f = 0;
  for (int q = 1; q < phase && q <= D::NPHT; ++q) f += std::max(Phase(q).Nat, 0);
  return f;
}

// The refined parameters that a quantity of the phase uses: its slots in the pattern and its atoms' slots, each
// parameter number counted once.
int Phase_Parameter_Count(int phase, int pattern);

// Presets the run data before a control file is read.
void Set_Control_Defaults();
void Preset_Pattern_Values();
void Preset_Phase_Values();
void Preset_Phase_Pattern_Values();
void Preset_Parameter_Tables();
// Every preset of the atom rows (the names, values, codes and flags; N_Terms keeps the previous job's value), on the
// rows a writer was handed since the last preset.
void Preset_Atom_Values();
void Preset_Work_Tables();

}  // namespace Vardex_Run_Data

