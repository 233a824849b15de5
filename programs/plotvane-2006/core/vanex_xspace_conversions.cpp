#include "core/vanex_xspace_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_shared_state.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"

namespace vanex_xspace {

namespace P = vanex_profile_store;
using vx::rt::same;
using vx::rt::trim;

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr char CR = '\r';
constexpr std::string_view Out_Of_Range = "Value outside the conversion range in ";

// The number of points that every point array in use really holds.
int points_of(const Diffraction_Pattern& pat) {
  return std::clamp(pat.npts, 0, std::min(pat.x.size(), pat.y.size()));
}

// ---- the formulas, one value at a time ------------------------------------------------------------------------
// The wavelength and dtt constants are the first two conversion constants of the pattern.
struct Constants {
  float c1 = 0.0f;
  float c2 = 0.0f;
};
Constants constants_of(const Diffraction_Pattern& pat) { return {pat.x_conversion(1), pat.x_conversion(2)}; }

float theta2_to_d(float x, const Constants& c) { return c.c1 / (2.0f * orvl_math_general::sind_sp(x / 2.0f)); }
float d_to_theta2(float x, const Constants& c) { return 2.0f * orvl_math_general::asind_sp(c.c1 / (2.0f * x)); }
float d_to_tof(float x, const Constants& c) { return x * (c.c2 * x + c.c1); }
float d_q(float x) { return static_cast<float>(Two_Pi / static_cast<double>(x)); }
float d_s(float x) { return 1.0f / x; }
float s_to_q(float x) { return static_cast<float>(Two_Pi * static_cast<double>(x)); }
float q_to_s(float x) { return static_cast<float>(static_cast<double>(x) / Two_Pi); }

// The linear rule below the thresholds; the quadratic root otherwise, with the stable pair of roots: the root of
// larger magnitude from the formula, the other from their product -x / R. ok false when there is no real root.
struct Tof_Rule {
  bool linear = true;
  float dtt1 = 0.0f;
  float r = 0.0f;
};
Tof_Rule tof_rule(const Constants& c) {
  Tof_Rule t;
  t.dtt1 = c.c1;
  if (std::fabs(c.c2) <= 1.0e-6f) return t;
  t.r = c.c2 / (c.c1 * c.c1);
  t.linear = std::fabs(t.r) <= 1.0e-6f;
  return t;
}
float tof_to_d(float x, const Tof_Rule& t, bool& ok) {
  ok = true;
  if (t.linear) return x / t.dtt1;
  const float disc = 1.0f + 4.0f * t.r * x;
  if (!(disc >= 0.0f)) {
    ok = false;
    return 0.0f;
  }
  const float root = std::sqrt(disc);
  // |-1 - root| >= |-1 + root| always: r2 is the root of larger magnitude (also on equal magnitudes).
  const float r2 = (-1.0f - root) / (2.0f * t.r);
  const float r1 = (-x / t.r) / r2;
  const float u = r1 > 0.0f ? r1 : r2;
  return u / t.dtt1;
}

bool finite(float v) { return std::isfinite(v); }

// A reflection position or an excluded limit that has no value in the new x-space becomes 0, outside every window.
float or_zero(float v) { return finite(v) ? v : 0.0f; }

// One value by the step's formula; ok false when it has none (x <= 0 where the formula needs x > 0, no root).
float convert_value(Conversion step, float x, const Constants& c, const Tof_Rule& t, bool& ok) {
  ok = finite(x);
  float v = 0.0f;
  switch (step) {
    case Conversion::Theta2_To_D: ok = ok && x > 0.0f; v = theta2_to_d(x, c); break;
    case Conversion::D_To_2theta: ok = ok && x > 0.0f; v = d_to_theta2(x, c); break;
    case Conversion::TOF_To_D: {
      bool root = true;
      v = tof_to_d(x, t, root);
      ok = ok && root;
      break;
    }
    case Conversion::D_To_TOF: v = d_to_tof(x, c); break;
    case Conversion::D_Q: ok = ok && x > 0.0f; v = d_q(x); break;
    case Conversion::D_S: ok = ok && x > 0.0f; v = d_s(x); break;
    case Conversion::S_To_Q: v = s_to_q(x); break;
    case Conversion::Q_To_S: v = q_to_s(x); break;
  }
  ok = ok && finite(v);
  return ok ? v : 0.0f;
}

bool decreasing(Conversion step) {
  return step == Conversion::Theta2_To_D || step == Conversion::D_To_2theta || step == Conversion::D_Q ||
         step == Conversion::D_S;
}
bool regions_checked(Conversion step) { return step == Conversion::Theta2_To_D || step == Conversion::TOF_To_D; }

// ---- the points ------------------------------------------------------------------------------------------------
// The first n values of in by the step into out (out may be in), each formula in a loop of its own; with reversed
// set, value i goes to place n - 1 - i (out must then be another array).
void convert_x(Conversion step, const float* in, float* out, int n, const Constants& c, bool reversed = false) {
  auto place = [n, reversed](int i) { return reversed ? n - 1 - i : i; };
  switch (step) {
    case Conversion::Theta2_To_D: {
      // From the last point to the first: a point at 2theta <= 0 takes the d of the point after it; the last point
      // takes that of the nearest point before it with 2theta > 0.
      float next = 0.0f;
      for (int i = n - 1; i >= 0; --i) {
        if (in[i] > 0.0f) {
          next = theta2_to_d(in[i], c);
          break;
        }
      }
      for (int i = n - 1; i >= 0; --i) {
        if (in[i] > 0.0f) next = theta2_to_d(in[i], c);
        out[place(i)] = next;
      }
      return;
    }
    case Conversion::TOF_To_D: {
      const Tof_Rule t = tof_rule(c);
      bool ok = true;
      for (int i = 0; i < n; ++i) out[place(i)] = tof_to_d(in[i], t, ok);
      return;
    }
    default:
      break;
  }
  if (reversed) {
    for (int i = 0; i < n; ++i) out[n - 1 - i] = in[i];
    in = out;
  }
  switch (step) {
    case Conversion::D_To_2theta:
      for (int i = 0; i < n; ++i) out[i] = d_to_theta2(in[i], c);
      break;
    case Conversion::D_To_TOF:
      for (int i = 0; i < n; ++i) out[i] = d_to_tof(in[i], c);
      break;
    case Conversion::D_Q:
      for (int i = 0; i < n; ++i) out[i] = d_q(in[i]);
      break;
    case Conversion::D_S:
      for (int i = 0; i < n; ++i) out[i] = d_s(in[i]);
      break;
    case Conversion::S_To_Q:
      for (int i = 0; i < n; ++i) out[i] = s_to_q(in[i]);
      break;
    case Conversion::Q_To_S:
      for (int i = 0; i < n; ++i) out[i] = q_to_s(in[i]);
      break;
    default:
      break;
  }
}
void convert_x(Conversion step, float* x, int n, const Constants& c) { convert_x(step, x, x, n, c); }

// The checks run over every point without stopping early, so that they are done a block of points at a time.
constexpr float Largest = 3.4028235e38f;
bool all_finite(const float* x, int n) {
  unsigned bad = 0;
  for (int i = 0; i < n; ++i) bad |= static_cast<unsigned>(!(std::fabs(x[i]) <= Largest));
  return bad == 0;
}

// Whether the first n values of x all have a value by the step.
bool range_ok(Conversion step, const float* x, int n, const Constants& c) {
  unsigned bad = 0;
  switch (step) {
    case Conversion::Theta2_To_D: {
      // Points at 2theta <= 0 take a neighbour's d: one point above 0 is needed.
      unsigned some = n == 0 ? 1u : 0u;
      for (int i = 0; i < n; ++i) {
        some |= static_cast<unsigned>(x[i] > 0.0f);
        bad |= static_cast<unsigned>(!(std::fabs(x[i]) <= Largest));
      }
      return some != 0 && bad == 0;
    }
    case Conversion::D_To_2theta:
    case Conversion::D_Q:
    case Conversion::D_S:
      for (int i = 0; i < n; ++i) bad |= static_cast<unsigned>(!((x[i] > 0.0f) & (x[i] <= Largest)));
      return bad == 0;
    case Conversion::TOF_To_D: {
      const Tof_Rule t = tof_rule(c);
      if (!t.linear) {
        for (int i = 0; i < n; ++i) bad |= static_cast<unsigned>(!(1.0f + 4.0f * t.r * x[i] >= 0.0f));
      }
      return bad == 0 && all_finite(x, n);
    }
    case Conversion::D_To_TOF:
    case Conversion::S_To_Q:
    case Conversion::Q_To_S:
      return all_finite(x, n);
  }
  return true;
}

// The smallest and largest of the first n values, four lanes at a time (GCC's vector types: the compiler keeps a
// plain loop of comparisons one at a time, since it may not reorder them); values that are not numbers are passed
// over as by the comparisons one at a time. False when some value is not a finite number.
bool min_max(const float* v, int n, float& lo, float& hi) {
  typedef float Lanes __attribute__((vector_size(16)));
  typedef int Masks __attribute__((vector_size(16)));
  const Lanes top = {Largest, Largest, Largest, Largest};
  Lanes a1 = top, a2 = top, b1 = -top, b2 = -top;
  Masks bad = {0, 0, 0, 0};
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Lanes u, w;
    std::memcpy(&u, v + i, sizeof u);
    std::memcpy(&w, v + i + 4, sizeof w);
    a1 = u < a1 ? u : a1;
    a2 = w < a2 ? w : a2;
    b1 = u > b1 ? u : b1;
    b2 = w > b2 ? w : b2;
    bad |= ~((u >= -top) & (u <= top)) | ~((w >= -top) & (w <= top));
  }
  a1 = a2 < a1 ? a2 : a1;
  b1 = b2 > b1 ? b2 : b1;
  lo = Largest;
  hi = -Largest;
  bool finite_all = (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
  for (int k = 0; k < 4; ++k) {
    lo = a1[k] < lo ? a1[k] : lo;
    hi = b1[k] > hi ? b1[k] : hi;
  }
  for (; i < n; ++i) {
    lo = v[i] < lo ? v[i] : lo;
    hi = v[i] > hi ? v[i] : hi;
    finite_all = finite_all && std::fabs(v[i]) <= Largest;
  }
  return finite_all;
}

template <typename T>
void reverse_first(vx::rt::Vec<T>& v, int n) {
  if (v.size() < n) return;
  std::reverse(v.data(), v.data() + n);
}

// The point arrays beside x in reverse order: y, the calculated profile where present, the variances, status and
// background.
void reverse_companions(Diffraction_Pattern& pat) {
  const int n = points_of(pat);
  reverse_first(pat.y, n);
  if (pat.ycalc_allocated || pat.ycalc.size() >= n) reverse_first(pat.ycalc, n);
  reverse_first(pat.sigma, n);
  reverse_first(pat.status, n);
  reverse_first(pat.bgr, n);
}

// The excluded-region boxes of one conversion: shown at once, or kept until the conversion is kept.
using Box_List = std::vector<std::string>;
void tell(const std::string& text, Box_List* boxes) {
  if (boxes) boxes->push_back(text);
}

void remove_region(Profile_Info& info, int k) {
  const int n = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
  for (int j = k; j < n; ++j) {
    info.excl_min(j) = info.excl_min(j + 1);
    info.excl_max(j) = info.excl_max(j + 1);
  }
  if (n >= 1) {
    info.excl_min(n) = 0.0f;
    info.excl_max(n) = 0.0f;
  }
  info.n_excl = n - 1;
}

// One step on the reflection positions and the excluded regions of a profile with the constants c.
void convert_marks(Conversion step, const Constants& c, Profile_Info& info, Box_List* boxes) {
  const Tof_Rule t = tof_rule(c);
  const int nr = std::min(std::max(info.n_refl, 0), info.refl_pos.size());
  for (int i = 1; i <= nr; ++i) {
    bool ok = true;
    float& p = info.refl_pos(info.refl_pos.lbound() + i - 1);
    p = or_zero(convert_value(step, p, c, t, ok));
  }
  info.n_excl = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
  for (int k = info.n_excl; k >= 1; --k) {
    const float lo = info.excl_min(k), hi = info.excl_max(k);
    if (regions_checked(step) && !(lo > 0.0f && hi > 0.0f)) {
      std::string text = "The excluded region No. ";
      text.append(vx::rt::sformat("(i3)", k)).append(" of").append(1, CR).append(trim(info.file_name.view()));
      text.append(" contains an invalid value.").append(1, CR).append("This excluded region will be deleted");
      tell(text, boxes);
      remove_region(info, k);
      continue;
    }
    bool ok = true;
    const float new_lo = or_zero(convert_value(step, lo, c, t, ok));
    const float new_hi = or_zero(convert_value(step, hi, c, t, ok));
    info.excl_min(k) = decreasing(step) ? new_hi : new_lo;
    info.excl_max(k) = decreasing(step) ? new_lo : new_hi;
  }
}

// The x values of a profile after the steps, computed aside (in the order they end in): false, with err and msg,
// when some point has no value on the way.
struct Prepared {
  vx::rt::Vec<float> x;
  float xmin = 0.0f, xmax = 0.0f;  // taken while the values are at hand
};
bool prepare_chain(const std::vector<Conversion>& chain, const Diffraction_Pattern& pat, const Profile_Info& info,
                   Prepared& prepared, bool& err, vx::rt::TextRef msg) {
  vx::rt::Vec<float>& x = prepared.x;
  err = false;
  const int n = points_of(pat);
  const Constants c = constants_of(pat);
  const bool turned = std::count_if(chain.begin(), chain.end(), decreasing) % 2 == 1;
  bool ok = true;
  // Every value is written below: a buffer of the right bounds is taken as it is.
  if (x.size() != pat.x.size() || x.lbound() != pat.x.lbound()) x.allocate_range(pat.x.lbound(), pat.x.ubound());
  const float* from = pat.x.data();
  for (int k = n; k < pat.x.size(); ++k) x.data()[k] = from[k];
  for (size_t s = 0; s < chain.size() && ok; ++s) {
    ok = range_ok(chain[s], from, n, c);
    if (!ok) break;
    // The first step writes the values in their final order; the others go one point at a time.
    convert_x(chain[s], from, x.data(), n, c, s == 0 && turned);
    from = x.data();
  }
  // The values reached must be numbers too (a 2theta near 0 gives a d beyond single precision).
  if (ok) ok = min_max(from, n, prepared.xmin, prepared.xmax);
  if (!ok) {
    err = true;
    msg = std::string(Out_Of_Range).append(trim(info.file_name.view()));
  }
  return ok;
}

// The profile takes the x values computed aside; the other point arrays turn with them when an odd number of the
// steps reverses the order; then the limits, and the marks step by step.
void commit_chain(const std::vector<Conversion>& chain, Diffraction_Pattern& pat, Profile_Info& info,
                  Prepared& prepared, Box_List* boxes) {
  // The arrays change places: the profile's former x values are the buffer of the next conversion.
  std::swap(pat.x, prepared.x);
  if (std::count_if(chain.begin(), chain.end(), decreasing) % 2 == 1) reverse_companions(pat);
  pat.xmin = prepared.xmin;
  pat.xmax = prepared.xmax;
  min_max(pat.y.data(), points_of(pat), pat.ymin, pat.ymax);
  const Constants c = constants_of(pat);
  for (Conversion step : chain) convert_marks(step, c, info, boxes);
}

// One step on one profile as the per-profile operations do it, without a check.
void convert_profile(Conversion step, Diffraction_Pattern& pat, Profile_Info& info, Box_List& boxes) {
  const Constants c = constants_of(pat);
  convert_x(step, pat.x.data(), points_of(pat), c);
  if (decreasing(step)) Reverse_Profile_Points(pat);
  Set_Profile_Limits(pat);
  convert_marks(step, c, info, &boxes);
}

}  // namespace

