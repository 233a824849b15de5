#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fourier_Run.hpp"
#include "rt/units.hpp"

namespace fs = std::filesystem;

namespace {

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class FourierProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fourier_program_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the test's folder; returns its exit status and keeps what it printed. The shell's lines before the program (a limit of the run) come first when given.
  int run(const std::string& args, const std::string& before = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + before + "'" VX_PROGRAM_PATH "' " + args +
                                " > console.txt 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    console_ = text("console.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string text(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

  fs::path dir_;
  std::string console_;
};

}  // namespace

TEST_F(FourierProgram, CommandLineErrorsEndWithStatusOne) {
  EXPECT_EQ(run("a b c"), 1);
  EXPECT_EQ(console_.rfind(" => Message Error: Wrong arguments in command line\n", 0), 0u) << console_;
  EXPECT_NE(console_.find("       Fourier Program finished in Error\n"), std::string::npos);

  EXPECT_EQ(run("missing"), 1);
  EXPECT_EQ(console_.rfind(" => Message Error: Input Control File does not exist\n", 0), 0u) << console_;
  EXPECT_FALSE(exists("missing.fout"));

  // No argument: the prompts; a blank answer ends the run at once.
  EXPECT_EQ(run(""), 1);
  EXPECT_NE(console_.find(" Input Data File (.inp): "), std::string::npos) << console_;
  EXPECT_EQ(console_.find("Output Data File"), std::string::npos) << console_;
}

TEST_F(FourierProgram, RunWritesTheMapAndItsExports) {
  std::ofstream(dir_ / "run.inp") << "titl test\ncell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nend\n";
  std::ofstream(dir_ / "run.fou") << "1 0 0 10 10 0\n";
  EXPECT_EQ(run("run"), 0);
  EXPECT_EQ(console_, "");
  ASSERT_TRUE(exists("run.fout"));
  const std::string listing = text("run.fout");
  EXPECT_NE(listing.find("       Fourier Program finished OK\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Cpu Time: "), std::string::npos);
  for (const char* name : {"run.vts", "run.pdb", "run.pgrid"}) EXPECT_TRUE(exists(name)) << name;
  // Neither scan nor file bin: no peaks file and no map file.
  EXPECT_FALSE(exists("run.pks"));
  EXPECT_FALSE(exists("run.bin"));

  // A failed rerun keeps the exports of the good run.
  const std::string vts = text("run.vts");
  std::ofstream(dir_ / "run.fou") << "1 0 0\n2 0 0\n3 0 0\n4 0 0\n";
  EXPECT_EQ(run("run"), 1);
  EXPECT_NE(text("run.fout").find(" => Message Error: In the Reflections File run.fou, line 1: 3 numbers, a reflection needs 5\n"),
            std::string::npos);
  EXPECT_EQ(console_, " => Message Error: In the Reflections File run.fou, line 1: 3 numbers, a reflection needs 5\n");
  EXPECT_EQ(text("run.vts"), vts);

  // A faulty instruction ends the run in its step, the message in the listing and on the screen.
  std::ofstream(dir_ / "bad.inp") << "cell 5 5 5 90 90\n";
  EXPECT_EQ(run("bad listing"), 1);
  const std::string bad = text("listing.fout");
  const std::string line = " => Message Error: Cell Parameters in Input File bad.inp, line 1: 5 numbers, a cell needs 6\n";
  EXPECT_NE(bad.find("\n" + line), std::string::npos) << bad;
  EXPECT_EQ(console_, line);
  EXPECT_EQ(bad.find("Not available"), std::string::npos);
}

// A cell of the longest edges a cell may have puts the atoms beyond the decimals of PDB's columns: each number
// gives up decimals in its columns. An export that fails ends the run with its message, and the exports after it
// (the structure goes first) are not written.
TEST_F(FourierProgram, ALongCellsStructureKeepsItsColumnsAndAFailedExportEndsTheRun) {
  std::ofstream(dir_ / "big.inp") << "titl big\ncell 100000 5000 12000 90 90 120\nspgr P -1\natom Fe1 0.9 0.1 0.95\n"
                                     "atom Fe2 0.01 0.99 0.5\nfour fobs\nfile fou\ngrid 8 8 8\nend\n";
  std::ofstream(dir_ / "big.fou") << "1 0 0 10 10 0\n";
  ASSERT_EQ(run("big"), 0) << console_;
  const std::string pdb = text("big.pdb");
  EXPECT_EQ(pdb.find('*'), std::string::npos) << pdb;
  EXPECT_NE(pdb.find("\nCRYST1100000.00 5000.00012000.000  90.00  90.00 120.00       P -1   2\n"), std::string::npos)
      << pdb;
  EXPECT_NE(pdb.find("\nATOM      1   Fe              89749.96 433.01411400.00  1.00  0.00          Fe\n"),
            std::string::npos)
      << pdb;
  EXPECT_NE(pdb.find("\nATOM      3   Fe              -1474.984286.8256000.000  1.00  0.00          Fe\n"),
            std::string::npos)
      << pdb;

  for (const char* name : {"big.pdb", "big.vts", "big.pgrid"}) fs::remove(dir_ / name);
  fs::create_directories(dir_ / "big.pdb" / "taken");
  EXPECT_EQ(run("big"), 1);
  const std::string line = " => Message Error: Error writing the file: big.pdb\n";
  EXPECT_EQ(console_, line);
  const std::string listing = text("big.fout");
  EXPECT_NE(listing.find("\n" + line), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Fourier Program finished in Error\n"), std::string::npos);
  for (const char* name : {"big.vts", "big.pgrid", "big.pdb.part"}) EXPECT_FALSE(exists(name)) << name;
}

TEST_F(FourierProgram, BannerAndClosingLinesKeepTheirLayout) {
  std::ofstream(dir_ / "run.inp") << "end\n";
  run("run");
  std::istringstream in(text("run.fout"));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 6u);
  const std::string stars = " !" + std::string(75, '*') + "!";
  EXPECT_EQ(lines[0], stars);
  EXPECT_EQ(lines[1], " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!");
  EXPECT_EQ(lines[2], " !****" + std::string(51, ' ') + "Release:  04.06 ****!");
  ASSERT_EQ(lines[3].size(), 78u);
  EXPECT_EQ(lines[3].substr(0, 14), " !****  Date: ");
  EXPECT_EQ(lines[3].substr(57, 6), "Time: ");
  EXPECT_EQ(lines[3].substr(71), "  ****!");
  EXPECT_EQ(lines[4], stars);
  EXPECT_EQ(lines[5], " ");
  ASSERT_GE(lines.size(), 11u);
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 1], stars);
  EXPECT_EQ(lines[n - 2], " !****" + std::string(67, ' ') + "****!");
  EXPECT_EQ(lines[n - 4], " !****" + std::string(67, ' ') + "****!");  // the short title, blank here
  EXPECT_EQ(lines[n - 5], stars);
  EXPECT_EQ(lines[n - 7], "       Fourier Program finished in Error");
  EXPECT_EQ(lines[n - 9].substr(0, 17), "       Cpu Time: ");
  EXPECT_EQ(lines[n - 9].size(), 30u);

  // A run of more than a day's CPU time widens its field.
  Fourier_Program::Fourier_Run r;
  r.cpu_end = 123456.75f;
  const std::string end = (dir_ / "end.txt").string();
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, end, {"replace", "write", "rewind", "formatted"}).ok());
  Fourier_Program::write_fourier_end(r, unit);
  vx::rt::close(unit);
  EXPECT_NE(text("end.txt").find("\n       Cpu Time: 123456.75 secs\n"), std::string::npos) << text("end.txt");
}

