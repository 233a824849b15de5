#include "dimensions_test_access.hpp"
#include "reader/Vardex_Control_Reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

namespace {

struct Outcome {
  int stop = -1;  // -1: the loop returned
  std::vector<std::string> screen;
};

// Leaves traces of an earlier job in everything the loop must clear.
void dirty_state() {
  RD::Set_Control_Defaults();
  RD::Run.Restraints_Present = RD::L_True;
  RD::Run.Single_Crystal = 1;
  RD::Phase_Pattern(1, 1).N_Refl = 7;
  RD::Phase_Pattern(D::NPHT, D::NPATT).N_Refl = 9;
  RD::Phase(1).Phase_Counter = 5;
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

Outcome run_phases() {
  Outcome r;
  Screen_Capture screen;
  try {
    CR::Read_Phases();
  } catch (const vx::rt::Stop_Request& s) {
    r.stop = s.code();
  }
  r.screen = screen.lines();
  return r;
}

}  // namespace

// The loop clears the run's tables before the first phase; with no control file open the first
// phase name cannot be read.
TEST(Read_Phases, ClearsTheRunTablesBeforeThePhases) {
  Scratch_Folder folder("phases_clear");
  for (int nph : {1, 3, D::NPHT}) {
    dirty_state();
    RD::Run.Nph = nph;
    Outcome r = run_phases();
    EXPECT_EQ(r.stop, -1) << nph;
    EXPECT_TRUE(r.screen.empty()) << nph;
    EXPECT_EQ(RD::Run.Restraints_Present, RD::L_False) << nph;
    EXPECT_EQ(RD::Run.Single_Crystal, 0) << nph;
    EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0) << nph;
    EXPECT_EQ(RD::Phase_Pattern(D::NPHT, D::NPATT).N_Refl, 0) << nph;
    EXPECT_EQ(RD::Phase(1).Phase_Counter, 0) << nph;
    EXPECT_EQ(TT::Input_Error_Code, 100) << nph;
    EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(), " Error reading the phase name in PCR file. Phase:   1") << nph;
  }
}

// A phase count the phase table cannot hold is an input error, never a walk past the table.
TEST(Read_Phases, PhaseCountOutsideTheTableIsAnError) {
  Scratch_Folder folder("phases_count");
  struct Case {
    int nph;
    std::string line;
  };
  const std::vector<Case> cases = {
      {D::NPHT + 1, " Number of phases out of range (1 to 16):    17"},
      {-2, " Number of phases out of range (1 to 16):    -2"},
      {0, " Number of phases out of range (1 to 16):     0"},
  };
  for (const Case& c : cases) {
    dirty_state();
    RD::Run.Nph = c.nph;
    Outcome r = run_phases();
    EXPECT_EQ(r.stop, -1) << c.nph;
    EXPECT_TRUE(r.screen.empty()) << c.nph;
    EXPECT_EQ(TT::Input_Error_Code, 100) << c.nph;
    ASSERT_EQ(TT::Input_Error_Lines.count, 1) << c.nph;
    EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(), c.line) << c.nph;
    EXPECT_EQ(RD::Phase(1).Phase_Counter, 5) << c.nph;
  }
}
