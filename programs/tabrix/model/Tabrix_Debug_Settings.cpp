// The echoes of the settings in the debug trace: every current setting (DEBUG at the prompt), the start values
// when no settings file is found, and what each group of the settings file gave.
#include <string>
#include <tuple>
#include <utility>

#include "model/Tabrix_Debug_Settings.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Debug_Settings {

namespace {

namespace TS = Tabrix_Settings;
using Tabrix_Debug::write_debug_key_value;
using vx::rt::trim;

// Trims the value before it goes to the trace, so padding at the end of a stored text is dropped.
// A line that is to keep its closing blank goes to write_debug_key_value directly, as in flag.
void key(std::string_view k, std::string_view v) { write_debug_key_value(k, trim(v)); }

// A number field followed by its comment, without trailing blanks.
void number(std::string_view k, std::string_view format, float x, std::string_view comment) {
  // Field and comment are joined into one value before key trims it, so a comment given as "   !"
  // and one given as "   ! " end in the same line.
  key(k, vx::rt::sformat(format, x).append(comment));
}

// Does not go through key: with the default empty comment the value is "1     ! " or "0     ! ",
// and trimming would take off the last blank. The start-value echo spells out the same form by
// hand, so the two echoes agree.
void flag(std::string_view k, bool on, std::string_view comment = "") {
  write_debug_key_value(k, std::string(on ? "1     ! " : "0     ! ").append(comment));
}

// Two records feed this list: the PYMOL and PAT_PRF requests are command-line switches, the others
// belong to create_requests. The start-value echo does not call this; it writes its own list,
// which has no .PCR line.
void create_lines(bool pcr) {
  const TS::Create_Requests& r = TS::settings.create_requests;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  flag("create_ACE", r.CREATE_ACE, ".ACE file for Carine");
  flag("create_CEL", r.CREATE_CEL, ".CEL file for PowderCELL");
  flag("create_QVL", r.CREATE_QVL, ".QVL file for TABRIX");
  flag("create_SVZ", r.CREATE_SVZ, ".SVZ file for Strucvue");
  flag("create_CIF_PYMOL", sw.create_CIF_PYMOL, ".CIF file for PYMOL");
  flag("create_INS", r.CREATE_INS, ".INS file for SHELXL");
  flag("create_PAT_PRF", sw.create_PAT_PRF, ".PRF file for Vardex");
  if (pcr) flag("create_PCR", r.CREATE_PCR, ".PCR file for Vardex");
}

// Shared by the full echo and the Device group. The texts for solution, refinement, graphics and
// publication are not written here but by write_debug_user_device_settings.
void computing_lines() {
  const TS::Device_Settings& d = TS::device;
  key("COMPUTING_data_collection", d.texts[TS::COMPUTING_data_collection]);
  key("COMPUTING_cell_refinement", d.texts[TS::COMPUTING_cell_refinement]);
  key("COMPUTING_data_reduction", d.texts[TS::COMPUTING_data_reduction]);
}

// These four are members of their own in Device_Settings, not entries of texts, and are written
// whatever diffractometer kind is set.
void device_lines() {
  const TS::Device_Settings& d = TS::device;
  key("DEVICE_diffractometer", d.DEVICE_diffractometer);
  key("DEVICE_lab", d.DEVICE_lab);
  key("DEVICE_radiation", d.DEVICE_radiation);
  key("DEVICE_wave", d.DEVICE_wave);
}

void user_matrix_lines() {
  const TS::Settings_Record& s = TS::settings;
  // m is the number shown and slot the index, so matrix #1 is read from slot 0. The second bound
  // stops the loop at Max_User_Matrices even if the count is larger; a count of 0 writes nothing.
  for (int m = 1; m <= s.user_matrix_count && m <= TS::Max_User_Matrices; ++m) {
    const auto slot = static_cast<std::size_t>(m - 1);
    std::string value;
    // Each row opens with two blanks and gives every element four columns without decimals, so a
    // row of three elements takes 2 + 3 * 4 = 14 columns and the rows follow each other on one
    // line.
    for (const auto& row : s.user_matrices[slot]) {
      value.append("  ");
      for (float e : row) value.append(vx::rt::sformat("(f4.0)", e));
    }
    value.append("   ! ").append(trim(s.user_matrix_texts[slot]));
    // The two-column number keeps the keys the same length: "User matrix # 1" and "User matrix
    // #10".
    key(std::string("User matrix #").append(vx::rt::sformat("(i2)", m)), value);
  }
}

// Shared by the full echo and the Programs group, so a label changed here changes in both.
void program_lines() {
  const TS::Settings_Record& s = TS::settings;
  key("Structure_solution_name", s.structure_solution_name);
  key("Structure_solution_reference", s.structure_solution_reference);
  key("Structure_solution_cif_ref", s.structure_solution_cif_ref);
  key("Structure_refinement_name", s.structure_refinement_name);
  key("Structure_refinement_reference", s.structure_refinement_reference);
  key("Structure_refinement_cif_ref", s.structure_refinement_cif_ref);
  key("Absorption_correction_name", s.absorption_correction_name);
  key("Absorption_correction_reference", s.absorption_correction_reference);
  key("Absorption_correction_cif_ref", s.absorption_correction_cif_ref);
}

// Shared by the full echo, the start-value echo and the Parameters group. The values are read from
// the current settings each time, also when the start values are echoed.
void search_lines() {
  const TS::Settings_Record& s = TS::settings;
  number("SEARCH_I_sig", "(f5.2)", s.SEARCH_I_sig, "    ! sigma_I (used in the SEARCH_GROUP routine)");
  number("SEARCH_threshold", "(f6.3)", s.SEARCH_threshold, "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)");
  number("CONNECTIVITY_dmax", "(f6.2)", s.CONNECTIVITY_dmax, "    ! (in A) for connectivity calculations");
}

// Max_ref is written as a whole number with (i10), so it is formatted here and not through number,
// which takes a float.
void max_ref_line() {
  key("Max_ref", vx::rt::sformat("(i10)", TS::settings.Max_ref).append("    ! Max. number of hkl reflections in a file"));
}

// The key lines of each diffractometer kind; the echoes choose the kind each in their own way.
std::string_view device_text(int field) { return TS::device.texts[field]; }

// Does not test the diffractometer kind. The callers decide whether these lines follow the
// measurement lines, so the choice stays in one place for each echo.
void radiation_lines() {
  key("RADIATION_wavelength", device_text(TS::RADIATION_wavelength));
  key("RADIATION_type", device_text(TS::RADIATION_type));
  key("RADIATION_source", device_text(TS::RADIATION_source));
  key("RADIATION_monochromator", device_text(TS::RADIATION_monochromator));
  key("RADIATION_probe", device_text(TS::RADIATION_probe));
}

// The list for the APEX, D8_VENTURE and X2S flags; both callers follow it with radiation_lines.
void area_detector_lines() {
  key("MEASUREMENT_device_type", device_text(TS::MEASUREMENT_device_type));
  key("MEASUREMENT_method", device_text(TS::MEASUREMENT_method));
  key("MEASUREMENT_detector", device_text(TS::MEASUREMENT_detector));
}

void kccd_lines() {
  key("MEASUREMENT_device_type", device_text(TS::MEASUREMENT_device_type));
  key("MEASUREMENT_method", device_text(TS::MEASUREMENT_method));
  key("MEASUREMENT_device", device_text(TS::MEASUREMENT_device));
  key("DIFFRACTION_source", device_text(TS::DIFFRACTION_source));
  // The label says DIFFRACTION_detector, but the text is the MEASUREMENT_detector entry, the same
  // one that area_detector_lines shows under its own name. A change to that entry therefore shows
  // in the lists of all kinds.
  key("DIFFRACTION_detector", device_text(TS::MEASUREMENT_detector));
  key("DIFFRACTION_detector_area", device_text(TS::DIFFRACTION_detector_area));
}

// The KCCD list without MEASUREMENT_device and DIFFRACTION_source.
void xcalibur_lines() {
  key("MEASUREMENT_device_type", device_text(TS::MEASUREMENT_device_type));
  key("MEASUREMENT_method", device_text(TS::MEASUREMENT_method));
  key("DIFFRACTION_detector", device_text(TS::MEASUREMENT_detector));
  key("DIFFRACTION_detector_area", device_text(TS::DIFFRACTION_detector_area));
}

// The device block of the settings echo, chosen on the diffractometer kind.
void device_block() {
  const TS::Device_Settings& d = TS::device;
  // The order of the tests decides when several flags are set. X2S counts here only if neither
  // KCCD nor XCALIBUR is set: with KCCD and X2S both on, the KCCD lines are written, while the
  // Device group's echo tests X2S first and writes the area detector lines.
  if (d.APEX || d.D8_VENTURE || (!d.KCCD && !d.XCALIBUR && d.X2S)) {
    area_detector_lines();
    radiation_lines();
  } else if (d.KCCD) {
    kccd_lines();
    radiation_lines();
  } else if (d.XCALIBUR) {
    xcalibur_lines();
  }
}

}  // namespace

