/*
 * Writes the magnetic results of one phase: structure factors with their interaction vectors, a
 * list of observed and calculated F2 with its RF2 agreement, and the Fourier components of the
 * moments on the listing. The writers read the shared reflection arrays, where a packed code gives
 * each entry its phase and indices, so every pass over the entries filters by phase first. The F2
 * list is built in order: select, sort within equal positions, merge neighbours, sum RF2, and only
 * then open the file, since its header already carries the group count and RF2.
 */
#include "final/Vardex_Magnetic_Files.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Magnetic_Files {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;

// Open_Job_Files, called with 10, has to connect this unit before write_reflection_file writes to
// it; the number is not chosen here, unlike the free unit in write_mstf.
constexpr int Reflection_File_Unit = 16;

bool belongs(int ir, int n, int phase) {
  return Vardex_Reflections::Decode_Reflection_Code(D::IREFS(ir, n)).phase == phase;
}

// The scattering vector of reflection ir: its indices plus its propagation vector.
vx::rt::V3<float> scattering_vector(int ir, int n, int phase) {
  const auto c = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(ir, n));
  vx::rt::V3<float> h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  const int v = D::IHKL(ir, n);
  // IHKL holds the number of the propagation vector; a value outside the stored vectors leaves the
  // plain integer indices. With h k l = 1 0 0 and K = (0.5, 0, 0) the result is (1.5, 0, 0).
  if (v >= 1 && v <= std::min(RD::Phase(phase).Nvk, D::N_EQ))
    for (int j = 1; j <= 3; ++j) h(j) += RD::Restraints(phase).Kvec(v).K(j);
  return h;
}

// A file named on the screen and the listing when it could not be opened; the run's status follows.
void report_failure(const std::string& name) {
  const std::string line = " => Error opening the file: " + name;
  FE::Write_Line(line);
  vx::rt::write_line(Listing_Unit, line);
  FE::Set_Output_Lost();
}

std::string mstf_name(int phase) {
  // The phase number loses its padding; the job code keeps its own blanks.
  return FE::Job_Code.trimmed() + "_ph" + std::to_string(phase) + ".mstf";
}

// Reads pattern 1 throughout, because Mhv is indexed by component and reflection and has no
// pattern index. A file that cannot be opened is reported and skipped, so the caller still writes
// the reflection file.
void write_mstf(int nref, int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const float len[3] = {ph.Cell->Lengths(1), ph.Cell->Lengths(2), ph.Cell->Lengths(3)};
  const std::string name = mstf_name(phase);
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) {
    report_failure(name);
    return;
  }
  vx::rt::write_line(u, "   Magnetic structure factor and Magnetic Interaction vector from Vardex  ");
  vx::rt::write_line(u, "   They are calculated per a volume corresponding to the conventional crystallographic cell");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, std::string(50, ' ') + "Real-Magnetic Structure Factor      Imag-Magnetic Structure Factor       " +
                            "Real-Magnetic Interaction Vector    Imag-Magnetic Interaction Vector");
  vx::rt::write_line(u, std::string("   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz  ") +
                            "       MIx         MIy         MIz           MpRx        MpRy        MpRz        MpIx " +
                            "       MpIy        MpIz        d-spacing");
  // Mhv may be unallocated or shorter than the reflection list; the loop stops at the shorter of
  // the two, and without Mhv the file holds only its headings.
  const int last = std::min(nref, D::Mhv.allocated() ? D::Mhv.ubound(2) : 0);
  for (int ir = 1; ir <= last; ++ir) {
    if (!belongs(ir, 1, phase)) continue;
    const auto c = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(ir, 1));
    const int v = ph.Nvk != 0 ? D::IHKL(ir, 1) : 0;
    const vx::rt::V3<float> H = scattering_vector(ir, 1, phase);
    const float d = D::REFS(ir, 4, 1);
    std::complex<float> m[3], perp[3];
    // Dividing by the axis lengths turns components along unit vectors into components on the cell
    // axes, which the plain sum with reciprocal components below needs.
    for (int a = 0; a < 3; ++a) m[a] = D::Mhv(a + 1, ir) / len[a];
    float e[3];
    // The length of H is 1/d, so H times d is the unit vector along the scattering vector, in
    // reciprocal components.
    for (int a = 0; a < 3; ++a) e[a] = H(a + 1) * d;
    std::complex<float> sigma = 0.0f;
    for (int a = 0; a < 3; ++a) sigma += e[a] * m[a];
    // Removes the part of m parallel to the scattering vector. GR carries e over to the direct
    // axes, where m is expressed, and the factor len returns to unit-vector components. For a
    // cubic cell of 4 with H = (0, 0, 2), d is 2 and e is (0, 0, 4); an M along z gives sigma = M
    // and q = 1/4, so perp is 4 (M/4 - M/4) = 0, while an M along x stays whole.
    for (int a = 0; a < 3; ++a) {
      float q = 0.0f;
      for (int b = 0; b < 3; ++b) q += ph.Cell->GR(a + 1, b + 1) * e[b];
      perp[a] = len[a] * (m[a] - q * sigma);
    }
    std::vector<float> values;
    for (int a = 1; a <= 3; ++a) values.push_back(D::Mhv(a, ir).real());
    for (int a = 1; a <= 3; ++a) values.push_back(D::Mhv(a, ir).imag());
    std::vector<float> pv;
    for (int a = 0; a < 3; ++a) pv.push_back(perp[a].real());
    for (int a = 0; a < 3; ++a) pv.push_back(perp[a].imag());
    vx::rt::write(u, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)", c.h, c.k, c.l, v, H(1), H(2), H(3), values, pv, d);
  }
  FE::Close_Output(u);
}

