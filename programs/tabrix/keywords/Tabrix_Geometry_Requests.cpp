// Stores what the geometry keywords ask for, so the batch and the prompt run the same calculations.
#include "keywords/Tabrix_Geometry_Requests.hpp"

#include <set>
#include <string>
#include <vector>

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Small_Parsers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// Turns the arguments of the geometry keywords into entries of one shared Geometry_Requests
// record. take_geometry_keyword sends a line to the function for its keyword, which checks the
// argument count and, where the calculation needs them, the cell, space group or atoms before it
// stores labels or numbers. DIST and ANG only store their entry, while the others also call
// request once theirs is in place. CONN writes its distance range to the shared settings too. The
// functions at the end let a running calculation count, adjust or drop what was stored.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& settings = Keyword_Access::settings();
}  // namespace Tabrix_Settings::Keyword_Writes

// The header only declares this type, so Values can be named only below this definition, and other
// files change the record through the functions of this one.
struct Tabrix_Geometry_Requests::Geometry_Requests_Access {
  static constexpr Geometry_Requests_Variables& Values = Geometry_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Geometry_Requests::Geometry_Requests_Access::Values;
}  // namespace

namespace Tabrix_Geometry_Requests {

namespace {

using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::framed;
using Tabrix_Request_Helpers::read_real;
using Tabrix_Request_Helpers::request;
using Tabrix_Request_Helpers::text_item;

// An atom label: one free-format item, its first 8 characters.
std::string label(std::string_view word) { return vx::rt::trim(vx::rt::adjustl(text_item(word))).substr(0, 8); }

bool cell_for(std::string_view what) {
  if (Tabrix_Unit_Cell::cell_record.cell_known) return true;
  framed(std::string("  CELL keyword is mandatory for ").append(what));
  return false;
}

// The next entry of a list: the first again when it restarts, never past its capacity.
template <typename List>
bool next_entry(List& list, bool restart, std::size_t capacity, std::string_view keyword) {
  // The restart comes before the capacity test, so a restarted list always has room. Otherwise a
  // full list keeps its entries and the new one is refused with a message: with a capacity of 500,
  // the 500th entry is accepted and the 501st is not.
  if (restart) list.clear();
  if (list.size() < capacity) return true;
  framed(std::string("  ! Too many ").append(keyword).append(" requests (max. = ").append(std::to_string(capacity))
             .append(") !"));
  return false;
}

void diff_keyword(const Parsed_Line& p, bool file_session) {
  if (p.argument_count < 2) {
    write_argument_warning("2", "DIFF");
    // A line that is too short also drops the pending DIFF, whereas a full list below returns
    // without touching it.
    drop("DIFF");
    return;
  }
  Geometry_Requests& g = V.geometry_requests;
  if (!next_entry(g.diff, file_session, Max_Pairs, "DIFF")) return;
  g.diff.push_back({label(p.word(1)), label(p.word(2))});
  request("DIFF");
}

void dist_keyword(const Parsed_Line& p, bool file_session) {
  if (p.argument_count < 2) {
    write_argument_warning("2", "DIST");
    return;
  }
  if (!cell_for("interatomic distance calculations")) return;
  Geometry_Requests& g = V.geometry_requests;
  if (!next_entry(g.dist, file_session, Max_Pairs, "DIST")) return;
  g.dist.push_back({label(p.word(1)), label(p.word(2))});
}

void dist_variant_keyword(std::string_view name, const Parsed_Line& p) {
  const bool plus = name == "DIST_PLUS";
  // Dropped before any check, so each early return below leaves this variant unrequested.
  // request(name) puts it back only after the labels and the value have been read.
  drop(name);
  if (p.argument_count < 3) {
    write_argument_warning("3", plus ? "DIST_+" : "DIST_X");
    return;
  }
  if (!cell_for("interatomic distance calculations")) return;
  Geometry_Requests& g = V.geometry_requests;
  // A reference into the stored record: read_two_labels_and_value is given the DIST_PLUS length or
  // the DIST_X factor itself, not a local copy.
  float& value = plus ? g.DIST_PLUS_length : g.DIST_X_factor;
  std::string a, b;
  const bool read = Tabrix_Small_Parsers::read_two_labels_and_value(p.argument_word, value, a, b);
  if (!read) {
    // A DIST_X that does not read records nothing, as DIST_PLUS.
    framed(plus ? " ! Wrong arguments for DIST_plus keyword !" : " ! Wrong arguments for DIST_X keyword !");
    return;
  }
  // Replaces the whole list, which plain DIST shares: pairs stored earlier by DIST are gone and
  // request_count gives 1 for all four DIST keywords.
  g.dist = {{label(a), label(b)}};
  request(name);
}

void dha_keyword(const Parsed_Line& p) {
  drop("DIST_DHA");
  if (p.argument_count < 2) {
    write_argument_warning("2", "DHA");
    return;
  }
  if (!cell_for("interatomic distance calculations")) return;
  Geometry_Requests& g = V.geometry_requests;
  // The third argument is optional. Without it DHA_d_H keeps its last value, which is 0.9 until a
  // line gives another.
  if (p.argument_count >= 3) {
    float d = 0.f;
    if (!read_real(p.word(3), d)) {
      Tabrix_Screen::write_read_error(p.argument_text);
      return;  // a value that does not read changes nothing
    }
    g.DHA_d_H = d;
  }
  g.dist = {{label(p.word(1)), label(p.word(2))}};
  request("DIST_DHA");
}

// A word naming the atom to leave out; it is not a centre nor a distance.
bool exclusion_word(std::string_view word) { return word.size() > 3 && begins(word, "NO_"); }

// Tests in the order cell, space group, atoms and names only the first one missing, so a user who
// has given none of them is told about CELL first.
bool conn_data_known() {
  const char* missing = !Tabrix_Unit_Cell::cell_record.cell_known                                    ? "CELL"
                        : !Tabrix_Crystal_Data::Keyword_Writes::crystal_data.space_group_defined    ? "SPGR"
                        : Tabrix_Crystal_Data::Keyword_Writes::crystal_data.atoms.empty()           ? "ATOM"
                                                                                    : nullptr;
  if (missing == nullptr) return true;
  framed(std::string(" ").append(missing).append(" keyword is mandatory for connectivity calculations"));
  return false;
}

// MIN= and MAX= words: each is read (a bad or out-of-range value gives the default), the last one is removed.
void take_distance_word(std::vector<std::string>& words, std::string_view prefix, std::size_t shortest, float& value,
                        float fallback, bool minimum) {
  // The list size stands for "no such word", since no index can equal it; the erase below is then
  // skipped.
  std::size_t last = words.size();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].size() < shortest || !begins(words[i], prefix)) continue;
    float v = 0.f;
    const bool read = read_real(std::string_view(words[i]).substr(prefix.size()), v);
    // The condition groups as (not read or out of range) ? fallback : v. For MIN= a value of 0.05
    // is kept and 0.04 gives the default; for MAX= a value of 25 is kept and 30 gives the default.
    value = !read || (minimum ? v < 0.05f : v > 25.f) ? fallback : v;
    last = i;
  }
  if (last < words.size()) words.erase(words.begin() + static_cast<std::ptrdiff_t>(last));
}

