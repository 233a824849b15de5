/*
 * Closes a refinement cycle by calling the update and report modules in a fixed order. Pattern
 * factors come first, then for each phase not excluded its atoms, betas, form factors, waves,
 * restraints, magnetic parameters and pattern-dependent shifts; the pattern globals follow, and
 * the reports, agreement factors and Fourier background filter end the cycle. The steps
 * communicate through the records of Vardex_Run_Data and through the flags and counter of
 * Vardex_Parameter_Update, so moving a call changes which values the later ones see.
 */
#include "update/Vardex_Cycle_Update.hpp"

#include <algorithm>
#include <cmath>

#include "cycle/Vardex_Background_Filter.hpp"
#include "cycle/Vardex_Phase_Agreement.hpp"
#include "cycle/Vardex_Reliability_Factors.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Atom_Update.hpp"
#include "update/Vardex_Beta_Update.hpp"
#include "update/Vardex_Form_Factor_Update.hpp"
#include "update/Vardex_Magnetic_Parameters.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Pattern_Globals.hpp"
#include "update/Vardex_Phase_Shifts.hpp"
#include "update/Vardex_Position_Precision.hpp"
#include "update/Vardex_Restraint_Reports.hpp"

namespace Vardex_Cycle_Update {

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
namespace FB = Vardex_Background_Filter;
namespace PU = Vardex_Parameter_Update;

// Held between 0 and the array dimension, so a loop from 1 to the result stays inside the pattern
// records and a negative count gives no turns.
int n_patterns() { return std::clamp(RD::Run.NPATT, 0, D::NPATT); }
int n_phases() { return std::clamp(RD::Run.Nph, 0, D::NPHT); }

}  // namespace

void Write_New_Parameters(int cycle, int state, const Vardex_Restraint_Reports::Cycle_Chi2& chi2) {
  const RD::Run_Record& run = RD::Run;
  const int npatt = n_patterns();

  PU::Open_Cycle_Update(cycle, state);

  if (run.Cry == 0)
    for (int p = 1; p <= npatt; ++p)
      if (RD::Pattern_In_Use(p) && !PU::Integrated_Set(p)) Vardex_Reliability_Factors::Derive_Pattern_Factors(p);

  for (int k = 1; k <= n_phases(); ++k) {
    // A phase that contributes to no refined pattern keeps its values and is not listed.
    if (RD::is_true(RD::Phase(k).Excluded)) continue;
    Vardex_Atom_Update::Update_Phase_Atoms(k, PU::Listing_Flag, PU::Summary_Flag);
    // The betas must be moved here: the form-factor step that follows lists the same slots with
    // their shifts but leaves the values alone.
    Vardex_Beta_Update::Update_Phase_Betas(k, PU::Listing_Flag, PU::Summary_Flag);
    Vardex_Form_Factor_Update::Update_Phase_Form_Factors(k, PU::Listing_Flag, PU::Summary_Flag);
    Vardex_Atom_Update::Update_Phase_Waves(k, PU::Listing_Flag, PU::Summary_Flag);
    Vardex_Restraint_Reports::Write_Restraint_Report(k, PU::Listing_Flag, PU::Summary_Flag, chi2);
    if (PU::Magnetic_Phase(RD::Phase(k)))
      Vardex_Magnetic_Parameters::Write_Magnetic_Parameters(k, PU::Listing_Flag, PU::Summary_Flag, chi2);
    // A phase may contribute to several patterns; its pattern-dependent values are shifted once
    // for each pattern in use with a nonzero Contributes.
    for (int p = 1; p <= npatt; ++p)
      if (RD::Pattern_In_Use(p) && RD::Phase_Pattern(k, p).Contributes != 0)
        Vardex_Phase_Shifts::Apply_Shifts(p, k, PU::Out_Of_Limit_Count_For_Call(), PU::Listing_Flag, PU::Summary_Flag,
                                          PU::Stored_Flags_For_Call());
  }

  for (int p = 1; p <= npatt; ++p) {
    if (!RD::Pattern_In_Use(p)) continue;
    // Integrated sets report their factors in the phase agreement step; only Laue sets keep globals here.
    if (PU::Integrated_Set(p) && RD::Pattern(p).Uni != 10) continue;
    Vardex_Pattern_Globals::Update_Pattern_Globals(p);
    Vardex_Pattern_Globals::Write_Pattern_Globals(p, PU::Listing_Flag, PU::Summary_Flag, cycle);
  }
  if (run.Cry == 0)
    for (int p = 1; p <= npatt; ++p)
      if (RD::Pattern_In_Use(p) && !PU::Integrated_Set(p)) Vardex_Position_Precision::Note_Position_Precision(p);

  Vardex_Restraint_Reports::Write_Linear_Restraint_Report(PU::Listing_Flag, PU::Summary_Flag, chi2);
  if (PU::Listing_Flag && run.Nre != 0 && PU::Out_Of_Limit_Count > 0)
    PU::Report_Out_Of_Limits(PU::Summary_Flag, PU::Out_Of_Limit_Count, run.N_Refined);
  Vardex_Restraint_Reports::Write_Chi2_Lines(PU::Listing_Flag, PU::Summary_Flag, chi2);
  Vardex_Phase_Agreement::Phase_Agreement_Factors(PU::Listing_Flag ? RD::L_True : RD::L_False, cycle);
  // The Fourier-filtered backgrounds take the residual of this cycle.
  if (run.Cry == 0)
    for (int p = 1; p <= run.NPATT; ++p) {
      const RD::Pattern_Record& t = RD::Pattern(p);
      if (run.Refine_Pattern(p) == 0 || t.Nba != 2 || t.Nba_Sign != -1) continue;
      // The window is rounded to whole points before the sum: NPTS 1000 with a window of 50.4
      // passes 4 * (1000 + 50) = 4200.
      FB::Background_Fourier_Filter(p, 4 * (t.NPTS + static_cast<int>(std::lround(t.Fourier_Window))));
    }
}

}  // namespace Vardex_Cycle_Update
