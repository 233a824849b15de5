// The structures of symmetry-mode phases: final positions, their listings and .qvl file, the scenes of single
// modes and representations, the file-name rule of representations and the bound of the moment table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "rt/io.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "support/listing_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace MF = Vardex_Model_Files;
using Lines = std::vector<std::string>;

bool has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

int count_prefix(const Lines& l, const std::string& p) {
  return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; }));
}

const std::string* find_prefix(const Lines& l, const std::string& p) {
  for (const std::string& s : l)
    if (s.rfind(p, 0) == 0) return &s;
  return nullptr;
}

// A cubic phase of one mode moving atom A along x (coefficient 0.1, amplitude 0.05) and leaving B alone.
MF::Mode_Structure_Phase one_mode_phase() {
  MF::Mode_Structure_Phase m;
  m.Number = 12;
  m.Job = "run";
  m.Name = "one mode";
  m.Symbol = "P 1";
  m.Constants = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{4.0f, 4.0f, 4.0f}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f},
                                      m.Cell);
  m.Mode_Names = {"A1_GM1"};
  m.Amplitudes = {0.05f};
  m.Sigmas_A = {0.01f};
  m.Refined = {true};
  m.Flags = {0};
  m.Entries = {{1, "A", "GM1", 0.1f, {1.0f, 0.0f, 0.0f}}};
  MF::Mode_Atom a;
  a.Label = "A";
  a.Typ = "FE";
  a.Species = "FE";
  a.X = {0.25f, 0.0f, 0.0f};
  a.Biso = 0.5f;
  a.Occ = 1.0f;
  MF::Mode_Atom b = a;
  b.Label = "B";
  b.X = {0.5f, 0.5f, 0.5f};
  m.Atoms = {a, b};
  return m;
}

