// The viewer's instruction file with 800 atoms: its lines formed and written to disk, and the file read back into
// the instructions; and the Input Data dialog opened offscreen at each page on that job.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "kit/kit_test.hpp"
#include "rt/units.hpp"
#include "Densovue_Dialogs.hpp"
#include "Densovue_Input_File.hpp"
#include "Densovue_Main.hpp"
#include "core/Densovue_State.hpp"
#include "Staged_Output.hpp"
#include "Densovue_Window_Session.hpp"

namespace {
// The session the benchmarks share, as the window owns one for its whole run.
Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
}  // namespace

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
  DS::Fourier_Instructions& in = session().instructions;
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
  session().state.reflection_file = "job.fou";
}

void BM_Write_800_Atoms(benchmark::State& state) {
  full_instructions();
  const std::string file = (scratch() / "job.inp").string();
  for (auto _ : state) {
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(file, Densovue_Input_File::fourier_input_lines(session()));
    if (!st.ok()) state.SkipWithError(st.message.c_str());
  }
}
BENCHMARK(BM_Write_800_Atoms)->Unit(benchmark::kMillisecond);

void BM_Read_800_Atoms(benchmark::State& state) {
  full_instructions();
  const std::string file = (scratch() / "job.inp").string();
  fs::create_directories(scratch());
  const vx::rt::IoStatus written = Staged_Output::Write_Lines(file, Densovue_Input_File::fourier_input_lines(session()));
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
    Densovue_Input_File::read_fourier_input(session(), unit);
    if (session().instructions.atoms.Atom_Count != 800) state.SkipWithError("atoms lost");
  }
  vx::rt::close(unit);
  fs::remove_all(scratch());
}
BENCHMARK(BM_Read_800_Atoms)->Unit(benchmark::kMillisecond);

// The dialog opened at a page (0: as New opens it), its 612-entry lists filled and, at every page but New's, the
// 800-atom grid written; the dialog ends at its first wait, by its close box.
void BM_Open_Dialog(benchmark::State& state) {
  namespace K = vx::kit;
  namespace D = Densovue_Dialogs;
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    fs::create_directories(scratch());
    ::setenv("HOME", scratch().c_str(), 1);
    K::test::reset();
    Densovue_Main::open_main_window(session());
    return true;
  }();
  (void)ready;
  const int page = static_cast<int>(state.range(0));
  K::Win_Message close;
  close.win = D::Input_Dialog;
  close.dialog = true;
  session().hooks.dialog_idle = [&] { K::test::inject(K::CloseRequest, close); };
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    full_instructions();
    session().state.code = "job";
    state.ResumeTiming();
    if (page == 0) D::instruction_dialog(session());
    else D::instruction_dialog(session(), page);
    rows = session().instructions.atoms.Atom_Count;
  }
  session().hooks.dialog_idle = nullptr;
  if (rows != 800 || !session().state.cancelled) state.SkipWithError("the dialog changed the job");
  state.counters["target_ms"] = 200;
}
BENCHMARK(BM_Open_Dialog)->Arg(0)->Arg(-1)->Arg(102)->Arg(103)->Arg(104)->Arg(106)->Arg(118)->Arg(115)->Arg(109)
    ->Arg(105)->Unit(benchmark::kMillisecond);

}  // namespace
