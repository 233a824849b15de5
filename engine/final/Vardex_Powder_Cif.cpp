/*
 * Builds the CIF block of one powder pattern as a list of text lines in memory and leaves writing
 * them to the caller. Powder_Cif_Lines appends in a fixed order: heading, a template of instrument
 * and specimen items still to be filled in, radiation and reliability factors, the point loop, the
 * reflection loop and a closing character test. The order matters because CIF loop values are
 * matched to the column names by position alone. Both loops drop entries through the same
 * excluded-region test, and the pattern passed in is never changed.
 */
#include "final/Vardex_Powder_Cif.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Powder_Cif {

namespace {

using Lines = std::vector<std::string>;

std::string f(const char* fmt, float v) { return vx::rt::sformat(fmt, v); }

// Both limits belong to the region: with a region from 20 to 25, x = 25 is excluded. A region
// whose low limit lies above its high one matches nothing, and an empty list excludes nothing.
bool excluded(float x, const Powder_Pattern& p) {
  for (const auto& r : p.Excluded)
    if (r.first <= x && x <= r.second) return true;
  return false;
}

// R-factors of the standard items are fractions, as the dictionaries define them.
std::string fraction(float percent) { return vx::rt::sformat("(f12.6)", percent / 100.0f); }

// Used for the fixed template blocks, which share one width per call; lines appended directly keep
// just the blanks typed in their literals.
void padded(Lines& out, std::initializer_list<std::string_view> ls, int width) {
  for (std::string_view l : ls) out.push_back(vx::rt::fit(l, width));
}

}  // namespace

