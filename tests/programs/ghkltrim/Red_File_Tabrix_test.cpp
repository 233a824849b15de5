// The calculator reads the cell, wavelength and space group of a job file that the data-reduction editor writes.
#include <gtest/gtest.h>

#include <string>

#include "core/Red_File.hpp"
#include "ghkltrim_test_support.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"

namespace {

namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace EF = Tabrix_Experiment_Files;
namespace RF = Red_File;

TEST(RedFileTabrix, TheCalculatorReadsTheCellWavelengthAndGroupOfAWrittenJob) {
  ghkltrim_test::Folder here;
  RF::Red_Job j;
  j.code = "mono";
  j.file_name = "mono.red";
  j.cell_lengths = {5.123456f, 6.5f, 17.25f};
  j.cell_angles = {90.0f, 101.25f, 90.0f};
  j.cell_given = true;
  j.wavelength = 0.84123f;
  j.wavelength_given = true;
  // The calculator takes SPGR as one free-format text: a group without blanks or slashes (here its number).
  j.space_group = "62";
  j.twin = true;
  j.twin_type = 1;
  RF::write_red_file(j);
  ASSERT_EQ(j.status, 0);

  EF::reset_experiment_files();
  CD::reset_crystal_data();
  bool read = false;
  EF::READ_RED_INPUT_FILE("mono.red", read);
  EXPECT_TRUE(read);
  const float expected[6] = {5.123456f, 6.5f, 17.25f, 90.0f, 101.25f, 90.0f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[static_cast<size_t>(i)], expected[i]) << i;
  EXPECT_TRUE(CD::crystal_data.wavelength_defined);
  EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, 0.84123f);
  EXPECT_TRUE(CD::crystal_data.space_group_defined);
  EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "62");
  CD::reset_crystal_data();
}

}  // namespace