void conn_keyword(const Parsed_Line& p) {
  Geometry_Requests& g = V.geometry_requests;
  Conn_Request& c = g.conn;
  // The options start afresh on every CONN; the labels keep their last values.
  const auto clear_options = [&c] {
    Conn_Request fresh;
    fresh.atom = c.atom;
    fresh.species = c.species;
    fresh.excluded = c.excluded;
    c = fresh;
  };
  // The old options and the bond count are cleared before the data check, so a CONN refused for
  // want of a cell, space group or atoms does not leave those of the previous run behind.
  clear_options();
  g.CIF_bond_count = 0;
  drop("CONN");
  if (!conn_data_known()) return;
  Tabrix_Settings::Settings_Record& s = Tabrix_Settings::Keyword_Writes::settings;
  // A copy, because recognised words are taken out of it while the parsed line stays const. What
  // remains at the end is read as centre and distance.
  std::vector<std::string> words = p.argument_word;
  const auto option = [&](std::string_view word, bool& flag) {
    if (!words.empty() && Tabrix_Small_Parsers::take_option_word(word, words)) flag = true;
  };
  option("BVS", c.BVS);
  option("SHAPE", c.shape);
  option("VOL", c.volume);
  option("ANG", c.angles);
  option("CONDENSED", c.condensed);
  if (!c.condensed) option("SHORT", c.condensed);
  bool self = false;
  option("SELF", self);
  if (!self) option("AUTO", self);
  if (self) {
    // SELF or AUTO stands alone: options already found on the line, such as BVS or ANG, are wiped.
    // The self flag must be set after this call, which would clear it too.
    clear_options();
    c.self = true;
  }
  if (!words.empty()) {
    // The limits are kept in the settings, not in the request, so a CONN without MIN=, MAX= or a
    // distance uses the range left by the one before.
    take_distance_word(words, "MIN=", 4, s.CONNECTIVITY_dmin, s.CONNECTIVITY_dmin_default, true);
  }
  if (!words.empty()) {
    take_distance_word(words, "MAX=", 5, s.CONNECTIVITY_dmax, s.CONNECTIVITY_dmax_default, false);
  }
  // The NO_ words stay among the words but are skipped as centre and as distance, so "NO_H1 C1" centres on C1.
  std::vector<std::string> rest;
  for (const std::string& w : words) {
    if (exclusion_word(w)) {
      c.exclude = true;
      c.excluded = label(std::string_view(w).substr(3));
    } else {
      rest.push_back(w);
    }
  }
  if (rest.empty()) {
    c.all = true;
  } else {
    const std::string& centre = rest.front();
    // "ALL" takes every atom as centre, "ALL_FE" takes the species "FE", and another word is an
    // atom label. Neither ALL form changes c.atom, which keeps its last label.
    if (centre == "ALL") {
      c.all = true;
    } else if (centre.size() > 4 && begins(centre, "ALL_")) {
      c.all_species = true;
      c.species = label(std::string_view(centre).substr(4));
    } else {
      c.atom = label(centre);
    }
    // With two or more words left, the last is the maximum distance and overrides MAX=. "C1 2.5"
    // gives 2.5, while "C1 30" is above 25 and gives the default.
    if (rest.size() >= 2) {
      float v = 0.f;
      const bool read = read_real(rest.back(), v);
      s.CONNECTIVITY_dmax = !read || v < 0.1f || v > 25.f ? s.CONNECTIVITY_dmax_default : v;
    }
  }
  // Run last, when both limits are final. MIN=3 with a distance of 2.5 would be an empty range, so
  // both go back to their defaults.
  if (s.CONNECTIVITY_dmin > s.CONNECTIVITY_dmax) {
    s.CONNECTIVITY_dmin = s.CONNECTIVITY_dmin_default;
    s.CONNECTIVITY_dmax = s.CONNECTIVITY_dmax_default;
  }
  request("CONN");
}

