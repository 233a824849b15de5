#include "update/Vardex_Refinement_Cycles.hpp"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "dimensions/Vardex_Dimensions_update.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "cycle/Vardex_Linear_Restraints.hpp"
#include "cycle/Vardex_Soft_Restraints.hpp"
#include "cycle/Vardex_Laue_Intensities.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "cycle/Vardex_Normal_Equations.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "rt/io.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "update/Vardex_Cycle_Update.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

struct Vardex_Refinement_Cycles::Cycle_Access {
  static constexpr Cycle_Variables& Values = Cycle_Store::Values;
};
namespace {
auto& V = Vardex_Refinement_Cycles::Cycle_Access::Values;
}

namespace Vardex_Refinement_Cycles {

void Reset_Cycle_Variables() { V = Cycle_Variables{}; }

void Set_Current_Chi2(float chi2) { V.Chi2_Current = chi2; }

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Update_Writes;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace PS = Vardex_Pattern_Statistics;
namespace NE = Vardex_Normal_Equations;
namespace LR = Vardex_Linear_Restraints;
namespace SR = Vardex_Soft_Restraints;
namespace PU = Vardex_Parameter_Update;
namespace CU = Vardex_Cycle_Update;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace SI = Vardex_Sxtal_Intensities;
namespace LI = Vardex_Laue_Intensities;
using Vardex_Constants::Listing_Unit;


// Lent once by the program's set-up; no job changes it.
Cycle_Scene_Writer Scene_Writer = nullptr;

// A point list with at least one refined height: only then do its derivatives reach the normal equations.
// Points are the kinds 2 and above and -6 and below; -2 to -5 are formula kinds whose coefficients share the
// slots of the heights.

bool interpolated_refined(const RD::Pattern_Record& rec) {
  const int kind = RD::Signed_Nba(rec);
  if (kind < 2 && kind > -6) return false;
  const int nb = std::min(std::abs(kind), D::IBACP);
  for (int k = 1; k <= nb && RD::glb::Back(k) <= D::NGL; ++k)
    if (rec.Glb_Num(RD::glb::Back(k)) > 0) return true;
  return false;
}

void end_steps() {
  const RD::Pattern_Record& p1 = RD::Pattern(1);
  // Only a calculation may replace its observed profile: an electron pattern keeps its data.
  if (std::abs(p1.Ls2) == 4 && std::abs(p1.Job) >= 2 && p1.Job != 4 && RD::Run.Cry != 4) {
    for (int i = 1; i <= p1.NPTS; ++i) D::Y(i, 1) = D::YC(i, 1) + D::BK(i, 1);
    int one = 1;
    FE::Show_Progress(one);
  }
  if (Negative_Fwhm_Warned) {
    FE::Write_Line("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    FE::Write_Line("Check the FWHM in the list of reflections given in the OUT file ...");
    FE::Write_Line("Restart, eventually, with new values of half-width parameters ...");
  }
  FE::Write_Line("Normal end, final calculations and writing...");
}

}  // namespace

void Set_Pattern_Flags(int p) {
  const RD::Pattern_Record& rec = RD::Pattern(p);
  const bool interp = interpolated_refined(rec);
  const int nba = rec.Nba;
  const bool file = nba == 1 && rec.Nba_Sign == 1;
  const bool analytic = nba == 0 || (rec.Nba_Sign == -1 && (nba == 1 || nba == 3 || nba == 4 || nba == 5)) || interp;
  const bool disp = Vardex_Reflections::Displacement_On_Cos_2Theta(p);
  PC::Set_Pattern_Kind_Flags(p, interp, analytic, file, disp);
}

namespace {

// The pass sets up only the entries whose windows reach a point. Where the refined values move the peaks, the
// others are set up too, with the same values: the next ordering then places every entry where the refined cell,
// zero and instrument put it, and one near an end of the range enters it as its peak comes in, with its own factors.
void set_up_uncovered(int p, void (*reflection)(int, int, int&, int&), int& neg_gauss, int& neg_lorentz) {
  if (!Vardex_Reflections::Positions_Refined(p)) return;
  int nref = 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) nref += RD::Phase_Pattern(k, p).N_Refl;
  if (D::REFS.allocated()) nref = std::min(nref, D::REFS.extent(1));
  const VO::Range_Decoder ranges(D::MaxREFLX);
  int set_up = 0;
  for (int i = 1; i <= RD::Pattern(p).NPTS; ++i) {
    const VO::KR_Code code = D::KR(i, p);
    if (code == D::MaxREFLX) continue;
    int first = 0, last = 0;
    ranges(code, first, last);
    if (first != 0 && last != 0) set_up = std::max(set_up, last);
  }
  for (int k = set_up + 1; k <= nref; ++k) reflection(k, p, neg_gauss, neg_lorentz);
}

}  // namespace