// Prints the current state from several records: the settings, the device, the command-line
// switches, the session and the pattern profiles. It changes none of them, so it can be called at
// any time. Lines written by a shared helper stay the same in the other echoes; a label written
// out here has its own copy there and must be changed in each.
void write_debug_settings() {
  const TS::Settings_Record& s = TS::settings;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  write_debug_key_value("", "");
  key("TABRIX_ini        :", s.TABRIX_ini);
  key("TABRIX_css        :", s.TABRIX_css);
  key("TABRIX_report_css :", s.TABRIX_report_css);
  key("BROWSER", s.browser.name);
  key("EDITOR", s.editor.name);
  key("WORD", s.word.name);
  key("PDFLATEX", s.pdflatex.name);
  // With no address stored, a pair of "?" lines keeps both keys in the echo. The Web group's echo
  // has no such pair and writes nothing in that case.
  if (s.WEB_count <= 0) {
    key("WEB_name", "?");
    key("WEB_address", "?");
  }
  // Bounded by the count and by Max_Web_Addresses, so a count above the maximum cannot lead past
  // the last entry. After the "?" pair above the loop does not run.
  for (int i = 0; i < s.WEB_count && i < TS::Max_Web_Addresses; ++i) {
    key("WEB_name", s.WEB_name[static_cast<std::size_t>(i)]);
    key("WEB_address", s.WEB_address[static_cast<std::size_t>(i)]);
  }
  key("USER_name", s.USER_name);
  key("USER_first_name", s.USER_first_name);
  key("USER_address", s.USER_address);
  key("USER_web", s.USER_web);
  key("USER_team", s.USER_team);
  device_lines();
  device_block();
  computing_lines();
  search_lines();
  max_ref_line();
  number("temperature", "(f8.2)", s.INS_temperature, "  ! experimental temperature");
  number("U_threshold", "(f8.2)", s.U_threshold, "    ! atoms with Uiso > u_threshold are excluded");
  create_lines(true);
  number("LOCK_wave_value", "(f6.3)", s.LOCK_wave_value, "   !");
  flag("CIF_format80", s.CIF_format80);
  number("CIF_torsion_limit", "(f6.2)", s.CIF_torsion_limit, "   !");
  flag("Include_RES_file", s.include_RES_file);
  flag("Include_HKL_file", sw.include_HKL_file);
  flag("Update_parameters", s.update_parameters);
  flag("Report_header", s.report_header);
  // The stored text is trimmed before the mark is added; otherwise its padding would stand between
  // the name and the "!", where the trim in key cannot reach it.
  key("Report_logo_1", trim(s.report_logo_1).append(" !"));
  key("Report_logo_2", trim(s.report_logo_2).append(" !"));
  flag("Expert_mode", Tabrix_Settings::session.expert_mode);
  // Goes through key and not flag, so the value ends at the mark without a blank after it, as it
  // does in the start-value echo.
  key("Skip_start_menu", sw.skip_start_menu ? "1     !" : "0     !");
  flag("hkl_statistics", s.hkl_statistics);
  key("hkl_format", trim(s.hkl_format).append("  !"));
  key("cartesian_frame_type", trim(s.cartesian_frame_type).append("  !"));
  if (Tabrix_Settings::session.expert_mode) flag("Ka1 Cu for pdp simulation", s.pdp_cu);
  // Entry 0 is the X-ray profile and entry 1 the neutron one; the labels below depend on that
  // order.
  for (std::size_t i = 0; i < 2; ++i) {
    const TS::Pattern_Simulation_Profile& p = TS::pattern_profile[i];
    const std::string pre = i == 0 ? "X_profile_" : "N_profile_";
    number(pre + "U", "(f8.5)", p.U, "   !");
    number(pre + "V", "(f8.5)", p.V, "   !");
    number(pre + "W", "(f8.5)", p.W, "   !");
    number(pre + "eta0", "(f8.5)", p.eta0, "   !");
    number(pre + "eta1", "(f8.5)", p.eta1, "   !");
    // This key has no beam prefix, so the two passes write it twice: the first line belongs to
    // X-rays, the second to neutrons.
    number("Pattern step", "(f8.5)", p.step, "   !");
    number(i == 0 ? "X_pattern background" : "Neutron pattern background", "(f10.5)", p.background, "   !");
    number(i == 0 ? "X_pattern scale" : "Neutron pattern scale", "(f10.5)", p.scale, "   !");
  }
  program_lines();
  user_matrix_lines();
}

