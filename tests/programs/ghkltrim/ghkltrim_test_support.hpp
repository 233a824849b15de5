// What the data-reduction editor's tests share: a folder of their own, files written and read whole, records compared.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Red_File.hpp"
#include "rt/system.hpp"

namespace ghkltrim_test {

namespace fs = std::filesystem;

// A folder named for the process and the case, made current while the case runs.
class Folder {
 public:
  Folder() {
    old_ = fs::current_path();
    dir_ = fs::path(vx::rt::temp_folder()) / ("vx_ghkltrim_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~Folder() {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path old_, dir_;
};

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}
inline std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every field of two records, the reals within the decimals the file writes them with; the output name, the warning
// value and the status are not compared (the file does not carry them back).
inline void expect_same_job(const Red_File::Red_Job& a, const Red_File::Red_Job& b) {
  auto near = [](float x, float y, float tol) { return std::fabs(x - y) <= tol; };
  auto same9 = [&](const Red_File::Row_Matrix& x, const Red_File::Row_Matrix& y) {
    for (int i = 1; i <= 9; ++i)
      if (!near(x(i), y(i), 5e-5f)) return false;
    return true;
  };
  EXPECT_EQ(a.code.trimmed(), b.code.trimmed());
  EXPECT_EQ(a.title.trimmed(), b.title.trimmed());
  EXPECT_EQ(a.input_file.trimmed(), b.input_file.trimmed());
  EXPECT_EQ(a.space_group.trimmed(), b.space_group.trimmed());
  EXPECT_EQ(a.cell_given, b.cell_given);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(near(a.cell_lengths(i), b.cell_lengths(i), 5e-6f)) << "length " << i;
    EXPECT_TRUE(near(a.cell_angles(i), b.cell_angles(i), 5e-5f)) << "angle " << i;
  }
  EXPECT_EQ(a.wavelength_given, b.wavelength_given);
  EXPECT_TRUE(near(a.wavelength, b.wavelength, 5e-6f));
  EXPECT_EQ(a.hkl_type, b.hkl_type);
  EXPECT_EQ(a.transformation_given, b.transformation_given);
  EXPECT_TRUE(same9(a.transformation, b.transformation));
  EXPECT_EQ(a.friedel, b.friedel);
  EXPECT_EQ(a.scale_given, b.scale_given);
  EXPECT_TRUE(near(a.scale, b.scale, std::fabs(a.scale) * 1e-4f));
  EXPECT_EQ(a.epsilon_given, b.epsilon_given);
  EXPECT_TRUE(near(a.epsilon, b.epsilon, 5e-5f));
  EXPECT_EQ(a.kvec_given, b.kvec_given);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(near(a.kvec(i), b.kvec(i), 5e-5f));
  EXPECT_EQ(a.average_domains, b.average_domains);
  EXPECT_EQ(a.powder, b.powder);
  EXPECT_EQ(a.twin, b.twin);
  EXPECT_EQ(a.twin_name.trimmed(), b.twin_name.trimmed());
  EXPECT_EQ(a.twin_type, b.twin_type);
  ASSERT_EQ(a.domain_count, b.domain_count);
  for (int d = 1; d <= a.domain_count; ++d) EXPECT_TRUE(same9(a.domains(d), b.domains(d))) << "domain " << d;
  EXPECT_EQ(a.twin_transformation_given, b.twin_transformation_given);
  EXPECT_TRUE(same9(a.twin_transformation, b.twin_transformation));
  EXPECT_EQ(a.ub_given, b.ub_given);
  EXPECT_TRUE(same9(a.ub_matrix, b.ub_matrix));
  EXPECT_EQ(a.diffractometer.trimmed(), b.diffractometer.trimmed());
  EXPECT_EQ(a.twin_space_group_given, b.twin_space_group_given);
  EXPECT_EQ(a.twin_space_group.trimmed(), b.twin_space_group.trimmed());
}

}  // namespace ghkltrim_test
