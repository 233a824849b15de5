// The report blocks of the run set-up for the conditions of each pattern and for each phase: the phase
// block of the NaCl and anglesite jobs against golden listings, and the variants of each block on tiny
// run data (job titles, geometry, weights, background and profile texts, symmetry styles, occupancy lines,
// content tables, profile headers, code words and the phase header lines).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "codes/Vardex_Refinement_Codes.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "driver/Vardex_Engine.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine_test_support.hpp"
#include "math/orvl_math_general.hpp"
#include "reader_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "support/listing_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace CT = ORVL_Chemical_Tables;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SU = Vardex_Setup::detail;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using Lines = std::vector<std::string>;

// What a call writes on the listing (7) and the summary (8), and its stop code (-1 when it returned).
struct Written {
  Lines out, sum, screen;
  // No stop code used in these tests is negative, so -1 can stand for a normal return.
  int stop = -1;
};

// Runs one report block with units 7 and 8 on fresh files and the screen captured. A stop request
// is caught here, so a block that ends the run still leaves the lines it wrote before stopping,
// and a test can check them together with the code.
Written capture(const std::function<void()>& call) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "unit7.txt", o);
  vx::rt::open(8, "unit8.txt", o);
  Written w;
  {
    // The inner braces end the screen capture before the files are read back; its lines must be
    // copied into the result while the object is still alive.
    Screen_Capture screen("report_screen.txt");
    try {
      call();
    } catch (const vx::rt::Stop_Request& s) {
      w.stop = s.code();
    }
    w.screen = screen.lines();
  }
  // Closing both units completes their files, and it comes after the catch so that it also happens
  // when the block stopped the run.
  vx::rt::close(7);
  vx::rt::close(8);
  w.out = file_lines("unit7.txt");
  w.sum = file_lines("unit8.txt");
  return w;
}

// ---------------------------------------------------------------- the phase block of whole jobs

// The job read from its control file, tables loaded and codes numbered, as the phase loop finds it.
class Job_Phase_Block {
 public:
  // Goes through the steps that precede the phase loop and then runs the set-up of phase 1, in a
  // fixed order: control file, tables, parameter numbers, code words, radiation of the patterns.
  // The phase set-up takes its data from program-wide stores, so a step left out would show in its
  // listing or end the run.
  explicit Job_Phase_Block(const std::string& code, bool symmetry_file = false)
      : folder_("report_phases_" + code) {
    // The input files of both jobs are copied whichever is asked for, so one list serves the two.
    for (const char* f : {"nacl_n.pcr", "nacl_n.dat", "pbso4_pnma.pcr"})
      std::filesystem::copy_file(Data_Dir + f, f, std::filesystem::copy_options::overwrite_existing);
    // A constructor returns no value and cannot hold a fatal assertion, so a failed read is
    // recorded here and the tests then check the stop code before they go on.
    EXPECT_EQ(engine_test::read_job_control_file(code), 0) << code;
    // The tables stay loaded for the life of the object; the destructor releases the same four.
    CT::Load_Element_Table();
    CT::Load_Dispersion_Table();
    CT::Load_Xray_FF_Table();
    CT::Load_Magnetic_FF_Table();
    // The species counts outlive a job, so they are cleared before the phase set-up; otherwise the
    // second job of a test would start with the species of the first.
    Vardex_Test_Access::values<Vardex_Scattering_Data::Scattering_Data_Store>().Species_Count.fill(0);
    // The parameters are numbered first and the code words are rebuilt afterwards, since
    // rebuilding needs the numbers.
    Vardex_Refinement_Codes::Assign_Parameter_Numbers();
    Vardex_Refinement_Codes::Rebuild_Code_Words();
    for (int p = 1; p <= RD::Run.NPATT; ++p) SU::Radiation_Index(p);
    // The option and unit 3 must both be ready before the phase set-up, which writes the symmetry
    // file while it runs.
    if (symmetry_file) {
      RD::Run.Sym = 1;
      vx::rt::OpenOptions o;
      o.status = "replace";
      o.action = "write";
      vx::rt::open(3, "job.sym", o);
    }
    // The result is kept as a member, so a test can look at the listing, the summary and the stop
    // code after the run data have moved on.
    written = capture([] { SU::Phase_Setup(1); });
    // Unit 3 is not handled by capture, so it is closed here before the file is read.
    if (symmetry_file) {
      vx::rt::close(3);
      sym = file_lines("job.sym");
    }
  }
  // Releases what the constructor loaded and puts the tolerance of the math library back to its
  // default. Both are program-wide, and the next job in the same process must find them as at the
  // start.
  ~Job_Phase_Block() {
    CT::Release_Element_Table();
    CT::Release_Dispersion_Table();
    CT::Release_Xray_FF_Table();
    CT::Release_Magnetic_FF_Table();
    orvl_math_general::set_epsg_default();
  }
  // The listing of the phase report, up to where the reflections of the phase begin.
  Lines report() const {
    // Copies the listing up to the Laue symmetry line, without that line. If the line is missing
    // the complete listing is returned, and the comparison with the golden file then shows the
    // difference.
    Lines r;
    for (const std::string& l : written.out) {
      if (l.rfind(" => Laue symmetry ", 0) == 0) break;
      r.push_back(l);
    }
    return r;
  }
  Written written;
  Lines sym;

 private:
  Scratch_Folder folder_;
};

// The golden listings were checked by hand once against the layouts of the phase header (rule of 80 "-",
// " => Phase  No." I2, six blanks and A70 name, the per-pattern lines, the counts I4), the symmetry report
// (header texts, I4 multiplicity, A25 centric text, A51 lattice text, operator lines I4 ": (" I2 ") " A14
// " --> " A14 " + {" 3F8.4 "}", cubic triplets right-aligned in 14), the atom table (1X,A,1X,A,12X,5F10.5,
// 7X,4I5 and 17X,"Codes: ",5F10.5), the occupancy sentences, the ATZ lines (2(A,F14.2)), the content tables
// (5X,10(F8.4,A,A,A) and 10(5X,F8.4,A,A,A)), the density (F8.3), the profile record (G14.6, F8.4, F12.5,
// 3F12.5, 2F12.4, 6F9.4, 2F8.4, 4F12.5, 3F12.5, 2F12.5), the S_L/D_L lines (2F10.5), the code words (F8.3,
// under the " ==> CODEWORDS" header I3) and the cell-constraint line with the 5-character Laue class; the
// space-group and cell listings between them are the symmetry and cell services' own.
TEST(SetupReportPhases, PhaseBlockOfTheJobsMatchesTheirGoldenListings) {
  // The listing is compared with a golden file, while the summary is short enough to stand here in
  // full: the pattern line, the kind of refinement and the density.
  struct Case {
    std::string code, golden;
    Lines sum;
  };
  const std::vector<Case> cases = {
      {"nacl_n", "nacl_phase_report.out",
       {" =>-------> Pattern#  1", " => Crystal Structure Refinement for phase: 1",
        " => The density (volumic mass) of phase 1 is:    2.170 g/cm3"}},
      {"pbso4_pnma", "pbso4_phase_report.out",
       {" =>-------> Pattern#  1", " => Crystal Structure Refinement for phase: 1",
        " => The density (volumic mass) of phase 1 is:    6.321 g/cm3"}},
  };
  for (const Case& c : cases) {
    // The object lives for one turn of the loop, so the tables and the scratch folder of the first
    // job are gone before the second begins.
    Job_Phase_Block job(c.code);
    // A run that stopped early would give a shortened listing; ending here reports the cause and
    // not a long list of differing lines.
    ASSERT_EQ(job.written.stop, -1) << c.code;
    vxtest::ExpectSameListing(job.report(), vxtest::Fixture("engine/setup", c.golden), c.code);
    vxtest::ExpectSameListing(job.written.sum, c.sum, c.code + " .sum");
  }
}

