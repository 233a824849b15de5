// A job of the engine's pattern reader in a folder of its own, for the tests of the data-file readers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace engine_test {

// Point i (1-based) of a regular grid as the readers round it, the product first and then the sum: stored, the
// product is one that no build fuses with the sum.
inline float grid_point(float first, int i, float step) {
  volatile float offset = static_cast<float>(i - 1) * step;
  return first + offset;
}

// One job of a few patterns in a folder of its own: dimensions, run-sized arrays, presets, listing open.
class Pattern_Job {
 public:
  explicit Pattern_Job(const std::string& name, int max_point = 7000, int npatt = 1) : folder_(name) {
    write_file("vardex.dim", "MaxPOINT=" + std::to_string(max_point) + "!\nMaxREFLX=50!\nMaxPARAM=20!\nMaxOVERL=20!\n");
    Vardex_Dimensions::Test_Writes::Deallocate_Arrays();
    Vardex_Test_Access::values<Vardex_Dimensions::Test_Writes::Dimensions_Store>().N_PATT = npatt;
    Vardex_Dimensions::Test_Writes::Read_Dim_File();
    Vardex_Dimensions::Test_Writes::Allocate_Arrays();
    Vardex_Run_Data::Test_Writes::Set_Control_Defaults();
    Vardex_Run_Data::Test_Writes::Run.NPATT = npatt;
    for (int n = 1; n <= Vardex_Front_End::NPATT_FILES; ++n) {
      Vardex_Front_End::Set_Data_File(n, "", "");
    }
    Vardex_Front_End::Init_Engine_Error();
    Vardex_Pattern_Data::Reset_Pattern_Data_Variables();
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(7, "job.out", o);
  }
  ~Pattern_Job() {
    vx::rt::close(Vardex_Pattern_Data::Data_Unit);
    vx::rt::close(7);
    vx::rt::close(2);
    Vardex_Pattern_Data::Reset_Pattern_Data_Variables();
    Vardex_Dimensions::Test_Writes::Deallocate_Arrays();
    Vardex_Test_Access::values<Vardex_Dimensions::Test_Writes::Dimensions_Store>().N_PATT = 1;
  }
  // Pattern n reads the file written here, name.dat, with the format code given; the file is named to the
  // reader with data_extension.
  void data(int n, const std::string& file, const std::string& content, int ins = 0) {
    write_file(file + ".dat", content);
    name(n, file, data_extension, ins);
  }
  void name(int n, const std::string& file, const std::string& ext, int ins = 0) {
    Vardex_Front_End::Set_Data_File(n, file, ext);
    Vardex_Run_Data::Test_Writes::Pattern(n).Ins = ins;
  }
  // Reads pattern n; the stop code when the reader ended the run.
  std::optional<int> read(int n) {
    try {
      Vardex_Pattern_Data::Read_Profile_Data(n);
    } catch (const vx::rt::Stop_Request& s) {
      return s.code();
    }
    return std::nullopt;
  }
  std::vector<std::string> screen() { return cap_.lines(); }
  std::vector<std::string> listing() {
    vx::rt::flush(7);
    return file_lines("job.out");
  }

 protected:
  std::string data_extension;

 private:
  Scratch_Folder folder_;
  Screen_Capture cap_;
};

// The reader's exit line for a data file it cannot read.
inline const std::string Read_Error = " =>  Error on Intensity file, check your instr parameter!";

// The folder of the data-format fixtures and of the values their generator wrote beside them.
inline std::string formats_dir() { return std::string(VX_TEST_DATA_DIR) + "/engine/pattern_data/formats/"; }

// The values the generator wrote beside a fixture: "key value" lines, then "points N" and lines of
// x y variance [counter number].
struct Expected {
  std::map<std::string, std::string> values;
  std::vector<float> x, y, var;
  std::vector<int> iww;
  bool has(const std::string& k) const { return values.count(k) != 0; }
  float real(const std::string& k) const { return std::stof(values.at(k)); }
  int integer(const std::string& k) const { return std::stoi(values.at(k)); }
};

inline Expected expected_of(const std::string& fixture) {
  Expected e;
  std::ifstream in(formats_dir() + fixture + ".expect");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key != "points") {
      s >> e.values[key];
      continue;
    }
    int n = 0;
    s >> n;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream p(line);
      float x = 0, y = 0, v = 0;
      int c = 1;
      p >> x >> y >> v;
      if (!(p >> c)) c = 1;
      e.x.push_back(x);
      e.y.push_back(y);
      e.var.push_back(v);
      e.iww.push_back(c);
    }
  }
  return e;
}

// The NaCl job of the free-format pattern with its data in another layout (the control file names the data
// file and its format code): refined from the true cell, it gives back the values the pattern was made with.
inline void expect_nacl_converges(const std::string& folder, int ins, const std::string& job,
                                  const std::string& fixture) {
  Scratch_Folder f{folder};
  write_file(job + ".pcr", read_text(formats_dir() + job + ".pcr"));
  write_file(fixture, read_text(formats_dir() + fixture));
  ASSERT_EQ(read_and_set_up_job(job), 0);
  ASSERT_EQ(Vardex_Run_Data::Pattern(1).Ins, ins);
  ASSERT_EQ(Vardex_Run_Data::Pattern(1).NPTS, 2701);
  const Cycle_Run r = run_cycles();
  close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(convergence_cycle(r.lines), 1);
  EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Pattern(1).Glb(1)), 0.02, 2e-4);
  EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Atoms(1).Val(4)), 1.6, 1e-3);
  EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Atoms(2).Val(4)), 1.1, 1e-3);
  EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Phase_Pattern(1, 1).Val(1)), 2.5, 2.5e-4);
  EXPECT_LT(Vardex_Pattern_Statistics::Pattern_Statistics(1).Rwp, 0.01f);
}

}  // namespace engine_test
