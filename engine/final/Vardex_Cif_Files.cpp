/*
 * Builds the text of a CIF file as a vector of lines: a global block, then one data block per
 * phase, with known values filled in and a question mark for the rest. Phase_Cif_Lines drives the
 * work and calls the section writers in turn; they append to the same vector, so the order of the
 * calls is the order of the file. Names, labels and symbols pass through Cif_Value, ascii or
 * Block_Codes so that they fit the CIF syntax. The input is a Cif_Structure, and no file is opened
 * here.
 */
#include "final/Vardex_Cif_Files.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Cif_Files {

namespace {

// Isotropic B and U are related by B = 8 pi^2 U, so atom_section divides by this number: a Biso of
// 0.79 becomes a U of 0.0100.
constexpr double Eight_Pi_Squared = 78.95683520871486;
const std::string Rule = std::string("#").append(77, '=');
const std::string Hashes(78, '#');

using Lines = std::vector<std::string>;

std::string trimmed(std::string_view s) { return vx::rt::trim(s); }

// Works byte by byte and keeps the length, so a two-byte UTF-8 letter becomes two question marks.
// Tabs and line breaks are replaced as well, which means text that went through here cannot start
// a new line of the file.
std::string ascii(std::string_view s) {
  std::string t(s);
  for (char& c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) c = '?';
  }
  return t;
}

std::string value_sigma(float value, float sigma) {
  vx::rt::Text<40> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, t);
  return t.trimmed();
}

// An item whose value stands in column c (the name padded to column c - 1, at least one blank).
std::string in_column(std::string_view name, int c, std::string_view value = "?") {
  std::string l(name);
  // The size asked for is at least one more than the name's, so the name is never cut. With c = 38
  // a short name is padded to 37 characters and its value starts in column 38; a name of 40
  // characters is padded to 41 and its value starts in column 42.
  l.resize(std::max<size_t>(l.size() + 1, static_cast<size_t>(c - 1)), ' ');
  return l.append(value);
}

// trim leaves leading blanks in place, as row_value relies on, so adjustl has to move them to the
// end first.
std::string left(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

void add(Lines& out, std::initializer_list<std::string_view> ls) {
  for (std::string_view l : ls) out.emplace_back(l);
}

// A CIF text field opens and closes with a semicolon in the first column, so these strings must
// not be indented, and the closing one needs a line of its own.
void unknown_text(Lines& out, std::string_view name) { add(out, {name, "; ?", ";"}); }

void unknown_items(Lines& out, int c, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) out.push_back(in_column(n, c));
}

void section_head(Lines& out, std::string_view title) { add(out, {" ", Rule, " ", title, " "}); }

// Blanks, quotes, brackets, '#' and ';' are among the characters left out, so a block code made
// from this set stays a single word. The cast matters because isalnum is undefined for a negative
// char.
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '+' || c == '(' ||
         c == ')' || c == ',' || c == '/' || c == '*' || c == '=' || c == '<' || c == '>' || c == ':';
}

