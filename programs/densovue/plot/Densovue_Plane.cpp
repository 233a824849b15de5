// The plane is set only when the three points define one that a layer could not show: the display state keeps its
// old plane otherwise, so that the next drawing is still the one it describes.
#include "Densovue_Plane.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Plane {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace G = Densovue_Grid;

namespace {

// Degrees in one radian: multiplying by it turns the results of atan2 and acos into degrees.
constexpr double Rad = 57.29577951308232;

}  // namespace

void register_dialog() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Plane defined by 3 points";
    d.add(1094, K::Field_Kind::Group, "Fractional Coordinates: x/a y/b z/c");
    d.add(Point_Fields[0], K::Field_Kind::Text, "P1:");
    d.add(Point_Fields[1], K::Field_Kind::Text, "P2:");
    d.add(Point_Fields[2], K::Field_Kind::Text, "P3:");
    K::Field_Spec& r = d.add(Radius_Field, K::Field_Kind::RealSpinner, "Visualization radius: (Angstroms)");
    // The spinner lets zero and negative radii through; set_plane is what refuses them, after the
    // dialog has closed.
    r.min = -1000.0;
    r.max = 1000.0;
    r.step = 0.5;
    r.format = "(f8.2)";
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

std::string point_text(const std::array<float, 3>& p) {
  std::string joined;
  for (size_t k = 0; k < 3; ++k) {
    char b[64];
    std::snprintf(b, sizeof b, "%12.4f", static_cast<double>(p[k]));
    std::string field(b);
    // A number too wide for its field becomes twelve asterisks, as in Fortran output: 1234567
    // still fits as 1234567.0000, while 12345678 would need 13 characters.
    if (field.size() > 12) field = std::string(12, '*');
    if (k > 0) joined += "   ";
    joined += field;
  }
  const size_t first = joined.find_first_not_of(' ');
  joined = first == std::string::npos ? std::string() : joined.substr(first);
  // The joined text is 42 characters before the leading blanks go. A first value of 0.25 has six
  // of them, which leaves 36, padded here to 40.
  joined.resize(40, ' ');
  return joined;
}

bool set_plane(Densovue_Window::Session& session, const std::array<std::array<float, 3>, 3>& points, float radius, std::string_view& refusal) {
  DS::Display_State& d = session.display;
  G::Point c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = G::fractional_to_cartesian(session, G::Point{points[static_cast<size_t>(k)][0], points[static_cast<size_t>(k)][1],
                                               points[static_cast<size_t>(k)][2]});
  const float ax = c[1](1) - c[0](1), ay = c[1](2) - c[0](2), az = c[1](3) - c[0](3);
  const float bx = c[2](1) - c[0](1), by = c[2](2) - c[0](2), bz = c[2](3) - c[0](3);
  // The normal is the cross product of the edges from the first point to the second and to the
  // third. Its length is twice the area of the triangle, so repeated points or points on one line
  // give zero.
  const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  d.plane_normal = {nx, ny, nz};
  // A normal along z means a plane of constant z, which an ordinary layer already shows. Edges of
  // (10, 0, 0) and (0, 10, 0) give (0, 0, 100) and are refused here. A zero normal fails the test
  // on nz and goes on to the length check.
  if (std::fabs(nx) <= 1e-4f && std::fabs(ny) <= 1e-4f && std::fabs(nz) >= 1e-4f) {
    refusal = No_Plane_Needed;
    return false;
  }
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // This check also protects the division by length further down.
  if (length <= 1e-4f) {
    refusal = No_Plane;
    return false;
  }
  // A square of no width shows nothing and cannot take the drawing's units.
  if (!(radius > 0.0f)) {
    // The negated comparison refuses a NaN radius as well as zero and negative ones.
    refusal = Radius_Not_Positive;
    return false;
  }
  // The turn is the direction of the normal in the xy plane, brought from -180..180 into 0..360: a
  // normal pointing along -y gives -90 and so 270.
  d.plane_turn = static_cast<float>(std::fmod(std::atan2(static_cast<double>(ny), static_cast<double>(nx)) * Rad + 360.0, 360.0));
  // Rounding can push the quotient slightly beyond 1, where acos would return NaN. A normal of (1,
  // 0, 1) gives a cosine of 0.7071 and a tilt of 45 degrees.
  const double cosine = std::clamp(static_cast<double>(nz / length), -1.0, 1.0);
  d.plane_tilt = static_cast<float>(std::fmod(std::acos(cosine) * Rad + 360.0, 360.0));
  float h[3], v[3], z[3];
  for (int k = 0; k < 3; ++k) {
    // The conversion is given only the session and the point, so the turn and tilt have to be
    // stored before it is called.
    const G::Point q = G::cartesian_to_plane(session, c[k]);
    h[k] = q(1), v[k] = q(2), z[k] = q(3);
  }
  // The window is centred midway between the extremes, not on the mean of the points: h values of
  // 0, 2 and 6 give 3, and a radius of 5 then spans -2 to 8.
  const float hm = (std::min({h[0], h[1], h[2]}) + std::max({h[0], h[1], h[2]})) / 2.0f;
  const float vm = (std::min({v[0], v[1], v[2]}) + std::max({v[0], v[1], v[2]})) / 2.0f;
  d.plane_u_range = {hm - radius, hm + radius};
  d.plane_v_range = {vm - radius, vm + radius};
  // Points of one plane share their depth along its normal, so any of the three would serve.
  d.plane_depth = z[2];
  d.plane_mode = true;
  for (size_t k = 0; k < 3; ++k) d.plane_points[k] = point_text(points[k]);
  return true;
}

void plane_from_three_points(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.plane_tilt = 0.0f;
  d.plane_turn = 0.0f;
  register_dialog();
  K::WDialogLoad(Dialog);
  for (size_t k = 0; k < 3; ++k) K::WDialogPutString(Point_Fields[k], vx::rt::trim(d.plane_points[k]));
  K::WDialogPutReal(Radius_Field, 5.0f, "(f8.2)");
  std::array<std::array<float, 3>, 3> points{};
  float radius = 5.0f;
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
      K::WDialogUnload(Dialog);
      return;
    }
    (void)K::WInfoError();
    int error = 0;
    for (size_t k = 0; k < 3; ++k) {
      std::string text(80, ' ');
      K::WDialogGetString(Point_Fields[k], vx::rt::TextRef(text));
      // The first error is kept, so a later field that reads well cannot hide it; any error shows
      // the dialog again.
      error = error != 0 ? error : K::WInfoError();
      vx::rt::FVec<float, 10> values{};
      vx::rt::FVec<int, 10> integers{};
      int count = 0;
      ORVL_Text_Tools::GETNUM(text, values, integers, count);
      if (count == 3) points[k] = {values(1), values(2), values(3)};
    }
    K::WDialogGetReal(Radius_Field, radius);
    error = error != 0 ? error : K::WInfoError();
    if (error == 0) break;
  }
  K::WDialogUnload(Dialog);
  std::string_view refusal;
  // The refusal is a view of one of the constant texts in the header, so it stays valid after
  // set_plane returns. A refused plane ends the command without a new drawing.
  if (!set_plane(session, points, radius, refusal)) {
    ORVL_GUI_Messages::Show_Info_Message(refusal);
    return;
  }
  Densovue_Sections::draw_density_section(session);
}

}  // namespace Densovue_Plane
