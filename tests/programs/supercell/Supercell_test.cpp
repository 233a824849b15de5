// supercell as its users run it, and its search on a pinned random stream against a golden result file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Supercell.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "rt/units.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxtest::program::Has;
using vxtest::program::Outcome;
using vxtest::program::Read;
using vxtest::program::Write;

fs::path Work(const std::string& name) { return vxtest::program::Work("supercell_test", name); }

// The program in dir with the argument given (none when empty) and the typed lines as its input; no settings file.
Outcome Start(const fs::path& dir, const std::string& arg, const std::string& typed = "") {
  // VARDEX points to the scratch folder, so the search for tvx.set looks there and a settings file
  // of the machine cannot supply a last folder.
  return vxtest::program::Start(VX_PROGRAM_PATH, dir, arg, typed, "VARDEX='" + dir.string() + "' ");
}

std::string Data(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/programs/supercell/" + name; }

// The lines are the title, the control values (5 observations, tolerance 0.001, up to 10
// solutions, Idat 2 for d*, Ind 1, Kvt 0), the cell with its wavelength, and five d* values. It
// stops just before the IaMax, IbMax and IcMax line: a test adds that line, or leaves it off to
// provoke the error.
const std::string Nio_Head = "NiO\n5 0.001 10 2 1 0\n4.175 4.175 4.175 90 90 90 1.5\n0.20740\n0.39717\n0.52198\n0.62233\n0.70850\n";

}  // namespace

TEST(Supercell, NickelOxideSatellitesGiveTheDoubledCell) {
  fs::path d = Work("nio");
  // The argument below has no extension, so the file must be called nio.sat to be found.
  fs::copy_file(Data("nio_afm2_dstar.sat"), d / "nio.sat");
  Outcome r = Start(d, "nio");
  EXPECT_EQ(r.status, 0) << r.screen;
  std::string sup = Read(d / "nio.sup");
  EXPECT_TRUE(Has(sup, " => The best cell is:  2a x 2b x 2c   (F.O.M. = ")) << sup;
  EXPECT_TRUE(Has(sup, " => The best   1 solutions are:")) << sup;
  EXPECT_TRUE(Has(sup, "   1 (    2    2    2 )      0.0004            447")) << sup;
  EXPECT_TRUE(Has(r.screen, "             CPU-seconds: "));
  EXPECT_TRUE(Has(r.screen, " ==> Results stored in the nio.sup file ... press <enter> to close\n"));

  // The same satellites from an independent metric, as a .pic file named with its extension.
  fs::copy_file(Data("gen_nio_2a2b2c.pic"), d / "gen.pic");
  r = Start(d, "gen.pic");
  EXPECT_EQ(r.status, 0) << r.screen;
  sup = Read(d / "gen.sup");
  EXPECT_TRUE(Has(sup, " => The best cell is:  2a x 2b x 2c   (F.O.M. = ")) << sup;
  EXPECT_TRUE(Has(sup, " => The best   1 solutions are:")) << sup;
  fs::remove_all(d);
}

TEST(Supercell, NamesAndTheFileQuestion) {
  // The input is the file the test creates and the result is the file the program must make from
  // it. A bare name gets .sat. The result name is cut at the first dot of the file name, not the
  // last, so my.data.sat gives my.sup, and it stays in the folder of the input.
  struct Case {
    std::string arg, typed, input, result;
  } cases[] = {
      {"abc", "", "abc.sat", "abc.sup"},
      {"abc.sat", "", "abc.sat", "abc.sup"},
      {"abc.pic", "", "abc.pic", "abc.sup"},
      {"", "sub/my.data.sat\n", "sub/my.data.sat", "sub/my.sup"},
  };
  for (const Case& c : cases) {
    fs::path d = Work("names");
    fs::create_directories(d / "sub");
    Write(d / c.input, Nio_Head + "2 2 2\n");
    Outcome r = Start(d, c.arg, c.typed);
    EXPECT_EQ(r.status, 0) << c.arg << c.typed << "\n" << r.screen;
    EXPECT_TRUE(Has(Read(d / c.result), " => The best cell is:  2a x 2b x 2c")) << c.arg << " -> " << c.result;
    fs::remove_all(d);
  }
  // An empty answer is a cancelled question: nothing to open.
  fs::path d = Work("cancel");
  // With no argument and no input the name stays empty, which is why the warning shows two blanks
  // between "File:" and "not found".
  Outcome r = Start(d, "", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.screen, "Select input Supercell file:\n Input Supercell files (*.sat; *.pic)"));
  EXPECT_TRUE(Has(r.screen, " => Warning! ... File:  not found! ... press <enter> to close\n")) << r.screen;
  fs::remove_all(d);
}

