// Conditions report of the run and of each pattern: every block is checked line by line against the layout
// it is written with (texts, field widths, empty lines, and which of .out and .sum receives it).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SU = Vardex_Setup::detail;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using Lines = std::vector<std::string>;

namespace {

// Opening with status "replace" starts the unit on an empty file even when one of that name is
// already there. The fixture relies on this to clear both files between two blocks, and the file
// names are relative, so the scratch folder has to exist before the first call.
void open_write(int unit, const std::string& file) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(unit, file, o);
}

// A fresh run with the listing and the summary open in a folder of its own; one constant-wavelength pattern.
class Report : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the folder is there when the two units
  // are opened. The run data are program-wide: the defaults are set first and then changed,
  // otherwise a value left by an earlier test would reach the blocks.
  Report() : folder_("report_patterns") {
    RD::Set_Control_Defaults();
    RD::Run.NPATT = 1;
    RD::Run.Nph = 1;
    RD::Run.Cry = 0;
    // Blanking the file names of the whole table leaves no name from an earlier test for the
    // data-file line to print.
    for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
    open_write(7, "job.out");
    open_write(8, "job.sum");
  }
  // Both units are closed here because folder_ is destroyed after this body has run; the files
  // must no longer be open when their folder goes.
  ~Report() override {
    vx::rt::close(7);
    vx::rt::close(8);
  }
  // What a block wrote on .out and on .sum; the units start again empty for the next block.
  std::pair<Lines, Lines> written(const std::function<void()>& block) {
    // The block writes on units 7 and 8 without being given them, so it can be a plain report
    // function or a lambda that runs several blocks in the order of the listing.
    block();
    // Closing comes before reading, so the text still held by the units is in the files when
    // file_lines opens them.
    vx::rt::close(7);
    vx::rt::close(8);
    std::pair<Lines, Lines> r{file_lines("job.out"), file_lines("job.sum")};
    // The "replace" opening empties both files, so a second call in the same test sees nothing of
    // the first block.
    open_write(7, "job.out");
    open_write(8, "job.sum");
    return r;
  }
  // A reference to the run's own record, not a copy: what a test assigns through p is what the
  // report blocks read for pattern 1. It is bound before the constructor body runs, so the setting
  // of defaults must leave the record in place.
  RD::Pattern_Record& p = RD::Pattern(1);

 private:
  Scratch_Folder folder_;
};

// Pads to the 132 columns of a line that is written whole. The text may have at most 132
// characters, because the difference is unsigned; the longest case below reaches exactly 132 and
// gets no padding.
std::string pad132(const std::string& s) { return s + std::string(132 - s.size(), ' '); }

// The line is one text with a tab in it: the file code starts at column 20 and " -> Relative
// contribution:" at column 40, whatever the code's length. The title line goes to .sum alone, and
// a title that begins with COMM loses those four characters.
TEST_F(Report, DataFileLinesPutTheContributionAtColumn40AndTheTitleOnTheSummary) {
  struct Case {
    std::string name, ext, title;
    float weight;
    std::string code_part;  // the line up to column 39
    std::string sum_title;
    std::string rest = "";  // what the tabbed text leaves of a longer code, up to the line's end
  };
  // The heading takes 19 columns, so 20 characters of the code stay visible before column 40. The
  // tabbed text has 26 characters and the weight 7, covering columns 40 to 72. With 300 characters
  // the code is cut at column 132, which leaves 132 - 72 = 60 of its characters after the weight.
  const std::vector<Case> cases = {
      {"nacl_n", ".dat", "NaCl test", 1.0f, " => DAT file code: nacl_n.dat          ", " => Title:NaCl test"},
      // A blank extension shows the name alone.
      {"nacl_n", "", "NaCl", 0.5f, " => DAT file code: nacl_n              ", " => Title:NaCl"},
      // A blank name still shows one character.
      {"", "", "x", 1.0f, " => DAT file code:                     ", " => Title:x"},
      // A long code is overwritten from its 21st character by the tabbed text.
      {"abcdefghijklmnopqrstuvwxyz", ".dat", "COMMENT on the run", 0.25f,
       " => DAT file code: abcdefghijklmnopqrst", " => Title:ENT on the run"},
      // A code longer than the line is cut at its end; the tabbed text overwrites only its own columns.
      {std::string(300, 'x'), ".dat", "t", 1.0f, " => DAT file code: " + std::string(20, 'x'), " => Title:t",
       std::string(60, 'x')},
  };
  for (const Case& c : cases) {
    FE::Set_Data_File(1, c.name, c.ext);
    RD::Run.Title = c.title;
    RD::Run.W_PAT(1) = c.weight;
    auto [out, sum] = written(SU::Report_Data_Files);
    // The weight is formatted by the same runtime the report uses, while the texts and their
    // columns are literals, so a shift of the tab position shows up as a difference.
    const std::string expected =
        pad132(c.code_part + " -> Relative contribution:" + vx::rt::sformat("(f7.4)", c.weight) + c.rest);
    // Comparing whole vectors also checks the number of lines: one on .out, and the same line
    // followed by the title on .sum.
    EXPECT_EQ(out, Lines({expected})) << c.name;
    EXPECT_EQ(sum, Lines({expected, c.sum_title})) << c.name;
  }
}

