// Run set-up, after the phases: the second parameter numbering, fixed structures, parameter limits, the
// names and start values of the refined parameters, the final checks and the calculation modes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "codes/Vardex_Refinement_Codes.hpp"
#include "codes/Vardex_Parameter_Names.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace CD = Vardex_Refinement_Codes;
namespace CT = ORVL_Chemical_Tables;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Symmetry_Unit;
constexpr int Pattern_Slots = 300;
constexpr int Phase_Slots = 1800;
constexpr int Atom_Slots = 64;
// Phase slots of the cell constants a, b, c, alpha, beta, gamma.

bool in(const auto& v, int i) { return v.allocated() && i >= v.lbound() && i <= v.ubound(); }

// Parameter tables read by a number that comes from the control file: a number outside them reads as 0.
float at(const vx::rt::Vec<float>& v, int i) { return in(v, i) ? v(i) : 0.0f; }
int at(const vx::rt::Vec<int>& v, int i) { return in(v, i) ? v(i) : 0; }

void listing(std::string_view line) { vx::rt::write_line(Listing_Unit, line); }

// Limits given to refined parameters: the report, then the limits of cell constants turned into limits of the
// reciprocal-metric coefficients, each listed where it applies.
void Parameter_Limits() {
  const RD::Run_Record& run = RD::Run;
  if (run.Nre <= 0) return;
  listing("");
  listing(" => The following parameter limits have been read:");
  listing("");
  const int nre = std::min(run.Nre, in(D::ILI, 1) ? D::ILI.ubound() : 0);
  for (int i = 1; i <= nre; ++i) {
    const int n = at(D::ILI, i);
    const bool line = in(run.Limit_Lines, i);
    vx::rt::write(Listing_Unit, "(a,i4,a,2f10.4,a,f10.4,i5)", "  -> Parameter no.: ", n, " Limits: ",
                  at(D::VLIM1, n), at(D::VLIM2, n), " Step for SA & BoundaryCond: ",
                  line ? run.Limit_Lines(i).Step : 0.0f, line ? run.Limit_Lines(i).BoundCond : 0);
  }
  bool impossible = false;
  if (!Convert_Cell_Limits(&impossible)) return;
  if (impossible) FE::Fatal_Stop(" The limits of the cell parameters give no cell ", 1);
  for (int p = 1; p <= RD::Pattern_Count(); ++p)
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
      for (int i = 1; i <= nre; ++i) {
        const int n = at(D::ILI, i);
        for (int s = RD::slot::Cell_First; s <= RD::slot::Cell_Last; ++s)
          if (n > 0 && pp.Num(s) == n)
            vx::rt::write(Listing_Unit, "(a,i4,a,2f12.5)", "  -> Modified internal limit for cell parameter no.: ", n,
                          " Limits: ", at(D::VLIM1, n), at(D::VLIM2, n));
      }
    }
}

// The settings of a global search, as the run will use them.
void Search_Settings() {
  const RD::Run_Record& run = RD::Run;
  if (run.Cry == 2) {
    listing("");
    vx::rt::write(Listing_Unit, "(a,i7,a,i4,a)", "  => A number of ", run.Nconfg, " random configurations will be tested on ",
                  run.Num_Ref, " observations");
    vx::rt::write(Listing_Unit, "(a,i3,a)", "     The best ", run.Nsolu, " solutions will be printed");
    if (run.Nscalef != 0) listing("     The scale factor will be calculated automatically");
    return;
  }
  if (run.Cry != 3) return;
  listing("");
  listing("  => SIMULATED ANNELING PARAMETERS    ");
  listing("");
  vx::rt::write(Listing_Unit, "(a,f9.5)", "  => The Initial temperature for SA is    :", run.T_ini);
  vx::rt::write(Listing_Unit, "(a,f9.3)", "  => The annealing parameter        is    :", run.Anneal);
  vx::rt::write(Listing_Unit, "(a,f9.5)", "  => The minimun accepted conf.(%)  is    :", run.Accept);
  vx::rt::write(Listing_Unit, "(a,i9)", "  => The maximum number of temperatures is:", run.NumTemps);
  listing(run.InitConf == 0 ? "  => The initial configuration is selected at random"
                            : "  => The initial configuration is read from PCR file");
  vx::rt::write(Listing_Unit, "(a,i7,a,i4,a)", "  => A number of ", run.Nconfg, " cycles/temperature will be performed on ",
                run.Num_Ref, " observations");
  vx::rt::write(Listing_Unit, "(a,i7,a)", "  => A number of ", run.NumThCyc,
                " thermalization cycles will be performed before taking averages");
  vx::rt::write(Listing_Unit, "(a,i3,a)", "     The best ", run.Nsolu, " solutions will be printed");
  if (run.ISwap != 0) listing("  => Swaping of coordinates are allowed in this SAn run");
  if (run.Var_Real_Imag != 0) {
    std::string line = " => Coefficients allowed to switch Real/Imaginary:";
    for (int k = 1; k <= std::min(run.Var_Real_Imag, 12); ++k) line.append(vx::rt::sformat("(i4)", run.Real_Imag_Coeff(k)));
    listing(line);
  }
  listing(run.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                           : "     The scale factor is fixed (or in the parameter set)");
  listing(run.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                          : "     The steps in parameter space are fixed by user");
}

