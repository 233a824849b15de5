// Hands each request keyword to the module that reads its arguments, and reads those of the keywords that act on
// files, reports and settings itself.
#include "keywords/Tabrix_Request_Dispatch.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Report_Requests.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Request_Keywords::Keyword_Writes {
// Routes each request keyword to its reader and stores what the line asks for in the shared
// request data. take_request_keyword offers the name to the geometry, generation, value, search,
// matrix and output modules in turn, and reads the remaining keywords with the helpers above it.
// Those helpers check the words, fill their part of the requests record and then call request,
// which marks the keyword for the run. Reflection file, shells and sorting keys belong together: a
// new file empties both lists, so SHELL and SORT lines have to come after FILE. Formats, the
// cartesian frame and external programs go to the settings instead, which reset_request_data does
// not touch.
static auto& requests = Request_Keywords_Access::values().requests;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& settings = Keyword_Access::settings();
// Used for the P4P file name alone.
static auto& switches = Keyword_Access::switches();
}  // namespace Tabrix_Settings::Keyword_Writes

namespace Tabrix_Request_Dispatch {

namespace {

namespace RK = Tabrix_Request_Keywords;
using RK::Fcf_File;
using RK::Hkl_File;
using RK::Max_Shells;
using RK::Neutron_Data_Options;
using RK::Output_Step;
using RK::Report_Request;
using RK::Request_Data;
using RK::Shell_Entry;
using RK::Shell_List;
using RK::Sort_Entry;
using RK::Sort_List;
using RK::Space_Group_Filters;

namespace KV = Tabrix_Keyword_Vocabulary;
using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::existing_file;
using Tabrix_Request_Helpers::framed;
using Tabrix_Request_Helpers::read_int;
using Tabrix_Request_Helpers::read_real;
using Tabrix_Request_Helpers::request;
using Tabrix_Request_Helpers::text_item;

// A file name as the user gave it: a path in another folder keeps its slashes, and only a comma ends it.
std::string file_item(std::string_view word) { return vx::rt::trim(word.substr(0, word.find(','))); }

// Whether the file's own name (not the folders before it) has an extension.
bool has_extension(const std::string& path) {
  // Searching the whole path would take the dot of a folder for an extension: "run.1/data" has
  // none.
  return Tabrix_File_Names::file_part(path).find('.') != std::string::npos;
}

// OUT_n: every n-th reflection is listed. A step below 1 is refused (the listing divides by it), a word that does
// not read is a read error; either way the step stays as it was.
void read_output_step(const std::string& word, Output_Step& step) {
  int n = 0;
  // Skips the four characters of "OUT_", so "OUT_10" reads 10. Callers have tested that prefix,
  // which also keeps substr within the word.
  if (!read_int(std::string_view(word).substr(4), n)) {
    Tabrix_Screen::write_read_error(word);
    return;
  }
  if (n < 1) {
    framed(std::string("  ! Wrong step for ").append(vx::rt::trim(word)).append(": at least 1 is needed !"));
    return;
  }
  step.given = true;
  step.n = n;
}

// ---------------------------------------------------------------- files, reflection lists and settings

void atom_list_keyword(const Parsed_Line& p) {
  // ATOM_LIST and WRITE_ADP replace each other: each withdraws the request of the other, so the
  // later line decides which list is made.
  request("ATOM_LIST");
  drop("WRITE_ADP");
  Request_Data& r = RK::Keyword_Writes::requests;
  r.atom_list.cartesian = false;
  Tabrix_Settings::Settings_Record& s = Tabrix_Settings::Keyword_Writes::settings;
  for (const std::string& w : p.argument_word) {
    if (begins(w, "CART")) {
      r.atom_list.cartesian = true;
      // The letter after "CART_" picks the frame: "CART_A" sets x along a and "CART_C" sets x
      // along c. The size test guards w[5]. Plain CART, or another letter, keeps the frame held in
      // the settings.
      if (w.size() > 5 && w[4] == '_') {
        if (w[5] == 'A') {
          s.cartesian_frame_type = "A";
          s.cartesian_frame_axis = "x // a";
        } else if (w[5] == 'C') {
          s.cartesian_frame_type = "C";
          s.cartesian_frame_axis = "x // c";
        }
      }
    } else if (begins(w, "IN_A")) {
      r.atom_list.in_angstrom = true;
    }
  }
}

void write_adp_keyword(const Parsed_Line& p) {
  request("WRITE_ADP");
  drop("ATOM_LIST");
  // Assigned on each line, so WRITE_ADP without DETAILS takes back the details of an earlier one.
  RK::Keyword_Writes::requests.atom_list.adp_details = p.argument_count != 0 && begins(p.word(1), "DETAILS");
}

void edit_keyword(const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", "EDIT");
    return;
  }
  RK::Keyword_Writes::requests.edit_file = existing_file(p.word(1));
  // The name is stored even when it is blank, but the request is made only for a file that was
  // found.
  if (!RK::Keyword_Writes::requests.edit_file.empty()) request("EDIT");
}

// What FILE forgets before it reads its arguments: the file, its options, the shells and the sorting keys.
void forget_reflection_file(bool keep_analysis) {
  Request_Data& r = RK::Keyword_Writes::requests;
  // Saved before the record is replaced, because Hkl_File{} clears this mark along with the rest.
  // The import keywords keep it, FILE does not.
  const bool analysis = r.hkl_file.analysis_done;
  r.hkl_file = Hkl_File{};
  if (keep_analysis) r.hkl_file.analysis_done = analysis;
  // Only the mark is cleared; the step number itself stays. In the same way a count of 0 empties
  // the two lists below without erasing their entries.
  r.hkl_output_step.given = false;
  r.shell_list.count = 0;
  r.sort_list.count = 0;
  // An order by theta noted for the earlier reflections says nothing about those of the next file.
  Tabrix_Data_Stores::mark_theta_unsorted();
  drop("FILE");
}

void file_keyword(const Parsed_Line& p) {
  // Comes before the argument check, so a bare FILE or one with a missing file also drops the
  // reflection file in use.
  forget_reflection_file(false);
  if (p.argument_count == 0) {
    write_argument_warning("0", "FILE");
    return;
  }
  Request_Data& r = RK::Keyword_Writes::requests;
  std::string name = file_item(p.word(1));
  static constexpr std::array<std::string_view, 7> kinds = {"HKL", "CIF", "RAW", "M91", "M95", "INT", "COL"};
  if (has_extension(name)) {
    // The last three characters are compared, so "DATA.HKL" sets kind[0] and an extension outside
    // the list leaves all seven false. The size test is needed for names such as "A.": 2 - 3 would
    // wrap round to a huge position and substr would throw.
    const std::string last = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    for (std::size_t k = 0; k < kinds.size(); ++k) r.hkl_file.kind[k] = last == kinds[k];
  } else {
    // A name without an extension is taken for an HKL file, which is index 0 of kinds.
    name += ".hkl";
    r.hkl_file.kind[0] = true;
  }
  r.hkl_file.name = existing_file(name);
  // Returns before the options are read, so a missing file changes neither the statistics nor the
  // format in the settings.
  if (r.hkl_file.name.empty()) return;
  request("FILE");
  Tabrix_Settings::Settings_Record& s = Tabrix_Settings::Keyword_Writes::settings;
  // Word 1 was the file name. Plot, sign, free format and step belong to this file and go with it;
  // statistics and hkl_format are settings and hold for later files too.
  for (int i = 2; i <= p.argument_count; ++i) {
    const std::string w = p.word(i);
    if (begins(w, "PLOT")) {
      r.hkl_file.plot = true;
    } else if (begins(w, "NEG")) {
      r.hkl_file.keep_negative = false;
    } else if (begins(w, "OUT_")) {
      read_output_step(w, r.hkl_output_step);
    } else if (begins(w, "STAT")) {
      s.hkl_statistics = true;
    } else if (begins(w, "NO_STAT")) {
      s.hkl_statistics = false;
    } else if (begins(w, "FREE")) {
      r.hkl_file.free_format = true;
    } else if (begins(w, "SHELX")) {
      s.hkl_format = s.SHELX_hkl_format;
    } else if (begins(w, "FMT=")) {
      // Takes at most 32 characters after "FMT=", quotes and brackets included. All of those marks
      // are then removed and one pair of brackets is put back: "FMT='(3I4,2F8.2)'" becomes
      // "3I4,2F8.2" and is stored as "(3I4,2F8.2)". Removing the quotes first also lets a quoted
      // FREE be recognised.
      std::string f = w.substr(4, 32);
      f.erase(std::remove_if(f.begin(), f.end(), [](char c) { return c == '\'' || c == '"' || c == '(' || c == ')'; }),
              f.end());
      if (begins(f, "FREE")) {
        r.hkl_file.free_format = true;
      } else {
        s.hkl_format = std::string("(").append(vx::rt::trim(f)).append(")");
      }
    }
  }
}

// Stands for a FILE line with a fixed name, for the keyword with or without its leading "&". The
// keyword must not be empty, since front() is read at once.
void import_file_keyword(std::string_view keyword) {
  forget_reflection_file(true);
  const std::string_view k = keyword.front() == '&' ? keyword.substr(1) : keyword;
  Request_Data& r = RK::Keyword_Writes::requests;
  if (k == "FIC") {
    r.hkl_file.name = "import.cif";
    r.hkl_file.kind[1] = true;
  } else {
    // FIT is the case left over and gives import_trans.hkl. All three names are HKL files, hence
    // kind[0] below, while FIC above uses kind[1] for CIF.
    r.hkl_file.name = k == "SVZ" ? "import_shell_theta.hkl" : k == "FSD" ? "import_shell_d.hkl" : "import_trans.hkl";
    r.hkl_file.kind[0] = true;
  }
  r.hkl_file.name = existing_file(r.hkl_file.name);
  if (!r.hkl_file.name.empty()) request("FILE");
}

void fcf_file_keyword(const Parsed_Line& p) {
  Request_Data& r = RK::Keyword_Writes::requests;
  // The old name and options go first, so a refused line leaves no FCF file from an earlier one.
  r.fcf_file = Fcf_File{};
  if (p.argument_count == 0) {
    write_argument_warning("0", "FILE_FCF");
    return;
  }
  std::string name = file_item(p.word(1));
  if (!has_extension(name)) name += ".fcf";
  r.fcf_file.name = existing_file(name);
  if (r.fcf_file.name.empty()) return;
  request("FCF_FILE");
  for (int i = 2; i <= p.argument_count; ++i) {
    const std::string w = p.word(i);
    // The shortest option has four letters, so shorter words are passed over.
    if (w.size() < 4) continue;
    if (begins(w, "PLOT")) {
      r.fcf_file.plot = true;
      // PLOT_STL is a form of PLOT and sets both flags.
      if (w == "PLOT_STL") r.fcf_file.plot_stl = true;
    } else if (begins(w, "OUT_")) {
      read_output_step(w, r.hkl_output_step);
    }
  }
}

void hkl_diff_keyword(const Parsed_Line& p) {
  // Exactly two names are needed; one or three are refused alike.
  if (p.argument_count != 2) {
    write_argument_warning("0", "HKL_DIFF");
    return;
  }
  // Both files are kept only when both exist, so that a refused line leaves no half pair behind.
  std::array<std::string, 2> files;
  for (std::size_t i = 0; i < 2; ++i) {
    files[i] = existing_file(p.word(static_cast<int>(i) + 1));
    if (files[i].empty()) return;
  }
  RK::Keyword_Writes::requests.hkl_diff_files = files;
  request("HKL_DIFF");
}

void p4p_keyword(const Parsed_Line& p) {
  request("P4P");
  std::string& name = Tabrix_Settings::Keyword_Writes::switches.p4p_file_name;
  if (p.argument_count == 0) {
    name.clear();
  } else if (has_extension(p.word(1))) {
    const std::string item = file_item(p.word(1));
    // A word that starts with a comma gives an empty item, as file_item stops there; the earlier
    // name is then kept rather than blanked.
    if (!item.empty()) name = item;
  } else {
    // "ABC" becomes "ABC.P4P". The file is not looked for here, and the request made above stands
    // in any case.
    name = p.word(1) + ".P4P";
  }
}

// The kind word of SHELL and SORT; "" when it is none.
std::string shell_kind(std::string_view w) {
  // Tested by beginning, from short to long names: any word that starts with D means "d", while
  // "TH" is too short for THETA and gives "". SHELL and SORT both refuse the blank result.
  if (begins(w, "D")) return "d";
  if (begins(w, "STL")) return "stl";
  if (begins(w, "THETA")) return "theta";
  if (begins(w, "INT")) return "int";
  if (begins(w, "ISIG")) return "isig";
  return {};
}

// In a command file the SHELL lines add up, while one typed at the keyboard replaces the whole
// list by a single entry. The entry is built apart and copied in at the end, so a bad kind or
// number leaves the list as long as it was.
void shell_keyword(const Parsed_Line& p, bool keyboard) {
  Shell_List& l = RK::Keyword_Writes::requests.shell_list;
  l.range_given = false;
  l.out = false;
  if (p.argument_count == 0) {
    write_argument_warning("0", "SHELL");
    return;
  }
  // A keyboard line is exempt because it always writes entry 1 and cannot overrun the list.
  if (!keyboard && l.count >= Max_Shells) {
    framed("  ! Too many SHELL lines (max. = 100) !");
    return;
  }
  // n counts from 1: with two entries stored n is 3, and the entry goes to index 2 further down.
  const int n = keyboard ? 1 : l.count + 1;
  Shell_Entry e;
  e.kind = shell_kind(p.word(1));
  if (e.kind.empty()) {
    write_argument_warning("unknown", "SHELL");
    return;
  }
  // A range needs the kind and both limits, as in "D 0.8 5", which gives 0.8 to 5. With three or
  // more arguments, words 2 and 3 must both read as numbers or the line is refused; with two, no
  // range is read.
  if (p.argument_count >= 3) {
    float lo = 0.f, hi = 0.f;
    if (!read_real(p.word(2), lo) || !read_real(p.word(3), hi)) {
      Tabrix_Screen::write_read_error(p.argument_text);
      return;
    }
    e.minimum = lo;
    e.maximum = hi;
    l.range_given = true;
  }
  if (p.argument_count >= 2) {
    for (const std::string& w : p.argument_word) {
      if (begins(w, "PLOT")) e.plot = true;
      if (begins(w, "OUT")) l.out = true;
    }
  }
  // The entry counts once it was read without error.
  l.entry[static_cast<std::size_t>(n - 1)] = e;
  l.count = n;
  request("SHELL");
}

void preset_shells(std::string_view keyword) {
  const std::string_view k = keyword.front() == '&' ? keyword.substr(1) : keyword;
  Shell_List& l = RK::Keyword_Writes::requests.shell_list;
  // The preset becomes the only shell. SD7 is d from 0.77 to 7.0, ST25 is theta from 0.25 to 25,
  // each also accepted with a leading "&".
  l.count = 1;
  const bool d = k == "SD7";
  Shell_Entry e;
  e.kind = std::string(d ? "d" : "theta");
  e.minimum = d ? 0.77f : 0.25f;
  e.maximum = d ? 7.0f : 25.0f;
  l.entry[0] = std::move(e);
  l.range_given = true;
  request("SHELL");
}

void sort_keyword(const Parsed_Line& p, bool keyboard) {
  Sort_List& l = RK::Keyword_Writes::requests.sort_list;
  if (p.argument_count == 0) {
    write_argument_warning("0", "SORT");
    return;
  }
  if (!keyboard && l.count >= Max_Shells) {
    framed("  ! Too many SORT lines (max. = 100) !");
    return;
  }
  // Same rule as for SHELL: one typed line replaces the list, lines of a command file are appended
  // to it.
  const int n = keyboard ? 1 : l.count + 1;
  Sort_Entry e;
  for (int i = 2; i <= p.argument_count; ++i) {
    const std::string w = p.word(i);
    if (begins(w, "PLOT")) e.plot = true;
    if (begins(w, "OUT")) {
      // "OUT_5" reads 5 from position 4. Plain OUT keeps the default step of a new Sort_Entry, and
      // the size test keeps w[3] in range.
      e.out = true;
      // A step that does not read leaves the line unrecorded rather than listing with a step it was not given.
      if (w.size() > 3 && w[3] == '_' && !read_int(w.substr(4), e.out_step)) {
        Tabrix_Screen::write_read_error(w);
        return;
      }
    }
  }
  // Only the newest SORT line may plot or list. The clearing has to come before the new entry is
  // stored, or it would wipe the flags just read for it.
  for (Sort_Entry& old : l.entry) old.plot = old.out = false;
  e.kind = shell_kind(p.word(1));
  if (e.kind.empty()) {
    write_argument_warning("unknown", "SORT");
    return;
  }
  l.entry[static_cast<std::size_t>(n - 1)] = e;
  l.count = n;
  request("SORT");
}

void set_keyword(const Parsed_Line& p) {
  if (p.argument_count != 2) {
    write_argument_warning("2", "SET");
    return;
  }
  Tabrix_Settings::Settings_Record& s = Tabrix_Settings::Keyword_Writes::settings;
  const std::string w = p.word(1);
  // Points at the record of the program that the word names, so one piece of code below serves all
  // three.
  Tabrix_Settings::External_Application* program = begins(w, "BROWSER")    ? &s.browser
                                                   : begins(w, "EDITOR")   ? &s.editor
                                                   : begins(w, "PDFLATEX") ? &s.pdflatex
                                                                           : nullptr;
  if (program == nullptr) {
    write_argument_warning("unknown", "SET");
    return;
  }
  program->name = p.word(2);
  // A blank name marks the program as not defined.
  program->defined = !program->name.empty();
  // Looks at all three programs, so blanking one keeps SET requested while another still has a
  // name.
  if (!s.browser.name.empty() || !s.editor.name.empty() || !s.pdflatex.name.empty()) request("SET");
}

// Records the report twice: in the shared request data here, and through set_keyword_report in the
// record of the report module, which keeps its own flags for the whole run.
void report_keyword(const Parsed_Line& p) {
  Report_Request& r = RK::Keyword_Writes::requests.report_request;
  // Tests and records in one call: it returns true for a kind word and sets the text or LaTeX flag
  // on the way. Word 1 is therefore asked first, and word 2 only when word 1 is no kind.
  const auto form = [](Report_Request& q, std::string_view w) {
    if (begins(w, "LONG") || begins(w, "EXT")) return true;
    if (begins(w, "TXT")) {
      q.text_form = true;
      return true;
    }
    if (begins(w, "LATEX")) {
      q.latex_form = true;
      return true;
    }
    return false;
  };
  r.long_form = false;
  if (p.argument_count == 0) {
    r.archive_name = "archive.cif";
  } else if (p.argument_count == 1) {
    if (form(r, p.word(1))) {
      r.long_form = true;
      r.archive_name = "archive.cif";
    }
  } else if (p.argument_count == 2) {
    if (form(r, p.word(1))) {
      r.long_form = true;
      r.archive_name = p.word(2);
    } else if (form(r, p.word(2))) {
      r.long_form = true;
      r.archive_name = p.word(1);
    }
  }
  request("CREATE_REPORT");
  // The report's own switches: words upper-cased and cut at 64 characters, a name in its typed spelling.
  std::vector<std::string> words, typed;
  // Both lists grow in step, so the same index means the same word in each. set_keyword_report
  // picks the kind from the first and the archive name from the second.
  for (int i = 1; i <= p.argument_count; ++i) {
    words.push_back(p.word(i).substr(0, 64));
    typed.push_back(Tabrix_Line_Parser::typed_spelling(p.word(i)).substr(0, 64));
  }
  Tabrix_Report_Requests::set_keyword_report(words, typed);
}

// ---------------------------------------------------------------- help, lists, transformations, data tables

void man_keyword(const Parsed_Line& p) {
  request("MAN");
  const KV::Keyword_Table& t = KV::keyword_table;
  if (p.argument_count == 0) {
    // Without arguments the whole vocabulary is requested, in the order of the table.
    KV::set_requested_count(KV::Keyword_Count);
    for (std::size_t k = 0; k < t.name.size(); ++k) KV::set_requested_name(k, t.name[k].view());
    return;
  }
  if (p.argument_count == 1 && is_pattern(p.word(1))) {
    int count = 0;
    for (std::size_t k = 0; k < t.name.size(); ++k) {
      // count++ packs the matches from slot 0: hits at table places 3 and 7 fill slots 0 and 1.
      // The number is set after the loop and is 0 when nothing matches.
      if (name_matches(t.name[k].view(), p.word(1))) KV::set_requested_name(static_cast<std::size_t>(count++), t.name[k].view());
    }
    KV::set_requested_count(count);
    return;
  }
  // Limits the words to the number of keywords in the vocabulary, so a long line does not ask for
  // more slots than that.
  const int n = std::min(p.argument_count, KV::Keyword_Count);
  KV::set_requested_count(n);
  for (int i = 1; i <= n; ++i) KV::set_requested_name(static_cast<std::size_t>(i - 1), p.word(i));
}

// Every call settles the selection of all keys anew: all of them without arguments, those that fit
// when the first word holds a star, otherwise just the names given. Selections from an earlier
// line do not survive.
void keys_keyword(const Parsed_Line& p) {
  request("LIST_KEYS");
  const KV::Keyword_Table& t = KV::keyword_table;
  if (p.argument_count == 0) {
    for (std::size_t k = 0; k < t.keys_selected.size(); ++k) KV::set_key_selected(k, true);
    return;
  }
  if (is_pattern(p.word(1))) {
    for (std::size_t k = 0; k < t.name.size(); ++k) KV::set_key_selected(k, name_matches(t.name[k].view(), p.word(1)));
    return;
  }
  // Cleared in a pass of its own, since the loop below only ever switches keys on.
  for (std::size_t k = 0; k < t.keys_selected.size(); ++k) KV::set_key_selected(k, false);
  for (std::size_t k = 0; k < t.name.size(); ++k) {
    for (const std::string& w : p.argument_word) {
      if (t.name[k].trimmed() == vx::rt::trim(w)) KV::set_key_selected(k, true);
    }
  }
}

void list_sg_keyword(const Parsed_Line& p) {
  Space_Group_Filters& f = RK::Keyword_Writes::requests.space_group_filters;
  // Lattices and Laue classes start open and are narrowed by the words; the crystal systems work
  // the other way, closed below once there is an argument and opened one by one.
  f.lattices.fill(true);
  f.Laue_classes.fill(true);
  f.centric = f.acentric = f.enantiomorphic = f.chiral = f.polar = f.multiplicity = false;
  request("LIST_SG");
  if (p.argument_count == 0) {
    f.crystal_systems.fill(true);
    return;
  }
  f.crystal_systems.fill(false);
  const bool single = p.argument_count == 1;
  const auto in = [](const std::string& w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
  };
  // The crystal system of each Laue class 1 to 14.
  static constexpr std::array<int, 14> system_of_class = {0, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5, 6, 6};
  for (const std::string& word : p.argument_word) {
    const std::string w = vx::rt::lower(vx::rt::trim(word));
    // A property given alone has to open all crystal systems, since they were closed above and
    // nothing would pass. With other words the systems come from those: "CHIRAL" searches all
    // seven, "CHIRAL CUBIC" only the cubic one.
    const auto option = [&](bool& flag) {
      flag = true;
      if (single) f.crystal_systems.fill(true);
    };
    if (w == "all") {
      f.crystal_systems.fill(true);
    } else if (in(w, {"tri", "tric", "tricl", "tricli", "triclini", "triclinic"})) {
      f.crystal_systems[0] = true;
    } else if (in(w, {"mono", "monoc", "monocl", "monocli", "monoclini", "monoclinic"})) {
      f.crystal_systems[1] = true;
    } else if (in(w, {"ortho", "orthor", "orthorh", "orthorho", "orthorhom", "orthorhomb", "orthorhombi",
                      "orthorhombic"})) {
      f.crystal_systems[2] = true;
    } else if (in(w, {"tetra", "tetrag", "tetrago", "tetragon", "tetragona", "tetragonal", "quadra", "quadrat",
                      "quadrati", "quadratiq", "quadratiqu", "quadratique"})) {
      f.crystal_systems[3] = true;
    } else if (in(w, {"trig", "trigo", "trigon", "trigona", "trigonal"})) {
      f.crystal_systems[4] = true;
    } else if (in(w, {"hex", "hexa", "hexag", "hexago", "hexagon", "hexagona", "hexagonal"})) {
      f.crystal_systems[5] = true;
    } else if (in(w, {"cub", "cubi", "cubic"})) {
      f.crystal_systems[6] = true;
    } else if (in(w, {"centric", "centro"})) {
      option(f.centric);
      // Centric and acentric exclude each other, so the later word on the line wins.
      f.acentric = false;
    } else if (in(w, {"acentric", "non-centro"})) {
      option(f.acentric);
      f.centric = false;
    } else if (in(w, {"enantio", "enantiomorphic"})) {
      option(f.enantiomorphic);
    } else if (w == "chiral") {
      option(f.chiral);
    } else if (w == "polar") {
      option(f.polar);
    } else if (in(w, {"mult", "multip", "multipl", "multiplicity"})) {
      option(f.multiplicity);
    } else if (w.size() == 1 && std::string_view("pabcifr").find(w[0]) != std::string_view::npos) {
      // The place in "pabcifr" is the index of the filter: "c" opens lattices[3]. The others are
      // closed first, so of several letters the last one counts.
      f.lattices.fill(false);
      f.lattices[std::string_view("pabcifr").find(w[0])] = true;
    } else if (begins(w, "laue_")) {
      int n = 0;
      // Classes outside 1 to 14, or text that does not read, change nothing; the check protects
      // both arrays. "laue_12" opens class index 11 and, through system_of_class[11] = 5, the
      // hexagonal system. A second Laue word replaces the class, but the system opened by the
      // first stays open.
      if (read_int(w.substr(5), n) && n >= 1 && n <= 14) {
        f.Laue_classes.fill(false);
        f.Laue_classes[static_cast<std::size_t>(n - 1)] = true;
        f.crystal_systems[static_cast<std::size_t>(system_of_class[static_cast<std::size_t>(n - 1)])] = true;
      }
    }
  }
}

void mendel_keyword(const Parsed_Line& p) {
  Request_Data& r = RK::Keyword_Writes::requests;
  // Cleared before the check, so a refused line leaves no elements of an earlier MENDEL to be
  // shown.
  r.mendel_count = 0;
  r.mendel_plot = false;
  if (p.argument_count == 0 || p.word(1) == "PLOT") {
    write_argument_warning("0", "MENDEL");
    return;
  }
  const int n = static_cast<int>(p.argument_word.size());
  // PLOT counts as an option only in last place: "FE CO PLOT" gives n = 3, a plot and a count of
  // 2. The loop below stores that PLOT as well, in the slot after the counted ones, so
  // mendel_count is the length to go by.
  r.mendel_plot = p.word(n) == "PLOT";
  r.mendel_count = r.mendel_plot ? n - 1 : n;
  for (int i = 1; i <= n; ++i) r.mendel_elements[static_cast<std::size_t>(i - 1)] = p.word(i).substr(0, 4);
  request("MENDEL");
}

// One row of the table below: the word to type, the label stored for it and a number that is
// passed on with them. The place of the row, counted from 1, is the number of the nuclide, so
// moving rows renumbers them.
struct Nuclide {
  std::string_view word, label;
  int energies;
};
constexpr std::array<Nuclide, 14> resonant_nuclides = {{
    {"SM_NAT", "Sm_nat", 50}, {"SM_149", "Sm_149", 50}, {"EU_NAT", "Eu_nat", 60}, {"EU_151", "Eu_151", 60},
    {"GD_NAT", "Gd_nat", 66}, {"GD_155", "Gd_155", 90}, {"GD_157", "Gd_157", 100}, {"DY_164", "Dy_164", 11},
    {"ER_NAT", "Er_nat", 60}, {"ER_167", "Er_167", 60}, {"YB_NAT", "Yb_nat", 40}, {"YB_168", "Yb_168", 40},
    {"YB_174", "Yb_174", 11}, {"LU_176", "Lu_176", 50},
}};

void data_neutrons_keyword(const Parsed_Line& p) {
  Request_Data& r = RK::Keyword_Writes::requests;
  r.neutron_data_options = Neutron_Data_Options{};
  int lowest = 0;
  for (const std::string& w : p.argument_word) {
    if (w.size() >= 4 && begins(w, "PLOT")) r.neutron_data_options.plot = true;
    // PLOT_ALL also begins with PLOT, so it sets both flags.
    if (w.size() >= 8 && begins(w, "PLOT_ALL")) r.neutron_data_options.plot_all = true;
    for (std::size_t k = 0; k < resonant_nuclides.size(); ++k) {
      if (w == resonant_nuclides[k].word) {
        r.neutron_data_options.resonant_nuclide = true;
        const int number = static_cast<int>(k) + 1;
        // Of several nuclides the lowest number wins, whatever the order typed: "GD_157 SM_149"
        // gives 7 and then 2, and Sm_149 is used. 0 means that none was found yet.
        if (lowest == 0 || number < lowest) lowest = number;
      }
    }
  }
  if (lowest != 0) {
    const Nuclide& n = resonant_nuclides[static_cast<std::size_t>(lowest - 1)];
    // Set only when a nuclide was named. Otherwise the record keeps its earlier content, and the
    // resonant_nuclide option, cleared above, tells that it was not asked for.
    r.current_resonant_nuclide = {lowest, std::string(n.label), n.energies};
  }
  request("DATA_NEUTRONS");
}

}  // namespace

