// The electron-diffraction plane file: its settings and its block of reciprocal planes, scaled and ordered.
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;
namespace TT = ORVL_Text_Tools;

namespace {

constexpr int Line_Width = 132;
constexpr double Deg_Per_Rad = 57.29577951308232;

// The file as it is read: its name and the number of the line in hand, for the refusals.
struct ED_Lines {
  int unit = 0;
  std::string name;
  int number = 0;
  std::string line;

  // The next line, cut to the width the file format reads; false at the end of the file.
  bool next() {
    if (!vx::rt::read_line(unit, line).ok()) return false;
    ++number;
    if (static_cast<int>(line.size()) > Line_Width) line.resize(Line_Width);
    return true;
  }
  void refuse(std::string_view what) const { detail::Refuse_Row(name, number, what, line); }
};

// What the file sets, held beside the program state and put in its place only when the whole file has read, so that a
// refused file leaves the planes and settings of the one before. The plane records start as the state's, so that the
// fields the file does not give (the indices of the cell search) stay as they were.
struct ED_Content {
  int max_unindexed = 0;
  float camera_constant = 1.0f;
  float angular_tolerance = 0.5f;
  float length_tolerance = 0.002f;
  bool block_read = false;
  int planes = 0;
  vx::rt::FVec<P::ED_Plane_Type, P::Max_ED_Planes> plane{};
  vx::rt::FVec<vx::rt::Text<80>, P::Max_ED_Planes> label{};
  // Where each plane was read, and its row, for a refusal that comes only with the camera constant.
  vx::rt::FVec<int, P::Max_ED_Planes> row_number{};
  std::vector<std::string> row = std::vector<std::string>(P::Max_ED_Planes);
};

// The keyword of a line as the file's keyword lines have it: the lower-cased text before the first blank, nothing for
// a line that starts with a blank.
std::string keyword_of(const std::string& line) {
  const std::string low = TT::Lower_Case_Copy(line);
  return low.substr(0, low.find(' '));
}

bool is_keyword(std::string_view word) {
  for (std::string_view k : {"max_unindexed", "camera_constant", "angular_tolerance", "reciprocal_length_tolerance",
                             "reciprocal_bases", "end_reciprocal_bases"})
    if (word == k) return true;
  return false;
}

// A setting's value; a value that does not read gives the fallback after its console message. A value that reads but
// is not finite or out of its range is refused at its line: false.
template <typename T, typename In_Range>
bool read_setting(const ED_Lines& f, std::string_view rest, std::string_view low, std::string_view message, T& value,
                  T fallback, In_Range in_range, std::string_view out_of_range) {
  // A null value leaves the setting as it was.
  T read = value;
  if (!vx::rt::read_list_from(rest, read).ok()) {
    vx::rt::write(6, "(a)", std::string(message).append(vx::rt::trim(low)));
    value = fallback;
    return true;
  }
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(read)) {
      f.refuse(detail::Not_Finite_Row);
      return false;
    }
  }
  if (!in_range(read)) {
    f.refuse(out_of_range);
    return false;
  }
  value = read;
  return true;
}

// A plane as its line gives it.
struct Plane_Read {
  float u1 = 0.0f, u2 = 0.0f, angle = 0.0f;
  vx::rt::Text<1> cent;
};

