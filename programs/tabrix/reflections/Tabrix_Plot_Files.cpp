// Writes what the plotting program reads, for every pattern or point list the calculator plots.
#include "reflections/Tabrix_Plot_Files.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Screen.hpp"

struct Tabrix_Plot_Files::Plot_Files_Access {
  static constexpr Plot_Files_Variables& Values = Plot_Files_Store::Values;
};

namespace {
// Writable access to the two strings that the header shows as const: create_PGF_file sets the
// title, set_rare_earth_name the element.
auto& V = Tabrix_Plot_Files::Plot_Files_Access::Values;
}  // namespace

namespace Tabrix_Plot_Files {

namespace {

// Header texts of one plot. main, x and y become the legend lines, title names the pattern, style
// is the number on the STYLE line, and rare_earth adds the lines on the data source.
struct Legends {
  std::string main, x, y, title;
  int style = 0;
  bool rare_earth = false;
};

// Turns the plot kind into its texts, trying the fixed table, then the rare-earth table, then the
// f0 prefix. Names must match exactly and in case once outer blanks are trimmed, so "fcf" cannot
// pick up the row of "fcf_stl".
Legends legends_of(std::string_view kind) {
  const std::string k = vx::rt::trim(kind);
  struct Row {
    std::string_view kind, main, x, y, title;
    int style;
  };
  static constexpr Row rows[] = {
      {"sinTheta", "F2 = f(sinTheta/lambda)", "sin(Theta)/lambda (A-1)", "F2", "F2_=_f(sinTheta/lambda)", 0},
      {"d_hkl", "F2 = f(d_hkl)", "d_hkl(A)", "F2", "F2_=_f(d_hkl)", 0},
      {"theta", "F2 = f(Theta)", "Theta(deg)", "F2", "F2_=_f(Theta)", 0},
      {"fcf", "F2c = f(F2o)", "F2_obs", "F2_calc", "F2_c = f(F2_o)", 0},
      {"fcf_stl", "F2c - F2o = f(sinTheta/lambda)", "sinTheta/lambda", "F2_calc - F2_obs",
       "F2_c - F2_o = f(SinTheta/lambda)", 0},
      {"bcoh", "Neutron coherent scattering length", "Atomic number", "bcoh (10-12 cm)", "bcoh_=_f(element)", 0},
      {"sedinc", "Neutron incoherent cross section", "Atomic number", "sed_inc (barns)", "sed_inc_=_f(element)", 1},
      {"sea", "Neutron absorption cross section", "Atomic number", "sea (barns)", "sea_=_f(element)", 1},
      {"density", "Atomic density", "Atomic number", "density", "atomic_density = f(element)", 1},
      {"radius", "Atomic radius", "Atomic number", "radius (A)", "atomic_radius = f(element)", 1},
      {"weight", "Atomic weight", "Atomic number", "weight", "atomic_weight = f(element)", 1},
  };
  for (const Row& r : rows) {
    if (r.kind == k) return {std::string(r.main), std::string(r.x), std::string(r.y), std::string(r.title), r.style};
  }
  // Main and x are empty here because they are filled in below: the main legend contains the
  // current rare_earth_name, which a constant table cannot hold.
  static constexpr Row rare[] = {{"RE_data_mod", "", "", "|b| (10^-12 cm)", "mod_b = f(energy)", 1},
                                 {"RE_data_Re", "", "", "Re(b) (10^-12 cm)", "Re_b = f(energy)", 1},
                                 {"RE_data_Im", "", "", "Im(b) (10^-12 cm)", "Im_b = f(energy)", 1}};
  for (const Row& r : rare) {
    if (r.kind == k) {
      // Uses the name held at this moment, so set_rare_earth_name has to be called before the plot
      // is created.
      return {std::string("Neutron coherent scattering length for ").append(vx::rt::trim(rare_earth_name)),
              "Energy (ev)", std::string(r.y), std::string(r.title), 1, true};
    }
  }
  if (kind.substr(0, 2) == "f0") {
    // The element follows the colon: "f0:Fe" gives Fe. Without a colon the whole kind serves as
    // the element text.
    const std::size_t c = kind.find(':');
    const std::string element(c == std::string_view::npos ? kind : kind.substr(c + 1));
    return {std::string("X ray scattering factor for ").append(element), "sin(Theta)/lambda (A-1)", "f0",
            vx::rt::trim(element), 1};
  }
  // No caller passes another kind: such a plot gets its kind as legends and title.
  return {k, "X", "Y", k, 0};
}

}  // namespace

std::vector<std::string> PGF_points(const std::vector<float>& X, const std::vector<float>& Y,
                                    const std::vector<std::string>& labels, int n) {
  std::vector<std::string> lines;
  // Bounded by the shortest array, so a count that is too large cannot read past an end; a zero or
  // negative n gives no lines.
  const int m = std::min({n, static_cast<int>(X.size()), static_cast<int>(Y.size()), static_cast<int>(labels.size())});
  for (int i = 0; i < m; ++i) {
    const auto u = static_cast<std::size_t>(i);
    lines.push_back(vx::rt::sformat("(F10.6,1X,F15.5,5X,A)", X[u], Y[u], labels[u]));
  }
  return lines;
}

void write_PGF_points(int unit, const std::vector<float>& X, const std::vector<float>& Y,
                      const std::vector<std::string>& labels, int n) {
  for (const std::string& l : PGF_points(X, Y, labels, n)) vx::rt::write_line(unit, l);
}

// Builds the whole file as lines in memory, header first, then hands it over in one call. The
// ranges and the point count stand before the data, so the points are gone through twice: once for
// the limits, once for the text.
bool create_PGF_file(std::string_view file_name, const std::vector<float>& X, const std::vector<float>& Y,
                     const std::vector<std::string>& labels, int n, std::string_view plot_kind) {
  const Legends g = legends_of(plot_kind);
  const bool fcf = vx::rt::trim(plot_kind) == "fcf";
  // Clamped here because n is also printed as the number of points, which must agree with the
  // point lines that follow. With arrays of 5, 5 and 4 entries and n = 10, both are 4.
  n = std::max(0, std::min({n, static_cast<int>(X.size()), static_cast<int>(Y.size()), static_cast<int>(labels.size())}));
  std::vector<std::string> L = {"# .PGF (Plotvane Graphics file) created by TABRIX:", "#"};
  if (g.rare_earth) {
    L.push_back("# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)");
    L.push_back("#             Resonance effects in neutron scattering lengths or rare-earth nuclides");
    L.push_back("#             J.E. Lynn and P.A. Seeger, Los Alamos National Laboratory");
  }
  L.push_back(std::string("# MAIN LEGEND TEXT: ").append(g.main));
  L.push_back(std::string("# X LEGEND TEXT   : ").append(g.x));
  L.push_back(std::string("# Y LEGEND TEXT   : ").append(g.y));
  // Stored before the file is written, so the title changes even when the write fails. The TITLE
  // line below reads the same string back through its const view.
  V.plot_title = g.title.substr(0, 64);
  // The minima start at the largest float and the maxima at its negative, so the first ordinary
  // point replaces all four. The order in this declaration matters, as the other three are set
  // from xmin. A NaN coordinate fails the comparisons and leaves the range unchanged.
  float xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    xmin = std::min(xmin, X[u]);
    xmax = std::max(xmax, X[u]);
    ymin = std::min(ymin, Y[u]);
    ymax = std::max(ymax, Y[u]);
  }
  if (n < 1) xmin = xmax = ymin = ymax = 0.f;  // no point: a range of zeros rather than overflowing fields
  // The fcf plot has intensities on x and gets its true range in wide fields. The other kinds get
  // an axis from 0 to a rounded upper limit, whatever their smallest x is.
  if (fcf) {
    L.push_back(vx::rt::sformat("(A,2(1X,F15.5))", "#   XMIN XMAX     : ", xmin, xmax));
  } else {
    // Moves the upper limit to the next tenth above the largest x: 0.63 gives 7.3, cut to 7, so
    // 0.7. A value already on a tenth still moves up, 0.5 giving 0.6, which leaves room beside the
    // last point.
    const float t = std::trunc(10.f * xmax + 1.f);
    // The conversion to int is made only for a finite value within int range, as a larger one
    // would be undefined behaviour.
    const float rounded = std::isfinite(t) && std::abs(t) < 2.0e9f ? static_cast<float>(static_cast<int>(t)) / 10.f : t;
    L.push_back(vx::rt::sformat("(A,2(1X,F6.2))", "#   XMIN XMAX     : ", 0.0f, rounded));
  }
  L.push_back(vx::rt::sformat("(A,2(1X,F15.5))", "#   YMIN YMAX     : ", ymin, ymax));
  L.push_back("# NUMBER OF PATTERNS: 1");
  L.push_back(std::string("#").append(70, '-'));
  L.push_back("# >>>>>>>> PATTERN #: 1");
  L.push_back(std::string("#             TITLE : ").append(vx::rt::trim(plot_title)));
  L.push_back(vx::rt::sformat("(A,I8)", "#  NUMBER OF POINTS : ", n));
  L.push_back("#            MARKER : 4");
  L.push_back("#              SIZE : 1.5");
  L.push_back(vx::rt::sformat("(A,I1)", "#             STYLE : ", g.style));
  L.push_back("#   DATA: X Y COMM");
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // F10.6 leaves three places before the decimal point, enough for angles or sin(theta)/lambda.
    // An observed intensity such as 1234.5 would not fit, hence the wider x field for fcf.
    L.push_back(fcf ? vx::rt::sformat("(F15.5,1X,F15.5,5X,A)", X[u], Y[u], labels[u])
                    : vx::rt::sformat("(F10.6,1X,F15.5,5X,A)", X[u], Y[u], labels[u]));
  }
  L.push_back("# END OF FILE");
  // Point lines keep the trailing blanks of their labels.
  return Tabrix_Screen::write_result_file(vx::rt::trim(file_name), L);
}

// A blank setting gives the warning and starts nothing. The fallback to the search path applies
// only when a program is set but its file is not found.
void start_plotvane(std::string_view file_name) {
  const std::string& exe = Tabrix_Settings::settings.Plotvane_exe;
  if (vx::rt::trim(exe).empty()) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(" Warning: Plotvane is not installed ");
    Tabrix_Screen::write_info("");
    return;
  }
  // The program of PLOTVANE when it is there, else plotvane on the path; its status is not looked at.
  const std::string native = vx::rt::native(exe);
  const std::string program = vx::rt::file_exists(native) ? native : std::string("plotvane");
  vx::rt::Start_Options o;
  // The calculator stands still until the plotting program is closed.
  o.wait = true;
  vx::rt::start_program(program, {vx::rt::trim(file_name)}, o);
}

}  // namespace Tabrix_Plot_Files

// The name stays in force for later rare-earth plots until the next call; other plot kinds do not
// use it.
void Tabrix_Plot_Files::set_rare_earth_name(const std::string& name) { V.rare_earth_name = name; }