TEST(Supercell, RefusalsEndWithTheirClosingLine) {
  // The count of 41 is refused from the control line alone: the text holds no observations, yet
  // the message is about the limit of 40 and not about the end of the file.
  std::string many = "NiO\n41 0.001 10 2 1 0\n4.175 4.175 4.175 90 90 90 1.5\n";
  struct Case {
    std::string text, message;
    bool head;  // the head of the result file is written
  } cases[] = {
      {many, " => Too many lines!, the maximum is: 40   ... press <enter> to close", false},
      {"NiO\n", " => bad.sat, line 1: Error reading NOBS, Nsol, Idat, Ind & Kvt: the file ends before it ... press <enter> to close", false},
      {"NiO\n5 0.001 10 2 1 0\n", " => bad.sat, line 2: Error reading cell parameters & Wavelength: the file ends before it ... press <enter> to close", false},
      {"NiO\n5 0.001 10 2 1 0\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n",
       " => bad.sat, line 4: Error reading list of input data (2theta/ d*): the file ends before it ... press <enter> to close",
       false},
      {Nio_Head, " => bad.sat, line 8: Error reading IaMax, IbMax & IcMax: the file ends before it ... press <enter> to close",
       false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n1\n",
       " => bad.sat, line 9: Error reading lattice and harmonic index: 1 value where 2 are needed ... press <enter> to close",
       false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n1 0\n0 0 0\n",
       " => bad.sat, line 10: Error reading conditions on k-vector search: 3 values where 8 are needed ... press <enter> to "
       "close",
       false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n1 0\n0 0 0 0 0 0 0 1\n0 1\n",
       " => bad.sat, line 11: Error reading k-vector ranges: 2 values where 6 are needed ... press <enter> to close", false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n1 0\n0 0 0 0 0 0 0 1\n"
       "0 1 0 1 0 1\n10\n",
       " => bad.sat, line 12: Error reading number of divisions of k-vector ranges: 1 value where 3 are needed ... press "
       "<enter> to close",
       false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n1 0\n0 0 0 0 0 0 0 0\n",
       " => bad.sat, line 10: Error reading R-max to output solutions: the file ends before it ... press <enter> to close",
       false},
      {"NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n3 0\n0 0 0 0 0 0 0 1\n"
       "0 1 0 1 0 1\n0 4 4\n5\n",
       " => The number of divisions of a non-zero k-vector range must be positive ... press <enter> to close", false},
      {"NiO\n5 0.001 0 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n3 0\n0 0 0 0 0 0 0 0\n5\n",
       " => bad.sat, line 2: the number of solutions 0 is not from 1 to 6000 ... press <enter> to close", false},
      {"NiO\n5 0.001 10 2 1 2\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n", " => Invalid KV parameter!",
       true},
      {Nio_Head + "1 1 1\n", " => No solution ... press <enter> to close", true},
  };
  for (const Case& c : cases) {
    fs::path d = Work("bad");
    Write(d / "bad.sat", c.text);
    // The typed newline answers the closing "press <enter>" prompt.
    Outcome r = Start(d, "bad.sat", "\n");
    EXPECT_EQ(r.status, 1) << c.message << "\n" << r.screen;
    // The added newline makes sure that nothing follows the message on its line.
    EXPECT_TRUE(Has(r.screen, c.message + "\n")) << c.message << "\n" << r.screen;
    const std::string sup = Read(d / "bad.sup");
    // The comparison works both ways: refusals during the reading must leave no head in the result
    // file, and the two later ones must have written it.
    EXPECT_EQ(Has(sup, " => Writing partial results ..."), c.head) << c.message;
    // This refusal comes after the head, and the program still goes through its normal ending with
    // the times and the name of the result file, though its status is 1.
    if (c.message == " => Invalid KV parameter!") {
      EXPECT_TRUE(Has(r.screen, "             CPU-hours  : ")) << c.message;
      EXPECT_TRUE(Has(r.screen, " ==> Results stored in the bad.sup file ... press <enter> to close\n"));
    }
    fs::remove_all(d);
  }
  // The Kvt 1 head names the lattice and the conditions.
  fs::path d = Work("kvt1");
  // The third of the eight conditions is 1, which gives "Component Z zero" in the head. The eighth
  // is 0, so the next line is R-max and no ranges are expected.
  Write(d / "k.sat", "NiO\n5 0.001 10 2 1 1\n4.175 4.175 4.175 90 90 90 1.5\n0.2\n0.3\n0.4\n0.5\n0.6\n3 0\n"
                     "0 0 1 0 0 0 0 0\n5\n");
  // Only the head matters here, so neither the status nor the screen is looked at.
  Start(d, "k.sat");
  EXPECT_TRUE(Has(Read(d / "k.sup"), " => Lattice =  3 => Harmonic index =  0\n => F-Centered lattice\n\n"
                                     " => Propagation vector : Component Z zero \n"));
  fs::remove_all(d);
}

