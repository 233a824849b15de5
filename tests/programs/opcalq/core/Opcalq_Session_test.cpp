// The space-group calculator's session without a window: groups from symbols and generators, settings, refusals.
#include "core/Opcalq_Session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OS = Opcalq_Session;

namespace {

TEST(OpcalqSession, GeneratorsAreCutAtSemicolons) {
  EXPECT_EQ(OS::cut_generators("  -x,-y,-z; x,-y,z+1/2"), (std::vector<std::string>{"-x,-y,-z", " x,-y,z+1/2"}));
  EXPECT_EQ(OS::cut_generators("-x,-y,-z; x,-y,z+1/2;"), (std::vector<std::string>{"-x,-y,-z", " x,-y,z+1/2"}));
  EXPECT_EQ(OS::cut_generators("a;;b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(OS::cut_generators("   ").empty());
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven.append("g").append(std::to_string(i)).append(";");
  const std::vector<std::string> ten = OS::cut_generators(eleven);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.back(), "g10");
  // A generator is at most 60 characters, the text at most 512.
  EXPECT_EQ(OS::cut_generators(std::string(100, 'x'))[0].size(), 60u);
  EXPECT_EQ(OS::cut_generators(std::string(600, ';')).size(), 10u);
}

// Each step that the library refuses hands its message back and leaves the group as it was.
TEST(OpcalqSession, ARefusedStepSaysWhyAndKeepsTheGroup) {
  OS::Session session;
  std::string error;
  ASSERT_TRUE(OS::set_group(session, "  P 21/c ", error)) << error;
  EXPECT_EQ(session.group.Number, 14);
  EXPECT_TRUE(OS::change_setting(session, "a,b,c ; 0,0,0", error)) << error;
  EXPECT_EQ(session.group.Number, 14);
  struct Refusal {
    const char* what;
    bool (*step)(OS::Session&, std::string&);
  };
  for (const Refusal& r : {
           Refusal{"unknown symbol", [](OS::Session& s, std::string& e) { return OS::set_group(s, "Q 99 zz", e); }},
           Refusal{"number above 230", [](OS::Session& s, std::string& e) { return OS::set_group(s, "231", e); }},
           Refusal{"generators", [](OS::Session& s, std::string& e) {
                     return OS::set_group_from_generators(s, OS::cut_generators("x,y,z;x,y"), e);
                   }},
           Refusal{"unreadable setting", [](OS::Session& s, std::string& e) { return OS::change_setting(s, "2a,b", e); }},
           Refusal{"division by zero", [](OS::Session& s, std::string& e) {
                     return OS::change_setting(s, "a,b,c;1/0,0,0", e);
                   }},
       }) {
    error.clear();
    EXPECT_FALSE(r.step(session, error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
    EXPECT_EQ(session.group.Number, 14) << r.what;
    EXPECT_EQ(session.group.Multiplicity, 4) << r.what;
  }
  ASSERT_TRUE(OS::set_group_from_generators(session, OS::cut_generators("-x,-y,-z; x,-y,z+1/2"), error)) << error;
  EXPECT_EQ(session.group.Number, 13);
}

// A symbol that is no group's is said so where the Hall reading would speak of its lattice code; a word it refuses
// and a number out of range keep the library's own words.
TEST(OpcalqSession, AnUnknownSymbolIsSaidToBeNoGroup) {
  const struct {
    const char* symbol;
    const char* said;
  } cases[] = {
      {"Q 99 zz", "Problems in SpaceGroup: Q 99 zz => the HM symbol or the number is incorrect"},
      {"-Z 2", "Problems in SpaceGroup: -Z 2 => the HM symbol or the number is incorrect"},
      {"P 7", "The symbol: 7 is not allowed"},
      {"231", "Number of Space Group out of limits"},
  };
  for (const auto& c : cases) {
    OS::Session session;
    std::string error;
    EXPECT_FALSE(OS::set_group(session, c.symbol, error)) << c.symbol;
    EXPECT_EQ(error, c.said) << c.symbol;
  }
}

}  // namespace