namespace {

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/fourier/";

std::string masked(const std::string& listing) {
  std::istringstream in(listing);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.find("Date: ") != std::string::npos) line = " !****  Date and time";
    if (line.rfind("       Cpu Time: ", 0) == 0) line = "       Cpu Time";
    out += line + "\n";
  }
  return out;
}

int int_at(const std::string& b, size_t at) {
  int v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
float float_at(const std::string& b, size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

// The point atom of P 1 with scan and file bin: the listing (golden, times masked), the peaks file and the bytes
// of the binary map.
TEST_F(FourierProgram, ListingPeaksFileAndBinaryMap) {
  fs::copy_file(Data + "p1_point.fou", dir_ / "p1.fou");
  // The listing of every section but the structure factors: the atom, the peak, the cell's atoms, the distances.
  std::ofstream(dir_ / "p1a.inp") << "titl P1 point atom\ncell 5 5 5 90 90 90\nspgr P 1\natom O1 0.25 0.125 0.375\n"
                                     "four fobs\nfile fou p1.fou\nfile bin\nscan 1\nlist dist 1.0 2.5 2.0\nlist atom\nend\n";
  ASSERT_EQ(run("p1a"), 0) << console_;
  const std::string golden = text_of(Data + "p1_point.fout");
  EXPECT_EQ(masked(text("p1a.fout")), golden.substr(golden.find('\n') + 1));  // after the fixture's banner

  std::ofstream(dir_ / "p1.inp") << "titl P1 point atom\ncell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou p1.fou\n"
                                    "file bin\nscan 1\nend\n";
  ASSERT_EQ(run("p1"), 0) << console_;
  EXPECT_EQ(text("p1.pks"),
            "       Number of Peaks =     1\n \n       Peak    x/a       y/b       z/c      Occ      Density\n \n"
            "       Pk_1    0.2500    0.1250    0.3750    1.0000    2.7360\n");

  const std::string b = text("p1.bin");
  EXPECT_FALSE(exists("p1.bin.part"));
  EXPECT_EQ(b.substr(0, 80), "p1 point atom" + std::string(67, ' '));
  EXPECT_EQ(b.substr(80, 5), "04.06");
  EXPECT_FLOAT_EQ(float_at(b, 85), 5.0f);           // a, first of the 297 bytes of the cell
  EXPECT_FLOAT_EQ(float_at(b, 85 + 288), 125.0f);   // the volume
  EXPECT_EQ(int_at(b, 382), 1);                     // the group's number
  EXPECT_EQ(b.substr(386, 20), "P 1" + std::string(17, ' '));
  // From the end: the peak as an atom (count, then 599 bytes), the 32^3 densities, the 64 bytes before them.
  const size_t n = 32 * 32 * 32, peaks = 4 + 599;
  ASSERT_GT(b.size(), peaks + 4 * n + 64 + 4);
  const size_t densities = b.size() - peaks - 4 * n, before = densities - 64;
  EXPECT_EQ(int_at(b, before - 4), 1);  // the peaks found
  EXPECT_EQ(int_at(b, before), 32);
  EXPECT_EQ(int_at(b, before + 8), 32);
  EXPECT_FLOAT_EQ(float_at(b, before + 16), 2.736f);  // rho_max after rho_min
  EXPECT_FLOAT_EQ(float_at(b, before + 24), 1.0f);    // x to
  EXPECT_FLOAT_EQ(float_at(b, before + 44), 1.0f / 32.0f);
  EXPECT_NEAR(float_at(b, densities + 4 * (8 + 32 * (4 + 32 * 12))), 2.736f, 1e-4f);
  const size_t atom = densities + 4 * n;
  EXPECT_EQ(int_at(b, atom), 1);
  EXPECT_EQ(b.substr(atom + 4, 22), "Pk_1" + std::string(16, ' ') + "**");

  // A map file that does not take all its bytes never replaces the good one.
  fs::create_symlink("/dev/full", dir_ / "p1.bin.part");
  EXPECT_EQ(run("p1"), 1);
  EXPECT_NE(text("p1.fout").find(" => Message Error: Writing the Binary File: p1.bin\n"), std::string::npos);
  EXPECT_EQ(text("p1.bin"), b);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "p1.bin.part")));

  // A map file that cannot be made: the message in the listing, status 1.
  std::ofstream(dir_ / "nobin.inp") << "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou p1.fou\n"
                                       "file bin nofolder/x.bin\nend\n";
  EXPECT_EQ(run("nobin"), 1);
  EXPECT_NE(text("nobin.fout").find(" => Message Error: Opening the Binary File: nofolder/x.bin\n"), std::string::npos);
}