// Every number of the input file is finite and in its domain, or the start is refused in one line naming the file, the
// line and the value, and no result file is made: no cell, window or count that no search can take reaches one
// (those hung the searches or gave NaN solutions with status 0). A window so wide that every reflection is a
// candidate of every observation gives no solution, as a window that holds none does.
TEST(Supercell, EveryBadNumberIsRefusedAtItsLine) {
  // There are five values, so a control line passed to the helper below must begin with 5. Cases
  // with two observations are written out in full instead.
  const std::string obs = "0.20740\n0.39717\n0.52198\n0.62233\n0.70850\n";
  const std::string cell = "4.175 4.175 4.175 90 90 90 1.5\n";
  auto job = [&](const std::string& control, const std::string& c, const std::string& rest) {
    return "NiO\n" + control + "\n" + c + (c.back() == '\n' ? "" : "\n") + obs + rest;
  };
  const std::string k1 = "5 0.001 10 2 1 1";
  struct Case {
    // The message may be only the beginning of the full text, since it is searched for and not
    // compared whole.
    std::string text, message;
  } cases[] = {
      {job("5 1e308 10 2 1 0", cell, "2 2 2\n"), "line 2: the tolerance 1e308 is not a positive number"},
      {job("5 -0.001 10 2 1 0", cell, "2 2 2\n"), "line 2: the tolerance -0.001 is not a positive number"},
      {job("5 180 10 1 1 0", cell, "2 2 2\n"), "line 2: the tolerance 180 is not an angle between 0 and 180 degrees"},
      {job("5 0.001 10 0 1 0", cell, "2 2 2\n"), "line 2: the kind of data Idat 0 is not 1 (2theta) or 2 (d*)"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 4.175 0 90 90 1.5", "2 2 2\n"), "line 3: alpha 0 is not an angle of a cell"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 4.175 90 -0 90 1.5", "2 2 2\n"), "line 3: beta -0 is not an angle of a cell"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 4.175 90 90 1e308 1.5", "2 2 2\n"), "line 3: gamma 1e308 is not an angle"},
      {job("5 0.001 10 2 1 0", "nan 4.175 4.175 90 90 90 1.5", "2 2 2\n"), "line 3: a nan is not a length of a cell"},
      {job("5 0.001 10 2 1 0", "4.175 1E308 4.175 90 90 90 1.5", "2 2 2\n"), "line 3: b 1E308 is not a length of a cell"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 -2147483649 90 90 90 1.5", "2 2 2\n"), "line 3: c -2147483649 is not a length"},
      {job("5 0.001 10 2 1 0", "4 4 4 120 120 120 1.5", "2 2 2\n"), "line 3: the cell 4 4 4 120 120 120 is no cell"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 4.175 90 90 90 0", "2 2 2\n"), "line 3: the wavelength 0 is not a positive"},
      {"NiO\n2 0.001 10 2 1 0\n" + cell + "0.2\n1.4\n2 2 2\n", "line 5: the observation 1.4 is not a d* between 0 and 2/lambda"},
      {"NiO\n2 0.1 10 1 1 0\n" + cell + "17.9\nnan\n2 2 2\n", "line 5: the observation nan is not an angle 2theta"},
      {"NiO\n2 0.1 10 1 1 0\n" + cell + "! a comment\n-17.9\n34.6\n2 2 2\n", "line 5: the observation -17.9 is not an angle"},
      {job("5 0.001 10 2 1 0", cell, "2 2 100\n"), "line 9: IcMax 100 is not from 0 to 99"},
      {job("5 0.001 10 2 1 0", cell, "2 2 2\n2147483647 1\n"), "line 10: the number of basic cells Ncell 2147483647 is not"},
      {job("5 0.001 10 2 1 0", cell, "2 2 2\n3 1\n0.1 0.1 0.1 inf 0 0\n"), "line 11: the half-width inf is not a finite"},
      {job("5 0.001 10 2 1 0", cell, "2 2 2\n3 1\n5 0.1 0.1 0 0 0\n"),
       "line 11: the limits of the basic cells: a -0.8249998 is not a length of a cell"},
      {job(k1, cell, "3 -2\n"), "line 9: the harmonic order -2 is not from 0 to 99"},
      {job(k1, cell, "3 0\n0 0 0 0 0 0 0 1\n0 1 0 nan 0 1\n"), "line 11: the k-vector range value nan is not a finite"},
      {job(k1, cell, "3 0\n0 0 0 0 0 0 0 1\n0 1 0 1 0 1\n10 2147483647 10\n"),
       "line 12: the number of divisions 2147483647 is not from 0 to 100000"},
      {job(k1, cell, "3 0\n0 0 0 0 0 0 0 0\ninf\n"), "line 11: R-max inf is not a finite number"},
      // A value that does not read is named as written, never passed over for the start value.
      {job("5 0.001 10 2 nan 0", cell, "2 2 2\n"),
       "line 2: Error reading NOBS, Nsol, Idat, Ind & Kvt: nan is not a whole number"},
      {job("5 0.001 10 2 1 0", cell, "2 2 2\n1e39 1\n0.1 0.1 0.1 0 0 0\n"),
       "line 10: Error reading Ncell & Isys: 1e39 is not a whole number"},
      {job("5 0.001 10 2 1 0", cell, "2 2 2\n3 1\n0.1 0.1 x 0 0 0\n"),
       "line 11: Error reading the half-widths of the basic cells: x is not a number"},
      {job(k1, cell, "P 0\n"), "line 9: Error reading lattice and harmonic index: P is not a whole number"},
      {job("5 0.001 10 2 1 0", "4.175 4.175 4.175 90 90 90 abc", "2 2 2\n"),
       "line 3: Error reading cell parameters & Wavelength: abc is not a number"},
      {"NiO\n2 0.1 10 1 1 0\n" + cell + "17.9\n2O.5\n2 2 2\n",
       "line 5: Error reading list of input data (2theta/ d*): 2O.5 is not a number"},
  };
  for (const Case& c : cases) {
    fs::path d = Work("badnumber");
    Write(d / "bad.sat", c.text);
    // A result from an earlier run is put in place so that the test can tell whether a refused
    // start touches it. If the program opened its result file before checking the numbers, this
    // text would be lost.
    Write(d / "bad.sup", "an earlier result\n");
    Outcome r = Start(d, "bad.sat", "\n");
    EXPECT_EQ(r.status, 1) << c.text;
    // The value appears as it was typed, such as -0 or 1E308, so the message has to keep the
    // original text and not print the number again.
    EXPECT_TRUE(Has(r.screen, " => bad.sat, " + c.message)) << c.text << "\n" << r.screen;
    EXPECT_EQ(Read(d / "bad.sup"), "an earlier result\n") << c.text;
    fs::remove_all(d);
  }
  // A tolerance that divides the zone in more steps than a grid's indices hold ends the run before its grid.
  {
    fs::path d = Work("fine");
    // The tolerance is positive and passes the check of its line. It is refused only once the
    // number of steps is known, so this message names no line.
    Write(d / "f.sat", job("5 1e-12 10 2 1 1", cell, "3 0\n0 0 0 0 0 0 0 0\n5\n"));
    Outcome r = Start(d, "f.sat", "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.screen, " => The tolerance 1e-12 divides the zone in more than 100000 steps along an axis ... "
                              "press <enter> to close\n"))
        << r.screen;
    fs::remove_all(d);
  }
  // Both values are accepted because Idat is 2: the limit of 180 degrees applies to tolerances in
  // 2theta only.
  for (const char* tolerance : {"100", "1e9"}) {
    fs::path d = Work("wide");
    Write(d / "w.sat", job(std::string("5 ") + tolerance + " 10 2 1 0", cell, "2 2 2\n"));
    Outcome r = Start(d, "w.sat", "\n");
    EXPECT_EQ(r.status, 1) << tolerance;
    EXPECT_TRUE(Has(r.screen, " => There is no SOLUTION!\n => No solution ... press <enter> to close\n"))
        << tolerance << "\n" << r.screen;
    EXPECT_FALSE(Has(r.screen, "The best cell")) << tolerance;
    // The head's fields widen for the values they do not hold: none is written as asterisks.
    const std::string sup = Read(d / "w.sup");
    // The search starts at the title, so asterisks before it in the file do not count. The next
    // check shows that the head was really written.
    EXPECT_EQ(sup.find("**", sup.find(" => Title:")), std::string::npos) << sup;
    EXPECT_TRUE(Has(sup, " => The expected maximum R-factor for a solution is: ")) << sup;
    fs::remove_all(d);
  }
}

TEST(Supercell, LastFolderFromTheSettingsFile) {
  struct Case {
    // Lines before the key are passed over, blanks round the value are dropped, and a closing
    // separator is added only where it is missing, so /data/ stays as it is.
    std::string settings, folder;
  } cases[] = {
      {"[Paths]\nLastDirectory=  /data/run7\nEditor=vi\n", "/data/run7/"},
      {"LastDirectory = /data/\n", "/data/"},
      {"LastDirectory /data/run7\nLastDirectory=/other\n", ""},  // without "=": blank, and the reading ends
      {"lastdirectory=/data\n", ""},                             // the key's case is exact
      {"Editor=vi\n", ""},
  };
  fs::path d = Work("settings");
  // The function is called in this process and not in a started program, so the variable has to be
  // set here. It is removed again below, or later tests in the same process would see it.
  setenv("VARDEX", d.c_str(), 1);
  for (const Case& c : cases) {
    Write(d / "tvx.set", c.settings);
    EXPECT_EQ(supercell_main::last_directory(), c.folder) << c.settings;
  }
  fs::remove(d / "tvx.set");
  // A missing settings file gives an empty folder, just as a file without the key does.
  EXPECT_EQ(supercell_main::last_directory(), "");
  unsetenv("VARDEX");
  fs::remove_all(d);

  std::string folder, name;
  // The split comes after the last separator, which stays with the folder, and a backslash counts
  // as one here too.
  window_module::get_name_directory("C:\\jobs\\nio.sat", folder, name);
  EXPECT_EQ(folder, "C:\\jobs\\");
  EXPECT_EQ(name, "nio.sat");
  // The variable still holds the folder from the call before, so this also shows that a name
  // without a separator clears it.
  window_module::get_name_directory("nio.sat", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "nio.sat");
}

TEST(Supercell, RandomBasicCellsOnAPinnedStreamMatchTheGoldenFile) {
  namespace SV = supercell_var;
  fs::path d = Work("random");
  float draws[] = {0.1f, 0.5f, 0.9f};
  int next = 0;
  // The search runs in this process because a replaced source could not reach a started program.
  // The three values repeat in turn, and the counter goes on rising so that the number of draws
  // can be checked. The function refers to local variables, so it must be taken out before they go
  // out of scope.
  ORVL_Random_Deviates::Uniform_Source = [&] { return draws[next++ % 3]; };
  vx::rt::OpenOptions in;
  in.status = "old";
  in.action = "read";
  // The job reads and writes through these two units and expects them to be open already, so the
  // test does here what the program's start does with the file names.
  ASSERT_TRUE(vx::rt::open(SV::Input_Unit, Data("nio_random_cells.sat"), in).ok());
  ASSERT_TRUE(vx::rt::open(SV::Result_Unit, (d / "r.sup").string()).ok());
  SV::Supercell_Job job;
  // The search uses the values this call stores in the job, so it has to come first.
  ASSERT_TRUE(job.input_data());
  EXPECT_EQ(job.Ncell, 3);
  EXPECT_TRUE(job.superlattice());
  // Both units are closed before the files are compared, so the result is complete on disk.
  vx::rt::close(SV::Input_Unit);
  vx::rt::close(SV::Result_Unit);
  ORVL_Random_Deviates::Uniform_Source = nullptr;
  // Three basic cells were asked for, and a cubic one has a single free length, so 3 x 1 draws are
  // used. A change in this number would shift the stream and with it the golden file.
  EXPECT_EQ(next, 3);  // one draw per cubic cell
  // With this variable set, the new result is copied out before the comparison, so it is available
  // as a new golden file even when the comparison fails.
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) fs::copy_file(d / "r.sup", fs::path(out) / "nio_random_cells.sup",
                                                                    fs::copy_options::overwrite_existing);
  EXPECT_EQ(Read(d / "r.sup"), Read(Data("nio_random_cells.sup")));
  fs::remove_all(d);
}

