// Structure files: the items and loops of CIF tokens, shared by the CIF item readers and the CIF structure reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files::detail {

// A tag outside loops with its value token.
struct CIF_Item {
  std::string Tag;  // lower case
  int Tag_Token = 0;
  int Value_Token = 0;
};

// A loop: its tags in order and its values, token after token from First_Value, row after row.
struct CIF_Loop {
  int Line = 0;
  std::vector<std::string> Tags;  // lower case
  int First_Value = 0;
  int Value_Count = 0;
  int Rows() const { return Tags.empty() ? 0 : Value_Count / static_cast<int>(Tags.size()); }
  // Column of the tag (from 0), -1 when the loop has none.
  int Column(std::string_view tag) const;
  // Token of row r (from 0) in column c.
  int Token(int r, int c) const { return First_Value + r * static_cast<int>(Tags.size()) + c; }
};

// The items and loops of tokens first to last. Save frames and global blocks are left out; a broken
// structure (a tag without value, a loop whose values do not make whole rows, a value without a tag) stops
// the reading with Failed and a message naming its line, or, when lenient, is passed over.
struct CIF_Content {
  const CIF_Token_List* Tokens = nullptr;
  std::vector<CIF_Item> Items;
  std::vector<CIF_Loop> Loops;
  bool Failed = false;
  std::string Message;

  const CIF_Token& token(int k) const { return Tokens->Tokens(k); }
  // The value token of the item with that tag (any case), 0 when absent.
  int item(std::string_view tag) const;
  // The first loop holding the tag, nullptr when none.
  const CIF_Loop* loop_with(std::string_view tag) const;
};

// A range that is one data block named global (a file whose only block has that name, or the block picked from
// several) is read as any block; elsewhere such a block holds the publication items and is left out.
void Read_CIF_Content(const CIF_Token_List& tokens, int first, int last, CIF_Content& content, bool lenient = false);

// Data blocks of a token list: the token of each block's data_ word, global blocks left out, and the token
// where the block ends (the next data_ word or one past the last token).
struct CIF_Block_Range {
  std::string Name;
  int First_Token = 0;
  int Last_Token = 0;
  int Line = 0;
};
// With with_global the blocks named global are listed too (a global_ word never is).
std::vector<CIF_Block_Range> CIF_Blocks(const CIF_Token_List& tokens, bool with_global = false);

// The block a structure is read from: the first that holds a cell and an atom-site loop (a block named global
// included); true when there is one. Otherwise the block whose reading tells the fault: the first with a cell, else
// the first; without any data_ word the whole text (Name empty). Faults of other blocks are no concern here.
bool structure_block(const CIF_Token_List& tokens, CIF_Block_Range& block, int& block_count);

inline bool is_value(CIF_Token_Kind k) {
  return k == CIF_Token_Kind::Value || k == CIF_Token_Kind::Quoted || k == CIF_Token_Kind::Text_Field ||
         k == CIF_Token_Kind::Unknown || k == CIF_Token_Kind::Inapplicable;
}
inline bool is_missing(CIF_Token_Kind k) { return k == CIF_Token_Kind::Unknown || k == CIF_Token_Kind::Inapplicable; }

// The text of a value as the readers of one-line items take it: a text field's lines trimmed and joined by
// single blanks, any other value as it is.
std::string value_text(const CIF_Token& t);

// Reads one number with its standard deviation from a value. False when it is not exactly one number; bad_su
// is set when its parentheses are broken ("1.2(3").
bool read_number_sigma(const CIF_Token& t, float& value, float& sigma, bool* bad_su = nullptr);

// A number of an item or a loop column: '?' and '.' are none (false, message left empty); any other value that is
// not one finite number with a finite deviation is refused (false, message naming the tag, the value and its line).
bool finite_number(const CIF_Token& t, std::string_view tag, float& value, float& sigma, std::string& message);

// The cell items of the content: found flags for the six, values and deviations (defaults kept). When message is
// given, the first value that is not a finite number is named in it, and so is a cell that the one check of a cell
// refuses (the item and its value as written).
void cell_from_content(const CIF_Content& c, vx::rt::FVec<float, 6>& cell, vx::rt::FVec<float, 6>& sigmas,
                       vx::rt::FVec<bool, 6>& found, int& last_line, std::string* message);

// The H-M symbol, else the Hall symbol ('?' and '.' blank); the operator texts of the operator loop or item,
// with the line of each when asked for.
std::string hm_from_content(const CIF_Content& c);
std::string hall_from_content(const CIF_Content& c);
std::vector<std::string> operators_from_content(const CIF_Content& c, int& last_line, std::vector<int>* lines = nullptr);

// The group of a Hall symbol, its change of basis in parentheses ("-P 2ybc (x-z,y,z)") applied; false with
// message set when the symbol or its basis change cannot be built.
bool hall_group(std::string_view symbol, ORVL_Crystallographic_Symmetry::Space_Group& group, std::string& message);
// Whether two groups hold the same operators, centrings applied, translations reduced to the cell.
bool same_operator_set(const ORVL_Crystallographic_Symmetry::Space_Group& a,
                       const ORVL_Crystallographic_Symmetry::Space_Group& b);
// The group of the content: the H-M symbol with its setting, else the Hall symbol with its change of basis, else
// the operators; every one of them that builds must give the same operators as the one taken, or the reading
// fails naming the two. source names the item taken ("H-M symbol 'P 1 21/n 1'"). False with message set.
// disagree, when given, tells a disagreement from a group that no item gives.
bool group_from_content(const CIF_Content& c, ORVL_Crystallographic_Symmetry::Space_Group& group, std::string& source,
                        std::string& message, bool* disagree = nullptr);

// The atoms of the content, U values as given; false with message set on a failure.
bool atoms_from_content(const CIF_Content& c, Atom_List& atoms, int& loop_line, std::string& message);

// The setting suffix of an H-M symbol as the symmetry tables spell it.
std::string rewrite_hm_suffix(std::string symbol);

std::string lower_text(std::string_view s);

}  // namespace ORVL_Structure_Files::detail
