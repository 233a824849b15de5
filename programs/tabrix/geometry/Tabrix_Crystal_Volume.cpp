// The crystal's volume and equivalent radius from its dimensions, with their listing and the CIF crystal block.
#include "geometry/Tabrix_Crystal_Volume.hpp"

#include <cmath>
#include <string>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Crystal_Volume {

using Tabrix_Crystal_Size::Crystal_Size;
using Tabrix_Crystal_Size::crystal_size;

namespace {

// Written whatever the mode, so that a silent call still fills tabrix.cif.
void write_crystal_CIF_block() {
  // With ACTA off nothing is written to the CIF. Both exits of crystal_volume_calculation come
  // through this test, so neither has to make it again.
  if (Tabrix_CIF_Output::ACTA_on()) Tabrix_CIF_Blocks::write_CIF_file("CRYSTAL_INFORMATION");
}

}  // namespace

void crystal_volume_calculation(std::string_view mode) {
  Tabrix_Debug::trace_routine("crystal_volume_calculation");
  using Tabrix_Screen::write_info;
  // Leading blanks and case are dropped and three letters are compared: " OUTPUT" lists the
  // results, while "" or "no_out" only computes them.
  const bool out = vx::rt::lower(vx::rt::adjustl(mode)).substr(0, 3) == "out";
  // A reference, not a copy: the values printed further down are read after
  // derive_crystal_volume() has run, so they are the new ones.
  const Crystal_Size& s = crystal_size;
  if (out) {
    write_info("");
    constexpr std::string_view title = "          Crystal dimensions ";
    write_info(title, static_cast<int>(title.size()));
    write_info("          ------------------");
    write_info("");
  }
  // This has to come before both the listing and the CIF block. It runs in either mode, since a
  // silent call is made for its results alone.
  Tabrix_Crystal_Size::derive_crystal_volume();
  if (!out) {
    write_crystal_CIF_block();
    return;
  }
  write_info("");
  write_info(std::string(10, ' ').append("  > Crystal size (mm)   : ").append(
      vx::rt::sformat("(3(1x,f6.3))", s.dimensions[0], s.dimensions[1], s.dimensions[2])));
  write_info("");
  write_info(std::string("      . Crystal volume (mm3)             : ").append(vx::rt::sformat("(f8.5)", s.crystal_volume)));
  write_info(std::string("      . Crystal equiv. radius <Req> (mm) : ").append(vx::rt::sformat("(f8.5)", s.crystal_radius)));
  write_info("");
  write_crystal_CIF_block();
}

}  // namespace Tabrix_Crystal_Volume