void Point_Loop(int p, bool analytic_background, int& neg_gauss, int& neg_lorentz) {
  const int npts = RD::Pattern(p).NPTS;
  const int uni = RD::Pattern(p).Uni;
  const bool tof = uni == 1, energy = uni == 2, q = uni == 3 || uni == 4;
  // The routine pair of the pattern's abscissa.
  const auto reflection = tof ? PC::Reflections_Tof : energy ? PC::Reflections_Edx : q ? PC::Reflections_Q : PC::Reflections_Cw_Mode;
  const auto point = tof ? PC::Calc_Yi_Tof : energy ? PC::Calc_Yi_Edx : q ? PC::Calc_Yi_Q : PC::Calc_Yi_Cw_Mode;
  PC::Pass_Counts met;
  if (uni == 0 && PC::Calc_Pattern_Cw(p, neg_gauss, neg_lorentz, &met)) {
    PS::Count_Points(p, met.points, met.bragg_points, met.first, met.last);
    PC::Flush_Normal_Equations();
    set_up_uncovered(p, reflection, neg_gauss, neg_lorentz);
    return;
  }
  const VO::Range_Decoder ranges(D::MaxREFLX);
  PC::Start_Point_Loop(p);
  for (int i = 1; i <= npts; ++i) D::YC(i, p) = 0.0f;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code code = D::KR(i, p);
    if (code == D::MaxREFLX) continue;
    int first = 0, last = 0;
    ranges(code, first, last);
    PS::Count_Point(p, first, last);
    PC::Set_Point_Reflections(p, first, last);
    const float x = D::TXV(i, p);
    if (first == 0 || last == 0) {
      if (analytic_background) point(i, p, x);
      continue;
    }
    PS::Count_Bragg_Point(p);
    if (last >= next) {
      for (int k = next; k <= last; ++k) reflection(k, p, neg_gauss, neg_lorentz);
      next = last + 1;
    }
    point(i, p, x);
  }
  PC::End_Point_Loop();
  PC::Flush_Normal_Equations();
  set_up_uncovered(p, reflection, neg_gauss, neg_lorentz);
}

namespace {

// Paths of the update step that this build does not carry: refused before any cycle runs. Every other refined atom
// value runs: a value that its phase's kernel does not derive (the betas of an atom whose N_t is 1 or less, the
// moment slots of an atom without a moment, the form-factor values of an atom that is no object) moves nothing, and
// the normal equations name it as singular.
void gate_refinement_paths(int count) {
  if (count <= 0) return;
  int row = 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    const RD::Phase_Record& ph = RD::Phase(k);
    const int nat = ph.Nat;
    // A phase given by basis functions reads coefficients C7..C9 where the betas 11, 22 and 33 would be. Where
    // its nuclear kernel also takes the beta lines of an atom with a moment (N_t 3 in phases of types 10, -10 and
    // -6), those three slots would be betas and coefficients at once. The other betas have one meaning each: the
    // nuclear kernel derives them, or nothing does and the normal equations name them as singular.
    const bool nuclear_betas = std::abs(ph.Jbt) == 10 || ph.Jbt == -6;
    for (int i = 1; ph.Isy == -2 && nuclear_betas && i <= nat && row + i <= D::NATS; ++i) {
      const RD::Control_Atom_Record& a = RD::Atoms(row + i);
      if (a.N_t != 3) continue;
      for (int s = RD::atom::Beta_First; s <= RD::atom::Beta33; ++s)
        if (a.Num(s) > 0)
          FE::Stop_Not_Available("refined betas 11, 22 and 33 of atoms with moments and beta lines (N_t 3) in a phase "
                                 "given by basis functions (Isy -2)");
    }
    row += nat;
  }
  // Ls2 -5 asks for no hook of the cycle: only 5 writes the scene files, through the writer the engine installs.
  if (RD::Pattern(1).Ls2 == 5 && Scene_Writer == nullptr)
    FE::Stop_Not_Available("the structure-viewer files of every cycle (Ls2 5)");
}

