/*
 * Draws a Poisson count for each point of the calculated pattern, hands the counts to the profile
 * module and then writes a .sim file. The file's rows come from D::Y as it stands after that
 * hand-over, not from the local list of counts, so the order of the two steps matters.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
}  // namespace

bool Write_Simulated_Pattern(int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  // A zero seed leaves the clock's seeding in force: every run draws other noise.
  FE::Set_Random_Seed(vx::rt::FVec<int, 8>{});
  const int npts = std::clamp(pat.NPTS, 0, D::MaxPOINT);
  std::vector<float> counts;
  counts.reserve(static_cast<std::size_t>(npts));
  for (int i = 1; i <= npts; ++i) {
    int c = 0;
    ORVL_Random_Deviates::poisson_deviate(D::Y(i, n), c);
    counts.push_back(static_cast<float>(c));
  }
  PC::Keep_Simulated_Counts(n, counts);

  Staged_File f(Pattern_File_Name(n, ".sim"), false);
  const std::string title(RD::Run.Title.view());
  // A leading COMM is dropped from the title.
  const std::string shown = vx::rt::trim(title.rfind("COMM", 0) == 0 ? title.substr(4) : title);
  f.Line(vx::rt::sformat("(3F16.6,2X,A)", pat.Thmin, pat.Step, pat.Thmax, shown));
  std::vector<int> row;
  for (int i = 1; i <= npts; ++i) {
    row.push_back(vx::rt::nint(D::Y(i, n)));
    // Eight values fill a line and the last point flushes a shorter one: 20 points give lines of
    // 8, 8 and 4.
    if (row.size() == 8 || i == npts) {
      f.Line(vx::rt::sformat("(8I10)", row));
      row.clear();
    }
  }
  return f.Commit();
}

}  // namespace Vardex_Result_Files
