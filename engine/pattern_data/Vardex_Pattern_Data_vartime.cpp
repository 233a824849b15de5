// Counts taken with a counting time of their own at every point (Ins 11 and -11), normalised to the mean time.
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_fixed_internal.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"

namespace Vardex_Pattern_Data::detail {

namespace D = Vardex_Dimensions::Input_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

void Read_Variable_Time(int n) {
  using Vardex_Constants::Listing_Unit;
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, " -> Heading of input data:");
  vx::rt::write_line(Listing_Unit, "");
  const vx::rt::Text<132> first = Required_Line();
  Tsamp_Search(first.view(), n);
  Echo_Line("   -> ", first.view());
  for (int k = 2; k <= 4; ++k) Echo_Line("   -> ", Required_Line().view());

  Read_Range(p);
  const int npts = Points_Of_Range(p.Thmin, p.Step, p.Thmax, 1.5f);
  vx::rt::write(Listing_Unit, "(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", p.Thmin, p.Step, p.Thmax, npts);
  // Both checks come before any point is stored; without points there is no mean time.
  Points_Check(npts);
  Minimum_Points_Check(npts);

  // The times are kept here while the pattern is read.
  std::vector<float> times(static_cast<size_t>(npts), 0.0f);
  const Cells_Read r = Read_Cells(npts, 5, 16, true, [&](std::string_view cell, int k) {
    times[static_cast<size_t>(k - 1)] = Field_Real(n, cell, 1, 6, 0, "counting time", false);
    D::Y(k, n) = Field_Real(n, cell, 7, 16, 0, "count");
  });
  if (r.end != Cells_End::Complete) Read_Error_Exit();

  float total = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float t = times[static_cast<size_t>(i - 1)];
    if (t < 1.0e-6f) FE::Fatal_Stop(" Zero time in *.DAT ", 1);
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    total += t;
  }
  const float mean = total / static_cast<float>(npts);
  for (int i = 1; i <= npts; ++i) {
    // The normalised count is its own variance.
    D::Y(i, n) = D::Y(i, n) * mean / times[static_cast<size_t>(i - 1)];
    D::VAR(i, n) = D::Y(i, n);
  }
  p.NPTS = npts;
  vx::rt::write(Listing_Unit, "(a,a,f10.4)", " => Variable time data collection,", " Normalizing Time: ", mean);
}

}  // namespace Vardex_Pattern_Data::detail
