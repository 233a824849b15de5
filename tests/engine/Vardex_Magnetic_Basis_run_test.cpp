// MnF2 with its magnetic phase given by one basis function of one representation: the starting model gives the
// pattern of the same phase given by operator texts and magnetic matrices, the coefficient refines to the moment of
// the generator, and the rewritten file keeps its counts, indicators and basis lines and runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

constexpr double True_Moment = 4.60;

// The fixture with the magnetic atom's line given (when not empty) and, with ncy >= 0, that number of cycles.
std::string fixture(const std::string& name, const std::string& atom_line = "", int ncy = -1) {
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + name)) {
    if (!atom_line.empty() && l.rfind("Mn     MMN2", 0) == 0) {
      text += atom_line + "\n";
      continue;
    }
    if (ncy >= 0 && l.rfind("  20  0.05", 0) == 0) {
      text += "   " + std::to_string(ncy) + "  0.05  1.00  1.00  1.00  1.00\n";
      continue;
    }
    text += l + "\n";
  }
  return text;
}

engine_test::Main_Result run_job(const std::string& code, const std::string& control) {
  engine_test::write_file(code + ".pcr", control);
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat", std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

std::string last_line(const engine_test::Main_Result& r) { return r.console.empty() ? std::string() : r.console.back(); }

// The calculated counts of the blocked .prf file (after the observed ones).
std::vector<double> calculated_profile(const std::string& code) {
  const std::vector<std::string> lines = file_lines(code + ".prf");
  if (lines.size() < 6) return {};
  std::istringstream head(lines[3]);
  int one = 0, npts = 0;
  head >> one >> npts;
  std::vector<double> v;
  for (size_t i = 5; i < lines.size() && static_cast<int>(v.size()) < 2 * npts; ++i) {
    std::istringstream s(lines[i]);
    double x = 0.0;
    while (s >> x) v.push_back(x);
  }
  if (npts <= 0 || static_cast<int>(v.size()) < 2 * npts) return {};
  return std::vector<double>(v.begin() + npts, v.begin() + 2 * npts);
}

// The numbers of the magnetic atom's line of a control file (after its label and species).
std::vector<double> atom_numbers(const std::vector<std::string>& pcr) {
  std::vector<double> v;
  for (const std::string& l : pcr)
    if (l.rfind("Mn     MMN2", 0) == 0) {
      std::istringstream w(l.substr(11));
      double x = 0.0;
      while (w >> x) v.push_back(x);
      break;
    }
  return v;
}

TEST(Magnetic_Basis_Run, OneBasisVectorGivesThePatternOfTheMagneticMatrices) {
  Scratch_Folder folder("mnf2_basis_start");
  const auto ops = run_job("mnf2_o", fixture("mnf2_m_ops.pcr",
                                             "Mn     MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500 0.00000 0.00000 4.60000",
                                             0));
  ASSERT_EQ(ops.code, 0) << last_line(ops);
  const auto basis = run_job("mnf2_b", fixture("mnf2_m_basis.pcr",
                                               "Mn     MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500 4.60000 0.00000 0.00000",
                                               0));
  ASSERT_EQ(basis.code, 0) << last_line(basis);
  const std::vector<double> a = calculated_profile("mnf2_o"), b = calculated_profile("mnf2_b");
  ASSERT_GT(a.size(), 1000u);
  ASSERT_EQ(b.size(), a.size());
  double top = 0.0;
  for (double v : a) top = std::max(top, std::fabs(v));
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * top) << i;
}

