// The calculator's keyword help: the help table of the topics, the names that lead to them, and the writers of
// MAN / HELP and of the list of the expert keywords.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Keyword_Help {

inline constexpr int Help_Topic_Count = 147;
inline constexpr int Help_Entry_Count = 151;  // entries 148 to 151 belong to no topic
inline constexpr int Help_Entry_Lines = 100;

struct Help_Keyword_Lines {
  std::array<std::array<vx::rt::Text<128>, Help_Entry_Lines>, Help_Entry_Count> lines;
  std::array<int, Help_Entry_Count> line_count{};
  const vx::rt::Text<128>& line(int topic, int i) const {
    return lines[static_cast<std::size_t>(topic - 1)][static_cast<std::size_t>(i - 1)];
  }
  int count(int topic) const { return line_count[static_cast<std::size_t>(topic - 1)]; }
};
struct Keyword_Help_Access;  // this module's write key, defined where it writes
struct Keyword_Help_Variables {
  Help_Keyword_Lines HELP_keyword_lines;
};
// Written only by this module's files and by the tests' key.
using Keyword_Help_Store = vx::rt::Owned_State<Keyword_Help_Variables, Keyword_Help_Access, ::Tabrix_Test_Access>;
inline constexpr const Help_Keyword_Lines& HELP_keyword_lines = Keyword_Help_Store::View.HELP_keyword_lines;

// Stores every entry this build holds; the same content on every call.
void fill_keyword_help();
// The lines of one topic (1 to 147) through write_info, without trailing blanks; an empty entry writes nothing.
void write_keyword_help_lines(int topic);
// The topic of a help name (exact, whole name, trailing blanks not counted), 0 when it is no help name.
int help_topic(std::string_view name);
// The first of the names that lead to a topic; empty for a number that is no topic.
std::string first_help_name(int topic);
// The number of names that lead to a topic.
int help_synonym_count();
// True when this build holds the entry of the topic (DIST_DHA, topic 34, is a section of DIST and has none).
bool help_topic_written(int topic);
// MAN and HELP: the help of the requested keywords of the keyword table, in order.
void write_keywords_help();
// HEADER, and the head of the full manual: the 60 lines of what the program does.
void write_about();
// HELP_EXPERT: the expert keywords and the expert options of tabrix.ini.
void write_expert_keywords();

}  // namespace Tabrix_Keyword_Help
