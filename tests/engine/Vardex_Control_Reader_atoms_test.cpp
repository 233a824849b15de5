#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

const std::string Next = "NEXT LINE";

using Outcome = engine_test::Reader_Outcome;

// Phase 1 (and 2) of a plain nuclear job, without the header lines.
void preset(int nat1, int jbt1 = 0) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = 1;
  RD::Phase(1).Nat = nat1;
  RD::Phase(1).Jbt = jbt1;
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

enum class Reader { Atoms, Restraints };

Outcome run_reader(Reader which, int ph, const std::string& content, bool with_next = true) {
  return engine_test::run_on_fragment(with_next ? content + Next + "\n" : content, [&] {
    if (which == Reader::Atoms)
      CR::Read_Phase_Atoms(ph);
    else
      CR::Read_Restraint_Lines(ph);
  });
}

Outcome read_atoms(const std::string& content, int ph = 1, bool with_next = true) {
  return run_reader(Reader::Atoms, ph, content, with_next);
}
Outcome read_restraints(const std::string& content, int ph = 1, bool with_next = true) {
  return run_reader(Reader::Restraints, ph, content, with_next);
}

std::string atom_line(const std::string& label, float x, float y, float z, float b, float occ, int nt,
                      const std::string& tail = "") {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%-6s %-4s %10.5f%10.5f%10.5f%10.5f%10.5f%4d%4d%4d%4d", label.c_str(), "Na",
                static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(b),
                static_cast<double>(occ), 0, 0, nt, 0);
  return std::string(buf) + tail + "\n";
}

const std::string Codes = "                  11.00     21.00     31.00     41.00     51.00\n";
const std::string Betas = "  0.00100   0.00200   0.00300   0.00040   0.00050   0.00060\n";
const std::string BetaCodes = "    61.00     71.00     81.00     91.00    101.00    111.00\n";

std::string text_of(const RD::Control_Atom_Record& a) { return a.Comment.trimmed(); }

}  // namespace

// Each atom type reads its own number of lines; the values land in their slots and the comment is
// taken from the first "#" of the atom's first line only.
TEST(Read_Phase_Atoms, LinesPerAtomType) {
  Scratch_Folder folder("atoms_types");
  struct Case {
    int nt;
    std::string extra;  // lines after the code line
  };
  const std::vector<Case> cases = {
      {0, ""}, {1, ""}, {3, ""}, {-2, ""}, {2, Betas + BetaCodes},
  };
  for (const Case& c : cases) {
    preset(1);
    const std::string content = "!Atom Typ X Y Z Biso Occ In Fin N_t Spc /Codes\n" +
                                atom_line("Na1", 0.1f, 0.2f, 0.3f, 0.5f, 0.25f, c.nt, "   # first line") +
                                "! comment between\n" + Codes + c.extra;
    Outcome r = read_atoms(content);
    EXPECT_EQ(r.stop, -1) << c.nt;
    EXPECT_EQ(r.error, 0) << c.nt;
    EXPECT_TRUE(r.screen.empty()) << c.nt;
    EXPECT_EQ(r.next, Next) << c.nt;
    const RD::Control_Atom_Record& a = RD::Atoms(1);
    EXPECT_EQ(a.Atom.trimmed(), "Na1");
    EXPECT_EQ(a.Typ.trimmed(), "Na");
    EXPECT_EQ(a.N_t, c.nt);
    EXPECT_FLOAT_EQ(a.Val(3), 0.3f);
    EXPECT_FLOAT_EQ(a.Val(5), 0.25f);
    EXPECT_FLOAT_EQ(a.Code(1), 11.0f);
    EXPECT_FLOAT_EQ(a.Code(5), 51.0f);
    EXPECT_EQ(text_of(a), "# first line") << c.nt;
    EXPECT_FLOAT_EQ(a.Val(13), c.nt == 2 ? 0.001f : 0.0f) << c.nt;
    EXPECT_FLOAT_EQ(a.Val(18), c.nt == 2 ? 0.0006f : 0.0f) << c.nt;
    EXPECT_FLOAT_EQ(a.Code(18), c.nt == 2 ? 111.0f : 0.0f) << c.nt;
  }
}