void ang_keyword(const Parsed_Line& p) {
  if (p.argument_count < 3) {
    write_argument_warning("3", "ANG");
    return;
  }
  if (!cell_for("interatomic angle calculation")) return;
  Geometry_Requests& g = V.geometry_requests;
  // At most one angle is held. The list is emptied before the arguments are counted, so a line
  // with five labels or more leaves none.
  g.ang.clear();
  if (p.argument_count == 3) {
    g.ang.push_back({label(p.word(1)), label(p.word(2)), label(p.word(3)), "ZZZ"});
  } else if (p.argument_count == 4) {
    g.ang.push_back({label(p.word(1)), label(p.word(2)), label(p.word(3)), label(p.word(4))});
  } else {
    framed("    ... uncorrect list of atoms ...");
  }
}

void vector_angle_keyword(std::string_view name, const Parsed_Line& p, bool keyboard) {
  // A vector cut short or unreadable is not recorded: an angle with a zero vector would mean nothing.
  if (p.argument_count < 6) {
    write_argument_warning("6", name);
    return;
  }
  // The six numbers are gathered here first, so a bad fifth one returns before the list is cleared
  // or extended.
  std::array<float, 6> v{};
  for (int i = 1; i <= 6; ++i) {
    if (!read_real(p.word(i), v[static_cast<std::size_t>(i - 1)])) {
      write_argument_warning("uncorrect", name);
      return;
    }
  }
  auto& list = name == "DIR_ANG" ? V.geometry_requests.dir_ang : V.geometry_requests.rec_ang;
  if (!next_entry(list, keyboard, Max_Vector_Angles, name)) return;
  list.push_back(v);
  request(name);
}

void plane_keyword(const Parsed_Line& p, bool keyboard) {
  if (p.argument_count != 3) {
    write_argument_warning("3", "PLANE");
    return;
  }
  Geometry_Requests& g = V.geometry_requests;
  if (!next_entry(g.plane, keyboard, Max_Pairs, "PLANE")) return;
  g.plane.push_back({label(p.word(1)), label(p.word(2)), label(p.word(3))});
  request("PLANE");
}

