/*
 * Writes small reflection and atom files, runs the program's reading steps on them through one
 * fixture, and compares the listing and the state left in Fourier_Run: reflections, moduli and
 * phases, the sin(theta)/lambda range, the grid, the atoms and the error flag. The instructions
 * from job() name job.fou by a fixed path, so a test has to write that file before it calls
 * read(). Cases of a table share the folder and overwrite its files, but each starts from a new
 * Fourier_Run so that no count or flag carries over. Messages are mostly compared as whole
 * listings, so a second message or a changed word fails the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Fourier_Run.hpp"
#include "fourier_run_support.hpp"

namespace fs = std::filesystem;
using Fourier_Program::Fourier_Run;

namespace {

class FourierReflections : public vxtest::fourier::RunSteps {
 protected:
  FourierReflections() : RunSteps("fourier_reflections") {}

  std::string read(const std::string& instructions, Fourier_Run& run) { return run_steps(instructions, run, true); }
  // The pieces are joined as they are, so cell, group and more must each bring their own line
  // ends. more comes last, which lets a case add a form line or a second four line after the
  // standard one, as the msf case does.
  std::string job(const std::string& more, const char* cell = "cell 10.13 12.2 15.7 90 101.3 90\n",
                  const char* group = "spgr P 1 21/c 1\n") const {
    return std::string(cell) + group + "four fobs\nfile fou " + path("job.fou") + "\n" + more;
  }
};

}  // namespace

TEST_F(FourierReflections, LinesBlocksAndBadLines) {
  // Text, a rule and a blank line pass as head lines, but the fourth such line is refused even
  // after a good reflection, which stays counted (n_refl 1). A Phase line before any reflection is
  // passed over like a head line; after five reflections it ends the reading, so the sixth is left
  // out. Five numbers are needed even when the form names only four columns.
  struct Case {
    const char* what;
    std::string file, form, message;
    int n_refl;
  } cases[] = {
      {"header", "Reflections of job\n------\n\n1 0 0 10 9 0\n2 0 0 5 6 90\n", "", "", 2},
      {"comments", "! c\n# c\n1 0 0 10 9 0\n", "", "", 1},
      {"fourth bad line", "text\n---\n\n1 0 0 10 9 0\nbad\n2 0 0 5 6 90\n", "", "In the Reflections File...", 1},
      {"000 ends", "1 0 0 10 9 0\n0 0 0 1 1 0\n2 0 0 5 6 90\n", "", "", 1},
      {"five numbers needed", "1 0 0 10\n2 0 0 5\n3 0 0 4\n4 0 0 3\n", "form h k l fo\n",
       "In the Reflections File " + path("job.fou") + ", line 1: 4 numbers, a reflection needs 5", 0},
      {"second block", "1 0 0 1 1 0\n2 0 0 1 1 0\n3 0 0 1 1 0\n4 0 0 1 1 0\n5 0 0 1 1 0\n  Phase 2\n6 0 0 1 1 0\n",
       "", "", 5},
      {"Phase early is a bad line", "  Phase 1\n1 0 0 1 1 0\n2 0 0 1 1 0\n", "", "", 2},
      {"no hkl column", "1 0 0 1 1 0\n", "form fo fc ph h k\n", "No defined HKL-index", 0},
  };
  for (const Case& c : cases) {
    write("job.fou", c.file);
    Fourier_Run run;
    const std::string listing = read(job(c.form), run);
    EXPECT_EQ(run.error_flag, !c.message.empty()) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(listing, " => Message Error: " + c.message + "\n") << c.what;
    }
    // The count is compared for refused files too: it holds what was read before the bad line.
    EXPECT_EQ(run.n_refl, c.n_refl) << c.what;
  }
}

TEST_F(FourierReflections, ModuliAndPhases) {
  // Phases are expected in 0 to 360 with 360 itself excluded: -7290 + 21 * 360 = 270. From A = 3
  // and B = 4 come Fc = sqrt(9 + 16) = 5 and the phase atan2(4, 3) = 53.13 degrees. With msf the
  // sign of F decides the phase: -12.5 gives the modulus 12.5 for both Fo and Fc and the phase
  // 180, whatever the phase column says (45 here).
  struct Case {
    const char* what;
    std::string form, line;
    float fo, fc, phase;
  } cases[] = {
      {"default layout", "", "1 2 3 10 9 -90", 10.0f, 9.0f, 270.0f},
      {"phase 360", "", "1 2 3 10 9 360", 10.0f, 9.0f, 0.0f},
      {"phase far below", "", "1 2 3 10 9 -7290", 10.0f, 9.0f, 270.0f},
      {"A B", "form h k l A B fo\n", "1 2 3 3 4 7", 7.0f, 5.0f, 53.130102f},
      {"A zero", "form h k l A B fo\n", "1 2 3 0 5 7", 7.0f, 5.0f, 0.0f},
      {"msf", "four fobs msf\nform h k l fo ph\n", "1 2 3 -12.5 45", 12.5f, 12.5f, 180.0f},
  };
  for (const Case& c : cases) {
    write("job.fou", c.line + "\n");
    Fourier_Run run;
    read(job(c.form), run);
    // Stops the test here on a wrong count, as refl(1) below needs a reflection to exist.
    ASSERT_EQ(run.n_refl, 1) << c.what;
    EXPECT_FLOAT_EQ(run.refl(1).Fo, c.fo) << c.what;
    EXPECT_FLOAT_EQ(run.refl(1).Fc, c.fc) << c.what;
    EXPECT_NEAR(run.refl(1).Phase, c.phase, 1e-4f) << c.what;
    EXPECT_EQ(run.refl(1).Mult, 4) << c.what;  // a general reflection of Laue class 2/m
    EXPECT_FLOAT_EQ(run.refl(1).W, 1.0f);
  }
}

TEST_F(FourierReflections, RangeOfSinThetaOverLambda) {
  // Cubic 10 A: s = |h| / 20.
  write("job.fou", "1 0 0 1 1 0\n3 0 0 1 1 0\n6 0 0 1 1 0\n");
  // The data lie at s = 0.05, 0.15 and 0.3. The limits of refl can only narrow that range: sran
  // 0.1 0.4 gives 0.1 to 0.3. A limit inside the data is kept as given, not moved to the nearest
  // reflection, so smax 0.2 stays 0.2 and does not become 0.15.
  struct Case {
    std::string refl;
    float s_min, s_max;
  } cases[] = {{"", 0.05f, 0.3f}, {"refl sigm 2\n", 0.05f, 0.3f}, {"refl sran 0.1 0.4\n", 0.1f, 0.3f},
               {"refl smax 0.2\n", 0.05f, 0.2f}, {"refl smin 0.01\n", 0.05f, 0.3f}};
  for (const Case& c : cases) {
    Fourier_Run run;
    read(job(c.refl, "cell 10 10 10 90 90 90\n", "spgr P 1\n"), run);
    EXPECT_NEAR(run.s_min, c.s_min, 1e-6f) << c.refl;
    EXPECT_NEAR(run.s_max, c.s_max, 1e-6f) << c.refl;
  }
}

TEST_F(FourierReflections, GridFromTheCellAndTheIndices) {
  // Four points per angstrom rounded up to a power of two: 4 * 10.13 = 40.5 gives 64, 4 * 1.5 = 6
  // gives 8. Indices ask for 2H + 1 points, with H taken over the equivalents: in P 6, 4 4 0 has
  // an equivalent with index 8, so 17 points give 32, where the index 4 alone would give 16. A
  // given grid of 40 is rounded to 64; one of 24 is too small for k = 15 and ends as 64 on all
  // three axes, with the warning.
  struct Case {
    const char* what;
    std::string cell, group, grid, file;
    int na, nb, nc;
    bool warning;
  } cases[] = {
      {"four per A", "cell 10.13 10 1.5 90 90 90\n", "spgr P 1\n", "", "7 0 1 1 1 0\n", 64, 64, 8, false},
      {"2H + 1", "cell 10.13 10 10 90 90 90\n", "spgr P 1\n", "", "25 0 0 1 1 0\n", 64, 64, 64, false},
      {"given", "cell 10.13 10 10 90 90 90\n", "spgr P 1\n", "grid 40 40 40\n", "7 7 7 1 1 0\n", 64, 64, 64, false},
      {"given too small", "cell 10.13 12.2 15.7 90 90 90\n", "spgr P 1\n", "grid 24 24 24\n", "1 15 1 1 1 0\n",
       64, 64, 64, true},
      {"hexagonal equivalents", "cell 1.5 1.5 1.5 90 90 120\n", "spgr P 6\n", "", "4 4 0 1 1 0\n", 32, 32, 8, false},
  };
  for (const Case& c : cases) {
    write("job.fou", c.file);
    Fourier_Run run;
    const std::string listing = read(job(c.grid, c.cell.c_str(), c.group.c_str()), run);
    EXPECT_FALSE(run.error_flag) << c.what;
    EXPECT_EQ(run.grid(1), c.na) << c.what;
    EXPECT_EQ(run.grid(2), c.nb) << c.what;
    EXPECT_EQ(run.grid(3), c.nc) << c.what;
    EXPECT_EQ(listing, c.warning ? " => Modifying your Grid dimensions: Grid > 2 H max\n" : "") << c.what;
  }
  EXPECT_EQ(Fourier_Program::grid_power_of_two(8), 8);
  EXPECT_EQ(Fourier_Program::grid_power_of_two(9), 16);
  EXPECT_EQ(Fourier_Program::grid_power_of_two(1 << 20), 1 << 20);
  // Above 2^20 the number comes back unchanged, so a caller cannot take the result for a power of
  // two without checking the size.
  EXPECT_EQ(Fourier_Program::grid_power_of_two((1 << 20) + 1), (1 << 20) + 1);
}

TEST_F(FourierReflections, AtomFilesAndMissingInstructions) {
  write("job.fou", "1 0 0 1 1 0\n");
  // Fe1 lies on a centre of symmetry of P 1 21/c 1, which has 2 of the 4 general positions, hence
  // the site factor 0.5 expected below; O1 is in a general position and gets 1.
  write("good.atm", "Fe1 0 0 0 0.3\nO1 0.1 0.2 0.3\n");
  Fourier_Run run;
  read(job("file atom " + path("good.atm") + "\n"), run);
  EXPECT_FALSE(run.error_flag);
  ASSERT_EQ(run.atoms.Atom_Count, 2);
  EXPECT_EQ(run.atom_given, 1);
  EXPECT_FLOAT_EQ(run.atoms.Atoms(1).Occupancy, 0.5f);  // the site factor replaces what was given
  EXPECT_FLOAT_EQ(run.atoms.Atoms(2).Occupancy, 1.0f);

  // The first three cases also lack the reflections file, yet only the cell, the group or the
  // synthesis type is reported: the file is asked for last, and one message ends the run.
  struct Case {
    std::string instructions, atoms, message;
  } cases[] = {
      {"spgr P 1\nfour fobs\n", "", "You must provide cell parameters"},
      {"cell 5 5 5 90 90 90\nfour fobs\n", "", "You must provide the symbol of the Space Group"},
      {"cell 5 5 5 90 90 90\nspgr P 1\n", "", "You need give the type of Fourier synthesis"},
      {"cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\n", "", "You must provide a Reflections File"},
      {job("file atom " + path("bad.atm") + "\n"), "Fe1 0 0 0\n\nO1 0 0 0\n", "In coordinates of the atom"},
      {job("file atom " + path("bad.atm") + "\n"), "12 0 0 0\n", "Name of the atom not found"},
  };
  for (const Case& c : cases) {
    write("bad.atm", c.atoms);
    Fourier_Run r;
    EXPECT_EQ(read(c.instructions, r), " => Message Error: " + c.message + "\n") << c.instructions;
    EXPECT_TRUE(r.error_flag);
  }
}

TEST_F(FourierReflections, AtMostOneHundredThousandReflections) {
  std::ofstream out(path("job.fou"));
  // h runs over 1 to 50 again and again, so repeated indices count as separate reflections. The
  // one line past the limit is dropped with a message, not an error.
  for (int i = 1; i <= Fourier_Program::Max_Reflections + 1; ++i) out << (i % 50 + 1) << " 1 1 1 1 0\n";
  // Closing writes out the buffered lines; without it the run could read a shortened file.
  out.close();
  Fourier_Run run;
  const std::string listing = read(job("", "cell 30 10 10 90 90 90\n", "spgr P 1\n"), run);
  EXPECT_FALSE(run.error_flag);
  EXPECT_EQ(run.n_refl, Fourier_Program::Max_Reflections);
  EXPECT_EQ(listing, " => You have more than 100000 reflections\n");
}

// A line that starts with numbers is a reflection: it reads whole or it is refused at its line, never passed over as
// a head line is. A plus sign leading a number or its exponent (printf's %e) is part of the number.
TEST_F(FourierReflections, EveryBadNumberAndRowIsRefusedAtItsLine) {
  const std::string good = "1 0 0 10 9 0\n";
  struct Case {
    const char* what;
    std::string file, message;  // message after "line N: ", empty when the file reads
    // The defaults serve the refused files, whose count and first Fo are not compared.
    int n_refl = 0;
    float first_fo = 0.0f;
  } cases[] = {
      {"a plus exponent", "1 0 0 1.5e+03 1.5E+03 0\n2 0 0 5 6 9.0e+01\n", "", 2, 1500.0f},
      {"plus signs", "+1 0 0 +12.5 +12 +0\n", "", 1, 12.5f},
      {"the end line alone", good + "0 0 0\n2 0 0 5 6 90\n", "", 1, 10.0f},
      {"four numbers", good + "2 0 0 5\n", "line 2: 4 numbers, a reflection needs 5"},
      {"four numbers before a last line without its end", good + "2 0 0 5\n3 0 0 1 1 0",
       "line 2: 4 numbers, a reflection needs 5"},
      {"a question mark", good + "2 0 0 ? 6 0\n", "line 2: ? is not a number"},
      {"a word in the phase column", good + "2 0 0 5 6 abc\n", "line 2: abc is not a number"},
      {"a plus inside a number", "1 0 0 1.5+03 6 0\n", "line 1: 1.5+03 is not a number"},
      {"beyond a float", good + "2 0 0 1e39 6 0\n", "line 2: 1e39 is not a finite number"},
      {"a nan phase", "! head\n" + good + "2 0 0 5 6 nan\n", "line 3: nan is not a finite number"},
      // A row whose indices start with a word is no head line: it would drop a reflection in silence.
      {"a word for the first index", good + "abc 1 1 20.85 10 0\n", "line 2: abc is not a number"},
      {"head lines of words", "   h   k   l      Fo      Fc   Phase\n Phase no.:   1 NaCl\n" + good, "", 1, 10.0f},
      {"an index beyond any grid", good + "2147483647 1 0 5 6 0\n",
       "line 2: the index 2147483647 is beyond 524287, the largest a map's grid holds"},
      {"a negative index beyond any grid", "-524288 0 0 5 6 0\n",
       "line 1: the index -524288 is beyond 524287, the largest a map's grid holds"},
  };
  for (const Case& c : cases) {
    write("job.fou", c.file);
    Fourier_Run run;
    // P 6 mixes h and k in its equivalents, and 2147483647 + 1 would pass the range of an int, so
    // the index has to be refused first. The bound follows from the 2^20 grid: 2 * 524287 + 1 =
    // 1048575 fits, 2 * 524288 + 1 does not.
    const std::string listing = read(job("", "cell 10 10 10 90 90 120\n", "spgr P 6\n"), run);
    if (c.message.empty()) {
      EXPECT_FALSE(run.error_flag) << c.what << "\n" << listing;
      EXPECT_EQ(run.n_refl, c.n_refl) << c.what;
      if (run.n_refl > 0) {
        EXPECT_FLOAT_EQ(run.refl(1).Fo, c.first_fo) << c.what;
      }
      continue;
    }
    EXPECT_TRUE(run.error_flag) << c.what;
    const std::string want = "In the Reflections File " + path("job.fou") + ", " + c.message;
    EXPECT_EQ(listing, " => Message Error: " + want + "\n") << c.what;
  }
  // The atom file takes finite coordinates and occupancies only.
  for (const char* atom : {"O1 0.1 1e39 0.3\n", "O1 0.1 0.2 0.3 nan\n", "O1 0.1 0.2 -inf\n"}) {
    // The last case above left a refused file under this name; a good one is needed to get as far
    // as the atoms.
    write("job.fou", good);
    write("job.atm", std::string("C1 0 0 0\n") + atom);
    Fourier_Run run;
    const std::string listing = read(job("file atom " + path("job.atm") + "\n"), run);
    EXPECT_TRUE(run.error_flag) << atom;
    // The refused number differs between the atoms, so only the start of the message, up to its
    // line number, and its end are compared.
    EXPECT_EQ(listing.rfind(" => Message Error: In coordinates of the atom O1 in the Atom File " + path("job.atm") +
                                ", line 2: ",
                            0),
              0u)
        << atom << listing;
    EXPECT_NE(listing.find(" is not a finite number\n"), std::string::npos) << listing;
  }
}
