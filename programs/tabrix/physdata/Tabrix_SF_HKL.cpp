// Structure factors of named reflections, for checking single intensities without a refinement.
#include "physdata/Tabrix_SF_HKL.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_SF_HKL {

namespace {

using Tabrix_Request_Helpers::framed;
using Tabrix_Screen::write_info;
using vx::rt::sformat;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
namespace SF = ORVL_Structure_Factors;
namespace MG = orvl_math_general;

// Degrees per radian: std::asin answers in radians, while the shift terms and the printed 2theta
// are in degrees.
constexpr float Deg = 57.29578f;

// A shell whose factors cannot be made: the library's reason, then the calculator's own line.
void say_not_calculated(std::string_view reason) {
  write_info("");
  // The reason is trimmed first, so that the closing marks follow its last word and not the
  // padding of a fixed-length message.
  write_info(std::string("  !! ").append(vx::rt::trim(reason)).append(" !!"));
  write_info("  !! The structure factors can not be calculated !!");
  write_info("");
}

}  // namespace

// Checks come first (atoms, group, cell), then the cell-dependent state is refreshed, and then
// each requested reflection gets a shell, a reflection list and a structure factor sum of its own.
// A failed check or a library error ends the routine with the later reflections untried; an absent
// reflection is skipped and the loop goes on.
void calcul_SFAC_hkl() {
  Tabrix_Debug::trace_routine("calcul_SFAC_hkl");
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (d.atoms.empty()) {
    framed("  !! No input atoms !!");
    return;
  }
  Tabrix_Space_Group::forget_current_space_group();
  // Without a group there is nothing to sum over: the message, and no numbers made from an empty group.
  if (!Tabrix_Space_Group::set_current_space_group() || Tabrix_Space_Group::current_space_group.Number == 0) {
    framed("  !! No defined space group !!");
    return;
  }
  // A volume under 0.1 counts as not worked out yet. cell_known is read after this call, so a cell
  // completed here passes the next test.
  if (Tabrix_Cell::current_cell.volume < 0.1f) Tabrix_Cell::volume_calculation("out");
  if (!Tabrix_Cell::cell_known) return;  // the cell report said why
  // Both updates must precede the loop: Sorted_Reflection_List is given crystal_cell, and
  // inverse_d2 takes nothing but the indices, so the cell has to be in place already.
  Tabrix_Cell::update_crystal_cell();
  Tabrix_Reflection_Geometry::calcul_reciprocal_cell();
  const std::string beam = vx::rt::trim(Tabrix_Settings::beam.beam_text);
  const bool neutrons = beam == "neutrons", electrons = beam == "electrons";
  write_info("");
  // Any beam text other than the two tested is reported as X-rays, and the empty code further down
  // makes the same choice for the calculation.
  write_info(neutrons    ? "    . Structure factor calculation (neutrons)"
             : electrons ? "    . Structure factor calculation (electrons)"
                         : "    . Structure factor calculation (X-rays)");
  write_info("      ----------------------------------------");
  write_info("");
  const bool wave = d.wavelength_defined;
  const float lambda = d.wavelength;
  if (wave) write_info(sformat("(5x,a,f10.5)", ". Wavelength : ", lambda));

  const CS::Space_Group& group = Tabrix_Space_Group::current_space_group;
  ORVL_Atoms::Atom_List atoms;
  Tabrix_Reflection_List::build_atom_list(group, atoms);
  const float volume = Tabrix_Cell::current_cell.volume;
  const std::array<float, 3>& shift = Tabrix_Value_Requests::value_requests.shift_2theta;
  // X-rays are passed as an empty optional. The same code goes to both Init_SF_Tables and
  // Structure_Factors_List, so that the sums use the tables made for that beam.
  const std::optional<std::string_view> code =
      neutrons ? std::optional<std::string_view>("NUC") : electrons ? std::optional<std::string_view>("ELE") : std::nullopt;
  // i runs from 1 because it is also the number printed in front of the rows, hence the i - 1 in
  // the index.
  for (std::size_t i = 1; i <= d.sf_hkl_list.size(); ++i) {
    const std::array<float, 3>& h = d.sf_hkl_list[i - 1];
    // Absent reflections are dealt with before any shell is built, so they cost no list and give a
    // message in place of rows.
    if (RU::Reflection_Absent_R(vx::rt::V3<float>{h[0], h[1], h[2]}, group)) {
      framed(sformat("(a,3i3,a)", " Reflection (", static_cast<int>(h[0]), static_cast<int>(h[1]),
                             static_cast<int>(h[2]), ") is absent in the current space group !"));
      continue;
    }
    const float inv_d2 = Tabrix_Reflection_Geometry::inverse_d2(h);
    // sin(theta)/lambda is 1/(2d), so it is half the root of 1/d2: d = 2 gives 0.25, its root 0.5
    // and s = 0.25. The max keeps a slightly negative rounding result from turning the root into a
    // NaN.
    const float s = std::sqrt(std::max(0.f, inv_d2)) / 2.f;
    float two_theta = 0.f;
    if (wave) {
      // Bragg's law makes lambda * s the sine of theta. With lambda = 1.5 and s = 0.25, x is
      // 0.375, theta about 22.02 and 2theta about 44.05 degrees. A reflection out of reach of the
      // wavelength (x of 1 or more) gets 180, since asin would give a NaN there.
      const float x = lambda * s;
      two_theta = x * x < 1.f ? 2.f * std::asin(x) * Deg : 180.f;
      // A constant, a cosine and a sine term are added together. Both angles on the right are
      // still the unshifted 2theta, because the sum is complete before it is added; splitting this
      // into several statements would change the result.
      two_theta += shift[0] + shift[1] * MG::cosd_sp(two_theta) + shift[2] * MG::sind_sp(two_theta);
    }
    // The shell reaches one per cent to each side of s: for s = 0.25 it runs from 0.2475 to
    // 0.2525. It can therefore hold reflections that are not equivalent to the requested one but
    // have nearly the same spacing.
    const float s1 = 0.99f * s, s2 = 1.01f * s;
    // n is the size asked for the list. Err_Refl has to be tested before n is used, and a negative
    // count is raised to 0.
    const int n = std::max(0, RU::Max_Reflections(s2, volume, s1));
    // A shell beyond any list is said, not given as a shell without reflections.
    if (RU::Err_Refl) {
      say_not_calculated(RU::Err_Refl_Mess.view());
      return;
    }
    RU::Reflection_List list;
    RU::Sorted_Reflection_List(Tabrix_Cell::crystal_cell, group, true, s1, s2, "s", n, list);
    // The error flag belongs to the library and not to this call, so it is cleared for each shell.
    // The tables come before the sums, the sums are left out when the tables failed, and the
    // single test afterwards catches a failure of either step.
    SF::Reset_SF_Error();
    SF::Init_SF_Tables(list, atoms, group, code);
    if (!SF::SF_Error) SF::Structure_Factors_List(atoms, group, list, code);
    if (SF::SF_Error) {
      say_not_calculated(SF::SF_Error_Message.view());
      return;
    }
    if (i == 1) {
      write_info("");
      write_info(wave ? "           H   K   L   Mult      2Theta     SinTh/Lda         dspc         |Fc|"
                        "         Phase          F-Real        F-Imag       |Fc|^2"
                      : "           H   K   L   Mult   SinTh/Lda          dspc         |Fc|         Phase"
                        "          F-Real        F-Imag       |Fc|^2");
      write_info("");
    }
    const int number = static_cast<int>(i);
    // The smaller of the reported count and the stored size bounds the loop, so a count larger
    // than the array cannot lead past its end. Ref is indexed from 1.
    const int nr = std::min(list.NRef, list.Ref.size());
    for (int r = 1; r <= nr; ++r) {
      const RU::Reflection_Record& rec = list.Ref(r);
      // One equal index in the same position is enough. For a request of 1 1 0, the row 1 0 1 is
      // shown through its h and 0 1 1 through its k, while -1 0 1 agrees nowhere and is left out.
      const bool shares = static_cast<float>(rec.H(1)) == h[0] || static_cast<float>(rec.H(2)) == h[1] ||
                          static_cast<float>(rec.H(3)) == h[2];
      if (!shares) continue;
      // The spacing is 1/(2S), the inverse of the step that made s: S = 0.25 gives back d = 2.
      const float dspc = 0.5f / rec.S, f2 = rec.Fc * rec.Fc;
      // The repeat counts must follow the arguments: seven f14.5 fields with the angle, six
      // without it, and then |Fc|^2 with three decimals. A column added here needs its place in
      // the heading too.
      write_info(wave ? sformat("(i5,3x,3i4,i5,7f14.5,f14.3)", number, rec.H(1), rec.H(2), rec.H(3), rec.Mult,
                                two_theta, rec.S, dspc, rec.Fc, rec.Phase, rec.A, rec.B, f2)
                      : sformat("(i5,3x,3i4,i5,6f14.5,f14.3)", number, rec.H(1), rec.H(2), rec.H(3), rec.Mult, rec.S,
                                dspc, rec.Fc, rec.Phase, rec.A, rec.B, f2));
    }
  }
  write_info("");
}

}  // namespace Tabrix_SF_HKL