// ---- per-profile conversions -------------------------------------------------------------------------------------
void Convert_Profile(Conversion step, Diffraction_Pattern& pat, Profile_Info& info, std::vector<std::string>& boxes) {
  convert_profile(step, pat, info, boxes);
}

// Every array that holds a value per point turns with the points, so that each variance, status and background
// value stays with its own point.
void Reverse_Profile_Points(Diffraction_Pattern& pat) {
  reverse_first(pat.x, points_of(pat));
  reverse_companions(pat);
}

void Set_Profile_Limits(Diffraction_Pattern& pat) {
  const int n = points_of(pat);
  min_max(pat.x.data(), n, pat.xmin, pat.xmax);
  min_max(pat.y.data(), n, pat.ymin, pat.ymax);
}

void Check_Conversion_Range(Conversion step, const Diffraction_Pattern& pat, const Profile_Info& info, bool& err,
                            vx::rt::TextRef msg) {
  err = !range_ok(step, pat.x.data(), points_of(pat), constants_of(pat));
  if (err) msg = std::string(Out_Of_Range).append(trim(info.file_name.view()));
}

namespace {
void check_constant(std::string_view first, const Diffraction_Pattern& pat, const Profile_Info& info, bool& err,
                    vx::rt::TextRef msg) {
  // A constant that is not a number is no usable constant either.
  const float c = pat.x_conversion(1);
  err = !(c > 0.0f && finite(c));
  if (err) msg = std::string(first).append(trim(info.file_name.view())).append(1, CR).append("Operation cancelled.");
}
}  // namespace

