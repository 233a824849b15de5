// The anisotropy of a phase's line broadening in every direction of space: the apparent size and the maximum strain
// along 91 x 361 directions with their standard deviations from the refined parameters, and each table as a closed
// surface on a density grid for the map and structure viewers.
#include "final/Vardex_Direction_Files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/binary.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Direction_Files {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace MS = Vardex_Microstructure;
namespace slot = Vardex_Run_Data::slot;
using orvl_math_general::cosd_sp;
using orvl_math_general::sind_sp;
using vx::rt::V3;

// The direction text and the .bin map share this unit, so only one of them can be open at a time.
// direction_lines closes the text file before Write_Diagram_Map opens the map.
constexpr int Unit = 29;
constexpr float Voigt_Ratio = 2.1289341f;  // sqrt(pi / ln 2)
// The size of the change of den = eta / pi + (1 - eta) / Voigt_Ratio per unit of eta. The true
// slope is negative, but it is used only in squared terms.
constexpr float Eta_Slope = 0.15140873f;   // 1 / sqrt(pi / ln 2) - 1 / pi
constexpr float Pi_F = Vardex_Constants::Pi_F;

void line(const std::string& text) { vx::rt::write(Unit, "(a)", text); }

// The refined parameter of a slot of the phase: its standard deviation and name, 0 and blanks when it is fixed.
struct Refined {
  float sigma = 0.0f;
  std::string name = std::string(20, ' ');
};
// A slot without a parameter number, or with one beyond SVALX, returns the blank record. The name
// table is checked separately, so a deviation can come back with a blank name.
Refined refined(const RD::Phase_Pattern_Record& pp, int place) {
  Refined r;
  const int num = pp.Num(place);
  if (num < 1 || !D::SVALX.allocated() || num > D::SVALX.ubound()) return r;
  r.sigma = D::SVALX(num);
  if (D::NAMPAR.allocated() && num <= D::NAMPAR.ubound()) r.name = std::string(D::NAMPAR(num).view());
  return r;
}

void open_text(const std::string& name) {
  // An open that fails ends the run here, so the writers that follow can rely on an open unit.
  if (!vx::rt::open(Unit, name, {.status = "unknown", .action = "write"}).ok())
    FE::Fatal_Stop(" => Error opening the file: " + name, 1);
}

// The TCH width and mixing of (HG, HL) and their standard deviations.
struct Tch {
  float H = 0.0f, eta = 0.0f, sH = 0.0f, seta = 0.0f;
};
Tch tch_of(float hg, float hl, float shg, float shl) {
  Tch t;
  // With both widths practically 0 there is no profile to mix, and the zeros are returned without
  // calling the width and derivative routines. The callers turn this into the size limit of 99999
  // or a strain of 0.
  if (std::fabs(hl) + std::fabs(hg) < 1.0e-6f) return t;
  Vardex_Reflections::Tch_Fwhm_Eta(hg, hl, t.H, t.eta);
  float dh_dhg = 0.0f, dh_dhl = 0.0f, de_dhg = 0.0f, de_dhl = 0.0f;
  Vardex_Peak_Shapes::Tch_Derivatives(hg, hl, t.H, dh_dhg, dh_dhl, de_dhg, de_dhl);
  // Each width's deviation is multiplied by its derivative and the two are added as squares, so HG
  // and HL count as independent and no correlation between them enters.
  t.sH = std::sqrt((dh_dhg * shg) * (dh_dhg * shg) + (dh_dhl * shl) * (dh_dhl * shl));
  t.seta = std::sqrt((de_dhg * shg) * (de_dhg * shg) + (de_dhl * shl) * (de_dhl * shl));
  return t;
}

// The product of the cell's GD and Orth_Cr_cel matrices. Multiplied by a Cartesian unit vector, it
// gives the h, k, l of that direction, in general not whole numbers.
vx::rt::M3<float> r_matrix(const RD::Phase_Record& ph) {
  vx::rt::M3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int m = 1; m <= 3; ++m) s += ph.Cell->GD(i, m) * ph.Cell->Orth_Cr_cel(m, j);
      r(i, j) = s;
    }
  return r;
}

