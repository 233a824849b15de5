// vecscan as its users run it: file names, the satellite file's refusals, the search and its result file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxtest::program::Has;
using vxtest::program::Lines;
using vxtest::program::Outcome;
using vxtest::program::Read;
using vxtest::program::Write;

// Each test passes its own name and removes the folder at its end. A failed ASSERT returns from
// the test before that removal, so the files of the failing run stay there to be looked at.
fs::path Work(const std::string& name) { return vxtest::program::Work("vecscan_test", name); }

// The program in dir with the argument given (none when empty) and the typed answers as its input.
Outcome Start(const fs::path& dir, const std::string& arg, const std::string& typed = "") {
  // The text in typed is all the program gets to read, so a prompt beyond it meets the end of
  // input.
  return vxtest::program::Start(VX_PROGRAM_PATH, dir, arg, typed);
}

std::string Data(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/programs/vecscan/" + name; }

// The two angles belong to k = (1/2, 1/2, 1/2). With wavelength 1.5, d* = 2 sin(8.95) / 1.5 =
// 0.2074, which is sqrt(0.75) / 4.175. The second angle gives 0.3972, which is sqrt(2.75) / 4.175,
// the length of (1/2, 1/2, 3/2).
const std::string Cubic_Commensurate =
    "CELL 4.175 4.175 4.175 90 90 90\nSPGR F\nCWTOL 1.5 0.05\nK_COMMENSURATE\n2THETA_LIST 2\n17.900\n34.663\n";

}  // namespace

// An argument without an extension gets ".sat", and one with another extension is taken as it
// stands. The result name replaces only the last extension, so "job.v2.sat" leads to "job.v2.kup".
// Without an argument the program asks for both names, and an empty answer selects the vecscan
// names.
TEST(Vecscan, NamesFromTheCommandLineOrThePrompts) {
  struct Case {
    std::string arg, typed, input, result;
  } cases[] = {
      {"job.v2.sat", "\n", "job.v2.sat", "job.v2.kup"},
      {"job", "\n", "job.sat", "job.kup"},
      {"peaks.txt", "\n", "peaks.txt", "peaks.kup"},
      {"", "\n\n\n", "vecscan.sat", "vecscan.kup"},
      {"", "", "vecscan.sat", "vecscan.kup"},  // end of input: empty answers, no hang
      {"", "mine.sat\nmine.out\n\n", "mine.sat", "mine.out"},
  };
  for (const Case& c : cases) {
    fs::path d = Work("names");
    // The data are written only under the expected input name, so a run that succeeds has looked
    // for exactly that name.
    Write(d / c.input, Cubic_Commensurate);
    Outcome r = Start(d, c.arg, c.typed);
    EXPECT_EQ(r.status, 0) << c.arg << "|" << c.typed << "\n" << r.screen;
    EXPECT_TRUE(Has(Read(d / c.result), "Total CPU-Time")) << c.arg << " -> " << c.result;
    // The prompts for names are checked only where no argument was given. They stand on one screen
    // line because the answers come from the prepared input, which puts no line end between them.
    if (c.arg.empty()) {
      EXPECT_TRUE(Has(r.screen, " => Name of the  input file:  => Name of the output file: "));
    }
    // The closing prompt must appear in every case, also when the input has already ended.
    EXPECT_TRUE(Has(r.screen, " => Press <enter> to finish ")) << c.arg;
    fs::remove_all(d);
  }
}

