/*
 * Computes how much a phase or a single reflection adds to the points of a pattern, and writes two
 * kinds of text file from these amounts. Both uses end in cw_share or tof_share, which evaluate
 * one reflection's profile at one abscissa from the stored reflection tables; the callers multiply
 * in intensity factors, corrections and scale. KR tells which reflections reach a point, with the
 * first and last index packed in one integer. The constant-wavelength path fills a shared
 * current-profile record before it asks for the profile value, so the order of those steps
 * matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace PC = Vardex_Profile_Calculation;
namespace RZ = Vardex_Resolution_File;
namespace TP = Vardex_Tof_Profiles;
namespace MG = orvl_math_general;
using Vardex_Constants::Deg_Per_Rad_6_F;
using Vardex_Constants::Deg_Per_Rad_F;

// Replaces a zero or negative width used as a divisor; its square, 1e-20, is still well above zero
// in a float.
constexpr float Tiny_Width = 1.0e-10f;

// Gives a default-constructed entry when Res is 0, so the caller can read fields without testing
// for it. The entry is static because a reference to it is returned.
const RZ::Resolution_Entry& instrument(const RD::Pattern_Record& pat, int n) {
  static const RZ::Resolution_Entry none{};
  return pat.Res != 0 ? RZ::Resolution_Of(n) : none;
}

// An integer of the listing: halves away from zero, kept inside the field's type.
int rounded(float v) {
  if (!std::isfinite(v)) return 0;
  // The bounds of 2e9 lie inside a 32-bit int, so neither lround nor the cast can overflow; 2.5
  // gives 3 and -2.5 gives -3.
  return static_cast<int>(std::lround(std::clamp(v, -2.0e9f, 2.0e9f)));
}

// The squared structure factor of reflection k as the profile used it: a magnetic phase given by its magnetic
// group keeps its own beside the background.
float used_f2(int k, int n, bool magnetic) {
  if (magnetic) {
    // The magnetic values take the MaxREFLX rows that end at MaxPOINT: with MaxPOINT 1000 and
    // MaxREFLX 100, reflection 1 reads row 901 and reflection 100 reads row 1000. A row outside
    // the array counts as zero.
    const int row = D::MaxPOINT - D::MaxREFLX + k;
    if (row >= 1 && D::BK.allocated() && row <= D::BK.ubound(1)) return D::BK(row, n);
    return 0.0f;
  }
  return D::FF(k, n);
}

// The share of reflection k (of phase p) in point i at abscissa x of a constant-wavelength pattern, made as the
// cycles make it: the same shape, position, window and asymmetry.
float cw_share(int k, int n, int p, float x, bool window = true) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const auto& val = pp.Val;
  const int npr = PK::Npr_Ph(p, n);
  // Profile_Value is passed just n, npr, u and T, so shape, widths and asymmetry are handed over
  // through this shared record. It may still hold the values of another reflection, which is why
  // the fields are written again on each call.
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  const float H = D::REFS(k, 1, n), P = D::REFS(k, 2, n);
  const float hsafe = H > 0.0f ? H : Tiny_Width;
  // P is 2theta in degrees, so theta in radians is P over twice the degrees per radian: 60 gives
  // about 0.524, with tangent 0.577.
  const float theta_r = P / (2.0f * Deg_Per_Rad_6_F);
  const float tan_t = std::tan(theta_r);
  pc.Phase_Index = p;
  pc.Axial_Option = 0;
  pc.Axial_Slot = 0;
  // The shape parameter varies with position and width: Shape1 0.2, X 0.005, P 40 and no strain
  // term give 0.4.
  if (npr == 5 || npr == 11 || npr == 12)
    PK::Set_Shape(p, n, val(RD::slot::Shape1) + val(RD::slot::X) * P + val(RD::slot::Lor_Strain) * H);
  // Shape 11 is split: the side right of the peak has its own shape and its own width from HALFL,
  // which also sets the window distance below when delta is positive.
  if (npr == 11) {
    PK::Set_Shape_Right(p, n, val(RD::slot::Etar0) + val(RD::slot::Xr) * P);
    pc.Fwhm_Right = D::HALFL(k, n) > 0.0f ? D::HALFL(k, n) : Tiny_Width;
  }
  if (npr == 7) PK::Set_Shape(p, n, D::GAM(k, n));
  if (npr == 7 || npr == 12) {
    pc.Sl = D::SL_I(k, n) + val(RD::slot::S_L);
    pc.Dl = D::DL_I(k, n) + val(RD::slot::D_L);
  }
  // The slots change meaning with the shape: S_L and D_L, added to the axial terms above, here
  // feed the offset and a width term that grow with tan theta.
  if (npr == 4) {
    PK::Set_Shape(p, n, val(RD::slot::Shape1));
    pc.Trip_W1 = val(RD::slot::X);
    pc.Trip_W2 = val(RD::slot::Y) + val(RD::slot::D_L) * tan_t;
    pc.Trip_Offset = val(RD::slot::S_L) * Deg_Per_Rad_F * tan_t;
  }
  if (npr == 6) {
    // The two position terms equal X and Y themselves at P = 100 and grow towards low angles. The
    // shape has to be set before Pearson_Vii runs.
    PK::Set_Shape(p, n, val(RD::slot::Shape1) + 100.0f * val(RD::slot::X) / P + 10000.0f * val(RD::slot::Y) / (P * P));
    PK::Pearson_Vii(n);
  }
  // The asymmetry limit is tested on the tabulated P, while the distance to the point uses T from
  // Peak_Position.
  const bool asym = P <= pat.AsyLim;
  pc.Asym_Active = asym ? RD::L_True : RD::L_False;
  const float T = Vardex_Reflections::Peak_Position(n, k);
  const float delta = x - T;
  const float w = npr == 11 && delta > 0.0f ? pc.Fwhm_Right : hsafe;
  // The squared distance in widths of the side the point lies on: delta 0.3 with width 0.1 gives
  // 9. With window false the cut is skipped and a distant point still gets its tail value.
  const float u = delta * delta / (w * w);
  if (window && Vardex_Reflections::Beyond_Window(u, pat.Wdt)) return 0.0f;
  pc.X_Point = x;
  pc.Position = T;
  pc.Delta = delta;
  pc.Fwhm = H;
  float A = 1.0f;
  if (asym) {
    float Fa = 0.0f, Fb = 0.0f;
    PK::Asymmetry_Terms(delta / hsafe, Fa, Fb);
    // The tangent has no finite value at 2theta = 90, so a huge number replaces it and the Asy3
    // and Asy4 terms drop out there.
    const float tan_2t = std::fabs(P - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(2.0f * theta_r);
    A = 1.0f - (val(RD::slot::Asy1) * Fa + val(RD::slot::Asy2) * Fb) / tan_t -
        (val(RD::slot::Asy3) * Fa + val(RD::slot::Asy4) * Fb) / tan_2t;
    // A large correction could turn the peak zero or negative; this floor keeps the factor
    // positive.
    if (A <= 0.0f) A = 1.0e-4f;
  }
  return PK::Profile_Value(n, npr, u, T) * A;
}

// The same for a time-of-flight bank: the back-to-back functions at the bank's calibration.
float tof_share(int k, int n, int p, float t, bool window = true) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const int npr = pp.Npr;
  // These three shape numbers have a back-to-back function here; any other gives no contribution.
  if (npr != 9 && npr != 10 && npr != 13) return 0.0f;
  const RZ::Resolution_Entry& irf = instrument(pat, n);
  const float hw = D::REFS(k, 1, n), eta = D::GAM(k, n), d = D::REFS(k, 4, n);
  const float alpha = D::REFS(k, 5, n), beta = D::REFS(k, 6, n);
  const float T = Vardex_Reflections::Peak_Position(n, k);
  const float delta = t - T;
  const float hsafe = hw > 0.0f ? hw : Tiny_Width;
  if (window && Vardex_Reflections::Beyond_Window(delta * delta / (hsafe * hsafe), pat.Wdt)) return 0.0f;
  // The flag is state outside this function, so it is set anew for each reflection and before the
  // profile call that follows.
  TP::Set_Tof_Lorentz_Flag(D::HALFL(k, n) > 0.001f ? -1 : 0);
  float omega = 0.0f;
  if (npr == 13)
    TP::Tof_B2b_Voigt(delta, d, alpha, beta, hw, eta, pp.Val(RD::slot::Asy4) + irf.Beta1_i, pat.Glb(RD::glb::Lambda),
                      omega);
  else
    TP::Tof_B2b_Gauss(delta, alpha, beta, hw, eta, omega);
  return omega;
}

}  // namespace

std::vector<float> Phase_Contribution(int n, int p, bool magnetic) {
  // Uses the general form below with the stored factors, so the two differ just in where the
  // squared structure factor comes from.
  return Phase_Contribution_With(n, p, [&](int k) { return used_f2(k, n, magnetic); });
}

// Element i of the result belongs to point i and element 0 stays zero, hence the size npts + 1. A
// phase number out of range gives zeros throughout. f2 is called for each pair of point and
// reflection with a non-zero share, so a slow one slows the whole sum.
std::vector<float> Phase_Contribution_With(int n, int p, const std::function<float(int)>& f2) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::KR.extent(1), D::MaxPOINT}));
  const int nref = std::min(D::IREFS.extent(1), D::REFS.extent(1));
  const std::int64_t M = D::MaxREFLX;
  std::vector<float> c(static_cast<size_t>(npts) + 1, 0.0f);
  if (p < 1 || p > D::NPHT) return c;
  const float scale = RD::Phase_Pattern(p, n).Val(RD::slot::Scale);
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t kr = D::KR(i, n);
    // kr equal to M unpacks to first 0 and last 1, which means no reflections. A non-positive M is
    // turned away here, before it serves as a divisor.
    if (kr == M || M <= 0) continue;
    // With M = 1000, kr = 12005 means reflections 5 to 12; the cap at nref keeps the index inside
    // the reflection arrays.
    const int first = static_cast<int>(kr % M), last = static_cast<int>(std::min<std::int64_t>((kr / M) % M, nref));
    if (first <= 0 || last <= 0) continue;
    const float x = D::TXV(i, n);
    float sum = 0.0f;
    for (int k = first; k <= last; ++k) {
      if (Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n)).phase != p) continue;
      // A bank's point takes every reflection of its range, as the cycles' point routine of a bank does.
      const float share = pat.Uni == 1 ? tof_share(k, n, p, x, false) : cw_share(k, n, p, x);
      if (share == 0.0f) continue;
      sum += share * D::REFS(k, 3, n) * scale * f2(k) * D::CORR(k, n);
    }
    c[static_cast<size_t>(i)] = sum;
  }
  return c;
}

// With a constant step the points are whole numbers without abscissas, so a reader has to rebuild
// these from the start and step in the header. The zero shift is taken off the header limits for
// that reason. Otherwise each line carries its own corrected abscissa and four decimals.
bool Write_Phase_Contribution_File(int n, int p, bool magnetic) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  Staged_File f(Phase_File_Name(n, p, ".sub"), false);
  const std::string name = vx::rt::fit(RD::Phase(p).Name.view(), 30);
  const float zero = pat.Glb(RD::glb::Zero);
  const Vardex_Reflections::Cw_Displacement displacement = Vardex_Reflections::Cw_Displacement_Of(n, 0);
  if (pat.Step_Constant == 1)
    f.Line(vx::rt::sformat("(F10.4,F10.6,F10.4,A,I3,1X,A30)", pat.Thmin - zero, pat.Step, pat.Thmax - zero,
                           "   ! Phase No: ", p, name));
  else
    f.Line(vx::rt::sformat("(A,I3,1X,A30)", "! Phase No: ", p, name));
  FE::Write_Message(" Contribution to Yi for phase: ", p, 0.0f, 1);
  const std::vector<float> c = Phase_Contribution(n, p, magnetic);
  const int npts = static_cast<int>(c.size()) - 1;
  auto value = [&](int i) {
    const float ci = c[static_cast<size_t>(i)];
    // With Ipr 2 the phase stands alone; otherwise it sits on the background: 120.4 over a
    // background of 35.2 is 155.6, listed as 156 in the constant-step layout.
    return pat.Ipr == 2 ? ci : PC::Background_Value(i, n) + ci;
  };
  if (pat.Step_Constant == 1) {
    std::vector<int> row;
    for (int i = 1; i <= npts; ++i) {
      row.push_back(rounded(value(i)));
      if (row.size() == 10 || i == npts) {
        f.Line(vx::rt::sformat("(10I8)", row));
        row.clear();
      }
    }
  } else if (pat.Uni == 0) {
    // The displacement depends on the abscissa, so it is worked out at each point instead of being
    // subtracted once like the zero shift of a bank.
    for (int i = 1; i <= npts; ++i) {
      const float x = D::TXV(i, n);
      f.Line(vx::rt::sformat("(F14.6,F14.4)", x - Vardex_Reflections::Cw_Displacement_At(x, displacement), value(i)));
    }
  } else if (pat.Uni == 1) {
    for (int i = 1; i <= npts; ++i) f.Line(vx::rt::sformat("(F14.6,F14.4)", D::TXV(i, n) - zero, value(i)));
  }
  return f.Commit();
}

// The window is switched off, so a far reflection still returns its tail. Scale and squared
// structure factor are not included; Write_Profile_Points_File multiplies them in.
float Reflection_Contribution_Cw(int i, int j, int n) {
  const int p = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, n)).phase;
  if (p < 1 || p > D::NPHT) return 0.0f;
  return cw_share(j, n, p, D::TXV(i, n), false) * D::REFS(j, 3, n) * D::CORR(j, n);
}

// Carries the same factors as the constant-wavelength form, and a phase number outside 1 to NPHT
// likewise gives zero.
float Reflection_Contribution_Tof(int i, int j, int n) {
  const int p = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, n)).phase;
  if (p < 1 || p > D::NPHT) return 0.0f;
  return tof_share(j, n, p, D::TXV(i, n), false) * D::REFS(j, 3, n) * D::CORR(j, n);
}

// Works in three passes: reflections select points, the points become records for the last phase
// with Jbt 2, and the records are written. The records are built first because their number stands
// at the head of the file.
bool Write_Profile_Points_File(int n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::KR.extent(1), D::Y.extent(1), D::MaxPOINT}));
  int nref = 0;
  for (int q = 1; q <= RD::Phase_Count(); ++q)
    if (!RD::is_true(RD::Phase(q).Excluded)) nref += RD::Phase_Pattern(q, n).N_Refl;
  nref = std::clamp(nref, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
  const std::int64_t M = D::MaxREFLX;
  std::string name = vx::rt::trim(pat.Points_File.view());
  // A name without a dot gets the extension: lab becomes lab.spr, while lab.dat is kept.
  if (name.find('.') == std::string::npos) name += ".spr";
  Staged_File f(name, false);

  // The points nearest to the reflections of the profile-matching phases, in the order the reflections select
  // them; the ordinal of each reflection within its phase, and where each ordinal of the last such phase stands.
  vx::rt::Vec<float> x;
  if (pat.Step_Constant != 1 && npts > 0) {
    x = vx::rt::Vec<float>(npts);
    for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
  }
  std::vector<int> L, ordinal(static_cast<size_t>(nref) + 1, 0), at_ordinal(1, 0);
  int pL = 0;
  for (int q = 1; q <= RD::Phase_Count(); ++q) {
    if (RD::Phase(q).Jbt != 2) continue;
    pL = q;
    at_ordinal.assign(1, 0);
    for (int j = 1; j <= nref; ++j) {
      const Vardex_Reflections::Reflection_Code rc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, n));
      if (rc.phase != q || rc.wavelength != 1) continue;
      // The ordinal is given before the position is tested, so a reflection that selects no point
      // still keeps its number and the ordinals have no gaps.
      at_ordinal.push_back(j);
      ordinal[static_cast<size_t>(j)] = static_cast<int>(at_ordinal.size()) - 1;
      const float T = Vardex_Reflections::Peak_Position(n, j);
      if (!(T <= pat.Thmax)) continue;
      bool excluded = false;
      for (int r = 1; r <= std::clamp(pat.Nex, 0, D::IEXCL) && !excluded; ++r)
        excluded = pat.Excl_Low(r) <= T && T <= pat.Excl_High(r);
      if (excluded || npts < 1) continue;
      int ip = 0;
      if (pat.Step_Constant == 1) {
        // Adding 1.5 and truncating picks the nearest point: Thmin 10, Step 0.02 and T 10.048 give
        // 3.9, so point 3 at 10.04.
        const float r = (T - pat.Thmin) / pat.Step + 1.5f;
        ip = std::isfinite(r) ? static_cast<int>(std::clamp(r, -1.0f, 2.0e9f)) : 0;
      } else {
        ip = MG::locate_r(x, npts, T);
      }
      // A position off the pattern has no point of its own.
      if (ip < 1 || ip > npts) continue;
      bool found = false;
      // Close reflections can select the same point. The scan goes back over entries not below ip
      // and stops at the first smaller one, which suits positions that rise along the list.
      for (auto e = L.rbegin(); e != L.rend() && *e >= ip && !found; ++e) found = *e == ip;
      if (!found) L.push_back(ip);
    }
  }

  // One record per selected point but the last, leaving out a point that no reflection of the phase reaches (a
  // group of no intensities, which the reader refuses).
  struct Record {
    int i = 0, first = 0, last = 0;
    float y = 0.0f;
    std::vector<float> c;
  };
  std::vector<Record> records;
  const float scale = pL > 0 ? RD::Phase_Pattern(pL, n).Val(RD::slot::Scale) : 0.0f;
  const int written = std::max(0, static_cast<int>(L.size()) - 1);
  for (int k = 1; k <= written; ++k) {
    Record rec;
    rec.i = L[static_cast<size_t>(k - 1)];
    const std::int64_t kr = D::KR(rec.i, n);
    const int first = static_cast<int>(kr % M), last = static_cast<int>(std::min<std::int64_t>((kr / M) % M, nref));
    for (int j = std::max(first, 1); first > 0 && j <= last; ++j) {
      const Vardex_Reflections::Reflection_Code rc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, n));
      // An ordinal of zero marks a reflection that was not numbered above, so a bank's reflections
      // of another wavelength code are left out here too.
      if (rc.phase != pL || (pat.Uni == 0 && rc.wavelength != 1) || ordinal[static_cast<size_t>(j)] == 0) continue;
      if (rec.c.empty()) rec.first = ordinal[static_cast<size_t>(j)];
      const float c = pat.Uni == 1 ? Reflection_Contribution_Tof(rec.i, j, n) : Reflection_Contribution_Cw(rec.i, j, n);
      rec.c.push_back(c);
      // Scale and FF enter the sum y alone; the contributions kept in c stay without them.
      rec.y += scale * D::FF(j, n) * c;
    }
    if (rec.c.empty()) continue;
    // Ordinals rise by one along the range, so the first and the count fix the last: first 7 with
    // 4 contributions ends at 10.
    rec.last = rec.first + static_cast<int>(rec.c.size()) - 1;
    records.push_back(std::move(rec));
  }
  int neff = 0;
  if (!records.empty()) neff = static_cast<int>((D::KR(records.back().i, n) / M) % M);

  f.Line("! Npoi  Neff x-unit");
  f.Line(vx::rt::sformat("(3I6)", static_cast<int>(records.size()), neff, pat.Uni));
  if (pat.Uni == 0 || pat.Uni == 1) {
    f.Line(std::string("!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ")
               .append(pat.Uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2"));
    f.Line("!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
    const int last_ordinal = static_cast<int>(at_ordinal.size()) - 1;
    auto position_of = [&](int o) {
      return o >= 1 && o <= last_ordinal ? D::REFS(at_ordinal[static_cast<size_t>(o)], 2, n) : 0.0f;
    };
    for (size_t k = 0; k < records.size(); ++k) {
      const Record& r = records[k];
      const float b = PC::Background_Value(r.i, n);
      // An observed value below the background is written as zero, not as a negative intensity.
      const float o = std::max(0.0f, D::Y(r.i, n) - b);
      const bool calculated_first = pat.Uni == 0 || RD::Phase_Count() >= 2;
      f.Line(vx::rt::sformat("(4I6,7F12.3)", static_cast<int>(k) + 1, r.i, r.first, r.last,
                             calculated_first ? r.y : o, D::VAR(r.i, n), calculated_first ? o : D::YC(r.i, n), b,
                             D::TXV(r.i, n), position_of(r.first), position_of(r.last)));
      // Eleven contributions give one line of eight and one of three.
      for (size_t c = 0; c < r.c.size(); c += 8) {
        const std::vector<float> block(r.c.begin() + static_cast<long>(c),
                                       r.c.begin() + static_cast<long>(std::min(c + 8, r.c.size())));
        f.Line(vx::rt::sformat("(24X,8F12.4)", block));
      }
    }
  }
  return f.Commit();
}

}  // namespace Vardex_Result_Files
