// Keyword search over lines held in memory.
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {
namespace detail {

std::string keyword_key(std::string_view keyword) { return Lower_Case_Copy(vx::rt::adjustl(keyword)); }

bool keyword_rest(std::string_view line, std::string_view keyword_lower, char comment, bool keep_lower,
                  std::string& rest) {
  std::string adj = vx::rt::adjustl(line);
  if (vx::rt::len_trim(adj) == 0) return false;
  if (adj[0] == '!' || adj[0] == comment) return false;
  std::string low = Lower_Case_Copy(adj);
  size_t p = low.find(keyword_lower);
  if (p == std::string::npos) return false;
  // A title line is free text: another keyword found in it is a word of the title, not the file's keyword.
  if (p != 0 && low.compare(0, 5, "title") == 0) return false;
  std::string from = (keep_lower ? low : adj).substr(p);
  // The keyword's word (with anything joined to it) goes; the rest is left-adjusted.
  Cut_First_Word(TextRef(from));
  rest = from;
  return true;
}

}  // namespace detail
}  // namespace ORVL_Text_Tools