// This run is compared as a whole with a stored result, so a change in the wording, spacing or
// number format of the result file fails here even when the vector found is right.
TEST(Vecscan, NickelOxideFindsTheSpecialVectorAndMatchesItsGoldenFile) {
  fs::path d = Work("nio");
  fs::copy_file(Data("nio_afm2.sat"), d / "nio_afm2.sat");
  Outcome r = Start(d, "nio_afm2.sat", "\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  // These pieces are looked for on the screen, not in the result file, which is compared
  // separately below. The blanks within them count.
  for (const char* line : {" => The expected maximum R-factor for a solution is:     0.6717",
                           " => A probable solution is the special kvector ks =(  0.5000  0.5000  0.5000)",
                           " => Special k-vector solutions found! ", "                  Total CPU-Time "})
    EXPECT_TRUE(Has(r.screen, line)) << line;
  // The result is taken line by line so that the timing lines can be shortened and a mismatch can
  // be reported with its line number.
  std::vector<std::string> got = Lines(Read(d / "nio_afm2.kup"));
  // Processor times differ from run to run: only their labels are compared.
  for (std::string& l : got)
    if (l.rfind("             CPU-", 0) == 0) l.resize(26);
  // The stored lines are not shortened here, so the golden file has to hold its CPU lines already
  // cut to 26 characters. Keep this in mind when replacing it with a fresh result.
  std::vector<std::string> expected = Lines(Read(Data("nio_afm2.kup")));
  // The loop below indexes both lists with one counter, so unequal lengths must end the test
  // before it starts.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  EXPECT_TRUE(Has(Read(d / "nio_afm2.kup"), " => Lattice =  3 => Harmonic index =  0\n => F-Centered lattice\n"));
  fs::remove_all(d);
}

TEST(Vecscan, CommensurateModeSkipsTheGrid) {
  fs::path d = Work("comm");
  Write(d / "c.sat", Cubic_Commensurate);
  // No answers are typed, so the closing prompt meets the end of input and the run must still
  // finish with status 0.
  Outcome r = Start(d, "c.sat");
  EXPECT_EQ(r.status, 0);
  // With K_COMMENSURATE the general search must leave no trace: neither its message on the screen
  // nor, below, its search limits in the result file. The list of best solutions is still printed,
  // from the special vectors alone.
  EXPECT_FALSE(Has(r.screen, "continuing with general k-vectors"));
  EXPECT_TRUE(Has(r.screen, " => List of the best 10 solutions for  2 satellites"));
  std::string kup = Read(d / "c.kup");
  EXPECT_FALSE(Has(kup, "Propagation vector to be searched between"));
  EXPECT_FALSE(Has(kup, "Try these solutions before others"));

  // No special vector fits 2theta values that no satellite of the cell reaches.
  Write(d / "none.sat", "CELL 4.175 4.175 4.175 90 90 90\nSPGR F\nCWTOL 1.5 0.01\nK_COMMENSURATE\n2THETA_LIST 2\n"
                        "13.1\n29.9\n");
  r = Start(d, "none.sat");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = Lines(Read(d / "none.kup"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 8], " => No solutions found! for commensurate special k-vectors");
  EXPECT_EQ(lines[lines.size() - 7],
            "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!");
  fs::remove_all(d);
}

TEST(Vecscan, IndexLimitsAndParentsOfTheLattice) {
  // Cubic a = 10 with the last d* at 0.55; k = 0 fits every parent, so the special vectors print.
  const std::string body = "CELL 10 10 10 90 90 90\nK_COMMENSURATE\nCWTOL 1.0 0.3\nD*_LIST 2\n0.2\n0.55\n";
  fs::path d = Work("limits");
  struct Case {
    std::string spgr;
    std::string parents;
  } cases[] = {{"P", "       1331"}, {"I", "        665"}};
  for (const Case& c : cases) {
    // The SPGR line goes in front of the common body, so the two runs differ in nothing but the
    // lattice.
    Write(d / "p.sat", "SPGR " + c.spgr + "\n" + body);
    Outcome r = Start(d, "p.sat");
    ASSERT_EQ(r.status, 0) << r.screen;
    std::string kup = Read(d / "p.kup");
    EXPECT_TRUE(Has(kup, " => Calculated H,K,L(MAX) =  5  5  5\n")) << c.spgr;
    // The expected texts are 11 characters wide and substr(3) drops three blanks, which leaves a
    // field of eight: four blanks and 1331, or five blanks and 665.
    EXPECT_TRUE(Has(kup, " => Total number of generated parent reflections: " + c.parents.substr(3) + "\n"))
        << c.spgr << "\n" << kup;
    bool big = false;
    for (const std::string& l : Lines(r.screen))
      if (l.rfind("     Solution:", 0) == 0 && (Has(l, "1.5000") || Has(l, "1.0000") || Has(l, "0.6667"))) big = true;
    EXPECT_EQ(big, c.spgr != "P") << c.spgr;
  }
  fs::remove_all(d);
}

// Both files must lead to the same k = (0, 0, 0.137), one from angles and the other from flight
// times, so the two conversions to d* are checked against each other.
TEST(Vecscan, IncommensurateVectorFromTwoThetaAndFromTimeOfFlight) {
  for (const char* name : {"incomm_p", "incomm_p_tof"}) {
    fs::path d = Work(name);
    fs::copy_file(Data(std::string(name) + ".sat"), d / (std::string(name) + ".sat"));
    // The name goes in without ".sat", so the run also depends on the extension being added.
    Outcome r = Start(d, name);
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> lines = Lines(Read(d / (std::string(name) + ".kup")));
    // The row right below this heading is the best solution. The position of the heading is
    // searched for because the text above it varies with the input.
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("       Kx          Ky", 0) != 0) ++i;
    // This also catches a missing heading: the loop then stops with i equal to the number of
    // lines.
    ASSERT_LT(i + 1, lines.size()) << name;
    std::istringstream row(lines[i + 1]);
    // A row with nothing on it leaves these at -1, which no check below accepts.
    float kx = -1, ky = -1, kz = -1;
    row >> kx >> ky >> kz;
    // kx and ky must be exactly zero, while kz may be off by 0.001.
    EXPECT_EQ(kx, 0.0f) << name;
    EXPECT_EQ(ky, 0.0f) << name;
    EXPECT_NEAR(kz, 0.137f, 0.001f) << name;
    fs::remove_all(d);
  }
}