// Unlike the full echo, this one does not look at the diffractometer flags: it writes the same
// measurement, radiation and computing keys for every kind.
void write_debug_user_device_settings() {
  const TS::Settings_Record& s = TS::settings;
  const TS::Device_Settings& d = TS::device;
  write_debug_key_value("-", "");
  key("BROWSER", s.browser.name);
  key("EDITOR", s.editor.name);
  key("WORD", s.word.name);
  key("PDFLATEX", s.pdflatex.name);
  key("USER_name", s.USER_name);
  key("USER_first_name", s.USER_first_name);
  key("USER_first_address", s.USER_address);
  key("USER_first_web", s.USER_web);
  device_lines();
  // The pairs must all have one type to form the list. They do, because std::pair deduces const
  // char* for each literal, whatever its length. The last two pairs share a key but read different
  // entries, so the publication text takes two lines.
  for (const auto& [k, f] : {std::pair{"MEASUREMENT_device_type", TS::MEASUREMENT_device_type},
                             std::pair{"MEASUREMENT_method", TS::MEASUREMENT_method},
                             std::pair{"MEASUREMENT_detector", TS::MEASUREMENT_detector},
                             std::pair{"RADIATION_wavelength", TS::RADIATION_wavelength},
                             std::pair{"RADIATION_type", TS::RADIATION_type},
                             std::pair{"RADIATION_source", TS::RADIATION_source},
                             std::pair{"RADIATION_monochromator", TS::RADIATION_monochromator},
                             std::pair{"RADIATION_probe", TS::RADIATION_probe},
                             std::pair{"COMPUTING_data_collection", TS::COMPUTING_data_collection},
                             std::pair{"COMPUTING_cell_refinement", TS::COMPUTING_cell_refinement},
                             std::pair{"COMPUTING_data_reduction", TS::COMPUTING_data_reduction},
                             std::pair{"COMPUTING_structure_solution", TS::COMPUTING_structure_solution},
                             std::pair{"COMPUTING_structure_refinement", TS::COMPUTING_structure_refinement},
                             std::pair{"COMPUTING_molecular_graphics", TS::COMPUTING_molecular_graphics},
                             std::pair{"COMPUTING_publication_material", TS::COMPUTING_publication_material},
                             std::pair{"COMPUTING_publication_material", TS::COMPUTING_publication_material_2}}) {
    key(k, d.texts[f]);
  }
}

