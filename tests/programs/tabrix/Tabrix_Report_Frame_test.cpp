// The structural report's LaTeX frame with its logos, and the symbol, file-name and value transformations.
#include "report/Tabrix_Report_Frame.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tabrix_geometry_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace {

namespace RF = Tabrix_Report_Frame;
namespace fs = std::filesystem;
using RF::Markup;

TEST(TabrixReportFrame, SpaceGroupSymbolsInEachMarkup) {
  struct Case {
    std::string symbol, html, latex;
  };
  // The first blank of a symbol becomes two hard spaces and each later one a single space. A digit
  // pair such as 21 or 63 is a screw axis, its second digit set low. In LaTeX "-1" and "-3" become
  // an overlined digit without the minus, while "-6" keeps its sign; HTML keeps the minus in all
  // three.
  for (const Case& c : {Case{"P 21/c", "<i>P</i>&nbsp;&nbsp;2<sub>1</sub>/<i>c</i>", "\\textit{P}~~2\\sb{1}/\\textit{c}"},
                        Case{"P 21 21 21", "<i>P</i>&nbsp;&nbsp;2<sub>1</sub>&nbsp;2<sub>1</sub>&nbsp;2<sub>1</sub>",
                             "\\textit{P}~~2\\sb{1}~2\\sb{1}~2\\sb{1}"},
                        Case{"P -1", "<i>P</i>&nbsp;&nbsp;-1", "\\textit{P}~~\\overline{1}"},
                        Case{"P -6 2 m", "<i>P</i>&nbsp;&nbsp;-6&nbsp;2&nbsp;<i>m</i>", "\\textit{P}~~-6~2~\\textit{m}"},
                        Case{"I 41/a -3 2/d", "<i>I</i>&nbsp;&nbsp;4<sub>1</sub>/<i>a</i>&nbsp;-3&nbsp;2/<i>d</i>",
                             "\\textit{I}~~4\\sb{1}/\\textit{a}~\\overline{3}~2/\\textit{d}"},
                        Case{"P 63/m m c", "<i>P</i>&nbsp;&nbsp;6<sub>3</sub>/<i>m</i>&nbsp;<i>m</i>&nbsp;<i>c</i>",
                             "\\textit{P}~~6\\sb{3}/\\textit{m}~\\textit{m}~\\textit{c}"}}) {
    // The order of the two calls matters: the letters are set in italics first, and the subscript
    // step then works on that marked-up text. "P 21/c" goes through
    // "<i>P</i>&nbsp;&nbsp;21/<i>c</i>" before its 21 becomes "2<sub>1</sub>".
    EXPECT_EQ(RF::SG_symbol_subscripts(RF::SG_symbol_italic(c.symbol, Markup::HTML), Markup::HTML), c.html) << c.symbol;
    EXPECT_EQ(RF::SG_symbol_subscripts(RF::SG_symbol_italic(c.symbol, Markup::LaTeX), Markup::LaTeX), c.latex)
        << c.symbol;
  }
  EXPECT_EQ(RF::SG_symbol_italic("P 21/c", Markup::HTML), "<i>P</i>&nbsp;&nbsp;21/<i>c</i>");
  // Markup makes the text grow: "\textit{a}" takes 10 characters, so 200 letters would need 2000.
  // The result stays within 256.
  EXPECT_LE(RF::SG_symbol_italic(std::string(200, 'a'), Markup::LaTeX).size(), 256u);
}

TEST(TabrixReportFrame, NamesAndValuesAreMadeSafeForTheirMarkup) {
  // The blank after "\bs" ends the command name; without it LaTeX would read "\bsmy" as one
  // unknown command.
  EXPECT_EQ(RF::latex_file_name("C:\\my_data"), "C:\\bs my\\_data");
  EXPECT_EQ(RF::latex_file_name("/home/x/a_b_c.cif"), "/home/x/a\\_b\\_c.cif");
  // The "&" of the input must not be handled after the angle brackets, or the new "&lt;" would
  // turn into "&amp;lt;".
  EXPECT_EQ(RF::escaped_value("<script>a & b</script>", Markup::HTML), "&lt;script&gt;a &amp; b&lt;/script&gt;");
  // The replacements contain braces and backslashes themselves, so each input character is to be
  // replaced once. Going over the result again would spoil "\textbackslash{}" by escaping its
  // braces.
  EXPECT_EQ(RF::escaped_value("\\input{x} 5% #1 a_b & $c$ ~^", Markup::LaTeX),
            "\\textbackslash{}input\\{x\\} 5\\% \\#1 a\\_b \\& \\$c\\$ \\textasciitilde{}\\textasciicircum{}");
  EXPECT_EQ(RF::escaped_value("C12 H22 O11", Markup::LaTeX), "C12 H22 O11");
}

