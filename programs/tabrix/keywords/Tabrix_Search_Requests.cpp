// Stores the search requests on the reflection file until the file is read.
#include "keywords/Tabrix_Search_Requests.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "keywords/Tabrix_Small_Parsers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// Turns the search keywords' argument words into stored parameters and marks the matching request,
// without touching the reflection file itself. take_search_keyword picks the handler by name; the
// handlers fill the search requests kept here, while the intensity limit, the search threshold and
// the space group go to state shared with other modules. Those shared values outlive a line and
// are not restored by reset_search_requests. Several handlers also share the query, the parameters
// and the output file name, so a later line can replace what an earlier one stored.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Request_Keywords::Keyword_Writes {
static auto& requests = Request_Keywords_Access::values().requests;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& settings = Keyword_Access::settings();
}  // namespace Tabrix_Settings::Keyword_Writes

struct Tabrix_Search_Requests::Search_Requests_Access {
  static constexpr Search_Requests_Variables& Values = Search_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Search_Requests::Search_Requests_Access::Values;
}  // namespace

namespace Tabrix_Search_Requests {

namespace {

using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::read_int;
using Tabrix_Request_Helpers::read_real;
using Tabrix_Request_Helpers::request;

// A tolerant read: a word that is not a number leaves the value as it was.
void tolerant(std::string_view word, float& value) { read_real(word, value); }

// Both limits live in the settings, so a number given with one search keyword stays in force for
// later ones.
float& i_sig() { return Tabrix_Settings::Keyword_Writes::settings.SEARCH_I_sig; }
float& threshold() { return Tabrix_Settings::Keyword_Writes::settings.SEARCH_threshold; }

// The reflection file's name up to its first ".".
std::string file_stem() {
  const std::string& name = Tabrix_Request_Keywords::requests.hkl_file.name;
  // Without a "." find gives npos and the whole name is returned; "data.v2.hkl" gives "data".
  return name.substr(0, name.find('.'));
}

void search_exti(const Parsed_Line& p) {
  Search_Parameters& s = V.search_requests.parameters;
  // Set anew for each line, unlike the intensity limit, which keeps its last value when no number
  // is given.
  s.exti_threshold = 0.03f;
  s.all_reflections = false;
  // ALL may stand at any position; once it is found, the numbers on the line are not read.
  for (const std::string& w : p.argument_word) s.all_reflections = s.all_reflections || begins(w, "ALL");
  if (p.argument_count != 0 && !s.all_reflections) {
    tolerant(p.word(1), i_sig());
    if (p.argument_count >= 2) tolerant(p.word(2), s.exti_threshold);
  }
  request("SEARCH_EXTI");
}

// Gives the short system name for a word, or null when the word names no system. Single letters
// must match exactly, so "T" is tetragonal, and "TRI" alone is too short to tell triclinic from
// trigonal and gives null.
const char* system_of(const std::string& w) {
  if (begins(w, "TRIC")) return "TRIC";
  if (begins(w, "MONO") || w == "M") return "MONO";
  if (begins(w, "ORTHO") || w == "O") return "ORTHO";
  if (begins(w, "TETRA") || w == "T") return "TETRA";
  if (begins(w, "TRIG") || begins(w, "RHOMB") || w == "R") return "TRIG";
  if (begins(w, "HEXA") || w == "H") return "HEXA";
  if (begins(w, "CUB") || w == "C") return "CUB";
  return nullptr;
}

void search_spgr(const Parsed_Line& p) {
  Space_Group_Search& g = V.search_requests.space_group;
  const std::string& lattice = Tabrix_Crystal_Data::Keyword_Writes::crystal_data.P4P_lattice_symbol;
  g.all_groups = true;
  g.test_centred = true;
  // The lattice found earlier sets the starting choice; this comes before the words are read, so
  // that ALL, P or CENTERED on the line overrides it.
  if (vx::rt::trim(lattice) == "?") {
    g.only_centred = false;
  } else if (vx::rt::trim(lattice) != "P") {
    g.only_centred = true;
  }
  g.get = false;
  // Recorded before the early return, so the bare keyword also starts a search.
  request("SEARCH_SPGR");
  if (p.argument_count == 0) return;
  const std::vector<std::string>& words = p.argument_word;
  for (const std::string& w : words) {
    if (w.size() > 2 && begins(w, "GET")) {
      g.get = true;
      break;
    }
  }
  // Positions count from 1, which leaves 0 to mean that no such word was found.
  std::size_t system_at = 0, restriction_at = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (const char* s = system_of(words[i])) {
      g.crystal_system = s;
      system_at = i + 1;
      break;
    }
  }
  // The first restriction word decides and ends the loop; later ones have no effect.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "ALL") {
      g.all_groups = true;
      g.only_centred = false;
    } else if (w == "P") {
      g.test_centred = false;
      g.only_centred = false;
    } else if (w == "CENTERED" || w == "NOT_P" || w == "NO_P") {
      g.only_centred = true;
      g.all_groups = false;
    } else {
      continue;
    }
    restriction_at = i + 1;
    break;
  }
  // With neither kind of word, the places are fixed: "3 0.05" sets the intensity limit to 3 and
  // the threshold to 0.05.
  if (system_at == 0 && restriction_at == 0) {
    tolerant(words[0], i_sig());
    if (words.size() >= 2) tolerant(words[1], threshold());
    return;
  }
  // A single word here is the system or the restriction itself, so no number can follow.
  if (words.size() < 2) return;
  // True for words that are neither the system nor the restriction; i counts from 0, the stored
  // positions from 1.
  const auto other = [&](std::size_t i) { return i + 1 != system_at && i + 1 != restriction_at; };
  // The first number among the other words becomes the intensity limit, wherever it stands.
  for (std::size_t i = 0; i < words.size(); ++i) {
    float v = 0.f;
    if (other(i) && read_real(words[i], v)) {
      i_sig() = v;
      break;
    }
  }
  if (words.size() < 3) return;
  int taken = 0;
  // Three or more words leave room for a threshold as well. For "MONO 3 0.05" the system is at 1,
  // so 3 is taken again as the intensity limit and 0.05 becomes the threshold. The first other
  // word that is not a number ends the reading.
  for (std::size_t i = 0; i < words.size() && taken < 2; ++i) {
    if (!other(i)) continue;
    float v = 0.f;
    if (!read_real(words[i], v)) break;
    (taken == 0 ? i_sig() : threshold()) = v;
    ++taken;
  }
}