TEST_F(FourierProgram, PeakOnASpecialPositionAndThePeakTable) {
  // A point atom at the centre of symmetry of P -1: the peak's site factor is 1/2.
  std::ofstream fou(dir_ / "c.fou");
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l)
        if (l > 0 || k > 0 || (k == 0 && h > 0)) fou << h << " " << k << " " << l << " 1 1 0\n";
  fou.close();
  std::ofstream(dir_ / "c.inp") << "cell 5 5 5 90 90 90\nspgr P -1\nfour fobs\nfile fou c.fou\nscan 3\nend\n";
  ASSERT_EQ(run("c"), 0) << console_;
  const std::string pks = text("c.pks");
  EXPECT_NE(pks.find("\n       Pk_1    0.0000    0.0000    0.0000    0.5000"), std::string::npos) << pks;

  // The origin of a Patterson map passes 9999.9999: its density stands apart from the occupancy, every field
  // read back.
  std::ofstream strong(dir_ / "p.fou");
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = 0; l <= 4; ++l)
        if (l > 0 || k > 0 || (k == 0 && h > 0)) strong << h << " " << k << " " << l << " 100 100 0\n";
  strong.close();
  std::ofstream(dir_ / "p.inp") << "cell 5 5 5 90 90 90\nspgr P 1\nfour patt fosq\nfile fou p.fou\nscan 1\nend\n";
  ASSERT_EQ(run("p"), 0) << console_;
  const std::string origin = text("p.pks");
  const size_t at = origin.find("       Pk_1    0.0000    0.0000    0.0000    0.5000 ");
  ASSERT_NE(at, std::string::npos) << origin;
  std::istringstream fields(origin.substr(at, origin.find('\n', at) - at));
  std::vector<std::string> row;
  for (std::string f; fields >> f;) row.push_back(f);
  ASSERT_EQ(row.size(), 6u) << origin;
  EXPECT_GT(std::atof(row[5].c_str()), 9999.9999);

  // Densities that fit keep their columns; wider ones, high or deep, widen their field after one blank.
  Fourier_Program::Fourier_Run r;
  r.n_peaks = 12;
  r.PEAKS.allocate(5, 12);
  r.PEAKS(5, 1) = 123456.7f;
  r.PEAKS(4, 2) = 0.5f;
  r.PEAKS(5, 2) = 12345.5f;
  r.PEAKS(5, 3) = -1234.5f;
  r.PEAKS(5, 4) = 9999.5f;
  r.PEAKS(5, 5) = -999.5f;
  r.PEAKS(4, 12) = 0.5f;
  const std::string table = (dir_ / "table.txt").string();
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, table, {"replace", "write", "rewind", "formatted"}).ok());
  Fourier_Program::write_peak_list(r, unit);
  vx::rt::close(unit);
  std::istringstream in(text("table.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "       Number of Peaks =    12");
  EXPECT_EQ(lines[4], "       Pk_1    0.0000    0.0000    0.0000    0.0000 123456.7031");
  EXPECT_EQ(lines[5], "       Pk_2    0.0000    0.0000    0.0000    0.5000 12345.5000");
  EXPECT_EQ(lines[6], "       Pk_3    0.0000    0.0000    0.0000    0.0000 -1234.5000");
  EXPECT_EQ(lines[7], "       Pk_4    0.0000    0.0000    0.0000    0.0000 9999.5000");
  EXPECT_EQ(lines[8], "       Pk_5    0.0000    0.0000    0.0000    0.0000 -999.5000");
  EXPECT_EQ(lines[15], "      Pk_12    0.0000    0.0000    0.0000    0.5000    0.0000");

  // A large grid holds more maxima than five columns count: the count widens.
  r.n_peaks = 100000;
  r.PEAKS.deallocate();
  r.PEAKS.allocate(5, r.n_peaks);
  const int many = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(many, table, {"replace", "write", "rewind", "formatted"}).ok());
  Fourier_Program::write_peak_list(r, many);
  vx::rt::close(many);
  const std::string all = text("table.txt");
  EXPECT_EQ(all.rfind("       Number of Peaks = 100000\n", 0), 0u) << all.substr(0, 40);
  EXPECT_NE(all.find("\n  Pk_100000    0.0000    0.0000    0.0000    0.0000    0.0000\n"), std::string::npos);
}

