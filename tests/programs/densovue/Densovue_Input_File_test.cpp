// The viewer's instruction file: the writer's lines byte for byte, round trips of whole instruction sets with the
// changes the layout makes, the reader on hand-written and hostile files, the writer's questions and failures, and
// fourier itself running what the writer wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "Densovue_Input_File.hpp"
#include "programs/densovue/densovue_test_support.hpp"

namespace {

using namespace densovue_test;
namespace IF = Densovue_Input_File;

// The tests work on the one session that session() hands out, not on objects of their own, so
// state set in one test would reach the next. The fixture puts the viewer state, the instructions
// and the recorded dialogs back before each test, and a test that loops over cases has to reset
// between cases what it needs fresh.
class Input_File : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
  }
  void TearDown() override {
    // The reader leaves the input unit open for its caller, and every test uses the same unit
    // number. Closing it here keeps a test that ended early from handing an open unit to the next.
    vx::rt::close(Densovue_Files::Input_Unit);
    K::test::reset();
  }
};

ORVL_Atoms::Atom_Record atom(const char* label, float x, float y, float z, float occ, float b = 0.0f) {
  // Init_Atom has to come before the assignments, since it fills the whole record, including the
  // fields not set here. B_Iso is taken as an argument so that tests can show it is left out of
  // the file.
  ORVL_Atoms::Atom_Record a;
  ORVL_Atoms::Init_Atom(a);
  a.Label = label;
  a.Position = {x, y, z};
  a.Occupancy = occ;
  a.B_Iso = b;
  return a;
}

void set_atoms(const std::vector<ORVL_Atoms::Atom_Record>& atoms) {
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), session().instructions.atoms);
  // The atom list counts from 1 and the vector from 0, hence the shift: atoms[0] goes to Atoms(1).
  // The list must be allocated to the vector's size first.
  for (size_t i = 0; i < atoms.size(); ++i) session().instructions.atoms.Atoms(static_cast<int>(i) + 1) = atoms[i];
}

void set_cell(float a, float b, float c, float al, float be, float ga) {
  session().instructions.cell.Lengths = {a, b, c};
  session().instructions.cell.Angles = {al, be, ga};
}

// Reads the file as Open does: on the input unit, left open for the caller.
void read_file(const std::string& path) {
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  // A fatal assertion in a helper returns from the helper only. When the file cannot be opened the
  // reader is not run, but the calling test goes on with the session as it was.
  ASSERT_TRUE(vx::rt::open(Densovue_Files::Input_Unit, path, o).ok());
  IF::read_fourier_input(session(), Densovue_Files::Input_Unit);
  EXPECT_TRUE(vx::rt::is_open(Densovue_Files::Input_Unit));
  // Closed here because the reader does not do it; the next read_file opens the same unit again.
  vx::rt::close(Densovue_Files::Input_Unit);
}

void read_text(const Scratch& s, const std::string& text) {
  // Every text goes to the same name, so each call replaces the file before it. Tests that compare
  // messages rely on this name and put it into the session's input_file themselves.
  write_text(s.job("hand.inp"), text);
  read_file(s.job("hand.inp"));
}

TEST_F(Input_File, BareInstructionsGiveTheFixedBlocksByteForByte) {
  session().instructions.title = "cubic job";
  set_cell(5.4307f, 5.4307f, 5.4307f, 90.0f, 90.0f, 90.0f);
  session().instructions.spg_symbol = "F M -3 M";
  session().state.reflection_file = "si.fou";
  // With nothing else set, the blocks for atoms, lists and peaks and the grid line are missing
  // altogether, while map kind, F000, scale and columns show their start values. The title is
  // padded to 80 characters: "cubic job" has 9, so 71 blanks follow. The File bin line is written
  // even without a name.
  const std::vector<std::string> want = {
      " !---- Title ----!",
      " Title  cubic job" + std::string(80 - 9, ' '),
      " ",
      " !---- Cell Parameters ----!",
      " Cell   5.4307  5.4307  5.4307   90.00   90.00   90.00",
      " ",
      " !---- Space Group ----!",
      " Spgr F M -3 M            ",
      " ",
      " !---- Fourier Calculations ----!",
      " Fourier fobs",
      " F000     0.0000    1.0000",
      " ",
      " !---- Files Information ----!",
      " File fou si.fou",
      " File bin ",
      " Form h k l fo fc phase",
      " ",
      " !---- End of Directives ----!",
      " End "};
  EXPECT_EQ(IF::fourier_input_lines(session()), want);
}

