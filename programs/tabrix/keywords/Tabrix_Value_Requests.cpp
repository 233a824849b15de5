// Stores the value lists and system commands the value keywords give, for the run to use.
#include "keywords/Tabrix_Value_Requests.hpp"

#include <set>
#include <string>
#include <vector>

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// Completes the key type that lets this file write the store. Keyword handlers change the record
// through V, while value_count and run_system_request use the read-only view.
struct Tabrix_Value_Requests::Value_Requests_Access {
  static constexpr Value_Requests_Variables& Values = Value_Requests_Store::Values;
};

namespace {
auto& V = Tabrix_Value_Requests::Value_Requests_Access::Values;
}  // namespace

namespace Tabrix_Value_Requests {

namespace {

using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::read_real;
using Tabrix_Request_Helpers::request;

// Words first to last as reals; false after the read-error line when one does not read (nothing is stored then).
bool read_reals(const Parsed_Line& p, int first, std::vector<float>& out) {
  // Values collect in a local list so that out is replaced in one step, and only when every word
  // has been read. If first lies past the last word, out becomes empty and the result is true.
  std::vector<float> v;
  for (int i = first; i <= static_cast<int>(p.argument_word.size()); ++i) {
    float x = 0.f;
    if (!read_real(p.word(i), x)) {
      Tabrix_Screen::write_read_error(p.argument_text);
      return false;
    }
    v.push_back(x);
  }
  out = v;
  return true;
}

// Only reports the excess; the caller then shortens its own list and goes on with the values that
// fit.
void capacity_line(std::string_view keyword, std::size_t capacity) {
  write_info("");
  write_info(std::string("  ! Too many values for ").append(keyword).append(" (max. = ").append(std::to_string(capacity))
                 .append(") !"));
  write_info("");
}

// The part of the line as it was typed that the upper-cased argument text stands for, so that a command keeps
// its spelling; the argument text itself when the typed line does not hold it.
std::string typed_arguments(const Parsed_Line& p) {
  // The position is found in the upper-cased copy and applied to the typed text, so both must have
  // the same length. For a typed "syst ls Data" with the argument text "LS DATA", the match is at
  // index 5 and "ls Data" is returned.
  const std::string typed = vx::rt::adjustl(Tabrix_Line_Parser::typed_line);
  const std::string upper = vx::rt::upper(typed);
  const std::string args = vx::rt::trim(p.argument_text);
  if (args.empty()) return args;
  // The search starts after the keyword so that a short argument cannot match inside it: for "syst
  // s", a search from the start would find the first letter of the keyword.
  const std::size_t keyword_end = upper.find_first_of(" =");
  const std::size_t at = keyword_end == std::string::npos ? std::string::npos : upper.find(args, keyword_end);
  if (at == std::string::npos) return args;
  return typed.substr(at, args.size());
}

// The position of a name here is the index of its list in value_requests.values, and warning_names
// runs in the same order. Changing the order or adding a name means keeping all three in step.
constexpr std::array<std::string_view, 6> list_names = {"STL", "D_HKL", "D_STAR", "Q_HKL", "THETA", "TWO_THETA"};
constexpr std::array<std::string_view, 6> warning_names = {"STL", "D_HKL", "D_STAR", "Q_HKL", "THETA_HKL",
                                                           "2THETA_HKL"};

// Replaces the list with index k and sets its request. Every word is read before the count is
// checked, so an unreadable word beyond the capacity still refuses the line, and the earlier list
// stays. Too many readable values are cut to the first Max_Values.
void value_list_keyword(std::size_t k, const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", warning_names[k]);
    return;
  }
  std::vector<float> v;
  if (!read_reals(p, 1, v)) return;
  if (v.size() > Max_Values) {
    capacity_line(list_names[k], Max_Values);
    v.resize(Max_Values);
  }
  V.value_requests.values[k] = v;
  request(list_names[k]);
}

// Stores the command for run_system_request, which runs it later; nothing is started here.
void syst_keyword(const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", "SYST");
    return;
  }
  Value_Requests& r = V.value_requests;
  const std::string command = vx::rt::trim(typed_arguments(p));
  if (command.empty()) return;
  r.system_command = command;
  // SYST and the directory keyword share one request, and run_system_request looks at dir_listing
  // first. Without this reset, an earlier directory listing would run in place of the new command.
  r.dir_listing = false;
  r.dir_argument.clear();
  request("SYST");
}