void search_tetra(const Parsed_Line& p) {
  Search_Parameters& s = V.search_requests.parameters;
  request("SEARCH_TETRA");
  if (p.argument_count >= 1) tolerant(p.word(1), s.tetra_delta_parameters);
  if (p.argument_count >= 2) tolerant(p.word(2), s.tetra_delta_angles);
  if (p.argument_count >= 3) {
    tolerant(p.word(3), s.tetra_ratio_rint);
    // Only values above 1 are scaled: 12 becomes 0.12, while exactly 1 stays 1.
    if (s.tetra_ratio_rint > 1.f) s.tetra_ratio_rint /= 100.f;  // given as a percentage
  }
}

bool read_indices(const Parsed_Line& p, Hkl_Query& q) {
  // Read into locals first, so a bad index leaves the stored query as it was.
  int h = 0, k = 0, l = 0;
  if (!read_int(p.word(1), h) || !read_int(p.word(2), k) || !read_int(p.word(3), l)) {
    Tabrix_Screen::write_read_error(p.argument_text);
    return false;
  }
  q.h = h;
  q.k = k;
  q.l = l;
  return true;
}

// Words 1 to 3 are the indices, so options are looked for from the fourth on, in any order.
bool any_from_fourth(const Parsed_Line& p, std::string_view prefix) {
  for (int i = 4; i <= p.argument_count; ++i) {
    if (begins(p.word(i), prefix)) return true;
  }
  return false;
}

void find_hkl(const Parsed_Line& p) {
  Hkl_Query& q = V.search_requests.query;
  if (p.argument_count < 3) {
    write_argument_warning("3", "FIND_HKL");
    // Takes out a request left by an earlier FIND_HKL line, so that a failed line does not run the
    // old query.
    drop("FIND_HKL");
    return;
  }
  const std::array<std::string, 3> texts = {p.word(1).substr(0, 4), p.word(2).substr(0, 4), p.word(3).substr(0, 4)};
  // One letter in its own place is enough for letter mode: "H 0 0" is kept as texts and its
  // numbers are not read, while "0 0 4" goes through read_indices.
  const bool letters = begins(texts[0], "H") || begins(texts[1], "K") || begins(texts[2], "L");
  if (!letters && !read_indices(p, q)) {
    drop("FIND_HKL");
    return;
  }
  q.index_texts = texts;
  q.letter_mode = letters;
  q.equiv = any_from_fourth(p, "EQUIV");
  q.friedel = any_from_fourth(p, "FRIEDEL");
  request("FIND_HKL");
}

