// 1-based column-major arrays for every array whose numbering or layout is part of a routine's contract.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vx::rt {

// Storage of the allocatable arrays. Blocks come from calloc, already zero, and value-initialising a number
// writes nothing: an array allocated with zeros (how the run arrays start) is cleared only where the run
// touches it. Only a block just allocated is ever value-initialised this way (Zero_Filled below); every other
// element is constructed from its value.
// The element types whose value-initialised state is all bytes zero, as calloc gives them: numbers, and complex
// numbers of them (a cleared run array of complex values would otherwise be written with zeros page by page).
template <typename T>
inline constexpr bool Zero_Is_Calloc = std::is_arithmetic_v<T>;
template <typename T>
inline constexpr bool Zero_Is_Calloc<std::complex<T>> = std::is_arithmetic_v<T>;

template <typename T>
struct Zeroed_Allocator {
  using value_type = T;
  Zeroed_Allocator() noexcept = default;
  template <typename U>
  Zeroed_Allocator(const Zeroed_Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0 && Zero_Is_Calloc<U>) return;
    else ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  friend bool operator==(const Zeroed_Allocator&, const Zeroed_Allocator&) noexcept { return true; }
};

template <typename T>
using Array_Storage = std::vector<T, Zeroed_Allocator<T>>;

// A fresh block of n elements equal to value: zeros come with the block, other values are written.
template <typename T>
void Zero_Filled(Array_Storage<T>& d, std::size_t n, const T& value) {
  bool zero = false;
  if constexpr (Zero_Is_Calloc<T>) {
    const T z{};
    zero = std::memcmp(&value, &z, sizeof(T)) == 0;
  }
  if (zero) d = Array_Storage<T>(n);
  else d.assign(n, value);
}

[[noreturn]] void bounds_failure(const char* what, long long index, long long lo, long long hi);

#ifdef VX_BOUNDS_CHECK
#define VX_CHECK_INDEX(what, i, lo, hi) \
  do { if ((i) < (lo) || (i) > (hi)) ::vx::rt::bounds_failure(what, (i), (lo), (hi)); } while (0)
#else
#define VX_CHECK_INDEX(what, i, lo, hi) do { } while (0)
#endif

// Allocatable vector with a lower bound (1 unless given).
template <typename T>
class Vec {
 public:
  Vec() = default;
  explicit Vec(int n, T value = T()) { allocate(n, value); }
  Vec(int lb, int ub, T value) { allocate_range(lb, ub, value); }
  Vec(std::initializer_list<T> init) : d_(init), lb_(1) {}

  void allocate(int n, T value = T()) { allocate_range(1, n, value); }
  void allocate_range(int lb, int ub, T value = T()) {
    lb_ = lb;
    Zero_Filled(d_, static_cast<size_t>(std::max(0, ub - lb + 1)), value);
    alloc_ = true;
  }
  void deallocate() { d_.clear(); d_.shrink_to_fit(); alloc_ = false; lb_ = 1; }
  bool allocated() const { return alloc_ || !d_.empty(); }
  // Grows or shrinks keeping the first elements (lower bound kept).
  void resize(int n, T value = T()) { d_.resize(static_cast<size_t>(std::max(0, n)), value); alloc_ = true; }

  int size() const { return static_cast<int>(d_.size()); }
  int lbound() const { return lb_; }
  int ubound() const { return lb_ + size() - 1; }

  T& operator()(int i) { VX_CHECK_INDEX("Vec", i, lb_, ubound()); return d_[static_cast<size_t>(i - lb_)]; }
  const T& operator()(int i) const { VX_CHECK_INDEX("Vec", i, lb_, ubound()); return d_[static_cast<size_t>(i - lb_)]; }

  void fill(const T& v) { std::fill(d_.begin(), d_.end(), v); }
  // fill(T{}) by a fresh block: clearing a large array of numbers writes none of its pages.
  void fill_zero() { Zero_Filled(d_, d_.size(), T{}); }
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }
  auto begin() { return d_.begin(); }
  auto end() { return d_.end(); }
  auto begin() const { return d_.begin(); }
  auto end() const { return d_.end(); }
  Array_Storage<T>& storage() { return d_; }
  const Array_Storage<T>& storage() const { return d_; }

  friend bool operator==(const Vec& a, const Vec& b) { return a.lb_ == b.lb_ && a.d_ == b.d_; }

 private:
  Array_Storage<T> d_;
  int lb_ = 1;
  bool alloc_ = false;
};