// One printed row: neighbouring reflections with the same position and practically the same
// calculated F2, with their F2 values summed.
struct Group {
  int representative = 0;
  float f2_obs = 0.0f, f2_calc = 0.0f;
  int mult = 0;
  bool excluded = false;
};


void write_reflection_file(int n, int nref, int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  // The phase's reflections with an intensity, ordered by decreasing F2 within each run of equal positions.
  std::vector<int> list;
  // The lower limit also keeps a + b above zero in the percentage test further down.
  for (int ir = 1; ir <= nref; ++ir)
    if (belongs(ir, n, phase) && D::FF(ir, n) >= 0.001f) list.push_back(ir);
  for (size_t i = 0; i < list.size();) {
    size_t j = i + 1;
    while (j < list.size() && std::fabs(D::REFS(list[j], 2, n) - D::REFS(list[i], 2, n)) <= 0.001f) ++j;
    // Brings similar F2 values next to each other, since merging compares only neighbours. The run
    // is measured from its first entry, so the list must already be in order of position; the
    // stable sort keeps equal F2 values in their earlier order.
    std::stable_sort(list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(j),
                     [n](int a, int b) { return D::FF(a, n) > D::FF(b, n); });
    i = j;
  }
  std::vector<Group> groups;
  float sum_calc = 0.0f, sum_obs = 0.0f;
  int members = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const int cur = list[i];
    ++members;
    if (i + 1 < list.size()) {
      const int next = list[i + 1];
      const float a = D::FF(cur, n), b = D::FF(next, n);
      const float dx = D::REFS(next, 2, n) - D::REFS(cur, 2, n);
      // The difference is taken in percent of the mean of the two. F2 of 1000 and 999.5 differ by
      // 0.05 and merge; 1000 and 998 differ by 0.2 and stay apart. The last entry has no neighbour
      // and so closes its group, which leaves no sum pending.
      if (dx < 0.001f && std::fabs(a - b) * 200.0f / (a + b) < 0.1f) {
        sum_calc += a;
        sum_obs += D::BSFA(cur, n);
        continue;
      }
    }
    Group g;
    g.representative = cur;
    g.f2_calc = D::FF(cur, n) + sum_calc;
    g.f2_obs = D::BSFA(cur, n) + sum_obs;
    // The last member stands for the group, and its multiplicity is taken for each member: three
    // members with multiplicity 8 give 24.
    g.mult = members * D::MLT(cur, n);
    // The entries the cycles' agreement takes: the tails of peaks beyond either end count, excluded regions do not.
    g.excluded = !Vardex_Reflection_Order::Entry_In_Range(n, Vardex_Reflections::Window_Of_Entry(n, cur));
    groups.push_back(g);
    sum_calc = sum_obs = 0.0f;
    members = 0;
  }
  float diff = 0.0f, obs = 0.0f;
  for (const Group& g : groups)
    if (!g.excluded) {
      diff += std::fabs(g.f2_obs - g.f2_calc);
      obs += g.f2_obs;
    }
  // Observed 100 and 50 against calculated 90 and 55 give 100 * 15 / 150 = 10. When the observed
  // sum is practically zero the divisor becomes 1, which avoids a division by zero.
  const float rf2 = 100.0f * diff / (obs < 1.0e-20f ? 1.0f : obs);

  FE::Open_Job_Files(10, n, phase);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
  const int u = Reflection_File_Unit;
  vx::rt::write(u, "(a,i3,1x,a)", "! Phase No: ", phase, ph.Name.trimmed());
  const RD::Pattern_Record& pat = RD::Pattern(n);
  vx::rt::write(u, "(2i8,f8.2,a,f6.2)", static_cast<int>(groups.size()), pat.Tsamp != 0.0f ? 1 : 0, pat.Tsamp,
                " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2);
  // The clamped count decides both the heading and the row format further down, so the two must go
  // on using the same value.
  const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
  if (nvk != 0) {
    vx::rt::write(u, "(a,i3)", " Number of propagation vectors:", nvk);
    vx::rt::write_line(u, "          Kx        Ky        Kz ");
    for (int v = 1; v <= nvk; ++v) {
      const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(v);
      vx::rt::write(u, "(i3,2x,3f10.5)", v, kv.K(1), kv.K(2), kv.K(3));
    }
    vx::rt::write_line(u, "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  } else {
    vx::rt::write_line(u, "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing");
  }
  for (const Group& g : groups) {
    const int r = g.representative;
    const auto c = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(r, n));
    const std::string mark = g.excluded ? "Excluded from RF2" : std::string(17, ' ');
    if (nvk != 0) {
      const vx::rt::V3<float> H = scattering_vector(r, n, phase);
      vx::rt::write(u, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)", c.h, c.k, c.l, D::IHKL(r, n), g.mult, g.f2_obs,
                    g.f2_calc, H(1), H(2), H(3), D::REFS(r, 4, n), mark);
    } else {
      vx::rt::write(u, "(3i4,i5,2f14.3,f12.5,3x,a)", c.h, c.k, c.l, g.mult, g.f2_obs, g.f2_calc, D::REFS(r, 4, n),
                    mark);
    }
  }
  FE::Close_Output(u);
}

}  // namespace