void Check_Wavelength(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg) {
  check_constant("lambda<=0 - Value incorrect for ", pat, info, err, msg);
}
void Check_Dtt1(const Diffraction_Pattern& pat, const Profile_Info& info, bool& err, vx::rt::TextRef msg) {
  check_constant("vtt1 <= 0 - Value incorrect for ", pat, info, err, msg);
}

// ---- the merge -----------------------------------------------------------------------------------------------------
namespace {

const std::vector<std::string_view>& general_spaces() {
  static const std::vector<std::string_view> g = {"Lambda", "Energy", "Temperature", "Frequency", "Time",
                                                  "Distance", "r.l.u."};
  return g;
}
bool is_general(std::string_view s) {
  const auto& g = general_spaces();
  return std::any_of(g.begin(), g.end(), [&](std::string_view k) { return same(s, k); });
}

enum class Var { Theta2, Tof, Mono, General, Unknown };
Var var_of(std::string_view s) {
  if (same(s, "2theta")) return Var::Theta2;
  if (same(s, "TOF")) return Var::Tof;
  if (same(s, "mono")) return Var::Mono;
  if (is_general(s)) return Var::General;
  return Var::Unknown;
}

void refuse(vx::rt::TextRef msg, std::string_view first, std::string_view second) {
  msg = std::string(first).append(1, CR).append(second);
}

// The wavelength (dtt) procedure of a new profile: the check, and the dialog when the constant is unusable.
// The values typed go into the profile's copy c; false with err and msg when the profile is not to be converted.
bool ask_constant(bool tof, Diffraction_Pattern& c, const Profile_Info& info, const Constant_Dialog& dialog, bool& err,
                  vx::rt::TextRef msg) {
  if (tof) Check_Dtt1(c, info, err, msg);
  else Check_Wavelength(c, info, err, msg);
  if (!err) return true;
  if (!dialog(tof, c, info)) {
    err = true;
    msg = "Load profile cancelled";
    return false;
  }
  if (tof) Check_Dtt1(c, info, err, msg);
  else Check_Wavelength(c, info, err, msg);
  return !err;
}

// The conversion of a new profile into the window's x-space, on copies: kept only when every step has its values.
void convert_new_profile(bool tof, const std::vector<Conversion>& more, Diffraction_Pattern& pat, Profile_Info& info,
                         const Constant_Dialog& dialog, bool& err, vx::rt::TextRef msg) {
  Diffraction_Pattern c;
  P::Copy_Pattern(pat, c);
  if (!ask_constant(tof, c, info, dialog, err, msg)) return;
  std::vector<Conversion> chain{tof ? Conversion::TOF_To_D : Conversion::Theta2_To_D};
  chain.insert(chain.end(), more.begin(), more.end());
  Prepared x;
  if (!prepare_chain(chain, c, info, x, err, msg)) return;
  commit_chain(chain, c, info, x, nullptr);
  pat = std::move(c);
  err = false;
}

}  // namespace

