// Speed of the plotting program's dialogs on the loaded profiles, offscreen, each dialog answered by its user's clicks
// as soon as it shows (so each figure is the dialog opened, filled, answered and its work done).
// - Normalize_By_Monitor over 200 profiles of 5,000 points (monitors 1000, 2000, 3000) and a Y scaling of the same
//   set through dialog 152 (every row ticked, reference 0, present 100, new 50), each against numpy doing the same
//   arithmetic on the same arrays (bench/plotvane_profiles_peer.py under /usr/bin/python3, timed by its own clock and
//   printed back): ratio = ours / numpy's, target <= 1.0. Each is also timed cancelled at the same point (Arg 0),
//   the dialog and its user's input alone, so that the arithmetic's share is the difference of the two figures;
//   and the work of each after the user's answer alone (Normalize_To_Monitor, Scale_Selected_Y), as numpy does it.
// - Sort_Profiles_Dialog on 2,000 profiles of 1,000 points, one "Apply" by temperature: at most 100 ms.
// - Delete_Profiles of every second profile of 2,000 (1,000 points each), confirmed: at most 50 ms.
// - Play_Profiles at the fastest speed over profiles of 10,000 points drawn by the main window's own 2-D plot: at
//   least ten steps a second (steps_per_s: the steps seen in three seconds of the real timer over the time from the
//   first to the last; draw_ms is one step's own drawing, the margin under the 100 ms a step is given).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "peer_script.hpp"
#include "plotvane_window_bench_support.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_win_root.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace D = vanex_dialogs;
namespace VP = vanex_preferences;

// The main window open offscreen with the seam's answers cleared; false when the kit cannot start.
bool open_window() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  T::reset();
  return plotvane_bench::open_main_window();
}

// Profiles as the peer builds them: intensities 100 + 10 k + (i mod 97), variances equal to them, monitors 1000,
// 2000, 3000 in turn, temperatures falling so that a sort by temperature reverses the store.
void fill_store(int profiles, int points) {
  P::Clear_All_Profiles();
  Vanex_Test_Access::store().xspace = "2theta";
  for (int k = 1; k <= profiles; ++k) {
    P::Add_Profile_Slot();
    auto& pat = Vanex_Test_Access::pattern(k);
    P::Clear_Pattern(pat);
    P::Clear_Profile_Info(Vanex_Test_Access::info(k));
    ORVL_Diffraction_Patterns::Allocate_Pattern(pat, points);
    for (int i = 1; i <= points; ++i) {
      pat.x(i) = 10.0f + 0.01f * static_cast<float>(i - 1);
      pat.y(i) = 100.0f + 10.0f * static_cast<float>(k) + static_cast<float>((i - 1) % 97);
      pat.sigma(i) = pat.y(i);
    }
    pat.npts = points;
    pat.scat_var = "2theta";
    pat.xmin = pat.x(1);
    pat.xmax = pat.x(points);
    pat.ymin = pat.y(1);
    pat.ymax = pat.y(points);
    pat.monitor = 1000.0f * static_cast<float>((k - 1) % 3 + 1);
    pat.tsample = static_cast<float>(3000 - k);
    Vanex_Test_Access::info(k).kind = "DATA";
    Vanex_Test_Access::info(k).file_name = std::string(1, 'p').append(std::to_string(k)).append(".dat");
    Vanex_Test_Access::shared().Profile_Shown(k) = true;
  }
  Vanex_Test_Access::shared().Uniform_Profiles = true;
}

// Puts every profile's intensities and variances back as fill_store left them (between timed calls, untimed).
void restore_points() {
  for (int k = 1; k <= P::Store().nperfiles; ++k) {
    auto& pat = Vanex_Test_Access::pattern(k);
    for (int i = 1; i <= pat.npts; ++i) {
      pat.y(i) = 100.0f + 10.0f * static_cast<float>(k) + static_cast<float>((i - 1) % 97);
      pat.sigma(i) = pat.y(i);
    }
  }
}

// Runs act once the dialog shows; its own loop then takes the clicks.
void when_shown(int dialog, std::function<void()> act) {
  QTimer::singleShot(0, [dialog, act]() {
    QWidget* d = T::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else when_shown(dialog, act);
  });
}

double seconds_of(const std::function<void()>& call) {
  const auto t0 = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void peer_counters(benchmark::State& state, const char* mode, int profiles, int points, double ours_ms) {
  state.counters["ours_ms"] = ours_ms;
  std::string text;
  double peer_ms = 0.0;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_PROFILES_PEER_SCRIPT,
                             {mode, std::to_string(profiles), std::to_string(points)}, peer_ms, text)) {
    return state.SetLabel(std::string("numpy peer not run: ").append(text));
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = ours_ms / peer_ms;
}