// One reflection with k = 65536 asks for a grid of 2^28 points: refused in one line of the listing and of the
// screen before anything is allocated; no export, peaks or map file is made, and those of a good run stay as they
// were.
TEST_F(FourierProgram, AGridBeyondTheBoundMakesNoFile) {
  std::ofstream(dir_ / "run.inp") << "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nfile bin\nscan 5\nend\n";
  std::ofstream(dir_ / "run.fou") << "1 0 0 10 10 0\n";
  ASSERT_EQ(run("run"), 0) << console_;
  const std::string vts = text("run.vts"), pks = text("run.pks"), bin = text("run.bin");
  std::ofstream(dir_ / "run.fou") << "1 65536 0 10 10 0\n";
  EXPECT_EQ(run("run"), 1);
  const std::string listing = text("run.fout");
  const std::string line = " => Message Error: Grid 32 x 262144 x 32 of 268435456 points: a map has at most "
                           "134217728 (check the cell and the indices)\n";
  EXPECT_EQ(console_, line);
  EXPECT_NE(listing.find("\n" + line), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Message Error"), listing.rfind("Message Error")) << listing;
  EXPECT_NE(listing.find("       Fourier Program finished in Error\n"), std::string::npos);
  EXPECT_EQ(text("run.vts"), vts);
  EXPECT_EQ(text("run.pks"), pks);
  EXPECT_EQ(text("run.bin"), bin);

  fs::remove(dir_ / "run.vts");
  fs::remove(dir_ / "run.pgrid");
  fs::remove(dir_ / "run.pdb");
  EXPECT_EQ(run("run"), 1);
  for (const char* name : {"run.vts", "run.pgrid", "run.pdb"}) EXPECT_FALSE(exists(name)) << name;
}

// A scan for more peaks than the grid can hold lists every peak of the map, as a scan for exactly that
// many does: the list is cut to what the grid can hold, not allocated for the count asked.
TEST_F(FourierProgram, AScanBeyondTheGridListsEveryPeak) {
  fs::copy_file(Data + "p41.fou", dir_ / "p41.fou");
  const std::string head = "titl P41\ncell 3.6 3.6 3.6 90 90 90\nspgr P 41\nfour fobs\nfile fou p41.fou\n";
  std::ofstream(dir_ / "all.inp") << head << "scan 2000000000\nend\n";
  ASSERT_EQ(run("all"), 0) << console_;
  const std::string all = text("all.pks");
  const int found = std::atoi(all.substr(25, 5).c_str());
  EXPECT_GT(found, 10) << all;
  std::ofstream(dir_ / "some.inp") << head << "scan " << found << "\nend\n";
  ASSERT_EQ(run("some"), 0) << console_;
  EXPECT_EQ(text("some.pks"), all);
}

// One atom in P 1 and every reflection to 8 in each index: the map's ripples give over a thousand peaks, and a scan
// for all of them with the distances and angles asked for lists the highest 1000 and stops the distances and angles
// at their line limit, each cut said in the listing; the listing stays some tens of megabytes. (Uncut, this job
// writes gigabytes; the file-size limit of the run ends such a listing early.)
TEST_F(FourierProgram, TheDistancesOfADenseScanAreCutWithALine) {
  {
    std::ofstream fou(dir_ / "one.fou");
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l)
          if (h != 0 || k != 0 || l != 0) fou << h << " " << k << " " << l << " 10.0 10.0 0.0\n";
  }
  std::ofstream(dir_ / "one.inp") << "titl one atom\ncell 5 5 5 90 90 90\nspgr P 1\natom C1 0 0 0\nfour fobs\n"
                                     "file fou\nscan 1000000\nlist dist 1.0 2.5 2.0\nend\n";
  ASSERT_EQ(run("one", "ulimit -f 262144; "), 0) << console_;
  EXPECT_EQ(console_, "");
  EXPECT_LT(fs::file_size(dir_ / "one.fout"), 48u << 20);
  const std::string listing = text("one.fout");
  const int found = std::atoi(text("one.pks").substr(25, 5).c_str());
  ASSERT_GT(found, 1000);
  EXPECT_NE(listing.find("\n   Only the first 1000 of the " + std::to_string(found) +
                         " peaks are taken into the distances and angles\n"),
            std::string::npos);
  EXPECT_NE(listing.find("\n\n => Distances and angles cut at the limit of 500000 lines, around atom Pk_"),
            std::string::npos);
  EXPECT_NE(listing.find("\n WARNING: Further distance calculations suppressed! \n"), std::string::npos);
  EXPECT_NE(listing.find("       Fourier Program finished OK\n"), std::string::npos);
}