// What is wrong with a plane line, or nothing when it reads as a plane: its net, its reference angle in the running
// value, its label.
std::optional<std::string_view> read_plane_line(const std::string& line, int n, float& running_angle, Plane_Read& p,
                                                std::string& label) {
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos)
    label = vx::rt::trim(line.substr(bang + 1));
  else
    label = vx::rt::sformat("(a,i3)", " Input plane number: ", n);
  const std::string fields = bang != std::string::npos ? line.substr(0, bang) : line;
  float x = 0.0f, y = 0.0f, z = 0.0f, angle = 0.0f;
  float ref = running_angle;
  vx::rt::Text<1> letter;
  if (vx::rt::read_list_from(fields, x, y, z, angle, letter).ok()) {
    ref = angle;
  } else {
    letter = "P";
    if (vx::rt::read_list_from(fields, x, y, z, angle).ok()) {
      ref = angle;
    } else {
      ref += 10.0f;
      if (!vx::rt::read_list_from(fields, x, y, z).ok())
        return "does not read as a plane (u1 u2 angle [reference angle [centring letter]] [! label])";
    }
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(ref)) return detail::Not_Finite_Row;
  constexpr std::string_view no_moduli = "gives a net whose two moduli are not both positive";
  float u1 = x, u2 = y, a = z;
  const char c = letter(1);
  if (c == 'C' || c == 'c') {
    // The centring node of a centred rectangular net gives its primitive basis (2x, 0), (x, y).
    if (!(x > 0.0f)) return no_moduli;
    u1 = 2.0f * x;
    u2 = std::sqrt(x * x + y * y);
    a = static_cast<float>(std::atan(static_cast<double>(y) / static_cast<double>(x)) * Deg_Per_Rad);
  } else if (c == 'L' || c == 'l') {
    u1 = 2.0f * x;
  } else if (c != 'P' && c != 'p') {
    // No conversion gives this letter a net.
    return "has a centring letter other than P, C or L";
  }
  if (!std::isfinite(u1) || !std::isfinite(u2)) return "gives a modulus beyond a float";
  // A net without length cannot hold spots, and bases along one line span no net.
  if (!(u1 > 0.0f) || !(u2 > 0.0f)) return no_moduli;
  if (!(std::fabs(a) > 0.0f && std::fabs(a) < 180.0f))
    return "gives bases at an angle of 0 or not between -180 and 180 degrees";
  running_angle = ref;
  p.u1 = u1;
  p.u2 = u2;
  p.angle = a;
  p.cent = (c == 'C' || c == 'c' || c == 'L' || c == 'l') ? std::string_view("P") : letter.view();
  return std::nullopt;
}

enum class Block_End { End_Line, Keyword, End_Of_File, Refused };

// The plane block after its opening line. It ends at its end line (consumed), at a keyword line (left in hand, to be
// read as such) or at the end of the file; blank and comment lines are passed over as everywhere in the file. Any
// other line is a plane or is refused: a row that does not read would otherwise end the list and lose the rows after
// it without a word.
Block_End read_plane_block(ED_Lines& f, ED_Content& c) {
  c.block_read = true;
  c.planes = 0;
  float running_angle = -10.0f;
  while (f.next()) {
    const std::string row = vx::rt::adjustl(f.line);
    if (vx::rt::len_trim(row) == 0 || row[0] == '!' || row[0] == '#') continue;
    // The end line ends the list also when it is set in, as it always did.
    if (keyword_of(row) == "end_reciprocal_bases") return Block_End::End_Line;
    if (is_keyword(keyword_of(f.line))) return Block_End::Keyword;
    const int n = c.planes + 1;
    Plane_Read p;
    std::string label;
    if (const auto fault = read_plane_line(f.line, n, running_angle, p, label)) {
      f.refuse(*fault);
      return Block_End::Refused;
    }
    if (n > P::Max_ED_Planes) {
      f.refuse("is a plane beyond the " + std::to_string(P::Max_ED_Planes) + " the table holds");
      return Block_End::Refused;
    }
    P::ED_Plane_Type& e = c.plane(n);
    e.U1_Module = p.u1;
    e.U2_Module = p.u2;
    e.U1U2_Angle = p.angle;
    e.Ref_Angle = running_angle;
    e.Cent_Type = p.cent.view();
    c.label(n) = label;
    c.row_number(n) = f.number;
    c.row[static_cast<std::size_t>(n - 1)] = f.line;
    c.planes = n;
  }
  return Block_End::End_Of_File;
}

