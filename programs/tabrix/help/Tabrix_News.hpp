// The calculator's news: what each period brought, year by year, written on the screen, into a file or into the
// HTML user guide.
#pragma once

#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_News {

struct News_Access;  // this module's write key, defined where it writes
struct News_Variables {
  // The channel of the HTML user guide while it is written; 0 when none is open (the "html" mode then writes nothing).
  int html_unit = 0;
};
// Written only by this module's files and by the tests' key.
using News_Store = vx::rt::Owned_State<News_Variables, News_Access, ::Tabrix_Test_Access>;
inline constexpr const int& html_unit = News_Store::View.html_unit;
// The channel of the HTML user guide while it is written, 0 when it is closed.
void set_html_unit(int unit);

// Whether the year asked for ("all" in any case, "2009" or "09"; only its first four characters count) picks the
// block of a year (2006 to 2016).
bool year_selected(std::string_view news_year, int year);
// One line in a mode: "screen" (screen and log), "text" (log only) or "html" (the guide); any other mode writes
// nothing. Case does not count in the mode.
void write_news_line(std::string_view mode, std::string_view line);
// The header and the selected year blocks; the expert-only items only while the expert mode is on.
void write_tabrix_news(std::string_view mode, std::string_view news_year);
// The number of lines write_tabrix_news gives, for the checks of the guide.
int news_line_count(std::string_view news_year, bool expert);

}  // namespace Tabrix_News
