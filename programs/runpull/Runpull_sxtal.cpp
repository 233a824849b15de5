// T4, F62, M84: every pixel of every frame of the runs mapped into reciprocal space and averaged on an hkl grid.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <latch>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Runpull.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/binary.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Runpull {

namespace {

namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

// The hkl limits the user gave last: they stay from one command line to the next.
vx::rt::FVec<float, 3> Given_Min{}, Given_Max{};

void screen(const std::string& s) { vx::rt::write_line(6, s); }

// The angles of a frame as the pixel conversion takes them: the header's, with the scanned ones from the frame.
struct Frame_Angles {
  float phi, chi, omega, gamma_d;
};
Frame_Angles frame_angles(const IR::SXtal_Numor& run, int f) {
  Frame_Angles a{run.angles(1), run.angles(2), run.angles(3), run.angles(4)};
  const vx::rt::Mat<float>& fv = run.frame_values;
  const int rows = fv.allocated() && f >= 1 && f <= fv.cols() ? fv.rows() : 0;
  const std::string scan = run.scan_type.trimmed();
  if (scan == "omega" && rows >= 4) {
    a.omega = fv(4, f);
  } else if (scan == "phi" && rows >= 4) {
    a.phi = fv(4, f);
  } else if (scan == "q-scan" && rows >= 7) {
    a.gamma_d = fv(4, f);
    a.omega = fv(5, f);
    a.chi = fv(6, f);
    a.phi = fv(7, f);
  }
  return a;
}

// The laboratory vectors of the pixels first..last-1 (vertical index fastest) for the arm at gamma_d, one array
// per component, zero where the detector gives none.
struct Pixel_Vectors {
  std::vector<float> x, y, z;
};
void laboratory_vectors(int nh, int nv, float gamma_d, Pixel_Vectors& z1, size_t first, size_t last) {
  const SG::Detector_Settings_Record& d = SG::Detector_Settings;
  const bool usable = d.det_distance > 0.0f && d.pitch_h > 0.0f && d.pitch_v > 0.0f && d.det_shape >= 1 &&
                      d.det_shape <= 3;
  for (size_t p = first; p < last && nv > 0 && nh > 0; ++p) {
    SG::V3f v{};
    if (usable) {
      float gamma = 0.0f, nu = 0.0f, xd = 0.0f, zd = 0.0f;
      float px = static_cast<float>(p / static_cast<size_t>(nv) + 1), pz = static_cast<float>(p % static_cast<size_t>(nv) + 1);
      bool err = false;
      SG::Convert_Pixel_Angles(0, gamma_d, gamma, nu, xd, zd, px, pz, err);
      SG::Z1_From_Gamma_Nu(IR::Current_Orient.wave, gamma, nu, v);
    }
    z1.x[p] = v(1);
    z1.y[p] = v(2);
    z1.z[p] = v(3);
  }
}

// A frame of a run and the pixels it holds.
struct Frame_Job {
  const IR::SXtal_Numor* run;
  int f;
  int pixels;
};

// UB^-1 Phi^T Chi^T Omega^T of a frame, over the grid's steps, and the grid's origin in steps (columns in a).
struct Frame_Map {
  float a[9];
  float o[3];
};
Frame_Map frame_map(const Frame_Angles& f, const Hkl_Grid& g) {
  const SG::M3f ot = vx::rt::transpose(SG::Phi_Matrix(f.omega));
  const SG::M3f ct = vx::rt::transpose(SG::Chi_Matrix(f.chi));
  const SG::M3f pt = vx::rt::transpose(SG::Phi_Matrix(f.phi));
  const SG::M3f& inv = IR::Current_Orient.ub_inv;
  // The product in double, so that the one matrix is as close to the four turns as a float matrix can be.
  double m[3][3] = {}, t[3][3] = {}, u[3][3] = {};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) t[i - 1][j - 1] += static_cast<double>(ct(i, k)) * static_cast<double>(ot(k, j));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) u[i - 1][j - 1] += static_cast<double>(pt(i, k)) * t[k - 1][j - 1];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) m[i - 1][j - 1] += static_cast<double>(inv(i, k)) * u[k - 1][j - 1];
  Frame_Map r{};
  for (int i = 0; i < 3; ++i) {
    const double step = static_cast<double>(g.step(i + 1));
    for (int j = 0; j < 3; ++j) r.a[j * 3 + i] = static_cast<float>(m[i][j] / step);
    r.o[i] = static_cast<float>(static_cast<double>(g.hmin(i + 1)) / step);
  }
  return r;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_GRID_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_GRID_SIMD
