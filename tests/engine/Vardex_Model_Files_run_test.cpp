// The model files that whole jobs write for other programs (Fou 2 to 7, Jvi 1 and 2), against golden files under
// tests/data/engine/model_files/ (the test writes new ones where VX_GOLDEN_OUT points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "support/listing_support.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string Nacl_Flags = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   1   0   0   0   0\n";
const std::string Anglesite_Flags =
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
    "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n";
const std::string Anglesite_Phase =
    "   5   0   0 0.0 0.0 1.0   0   0   0   0   0    1213.0000   0   7   0\n";

// The NaCl neutron calculation with the given Fou, both atoms with B = 8 pi^2 x 0.01 (U 0.01000).
void nacl_job(int fou) {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "nacl_n_calc.pcr");
  pcr = engine_test::replaced(pcr, Nacl_Flags,
                              "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   1   0   0" +
                                  vx::rt::sformat("(i4)", fou) + "   0\n");
  pcr = engine_test::replaced(pcr, "0.00000  1.60000  0.0208333", "0.00000  0.78957  0.0208333");
  pcr = engine_test::replaced(pcr, "0.50000  1.10000  0.0208333", "0.50000  0.78957  0.0208333");
  engine_test::write_file("nacl_n.pcr", pcr);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

// The anglesite X-ray job, one cycle, with the given Fou and the phase's Jvi (More 1 with a Jvi line, or More 0).
void anglesite_job(int fou, int jvi, bool more = true, int ls2 = 0) {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "anglesite_x.pcr");
  pcr = engine_test::replaced(pcr, "  15  0.20", "   1  0.20");
  pcr = engine_test::replaced(pcr, Anglesite_Flags,
                              "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                              "   0   0   1   0   1   0" + vx::rt::sformat("(i4)", ls2) + "   0   0   1   0   0   0   0" +
                                  vx::rt::sformat("(i4)", fou) + "   0   0\n");
  if (more)
    pcr = engine_test::replaced(pcr, Anglesite_Phase,
                                "   5   0   0 0.0 0.0 1.0   0   0   0   0   0    1213.0000   0   7   1\n"
                                "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n" +
                                    vx::rt::sformat("(i4)", jvi) +
                                    "   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0     0     0\n");
  // A STRUPLO phase carries a cell transformation after its atoms.
  if (more && jvi == 2)
    pcr = engine_test::replaced(pcr, "!-------> Profile Parameters for Pattern #  1\n",
                                "   1.0   0.0   0.0   0.0000\n   0.0   1.0   0.0   0.0000\n   0.0   0.0   1.0   0.0000\n"
                                "!-------> Profile Parameters for Pattern #  1\n");
  engine_test::write_file("anglesite_x.pcr", pcr);
  engine_test::write_file("anglesite_x.dat", engine_test::read_text(engine_test::Data_Dir + "anglesite_x.dat"));
}

void expect_golden(const std::string& file, const std::string& golden, const std::string& job) {
  const Lines got = engine_test::file_lines(file);
  if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
    std::ofstream f(std::string(dir) + "/" + golden);
    f << "File " << file << " of job " << job << " (tests/engine/Vardex_Model_Files_run_test.cpp)\n";
    for (const std::string& l : got) f << l << "\n";
  }
  EXPECT_FALSE(got.empty()) << file;
  vxtest::ExpectSameListing(got, vxtest::Fixture("engine/model_files", golden), golden);
}

bool has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

int count_prefix(const Lines& l, const std::string& p) {
  return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; }));
}

