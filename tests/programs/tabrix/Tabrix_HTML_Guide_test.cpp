// The HTML user guide: its sections from the help tables, the links of the keyword list, the texts of the settings
// shown as text, the style block, the browser, and what tidy says of the page.
#include "help/Tabrix_HTML_Guide.hpp"

#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace HG = Tabrix_HTML_Guide;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

class TabrixHTMLGuide : public vxtest::UnitListingTest {
 protected:
  TabrixHTMLGuide() : UnitListingTest("tabrix_html_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Keyword_Vocabulary::set_keyword_table();
    Tabrix_Banner::set_banner_lines();
    Tabrix_Request_Keywords::Test_Writes::requests = {};
    home_ = fs::current_path();
    fs::current_path(dir_);
    stub_ = dir_ / "stub.sh";
    args_ = dir_ / "args.txt";
    std::ofstream s(stub_);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << args_.string() << "\"\n";
    s.close();
    fs::permissions(stub_, fs::perms::owner_all);
  }
  void TearDown() override {
    fs::current_path(home_);
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Test_Access::settings.user_matrix_count = 0;
    Tabrix_Test_Access::settings.shortcut_count = 0;
    Tabrix_Request_Keywords::Test_Writes::requests = {};
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  Lines guide() {
    screen_ = Capture(6, [] { EXPECT_TRUE(HG::create_TABRIX_HTML()); });
    return vxtest::ReadLines((dir_ / "tabrix.html").string());
  }
  // The lines from the first that equals `from` (excluded) up to the first after it that equals `to` (excluded).
  static Lines between(const Lines& lines, const std::string& from, const std::string& to) {
    auto a = std::find(lines.begin(), lines.end(), from);
    if (a == lines.end()) return {};
    auto b = std::find(a + 1, lines.end(), to);
    return Lines(a + 1, b);
  }
  fs::path home_, stub_, args_;
  Lines screen_;
};

TEST_F(TabrixHTMLGuide, TheKeywordListAndTheDetailsLinkEveryNameToItsTopic) {
  const Lines html = guide();
  EXPECT_EQ(screen_, (Lines{"   ", "     The Tabrix user's guide (tabrix.html) in HTML format has been created.", "   "}));
  // The list: the 151 names in table order, each linked to an anchor of its own name.
  const Lines list = between(html, "<ul><ul>", "</ul></ul><br>");
  ASSERT_EQ(list.size(), 151u);
  EXPECT_EQ(list[0], "   <li class=\"item\"><A HREF=\"#ABSENT_HKL\">ABSENT_HKL</A>");
  const auto at = [&list](const std::string& name) {
    return std::find(list.begin(), list.end(), "   <li class=\"item\"><A HREF=\"#" + name + "\">" + name + "</A>") -
           list.begin();
  };
  EXPECT_EQ(at("OBV_REV"), at("MATR") + 1);
  EXPECT_EQ(at("MENDEL"), at("OBV_REV") + 1);
  EXPECT_LT(at("USER_MAT"), at("TRICLINIC"));
  EXPECT_EQ(at("WRITE_SG"), 150);
  EXPECT_EQ(at("ZUNIT"), 149);
  EXPECT_EQ(at("X_WAVE"), 148);
  EXPECT_EQ(at("WRITE_ZUNIT"), 147);

  // Every link reaches one anchor, and every keyword-table name reaches the block of its help topic.
  std::set<std::string> names;
  const std::regex name_re("NAME=[\"']([^\"']*)[\"']"), href_re("HREF=[\"']#([^\"']*)[\"']");
  std::vector<std::string> hrefs;
  for (const std::string& l : html) {
    for (std::sregex_iterator i(l.begin(), l.end(), name_re), e; i != e; ++i) {
      EXPECT_TRUE(names.insert((*i)[1]).second) << "anchor twice: " << (*i)[1];
    }
    for (std::sregex_iterator i(l.begin(), l.end(), href_re), e; i != e; ++i) hrefs.push_back((*i)[1]);
  }
  for (const std::string& h : hrefs) EXPECT_TRUE(names.count(h)) << "no anchor for #" << h;
  const auto details_begin = std::find(html.begin(), html.end(),
                                       "<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of Tabrix "
                                       "keywords :<br></p>");
  ASSERT_NE(details_begin, html.end());
  const auto details_end = std::find_if(details_begin, html.end(), [](const std::string& l) {
    return l.rfind("<A NAME=\"cla_section\">", 0) == 0;
  });
  int blocks = 0;
  for (auto i = details_begin + 1; i != details_end && i + 1 != details_end; ++i) {
    if (i->rfind("<A NAME=", 0) != 0 || (i + 1)->rfind("<p class='title_3'>", 0) != 0) continue;
    ++blocks;
    const std::string title = *(i + 1);
    EXPECT_NE(title.find("</p> <pre style='font-size:14' class='color_grey1'>"), std::string::npos) << title;
    // Each anchor name of the block leads to the topic whose title follows.
    for (std::sregex_iterator m(i->begin(), i->end(), name_re), e; m != e; ++m) {
      const int topic = Tabrix_Keyword_Help::help_topic((*m)[1].str());
      ASSERT_GT(topic, 0) << (*m)[1];
      EXPECT_EQ(HG::escaped(Tabrix_Keyword_Help::HELP_keyword_lines.line(topic, 2).trimmed()),
                title.substr(19, title.find("</p>") - 19))
          << (*m)[1];
    }
  }
  EXPECT_EQ(blocks, 147);
  // The list keywords are reached by their long and short names; DHA's topic has a title and no body.
  EXPECT_NE(std::find(html.begin(), html.end(), "<A NAME=\"LIST_SG\"></A><A NAME=\"LST_SG\"></A>"), html.end());
  const auto dha = std::find(html.begin(), html.end(), "<A NAME=\"DIST_DHA\"></A>");
  ASSERT_NE(dha, html.end());
  EXPECT_EQ(Lines(dha + 1, dha + 4),
            (Lines{"<p class='title_3'></p> <pre style='font-size:14' class='color_grey1'>",
                   "<A HREF=\"#kw_list\">[return to keywords list]</a>", "<hr></pre>"}));
  // CREATE_PCR is no table keyword: its block is reached through its own name.
  EXPECT_NE(std::find(html.begin(), html.end(), "<A NAME=\"CREATE_PCR\"></A>"), html.end());
}

TEST_F(TabrixHTMLGuide, TheArgumentHelpTheNewsAndTheSettingsExample) {
  const Lines html = guide();
  // The argument help: 15 entries, each its title and body in a block of its own.
  const Lines cla = between(html,
                            "<A NAME=\"cla_section\"></A><p class=\"title_1\"> List of Tabrix command line arguments "
                            ":<br></p>",
                            "<A HREF=\"#tabrix_main\">[return]</a>");
  EXPECT_EQ(std::count(cla.begin(), cla.end(), "</pre>"), 15);
  EXPECT_EQ(cla.front(), "<p class='title_3'>   &gt; MAN  :</p><pre style='font-size:14' class='color_grey1'>");
  EXPECT_EQ(cla.size(), 73u + 15u);
  // The news as the text mode writes it, in the user mode.
  const auto heading =
      std::find(html.begin(), html.end(), "<A NAME='tabrix_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in Tabrix ?<br></p>");
  ASSERT_NE(heading, html.end());
  ASSERT_EQ(*(heading + 1), "<pre>");
  const auto end = std::find(heading + 2, html.end(), "<A HREF=\"#tabrix_main\">[return]</a>");
  EXPECT_EQ(end - (heading + 2) - 1, Tabrix_News::news_line_count("all", false));
  EXPECT_EQ(std::count(heading + 2, end, "   . Nov. 09:"), 1);
  // Without user matrices and shortcuts the example ends with the pattern section and two empty lines.
  const auto ret = std::find(end + 1, html.end(), "<A HREF=\"#tabrix_main\">[return]</a>");
  ASSERT_NE(ret, html.end());
  EXPECT_EQ(*(ret - 1), "");
  EXPECT_EQ(*(ret - 2), "");
  EXPECT_EQ((ret - 3)->rfind("    N_pattern_background", 0), 0u);
  EXPECT_EQ(std::count(html.begin(), html.end(), "    <font color=\"darkred\">[USER SHORTCUTS]</font>"), 0);
  // The closing lines.
  ASSERT_GE(html.size(), 4u);
  EXPECT_EQ(Lines(html.end() - 3, html.end()),
            (Lines{"<p class='retrait_2'>last updated: <i>the Vardex Viduv developers - May 2016</i></P>", "</BODY>",
                   "</HTML>"}));
}

TEST_F(TabrixHTMLGuide, TextsOfTheSettingsAreShownAsText) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.program_author = "Lab <X> & co";
  s.user_matrix_count = 2;
  s.user_matrices[0] = {{{1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, 0.6f}}};
  s.user_matrix_texts[0] = "a<->b";
  s.user_matrices[1] = {{{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}}};
  s.user_matrix_texts[1] = "swap";
  s.shortcut_count = 1;
  s.shortcut_name[0] = "A_VERY_LONG_SHORTCUT_NAME";  // cut to 20 characters
  s.shortcut_text[0] = "DIST C1 C2 & more";
  const Lines html = guide();
  EXPECT_EQ(html[3], "     Author  : Lab &lt;X&gt; &amp; co");
  const Lines matrices = between(html, "    <font color=\"darkred\">[USER TRANSFORMATION MATRICES]</font>", "");
  EXPECT_EQ(matrices,
            (Lines{"    MAT_1                        =     1.  0.  0.    0. -1.  0.    0.  0.  1.   !  a&lt;-&gt;b",
                   "    MAT_2                        =     0.  1.  0.    1.  0.  0.    0.  0. -1.   !  swap"}));
  EXPECT_EQ(between(html, "    <font color=\"darkred\">[USER SHORTCUTS]</font>", ""),
            (Lines{"    A_VERY_LONG_SHORTCUT = DIST C1 C2 &amp; more"}));
  EXPECT_EQ(HG::escaped("F2>0. & a<b"), "F2&gt;0. &amp; a&lt;b");
}