// The matrix, the column head and the 91 x 361 direction lines; fills the table and returns its largest value.
template <typename Value>
float direction_lines(const RD::Phase_Record& ph, const char* columns, vx::rt::Mat<float>& table, Value value) {
  // Expects the unit already opened by heading and closes it at the end. value is called once per
  // direction with h, k, l and must set the result and its deviation, which are 0 beforehand.
  const vx::rt::M3<float> R = r_matrix(ph);
  line("");
  line("    Matrix converting Cartesian to Reciprocal components : ");
  for (int i = 1; i <= 3; ++i) vx::rt::write(Unit, "(5x,3f14.6)", R(i, 1), R(i, 2), R(i, 3));
  line("");
  line(columns);
  line(" --------------------------------------------------------------------------------------------");
  // Indices run from 0, so the row is theta in degrees and the column phi in degrees.
  // Write_Diagram_Map relies on this when it looks up a rounded angle.
  table.allocate_range(0, 90, 0, 360, 0.0f);
  float largest = 0.0f;
  for (int it = 0; it <= 90; ++it) {
    const float theta = static_cast<float>(it);
    for (int ip = 0; ip <= 360; ++ip) {
      const float phi = static_cast<float>(ip);
      // The unit vector of the direction: theta 90 with phi 0 gives (1, 0, 0). At theta 0 it is
      // (0, 0, 1) whatever phi is, so those 361 lines describe the same direction.
      const float hc = cosd_sp(phi) * sind_sp(theta), kc = sind_sp(phi) * sind_sp(theta), lc = cosd_sp(theta);
      const float h = R(1, 1) * hc + R(1, 2) * kc + R(1, 3) * lc;
      const float k = R(2, 1) * hc + R(2, 2) * kc + R(2, 3) * lc;
      const float l = R(3, 1) * hc + R(3, 2) * kc + R(3, 3) * lc;
      float v = 0.0f, sigma = 0.0f;
      value(h, k, l, v, sigma);
      vx::rt::write(Unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", theta, phi, v, sigma, h, k, l, hc, kc, lc);
      table(it, ip) = v;
      largest = std::max(largest, v);
    }
  }
  vx::rt::close(Unit);
  return largest;
}

void scale(vx::rt::Mat<float>& table, float largest) {
  // A table without a positive value is left as it is, which avoids a division by 0; the negated
  // test also catches NaN.
  if (!(largest > 0.0f)) return;
  // The largest entry becomes 1 / 1.05, about 0.952, so the surface stays inside the -1 to 1 cube
  // of the diagram. With a largest value of 200, an entry of 105 becomes 105 / 210 = 0.5.
  for (int it = 0; it <= 90; ++it)
    for (int ip = 0; ip <= 360; ++ip) table(it, ip) /= 1.05f * largest;
}

MS::Metric_Coefficients metric_of(const RD::Phase_Pattern_Record& pp) {
  return {pp.Val(slot::Metric_A), pp.Val(slot::Metric_B), pp.Val(slot::Metric_C),
          pp.Val(slot::Metric_D), pp.Val(slot::Metric_E), pp.Val(slot::Metric_F)};
}

void parameter_line(int i, float value, const Refined& r) {
  vx::rt::write(Unit, "(a,i2,a,f12.6,a,f12.6,a)", "             P(", i, ")  : ", value, "   +/-", r.sigma,
                "    " + r.name);
}

// Both direction files open with the same heading: title, rule, the cell and the parameter caption.
void heading(const RD::Phase_Record& ph, const std::string& file, const char* title, const char* rule,
             const char* caption) {
  open_text(file);
  line(title);
  line(rule);
  line("  ");
  vx::rt::write(Unit, "(a,6f10.4)", " => Unit cell parameters: ", ph.Cell->Lengths(1), ph.Cell->Lengths(2),
                ph.Cell->Lengths(3), ph.Cell->Angles(1), ph.Cell->Angles(2), ph.Cell->Angles(3));
  line(caption);
}

// Lists the anisotropic coefficients from slot first on and keeps their sigmas (1-based) for the scan.
void anisotropic_lines(const RD::Phase_Pattern_Record& pp, const char* caption, int first, int count, float* sig) {
  // sig is filled from index 1 to count, so the caller's array needs count + 1 places: 10 for the
  // 9 size terms and 16 for the 15 strain terms.
  line(caption);
  for (int i = 1; i <= count; ++i) {
    const Refined r = refined(pp, first - 1 + i);
    sig[i] = r.sigma;
    parameter_line(i, pp.Val(first - 1 + i), r);
  }
}

}  // namespace