// Numbers, logos and the hkl format are read from the live records, while the switches are fixed
// texts. The echo therefore shows start values throughout only if it is called before anything has
// changed those records.
void write_debug_default_settings() {
  const TS::Settings_Record& s = TS::settings;
  search_lines();
  max_ref_line();
  number("temperature", "(f8.2)", s.INS_temperature, "  ! experimental temperature");
  number("U_threshold", "(f8.2)", s.U_threshold, "  ! atoms with Uiso > u_threshold are excluded");
  // The switches of this echo are written as the start values stand, whatever they hold now.
  write_debug_key_value("create_ACE", "0     ! .ACE file for Carine");
  // These texts repeat the ones create_lines passes to flag, so a wording changed there has to be
  // changed here too.
  write_debug_key_value("create_CEL", "0     ! .CEL file for PowderCELL");
  write_debug_key_value("create_QVL", "0     ! .QVL file for TABRIX");
  write_debug_key_value("create_SVZ", "0     ! .SVZ file for Strucvue");
  write_debug_key_value("create_CIF_PYMOL", "0     ! .CIF file for PYMOL");
  write_debug_key_value("create_INS", "0     ! .INS file for SHELXL");
  write_debug_key_value("create_PAT_PRF", "0     ! .PRF file for Vardex");
  number("LOCK_wave_value", "(f6.3)", s.LOCK_wave_value, "   !");
  write_debug_key_value("CIF_format80", "1     ! ");
  number("CIF_torsion_limit", "(f6.2)", s.CIF_torsion_limit, "   !");
  write_debug_key_value("Include_RES_file", "0     ! ");
  write_debug_key_value("Include_HKL_file", "0     ! ");
  write_debug_key_value("Update_parameters", "1     ! ");
  write_debug_key_value("Report_header", "1     ! ");
  key("Report_logo(1)", trim(s.report_logo_1).append(" !"));
  key("Report_logo(2)", trim(s.report_logo_2).append(" !"));
  write_debug_key_value("Expert_mode", "0     ! ");
  write_debug_key_value("Skip_start_menu", "0     !");
  write_debug_key_value("hkl_statistics", "1     ! ");
  key("hkl_format", trim(s.hkl_format).append("  !"));
  // Written whatever the mode; the full echo shows this key in expert mode only.
  write_debug_key_value("Ka1 Cu for pdp simulation", "0     ! ");
  for (std::size_t i = 0; i < 2; ++i) {
    const TS::Pattern_Simulation_Profile& p = TS::pattern_profile[i];
    // With the rest of the key this gives "X_profile_U", as in the full echo. Step, background and
    // scale take the prefix as well, so the neutron scale is "N_pattern scale" here and "Neutron
    // pattern scale" there.
    const std::string pre = i == 0 ? "X_" : "N_";
    number(pre + "profile_U", "(f8.5)", p.U, "   !");
    number(pre + "profile_V", "(f8.5)", p.V, "   !");
    number(pre + "profile_W", "(f8.5)", p.W, "   !");
    number(pre + "profile_eta0", "(f8.5)", p.eta0, "   !");
    number(pre + "profile_eta1", "(f8.5)", p.eta1, "   !");
    number(pre + "Pattern step", "(f8.5)", p.step, "   !");
    number(pre + "pattern background", "(f10.5)", p.background, "   !");
    number(pre + "pattern scale", "(f10.5)", p.scale, "   !");
  }
}

