// Stores the output and reader requests until the run writes or reads the files they name.
#include "keywords/Tabrix_Output_Requests.hpp"

#include <set>
#include <string>

#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Keyword_Writes {
// Turns the output, reader and anode keywords into stored state that later steps act on; no named
// file is read or written here. take_output_keyword is the entry: it refuses names outside its own
// set, then checks the condition of the keyword or hands its words to a helper. A helper stores
// names and flags first and calls request last, so a line refused halfway leaves no new request.
// Besides this module's own record, the code writes the PYMOL switch and the anode table of the
// settings, and the space group filters that LIST_SG also uses.
static auto& crystal_data = Keyword_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Keyword_Writes
namespace Tabrix_Request_Keywords::Keyword_Writes {
// Needed for WRITE_SG alone, which opens the crystal system filter kept in the shared request
// data.
static auto& requests = Request_Keywords_Access::values().requests;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& switches = Keyword_Access::switches();
static auto& X_anode_table = Keyword_Access::X_anode_table();
}  // namespace Tabrix_Settings::Keyword_Writes

struct Tabrix_Output_Requests::Output_Requests_Access {
  static constexpr Output_Requests_Variables& Values = Output_Requests_Store::Values;
};

namespace {
// A reference to the one stored record, not a copy: what is assigned through V shows at once in
// the read-only view output_requests that the header offers.
auto& V = Tabrix_Output_Requests::Output_Requests_Access::Values;
}  // namespace

