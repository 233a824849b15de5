/*
 * Checks how the symmetry mode amplitudes of one phase are bounded, listed and flagged. The helper
 * resets the run data, loads the amplitudes into the slots from 98 on, opens the listing and
 * summary units in a scratch folder, calls List_Further_Parameters and reads both files back. The
 * tests then compare the lines and the slot values, because the call can change a value as well as
 * print it. Run data, mode phases and output units are global, so what one call leaves behind is
 * still there for the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "test_access.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SM = Vardex_Symmetry_Modes;
namespace PS = Vardex_Phase_Shifts;
using engine_test::Scratch_Folder;

namespace {
// The modes of phase ph as the reader would have written them.
SM::Mode_Phase& written_modes(int ph) { return Vardex_Test_Access::values<SM::Mode_Phases_Store>().Phases(ph); }

// One amplitude with the value, shift and sigma that a cycle would have left in its slot.
struct Amplitude {
  const char* name;
  float value, shift, sigma;
};

// Lists the amplitudes of phase 1 (the first n_nuclear nuclear, the others magnetic) into listing.out and
// summary.sum; gives back both files' lines.
std::pair<std::vector<std::string>, std::vector<std::string>> list(const std::vector<Amplitude>& a, int n_nuclear,
                                                                   const std::function<void()>& bounds = {}) {
  // The resets come first because a test may call this helper twice: a bound given in the first
  // call must be gone in the second.
  RD::Set_Control_Defaults();
  RD::Run.Nph = 1;
  RD::Phase(1).Jbt = 6;
  RD::Phase(1).Furth = static_cast<int>(a.size());
  RD::Phase(1).Slot_Names.allocate(static_cast<int>(a.size()));
  SM::Reset_Mode_Phases();
  written_modes(1).N_Amplitudes = n_nuclear;
  // Bounds are set after the resets, which would otherwise clear them. An empty function tests
  // false, so a call without this argument lists unbounded values.
  if (bounds) bounds();
  auto& v = Vardex_Test_Access::values<PS::Phase_Shifts_Store>();
  for (size_t i = 0; i < a.size(); ++i) {
    // Names count from 1 and amplitude m lives in slot 97 + m, so the first one is in slot 98 and
    // the fourth in slot 101.
    const int m = static_cast<int>(i) + 1;
    RD::Phase(1).Slot_Names(m) = a[i].name;
    RD::Phase_Pattern(1, 1).Val(97 + m) = a[i].value;
    v.Slot_Shift(97 + m) = a[i].shift;
    v.Slot_Sigma(97 + m) = a[i].sigma;
  }
  vx::rt::OpenOptions o;
  // With "replace", a second call in the same scratch folder starts from fresh files.
  o.status = "replace";
  o.action = "write";
  vx::rt::open(Vardex_Constants::Listing_Unit, "listing.out", o);
  vx::rt::open(Vardex_Constants::Summary_Unit, "summary.sum", o);
  PS::List_Further_Parameters(1, 1, true, true);
  // Both units are closed before the files are read back, so that the lines are complete on disk.
  vx::rt::close(Vardex_Constants::Listing_Unit);
  vx::rt::close(Vardex_Constants::Summary_Unit);
  return {engine_test::file_lines("listing.out"), engine_test::file_lines("summary.sum")};
}

const std::string Flag = " => Amplitude candidate to be nullified";

}  // namespace

// The amplitudes between 1e-4 and 0.07 that are less than twice their deviation are flagged on the summary.
TEST(List_Further_Parameters, CandidatesToBeNullified) {
  Scratch_Folder folder("modes_nullified");
  // A1 is flagged since 0.05 < 2 * 0.03, A2 is not since 0.05 > 2 * 0.02, and A4 shows that the
  // magnitude counts. A3 lies above 0.07 and A5 sits on the lower limit, so their large deviations
  // do not matter.
  const std::vector<Amplitude> a = {{"A1", 0.05f, 0.0f, 0.03f},  {"A2", 0.05f, 0.0f, 0.02f},
                                    {"A3", 0.08f, 0.0f, 5.0f},   {"A4", -0.05f, 0.0f, 0.03f},
                                    {"A5", 0.0001f, 0.0f, 1.0f}, {"A6", 0.05f, 0.0f, 0.0001f}};
  const auto [out, sum] = list(a, 6);
  const std::vector<std::string> expected_sum = {
      "",
      " => Amplitudes of symmetry modes  ==>",
      "          Name            Value         Sigma",
      "     A1                  0.050000      0.030000" + Flag,
      "     A2                  0.050000      0.020000",
      "     A3                  0.080000      5.000000",
      "     A4                 -0.050000      0.030000" + Flag,
      "     A5                  0.000100      1.000000",
      "     A6                  0.050000      0.000100",
      "",
      ""};
  // Trailing blanks are cut before the comparison. For a blank line find_last_not_of gives npos,
  // and npos + 1 wraps to 0, which leaves an empty string.
  std::vector<std::string> trimmed;
  for (const std::string& l : sum) trimmed.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
  EXPECT_EQ(trimmed, expected_sum);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[2], " => Amplitudes of symmetry modes ==>");
  EXPECT_EQ(out[3], "        Name             Value         Shift         Sigma");
  EXPECT_EQ(out[4], "    A1                  0.050000      0.000000      0.030000");
}

// A bound in force holds a nuclear amplitude within it in the slot and on the lines; the magnetic amplitudes
// follow their own bound, after their header.
TEST(List_Further_Parameters, BoundsAndMagneticHeader) {
  Scratch_Folder folder("modes_bounds");
  const std::vector<Amplitude> a = {{"A1", 0.62f, 0.12f, 0.01f}, {"A2", -0.7f, 0.0f, 0.01f},
                                    {"MA1", 4.9f, 0.1f, 0.01f}, {"MA2", 3.0f, 0.1f, 0.01f}};
  // Two of the four amplitudes are nuclear, so slots 98 and 99 follow the bound 0.5 and slots 100
  // and 101 the magnetic bound 4.0.
  auto [out, sum] = list(a, 2, [] {
    RD::Phase(1).Max_Amplitude = 0.5f;
    RD::Phase(1).Max_Amplitude_Given = RD::L_True;
    written_modes(1).Mag_Max_Amplitude = 4.0f;
    written_modes(1).Mag_Max_Amplitude_Given = true;
  });
  // The bound limits the magnitude and keeps the sign: 0.62 becomes 0.5 and -0.7 becomes -0.5. MA2
  // at 3.0 is within 4.0 and stays. The shift printed for A1 is still 0.12.
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 0.5f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(99), -0.5f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(100), 4.0f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(101), 3.0f);
  const std::vector<std::string> expected_out = {"",
                                                 "",
                                                 " => Amplitudes of symmetry modes ==>",
                                                 "        Name             Value         Shift         Sigma",
                                                 "    A1                  0.500000      0.120000      0.010000",
                                                 "    A2                 -0.500000      0.000000      0.010000",
                                                 "",
                                                 " => Amplitudes of magnetic symmetry modes ==>",
                                                 "",
                                                 "    MA1                 4.000000      0.100000      0.010000",
                                                 "    MA2                 3.000000      0.100000      0.010000"};
  EXPECT_EQ(out, expected_out);

  // Without bounds the values stay; a phase of magnetic amplitudes only starts with their header.
  std::tie(out, sum) = list({{"MA1", 4.9f, 0.1f, 0.01f}}, 0);
  // 4.9 is above the magnetic bound of the first call, so it also shows that the bound did not
  // carry over.
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 4.9f);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[5], " => Amplitudes of magnetic symmetry modes ==>");

  // Another pattern lists nothing and leaves the values.
  RD::Phase_Pattern(1, 1).Val(98) = 0.9f;
  RD::Phase(1).Max_Amplitude_Given = RD::L_True;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(Vardex_Constants::Listing_Unit, "two.out", o);
  // The pattern comes first in this call and the phase second, the reverse of Phase_Pattern. The
  // last argument is false, and only the listing unit is open.
  PS::List_Further_Parameters(2, 1, true, false);
  vx::rt::close(Vardex_Constants::Listing_Unit);
  EXPECT_TRUE(engine_test::file_lines("two.out").empty());
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 0.9f);
}