// Allocatable matrix, column-major, indices from 1 (or from given lower bounds).
template <typename T>
class Mat {
 public:
  Mat() = default;
  Mat(int n1, int n2, T value = T()) { allocate(n1, n2, value); }

  void allocate(int n1, int n2, T value = T()) { allocate_range(1, n1, 1, n2, value); }
  void allocate_range(int lb1, int ub1, int lb2, int ub2, T value = T()) {
    lb1_ = lb1; lb2_ = lb2;
    n1_ = std::max(0, ub1 - lb1 + 1);
    n2_ = std::max(0, ub2 - lb2 + 1);
    Zero_Filled(d_, static_cast<size_t>(n1_) * static_cast<size_t>(n2_), value);
    alloc_ = true;
  }
  void deallocate() { d_.clear(); d_.shrink_to_fit(); n1_ = n2_ = 0; alloc_ = false; }
  bool allocated() const { return alloc_; }

  int rows() const { return n1_; }
  int cols() const { return n2_; }
  int extent(int dim) const { return dim == 1 ? n1_ : n2_; }
  int lbound(int dim) const { return dim == 1 ? lb1_ : lb2_; }
  int ubound(int dim) const { return dim == 1 ? lb1_ + n1_ - 1 : lb2_ + n2_ - 1; }
  int size() const { return n1_ * n2_; }

  T& operator()(int i, int j) { return d_[offset(i, j)]; }
  const T& operator()(int i, int j) const { return d_[offset(i, j)]; }

  void fill(const T& v) { std::fill(d_.begin(), d_.end(), v); }
  // fill(T{}) by a fresh block: clearing a large array of numbers writes none of its pages.
  void fill_zero() { Zero_Filled(d_, d_.size(), T{}); }
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }
  auto begin() { return d_.begin(); }
  auto end() { return d_.end(); }
  auto begin() const { return d_.begin(); }
  auto end() const { return d_.end(); }

  friend bool operator==(const Mat& a, const Mat& b) {
    return a.n1_ == b.n1_ && a.n2_ == b.n2_ && a.d_ == b.d_;
  }

 private:
  size_t offset(int i, int j) const {
    VX_CHECK_INDEX("Mat row", i, lb1_, lb1_ + n1_ - 1);
    VX_CHECK_INDEX("Mat column", j, lb2_, lb2_ + n2_ - 1);
    return static_cast<size_t>(i - lb1_) + static_cast<size_t>(n1_) * static_cast<size_t>(j - lb2_);
  }
  Array_Storage<T> d_;
  int n1_ = 0, n2_ = 0, lb1_ = 1, lb2_ = 1;
  bool alloc_ = false;
};

// Allocatable rank-3 array, first index fastest, indices from 1 (or from given lower bounds).
template <typename T>
class Arr3 {
 public:
  Arr3() = default;
  Arr3(int n1, int n2, int n3, T value = T()) { allocate(n1, n2, n3, value); }

  void allocate(int n1, int n2, int n3, T value = T()) { allocate_range(1, n1, 1, n2, 1, n3, value); }
  void allocate_range(int lb1, int ub1, int lb2, int ub2, int lb3, int ub3, T value = T()) {
    lb_[0] = lb1; lb_[1] = lb2; lb_[2] = lb3;
    n_[0] = std::max(0, ub1 - lb1 + 1);
    n_[1] = std::max(0, ub2 - lb2 + 1);
    n_[2] = std::max(0, ub3 - lb3 + 1);
    Zero_Filled(d_, static_cast<size_t>(n_[0]) * static_cast<size_t>(n_[1]) * static_cast<size_t>(n_[2]), value);
    alloc_ = true;
  }
  void deallocate() { d_.clear(); d_.shrink_to_fit(); n_[0] = n_[1] = n_[2] = 0; alloc_ = false; }
  bool allocated() const { return alloc_; }
  int extent(int dim) const { return n_[dim - 1]; }
  int lbound(int dim) const { return lb_[dim - 1]; }
  int ubound(int dim) const { return lb_[dim - 1] + n_[dim - 1] - 1; }
  size_t size() const { return d_.size(); }