namespace Tabrix_Output_Requests {

namespace {

using Tabrix_Crystal_Data_Keywords::write_argument_warning;
using Tabrix_Line_Parser::Parsed_Line;
using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::begins;
using Tabrix_Request_Helpers::drop;
using Tabrix_Request_Helpers::existing_file;
using Tabrix_Request_Helpers::framed;
using Tabrix_Request_Helpers::request;

// The address is looked for in a fixed order: the two built-in words, then the WEB table of the
// settings, then the word itself as an address. A built-in word therefore wins over a table entry
// of the same name.
void web_keyword(const Parsed_Line& p) {
  if (p.argument_count == 0) {
    write_argument_warning("0", "WEB");
    return;
  }
  Output_Requests& r = V.output_requests;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const std::string w = vx::rt::trim(p.word(1));
  r.web_address.clear();
  if (begins(w, "TAMSEL")) {
    r.web_address = Centre_Web_Address;
  } else if (w == "TABRIX") {
    r.web_address = Program_Web_Address;
  } else {
    // The search ends at the first match with an address that is not blank; a matching entry with
    // a blank address is passed over. Only the table name is upper-cased here, so the word has to
    // be in upper case already to match.
    for (int k = 0; k < s.WEB_count && r.web_address.empty(); ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (vx::rt::upper(vx::rt::trim(s.WEB_name[i])) == w) r.web_address = vx::rt::trim(s.WEB_address[i]);
    }
  }
  // An address typed as such keeps its spelling; it reaches the browser as one argument.
  if (r.web_address.empty()) r.web_address = Tabrix_Line_Parser::typed_spelling(w);
  request("WEB");
}

// When the condition does not hold, only the message is shown: nothing is requested, and an
// earlier request of the same name is not withdrawn either.
void conditional_output(std::string_view name, bool known, std::string_view message) {
  if (!known) {
    framed(message);
    return;
  }
  request(name);
}

// Builds the name of the CIF file for PYMOL from the last dot of the input name. With
// underscore_extension, "A.CEL" becomes "A_CEL_pml.CIF", which keeps the source type visible;
// without it, "A.CIF" becomes "A_pml.CIF". A name with no dot just gains "_pml.CIF".
std::string pymol_name(const std::string& name, bool underscore_extension) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_pml.CIF";
  const std::string stem = name.substr(0, dot), ext = vx::rt::trim(name.substr(dot + 1));
  return underscore_extension ? stem + "_" + ext + "_pml.CIF" : stem + "_pml." + ext;
}

bool any_prefix(const Parsed_Line& p, std::string_view prefix) {
  for (const std::string& w : p.argument_word) {
    if (begins(w, prefix)) return true;
  }
  return false;
}

// The name of a reader: word 1 when it holds the mark, else word 1 with the extension; blank when missing.
std::string reader_name(const Parsed_Line& p, std::string_view mark, std::string_view extension,
                        std::string_view fallback) {
  // The mark decides what counts as a complete name. With the mark ".", "A.B" is kept as it is;
  // with ".PCR" it becomes "A.B.PCR". An empty mark never adds an extension. The fallback applies
  // only when no argument was given, not when the named file is missing.
  const std::string w = vx::rt::trim(p.word(1));
  std::string upper;
  if (p.argument_count == 0) {
    upper = fallback;
  } else if (mark.empty() || w.find(mark) != std::string::npos) {
    upper = w;
  } else {
    upper = w + std::string(extension);
  }
  return existing_file(upper);
}

// Each branch finds its file, stores the name and returns early when that name is blank, so
// request at the end is reached only with a file to read.
void reader_keyword(std::string_view name, const Parsed_Line& p) {
  Output_Requests& r = V.output_requests;
  bool& pymol = Tabrix_Settings::Keyword_Writes::switches.create_CIF_PYMOL;
  // The old request is withdrawn before any check, so that a refused line cannot leave the run
  // reading the file of an earlier one.
  drop(name);
  // READ_FACES and READ_TIDY_OUT are left out because they have default files, absorb.ins and
  // stidy.out.
  const bool needs_word = name == "READ_CEL" || name == "READ_CIF" || name == "READ_INS" || name == "READ_PCR";
  if (needs_word && p.argument_count == 0) {
    write_argument_warning("0", name);
    return;
  }
  if (name == "READ_CEL") {
    r.CEL_input_name = reader_name(p, ".", ".CEL", "");
    if (r.CEL_input_name.empty()) return;
    // Assigned rather than only set, so a later READ_CEL without the word PYMOL switches the PYMOL
    // file off again.
    pymol = p.argument_count >= 2 && any_prefix(p, "PYMOL");
    if (p.argument_count >= 2) r.PYMOL_CIF_name = pymol_name(r.CEL_input_name, true);
  } else if (name == "READ_CIF") {
    r.CIF_input_name = reader_name(p, ".", ".CIF", "");
    if (r.CIF_input_name.empty()) return;
    pymol = p.argument_count >= 2 && any_prefix(p, "PYMOL");
    if (p.argument_count >= 2) r.PYMOL_CIF_name = pymol_name(r.CIF_input_name, false);
  } else if (name == "READ_FACES") {
    r.FACES_input_name = reader_name(p, ".", ".INS", "absorb.ins");
    if (r.FACES_input_name.empty()) return;
  } else if (name == "READ_INS") {
    const std::string found = reader_name(p, ".", ".INS", "");
    // Both options are cleared and read again before the file is checked, so they follow the
    // latest READ_INS line even when its file is not found.
    pymol = false;
    r.Q_peaks = false;
    if (p.argument_count >= 2) {
      for (const std::string& w : p.argument_word) {
        if (w == "PYMOL") pymol = true;
        if (w == "Q_PEAKS") r.Q_peaks = true;
      }
    }
    r.INS_input_name = found;
    if (found.empty()) return;
    if (p.argument_count >= 2) r.PYMOL_CIF_name = pymol_name(found, true);
    // The cell is known only once the reader has taken it from the file.
  } else if (name == "READ_PCR") {
    r.PCR_input_name = reader_name(p, ".PCR", ".PCR", "");
    if (r.PCR_input_name.empty()) return;
  } else {
    r.TIDY_out_input_name = reader_name(p, "", "", "stidy.out");
    if (r.TIDY_out_input_name.empty()) return;
  }
  request(name);
}

// Without arguments every anode is listed. Otherwise each row is decided anew, so the choice of an
// earlier X_WAVE does not add up with this one.
void x_wave_keyword(const Parsed_Line& p) {
  request("X_WAVE");
  for (Tabrix_Settings::Anode_Row& row : Tabrix_Settings::Keyword_Writes::X_anode_table) {
    if (p.argument_count == 0) {
      row.listed = true;
      continue;
    }
    const std::string symbol = vx::rt::upper(vx::rt::trim(row.symbol));
    row.listed = false;
    // The word has to begin with the symbol, not equal it: "CU_KA" lists the row whose symbol is
    // Cu. A blank symbol must be excluded, since it would be the beginning of every word.
    for (const std::string& w : p.argument_word) row.listed = row.listed || (!symbol.empty() && begins(w, symbol));
  }
}

}  // namespace

