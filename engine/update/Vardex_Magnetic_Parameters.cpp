/*
 * Moves the magnetic parameters of a phase by the cycle's shifts and writes them with their
 * deviations. Write_Magnetic_Parameters first settles the domain populations and the headers, then
 * takes each magnetic atom through the common rule, the range rules and the constraint on its
 * imaginary part, and hands it to the row writer that fits the phase; mode phases build their
 * moments from amplitudes instead. The row writers for components, spherical moments and modes
 * leave moments in Lists, which Moment_List exposes and magnetization sums. Deviations of derived
 * quantities are propagated from RJAC and the code multipliers.
 */
#include "update/Vardex_Magnetic_Parameters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_update.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Restraint_Reports.hpp"

namespace Vardex_Magnetic_Parameters {

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace D = Vardex_Dimensions::Update_Writes;
namespace PU = Vardex_Parameter_Update;
namespace MG = orvl_math_general;
namespace A = Vardex_Run_Data::atom;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Rad_Per_Deg_F;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Summary_Unit;
using vx::rt::M3;
using vx::rt::V3;

// The ordinary moment slots end with the magnetic phase; user-defined and basis-function phases go
// on into the first beta slots, which for them hold further coefficients.
constexpr int Last_Slot = A::MagPh;
// Basis-function phases carry C7..C9 after the magnetic phase.
constexpr int Last_Basis_Slot = A::Beta33;

// Moment_List of each phase (index 0 unused).
std::vector<std::vector<Moment_Entry>> Lists(Vardex_Dimensions::NPHT + 1);


// Integer part (towards zero) of a parenthesised deviation; a value beyond any field gives its overflow marks.
int truncated(float x) {
  // Written as a negated comparison so that NaN is caught too; converting such a value to int
  // would be undefined. An ordinary value loses its fraction: a deviation of 0.0127 scaled by 1000
  // gives 12.
  if (!(std::fabs(x) < 1.0e9f)) return x < 0.0f ? -999999999 : 999999999;
  return static_cast<int>(x);
}

// The sign of x is kept: 370 becomes 10 and -370 becomes -10, so results lie strictly between -360
// and 360.
float fmod360(float x) { return std::fmod(x, 360.0f); }

bool magnetic_atom(const RD::Control_Atom_Record& a) { return a.N_t != 0 && a.N_t != 2; }

// Geometry of the phase's cell as the row writers need it: axis lengths, cosines of the three
// angles, and the matrix that takes orthonormal components to crystal ones.
struct Cell_Frame {
  float len[3] = {1.0f, 1.0f, 1.0f};
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  M3<float> B{};  // orthonormal to crystal
};

Cell_Frame frame_of(const RD::Phase_Record& ph) {
  Cell_Frame f;
  for (int i = 1; i <= 3; ++i) f.len[i - 1] = ph.Cell->Lengths(i);
  f.ca = MG::cosd(ph.Cell->Angles(1));
  f.cb = MG::cosd(ph.Cell->Angles(2));
  f.cg = MG::cosd(ph.Cell->Angles(3));
  f.B = ph.Cell->Orth_Cr_cel;
  return f;
}

// The cosines of the first refined pattern that the phase contributes to, for the imaginary-part constraints.
bool constraint_cosines(int phase, float& ca, float& cb, float& cg) {
  for (int p = 1; p <= std::min(RD::Run.NPATT, Vardex_Dimensions::NPATT); ++p) {
    // Skipped patterns leave the search running; the first match decides, and if there is none the
    // three cosines stay as the caller set them and the result is false.
    if (RD::Run.Refine_Pattern(p) == 0 || RD::Phase_Pattern(phase, p).Contributes == 0) continue;
    const auto& c = RD::Phase_Pattern(phase, p).Cell;
    ca = MG::cosd(c(4));
    cb = MG::cosd(c(5));
    cg = MG::cosd(c(6));
    return true;
  }
  return false;
}

// Covariance of two slots of an atom: m_k m_l RJAC(p_k, p_l), 0 for a slot not refined.
float covariance(const RD::Control_Atom_Record& a, int k, int l) {
  const int pk = a.Num(k), pl = a.Num(l);
  // Unrefined slots and numbers beyond the matrix contribute nothing, so callers can sum over
  // three slots without testing which of them are refined.
  if (pk <= 0 || pl <= 0 || pk > D::RJAC.extent(1) || pl > D::RJAC.extent(2)) return 0.0f;
  return Vardex_Code_Multiplier::multiplier(a.Code(k)) * Vardex_Code_Multiplier::multiplier(a.Code(l)) *
         D::RJAC(pk, pl);
}

// The metric product of unit axis vectors G u.
V3<float> metric(const Cell_Frame& f, const V3<float>& u) {
  // The diagonal of G is 1 because components are taken along unit vectors. With gamma 120
  // degrees, u = (1, 1, 0) gives 0.5 for both of the first two components.
  return {u(1) + u(2) * f.cg + u(3) * f.cb, u(1) * f.cg + u(2) + u(3) * f.ca, u(1) * f.cb + u(2) * f.ca + u(3)};
}

float length(const Cell_Frame& f, const V3<float>& u) {
  // The square root of u.Gu: for u = (1, 1, 0) and gamma 120 degrees, 0.5 + 0.5 = 1, so the length
  // is 1 and not 1.414. The absolute value guards against a slightly negative sum from rounding.
  const V3<float> g = metric(f, u);
  return std::sqrt(std::fabs(u(1) * g(1) + u(2) * g(2) + u(3) * g(3)));
}

// |u| and the deviation of the length from the covariance of the three slots from `first`.
float length_deviation(const Cell_Frame& f, const RD::Control_Atom_Record& a, int first, const V3<float>& u,
                       bool* negative) {
  // The gradient of |u| is Gu / |u|, but the division is left out here: the result is |u| times
  // the deviation of the length, and component_rows divides by the length. This keeps a zero
  // vector from dividing by zero inside this function.
  const V3<float> g = metric(f, u);
  float var = 0.0f;
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) var += g(k + 1) * g(l + 1) * covariance(a, first + k, first + l);
  // Reports a negative variance before the absolute value hides it; the imaginary part passes a
  // null pointer and does without the report.
  if (negative) *negative = var < 0.0f;
  return std::sqrt(std::fabs(var));
}