TEST(ModelFilesRun, NaclShelxFile) {
  engine_test::Scratch_Folder folder("model_nacl_ins");
  nacl_job(2);
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  ASSERT_TRUE(fs::exists("nacl_n.fou"));
  expect_golden("nacl_n.ins", "nacl_n.ins", "nacl_n (Fou 2)");
  const Lines l = engine_test::file_lines("nacl_n.ins");
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "TITL NaCl neutron, one wavelength, multi-pattern layout, calculation at the true values");
  EXPECT_EQ(l[1].substr(0, 13), "CELL   1.5400");
  EXPECT_EQ(l[2], "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000");
  EXPECT_TRUE(has(l, "LATT   4"));
  EXPECT_EQ(count_prefix(l, "SYMM "), 23);
  EXPECT_TRUE(has(l, "SFAC  NA  CL"));
  EXPECT_TRUE(has(l, "UNIT    4   4"));  // 192 x 0.0208333 is 3.99999: four atoms of each
  EXPECT_TRUE(has(l, "Na      1      0.00000     0.00000     0.00000    10.02083     0.01000"));
  EXPECT_TRUE(has(l, "Cl      2      0.50000     0.50000     0.50000    10.02083     0.01000"));
  EXPECT_EQ(l.back(), "END  ");
}

TEST(ModelFilesRun, AnglesiteFourierTemplateAndChargeFlippingInputs) {
  engine_test::Scratch_Folder folder("model_anglesite_fou");
  anglesite_job(-4, 0, false);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  expect_golden("anglesite_x.inp", "anglesite_x.inp", "anglesite_x (Fou -4)");
  const Lines inp = engine_test::file_lines("anglesite_x.inp");
  EXPECT_TRUE(has(inp, "Fourier Diff "));
  EXPECT_TRUE(has(inp, "Form    h k l fo fc phase"));
  EXPECT_TRUE(has(inp, "File  fou anglesite_x.fou"));
  EXPECT_TRUE(has(inp, "Scan   5"));
  EXPECT_FALSE(fs::exists("anglesite_x.ins"));

  anglesite_job(7, 0, false);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  ASSERT_TRUE(fs::exists("anglesite_x.fou"));
  expect_golden("anglesite_x.spf", "anglesite_x.spf", "anglesite_x (Fou 7)");
  expect_golden("edma.input", "anglesite_x_edma.input", "anglesite_x (Fou 7)");
  const Lines spf = engine_test::file_lines("anglesite_x.spf");
  // 4 Pb, 4 S and 16 O in the cell of P n m a.
  EXPECT_TRUE(has(spf, "composition   Pb4  S4  O16"));
  EXPECT_TRUE(has(spf, "fbegin  anglesite_x.fou"));
  const auto sym = std::find(spf.begin(), spf.end(), "symmetry");
  const auto end = std::find(spf.begin(), spf.end(), "endsymmetry");
  EXPECT_EQ(end - sym - 1, 8);
  for (auto it = sym + 1; it < end; ++it) EXPECT_EQ(it->size(), 48u) << *it;
}

TEST(ModelFilesRun, AnglesiteShelxFile) {
  engine_test::Scratch_Folder folder("model_anglesite_ins");
  anglesite_job(2, 0, false);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  expect_golden("anglesite_x.ins", "anglesite_x.ins", "anglesite_x (Fou 2)");
  const Lines l = engine_test::file_lines("anglesite_x.ins");
  EXPECT_TRUE(has(l, "LATT   1"));
  EXPECT_EQ(count_prefix(l, "SYMM "), 3);
  EXPECT_TRUE(has(l, "SFAC  pb  s  o"));  // the X-ray species as the tables name them
  EXPECT_TRUE(has(l, "UNIT    4   4  16"));
}

// An integrated-intensity job (Cry 1, Irf 4) is measured at the wavelength its set's file gives (0.70932 for the
// anglesite Mo set): the SHELX file takes that one, the pattern having none of its own.
TEST(ModelFilesRun, SingleCrystalShelxFileCarriesTheSetsWavelength) {
  engine_test::Scratch_Folder folder("model_sxtal_ins");
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "anglesite_sx_from_offsets.pcr");
  pcr = engine_test::replaced(pcr, "  30  0.01", "   1  0.01");
  pcr = engine_test::replaced(pcr, "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   1   0   0\n",
                              "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   2   0   0\n");
  engine_test::write_file("sx.pcr", pcr);
  engine_test::write_file("sx.int", engine_test::read_text(engine_test::Data_Dir + "sxtal/anglesite_mo.int"));
  ASSERT_EQ(engine_test::run_main_program({"sx"}).code, 0);
  const Lines l = engine_test::file_lines("sx.ins");
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1], "CELL   0.7093    8.4800    5.4000    6.9600   90.0000   90.0000   90.0000");
  EXPECT_EQ(count_prefix(engine_test::file_lines("sx.out"), " -> Wavelength (Angstr.):   0.7093"), 1);
}

