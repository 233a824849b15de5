/*
 * Feeds short instruction texts to the Fourier program's reading step and compares the resulting
 * run data, or the listing text, with what each directive should give. Text goes in through the
 * fixture's read, which fills a Fourier_Run and returns the listing: an empty listing goes with a
 * good input, and a refused one leaves a message and sets error_flag. Each case in a table starts
 * from its own Fourier_Run, so no value or error carries over to the next. The error tests add a
 * valid grid line after the bad one and use grid_given to see whether reading stopped. The last
 * test reads no text and checks only how file names are derived.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Fourier_Run.hpp"
#include "fourier_run_support.hpp"
#include "rt/units.hpp"

namespace fs = std::filesystem;
using Fourier_Program::Fourier_Run;

namespace {

class FourierInstructions : public vxtest::fourier::RunSteps {
 protected:
  FourierInstructions() : RunSteps("fourier_instructions") {}

  // Passes false as the last argument, where the density tests pass true to run_steps. The listing
  // is returned so that a test can compare messages word for word, while the parsed values come
  // back through run.
  std::string read(const std::string& instructions, Fourier_Run& run) { return run_steps(instructions, run, false); }
};

}  // namespace

// One input takes most directives through a single run, mixing letter case, repeating directives
// and giving limits in reverse order, so that the expectations below also fix how such input is
// normalised.
TEST_F(FourierInstructions, DirectivesFillTheRunData) {
  // These files must exist before the text is read: a mem, fou or atom file that can't be found
  // ends the reading with an error, as the cases of ErrorsEndTheReading show.
  write("Map.MEM", "x\n");
  write("job.fou", "1 0 0 10 10 0\n");
  write("job.atm", "O1 0 0 0\n");
  Fourier_Run run;
  // The second spgr line replaces the first, and "Fouri" is accepted for four. The atom lines come
  // after "file atom"; in the opposite order the input is refused. The word after End would be an
  // unknown command if it were read, so an empty listing shows that End stops the reader.
  const std::string listing = read(
      "! a comment\n"
      "   TITL My Structure\n"
      "cell 10.13 12.2 15.7 90 101.3 90\n"
      "spgr p 21/n 21/m 21/a\n"
      "spgr p 1 21/c 1\n"
      "Fouri fobs msf sflist mem " + path("Map.MEM") + "\n"
      "f000 125 2\n"
      "refl sran 0.6 0.1\n"
      "refl sigm 3\n"
      "grid 64.7 32 16\n"
      "form h k l A B fo\n"
      "file bin out\n"
      "file atom " + path("job.atm") + "\n"
      "file fou\n"
      "atom Oxygen1 0.1 0.2 0.3\n"
      "atom Fe 0 0 0 0.5\n"
      "scan 5\n"
      "list atom\n"
      "list dist 2.6 0.6 2.0\n"
      "tran matr 1 0 0\n0 0 1\n 0 -1 0\n"
      "End\n"
      "xyzw lines after the end are never read\n",
      run);
  EXPECT_EQ(listing, "");
  ASSERT_FALSE(run.error_flag);
  // The title comes back in lower case, whereas the file name given to mem keeps its capitals.
  EXPECT_EQ(run.title.trimmed(), "my structure");
  EXPECT_EQ(run.spg_symbol.trimmed(), "P 1 21/C 1");
  EXPECT_EQ(run.spg.Multiplicity, 4);
  EXPECT_FLOAT_EQ(run.cell.Lengths(1), 10.13f);
  // Only the two atom directives count here; the O1 written to job.atm isn't in the list after
  // this step.
  ASSERT_EQ(run.atoms.Atom_Count, 2);
  // A label is cut to four characters and keeps its case, so Oxygen1 becomes Oxyg.
  EXPECT_EQ(run.atoms.Atoms(1).Label.trimmed(), "Oxyg");
  // A general position has the full multiplicity of the group, 4, which makes the default site
  // factor 4/4 = 1.
  EXPECT_EQ(run.atoms.Atoms(1).Multiplicity, 4);
  EXPECT_FLOAT_EQ(run.atoms.Atoms(1).Occupancy, 1.0f);  // none given: the site factor
  // Fe at the origin sits on a centre of symmetry, so its four equivalents coincide in pairs and 2
  // remain. Its occupancy is the 0.5 given on the line.
  EXPECT_EQ(run.atoms.Atoms(2).Multiplicity, 2);
  EXPECT_FLOAT_EQ(run.atoms.Atoms(2).Occupancy, 0.5f);
  EXPECT_EQ(run.map_kind, 1);
  EXPECT_TRUE(run.msf && run.sflist && run.mem);
  EXPECT_EQ(run.mem_file, path("Map.MEM"));  // as written
  EXPECT_FLOAT_EQ(run.f000_term, 125.0f);
  EXPECT_FLOAT_EQ(run.scale, 2.0f);
  // The two sran limits are sorted: "0.6 0.1" gives 0.1 as the lower and 0.6 as the upper.
  EXPECT_FLOAT_EQ(run.s_min, 0.1f);
  EXPECT_FLOAT_EQ(run.s_max, 0.6f);
  EXPECT_FLOAT_EQ(run.n_sigma, 3.0f);
  // A fractional grid value is truncated, not rounded: 64.7 gives 64, not 65.
  EXPECT_EQ(run.grid(1), 64);
  EXPECT_EQ(run.grid(2), 32);
  EXPECT_EQ(run.grid(3), 16);
  // Columns are numbered from 1 in the order of the form line, "h k l A B fo", so A is 4 and fo is
  // 6. A quantity that the line doesn't name, here fc, has column 0.
  EXPECT_EQ(run.col_h, 1);
  EXPECT_EQ(run.col_l, 3);
  EXPECT_EQ(run.col_a, 4);
  EXPECT_EQ(run.col_b, 5);
  EXPECT_EQ(run.col_fo, 6);
  EXPECT_EQ(run.col_fc, 0);
  // The name "out" was given without an extension, and .bin is added.
  EXPECT_EQ(run.bin_file, "out.bin");
  EXPECT_EQ(run.bin_given, 1);
  // "file fou" without a name falls back on the name of the instruction file, job, with the
  // extension .fou.
  EXPECT_EQ(run.fou_file, path("job.fou"));
  EXPECT_EQ(run.file_state, 3);
  EXPECT_EQ(run.n_peaks_wanted, 5);
  // "list atom" and "list dist" add up to one state, 3, instead of the later replacing the
  // earlier; SmallVariants gets the same 3 from the opposite order.
  EXPECT_EQ(run.list_state, 3);
  // The first two numbers are sorted like the sran limits, 2.6 and 0.6 giving the range 0.6 to
  // 2.6. The third, 2.0, is the separate limit for angles.
  EXPECT_FLOAT_EQ(run.dist_min, 0.6f);
  EXPECT_FLOAT_EQ(run.dist_max, 2.6f);
  EXPECT_FLOAT_EQ(run.angle_dist_max, 2.0f);
  // The matrix is stored by rows, its first row on the directive's line and the others on the next
  // two. Row 2 is "0 0 1" and row 3 "0 -1 0"; a transposed matrix would swap the signs of these
  // two elements.
  EXPECT_EQ(run.u_matrix(2, 3), 1.0f);
  EXPECT_EQ(run.u_matrix(3, 2), -1.0f);
  EXPECT_EQ(run.tran_given, 1);
}

// Covers short forms and repeats: a directive without values leaves the defaults (f000 0 and scale
// 1, upper distance 2.5), a second four line replaces the kind of the first while four_given stays
// 1, and the nine matrix elements may stand on one line.
TEST_F(FourierInstructions, SmallVariants) {
  struct Case {
    std::string text;
    // Each case carries its own check of the run data, since the fields of interest differ from
    // case to case.
    std::function<bool(const Fourier_Run&)> holds;
    const char* what;
  } cases[] = {
      {"titl\n", [](const Fourier_Run& r) { return r.title.trimmed() == " !****  Fourier Maps Calculations Program ****!"; },
       "default title"},
      {"four patt fosq\n", [](const Fourier_Run& r) { return r.map_kind == 4; }, "Patterson Fo2"},
      {"four patterson fcsq\n", [](const Fourier_Run& r) { return r.map_kind == 5; }, "Patterson Fc2"},
      {"FOUR diff\nfour user\n", [](const Fourier_Run& r) { return r.map_kind == 6 && r.four_given == 1; }, "user"},
      {"file bin\n", [](const Fourier_Run& r) { return r.bin_file.ends_with("job.bin") && r.bin_given == 1; },
       "derived map name"},
      {"list dist\nlist atom\n", [](const Fourier_Run& r) { return r.list_state == 3 && r.dist_max == 2.5f; },
       "limits kept"},
      {"refl smax 0.5\nrefl smin 0.25\n", [](const Fourier_Run& r) { return r.s_max == 0.5f && r.s_min == 0.25f; },
       "limits"},
      {"f000\n", [](const Fourier_Run& r) { return r.f000_term == 0.0f && r.scale == 1.0f; }, "f000 blank"},
      {"tran\n", [](const Fourier_Run& r) { return r.tran_given == 1; }, "tran alone"},
      {"tran matr 1 0 0 0 1 0 0 0 1\n", [](const Fourier_Run& r) { return r.u_matrix(3, 3) == 1.0f; }, "nine"},
  };
  for (Case& c : cases) {
    Fourier_Run run;
    const std::string listing = read(c.text, run);
    EXPECT_FALSE(run.error_flag) << c.what << ": " << listing;
    EXPECT_TRUE(c.holds(run)) << c.what;
  }
}

TEST_F(FourierInstructions, ErrorsEndTheReading) {
  write("job.atm", "O1 0 0 0\n");
  struct Case {
    std::string text, message;
    // False only for the matrix whose third row is absent: an added grid line would be taken for
    // that row, and the case is about the input ending too early.
    bool more = true;  // a good line follows, which must not be read
  } cases[] = {
      {"cell 1 2 3 90 90\n", "Cell Parameters in Input File @, line 1: 5 numbers, a cell needs 6"},
      {"f000 1 2 3\n", "F000 Parameters in Input File @, line 1: 3 numbers, F000 takes at most 2"},
      {"atom 12 0 0 0\n", "Name of the atom not found"},
      {"atom O1 0.1 0.2\n", "Coordinates of the atom are wrong in Input File @, line 1: 2 numbers, an atom needs 3 coordinates"},
      {"four patt\n", "Patterson type wrong"},
      {"four fcalc\nfour xyz\n", "Fourier Synthesis Type Wrong"},
      {"four fobs mem nothere.mem\n", "File with Maximum Entropy Density doesn't exist!"},
      {"tran matr 1 2\n", "In U transformation matrix in Input File @, line 1: 2 numbers, the matrix takes 9, 3 or none"},
      {"tran matr 1 0 0\n0 1\n0 0 1\n", "Invalid format for transformation U matrix in Input File @, line 2: 2 numbers, a row of the matrix needs 3"},
      {"tran matr 1 0 0\n0 1 0\n", "Reading the Matrix...", false},
      {"refl sran 0.6\n", "You must write the values for (Smax-Smin) range in Input File @, line 1: 1 number, sran needs 2"},
      {"refl smax\n", "Write the value for Smax in Input File @, line 1: 0 numbers, smax needs 1"},
      {"refl smin 1 2\n", "Write the value for Smin in Input File @, line 1: 2 numbers, smin needs 1"},
      {"refl sigm\n", "Write the value for Sigma in Input File @, line 1: 0 numbers, sigm needs 1"},
      {"refl range 1\n", "In reflections limits"},
      {"grid 32 32\n", "In Grid values in Input File @, line 1: 2 numbers, a grid needs 3"},
      {"form h k l fo x\n", "In the format instructions"},
      {"form\n", "You are using an incorrect format for reading data..."},
      {"file fou nothere.fou\n", "Opening the HKL - F's Data File: nothere.fou"},
      {"atom O1 0 0 0\nfile atom job.atm\n", "Atom command incompatible with atoms file"},
      {"file atom nothere.atm\n", "Opening the ATM Data File: nothere.atm"},
      {"file hkl\n", "In File command..."},
      {"scan\n", "You need indicate the number of peaks to found... in Input File @, line 1: 0 numbers, scan needs 1"},
      {"list dist 1.2\n", "In List Dist values in Input File @, line 1: 1 number, list dist takes 0, 2 or 3"},
      {"list bonds\n", "In List command..."},
      {"xyzw\n", "Unknown command name: xyzw"},
      {"Ending\n", "Unknown command name: endi"},
  };
  for (const Case& c : cases) {
    Fourier_Run run;
    const std::string listing = read(c.text + (c.more ? "grid 8 8 8\n" : ""), run);
    EXPECT_TRUE(run.error_flag) << c.text;
    // A count of numbers that does not do is refused at its line, the file named where the message shows "@".
    std::string want = c.message;
    // Only some messages name the file, so the "@" is replaced just where it occurs.
    if (const size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, path("job.inp"));
    // Equality of the whole listing also shows that a refused input leaves exactly one message,
    // with nothing before or after it.
    EXPECT_EQ(listing, " => Message Error: " + want + "\n") << c.text;
    EXPECT_EQ(run.grid_given, 0) << c.text << ": reading went on";
  }
  // The group setter's own message is passed on.
  Fourier_Run run;
  // Only the prefix is compared, so the wording of the group setter can change without breaking
  // this test.
  const std::string listing = read("spgr Q 9 9\n", run);
  EXPECT_TRUE(run.error_flag);
  EXPECT_EQ(listing.rfind(" => Message Error: ", 0), 0u) << listing;
}

// Every number of a directive is finite and in its domain, or the reading ends at its line naming the file and the
// value: a cell a crystal has, atoms at finite positions, finite limits, distances and matrix, a count of peaks.
TEST_F(FourierInstructions, EveryBadNumberIsRefusedAtItsLine) {
  struct Case {
    std::string text, message;  // message after the file's name
  } cases[] = {
      {"cell 5 5 5 0 90 90\n", "Cell Parameters in Input File @, line 1: alpha 0 is not an angle of a cell: it lies"
                              " between 0 and 180 degrees"},
      {"titl t\ncell 5 5 5 90 200 90\n", "Cell Parameters in Input File @, line 2: beta 200 is not an angle of a cell: "
                                        "it lies between 0 and 180 degrees"},
      {"cell 5 -5 5 90 90 90\n", "Cell Parameters in Input File @, line 1: b -5 is not a length of a cell: it is a "
                                "positive number"},
      {"cell 5 5 1e39 90 90 90\n", "Cell Parameters in Input File @, line 1: 1e39 is not a finite number"},
      // A value is named as the file writes it, and a word that is no number stops no directive in silence.
      {"cell 5 5 5 90 90 1E3\n", "Cell Parameters in Input File @, line 1: gamma 1E3 is not an angle of a cell: it lies "
                                 "between 0 and 180 degrees"},
      {"cell 4 4 inf 90 90 90\n", "Cell Parameters in Input File @, line 1: inf is not a finite number"},
      {"cell 4 4 4 90 abc 90\n", "Cell Parameters in Input File @, line 1: abc is not a number"},
      {"grid nan 16 16\n", "Grid in Input File @, line 1: nan is not a finite number"},
      {"grid 1e39 16 16\n", "Grid in Input File @, line 1: 1e39 is not a finite number"},
      {"grid -1e308 16 16\n", "Grid in Input File @, line 1: -1e308 is not a finite number"},
      {"grid 2000000 8 8\n", "Grid in Input File @, line 1: 2000000 is not a number of grid points: at most 1048576"},
      {"cell 1.0e7 5 5 90 90 90\n", "Cell Parameters in Input File @, line 1: a 1.0e7 is not a length of a cell: no "
                                    "crystal has an edge longer than 100000 angstrom"},
      {"grid 16 16 x\n", "Grid in Input File @, line 1: x is not a number"},
      {"atom Na1 abc 0 0\n", "Coordinates of the atom Na1 in Input File @, line 1: abc is not a number"},
      {"f000 12 x\n", "F000 Parameters in Input File @, line 1: x is not a number"},
      {"cell 5 5 5 120 120 120\n", "Cell Parameters in Input File @, line 1: the cell 5 5 5 120 120 120 is no cell a "
                                  "crystal can have: its angles close no cell of finite volume"},
      {"! c\natom O1 0.1 1e39 0.3\n", "Coordinates of the atom O1 in Input File @, line 2: 1e39 is not a finite number"},
      {"atom O1 0.1 0.2 nan\n", "Coordinates of the atom O1 in Input File @, line 1: nan is not a finite number"},
      {"atom O1 0.1 0.2 0.3 inf\n", "Coordinates of the atom O1 in Input File @, line 1: inf is not a finite number"},
      {"refl sran 0.1 inf\n", "The reflection limits in Input File @, line 1: inf is not a finite number"},
      {"refl sigm nan\n", "The reflection limits in Input File @, line 1: nan is not a finite number"},
      {"list dist 1 1e39\n", "The List Dist values in Input File @, line 1: 1e39 is not a finite number"},
      {"tran matr 1 0 0 0 1 0 0 0 -inf\n", "The transformation U matrix in Input File @, line 1: -inf is not a finite "
                                         "number"},
      {"tran matr\n1 0 0\n0 nan 0\n", "The transformation U matrix in Input File @, line 3: nan is not a finite number",
       },
      {"scan 0\n", "The number of peaks in Input File @, line 1: 0 is not a count of peaks (at least 1)"},
      {"scan -5\n", "The number of peaks in Input File @, line 1: -5 is not a count of peaks (at least 1)"},
  };
  for (const Case& c : cases) {
    Fourier_Run run;
    const std::string listing = read(c.text + "grid 8 8 8\n", run);
    std::string want = c.message;
    // Every message in this table must contain "@": without it find returns npos and replace
    // throws.
    want.replace(want.find('@'), 1, path("job.inp"));
    EXPECT_TRUE(run.error_flag) << c.text;
    EXPECT_EQ(listing, " => Message Error: " + want + "\n") << c.text;
    // Several cases are themselves bad grid lines, so this also shows that a refused grid isn't
    // recorded as given.
    EXPECT_EQ(run.grid_given, 0) << c.text << ": reading went on";
  }
  // A plus sign leads a number or its exponent.
  Fourier_Run run;
  read("cell +5 5.0e+00 5 9.0E+01 90 90\natom O1 +0.1 2.5e-01 0\n", run);
  EXPECT_FALSE(run.error_flag);
  EXPECT_FLOAT_EQ(run.cell.Lengths(2), 5.0f);
  EXPECT_FLOAT_EQ(run.cell.Angles(1), 90.0f);
  EXPECT_FLOAT_EQ(run.atoms.Atoms(1).Position(2), 0.25f);
}

TEST_F(FourierInstructions, AtomsBeyondTheListAreSkipped) {
  std::string text = "spgr P 1\n";
  // Makes 801 atoms, one more than the list holds. Labels run from C0 to C9 and repeat, and the
  // positions are identical, so duplicates count as separate atoms.
  for (int i = 0; i < 801; ++i) text += "atom C" + std::to_string(i % 10) + " 0.1 0.2 0.3 1\n";
  Fourier_Run run;
  const std::string listing = read(text, run);
  EXPECT_FALSE(run.error_flag);
  EXPECT_EQ(run.atoms.Atom_Count, 800);
  // Overflow is a notice and not an error: the first 800 atoms stay, error_flag remains false and
  // the message appears once for the one atom skipped.
  EXPECT_EQ(listing, " => You have exceeded the maximum number of atoms, skipping...\n");
}

// The code is the input name cut at the first dot after the directory: "a.b.inp" gives "a", while
// the dot in "my.data/" is ignored. An input or listing name without an extension gains .inp or
// .fout, and one that has an extension, such as list.txt, is kept.
TEST_F(FourierInstructions, NamesOfTheRunsFiles) {
  struct Case {
    const char* inp;
    const char* out;  // given listing name, nullptr: derived
    const char* inp_after;
    const char* code;
    const char* listing;
    const char* bin;
  } cases[] = {
      {"run", nullptr, "run.inp", "run", "run.fout", "run.bin"},
      {"a.b.inp", nullptr, "a.b.inp", "a", "a.fout", "a.bin"},
      {"my.data/job.inp", nullptr, "my.data/job.inp", "my.data/job", "my.data/job.fout", "my.data/job.bin"},
      {"my.data/job", "list", "my.data/job.inp", "my.data/job", "list.fout", "my.data/job.bin"},
      {"run", "list.txt", "run.inp", "run", "list.txt", "run.bin"},
  };
  for (const Case& c : cases) {
    Fourier_Run run;
    Fourier_Program::set_fourier_defaults(run);
    run.inp_file = c.inp;
    if (c.out != nullptr) run.out_file = c.out;
    // The flag is true when no listing name was given and it has to be derived from the code. A
    // given listing name affects nothing else: with "list", the map is still named
    // my.data/job.bin.
    Fourier_Program::derive_fourier_names(run, c.out == nullptr);
    EXPECT_EQ(run.inp_file, c.inp_after) << c.inp;
    EXPECT_EQ(run.file_code, c.code) << c.inp;
    EXPECT_EQ(run.out_file, c.listing) << c.inp;
    EXPECT_EQ(run.bin_file, c.bin) << c.inp;
    EXPECT_EQ(run.pks_file, std::string(c.code) + ".pks") << c.inp;
    EXPECT_EQ(run.fou_file, std::string(c.code) + ".fou") << c.inp;
  }
}