// Input warnings: one screen line per failing value, the reading goes on and keeps the values.
TEST(Read_Phase_Atoms, InputWarnings) {
  Scratch_Folder folder("atoms_warn");
  // The screen writer marks every line that does not carry its own mark.
  const std::string Coord = " =>  Warning!!, Fractional coordidate of atom Na1    exceeds 1.2!";
  const std::string Biso = " =>  Warning!!, Isotropic temperature factor of atom Na1    is strongly negative !";
  const std::string Occ = " =>  Warning!!, Occupation factor of atom Na1    is negative !";
  const std::string Beta = " =>  Warning!!, Some anisotropic Beta of atom Na1    exceeds 0.5!";
  struct Case {
    std::string name;
    float x, y, z, b, occ;
    int nt;
    std::string betas;
    int layer;
    std::vector<std::string> screen;
  };
  const std::string big_betas = "  0.60000   0.00200  -0.70000   0.50000   0.00050   0.00060\n";
  const std::vector<Case> cases = {
      {"all in range", 1.2f, -1.2f, 0.0f, -0.5f, 0.0f, 0, "", 0, {}},
      {"one coordinate", 1.21f, 0.0f, 0.0f, 0.5f, 1.0f, 0, "", 0, {Coord}},
      {"three coordinates", 1.5f, -2.0f, 3.0f, 0.5f, 1.0f, 0, "", 0, {Coord, Coord, Coord}},
      {"layer axis", 1.5f, -2.0f, 3.0f, 0.5f, 1.0f, 0, "", 2, {}},
      {"Biso", 0.0f, 0.0f, 0.0f, -1.5f, 1.0f, 0, "", 0, {Biso}},
      {"Occ", 0.0f, 0.0f, 0.0f, 0.5f, -0.5f, 0, "", 0, {Occ}},
      {"betas", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 2, big_betas + BetaCodes, 0, {Beta, Beta}},
      {"all at once", 0.0f, 1.3f, 0.0f, -2.0f, -1.0f, 2, big_betas + BetaCodes, 0, {Coord, Biso, Occ, Beta, Beta}},
  };
  for (const Case& c : cases) {
    preset(1);
    RD::Phase(1).Layer_Axis = c.layer;
    Outcome r = read_atoms(atom_line("Na1", c.x, c.y, c.z, c.b, c.occ, c.nt) + Codes + c.betas);
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.next, Next) << c.name;
    EXPECT_EQ(r.screen, c.screen) << c.name;
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(2), c.y) << c.name;
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(5), c.occ) << c.name;
  }
}

// Profile matching refines no atom parameter: every code of the atoms is zero after reading.
TEST(Read_Phase_Atoms, ProfileMatchingZeroesTheCodes) {
  Scratch_Folder folder("atoms_jbt2");
  for (int jbt : {2, -2}) {
    preset(2, jbt);
    RD::Atoms(2).Code(40) = 5.0f;  // a code no line fills
    Outcome r = read_atoms(atom_line("Na", 0, 0, 0, 1, 1, 2) + Codes + Betas + BetaCodes +
                           atom_line("Cl", 0.5f, 0.5f, 0.5f, 1, 1, 0) + Codes);
    EXPECT_EQ(r.error, 0) << jbt;
    EXPECT_EQ(r.next, Next) << jbt;
    for (int row = 1; row <= 2; ++row)
      for (int s = 1; s <= D::NAT_P; ++s) EXPECT_EQ(RD::Atoms(row).Code(s), 0.0f) << jbt << " " << row << " " << s;
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(13), 0.001f) << jbt;
    EXPECT_FLOAT_EQ(RD::Atoms(2).Val(1), 0.5f) << jbt;
  }
}

