// Small operations on the calculator's fixed-length texts: substring removal and replacement, format clean-up,
// yes/no answers, character classes, signs and divisibility.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Text_Utilities {

// Each text result keeps the length of the text given (blank-padded, cut); the text's length is its declared
// length and its non-blank part runs to its last non-blank character.
std::string remove_substring(std::string_view text, std::string_view sub);
std::string blank_if_contains(std::string_view text, std::string_view sub);
std::string replace_characters(std::string_view text, std::string_view old_text, std::string_view new_text);
std::string substitute_characters(std::string_view text, std::string_view old_text, std::string_view new_text);
std::string replace_string(std::string_view text, std::string_view old_text, std::string_view new_text);
// Without apostrophes, double quotes and round brackets, then enclosed in one pair of brackets, in 32 characters.
std::string remove_quotes(std::string_view text);
bool is_multiple(int a, int b);
bool answer_is_yes(std::string_view text);
bool answer_is_no(std::string_view text);
void check_character(char c, bool& letter, bool& numeral);
float sign_of(float x);

}  // namespace Tabrix_Text_Utilities
