#include "profile/Vardex_Normal_Accumulation.hpp"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Vardex_Normal_Accumulation {

// Rows of a block update each tile of the triangle (and each stretch of the vector) in registers, and each tile is
// loaded and stored once per block instead of at every row. Each element still receives the product (w d_j) d_l
// (and (w d_j) r) of every row, one row after another, as the walk along the rows adds them. A zero entry only ever
// adds a signed zero to a sum that starts at +0 and so can never be -0: it leaves the element as it is, so the
// tiles take every entry whether the walk skips zeros or not.
struct Row_Block::Layout {
  const float* d;
  const float* wd;
  std::size_t stride;
  int count, nv;
  float* a;
  std::size_t ld;
  float* vx;
  int vx_rows;
};

namespace {

using Layout = Row_Block::Layout;

constexpr int Block_Points = 64;
constexpr int Lanes = 8;

// Where the update of column l (0-based; l == nv is the vector) goes, and its last row (0-based, on or above the
// diagonal and within the rows' entries).
float* column_of(const Layout& q, int l) { return l < q.nv ? q.a + static_cast<std::size_t>(l) * q.ld : q.vx; }
int last_row(int nv, int l) { return std::min(l, nv - 1); }

// Lanes of the row block starting at row0 that a column with last row `last` takes.
int lanes_up_to(int last, int row0) { return std::clamp(last - row0 + 1, 0, Lanes); }

void add_plain(const Layout& q) {
  for (int p = 0; p < q.count; ++p) {
    const float* d = q.d + static_cast<std::size_t>(p) * q.stride;
    const float* wd = q.wd + static_cast<std::size_t>(p) * q.stride;
    for (int l = 0; l <= q.nv; ++l) {
      float* col = column_of(q, l);
      for (int j = 0; j <= last_row(q.nv, l); ++j) col[j] += wd[j] * d[l];
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
alignas(32) constexpr int Mask_Table[2 * Lanes] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// The first m lanes (none when m <= 0).
__attribute__((target("avx2"))) inline __m256i first_lanes(int m) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Mask_Table + Lanes - std::clamp(m, 0, Lanes)));
}

// A register tile of R row blocks of eight (R * 8 rows from row0) by K columns (from l0): R * K sums, so that each
// broadcast d_l serves R vectors and each loaded vector of w d_j serves K columns. Two by six is the most that the
// sixteen registers of AVX2 hold with the two vectors, the broadcast and a product, all in registers; three by four
// holds as many sums but leaves a vector to be read again by its multiplies. Which of the two goes faster depends
// on the processor's loads against its multiplies and adds (see add_avx2). Twelve sums are also enough for the
// additions' latency: each waits on its own sum of the row before.
//
// Every row of the block in turn: a separate multiply and add per lane (exactly the scalar operations, in the order
// of the rows). Lanes below the diagonal or past the entries keep their values (an Edge tile holds some; the others
// lie wholly above the diagonal): where the whole vector lies within its column (a matrix column's ld rows, the
// vector's entries), the tile loads it whole and blends the old values of those lanes back in before a plain store,
// since masked stores are slow on some processors; elsewhere the masked forms neither read nor write them. The loop
// lengths are constant, so the sums stay in registers.
template <int R, int K, bool Edge>
__attribute__((target("avx2"))) void tile_avx2(const Layout& q, int row0, int l0) {
  float* at[K];
  int lanes[R][K];
  bool whole[R][K];
  __m256 acc[R][K];
#pragma GCC unroll 8
  for (int c = 0; c < K; ++c) {
    at[c] = column_of(q, l0 + c) + row0;
    const int rows = l0 + c < q.nv ? static_cast<int>(q.ld) : q.vx_rows;
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b) {
      lanes[b][c] = Edge ? lanes_up_to(last_row(q.nv, l0 + c), row0 + b * Lanes) : Lanes;
      whole[b][c] = !Edge || lanes[b][c] == Lanes || row0 + (b + 1) * Lanes <= rows;
      acc[b][c] = whole[b][c] ? _mm256_loadu_ps(at[c] + b * Lanes)
                              : _mm256_maskload_ps(at[c] + b * Lanes, first_lanes(lanes[b][c]));
    }
  }
  const float* wd = q.wd + row0;
  const float* d = q.d + l0;
  for (int p = 0; p < q.count; ++p, wd += q.stride, d += q.stride) {
    __m256 v[R];
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b) v[b] = _mm256_loadu_ps(wd + b * Lanes);
#pragma GCC unroll 8
    for (int c = 0; c < K; ++c) {
      const __m256 dl = _mm256_broadcast_ss(d + c);
#pragma GCC unroll 8
      for (int b = 0; b < R; ++b) acc[b][c] = _mm256_add_ps(acc[b][c], _mm256_mul_ps(v[b], dl));
    }
  }