TEST_F(Input_File, AtomColumnListAndPeakLinesAreWrittenInTheirFields) {
  DS::Fourier_Instructions& in = session().instructions;
  // Two atoms show both forms of the line: O1 ends in its occupancy 1.000, while Fe1x with
  // occupancy 0 ends after its coordinates. The B value 0.5 of O1 appears nowhere, since the
  // layout has no field for it.
  set_atoms({atom("O1", 0.1234f, 0.5f, 0.75f, 1.0f, 0.5f), atom("Fe1x", 0.0f, 0.0f, 0.0f, 0.0f)});
  in.col_h = 1, in.col_k = 2, in.col_l = 3, in.col_fo = 4, in.col_fc = 5, in.col_si = 6, in.col_ph = 7;
  in.map_kind = 4;
  in.grid = {64, 32, 48};
  in.s_min = 0.05f, in.s_max = 0.6f, in.n_sigma = 3.0f;
  // The list state adds up two choices: 1 is the atom line, 2 the dist line, so 3 asks for both.
  in.list_state = 3;
  in.dist_min = 1.0f, in.dist_max = 2.5f, in.angle_dist_max = 2.2f;
  in.n_peaks_wanted = 25;
  const std::vector<std::string> lines = IF::fourier_input_lines(session());
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  for (const char* l : {" !---- Atoms list ----!", " Atom  O1    0.1234  0.5000  0.7500   1.000",
                        " Atom  Fe1x  0.0000  0.0000  0.0000", " Fourier patterson fosq", " Grid   64  32  48",
                        " Reflec Srange     0.0500    0.6000", " Reflec Sigma     3.0000", " Form h k l fo fc si ph",
                        " !---- Additional List ----!", " List atom", " List dist   1.000  2.500  2.200",
                        " !---- Search Peaks ----!", " Scan     25"})
    EXPECT_TRUE(has(l)) << l;
  // The list lines come in the order atom, dist, and the peaks block after the list block.
  const auto at = [&](const char* l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  // The offsets are compared rather than whole blocks, so the test fixes the order without fixing
  // what else stands between the lines. A missing line would give the offset of the end and is
  // caught by the checks above.
  EXPECT_LT(at(" List atom"), at(" List dist   1.000  2.500  2.200"));
  EXPECT_LT(at(" List dist   1.000  2.500  2.200"), at(" Scan     25"));

  // Columns shared and out of order: each column in turn, within one in the order h k l fo fc si ph a b; 0 and 10
  // are left out.
  in = DS::Fourier_Instructions{};
  // Traced: column 1 holds h and a, which come out in that order, column 2 holds b and column 9
  // holds l, giving "h a b l". ph in column 10 is dropped, and k, fo, fc and si are 0 after the
  // reset, so they are dropped too.
  in.col_a = 1, in.col_h = 1, in.col_b = 2, in.col_ph = 10, in.col_l = 9;
  const std::vector<std::string> form = IF::fourier_input_lines(session());
  EXPECT_TRUE(std::find(form.begin(), form.end(), " Form h a b l") != form.end());

  // An atoms file wins over the list.
  session().state.atoms_file = "Atoms/Si.cfl";
  set_atoms({atom("O1", 0.1f, 0.2f, 0.3f, 1.0f)});
  const std::vector<std::string> with_file = IF::fourier_input_lines(session());
  // The atoms file name is padded to 150 characters, and "Atoms/Si.cfl" takes 12 of them. The
  // reflection file name has no such padding.
  EXPECT_TRUE(std::find(with_file.begin(), with_file.end(), " File atom Atoms/Si.cfl" + std::string(150 - 12, ' ')) !=
              with_file.end());
  EXPECT_TRUE(std::find(with_file.begin(), with_file.end(), " !---- Atoms list ----!") == with_file.end());
}

TEST_F(Input_File, NumbersThatFillTheirFieldKeepABlankBeforeThem) {
  // A cell edge has a field of 8 characters, which 5.4307 leaves partly blank. 123.4567 fills it
  // and 1234.5000 needs 9, so without an added blank the two numbers would run together and a
  // reader splitting at blanks would see one word.
  set_cell(123.4567f, 1234.5f, 5.0f, 90.0f, 100.0f, 120.0f);
  session().instructions.grid = {1000, 1000, 1000};
  // The nearest float to 12345.6 is 12345.599609375, so four decimals give 12345.5996. The
  // expected line holds the stored value, not the literal.
  session().instructions.f000_term = 12345.6f;
  session().instructions.list_state = 2;
  session().instructions.dist_min = 100.0f, session().instructions.dist_max = 150.0f, session().instructions.angle_dist_max = 3.0f;
  const std::vector<std::string> lines = IF::fourier_input_lines(session());
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(" Cell  123.4567 1234.5000  5.0000   90.00  100.00  120.00"));
  EXPECT_TRUE(has(" Grid  1000 1000 1000"));
  EXPECT_TRUE(has(" F000  12345.5996    1.0000"));
  EXPECT_TRUE(has(" List dist  100.000 150.000  3.000"));
}

// Every field of the instructions and the three names, as the reader must give them back from the written file.
struct Expected {
  DS::Fourier_Instructions in;
  std::string reflection, atoms_file;
};