// A valid value too wide for its field of the result file widens the field: no field is written as asterisks.
TEST(Vecscan, ResultFieldsWidenForValuesTheyDoNotHold) {
  fs::path d = Work("wide");
  // Both TOFTOL values are valid but have eight and nine digits before the point. The flight times
  // are of matching size, d = 24000000 / 90000000 = 0.267, so the run gets through to writing its
  // results.
  Write(d / "w.sat", "CELL 4.175 4.175 4.175 90 90 90\nSPGR F\nTOFTOL 90000000 123456789\nK_COMMENSURATE\n"
                     "TOF_LIST 2\n24000000\n37000000\n");
  Outcome r = Start(d, "w.sat");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string kup = Read(d / "w.kup");
  EXPECT_EQ(kup.find("**", kup.find(" => Title:")), std::string::npos) << kup;  // past the banner
  // The file says 123456789, but single precision has steps of 8 at this size, and the nearest
  // value it holds is 15432099 * 8 = 123456792. The 90000000 in the next check is a multiple of 8
  // and prints unchanged.
  EXPECT_TRUE(Has(kup, " => TOF tolerance (micro-seconds): 123456792.0000\n")) << kup;
  EXPECT_TRUE(Has(kup, "     TOF = dtt1 * d,  dtt1=90000000.000\n")) << kup;
  fs::remove_all(d);
}

