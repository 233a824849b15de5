// The plot files: the whole layout of a small plot, the rounded X maximum, the kinds' legends and formats, the
// label lengths, an empty plot, and the warning when no plotting program is named.
#include "reflections/Tabrix_Plot_Files.hpp"

#include <gtest/gtest.h>

#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace PF = Tabrix_Plot_Files;
using tabrix_reflections::ReflectionTest;

namespace {

// Writes small plot files with create_PGF_file, reads them back and checks lines by their
// position, so a header line added or removed shifts the indices used here. plot() writes p.pgf by
// its bare name and reads it from dir_, which works only while dir_ is the current folder. The
// last two tests cover start_plotvane, first with no program set and then with a script in its
// place.
class TabrixPlotFiles : public ReflectionTest {
 protected:
  TabrixPlotFiles() : ReflectionTest("tabrix_plot_") {}
  vxtest::Lines plot(const std::vector<float>& x, const std::vector<float>& y, const std::vector<std::string>& labels,
                     std::string_view kind) {
    // The point count is taken from x, so y and labels must be at least as long.
    EXPECT_TRUE(PF::create_PGF_file("p.pgf", x, y, labels, static_cast<int>(x.size()), kind));
    return vxtest::ReadLines((dir_ / "p.pgf").string());
  }
};

TEST_F(TabrixPlotFiles, TheLayoutOfAReflectionPlot) {
  const std::string label = std::string("(   1   0   0)").append(28, ' ');  // 42 characters
  // The kind arrives padded with blanks, and the legends must show it without them. The X axis
  // starts at 0 and is rounded up, while the Y limits are the plain smallest and largest values.
  const vxtest::Lines out = plot({0.1234f, 1.234f}, {10.5f, -2.f}, {label, label}, "d_hkl   ");
  const vxtest::Lines expected = {
      "# .PGF (Plotvane Graphics file) created by TABRIX:",
      "#",
      "# MAIN LEGEND TEXT: F2 = f(d_hkl)",
      "# X LEGEND TEXT   : d_hkl(A)",
      "# Y LEGEND TEXT   : F2",
      "#   XMIN XMAX     :    0.00   1.30",
      "#   YMIN YMAX     :         -2.00000        10.50000",
      "# NUMBER OF PATTERNS: 1",
      "#----------------------------------------------------------------------",
      "# >>>>>>>> PATTERN #: 1",
      "#             TITLE : F2_=_f(d_hkl)",
      "#  NUMBER OF POINTS :        2",
      "#            MARKER : 4",
      "#              SIZE : 1.5",
      "#             STYLE : 0",
      "#   DATA: X Y COMM",
      "  0.123400        10.50000     " + label,
      "  1.234000        -2.00000     " + label,
      "# END OF FILE",
  };
  EXPECT_EQ(out, expected);
  // The numbers and the gap after them take 31 characters, and the 42 of the label make 73.
  EXPECT_EQ(out[16].size(), 73u);  // labels are written whole: 22 characters less than with 64
}

TEST_F(TabrixPlotFiles, RoundedXMaximumAndKinds) {
  struct Row {
    float xmax;
    // The maximum is cut to tenths and then raised by 0.1, so 1.234 gives 1.30, and 1.3, already a
    // whole tenth, still moves on to 1.40.
    const char* line;
  } rows[] = {{1.234f, "#   XMIN XMAX     :    0.00   1.30"}, {1.3f, "#   XMIN XMAX     :    0.00   1.40"},
              {0.05f, "#   XMIN XMAX     :    0.00   0.10"}};
  for (const Row& r : rows) EXPECT_EQ(plot({r.xmax}, {1.f}, {"x"}, "sinTheta")[5], r.line) << r.xmax;
  // This kind keeps the real X limits, 2.5 and 7.25, without rounding or a start at 0, and writes
  // X in a wider column.
  vxtest::Lines out = plot({2.5f, 7.25f}, {1.f, 2.f}, {"a", "b"}, "fcf");
  EXPECT_EQ(out[5], "#   XMIN XMAX     :          2.50000         7.25000");
  EXPECT_EQ(out[16], "        2.50000         1.00000     a");
  out = plot({0.1f}, {10.f}, {"x"}, "f0 :O   ");
  EXPECT_EQ(out[2], "# MAIN LEGEND TEXT: X ray scattering factor for O   ");  // the symbol as passed
  // The title and plot_title lose the trailing blanks that the legend above keeps.
  EXPECT_EQ(out[10], "#             TITLE : O");
  EXPECT_EQ(out[14], "#             STYLE : 1");
  EXPECT_EQ(PF::plot_title, "O");
  // The name is padded with blanks and must be trimmed in the legend. For this kind the data
  // source lines come first, which moves the main legend from index 2 to 5.
  Tabrix_Plot_Files::Test_Writes::rare_earth_name = "Gd          ";
  out = plot({0.1f}, {10.f}, {"x"}, "RE_data_Re");
  EXPECT_EQ(out[2], "# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)");
  EXPECT_EQ(out[5], "# MAIN LEGEND TEXT: Neutron coherent scattering length for Gd");
  out = plot({0.1f}, {10.f}, {"x"}, "Theta");  // not the kind "theta"
  EXPECT_NE(out[3], "# X LEGEND TEXT   : Theta(deg)");
  EXPECT_EQ(plot({0.1f}, {10.f}, {"x"}, "theta")[3], "# X LEGEND TEXT   : Theta(deg)");
}

TEST_F(TabrixPlotFiles, AnEmptyPlotAndNoPlottingProgram) {
  const vxtest::Lines out = plot({}, {}, {}, "sinTheta");
  EXPECT_EQ(out[11], "#  NUMBER OF POINTS :        0");
  EXPECT_EQ(out[12], "#            MARKER : 4");
  EXPECT_EQ(out.back(), "# END OF FILE");
  // The two-point plot above has 19 lines; without its points 17 are left, so no header line is
  // dropped for an empty plot.
  EXPECT_EQ(out.size(), 17u);
  Tabrix_Test_Access::settings.Plotvane_exe.clear();
  const vxtest::Lines said = Capture(6, [] { PF::start_plotvane("p.pgf"); });
  // at() throws if nothing was said, where [] would read past the end.
  EXPECT_EQ(said.at(1), "   Warning: Plotvane is not installed");
}

TEST_F(TabrixPlotFiles, TheNamedPlottingProgramGetsTheFileAsItsArgument) {
  // A stand-in for the plotting program that keeps its arguments.
  const std::filesystem::path exe = dir_ / "plotvane.exe";
  {
    // The inner block closes the script before it is started: its text is then on disk, and Linux
    // does not execute a file still open for writing.
    std::ofstream f(exe);
    f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir_ / "args.txt").string() << "\"\n";
  }
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  // The separator is a backslash, so the start has to turn it into a slash to find the script.
  Tabrix_Test_Access::settings.Plotvane_exe = dir_.string() + "\\plotvane.exe";
  PF::start_plotvane("my plot; rm -rf x.pgf");
  // Read straight after the call, so start_plotvane must wait until the program has ended.
  EXPECT_EQ(vxtest::ReadLines((dir_ / "args.txt").string()), (vxtest::Lines{"my plot; rm -rf x.pgf"}));
}

}  // namespace