// Start values of the cell constants: the parameter table holds the reciprocal metric, the refined
// parameter is the constant itself.
void Cell_Start_Values() {
  for (int p = 1; p <= RD::Pattern_Count(); ++p)
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph) RD::Set_Cell_Start_Values(ph, p, D::VALX);
}

void Names_And_Start_Values() {
  const int npar = RD::Run.N_Refined;
  if (npar <= 0) return;
  Vardex_Parameter_Names::Parameter_Names(npar);
  // A single-crystal run has one phase in one pattern: the names drop their phase tag, the short ones set to the
  // right of the first eight columns.
  if (RD::Run.Cry != 0)
    for (int n = 1; n <= npar && in(D::NAMPAR, n); ++n) {
      const std::string name(D::NAMPAR(n).view());
      const std::size_t k = name.rfind("_ph1");
      if (k == std::string::npos) continue;
      std::string cut = name.substr(0, k);
      cut.resize(20, ' ');
      D::NAMPAR(n) = vx::rt::adjustr(cut.substr(0, 8)) + cut.substr(8);
    }
  listing("");
  listing("     --------------------------------------------------------------");
  listing("      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  listing("     --------------------------------------------------------------");
  listing("");
  Cell_Start_Values();
  for (int n = 1; n <= npar; ++n) {
    const std::string name = in(D::NAMPAR, n) ? vx::rt::adjustr(D::NAMPAR(n).view()) : std::string(20, ' ');
    vx::rt::write(Listing_Unit, "(5x,a,i4,a,a,g18.8)", " ->  Parameter number ", n, "   -> Symbolic Name: ", name,
                  at(D::VALX, n));
  }
}

// ---------------------------------------------------------------------------------------- final checks

// Whether parameter number j refines anything; a hit among the atoms counts for the atom's phase.
bool Parameter_Used(int j) {
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    const RD::Pattern_Record& pat = RD::Pattern(p);
    for (int s = 1; s <= Pattern_Slots; ++s)
      if (pat.Glb_Num(s) == j) return true;
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
      for (int s = 1; s <= Phase_Slots; ++s)
        if (pp.Num(s) == j) return true;
    }
  }
  int row = 0;
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const int nat = std::max(RD::Phase(ph).Nat, 0);
    for (int a = 1; a <= nat && row < D::NATS; ++a) {
      const RD::Control_Atom_Record& atom = RD::Atoms(++row);
      for (int s = 1; s <= Atom_Slots; ++s) {
        if (atom.Num(s) == j) {
          ++RD::Refined_Atom_Parameters(ph);
          return true;
        }
      }
    }
  }
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const int nvk = std::min(std::abs(RD::Phase(ph).Nvk), D::N_EQ);
    for (int v = 1; v <= nvk; ++v)
      for (int c = 1; c <= 3; ++c)
        if (RD::Restraints(ph).Kvec(v).Num(c) == j) return true;
  }
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const int set = RD::Phase(ph).Domain_Set;
    if (set < 1 || set > RD::N_DOMAIN_SETS) continue;
    const RD::Magnetic_Domain_Set& ds = RD::Run.Domain_Sets(set);
    const int nd = std::clamp(ds.N_Domains, 0, 24);
    for (int d = 1; d <= nd; ++d)
      for (int c = 1; c <= 2; ++c)
        if (ds.Param(c, d) == static_cast<float>(j)) return true;
  }
  return false;
}

