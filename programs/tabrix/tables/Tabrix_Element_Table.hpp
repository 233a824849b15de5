// The calculator's element-data table: one row per element, filled group by group on first use, found by symbol.
#pragma once

#include <array>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Element_Table {

inline constexpr int Element_Rows = 201;
inline constexpr int Deuterium_Row = 201;
inline constexpr int Xray_Lines = 7;  // the anodes of X_anode_table: Ag, Mo, Cu, Ni, Co, Fe, Cr

struct Element_Data_Record {
  float weight = 0.f;                 // g/mol; 0 = no element
  vx::rt::Text<4> symbol;             // upper case
  vx::rt::Text<13> name;
  int Z = 0;
  float bcoh = 0.f;                   // 10^-12 cm; 0 = no value
  float sedinc = 0.f;                 // barn; 0 = no value or zero
  float sea = 0.f;                    // barn at 2200 m/s; 0 = no value or zero
  float sigma_coh = 0.f, sigma_inc = 0.f, sigma_abs = 0.f;  // working fields of the neutron absorption
  vx::rt::FVec<float, Xray_Lines> mac{};   // cm^2/g; -1.0 = not tabulated
  vx::rt::FVec<float, Xray_Lines> tics{};  // barn/atom; -1.0 = not tabulated
  float tics_anode = 0.f;             // working field of the X-ray absorption
  vx::rt::Text<22> configuration;
  float density = 0.f;                // g/cm^3, gases g/L; 0 = no value
  float radius = 0.f;                 // Angstrom; 0 = no value in this build
};

struct Element_Table_Access;  // this module's write key, defined where it writes
struct Element_Table_Variables {
  vx::rt::FVec<Element_Data_Record, Element_Rows> element_data_table{};
  // One per column group; false at start and after every reset of the global defaults.
  bool element_names_filled = false;
  bool element_properties_filled = false;
  bool neutron_data_filled = false;
  bool xray_data_filled = false;
};
// Written only by this module's files and by the tests' key.
using Element_Table_Store = vx::rt::Owned_State<Element_Table_Variables, Element_Table_Access, ::Tabrix_Test_Access>;
inline constexpr const vx::rt::FVec<Element_Data_Record, Element_Rows>& element_data_table =
    Element_Table_Store::View.element_data_table;
inline constexpr const bool& element_names_filled = Element_Table_Store::View.element_names_filled;
inline constexpr const bool& element_properties_filled = Element_Table_Store::View.element_properties_filled;
inline constexpr const bool& neutron_data_filled = Element_Table_Store::View.neutron_data_filled;
inline constexpr const bool& xray_data_filled = Element_Table_Store::View.xray_data_filled;
// The neutron cross sections of a row as the absorption computes them for the current wavelength.
void set_neutron_cross_sections(int row, float coherent, float incoherent, float absorption);
// The X-ray cross section of a row for the anode in use.
void set_anode_cross_section(int row, float value);

// Each writes only its own columns and gives the same contents however often and in whatever order they run.
void set_element_names_table();
void set_electronic_configuration_table();
void set_neutron_scattering_table();
void set_X_ray_absorption_table();

// The first-use rule: fill the group when its flag is false, then set the flag.
void use_element_names();
void use_element_properties();
void use_neutron_data();
void use_xray_data();

// Clears the four flags and leaves the contents as they are.
void reset_fill_flags();

// The row of a symbol (left-justified, compared in capitals without trailing blanks, rows 1 to 201 in order);
// 0 when no row has it or the key is blank. Reads the symbols as they are: the caller fills the names first.
int find_element_row(std::string_view symbol);

namespace detail {
struct Element_Values {
  float weight, density, radius, bcoh, sedinc, sea;
  std::array<float, Xray_Lines> mac, tics;
};
// Rows 1 to 103, then deuterium (generated).
extern const std::array<Element_Values, 104> element_values;
}  // namespace detail

}  // namespace Tabrix_Element_Table
