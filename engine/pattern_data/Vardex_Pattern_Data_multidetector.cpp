// The multidetector layouts, counts with the number of counters summed into them: K3M/H6R (Ins 1), P8T/V35 sets
// (Ins 3) and K3M/H6R as summed by K3M(H6R)SUM (Ins 6).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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

namespace {
auto& V = Vardex_Pattern_Data::Pattern_Data_Access::Values;
}

namespace Vardex_Pattern_Data::detail {

namespace D = Vardex_Dimensions::Input_Writes;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Summary_Unit;

// Ten counter-count pairs of a data line: counter number I2, then the count in count_width columns.
struct Pairs {
  std::array<int, 10> counters{};
  std::array<float, 10> counts{};
};

// Each count is checked as its line is read, before the rule that makes a count at or below 1e-5 one count.
Pairs read_pairs_line(int n, int count_width) {
  std::string record;
  // These layouts have no tolerance for a missing line.
  if (!Next_Data_Record(record)) Read_Error_Exit();
  Pairs p;
  const int w = 2 + count_width;
  for (int c = 0; c < 10; ++c) {
    const std::string cell = ORVL_Diffraction_Patterns::detail::Columns(record, c * w + 1, (c + 1) * w);
    p.counters[static_cast<size_t>(c)] = Field_Int(n, cell, 1, 2, "counter number");
    p.counts[static_cast<size_t>(c)] = Field_Real(n, cell, 3, w, 0, "count");
  }
  return p;
}

// Points first.. of the line, as far as last.
void store_pairs(int n, const Pairs& pairs, int first, int last) {
  for (int c = 0; c < 10 && first + c <= last; ++c) {
    D::IWW(first + c, n) = pairs.counters[static_cast<size_t>(c)];
    D::Y(first + c, n) = pairs.counts[static_cast<size_t>(c)];
  }
}

// Counts at or below 1e-5 are one count; a counter number of 0 or below is one counter, so that no variance is
// negative or infinite.
void counter_points(int n, float c) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  for (int i = 1; i <= p.NPTS; ++i) {
    if (D::Y(i, n) <= 1.0e-5f) D::Y(i, n) = 1.0f;
    if (D::IWW(i, n) <= 0) D::IWW(i, n) = 1;
    D::VAR(i, n) = D::Y(i, n) * c / static_cast<float>(D::IWW(i, n));
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
  }
}

template <typename... Items>
void read_fields(std::string_view line, std::string_view fmt, Items&... items) {
  if (!vx::rt::read_from(line, fmt, items...).ok()) Read_Error_Exit();
}

int nearest(float v) {
  const float r = std::round(v);
  if (!(r < 2147483520.0f)) return 2147483647;
  if (!(r > -2147483520.0f)) return -2147483647;
  return static_cast<int>(r);
}

}  // namespace

void Read_K3M(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  Read_Range(p);
  const int npts = Points_Of_Range(p.Thmin, p.Step, p.Thmax, 1.5f);
  Points_Check(npts);
  Minimum_Points_Check(npts);
  for (int first = 1; first <= npts; first += 10) store_pairs(n, read_pairs_line(n, 6), first, npts);
  p.NPTS = npts;
  counter_points(n, 1.0f);
  Write_DATT_Record(n);
}

void Read_K3M_Sum(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, " -> Heading of input data:");
  vx::rt::write_line(Listing_Unit, "");
  const vx::rt::Text<132> title = Required_Line();
  Tsamp_Search(title.view(), n);
  Echo_Line("   ->   Title: ", title.view());
  vx::rt::write_line(Listing_Unit, "");
  float step = 0.0f, thmin = 0.0f, mon1 = 0.0f, mon2 = 0.0f;
  read_fields(Required_Line().view(), "(16x,f8.3)", step);
  vx::rt::write(Listing_Unit, "(a,f6.3)", "   ->    Step: ", step);
  read_fields(Required_Line().view(), "(f8.3)", thmin);
  Finite_At_Line(n, "first angle", thmin);
  vx::rt::write(Listing_Unit, "(a,f8.3)", "   ->   Thmin: ", thmin);
  read_fields(Required_Line().view(), "(2f8.0)", mon1, mon2);
  // A monitor that is no number would leave every variance without one.
  Finite_At_Line(n, "monitor", mon1);
  Finite_At_Line(n, "monitor", mon2);
  // A second monitor below one count was not recorded.
  if (mon2 < 1.0f) {
    p.Cnorm = 1.0f;
    mon2 = mon1;
  } else {
    p.Cnorm = mon1 / mon2;
  }
  vx::rt::write(Listing_Unit, "(a,2f8.0)", "   -> Monitors: ", mon1, mon2);
  p.Step = step;
  p.Thmin = thmin;
  // The lines that 180 degrees need at ten points a line; no step, no lines.
  if (!(step > 0.0f)) Read_Error_Exit();
  const int allowed = nearest(18.0f / step);

  // The last line before the terminator does not belong to the pattern: each line is stored only once the
  // next data line has come.
  Pairs pending;
  int lines = 0;
  while (lines < allowed) {
    const Pairs pairs = read_pairs_line(n, 6);
    if (std::fabs(pairs.counts[0] + 1000.0f) < 0.001f) break;
    if (lines >= 1) {
      Points_Check(10 * lines);
      store_pairs(n, pending, 10 * (lines - 1) + 1, 10 * lines);
    }
    pending = pairs;
    ++lines;
  }
  p.NPTS = 10 * lines - 10;
  Minimum_Points_Check(p.NPTS);
  p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
  counter_points(n, p.Cnorm);
  Write_DATT_Record(n);
}

