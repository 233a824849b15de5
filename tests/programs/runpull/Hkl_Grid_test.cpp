// The single-crystal hkl grid: pixels at the hkl of an independent computation, the dialogue and its refusals,
// the filling of empty cells and the grid file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/units.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

namespace {

using vxtest::program::Has;
using vxtest::program::Read;
using vxtest::program::Write;

// Pixel and frame numbers count from 1. Pixel (x, z) is row (z - 1) * 32 + x of a run's counts, so
// x runs fastest.
struct Reference_Pixel {
  int x, z, frame;
  float h, k, l;
};

// tools/instrument_fixtures/hkl_reference.py: the pixels and the hkl numpy gives them.
std::vector<Reference_Pixel> Reference() {
  // A file that cannot be opened gives an empty list, which the size check in the test catches
  // before any element is used.
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/runpull/hkl_reference.txt");
  std::vector<Reference_Pixel> v;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference_Pixel p{};
    s >> p.x >> p.z >> p.frame >> p.h >> p.k >> p.l;
    v.push_back(p);
  }
  return v;
}

// The reference run: T4 geometry, omega scan of three frames, UB a 25-degree turn about z, wavelength 1.
IR::Vec<IR::SXtal_Numor> Runs(int count, int first_number) {
  IR::Vec<IR::SXtal_Numor> list;
  IR::Allocate_SXtal_Numors(count, 0, 0, 0, list);
  for (int r = 1; r <= count; ++r) {
    IR::SXtal_Numor& run = list(r);
    // Numbers run on from first_number: Runs(4, 12) makes runs 12 to 15, and those two ends show
    // up in the name of the grid file.
    run.numor = first_number + r - 1;
    run.scan_type = "omega";
    run.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
    run.nb_frames = 3;
    run.counts.allocate(32 * 32, 3, 0.0f);
    run.frame_values.allocate(4, 3, 0.0f);
    // Row 4 holds the scanned angle, here 30.0, 30.5 and 31.0 for the three frames.
    for (int f = 1; f <= 3; ++f) run.frame_values(4, f) = 30.0f + 0.5f * static_cast<float>(f - 1);
  }
  const float c = std::cos(25.0f * 3.14159265f / 180.0f), s = std::sin(25.0f * 3.14159265f / 180.0f);
  // Wavelength and UB go into state shared by the library, from which the tests later read ub_inv,
  // so Runs has to come before any mapping. A pure rotation stands for a cell with edges 1 and
  // angles 90.
  IR::Update_Instrument_UB(1.0f, SG::M3f{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f});
  // The 32 by 32 pixels must agree with the 1024 rows allocated for counts.
  SG::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  return list;
}

// Units 5 and 6 are redirected to files for as long as a dialogue runs. There is no destructor to
// close them: call Screen once the dialogue is over and before making another Console.
struct Console {
  fs::path dir;
  explicit Console(const std::string& name, const std::string& typed) : dir(vxtest::program::Work("runpull_hkl", name)) {
    // The unit is opened as "old", so the typed text must be on disk first.
    Write(dir / "typed.txt", typed);
    vx::rt::open(5, (dir / "typed.txt").string(), {"old", "read", "asis", "formatted"});
    vx::rt::open(6, (dir / "screen.txt").string(), {"replace", "write", "asis", "formatted"});
  }
  std::string Screen() {
    // Closing before reading makes sure that all output has reached the file.
    vx::rt::close(6);
    vx::rt::close(5);
    return Read(dir / "screen.txt");
  }
};

// The dialogue leaves its grid file in the current folder, which belongs to the whole process. The
// destructor puts the former one back however the block is left.
struct In_Folder {
  fs::path old = fs::current_path();
  explicit In_Folder(const fs::path& d) { fs::current_path(d); }
  ~In_Folder() { fs::current_path(old); }
};

}  // namespace

