// Rows of observations held back in blocks and added to the normal equations tile by tile: the powder points' and the integrated intensities' update.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace Vardex_Normal_Accumulation {

// Where a block's rows go: the upper triangle (j <= l) of the leading n x n block of the column-major matrix a of
// ld rows, and the first n entries of the vector vx of vx_size entries (n the rows' size).
struct Equations {
  float* a = nullptr;
  std::size_t ld = 0;
  float* vx = nullptr;
  int vx_size = 0;
};

// The block's rows start on cache lines (a stride of whole vectors then keeps every vector within one line): a
// vector store or load that straddles two lines is slower than one within a line, and with the heap's 16 bytes
// every other vector of the copy's stores and of the tiles' loads could straddle two.
template <typename T>
struct Line_Allocator {
  using value_type = T;
  static constexpr std::align_val_t Line{64};
  Line_Allocator() = default;
  template <typename U>
  Line_Allocator(const Line_Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Line)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, Line); }
  friend bool operator==(const Line_Allocator&, const Line_Allocator&) { return true; }
};

// Rows d_1 .. d_n, each with its weight w and residual r, held back until the block is full or added. Adding a
// block gives each element (j, l), j <= l, of the triangle the sum of w d_j d_l over its rows and each entry j of
// the vector that of w d_j r. The vector unit forms them from the scaled rows s = sqrt(w) d (and sqrt(w) r) as the
// products s_j s_l, each added by a fused multiply-add, the rows in eight interleaved partial sums that are added
// together and to the element once per block: another rounding than adding the rows one at a time, within single
// precision of the sums in double precision. Without the vector unit the rows are added one after another as
// (w d_j) d_l and (w d_j) r. The vector is one more column of the same product (a held row is d_1 .. d_n, r), so
// that it goes through the same tiles.
class Row_Block {
 public:
  // Rows of n entries from now on; whatever was held is dropped (add it first). when_full, if given, is called by
  // the hold that fills the block (it adds the block), so that the caller's path of a row is the hold alone.
  void start(int n, void (*when_full)() = nullptr);
  int size() const { return nv_; }
  int count() const { return count_; }
  bool full() const { return count_ == capacity_; }
  // Holds the row d (size() entries) in a block that is not full; false, with nothing held, when a weighted entry
  // w d_j (a scaled entry sqrt(w) d_j on the vector unit's path), the weight or the residual is not finite, or the
  // weight is negative on that path (a zero times an infinite value is not zero: such a row is the caller's to
  // walk). The copy that suits the processor is chosen once, by start(); the vector unit's turns every eight rows
  // into columns while they are in the first-level cache.
  bool hold(const float* d, float w, float r) { return hold_(*this, d, w, r); }
  // Adds the rows held to e and empties the block.
  void add_to(const Equations& e);
  // Empties the block without adding it.
  void drop() { count_ = 0; }

  struct Layout;  // the tiles' view of the block

 private:
  struct Kernels;
  friend struct Kernels;
  using Hold = bool (*)(Row_Block&, const float*, float, float);
  static bool hold_nothing(Row_Block&, const float*, float, float);

  Hold hold_ = &hold_nothing;
  void (*when_full_)() = nullptr;
  int nv_ = 0, stride_ = 0, count_ = 0, capacity_ = 0, column_stride_ = 0;
  // The entries a row's copy takes in whole vectors, and the lanes of the last vector's entries and of r after
  // them: made once for a size of row, not at every row.
  int whole_ = 0;
  alignas(32) int tail_[8] = {};
  alignas(32) int r_lane_[8] = {};
  // Rows of stride entries each: d_1 .. d_nv, r and their weights, count of them without the vector unit; with it,
  // the last eight scaled rows only, and the scaled rows turned into columns (the tiles then take eight rows a
  // vector), each column a little more than the block apart.
  std::vector<float, Line_Allocator<float>> d_, w_, columns_;
};

}  // namespace Vardex_Normal_Accumulation