TEST_F(TabrixHTMLGuide, TheBrowserOpensTheGuideOnlyWhenAskedAndFound) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.browser = {"\"" + stub_.string() + "\" --new-window", true};
  guide();
  EXPECT_FALSE(fs::exists(args_));  // not asked for
  Tabrix_Request_Keywords::Test_Writes::requests.MAN_HTML_browse = true;
  s.browser.defined = false;
  guide();
  EXPECT_FALSE(fs::exists(args_));  // the settings named no existing program
  s.browser.defined = true;
  guide();
  EXPECT_EQ(vxtest::ReadLines(args_.string()), (Lines{"--new-window", "tabrix.html"}));
  EXPECT_EQ(screen_.size(), 4u);  // the report and the launch line
}

TEST_F(TabrixHTMLGuide, TheStyleBlockFromTheSheetOrBuiltIn) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  const Lines built_in = Capture(6, [] { HG::write_HTML_css(6, "tabrix"); });
  ASSERT_EQ(built_in.size(), 36u);
  EXPECT_EQ(built_in[0], "<style TYPE='text/css'>");
  EXPECT_EQ(built_in[20], "");
  EXPECT_EQ(built_in[18], "           border-radius: 10px;}");
  EXPECT_EQ(built_in[35], "</style>");
  // The settings join the folder with "\": the sheet is found with either separator.
  const fs::path folder = dir_ / "sheets";
  fs::create_directories(folder);
  s.TABRIX_css = folder.string() + "\\tabrix.css";
  s.TABRIX_report_css = folder.string() + "\\tabrix_report.css";
  const std::string long_rule = "p {" + std::string(1100, 'x') + "}";
  {
    std::ofstream(folder / "tabrix.css") << "<style>\n\n   /* a comment */\n * a star line\n  .a { color:red; } /* kept */   \n"
                                         << long_rule << "\n</style>\n";
    std::ofstream(folder / "tabrix_report.css") << "/* only comments */\n\n   * and stars\n";
  }
  struct Case {
    std::string mode;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"tabrix", {"<style>", "  .a { color:red; } /* kept */", long_rule.substr(0, 1024), "</style>"}},
      {"TABRIX  ", {"<style>", "  .a { color:red; } /* kept */", long_rule.substr(0, 1024), "</style>"}},
      {"report", built_in},  // a sheet of comments only would leave the document without a style
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Capture(6, [&] { HG::write_HTML_css(6, c.mode); }), c.expected) << c.mode;
  }
  fs::remove(folder / "tabrix_report.css");
  EXPECT_EQ(HG::style_sheet_path("report"), "");
  EXPECT_EQ(HG::style_sheet_path("tabrix"), (folder / "tabrix.css").string());
  s.TABRIX_css.clear();
  EXPECT_EQ(Capture(6, [] { HG::write_HTML_css(6, "tabrix"); }), built_in);
}

// tidy (Debian package tidy) finds warnings of the page's old markup, never an error.
TEST_F(TabrixHTMLGuide, TidyFindsNoError) {
  if (std::system("command -v tidy >/dev/null 2>&1") != 0) GTEST_SKIP() << "tidy is not installed";
  guide();
  const std::string report = (dir_ / "tidy.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string html = (dir_ / "tabrix.html").string();
    if (!std::freopen(report.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) ::_exit(120);
    ::execlp("tidy", "tidy", "-q", "-e", html.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_LT(WEXITSTATUS(status), 2) << "tidy reports errors";
  for (const std::string& l : vxtest::ReadLines(report)) EXPECT_EQ(l.find("Error:"), std::string::npos) << l;
}

}  // namespace