bool is_pattern(std::string_view word) { return word.find('*') != std::string_view::npos; }

// Takes the text before the star, or after it when the star comes first, and looks for it anywhere
// in the name: "*_SG" finds both LIST_SG and WRITE_SG. A lone "*" leaves an empty text, which
// every name contains.
bool name_matches(std::string_view name, std::string_view pattern_word) {
  const std::size_t star = pattern_word.find('*');
  const std::string_view text = star == 0 ? pattern_word.substr(1) : pattern_word.substr(0, star);
  const std::string t = vx::rt::trim(text);
  return vx::rt::trim(name).find(t) != std::string::npos;
}

// Brings the shared record and those of the six modules back to their defaults. The report options
// are left out on purpose of their own rule: they last for the whole run.
void reset_request_data() {
  RK::Keyword_Writes::requests = Request_Data{};
  Tabrix_Geometry_Requests::reset_geometry_requests();
  Tabrix_Generation_Requests::reset_generation_requests();
  Tabrix_Value_Requests::reset_value_requests();
  Tabrix_Search_Requests::reset_search_requests();
  Tabrix_Matrix_Requests::reset_matrix_requests();
  Tabrix_Output_Requests::reset_output_requests();
}

bool is_request_keyword(std::string_view name) {
  // Holds the names read in this file; those of the modules are asked for below, so a keyword
  // added to a module needs no entry here.
  static const std::set<std::string_view> names = {
      "ATOM_LIST", "WRITE_ADP", "EDIT", "FILE", "FCF_FILE", "HKL_DIFF", "P4P", "SHELL", "SORT", "SET", "SETTING",
      "CREATE_REPORT", "MAN", "MAN_HTML", "NEWS", "HEADER", "LIST_KEYS", "LIST_SG", "LIST_LAUE", "PAUSE", "PERMUT",
      "TRICLINIC", "TWIN_HEXA", "TWIN_PSEUDO_HEXA", "RHOMB_HEX", "HEX_RHOMB", "MONOCLINIC", "OBV_REV", "SHANNON",
      "MAG", "MENDEL", "DATA_NEUTRONS", "DATA_XRAYS", "DATA_ATOMIC_DENSITY", "DATA_ATOMIC_RADIUS",
      "DATA_ATOMIC_WEIGHT", "ABSORPTION", "FIC", "SVZ", "FSD", "FIT", "&FIC", "&SVZ", "&FSD", "&FIT", "SD7", "ST25", "&SD7", "&ST25"};
  return names.count(name) != 0 || Tabrix_Geometry_Requests::is_geometry_keyword(name) ||
         Tabrix_Generation_Requests::is_generation_keyword(name) || Tabrix_Value_Requests::is_value_keyword(name) ||
         Tabrix_Search_Requests::is_search_keyword(name) || Tabrix_Matrix_Requests::is_matrix_keyword(name) ||
         Tabrix_Output_Requests::is_output_keyword(name);
}