TEST(ModeStructures, ListingOfOneModeMovesTheAtomTo0255) {
  const MF::Mode_Structure_Output o = MF::Mode_Structure_Lines(one_mode_phase());
  ASSERT_EQ(o.Final.size(), 2u);
  EXPECT_FLOAT_EQ(o.Final[0](1), 0.255f);
  EXPECT_FLOAT_EQ(o.Final[1](1), 0.5f);  // no entry: the parent position, d = 0
  EXPECT_TRUE(has(o.Listing, " => Structure corresponding to the single mode #  1 with amplitude A1_GM1 :   0.05000"));
  // The single-mode line: the coordinates from columns 17, 29 and 41, d and Dist from column 52.
  const std::string* line = find_prefix(o.Listing, "     Atom A      FE  ");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->substr(5 + 16, 5), "0.255");
  EXPECT_EQ(line->substr(5 + 51), "   0.00500   0.00000   0.00000     0.02000");
  const std::string* still = find_prefix(o.Listing, "     Atom B ");
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->substr(5 + 51), "   0.00000   0.00000   0.00000     0.00000");
  // The final structure: x with its deviation 0.1 x 0.01 from column 19, in the .qvl file and the summary.
  const std::string* q = find_prefix(o.Qvl, "Atom A      FE    ");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->substr(18, 10), "0.2550(10)");
  EXPECT_TRUE(has(o.Summary, "     " + *q));
  EXPECT_TRUE(has(o.Qvl, "SpGR  P 1"));
  EXPECT_EQ(o.Qvl.back(), "TOL    0.0000");
  // f = 0: the scene draws the displaced structure, without arrows.
  ASSERT_EQ(o.Scenes.size(), 1u);
  EXPECT_EQ(o.Scenes[0].first, "run_12_mode_1.svz");
  const Lines& s = o.Scenes[0].second;
  EXPECT_EQ(s[0], "!Title: Structure corresponding to the single mode #  1 with amplitude A1_GM1 :   0.05000");
  EXPECT_EQ(s[1].size(), 80u);
  EXPECT_EQ(s[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  EXPECT_EQ(s[4].substr(16, 5), "0.255");
  EXPECT_FALSE(has(s, "arrow_disp"));
}

TEST(ModeStructures, DisplayFlagsChooseTheScenes) {
  MF::Mode_Structure_Phase m = one_mode_phase();
  // Ten modes: the names take the mode number in full.
  for (int k = 2; k <= 10; ++k) {
    m.Mode_Names.push_back("A" + std::to_string(k));
    m.Amplitudes.push_back(0.0f);
    m.Sigmas_A.push_back(0.0f);
    m.Refined.push_back(false);
    m.Flags.push_back(k == 2 ? 1 : (k == 3 ? -1 : 0));
  }
  MF::Mode_Structure_Output o = MF::Mode_Structure_Lines(m);
  ASSERT_EQ(o.Scenes.size(), 9u);  // mode 3 is not drawn (f -1), but listed
  EXPECT_EQ(o.Scenes[1].first, "run_12_mode_2.svz");
  EXPECT_EQ(o.Scenes.back().first, "run_12_mode_10.svz");
  EXPECT_EQ(count_prefix(o.Listing, " => Structure corresponding to the single mode #"), 10);
  // f = 1: the parent positions with the arrow block; a mode that moves nothing keeps scale 1.
  const Lines& arrows = o.Scenes[1].second;
  EXPECT_TRUE(has(arrows, "arrow_disp"));
  EXPECT_TRUE(has(arrows, "LATTICE P"));
  EXPECT_TRUE(has(arrows, "MATOM A      FE     0.25000   0.00000   0.00000   Scale   1.0000"));

  // f(1) = 1 on the moving mode: its longest arrow component, 10 a dx = 0.2, is scaled to 1.2.
  m.Flags[0] = 1;
  o = MF::Mode_Structure_Lines(m);
  const Lines& first = o.Scenes[0].second;
  EXPECT_TRUE(has(first, "MATOM A      FE     0.25000   0.00000   0.00000   Scale   6.0000"));
  EXPECT_TRUE(has(first, "SKP    1   1        0.20000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000"));

  // f(1) = -3 (no flags given): no scene, the listing and the .qvl file all the same.
  m.Flags[0] = -3;
  o = MF::Mode_Structure_Lines(m);
  EXPECT_TRUE(o.Scenes.empty());
  EXPECT_EQ(count_prefix(o.Listing, " => Final Complete Structure"), 1);
  EXPECT_EQ(count_prefix(o.Qvl, "Atom "), 2);

  // |f(1)| = 2: one scene per representation, with its global amplitude; a representation of zero amplitudes
  // has G = 0 and deviation 0.
  m.Flags[0] = -2;
  m.Entries.push_back({2, "B", "GM5", 1.0f, {0.0f, 0.0f, 1.0f}});
  o = MF::Mode_Structure_Lines(m);
  ASSERT_EQ(o.Scenes.size(), 2u);
  EXPECT_EQ(o.Scenes[0].first, "run_12_Irrep_GM1.svz");
  EXPECT_EQ(o.Scenes[1].first, "run_12_Irrep_GM5.svz");
  EXPECT_FALSE(has(o.Scenes[0].second, "arrow_disp"));
  EXPECT_TRUE(has(o.Summary, "   => Global Amplitude of Representation GM1 : 0.050(10)"));
  EXPECT_TRUE(has(o.Summary, "   => Global Amplitude of Representation GM5 : 0.00000"));
}

TEST(ModeStructures, RepresentationNamesInFileNames) {
  const struct {
    const char* irrep;
    const char* part;
  } cases[] = {{"GM4-", "GM4-"},         {"mX5+", "mX5+"},   {"R4.1", "R4.1"},       {"../etc", ".__etc"},
               {"a/b", "a_b"},           {"X*1(2)", "X_1_2_"}, {"  GM1  ", "GM1"},     {"..", "._"},
               {"", "_"},                {"Y\t2", "Y_2"}};
  for (const auto& c : cases) {
    const std::string p = MF::Irrep_File_Part(c.irrep);
    EXPECT_EQ(p, c.part) << c.irrep;
    EXPECT_EQ(p.find('/'), std::string::npos);
    EXPECT_EQ(p.find(".."), std::string::npos);
  }
}

TEST(ModeStructures, MomentTableHoldsFortyEightRows) {
  MF::Mode_Structure_Phase m = one_mode_phase();
  m.Shubnikov = true;
  m.Flags = {1};
  m.Atoms.clear();
  for (int i = 1; i <= 50; ++i) {
    MF::Mode_Atom a;
    a.Label = "M" + std::to_string(i);
    a.Typ = "MFE3";
    a.N_t = 1;
    a.Has_Moment = i <= MF::Mode_Moment_Rows;
    a.Moment = {0.0f, 0.0f, 2.0f};
    m.Atoms.push_back(a);
  }
  const MF::Mode_Structure_Output o = MF::Mode_Structure_Lines(m);
  ASSERT_EQ(o.Scenes.size(), 1u);
  const Lines& s = o.Scenes[0].second;
  EXPECT_EQ(count_prefix(s, "SKP    1   2        0.00000   0.00000   1.00000"), 48);
  EXPECT_EQ(count_prefix(s, "SKP    1   2              ?         ?         ?  0.00000"), 2);
  EXPECT_TRUE(has(s, "LATTICE  P"));

  // The scene file of the phase: its moment table's rows, and "?" beyond them.
  MF::Svz_Phase p;
  p.Jbt = -6;
  p.Symbol = "P 1";
  p.Magnetic_Group_Flag = true;
  for (int i = 1; i <= 50; ++i) {
    MF::Svz_Atom a;
    a.Label = "M" + std::to_string(i);
    a.Typ = "MFE3";
    a.N_t = 1;
    a.Mag = 1;
    a.X = {0.02f * static_cast<float>(i), 0.0f, 0.0f};
    p.Atoms.push_back(a);
  }
  for (int r = 0; r < MF::Mode_Moment_Rows; ++r) p.Moment_Table.insert(p.Moment_Table.end(), {0.0f, 0.0f, 3.0f});
  const Lines svz = MF::Svz_Lines(p, -10);
  EXPECT_EQ(count_prefix(svz, "SKP           1  1  0.00000  0.00000  3.00000"), 48);
  EXPECT_EQ(count_prefix(svz, "SKP           1  1        ?        ?        ?"), 2);
}

// The perovskite mode job as a calculation with the amplitudes 0.2 and 0.15 of the same representation.
void perovskite_job(const std::string& flags) {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "modes/perovskite_modes_calc.pcr");
  pcr = engine_test::replaced(pcr, "A_MODES   2   2\n", "A_MODES   2" + flags + "\n");
  engine_test::write_file("perovskite_modes_calc.pcr", pcr);
  engine_test::write_file("perovskite_modes.dat", engine_test::read_text(engine_test::Data_Dir + "modes/perovskite_modes.dat"));
}

