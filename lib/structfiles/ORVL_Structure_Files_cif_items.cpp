// Structure files: the items and loops of CIF tokens and the CIF item readers.
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/intrinsics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "structfiles/ORVL_Structure_Files_cif_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Structure_Files {

namespace detail {

// Turns a CIF token list into tag-value items and loops that point back into the tokens by index,
// and reads the cell, symmetry, names and measuring conditions out of them. The functions in
// detail work on a CIF_Content; the Read_CIF_ functions at the end start from text lines, build a
// Range_Content and look up their tags in it. Token indices begin at 1, so 0 stands for a tag that
// was not found. Tags are folded to lower case both when stored and when looked up, which makes
// the lookups independent of case.
std::string lower_text(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

namespace {

std::string at_line(int line) { return Line_Tag(line); }

bool is_global_name(std::string_view name) { return lower_text(name) == "global"; }

}  // namespace

// Gives the zero-based column, or -1 when the loop lacks the tag. Only the argument is folded
// here, because Tags must already be in lower case, as Read_CIF_Content stores them.
int CIF_Loop::Column(std::string_view tag) const {
  const std::string t = lower_text(tag);
  for (std::size_t k = 0; k < Tags.size(); ++k)
    if (Tags[k] == t) return static_cast<int>(k);
  return -1;
}

// When a tag is repeated, its first occurrence wins. A value always follows its tag, so its index
// is at least 2 and never clashes with the 0 for absent.
int CIF_Content::item(std::string_view tag) const {
  const std::string t = lower_text(tag);
  for (const CIF_Item& i : Items)
    if (i.Tag == t) return i.Value_Token;
  return 0;
}

// The pointer leads into Loops and holds only until the content is read again or its loops change.
const CIF_Loop* CIF_Content::loop_with(std::string_view tag) const {
  for (const CIF_Loop& l : Loops)
    if (l.Column(tag) >= 0) return &l;
  return nullptr;
}

// Walks the tokens from first to last, both cut to the list's range. In strict reading the first
// fault sets Failed and ends the walk; in lenient reading the faulty item or loop is dropped and
// the walk goes on.
void Read_CIF_Content(const CIF_Token_List& tokens, int first, int last, CIF_Content& content, bool lenient) {
  // Only the address is kept, so the token list must outlive the content and stay in place.
  content.Tokens = &tokens;
  content.Items.clear();
  content.Loops.clear();
  content.Failed = false;
  content.Message.clear();
  // In lenient reading nothing is recorded and the loop below keeps running, so each case must
  // move k on by itself after a fault or the walk would never end.
  auto fail = [&](std::string what, int line) {
    if (lenient) return;
    content.Failed = true;
    content.Message = what.append(at_line(line));
  };
  const int top = last < tokens.Count ? last : tokens.Count;
  int k = first < 1 ? 1 : first;
  bool skipping = false;  // inside a global block
  // A range that is a single block named global is that block: its name does not make it the publication block.
  bool single_block = k <= top && tokens.Tokens(k).Kind == CIF_Token_Kind::Block;
  // A second block header or a global_ word in the range clears the flag. With data_global
  // followed by data_x the global block is skipped; with data_global alone, as when
  // structure_block hands over one block's range, its items are kept.
  for (int j = k + 1; j <= top && single_block; ++j)
    single_block = tokens.Tokens(j).Kind != CIF_Token_Kind::Block && tokens.Tokens(j).Kind != CIF_Token_Kind::Global;
  while (k <= top && !content.Failed) {
    const CIF_Token& t = tokens.Tokens(k);
    switch (t.Kind) {
      case CIF_Token_Kind::Block:
        // An ordinary block header also ends the skipping that a global_ word began.
        skipping = !single_block && is_global_name(t.Text);
        ++k;
        break;
      case CIF_Token_Kind::Global:
        skipping = true;
        ++k;
        break;
      case CIF_Token_Kind::Save_Begin:
        // Save frames hold dictionary definitions, never the structure.
        while (k <= top && tokens.Tokens(k).Kind != CIF_Token_Kind::Save_End) ++k;
        // Steps over the closing token. If the frame is never closed, k is already past top and
        // the walk ends.
        ++k;
        break;
      case CIF_Token_Kind::Save_End:
      case CIF_Token_Kind::Stop:
        ++k;
        break;
      case CIF_Token_Kind::Tag:
        if (k + 1 > top || !is_value(tokens.Tokens(k + 1).Kind)) {
          // Only the tag is passed over, so the next token is judged afresh: in "_a _b 5" a
          // lenient reading drops _a and still stores _b with 5.
          fail(" => Tag without a value: " + t.Text, t.Line);
          ++k;
          break;
        }
        // The value is stored as the token right after the tag; Range_Content::find and
        // Read_CIF_Cell step back by one to reach the tag and rely on this.
        if (!skipping) content.Items.push_back(CIF_Item{lower_text(t.Text), k, k + 1});
        k += 2;
        break;
      case CIF_Token_Kind::Loop: {
        CIF_Loop loop;
        loop.Line = t.Line;
        ++k;
        while (k <= top && tokens.Tokens(k).Kind == CIF_Token_Kind::Tag) loop.Tags.push_back(lower_text(tokens.Tokens(k++).Text));
        // The values form one run, row after row, beginning here; it ends at the first token that
        // is not a value.
        loop.First_Value = k;
        while (k <= top && is_value(tokens.Tokens(k).Kind)) ++k;
        loop.Value_Count = k - loop.First_Value;
        // k already stands behind the loop, so these faults need no step of their own. They are
        // checked in skipped blocks too, so a strict reading fails on a broken loop there as well.
        if (loop.Tags.empty()) {
          fail(" => Loop without tags", loop.Line);
        } else if (loop.Value_Count == 0) {
          fail(" => Loop without values", loop.Line);
        } else if (loop.Value_Count % static_cast<int>(loop.Tags.size()) != 0) {
          // Three tags with eight values leave a remainder of 2, and the whole loop is dropped
          // rather than its last row alone.
          fail(" => Loop cut short: its values do not fill its last row", loop.Line);
        } else if (!skipping) {
          content.Loops.push_back(std::move(loop));
        }
        break;
      }
      default:
        // Reached, for example, by the 2 in "_a 1 2", since a tag takes just one value outside a
        // loop.
        fail(" => Value without a tag: " + value_text(t), t.Line);
        ++k;
        break;
    }
  }
}

// Each block runs from its header to the token before the next header. With headers at tokens 1
// and 40 of 90, the ranges are 1 to 39 and 40 to 90.
std::vector<CIF_Block_Range> CIF_Blocks(const CIF_Token_List& tokens, bool with_global) {
  std::vector<CIF_Block_Range> blocks;
  CIF_Block_Range* open = nullptr;
  for (int k = 1; k <= tokens.Count; ++k) {
    const CIF_Token& t = tokens.Tokens(k);
    if (t.Kind != CIF_Token_Kind::Block && t.Kind != CIF_Token_Kind::Global) continue;
    if (open != nullptr) open->Last_Token = k - 1;
    // The pointer must be dropped before push_back, which may move the vector's elements; it is
    // taken anew from the last element.
    open = nullptr;
    // A global section closes the block before it but opens none, so its tokens belong to no
    // range.
    if (t.Kind == CIF_Token_Kind::Global || (!with_global && is_global_name(t.Text))) continue;
    blocks.push_back(CIF_Block_Range{t.Text, k, tokens.Count, t.Line});
    open = &blocks.back();
  }
  return blocks;
}

// Takes the first block that has both a cell and atom sites, and only then returns true. Failing
// that, it falls back to the first block with a cell, then to the first block of all. The block
// count includes blocks named global.
bool structure_block(const CIF_Token_List& tokens, CIF_Block_Range& block, int& block_count) {
  std::vector<CIF_Block_Range> blocks = CIF_Blocks(tokens, true);
  block_count = static_cast<int>(blocks.size());
  if (blocks.empty()) {
    // Without a block header the whole token list is handed back as one nameless range, so the
    // caller still has something to read.
    block = CIF_Block_Range{std::string(), 1, tokens.Count, tokens.Count > 0 ? tokens.Tokens(1).Line : 0};
    return false;
  }
  const CIF_Block_Range* with_cell = nullptr;
  for (const CIF_Block_Range& b : blocks) {
    // Read around faults here: the block taken is read again strictly, and a broken block elsewhere is no concern.
    CIF_Content c;
    Read_CIF_Content(tokens, b.First_Token, b.Last_Token, c, true);
    const bool cell = c.item("_cell_length_a") != 0;
    const bool sites = c.loop_with("_atom_site_fract_x") != nullptr;
    if (cell && sites) {
      block = b;
      return true;
    }
    if (cell && with_cell == nullptr) with_cell = &b;
  }
  block = with_cell != nullptr ? *with_cell : blocks.front();
  return false;
}

// Other kinds come back unchanged. A text field has each line trimmed, its empty lines dropped and
// the rest joined by single blanks, so the lines "", "Ab" and "  cd" give "Ab cd".
std::string value_text(const CIF_Token& t) {
  if (t.Kind != CIF_Token_Kind::Text_Field) return t.Text;
  std::string joined;
  std::size_t p = 0;
  // The last piece sets q to the size and p to one more, which ends the loop; p equal to the size
  // is still a valid start for substr.
  while (p <= t.Text.size()) {
    std::size_t q = t.Text.find('\n', p);
    if (q == std::string::npos) q = t.Text.size();
    const std::string part = vx::rt::trim(vx::rt::adjustl(std::string_view(t.Text).substr(p, q - p)));
    if (!part.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += part;
    }
    p = q + 1;
  }
  return joined;
}

// Both outputs are written only on success, so a caller's presets survive a false return.
bool read_number_sigma(const CIF_Token& t, float& value, float& sigma, bool* bad_su) {
  if (bad_su != nullptr) *bad_su = false;
  if (!is_value(t.Kind) || is_missing(t.Kind) || t.Kind == CIF_Token_Kind::Text_Field) return false;
  vx::rt::FVec<float, 2> v{};
  vx::rt::FVec<float, 2> s{};
  int n = 0;
  ORVL_Text_Tools::Read_Values_Sigma(t.Text, v, s, n);
  if (ORVL_Text_Tools::Text_Error_Flag || n != 1) {
    // A failed text that holds a parenthesis is put down to its uncertainty; finite_number words
    // its message by this.
    if (bad_su != nullptr) *bad_su = t.Text.find_first_of("()") != std::string::npos;
    return false;
  }
  value = v(1);
  sigma = s(1);
  return true;
}

bool finite_number(const CIF_Token& t, std::string_view tag, float& value, float& sigma, std::string& message) {
  // A missing value returns false without touching message. The caller tells it from a bad number
  // by the message staying empty, so it must pass in an empty one.
  if (is_missing(t.Kind)) return false;
  bool bad_su = false;
  if (read_number_sigma(t, value, sigma, &bad_su) && std::isfinite(value) && std::isfinite(sigma)) return true;
  const std::string what = bad_su ? " => Bad standard uncertainty in " : " => Bad number in ";
  message = what + std::string(tag) + ": " + value_text(t) + at_line(t.Line);
  return false;
}

// Fills only the parameters the content gives and marks them in found; the others keep what the
// caller put in cell. With a message pointer the first bad number stops the reading; with a null
// one, bad numbers are passed over and the cell check is left out.
void cell_from_content(const CIF_Content& c, vx::rt::FVec<float, 6>& cell, vx::rt::FVec<float, 6>& sigmas,
                       vx::rt::FVec<bool, 6>& found, int& last_line, std::string* message) {
  static constexpr const char* tags[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::string why;
  for (int i = 1; i <= 6; ++i) {
    found(i) = false;
    const int k = c.item(tags[i - 1]);
    if (k == 0) continue;
    float v = 0.0f;
    float s = 0.0f;
    if (finite_number(c.token(k), tags[i - 1], v, s, why)) {
      cell(i) = v;
      sigmas(i) = s;
      found(i) = true;
      // The line is reported only when gamma was read, so a line above 0 tells Read_CIF_Cell that
      // the gamma item exists.
      if (i == 6) last_line = c.token(k).Line;
    } else if (!why.empty()) {
      // Without a message the value keeps its default, as an item reader's does.
      if (message == nullptr) {
        // Text left in why would make a later '?' look like a bad number.
        why.clear();
        continue;
      }
      if (message->empty()) *message = why;
      return;
    }
  }
  // The check needs all three lengths from the file, while absent angles may stand at the caller's
  // values.
  if (message == nullptr || !message->empty() || !found(1) || !found(2) || !found(3)) return;
  // The cell is refused by the one check of a cell, named here by the item the file wrote.
  const int fault = ORVL_Cell_Metrics::Cell_Parameter_Fault(vx::rt::V3<float>{cell(1), cell(2), cell(3)},
                                                            vx::rt::V3<float>{cell(4), cell(5), cell(6)});
  // Codes 1 to 6 follow the order of tags, so 5 names tags[4], the angle beta.
  if (fault >= 1 && fault <= 6) {
    const CIF_Token& t = c.token(c.item(tags[fault - 1]));
    *message = " => Bad cell parameter " + std::string(tags[fault - 1]) + ": " + value_text(t) + at_line(t.Line);
  } else if (fault == 7) {
    std::string angles;
    int line = 0;
    for (int i = 4; i <= 6; ++i) {
      const int k = c.item(tags[i - 1]);
      // An angle the file does not give is shown as 90, the preset of Read_CIF_Cell. The line
      // named is that of the last angle given.
      angles += " " + (k != 0 ? value_text(c.token(k)) : std::string("90"));
      if (k != 0) line = c.token(k).Line;
    }
    *message = " => Bad cell parameters: the angles" + angles + " close no cell" + (line > 0 ? at_line(line) : "");
  }
}

namespace {

// The value of the first of the tags that has one, '?' and '.' counting as none.
std::string symbol_item(const CIF_Content& c, const char* first_tag, const char* second_tag) {
  for (const char* tag : {first_tag, second_tag}) {
    const int k = c.item(tag);
    if (k == 0 || is_missing(c.token(k).Kind)) continue;
    std::string s = vx::rt::trim(vx::rt::adjustl(value_text(c.token(k))));
    // A quoted '?' has the kind of a quoted value and passes the test for missing kinds, so the
    // text is compared too.
    if (!s.empty() && s != "?" && s != "#") return s;
  }
  return std::string();
}

}  // namespace

std::string hm_from_content(const CIF_Content& c) {
  return rewrite_hm_suffix(symbol_item(c, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"));
}

std::string hall_from_content(const CIF_Content& c) {
  return symbol_item(c, "_symmetry_space_group_name_Hall", "_space_group_name_Hall");
}

// The first tag present decides, even if all its values are missing; the two tags are never
// merged. When lines is given, it gains one entry for each operator.
std::vector<std::string> operators_from_content(const CIF_Content& c, int& last_line, std::vector<int>* lines) {
  std::vector<std::string> ops;
  for (const char* tag : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
    if (const CIF_Loop* loop = c.loop_with(tag)) {
      const int col = loop->Column(tag);
      for (int r = 0; r < loop->Rows(); ++r) {
        const CIF_Token& t = c.token(loop->Token(r, col));
        // Set before the test for a missing value, so that last_line reaches the loop's last row
        // even if that row holds '?'.
        last_line = t.Line;
        if (is_missing(t.Kind)) continue;
        ops.push_back(vx::rt::trim(vx::rt::adjustl(value_text(t))));
        if (lines != nullptr) lines->push_back(t.Line);
      }
      return ops;
    }
    // A single operator may be written as a plain item without a loop.
    if (const int k = c.item(tag); k != 0) {
      last_line = c.token(k).Line;
      if (!is_missing(c.token(k).Kind)) {
        ops.push_back(vx::rt::trim(vx::rt::adjustl(value_text(c.token(k)))));
        if (lines != nullptr) lines->push_back(c.token(k).Line);
      }
      return ops;
    }
  }
  return ops;
}

// Brings the setting suffix at the end of a Hermann-Mauguin symbol to the form ":1" or ":R", or
// drops it. The suffix is matched in either case, and the rest of the symbol keeps its spelling.
std::string rewrite_hm_suffix(std::string s) {
  s = vx::rt::trim(s);
  // cctbx writes the rhombohedral setting with a doubled colon ("R 3 ::R").
  for (std::size_t p = s.find("::"); p != std::string::npos; p = s.find("::", p)) s.erase(p, 1);
  const std::size_t n = s.size();
  if (n == 0) return s;
  auto up = [](char x) { return (x >= 'a' && x <= 'z') ? static_cast<char>(x - 'a' + 'A') : x; };
  const char c = up(s[n - 1]);
  const char p = n >= 2 ? up(s[n - 2]) : ' ';
  auto keep = [&](std::size_t drop) { return s.substr(0, n - drop); };
  switch (c) {
    case '1':
      // "F d -3 m S1" loses two characters and gains ":1"; the blank left before the colon goes
      // further down, giving "F d -3 m:1".
      if (p == 'Z' || p == 'S') s = keep(2).append(":1");
      break;
    case 'S':
    case 'Z':
      if (p == 'H')
        s = keep(2);
      else if (p == 'R')
        s = keep(2).append(":R");
      else
        s = keep(1);
      break;
    case 'R':
      // "R 3 R" becomes "R 3:R", "R 3:R" stays as it is, and "R 3 HR" falls back to "R 3".
      if (p == 'H')
        s = keep(2);
      else if (p != ':')
        s = keep(1).append(":R");
      break;
    case 'H':
      // Hexagonal axes are written without a suffix, so "R 3 :H" and "R 3 H" both end as "R 3".
      s = keep(p == ':' ? 2 : 1);
      break;
    default:
      break;
  }
  // The setting table writes the suffix against the symbol ("R -3:R", "F d -3 m:1") and knows no other
  // spelling, so a blank before the colon goes.
  const std::size_t colon = s.rfind(':');
  if (colon != std::string::npos) {
    std::size_t keep_to = colon;
    while (keep_to > 0 && s[keep_to - 1] == ' ') --keep_to;
    // In "R 3 :R" the colon is at 4 and keep_to stops at 3, so one blank is erased.
    s.erase(keep_to, colon - keep_to);
  }
  return vx::rt::trim(s);
}

}  // namespace detail

namespace {

using detail::CIF_Content;

// Tokens and content of a range; the items of a broken text are read around its faults.
struct Range_Content {
  // The content points at this member, so tokens must be filled first and the object must not be
  // copied or moved; the readers hold it as a local constant.
  CIF_Token_List tokens;
  CIF_Content content;
  Range_Content(const Text_Lines& lines, int first, int last) {
    Read_CIF_Tokens(lines, first, last, tokens);
    detail::Read_CIF_Content(tokens, 1, tokens.Count, content, true);
  }
  // The line of the value of the first of the tags found, and its token (0 when none).
  int find(std::initializer_list<const char*> tags, int& first) const {
    for (const char* tag : tags) {
      const int k = content.item(tag);
      if (k == 0) continue;
      // The line is that of the tag, even where the value begins on a later one. A tag with the
      // value '?' counts as found, which is why most readers pass a copy of first and take it over
      // only after reading a usable value.
      first = tokens.Tokens(k - 1).Line;
      return k;
    }
    return 0;
  }
};

// A text value: '?' and '.' blank; a text field read as its lines joined.
std::string plain_value(const Range_Content& r, int k) {
  // Accepts the 0 of a failed find, so the two calls can be nested.
  if (k == 0 || detail::is_missing(r.tokens.Tokens(k).Kind)) return std::string();
  std::string v = vx::rt::trim(vx::rt::adjustl(detail::value_text(r.tokens.Tokens(k))));
  if (v == "?" || v == "#") v.clear();
  return v;
}

// Leaves value alone unless the token holds exactly one number, so callers can set a default
// beforehand.
bool one_plain_number(const CIF_Token& t, float& value) {
  if (!detail::is_value(t.Kind) || detail::is_missing(t.Kind) || t.Kind == CIF_Token_Kind::Text_Field) return false;
  vx::rt::FVec<float, 2> v{};
  vx::rt::FVec<int, 2> iv{};
  int n = 0;
  ORVL_Text_Tools::GETNUM(t.Text, v, iv, n);
  if (ORVL_Text_Tools::Text_Error_Flag || n != 1) return false;
  value = v(1);
  return true;
}

}  // namespace

void Read_CIF_Cell(const Text_Lines& lines, int& first, int last, vx::rt::FVec<float, 6>& cell,
                   vx::rt::FVec<float, 6>* sigmas, std::string* fault) {
  cell = vx::rt::FVec<float, 6>{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  vx::rt::FVec<float, 6> s{};
  const Range_Content r(lines, first, last);
  vx::rt::FVec<bool, 6> found{};
  int line = 0;
  if (fault != nullptr) fault->clear();
  // The presets above remain for parameters the file lacks. A null fault makes this a tolerant
  // reading that skips bad numbers.
  detail::cell_from_content(r.content, cell, s, found, line, fault);
  if (line > 0) first = r.tokens.Tokens(r.content.item("_cell_angle_gamma") - 1).Line;
  if (sigmas != nullptr) *sigmas = s;
}

void Read_CIF_Chemical_Name(const Text_Lines& lines, int& first, int last, vx::rt::TextRef name) {
  name = "";
  const Range_Content r(lines, first, last);
  for (const char* tag : {"_chemical_name_common", "_chemical_name_systematic"}) {
    // A fresh copy for each tag keeps first in place when the common name is present but blank.
    int f = first;
    const std::string v = plain_value(r, r.find({tag}, f));
    if (v.empty()) continue;
    first = f;
    name = v;
    return;
  }
}

void Read_CIF_Formula(const Text_Lines& lines, int& first, int last, int& count, vx::rt::Vec<std::string>& species,
                      vx::rt::Vec<float>* counts) {
  count = 0;
  species.deallocate();
  if (counts != nullptr) counts->deallocate();
  const Range_Content r(lines, first, last);
  // Here first itself is handed over, so it moves to the tag's line even when the formula is
  // blank.
  const std::string formula = plain_value(r, r.find({"_chemical_formula_sum"}, first));
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < formula.size()) {
    while (p < formula.size() && formula[p] == ' ') ++p;
    std::size_t q = p;
    while (q < formula.size() && formula[q] != ' ') ++q;
    if (q > p) words.push_back(formula.substr(p, q - p));
    p = q;
  }
  count = static_cast<int>(words.size());
  if (count == 0) return;
  species.allocate(count);
  if (counts != nullptr) counts->allocate(count);
  // The element is one or two letters, its count the number that follows it (1 when none).
  // A count begins with a digit or a point: the number reader alone would take the "e" of Fe for an exponent.
  auto number = [](std::string_view s, float& v) {
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return false;
    CIF_Token t;
    t.Text = s;
    return one_plain_number(t, v);
  };
  for (int i = 1; i <= count; ++i) {
    const std::string& w = words[static_cast<std::size_t>(i - 1)];
    float n = 1.0f;
    // "C12" gives C and 12 by the first test. In "Fe2" the rest "e2" starts with a letter, so the
    // second test splits it into Fe and 2. "Fe" alone passes neither and counts 1.
    std::string element = w.substr(0, 2);
    if (w.size() == 1) {
      element = w;
    } else if (number(std::string_view(w).substr(1), n)) {
      element = w.substr(0, 1);
    } else if (w.size() >= 3 && number(std::string_view(w).substr(2), n)) {
      element = w.substr(0, 2);
    } else {
      n = 1.0f;
    }
    species(i) = element;
    if (counts != nullptr) (*counts)(i) = n;
  }
}

void Read_CIF_Hall(const Text_Lines& lines, int& first, int last, vx::rt::TextRef symbol) {
  symbol = "";
  const Range_Content r(lines, first, last);
  int f = first;
  // Called only for the line; the symbol comes from hall_from_content, and first moves only if
  // there is one.
  r.find({"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}, f);
  const std::string s = detail::hall_from_content(r.content);
  if (s.empty()) return;
  first = f;
  symbol = s;
}

void Read_CIF_HM(const Text_Lines& lines, int& first, int last, vx::rt::TextRef symbol) {
  symbol = "";
  const Range_Content r(lines, first, last);
  int f = first;
  r.find({"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"}, f);
  const std::string s = detail::hm_from_content(r.content);
  if (s.empty()) return;
  first = f;
  symbol = s;
}

void Read_CIF_Wavelength(const Text_Lines& lines, int& first, int last, float& wavelength) {
  wavelength = 0.71073f;
  const Range_Content r(lines, first, last);
  int f = first;
  const int k = r.find({"_diffrn_radiation_wavelength"}, f);
  // A failed reading leaves the preset wavelength and first unchanged.
  if (k != 0 && one_plain_number(r.tokens.Tokens(k), wavelength)) first = f;
}

void Read_CIF_Pressure(const Text_Lines& lines, int& first, int last, float& pressure, float& sigma) {
  pressure = 0.0f;
  sigma = 1.0e-5f;
  const Range_Content r(lines, first, last);
  int f = first;
  const int k = r.find({"_diffrn_ambient_pressure"}, f);
  float v = 0.0f;
  float s = 0.0f;
  if (k == 0 || !detail::read_number_sigma(r.tokens.Tokens(k), v, s)) return;
  first = f;
  // Value and uncertainty are scaled alike, so 200 in the file is returned as 0.0002.
  pressure = v * 1.0e-6f;
  sigma = s * 1.0e-6f;
}

void Read_CIF_Temperature(const Text_Lines& lines, int& first, int last, float& temperature, float& sigma) {
  temperature = 298.0f;
  sigma = 1.0f;
  const Range_Content r(lines, first, last);
  int f = first;
  const int k = r.find({"_diffrn_ambient_temperature"}, f);
  float v = 0.0f;
  float s = 0.0f;
  // Reading into v and s keeps both presets whole on failure; on success both are replaced
  // together.
  if (k == 0 || !detail::read_number_sigma(r.tokens.Tokens(k), v, s)) return;
  first = f;
  temperature = v;
  sigma = s;
}

void Read_CIF_Symmetry(const Text_Lines& lines, int& first, int last, int& count,
                       vx::rt::Vec<std::string>& operators) {
  count = 0;
  operators.deallocate();
  const Range_Content r(lines, first, last);
  int line = 0;
  const std::vector<std::string> ops = detail::operators_from_content(r.content, line);
  // Unlike the other readers, this one sets first to the line after the last operator row, even
  // when the rows held no usable operator.
  if (line > 0) first = line + 1;
  count = static_cast<int>(ops.size());
  if (count == 0) return;
  operators.allocate(count);
  for (int i = 1; i <= count; ++i) operators(i) = ops[static_cast<std::size_t>(i - 1)];
}

void Read_CIF_Title(const Text_Lines& lines, int& first, int last, vx::rt::TextRef title) {
  title = "";
  const Range_Content r(lines, first, last);
  int f = first;
  const std::string v = plain_value(r, r.find({"_publ_section_title"}, f));
  if (v.empty()) return;
  first = f;
  title = v;
}

void Read_CIF_Z(const Text_Lines& lines, int& first, int last, int& z) {
  z = 0;
  const Range_Content r(lines, first, last);
  int f = first;
  const int k = r.find({"_cell_formula_units_Z"}, f);
  float v = 0.0f;
  // The limit lies below the largest 32-bit int, because converting a float out of range is
  // undefined. The negated comparison turns away NaN too.
  if (k == 0 || !one_plain_number(r.tokens.Tokens(k), v) || !(std::fabs(v) < 2.0e9f)) return;
  first = f;
  // The conversion cuts off any fraction, so 4.9 gives 4.
  z = static_cast<int>(v);
}

}  // namespace ORVL_Structure_Files