// The three blocks run in one capture, since their empty lines and their order are part of the
// layout. The title and the counts appear on .out alone, so the expected .sum is just the common
// head.
TEST_F(Report, PatternHeaderCorrectionLineTitleAndCounts) {
  RD::Run.Title = "COMMNaCl";
  p.Cor = 1;
  p.Nex = 2;
  // The sign of Nsc tells how the factors are given, not how many there are; the count line prints
  // the magnitude, here 3.
  p.Nsc = -3;
  auto [out, sum] = written([] {
    SU::Report_Conditions_Header(1);
    SU::Report_Correction_File(1);
    SU::Report_Title_And_Counts(1);
  });
  // Serves twice: it is the whole expected .sum and the beginning of the expected .out.
  const Lines head = {"", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "",
                      " => Intensities corrections in file *.cor"};
  Lines expected_out = head;
  for (const std::string s : {" => Title:NaCl", "", " => Number of phases:    1", " => Number of excluded regions:    2",
                              " => Number of scattering factors supplied:    3"})
    expected_out.push_back(s);
  EXPECT_EQ(out, expected_out);
  EXPECT_EQ(sum, head);

  // Without a correction file the block writes nothing, not even an empty line, on either unit.
  p.Cor = 0;
  auto [out2, sum2] = written([] { SU::Report_Correction_File(1); });
  EXPECT_TRUE(out2.empty());
  EXPECT_TRUE(sum2.empty());
}

// The terms are joined with "+" and keep their own sign, so a coefficient of -1 reads "+ -1.0000".
// The arrow takes the place of the "+" after the last term, and the value and its sigma follow on
// the same line.
TEST_F(Report, LinearRestraintEndsItsLastTermWithAnArrow) {
  RD::Run.NLI = 1;
  RD::Linear_Restraint& r = RD::Run.Linear_Restraints(1);
  r.Identifier = "SUM_OCC";
  r.N_Coeff = 2;
  r.Coeff(1) = 1.0f;
  r.Param(1) = 5;
  r.Coeff(2) = -1.0f;
  r.Param(2) = 12;
  r.Value = 0.0f;
  r.Sigma = 0.01f;
  auto [out, sum] = written(SU::Report_Linear_Restraints);
  EXPECT_EQ(out, Lines({"", " ==>  GLOBAL LINEAR RESTRAINTS", "",
                        " =>  A set of  1 linear restraints have been provided:",
                        "    Restraint named: SUM_OCC  with   2 coefficients",
                        "  1.0000 * Par(  5) + -1.0000 * Par( 12) ->   0.00000+/-   0.01000"}));
  EXPECT_TRUE(sum.empty());
}

// The pattern options are switched on in all three cases, so a missing line comes from the run
// kind or the refined count. The matrix line needs Mat together with more than one refined
// parameter: with Mat 1 it appears for two and not for one.
TEST_F(Report, OutputOptionsFollowTheRunKindAndTheRefinedCount) {
  struct Case {
    int cry, mat, refined, pcr;
    Lines out;
  };
  const std::vector<Case> cases = {
      {0, 1, 2, 1,
       {" => Output Obs and Calc intensities on last cycle", " => Generate line printer plot",
        " => Generate file *.PRF for plot", " => Output Integrated Intensities", " => Print reflection list",
        " => Output Correlation Matrix", " => Generate new input file *.PCR"}},
      // One refined parameter has no correlation matrix.
      {0, 1, 1, 0,
       {" => Output Obs and Calc intensities on last cycle", " => Generate line printer plot",
        " => Generate file *.PRF for plot", " => Output Integrated Intensities", " => Print reflection list"}},
      // A global search keeps only the run's own options.
      {2, 1, 2, 1, {" => Output Correlation Matrix", " => Generate new input file *.PCR"}},
  };
  // Set once before the loop, because the cases vary fields of the run and not of the pattern.
  p.Ipr = 1;
  p.Ppl = 1;
  p.Prf = 1;
  p.Ioc = 1;
  p.Ls1 = 1;
  for (const Case& c : cases) {
    RD::Run.Cry = c.cry;
    RD::Run.Mat = c.mat;
    RD::Run.N_Refined = c.refined;
    RD::Run.Pcr = c.pcr;
    auto [out, sum] = written(SU::Report_Output_Options);
    EXPECT_EQ(out, c.out) << c.cry << " " << c.refined;
    EXPECT_TRUE(sum.empty());
  }
}