#endif

// The cell (memory order, from 0) of each of n pixels of a frame, -1 for those outside the grid, eight pixels at a
// time. Without contraction the wider vector units give the same roundings as the plain ones, and as one pixel at
// a time would.
struct Grid_Shape {
  float n1, n2, n3;
  int32_t stride2, stride3;
};
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

VX_GRID_SIMD void frame_cells(const Frame_Map& m, const Grid_Shape& s, const float* x, const float* y,
                              const float* z, int n, int32_t* cell) {
  const F8 zero{};
  const F8 a0 = zero + m.a[0], a1 = zero + m.a[1], a2 = zero + m.a[2], a3 = zero + m.a[3], a4 = zero + m.a[4],
           a5 = zero + m.a[5], a6 = zero + m.a[6], a7 = zero + m.a[7], a8 = zero + m.a[8];
  const F8 o0 = zero + m.o[0], o1 = zero + m.o[1], o2 = zero + m.o[2];
  const F8 half = zero + 0.5f, h1 = zero + (s.n1 + 0.5f), h2 = zero + (s.n2 + 0.5f), h3 = zero + (s.n3 + 0.5f);
  const I8 none = I8{} - 1, stride2 = I8{} + s.stride2, stride3 = I8{} + s.stride3;
  // The last pixels go through a padded copy.
  float tx[8] = {}, ty[8] = {}, tz[8] = {};
  int32_t tc[8];
  for (int p = 0; p < n; p += 8) {
    const int left = std::min(8, n - p);
    const float* px = x + p;
    const float* py = y + p;
    const float* pz = z + p;
    int32_t* pc = left == 8 ? cell + p : tc;
    if (left < 8) {
      std::copy(px, px + left, tx);
      std::copy(py, py + left, ty);
      std::copy(pz, pz + left, tz);
      px = tx;
      py = ty;
      pz = tz;
    }
    F8 vx, vy, vz;
    std::memcpy(&vx, px, sizeof vx);
    std::memcpy(&vy, py, sizeof vy);
    std::memcpy(&vz, pz, sizeof vz);
    const F8 u1 = a0 * vx + a3 * vy + a6 * vz - o0;
    const F8 u2 = a1 * vx + a4 * vy + a7 * vz - o1;
    const F8 u3 = a2 * vx + a5 * vy + a8 * vz - o2;
    // Rounded half away from zero; what rounds outside 1..n falls in no cell. For these positive values u + 0.5
    // truncated is that rounding (the sum is exact or rounds to the integer it reaches). Values outside are
    // replaced before the conversion, which they could overflow.
    const I8 in = (u1 >= half) & (u1 < h1) & (u2 >= half) & (u2 < h2) & (u3 >= half) & (u3 < h3);
    const I8 i = __builtin_convertvector((in ? u1 : half) + half, I8);
    const I8 j = __builtin_convertvector((in ? u2 : half) + half, I8);
    const I8 k = __builtin_convertvector((in ? u3 : half) + half, I8);
    const I8 c = (i - 1) + stride2 * (j - 1) + stride3 * (k - 1);
    const I8 r = in ? c : none;
    std::memcpy(pc, &r, sizeof r);
    if (left < 8) std::copy(tc, tc + left, cell + p);
  }
}