// A refined parameter that nothing refers to leaves an empty row and column in the normal matrix.
void Hole_Check() {
  RD::Refined_Atom_Parameters.fill(0);
  const int npar = RD::Run.N_Refined;
  if (npar <= 0) return;
  bool hole = false;
  for (int j = 1; j <= npar; ++j) {
    if (Parameter_Used(j)) continue;
    hole = true;
    FE::Write_Message(" => Hole in the matrix!, missing element:", j, 0.0f, 1);
    vx::rt::write(Listing_Unit, "(a,i3,a)", " => Hole in the matrix!, element ", j, "in the Normal matrix is missing");
  }
  if (hole) FE::Fatal_Stop(" Hole(s) in the Normal Matrix ", 1);
}

// The count of refined parameters is the highest parameter number of the run: a code numbered above it would
// never reach the normal equations, so the run would end as converged with that parameter left at its start.
void Codes_Beyond_Count() {
  const RD::Run_Record& run = RD::Run;
  const int npar = run.N_Refined, highest = run.Maximum_Lcode;
  if (RD::is_true(run.Aut) || npar <= 0 || highest <= npar) return;
  const std::string line = vx::rt::sformat("(a,i4,a,i4)", " => Number of refined parameters:", npar,
                                           " but the codes reach parameter", highest);
  FE::Write_Line(line);
  vx::rt::write(Listing_Unit, "(a)", line);
  FE::Fatal_Stop(" Codes beyond the number of refined parameters ", 1);
}

// Points of zero variance would get an infinite weight.
void Zero_Counts() {
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    const RD::Pattern_Record& pat = RD::Pattern(p);
    if (Integrated_Pattern(p)) continue;
    if (!D::VAR.allocated() || !D::Y.allocated() || !D::TXV.allocated() || p > D::VAR.extent(2)) continue;
    const int npts = std::min({pat.NPTS, D::VAR.extent(1), D::Y.extent(1), D::TXV.extent(1)});
    for (int i = 1; i <= npts; ++i) {
      if (D::VAR(i, p) > 1.0e-6f) continue;
      vx::rt::write(Listing_Unit, "(a,i7,a,f14.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ",
                    D::TXV(i, p), "  Intensity fixed to 1.0 and variance to 1E6");
      D::VAR(i, p) = 1.0e6f;
      D::Y(i, p) = 1.0f;
    }
  }
}

// A refined value and its start value in the parameter table change together; the first cycle lists the change
// with its own shift.
void Scale_Refined_Value(float& value, int num, float code, float factor) {
  const float before = value;
  value *= factor;
  if (num != 0 && in(D::VALX, num)) D::VALX(num) = value;
  const float m = Vardex_Code_Multiplier::multiplier(code);
  if (num > 0 && m != 0.0f) Vardex_Parameter_Update::Note_Starting_Change(num, (value - before) / m);
}

