// A phase's reflection list read from a file of Miller indices (Irf 1, 2 and 3).
#include "reflections/Vardex_Reflection_File.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"

namespace Vardex_Reflections {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace MR = ORVL_Magnetic_Reflections;
namespace IW = Vardex_Instrumental_Widths;
namespace MS = Vardex_Microstructure;
namespace RZ = Vardex_Resolution_File;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Pi_F;

constexpr int Hkl_Unit = 15;

template <typename... Items>
void listing(std::string_view fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line + ' ') {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

// A layered phase without an order stops before its file is opened.
void gate_file(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (ph.Layer_Axis != 0 && ph.Layer_Order < 1)
    FE::Fatal_Stop(" => The order of the layered phase " + std::to_string(phase) + " must be at least 1", 1);
  // Partial structure factors are read whatever the kernel: the nuclear kernels (those of rigid bodies, symmetry
  // modes and modulated phases among them) add them, while a purely magnetic phase (the user's conical model
  // included) has no nuclear part to add them to and the combined kernel of magnetic operators writes its own.
}

}  // namespace

Generation_Window detail::File_List_Window(int pattern, int phase) {
  const int P = pattern, K = phase;
  const RD::Pattern_Record& pat = RD::Pattern(P);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const int jbt = std::abs(RD::Phase(K).Jbt);
  const int uni = pat.Uni;
  const bool q_unit = uni == 3 || uni == 4;
  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  const float dtt1 = pat.Dtt1;
  const auto& uvw = RD::Pattern_UVWXY(P);
  const float dlim = pp.DLIM;
  float s_max = 0.0f, xmin = pat.Thmin, xmax = pat.Thmax;
  if (uni == 0) {
    // The 2theta window: the widest peak at Thmax, at most 10 degrees, beyond it.
    const float thm = pat.Thmax * Pi_F / 360.0f;
    const float tm = std::tan(thm);
    const float fwhm2 = std::fabs(tm * (uvw.U(1) * tm + uvw.V(1)) + uvw.W(1));
    const float margin = jbt == 2 ? 0.0f : std::min(std::sqrt(fwhm2) * pat.Wdt, 10.0f);
    const float th_top = std::min(thm + margin * Pi_F / 360.0f, 1.56207f);
    // The file's reflections just beyond the range, whose windows reach its last points, are read too.
    const float reach = std::max(margin, Cw_Generation_Margin(P, K, pat.Thmax));
    s_max = lambda1 > 0.0f ? std::sin(std::min(thm + reach * Pi_F / 360.0f, 1.56207f)) / lambda1 : 0.0f;
    xmax = th_top * 360.0f / Pi_F;
    if (dlim > 0.001f) s_max = std::min(s_max, 0.5f / dlim);
    if (lambda2 > 0.0f && lambda1 > lambda2) s_max = s_max * lambda1 / lambda2;
  } else if (q_unit) {
    // Q and 1/d: the range with the reach of the peaks at its ends, as a generated list takes it, with no limit in d.
    Q_Generation_Window(P, K, xmin, xmax);
    s_max = std::max(xmax + std::fabs(Pattern_Zero(P)), 0.0f) / (2.0f * Q_Abscissa_Factor(uni));
  } else if ((uni == 1 || uni == 2) && dtt1 > 0.0f) {
    if (uni == 1) {
      const float x = pat.Thmin / dtt1;
      float d_min = x < 0.5f ? x - 0.05f : x < 0.6f ? x - 0.08f : x < 0.7f ? x - 0.1f : x - 0.15f;
      d_min = std::max(0.1f, d_min);
      if (dlim > 0.001f) d_min = std::max(d_min, dlim);
      s_max = 0.5f / d_min;
      xmin = dtt1 * d_min;
    } else {
      const float reach = Energy_Generation_Margin(P, K, pat.Thmax);
      s_max = 0.5f * (pat.Thmax + reach) / dtt1;
    }
  }
  if (dlim > 0.001f && !q_unit) {
    if (uni == 0) {
      const float arg = lambda1 * 0.5f / dlim;
      if (arg < 1.0f) xmax = std::min(xmax, 2.0f * orvl_math_general::asind_sp(arg));
    } else if (uni == 1) {
      xmin = std::max(xmin, dlim * dtt1);
    } else if (uni == 2) {
      xmax = std::min(xmax, dtt1 / dlim);
    }
  }
  Generation_Window g;
  g.s_max = s_max;
  g.x_min = xmin;
  g.x_max = xmax;
  g.reach_min = pat.Thmin;
  g.reach_max = pat.Thmax;
  g.by_window = uni == 0 || ((uni == 1 || uni == 2) && dtt1 > 0.0f);
  return g;
}

void Read_Reflection_File(int pattern, int max_reflections, int phase) {
  gate_file(phase);
  const int P = pattern, K = phase;
  RD::Pattern_Record& pat = RD::Pattern(P);
  RD::Phase_Record& ph = RD::Phase(K);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const auto& v = pp.Val;
  const int irf = std::abs(pp.Irf);
  const int jbt = std::abs(ph.Jbt);
  const bool matching = jbt == 2 || jbt == 3;
  // A variable-scale phase takes its fixed intensities from the file's F; a layout without F gives it none.
  const bool no_f = jbt == 3 && irf != 2;
  if (no_f) listing("(a,i2)", " => No F in the reflection file: every F^2 starts at 1 for phase", K);
  const int capacity = std::min(max_reflections, D::IREFS.allocated() ? D::IREFS.extent(1) : 0);

  // Set-up: the phase's entries follow the blocks of the phases before it.
  int n = 0;
  for (int k = 1; k < K; ++k) n += RD::Phase_Pattern(k, P).N_Refl;
  const int first = n;
  const int npts = pat.NPTS;
  float step = pat.Step;
  if (npts >= 2 && D::TXV.allocated()) step = (D::TXV(npts, P) - D::TXV(1, P)) / static_cast<float>(npts - 1);
  const int uni = pat.Uni;
  const bool q_unit = uni == 3 || uni == 4;
  const float q_factor = Q_Abscissa_Factor(uni);
  const RZ::Resolution_Entry none{};
  const RZ::Resolution_Entry& res = pat.Res != 0 ? RZ::Resolution_Of(P) : none;
  // The 2theta positions take the pattern's zero as generation does; the banks add the instrument's.
  const float zero_tot = Pattern_Zero(P);
  const Bank_Calibration calibration = Bank_Calibration_Of(P);
  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  const float dtt1 = pat.Dtt1;
  const float dlim = pp.DLIM;

  // A scattering variable of no kind (a Laue pattern in powder form) keeps s_max at 0: the file is read through and
  // no reflection enters the list.
  const Generation_Window window = detail::File_List_Window(P, K);
  float s_max = window.s_max, xmin = window.x_min, xmax = window.x_max, kfac = 0.0f;
  if (uni == 0)
    kfac = lambda1 > 0.0f ? 0.8772982f * ph.Cell->Volume * step / (lambda1 * lambda1 * lambda1) : 0.0f;
  else if ((uni == 1 || uni == 2) && dtt1 > 0.0f)
    kfac = 4.0f * Pi_F * ph.Cell->Volume * step / dtt1;
  if (dlim > 0.001f && !q_unit) {
    listing("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", dlim, " Angtroms");
    if (uni == 0)
      listing("(a,f14.6,a)", "                                2Theta(max) = ", xmax, " degrees ");
    else if (uni == 1)
      listing("(a,f14.6,a)", "                                T.O.F.(min) = ", xmin, " micro-seconds ");
    else if (uni == 2)
      listing("(a,f14.6,a)", "                                Energy(max) = ", xmax, " KeV ");
  }
  // The list a refined cell may need: the window widened by the reach in d.
  const Generation_Window beyond = detail::Beyond_Window(window, P, K);
  s_max = beyond.s_max;
  xmin = beyond.x_min;
  xmax = beyond.x_max;
  listing("(/,a,a,a)", " => Given Laue symmetry ", ph.SpG.Laue_Class.sub(1, 5), " Indices are read from file");

  // Opening: the FILE_HKL name, else the job's own hkl file.
  const std::string named = vx::rt::trim(RD::Phase_Pattern_Hkl_File(K, P).view());
  std::string name = named;
  if (!named.empty()) {
    vx::rt::OpenOptions in;
    in.status = "old";
    in.action = "read";
    in.position = "rewind";
    if (!vx::rt::open(Hkl_Unit, named, in).ok()) FE::Fatal_Stop(" => Error opening the file " + named, 1);
    FE::Write_Line(" => Reflections file name: " + named);
  } else {
    // The opener only raises the flag: one left from an earlier failure must not stop this file.
    FE::Init_Engine_Error();
    FE::Open_Job_Files(6, P, K);
    if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
    name = vx::rt::unit_file(Hkl_Unit);
  }
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    vx::rt::close(Hkl_Unit);
    FE::Fatal_Stop(" => Error in the reflection file " + name + ", line " + std::to_string(line_no) + ": " + why, 1);
  };
  std::string line;
  auto next_line = [&]() {
    if (!vx::rt::read_line(Hkl_Unit, line).ok()) return false;
    ++line_no;
    return true;
  };
  // Title, then the header (a comment header gives way to the next line), which may state the phase's ATZ.
  if (!next_line()) fail("the file has no title line");
  if (!next_line()) fail("the file has no header line");
  if (!line.empty() && line[0] == '!' && !next_line()) fail("the file has no header line");
  const std::string header = line;
  const size_t atz = line.find("ATZ:");
  if (atz != std::string::npos) {
    float value = 0.0f;
    if (vx::rt::read_list_from(line.substr(atz + 4), value).ok()) {
      // It scales every intensity of the phase: one that is no finite number is refused, not taken.
      if (!std::isfinite(value)) fail(Vardex_Pattern_Data::Refused_Value_Text("ATZ value", value));
      ph.ATZ = value;
    }
  }

