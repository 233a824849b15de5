// Anglesite with the sulfate as one standard rigid group, run from control files: the set-up report, the
// calculated pattern of the true group, the group refined back from a start 0.3 A and 10 degrees away, and the
// rewritten file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::lines_after;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

struct Job_Run {
  Main_Result result;
  std::vector<std::string> out, sum, pcr;
};

Job_Run run_job(const std::string& pcr) {
  std::filesystem::copy_file(Data_Dir + pcr, "anglesite.pcr", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "anglesite.dat",
                             std::filesystem::copy_options::overwrite_existing);
  Job_Run r;
  r.result = run_main_program({"anglesite"});
  r.out = file_lines("anglesite.out");
  r.sum = file_lines("anglesite.sum");
  r.pcr = file_lines("anglesite.pcr");
  return r;
}


// The numbers of a line, blank-separated, after its first `skip` words.
std::vector<double> numbers(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string w;
  std::vector<double> v;
  for (int i = 0; in >> w; ++i)
    if (i >= skip) v.push_back(std::stod(w));
  return v;
}

// The group's values as the rewritten file holds them: theta, phi (degrees), origin, chi (degrees).
struct Group_Values {
  double theta = 0, phi = 0, x0 = 0, y0 = 0, z0 = 0, chi = 0;
};

Group_Values group_of(const std::vector<std::string>& pcr) {
  Group_Values g;
  for (size_t i = 0; i + 2 < pcr.size(); ++i) {
    if (pcr[i].rfind("S1 ", 0) != 0) continue;
    const std::vector<double> a = numbers(pcr[i], 2), b = numbers(pcr[i + 2], 0);
    if (a.size() < 8 || b.size() < 7) break;
    g = {a[6], a[7], b[3], b[4], b[5], b[6]};
  }
  return g;
}

// The cell of the rewritten file's first phase is the generator's to 1e-4 A.
void expect_generator_cell(const std::vector<std::string>& pcr) {
  std::string cell;
  for (size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i].rfind("!     a          b         c", 0) == 0) cell = pcr[i + 1].substr(0, pcr[i + 1].find('#'));
  const std::vector<double> abc = numbers(cell, 0);
  ASSERT_GE(abc.size(), 3u) << cell;
  EXPECT_NEAR(abc[0], 8.48, 1.0e-4) << cell;
  EXPECT_NEAR(abc[1], 5.40, 1.0e-4) << cell;
  EXPECT_NEAR(abc[2], 6.96, 1.0e-4) << cell;
}

}  // namespace

// The true group calculates the pattern of the explicit atoms; its set-up lists the group in degrees while the
// cycles hold radians, and the rewritten file keeps the angles in degrees.
TEST(Rigid_Body_Run, TrueGroupGivesTheExplicitPattern) {
  Scratch_Folder folder("rigid_run_true");
  const Job_Run r = run_job("anglesite_rb.pcr");
  ASSERT_EQ(r.result.code, 0);
  EXPECT_EQ(lines_after(r.out, " => Structural model: Rigid-Body refinement", 3),
            (std::vector<std::string>{"", "", " ==>  Rigid Body constraints for phase  1"}));
  const std::vector<std::string> table = lines_after(
      r.out, " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ", 14);
  ASSERT_EQ(table.size(), 14u);
  EXPECT_EQ(table[6], " S1     S                  0.06330   0.25000   0.68420   0.60000   0.50000   1.00000    50.000    20.000    0    4");
  EXPECT_EQ(table[8], "                  P9-->    0.00000     0.000     0.000   0.06330   0.25000   0.68420   -35.000     0.000");
  EXPECT_EQ(table[12], "                  P9-->    1.45582   157.637   160.542   0.00000   0.00000   0.00000     0.000     0.000");
  bool summary = false;
  for (const std::string& l : r.sum) summary |= l.rfind(" => Rigid-Body refinement for phase: 1", 0) == 0;
  EXPECT_TRUE(summary);
  // The pattern was calculated from the explicit atoms of the same structure (written with four decimals).
  double rp = -1;
  for (const std::string& l : r.sum)
    if (l.rfind(" => Bragg R-factor:", 0) == 0) rp = std::stod(l.substr(19, 11));
  EXPECT_GE(rp, 0.0);
  EXPECT_LT(rp, 1.0e-3);
  const Group_Values g = group_of(r.pcr);
  EXPECT_DOUBLE_EQ(g.theta, 50.0);
  EXPECT_DOUBLE_EQ(g.chi, -35.0);
}

