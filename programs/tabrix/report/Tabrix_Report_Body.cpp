// The report's running parts, written from the archive's values so the text matches the CIF.
#include "report/Tabrix_Report_Body.hpp"

#include <string>
#include <vector>

#include "help/Tabrix_Moiety_Text.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "report/Tabrix_Report_Paragraphs.hpp"
#include "report/Tabrix_Report_Picture.hpp"
#include "report/Tabrix_Report_Tables.hpp"
#include "report/Tabrix_Report_Values.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"


namespace Tabrix_Report_Body {

namespace {

namespace RD = Tabrix_Report_Driver;
namespace RF = Tabrix_Report_Frame;
using RD::Kind;
using RF::Markup;
using Tabrix_CIF_Archive_Fields::CIF_archive_fields;

// Angstrom and Degree are single Latin-1 bytes, not UTF-8, so the HTML and text reports that use
// them must be read in that encoding. The LaTeX parts write commands instead.
const std::string Angstrom = "\xC5";
const std::string Degree = "\xB0";

// Archive values are free text, so html and latex escape them before they are joined to markup.
// plain only trims; it serves the text report and the comparisons.
std::string html(const std::string& field) { return RF::escaped_value(vx::rt::trim(field), Markup::HTML); }
std::string latex(const std::string& field) { return RF::escaped_value(vx::rt::trim(field), Markup::LaTeX); }
std::string plain(const std::string& field) { return vx::rt::trim(field); }

// The lines of this report part pass through here to the driver, which gets the kind with each
// one. Callers set leave_open where a sentence runs on into the next call.
void out(Kind kind, const std::string& text, bool leave_open = false) { RD::report_line(kind, text, leave_open); }

// A symbol holding characters of the markup is printed escaped, without italics or subscripts, which would split
// its entities.
bool plain_symbol(const std::string& symbol, Markup m) {
  // The set depends on the markup, and one match anywhere is enough. "P 21/c" has none in either
  // set and gets the full typography.
  return symbol.find_first_of(m == Markup::HTML ? "<>&" : "\\{}$&#^_%~") != std::string::npos;
}

// Italics are applied first and the subscripts are then set on that result, so
// SG_symbol_subscripts has to cope with the markup the first step adds.
std::string symbol_italic_subscripts(Markup m) {
  const std::string sg = plain(CIF_archive_fields.space_group_H_M);
  if (plain_symbol(sg, m)) return RF::escaped_value(sg, m);
  return RF::SG_symbol_subscripts(RF::SG_symbol_italic(sg, m), m);
}

// The LaTeX table uses this one within math mode, which sets letters in italics by itself.
std::string symbol_subscripts(Markup m) {
  const std::string sg = plain(CIF_archive_fields.space_group_H_M);
  if (plain_symbol(sg, m)) return RF::escaped_value(sg, m);
  return RF::SG_symbol_subscripts(sg, m);
}

// A formula holding markup characters is printed escaped: the moiety converter would pass them through.
std::string formula(const std::string& field, std::string_view kind, Markup m) {
  // kind goes straight to the converter: "HTML", "LATEX" for the running text, or "LATEX_alltt"
  // for the table, whose environment needs other commands for subscripts.
  const std::string f = plain(field);
  if (plain_symbol(f, m)) return RF::escaped_value(f, m);
  return vx::rt::trim(vx::rt::adjustl(Tabrix_Moiety_Text::transf_moiety_string(kind, f)));
}

// An empty or blank field and the CIF mark for an unknown value, "?", both count as not given.
bool given(const std::string& field) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(field));
  return !t.empty() && t != "?";
}

// The diffractometer the archive names, quoted as the settings hold theirs; the settings' device where it names none.
std::string device_text() {
  const std::string& cif = CIF_archive_fields.measurement_device_type;
  // The quotes are a signal to diffractometer, which strips them and then punctuates the sentence
  // differently.
  if (given(cif)) return "'" + vx::rt::trim(vx::rt::adjustl(cif)) + "'";
  return vx::rt::trim(vx::rt::adjustl(Tabrix_Settings::device.texts[Tabrix_Settings::MEASUREMENT_device_type]));
}

// The solution program the archive names, its name being the text before any parenthesis and the whole text its
// reference; the settings' program and reference where the archive names none or names that same program.
struct Solution_Program {
  // The name goes into the refinement sentence and the reference becomes entry [1] of the list, so
  // both must come from the same choice.
  std::string name, reference;
};

Solution_Program solution_program() {
  const auto& s = Tabrix_Settings::settings;
  const std::string& cif = CIF_archive_fields.computing_structure_solution;
  if (!given(cif)) return {s.structure_solution_name, s.structure_solution_reference};
  const std::string text = vx::rt::trim(vx::rt::adjustl(cif));
  // "ABC 1.0 (Author, 2010)" gives the name "ABC 1.0" and keeps the whole text as reference.
  // Without a parenthesis, find returns npos and the whole text is the name.
  const std::string name = vx::rt::trim(text.substr(0, text.find('(')));
  // A text that opens with a parenthesis leaves no name, so the whole text serves as both.
  if (name.empty()) return {text, text};
  // Capitals are ignored in the comparison, so a program spelled differently only in case still
  // gets the reference from the settings.
  if (vx::rt::upper(name) == vx::rt::upper(vx::rt::trim(s.structure_solution_name))) {
    return {s.structure_solution_name, s.structure_solution_reference};
  }
  return {name, text};
}