TEST(ModelFilesRun, DrawingFilesAndTheirSetUpLines) {
  engine_test::Scratch_Folder folder("model_anglesite_sch");
  struct Case {
    int jvi;
    const char* line;
    const char* golden;
  } cases[] = {{1, " => Schakal File (*.sch) is output for phase: 1", "anglesite_x1_schakal.sch"},
               {2, " => STRUPLO File (*.sch) is output for phase: 1", "anglesite_x1_struplo.sch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jvi);
    fs::remove("anglesite_x1.sch");
    anglesite_job(0, c.jvi);
    ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
    for (const char* f : {"anglesite_x.out", "anglesite_x.sum"})
      EXPECT_EQ(count_prefix(engine_test::file_lines(f), c.line), 1) << f;
    expect_golden("anglesite_x1.sch", c.golden, "anglesite_x (Jvi " + std::to_string(c.jvi) + ")");
  }
  // The rewritten control file keeps the option and its transformation, and reads back.
  const std::string pcr = engine_test::read_text("anglesite_x.pcr");
  EXPECT_NE(pcr.find("\n   2   0   0   0   0   0"), std::string::npos);
  EXPECT_NE(pcr.find("! Multiple Cell Transformation (origin in old cell)\n! IT convention"), std::string::npos);
  EXPECT_FALSE(fs::exists("anglesite_x.new"));
  // More 0: no line and no file.
  fs::remove("anglesite_x1.sch");
  anglesite_job(0, 0, false);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  EXPECT_EQ(count_prefix(engine_test::file_lines("anglesite_x.out"), " => Schakal"), 0);
  EXPECT_EQ(count_prefix(engine_test::file_lines("anglesite_x.out"), " => STRUPLO"), 0);
  EXPECT_FALSE(fs::exists("anglesite_x1.sch"));
}

TEST(ModelFilesRun, AFileThatCannotBeWrittenFailsTheRun) {
  engine_test::Scratch_Folder folder("model_nacl_lost");
  nacl_job(2);
  fs::create_directory("nacl_n.ins");  // the target is a folder: the file cannot take its place
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(fs::is_directory("nacl_n.ins"));
}

// The scene files of whole jobs: a nuclear phase, a combined nuclear and magnetic phase, a conical phase in its
// own file or in its partner's.
TEST(ModelFilesRun, SceneFilesOfNuclearAndMagneticJobs) {
  engine_test::Scratch_Folder folder("model_svz");
  nacl_job(0);
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  expect_golden("nacl_n1.svz", "nacl_n1.svz", "nacl_n");
  EXPECT_EQ(engine_test::file_lines("nacl_n1.svz")[2], "SPACEG F m -3 m            ");

  anglesite_job(0, 0, false);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  expect_golden("anglesite_x1.svz", "anglesite_x1.svz", "anglesite_x");
  const Lines a = engine_test::file_lines("anglesite_x1.svz");
  EXPECT_EQ(count_prefix(a, "ATOM "), 5);
  EXPECT_NE(a[3].find("anglesite, room temperature"), std::string::npos);  // the cell text after its "#"

  for (const char* f : {"mnf2_m.pcr", "mnf2_m.dat"})
    engine_test::write_file(f, engine_test::read_text(engine_test::Data_Dir + f));
  ASSERT_EQ(engine_test::run_main_program({"mnf2_m"}).code, 0);
  expect_golden("mnf2_m1.svz", "mnf2_m1.svz", "mnf2_m");
  const Lines m = engine_test::file_lines("mnf2_m1.svz");
  EXPECT_EQ(count_prefix(m, "ATOM Mn      Mn  "), 1);
  EXPECT_EQ(count_prefix(m, "MATOM Mn "), 1);
  EXPECT_EQ(m.back(), "}");

  // The conical phase 2: a file of its own, or its block in the file of phase 1 whose name pairs it.
  for (const char* f : {"cone_m.pcr", "cone_m.dat"})
    engine_test::write_file(f, engine_test::read_text(engine_test::Data_Dir + f));
  ASSERT_EQ(engine_test::run_main_program({"cone_m"}).code, 0);
  ASSERT_TRUE(fs::exists("cone_m2.svz"));
  expect_golden("cone_m2.svz", "cone_m2.svz", "cone_m");
  const Lines own = engine_test::file_lines("cone_m2.svz");
  EXPECT_EQ(own[2], "SPACEG P -1                ");
  EXPECT_EQ(count_prefix(own, "SKP "), 2);
  fs::remove("cone_m1.svz");
  fs::remove("cone_m2.svz");
  engine_test::write_file("cone_m.pcr", engine_test::replaced(engine_test::read_text(engine_test::Data_Dir + "cone_m.pcr"),
                                                              "\nFe nuclear\n", "\nFe nuclear magph2 \n"));
  ASSERT_EQ(engine_test::run_main_program({"cone_m"}).code, 0);
  EXPECT_FALSE(fs::exists("cone_m2.svz"));
  const Lines host = engine_test::file_lines("cone_m1.svz");
  EXPECT_EQ(count_prefix(host, "ATOM Fe "), 1);
  EXPECT_EQ(count_prefix(host, "{"), 1);
  EXPECT_EQ(count_prefix(host, "MATOM Fe "), 1);
  EXPECT_EQ(host.back(), "}");
}

// A job whose phase 1 has the second header line with the given Jdi (and its transformation lines for Jdi +-2).
std::string with_jdi(std::string pcr, int jdi, const std::string& header) {
  const std::string more = header.substr(0, header.size() - 2) + "1\n";
  pcr = engine_test::replaced(pcr, header, more + "!Jvi Jdi Hel Sol Mom Ter N_Domains\n   0" + vx::rt::sformat("(i4)", jdi) +
                                               "   0   0   0   0   0\n");
  if (std::abs(jdi) == 2)
    pcr = engine_test::replaced(pcr, "!-------> Profile Parameters for Pattern #  1\n",
                                "   1.0   0.0   0.0   0.0000\n   0.0   1.0   0.0   0.0000\n   0.0   0.0   1.0   0.0000\n"
                                "!-------> Profile Parameters for Pattern #  1\n");
  return pcr;
}

const std::string Nacl_Header = "   2   0   0   0   0   0   0       0.0000   0   0\n";

// The NaCl calculation moved into the given group, Na on a general position.
void nacl_in(const std::string& symbol, int jdi) {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "nacl_n_calc.pcr");
  pcr = engine_test::replaced(pcr, "F m -3 m                 <--Space group symbol", vx::rt::fit(symbol, 25) + "<--Space group symbol");
  pcr = engine_test::replaced(pcr, "Na     NA     0.00000  0.00000  0.00000", "Na     NA     0.10000  0.20000  0.30000");
  engine_test::write_file("nacl_n.pcr", with_jdi(pcr, jdi, Nacl_Header));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

TEST(ModelFilesRun, MagneticStructureFiles) {
  engine_test::Scratch_Folder folder("model_atm");
  nacl_in("P -1", 2);
  engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0);
  expect_golden("nacl_n1.atm", "nacl_p1_jdi2.atm", "nacl_n in P -1 (Jdi 2)");
  Lines l = engine_test::file_lines("nacl_n1.atm");
  EXPECT_EQ(l[0], "TITLE  Atom coordinates of phase no:  1");
  EXPECT_EQ(l[1], "CELL    5.640200   5.640200   5.640200  90.000000  90.000000  90.000000");
  EXPECT_EQ(l[2], "SPGR P -1                ");
  const Lines p1 = {"Na_1      0.10000 0.20000 0.30000", "Na_2      0.90000 0.80000 0.70000", "Cl_1      0.50000 0.50000 0.50000"};
  EXPECT_EQ(Lines(l.begin() + 3, l.end()), p1);
  EXPECT_EQ(count_prefix(engine_test::file_lines("nacl_n.out"), " => Transformation Matrix for Multiple Cell"), 1);
  // The rewritten control file keeps the transformation and reads back.
  EXPECT_FALSE(fs::exists("nacl_n.new"));

  nacl_in("P -1", 1);
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  l = engine_test::file_lines("nacl_n1.atm");
  EXPECT_EQ(Lines(l.begin() + 3, l.end()), (Lines{"Na_1      0.10000 0.20000 0.30000", "Cl_1      0.50000 0.50000 0.50000"}));

  // A C-centred group: each position also shifted by (1/2, 1/2, 0).
  nacl_in("C 1 2 1", 2);
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  l = engine_test::file_lines("nacl_n1.atm");
  // The operator image is written as the operator gives it; the centring images are brought into the cell.
  EXPECT_TRUE(has(l, "Na_2     -0.10000 0.20000-0.30000"));
  EXPECT_TRUE(has(l, "Na_3      0.60000 0.70000 0.30000"));
  EXPECT_TRUE(has(l, "Na_4      0.40000 0.70000 0.70000"));
  EXPECT_TRUE(has(l, "Cl_3      0.00000 0.00000 0.50000"));
  EXPECT_EQ(count_prefix(l, "Cl_"), 3);  // the centred image of Cl_2 is Cl_3

  // The magnetic phase: four lines per generated atom, with its moment turned by each operator.
  std::string mnf2 = engine_test::read_text(engine_test::Data_Dir + "mnf2_m.pcr");
  mnf2 = with_jdi(mnf2, 1, "   2   0   0  10   0   0   0       0.0000   0   0\n");
  engine_test::write_file("mnf2_m.pcr", mnf2);
  engine_test::write_file("mnf2_m.dat", engine_test::read_text(engine_test::Data_Dir + "mnf2_m.dat"));
  r = engine_test::run_main_program({"mnf2_m"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  expect_golden("mnf2_m1.atm", "mnf2_m1.atm", "mnf2_m (Jdi 1)");
  l = engine_test::file_lines("mnf2_m1.atm");
  EXPECT_EQ(l[3], "JBTV   1");
  EXPECT_EQ(l[4], "VECK   0");
  EXPECT_EQ(count_prefix(l, "Mn     MMN2  1  0 "), 2);  // the two Mn of the cell, each once
  EXPECT_TRUE(has(l, "Mn     MMN2  1  0  0.50000 0.50000 0.50000 0.30000 1.00000   0.000   0.000  -4.600"));
}

// Ls2 5: the scene files after every cycle, for every phase (a phase with Jvi 1 too, which the end of the run gives
// its drawing file instead); Ls2 -5 asks for no file of the cycles, so that phase has only its drawing file.
TEST(ModelFilesRun, SceneFilesOfEveryCycle) {
  engine_test::Scratch_Folder folder("model_svz_cycles");
  anglesite_job(0, 1, true, 5);
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  EXPECT_TRUE(fs::exists("anglesite_x1.sch"));
  ASSERT_TRUE(fs::exists("anglesite_x1.svz"));
  EXPECT_EQ(count_prefix(engine_test::file_lines("anglesite_x1.svz"), "ATOM "), 5);
  fs::remove("anglesite_x1.svz");
  fs::remove("anglesite_x1.sch");
  anglesite_job(0, 1, true, -5);
  const engine_test::Main_Result r = engine_test::run_main_program({"anglesite_x"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_TRUE(fs::exists("anglesite_x1.sch"));
  EXPECT_FALSE(fs::exists("anglesite_x1.svz"));
}

// Jdi 3 with bond-valence sums: the .qvl file, read back by the library's reader, and the files of the distance run.
TEST(ModelFilesRun, DistanceRunOfAnglesite) {
  engine_test::Scratch_Folder folder("model_qvl");
  anglesite_job(0, 0, false);
  std::string pcr = engine_test::read_text("anglesite_x.pcr");
  pcr = engine_test::replaced(pcr, Anglesite_Phase,
                              "   5   0   0 0.0 0.0 1.0   0   0   0   0   0    1213.0000   0   7   1\n"
                              "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                              "   0   3   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0     0     0\n"
                              "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      2.8000        NOB\n");
  const int spc[5] = {1, 2, 3, 3, 3};
  const char* labels[5] = {"Pb     PB ", "S      S  ", "O1     O  ", "O2     O  ", "O3     O  "};
  for (int i = 0; i < 5; ++i) {
    const size_t at = pcr.find(labels[i]);
    ASSERT_NE(at, std::string::npos) << labels[i];
    const size_t tail = pcr.find("    0   #", at);
    ASSERT_NE(tail, std::string::npos);
    pcr.replace(tail, 9, "    " + std::to_string(spc[i]) + "   #");
  }
  engine_test::write_file("anglesite_x.pcr", pcr);
  const engine_test::Main_Result r = engine_test::run_main_program({"anglesite_x"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  for (const char* f : {"anglesite_x_1.qvl", "anglesite_x_1.dis", "ORVL_Restraints_1.tpcr"})
    EXPECT_TRUE(fs::exists(f)) << f << "\n" << engine_test::read_text("anglesite_x_1.dis");
  EXPECT_FALSE(fs::exists("anglesite_x_1_dis.cif"));  // Rpa 0
  EXPECT_FALSE(fs::exists("anglesite_x_1_sum.bvs"));
  const Lines q = engine_test::file_lines("anglesite_x_1.qvl");
  EXPECT_TRUE(has(q, "SpGR  P n m a"));
  EXPECT_EQ(count_prefix(q, "Atom Pb PB      0.18"), 1);
  EXPECT_EQ(count_prefix(q, "Atom O3 O       0.08"), 1);
  EXPECT_TRUE(has(q, "DISTANCE "));
  EXPECT_TRUE(has(q, "DMAX   3.2000  2.8000"));
  // Read back through the library's reader: the same cell, group and atoms.
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_Structure_File("anglesite_x_1.qvl", cell, group, atoms, "QVL");
  ASSERT_FALSE(ORVL_Structure_Files::Format_Error) << ORVL_Structure_Files::Format_Error_Message.trimmed();
  EXPECT_EQ(group.Multiplicity, 8);
  EXPECT_EQ(atoms.Atom_Count, 5);
  EXPECT_NEAR(cell.Lengths(1), 8.48f, 0.01f);
  const Lines dis = engine_test::file_lines("anglesite_x_1.dis");
  EXPECT_EQ(count_prefix(dis, "                      ====== PROGRAM DISTANGLE ======"), 1);
  EXPECT_EQ(count_prefix(dis, " => Content of the Vardex generated QVL file: "), 1);
  EXPECT_EQ(count_prefix(dis, "         SpGR  P n m a"), 1);
  EXPECT_GT(dis.size(), 40u);

  // Jdi 4 with bond-valence sums: no distance instructions and no restraints file, the sums listed. The rock-salt
  // sites are given the ions of FeO, which the internal tables carry.
  fs::remove("ORVL_Restraints_1.tpcr");
  std::string nacl = engine_test::read_text(engine_test::Data_Dir + "nacl_n_calc.pcr");
  nacl = engine_test::replaced(nacl, "   2   0   0   0   0   0   0       0.0000   0   0\n",
                               "   2   0   0   0   0   0   0       0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter N_Domains\n"
                               "   0   4   0   0   0   0   0\n");
  // In this layout the bond-valence lines follow the phase's lines of the patterns.
  nacl = engine_test::replaced(nacl, "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n",
                               "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n"
                               "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      2.8000        BVS\n"
                               "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
                               "       1           1                20.00\nFE+2\nO-2\n");
  nacl = engine_test::replaced(nacl, "1.60000  0.0208333   0   0   0    0", "1.60000  0.0208333   0   0   0    1");
  nacl = engine_test::replaced(nacl, "1.10000  0.0208333   0   0   0    0", "1.10000  0.0208333   0   0   0    2");
  engine_test::write_file("nacl_n.pcr", nacl);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  const engine_test::Main_Result n = engine_test::run_main_program({"nacl_n"});
  ASSERT_EQ(n.code, 0) << engine_test::join_lines(n.console);
  const Lines nq = engine_test::file_lines("nacl_n_1.qvl");
  EXPECT_EQ(count_prefix(nq, "Atom Na FE+2 "), 1);
  EXPECT_EQ(count_prefix(nq, "Atom Cl O-2  "), 1);
  EXPECT_FALSE(has(nq, "DISTANCE "));
  EXPECT_FALSE(fs::exists("ORVL_Restraints_1.tpcr"));
  EXPECT_TRUE(fs::exists("nacl_n_1_sum.bvs")) << engine_test::read_text("nacl_n_1.dis");
}

// The Fourier template of pattern 2 of a three-pattern run with Fou -4, and of a profile-matching phase.
TEST(ModelFilesRun, FourierTemplatesOfSeveralPatternsAndOfProfileMatching) {
  engine_test::Scratch_Folder folder("model_templates");
  std::string anm = engine_test::read_text(engine_test::Data_Dir + "anm_two_references.pcr");
  const std::string flags = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0   0   0   0   0\n"
                            "   0   0   1   0   0   0   0   0   0   0   0\n";
  anm = engine_test::replaced(anm, flags,
                              "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0   0   0   0   0\n"
                              "   0   0   1   0   0   0   0   0   0  -4   0\n");
  engine_test::write_file("anm_two_references.pcr", anm);
  for (const char* data : {"anm_first.dat", "anm_resonant.dat", "anm_last.dat"})
    engine_test::write_file(data, engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  ASSERT_EQ(engine_test::run_main_program({"anm_two_references"}).code, 0);
  EXPECT_TRUE(fs::exists("anm_two_references_2.fou"));
  EXPECT_FALSE(fs::exists("anm_two_references_1.inp"));
  const Lines two = engine_test::file_lines("anm_two_references_2.inp");
  EXPECT_TRUE(has(two, "Fourier Diff "));
  EXPECT_TRUE(has(two, "Form    h k l fo fc phase"));
  EXPECT_TRUE(has(two, "File  fou anm_two_references_2.fou"));
  EXPECT_TRUE(has(two, "Scan   5"));

  std::string jbt3 = engine_test::read_text(engine_test::Data_Dir + "nacl_n_jbt3.pcr");
  jbt3 = engine_test::replaced(jbt3, Nacl_Flags,
                               "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   1   0   0  -4   0\n");
  // Three cycles: the hand-written intensities do not fit the NaCl counts, so the cell of a longer fit wanders (by
  // 0.01 A from the seventh cycle on) wherever a rounding sends it; the template takes the cell.
  jbt3 = engine_test::replaced(jbt3, "\n  20  0.10  1.00", "\n   3  0.10  1.00");
  engine_test::write_file("nacl_n_jbt3.pcr", jbt3);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  engine_test::write_file("nacl_jbt3.hkl", engine_test::read_text(engine_test::Data_Dir + "nacl_jbt3.hkl"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_n_jbt3"}).code, 0);
  expect_golden("nacl_n_jbt3.inp", "nacl_n_jbt3.inp", "nacl_n_jbt3 (profile matching, Fou -4)");
  EXPECT_TRUE(has(engine_test::file_lines("nacl_n_jbt3.inp"), "Fourier Patt FOSQ"));
}

}  // namespace