void Read_P8T(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "  -> Parameters from *.dat file:");
  int nset = 0;
  read_fields(Required_Line().view(), "(i5)", nset);
  vx::rt::write(Listing_Unit, "(a,i5)", "     Nset:", nset);

  std::string record;
  if (!Next_Data_Record(record)) Read_Error_Exit();
  const vx::rt::Text<18> text1 = ORVL_Diffraction_Patterns::detail::Columns(record, 2, 19);
  const vx::rt::Text<10> text2 = ORVL_Diffraction_Patterns::detail::Columns(record, 20, 29);
  const vx::rt::Text<72> title = ORVL_Diffraction_Patterns::detail::Columns(record, 30, 101);
  vx::rt::write(Listing_Unit, "(a18,1x,a10,1x,a72)", text1, text2, title);

  int first = 0, numor = 0;
  if (!vx::rt::read_list_from(Required_Line().view(), first, numor).ok()) Read_Error_Exit();
  vx::rt::write(Listing_Unit, "(2i8)", first, numor);
  p.Numor = numor;

  // Value 3 is the first abscissa, 9 the step and 12 the sample temperature; the others are only shown.
  std::array<float, 12> v{};
  if (!Next_Data_Record(record)) Read_Error_Exit();
  read_fields(record, "(f13.0,f9.0,1x,10(f8.3,1x))", v);
  // Every value of the line is shown on the listing and in the DATT record.
  static constexpr const char* names[12] = {"value", "value", "first angle", "value", "value", "value",
                                            "value", "value", "step",        "value", "value", "temperature"};
  for (size_t k = 0; k < v.size(); ++k) Finite_At_Line(n, names[k], v[k]);
  vx::rt::write(Listing_Unit, "(f13.0,f9.0,1x,10(f8.3,1x))", v);
  p.Thmin = v[2];
  p.Step = v[8];
  p.Tsamp = v[11];

  int npts = 0;
  vx::rt::Text<132> title5;
  if (!Next_Data_Record(record)) Read_Error_Exit();
  read_fields(record, "(i4,a)", npts, title5);
  vx::rt::write_line(Listing_Unit, vx::rt::sformat("(i4,1x)", npts).append(title5.trimmed()));
  vx::rt::write(Listing_Unit, "(a,i6,f8.4)", " -> Numor & Tsample: ", p.Numor, p.Tsamp);
  if (RD::Run.Rpa > 0)
    vx::rt::write(Rpa_Unit, "(a,i8,i4,f12.2,7f8.3,a132)", "DATT ", p.Numor, 1, p.Tsamp, v[9], v[10], v[3], v[4], v[5],
                  v[6], v[7], title5);
  vx::rt::write(Summary_Unit, "(a,i6,f8.2)", " => Numor & Tsample: ", p.Numor, p.Tsamp);
  // Both checks come before any point is stored.
  Points_Check(npts);
  Minimum_Points_Check(npts);

  const int lines = nearest(static_cast<float>(npts) / 10.0f);
  vx::rt::write(Listing_Unit, "(a,i5)", " => Number of data lines: ", lines);
  vx::rt::write_line(Listing_Unit, "");
  // Pairs that the last line holds beyond the declared count are read over, not stored.
  for (int k = 1; k <= lines; ++k) store_pairs(n, read_pairs_line(n, 8), 10 * (k - 1) + 1, npts);
  int bank = 0;
  read_fields(Required_Line().view(), "(i10)", bank);
  V.Bank = bank;

  // A count not a multiple of ten whose remainder is below five leaves its last points unread.
  p.NPTS = Short_File_Points(std::min(10 * lines, npts), npts);
  p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
  counter_points(n, 1.0f);
}

}  // namespace Vardex_Pattern_Data::detail