// Clears the earlier kind and request before any check, so a refused line also cancels the
// previous THERM. The earlier ADP_values stay stored until a line is accepted.
void therm_keyword(std::string_view name, const Parsed_Line& p) {
  Value_Requests& r = V.value_requests;
  r.ADP_kind = ADP_Kind{};
  drop("THERM");
  // The kind is kept only with its values, so that a line refused records nothing.
  ADP_Kind k;
  // The SHELXL spellings reach here as THERM_SHELX.
  k.SHELX_convention = name == "THERM_SHELX";
  // The first word names the kind, so two arguments mean the kind and one value.
  if (p.argument_count < 2) {
    write_argument_warning("at least 2", "THERM");
    return;
  }
  const std::string w = p.word(1);
  if (begins(w, "BISO") || begins(w, "B_ISO")) {
    k.B_iso = true;
  } else if (begins(w, "UISO") || begins(w, "U_ISO")) {
    k.U_iso = true;
  } else if (begins(w, "U_IJ") || begins(w, "UIJ")) {
    k.U_ij = k.anisotropic = true;
  } else if (begins(w, "B_IJ") || begins(w, "BIJ")) {
    k.B_ij = k.anisotropic = true;
  } else if (begins(w, "BETA_IJ") || begins(w, "BETAIJ") || begins(w, "BETA")) {
    k.beta_ij = k.anisotropic = true;
  }
  // The three tensor kinds need a known cell and at least six values after the kind word, that is,
  // seven arguments in all. The isotropic kinds skip both checks.
  if (k.anisotropic) {
    if (!Tabrix_Unit_Cell::cell_record.cell_known) {
      write_info("");
      write_info("  Cell parameters have to be known for anisotropic ADP calculations");
      write_info("");
      return;
    }
    if (p.argument_count - 1 < 6) {
      write_argument_warning("6", "THERM");
      return;
    }
  }
  std::vector<float> v;
  // Reading starts at word 2 because word 1 is the kind. The kind, the values and the request are
  // then recorded together.
  if (!read_reals(p, 2, v)) return;
  r.ADP_kind = k;
  r.ADP_values = v;
  request("THERM");
}

// Works like the value lists: a word that does not read refuses the line and keeps the earlier
// values, and an excess is reported and cut off.
void transmission_keyword(const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", "TRANSMISSION");
    return;
  }
  std::vector<float> v;
  if (!read_reals(p, 1, v)) return;
  if (v.size() > Max_Values) {
    capacity_line("TRANSMISSION", Max_Values);
    v.resize(Max_Values);
  }
  V.value_requests.transmission_values = v;
  request("TRANSMISSION");
}

// Lets one keyword switch off an output that an earlier keyword asked for.
void set_request(std::string_view name, bool on) {
  if (on) {
    request(name);
  } else {
    drop(name);
  }
}

// The four keywords share three requests and SG_INFO_full, so the result depends on the order of
// the lines. SG_EXTI and SG_SUB both switch SG_INFO off, but SG_EXTI leaves an earlier SG_SUB
// request standing, and SG_SUB leaves an earlier SG_EXTI. The final branch is SG_SUB, the only
// name left once is_value_keyword has passed it.
void space_group_output(std::string_view name, const Parsed_Line& p) {
  Value_Requests& r = V.value_requests;
  if (name == "SG_ALL") {
    set_request("SG_INFO", true);
    r.SG_INFO_full = true;
    set_request("SG_EXTI", true);
    set_request("SG_SUB", true);
  } else if (name == "SG_INFO") {
    set_request("SG_INFO", true);
    bool all = false;
    // ALL may stand at any position among the arguments.
    for (const std::string& w : p.argument_word) all = all || (w.size() >= 3 && begins(w, "ALL"));
    r.SG_INFO_full = all;
    // SG_INFO without ALL also cancels an SG_EXTI request made by an earlier line.
    set_request("SG_EXTI", all);
    set_request("SG_SUB", false);
  } else if (name == "SG_EXTI") {
    set_request("SG_INFO", false);
    set_request("SG_EXTI", true);
  } else {
    set_request("SG_INFO", false);
    r.SG_INFO_full = false;
    set_request("SG_SUB", true);
  }
}

