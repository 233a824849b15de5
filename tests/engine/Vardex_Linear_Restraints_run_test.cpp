// A whole NaCl run with a linear restraint tying the two displacement parameters, and the rewritten file.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string Restraint_Block =
    "!  Set of  1 linear restraints:\n"
    "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters\n"
    "Beq_NaCl   2    0.000000    0.000100\n"
    "  1.0000  4 -1.0000  5\n";

// The NaCl job with the restraint B(Na) - B(Cl) = 0(1e-4); its B's start apart.
std::string restrained_job() {
  std::string text;
  for (std::string l : file_lines(Data_Dir + "nacl_n.pcr")) {
    if (l == "   0   1   0   0   0   0") l = "   0   1   1   0   0   0";
    if (l.rfind("Na     NA", 0) == 0) l.replace(l.find("1.00000"), 7, "0.60000");
    if (l.rfind("!  2Th1/TOF1", 0) == 0) text += Restraint_Block;
    text += l + "\n";
  }
  return text;
}

float biso_of(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines) {
    if (l.rfind(label + " ", 0) != 0) continue;
    std::istringstream in(l);
    std::string name, type;
    float x, y, z, b;
    in >> name >> type >> x >> y >> z >> b;
    return b;
  }
  ADD_FAILURE() << "no atom " << label;
  return NAN;
}


}  // namespace

TEST(Linear_Restraints_Run, TwoDisplacementsAreHeldEqualAndTheRestraintIsWrittenBack) {
  Scratch_Folder folder("linear_restraints_run");
  engine_test::write_file("nacl_n.pcr", restrained_job());
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const Main_Result r = run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");

  const std::vector<std::string> pcr = file_lines("nacl_n.pcr");
  EXPECT_NEAR(biso_of(pcr, "Na"), biso_of(pcr, "Cl"), 2e-3);
  const std::vector<std::string> block = lines_after(pcr, "!  Set of  1 linear restraints:", 3);
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[1].rfind("Beq_NaCl  2        0.000000        0.000100          -> Current calculated value: ", 0), 0u)
      << block[1];
  EXPECT_EQ(block[2], "  1.0000  4  -1.0000  5");

  bool report = false;
  for (const std::string& l : file_lines("nacl_n.out"))
    if (l == " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm") report = true;
  EXPECT_TRUE(report);

  // The rewritten file is read and run again, and keeps its restraint.
  const Main_Result again = run_main_program({"nacl_n"});
  EXPECT_EQ(again.code, 0);
  const std::vector<std::string> second = lines_after(file_lines("nacl_n.pcr"), "!  Set of  1 linear restraints:", 3);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[2], block[2]);
  EXPECT_NEAR(biso_of(file_lines("nacl_n.pcr"), "Na"), biso_of(file_lines("nacl_n.pcr"), "Cl"), 2e-3);
}

TEST(Linear_Restraints_Run, BrokenRestraintSetsStopTheReadWithTheirLine) {
  struct Case {
    const char* name;
    std::string from, to;  // a text of the restrained job replaced
    std::string line;      // the error line on the console, after " => "
  };
  const std::string set_line = "Beq_NaCl   2    0.000000    0.000100\n";
  const std::string job = restrained_job();
  const std::string cut = job.substr(0, job.find(set_line) + set_line.size());
  const Case cases[] = {
      {"file cut after the set's first line", job, cut, " Error reading the  1 linear restraints#"},
      {"sigma 0", set_line, "Beq_NaCl   2    0.000000    0.000000\n", " Linear restraint Beq_NaCl: sigma must be positive"},
      {"negative sigma", set_line, "Beq_NaCl   2    0.000000   -0.100000\n",
       " Linear restraint Beq_NaCl: sigma must be positive"},
      {"eleven coefficients", set_line, "Beq_NaCl  11    0.000000    0.000100\n",
       " Linear restraint Beq_NaCl: number of coefficients    11 outside 1 to 10"},
      {"parameter beyond the arrays", "  1.0000  4 -1.0000  5\n", "  1.0000  4 -1.0000 999\n",
       " Linear restraint Beq_NaCl: parameter number   999 outside 0 to   500"},
      {"31 sets", "   0   1   1   0   0   0\n", "   0   1  31   0   0   0\n", " Too many linear restraints:    31, maximum: 30"},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("linear_restraints_broken");
    std::string text = job;
    text.replace(text.find(c.from), c.from.size(), c.to);
    engine_test::write_file("nacl_n.pcr", text);
    std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
    const Main_Result r = run_main_program({"nacl_n"});
    EXPECT_EQ(r.code, 1) << c.name;
    bool found = false;
    for (const std::string& l : r.console)
      if (l.substr(0, l.find_last_not_of(' ') + 1) == " => " + c.line) found = true;
    EXPECT_TRUE(found) << c.name;
  }
}