TEST(RunpullHklGrid, PixelsLandAtTheIndependentHkl) {
  const std::vector<Reference_Pixel> ref = Reference();
  ASSERT_EQ(ref.size(), 4u);
  IR::Vec<IR::SXtal_Numor> list = Runs(1, 12);
  // The four pixels get 100, 200, 300 and 400 and all others stay 0, so a swapped pixel shows and
  // the total must be 1000.
  for (size_t p = 0; p < ref.size(); ++p)
    list(1).counts((ref[p].z - 1) * 32 + ref[p].x, ref[p].frame) = 100.0f * static_cast<float>(p + 1);
  Runpull::Hkl_Grid g;
  // The grid spans h 0.55 to 0.75, k -0.1 to 0 and l 0.15 to 0.30, with a step of 0.002 along each
  // axis.
  g.hmin = {0.55f, -0.1f, 0.15f};
  g.n = {100, 50, 75};
  g.step = {0.2f / 100.0f, 0.1f / 50.0f, 0.15f / 75.0f};
  Runpull::map_hkl_grid(list, 1, g);
  // After mapping, sum holds the mean of a cell, so multiplying by count brings back the total. A
  // reference pixel lost outside the grid would lower it.
  float total = 0.0f;
  for (int k = 1; k <= 75; ++k)
    for (int j = 1; j <= 50; ++j)
      for (int i = 1; i <= 100; ++i) total += g.sum(i, j, k) * g.count(i, j, k);
  EXPECT_FLOAT_EQ(total, 1000.0f);
  for (size_t p = 0; p < ref.size(); ++p) {
    // Cell i is centred on hmin + i * step: h = 0.65 gives (0.65 - 0.55) / 0.002 = 50.
    const int i = static_cast<int>(std::lround((ref[p].h - g.hmin(1)) / g.step(1)));
    const int j = static_cast<int>(std::lround((ref[p].k - g.hmin(2)) / g.step(2)));
    const int k = static_cast<int>(std::lround((ref[p].l - g.hmin(3)) / g.step(3)));
    ASSERT_GE(g.count(i, j, k), 1.0f) << p;
    // Pixels with zero counts may share the cell and lower its mean, but mean times count still
    // gives the one reference value.
    EXPECT_FLOAT_EQ(g.sum(i, j, k) * g.count(i, j, k), 100.0f * static_cast<float>(p + 1))
        << "pixel " << ref[p].x << "," << ref[p].z << " frame " << ref[p].frame << " at " << i << "," << j << "," << k;
  }
}

