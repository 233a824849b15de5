// libFuzzer target: the calculator's keyword-line reader on lines held in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "app/keywords/Tabrix_Interactive.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Symmetry_Operators.hpp"

namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace KV = Tabrix_Keyword_Vocabulary;

// Each line of the input, a line per line feed, goes through the comment cut, the end words, the shortcuts and the
// keyword; a crystal-data keyword then takes its arguments (SFAC takes the next line as its UNIT values) and a
// request keyword stores its own. Nothing is calculated and nothing is read from the keyboard.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vx::rt::open(6, "/dev/null", {.status = "old", .action = "write"});
    return true;
  }();
  (void)quiet;
  Tabrix_Start_Values::set_global_defaults();
  Tabrix_Test_Access::settings.shortcut_count = 1;
  Tabrix_Test_Access::settings.shortcut_name[0] = "C";
  Tabrix_Test_Access::settings.shortcut_text[0] = "CELL 5 6 7";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A settings text on its way into a CIF, and a name asked for by MAN.
    Tabrix_CIF_Output::verif_CIF_character(lines[i]);
    Tabrix_Keyword_Help::help_topic(lines[i]);
    std::string line;
    if (Tabrix_Interactive::filter_line(lines[i], line) != Tabrix_Interactive::Line_Action::Keyword) continue;
    Tabrix_Interactive::apply_shortcuts(line);
    bool readable = true;
    const std::string keyword = KV::line_keyword(line, nullptr, &readable);
    if (!readable) continue;
    const int number = KV::keyword_number(keyword);
    KV::outside_word(keyword);
    Tabrix_Screen::count_words(line);
    const std::vector<std::string> words = Tabrix_Crystal_Data_Keywords::argument_words(line);
    if (number == 0) continue;
    const std::string_view name = KV::keyword_entries()[static_cast<std::size_t>(number - 1)].name;
    if (name == "CELL") Tabrix_Cell_Keyword_Files::cell_keyword(words);
    if (name == "TITL") Tabrix_Crystal_Data_Keywords::title_keyword(line);
    if (name == "SIZE") Tabrix_Crystal_Data_Keywords::size_keyword(words);
    if (name == "ZUNIT") Tabrix_Crystal_Data_Keywords::zunit_keyword(words);
    if (name == "WAVE") Tabrix_Crystal_Data_Keywords::wave_keyword(words);
    if (name == "BEAM") Tabrix_Crystal_Data_Keywords::beam_keyword(words);
    if (name == "SG") Tabrix_Crystal_Data_Keywords::space_group_keyword(line);
    if (name == "SFAC") {
      const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
      Tabrix_Crystal_Data_Keywords::sfac_keyword(line, words, [&next] { return next; });
    }
    if (name == "CONT") Tabrix_Crystal_Data_Keywords::cont_keyword(line, words);
    if (name == "CHEM") Tabrix_Crystal_Data_Keywords::chem_keyword(line);
    if (name == "ATOM") Tabrix_Crystal_Data_Keywords::atom_keyword(line, words);
    if (name == "HKL") Tabrix_Crystal_Data_Keywords::hkl_keyword(words, false, (i & 1) != 0);
    if (name == "SF_HKL") Tabrix_Crystal_Data_Keywords::hkl_keyword(words, true, (i & 1) != 0);
    if (name == "QVEC") Tabrix_Crystal_Data_Keywords::qvec_keyword(line, words);
    if (name == "SUPERCELL") Tabrix_Crystal_Data_Keywords::supercell_keyword(words);
    if (name == "SYMM" && Tabrix_Crystal_Data_Keywords::symm_keyword(line)) {
      // The operator as the symmetry keywords read it: its texts into a matrix and the canonical texts back.
      CD::Symmetry_Operator& op = CD::crystal_data.symmetry_operators.back();
      Tabrix_Symmetry_Operators::Components texts = op.text;
      if (op.as_text) (void)Tabrix_Symmetry_Operators::decode_op_components(texts, op.rotation, op.translation);
      (void)Tabrix_Symmetry_Operators::get_symm_op_string(op.rotation, op.translation);
    }
    // The request keywords store their arguments; PAUSE and the listings wait for nothing here.
    Tabrix_Request_Dispatch::take_request_keyword(name, Tabrix_Line_Parser::cut_line(line), (i & 1) != 0);
  }
  return 0;
}
