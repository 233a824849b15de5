// Text for the HTML pages the calculator writes (the guide, the news): markup characters shown as text.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_HTML_Text {

// "<", ">" and "&" of a text as the HTML entities that show them.
std::string escaped(std::string_view text);

}  // namespace Tabrix_HTML_Text