TEST(Vecscan, EveryRefusalOfTheSatelliteFile) {
  const std::string cell = "CELL 4.175 4.175 4.175 90 90 90\n";
  const std::string list = "2THETA_LIST 2\n17.9\n34.6\n";
  // The 81 values run from 10.0 to 90.0 and are all valid angles, so only the count, one above the
  // limit of 80, can be the reason for the refusal.
  std::string many = "2THETA_LIST 81\n";
  for (int i = 0; i < 81; ++i) many += std::to_string(10 + i) + ".0\n";
  // Here message is the full end of a screen line: the check adds a line end to it, so extra words
  // after the message would fail the case.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"", " => The file bad.sat contains nothing"},
      // A line that does not read names the file, the line and the item as written, or the count it lacks.
      {"CELL 4.1 4.1\n" + list, " => bad.sat, line 1: Error reading the cell parameters: 2 values where 6 are needed"},
      {"CELL 4.1 4.1 abc 90 90 90\n" + list, " => bad.sat, line 1: Error reading the cell parameters: abc is not a number"},
      {cell + "HARMONIC x\n" + list, " => bad.sat, line 2: Error reading the HARMONIC value: x is not a whole number"},
      {cell + "NSOL 1.5\n" + list, " => bad.sat, line 2: Error reading the NSOL value: 1.5 is not a whole number"},
      {cell + "2THETA_LIST x\n",
       " => bad.sat, line 2: Error reading the number of observation in 2THETA_LIST: x is not a whole number"},
      {cell + "D*_LIST \n",
       " => bad.sat, line 2: Error reading the number of observation in D*_LIST: 0 values where 1 are needed"},
      {cell + "Q_LIST ?\n", " => bad.sat, line 2: Error reading the number of observation in Q_LIST: ? is not a whole number"},
      {cell + "TOF_LIST a\n", " => bad.sat, line 2: Error reading the number of observation in TOF_LIST: a is not a whole number"},
      {cell + "K_RANGE 0 1 0 1\n" + list,
       " => bad.sat, line 2: Error reading the k-vectors range values: 4 values where 6 are needed"},
      {cell + "K_DIV 10 10\n" + list,
       " => bad.sat, line 2: Error reading number of divisions of k-vector ranges: 2 values where 3 are needed"},
      // A lattice symbol missing or of no lattice: the search would run on with a primitive one.
      {cell + "SPGR\n" + list, " => bad.sat, line 2: SPGR gives no lattice symbol (P, R, F, I, C, A or B)"},
      {cell + "SPGR 9\n" + list, " => bad.sat, line 2: the lattice symbol 9 is not one of P, R, F, I, C, A or B"},
      {list, " => No unit cell parameters have been provided!"},
      {cell, " => No list of satellite peak positions has been provided!"},
      // Beyond what the tables hold, or what the grid cannot walk.
      {cell + "2THETA_LIST 2\n17.9\nnot a number\n",
       " => bad.sat, line 4: Error reading the values of 2THETA_LIST: not is not a number"},
      {cell + "2THETA_LIST 3\n17.9\n", " => The file bad.sat ends before the 3 values of 2THETA_LIST"},
      {cell + "2THETA_LIST 0\n", " => bad.sat, line 2: the number of observations in 2THETA_LIST must be from 1 to 80, not 0"},
      {cell + many, " => bad.sat, line 2: the number of observations in 2THETA_LIST must be from 1 to 80, not 81"},
      {cell + "D_LIST -2147483648\n",
       " => bad.sat, line 2: the number of observations in D_LIST must be from 1 to 80, not -2147483648"},
      {cell + "NSOL 0\n" + list, " => The number of solutions (NSOL) must be from 1 to 6000, not 0 (file bad.sat, line 2)"},
      {cell + "NSOL 6001\n" + list,
       " => The number of solutions (NSOL) must be from 1 to 6000, not 6001 (file bad.sat, line 2)"},
      {cell + "K_DIV 0 10 10\n" + list,
       " => The number of divisions of a non-zero k-vector range must be positive"},
      {cell + "CWTOL x\n" + list, " => bad.sat, line 2: Error reading the wavelength in CWTOL: x is not a number"},
      {cell + "CWTOL 1.5 abc\n" + list, " => bad.sat, line 2: Error reading the wavelength in CWTOL: abc is not a number"},
  };
  for (const Case& c : cases) {
    fs::path d = Work("bad");
    Write(d / "bad.sat", c.text);
    // The result of an earlier run stays as it was.
    Write(d / "bad.kup", "an earlier result\n");
    // The single line end answers the closing prompt, as the name is already given by the
    // argument.
    Outcome r = Start(d, "bad.sat", "\n");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(Has(r.screen, c.message + "\n")) << c.message << "\n" << r.screen;
    EXPECT_TRUE(Has(r.screen, " => Some errors have been found \n")) << c.message;
    // The timing text must be missing, a sign that the run stopped at the refusal and did not go
    // through to its end.
    EXPECT_FALSE(Has(r.screen, "CPU-seconds")) << c.message;
    EXPECT_EQ(Read(d / "bad.kup"), "an earlier result\n") << c.message;
    fs::remove_all(d);
  }
  // A readable satellite file with a result file that cannot be created.
  fs::path d = Work("unwritable");
  Write(d / "c.sat", Cubic_Commensurate);
  // The result name can be given only at the prompts, so the argument is empty and both names are
  // typed. The folder in the second name does not exist, which makes the creation fail although
  // the satellite file is good.
  Outcome r = Start(d, "", "c.sat\nno/such/folder/x.kup\n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.screen, " => Error opening the file: no/such/folder/x.kup\n")) << r.screen;
  EXPECT_FALSE(Has(r.screen, "CPU-seconds"));
  fs::remove_all(d);
}