void write_headers(const RD::Phase_Record& ph, bool spherical, bool listing, bool summary) {
  if (std::abs(ph.Jbt) == 5) {
    if (listing)
      vx::rt::write(Listing_Unit, "(/,5(a,/))", " =>   User-defined Magnetic Parameters :",
                    " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
                    "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
                    "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
                    "              P15      dP15      sP15");
    if (summary)
      vx::rt::write(Summary_Unit, "(/,a,/,/,4(a,/))", " ==>  User-defined Magnetic Parameters",
                    " Name       P6       P7        P8        P9       P10       P11",
                    "           sP6      sP7       sP8       sP9      sP10      sP11",
                    "           P12      P13       P14       P15                    ",
                    "          sP12     sP13      sP14      sP15     ");
    return;
  }
  // Has to be tested before the plain spherical case below, which would otherwise take the
  // spherical helices as well.
  if (spherical && ph.Hel == 2) {
    if (listing)
      vx::rt::write(Listing_Unit, "(/,/,a,/,a,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
                    "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
                    "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
    if (summary)
      vx::rt::write(Summary_Unit, "(/,/,a,/,a,/,a)", " => Magnetic moment parameters and standard deviations",
                    "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                    "             sMr       sMi      sChi      sPhi    sTheta     sPhas");
    return;
  }
  if (ph.Isy == -2 && !spherical) {
    if (listing)
      vx::rt::write(Listing_Unit, "(/,5(a,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
                    " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
                    "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
                    "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
                    "          MPhas     dMPhas   sMPhas");
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,/,a,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: ");
      vx::rt::write(Summary_Unit, "(a)", "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
      std::string line = "      ";
      for (int j = 1; j <= std::clamp(ph.N_Bas, 0, 12); ++j) {
        // Nine indicators fill the first line, so the tenth starts a new one; with N_Bas 12 the
        // second line carries three.
        if (j == 10) {
          vx::rt::write(Summary_Unit, "(a)", line);
          line.clear();
        }
        line.append("  C").append(vx::rt::sformat("(i1)", j)).append(":").append(vx::rt::sformat("(i1)", ph.Ci(j)));
        line.append("  ");
      }
      vx::rt::write(Summary_Unit, "(a)", line);
      vx::rt::write(Summary_Unit, "(a)", " ");
    }
    return;
  }
  if (spherical) {
    if (listing) {
      vx::rt::write(Listing_Unit, "(/,/,a,/,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
                    " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas ");
    }
    if (summary) {
      vx::rt::write(Summary_Unit, "(/,a,/,/,a,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                    "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                    "          Mx      sMx      My      sMy      Mz      sMz");
    }
    return;
  }
  (void)ph;
  if (listing)
    vx::rt::write(Listing_Unit, "(2(/,/,a))", " => Magnetic moment parameters, shifts, and standard deviations",
                  " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas");
  if (summary)
    vx::rt::write(Summary_Unit, "(/,a,/,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                  "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
}

// The range rules of a refined slot, after its shift.
void range_rules(const RD::Phase_Record& ph, bool spherical, RD::Control_Atom_Record& a, int k) {
  auto& v = a.Val;
  if (std::abs(ph.Jbt) == 5 && ph.Jbt > 0) {
    // The conical model's angles (Phic and the axis) stay within a turn.
    if (k == A::Moment_First + 1 || k >= A::Moment_First + 3) v(k) = fmod360(v(k));
    return;
  }
  if (ph.Hel == 2) {
    // Helix amplitudes stay off zero, its angles within a turn; the phase is left as it is.
    for (int m : {A::Moment_First, A::Moment_First + 1})
      if (std::fabs(v(m)) < 1.0e-4f) v(m) = 1.0e-4f;
    if (k >= A::Moment_First + 2 && k <= A::Moment_First + 4) v(k) = fmod360(v(k));
    return;
  }
  if (spherical && (k == A::Rphi || k == A::Rtheta || k == A::Iphi || k == A::Itheta)) v(k) = fmod360(v(k));
  // Keeps the modulus of a spherical moment away from zero, where its angles lose their meaning;
  // -0.0004 and 0.0004 both become 0.001.
  if (ph.Jbt < 0 && std::fabs(v(A::Rm)) < 0.001f) v(A::Rm) = 0.001f;
  // The magnetic phase is in turns, so whole turns are dropped and the sign kept: 1.25 becomes
  // 0.25 and -1.25 becomes -0.25.
  if (k == A::MagPh) v(k) = v(k) - std::trunc(v(k));
}

// The populations of the phase's magnetic domains: the shifts of the refined ones, then the last population
// (of the chiral partners when the set has them) closes the sum to 1, its deviation that of the sum of the others;
// the listing rows. A set named by several phases is updated by the first.
void domain_section(int phase, bool listing, bool summary) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int s = ph.Domain_Set;
  if (s < 1 || s > RD::N_DOMAIN_SETS) return;
  // An earlier phase with the same set has already moved it in this cycle; a second pass would
  // apply the shifts again.
  for (int q = 1; q < phase; ++q)
    if (RD::Phase(q).Domain_Set == s) return;
  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(s);
  const int n = std::clamp(set.N_Domains, 0, 24);
  if (n < 1) return;
  const bool chiral = RD::is_true(set.Phase_Flag);
  float shift[2][25] = {}, sigma[2][25] = {};
  for (int d = 1; d <= n; ++d)
    for (int c = 1; c <= 2; ++c) {
      // The parameter number is stored as a float. The bound keeps the conversion to int defined,
      // and NaN fails the comparison and counts as not refined.
      const float number = set.Param(c, d);
      const int p = std::fabs(number) < 2.0e9f ? static_cast<int>(number) : 0;
      if (p == 0) continue;
      PU::Apply_Common_Rule(set.Population(c, d), p, Vardex_Code_Multiplier::multiplier(set.Code(c, d)), RD::Run.R_pr,
                            shift[c - 1][d], sigma[c - 1][d]);
    }
  const int lc = chiral ? 2 : 1;
  float sum = 0.0f, var = 0.0f;
  for (int d = 1; d <= n; ++d)
    for (int c = 1; c <= lc; ++c) {
      // The closing population is left out of the sum: the last one, or the chiral partner of the
      // last domain when the set has partners.
      if (d == n && c == lc) continue;
      sum += set.Population(c, d);
      var += sigma[c - 1][d] * sigma[c - 1][d];
    }
  // With populations 0.2 and 0.3 the third becomes 0.5, and deviations 0.03 and 0.04 give it 0.05.
  // The variances are added without the correlations between populations. A single domain without
  // a partner gets population 1 and deviation 0. This overwrites whatever shift the closing
  // population received above.
  set.Population(lc, n) = 1.0f - sum;
  sigma[lc - 1][n] = std::sqrt(var);
  if (listing) {
    vx::rt::write(Listing_Unit, "(/,/,a,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
    for (int d = 1; d <= n; ++d) {
      vx::rt::write(Listing_Unit, "(a,i2,a,3f12.5)", "      Domain #", d, " Pop:", set.Population(1, d), shift[0][d],
                    sigma[0][d]);
      if (chiral)
        vx::rt::write(Listing_Unit, "(a,i2,a,3f12.5)", " Chir-Domain #", d, " Pop:", set.Population(2, d), shift[1][d],
                      sigma[1][d]);
    }
    vx::rt::write(Listing_Unit, "(a)", " ");
  }
  if (summary) {
    vx::rt::write(Summary_Unit, "(/,/,a,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
    for (int d = 1; d <= n; ++d) {
      vx::rt::write(Summary_Unit, "(a,i2,a,2f12.5)", "      Domain #", d, " Pop:", set.Population(1, d), sigma[0][d]);
      if (chiral)
        vx::rt::write(Summary_Unit, "(a,i2,a,2f12.5)", " Chir-Domain #", d, " Pop:", set.Population(2, d), sigma[1][d]);
    }
    vx::rt::write(Summary_Unit, "(a)", " ");
  }
}

// The listing's (value, shift, sigma) triple of each slot of an atom, in the order given.
template <typename Slots>
std::vector<float> value_shift_sigma(const RD::Control_Atom_Record& a, const Slots& slots, const float* shift,
                                     const float* sigma) {
  std::vector<float> v;
  for (int k : slots) {
    v.push_back(a.Val(k));
    v.push_back(shift[k]);
    v.push_back(sigma[k]);
  }
  return v;
}

// The user-defined parameters P6..P15 of an atom of the conical model.
void user_rows(const RD::Control_Atom_Record& a, const float* shift, const float* sigma, bool listing, bool summary) {
  if (listing) {
    // Ten slots give 30 numbers, which the format spreads as 9, 9, 9 and 3 over four lines.
    std::vector<int> slots;
    for (int k = A::Moment_First; k <= Last_Basis_Slot; ++k) slots.push_back(k);
    vx::rt::write(Listing_Unit, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", a.Atom.view(),
                  value_shift_sigma(a, slots, shift, sigma));
  }
  if (summary) {
    std::vector<float> v1, s1, v2, s2;
    for (int k = A::Moment_First; k <= A::Moment_First + 5; ++k) {
      v1.push_back(a.Val(k));
      s1.push_back(sigma[k]);
    }
    // The second group starts at the magnetic-phase slot, which in this model is just another
    // parameter, P12, followed by the three beta slots.
    for (int k = A::MagPh; k <= Last_Basis_Slot; ++k) {
      v2.push_back(a.Val(k));
      s2.push_back(sigma[k]);
    }
    vx::rt::write(Summary_Unit, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))", a.Atom.view(), v1,
                  s1, v2, s2);
  }
}

// The amplitudes and angles of a helix atom (Mr, Mi, Chi, Phi, Theta), then its phase.
void helix_rows(const RD::Control_Atom_Record& a, const float* shift, const float* sigma, bool listing, bool summary) {
  // The slots are listed explicitly because the sixth moment slot is passed over; six triples make
  // the two lines of nine numbers.
  const int slots[6] = {A::Moment_First, A::Moment_First + 1, A::Moment_First + 2, A::Moment_First + 3,
                        A::Moment_First + 4, A::MagPh};
  if (listing) {
    const std::vector<float> v = value_shift_sigma(a, slots, shift, sigma);
    vx::rt::write(Listing_Unit, "(1x,a,9f10.6,/,9x,9f10.6)", a.Atom.view(), v);
  }
  if (summary) {
    std::vector<float> v, s;
    for (int k : slots) {
      v.push_back(a.Val(k));
      s.push_back(sigma[k]);
    }
    vx::rt::write(Summary_Unit, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))", a.Atom.view(), v, s);
  }
}

// The coefficients C1..C9 of an atom given by basis functions, then its magnetic phase.
void basis_rows(const RD::Control_Atom_Record& a, const float* shift, const float* sigma, bool listing, bool summary) {
  // The print order differs from the slot order: C7 to C9 lie in beta slots after the magnetic
  // phase, yet the phase is printed last, under its own header.
  const int slots[10] = {A::Rx, A::Ry, A::Rz, A::Ix, A::Iy, A::Iz, A::Beta11, A::Beta22, A::Beta33, A::MagPh};
  if (listing) {
    const std::vector<float> v = value_shift_sigma(a, slots, shift, sigma);
    vx::rt::write(Listing_Unit, "(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", a.Atom.view(), v);
  }
  if (summary) {
    // Deviations are shown in units of the fourth decimal and rounded, not cut: 0.00127 appears as
    // 13.
    const auto dev = [](float s) { return static_cast<int>(std::lround(10000.0f * s)); };
    std::string line = vx::rt::sformat("(3x,a)", a.Atom.view());
    for (int j = 1; j <= 9; ++j) {
      const int k = slots[j - 1];
      line += vx::rt::sformat("(1x,a,i1,a,f9.4,a,i4,a)", "C", j, "=", a.Val(k), "(", dev(sigma[k]), ")");
      // Three coefficients to a line, the next ones indented under them. After the ninth the
      // string holds blanks only and is dropped.
      if (j % 3 == 0) {
        vx::rt::write(Summary_Unit, "(a)", line);
        line = std::string(9, ' ');
      }
    }
    vx::rt::write(Summary_Unit, "(10x,a,f9.4,a,i4,a)", "Phase/2pi=", a.Val(A::MagPh), "(", dev(sigma[A::MagPh]), ")");
  }
}

void component_rows(const Cell_Frame& f, const RD::Control_Atom_Record& a, const float* shift, const float* sigma,
                    bool listing, bool summary, Moment_Entry& entry) {
  const V3<float> R{a.Val(A::Rx), a.Val(A::Ry), a.Val(A::Rz)};
  // Stored before the listing tests, so the entry is renewed even when nothing is printed.
  entry.M = R;
  entry.S = V3<float>{sigma[A::Rx], sigma[A::Ry], sigma[A::Rz]};
  const float r = length(f, R);
  bool negative = false;
  const float dev = length_deviation(f, a, A::Rx, R, &negative);
  if (negative) Vardex_Front_End::Write_Line(" Something is going wrong in magnetic moment!");
  // Completes the propagation by dividing by the length; a zero moment gets deviation 0. With r =
  // 2 and a returned value of 0.06 the deviation is 0.03.
  float sm = r > 0.0f ? dev / r : 0.0f;
  // Caps an unreliable deviation so that its four-decimal form still fits the four digits of the
  // summary field.
  if (std::fabs(sm) > 0.9f) sm = 0.9999f;
  const auto s = [&](int k) { return sigma[k]; };
  const auto d = [&](int k) { return shift[k]; };
  const auto v = [&](int k) { return a.Val(k); };
  if (summary) {
    vx::rt::write(Summary_Unit, "(1x,a,1x,3(f7.3,a,i3,a,1x),2x,2(f7.4,a,i4,a,3x))", a.Atom, v(A::Rx), "(",
                  truncated(1000.0f * s(A::Rx)), ")", v(A::Ry), "(", truncated(1000.0f * s(A::Ry)), ")", v(A::Rz),
                  "(", truncated(1000.0f * s(A::Rz)), ")", r, "(", truncated(10000.0f * sm), ")", v(A::MagPh), "(",
                  truncated(10000.0f * s(A::MagPh)), ")");
    if (RD::Run.Rpa > 0) {
      vx::rt::write(Rpa_Unit, "(a,a,5f10.5)", "MOMR ", a.Atom, v(A::Rx), v(A::Ry), v(A::Rz), r, v(A::MagPh));
      vx::rt::write(Rpa_Unit, "(a,5f10.5)", "SIGM     ", s(A::Rx), s(A::Ry), s(A::Rz), sm, s(A::MagPh));
    }
  }
  if (listing)
    vx::rt::write(Listing_Unit, "(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", a.Atom, v(A::Rx), d(A::Rx), s(A::Rx),
                  v(A::Ry), d(A::Ry), s(A::Ry), v(A::Rz), d(A::Rz), s(A::Rz), r, sm, v(A::MagPh), d(A::MagPh),
                  s(A::MagPh));
  const V3<float> I{a.Val(A::Ix), a.Val(A::Iy), a.Val(A::Iz)};
  // An imaginary part that is zero and not refined gets no rows. A zero part with a refined
  // component is still printed, since its shifts and deviations matter.
  if (a.Val(A::Ix) == 0.0f && a.Val(A::Iy) == 0.0f && a.Val(A::Iz) == 0.0f && a.Num(A::Ix) == 0 &&
      a.Num(A::Iy) == 0 && a.Num(A::Iz) == 0)
    return;
  float im = length(f, I);
  // Below 1e-12 the division would be meaningless, so the deviation is set to 0, and the length
  // follows on the next line.
  float si = im >= 1.0e-12f ? length_deviation(f, a, A::Ix, I, nullptr) / im : 0.0f;
  if (im < 1.0e-12f) im = 0.0f;
  if (summary) {
    vx::rt::write(Summary_Unit, "(6x,3(f7.3,a,i3,a,1x),2x,f7.4,a,i4,a,a)", v(A::Ix), "(", truncated(1000.0f * s(A::Ix)),
                  ")", v(A::Iy), "(", truncated(1000.0f * s(A::Iy)), ")", v(A::Iz), "(", truncated(1000.0f * s(A::Iz)),
                  ")", im, "(", truncated(10000.0f * si), ")", "-> Imag. components");
    if (RD::Run.Rpa > 0) {
      vx::rt::write(Rpa_Unit, "(a,a,4f10.5)", "MOMI ", a.Atom, v(A::Ix), v(A::Iy), v(A::Iz), im);
      vx::rt::write(Rpa_Unit, "(a,4f10.5)", "SIGM     ", s(A::Ix), s(A::Iy), s(A::Iz), si);
    }
  }
  if (listing)
    vx::rt::write(Listing_Unit, "(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", v(A::Ix), d(A::Ix), s(A::Ix), v(A::Iy), d(A::Iy),
                  s(A::Iy), v(A::Iz), d(A::Iz), s(A::Iz), im, si, v(A::MagPh), d(A::MagPh), s(A::MagPh),
                  "-> Imaginary components");
}

// Components along the axes of the spherical moment (modulus, Phi, Theta) of slots first.., with deviations.
void spherical_components(const Cell_Frame& f, const RD::Control_Atom_Record& a, int first, V3<float>& m,
                          V3<float>& s) {
  const float M = a.Val(first), phi = a.Val(first + 1) * Rad_Per_Deg_F, theta = a.Val(first + 2) * Rad_Per_Deg_F;
  const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const V3<float> C{M * st * cp, M * st * sp, M * ct};
  // Derivatives with respect to phi and theta per degree, because the refined angles and their
  // covariances are in degrees. For M = 2, phi 0 and theta 90, one degree of phi moves the moment
  // by about 0.0349 along the second orthonormal axis.
  const V3<float> dphi{-Rad_Per_Deg_F * M * st * sp, Rad_Per_Deg_F * M * st * cp, 0.0f};
  const V3<float> dtheta{Rad_Per_Deg_F * M * ct * cp, Rad_Per_Deg_F * M * ct * sp, -Rad_Per_Deg_F * M * st};
  const auto axes = [&](const V3<float>& c, int i) {
    // B gives the crystal components of the orthonormal vector; multiplied by the axis length they
    // become components along unit axis vectors, which is what length and metric expect.
    return f.len[i - 1] * (f.B(i, 1) * c(1) + f.B(i, 2) * c(2) + f.B(i, 3) * c(3));
  };
  for (int i = 1; i <= 3; ++i) {
    m(i) = axes(C, i);
    // The components are linear in M, so the first derivative is m / M; at a vanishing modulus it
    // is set to 0 to avoid dividing zero by zero.
    const float J[3] = {std::fabs(M) < 1.0e-12f ? 0.0f : m(i) / M, axes(dphi, i), axes(dtheta, i)};
    float var = 0.0f;
    // The full 3 by 3 covariance is used, so the correlations between modulus and angles enter the
    // deviation of each component.
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l) var += J[k] * J[l] * covariance(a, first + k, first + l);
    s(i) = std::sqrt(std::fabs(var));
  }
}

