// Writes the report's sentences from the values, as an author would word them.
#include "report/Tabrix_Report_Paragraphs.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "help/Tabrix_Moiety_Text.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Report_Paragraphs {

namespace {

namespace RD = Tabrix_Report_Driver;
namespace RF = Tabrix_Report_Frame;
using RD::Kind;
using RF::Markup;

// Turns fields of the archive CIF into English sentences and hands them line by line to the report
// driver, in HTML or LaTeX markup. Values that go in as plain text pass through value, which
// escapes them; the fixed wording carries its markup itself and is written as it stands. In the
// LaTeX study text the space group and the moiety are turned into markup by other modules instead.
// Nothing is kept here: fields and options are read, lines are added to the report, and the order
// of the calls is the order of the text. The study text calls the cell part in its middle and
// continues the line that part leaves open.
const std::string Angstrom = "\xC5";
// Both signs are single Latin-1 bytes. The LaTeX wording mostly uses \AA and \degre, but the theta
// angle of the study text writes this byte there too, which the preamble's latin1 setting reads.
const std::string Degree = "\xB0";

// A value of the archive CIF as its kind prints it.
std::string value(const std::string& field, Markup kind) { return RF::escaped_value(vx::rt::trim(field), kind); }

struct Cell_Lines {
  std::string_view system;
  std::vector<std::string> (*lines)(Markup);
};

std::string html_or_latex(Markup m, std::string_view html, std::string_view latex) {
  return std::string(m == Markup::HTML ? html : latex);
}

// The lines of one crystal system, lengths then angles, in the kind's markup.
std::vector<std::string> cell_lines(std::string_view system, Markup m) {
  // In LaTeX one pair of dollar signs spans all the lengths: the first line opens it and
  // lengths_end closes it behind the last. A cubic cell of 5.64 gives "$a = 5.64$ \AA, " on one
  // line, while an orthorhombic one opens at a and closes at c. Leaving out the last length would
  // leave math mode open.
  const auto& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  const bool h = m == Markup::HTML;
  const std::string a = value(f.cell_length_a, m), b = value(f.cell_length_b, m), c = value(f.cell_length_c, m);
  const std::string al = value(f.cell_angle_alpha, m), be = value(f.cell_angle_beta, m), ga = value(f.cell_angle_gamma, m);
  const std::string open = h ? "" : "$";
  const std::string lengths_end = h ? std::string(" ").append(Angstrom).append(", ") : std::string("$ \\AA, ");
  const std::string angles_end = h ? std::string(" ").append(Degree).append(", ") : std::string("$ \\degre, ");
  const std::string alpha = h ? "&alpha; = " : "\\alpha = ", beta = h ? "&beta; = " : "\\beta = ",
                    gamma = h ? "&gamma; = " : "\\gamma = ";
  // Only here are all six values free. The angles form a second math group, opened at alpha and
  // closed by angles_end.
  if (system == "triclinic") {
    return {open + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + lengths_end, open + alpha + al + ", ",
            beta + be + ", ", gamma + ga + angles_end};
  }
  if (system == "monoclinic") {
    // The single angle carries its own dollar signs and unit, since there is no other angle to
    // share a group with.
    return {open + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + lengths_end,
            h ? "&beta; = " + be + " " + Degree + ", " : "$\\beta = " + be + " $\\degre, "};
  }
  if (system == "orthorhombic") return {open + "a = " + a + ", ", "b = " + b + ", ", "c = " + c + lengths_end};
  // b equals a, and the angles are fixed by the system (90 degrees, or 120 for gamma in hexagonal
  // axes), so two lengths are enough.
  if (system == "tetragonal" || system == "hexagonal" || system == "trigonal") {
    return {open + "a = " + a + ", ", "c = " + c + lengths_end};
  }
  // One length and one angle stand for all three of each, so each line opens and closes its own
  // math group.
  if (system == "rhomboedral") return {open + "a = " + a + lengths_end, open + alpha + al + angles_end};
  if (system == "cubic") return {open + "a = " + a + lengths_end};
  // An unrecognised system, handed in as an empty name, gives no lines; the caller then writes the
  // volume alone.
  return {};
}

// The first of the names that the value begins with; the comparison ignores case in both kinds, as the CIF
// dictionary writes the names in lower case and programs do not all follow it.
std::string_view crystal_system_of(const std::string& value) {
  static constexpr std::string_view names[] = {"triclinic",  "monoclinic", "orthorhombic", "tetragonal",
                                               "hexagonal",  "trigonal",   "rhomboedral",  "cubic"};
  const std::string v = vx::rt::lower(vx::rt::trim(vx::rt::adjustl(value)));
  for (std::string_view n : names) {
    // Only the beginning has to agree, so "Monoclinic, b unique" gives "monoclinic". A value
    // shorter than the name, or empty, does not match. The view returned points to a literal and
    // stays valid after v is gone.
    if (v.compare(0, n.size(), n) == 0) return n;
  }
  return {};
}

std::string author_reference(std::string_view program, bool html) {
  if (html) {
    return std::string(program).append(" (G. M. Sheldrick, <i>Acta Cryst.</i> (2008), A<b>64</b>,112-122)");
  }
  return std::string(program).append(" (G. M. Sheldrick, Acta Cryst. (2008), A64,112-122)");
}

}  // namespace