// Layouts and atom kinds this build does not read stop the run with one line naming them.
TEST(Read_Phase_Atoms, GatedPaths) {
  Scratch_Folder folder("atoms_gates");
  struct Case {
    int jbt, nt;
    std::string line;
  };
  const std::vector<Case> cases = {
      {7, 0, " => Not available in this build: Jbt 7 (phase type)"},
  };
  for (const Case& c : cases) {
    preset(1, c.jbt);
    Outcome r = read_atoms(atom_line("Na", 0, 0, 0, 1, 1, c.nt) + Codes);
    EXPECT_EQ(r.stop, 1) << c.jbt << " " << c.nt;
    EXPECT_EQ(r.screen, std::vector<std::string>{c.line}) << c.jbt << " " << c.nt;
  }
}

// Form-factor atoms read two pairs of parameter lines into slots 19-32, N_t 5 its betas after them, and a SASH
// atom the lines of its harmonic object, numbered across the phases of the job.
TEST(Read_Phase_Atoms, FormFactorLinesAndHarmonicObjects) {
  Scratch_Folder folder("atoms_form_factors");
  const std::string ff = "   3.55000  60.00000   0.10000   0.20000   0.30000   0.40000   0.50000\n"
                         "     11.00      0.00      0.00      0.00      0.00      0.00     21.00\n"
                         "   1.00000   2.00000   3.00000   4.00000   5.00000   6.00000   7.00000\n"
                         "      0.00      0.00      0.00      0.00      0.00      0.00     31.00\n";
  const auto atom = [](const std::string& label, const std::string& typ, int nt) {
    return label + "  " + typ + "   0.10000   0.20000   0.30000   0.50000   1.00000   0   0   " + std::to_string(nt) +
           "   0\n" + Codes;
  };
  preset(4);
  RD::Phase(2).Nat = 1;
  const std::string sash1 = "ylmp 2 0 0 0 0 0 0 0 0 0\n 0 0 1  2 1 0\n";
  const std::string sash2 = "KLJ 3 0.3 0.1 0.1 0.1 0.1 0.1 0.1 0.0 0.0\n 0 1  4 1  6 2\n";
  Outcome r = read_atoms(atom("C", "SPHS", 4) + ff + atom("O1", "SASH", 5) + ff + sash1 + Betas + BetaCodes +
                         atom("O2", "sash", 4) + ff + atom("O3", "SASH", 4) + ff + sash2);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(19), 3.55f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(19), 11.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(32), 7.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(32), 31.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(18), 0.0006f);
  EXPECT_EQ(RD::Atoms(2).Spc, 1);
  EXPECT_EQ(RD::Atoms(3).Spc, 0);  // a lower-case sash is no harmonic object
  EXPECT_EQ(RD::Atoms(4).Spc, 2);
  const RD::SASH_Object& s1 = RD::SASH(1);
  EXPECT_EQ(s1.Type.view(), "ylmp");
  EXPECT_EQ(s1.N_Terms, 2);
  EXPECT_EQ(s1.Terms(3, 1), 1);
  EXPECT_EQ(s1.Terms(1, 2), 2);
  EXPECT_EQ(s1.Terms(2, 2), 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(s1.Matrix(i, j), i == j ? 1.0f : 0.0f);  // a frame of zeros
  const RD::SASH_Object& s2 = RD::SASH(2);
  EXPECT_EQ(s2.Type.view(), "klj ");
  EXPECT_EQ(s2.Terms(1, 3), 6);
  EXPECT_EQ(s2.Terms(2, 3), 2);
  EXPECT_EQ(s2.Terms(3, 3), 0);
  EXPECT_FLOAT_EQ(s2.Matrix(1, 1), 1.0f);  // the nine sum to 0.9: ones on the diagonal, the rest as read
  EXPECT_FLOAT_EQ(s2.Matrix(2, 1), 0.1f);
  EXPECT_FLOAT_EQ(s2.Matrix(3, 3), 1.0f);
  // The object count goes on in phase 2.
  r = read_atoms(atom("N1", "SASH", 4) + ff + sash1, 2);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(RD::Atoms(5).Spc, 3);

  // A type other than ylmp or klj, or more than 12 terms: error 100 and one line.
  for (const std::string& head : {std::string("ylm 2 1 0 0 0 1 0 0 0 1"), std::string("ylmp 13 1 0 0 0 1 0 0 0 1")}) {
    preset(1);
    r = read_atoms(atom("O1", "SASH", 4) + ff + head + "\n 0 0 1\n", 1, false);
    EXPECT_EQ(r.error, 100) << head;
    ASSERT_EQ(r.errors.size(), 1u) << head;
    EXPECT_EQ(r.errors[0], head[3] == 'p' ? " Too many terms in a SASH object! maximum: 12"
                                          : " Error in the type of SASH! allowed types: ylmp or klj !");
  }
  // Lines cut short or with letters are the line reader's errors.
  preset(1);
  r = read_atoms(atom("C", "SPHS", 4) + "   3.55000  abc\n", 1, false);
  EXPECT_NE(r.error, 0);
}

