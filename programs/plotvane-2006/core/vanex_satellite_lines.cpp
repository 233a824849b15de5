/*
 * Turns a profile title into starting parameters, and edited parameters into the text lines of a
 * VECSCAN input file. Prefill works from its arguments alone, while Satellite_Lines also reads the
 * profile store and the shared peak list, so its result depends on what these hold at the call.
 * The lines are handed back to the caller; no file is opened here.
 */
#include "vanex_satellite_lines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"

namespace vanex_satellite_lines {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

Satellite_Input Prefill(std::string_view title, std::string_view scat_var, float first_constant) {
  Satellite_Input in;
  const vx::rt::Text<200> t(title);
  // Positions count from 1 and 0 means not found, so s + 4 as a zero-based offset is the first
  // character after the five-character marker.
  const int s = vx::rt::index(t.view(), "SPGR:");
  const int c = vx::rt::index(t.view(), "CELL:");
  in.lattice = s > 0 ? vx::rt::trim(t.view().substr(static_cast<std::size_t>(s + 4))) : std::string(" P");
  int title_end = c;
  if (c > 0) {
    // Without "SPGR:" the cell is the 60 characters after "CELL:", or what the text still holds of them.
    const int e = std::min(s > 0 ? s : c + 65, 201);
    // With "CELL:" at 11 and "SPGR:" at 70 this takes 54 characters from offset 15, positions 16
    // to 69. The test keeps the unsigned length from wrapping when "SPGR:" comes first or directly
    // after.
    in.cell = e - 1 >= c + 5 ? t.view().substr(static_cast<std::size_t>(c + 4), static_cast<std::size_t>(e - c - 5))
                             : std::string_view{};
  } else {
    in.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    title_end = vx::rt::len_trim(t.view()) + 1;
  }
  // title_end is one past the last character kept and at least 1 here, so a title starting with
  // "CELL:" gives an empty text.
  in.title = t.view().substr(0, static_cast<std::size_t>(title_end - 1));
  const std::string var = vx::rt::trim(scat_var);
  in.tolerance = var == "2theta" ? "  0.300 " : var == "TOF" ? " 2000.00 " : "";
  in.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
  in.k_div = "      100         100         100 ";
  in.wavelength = vx::rt::trim(vx::rt::sformat("(f14.5)", first_constant));
  return in;
}

std::vector<std::string> Satellite_Lines(const Satellite_Input& in, std::string_view stamp) {
  std::string path, var;
  if (P::Store().nperfiles >= 1) {
    path = vx::rt::trim(P::Info(1).folder.view());
    path.append(1, W::State().PathSep).append(vx::rt::trim(P::Info(1).file_name.view()));
    var = P::Pattern(1).scat_var.trimmed();
  } else {
    // An empty store leaves var blank as well, so neither tolerance line is written below.
    path.assign(1, W::State().PathSep);
  }
  std::vector<std::string> lines;
  lines.push_back("! Input file for VECSCAN");
  lines.push_back("! created by Plotvane-2006:" + vx::rt::trim(stamp));
  lines.push_back("! Data file : " + path);
  lines.push_back("TITLE " + in.title.trimmed());
  lines.push_back("SPGR    " + in.lattice.trimmed());
  lines.push_back("CELL    " + in.cell.trimmed());
  if (in.output >= 1 && in.output <= 3)
    lines.push_back(in.output == 1 ? "SHORT-OUTPUT" : in.output == 2 ? "LONG-OUTPUT" : "NO-OUTPUT");
  if (in.commensurate) lines.push_back("K_COMMENSURATE");
  if (var == "2theta") lines.push_back("CWTOL " + in.wavelength.trimmed() + "  " + in.tolerance.trimmed());
  else if (var == "TOF") lines.push_back("TOFTOL " + in.wavelength.trimmed() + "  " + in.tolerance.trimmed());
  lines.push_back("K_RANGE " + in.k_range.trimmed());
  lines.push_back("K_DIV   " + in.k_div.trimmed());
  lines.push_back("! peak_position  peak_intensity  peak_background");
  const auto& pk = W::State().Peak_List;
  // The count after the keyword and the loop share this capped n, so they agree.
  const int n = std::min(pk.n, W::Max_List_Points);
  // The list keyword follows the displayed x-space, whereas the tolerance line follows the first
  // profile's scattering variable.
  const std::string xs = P::Store().xspace.trimmed();
  const char* keyword = xs == "2theta" || xs == "----" ? "2THETA_LIST  "
                        : xs == "TOF"                  ? "TOF_LIST  "
                        : xs == "d-space"              ? "D_LIST  "
                        : xs == "q-space"              ? "Q_LIST  "
                        : xs == "s-space"              ? "D*_LIST  "
                                                       : nullptr;
  if (keyword) lines.push_back(keyword + vx::rt::sformat("(i5)", n));
  for (int i = 1; i <= n; ++i)
    lines.push_back(vx::rt::sformat("(3f15.5)", pk.pos(i), pk.intensity(i), pk.background(i)));
  return lines;
}

}  // namespace vanex_satellite_lines
