// A short summary of the current group, shown wherever a calculation needs the user to confirm it.
#include "physdata/Tabrix_Write_SG.hpp"

#include <string>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Tabrix_Write_SG {

namespace CS = ORVL_Crystallographic_Symmetry;
using Tabrix_Screen::write_info;

// The symbol decides which object is described: the shared current group, rebuilt in place, or a
// local one that leaves the shared group as it was. Both ways meet in one pointer, so the checks
// and the printing are written once.
void write_current_space_group(std::string_view symbol) {
  if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::trace_routine("write_current_space_group");
  // The group is built again from the symbol; one the library cannot read leaves no group, said as unknown.
  const std::string wanted = vx::rt::trim(symbol);
  // Declared at function level because group may point to it until the last line is printed.
  CS::Space_Group other;
  const CS::Space_Group* group = nullptr;
  // The symbols are compared letter for letter after trimming, so another spelling of the current
  // group takes the local route.
  if (wanted == vx::rt::trim(Tabrix_Crystal_Data::crystal_data.current_space_group_symbol)) {
    Tabrix_Space_Group::forget_current_space_group();
    if (Tabrix_Space_Group::set_current_space_group()) group = &Tabrix_Space_Group::current_space_group;
  } else {
    // The error flag is cleared first; otherwise a failure left from an earlier symbol would
    // reject this one.
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(wanted, other);
    if (!CS::Symmetry_Error && other.Multiplicity > 0) group = &other;
  }
  // The null test has to stand first, as Number is read through the pointer. A group that was
  // built but has number 0 is also reported as unknown, and then no CIF items are written.
  if (group == nullptr || group->Number == 0) {
    write_info("  !! Unknown space group !!");
    write_info("");
    return;
  }
  const CS::Space_Group& g = *group;
  write_info("");
  write_info("  > Space group:");
  write_info("");
  write_info(std::string("   .  Number of space group: ").append(vx::rt::sformat("(i3)", g.Number)));
  write_info(std::string("   . Hermann-Mauguin symbol: ").append(g.HM_Symbol.view()));
  write_info(std::string("   .       Crystal symmetry: ").append(g.Crystal_System.view()));
  write_info(std::string("   .             Laue class: ").append(g.Laue_Class.view()));
  write_info(std::string("   .           Lattice type: ").append(g.Centring_Text.view()));
  write_info(std::string("   .   General multiplicity: ").append(vx::rt::sformat("(i3)", g.Multiplicity)));
  write_info(std::string("   .         Centrosymmetry: ").append(g.Centrosymmetry_Text.view()));
  if (Tabrix_CIF_Output::ACTA_on()) Tabrix_CIF_Blocks::write_CIF_file("SPACE_GROUP");
}

}  // namespace Tabrix_Write_SG