// The grid in slabs small enough to stay in the second-level cache (sum and count of 32768 cells, 256 KB). The
// pixels of a run of frames are first dealt out to their slabs, each slab's in their own order, then summed slab
// after slab: every cell still takes its pixels in frame then pixel order, as one pass over the pixels would, and
// the sums are the same bit for bit; but neighbouring pixels fall a whole hkl plane apart, and summed in that
// order nearly every pixel would miss the caches.
constexpr int Slab_Shift = 15;
constexpr int32_t Slab_Mask = (1 << Slab_Shift) - 1;
// The pixels a worker deals out in a round before the slabs are summed (4 MB of pairs, or one frame if larger), in
// blocks of 512 pairs per slab. The larger the round, the more pixels a slab takes for each time its cells are
// brought into the caches; the smaller, the more of the pairs are read back from the caches.
constexpr size_t Batch_Pixels = size_t{1} << 19;
constexpr size_t Block_Pairs = 512;
// How far ahead the summing fetches the cells of the pairs.
constexpr long Prefetch_Pairs = 32;
// The cells computed at a time, then dealt out while still in the first-level cache.
constexpr int Cell_Block = 2048;

struct Grid_Pair {
  uint32_t cell;  // within its slab
  float value;
};

// A worker's pixels of one round, slab by slab: each slab's pairs in a chain of blocks from one pool, so that
// dealing out never allocates (a worker thread has no one to report a failure to).
class Slab_Batches {
 public:
  // batch_pixels no fewer than the pixels a worker deals out in a round: the pool then always has a block free
  // (all of a slab's blocks are full but its last).
  Slab_Batches(size_t slabs, size_t batch_pixels)
      : head_(slabs, No_Block), tail_(slabs, No_Block), next_(slabs, nullptr), end_(slabs, nullptr),
        link_(batch_pixels / Block_Pairs + slabs + 1, No_Block), pool_(new Grid_Pair[link_.size() * Block_Pairs]) {}

  void deal(const int32_t* cell, const float* value, int n) {
    for (int p = 0; p < n; ++p) {
      const int32_t c = cell[p];
      if (c < 0) continue;
      const size_t s = static_cast<size_t>(c) >> Slab_Shift;
      if (next_[s] == end_[s]) new_block(s);
      *next_[s]++ = Grid_Pair{static_cast<uint32_t>(c & Slab_Mask), value[p]};
    }
  }

  // The pixels dealt to slab s onto the grid, in the order they were dealt; the slab's blocks are then free.
  void sum_slab(size_t s, float* sum, float* count) {
    float* const sum_slab = sum + (s << Slab_Shift);
    float* const count_slab = count + (s << Slab_Shift);
    // Neighbouring pixels often share a cell: its sum then stays in a register while they last, the same additions
    // in the same order without a trip through memory each. The count of pixels goes up by whole numbers, as
    // adding 1 to a real would (which stops at 2^24).
    uint32_t cell = 0;
    float total = sum_slab[0];
    uint32_t pixels = 0;
    const auto put = [&] {
      sum_slab[cell] = total;
      count_slab[cell] = static_cast<float>(std::min<uint32_t>(static_cast<uint32_t>(count_slab[cell]) + pixels,
                                                               uint32_t{1} << 24));
    };
    for (size_t b = head_[s]; b != No_Block; b = link_[b]) {
      const Grid_Pair* first = pool_.get() + b * Block_Pairs;
      const Grid_Pair* last = b == tail_[s] ? next_[s] : first + Block_Pairs;
      for (const Grid_Pair* q = first; q != last; ++q) {
        // The cells a little ahead are fetched while these are summed: a round's first visit to a cell misses the
        // caches, and waiting for each in turn would dominate.
        if (last - q > Prefetch_Pairs) {
          __builtin_prefetch(sum_slab + q[Prefetch_Pairs].cell, 1);
          __builtin_prefetch(count_slab + q[Prefetch_Pairs].cell, 1);
        }
        if (q->cell != cell) {
          put();
          cell = q->cell;
          total = sum_slab[cell];
          pixels = 0;
        }
        total += q->value;
        ++pixels;
      }
    }
    put();
    head_[s] = tail_[s] = No_Block;
    next_[s] = end_[s] = nullptr;
  }

