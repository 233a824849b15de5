// The request keywords' state as the keyword language and the application write it: the request set, the
// command-line file mark, the viewer-file options and the stored requests.
#pragma once

#include "keywords/Tabrix_Request_Keywords.hpp"

namespace Tabrix_Request_Keywords {

struct Request_Keywords_Access {
  static constexpr Request_Keywords_Variables& values() { return Request_Keywords_Store::Values; }
};

// The files of keywords/ and app/ write the requests through this namespace: it reads as the module and writes
// its four variables.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Keyword_Writes {
using namespace Tabrix_Request_Keywords;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Request_Keywords