// True means that the keyword was recognised, even when its arguments were refused with a message.
// The keyboard flag matters to the geometry keywords, SHELL and SORT.
bool take_request_keyword(std::string_view name, const Parsed_Line& p, bool keyboard) {
  if (Tabrix_Geometry_Requests::take_geometry_keyword(name, p, keyboard, RK::file_from_command_line)) {
    return true;
  }
  if (Tabrix_Generation_Requests::take_generation_keyword(name, p)) return true;
  if (Tabrix_Value_Requests::take_value_keyword(name, p)) return true;
  if (Tabrix_Search_Requests::take_search_keyword(name, p)) return true;
  if (Tabrix_Matrix_Requests::take_matrix_keyword(name, p)) return true;
  if (Tabrix_Output_Requests::take_output_keyword(name, p)) return true;
  // This check guards the last branch below, which requests whatever name reaches it.
  if (!is_request_keyword(name)) return false;
  Request_Data& r = RK::Keyword_Writes::requests;
  if (name == "ATOM_LIST") {
    atom_list_keyword(p);
  } else if (name == "WRITE_ADP") {
    write_adp_keyword(p);
  } else if (name == "EDIT") {
    edit_keyword(p);
  } else if (name == "FILE") {
    file_keyword(p);
  } else if (name == "FCF_FILE") {
    fcf_file_keyword(p);
  } else if (name == "HKL_DIFF") {
    hkl_diff_keyword(p);
  } else if (name == "P4P") {
    p4p_keyword(p);
  } else if (name == "SHELL") {
    shell_keyword(p, keyboard);
  } else if (name == "SORT") {
    sort_keyword(p, keyboard);
  } else if (name == "SET") {
    set_keyword(p);
  } else if (name == "CREATE_REPORT") {
    report_keyword(p);
  } else if (name == "MAN") {
    man_keyword(p);
  } else if (name == "MAN_HTML") {
    request("MAN_HTML");
    r.MAN_HTML_browse = begins(p.word(1), "BROWSE");
  } else if (name == "NEWS") {
    // Without an argument all news are chosen; otherwise the first four characters of the word are
    // kept.
    r.news_choice = p.argument_count == 0 ? std::string("all") : text_item(p.word(1)).substr(0, 4);
  } else if (name == "LIST_KEYS") {
    keys_keyword(p);
  } else if (name == "LIST_SG") {
    list_sg_keyword(p);
  } else if (name == "MONOCLINIC") {
    request("MONOCLINIC");
    // The output is on unless the word is exactly NO_OUT, in any case, so MONOCLINIC alone
    // switches it on again.
    r.MONOCLINIC_output = !(p.word(1).size() == 6 && vx::rt::upper(p.word(1)) == "NO_OUT");
  } else if (name == "OBV_REV") {
    if (p.argument_count != 0) {
      int n = 1;
      // A choice that does not read records nothing, as a refused line does.
      if (!read_int(p.word(1), n)) {
        Tabrix_Screen::write_read_error(p.word(1));
        return true;
      }
      // 2 is the only other choice; any other number that reads, such as 0 or 7, becomes 1.
      // Without an argument the earlier choice stays.
      r.obv_rev_choice = n == 2 ? 2 : 1;
    }
    request("OBV_REV");
  } else if (name == "SHANNON") {
    r.Shannon_element = p.argument_count == 0 ? std::string() : text_item(p.word(1)).substr(0, 4);
  } else if (name == "MAG") {
    r.magnetic_ion = p.argument_count == 0 ? std::string() : text_item(p.word(1)).substr(0, 4);
  } else if (name == "MENDEL") {
    mendel_keyword(p);
  } else if (name == "DATA_NEUTRONS") {
    data_neutrons_keyword(p);
  } else if (name == "DATA_XRAYS" || name == "DATA_ATOMIC_DENSITY" || name == "DATA_ATOMIC_RADIUS" ||
             name == "DATA_ATOMIC_WEIGHT") {
    // Index into data_plot, in the order X-rays, density, radius, weight. Each table keeps its own
    // plot flag.
    const std::size_t k = name == "DATA_XRAYS" ? 0 : name == "DATA_ATOMIC_DENSITY" ? 1 : name == "DATA_ATOMIC_RADIUS" ? 2 : 3;
    r.data_plot[k] = p.argument_count != 0 && p.word(1) == "PLOT";
    // Searched for inside the name so that the forms with a leading "&" are covered too.
    request(name);
  } else if (name.find("FIC") != std::string_view::npos || name.find("SVZ") != std::string_view::npos ||
             name.find("FSD") != std::string_view::npos || name.find("FIT") != std::string_view::npos) {
    import_file_keyword(name);
  } else if (name.find("SD7") != std::string_view::npos || name.find("ST25") != std::string_view::npos) {
    preset_shells(name);
  } else {
    // SETTING, HEADER, LIST_LAUE, PAUSE, ABSORPTION and the cell transformations take no argument.
    request(name);
  }
  return true;
}

}  // namespace Tabrix_Request_Dispatch