// Every number the file gives is finite and in its domain, or the start is refused in one line naming the file, the
// line and the value, before any search: no cell nor window that no crystal has reaches the grid (those hung it or
// filled the disk with NaN solutions).
TEST(Vecscan, EveryBadNumberIsRefusedAtItsLine) {
  const std::string cell = "CELL 4.175 4.175 4.175 90 90 90\n";
  const std::string list = "2THETA_LIST 2\n17.9\n34.6\n";
  auto with_cell = [&](const std::string& c) { return "CELL " + c + "\n" + list; };
  // Some cases rest on arithmetic. Three angles of 120 add up to 360 and give a flat cell: 1 - 3 *
  // 0.25 - 2 * 0.125 = 0. 1e39 is above the largest single-precision number, about 3.4e38. With
  // wavelength 1.5 the limit 2/lambda is 1.333, below the d* of 1.5. For flight time 3000 and dtt1
  // 1e20, d* = 1e20 / 3000 = 3.33e16, and the window is 5 / 3000 of that.
  struct Case {
    std::string text, message;
  } cases[] = {
      {with_cell("4.175 4.175 4.175 0 90 90"), "line 1: alpha 0 is not an angle of a cell: it lies between 0 and 180"},
      {with_cell("4.175 4.175 4.175 90 -0 90"), "line 1: beta -0 is not an angle of a cell"},
      {with_cell("4.175 4.175 4.175 90 90 1e308"), "line 1: gamma 1e308 is not an angle of a cell"},
      {with_cell("4.175 4.175 4.175 90 90 200"), "line 1: gamma 200 is not an angle of a cell"},
      {with_cell("nan 4.175 4.175 90 90 90"), "line 1: a nan is not a length of a cell: it is a positive number"},
      {with_cell("4.175 1E308 4.175 90 90 90"), "line 1: b 1E308 is not a length of a cell"},
      {with_cell("4.175 4.175 -2147483649 90 90 90"), "line 1: c -2147483649 is not a length of a cell"},
      // A finite edge that no crystal has would walk parents without end.
      {with_cell("1e20 4.175 4.175 90 90 90"),
       "line 1: a 1e20 is not a length of a cell: no crystal has an edge longer than 100000 angstrom"},
      {with_cell("4.175 4.175 0 90 90 90"), "line 1: c 0 is not a length of a cell"},
      {with_cell("4 4 4 120 120 120"), "line 1: the cell 4 4 4 120 120 120 is no cell a crystal can have"},
      {cell + "CWTOL 1.5 1e308\n" + list, "line 2: the tolerance 1e308 is not an angle between 0 and 180 degrees"},
      {cell + "CWTOL 1.5 0\n" + list, "line 2: the tolerance 0 is not an angle between 0 and 180 degrees"},
      {cell + "CWTOL -1.5 0.3\n" + list, "line 2: the wavelength -1.5 is not a positive number"},
      {cell + "TOFTOL nan 5\n" + list, "line 2: dtt1 nan is not a positive number"},
      {cell + "TOFTOL 6000 -20\n" + list, "line 2: the tolerance -20 is not a positive number"},
      {cell + "HARMONIC -1\n" + list, "line 2: the harmonic order -1 is not from 0 to 99"},
      {cell + "K_RANGE 0 1 0 inf 0 1\n" + list, "line 2: the k-vector range value inf is not a finite number"},
      {cell + "K_DIV 10 2147483647 10\n" + list, "line 2: the number of divisions 2147483647 is not from 0 to 100000"},
      {cell + "K_DIV 10 -1 10\n" + list, "line 2: the number of divisions -1 is not from 0 to 100000"},
      {cell + "2THETA_LIST 2\n17.9\n180\n", "line 4: the value 180 of 2THETA_LIST is not an angle 2theta between 0 and 180"},
      {cell + "2THETA_LIST 2\n-17.9\n34.6\n", "line 3: the value -17.9 of 2THETA_LIST is not an angle 2theta"},
      {cell + "D_LIST 2\n2.4\n0\n", "line 4: the value 0 of D_LIST is not a positive number"},
      {cell + "Q_LIST 2\n1e39\n2\n", "line 3: the value 1e39 of Q_LIST is not a positive number"},
      // A dtt1 no instrument has puts the satellites beyond any d* of a crystal.
      {cell + "TOFTOL 1e20 5\nTOF_LIST 2\n2000\n3000\n",
       "line 5: the value 3000 of TOF_LIST gives no satellite position (d* 3.3333334e+16, window 5.5555557e+13) with dtt1 "
       "1e20 and the tolerance 5"},
      {cell + "TOFTOL 6000 5\nTOF_LIST 2\n2000\nnan\n", "line 5: the value nan of TOF_LIST is not a positive number"},
      // Reversed into d* order, a value keeps its own line; a d* beyond 2/lambda has no angle.
      {cell + "CWTOL 1.5\nD*_LIST 2\n1.5\n0.3\n", "line 4: the value 1.5 of D*_LIST gives no satellite position"},
  };
  for (const Case& c : cases) {
    fs::path d = Work("badnumber");
    Write(d / "bad.sat", c.text);
    Write(d / "bad.kup", "an earlier result\n");
    Outcome r = Start(d, "bad.sat", "\n");
    EXPECT_EQ(r.status, 1) << c.text;
    // No line end is added to the message here, so a case may give just the beginning of the
    // refusal and leave out the explanation that follows.
    EXPECT_TRUE(Has(r.screen, " => bad.sat, " + c.message)) << c.text << "\n" << r.screen;
    EXPECT_FALSE(Has(r.screen, "CPU-seconds")) << c.text;
    // The earlier result must survive, so the result file may be opened for writing only after all
    // numbers have been checked.
    EXPECT_EQ(Read(d / "bad.kup"), "an earlier result\n") << c.text;
    fs::remove_all(d);
  }
}