// ---------------------------------------------------------------- the title and the experimental paragraph

void title_block(bool h, bool l) {
  // Both flags may be set, and each markup then receives its own title. \titre and \SousTitre are
  // not standard LaTeX commands, so the document's preamble has to define them.
  const auto& f = CIF_archive_fields;
  if (h) {
    out(Kind::HTML, "<br>");
    out(Kind::HTML, "<div class='cadre'>");
    out(Kind::HTML, "<p class='title_main'><i>" + html(f.block_name) + "</i>: Crystal structure report</p><br>");
    out(Kind::HTML, "<p class='title_2'>&nbsp;&nbsp;X-ray crystallographic study</p>");
  }
  if (l) {
    out(Kind::LATEX, "\\footnotesize");
    out(Kind::LATEX, "");
    out(Kind::LATEX, "\\titre{" + latex(f.block_name) + ": Crystal structure report}");
    out(Kind::LATEX, "\\SousTitre{X-ray crystallographic study}");
  }
}

// The diffractometer of the crystal-data sentence; true when it is a D8 VENTURE, which the acknowledgement names.
bool diffractometer(Kind k, const std::string& D) {
  const bool h = k == Kind::HTML;
  // The length test keeps a lone quote, which is both first and last character, from being taken
  // for a quoted name; the substr below would then get a length of -1.
  const bool quoted = D.size() >= 2 && D.front() == '\'' && D.back() == '\'';
  const std::string name = quoted ? D.substr(1, D.size() - 2) : D;
  // Compares only the first 10 characters, the length of "D8 VENTURE", so text after the model
  // name does no harm. The match is case-sensitive and must start the name; a shorter name simply
  // fails it.
  const bool venture = name.compare(0, 10, "D8 VENTURE") == 0;
  const std::string shown = h ? html(name) : latex(name);
  if (quoted) {
    out(k, shown + " diffractometer");
    if (h) {
      out(k, venture ? " [*],&nbsp;" : ",&nbsp;", true);
    } else {
      out(k, venture ? " [*],~" : " ,~");
    }
  } else {
    out(k, shown + (h ? " diffractometer," : " diffractometer"));
    out(k, venture ? " [*], " : (h ? " ,&nbsp;" : " ,;"), true);
  }
  // The caller passes this on to references, which prints the acknowledgement that the [*] mark
  // points to.
  return venture;
}

// CIF writes the Greek alpha as \a, so the archive holds MoK\a for molybdenum. The two common
// sources are matched by their beginning and get typeset symbols; any other text is printed
// escaped as it stands.
std::string radiation(bool h) {
  const std::string t = plain(CIF_archive_fields.radiation_type);
  if (t.starts_with("MoK\\a")) return h ? "Mo-K&alpha; radiation " : "$Mo-K_{\\alpha}$ radiation ";
  if (t.starts_with("CuK\\a")) return h ? "Cu-K&alpha; radiation " : "$Cu-K_{\\alpha}$ radiation ";
  return (h ? html(t) : latex(t)) + " radiation";
}

// Writes the first half of the experimental paragraph. The <p> opened here is closed at the end of
// refinement_HTML, so that function must follow in the same report.
bool crystal_data_HTML(const std::string& D) {
  const auto& f = CIF_archive_fields;
  const Kind k = Kind::HTML;
  out(k, "<p class='retrait_1'>");
  out(k, "");
  out(k, "(" + formula(f.chemical_formula_moiety, "HTML", Markup::HTML) + "); <i>M</i> = " + html(f.formula_weight) +
             ".&nbsp;", true);
  const bool venture = diffractometer(k, D);
  out(k, radiation(true), true);
  out(k, "(&lambda; = " + html(f.radiation_wavelength) + " " + Angstrom + "),");
  out(k, "<i>T</i> = " + html(f.ambient_temperature) + " K; ", true);
  out(k, html(f.crystal_system) + " " + symbol_italic_subscripts(Markup::HTML) + " (I.T.#" +
             html(f.space_group_IT_number) + "), ");
  // The cell parameters are written by another module straight into the report, so this call has
  // to stand exactly where they belong in the sentence.
  Tabrix_Report_Paragraphs::report_cell_parameters("HTML");
  out(k, "&nbsp;<i>Z</i> = " + html(f.formula_units_Z) + ", ", true);
  out(k, "<i>d</i> = " + html(f.crystal_density_diffrn) + " g.cm<sup>-3</sup>, ");
  out(k, "&mu; = " + html(f.absorpt_coefficient_mu) + " mm<sup>-1</sup>. ");
  return venture;
}

// LaTeX twin of crystal_data_HTML; a change in the wording or in the values of one belongs in the
// other too.
bool crystal_data_LaTeX(const std::string& D) {
  const auto& f = CIF_archive_fields;
  const Kind k = Kind::LATEX;
  out(k, "");
  // The brace opens a group that limits the wider line spacing to this paragraph. refinement_LaTeX
  // closes it, so leaving out either call would unbalance the document.
  out(k, "{\\setlength{\\baselineskip}{1.2\\baselineskip}");
  // The formula and the numbers stand between dollar signs, so the converted text has to be valid
  // in math mode.
  out(k, "($" + formula(f.chemical_formula_moiety, "LATEX", Markup::LaTeX) + "$); $M = " + latex(f.formula_weight) +
             "$. ", true);
  const bool venture = diffractometer(k, D);
  out(k, radiation(false), true);
  out(k, "($\\lambda$ = " + latex(f.radiation_wavelength) + " \\AA),");
  out(k, "$T = " + latex(f.ambient_temperature) + " K$; ", true);
  out(k, latex(f.crystal_system) + " $" + symbol_italic_subscripts(Markup::LaTeX) + "$ (I.T.\\#" +
             latex(f.space_group_IT_number) + "), ");
  Tabrix_Report_Paragraphs::report_cell_parameters("LATEX");
  out(k, "~$Z = " + latex(f.formula_units_Z) + "$, ", true);
  out(k, "$d = " + latex(f.crystal_density_diffrn) + "~g.cm^{-3}$, ");
  out(k, "$\\mu = " + latex(f.absorpt_coefficient_mu) + "~mm^{-1}$. ");
  return venture;
}