void spherical_rows(const Cell_Frame& f, const RD::Control_Atom_Record& a, const float* shift, const float* sigma,
                    bool listing, bool summary, Moment_Entry& entry) {
  const auto s = [&](int k) { return sigma[k]; };
  const auto d = [&](int k) { return shift[k]; };
  const auto v = [&](int k) { return a.Val(k); };
  if (listing)
    vx::rt::write(Listing_Unit, "(1x,a,2x,3(3f8.3,1x),3f7.4)", a.Atom, v(A::Rm), d(A::Rm), s(A::Rm), v(A::Rphi),
                  d(A::Rphi), s(A::Rphi), v(A::Rtheta), d(A::Rtheta), s(A::Rtheta), v(A::MagPh), d(A::MagPh),
                  s(A::MagPh));
  if (summary) {
    vx::rt::write(Summary_Unit, "(1x,a,1x,3(f8.3,a,f6.3,a,1x),2x,f7.4,a,i4,a)", a.Atom, v(A::Rm), "(", s(A::Rm), ")",
                  v(A::Rphi), "(", s(A::Rphi), ")", v(A::Rtheta), "(", s(A::Rtheta), ")", v(A::MagPh), "(",
                  truncated(10000.0f * s(A::MagPh)), ")");
    if (RD::Run.Rpa > 0) {
      vx::rt::write(Rpa_Unit, "(a,a,4f10.5)", "SPHR ", a.Atom, v(A::Rm), v(A::Rphi), v(A::Rtheta), v(A::MagPh));
      vx::rt::write(Rpa_Unit, "(a,4f10.5)", "SIGM     ", s(A::Rm), s(A::Rphi), s(A::Rtheta), s(A::MagPh));
    }
    // The components along the axes are worked out for the summary, and entry is filled at the
    // same time; magnetization, which is also called only with the summary, reads them there.
    V3<float> m{}, sm{};
    spherical_components(f, a, A::Rm, m, sm);
    entry.M = m;
    entry.S = sm;
    vx::rt::write(Summary_Unit, "(1x,a,1x,3(f8.3,a,f6.3,a,1x))", "    ", m(1), "(", sm(1), ")", m(2), "(", sm(2), ")",
                  m(3), "(", sm(3), ")");
  }
}