// For 0.62 and 0.81 the ratio is 0.62 * 100 / 0.81 = 76.54, printed as 76.5.
std::string transmission_ratio(std::string_view T_min, std::string_view T_max) {
  const std::string lo = vx::rt::trim(vx::rt::adjustl(T_min)), hi = vx::rt::trim(vx::rt::adjustl(T_max));
  if (lo == "?" || hi == "?") return "100.0";
  char* end_lo = nullptr;
  char* end_hi = nullptr;
  // strtof reads the leading number and stops at the first character that does not fit, so
  // "0.8123(4)" counts as 0.8123. When it reads nothing, the end pointer stays at the start, which
  // the test below relies on.
  const float tmin = std::strtof(lo.c_str(), &end_lo);
  const float tmax = std::strtof(hi.c_str(), &end_hi);
  // A value that is no number, or no largest transmission, has no ratio to show.
  if (lo.empty() || hi.empty() || end_lo == lo.c_str() || end_hi == hi.c_str() || tmax == 0.f) return "?";
  const float ratio = tmin * 100.f / tmax;
  // strtof also accepts "inf" and "nan", and a tiny divisor can overflow the quotient; none of
  // these may reach the number format.
  if (!std::isfinite(ratio)) return "?";
  return vx::rt::sformat("(f5.1)", ratio);
}

// The kind must match exactly, in capitals. Whether that report is on is not tested here; the
// caller decides that.
void report_cell_parameters(std::string_view kind) {
  const std::string k = vx::rt::trim(kind);
  if (k != "HTML" && k != "LATEX") return;
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "report_cell_parameters");
  const Markup m = k == "HTML" ? Markup::HTML : Markup::LaTeX;
  const Kind out = k == "HTML" ? Kind::HTML : Kind::LATEX;
  const auto& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  // The system is looked up in the raw field, since it only selects the lines and is not printed
  // here.
  for (const std::string& l : cell_lines(crystal_system_of(f.crystal_system), m)) RD::report_line(out, l);
  const std::string V = value(f.cell_volume, m);
  RD::report_line(out,
                  m == Markup::HTML ? "<i>V</i> = " + V + " " + Angstrom + "<sup>3</sup>." : "$V = " + V + "$ \\AA$^3$, ",
                  true);
}

