// The end-of-run lists of a Laue set: its observed/calculated listing and the side files beside it.
#include "final/Vardex_Laue_Files.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/Vardex_Laue_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "final/Vardex_Sxtal_Files.hpp"
#include "final/Vardex_Sxtal_Lists.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Laue_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace LD = Vardex_Laue_Data;
namespace LI = Vardex_Laue_Intensities;
namespace SF = Vardex_Sxtal_Files;
using Vardex_Sxtal_Lists::Fourier_Unit;

// Lines go into a staged file that takes its final name at Commit, so a failed write leaves no
// partial file under that name. A failed commit marks the run's output as lost and returns, and
// the caller goes on with its remaining lists.
void write_whole(const std::string& name, const std::vector<std::string>& lines) {
  Vardex_Result_Files::Staged_File f(name, false);
  for (const std::string& l : lines) f.Line(l);
  if (!f.Commit()) FE::Set_Output_Lost();
}
}  // namespace

void Write_Laue_Final_Lists(int pattern, int phase) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  // A Fourier unit that is already open is left alone, because the phases gather their records in
  // one file.
  if (pat.Fou != 0 && !vx::rt::is_open(Fourier_Unit)) {
    FE::Open_Job_Files(7, pattern, phase);
    if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
  }
  const LI::Listing_In in = LI::Laue_Listing_Input(pattern, phase, 1);
  const LI::Listing_Out out = LI::Laue_Obs_Calc(in);

  if (pat.Fou != 0 && vx::rt::is_open(Fourier_Unit))
    for (const std::string& l : out.Fourier) vx::rt::write_line(Fourier_Unit, l);
  const std::string code = FE::Job_Code.trimmed();
  if (!out.Bad.empty()) write_whole(code + "_bad_refl.hkl", out.Bad);
  // Phase 1 puts no number in the suffix: it gets ".prf", while phase 3 gets "3.prf".
  if (!out.Profile.empty())
    write_whole(Vardex_Result_Files::Pattern_File_Name(pattern, (phase >= 2 ? std::to_string(phase) : "") + ".prf"),
                out.Profile);
  // Merging waits for the last phase, when the records of the earlier ones are in. The flush must
  // come first, so that buffered records reach the file before the merge works on the unit.
  if (pat.Fou == 5 && in.Cry != 0 && phase == RD::Phase_Count() && vx::rt::is_open(Fourier_Unit)) {
    vx::rt::flush(Fourier_Unit);
    SF::Merge_Equivalents(Fourier_Unit, 1);
    FE::Close_Output(Fourier_Unit);
  }
  if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && RD::is_true(ph.MAG_MERGE)) {
    const LD::Observation_Range range = LD::Phase_Observations(pattern, phase);
    // An unallocated IREFS counts as zero rows, so its extent is not asked for. With First 11 and
    // Last 30 the call below gets 20 observations.
    const int rows = D::IREFS.allocated() ? D::IREFS.extent(1) : 0;
    if (range.Last >= range.First)
      SF::Merge_Equivalents_Satellites(pattern, phase, range.Last - range.First + 1, rows - range.Last);
  }
  LI::Keep_Laue_Listing(pattern, phase, out);

  std::vector<LD::Laue_Record> records;
  // The smaller count bounds the loop, so it stays within both; records are numbered from 1.
  const int n = std::min(LD::Laue_Obs_Count, LD::Laue_Record_Count());
  for (int i = 1; i <= n; ++i) records.push_back(LD::Laue_Record_Of(i));
  write_whole("correction_file.inf", LI::Correction_Table(records));
}

}  // namespace Vardex_Laue_Files
