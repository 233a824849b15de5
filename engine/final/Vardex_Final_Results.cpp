#include "final/Vardex_Final_Results.hpp"
#include "final/Vardex_Sxtal_Lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "cycle/Vardex_Phase_Agreement.hpp"
#include "constants/Vardex_Constants.hpp"
#include "final/Vardex_Laue_Files.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Anomalous_Files.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "final/Vardex_Magnetic_Files.hpp"
#include "final/Vardex_Memory_Report.hpp"
#include "final/Vardex_Parameter_Report.hpp"
#include "final/Vardex_Profile_File.hpp"
#include "final/Vardex_Profile_Listing.hpp"
#include "final/Vardex_Direction_Files.hpp"
#include "final/Vardex_Microstructure_File.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Reflection_Listing.hpp"
#include "final/Vardex_Refinement_Analysis.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "final/Vardex_Sxtal_Files.hpp"
#include "final/Vardex_Spin_Density.hpp"
#include "final/Vardex_Sxtal_Simulation_List.hpp"
#include "final/Vardex_Tof_Template.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

struct Vardex_Final_Results::Final_Access {
  static constexpr Final_Variables& Values = Final_Store::Values;
};

namespace Vardex_Final_Results {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace BF = Vardex_Bragg_Factors;
namespace PC = Vardex_Profile_Calculation;
namespace RC = Vardex_Refinement_Cycles;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::PCR_Unit;
using Vardex_Sxtal_Lists::Fourier_Unit;


bool inactive(int p) { return RD::is_true(RD::Phase(p).Excluded); }

// The job refines observed data unless one included pattern is a pattern calculation.
bool refinement_only() {
  for (int n = 1; n <= RD::Pattern_Count(); ++n) {
    const int job = RD::Pattern(n).Job;
    if (RD::Pattern_In_Use(n) && std::abs(job) >= 2 && job != 4) return false;
  }
  return true;
}

// The control file, as .new when the refinement made the fit clearly worse.
void write_control_file() {
  const RD::Run_Record& run = RD::Run;
  // The phase banners of the file carry the Bragg R-factors of the last cycle.
  for (int n = 1; n <= D::NPATT; ++n)
    for (int f = 1; f <= D::NPHT; ++f)
      Vardex_Control_Writer::Set_R_Bragg(f, n, Vardex_Phase_Agreement::Phase_Bragg_R(n, f));
  if (run.Pcr != 0) {
    const float initial = RC::Chi2_Initial, final_chi2 = RC::Chi2_Current;
    // A value that is not a number counts as worse; a run without a Chi2 (no cycle, or a perfect fit from a
    // perfect start) made nothing worse.
    const bool worse = !(final_chi2 <= 0.0f || 1.2f * initial > final_chi2);
    const bool sequential = run.Sequential_Flag == 1;
    if (std::abs(run.Cry) < 2 && refinement_only() && run.Pcr != 2 && !sequential && worse) {
      if (!Vardex_Control_Writer::Write_Control_File(2)) FE::Fatal_Stop(FE::Error_Message, 1);
      FE::Write_Line(" W A R N I N G! ");
      FE::Write_Line(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
      FE::Write_Line(" Current parameters are saved in a file of extension NEW ");
    } else if (!Vardex_Control_Writer::Write_Control_File()) {
      FE::Fatal_Stop(FE::Error_Message, 1);
    }
  }
  vx::rt::close(PCR_Unit);
}

}  // namespace

void Set_Save_Calc(bool save) { Final_Access::Values.Save_Calc = save; }

void Write_Final_Results(int nph) {
  (void)nph;  // the work tables have the fixed phase capacity
  const RD::Run_Record& run = RD::Run;
  BF::Clear_Result_Tables();

  // Cell masses for the weight fractions.
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    const int jbt = RD::Phase(p).Jbt;
    if (jbt == 0 || std::abs(jbt) == 4 || std::abs(jbt) == 6 || std::abs(jbt) == 10) Vardex_Setup::Renew_Cell_Mass(p);
  }