// The symmetry file: the phase heading, the symmetry report again, the site heading, then per atom its site
// information: the special position 4c of P n m a (one mirror besides the identity) and the general 8d.
TEST(SetupReportPhases, SymmetryFileHoldsThePhaseSymmetryAndTheSiteOfEveryAtom) {
  // The job is run with the symmetry option on, which also sends the symmetry report and the site
  // information to unit 3. Group P n m a has 8 operations, so an atom on a site with 2 of them,
  // the identity and a mirror, has 8 / 2 = 4 positions.
  Job_Phase_Block job("pbso4_pnma", true);
  ASSERT_EQ(job.written.stop, -1);
  // Checks the length before the first seven lines are taken by iterator.
  ASSERT_GE(job.sym.size(), 12u);
  vxtest::ExpectSameLines(Lines(job.sym.begin(), job.sym.begin() + 7),
                          {"", "            --------------------------------", "            SYMMETRY INFORMATION ON PHASE: 1",
                           "            --------------------------------", "", "",
                           " => Symmetry information on space group: P n m a             "});
  // Finds the first line equal to the heading and returns it with the lines after it, at most
  // count in total and cut at the end of the file. An unknown heading gives an empty list, which
  // the comparisons report as missing lines.
  auto block = [&](const std::string& head, size_t count) {
    for (size_t i = 0; i < job.sym.size(); ++i)
      if (job.sym[i] == head) return Lines(job.sym.begin() + static_cast<long>(i), job.sym.begin() + static_cast<long>(std::min(i + count, job.sym.size())));
    return Lines{};
  };
  vxtest::ExpectSameLines(block("       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE: 1", 4),
                          {"       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE: 1",
                           "       -------------------------------------------------", "", ""});
  // Ten lines: the atom, the list heading, one operator besides the identity, a blank line, the
  // orbit heading, another blank line and the four positions. Coordinates are brought back into
  // the cell, so 0.5 - 0.16700 gives 0.33300 for the second position and -0.16700 gives 0.83300
  // for the third.
  vxtest::ExpectSameLines(
      block("  -> Information on Atom: Pb     at position:    0.18790   0.25000   0.16700  Multiplicity:   4", 10),
      {"  -> Information on Atom: Pb     at position:    0.18790   0.25000   0.16700  Multiplicity:   4",
       "     List of symmetry operators and symmetry elements of the site point group:",
       // The element overwrites the 40-character operator text from column 50; the text's last blank stays.
       "     Operator  2:  x,-y+1/2,z                    m x,1/4,z ", "", "     --> Complete orbit of the atom: Pb    ", "",
       "         Pb(  1)     0.18790  0.25000  0.16700    x,y,z",
       "         Pb(  2)     0.68790  0.25000  0.33300    x+1/2,-y+1/2,-z+1/2",
       "         Pb(  3)     0.81210  0.75000  0.83300    -x,y+1/2,-z",
       "         Pb(  4)     0.31210  0.75000  0.66700    -x+1/2,-y,z+1/2"});
  const Lines o3 =
      block("  -> Information on Atom: O3     at position:    0.08110   0.02720   0.80860  Multiplicity:   8", 13);
  // The helper may return fewer lines than asked for, so the size is checked before index 12 is
  // used. Five lines precede the orbit, which puts the eighth position at index 12; its z is 0.5 -
  // 0.80860 + 1 = 0.69140.
  ASSERT_EQ(o3.size(), 13u);
  EXPECT_EQ(o3[1], "     The above atom is in a general position (no constraints in atom positions)");
  EXPECT_EQ(o3[12], "         O3(  8)     0.58110  0.02720  0.69140    x+1/2,y,-z+1/2");
  // The run data are shared by the tests of the process and the job object does not reset this
  // option, so it is switched off here, as unit 3 is closed by now.
  RD::Run.Sym = 0;
}

// ---------------------------------------------------------------- blocks on tiny run data

class SetupReportBlocks : public ::testing::Test {
 protected:
  SetupReportBlocks() : folder_("report_blocks") {}
  // Brings the run back to one X-ray pattern and one phase before each test. The pattern record is
  // replaced as a whole, because the tests below change many of its fields; phase records are not
  // cleared here, and the tests that use them do it themselves.
  void SetUp() override {
    RD::Set_Control_Defaults();
    RD::Run.NPATT = 1;
    RD::Run.Nph = 1;
    RD::Run.Cry = 0;
    RD::Pattern(1) = RD::Pattern_Record{};
    RD::Pattern(1).Job = 0;
    // Profile function 5 is the starting choice; the tests on profiles set their own number.
    RD::Pattern(1).Npr = 5;
  }
  Scratch_Folder folder_;
};

// The title depends on Job, on the run kind and on the integrated option together. The same lines
// go to both files, and the block also sets the X-ray flag of the pattern, which the geometry and
// low-angle blocks read later.
TEST_F(SetupReportBlocks, JobTitleLinesByJobCryAndInt) {
  struct Case {
    int job, cry, integrated;
    Lines expected;
    int xray;
  };
  // A negative job adds a line to the title of its kind: time of flight for -1, structure factors
  // for -4. Jobs 2 and -3 are pattern calculations and have no title here; they get their text
  // from the geometry block.
  const std::vector<Case> cases = {
      {0, 0, 0, {" => Global Refinement of X-ray powder diffraction data"}, 1},
      {0, 4, 0, {" => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"}, 1},
      {1, 0, 0, {" => Global Refinement of neutron powder data "}, 0},
      {-1, 0, 0, {" => Global Refinement of neutron powder data ", " => Neutron Time-Of-Flight data"}, 0},
      {1, 0, 1,
       {" => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios"},
       0},
      {-4, 0, 0,
       {" => Global Refinement of Electron diffraction data ",
        " => Calculation of Electron Diffraction structure factors"},
       0},
      // The electron title is replaced for a global calculation kind only, never for integrated intensities.
      {4, 0, 1, {" => Global Refinement of Electron diffraction data "}, 0},
      {4, 2, 0, {" => Refinement/Calculation of Electron Diffraction integrated intensity data"}, 0},
      {2, 0, 0, {}, 0},
      {-3, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    RD::Pattern(1).Job = c.job;
    RD::Pattern(1).Int = c.integrated;
    // Cleared before each case, so a flag of 1 after the call was set by the block and not left by
    // the case before.
    RD::Pattern(1).Xray_Pattern_Flag = 0;
    RD::Run.Cry = c.cry;
    Written w = capture([] { SU::Report_Job_Kind(1); });
    const std::string what = "Job " + std::to_string(c.job) + " Cry " + std::to_string(c.cry);
    Lines expected = c.expected;
    // The X-ray title is a 132-character text written whole.
    if (c.job == 0) expected[0].resize(132, ' ');
    vxtest::ExpectSameLines(w.out, expected, what);
    vxtest::ExpectSameLines(w.sum, expected, what + " .sum");
    EXPECT_EQ(RD::Pattern(1).Xray_Pattern_Flag, c.xray) << what;
  }
}

// The geometry line follows Ilo and the abscissa line follows Uni, and both go to the two files.
// The text of a pattern calculation is written on .out alone, so the Job 2 case has one line more
// there than on .sum.
TEST_F(SetupReportBlocks, GeometryAndAbscissaLines) {
  struct Case {
    int job, ilo, uni, cry;
    Lines out, sum;
    int stop;
  };
  // An Ilo without a geometry of its own, such as 7, gives no line and no error. An unknown job is
  // an error: 5 ends the run with code 1, but -5 passes when Cry is 2, because the list is then
  // skipped before the job is looked at.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, {"    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"},
       {"    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"}, -1},
      {0, -2, 3, 0, {"    Debye-Scherrer Geometry (X-rays)", " => Abcisa variable is Q in recipr. Angstr"},
       {"    Debye-Scherrer Geometry (X-rays)", " => Abcisa variable is Q in recipr. Angstr"}, -1},
      {0, 7, 0, 0, {}, {}, -1},
      {2, 3, 0, 0, {" => Pattern calculation, X-ray", "    Synchrotron Debye-Scherrer Geometry"},
       {"    Synchrotron Debye-Scherrer Geometry"}, -1},
      // Neutron patterns have no geometry line.
      {1, 0, 2, 0, {" => Abcisa variable is Energy in Kev"}, {" => Abcisa variable is Energy in Kev"}, -1},
      {-3, 0, 0, 0, {" => Pattern calculation, Neutrons"}, {}, -1},
      {5, 0, 0, 0, {}, {}, 1},
      // With a global calculation kind the whole list is skipped, an invalid job included.
      {-5, 0, 0, 2, {}, {}, -1},
  };
  for (const Case& c : cases) {
    RD::Pattern(1).Job = c.job;
    RD::Pattern(1).Ilo = c.ilo;
    RD::Pattern(1).Uni = c.uni;
    // Stands in for the job-kind block, which would set this flag first in a run. Job 2 leaves it
    // at 0 and still gets its geometry line, so the job number counts as well.
    RD::Pattern(1).Xray_Pattern_Flag = c.job == 0 ? 1 : 0;
    RD::Run.Cry = c.cry;
    Written w = capture([] { SU::Report_Geometry_And_Abscissa(1); });
    const std::string what = "Job " + std::to_string(c.job) + " Ilo " + std::to_string(c.ilo);
    vxtest::ExpectSameLines(w.out, c.out, what);
    vxtest::ExpectSameLines(w.sum, c.sum, what + " .sum");
    EXPECT_EQ(w.stop, c.stop) << what;
    if (c.stop == 1) {
      // The screen must have a line before back() may be called; the message is the last thing
      // written before the stop.
      ASSERT_FALSE(w.screen.empty());
      // The line is trimmed on the right, so the check does not depend on the blanks that fill the
      // message.
      EXPECT_EQ(vx::rt::trim(w.screen.back()), " =>  Invalid JOBTYP");
    }
  }
}