// The cell transformation is reset at every block and read from three lines when |Jvi| or |Jdi| is 2 (the
// control-file writer writes them for either).
TEST(Read_Phase_Atoms, CellTransformation) {
  Scratch_Folder folder("atoms_transf");
  const std::string lines = "! transformation\n  0 1 0  0.25\n -1 0 0  0.5\n  0 0 2  -0.125\n";
  struct Case {
    int jvi, nat;
    bool read;
    int jdi = 0;
  };
  const std::vector<Case> cases = {{0, 1, false},    {1, 1, false},    {2, 1, true},    {-2, 1, true},
                                   {2, 0, true},     {0, 1, true, 2},  {0, 1, true, -2}, {2, 1, true, 2},
                                   {0, 1, false, 3}};
  for (const Case& c : cases) {
    preset(c.nat);
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Jvi = c.jvi;
    ph.Jdi = c.jdi;
    ph.Transf_M(1, 1) = 7.0f;  // left from an earlier block
    ph.Transf_M(2, 3) = 7.0f;
    ph.Transf_T(2) = 7.0f;
    const std::string atoms = c.nat == 1 ? atom_line("Na", 0, 0, 0, 1, 1, 0) + Codes : "";
    Outcome r = read_atoms(atoms + (c.read ? lines : ""));
    EXPECT_EQ(r.error, 0) << c.jvi;
    EXPECT_EQ(r.next, Next) << c.jvi;
    const float unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float read[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_FLOAT_EQ(ph.Transf_M(i, j), c.read ? read[i - 1][j - 1] : unit[i - 1][j - 1]) << c.jvi << i << j;
    EXPECT_FLOAT_EQ(ph.Transf_T(1), c.read ? 0.25f : 0.0f);
    EXPECT_FLOAT_EQ(ph.Transf_T(2), c.read ? 0.5f : 0.0f);
    EXPECT_FLOAT_EQ(ph.Transf_T(3), c.read ? -0.125f : 0.0f);
  }
}

// The two species after CONN get their chemical case and lose a charge written right after them.
TEST(Read_Phase_Atoms, ConnSymbols) {
  Scratch_Folder folder("atoms_conn");
  struct Case {
    std::string comment, expected;
  };
  const std::vector<Case> cases = {
      {"# conn fe+3 o-2", "# conn Fe   O"},
      {"#CONN FE O", "#CONN Fe O"},
      {"# Conn o-2 s+6 pb+2", "# Conn O   S   pb+2"},
      {"# conn fe o cl", "# conn Fe O cl"},
      {"# no keyword fe+3 o-2", "# no keyword fe+3 o-2"},
      {"# CONNECT fe", "# CONNEcT fe"},
      {"# conn", "# conn"},
      {"# conn    ", "# conn"},
  };
  for (const Case& c : cases) {
    preset(1);
    Outcome r = read_atoms(atom_line("Fe1", 0, 0, 0, 1, 1, 0, " " + c.comment) + Codes);
    EXPECT_EQ(r.error, 0) << c.comment;
    EXPECT_EQ(text_of(RD::Atoms(1)), c.expected) << c.comment;
  }
  // A comment that fills the 80 columns: the symbol at the edge is rewritten without writing past it.
  preset(1);
  const std::string edge = "#" + std::string(70, 'x') + " CONN fe+";
  ASSERT_EQ(edge.size(), 80u);
  Outcome r = read_atoms(atom_line("Fe1", 0, 0, 0, 1, 1, 0, " " + edge) + Codes);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(text_of(RD::Atoms(1)), "#" + std::string(70, 'x') + " CONN Fe");
  // Without a "#" the comment keeps its preset blank.
  preset(1);
  r = read_atoms(atom_line("Fe1", 0, 0, 0, 1, 1, 0) + Codes);
  EXPECT_EQ(text_of(RD::Atoms(1)), "");
}

// A line cut short or malformed, or the end of the file inside the block, is the line reader's error;
// the rows already read stay.
TEST(Read_Phase_Atoms, BrokenLines) {
  Scratch_Folder folder("atoms_broken");
  struct Case {
    std::string name, content;
    bool with_next;
    int code;
    std::vector<std::string> errors;
  };
  const std::string Na = atom_line("Na", 0, 0, 0, 1, 1, 0) + Codes;
  const std::vector<Case> cases = {
      {"letters in a coordinate", Na + "Cl Cl 0.5 abc 0.5 1.0 1.0 0 0 0 0\n" + Codes, true, 7,
       {" FindFMT: invalid character in a numeric field !", " 'Cl Cl 0.5 abc 0.5 1.0 1.0 0 0 0 0'", " -----------^",
        " => Please check your input file at line:      3 !"}},
      {"label too long", Na + "Chlorine Cl 0.5 0.5 0.5 1.0 1.0 0 0 0 0\n" + Codes, true, 10,
       {" FindFMT: separator missing !", " 'Chlorine Cl 0.5 0.5 0.5 1.0 1.0 0 0 0 0'", " -------^",
        " => Please check your input file at line:      3 !"}},
      {"end of file after an atom line", Na + atom_line("Cl", 0.5f, 0.5f, 0.5f, 1, 1, 0), false, -1,
       {" => Non FATAL End of file !,  logical unit:    1"}},
  };
  for (const Case& c : cases) {
    preset(2);
    Outcome r = read_atoms(c.content, 1, c.with_next);
    EXPECT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, c.code) << c.name;
    EXPECT_EQ(r.errors, c.errors) << c.name;
    EXPECT_EQ(RD::Atoms(1).Atom.trimmed(), "Na") << c.name;
    EXPECT_FLOAT_EQ(RD::Atoms(1).Code(5), 51.0f) << c.name;
  }
}

