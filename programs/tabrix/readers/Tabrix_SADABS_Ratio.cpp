// Takes the transmission ratio SADABS reported, so the absorption items of the CIF agree with it.
#include "readers/Tabrix_SADABS_Ratio.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Blocks::Reader_Writes {
static auto& CIF_block_values = CIF_Blocks_Access::values().CIF_block_values;
}  // namespace Tabrix_CIF_Blocks::Reader_Writes

namespace Tabrix_SADABS_Ratio {

namespace {

constexpr std::string_view File = "import.cif";
constexpr std::string_view Ratio_Text = "# Ratio of minimum to maximum apparent transmission:";
constexpr std::string_view Estimate_Text = "# Estimated minimum and maximum transmission:";
constexpr float No_Value = -999.f;

// Every line of the file that holds the text, left-adjusted and cut at 256 characters, goes to take with what
// follows its first ":". A missing file is said and reads as empty.
void scan(std::string_view text, const std::function<void(std::string_view)>& take) {
  if (!Tabrix_Screen::test_file_exist(File, "out")) return;
  const int unit = vx::rt::free_unit();
  if (unit < 0 || vx::rt::open(unit, File, {.status = "old", .action = "read"}).error()) return;
  std::string line;
  while (vx::rt::read_line(unit, line).ok()) {
    if (line.size() > 256) line.resize(256);
    const std::string l = vx::rt::adjustl(line);
    if (l.find(text) == std::string::npos) continue;
    const std::size_t colon = l.find(':');
    take(std::string_view(l).substr(colon + 1));
  }
  vx::rt::close(unit);
}

bool read_reals(std::string_view text, float& a) {
  float x = 0.f;
  if (!vx::rt::read_list_from(text, x).ok() || !std::isfinite(x)) return false;
  a = x;
  return true;
}

bool read_reals(std::string_view text, float& a, float& b) {
  float x = 0.f, y = 0.f;
  if (!vx::rt::read_list_from(text, x, y).ok() || !std::isfinite(x) || !std::isfinite(y)) return false;
  a = x;
  b = y;
  return true;
}

}  // namespace

void GET_SADABS_RATIO() {
  Tabrix_Debug::trace_routine("GET_SADABS_RATIO");
  Tabrix_CIF_Blocks::CIF_Block_Values& v = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values;
  scan(Ratio_Text, [&](std::string_view rest) {
    float r = No_Value;
    if (!read_reals(rest, r) || r < 0.f || r > 1.f) r = No_Value;
    v.sadabs_ratio = r;
  });
  if (!(v.sadabs_ratio < 0.f)) return;
  scan(Estimate_Text, [&](std::string_view rest) {
    float t_min = 0.f, t_max = 0.f;
    if (!read_reals(rest, t_min, t_max)) {
      v.sadabs_ratio = No_Value;
      return;
    }
    v.sadabs_Tmin = t_min;
    v.sadabs_Tmax = t_max;
    // A maximum of 0 gives no ratio rather than an infinite one.
    v.sadabs_ratio = t_max != 0.f ? t_min / t_max : No_Value;
  });
}

}  // namespace Tabrix_SADABS_Ratio