TEST(Magnetic_Basis_Run, CoefficientRefinesAndTheRewrittenFileRunsAgain) {
  Scratch_Folder folder("mnf2_basis_refine");
  const auto r = run_job("mnf2_b", fixture("mnf2_m_basis.pcr"));
  ASSERT_EQ(r.code, 0) << last_line(r);
  ASSERT_FALSE(std::filesystem::exists("mnf2_b.new"));
  // The set-up lists each operator with its basis vector, then the coefficients' indicators.
  const std::vector<std::string> out = file_lines("mnf2_b.out");
  const auto read = std::find(out.begin(), out.end(), " => Symmetry operators read from file");
  const auto op2 = std::find(read, out.end(),
                             "   2: (16)  4+ ( 0, 0, z) -->     (-y, x, z) + {  0.5000  0.5000  0.5000}");
  ASSERT_NE(op2, out.end());
  ASSERT_LT(op2 + 1, out.end());
  EXPECT_EQ(*(op2 + 1), "   Basis Vectors (Real) : (  0.0000  0.0000 -1.0000) ");
  const auto ind = std::find(out.begin(), out.end(), " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
  ASSERT_NE(ind, out.end());
  ASSERT_LT(ind + 1, out.end());
  EXPECT_EQ(*(ind + 1), "      C1:0,");
  // The summary's coefficient table: the indicators, then C1..C9 and the phase with their deviations.
  const std::vector<std::string> sum = file_lines("mnf2_b.sum");
  const auto table = std::find(sum.begin(), sum.end(), " ==>  COEFFICIENTS OF BASIS VECTORS: ");
  ASSERT_NE(table, sum.end());
  ASSERT_LT(table + 8, sum.end());
  EXPECT_EQ(*(table + 2), "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
  EXPECT_EQ(*(table + 3), "        C1:0  ");
  EXPECT_EQ((table + 5)->substr(0, 20), "   Mn     C1=   4.60");
  EXPECT_EQ(*(table + 6), "          C4=   0.0000(   0) C5=   0.0000(   0) C6=   0.0000(   0)");
  EXPECT_EQ(*(table + 8), "          Phase/2pi=   0.0000(   0)");
  const std::vector<std::string> pcr = file_lines("mnf2_b.pcr");
  const std::vector<double> v = atom_numbers(pcr);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_NEAR(std::fabs(v[7]), True_Moment, 0.002);  // C1
  // The count line, the indicators and the sixteen operators with their basis lines.
  const auto at = std::find(pcr.begin(), pcr.end(), "! Nsym   Cen  Laue Ireps N_Bas");
  ASSERT_NE(at, pcr.end());
  ASSERT_LT(at + 3, pcr.end());
  EXPECT_EQ(*(at + 1), "    16     1     5     1     1");
  EXPECT_EQ(*(at + 2), "! Real(0)-Imaginary(1) indicator for Ci");
  EXPECT_EQ(*(at + 3), "  0");
  size_t basr = 0;
  for (const std::string& l : pcr)
    if (l.rfind("BASR", 0) == 0) ++basr;
  EXPECT_EQ(basr, 16u);
  const auto again = run_main_program({"mnf2_b"});
  EXPECT_EQ(again.code, 0) << last_line(again);
  EXPECT_NEAR(std::fabs(atom_numbers(file_lines("mnf2_b.pcr"))[7]), True_Moment, 0.002);
}

// An indicator other than 0 (real) or 1 (imaginary) has no meaning for a coefficient: the reading stops.
TEST(Magnetic_Basis_Run, IndicatorOtherThanRealOrImaginaryStopsTheReading) {
  Scratch_Folder folder("mnf2_basis_indicator");
  std::vector<std::string> lines = file_lines(Data_Dir + "mnf2_m_basis.pcr");
  const auto at = std::find(lines.begin(), lines.end(), "! Real(0)-Imaginary(1) indicator for Ci");
  ASSERT_NE(at, lines.end());
  ASSERT_LT(at + 1, lines.end());
  *(at + 1) = "  2";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  const auto r = run_job("mnf2_i", text);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(engine_test::has_line(
      r.console, " =>  Error in the Real(0)-Imaginary(1) indicators of the coefficients (0 or 1) of phase  2"))
      << last_line(r);
}

}  // namespace
