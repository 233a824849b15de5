// Simulates the powder pattern of the current crystal, to compare with a measured one.
#include "physdata/Tabrix_Powder_Pattern.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/Tabrix_Matrix_Product.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "reflections/Tabrix_Plot_Files.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Computes a powder pattern point by point and writes it as an XY file and a PRF file. The
// settings' profile for the chosen beam is copied into the shared working profile, which then
// supplies the step, widths, scale and background. At each 2theta the peak width is found,
// broadened for particle size if one was given, and the nearby reflections are summed. The values
// are collected and checked first, then turned into text lines, and the files are written last, so
// a fatal stop in between leaves neither of them behind.
struct Tabrix_Powder_Pattern::Powder_Pattern_Access {
  static constexpr Powder_Pattern_Variables& Values = Powder_Pattern_Store::Values;
};

namespace {
// Writes to the working profile go through V; the calculation reads it through the const reference
// working_profile.
auto& V = Tabrix_Powder_Pattern::Powder_Pattern_Access::Values;
}  // namespace

namespace Tabrix_Powder_Pattern {

namespace {

using Tabrix_Screen::write_info;
using vx::rt::sformat;

constexpr float Pi = 3.14159265f;
// More points than this is a step or a range typed wrong, not a pattern.
constexpr double Max_Points = 10.0e6;

// Lorentzian fraction from the ratio of Lorentzian to total width. The coefficients sum to 1, so a
// ratio of 0 gives 0 and a ratio of 1 gives 1; 0.5 gives about 0.578.
float pv_eta(float p) { return 1.36603f * p - 0.47719f * p * p + 0.11116f * p * p * p; }

std::string tab() { return std::string(1, '\t'); }

// The program's fatal box: a dash line, an empty framed line, the message, "Tabrix will be stopped", an empty
// framed line and the dash line, between empty lines; then the stop.
[[noreturn]] void stop_box(int dashes, std::string_view message) {
  const std::string dash = std::string(" !! ").append(static_cast<std::size_t>(dashes), '-').append(" !!");
  const auto framed = [&](std::string_view text) {
    std::string inner(text);
    // Pads or cuts the text to the dash count so the right-hand marks line up. The message itself
    // is written unframed, so callers put the marks in it.
    inner.resize(static_cast<std::size_t>(dashes), ' ');
    return std::string(" !! ").append(inner).append(" !!");
  };
  write_info("");
  write_info(dash);
  write_info(framed(""));
  write_info(message);
  write_info(framed("Tabrix will be stopped"));
  write_info(framed(""));
  write_info(dash);
  write_info("");
  Tabrix_Screen::end_program(1);
}

// Decimals of the profile lines for the largest scaled value so far; -1 when no field holds it.
int profile_decimals(float scaled_max) {
  // The profile lines use fields 8 characters wide. Each limit leaves one column free: 99.9999
  // takes 7 characters with 4 decimals, and 999.999 takes 7 with 3. From 1000000 upwards there is
  // no choice left.
  if (scaled_max < 100.f) return 4;
  if (scaled_max < 1000.f) return 3;
  if (scaled_max < 10000.f) return 2;
  if (scaled_max < 100000.f) return 1;
  if (scaled_max < 1000000.f) return 0;
  return -1;
}

}  // namespace

Pattern_File_Names pattern_file_names() {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  std::string input;
  // A name counts only when its file was really read and the name is not blank. With quartz.cif
  // the results are quartz_pat.XY and quartz_tabrix.PRF.
  if (f.cif_file_read && !vx::rt::trim(f.cif_file_name).empty()) {
    input = vx::rt::trim(f.cif_file_name);
  } else if (f.ins_file_read && !vx::rt::trim(f.ins_file_name).empty()) {
    input = vx::rt::trim(f.ins_file_name);
  }
  if (input.empty()) return {"tabrix_pat.xy", "tabrix_pat.prf"};
  using Tabrix_File_Names::Point;
  return {Tabrix_File_Names::derived_name(input, Point::First, "_pat.XY"),
          Tabrix_File_Names::derived_name(input, Point::First, "_tabrix.PRF")};
}

// The total width is the fifth root of a polynomial in both widths. With HL = 0 it gives back HG
// and eta 0; with HG = 0 it gives HL and eta 1. Two widths of 1 give H of about 1.635 and eta of
// about 0.683.
Peak_Width calcul_TCH_width(float HG, float HL) {
  const float a = HG, b = HL;
  const float sum = a * a * a * a * a + 2.69269f * a * a * a * a * b + 2.42843f * a * a * a * b * b +
                    4.47163f * a * a * b * b * b + 0.07842f * a * b * b * b * b + b * b * b * b * b;
  Peak_Width w;
  w.H = std::pow(sum, 0.2f);
  // The test avoids dividing by zero when both widths are 0, and also gives eta 0 when H is not a
  // number.
  w.eta = w.H > 0.f ? pv_eta(HL / w.H) : 0.f;
  return w;
}

// Splits the instrumental peak into Lorentzian and Gaussian widths, adds the size broadening to
// the Lorentzian one alone, and recombines them. The two root searches read their inputs from
// shared state, so each set_pv_split_inputs call must come before its search.
Peak_Width calcul_new_profile(float H, float eta, float two_theta, float D, float lambda) {
  namespace MP = Tabrix_Matrix_Product;
  // The Lorentzian fraction of the instrumental peak, then the Gaussian width that gives its FWHM with it.
  MP::set_pv_split_inputs({eta, MP::pv_split_inputs.H, MP::pv_split_inputs.Gamma_L});
  const float q = MP::find_root_Brent(MP::eta_residual, 0.f, 1.f, 1.0e-6f);
  float HL = q * H;
  MP::set_pv_split_inputs({eta, H, HL});
  const float HG = MP::find_root_Brent(MP::fwhm_residual, 0.f, H, 1.0e-6f);
  // Size broadening 2 lambda / (pi D cos theta), turned from radians into degrees. With lambda
  // 1.54, D 100 and 2theta 60 it adds about 0.649 degrees. A D of 0 gives no finite width, which
  // the caller replaces with its floor width.
  HL += (2.f * lambda / (D * Pi * orvl_math_general::cosd_sp(two_theta / 2.f))) * (180.f / Pi);
  return calcul_TCH_width(HG, HL);
}

bool create_diffraction_pattern(std::string_view beam, float lambda, float two_theta_min, float two_theta_max,
                                const ORVL_Reflection_Utilities::Reflection_List& list,
                                const std::vector<float>& two_theta, const std::vector<float>& intensity) {
  if (Tabrix_Debug::switches.debug_level_2) {
    Tabrix_Debug::trace_routine(std::string("create_diffraction_pattern (").append(beam).append(")"));
  }
  const bool x_rays = beam == "x";
  V.working_profile = Tabrix_Settings::pattern_profile[x_rays ? 0 : 1];
  // A reference, not a copy, so it shows the profile stored on the line before.
  const Tabrix_Settings::Pattern_Simulation_Profile& p = working_profile;
  // The smallest of the four counts keeps the peak loops inside the list and both arrays; a
  // negative NRef becomes 0.
  const int n = std::max(0, std::min({list.NRef, list.Ref.size(), static_cast<int>(two_theta.size()),
                                      static_cast<int>(intensity.size())}));

  const double span =
      (static_cast<double>(two_theta_max) - static_cast<double>(two_theta_min)) / static_cast<double>(p.step);
  // Written as a negated test so that a step that is not a number is refused along with 0 and
  // negative ones. The span is checked as a double before the cast to int, which could not hold a
  // huge or infinite value.
  if (!(p.step > 0.f) || !std::isfinite(span) || span > Max_Points) {
    write_info("");
    write_info(std::string("  !! The pattern step (").append(vx::rt::trim(vx::rt::adjustl(sformat("(f10.5)", p.step))))
                   .append(" deg.) does not divide the 2theta range into points: no pattern is created !!"));
    write_info("");
    return false;
  }
  // The fraction is dropped and the first point is the minimum itself, so 0 to 120 in steps of
  // 0.02 gives 6000 points ending at 119.98. A reversed or empty range gives no points.
  const int points = span > 0. ? static_cast<int>(span) : 0;
  const Tabrix_Generation_Requests::Hkl_Generation& g = Tabrix_Generation_Requests::hkl_generation;
  const bool size = g.size_given;
  const float D = g.particle_size;

  // Every value first, so that a value the profile lines cannot hold stops before either file exists.
  std::vector<float> X, Y;
  std::vector<int> decimals;
  X.reserve(static_cast<std::size_t>(points));
  Y.reserve(static_cast<std::size_t>(points));
  decimals.reserve(static_cast<std::size_t>(points));
  float y_max = 0.f;
  int floored = 0, skipped = 0;
  // A width that is not a positive number (a negative radicand, H = 0, 2theta = 180) becomes one step wide.
  const float floor_width = p.step;
  for (int j = 1; j <= points; ++j) {
    // Computed from the index rather than by repeated adding, so rounding errors do not build up
    // along the range.
    const float x = two_theta_min + static_cast<float>(j - 1) * p.step;
    const float t = orvl_math_general::tand_sp(x / 2.f);
    // Squared width as a quadratic in tan theta. With U 0.05, V -0.06 and W 0.05, at 2theta 90 the
    // tangent is 1, the sum is 0.04 and H is 0.2 degrees.
    const float radicand = (p.U * t + p.V) * t + p.W;
    float H = radicand > 0.f ? std::sqrt(radicand) : 0.f;
    float eta = p.eta0 + p.eta1 * x;
    bool floor = !(H > 0.f) || !std::isfinite(H);
    if (floor) H = floor_width;
    // A floor width also passes through the size broadening, and its point stays counted as
    // floored.
    if (size) {
      const Peak_Width w = calcul_new_profile(H, eta, x, D, lambda);
      if (w.H > 0.f && std::isfinite(w.H) && std::isfinite(w.eta)) {
        H = w.H;
        eta = w.eta;
      } else {
        floor = true;
        H = floor_width;
      }
    }
    if (floor) ++floored;
    // Peaks at this distance or farther add nothing. H and eta belong to the point x, not to the
    // peak, so all peaks summed at one point share them.
    const float H2 = H * H, reach = 2.f * p.peak_range * H;
    float y = 0.f;
    for (int k = 1; k <= n; ++k) {
      const float delta = x - two_theta[static_cast<std::size_t>(k - 1)];
      if (!(std::fabs(delta) < reach)) continue;
      const float d2 = delta * delta;
      // Both shapes have unit area, so the intensity is the peak's integrated area. H is the full
      // width at half maximum of both: at delta = H/2 the exponential and the Lorentzian factor
      // are each 0.5.
      y += intensity[static_cast<std::size_t>(k - 1)] *
           ((1.f - eta) * 0.46971864f * (2.f / H) * std::exp(-2.7725887f * d2 / H2) +
            eta * (2.f / (Pi * H)) / (1.f + 4.f * d2 / H2));
    }
    const float Yj = p.scale * y + p.background;
    // Tested before y_max is updated, since one infinite value would otherwise lead to the stop
    // box. A skipped point enters none of the three vectors, which keeps their indices in step.
    if (!std::isfinite(y) || !std::isfinite(Yj)) {
      ++skipped;
      continue;
    }
    y_max = std::max(y_max, y);
    // Uses the largest value so far, without the background, so the number of decimals can only
    // stay the same or fall along the pattern.
    const int d = profile_decimals(p.scale * y_max);
    if (d < 0) {
      stop_box(89, " !! Problem of writing format in PRF file; Ymax too high: try changing the scale factor value !!");
    }
    X.push_back(x);
    Y.push_back(Yj);
    decimals.push_back(d);
  }
  const int written = static_cast<int>(X.size());

  std::vector<std::string> xy, prf;
  const Pattern_File_Names names = pattern_file_names();
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  const bool cif = f.cif_file_read && !vx::rt::trim(f.cif_file_name).empty();
  // The CIF goes first, as in pattern_file_names, so the header names the same input the file
  // names come from.
  const bool ins = !cif && f.ins_file_read && !vx::rt::trim(f.ins_file_name).empty();
  xy.push_back(x_rays ? "! Simulation of X-ray diffraction pattern. XY file created by TABRIX"
                      : "! Simulation of neutron diffraction pattern. XY file created by TABRIX");
  if (cif) xy.push_back(std::string("! Input CIF file : ").append(vx::rt::trim(f.cif_file_name)));
  if (ins) xy.push_back(std::string("! Input INS file : ").append(vx::rt::trim(f.ins_file_name)));
  xy.push_back(sformat("(a,f12.5)", "! Wavelength  (A)            = ", lambda));
  xy.push_back(sformat("(a,f8.3)", "! 2theta_min  (deg.)         = ", two_theta_min));
  xy.push_back(sformat("(a,f8.3)", "! 2theta_max  (deg.)         = ", two_theta_max));
  xy.push_back(sformat("(a,f8.3)", "! 2theta_step (deg.)         = ", p.step));
  xy.push_back(sformat("(a,f10.6)", "! Scale factor               = ", p.scale));
  xy.push_back(sformat("(a,f6.0)", "! Constant background value  = ", p.background));
  xy.push_back("! Profile function : pseudo-Voigt PV =  eta*L + (1-eta)*G");
  xy.push_back("!                                  eta = eta0 + 2Theta*eta1");
  xy.push_back(sformat("(a,2f8.3)", "! Pseudo-Voigt profile : eta = ", p.eta0, p.eta1));
  xy.push_back(sformat("(a,3f8.4)", "! Resolution UVW parameters  = ", p.U, p.V, p.W));
  if (size) xy.push_back(sformat("(a,f8.2,a)", "! Particle size = ", D, " A"));
  xy.push_back(sformat("(a,f6.0)", "! Constant background value  = ", p.background));
  xy.push_back(std::string("!").append(80, '-'));

  if (x_rays) {
    if (size) {
      prf.push_back(sformat("(a,a,f8.2,a)", "Simulation of X-ray diffraction pattern. PRF file created by TABRIX ",
                            "(particle size=", D, " A)"));
    } else if (cif || ins) {
      prf.push_back(std::string("Simulation of X-ray diffraction pattern. PRF file created by TABRIX (input ")
                        .append(cif ? "CIF" : "INS")
                        .append(" file :")
                        .append(vx::rt::trim(cif ? f.cif_file_name : f.ins_file_name))
                        .append(")"));
    } else {
      prf.push_back("Simulation of X-ray diffraction pattern. PRF file created by TABRIX");
    }
  } else if (size) {
    prf.push_back(sformat("(a,a,f6.2,a)", "Simulation of neutron diffraction pattern. PRF file created by TABRIX ",
                          "(particle size=", D, " A)"));
  } else {
    prf.push_back("Simulation of neutron diffraction pattern. PRF file created by TABRIX");
  }
  // This count must equal the number of profile lines that follow, so it is the points kept, not
  // the points planned; n on the next line does the same for the reflection lines.
  prf.push_back(sformat("(a,i7,5f12.5,i5)", "  1", written, lambda, lambda, 0.f, 0.f, 0.f, 0));
  prf.push_back(sformat("(3i5)", n, 0, 0));
  prf.push_back(std::string(" 2Theta").append(tab()).append("Yobs").append(tab()).append("Ycal").append(tab())
                    .append("Yobs-Ycal").append(tab()).append("Backg").append(tab()).append("Posr").append(tab())
                    .append("(hkl)").append(tab()).append("K"));
  for (int j = 0; j < written; ++j) {
    const std::size_t i = static_cast<std::size_t>(j);
    xy.push_back(sformat("(2(2x,f15.5))", X[i], Y[i]));
    // Each line gets a format with its own decimals; 2 decimals give (f12.4,4(a,f8.2)). The
    // calculated value fills both the Yobs and Ycal columns, so their difference is written as 0.
    const std::string format = std::string("(f12.4,4(a,f8.").append(std::to_string(decimals[i])).append("))");
    const std::string line = sformat(format, X[i], tab(), Y[i], tab(), Y[i], tab(), 0.f, tab(), p.background);
    // A number too wide for its field is printed as asterisks. This can still happen here because
    // the decimals were chosen without the background.
    if (line.find('*') != std::string::npos) {
      stop_box(70, " !! Problem of writing format in PRF file; decrease the scale factor value ?!");
    }
    prf.push_back(line);
  }
  for (int k = 1; k <= n; ++k) {
    // The list has its own lower bound, while the 2theta array counts from 0, so the two are
    // indexed differently for the same peak.
    const vx::rt::V3<int>& h = list.Ref(list.Ref.lbound() + k - 1).H;
    // The four value columns stay blank; a reflection line carries only its position, a 0 under
    // Posr, the indices and the last column.
    prf.push_back(sformat("(f12.4,4(a,8x),a,7x,i1,2a,3i3,2a,2i3)", two_theta[static_cast<std::size_t>(k - 1)],
                          tab(), tab(), tab(), tab(), tab(), 0, tab(), "(", h(1), h(2), h(3), ")", tab(), 0, 1));
  }

  if (floored > 0) {
    write_info("");
    write_info(std::string("  ! Warning: the peak width is not defined at ").append(std::to_string(floored))
                   .append(" points: a floor width of ").append(vx::rt::trim(vx::rt::adjustl(sformat("(f8.4)", floor_width))))
                   .append(" deg. is used there"));
  }
  if (skipped > 0) {
    write_info("");
    write_info(std::string("  ! Warning: ").append(std::to_string(skipped))
                   .append(" points whose value is not a finite number are left out of the pattern"));
  }
  if (!Tabrix_Screen::write_result_file(names.XY, xy)) return false;
  if (!Tabrix_Screen::write_result_file(names.PRF, prf)) {
    // Removes the XY file already written, so a failed PRF does not leave half of the pair.
    vx::rt::remove_file(names.XY);
    return false;
  }
  write_info("");
  write_info(std::string(x_rays ? "   X-ray diffraction pattern has been created ("
                                : "   Neutrons diffraction pattern has been created (")
                 .append(names.XY).append(" and ").append(names.PRF).append(" files)."));
  // Started only after both files exist, and only when a path for the plotting program is set. The
  // result is true either way.
  if (!vx::rt::trim(Tabrix_Settings::settings.Plotvane_path).empty()) Tabrix_Plot_Files::start_plotvane(names.PRF);
  return true;
}

}  // namespace Tabrix_Powder_Pattern

void Tabrix_Powder_Pattern::set_working_profile(const Tabrix_Settings::Pattern_Simulation_Profile& profile) {
  V.working_profile = profile;
}
