// Run set-up: the run's output files and run-parameter log, the refinement controls, background freezing in
// excluded regions, user scattering factors, and the radiation index of each pattern.
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Setup::detail {

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace RZ = Vardex_Resolution_File;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Symmetry_Unit;

namespace {

void open_or_stop(int code) {
  FE::Open_Job_Files(code, 1, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message, 1);
}

// The block of integer control codes appended to the run-parameter log; every block starts with TITL.
void write_run_parameter_records() {
  const RD::Run_Record& run = RD::Run;
  const int np = run.NPATT;
  auto rec = [](const std::string& s) { vx::rt::write(Rpa_Unit, "(a)", s); };
  rec("TITL " + Title_Text());
  rec("FILES => PCR-file : " + FE::Job_Code.trimmed());
  // The prefix and twenty names fill the first record; every further record holds twenty-one names.
  std::string line = "FILES => DAT-files: ";
  int room = 20;
  for (int p = 1; p <= np; ++p) {
    if (room == 0) {
      rec(line);
      line.clear();
      room = 21;
    }
    line += FE::Data_File_Name(p).view();
    --room;
  }
  rec(line);
  rec("DATE & TIME " + std::string(FE::Date_Text.view()));
  rec("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  rec(vx::rt::sformat("(a,5(i5,3x))", "GLB1 ", run.Nph, run.Dum, run.Ias, run.Nre, run.Cry));
  rec("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,6(i5,3x))", "GLB1 ", t.Job, t.Npr, std::abs(t.Nba), t.Nex, t.Nsc, t.Nor));
  }
  rec("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,6(i5,3x))", "GLB2 ", t.Iwg, t.Ilo, t.Res, t.Ste, t.Uni, t.Cor));
  }
  rec("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,10(i4,2x))", "OUT1 ", t.Ipr, t.Ppl, t.Ioc, run.Mat, run.Pcr, t.Ls1, t.Ls2, t.Ls3,
                        run.NLI, t.Prf));
  }
  rec("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,7(i4,2x))", "OUT2 ", t.Ins, run.Rpa, run.Sym, t.Hkl, t.Fou, run.Sho, t.Ana));
  }
  rec("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  rec(vx::rt::sformat("(a,6(i4,2x))", "OUT1 ", run.Mat, run.Pcr, run.NLI, run.Rpa, run.Sym, run.Sho));
  rec("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,10(i4,2x))", "OUT2 ", t.Ipr, t.Ppl, t.Ioc, t.Ls1, t.Ls2, t.Ls3));
  }
  rec("REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int p = 1; p <= np; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    rec(vx::rt::sformat("(a,10(i4,2x))", "OUT3 ", t.Prf, t.Ins, t.Hkl, t.Fou, t.Ana));
  }
}

// Points whose heights the reader took from the control file (the interpolated background kinds).
bool has_background_points(const RD::Pattern_Record& p) {
  return (p.Nba >= 2 && p.Nba_Sign == 1) || (p.Nba >= 6 && p.Nba_Sign == -1);
}

// A refined background height inside an excluded region has no data to follow: its code is cleared.
void freeze_excluded_background(RD::Pattern_Record& p) {
  if (p.Nex <= 0 || !RD::is_true(p.Background_Refined) || !has_background_points(p)) return;
  for (int r = 1; r <= p.Nex; ++r)
    for (int k = 1; k <= p.Nba; ++k)
      if (p.Excl_Low(r) <= p.Back_Pos(k) && p.Back_Pos(k) <= p.Excl_High(r)) {
        p.Glb_Code(RD::glb::Back(k)) = 0.0f;
        Report_Frozen_Background(p.Glb(RD::glb::Back(k)), p.Back_Pos(k));
      }
}

