// Interpolation in grid cells and the corner and edge bookkeeping of a cube.
#include <cmath>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace ORVL_Density_Maps {

using vx::rt::FVec;
using vx::rt::V3;

namespace {

// The two corners of each edge, start first.
constexpr int Edge_Corners[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                                     {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};

// Row c - 1 belongs to corner c. The entries are exactly 0 or 1, so Edge_Crossing_Point can use ==
// to tell the two fixed axes from the one the edge runs along.
constexpr float Corner_Position[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

}  // namespace

float Bilinear_Interpolation(float u, float v, float f00, float f01, float f10, float f11) {
  return f00 + u * (f10 - f00) + v * (f01 - f00) + u * v * (f00 - f01 - f10 + f11);
}

// The corner order is not that of the cube edges: w varies fastest here, so (u, v, w) = (1, 0, 1)
// returns c(6).
float Trilinear_Interpolation(float u, float v, float w, const FVec<float, 8>& c) {
  const float c00 = Linear_Interpolation(w, c(1), c(2));  // u = 0, v = 0
  const float c01 = Linear_Interpolation(w, c(3), c(4));  // u = 0, v = 1
  const float c10 = Linear_Interpolation(w, c(5), c(6));  // u = 1, v = 0
  const float c11 = Linear_Interpolation(w, c(7), c(8));  // u = 1, v = 1
  return Linear_Interpolation(u, Linear_Interpolation(v, c00, c01), Linear_Interpolation(v, c10, c11));
}

float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

int Cube_Case_Index(const FVec<int, 8>& Flags, bool Triangle_Mode) {
  int index = 0;
  for (int c = 1; c <= 8; ++c) {
    if (Flags(c) != 0) index += 1 << (c - 1);
  }
  // 255 - index flips all eight flags, which leaves the same edges cut. Corner 8 alone gives 128
  // and folds to 127 here; in triangle mode corner 1 alone gives 1 and folds to 254.
  if (!Triangle_Mode && index >= 128) index = 255 - index;
  if (Triangle_Mode && index <= 127) index = 255 - index;
  return index;
}

FVec<int, 8> Case_Corner_Flags(int Index) {
  FVec<int, 8> flags{};
  for (int c = 1; c <= 8; ++c) flags(c) = (Index >> (c - 1)) & 1;
  return flags;
}

V3<float> Edge_Midpoint(int Edge) {
  if (Edge < 1 || Edge > 12) return {0.0f, 0.0f, 0.0f};
  const float* a = Corner_Position[Edge_Corners[Edge - 1][0] - 1];
  const float* b = Corner_Position[Edge_Corners[Edge - 1][1] - 1];
  return {0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2])};
}

V3<float> Edge_Crossing_Point(int Edge, float Level, const FVec<float, 8>& Values) {
  if (Edge < 1 || Edge > 12) return {0.0f, 0.0f, 0.0f};
  const int first = Edge_Corners[Edge - 1][0], second = Edge_Corners[Edge - 1][1];
  const float* a = Corner_Position[first - 1];
  const float* b = Corner_Position[second - 1];
  const float vs = Values(first), ve = Values(second);
  // Each edge starts at its corner with coordinate 0, so t is itself the coordinate along the
  // edge: values 2 and 6 at level 3 give t = 0.25, and edge 2 returns (1, 0.25, 0). The threshold
  // avoids dividing by a vanishing difference.
  const float t = std::abs(ve - vs) > 1.0e-5f ? (Level - vs) / (ve - vs) : 0.5f;
  V3<float> p{};
  for (int axis = 0; axis < 3; ++axis) p(axis + 1) = a[axis] == b[axis] ? a[axis] : t;
  return p;
}

}  // namespace ORVL_Density_Maps
