// The 2-D detector viewer's reciprocal-space grid: every pixel of the current run binned by its h, k, l, and the cuts
// and projections of that grid that the map shows.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace vanex_mode2d {

namespace M = ORVL_GUI_Messages;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;
using V3f = vx::rt::V3<float>;

namespace {

V3f hkl_of(const IR::SXtal_Numor& run, int x, int z, int n) {
  V3f q{};
  // The library takes the vertical pixel first.
  SG::Z4_From_Numor_Pixel(z, x, n, run, q);
  return vx::rt::matmul(IR::Current_Orient.ub_inv, q);
}

// The scanned angle of a frame as the pixel's vector takes it: the frame's own value, else the run's header.
float scanned_angle(const IR::SXtal_Numor& run, int frame, bool omega) {
  const vx::rt::Mat<float>& fv = run.frame_values;
  if (fv.allocated() && frame >= 1 && frame <= fv.extent(2) && fv.extent(1) >= 4) return fv(4, frame);
  return omega ? run.angles(3) : run.angles(1);
}

// The matrix that takes a pixel's vector of frame 1 to the h, k, l of the same pixel in frame n of an omega or a phi
// scan: back to the laboratory with frame 1's angles, out again with frame n's, then UB^-1.
vx::rt::M3<float> frame_turn(const IR::SXtal_Numor& run, int n) {
  using vx::rt::matmul;
  using vx::rt::transpose;
  const bool omega = run.scan_type.trimmed() == "omega";
  const float a1 = scanned_angle(run, 1, omega), an = scanned_angle(run, n, omega);
  const vx::rt::M3<float> chi = SG::Chi_Matrix(run.angles(2));
  vx::rt::M3<float> t{};
  if (omega) {
    const vx::rt::M3<float> phi = SG::Phi_Matrix(run.angles(1));
    // z4(n) = Phi(phi)^T Chi^T Phi(w_n)^T Phi(w_1) Chi Phi(phi) z4(1).
    t = matmul(transpose(phi), matmul(transpose(chi), matmul(transpose(SG::Phi_Matrix(an)),
                                                             matmul(SG::Phi_Matrix(a1), matmul(chi, phi)))));
  } else {
    t = matmul(transpose(SG::Phi_Matrix(an)), SG::Phi_Matrix(a1));
  }
  return matmul(IR::Current_Orient.ub_inv, t);
}

bool refuse(const std::string& message) {
  M::Show_Info_Message(message);
  Mode2D_Access::Values().Reciprocal_Mode = false;
  return false;
}

// A cell index of a coordinate: the nearest cell, counted from 1 at the minimum.
int cell_of(float v, float minimum, float step) {
  const float r = (v - minimum) / step;
  if (!(std::fabs(r) < 1.0e9f)) return 0;
  return vx::rt::nint(r) + 1;
}

}  // namespace

float Grid_Rescale_Factor(const vx::rt::FVec<int, 3>& divisions, int frames, int rows, int columns) {
  const double cells =
      static_cast<double>(std::max(divisions(1), 1)) * std::max(divisions(2), 1) * std::max(divisions(3), 1);
  const double readings = static_cast<double>(std::max(frames, 1)) * std::max(rows, 1) * std::max(columns, 1);
  return static_cast<float>(std::cbrt(cells / readings));
}