void user_scattering_factors(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  const int n = std::abs(p.Nsc) < RD::N_SCAT ? std::abs(p.Nsc) : RD::N_SCAT;
  const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
  int kinds = 0;
  for (int k = 1; k <= n; ++k) {
    RD::Scattering_Entry& s = p.Scat(k);
    kinds += s.Kind;
    if (neutron && s.Kind == 0) continue;
    if (s.Kind == 0) ORVL_Text_Tools::Lower_Case_In_Place(s.Symbol);
    else if (s.Kind == 2) Vardex_Scattering_Data::Report_Missing_Coefficients(k, pattern, p.Scat);
  }
  const bool factors = p.Job == 0 || p.Job == 2 || kinds != 0 || std::abs(p.Job) == 4;
  // Electrons see no anomalous terms: the Mott-Bethe factor is built from the X-ray coefficients alone.
  if (p.Nsc > 0 && std::abs(p.Job) == 4)
    for (int k = 1; k <= n; ++k) p.Scat(k).Value1 = p.Scat(k).Value2 = 0.0f;
  Report_Scattering_Factors(pattern, factors);
  // Scattering lengths carry no form-factor coefficients. Tabulated factors (Nsc < 0) keep their tables.
  if (!factors && p.Nsc > 0)
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= 9; ++i) p.Scat(k).Table(i) = 0.0f;
}

}  // namespace

void Global_Options_And_Controls() {
  RD::Run_Record& run = RD::Run;
  Report_Linear_Restraints();
  if (run.Cry == -4 || std::abs(run.Cry) > 4)
    FE::Stop_Not_Available("Cry " + std::to_string(run.Cry) + " (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)");

  // Output files of the run; the run-parameter file grows by one block per run of the job.
  if (run.Sym > 0) open_or_stop(3);
  if (run.Rpa > 0) open_or_stop(4);
  Report_Input_Output_Header();
  if (run.Sym == 1) vx::rt::write(Symmetry_Unit, "(1x,a)", Title_Text());
  if (run.Rpa > 0) write_run_parameter_records();
  Report_Output_Options();

  if (run.Cry == 0)
    for (int p = 1; p <= run.NPATT; ++p) {
      RD::Pattern_Record& t = RD::Pattern(p);
      if (Integrated_Pattern(p)) continue;
      Report_Data_Format(p);
      // A merged list needs more than one phase; the run-parameter block above keeps the value as given.
      if (run.Nph == 1) t.Ls3 = 0;
      Report_Listing_Options(p);
      Report_Radiation_And_Absorption(p);
    }

  // Patterns that are calculated, or a global search, are a single pass.
  for (int p = 1; p <= run.NPATT; ++p) {
    const int job = std::abs(RD::Pattern(p).Job);
    if (!(job == 0 || job == 1 || job == 4)) run.NCY = 1;
  }
  if (run.Cry >= 2) run.NCY = 1;
  Report_Refinement_Controls();
  for (int p = 1; p <= run.NPATT; ++p) Report_Low_Angle_Scale(p);

  if (run.Cry == 0)
    for (int p = 1; p <= run.NPATT; ++p) {
      if (Integrated_Pattern(p)) continue;
      Report_Background_Points(p);
      freeze_excluded_background(RD::Pattern(p));
      Report_Excluded_Regions(p);
    }

  for (int p = 1; p <= run.NPATT; ++p)
    if (RD::Pattern(p).Nsc != 0) user_scattering_factors(p);

  for (int p = 1; p <= run.NPATT; ++p)
    if (RD::Pattern(p).Res != 0) RZ::Write_Resolution_Report(p);
  Report_Refined_Count();
}

void Radiation_Index(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  p.Radiation_Index = 0;
  if (!(p.Job == 0 || p.Job == 2 || std::abs(p.Job) == 4)) return;
  p.Radiation_Index = Anode_Column(p.Lambda1);
}

int Anode_Column(float wavelength) {
  // Cr, Fe, Cu, Mo K-alpha: the first one shorter than the wavelength plus a margin.
  static const float anode[4] = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
  const float w = wavelength + 0.1f;
  for (int k = 1; k <= 4; ++k)
    if (anode[k - 1] < w) return k;
  return 5;
}

}  // namespace Vardex_Setup::detail
