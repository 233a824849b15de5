// The report's cell sentence for every crystal system, the transmission ratio, and the X2S crystal-study paragraph.
#include "report/Tabrix_Report_Paragraphs.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "tabrix_geometry_support.hpp"

namespace {

namespace RP = Tabrix_Report_Paragraphs;
namespace RD = Tabrix_Report_Driver;
using Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
using Lines = std::vector<std::string>;

class TabrixReportParagraphs : public tabrix_test::ClearedListingTest {
 protected:
  TabrixReportParagraphs() : ClearedListingTest("tabrix_report_paragraphs_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    // Reset first and then filled: what is not set below keeps its reset value, on which the
    // crystal-study test relies for the temperature.
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_Report_Requests::Test_Writes::report_options = {};
    Tabrix_Report_Driver::Test_Writes::report_texts = {};
    auto& f = CIF_archive_fields;
    // The values are texts and reach the report as they stand, bracketed uncertainty included. All
    // differ, and some have no bracket, so a mixed-up field or a reformatted number shows at once.
    f.cell_length_a = "10.2345(3)";
    f.cell_length_b = "7.1(1)";
    f.cell_length_c = "5.5";
    f.cell_angle_alpha = "91.1";
    f.cell_angle_beta = "92.2(2)";
    f.cell_angle_gamma = "93.3";
    f.cell_volume = "399.8(4)";
  }
};

TEST_F(TabrixReportParagraphs, TheCellSentenceGivesWhatTheCrystalSystemLeavesFree) {
  struct Case {
    std::string system;
    Lines html, latex;
  };
  const std::string V_html = "<i>V</i> = 399.8(4) \xC5<sup>3</sup>.", V_latex = "$V = 399.8(4)$ \\AA$^3$, ";
  // The first row has a further word after the system and the second a capital letter; both must
  // still be recognised. Trigonal and hexagonal give a and c, rhomboedral a and alpha, and an
  // unknown system just the volume. In LaTeX the "$" opens before the first length and closes
  // after the last, so the pieces hold together only in this order.
  for (const Case& c : {
           Case{"triclinic P", {"a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5 \xC5, ", "&alpha; = 91.1, ", "&beta; = 92.2(2), ",
                                "&gamma; = 93.3 \xB0, "},
                {"$a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5$ \\AA, ", "$\\alpha = 91.1, ", "\\beta = 92.2(2), ",
                 "\\gamma = 93.3$ \\degre, "}},
           Case{"Monoclinic", {"a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5 \xC5, ", "&beta; = 92.2(2) \xB0, "},
                {"$a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5$ \\AA, ", "$\\beta = 92.2(2) $\\degre, "}},
           Case{"orthorhombic", {"a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5 \xC5, "},
                {"$a = 10.2345(3), ", "b = 7.1(1), ", "c = 5.5$ \\AA, "}},
           Case{"tetragonal", {"a = 10.2345(3), ", "c = 5.5 \xC5, "}, {"$a = 10.2345(3), ", "c = 5.5$ \\AA, "}},
           Case{"trigonal", {"a = 10.2345(3), ", "c = 5.5 \xC5, "}, {"$a = 10.2345(3), ", "c = 5.5$ \\AA, "}},
           Case{"hexagonal", {"a = 10.2345(3), ", "c = 5.5 \xC5, "}, {"$a = 10.2345(3), ", "c = 5.5$ \\AA, "}},
           Case{"rhomboedral", {"a = 10.2345(3) \xC5, ", "&alpha; = 91.1 \xB0, "}, {"$a = 10.2345(3)$ \\AA, ", "$\\alpha = 91.1$ \\degre, "}},
           Case{"cubic", {"a = 10.2345(3) \xC5, "}, {"$a = 10.2345(3)$ \\AA, "}},
           Case{"?", {}, {}}}) {
    Tabrix_Report_Driver::Test_Writes::report_texts = {};
    CIF_archive_fields.crystal_system = c.system;
    // The kind comes from the argument and not from the report options, which are all off here. A
    // trailing blank in "LATEX " does no harm, and TXT adds no line.
    RP::report_cell_parameters("HTML");
    RP::report_cell_parameters("LATEX ");
    RP::report_cell_parameters("TXT");
    Lines html = c.html, latex = c.latex;
    html.push_back(V_html);
    latex.push_back(V_latex);
    EXPECT_EQ(RD::report_texts.HTML, html) << c.system;
    EXPECT_EQ(RD::report_texts.LATEX, latex) << c.system;
    EXPECT_TRUE(RD::report_texts.TXT.empty());
    // The volume line is left open for the caller's next words.
    RD::report_line(RD::Kind::HTML, " Z = 4");
    EXPECT_EQ(RD::report_texts.HTML.back(), V_html + " Z = 4");
  }
}

TEST_F(TabrixReportParagraphs, TheTransmissionRatio) {
  struct Case {
    std::string T_min, T_max, ratio;
  };
  // The ratio is T_min over T_max in percent, with one decimal and at least five characters: 0.8 /
  // 0.9 gives " 88.9". A "?" on either side counts as no correction and gives 100.0. A zero T_max,
  // which cannot divide, and a text that is no number both give "?".
  for (const Case& c : {Case{"0.8", "0.9", " 88.9"}, Case{"0.9", "0.9", "100.0"}, Case{"?", "0.9", "100.0"},
                        Case{"0.8", "?", "100.0"}, Case{"0.8", "0", "?"}, Case{"none", "0.9", "?"}}) {
    EXPECT_EQ(RP::transmission_ratio(c.T_min, c.T_max), c.ratio) << c.T_min << " " << c.T_max;
  }
}

TEST_F(TabrixReportParagraphs, TheCrystalStudyOfTheBenchtopSystem) {
  auto& f = CIF_archive_fields;
  f.crystal_system = "monoclinic";
  f.block_name = "x_1";
  f.crystal_colour = "colourless";
  f.chemical_formula_moiety = "C12 H22 O11";
  f.space_group_H_M = "P 21/c";
  f.absorpt_correction_T_min = "0.8";
  f.absorpt_correction_T_max = "0.9";
  // No kind is on and the name is not X2S, so this call must leave no line behind: the 35 lines
  // counted below all come from the second call.
  RP::report_crystal_study("X2SX");
  Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = true;
  RP::report_crystal_study("X2S");
  EXPECT_TRUE(RD::report_texts.HTML.empty());
  const Lines& l = RD::report_texts.LATEX;
  ASSERT_EQ(l.size(), 35u);
  EXPECT_EQ(l[1], "A colourless crystal of x\\_1 with the dimensions of ");
  // The archive fields hold no temperature at this point, so the sentence falls back to 21 degrees
  // Celsius. With "150(2)" set further down, the value is written with its bracket and in kelvin.
  EXPECT_NE(l[2].find("Data collection temperature was 21\\degre C."), std::string::npos);
  EXPECT_EQ(l[15], "The constants for the monoclinic unit cell are ");
  EXPECT_EQ(l[16], "$a = 10.2345(3), ");
  EXPECT_EQ(l[19], "$\\beta = 92.2(2) $\\degre, ");
  EXPECT_EQ(l[20], "$V = 399.8(4)$ \\AA$^3$, They are based upon the refinement of the XYZ-centroid of ?");
  // Two blanks stand before the number because transmission_ratio pads it to five characters.
  EXPECT_NE(l[22].find("is  88.9 :100."), std::string::npos);
  // The formula opened by "$Z = " is closed by the "$" after the "?" in the next line. Z was not
  // set, so its place shows the question mark.
  EXPECT_EQ(l[23], "XPREP [4] determined the space goup to be $P 2\\sb{1}/c$ with $Z = ");
  EXPECT_EQ(l[24].substr(0, 25), "?$ for the fomula unit $C");

  // The paragraph is added to what is already there, so the texts are emptied before the HTML
  // lines are counted from 0.
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  Tabrix_Report_Requests::Test_Writes::report_options.HTML_report = true;
  Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = false;
  f.ambient_temperature = "150(2)";
  RP::report_crystal_study("X2S");
  const Lines& h = RD::report_texts.HTML;
  ASSERT_EQ(h.size(), 36u);
  EXPECT_EQ(h[0], "<p class='retrait_1'>");
  EXPECT_NE(h[3].find("Data collection temperature was 150(2) K."), std::string::npos);
  // The run table stands inside a "pre" block, where the blanks are shown as written and hold its
  // columns in line.
  EXPECT_EQ(h[9], "            Run       &Omega;(start)     &Omega;(end)         &Phi;     Frames");
  EXPECT_EQ(h[13], "          </pre>");
  EXPECT_EQ(h[17], " \xB0.");
  EXPECT_EQ(h[35], "");
}

}  // namespace
