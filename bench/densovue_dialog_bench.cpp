// The viewer's instruction file with 800 atoms: its lines formed and written to disk, and the file read back into
// the instructions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "rt/units.hpp"
#include "Densovue_Input_File.hpp"
#include "Densovue_State.hpp"
#include "Staged_Output.hpp"

namespace {

namespace fs = std::filesystem;
namespace DS = Densovue_State;

const fs::path& scratch() {
  static const fs::path root = [] {
    fs::path p = fs::temp_directory_path() / ("vx_densovue_file_bench_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return root;
}

// Every block of the layout, with the whole atom list.
void full_instructions() {
  DS::Fourier_Instructions& in = DS::Instructions;
  in = DS::Fourier_Instructions{};
  in.title = "800 atoms";
  in.cell.Lengths = {12.1f, 13.2f, 14.3f};
  in.cell.Angles = {90.0f, 101.5f, 90.0f};
  in.spg_symbol = "P 1 21/C 1";
  in.grid = {64, 64, 64};
  in.col_h = 1, in.col_k = 2, in.col_l = 3, in.col_fo = 4, in.col_fc = 5, in.col_ph = 6;
  in.list_state = 3;
  in.dist_min = 1.0f, in.dist_max = 3.0f, in.angle_dist_max = 2.5f;
  in.n_peaks_wanted = 20;
  ORVL_Atoms::Allocate_Atom_List(Densovue_Input_File::Atom_Capacity, in.atoms);
  for (int i = 1; i <= in.atoms.Atom_Count; ++i) {
    ORVL_Atoms::Atom_Record& a = in.atoms.Atoms(i);
    a.Label = std::string("C").append(std::to_string(i % 1000));
    a.Position = {(i % 10) * 0.1f, (i % 7) * 0.13f, (i % 13) * 0.07f};
    a.Occupancy = 1.0f;
  }
  DS::State.reflection_file = "job.fou";
}

void BM_Write_800_Atoms(benchmark::State& state) {
  full_instructions();
  const std::string file = (scratch() / "job.inp").string();
  for (auto _ : state) {
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(file, Densovue_Input_File::fourier_input_lines());
    if (!st.ok()) state.SkipWithError(st.message.c_str());
  }
}
BENCHMARK(BM_Write_800_Atoms)->Unit(benchmark::kMillisecond);

void BM_Read_800_Atoms(benchmark::State& state) {
  full_instructions();
  const std::string file = (scratch() / "job.inp").string();
  fs::create_directories(scratch());
  const vx::rt::IoStatus written = Staged_Output::Write_Lines(file, Densovue_Input_File::fourier_input_lines());
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  const vx::rt::IoStatus opened = vx::rt::open(unit, file, o);
  if (!written.ok() || !opened.ok()) {
    state.SkipWithError((written.message + opened.message).c_str());
    return;
  }
  for (auto _ : state) {
    Densovue_Input_File::read_fourier_input(unit);
    if (DS::Instructions.atoms.Atom_Count != 800) state.SkipWithError("atoms lost");
  }
  vx::rt::close(unit);
  fs::remove_all(scratch());
}
BENCHMARK(BM_Read_800_Atoms)->Unit(benchmark::kMillisecond);

}  // namespace