// The magnetization per unit cell of the listed moments under the operators of the phase's magnetic group; a
// group without operators has none.
void magnetization(const RD::Phase_Record& ph, const Cell_Frame& f, const std::vector<Moment_Entry>& list,
                   const std::vector<float>& occ) {
  const auto& g = ph.MGp;
  int n = g.Multiplicity;
  // The multiplicity is limited to the operators present in the array, so an unallocated array
  // gives n = 0 and the function returns without output.
  n = std::min(n, g.Magnetic_Operators.allocated() ? g.Magnetic_Operators.ubound() : 0);
  if (n <= 0 || occ.empty()) return;
  V3<float> mt{}, vt{};
  // occ and list run in step, one element for each magnetic atom. The list may be longer, being
  // sized by the number of atoms, so occ sets the end of the loop.
  for (size_t j = 0; j < occ.size() && j < list.size(); ++j)
    for (int k = 1; k <= n; ++k) {
      const M3<int>& R = g.Magnetic_Operators(k).Moment_Rotation;
      for (int i = 1; i <= 3; ++i) {
        float rm = 0.0f, rs = 0.0f;
        for (int l = 1; l <= 3; ++l) {
          rm += static_cast<float>(R(i, l)) * list[j].M(l);
          rs += static_cast<float>(R(i, l)) * list[j].S(l);
        }
        // Occupation-weighted sum of the rotated moments. An operator that reverses the moment
        // cancels one that keeps it, so an antiferromagnetic pair adds up to zero.
        mt(i) += occ[j] * rm;
        vt(i) += (occ[j] * rs) * (occ[j] * rs);
      }
    }
  V3<float> st{};
  for (int i = 1; i <= 3; ++i) {
    // Divides by the number of operators used: a moment of 2 along c with occupation 1, kept by
    // both of two operators, gives (2 + 2) / 2 = 2. The deviations were added in quadrature over
    // atoms and operators and take the same divisor after the root.
    mt(i) /= static_cast<float>(n);
    st(i) = std::sqrt(std::fabs(vt(i))) / static_cast<float>(n);
  }
  // The deviation of the modulus is the metric length of the vector of deviations, a simpler
  // estimate than the propagation in length_deviation.
  const float module = length(f, mt), smodule = length(f, st);
  for (const int unit : {Listing_Unit, Summary_Unit}) {
    vx::rt::write(unit, "(/,a)", "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)");
    vx::rt::write(unit, "(a,3(f8.3,a,f6.3,a,1x))", " => Vector Magnetization per unit cell:", mt(1), "(", st(1), ")",
                  mt(2), "(", st(2), ")", mt(3), "(", st(3), ")");
    vx::rt::write(unit, "(a,f8.3,a,f6.3,a)", " => Module of Magnetization per unit cell:", module, "(", smodule, ")");
  }
}