// The integrated-intensity sets' part of the global Chi2: each set's chi2 of its silent list (the final pass takes
// the one the last list left), times the weight of its pattern.
float integrated_chi2(int npatt, int cycle, bool stored) {
  float chi2 = 0.0f;
  const bool layout = RD::is_true(RD::Run.Single_Pattern_Form);
  for (int p = 1; p <= npatt; ++p) {
    if (RD::Pattern_In_Use(p) && RD::Pattern(p).Uni == 10) {
      for (int k = 1; k <= RD::Phase_Count(); ++k)
        if (std::abs(RD::Phase_Pattern(k, p).Irf) == 4 && RD::Phase_In_Pattern(k, p))
          chi2 += RD::Run.W_PAT(p) * (stored ? Vardex_Laue_Data::Laue_Set_Chi2(k, p) : LI::Write_Laue_Obs_Calc(p, k, 2));
      continue;
    }
    if (!RD::Pattern_In_Use(p)) continue;
    // A single-crystal job rewritten in the multi-pattern layout keeps its set in the Chi2.
    if (!PU::Integrated_Set(p) && !(RD::Run.Cry != 0 && layout)) continue;
    for (int k = 1; k <= RD::Phase_Count(); ++k)
      if (std::abs(RD::Phase_Pattern(k, p).Irf) == 4)
        chi2 += RD::Run.W_PAT(p) * (stored ? Vardex_Sxtal_Data::Set_Agreement(k, p).Last_Chi2
                                            : SI::Sxtal_Obs_Calc(p, k, 2, cycle));
  }
  return chi2;
}

// Global Chi2 of the stored state: pattern statistics with the pass code, each pattern's weighted sum over
// its degrees of freedom.
float global_chi2(int npatt, int count, int cycle, int state, std::vector<bool>& warned) {
  float chi2 = 0.0f;
  V.Weighted_Chi2_Sum = 0.0f;
  if (RD::Run.Cry != 0) return integrated_chi2(npatt, cycle, false);
  chi2 = integrated_chi2(npatt, cycle, state == 123);
  const int share = count / std::max(1, RD::Run.NPATT);
  for (int p = 1; p <= npatt; ++p) {
    if (!RD::Pattern_In_Use(p) || RD::Pattern(p).Int != 0) continue;
    PS::Compute_Pattern_Statistics(p, cycle, state);
    const float w = RD::Run.W_PAT(p) * PS::Pattern_Chi2_Sum(p);
    V.Weighted_Chi2_Sum += w;
    const int dof = PS::Pattern_Statistics(p).Points_With_Reflections - share;
    if (dof <= 0 && !warned[static_cast<size_t>(p)]) {
      warned[static_cast<size_t>(p)] = true;
      FE::Write_Message(" => W A R N I N G: no more points with reflections than refined parameters in pattern:", p,
                        0.0f, 1);
    }
    chi2 += w / static_cast<float>(std::max(1, dof));
  }
  return chi2;
}

// The first value of the cycle that is not a finite number, named for the screen: the Chi2, an agreement factor
// of a pattern in use, a shift (after the solution) or a refined value (after the update); empty when all are.
std::string non_finite_value(float chi2, int npatt, int n, bool shifts, bool values) {
  if (!std::isfinite(chi2)) return "Chi2";
  for (int p = 1; p <= npatt; ++p) {
    if (!RD::Pattern_In_Use(p) || RD::Pattern(p).Int != 0) continue;
    const PS::Pattern_Statistics_Record& st = PS::Pattern_Statistics(p);
    for (float f : {st.Residual, st.Rp, st.Rwp, st.Rp_Conv, st.Rwp_Conv, st.B_Rp, st.B_Rwp, st.Rexp, st.Chi2})
      if (!std::isfinite(f)) return "the R-factors of pattern " + std::to_string(p);
  }
  auto name = [](int j) { return j <= D::NAMPAR.size() ? D::NAMPAR(j).trimmed() : std::to_string(j); };
  for (int j = 1; shifts && j <= n; ++j)
    if (!std::isfinite(D::VX(j))) return "the shift of " + name(j);
  for (int j = 1; values && j <= n && j <= D::VALX.size(); ++j)
    if (!std::isfinite(D::VALX(j))) return "the value of " + name(j);
  return std::string();
}