// The orientation model is named for Nor 1 and 3, while -2 and 0 give no line. A weighting choice
// without its own text, such as 7, falls back to the conventional weights, so the weighting line
// is present in all the cases.
TEST_F(SetupReportBlocks, OrientationAndWeightingLines) {
  struct Case {
    int nor, iwg, integrated;
    Lines out;
  };
  // The integrated option changes the wording of choices 2 and 3. For a profile, SHELX-like
  // weights print four coefficients, a, b, d and f; for integrated intensities c and e are added,
  // which shows as 0.3000 and 0.5000 in the last row.
  const std::vector<Case> cases = {
      {1, 0, 0, {" => March-Dollase model for preferred orientation", " => Conventional weights: w=1.0/Variance(yobs)"}},
      {-2, 7, 0, {" => Conventional weights: w=1.0/Variance(yobs)"}},
      {3, 1, 0,
       {" => Multi-axial March-Dollase-Wright model for preferred orientation",
        " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"}},
      {0, 2, 0, {" => Unit weights will be applied"}},
      {0, 2, 1, {" => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"}},
      {0, 3, 0,
       {" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
        "    with P = f*max(0,yobs)+(1-f)*ycal", "",
        "    User=gigen weighting coefficients:   a        b        d        f",
        "    WGHT                               0.1000   0.2000   0.4000   0.6000"}},
      {0, 3, 1,
       {" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]",
        "    with P = f*max(0,Fo^2)+(1-f)*Fc^2", "    q=exp[c*(sin(theta)/lambda)^2] if c is positive",
        "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative", "",
        "    User=gigen weighting coefficients:   a        b        c        d        e        f",
        "    WGHT                               0.1000   0.2000   0.3000   0.4000   0.5000   0.6000"}},
  };
  // The weighting table may exist already when this test runs. It is allocated here just when it
  // does not, and released at the end under the same condition, so the test gives back what it
  // took and no more.
  const bool had = D::WGHT.allocated();
  if (!had) D::WGHT.allocate(1);
  // Six different values make a coefficient printed in the wrong column visible.
  D::WGHT(1) = D::Weighting_Record{false, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  for (const Case& c : cases) {
    RD::Pattern(1).Nor = c.nor;
    RD::Pattern(1).Iwg = c.iwg;
    RD::Pattern(1).Int = c.integrated;
    Written w = capture([] { SU::Report_Orientation_And_Weights(1); });
    const std::string what = "Nor " + std::to_string(c.nor) + " Iwg " + std::to_string(c.iwg);
    vxtest::ExpectSameLines(w.out, c.out, what);
    EXPECT_TRUE(w.sum.empty()) << what;
  }
  if (!had) D::WGHT.deallocate();
}

// The kind of background follows from Nba and its sign together, and the function text from Npr
// and the abscissa. The ordinal is the number with "th" after it, whatever the number, so "2th"
// and "3th" are the expected texts.
TEST_F(SetupReportBlocks, BackgroundAndProfileLines) {
  const std::string asym = " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)";
  struct Case {
    int nba, sign, npr, uni;
    Lines out;
  };
  // Positive counts above 1 are points: 2 with the plus sign is interpolated linearly. With the
  // minus sign, 1, 3, 4 and 5 are functions, while 7 is again a number of points, now joined by
  // cubic splines. Function 3 has no text of its own, so the list ends at the selection line.
  const std::vector<Case> cases = {
      {0, 1, 6, 0,
       {asym, " => Background refined by polynomial function", " => The    6th default profile function was selected",
        " => Normalized Pearson VII (m exponent variable)", "                 X and Y parameters correspond to:",
        "                m=m0+100*X/2theta+10000*Y/2theta**2 "}},
      {1, 1, 2, 0, {asym, " => Background read from file", " => The    2th default profile function was selected"}},
      {1, -1, 3, 0,
       {asym, " => Background refined by Debye-like and Polynomial functions",
        " => The    3th default profile function was selected"}},
      {2, 1, 3, 0,
       {asym, " => Background linearly interpolated between the    2 points given",
        " => The    3th default profile function was selected"}},
      {7, -1, 3, 0,
       {asym, " => Background interpolated by cubic splines between the    7 points given",
        " => The    3th default profile function was selected"}},
      {5, -1, 8, 0,
       {asym, " => Background adjusted by 24-terms Chebychev polynomials ",
        " => The    8th default profile function was selected",
        " => Numerical profile provided by user in file GLOBAL.SHP"}},
      {4, -1, 7, 1,
       {asym, " => Background adjusted by 12/18-terms cosine Fourier series ",
        " => The    7th default profile function was selected", " => T-C-H Pseudo-Voigt function for Time-of-flight",
        "    This function is supposedly appropriate for pulse-shaping TOF machines ", ""}},
      {3, -1, 13, 1,
       {asym, " => Background adjusted by 12-terms polynomial function ",
        " => The   13th default profile function was selected", " => T.O.F Profile Function #3 ",
        "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
        "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "}},
  };
  for (const Case& c : cases) {
    RD::Pattern(1).Nba = c.nba;
    RD::Pattern(1).Nba_Sign = c.sign;
    RD::Pattern(1).Npr = c.npr;
    RD::Pattern(1).Uni = c.uni;
    RD::Pattern(1).Int = 0;
    Written w = capture([] { SU::Report_Background_And_Profile(1); });
    const std::string what = "Nba " + std::to_string(c.sign * c.nba) + " Npr " + std::to_string(c.npr);
    vxtest::ExpectSameLines(w.out, c.out, what);
    // The summary receives the selection line alone. It is the third line in each case, after the
    // asymmetry and background lines, so index 2 is valid for the whole table.
    vxtest::ExpectSameLines(w.sum, {c.out[2]}, what + " .sum");
  }
}

// The two blocks share one capture because the second depends on the first: the background block
// raises the plot option from 1 to 2 when it finds Fourier filtering, and the plot block then
// announces the background file. Called the other way round, the plot block would still see 1.
TEST_F(SetupReportBlocks, FourierFilteringForcesTheBackgroundFileOption) {
  RD::Pattern(1).Nba = 2;
  RD::Pattern(1).Nba_Sign = -1;
  RD::Pattern(1).Ppl = 1;
  Written w = capture([] {
    SU::Report_Background_And_Profile(1);
    SU::Report_Plot_Option(1);
  });
  // Three lines at least are needed before index 1 and back() are used.
  ASSERT_GE(w.out.size(), 3u);
  EXPECT_EQ(w.out[1], " => Background adjusted by Fourier filtering ");
  EXPECT_EQ(w.out.back(), " => Generate bacground file *.bac");
  EXPECT_EQ(RD::Pattern(1).Ppl, 2);
}

// With integrated intensities there is no profile to describe, so the block returns before its
// first line, the asymmetry one included.
TEST_F(SetupReportBlocks, IntegratedIntensitiesHaveNoBackgroundOrProfileLines) {
  RD::Pattern(1).Int = 1;
  Written w = capture([] { SU::Report_Background_And_Profile(1); });
  EXPECT_TRUE(w.out.empty());
  EXPECT_TRUE(w.sum.empty());
}

// Functions 7 and 12 at Uni 0 end with an eight-line note. The positions are counted from the end,
// since the number of lines before the note differs between the two functions.
TEST_F(SetupReportBlocks, AxialDivergenceProfilesCarryTheNote) {
  for (int npr : {7, 12}) {
    RD::Pattern(1).Npr = npr;
    RD::Pattern(1).Uni = 0;
    Written w = capture([] { SU::Report_Background_And_Profile(1); });
    // The length is checked first because the subtractions below are unsigned and need at least
    // eight lines.
    ASSERT_GE(w.out.size(), 12u) << npr;
    EXPECT_EQ(w.out[w.out.size() - 8], "    This function is convoluted with asymmetry due to axial ") << npr;
    EXPECT_EQ(w.out[w.out.size() - 5], "    and using the method of:") << npr;
    EXPECT_EQ(w.out.back(), "") << npr;
    // The bound i + 1 leaves out the last line of the note, which is empty and has no four leading
    // blanks.
    for (size_t i = w.out.size() - 8; i + 1 < w.out.size(); ++i) EXPECT_EQ(w.out[i].substr(0, 4), "    ") << npr;
  }
}

// The scale line is for X-ray patterns with Ilo 0, 3 or -1; Ilo 1 has none, and neither has a
// pattern without the X-ray flag. The second half checks the global search, which writes its line
// on both files before it ends the run for having no parameters.
TEST_F(SetupReportBlocks, LowAngleScaleAndGlobalSearchLines) {
  RD::Pattern(1).Sent0 = 12.5f;
  struct Case {
    int ilo, xray;
    bool line;
  };
  for (const Case& c : std::vector<Case>{{0, 1, true}, {3, 1, true}, {-1, 1, true}, {1, 1, false}, {0, 0, false}}) {
    RD::Pattern(1).Ilo = c.ilo;
    RD::Pattern(1).Xray_Pattern_Flag = c.xray;
    Written w = capture([] { SU::Report_Low_Angle_Scale(1); });
    Lines expected;
    if (c.line) expected = {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=   12.50"};
    vxtest::ExpectSameLines(w.out, expected, "Ilo " + std::to_string(c.ilo));
  }
  // Cry 3 selects simulated annealing. Zero parameters give the count line, a question on the
  // screen and stop code 1, in that order.
  RD::Run.Cry = 3;
  RD::Run.Nre = 0;
  Written w = capture([] { SU::Report_Global_Search(); });
  vxtest::ExpectSameLines(w.out, {" => Simulated Annealing for a number of   0 parameters"});
  vxtest::ExpectSameLines(w.sum, {" => Simulated Annealing for a number of   0 parameters"});
  EXPECT_EQ(w.stop, 1);
  ASSERT_FALSE(w.screen.empty());
  EXPECT_EQ(w.screen.back(), " => Simulated Annealing for 0 parameters???");
}

// Operators given in the file: the header of that form and both operator styles.
TEST_F(SetupReportBlocks, SymmetryOperatorsReadFromFileInBothStyles) {
  // The phase record is cleared first, as records keep what an earlier test put there. Isy 1 then
  // says that the operators come from the file, and MagMat 0 that none of them has magnetic
  // matrices.
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Isy = 1;
  ph.Nsym = 3;
  ph.MagMat = 0;
  struct Case {
    int laue, cen;
    std::vector<int> codes;
    Lines operators;
    std::string treated;
  };
  // In hexagonal style 24 is taken from the code's magnitude, and an improper code moves on by the
  // 12 proper rotations: 25 gives 1, and -26 gives 2 + 12 = 14. Code 3 would give -21 and is left
  // out. In cubic style -1 gives 1 + 24 = 25 and 5 stays 5.
  const std::vector<Case> cases = {
      // 6/mmm: hexagonal style; a code whose index is not positive is not printed.
      {12, 2, {25, -26, 3},
       {"   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.5000}",
        "   2: (14) -3+ ( 0, 0, z) --> (   y,-x+y,-z) + {  0.0000  0.0000  0.5000}"},
       " -> The structure is treated as centrosymmetric    "},
      // Rhombohedral axes (Laue 6): cubic style, improper codes after the 24 proper ones.
      {6, 1, {1, -1, 5},
       {"   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.5000}",
        "   2: (25)  -1            -->     (-x,-y,-z) + {  0.0000  0.0000  0.5000}",
        "   3: ( 5)  3+ ( x, x, x) -->     ( z, x, y) + {  0.0000  0.0000  0.5000}"},
       " -> The structure is treated as non-centrosymmetric"},
  };
  for (const Case& c : cases) {
    ph.Laue = c.laue;
    // Cen 2 stands for a centrosymmetric structure and 1 for one that is not; the treated line
    // shows which was used.
    ph.Cen = c.cen;
    for (int i = 1; i <= 3; ++i) {
      // The operators are numbered from 1 and the vector from 0, hence the shift by one.
      ph.Op(i).Rot = c.codes[static_cast<size_t>(i - 1)];
      ph.Op(i).Tr = {0.0f, 0.0f, 0.5f};
    }
    Written w = capture([] { SU::Write_Phase_Symmetry(1, 7); });
    // The multiplicity stays 3 in both cases, although the first prints two operator lines: it is
    // the number of operators given and not of those printed.
    Lines expected = {"",
                      " => Symmetry operators read from file",
                      "",
                      "  => NUMSPG:" + std::string(c.laue < 10 ? "  " : " ") + std::to_string(c.laue) + " NMAGR:  0",
                      "",
                      " -> The multiplicity of the general position is:   3",
                      c.treated,
                      "",
                      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation"};
    expected.insert(expected.end(), c.operators.begin(), c.operators.end());
    vxtest::ExpectSameLines(w.out, expected, "Laue " + std::to_string(c.laue));
    // The call also leaves the choice of axes in the symmetry service. The hexagonal case comes
    // first, so the second shows that the flag is cleared again and not just set.
    EXPECT_EQ(CS::Current_Hexagonal_Axes, c.laue == 12);
  }
}

// A magnetic phase of operators (Jbt 1, Isy 1) with two magnetic matrices per operator: each operator line is
// followed by its two matrices and their phases, and a centric phase whose centre carries time reversal ends
// with the non-centrosymmetric line.
TEST_F(SetupReportBlocks, MagneticMatricesFollowTheirOperators) {
  // Two operators and two matrices for each make four matrices. The first index of MagM is the
  // matrix and the second the operator, so the phase given to MagM(2, 1) is printed with the
  // second matrix of operator 1.
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Jbt = 1;
  ph.Isy = 1;
  ph.Nsym = 2;
  ph.MagMat = 2;
  ph.Laue = 3;
  ph.Cen = 2;
  ph.Op(1).Rot = 1;
  // The operator number differs from the matrix numbers of its neighbour, so a matrix listed under
  // the wrong operator would be seen.
  ph.Op(2).Rot = 2;
  ph.Op(2).Tr = {0.5f, 0.0f, 0.0f};
  ph.MagM(1, 1).Rot = 1;
  ph.MagM(2, 1).Rot = -1;
  ph.MagM(2, 1).Ph = 0.25f;
  ph.MagM(1, 2).Rot = 2;
  ph.MagM(2, 2).Rot = -2;
  // Entry 3 is one past the two operators. The value -1 adds the closing line on the magnetic
  // structure and leaves the treated line above as centrosymmetric, because that one speaks of the
  // crystal structure.
  ph.Time_Reversal(3) = -1;
  Written w = capture([] { SU::Write_Phase_Symmetry(1, 7); });
  // The matrix texts are taken from the symmetry service and fitted to 13 characters, so the test
  // checks which entry is chosen. An improper matrix lies 24 entries further on: -1 is entry 25
  // and -2 is entry 26.
  const auto form = [](int entry) { return vx::rt::fit(CS::Cubic_Moment_Texts(entry).view(), 13); };
  Lines expected = {"",
                    " => Symmetry operators read from file",
                    "",
                    "  => NUMSPG:  3 NMAGR:  2",
                    "",
                    " -> The multiplicity of the general position is:   2",
                    " -> The structure is treated as centrosymmetric    ",
                    "",
                    "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
                    "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
                    "      ( 1): " + form(1) + " MPhas:       0.0000",
                    "      ( 2): " + form(25) + " MPhas:       0.2500",
                    "   2: ( 2)   2 ( 0, 0, z) -->     (-x,-y, z) + {  0.5000  0.0000  0.0000}",
                    "      ( 1): " + form(2) + " MPhas:       0.0000",
                    "      ( 2): " + form(26) + " MPhas:       0.0000",
                    " => The magnetic structure is non-centrosymmetric"};
  vxtest::ExpectSameLines(w.out, expected, "Jbt 1, Isy 1");
}

// A hexagonal group from its symbol: the header lines and the operators in the hexagonal style.
TEST_F(SetupReportBlocks, SpaceGroupInHexagonalAxes) {
  // Isy 0 says that the group comes from its symbol. The group is set first and its operators are
  // read into the phase afterwards, as a run does it before the report.
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Isy = 0;
  ph.SpaceGroup_Symbol = "P 63/m m c";
  CS::Set_SpaceGroup(ph.SpaceGroup_Symbol.view(), ph.SpG);
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, ph.SpaceGroup_Symbol.view(), D::NMAGM);
  // Both are set to zero on purpose. The last checks of the test find the Laue class of 6/mmm and
  // Cen 2, so the report itself must have filled them in.
  ph.Laue = 0;
  ph.Cen = 0;
  Written w = capture([] { SU::Write_Phase_Symmetry(1, 7); });
  // Eight header lines and twelve operators. The multiplicity is 24, but the centre at the origin
  // supplies the other half, so the reduced set has 24 / 2 = 12.
  ASSERT_EQ(w.out.size(), 8u + 12u);
  vxtest::ExpectSameLines(Lines(w.out.begin(), w.out.begin() + 9),
                          {"", " => Symmetry information on space group: P 63/m m c          ",
                           " -> The multiplicity of the general position is:  24",
                           " -> The space group is Centric (-1 at origin)   ",
                           " -> Lattice type  P: { 000 }                                       ",
                           " -> Reduced set of symmetry operators:", "",
                           "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
                           "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}"});
  // Every operator is a proper rotation of the hexagonal table, indices 1 to 12, each once.
  std::vector<int> seen(13, 0);
  // The operators may come in any order, so they are identified by the index printed in the line
  // and counted, not compared by position.
  for (size_t i = 8; i < w.out.size(); ++i) {
    // The columns follow from the layout: a number of four characters, ": (", then the index at 7
    // and 8, the element text at 11 to 24, and after " --> " the operator text at 30 to 43.
    const int index = std::stoi(w.out[i].substr(7, 2));
    // Ends the test on an index outside the table before it is used to count and to look up the
    // texts.
    ASSERT_TRUE(index >= 1 && index <= 12) << w.out[i];
    ++seen[static_cast<size_t>(index)];
    EXPECT_EQ(w.out[i].substr(11, 14), std::string(CS::Hexagonal_Element_Texts(index).view())) << w.out[i];
    EXPECT_EQ(w.out[i].substr(30, 14), std::string(CS::Hexagonal_Operator_Texts(index).view())) << w.out[i];
  }
  // Twelve lines with each index found once also means that none was repeated or left out.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], 1) << k;
  EXPECT_EQ(ph.Laue, CS::Laue_Class_Number("6/mmm"));
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_TRUE(CS::Current_Hexagonal_Axes);
}

TEST_F(SetupReportBlocks, AnIllegalSpaceGroupSymbolStopsTheRun) {
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Isy = 0;
  // Number 0 means that the group was not recognised. The symbol is set directly in the record, so
  // the test does not depend on how the symmetry service answers such a text.
  ph.SpG.Number = 0;
  ph.SpG.HM_Symbol = "Q 9 z";
  Written w = capture([] { SU::Write_Phase_Symmetry(1, 7); });
  // The heading has already been written when the run stops, so the listing ends after the symbol
  // and the reason is given on the screen.
  EXPECT_EQ(w.stop, 1);
  vxtest::ExpectSameLines(w.out, {"", " => Symmetry information on space group: Q 9 z               "});
  ASSERT_FALSE(w.screen.empty());
  EXPECT_EQ(w.screen.back(), " =>  Space Group Symbol Q 9 z is illegal: reflections cannot be generated!");
}

// The four lines of the convention are written in each case, and the mean occupancy decides about
// one more: sites partly occupied for a low mean, the factor used for a mean of 1 or above.
TEST_F(SetupReportBlocks, OccupancyConventionLineByMeanOccupancy) {
  const Lines head = {"", " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
                      "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
                      "  (If this is not the case, change the order of atoms to obtain correct values for the content "
                      "of the unit cell)"};
  struct Case {
    float mean, first;
    std::string extra;
  };
  // 0.99999994 is the largest float below 1 and gets neither line, so a mean that misses 1 by
  // rounding is not reported as partial occupation. A mean that is not a number fails both
  // comparisons and adds nothing either.
  const std::vector<Case> cases = {
      {0.5f, 1.0f, "    The phase contains sites partially occupied"},
      {1.2f, 2.5f, "    The given occupation factors have been obtained mutiplying m/M by   2.5000"},
      {1.0f, 1.0f, "    The given occupation factors have been obtained mutiplying m/M by   1.0000"},
      {0.99999994f, 1.0f, ""},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, ""},
  };
  for (const Case& c : cases) {
    Written w = capture([&] { SU::Report_Occupancy_Convention(1, c.mean, c.first); });
    Lines expected = head;
    // An empty text in the table means that no fifth line is expected.
    if (!c.extra.empty()) expected.push_back(c.extra);
    vxtest::ExpectSameLines(w.out, expected, "mean " + std::to_string(c.mean));
  }
}

// Form-factor atoms list their two lines of form-factor parameters; a SASH atom its harmonic object, whose
// indices follow its kind.
TEST_F(SetupReportBlocks, FormFactorAtomsAndTheirHarmonicObjects) {
  // Type SASH with N_t 4 makes this a form-factor atom with a harmonic object, and Spc says which
  // one: 2, the object filled in below.
  RD::Control_Atom_Record& a = RD::Atoms(1);
  a.Atom = "C60";
  a.Typ = "SASH";
  a.N_t = 4;
  a.Spc = 2;
  a.Val(RD::atom::Occ) = 1.0f;
  // Fourteen parameters in steps of 0.5 fill two lines of seven, so the second line starts with 8
  // x 0.5 = 4.0. One code is set, which shows that the codes line starts at the same parameter as
  // the values.
  for (int i = 0; i < 14; ++i) a.Val(RD::atom::Form_First + i) = 0.5f * static_cast<float>(i + 1);
  a.Code(RD::atom::Form_First) = 21.0f;
  RD::SASH_Object& s = RD::SASH(2);
  s.Type = "ylmp";
  s.N_Terms = 2;
  // The list is stored by columns: 0.8 and -0.6 belong to the second column. The printed rows are
  // therefore 0, 0.8, 0.6 and 0, -0.6, 0.8, and a transposed output would swap the signs.
  s.Matrix = vx::rt::M3<float>{1, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f};
  const int terms[2][3] = {{0, 0, 1}, {2, 1, 0}};
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 3; ++i) s.Terms(i + 1, t + 1) = terms[t][i];
  Written w = capture([&] { SU::Report_Atom_Table_Row(1); });
  // Two lines for the atom, four for the form factor and its codes, and six for the harmonic
  // object.
  ASSERT_EQ(w.out.size(), 12u);
  EXPECT_EQ(w.out[2], "                 Formf:    0.50000   1.00000   1.50000   2.00000   2.50000   3.00000   3.50000");
  EXPECT_EQ(w.out[3], "                 Codes:   21.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000");
  EXPECT_EQ(w.out[4].substr(0, 34), "                 Formf:    4.00000");
  vxtest::ExpectSameLines(Lines(w.out.begin() + 6, w.out.end()),
                          {"  Symmetry Adapted Spherical Harmonics: ylmp   Number of coefficients:   2",
                           "  Transformation matrix to local cartesian axes: ",
                           "                   1.0000    0.0000    0.0000",
                           "                   0.0000    0.8000    0.6000",
                           "                   0.0000   -0.6000    0.8000",
                           "  Indices of ylmp (l,m,p):   0  0  1    2  1  0"});
  // The same object printed as another kind: klj has two indices a term, so the third number
  // stored for each term is left out and the terms read 0 0 and 2 1.
  s.Type = "klj";
  w = capture([&] { SU::Report_Harmonic_Object(2); });
  ASSERT_EQ(w.out.size(), 6u);
  EXPECT_EQ(w.out[0], "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   2");
  EXPECT_EQ(w.out[5], "  Indices of Klj (l,j):   0  0    2  1");
  s.Type = "abc";  // no index line for another kind
  w = capture([&] { SU::Report_Harmonic_Object(2); });
  // The heading, the matrix title and its three rows remain; an unknown kind costs the index line
  // and nothing else.
  EXPECT_EQ(w.out.size(), 5u);
}