void Merge_Profile_Xspace(Diffraction_Pattern& pat, Profile_Info& info, const Constant_Dialog& dialog, bool& labels_set,
                          bool& err, vx::rt::TextRef msg) {
  err = true;
  labels_set = false;
  const std::string_view sv = pat.scat_var.view();
  const std::string var = trim(sv);
  const Var v = var_of(sv);
  const std::string space = trim(P::Store().xspace.view());
  auto unknown = [&]() { msg = std::string("Unknown scattering variable: ").append(var); };

  // 1. The empty window: the new profile sets the x-space.
  if (space == "----") {
    if (v == Var::Unknown) return unknown();
    if (v == Var::General) {
      const std::string xt = trim(pat.x_label.view()), yt = trim(pat.y_label.view());
      if (xt.empty()) Set_Axis_Label_State(var);
      else if (yt.empty()) Set_Axis_Label_State(var, std::nullopt, pat.x_label.view());
      else Set_Axis_Label_State(var, std::nullopt, pat.x_label.view(), pat.y_label.view());
    } else {
      Set_Axis_Label_State(var);
    }
    labels_set = true;
    err = false;
    msg = "noerror";
    return;
  }

  // 2. A convertible or integrated-intensity window.
  const Var w = var_of(space);
  const bool reciprocal = space == "d-space" || space == "q-space" || space == "s-space";
  if (w == Var::Theta2 || w == Var::Tof || w == Var::Mono || reciprocal) {
    if (v == Var::Unknown) return unknown();
    if (w == Var::Theta2) {
      switch (v) {
        case Var::Theta2: err = false; msg = "noerror"; return;
        case Var::Tof:
          return refuse(msg, "Present space: 2theta, file in TOF,",
                        "It is not possible to merge different scattering variables ");
        case Var::Mono:
          return refuse(msg, "Present Space: 2theta, file type Integrated Intensity,",
                        "conversion of xspace is not permitted");
        default:
          return refuse(msg, "Present Space: 2theta, file type: General Abcisa,",
                        "It is not possible to merge different x-spaces");
      }
    }
    if (w == Var::Tof) {
      switch (v) {
        case Var::Theta2:
          return refuse(msg, "Present space: TOF, file in 2theta,",
                        "It is not possible to merge different scattering variables");
        case Var::Tof: err = false; msg = "noerror"; return;
        case Var::Mono:
          return refuse(msg, "Present space: TOF, file type Integrated Intensity,",
                        "conversion of xspace is not permitted");
        default:
          return refuse(msg, "Present Space: TOF, file type: General Abcisa,",
                        "It is not possible to merge different x-spaces");
      }
    }
    if (w == Var::Mono) {
      switch (v) {
        case Var::Theta2:
          return refuse(msg, "Present space: Integrated Intensity, file in 2theta,",
                        "conversion of xspace is not permitted");
        case Var::Tof:
          return refuse(msg, "Present space: Integrated Intensity, file in TOF,",
                        "conversion of xspace is not permitted");
        case Var::Mono:
          return refuse(msg, "Present space: Integrated Intensity, file type Integrated Intensity,",
                        "only one profile of type Integrated Intensity can be plotted at same time");
        default:
          return refuse(msg, "Present Space: Integrated Intensity, file type: General Abcisa,",
                        "It is not possible to merge different x-spaces");
      }
    }
    // d, Q and s windows: 2theta and TOF profiles are converted.
    std::vector<Conversion> more;
    if (space == "q-space") more.push_back(Conversion::D_Q);
    if (space == "s-space") more.push_back(Conversion::D_S);
    if (v == Var::Theta2 || v == Var::Tof) return convert_new_profile(v == Var::Tof, more, pat, info, dialog, err, msg);
    if (v == Var::Mono) {
      if (space == "d-space")
        return refuse(msg, "Present space: d-spacing, file type Integrated Intensity,",
                      "only a single Integrated Intensity type is allowed at the same time");
      if (space == "q-space")
        return refuse(msg, "Present Space: q-space, file type Integrated Intensity ,",
                      "only one profile of type Integrated Intensity is allowed at same time");
      return refuse(msg, "Present Space: s-space, file type Integrated Intensity,",
                    "only one Integrated Intensity pattern is allowed at the same time");
    }
    if (space == "d-space")
      return refuse(msg, "Present Space: d-spacing, file type: General Abcisa,",
                    "It is not possible to merge different x-spaces");
    return refuse(msg, "Present Space: " + space + ", file type: General Abcisa,",
                  "It is not possible to merge different x-spaces");
  }

  // 3. A general-abscissa window.
  if (w == Var::General) {
    if (same(sv, space)) {
      err = false;
      msg = "noerror";
      return;
    }
    if (v == Var::Unknown) return unknown();
    std::string first;
    switch (v) {
      case Var::Theta2: first = "Present space: " + space + ", file in 2Theta,"; break;
      case Var::Tof: first = "Present space: " + space + ", file in TOF,"; break;
      case Var::Mono: first = "Present Space: " + space + ", file type Integrated Intensity "; break;
      default: first = "Present Space: " + space + ", file type General Abcisa "; break;
    }
    return refuse(msg, first, "It is not possible to merge different x-spaces");
  }

  // 4. Any other window.
  msg = "Plotvane in unknown X-space ";
}