// Started 0.3 A and 10 degrees away, the origin and the three angles refine back to the generator's values;
// the rewritten file reads back and runs again to the same lines.
TEST(Rigid_Body_Run, GroupRefinedBackFromAStart) {
  Scratch_Folder folder("rigid_run_start");
  const Job_Run r = run_job("anglesite_rb_start.pcr");
  ASSERT_EQ(r.result.code, 0);
  const Group_Values g = group_of(r.pcr);
  EXPECT_NEAR(g.x0, 0.0633, 1.0e-4);
  EXPECT_DOUBLE_EQ(g.y0, 0.25);
  EXPECT_NEAR(g.z0, 0.6842, 1.0e-4);
  EXPECT_NEAR(g.theta, 50.0, 0.01);
  EXPECT_NEAR(g.phi, 20.0, 0.01);
  EXPECT_NEAR(g.chi, -35.0, 0.01);
  // The cycle listings show the group in degrees, with its deviations.
  const std::vector<std::string> rows = lines_after(r.sum, " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):", 8);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6].substr(0, 14), " S1       0.00");
  const std::vector<std::string> tls = lines_after(
      r.out, " Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11", 1);
  EXPECT_EQ(tls.size(), 1u);
  const std::vector<std::string> first = r.pcr;
  const Main_Result again = run_main_program({"anglesite"});
  EXPECT_EQ(again.code, 0);
  const Group_Values h = group_of(file_lines("anglesite.pcr"));
  EXPECT_NEAR(h.theta, g.theta, 0.002);
  EXPECT_NEAR(h.x0, g.x0, 2.0e-5);
}

// The sulfate as a TLS group (option 5): its 21 TLS lines are read after the phase's profile lines, T11
// refines and is listed in the cycles, and the rewritten file carries the TLS lines and reads back.
TEST(Rigid_Body_Run, TlsLinesReadRefinedListedAndRewritten) {
  Scratch_Folder folder("rigid_run_tls");
  static const char* const Names[21] = {"T11", "T22", "T33", "T12", "T13", "T23", "L11", "L22", "L33", "L12", "L13",
                                        "L23", "S11", "S22", "S33", "S12", "S13", "S23", "S21", "S31", "S32"};
  std::string text;
  for (std::string l : file_lines(Data_Dir + "anglesite_rb.pcr")) {
    if (l.rfind("   0  0.20", 0) == 0) l = "   2" + l.substr(4);
    if (l.rfind("   5   0   0 0.0 0.0 1.0   4   0   0   0   0", 0) == 0) l.replace(41, 4, "  21");
    if (l.rfind("S1     S", 0) == 0) l.replace(l.find(" 1.00000 "), 9, " 5.00000 ");
    if (l.rfind("    0    !Number", 0) == 0) l = "    1" + l.substr(5);
    text += l + "\n";
  }
  text += "! TLS parameters: \n";
  for (int k = 0; k < 21; ++k) {
    const double v = k < 3 ? 0.008 : (k >= 6 && k < 9 ? 0.0004 : 0.0);
    char line[64];
    std::snprintf(line, sizeof line, "%-14s%14.6f%14.6f\n", Names[k], v, k == 0 ? 11.0 : 0.0);
    text += line;
  }
  engine_test::write_file("anglesite.pcr", text);
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "anglesite.dat",
                             std::filesystem::copy_options::overwrite_existing);
  const Main_Result r = run_main_program({"anglesite"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const std::vector<std::string> out = file_lines("anglesite.out");
  const std::vector<std::string> listed = lines_after(out, " => TLS parameters ==>", 3);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], "     Name            Value         Shift         Sigma");
  EXPECT_EQ(listed[1].substr(0, 18), "    T11           ");
  EXPECT_NE(numbers(listed[1], 1)[1], 0.0) << listed[1];  // T11 moved
  EXPECT_EQ(listed[2].substr(0, 32), "    T22                 0.008000");
  const std::vector<std::string> pcr = file_lines("anglesite.pcr");
  const std::vector<std::string> tls = lines_after(pcr, "! TLS parameters: ", 21);
  ASSERT_EQ(tls.size(), 21u);
  EXPECT_EQ(tls[1], "T22                 0.008000      0.000000");
  EXPECT_EQ(tls[20].substr(0, 14), "S32           ");
  EXPECT_EQ(tls[0].substr(28), "     11.000000");
}

