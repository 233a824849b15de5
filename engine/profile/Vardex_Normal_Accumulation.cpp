#include "profile/Vardex_Normal_Accumulation.hpp"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Vardex_Normal_Accumulation {

// The rows of a block are turned into columns (eight rows a vector), and each tile of elements (j, l) keeps one
// vector of sums per element in registers through the whole block: every lane of a load serves a product that the
// triangle needs, with no broadcasts and nothing below the diagonal but the few pairs at its edge. Each element
// receives its block's sum once, at the end of the block.
struct Row_Block::Layout {
  const float* d;  // count rows of stride entries: d_1 .. d_nv, r, zero past them
  const float* w;
  std::size_t stride;
  int count, nv;
  float* a;
  std::size_t ld;
  float* vx;
  int vx_rows;
  // The scaled rows as columns (the block's rows rounded up to whole vectors, `points` a column, `column_stride`
  // apart): sqrt(w) d_j for j < nv, sqrt(w) r for j = nv.
  float* columns;
  std::size_t points, column_stride;
};

namespace {

using Layout = Row_Block::Layout;

constexpr int Lanes = 8;
// Rows a block holds: as many as a budget of entries allows, so that the columns of a few parameters are long
// enough for each tile's set-up and final sums to weigh little, and those of many still fit the second-level cache.
constexpr int Most_Points = 1024;
constexpr int Least_Points = 64;
constexpr int Block_Entries = 65536;
// The columns lie a cache line more than their length apart: at a length of a power of two every column would start
// in the same few sets of the first-level cache, and the dozens of columns that the copy writes at once would evict
// one another.
constexpr int Column_Gap = 16;

// Where the update of column l (0-based; l == nv is the vector) goes, and its last row (0-based, on or above the
// diagonal and within the rows' entries).
float* column_of(const Layout& q, int l) { return l < q.nv ? q.a + static_cast<std::size_t>(l) * q.ld : q.vx; }
int last_row(int nv, int l) { return std::min(l, nv - 1); }

// The walk along the rows: each row in turn, each product rounded and added, zero entries skipped (a zero times an
// infinite value is not zero). The rounding without the vector unit, and the way of a block that holds a row with
// a non-finite weighted entry, weight or residual.
void walk(const Layout& q) {
  for (int p = 0; p < q.count; ++p) {
    const float* d = q.d + static_cast<std::size_t>(p) * q.stride;
    const float w = q.w[p], r = d[q.nv];
    for (int j = 0; j < q.nv; ++j) {
      if (d[j] == 0.0f) continue;
      const float wd = w * d[j];
      q.vx[j] += r * wd;
      for (int l = j; l < q.nv; ++l) q.a[static_cast<std::size_t>(l) * q.ld + static_cast<std::size_t>(j)] += wd * d[l];
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_FMA_TARGET __attribute__((target("avx2,fma")))

// Eight rows (points p0 .. p0 + 7, entries c0 .. c0 + 7 of each) turned into eight columns: column k holds entry
// c0 + k of the eight rows.
VX_FMA_TARGET inline void transpose_4_in_halves(const __m256 v[4], __m256* o) {
  const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
  const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
  o[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  o[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  o[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  o[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// Four entries at a, and four at b beside them: a load, and a load into both halves, blended (a blend need not wait
// for the shuffle units that the transposes keep busy; an insertion of the half would be one more shuffle).
VX_FMA_TARGET inline __m256 halves(const float* a, const float* b) {
  return _mm256_blend_ps(_mm256_castps128_ps256(_mm_load_ps(a)), _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b)),
                         0xF0);
}

// Halves of rows i and i + 4 side by side (the loads take the lanes that cross the vector's halves), then each
// half's four-by-four transpose within the halves.
VX_FMA_TARGET inline void transpose_8(const float* rows, std::size_t stride, __m256 out[Lanes]) {
  __m256 lo[4], hi[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const float* a = rows + static_cast<std::size_t>(i) * stride;
    const float* b = rows + static_cast<std::size_t>(i + 4) * stride;
    lo[i] = halves(a, b);
    hi[i] = halves(a + 4, b + 4);
  }
  transpose_4_in_halves(lo, out);
  transpose_4_in_halves(hi, out + 4);
}

// Eight scaled rows (stride entries, nv + 1 taken) turned into the columns' entries p0 .. p0 + 7, the columns
// column_stride apart.
VX_FMA_TARGET void eight_rows_to_columns(const float* rows, std::size_t stride, int nv, float* to,
                                         std::size_t column_stride, std::size_t p0) {
  const int columns = nv + 1;
  int c0 = 0;
  for (; c0 + Lanes / 2 < columns; c0 += Lanes) {
    __m256 col[Lanes];
    transpose_8(rows + static_cast<std::size_t>(c0), stride, col);
#pragma GCC unroll 8
    for (int k = 0; k < Lanes; ++k)
      if (c0 + k < columns) _mm256_store_ps(to + static_cast<std::size_t>(c0 + k) * column_stride + p0, col[k]);
  }
  if (c0 < columns) {
    // At most four columns left: the first half of each row only.
    __m256 lo[4], col[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
      lo[i] = halves(rows + static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(c0),
                     rows + static_cast<std::size_t>(i + 4) * stride + static_cast<std::size_t>(c0));
    transpose_4_in_halves(lo, col);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
      if (c0 + k < columns) _mm256_store_ps(to + static_cast<std::size_t>(c0 + k) * column_stride + p0, col[k]);
  }
}

// The four sums of the lanes of a0 .. a3.
VX_FMA_TARGET inline __m128 lane_sums(__m256 a0, __m256 a1, __m256 a2, __m256 a3) {
  const __m256 h = _mm256_hadd_ps(_mm256_hadd_ps(a0, a1), _mm256_hadd_ps(a2, a3));
  return _mm_add_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
}

// A register tile of the elements (j0 + b, l0 + c), b < R, c < K: R * K vectors of sums, each lane the rows of
// its place in the vector, so that each loaded vector of s_j serves K products and each of s_l serves R. Twelve
// sums are enough for the fused multiply-adds' latency. At the end of the block each element on or above the
// diagonal (and within the rows' entries) receives the sum of its lanes; the others are left as they are.
template <int R, int K>
VX_FMA_TARGET void tile(const Layout& q, int j0, int l0) {
  const std::size_t n = q.points, cs = q.column_stride;
  const float* wd[R];
  const float* d[K];
#pragma GCC unroll 4
  for (int b = 0; b < R; ++b) wd[b] = q.columns + static_cast<std::size_t>(j0 + b) * cs;
#pragma GCC unroll 8
  for (int c = 0; c < K; ++c) d[c] = q.columns + static_cast<std::size_t>(l0 + c) * cs;
  __m256 acc[R][K];
#pragma GCC unroll 4
  for (int b = 0; b < R; ++b)
#pragma GCC unroll 8
    for (int c = 0; c < K; ++c) acc[b][c] = _mm256_setzero_ps();
  for (std::size_t p = 0; p < n; p += Lanes) {
    __m256 v[R];
#pragma GCC unroll 4
    for (int b = 0; b < R; ++b) v[b] = _mm256_load_ps(wd[b] + p);
#pragma GCC unroll 8
    for (int c = 0; c < K; ++c) {
      const __m256 dl = _mm256_load_ps(d[c] + p);
#pragma GCC unroll 4
      for (int b = 0; b < R; ++b) acc[b][c] = _mm256_fmadd_ps(v[b], dl, acc[b][c]);
    }
  }
  const __m256 zero = _mm256_setzero_ps();
#pragma GCC unroll 8
  for (int c = 0; c < K; ++c) {
    const int l = l0 + c;
    float* const col = column_of(q, l);
    const __m128 s = lane_sums(acc[0][c], R > 1 ? acc[R > 1 ? 1 : 0][c] : zero, R > 2 ? acc[R > 2 ? 2 : 0][c] : zero,
                               R > 3 ? acc[R > 3 ? 3 : 0][c] : zero);
    if (R == 4 && j0 + 3 <= last_row(q.nv, l)) {
      _mm_storeu_ps(col + j0, _mm_add_ps(_mm_loadu_ps(col + j0), s));
    } else {
      alignas(16) float t[4];
      _mm_store_ps(t, s);
      for (int b = 0; b < R; ++b)
        if (j0 + b <= last_row(q.nv, l)) col[j0 + b] += t[b];
    }
  }
}

// Most columns of a tile of R rows: twelve sums (eight for a single row).
constexpr int most_columns(int r) { return r == 4 ? 3 : r == 3 ? 4 : r == 2 ? 6 : 8; }

// The columns l .. l + count - 1 of the rows j0 .. j0 + R - 1, in tiles of up to most_columns(R) columns spread
// evenly (fewer sums would wait on their own additions).
template <int R, int K = most_columns(R)>
VX_FMA_TARGET void tile_of(const Layout& q, int j0, int l0, int k) {
  if constexpr (K > 1) {
    if (k < K) return tile_of<R, K - 1>(q, j0, l0, k);
  }
  tile<R, K>(q, j0, l0);
}

template <int R>
VX_FMA_TARGET void columns_of(const Layout& q, int j0, int l, int count) {
  constexpr int most = most_columns(R);
  const int tiles = (count + most - 1) / most;
  for (int t = 0; t < tiles; ++t) {
    const int k = count / tiles + (t < count % tiles ? 1 : 0);
    tile_of<R>(q, j0, l, k);
    l += k;
  }
}

// The triangle of the elements (j0 + b, j0 + c), b <= c < 4: ten vectors of sums (enough for the fused
// multiply-adds' latency), each load serving four products or fewer, nothing below the diagonal.
VX_FMA_TARGET void corner(const Layout& q, int j0) {
  const std::size_t n = q.points, cs = q.column_stride;
  const float* s = q.columns + static_cast<std::size_t>(j0) * cs;
  __m256 acc[4][4];
#pragma GCC unroll 4
  for (int b = 0; b < 4; ++b)
#pragma GCC unroll 4
    for (int c = b; c < 4; ++c) acc[b][c] = _mm256_setzero_ps();
  for (std::size_t p = 0; p < n; p += Lanes) {
    __m256 v[4];
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b) v[b] = _mm256_load_ps(s + static_cast<std::size_t>(b) * cs + p);
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b)
#pragma GCC unroll 4
      for (int c = b; c < 4; ++c) acc[b][c] = _mm256_fmadd_ps(v[b], v[c], acc[b][c]);
  }
  const __m256 zero = _mm256_setzero_ps();
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    float* const col = column_of(q, j0 + c);
    alignas(16) float t[4];
    _mm_store_ps(t, lane_sums(acc[0][c], c > 0 ? acc[1][std::max(c, 1)] : zero, c > 1 ? acc[2][std::max(c, 2)] : zero,
                              c > 2 ? acc[3][3] : zero));
    for (int b = 0; b <= c; ++b) col[j0 + b] += t[b];
  }
}

// The triangle and the vector four rows at a time: rows j0 .. j0 + 3 take their corner of the triangle in one tile
// and the columns from j0 + 4 to the vector's in tiles of three. A last block of fewer rows takes its columns from
// its first in tiles of its own.
VX_FMA_TARGET void add_avx2(const Layout& q) {
  const int columns = q.nv + 1;
  for (int j0 = 0; j0 < q.nv; j0 += 4) {
    const int rows = std::min(4, q.nv - j0);
    if (rows == 4) {
      corner(q, j0);
      columns_of<4>(q, j0, j0 + 4, columns - j0 - 4);
    } else if (rows == 3) {
      columns_of<3>(q, j0, j0, columns - j0);
    } else if (rows == 2) {
      columns_of<2>(q, j0, j0, columns - j0);
    } else {
      columns_of<1>(q, j0, j0, columns - j0);
    }
  }
}

const bool have_avx2 =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
#endif

}  // namespace

struct Row_Block::Kernels {
  // Without the vector unit: the rows as they come, each refused when w d_j, w or r is not finite.
  static bool hold_plain(Row_Block& q, const float* d, float w, float r) {
    float* const to = q.d_.data() + static_cast<std::size_t>(q.count_) * static_cast<std::size_t>(q.stride_);
    bool finite = std::isfinite(w) && std::isfinite(r);
    for (int j = 0; j < q.nv_; ++j) {
      to[j] = d[j];
      finite = finite && std::isfinite(w * d[j]);
    }
    if (!finite) return false;
    to[q.nv_] = r;
    q.w_[static_cast<std::size_t>(q.count_)] = w;
    ++q.count_;
    if (q.count_ == q.capacity_ && q.when_full_ != nullptr) q.when_full_();
    return true;
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // The scaled row s = sqrt(w) d, sqrt(w) r into the next of eight rows, refused when a value of it is not finite
  // (the sum of x - x over them is +0 only while all are): a negative or non-finite weight, a non-finite entry or
  // residual, or a product that overflows. The row goes in aligned whole vectors, the last one the row's last
  // entries (by the row size's mask) with r after them: no store overlaps another or stands alone, so that each of
  // the transpose's half-vector loads reads from one store. Every eighth row turns the eight into columns while
  // they are in the first-level cache.
  VX_FMA_TARGET static bool hold_avx2(Row_Block& q, const float* d, float w, float r) {
    const int count = q.count_;
    float* const to = q.d_.data() + static_cast<std::size_t>(count & (Lanes - 1)) * static_cast<std::size_t>(q.stride_);
    const int nv = q.nv_;
    const int whole = q.whole_;  // read once: the stores could alias it
    const __m256 root = _mm256_sqrt_ps(_mm256_set1_ps(w));
    const __m256 last = _mm256_blendv_ps(
        _mm256_maskload_ps(d + whole, _mm256_load_si256(reinterpret_cast<const __m256i*>(q.tail_))),
        _mm256_set1_ps(r), _mm256_load_ps(reinterpret_cast<const float*>(q.r_lane_)));
    __m256 non_finite = _mm256_setzero_ps();
    const auto put = [&](float* at, __m256 v) VX_FMA_TARGET {
      v = _mm256_mul_ps(root, v);
      _mm256_store_ps(at, v);
      non_finite = _mm256_or_ps(non_finite, _mm256_sub_ps(v, v));
    };
    for (int j = 0; j < whole; j += Lanes) put(to + j, _mm256_loadu_ps(d + j));
    put(to + whole, last);
    if (!_mm256_testz_si256(_mm256_castps_si256(non_finite), _mm256_castps_si256(non_finite))) return false;
    q.count_ = count + 1;
    if (((count + 1) & (Lanes - 1)) == 0) {
      eight_rows_to_columns(q.d_.data(), static_cast<std::size_t>(q.stride_), nv, q.columns_.data(),
                            static_cast<std::size_t>(q.column_stride_), static_cast<std::size_t>(count + 1 - Lanes));
      if (count + 1 == q.capacity_ && q.when_full_ != nullptr) q.when_full_();
    }
    return true;
  }
#endif
};

bool Row_Block::hold_nothing(Row_Block&, const float*, float, float) { return false; }

void Row_Block::start(int n, void (*when_full)()) {
  when_full_ = when_full;
  nv_ = std::max(n, 0);
  count_ = 0;
  stride_ = (nv_ + 1 + Lanes - 1) / Lanes * Lanes;  // room for r after the entries
  capacity_ = std::clamp(Block_Entries / stride_ / Lanes * Lanes, Least_Points, Most_Points);
  column_stride_ = capacity_ + Column_Gap;
  whole_ = nv_ / Lanes * Lanes;
  for (int i = 0; i < Lanes; ++i) {
    tail_[i] = i < nv_ - whole_ ? -1 : 0;
    r_lane_[i] = i == nv_ - whole_ ? -1 : 0;
  }
  const std::size_t entries = static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(stride_);
  d_.assign(entries, 0.0f);
  w_.assign(static_cast<std::size_t>(capacity_), 0.0f);
  columns_.assign(static_cast<std::size_t>(column_stride_) * static_cast<std::size_t>(stride_), 0.0f);
#if defined(__x86_64__) && defined(__GNUC__)
  hold_ = have_avx2 ? &Kernels::hold_avx2 : &Kernels::hold_plain;
#else
  hold_ = &Kernels::hold_plain;
#endif
  if (nv_ == 0) hold_ = &hold_nothing;
}

void Row_Block::add_to(const Equations& e) {
  if (count_ == 0 || nv_ == 0) {
    count_ = 0;
    return;
  }
  const std::size_t stride = static_cast<std::size_t>(stride_);
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2) {
    // The last rows, short of eight, as columns too; the rows past them add nothing (zero entries).
    const int rest = count_ & (Lanes - 1);
    const std::size_t points = static_cast<std::size_t>(count_ + Lanes - 1) / Lanes * Lanes;
    if (rest > 0) {
      std::fill(d_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rest) * stride),
                d_.begin() + static_cast<std::ptrdiff_t>(Lanes * stride), 0.0f);
      eight_rows_to_columns(d_.data(), stride, nv_, columns_.data(), static_cast<std::size_t>(column_stride_),
                            points - Lanes);
    }
    add_avx2({nullptr, nullptr, stride, count_, nv_, e.a, e.ld, e.vx, e.vx_size, columns_.data(), points,
              static_cast<std::size_t>(column_stride_)});
    count_ = 0;
    return;
  }
#endif
  walk({d_.data(), w_.data(), stride, count_, nv_, e.a, e.ld, e.vx, e.vx_size, nullptr, 0, 0});
  count_ = 0;
}

}  // namespace Vardex_Normal_Accumulation
