// The electron-diffraction plane file: its settings and its block of reciprocal planes, scaled and ordered.
#include <cmath>
#include <string>

#include "math/orvl_math_general.hpp"
#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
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

// The next line of the unit, cut to the width the file format reads; false at the end of the file.
bool next_line(int unit, std::string& line) {
  if (!vx::rt::read_line(unit, line).ok()) return false;
  if (static_cast<int>(line.size()) > Line_Width) line.resize(Line_Width);
  return true;
}

template <typename T>
void read_setting(std::string_view rest, std::string_view line, std::string_view message, T& value, T fallback) {
  if (!vx::rt::read_list_from(rest, value).ok()) {
    vx::rt::write(6, "(a)", std::string(message).append(vx::rt::trim(line)));
    value = fallback;
  }
}

enum class Plane_Line { Plane, Unreadable, Refused };

// One plane line into plane n and its label.
Plane_Line read_plane_line(const std::string& line, int n, float& running_angle) {
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos)
    P::D().ED_Plane_Label(n) = vx::rt::trim(line.substr(bang + 1));
  else
    P::D().ED_Plane_Label(n) = vx::rt::sformat("(a,i3)", " Input plane number: ", n);
  const std::string fields = bang != std::string::npos ? line.substr(0, bang) : line;
  float x = 0.0f, y = 0.0f, z = 0.0f, angle = 0.0f;
  vx::rt::Text<1> letter;
  if (vx::rt::read_list_from(fields, x, y, z, angle, letter).ok()) {
    running_angle = angle;
  } else {
    letter = "P";
    if (vx::rt::read_list_from(fields, x, y, z, angle).ok()) {
      running_angle = angle;
    } else {
      running_angle += 10.0f;
      if (!vx::rt::read_list_from(fields, x, y, z).ok()) return Plane_Line::Unreadable;
    }
  }
  P::ED_Plane_Type& e = P::D().ED_Plane(n);
  float u1 = x, u2 = y, a = z;
  const char c = letter(1);
  if (c == 'C' || c == 'c') {
    // The centring node of a centred rectangular net gives its primitive basis (2x, 0), (x, y).
    if (!(x > 0.0f)) return Plane_Line::Refused;
    u1 = 2.0f * x;
    u2 = std::sqrt(x * x + y * y);
    a = static_cast<float>(std::atan(static_cast<double>(y) / static_cast<double>(x)) * Deg_Per_Rad);
  } else if (c == 'L' || c == 'l') {
    u1 = 2.0f * x;
  } else if (c != 'P' && c != 'p') {
    // No conversion gives this letter a net: the line ends the block as an unreadable one, and is told.
    return Plane_Line::Refused;
  }
  // A net without length cannot hold spots.
  if (!(u1 > 0.0f) || !(u2 > 0.0f)) return Plane_Line::Refused;
  e.U1_Module = u1;
  e.U2_Module = u2;
  e.U1U2_Angle = a;
  e.Ref_Angle = running_angle;
  e.Cent_Type = (c == 'C' || c == 'c' || c == 'L' || c == 'l') ? std::string_view("P") : letter.view();
  return Plane_Line::Plane;
}

// The plane block after its opening line; ends at the first line that is no plane, at the end or at 40 planes.
void read_plane_block(int unit) {
  P::D().N_ED_Planes = 0;
  float running_angle = -10.0f;
  std::string line;
  while (P::D().N_ED_Planes < P::Max_ED_Planes) {
    const int n = P::D().N_ED_Planes + 1;
    if (!next_line(unit, line)) return;
    const Plane_Line got = read_plane_line(line, n, running_angle);
    if (got == Plane_Line::Refused)
      vx::rt::write(6, "(a)", std::string(" => Error reading ED plane line-> ").append(vx::rt::trim(line)));
    if (got != Plane_Line::Plane) return;
    P::D().N_ED_Planes = n;
  }
}

// The planes of the file scaled by the camera constant, ordered by their first modulus, the leading group of
// equal first moduli by the second, each label moving with its plane.
void order_planes() {
  const int n = P::D().N_ED_Planes;
  for (int i = 1; i <= n; ++i) {
    P::D().ED_Plane(i).U1_Module *= P::D().Camera_Constant;
    P::D().ED_Plane(i).U2_Module *= P::D().Camera_Constant;
  }
  if (n >= 1) {
    vx::rt::Vec<float> keys;
    keys.allocate(n);
    vx::rt::Vec<int> order;
    order.allocate(n);
    for (int i = 1; i <= n; ++i) keys(i) = P::D().ED_Plane(i).U1_Module;
    orvl_math_general::sort_r(keys, n, order);
    int group = 1;
    while (group < n) {
      const float d = P::D().ED_Plane(order(group + 1)).U1_Module - P::D().ED_Plane(order(group)).U1_Module;
      if (!(std::fabs(d) < 0.00001f)) break;
      ++group;
    }
    if (group > 1) {
      vx::rt::Vec<float> second;
      second.allocate(group);
      vx::rt::Vec<int> sub;
      sub.allocate(group);
      for (int i = 1; i <= group; ++i) second(i) = P::D().ED_Plane(order(i)).U2_Module;
      orvl_math_general::sort_r(second, group, sub);
      vx::rt::Vec<int> lead;
      lead.allocate(group);
      for (int i = 1; i <= group; ++i) lead(i) = order(sub(i));
      for (int i = 1; i <= group; ++i) order(i) = lead(i);
    }
    const auto planes = P::D().ED_Plane;
    const auto labels = P::D().ED_Plane_Label;
    for (int i = 1; i <= n; ++i) {
      P::D().ED_Plane(i) = planes(order(i));
      P::D().ED_Plane_Label(i) = labels(order(i));
    }
  }
  for (int i = 1; i <= n; ++i) P::D().ED_Plane(i).Shown = true;
}

}  // namespace

void READ_INPUT_ED(int unit) {
  bool block_read = false;
  std::string line;
  while (next_line(unit, line)) {
    if (vx::rt::len_trim(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    const std::string low = TT::Lower_Case_Copy(line);
    const std::size_t blank = low.find(' ');
    const std::string keyword = low.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : low.substr(blank);
    if (keyword == "max_unindexed") {
      read_setting(rest, low, " => Error reading max_unindexed, line-> ", P::D().Max_Unindexed, 0);
    } else if (keyword == "camera_constant") {
      read_setting(rest, low, " => Error reading camera_constant, line-> ", P::D().Camera_Constant, 1.0f);
    } else if (keyword == "angular_tolerance") {
      read_setting(rest, low, " => Error reading angular_tolerance, line-> ", P::D().Angular_Tolerance, 3.0f);
    } else if (keyword == "reciprocal_length_tolerance") {
      read_setting(rest, low, " => Error reading reciprocal_length_tolerance, line-> ",
                   P::D().Reciprocal_Length_Tolerance, 0.002f);
    } else if (keyword == "end_reciprocal_bases") {
      break;
    } else if (keyword == "reciprocal_bases") {
      block_read = true;
      read_plane_block(unit);
    }
  }
  if (block_read) order_planes();
}

}  // namespace RCVU_PROC
