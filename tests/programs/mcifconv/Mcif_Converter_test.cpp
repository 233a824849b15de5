// The magnetic CIF converter run in the test's process: templates, inst_pcr.inf, lists and failed files.
#include "Mcif_Converter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;

namespace {

// The slash at the end is needed, as the tests append file names to this by plain concatenation.
const std::string Mcifs = std::string(VX_TEST_DATA_DIR) + "/magnetic/mcif/";

// What one in-process run leaves behind: the status it returned or stopped with, and the lines it
// put on unit 6.
struct Outcome {
  int status = 0;
  vxtest::Lines screen;
};

// Reads the file whole, line ends included. One that cannot be opened gives an empty string and no
// error, so the searches made in the text afterwards are what would notice it.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares whole lines, trailing blanks included, wherever they stand on the screen; a line that
// merely contains the text does not count.
bool has_line(const vxtest::Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs in the test's folder, where inst_pcr.inf is looked for.
class McifConverter : public vxtest::UnitListingTest {
 protected:
  McifConverter() : UnitListingTest("mcifconv_test_") {}
  // The former folder is noted before the change so that TearDown can return to it. The empty file
  // is made after the change, since its relative name must land in the test's folder; run() opens
  // it as unit 5, so a read from there meets the end of the file instead of waiting for a key.
  void SetUp() override {
    UnitListingTest::SetUp();
    home_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("empty_input").close();
  }
  // The current folder belongs to the whole process, so it is set back here, or later tests would
  // start in this one's folder. The steps undo SetUp in reverse order.
  void TearDown() override {
    fs::current_path(home_);
    UnitListingTest::TearDown();
  }
  // The stream is a temporary, flushed and closed at the end of the statement, so the text is
  // complete before a run opens the file. Writing a name again replaces its former text, which the
  // loops over cases rely on.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  // Puts the program's name before the arguments, as a real command line has it, so run({}) stands
  // for a start without arguments. It can be called several times in one test; files left by
  // earlier calls stay in the folder.
  Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"mcifconv"};
    argv.insert(argv.end(), args.begin(), args.end());
    vx::rt::set_command_arguments(argv);
    Outcome o;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a function returning void.
    EXPECT_TRUE(vx::rt::open(5, "empty_input", {.status = "old", .action = "read"}).ok());
    o.screen = Capture(6, [&] {
      // The converter may return its status or end through a Stop_Request. The request is caught
      // inside the captured call, so both ways end that call normally and the lines written before
      // the stop are kept.
      try {
        o.status = Mcif_Converter::Mcifconv_Main();
      } catch (const vx::rt::Stop_Request& s) {
        o.status = s.code();
      }
    });
    // Unit 5 is released so that a further run in the same test can open the empty input again
    // from its start.
    vx::rt::close(5);
    return o;
  }
  fs::path home_;
};

TEST_F(McifConverter, TemplateOfAPrimedGroup) {
  for (const std::string name : {"pnma_new_form"}) {
    fs::copy_file(Mcifs + name + ".mcif", dir_ / (name + ".mcif"));
    // Given without its extension, as users do: the name gets ".mcif".
    const Outcome o = run({name});
    EXPECT_EQ(o.status, 0) << name;
    // Fatal, since the next two checks index the first two lines.
    ASSERT_GE(o.screen.size(), 2u) << name;
    EXPECT_EQ(o.screen[0], " => Reading Input mCIF file: " + name + ".mcif");
    EXPECT_EQ(o.screen[1], " => Input mCIF file: " + name + ".mcif treated correctly!");
    EXPECT_EQ(o.screen.back(), " => Press <enter> to finish ");
    // The template is compared as a whole with the stored one, so a change in the converter's
    // layout shows here at once.
    vxtest::ExpectSameLines(vxtest::ReadLines((dir_ / (name + ".pcr")).string()),
                            vxtest::Fixture("programs/mcifconv", name + ".pcr"), name);
  }
}