// Runs once per markup, HTML then LaTeX, so a change of wording made in the shared sentences
// reaches both reports. The plain-text report gets nothing from here.
void report_crystal_study(std::string_view device) {
  if (vx::rt::trim(device) != "X2S") return;
  Tabrix_Debug::trace_routine("report_crystal_study");
  const auto& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  const RD::Report_Options& o = RD::report_options;
  // Worked out once for both markups. It needs no escaping, being a formatted number or "?".
  const std::string ratio = transmission_ratio(f.absorpt_correction_T_min, f.absorpt_correction_T_max);
  for (const Markup m : {Markup::HTML, Markup::LaTeX}) {
    const bool h = m == Markup::HTML;
    if (h ? !o.HTML_report : !o.LATEX_report) continue;
    const Kind out = h ? Kind::HTML : Kind::LATEX;
    // put writes its text as it stands and ends the line, so it may carry markup. A field of the
    // archive printed as plain text has to go through v first.
    const auto put = [out](const std::string& l) { RD::report_line(out, l); };
    const auto v = [m](const std::string& field) { return value(field, m); };
    // The same unit follows the highest peak, the deepest hole and the RMS deviation.
    const std::string e_A3 = h ? std::string(" e<sup>-</sup>.").append(Angstrom).append("<sup>-3</sup>") : " $e^-.\\AA^{-3}$";
    if (h) {
      put("<p class='retrait_1'>");
    }
    put("");
    put("A " + v(f.crystal_colour) + " crystal of " + v(f.block_name) + " with the dimensions of ");
    // The crystal sizes run from largest to smallest. An ambient temperature that is "?" or empty
    // is replaced by a fixed 21 degrees C; any other value is printed with K, so "173(2)" gives
    // "173(2) K".
    put(v(f.crystal_size_max) + " mm x " + v(f.crystal_size_mid) + " mm x " + v(f.crystal_size_min) +
        " mm mounted on a Mitegen Micromount was automatically centered on a Bruker "
        "SMART X2S benchtop crystallographic system. Intensity measurements were performed using monochromated (doubly "
        "curved silicon crystal) " +
        html_or_latex(m, "Mo-K&alpha; radiation (&lambda;=0.71073 " + Angstrom + ")",
                      "$Mo-K_{\\alpha}$ radiation ($\\lambda$ =0.71073 \\AA)") +
        " from a sealed microfocus tube. Generator settings were 50 kV, 1 mA. Data collection temperature was " +
        (vx::rt::trim(f.ambient_temperature) == "?" || vx::rt::trim(f.ambient_temperature).empty()
             ? html_or_latex(m, "21" + Degree + "C", "21\\degre C")
             : v(f.ambient_temperature) + " K") +
        ". Data were acquired using three sets of " + html_or_latex(m, "&Omega; ", "$\\Omega$ ") + "scans at different " +
        html_or_latex(m, "&phi;", "$\\phi$") + " settings.");
    put("");
    if (h) {
      put("The detailed data collection stategy was as follows:<br>");
      put("&nbsp;&nbsp;  Detector distance : 40 mm<br>");
      put("&nbsp;&nbsp;  Detector swing angle (fixed 2&theta;) : -20" + Degree);
      put("<pre>");
      put("            Run       &Omega;(start)     &Omega;(end)         &Phi;     Frames");
    } else {
      put("The detailed data collection stategy was as follows:\\\\");
      put("\\hspace*{1.cm} Detector distance : 40 mm\\\\");
      put("\\hspace*{1.cm} Detector swing angle (fixed $2\\theta$) : -20\\degre");
      put("\\begin{alltt}");
      // alltt keeps the blanks that line up the columns but still obeys commands. A dollar sign
      // would be printed literally there, so the Greek letters use \( and \) instead.
      put("            Run      \\(\\Omega\\)(start)     \\(\\Omega\\)(end)         \\(\\phi\\)     Frames");
    }
    // The runs are fixed text, not read from the archive. They share one step of 0.5 degrees per
    // frame: 180/360, 120/240 and 60/120. The blanks place the numbers under the heading line.
    put("              1           -20.       160.       0.0        360");
    put("              2           -20.       100.     120.0        240");
    put("              3           -20.        40.     240.0        120");
    put(h ? "          </pre>" : "          \\end{alltt}");
    if (h) {
      put("");
      // A preformatted block ends the paragraph before it in HTML, so the indented class has to be
      // opened again for the text that follows.
      put("<p class='retrait_1'>");
    }
    put("APEX2 [1] software was used for preliminary determination of the unit cell. Determination of "
        "integrated intensities and unit cell refinement were performed using SAINT [2]. The integration "
        "of the data yielded a total of " +
        v(f.number_reflns) + " reflections to a maximum " + html_or_latex(m, "&theta;", "$\\theta$") + " angle of " +
        v(f.theta_max));
    put(" " + Degree + (h ? "." : ".\\\\"));
    put("The constants for the " + v(f.crystal_system) + " unit cell are ");
    // Its last line, the volume, stays open and is continued by the next put, so nothing else may
    // be written to this kind in between.
    report_cell_parameters(h ? "HTML" : "LATEX");
    put("They are based upon the refinement of the XYZ-centroid of " + v(f.cell_measurement_reflns_used));
    put(" reflections above 20.0 " + html_or_latex(m, "I/&sigma;(I)", "$I/\\sigma(I)$") + " with " +
        v(f.cell_measurement_theta_min) + html_or_latex(m, " &lt;= ", " $\\le$ ") + v(f.cell_measurement_theta_max) +
        (h ? "." : ".\\\\"));
    put("Data were corrected for absorption effects with SADABS [3] using the multiscan technique. "
        "The ratio of minimum apparent transmission is " +
        ratio + " :100. The average residual for symmetry equivalent reflections is " +
        html_or_latex(m, "R<sub>int</sub>", "$R_{int}$") + " = " + v(f.Rint) + html_or_latex(m, " and R&sigma; = ", " and $R_{\\sigma}$ = ") +
        v(f.sigma_I_net_I) + ".");
    if (h) {
      put("XPREP [4] determined the space goup to be " + v(f.space_group_H_M) + " with Z = " + v(f.formula_units_Z) +
          " for the fomula unit " + v(f.chemical_formula_moiety) + ".");
    } else {
      // The dollar sign before Z stays open at the end of this line and is closed by the next put,
      // right after the value. With "P 21/c" and 4 the two lines give "$P 2\sb{1}/c$ with $Z = "
      // and "4$ for ...", so they cannot be separated or swapped.
      put("XPREP [4] determined the space goup to be $" +
          RF::SG_symbol_subscripts(vx::rt::trim(f.space_group_H_M), Markup::LaTeX) + "$ with $Z = ");
      put(v(f.formula_units_Z) + "$ for the fomula unit $" +
          vx::rt::trim(Tabrix_Moiety_Text::transf_moiety_string("LATEX", vx::rt::trim(f.chemical_formula_moiety))) + "$.\\\\");
    }
    put("The structure was solved with XS [5] and subsequent structure refinements were performed with XL [6]. "
        "The final anisotropic full-matrix least-squares refinements on " +
        html_or_latex(m, "F<sup>2</sup>", "$F^2$") + " with " + v(f.refine_number_parameters) +
        " variables converged at " + html_or_latex(m, "R<sub>1</sub>", "$R_1$") + " = " + v(f.R_factor_gt) +
        " for the observed data and " + html_or_latex(m, "wR<sub>2</sub>", "$\\omega R_2$") + " = " +
        v(f.wR_factor_ref) + " for all data. The goodness-of-fit was " + v(f.goodness_of_fit) +
        ". The largest peak on the final difference electron density synthesis was " + v(f.diff_density_max) + e_A3 +
        " and the deepest hole was " + v(f.diff_density_min) + e_A3 + " with an RMS deviation of " +
        v(f.diff_density_rms) + e_A3 + ".");
    // The order is tied to the numbers [1] to [6] in the sentences above: APEX2, SAINT, SADABS,
    // XPREP, XS, XL. Adding or moving an entry means renumbering them there as well.
    const std::vector<std::string> references = {
        "APEX2 version 2009.9 (Bruker AXS Inc.)", "SAINT version 7.68 A (Bruker AXS Inc., 2009)",
        "SADABS version 2008/1 (Sheldrick, Bruker AXS Inc.)", "XPREP version 2008/2 (Sheldrick, Bruker AXS Inc.)",
        author_reference("XS version 2008/1", h), author_reference("XL version 2008/4", h)};
    if (h) {
      put("<p class='retrait_1'>");
      for (std::size_t i = 0; i < references.size(); ++i) {
        // HTML writes the numbers itself, counted from 1 while the index starts at 0; in LaTeX the
        // enumerate environment counts the items.
        put(std::string(1, '[').append(std::to_string(i + 1)).append("] ").append(references[i]).append("<br>"));
      }
      put("");
    } else {
      put("\\vspace{0.5cm}");
      put("\\begin{enumerate}");
      for (const std::string& r : references) put("\\item " + r);
      put("\\end{enumerate}");
    }
  }
}

}  // namespace Tabrix_Report_Paragraphs
