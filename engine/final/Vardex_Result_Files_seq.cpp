#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Phase_Shifts.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace BF = Vardex_Bragg_Factors;
constexpr int Pairs_Per_Line = 25;
}  // namespace

bool Write_Sequential_Results(const BF::Phase_Values& wf, const BF::Phase_Values& swf) {
  const RD::Run_Record& run = RD::Run;
  if (run.Rpa > -2) return true;
  const bool sequential = run.Sequential_Flag == 1;
  // A sequential run refines one control file against many data files: its first file starts the record list
  // and every later one adds to it, since the rewritten control file carries Rpa -2 (whatever number the
  // series' counter starts from).
  const bool fresh = run.Rpa == -5 || run.Rpa == -3;
  Staged_File f(vx::rt::trim(FE::Job_Code.view()) + ".seq", !fresh);
  const int npatt = RD::Pattern_Count(), nph = std::clamp(RD::Phase_Count(), 0, D::NPHT);
  const int npar = std::clamp(run.N_Refined, 0, std::min({D::VALX.ubound(), D::SVALX.ubound(), D::NAMPAR.ubound()}));
  f.Line(std::string("NEW_REFINEMENT       ").append(FE::Data_File_Name(1).trimmed()));
  f.Line(vx::rt::sformat("(A,I5)", "NUMPAR ", run.N_Refined));
  f.Line(vx::rt::sformat("(A,I5)", "N_PATT ", npatt));
  f.Line(vx::rt::sformat("(A,I5)", "NPHASE ", nph));
  std::string line = vx::rt::sformat("(A,I5)", "PARVAL ", sequential ? run.File_Counter : 0) + "  ";
  for (int n = 1; n <= npatt; ++n) {
    line += vx::rt::sformat("(F10.4,I9)", RD::Pattern(n).Tsamp, RD::Pattern(n).Numor);
    if (n % Pairs_Per_Line == 0 && n < npatt) {
      f.Line(line);
      line.clear();
    }
  }
  f.Line(line);
  f.Line(vx::rt::sformat("(A,G17.6)", "GLOBAL_CHI_2 ", Vardex_Refinement_Cycles::Chi2_Current));
  for (int p = 1; p <= nph; ++p) {
    f.Line(vx::rt::sformat("(I6,A,2G18.8)", p, "         R_Bragg(%):", BF::RBragg(p, 1), BF::RF(p, 1)));
    const float var = Vardex_Phase_Shifts::Cell_Volume_Variances(p, 1)(1);
    f.Line(vx::rt::sformat("(I6,A,2G18.8)", p, "   Unit_Cell_Volume:", RD::Phase_Cell_Volume(p, 1),
                           std::sqrt(std::max(var, 0.0f))));
    f.Line(vx::rt::sformat("(I6,A,2G18.8)", p, "    Weight_Fraction:", wf(p), swf(p)));
  }
  for (int i = 1; i <= npar; ++i) {
    float v = D::VALX(i), s = D::SVALX(i);
    // A value lost in its deviation is shown as zero within its own size.
    if (s > 2.0f * std::abs(v)) {
      s = std::abs(v);
      v = 0.0f;
    }
    f.Line(vx::rt::sformat("(I6,A,2G18.8)", i, D::NAMPAR(i).view(), v, s));
  }
  return f.Commit();
}

}  // namespace Vardex_Result_Files