  // An empty pool, once every slab has been summed.
  void reset() { used_ = 0; }

 private:
  static constexpr size_t No_Block = std::numeric_limits<size_t>::max();

  void new_block(size_t s) {
    link_[used_] = No_Block;
    if (tail_[s] == No_Block)
      head_[s] = used_;
    else
      link_[tail_[s]] = used_;
    tail_[s] = used_;
    next_[s] = pool_.get() + used_ * Block_Pairs;
    end_[s] = next_[s] + Block_Pairs;
    ++used_;
  }

  std::vector<size_t> head_, tail_;
  std::vector<Grid_Pair*> next_, end_;
  std::vector<size_t> link_;
  // Left uncleared: only what is dealt is read back, and each worker's pages are first touched by that worker.
  std::unique_ptr<Grid_Pair[]> pool_;
  size_t used_ = 0;
};

enum class Answer { Given, Bad, End };

Answer ask_reals(const std::string& prompt, vx::rt::FVec<float, 3>& v) {
  vx::rt::write_partial(6, prompt);
  vx::rt::flush(6);
  vx::rt::FVec<float, 3> got = v;
  const vx::rt::IoStatus st = vx::rt::read_list(5, got(1), got(2), got(3));
  if (st.code == -1) return Answer::End;
  if (!st.ok()) return Answer::Bad;
  v = got;
  return Answer::Given;
}

}  // namespace

bool hkl_grid_too_large(int n1, int n2, int n3) {
  return 4.0f * static_cast<float>(n1) * static_cast<float>(n2) * static_cast<float>(n3) > 5.0e8f;
}

void hkl_range(const vx::rt::Vec<IR::SXtal_Numor>& list, int c, vx::rt::FVec<float, 3>& hmin,
               vx::rt::FVec<float, 3>& hmax) {
  const IR::SXtal_Numor& first = list(list.lbound());
  hmin = first.hmin;
  hmax = first.hmax;
  const int nh = SG::Detector_Settings.pixels_h, nv = SG::Detector_Settings.pixels_v;
  for (int r = 1; r <= std::min(c, list.size()); ++r) {
    const IR::SXtal_Numor& run = list(list.lbound() + r - 1);
    const int last = std::max(1, run.nb_frames);
    for (int x : {1, nv})
      for (int z : {1, nh})
        for (int f : {1, last}) {
          SG::V3f z4{};
          SG::Z4_From_Numor_Pixel(x, z, f, run, z4);
          const SG::V3f h = vx::rt::matmul(IR::Current_Orient.ub_inv, z4);
          for (int i = 1; i <= 3; ++i) {
            hmin(i) = std::min(hmin(i), h(i));
            hmax(i) = std::max(hmax(i), h(i));
          }
        }
  }
}

