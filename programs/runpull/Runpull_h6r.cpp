// H6R: the frames of the bank's 128 tubes put on one 2theta grid as a cell-by-angle image, then the central cells
// integrated into one pattern with the curvature of the Debye-Scherrer cones taken out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Runpull.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/binary.hpp"
#include "rt/clock.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace Runpull {

namespace {

namespace IR = ORVL_Instrument_Runs;
namespace DP = ORVL_Diffraction_Patterns;
namespace MG = orvl_math_general;

// Turns the counts of the selected runs into a cell-by-angle image and one averaged powder
// pattern. integrate_vertical_cells first checks the runs, then gives every tube of every frame an
// angle, adds the normalised counts into the image, scales and writes it, and last moves each
// image point to its true scattering angle. The checks come first because the later loops index
// and divide without testing again. Efficiencies and active flags live in one static table that
// outlasts a call, so a call without calibration works with what an earlier call left until
// reset_h6r_tables runs.
constexpr int Tubes = 128;
constexpr int Cells = 128;
constexpr int Tube_Cells = Tubes * Cells;
constexpr float Tube_Spacing = 1.25f;
constexpr float Grid_Start = 0.05f;
constexpr float Interpolation_Threshold = 0.1f;

// The efficiencies and active cells of the last calibration of the program run (cell along the tube, tube).
struct H6R_Tables {
  vx::rt::Mat<float> efficiency;
  vx::rt::Mat<std::uint8_t> active;
  H6R_Tables() {
    efficiency.allocate(Cells, Tubes, 1.0f);
    active.allocate(Cells, Tubes, std::uint8_t{1});
  }
};
// The table is built on first use with efficiency 1 and every cell active, so counts pass
// uncorrected until a calibration is given.
H6R_Tables& tables() {
  static H6R_Tables t;
  return t;
}

void refuse(std::string_view message) {
  IR::Instrm_Error = true;
  IR::Instrm_Error_Message = message;
}

// The test is negated so that a NaN also takes the early return and never reaches lround. The
// bound of 2.0e9 lies below the int maximum of 2147483647, so the cast cannot overflow.
int nint(float v) {
  // Only an image value far beyond any count could reach the limits; it is held at them.
  if (!(std::fabs(v) < 2.0e9f)) return v > 0.0f ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return static_cast<int>(std::lround(v));
}

}  // namespace

void reset_h6r_tables() { tables() = H6R_Tables(); }