// A known code writes the same two lines on both files, beginning with an empty one. An unknown
// code leaves .out untouched and puts its message on .sum without the empty line, and the block
// still returns to its caller.
TEST_F(Report, DataFormatLineByInstrumentCode) {
  struct Case {
    int ins;
    Lines out, sum;
  };
  // Codes of both signs are known, so the sign belongs to the code: -4 and -11 have formats of
  // their own. The last two rows, -3 and 13, are the unknown ones.
  const std::vector<Case> cases = {
      {0,
       {"", " => Data supplied in free format for pattern:  1"},
       {"", " => Data supplied in free format for pattern:  1"}},
      {-4,
       {"", " => Data in BNBL(Synchrotron) format for pattern:  1"},
       {"", " => Data in BNBL(Synchrotron) format for pattern:  1"}},
      {10,
       {"", " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:  1"},
       {"", " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:  1"}},
      {-11,
       {"", " => Variable time data collection (format as LHPM) for pattern:  1"},
       {"", " => Variable time data collection (format as LHPM) for pattern:  1"}},
      {-3, {}, {" => Invalid instr parameter for pattern:  1"}},
      {13, {}, {" => Invalid instr parameter for pattern:  1"}},
  };
  for (const Case& c : cases) {
    p.Ins = c.ins;
    auto [out, sum] = written([] { SU::Report_Data_Format(1); });
    EXPECT_EQ(out, c.out) << c.ins;
    EXPECT_EQ(sum, c.sum) << c.ins;
  }
}

// The plot line depends on the magnitude of Ls2, as 4 and -4 both give it; 1 gives the corrected
// data and 2 gives no line. The Ls3 line comes before that of Ls2, and the analysis line goes to
// .sum alone.
TEST_F(Report, ListingOptionLines) {
  struct Case {
    int ls3, ls2, ana;
    Lines out, sum;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, {" => Print merged reflection list", " => Print corrected data"}, {}},
      {0, -4, 1, {" => Plot pattern at each cycle"}, {" => Analysis of refinement at the end"}},
      {0, 4, 0, {" => Plot pattern at each cycle"}, {}},
      {0, 2, 0, {}, {}},
  };
  for (const Case& c : cases) {
    p.Ls3 = c.ls3;
    p.Ls2 = c.ls2;
    p.Ana = c.ana;
    auto [out, sum] = written([] { SU::Report_Listing_Options(1); });
    EXPECT_EQ(out, c.out) << c.ls2;
    EXPECT_EQ(sum, c.sum) << c.ls2;
  }
}

// The wavelength, monochromator, absorption and peak-base lines go to both files. The intensity
// ratio, the note on different U,V,W and the asymmetry limit stay on .out, which is why the two
// expected lists of a case differ.
TEST_F(Report, RadiationAndAbsorptionBlock) {
  p.Lambda1 = 1.5406f;
  p.Lambda2 = 1.5444f;
  p.Weights(2) = 0.5f;
  p.Cthm = 0.8f;
  p.Rpolarz = 0.95f;
  p.AsyLim = 30.0f;
  p.Wdt = 8.0f;
  // The texts shared by the cases are kept as literals with their blanks; 1.5406 in a field of
  // eight with five decimals gives one leading blank.
  const std::string wave = " => Wavelengths:  1.54060 1.54440";
  const std::string ratio = " => Alpha2/Alpha1 ratio:   0.5000";
  const std::string mono = " => Cos(Monochromator angle)=   0.8000";
  const std::string asym = " => Asymmetry correction for angles lower than   30.000 degrees";
  const std::string base = " => Base of peaks: 2.0*HW*    8.00";
  struct Case {
    const char* what;
    int uni, ins, negative_ratio, iabscor;
    float mur, mur2;
    Lines out, sum;
  };
  // The kind of absorption correction is named when muR is not zero and the kind is known: kind 4
  // with muR 0 and kind 3 with muR 0.5 both end at the muR-eff line. Polarization appears for Ins
  // 4 but not for -4, so the sign of Ins matters here. For Uni 1 the bare type number replaces the
  // muR values.
  const std::vector<Case> cases = {
      // No absorption: the muR-eff line without the kind of correction.
      {"muR 0", 0, 0, 0, 4, 0.0f, 0.0f,
       {wave, ratio, mono, asym, " => Absorption correction (AC), muR-eff =   0.0000  0.0000", base},
       {wave, mono, " => Absorption correction (AC), muR-eff =   0.0000  0.0000", base}},
      {"synchrotron", 0, 4, 1, 2, 0.5f, 0.3f,
       {wave, ratio, " => Different U,V,W parameters for Lambda(2) will be read", mono, " => Polarization=   0.9500",
        asym, " => Absorption correction (AC), muR-eff =   0.5000  0.3000",
        " => AC : Cylinder Debye-Scherrer (Tolvan formula)", base},
       {wave, mono, " => Polarization=   0.9500", " => Absorption correction (AC), muR-eff =   0.5000  0.3000",
        " => AC : Cylinder Debye-Scherrer (Tolvan formula)", base}},
      {"transmission", 0, -4, 0, 1, 0.5f, 0.0f,
       {wave, ratio, mono, asym, " => Absorption correction (AC), muR-eff =   0.5000  0.0000",
        " => AC : Transmission geometry (STOE)", base},
       {wave, mono, " => Absorption correction (AC), muR-eff =   0.5000  0.0000",
        " => AC : Transmission geometry (STOE)", base}},
      {"unknown kind", 0, 0, 0, 3, 0.5f, 0.0f,
       {wave, ratio, mono, asym, " => Absorption correction (AC), muR-eff =   0.5000  0.0000", base},
       {wave, mono, " => Absorption correction (AC), muR-eff =   0.5000  0.0000", base}},
      // Other abscissae have no radiation lines.
      {"time of flight", 1, 0, 0, 2, 0.5f, 0.0f,
       {" => Absorption correction type: 2", base},
       {" => Absorption correction type: 2", base}},
  };
  for (const Case& c : cases) {
    p.Uni = c.uni;
    p.Ins = c.ins;
    // The flag adds a note and does not change the printed ratio, which stays at 0.5000 in the
    // case that sets it.
    p.Negative_Ratio = c.negative_ratio;
    p.Iabscor = c.iabscor;
    p.muR(1) = c.mur;
    p.muR2(1) = c.mur2;
    auto [out, sum] = written([] { SU::Report_Radiation_And_Absorption(1); });
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(sum, c.sum) << c.what;
  }
}

