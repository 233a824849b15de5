// The recent-file list without a window: the update rule, its file written and read back, long and extra lines.
#include "core/vanex_recent_list.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/vanex_shared_state.hpp"
#include "vanex_data_fixtures.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace R = vanex_recent_list;
namespace W = vanex_shared_state;
using namespace vanex_data_fixtures;

std::vector<std::string> recent() {
  std::vector<std::string> v;
  for (int i = 1; i <= 5; ++i) v.push_back(W::State().RecentFiles(i).trimmed());
  return v;
}

TEST(VanexRecentList, UpdateRuleFileAndEntries) {
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  for (const char* f : {"A", "B", "C", "D", "E", "F"}) R::Add_Recent_File(f);
  EXPECT_EQ(recent(), (std::vector<std::string>{"F", "E", "D", "C", "B"}));
  R::Add_Recent_File("D");
  EXPECT_EQ(recent(), (std::vector<std::string>{"D", "E", "F", "C", "B"}));
  R::Add_Recent_File("D");
  EXPECT_EQ(recent(), (std::vector<std::string>{"D", "E", "F", "C", "B"}));
  R::Add_Recent_File(std::string(250, 'x'));
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), std::string(200, 'x'));

  // The file: one entry a line, "-" kept, a blank entry an empty line; read back; more than five lines and long
  // lines do not spill over.
  Scratch s;
  const char* home = std::getenv("HOME");
  const std::string old_home = home ? home : "";
  ::setenv("HOME", s.dir.c_str(), 1);
  Vanex_Test_Access::shared().RecentFiles(2) = "-";
  Vanex_Test_Access::shared().RecentFiles(3) = "";
  EXPECT_TRUE(R::Write_Recent_Files());
  std::ifstream in(s.path(".vxsu/plotvane.mlf"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::string(200, 'x') + "\n-\n\nF\nC\n");
  for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
  R::Load_Recent_Files();
  EXPECT_EQ(recent(), (std::vector<std::string>{std::string(200, 'x'), "-", "", "F", "C"}));
  s.put(".vxsu/plotvane.mlf", std::string(300, 'y') + "\n2\n3\n4\n5\n6\n7\n");
  R::Load_Recent_Files();
  EXPECT_EQ(recent(), (std::vector<std::string>{std::string(200, 'y'), "2", "3", "4", "5"}));
  // Unreadable: the list stays.
  fs::remove(s.path(".vxsu/plotvane.mlf"));
  fs::create_directory(s.path(".vxsu/plotvane.mlf"));
  R::Load_Recent_Files();
  EXPECT_EQ(W::State().RecentFiles(2).trimmed(), "2");
  ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