void integrate_vertical_cells(const vx::rt::Vec<IR::Powder_Numor>& list, int n, std::span<const bool> selected,
                              DP::Diffraction_Pattern& pat, std::optional<float> normalisation,
                              std::optional<float> percentage, const IR::Detector_Calibration* calibration,
                              const vx::rt::FVec<bool, Max_Detectors>* excluded) {
  pat = DP::Diffraction_Pattern();
  float start = 0.0f;
  vx::rt::cpu_time(start);
  IR::Reset_Instrm_Error();
  // The count is cut to the shorter of the list and the selection flags, which keeps both
  // indexable in the loop below.
  n = std::min({n, list.size(), static_cast<int>(selected.size())});
  if (n < 1) return refuse(" Number of Numors in the List is zero!");
  std::vector<int> runs;
  for (int i = 1; i <= n; ++i)
    if (selected[static_cast<size_t>(i - 1)]) runs.push_back(list.lbound() + i - 1);
  if (runs.empty()) return refuse(" Number of active Numors in the List was zero!");

  H6R_Tables& tb = tables();
  if (calibration != nullptr) {
    for (int t = 1; t <= Tubes; ++t)
      for (int k = 1; k <= Cells; ++k) {
        const bool inside = k <= calibration->efficiencies.rows() && t <= calibration->efficiencies.cols();
        // A cell outside the calibration's efficiency matrix gets 1, but one outside its active
        // matrix is switched off, so a small active matrix removes cells from the image.
        tb.efficiency(k, t) = inside ? calibration->efficiencies(k, t) : 1.0f;
        const bool on = k <= calibration->active.rows() && t <= calibration->active.cols();
        tb.active(k, t) = on ? calibration->active(k, t) : std::uint8_t{0};
      }
  }

  // Runs the reader left without the bank's 16384 cells or the frame values cannot be imaged.
  for (int r : runs) {
    const IR::Powder_Numor& num = list(r);
    if (num.nb_frames < 1 || num.counts.rows() < Tube_Cells || num.counts.cols() < num.nb_frames ||
        num.frame_values.rows() < 4 || num.frame_values.cols() < num.nb_frames)
      return refuse(" The number of frames and cells of a Numor are incompatible with this routine!");
    // The monitor count is a divisor in the normalisation below. The negated comparison refuses
    // zero, negative and NaN values alike.
    for (int f = 1; f <= num.nb_frames; ++f)
      if (!(num.frame_values(2, f) > 0.0f)) return refuse(" A frame of a Numor has no monitor counts to normalise!");
  }

  const IR::Powder_Numor& lead = list(runs.front());
  const float v = normalisation ? *normalisation : lead.frame_values(2, 1);

  int k_frames = 0;
  for (int r : runs) {
    const IR::Powder_Numor& num = list(r);
    // Steps are added as absolute values, so moving back and forth counts as travel too. Ten steps
    // of 0.1 give 1.0 and pass; the limit is the 1.25 between neighbouring tubes.
    float moved = 0.0f;
    for (int f = 1; f < num.nb_frames; ++f) moved += std::fabs(num.frame_values(4, f + 1) - num.frame_values(4, f));
    if (moved > Tube_Spacing)
      return refuse(" The number of frames and step for each frame are incompatible with this routine!");
    k_frames = std::max(k_frames, num.nb_frames);
  }

  // Tube angles of every frame, T(frame, tube, run).
  const int nr = static_cast<int>(runs.size());
  vx::rt::Arr3<float> angle;
  angle.allocate(k_frames, Tubes, nr, 0.0f);
  float tmax = -std::numeric_limits<float>::max();
  for (int q = 1; q <= nr; ++q) {
    const IR::Powder_Numor& num = list(runs[static_cast<size_t>(q - 1)]);
    for (int f = 1; f <= num.nb_frames; ++f) {
      const float a = num.frame_values(4, f);
      for (int t = 1; t <= Tubes; ++t) {
        // With a calibration each tube has its own offset from the frame angle. Without one, tube
        // 1 stands at the frame angle and each next tube 1.25 lower, so tube 128 is at a - 158.75;
        // this needs t to run upwards.
        if (calibration != nullptr)
          angle(f, t, q) = a + (t <= calibration->positions.size() ? calibration->positions(calibration->positions.lbound() + t - 1) : 0.0f);
        else
          angle(f, t, q) = t == 1 ? a : angle(f, t - 1, q) - Tube_Spacing;
        tmax = std::max(tmax, angle(f, t, q));
      }
    }
  }

  const int p = Cells * k_frames;
  // The step is rounded to thousandths. With 25 frames p is 3200, and a tmax of 158.75 gives
  // nint(49.62) = 50, a step of 0.05.
  const float step = static_cast<float>(vx::rt::nint(1000.0f * tmax / static_cast<float>(p - 1))) / 1000.0f;
  if (!(step > 0.0f)) return refuse(" The angles of the frames give no positive 2theta range for this routine!");
  vx::rt::Vec<float> x;
  x.allocate(p, 0.0f);
  for (int i = 1; i <= p; ++i) x(i) = Grid_Start + static_cast<float>(i - 1) * step;

  vx::rt::Mat<float> s, var;
  s.allocate(Cells, p, 0.0f);
  var.allocate(Cells, p, 0.0f);
  vx::rt::Vec<int> contributed;
  contributed.allocate(p, 0);
  for (int q = 1; q <= nr; ++q) {
    const IR::Powder_Numor& num = list(runs[static_cast<size_t>(q - 1)]);
    for (int t = 1; t <= Tubes; ++t) {
      if (excluded != nullptr && (*excluded)(t)) continue;
      for (int k = 1; k <= Cells; ++k) {
        // Even tubes deliver their cells from the other end; the efficiency goes with the delivered cell.
        const int cell = t % 2 == 1 ? k : Cells + 1 - k;
        if (tb.active(cell, t) == 0) continue;
        const float eff = tb.efficiency(k, t);
        if (!(eff > 0.0f)) continue;  // a cell of no efficiency counts nothing
        const int pixel = (t - 1) * Cells + k;
        // Counts are scaled to the common monitor v, then divided by efficiency: 200 counts at
        // monitor 1000, with v = 2000 and efficiency 0.8, become 500.
        auto image = [&](int f) { return num.counts(pixel, f) * (v / num.frame_values(2, f)) / eff; };
        for (int f = 1; f <= num.nb_frames; ++f) {
          // The first frame is its own predecessor, so its angle difference is 0 and it takes the
          // branch without a division.
          const int fp = std::max(1, f - 1);
          const float tf = angle(f, t, q), tp = angle(fp, t, q);
          const int m = MG::locate_rb(x, tf);
          const float now = image(f);
          if (std::fabs(tf - tp) <= Interpolation_Threshold) {
            s(cell, m) += now;
          } else {
            const float before = image(fp);
            // The value is taken at grid point x(m) on the line through the previous and current
            // frames. With tp = 10.0, tf = 10.2, x(m) = 10.1 and values 100 and 140, it adds 120.
            s(cell, m) += before + (x(m) - tp) / (tf - tp) * (now - before);
          }
          ++contributed(m);
        }
      }
    }
  }

  int active_cells = 0;
  for (int t = 1; t <= Tubes; ++t)
    for (int k = 1; k <= Cells; ++k) active_cells += tb.active(k, t) != 0 ? 1 : 0;
  for (int i = 1; i <= p; ++i) {
    const float g = static_cast<float>(active_cells) / static_cast<float>(std::max(1, contributed(i)));
    for (int c = 1; c <= Cells; ++c) {
      s(c, i) = g * s(c, i);
      // s already carries g here, so the variance becomes g squared times the raw sum. A raw 50
      // with g = 2 gives s = 100 and var = 200; swapping the two lines would lose one factor.
      var(c, i) = g * s(c, i);
    }
  }

  vx::rt::Mat<int> picture;
  picture.allocate(Cells, p, 0);
  for (int i = 1; i <= p; ++i)
    for (int c = 1; c <= Cells; ++c) picture(c, i) = nint(s(c, i));
  write_binary_file("h6r.bin", [&](int u) { return vx::rt::write_binary(u, Cells, p, picture); });

  DP::Allocate_Pattern(pat, p);
  pat.npts = p - 1;
  pat.kind = "neutron";
  pat.scat_var = "2theta";
  pat.instrument = "H6R";
  const IR::Powder_Numor& first = list(list.lbound());
  pat.title = first.title.view();
  pat.xmin = Grid_Start;
  pat.xmax = tmax;
  pat.step = step;
  pat.constant_step = true;
  // The list's first entry may be unselected and so unchecked above, hence the size test before
  // reading its monitor.
  pat.monitor = first.frame_values.rows() >= 2 && first.frame_values.cols() >= 1 ? first.frame_values(2, 1) : 0.0f;
  pat.tsample = first.conditions(3);
  pat.tsetting = first.conditions(1);
  pat.x_conversion(1) = first.wavelength;
  for (int i = 1; i <= p; ++i) pat.x(i) = x(i);

  const float pc = percentage ? *percentage : 100.0f;
  // h is the number of cells taken on each side of the middle. For 31.25 percent it is 20, giving
  // cells 45 to 84; the inner clamp keeps huge percentages within what nint can round.
  const int h = std::clamp(vx::rt::nint(0.64f * std::clamp(pc, -1.0e6f, 1.0e6f)), 1, 64);
  const int c1 = 65 - h, c2 = 64 + h;
  vx::rt::write_line(6, vx::rt::sformat("(a,2i4)", " => Vertical Integration between cells: ", c1, c2));

  vx::rt::Vec<float> w;
  w.allocate(Cells, 0.0f);
  for (int c = 1; c <= Cells; ++c) {
    // Cell heights run from -150 at cell 1 to +150 at cell 128, seen from a distance of 1500. The
    // weight is the cosine of the elevation, about 0.995 at the ends.
    const float z = -150.0f + 2.3622047f * static_cast<float>(c - 1);
    w(c) = std::cos(std::atan2(z, 1500.0f));
  }
  for (int i = 1; i <= p - 1; ++i)
    for (int c = c1; c <= c2; ++c) {
      // An off-plane cell sees a larger scattering angle than its tube angle at low 2theta: for
      // cell 1 at x = 10 the result is about 11.5, so its counts go to that bin.
      const float a = MG::acosd_sp(w(c) * MG::cosd_sp(x(i)));
      const float at = (a - Grid_Start) / step;
      if (!(std::fabs(at) < 1.0e9f)) continue;
      const int j = vx::rt::nint(at) + 1;
      if (j < 1 || j > p - 1) continue;
      pat.y(j) += s(c, i);
      pat.sigma(j) += var(c, i);
      pat.contributions(j) += 1;
    }
  for (int j = 1; j <= p; ++j) {
    const float m = static_cast<float>(std::max(1, pat.contributions(j)));
    pat.y(j) = pat.y(j) / m;
    // sigma holds a variance, so the mean of m values divides it by m squared. Bins that received
    // nothing divide by 1 and stay as they were.
    pat.sigma(j) = pat.sigma(j) / (m * m);
  }
  float end = 0.0f;
  vx::rt::cpu_time(end);
  vx::rt::write_line(6, vx::rt::sformat("(a,f8.2,a)", " => CPU-time for calculating and writing image and diff-pat: ",
                                        end - start, " seconds"));
}

}  // namespace Runpull