void bary_keyword(const Parsed_Line& p) {
  drop("BARY");
  std::vector<std::string> labels;
  const std::vector<Tabrix_Crystal_Data::Atom>& atoms = Tabrix_Crystal_Data::Keyword_Writes::crystal_data.atoms;
  if (p.argument_count == 1 && p.word(1) == "ALL") {
    if (atoms.empty()) {
      write_info("! No input atoms !");
      return;
    }
    for (const Tabrix_Crystal_Data::Atom& a : atoms) labels.push_back(a.label);
  } else if (p.argument_count < 2) {
    write_argument_warning("at least 2", "BARY");
    return;
  } else if (p.argument_count >= 3 && !p.word(2).empty() && p.word(2).front() == '>') {
    // For "C1 > C6 O1" the first three words go to expand_label_range, which works on this vector
    // in place, and O1, the fourth word, is added after the expanded labels.
    std::vector<std::string> range = {p.word(1), p.word(2), p.word(3)};
    if (!Tabrix_Small_Parsers::expand_label_range(range)) return;
    labels = range;
    for (int i = 4; i <= static_cast<int>(p.argument_word.size()); ++i) labels.push_back(p.word(i));
  } else {
    labels = p.argument_word;
  }
  Geometry_Requests& g = V.geometry_requests;
  if (!next_entry(g.bary, false, Max_Bary, "BARY")) return;
  // The cut follows the expansion, since ALL or a range can give more labels than were typed;
  // those beyond 500 are left out without a message.
  if (labels.size() > static_cast<std::size_t>(Max_Pairs)) labels.resize(static_cast<std::size_t>(Max_Pairs));
  for (std::string& l : labels) l = label(l);
  g.bary.push_back(labels);
  request("BARY");
}

}  // namespace

void reset_geometry_requests() { V.geometry_requests = Geometry_Requests{}; }

// These are the names take_geometry_keyword accepts. Its last branch has no test of its own and
// serves BARY, so a name added here without a branch there would be read as BARY.
bool is_geometry_keyword(std::string_view name) {
  static const std::set<std::string_view> names = {"INSIDE", "DIFF", "DIST", "DIST_X", "DIST_PLUS", "DIST_DHA",
                                                   "CONN", "ANG", "DIR_ANG", "REC_ANG", "PLANE", "BARY"};
  return names.count(name) != 0;
}

bool take_geometry_keyword(std::string_view name, const Parsed_Line& p, bool keyboard, bool file_session) {
  if (!is_geometry_keyword(name)) return false;
  if (name == "INSIDE") {
    request("INSIDE");
  } else if (name == "DIFF") {
    diff_keyword(p, file_session);
  } else if (name == "DIST") {
    dist_keyword(p, file_session);
  } else if (name == "DIST_X" || name == "DIST_PLUS") {
    dist_variant_keyword(name, p);
  } else if (name == "DIST_DHA") {
    dha_keyword(p);
  } else if (name == "CONN") {
    conn_keyword(p);
  } else if (name == "ANG") {
    ang_keyword(p);
  } else if (name == "DIR_ANG" || name == "REC_ANG") {
    vector_angle_keyword(name, p, keyboard);
  } else if (name == "PLANE") {
    plane_keyword(p, keyboard);
  } else {
    bary_keyword(p);
  }
  return true;
}

// CONN, INSIDE and unknown names give 0, because they have no list to count.
int request_count(std::string_view name) {
  const Geometry_Requests& g = V.geometry_requests;
  if (name == "DIST" || name == "DIST_X" || name == "DIST_PLUS" || name == "DIST_DHA") return static_cast<int>(g.dist.size());
  if (name == "DIFF") return static_cast<int>(g.diff.size());
  if (name == "ANG") return static_cast<int>(g.ang.size());
  if (name == "PLANE") return static_cast<int>(g.plane.size());
  if (name == "BARY") return static_cast<int>(g.bary.size());
  if (name == "DIR_ANG") return static_cast<int>(g.dir_ang.size());
  if (name == "REC_ANG") return static_cast<int>(g.rec_ang.size());
  return 0;
}

void set_CIF_bond_count(int count) { V.geometry_requests.CIF_bond_count = count; }

void set_conn_atom(std::string_view label) { V.geometry_requests.conn.atom = label; }

void drop_last_bary_request() {
  if (!V.geometry_requests.bary.empty()) V.geometry_requests.bary.pop_back();
}

// "dist" in lower case selects the DIST list, and any other text the DIFF list. An i beyond the
// list throws from at(). A second label "O1_*" is cut to "O1" in the stored request, so a second
// call for the same entry returns false.
bool take_all_images_mark(std::string_view list, std::size_t i) {
  std::string& label = (list == "dist" ? V.geometry_requests.dist : V.geometry_requests.diff).at(i)[1];
  const std::size_t p = label.find("_*");
  if (p == std::string::npos) return false;
  label.resize(p);
  return true;
}

}  // namespace Tabrix_Geometry_Requests