// Magnetic CIFs whose operators come from an independent magnetic database; NiO's C_c2/c has both a lattice
// centring and two anti-centrings.
TEST_F(McifConverter, TemplatesOfDatabaseGroups) {
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/mcifconv/";
  for (const std::string name : {"LaMnO3_magnetic", "Mn3Ge_magnetic", "NiO_magnetic"}) {
    fs::copy_file(data + name + ".mcif", dir_ / (name + ".mcif"));
    // The name is given with its extension this time, which must not be doubled: the screen and
    // the template's name are checked against the single ".mcif".
    const Outcome o = run({name + ".mcif"});
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_TRUE(has_line(o.screen, " => Input mCIF file: " + name + ".mcif treated correctly!")) << name;
    vxtest::ExpectSameLines(vxtest::ReadLines((dir_ / (name + ".pcr")).string()),
                            vxtest::Fixture("programs/mcifconv", name + ".pcr"), name);
  }
}

// Each case writes a fresh inst_pcr.inf, converts the same CIF and looks at the one template line
// that the setting governs.
TEST_F(McifConverter, InstrumentSettingsFile) {
  struct Case {
    std::string inf;
    int line;  // 1-based line of the template
    std::string expected;
  };
  // The widths a template has when the settings file gives no usable uvwxy line; the case with two
  // of the five values expects them unchanged.
  const std::string default_widths = "   0.176002  -0.197806   0.091452   0.000000   0.030076   0.000000   0.000000    0";
  // The cases fix how the file is read: keywords may be indented and in capitals; a line with an
  // unreadable or absent value is dropped whole, so "thrange 5 x 150" leaves 2, 0.02 and 130 and
  // does not take the 5; of two uvwxy lines the later one holds; lines with other keywords do no
  // harm.
  const Case cases[] = {
      {"  LAMBDA 1.2252\n", 11, " 1.225200 1.225200   0.00000   30.000 15.0000 0.00000  0.0000  180.00   0.0000   0.0000"},
      {"thrange 5 0.05 150\n", 14, "  1  0.02  1.00  1.00  1.00  1.00      5.0000      0.0500    150.0000    0.000  0.000"},
      {"thrange 5 x 150\n", 14, "  1  0.02  1.00  1.00  1.00  1.00      2.0000      0.0200    130.0000    0.000  0.000"},
      {"uvwxy 0.1 0.2\n", 70, default_widths},
      {"uvwxy 0.1 0.2 0.3 0.4 0.5\nuvwxy 0.2 0.2 0.2 0.2 0.2\ninstrm 3\n", 70,
       "   0.200000   0.200000   0.200000   0.200000   0.200000   0.000000   0.000000    0"},
      {"lambda 2.4\nother 7\n", 11, " 2.400000 2.400000   0.00000   30.000 15.0000 0.00000  0.0000  180.00   0.0000   0.0000"},
  };
  fs::copy_file(Mcifs + "pnma_new_form.mcif", dir_ / "a.mcif");
  for (const Case& c : cases) {
    write("inst_pcr.inf", c.inf);
    // a.pcr is there from the second case on, so this also needs an earlier control file to be
    // replaced.
    run({"a.mcif"});
    const vxtest::Lines t = vxtest::ReadLines((dir_ / "a.pcr").string());
    ASSERT_GE(static_cast<int>(t.size()), c.line) << c.inf;
    EXPECT_EQ(t[static_cast<std::size_t>(c.line - 1)], c.expected) << c.inf;
    // The plot range and the background points do not follow the file.
    EXPECT_EQ(t.back(), "   2.000         130.000       1") << c.inf;
    EXPECT_EQ(t[16], "      2.00             100.00         0.00") << c.inf;
  }
}