  T& operator()(int i, int j, int k) { return d_[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return d_[offset(i, j, k)]; }

  void fill(const T& v) { std::fill(d_.begin(), d_.end(), v); }
  // fill(T{}) by a fresh block: clearing a large array of numbers writes none of its pages.
  void fill_zero() { Zero_Filled(d_, d_.size(), T{}); }
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }
  auto begin() { return d_.begin(); }
  auto end() { return d_.end(); }

 private:
  size_t offset(int i, int j, int k) const {
    VX_CHECK_INDEX("Arr3 index 1", i, lb_[0], lb_[0] + n_[0] - 1);
    VX_CHECK_INDEX("Arr3 index 2", j, lb_[1], lb_[1] + n_[1] - 1);
    VX_CHECK_INDEX("Arr3 index 3", k, lb_[2], lb_[2] + n_[2] - 1);
    return static_cast<size_t>(i - lb_[0]) +
           static_cast<size_t>(n_[0]) * (static_cast<size_t>(j - lb_[1]) +
                                         static_cast<size_t>(n_[1]) * static_cast<size_t>(k - lb_[2]));
  }
  Array_Storage<T> d_;
  int n_[3] = {0, 0, 0};
  int lb_[3] = {1, 1, 1};
  bool alloc_ = false;
};

// Fixed-size vector, indices 1..N. An aggregate: FVec<float,3> v{1.f, 2.f, 3.f}.
template <typename T, int N>
struct FVec {
  T v[N];

  static constexpr int size() { return N; }
  static constexpr int lbound() { return 1; }
  static constexpr int ubound() { return N; }
  T& operator()(int i) { VX_CHECK_INDEX("FVec", i, 1, N); return v[i - 1]; }
  const T& operator()(int i) const { VX_CHECK_INDEX("FVec", i, 1, N); return v[i - 1]; }
  T* data() { return v; }
  const T* data() const { return v; }
  T* begin() { return v; }
  T* end() { return v + N; }
  const T* begin() const { return v; }
  const T* end() const { return v + N; }
  void fill(const T& x) { std::fill(v, v + N, x); }

  friend bool operator==(const FVec& a, const FVec& b) { return std::equal(a.v, a.v + N, b.v); }
  friend FVec operator+(FVec a, const FVec& b) { for (int i = 0; i < N; ++i) a.v[i] += b.v[i]; return a; }
  friend FVec operator-(FVec a, const FVec& b) { for (int i = 0; i < N; ++i) a.v[i] -= b.v[i]; return a; }
  friend FVec operator-(FVec a) { for (int i = 0; i < N; ++i) a.v[i] = -a.v[i]; return a; }
  friend FVec operator*(FVec a, T s) { for (int i = 0; i < N; ++i) a.v[i] *= s; return a; }
  friend FVec operator*(T s, FVec a) { for (int i = 0; i < N; ++i) a.v[i] *= s; return a; }
  friend FVec operator/(FVec a, T s) { for (int i = 0; i < N; ++i) a.v[i] /= s; return a; }
  FVec& operator+=(const FVec& b) { for (int i = 0; i < N; ++i) v[i] += b.v[i]; return *this; }
  FVec& operator-=(const FVec& b) { for (int i = 0; i < N; ++i) v[i] -= b.v[i]; return *this; }
  FVec& operator*=(T s) { for (int i = 0; i < N; ++i) v[i] *= s; return *this; }
};

// Fixed-size matrix, column-major, indices (1..N1, 1..N2). An aggregate whose values are given
// column by column: FMat<float,2,2> m{a11, a21, a12, a22}.
template <typename T, int N1, int N2>
struct FMat {
  T v[N1 * N2];