// Job code "abc", kind "size" and phase 2 give "abc_size_2"; the callers and the map writer add
// the extensions.
std::string Base_Name(int p, const std::string& kind) {
  return std::string(FE::Job_Code.trimmed()) + "_" + kind + "_" + std::to_string(p);
}

// Lists the parameters, scans the directions, then scales the table and draws it. The scaling
// comes after the scan, so the text file keeps the real sizes and only the diagram uses relative
// ones.
void Write_Size_File(int p, int n) {
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const std::string base = Base_Name(p, "size");
  heading(ph, base + ".siz", "  FILE containing size/correlation length (Angstroms) along any direction in space",
          "  --------------------------------------------------------------------------------", " => Size parameters:  ");
  const float gausiz = pp.Val(slot::GauSiz), y = pp.Val(slot::Y);
  const Refined rg = refined(pp, slot::GauSiz), ry = refined(pp, slot::Y);
  vx::rt::write(Unit, "(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", gausiz, "   +/-", rg.sigma);
  vx::rt::write(Unit, "(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", y, "   +/-", ry.sigma);
  float sig[10] = {};
  anisotropic_lines(pp, "    Anisotropic size parameters  : ", slot::Size_First, 9, sig);
  const MS::Metric_Coefficients metric = metric_of(pp);
  // Lambda1 is a divisor here, so it must not be 0 for the sizes to have a meaning.
  const float c0 = 0.008726646f / RD::Pattern(n).Lambda1;
  // Carried from one direction to the next by the lambda below, so the result depends on the scan
  // order; 10 serves until a first non-negative term is found.
  float last_f = 10.0f;
  vx::rt::Mat<float> table;
  const float largest = direction_lines(
      ph, "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc", table,
      [&](float h, float k, float l, float& value, float& sigma) {
        float F = 0.0f;
        // Besides F, the call leaves the derivatives for this direction in the shared
        // Size_Derivatives table. They must be used before the next call.
        MS::Size_Broadening(n, 1, 1, h, k, l, p, F, 1.0f, metric, MS::Size_Derivatives_Record());
        // A negative term along a direction takes the last non-negative one of the scan.
        if (F < 0.0f) F = last_f;
        else last_f = F;
        // The Gaussian parameter is a squared width, hence the root and the halved deviation: 0.04
        // with deviation 0.004 gives a width of 0.2 and a deviation of 0.5 * 0.004 / 0.2 = 0.01.
        const float hl = F + y, hg = std::sqrt(std::fabs(gausiz));
        const float shg = hg > 1.0e-9f ? 0.5f * rg.sigma / hg : 0.0f;
        // The isotropic Y adds directly to the Lorentzian width, so its variance enters with a
        // factor of 1 before the nine anisotropic terms are added.
        float v = ry.sigma * ry.sigma;
        for (int i = 1; i <= 9; ++i) v += (MS::Size_Derivatives(i) * sig[i]) * (MS::Size_Derivatives(i) * sig[i]);
        const Tch t = tch_of(hg, hl, shg, std::sqrt(v));
        const float den = t.eta / Pi_F + (1.0f - t.eta) / Voigt_Ratio;
        // With Lambda1 1.54, H 0.1 and eta 0, c0 is about 0.005667, den about 0.4697 and beta
        // about 0.001206, which gives a size of about 829.
        const float beta = c0 * t.H / den;
        if (beta >= 1.0e-5f) {
          value = 1.0f / beta;
          // a and b are the absolute derivatives of den / (c0 * H) with respect to H and eta;
          // their signs vanish in the squares below.
          const float a = den / (c0 * t.H * t.H), b = Eta_Slope / (c0 * t.H);
          sigma = std::sqrt(t.sH * t.sH * a * a + t.seta * t.seta * b * b);
        } else {
          // A breadth too small to divide by gets a fixed size near the limit 1 / 1.0e-5, without
          // a deviation. Written as 99999.0000 it just fills the f10.4 column.
          value = 99999.0f;
          sigma = 0.0f;
        }
      });
  scale(table, largest);
  Write_Diagram_Map(p, table, base, "size");
}

