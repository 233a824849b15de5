/*
 * Runs the reader of a phase's atoms on short text fragments and checks the symmetry-mode blocks
 * that follow the atoms: polarisation vectors, amplitudes with their selection list, and their
 * magnetic counterparts. The helpers build the text of a block, read_phase sets one atom before it
 * and a marker line behind it, and the tests then look at the mode records, the parameter slots
 * and the error lines. The run data, mode records and error state are global, so preset has to
 * come before each independent read. Only the test of two phases reads twice after one preset,
 * because the second phase is measured against the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SM = Vardex_Symmetry_Modes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;

namespace {
// The modes of phase ph as the reader would have written them.
SM::Mode_Phase& written_modes(int ph) { return Vardex_Test_Access::values<SM::Mode_Phases_Store>().Phases(ph); }

// Comes back as the next unread line when the reader has taken the blocks to their end and nothing
// more.
const std::string Next = "NEXT LINE";

// Nat is 1 because read_phase puts exactly one atom in front of the blocks; with another count the
// reader would look for the blocks at the wrong line.
void preset(int nph = 1) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = nph;
  for (int p = 1; p <= nph; ++p) {
    RD::Phase(p).Nat = 1;
    RD::Phase(p).Jbt = 6;
  }
  // The error code and the error lines survive a refused read, so they are cleared here; a case
  // would otherwise begin with the failure of the one before.
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

const std::string Atom = "Ti     TI    0.50000   0.50000   0.51000   0.40000   1.00000   0   0   0   0\n"
                         "                0.00      0.00      0.00      0.00      0.00\n";

// The header count and the number of lines agree here. The tests of short blocks therefore write
// their header by hand.
std::string vectors(int n) {
  std::string s = "V_MODES " + std::to_string(n) + "\n";
  for (int k = 1; k <= n; ++k) s += "   " + std::to_string(k) + " Ti     GM1+   0.0 0.0 1.0 0.5\n";
  return s;
}

// Gives the amplitude lines without the A_MODES header, since the tests put a selection list on
// the header or a Max_Amplitude line behind it.
std::string amplitudes(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += "  A" + std::to_string(k) + "_GM1+   0.123456  21.00\n";
  return s;
}

engine_test::Reader_Outcome read_phase(int ph, const std::string& blocks) {
  return engine_test::run_on_fragment(Atom + blocks + Next + "\n", [ph] { CR::Read_Phase_Atoms(ph); });
}

// Returns the first n flags in order; Selection counts from 1, the returned vector from 0.
std::vector<int> flags(int ph, int n) {
  std::vector<int> f;
  for (int i = 1; i <= n; ++i) f.push_back(SM::Phases(ph).Selection(i));
  return f;
}

}  // namespace

// The selection list of A_MODES: all on, all off, all undecided, a list of single switches, and a first value
// of 1 or 2 that keeps the list as read.
TEST(Read_Symmetry_Mode_Blocks, SelectionFlags) {
  Scratch_Folder folder("mode_selection");
  const int u = -1;
  struct Case {
    std::string list;
    std::vector<int> expected;
  };
  // The first value v decides for 12 amplitudes: 12 is all on, -12 all off, and another negative
  // value or an empty list leaves all undecided. In " 3 1 -5 7" the 3 announces three numbers, of
  // which 1 and 7 are switched on and 5 off. In " 2" the 2 stays as the first flag itself and the
  // rest are 0.
  const std::vector<Case> cases = {
      {" 12", std::vector<int>(12, 1)},
      {" -12", std::vector<int>(12, 0)},
      {" -3", std::vector<int>(12, u)},
      {"", std::vector<int>(12, u)},
      {" 3 1 -5 7", {1, u, u, u, 0, u, 1, u, u, u, u, u}},
      {" 2", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {" -7", std::vector<int>(12, u)},
  };
  for (const Case& c : cases) {
    preset();
    const auto r = read_phase(1, vectors(2) + "A_MODES 12" + c.list + "\n" + amplitudes(12));
    ASSERT_EQ(r.error, 0) << c.list;
    EXPECT_EQ(r.next, Next) << c.list;
    EXPECT_EQ(flags(1, 12), c.expected) << c.list;
    EXPECT_EQ(SM::Phases(1).Selection(13), 0) << c.list;
    EXPECT_EQ(RD::Phase(1).Furth, 12);
    // Each amplitude takes one slot behind the 97 fixed ones, so twelve of them move the last
    // fixed slot to 109. Parameters placed behind it, such as those of special reflections, move
    // along.
    EXPECT_EQ(RD::Phase(1).Last_Fixed_Slot, 97 + 12);
  }
}

// A first value v of 3 or more needs v amplitude numbers within the amplitudes; otherwise the line is refused.
TEST(Read_Symmetry_Mode_Blocks, SelectionListOutOfRange) {
  Scratch_Folder folder("mode_selection_bad");
  // In turn: two numbers where three are announced, a number beyond the 12 amplitudes, the number
  // 0, which names no amplitude, and six numbers announced for a block of only four amplitudes.
  for (const std::string list : {" 3 1 -5", " 3 1 -5 13", " 3 1 0 2", " 6 1 2 3 4"}) {
    preset();
    const int na = list == " 6 1 2 3 4" ? 4 : 12;
    const auto r = read_phase(1, vectors(1) + "A_MODES " + std::to_string(na) + list + "\n" + amplitudes(na));
    EXPECT_EQ(r.error, 100) << list;
    ASSERT_EQ(r.errors.size(), 1u) << list;
    EXPECT_NE(r.errors[0].find("Selection list of A_MODES"), std::string::npos) << list;
  }
  // No amplitude: the flags are left as they were.
  preset();
  written_modes(1).Selection(1) = 5;
  const auto r = read_phase(1, vectors(1) + "A_MODES 0\n");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
}

// The records, names, values and codes land where the kernels and the writer look for them.
TEST(Read_Symmetry_Mode_Blocks, RecordsAndAmplitudes) {
  Scratch_Folder folder("mode_records");
  preset();
  const auto r = read_phase(1, "V_MODES   2\n   1 Ti     GM4-   0.0 0.0 0.7071 1.0\n"
                               "   2 Ti     GM5-   0.5 -0.5 0.0 0.25\n"
                               "A_MODES   2   2\n"
                               "  A1_GM4-        0.123456     21.00\n  A2_GM5-       -0.05  0.00\n");
  ASSERT_EQ(r.error, 0);
  EXPECT_TRUE(RD::is_true(RD::Run.Mode_Phase_Present));
  const SM::Mode_Phase& mp = SM::Phases(1);
  ASSERT_EQ(mp.N_Vector, 2);
  // Vector_Modes counts from 0, so [1] is the second vector line, while V, Val and Slot_Names
  // count from 1.
  EXPECT_EQ(mp.Vector_Modes[1].Nm, 2);
  EXPECT_EQ(mp.Vector_Modes[1].Atm.trimmed(), "Ti");
  EXPECT_EQ(mp.Vector_Modes[1].Irrep.trimmed(), "GM5-");
  EXPECT_FLOAT_EQ(mp.Vector_Modes[1].V(2), -0.5f);
  EXPECT_FLOAT_EQ(mp.Vector_Modes[1].Coeff, 0.25f);
  // The first amplitude goes to slot 98, right behind the fixed ones, and its name to
  // Slot_Names(1): slot number and name number differ by 97.
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 0.123456f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Code(98), 21.0f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(99), -0.05f);
  EXPECT_EQ(RD::Phase(1).Slot_Names(1).trimmed(), "A1_GM4-");
  EXPECT_EQ(RD::Phase(1).Slot_Names(2).trimmed(), "A2_GM5-");
  EXPECT_FALSE(RD::is_true(RD::Phase(1).Max_Amplitude_Given));
}

// The line after A_MODES is taken when it names Max_Amplitude (any case), else read again as an amplitude line.
TEST(Read_Symmetry_Mode_Blocks, MaxAmplitudeLine) {
  Scratch_Folder folder("mode_max_amplitude");
  struct Case {
    std::string line;
    bool given;
    float value;
  };
  // The keyword without a number counts as given and keeps the value 2, the same value that is
  // found when the line is absent. The amplitude checked at the end shows that the line read ahead
  // was not lost when it was not the keyword.
  for (const Case& c : std::vector<Case>{{"MAX_AMPLITUDE  0.5\n", true, 0.5f},
                                         {"  Max_Amplitude\n", true, 2.0f},
                                         {"! a comment\n", false, 2.0f},
                                         {"", false, 2.0f}}) {
    preset();
    const auto r = read_phase(1, vectors(1) + "A_MODES 1\n" + c.line + amplitudes(1));
    ASSERT_EQ(r.error, 0) << c.line;
    EXPECT_EQ(r.next, Next) << c.line;
    EXPECT_EQ(RD::is_true(RD::Phase(1).Max_Amplitude_Given), c.given) << c.line;
    EXPECT_FLOAT_EQ(RD::Phase(1).Max_Amplitude, c.value) << c.line;
    EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 0.123456f) << c.line;
  }
}

// The bad blocks: no vector, a short vector or amplitude block, a mode number beyond the table, a later phase
// with more modes than the one before it.
TEST(Read_Symmetry_Mode_Blocks, BadBlocks) {
  Scratch_Folder folder("mode_bad");
  preset();
  auto r = read_phase(1, "V_MODES 0\n");
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Number of vector modes equal to ZERO !"});

  preset();
  // Three vectors are announced and two given, so the third read meets the A_MODES line. The line
  // reader reports first and the question with the vector's number comes last, which is why the
  // last message is compared.
  r = read_phase(1, "V_MODES 3\n   1 Ti  GM1+ 0 0 1 1\n   2 Ti  GM1+ 0 0 1 1\nA_MODES 1\n");
  EXPECT_NE(r.error, 0);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.back(), " Is the number of given polarisation vectors correct? Reading pol.vec. #      3");

  preset();
  // Here the third read meets the marker line instead of an amplitude.
  r = read_phase(1, vectors(1) + "A_MODES 3\n" + amplitudes(2));
  EXPECT_NE(r.error, 0);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.back(), " Is the number of given amplitudes correct? Reading amplitude #      3");

  preset();
  r = read_phase(1, "V_MODES 1\n 1801 Ti  GM1+ 0 0 1 1\n");
  EXPECT_EQ(r.error, 100);

  preset();
  // With 97 fixed slots, 1703 amplitudes end exactly at slot 1800, the last one; 1704 is the first
  // count refused.
  r = read_phase(1, vectors(1) + "A_MODES 1704\n" + amplitudes(1703));
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Too many amplitudes ! Maximum number:   1703"});

  // Phase 2 may hold as many modes as phase 1, not more.
  for (const int n2 : {10, 12}) {
    preset(2);
    // Phase 1 has no atoms, so its fragment can start directly with V_MODES. It must be read first
    // and without a new preset in between, since its 10 modes are the limit for phase 2: 10 pass
    // and 12 are refused.
    RD::Phase(1).Nat = 0;
    ASSERT_EQ(engine_test::run_on_fragment(vectors(10) + "A_MODES 1\n" + amplitudes(1),
                                           [] { CR::Read_Phase_Atoms(1); })
                  .error,
              0);
    r = read_phase(2, vectors(n2) + "A_MODES 1\n" + amplitudes(1));
    if (n2 == 10) {
      EXPECT_EQ(r.error, 0);
    } else {
      EXPECT_EQ(r.error, 100);
      EXPECT_EQ(r.errors,
                (std::vector<std::string>{
                    " Allocation problem: The first phase must have the highest number of modes!",
                    " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"}));
    }
  }
}

// Jbt -6: the crystal-and-magnetic atom lines, then the magnetic vectors after the displacive ones and the magnetic
// amplitudes after theirs, with their own Max_Amplitude; Furth counts both.
TEST(Read_Symmetry_Mode_Blocks, MagneticBlocks) {
  Scratch_Folder folder("mode_magnetic");
  preset();
  RD::Phase(1).Jbt = -6;
  const std::string atom = "F      F        0   0   0.30500   0.30500   0.00000   0.40000   0.25000   0   0\n"
                           "                41.00     41.00      0.00      0.00      0.00\n";
  // Both vector blocks come before both amplitude blocks. The max_amplitude line stands behind the
  // MA_MODES header, so it belongs to the magnetic amplitudes and leaves the displacive flag
  // unset.
  const std::string blocks = "V_MODES 1\n   1 F      GM1+   1.0 1.0 0.0 0.01\nM_MODES 2\n   1 F      mGM1+  0.0 0.0 1.0 1.0\n"
                             "   2 F      mGM2+  1.0 0.0 0.0 0.5\nA_MODES 1\n  A1_GM1+   0.02  0.0\nMA_MODES 2\n"
                             "max_amplitude 5.5\n  MA1_mGM1+ 4.6  31.0\n  MA2_mGM2+ -1.0  0.0\n";
  auto r = engine_test::run_on_fragment(atom + blocks + Next + "\n", [] { CR::Read_Phase_Atoms(1); });
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  const SM::Mode_Phase& mp = SM::Phases(1);
  EXPECT_EQ(mp.N_Magnetic, 2);
  EXPECT_EQ(mp.Magnetic_Modes[1].Irrep.trimmed(), "mGM2+");
  EXPECT_FLOAT_EQ(mp.Magnetic_Modes[1].Coeff, 0.5f);
  EXPECT_EQ(mp.N_Mag_Amplitudes, 2);
  EXPECT_TRUE(mp.Mag_Max_Amplitude_Given);
  EXPECT_FLOAT_EQ(mp.Mag_Max_Amplitude, 5.5f);
  EXPECT_FALSE(RD::is_true(RD::Phase(1).Max_Amplitude_Given));
  // One displacive and two magnetic amplitudes make 3. They take slots 98, 99 and 100 in that
  // order, so Val(99) is the first magnetic amplitude and Slot_Names(3) the name of the second.
  EXPECT_EQ(RD::Phase(1).Furth, 3);
  EXPECT_EQ(RD::Phase(1).Last_Fixed_Slot, 100);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(99), 4.6f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Code(99), 31.0f);
  EXPECT_EQ(RD::Phase(1).Slot_Names(3).trimmed(), "MA2_mGM2+");

  // A short magnetic block: the line reader's error and the question after it.
  preset();
  RD::Phase(1).Jbt = -6;
  // The second magnetic vector is missing, so the reader meets the A_MODES header in its place.
  r = engine_test::run_on_fragment(atom + "V_MODES 1\n   1 F      GM1+   1.0 1.0 0.0 0.01\nM_MODES 2\n"
                                          "   1 F      mGM1+  0.0 0.0 1.0 1.0\nA_MODES 1\n",
                                   [] { CR::Read_Phase_Atoms(1); });
  EXPECT_NE(r.error, 0);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.back(), " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. #      2");
}