  static constexpr int rows() { return N1; }
  static constexpr int cols() { return N2; }
  static constexpr int size() { return N1 * N2; }
  T& operator()(int i, int j) {
    VX_CHECK_INDEX("FMat row", i, 1, N1);
    VX_CHECK_INDEX("FMat column", j, 1, N2);
    return v[(i - 1) + N1 * (j - 1)];
  }
  const T& operator()(int i, int j) const {
    VX_CHECK_INDEX("FMat row", i, 1, N1);
    VX_CHECK_INDEX("FMat column", j, 1, N2);
    return v[(i - 1) + N1 * (j - 1)];
  }
  T* data() { return v; }
  const T* data() const { return v; }
  T* begin() { return v; }
  T* end() { return v + N1 * N2; }
  const T* begin() const { return v; }
  const T* end() const { return v + N1 * N2; }
  void fill(const T& x) { std::fill(v, v + N1 * N2, x); }

  FVec<T, N1> column(int j) const { FVec<T, N1> c; for (int i = 1; i <= N1; ++i) c(i) = (*this)(i, j); return c; }
  FVec<T, N2> row(int i) const { FVec<T, N2> r; for (int j = 1; j <= N2; ++j) r(j) = (*this)(i, j); return r; }

  static FMat identity() {
    static_assert(N1 == N2);
    FMat m{};
    for (int i = 1; i <= N1; ++i) m(i, i) = T(1);
    return m;
  }

  friend bool operator==(const FMat& a, const FMat& b) { return std::equal(a.v, a.v + N1 * N2, b.v); }
  friend FMat operator+(FMat a, const FMat& b) { for (int i = 0; i < N1 * N2; ++i) a.v[i] += b.v[i]; return a; }
  friend FMat operator-(FMat a, const FMat& b) { for (int i = 0; i < N1 * N2; ++i) a.v[i] -= b.v[i]; return a; }
  friend FMat operator-(FMat a) { for (int i = 0; i < N1 * N2; ++i) a.v[i] = -a.v[i]; return a; }
  friend FMat operator*(FMat a, T s) { for (int i = 0; i < N1 * N2; ++i) a.v[i] *= s; return a; }
  friend FMat operator*(T s, FMat a) { for (int i = 0; i < N1 * N2; ++i) a.v[i] *= s; return a; }
};

template <typename T> using V3 = FVec<T, 3>;
template <typename T> using M3 = FMat<T, 3, 3>;

// Whole-array helpers with the run time's meanings (sums in the element type, left to right).
template <typename T, int N1, int N2, int N3>
FMat<T, N1, N3> matmul(const FMat<T, N1, N2>& a, const FMat<T, N2, N3>& b) {
  FMat<T, N1, N3> c{};
  for (int j = 1; j <= N3; ++j)
    for (int i = 1; i <= N1; ++i) {
      T s = T(0);
      for (int k = 1; k <= N2; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}
template <typename T, int N1, int N2>
FVec<T, N1> matmul(const FMat<T, N1, N2>& a, const FVec<T, N2>& x) {
  FVec<T, N1> y{};
  for (int i = 1; i <= N1; ++i) {
    T s = T(0);
    for (int k = 1; k <= N2; ++k) s += a(i, k) * x(k);
    y(i) = s;
  }
  return y;
}
// A row vector times a matrix; integers are summed in 64 bits (an index of 2^31 - 1 times a rotation overflows 32), and
// the result is taken modulo 2^32 as a conversion to int gives it.
template <typename T, int N1, int N2>
FVec<T, N2> matmul(const FVec<T, N1>& x, const FMat<T, N1, N2>& a) {
  using Sum = std::conditional_t<std::is_integral_v<T> && (sizeof(T) < sizeof(long long)), long long, T>;
  FVec<T, N2> y{};
  for (int j = 1; j <= N2; ++j) {
    Sum s = Sum(0);
    for (int k = 1; k <= N1; ++k) s += static_cast<Sum>(x(k)) * static_cast<Sum>(a(k, j));
    y(j) = static_cast<T>(s);
  }
  return y;
}
template <typename T, int N1, int N2>
FMat<T, N2, N1> transpose(const FMat<T, N1, N2>& a) {
  FMat<T, N2, N1> t{};
  for (int j = 1; j <= N2; ++j)
    for (int i = 1; i <= N1; ++i) t(j, i) = a(i, j);
  return t;
}
template <typename T, int N>
T dot_product(const FVec<T, N>& a, const FVec<T, N>& b) {
  T s = T(0);
  for (int i = 1; i <= N; ++i) s += a(i) * b(i);
  return s;
}

}  // namespace vx::rt
