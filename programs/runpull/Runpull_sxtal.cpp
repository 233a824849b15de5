// T4, F62, M84: every pixel of every frame of the runs mapped into reciprocal space and averaged on an hkl grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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

// The hkl limits the user gave last, offered again by nothing but kept for the next command line.
vx::rt::FVec<float, 3> Given_Min{}, Given_Max{};

void screen(const std::string& s) { vx::rt::write_line(6, s); }

// A component index of a pixel: the nearest grid point, 0 for what lies outside the grid.
int grid_index(float component, float step, int n) {
  const float at = component / step;
  if (!(std::fabs(at) < 2.0e9f)) return 0;
  const int i = vx::rt::nint(at);
  return i >= 1 && i <= n ? i : 0;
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
  const int nh = SG::Detector_Settings.pixels_h, nv = SG::Detector_Settings.pixels_v;
  const SG::M3f& inv = IR::Current_Orient.ub_inv;
  for (int r = 1; r <= std::min(c, list.size()); ++r) {
    const IR::SXtal_Numor& run = list(list.lbound() + r - 1);
    // A frame holds what the reader gave: never more pixels or frames than its counts array.
    const int frames = std::min(run.nb_frames, run.counts.cols());
    const int pixels = run.counts.rows();
    for (int f = 1; f <= frames; ++f) {
      int pixel = 0;
      for (int z = 1; z <= nh; ++z)
        for (int x = 1; x <= nv; ++x) {
          if (++pixel > pixels) break;
          SG::V3f z4{};
          SG::Z4_From_Numor_Pixel(x, z, f, run, z4);
          const SG::V3f h = vx::rt::matmul(inv, z4);
          const int i = grid_index(h(1) - g.hmin(1), g.step(1), g.n(1));
          const int j = grid_index(h(2) - g.hmin(2), g.step(2), g.n(2));
          const int k = grid_index(h(3) - g.hmin(3), g.step(3), g.n(3));
          if (i == 0 || j == 0 || k == 0) continue;
          g.count(i, j, k) += 1.0f;
          g.sum(i, j, k) += run.counts(pixel, f);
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