// A value that is not a finite number ends the run as a divergence: the job is given up, nothing is written.
void give_up_not_finite(int c, const std::string& what, int& interrupted) {
  vx::rt::write(Listing_Unit, "(a,i3,/,a,/,a)", " ==> DIVERGENCE!!, a value is not a finite number at cycle no.:", c,
                "  -> " + what + " is NaN or infinite",
                "  -> Please, fix some parameters in order to determine the origin of divergence");
  FE::Write_Message("==> DIVERGENCE!!, a value is not a finite number at cycle no.:", c, 0.0f, 1);
  FE::Write_Line("==> " + what + " is NaN or infinite");
  FE::Write_Line("==> Please, fix some parameters in order to determine the origin of divergence");
  FE::Fatal_Stop("Unrecoverable divergence!! ", 0);
  FE::Write_Line("WARNING: Abnormal end, final calculations and writing...");
  interrupted = 1;
}

// The atoms of the rigid groups placed from the group parameters of the last shifts. The groups are placed by the
// first structure factor of a cycle, so a run that computes none after its last shifts (integrated data, whose final
// pass computes no profile, or a run stopped by its cycle count) would leave the group atoms where the last cycle
// began, and the rewritten control file and the end-of-run files would show them there.
void place_rigid_groups(int next_cycle, int npatt) {
  int pattern = 0;
  for (int p = npatt; p >= 1; --p)
    if (RD::Pattern_In_Use(p)) pattern = p;
  if (pattern == 0) return;
  Vardex_Rigid_Body::Start_Cycle(next_cycle);
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    if (std::abs(RD::Phase(k).Jbt) != 4 || RD::Phase(k).Nat <= 0 || Vardex_Rigid_Body::Phase(k).Setup_Done == 1)
      continue;
    Vardex_Rigid_Body::Set_Rigid_Body_Groups(pattern, k, RD::Phase(k).Nat, RD::Atom_Offset(k));
    if (Vardex_Rigid_Body::Phase(k).N_Molecule_Groups != 0) Vardex_Rigid_Body::Set_Molecule_Group_Atoms(k);
  }
}

// The lists whose peaks the refinement moved end as a list generated with the final values would be: the entries
// the reach brought in that no point took are dropped before the final pass and the files.
void keep_generated_lists(int npatt) {
  if (RD::Run.Cry != 0) return;
  for (int p = 1; p <= npatt; ++p)
    if (RD::Pattern_In_Use(p) && RD::Pattern(p).Int == 0 && Vardex_Reflections::Positions_Refined(p))
      VO::Keep_Generated_Reflections(p);
}

void Final_Pass(int cycle, int count, int npatt, std::vector<bool>& warned) {
  keep_generated_lists(npatt);
  for (int j = 1; j <= count && j <= D::VX.size(); ++j) D::VX(j) = 0.0f;
  V.Cycle_Counter = RD::Run.NCY;
  // The final pass sees the shifts of the last cycle: the rigid groups are placed anew.
  Vardex_Rigid_Body::Start_Cycle(cycle + 1);
  Vardex_Form_Factor::Start_Cycle(cycle + 1);
  Vardex_Symmetry_Modes::Clear_Mode_Tables();
  if (RD::Run.Cry == 0) V.Chi2_Current = global_chi2(npatt, count, cycle, 123, warned);
  CU::Write_New_Parameters(cycle, 123, {Chi2_Current, Weighted_Chi2_Sum});
}

}  // namespace

void Set_Cycle_Scene_Writer(Cycle_Scene_Writer writer) { Scene_Writer = writer; }

