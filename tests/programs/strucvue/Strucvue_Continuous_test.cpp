// The continuous re-read of the scene file, offscreen: while check box 1208 is on, the loop reads the file again
// at most ten times a second on its timer, takes the box from dialog 103's fields without OK and keeps the CPU idle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/strucvue/session_support.hpp"
#include "programs/strucvue/strucvue_test_support.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Reader.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
}  // namespace

namespace {

using namespace strucvue_test;

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The readings of the scene file since the count was last taken.
long reads_from = 0;
int continuous_reads() { return static_cast<int>(scene.reads_done - reads_from); }

TEST(Strucvue_Continuous, ReReadsOnItsTimerFollowsTheBoxFieldsAndStaysIdle) {
  Scratch s("continuous");
  std::ofstream(s.path("x.svz")) << "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n";
  constexpr int Reads = 20;
  std::string status_on, status_off;
  std::chrono::steady_clock::time_point t0, t1;
  double cpu0 = 0.0, cpu1 = 0.0;
  int reads_in_window = 0;
  bool box_changed = false, waiting = false;
  Scene_Model::Box box_after_change{};
  auto switch_box = [](int on) {
    return [on] {
      K::WDialogSelect(M::Main_Dialog);
      K::WDialogPutCheckBox(M::Continuous_Box, on);
      T::inject(K::FieldChanged, button(M::Main_Dialog, M::Continuous_Box));
    };
  };
  auto watch = [&](int itype, const K::Win_Message& msg) {
    if (!waiting || itype != K::TimerExpired || msg.value1 != M::Reread_Timer) return;
    const int n = continuous_reads();
    if (n == Reads / 2 && !box_changed) {
      // The limits typed into dialog 103, never confirmed with OK.
      K::WDialogSelect(M::Box_Dialog);
      const float limits[6] = {0.25f, 0.75f, -1.0f, 2.0f, 0.0f, 0.5f};
      for (int k = 0; k < 6; ++k) K::WDialogPutReal(M::Box_Fields[k], limits[k]);
      K::WDialogSelect(M::Main_Dialog);
      box_changed = true;
    }
    if (n >= Reads) {
      t1 = std::chrono::steady_clock::now();
      cpu1 = cpu_seconds();
      reads_in_window = n;
      waiting = false;
      kick();
    }
  };
  const Run_Result r = run_viewer({"x"},
                                  {switch_box(1),
                                   [&] {
                                     status_on = status_text();
                                     reads_from = scene.reads_done;
                                     t0 = std::chrono::steady_clock::now();
                                     cpu0 = cpu_seconds();
                                     waiting = true;
                                     Hold_Kick = true;
                                   },
                                   [&] {
                                     if (scene.box) box_after_change = *scene.box;
                                   },
                                   switch_box(0), [&] { status_off = status_text(); }},
                                  watch);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(status_on, "READ CONTINUOUS");
  EXPECT_EQ(status_off, "x.svz");
  const Scene_Model::Box typed{0.25f, 0.75f, -1.0f, 2.0f, 0.0f, 0.5f};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(box_after_change(k), typed(k)) << "the box follows the fields without OK";
  const double wall = std::chrono::duration<double>(t1 - t0).count();
  EXPECT_LE(reads_in_window, static_cast<int>(wall * 10.0) + 2) << "at most ten readings a second";
  EXPECT_LT(cpu1 - cpu0, 0.25 * wall) << "the waits between the readings leave the processor idle";
}

}  // namespace

namespace {

// The scene file replaced whole, as the suite's programs renew it.
void rewrite(const std::string& path, const std::string& text) {
  std::ofstream(path + ".new") << text;
  std::filesystem::rename(path + ".new", path);
}

}  // namespace

TEST(Strucvue_Continuous, TheSceneFollowsTheFileWithin200ms) {
  Scratch s("follows");
  const std::string file = s.path("x.svz");
  const std::string one = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n";
  const std::string three = one + "ATOM O1 O 0.5 0 0\nATOM O2 O 0 0.5 0\n";
  std::ofstream(file) << one;
  std::vector<double> delays;
  std::chrono::steady_clock::time_point written;
  int expected = 0;
  bool waiting = false;
  auto watch = [&](int itype, const K::Win_Message& msg) {
    if (!waiting || itype != K::TimerExpired || msg.value1 != M::Reread_Timer) return;
    if (expected == 0 || Scene_Atoms::atom_count(scene) == expected) {
      const auto now = std::chrono::steady_clock::now();
      if (expected != 0) delays.push_back(std::chrono::duration<double>(now - written).count());
      if (delays.size() == 4) {
        waiting = false;
        kick();
        return;
      }
      expected = delays.size() % 2 == 0 ? 3 : 1;
      rewrite(file, expected == 3 ? three : one);
      written = std::chrono::steady_clock::now();
    }
  };
  auto switch_box = [](int on) {
    return [on] {
      K::WDialogSelect(M::Main_Dialog);
      K::WDialogPutCheckBox(M::Continuous_Box, on);
      T::inject(K::FieldChanged, button(M::Main_Dialog, M::Continuous_Box));
    };
  };
  const Run_Result r = run_viewer({"x"},
                                  {switch_box(1),
                                   [&] {
                                     waiting = true;
                                     Hold_Kick = true;
                                   },
                                   switch_box(0)},
                                  watch);
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(delays.size(), 4u);
  for (double d : delays) EXPECT_LT(d, 0.2) << "the scene shows the rewritten file";
}
