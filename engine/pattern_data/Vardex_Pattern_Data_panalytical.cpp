#include <algorithm>
#include <cstdlib>
#include <string>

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
using Line = vx::rt::Text<132>;

[[noreturn]] void heading_end(std::string_view kind) {
  FE::Write_Line(std::string(" Error reading a profile ").append(kind).append("-DATA file: end of file!"));
  FE::Fatal_Stop(" Program interrupted", 1);
  std::abort();
}

// The next heading line, cut at 132 columns; the end of the file before the data is the format's message.
Line heading_line(std::string_view kind) {
  std::string record;
  if (!Next_Data_Record(record)) heading_end(kind);
  return Line(record);
}

bool starts(const Line& line, std::string_view key) { return line.sub(1, static_cast<int>(key.size())) == key; }

// Columns c1..c2 of the line, empty when the range holds none.
std::string cols(const Line& line, int c1, int c2) {
  c2 = std::min(c2, 132);
  if (c1 < 1 || c1 > c2) return std::string();
  return std::string(line.sub(c1, c2));
}

template <typename T>
void value_of(std::string_view text, T& v) {
  T w = v;
  // A value that does not read is passed over.
  if (vx::rt::read_list_from(text, w).ok()) v = w;
}

void list_real(std::string_view label, std::string_view fmt, float v) {
  vx::rt::write(Listing_Unit, std::string("(a,").append(fmt).append(")"), label, v);
}

// Points of a range and step, as the heading declares them; steps that give no count are not of the format.
int declared_points(float thmin, float step, float thmax, float add) {
  if (!(step > 0.0f)) Read_Error_Exit();
  return Points_Of_Range(thmin, step, thmax, add);
}

void variances_of_counts(int n, int npts) {
  for (int i = 1; i <= npts; ++i) D::VAR(i, n) = D::Y(i, n) > 1.0e-5f ? D::Y(i, n) : 1.0f;
}

bool extension_in(std::string_view ext, std::initializer_list<const char*> forms) {
  for (const char* f : forms)
    if (vx::rt::same(ext, f)) return true;
  return false;
}

}  // namespace

int Short_File_Points(int read, int declared) {
  if (read < declared)
    vx::rt::write(Listing_Unit, "(a,i8,a,i8,a)", " => Warning: the file holds", read, " of its", declared, " points");
  Minimum_Points_Check(read);
  return read;
}

int Count_Blank_Items(std::string_view text) {
  const std::string t = vx::rt::adjustl(text);
  const int l = vx::rt::len_trim(t);
  int count = 1;
  for (int c = 2; c <= l; ++c)
    if (t[static_cast<size_t>(c - 1)] != ' ' && t[static_cast<size_t>(c - 2)] == ' ') ++count;
  return count;
}

void Read_Udf_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Reading a profile DATA file in format: PANalytical-UDF");
  p.Step_Constant = 1;
  float thmin = p.Thmin, thmax = p.Thmax, step = p.Step;
  bool counted = false;
  int npts = 0;
  for (;;) {
    const Line line = heading_line("UDF");
    // The value of a keyword line stops before its last two columns (the closing ",/").
    const int l = vx::rt::len_trim(line.view());
    if (starts(line, "SampleIdent,")) {
      vx::rt::write_line(Listing_Unit,
                         std::string(" -> Sample Identification: ").append(vx::rt::trim(line.sub(13, 132))));
    } else if (starts(line, "LabdaAlpha1,") || starts(line, "LabdaAlpha2,")) {
      // Listed only; read from the column after the comma, as every other keyword line.
      float w = 0.0f;
      value_of(cols(line, 13, l - 2), w);
      list_real(line(11) == '1' ? " -> K-Alpha1 wavelength: " : " -> K-Alpha2 wavelength: ", "f10.5", w);
    } else if (starts(line, "RatioAlpha21,")) {
      float r = 0.0f;
      value_of(cols(line, 14, l - 2), r);
      list_real(" -> Ratio K-Alpha2/K-Alpha1: ", "f10.5", r);
    } else if (starts(line, "DataAngleRange,")) {
      const std::string range(cols(line, 16, l - 2));
      const size_t comma = range.find(',');
      value_of(std::string_view(range).substr(0, comma), thmin);
      if (comma != std::string::npos) value_of(std::string_view(range).substr(comma + 1), thmax);
      vx::rt::write(Listing_Unit, "(a,2f10.5)", " -> Data angle range: ", thmin, thmax);
    } else if (starts(line, "ScanStepSize,")) {
      value_of(cols(line, 14, l - 2), step);
      list_real(" -> Scan step size: ", "f10.6", step);
      npts = declared_points(thmin, step, thmax, 1.2f);
      counted = true;
      vx::rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", npts);
    } else if (starts(line, "RawScan")) {
      break;
    }
  }
  // Without a step line the block has no length to be read against.
  if (!counted) Read_Error_Exit();
  Points_Check(npts);
  Minimum_Points_Check(npts);
  p.Thmin = thmin;
  p.Thmax = thmax;
  p.Step = step;

  // Eight counts of eight columns a record, each followed by one column (the comma); the last record holds the
  // rest. The end of the file, or the block's closing slash in a field the heading gave a count, ends the counts
  // before that record; any other count that does not read, or that no count can be, is refused at its line.
  int got = 0;
  std::string record;
  while (got < npts) {
    const int k = std::min(8, npts - got);
    if (!Next_Data_Record(record)) break;
    bool closed = false;
    for (int c = 0; c < k; ++c)
      closed = closed || DP::Columns(record, 9 * c + 1, 9 * c + 8).find('/') != std::string::npos;
    if (closed) break;
    for (int c = 0; c < k; ++c) D::Y(got + 1 + c, n) = Field_Real(n, record, 9 * c + 1, 9 * c + 8, 0, "count");
    got += k;
  }
  const int declared = npts;
  npts = Short_File_Points(got, npts);
  p.NPTS = npts;
  if (got < declared) p.Thmax = Grid_Point(p.Thmin, npts, p.Step);
  for (int i = 1; i <= npts; ++i) D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
  variances_of_counts(n, npts);
}