TEST(Supercell, PropagationVectorWithTheToleranceDialogue) {
  // Diagonal k of an F cell; the first grid is far too fine, the answer coarsens it to 20 steps.
  struct Case {
    // The first answer asks for another tolerance and the number gives it. In the first case "n"
    // then accepts the grid and the last newline closes the program. In the second the input
    // simply stops after the number, and the run must still finish with status 0.
    std::string typed;
    // The counts are cubes of the points along an axis, which is one more than the steps: 20 steps
    // give 21 x 21 x 21 = 9261, and the first grid has 242 x 242 x 242 = 14172488.
    std::vector<std::string> shown;
  } cases[] = {
      {"y\n0.0126\nn\n\n",
       {" => The number of points is   14172488 for tolerance 0.0010", " => New tolerance in (1/Angstroms): ",
        " => The number of points is       9261 for tolerance 0.0126"}},
      // A tolerance of zero is asked again; the end of the input ends the dialogue.
      {"y\n0\ny\n0.0126\n",
       {" => The tolerance must be a positive number\n", " => The number of points is       9261 for tolerance 0.0126"}},
  };
  for (const Case& c : cases) {
    fs::path d = Work("kvec");
    fs::copy_file(Data("nio_kvector_dialogue.sat"), d / "k.sat");
    Outcome r = Start(d, "k.sat", c.typed);
    EXPECT_EQ(r.status, 0) << r.screen;
    for (const std::string& s : c.shown) EXPECT_TRUE(Has(r.screen, s)) << s << "\n" << r.screen;
    const std::string sup = Read(d / "k.sup");
    EXPECT_TRUE(Has(sup, " => Brillouin Zone divided in       20 steps along a*\n")) << sup;
    EXPECT_TRUE(Has(sup, "  Solution:     1   k =( 0.5000 0.5000 0.5000)    R-Factor:   0.0387\n")) << sup;
    // The solutions come with the lowest R-factor first, so k = 0 with its 30.0 follows the
    // diagonal vector.
    EXPECT_TRUE(Has(sup, "    0.5000    0.5000    0.5000      0.0387\n    0.0000    0.0000    0.0000     30.0000\n"));
    EXPECT_TRUE(Has(sup, "     2  2  2   1      0.6223      0.6223     55.6432     55.6468      0.0035\n")) << sup;
    fs::remove_all(d);
  }
}

