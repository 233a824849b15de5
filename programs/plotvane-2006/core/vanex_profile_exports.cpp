#include "vanex_profile_exports.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "vanex_shared_state.hpp"

namespace vanex_profile_exports {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

int Exported_Profile() {
  if (P::Store().nperfiles < 1) return 0;
  for (int i = 1; i <= std::min(P::Store().nperfiles, P::Max_Profiles); ++i)
    if (W::State().Profile_Shown(i)) return i;
  return 1;
}

std::string Write_Dat_File(const P::Diffraction_Pattern& pat, const std::string& file) {
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  if (n < 2) return "Number of Points to Save was Wrong!";
  // The spline needs strictly increasing abscissae: equal or falling x would divide by zero.
  for (int i = 2; i <= n; ++i)
    if (!(pat.x(i) > pat.x(i - 1))) return "X values must increase to save as free format";
  const float step = (pat.xmax - pat.xmin) / static_cast<float>(n - 1);
  vx::rt::Vec<float> x(n), y(n), y2(n);
  for (int i = 1; i <= n; ++i) {
    x(i) = pat.x(i);
    y(i) = pat.y(i);
  }
  // Both end slopes above 1.0e30: the natural spline, zero curvature at the ends.
  orvl_math_general::spline(x, y, n, 1.0e31f, 1.0e31f, y2);
  std::vector<float> v(static_cast<std::size_t>(n));
  float vmax = -std::numeric_limits<float>::max();
  for (int l = 1; l <= n; ++l) {
    float value = 0.0f;
    const float at = pat.xmin + static_cast<float>(l - 1) * step;
    // A profile on an even grid already (every free-format file opened) keeps its own values: the grid's positions
    // differ from its points only by rounding, and the spline's slope beside a sharp peak would turn that into a
    // change of the count at every save.
    if (std::fabs(x(l) - at) <= 1.0e-3f * std::fabs(step)) value = y(l);
    else orvl_math_general::splint(x, y, y2, n, at, value);
    v[static_cast<std::size_t>(l - 1)] = value;
    vmax = std::max(vmax, value);
  }
  const double m = std::round(static_cast<double>(vmax));
  const int d = m >= 0.0 && m < 100.0 ? 4 : m >= 100.0 && m < 1000.0 ? 3 : m >= 1000.0 && m < 10000.0 ? 2 : 1;
  std::vector<std::string> lines;
  // The two blanks of the layout stand before the title: a reader gives back the title with one of them, which
  // is not written again.
  lines.push_back(
      vx::rt::sformat("(3f14.6,2x,a)", pat.xmin, step, pat.xmax, vx::rt::trim(vx::rt::adjustl(pat.title.trimmed()))));
  // A full line of ten in one edit: the format is read once a line, not once a value.
  const std::string one = "(f8." + std::to_string(d) + ")", ten = "(10f8." + std::to_string(d) + ")";
  int l = 0;
  for (; l + 10 <= n; l += 10) {
    const float* w = &v[static_cast<std::size_t>(l)];
    lines.push_back(vx::rt::sformat(ten, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]));
  }
  if (l < n) {
    std::string line;
    for (; l < n; ++l) line += vx::rt::sformat(one, v[static_cast<std::size_t>(l)]);
    lines.push_back(line);
  }
  if (!Staged_Output::Write_Lines(file, lines).ok()) return "Unable to write Free Format Pattern File!";
  return "";
}

std::string Write_Xys_File(const P::Diffraction_Pattern& pat, const std::string& file, float xlo, float xhi, float a,
                           float b) {
  const std::string var = pat.scat_var.trimmed();
  std::vector<std::string> lines = {"XYDATA",
                                    vx::rt::trim("TITLE: " + pat.title.trimmed()),
                                    "! File saved from Plotvane-2006",
                                    vx::rt::trim("! File name: " + file),
                                    vx::rt::trim("! Scattering variable: " + var),
                                    "! " + var + "     Intensity"};
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  const bool variances = pat.sigma_allocated && pat.sigma.size() >= n;
  for (int i = 1; i <= n; ++i) {
    const float x = pat.x(i);
    if (!(x >= xlo && x <= xhi)) continue;
    // Profile files carry no variances: the counting estimate stands in for them.
    const float variance = variances ? pat.sigma(i) : std::max(pat.y(i), 1.0f);
    const float sigma = variance > 0.0f ? std::sqrt(variance) : 0.0f;
    lines.push_back(vx::rt::sformat("(f14.4,2x,2f16.4)", x, pat.y(i) - (a * x + b), sigma));
  }
  if (!Staged_Output::Write_Lines(file, lines).ok()) return "Unable to write XY Pattern File!";
  return "";
}

std::string Write_Buffer_File(const std::string& file) {
  std::vector<std::string> lines;
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    const P::Profile_Info& info = P::Info(i);
    if (!vx::rt::same(info.kind.view().substr(0, 10), "DATA")) continue;
    // A blank folder is written as the bare name, which every reader of the list takes from the list's own folder.
    const std::string folder = vx::rt::trim(info.folder.view());
    std::string line = folder.empty() ? std::string() : std::string(folder).append(1, W::State().PathSep);
    lines.push_back(line.append(vx::rt::trim(info.file_name.view())));
  }
  if (!Staged_Output::Write_Lines(file, lines).ok()) return "Unable to write buffer file!";
  return "";
}

std::string Write_Background_File(const std::string& file) {
  const auto& bg = W::State().Background_Points;
  std::vector<std::string> lines;
  std::string path, format;
  if (P::Store().nperfiles >= 1) {
    path = vx::rt::trim(P::Info(1).folder.view());
    path.append(1, W::State().PathSep).append(vx::rt::trim(P::Info(1).file_name.view()));
    format = P::Pattern(1).instrument.trimmed();
  }
  lines.push_back("! Data file : " + path);
  lines.push_back("! Format    : " + format);
  lines.push_back("! Position      Background_value");
  for (int i = 1; i <= std::min(bg.n, W::Max_List_Points); ++i)
    lines.push_back(vx::rt::sformat("(2f15.5)", bg.x(i), bg.y(i)));
  if (!Staged_Output::Write_Lines(file, lines).ok()) return "Unable to write background points data file!";
  return "";
}

}  // namespace vanex_profile_exports