void expect_same(const Expected& e) {
  const DS::Fourier_Instructions& got = session().instructions;
  EXPECT_EQ(got.title, e.in.title);
  for (int i = 1; i <= 3; ++i) {
    // Four decimals lose at most half a unit of the last place, 5e-5. For edges above 1 the
    // allowance grows with the length, because a float's own spacing grows too: for 150 it is
    // 0.0075.
    EXPECT_NEAR(got.cell.Lengths(i), e.in.cell.Lengths(i), 5e-5f * std::max(1.0f, e.in.cell.Lengths(i)));
    // Cell angles are written with two decimals, so half a unit of the last place is 5e-3.
    EXPECT_NEAR(got.cell.Angles(i), e.in.cell.Angles(i), 5e-3f);
  }
  EXPECT_EQ(got.spg_symbol, e.in.spg_symbol);
  EXPECT_EQ(got.map_kind, e.in.map_kind);
  EXPECT_NEAR(got.f000_term, e.in.f000_term, 1e-3f);
  EXPECT_NEAR(got.scale, e.in.scale, 1e-4f);
  EXPECT_EQ(got.grid, e.in.grid);
  EXPECT_NEAR(got.s_min, e.in.s_min, 1e-4f);
  EXPECT_NEAR(got.s_max, e.in.s_max, 1e-4f);
  EXPECT_NEAR(got.n_sigma, e.in.n_sigma, 1e-4f);
  const std::array<int, 9> gc = {got.col_h, got.col_k, got.col_l, got.col_fo, got.col_fc,
                                 got.col_si, got.col_ph, got.col_a, got.col_b};
  const std::array<int, 9> ec = {e.in.col_h, e.in.col_k, e.in.col_l, e.in.col_fo, e.in.col_fc,
                                 e.in.col_si, e.in.col_ph, e.in.col_a, e.in.col_b};
  EXPECT_EQ(gc, ec);
  EXPECT_EQ(got.n_peaks_wanted, e.in.n_peaks_wanted);
  EXPECT_EQ(got.list_state, e.in.list_state);
  EXPECT_NEAR(got.dist_min, e.in.dist_min, 1e-3f);
  EXPECT_NEAR(got.dist_max, e.in.dist_max, 1e-3f);
  EXPECT_NEAR(got.angle_dist_max, e.in.angle_dist_max, 1e-3f);
  // The writer puts out a File bin line even when the name is blank. Reading it back must
  // therefore mark the line as given and still leave binary_file empty.
  EXPECT_TRUE(got.bin_given);
  EXPECT_EQ(session().state.reflection_file, e.reflection);
  EXPECT_EQ(session().state.atoms_file, e.atoms_file);
  EXPECT_EQ(session().state.binary_file, "");
  EXPECT_FALSE(session().state.error_flag);
  // Fatal, because the loop below indexes both lists up to the expected count and would run past a
  // shorter one.
  ASSERT_EQ(got.atoms.Atom_Count, e.in.atoms.Atom_Count);
  for (int i = 1; i <= e.in.atoms.Atom_Count; ++i) {
    const auto& a = got.atoms.Atoms(i);
    const auto& b = e.in.atoms.Atoms(i);
    EXPECT_EQ(a.Label.trimmed(), b.Label.trimmed()) << i;
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a.Position(j), b.Position(j), 5e-5f) << i;
    EXPECT_NEAR(a.Occupancy, b.Occupancy, 5e-4f) << i;
    // B values are not part of an atom line, so an atom written with 0.7 must come back with 0.
    EXPECT_EQ(a.B_Iso, 0.0f) << i;
  }
}

// The order of use matters: reset the session, call set, copy the session into an Expected, then
// call back on that copy. back only edits the differences, so a field it does not mention is
// expected to return as written, within the rounding of its field.
struct Round_Trip {
  const char* what;
  std::function<void()> set;      // the instructions written
  std::function<void(Expected&)> back;  // what reading gives instead, from the written values
};

// The instruction sets of the round trips (also run by fourier below).
std::vector<Round_Trip> round_trips() {
  // The base of every entry in the table. It assigns a value to each group of fields, so an entry
  // that wants something different calls it first and overrides afterwards; the other way round
  // the override would be lost.
  auto full = [] {
    DS::Fourier_Instructions& in = session().instructions;
    in.title = "Full Job With Capitals";
    set_cell(5.2f, 6.1f, 7.3f, 90.0f, 104.5f, 90.0f);
    in.spg_symbol = "P 1 21/C 1";
    // The occupancies cover a full, a partial and a negative value. A negative one is left off the
    // atom line just like 0, so O2 comes back with 0.
    set_atoms({atom("S1", 0.21f, 0.13f, 0.34f, 1.0f, 0.7f), atom("O1", 0.36f, 0.28f, 0.12f, 0.5f),
               atom("O2", 0.05f, 0.41f, 0.22f, -1.0f)});
    in.map_kind = 3;
    in.grid = {16, 18, 20};
    in.f000_term = 12.5f, in.scale = 0.8f;
    in.s_min = 0.05f, in.s_max = 0.55f, in.n_sigma = 2.0f;
    // Column 10 lies outside the range 1 to 9 that the form line can hold. si is therefore not
    // written and comes back as 0.
    in.col_h = 1, in.col_k = 2, in.col_l = 3, in.col_fo = 4, in.col_fc = 5, in.col_ph = 6, in.col_si = 10;
    in.list_state = 3;
    in.dist_min = 1.2f, in.dist_max = 3.1f, in.angle_dist_max = 2.4f;
    in.n_peaks_wanted = 12;
    session().state.reflection_file = "monoclinic.fou";
  };
  std::vector<Round_Trip> t;
  t.push_back({"every field", full, [](Expected& e) {
                 e.in.atoms.Atoms(3).Occupancy = 0.0f;
                 e.in.col_si = 0;
               }});
  for (int kind = 1; kind <= 7; ++kind)
    t.push_back({"map kind", [kind, full] {
                   full();
                   session().instructions.map_kind = kind;
                 },
                 [kind](Expected& e) {
                   e.in.atoms.Atoms(3).Occupancy = 0.0f;
                   e.in.col_si = 0;
                   // Kind 7 has no wording of its own that the reader tells apart from kind 6, so
                   // it returns as 6. Kinds 1 to 6 return unchanged.
                   if (kind == 7) e.in.map_kind = 6;
                 }});
  for (int state = 1; state <= 3; ++state)
    t.push_back({"list state", [state, full] {
                   full();
                   session().instructions.list_state = state;
                   // With no peaks wanted there is no Scan line, so these entries also show that a
                   // missing one reads back as 0.
                   session().instructions.n_peaks_wanted = 0;
                 },
                 [state](Expected& e) {
                   e.in.atoms.Atoms(3).Occupancy = 0.0f;
                   e.in.col_si = 0;
                   // Without a dist line the distances are not written.
                   if (state == 1) e.in.dist_min = e.in.dist_max = e.in.angle_dist_max = 0.0f;
                 }});
  t.push_back({"atoms file, zero grid, long symbol",
               [full] {
                 full();
                 session().state.atoms_file = "Atoms/Job.cfl";
                 // One zero division is enough to drop the whole grid line. The 32s beside it are
                 // lost and all three come back as 0.
                 session().instructions.grid = {32, 0, 32};
                 session().instructions.spg_symbol = "P 1 21/C 1 EXTRA";
               },
               [](Expected& e) {
                 // With an atoms file named, the writer leaves out the atoms of the list, so the
                 // expected list must be emptied too.
                 ORVL_Atoms::Release_Atom_List(e.in.atoms);
                 e.in.grid = {0, 0, 0};
                 // The symbol field holds 12 characters: "P 1 21/C 1 EXTRA" keeps its first
                 // twelve, which end in the E.
                 e.in.spg_symbol = "P 1 21/C 1 E";
                 e.in.col_si = 0;
               }});
  t.push_back({"fields filled", [full] {
                 full();
                 set_cell(123.4567f, 123.4567f, 150.0f, 90.0f, 90.0f, 90.0f);
                 session().instructions.grid = {1000, 1000, 1000};
                 session().instructions.f000_term = 12345.6f;
                 session().instructions.dist_min = 100.0f, session().instructions.dist_max = 123.0f;
               },
               [](Expected& e) {
                 e.in.atoms.Atoms(3).Occupancy = 0.0f;
                 e.in.col_si = 0;
               }});
  // 800 is the number of atoms the list holds at most, so this is a full list that must not lose
  // its last atom. Labels repeat after 100 atoms, which shows that duplicates are kept.
  // Occupancies run over 0.5, 0.75 and 1.0 and si moves to the valid column 7, so nothing is
  // dropped and back has nothing to alter.
  t.push_back({"800 atoms", [full] {
                 full();
                 std::vector<ORVL_Atoms::Atom_Record> many;
                 for (int i = 0; i < 800; ++i)
                   many.push_back(atom(("C" + std::to_string(i % 100)).c_str(), (i % 10) * 0.1f, (i % 7) * 0.1f,
                                       (i % 13) * 0.05f, 0.5f + (i % 3) * 0.25f));
                 set_atoms(many);
                 session().instructions.col_si = 7;
               },
               [](Expected&) {}});
  return t;
}