TEST(Supercell, PropagationVectorInGivenRangesWithAHarmonic) {
  // k = (0, 0, 0.2) on a P cell a = 5 with ranges and the second harmonic searched too.
  std::string text = "P cell\n3 0.0005 3 2 1 1\n5 5 5 90 90 90 1.0\n";
  // These are the satellites at k, 1 - k and 1 + k along c* for k = 0.2, divided by the cell
  // length of 5 to give d* values of 0.04, 0.16 and 0.24.
  for (float dz : {0.2f, 0.8f, 1.2f}) text += std::to_string(dz / 5.0f) + "\n";
  // Lattice 1 and harmonic 2 come first, and the eighth condition asks for ranges. Only z has a
  // range, 0 to 0.5 in 10 divisions, so a step is 0.05 and k = 0.2 falls exactly on the fourth.
  // Zero divisions are accepted for x and y because their ranges have no width.
  text += "1 2\n0 0 0 0 0 0 0 1\n0 0 0 0 0 0.5\n0 0 10\n5.0\n";
  fs::path d = Work("ranges");
  Write(d / "h.sat", text);
  // No input is given, so the closing prompt meets the end of the input, and the status must still
  // be 0.
  Outcome r = Start(d, "h.sat");
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string sup = Read(d / "h.sup");
  EXPECT_TRUE(Has(sup, "     K from    0 to   10  for (Kzmin, Kzmax) = (  0.0000  0.5000)\n")) << sup;
  EXPECT_TRUE(Has(sup, "                                   k  = (  0.0000  0.0000  0.2000) \n")) << sup;
  // The harmonic is the order times the vector found, 2 x 0.2 = 0.4.
  EXPECT_TRUE(Has(sup, "     and its harmonic of order  2, kn = (  0.0000  0.0000  0.4000) \n")) << sup;
  fs::remove_all(d);
}
