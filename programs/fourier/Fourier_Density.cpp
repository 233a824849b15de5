// Step 3 of the Fourier program: the coefficients of the map kind, their symmetry equivalents on the grid and
// one transform over the whole cell.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <string>

#include "Cell_Input.hpp"
#include "Fourier_Run.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "math/ORVL_Fast_Fourier.hpp"
#include "math/orvl_math_general.hpp"

namespace Fourier_Program {

namespace FF = ORVL_Fast_Fourier;

namespace {

void fail(Fourier_Run& run, std::string_view message) {
  report_fourier_failure(run, message);
}

struct Free_Deleter {
  void operator()(FF::Complex_SP* p) const { std::free(p); }
};

// Whether 4N bytes of map and 8N of work grid fit the machine's memory: a grid the memory cannot hold
// would only be found out when the transform touches its pages.
bool fits_memory(size_t n) {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return true;
  const double physical = static_cast<double>(pages) * static_cast<double>(page);
  return 12.0 * static_cast<double>(n) <= physical;
}

// Non-negative position of an index along an axis of n points.
size_t wrap(int h, int n) {
  const int r = h % n;
  return static_cast<size_t>(r < 0 ? r + n : r);
}

}  // namespace

std::string map_kind_name(int kind) {
  switch (kind) {
    case 1: return "Fourier Fo     ";
    case 2: return "Fourier Fc     ";
    case 3: return "Differ. (Fo-Fc)";
    case 4: return "Patterson (Fo) ";
    case 5: return "Patterson (Fc) ";
    default: return "Fourier (A,B)  ";
  }
}

void compute_fourier_density(Fourier_Run& run) {
  run.error_flag = false;
  run.map_computed = false;
  run.n_refl_used = 0;
  const int nx = run.grid(1), ny = run.grid(2), nz = run.grid(3);
  for (int a = 1; a <= 3; ++a) {
    run.map_limits(a, 1) = 0.0f;
    run.map_limits(a, 2) = 1.0f;
    run.grid_step(a) = run.grid(a) > 0 ? 1.0f / static_cast<float>(run.grid(a)) : 0.0f;
  }
  for (int i = 1; i <= run.n_refl; ++i) {
    ORVL_Reflection_Utilities::Reflection_Record& r = run.refl(i);
    const float cp = orvl_math_general::cosd_sp(r.Phase), sp = orvl_math_general::sind_sp(r.Phase);
    switch (run.map_kind) {
      case 1: r.AA = r.W * r.Fo * cp, r.BB = r.W * r.Fo * sp; break;
      case 2: r.AA = r.W * r.Fc * cp, r.BB = r.W * r.Fc * sp; break;
      case 3: r.AA = (r.Fo - r.Fc) * cp, r.BB = (r.Fo - r.Fc) * sp; break;
      case 4: r.AA = r.Fo * r.Fo, r.BB = 0.0f; break;
      case 5: r.AA = r.Fc * r.Fc, r.BB = 0.0f; break;
      default: r.AA = r.A, r.BB = r.B; break;
    }
  }

  run.RHO.deallocate();
  const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
  if (nx < 8 || ny < 8 || nz < 8 || !fits_memory(n)) {
    fail(run, "Allocating memory for RHO array");
    return;
  }
  try {
    run.RHO.allocate(nx, ny, nz);
  } catch (const std::bad_alloc&) {
    run.RHO.deallocate();
    fail(run, "Allocating memory for RHO array");
    return;
  }
  // The work grid from calloc: its zeros cost no writes, and a failure is a null pointer, not a stop.
  std::unique_ptr<FF::Complex_SP, Free_Deleter> work(static_cast<FF::Complex_SP*>(std::calloc(n, sizeof(FF::Complex_SP))));
  if (!work) {
    fail(run, "Allocating memory for Re[RHO]");
    return;
  }
  FF::Complex_SP* w = work.get();
  const size_t sy = static_cast<size_t>(nx), sz = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  const auto place = [&](int h, int k, int l, FF::Complex_SP c) {
    w[wrap(h, nx) + sy * wrap(k, ny) + sz * wrap(l, nz)] = c;
  };

  const float volume = run.cell.Volume;
  const int nops = std::min(run.spg.Multiplicity, run.spg.Operators.size());
  // |F(hR)| = |F(h)|: the squared moduli of a Patterson take no translation phase, so the map keeps its
  // Laue symmetry.
  const bool patterson = run.map_kind == 4 || run.map_kind == 5;
  float s = 0.0f;
  for (int i = 1; i <= run.n_refl; ++i) {
    const ORVL_Reflection_Utilities::Reflection_Record& r = run.refl(i);
    if (r.S < run.s_min || r.S > run.s_max || run.n_sigma * r.SFo > r.Fo) continue;
    ++run.n_refl_used;
    s = run.f000_term / volume;
    const FF::Complex_SP c(r.AA / volume, r.BB / volume);
    const int h = r.H(1), k = r.H(2), l = r.H(3);
    for (int op = 1; op <= nops; ++op) {
      const ORVL_Crystallographic_Symmetry::Symmetry_Operator& o = run.spg.Operators(op);
      FF::Complex_SP cp = c;
      if (!patterson) {
        const float ht = static_cast<float>(h) * o.Translation(1) + static_cast<float>(k) * o.Translation(2) +
                         static_cast<float>(l) * o.Translation(3);
        const float p = static_cast<float>(-2.0 * std::numbers::pi * static_cast<double>(ht));
        cp = c * FF::Complex_SP(std::cos(p), std::sin(p));
      }
      const vx::rt::M3<int>& R = o.Rotation;
      int hp = h * R(1, 1) + k * R(2, 1) + l * R(3, 1);
      int kp = h * R(1, 2) + k * R(2, 2) + l * R(3, 2);
      int lp = h * R(1, 3) + k * R(2, 3) + l * R(3, 3);
      if (lp < 0 || (lp == 0 && hp < 0) || (lp == 0 && hp == 0 && kp < 0)) {
        hp = -hp, kp = -kp, lp = -lp;
        cp = std::conj(cp);
      }
      place(hp, kp, lp, cp);
      // The Friedel mate carries the conjugate, so the map is the sum over all reflections: absolute
      // densities, holes and F000 stay on one scale.
      if (hp != 0 || kp != 0 || lp != 0) place(-hp, -kp, -lp, std::conj(cp));
    }
  }

  // A range or a sigma cut that keeps no reflection would make a flat map of F000 alone, with every map file.
  if (run.n_refl_used == 0) {
    fail(run, "No reflection of the Reflections File " + run.fou_file + " lies within " +
                  (run.refl_given != 0 ? "the limits of the refl directive" : "the range of the data") + ": sin(theta)/lambda from " +
                  Cell_Input::Number_Text(run.s_min) + " to " + Cell_Input::Number_Text(run.s_max) +
                  ", Fo at least " + Cell_Input::Number_Text(run.n_sigma) + " sigma");
    return;
  }
  FF::Grid3_Section g;
  g.base = w;
  g.nx = nx, g.ny = ny, g.nz = nz;
  g.sx = 1, g.sy = static_cast<std::ptrdiff_t>(sy), g.sz = static_cast<std::ptrdiff_t>(sz);
  int status = 0;
  FF::Fourier_Transform_3D(g, -1, status);
  if (status != 0) {
    fail(run, "Fourier transform of the grid failed");
    return;
  }
  const float fn = static_cast<float>(n);
  float* rho = run.RHO.data();
  for (size_t p = 0; p < n; ++p) rho[p] = run.scale * (fn * w[p].real() + s);
  work.reset();

  ORVL_Density_Maps::init_err_density_maps();
  ORVL_Density_Maps::Density_Map_Statistics(run.RHO, run.rho_max, run.rho_min, run.rho_mean, run.rho_sigma);
  run.map_computed = true;
}

void refuse_non_finite_map(Fourier_Run& run) {
  if (!run.map_computed) return;
  // Both ways of making the map end in its statistics, whose mean sums every value in IEEE arithmetic: one NaN
  // or infinity on the grid already leaves the mean non-finite, so the statistics answer for every value.
  if (std::isfinite(run.rho_max) && std::isfinite(run.rho_min) && std::isfinite(run.rho_mean) &&
      std::isfinite(run.rho_sigma))
    return;
  run.map_computed = false;
  const std::string& source = run.mem ? run.mem_file : run.fou_file;
  fail(run, "The map from " + source + " is not finite: its values pass the range of single precision (check the F's, "
            "F000 and the scale)");
}

}  // namespace Fourier_Program
