// Fourier transforms: the power-of-two grid transform for density maps, the mixed-radix transform of any length and the split-radix transform with profile convolutions.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "rt/array.hpp"

namespace ORVL_Fast_Fourier {

using Complex_SP = std::complex<float>;

// Status of the last transform made through Mixed_Radix_FFT along a dimension of length 2 or more.
inline int Last_FFT_Status = 0;

// ---------------------------------------------------------------------------------------------
// Three-dimensional power-of-two transform.

// A three-dimensional grid of complex values seen through strides (in elements), so that a section
// of a larger array can be transformed in place.
struct Grid3_Section {
  Complex_SP* base = nullptr;  // element (1,1,1)
  int nx = 0, ny = 0, nz = 0;
  std::ptrdiff_t sx = 1, sy = 0, sz = 0;
};

void Fourier_Transform_3D(vx::rt::Arr3<Complex_SP>& grid, int direction, int& status);
void Fourier_Transform_3D(const Grid3_Section& grid, int direction, int& status);

// ---------------------------------------------------------------------------------------------
// Mixed-radix transform of any length.

// Complex array of rank R (4 to 7), first index fastest, indices from 1.
template <int R>
class Complex_Array {
 public:
  Complex_Array() = default;
  explicit Complex_Array(const vx::rt::FVec<int, R>& extents, Complex_SP value = Complex_SP()) { allocate(extents, value); }
  void allocate(const vx::rt::FVec<int, R>& extents, Complex_SP value = Complex_SP()) {
    size_t n = 1;
    for (int d = 0; d < R; ++d) {
      ext_[d] = extents.v[d] < 0 ? 0 : extents.v[d];
      n *= static_cast<size_t>(ext_[d]);
    }
    d_.assign(n, value);
  }
  int extent(int dim) const { return ext_[dim - 1]; }
  size_t size() const { return d_.size(); }
  template <typename... I>
  Complex_SP& operator()(I... idx) { return d_[offset(idx...)]; }
  template <typename... I>
  const Complex_SP& operator()(I... idx) const { return d_[offset(idx...)]; }
  Complex_SP* data() { return d_.data(); }
  const Complex_SP* data() const { return d_.data(); }