// The atoms of phase p follow those of the earlier phases, also of phases whose block is skipped.
TEST(Read_Phase_Atoms, RowsOfLaterPhases) {
  Scratch_Folder folder("atoms_rows");
  preset(5);
  RD::Run.Nph = 3;
  RD::Phase(2).Nat = 2;
  RD::Phase(2).Jbt = 3;
  RD::Phase(3).Nat = 2;
  Outcome r = read_atoms(atom_line("O1", 0.1f, 0, 0, 1, 1, 0, " # conn o-2 pb+2") + Codes +
                             atom_line("O2", 0.2f, 0, 0, 1, 1, 0) + Codes,
                         3);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_EQ(RD::Atoms(8).Atom.trimmed(), "O1");
  EXPECT_EQ(RD::Atoms(9).Atom.trimmed(), "O2");
  EXPECT_EQ(text_of(RD::Atoms(8)), "# conn O   Pb");
  for (int row : {1, 5, 6, 7, 10}) EXPECT_EQ(RD::Atoms(row).Atom.trimmed(), "") << row;
}

// More atoms than the shared table holds: an input error before any line is read.
TEST(Read_Phase_Atoms, TooManyAtoms) {
  Scratch_Folder folder("atoms_nats");
  struct Case {
    int nat1, nat2, ph;
    std::string line;
  };
  const std::vector<Case> cases = {
      {831, 0, 1, " Total number of atoms out of range (at most 830):     831  in phase: 1"},
      {830, 1, 2, " Total number of atoms out of range (at most 830):     831  in phase: 2"},
      {500, 400, 2, " Total number of atoms out of range (at most 830):     900  in phase: 2"},
      {2000000000, 2000000000, 2, " Total number of atoms out of range (at most 830):********  in phase: 2"},
      {-5, 3, 2, " Total number of atoms out of range (at most 830):      -2  in phase: 2"},
  };
  for (const Case& c : cases) {
    preset(c.nat1);
    RD::Run.Nph = 2;
    RD::Phase(2).Nat = c.nat2;
    Outcome r = read_atoms(atom_line("Na", 0, 0, 0, 1, 1, 0) + Codes, c.ph);
    EXPECT_EQ(r.error, 100) << c.line;
    EXPECT_EQ(r.errors, std::vector<std::string>{c.line});
    EXPECT_EQ(r.next.substr(0, 2), "Na") << c.line;  // nothing read
  }
  // Exactly the table: read.
  preset(829);
  RD::Run.Nph = 2;
  RD::Phase(2).Nat = 1;
  Outcome r = read_atoms(atom_line("Last", 0, 0, 0, 1, 1, 0) + Codes, 2);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(RD::Atoms(D::NATS).Atom.trimmed(), "Last");
}