void Read_Csv_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  p.Step_Constant = 0;
  int npts = 0;
  for (;;) {
    const Line line = heading_line("CSV");
    const int l = vx::rt::len_trim(line.view());
    if (starts(line, "Title 1")) {
      vx::rt::write_line(Listing_Unit, std::string(" -> Title of data file: ").append(vx::rt::trim(line.sub(8, 132))));
    } else if (starts(line, "K-Alpha1 wavelength") || starts(line, "K-Alpha2 wavelength")) {
      float w = 0.0f;
      value_of(cols(line, 21, l), w);
      list_real(line(9) == '1' ? " -> K-Alpha1 wavelength: " : " -> K-Alpha2 wavelength: ", "f10.5", w);
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      float r = 0.0f;
      value_of(cols(line, 25, l), r);
      list_real(" -> Ratio K-Alpha2/K-Alpha1: ", "f10.5", r);
    } else if (starts(line, "Data angle range")) {
      float a = 0.0f, b = 0.0f;
      if (!vx::rt::read_list_from(cols(line, 18, l), a, b).ok()) Read_Error_Exit();
      p.Thmin = a;
      p.Thmax = b;
      vx::rt::write(Listing_Unit, "(a,2f10.5)", " -> Data angle range: ", a, b);
    } else if (starts(line, "Scan step size")) {
      value_of(cols(line, 16, l), p.Step);
      list_real(" -> Scan step size: ", "f10.6", p.Step);
    } else if (starts(line, "No. of points")) {
      value_of(cols(line, 15, l), npts);
      vx::rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", npts);
    } else if (starts(line, "[Scan points]")) {
      break;
    }
  }
  Points_Check(npts);
  Minimum_Points_Check(npts);
  std::string record;
  // The column heading of the scan block.
  if (!Next_Data_Record(record)) Short_File_Points(0, npts);
  int got = 0;
  for (int i = 1; i <= npts; ++i) {
    if (!Next_Data_Record(record)) break;
    const Line line(record);
    // A blank line ends the data; any other line whose count does not read is refused at its line.
    if (line.blank()) break;
    const int j = vx::rt::index(line.view(), ",");
    // The angle as much as the count: one passed over would put the count at the angle of the line before.
    float x = 0.0f, y = 0.0f;
    if (j == 0) {
      if (!vx::rt::read_list_from(line.view(), x, y).ok())
        Refuse_Bad_Item(n, At_Data_Line(), "count", line.trimmed(), "abscissa");
    } else {
      const std::string angle_text = cols(line, 1, j - 1);
      if (!vx::rt::read_list_from(angle_text, x).ok()) Bad_Field_Exit(n, "abscissa", angle_text);
      const std::string count_text = cols(line, j + 1, 132);
      if (!vx::rt::read_list_from(count_text, y).ok()) Bad_Field_Exit(n, "count", count_text);
    }
    D::TXV(i, n) = Finite_At_Line(n, "abscissa", x);
    D::Y(i, n) = Count_At_Line(n, "count", y);
    got = i;
  }
  p.NPTS = Short_File_Points(got, npts);
  if (got < npts) p.Thmax = D::TXV(got, n);
  variances_of_counts(n, p.NPTS);
}