  write_control_file();
  // The symmetry-mode phases take their final positions first (the control file keeps the parent ones), so that
  // every later model file shows the distorted structure.
  for (int p = 1; p <= RD::Phase_Count(); ++p)
    if (std::abs(RD::Phase(p).Jbt) == 6 && !Vardex_Model_Files::Write_Mode_Structures(p)) FE::Set_Output_Lost();
  // The scene files of the structure viewer, and the drawing-program files of the phases that ask for them.
  for (int p = 1; p <= RD::Phase_Count(); ++p)
    if (!Vardex_Model_Files::Write_Svz_Domains(p)) FE::Set_Output_Lost();
  if (!Vardex_Model_Files::Write_Svz_Files(true)) FE::Set_Output_Lost();
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    const int jvi = RD::Phase(p).Jvi;
    if ((jvi == 1 || jvi == 2) && !Vardex_Model_Files::Write_Sch_File(p)) FE::Set_Output_Lost();
    const int jdi = RD::Phase(p).Jdi;
    if (jdi != 0 && !Vardex_Model_Files::Write_Magnetic_Structure_File(p)) FE::Set_Output_Lost();
    if ((jdi == 3 || jdi == 4) && !Vardex_Model_Files::Write_Qvl_File(p)) FE::Set_Output_Lost();
  }

  if (run.N_Refined >= 2 && run.Mat != 0) Vardex_Parameter_Report::Write_Matrix_And_Correlations(Listing_Unit);

  // The anomalous differences first, while YC holds the Bragg intensity alone: every resonant pattern against the
  // last non-resonant one.
  int reference = 0;
  for (int n = 1; n <= RD::Pattern_Count(); ++n)
    if (RD::Pattern_In_Use(n) && RD::Pattern(n).Anm == -1) reference = n;
  for (int n = 1; n <= RD::Pattern_Count() && reference != 0; ++n) {
    if (!RD::Pattern_In_Use(n)) continue;
    if (RD::Pattern(n).Anm == 1) {
      if (!Vardex_Anomalous_Files::Write_Anomalous_Pgf(n, reference)) FE::Set_Output_Lost();
      FE::Write_Line(" Calculating Anomalous_Difference_Patterns ");
    } else if (RD::Pattern(n).Anm == 2) {
      if (!Vardex_Anomalous_Files::Write_Simulated_Anomalous(n, reference)) FE::Set_Output_Lost();
      FE::Write_Line(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }

  // From here on YC holds the total calculated intensity, background included.
  vx::rt::FVec<float, D::NPATT> ymin{}, ymax{};
  for (int n = 1; n <= RD::Pattern_Count(); ++n) {
    if (!RD::Pattern_In_Use(n)) continue;
    const RD::Pattern_Record& pat = RD::Pattern(n);
    ymax(n) = 0.0f;
    ymin(n) = 1.0e20f;
    const bool calculation = std::abs(pat.Job) >= 2 && pat.Job != 4;
    // A later run reads the .bac file back (a background file, or the Fourier filter starting again).
    if (!Vardex_Result_Files::Write_Point_File(n)) FE::Set_Output_Lost();
    if (pat.Ipr == -1 && run.Cry == 0 && !Vardex_Result_Files::Write_Profile_Points_File(n)) FE::Set_Output_Lost();
    for (int i = 1; i <= pat.NPTS; ++i) {
      const float b = PC::Background_Value(i, n);
      const float t = b + D::YC(i, n);
      ymin(n) = std::min(ymin(n), b);
      ymax(n) = std::max({ymax(n), t, D::Y(i, n)});
    }
    PC::Add_Background_To_Calculated_Profile(n, calculation);
  }

  // The weight fractions of the last pattern go to the sequential-results file.
  BF::Phase_Values wf{}, swf{};
  Vardex_Tof_Template::Template tof_template;
  std::vector<Vardex_Powder_Cif::Powder_Pattern> cif_blocks;
  const bool cif = Vardex_Cif_Files::Wants_Cif_Files();
  for (int n = 1; n <= RD::Pattern_Count(); ++n) {
    if (!RD::Pattern_In_Use(n)) continue;
    const RD::Pattern_Record& pat = RD::Pattern(n);
    int ref_base = 0;
    for (int p = 1; p <= RD::Phase_Count(); ++p)
      if (!inactive(p)) ref_base += RD::Phase_Pattern(p, n).N_Refl;
    BF::Weight_Fractions(n, wf, swf);
    Vardex_Result_Files::Pattern_Files files(n);
    tof_template.Begin_Bank(n);
    const bool profile_cif = cif && run.Cry == 0 && pat.Int == 0;
    if (profile_cif) cif_blocks.push_back(Vardex_Cif_Files::Powder_Block_Of(n));
    for (int p = 1; p <= RD::Phase_Count(); ++p) {
      if (inactive(p) || !RD::Phase_In_Pattern(p, n)) continue;
      Vardex_Reflection_Listing::Write_Phase_Banner(n, p);
      const bool simulated = run.Cry == 4;
      if (!simulated && std::abs(RD::Phase_Pattern(p, n).Irf) == 4 && pat.Uni == 10) {
        Vardex_Laue_Files::Write_Laue_Final_Lists(n, p);
        continue;
      }
      // A single-crystal set has its own lists in place of the reflection loop, with its Fourier lines; a simulated
      // set is listed the same way and written as an .int file, in place of the phase's reflection files.
      if (simulated || (std::abs(RD::Phase_Pattern(p, n).Irf) == 4 && pat.Uni != 10)) {
        if (pat.Fou != 0 && !vx::rt::is_open(Fourier_Unit)) {
          FE::Open_Job_Files(7, n, p);
          if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
        }
        if (simulated) Vardex_Sxtal_Simulation_List::Write_Simulated_Set(n, p);
        else Vardex_Sxtal_Lists::Run_Sxtal_Obs_Calc(n, p, 1, 1);
        continue;
      }
      files.Begin_Phase(p);
      Vardex_Reflection_Listing::Phase_Listing listing(n, p);
      // The micro-structure file follows the listing: one line for each reflection it lists in the layout with
      // the Gaussian and Lorentzian widths.
      const bool mic = Vardex_Microstructure_File::Writes_File(n, p);
      const int npr = RD::Phase_Pattern(p, n).Npr;
      const bool mic_lines = mic && (npr == 7 || npr == 9 || npr == 10 || npr == 13);
      Vardex_Microstructure_File::Sums mic_sums;
      if (mic) Vardex_Microstructure_File::Open(n, p, mic_sums);
      // A profile-matching phase that asks for its clusters keeps one observed value per main reflection.
      const bool clusters = std::abs(RD::Phase(p).Jbt) == 2 &&
                            (std::abs(RD::Phase(p).Jvi) == 11 || std::abs(RD::Phase(p).Jvi) == 12);
      int kept = 0;
      BF::Phase_Intensities(n, p, [&](const BF::Reflection_Values& r) {
        if (clusters && r.Code == 1) ++kept;
        files.Reflection(r);
        const int listed = listing.Listed();
        listing.Reflection(r);
        tof_template.Reflection(n, p, r);
        if (mic_lines && listing.Listed() > listed) {
          Vardex_Microstructure_File::Write_Line(n, r.Index, r.Icalc, r.Iobs, mic_sums);
          Vardex_Microstructure_File::Count(mic_sums);
        }
        if (profile_cif) Vardex_Cif_Files::Add_Powder_Reflection(cif_blocks.back(), r, n);
      });
      if (mic) {
        Vardex_Microstructure_File::Close(n, p, mic_sums);
        // The direction files follow the micro-structure file of a phase that asks for them (Jvi +-5).
        if (std::abs(RD::Phase(p).Jvi) == 5) {
          if (mic_sums.N_Size > 0) Vardex_Direction_Files::Write_Size_File(p, n);
          if (mic_sums.N_Strain > 0) Vardex_Direction_Files::Write_Strain_File(p, n);
        }
      }
      files.End_Phase();
      if (clusters) {
        std::vector<Vardex_Sxtal_Files::Cluster_Rank> ranks;
        for (int k = 1; k <= std::min(kept, D::FOBS.extent(1)); ++k)
          ranks.push_back({static_cast<int>(D::FHASEN(k, n)), D::FOBS(k, n), D::SIGM(k, n)});
        Vardex_Sxtal_Files::Write_Cdr_Template(p, n, ranks);
      }
      if (Vardex_Magnetic_Files::Writes_Magnetic_Files(n, p))
        Vardex_Magnetic_Files::Write_Mstf_File(n, ref_base, p);
    }
    tof_template.End_Bank();
    if (vx::rt::is_open(Fourier_Unit)) FE::Close_Output(Fourier_Unit);
    if (!files.Finish()) FE::Set_Output_Lost();
    // Phase 1's model for the programs that read the pattern's Fourier-reflection file.
    const int fou = std::abs(pat.Fou);
    if (fou == 2 && !Vardex_Model_Files::Write_Shelx_Ins(n)) FE::Set_Output_Lost();
    if (fou >= 3 && fou != 7 && !Vardex_Model_Files::Write_Fourier_Template(n)) FE::Set_Output_Lost();
    if (fou == 7) {
      const bool spf = Vardex_Model_Files::Write_Superflip_Input(n);
      if (!Vardex_Model_Files::Write_Edma_Input(n) || !spf) FE::Set_Output_Lost();
    }
    if (run.Cry == 0 && pat.Int == 0) BF::Write_Bragg_Table(n, wf, swf);
    // Only a pattern calculation is randomised into a .sim file: an electron pattern holds observed data, and
    // there Dum keeps its refinement meaning.
    const bool calculation = std::abs(pat.Job) == 2 || std::abs(pat.Job) == 3;
    if (calculation && run.Dum != 0 && !Vardex_Result_Files::Write_Simulated_Pattern(n)) FE::Set_Output_Lost();
    // The spin density of every phase refined against flipping ratios of the first pattern.
    for (int p = 1; p <= RD::Phase_Count() && n == 1 && pat.Fou == 4; ++p) {
      if (Vardex_Sxtal_Data::Set_Header(p, 1).Itypdata != 2) continue;
      FE::Write_Line(" => Generating binary file with calculated spin density ...");
      if (!Vardex_Spin_Density::Write_Spin_Density_Grid(n, p, RD::Atom_Offset(p), RD::Phase(p).Nat))
        FE::Set_Output_Lost();
    }
    if (run.Cry != 0) break;
    if (Save_Calc && run.Sequential_Flag == 1 && !Vardex_Result_Files::Write_Calc_File(n, ymax(n))) FE::Set_Output_Lost();
    if (pat.Prf >= 4 && pat.Prf <= 7 && pat.Int == 0) {
      // Ins -11: the plot on the raw counting scale, its range taken on that scale too.
      Vardex_Profile_File::Profile_Columns raw;
      const Vardex_Profile_File::Profile_Columns* cols = Vardex_Profile_File::Raw_Scale_Columns(n, raw);
      float lo = ymin(n), hi = ymax(n);
      if (cols != nullptr) {
        lo = 1.0e20f;
        hi = 0.0f;
        for (size_t i = 0; i < cols->Y.size(); ++i) {
          lo = std::min(lo, PC::Background_Value(static_cast<int>(i) + 1, n) * cols->Scale[i]);
          hi = std::max({hi, cols->YC[i], cols->Y[i]});
        }
      }
      const bool ok = pat.Prf == 7 ? Vardex_Result_Files::Write_Grace_File(n, ref_base, hi, cols)
                                   : Vardex_Result_Files::Write_Pl_Files(n, ref_base, lo, hi, cols);
      if (!ok) FE::Set_Output_Lost();
    } else if (pat.Prf != 0 && pat.Int == 0) {
      Vardex_Profile_File::Write_Profile_File(n, ref_base, ymin(n), ymax(n));
    }
    if (pat.Ipr == 1) Vardex_Profile_Listing::Write_Profile_Listing(n);
  }

  if (run.Cry == 0 && run.N_Refined != 0)
    for (int n = 1; n <= RD::Pattern_Count(); ++n) {
      const RD::Pattern_Record& pat = RD::Pattern(n);
      if (RD::Pattern_In_Use(n) && pat.Int == 0 && std::abs(pat.Job) < 2 && pat.Ana != 0)
        Vardex_Refinement_Analysis::Write_Refinement_Analysis(n);
    }

  if (!tof_template.Write()) FE::Set_Output_Lost();

  Vardex_Parameter_Report::Write_Symbolic_Names(Listing_Unit);

  // Each phase's part of the profile, on top of the background the fit used from Ipr 3 on.
  for (int n = 1; n <= RD::Pattern_Count(); ++n) {
    if (!RD::Pattern_In_Use(n) || RD::Pattern(n).Ipr < 2) continue;
    for (int p = 1; p <= RD::Phase_Count(); ++p) {
      if (inactive(p) || !RD::Phase_In_Pattern(p, n)) continue;
      const bool magnetic = std::abs(RD::Phase(p).Jbt) == 10 && RD::Phase(p).Isy == 2;
      if (!Vardex_Result_Files::Write_Phase_Contribution_File(n, p, magnetic)) FE::Set_Output_Lost();
    }
  }

  // The stored background is the one the fit used.
  for (int n = 1; n <= RD::Pattern_Count(); ++n) PC::Keep_Fitted_Background(n);

  if (cif && !Vardex_Cif_Files::Write_Run_Cif_Files(cif_blocks)) FE::Set_Output_Lost();

  if (run.Rpa <= -2 && !Vardex_Result_Files::Write_Sequential_Results(wf, swf)) FE::Set_Output_Lost();

  if (run.Rpa >= 1) vx::rt::write(BF::Rpa_Unit, "(a)", std::string(80, '-'));
  FE::Close_Output(BF::Rpa_Unit);
  FE::Close_Output(29);
  Vardex_Memory_Report::Write_Memory_Report(Listing_Unit);
}

}  // namespace Vardex_Final_Results