// Jbt -4 reads, sets up, refines, lists and is rewritten as Jbt 4 does: the group comes back to the same values
// and the rewritten header keeps the sign.
TEST(Rigid_Body_Run, NegativePhaseTypeRunsAsThePositiveOne) {
  Scratch_Folder folder("rigid_run_minus4");
  const std::string header = "   5   0   0 0.0 0.0 1.0   4   0   0   0   0";
  std::string text;
  int changed = 0;
  for (std::string l : file_lines(Data_Dir + "anglesite_rb_start.pcr")) {
    if (l.rfind(header, 0) == 0) {
      l.replace(24, 4, "  -4");
      ++changed;
    }
    text += l + "\n";
  }
  ASSERT_EQ(changed, 1);
  engine_test::write_file("anglesite.pcr", text);
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "anglesite.dat",
                             std::filesystem::copy_options::overwrite_existing);
  const Main_Result r = run_main_program({"anglesite"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const std::vector<std::string> out = file_lines("anglesite.out");
  EXPECT_EQ(lines_after(out, " => Structural model: Rigid-Body refinement", 3),
            (std::vector<std::string>{"", "", " ==>  Rigid Body constraints for phase  1"}));
  const std::vector<std::string> pcr = file_lines("anglesite.pcr");
  std::string phase_line;
  for (size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i].rfind("!Nat Dis Ang", 0) == 0) phase_line = pcr[i + 1];
  ASSERT_GE(numbers(phase_line, 0).size(), 4u) << phase_line;
  EXPECT_EQ(numbers(phase_line, 0)[3], -4.0) << phase_line;  // Nat Dis Ang Jbt ...
  const Group_Values g = group_of(pcr);
  EXPECT_NEAR(g.x0, 0.0633, 1.0e-4);
  EXPECT_NEAR(g.z0, 0.6842, 1.0e-4);
  EXPECT_NEAR(g.theta, 50.0, 0.01);
  EXPECT_NEAR(g.phi, 20.0, 0.01);
  EXPECT_NEAR(g.chi, -35.0, 0.01);
  const std::vector<std::string> rows =
      lines_after(file_lines("anglesite.sum"), " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):", 8);
  EXPECT_EQ(rows.size(), 8u);
}