void Read_Jcp_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Reading a profile DATA file in format: PANalytical-JCP");
  p.Step_Constant = 0;
  int npts = 0;
  // Points of the data block read in full records; -1 while no block was read.
  int got = -1;
  for (;;) {
    const Line line = heading_line("JCP");
    const int l = vx::rt::len_trim(line.view());
    if (starts(line, "## END=")) break;
    if (starts(line, "## TITLE=")) {
      vx::rt::write_line(Listing_Unit, std::string(" -> Title: ").append(vx::rt::trim(line.sub(10, 132))));
    } else if (starts(line, "##$WAVELENGTH ALPHA1=") || starts(line, "##$WAVELENGTH ALPHA2=")) {
      float w = 0.0f;
      value_of(cols(line, 22, l), w);
      list_real(line(20) == '1' ? " -> K-Alpha1 wavelength: " : " -> K-Alpha2 wavelength: ", "f10.5", w);
    } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      float r = 0.0f;
      value_of(cols(line, 34, l), r);
      list_real(" -> Ratio K-Alpha2/K-Alpha1: ", "f10.5", r);
    } else if (starts(line, "## FIRSTX=")) {
      value_of(cols(line, 11, l), p.Thmin);
      list_real(" -> Initial angle: ", "f10.5", p.Thmin);
    } else if (starts(line, "## LASTX= ")) {
      value_of(cols(line, 11, l), p.Thmax);
      list_real(" -> Final   angle: ", "f10.5", p.Thmax);
    } else if (starts(line, "## DELTAX=")) {
      value_of(cols(line, 11, l), p.Step);
      list_real(" -> Scan step size: ", "f10.6", p.Step);
    } else if (starts(line, "## NPOINTS=")) {
      value_of(cols(line, 12, l), npts);
      vx::rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", npts);
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      Points_Check(npts);
      Minimum_Points_Check(npts);
      // Five counts a record after the record's first abscissa; the block ends at its declared count, or at the
      // next keyword line ("##"), which the heading loop then reads as its next line. Any other record is read
      // as data, and a value of it that does not read, or that no count can be, is refused at its line.
      got = 0;
      std::string record;
      for (int i = 1; i <= npts; i += 5) {
        if (!Next_Data_Record(record)) break;
        if (record.compare(0, 2, "##") == 0) {
          Back_One_Record();
          break;
        }
        float v[5] = {};
        const float x = Field_Real(n, record, 1, 9, 3, "abscissa", false);
        for (int c = 0; c < 5; ++c) v[c] = Field_Real(n, record, 11 + 11 * c, 21 + 11 * c, 3, "count");
        const int k = std::min(5, npts - i + 1);
        for (int c = 0; c < k; ++c) {
          D::Y(i + c, n) = v[c];
          D::TXV(i + c, n) = Grid_Point(x, c + 1, p.Step);
        }
        got = i - 1 + k;
      }
    }
  }
  // A file without its data block holds no points.
  p.NPTS = Short_File_Points(std::max(got, 0), npts);
  variances_of_counts(n, p.NPTS);
}

void Read_Panalytical(int n) {
  const std::string_view ext = FE::Data_File_Ext(n).view();
  vx::rt::write_line(Listing_Unit, "      Data from PANalytical formats");
  vx::rt::write_line(Listing_Unit, std::string("      Extension:  ").append(ext));
  if (extension_in(ext, {".csv", ".CSV", ".Csv", ".CSv"})) {
    Read_Csv_Data(n);
  } else if (extension_in(ext, {".udf", ".UDF", ".Udf", ".UDf"})) {
    Read_Udf_Data(n);
  } else if (extension_in(ext, {".jcp", ".JCP", ".Jcp", ".JCp"})) {
    Read_Jcp_Data(n);
  } else if (extension_in(ext, {".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"})) {
    Read_Xrdml_Data(n);
  } else {
    // No reader for the file: going on would refine whatever the arrays held.
    FE::Write_Line(std::string(" => No PANalytical format has the extension: ").append(vx::rt::trim(ext)));
    Read_Error_Exit();
  }
}

}  // namespace Vardex_Pattern_Data::detail