TEST(RunpullHklGrid, FillingAndTheHalfGigabyte) {
  {
    // Beyond 2^31 - 1 cells the grid is refused before anything is allocated.
    Runpull::Hkl_Grid huge;
    // The product is 2^31, one more than a signed 32-bit integer can hold.
    huge.n = {2048, 1024, 1024};
    EXPECT_FALSE(Runpull::map_hkl_grid(IR::Vec<IR::SXtal_Numor>{}, 0, huge));
    EXPECT_FALSE(huge.sum.allocated());
  }
  // 1000 * 500 * 250 is 125 million cells, or 500 million bytes at four bytes each, and still
  // passes. One more layer makes 502 million and is refused.
  EXPECT_FALSE(Runpull::hkl_grid_too_large(1000, 500, 250));
  EXPECT_TRUE(Runpull::hkl_grid_too_large(1000, 500, 251));
  Runpull::Hkl_Grid g;
  // With these sizes only (2, 2, 2) and (2, 2, 3) are inner cells; every other cell lies on a
  // face.
  g.n = {3, 3, 4};
  g.sum.allocate(3, 3, 4, 0.0f);
  const float around[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  g.sum(1, 2, 2) = around[0];
  g.sum(3, 2, 2) = around[1];
  g.sum(2, 1, 2) = around[2];
  g.sum(2, 3, 2) = around[3];
  g.sum(2, 2, 1) = around[4];
  g.sum(2, 2, 3) = around[5];
  Runpull::fill_hkl_grid(g);
  // The empty cell takes the mean of its six neighbours: (1 + 2 + 3 + 4 + 5 + 6) / 6 = 3.5.
  EXPECT_FLOAT_EQ(g.sum(2, 2, 2), 3.5f);
  // A face cell keeps its zero; the inner cell (2, 2, 3) takes its neighbours' mean from the copy, not the new value.
  EXPECT_EQ(g.sum(1, 1, 1), 0.0f);
  // This cell held 6 before the filling and must hold it afterwards.
  EXPECT_FLOAT_EQ(g.sum(2, 2, 3), 6.0f);
  EXPECT_FLOAT_EQ(g.sum(2, 2, 4), 0.0f);
}

TEST(RunpullHklGrid, DialogueRefusalsAndTheGridFile) {
  Runpull::reset_runpull();
  const IR::Vec<IR::SXtal_Numor> list = Runs(4, 12);
  vx::rt::FVec<float, 3> lo{}, hi{};
  Runpull::hkl_range(list, 4, lo, hi);
  std::ostringstream range;
  // Nine significant digits bring a float back unchanged, so the typed limits equal the computed
  // ones and are not refused as out of range.
  range.precision(9);
  // The first line is the lower limit, the second the upper. Typing the first line twice gives
  // hmin equal to hmax, which counts as wrongly ordered.
  range << lo(1) << " " << lo(2) << " " << lo(3) << "\n" << hi(1) << " " << hi(2) << " " << hi(3) << "\n";
  // Out of range, wrongly ordered, then the computed range itself; a division below 1, too many, then 4 4 4.
  const std::string typed = "9 9 9\n10 10 10\n" + range.str().substr(0, range.str().find('\n') + 1) +
                            range.str().substr(0, range.str().find('\n') + 1) + range.str() +
                            "0 5 5\n1000 500 251\n4 4 4\n";
  Console con("dialogue", typed);
  {
    In_Folder here(con.dir);
    Runpull::ask_hkl_grid(list, 4);
  }
  const std::string screen = con.Screen();
  EXPECT_TRUE(Has(screen, " => Cell parameters:     1.0000    1.0000    1.0000   90.00   90.00   90.00\n")) << screen;
  EXPECT_TRUE(Has(screen, " => Warning! given hmin,hmax out of range!\n"));
  EXPECT_TRUE(Has(screen, " => Warning! All hmin components have to be lower than hmax components!\n"));
  EXPECT_TRUE(Has(screen, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...\n"));
  EXPECT_TRUE(Has(screen, "    Number of divisions :            4           4           4\n")) << screen;
  const std::string bytes = Read(con.dir / "Z_hkl_000012_000015.bin");
  // 80 bytes of title, 20 read below as five floats, 12 read as three integers and four bytes for
  // each of the 64 cells make 368.
  ASSERT_EQ(bytes.size(), 80u + 12u + 8u + 12u + 64u * 4u);
  // The title has 17 characters and is padded with 63 blanks to 80.
  EXPECT_EQ(bytes.substr(0, 80), std::string("Z_HKL Binary File") + std::string(63, ' '));
  float head[5];
  std::memcpy(head, bytes.data() + 80, sizeof head);
  EXPECT_FLOAT_EQ(head[0], 100.0f);
  EXPECT_FLOAT_EQ(head[2], 100.0f);
  EXPECT_FLOAT_EQ(head[3], 90.0f);
  std::int32_t n[3];
  std::memcpy(n, bytes.data() + 100, sizeof n);
  EXPECT_EQ(n[0], 4);
  EXPECT_EQ(n[2], 4);

  // The end of the input ends the dialogue: no grid file.
  Console eof("eof", "9 9 9\n");
  {
    // Only the hmin line was typed here, so the input runs out when hmax is read.
    In_Folder here(eof.dir);
    Runpull::ask_hkl_grid(list, 4);
  }
  EXPECT_TRUE(Has(eof.Screen(), "no grid file written"));
  EXPECT_FALSE(fs::exists(eof.dir / "Z_hkl_000012_000015.bin"));
  Runpull::reset_runpull();
}

TEST(RunpullHklGrid, FrameMatricesAgreeWithThePixelConversion) {
  // Every pixel of a phi scan and of a q-scan through the library's own conversion, cell by cell.
  for (const std::string scan : {"phi", "q-scan"}) {
    IR::Vec<IR::SXtal_Numor> list = Runs(1, 12);
    IR::SXtal_Numor& run = list(1);
    run.scan_type = scan;
    // The table is allocated anew because rows 5 to 7 are filled as well and Runs provides only
    // four.
    run.frame_values.allocate(7, 3, 0.0f);
    for (int f = 1; f <= 3; ++f) {
      const float d = static_cast<float>(f - 1);
      run.frame_values(4, f) = scan == "phi" ? 10.0f + 0.7f * d : 40.0f + 0.3f * d;
      run.frame_values(5, f) = 30.0f - 0.4f * d;
      run.frame_values(6, f) = 20.0f + 0.2f * d;
      run.frame_values(7, f) = 10.0f;
    }
    // Counts whose float sums depend on their order: the grid must add them in frame then pixel order.
    for (int p = 1; p <= 1024; ++p)
      for (int f = 1; f <= 3; ++f) run.counts(p, f) = 0.1f * static_cast<float>(p % 37 + f) + 1000.0f * static_cast<float>(p % 5);
    Runpull::Hkl_Grid g;
    g.hmin = {0.5f, -0.2f, 0.1f};
    g.n = {37, 29, 31};
    g.step = {0.3f / 37.0f, 0.2f / 29.0f, 0.25f / 31.0f};
    Runpull::map_hkl_grid(list, 1, g);
    vx::rt::Arr3<float> count, sum;
    count.allocate(37, 29, 31, 0.0f);
    sum.allocate(37, 29, 31, 0.0f);
    int placed = 0;
    for (int f = 1; f <= 3; ++f)
      for (int z = 1; z <= 32; ++z)
        for (int x = 1; x <= 32; ++x) {
          SG::V3f z4{};
          SG::Z4_From_Numor_Pixel(x, z, f, run, z4);
          const SG::V3f h = vx::rt::matmul(IR::Current_Orient.ub_inv, z4);
          int idx[3];
          bool in = true;
          for (int c = 0; c < 3; ++c) {
            // Rounding gives index 0 to a pixel less than half a step above hmin, and such a pixel
            // is dropped like one beyond n.
            idx[c] = static_cast<int>(std::lround((h(c + 1) - g.hmin(c + 1)) / g.step(c + 1)));
            in = in && idx[c] >= 1 && idx[c] <= g.n(c + 1);
          }
          if (!in) continue;
          count(idx[0], idx[1], idx[2]) += 1.0f;
          sum(idx[0], idx[1], idx[2]) += run.counts((z - 1) * 32 + x, f);
          ++placed;
        }
    // Without this check two nearly empty grids could agree and prove nothing.
    ASSERT_GT(placed, 1000) << scan;
    int differ = 0;
    for (int k = 1; k <= 31; ++k)
      for (int j = 1; j <= 29; ++j)
        for (int i = 1; i <= 37; ++i) {
          const float mean = count(i, j, k) != 0.0f ? sum(i, j, k) / count(i, j, k) : 0.0f;
          // The means are compared bit by bit, and a cell that differs in count, mean or both adds
          // one.
          differ += count(i, j, k) != g.count(i, j, k) || std::memcmp(&mean, &g.sum(i, j, k), sizeof mean) != 0 ? 1 : 0;
        }
    EXPECT_EQ(differ, 0) << scan;
  }
}

TEST(RunpullHklGrid, TheSameGridWhateverTheNumberOfThreads) {
  // Enough frames for several rounds of dealing out on every number of threads, over two runs: an omega scan, then
  // a q-scan whose arm moves each frame. Every grid must be that of one thread, byte for byte; and that one the
  // sum of the pixels in order, but for the few pixels so close to a cell's edge that the library's conversion,
  // turn by turn, puts them on the other side.
  constexpr int Frames = 900;
  IR::Vec<IR::SXtal_Numor> list = Runs(2, 12);
  for (int r = 1; r <= 2; ++r) {
    IR::SXtal_Numor& run = list(r);
    run.scan_type = r == 1 ? "omega" : "q-scan";
    run.nb_frames = Frames;
    run.counts.allocate(32 * 32, Frames, 0.0f);
    run.frame_values.allocate(7, Frames, 0.0f);
    for (int f = 1; f <= Frames; ++f) {
      const float d = static_cast<float>(f - 1) / static_cast<float>(Frames);
      run.frame_values(4, f) = r == 1 ? 28.0f + 4.0f * d : 38.0f + 3.0f * d;
      run.frame_values(5, f) = 31.0f - 2.0f * d;
      run.frame_values(6, f) = 20.0f;
      run.frame_values(7, f) = 10.0f;
      for (int p = 1; p <= 1024; ++p)
        run.counts(p, f) = 0.1f * static_cast<float>((p + 7 * f) % 37) + 1000.0f * static_cast<float>((p + f) % 5);
    }
  }
  Runpull::Hkl_Grid g;
  vx::rt::FVec<float, 3> hi{};
  // The limits cover both runs, yet pixels at the lower edge still round to index 0 and are left
  // out.
  Runpull::hkl_range(list, 2, g.hmin, hi);
  g.n = {40, 30, 20};
  for (int i = 1; i <= 3; ++i) g.step(i) = (hi(i) - g.hmin(i)) / static_cast<float>(g.n(i));
  // This must stay the product of the three sizes in g.n, as the loops and memcmp calls below run
  // over raw data.
  constexpr size_t Cells = 40 * 30 * 20;
  vx::rt::Arr3<float> count, sum;
  count.allocate(40, 30, 20, 0.0f);
  sum.allocate(40, 30, 20, 0.0f);
  long placed = 0;
  for (int r = 1; r <= 2; ++r)
    for (int f = 1; f <= Frames; ++f)
      for (int z = 1; z <= 32; ++z)
        for (int x = 1; x <= 32; ++x) {
          SG::V3f z4{};
          SG::Z4_From_Numor_Pixel(x, z, f, list(r), z4);
          const SG::V3f h = vx::rt::matmul(IR::Current_Orient.ub_inv, z4);
          int idx[3];
          bool in = true;
          for (int c = 0; c < 3; ++c) {
            idx[c] = static_cast<int>(std::lround((h(c + 1) - g.hmin(c + 1)) / g.step(c + 1)));
            in = in && idx[c] >= 1 && idx[c] <= g.n(c + 1);
          }
          if (!in) continue;
          count(idx[0], idx[1], idx[2]) += 1.0f;
          sum(idx[0], idx[1], idx[2]) += list(r).counts((z - 1) * 32 + x, f);
          ++placed;
        }
  ASSERT_GT(placed, 1000000);
  // Cells without pixels are skipped to avoid 0 / 0 and keep their 0.
  for (size_t i = 0; i < Cells; ++i)
    if (count.data()[i] != 0.0f) sum.data()[i] = sum.data()[i] / count.data()[i];
  // g itself is never mapped, so each copy starts from the same limits and empty arrays.
  Runpull::Hkl_Grid one = g;
  ASSERT_TRUE(Runpull::map_hkl_grid(list, 2, one, 1));
  size_t same = 0;
  for (size_t i = 0; i < Cells; ++i)
    same += one.count.data()[i] == count.data()[i] && std::memcmp(&one.sum.data()[i], &sum.data()[i], 4) == 0 ? 1 : 0;
  // More than 23760 of the 24000 cells must agree in count and in every bit of the mean.
  EXPECT_GT(same, Cells * 99 / 100);
  for (const int threads : {2, 3, 8}) {
    Runpull::Hkl_Grid t = g;
    ASSERT_TRUE(Runpull::map_hkl_grid(list, 2, t, threads));
    EXPECT_EQ(std::memcmp(t.count.data(), one.count.data(), sizeof(float) * Cells), 0) << threads;
    EXPECT_EQ(std::memcmp(t.sum.data(), one.sum.data(), sizeof(float) * Cells), 0) << threads;
  }
}