bool Build_Reciprocal_Grid() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Current_Index < 1 || s.Current_Index > std::min(s.Numor_Count, s.Run_List.size()))
    return refuse("No run is shown: no reciprocal grid");
  const IR::SXtal_Numor& run = s.Run_List(s.Current_Index);
  const int NX = SG::Detector_Settings.pixels_h, NZ = SG::Detector_Settings.pixels_v, F = run.nb_frames;
  if (NX < 1 || NZ < 1 || F < 1 || !run.counts.allocated() ||
      static_cast<long long>(run.counts.extent(1)) < static_cast<long long>(NX) * NZ || run.counts.extent(2) < F)
    return refuse("The run does not hold the detector's frames: no reciprocal grid");

  // 1. Limits: the run's reflection range widened by the eight corners of the measured volume.
  V3f lo = run.hmin, hi = run.hmax;
  const int corners[8][3] = {{1, 1, 1}, {1, NZ, 1}, {NX, 1, 1}, {NX, NZ, 1},
                             {1, 1, F}, {1, NZ, F}, {NX, 1, F}, {NX, NZ, F}};
  for (const auto& c : corners) {
    const V3f h = hkl_of(run, c[0], c[1], c[2]);
    for (int a = 1; a <= 3; ++a) {
      lo(a) = std::min(lo(a), h(a));
      hi(a) = std::max(hi(a), h(a));
    }
  }
  // 2. Steps from the centre pixel and its neighbours; a run of one frame has no neighbour along the scan.
  const int cx = std::max(NX / 2, 1), cz = std::max(NZ / 2, 1), cn = std::max(F / 2, 1);
  const V3f centre = hkl_of(run, cx, cz, cn);
  V3f step{};
  const auto widen = [&](const V3f& h) {
    for (int a = 1; a <= 3; ++a) step(a) = std::max(step(a), std::fabs(h(a) - centre(a)));
  };
  widen(hkl_of(run, cx + 1, cz, cn));
  widen(hkl_of(run, cx, cz + 1, cn));
  if (cn + 1 <= F) widen(hkl_of(run, cx, cz, cn + 1));
  static const char* const axis_names[3] = {"h", "k", "l"};
  for (int a = 1; a <= 3; ++a)
    if (!(step(a) > 0.0f) || !std::isfinite(step(a)) || !std::isfinite(lo(a)) || !std::isfinite(hi(a)))
      return refuse(std::string("The run spans no range along ") + axis_names[a - 1] + ": no reciprocal grid");

  // 3. and 4. Divisions, printed with the limits and steps.
  V3f range{};
  vx::rt::FVec<int, 3> div{};
  const auto divide = [&]() {
    for (int a = 1; a <= 3; ++a) {
      const float d = range(a) / step(a);
      if (!(d < 1.0e9f)) return false;
      div(a) = vx::rt::nint(d);
    }
    return true;
  };
  for (int a = 1; a <= 3; ++a) range(a) = hi(a) - lo(a);
  if (!divide()) return refuse("Reciprocal grid too large");
  // The reciprocal cell lengths are those of the orientation in use: the lengths of the UB matrix's columns.
  V3f star{};
  for (int a = 1; a <= 3; ++a) {
    const auto& ub = IR::Current_Orient.ub;
    star(a) = std::sqrt(ub(1, a) * ub(1, a) + ub(2, a) * ub(2, a) + ub(3, a) * ub(3, a));
  }
  vx::rt::write_list(6, "       h-min(r.l.u.) : ", lo(1), lo(2), lo(3));
  vx::rt::write_list(6, "       h-max(r.l.u.) : ", hi(1), hi(2), hi(3));
  vx::rt::write_list(6, "     h-range(r.l.u.) : ", range(1), range(2), range(3));
  vx::rt::write_list(6, "   Initial divisions : ", div(1), div(2), div(3));
  vx::rt::write_list(6, "     h-steps(r.l.u.) : ", step(1), step(2), step(3));
  vx::rt::write_list(6, "   h-steps(1/angstr) : ", step(1) * star(1), step(2) * star(2), step(3) * star(3));

  // 5. About as many cells as the run has pixel readings; an axis without a division counts as one.
  const float f = Grid_Rescale_Factor(div, F, NZ, NX);
  for (int a = 1; a <= 3; ++a) step(a) *= f;
  if (!divide()) return refuse("Reciprocal grid too large");
  const long long cells = (static_cast<long long>(div(1)) + 1) * (div(2) + 1) * (div(3) + 1);
  if (cells > Max_Grid_Cells) return refuse("Reciprocal grid too large");

  // 6. and 7. Cells 1 .. divisions + 1 along each axis, cell i at minimum + (i - 1) step.
  s.Grid_Min = lo;
  s.Grid_Max = hi;
  s.Grid_Step = step;
  s.Grid_Divisions = div;
  s.Grid_NH = div(1) + 1;
  s.Grid_NK = div(2) + 1;
  s.Grid_NL = div(3) + 1;
  vx::rt::Vec<float>* axes[3] = {&s.Grid_H, &s.Grid_K, &s.Grid_L};
  const int sizes[3] = {s.Grid_NH, s.Grid_NK, s.Grid_NL};
  for (int a = 0; a < 3; ++a) {
    axes[a]->allocate(sizes[a]);
    for (int i = 1; i <= sizes[a]; ++i) (*axes[a])(i) = lo(a + 1) + static_cast<float>(i - 1) * step(a + 1);
  }
  s.Reciprocal_Grid.allocate(s.Grid_NH, s.Grid_NK, s.Grid_NL);
  vx::rt::Arr3<int> count;
  count.allocate(s.Grid_NH, s.Grid_NK, s.Grid_NL);

  // 8. Every pixel of every frame into its nearest cell, with the integer part of its count. In an omega or a phi
  // scan a frame only turns the crystal about one axis: the pixels' vectors of frame 1 are turned frame by frame by
  // one matrix, instead of each pixel's angles being worked out again for every frame.
  const std::string scan = run.scan_type.trimmed();
  const bool turning = scan == "omega" || scan == "phi";
  std::vector<V3f> first;
  if (turning) {
    first.resize(static_cast<size_t>(NX) * static_cast<size_t>(NZ));
    for (int z = 1; z <= NZ; ++z)
      for (int x = 1; x <= NX; ++x)
        SG::Z4_From_Numor_Pixel(z, x, 1, run, first[static_cast<size_t>(x - 1 + (z - 1) * NX)]);
  }
  for (int n = 1; n <= F; ++n) {
    const vx::rt::M3<float> turn = turning ? frame_turn(run, n) : vx::rt::M3<float>{};
    for (int z = 1; z <= NZ; ++z)
      for (int x = 1; x <= NX; ++x) {
        const float raw = run.counts(x + (z - 1) * NX, n);
        const float c = std::isfinite(raw) ? std::trunc(raw) : 0.0f;
        const V3f h =
            turning ? vx::rt::matmul(turn, first[static_cast<size_t>(x - 1 + (z - 1) * NX)]) : hkl_of(run, x, z, n);
        const int i = cell_of(h(1), lo(1), step(1)), j = cell_of(h(2), lo(2), step(2)),
                  k = cell_of(h(3), lo(3), step(3));
        if (i < 1 || i > s.Grid_NH || j < 1 || j > s.Grid_NK || k < 1 || k > s.Grid_NL) continue;
        count(i, j, k) += 1;
        s.Reciprocal_Grid(i, j, k) += c;
      }
  }
  // 9. The mean of each cell that holds readings.
  for (int k = 1; k <= s.Grid_NL; ++k)
    for (int j = 1; j <= s.Grid_NK; ++j)
      for (int i = 1; i <= s.Grid_NH; ++i)
        if (count(i, j, k) != 0) s.Reciprocal_Grid(i, j, k) /= static_cast<float>(count(i, j, k));
  // 10. Interior cells below 0.001 take the mean of their six neighbours as they were before this step.
  const vx::rt::Arr3<float> mean = s.Reciprocal_Grid;
  for (int k = 2; k <= s.Grid_NL - 1; ++k)
    for (int j = 2; j <= s.Grid_NK - 1; ++j)
      for (int i = 2; i <= s.Grid_NH - 1; ++i)
        if (mean(i, j, k) < 0.001f)
          s.Reciprocal_Grid(i, j, k) = (mean(i - 1, j, k) + mean(i + 1, j, k) + mean(i, j - 1, k) + mean(i, j + 1, k) +
                                        mean(i, j, k - 1) + mean(i, j, k + 1)) /
                                       6.0f;
  return true;
}