// Two edits of one good CIF: a label longer than the template's field, and a moment too small to
// count as one.
TEST_F(McifConverter, SmallMomentsAndLongLabels) {
  std::string text = file_text(Mcifs + "pnma_new_form.mcif");
  // Replaces every occurrence, so that the label stays the same wherever the CIF names the atom.
  // The loop ends because "Fe1long " no longer contains "Fe1 " with its blank.
  for (std::size_t at; (at = text.find("Fe1 ")) != std::string::npos;) text.replace(at, 4, "Fe1long ");
  // 18 is the length of the text searched for. Were that text absent from the CIF, replace would
  // throw std::out_of_range and fail the test.
  text.replace(text.find("Fe2 0.0 3.1(2) 0.0"), 18, "Fe2 0.0 0.0005 0.0");
  write("small.mcif", text);
  run({"small.mcif"});
  const vxtest::Lines t = vxtest::ReadLines((dir_ / "small.pcr").string());
  ASSERT_GE(t.size(), 70u);  // line 36 the phase, 57 on the atoms
  // The title takes the file's name without its extension.
  EXPECT_EQ(t[35], "Nuclear and Magnetic Structure of: small   VARY mxmymz   ");
  // The seven letters of "Fe1long" are cut to six. The atom keeps its moment, so it has the
  // magnetic symbol MFE3 and a 1 in the column where Fe2 below has a 0.
  EXPECT_EQ(t[56], "Fe1lon MFE3      1  0    0.00000   0.00000   0.00000   0.00000   0.50000    1    0  # ");
  EXPECT_EQ(t[58], "     1.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar");
  // With 0.0005 as its largest component the atom is written as a plain Fe3+ without a moment.
  EXPECT_EQ(t[60], "Fe2    Fe3+      1  0    0.05000   0.25000   0.98000   0.00000   0.50000    0    0  # ");
  // Fe1 fills four lines, t[56] to t[59], its moment among them. Fe2 fills two, t[60] and t[61],
  // so the profile heading directly after them shows that no moment lines were written for it.
  EXPECT_EQ(t[62], "!-------> Profile Parameters for Pattern #  1");
}

// An operator or a moment that no structure has is refused at its line, named as written, and gets no template; a
// valid value too wide for its field of the template widens the field, never asterisks.
TEST_F(McifConverter, BadOperatorsAndMomentsAreRefusedAtTheirLine) {
  const std::string good = file_text(Mcifs + "pnma_new_form.mcif");
  // Each case swaps one piece of the good CIF for a bad one and gives the full message. The first
  // two put a word where a number of a translation belongs, the third a moment far over the limit
  // of 100.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"2 x+1/2,-y+1/2", "2 x+inf/2,-y+1/2",
       " => ERROR: Error reading the symmetry operator x+inf/2,-y+1/2,-z+1/2 (line 21): Invalid character... i in "
       "operator string bad.mcif: no control file written"},
      {"3 -x,y+1/2,-z,+1", "3 -x,y+1/2,-z+1/nan,+1",
       " => ERROR: Error reading the symmetry operator -x,y+1/2,-z+1/nan (line 22): Invalid character... n in operator "
       "string bad.mcif: no control file written"},
      {"Fe2 0.0 3.1(2) 0.0", "Fe2 0.0 1e20 0.0",
       " => ERROR: Error reading the atom Fe2: moment 1e20 (line 45): no atom carries a moment component beyond 100 "
       "Bohr magnetons bad.mcif: no control file written"},
  };
  for (const Case& c : cases) {
    // Starts from the good text again, so that each file has a single error and the message can
    // come from no other.
    std::string text = good;
    // Without the text to replace, the case would test nothing, and the replace below would throw.
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    write("bad.mcif", text);
    const Outcome o = run({"bad.mcif"});
    EXPECT_EQ(o.status, 1) << c.to;
    EXPECT_TRUE(has_line(o.screen, c.message)) << c.to << "\n" << ::testing::PrintToString(o.screen);
    // The folder is shared by the cases and the file is not removed between them, so a template
    // written by one case would fail the later ones too.
    EXPECT_FALSE(fs::exists(dir_ / "bad.pcr")) << c.to;
  }
  std::string wide = good;
  // 25 is the length of the text replaced, its two blanks and the "(3)" included.
  wide.replace(wide.find("_cell_length_b  7.6000(3)"), 25, "_cell_length_b  17600.5");
  write("wide.mcif", wide);
  EXPECT_EQ(run({"wide.mcif"}).status, 0);
  const std::string pcr = file_text((dir_ / "wide.pcr").string());
  EXPECT_EQ(pcr.find("**"), std::string::npos) << pcr;
  // 5.400000 is padded to eleven characters, while 17600.500000 needs twelve by itself: the line
  // grows, and a blank still parts the two numbers.
  EXPECT_NE(pcr.find("   5.400000 17600.500000   5.300000  90.000000"), std::string::npos) << pcr;
}