// The bracketed numbers must agree with the list that references writes. Entries 1 and 2 are the
// solution and refinement programs; WinGX, when used, takes 3 and pushes BYPASS and PLATON from 3
// and 4 to 4 and 5.
void squeeze_lines(Kind k, bool h) {
  const bool wingx = CIF_archive_fields.WinGX_archive;
  out(k, "The contribution of the disordered solvents to the calculated structure factors was ");
  const std::string first = wingx ? "4" : "3", second = wingx ? "5" : "4";
  const std::string bypass = h ? "<i>BYPASS</i>" : "BYPASS", squeeze = h ? "<i>SQUEEZE</i>" : "SQUEEZE",
                    platon = h ? "<i>PLATON</i>" : "PLATON";
  out(k, "estimated following the " + bypass + " algorithm [" + first + "], implemented as the " + squeeze +
             " option in " + platon + " [" + second +
             "]. A new data set, free of solvent contribution, was then used in the final refinement.");
}

void refinement_HTML() {
  const auto& f = CIF_archive_fields;
  const auto& s = Tabrix_Settings::settings;
  const Kind k = Kind::HTML;
  // Capitals are made before escaping. The other way round, an entity such as &lt; would be turned
  // into &LT; and a LaTeX command would lose its meaning.
  const std::string N1 = html(vx::rt::upper(solution_program().name)),
                    N2 = html(vx::rt::upper(s.structure_refinement_name));
  out(k, "The structure was solved by direct methods using the <i>" + N1 + "</i> program [1], ");
  out(k, "and then refined with full-matrix least-square methods based on <i>F</i><sup>2</sup>");
  if (f.WinGX_archive) {
    out(k, "(<i>" + N2 + "</i>) [2] with the aid of the <i>WINGX</i> [3] program.");
  } else {
    out(k, "(<i>" + N2 + "</i>) [2].");
  }
  if (f.squeeze_used) squeeze_lines(k, true);
  out(k, "All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
  // A mixed treatment means that some hydrogen atoms were not simply placed by calculation. The
  // archive field does not name them, so a red XXX is printed for the author to replace.
  if (plain(f.hydrogen_treatment).starts_with("mixed")) {
    out(k, "Except <span style='color:red'><b>XXX</b></span> linked hydrogen atoms that were introduced in the "
           "structural model through Fourier difference maps analysis,");
  }
  out(k, "H atoms were finally included in their calculated positions. A final refinement on "
         "<i>F</i><sup>2</sup> with ");
  // These values are copied from the archive as text, with no rounding or arithmetic, which keeps
  // the report in step with the CIF.
  out(k, html(f.reflns_number_total) + " unique intensities and ");
  out(k, html(f.refine_number_parameters) + " parameters converged at &omega;<i>R</i>(<i>F</i><sup>2</sup>) = ");
  out(k, html(f.wR_factor_gt) + " (<i>R</i>(<i>F</i>) = ");
  out(k, html(f.R_factor_gt) + ") for ");
  out(k, html(f.reflns_number_gt) + " observed reflections with <i>I</i> > 2&sigma;(<i>I</i>).");
  // Ends the paragraph that crystal_data_HTML opened.
  out(k, "</p>");
}

// Carries the same statements as refinement_HTML and ends the group begun in crystal_data_LaTeX.
void refinement_LaTeX() {
  const auto& f = CIF_archive_fields;
  const auto& s = Tabrix_Settings::settings;
  const Kind k = Kind::LATEX;
  // As in the HTML version, the names are put in capitals before they are escaped.
  const std::string N1 = latex(vx::rt::upper(solution_program().name)),
                    N2 = latex(vx::rt::upper(s.structure_refinement_name));
  out(k, "The structure was solved by direct methods using the " + N1 + " program [1], ");
  if (f.WinGX_archive) {
    out(k, "and then refined with full-matrix least-square methods based on $F^2$ (" + N2 +
               ") [2] with the aid of the WINGX [3] program.");
  } else {
    out(k, "and then refined with full-matrix least-square methods based on $F^2$ (" + N2 + " program [2]).");
  }
  if (f.squeeze_used) squeeze_lines(k, false);
  out(k, "All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
  if (plain(f.hydrogen_treatment).starts_with("mixed")) {
    out(k, "Except \\textcolor{red_25b}{XXX} linked hydrogen atoms that were introduced in the structural model "
           "through Fourier difference maps analysis,");
  }
  out(k, "H atoms were finally included in their calculated positions. A final refinement on $F^2$ with " +
             latex(f.reflns_number_total) + " unique intensities and ");
  out(k, latex(f.refine_number_parameters) + " parameters converged at $\\omega R(F^2) =~");
  out(k, latex(f.wR_factor_gt) + "~(RF =~" + latex(f.R_factor_gt));
  out(k, ")~$for " + latex(f.reflns_number_gt) + " observed reflections with ($I > 2\\sigma $).");
  out(k, "");
  // \par has to come before the brace: LaTeX applies the line spacing in force when the paragraph
  // ends, and after the brace the old value would be back.
  out(k, "\\par}");
}

// The order of the entries is what gives them the numbers cited in the sentences. The same archive
// flags, WinGX_archive and squeeze_used, decide both the citations and the entries.
void references(bool h, bool l, bool acknowledged) {
  const auto& f = CIF_archive_fields;
  const auto& s = Tabrix_Settings::settings;
  // Collects the optional entries in citation order for the HTML list. The citation constants are
  // printed unescaped in both markups, so text put in them must hold no character special to
  // either.
  std::vector<std::string> further;
  if (f.WinGX_archive) further.emplace_back(WinGX_citation);
  if (f.squeeze_used) {
    further.emplace_back(BYPASS_citation);
    further.emplace_back(PLATON_citation);
  }
  if (h) {
    const Kind k = Kind::HTML;
    out(k, "<p class='retrait_1'>");
    out(k, "[1] &nbsp; " + html(solution_program().reference) + "<br>");
    out(k, "[2] &nbsp; " + html(s.structure_refinement_reference) + "<br>");
    // Entries 1 and 2 are already written, so the optional ones start at 3. With WinGX and SQUEEZE
    // both used they run 3, 4 and 5.
    int n = 3;
    for (const std::string& c : further) {
      out(k, std::string(1, '[').append(std::to_string(n++)).append("] &nbsp; ").append(c).append("<br>"));
    }
    // The [*] here answers the mark that diffractometer sets after the instrument's name.
    if (acknowledged) {
      out(k, std::string("<br><span class=\"founds\">[*] ").append(Acknowledgement_text).append("</span>"));
    }
    out(k, "</p>");
    out(k, "<br>");
  }
  if (l) {
    const Kind k = Kind::LATEX;
    out(k, "");
    // enumerate numbers the items by itself, so here the order of the \item lines alone keeps the
    // citations right.
    out(k, "\\begin{enumerate}");
    out(k, "\\item " + latex(solution_program().reference));
    out(k, "\\item " + latex(s.structure_refinement_reference));
    if (f.WinGX_archive) out(k, std::string("\\item   ").append(WinGX_citation));
    if (f.squeeze_used) {
      out(k, std::string("\\item ").append(BYPASS_citation));
      out(k, std::string("\\item ").append(PLATON_citation));
    }
    out(k, "\\end{enumerate}");
    if (acknowledged) {
      out(k, "\\vspace{0.5cm}");
      out(k, std::string("\\header{[*] ").append(Acknowledgement_text).append("}"));
    }
    out(k, "");
  }
}

// ---------------------------------------------------------------- the structural data table

// One table row: ten blanks, the label padded to its width (never cut), then the value.
std::string row(std::string_view label, std::size_t width, const std::string& value) {
  // With a width of 39 the value starts after 49 characters. A label as long as its width or
  // longer is followed by the value with no blank between them.
  std::string r(10, ' ');
  r.append(label);
  if (label.size() < width) r.append(width - label.size(), ' ');
  return r.append(value);
}

// The width counts the characters of the label as written, markup included. HTML labels with tags
// or entities get a larger one, so that the values line up on the page.
struct Table_Row {
  std::string label;
  std::size_t width;
  std::string value;
};

// The rows come back in printing order, and write_data_table puts them inside <pre>, where the
// padding blanks are kept. A short report leaves out the data collection details and gives just
// the unique reflections and the refined parameters in their place.
std::vector<Table_Row> HTML_rows() {
  const auto& f = CIF_archive_fields;
  const bool full = RD::report_options.long_report;
  const auto h = [](const std::string& v) { return html(v); };
  std::vector<Table_Row> r;
  const std::string sum = formula(f.formula_sum, "HTML", Markup::HTML);
  r.push_back({"Empirical formula", 39, sum});
  // The second formula appears only if it differs from the sum formula.
  // write_title_and_experimental copies the sum into an empty or unknown moiety, so this row then
  // drops out; that relies on it running first.
  if (plain(f.chemical_formula_moiety) != plain(f.formula_sum)) {
    r.push_back({"Extended  formula", 39, formula(f.chemical_formula_moiety, "HTML", Markup::HTML)});
  }
  r.push_back({"Formula weight", 39, h(f.formula_weight)});
  r.push_back({"Temperature", 39, h(f.ambient_temperature) + " <i>K</i>"});
  r.push_back({"Wavelength", 39, h(f.radiation_wavelength) + " " + Angstrom + " "});
  r.push_back({"Crystal system, space group", 39, h(f.crystal_system) + ", " + symbol_italic_subscripts(Markup::HTML)});
  r.push_back({"Unit cell dimensions", 39,
               "a = " + h(f.cell_length_a) + " " + Angstrom + ", &alpha; = " + h(f.cell_angle_alpha) + " " + Degree});
  // An empty label still gets its 39 blanks, which puts b and c under a.
  r.push_back({"", 39, "b = " + h(f.cell_length_b) + " " + Angstrom + ", &beta; = " + h(f.cell_angle_beta) + " " + Degree});
  r.push_back({"", 39,
               "c = " + h(f.cell_length_c) + " " + Angstrom + ", &gamma; = " + h(f.cell_angle_gamma) + " " + Degree});
  r.push_back({"Volume", 39, h(f.cell_volume) + " " + Angstrom + "<sup>3</sup>"});
  // The width is 39 plus 7 for <i> and </i>, which take up characters in the source but no room on
  // the page.
  r.push_back({"<i>Z</i>, Calculated density", 46,
               h(f.formula_units_Z) + ", " + h(f.crystal_density_diffrn) + " (g.cm<sup>-3</sup>)"});
  r.push_back({"Absorption coefficient", 39, h(f.absorpt_coefficient_mu) + " mm<sup>-1</sup>"});
  if (full) {
    r.push_back({"<i>F</i>(000)", 46, h(f.crystal_F_000)});
    r.push_back({"Crystal size", 39,
                 h(f.crystal_size_max) + " x " + h(f.crystal_size_mid) + " x " + h(f.crystal_size_min) + " mm"});
    r.push_back({"Crystal color", 39, h(f.crystal_colour)});
    r.push_back({"Theta range for data collection", 39, h(f.theta_min) + " to " + h(f.theta_max) + " " + Degree});
    r.push_back({"h_min, h_max", 39, h(f.h_min) + ", " + h(f.h_max)});
    r.push_back({"k_min, k_max", 39, h(f.k_min) + ", " + h(f.k_max)});
    r.push_back({"l_min, l_max", 39, h(f.l_min) + ", " + h(f.l_max)});
    r.push_back({"Reflections collected / unique", 39,
                 h(f.number_reflns) + " / " + h(f.reflns_number_total) + " [R(int)<sup>a</sup> = " + h(f.Rint) + "]"});
    // Here 45 is 39 plus 6, because &sigma; takes seven characters and shows as one.
    r.push_back({"Reflections [I>2&sigma;]", 45, h(f.reflns_number_gt)});
    r.push_back({"Completeness to theta_max", 39, h(f.measured_fraction_theta_max)});
    r.push_back({"Absorption correction type", 39, h(f.absorpt_correction_type)});
    // Without an absorption correction there are no transmission factors to report, so the row is
    // left out.
    if (!plain(f.absorpt_correction_type).starts_with("none")) {
      r.push_back({"Max. and min. transmission", 39, h(f.absorpt_correction_T_max) + " , " + h(f.absorpt_correction_T_min)});
    }
    r.push_back({"Refinement method", 39, "Full-matrix least-squares on <i>F</i><sup>2</sup>"});
    r.push_back({"Data / restraints / parameters", 39,
                 h(f.reflns_number_total) + " / " + h(f.refine_number_restraints) + " / " + h(f.refine_number_parameters)});
    // A "?" means that no Flack parameter was given, and the row is dropped instead of printing
    // the mark.
    if (!plain(f.Flack).starts_with("?")) r.push_back({"Flack parameter", 39, h(f.Flack)});
    r.push_back({"<sup>b</sup>Goodness-of-fit", 50, h(f.goodness_of_fit)});
  } else {
    r.push_back({"Unique reflections", 39, h(f.reflns_number_total)});
    r.push_back({"Refined parameters", 39, h(f.refine_number_parameters)});
  }
  // Both effects add up in this label: 7 for the italic tags and 6 for the entity make 52. The
  // superscripts c and d refer to the formulas in HTML_footnotes.
  r.push_back({"Final <i>R</i> indices [I>2&sigma;]", 52,
               "<i>R</i>1<sup><i>c</i></sup> = " + h(f.R_factor_gt) + ", <i>wR</i>2<sup><i>d</i></sup> = " + h(f.wR_factor_gt)});
  r.push_back({"<i>R</i> indices (all data)", 46,
               "<i>R</i>1<sup><i>c</i></sup> = " + h(f.R_factor_all) + ", <i>wR</i>2<sup><i>d</i></sup> = " + h(f.wR_factor_ref)});
  r.push_back({"Largest diff. peak and hole", 39,
               h(f.diff_density_max) + " and " + h(f.diff_density_min) + " e<sup>-</sup>." + Angstrom + "<sup>-3</sup>"});
  return r;
}

// These rows are printed in an alltt environment, where $, ^ and _ are ordinary characters.
// Formulas therefore use \( and \) with \sp and \sb; the dollar form of the running text would be
// printed literally. The long_report option has no effect here.
std::vector<Table_Row> LaTeX_rows() {
  const auto& f = CIF_archive_fields;
  const auto l = [](const std::string& v) { return latex(v); };
  std::vector<Table_Row> r;
  r.push_back({"Empirical formula", 39, "\\(" + formula(f.formula_sum, "LATEX_alltt", Markup::LaTeX) + "\\)"});
  // Same rule as in HTML_rows: the row depends on the trimmed texts being different, not on their
  // typeset forms.
  if (plain(f.chemical_formula_moiety) != plain(f.formula_sum)) {
    r.push_back({"Extended  formula", 39, "\\(" + formula(f.chemical_formula_moiety, "LATEX_alltt", Markup::LaTeX) + "\\)"});
  }
  r.push_back({"Formula weight", 39, l(f.formula_weight)});
  r.push_back({"Temperature", 39, l(f.ambient_temperature) + " K"});
  r.push_back({"Wavelength", 39, l(f.radiation_wavelength) + " \\AA "});
  r.push_back({"Crystal system, space group", 39, l(f.crystal_system) + ", \\(" + symbol_subscripts(Markup::LaTeX) + "\\)"});
  r.push_back({"Unit cell dimensions", 39, "a = " + l(f.cell_length_a) + " \\AA, \\(\\alpha\\) = " + l(f.cell_angle_alpha) + " \\degre"});
  r.push_back({"", 39, "b = " + l(f.cell_length_b) + " \\AA, \\(\\beta\\) = " + l(f.cell_angle_beta) + " \\degre"});
  r.push_back({"", 39, "c = " + l(f.cell_length_c) + " \\AA, \\(\\gamma\\) = " + l(f.cell_angle_gamma) + " \\degre"});
  r.push_back({"Volume", 39, l(f.cell_volume) + " \\AA\\(\\sp{3}\\)"});
  r.push_back({"Z, Calculated density", 39, l(f.formula_units_Z) + ", " + l(f.crystal_density_diffrn) + " (\\(g.cm\\sp{-3}\\))"});
  r.push_back({"Absorption coefficient", 39, l(f.absorpt_coefficient_mu) + " \\(mm\\sp{-1}\\)"});
  r.push_back({"F(000)", 39, l(f.crystal_F_000)});
  r.push_back({"Crystal size", 39, l(f.crystal_size_max) + " x " + l(f.crystal_size_mid) + " x " + l(f.crystal_size_min) + " mm"});
  r.push_back({"Crystal color", 39, l(f.crystal_colour)});
  r.push_back({"Theta range for data collection", 39, l(f.theta_min) + " to " + l(f.theta_max) + " \\degre"});
  r.push_back({"h_min, h_max", 39, l(f.h_min) + ", " + l(f.h_max)});
  r.push_back({"k_min, k_max", 39, l(f.k_min) + ", " + l(f.k_max)});
  r.push_back({"l_min, l_max", 39, l(f.l_min) + ", " + l(f.l_max)});
  r.push_back({"Reflections collected / unique", 39,
               l(f.number_reflns) + " / " + l(f.reflns_number_total) + " [\\(\\sp{a}\\)R(int) = " + l(f.Rint) + "]"});
  r.push_back({"Reflections [\\(I>2\\sigma\\)]", 46, l(f.reflns_number_gt)});
  r.push_back({"Completeness to theta_max", 39, l(f.measured_fraction_theta_max)});
  r.push_back({"Absorption correction type", 39, l(f.absorpt_correction_type)});
  if (!plain(f.absorpt_correction_type).starts_with("none")) {
    r.push_back({"Max. and min. transmission", 39, l(f.absorpt_correction_T_max) + " , " + l(f.absorpt_correction_T_min)});
  }
  r.push_back({"Refinement method", 39, "Full-matrix least-squares on \\(F\\sp{2}\\)"});
  r.push_back({"Data / restraints / parameters", 39,
               l(f.reflns_number_total) + " / " + l(f.refine_number_restraints) + " / " + l(f.refine_number_parameters)});
  // The width of 48 makes up for the nine characters of \(\sp{b}\) that do not show on the page.
  r.push_back({"\\(\\sp{b}\\)Goodness-of-fit", 48, l(f.goodness_of_fit)});
  r.push_back({"Final R indices [\\(I>2\\sigma\\)]", 46,
               "\\(\\sp{c}R\\sb{1}\\) = " + l(f.R_factor_gt) + ", \\(\\sp{d}wR\\sb{2}\\) = " + l(f.wR_factor_gt)});
  r.push_back({"R indices (all data)", 39,
               "\\(\\sp{c}R\\sb{1}\\) = " + l(f.R_factor_all) + ", \\(\\sp{d}wR\\sb{2}\\) = " + l(f.wR_factor_ref)});
  r.push_back({"Largest diff. peak and hole", 39,
               l(f.diff_density_max) + " and " + l(f.diff_density_min) + "  \\(\\overline{e}\\).\\AA\\(\\sp{-3}\\)"});
  return r;
}

// The text rows; a true mark keeps the row next to the one before it (the cell and the index limits).
struct Text_Row {
  // The label, width and value are as for the other tables; only the text report needs the extra
  // mark, because it puts a blank line between rows.
  Table_Row row;
  bool joined = false;
};

std::vector<Text_Row> text_rows() {
  const auto& f = CIF_archive_fields;
  const auto t = [](const std::string& v) { return plain(v); };
  std::vector<Text_Row> r;
  // The labels carry no markup, so one width of 39 serves for the whole table. The strings are
  // taken by value and moved into the row.
  const auto add = [&r](std::string label, std::string value, bool joined = false) {
    r.push_back({{std::move(label), 39, std::move(value)}, joined});
  };
  add("Empirical formula", t(f.formula_sum));
  add("Formula weight", t(f.formula_weight));
  add("Temperature", t(f.ambient_temperature) + " K");
  add("Wavelength", t(f.radiation_wavelength) + " " + Angstrom + " ");
  add("Crystal system, space group", t(f.crystal_system) + ", " + t(f.space_group_H_M));
  add("Unit cell dimensions", "a = " + t(f.cell_length_a) + " " + Angstrom + ", alpha = " + t(f.cell_angle_alpha) + " " + Degree);
  // Marked as joined so that b and c follow a without a blank line; the k and l limits below are
  // treated in the same way.
  add("", "b = " + t(f.cell_length_b) + " " + Angstrom + ", beta = " + t(f.cell_angle_beta) + " " + Degree, true);
  add("", "c = " + t(f.cell_length_c) + " " + Angstrom + ", gamma = " + t(f.cell_angle_gamma) + " " + Degree, true);
  add("Volume", t(f.cell_volume) + " " + Angstrom + "3");
  add("Z, Calculated density", t(f.formula_units_Z) + ", " + t(f.crystal_density_diffrn) + " (g.cm-3)");
  add("Absorption coefficient", t(f.absorpt_coefficient_mu) + " mm-1");
  add("F(000)", t(f.crystal_F_000));
  add("Crystal size", t(f.crystal_size_max) + " x " + t(f.crystal_size_mid) + " x " + t(f.crystal_size_min) + " mm");
  add("Crystal color", t(f.crystal_colour));
  add("Theta range for data collection", t(f.theta_min) + " to " + t(f.theta_max) + " " + Degree);
  add("h_min, h_max", t(f.h_min) + ", " + t(f.h_max));
  add("k_min, k_max", t(f.k_min) + ", " + t(f.k_max), true);
  add("l_min, l_max", t(f.l_min) + ", " + t(f.l_max), true);
  add("Reflections collected / unique", t(f.number_reflns) + " / " + t(f.reflns_number_total) + " [R(int) = " + t(f.Rint) + "]");
  add("Reflections [I>2sigma(I)]", t(f.reflns_number_gt));
  add("Completeness to theta_max", t(f.measured_fraction_theta_max));
  add("Absorption correction type", t(f.absorpt_correction_type));
  // The transmission row follows the same rule as in the other two tables: it is left out when the
  // correction type starts with "none".
  if (!t(f.absorpt_correction_type).starts_with("none")) {
    add("Max. and min. transmission", t(f.absorpt_correction_T_max) + " , " + t(f.absorpt_correction_T_min));
  }
  add("Refinement method", "Full-matrix least-squares on F^2");
  add("Data / restraints / parameters",
      t(f.reflns_number_total) + " / " + t(f.refine_number_restraints) + " / " + t(f.refine_number_parameters));
  add("Goodness-of-fit", t(f.goodness_of_fit));
  if (!t(f.Flack).starts_with("?")) add("Flack parameter", t(f.Flack));
  add("Final R indices [I>2sigma(I)]", "R1a = " + t(f.R_factor_gt) + ", wR2b = " + t(f.wR_factor_gt));
  add("R indices (all data)", "R1a = " + t(f.R_factor_all) + ", wR2b = " + t(f.wR_factor_ref));
  add("Largest diff. peak and hole", t(f.diff_density_max) + " and " + t(f.diff_density_min) + "  e." + Angstrom + "-3");
  return r;
}

// Defines the quantities that the superscripts a to d in the table refer to. It is written before
// </pre>, so the 12 leading blanks show as an indent. A new letter in HTML_rows needs its line
// here.
void HTML_footnotes() {
  const std::string b(12, ' ');
  const Kind k = Kind::HTML;
  out(k, "");
  out(k, b + "<sup><i>a</i></sup><i>R<sub>int</sub></i>&nbsp;=&nbsp;&#8721; &#124;F<sub>o</sub><sup>2</sup> "
             "&nbsp;-&nbsp;< F<sub>o</sub><sup>2</sup>>&#124; / &#8721;[F<sub>o</sub><sup>2</sup>]<br>");
  out(k, b + "<sup><i>b</i></sup><i>S</i> = {&#8721; [<i>w</i>(F<sub>o</sub><sup>2</sup>  -  F<sub>c</sub><sup>2</sup>)"
             "<sup>2</sup>] / (<i>n</i> - <i>p</i>)}<sup>1/2</sup> <br>");
  out(k, b + "<sup><i>c</i></sup><i>R</i>1 = &#8721; &#124; &#124;<i>F<sub>o</sub></i>&#124; - &#124;"
             "<i>F<sub>c</sub></i>&#124; &#124; / &#8721; &#124;<i>F<sub>o</sub></i>&#124;<br>");
  out(k, b + "<sup><i>d</i></sup><i>wR</i>2 = {&#8721; [<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup> -  "
             "<i>F<sub>c</sub></i><sup>2</sup>)<sup>2</sup>] / &#8721; "
             "[<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup>)<sup>2</sup>]}<sup>1/2</sup> <br>");
  out(k, b + "&nbsp;<i>w</i> = 1 / [&sigma;(<i>F</i><sub>o</sub><sup>2</sup>) + a<i>P</i><sup>2</sup> + "
             "b<i>P</i>] where <i>P</i> = [2<i>F</i><sub>c</sub><sup>2</sup> + "
             "MAX(<i>F</i><sub>o</sub><sup>2</sup>, 0)] /3");
}

// Must be written after alltt is closed, because these formulas use $, ^ and _ with their usual
// LaTeX meaning.
void LaTeX_footnotes() {
  const std::string b(12, ' ');
  const Kind k = Kind::LATEX;
  out(k, "");
  out(k, "\\vspace{0.5cm}");
  out(k, "\\indent");
  out(k, b + "$^a R_{int}=\\frac{\\sum \\mid {F_o^2 - \\langle F_o^2 \\rangle} \\mid}{\\sum F_o^2}$");
  // The empty line before each formula ends the paragraph, so each one stands alone with the same
  // gap and indent.
  for (const std::string& formula_line :
       {std::string("$^b S = \\left\\{ \\frac{\\sum \\lbrack w(F_o^2 - F_c^2)^2 \\rbrack}{n-p} \\right\\}^{1/2}$"),
        std::string("$^c R_1 = \\frac{\\sum{\\mid F_o\\mid - \\mid F_c\\mid}}{\\sum{\\mid F_o\\mid}}$"),
        std::string("$^d wR_2 = \\left\\{ \\frac{\\sum{\\lbrack w(F_o^2 -  F_c^2)^2\\rbrack}}"
                    "{\\sum{\\lbrack w(F_o^2)^2 \\rbrack}} \\right\\} ^{1/2}$"),
        std::string("$ w = 1. / \\lbrack\\sigma(F_o^2) + (aP)^2 + bP \\rbrack$ with "
                    "$P = \\lbrack 2F_c^2 + Max(F_o^2, 0)\\rbrack / 3$")}) {
    out(k, "");
    out(k, "\\vspace{0.25cm}");
    out(k, "\\indent");
    out(k, b + formula_line);
  }
  out(k, "");
}

}  // namespace

// Writes the title, the experimental paragraph and its references in HTML and LaTeX; the text
// report gets nothing from it. It also completes the moiety formula in the archive, which the
// tables read later, so it has to run before write_data_table.
void write_title_and_experimental() {
  const RD::Report_Options& o = RD::report_options;
  const bool h = o.HTML_report, l = o.LATEX_report;
  const auto& f = CIF_archive_fields;
  title_block(h, l);
  // An empty or unknown moiety is replaced by the sum formula in the archive itself, so the
  // sentence below and the table see the same value.
  if (plain(f.chemical_formula_moiety).empty() || plain(f.chemical_formula_moiety) == "?") {
    Tabrix_CIF_Archive_Fields::set_chemical_formula_moiety(f.formula_sum);
  }
  const std::string D = device_text();
  // An X2S instrument has its own ready-made study paragraph, which takes the place of the crystal
  // data, the refinement and the references. The title and the moiety formula are already done by
  // then.
  if (D.find("X2S") != std::string::npos) {
    if (h || l) Tabrix_Report_Paragraphs::report_crystal_study("X2S");
    return;
  }
  bool acknowledged = false;
  // The call stands to the left of || so that it is always made. If acknowledged came first, a D8
  // VENTURE seen in the HTML pass would make the LaTeX line below skip its whole paragraph.
  if (h) acknowledged = crystal_data_HTML(D) || acknowledged;
  if (l) acknowledged = crystal_data_LaTeX(D) || acknowledged;
  // HTML and LaTeX calls may alternate because every line carries its kind; what matters is that,
  // within one markup, the crystal data come before the refinement.
  if (h) refinement_HTML();
  if (l) refinement_LaTeX();
  references(h, l, acknowledged);
}

// Writes the same structural data once for each report asked for; any combination of the three
// options may be set. Each format has its own row builder, while the padding is shared through
// row.
void write_data_table() {
  const RD::Report_Options& o = RD::report_options;
  if (o.HTML_report) {
    out(Kind::HTML, "<p class='title_2'>&nbsp;&nbsp;Structural data</p>");
    out(Kind::HTML, "<pre style='font-size:14' class='color_grey1'>");
    for (const Table_Row& r : HTML_rows()) out(Kind::HTML, row(r.label, r.width, r.value));
    HTML_footnotes();
    out(Kind::HTML, "</pre>");
  }
  if (o.LATEX_report) {
    out(Kind::LATEX, "\\newpage");
    out(Kind::LATEX, "\\SousTitre{Structural data}");
    out(Kind::LATEX, "\\begin{alltt}");
    // row counts characters, so the value column depends on alltt keeping blanks and using a
    // fixed-width font.
    for (const Table_Row& r : LaTeX_rows()) out(Kind::LATEX, row(r.label, r.width, r.value));
    out(Kind::LATEX, "\\end{alltt}");
    LaTeX_footnotes();
  }
  if (o.TXT_report) {
    out(Kind::TXT, "");
    out(Kind::TXT, "  Table 1. Crystal data and structure refinement for " + plain(CIF_archive_fields.block_name) + ".");
    out(Kind::TXT, "");
    out(Kind::TXT, "");
    bool first = true;
    for (const Text_Row& r : text_rows()) {
      // A blank line separates the rows, except before the first one and before rows joined to
      // their predecessor.
      if (!first && !r.joined) out(Kind::TXT, "");
      first = false;
      out(Kind::TXT, row(r.row.label, r.row.width, r.row.value));
    }
    out(Kind::TXT, "");
  }
}

// The order of the calls is the order of the parts in the report. The archive values and the
// report header must be in place beforehand, and close_report comes last; its result is the result
// of the whole.
bool create_report() {
  Tabrix_Debug::trace_routine("create_report");
  write_title_and_experimental();
  write_data_table();
  Tabrix_Report_Tables::write_atom_tables();
  Tabrix_Report_Tables::write_geometry_tables();
  Tabrix_Report_Picture::write_structure_picture();
  return RD::close_report();
}

bool create_structural_report(std::optional<vx::rt::Date_Time> now) {
  Tabrix_Debug::trace_routine("create_structural_report");
  // The archive is read before the header is created, because the parts take their values from it.
  // If the reading fails, the function returns before the header is written, so no report is
  // begun.
  if (!Tabrix_Report_Values::get_CIF_parameter(RD::archive_CIF_name)) return false;
  // A caller can pass a fixed date and time, which gives a repeatable header; otherwise the clock
  // is read here.
  RD::create_report_header(now ? *now : vx::rt::date_and_time());
  return create_report();
}

}  // namespace Tabrix_Report_Body
