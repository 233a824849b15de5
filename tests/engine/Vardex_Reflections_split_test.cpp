// The generated widths of the split pseudo-Voigt with an instrument file: both halves take the instrument's
// Gaussian term, as the widths of the cycles do, so that the first peak windows are as wide as the peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::replaced;

// One element per reflection, in list order from index 0; the three vectors grow together, so one
// index addresses the same reflection in each.
struct Widths {
  std::vector<float> left, right, instrument;
};

// Sets up a job from the control text and copies its widths out. The copy matters: the next call
// fills the same global arrays again. Reading comes after the job is closed, so closing must leave
// the arrays and N_Refl as they were.
Widths generated(const std::string& control, const std::string& code) {
  engine_test::set_up_job_text(control, code, "nacl_n_split.dat");
  engine_test::close_job();
  Widths w;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) {
    w.left.push_back(D::REFS(j, 1, 1));
    w.right.push_back(D::HALFL(j, 1));
    w.instrument.push_back(D::GGI(j, 1));
  }
  return w;
}

TEST(Split_Profile_Generation, BothHalvesTakeTheInstrumentWidth) {
  engine_test::Scratch_Folder folder("split_generation");
  const std::string control = read_text(Data_Dir + "nacl_n_split.pcr");
  engine_test::write_file("nacl_n_split.dat", read_text(Data_Dir + "nacl_n_split.dat"));
  engine_test::write_file("nacl_n_irf_res1.irf", read_text(Data_Dir + "nacl_n_irf_res1.irf"));
  // The ninth number goes from 0 to 1 here, and the lines naming the instrument file are added
  // below; the two edits belong together.
  std::string with_instrument =
      replaced(control, "   1  11   0   0   0   0   0   0   0   0   0   0   0   0\n",
               "   1  11   0   0   0   0   0   0   1   0   0   0   0   0\n");
  with_instrument = replaced(with_instrument, "nacl_n_split.dat\n",
                             "nacl_n_split.dat\n!  Resolution file for Pattern#   1\nnacl_n_irf_res1.irf\n");
  const Widths bare = generated(control, "split_bare");
  const Widths instrument = generated(with_instrument, "split_res");
  ASSERT_EQ(bare.left.size(), instrument.left.size());
  // Without a minimum length, an empty list would pass the loop unchecked.
  ASSERT_GT(bare.left.size(), 10u);
  for (size_t j = 0; j < bare.left.size(); ++j) {
    const float g = instrument.instrument[j];
    EXPECT_GT(g, 0.0f) << j;
    EXPECT_EQ(bare.instrument[j], 0.0f) << j;
    // GGI is already a squared width, so it is added unsquared: a half of 0.3 with g 0.07 gives
    // 0.09 + 0.07 = 0.16, a width of 0.4.
    const float l2 = bare.left[j] * bare.left[j] + g, r2 = bare.right[j] * bare.right[j] + g;
    EXPECT_NEAR(instrument.left[j] * instrument.left[j], l2, 1e-5f * l2) << j;
    EXPECT_NEAR(instrument.right[j] * instrument.right[j], r2, 1e-5f * r2) << j;
  }
}

}  // namespace