void Write_Strain_File(int p, int n) {
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const std::string base = Base_Name(p, "strain");
  float S = 0.0f, c = 0.0f, G = 0.0f, XL = 0.0f;
  Refined rG, rXL;
  if (pat.Uni == 0) {
    S = 21.816616f, c = 1.0f, G = pp.Val(slot::U), XL = pp.Val(slot::X);
    rG = refined(pp, slot::U);
    rXL = refined(pp, slot::X);
  } else {
    XL = pp.Val(slot::Vr) + pp.Val(slot::Etar0);
    // The deviation of the sum is taken from one slot: Etar0 when it has a parameter number,
    // otherwise Vr.
    rXL = pp.Num(slot::Etar0) != 0 ? refined(pp, slot::Etar0) : refined(pp, slot::Vr);
    if (pat.Uni == 1) {
      S = 1250.0f, c = 2.35482f, G = pp.Val(slot::V);
      rG = refined(pp, slot::V);
    }
  }
  const float z = pp.Val(slot::Lor_Strain);
  const Refined rz = refined(pp, slot::Lor_Strain);
  heading(ph, base + ".str", "  FILE containing strain along any direction in space",
          "  ---------------------------------------------------", " => Strain parameters:  ");
  vx::rt::write(Unit, "(2(a,f10.6))", "        Isotropic   Gaussian strain: ", G, "   +/-", rG.sigma);
  vx::rt::write(Unit, "(2(a,f10.6))", "        Isotropic Lorentzian strain: ", XL, "   +/-", rXL.sigma);
  vx::rt::write(Unit, "(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", z, "   +/-", rz.sigma);
  float sig[16] = {};
  anisotropic_lines(pp, "    Anisotropic strain parameters  : ", slot::Strain_First, 15, sig);
  const MS::Metric_Coefficients metric = metric_of(pp);
  vx::rt::Mat<float> table;
  const float largest = direction_lines(
      ph, "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc", table,
      [&](float h, float k, float l, float& value, float& sigma) {
        float dst2 = 0.0f;
        MS::STRAIN(n, 1, h, k, l, p, dst2, 1.0f, metric, MS::Strain_Derivatives_Record());
        // z divides the anisotropic strain between the two widths. With z 0.25, dst2 0.04, XL
        // 0.01, G 0 and c 1, hl is 0.25 * 0.2 + 0.01 = 0.06 and hg is 0.75 * 0.2 = 0.15.
        const float hl = z * std::sqrt(std::fabs(dst2)) + XL;
        const float hg = c * std::sqrt(std::fabs((1.0f - z) * (1.0f - z) * dst2 + G));
        float v = 0.0f;
        if (dst2 > 0.0f) {
          for (int i = 1; i <= 15; ++i)
            v += (MS::Strain_Derivatives(i) * sig[i]) * (MS::Strain_Derivatives(i) * sig[i]);
          // Turns the variance of dst2 into that of its square root, var / (4 * dst2): 0.0016 at
          // dst2 0.04 gives 0.01. The test above keeps the divisor positive.
          v = 0.25f * v / dst2;
        }
        const float sz2 = rz.sigma * rz.sigma;
        const float shl = std::sqrt(dst2 * sz2 + rXL.sigma * rXL.sigma + v * z * z);
        const float omz2 = (1.0f - z) * (1.0f - z);
        const float shg =
            hg > 0.0f ? 0.5f * c * std::sqrt((4.0f * sz2 * dst2 * dst2 + v * omz2) * omz2 + rG.sigma * rG.sigma) / hg
                      : 0.0f;
        const Tch t = tch_of(hg, hl, shg, shl);
        const float den = t.eta / Pi_F + (1.0f - t.eta) / Voigt_Ratio;
        // In a pattern with Uni 0, H 0.1 and eta 0 give 21.816616 * 0.1 / 0.4697, a strain of
        // about 4.64.
        value = S * t.H / den;
        const float a = S / den, b = Eta_Slope * S * t.H / (den * den);
        sigma = std::sqrt(a * a * t.sH * t.sH + b * b * t.seta * t.seta);
      });
  scale(table, largest);
  Write_Diagram_Map(p, table, base, "strain");
}