 private:
  template <typename... I>
  size_t offset(I... idx) const {
    static_assert(sizeof...(I) == R, "one index per dimension");
    const int ix[R] = {static_cast<int>(idx)...};
    size_t off = 0, mult = 1;
    for (int d = 0; d < R; ++d) {
      VX_CHECK_INDEX("Complex_Array", ix[d], 1, ext_[d]);
      off += static_cast<size_t>(ix[d] - 1) * mult;
      mult *= static_cast<size_t>(ext_[d]);
    }
    return off;
  }
  int ext_[R] = {};
  std::vector<Complex_SP> d_;
};

using Dims_List = std::optional<vx::rt::Vec<int>>;

vx::rt::Vec<Complex_SP> Mixed_Radix_FFT_1D(const vx::rt::Vec<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                           std::optional<bool> inverse = std::nullopt);
vx::rt::Mat<Complex_SP> Mixed_Radix_FFT_2D(const vx::rt::Mat<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                           std::optional<bool> inverse = std::nullopt);
vx::rt::Arr3<Complex_SP> Mixed_Radix_FFT_3D(const vx::rt::Arr3<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                            std::optional<bool> inverse = std::nullopt);
Complex_Array<4> Mixed_Radix_FFT_4D(const Complex_Array<4>& array, const Dims_List& dims = std::nullopt,
                                    std::optional<bool> inverse = std::nullopt);
Complex_Array<5> Mixed_Radix_FFT_5D(const Complex_Array<5>& array, const Dims_List& dims = std::nullopt,
                                    std::optional<bool> inverse = std::nullopt);
Complex_Array<6> Mixed_Radix_FFT_6D(const Complex_Array<6>& array, const Dims_List& dims = std::nullopt,
                                    std::optional<bool> inverse = std::nullopt);
Complex_Array<7> Mixed_Radix_FFT_7D(const Complex_Array<7>& array, const Dims_List& dims = std::nullopt,
                                    std::optional<bool> inverse = std::nullopt);

inline vx::rt::Vec<Complex_SP> Mixed_Radix_FFT(const vx::rt::Vec<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                               std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_1D(array, dims, inverse);
}
inline vx::rt::Mat<Complex_SP> Mixed_Radix_FFT(const vx::rt::Mat<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                               std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_2D(array, dims, inverse);
}
inline vx::rt::Arr3<Complex_SP> Mixed_Radix_FFT(const vx::rt::Arr3<Complex_SP>& array, const Dims_List& dims = std::nullopt,
                                                std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_3D(array, dims, inverse);
}
inline Complex_Array<4> Mixed_Radix_FFT(const Complex_Array<4>& array, const Dims_List& dims = std::nullopt,
                                        std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_4D(array, dims, inverse);
}
inline Complex_Array<5> Mixed_Radix_FFT(const Complex_Array<5>& array, const Dims_List& dims = std::nullopt,
                                        std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_5D(array, dims, inverse);
}
inline Complex_Array<6> Mixed_Radix_FFT(const Complex_Array<6>& array, const Dims_List& dims = std::nullopt,
                                        std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_6D(array, dims, inverse);
}
inline Complex_Array<7> Mixed_Radix_FFT(const Complex_Array<7>& array, const Dims_List& dims = std::nullopt,
                                        std::optional<bool> inverse = std::nullopt) {
  return Mixed_Radix_FFT_7D(array, dims, inverse);
}

// In place on a flat array of the given shape; status, when given, receives 0 or the failure.
void Mixed_Radix_FFT_N(vx::rt::Vec<Complex_SP>& array, const vx::rt::Vec<int>& shape, const Dims_List& dims,
                       std::optional<bool> inverse, int& status);
void Mixed_Radix_FFT_N(vx::rt::Vec<Complex_SP>& array, const vx::rt::Vec<int>& shape, const Dims_List& dims = std::nullopt,
                       std::optional<bool> inverse = std::nullopt);

// One dimension of a flat array, unscaled; the sign is minus for the forward direction.
void Transform_Along_Dimension(vx::rt::Vec<Complex_SP>& array, int n_total, int n_dim, int n_span, bool inverse,
                               int& status);
void Transform_Along_Dimension(vx::rt::Vec<Complex_SP>& array, int n_total, int n_dim, int n_span, bool inverse);

// ---------------------------------------------------------------------------------------------
// Split-radix transform and convolution of profile functions.

void Split_Radix_FFT(vx::rt::Vec<Complex_SP>& array, std::string_view mode, int& error);
void Split_Radix_FFT(vx::rt::Vec<Complex_SP>& array, std::string_view mode = "");
// The same on n values stride elements apart (a section of a larger array).
void Split_Radix_FFT(Complex_SP* first, int n, std::ptrdiff_t stride, std::string_view mode, int& error);

// A refused length gives the input back untransformed.
vx::rt::Vec<Complex_SP> Split_Radix_FFT_Copy(const vx::rt::Vec<Complex_SP>& array, std::string_view mode = "");

struct Sample_Grid {
  int n_points = 0;
  float x_first = 0.0f;
  float x_last = 0.0f;
};

using Profile_Function = std::function<float(float x, const vx::rt::Vec<float>& params)>;

vx::rt::Vec<float> Convolve_On_Grid(const Profile_Function& f, const vx::rt::Vec<float>& f_params, const Profile_Function& g,
                                    const vx::rt::Vec<float>& g_params, const Sample_Grid& grid);
vx::rt::Vec<float> Convolve_Peak_Shapes(const Profile_Function& f, const vx::rt::Vec<float>& f_params,
                                        const Profile_Function& g, const vx::rt::Vec<float>& g_params, float width_factor,
                                        int n_points);

}  // namespace ORVL_Fast_Fourier
