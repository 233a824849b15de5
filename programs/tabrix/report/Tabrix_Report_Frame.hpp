// The structural report's LaTeX frame (preamble with its macros and logos, end) and the transformations that make
// space-group symbols, file names and archive-CIF values printable in HTML and LaTeX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Report_Frame {

// The preamble of the LaTeX report: the comment block naming the archive CIF and the version, the document class,
// packages, colours and the macros \bs, \header, \titre and \SousTitre, then the logos. The logos are looked for in
// the img folder of the calculator's folder (TABRIX); each one found is copied into the working folder, where
// pdflatex looks for it, and its copy is listed in copied_logos for the closing steps to remove.
std::vector<std::string> latex_preambule(std::string_view archive_CIF_name);
struct Report_Frame_Access;  // this module's write key, defined where it writes
struct Report_Frame_Variables {
  // The copies of the logos made by the last preamble; a logo already in the working folder is never listed.
  std::vector<std::string> copied_logos;
};
// Written only by this module's files and by the tests' key.
using Report_Frame_Store = vx::rt::Owned_State<Report_Frame_Variables, Report_Frame_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<std::string>& copied_logos = Report_Frame_Store::View.copied_logos;
// Forgets the logos copied for the last report.
void forget_copied_logos();
// The end of the LaTeX document: the footnote with the program's address and the contact, then \end{document}.
std::vector<std::string> latex_end();

// The version texts the report prints: the program's version, its authors in brackets, its web page without the
// scheme, and the address for problem reports; the comment blocks name the full address of the web page.
struct Version_Texts {
  std::string release_text, credit_text, web_address, contact_email, web_site;
};
Version_Texts version_texts();

enum class Markup { HTML, LaTeX };
// A space-group symbol with its letters in italics and its blanks kept ("&nbsp;" or "~"), one more blank after a
// first letter; at most 256 characters.
std::string SG_symbol_italic(std::string_view symbol, Markup kind);
// The screw axes as subscripts, and in LaTeX the bars of -1, -3 and -4.
std::string SG_symbol_subscripts(std::string_view symbol, Markup kind);
// A file or folder name for LaTeX: every "\" as "\bs " (the preamble's macro), then every "_" as "\_".
std::string latex_file_name(std::string_view name);

// An archive-CIF value where it goes: "<", ">" and "&" as entities in HTML; the ten LaTeX specials
// (\ { } $ & # ^ _ % ~) as LaTeX that prints them. The markup the report writes itself never passes here.
std::string escaped_value(std::string_view value, Markup kind);

}  // namespace Tabrix_Report_Frame