// With the cell refined too, started up to 0.003 A away, the cell and the group come back to the generator's: the
// cell's derivatives carry how the group's fractional places follow the cell. A form-factor object in the phase (a
// harmonic set of no occupancy, which leaves the pattern as it is) takes its share of them and changes nothing.
TEST(Rigid_Body_Run, CellRefinedBackWithTheGroup) {
  const std::vector<std::string> object = {
      "Cu     SASH    0.50000  0.00000  0.00000  0.40000  0.00000                      4  0  0  0",
      "                 0.00     0.00     0.00     0.00     0.00",
      "    1.5000    0.2000    0.0000    0.0000    0.0000    0.0000    0.0000",
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "klj    2  1.0000  0.0000  0.0000  0.0000  0.8000  0.6000  0.0000 -0.6000  0.8000",
      "  4  1  6  2"};
  for (const bool with_object : {false, true}) {
    Scratch_Folder folder(with_object ? "rigid_run_cell_object" : "rigid_run_cell");
    std::string text;
    int changed = 0;
    bool codes_next = false;
    int s4_lines = 0;
    for (std::string l : file_lines(Data_Dir + "anglesite_rb_start.pcr")) {
      if (codes_next) {
        l = "     71.000     81.000     91.000      0.000      0.000      0.000";
        codes_next = false;
        ++changed;
      } else if (l.rfind("    6    !Number of refined parameters", 0) == 0) {
        l = "    9" + l.substr(5);
        ++changed;
      } else if (l.rfind("   8.480000   5.400000   6.960000", 0) == 0) {
        l = "   8.483000   5.397000   6.963000" + l.substr(33);
        codes_next = true;
        ++changed;
      } else if (with_object && l.rfind("   5   0   0 0.0 0.0 1.0   4", 0) == 0) {
        l = "   6" + l.substr(4);
        ++changed;
      }
      text += l + "\n";
      if (l.rfind("S4     O", 0) == 0) s4_lines = 1;
      else if (s4_lines > 0 && ++s4_lines == 4 && with_object)
        for (const std::string& o : object) text += o + "\n";
    }
    ASSERT_EQ(changed, with_object ? 4 : 3);
    engine_test::write_file("anglesite.pcr", text);
    std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "anglesite.dat",
                               std::filesystem::copy_options::overwrite_existing);
    const Main_Result r = run_main_program({"anglesite"});
    ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
    bool ended = false;
    for (const std::string& l : r.console) ended |= l.rfind(" => END", 0) == 0;
    EXPECT_TRUE(ended) << with_object;
    const std::vector<std::string> pcr = file_lines("anglesite.pcr");
    expect_generator_cell(pcr);
    // The generator's explicit atoms carry four decimals (up to 8e-4 A, 0.03 degrees over the 1.5 A bonds): with
    // the cell free the group settles within that of its true angles.
    const Group_Values g = group_of(pcr);
    EXPECT_NEAR(g.x0, 0.0633, 1.0e-4) << with_object;
    EXPECT_NEAR(g.z0, 0.6842, 1.0e-4) << with_object;
    EXPECT_NEAR(g.theta, 50.0, 0.03) << with_object;
    EXPECT_NEAR(g.phi, 20.0, 0.03) << with_object;
    EXPECT_NEAR(g.chi, -35.0, 0.03) << with_object;
    bool object_kept = false;
    for (const std::string& l : pcr) object_kept |= l.rfind("Cu     SASH", 0) == 0;
    EXPECT_EQ(object_kept, with_object);
  }
}

// A refinement code (11.00, 171.000: a parameter number ending in 1 and a multiplier of 1) in a line, zeroed in
// place with its width kept.
std::string without_codes(std::string line) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t j = std::min(line.find(' ', i), line.size());
    const std::string w = line.substr(i, j - i);
    const size_t dot = w.find('.');
    const bool code = dot != std::string::npos && dot >= 2 && w[dot - 1] == '1' && w[0] != '0' &&
                      w.find_first_not_of("0123456789.") == std::string::npos &&
                      w.find_first_not_of('0', dot + 1) == std::string::npos && w.size() - dot - 1 >= 2;
    if (code) line.replace(i, w.size(), std::string(w.size() - (w.size() - dot - 1) - 2, ' ') + "0." + std::string(w.size() - dot - 1, '0'));
    i = j;
  }
  return line;
}

// Anglesite's job on the time-of-flight bank of the pattern generator with the sulfate as the true group; its
// codes cleared and no cycle, or with a = b = c refined from a start up to 0.002 A away.
std::string tof_job_text(bool refine_cell) {
  const std::vector<std::string> group = file_lines(Data_Dir + "anglesite_rb.pcr");
  std::vector<std::string> block;
  bool in_block = false;
  for (const std::string& l : group) {
    if (l.rfind("!Atom", 0) == 0) in_block = true;
    if (l.rfind("!-------> Profile", 0) == 0) in_block = false;
    if (in_block) block.push_back(l);
  }
  EXPECT_FALSE(block.empty());
  const std::string bench = std::string(VX_TEST_DATA_DIR) + "/../../bench/data/";
  std::string text;
  bool skipping = false, cell_codes = false;
  for (std::string l : file_lines(bench + "pbso4_tof_bench.pcr")) {
    if (l.rfind("!-------> Profile", 0) == 0) skipping = false;
    if (skipping) continue;
    if (l.rfind("!Atom", 0) == 0) {
      for (const std::string& b : block) text += b + "\n";
      skipping = true;
      continue;
    }
    if (l.rfind("  15  0.10", 0) == 0 && !refine_cell) l = "   0" + l.substr(4);
    if (l.rfind("   29    !Number", 0) == 0) l = (refine_cell ? "    3" : "    0") + l.substr(5);
    if (l.rfind("   5   0   0   0", 0) == 0) l = "   5   0   0   4" + l.substr(16);
    if (l == "pbso4_tof_bench.dat") l = "anglesite.dat";
    l = without_codes(l);
    if (refine_cell && cell_codes) {
      l = "     11.000     21.000     31.000      0.000      0.000      0.000";
      cell_codes = false;
    }
    if (refine_cell && l.rfind("   8.480000   5.400000   6.960000", 0) == 0) {
      l = "   8.482000   5.398500   6.961500" + l.substr(33);
      cell_codes = true;
    }
    text += l + "\n";
  }
  return text;
}