// The moment of a magnetic atom of a mode phase (Jbt -6): its own values plus the magnetic modes that name it,
// their amplitudes times their basis vectors and cell lengths, with the deviations the amplitudes carry.
void mode_rows(const Cell_Frame& f, int phase, const RD::Control_Atom_Record& a, bool listing, bool summary,
               Moment_Entry& entry) {
  namespace SM = Vardex_Symmetry_Modes;
  const SM::Mode_Phase& mp = SM::Phases(phase);
  // The amplitudes are read from the record of pattern 1, whichever patterns the phase contributes
  // to.
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  V3<float> M{a.Val(A::Rx), a.Val(A::Ry), a.Val(A::Rz)};
  float v[3] = {};
  for (const SM::Mode_Record& r : mp.Magnetic_Modes) {
    // Modes are matched to atoms by label, so the two labels must agree exactly; a mode with an
    // amplitude number out of range is ignored.
    if (r.Atm.view() != a.Atom.view() || r.Nm < 1 || r.Nm > mp.N_Mag_Amplitudes) continue;
    // The magnetic amplitudes follow the other amplitudes in the phase's slots: with N_Amplitudes
    // 4, the magnetic amplitude 2 lies at Last_Fixed + 6.
    const int s = RD::slot::Last_Fixed + mp.N_Amplitudes + r.Nm;
    if (s > Vardex_Dimensions::MPAR) continue;
    const int p = pp.Num(s);
    const float m = Vardex_Code_Multiplier::multiplier(pp.Code(s));
    for (int i = 0; i < 3; ++i) {
      // Change of component i for a unit change of the amplitude; the cell length turns the
      // fractional basis vector into a component along the axis. The same factor serves the moment
      // and, squared, its variance.
      const float e = r.Coeff * r.V(i + 1) * f.len[i];
      M(i + 1) += pp.Val(s) * e;
      // Adds the diagonal term of RJAC alone, so correlations between amplitudes are not counted.
      // An unrefined amplitude still adds to the moment but not to the variance.
      if (p >= 1 && p <= D::RJAC.rows() && p <= D::RJAC.cols()) v[i] += m * m * D::RJAC(p, p) * e * e;
    }
  }
  const V3<float> S{std::sqrt(std::fabs(v[0])), std::sqrt(std::fabs(v[1])), std::sqrt(std::fabs(v[2]))};
  entry.M = M;
  entry.S = S;
  const float r = length(f, M), sm = length(f, S);
  const auto row = [&](int unit) {
    vx::rt::write(unit, "(1x,a,2x,3(2f8.4,1x),2(f8.4,1x))", a.Atom, M(1), S(1), M(2), S(2), M(3), S(3), r, sm);
  };
  if (listing) row(Listing_Unit);
  if (summary) row(Summary_Unit);
}

}  // namespace