bool map_hkl_grid(const vx::rt::Vec<IR::SXtal_Numor>& list, int c, Hkl_Grid& g, int threads) {
  const int64_t cells = static_cast<int64_t>(std::max(0, g.n(1))) * std::max(0, g.n(2)) * std::max(0, g.n(3));
  if (cells > std::numeric_limits<int32_t>::max()) return false;
  g.sum.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  g.count.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  const int nh = SG::Detector_Settings.pixels_h, nv = SG::Detector_Settings.pixels_v;
  const int detector_pixels = std::max(0, nh) * std::max(0, nv);
  // Every frame of the runs in order, with the pixels it holds: never more pixels or frames than the reader gave.
  std::vector<Frame_Job> jobs;
  for (int r = 1; r <= std::min(c, list.size()); ++r) {
    const IR::SXtal_Numor& run = list(list.lbound() + r - 1);
    const int frames = std::min(run.nb_frames, run.counts.cols());
    const int pixels = std::min(run.counts.rows(), detector_pixels);
    for (int f = 1; f <= frames; ++f) jobs.push_back(Frame_Job{&run, f, pixels});
  }
  // The cells in memory order, h fastest, as the arrays hold them.
  const Grid_Shape shape{static_cast<float>(g.n(1)), static_cast<float>(g.n(2)), static_cast<float>(g.n(3)),
                         std::max(0, g.n(1)), std::max(0, g.n(1)) * std::max(0, g.n(2))};
  const size_t slabs = (static_cast<size_t>(cells) + Slab_Mask) >> Slab_Shift;
  const size_t frames_per_deal = std::max<size_t>(1, Batch_Pixels / std::max<size_t>(1, detector_pixels));
  if (threads < 1) threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  const size_t wanted = std::clamp<size_t>(jobs.size(), 1, static_cast<size_t>(threads));

  // Each round, every worker deals out the pixels of its own consecutive frames (the rounds' frames in order, the
  // workers' shares in order), then the slabs are shared out and each slab takes the workers' pixels worker after
  // worker. A cell so takes its pixels in frame then pixel order, whatever the number of workers.
  struct Worker {
    Slab_Batches batches;
    Pixel_Vectors own;  // for frames whose arm is elsewhere
    float own_gamma = std::numeric_limits<float>::quiet_NaN();
    std::vector<int32_t> cell = std::vector<int32_t>(Cell_Block);
  };
  // Everything a worker uses is allocated before the workers start: they never allocate.
  const auto pixel_vectors = [&] {
    return Pixel_Vectors{std::vector<float>(static_cast<size_t>(detector_pixels)),
                         std::vector<float>(static_cast<size_t>(detector_pixels)),
                         std::vector<float>(static_cast<size_t>(detector_pixels))};
  };
  const float common_gamma = jobs.empty() ? 0.0f : frame_angles(*jobs.front().run, jobs.front().f).gamma_d;
  const bool arm_moves = std::any_of(jobs.begin(), jobs.end(), [&](const Frame_Job& j) {
    return !(frame_angles(*j.run, j.f).gamma_d == common_gamma);
  });
  Pixel_Vectors common = pixel_vectors();
  std::vector<Worker> state;
  state.reserve(wanted);
  for (size_t w = 0; w < wanted; ++w)
    state.push_back(Worker{Slab_Batches(slabs, frames_per_deal * static_cast<size_t>(detector_pixels)),
                           arm_moves ? pixel_vectors() : Pixel_Vectors{}});
  size_t workers = 0, per_round = 0, rounds = 0;
  std::atomic<size_t> next_slab{0}, next_mean{0};
  std::optional<std::barrier<>> sync;
  float* const sum = g.sum.data();
  float* const count = g.count.data();

  auto work = [&](size_t w) {
    Worker& me = state[w];
    // The first frame's arm angle serves most runs (omega and phi scans): its vectors are computed once, in shares.
    const size_t share = (common.x.size() + workers - 1) / workers;
    laboratory_vectors(nh, nv, common_gamma, common, std::min(w * share, common.x.size()),
                       std::min((w + 1) * share, common.x.size()));
    sync->arrive_and_wait();
    for (size_t round = 0; round < rounds; ++round) {
      const size_t first = round * per_round, n = std::min(per_round, jobs.size() - first);
      for (size_t j = first + w * n / workers; j < first + (w + 1) * n / workers; ++j) {
        const Frame_Job& job = jobs[j];
        const Frame_Angles a = frame_angles(*job.run, job.f);
        const Pixel_Vectors* z1 = &common;
        if (!(a.gamma_d == common_gamma)) {
          if (!(a.gamma_d == me.own_gamma)) {
            laboratory_vectors(nh, nv, a.gamma_d, me.own, 0, me.own.x.size());
            me.own_gamma = a.gamma_d;
          }
          z1 = &me.own;
        }
        // One matrix per frame takes a pixel's laboratory vector to hkl, less the grid's origin over the step.
        const Frame_Map m = frame_map(a, g);
        const float* counts = &job.run->counts(1, job.f);
        for (int p = 0; p < job.pixels; p += Cell_Block) {
          const int k = std::min(Cell_Block, job.pixels - p);
          frame_cells(m, shape, z1->x.data() + p, z1->y.data() + p, z1->z.data() + p, k, me.cell.data());
          me.batches.deal(me.cell.data(), counts + p, k);
        }
      }
      sync->arrive_and_wait();
      for (size_t s = next_slab++; s < slabs; s = next_slab++)
        for (size_t v = 0; v < workers; ++v) state[v].batches.sum_slab(s, sum, count);
      sync->arrive_and_wait();
      me.batches.reset();
      // Read again only after the next round's first wait, which every worker passes after this.
      if (w == 0) next_slab = 0;
    }
    // The averages, slab by slab.
    for (size_t s = next_mean++; s < slabs; s = next_mean++) {
      const size_t end = std::min(static_cast<size_t>(cells), (s + 1) << Slab_Shift);
      for (size_t i = s << Slab_Shift; i < end; ++i)
        if (count[i] != 0.0f) sum[i] = sum[i] / count[i];
    }
  };
  // The helpers wait until the number of workers is known: with fewer threads than asked for (the system refused
  // one) the frames are shared among those that started; should anything fail before the start, none works.
  std::latch go(1);
  std::vector<std::thread> helpers;
  const auto start = [&](size_t n) {
    workers = n;
    go.count_down();
  };
  try {
    try {
      for (size_t w = 1; w < wanted; ++w)
        helpers.emplace_back([&, w] {
          go.wait();
          if (w < workers) work(w);
        });
    } catch (const std::system_error&) {
    }
    per_round = (helpers.size() + 1) * frames_per_deal;
    rounds = (jobs.size() + per_round - 1) / per_round;
    sync.emplace(static_cast<std::ptrdiff_t>(helpers.size() + 1));
  } catch (...) {
    start(0);
    for (std::thread& t : helpers) t.join();
    throw;
  }
  start(helpers.size() + 1);
  work(0);
  for (std::thread& t : helpers) t.join();
  return true;
}

