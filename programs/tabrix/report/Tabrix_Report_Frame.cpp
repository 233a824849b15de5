// The LaTeX frame of the report, kept apart from its content so the content can go into other formats.
#include "report/Tabrix_Report_Frame.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "Staged_Output.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Builds the LaTeX text that stands before and after the report's content, as lists of lines for
// the caller, and turns single strings into HTML or LaTeX markup. The preamble opens the document
// and the end closes it; the end uses a colour and the \href command that the preamble sets up, so
// the two belong together. The state kept here is the list of logo copies, which each new preamble
// empties and refills and which this struct makes writable in this file. The string conversions
// keep no state and can be called in any order.
struct Tabrix_Report_Frame::Report_Frame_Access {
  static constexpr Report_Frame_Variables& Values = Report_Frame_Store::Values;
};

namespace {
auto& V = Tabrix_Report_Frame::Report_Frame_Access::Values;
}  // namespace

namespace Tabrix_Report_Frame {

namespace {

std::string trimmed(std::string_view s) { return vx::rt::trim(s); }

// The same file reached by two names: a logo that already stands in the working folder is neither copied onto
// itself nor removed afterwards.
bool same_file(const std::string& a, const std::string& b) {
  // With an error code the call reports a missing file instead of throwing. A logo not yet in the
  // working folder is the usual case, and it simply counts as a different file.
  std::error_code e;
  return std::filesystem::equivalent(vx::rt::native(a), vx::rt::native(b), e) && !e;
}

// The search goes on behind the inserted text. Without that step, replacing "_" by "\_" would find
// its own underscore again and never end. The text looked for must not be empty.
void replace_all(std::string& text, std::string_view found, std::string_view by) {
  std::size_t at = 0;
  while ((at = text.find(found, at)) != std::string::npos) {
    text.replace(at, found.size(), by);
    at += by.size();
  }
}

}  // namespace

Version_Texts version_texts() {
  Version_Texts v;
  v.release_text = trimmed(Tabrix_Screen::program_version);
  v.credit_text = trimmed(Tabrix_Settings::settings.program_author);
  v.web_site = trimmed(Tabrix_Screen::program_web_address);
  v.web_address = v.web_site;
  const std::size_t scheme = v.web_address.find("://");
  if (scheme != std::string::npos) v.web_address.erase(0, scheme + 3);
  v.contact_email = trimmed(Tabrix_Screen::program_contact);
  return v;
}

// The fixed lines come first and already contain \begin{document}, so each later return hands back
// a usable opening; the logo figure is only added behind them.
std::vector<std::string> latex_preambule(std::string_view archive_CIF_name) {
  Tabrix_Debug::trace_routine("latex_preambule");
  const Version_Texts v = version_texts();
  // The accented letters are single Latin-1 bytes, matching the inputenc line. The literal is
  // split after \xE7 because a hex escape takes in all hex digits that follow and would swallow
  // the "a" of "aise".
  std::vector<std::string> l = {
      "% Structural report (LATEX file) created by TABRIX.exe",
      std::string("%      Starting CIF file : ").append(trimmed(archive_CIF_name)),
      "%",
      std::string("%     Web site : ").append(v.web_site),
      std::string("%     Version : ").append(v.release_text).append(" [").append(v.credit_text).append("]"),
      "%",
      "\\documentclass[11pt , a4paper]{article}",
      // TeX Live reads UTF-8 by default and stops at the first Latin-1 byte of the report without this line.
      "\\usepackage[latin1]{inputenc}",
      "%% ///////   PREAMBULE  ////// %%",
      "\\usepackage[francais,english]{babel} % adaptation de LaTeX \xE0 la langue fran\xE7" "aise",
      "% geometrie de la page",
      "\\usepackage[dvips,lmargin=2.5cm,rmargin=2.5cm,tmargin=2.5cm,bmargin=2.5cm]{geometry}",
      "\\usepackage{color}               % utilisation des couleurs",
      "\\usepackage{graphicx}            % insertion d'images",
      "\\usepackage{fancybox}            % fonctions encadrement",
      "\\renewcommand{\\thefootnote}{\\*}  % supprime le numero de la footnote",
      "\\usepackage[flushmargin]{footmisc} % supprime l'indentation de la footnote",
      "\\usepackage[pdftex,colorlinks=true,urlcolor=gris50,pdfstartview=FitH]{hyperref}   % hyperliens",
      "",
      "\\usepackage{alltt}  % permet l'ecriture mathematique a l'interieur de l'environnement verbatim",
      "%%%%%%%%%% defintion de couleurs %%%%",
      "\\definecolor{gris50}{gray}{0.50}",
      "\\definecolor{gris75}{gray}{0.75}",
      "\\definecolor{gris_clair} {rgb}{0.96078, 0.96078, 0.96078}    % rgb(245,245,245)  #f5f5f5",
      "\\definecolor{violet}     {rgb}{0.5,     0,       0.5}        % rgb{128,0,128)    #800080",
      "\\definecolor{red_25b}    {rgb}{0.5,     0,       0.1}        % rgb{127,0,25)     #7F0019",
      "\\definecolor{vert_titre} {rgb}{0.95294, 0.98039, 0.90196}    % rgb(243,250,230)  #F3FAE6",
      "\\definecolor{fonce_titre}{rgb}{0.28125, 0.22266, 0.38672}    % rgb(72, 57,99)    #483963",
      "%%%%%%%%%%%%% macros %%%%%%%%%%%%%%%%",
      "\\newcommand{\\bs}   {$\\backslash$}",
      "\\newcommand{\\header} [1]{",
      "\\tiny",
      "\\noindent",
      "\\textcolor{gris75}{#1}",
      "}",
      "",
      "% titre",
      "\\newcommand{\\titre}  [1] {",
      " \\begin{center}",
      "\\fcolorbox{black}{vert_titre}",
      "{",
      "\\parbox{8cm}{",
      "\\begin{center}",
      "\\textcolor{fonce_titre}{\\textit{#1}}",
      "\\end{center}",
      "}",
      "}",
      "\\vspace{0.5cm}",
      "\\end{center}",
      "}",
      "%",
      "% sous-titre",
      "\\newcommand{\\SousTitre}  [1] {",
      "\\vspace{0.5cm}",
      "\\noindent",
      "\\fcolorbox{gris_clair}{gris_clair}",
      "{",
      "\\parbox{14.5cm}{",
      "\\textcolor{violet}{\\hspace{0.0cm}#1}",
      "}",
      "}",
      "\\vspace{0.5cm}",
      "}",
      "%",
      "%% ///////   FIN DU PREAMBULE  ////// %%",
      "",
      "\\begin{document}",
      "\\renewcommand*\\familydefault{\\sfdefault} %% Only if the base font of the document is to be sans serif",
      "\\normalfont",
      ""};

  // Emptied before the first return below, so that a preamble without logos leaves no names from
  // an earlier report in the list.
  V.copied_logos.clear();
  const std::string folder = trimmed(vx::rt::get_environment_variable("TABRIX"));
  if (folder.empty()) return l;
  const std::array<std::string, 2> logos = {trimmed(Tabrix_Settings::settings.report_logo_1),
                                            trimmed(Tabrix_Settings::settings.report_logo_2)};
  // Runs parallel to logos: found[k] tells whether logos[k] stands in the img folder and so
  // decides the form of the figure.
  std::array<bool, 2> found{};
  for (std::size_t k = 0; k < logos.size(); ++k) {
    if (logos[k].empty()) continue;
    const std::string path = std::string(folder).append("\\img\\").append(logos[k]);
    if (!vx::rt::file_exists(path)) continue;
    // Set before the two tests that skip the copy: a logo whose name already exists in the working
    // folder still gets its place in the figure, though it is not listed as a copy.
    found[k] = true;
    if (same_file(path, logos[k])) continue;
    if (vx::rt::file_exists(logos[k])) continue;  // the user's own file of that name stays as it is
    // Copied whole or not at all: a logo cut short would spoil the report.
    if (Staged_Output::Copy(path, logos[k]).ok()) V.copied_logos.push_back(logos[k]);
  }
  // With no logo found there is no figure at all, not an empty one.
  if (!found[0] && !found[1]) return l;
  l.emplace_back("");
  l.emplace_back("\\begin{figure}[h]");
  if (found[0] && found[1]) {
    l.push_back(std::string(" \\includegraphics[height=30.pt]{")
                    .append(logos[0])
                    .append("}  \\includegraphics[height=30.pt]{")
                    .append(logos[1])
                    .append("}"));
  } else {
    // At least one logo was found to get here and not both, so exactly one is left: when it is not
    // the first, it is the second.
    l.push_back(std::string(" \\includegraphics[height=30.pt]{").append(found[0] ? logos[0] : logos[1]).append("}"));
  }
  l.emplace_back("\\end{figure}");
  l.emplace_back("");
  return l;
}

// The first text opens \footnote and \textcolor, and the second closes both with its last two
// braces. The two lines must stay together and in this order.
std::vector<std::string> latex_end() {
  Tabrix_Debug::trace_routine("latex_end");
  const Version_Texts v = version_texts();
  return {"",
          std::string("\\footnote{\\noindent \\textcolor{gris50}{This structural report has been created through ")
              .append("\\href{http://")
              .append(v.web_address)
              .append("}{TABRIX} (")
              .append(v.release_text)
              .append(")."),
          std::string("Please report bugs and problems to \\href{mailto:")
              .append(v.contact_email)
              .append("}{")
              .append(v.contact_email)
              .append("}.}}"),
          "\\end{document}"};
}

// Works character by character, so each letter gets its own pair of italics marks. In LaTeX "P
// 21/c" becomes "\textit{P}~~21/\textit{c}": one "~" is the blank added after the first letter,
// the other is the symbol's own.
std::string SG_symbol_italic(std::string_view symbol, Markup kind) {
  const bool html = kind == Markup::HTML;
  const std::string s = vx::rt::trim(symbol);
  // The listed punctuation is set in italics like the letters; digits, "-" and "/" go through as
  // they are.
  const auto italic = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::string_view(",!?#;_()\\").find(c) != std::string_view::npos;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ') {
      out.append(html ? "&nbsp;" : "~");
    } else if (italic(c)) {
      out.append(html ? "<i>" : "\\textit{").push_back(c);
      out.append(html ? "</i>" : "}");
    } else {
      out.push_back(c);
    }
    if (i == 0 && italic(c)) out.append(html ? "&nbsp;" : "~");
  }
  // The limit applies to the finished text, markup included, not to the symbol's own length.
  if (out.size() > 256) out.resize(256);
  return out;
}