// Echoes one group from the records, not from the file's text, so the group's values must be
// stored before the call. The switch has no default: a group without a case of its own writes
// nothing.
void write_debug_settings_group(Tabrix_Settings::Settings_Group group) {
  using G = Tabrix_Settings::Settings_Group;
  const TS::Settings_Record& s = TS::settings;
  const TS::Device_Settings& d = TS::device;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  switch (group) {
    case G::Browser: key("BROWSER", s.browser.name); break;
    case G::Editor: key("EDITOR", s.editor.name); break;
    case G::Word: key("WORD", s.word.name); break;
    case G::Pdflatex: key("PDFLATEX", s.pdflatex.name); break;
    case G::Web:
      // A count of 0 leaves the group without a line.
      for (int i = 0; i < s.WEB_count && i < TS::Max_Web_Addresses; ++i) {
        key("WEB_name", s.WEB_name[static_cast<std::size_t>(i)]);
        key("WEB_address", s.WEB_address[static_cast<std::size_t>(i)]);
      }
      break;
    case G::User:
      key("USER_name", s.USER_name);
      key("USER_first_name", s.USER_first_name);
      key("USER_address", s.USER_address);
      key("USER_web", s.USER_web);
      key("USER_team", s.USER_team);
      break;
    case G::Device: {
      device_lines();
      // The first flag that matches decides. X2S is tested before KCCD here, and SUPERNOVA shares
      // the XCALIBUR list. With none of these flags set, only the general device lines and the
      // computing lines are written.
      if (d.APEX || d.D8_VENTURE || d.X2S) {
        area_detector_lines();
        radiation_lines();
      } else if (d.KCCD) {
        kccd_lines();
        radiation_lines();
      } else if (d.XCALIBUR || d.SUPERNOVA) {
        xcalibur_lines();
        radiation_lines();
      }
      computing_lines();
      break;
    }
    case G::Parameters: search_lines(); break;
    case G::Arrays: max_ref_line(); break;
    case G::Create_Ins:
      // The switch picks the remark as well as the digit: 1 says that the sample_ID is fetched, 0
      // that the job name serves as sample_ID. The value is passed on untrimmed, with its leading
      // blanks.
      write_debug_key_value("get sample_ID", s.get_sample_ID ? "             1     ! get sample_ID"
                                                             : "             0     ! sample_ID = job");
      number("temperature", "(f8.2)", s.INS_temperature, "  ! experimental temperature");
      number("U_threshold", "(f8.2)", s.U_threshold, "    ! atoms with Uiso > u_threshold are excluded");
      break;
    case G::Command_Line: create_lines(true); break;
    case G::Options:
      number("LOCK_wave_value", "(f6.3)", s.LOCK_wave_value, "   ! ");
      flag("CIF_format80", s.CIF_format80);
      number("CIF_torsion_limit", "(f6.2)", s.CIF_torsion_limit, "   ! ");
      flag("Include_RES_file", s.include_RES_file);
      flag("Include_HKL_file", sw.include_HKL_file);
      flag("Update_parameters", s.update_parameters);
      flag("Report_header", s.report_header);
      key("Report_logo_1", trim(s.report_logo_1).append("   ! "));
      key("Report_logo_2", trim(s.report_logo_2).append("   ! "));
      flag("Expert_mode", Tabrix_Settings::session.expert_mode);
      // Written in expert mode only, so a missing line does not tell that the option is off.
      if (Tabrix_Settings::session.expert_mode) flag("Keep distangle.out", s.keep_distangle_out);
      // At most one level is named, the higher one first: with both switches on, only level 3
      // appears, and with neither there is no line.
      if (Tabrix_Debug::switches.debug_level_3) {
        flag("Debug_mod_level_3", true);
      } else if (Tabrix_Debug::switches.debug_level_2) {
        flag("Debug_mod_level_2", true);
      }
      key("Skip_start_menu", sw.skip_start_menu ? "1     !" : "0     !");
      flag("hkl_statistics", s.hkl_statistics);
      key("hkl_format", trim(s.hkl_format).append("  !"));
      key("cartesian_frame_type", s.cartesian_frame_type);
      if (Tabrix_Settings::session.expert_mode) {
        flag("Ka1 Cu for pdp simulation", s.pdp_cu);
        // Only the exact lower-case word "neutrons", once trimmed, gives N. Any other text, an
        // empty one included, is reported as X-rays.
        key("Pattern simulation", trim(sw.pdp_beam) == "neutrons" ? "N  ! Neutrons" : "X  ! X-rays");
        // Second line under the same key: the first names the beam, this one gives its wavelength.
        number("Pattern simulation", "(f10.5)", s.pdp_wave, "   ! wavelength");
      }
      break;
    case G::Pattern:
      // Writes the profile terms with (f10.5), where the full echo uses (f8.5): 0.01 takes ten
      // columns here and eight there, with the same five decimals. The Xmin and Xmax limits appear
      // in this echo only.
      for (std::size_t i = 0; i < 2; ++i) {
        const TS::Pattern_Simulation_Profile& p = TS::pattern_profile[i];
        const std::string pre = i == 0 ? "X_" : "N_";
        number(pre + "profile_U", "(f10.5)", p.U, "   ! ");
        number(pre + "profile_V", "(f10.5)", p.V, "   ! ");
        number(pre + "profile_W", "(f10.5)", p.W, "   ! ");
        number(pre + "profile_eta0", "(f10.5)", p.eta0, "   ! ");
        number(pre + "profile_eta1", "(f10.5)", p.eta1, "   ! ");
        number("Pattern step", "(f10.5)", p.step, "   ! ");
        number("Pattern Xmin", "(f10.5)", p.xmin, "   ! ");
        number("Pattern Xmax", "(f10.5)", p.xmax, "   ! ");
        number(i == 0 ? "X_pattern background" : "Neutron pattern background", "(f10.5)", p.background, "   ! ");
        number(i == 0 ? "X_pattern scale" : "Neutron pattern scale", "(f10.5)", p.scale, "   ! ");
      }
      break;
    case G::Matrices: user_matrix_lines(); break;
    case G::Shortcuts:
      // Stops at the count or at Max_Shortcuts, whichever comes first; i starts at 0 and the
      // number shown at 1.
      for (int i = 0; i < s.shortcut_count && i < TS::Max_Shortcuts; ++i) {
        std::string name = s.shortcut_name[static_cast<std::size_t>(i)];
        // Pads the name to 32 characters, or cuts a longer one to 32, so that the " = " signs line
        // up. This works on a copy; the stored name keeps its length.
        name.resize(32, ' ');
        key(std::string("User shortcut #").append(vx::rt::sformat("(i2)", i + 1)),
            name.append(" = ").append(trim(s.shortcut_text[static_cast<std::size_t>(i)])));
      }
      break;
    case G::Programs:
      program_lines();
      write_debug_key_value("", "");
      write_debug_key_value("", "");
      break;
  }
}

}  // namespace Tabrix_Debug_Settings