// ---- axis labels and the x-space menu ------------------------------------------------------------------------------
namespace {
Menu_Command_State& menu_entry(int command) {
  for (int k = 1; k <= 7; ++k) {
    if (Xspace_Menu()(k).command == command) return Xspace_Menu()(k);
  }
  return Xspace_Menu()(1);
}
void set_menu(int command, std::optional<bool> checked, std::optional<bool> enabled) {
  Menu_Command_State& e = menu_entry(command);
  if (checked) e.checked = *checked;
  if (enabled) e.enabled = *enabled;
}
}  // namespace

void Set_Axis_Label_State(std::string_view space, std::optional<std::string_view> source,
                          std::optional<std::string_view> xtext, std::optional<std::string_view> ytext) {
  namespace W = vanex_shared_state;
  P::Set_Xspace(space);
  set_menu(Cmd_2theta, false, std::nullopt);
  set_menu(Cmd_TOF, false, std::nullopt);
  for (int c : {Cmd_D_Space, Cmd_Q_Space, Cmd_S_Space}) set_menu(c, false, false);
  set_menu(Cmd_Change_Wavelength, std::nullopt, false);
  set_menu(Cmd_Change_Dtt, std::nullopt, false);

  struct Row {
    std::string_view space, xtitle, ytitle;
    bool ytext_used;
  };
  // The micro and ring-A signs in UTF-8, the kit's encoding.
  static const Row rows[] = {
      {"2theta", "2theta (deg)", "Intensity (arb. units)", false},
      {"TOF", "TOF (\xC2\xB5sec)", "Intensity (arb. units)", false},
      {"mono", "sin(theta)/lambda", "Fcalc. - Fobs.", false},
      {"d-space", "d-spacing (\xC3\x85)", "Intensity (arb. units)", false},
      {"q-space", "Q (\xC3\x85-1)", "Intensity (arb. units)", false},
      {"s-space", "s (\xC3\x85-1)", "Intensity (arb. units)", false},
      {"Lambda", "Lambda", "F(Lambda)", true},
      {"Energy", "Energy", "F(Energy).", true},
      {"Frequency", "Frequency", "F(Frequency)", true},
      {"Temperature", "Temperature", "F(Temperature)", true},
      {"Time", "Time", "F(time)", true},
      {"r.l.u.", "r.l.u.", "Intensity (arb. units)", true},
      {"Distance", "Distance(R) (Angstroms)", "G(R)", false},
  };
  const Row* row = nullptr;
  for (const Row& r : rows) {
    if (same(space, r.space)) row = &r;
  }
  if (row) {
    const std::string_view y_title = row->space == "Distance" ? std::string_view(source ? "G(R) x 1000" : "G(R)")
                                     : (row->ytext_used && ytext) ? std::string_view(*ytext)
                                                                  : std::string_view(row->ytitle);
    W::Set_Axis_Titles(xtext ? std::string_view(*xtext) : std::string_view(row->xtitle), y_title);
    const bool reciprocal_menu = row->space == "2theta" || row->space == "TOF" || row->space == "d-space" ||
                                 row->space == "q-space" || row->space == "s-space";
    if (reciprocal_menu) {
      for (int c : {Cmd_D_Space, Cmd_Q_Space, Cmd_S_Space}) set_menu(c, std::nullopt, true);
    }
    if (row->space == "2theta") {
      set_menu(Cmd_2theta, true, std::nullopt);
      set_menu(Cmd_Change_Wavelength, std::nullopt, true);
    }
    if (row->space == "TOF") {
      set_menu(Cmd_TOF, true, std::nullopt);
      set_menu(Cmd_Change_Dtt, std::nullopt, true);
    }
    if (row->space == "d-space") set_menu(Cmd_D_Space, true, std::nullopt);
    if (row->space == "q-space") set_menu(Cmd_Q_Space, true, std::nullopt);
    if (row->space == "s-space") set_menu(Cmd_S_Space, true, std::nullopt);
  }
}

