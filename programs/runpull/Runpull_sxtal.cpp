// T4, F62, M84: every pixel of every frame of the runs mapped into reciprocal space and averaged on an hkl grid.
#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cmath>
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

// The laboratory vector of every pixel (vertical index fastest) for the arm at gamma_d, zero where the detector
// gives none.
void laboratory_vectors(int nh, int nv, float gamma_d, std::vector<SG::V3f>& z1) {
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
      z1[p++] = v;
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

// Neighbouring pixels fall a whole hkl plane apart: on large pages the scattered sums miss the address cache far
// less. The blocks come fresh from the system, so asking before the first write is enough; a refusal costs nothing.
void prefer_large_pages(float* data, size_t n) {
#ifdef __linux__
  constexpr std::uintptr_t Large = 2u << 20;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data + n)) & ~(Large - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)n;
#endif
}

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

void map_hkl_grid(const vx::rt::Vec<IR::SXtal_Numor>& list, int c, Hkl_Grid& g) {
  g.sum.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  g.count.allocate(g.n(1), g.n(2), g.n(3), 0.0f);
  prefer_large_pages(g.sum.data(), g.sum.size());
  prefer_large_pages(g.count.data(), g.count.size());
  const int nh = SG::Detector_Settings.pixels_h, nv = SG::Detector_Settings.pixels_v;
  const int detector_pixels = std::max(0, nh) * std::max(0, nv);
  std::vector<SG::V3f> z1(static_cast<size_t>(detector_pixels));
  float z1_gamma = std::numeric_limits<float>::quiet_NaN();
  const float n1 = static_cast<float>(g.n(1)), n2 = static_cast<float>(g.n(2)), n3 = static_cast<float>(g.n(3));
  // The cells in memory order, h fastest, as the arrays hold them.
  const size_t stride2 = static_cast<size_t>(std::max(0, g.n(1)));
  const size_t stride3 = stride2 * static_cast<size_t>(std::max(0, g.n(2)));
  float* const sum_data = g.sum.data();
  float* const count_data = g.count.data();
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
      const float* counts = &run.counts(1, f);
      for (int p = 0; p < pixels; ++p) {
        const SG::V3f& v = z1[static_cast<size_t>(p)];
        const float u1 = m.a[0] * v(1) + m.a[3] * v(2) + m.a[6] * v(3) - m.o[0];
        const float u2 = m.a[1] * v(1) + m.a[4] * v(2) + m.a[7] * v(3) - m.o[1];
        const float u3 = m.a[2] * v(1) + m.a[5] * v(2) + m.a[8] * v(3) - m.o[2];
        // Rounded half away from zero; what rounds outside 1..n falls in no cell. For these positive values
        // u + 0.5 truncated is that rounding (the sum is exact or rounds to the integer it reaches).
        if (!(u1 >= 0.5f && u1 < n1 + 0.5f && u2 >= 0.5f && u2 < n2 + 0.5f && u3 >= 0.5f && u3 < n3 + 0.5f)) continue;
        const int i = static_cast<int>(u1 + 0.5f), j = static_cast<int>(u2 + 0.5f), k = static_cast<int>(u3 + 0.5f);
        const size_t cell = static_cast<size_t>(i - 1) + stride2 * static_cast<size_t>(j - 1) +
                            stride3 * static_cast<size_t>(k - 1);
        count_data[cell] += 1.0f;
        sum_data[cell] += counts[p];
      }
    }
  }
  for (int k = 1; k <= g.n(3); ++k)
    for (int j = 1; j <= g.n(2); ++j)
      for (int i = 1; i <= g.n(1); ++i)
        if (g.count(i, j, k) != 0.0f) g.sum(i, j, k) = g.sum(i, j, k) / g.count(i, j, k);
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
  map_hkl_grid(list, c, g);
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