// The type symbol of an atom as the site loops write it.
std::string type_symbol(const Cif_Atom& a, int jbt) {
  // With these words in Typ the field names a kind of scattering model and not an element, so the
  // symbol is taken from the first two characters of the label. Label "Fe1" gives "Fe", and "O1"
  // gives "O" and a blank, since a digit in second place is wiped.
  static const char* const keywords[] = {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"};
  std::string typ = vx::rt::fit(a.Typ, 4);
  std::string s = typ;
  const std::string key = ascii(trimmed(a.Typ));
  if (std::find(std::begin(keywords), std::end(keywords), key) != std::end(keywords)) {
    s = vx::rt::fit(a.Label, 2);
    if (std::isdigit(static_cast<unsigned char>(s[1]))) s[1] = ' ';
  }
  // For these phase types and N_t 1 or 3 the symbol is read from the second and third characters
  // of Typ, so "MFE3" gives "Fe" and "MO2" gives "O". This test comes last and overrides a symbol
  // taken from the label.
  if ((jbt == 10 || jbt == -10 || jbt == -6) && (a.N_t == 1 || a.N_t == 3)) {
    s = typ.substr(1, 2);
    if (std::isdigit(static_cast<unsigned char>(s[1]))) s[1] = ' ';
  }
  // Only the first two characters change case and what follows is kept, so "FE+3" becomes "Fe+3".
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() > 1) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

// The value of a row item as Value_Sigma_Text gives it, its leading blank kept.
std::string row_value(float value, float sigma) {
  vx::rt::Text<40> t;
  ORVL_Text_Tools::Value_Sigma_Text(value, sigma, t);
  return vx::rt::trim(t.view());
}

Tensor6 to_u(const Tensor6& beta, const ORVL_Cell_Metrics::Cell_Type& cell) {
  return ORVL_Cell_Metrics::Convert_Beta_To_U(beta, cell);
}

// The standard deviations of the U tensor: those of the betas turned the same way, by magnitude.
Tensor6 to_su(const Tensor6& sbeta, const ORVL_Cell_Metrics::Cell_Type& cell) {
  Tensor6 s = ORVL_Cell_Metrics::Convert_Beta_To_U(sbeta, cell);
  for (int i = 1; i <= 6; ++i) s(i) = std::fabs(s(i));
  return s;
}

// Job 4, which radiation_of takes as electrons, shares the column layout of the X-ray jobs; the
// remaining jobs get the neutron columns.
bool x_ray_form(int job) { return job == 0 || job == 2 || job == 4; }

// Values of several lines (a text field) end a loop row's line; the row goes on after it.
void add_row(Lines& out, const std::string& row) {
  // A row with the label field "\n;text\n;\n" comes out as the text before it, ";text", ";" and
  // the remaining values. Both semicolons thus land in the first column, where CIF needs them. A
  // row without a line break is added as one line.
  size_t start = 0;
  while (true) {
    const size_t nl = row.find('\n', start);
    out.push_back(row.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void header_and_global(Lines& out, const Cif_Structure& s) {
  add(out, {Hashes, "###      Vardex-generated CIF output file  (version: May 2016)           ###",
            "###      Template of CIF submission form for structure report              ###", Hashes, " ",
            "# This file has been generated using Vardex.2k taking one example of ",
            "# structure report provided by Acta Cryst. It is given as a 'template' with ",
            "# filled structural items. Many other items are left unfilled and it is the  ",
            "# responsibility of the user to properly fill or suppress them. In principle ",
            "# all question marks '?' should be replaced by the appropriate text or ",
            "# numerical value depending on the kind of CIF item. ",
            "# See the document: cif_core.dic (URL: https://www.iucr.org/resources/cif/dictionaries) for details. ",
            " ", "# Please notify any error or suggestion to: ",
            "#           The Vardex Viduv developers (vardex-bugs at the project's issue tracker)",
            "# Improvements will be progressively added as needed.", " ", Rule, " data_global", Rule});
  add(out, {" ", "# PROCESSING SUMMARY (IUCr Office Use Only)", " ", "_journal_data_validation_number      ?", " "});
  unknown_items(out, 38, {"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
                          "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
                          "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
                          "_journal_coeditor_code"});
  unknown_text(out, "_journal_coeditor_notes");
  out.emplace_back("_journal_techeditor_code             ?");
  unknown_text(out, "_journal_techeditor_notes");
  unknown_items(out, 38, {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
                          "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
                          "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  add(out, {" ", Rule, " ", "# 1. SUBMISSION DETAILS", " ",
            "_publ_contact_author_name            ?  # Name of author for correspondence",
            "_publ_contact_author_address            # Address of author for correspondence", "; ?", ";"});
  unknown_items(out, 38, {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  out.emplace_back(" ");
  unknown_text(out, "_publ_contact_letter");
  // The five names declared at the end of this list are the non-standard items refinement_section
  // writes for powder data. A name changed in one place has to be changed in the other, or the
  // file uses an item it does not define.
  add(out, {" ", "_publ_requested_journal              ?", "_publ_requested_coeditor_name        ?",
            "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO", " ", " ",
            "# Definition of non standard CIF items (Reliability indices used in VARDEX) ", " ", "loop_ ",
            "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info", "_publ_manuscript_incl_extra_defn",
            "#      Name                               Explanation                 Standard?",
            "#     ------                              -----------                 ---------",
            " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
            " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
            " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
            " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
            " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no",
            Rule, " ", "# 3. TITLE AND AUTHOR LIST", " ", "_publ_section_title"});
  std::string title = s.Title;
  // The first four characters are dropped when they read COMM, and also whenever NPATT is not 1.
  // "COMM Iron oxide" leaves " Iron oxide", whose leading blank stays because trim works at the
  // end only. A title of four characters or fewer becomes empty in these cases.
  if (s.NPATT != 1 || title.rfind("COMM", 0) == 0) title = title.size() > 4 ? title.substr(4) : std::string();
  // A line of the title field that began with ";" would close it.
  out.push_back("; '" + ascii(vx::rt::trim(title)) + "'");
  add(out, {";", "_publ_section_title_footnote", ";", ";", " ",
            "# The loop structure below should contain the names and addresses of all ",
            "# authors, in the required order of publication. Repeat as necessary.", " ", "loop_",
            "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
            "?                                   #<--'Last name, first name' ", "; ?", ";", "; ?", ";", " ", Rule,
            " ", "# 4. TEXT", " ", "_publ_section_synopsis", ";  ?", ";", "_publ_section_abstract", "; ?",
            ";          "});
  unknown_text(out, "_publ_section_comment");
  add(out, {"_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
            "                              # should be given here. ", "; ?", ";"});
  unknown_text(out, "_publ_section_exptl_refinement");
  unknown_text(out, "_publ_section_references");
  unknown_text(out, "_publ_section_figure_captions");
  unknown_text(out, "_publ_section_acknowledgements");
  add(out, {" ", Rule, " ", Rule, "# If more than one structure is reported, the remaining sections should be ",
            "# completed per structure. For each data set, replace the '?' in the",
            "# data_? line below by a unique identifier."});
}

enum class Radiation { Lab_Xray, Synchrotron, Reactor, Spallation, Electrons };

// Ilo matters only for jobs 0 and 2, where 3 means a synchrotron, and Uni only for the jobs taken
// as neutrons, where 1 means time of flight. Job 4 is decided before Uni is looked at.
Radiation radiation_of(int job, const Cif_Pattern& pat) {
  if (job == 0 || job == 2) return pat.Ilo == 3 ? Radiation::Synchrotron : Radiation::Lab_Xray;
  if (job == 4) return Radiation::Electrons;
  return pat.Uni == 1 ? Radiation::Spallation : Radiation::Reactor;
}

std::string f(const char* fmt, float v) { return vx::rt::sformat(fmt, v); }

void chemical_section(Lines& out, const Cif_Phase& ph, const Cif_Pattern& pat) {
  section_head(out, "# 5. CHEMICAL DATA");
  unknown_text(out, "_chemical_name_systematic");
  unknown_items(out, 35, {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
                          "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
                          "_chemical_formula_weight", "_chemical_melting_point"});
  add(out, {"_chemical_compound_source         ?       # for minerals and ",
            "                                          # natural products", " "});
  // Each block lists the species of its own atoms, so that it stands alone; a block without any writes no loop.
  std::vector<int> species;
  // Species numbers count from 1, and a number outside the pattern's list is skipped, which
  // protects the indexing below. The order is that of first use: atoms with species 2, 1, 2 give
  // the rows 2 and 1.
  for (const Cif_Atom& a : ph.Atoms)
    if (a.Species >= 1 && a.Species <= static_cast<int>(pat.Species.size()) &&
        std::find(species.begin(), species.end(), a.Species) == species.end())
      species.push_back(a.Species);
  // A loop header without a row is not valid CIF, so the section ends before the header is
  // written.
  if (species.empty()) return;
  const bool xray = x_ray_form(ph.Job);
  add(out, {"loop_", "    _atom_type_symbol               "});
  if (xray) {
    // The rows below must supply their values in the order of these names: the symbol, the pairs
    // a1 b1 to a4 b4, c, the two dispersion terms and the source. CIF finds a loop value by its
    // position alone, so a name added here needs a value added there.
    add(out, {"    _atom_type_scat_Cromer_Mann_a1 ", "    _atom_type_scat_Cromer_Mann_b1 ",
              "    _atom_type_scat_Cromer_Mann_a2 ", "    _atom_type_scat_Cromer_Mann_b2 ",
              "    _atom_type_scat_Cromer_Mann_a3 ", "    _atom_type_scat_Cromer_Mann_b3 ",
              "    _atom_type_scat_Cromer_Mann_a4 ", "    _atom_type_scat_Cromer_Mann_b4 ",
              "    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
              "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
  } else {
    add(out, {"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
  }
  for (int k : species) {
    const Cif_Species& sp = pat.Species[static_cast<size_t>(k - 1)];
    const std::string sym = vx::rt::fit(Cif_Value(trimmed(sp.Symbol)), 4);
    if (xray) {
      // One loop row is spread over three lines, which CIF allows because line ends count as
      // blanks. The first line holds the symbol and three a, b pairs, the second a4, b4, c and the
      // dispersion terms, and the third the source. The four blanks in l2 stand under the symbol
      // and keep the columns aligned.
      std::string l1 = sym, l2 = "    ";
      for (int i = 0; i < 6; ++i) l1 += f("(f10.5)", sp.Cromer_Mann[static_cast<size_t>(i)]);
      for (int i = 6; i < 9; ++i) l2 += f("(f10.5)", sp.Cromer_Mann[static_cast<size_t>(i)]);
      l2 += f("(f10.5)", sp.Real) + f("(f10.5)", sp.Imag);
      add(out, {l1, l2, " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5"});
    } else {
      // In the neutron layout Real is written as the scattering length, while the X-ray layout
      // writes the same field as the real dispersion term.
      out.push_back(sym + f("(f10.5)", sp.Real) + " V.F._Sears_Neutron_News_3_26_(1992)");
    }
  }
}

// A symbol in single quotes, as the symmetry items always write it, when the quotes can hold it.
std::string quoted(std::string_view text) {
  // Cif_Value leaves a single word bare, so "P21/c" still needs its quotes here, while "P 21/c"
  // comes back already quoted. A text field and the question mark for an empty symbol are passed
  // on as they are; in quotes the mark would be read as ordinary text and not as an unknown value.
  const std::string v = Cif_Value(text);
  if (v.empty() || v[0] == '\'' || v[0] == '"' || v[0] == '\n' || v == "?") return v;
  return "'" + v + "'";
}

void crystal_section(Lines& out, const Cif_Phase& ph, const Cif_Pattern& pat) {
  section_head(out, pat.Powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  const auto* g = ph.Group;
  if (g != nullptr) {
    out.push_back("_symmetry_cell_setting                " + Cif_Value(trimmed(g->Crystal_System.view())));
    out.push_back("_symmetry_space_group_name_H-M       " + quoted(trimmed(g->HM_Symbol.view())));
    out.push_back("_symmetry_space_group_name_Hall      " + quoted(trimmed(g->Hall_Symbol.view())));
  } else {
    add(out, {"_symmetry_cell_setting                ?", "_symmetry_space_group_name_H-M       ?",
              "_symmetry_space_group_name_Hall      ?"});
  }
  add(out, {" ", "loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'"});
  // The operators are written only when the group has a text for each one up to its multiplicity.
  // Otherwise the identity stands alone, so that the loop has at least one row.
  if (g != nullptr && g->Multiplicity > 0 && g->Operator_Texts.size() >= g->Multiplicity) {
    for (int i = 1; i <= g->Multiplicity; ++i) out.push_back("'" + ascii(trimmed(g->Operator_Texts(i).view())) + "'");
  } else {
    out.emplace_back("'x,y,z'");
  }
  out.emplace_back(" ");
  static const char* const names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                                      "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  // For these Laue numbers b is written as a copy of a, with the same deviation, and the angles
  // are written with a deviation of 0, whatever the phase holds for them. The text is copied, so a
  // and b cannot differ in rounding.
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  std::array<std::string, 6> cell;
  for (size_t i = 0; i < 6; ++i) cell[i] = value_sigma(ph.Constants[i], ph.Constant_Sigmas[i]);
  if (hexagonal) {
    cell[1] = cell[0];
    for (size_t i = 3; i < 6; ++i) cell[i] = value_sigma(ph.Constants[i], 0.0f);
  }
  for (size_t i = 0; i < 6; ++i) out.push_back(in_column(names[i], 38, left(cell[i])));
  // A variance of zero or less is passed on as a deviation of 0, because the root of a negative
  // number would put NaN into the file.
  const float sv = ph.Volume_Variance > 0.0f ? std::sqrt(ph.Volume_Variance) : 0.0f;
  out.push_back(in_column("_cell_volume", 38, left(value_sigma(ph.Volume, sv))));
  unknown_items(out, 38, {"_cell_formula_units_Z", "_cell_measurement_temperature"});
  unknown_text(out, "_cell_special_details");
  if (!pat.Powder) {
    unknown_items(out, 38, {"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
                            "_cell_measurement_theta_max"});
    out.emplace_back(" ");
    unknown_items(out, 38, {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                            "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                            "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
                            "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  } else {
    add(out, {"# The next three fields give the specimen dimensions in mm.  The equatorial",
              "# plane contains the incident and diffracted beam.", " ",
              "_pd_spec_size_axial               ?       # perpendicular to ",
              "                                          # equatorial plane",
              "_pd_spec_size_equat               ?       # parallel to ",
              "                                          # scattering vector",
              "                                          # in transmission",
              "_pd_spec_size_thick               ?       # parallel to ",
              "                                          # scattering vector",
              "                                          # in reflection", " ",
              "# The next five fields are character fields that describe the specimen.", " ",
              "_pd_spec_mounting                         # This field should be",
              "                                          # used to give details of the ",
              "                                          # container.", "; ?", ";",
              "_pd_spec_mount_mode               ?       # options are 'reflection'",
              "                                          # or 'transmission'",
              "_pd_spec_shape                    ?       # options are 'cylinder' ",
              "                                          # 'flat_sheet' or 'irregular'",
              "_pd_char_particle_morphology      ?",
              "_pd_char_colour                   ?       # use ICDD colour descriptions", " ",
              "# The following three fields describe the preparation of the specimen.",
              "# The cooling rate is in K/min.  The pressure at which the sample was ",
              "# prepared is in kPa.  The temperature of preparation is in K.        ", " "});
    unknown_items(out, 35, {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }
  add(out, {" ", "# The next four fields are normally only needed for transmission experiments.", " "});
  unknown_items(out, 38, {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
                          "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
                          "_exptl_absorpt_correction_T_max"});
}

void experimental_section(Lines& out, const Cif_Phase& ph, const Cif_Pattern& pat) {
  section_head(out, "# 7. EXPERIMENTAL DATA");
  unknown_text(out, "_exptl_special_details");
  if (pat.Powder) {
    add(out, {" ", "# The following item is used to identify the equipment used to record ",
              "# the powder pattern when the diffractogram was measured at a laboratory ",
              "# other than the authors' home institution, e.g. when neutron or synchrotron",
              "# radiation is used.", " "});
    unknown_text(out, "_pd_instr_location");
    add(out, {"_pd_calibration_special_details           # description of the method used",
              "                                          # to calibrate the instrument", "; ?", ";"});
  }
  add(out, {" ", "_diffrn_ambient_temperature          ?"});
  // The wavelength of the phase goes before that of the pattern: with ph.Lambda at 0 and Lambda1
  // at 1.54060 the line shows 1.54060. The processed wavelength in refinement_section is taken
  // from the pattern alone.
  const float lambda = ph.Lambda > 0.0f ? ph.Lambda : pat.Lambda1;
  // Built once for the cases that write it, namely synchrotron, reactor and electrons. The
  // laboratory and spallation cases leave it out.
  const std::string wavelength = "_diffrn_radiation_wavelength      " + f("(f12.5)", lambda);
  switch (radiation_of(ph.Job, pat)) {
    case Radiation::Lab_Xray:
      add(out, {"_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
                "_diffrn_radiation_type     'X-ray' ",
                "_diffrn_source_target       ? # Put here the chemical symbol of the anode"});
      break;
    case Radiation::Synchrotron:
      add(out, {"_diffrn_source          'Synchrotron' ",
                "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site", wavelength});
      break;
    case Radiation::Reactor:
      add(out, {"_diffrn_source           'nuclear reactor' ",
                "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ", wavelength,
                "_diffrn_source_type      ?  # Put here the diffractometer and site"});
      break;
    case Radiation::Spallation:
      add(out, {"_diffrn_source           'spallation source'",
                "_diffrn_source_target     ?  # Put here the type of target ",
                "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
                "_diffrn_source_type       ?  # Put here the diffractometer and site "});
      break;
    case Radiation::Electrons:
      add(out, {"_diffrn_source                   'Electron Microscope' ",
                "_diffrn_radiation_type           'Electrons' ", wavelength,
                "_diffrn_source_type  ?  # Put here the type of electron microscope and site"});
      break;
  }
  out.emplace_back(" ");
  unknown_items(out, 38, {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
                          "_diffrn_measurement_method"});
  add(out, {"_diffrn_detector_area_resol_mean     ? ", "_diffrn_detector                     ?",
            "_diffrn_detector_type                ? # make or model of detector"});
  if (pat.Powder) {
    add(out, {"_pd_meas_scan_method      ?   # options are 'step', 'cont',",
              "                              # 'tof', 'fixed' or", "                              # 'disp' (= dispersive)",
              "_pd_meas_special_details", ";  ?", ";"});
    add(out, {" ", "#  The following four items give details of the measured (not processed)",
              "#  powder pattern.  Angles are in degrees.", " "});
    // Numbers are formatted to a fixed width, which right-aligns them, so left removes the leading
    // blanks before in_column puts the value in its place.
    out.push_back(in_column("_pd_meas_number_of_points", 35, left(vx::rt::sformat("(i6)", pat.N_Points))));
    out.push_back(in_column("_pd_meas_2theta_range_min", 35, left(f("(f12.5)", pat.Thmin))));
    out.push_back(in_column("_pd_meas_2theta_range_max", 35, left(f("(f12.5)", pat.Thmax))));
    out.push_back(in_column("_pd_meas_2theta_range_inc", 35, left(f("(f12.6)", pat.Step))));
    if (pat.Uni == 1) {
      add(out, {" ", "# The following three items are used for time-of-flight measurements only.", " "});
      unknown_items(out, 35, {"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc"});
      out.push_back(in_column("_pd_meas_2theta_fixed", 35, left(f("(f10.4)", pat.TwoThetaBank))));
    }
  } else {
    out.emplace_back(" ");
    unknown_items(out, 38, {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
                            "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
                            "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full",
                            "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                            "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                            "_diffrn_reflns_reduction_process"});
    out.emplace_back(" ");
    unknown_items(out, 38, {"_diffrn_standards_number", "_diffrn_standards_interval_count",
                            "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    add(out, {"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
              "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }
}

// R-factors of the standard items are fractions, as the dictionaries define them.
std::string fraction(float percent) { return vx::rt::sformat("(f12.6)", percent / 100.0f); }

void refinement_section(Lines& out, const Cif_Phase& ph, const Cif_Pattern& pat) {
  section_head(out, "# 8. REFINEMENT DATA");
  unknown_text(out, "_refine_special_details");
  if (pat.Powder) {
    add(out, {" ", "# Use the next field to give any special details about the fitting of the", "# powder pattern.",
              " "});
    unknown_text(out, "_pd_proc_ls_special_details");
    add(out, {" ", "# The next three items are given as text.", " ", "_pd_proc_ls_profile_function      ?",
              "_pd_proc_ls_background_function   ?"});
    unknown_text(out, "_pd_proc_ls_pref_orient_corr");
    add(out, {" ", "#  The following profile R-factors are NOT CORRECTED for background",
              "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard", " "});
    // The profile factors belong to the pattern, so the blocks of a job with several phases repeat
    // them, whereas R_Bragg and the reflection and restraint counts further down are those of the
    // phase. They arrive in percent, and fraction turns 12.34 into 0.123400.
    out.push_back("_pd_proc_ls_prof_R_factor          " + fraction(pat.Rp));
    out.push_back("_pd_proc_ls_prof_wR_factor         " + fraction(pat.Rwp));
    out.push_back("_pd_proc_ls_prof_wR_expected       " + fraction(pat.Rexp));
    add(out, {" ", "#  The following profile R-factors are CORRECTED for background",
              "#  The sum is extended to all non-excluded points.",
              "#  These items are not in the current CIF standard, but are defined above", " "});
    out.push_back("_pd_proc_ls_prof_cR_factor          " + fraction(pat.cRp));
    out.push_back("_pd_proc_ls_prof_cwR_factor         " + fraction(pat.cRwp));
    out.push_back("_pd_proc_ls_prof_cwR_expected       " + fraction(pat.cRexp));
    add(out, {" ", "#  The following items are not in the CIF standard, but are defined above", " "});
    out.push_back("_pd_proc_ls_prof_chi2           " + f("(f12.4)", pat.Chi2));
    out.push_back("_pd_proc_ls_prof_echi2          " + f("(f12.4)", pat.EChi2));
    add(out, {" ", "#  Items related to LS refinement", " "});
    out.push_back("_refine_ls_R_I_factor           " + fraction(ph.R_Bragg));
    out.push_back("_refine_ls_number_reflns          " + vx::rt::sformat("(i12)", ph.N_Reflections));
    out.push_back("_refine_ls_number_parameters      " + vx::rt::sformat("(i12)", pat.N_Parameters));
    out.push_back("_refine_ls_number_restraints      " + vx::rt::sformat("(i12)", ph.N_Restraints));
    if (pat.Uni == 0) {
      add(out, {" ", "# The following four items apply to angular dispersive measurements.",
                "# 2theta minimum, maximum and increment (in degrees) are for the ",
                "# intensities used in the refinement.", " "});
      // The processed range is corrected for the zero shift: Thmin 10.00 with Zero 0.05 gives
      // 9.95. The measured range in experimental_section keeps the uncorrected 10.00, so the two
      // differ on purpose by the shift. The increment needs no correction, since a constant shift
      // cancels in a difference.
      out.push_back("_pd_proc_2theta_range_min          " + f("(f12.4)", pat.Thmin - pat.Zero));
      out.push_back("_pd_proc_2theta_range_max          " + f("(f12.4)", pat.Thmax - pat.Zero));
      out.push_back("_pd_proc_2theta_range_inc          " + f("(f12.6)", pat.Step));
      out.push_back("_pd_proc_wavelength                " + f("(f12.6)", pat.Lambda1));
    }
    add(out, {" ", "_pd_block_diffractogram_id        ?  # The id used for the block containing",
              "                                     # the powder pattern profile (section 11)", " ",
              "# Give appropriate details in the next two text fields.", " ", "_pd_proc_info_excluded_regions    ?",
              "_pd_proc_info_data_reduction      ?"});
  } else {
    out.emplace_back(" ");
    // Without powder data the items of this branch, agreement factors and counts included, are
    // written as question marks, even where the phase or pattern holds a number.
    unknown_items(out, 38, {"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression"});
    out.emplace_back(" ");
    unknown_items(out, 38, {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
                            "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt",
                            "_refine_ls_wR_factor_all", "_refine_ls_wR_factor_ref", "_refine_ls_goodness_of_fit_all",
                            "_refine_ls_goodness_of_fit_ref", "_refine_ls_restrained_S_all",
                            "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
                            "_refine_ls_number_restraints", "_refine_ls_number_constraints",
                            "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme",
                            "_refine_ls_weighting_details", "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean",
                            "_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
                            "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
                            "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"});
  }
  add(out, {" ", "# The following items are used to identify the programs used.", " ",
            "_computing_data_collection           ?"});
  if (!pat.Powder)
    add(out, {"_computing_cell_refinement           ?", "_computing_data_reduction            'HKLTRIM (ORVL-v.1)'"});
  add(out, {"_computing_structure_solution        ?", "_computing_structure_refinement      VARDEX",
            "_computing_molecular_graphics        ?", "_computing_publication_material      ?"});
}

void atom_section(Lines& out, const Cif_Phase& ph) {
  section_head(out, "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  // M is the multiplicity of the general position, the reference for the occupancies below.
  // Without a group it falls back to 1, and the integer stays above zero for the division.
  const int M = ph.Group != nullptr && ph.Group->Multiplicity > 0 ? ph.Group->Multiplicity : 1;
  if (!ph.Atoms.empty()) {
    add(out, {"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
              "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
              "    _atom_site_adp_type", "    _atom_site_type_symbol"});
  }
  for (const Cif_Atom& a : ph.Atoms) {
    std::string row = " " + Cif_Value(trimmed(a.Label));
    // row_value may already begin with a blank; the one added here makes sure that neighbouring
    // values stay apart, and extra blanks do no harm in a loop row.
    for (size_t k = 0; k < 3; ++k) row.append(" ").append(row_value(a.X[k], a.SX[k]));
    std::string adp;
    // N_t selects the displacement model: 0, 1 and 4 use the isotropic Biso, 2, 3 and 5 the Beta
    // tensor. The type "Uiso" or "Uani" chosen along with the value goes into the adp column
    // further on in the row.
    if (a.N_t == 0 || a.N_t == 1 || a.N_t == 4) {
      // A Biso of 0.50 with deviation 0.04 becomes U = 0.00633 with 0.00051. The division is done
      // in double and rounded to float once.
      row += " " + row_value(static_cast<float>(static_cast<double>(a.Biso) / Eight_Pi_Squared),
                             static_cast<float>(static_cast<double>(a.SBiso) / Eight_Pi_Squared));
      adp = "Uiso";
    } else if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
      const Tensor6 u = to_u(a.Beta, ph.Cell), su = to_su(a.SBeta, ph.Cell);
      // The deviation of the equivalent value is formed by putting the deviations of the tensor
      // through the same weighted sum, not by adding squares.
      row += " " + row_value(U_Equivalent(u, ph.Cell), U_Equivalent(su, ph.Cell));
      adp = "Uani";
    } else {
      row += "  ?";  // a displacement model without an isotropic equivalent
      adp = ".";
    }
    // Occ contains the site's share of the general position, which is divided out here together
    // with the phase's normaliser. A site of multiplicity 4 in a group of 8 has share 0.5; with
    // normaliser 1 an Occ of 0.5 is written as 1.0. The deviation is divided by the same number,
    // and its magnitude is taken in case the normaliser is negative.
    const float share = static_cast<float>(a.Multiplicity) / static_cast<float>(M);
    if (ph.Occupancy_Normaliser != 0.0f && share > 0.0f) {
      const float d = share * ph.Occupancy_Normaliser;
      row += " " + row_value(a.Occ / d, std::fabs(a.SOcc / d));
    } else {
      row += "  ?";  // an empty first site leaves no scale for the occupancies
    }
    row += " " + adp + " " + vx::rt::fit(Cif_Value(trimmed(type_symbol(a, ph.Jbt))), 6);
    // Goes through add_row and not push_back because a label that neither kind of quote can hold
    // comes back from Cif_Value as a text field with line breaks.
    add_row(out, row);
  }
  bool any_aniso = false;
  // Looks ahead for atoms that will get a tensor row, so that the loop header is not written
  // without one. Atoms with N_t 5 are marked Uani in the first loop but have no row in this one.
  for (const Cif_Atom& a : ph.Atoms) any_aniso = any_aniso || a.N_t == 2 || a.N_t == 3;
  if (ph.Anisotropic && any_aniso) {
    add(out, {" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
              "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
              "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (const Cif_Atom& a : ph.Atoms) {
      if (a.N_t != 2 && a.N_t != 3) continue;
      const Tensor6 u = to_u(a.Beta, ph.Cell), su = to_su(a.SBeta, ph.Cell);
      std::string row = " " + Cif_Value(trimmed(a.Label));
      // Components 1 to 6 are 11, 22, 33, 12, 13 and 23, the order of the header above and of the
      // index table in U_Equivalent. A change of order must be made in all these places.
      for (int i = 1; i <= 6; ++i) row += " " + row_value(u(i), su(i));
      row += "  " + vx::rt::fit(Cif_Value(trimmed(type_symbol(a, ph.Jbt))), 6);
      add_row(out, row);
    }
  }
  add(out, {" ", "# Note: if the displacement parameters were refined anisotropically",
            "# the U matrices should be given as for single-crystal studies."});
}

void geometry_section(Lines& out) {
  section_head(out, "# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  // Nothing is computed here; the loops are placeholders for the user to fill. The number of
  // question marks in each row equals the number of names in its header, for instance six for
  // bonds and eleven for hydrogen bonds, and has to follow when a name is added or removed.
  add(out, {"_geom_special_details                ?", " ", "loop_", "    _geom_bond_atom_site_label_1  ",
            "    _geom_bond_atom_site_label_2  ", "    _geom_bond_site_symmetry_1    ",
            "    _geom_bond_site_symmetry_2    ", "    _geom_bond_distance           ",
            "    _geom_bond_publ_flag          ", "    ?   ?   ?   ?   ?   ?", " ", "loop_",
            "    _geom_contact_atom_site_label_1 ", "    _geom_contact_atom_site_label_2 ",
            "    _geom_contact_distance          ", "    _geom_contact_site_symmetry_1   ",
            "    _geom_contact_site_symmetry_2   ", "    _geom_contact_publ_flag         ",
            "    ?   ?   ?   ?   ?   ?", " ", "loop_", "_geom_angle_atom_site_label_1 ",
            "_geom_angle_atom_site_label_2 ", "_geom_angle_atom_site_label_3 ", "_geom_angle_site_symmetry_1   ",
            "_geom_angle_site_symmetry_2   ", "_geom_angle_site_symmetry_3   ", "_geom_angle                   ",
            "_geom_angle_publ_flag         ", "?   ?   ?   ?   ?   ?   ?   ?", " ", "loop_",
            "_geom_torsion_atom_site_label_1 ", "_geom_torsion_atom_site_label_2 ", "_geom_torsion_atom_site_label_3 ",
            "_geom_torsion_atom_site_label_4 ", "_geom_torsion_site_symmetry_1   ", "_geom_torsion_site_symmetry_2   ",
            "_geom_torsion_site_symmetry_3   ", "_geom_torsion_site_symmetry_4   ", "_geom_torsion                   ",
            "_geom_torsion_publ_flag         ", "?   ?   ?   ?   ?   ?   ?   ?   ?   ?", " ", "loop_",
            "_geom_hbond_atom_site_label_D ", "_geom_hbond_atom_site_label_H ", "_geom_hbond_atom_site_label_A ",
            "_geom_hbond_site_symmetry_D   ", "_geom_hbond_site_symmetry_H   ", "_geom_hbond_site_symmetry_A   ",
            "_geom_hbond_distance_DH       ", "_geom_hbond_distance_HA       ", "_geom_hbond_distance_DA       ",
            "_geom_hbond_angle_DHA         ", "_geom_hbond_publ_flag         ",
            "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?"});
}

}  // namespace

std::vector<std::string> Block_Codes(const std::vector<std::string>& names) {
  std::vector<std::string> codes;
  // The file opens with data_global, so that code is taken from the start: a phase named "Global"
  // gets "Global_2".
  std::set<std::string> used{"global"};
  for (size_t i = 0; i < names.size(); ++i) {
    std::string c = vx::rt::trim(vx::rt::adjustl(names[i]));
    for (char& ch : c)
      if (!name_char(ch)) ch = '_';
    // Together with the five characters of "data_" a code of 75 characters makes a line of 80.
    if (c.size() > 75) c.resize(75);
    // A blank name is replaced by its place in the list counted from 1, so an unnamed second phase
    // becomes "phase_2".
    if (c.empty()) c = "phase_" + std::to_string(i + 1);
    // Block codes are compared without regard to case, so the set holds lower-case forms while the
    // code returned keeps the letters of the name. "Fe2O3" and "FE2O3" therefore collide, and the
    // second becomes "FE2O3_2".
    auto lower = [](std::string s) {
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return s;
    };
    std::string u = c;
    // Tries the plain name first and then the suffixes _2, _3 and so on, so three phases named "a"
    // become a, a_2 and a_3. The base is shortened to make room for the suffix, which keeps the
    // result within 75 characters. The loop ends because a new k gives a new suffix and the set is
    // finite.
    for (int k = 2; used.count(lower(u)) != 0; ++k) {
      const std::string tail = std::string("_").append(std::to_string(k));
      u = c.substr(0, std::min(c.size(), 75 - tail.size())) + tail;
    }
    used.insert(lower(u));
    codes.push_back(u);
  }
  return codes;
}

// Picks the plainest form CIF can read back: a bare word, then single quotes, then double quotes,
// then a text field. "Fe1" stays bare, "iron oxide" gets single quotes, and a text with an
// apostrophe before a blank gets double ones. Empty text becomes the mark for an unknown value.
std::string Cif_Value(std::string_view text) {
  std::string t = ascii(text);
  if (t.empty()) return "?";
  const bool blank = t.find_first_of(" \t") != std::string::npos;
  const char c0 = t[0];
  std::string lower = t;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // These words steer a CIF reader whatever their case, so a value such as "Data_1" has to be
  // quoted or it would start a new block.
  const bool reserved = lower.rfind("data_", 0) == 0 || lower.rfind("save_", 0) == 0 || lower == "loop_" ||
                        lower == "stop_" || lower == "global_";
  // The characters tested here have a meaning only at the start of a word, such as a comment, a
  // data name or a quote. Elsewhere they do no harm, so "O1'" stays bare while "'O1" is quoted.
  if (!blank && !reserved && std::string_view("_#$'\"[];").find(c0) == std::string_view::npos) return t;
  // A quote ends a quoted value only when a blank follows it.
  auto fits = [&](char q) {
    // The last character is not tested because the closing quote follows it and not a blank, so a
    // text may end with the quote character itself.
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == q && (t[i + 1] == ' ' || t[i + 1] == '\t')) return false;
    return true;
  };
  if (fits('\'')) return "'" + t + "'";
  if (fits('"')) return "\"" + t + "\"";
  // The leading break puts the opening semicolon in the first column, and the trailing one lets
  // the caller go on with its row on a fresh line. add_row cuts the result at these breaks.
  return "\n;" + t + "\n;\n";
}

float U_Equivalent(const Tensor6& u, const ORVL_Cell_Metrics::Cell_Type& cell) {
  // Ueq = 1/3 sum_ij U_ij a*_i a*_j (a_i . a_j)
  auto U = [&](int i, int j) {
    // Maps a pair i, j to the storage order 11, 22, 33, 12, 13, 23, both ways round since the
    // tensor is symmetric: (1,3) and (3,1) both read component 5.
    static const int index[3][3] = {{1, 4, 5}, {4, 2, 6}, {5, 6, 3}};
    return u(index[i - 1][j - 1]);
  };
  // For a cell with right angles and a* = 1/a the cross terms vanish and the sum is U11 + U22 +
  // U33, so 0.01, 0.02 and 0.03 give 0.02. In an oblique cell the off-diagonal terms count twice,
  // once for either order of i and j.
  double s = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      s += static_cast<double>(U(i, j)) * static_cast<double>(cell.Rec_Lengths(i)) *
           static_cast<double>(cell.Rec_Lengths(j)) * static_cast<double>(cell.GD(i, j));
  return static_cast<float>(s / 3.0);
}

std::vector<std::string> Phase_Cif_Lines(const Cif_Structure& s) {
  Lines out;
  header_and_global(out, s);
  std::vector<std::string> names;
  // Names are cut to 30 characters before the codes are made, so two long names that differ only
  // further on become equal here and are told apart by the suffix of Block_Codes.
  for (const Cif_Phase& ph : s.Phases) names.push_back(ph.Name.substr(0, std::min<size_t>(ph.Name.size(), 30)));
  // Without phases a single empty name is passed, which yields the code "phase_1". codes then has
  // one entry for each pass of the loop below, which runs at least once.
  const std::vector<std::string> codes = Block_Codes(names.empty() ? std::vector<std::string>{""} : names);
  // Stands in for the missing phase, so a structure without phases still gives one full block: no
  // species or atom rows, the identity operator, and numbers from the defaults of Cif_Phase.
  const Cif_Phase empty;
  for (size_t k = 0; k < std::max<size_t>(1, s.Phases.size()); ++k) {
    const Cif_Phase& ph = s.Phases.empty() ? empty : s.Phases[k];
    out.emplace_back(" ");
    out.push_back("data_" + codes[k]);
    chemical_section(out, ph, s.Pattern);
    crystal_section(out, ph, s.Pattern);
    experimental_section(out, ph, s.Pattern);
    refinement_section(out, ph, s.Pattern);
    atom_section(out, ph);
    geometry_section(out);
    add(out, {" ", Rule, " ", Rule, "# Additional structures (last six sections and associated data_? identifiers) ",
              "# may be added at this point.                                                 ", Rule});
  }
  std::string charset = "# ";
  // The numbers are ASCII codes of punctuation marks, beginning with ! @ # $ %, and complete the
  // letters and digits of the line before. They stand in a comment, so the quotes and semicolon
  // among them do not disturb a reader.
  for (int c : {33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 123, 125, 58, 34, 126, 60, 62, 63, 124, 92, 45, 61, 91,
                93, 59, 39, 96, 44, 46, 47})
    charset += static_cast<char>(c);
  charset += ' ';
  add(out, {" ", "# The following lines are used to test the character set of files sent by     ",
            "# network email or other means. They are not part of the CIF data set.        ",
            "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ", charset});
  // CIF limits a line to 2048 characters. The cut is the last step, so it covers the lines of
  // every section, and what lies beyond the limit is lost.
  for (std::string& l : out)
    if (l.size() > 2048) l.resize(2048);
  return out;
}

}  // namespace Vardex_Cif_Files