bool Plan_Xspace_Conversion(std::string_view target_text, Xspace_Plan& plan, bool& err, vx::rt::TextRef msg) {
  err = true;
  const std::string target = trim(target_text);
  const std::string space = trim(P::Store().xspace.view());
  if (target == space) {
    msg = "Same xspace...";
    return false;
  }
  if ((target == "2theta" || target == "TOF") && vanex_shared_state::State().Different_Scat_Var) {
    msg = std::string("Profiles with diferent scat_var were loaded.")
              .append(1, CR)
              .append("Unable to converter xspace to scar_var of origin.");
    return false;
  }
  const bool known_target = target == "2theta" || target == "TOF" || target == "d-space" || target == "q-space" ||
                            target == "s-space";
  if (!known_target) {
    msg = "Unknown Xspace target";
    return false;
  }
  using C = Conversion;
  Constants_Asked& ask = plan.ask;
  std::vector<C>& chain = plan.chain;
  ask = Constants_Asked::None;
  chain.clear();
  if (space == "mono") {
    msg = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
    return false;
  }
  if (space == "2theta") {
    if (target == "TOF") {
      msg = "Fault in Plotvane: Impossible to convert 2theta -> TOF";
      return false;
    }
    ask = Constants_Asked::Wavelengths;
    chain = {C::Theta2_To_D};
  } else if (space == "TOF") {
    if (target == "2theta") {
      msg = "Fault in Plotvane: Impossible to convert TOF -> 2theta";
      return false;
    }
    ask = Constants_Asked::Dtt;
    chain = {C::TOF_To_D};
  } else if (space == "d-space") {
    // to 2theta and TOF below
  } else if (space == "q-space") {
    chain = {C::D_Q};
  } else if (space == "s-space") {
    chain = {C::D_S};
  } else {
    msg = std::string(target == "q-space" ? "Plotvane in unknown xspace  : " : "Plotvane in unknown xspace : ")
              .append(space);
    return false;
  }
  // From d: the last step to the target. Q and s go to each other directly.
  if (space == "q-space" && target == "s-space") chain = {C::Q_To_S};
  else if (space == "s-space" && target == "q-space") chain = {C::S_To_Q};
  else if (target == "2theta") chain.push_back(C::D_To_2theta);
  else if (target == "TOF") chain.push_back(C::D_To_TOF);
  else if (target == "q-space") chain.push_back(C::D_Q);
  else if (target == "s-space") chain.push_back(C::D_S);

  return true;
}