// The cycles and the first two relaxation factors are written for the three run kinds tested. Cry
// 0 adds the profile and lattice factors and EPS, Cry 1 adds EPS alone, and Cry 2 adds nothing.
TEST_F(Report, RefinementControlsByRunKind) {
  RD::Run.NCY = 5;
  RD::Run.R_at = 0.5f;
  RD::Run.R_an = 0.6f;
  RD::Run.R_pr = 0.7f;
  RD::Run.R_gl = 0.8f;
  RD::Run.Eps = 0.1f;
  const Lines two = {"", " => Number of cycles:    5", " => Relaxation factors ==>    for coordinates:  0.50",
                     " => for anisotropic temperature factors:  0.60"};
  const std::string eps = " => EPS-value for convergence:    0.1";
  struct Case {
    int cry;
    Lines out;
  };
  // The lists grow from the same beginning in printing order, so EPS has to be pushed last in
  // both.
  Lines all = two;
  all.push_back(" => for halfwidth/strain/size parameters:  0.70");
  all.push_back(" => for lattice constants and propagation vectors:  0.80");
  all.push_back(eps);
  Lines one = two;
  one.push_back(eps);
  const std::vector<Case> cases = {{0, all}, {1, one}, {2, two}};
  for (const Case& c : cases) {
    RD::Run.Cry = c.cry;
    auto [out, sum] = written(SU::Report_Refinement_Controls);
    EXPECT_EQ(out, c.out) << c.cry;
    EXPECT_TRUE(sum.empty());
  }
}

// The blocks are called in the order of the listing: the table, the note of a frozen height, then
// the excluded regions. The heights and codes of the points lie in Glb and Glb_Code from element
// 14 on, point k at 13 + k.
TEST_F(Report, BackgroundPointsFrozenHeightsAndExcludedRegions) {
  p.Nba = 6;
  p.Nba_Sign = 1;
  for (int k = 1; k <= 6; ++k) {
    p.Back_Pos(k) = 10.0f * static_cast<float>(k);
    p.Glb(13 + k) = 100.0f + static_cast<float>(k);
    // The code is the point's position plus 1, so the three columns of a row differ and a swap of
    // them would be seen: row 1 is 10, 101 and 11.
    p.Glb_Code(13 + k) = 10.0f * static_cast<float>(k) + 1.0f;
  }
  p.Nex = 1;
  p.Excl_Low(1) = 0.0f;
  p.Excl_High(1) = 5.5f;
  auto [out, sum] = written([] {
    SU::Report_Background_Points(1);
    // The height comes first and the position second, which is also their order in the sentence:
    // 101.00 at point 10.00.
    SU::Report_Frozen_Background(101.0f, 10.0f);
    SU::Report_Excluded_Regions(1);
  });
  Lines expected = {" => Background ==> ", "    Position   Intensity"};
  for (int k = 1; k <= 6; ++k)
    expected.push_back(vx::rt::sformat("(3f12.2)", 10.0f * static_cast<float>(k), 100.0f + static_cast<float>(k),
                                       10.0f * static_cast<float>(k) + 1.0f));
  // Pins one row as a literal, so that the rows built with sformat are not checked against the
  // formatter alone.
  EXPECT_EQ(expected[2], "       10.00      101.00       11.00");
  // This line holds one blank and is not empty; the comparison tells the two apart.
  expected.push_back(" ");
  expected.push_back(" => Background height fixed to      101.00 at point (in excluded region):        10.00");
  for (const std::string s : {"", " => Excluded regions for Pattern#  1", "    From     to", "      0.0000      5.5000"})
    expected.push_back(s);
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(sum.empty());

  // Five points are interpolated without a table; a background file has none either.
  p.Nba = 5;
  p.Nex = 0;
  EXPECT_TRUE(written([] { SU::Report_Background_Points(1); }).first.empty());
  p.Nba = 6;
  // Nba is back at 6, the value that gave a table above, so the flag alone accounts for the
  // missing table.
  p.Background_File_Flag = RD::L_True;
  EXPECT_TRUE(written([] { SU::Report_Background_Points(1); }).first.empty());
}

