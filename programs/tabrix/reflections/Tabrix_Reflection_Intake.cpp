// One door into the reflection store, so every reader converts intensities the same way.
#include "reflections/Tabrix_Reflection_Intake.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Data_Stores_fill.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Data_Stores::Fill_Writes {
static auto& HKL_arrays = Data_Stores_Access::values().HKL_arrays;
static auto& n_ref = Data_Stores_Access::values().n_ref;
static auto& HKL_file_state = Data_Stores_Access::values().HKL_file_state;
}  // namespace Tabrix_Data_Stores::Fill_Writes

namespace Tabrix_Reflection_Intake {

namespace {
constexpr float Pi = 3.1415927f;
}

// Builds the reciprocal cell and sums its metric terms. For a cubic cell of 10 A the reciprocal
// edges are 0.1, so 2 0 0 gives 4 * 0.01 = 0.04, that is d = 5 A.
float calcul_inv_d2(float h, float k, float l, const std::array<float, 6>& cell) {
  const float a = cell[0], b = cell[1], c = cell[2];
  const float deg = Pi / 180.f;
  const float ca = std::cos(cell[3] * deg), cb = std::cos(cell[4] * deg), cg = std::cos(cell[5] * deg);
  const float sa = std::sin(cell[3] * deg), sb = std::sin(cell[4] * deg), sg = std::sin(cell[5] * deg);
  // Angles that cannot close a cell make the root's argument negative, and the result is then not
  // a number. CHECK_HKL meets that with its test on d before it computes theta.
  const float V = a * b * c * std::sqrt(1.f - ca * ca - cb * cb - cg * cg + 2.f * ca * cb * cg);
  const float as = b * c * sa / V, bs = c * a * sb / V, cs = a * b * sg / V;
  // Cosines of the reciprocal angles; an angle of 0 or 180 degrees would bring a sine of about
  // zero into the divisors.
  const float cas = (cb * cg - ca) / (sb * sg), cbs = (cg * ca - cb) / (sg * sa), cgs = (ca * cb - cg) / (sa * sb);
  return h * h * as * as + k * k * bs * bs + l * l * cs * cs +
         2.f * (k * l * bs * cs * cas + l * h * cs * as * cbs + h * k * as * bs * cgs);
}

int store_capacity() {
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  // The smallest array sets the limit, and a negative Max_ref counts as 0. HKL_line and HKL_flag
  // are not among these arrays, so read_M95 tests their sizes itself.
  return std::max(0, std::min({Tabrix_Settings::settings.Max_ref, s.h.size(), s.k.size(), s.l.size(), s.code.size(),
                               s.F2.size(), s.sig_F2.size(), s.I_.size(), s.I_sigma.size(), s.sinTheta_lambda.size(),
                               s.d_hkl.size(), s.Theta_hkl.size(), s.HKL_string.size(), s.cos_dir.rows()}));
}

void store_full_stop() {
  using Tabrix_Screen::write_info;
  write_info("");
  write_info("  >> Number of reflections larger than arrays dimensions.");
  write_info("     Change the hkl array in the tabrix.ini setting file");
  write_info("     if lower than 500000 or contact the author of TABRIX");
  write_info(std::string("     (").append(Tabrix_Screen::program_web_address).append(")"));
  write_info(std::string("     ").append(Tabrix_Screen::program_contact));
  write_info("     Program will be stopped.");
  write_info(" ");
  Tabrix_Screen::end_program(1);
}

void CHECK_HKL(int h, int k, int l, float& F2, float& sig, int code, const std::array<float, 6>& cos_dir) {
  using Tabrix_Screen::write_info;
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Fill_Writes::HKL_arrays;
  Tabrix_Data_Stores::HKL_File_State& st = Tabrix_Data_Stores::Fill_Writes::HKL_file_state;
  int& n = Tabrix_Data_Stores::Fill_Writes::n_ref;
  // Tested before the count rises: with a capacity of 500 the 500th reflection still enters and
  // the 501st stops the program.
  if (n + 1 > store_capacity()) store_full_stop();
  ++n;
  const Tabrix_Request_Keywords::Request_Data& r = Tabrix_Request_Keywords::requests;
  // Counted before F2 is raised, as no reflection would fall below the limit afterwards.
  if (F2 < 1.0e-5f) ++st.n_neg;
  if (!r.hkl_file.keep_negative) {
    // F2 goes first because the new sigma is taken from it: F2 = -3 with sigma 0 becomes 0.0001
    // with a sigma of about 0.01.
    F2 = std::max(F2, 1.0e-4f);
    if (sig < 1.0e-5f) sig = std::sqrt(std::abs(F2));
  }
  // These counts use sigma before the floor of 0.01 further down. F2 = 12 with sigma 5 passes the
  // test at 2 sigma (10) and fails the one at 3 sigma (15).
  if (F2 >= 3.f * sig) ++st.n_3sig;
  if (F2 >= 2.f * sig) ++st.n_2sig;
  if (Tabrix_Cell::cell_known) {
    const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
    const float inv_d2 = calcul_inv_d2(static_cast<float>(h), static_cast<float>(k), static_cast<float>(l),
                                       {c.a, c.b, c.c, c.alpha, c.beta, c.gamma});
    // sin(theta)/lambda is 1/(2d), so half the root of 1/d^2; an inv_d2 of 0.04 gives 0.1, and the
    // next line turns that back into d = 5.
    s.sinTheta_lambda(n) = 0.5f * std::sqrt(inv_d2);
    s.d_hkl(n) = 1.f / (2.f * s.sinTheta_lambda(n));
    const Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::crystal_data;
    // A degenerate cell (d not above 1e-6 or not a number) gives no theta: the entry keeps the one it held.
    if (cd.wavelength_defined && s.d_hkl(n) > 1.0e-6f) {
      const float t = cd.wavelength / (2.f * s.d_hkl(n));
      // Bragg's law gives sin(theta) = lambda/(2d): a wavelength of 1 with d = 1 gives 0.5 and 30
      // degrees. From 1 upwards the arcsine has no use, so theta is set to 90.
      s.Theta_hkl(n) = t * t >= 1.f ? 90.f : std::asin(t) * 180.f / Pi;
      // sort_store_by_theta looks at this flag and does not compute theta again once it is set.
      Tabrix_Reflection_Geometry::set_theta_computed(true);
    }
  }
  s.h(n) = h;
  s.k(n) = k;
  s.l(n) = l;
  s.F2(n) = F2;
  // The floor keeps the division for I_sigma away from zero. It goes into the store alone: sig
  // keeps its value, and the listing line below prints that value.
  if (sig >= 0.01f) {
    s.sig_F2(n) = sig;
  } else {
    s.sig_F2(n) = 0.01f;
    write_info(vx::rt::sformat("(5X,A,3I4,A)", "!! (", h, k, l, ") : strange sigma (fixed to 0.01) !!"));
  }
  s.I_sigma(n) = F2 / s.sig_F2(n);
  s.code(n) = code;
  s.I_(n) = F2;
  for (int j = 1; j <= 6; ++j) s.cos_dir(n, j) = cos_dir[static_cast<std::size_t>(j - 1)];
  // The parts add up to 1 + 12 + 8 + 15 = 36 characters, and blanks fill the label to 42, so
  // labels have one width.
  s.HKL_string(n) = vx::rt::sformat("(A,3I4,A,F15.5)", "(", h, k, l, ")   F2= ", F2).substr(0, 42);
  s.HKL_string(n).resize(42, ' ');
  if (r.hkl_output_step.given) {
    // A step below 1 cannot be a multiple test: it lists every reflection.
    const int step = std::max(1, r.hkl_output_step.n);
    if (Tabrix_Text_Utilities::is_multiple(n, step)) {
      // The free-format listing has no code column, as read_HKL reads no code from such a file.
      write_info(r.hkl_file.free_format ? vx::rt::sformat("(I8,2X,3I4,2F15.2)", n, h, k, l, F2, sig)
                                        : vx::rt::sformat("(I8,2X,3I4,2F15.5,I4)", n, h, k, l, F2, sig, code));
    }
  }
}

}  // namespace Tabrix_Reflection_Intake
