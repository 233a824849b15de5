/*
 * Builds a space group from each row of the setting table, writes its full listing to a scratch
 * file and parses the lines again to compare them with the group in memory. Operator lines are
 * read back into a rotation and a translation, and Wyckoff lines are checked for letter and
 * multiplicity. Mismatches are counted and labelled with their row, so one run can report several.
 * The setting and Wyckoff tables have to be loaded before the first group is built.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

namespace {

std::vector<std::string> listing_lines(const cs::Space_Group& g, const std::string& file) {
  int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  // Non-fatal, because the function returns a value; a failed open is reported and the writer
  // still runs.
  EXPECT_TRUE(vx::rt::open(u, file, o).ok());
  cs::Write_Space_Group_Info(g, u, true);
  vx::rt::close(u);
  return vxtest::ReadLines(file);
}

// A point of a position text with generic values of its free parameters.
V3<float> point_of(const std::string& text) {
  M3<int> p{};
  V3<float> t{};
  cs::Read_Operator_Text(text, 1, p, t, false);
  // Unequal values that are no simple fractions keep the point off more symmetric positions, where
  // the multiplicity would be smaller.
  const V3<float> free{0.1234f, 0.2718f, 0.3862f};
  V3<float> x{};
  for (int i = 1; i <= 3; ++i) {
    x(i) = t(i);
    for (int k = 1; k <= 3; ++k) x(i) += static_cast<float>(p(i, k)) * free(k);
  }
  return x;
}

// Compares component by component without reducing modulo 1, so 0 and 1 count as different. The
// printed translation must match the stored one and not merely be equivalent to it.
bool same_translation(const V3<float>& a, const V3<float>& b) {
  for (int i = 1; i <= 3; ++i)
    if (std::fabs(a(i) - b(i)) > 1.0e-4f) return false;
  return true;
}

}  // namespace

// Every setting row built by the constructor: its listing is written without failure, each
// operator line reads back to the operator it stands for, and the Wyckoff block runs a, b, c, ...
// with the multiplicity of the orbit's first position.
TEST(SymmetrySweep, ListingsOfEverySettingRow) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  const std::string file = ::testing::TempDir() + "symA_sweep_" + std::to_string(::getpid()) + ".txt";
  const int rows = ORVL_Symmetry_Tables::Setting_Table.ubound();
  ASSERT_EQ(rows, 612);
  int with_wyckoff = 0, failures = 0;
  // Stops after the row in which the thirtieth failure is reached, so that one systematic error
  // does not flood the report.
  for (int d = 1; d <= rows && failures < 30; ++d) {
    const auto& e = ORVL_Symmetry_Tables::Setting_Table(d);
    const std::string hall = e.Hall_Symbol.trimmed(), hm = e.HM_Symbol.trimmed();
    const std::string row = "row " + std::to_string(d) + " " + hm + " / " + hall;
    cs::Space_Group g;
    cs::Reset_Symmetry_Error();
    // The Hall symbol selects the row, and HAL tells the constructor to read the text as one.
    cs::Set_SpaceGroup(hall, g, "HAL");
    if (cs::Symmetry_Error || g.Multiplicity <= 0) {
      ++failures;
      ADD_FAILURE() << row << ": " << cs::Symmetry_Error_Message.trimmed();
      continue;
    }
    // The switch is saved, set to the group's axes for the writer and then put back, so the
    // constructor of the next row finds it as it was.
    const bool current = cs::Current_Hexagonal_Axes;
    cs::Current_Hexagonal_Axes = g.Hexagonal_Axes;
    std::vector<std::string> lines = listing_lines(g, file);
    cs::Current_Hexagonal_Axes = current;
    if (cs::Symmetry_Error) {
      ++failures;
      ADD_FAILURE() << row << ": listing failed: " << cs::Symmetry_Error_Message.trimmed();
    }

    int listed = 0;
    bool in_wyckoff = false;
    int orbit = 0;
    for (const std::string& l : lines) {
      // A zero byte would point to a text field that was never filled with blanks.
      if (l.find('\0') != std::string::npos) {
        ++failures;
        ADD_FAILURE() << row << ": zero byte in '" << l << "'";
      }
      if (l.rfind(" => Special Wyckoff Positions for", 0) == 0) in_wyckoff = true;
      // In " => SYMM(  1): x,y,z" the number fills indices 9 to 11 and the text starts at 15, so
      // the length is tested before either is cut out. The text ends at "Symbol:" where that is
      // present.
      if (!in_wyckoff && l.rfind(" => SYMM(", 0) == 0 && l.size() > 15) {
        const int k = std::stoi(l.substr(9, 3));
        const size_t symbol = l.find("Symbol:");
        const std::string text = vx::rt::trim(l.substr(15, symbol == std::string::npos ? std::string::npos : symbol - 15));
        ++listed;
        M3<int> r{};
        V3<float> t{};
        cs::Reset_Symmetry_Error();
        cs::Read_Operator_Text(text, 1, r, t, true);
        // The range test on k comes first and stops the evaluation, so an unexpected number is
        // reported instead of being used as an index.
        if (k < 1 || k > g.Multiplicity || cs::Symmetry_Error || !(r == g.Operators(k).Rotation) ||
            !same_translation(t, g.Operators(k).Translation)) {
          ++failures;
          ADD_FAILURE() << row << ": operator line '" << l << "' does not read back ("
                        << cs::Symmetry_Error_Message.trimmed() << ")";
        }
      }
      // Orbit lines: multiplicity in columns 1-14, letter in 15, first position from 30.
      if (in_wyckoff && l.size() > 30 && l[14] != ' ' && l.rfind("    Multp", 0) != 0 && l.rfind(" =>", 0) != 0) {
        ++orbit;
        const int m = std::stoi(l.substr(0, 14));
        const char letter = l[14];
        std::string first = l.substr(29);
        first = first.substr(0, first.find(' '));
        const int expected = cs::Position_Multiplicity(point_of(first), g);
        // The printed multiplicity is checked twice: against a fresh count for the printed
        // position and against the value stored in the group.
        if (letter != static_cast<char>('a' + orbit - 1) || m != expected || m != g.Wyckoff.Orbits(orbit).Multiplicity) {
          ++failures;
          ADD_FAILURE() << row << ": Wyckoff line '" << vx::rt::trim(l) << "' letter expected "
                        << static_cast<char>('a' + orbit - 1) << ", multiplicity of " << first << " is " << expected;
        }
      }
    }
    // Catches operators that were left out or listed twice, which the line-by-line check cannot
    // see.
    if (listed != g.Multiplicity) {
      ++failures;
      ADD_FAILURE() << row << ": " << listed << " operator lines for multiplicity " << g.Multiplicity;
    }
    if (g.Wyckoff.Orbit_Count > 0) {
      ++with_wyckoff;
      if (orbit != g.Wyckoff.Orbit_Count) {
        ++failures;
        ADD_FAILURE() << row << ": " << orbit << " Wyckoff lines for " << g.Wyckoff.Orbit_Count << " orbits";
      }
    }
  }
  std::remove(file.c_str());
  // Guards against a sweep that passes because hardly any group received Wyckoff positions.
  EXPECT_GT(with_wyckoff, 200);
}
