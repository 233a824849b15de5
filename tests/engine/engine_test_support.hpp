// Helpers of the engine tests: a scratch working folder, captured screen lines and file contents.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace engine_test {

namespace D = Vardex_Dimensions::Test_Writes;

inline const std::string Data_Dir = std::string(VX_TEST_DATA_DIR) + "/engine/";

inline std::vector<std::string> file_lines(const std::string& path) { return vxtest::ReadLines(path); }

// The lines as the text of a file, each ended by a newline.
inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The n lines that follow the first line equal to head (fewer at the end of the list; none without head).
inline std::vector<std::string> lines_after(const std::vector<std::string>& lines, const std::string& head,
                                            size_t n) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == head)
      return std::vector<std::string>(lines.begin() + static_cast<long>(i) + 1,
                                      lines.begin() + static_cast<long>(std::min(lines.size(), i + 1 + n)));
  return {};
}

// The file's lines, each ended by a newline whatever the file's own last line had.
inline std::string read_text(const std::string& path) { return join_lines(file_lines(path)); }

// The text with the first occurrence of from replaced by to; a from the text lacks fails the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Widens a single-precision engine value for the double-precision references of a test.
inline double dbl(float v) { return static_cast<double>(v); }

inline void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// Runs the test in a fresh folder of its own and goes back to the old one at the end.
class Scratch_Folder {
 public:
  explicit Scratch_Folder(const std::string& name) {
    old_ = vx::rt::current_folder();
    path_ = vx::rt::temp_folder() + "/vx_engine_" + name + "_" + std::to_string(::getpid());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    vx::rt::set_current_folder(path_);
  }
  ~Scratch_Folder() {
    vx::rt::set_current_folder(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string old_;
  std::string path_;
};

// The listing tests of the reflection generators open the listing unit the same way: replaced in a scratch
// folder of their own, read back after a flush.
class Listing_File {
 public:
  Listing_File(const std::string& folder_name, int unit) : folder(folder_name), unit_(unit) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(unit_, "listing.out", o);
  }
  ~Listing_File() { vx::rt::close(unit_); }
  std::vector<std::string> lines() {
    vx::rt::flush(unit_);
    return file_lines(folder.path() + "/listing.out");
  }
  Scratch_Folder folder;

 private:
  int unit_;
};

// Sends the engine's screen lines to a file for the life of the object.
class Screen_Capture {
 public:
  // Without a name the lines go to a file of the process's own under the temporary folder, removed at the
  // end: cases that run in parallel outside a scratch folder never share it.
  Screen_Capture() : Screen_Capture(vx::rt::temp_folder() + "/vx_screen_" + std::to_string(::getpid()) + ".txt") {
    remove_ = true;
  }
  explicit Screen_Capture(std::string file) : file_(std::move(file)) {
    saved_ = Vardex_Front_End::Screen_Unit;
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(Unit, file_, o);
    Vardex_Front_End::Set_Screen_Unit(Unit);
  }
  ~Screen_Capture() {
    vx::rt::close(Unit);
    Vardex_Front_End::Set_Screen_Unit(saved_);
    std::error_code ec;
    if (remove_) std::filesystem::remove(file_, ec);
  }
  std::vector<std::string> lines() {
    vx::rt::flush(Unit);
    return file_lines(file_);
  }
  static constexpr int Unit = 77;

 private:
  std::string file_;
  int saved_;
  bool remove_ = false;
};

// Runs f, which is expected to stop the run: its last screen line and its exit status (-1 when f returned).
inline std::pair<std::string, int> stop_of(const std::function<void()>& f) {
  Screen_Capture screen;
  int status = -1;
  try {
    f();
  } catch (const vx::rt::Stop_Request& s) {
    status = s.code();
  }
  auto l = screen.lines();
  return {l.empty() ? std::string() : l.back(), status};
}

// Run-sized arrays of a small job: npatt patterns of 10 points and 10 reflections, max_param parameters.
inline void allocate_small_arrays(int max_param, int npatt = 1) {
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = npatt;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = max_param;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 10;
  D::Allocate_Arrays();
}

// The run-sized arrays a structure-factor kernel's test starts from: one pattern of 100 points, 40 reflections and
// 200 parameters.
inline void allocate_kernel_arrays() {
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 100;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 40;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 200;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
}

// Gives the run-sized arrays back and the dimensions their standard values.
inline void restore_standard_arrays() {
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = D::Standard_MaxPOINT;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = D::Standard_MaxREFLX;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = D::Standard_MaxPARAM;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = D::Standard_MaxOVERL;
}

}  // namespace engine_test
