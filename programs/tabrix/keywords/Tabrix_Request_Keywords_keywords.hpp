// The request keywords' state as the keyword language and the application write it: the request set, the
// command-line file mark, the viewer-file options and the stored requests.
#pragma once

namespace Tabrix_Request_Keywords {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Request_Keywords_Variables;

struct Request_Keywords_Access {
  static Request_Keywords_Variables& values();
};

// The files of keywords/ and app/ write the requests through this namespace: it reads as the module and writes
// its four variables.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Keyword_Writes {
using namespace Tabrix_Request_Keywords;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Request_Keywords