TEST_F(Input_File, WrittenInstructionsReadBackWithTheLayoutsExceptionsOnly) {
  Scratch s("round");
  for (const Round_Trip& r : round_trips()) {
    SCOPED_TRACE(r.what + std::to_string(session().instructions.map_kind));
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    r.set();
    // The copy is taken before the session is overwritten by the reading. It holds the full values
    // as set, which the comparison then meets with the tolerances of the written decimals.
    Expected e{session().instructions, session().state.reflection_file, session().state.atoms_file};
    r.back(e);
    const std::vector<std::string> lines = IF::fourier_input_lines(session());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write_text(s.job("round.inp"), text);
    session().instructions = DS::Fourier_Instructions{};
    // The title and both names get values that are in none of the sets. A reader that fails to
    // replace or clear one of them, such as the atoms file when no line names it, then shows up in
    // the comparison.
    session().instructions.title = "kept?";
    session().state.reflection_file = session().state.atoms_file = "stale";
    read_file(s.job("round.inp"));
    expect_same(e);
  }
}

// Opened and saved again and again, an instruction file stays as its first save wrote it: no cell edge, position
// or limit wanders in its last digit.
TEST_F(Input_File, TenOpenSaveCyclesLeaveTheFirstSaveByteForByte) {
  Scratch s("cycles");
  std::vector<Round_Trip> trips = round_trips();
  trips.push_back({"awkward figures", [] {
                     // Starting from the full set keeps the grid, columns and lists present, so
                     // the awkward figures below are tested within a complete file.
                     round_trips().front().set();
                     set_cell(3.764f, 5.734f, 11.286f, 90.0f, 91.2345f, 90.0f);
                     set_atoms({atom("Ho1", 0.20251f, 0.0f, 0.87663f, 0.5f, 0.3456f),
                                atom("O1", 0.23871f, 0.12345f, 0.98765f, 1.0f)});
                     // Eight figures in the layout's four decimals: more than a float holds.
                     session().instructions.f000_term = 4096.314f, session().instructions.scale = 0.0886f;
                     session().instructions.s_min = 0.0123f, session().instructions.s_max = 0.8766f;
                     session().instructions.dist_min = 1.234f, session().instructions.dist_max = 2.876f;
                   },
                   [](Expected&) {}});
  auto save = [&s](const std::string& name) {
    std::string text;
    for (const std::string& l : IF::fourier_input_lines(session())) text += l + "\n";
    write_text(s.job(name), text);
    return text;
  };
  for (const Round_Trip& r : trips) {
    SCOPED_TRACE(r.what);
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    r.set();
    save("source.inp");
    read_file(s.job("source.inp"));
    // The reference is the save after the first opening, not source.inp. The first passage may
    // still change things, as when map kind 7 becomes 6 or a symbol is cut, and only from then on
    // must the text stand still.
    const std::string first = save("cycle.inp");
    for (int cycle = 1; cycle <= 10; ++cycle) {
      session().instructions = DS::Fourier_Instructions{};
      read_file(s.job("cycle.inp"));
      // Each cycle writes over the file it has just read, so an error in the last digit would add
      // up from cycle to cycle instead of starting afresh. The assertion is fatal, so the message
      // names the first cycle that differs.
      ASSERT_EQ(save("cycle.inp"), first) << "after cycle " << cycle;
    }
  }
}