// The second argument chooses the form: false lists one line of real and imaginary parts per
// entry, true gives a block with the nine coefficients. The symbol is printed as stored, so "cl"
// keeps its small letter.
TEST_F(Report, ScatteringFactorsOrLengths) {
  p.Nsc = 2;
  RD::Scattering_Entry& a = p.Scat(1);
  RD::Scattering_Entry& b = p.Scat(2);
  a.Symbol = "Na";
  a.Value1 = 0.363f;
  a.Value2 = 0.0f;
  b.Symbol = "cl";
  b.Value1 = -0.5f;
  b.Value2 = 1.25f;
  // Eighths have an exact binary form, so the six printed decimals do not depend on rounding: the
  // first is 0.125000 and the ninth 1.125000.
  for (int i = 1; i <= 9; ++i) b.Table(i) = static_cast<float>(i) / 8.0f;
  auto [lengths, s1] = written([] { SU::Report_Scattering_Factors(1, false); });
  EXPECT_EQ(lengths, Lines({" => Scattering lengths (real & imaginary parts) ==>", "    For Na     0.363000  0.000000",
                            "    For cl    -0.500000  1.250000"}));
  p.Nsc = 1;
  // With Nsc 1 the block reads entry 1, so the entry that holds the coefficients is copied there.
  p.Scat(1) = b;
  auto [factors, s2] = written([] { SU::Report_Scattering_Factors(1, true); });
  EXPECT_EQ(factors, Lines({" => Scattering factors ==>", " -> For cl   Dfp= -0.500000 Dfpp=  1.250000",
                            "    Coefficients:   0.125000  0.250000  0.375000  0.500000  0.625000  0.750000  0.875000"
                            "  1.000000  1.125000"}));
  EXPECT_TRUE(s1.empty());
  EXPECT_TRUE(s2.empty());
}

