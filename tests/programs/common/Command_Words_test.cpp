// Command texts made into a program and its arguments, so that no text a user typed ever reaches a shell.
#include "Command_Words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, BlanksSeparateAndQuotedStretchesStayOneWordWithoutTheirQuotes) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"xterm", {"xterm"}},
      {"  gedit   -s  job.pcr  ", {"gedit", "-s", "job.pcr"}},
      // The console prefix, a quoted program path and the job after two blanks.
      {"xterm -geometry 140 -bg black -fg green -e \"/opt/vx/vecscan\"  job.sat",
       {"xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e", "/opt/vx/vecscan", "job.sat"}},
      {"gedit \"/home/a user/my job.pcr\"", {"gedit", "/home/a user/my job.pcr"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"prog \"left open", {"prog", "left open"}},
      {"prog\tone\ttwo", {"prog", "one", "two"}},
      // What a shell would read as commands stays plain text in one argument.
      {"gedit \"x; rm -rf ~\" $(id) `id` a|b", {"gedit", "x; rm -rf ~", "$(id)", "`id`", "a|b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Command_Words::split(c.text), c.words) << "text: [" << c.text << "]";
}

}  // namespace
