// Speed of loading the magnetic space-group store: Read_Magnetic_Database against a bare scan of the same
// file (its bytes read whole, every integer outside quotes turned by std::from_chars, nothing stored), and
// Read_Magnetic_Database_Binary against reading the bytes of magnetic_data.bin whole. The two sides are
// timed in alternating batches and the fastest of each is kept. The resident memory that a loaded store
// takes is reported beside the text reader. Set_Shubnikov_Group reads the table on every call: with
// keep-database into the store that stays loaded, without it into a store allocated afresh and released.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "paired_timing.hpp"

namespace {

namespace MD = ORVL_Magnetic_Database;
namespace MS = ORVL_Magnetic_Symmetry;

std::string whole_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
  return bytes;
}

// The sum of every integer of the file outside quotes, and how many there are.
struct Scan {
  long long sum = 0;
  long count = 0;
};
Scan scan_integers(const std::string& path) {
  const std::string b = whole_file(path);
  Scan s;
  const char* p = b.data();
  const char* end = p + b.size();
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t') {
      ++p;
    } else if (c == '\'' || c == '"') {
      const char* q = std::find(p + 1, end, c);
      p = q < end ? q + 1 : end;
    } else {
      const char* q = p;
      while (q < end && *q != ' ' && *q != ',' && *q != '\n' && *q != '\r' && *q != '\t') ++q;
      int v = 0;
      auto [at, ec] = std::from_chars(p + (*p == '+' ? 1 : 0), q, v);
      if (ec == std::errc() && at == q) {
        s.sum += v;
        ++s.count;
      }
      p = q;
    }
  }
  return s;
}

// Resident set of this process in MiB.
double resident_mib() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const std::string Share = VX_BENCH_SHARE_DIR;
const std::string Text_File = Share + "/Docs/magnetic_data.txt";

void BM_Read_Magnetic_Database(benchmark::State& state) {
  ::setenv("VARDEX", Share.c_str(), 1);
  MD::Release_Magnetic_Database();
  const double before = resident_mib();
  MD::Read_Magnetic_Database();
  if (MD::Database_Error) {
    state.SkipWithError(MD::Database_Error_Text.trimmed().c_str());
    return;
  }
  const double loaded = resident_mib() - before;
  for (auto _ : state) {
    vx_bench::time_against_peer(
        state, [] { MD::Read_Magnetic_Database(); },
        [] { benchmark::DoNotOptimize(scan_integers(Text_File)); }, 0.5);
  }
  state.counters["store_rss_mib"] = loaded;
  state.counters["integers"] = static_cast<double>(scan_integers(Text_File).count);
  MD::Release_Magnetic_Database();
}
BENCHMARK(BM_Read_Magnetic_Database)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Read_Magnetic_Database_Binary(benchmark::State& state) {
  ::setenv("VARDEX", Share.c_str(), 1);
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vx_magnetic_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  MD::Read_Magnetic_Database();
  if (!MD::Database_Error) MD::Write_Magnetic_Database_Binary();
  if (MD::Database_Error) {
    state.SkipWithError(MD::Database_Error_Text.trimmed().c_str());
  } else {
    for (auto _ : state) {
      vx_bench::time_against_peer(
          state, [] { MD::Read_Magnetic_Database_Binary(); },
          [] { benchmark::DoNotOptimize(whole_file("magnetic_data.bin")); }, 0.5);
    }
    state.counters["file_mib"] =
        static_cast<double>(std::filesystem::file_size("magnetic_data.bin")) / (1024.0 * 1024.0);
  }
  MD::Release_Magnetic_Database();
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Read_Magnetic_Database_Binary)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pn'ma' (8 operators) in its standard setting and in a doubled cell; range(0) 1 keeps the store loaded.
void BM_Set_Shubnikov_Group(benchmark::State& state) {
  ::setenv("VARDEX", Share.c_str(), 1);
  const bool keep = state.range(0) == 1;
  const std::string_view setting = state.range(1) == 1 ? "2a,b,c;0,0,0" : "";
  MS::Magnetic_Space_Group_Type g;
  for (auto _ : state) {
    if (keep)
      MS::Set_Shubnikov_Group("Pn'ma'", setting, g, std::nullopt, std::nullopt, true);
    else
      MS::Set_Shubnikov_Group("Pn'ma'", setting, g);
    if (MS::Magnetic_Symmetry_Error) {
      state.SkipWithError(MS::Magnetic_Symmetry_Error_Text.trimmed().c_str());
      break;
    }
    benchmark::DoNotOptimize(g.Multiplicity);
  }
  state.counters["multiplicity"] = g.Multiplicity;
  MD::Release_Magnetic_Database();
}
BENCHMARK(BM_Set_Shubnikov_Group)
    ->ArgNames({"keep", "doubled"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
