// The status line's fields are fixed-width: a number too wide for its field shows as stars, so the line keeps its shape.
#include "Densovue_Status_Line.hpp"

#include <cstdio>
#include <string>

#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"

namespace Densovue_Pointer {

namespace K = vx::kit;
namespace DS = Densovue_State;

// Builds the one-line description of the drawn section and writes it to the status bar. The text
// is put together from fixed-width number fields according to plane and slab mode, padded to 100
// columns and handed to show_in_status, which cuts or pads it to the width asked for. Building the
// text also stores the plane's constant in the display state, so it is not a pure read.
std::string fixed_field(float v, int w, int d) {
  char b[64];
  // The format's width is only a minimum, so the length is checked afterwards: with 7 columns and
  // 4 decimals 0.5 gives " 0.5000", while -12.5 needs eight characters and becomes seven stars.
  std::snprintf(b, sizeof b, "%*.*f", w, d, static_cast<double>(v));
  const std::string s(b);
  return s.size() > static_cast<std::size_t>(w) ? std::string(static_cast<std::size_t>(w), '*') : s;
}

// The order has to agree with the axes used for drawing the section, or the line would name a
// different layer axis than the one drawn.
Section_Axes section_axes(int section_axis) {
  if (section_axis == 2) return {1, 2, 0};
  if (section_axis == 3) return {2, 0, 1};
  return {0, 1, 2};
}

void show_in_status(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, width);
  // Blanks fill the rest, so the bar always receives a text of the same length.
  t.resize(width, ' ');
  K::WindowOutStatusBar(1, t);
}

namespace {

std::string integer(int v, int w) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", w, v);
  const std::string s(b);
  return s.size() > static_cast<std::size_t>(w) ? std::string(static_cast<std::size_t>(w), '*') : s;
}

// The piece written from the second column after the last non-blank character of the text.
void append_after(std::string& text, const std::string& piece) {
  // Trailing blanks are dropped first, then one blank is set before the piece. Blanks at the start
  // of the piece stay, so a padded number keeps its columns; an empty or blank text gives the
  // piece from column two.
  const std::size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  text.append(" ").append(piece);
}

// A coefficient of the plane text: its own minus sign, or "+ " in front of a positive one.
std::string signed_field(float v, int w) { return v < 0.0f ? fixed_field(v, w, 3) : std::string("+ ").append(fixed_field(v, w, 3)); }

}  // namespace

std::string status_line_text(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  std::string text;
  static constexpr const char* Names[3] = {"X", "Y", "Z"};
  if (d.plane_mode) {
    if (!d.slab_mode) {
      const float a = d.plane_normal[0], b = d.plane_normal[1], c = d.plane_normal[2];
      const float constant = -(a * d.plane_u_range[0] + b * d.plane_v_range[0] + c * d.plane_depth);
      d.plane_constant = constant;
      text = std::string("Plane ").append(fixed_field(a, 10, 3));
      append_after(text, "X");
      // A coefficient of 0.5 is written as "+" and the padded number, -0.5 as the padded number
      // with its own sign, so the terms read as a sum.
      append_after(text, signed_field(b, 10));
      append_after(text, "Y");
      append_after(text, signed_field(c, 10));
      append_after(text, "Z");
      append_after(text, signed_field(constant, 12));
      append_after(text, " = 0");
    }
  } else {
    const int axis = d.section_axis >= 1 && d.section_axis <= 3 ? d.section_axis : 1;
    const std::size_t l = static_cast<std::size_t>(section_axes(axis).layer);
    const std::string name = Names[l];
    // The slab line shows the overall summing range, not the separate intervals.
    if (d.slab_mode) {
      text = std::string(" Add Layers ").append(name).append(" ").append(std::string(10, ' '));
      text.append(fixed_field(d.sum_range_from, 7, 4)).append(" <->").append(fixed_field(d.sum_range_to, 7, 4));
    } else {
      const int index = d.section_layer[l];
      // The position comes from the map's own step and limit: layer 26 with step 0.02 from 0 is
      // shown as 0.5000.
      const float at = static_cast<float>(index - 1) * session.map.grid_step[l] + session.map.map_limits[l][0];
      text = std::string(" Layer ").append(name).append(": ").append(integer(index, 3)).append("/");
      // Layers are grid nodes, one more than the intervals: a grid of 50 shows layer 26 as " 26/
      // 51".
      text.append(integer(session.instructions.grid[l] + 1, 3)).append(std::string(10, ' '));
      text.append(" ").append(name).append(": ").append(fixed_field(at, 7, 4));
    }
  }
  // Plane mode with a slab has written nothing so far and ends as a blank line of full length.
  text.resize(100, ' ');
  return text;
}

void write_status_text(Densovue_Window::Session& session) { show_in_status(status_line_text(session), 100); }

}  // namespace Densovue_Pointer