// ---------------------------------------------------------------- restraints

namespace {

// Phase 1 with five atoms, phase 2 with the given labels.
void preset_restraints(const std::vector<std::string>& labels2, int dis, int ang, int mom) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = 2;
  RD::Phase(1).Nat = 5;
  for (int i = 1; i <= 5; ++i) RD::Atoms(i).Atom = std::string("P").append(std::to_string(i));
  RD::Phase(2).Nat = static_cast<int>(labels2.size());
  for (size_t i = 0; i < labels2.size(); ++i) RD::Atoms(6 + static_cast<int>(i)).Atom = labels2[i];
  RD::Phase(2).Dis = dis;
  RD::Phase(2).Ang = ang;
  RD::Phase(2).Mom = mom;
}

}  // namespace

// Distance restraints: sigma floor (a sigma missing at the end of the line reads as 0), atom numbers with the offset
// of the earlier phases, case kept.
TEST(Read_Restraint_Lines, Distances) {
  Scratch_Folder folder("restr_dist");
  struct Case {
    std::string line;
    int atom1, atom2;
    float sigma;
  };
  const std::vector<Case> cases = {
      {"Pb  O1   1  0.0 0.0 0.0  2.60  0.0", 6, 8, 1.0e-5f},
      {"Pb  O1   1  0.0 0.0 0.0  2.60  0.02", 6, 8, 0.02f},
      {"Pb  Pb   2  1.0 0.0 0.0  4.00  -1.0", 6, 6, 1.0e-5f},
      {"pb  O1   1  0.0 0.0 0.0  2.60  0.01", 0, 8, 0.01f},
      {"Pb  Xx   1  0.0 0.0 0.0  2.60  0.01", 6, 0, 0.01f},
      {"S   O2   1  0.0 0.0 0.0  1.47  1e-9", 7, 9, 1.0e-5f},
      {"S   O2   1  0.0 0.0 0.0  1.47", 7, 9, 1.0e-5f},
  };
  for (const Case& c : cases) {
    preset_restraints({"Pb", "S", "O1", "O2"}, 1, 0, 0);
    Outcome r = read_restraints("! Soft distance constraints:\n" + c.line + "\n", 2);
    EXPECT_EQ(r.error, 0) << c.line;
    EXPECT_EQ(r.next, Next) << c.line;
    const RD::Distance_Restraint& d = RD::Restraints(2).Dist(1);
    EXPECT_EQ(d.Atom1, c.atom1) << c.line;
    EXPECT_EQ(d.Atom2, c.atom2) << c.line;
    EXPECT_FLOAT_EQ(d.Sigma, c.sigma) << c.line;
  }
  preset_restraints({"Pb", "S", "O1", "O2"}, 2, 0, 0);
  Outcome r = read_restraints("Pb O1 3 0.5 -0.5 1.0 2.6 0.01\nS O2 1 0 0 0 1.47 0.002\n", 2);
  const RD::Distance_Restraint& d = RD::Restraints(2).Dist(1);
  EXPECT_EQ(d.Label1.trimmed(), "Pb");
  EXPECT_EQ(d.Label2.trimmed(), "O1");
  EXPECT_EQ(d.Op, 3);
  EXPECT_FLOAT_EQ(d.Tr(1), 0.5f);
  EXPECT_FLOAT_EQ(d.Tr(2), -0.5f);
  EXPECT_FLOAT_EQ(d.Tr(3), 1.0f);
  EXPECT_FLOAT_EQ(d.Dist, 2.6f);
  EXPECT_EQ(RD::Restraints(2).Dist(2).Atom1, 7);
  EXPECT_EQ(RD::Restraints(2).Dist(2).Atom2, 9);
}

