// The 400-cell count file of the P8T diffractometer (Ins 2): 400 counts at a step of 0.2 degrees in 2theta.
#include <array>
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

constexpr int Cells = 400;

std::string required_record() {
  std::string record;
  if (!Next_Data_Record(record)) Read_Error_Exit();
  if (!record.empty() && record.back() == '\r') record.pop_back();
  return record;
}

// The first field of a count line: written without a decimal point it is a whole count; with one, as written.
float first_count(int n, const std::string& record) {
  const std::string field = ORVL_Diffraction_Patterns::detail::Columns(record, 1, 7);
  return Field_Real(n, field, 1, 7, field.find('.') == std::string::npos ? 0 : 3, "count");
}

}  // namespace

void Read_P8T_400(int n) {
  using Vardex_Constants::Listing_Unit;
  using Vardex_Constants::Summary_Unit;
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "  -> Parameters from *.dat file:");
  const vx::rt::Text<80> date = required_record();
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, std::string("=> Date of experiment: ").append(date.trimmed()));
  const vx::rt::Text<132> title = vx::rt::Text<80>(required_record()).view();
  int io = 0, numor = 0;
  if (!vx::rt::read_list_from(required_record(), io, numor).ok()) Read_Error_Exit();
  // The layout carries no temperature: the run number stands in for it wherever the temperature is shown.
  p.Numor = numor;
  p.Tsamp = static_cast<float>(numor);
  V.Bank = 1;
  Write_DATT_Record(n);
  vx::rt::write(Summary_Unit, "(a,i6,f8.2)", " -> Numor & Tsample: ", p.Numor, p.Tsamp);
  const vx::rt::Text<132> line4 = vx::rt::Text<80>(required_record()).view();
  const vx::rt::Text<132> line5 = vx::rt::Text<80>(required_record()).view();
  vx::rt::write_line(Listing_Unit, vx::rt::trim(vx::rt::sformat("(a,i7,a,a)", " => Numor: ", p.Numor,
                                                                " Title of experiment: ", title)));
  vx::rt::write_line(Listing_Unit, vx::rt::trim(vx::rt::sformat("(11x,a)", line4)));
  vx::rt::write(Listing_Unit, "(11x,a,a,i5)", line5, "IO: ", io);
  // Checked before any point is stored.
  Points_Check(Cells);

  std::array<float, Cells> y{};
  float theta0 = 0.0f;
  {
    const std::string record = required_record();
    theta0 = Field_Real(n, record, 1, 7, 3, "angle", false);
    for (int c = 0; c < 10; ++c) y[static_cast<size_t>(c)] = Field_Real(n, record, 8 + 6 * c, 13 + 6 * c, 0, "count");
  }
  for (int line = 2; line <= 40; ++line) {
    const std::string record = required_record();
    const size_t k = static_cast<size_t>(10 * (line - 1));
    y[k] = first_count(n, record);
    for (int c = 1; c < 10; ++c)
      y[k + static_cast<size_t>(c)] = Field_Real(n, record, 2 + 6 * c, 7 + 6 * c, 0, "count");
  }
  // The two end cells take the counts of their neighbours.
  y[0] = y[1];
  y[Cells - 1] = y[Cells - 2];

  p.Thmin = 2.0f * theta0;
  p.Step = 0.2f;
  p.NPTS = Cells;
  p.Thmax = p.Thmin + 79.8f;
  for (int i = 1; i <= Cells; ++i) {
    D::Y(i, n) = y[static_cast<size_t>(i - 1)];
    D::VAR(i, n) = D::Y(i, n);
    D::TXV(i, n) = Grid_Point(p.Thmin, i, 0.2f);
  }
}

}  // namespace Vardex_Pattern_Data::detail