// Shares the stored query with FIND_HKL, so whichever line comes later sets the indices. A line
// with too few or unreadable indices returns before the request is recorded.
void equiv_hkl(const Parsed_Line& p) {
  Hkl_Query& q = V.search_requests.query;
  if (p.argument_count < 3) {
    write_argument_warning("3", "EQUIV");
    return;
  }
  if (!read_indices(p, q)) return;
  q.friedel = any_from_fourth(p, "FRIEDEL");
  request("EQUIV_HKL");
}

void hkl_selection(std::string_view name, const Parsed_Line& p) {
  // The same index picks the selection and the file ending below, so both must keep the order
  // absent, negative, positive.
  const std::size_t k = name == "ABSENT_HKL" ? 0 : name == "HKL_NEG" ? 1 : 2;
  Hkl_Selection& s = V.search_requests.selection[k];
  s = Hkl_Selection{};
  for (const std::string& w : p.argument_word) {
    if (begins(w, "ALL")) {
      s.all = true;
    } else if (begins(w, "OUT")) {
      s.out = true;
    } else if (begins(w, "WRITE")) {
      s.write = true;
    } else {
      float v = 0.f;
      if (read_real(w, v)) {
        i_sig() = v;
        // For ABSENT_HKL the later word wins: "ALL 3" ends with all off, "3 ALL" with it on.
        if (k == 0) s.all = false;
      }
    }
  }
  if (s.write) {
    static constexpr std::array<const char*, 3> ends = {"_ABSENT.hkl", "_NEG.hkl", "_POS.hkl"};
    // One output name serves the three selections and FIND_HKL_LIST, so the last line that writes
    // sets it; "data.hkl" with HKL_NEG gives "data_NEG.hkl".
    V.search_requests.hkl_output_file_name = file_stem().append(ends[k]);
  }
  request(name);
}

void find_hkl_list(const Parsed_Line& p) {
  Extinction_Rule_Request& r = V.search_requests.rule;
  if (p.argument_count == 0) {
    write_argument_warning("0", "FIND_HKL_LIST");
    r.rule = 0;
    return;
  }
  const std::string w = p.word(1);
  int rule = 0;
  // Only the first letter counts for the lattice rules 16 to 20; other words must be a number,
  // with or without a leading "#".
  switch (w.front()) {
    case 'A': rule = 16; break;
    case 'B': rule = 17; break;
    case 'C': rule = 18; break;
    case 'F': rule = 19; break;
    case 'I': rule = 20; break;
    default: {
      float x = 0.f;
      if (!read_real(w.front() == '#' ? std::string_view(w).substr(1) : std::string_view(w), x)) {
        Tabrix_Screen::write_read_error(p.argument_text);
        return;
      }
      // The sign is allowed and kept, which is why the size is tested. 0 is refused, and a
      // fraction is cut off afterwards, so 2.7 gives rule 2.
      if (std::abs(x) < 1.f || std::abs(x) > 33.f) {
        write_info("... Wrong selection rule number ...");
        return;
      }
      rule = static_cast<int>(x);
    }
  }
  // Cleared only once the rule is accepted, so a refused line leaves the previous rule request in
  // place.
  r = Extinction_Rule_Request{};
  r.rule = rule;
  Search_Parameters& s = V.search_requests.parameters;
  s.all_reflections = false;
  for (int i = 2; i <= p.argument_count; ++i) {
    const std::string o = p.word(i);
    if (begins(o, "OUT")) {
      r.out = true;
      if (o.size() > 3 && begins(o, "OUT_")) {
        int n = 0;
        // The step follows the four characters of "OUT_": OUT_5 gives 5. A step that is unreadable
        // or below 1 is reported, but output stays on and the stored step is unchanged.
        if (!read_int(std::string_view(o).substr(4), n)) {
          Tabrix_Screen::write_read_error(o);
        } else if (n < 1) {
          write_info("");
          write_info(std::string("  ! Wrong step for ").append(o).append(": at least 1 is needed !"));
          write_info("");
        } else {
          Tabrix_Request_Keywords::Keyword_Writes::requests.hkl_output_step = {true, n};
        }
      }
    } else if (begins(o, "ALL")) {
      s.all_reflections = true;
    } else if (begins(o, "WRITE")) {
      r.write = true;
    } else if (begins(o, "SUPPRESS") || begins(o, "REMOVE")) {
      r.suppress = true;
    } else {
      tolerant(o, i_sig());
    }
  }
  request("FIND_HKL_LIST");
  // A file name can't show the sign plainly, so "m" stands for minus: rule -5 on "data.hkl" writes
  // to "data_exti_m5.hkl".
  const std::string number = std::string(rule < 0 ? "m" : "").append(std::to_string(std::abs(rule)));
  const std::string& name = Tabrix_Request_Keywords::requests.hkl_file.name;
  if (r.write && name.find('.') != std::string::npos) {
    V.search_requests.hkl_output_file_name = file_stem().append("_exti_").append(number).append(".hkl");
  }
  if (r.suppress) {
    V.search_requests.hkl_suppress_file_name = file_stem().append("_suppress_exti_").append(number).append(".hkl");
  }
}

