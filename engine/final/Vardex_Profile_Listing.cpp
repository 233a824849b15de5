/*
 * Prints a pattern's points to Listing_Unit as a table read down the columns, not across. Full
 * pages of 60 lines by 4 columns are written first, then a last page for the remainder, whose
 * columns can end at different lines. Both kinds of page use the same lambda, which turns a page
 * start, a line and a column count into text.
 */
#include "final/Vardex_Profile_Listing.hpp"

#include <algorithm>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_Listing {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
using Vardex_Constants::Listing_Unit;
constexpr int Lines_Per_Page = 60;
constexpr int Columns = 4;
}  // namespace

void Write_Profile_Listing(int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1), D::VAR.extent(1)}));
  const char* h = pat.Uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                  : pat.Uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                 : "2THETA   YOBS    YCALC VARIANCE ";
  const std::string head = std::string("1 ").append(h).append(h).append(h).append(h);
  const char* group = pat.Uni == 1 || pat.Uni == 2 ? "(1X,F7.0,3F8.0)" : "(1X,F7.3,3F8.0)";
  auto groups = [&](int start, int line, int count) {
    std::string text;
    for (int m = 1; m <= count; ++m) {
      const int i = start + (m - 1) * Lines_Per_Page + line;
      text += vx::rt::sformat(group, D::TXV(i, n), D::Y(i, n), D::YC(i, n), D::VAR(i, n));
    }
    return text;
  };
  const int page = Lines_Per_Page * Columns;
  const int full = npts / page;
  if (full == 0) {
    // The statement of the full pages stops at its first value: the head and a line of one blank.
    vx::rt::write_line(Listing_Unit, head);
    vx::rt::write_line(Listing_Unit, " ");
  }
  for (int p = 0; p < full; ++p) {
    vx::rt::write_line(Listing_Unit, head);
    for (int l = 1; l <= Lines_Per_Page; ++l) vx::rt::write_line(Listing_Unit, groups(p * page, l, Columns));
    vx::rt::write_line(Listing_Unit, "");
  }
  const int rest = npts - full * page;
  if (rest == 0) return;
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, head);
  const int c = rest / Lines_Per_Page, e = rest - Lines_Per_Page * c;
  for (int l = 1; l <= Lines_Per_Page; ++l) vx::rt::write_line(Listing_Unit, groups(full * page, l, l <= e ? c + 1 : c));
}

}  // namespace Vardex_Profile_Listing
