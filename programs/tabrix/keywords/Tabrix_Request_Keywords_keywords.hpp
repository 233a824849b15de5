// The request keywords' state as the keyword language and the application write it: the request set, the
// command-line file mark, the viewer-file options and the stored requests.
#pragma once

#include "keywords/Tabrix_Request_Keywords.hpp"

namespace Tabrix_Request_Keywords {

struct Request_Keywords_Access {
  static constexpr Request_Keywords_Variables& Values = Request_Keywords_Store::Values;
};

// The files of keywords/ and app/ write the requests through this namespace: it reads as the module and writes
// its four variables.
namespace Keyword_Writes {
using namespace Tabrix_Request_Keywords;
inline constexpr std::set<std::string, std::less<>>& keyword_requests = Request_Keywords_Access::Values.keyword_requests;
inline constexpr bool& file_from_command_line = Request_Keywords_Access::Values.file_from_command_line;
inline constexpr Svz_Options& svz_options = Request_Keywords_Access::Values.svz_options;
inline constexpr Request_Data& requests = Request_Keywords_Access::Values.requests;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Request_Keywords
