// The echo of every current setting in the debug trace, written when DEBUG is typed at the prompt.
#include <string>
#include <tuple>

#include "keywords/Tabrix_Interactive.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "shell/Tabrix_Debug.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "shell/Tabrix_Shell.hpp"

namespace Tabrix_Debug {

namespace {

namespace TS = Tabrix_Settings;
using vx::rt::trim;

// Lists the current settings in the debug trace as key and value pairs in a fixed order, without
// changing them. write_debug_settings takes the values from the settings record, the device record
// and the command-line switches, and hands them to key, number or flag, which differ in how they
// lay out the value before write_debug_key_value gets it. device_block chooses its entries by the
// diffractometer flags. The lists of web addresses and user matrices are limited by their count
// and by a fixed maximum.
void key(std::string_view k, std::string_view v) { write_debug_key_value(k, trim(v)); }

// A number field followed by its comment, without trailing blanks.
void number(std::string_view k, std::string_view format, float x, std::string_view comment) {
  // The comment brings its own leading blanks, which set the distance to the number: 0.71 with
  // (f6.3) and "   !" gives " 0.710   !".
  key(k, vx::rt::sformat(format, x).append(comment));
}

void flag(std::string_view k, bool on, std::string_view comment = "") {
  // Goes past key on purpose: key would trim the blank after the "!" of a flag that has no
  // comment.
  write_debug_key_value(k, std::string(on ? "1     ! " : "0     ! ").append(comment));
}

void device_block() {
  const TS::Device_Settings& d = TS::device;
  // The index is used as it comes, so only the field constants of Tabrix_Settings belong here.
  auto text = [&](int field) { return d.texts[field]; };
  // Shared by the first two branches below, so that both list the radiation texts in the same
  // order.
  auto radiation = [&] {
    key("RADIATION_wavelength", text(TS::RADIATION_wavelength));
    key("RADIATION_type", text(TS::RADIATION_type));
    key("RADIATION_source", text(TS::RADIATION_source));
    key("RADIATION_monochromator", text(TS::RADIATION_monochromator));
    key("RADIATION_probe", text(TS::RADIATION_probe));
  };
  // APEX and D8_VENTURE come before everything else, while X2S gives way to KCCD and XCALIBUR.
  // With APEX and KCCD both set this list is written; with X2S and KCCD the next one is. When none
  // of the five flags is set, the block writes nothing.
  if (d.APEX || d.D8_VENTURE || (!d.KCCD && !d.XCALIBUR && d.X2S)) {
    key("MEASUREMENT_device_type", text(TS::MEASUREMENT_device_type));
    key("MEASUREMENT_method", text(TS::MEASUREMENT_method));
    key("MEASUREMENT_detector", text(TS::MEASUREMENT_detector));
    radiation();
  } else if (d.KCCD) {
    key("MEASUREMENT_device_type", text(TS::MEASUREMENT_device_type));
    key("MEASUREMENT_method", text(TS::MEASUREMENT_method));
    key("MEASUREMENT_device", text(TS::MEASUREMENT_device));
    key("DIFFRACTION_source", text(TS::DIFFRACTION_source));
    // The value is the text stored as MEASUREMENT_detector, though the key says
    // DIFFRACTION_detector; the last branch does the same.
    key("DIFFRACTION_detector", text(TS::MEASUREMENT_detector));
    key("DIFFRACTION_detector_area", text(TS::DIFFRACTION_detector_area));
    radiation();
  } else if (d.XCALIBUR) {
    // This list is the shortest: it has neither the radiation texts nor a DIFFRACTION_source.
    key("MEASUREMENT_device_type", text(TS::MEASUREMENT_device_type));
    key("MEASUREMENT_method", text(TS::MEASUREMENT_method));
    key("DIFFRACTION_detector", text(TS::MEASUREMENT_detector));
    key("DIFFRACTION_detector_area", text(TS::DIFFRACTION_detector_area));
  }
}

}  // namespace

void write_debug_settings() {
  const TS::Settings_Record& s = TS::settings;
  const TS::Device_Settings& d = TS::device;
  const Tabrix_Shell::Command_Line_Switches& sw = Tabrix_Shell::switches;
  write_debug_key_value("", "");
  key("TABRIX_ini        :", s.TABRIX_ini);
  key("TABRIX_css        :", s.TABRIX_css);
  key("TABRIX_report_css :", s.TABRIX_report_css);
  key("BROWSER", s.browser.name);
  key("EDITOR", s.editor.name);
  key("WORD", s.word.name);
  key("PDFLATEX", s.pdflatex.name);
  // Without an address the two keys are still written, with a question mark as value.
  if (s.WEB_count <= 0) {
    key("WEB_name", "?");
    key("WEB_address", "?");
  }
  // The second bound caps the list at Max_Web_Addresses entries, whatever WEB_count says.
  for (int i = 0; i < s.WEB_count && i < TS::Max_Web_Addresses; ++i) {
    key("WEB_name", s.WEB_name[static_cast<std::size_t>(i)]);
    key("WEB_address", s.WEB_address[static_cast<std::size_t>(i)]);
  }
  key("USER_name", s.USER_name);
  key("USER_first_name", s.USER_first_name);
  key("USER_address", s.USER_address);
  key("USER_web", s.USER_web);
  key("USER_team", s.USER_team);
  key("DEVICE_diffractometer", d.DEVICE_diffractometer);
  key("DEVICE_lab", d.DEVICE_lab);
  key("DEVICE_radiation", d.DEVICE_radiation);
  key("DEVICE_wave", d.DEVICE_wave);
  device_block();
  key("COMPUTING_data_collection", d.texts[TS::COMPUTING_data_collection]);
  key("COMPUTING_cell_refinement", d.texts[TS::COMPUTING_cell_refinement]);
  key("COMPUTING_data_reduction", d.texts[TS::COMPUTING_data_reduction]);
  number("SEARCH_I_sig", "(f5.2)", s.SEARCH_I_sig, "    ! sigma_I (used in the SEARCH_GROUP routine)");
  number("SEARCH_threshold", "(f6.3)", s.SEARCH_threshold, "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)");
  number("CONNECTIVITY_dmax", "(f6.2)", s.CONNECTIVITY_dmax, "    ! (in A) for connectivity calculations");
  // Formatted here because number takes a float and its formats, while this value is printed with
  // the integer format (i10).
  key("Max_ref", vx::rt::sformat("(i10)", s.Max_ref).append("    ! Max. number of hkl reflections in a file"));
  number("temperature", "(f8.2)", s.INS_temperature, "  ! experimental temperature");
  number("U_threshold", "(f8.2)", s.U_threshold, "    ! atoms with Uiso > u_threshold are excluded");
  const TS::Create_Requests& r = s.create_requests;
  flag("create_ACE", r.CREATE_ACE, ".ACE file for Carine");
  flag("create_CEL", r.CREATE_CEL, ".CEL file for PowderCELL");
  flag("create_QVL", r.CREATE_QVL, ".QVL file for TABRIX");
  flag("create_SVZ", r.CREATE_SVZ, ".SVZ file for Strucvue");
  // This request and create_PAT_PRF are read from the command-line switches, where the words PYMOL
  // and PAT set them; the other create flags come from the settings record.
  flag("create_CIF_PYMOL", sw.create_CIF_PYMOL, ".CIF file for PYMOL");
  flag("create_INS", r.CREATE_INS, ".INS file for SHELXL");
  flag("create_PAT_PRF", sw.create_PAT_PRF, ".PRF file for Vardex");
  flag("create_PCR", r.CREATE_PCR, ".PCR file for Vardex");
  number("LOCK_wave_value", "(f6.3)", s.LOCK_wave_value, "   !");
  flag("CIF_format80", s.CIF_format80);
  number("CIF_torsion_limit", "(f6.2)", s.CIF_torsion_limit, "   !");
  flag("Include_RES_file", s.include_RES_file);
  flag("Include_HKL_file", sw.include_HKL_file);
  flag("Update_parameters", s.update_parameters);
  flag("Report_header", s.report_header);
  // Trimmed before the mark is added; otherwise the "!" would stand behind any blanks that fill
  // the field.
  key("Report_logo_1", trim(s.report_logo_1).append(" !"));
  key("Report_logo_2", trim(s.report_logo_2).append(" !"));
  flag("Expert_mode", Tabrix_Interactive::expert_mode);
  // Written through key, so the line ends at the "!" without the blank that flag leaves there.
  key("Skip_start_menu", sw.skip_start_menu ? "1     !" : "0     !");
  flag("hkl_statistics", s.hkl_statistics);
  key("hkl_format", trim(s.hkl_format).append("  !"));
  key("cartesian_frame_type", trim(s.cartesian_frame_type).append("  !"));
  if (Tabrix_Interactive::expert_mode) flag("Ka1 Cu for pdp simulation", s.pdp_cu);
  // Slot 0 holds the X-ray profile and slot 1 the neutron one; the loop below relies on this order
  // for its labels.
  const TS::Pattern_Simulation_Profile& x = TS::pattern_profile[0];
  const TS::Pattern_Simulation_Profile& n = TS::pattern_profile[1];
  for (const auto& [p, prefix, background, scale] :
       {std::tuple{&x, "X_profile_", "X_pattern background", "X_pattern scale"},
        std::tuple{&n, "N_profile_", "Neutron pattern background", "Neutron pattern scale"}}) {
    // A std::string is needed because two plain character pointers can't be joined with +.
    const std::string pre = prefix;
    number(pre + "U", "(f8.5)", p->U, "   !");
    number(pre + "V", "(f8.5)", p->V, "   !");
    number(pre + "W", "(f8.5)", p->W, "   !");
    number(pre + "eta0", "(f8.5)", p->eta0, "   !");
    number(pre + "eta1", "(f8.5)", p->eta1, "   !");
    // This key carries no prefix and is the same for both profiles; its place after the X_ or N_
    // lines tells which one it belongs to.
    number("Pattern step", "(f8.5)", p->step, "   !");
    number(background, "(f10.5)", p->background, "   !");
    number(scale, "(f10.5)", p->scale, "   !");
  }
  key("Structure_solution_name", s.structure_solution_name);
  key("Structure_solution_reference", s.structure_solution_reference);
  key("Structure_solution_cif_ref", s.structure_solution_cif_ref);
  key("Structure_refinement_name", s.structure_refinement_name);
  key("Structure_refinement_reference", s.structure_refinement_reference);
  key("Structure_refinement_cif_ref", s.structure_refinement_cif_ref);
  key("Absorption_correction_name", s.absorption_correction_name);
  key("Absorption_correction_reference", s.absorption_correction_reference);
  key("Absorption_correction_cif_ref", s.absorption_correction_cif_ref);
  // m counts from 1 for the printed label and slot from 0 for the arrays. The second bound stops
  // the list at Max_User_Matrices.
  for (int m = 1; m <= s.user_matrix_count && m <= TS::Max_User_Matrices; ++m) {
    const auto slot = static_cast<std::size_t>(m - 1);
    std::string value;
    for (const auto& row : s.user_matrices[slot]) {
      value.append("  ");
      // Each element gets four columns without decimals, so a row of three takes 2 + 3 x 4 = 14
      // characters and fractions are shown rounded.
      for (float e : row) value.append(vx::rt::sformat("(f4.0)", e));
    }
    value.append("   ! ").append(trim(s.user_matrix_texts[slot]));
    // (i2) pads the number to two columns, so the third matrix is labelled "User matrix # 3".
    key(std::string("User matrix #").append(vx::rt::sformat("(i2)", m)), value);
  }
}

}  // namespace Tabrix_Debug