// The good file comes first on purpose of the check: its success must neither hide the later
// failures in the status nor be undone by them.
TEST_F(McifConverter, ListWithAMissingFileAndAFailedFileAfterAGoodOne) {
  fs::copy_file(Mcifs + "pnma_new_form.mcif", dir_ / "good.mcif");
  fs::copy_file(Mcifs + "broken/missing_operator_loop.mcif", dir_ / "broken.mcif");
  fs::copy_file(Mcifs + "type4_centring.mcif", dir_ / "other.mcif");
  // The first name has no extension and is completed to good.mcif; the others are one file that
  // does not exist, one that does not read and one without atom sites.
  write("four.buf", "good\nmissing.mcif\nbroken.mcif\nother.mcif\n");
  const Outcome o = run({"four.buf"});
  EXPECT_EQ(o.status, 1);
  // rfind with position 0 tests for a prefix. A file is announced before it is opened, so the
  // missing one counts and the sum is four.
  EXPECT_EQ(std::count_if(o.screen.begin(), o.screen.end(),
                          [](const std::string& l) { return l.rfind(" => Treating file: ", 0) == 0; }),
            4);
  EXPECT_TRUE(has_line(o.screen, " => ERROR: The file missing.mcif cannot be opened: no control file written"));
  // The reading message belongs to files that could be opened.
  EXPECT_FALSE(has_line(o.screen, " => Reading Input mCIF file: missing.mcif"));
  // A file that does not read, or reads to no atom sites, is one line and gets no template: one made from reset
  // records is a control file the engine refuses.
  EXPECT_TRUE(has_line(o.screen, " => ERROR: No symmetry operators have been provided in the MCIF file broken.mcif: "
                                 "no control file written"));
  EXPECT_TRUE(has_line(o.screen, " => ERROR: No atom sites in the mCIF file other.mcif: no control file written"));
  EXPECT_FALSE(has_line(o.screen, " => Input mCIF file: other.mcif treated correctly!"));
  // The summary is counted from the end, as the number of lines before it depends on the messages
  // of the files. Two lines follow the last bad name.
  const std::size_t n = o.screen.size();
  ASSERT_GE(n, 7u);
  EXPECT_EQ(o.screen[n - 7], " => The total number of treated files is:    4");
  EXPECT_EQ(o.screen[n - 6], " => The number of bad files is:    3");
  // Bad files have a numbering of their own: missing.mcif is second in the list but first here.
  EXPECT_EQ(o.screen[n - 5], "   1   missing.mcif");
  EXPECT_EQ(o.screen[n - 4], "   2   broken.mcif");
  EXPECT_EQ(o.screen[n - 3], "   3   other.mcif");
  EXPECT_TRUE(fs::exists(dir_ / "good.pcr"));
  for (const char* f : {"missing.pcr", "broken.pcr", "other.pcr"}) EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

// The database structures as pymatgen's writer gives them (the type before the label, no blank lines, the magnetic
// loops added) and with the columns of their site and moment loops reversed: the same atoms and moments as the
// fixture, and for the reversed layout the fixture's template line for line.
TEST_F(McifConverter, OtherWritersLayoutsGiveTheSameAtomsAndMoments) {
  namespace MS = ORVL_Magnetic_Symmetry;
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/mcifconv/";
  // One magnetic CIF as the library reads it, without the converter, so that the layouts can be
  // compared value by value.
  struct Read {
    ORVL_Cell_Metrics::Cell_Type cell;
    MS::Magnetic_Space_Group_Type group;
    ORVL_Atoms::Magnetic_Atom_List atoms;
  };
  // Reports a failed read through the library's error flag but does not end the test; the fatal
  // checks on the atom counts below do that.
  auto read = [](const std::string& path, Read& r) {
    MS::Read_Magnetic_CIF(path, r.cell, r.group, r.atoms);
    EXPECT_FALSE(MS::Magnetic_Symmetry_Error) << path << ": " << MS::Magnetic_Symmetry_Error_Text.trimmed();
  };
  for (const std::string name : {"LaMnO3_magnetic", "Mn3Ge_magnetic", "NiO_magnetic"}) {
    Read base;
    read(data + name + ".mcif", base);
    // With no atoms the loop below would run zero times and compare nothing.
    ASSERT_GT(base.atoms.Atom_Count, 0) << name;
    for (const std::string layout : {"_pymatgen", "_shuffled"}) {
      const std::string what = name + layout;
      Read other;
      read(data + what + ".mcif", other);
      // Fatal, because the loop takes atom i from both lists. It also relies on both layouts
      // listing the atoms in the same order.
      ASSERT_EQ(other.atoms.Atom_Count, base.atoms.Atom_Count) << what;
      EXPECT_EQ(other.group.Multiplicity, base.group.Multiplicity) << what;
      for (int i = 1; i <= base.atoms.Atom_Count; ++i) {
        const auto& a = base.atoms.Atoms(i);
        const auto& b = other.atoms.Atoms(i);
        const std::string at = what + " atom " + a.Label.trimmed();
        // Labels are compared for the reversed columns alone; for the other layout the symbol,
        // multiplicity, occupancy, position and moment identify the atom.
        if (layout == "_shuffled") {
          EXPECT_EQ(b.Label.trimmed(), a.Label.trimmed()) << at;
        }
        EXPECT_EQ(b.Chemical_Symbol.trimmed(), a.Chemical_Symbol.trimmed()) << at;
        EXPECT_EQ(b.Multiplicity, a.Multiplicity) << at;
        EXPECT_NEAR(b.Occupancy, a.Occupancy, 1e-6) << at;
        for (int j = 1; j <= 3; ++j) {
          EXPECT_NEAR(b.Position(j), a.Position(j), 1e-6) << at;
          // The three components of the moment, with a tolerance ten times wider than that of the
          // positions.
          EXPECT_NEAR(b.Fourier_Real(j, 1), a.Fourier_Real(j, 1), 1e-5) << at << " moment " << j;
        }
      }
    }
    // The reversed layout under the fixture's own name converts to the fixture's template.
    fs::create_directories(dir_ / "shuffled");
    // The copy bears the fixture's name because the name goes into the template; a folder of its
    // own keeps it apart from the other files.
    fs::copy_file(data + name + "_shuffled.mcif", dir_ / "shuffled" / (name + ".mcif"));
    const Outcome o = run({"shuffled/" + name + ".mcif"});
    EXPECT_EQ(o.status, 0) << name;
    vxtest::Lines t = vxtest::ReadLines((dir_ / "shuffled" / (name + ".pcr")).string());
    const vxtest::Lines golden = vxtest::Fixture("programs/mcifconv", name + ".pcr");
    ASSERT_EQ(t.size(), golden.size()) << name;
    for (std::size_t k = 0; k < t.size(); ++k) {
      std::string line = t[k];
      // The given path, folder included, shows up in the template. Its nine characters are taken
      // out wherever they occur, so that the rest must equal the stored line exactly.
      for (std::size_t at; (at = line.find("shuffled/")) != std::string::npos;) line.erase(at, 9);
      EXPECT_EQ(line, golden[k]) << name << " line " << k + 1;
    }
    // Removed so that the next structure starts with an empty folder.
    fs::remove_all(dir_ / "shuffled");
    // pymatgen's layout converts as the fixture does.
    fs::copy_file(data + name + "_pymatgen.mcif", dir_ / (name + "_pymatgen.mcif"));
    const Outcome p = run({name + "_pymatgen.mcif"});
    EXPECT_EQ(p.status, 0) << name;
    EXPECT_TRUE(has_line(p.screen, " => Input mCIF file: " + name + "_pymatgen.mcif treated correctly!")) << name;
  }
}

// A group without atom sites, in the fixture's layout or the database's anti-centred one, is no structure: one
// line, status 1, no template.
TEST_F(McifConverter, NoAtomSitesIsAFailure) {
  // The source path and the bare name are kept apart, since the copy, the message and the control
  // file all derive from the latter.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(VX_TEST_DATA_DIR) + "/programs/mcifconv/no_atom_sites.mcif", "no_atom_sites"},
      {Mcifs + "type4_centring.mcif", "type4_centring"},
  };
  for (const auto& [from, stem] : cases) {
    fs::copy_file(from, dir_ / (stem + ".mcif"));
    const Outcome o = run({stem + ".mcif"});
    EXPECT_EQ(o.status, 1) << stem;
    ASSERT_GE(o.screen.size(), 2u) << stem;
    // The second line, straight after the reading message: the file opens and reads, and the lack
    // of atoms is found after that.
    EXPECT_EQ(o.screen[1], " => ERROR: No atom sites in the mCIF file " + stem + ".mcif: no control file written");
    EXPECT_FALSE(has_line(o.screen, " => Input mCIF file: " + stem + ".mcif treated correctly!")) << stem;
    EXPECT_FALSE(fs::exists(dir_ / (stem + ".pcr"))) << stem;
  }
}