// Expects a table already scaled to fit the -1 to 1 cube, with theta 0 to 90 and phi 0 to 360 as
// indices. It fills one grid and writes it in three formats.
void Write_Diagram_Map(int p, const vx::rt::Mat<float>& table, const std::string& base, const std::string& kind) {
  ORVL_Cell_Metrics::Cell_Type cell;
  // The grid needs a cell to be drawn in, so a cube with edges of 5 stands in for the phase's own
  // cell, and one Fe atom fills the atom list.
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{5.0f, 5.0f, 5.0f}, V3<float>{90.0f, 90.0f, 90.0f}, cell, "A");
  ORVL_Atoms::Atom_List atoms;
  ORVL_Atoms::Allocate_Atom_List(1, atoms);
  atoms.Atoms(1).Label = "Fe";
  atoms.Atoms(1).Chemical_Symbol = "Fe";
  atoms.Atoms(1).Scattering_Symbol = "Fe";
  const std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";

  constexpr int N = 61;
  vx::rt::Arr3<float> grid(N, N, N, 0.0f);
  for (int k = 1; k <= N; ++k)
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        // The 61 points span 60 steps: index 1 maps to -1, 31 to 0 and 61 to 1, so the centre of
        // the surface lies on a grid point.
        const V3<float> xyz{static_cast<float>(i - 1) * 2.0f / 60.0f - 1.0f,
                            static_cast<float>(j - 1) * 2.0f / 60.0f - 1.0f,
                            static_cast<float>(k - 1) * 2.0f / 60.0f - 1.0f};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(xyz, r, theta, phi, "D");
        if (theta > 90.0f) theta = 180.0f - theta;
        // The table has no negative phi: -90 is looked up as 270.
        if (phi < 0.0f) phi += 360.0f;
        const int it = std::clamp(static_cast<int>(std::lround(theta)), 0, 90);
        const int ip = std::clamp(static_cast<int>(std::lround(phi)), 0, 360);
        // The density is 20 inside and on the surface and 0 outside, so a contour level between
        // the two draws the table as a closed shape.
        grid(i, j, k) = r <= table(it, ip) ? 20.0f : 0.0f;
      }

  const std::string bin = base + ".bin";
  if (!vx::rt::open(Unit, bin, {.status = "replace", .action = "write", .form = "unformatted"}).ok())
    FE::Fatal_Stop(" => Error opening the file: " + bin, 1);
  using vx::rt::bin_text;
  using vx::rt::write_binary;
  (void)write_binary(Unit, bin_text(title, 80), bin_text("04.06", 5));
  ORVL_Cell_Metrics::Write_Binary_Cell(cell, Unit);
  ORVL_Crystallographic_Symmetry::Write_Binary_Space_Group(RD::Phase(p).SpG, Unit);
  ORVL_Atoms::Write_Binary_Atom_List(atoms, Unit);
  const std::string blank(150, ' ');
  for (int t = 0; t < 4; ++t) (void)write_binary(Unit, bin_text(blank, 150));
  for (int t = 0; t < 9; ++t) (void)write_binary(Unit, 0);
  (void)write_binary(Unit, 0, 2.0f, 2.0f, 0.0f);
  (void)write_binary(Unit, 0.0f, 0.0f, 1, 0.0f, 1.0f, 2.0f, 0);
  (void)write_binary(Unit, N, N, N, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f / 60.0f, 1.0f / 60.0f,
                     1.0f / 60.0f);
  (void)write_binary(Unit, 5.0f, 0.0f);
  // k varies fastest in the file, the reverse of the loops that filled the grid.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= N; ++k) (void)write_binary(Unit, grid(i, j, k));
  // The map is closed before the two exports, which take the same grid, artificial cell and base
  // name over the full 0 to 1 range of each axis.
  vx::rt::close(Unit);

  ORVL_Model_Exports::Write_VTK_Grid(grid, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, base);
  ORVL_Model_Exports::Write_Grid_File(grid, cell, RD::Run.Title.view(), base, "G");
}

}  // namespace Vardex_Direction_Files
