// The REPORT keywords and the command line's REPORT words, read into the report's kinds and archive name.
#include "keywords/Tabrix_Report_Requests.hpp"

#include "rt/text.hpp"

// Reads the wish for a structural report, from the command line or from a keyword, into one set of
// flags and the name of the archive CIF. The command line starts from cleared flags, while a
// keyword works on what is already stored. Both always leave a request and write through V, which
// the header shows read-only.
struct Tabrix_Report_Requests::Report_Requests_Access {
  static constexpr Report_Requests_Variables& Values = Report_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Report_Requests::Report_Requests_Access::Values;
}  // namespace

namespace Tabrix_Report_Requests {

namespace {

enum class Kind_Word { None, Long, Text, LaTeX };

// Only the beginning counts, in any case: "extended" gives Long and "TXT" gives Text. None also
// means that the word may be a file name.
Kind_Word kind_word(std::string_view word) {
  const std::string w = vx::rt::upper(vx::rt::trim(word));
  if (w.starts_with("LONG") || w.starts_with("EXT")) return Kind_Word::Long;
  if (w.starts_with("TXT")) return Kind_Word::Text;
  if (w.starts_with("LATEX")) return Kind_Word::LaTeX;
  return Kind_Word::None;
}

// Every kind implies the long report. Flags are only set here, so a text report asked for earlier
// survives a later LATEX.
void take_kind(Kind_Word k) {
  Report_Options& o = V.report_options;
  o.long_report = true;
  if (k == Kind_Word::Text) o.TXT_report = true;
  if (k == Kind_Word::LaTeX) o.LATEX_report = true;
}

}  // namespace

void set_command_line_report(std::string_view first, std::string_view archive) {
  const std::string w = vx::rt::upper(vx::rt::trim(first));
  Report_Options& o = V.report_options;
  o = {};
  o.report_requested = o.HTML_report = true;
  if (w.starts_with("REPORT_LONG")) o.long_report = true;
  // REPORT_TEX as a prefix covers REPORT_TEXT too. These forms replace the HTML page that was
  // switched on above.
  if (w.starts_with("REPORT_TEX") || w.starts_with("REPORT_TXT")) {
    o.long_report = o.TXT_report = true;
    o.HTML_report = false;
  }
  if (w.starts_with("REPORT_LATEX")) {
    o.long_report = o.LATEX_report = true;
    o.HTML_report = false;
  }
  const std::string name = vx::rt::trim(archive);
  V.archive_CIF_name = name.empty() ? "archive.cif" : name;
}

void set_keyword_report(const std::vector<std::string>& words, const std::vector<std::string>& typed) {
  Report_Options& o = V.report_options;
  o.report_requested = true;
  // Falls back to the upper-cased word when the typed list is shorter, so the index stays in
  // range.
  const auto as_typed = [&](std::size_t i) { return i < typed.size() ? typed[i] : words[i]; };
  const std::size_t n = words.size();
  Kind_Word kind = Kind_Word::None;
  if (n == 0) {
    V.archive_CIF_name = "archive.cif";
  } else if (n == 1) {
    kind = kind_word(words[0]);
    V.archive_CIF_name = kind == Kind_Word::None ? vx::rt::trim(as_typed(0)) : "archive.cif";
  } else if (n == 2 && kind_word(words[0]) != Kind_Word::None) {
    kind = kind_word(words[0]);
    V.archive_CIF_name = vx::rt::trim(as_typed(1));
  } else if (n == 2 && kind_word(words[1]) != Kind_Word::None) {
    kind = kind_word(words[1]);
    V.archive_CIF_name = vx::rt::trim(as_typed(0));
  }
  if (kind == Kind_Word::None) {
    o.long_report = false;
    o.HTML_report = true;
  } else {
    take_kind(kind);
  }
}

}  // namespace Tabrix_Report_Requests
