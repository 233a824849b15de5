// Speed of the grid exports against one fwrite of the same bytes: each benchmark writes a 128^3 grid through
// the export (open, header, values, close) and, as the peer, the very bytes of the file the export made with
// one fopen, fwrite and fclose, into the same folder. The two are timed in alternating batches and the
// fastest batch of each is kept; the counters are ours_ms, peer_ms and ratio = ours / peer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "paired_timing.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"

namespace {

namespace CM = ORVL_Cell_Metrics;
namespace EX = ORVL_Model_Exports;
namespace fs = std::filesystem;

constexpr int N = 128;

// One folder for both sides, removed at the end of the run.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("orvl_grid_export_bench_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};
const Folder& folder() {
  static const Folder f;
  return f;
}

template <typename T>
void fill_random(T* p, size_t n) {
  std::mt19937 gen(12345u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(u(gen));
}

CM::Cell_Type cell() {
  CM::Cell_Type c;
  CM::Set_Cell_Metrics({5.1f, 6.2f, 7.3f}, {90.f, 101.5f, 90.f}, c);
  return c;
}

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The export against one fwrite of the file it wrote, in the same folder.
template <typename Ours>
void against_fwrite(benchmark::State& state, Ours&& ours, const std::string& written) {
  for (auto _ : state) ours();
  if (EX::Export_Error) {
    state.SkipWithError(EX::Export_Error_Message.trimmed().c_str());
    return;
  }
  const std::string bytes = bytes_of(written);
  const std::string target = (folder().path / "peer.bin").string();
  auto peer = [&] {
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  vx_bench::time_against_peer(state, ours, peer, 0.05);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Write_Grid_File(benchmark::State& state) {
  vx::rt::Arr3<float> rho(N, N, N);
  fill_random(rho.data(), rho.size());
  const auto c = cell();
  const std::string name = (folder().path / "ours").string();
  against_fwrite(state, [&] { EX::Write_Grid_File(rho, c, "density", name, "P"); }, name + ".pgrid");
}
BENCHMARK(BM_Write_Grid_File)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every other element along a of a 256 x 128 x 128 array: the values are packed as they are written.
void BM_Write_Grid_File_Section(benchmark::State& state) {
  vx::rt::Arr3<float> rho(2 * N, N, N);
  fill_random(rho.data(), rho.size());
  const auto section = EX::Grid_Section_Of(rho, {1, 1, 1}, {2 * N, N, N}, {2, 1, 1});
  const auto c = cell();
  const std::string name = (folder().path / "ours").string();
  against_fwrite(state, [&] { EX::Write_Grid_File(section, c, "density", name, "P"); }, name + ".pgrid");
}
BENCHMARK(BM_Write_Grid_File_Section)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Write_VTK_Grid(benchmark::State& state) {
  vx::rt::Arr3<float> rho(N, N, N);
  fill_random(rho.data(), rho.size());
  const auto c = cell();
  const std::string name = (folder().path / "ours").string();
  against_fwrite(state, [&] { EX::Write_VTK_Grid(rho, c, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, name); }, name + ".vts");
}
BENCHMARK(BM_Write_VTK_Grid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Write_Grid_File_DP(benchmark::State& state) {
  vx::rt::Arr3<double> rho(N, N, N);
  fill_random(rho.data(), rho.size());
  const auto c = cell();
  const std::string name = (folder().path / "ours").string();
  against_fwrite(state, [&] { EX::Write_Grid_File_DP(rho, c, "density", name, "G"); }, name + ".ggrid");
}
BENCHMARK(BM_Write_Grid_File_DP)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
