// T4, F62, M84: every pixel of every frame of the runs mapped into reciprocal space and averaged on an hkl grid.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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

// The laboratory vectors of every pixel (vertical index fastest) for the arm at gamma_d, one array per component,
// zero where the detector gives none.
struct Pixel_Vectors {
  std::vector<float> x, y, z;
};
void laboratory_vectors(int nh, int nv, float gamma_d, Pixel_Vectors& z1) {
  const SG::Detector_Settings_Record& d = SG::Detector_Settings;
  const bool usable = d.det_distance > 0.0f && d.pitch_h > 0.0f && d.pitch_v > 0.0f && d.det_shape >= 1 &&
                      d.det_shape <= 3;
  size_t p = 0;
  for (int z = 1; z <= nh; ++z)
    for (int x = 1; x <= nv; ++x) {
      SG::V3f v{};
      if (usable) {
        float gamma = 0.0f, nu = 0.0f, xd = 0.0f, zd = 0.0f, px = static_cast<float>(z), pz = static_cast<float>(x);
        bool err = false;
        SG::Convert_Pixel_Angles(0, gamma_d, gamma, nu, xd, zd, px, pz, err);
        SG::Z1_From_Gamma_Nu(IR::Current_Orient.wave, gamma, nu, v);
      }
      z1.x[p] = v(1);
      z1.y[p] = v(2);
      z1.z[p] = v(3);
      ++p;
    }
}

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
// The pixels dealt out before the slabs are summed (1 MB of pairs, or one frame if larger), in blocks of 512 pairs
// per slab: small enough for the pairs to be read back from the caches. The cells a frame reaches are reached again
// by the next frames, so the grid's part in use stays in the caches as well.
constexpr size_t Batch_Pixels = size_t{1} << 17;
constexpr size_t Block_Pairs = 512;
// The cells computed at a time, then dealt out while still in the first-level cache.
constexpr int Cell_Block = 2048;

struct Grid_Pair {
  uint32_t cell;  // within its slab
  float value;
};

class Slab_Batches {
 public:
  // batch_pixels no fewer than a frame's pixels: a batch then never needs more blocks than the pool holds (all of
  // a slab's blocks are full but its last).
  Slab_Batches(size_t slabs, size_t batch_pixels)
      : blocks_(slabs), next_(slabs, nullptr), end_(slabs, nullptr),
        pool_((batch_pixels / Block_Pairs + slabs + 1) * Block_Pairs), capacity_(batch_pixels) {}

  // Whether n more pixels fit before the slabs must be summed.
  bool room_for(size_t n) const { return dealt_ + n <= capacity_; }

  void deal(const int32_t* cell, const float* value, int n) {
    for (int p = 0; p < n; ++p) {
      const int32_t c = cell[p];
      if (c < 0) continue;
      const size_t s = static_cast<size_t>(c) >> Slab_Shift;
      if (next_[s] == end_[s]) new_block(s);
      *next_[s]++ = Grid_Pair{static_cast<uint32_t>(c & Slab_Mask), value[p]};
    }
    dealt_ += static_cast<size_t>(n);
  }

  // Every slab's pixels onto the grid, in the order they were dealt, then an empty batch.
  void sum_into(float* sum, float* count) {
    for (size_t s = 0; s < blocks_.size(); ++s) {
      float* const sum_slab = sum + (s << Slab_Shift);
      float* const count_slab = count + (s << Slab_Shift);
      for (size_t b = 0; b < blocks_[s].size(); ++b) {
        const Grid_Pair* first = pool_.data() + blocks_[s][b] * Block_Pairs;
        const Grid_Pair* last = b + 1 < blocks_[s].size() ? first + Block_Pairs : next_[s];
        for (const Grid_Pair* q = first; q != last; ++q) {
          count_slab[q->cell] += 1.0f;
          sum_slab[q->cell] += q->value;
        }
      }
      blocks_[s].clear();
      next_[s] = end_[s] = nullptr;
    }
    used_ = 0;
    dealt_ = 0;
  }

 private:
  void new_block(size_t s) {
    blocks_[s].push_back(used_);
    next_[s] = pool_.data() + used_ * Block_Pairs;
    end_[s] = next_[s] + Block_Pairs;
    ++used_;
  }

  std::vector<std::vector<size_t>> blocks_;
  std::vector<Grid_Pair*> next_, end_;
  std::vector<Grid_Pair> pool_;
  size_t capacity_;
  size_t used_ = 0, dealt_ = 0;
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

bool map_hkl_grid(const vx::rt::Vec<IR::SXtal_Numor>& list, int c, Hkl_Grid& g) {
  const int64_t cells = static_cast<int64_t>(std::max(0, g.n(1))) * std::max(0, g.n(2)) * std::max(0, g.n(3));
  if (cells > std::numeric_limits<int32_t>::max()) return false;
  g.sum.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  g.count.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  const int nh = SG::Detector_Settings.pixels_h, nv = SG::Detector_Settings.pixels_v;
  const int detector_pixels = std::max(0, nh) * std::max(0, nv);
  Pixel_Vectors z1{std::vector<float>(static_cast<size_t>(detector_pixels)),
                   std::vector<float>(static_cast<size_t>(detector_pixels)),
                   std::vector<float>(static_cast<size_t>(detector_pixels))};
  float z1_gamma = std::numeric_limits<float>::quiet_NaN();
  // The cells in memory order, h fastest, as the arrays hold them.
  const Grid_Shape shape{static_cast<float>(g.n(1)), static_cast<float>(g.n(2)), static_cast<float>(g.n(3)),
                         std::max(0, g.n(1)), std::max(0, g.n(1)) * std::max(0, g.n(2))};
  const size_t slabs = (static_cast<size_t>(cells) + Slab_Mask) >> Slab_Shift;
  Slab_Batches batches(slabs, std::max(Batch_Pixels, static_cast<size_t>(detector_pixels)));
  std::vector<int32_t> cell(Cell_Block);
  for (int r = 1; r <= std::min(c, list.size()); ++r) {
    const IR::SXtal_Numor& run = list(list.lbound() + r - 1);
    // A frame holds what the reader gave: never more pixels or frames than its counts array.
    const int frames = std::min(run.nb_frames, run.counts.cols());
    const int pixels = std::min(run.counts.rows(), detector_pixels);
    for (int f = 1; f <= frames; ++f) {
      const Frame_Angles a = frame_angles(run, f);
      if (!(a.gamma_d == z1_gamma)) {
        laboratory_vectors(nh, nv, a.gamma_d, z1);
        z1_gamma = a.gamma_d;
      }
      // One matrix per frame takes a pixel's laboratory vector to hkl, less the grid's origin over the step.
      const Frame_Map m = frame_map(a, g);
      if (!batches.room_for(static_cast<size_t>(pixels))) batches.sum_into(g.sum.data(), g.count.data());
      const float* counts = &run.counts(1, f);
      for (int p = 0; p < pixels; p += Cell_Block) {
        const int n = std::min(Cell_Block, pixels - p);
        frame_cells(m, shape, z1.x.data() + p, z1.y.data() + p, z1.z.data() + p, n, cell.data());
        batches.deal(cell.data(), counts + p, n);
      }
    }
  }
  batches.sum_into(g.sum.data(), g.count.data());
  for (int k = 1; k <= g.n(3); ++k)
    for (int j = 1; j <= g.n(2); ++j)
      for (int i = 1; i <= g.n(1); ++i)
        if (g.count(i, j, k) != 0.0f) g.sum(i, j, k) = g.sum(i, j, k) / g.count(i, j, k);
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
