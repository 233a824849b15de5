// Unit cells: the cell record with its metrics, vector and tensor conversions, binary record and listing, lattice two-folds, conventional and reduced cells.
#pragma once

#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Cell_Metrics {

// ---------------------------------------------------------------------------------------------
// Module error state

inline bool Cell_Error = false;
inline vx::rt::Text<150> Cell_Error_Message;
inline void Reset_Cell_Error() {
  Cell_Error = false;
  Cell_Error_Message = "";
}

// ---------------------------------------------------------------------------------------------
// Cell record and setter

// Matrices hold element (i, j) in row i, column j.
struct Cell_Type {
  vx::rt::V3<float> Lengths{};
  vx::rt::V3<float> Angles{};
  vx::rt::V3<float> Length_Sigmas{};
  vx::rt::V3<float> Angle_Sigmas{};
  vx::rt::V3<float> Rec_Lengths{};
  vx::rt::V3<float> Rec_Angles{};
  vx::rt::M3<float> GD{};
  vx::rt::M3<float> GR{};
  vx::rt::M3<float> Cr_Orth_cel{};
  vx::rt::M3<float> Orth_Cr_cel{};
  vx::rt::M3<float> BL_M{};
  vx::rt::M3<float> BL_Minv{};
  float Volume = 0.0f;
  float Rec_Volume = 0.0f;
  vx::rt::Text<1> Frame_Code;
};

// Which of six cell constants no crystal has: 1-3 a length that is not finite and positive, 4-6 an angle that is
// not finite and strictly between 0 and 180 degrees, 7 angles that close no cell; 0 when they make a cell.
// The setter refuses a cell through it, and a reader calls it to name the constant it refuses.
int Cell_Parameter_Fault(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles);

// The standard deviations are taken only when both arrays are given.
void Set_Cell_Metrics(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame = std::nullopt,
                      std::optional<vx::rt::V3<float>> length_sigmas = std::nullopt,
                      std::optional<vx::rt::V3<float>> angle_sigmas = std::nullopt);

