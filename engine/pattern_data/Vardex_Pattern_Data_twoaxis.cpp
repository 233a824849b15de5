// The two-axis layouts with standard deviations: the general layout (Ins 5), the N7/V35L triplets (Ins 7) and the
// DMC blocks (Ins 8).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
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
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

using Vardex_Constants::Listing_Unit;

// Free-format values that may run over several lines; a file that ends before them is not of this layout. Each is
// checked at its line, before the layout's floors replace small ones.
std::vector<float> free_values(int pattern, int n, std::string_view what) {
  // The vector's size tells the reader how many values to take, so it must be set before the call.
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  Read_Free_Values(pattern, v, what);
  return v;
}

}  // namespace

// Reads three heading lines, any lines starting with '!', one control line, the range and then the
// counts as one block. The sigma flag on the control line decides where the variances come from: a
// second block of deviations in the file, or the counts themselves scaled by the monitor ratio.
void Read_Two_Axis(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, " -> Heading of input data:");
  vx::rt::write_line(Listing_Unit, "");
  for (int k = 1; k <= 3; ++k) Echo_Line("   -> ", Required_Line().view());

  vx::rt::Text<132> line;
  for (;;) {
    line = vx::rt::adjustl(Required_Line().view());
    // The first line without a leading '!' ends the loop and stays in line, because it is the
    // control line parsed next.
    if (line(1) != '!') break;
    Echo_Line("   -> ", line.view());
  }
  int npts = 0, sigma = 0;
  float tsamp = 0.0f, treg = 0.0f, mon1 = 0.0f, mon2 = 0.0f;
  if (!vx::rt::read_list_from(line.view(), npts, tsamp, treg, sigma, mon1, mon2).ok()) Read_Error_Exit();
  Finite_At_Line(n, "temperature", tsamp);
  Finite_At_Line(n, "temperature", treg);
  Finite_At_Line(n, "monitor", mon1);
  Finite_At_Line(n, "monitor", mon2);
  p.Tsamp = tsamp;
  vx::rt::write(Listing_Unit, "(a,i5,a,2f8.2)", "   -> NPTS: ", npts, " Temperature (Sample & Regul): ", tsamp, treg);
  Read_Range(p);
  vx::rt::write(Listing_Unit, "(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", p.Thmin, p.Step, p.Thmax, mon1,
                mon2);
  // Both checks come before any point is stored; a pattern without points has no variance factor.
  Points_Check(npts);
  Minimum_Points_Check(npts);

  const std::vector<float> counts = free_values(n, npts, "count");
  if (sigma != 0) {
    vx::rt::write_line(Listing_Unit, "   -> Standard deviations of Yi read from file ");
    vx::rt::write_line(Listing_Unit, "");
    // The deviations follow as a separate block of npts values, so all counts must be consumed
    // first.
    const std::vector<float> sd = free_values(n, npts, "deviation");
    float sum = 0.0f;
    for (int i = 1; i <= npts; ++i) {
      const size_t k = static_cast<size_t>(i - 1);
      const float s2 = sd[k] * sd[k];
      // The stored values are the floored ones, and the sum below uses them, so its divisor is at
      // least 1.0e-4. A deviation under about 0.001 counts as not given and gets variance 1. A
      // count of 400 with deviation 10 stores variance 100 and adds 0.25 to the sum.
      D::Y(i, n) = std::max(counts[k], 1.0e-4f);
      D::VAR(i, n) = s2 < 1.0e-6f ? 1.0f : s2;
      sum += D::VAR(i, n) / D::Y(i, n);
      D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    }
    p.Cnorm = sum / static_cast<float>(npts);
  } else {
    // Both monitors must exceed 1 for the ratio to be used; otherwise the factor is 1. With mon1 =
    // 50000 and mon2 = 100000 the factor is 0.5, and a count of 400 gets variance 200.
    if (mon1 > 1.0f && mon2 > 1.0f) {
      p.Cnorm = mon1 / mon2;
      vx::rt::write_line(Listing_Unit, "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      p.Cnorm = 1.0f;
      vx::rt::write_line(Listing_Unit, "   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    vx::rt::write_line(Listing_Unit, "");
    for (int i = 1; i <= npts; ++i) {
      const size_t k = static_cast<size_t>(i - 1);
      D::Y(i, n) = counts[k];
      D::VAR(i, n) = p.Cnorm * counts[k];
      D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    }
  }
  p.NPTS = npts;
  Write_DATT_Record(n);
}

// Takes the point count, temperature and title from one fixed-column line, then reads abscissa,
// count and deviation together for each point. The range is derived from the abscissae read, not
// from a range line.
void Read_N7(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  const vx::rt::Text<132> first = Required_Line();
  int npts = 0;
  float tsamp = 0.0f;
  vx::rt::Text<72> title;
  if (!vx::rt::read_from(first.view(), "(i5,1x,f5.0,1x,a72)", npts, tsamp, title).ok()) Read_Error_Exit();
  p.Tsamp = Finite_At_Line(n, "temperature", tsamp);
  // A step needs two points.
  Points_Check(npts);
  Minimum_Points_Check(npts);

  // The cell number k starts at 1 and serves directly as the point index.
  const Cells_Read r = Read_Cells(npts, 5, 22, false, [&](std::string_view cell, int k) {
    D::TXV(k, n) = Field_Real(n, cell, 1, 7, 2, "abscissa", false);
    D::Y(k, n) = Field_Real(n, cell, 9, 16, 1, "count");
    D::VAR(k, n) = Field_Real(n, cell, 18, 22, 1, "deviation");
  });
  // The point count is settled here, before Thmax and the loop below use it, so that both stop at
  // the last point kept.
  p.NPTS = Short_File_Points(r.got, npts);
  // Each point keeps its own abscissa, so Step is only the spacing of the first two points.
  p.Step_Constant = 0;
  p.Thmin = D::TXV(1, n);
  p.Step = D::TXV(2, n) - D::TXV(1, n);
  p.Thmax = D::TXV(p.NPTS, n);
  float sum = 0.0f;
  for (int i = 1; i <= p.NPTS; ++i) {
    // Half the square of the deviation read is the variance of these instruments' counts.
    D::VAR(i, n) = 0.5f * (D::VAR(i, n) * D::VAR(i, n));
    // The floor of 0.001 protects the division only; the stored count is unchanged. A deviation of
    // 20 on a count of 200 gives variance 200 and a ratio of 1.
    sum += D::VAR(i, n) / std::max(D::Y(i, n), 0.001f);
  }
  p.Cnorm = sum / static_cast<float>(p.NPTS);
  Write_DATT_Record(n);
}

// Works out the point count from the range line, then reads all counts followed by all deviations.
// Both blocks go to local vectors first, and only points having both values are stored in the
// pattern.
void Read_DMC(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, " -> Heading of input data:");
  vx::rt::write_line(Listing_Unit, "");
  const vx::rt::Text<132> first = Required_Line();
  Tsamp_Search(first.view(), n);
  const vx::rt::Text<132> second = Required_Line();
  Echo_Line("   -> ", first.view());
  Echo_Line("   -> ", second.view());
  vx::rt::write_line(Listing_Unit, "");
  Read_Range(p);
  const int npts = Points_Of_Range(p.Thmin, p.Step, p.Thmax, 1.005f);
  Points_Check(npts);
  if (npts < 20) Read_Error_Exit();

  std::vector<float> counts(static_cast<size_t>(npts), 0.0f);
  // Builds the cell handler for either block. The handler holds a reference to the vector, which
  // must outlive the read, and turns the 1-based k into a 0-based index.
  auto cell_into = [n](std::vector<float>& v, std::string_view what) {
    return [n, &v, what](std::string_view cell, int k) {
      v[static_cast<size_t>(k - 1)] = Field_Real(n, cell, 1, 8, 0, what);
    };
  };
  const Cells_Read c = Read_Cells(npts, 10, 8, false, cell_into(counts, "count"));
  // A file that ends inside the counts has no deviations: no point is complete.
  std::vector<float> sd(static_cast<size_t>(npts), 0.0f);
  Cells_Read s;
  if (c.end == Cells_End::Complete) s = Read_Cells(npts, 10, 8, false, cell_into(sd, "deviation"));
  // The deviations read, not the counts, set the number of points, since they come last in the
  // file.
  p.NPTS = Short_File_Points(s.got, npts);
  float sum = 0.0f;
  for (int i = 1; i <= p.NPTS; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    D::IWW(i, n) = 1;
    D::Y(i, n) = counts[k];
    D::VAR(i, n) = sd[k] * sd[k];
    sum += D::VAR(i, n) / std::max(D::Y(i, n), 0.001f);
  }
  p.Cnorm = sum / static_cast<float>(p.NPTS);
  // Only a shortened pattern has its end moved back to its last point; a full one keeps the Thmax
  // of the range line.
  if (p.NPTS < npts) p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
  Write_DATT_Record(n);
}

}  // namespace Vardex_Pattern_Data::detail
