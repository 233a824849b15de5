// The tests' key to the calculator's model: a test sets up the crystal and the cell it needs through it.
#pragma once

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"

struct Tabrix_Test_Access {
  static constexpr Tabrix_Crystal_Data::Crystal_Data& crystal_data = Tabrix_Crystal_Data::Store::Values;
  // The cell record as a test sets it up: derived values too, where a case needs them without the derivation.
  static constexpr Tabrix_Unit_Cell::Cell_Record& cell_record = Tabrix_Unit_Cell::Store::Values;
  static constexpr Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& CIF_archive_fields =
      Tabrix_CIF_Archive_Fields::Store::Values;
  // The simulated pattern's profiles, as a case sets the widths or the step it needs.
  static constexpr std::array<Tabrix_Settings::Pattern_Simulation_Profile, 2>& pattern_profile =
      Tabrix_Settings::Profile_Store::Values;
  // The diffractometer, as a case names the device, the radiation or the texts it needs.
  static constexpr Tabrix_Settings::Device_Settings& device = Tabrix_Settings::Device_Store::Values;
  // The settings, the switches, the anodes and the beam, as a case sets the ones it needs.
  static constexpr Tabrix_Settings::Settings_Record& settings = Tabrix_Settings::Settings_Store::Values;
  static constexpr Tabrix_Settings::Command_Line_Switches& switches = Tabrix_Settings::Switch_Store::Values;
  static constexpr std::array<Tabrix_Settings::Anode_Row, 7>& X_anode_table = Tabrix_Settings::Anode_Store::Values;
  static constexpr Tabrix_Settings::Beam_State& beam = Tabrix_Settings::Beam_Store::Values;
};

namespace Tabrix_Crystal_Data {

// Tests alias this namespace as CD: it reads as the module and writes the crystal.
namespace Test_Writes {
using namespace Tabrix_Crystal_Data;
inline constexpr Crystal_Data& crystal_data = ::Tabrix_Test_Access::crystal_data;
}  // namespace Test_Writes

}  // namespace Tabrix_Crystal_Data

namespace Tabrix_CIF_Archive_Fields {

// Tests write the archive items through this namespace: it reads as the module and writes the items.
namespace Test_Writes {
using namespace Tabrix_CIF_Archive_Fields;
inline constexpr CIF_Archive_Fields& CIF_archive_fields = ::Tabrix_Test_Access::CIF_archive_fields;
}  // namespace Test_Writes

}  // namespace Tabrix_CIF_Archive_Fields