// In LaTeX "P 21/c" becomes "P 2\sb{1}/c" and "P -1" becomes "P \overline{1}". Both commands need
// math mode, so the caller must put the result between dollar signs. In HTML "-1" stays as it is.
std::string SG_symbol_subscripts(std::string_view symbol, Markup kind) {
  static constexpr std::array<const char*, 11> screws = {"21", "31", "32", "41", "42", "43",
                                                         "61", "62", "63", "64", "65"};
  std::string out(symbol);
  // One pass per axis from left to right: "2<sub>1</sub>" itself holds no "21" to find again.
  for (const char* axis : screws) {
    const std::string by = kind == Markup::HTML ? std::string(1, axis[0]).append("<sub>").append(1, axis[1]).append("</sub>")
                                                : std::string(1, axis[0]).append("\\sb{").append(1, axis[1]).append("}");
    replace_all(out, axis, by);
  }
  if (kind == Markup::LaTeX) {
    for (const char* bar : {"-1", "-3", "-4"}) replace_all(out, bar, std::string("\\overline{").append(1, bar[1]).append("}"));
  }
  return out;
}

// The backslashes must go first: done second, that step would also replace the backslash just put
// before each "_". "C:\my_run" becomes "C:\bs my\_run".
std::string latex_file_name(std::string_view name) {
  std::string out(vx::rt::trim(name));
  replace_all(out, "\\", "\\bs ");
  replace_all(out, "_", "\\_");
  return out;
}

// One pass over the input, so inserted text is never escaped again; a second pass would spoil the
// braces of "\textbackslash{}". Call it once per value.
std::string escaped_value(std::string_view value, Markup kind) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    // Quotes pass unchanged in HTML, so the result fits text between tags, not an attribute value.
    if (kind == Markup::HTML) {
      switch (c) {
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '&': out.append("&amp;"); break;
        default: out.push_back(c);
      }
      continue;
    }
    // These three cannot take a backslash in front: "\\" is a line break, and "\^" and "\~" are
    // accents. The empty braces end the command name, so a letter that follows is not read as part
    // of it.
    switch (c) {
      case '\\': out.append("\\textbackslash{}"); break;
      case '^': out.append("\\textasciicircum{}"); break;
      case '~': out.append("\\textasciitilde{}"); break;
      case '{': case '}': case '$': case '&': case '#': case '_': case '%': out.push_back('\\'); out.push_back(c); break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace Tabrix_Report_Frame

// Empties the list only and leaves the files on disk, so copies that are to be removed must be
// removed before this call.
void Tabrix_Report_Frame::forget_copied_logos() { V.copied_logos.clear(); }