TEST_F(Input_File, HandWrittenFilesReadAsTheDirectivesSay) {
  Scratch s("hand");
  // Only a title and end: every other value at the start values.
  session().instructions.f000_term = 9.0f;
  session().instructions.grid = {8, 8, 8};
  session().state.reflection_file = "old.fou";
  set_atoms({atom("X1", 0.1f, 0.1f, 0.1f, 1.0f)});
  // The directive is taken in capitals as well, while the title's own capitals stay and the blanks
  // before it go. The cell line stands after end, so the cell must remain at its start values.
  read_text(s, "TITLE  My Job\nend\ncell 1 2 3 90 90 90\n");
  {
    Expected e{DS::Fourier_Instructions{}, "", ""};
    e.in.title = "My Job";
    // expect_same demands the flag that a File bin line sets. This text has no such line, so the
    // flag is set by hand for the comparison and cleared again afterwards.
    session().instructions.bin_given = true;  // no file bin line here
    expect_same(e);
    session().instructions.bin_given = false;
  }

  struct Case {
    const char* what;
    const char* text;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"four user", "four user\n", [] { EXPECT_EQ(session().instructions.map_kind, 6); }},
      {"four patt fcsq, options dropped", "  Four Patt FCSQ 3\n", [] { EXPECT_EQ(session().instructions.map_kind, 5); }},
      {"list dist with two numbers", "list dist 2.5 1.0\n",
       [] {
         EXPECT_EQ(session().instructions.list_state, 2);
         // The distances may come in either order: of 2.5 and 1.0 the smaller becomes the minimum
         // and the larger the maximum. The missing third one, for the angles, takes the maximum.
         EXPECT_EQ(session().instructions.dist_min, 1.0f);
         EXPECT_EQ(session().instructions.dist_max, 2.5f);
         EXPECT_EQ(session().instructions.angle_dist_max, 2.5f);
       }},
      {"list dist then atom", "list dist\nlist atom\n", [] { EXPECT_EQ(session().instructions.list_state, 3); }},
      {"capitals of labels and names kept",
       "atom Fe1 0.1 0.2 0.3 0.5\nfile fou Data/Job.fou\nfile atom Data/Atoms.CFL\nfile bin Maps/Job\nspgr p 21/c\n",
       [] {
         ASSERT_EQ(session().instructions.atoms.Atom_Count, 1);
         EXPECT_EQ(session().instructions.atoms.Atoms(1).Label.trimmed(), "Fe1");
         // The chemical symbol is not in the file; it follows from the label, Fe1 giving Fe.
         EXPECT_EQ(session().instructions.atoms.Atoms(1).Chemical_Symbol.trimmed(), "Fe");
         EXPECT_EQ(session().instructions.atoms.Atoms(1).Occupancy, 0.5f);
         EXPECT_EQ(session().state.reflection_file, "Data/Job.fou");
         EXPECT_EQ(session().state.atoms_file, "Data/Atoms.CFL");
         // A binary name without extension gets ".bin", while its folder and capitals stay as
         // typed. The space group, unlike the names, is turned into capitals.
         EXPECT_EQ(session().state.binary_file, "Maps/Job.bin");
         EXPECT_TRUE(session().instructions.bin_given);
         EXPECT_EQ(session().instructions.spg_symbol, "P 21/C");
       }},
      {"tran matr on three lines", "tran matr\n1 0 0\n0 1 0\n0 0 1\nscan 3\n",
       [] {
         // The three rows after tran matr belong to it and are consumed with it. If they were
         // taken as directives, or one row too many were consumed, the scan line would not arrive.
         EXPECT_FALSE(session().state.error_flag);
         EXPECT_EQ(session().instructions.n_peaks_wanted, 3);
       }},
      {"what the program rejects is passed over",
       "cell 1 2\nf000 1 2 3\nfour what\nbogus line\nform h k l xx fo\nrefl smax 0.7\n",
       [] {
         EXPECT_FALSE(session().state.error_flag);
         EXPECT_EQ(session().instructions.cell.Lengths(1), 0.0f);
         EXPECT_EQ(session().instructions.f000_term, 0.0f);
         EXPECT_EQ(session().instructions.map_kind, 1);
         // The unknown word xx is skipped but still counts as a column: h, k, l and xx are 1 to 4,
         // so fo is column 5.
         EXPECT_EQ(session().instructions.col_fo, 5);
         EXPECT_EQ(session().instructions.s_max, 0.7f);
       }},
      {"lines after end are not read", "scan 5\nend\nscan 7\ngrid 1 1\n",
       [] {
         // "grid 1 1" has too few numbers and would raise the error if it were read, so a clear
         // flag shows that reading ended at the end line.
         EXPECT_FALSE(session().state.error_flag);
         EXPECT_EQ(session().instructions.n_peaks_wanted, 5);
       }},
      {"titl without text", "titl\n",
       [] { EXPECT_EQ(session().instructions.title, " !****  Fourier Maps Calculations Program ****!"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session().instructions = DS::Fourier_Instructions{};
    read_text(s, c.text);
    c.check();
  }
  // Boxes are not reset between the cases, so this one check covers all of them: lines that are
  // passed over are passed over silently.
  EXPECT_TRUE(K::test::boxes().empty());
}

// A line a directive cannot take stops the reading there with one message naming the file, the line and its text;
// what came before it stays read, nothing after it is.
TEST_F(Input_File, ALineADirectiveCannotTakeStopsTheReadingWithItsMessage) {
  Scratch s("stops");
  struct Case {
    const char* what;
    const char* text;
    std::string message;  // after the file's name
    std::function<void()> check;
  };
  // The line number in a message depends on what is at fault. A matrix cut short by the end of the
  // file is reported at its tran matr line, whose first row may stand on that same line. A row of
  // the wrong length is reported at its own line, here 4, counting titl, tran matr and the first
  // row before it.
  const std::vector<Case> cases = {
      {"a label that reads as a number, atoms kept", "atom O1 0.1 0.2 0.3\natom 12 0.1 0.2 0.3\ngrid 8 8 8\n",
       ", line 2: \"atom 12 0.1 0.2 0.3\" gives a number where the atom's label stands",
       [] {
         EXPECT_EQ(session().instructions.atoms.Atom_Count, 1);
         // The grid line after the faulty atom is valid, so zeros here show that reading really
         // stopped and did not just skip the atom.
         EXPECT_EQ(session().instructions.grid, (std::array<int, 3>{0, 0, 0}));
       }},
      {"an atom of two coordinates", "atom O1 0.1 0.2\n",
       ", line 1: \"atom O1 0.1 0.2\" gives fewer than three coordinates for the atom", [] {}},
      {"grid with two numbers", "f000 5\ngrid 8 8\nscan 4\n",
       ", line 2: \"grid 8 8\" does not give the three divisions of the grid",
       [] {
         EXPECT_EQ(session().instructions.f000_term, 5.0f);
         EXPECT_EQ(session().instructions.n_peaks_wanted, 0);
       }},
      {"grid with a word that is no number", "grid 8 8 x\n",
       ", line 1: \"grid 8 8 x\" does not give the three divisions of the grid", [] {}},
      {"refl sran with one number", "refl sran 0.5\n",
       ", line 1: \"refl sran 0.5\" does not give the two limits of the range", [] {}},
      {"refl smax with two numbers", "refl smax 0.5 0.7\n", ", line 1: \"refl smax 0.5 0.7\" does not give one number",
       [] {}},
      {"scan without a number", "scan ?\n", ", line 1: \"scan ?\" does not give one number of peaks", [] {}},
      {"list dist with four numbers", "list dist 1 2 3 4\n",
       ", line 1: \"list dist 1 2 3 4\" does not give two or three distances", [] {}},
      {"tran matr cut short by the end", "tran matr 1 0 0\n0 1 0\n",
       ", line 1: \"tran matr 1 0 0\" is not followed by the rows of its matrix, three numbers each", [] {}},
      {"tran matr with a row of two numbers", "titl x\ntran matr\n1 0 0\n0 1\n0 0 1\nscan 3\n",
       ", line 4: \"0 1\" is not a row of the matrix of three numbers",
       [] { EXPECT_EQ(session().instructions.n_peaks_wanted, 0); }},
      {"form without a word", "form\n", ", line 1: \"form\" names no column", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session().instructions = DS::Fourier_Instructions{};
    // The message takes the file's name from the session, not from the unit, so it has to match
    // the path that read_text writes.
    session().state.input_file = s.job("hand.inp");
    // Clearing the recorded boxes for each case lets the count of exactly one below speak for this
    // case alone.
    K::test::reset();
    read_text(s, c.text);
    EXPECT_TRUE(session().state.error_flag);
    ASSERT_EQ(K::test::boxes().size(), 1u);
    EXPECT_EQ(K::test::last_box().title, "Error Message");
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(K::test::last_box().text)), "The instruction file " + s.job("hand.inp") + c.message);
    c.check();
  }
}

// A number a directive takes that is beyond a float, not a number or out of its range stops the reading at its line,
// with one message naming the file, the line and the text; what came before it stays read.
TEST_F(Input_File, NumbersNoJobHasStopTheReadingWithTheirLine) {
  Scratch s("bad_numbers");
  struct Case {
    std::string text, message;
  };
  const std::string at = "The instruction file " + s.job("hand.inp") + ", line 2: ";
  // Each figure can be read as a number but cannot be used: 1e39 is beyond the largest float,
  // about 3.4e38. Three angles of 120 degrees are each allowed, but together they give a flat
  // cell: with a cosine of -0.5 the volume term 1 - 3(0.25) + 2(-0.125) is 0.
  const std::vector<Case> cases = {
      // The one check of a cell, naming the constant as written.
      {"titl x\ncell 1e39 4 4 90 90 90\n",
       at + "\"cell 1e39 4 4 90 90 90\" is no cell: a 1e39 is not a length of a cell: it is a positive number"},
      {"titl x\ncell 4 4 -4.3 90 90 90\n",
       at + "\"cell 4 4 -4.3 90 90 90\" is no cell: c -4.3 is not a length of a cell: it is a positive number"},
      {"titl x\ncell 4 4 4 90 200 90\n",
       at + "\"cell 4 4 4 90 200 90\" is no cell: beta 200 is not an angle of a cell: it lies between 0 and 180 degrees"},
      {"titl x\ncell 4 0 4 90 90 90\n",
       at + "\"cell 4 0 4 90 90 90\" is no cell: b 0 is not a length of a cell: it is a positive number"},
      {"titl x\ncell 4 4 4 120 120 120\n",
       at + "\"cell 4 4 4 120 120 120\" is no cell: the cell 4 4 4 120 120 120 is no cell a crystal can have: its "
            "angles close no cell of finite volume"},
      {"titl x\natom Fe1 0.1 1e39 0.3\n", at + "\"atom Fe1 0.1 1e39 0.3\" holds a value that is not a finite number"},
      {"titl x\natom Fe1 0.1 0.2 0.3 -1\n", at + "\"atom Fe1 0.1 0.2 0.3 -1\" holds a value below 0"},
      {"titl x\nf000 1e39\n", at + "\"f000 1e39\" holds a value that is not a finite number"},
      {"titl x\nrefl smax -0.5\n", at + "\"refl smax -0.5\" holds a value below 0"},
      {"titl x\nscan -5\n", at + "\"scan -5\" holds a value below 0"},
      {"titl x\nlist dist 1 1e39\n", at + "\"list dist 1 1e39\" holds a value that is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    session().instructions = DS::Fourier_Instructions{};
    session().state.input_file = s.job("hand.inp");
    K::test::reset();
    read_text(s, c.text + "grid 8 8 8\n");
    EXPECT_TRUE(session().state.error_flag);
    ASSERT_EQ(K::test::boxes().size(), 1u);
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(K::test::last_box().text)), c.message);
    EXPECT_EQ(session().instructions.title, "x");
    EXPECT_EQ(session().instructions.grid, (std::array<int, 3>{0, 0, 0})) << "the line after is not read";
  }
}