// Stores the name as given, without looking for the file and without making a request; any other
// request name changes nothing. The parameter request hides the helper of that name inside this
// function.
void set_input_file_name(std::string_view request, std::string_view name) {
  if (request == "READ_CIF") V.output_requests.CIF_input_name = name;
  if (request == "READ_INS") V.output_requests.INS_input_name = name;
  if (request == "READ_PCR") V.output_requests.PCR_input_name = name;
}

// Puts back the defaults of this record only. The PYMOL switch and the listed anodes live in the
// settings and keep their values.
void reset_output_requests() { V.output_requests = Output_Requests{}; }

bool is_output_keyword(std::string_view name) {
  static const std::set<std::string_view> names = {
      "UPDATE", "WEB", "WRITE_CHEM", "WRITE_QVEC", "WRITE_SUPERCELL", "WRITE_SG", "WRITE_WAVE", "WRITE_ZUNIT",
      "NIGGLI", "WRITE_DEVICE", "WRITE_BEAM", "REF_KCCD", "REF_APEX", "REF_D8V_CU", "REF_D8V_MO", "REF_X2S",
      "REF_EVAL", "REF_DENZO", "REF_SADABS", "REF_SUPERNOVA", "REF_XCALIBUR", "REF_ABS_CRYSALIS", "READ_NREPORT",
      "READ_CEL", "READ_CIF", "READ_FACES", "READ_INS", "READ_PCR", "READ_TIDY_OUT", "X_WAVE"};
  return names.count(name) != 0;
}

// The result says whether the keyword belongs here, not whether it was accepted: a line refused
// for its arguments or an unmet condition still returns true.
bool take_output_keyword(std::string_view name, const Parsed_Line& p) {
  if (!is_output_keyword(name)) return false;
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Keyword_Writes::crystal_data;
  if (name == "WEB") {
    web_keyword(p);
  } else if (name == "WRITE_CHEM") {
    const std::string f = vx::rt::trim(d.molecule_formula);
    if (f.empty() || f == "?") framed("  Chemical formula not known !");
  } else if (name == "WRITE_QVEC") {
    conditional_output(name, d.QVEC_defined, "  QVEC has to be known for WRITE_QVEC keyword");
  } else if (name == "WRITE_SUPERCELL") {
    conditional_output(name, d.SUPERCELL_defined, "  SUPERCELL has to be known for WRITE_SUPERCELL keyword");
  } else if (name == "WRITE_SG") {
    // WRITE_SG shares its filters with LIST_SG, which may have closed some crystal systems; they
    // are all opened again, but only when a space group is known.
    if (d.space_group_defined) Tabrix_Request_Keywords::Keyword_Writes::requests.space_group_filters.crystal_systems.fill(true);
    conditional_output(name, d.space_group_defined, "  SPGR keyword is mandatory for WRITE_SG keyword");
  } else if (name == "WRITE_WAVE") {
    conditional_output(name, d.wavelength_defined, "  Wave has to be known for WRITE_WAVE keyword");
  } else if (name == "WRITE_ZUNIT") {
    conditional_output(name, d.Z_defined, "  ZUNIT has to be known for WRITE_ZUNIT keyword");
  } else if (name == "NIGGLI") {
    conditional_output(name, Tabrix_Unit_Cell::cell_record.cell_known, " CELL paramters has to be known");
  } else if (name == "READ_NREPORT") {
    // Has to be tested before the general READ_ branch, because reader_keyword takes any name it
    // does not list for READ_TIDY_OUT.
    request(name);
    V.output_requests.NREPORT_browse = p.argument_count != 0 && begins(p.word(1), "BROWSE");
  } else if (begins(name, "READ_")) {
    reader_keyword(name, p);
  } else if (name == "X_WAVE") {
    x_wave_keyword(p);
  } else if (name != "REF_SUPERNOVA" && name != "REF_XCALIBUR" && name != "REF_ABS_CRYSALIS") {
    request(name);  // UPDATE, WRITE_DEVICE, WRITE_BEAM and the references take no argument
  }
  return true;
}

}  // namespace Tabrix_Output_Requests
