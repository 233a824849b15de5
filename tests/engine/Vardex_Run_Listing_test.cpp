// The whole listing and summary of the NaCl and anglesite refinements against golden files: every block of the set-up's
// conditions, every cycle's report and the end of the run in their order. The blocks' layouts are checked
// against their formats in their own tests (conditions of the run, pattern and phase, the atom, global,
// background and phase listings of a cycle, reliability factors, Chi2 lines, Bragg R-factors, the parameter
// report, the memory report); here the golden files pin the assembly, compared as numbers
// (support/listing_compare_support.hpp). Dates come from a fixed clock; the CPU times are masked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using engine_test::file_lines;

std::vector<std::string> masked(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const bool cpu = l.find("CPU Time:") != std::string::npos ||
                     (l.size() > 8 && l.compare(l.size() - 8, 8, " minutes") == 0);
    out.push_back(cpu ? std::string("<CPU time>") : l);
  }
  return out;
}

// With VX_GOLDEN_OUT set, the masked files are also written there (to renew the golden files after a change
// that is meant; each renewal is read through by hand before it is committed).
void keep(const std::string& name, const std::vector<std::string>& lines) {
  const char* dir = std::getenv("VX_GOLDEN_OUT");
  if (dir == nullptr) return;
  std::ofstream f(std::string(dir) + "/" + name);
  for (const std::string& l : lines) f << l << "\n";
}

// The NaCl neutron job (multi-pattern layout) and the anglesite X-ray job of the benchmark (single-pattern
// layout, P n m a with five atoms, two wavelengths), each refined to convergence.
TEST(Run_Listing, ListingAndSummaryMatchTheGoldenFiles) {
  struct Job {
    std::string code, folder, data;
    std::vector<std::string> args;
  };
  const std::string bench = std::string(VX_TEST_DATA_DIR) + "/../../bench/data/";
  const std::vector<Job> jobs = {
      {"nacl_n", engine_test::Data_Dir, "nacl_n.dat", {"nacl_n"}},
      {"pbso4_bench", bench, "pbso4_bench.dat", {"pbso4_bench", "pbso4_bench.dat"}},
  };
  for (const Job& j : jobs) {
    engine_test::Scratch_Folder folder("run_listing_" + j.code);
    engine_test::write_file(j.code + ".pcr", engine_test::read_text(j.folder + j.code + ".pcr"));
    engine_test::write_file(j.data, engine_test::read_text(j.folder + j.data));
    const engine_test::Main_Result r = engine_test::run_main_program(j.args);
    ASSERT_EQ(r.code, 0) << j.code;
    for (const char* ext : {".out", ".sum"}) {
      const std::vector<std::string> got = masked(file_lines(j.code + ext));
      keep(j.code + ext, got);
      const std::vector<std::string> want = file_lines(engine_test::Data_Dir + "golden/" + j.code + ext);
      vxtest::ExpectSameListing(got, want, j.code + ext);
    }
  }
}

}  // namespace
