/*
 * Escapes a text in a single pass over the input, so the ampersand of an entity just written is
 * not escaped again.
 */
#include "help/Tabrix_HTML_Text.hpp"

namespace Tabrix_HTML_Text {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '&': out.append("&amp;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace Tabrix_HTML_Text