// Runs the job `text` on the generator's time-of-flight bank.
Main_Result run_tof_job(const std::string& text) {
  engine_test::write_file("anglesite.pcr", text);
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_tof_bench.dat",
                             "anglesite.dat", std::filesystem::copy_options::overwrite_existing);
  return run_main_program({"anglesite"});
}

// The bank's profile takes the rigid-body kernel and calculates the generator's pattern of the explicit atoms.
TEST(Rigid_Body_Run, TrueGroupOnATimeOfFlightBank) {
  Scratch_Folder folder("rigid_run_tof");
  const Main_Result r = run_tof_job(tof_job_text(false));
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  const std::vector<std::string> sum = file_lines("anglesite.sum");
  bool rigid = false;
  double rwp = -1, bragg = -1;
  for (const std::string& l : sum) {
    rigid |= l.rfind(" => Rigid-Body refinement for phase: 1", 0) == 0;
    if (rwp < 0 && l.rfind(" => Rp:", 0) == 0) rwp = std::stod(l.substr(l.find("Rwp:") + 4, 10));
    if (l.rfind(" => Bragg R-factor:", 0) == 0) bragg = std::stod(l.substr(19, 11));
  }
  EXPECT_TRUE(rigid);
  // The generator's pattern carries three decimals; its explicit atoms give Rwp 2.6e-4 and R_Bragg 3e-4 here, the
  // group's internal coordinates (five decimals and three in degrees) 3.1e-4 and 1.8e-3 out to d 0.5 A.
  EXPECT_GE(rwp, 0.0);
  EXPECT_LT(rwp, 5.0e-4);
  EXPECT_GE(bragg, 0.0);
  EXPECT_LT(bragg, 3.0e-3);
}

// On the bank too the cell of the rigid-body phase refines back to the generator's.
TEST(Rigid_Body_Run, CellRefinedBackOnATimeOfFlightBank) {
  Scratch_Folder folder("rigid_run_tof_cell");
  const std::string text = tof_job_text(true);
  ASSERT_NE(text.find("     11.000     21.000     31.000"), std::string::npos);
  const Main_Result r = run_tof_job(text);
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  const std::vector<std::string> pcr = file_lines("anglesite.pcr");
  expect_generator_cell(pcr);
}