void fill_hkl_grid(Hkl_Grid& g) {
  const vx::rt::Arr3<float> copy = g.sum;
  for (int k = 2; k <= g.n(3) - 1; ++k)
    for (int j = 2; j <= g.n(2) - 1; ++j)
      for (int i = 2; i <= g.n(1) - 1; ++i)
        if (copy(i, j, k) < 0.001f)
          g.sum(i, j, k) = (copy(i - 1, j, k) + copy(i + 1, j, k) + copy(i, j - 1, k) + copy(i, j + 1, k) +
                            copy(i, j, k - 1) + copy(i, j, k + 1)) /
                           6.0f;
}

bool write_hkl_grid_file(const std::string& name, const Hkl_Grid& g, const vx::rt::FVec<float, 6>& reciprocal) {
  return write_binary_file(name, [&](int u) {
    return vx::rt::write_binary(u, vx::rt::bin_text("Z_HKL Binary File", 80), 100.0f * reciprocal(1),
                                100.0f * reciprocal(2), 100.0f * reciprocal(3), reciprocal(4), reciprocal(5), g.n(1),
                                g.n(2), g.n(3), g.sum);
  });
}

void ask_hkl_grid(const vx::rt::Vec<IR::SXtal_Numor>& list, int c) {
  if (c < 1 || list.size() < 1) return;
  vx::rt::FVec<float, 6> direct{}, reciprocal{};
  SG::Write_UB_Matrix_Params(IR::Current_Orient.ub, std::nullopt, &direct, &reciprocal);
  screen(vx::rt::sformat("(a,3f10.4,3f8.2)", " => Cell parameters: ", direct(1), direct(2), direct(3), direct(4),
                         direct(5), direct(6)));
  vx::rt::FVec<float, 3> cmin{}, cmax{};
  hkl_range(list, c, cmin, cmax);

  Hkl_Grid g;
  for (;;) {
    screen("");
    screen(vx::rt::sformat("(a,3f8.3,a,3f8.3,a)", " => HKL range, hmin=(", cmin(1), cmin(2), cmin(3), ")   hmax=(",
                           cmax(1), cmax(2), cmax(3), ")"));
    const Answer a1 = ask_reals(" => Enter (h,k,l)min: ", Given_Min);
    if (a1 == Answer::End) break;
    const Answer a2 = a1 == Answer::Given ? ask_reals(" => Enter (h,k,l)max: ", Given_Max) : Answer::Bad;
    if (a2 == Answer::End) break;
    if (a2 == Answer::Bad) continue;
    bool inside = true, ordered = true;
    for (int i = 1; i <= 3; ++i) {
      inside = inside && cmin(i) <= Given_Min(i) && Given_Min(i) <= cmax(i) && cmin(i) <= Given_Max(i) &&
               Given_Max(i) <= cmax(i);
      ordered = ordered && Given_Min(i) < Given_Max(i);
    }
    if (!inside) {
      screen(" => Warning! given hmin,hmax out of range!");
      continue;
    }
    if (!ordered) {
      screen(" => Warning! All hmin components have to be lower than hmax components!");
      continue;
    }
    // A division below 1 gives no grid: its question is asked again, as for a grid too large.
    for (;;) {
      vx::rt::write_partial(6, " => Enter the number of divisions for h,k and l: ");
      vx::rt::flush(6);
      vx::rt::FVec<int, 3> n{};
      const vx::rt::IoStatus st = vx::rt::read_list(5, n(1), n(2), n(3));
      if (st.code == -1) break;
      if (!st.ok() || n(1) < 1 || n(2) < 1 || n(3) < 1) continue;
      if (hkl_grid_too_large(n(1), n(2), n(3))) {
        screen(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
        continue;
      }
      g.n = n;
      break;
    }
    break;
  }
  if (g.n(1) < 1) {
    report_runpull_failure("The input ended before the hkl grid was given: no grid file written");
    return;
  }

  g.hmin = Given_Min;
  for (int i = 1; i <= 3; ++i) g.step(i) = (Given_Max(i) - Given_Min(i)) / static_cast<float>(g.n(i));
  vx::rt::write_list(6, "    Number of divisions : ", g.n(1), g.n(2), g.n(3));
  vx::rt::write_list(6, "        h-steps(r.l.u.) : ", g.step(1), g.step(2), g.step(3));
  vx::rt::write_list(6, "      h-steps(1/angstr) : ", g.step(1) * reciprocal(1), g.step(2) * reciprocal(2),
                     g.step(3) * reciprocal(3));
  if (!map_hkl_grid(list, c, g)) {
    report_runpull_failure("Not available in this build: hkl grids of more than 2147483647 cells");
    return;
  }
  fill_hkl_grid(g);
  const std::string name = vx::rt::sformat("(a,i6.6,a,i6.6,a)", "Z_hkl_", list(list.lbound()).numor, "_",
                                           list(list.lbound() + c - 1).numor, ".bin");
  write_hkl_grid_file(name, g, reciprocal);
}

void write_sxtal_grid(const vx::rt::Vec<IR::SXtal_Numor>& list, int c) {
  const Extractor_Settings& S = Settings;
  screen(" => Now we have to construct I(qh,qk,ql)");
  if (c < 1) return;
  const IR::SXtal_Numor& first = list(list.lbound());
  const SG::M3f ub = S.ub_from_file ? S.ub : first.ub;
  const float wave = S.ub_from_file && S.lambda_from_file ? S.lambda : first.wavelength;
  IR::Reset_Instrm_Error();
  IR::Update_Instrument_UB(wave, ub);
  if (IR::Instrm_Error) {
    report_runpull_failure(IR::Instrm_Error_Message.trimmed());
    return;
  }
  if (vx::rt::upper(vx::rt::trim(S.instrument.str())) == "M84")
    SG::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    SG::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  ask_hkl_grid(list, c);
}

}  // namespace Runpull