TEST_F(Input_File, HostileFilesAreReadWithinTheListAndWithoutACrash) {
  Scratch s("hostile");
  std::string binary;
  // 37 and 256 share no factor, so the sequence runs through all 256 byte values before it
  // repeats. The text therefore holds zero bytes, line ends and bytes above 127, and is the same
  // on every run.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37 + 11) % 256));
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "atom C" + std::to_string(i % 1000 + 1) + " 0.1 0.2 0.3 1.0\n";
  many += "scan 9\n";
  const std::string long_name = std::string(200, 'd') + "/Job.fou";
  // The order matters: "many atoms" has to stay last, because the two checks after the loop look
  // at what the last reading left in the session.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"binary", binary},
      {"no newline", "scan 4"},
      {"huge line", "file fou " + std::string(10000, 'x') + "\nscan 2\n"},
      {"long name", "file fou " + long_name + "\n"},
      {"many atoms", many}};
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    session().instructions = DS::Fourier_Instructions{};
    read_text(s, text);
    EXPECT_LE(session().instructions.atoms.Atom_Count, IF::Atom_Capacity);
  }
  EXPECT_EQ(session().instructions.atoms.Atom_Count, 800);
  // The atoms beyond the 800th are dropped without ending the reading, so the scan line behind all
  // 100000 atom lines still counts.
  EXPECT_EQ(session().instructions.n_peaks_wanted, 9);
  read_text(s, "scan 4");
  EXPECT_EQ(session().instructions.n_peaks_wanted, 4);
  read_text(s, "file fou " + long_name + "\n");
  // The name of 208 characters comes back whole; it is not cut to a fixed field.
  EXPECT_EQ(session().state.reflection_file, long_name);
}