// The starting scale of the integrated-intensity phases of the pattern: a phase whose observed-to-calculated ratio
// is off by more than 50 % takes it into its refined scales (its moments, by the root, when the scale is fixed).
void Starting_Scales(int p) {
  const std::vector<float> ratios = Vardex_Sxtal_Intensities::Sxtal_Observed_Calculated_Ratios(p);
  const int n_refined = RD::Run.N_Refined;
  for (int ph = 1; ph <= RD::Phase_Count() && ph < static_cast<int>(ratios.size()); ++ph) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
    if (pp.Irf != 4) continue;
    // A ratio I+/I- is no intensity: its sum does not scale with the scale factor or the moments.
    if (Vardex_Sxtal_Data::Set_Header(ph, p).Itypdata == 2) continue;
    const float ratio = ratios[static_cast<std::size_t>(ph)];
    // Nothing to compare (a ratio of 0 or below) leaves the scales as they are.
    const float f = Vardex_Sxtal_Intensities::Starting_Scale_Factor(ratio);
    if (f == 1.0f) continue;
    const int jbt = RD::Phase(ph).Jbt;
    if (pp.Num(RD::slot::Scale) == 0 && n_refined > 0) {
      const bool all = jbt == 1 || jbt == 10;
      if (!all && jbt != -1 && jbt != -10) continue;
      const float root = std::sqrt(f);
      const int first = RD::Atom_Offset(ph);
      for (int i = 1; i <= RD::Phase(ph).Nat && first + i <= D::NATS; ++i) {
        RD::Control_Atom_Record& a = RD::Atoms(first + i);
        if (a.N_t != 1 && a.N_t != 3) continue;
        for (int s = RD::atom::Moment_First; s <= RD::atom::Moment_First + 5; ++s) {
          if (!all && s != RD::atom::Moment_First && s != RD::atom::Moment_First + 3) continue;
          if (a.Num(s) > 0) Scale_Refined_Value(a.Val(s), a.Num(s), a.Code(s), root);
        }
      }
    } else if (std::abs(jbt) != 1) {
      for (int k = 1; k <= 24; ++k) {
        const int slot = RD::slot::Sc(k);
        if (pp.Num(slot) != 0) Scale_Refined_Value(pp.Val(slot), pp.Num(slot), pp.Code(slot), f);
      }
    }
  }
}

void Pattern_Capacity() {
  // No change of an earlier job waits for this job's first cycle.
  Vardex_Parameter_Update::Clear_Starting_Changes();
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph)
      if (std::abs(RD::Phase(ph).Jbt) == 2) RD::Phase_Pattern(ph, p).Irf = 2;
    // The pattern's points, its reflections and its observed integrated intensities share the per-point arrays.
    long long total = RD::Pattern(p).NPTS;
    bool integrated = false, domains = false;
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
      total += RD::Phase_Pattern(ph, p).N_Refl;
      total += Vardex_Sxtal_Data::Phase_Intensity_Count(ph, p);
      if (RD::Phase_Pattern(ph, p).Irf == 4) integrated = true;
      if (RD::Phase(ph).N_Domains != 0) domains = true;
    }
    if (total >= D::MaxPOINT) FE::Fatal_Stop(" Too many reflections or too many points! ", 1);
    // Only a single-pattern refinement of sets without domains corrects the starting scales.
    if (integrated && RD::Run.Cry != 4 && !domains && RD::Run.NPATT < 2 && RD::Pattern(p).Uni != 10)
      Starting_Scales(p);
  }
}

void Release_Tables() {
  CT::Release_Element_Table();
  CT::Release_Dispersion_Table();
  CT::Release_Magnetic_FF_Table();
  CT::Release_Xray_FF_Table();
}

// Phase kinds of the calculation-mode selection.
constexpr int Class_Neutrons_N = 1;
constexpr int Class_Xrays = 5;

int Without_Bit_2(int v) { return v & ~2; }

int Phase_Class(int k, int p) {
  const RD::Phase_Record& ph = RD::Phase(k);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
  const int npr = pp.Npr;
  const bool simple = ph.Size_Model == 0 && ph.Str == 0 && ph.Strain_Model == 0 &&
                      (npr == 5 || npr == 12 || (npr == 7 && RD::Pattern(p).Uni == 0));
  const int jbt = ph.Jbt;
  if (jbt == 4) {
    if (Without_Bit_2(pp.Jtyp) == 0) return 7;
    if (Without_Bit_2(std::abs(pp.Jtyp)) == 1) return 4;
    return 0;
  }
  if (jbt == 0 || std::abs(jbt) == 2 || std::abs(jbt) == 3) {
    const int j = Without_Bit_2(pp.Jtyp);
    if (j == 0) return simple ? Class_Xrays : 6;
    if (j == 1) return simple ? Class_Neutrons_N : 3;
    return 0;
  }
  if (std::abs(jbt) == 1) return 2;
  return 0;
}