  const Cw_Displacement displacement = Cw_Displacement_Of(P, K);
  // A bank has one component: its abscissa is no wavelength.
  const int ncomp = uni == 0 && std::fabs(lambda2) >= 0.001f && std::fabs(lambda2 - lambda1) >= 1.0e-6f ? 2 : 1;
  const M3<float> metric = Metric_Matrix(K, P);
  // The propagation vectors the file was written for: their count (columns 32-34), then one line each.
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  const bool magnetic = jbt == 1 || jbt == 10;
  if (nvk != 0) {
    if (!next_line()) fail("the file has no line with the number of propagation vectors");
    int count = 0;
    if (line.size() > 31 && !vx::rt::read_from(vx::rt::fit(line.substr(31), 3), "(i3)", count).ok())
      fail("unreadable number of propagation vectors");
    if (count != nvk) {
      vx::rt::close(Hkl_Unit);
      FE::Write_Line(" => Header: " + header);
      FE::Fatal_Stop(" Wrong number of k-vectors!! ", 1);
    }
    if (irf == 1 && magnetic && !next_line()) fail("the file ends before its propagation vectors");
    for (int j = 1; j <= nvk; ++j) {
      if (!next_line()) fail("the file ends before its propagation vectors");
      int number = 0;
      float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f;
      if (!vx::rt::read_list_from(line, number, k1, k2, k3).ok()) fail("unreadable propagation vector");
      const auto& kv = RD::Restraints(K).Kvec(j).K;
      if (std::fabs(k1 - kv(1)) >= 1.0e-4f || std::fabs(k2 - kv(2)) >= 1.0e-4f || std::fabs(k3 - kv(3)) >= 1.0e-4f)
        FE::Write_Message(" Warning! difference between read and supplied K-vectors:", number, 0.0f, 1);
    }
  }
  if (irf == 1 && magnetic && !next_line()) fail("the file has no column header");
  const size_t at = nvk != 0 ? 1 : 0;  // the items after ivk
  // Sol 1 gives each line of the plain layout the reflection's phase angle, kept for the shift model that reads it.
  const bool with_phase = irf == 1 && ph.Sol == 1;
  const size_t items = (irf == 1 ? (with_phase ? 5 : 4) : irf == 2 ? 5 : 6) + at;
  const bool crossover = uni == 1 && pp.Npr == 10;
  detail::Crossover_Entry cross;
  int outside = 0;
  while (next_line()) {
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    // A line short of its items, or with an item that is no number, is an error of the file, not a reflection.
    if (w.size() < items) fail("expected " + std::to_string(items) + " items, found " + std::to_string(w.size()));
    int hh = 0, kk = 0, ll = 0, ivk = 0, mult = 0;
    float F = 0.0f, A = 0.0f, B = 0.0f, phi = 0.0f;
    bool ok = vx::rt::read_list_from(w[0], hh).ok() && vx::rt::read_list_from(w[1], kk).ok() &&
              vx::rt::read_list_from(w[2], ll).ok() && vx::rt::read_list_from(w[3 + at], mult).ok();
    if (ok && at != 0) ok = vx::rt::read_list_from(w[3], ivk).ok();
    if (ok && irf == 2) ok = vx::rt::read_list_from(w[4 + at], F).ok() && std::isfinite(F);
    if (ok && with_phase) ok = vx::rt::read_list_from(w[4 + at], phi).ok() && std::isfinite(phi);
    if (ok && irf == 3)
      ok = vx::rt::read_list_from(w[4 + at], A).ok() && vx::rt::read_list_from(w[5 + at], B).ok() &&
           std::isfinite(A) && std::isfinite(B);
    if (!ok) fail("unreadable reflection");
    if (ivk < 0 || ivk > nvk) fail("propagation vector " + std::to_string(ivk) + " of " + std::to_string(nvk));
    // Each index has 8 bits in the reflection code.
    if (hh < -128 || hh > 127 || kk < -128 || kk > 127 || ll < -128 || ll > 127) {
      ++outside;
      continue;
    }
    V3<float> x{static_cast<float>(hh), static_cast<float>(kk), static_cast<float>(ll)};
    if (ivk != 0)
      for (int c = 1; c <= 3; ++c) x(c) += RD::Restraints(K).Kvec(ivk).K(c);
    const float s = RU::Sin_Theta_Over_Lambda_R(x, ph.Cell);
    if (s > s_max) continue;
    // The kernels of a phase given by its magnetic group read in IHKL which parts a reflection has; a list of
    // indices carries none, so each reflection is sorted by the group's own tests as the generation sorts it.
    int parts = ivk;
    if (RD::is_true(ph.Magnetic_Group)) {
      const V3<int> hkl{hh, kk, ll};
      const bool nuclear_absent = MR::Magnetic_Group_Absent(hkl, ph.MGp);
      parts = nuclear_absent ? 1 : MR::Magnetic_Reflection_Absent(hkl, ph.MGp) ? 0 : 2;
    }
    if (n > capacity - 2) {
      vx::rt::close(Hkl_Unit);
      listing("(a,i4,a)", " ", max_reflections, "  Too many reflections");
      FE::Write_Message(" Too many reflections", max_reflections, 0.0f, 1);
      FE::Write_Message(" For pattern number: ", P, 0.0f, 1);
      FE::Fatal_Stop(" Too many reflections ", 1);
    }
    for (int wc = 1; wc <= ncomp; ++wc) {
      const float lw = wc == 1 ? lambda1 : lambda2;
      // Position: 2theta from sin^2 theta of the component, a bank's abscissa from d.
      float S = 0.0f, sin_t = 0.0f, cos_t = 1.0f, tan_t = 0.0f, r = 0.0f, xw = 0.0f, d = 0.0f;
      MS::Entry_Terms terms;
      if (uni == 0) {
        S = s * s * lw * lw;
        if (S < 1.0e-10f || S >= 1.0f) continue;
        sin_t = std::sqrt(S), cos_t = std::sqrt(1.0f - S), tan_t = sin_t / cos_t;
        terms = MS::Reflection_Entry_Terms(P, n + 1, wc, x(1), x(2), x(3), K, tan_t);
        r = 2.0f * std::atan(tan_t) * 180.0f / Pi_F + terms.Shift;
        xw = Cw_Peak_Position(r, displacement);
      } else {
        if (!(s > 1.0e-6f)) continue;
        d = 1.0f / (2.0f * s);
        terms = MS::Reflection_Entry_Terms(P, n + 1, 1, x(1), x(2), x(3), K, uni == 1 ? d : 1.0f / d);
        if (q_unit) {
          r = q_factor / d;
          xw = zero_tot + r;
        } else if (crossover) {
          // The crossover's position holds both branches' zeros.
          cross = detail::Crossover_At(P, K, d);
          r = cross.t;
        } else {
          r = uni == 1 ? dtt1 * d : dtt1 / d;
        }
      }
      // A bank's tabulated shift moves the peak that the cycles calculate: the window and the stored position take it.
      const IW::Tof_Terms table = uni == 1 && pat.Res != 0 ? IW::Terms_At_D_Spacing(P, d) : IW::Tof_Terms{};
      if (uni == 1 || uni == 2) {
        const float reference = r + terms.Shift + (table.shift ? table.shift_us : 0.0f);
        xw = uni == 1 ? Tof_Peak_Position(reference, d, calibration, crossover)
                      : Energy_Peak_Position(reference, d, calibration);
      }
      // A peak outside the range is kept when its window reaches the range's points, which its widths below decide.
      const bool by_window = beyond.Needs_Window(xw);
      // A special reflection's shift moves a bank's stored peak: the stored entry decides where it stands.
      const bool shifted = uni == 1 && pp.Nsp_Ref > 0;
      if (!by_window && !shifted && (xw > xmax || xw < xmin)) continue;
      ++n;
      D::IREFS(n, P) = detail::Reflection_Code(K, wc, hh, kk, ll);
      D::MLT(n, P) = mult;
      D::IHKL(n, P) = parts;
      if (pp.Nsp_Ref > 0) MS::Mark_Special_Reflection(P, K, n, hh, kk, ll, ivk);
      float lp = 0.0f;
      Lorentz_Polarization_Factor(K, P, uni == 0 ? S : d, sin_t, cos_t, r, lp, wc);
      D::GGI(n, P) = 0.0f;
      D::CCI(n, P) = 0.0f;
      D::ALFI(n, P) = 0.0f;
      D::BETI(n, P) = 0.0f;
      if (pat.Res != 0) {
        if (uni == 0) IW::Resolution_At_Reflection(P, wc, n, r, tan_t * tan_t, tan_t, cos_t);
        else if (uni == 1) IW::Resolution_Lookup(P, n, d);
        else if (!q_unit) IW::Resolution_At_Reflection(P, 1, n, r, r * r, r, 1.0f);
      }

      // Widths; a layered phase's term joins the size term in 2theta, the bank's variance on a bank (in its
      // width routine) and no width of an energy pattern.
      const float y_lay = uni == 0 ? Layer_Term(K, x(1), x(2), x(3), 0.5f / s) * 360.0f / Pi_F * lw : 0.0f;
      if (uni == 1) detail::Bank_Widths(P, K, n, d, res, terms.Strain, terms.Size, crossover ? &cross.decay : nullptr);
      else if (uni == 2) detail::Energy_Widths(P, K, n, r, terms.Strain, terms.Size);
      else if (q_unit) detail::Q_Entry_Widths(P, K, n, 1.0f / d);
      else detail::Cw_Widths(P, K, n, wc, cos_t, tan_t, xw, terms.Strain, terms.Size, y_lay * y_lay);
      // A bank keeps its shifts in the stored position, as its cycles do; an energy pattern's cycles use no
      // correction of a special reflection.
      const float special = uni == 2 ? 0.0f : MS::Entry_Special_Corrections(P, K, n).Shift;
      D::REFS(n, 2, P) = uni != 0 ? r + terms.Shift + special : r;
      if (table.shift) D::REFS(n, 2, P) += table.shift_us;
      D::REFS(n, 3, P) = detail::Layer_Factor(K, x(1), x(2), x(3)) * lp;
      D::REFS(n, 4, P) = uni == 0 ? S : d;
      if ((by_window || shifted) && !detail::Window_Reaches(P, n, beyond)) {
        detail::Forget_Entry(P, n--);
        continue;
      }

      if (with_phase) D::FHASEN(n, P) = phi;
      const float weight = wc == 1 ? 1.0f : std::fabs(pat.Weights(2));
      if (!matching) {
        if (irf == 2) D::REFS(n, 3, P) = F * lp;
        // The kernels add the partial structure factor to the part they calculate, and keep it.
        if (irf == 3) {
          D::ASFA(n, P) = A;
          D::BSFA(n, P) = B;
        }
        continue;
      }
      // A profile-matching phase: its starting intensities.
      float corr_value = 0.0f;
      if (uni == 0) Preferred_Orientation_Cw(P, wc, n, K, 4.0f * s * s, s * s, x, metric, S, corr_value, 0);
      else if (uni == 1) Preferred_Orientation_Tof(P, n, K, 4.0f * s * s, s * s, x, metric, corr_value, 0);
      else if (q_unit) Keep_Neutral_Correction(P, n);
      else Preferred_Orientation(P, n, K, 4.0f * s * s, s * s, x, metric, corr_value, 0);
      if (ph.Jbt == -3 || (ph.Jbt == -2 && irf == 2)) D::FF(n, P) = F * F;
      if (irf == 3) {
        D::ASFA(n, P) = A;
        D::BSFA(n, P) = B;
      }
      const float m = static_cast<float>(std::max(mult, 1));
      if (no_f) {
        D::FF(n, P) = 1.0f;
      } else if (ph.Jbt == 3) {
        D::FF(n, P) = F * weight / (m * lp * D::CORR(n, P));
      } else if (ph.Jbt == -3) {
        // F^2 as read.
      } else if (irf == 2 && ph.Jbt == 2) {
        D::FF(n, P) = F * weight / (m * lp * v(RD::slot::Scale) * D::CORR(n, P));
      } else if (irf != 2) {
        // From the observed counts at the peak, as generation does (a layout with A and B as well).
        const float net = detail::Net_Count_At(P, xw, npts);
        const float rho = uni == 0 ? kfac * S * cos_t : uni == 1 ? kfac / (d * d * d * d) : q_unit ? 0.0f : kfac / (d * d);
        D::FF(n, P) = std::max(net * D::REFS(n, 1, P) / std::max(1.0f, rho), 0.001f) * weight /
                      (m * lp * v(RD::slot::Scale));
      }
    }
  }
  vx::rt::close(Hkl_Unit);
  if (outside > 0)
    listing("(a,i6,a)", " => Warning: ", outside, " reflections of the file with indices outside -128..127 were skipped");
  pp.N_Refl = n - first;
  listing("(/,a,i5,a,i3,a,i3)", " => The Number of Reflections read for phase ", K, " and pattern# ", P, " is: ",
          pp.N_Refl);
  Sort_Reflections(P, max_reflections, K);
}

}  // namespace Vardex_Reflections
