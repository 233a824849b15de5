// Text operations on fixed-length fields that the calculator's listings and files rely on.
#include "services/Tabrix_Text_Utilities.hpp"

#include <algorithm>

#include "rt/text.hpp"

namespace Tabrix_Text_Utilities {

namespace {

// Edits texts of a fixed length and answers small questions about characters and numbers. The
// removal and replacement functions rebuild the text after each hit and bring it back to its first
// length here, so a shorter result is filled with blanks and a longer one loses its end. The
// public replacements share replace_all; two of them go through a marker character when
// new_meets_old finds a common character. Trailing blanks count as filling, which last_non_blank
// measures.
std::string fit(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::size_t last_non_blank(std::string_view s) { return static_cast<std::size_t>(vx::rt::len_trim(s)); }

// Every occurrence of old (its whole length) that starts within the non-blank part becomes new. The search goes
// on after what was put in, so a replacement never finds its own output again and the loop always ends; a blank
// old stands for one character.
std::string replace_all(std::string_view text, std::string_view old_text, std::string_view new_text) {
  const std::size_t n = text.size();
  std::string t(text);
  if (old_text.empty()) return t;
  // The search matches old_text with its trailing blanks, but only m characters are taken out: "ab
  // " is matched on three characters and two are replaced, so the blank stays.
  const std::size_t m = std::max<std::size_t>(1, last_non_blank(old_text));
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = t.find(old_text, from);
    // A hit that starts in the trailing blanks is only filling and ends the loop.
    if (p == std::string::npos || p + 1 > last_non_blank(t)) break;
    std::string next = t.substr(0, p);
    next.append(new_text);
    if (p + m < t.size()) next.append(t.substr(p + m));
    t = fit(std::move(next), n);
    from = p + std::max<std::size_t>(1, new_text.size());
    if (from >= n) break;
  }
  return t;
}

std::string replace_with_marker(std::string_view text, std::string_view old_text, std::string_view new_text,
                                char marker) {
  if (old_text.empty()) return std::string(text);
  // Only the first character of old_text is used here. With "-" becoming "+-", the text "a-b   "
  // turns into "a/b   " and then "a+-b  ", still six long.
  const std::string once = replace_all(text, old_text.substr(0, 1), std::string(1, marker));
  return replace_all(once, std::string(1, marker), new_text);
}

bool new_meets_old(std::string_view old_text, std::string_view new_text) {
  // One common character is enough: old "ab" and new "xb" meet in b. The trailing blanks of the
  // new text are left out of the test.
  const std::string_view part = new_text.substr(0, last_non_blank(new_text));
  return part.find_first_of(old_text) != std::string_view::npos;
}

}  // namespace

std::string remove_substring(std::string_view text, std::string_view sub) {
  const std::size_t n = text.size();
  std::string t(text);
  if (sub.empty()) return t;
  const std::size_t k = std::max<std::size_t>(1, last_non_blank(sub));
  for (;;) {
    // Searches from the start each time, so a match formed by the removal goes too: "aabb" without
    // "ab" becomes "ab" and then blank.
    const std::size_t p = t.find(sub);  // 0-based; the text's position p + 1
    const std::size_t last = last_non_blank(t);
    if (p == std::string::npos || p + 1 > last) break;
    std::string next;
    if (p == 0) {
      next = k < last ? t.substr(k, last - k) : std::string();
    } else if (p + 1 == last) {
      next = t.substr(0, p);
    } else {
      next = t.substr(0, p);
      if (p + k < t.size()) next.append(t.substr(p + k));
    }
    t = fit(std::move(next), n);
  }
  return t;
}

std::string blank_if_contains(std::string_view text, std::string_view sub) {
  // An empty sub is found at the start of every text, so it blanks the text.
  if (text.find(sub) != std::string_view::npos) return std::string(text.size(), ' ');
  return std::string(text);
}

std::string replace_characters(std::string_view text, std::string_view old_text, std::string_view new_text) {
  if (!new_meets_old(old_text, new_text)) return replace_all(text, old_text, new_text);
  // The marker is later turned into new_text wherever it stands, so '/' is given up for '!' when
  // the text already holds one.
  const char marker = text.find('/') == std::string_view::npos ? '/' : '!';
  return replace_with_marker(text, old_text, new_text, marker);
}

std::string substitute_characters(std::string_view text, std::string_view old_text, std::string_view new_text) {
  if (!new_meets_old(old_text, new_text)) return replace_all(text, old_text, new_text);
  return replace_with_marker(text, old_text, new_text, '\0');
}

std::string replace_string(std::string_view text, std::string_view old_text, std::string_view new_text) {
  return replace_all(text, old_text, new_text);
}

std::string remove_quotes(std::string_view text) {
  std::string kept;
  for (char c : text.substr(0, std::min<std::size_t>(32, text.size()))) {
    if (c != '\'' && c != '"' && c != '(' && c != ')') kept.push_back(c);
  }
  std::string out(1, '(');
  // Takes the brackets and quotes off and puts one pair back: '(f8.2)' in apostrophes is kept as
  // f8.2 and comes out as (f8.2) with 26 blanks after it.
  out.append(vx::rt::trim(vx::rt::adjustl(kept))).append(")");
  return fit(std::move(out), 32);
}

// The test of b comes first, since a % 0 is undefined. Zero is a multiple of every b but 0.
bool is_multiple(int a, int b) { return b != 0 && a % b == 0; }

bool answer_is_yes(std::string_view text) {
  return !text.empty() && (text.front() == '1' || text.front() == 'y' || text.front() == 'Y');
}

bool answer_is_no(std::string_view text) { return !text.empty() && (text.front() == '0' || text.front() == 'n'); }

void check_character(char c, bool& letter, bool& numeral) {
  static constexpr std::string_view Letter_Signs = ",!?#;_()/\\";
  static constexpr std::string_view Numeral_Signs = ".-0123456789";
  letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Letter_Signs.find(c) != std::string_view::npos;
  // The letter class wins, so both flags are never true together; a blank or '+' leaves both
  // false.
  numeral = !letter && c != '\0' && Numeral_Signs.find(c) != std::string_view::npos;
}

// Zero counts as positive and gives 1.
float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

}  // namespace Tabrix_Text_Utilities
