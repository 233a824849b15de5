// The "Metrics Data" action of the small symmetry programs: the typed cell, optionally transformed, and its metrics listing.
#include "Cell_Metrics_Action.hpp"

#include <cmath>
#include <string_view>

#include "Listing_Text.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CM = ORVL_Cell_Metrics;
namespace TT = ORVL_Text_Tools;

namespace {

// Turns typed lengths, angles and a setting symbol into a cell and lists its metrics. The lengths
// are checked first, then the angles, then the cell they form; the first failure ends the action
// with false and no listing. A setting that cannot be applied does not end it: the message goes to
// errors and the untransformed cell is listed. The library reports failures through flags of its
// own, which are reset before the calls they are read after.
constexpr std::string_view Standard_Setting = "a,b,c;0,0,0";

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Three reals in free format; a word, a missing number or anything that is not a finite number fails.
bool read_three(const std::string& text, vx::rt::V3<float>& v) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (!vx::rt::read_list_from(text, x, y, z).ok()) return false;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  // Written only when all three numbers have passed, so a failed read leaves the caller's vector
  // as it was.
  v = vx::rt::V3<float>{x, y, z};
  return true;
}

// Row i of two matrices side by side; the format must take six reals, the first three for the left
// matrix.
std::string row_pair(std::string_view format, const vx::rt::M3<float>& left, const vx::rt::M3<float>& right, int i) {
  return vx::rt::sformat(format, left(i, 1), left(i, 2), left(i, 3), right(i, 1), right(i, 2), right(i, 3));
}

}  // namespace

namespace Cell_Metrics_Action {

// True means that a listing was written, not that errors is empty. On false the caller's cell is
// unchanged; on true it holds the cell that was listed.
bool metrics_data_action(Metrics_Fields& fields, Blank_Lengths blank_lengths, std::vector<std::string>& errors,
                         CM::Cell_Type& cell) {
  const std::string lengths_text = vx::rt::fit(fields.lengths, 40);
  if (blank(lengths_text)) {
    // Unless blank lengths are to be reported, the action ends here with false and no message.
    if (blank_lengths == Blank_Lengths::Reported) errors.emplace_back("The unit cell parameters must be given");
    return false;
  }
  vx::rt::V3<float> lengths{}, angles{};
  if (!read_three(lengths_text, lengths)) {
    errors.emplace_back("Bad unit cell parameters!");
    return false;
  }
  const std::string angles_text = vx::rt::fit(fields.angles, 40);
  if (blank(angles_text)) {
    // Left open for both programs: an action that lists nothing says why.
    errors.emplace_back("The unit cell angles must be given");
    return false;
  }
  if (!read_three(angles_text, angles)) {
    errors.emplace_back("Bad unit cell angles!");
    return false;
  }
  CM::Reset_Cell_Error();
  CM::Cell_Type typed{};
  CM::Set_Cell_Metrics(lengths, angles, typed);
  if (CM::Cell_Error) {
    errors.push_back(CM::Cell_Error_Message.trimmed());
    return false;
  }
  // From here the caller's cell is the typed one, and it stays so if the transformation below
  // fails.
  cell = typed;

  std::string setting = vx::rt::fit(fields.setting, 90);
  if (blank(setting)) {
    // The setting used in place of a blank one is written back, so the caller's fields show what
    // the listing stands for.
    fields.setting = std::string(Standard_Setting);
    setting = fields.setting;
  }
  // Blanks go before the comparison, so "a, b, c; 0,0,0" counts as standard. The match is
  // otherwise exact: "a,b,c" without an origin takes the transformation path.
  setting = TT::Remove_Blanks(setting);
  // Only the first 11 characters decide: a standard setting followed by anything counts as standard.
  if (setting.substr(0, Standard_Setting.size()) != Standard_Setting) {
    vx::rt::M3<float> matrix{};
    vx::rt::FVec<float, 3> origin{};
    TT::reset_err_text();
    TT::Read_Transformation_Symbol(setting, matrix, origin);
    if (TT::Text_Error_Flag) {
      errors.push_back(TT::Text_Error_Message.trimmed());
    } else {
      CM::Reset_Cell_Error();
      // Formed apart from cell, so that a failed transformation cannot leave a half-changed cell
      // to be listed.
      CM::Cell_Type transformed{};
      CM::Transform_Cell(cell, matrix, transformed);
      if (CM::Cell_Error) {
        errors.push_back(CM::Cell_Error_Message.trimmed());
      } else {
        // The origin shift has no part in the metrics.
        cell = transformed;
      }
    }
  }
  // Reached after a refused setting too, with the typed cell still in place.
  write_metrics_listing(cell);
  return true;
}

void write_metrics_listing(const CM::Cell_Type& cell) {
  namespace LT = Listing_Text;
  using vx::rt::sformat;
  const CM::Cell_Type& c = cell;
  // The opening text brings its own line end, while the lines given to add carry none.
  LT::start(" => Direct cell parameters:\r\n");
  LT::add(sformat("(a,f12.4,a,f12.4,a,f12.4)", "         a = ", c.Lengths(1), "      b = ", c.Lengths(2), "      c = ",
                  c.Lengths(3)));
  LT::add(sformat("(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", c.Angles(1), "   beta = ", c.Angles(2), "  gamma = ",
                  c.Angles(3)));
  LT::add(sformat("(a,f12.4)", "                        Direct Cell Volume = ", c.Volume));
  LT::add("");
  LT::add(" => Reciprocal cell parameters:");
  LT::add(sformat("(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", c.Rec_Lengths(1), "      b*= ", c.Rec_Lengths(2),
                  "      c*= ", c.Rec_Lengths(3)));
  LT::add(sformat("(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", c.Rec_Angles(1), "   beta*= ", c.Rec_Angles(2),
                  "  gamma*= ", c.Rec_Angles(3)));
  LT::add(sformat("(a,f12.8)", "                    Reciprocal Cell Volume = ", c.Rec_Volume));
  LT::add("");
  LT::add(" => Direct and Reciprocal Metric Tensors:");
  LT::add("                   GD                                       GR");
  // Reciprocal values shrink as the cell grows, hence six decimals on the right against four on
  // the left: an edge of 20 gives 400 in GD, but 1/400 is 0.0025, which four decimals would leave
  // with two digits.
  for (int i = 1; i <= 3; ++i) LT::add(row_pair("(3f12.4,6x,3f12.6)", c.GD, c.GR, i));
  LT::add("");
  // Any code other than 'A' is described as the frame with z along c. The line only words the
  // frame; the matrices below are printed as the cell holds them.
  if (c.Frame_Code(1) == 'A')
    LT::add(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    LT::add(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  LT::add("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  LT::add("              Cr_Orth_cel                               Orth_Cr_cel  ");
  for (int i = 1; i <= 3; ++i) LT::add(row_pair("(3f12.4,6x,3f12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel, i));
  LT::add("");
  LT::add("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  LT::add("                BL_M                                      BL_Minv  ");
  // The decimals change sides here, because the B-matrix on the left is the one with the small
  // reciprocal values and its inverse has the size of the direct cell.
  for (int i = 1; i <= 3; ++i) LT::add(row_pair("(3f12.6,6x,3f12.4)", c.BL_M, c.BL_Minv, i));
}

}  // namespace Cell_Metrics_Action