// Angle restraints: three atom numbers, sigma floor, at most four characters per label.
TEST(Read_Restraint_Lines, Angles) {
  Scratch_Folder folder("restr_ang");
  struct Case {
    std::string line;
    int atom1, atom2, atom3;
    float sigma;
  };
  const std::vector<Case> cases = {
      {"O1 S O2  1 2  0 0 0  0 0 1  109.5  0.0", 8, 7, 9, 1.0e-4f},
      {"O1 S O2  1 2  0 0 0  0 0 1  109.5  0.5", 8, 7, 9, 0.5f},
      {"O1 S O1  1 1  0 0 0  0 0 0  0.0  1e-8", 8, 7, 8, 1.0e-4f},
      {"O1 s O2  1 2  0 0 0  0 0 1  109.5  0.5", 8, 0, 9, 0.5f},
  };
  for (const Case& c : cases) {
    preset_restraints({"Pb", "S", "O1", "O2"}, 0, 1, 0);
    Outcome r = read_restraints("! Soft angle constraints:\n" + c.line + "\n", 2);
    EXPECT_EQ(r.error, 0) << c.line;
    EXPECT_EQ(r.next, Next) << c.line;
    const RD::Angle_Restraint& a = RD::Restraints(2).Angle(1);
    EXPECT_EQ(a.Atom1, c.atom1) << c.line;
    EXPECT_EQ(a.Atom2, c.atom2) << c.line;
    EXPECT_EQ(a.Atom3, c.atom3) << c.line;
    EXPECT_FLOAT_EQ(a.Sigma, c.sigma) << c.line;
  }
  preset_restraints({"Pb", "S", "O1", "O2"}, 0, 1, 0);
  Outcome r = read_restraints("O1 S O2  3 4  0.5 0 0  0 -1 1  109.5  0.5\n", 2);
  const RD::Angle_Restraint& a = RD::Restraints(2).Angle(1);
  EXPECT_EQ(std::string(a.Label1.view()), "O1    ");
  EXPECT_EQ(a.Op1, 3);
  EXPECT_EQ(a.Op2, 4);
  EXPECT_FLOAT_EQ(a.Tr(1), 0.5f);
  EXPECT_FLOAT_EQ(a.Tr(5), -1.0f);
  EXPECT_FLOAT_EQ(a.Tr(6), 1.0f);
  EXPECT_FLOAT_EQ(a.Angle, 109.5f);
  // A label of five characters is the line reader's failure.
  preset_restraints({"Pb", "S", "O1", "O2"}, 0, 1, 0);
  r = read_restraints("Oxyg1 S O2  1 2  0 0 0  0 0 1  109.5  0.5\n", 2);
  EXPECT_EQ(r.error, 10);
  EXPECT_EQ(r.errors, (std::vector<std::string>{" FindFMT: separator missing !",
                                                " 'Oxyg1 S O2  1 2  0 0 0  0 0 1  109.5  0.5'", " -----^",
                                                " => Please check your input file at line:      1 !"}));
}

