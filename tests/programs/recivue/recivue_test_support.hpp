// Helpers of the viewer's data-layer tests: the seam on, the state reset, a working folder, the console captured.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "recivue_gene.hpp"
#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
#include "programs/recivue/core/recivue_test_access.hpp"
#include "programs/recivue/core/recivue_test_access.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace recivue_test {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace fs = std::filesystem;

// The message loop's state, as a case sets it up.
inline RCVU_GEN::Loop_Variables& loop() { return Recivue_Test_Access::values<RCVU_GEN::Loop_Store>(); }

inline std::string data_dir() { return std::string(VX_TEST_DATA_DIR) + "/programs/recivue"; }
inline std::string inputs_dir() { return data_dir() + "/inputs"; }

// The no-file state of a fresh program, with the library's detector and the reflection list as at start.
inline void fresh_state() {
  // Every record of the program as a new process has it: the names of the last export and the last edited file, the
  // electron-diffraction settings and the dialogs' values are otherwise kept from the case before.
  PT::D() = P::Data_Variables{};
  PT::V() = P::View_Variables{};
  loop() = RCVU_GEN::Loop_Variables{};
  vx::kit::WInitialise();
  vx::kit::test::reset();
  RCVU_INIT::Show_Failures_In_Boxes();
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  ORVL_Reflection_Utilities::Allocate_Reflection_List(PT::D().Ref_Obs);
  ORVL_SXtal_Geometry::Detector_Settings = {};
  ORVL_SXtal_Geometry::Detector_Set = false;
  PT::D().Detector_Name = "";
  PT::D().Input_File = "";
  // The program's error mark, which only the read of an input file clears: a case's refusal leaves it raised.
  PT::D().Input_Error = false;
}

// Works in a folder for the life of the object and goes back to the folder before.
class Working_Folder {
 public:
  explicit Working_Folder(const std::string& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~Working_Folder() { fs::current_path(before_); }
  Working_Folder(const Working_Folder&) = delete;
  Working_Folder& operator=(const Working_Folder&) = delete;

 private:
  fs::path before_;
};

// A scratch folder of its own, removed with the object.
class Scratch_Folder {
 public:
  explicit Scratch_Folder(std::string_view tag)
      : path_(vx::rt::temp_folder() + "/vx_recivue_" + std::string(tag) + "_" + std::to_string(::getpid())) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name, std::string_view content) const {
    const std::string f = path_ + "/" + std::string(name);
    std::ofstream(f, std::ios::binary) << content;
    return f;
  }

 private:
  std::string path_;
};

// What the routine writes on the console (unit 6) while it runs.
template <typename F>
std::string console_of(F&& routine) {
  const std::string file = vx::rt::temp_folder() + "/vx_recivue_console_" + std::to_string(::getpid()) + ".txt";
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(6, file, o);
  routine();
  vx::rt::close(6);
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  fs::remove(file);
  return s.str();
}

inline std::vector<float> floats(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

}  // namespace recivue_test
