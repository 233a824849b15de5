// Shows the data-collection report of the Nonius software without leaving the calculator.
#include "readers/Tabrix_Nreport.hpp"

#include <array>

#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Nreport {

namespace {

// Shows the report as plain text or passes it to a browser. READ_NREPORT_HTML checks that the file
// exists, hands it over when the request and the settings both allow, and otherwise reads it line
// by line through HTML_TO_TEXT, which runs the conversion table over a single line. Nothing is
// carried from one line to the next, so a tag split over two lines stays as it stands.
constexpr std::string_view Report_File = "nreport.html";
// Characters past this width are dropped before the conversion, so a tag cut at the limit remains
// as text.
constexpr std::size_t Line_Width = 265;

// Blank is the one step treated apart, as it empties the whole line; the other two share one
// substitution loop.
enum class Step { Replace, Remove, Blank };
struct Conversion {
  Step step;
  std::string_view text, new_text;
};

// Applied in this order; no new text holds its old text, so each replacement ends.
constexpr std::array<Conversion, 33> Conversions = {{
    {Step::Replace, "&deg;", " deg."},       {Step::Replace, "&lt;", " < "},     {Step::Replace, "<TD>", "  "},
    {Step::Replace, "</TH>", "  "},          {Step::Replace, "&nbsp;", "  "},    {Step::Replace, "<TD ALIGN=RIGHT>", "  "},
    {Step::Remove, "<P>", ""},               {Step::Replace, "<BR>", " "},       {Step::Remove, "<HR>", ""},
    {Step::Remove, "</TD>", ""},             {Step::Remove, "<TR>", ""},         {Step::Remove, "</TR>", ""},
    {Step::Remove, "<TH ALIGN='LEFT'>", ""}, {Step::Remove, "<TH>", ""},         {Step::Remove, "<TT>", ""},
    {Step::Remove, "</TT>", ""},             {Step::Remove, "<HTML>", ""},       {Step::Remove, "</HTML>", ""},
    {Step::Remove, "<HEAD>", ""},            {Step::Remove, "</HEAD>", ""},      {Step::Remove, "<TITLE>", ""},
    {Step::Remove, "</TITLE>", ""},          {Step::Remove, "<BODY>", ""},       {Step::Remove, "</BODY>", ""},
    {Step::Remove, "<TABLE BORDER>", ""},    {Step::Remove, "</TABLE>", ""},     {Step::Remove, "<H1>", ""},
    {Step::Remove, "</H1>", ""},             {Step::Replace, "<H2>", "*** "},    {Step::Replace, "</H2>", " ***"},
    {Step::Replace, "<H3>", " >> "},         {Step::Remove, "</H3>", ""},        {Step::Blank, "<ADDRESS>", ""},
}};

}  // namespace

std::string HTML_TO_TEXT(std::string_view line) {
  Tabrix_Debug::trace_routine("HTML_TO_TEXT");
  std::string t(line.substr(0, std::min(line.size(), Line_Width)));
  // "<TD>5</TD>" first becomes "  5</TD>" and then, at the later entry for the closing tag, "  5".
  for (const Conversion& c : Conversions) {
    if (c.step == Step::Blank) {
      if (t.find(c.text) != std::string::npos) t.clear();
      continue;
    }
    for (std::size_t p = t.find(c.text); p != std::string::npos; p = t.find(c.text)) {
      t.replace(p, c.text.size(), c.new_text);
    }
  }
  return t;
}

void READ_NREPORT_HTML() {
  Tabrix_Debug::trace_routine("READ_NREPORT_HTML");
  if (!Tabrix_Screen::test_file_exist(Report_File, "out")) return;
  // When either condition fails, control goes on to the text display below.
  if (Tabrix_Output_Requests::output_requests.NREPORT_browse && Tabrix_Settings::settings.browser.defined) {
    Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, Report_File);
    return;
  }
  const int unit = vx::rt::free_unit();
  // The unit number is tested first, so no open is tried without a valid unit.
  if (unit <= 0 || vx::rt::open(unit, Report_File, {.status = "old", .action = "read"}).error()) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(std::string(" >>> ").append(Report_File).append(" cannot be read !"));
    Tabrix_Screen::write_info("");
    return;
  }
  std::string record;
  // Any status other than ok ends the loop, a read error as well as the end of the file.
  while (vx::rt::read_line(unit, record).ok()) {
    Tabrix_Screen::write_info(std::string("  ").append(vx::rt::trim(HTML_TO_TEXT(record))));
  }
  vx::rt::close(unit);
}

}  // namespace Tabrix_Nreport
