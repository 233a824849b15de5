// Reports what an absorption coefficient means for the crystal at hand: transmission and correction.
#include "physdata/Tabrix_Transmission.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_SADABS_Ratio.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Transmission {

namespace {

using Tabrix_Screen::write_info;
using vx::rt::sformat;

// A fixed text goes out at its full length, trailing blanks included.
void fixed(std::string_view text) { write_info(text, static_cast<int>(text.size())); }

using Tabrix_Request_Keywords::requested;

// Either the setting or a run started to make an archive counts. In write_mu this silences the mu
// and transmission lines and lets the SADABS ratio replace the expected minimum.
bool archive_mode() { return Tabrix_Settings::switches.CREATE_ARCHIVE || Tabrix_CIF_Output::create_archive_run; }

}  // namespace

float calcul_transmission(float a, float b) { return std::exp(-(a * b)); }

// The stages depend on different things. The transmission range and the SADABS part need a known
// crystal size; the distance table and the list of sources need just the screen output, and they
// appear in archive mode as well.
void write_mu(std::string_view origin) {
  const std::string arg = vx::rt::trim(origin);
  Tabrix_Debug::trace_routine(std::string("write_mu (").append(arg).append(")"));
  // This is a reference and not a copy, so the transmission limits and the ratio read through v
  // further down are the ones set during this call.
  const Tabrix_CIF_Blocks::CIF_Block_Values& v = Tabrix_CIF_Blocks::CIF_block_values;
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const bool out = Tabrix_Settings::switches.results_output && Tabrix_Cell::on_screen;
  const bool archive = archive_mode();
  const bool acta = Tabrix_CIF_Output::ACTA_on();
  const float mu = v.absorption_mu;
  // One cm is 10 mm, so 10 cm-1 is 1 mm-1. The crystal dimensions and the distances are in mm,
  // which is why the exponentials take mu_mm and not mu.
  const float mu_mm = 0.1f * mu;

  if (out && !archive) {
    write_info("");
    write_info(sformat("(a,f10.5,a)", "   > mu:   ", mu, " cm-1"));
    write_info(sformat("(a,f10.5,a)", "           ", mu_mm, " mm-1"));
  }
  if (acta) Tabrix_CIF_Blocks::write_CIF_file("ABSORPTION");

  if (d.size_defined) {
    const float R = Tabrix_Crystal_Size::crystal_size.crystal_radius;
    if (out && !archive && R > 0.001f) {
      write_info("");
      write_info(sformat("(a,f10.5,a)", "   > <R>   : ", R, " mm"));
      write_info(sformat("(a,f10.5)", "   > mu*<R>: ", mu_mm * R));
      write_info("");
    }
    const auto& s = d.crystal_size;
    // The smallest and largest are searched among all three sizes, so their order in crystal_size
    // does not matter here.
    const float d_min = std::min({s[0], s[1], s[2]});
    const float d_max = std::max({s[0], s[1], s[2]});
    // The longest path lets the least through, so d_max gives the minimum and d_min the maximum.
    // For 1 mm-1 and a crystal of 0.1 x 0.2 x 0.3 mm the range is exp(-0.3) = 0.741 to exp(-0.1) =
    // 0.905.
    Tabrix_CIF_Blocks::set_transmission_range(calcul_transmission(mu_mm, d_max), calcul_transmission(mu_mm, d_min));
    if (out && !archive) {
      write_info("");
      write_info(sformat("(a,f7.4,a,f10.4)", "    . Min of transmission (for x =  ", d_max, " mm) = ", v.transmission_min));
      write_info(sformat("(a,f7.4,a,f10.4)", "    . Max of transmission (for x =  ", d_min, " mm) = ", v.transmission_max));
    }
    if (archive || acta) {
      for (const char* flag : {"REF_APEX", "REF_X2S", "REF_D8V_CU", "REF_D8V_MO"}) {
        if (requested(flag)) Tabrix_CIF_Blocks::write_CIF_file("SADABS");
      }
      // This call must come before sadabs_ratio is read. A ratio of zero or less is treated below
      // as no ratio at hand.
      Tabrix_SADABS_Ratio::GET_SADABS_RATIO();
      const float ratio = v.sadabs_ratio;
      if (archive) {
        // The archive takes Tmin from the ratio and keeps the expected Tmax: 0.905 with a ratio of
        // 0.85 gives 0.769. Outside archive mode the range from the crystal size stays as it is,
        // is written as TMIN and TMAX, and the ratio appears just in the advice on the screen.
        if (ratio > 0.f) Tabrix_CIF_Blocks::set_transmission_range(v.transmission_max * ratio, v.transmission_max);
      } else {
        Tabrix_CIF_Blocks::write_CIF_file("TMIN");
        Tabrix_CIF_Blocks::write_CIF_file("TMAX");
      }
      if (out && !archive) {
        write_info("");
        fixed("   Tmax and Tmin values correspond to EXPECTED values calculated from crystal size.");
        if (ratio > 0.f) {
          fixed("   If SADABS program has been used for absorption correction, it provided one ");
          fixed("   'relative-correction-factor'. In such a case, Tmax should be given as");
          fixed("   Tmax_expected and Tmin = Tmax * 'relative-correction-factor'");
          write_info(sformat("(3x,a,f8.4,a,f8.4)", " Tmin = Tmax * ", ratio, " = ", v.transmission_max * ratio));
        }
        write_info("");
      }
    }
  }

  // These distances come from the user's request and need no crystal size, so the table stands
  // outside the size block.
  const std::vector<float>& distances = Tabrix_Value_Requests::value_requests.transmission_values;
  if (!distances.empty() && out) {
    write_info("");
    fixed("      dimension (mm)             transmission coefficient");
    for (float x : distances) write_info(sformat("(10x,f7.4,20x,f10.4)", x, calcul_transmission(mu_mm, x)));
    write_info("");
  }

  // The comparison is exact after trimming. A beam that is neither X-rays nor neutrons gets no
  // source lines.
  if (arg == "yes" && out) {
    const Tabrix_Settings::Beam_State& b = Tabrix_Settings::beam;
    if (b.beam_is_X_rays) {
      write_info("");
      fixed("  Xrays total interaction cross sections values (in barns) are extracted from: ");
      fixed("    Crystallographic Internationales Tables vol.C  1995, p.193-199 ");
      write_info("");
    } else if (b.beam_is_neutrons) {
      write_info("");
      fixed("  Neutron cross-sections values (in barns) are extracted from:");
      fixed("    V.F. Sears, Neutron scattering lengths and cross sections, Neutron News 3 (1992) 26-37");
      write_info("");
    }
  }
}

}  // namespace Tabrix_Transmission