bool Writes_Magnetic_Files(int n, int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, n);
  // Write_Mstf_File does not repeat these tests, so they have to be asked before it is called. A
  // Jbt of 10 or -10 is refused only together with Isy 2.
  if (ph.Isy == 0 || pp.Irf >= 1 || pp.Irf == -4) return false;
  return !(ph.Jbt == -6 || (std::abs(ph.Jbt) == 10 && ph.Isy == 2));
}

void Write_Mstf_File(int n, int nref, int phase) {
  if (n == 1 && RD::is_true(RD::Phase(phase).SAVE_MAG_STRF)) write_mstf(nref, phase);
  write_reflection_file(n, nref, phase);
}

void Write_Moment_Fourier_Components(int n, int phase, int offset) {
  if (n < 1 || n > D::NPATT || phase < 1 || phase > D::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, n);
  const ORVL_Cell_Metrics::Cell_Type cell =
      Vardex_Cell_Values::Derive_Cell(pp.Cell, Vardex_Cell_Values::Frame::Z_Along_C).Metrics;
  const vx::rt::M3<float>& T = cell.Orth_Cr_cel;
  // The components the magnetic kernels use: along the unit vectors of the axes, a (T r)_1, b (T r)_2, c (T r)_3.
  const auto axes = [&](float m, float phi_deg, float theta_deg) {
    const float phi = phi_deg * Vardex_Constants::Rad_Per_Deg_F, theta = theta_deg * Vardex_Constants::Rad_Per_Deg_F;
    const float r[3] = {m * std::cos(phi) * std::sin(theta), m * std::sin(phi) * std::sin(theta), m * std::cos(theta)};
    vx::rt::V3<float> u{};
    // T r gives components on the cell axes, and the axis length scales them to the unit vectors.
    // The frame has z along c, so a modulus of 2 with theta 0 comes out as (0, 0, 2).
    for (int i = 1; i <= 3; ++i) u(i) = pp.Cell(i) * (T(i, 1) * r[0] + T(i, 2) * r[1] + T(i, 3) * r[2]);
    return u;
  };
  vx::rt::write(Listing_Unit, "(/,a,/,/,a,/)", " => Crystallographic components of Fourier Coefficients of Magnetic Moments",
                "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  // The offset is clamped first, because the room left for atoms depends on it; offset + j then
  // never passes NATS.
  offset = std::clamp(offset, 0, D::NATS);
  const int nat = std::clamp(ph.Nat, 0, D::NATS - offset);
  namespace A = RD::atom;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    const vx::rt::V3<float> re = axes(at.Val(A::Rm), at.Val(A::Rphi), at.Val(A::Rtheta));
    const vx::rt::V3<float> im = axes(at.Val(A::Im), at.Val(A::Iphi), at.Val(A::Itheta));
    vx::rt::write(Listing_Unit, "(5x,a6,7f10.4)", at.Atom, re(1), re(2), re(3), im(1), im(2), im(3), at.Val(A::MagPh));
  }
}

}  // namespace Vardex_Magnetic_Files