#pragma GCC unroll 8
  for (int c = 0; c < K; ++c)
#pragma GCC unroll 8
    for (int b = 0; b < R; ++b) {
      float* const to = at[c] + b * Lanes;
      if (lanes[b][c] == Lanes)
        _mm256_storeu_ps(to, acc[b][c]);
      else if (whole[b][c])
        _mm256_storeu_ps(to, _mm256_blendv_ps(_mm256_loadu_ps(to), acc[b][c],
                                              _mm256_castsi256_ps(first_lanes(lanes[b][c]))));
      else
        _mm256_maskstore_ps(to, first_lanes(lanes[b][c]), acc[b][c]);
    }
}

// The tile of m row blocks (1 <= m <= R) by k columns (1 <= k <= K) from row0 and l0.
template <int R, int K>
__attribute__((target("avx2"))) void tile_of_avx2(const Layout& q, int row0, int l0, int m, int k) {
  if constexpr (K > 1) {
    if (k < K) return tile_of_avx2<R, K - 1>(q, row0, l0, m, k);
  }
  if constexpr (R > 1) {
    if (m < R) return tile_of_avx2<R - 1, K>(q, row0, l0, m, k);
  }
  // The first column has the fewest rows: where it fills the tile, every column does.
  if (row0 + R * Lanes - 1 <= last_row(q.nv, l0))
    tile_avx2<R, K, false>(q, row0, l0);
  else
    tile_avx2<R, K, true>(q, row0, l0);
}

constexpr int Band_Blocks = 3;  // row blocks of a band

// Most columns of a tile of m row blocks: twelve sums, or eight for the one block of a band's last columns or of
// the columns whose diagonal lies in its first block.
constexpr int most_columns(int m) { return m == 1 ? Lanes : m == 2 ? 6 : 4; }

// Columns l .. l + count - 1, each taking the m row blocks from row0, in tiles of up to most_columns(m) columns
// spread evenly (fewer than four sums would wait on their own additions).
__attribute__((target("avx2"))) inline void columns_avx2(const Layout& q, int row0, int l, int count, int m) {
  const int most = most_columns(m);
  const int tiles = (count + most - 1) / most;
  for (int t = 0; t < tiles; ++t) {
    const int k = count / tiles + (t < count % tiles ? 1 : 0);
    if (m == 1)
      tile_of_avx2<1, most_columns(1)>(q, row0, l, 1, k);
    else if (m == 2)
      tile_of_avx2<2, most_columns(2)>(q, row0, l, 2, k);
    else
      tile_of_avx2<3, most_columns(3)>(q, row0, l, 3, k);
    l += k;
  }
}

// The triangle and the vector (nv + 1 columns) band by band, three row blocks (24 rows) a band: a band's rows of
// w d stay in the first-level cache while its tiles go along the columns, and its d_l are read in order. The
// columns whose diagonal lies in the band's block i (counting from 0) take blocks 0 .. i only, the eight of the
// first block in one tile of eight columns, those of the second in tiles of two blocks; every later column takes
// all the band's blocks, in tiles of three blocks by four columns. A band with fewer blocks within the entries
// (the last) goes the same way with the blocks it has. Three by four, whose multiplies read one of the vectors
// from the first-level cache, ran 3-6 % faster than bands of two blocks by six columns for 33 to 161 parameters on
// the processor measured last (bench/README.md); an earlier arrangement of three-by-four tiles had been slower on
// another.
__attribute__((target("avx2"))) void add_avx2(const Layout& q) {
  const int columns = q.nv + 1;
  for (int row0 = 0; row0 < q.nv; row0 += Band_Blocks * Lanes) {
    const int blocks = std::min(Band_Blocks, (q.nv - row0 + Lanes - 1) / Lanes);
    int l = row0;
    for (int m = 1; m < blocks; ++m) {
      columns_avx2(q, row0, l, Lanes, m);
      l += Lanes;
    }
    columns_avx2(q, row0, l, columns - l, blocks);
  }
}

