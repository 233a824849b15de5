// The engine's reading of a free-format data file (Ins 0), from the opened file to the finished pattern: 200,001
// counts ten a line between blanks, and 20,001 between commas (the separator of the list read's null values and
// repeat counts, which once made each record read again all the records before it). The time per point is the
// figure to watch (at most 60 ns).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

constexpr int Most_Points = 200001;

int points_of(bool commas) { return commas ? 20001 : Most_Points; }

// The file of the layout: a range line, then the counts ten a line, between blanks or between commas.
std::string write_counts(bool commas) {
  const std::string name = commas ? "counts_commas" : "counts_blanks";
  const int points = points_of(commas);
  std::ofstream out(name + ".dat");
  out << (commas ? "  10.0000  0.0005  20.0000\n" : "  10.0000  0.0005  110.0000\n");
  char cell[32];
  for (int i = 0; i < points; ++i) {
    const double c = 1000.0 + 250.0 * ((i * 7919) % 1000) / 1000.0;
    std::snprintf(cell, sizeof cell, commas ? "%.2f," : "%10.2f", c);
    out << cell;
    if (i % 10 == 9 || i + 1 == points) out << '\n';
  }
  return name;
}

// A job of one pattern whose arrays hold the points, its listing open, as the driver leaves it before the read.
void set_up_job() {
  vx_bench::scratch_folder("engine_pattern_data_bench");
  std::ofstream("vardex.dim") << "MaxPOINT=" << Most_Points + 8 << "!\nMaxREFLX=50!\nMaxPARAM=20!\nMaxOVERL=20!\n";
  Vardex_Dimensions::Test_Writes::Deallocate_Arrays();
  Vardex_Test_Access::values<Vardex_Dimensions::Test_Writes::Dimensions_Store>().N_PATT = 1;
  Vardex_Dimensions::Test_Writes::Read_Dim_File();
  Vardex_Dimensions::Test_Writes::Allocate_Arrays();
  Vardex_Run_Data::Test_Writes::Set_Control_Defaults();
  Vardex_Run_Data::Test_Writes::Run.NPATT = 1;
  Vardex_Front_End::Init_Engine_Error();
  Vardex_Pattern_Data::Reset_Pattern_Data_Variables();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "job.out", o);
}

void BM_Free_Format_Read(benchmark::State& state) {
  static const bool job = (set_up_job(), true);
  (void)job;
  const bool commas = state.range(0) != 0;
  const int points = points_of(commas);
  const std::string name = write_counts(commas);
  for (int n = 1; n <= Vardex_Front_End::NPATT_FILES; ++n) Vardex_Front_End::Set_Data_File(n, "", "");
  Vardex_Front_End::Set_Data_File(1, name, ".dat");
  Vardex_Run_Data::Test_Writes::Pattern(1).Ins = 0;
  for (auto _ : state) {
    Vardex_Pattern_Data::Read_Profile_Data(1);
    benchmark::DoNotOptimize(Vardex_Run_Data::Pattern(1).NPTS);
  }
  if (Vardex_Run_Data::Pattern(1).NPTS != points) state.SkipWithError("the file did not give every point");
  state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(state.iterations()) * points * 1e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Free_Format_Read)->ArgName("commas")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