// The planes of the file scaled by the camera constant, ordered by their first modulus, the leading group of
// equal first moduli by the second, each label moving with its plane. False after the refusal of a plane whose
// modulus the constant takes beyond a float.
bool order_planes(const ED_Lines& f, ED_Content& c) {
  const int n = c.planes;
  for (int i = 1; i <= n; ++i) {
    c.plane(i).U1_Module *= c.camera_constant;
    c.plane(i).U2_Module *= c.camera_constant;
    if (std::isfinite(c.plane(i).U1_Module) && std::isfinite(c.plane(i).U2_Module)) continue;
    detail::Refuse_Row(f.name, c.row_number(i), "gives a modulus beyond a float once multiplied by the camera constant",
                       c.row[static_cast<std::size_t>(i - 1)]);
    return false;
  }
  if (n >= 1) {
    vx::rt::Vec<float> keys;
    keys.allocate(n);
    vx::rt::Vec<int> order;
    order.allocate(n);
    for (int i = 1; i <= n; ++i) keys(i) = c.plane(i).U1_Module;
    orvl_math_general::sort_r(keys, n, order);
    int group = 1;
    while (group < n) {
      const float d = c.plane(order(group + 1)).U1_Module - c.plane(order(group)).U1_Module;
      if (!(std::fabs(d) < 0.00001f)) break;
      ++group;
    }
    if (group > 1) {
      vx::rt::Vec<float> second;
      second.allocate(group);
      vx::rt::Vec<int> sub;
      sub.allocate(group);
      for (int i = 1; i <= group; ++i) second(i) = c.plane(order(i)).U2_Module;
      orvl_math_general::sort_r(second, group, sub);
      vx::rt::Vec<int> lead;
      lead.allocate(group);
      for (int i = 1; i <= group; ++i) lead(i) = order(sub(i));
      for (int i = 1; i <= group; ++i) order(i) = lead(i);
    }
    const auto planes = c.plane;
    const auto labels = c.label;
    for (int i = 1; i <= n; ++i) {
      c.plane(i) = planes(order(i));
      c.label(i) = labels(order(i));
    }
  }
  for (int i = 1; i <= n; ++i) c.plane(i).Shown = true;
  return true;
}

// A keyword line outside the plane block; false after a refusal.
bool read_keyword_line(const ED_Lines& f, const std::string& keyword, const std::string& low, ED_Content& c) {
  const std::size_t blank = low.find(' ');
  const std::string rest = blank == std::string::npos ? std::string() : low.substr(blank);
  if (keyword == "max_unindexed")
    return read_setting(f, rest, low, " => Error reading max_unindexed, line-> ", c.max_unindexed, 0,
                        [](int v) { return v >= 0; }, "gives a count of unindexed spots below 0");
  if (keyword == "camera_constant")
    return read_setting(f, rest, low, " => Error reading camera_constant, line-> ", c.camera_constant, 1.0f,
                        [](float v) { return v > 0.0f; }, "gives a camera constant that is not positive");
  if (keyword == "angular_tolerance")
    return read_setting(f, rest, low, " => Error reading angular_tolerance, line-> ", c.angular_tolerance, 3.0f,
                        [](float v) { return v >= 0.0f && v <= 180.0f; },
                        "gives an angular tolerance outside 0 to 180 degrees");
  if (keyword == "reciprocal_length_tolerance")
    return read_setting(f, rest, low, " => Error reading reciprocal_length_tolerance, line-> ", c.length_tolerance,
                        0.002f, [](float v) { return v >= 0.0f; }, "gives a reciprocal length tolerance below 0");
  return true;
}

}  // namespace

void READ_INPUT_ED(int unit) {
  ED_Lines f;
  f.unit = unit;
  f.name = vx::rt::unit_file(unit);
  if (f.name.empty()) f.name = "the electron diffraction file";
  ED_Content c;
  c.max_unindexed = P::D().Max_Unindexed;
  c.camera_constant = P::D().Camera_Constant;
  c.angular_tolerance = P::D().Angular_Tolerance;
  c.length_tolerance = P::D().Reciprocal_Length_Tolerance;
  c.plane = P::D().ED_Plane;
  c.label = P::D().ED_Plane_Label;
  // A keyword line that ended the plane block is in hand already.
  bool in_hand = false;
  while (in_hand || f.next()) {
    in_hand = false;
    const std::string& line = f.line;
    if (vx::rt::len_trim(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    const std::string low = TT::Lower_Case_Copy(line);
    const std::string keyword = keyword_of(line);
    if (keyword == "end_reciprocal_bases") break;
    if (keyword == "reciprocal_bases") {
      const Block_End end = read_plane_block(f, c);
      if (end == Block_End::Refused) return;
      if (end == Block_End::End_Of_File) break;
      in_hand = end == Block_End::Keyword;
      continue;
    }
    if (!read_keyword_line(f, keyword, low, c)) return;
  }
  if (c.block_read && !order_planes(f, c)) return;
  P::D().Max_Unindexed = c.max_unindexed;
  P::D().Camera_Constant = c.camera_constant;
  P::D().Angular_Tolerance = c.angular_tolerance;
  P::D().Reciprocal_Length_Tolerance = c.length_tolerance;
  if (!c.block_read) return;
  P::D().ED_Plane = c.plane;
  P::D().ED_Plane_Label = c.label;
  P::D().N_ED_Planes = c.planes;
}

}  // namespace RCVU_PROC
