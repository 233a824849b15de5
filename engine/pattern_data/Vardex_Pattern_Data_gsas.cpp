#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_fixed_internal.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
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
namespace DP = ORVL_Diffraction_Patterns::detail;

namespace {

using Vardex_Constants::Listing_Unit;
using Line = vx::rt::Text<80>;

[[noreturn]] void bank_not_found() {
  FE::Fatal_Stop(" => Error in the input GSAS-file: BANK not found!", 1);
  std::abort();
}

Line find_bank_line(bool new_file) {
  std::string record;
  if (!new_file) {
    if (!Next_Data_Record(record)) bank_not_found();
    return Line(record);
  }
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Heading of GSAS file:");
  for (int k = 1; k <= 7; ++k) {
    if (!Next_Data_Record(record)) bank_not_found();
    const Line line(record);
    vx::rt::write_line(Listing_Unit, std::string("    ").append(line.trimmed()));
    if (line.sub(1, 4) == "BANK") return line;
  }
  bank_not_found();
}

// The items of columns 5 to 80 of the BANK line, each as written; one that reaches column 80 ends there.
std::vector<std::string> bank_items(const Line& line) {
  std::vector<std::string> items;
  int i = 5;
  while (i <= 80) {
    if (line(i) == ' ') {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 <= 80 && line(j + 1) != ' ') ++j;
    items.emplace_back(line.sub(i, j));
    i = j + 1;
  }
  return items;
}

struct Bank_Line {
  int ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp, dattyp = "STD";
  float coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

Bank_Line read_bank_line(const Line& line) {
  const std::vector<std::string> items = bank_items(line);
  const int n = static_cast<int>(items.size());
  vx::rt::write(Listing_Unit, "(a,i2)", " => Number of items read in BANK line: ", n);
  Bank_Line b;
  // A bank without its channel count, or with an item that is not a number, is not a bank of this format.
  if (n < 3) Read_Error_Exit();
  auto integer = [&](int k, int& v) {
    if (!vx::rt::read_list_from(items[static_cast<size_t>(k - 1)], v).ok()) Read_Error_Exit();
  };
  integer(1, b.ibank);
  integer(2, b.nchan);
  integer(3, b.nrec);
  if (n >= 4) b.bintyp = items[3].substr(0, 8);
  for (int k = 5; k <= std::min(n, 8); ++k)
    if (!vx::rt::read_list_from(items[static_cast<size_t>(k - 1)], b.coeff[k - 5]).ok()) Read_Error_Exit();
  if (n >= 9) b.dattyp = items[8].substr(0, 8);
  vx::rt::write(Listing_Unit, "(a,3i5)", " -> IBANK,NCHAN,NREC: ", b.ibank, b.nchan, b.nrec);
  vx::rt::write_line(Listing_Unit, std::string(" -> BINTYP          : ").append(b.bintyp));
  vx::rt::write(Listing_Unit, "(a,4f14.3)", " -> COEFFS          : ", b.coeff[0], b.coeff[1], b.coeff[2], b.coeff[3]);
  vx::rt::write_line(Listing_Unit, std::string(" -> DATTYP          : ").append(b.dattyp));
  return b;
}

// ncells fixed cells of width columns, per_line a record, from the data unit. take(cell, k) reads cell k, and ends
// the run at a cell that does not read; the cells read in full are returned. The end of the file or the next BANK
// line ends the bank early; the BANK line is stepped back over, so that the next pattern finds it.
template <typename Take>
int read_cells(int ncells, int per_line, int width, Take take) {
  int got = 0;
  std::string record;
  while (got < ncells) {
    if (!Next_Data_Record(record)) {
      vx::rt::backspace(Data_Unit);
      return got;
    }
    if (record.compare(0, 4, "BANK") == 0) {
      Back_One_Record();
      return got;
    }
    for (int c = 0; c < per_line && got < ncells; ++c) {
      const std::string cell = DP::Columns(record, c * width + 1, (c + 1) * width);
      take(std::string_view(cell), got + 1);
      ++got;
    }
  }
  return got;
}

// A bank that ends before its channel count keeps the points read, with one line giving both counts.
int short_bank(int read, int declared, int per_point = 1) {
  const int points = read / per_point;
  if (points < declared)
    vx::rt::write(Listing_Unit, "(a,i8,a,i8,a)", " => Warning: the bank holds", points, " of its", declared,
                  " points");
  Minimum_Points_Check(points);
  return points;
}

}  // namespace

void Read_Gsas_Data(int n, bool new_file) {
  RD::Pattern_Record& p = RD::Pattern(n);
  const Line line = find_bank_line(new_file);
  const float f = p.Job >= 0 ? 100.0f : 1.0f;
  const Bank_Line b = read_bank_line(line);
  Points_Check(b.nchan);
  Minimum_Points_Check(b.nchan);
  const int nchan = b.nchan;

  if (b.dattyp == "STD") {
    p.Step_Constant = 1;
    if (b.bintyp != "CONST") FE::Fatal_Stop(" => Only BINTYP=CONST is allowed for standard data", 1);
    p.Step = b.coeff[1] / f;
    p.Thmin = b.coeff[0] / f;
    int got = 0;
    if (p.Job >= 0) {
      // Each count is checked at its line, before the rule that makes a count at or below 1e-5 one count.
      got = read_cells(nchan, 10, 8, [&](std::string_view cell, int k) {
        D::IWW(k, n) = Field_Int(n, cell, 1, 2, "counter number");
        D::Y(k, n) = Field_Real(n, cell, 3, 8, 0, "count");
      });
    } else {
      got = read_cells(nchan, 10, 8, [&](std::string_view cell, int k) {
        D::IWW(k, n) = 1;
        D::Y(k, n) = Field_Real(n, cell, 1, 8, 0, "count");
      });
    }
    p.NPTS = short_bank(got, nchan);
    p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
    for (int i = 1; i <= p.NPTS; ++i) {
      if (D::Y(i, n) <= 1.0e-5f) D::Y(i, n) = 1.0f;
      // No negative counter numbers: the variance stays positive.
      if (D::IWW(i, n) <= 0) D::IWW(i, n) = 1;
      D::VAR(i, n) = D::Y(i, n) / static_cast<float>(D::IWW(i, n));
      D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    }
    p.Cnorm = 1.0f;
    return;
  }

  float s = 0.0f;
  if (b.dattyp == "ESD") {
    if (b.bintyp != "CONST") FE::Fatal_Stop(" => Only BINTYP=CONST is allowed for ESD data", 1);
    p.Step = b.coeff[1] / f;
    p.Thmin = b.coeff[0] / f;
    p.Step_Constant = 1;
    const int got = read_cells(2 * nchan, 10, 8, [&](std::string_view cell, int k) {
      if (k % 2 == 1)
        D::Y((k + 1) / 2, n) = Field_Real(n, cell, 1, 8, 0, "count");
      else
        D::VAR(k / 2, n) = Field_Real(n, cell, 1, 8, 0, "deviation");
    });
    p.NPTS = short_bank(got, nchan, 2);
    p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
    for (int i = 1; i <= p.NPTS; ++i) {
      D::VAR(i, n) = D::VAR(i, n) * D::VAR(i, n);
      s += D::VAR(i, n) / std::max(D::Y(i, n), 0.001f);
      D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    }
    p.Cnorm = s / static_cast<float>(p.NPTS);
    Apply_Tof_Range(n);
    return;
  }

  if (b.dattyp == "ALT") {
    const bool ralf = b.bintyp == "RALF";
    if (!ralf && b.bintyp != "CONST") FE::Fatal_Stop(" => Only BINTYP=RALF or CONST is allowed for ALT data", 1);
    if (ralf) {
      p.Step_Constant = 0;
      for (const char* text : {" => Input Data for format RALF are internally modified",
                               " => The format of the triplets TOF,Y,Sigma is read as",
                               "                FMT = 4(F8.0,F7.4,F5.4)",
                               "    The input TOF is divided by 32 and then ",
                               "    Intensities and Standard deviations are trasformed as:",
                               "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                               "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"})
        vx::rt::write_line(Listing_Unit, text);
    } else {
      p.Step_Constant = 1;
    }
    // The standard deviation takes two implied decimals, as the records are laid out.
    const int got = read_cells(nchan, 4, 20, [&](std::string_view cell, int k) {
      D::TXV(k, n) = Field_Real(n, cell, 1, 8, 0, "abscissa", false);
      D::Y(k, n) = Field_Real(n, cell, 9, 15, 4, "count");
      D::VAR(k, n) = Field_Real(n, cell, 16, 20, 2, "deviation");
    });
    int npts = short_bank(got, nchan);
    for (int i = 1; i <= npts; ++i) D::TXV(i, n) = D::TXV(i, n) / 32.0f;
    if (ralf) {
      // The last point has no following bin and is dropped: a bank needs three points.
      if (npts < 3) Read_Error_Exit();
      for (int i = 1; i < npts; ++i) {
        const float d = D::TXV(i + 1, n) - D::TXV(i, n);
        // Bins of no width have no counts per unit of time.
        if (!(d > 0.0f)) Read_Error_Exit();
        D::Y(i, n) = 1000.0f * D::Y(i, n) / d;
        const float e = 1000.0f * D::VAR(i, n) / d;
        D::VAR(i, n) = e * e;
        s += D::VAR(i, n) / std::max(D::Y(i, n), 0.001f);
      }
      p.Cnorm = s / static_cast<float>(npts);
      p.NPTS = npts - 1;
      p.Thmin = b.coeff[0] / 32.0f;
      p.Step = b.coeff[1] / 32.0f;
      p.Thmax = D::TXV(p.NPTS, n);
    } else {
      for (int i = 1; i <= npts; ++i) {
        D::VAR(i, n) = D::VAR(i, n) * D::VAR(i, n);
        s += D::VAR(i, n) / std::max(D::Y(i, n), 0.001f);
      }
      p.NPTS = npts;
      p.Cnorm = s / static_cast<float>(npts);
      p.Thmin = b.coeff[0];
      p.Step = b.coeff[1];
      p.Thmax = D::TXV(npts, n);
    }
    Apply_Tof_Range(n);
    return;
  }
  // A data type that this format does not describe would leave the points unread.
  Read_Error_Exit();
}

}  // namespace Vardex_Pattern_Data::detail
