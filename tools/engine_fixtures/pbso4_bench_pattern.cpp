// Writes bench/data/pbso4_bench.dat: the engine's calculated pattern plus background of the calculation twin
// bench/data/pbso4_bench_calc.pcr, run in a scratch folder. Not part of the build; compile it against a tree:
//   g++ -std=c++20 -O2 -I lib -I engine tools/engine_fixtures/pbso4_bench_pattern.cpp
//       BUILD/engine/CMakeFiles/vardex_console.dir/front_end/Vardex_Front_End_console.cpp.o
//       BUILD/engine/libvardex_engine.a BUILD/lib/liborvalib.a -o /tmp/pbso4_bench_pattern
// (a tree of shared libraries links the .so files instead, with the tree's sanitizer flags if it has them)
//   /tmp/pbso4_bench_pattern bench/data
// (after python3 tools/engine_fixtures/make_pbso4_bench.py, from the repository root).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace fs = std::filesystem;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pbso4_bench_pattern DATA_DIR\n");
    return 2;
  }
  const fs::path data = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / "vx_pbso4_bench_pattern";
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(data / "pbso4_bench_calc.pcr", work / "pbso4_bench_calc.pcr");
  fs::copy_file(data / "pbso4_bench.dat", work / "pbso4_bench.dat");
  vx::rt::set_current_folder(work.string());

  vx::rt::OpenOptions w;
  w.status = "replace";
  w.action = "write";
  vx::rt::open(77, "screen.txt", w);
  FE::Set_Screen_Unit(77);
  FE::Set_Job_Code("pbso4_bench_calc");
  FE::Set_Data_File(1, "pbso4_bench", ".dat");
  vx::rt::OpenOptions r;
  r.status = "old";
  r.action = "read";
  try {
    vx::rt::open(Vardex_Control_Reader::PCR_Unit, "pbso4_bench_calc.pcr", r);
    Vardex_Control_Reader::Read_Control_File();
    vx::rt::close(Vardex_Control_Reader::PCR_Unit);
    if (ORVL_Text_Tools::Input_Error_Code != 0) {
      std::fprintf(stderr, "reader error %d (see %s/screen.txt)\n", ORVL_Text_Tools::Input_Error_Code,
                   work.c_str());
      return 1;
    }
    vx::rt::open(7, "pbso4_bench_calc.out", w);
    vx::rt::open(8, "pbso4_bench_calc.sum", w);
    Vardex_Setup::Treat_Control_Content();
    int interrupted = 0;
    Vardex_Refinement_Cycles::Refine_Cycles(interrupted, RD::Run.N_Refined);
  } catch (const vx::rt::Stop_Request& s) {
    std::fprintf(stderr, "the engine stopped with status %d (see %s/screen.txt)\n", s.code(), work.c_str());
    return 1;
  }
  const RD::Pattern_Record& pat = RD::Pattern(1);
  std::ostringstream out;
  char b[64];
  std::snprintf(b, sizeof b, "%.3f %.3f %.3f", static_cast<double>(pat.Thmin), static_cast<double>(pat.Step),
                static_cast<double>(pat.Thmax));
  out << b << "  PbSO4 cycle benchmark, calculated by tools/engine_fixtures/pbso4_bench_pattern.cpp\n";
  for (int i = 1; i <= pat.NPTS; ++i) {
    std::snprintf(b, sizeof b, "%12.4f", static_cast<double>(D::YC(i, 1)) + static_cast<double>(D::BK(i, 1)));
    out << b << (i % 10 == 0 || i == pat.NPTS ? "\n" : "");
  }
  std::ofstream(data / "pbso4_bench.dat") << out.str();
  std::printf("%d points written to %s\n", pat.NPTS, (data / "pbso4_bench.dat").c_str());
  return 0;
}
