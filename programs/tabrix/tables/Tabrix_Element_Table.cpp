// Fills the element table on first use, so a session that never needs it never pays for it.
#include "tables/Tabrix_Element_Table.hpp"

#include <string>

#include "tables/Tabrix_Resonant_Table.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// Copies constant rows into a 1-based table of 201 rows, one group of columns at a time. Callers
// enter through the use_ functions, which test a flag, run the fill for that group and only then
// raise the flag; after reset_fill_flags the next use fills again. A fill puts blanks or "no
// value" marks where it has no data, and writes deuterium separately because its row 201 lies far
// from the run of elements. find_element_row works on the symbols as they stand, so the names must
// be filled before it. The last two functions store computed cross sections in working fields that
// no fill touches.
struct Tabrix_Element_Table::Element_Table_Access {
  static constexpr Element_Table_Variables& Values = Element_Table_Store::Values;
};

namespace {
// Writes go through V, while the flag tests and the symbol search below read the header's const
// names, which show the same store.
auto& V = Tabrix_Element_Table::Element_Table_Access::Values;
}  // namespace

namespace Tabrix_Element_Table {

namespace {

// Rows 1 to 103, as chemists write them (Lw keeps its old symbol); stored in upper case.
constexpr std::array<const char*, 103> symbols = {{
    "H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg",
    "Al", "Si", "P", "S", "Cl", "Ar", "K", "Ca", "Sc", "Ti", "V", "Cr",
    "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U", "Np", "Pu", "Am", "Cm",
    "Bk", "Cf", "Es", "Fm", "Md", "No", "Lw",
}};

// Rows 1 to 110; French, without accents, the old spellings kept.
constexpr std::array<const char*, 110> names = {{
    "Hydrogene", "Helium", "Lithium", "Beryllium", "Bore", "Carbone",
    "Azote", "Oxygene", "Fluor", "Neon", "Sodium", "Magnesium",
    "Aluminium", "Silicium", "Phosphore", "Soufre", "Chlore", "Argon",
    "Potassium", "Calcium", "Scandium", "Titane", "Vanadium", "Chrome",
    "Manganese", "Fer", "Cobalt", "Nickel", "Cuivre", "Zinc",
    "Gallium", "Germanium", "Arsenic", "Selenium", "Brome", "Krypton",
    "Rubidium", "Strontium", "Yttrium", "Zirconium", "Niobium", "Molybdene",
    "Technetium", "Ruthenium", "Rhodium", "Palladium", "Argent", "Cadmium",
    "Indium", "Etain", "Antimoine", "Tellure", "Iode", "Xenon",
    "Cesium", "Barium", "Lanthane", "Cerium", "Praseodyme", "Neodyme",
    "Promethium", "Samarium", "Europium", "Gadolinium", "Terbium", "Dysprosium",
    "Holmium", "Erbium", "Thullium", "Ytterbium", "Lutetium", "Hafnium",
    "Tantale", "Tungtene", "Rhenium", "Osmium", "Iridium", "Platine",
    "Or", "Mercure", "Thallium", "Plomb", "Bismuth", "Polonium",
    "Astate", "Radon", "Francium", "Radium", "Actinum", "Thorium",
    "Protactinium", "Uranium", "Neptunium", "Plutonium", "Americium", "Curium",
    "Berkelium", "Californium", "Einsteinium", "Fermium", "Mendelevium", "Nobelium",
    "Lawrencium", "Rutherfordium", "Dubnium", "Seaborgium", "Bohrium", "Hassium",
    "Meitneriume", "Ununnilium",
}};

// Rows 1 to 110.
constexpr std::array<const char*, 110> configurations = {{
    "1s1", "1s2", "1s2 2s1",
    "1s2 2s2", "1s2 2s2 2p1", "1s2 2s2 2p2",
    "1s2 2s2 2p3", "1s2 2s2 2p4", "1s2 2s2 2p5",
    "1s2 2s2 2p6", "[Ne] 3s1", "[Ne] 3s2",
    "[Ne] 3s2 3p1", "[Ne] 3s2 3p2", "[Ne] 3s2 3p3",
    "[Ne] 3s2 3p4", "[Ne] 3s2 3p5", "[Ne] 3s2 3p6",
    "[Ar] 4s1", "[Ar] 4s2", "[Ar] 3d1 4s2",
    "[Ar] 3d2 4s2", "[Ar] 3d3 4s2", "[Ar] 3d5 4s1",
    "[Ar] 3d5 4s2", "[Ar] 3d6 4s2", "[Ar] 3d7 4s2",
    "[Ar] 3d8 4s2", "[Ar] 3d10 4s1", "[Ar] 3d10 4s2",
    "[Ar] 3d10 4s2 4p1", "[Ar] 3d10 4s2 4p2", "[Ar] 3d10 4s2 4p3",
    "[Ar] 3d10 4s2 4p4", "[Ar] 3d10 4s2 4p5", "[Ar] 3d10 4s2 4p6",
    "[Kr] 5s1", "[Kr] 5s2", "[Kr] 4d1 5s2",
    "[Kr] 4d2 5s2", "[Kr] 4d4 5s1", "[Kr] 4d5 5s1",
    "[Kr] 4d5 5s2", "[Kr] 4d7 5s1", "[Kr] 4d8 5s1",
    "[Kr] 4d10", "[Kr] 4d10 5s1", "[Kr] 4d10 5s2",
    "[Kr] 4d10 5s2 5p1", "[Kr] 4d10 5s2 5p2", "[Kr] 4d10 5s2 5p3",
    "[Kr] 4d10 5s2 5p4", "[Kr] 4d10 5s2 5p5", "[Kr] 4d10 5s2 5p6",
    "[Xe] 6s1", "[Xe] 6s2", "[Xe] 5d1 6s2",
    "[Xe] 4f1 5d1 6s2", "[Xe] 4f3 5d0 6s2", "[Xe] 4f4 5d0 6s2",
    "[Xe] 4f5 5d0 6s2", "[Xe] 4f6 5d0 6s2", "[Xe] 4f7 5d0 6s2",
    "[Xe] 4f7 5d1 6s2", "[Xe] 4f9 5d0 6s2", "[Xe] 4f10 5d0 6s2",
    "[Xe] 4f11 5d0 6s2", "[Xe] 4f12 5d0 6s2", "[Xe] 4f13 5d0 6s2",
    "[Xe] 4f14 5d0 6s2", "[Xe] 4f14 5d1 6s2", "[Xe] 4f14 5d2 6s2",
    "[Xe] 4f14 5d3 6s2", "[Xe] 4f14 5d4 6s2", "[Xe] 4f14 5d5 6s2",
    "[Xe] 4f14 5d6 6s2", "[Xe] 4f14 5d7 6s2", "[Xe] 4f14 5d9 6s1",
    "[Xe] 4f14 5d10 6s1", "[Xe] 4f14 5d10 6s2", "[Xe] 4f14 5d10 6s2 6p1",
    "[Xe] 4f14 5d10 6s2 6p2", "[Xe] 4f14 5d10 6s2 6p3", "[Xe] 4f14 5d10 6s2 6p4",
    "[Xe] 4f14 5d10 6s2 6p5", "[Xe] 4f14 5d10 6s2 6p6", "[Rn] 7s1",
    "[Rn] 7s2", "[Rn] 6d2 7s1", "[Rn] 5f0 6d2 7s2",
    "[Rn] 5f2 6d1 7s2", "[Rn] 5f3 6d1 7s2", "[Rn] 5f4 6d1 7s2",
    "[Rn] 5f6 6d0 7s2", "[Rn] 5f7 6d0 7s2", "[Rn] 5f7 6d1 7s2",
    "[Rn] 5f8 6d1 7s2", "[Rn] 5f10 6d0 7s2", "[Rn] 5f11 6d0 7s2",
    "[Rn] 5f12 6d0 7s2", "[Rn] 5f13 + 6d0 7s2", "[Rn] 5f14 + 6d0 7s2",
    "[Rn] 5f14 + 6d1 7s2", "[Rn] 5f14 + 6d2 7s2", "[Rn] 5f14 + 6d3 7s2 ?",
    "[Rn] 5f14 + 6d4 7s2 ?", "[Rn] 5f14 + 6d5 7s2 ?", "[Rn] 5f14 + 6d6 7s2 ?",
    "[Rn] 5f14 + 6d7 7s2 ?", "[Rn] 5f14 + 6d8 7s2 ?",
}};

}  // namespace

// Blanks both text columns over all rows before filling them, so a second run gives the same
// contents. Rows 104 to 110 get a name but keep a blank symbol, so find_element_row cannot return
// them.
void set_element_names_table() {
  auto& t = V.element_data_table;
  for (int i = 1; i <= Element_Rows; ++i) t(i).symbol = "";
  // Table rows count from 1 and the array from 0: row 26 takes symbols[25], "Fe".
  for (int i = 1; i <= 103; ++i) t(i).symbol = symbols[static_cast<std::size_t>(i - 1)];
  t(Deuterium_Row).symbol = "D";
  // Must come after the symbols and the "D" are in place. The search turns its key into capitals,
  // so a symbol left as "Fe" would not match the key "FE".
  for (int i = 1; i <= Element_Rows; ++i) t(i).symbol = ORVL_Text_Tools::Upper_Case_Copy(t(i).symbol.view());
  for (int i = 1; i <= Element_Rows; ++i) t(i).name = "";
  for (int i = 1; i <= 110; ++i) t(i).name = names[static_cast<std::size_t>(i - 1)];
  t(Deuterium_Row).name = "Deuterium";
}

// Besides the configuration this fills weight, Z, density and radius, all under the
// element_properties_filled flag.
void set_electronic_configuration_table() {
  auto& t = V.element_data_table;
  const auto& v = detail::element_values;
  // Stops at row 200 because row 201 gets its weight and Z unconditionally below.
  for (int i = 1; i <= Element_Rows - 1; ++i) {
    t(i).weight = 0.f;
    t(i).Z = 0;
  }
  for (int i = 1; i <= 103; ++i) {
    t(i).weight = v[static_cast<std::size_t>(i - 1)].weight;
    t(i).Z = i;
  }
  // Deuterium is the 104th generated entry, hence index 103. Its Z is 1 like hydrogen's, so Z
  // alone does not tell rows 1 and 201 apart.
  t(Deuterium_Row).weight = v[103].weight;
  t(Deuterium_Row).Z = 1;
  for (int i = 1; i <= Element_Rows; ++i) t(i).configuration = "";
  for (int i = 1; i <= 110; ++i) t(i).configuration = configurations[static_cast<std::size_t>(i - 1)];
  t(Deuterium_Row).configuration = "1s1";
  // Runs over all 201 rows, and the loop after it stops at 103, so deuterium keeps density and
  // radius 0, the mark for no value.
  for (int i = 1; i <= Element_Rows; ++i) t(i).density = t(i).radius = 0.f;
  for (int i = 1; i <= 103; ++i) {
    t(i).density = v[static_cast<std::size_t>(i - 1)].density;
    t(i).radius = v[static_cast<std::size_t>(i - 1)].radius;
  }
}

// Fills the three tabulated neutron columns only. The sigma_ fields belong to
// set_neutron_cross_sections and keep their contents here.
void set_neutron_scattering_table() {
  auto& t = V.element_data_table;
  const auto& v = detail::element_values;
  for (int i = 1; i <= Element_Rows - 1; ++i) t(i).bcoh = t(i).sedinc = t(i).sea = 0.f;
  auto store = [&](int row, const detail::Element_Values& e) {
    t(row).bcoh = e.bcoh;
    t(row).sedinc = e.sedinc;
    t(row).sea = e.sea;
  };
  // The copy ends at row 96, so rows 97 to 200 stay at the zeros set above even though the
  // generated values run on to 103.
  for (int i = 1; i <= 96; ++i) store(i, v[static_cast<std::size_t>(i - 1)]);
  store(Deuterium_Row, v[103]);
}

void set_X_ray_absorption_table() {
  auto& t = V.element_data_table;
  const auto& v = detail::element_values;
  for (int i = 1; i <= Element_Rows; ++i) {
    // The mark for a missing value is -1 here, not 0 as in the neutron columns, so a reader must
    // test the sign before using an entry.
    t(i).mac.fill(-1.f);
    t(i).tics.fill(-1.f);
  }
  auto store = [&](int row, const detail::Element_Values& e) {
    for (int k = 1; k <= Xray_Lines; ++k) {
      // The line number k counts from 1 in the table and from 0 in the generated arrays: k = 3,
      // copper, reads element 2.
      t(row).mac(k) = e.mac[static_cast<std::size_t>(k - 1)];
      t(row).tics(k) = e.tics[static_cast<std::size_t>(k - 1)];
    }
  };
  // Rows 99 to 200 keep -1 in all seven lines; this limit differs from the 96 of the neutron fill.
  for (int i = 1; i <= 98; ++i) store(i, v[static_cast<std::size_t>(i - 1)]);
  store(Deuterium_Row, v[103]);
}

void use_element_names() {
  if (element_names_filled) return;
  set_element_names_table();
  // Raised after the fill, so a fill that throws leaves the flag false and the next call starts
  // again.
  V.element_names_filled = true;
}

void use_element_properties() {
  if (element_properties_filled) return;
  set_electronic_configuration_table();
  V.element_properties_filled = true;
}

// The energy-dependent rare-earth table shares this flag.
void use_neutron_data() {
  // One flag answers for two tables, so it may be raised only when both are filled; resetting it
  // makes the next call rebuild both.
  if (neutron_data_filled) return;
  set_neutron_scattering_table();
  Tabrix_Resonant_Table::set_neutron_RE_table();
  V.neutron_data_filled = true;
}

void use_xray_data() {
  if (xray_data_filled) return;
  set_X_ray_absorption_table();
  V.xray_data_filled = true;
}

// The old contents stay readable until the next use_ call rewrites them with the same constants.
// The working cross sections survive that refill.
void reset_fill_flags() {
  V.element_names_filled = V.element_properties_filled = V.neutron_data_filled = V.xray_data_filled = false;
}

// Scans the rows in order and returns the first match: " fe" is shifted left and put in capitals
// as "FE", which gives row 26.
int find_element_row(std::string_view symbol) {
  const std::string key = ORVL_Text_Tools::Upper_Case_Copy(vx::rt::adjustl(symbol));
  // A blank key would land on the first row without a symbol.
  if (vx::rt::len_trim(key) == 0) return 0;
  for (int i = 1; i <= Element_Rows; ++i) {
    if (vx::rt::same(element_data_table(i).symbol.view(), key)) return i;
  }
  // 0 is not a row of the table, so callers must test for it before they index or call the setters
  // below.
  return 0;
}

}  // namespace Tabrix_Element_Table

// Replaces the row's earlier results. The row is used as an index without a check, so it must lie
// in 1 to 201.
void Tabrix_Element_Table::set_neutron_cross_sections(int row, float coherent, float incoherent, float absorption) {
  Element_Data_Record& e = V.element_data_table(row);
  e.sigma_coh = coherent;
  e.sigma_inc = incoherent;
  e.sigma_abs = absorption;
}

// Holds a single value per row, so a change of anode needs a new call for each row in use; the
// seven values in tics stay as tabulated. The row must be 1 to 201.
void Tabrix_Element_Table::set_anode_cross_section(int row, float value) { V.element_data_table(row).tics_anode = value; }
