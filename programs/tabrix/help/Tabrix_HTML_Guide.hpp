// The calculator's user guide in HTML (tabrix.html), built from the same text tables as the built-in help, and the
// style block of its HTML documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "help/Tabrix_HTML_Text.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_HTML_Guide {

struct HTML_Guide_Access;  // this module's write key, defined where it writes
struct HTML_Guide_Variables {
  // The channel of the open HTML document; 0 when none is open.
  int HTML_unit = 0;
};
// Written only by this module's files and by the tests' key.
using HTML_Guide_Store = vx::rt::Owned_State<HTML_Guide_Variables, HTML_Guide_Access, ::Tabrix_Test_Access>;
inline constexpr const int& HTML_unit = HTML_Guide_Store::View.HTML_unit;

// "<", ">" and "&" of a text taken from a table or the settings, as the HTML entities that show them.
using Tabrix_HTML_Text::escaped;

// The style sheet the settings name for the mode ("tabrix": the guide, "report": the structural report), found
// with either folder separator; empty when no such file exists.
std::string style_sheet_path(std::string_view mode);
// The style block into the head of the document on the channel: the lines of the mode's style sheet (blank and
// comment lines dropped), or the built-in style when there is no such file or it holds nothing else.
void write_HTML_css(int unit, std::string_view mode);
// The lines of that style block.
std::vector<std::string> css_lines(std::string_view mode);

// The anchor of the details block of a help topic: the keyword-table names that lead to it, or its first help name
// when no table name does.
std::string topic_anchors(int topic);

// Writes tabrix.html, reports it, and opens it in the browser when asked to and a browser was found; false (said in
// one line) when the file could not be made or written whole.
bool create_TABRIX_HTML();
// HTML and HTML_BROWSE of the command line: the guide, then the end of the run.
[[noreturn]] void write_tabrix_HTML();

}  // namespace Tabrix_HTML_Guide