const vx::rt::Text<15>& Mode_Name(int mode) {
  static const vx::rt::FVec<vx::rt::Text<15>, 19> names{
      "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM",  "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
      "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",     "CM_PROFILEMATCH", "CM_GENERAL",
      "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM",  "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
      "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",     "PV_PROFILEMATCH"};
  return names(std::clamp(mode, 0, 18) + 1);
}

}  // namespace

int Choose_Calculation_Mode(int p) {
  bool all_pv = true;
  int contributing = 0, neutrons = 0, xrays = 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    if (RD::Phase_Pattern(k, p).Contributes == 0) continue;
    ++contributing;
    if (RD::Phase_Pattern(k, p).Npr != 7) all_pv = false;
    const int c = Phase_Class(k, p);
    if (c == Class_Neutrons_N) ++neutrons;
    if (c == Class_Xrays) ++xrays;
  }
  int base = 0;
  if (contributing > 0 && neutrons == contributing) base = 1;
  else if (contributing > 0 && xrays == contributing) base = 5;
  return (all_pv ? 10 : 0) + base;
}

int Covered_Calculation_Mode(int p) {
  const int mode = Choose_Calculation_Mode(p);
  if (mode == 0) return 0;
  // Patterns of other abscissae keep their mode, which their own routines do not read.
  const RD::Pattern_Record& pat = RD::Pattern(p);
  if (pat.Uni != 0) return mode;
  const bool set2 = mode == 1 || mode == 5;
  // The pair of modes 1 and 5 evaluates analytic scattering factors only.
  if (set2 && pat.Nsc < 0) return 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
    if (pp.Contributes == 0) continue;
    const RD::Phase_Record& ph = RD::Phase(k);
    // Neither pair has the layer term.
    if (ph.Layer_Axis != 0) return 0;
    // Nor has the pair of modes 1 and 5 the shift models, propagation vectors and individual reflection terms.
    if (set2 && (ph.ModS != 0 || ph.Nvk != 0 || pp.Nsp_Ref != 0)) return 0;
  }
  return mode;
}

void Select_Calculation_Modes() {
  listing("");
  RD::Calc_Mode.fill(0);
  if (!RD::is_true(RD::Run.Opt)) {
    listing(" => No optimization for routine tasks");
    return;
  }
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    RD::Calc_Mode(p) = Covered_Calculation_Mode(p);
  }
  listing(" => Optimizations for routine tasks applied:");
  for (int p = 1; p <= RD::Pattern_Count(); ++p)
    vx::rt::write(Listing_Unit, "(a,i3,2x,a)", " => Calculation mode for patter#: ", p, Mode_Name(RD::Calc_Mode(p)));
  listing("");
}

bool Setup_Tail() {
  RD::Run_Record& run = RD::Run;
  // The calculation modes that name no calculation are stopped before the tail.
  if (run.Cry == -4 || std::abs(run.Cry) > 4)
    FE::Stop_Not_Available("Cry " + std::to_string(run.Cry) + " (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)");
  // The Laue observations, all read by now, are tied to the reflections generated for their phases.
  Vardex_Laue_Data::Wavelength_Histogram();

  CD::Assign_Parameter_Numbers();
  if (ORVL_Text_Tools::Input_Error_Code != 0) {
    FE::Write_Line(" => W A R N I N G : error after modifying codes! ");
    return false;
  }
  CD::Mark_Fixed_Structure_Phases();
  Parameter_Limits();
  Search_Settings();
  Names_And_Start_Values();

  listing("  ");
  FE::Write_Line(" => End of preliminary calculations !");
  // Only pattern calculations stop here: an electron pattern is observed data and gets every check below.
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    const int job = std::abs(RD::Pattern(p).Job);
    if (job == 2 || job == 3) return true;
  }

  Codes_Beyond_Count();
  Hole_Check();
  Zero_Counts();
  Pattern_Capacity();
  if (run.Sym == 1) FE::Close_Output(Symmetry_Unit);
  Release_Tables();
  Select_Calculation_Modes();
  return true;
}

}  // namespace Vardex_Setup::detail