const std::vector<Moment_Entry>& Moment_List(int phase) {
  // A static empty list, so that the reference returned for a phase out of range stays valid after
  // the call.
  static const std::vector<Moment_Entry> none;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return none;
  return Lists[static_cast<size_t>(phase)];
}

void Write_Magnetic_Parameters(int phase, bool listing, bool summary,
                               const Vardex_Restraint_Reports::Cycle_Chi2& chi2) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  // A negative Jbt marks moments in spherical form, except for -6, the mode phases, whose base
  // values are components along the axes.
  const bool spherical = ph.Jbt < 0 && ph.Jbt != -6;
  const bool basis = ph.Isy == -2 && !spherical && std::abs(ph.Jbt) == 1;
  const Cell_Frame f = frame_of(ph);
  // Done before the headers, so the domain tables do not fall between the header of the moments
  // and their rows.
  domain_section(phase, listing, summary);
  write_headers(ph, spherical, listing, summary);
  const int first = RD::Atom_Offset(phase);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, Vardex_Dimensions::NATS - first));
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  const bool have_cosines = constraint_cosines(phase, ca, cb, cg);
  std::vector<Moment_Entry>& list = Lists[static_cast<size_t>(phase)];
  // The list grows but does not shrink, and growing may move its elements, so an iterator or
  // pointer into Moment_List should not be held across this call.
  if (list.size() < static_cast<size_t>(nat)) list.resize(static_cast<size_t>(nat));
  std::vector<float> occ;
  for (int i = 1; i <= nat; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(first + i);
    if (!magnetic_atom(a)) continue;
    // The index is taken before occ grows, so entries are packed by magnetic atom and not by atom
    // number: if atoms 1 and 3 of a phase are magnetic, they use entries 0 and 1.
    Moment_Entry& entry = list[occ.size()];
    occ.push_back(a.Val(A::Occ));
    // The moments of a mode phase are built from its amplitudes, not refined as slots.
    if (ph.Jbt == -6) {
      mode_rows(f, phase, a, listing, summary, entry);
      continue;
    }
    // Sized for the longest slot range and indexed by slot number; zeroed for each atom, so
    // unrefined slots print zeros.
    float shift[Last_Basis_Slot + 1] = {}, sigma[Last_Basis_Slot + 1] = {};
    const bool user = std::abs(ph.Jbt) == 5;
    // Ordinary phases stop at the magnetic phase, since their beta slots are true thermal
    // parameters and belong to another step.
    const int last = basis || user ? Last_Basis_Slot : Last_Slot;
    for (int k = A::Moment_First; k <= last; ++k) {
      const int p = a.Num(k);
      if (p == 0) continue;
      // Read before the rule is applied, so that a flag raised by this very call can be told from
      // one raised earlier for the same parameter.
      const bool was_stored = p >= 1 && p <= PU::Stored_Flags.ubound() && PU::Stored_Flags(p) != 0;
      PU::Apply_Common_Rule(a.Val(k), p, Vardex_Code_Multiplier::multiplier(a.Code(k)), RD::Run.R_at, shift[k],
                            sigma[k]);
      // Taken after the shift and before the range rules, so the comparison below detects a change
      // made by the rules alone.
      const float before = a.Val(k);
      range_rules(ph, spherical, a, k);
      // The recorded value is the one the range rules leave.
      if (a.Val(k) != before && !was_stored && p >= 1 && p <= PU::Stored_Flags.ubound() && PU::Stored_Flags(p) != 0 &&
          p <= D::VALX.ubound())
        D::VALX(p) = a.Val(k);
    }
    // Keeps the imaginary part of a helical moment perpendicular to the real one. It runs after
    // the loop because it needs the shifted values of the whole moment.
    if (ph.Hel == 1 && have_cosines && std::abs(ph.Isy) != 2) {
      auto& v = a.Val;
      if (ph.Jbt == 1 && a.Num(A::Rz) != 0) {
        const float den = v(A::Rz) + v(A::Rx) * cb + v(A::Ry) * ca;
        // Solves R.GI = 0 for Iz. With orthogonal axes, R = (1, 0, 2) and Ix = 2, Iy = 0, this
        // gives -(1 * 2) / 2 = -1, and the product 2 - 2 vanishes.
        const float iz = -(v(A::Rx) * v(A::Ix) + v(A::Ry) * v(A::Iy) + (v(A::Rx) * v(A::Iy) + v(A::Ry) * v(A::Ix)) * cg +
                           v(A::Rz) * (v(A::Ix) * cb + v(A::Iy) * ca)) /
                         den;
        // A real part with no component along the constrained direction leaves Iz as it was.
        if (std::fabs(den) >= 1.0e-6f && std::isfinite(iz))
          v(A::Iz) = iz;
        else
          Vardex_Front_End::Write_Line(" => Warning: Iz of atom " + a.Atom.trimmed() +
                                       " kept, the real moment gives no perpendicular solution");
      } else if (ph.Jbt == -1 && a.Num(A::Rphi) != 0) {
        // With the polar angles more than 90 degrees apart no difference in phi makes the two
        // vectors perpendicular, so the imaginary one is placed 90 degrees further in theta at the
        // same phi.
        if (std::fabs(v(A::Rtheta) - v(A::Itheta)) > 90.0f) {
          v(A::Itheta) = v(A::Rtheta) + 90.0f;
          v(A::Iphi) = v(A::Rphi);
        } else {
          // Perpendicularity requires cos(dphi) = -cot(theta R) * cot(theta I): for 60 and 60
          // degrees this is -1/3, so Iphi lies about 109.47 degrees beyond Rphi. The clamp keeps
          // the argument within the domain of acosd.
          const float arg = std::clamp(-(1.0f / MG::tand(v(A::Rtheta))) * (1.0f / MG::tand(v(A::Itheta))), -1.0f, 1.0f);
          // A zero angle makes a cotangent infinite, and infinity times zero gives NaN, which
          // passes through the clamp; Iphi then keeps its value.
          if (std::isfinite(arg)) v(A::Iphi) = v(A::Rphi) + MG::acosd(arg);
        }
      }
    }
    // The order of the tests settles overlaps: a helix phase with Hel 2 is written by helix_rows
    // even when it is also spherical.
    if (user)
      user_rows(a, shift, sigma, listing, summary);
    else if (ph.Hel == 2)
      helix_rows(a, shift, sigma, listing, summary);
    else if (basis)
      basis_rows(a, shift, sigma, listing, summary);
    else if (spherical)
      spherical_rows(f, a, shift, sigma, listing, summary, entry);
    else
      component_rows(f, a, shift, sigma, listing, summary, entry);
  }
  // Placed after the atom loop, when the moments of the phase have taken this cycle's shifts and
  // constraints.
  Vardex_Restraint_Reports::Write_Moment_Restraint_Report(phase, listing, summary, chi2);
  if (summary) magnetization(ph, f, list, occ);
}

}  // namespace Vardex_Magnetic_Parameters