// Both form flags are cleared first, and the first word that matches decides, so SHELX_form and
// one_line_form are never set together. With no matching word, both stay false.
void write_sym_op_keyword(const Parsed_Line& p) {
  Value_Requests& r = V.value_requests;
  request("WRITE_SYM_OP");
  r.SHELX_form = r.one_line_form = false;
  for (const std::string& w : p.argument_word) {
    if (begins(w, "SHELX")) {
      r.SHELX_form = true;
      return;
    }
    if (begins(w, "ONE_LINE")) {
      r.one_line_form = true;
      return;
    }
  }
}

// Chooses between all atoms and a list of labels. No argument, a first word starting with ALL, or
// a single PCR, PCR_MAG or MAG selects all atoms and returns before the label list is touched.
void site_info_keyword(const Parsed_Line& p) {
  Value_Requests& r = V.value_requests;
  request("SITE_INFO");
  r.site_PCR = r.site_PCR_MAG = false;
  for (const std::string& w : p.argument_word) {
    if (w == "PCR") r.site_PCR = true;
    if (w == "MAG" || w == "PCR_MAG") r.site_PCR_MAG = true;
    if (begins(w, "ALL")) r.site_all_atoms = true;
  }
  if (p.argument_count == 0 || begins(p.word(1), "ALL")) {
    r.site_all_atoms = true;
    return;
  }
  if (p.argument_count == 1) {
    const std::string w = p.word(1);
    if (w == "PCR") {
      r.site_PCR = true;
      r.site_PCR_MAG = false;
      r.site_all_atoms = true;
      return;
    }
    if (w == "PCR_MAG" || w == "MAG") {
      r.site_PCR_MAG = true;
      r.site_PCR = false;
      r.site_all_atoms = true;
      return;
    }
  }
  r.site_all_atoms = false;
  // The labels of this line replace those of an earlier one; they are not added to them.
  r.site_info_labels.clear();
  for (const std::string& w : p.argument_word) {
    // The test comes before the insertion, so exactly Max_Site_Labels labels are kept, and the
    // message appears once because the loop stops there.
    if (r.site_info_labels.size() == Max_Site_Labels) {
      capacity_line("SITE_INFO", Max_Site_Labels);
      break;
    }
    // A label ends at the first comma or slash and then keeps at most 6 characters, so "C1,O2" is
    // stored as "C1".
    const std::string item = w.substr(0, w.find_first_of(",/"));
    r.site_info_labels.push_back(vx::rt::trim(item).substr(0, 6));
  }
}

// Takes up to three numbers; those not given are zero, so "SHIFT_2TH 0.1" stores 0.1, 0 and 0.
// Words after the third are not read, and an unreadable one leaves the stored shift unchanged. No
// request is set: the values are stored and echoed at once.
void shift_2th_keyword(const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", "SHIFT_2TH");
    return;
  }
  std::array<float, 3> v{};
  for (int i = 1; i <= std::min(3, p.argument_count); ++i) {
    if (!read_real(p.word(i), v[static_cast<std::size_t>(i - 1)])) {
      Tabrix_Screen::write_read_error("SHIFT_2TH");
      return;
    }
  }
  V.value_requests.shift_2theta = v;
  write_info("");
  write_info(std::string("  > Shift 2theta (deg):").append(vx::rt::sformat("(f10.5)", v[0])));
  write_info(std::string("     . cosTheta shift :").append(vx::rt::sformat("(f10.5)", v[1])));
  write_info(std::string("     . sinTheta shift :").append(vx::rt::sformat("(f10.5)", v[2])));
}

