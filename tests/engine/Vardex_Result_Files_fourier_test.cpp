// The Fourier reflection file of the layouts that go with the Fourier-program inputs (Fou 2 to 7), written by the
// file writer on the finished NaCl calculation: Fou 5 gives the phase head and no lines, Fou 7 the lines without a
// head, and the signed layouts their own columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace BF = Vardex_Bragg_Factors;
namespace fs = std::filesystem;

TEST(Fourier_File, LayoutsWrittenByTheWriter) {
  engine_test::Scratch_Folder folder("fourier_file");
  engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) D::YC(i, 1) += Vardex_Profile_Calculation::Background_Value(i, 1);
  struct Case {
    int fou;
    bool head;
    size_t width;  // of a reflection line, 0 for none
  };
  for (const Case c : {Case{5, true, 0u}, Case{7, false, 28u}, Case{2, true, 28u}, Case{-2, true, 28u},
                       Case{3, true, 56u}, Case{4, true, 48u}, Case{6, true, 48u}, Case{-6, true, 48u}}) {
    SCOPED_TRACE(c.fou);
    RD::Pattern(1).Fou = c.fou;
    BF::Clear_Result_Tables();
    Vardex_Result_Files::Pattern_Files files(1);
    files.Begin_Phase(1);
    int main_reflections = 0;
    BF::Phase_Intensities(1, 1, [&](const BF::Reflection_Values& r) {
      files.Reflection(r);
      if (r.Code == 1) ++main_reflections;
    });
    files.End_Phase();
    ASSERT_TRUE(files.Finish());
    const std::vector<std::string> l = engine_test::file_lines("nacl_n_calc.fou");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front() == " Phase no.:   1 NaCl                          ", c.head);
    const size_t lines = c.width == 0 ? 0u : static_cast<size_t>(main_reflections);
    ASSERT_EQ(l.size(), (c.head ? 1u : 0u) + lines);
    if (lines > 0) {
      EXPECT_EQ(l.back().size(), c.width) << l.back();
      // The first main reflection of NaCl is 1 1 1.
      EXPECT_EQ(l[c.head ? 1 : 0].substr(0, 12), "   1   1   1");
    }
  }
  RD::Pattern(1).Fou = 0;
  engine_test::close_job();
}

}  // namespace
