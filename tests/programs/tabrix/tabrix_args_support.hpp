// Runs a keyword file of argument cases line by line through the request reader and lists, after each line, its
// screen lines and what it recorded: the listing that the args_*.qvl files are compared with.
#pragma once

#include <functional>
#include <string>

#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace tabrix_test {

// Lines of the file: "!" lines are comments and are listed as they are; every other line is read as typed
// (upper-cased as the reader gets it), with the requests cleared before it and reset() called before it, and
// dump() listing the records after it.
inline vxtest::Lines run_argument_file(const std::string& dir, const std::string& path,
                                       const std::function<void()>& reset,
                                       const std::function<void(vxtest::Lines&)>& dump) {
  namespace KV = Tabrix_Keyword_Vocabulary;
  vxtest::Lines out;
  for (const std::string& typed : vxtest::ReadLines(path)) {
    if (typed.empty() || typed[0] == '!') {
      out.push_back(typed);
      continue;
    }
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    reset();
    const std::string line = vx::rt::upper(typed);
    Tabrix_Line_Parser::Test_Writes::typed_line = typed;
    bool readable = true;
    const std::string keyword = KV::line_keyword(line, nullptr, &readable);
    const int number = KV::keyword_number(keyword);
    out.push_back("> " + typed);
    // DIST_X, DIST_PLUS and the preset shells are words outside the keyword table that the request reader takes
    // under these names.
    const KV::Outside_Word* outside = KV::outside_word(keyword);
    std::string name;
    if (readable && number != 0) {
      name = KV::keyword_entries()[static_cast<std::size_t>(number - 1)].name;
    } else if (readable && outside != nullptr && outside->kind == KV::Outside_Kind::Dist_Multiple) {
      name = "DIST_X";
    } else if (readable && outside != nullptr && outside->kind == KV::Outside_Kind::Dist_Plus) {
      name = "DIST_PLUS";
    } else if (readable && outside != nullptr && outside->kind == KV::Outside_Kind::Preset_Shells) {
      name = keyword;  // SD7, ST25 and their "&" forms
    } else {
      out.push_back("  = no keyword");
      continue;
    }
    const vxtest::Lines screen = vxtest::CaptureUnit(dir, 6, [&] {
      Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), false);
    });
    for (const std::string& l : screen) out.push_back("  | " + vx::rt::trim(l));
    std::string requests = "  = requests:";
    for (const std::string& r : Tabrix_Request_Keywords::Test_Writes::keyword_requests) requests += " " + r;
    out.push_back(requests);
    dump(out);
  }
  return out;
}

}  // namespace tabrix_test