void list_folder_of(const std::string& argument) {
  std::string folder = ".", pattern = "*";
  if (!argument.empty()) {
    if (vx::rt::directory_exists(argument)) {
      folder = argument;
    } else {
      const std::size_t cut = argument.find_last_of("/\\");
      if (cut == std::string::npos) {
        pattern = argument;
      } else {
        // With the separator at index 0 the folder is the separator itself; cutting before it
        // would leave an empty folder name.
        folder = cut == 0 ? argument.substr(0, 1) : argument.substr(0, cut);
        pattern = argument.substr(cut + 1);
      }
    }
  }
  write_info("");
  for (const std::string& name : vx::rt::list_folder(folder, pattern, true)) write_info(std::string("  ").append(name));
  write_info("");
}

}  // namespace

// Puts this record back to its defaults; requests already set through request are not dropped
// here.
void reset_value_requests() { V.value_requests = Value_Requests{}; }

// take_value_keyword asks this first, so a keyword added to its branches must also be added to
// this set or it will never be reached.
bool is_value_keyword(std::string_view name) {
  static const std::set<std::string_view> names = {
      "STL", "D_HKL", "D_STAR", "Q_HKL", "THETA", "TWO_THETA", "SYST", "THERM", "THERM_SHELX", "TRANSMISSION",
      "SG_ALL", "SG_INFO", "SG_EXTI", "SG_SUB", "WRITE_SYM_OP", "APPLY_OP", "STAR_K", "SITE_INFO", "SHIFT_2TH"};
  return names.count(name) != 0;
}

// True means that the keyword belongs here, not that its line was accepted: a handler that warns
// and stores nothing still gives true.
bool take_value_keyword(std::string_view name, const Parsed_Line& p) {
  if (!is_value_keyword(name)) return false;
  for (std::size_t k = 0; k < list_names.size(); ++k) {
    if (name == list_names[k]) {
      value_list_keyword(k, p);
      return true;
    }
  }
  if (name == "SYST") {
    syst_keyword(p);
  } else if (name == "THERM" || name == "THERM_SHELX") {
    therm_keyword(name, p);
  } else if (name == "TRANSMISSION") {
    transmission_keyword(p);
  } else if (begins(name, "SG_")) {
    space_group_output(name, p);
  } else if (name == "WRITE_SYM_OP") {
    write_sym_op_keyword(p);
  } else if (name == "APPLY_OP") {
    request("APPLY_OP");
  } else if (name == "SITE_INFO") {
    site_info_keyword(p);
  } else if (name == "SHIFT_2TH") {
    shift_2th_keyword(p);
  }
  // STAR_K: the prompt acts on the keyword itself.
  return true;
}

// Accepts an empty argument, which lists the current folder. The argument is taken as typed
// because folder names may depend on case. system_command is filled in as well, but with
// dir_listing set the run lists the folder itself and does not start that command.
void dir_keyword(const Parsed_Line& p) {
  Value_Requests& r = V.value_requests;
  r.dir_argument = vx::rt::trim(typed_arguments(p));
  r.system_command = r.dir_argument.empty() ? std::string("dir") : std::string("dir ").append(r.dir_argument);
  r.dir_listing = true;
  request("SYST");
}

// Returns -1 for a name that is not one of the six lists, which keeps it apart from 0, a list that
// is empty.
int value_count(std::string_view name) {
  for (std::size_t k = 0; k < list_names.size(); ++k) {
    if (name == list_names[k]) return static_cast<int>(value_requests.values[k].size());
  }
  return -1;
}

void run_system_request() {
  const Value_Requests& r = value_requests;
  if (r.dir_listing) {
    list_folder_of(r.dir_argument);
    return;
  }
  if (r.system_command.empty()) return;
  // A negative status is reported as a failure to start and a positive one as the command's end
  // status; zero prints nothing.
  const int status = vx::rt::system(r.system_command);
  if (status < 0) {
    write_info("");
    write_info(std::string("  ! The command could not be started: ").append(r.system_command));
    write_info("");
  } else if (status != 0) {
    write_info(std::string("  > The command ended with status ").append(std::to_string(status)));
  }
}

}  // namespace Tabrix_Value_Requests