// The peaks file and the listing are put under their names only when whole: written to a full device, each keeps
// the file of the earlier run and the run ends in error, saying which file.
TEST_F(FourierProgram, AFailedWriteKeepsThePeaksFileAndTheListingOfTheEarlierRun) {
  std::ofstream(dir_ / "run.inp") << "cell 5 5 5 90 90 90\nspgr P 1\natom C1 0 0 0\nfour fobs\nfile fou\nscan 3\nend\n";
  std::ofstream(dir_ / "run.fou") << "1 0 0 10 10 0\n0 1 0 10 10 0\n0 0 1 10 10 0\n";
  ASSERT_EQ(run("run"), 0) << console_;
  const std::string pks = text("run.pks"), listing = text("run.fout");
  ASSERT_NE(pks.find("Pk_1"), std::string::npos) << pks;

  fs::create_symlink("/dev/full", dir_ / "run.pks.part");
  EXPECT_EQ(run("run"), 1);
  EXPECT_EQ(text("run.pks"), pks);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "run.pks.part")));
  EXPECT_NE(text("run.fout").find(" => Message Error: Writing the Peaks Information File: run.pks\n"),
            std::string::npos);

  ASSERT_EQ(run("run"), 0) << console_;
  const std::string good = text("run.fout");
  fs::create_symlink("/dev/full", dir_ / "run.fout.part");
  EXPECT_EQ(run("run"), 1);
  EXPECT_EQ(text("run.fout"), good);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "run.fout.part")));
  EXPECT_NE(console_.find(" => Message Error: Writing the Output File: run.fout\n"), std::string::npos) << console_;
}

