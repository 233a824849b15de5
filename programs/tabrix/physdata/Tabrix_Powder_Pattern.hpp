// The calculator's simulated powder pattern: pseudo-Voigt peaks with Caglioti widths and size broadening, written as
// an XY file and a profile file for the plotting program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Tabrix_Settings.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Powder_Pattern {

struct Powder_Pattern_Access;  // this module's write key, defined where it writes
struct Powder_Pattern_Variables {
  // The profile of the beam being simulated, copied from the settings at every pattern.
  Tabrix_Settings::Pattern_Simulation_Profile working_profile;
};
// Written only by this module's files and by the tests' key.
using Powder_Pattern_Store = vx::rt::Owned_State<Powder_Pattern_Variables, Powder_Pattern_Access, ::Tabrix_Test_Access>;
inline constexpr const Tabrix_Settings::Pattern_Simulation_Profile& working_profile =
    Powder_Pattern_Store::View.working_profile;
// The profile the next pattern is computed with.
void set_working_profile(const Tabrix_Settings::Pattern_Simulation_Profile& profile);

struct Pattern_File_Names {
  std::string XY, PRF;
};
// From the CIF read, else the INS read, cut at the first "." of the file-name part; else tabrix_pat.xy/.prf.
Pattern_File_Names pattern_file_names();

struct Peak_Width {
  float H = 0.f, eta = 0.f;  // FWHM (deg) and Lorentzian fraction
};
// Thompson-Cox-Hastings: the total FWHM and eta of a Gaussian width HG and a Lorentzian width HL.
Peak_Width calcul_TCH_width(float HG, float HL);
// The instrumental H and eta at 2theta (deg) broadened by particles of size D (A) at wavelength lambda (A).
Peak_Width calcul_new_profile(float H, float eta, float two_theta, float D, float lambda);

// The pattern of the first n reflections of the list (n = list.NRef, cut to the arrays), peak k at two_theta[k-1]
// with intensity[k-1], between 2theta_min and 2theta_max; beam "x" takes the X-ray profile, any other letter the
// neutron one. Both files are made whole in memory and appear only when complete; a value the profile lines cannot
// hold stops the program with its box and leaves neither file. False when the files were not written.
bool create_diffraction_pattern(std::string_view beam, float lambda, float two_theta_min, float two_theta_max,
                                const ORVL_Reflection_Utilities::Reflection_List& list,
                                const std::vector<float>& two_theta, const std::vector<float>& intensity);

}  // namespace Tabrix_Powder_Pattern
