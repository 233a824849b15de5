// Shows the settings in effect in the layout of tabrix.ini, so they can be copied into it.
#include "app/shell/Tabrix_Settings_Report.hpp"

#include <string>
#include <string_view>

#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Settings_Report {

namespace {

using Tabrix_Screen::write_info;

// Cuts the blanks at the end of the finished line, so an empty value leaves just its label.
void line(std::string_view text) { write_info(vx::rt::trim(text)); }
void text_line(std::string_view label, std::string_view text) {
  line(std::string(label).append(vx::rt::trim(text)));
}
// The blank line sets the section apart from the one before. The title goes out as given, so its
// leading blank is the caller's choice.
void title(std::string_view text) {
  write_info("");
  write_info(text);
}
// The format is a Fortran edit descriptor: "(f5.2)" writes five characters with two decimals, so 3
// becomes " 3.00". The leading blanks keep the notes behind the numbers in line.
std::string f(std::string_view format, float v) { return vx::rt::sformat(format, v); }
// The comment text brings its own blanks and "!", since the distance to the note differs from
// section to section.
void switch_line(std::string_view label, bool on, std::string_view comment) {
  line(std::string(label).append(on ? "1" : "0").append(comment));
}

// The name is shown only when the application is marked as defined; a name held without that mark
// is not printed.
void application(std::string_view label, const Tabrix_Settings::External_Application& a) {
  if (a.defined) {
    text_line(label, a.name);
  } else {
    line(std::string(label).append("  not defined."));
  }
}

}  // namespace