TEST_F(Input_File, TheWriterAsksForItsNamesAndReportsWhatFails) {
  Scratch s("write");
  session().instructions.title = "job";
  // A name without extension gets ".inp"; a blank reflection file is asked for and gets ".fou".
  session().state.modified = true;
  // Answers are used up in the order of the questions: the name to save under first, then the
  // reflection file.
  answer_file(s.job("job"));
  answer_file(s.job("refl"));
  IF::write_fourier_input(session());
  EXPECT_FALSE(session().state.cancelled);
  EXPECT_FALSE(session().state.error_flag);
  EXPECT_FALSE(session().state.modified) << "a job written is no longer unsaved";
  EXPECT_EQ(session().state.input_file, s.job("job.inp"));
  EXPECT_EQ(session().state.reflection_file, s.job("refl.fou"));
  EXPECT_EQ(K::test::last_file_dialog().title, "Load Reflections File");
  // The expected text is built after the write, so it contains the reflection file name that the
  // writer asked for. The file must hold that name and not the blank one it started with.
  std::string want;
  for (const std::string& l : IF::fourier_input_lines(session())) want += l + "\n";
  EXPECT_EQ(text_of(s.job("job.inp")), want);

  // A dot anywhere (a folder's included) adds nothing; the reflection file set is not asked for again.
  fs::create_directories(s.job("v1.2"));
  answer_file(s.job("v1.2/run"));
  IF::write_fourier_input(session());
  EXPECT_EQ(session().state.input_file, s.job("v1.2/run"));
  EXPECT_TRUE(fs::exists(s.job("v1.2/run")));
  // The last dialog being the save one shows that no reflection question followed it.
  EXPECT_EQ(K::test::last_file_dialog().title, "Save Input Data");
  EXPECT_EQ(K::test::unanswered(), 0);

  // The save not confirmed: nothing written, cancelled set, and the job still unsaved.
  session().state.modified = true;
  cancel_file();
  IF::write_fourier_input(session());
  EXPECT_TRUE(session().state.cancelled);
  EXPECT_TRUE(session().state.modified);
  EXPECT_EQ(session().state.input_file, s.job("v1.2/run"));

  // The reflection question not confirmed: nothing written, the input file keeps its name.
  session().state.reflection_file.clear();
  answer_file(s.job("other.inp"));
  cancel_file();
  IF::write_fourier_input(session());
  EXPECT_TRUE(session().state.cancelled);
  EXPECT_FALSE(fs::exists(s.job("other.inp")));
  // The new name is taken over only when both questions are answered. Cancelling the second leaves
  // the name of the earlier save, although other.inp had already been chosen.
  EXPECT_EQ(session().state.input_file, s.job("v1.2/run"));
  EXPECT_EQ(session().state.reflection_file, "");

  // A folder without permission.
  fs::create_directories(s.job("locked"));
  fs::permissions(s.job("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  session().state.reflection_file = "x.fou";
  answer_file(s.job("locked/job.inp"));
  IF::write_fourier_input(session());
  // Permission bits do not hold back the superuser, for whom this write can succeed. The checks
  // are therefore made for other users only, and the missing folder below covers the failure for
  // everyone.
  const bool root = ::geteuid() == 0;
  if (!root) {
    EXPECT_TRUE(session().state.error_flag);
    EXPECT_EQ(K::test::last_box().title, "Error Message");
    EXPECT_EQ(K::test::last_box().text, IF::Open_Failed);
    // A failed opening differs from a cancelled question: the chosen name is already in the
    // session when the error is reported.
    EXPECT_EQ(session().state.input_file, s.job("locked/job.inp"));
  }
  fs::permissions(s.job("locked"), fs::perms::owner_all);
  // A folder that is not there fails for every user.
  session().state.error_flag = false;
  answer_file(s.job("missing/job.inp"));
  IF::write_fourier_input(session());
  EXPECT_TRUE(session().state.error_flag);
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::test::last_box().text, IF::Open_Failed);
  EXPECT_EQ(session().state.input_file, s.job("missing/job.inp"));
  EXPECT_FALSE(fs::exists(s.job("missing")));

  // The file that does not take every line is named, and nothing is left under its name.
  session().state.error_flag = false;
  // On Linux /dev/full can be opened, but writing to it fails with "No space left on device". The
  // link gives it an ordinary file name, so the opening succeeds and the failure comes from the
  // writing.
  fs::create_symlink("/dev/full", s.job("full.inp"));
  answer_file(s.job("full.inp"));
  IF::write_fourier_input(session());
  EXPECT_TRUE(session().state.error_flag);
  EXPECT_EQ(K::test::last_box().text, "Error writing the file " + s.job("full.inp") + ": No space left on device");
}

TEST_F(Input_File, FourierRunsEveryWrittenInstructionFile) {
  Scratch s("fourier");
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/densovue/";
  fs::copy_file(data + "monoclinic.fou", s.job("monoclinic.fou"));
  int run = 0;
  for (const Round_Trip& r : round_trips()) {
    SCOPED_TRACE(std::string(r.what) + " " + std::to_string(run));
    session().state = DS::Viewer_State{};
    session().instructions = DS::Fourier_Instructions{};
    r.set();
    // What fourier itself refuses is not the layout's to prove: the atoms file of the table is not among the
    // fixtures (its list stands in), a symbol cut to 12 characters names no group, a 1000-point grid is beyond its
    // map, and 800 atoms make a listing of minutes under the sanitizers.
    if (session().instructions.atoms.Atom_Count > 100) continue;
    // With the atoms file cleared, the writer puts out the atoms of the list again, which the full
    // set has already filled.
    session().state.atoms_file.clear();
    session().instructions.spg_symbol = "P 1 21/C 1";
    // This replaces only the grid of 1000 points. The grid 32 0 32 passes, and as it holds a zero
    // no grid line is written, so fourier has to choose its own divisions.
    if (session().instructions.grid[0] > 64) session().instructions.grid = {16, 18, 20};
    // Nor a lower limit of sin(theta)/lambda above every reflection of the fixture in the table's cell: a map of no
    // reflection is refused.
    session().instructions.s_min = 0.0f;
    const DS::Fourier_Instructions& in = session().instructions;
    // The number rises only for sets that are actually run, so each run has its own input, log and
    // listing, and none can be judged by the output of another.
    const std::string code = "job" + std::to_string(run++);
    std::string text;
    for (const std::string& l : IF::fourier_input_lines(session())) text += l + "\n";
    write_text(s.job(code + ".inp"), text);
    std::FILE* log_file = std::fopen(s.job(code + ".log").c_str(), "w");
    ASSERT_NE(log_file, nullptr);
    vx::rt::Start_Options o;
    o.stdout_fd = ::fileno(log_file);
    o.timeout_seconds = 120.0;
    const int status = vx::rt::start_program(VX_FOURIER_PATH, {code}, o);
    // The log is closed after the program has ended and before its text is read.
    std::fclose(log_file);
    EXPECT_EQ(status, 0);
    const std::string log = text_of(s.job(code + ".log"));
    std::string listing = text_of(s.job(code + ".fout"));
    // The listing may carry either extension; the second is tried only when the first gives no
    // text.
    if (listing.empty()) listing = text_of(s.job(code + ".out"));
    // The error text is looked for in both the log and the listing, in addition to the exit
    // status, so a run that ends with 0 but reports an error still fails.
    EXPECT_EQ(log.find(" => Message Error: "), std::string::npos) << log;
    EXPECT_EQ(listing.find(" => Message Error: "), std::string::npos);
    EXPECT_FALSE(listing.empty());
    // The figures are formatted as the listing prints them, so the search finds them to the blank.
    // The symbol shows a small c although the file has "P 1 21/C 1". Where the set has no grid
    // line, 16 divisions are expected along the first axis, which is fourier's own choice for this
    // cell.
    const std::vector<std::string> shown = {
        "Hermann-Mauguin Symbol: P 1 21/c 1",
        " a = " + vx::rt::sformat("(f12.4)", in.cell.Lengths(1)),
        "beta = " + vx::rt::sformat("(f12.3)", in.cell.Angles(2)),
        "F000 = " + vx::rt::sformat("(f10.3)", in.f000_term) + "             Scale = " +
            vx::rt::sformat("(f10.3)", in.scale),
        "Grid Dimensions:    Nx = " + vx::rt::sformat("(i4)", in.grid[0] > 0 ? in.grid[0] : 16)};
    for (const std::string& want : shown)
      EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << listing.substr(0, 6000);
  }
}

}  // namespace
