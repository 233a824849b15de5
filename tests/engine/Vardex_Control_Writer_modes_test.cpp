#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace CW = Vardex_Control_Writer::detail;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SM = Vardex_Symmetry_Modes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;

namespace {
// The modes of phase ph as the reader would have written them.
SM::Mode_Phase& written_modes(int ph) { return Vardex_Test_Access::values<SM::Mode_Phases_Store>().Phases(ph); }

const std::string Atom = "Ti     TI    0.50000   0.50000   0.51000   0.40000   1.00000   0   0   0   0\n"
                         "                0.00      0.00      0.00      0.00      0.00\n";

// Phase 1 of type jbt with one atom, two vectors, the flags given (as many amplitudes) and, for -6, one magnetic
// vector and nm magnetic amplitudes.
void preset(int jbt, const std::vector<int>& flags, int nm = 0) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = 1;
  RD::Phase(1).Nat = 1;
  RD::Phase(1).Jbt = jbt;
  SM::Reset_Mode_Phases();
  SM::Mode_Phase& mp = written_modes(1);
  SM::Mode_Record r;
  r.Nm = 1;
  r.Atm = "Ti";
  r.Irrep = "GM4-";
  r.V = {0.0f, 0.0f, 0.707107f};
  r.Coeff = 1.5f;
  mp.Vector_Modes = {r, r};
  mp.Vector_Modes[1].Nm = 2;
  mp.N_Vector = 2;
  const int na = static_cast<int>(flags.size());
  mp.N_Amplitudes = na;
  for (int i = 1; i <= na; ++i) mp.Selection(i) = flags[static_cast<size_t>(i - 1)];
  RD::Phase(1).Slot_Names.allocate(std::max(na + nm, 1));
  for (int k = 1; k <= na + nm; ++k) {
    RD::Phase(1).Slot_Names(k) = (k <= na ? "A" : "MA") + std::to_string(k) + "_GM1+";
    RD::Phase_Pattern(1, 1).Val(97 + k) = 0.123456f * static_cast<float>(k);
    RD::Phase_Pattern(1, 1).Code(97 + k) = 10.0f * static_cast<float>(k) + 1.0f;
  }
  if (jbt == -6) {
    r.Irrep = "mGM1+";
    mp.Magnetic_Modes = {r};
    mp.N_Magnetic = 1;
    mp.N_Mag_Amplitudes = nm;
  }
  RD::Phase(1).Furth = na + nm;
}

std::vector<std::string> written() {
  CW::Writer_State w;
  CW::Write_Symmetry_Mode_Blocks(w, 1);
  return w.out.lines;
}

// The blocks written, read back after the atom lines; the error code of the reader.
int read_back(const std::vector<std::string>& lines) {
  std::string text = Atom;
  for (const std::string& l : lines) text += l + "\n";
  return engine_test::run_on_fragment(text + "NEXT\n", [] { CR::Read_Phase_Atoms(1); }).error;
}

}  // namespace

// The selection list in each of its forms, and the flags read back from it.
TEST(Write_Symmetry_Mode_Blocks, SelectionFormsReadBack) {
  Scratch_Folder folder("writer_modes_selection");
  struct Case {
    std::vector<int> flags;
    std::string line;
  };
  const std::vector<Case> cases = {
      {std::vector<int>(12, 1), "A_MODES   12       12"},
      {std::vector<int>(12, 0), "A_MODES   12      -12"},
      {{1, 0, 1}, "A_MODES    3     1 0 1"},
      {std::vector<int>(5, -1), "A_MODES    5    -3"},
      {{2, 0, 0}, "A_MODES    3     2"},
      // Undecided amplitudes beside some switched on and off: the list, or every flag when it is too short.
      {{1, -1, 0, 1, -1, 1}, "A_MODES    6        4    1   -3    4    6"},
      {{1, -1, 0, 2}, "A_MODES    4      1 -1  0  2"},
  };
  for (const Case& c : cases) {
    preset(6, c.flags);
    const std::vector<std::string> lines = written();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], c.line);
    ASSERT_EQ(read_back(lines), 0) << c.line;
    std::vector<int> got;
    for (size_t i = 1; i <= c.flags.size(); ++i) got.push_back(SM::Phases(1).Selection(static_cast<int>(i)));
    EXPECT_EQ(got, c.flags) << c.line;
  }
}

// The blocks of a displacive phase and of a magnetic one, line by line, and the run data read back from them.
TEST(Write_Symmetry_Mode_Blocks, LayoutsAndReadBack) {
  Scratch_Folder folder("writer_modes_layout");
  preset(6, std::vector<int>(12, 1));
  RD::Phase(1).Max_Amplitude = 0.5f;
  RD::Phase(1).Max_Amplitude_Given = RD::L_True;
  std::vector<std::string> lines = written();
  const std::vector<std::string> head = {
      "! Polarisation Vectors of Symmetry Modes for each atom ",
      "V_MODES    2",
      "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff",
      "   1  Ti      GM4-            0.000000  0.000000  0.707107    1.500000",
      "   2  Ti      GM4-            0.000000  0.000000  0.707107    1.500000",
      "! Amplitudes of Symmetry Modes  ",
      "A_MODES   12       12",
      "Max_Amplitude    0.5000",
      "      A1_GM1+             0.123456     11.000000",
  };
  ASSERT_EQ(lines.size(), head.size() + 11);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(lines.back(), "      A12_GM1+            1.481472    121.000000");
  ASSERT_EQ(read_back(lines), 0);
  EXPECT_FLOAT_EQ(RD::Phase(1).Max_Amplitude, 0.5f);
  EXPECT_TRUE(RD::is_true(RD::Phase(1).Max_Amplitude_Given));
  EXPECT_EQ(SM::Phases(1).N_Vector, 2);
  EXPECT_FLOAT_EQ(SM::Phases(1).Vector_Modes[1].V(3), 0.707107f);
  EXPECT_EQ(SM::Phases(1).Vector_Modes[1].Irrep.trimmed(), "GM4-");
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(109), 1.481472f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Code(109), 121.0f);
  EXPECT_EQ(RD::Phase(1).Slot_Names(12).trimmed(), "A12_GM1+");
  EXPECT_EQ(RD::Phase(1).Furth, 12);

  // Jbt -6 with its magnetic blocks; with no magnetic amplitude only the headers and the count.
  for (const int nm : {2, 0}) {
    preset(-6, {1, 1}, nm);
    written_modes(1).Mag_Max_Amplitude = 5.0f;
    written_modes(1).Mag_Max_Amplitude_Given = nm > 0;
    lines = written();
    std::vector<std::string> magnetic = {
        "! Basis Vectors of Magnetic Symmetry Modes for each atom ",
        "M_MODES    1",
        "! Nm  Atm     Irrep               Mx        My        Mz         Coeff",
        "   1  Ti      mGM1+           0.000000  0.000000  0.707107    1.500000",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 9), magnetic);
    std::vector<std::string> tail = {"! Amplitudes of Magnetic Symmetry Modes  ", nm > 0 ? "MA_MODES    2" : "MA_MODES    0"};
    if (nm > 0) {
      tail.push_back("Max_Amplitude    5.0000");
      tail.push_back("      MA3_GM1+            0.370368     31.000000");
      tail.push_back("      MA4_GM1+            0.493824     41.000000");
    }
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail) << nm;
  }
  // (the magnetic atom lines of Jbt -6 are the crystal-and-magnetic layout's, written and read elsewhere)
  preset(0, {1});
  EXPECT_TRUE(written().empty());
}
