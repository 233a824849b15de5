// Decides how a keyword file is read from its name and extension, so users need not say it.
#include "app/keywords/Tabrix_Keyword_Files.hpp"

#include <algorithm>
#include <sstream>
#include <string>

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Interactive.hpp"
#include "app/keywords/Tabrix_Structure_Inputs.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Request_Keywords::Keyword_Writes {
static auto& file_from_command_line = Request_Keywords_Access::values().file_from_command_line;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes

namespace Tabrix_Keyword_Files {

namespace {

using Tabrix_Screen::write_info;

// The answer at the prompt, as typed (left-adjusted, cut at 256), or "" when nothing is to be read; the
// program stops here for QUIT, EXIT and KEY.
std::string ask_file_name() {
  for (;;) {
    write_info("");
    constexpr std::string_view prompt = " >> Enter input file (.QVL): ";
    write_info(prompt, static_cast<int>(prompt.size()));
    std::string typed = Tabrix_Screen::read_keyboard_line();
    typed = vx::rt::trim(vx::rt::adjustl(typed));
    const std::string word = vx::rt::upper(typed);
    if (word.substr(0, 4) == "HELP" || word.substr(0, 3) == "MAN") {
      // The words after the first four characters name the keywords; none keeps the names asked for before.
      const std::string rest = word.size() > 4 ? word.substr(4) : std::string();
      const int n = std::min(Tabrix_Screen::count_words(rest), Tabrix_Keyword_Vocabulary::Keyword_Count);
      const Tabrix_Keyword_Vocabulary::Keyword_Table& t = Tabrix_Keyword_Vocabulary::keyword_table;
      if (n > 0) {
        std::istringstream words(rest);
        std::string w;
        for (int i = 0; i < n && words >> w; ++i) {
          Tabrix_Keyword_Vocabulary::set_requested_name(static_cast<std::size_t>(i), w.substr(0, 19));
        }
        Tabrix_Keyword_Vocabulary::set_requested_count(n);
      }
      if (t.requested_count == Tabrix_Keyword_Vocabulary::Keyword_Count) Tabrix_Keyword_Help::write_about();
      Tabrix_Keyword_Help::write_keywords_help();
      return {};
    }
    if (word.substr(0, 3) == "KEY") Tabrix_Command_Line_Help::write_keys_file();
    if (word.substr(0, 4) == "QUIT" || word.substr(0, 4) == "EXIT") Tabrix_Screen::end_program(0);
    if (typed.empty()) return {};
    if (typed.find('.') == std::string::npos) typed += ".qvl";
    const std::string found = Tabrix_File_Names::resolve_file_name(typed);
    if (!found.empty()) return found;
    Tabrix_Screen::test_file_exist(typed, "out");  // says that it does not exist
  }
}

}  // namespace

Input_Kind input_kind(std::string_view name) {
  const std::string part = vx::rt::lower(Tabrix_File_Names::file_part(vx::rt::trim(name)));
  const std::size_t point = part.find('.');
  if (point == std::string::npos) return Input_Kind::Keyword_File;
  const std::string kind = part.substr(point + 1, 3);
  if (kind == "ins" || kind == "res") return Input_Kind::Ins_Res;
  if (kind == "pcr") return Input_Kind::Pcr;
  if (kind == "qvl") return Input_Kind::Qvl;
  if (kind == "cif") return Input_Kind::Cif;
  return Input_Kind::Keyword_File;
}

bool read_keywords_from_file(std::string_view file_name) {
  Tabrix_Debug::trace_routine("read_keywords_from_file");
  Tabrix_Request_Keywords::Keyword_Writes::file_from_command_line = vx::rt::len_trim(file_name) != 0;
  const std::string name = Tabrix_Request_Keywords::file_from_command_line ? vx::rt::trim(file_name) : ask_file_name();
  if (name.empty()) return false;
  write_info("");
  write_info(std::string("  Input TABRIX file: ").append(vx::rt::lower(name)));
  write_info("");
  const Input_Kind kind = input_kind(name);
  // The archive check comes before the CIF is read, as the archive files belong to the run whatever it reads.
  if (kind == Input_Kind::Cif) Tabrix_Structure_Inputs::check_CIF_input(vx::rt::lower(name));
  if (kind == Input_Kind::Cif) {
    // The file named on the command line was the run: a file not read ends it as refused.
    if (!Tabrix_Structure_Inputs::CIF_input_file(name) && Tabrix_Request_Keywords::file_from_command_line)
      Tabrix_Screen::refuse_path();
    // From the start menu the batch run follows; from the command line the run ends here.
    return !Tabrix_Request_Keywords::file_from_command_line;
  }
  if (kind == Input_Kind::Ins_Res || kind == Input_Kind::Pcr) {
    const std::string part = vx::rt::lower(Tabrix_File_Names::file_part(name));
    const std::string extension = part.substr(part.find('.') + 1, 3);
    const bool read = kind == Input_Kind::Pcr ? Tabrix_Structure_Inputs::PCR_input_file(name)
                                              : Tabrix_Structure_Inputs::SHELX_input_file(name, extension);
    if (!read && Tabrix_Request_Keywords::file_from_command_line) Tabrix_Screen::refuse_path();
    return !Tabrix_Request_Keywords::file_from_command_line;
  }
  const int unit = vx::rt::free_unit();
  if (unit < 0 || vx::rt::open(unit, name, {.status = "old", .action = "read"}).error()) {
    write_info("");
    write_info(std::string(" => The keyword file ").append(name).append(" cannot be read."));
    write_info("");
    Tabrix_Screen::refuse_path();
    return false;
  }
  if (kind == Input_Kind::Qvl && Tabrix_Request_Keywords::file_from_command_line) {
    Tabrix_Interactive::interactive_mode("file", unit);
    vx::rt::close(unit);
    return false;
  }
  // After a read error the end-of-input check is skipped.
  if (Tabrix_Batch::read_qvl_input_file(unit)) Tabrix_Request_Keywords::read_input_file_keywords();
  return true;
}

}  // namespace Tabrix_Keyword_Files