std::vector<std::string> Powder_Cif_Lines(const Powder_Pattern& p, const std::string& block) {
  Lines out;
  const std::string rule47 = "#" + std::string(46, '=');
  out.emplace_back(" ");
  out.push_back(rule47);
  out.push_back("# Powder diffraction pattern number " + vx::rt::sformat("(i3)", p.Number));
  out.push_back(rule47);
  out.emplace_back(" ");
  out.push_back("data_" + block);
  out.emplace_back(" ");
  // The code is only tested for being blank; the name written is always block. Pattern number 0 or
  // a blank code gives "?", the CIF mark for an unknown value.
  const std::string code = vx::rt::trim(vx::rt::adjustl(p.Code));
  if (p.Number != 0 && !code.empty())
    out.push_back("_pd_block_id    " + block);
  else
    out.emplace_back("_pd_block_id      ?");
  // In CIF a text field opens with a semicolon in the first column and closes the same way, so
  // those literals must not be indented. The question marks keep each item present but unknown
  // until someone fills it in.
  padded(out,
         {"#" + std::string(78, '='), "# 9. INSTRUMENT CHARACTERIZATION", "", "_exptl_special_details", "; ?", ";", "",
          "# if regions of the data are excluded, the reason(s) are supplied here:", "_pd_proc_info_excluded_regions",
          "; ?", ";", "", "# The following item is used to identify the equipment used to record",
          "# the powder pattern when the diffractogram was measured at a laboratory",
          "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", "",
          "_pd_instr_location", "; ?", ";",
          "_pd_calibration_special_details           # description of the method used",
          "                                          # to calibrate the instrument", "; ?", ";", "",
          "_diffrn_ambient_temperature    ?", "_diffrn_source                 ?", "_diffrn_source_target          ?",
          "_diffrn_source_type            ?", "_diffrn_measurement_device_type ?", "_diffrn_detector               ?",
          "_diffrn_detector_type          ?  # make or model of detector", "",
          "_pd_meas_scan_method           ?  # options are 'step', 'cont',", "                                  # 'tof', 'fixed' or",
          "                                  # 'disp' (= dispersive)", "_pd_meas_special_details", ";  ?", ";", "",
          "# The following two items identify the program(s) used (if appropriate).",
          "_computing_data_collection        ?", "_computing_data_reduction         ?", "",
          "# Describe any processing performed on the data, prior to refinement.",
          "# For example: a manual Lp correction or a precomputed absorption correction",
          "_pd_proc_info_data_reduction      ?", "", "# The following item is used for angular dispersive measurements only.",
          "", "_diffrn_radiation_monochromator   ?", "",
          "# The following items are used to define the size of the instrument.",
          "# Not all distances are appropriate for all instrument types.", "", "_pd_instr_dist_src/mono           ?",
          "_pd_instr_dist_mono/spec          ?", "_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/anal          ?",
          "_pd_instr_dist_anal/detc          ?", "_pd_instr_dist_spec/detc          ?", "",
          "# 10. Specimen size and mounting information", "",
          "# The next three fields give the specimen dimensions in mm.  The equatorial",
          "# plane contains the incident and diffracted beam.", "",
          "_pd_spec_size_axial               ?       # perpendicular to",
          "                                          # equatorial plane", "",
          "_pd_spec_size_equat               ?       # parallel to",
          "                                          # scattering vector",
          "                                          # in transmission", "",
          "_pd_spec_size_thick               ?       # parallel to",
          "                                          # scattering vector",
          "                                          # in reflection", "",
          "_pd_spec_mounting                         # This field should be",
          "                                          # used to give details of the",
          "                                          # container.", "; ?", ";", "",
          "_pd_spec_mount_mode               ?       # options are 'reflection'",
          "                                          # or 'transmission'", "",
          "_pd_spec_shape                    ?       # options are 'cylinder'",
          "                                          # 'flat_sheet' or 'irregular'", ""},
         92);
  // This is the string constructor with a count: it adds one line of five blanks, not five lines.
  out.emplace_back(5, ' ');
  // The three tests exclude one another, so at most one probe line is written; a Job outside -4
  // and 0 to 4 writes none.
  if (p.Job == 0 || p.Job == 2) out.emplace_back("_diffrn_radiation_probe                x-rays ");
  if (p.Job == 1 || p.Job == 3) out.emplace_back("_diffrn_radiation_probe                neutrons ");
  if (p.Job == 4 || p.Job == -4) out.emplace_back("_diffrn_radiation_probe                electrons ");
  if (p.Uni == 0) out.push_back("_diffrn_radiation_wavelength        " + f("(f10.4)", p.Lambda1));
  out.emplace_back(5, ' ');
  out.insert(out.end(), {"#  The following profile R-factors are NOT CORRECTED for background",
                         "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard", " "});
  // The pattern holds percentages, so an Rp of 12.5 comes out as 0.125000.
  out.push_back("_pd_proc_ls_prof_R_factor          " + fraction(p.Rp));
  out.push_back("_pd_proc_ls_prof_wR_factor         " + fraction(p.Rwp));
  out.push_back("_pd_proc_ls_prof_wR_expected       " + fraction(p.Rexp));
  out.insert(out.end(), {" ", "#  The following profile R-factors are CORRECTED for background",
                         "#  The sum is extended to all non-excluded points.",
                         "#  These items are not in the current CIF standard, but are defined above", " "});
  out.push_back("_pd_proc_ls_prof_cR_factor          " + fraction(p.cRp));
  out.push_back("_pd_proc_ls_prof_cwR_factor         " + fraction(p.cRwp));
  out.push_back("_pd_proc_ls_prof_cwR_expected       " + fraction(p.cRexp));
  out.insert(out.end(), {" ", "#  The following items are not in the CIF standard, but are defined above", " "});
  // The chi2 values are not percentages and so bypass the division by 100.
  out.push_back("_pd_proc_ls_prof_chi2           " + f("(f12.4)", p.Chi2));
  out.push_back("_pd_proc_ls_prof_echi2          " + f("(f12.4)", p.EChi2));
  out.emplace_back(2, ' ');
  out.emplace_back("_pd_proc_ls_background_function   ");
  out.emplace_back(";   Vardex Background function number  ");
  padded(out, {";", "", "_exptl_absorpt_process_details"}, 79);
  out.emplace_back(";   Vardex Absorption/surface roughness correction    ");
  padded(out, {" No correction is applied ?.", ";", "", "_pd_proc_ls_profile_function", ";", ";",
               "_pd_proc_ls_peak_cutoff 0.00500"},
         79);
  out.emplace_back("_pd_calc_method  \"   Rietveld Refinement\" ");
  padded(out, {""}, 79);
  out.emplace_back("#---- raw/calc data loop -----   ");
  // The time-of-flight and energy patterns have no range items: their variable names stand as comments.
  if (p.Uni == 1) out.emplace_back("# _pd_proc_d_spacing ");
  if (p.Uni == 2) out.emplace_back("# _pd_proc_energy_incident  ");
  // The measured limits are written as they are and the processed ones with the zero taken off:
  // Thmin 10 and Zero 0.02 give 10.000000 and 9.980000. A constant shift leaves the increment the
  // same in both sets.
  if (p.Uni == 0) {
    out.push_back("_pd_meas_2theta_range_min " + f("(f14.6)", p.Thmin));
    out.push_back("_pd_meas_2theta_range_max " + f("(f14.6)", p.Thmax));
    out.push_back("_pd_meas_2theta_range_inc " + f("(f14.6)", p.Step));
    out.push_back("_pd_proc_2theta_range_min " + f("(f14.6)", p.Thmin - p.Zero));
    out.push_back("_pd_proc_2theta_range_max " + f("(f14.6)", p.Thmax - p.Zero));
    out.push_back("_pd_proc_2theta_range_inc " + f("(f14.6)", p.Step));
  }
  // The header names five columns, and each row below must supply five values in the same order:
  // number, abscissa, observed intensity with its deviation, calculated intensity, background. A
  // column added here needs its value in the row too.
  out.insert(out.end(), {" ", "loop_", "_pd_proc_point_id"});
  // A pattern in Q gives Q itself, one in 1/d its d-spacings: neither is an angle.
  out.emplace_back(p.Uni == 1 || p.Uni == 4 ? "_pd_proc_d_spacing "
                   : p.Uni == 2           ? "_pd_proc_energy_incident  "
                   : p.Uni == 3           ? "_pd_proc_recip_len_Q "
                                          : "_pd_proc_2theta_corrected   ");
  out.insert(out.end(), {"_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", " "});
  int rows = 0;
  for (size_t i = 0; i < p.Points.size(); ++i) {
    const Profile_Point& pt = p.Points[i];
    // The test uses X before the zero is subtracted, so the regions are taken on the measured
    // scale.
    if (excluded(pt.X, p)) continue;
    // The number is the place in the full list, not a count of rows written: if the third point is
    // excluded, the numbers run 1, 2, 4. Only rows counts the lines really written.
    std::string row = vx::rt::sformat("(i6)", static_cast<int>(i) + 1) + "   ";
    if (p.Uni == 2) {
      // The energy in eV needs a field of its own: the angle's F8.4 column cannot hold it.
      row += f("(f15.4)", (pt.X - p.Zero) * 1000.0f) + " ";
    } else {
      // Uni 1 turns a time into a d-spacing by the linear term alone: X 10000 with no zeros and
      // Dtt1 5000 gives 2.0. Uni 4 takes the reciprocal, so 0.5 also gives 2.0. A zero divisor
      // yields 0 instead of an infinity that would not fit the field.
      const float x = p.Uni == 1   ? (p.Dtt1 != 0.0f ? (pt.X - p.Zero - p.Zero_Shift) / p.Dtt1 : 0.0f)
                      : p.Uni == 4 ? (pt.X - p.Zero != 0.0f ? 1.0f / (pt.X - p.Zero) : 0.0f)
                                   : pt.X - p.Zero;
      row += f("(f8.4)", x) + "   ";
    }
    vx::rt::Text<40> v;
    // The deviation is the root of the variance; a negative variance is raised to 0 first, as its
    // root would be NaN.
    ORVL_Text_Tools::Value_Sigma_Text(pt.Y, std::sqrt(std::max(pt.Variance, 0.0f)), v);
    // The observed value varies in length, which does no harm because CIF separates loop values by
    // blanks and not by columns.
    row += vx::rt::trim(vx::rt::adjustl(v.view())) + " " + f("(f18.4)", pt.YC) + f("(f18.4)", pt.Background);
    out.push_back(vx::rt::trim(row));
    ++rows;
  }
  // This single item can only follow the loop, since the count is known when the last row is done;
  // its name also ends the loop for a CIF reader.
  out.push_back("_pd_proc_number_of_points" + vx::rt::sformat("(i7)", rows));
  out.emplace_back(" ");
  // Without reflections the header is left out as well, because a CIF loop must have at least one
  // row of values.
  if (!p.Reflections.empty()) {
    padded(out, {"loop_", "      _refln_index_h", "      _refln_index_k", "      _refln_index_l", "      _refln_mult",
                 "      _pd_refln_phase_id", "      _refln_observed_status", "      _refln_F_squared_meas",
                 "      _refln_F_squared_calc", "      _refln_phase_calc", "      _refln_d_spacing"},
           31);
    // The range limits are applied only together with excluded regions. When there are none, every
    // reflection is written, even one outside Thmin to Thmax.
    const bool cut = !p.Excluded.empty();
    for (const Reflection& r : p.Reflections) {
      if (cut && (excluded(r.Position, p) || r.Position < p.Thmin - p.Zero || r.Position > p.Thmax - p.Zero)) continue;
      std::string row;
      // Adding the vector makes the indices fractional, hence the real format: H = 1 with Kx = 0.5
      // is written as 1.50. Other reflections keep plain integers.
      if (r.Has_Vector)
        row = f("(f7.2)", static_cast<float>(r.H) + r.Kx) + f("(f7.2)", static_cast<float>(r.K) + r.Ky) +
              f("(f7.2)", static_cast<float>(r.L) + r.Kz);
      else
        row = vx::rt::sformat("(3i4)", r.H, r.K, r.L);
      // The values follow the order of the loop header, and the status is "o" for every
      // reflection. The phase angle is held in radians and written in degrees, so 1.5708 becomes
      // 90.00.
      row += vx::rt::sformat("(2i3)", r.Multiplicity, r.Phase) + "  o  " + f("(f14.4)", r.F2_Obs) +
             f("(f14.4)", r.F2_Calc) + f("(f8.2)", r.Phase_Radians * Vardex_Constants::Deg_Per_Rad_F) + f("(f10.5)", r.D);
      out.push_back(row);
    }
  }
  // The codes are appended as characters behind a leading "# ", so a CIF reader takes the whole
  // line as a comment whatever characters follow.
  std::string charset = "# ";
  for (int c : {33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 123, 125, 58, 34, 126, 60, 62, 63, 124, 92, 45, 61, 91,
                93, 59, 39, 96, 44, 46, 47})
    charset += static_cast<char>(c);
  charset += ' ';
  out.insert(out.end(), {" ", "# The following lines are used to test the character set of files sent by     ",
                         "# network email or other means. They are not part of the CIF data set.        ",
                         "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ", charset});
  return out;
}

}  // namespace Vardex_Powder_Cif