// Stores eight entries dv of a row and their weighted values wd = w dv at dq and wdq; the sum non_finite gains
// wd - wd of each lane, +0 while every weighted value is finite and NaN for good once one is not (one operation
// fewer a vector than testing the exponent's bits).
__attribute__((target("avx2"))) inline __m256 put_row_lanes(float* dq, float* wdq, __m256 vw, __m256 dv,
                                                            __m256 non_finite) {
  const __m256 wd = _mm256_mul_ps(vw, dv);
  _mm256_storeu_ps(dq, dv);
  _mm256_storeu_ps(wdq, wd);
  return _mm256_add_ps(non_finite, _mm256_sub_ps(wd, wd));
}

const bool have_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

}  // namespace

struct Row_Block::Kernels {
  // The block's next row: d_1 .. d_nv and r, and w d_1 .. w d_nv.
  static float* next_d(Row_Block& q) {
    return q.d_.data() + static_cast<std::size_t>(q.count_) * static_cast<std::size_t>(q.stride_);
  }
  static float* next_wd(Row_Block& q) {
    return q.wd_.data() + static_cast<std::size_t>(q.count_) * static_cast<std::size_t>(q.stride_);
  }

  static bool hold_plain(Row_Block& q, const float* d, float w, float r) {
    float* const dq = next_d(q);
    float* const wdq = next_wd(q);
    bool finite = std::isfinite(w) && std::isfinite(r);
    for (int j = 0; j < q.nv_; ++j) {
      dq[j] = d[j];
      wdq[j] = w * d[j];
      finite = finite && std::isfinite(wdq[j]);
    }
    if (!finite) return false;
    dq[q.nv_] = r;
    ++q.count_;
    return true;
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // The copy in whole vectors, d only nv entries, the last of them by a masked load. The last vector always goes, by
  // the row size's mask: with no lanes it stores zeros where the stride has room for them (r then takes the first).
  // The sum starts at r - r, so that it also finds a non-finite residual; a non-finite weight needs no test of its
  // own, since w times any entry, or times a masked lane's zero, is then not finite either.
  __attribute__((target("avx2"))) static bool hold_avx2(Row_Block& q, const float* d, float w, float r) {
    float* const dq = next_d(q);
    float* const wdq = next_wd(q);
    const __m256 vw = _mm256_set1_ps(w);
    __m256 non_finite = _mm256_set1_ps(r - r);
    const int whole = q.whole_;  // read once: the stores could alias it
    int j = 0;
    for (; j < whole; j += Lanes) non_finite = put_row_lanes(dq + j, wdq + j, vw, _mm256_loadu_ps(d + j), non_finite);
    const __m256i tail = _mm256_load_si256(reinterpret_cast<const __m256i*>(q.tail_));
    non_finite = put_row_lanes(dq + j, wdq + j, vw, _mm256_maskload_ps(d + j, tail), non_finite);
    if (_mm256_movemask_ps(_mm256_cmp_ps(non_finite, non_finite, _CMP_UNORD_Q)) != 0) return false;
    dq[q.nv_] = r;
    ++q.count_;
    return true;
  }
#endif
};

bool Row_Block::hold_nothing(Row_Block&, const float*, float, float) { return false; }

void Row_Block::start(int n) {
  nv_ = std::max(n, 0);
  count_ = 0;
  capacity_ = Block_Points;
  stride_ = (nv_ + 1 + Lanes - 1) / Lanes * Lanes;  // room for r after the entries
  whole_ = nv_ / Lanes * Lanes;
  for (int i = 0; i < Lanes; ++i) tail_[i] = i < nv_ - whole_ ? -1 : 0;
  d_.assign(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(stride_), 0.0f);
  wd_.assign(d_.size(), 0.0f);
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
  const Layout q{d_.data(), wd_.data(), static_cast<std::size_t>(stride_), count_, nv_, e.a, e.ld, e.vx, e.vx_size};
#if defined(__x86_64__) && defined(__GNUC__)
  if (have_avx2)
    add_avx2(q);
  else
#endif
    add_plain(q);
  count_ = 0;
}

}  // namespace Vardex_Normal_Accumulation
