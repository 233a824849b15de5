// Keeps the requests that the keywords store until the operations that act on them run.
#include "keywords/Tabrix_Request_Keywords.hpp"

#include <string>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"

// Holds one shared state behind an access key: the set of requested keyword names, the viewer-file
// options and the stored request data. Handlers add or drop names while lines are read, and later
// code asks requested(). read_input_file_keywords belongs after the last line, since it judges by
// the complete set.
Tabrix_Request_Keywords::Request_Keywords_Variables& Tabrix_Request_Keywords::Request_Keywords_Access::values() {
  return Request_Keywords_Store::Values;
}

namespace Tabrix_Request_Keywords {

namespace {
auto& V = Request_Keywords_Access::values();
}  // namespace

bool requested(std::string_view name) { return V.keyword_requests.find(name) != V.keyword_requests.end(); }

void add_request(std::string_view name) { V.keyword_requests.emplace(name); }

void drop_request(std::string_view name) {
  // The set's transparent comparator lets find take a string_view without building a string;
  // erasing through the iterator keeps that, and an absent name is no error.
  const auto it = V.keyword_requests.find(name);
  if (it != V.keyword_requests.end()) V.keyword_requests.erase(it);
}

void mark_reflection_file_read(bool read) { V.requests.hkl_file.reflection_file_read = read; }

void use_SHELX_reflection_file(std::string_view name) {
  Hkl_File& f = V.requests.hkl_file;
  f.name = name;
  f.kind = {};
  f.kind[0] = true;
  f.reflection_file_read = false;
}

void forget_reflection_file() { V.requests.hkl_file.name.clear(); }

void clear_requests() {
  // Only the names and the viewer options go; the data stored in requests stays as it was.
  V.keyword_requests.clear();
  V.svz_options = Svz_Options{};
}

void take_svz_options(std::string_view line) {
  Svz_Options& o = V.svz_options;
  // Starting from defaults keeps options of an earlier line from carrying over.
  o = Svz_Options{};
  for (const std::string& w : Tabrix_Line_Parser::cut_line(line).argument_word) {
    if (w == "POLY") o.POLY = true;
    if (w == "MOLE") o.MOLE = true;
    if (w == "NO_H") o.NO_H = true;
    if (w == "RUN") o.RUN = true;
  }
}

void read_input_file_keywords() {
  // One of the three contents keywords is enough, and an explicit BEAM takes precedence over the
  // derived beam.
  const bool contents = requested("SFAC") || requested("CONT") || requested("CHEM");
  if (!requested("BEAM") && contents) Tabrix_Argument_Parsers::incident_beam();
}

}  // namespace Tabrix_Request_Keywords