// Lines are cut at 132 characters and may end in carriage returns, the last one without its line end: the echo is
// that of the same file written plainly.
TEST(Vecscan, LongLinesAreCutAndCarriageReturnsEndLines) {
  fs::path d = Work("lines");
  // With "TITLE " this line has 206 characters. The cut at 132 leaves 132 - 6 = 126 letters of the
  // title, which is what plain.sat is given directly.
  const std::string title = "TITLE " + std::string(200, 'a');
  Write(d / "plain.sat", "TITLE " + std::string(126, 'a') + "\n" + Cubic_Commensurate);
  // The second line is a comment of more than a million characters. What lies beyond the cut must
  // be skipped and not taken for further lines. plain.sat has no such line, so the comment must
  // not show in the echo either.
  std::string crlf = title + "\r\n! " + std::string(1 << 20, 'x') + "\r\n";
  for (char c : Cubic_Commensurate) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Takes off the last carriage return and line feed, so the file ends right after the value
  // 34.663, which must still be read.
  crlf.resize(crlf.size() - 2);
  Write(d / "crlf.sat", crlf);
  std::string echo[2];
  for (int i = 0; i < 2; ++i) {
    Outcome r = Start(d, i == 0 ? "plain.sat" : "crlf.sat");
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string kup = Read(d / (i == 0 ? "plain.kup" : "crlf.kup"));
    // Only the part before the partial results is kept, which is the echo of the input.
    echo[i] = kup.substr(0, kup.find(" => Writing partial results"));
  }
  // The title was written in small letters and is echoed in capitals, so the search is for 126
  // capital letters. The next check makes sure that a 127th did not get through.
  EXPECT_TRUE(Has(echo[1], " => Title: " + std::string(126, 'A'))) << echo[1];
  EXPECT_FALSE(Has(echo[1], std::string(127, 'A')));
  EXPECT_TRUE(Has(echo[1], "  17.900 ")) << echo[1];
  EXPECT_EQ(echo[1], echo[0]);
  fs::remove_all(d);
}