// range(0) 1: "OK" (the dialog and the scaling), 0: "Cancel" (the dialog alone).
void BM_Normalize_By_Monitor(benchmark::State& state) {
  constexpr int Profiles = 200, Points = 5000;
  if (!open_window()) return state.SkipWithError("the kit cannot start");
  fill_store(Profiles, Points);
  const bool ok = state.range(0) == 1;
  double best = 1e30;
  bool error = true;
  std::string message;
  for (auto _ : state) {
    restore_points();
    when_shown(D::Dialog_Normalize, [ok] { T::click_button(D::Dialog_Normalize, ok ? K::IDOK : K::IDCANCEL); });
    best = std::min(best, seconds_of([&] { D::Normalize_By_Monitor(error, message); }));
    if (error != !ok) return state.SkipWithError(std::string("normalisation: ").append(message).c_str());
  }
  // Profile 1 (monitor 1000) taken to the average monitor, as the peer does.
  double sum = 0.0;
  for (int k = 1; k <= Profiles; ++k) sum += static_cast<double>(P::Pattern(k).monitor);
  const float factor = static_cast<float>(sum / Profiles) / 1000.0f;
  if (ok && P::Pattern(1).y(1) != 110.0f * factor) return state.SkipWithError("profile 1 was not normalised");
  if (ok) peer_counters(state, "normalise", Profiles, Points, best * 1e3);
  else state.counters["ours_ms"] = best * 1e3;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Normalize_By_Monitor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// range(0) 1: "OK"; 0: "Cancel" after the same ticks and values (the dialog and its user's input alone).
void BM_Scaling_Y(benchmark::State& state) {
  constexpr int Profiles = 200, Points = 5000;
  const bool ok = state.range(0) == 1;
  if (!open_window()) return state.SkipWithError("the kit cannot start");
  fill_store(Profiles, Points);
  double best = 1e30;
  bool manual = true, error = true;
  std::string message;
  vx::rt::Vec<int> selection;
  for (auto _ : state) {
    restore_points();
    when_shown(D::Dialog_Scaling_Y, [ok] {
      K::WDialogSelect(D::Dialog_Scaling_Y);
      for (int r = 1; r <= Profiles; ++r) K::WGridPutCellCheckBox(D::Grid_Scaling_Y, 3, r, 1);
      K::WDialogPutCheckBox(D::Check_Scaling_Y_Manual, 0);
      K::WDialogPutReal(D::Field_Scaling_Y_Reference, 0.0f);
      K::WDialogPutReal(D::Field_Scaling_Y_Present, 100.0f);
      K::WDialogPutReal(D::Field_Scaling_Y_New, 50.0f);
      T::click_button(D::Dialog_Scaling_Y, ok ? K::IDOK : K::IDCANCEL);
    });
    selection.deallocate();
    selection.allocate(Profiles, 0);
    best = std::min(best, seconds_of([&] { D::Select_Scaling_Y(manual, selection, error, message); }));
    if (ok ? error || manual : message != "Cancelled")
      return state.SkipWithError(std::string("scaling: ").append(message).c_str());
  }
  if (ok && P::Pattern(1).y(1) != 55.0f) return state.SkipWithError("profile 1 was not halved");
  if (ok) peer_counters(state, "scale_y", Profiles, Points, best * 1e3);
  else state.counters["ours_ms"] = best * 1e3;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Scaling_Y)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// The work each of the two dialogs above does once its user has answered, on the same store and against the same
// numpy figures: the arithmetic the peer does, without the dialog that no peer has (work_ms = the fastest call).
void BM_Normalize_Work(benchmark::State& state) {
  constexpr int Profiles = 200, Points = 5000;
  fill_store(Profiles, Points);
  double sum = 0.0;
  for (int k = 1; k <= Profiles; ++k) sum += static_cast<double>(P::Pattern(k).monitor);
  const float average = static_cast<float>(sum / Profiles);
  double best = 1e30;
  for (auto _ : state) {
    restore_points();
    best = std::min(best, seconds_of([&] { D::Normalize_To_Monitor(average); }));
  }
  if (P::Pattern(1).y(1) != 110.0f * (average / 1000.0f)) return state.SkipWithError("profile 1 was not normalised");
  peer_counters(state, "normalise", Profiles, Points, best * 1e3);
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Normalize_Work)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_Scaling_Y_Work(benchmark::State& state) {
  constexpr int Profiles = 200, Points = 5000;
  fill_store(Profiles, Points);
  vx::rt::Vec<int> selection;
  selection.allocate(Profiles, 1);
  // reference 0, present 100, new 50, as the dialog's row above types them
  const float s = (50.0f - 0.0f) / (100.0f - 0.0f), c = 0.0f * (100.0f - 50.0f) / (100.0f - 0.0f);
  double best = 1e30;
  for (auto _ : state) {
    restore_points();
    best = std::min(best, seconds_of([&] { D::Scale_Selected_Y(selection, Profiles, s, c); }));
  }
  if (P::Pattern(1).y(1) != 55.0f) return state.SkipWithError("profile 1 was not halved");
  peer_counters(state, "scale_y", Profiles, Points, best * 1e3);
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Scaling_Y_Work)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_Sort_Profiles_Dialog(benchmark::State& state) {
  constexpr int Profiles = 2000, Points = 1000;
  if (!open_window()) return state.SkipWithError("the kit cannot start");
  fill_store(Profiles, Points);
  double best = 1e30;
  bool descending = true;
  for (auto _ : state) {
    // Ascending and descending in turn, so that every call moves every record.
    descending = !descending;
    when_shown(D::Dialog_Sort, [descending] {
      K::WDialogSelect(D::Dialog_Sort);
      K::WDialogPutRadioButton(descending ? D::Radio_Sort_Descending : D::Radio_Sort_Ascending);
      T::click_button(D::Dialog_Sort, D::Button_Sort_Apply);
      T::click_button(D::Dialog_Sort, D::Button_Sort_Return);
    });
    best = std::min(best, seconds_of([] { D::Sort_Profiles_Dialog(); }));
    // Temperatures fall with the slot number as filled: descending leaves profile 1 first, ascending brings the last.
    const std::string first = P::Info(1).file_name.trimmed();
    if (first != (descending ? "p1.dat" : "p2000.dat")) return state.SkipWithError("the store was not sorted");
  }
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 100.0;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Sort_Profiles_Dialog)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Delete_Every_Second(benchmark::State& state) {
  constexpr int Profiles = 2000, Points = 1000;
  if (!open_window()) return state.SkipWithError("the kit cannot start");
  double best = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    fill_store(Profiles, Points);
    state.ResumeTiming();
    T::answer_box(1);
    when_shown(D::Dialog_Delete, [] {
      K::WDialogSelect(D::Dialog_Delete);
      for (int r = 2; r <= Profiles; r += 2) K::WGridPutCellCheckBox(D::Grid_Delete, 2, r, 1);
      T::click_button(D::Dialog_Delete, K::IDOK);
    });
    best = std::min(best, seconds_of([] { D::Delete_Profiles(); }));
    if (P::Store().nperfiles != Profiles / 2) return state.SkipWithError("the ticked profiles were not deleted");
  }
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 50.0;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Delete_Every_Second)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Steps of the real timer at speed 100 (10 files a second) over three seconds.
void BM_Play_Fastest(benchmark::State& state) {
  constexpr int Profiles = 5, Points = 10000;
  if (!open_window()) return state.SkipWithError("the kit cannot start");
  fill_store(Profiles, Points);
  Vanex_Test_Access::shared().Uniform_Profiles = false;
  vanex_window_calls::Plot_ReMake();
  double per_second = 0.0, draw_ms = 1e30;
  int steps = 0;
  for (auto _ : state) {
    draw_ms = std::min(draw_ms, 1e3 * seconds_of([] { vanex_window_calls::Plot_Current_Mode(); }));
    // The times (ms since "Play") at which the progress bar moved on, watched every two milliseconds.
    auto moves = std::make_shared<std::vector<qint64>>();
    auto clock = std::make_shared<QElapsedTimer>();
    when_shown(D::Dialog_Play, [moves, clock] {
      K::WDialogSelect(D::Dialog_Play);
      K::WDialogPutTrackbar(D::Trackbar_Speed, 100);
      K::Win_Message m;
      m.win = D::Dialog_Play;
      m.dialog = true;
      m.value1 = D::Trackbar_Speed;
      T::inject(K::FieldChanged, m);
      K::WDialogPutCheckBox(D::Check_Auto_Repeat, 1);
      T::click_button(D::Dialog_Play, D::Button_Play);
      clock->start();
      auto last = std::make_shared<int>(1);
      auto watch = std::make_shared<std::function<void()>>();
      *watch = [moves, clock, last, watch] {
        QWidget* bar = T::field_widget(D::Dialog_Play, D::Progress_Play);
        const int value = bar ? bar->property("value").toInt() : 0;
        if (value != *last) {
          moves->push_back(clock->elapsed());
          *last = value;
        }
        if (clock->elapsed() >= 3000) T::click_button(D::Dialog_Play, D::Button_Play_Exit);
        else QTimer::singleShot(2, *watch);
      };
      QTimer::singleShot(2, *watch);
    });
    D::Play_Profiles();
    if (moves->size() < 2) return state.SkipWithError("playing did not step");
    per_second = 1e3 * static_cast<double>(moves->size() - 1) / static_cast<double>(moves->back() - moves->front());
    steps = static_cast<int>(moves->size());
  }
  state.counters["steps"] = steps;
  state.counters["steps_per_s"] = per_second;
  state.counters["draw_ms"] = draw_ms;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Play_Fastest)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