// Prints the sections in a fixed order, each a title followed by its "   > name = value" lines,
// many with a note behind "!". It changes no setting. The values come from the records in memory
// (settings, device, switches, session, debug switches and pattern profiles), so they are those in
// effect at the call, not a copy of the file's text.
void output_setting() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const Tabrix_Settings::Device_Settings& d = Tabrix_Settings::device;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  // A name of blanks counts as no file. The report then ends here, without showing the values held
  // in memory.
  if (vx::rt::trim(s.TABRIX_ini).empty()) {
    write_info("");
    write_info("  No tabrix.ini setting file has been defined.");
    write_info("");
    return;
  }
  title(" [EXTERNAL APPLICATIONS]");
  application("   > EDITOR   : ", s.editor);
  application("   > BROWSER  : ", s.browser);
  application("   > PDFLATEX : ", s.pdflatex);

  title(" [WEB ADDRESS]");
  // With a count of 0 the title stands alone.
  for (int k = 0; k < s.WEB_count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // Cut to 10 characters first, then filled up to 10, so the "=" signs stand in one column: a
    // name of 4 letters gets 6 blanks.
    std::string name = s.WEB_name[i].substr(0, 10);
    name.resize(10, ' ');
    text_line(std::string("   > ").append(name).append(" = "), s.WEB_address[i]);
  }

  title(" [DEVICE]");
  text_line("   > diffractometer = ", d.DEVICE_diffractometer);
  text_line("   > lab            = ", d.DEVICE_lab);
  text_line("   > radiation      = ", d.DEVICE_radiation);
  text_line("   > wave_A         = ", d.DEVICE_wave);
  // The temperature is kept as text with the device, so it is cut to 64 characters here instead of
  // being formatted. The INS temperature further down is a number of its own.
  text_line("   > temperature    = ", d.cell_measurement_temperature.substr(0, 64));

  title(" [USER]");
  text_line("   > name           = ", s.USER_name);
  text_line("   > first_name     = ", s.USER_first_name);
  text_line("   > address        = ", s.USER_address);
  text_line("   > email          = ", s.USER_email);
  text_line("   > web            = ", s.USER_web);
  text_line("   > team           = ", s.USER_team);

  title(" [ARRAYS DIMENSIONS]");
  // The one whole number printed through sformat: eight columns, set to the right.
  line(std::string("   > hkl_reflections = ").append(vx::rt::sformat("(i8)", s.Max_ref)));

  title(" [PARAMETERS]");
  line(std::string("   > I_sig          = ").append(f("(f5.2)", s.SEARCH_I_sig)).append("     ! used in the SEARCH_GROUP procedure"));
  line(std::string("   > threshold      = ").append(f("(f5.2)", s.SEARCH_threshold)).append("     ! used in the SEARCH_GROUP procedure"));
  line(std::string("   > d_max_A        = ").append(f("(f5.2)", s.CONNECTIVITY_dmax))
           .append("     ! used with the CONN keyword (connectivity calculation)"));

  title(" [CREATE INS]");
  // Written out instead of going through switch_line, but with the same 1 or 0.
  line(std::string("   > get_sample_ID     = ").append(s.get_sample_ID ? "1" : "0")
           .append("          ! 0: sample_ID =job / 1: get sample ID from folder name"));
  line(std::string("   > Temperature       = ").append(f("(f8.2)", s.INS_temperature)).append("   ! experimental temperature value"));
  // No blank behind the "=": the four columns of the format bring their own for a value below 10,
  // so 0.1 prints as "= 0.1".
  line(std::string("   > U_threshold       =").append(f("(f4.1)", s.U_threshold))
           .append("        ! atoms with U_iso > U_threshold will be excluded"));

  title(" [COMMAND LINE ARGUMENT]");
  // The conversion flags, one for each kind of file that can be written. They belong to the
  // settings record, unlike the switches in sw, which hold the choices of the command line.
  const Tabrix_Settings::Command_Line_Create& c = s.command_line_create;
  switch_line("   > create_ACE       = ", c.ACE, "    ! .ACE file for Carine");
  switch_line("   > create_CEL       = ", c.CEL, "    ! .CEL file for PowderCELL");
  switch_line("   > create_QVL       = ", c.QVL, "    ! .QVL file for PLINTHOR");
  switch_line("   > create_SVZ       = ", c.SVZ, "    ! .SVZ file for Strucvue");
  switch_line("   > create_INS       = ", c.INS, "    ! .INS file for SHELXL");
  switch_line("   > create_CIF_PYMOL = ", c.CIF_PYMOL, "    ! .CIF file for Pymol");
  switch_line("   > create_PCR       = ", c.PCR, "    ! .PCR file for VARDEX");
  switch_line("   > create_PAT_PRF   = ", c.PAT_PRF, "    ! .PRF file for Vardex");

  title(" [PROGRAMS]");
  // Solution, refinement and absorption correction each have a name, a reference and a CIF text,
  // held and printed apart. An empty one shows as a label with nothing behind the "=".
  text_line("   > structure_solution_name         = ", s.structure_solution_name);
  text_line("   > structure_solution_reference    = ", s.structure_solution_reference);
  text_line("   > structure_solution_cif_ref      = ", s.structure_solution_cif_ref);
  text_line("   > structure_refinement_name       = ", s.structure_refinement_name);
  text_line("   > structure_refinement_reference  = ", s.structure_refinement_reference);
  text_line("   > structure_refinement_cif_ref    = ", s.structure_refinement_cif_ref);
  text_line("   > absorption_correction_name      = ", s.absorption_correction_name);
  text_line("   > absorption_correction_reference = ", s.absorption_correction_reference);
  text_line("   > absorption_correction_cif_ref   = ", s.absorption_correction_cif_ref);

  title(" [OPTIONS]");
  // Printed as a number because it is a wavelength tolerance or value, not a flag.
  line(std::string("   > LOCK_wave_value            = ").append(f("(f5.2)", s.LOCK_wave_value))
           .append("       ! lock wavelength to anticathode value"));
  switch_line("   > CIF_format80               = ", s.CIF_format80,
              "           ! formatted line, when creating a CIF file, if more than 80 characters");
  line(std::string("   > CIF_torsion_limit          = ").append(f("(f6.2)", s.CIF_torsion_limit))
           .append("      ! exclude torsion angle if greater"));
  switch_line("   > include_RES_file           = ", s.include_RES_file,
              "           ! include .RES file in the archive_tabrix.cif file");
  // Taken from the switches, while the .RES choice above comes from the settings. It is the same
  // switch that gives the completed archive its name, so the line also tells which of the two
  // names will be used.
  switch_line("   > include_HKL_file           = ", sw.include_HKL_file,
              "           ! include .HKL file in the archive_tabrix.cif file");
  switch_line("   > update_parameters          = ", s.update_parameters,
              "           ! update parameters after transformation (cell parameters, atomic coordinates)");
  switch_line("   > report_header              = ", s.report_header, "           ! Write header in structural report");
  // The "!" directly behind the trimmed name marks where the name ends.
  line(std::string("   > report_logo_1              = ").append(vx::rt::trim(s.report_logo_1)).append(" !"));
  line(std::string("   > report_logo_2              = ").append(vx::rt::trim(s.report_logo_2)).append(" !"));
  // Whether distangle.out is kept is shown only in expert mode; with the mode off, its line is
  // left out altogether.
  if (Tabrix_Settings::session.expert_mode) {
    line("   > expert_mode                = 1           ! Expert mode activated");
    line(s.keep_distangle_out ? "   > distangle.out               = 1           ! keep distangle.out"
                              : "   > distangle.out               = 0           ! remove distangle.out");
  } else {
    line("   > expert_mode                = 0           ! Expert mode OFF");
  }
  // Level 3 is tested first, so with both levels on only level 3 is named. With neither on, no
  // debug line is printed.
  if (Tabrix_Debug::switches.debug_level_3) {
    line("   > debug_mode level 3         = 1           ! Debug mode (level 3) activated");
  } else if (Tabrix_Debug::switches.debug_level_2) {
    line("   > debug_mode level 2         = 1           ! Debug mode (level 2) activated");
  }
  line(sw.skip_start_menu ? "   > skip_start_menu            = 1           ! Skip start menu"
                          : "   > skip_start_menu            = 0           ! Start menu ON");
  switch_line("   > hkl_statistics             = ", s.hkl_statistics,
              "           ! Output statistics on hkl reflections");
  // Only the first 32 characters of the format are taken, then trimmed so that the note follows
  // closely.
  line(std::string("   > hkl_format                 = ").append(vx::rt::trim(s.hkl_format.substr(0, 32)))
           .append("   ! format for .hkl file (h,k,lF2,sig)"));
  line(std::string("   > Cartesian frame type       = ").append(vx::rt::trim(s.cartesian_frame_type))
           .append("   ! A: x//A ; C:x//c"));
  line(s.pdp_cu ? "   > pdp_cu                     = 1           ! Ka Cu for powder diffraction pattern simulation"
                : "   > pdp_cu                     = 0           ! Current wavelength for powder diffraction pattern simulation");
  // Only the exact word "neutrons" gives N; any other text, a blank one or "Neutrons" included,
  // shows as X.
  line(std::string("   > pdp_beam                   = ").append(vx::rt::trim(sw.pdp_beam) == "neutrons" ? "N" : "X")
           .append("           ! Simulation of powder diffraction pattern : N for neutrons / X for X-rays"));
  line(std::string("   > pdp_wave                   = ").append(f("(f10.5)", s.pdp_wave))
           .append("  ! Wavelength used for powder diffraction pattern simulation"));

  title("[PATTERN SIMULATION (Pseudo-Voigt function)]");
  // Index 0 of pattern_profile is the X-ray profile and index 1 the neutron one. The letter put in
  // front of the names keeps the two sets apart.
  for (int b = 0; b < 2; ++b) {
    const Tabrix_Settings::Pattern_Simulation_Profile& p = Tabrix_Settings::pattern_profile[static_cast<std::size_t>(b)];
    const std::string x = b == 0 ? "X" : "N";
    write_info(b == 0 ? " X-ray pattern profile :" : " Neutron pattern profile :");
    // U, V and W belong together: the note gives the squared width, so at theta = 45 degrees,
    // where the tangent is 1, it is simply U + V + W.
    line(std::string("   > ").append(x).append("_profile_U            = ").append(f("(f10.5)", p.U))
             .append("       ! U value of the Cagliotti formula : FWHM2 = U*TAN**2(theta) + V*TAN(theta) + W"));
    line(std::string("   > ").append(x).append("_profile_V            = ").append(f("(f10.5)", p.V)));
    line(std::string("   > ").append(x).append("_profile_W            = ").append(f("(f10.5)", p.W)));
    // By the note's formula, eta0 = 0.1 and eta1 = 0.005 at 2theta = 40 give eta = 0.1 + 40 *
    // 0.005 = 0.3.
    line(std::string("   > ").append(x).append("_profile_eta0         = ").append(f("(f10.5)", p.eta0))
             .append("       ! Lorentzian components : eta = eta0 + 2theta * eta1"));
    line(std::string("   > ").append(x).append("_profile_eta1         = ").append(f("(f10.5)", p.eta1)));
    write_info(b == 0 ? " X-ray Diffraction pattern :" : " Neutron diffraction pattern :");
    line(std::string("   > ").append(x).append("_Pattern_background     = ").append(f("(f10.5)", p.background)));
    line(std::string("   > ").append(x).append("_Pattern_scale          = ").append(f("(f10.5)", p.scale)));
    line(std::string("   > ").append(x).append("_Pattern_step           = ").append(f("(f10.5)", p.step)));
    line(std::string("   > ").append(x).append("_Pattern_xmin           = ").append(f("(f10.5)", p.xmin)));
    line(std::string("   > ").append(x).append("_Pattern_xmax           = ").append(f("(f10.5)", p.xmax)));
  }

  // Unlike the sections above, this one leaves out its title too when there is nothing to show.
  if (s.user_matrix_count > 0) {
    title("[USER TRANSFORMATION MATRICES]");
    for (int n = 1; n <= s.user_matrix_count; ++n) {
      // The matrices are numbered from 1 for the user and stored from 0, so MAT_1 is element 0 of
      // both the matrices and their texts.
      const auto i = static_cast<std::size_t>(n - 1);
      std::string l = std::string("   > MAT_").append(std::to_string(n)).append(22, ' ').append("=");
      for (const auto& row : s.user_matrices[i]) {
        // All rows of a matrix go on one line; the two blanks ahead of each row show where it
        // begins.
        l.append("  ");
        for (float v : row) l.append(f("(f3.0)", v));
      }
      line(l.append("   !  ").append(vx::rt::trim(s.user_matrix_texts[i])));
    }
  }
  // The shortcuts are listed only in debug mode, and then the title appears even when the count is
  // 0.
  if (Tabrix_Debug::switches.debug_mode) {
    title("[USER SHORTCUTS]");
    for (int k = 0; k < s.shortcut_count; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // Cut and filled to 20 characters, as the web names are to 10, to keep the "=" signs in one
      // column.
      std::string name = s.shortcut_name[i].substr(0, 20);
      name.resize(20, ' ');
      line(name.append(" = ").append(vx::rt::trim(s.shortcut_text[i])));
    }
  }
}

}  // namespace Tabrix_Settings_Report