// Whether a result of that name exists beforehand or not, a failed start must leave the folder as
// it was. This holds only if the program finds its input before it opens the output.
TEST(Vecscan, AStartWithoutItsSatelliteFileCreatesAndEmptiesNoFile) {
  struct Case {
    std::string arg, typed, result;
    bool earlier;  // a result file of that name is there before
  } cases[] = {
      {"", "", "vecscan.kup", false},
      {"", "\n\n\n", "vecscan.kup", true},
      {"missing", "\n", "missing.kup", false},
      {"missing", "\n", "missing.kup", true},
      {"missing.sat", "\n", "missing.kup", true},
  };
  for (const Case& c : cases) {
    fs::path d = Work("nothing");
    // Only the result file is ever written here. The satellite file is left out on purpose, with
    // default names as well as with a given one.
    if (c.earlier) Write(d / c.result, "an earlier result\n");
    Outcome r = Start(d, c.arg, c.typed);
    const std::string what = c.arg + "|" + c.result + (c.earlier ? " present" : "");
    EXPECT_EQ(r.status, 1) << what << "\n" << r.screen;
    EXPECT_TRUE(Has(r.screen, ", not found! \n")) << what << "\n" << r.screen;
    // The refusal still passes through the closing prompt, even in the case where nothing is
    // typed.
    EXPECT_TRUE(Has(r.screen, " => Press <enter> to finish ")) << what;
    if (c.earlier)
      EXPECT_EQ(Read(d / c.result), "an earlier result\n") << what;
    else
      EXPECT_FALSE(fs::exists(d / c.result)) << what;
    fs::remove_all(d);
  }
}