TEST_F(McifConverter, ListsAreCutAtSixHundredNamesAndABlankLineIsAFileOfItsOwn) {
  // The single line end is the blank first line. The loop adds 699 names to it, so the list has
  // 700 lines, a hundred more than are treated.
  std::string lines = "\n";
  for (int i = 2; i <= 700; ++i) lines += "absent\n";
  write("long.buf", lines);
  const Outcome o = run({"long.buf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(has_line(o.screen, " => Treating file: .mcif"));
  EXPECT_TRUE(has_line(o.screen, " => The total number of treated files is:  600"));
  // None of the names exists, so the number of bad files equals the number treated, and the list
  // of bad files must hold all 600 as well.
  EXPECT_TRUE(has_line(o.screen, " => The number of bad files is:  600"));
  EXPECT_TRUE(has_line(o.screen, " 600   absent.mcif"));
}

TEST_F(McifConverter, CommandLineAndListErrors) {
  Outcome o = run({});
  EXPECT_EQ(o.status, 1);
  // Exact, so that nothing beyond the usage text and the closing prompt appears.
  ASSERT_EQ(o.screen.size(), 3u);
  EXPECT_EQ(o.screen[0], " => The program should be invoked with the name of an mCIF file or a buffer file!");
  EXPECT_EQ(o.screen[2], " => Press <enter> to finish ");
  o = run({"absent.buf"});
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(o.screen.empty());
  EXPECT_EQ(o.screen[0], " => ERROR: The list of magnetic CIF files absent.buf cannot be opened");
  // A control file that cannot be created: told, and the run ends with status 1.
  fs::copy_file(Mcifs + "pnma_new_form.mcif", dir_ / "ro.mcif");
  // A folder with the control file's name cannot be opened for writing, whatever rights the user
  // has; a write-protected file would not stop a privileged one.
  fs::create_directory(dir_ / "ro.pcr");
  o = run({"ro.mcif"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(has_line(o.screen, " => ERROR: The control file ro.pcr cannot be created"));
}

// Checks the naming rule by itself, without files or a run.
TEST(McifConverterNames, NamesOfOneFile) {
  const Mcif_Converter::File_Names a = Mcif_Converter::Names_Of("dir/a.mcif");
  EXPECT_EQ(a.Mcif, "dir/a.mcif");
  EXPECT_EQ(a.Stem, "dir/a");
  EXPECT_EQ(a.Control, "dir/a.pcr");
  // What counts as an extension is the part after the last dot of the last path component. So
  // "run.v2.txt" loses just ".txt", the dot in the folder of "v1.2/b" is ignored, and a leading
  // dot as in ".hidden" starts a name. A name without an extension gets ".mcif", even an empty
  // one.
  struct Case {
    std::string name, mcif, control;
  } cases[] = {
      {"b", "b.mcif", "b.pcr"},
      {"nio.cif", "nio.cif", "nio.pcr"},
      {"run.v2.txt", "run.v2.txt", "run.v2.pcr"},
      {"v1.2/b", "v1.2/b.mcif", "v1.2/b.pcr"},
      {".hidden", ".hidden.mcif", ".hidden.pcr"},
      {"", ".mcif", ".pcr"},
  };
  for (const Case& c : cases) {
    const Mcif_Converter::File_Names n = Mcif_Converter::Names_Of(c.name);
    EXPECT_EQ(n.Mcif, c.mcif) << c.name;
    EXPECT_EQ(n.Control, c.control) << c.name;
  }
}

// As users start it. A magnetic CIF kept with the ".cif" extension is read under its own name; a file that is not
// there is told in one line, with status 1, and no template, nor a change to one already there.
TEST(McifconvProgram, NamesWithAnExtensionAndFilesThatAreNotThere) {
  const fs::path d = vxtest::program::Work("mcifconv_program", "nio");
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/mcifconv/NiO_magnetic.mcif", d / "NiO_magnetic.cif");
  vxtest::program::Outcome o = vxtest::program::Start(VX_PROGRAM_PATH, d, "NiO_magnetic.cif");
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_TRUE(vxtest::program::Has(o.screen, " => Input mCIF file: NiO_magnetic.cif treated correctly!\n")) << o.screen;
  // The stored template is the one used for the ".mcif" copy: the extension of the input leaves no
  // trace in the result.
  vxtest::ExpectSameLines(vxtest::ReadLines((d / "NiO_magnetic.pcr").string()),
                          vxtest::Fixture("programs/mcifconv", "NiO_magnetic.pcr"), "NiO_magnetic.cif");
  // Neither name may arise, as the extension is replaced and not added to.
  EXPECT_FALSE(fs::exists(d / "NiO_magnetic.cif.pcr"));
  EXPECT_FALSE(fs::exists(d / "NiO_magnetic.cif.mcif.pcr"));

  struct Case {
    std::string arg, mcif, control;
    bool earlier;  // a control file of that name is there before
  } cases[] = {
      {"missing.cif", "missing.cif", "missing.pcr", false},
      {"missing.cif", "missing.cif", "missing.pcr", true},
      {"missing", "missing.mcif", "missing.pcr", false},
      {"missing.mcif", "missing.mcif", "missing.pcr", true},
  };
  for (const Case& c : cases) {
    const fs::path w = vxtest::program::Work("mcifconv_program", "missing");
    // The earlier file shows whether the program touches its output before it knows that the input
    // can be read.
    if (c.earlier) vxtest::program::Write(w / c.control, "an earlier control file\n");
    o = vxtest::program::Start(VX_PROGRAM_PATH, w, c.arg);
    const std::string what = c.arg + (c.earlier ? " over an earlier file" : "");
    EXPECT_EQ(o.status, 1) << what;
    // The whole screen is compared, so the reading message or a second error line would fail it.
    EXPECT_EQ(o.screen, " => ERROR: The file " + c.mcif + " cannot be opened: no control file written\n\n"
                        " => Press <enter> to finish \n")
        << what;
    if (c.earlier)
      EXPECT_EQ(vxtest::program::Read(w / c.control), "an earlier control file\n") << what;
    else
      EXPECT_FALSE(fs::exists(w / c.control)) << what;
    // For "missing" this is the control file itself, so that argument fits here just without an
    // earlier file; for the others it is a name such as missing.cif.pcr.
    EXPECT_FALSE(fs::exists(w / (c.arg + ".pcr"))) << what;
    // The cases share one folder name, so the earlier control file of one must not be left for the
    // next.
    fs::remove_all(w);
  }
  fs::remove_all(d);
}

}  // namespace
