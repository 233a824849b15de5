// Contour lines of a density section by CONREC, as segments in a point list.
#include <algorithm>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace ORVL_Density_Maps {

namespace {

// CONREC's case of a triangle by the signs (+1) at its vertices m1, m2 (the centre), m3.
constexpr int Case_Table[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                     {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                     {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// No tolerance: only a height of exactly 0 counts as lying on the level, and the vertex cases 1 to
// 6 depend on that.
int sign_of(float h) { return h > 0.0f ? 1 : (h < 0.0f ? -1 : 0); }

}  // namespace

// Heights -1 and 3 at coordinates 2 and 6 give (2 * 3 + 6 * 1) / 4 = 3. Equal heights would divide
// by zero; Case_Table asks for a crossing only between vertices of opposite sign.
float Segment_Crossing(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& c) {
  const auto P = static_cast<size_t>(p), Q = static_cast<size_t>(q);
  return (c[P] * h[Q] - c[Q] * h[P]) / (h[Q] - h[P]);
}

void Contour_Section(const vx::rt::Mat<float>& D, int ilb, int iub, int jlb, int jub, const vx::rt::Vec<float>& X,
                     const vx::rt::Vec<float>& Y, const vx::rt::Vec<float>& Levels, int Nc, int& Npts,
                     vx::rt::Mat<float>& Points) {
  if (jlb >= jub || Nc < 1 || Points.rows() < 3) return;
  const int capacity = std::min(Max_Contour_Points, Points.cols());
  std::array<float, 5> h{}, xh{}, yh{};
  std::array<int, 5> sh{};
  const int im[4] = {0, 1, 1, 0}, jm[4] = {0, 0, 1, 1};  // corners 1..4 from (i, j)

  for (int j = jub - 1; j >= jlb; --j) {
    for (int i = ilb; i <= iub - 1; ++i) {
      const float d1 = D(i, j), d2 = D(i + 1, j), d3 = D(i + 1, j + 1), d4 = D(i, j + 1);
      const float dmin = std::min(std::min(d1, d2), std::min(d3, d4));
      const float dmax = std::max(std::max(d1, d2), std::max(d3, d4));
      // Reading just the first and last level is enough only because the levels increase; the Nc
      // test above guarantees that Levels(1) exists.
      if (dmax < Levels(1) || dmin > Levels(Nc)) continue;
      for (int k = 1; k <= Nc; ++k) {
        const float level = Levels(k);
        if (level < dmin || level > dmax) continue;
        for (int m = 4; m >= 1; --m) {
          const size_t u = static_cast<size_t>(m);
          h[u] = D(i + im[m - 1], j + jm[m - 1]) - level;
          xh[u] = X(i + im[m - 1]);
          yh[u] = Y(j + jm[m - 1]);
        }
        // The centre takes the mean of the four corner heights, so it must follow the corner loop.
        // It splits the cell into four triangles, in each of which the contour is a straight
        // segment, and so settles how a saddle is joined.
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        xh[0] = 0.5f * (X(i) + X(i + 1));
        yh[0] = 0.5f * (Y(j) + Y(j + 1));
        for (size_t m = 0; m < 5; ++m) sh[m] = sign_of(h[m]);

        for (int m = 1; m <= 4; ++m) {
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          // With h = 1 at corner 1 and -1 at the others, the centre is -0.5. Triangle 1 then has
          // signs +, -, - and gets case 9, triangle 4 has -, -, + and gets case 8, and the other
          // two get 0. The two segments meet on the line from the centre to corner 1.
          const int kase = Case_Table[sh[static_cast<size_t>(m1)] + 1][sh[0] + 1][sh[static_cast<size_t>(m3)] + 1];
          if (kase == 0) continue;
          auto vertex = [&](int v, float& x, float& y) {
            x = xh[static_cast<size_t>(v)];
            y = yh[static_cast<size_t>(v)];
          };
          auto crossing = [&](int a, int b, float& x, float& y) {
            x = Segment_Crossing(a, b, h, xh);
            y = Segment_Crossing(a, b, h, yh);
          };
          float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          switch (kase) {
            case 1: vertex(m1, x1, y1); vertex(m2, x2, y2); break;
            case 2: vertex(m2, x1, y1); vertex(m3, x2, y2); break;
            case 3: vertex(m3, x1, y1); vertex(m1, x2, y2); break;
            case 4: vertex(m1, x1, y1); crossing(m2, m3, x2, y2); break;
            case 5: vertex(m2, x1, y1); crossing(m3, m1, x2, y2); break;
            case 6: vertex(m3, x1, y1); crossing(m1, m2, x2, y2); break;
            case 7: crossing(m1, m2, x1, y1); crossing(m2, m3, x2, y2); break;
            case 8: crossing(m2, m3, x1, y1); crossing(m3, m1, x2, y2); break;
            default: crossing(m3, m1, x1, y1); crossing(m1, m2, x2, y2); break;
          }
          // A segment needs two free columns: with a capacity of 10, Npts = 8 still fits and 9
          // does not. Npts comes from the caller and is never reset, so successive calls append.
          if (Npts < 0 || Npts > capacity - 2) continue;
          const float level_number = static_cast<float>(k);
          Points(1, Npts + 1) = x1;
          Points(2, Npts + 1) = y1;
          Points(3, Npts + 1) = level_number;
          Points(1, Npts + 2) = x2;
          Points(2, Npts + 2) = y2;
          Points(3, Npts + 2) = level_number;
          Npts += 2;
        }
      }
    }
  }
}

}  // namespace ORVL_Density_Maps