void Cut_Reciprocal_Grid() {
  Mode2D_State& s = Mode2D_Access::Values();
  const vx::rt::Arr3<float>& g = s.Reciprocal_Grid;
  if (!g.allocated()) return;
  const int nh = g.extent(1), nk = g.extent(2), nl = g.extent(3);
  const bool view_l = s.View_L, view_k = !view_l && s.View_K;
  const vx::rt::Vec<float>& ax = view_l || view_k ? s.Grid_H : s.Grid_K;
  const vx::rt::Vec<float>& ay = view_l ? s.Grid_K : s.Grid_L;
  const int cols = view_l || view_k ? nh : nk, rows = view_l ? nk : nl;
  const int planes = view_l ? nl : view_k ? nk : nh;
  // The plane shown is always one of the grid's.
  const int c = std::clamp(s.Current_Frame, 1, planes);
  s.Frame_Image.allocate(cols, rows);
  for (int j = 1; j <= rows; ++j)
    for (int i = 1; i <= cols; ++i) {
      float v = 0.0f;
      if (s.Projection_Mode) {
        for (int p = 1; p <= planes; ++p) v += view_l ? g(i, j, p) : view_k ? g(i, p, j) : g(p, i, j);
      } else {
        v = view_l ? g(i, j, c) : view_k ? g(i, c, j) : g(c, i, j);
      }
      s.Frame_Image(i, j) = v;
    }
  s.Pixel_X = ax;
  s.Pixel_Y = ay;
  s.Pixels_Per_Frame = cols * rows;
  s.Image_Limits = {ax(1), ax(cols), ay(1), ay(rows)};
}

}  // namespace vanex_mode2d
