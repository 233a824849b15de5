// Sets moiety formulas as readers of the report expect them, with counts lowered as subscripts.
#include "help/Tabrix_Moiety_Text.hpp"

#include <vector>

#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"

namespace Tabrix_Moiety_Text {

namespace {

// The texts put before a count, after it and between two words of the formula. The views point at
// string literals from markup_of, so a Markup may be kept and copied freely.
struct Markup {
  std::string_view open, close, separator;
};

// An empty separator joins the words without a gap: C10 H16 becomes C~10~H~16~ for CIF. An unknown
// kind gets three empty strings, so the loop below needs no case of its own for plain text.
Markup markup_of(std::string_view kind) {
  if (kind == "HTML") return {"<sub>", "</sub>", "&nbsp;"};
  if (kind == "CIF") return {"~", "~", ""};
  if (kind == "LATEX") return {"_{", "}", "~"};
  if (kind == "LATEX_alltt") return {"\\sb{", "}", ""};
  return {"", "", ""};
}

void warn(std::string_view what, std::string_view formula) {
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(std::string("  !! Moiety formula ").append(what).append(": ").append(vx::rt::trim(formula)));
  Tabrix_Screen::write_info("");
}

}  // namespace

std::string transf_moiety_string(std::string_view kind, std::string_view formula) {
  // The level is tested first so that the message is built only when it will be used.
  if (Tabrix_Debug::switches.debug_level_3) {
    Tabrix_Debug::write_debug_routine_name(
        3, std::string("transf_moiety_string (").append(vx::rt::trim(formula)).append(")"));
  }
  const Markup m = markup_of(vx::rt::trim(kind));

  // Pieces at each blank, empty ones included, so that two blanks in a row change nothing.
  std::vector<std::string> pieces;
  std::string work(formula.substr(0, std::min<std::size_t>(formula.size(), 256)));
  bool long_piece = false, many_pieces = false;
  for (;;) {
    // Ends the loop as soon as only blanks remain, so trailing blanks add no pieces and a formula
    // of exactly 32 words raises no warning.
    if (vx::rt::len_trim(work) == 0) break;
    const std::size_t blank = work.find(' ');
    std::string piece = work.substr(0, blank);
    work = blank == std::string::npos ? std::string() : work.substr(blank + 1);
    if (static_cast<int>(pieces.size()) == Max_Pieces) {
      many_pieces = true;
      break;
    }
    if (static_cast<int>(piece.size()) > Max_Piece_Length) {
      long_piece = true;
      piece.resize(Max_Piece_Length);
    }
    pieces.push_back(piece);
  }
  // The warnings wait until the splitting is over, so several long words still give one line.
  if (long_piece) warn("word longer than 8 characters cut", formula);
  if (many_pieces) warn("of more than 32 words cut", formula);

  std::string result;
  const auto append = [&result](std::string_view text) { result.append(text); };
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::string piece = vx::rt::trim(pieces[p]);
    if (piece.empty()) continue;
    const bool first = p == 0;
    // letters counts the letters of this word so far; run counts the characters since the last
    // letter. Together they tell whether a subscript is open. In HTML, C10 H16 gives
    // C<sub>10</sub>&nbsp;H<sub>16</sub>.
    int letters = 0, run = 0;
    for (const char c : piece) {
      bool letter = false, numeral = false;
      Tabrix_Text_Utilities::check_character(c, letter, numeral);
      const std::string ch(1, c);
      if (letter) {
        ++letters;
        // With run at 0 no subscript is open, and the first letter of a later word brings the
        // separator. A word such as 2Cl reaches its first letter with run at 1: the separator
        // already stands before the 2 and nothing was opened, so nothing is closed.
        if (run == 0) {
          if (letters == 1 && !first) append(m.separator);
        } else if (letters != 1) {
          append(m.close);
        }
        append(ch);
        run = 0;
      } else {
        // Whatever is not a letter joins the run; numeral is not consulted.
        ++run;
        if (letters > 0) {
          // Only the first character of a run opens the subscript, and only after a letter. A
          // leading number is a multiplier and stays on the line.
          if (run == 1) append(m.open);
        } else if (run == 1 && !first) {
          append(m.separator);
        }
        append(ch);
      }
    }
    // A word that ends in its count has no following letter to close the subscript.
    if (run > 0 && letters > 0) append(m.close);
  }
  if (static_cast<int>(result.size()) > Max_Result_Length) {
    warn("text longer than 512 characters cut", formula);
    result.resize(Max_Result_Length);
  }
  return result;
}

}  // namespace Tabrix_Moiety_Text