bool Convert_All_Profiles(std::span<Diffraction_Pattern> patterns, std::span<Profile_Info> infos,
                          const std::vector<Conversion>& chain, std::vector<std::string>& boxes, bool& err,
                          vx::rt::TextRef msg) {
  err = true;
  const size_t n = std::min(patterns.size(), infos.size());
  // Every profile is checked before any changes: a point without a value refuses the whole conversion. The new x
  // values wait in buffers kept from conversion to conversion (one per profile converted, never more than the
  // store holds), so that a conversion takes no fresh memory.
  static std::vector<Prepared>& xs = *new std::vector<Prepared>;
  if (xs.size() < n) xs.resize(n);
  for (size_t k = 0; k < n; ++k) {
    if (!prepare_chain(chain, patterns[k], infos[k], xs[k], err, msg)) return false;
  }
  for (size_t k = 0; k < n; ++k) commit_chain(chain, patterns[k], infos[k], xs[k], &boxes);
  err = false;
  return true;
}

// ---- the constants of every profile -----------------------------------------------------------------------------
namespace {
bool unusable(const Diffraction_Pattern& p) {
  const float c = p.x_conversion(1);
  return !(c > 0.0f && finite(c));
}
}  // namespace

bool Some_Constant_Unusable(std::span<const Diffraction_Pattern> patterns) {
  return std::any_of(patterns.begin(), patterns.end(), unusable);
}