void Refine_Cycles(int& interrupted, int count) {
  const RD::Run_Record& run = RD::Run;
  const int npatt = RD::Pattern_Count();
  V.Negative_Fwhm_Warned = false;

  V.Title_Lines(0) = "Control file *.pcr: " + FE::Job_Code.trimmed();
  for (int p = 1; p <= npatt; ++p)
    if (RD::Pattern_In_Use(p))
      V.Title_Lines(p) = vx::rt::sformat("(a,i3,2x,a)", "Pattern: ", p,
                                       p <= FE::NPATT_FILES ? FE::Data_File_Name(p).trimmed() : std::string());
  for (int p = 1; p <= npatt; ++p)
    if (RD::Pattern_In_Use(p)) Set_Pattern_Flags(p);

  // Integrated data: a pattern of integrated intensities, or a phase observed through them (a single-crystal job).
  bool integrated = false;
  for (int p = 1; p <= npatt; ++p) {
    if (!RD::Pattern_In_Use(p)) continue;
    if (RD::Pattern(p).Int != 0) integrated = true;
    for (int k = 1; k <= RD::Phase_Count(); ++k)
      if (std::abs(RD::Phase_Pattern(k, p).Irf) == 4) integrated = true;
  }

  const int job = RD::Pattern(1).Job;
  const bool calculation_only = std::abs(job) > 1 && job != 4;
  if (!calculation_only) gate_refinement_paths(count);

  const int n = std::max(0, std::min({count, D::VX.size(), D::RJAC.rows(), D::RJAC.cols()}));
  vx::rt::Vec<float> previous_shift(std::max(1, n), 0.0f);
  std::vector<bool> dof_warned(static_cast<size_t>(npatt) + 1, false);
  // The control file's saved Chi2 is the initial one of the job; the divergence test keeps its own reference,
  // the Chi2 of cycle 1.
  V.Chi2_Initial = run.Previous_Chi2;
  float divergence_reference = 0.0f;
  float change_reference = 1.0e38f;
  Vardex_Phase_Shifts::Init_Cell_Records();

  int last_cycle = 0;
  for (int c = 1; run.NCY >= 1; ++c) {
    last_cycle = c;
    V.Cycle_Counter = c;
    // The moments of the magnetic phases and the rigid groups' atoms follow the shifts of the last cycle.
    MK::Clear_Moments_Ready();
    Vardex_Modulated_Structure_Factor::Clear_Modulated_Ready();
    Vardex_Rigid_Body::Start_Cycle(c);
    Vardex_Form_Factor::Start_Cycle(c);
    // The mode phases' atoms follow their amplitudes.
    Vardex_Symmetry_Modes::Clear_Mode_Tables();
    FE::Write_Line("   ");
    FE::Write_Message(" ===================>>> CYCLE:", c, 0.0f, 1);
    FE::Write_Line("   ");
    FE::Write_Line(Title_Lines(0).trimmed());
    for (int p = 1; p <= npatt; ++p)
      if (RD::Pattern_In_Use(p)) FE::Write_Line(Title_Lines(p).trimmed());
    // Rows an interrupted pass left behind must not reach this cycle's matrix.
    PC::Flush_Normal_Equations();
    for (int j = 1; j <= n; ++j) {
      D::VX(j) = 0.0f;
      for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
    }

    if (run.Cry == 0) {
      PC::Install_Background_Hook();
      // Ias 1 orders the lists at every cycle; Ias 0 only when a peak has moved since they were last ordered, so
      // that the points each reflection covers are those of the refined cell, zero and instrument, and a job whose
      // peaks stay keeps its one ordering.
      for (int p = 1; p <= npatt; ++p)
        if (RD::Pattern_In_Use(p) && RD::Pattern(p).Int == 0 && (run.Ias == 1 || c == 1 || VO::Reflections_Moved(p)))
          VO::Order_Reflections_Per_Point(p, RD::Pattern(p).NPTS, Vardex_Reflections::Positions_Refined(p));
      for (int p = 1; p <= npatt; ++p) {
        if (!RD::Pattern_In_Use(p) || RD::Pattern(p).Int != 0) continue;
        PS::Start_Point_Counts(p);
        if (RD::is_true(PC::Bkg_Refined(p))) Vardex_Cycle_Background::Evaluate_Background(p);
      }
      FE::Write_Line("Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= npatt; ++p) {
        if (!RD::Pattern_In_Use(p) || RD::Pattern(p).Int != 0) continue;
        FE::Write_Message("Calculation for pattern:", p, 0.0f, 1);
        int neg_gauss = 0, neg_lorentz = 0;
        const int uni = RD::Pattern(p).Uni;
        // Every calculation mode runs through the general pair until a mode's own routines land. A pattern in Q or
        // 1/d is calculated too: a pattern of the fit that nothing calculates would be fitted by its background.
        if (uni >= 0 && uni <= 4) Point_Loop(p, RD::is_true(PC::Bkg_Refined(p)), neg_gauss, neg_lorentz);
        if (neg_gauss != 0) {
          FE::Write_Message(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          FE::Write_Line(" The program continue ... but check FWHM parameters next run!");
          V.Negative_Fwhm_Warned = true;
        }
        if (neg_lorentz != 0) {
          FE::Write_Message(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          FE::Write_Line(" The program continue ... but check FWHM parameters next run!");
          V.Negative_Fwhm_Warned = true;
        }
      }
    }
    // A simulation computes its sets and refines nothing from them.
    if (run.Cry == 4) Vardex_Sxtal_Simulation::Simulate_Cycle(c);
    if (integrated && run.Cry != 4) {
      if (RD::is_true(run.Single_Pattern_Form))
        FE::Write_Line(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
      for (int p = 1; p <= npatt; ++p) {
        if (!RD::Pattern_In_Use(p)) continue;
        if (RD::Pattern(p).Uni == 10) LI::Calc_Laue_Sets(p, n, c);
        else SI::Calc_Sxtal_Sets(p, n, c);
      }
    }
    Vardex_Phase_Shifts::Store_Ext1_Resets();

    if (calculation_only) break;

    if (count > 0) FE::Write_Line(" Solving L.S. equations...");
    const float chi2 = global_chi2(npatt, count, c, 0, dof_warned);
    V.Chi2_Current = chi2;
    if (const std::string what = non_finite_value(chi2, npatt, n, false, false); !what.empty()) {
      give_up_not_finite(c, what, interrupted);
      return;
    }
    if (c == 1) {
      divergence_reference = chi2;
      if (Chi2_Initial < 1.0e-4f) V.Chi2_Initial = chi2;
    } else if (chi2 > 5000.0f * divergence_reference) {
      vx::rt::write(Listing_Unit, "(a,i3,/,a,/,a)", " ==> Strong DIVERGENCE!!, at cycle no.:", c,
                    "  -> Please, fix some parameters in order to determine the origin of divergence",
                    "  -> Check wrong box constraints, 0-initial values, etc");
      vx::rt::write(Listing_Unit, "(a,g14.3)", " => Chi2_Previous: ", divergence_reference);
      vx::rt::write(Listing_Unit, "(a,g14.3)", " => Chi2__Current: ", chi2);
      FE::Write_Message("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
      FE::Write_Line("==> Please, fix some parameters in order to determine the origin of divergence");
      FE::Write_Line("==> Check wrong box constraints, 0-initial values, etc");
      FE::Fatal_Stop("Unrecoverable divergence!! ", 0);
      FE::Write_Line("WARNING: Abnormal end, final calculations and writing...");
      interrupted = 1;
      return;
    }
    if (RD::is_true(run.Restraints_Present)) SR::Add_Soft_Restraints(chi2, n);
    if (run.Mat == 3) NE::List_Normal_Matrix(true, c, n);
    if (run.NLI > 0) LR::Add_Linear_Restraints(chi2, n);
    if (run.Mat == 2 || run.Mat == 3) NE::List_Normal_Matrix(false, c, n);
    if (!NE::Solve_Cycle(n, chi2)) {
      interrupted = 1;
      return;
    }
    if (const std::string what = non_finite_value(chi2, npatt, n, true, false); !what.empty()) {
      give_up_not_finite(c, what, interrupted);
      return;
    }
    NE::Damp_Oscillating_Shifts(n, previous_shift);
    FE::Write_Message(" Writing results for cycle", c, 0.0f, 1);
    CU::Write_New_Parameters(c, 0, {Chi2_Current, Weighted_Chi2_Sum});
    if (const std::string what = non_finite_value(chi2, npatt, n, false, true); !what.empty()) {
      give_up_not_finite(c, what, interrupted);
      return;
    }
    const int ls2 = RD::Pattern(1).Ls2;
    if (ls2 == 4 || ls2 == -4) FE::Show_Progress(V.Cycle_Counter);
    if (ls2 == -4) FE::Poll_Stop_Request(V.Cycle_Counter);
    if (ls2 == 5 && Scene_Writer != nullptr && !Scene_Writer()) FE::Set_Output_Lost();
    FE::Stop_If_Interrupted();

    // End of the cycle: forced termination, convergence, divergence, or the next cycle.
    if (Cycle_Counter > run.NCY) {
      FE::Write_Message(" Termination forced by user at cycle", c, 0.0f, 1);
      FE::Write_Line(" The program proceeds with final calculations");
      break;
    }
    bool converged = false;
    if (RD::Run.Shift_Convergence_Test == 0) {
      if (std::fabs(change_reference - chi2) <= 0.001f) converged = true;
      else change_reference = chi2;
    } else {
      if (run.Dum == 2) {
        if (change_reference - chi2 <= 0.0f) {
          FE::Write_Message(" STOP at cycle", c, 0.0f, 1);
          FE::Write_Line(" because of divergence");
          FE::Fatal_Stop(" STOP because of divergence", 1);
        }
        change_reference = chi2;
      }
      converged = Shift_Test(count);
    }
    // The set-up's starting changes belong to the first cycle only.
    PU::Clear_Starting_Changes();
    if (converged) {
      Final_Pass(c, count, npatt, dof_warned);
      if (const std::string what = non_finite_value(Chi2_Current, npatt, n, false, false); !what.empty()) {
        give_up_not_finite(c, what, interrupted);
        return;
      }
      break;
    }
    if (c + 1 > run.NCY) break;
  }
  PU::Clear_Starting_Changes();
  keep_generated_lists(npatt);
  if (last_cycle > 0) place_rigid_groups(last_cycle + 1, npatt);
  end_steps();
}

float Shift_Bound(float eps, float sigma, float precision) {
  // Without a convergence factor only the absolute floor is left.
  if (!(eps > 0.0f)) return Absolute_Shift_Floor;
  // Each shift is measured in its own deviation whatever its units (a metric coefficient of 1e-7 A^-2, a scale of
  // 1e-3); rounding alone, a few spacings of the stored value or of what it moves, never counts as a change still to
  // come.
  const float bound = std::max(eps * sigma, Rounding_Spacings * precision);
  if (bound > 0.0f) return bound;
  // No deviation and no precision: nothing to measure the shift in but the absolute floor.
  return Absolute_Shift_Floor;
}

bool Shift_Test(int count) {
  if (count <= 0) return true;
  const float eps = RD::Run.Eps;
  int jmax = 0;
  float rmax = 0.0f, amax = -1.0f;
  for (int j = 1; j <= count && j <= D::VX.size(); ++j) {
    // The first cycle's shift includes what the set-up moved the parameter by before it.
    const float start = PU::Starting_Change(j);
    const float shift = start != 0.0f ? D::VX(j) + start : D::VX(j);
    const float r = shift == 0.0f ? 0.0f : shift / Shift_Bound(eps, std::sqrt(std::fabs(D::RJAC(j, j))), PU::Value_Precision(j));
    if (std::fabs(r) > amax) {
      amax = std::fabs(r);
      rmax = r;
      jmax = j;
    }
  }
  if (amax <= 1.0f) return true;
  FE::Write_Line(vx::rt::sformat("(a,a,a,f8.2,a)", " Conv. not yet reached -> [Max] Shift(", D::NAMPAR(jmax).trimmed(),
                                 ")/(eps*Sigma)=", rmax, " abs> 1"));
  return false;
}

}  // namespace Vardex_Refinement_Cycles