// Reflections that give no map, or a map beyond single precision, end the run in one line that names the file and
// what is wrong, on the screen and in the listing; no map file or export is made. A last line without its end of
// line is read when it is whole.
TEST_F(FourierProgram, ReflectionsThatGiveNoFiniteMapEndTheRunInOneLine) {
  const std::string head = "titl test\ncell 5 5 5 90 90 90\nspgr P 1\nfile fou\nfile bin\n";
  struct Case {
    const char* what;
    std::string instructions, reflections, message;
  };
  const std::string fobs = head + "four fobs\n";
  const std::vector<Case> cases = {
      {"an Fo beyond a float", fobs + "end\n", "1 0 0 10 10 0\n2 0 0 1e308 5 0\n",
       "In the Reflections File run.fou, line 2: 1e308 is not a finite number"},
      {"a NaN Fo", fobs + "end\n", "# h k l fo fc phase\n1 0 0 10 10 0\n2 0 0 NaN 5 0\n",
       "In the Reflections File run.fou, line 3: NaN is not a finite number"},
      {"an infinite phase", fobs + "end\n", "1 0 0 10 10 -inf\n",
       "In the Reflections File run.fou, line 1: -inf is not a finite number"},
      {"a scale beyond a float", fobs + "f000 0 3.5e38\nend\n", "1 0 0 10 10 0\n",
       "F000 Parameters in Input File run.inp, line 7: 3.5e38 is not a finite number"},
      {"a Patterson past single precision", head + "four patt fosq\nend\n", "1 0 0 3e38 10 0\n",
       "The map from run.fou is not finite: its values pass the range of single precision (check the F's, F000 and "
       "the scale)"},
      {"an empty file", fobs + "end\n", "", "The Reflections File run.fou holds no reflection"},
      {"a header alone", fobs + "end\n", "   h   k   l      Fo      Fc   Phase\n ----------\n\n",
       "The Reflections File run.fou holds no reflection"},
      {"the end line first", fobs + "end\n", "0 0 0 0 0 0\n1 0 0 10 10 0\n",
       "The Reflections File run.fou holds no reflection"},
      {"a file cut inside its last line", fobs + "end\n", "1 0 0 10 10 0\n2 0 0 12 1",
       "The Reflections File run.fou ends in the middle of line 2"},
      {"a file cut after its indices", fobs + "end\n", "1 0 0 10 10 0\n2 0 0 12 11 0\n3 0",
       "The Reflections File run.fou ends in the middle of line 3"},
      {"a whole last line without its end", fobs + "end\n", "1 0 0 10 10 0\n2 0 0 12 11 45", ""},
      {"numbers past the layout's columns", fobs + "end\n", "1 0 0 10 10 0 1e39 nan\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"run.fout", "run.bin", "run.vts", "run.pdb", "run.pgrid"}) fs::remove(dir_ / name);
    std::ofstream(dir_ / "run.inp") << c.instructions;
    std::ofstream(dir_ / "run.fou") << c.reflections;
    const int status = run("run");
    const std::string listing = text("run.fout");
    if (c.message.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(console_, "");
      EXPECT_NE(listing.find("       Fourier Program finished OK\n"), std::string::npos);
      EXPECT_TRUE(exists("run.bin"));
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console_, " => Message Error: " + c.message + "\n");
    EXPECT_NE(listing.find("\n => Message Error: " + c.message + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("       Fourier Program finished in Error\n"), std::string::npos);
    EXPECT_EQ(listing.find("Density Max"), std::string::npos) << "no statistics of a refused map";
    for (const char* name : {"run.bin", "run.vts", "run.pdb", "run.pgrid"}) EXPECT_FALSE(exists(name)) << name;
  }
}

// A run the instructions or the data leave without a map worth the name ends in one line before any map file is
// written: a range of the refl directive that keeps no reflection (a flat map of F000 alone), a scan of no peaks
// (refused only after the .vts, .pdb and .pgrid files were made). A map whose values pass a thousandth of the largest
// real is searched for its peaks as any other (its scaling overflowed a conversion to integer): a plane wave has none.
TEST_F(FourierProgram, ARunWithoutAMapWorthTheNameWritesNoMapFile) {
  const std::string head = "titl test\ncell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nfile bin\n";
  const std::string data = "1 0 0 10 10 0\n0 1 0 8 8 0\n0 0 2 5 5 0\n";
  struct Case {
    const char* what;
    std::string instructions, reflections, message;
  };
  const std::vector<Case> cases = {
      {"a range above the data", head + "refl sran 0.6 0.9\nend\n", data,
       "No reflection of the Reflections File run.fou lies within the limits of the refl directive: sin(theta)/lambda "
       "from 0.6 to 0.2"},
      {"a lower limit above the data", head + "refl smin 0.5\nend\n", data,
       "No reflection of the Reflections File run.fou lies within the limits of the refl directive: sin(theta)/lambda "
       "from 0.5 to 0.2"},
      {"scan 0", head + "scan 0\nend\n", data,
       "The number of peaks in Input File run.inp, line 7: 0 is not a count of peaks (at least 1)"},
      {"scan -5", head + "scan -5\nend\n", data,
       "The number of peaks in Input File run.inp, line 7: -5 is not a count of peaks (at least 1)"},
      {"a value beyond a thousandth of the largest real", head + "scan 3\nend\n", "1 0 0 5e37 1 0\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"run.fout", "run.bin", "run.vts", "run.pdb", "run.pgrid", "run.pks"}) fs::remove(dir_ / name);
    std::ofstream(dir_ / "run.inp") << c.instructions;
    std::ofstream(dir_ / "run.fou") << c.reflections;
    const int status = run("run");
    const std::string listing = text("run.fout");
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << console_;
      EXPECT_NE(listing.find("       Fourier Program finished OK\n"), std::string::npos) << listing;
      for (const char* name : {"run.bin", "run.vts", "run.pdb", "run.pgrid"}) EXPECT_TRUE(exists(name)) << name;
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console_.rfind(" => Message Error: " + c.message, 0), 0u) << console_;
    EXPECT_EQ(console_.find('\n'), console_.size() - 1) << "one line: " << console_;
    for (const char* name : {"run.bin", "run.vts", "run.pdb", "run.pgrid", "run.pks"}) EXPECT_FALSE(exists(name)) << name;
  }
}

// A valid value too wide for its field of the listing widens the field: no field is written as asterisks.
TEST_F(FourierProgram, ListingFieldsWidenForValuesTheyDoNotHold) {
  std::ofstream(dir_ / "wide.inp") << "titl test\ncell 5 5 5 90 90 90\nspgr P 1\nf000 0 1e9\nfour fobs\nfile fou\nend\n";
  std::ofstream(dir_ / "wide.fou") << "1 0 0 10 10 0\n2 0 0 20 20 0\n";
  ASSERT_EQ(run("wide"), 0) << console_;
  const std::string listing = text("wide.fout");
  EXPECT_NE(listing.find("       F000 =      0.000             Scale = 1000000000.000\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Density Max: 480000000.000    Density Min: -326855904.000\n"), std::string::npos)
      << listing;
}