// Twenty-three atoms: ten entries a line, so three lines in each table; ATZ kept or replaced.
TEST_F(SetupReportBlocks, ContentTablesAtzLinesAndDensity) {
  // The cell volume and ATZ are chosen for a simple check of the density: 100 / 200 x 1.6605 =
  // 0.830. The calculated 250 would give 2.076, so the line also shows which of the two masses was
  // used.
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Nat = 23;
  ph.ATZ = 100.0f;
  RD::Phase_Cell(ph).Volume = 200.0f;
  for (int i = 1; i <= 23; ++i) {
    RD::Atoms(i).Atom = std::string("A").append(std::to_string(i));
    RD::Atoms(i).Typ = "O";
    // Multiplicity 2 and occupancy 0.5 give 2 x 0.5 = 1.0000 atoms in the cell and 50.0000 % of
    // the site, so the two tables print different numbers from the same atoms.
    RD::Atom_Setup(i).Mult = 2;
    RD::Atom_Setup(i).Chem_Occ = 0.5f;
  }
  // The flag changes the first two lines alone: the given value with the calculated one beside it,
  // or the suggested value. The tables and the density that follow are the same for both.
  for (bool kept : {true, false}) {
    Written w = capture([&] { SU::Report_Content_And_Density(1, 100.0f, 250.0f, kept); });
    // Two lines on ATZ, then a heading and three lines for each table, then the density: 2 + 4 + 4
    // + 1 = 11.
    ASSERT_EQ(w.out.size(), 11u) << kept;
    if (kept) {
      EXPECT_EQ(w.out[0], " => The given value of ATZ is        100.00 the program has calculated:         250.00");
      EXPECT_EQ(w.out[1], "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
    } else {
      EXPECT_EQ(w.out[0], " => The suggested value of ATZ is    100.00");
      EXPECT_EQ(w.out[1], "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
    }
    EXPECT_EQ(w.out[2], " => The chemical content of the unit cell is: ");
    std::string entry = "  1.0000 O      ";
    std::string ten;
    for (int k = 0; k < 10; ++k) ten += entry;
    // In this table the five blanks stand once at the start of a line, whereas in the second one
    // they come before each entry.
    EXPECT_EQ(w.out[3], "     " + ten);
    EXPECT_EQ(w.out[4], "     " + ten);
    EXPECT_EQ(w.out[5], "     " + entry + entry + entry);
    EXPECT_EQ(w.out[6], " => The normalized site occupation numbers in % are: ");
    // The six leading blanks are the five of the layout and one from the number, as 50.0000 has
    // seven characters in a field of eight. The label is filled up to six characters, so A1 and
    // A23 take the same width.
    auto site = [](int i) {
      std::string label = std::string("A").append(std::to_string(i));
      label.resize(6, ' ');
      return "      50.0000 " + label + "   ";
    };
    std::string first, last;
    for (int i = 1; i <= 10; ++i) first += site(i);
    for (int i = 21; i <= 23; ++i) last += site(i);
    EXPECT_EQ(w.out[7], first);
    EXPECT_EQ(w.out[9], last);
    EXPECT_EQ(w.out[10], " => The density (volumic mass) of the compound is:    0.830 g/cm3");
    vxtest::ExpectSameLines(w.sum, {" => The density (volumic mass) of phase 1 is:    0.830 g/cm3"});
  }
}

// The sign of Irf counts: 4 changes the header and -4 does not. A run with Cry 4 has the
// scale-factor header even with Irf 0.
TEST_F(SetupReportBlocks, ProfileHeaderByReflectionSourceAndCalculationKind) {
  RD::Phase_Pattern(1, 1).Contributes = 1;
  struct Case {
    int irf, cry;
    std::string header;
  };
  const std::vector<Case> cases = {
      {0, 0, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"},
      {-4, 0, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"},
      {4, 0, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1"},
      {0, 4, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1"},
  };
  for (const Case& c : cases) {
    RD::Phase_Pattern(1, 1).Irf = c.irf;
    RD::Run.Cry = c.cry;
    Written w = capture([] { SU::Report_Profile_Header(1, 1); });
    vxtest::ExpectSameLines(w.out, {"", c.header}, "Irf " + std::to_string(c.irf));
  }
}

TEST_F(SetupReportBlocks, ProfileRecordExtrasByProfileFunction) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp = RD::Phase_Pattern_Record{};
  pp.Contributes = 1;
  // Slot s holds 0.01 x s, so a printed value names its slot: 0.43000 is slot 43. The expected
  // texts below can be read in this way.
  for (int s = 1; s <= 60; ++s) pp.Val(s) = 0.01f * static_cast<float>(s);
  struct Case {
    int npr, uni, negative_ratio, nor;
    Lines extra;
  };
  // Function 7 at Uni 0 prints the two divergence parameters of slots 41 and 42, and at Uni 2
  // nothing more. Function 11 uses the same two slots for its left and right parameters. The
  // orientation case comes from a fresh record without axes, so its table has the heading and zero
  // counts but no rows.
  const std::vector<Case> cases = {
      {5, 0, 0, 0, {}},
      {7, 0, 1, 0,
       {" => U2,V2,W2 for lambda(2) :   0.43000   0.44000   0.45000",
        " => Further shape parameters (S_L and D_L):   0.41000   0.42000", "    S_L is source width/detector distance",
        "    D_L is detector width/detector distance"}},
      {7, 2, 0, 0, {}},
      {4, 0, 0, 0, {" => Further shape parameters :   0.41000   0.42000"}},
      {11, 0, 0, 0,
       {" => Split pV right halfwidth parameters Ur,Vr,Wr:    0.46000   0.47000   0.48000",
        " => Split pV right EtaR0 and Xr parameters:    0.49000   0.50000",
        " => Left and right Par (FWHM ~ Par/tanT):   0.41000   0.42000"}},
      {5, 0, 0, 2,
       {" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)", "     0     0",
        "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)"}},
  };
  for (const Case& c : cases) {
    pp.Npr = c.npr;
    RD::Pattern(1).Uni = c.uni;
    // The second U, V, W belong to this option and not to the function, so they come before the
    // shape parameters when both are present.
    RD::Pattern(1).Negative_Ratio = c.negative_ratio;
    RD::Pattern(1).Nor = c.nor;
    Written w = capture([] { SU::Report_Profile_Record(1, 1); });
    const std::string what = "Npr " + std::to_string(c.npr) + " Uni " + std::to_string(c.uni);
    // The first eleven lines are common to the functions tested; the check guards the iterator
    // that skips them.
    ASSERT_GE(w.out.size(), 11u) << what;
    EXPECT_EQ(w.out[0], "") << what;
    EXPECT_EQ(w.out[1], " => Overall scale factor:   0.100000E-01") << what;
    EXPECT_EQ(w.out[4], " => Halfwidth U,V,W:      0.03000     0.04000     0.05000") << what;
    vxtest::ExpectSameLines(Lines(w.out.begin() + 11, w.out.end()), c.extra, what);
  }
}

// Code s is 10 x s + 1, so 171.000 is slot 17. This shows, for example, that the asymmetry line
// takes slot 14 and then 35 to 37, and that the size line takes 34 and 51.
TEST_F(SetupReportBlocks, CodeWordsOfThePhaseInThePattern) {
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp = RD::Phase_Pattern_Record{};
  pp.Npr = 5;
  for (int s = 1; s <= 60; ++s) pp.Code(s) = 10.0f * static_cast<float>(s) + 1.0f;
  // Not contributing: nothing at all.
  Written none = capture([] { SU::Write_Codewords(1, 1); });
  EXPECT_TRUE(none.out.empty());
  pp.Contributes = 1;
  // With Str 1 the usual strain line is still printed, but with zeros. The codes it would have
  // shown, from slot 18 on, appear in the generalized listing instead.
  for (int str : {0, 1}) {
    ph.Str = str;
    Written w = capture([] { SU::Write_Codewords(1, 1); });
    const std::string strain =
        str == 0 ? " => Strain parameters        :  181.000 191.000 201.000" : " => Strain parameters        :    0.000   0.000   0.000";
    Lines expected = {"", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1", "",
                      " => Overall scale factor:   11.000", " => ETA (p-Voigt) OR M (Pearson VII):  171.000",
                      " => Overall temperature factor:   21.000", " => Halfwidth U,V,W:   31.000  41.000  51.000",
                      " => X and Y parameters:  151.000 161.000",
                      " => Direct cell parameters:   61.000  71.000  81.000  91.000 101.000 111.000",
                      " => Preferred orientation parameters:  121.000 131.000",
                      " => Asymmetry parameters     :  141.000 351.000 361.000 371.000", strain,
                      " => Size   parameters        :  341.000 511.000"};
    // The general strain form (Str 1, Strain-Model 0) lists its ten parameters in two groups with their codes.
    if (str == 1) {
      // Ten strain values of zero in two groups of five, each followed by its codes: slots 18 to
      // 22 and then 23 to 27.
      const std::string zeros = "   0.00000       0.00000       0.00000       0.00000       0.00000    ";
      for (const std::string& l :
           {std::string(), std::string(), std::string(" => Generalized Strain parameters and codes"), std::string(),
            std::string(), zeros, std::string("    181.000000    191.000000    201.000000    211.000000    221.000000"),
            zeros, std::string("    231.000000    241.000000    251.000000    261.000000    271.000000")})
        expected.push_back(l);
    }
    vxtest::ExpectSameLines(w.out, expected, "Str " + std::to_string(str));
  }
}

// Integrated intensities list the codes of their scale factors (or scale and domain fractions) and extinction.
TEST_F(SetupReportBlocks, CodeWordsOfIntegratedIntensityPhases) {
  struct Case {
    int irf, cry, domains, scales;
    Lines expected;
  };
  // The seven extinction codes are slots 13 to 19 in each case, whatever the number of scales or
  // domains.
  const std::string ext = " => Extinction parameters:  131.000 141.000 151.000 161.000 171.000 181.000 191.000";
  // The scale factors do not lie in one run of slots: the first five are 1 to 5 and the sixth is
  // 12, because 6 to 11 belong to the cell. The next six are 20 to 25, after the extinction slots.
  const std::string s16 = " => Scale factors ( 1: 6):   11.000  21.000  31.000  41.000  51.000 121.000";
  const std::string s712 = " => Scale factors ( 7:12):  201.000 211.000 221.000 231.000 241.000 251.000";
  const std::string head = " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:";
  // Without domains the six scale codes are listed, and a second six when there are more than six
  // scales, as with 8. With domains there is one fraction fewer than domains: 2 list one, 13 list
  // twelve and leave the next line without numbers, 24 list 23. The last group skips slot 35,
  // which holds the Lambda/2 parameter. 25 domains get no fraction lines.
  const std::vector<Case> cases = {
      {4, 0, 0, 1, {"", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "", s16, "", ext, ""}},
      {0, 4, 0, 8, {"", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "", s16, "", s712, "", ext, ""}},
      {-4, 0, 2, 1, {"", head, "", " => Scale factor :   11.000", "", " => Domain Fractions ( 1: 5):   21.000", "", ext, ""}},
      {4, 0, 13, 1,
       {"", head, "", " => Scale factor :   11.000", "",
        " => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000 121.000 201.000",
        "                     ( 7:12):  211.000 221.000 231.000 241.000 251.000 261.000",
        "                     (13:18): ", "", ext, ""}},
      {4, 0, 24, 1,
       {"", head, "", " => Scale factor :   11.000", "",
        " => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000 121.000 201.000",
        "                     ( 7:12):  211.000 221.000 231.000 241.000 251.000 261.000",
        "                     (13:18):  271.000 281.000 291.000 301.000 311.000 321.000",
        "                     (19:24):  331.000 341.000 361.000 371.000 381.000", "", ext, ""}},
      {4, 0, 25, 1, {"", head, "", " => Scale factor :   11.000", "", ext, ""}},
  };
  for (const Case& c : cases) {
    // Both records are set up anew for each case, so a domain count or a scale count does not
    // carry over to the next one.
    RD::Clear_Phase_Record(RD::Phase(1));
    RD::Phase(1).N_Domains = c.domains;
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    pp = RD::Phase_Pattern_Record{};
    pp.Contributes = 1;
    pp.Irf = c.irf;
    pp.Num_ScaleFact = c.scales;
    for (int s = 1; s <= 60; ++s) pp.Code(s) = 10.0f * static_cast<float>(s) + 1.0f;
    RD::Run.Cry = c.cry;
    Written w = capture([] { SU::Write_Codewords(1, 1); });
    const std::string what = "Irf " + std::to_string(c.irf) + " domains " + std::to_string(c.domains);
    // Too many domains change the listing but do not end the run.
    EXPECT_EQ(w.stop, -1) << what;
    vxtest::ExpectSameLines(w.out, c.expected, what);
  }
  RD::Run.Cry = 0;
}

// The scale, extinction, cell and Lambda/2 block takes the place of the profile record of an integrated phase.
TEST_F(SetupReportBlocks, IntegratedPhaseRecordIsTheScaleBlock) {
  // The slots that receive a value are 1 for the scale, 13 for the first extinction parameter and
  // 35 for Lambda/2; the rest stay at zero.
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp = RD::Phase_Pattern_Record{};
  pp.Contributes = 1;
  pp.Irf = -4;
  pp.Num_ScaleFact = 1;
  pp.Val(1) = 1.5f;
  pp.Val(13) = 0.25f;
  pp.Val(35) = 0.05f;
  RD::Set_Cell(pp.Cell, {8.48f, 5.4f, 6.96f, 90.0f, 90.0f, 90.0f});
  Written w = capture([] { SU::Report_Profile_Record(1, 1); });
  // The list has 39 elements numbered from 1, like the slots of the record, and is copied one by
  // one because the record's own array is longer.
  vx::rt::Vec<float> val(39);
  for (int k = 1; k <= 39; ++k) val(k) = pp.Val(k);
  // The expected lines come from the service that lays out this block, so the test shows that the
  // report passes on the right values, cell and counts. The length and the Lambda/2 line below are
  // checked as literals, so an empty or shifted block would not pass.
  const Lines expected = Vardex_Sxtal_Data::Scale_Block_Lines(1, false, val, pp.Cell, 0, 1);
  ASSERT_EQ(expected.size(), 7u);
  EXPECT_EQ(expected[5], " => Lambda/2    parameters:         0.0500");
  vxtest::ExpectSameLines(w.out, expected, "Irf -4");
}

// Observations of integrated intensities: their lines in both files (partial structure factors with Irf -4), no size
// or strain model; the clusters file of Jvi -11 is announced, and nothing without the option line (More 0).
TEST_F(SetupReportBlocks, PhaseHeaderLinesOfIntegratedObservations) {
  RD::Run.NPATT = 1;
  // Both turns set the same clusters option in Jvi and differ in More alone, which shows that the
  // option is ignored when its line was not given.
  for (const int more : {1, 0}) {
    RD::Phase_Record& ph = RD::Phase(1);
    RD::Clear_Phase_Record(ph);
    ph.Nat = 5;
    // A strain model is asked for on purpose: the header block has to set it back to 0 for
    // integrated observations, which the last check of the loop confirms.
    ph.Str = 1;
    ph.More = more;
    ph.Jvi = -11;
    RD::Pattern(1) = RD::Pattern_Record{};
    RD::Pattern(1).Job = 0;
    RD::Pattern(1).Int = 1;
    RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
    RD::Phase_Pattern(1, 1).Contributes = 1;
    RD::Phase_Pattern(1, 1).Irf = -4;
    Written w = capture([] { SU::Report_Phase_Header(1); });
    const std::string rule = " " + std::string(80, '-');
    // The name is empty, and its field of 70 characters after six blanks is still written in full.
    Lines out = {rule, " => Phase  No. 1", "      " + std::string(70, ' '), rule};
    Lines sum;
    if (more != 0) {
      out.push_back(" => Clusters of overlapped reflections is output for phase: 1");
      sum.push_back(out.back());
    }
    // These three lines are the same on both files, so they are appended to both lists; the lines
    // on the refinement differ, as .sum adds the phase number.
    for (Lines* l : {&out, &sum}) {
      l->push_back(" =>-------> Pattern#  1");
      l->push_back(" => Integrated intensities or Flipping Ratios as observations for phase: 1");
      l->push_back("    Partial Structure Factors, Fp=A+iB, read from file");
    }
    out.push_back(" => Crystal Structure Refinement");
    sum.push_back(" => Crystal Structure Refinement for phase: 1");
    for (const char* l : {"", " =>-------> Data for PHASE: 1", " => Number of atoms:    5",
                          " => Number of distance  constraints:    0", " => Number of angle     constraints:    0"})
      out.push_back(l);
    vxtest::ExpectSameLines(w.out, out, "More " + std::to_string(more));
    vxtest::ExpectSameLines(w.sum, sum, "More " + std::to_string(more));
    EXPECT_EQ(RD::Phase(1).Str, 0);
  }
}

// Pattern 2 does not contribute and must leave no trace, not even its heading. Pattern 3 differs
// from its own pattern record in job and in profile function, which gives the two extra lines that
// pattern 1 does not have.
TEST_F(SetupReportBlocks, PhaseHeaderLinesPerContributingPattern) {
  RD::Run.NPATT = 3;
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Jbt = 0;
  ph.Nat = 2;
  ph.Dis = 1;
  ph.Ang = 0;
  // The name has 79 characters and the field 70, so the printed name is 70 times x and the ending
  // is cut off.
  ph.Name = std::string(75, 'x') + "TAIL";
  for (int p = 1; p <= 3; ++p) {
    RD::Pattern(p) = RD::Pattern_Record{};
    RD::Pattern(p).Job = 0;
    RD::Pattern(p).Npr = 7;
    RD::Phase_Pattern(1, p) = RD::Phase_Pattern_Record{};
    RD::Phase_Pattern(1, p).Npr = 7;
    // The vector has a third component of 1, printed as 0 0 1 for both contributing patterns.
    RD::Phase_Pattern(1, p).Pref(3, 1) = 1.0f;
  }
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Pattern(1, 3).Contributes = 1;
  RD::Phase_Pattern(1, 3).Jtyp = 2;
  // The pattern's own function is 7, so 5 is a change worth a line; pattern 1 keeps 7 and has
  // none.
  RD::Phase_Pattern(1, 3).Npr = 5;
  Written w = capture([] { SU::Report_Phase_Header(1); });
  const std::string rule = " " + std::string(80, '-');
  vxtest::ExpectSameLines(w.out, {rule,
                                  " => Phase  No. 1",
                                  "      " + std::string(70, 'x'),
                                  rule,
                                  " =>-------> Pattern#  1",
                                  " => Crystal Structure Refinement",
                                  " => Preferred orientation vector:   0.0000  0.0000  1.0000",
                                  " =>-------> Pattern#  3",
                                  " => Different job for phase:  1",
                                  " => Crystal Structure Refinement",
                                  " => The    5th profile function was selected for phase no.  1",
                                  " => Preferred orientation vector:   0.0000  0.0000  1.0000",
                                  "",
                                  " =>-------> Data for PHASE: 1",
                                  " => Number of atoms:    2",
                                  " => Number of distance  constraints:    1",
                                  " => Number of angle     constraints:    0"});
  vxtest::ExpectSameLines(w.sum, {" =>-------> Pattern#  1", " => Crystal Structure Refinement for phase: 1",
                                  " =>-------> Pattern#  3", " => Different job for phase:  1",
                                  " => Crystal Structure Refinement for phase: 1",
                                  " => The    5th profile function was selected for phase no.  1"});
  // Under a single-crystal simulation no phase gets a profile-function line.
  RD::Run.Cry = 4;
  // Pattern 3 still has a function different from its pattern, so the line would be printed if the
  // run kind were not looked at.
  Written sx = capture([] { SU::Report_Phase_Header(1); });
  for (const std::string& l : sx.out) EXPECT_EQ(l.find("profile function was selected"), std::string::npos) << l;
  // Each data kind of the phase in a pattern of another job has its line, 80 characters written whole.
  RD::Run.Cry = 0;
  struct Kind {
    int job, jtyp;
    std::string text;
  };
  // In each pair the phase's Jtyp differs from the pattern's Job, which is what brings up the kind
  // line. Jtyp 2 differs too but has no text, so the next ordinary report line follows at once.
  for (const Kind& k : std::vector<Kind>{{1, 0, "    X-ray diffraction data"},
                                         {0, 1, "    Neutron diffraction data"},
                                         {0, -1, "    Neutron T.O.F. diffraction data"},
                                         {0, 4, "    Electron diffraction data"},
                                         {0, 2, ""}}) {
    RD::Pattern(3).Job = k.job;
    RD::Phase_Pattern(1, 3).Jtyp = k.jtyp;
    Written x = capture([] { SU::Report_Phase_Header(1); });
    ASSERT_GE(x.out.size(), 10u);
    ASSERT_EQ(x.out[8], " => Different job for phase:  1");
    if (k.text.empty()) {
      // A kind line would begin with four blanks, so the arrow at the start shows that none was
      // written.
      EXPECT_EQ(x.out[9].rfind(" => ", 0), 0u) << x.out[9];
    } else {
      std::string expected = k.text;
      expected.resize(80, ' ');
      EXPECT_EQ(x.out[9], expected);
      // The summary has no heading block and two lines for pattern 1, so the same text stands at
      // index 4 there.
      EXPECT_EQ(x.sum[4], expected);
    }
  }
}

}  // namespace