void Check_Typed_Constants(std::span<const Diffraction_Pattern> patterns, std::span<const Profile_Info> infos,
                           bool tof, const std::vector<bool>& invalid, bool& err, vx::rt::TextRef msg) {
  err = false;
  std::string text = tof ? "Invalid values of ddt1/dtt2 found for:" : "Invalid value of wavelength found in:";
  text.append(1, CR);
  const size_t n = std::min(patterns.size(), infos.size());
  for (size_t k = 0; k < n; ++k) {
    if (unusable(patterns[k]) || (k + 1 < invalid.size() && invalid[k + 1])) {
      err = true;
      text.append(trim(infos[k].file_name.view())).append(1, CR);
    }
  }
  msg = text;
}

vx::rt::FVec<Menu_Command_State, 7>& Xspace_Menu() {
  static vx::rt::FVec<Menu_Command_State, 7> value{
      Menu_Command_State{Cmd_2theta, false, true},     Menu_Command_State{Cmd_TOF, false, true},
      Menu_Command_State{Cmd_D_Space, false, false},   Menu_Command_State{Cmd_Q_Space, false, false},
      Menu_Command_State{Cmd_S_Space, false, false},   Menu_Command_State{Cmd_Change_Wavelength, false, false},
      Menu_Command_State{Cmd_Change_Dtt, false, false}};
  return value;
}

}  // namespace vanex_xspace
