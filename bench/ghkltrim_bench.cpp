// Reading and writing a data-reduction job file with a full twin law (24 domain matrices); absolute (at most 5 ms each).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/Red_File.hpp"

namespace {

namespace fs = std::filesystem;
namespace RF = Red_File;

// Every keyword, and 24 distinct domain matrices of a fixed pattern.
RF::Red_Job full_twin_job(const std::string& file) {
  RF::Red_Job j;
  j.code = "bench";
  j.file_name = file;
  j.title = "Twenty-four domains";
  j.input_file = "bench.hkl";
  j.space_group = "F m -3 m";
  j.cell_lengths = {8.4123f, 8.4123f, 8.4123f};
  j.cell_angles = {90.0f, 90.0f, 90.0f};
  j.cell_given = true;
  j.wavelength = 1.5406f;
  j.wavelength_given = true;
  j.hkl_type = 3;
  j.transformation = RF::Row_Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  j.transformation_given = true;
  j.scale = 1.25f;
  j.scale_given = true;
  j.epsilon = 0.01f;
  j.epsilon_given = true;
  j.kvec = {0.5f, 0.5f, 0.5f};
  j.kvec_given = true;
  j.average_domains = true;
  j.twin = true;
  j.twin_name = "Full law";
  j.twin_type = 2;
  j.domain_count = RF::Max_Domains;
  // The values are multiples of 0.25 between -1.25 and 1.25, which a float holds exactly: for d =
  // 1, i = 1 the sum is 10, so the element is (10 - 5) * 0.25 = 1.25.
  for (int d = 1; d <= RF::Max_Domains; ++d)
    for (int i = 1; i <= 9; ++i) j.domains(d)(i) = static_cast<float>((d * 7 + i * 3) % 11 - 5) * 0.25f;
  j.twin_transformation = RF::Row_Matrix{0, 1, 0, 1, 0, 0, 0, 0, -1};
  j.twin_transformation_given = true;
  j.ub_matrix = RF::Row_Matrix{0.1f, 0, 0, 0, 0.1f, 0, 0, 0, 0.1f};
  j.ub_given = true;
  j.diffractometer = "D9";
  j.twin_space_group = "P m -3 m";
  j.twin_space_group_given = true;
  return j;
}

// Moves the process into a temporary folder of its own, so bare names such as bench.red resolve
// there. Declare it before the first read or write; its lifetime bounds the working-directory
// change, which is process-wide.
struct Bench_Folder {
  fs::path old, dir;
  Bench_Folder() {
    old = fs::current_path();
    dir = fs::temp_directory_path() / ("vx_ghkltrim_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~Bench_Folder() {
    // Leave the folder first: some systems refuse to remove the current directory, and later
    // benchmarks need the old one back.
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

void BM_Write_Red_File(benchmark::State& state) {
  Bench_Folder here;
  RF::Red_Job j = full_twin_job("bench.red");
  for (auto _ : state) {
    RF::write_red_file(j);
    if (j.status != 0) state.SkipWithError("the job was not written");
  }
}
BENCHMARK(BM_Write_Red_File)->Unit(benchmark::kMillisecond);

void BM_Read_Red_File(benchmark::State& state) {
  Bench_Folder here;
  RF::Red_Job j = full_twin_job("bench.red");
  // Written once ahead of the loop, so writing stays out of the measured time.
  RF::write_red_file(j);
  for (auto _ : state) {
    // A new job each pass keeps values of an earlier read from hiding a failed one; its
    // construction is part of the measured time.
    RF::Red_Job back;
    back.file_name = "bench.red";
    RF::read_red_file(back);
    // The count is compared as well as the status, so a read that loses domains is not reported as
    // a timing.
    if (back.status != 0 || back.domain_count != RF::Max_Domains) state.SkipWithError("the job did not read");
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_Read_Red_File)->Unit(benchmark::kMillisecond);

}  // namespace