class TabrixReportFrameFiles : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportFrameFiles() : ClearedFolderListingTest("tabrix_report_frame_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    ::unsetenv("TABRIX");
    // The list of copied logos outlives a test, so it is emptied here. With TABRIX unset as well,
    // a test starts without a logo folder and has to name its own.
    Tabrix_Report_Frame::Test_Writes::copied_logos.clear();
  }
};

TEST_F(TabrixReportFrameFiles, ThePreambleShowsTheLogosFoundAndCopiesOnlyWhatIsMissing) {
  const std::vector<std::string> plain = RF::latex_preambule("archive.cif");
  ASSERT_EQ(plain.size(), 70u);
  EXPECT_EQ(plain[1], "%      Starting CIF file : archive.cif");
  EXPECT_EQ(plain[6], "\\documentclass[11pt , a4paper]{article}");
  EXPECT_EQ(plain[7], "\\usepackage[latin1]{inputenc}");
  // The accented letters are single Latin-1 bytes, as the latin1 option of the line checked above
  // demands. The literal is split after \xE7 because the "a" that follows is a hexadecimal digit
  // and would be taken into the escape.
  EXPECT_EQ(plain[9], "\\usepackage[francais,english]{babel} % adaptation de LaTeX \xE0 la langue fran\xE7" "aise");
  EXPECT_EQ(plain[66], "\\begin{document}");
  EXPECT_EQ(plain.back(), "");

  fs::create_directories("home/img");
  ::setenv("TABRIX", (fs::current_path() / "home").c_str(), 1);
  Tabrix_Test_Access::settings.report_logo_1 = "one.png";
  Tabrix_Test_Access::settings.report_logo_2 = "two.png";
  // Both logos are named in the settings, but just this one exists in the img folder under TABRIX.
  // The missing "one.png" has to drop out of the figure without leaving a gap.
  std::ofstream("home/img/two.png") << "logo two";
  std::vector<std::string> l = RF::latex_preambule("archive.cif");
  // The figure adds five lines to the 70 of the plain preamble; the last four are compared below.
  ASSERT_EQ(l.size(), 75u);
  EXPECT_EQ(std::vector<std::string>(l.end() - 4, l.end()),
            (std::vector<std::string>{"\\begin{figure}[h]", " \\includegraphics[height=30.pt]{two.png}",
                                      "\\end{figure}", ""}));
  // The figure names the logo without a folder, so LaTeX needs a copy beside the report. The list
  // records which files were put there by the program.
  EXPECT_EQ(RF::copied_logos, std::vector<std::string>{"two.png"});
  EXPECT_TRUE(fs::exists("two.png"));

  // The user's own file of a logo's name is neither replaced nor listed for removal.
  std::ofstream("home/img/one.png") << "logo one";
  std::ofstream("one.png") << "mine";
  l = RF::latex_preambule("archive.cif");
  // Both logos now share one line of the figure, so the block keeps its length and this line its
  // place, third from the end.
  EXPECT_EQ(l[l.size() - 3], " \\includegraphics[height=30.pt]{one.png}  \\includegraphics[height=30.pt]{two.png}");
  EXPECT_EQ(RF::copied_logos, std::vector<std::string>{});  // two.png stands in the folder since the last copy
  std::ifstream in("one.png");
  std::string mine;
  std::getline(in, mine);
  EXPECT_EQ(mine, "mine");
}

TEST_F(TabrixReportFrameFiles, TheEndNamesTheProgramAndItsContact) {
  const std::vector<std::string> e = RF::latex_end();
  const RF::Version_Texts v = RF::version_texts();
  ASSERT_EQ(e.size(), 4u);
  // This line opens the footnote and the colour group and leaves both open; the "}}" at the end of
  // the next line closes them. The two lines must stay together and in this order.
  EXPECT_EQ(e[1], "\\footnote{\\noindent \\textcolor{gris50}{This structural report has been created through \\href{http://" +
                      v.web_address + "}{TABRIX} (" + v.release_text + ").");
  EXPECT_EQ(v.web_address.find("://"), std::string::npos);
  EXPECT_EQ(e[2], "Please report bugs and problems to \\href{mailto:" + v.contact_email + "}{" + v.contact_email + "}.}}");
  EXPECT_EQ(e[3], "\\end{document}");
}

}  // namespace