TEST(Vecscan, SatellitesOfKnownStructuresGiveTheirVector) {
  // Generated from an independent metric; each file names its k, found within one grid step.
  struct Case {
    // Serves as folder name, as argument without extension and as the stem of both file names.
    const char* name;
    float step;
  } cases[] = {{"gen_nio_fcc", 0.0f}, {"gen_incomm_p", 0.002f}, {"gen_tof_i", 0.01f}};
  for (const Case& c : cases) {
    const std::string file = std::string(c.name) + ".sat";
    fs::path d = Work(c.name);
    fs::copy_file(Data(file), d / file);
    // The expected vector is read from a comment line in the data file itself, so a new data file
    // needs that line in exactly this form.
    float ex = -1, ey = -1, ez = -1;
    for (const std::string& l : Lines(Read(d / file)))
      if (l.rfind("! Expected k = (", 0) == 0) std::sscanf(l.c_str(), "! Expected k = (%f, %f, %f)", &ex, &ey, &ez);
    Outcome r = Start(d, c.name);
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.screen;
    std::vector<std::string> lines = Lines(Read(d / (std::string(c.name) + ".kup")));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("       Kx          Ky", 0) != 0) ++i;
    // Stops the test when the heading is missing or is the last line, since the row after it is
    // read next.
    ASSERT_LT(i + 1, lines.size()) << c.name;
    float kx = -1, ky = -1, kz = -1;
    std::istringstream(lines[i + 1]) >> kx >> ky >> kz;
    // The small addition allows for rounding in the printed decimals. It is the whole allowance
    // for gen_nio_fcc, whose step of 0 means that the vector has to be met exactly.
    const float tol = c.step + 1.0e-5f;
    EXPECT_NEAR(kx, ex, tol) << c.name;
    EXPECT_NEAR(ky, ey, tol) << c.name;
    EXPECT_NEAR(kz, ez, tol) << c.name;
    fs::remove_all(d);
  }
}

TEST(Vecscan, TiesKeepTheirStageOrder) {
  // One satellite at d* = 0.1 of a C cell a = 10: k = 0 and the unit vectors 31 to 33 fit it exactly.
  const std::string head = "CELL 10 10 10 90 90 90\nSPGR C\nCWTOL 1.0 0.01\nD*_LIST 1\n0.1\n";
  // In the second case the grid has the two points kx = 0 and kx = 1. The point 0 goes in front of
  // the special vectors, then 1 goes in front of 0. That gives the rows 1, 0 from the grid,
  // followed by 0 and 1, the first two special vectors moved down by two ranks.
  struct Case {
    std::string extra;
    std::vector<std::string> rows;
  } cases[] = {
      // Special vectors: the first keeps rank 1, the last equal one is the probable one.
      {"K_COMMENSURATE\n",
       {"    0.000000    0.000000    0.000000      0.000000", "    1.000000    0.000000    0.000000      0.000000",
        "    0.000000    1.000000    0.000000      0.000000", "    0.000000    0.000000    1.000000      0.000000"}},
      // Grid points: each later equal one takes rank 1.
      {"K_RANGE 0 1 0 0 0 0\nK_DIV 1 0 0\n",
       {"    1.000000    0.000000    0.000000      0.000000", "    0.000000    0.000000    0.000000      0.000000",
        "    0.000000    0.000000    0.000000      0.000000", "    1.000000    0.000000    0.000000      0.000000"}},
  };
  for (const Case& c : cases) {
    fs::path d = Work("ties");
    Write(d / "t.sat", head + c.extra);
    Outcome r = Start(d, "t.sat");
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> lines = Lines(Read(d / "t.kup"));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("       Kx          Ky", 0) != 0) ++i;
    // All expected rows must exist below the heading before they are indexed.
    ASSERT_LT(i + c.rows.size(), lines.size()) << c.extra;
    // Whole lines are compared, blanks included, so the column widths of the list are fixed here
    // along with the order.
    for (std::size_t n = 0; n < c.rows.size(); ++n) EXPECT_EQ(lines[i + 1 + n], c.rows[n]) << c.extra << n;
    // The probable vector is the same in both cases: it comes from the special vectors, and the
    // grid points that take the top ranks in the second case do not replace it.
    EXPECT_TRUE(Has(r.screen, " => A probable solution is the special kvector ks =(  0.0000  0.0000  1.0000)"))
        << c.extra << r.screen;
    fs::remove_all(d);
  }
}
