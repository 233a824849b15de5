// Keeps SQUEEZE's results, which the CIF must report whenever solvent was removed.
#include "readers/Tabrix_Squeeze_Results.hpp"

#include <string>
#include <vector>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Blocks::Reader_Writes {
// Looks for one SQUEEZE results file, copies its lines into the shared CIF block values and has
// the SQUEEZE block written from them. This module's own state keeps the chosen file name and
// whether the last call succeeded. The lines have to be stored before the CIF writer is called,
// because the call passes it only the block's name.
static auto& CIF_block_values = CIF_Blocks_Access::values().CIF_block_values;
}  // namespace Tabrix_CIF_Blocks::Reader_Writes

struct Tabrix_Squeeze_Results::Squeeze_Results_Access {
  static constexpr Squeeze_Results_Variables& Values = Squeeze_Results_Store::Values;
};

namespace {
auto& V = Tabrix_Squeeze_Results::Squeeze_Results_Access::Values;
}  // namespace

namespace Tabrix_Squeeze_Results {

void READ_SQUEEZE_FILE(std::string_view base_name) {
  Tabrix_Debug::trace_routine("READ_SQUEEZE_FILE");
  // Cleared before anything else, so every early return below leaves it false.
  V.squeeze_found = false;
  // The order is the priority: the remembered name wins over the two others, and an empty entry is
  // skipped.
  const std::string candidates[3] = {vx::rt::trim(V.squeeze_file_name), "platon_sqr.sqf",
                                     vx::rt::trim(base_name).append(".sqz")};
  std::string chosen;
  for (const std::string& c : candidates) {
    const std::string found = c.empty() ? std::string() : Tabrix_File_Names::resolve_file_name(c);
    if (!found.empty()) {
      chosen = found;
      break;
    }
  }
  if (chosen.empty() || !Tabrix_Settings::switches.include_SQUEEZE) return;
  V.squeeze_file_name = chosen;
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, chosen, {.status = "old", .action = "read"}).ok()) return;
  // Each reading holds its own file's lines: a second reading does not add them after the first one's.
  std::vector<std::string>& lines = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values.squeeze_lines;
  // Emptied only once the file is open, so a failed search or opening leaves the lines of the
  // earlier reading in place.
  lines.clear();
  std::string line;
  while (vx::rt::read_line(unit, line).ok()) {
    if (lines.size() == Max_Squeeze_Lines) {
      Tabrix_Screen::write_info("");
      Tabrix_Screen::write_info(std::string("  ! Warning: only the first ").append(std::to_string(Max_Squeeze_Lines))
                                   .append(" lines of ").append(chosen).append(" are kept"));
      Tabrix_Screen::write_info("");
      break;
    }
    if (line.size() > 256) line.resize(256);
    lines.push_back(line);
  }
  vx::rt::close(unit);
  V.squeeze_found = true;
  Tabrix_CIF_Blocks::write_CIF_file("SQUEEZE");
}

}  // namespace Tabrix_Squeeze_Results