// "A"/"a" as first character: x along a; anything else or no code: z along c.
void Crystal_Orthonormal_Matrix(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles,
                                vx::rt::M3<float>& matrix, std::optional<std::string_view> frame = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Vector and metric operations

// Codes "d"/"D", "r"/"R", "bl"/"BL", "bld"/"BLD"; any other code gives the zero vector.
vx::rt::V3<float> Cartesian_Vector(std::string_view code, const vx::rt::V3<float>& v, const Cell_Type& cell);
vx::rt::V3<float> Unit_Cartesian_Vector(std::string_view code, const vx::rt::V3<float>& v, const Cell_Type& cell);
// Without a cell the axis is Cartesian; with one it is a direct vector in crystal components.
vx::rt::M3<float> Axis_Rotation_Matrix(const vx::rt::V3<float>& axis, float angle);
vx::rt::M3<float> Axis_Rotation_Matrix(const vx::rt::V3<float>& axis, float angle, const Cell_Type& cell);
vx::rt::M3<float> Metric_Tensor_From_Cell(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles);
void Reciprocal_Cell_Parameters(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles,
                                vx::rt::V3<float>& rec_lengths, vx::rt::V3<float>& rec_angles, float& volume,
                                float& rec_volume);
// Angles that no cell can have give a volume and a deviation of 0.
void Cell_Volume_With_Sigma(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles,
                            const vx::rt::V3<float>& length_sigmas, const vx::rt::V3<float>& angle_sigmas,
                            float& volume, float& sigma);
float Cell_Record_Volume_Sigma(const Cell_Type& cell);

// ---------------------------------------------------------------------------------------------
// Displacement-parameter conversions; tensors in the order 11, 22, 33, 12, 13, 23.

using Tensor6 = vx::rt::FVec<float, 6>;

Tensor6 Convert_B_To_Beta(const Tensor6& b, const Cell_Type& cell);
Tensor6 Convert_B_To_U(const Tensor6& b);
Tensor6 Convert_Beta_To_B(const Tensor6& beta, const Cell_Type& cell);
Tensor6 Convert_Beta_To_U(const Tensor6& beta, const Cell_Type& cell);
Tensor6 Convert_U_To_B(const Tensor6& u);
Tensor6 Convert_U_To_Beta(const Tensor6& u, const Cell_Type& cell);
Tensor6 Convert_Biso_To_Beta(float b_iso, const Cell_Type& cell);
float Equivalent_Uiso(const Cell_Type& cell, const Tensor6& u);

// ---------------------------------------------------------------------------------------------
// Binary record (297 bytes, little-endian) and listing

void Write_Binary_Cell(const Cell_Type& cell, int unit);
void Read_Binary_Cell(Cell_Type& cell, int unit, bool& ok);
void Write_Crystal_Cell(const Cell_Type& cell, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Two-fold axes of a lattice and the conventional cell built on them

// Per-axis arrays: column i is axis i, so (k, i) is component k of axis i.
struct Twofold_Axes_List {
  int Axis_Count = 0;
  float Angle_Tolerance = 3.0f;
  vx::rt::FMat<float, 3, 12> Cartesian_Axes{};
  vx::rt::FMat<int, 3, 12> Direct_Indices{};
  vx::rt::FMat<int, 3, 12> Reciprocal_Indices{};
  vx::rt::FVec<int, 12> Index_Product{};
  vx::rt::FVec<float, 12> Deviation{};
  vx::rt::FVec<float, 12> Axis_Length{};
  vx::rt::V3<float> Basis_A{};
  vx::rt::V3<float> Basis_B{};
  vx::rt::V3<float> Basis_C{};
};

void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes_List& axes);

// Rows of matrix: the new basis vectors on the old basis.
void Conventional_Cell_From_Twofolds(const Twofold_Axes_List& axes, Cell_Type& cell, vx::rt::M3<int>& matrix,
                                     vx::rt::TextRef text, bool& ok,
                                     std::optional<float> length_tolerance = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Zone-axis basis

struct Zone_Plane_Basis {
  int Spare = 0;
  vx::rt::V3<int> Zone_Axis{};
  vx::rt::V3<int> First_Vector{};
  vx::rt::V3<int> Second_Vector{};
};

// The presence of direct_mode (never its value) selects direct-lattice vectors.
void Zone_Axis_Basis(float limit, const vx::rt::V3<int>& axis, const Cell_Type& cell, Zone_Plane_Basis& zone,
                     bool& found, std::optional<int> direct_mode = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Cell transformations

// Kind beginning "IT" or "it": new vectors in the columns; otherwise in the rows.
void Transform_Cell(const Cell_Type& cell, const vx::rt::M3<float>& matrix, Cell_Type& new_cell,
                    std::optional<std::string_view> kind = std::nullopt);
void Get_Primitive_Cell(std::string_view centring, const Cell_Type& cell, Cell_Type& primitive,
                        vx::rt::M3<float>& transformation);
void Find_Cell_Transformation(const Cell_Type& cell, const vx::rt::FVec<float, 6>& target,
                              vx::rt::M3<float>& transformation, bool& found,
                              std::optional<float> tolerance = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Niggli reduction

// Row 1: A, B, C; row 2: D = b.c, E = a.c, F = a.b.
using Niggli_Matrix = vx::rt::FMat<float, 2, 3>;
// A/C, B/C, 2D/C, 2E/C, 2F/C.
using Niggli_Point = vx::rt::FVec<float, 5>;

// Optional outputs are written only when given. transformation_found, when given, tells whether
// the transformation search matched (the identity comes back when it did not).
void Niggli_Cell_NiggliMat(Niggli_Matrix& n_mat, Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                           vx::rt::M3<float>* transformation = nullptr, bool* transformation_found = nullptr);
void Niggli_Cell_From_Params(vx::rt::FVec<float, 6>& params, Niggli_Point* point = nullptr,
                             Cell_Type* reduced = nullptr, vx::rt::M3<float>* transformation = nullptr,
                             bool* transformation_found = nullptr);
void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                              vx::rt::M3<float>* transformation = nullptr, bool* transformation_found = nullptr);
void Niggli_Cell_From_Cell(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                           vx::rt::M3<float>* transformation = nullptr, bool* transformation_found = nullptr);
void Niggli_Cell_From_Vectors(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v, const vx::rt::V3<float>& w,
                              Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                              vx::rt::M3<float>* transformation = nullptr, bool* transformation_found = nullptr);

// ---------------------------------------------------------------------------------------------
// Crystal family and derivatives of the orthonormalisation matrix

void Get_Crystal_Family(const Cell_Type& cell, vx::rt::TextRef family, vx::rt::TextRef symbol,
                        vx::rt::TextRef system);
// d(i, j, k) = derivative of Cr_Orth_cel(i, j) by parameter k of (a, b, c, alpha, beta, gamma), angles per
// radian; d is (re)allocated as 3 x 3 x 6.
void Orthonormal_Matrix_Derivatives(const Cell_Type& cell, vx::rt::Arr3<float>& d,
                                    std::optional<std::string_view> frame = std::nullopt);

}  // namespace ORVL_Cell_Metrics