void expect_golden(const std::string& file, const std::string& golden) {
  const Lines got = engine_test::file_lines(file);
  if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
    std::ofstream f(std::string(dir) + "/" + golden);
    f << "File " << file << " of job perovskite_modes_calc (tests/engine/Vardex_Model_Files_modes_test.cpp)\n";
    for (const std::string& l : got) f << l << "\n";
  }
  EXPECT_FALSE(got.empty()) << file;
  vxtest::ExpectSameListing(got, vxtest::Fixture("engine/model_files", golden), golden);
}

TEST(ModeStructuresRun, PerovskiteScenesListingsAndTheDistortedModelFiles) {
  engine_test::Scratch_Folder folder("model_modes");
  perovskite_job("   2");
  const engine_test::Main_Result r = engine_test::run_main_program({"perovskite_modes_calc"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  expect_golden("perovskite_modes_calc_1_Irrep_GM4-.svz", "perovskite_modes_calc_1_Irrep_GM4-.svz");
  expect_golden("perovskite_modes_calc_1.qvl", "perovskite_modes_calc_1.qvl");
  const Lines out = engine_test::file_lines("perovskite_modes_calc.out");
  EXPECT_EQ(count_prefix(out, "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   1"), 1);
  EXPECT_EQ(count_prefix(out, " => Structure corresponding to the single Irreducible representation:GM4-"), 1);
  // G = sqrt(0.2^2 + 0.15^2), no amplitude refined.
  EXPECT_EQ(count_prefix(engine_test::file_lines("perovskite_modes_calc.sum"),
                         "   => Global Amplitude of Representation GM4- : 0.25"),
            1);
  // The phase's own scene file comes later and shows Ti moved by 0.2 x 0.1 along z.
  const Lines svz = engine_test::file_lines("perovskite_modes_calc1.svz");
  EXPECT_EQ(count_prefix(svz, "ATOM Ti      Ti      0.50000  0.50000  0.52000"), 1);
  // The .qvl file reads back with the structure-file reader: the cell, the group and the final positions.
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_Structure_File("perovskite_modes_calc_1.qvl", cell, group, atoms, "QVL");
  ASSERT_FALSE(ORVL_Structure_Files::Format_Error) << ORVL_Structure_Files::Format_Error_Message.trimmed();
  EXPECT_EQ(group.Multiplicity, 8);
  EXPECT_NEAR(cell.Lengths(3), 4.03f, 1e-4f);
  ASSERT_EQ(atoms.Atom_Count, 4);
  EXPECT_NEAR(atoms.Atoms(2).Position(3), 0.52f, 1e-5f);    // Ti
  EXPECT_NEAR(atoms.Atoms(3).Position(3), -0.008f, 1e-5f);  // O1: -0.2 x 0.1 + 0.15 x 0.08
  EXPECT_NEAR(atoms.Atoms(4).Position(3), 0.484f, 1e-5f);   // O2: 0.5 - 0.2 x 0.05 - 0.15 x 0.04
  // The rewritten control file keeps the parent positions.
  EXPECT_NE(engine_test::read_text("perovskite_modes_calc.pcr").find("Ti     TI     0.50000  0.50000  0.50000"),
            std::string::npos);

  // Single modes: f(1) = 1 with arrows, f(2) = 0 displaced.
  perovskite_job("   1   0");
  ASSERT_EQ(engine_test::run_main_program({"perovskite_modes_calc"}).code, 0);
  const Lines m1 = engine_test::file_lines("perovskite_modes_calc_1_mode_1.svz");
  const Lines m2 = engine_test::file_lines("perovskite_modes_calc_1_mode_2.svz");
  EXPECT_TRUE(has(m1, "arrow_disp"));
  EXPECT_FALSE(has(m2, "arrow_disp"));
  EXPECT_EQ(count_prefix(m1, "SYMM "), 8);  // P 4 m m: the eight operators of the acentric group
}

// The perovskite mode job with the distance run (Jdi 3, then 4) and bond-valence sums, the A and B sites given the
// ions Pb2+ and Fe3+ of the internal table: the run reads back the .qvl file of the mode writer, so its distances
// and sums are those of the distorted structure.
void perovskite_distance_job(int jdi, int rpa) {
  perovskite_job("   2");
  std::string pcr = engine_test::read_text("perovskite_modes_calc.pcr");
  pcr = engine_test::replaced(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n",
                              "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0" + vx::rt::sformat("(i4)", rpa) + "   0   0\n");
  pcr = engine_test::replaced(pcr, "   4   0   0   6   0   0   2       0.0000   0   0\n",
                              "   4   0   0   6   0   0   2       0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter N_Domains\n"
                              "   0" + vx::rt::sformat("(i4)", jdi) + "   0   0   0   0   0\n");
  pcr = engine_test::replaced(pcr, "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n",
                              "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n"
                              "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      2.2000        BVS\n"
                              "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
                              "       2           1                20.00\nPB+2 FE+3\nO-2\n");
  // The species numbers of the ions, in the last column of each atom line.
  const std::pair<const char*, char> species[4] = {{"Ba     BA ", '1'}, {"Ti     TI ", '2'}, {"O1     O  ", '3'},
                                                   {"O2     O  ", '3'}};
  for (const auto& [label, n] : species) {
    const size_t at = pcr.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    pcr[pcr.find('\n', at) - 1] = n;
  }
  engine_test::write_file("perovskite_modes_calc.pcr", pcr);
}

TEST(ModeStructuresRun, DistanceRunOfTheDistortedStructure) {
  engine_test::Scratch_Folder folder("model_modes_dis");
  // Jdi 3, with the geometry CIF of Rpa -1.
  perovskite_distance_job(3, -1);
  engine_test::Main_Result r = engine_test::run_main_program({"perovskite_modes_calc"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  for (const char* f : {"perovskite_modes_calc_1.qvl", "perovskite_modes_calc_1.dis", "perovskite_modes_calc_1_dis.cif",
                        "ORVL_Restraints_1.tpcr", "perovskite_modes_calc_1_sum.bvs"})
    EXPECT_TRUE(fs::exists(f)) << f;
  // The mode writer's file (its own atom layout), with the distance instructions.
  const Lines q = engine_test::file_lines("perovskite_modes_calc_1.qvl");
  for (const char* l : {"DISTANCE ", "RESTRAINTS ", "DMAX   3.2000  2.2000", "TOL   20.0000"}) EXPECT_TRUE(has(q, l)) << l;
  EXPECT_EQ(count_prefix(q, "Atom Ti     FE+3  0.50000       0.50000       0.52000"), 1);
  const Lines dis = engine_test::file_lines("perovskite_modes_calc_1.dis");
  EXPECT_EQ(count_prefix(dis, "                      ====== PROGRAM DISTANGLE ======"), 1);
  EXPECT_EQ(count_prefix(dis, " => Content of the Vardex generated QVL file: "), 1);
  for (const std::string& l : q) EXPECT_TRUE(has(dis, "         " + l.substr(0, l.find_last_not_of(' ') + 1))) << l;
  // Ti moved by 0.02 along c and O1 by -0.008: the two apical bonds of the parent's 2.015 A split.
  EXPECT_EQ(count_prefix(dis, "    Distances less than  3.2000  to atom:  Ti     0.5000  0.5000  0.5200"), 1);
  EXPECT_EQ(count_prefix(dis, "    2   3   1  ( Ti   )-( O1   ): 2.12784 "), 1);
  EXPECT_EQ(count_prefix(dis, "    2   3   1  ( Ti   )-( O1   ): 1.90216 "), 1);
  EXPECT_EQ(count_prefix(engine_test::file_lines("perovskite_modes_calc_1_dis.cif"),
                         "Ti                    O1                    1.90216               1_556 ?"),
            1);
  EXPECT_EQ(count_prefix(engine_test::file_lines("ORVL_Restraints_1.tpcr"),
                         "=> Help for possible angle restraints around atom Ti"),
            1);
  const std::string ti_sum = "    Ti        6.00  2.0052(   0)        10.676       3.000       3.132(  0)";
  EXPECT_EQ(count_prefix(engine_test::file_lines("perovskite_modes_calc_1_sum.bvs"), ti_sum), 1);

  // Jdi 4: no distance instructions, tables or restraints, an empty geometry CIF, the same sums.
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  perovskite_distance_job(4, -1);
  r = engine_test::run_main_program({"perovskite_modes_calc"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  const Lines q4 = engine_test::file_lines("perovskite_modes_calc_1.qvl");
  EXPECT_FALSE(has(q4, "DISTANCE "));
  EXPECT_FALSE(has(q4, "RESTRAINTS "));
  EXPECT_TRUE(has(q4, "DMAX   3.2000  2.2000"));
  EXPECT_EQ(count_prefix(engine_test::file_lines("perovskite_modes_calc_1.dis"), "    Distances less than"), 0);
  EXPECT_FALSE(fs::exists("ORVL_Restraints_1.tpcr"));
  ASSERT_TRUE(fs::exists("perovskite_modes_calc_1_dis.cif"));
  EXPECT_EQ(fs::file_size("perovskite_modes_calc_1_dis.cif"), 0u);
  EXPECT_EQ(count_prefix(engine_test::file_lines("perovskite_modes_calc_1_sum.bvs"), ti_sum), 1);
}

// The MnF2 job of displacive and magnetic modes (Jbt -6): the Shubnikov group heads its scene and the moment
// arrows follow the displacements.
TEST(ModeStructuresRun, MagneticModesDrawTheShubnikovGroupAndTheMoments) {
  engine_test::Scratch_Folder folder("model_modes_mag");
  for (const char* f : {"mnf2_modes.pcr", "mnf2_m.dat"})
    engine_test::write_file(f, engine_test::read_text(engine_test::Data_Dir + (std::string(f) == "mnf2_m.dat" ? "" : "modes/") + f));
  const engine_test::Main_Result r = engine_test::run_main_program({"mnf2_modes"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  const Lines s = engine_test::file_lines("mnf2_modes_1_mode_1.svz");
  EXPECT_TRUE(has(s, "! Symmetry operators of the Shubnikov Group P4_2'/mnm'"));
  EXPECT_TRUE(has(s, "LATTICE  P"));
  EXPECT_EQ(count_prefix(s, "SYMM "), 2 * 16);  // the header's operators and the arrow block's
  // The moment of Mn scaled by the largest component; F carries none.
  EXPECT_TRUE(has(s, "SKP    1   2        0.00000   0.00000   1.00000  0.00000  0.00000  0.00000    0.00000"));
  EXPECT_TRUE(has(s, "SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000"));
  const Lines q = engine_test::file_lines("mnf2_modes_1.qvl");
  EXPECT_TRUE(has(q, "! Symmetry operators of the Shubnikov Group P4_2'/mnm'"));
  EXPECT_EQ(count_prefix(q, "SYMM  "), 16);
  EXPECT_EQ(count_prefix(q, "Atom "), 2);
}

}  // namespace