// Moment restraints keep their sigma; all three kinds come in the order distance, angle, moment.
TEST(Read_Restraint_Lines, MomentsAndOrder) {
  Scratch_Folder folder("restr_mom");
  preset_restraints({"Fe", "O"}, 1, 1, 2);
  Outcome r = read_restraints(
      "! Soft distance constraints:\nFe O 1 0 0 0 2.0 0.0\n! Soft angle constraints:\nFe O Fe 1 1 0 0 0 1 0 0 "
      "120 0\n! Soft moment constraints:\nFe 4.5 0.0\nO 0.0 0.1\n",
      2);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  const RD::Phase_Restraints& rs = RD::Restraints(2);
  EXPECT_EQ(rs.Dist(1).Atom1, 6);
  EXPECT_EQ(rs.Dist(1).Atom2, 7);
  EXPECT_EQ(rs.Angle(1).Atom3, 6);
  EXPECT_EQ(rs.Moment(1).Label.trimmed(), "Fe");
  EXPECT_FLOAT_EQ(rs.Moment(1).Moment, 4.5f);
  EXPECT_EQ(rs.Moment(1).Sigma, 0.0f);
  EXPECT_EQ(rs.Moment(2).Label.trimmed(), "O");
  EXPECT_FLOAT_EQ(rs.Moment(2).Sigma, 0.1f);
  // No restraints: nothing read.
  preset_restraints({"Fe", "O"}, 0, 0, 0);
  r = read_restraints("");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
}

// Restraint counts beyond the per-phase tables, and a restraint line missing, are errors.
TEST(Read_Restraint_Lines, CountsAndMissingLines) {
  Scratch_Folder folder("restr_count");
  struct Case {
    int dis, ang, mom;
    std::string line;
  };
  const std::vector<Case> cases = {
      {501, 0, 0, " Number of distance restraints out of range (at most 500):     501  in phase: 2"},
      {0, 501, 0, " Number of angle restraints out of range (at most 500):     501  in phase: 2"},
      {0, 0, 600, " Number of moment restraints out of range (at most 500):     600  in phase: 2"},
  };
  for (const Case& c : cases) {
    preset_restraints({"Fe", "O"}, c.dis, c.ang, c.mom);
    Outcome r = read_restraints("Fe O 1 0 0 0 2.0 0.0\n", 2);
    EXPECT_EQ(r.error, 100) << c.line;
    EXPECT_EQ(r.errors, std::vector<std::string>{c.line});
    EXPECT_EQ(r.next.substr(0, 2), "Fe") << c.line;
  }
  preset_restraints({"Fe", "O"}, 2, 0, 0);
  Outcome r = read_restraints("Fe O 1 0 0 0 2.0 0.3\n", 2, false);
  EXPECT_EQ(r.error, -1);
  EXPECT_EQ(r.errors, std::vector<std::string>{" => Non FATAL End of file !,  logical unit:    1"});
  EXPECT_FLOAT_EQ(RD::Restraints(2).Dist(1).Sigma, 0.3f);  // the line before the failure stays
}