void merge(const Parsed_Line& p) {
  request("MERGE");
  // Without an argument the space group already held is left alone.
  if (p.argument_count == 0) return;
  static const std::array<std::pair<const char*, const char*>, 7> symbols = {{{"TRIC", "P 1"}, {"MONO", "P 2"},
      {"ORTHO", "P 2 2 2"}, {"TETRA", "P 4"}, {"TRIG", "P 3"}, {"HEXA", "P 6"}, {"CUB", "P 2 3"}}};
  // The first matching system ends the loop; a word that matches none changes nothing, though the
  // request stands.
  for (const auto& [prefix, symbol] : symbols) {
    if (!begins(p.word(1), prefix)) continue;
    Tabrix_Crystal_Data::Keyword_Writes::crystal_data.current_space_group_symbol = symbol;
    Tabrix_Crystal_Data::Keyword_Writes::crystal_data.space_group_defined = true;  // the group MERGE works in
    Tabrix_Small_Parsers::set_crystal_system_symbol(symbol);
    return;
  }
}

}  // namespace

void set_space_group_search(const Space_Group_Search& search) { V.search_requests.space_group = search; }

void set_search_crystal_system(std::string_view system) { V.search_requests.space_group.crystal_system = system; }

// Restores the defaults of the requests held here; the limits in the settings are untouched.
void reset_search_requests() { V.search_requests = Search_Requests{}; }

bool is_search_keyword(std::string_view name) {
  static const std::set<std::string_view> names = {"SEARCH_EXTI", "SEARCH_SPGR", "SEARCH_MONO", "SEARCH_TETRA",
                                                   "FIND_HKL", "EQUIV_HKL", "ABSENT_HKL", "HKL_NEG", "HKL_POS",
                                                   "FIND_HKL_LIST", "RINT", "FRIEDEL", "MERGE"};
  return names.count(name) != 0;
}

bool take_search_keyword(std::string_view name, const Parsed_Line& p) {
  // Names outside the list end here, which lets the last branch below mean MERGE. A name added to
  // the list without its own branch would be handled as MERGE.
  if (!is_search_keyword(name)) return false;
  Search_Parameters& s = V.search_requests.parameters;
  if (name == "SEARCH_EXTI") {
    search_exti(p);
  } else if (name == "SEARCH_SPGR") {
    search_spgr(p);
  } else if (name == "SEARCH_MONO") {
    request("SEARCH_MONO");
    // Each value is optional, and a word that isn't a number keeps the earlier one.
    if (p.argument_count >= 1) tolerant(p.word(1), s.mono_delta_max);
    if (p.argument_count >= 2) tolerant(p.word(2), s.mono_ratio_rint);
  } else if (name == "SEARCH_TETRA") {
    search_tetra(p);
  } else if (name == "FIND_HKL") {
    find_hkl(p);
  } else if (name == "EQUIV_HKL") {
    equiv_hkl(p);
  } else if (name == "ABSENT_HKL" || name == "HKL_NEG" || name == "HKL_POS") {
    hkl_selection(name, p);
  } else if (name == "FIND_HKL_LIST") {
    find_hkl_list(p);
  } else if (name == "RINT" || name == "FRIEDEL") {
    request(name);
    if (p.argument_count != 0) {
      Tabrix_Small_Parsers::set_crystal_system_group(vx::rt::trim(p.word(1)));
      Tabrix_Crystal_Data::Keyword_Writes::crystal_data.space_group_defined = true;  // the group RINT works in
    }
  } else {
    merge(p);
  }
  return true;
}

// Switches on only the get option; the system, lattice choice and limits stay as the last search
// line or setter left them.
void get_space_group_keyword() {
  V.search_requests.space_group.get = true;
  request("SEARCH_SPGR");
}

}  // namespace Tabrix_Search_Requests