// Cl and Br sharing the anion site, their occupancies refined under the linear restraint 48 o(Cl) + 48 o(Br) = 1
// (the site of multiplicity 4 of 192 general positions): the data fix their scattering, the restraint their
// sum, which ends at 1 within 1e-4.
TEST(Linear_Restraints_Run, SharedSiteOccupanciesSumToOne) {
  Scratch_Folder folder("shared_site_run");
  std::string text;
  for (std::string l : file_lines(Data_Dir + "nacl_n.pcr")) {
    if (l == "   0   1   0   0   0   0") l = "   0   1   1   0   0   0";
    if (l == "   11    !Number of refined parameters") l = "   13    !Number of refined parameters";
    if (l.rfind("   2   0   0   0   0   0   0       0.0000", 0) == 0) l.replace(0, 4, "   3");
    // The two occupancies, their shared B and the scale move together: from a site three quarters
    // chlorine, whole steps overshoot and swing until the scale turns negative, so the job relaxes its atom
    // shifts by half, as a user refining a shared site would.
    if (l == "  20  0.10  1.00  1.00  1.00  1.00") l = "  20  0.10  0.50  1.00  1.00  1.00";
    if (l.rfind("!  2Th1/TOF1", 0) == 0)
      text += "!  Set of  1 linear restraints:\n"
              "Occ_site   2    1.000000    0.000010\n"
              " 48.0000 12 48.0000 13\n";
    if (l.rfind("Cl     CL", 0) == 0) {
      text += "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0156250   0   0   0    0\n"
              "                 0.00     0.00     0.00    51.00   121.00\n"
              "Br     BR     0.50000  0.50000  0.50000  1.00000  0.0052083   0   0   0    0\n"
              "                 0.00     0.00     0.00    51.00   131.00\n";
      continue;
    }
    if (l == "                 0.00     0.00     0.00    51.00      0.00") continue;
    text += l + "\n";
  }
  engine_test::write_file("nacl_n.pcr", text);
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const Main_Result r = run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  auto occupancy = [](const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines) {
      if (l.rfind(label + " ", 0) != 0) continue;
      std::istringstream in(l);
      std::string name, type;
      double x, y, z, b, o;
      in >> name >> type >> x >> y >> z >> b >> o;
      return o;
    }
    ADD_FAILURE() << "no atom " << label;
    return std::nan("");
  };
  const std::vector<std::string> pcr = file_lines("nacl_n.pcr");
  const double cl = occupancy(pcr, "Cl"), br = occupancy(pcr, "Br");
  // The file keeps five decimals of each occupancy; the restraint report gives the sum as calculated.
  EXPECT_NEAR(48.0 * (cl + br), 1.0, 48.0 * 1e-5);
  double calculated = NAN;
  for (const std::string& l : file_lines("nacl_n.out"))
    if (l.rfind("    Indentifier: Occ_site", 0) == 0) calculated = std::stod(l.substr(41, 10));
  EXPECT_NEAR(calculated, 1.0, 1e-4);
  // The data are of NaCl: chlorine takes the site.
  EXPECT_GT(48.0 * cl, 0.9);
}