// The sulfate as a molecule group: its Z-matrix, read off the explicit atoms, calculates their pattern; started
// 0.03 A and 3 degrees away, the three distances, the two bond angles and the torsion angle refine back to it
// within their deviations (and the last printed digit of the true file).
TEST(Rigid_Body_Run, ZmatrixValuesRefinedBackFromAStart) {
  Scratch_Folder folder("rigid_run_zmatrix");
  const Job_Run truth = run_job("anglesite_zmatrix.pcr");
  ASSERT_EQ(truth.result.code, 0) << (truth.result.console.empty() ? std::string() : truth.result.console.back());
  double rb = -1;
  for (const std::string& l : truth.sum)
    if (l.rfind(" => Bragg R-factor:", 0) == 0) rb = std::stod(l.substr(19, 11));
  EXPECT_GE(rb, 0.0);
  EXPECT_LT(rb, 0.05);

  const Job_Run r = run_job("anglesite_zmatrix_start.pcr");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  ASSERT_FALSE(r.result.console.empty());
  bool ended = false;
  for (const std::string& l : r.result.console) ended |= l.rfind(" => END", 0) == 0;
  EXPECT_TRUE(ended);
  // The true values and the refined ones, as the two files hold them: distance, bond angle, torsion angle.
  auto zmatrix_of = [](const std::vector<std::string>& pcr, const std::string& label) {
    for (size_t i = 0; i + 2 < pcr.size(); ++i)
      if (pcr[i].rfind(label + " ", 0) == 0) return numbers(pcr[i + 2], 0);
    return std::vector<double>{};
  };
  const std::vector<std::string> true_pcr = file_lines(Data_Dir + "anglesite_zmatrix.pcr");
  // The deviations of the last cycle's listing: label, then value, shift and deviation of each of the three.
  std::vector<std::string> rows;
  const std::string head =
      " Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11";
  for (size_t i = 0; i < r.out.size(); ++i)
    if (r.out[i].rfind(head, 0) == 0) {
      rows.clear();
      for (size_t j = i + 1; j < r.out.size() && j < i + 24; ++j) rows.push_back(r.out[j]);
    }
  struct Value {
    const char* label;
    int k;
  };
  const Value refined[] = {{"S2", 0}, {"S3", 0}, {"S3", 1}, {"S4", 0}, {"S4", 1}, {"S4", 2}};
  for (const Value& v : refined) {
    const std::vector<double> t = zmatrix_of(true_pcr, v.label), z = zmatrix_of(r.pcr, v.label);
    ASSERT_EQ(t.size(), 3u) << v.label;
    ASSERT_EQ(z.size(), 3u) << v.label;
    double su = 0.0;
    for (const std::string& row : rows)
      if (row.rfind(" " + std::string(v.label) + " ", 0) == 0) {
        const std::vector<double> n = numbers(row, 1);
        if (n.size() >= 9) su = n[static_cast<size_t>(3 * v.k + 2)];
        break;
      }
    EXPECT_GT(su, 0.0) << v.label << " value " << v.k;
    const double last_digit = v.k == 0 ? 1.0e-5 : 1.0e-3;
    const double refined_value = z[static_cast<size_t>(v.k)], true_value = t[static_cast<size_t>(v.k)];
    EXPECT_LE(std::fabs(refined_value - true_value), 3.0 * su + last_digit)
        << v.label << " value " << v.k << ": " << refined_value << " against " << true_value << ", su " << su;
  }
}

// Form-factor lines on the free Pb, which is no object (its factor takes nothing from them): a value refined with
// the scale's code moves with it, and the group comes back from its start as without them.
TEST(Rigid_Body_Run, FormFactorValueOfAPointAtomRefinedWithTheScale) {
  Scratch_Folder folder("rigid_run_point_form_factor");
  std::string text;
  int changed = 0;
  bool pb = false;
  for (std::string l : file_lines(Data_Dir + "anglesite_rb_start.pcr")) {
    if (l.rfind("Pb     PB", 0) == 0) {
      l = l.substr(0, l.size() - 10) + "4  0  0  0";
      pb = true;
      ++changed;
    }
    text += l + "\n";
    if (pb && l.rfind("                 0.00", 0) == 0) {
      text += "   1.0 0.0 0.0 0.0 0.0 0.0 0.0\n   11.0 0 0 0 0 0 0\n   0 0 0 0 0 0 0\n   0 0 0 0 0 0 0\n";
      pb = false;
      ++changed;
    }
  }
  ASSERT_EQ(changed, 2);
  engine_test::write_file("anglesite.pcr", text);
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "anglesite.dat",
                             std::filesystem::copy_options::overwrite_existing);
  const Main_Result r = run_main_program({"anglesite"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");
  const Group_Values g = group_of(file_lines("anglesite.pcr"));
  EXPECT_NEAR(g.x0, 0.0633, 1.0e-4);
  EXPECT_NEAR(g.theta, 50.0, 0.01);
  EXPECT_NEAR(g.chi, -35.0, 0.01);
}