// Factors given as tables (Nsc < 0): one block per factor, its points and a line with one blank; an electron
// pattern with coefficients gets the Mott-Bethe note before them.
TEST_F(Report, ScatteringFactorTablesAndTheElectronNote) {
  // The negative count selects the tables; its magnitude is the number of factors.
  p.Nsc = -2;
  // Two different lengths make sure that a block uses its own number of points and not that of its
  // neighbour.
  const int rows[2] = {5, 7};
  for (int k = 1; k <= 2; ++k) {
    RD::Scattering_Entry& e = p.Scat(k);
    e.Symbol = k == 1 ? "Na" : "Cl";
    e.Value1 = 0.25f * static_cast<float>(k);
    e.N_Table = rows[k - 1];
    for (int r = 1; r <= e.N_Table; ++r) {
      e.Abscissa(r) = 100.0f * static_cast<float>(r);
      // Dividing by r + k gives the two factors different values at the same abscissa: 10/2 = 5
      // for the first point of the first one and 10/3 for that of the second.
      e.Table(r) = 10.0f / static_cast<float>(r + k);
    }
  }
  auto [tables, s1] = written([] { SU::Report_Scattering_Factors(1, true); });
  Lines want = {" => Scattering factors ==>", "", "     *(Tables for Linear Interpolation)*", ""};
  for (int k = 1; k <= 2; ++k) {
    // The symbol fills four characters here. Value2 is not assigned in this test, so the second
    // correction is expected as zero.
    want.push_back(vx::rt::sformat("(a,a,a,f10.6,a,f10.6)", " => For ", k == 1 ? "Na  " : "Cl  ", " Dfp=",
                                   0.25f * static_cast<float>(k), " Dfpp=", 0.0f));
    want.push_back(" =>  R*=1000/d       F(R*)   ");
    want.push_back("");
    for (int r = 1; r <= rows[k - 1]; ++r)
      want.push_back(vx::rt::sformat("(4x,f10.5,4x,f10.5)", 100.0f * static_cast<float>(r),
                                     10.0f / static_cast<float>(r + k)));
    want.push_back(" ");
  }
  EXPECT_EQ(tables, want);
  EXPECT_TRUE(s1.empty());

  // The same pattern goes on with one factor given by coefficients; Job 4 makes it an electron
  // pattern and brings in the two lines of the note.
  p.Nsc = 1;
  p.Job = 4;
  p.Scat(1).Symbol = "na";
  auto [electrons, s2] = written([] { SU::Report_Scattering_Factors(1, true); });
  ASSERT_GE(electrons.size(), 3u);
  EXPECT_EQ(electrons[1], " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
  EXPECT_EQ(electrons[2], "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
}

// The elements of Glb used are 1 for the zero point, 9 for the wavelength, and 2 and 3 for the
// displacement pair, each with its code at the same index. On .sum there is just the remark that
// the wavelength is refined, without its value.
TEST_F(Report, PatternBannerZeroPointWavelengthAndDisplacement) {
  RD::Run.N_Refined = 11;
  p.Glb(1) = 0.0123f;
  p.Glb_Code(1) = 21.0f;
  p.Glb(9) = 1.5406f;
  p.Glb_Code(9) = 31.0f;
  p.Glb(2) = 0.25f;
  p.Glb_Code(2) = 41.0f;
  p.Glb(3) = -0.5f;
  p.Glb_Code(3) = 0.0f;
  p.Job = 0;
  p.Ilo = 0;
  auto [out, sum] = written([] {
    SU::Report_Refined_Count();
    SU::Report_Pattern_Banner(1);
    SU::Report_Zero_Point(1);
    SU::Report_Refined_Wavelength(1);
    SU::Report_Displacement(1);
  });
  EXPECT_EQ(out, Lines({" => Number of Least-Squares parameters varied:    11", "", " =>--------------------------->",
                        " =>------->  PATTERN number:  1", " =>--------------------------->",
                        " => Global parameters and codes ==>", " => Zero-point:     0.0123   21.0000",
                        " => Refined Wavelength:  1.540600   31.00",
                        " => Displacement peak-shift parameter and code:     0.25   41.00",
                        " => Transparency peak-shift parameter and code:    -0.50    0.00"}));
  EXPECT_EQ(sum, Lines({" => Wavelength is refined"}));

  // The Debye-Scherrer geometries name the two displacements.
  struct Case {
    int job, ilo;
    bool debye_scherrer;
  };
  // Jobs 1 and 3 give the Debye-Scherrer names whatever they are paired with here at Ilo 0, and
  // Job 0 gets them from Ilo 3 or -2. Job 2 with Ilo 1 keeps the plain displacement text.
  for (const Case c : {Case{1, 0, true}, Case{3, 0, true}, Case{0, 3, true}, Case{0, -2, true}, Case{2, 1, false}}) {
    p.Job = c.job;
    p.Ilo = c.ilo;
    const Lines o = written([] { SU::Report_Displacement(1); }).first;
    ASSERT_EQ(o.size(), 2u);
    if (c.debye_scherrer) {
      EXPECT_EQ(o[0], " => Perpendicular Displacement parameter and code:     0.25   41.00") << c.job << " " << c.ilo;
      EXPECT_EQ(o[1], " => Parallel      Displacement parameter and code:    -0.50    0.00") << c.job << " " << c.ilo;
    } else {
      EXPECT_EQ(o[0], " => Displacement peak-shift parameter and code:     0.25   41.00") << c.job << " " << c.ilo;
    }
  }
}

// The codes of elements 11 and 12 are left at zero and still printed, since the microabsorption
// line lists the three value and code pairs together. On .sum a short remark stands for that line,
// while the Fourier window is written alike on both files.
TEST_F(Report, MicroabsorptionAndFourierWindow) {
  p.Glb(10) = 0.9f;
  p.Glb(11) = 0.1f;
  p.Glb(12) = 0.2f;
  p.Glb_Code(10) = 51.0f;
  p.Fourier_Window = 12.0f;
  struct Case {
    int more, ilo, nba, sign;
    Lines out, sum;
  };
  const std::string micro = " => Microabsorption parameters P0,Cp,Tau:   0.9000   51.00  0.1000    0.00  0.2000    0.00";
  const std::string window = " => Window for Fourier filtering :   12.00";
  // More 1 is enough for the microabsorption line, but More 3 gives it with Ilo -1 and not with
  // Ilo 1. The window needs Nba and its sign together: 2 with sign -1 is Fourier filtering, 2 with
  // sign 1 is not.
  const std::vector<Case> cases = {
      {1, 0, 0, 1, {micro}, {" => Microabsorption is refined"}},
      {3, -1, 0, 1, {micro}, {" => Microabsorption is refined"}},
      {3, 1, 0, 1, {}, {}},
      {0, 0, 2, -1, {window}, {window}},
      {0, 0, 2, 1, {}, {}},
  };
  for (const Case& c : cases) {
    p.More = c.more;
    p.Ilo = c.ilo;
    p.Nba = c.nba;
    p.Nba_Sign = c.sign;
    auto [out, sum] = written([] { SU::Report_Microabsorption_And_Window(1); });
    EXPECT_EQ(out, c.out) << c.more << " " << c.ilo << " " << c.nba;
    EXPECT_EQ(sum, c.sum) << c.more << " " << c.ilo << " " << c.nba;
  }
}

TEST_F(Report, BackgroundCoefficientsByKind) {
  p.Bkpos = 40.0f;
  // Coefficient k has the value k, so a printed number tells which coefficient it came from. Just
  // the first has a code, which shows whether a row of codes belongs to the right group.
  for (int k = 1; k <= 24; ++k) {
    p.Glb(13 + k) = static_cast<float>(k);
    p.Glb_Code(13 + k) = k == 1 ? 21.0f : 0.0f;
  }
  // Builds a row of six values starting at coefficient k0. G12.5 leaves four blanks after the
  // digits, so a row ends in blanks that belong to the expected text.
  const auto g6 = [](int k0) {
    std::string s;
    for (int k = k0; k < k0 + 6; ++k) s += vx::rt::sformat("(g12.5)", static_cast<float>(k));
    return s;
  };
  const auto c6 = [](int k0) {
    return vx::rt::sformat("(6f12.2)", k0 == 1 ? 21.0f : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  };
  // These two literals anchor the helpers, since the expected listings below are built from them.
  EXPECT_EQ(c6(1), "       21.00        0.00        0.00        0.00        0.00        0.00");
  EXPECT_EQ(g6(1).substr(0, 24), "  1.0000      2.0000    ");
  const Lines poly = {" => Background parameters and codes ==>",
                      " => Origin of polynomial at 2theta/TOF/E(KeV):   40.000 ", g6(1), c6(1)};
  struct Case {
    int nba, sign;
    Lines out;
  };
  // The second group of the twelve-term polynomial has wider fields than the first, G15.6 against
  // G12.5, so it cannot come from g6.
  Lines twelve = poly;
  twelve.push_back(vx::rt::sformat("(6g15.6)", 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f));
  twelve.push_back(c6(7));
  Lines cheb = {" => Background parameters and codes for Chebychev polynomials ==>"};
  // Four groups of six make the 24 Chebychev terms, with F12.5 values in place of the G format;
  // the cosine series below has three groups, 18 terms.
  for (int k0 : {1, 7, 13, 19}) {
    std::string s;
    for (int k = k0; k < k0 + 6; ++k) s += vx::rt::sformat("(f12.5)", static_cast<float>(k));
    cheb.push_back(s);
    cheb.push_back(c6(k0));
  }
  EXPECT_EQ(cheb[1].substr(0, 12), "     1.00000");
  Lines cosine = {" => Background parameters and codes for cosine Fourier series ==>"};
  for (int k0 : {1, 7, 13}) {
    cosine.push_back(g6(k0));
    cosine.push_back(c6(k0));
  }
  // B7..B12 are not part of the Debye-like listing.
  const Lines debye = {" => Background Polynomial parameters and codes ==>", "", g6(1), c6(1),
                       " => Background Bc(i) parameters and codes ==>", "", g6(13), c6(13),
                       " => Background D(i) parameters and codes ==>", "", g6(19), c6(19)};
  // A background read from a file has four coefficients a, b, c, d, taken from the first four of
  // the 24 values set above.
  const Lines file = {"",
                      " => Background read from file and transformed according to:",
                      "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b",
                      "",
                      " => Background coefficients a,b,c,d and codes ==>",
                      "",
                      "              1.000000    2.000000    3.000000    4.000000",
                      "                 21.00        0.00        0.00        0.00"};
  // The kind is the product of Nba and its sign: 0, -3, -5, -4, -1 and 1 have a listing, while -2
  // (Fourier filtering) and 6 (points) have no coefficients here. The sign decides between the
  // file listing of 1 and the Debye-like one of -1.
  const std::vector<Case> cases = {{0, 1, poly},   {3, -1, twelve}, {5, -1, cheb}, {4, -1, cosine},
                                   {1, -1, debye}, {1, 1, file},    {2, -1, {}},   {6, 1, {}}};
  for (const Case& c : cases) {
    p.Nba = c.nba;
    p.Nba_Sign = c.sign;
    auto [out, sum] = written([] { SU::Report_Background_Coefficients(1); });
    EXPECT_EQ(out, c.out) << c.nba * c.sign;
    EXPECT_TRUE(sum.empty());
  }
}

// The controls step freezes refined heights inside excluded regions (a point on a limit is inside) and
// reports each one between the background table and the excluded-region table.
TEST_F(Report, ControlsStepFreezesHeightsOnAndInsideTheExcludedRegion) {
  // Unlike the tests above, this one runs the complete controls step, so the freezing is checked
  // together with its place in the listing.
  p.Job = 1;
  p.Nba = 6;
  p.Nba_Sign = 1;
  p.Background_Refined = RD::L_True;
  for (int k = 1; k <= 6; ++k) {
    p.Back_Pos(k) = 10.0f * static_cast<float>(k);
    p.Glb(13 + k) = 100.0f;
    p.Glb_Code(13 + k) = 11.0f;
  }
  p.Nex = 1;
  p.Excl_Low(1) = 5.0f;
  // The upper limit equals the position of point 2. Points at 10 and 20 are therefore frozen, the
  // first inside and the second on the limit, and the point at 30 keeps its code.
  p.Excl_High(1) = 20.0f;
  // The closing line still reports 3, although two codes are cleared in this step: freezing a
  // height does not lower the count.
  RD::Run.N_Refined = 3;
  const Lines out = written(SU::Global_Options_And_Controls).first;
  // The table is found by its heading, so the lines that the step writes before it do not matter
  // to this test.
  const auto at = std::find(out.begin(), out.end(), " => Background ==> ");
  ASSERT_NE(at, out.end());
  // Skips the two heading lines and the six rows of the table; the rest of the listing is compared
  // to its end.
  const Lines tail(at + 8, out.end());
  EXPECT_EQ(tail, Lines({" ", " => Background height fixed to      100.00 at point (in excluded region):        10.00",
                         " => Background height fixed to      100.00 at point (in excluded region):        20.00", "",
                         " => Excluded regions for Pattern#  1", "    From     to", "      5.0000     20.0000",
                         " => Number of Least-Squares parameters varied:     3"}));
  // The table shows the codes as given; the frozen ones are cleared after it.
  EXPECT_EQ(*(at + 2), "       10.00      100.00       11.00");
  // Elements 14 and 15 belong to points 1 and 2, and element 16 to point 3, the first one outside
  // the region.
  EXPECT_EQ(p.Glb_Code(14), 0.0f);
  EXPECT_EQ(p.Glb_Code(15), 0.0f);
  EXPECT_EQ(p.Glb_Code(16), 11.0f);
}

// The run and pattern conditions of the NaCl job as the set-up writes them, from the data-file line to the
// reading of the data (.out) and to the first phase line (.sum). Checked by hand once against the layouts:
// the data-file line (column 40 tab, F7.4, padded to 132), the conditions header with its empty lines, the
// title and counts (I4), the output options of Prf, Ioc and Pcr, the free-format line, the plot line of Ls2
// (the reader turns Ls2 0 into 4 for the plotted pattern), the radiation block of a constant-wavelength
// pattern (2F8.5, F8.4, F8.3, 2F8.4, F8.2), the cycles (I4), relaxation factors (F5.2) and EPS (F6.1), the
// refined count (I5), the banner, zero point (2F10.4), the polynomial listing (F8.3, 6G12.5, 6F12.2) and the
// Debye-Scherrer displacement names of a neutron pattern (2F8.2). The job-kind, description and profile
// lines between them are those of the description texts.
TEST(ReportGolden, NaClConditionsOfTheRunAndOfThePattern) {
  Scratch_Folder folder("report_patterns_golden");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  // The job is closed first, so that its two files are complete when they are read.
  engine_test::close_job();
  // Takes the lines from the first one that begins with the start text up to, but without, the
  // next that begins with the stop text. A stop text before the start is passed over. A missing
  // start gives an empty list, and a missing stop gives the rest of the file.
  const auto slice = [](const Lines& all, const std::string& first, const std::string& stop) {
    Lines r;
    bool in = false;
    for (const std::string& l : all) {
      if (!in && l.rfind(first, 0) == 0) in = true;
      if (in && l.rfind(stop, 0) == 0) break;
      if (in) r.push_back(l);
    }
    return r;
  };
  const std::string dir = std::string(VX_TEST_DATA_DIR) + "/engine/conditions/";
  // The two files end at different marks, because the .out section runs on to the reading of the
  // data while the .sum section is over at the first phase line.
  EXPECT_EQ(slice(file_lines("nacl_n.out"), " => DAT file code:", " => Reading Intensity data"),
            file_lines(dir + "nacl_n_patterns.out"));
  EXPECT_EQ(slice(file_lines("nacl_n.sum"), " => DAT file code:", " =>-------> Pattern#"),
            file_lines(dir + "nacl_n_patterns.sum"));
}

}  // namespace
