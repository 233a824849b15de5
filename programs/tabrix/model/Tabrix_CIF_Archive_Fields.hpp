// The archive items the calculator reads from input CIFs and writes back into the archive and its reports.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_CIF_Archive_Fields {

// Texts hold "?" until a reader fills them.
struct CIF_Archive_Fields {
  std::string formula_weight = "?", Flack = "?";
  std::vector<std::string> abs_structure_details;  // the detail lines, their count is the size
  std::string res_checksum = "?", hkl_checksum = "?";
  std::string Rint = "?", sigma_I_net_I = "?", number_reflns = "?";
  std::string h_min = "?", h_max = "?", k_min = "?", k_max = "?", l_min = "?", l_max = "?";
  std::string theta_min = "?", theta_max = "?", theta_full = "?";
  std::string measured_fraction_theta_full = "?", measured_fraction_theta_max = "?";
  std::string reflns_number_total = "?", reflns_number_gt = "?";
  std::string weighting_details = "?";
  std::string solution_primary = "?", solution_secondary = "?", solution_hydrogens = "?";
  std::string hydrogen_treatment = "constr";
  std::string extinction_method = "?", extinction_coef = "?";
  std::string refine_number_reflns = "?", refine_number_parameters = "?", refine_number_restraints = "?";
  std::string R_factor_all = "?", R_factor_gt = "?", wR_factor_ref = "?", wR_factor_gt = "?";
  std::string goodness_of_fit = "?", restrained_S = "?", shift_su_max = "?", shift_su_mean = "?";
  std::string diff_density_max = "?", diff_density_min = "?", diff_density_rms = "?";
  float measured_wavelength = 0.f;  // A
  std::array<std::string, 192> operator_store = filled("?");  // room for the 192 operators of a centred cubic group
  std::string chemical_formula_moiety = "?";
  // The further values the structural report prints, each from its one item of the archive CIF.
  std::string formula_sum = "?", formula_units_Z = "?", crystal_system = "?", space_group_H_M = "?",
              space_group_IT_number = "?";
  std::string cell_length_a = "?", cell_length_b = "?", cell_length_c = "?";
  std::string cell_angle_alpha = "?", cell_angle_beta = "?", cell_angle_gamma = "?", cell_volume = "?";
  std::string crystal_density_diffrn = "?", absorpt_coefficient_mu = "?", crystal_F_000 = "?";
  std::string crystal_size_max = "?", crystal_size_mid = "?", crystal_size_min = "?", crystal_colour = "?";
  std::string cell_measurement_reflns_used = "?", cell_measurement_theta_min = "?", cell_measurement_theta_max = "?";
  std::string absorpt_correction_type = "?", absorpt_correction_T_min = "?", absorpt_correction_T_max = "?";
  std::string measurement_device_type = "?", radiation_type = "?", radiation_source = "?", radiation_probe = "?",
              radiation_monochromator = "?", radiation_wavelength = "?", ambient_temperature = "?";
  std::string computing_structure_solution = "?";
  std::string block_name;    // the name of the last data block read, 32 characters at most
  bool WinGX_archive = false;  // an archive written by WinGX: kept for the rest of the run
  bool squeeze_used = false;   // the last archive read holds SQUEEZE results

  static std::array<std::string, 192> filled(const std::string& text) {
    std::array<std::string, 192> a;
    a.fill(text);
    return a;
  }
};
struct Archive_Reader_Access;  // the archive readers' write key (Tabrix_CIF_Archive_Fields_readers.hpp)
struct Owner_Access;           // this module's own operations

// Read by every folder through CIF_archive_fields; written only by the files that read an archive CIF (the
// readers' archive items, the report's and the archive completion's), through their view, whose accessor this
// module's source defines.
using Store = vx::rt::Owned_State<CIF_Archive_Fields, Owner_Access, ::Tabrix_Test_Access>;
inline constexpr const CIF_Archive_Fields& CIF_archive_fields = Store::View;

// Every item back to unknown: the start of the program and RESET.
void reset_CIF_archive_fields();
// What the writers of the archive and the report settle from it: the moiety formula (the sum, where the archive gave
// none) and operator row i (from 0; beyond the store's rows nothing), as the structure CIF written lists it.
void set_chemical_formula_moiety(const std::string& formula);
void set_operator_row(std::size_t i, const std::string& row);

}  // namespace Tabrix_CIF_Archive_Fields
