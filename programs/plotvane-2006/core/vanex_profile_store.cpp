#include "core/vanex_profile_store.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "core/vanex_shared_state.hpp"

struct vanex_profile_store::Store_Access {
  static constexpr Profile_Store& Values = Store_Record::Values;
};

namespace vanex_profile_store {
namespace {

Profile_Store& V = Store_Access::Values;

// The two tables live until the program ends; they are never destroyed.
struct Tables {
  std::vector<Diffraction_Pattern> patterns = std::vector<Diffraction_Pattern>(Max_Profiles);
  std::vector<Profile_Info> infos = std::vector<Profile_Info>(Max_Profiles);
};
Tables& tables() {
  static Tables& t = *new Tables;
  return t;
}

// The writable entries, for this module's operations (and, through Table_Entries, the tests' key).
Diffraction_Pattern& pattern(int i) {
  VX_CHECK_INDEX("profile store", i, 1, Max_Profiles);
  return tables().patterns[static_cast<size_t>(i - 1)];
}
Profile_Info& info(int i) {
  VX_CHECK_INDEX("profile store", i, 1, Max_Profiles);
  return tables().infos[static_cast<size_t>(i - 1)];
}
size_t loaded_count() { return static_cast<size_t>(std::clamp(Store().nperfiles, 0, Max_Profiles)); }
std::span<Diffraction_Pattern> loaded_patterns() { return {tables().patterns.data(), loaded_count()}; }
std::span<Profile_Info> loaded_infos() { return {tables().infos.data(), loaded_count()}; }

}  // namespace

const Diffraction_Pattern& Pattern(int i) { return pattern(i); }
const Profile_Info& Info(int i) { return info(i); }
std::span<const Diffraction_Pattern> Loaded_Patterns() { return loaded_patterns(); }
std::span<const Profile_Info> Loaded_Infos() { return loaded_infos(); }

Diffraction_Pattern& Table_Entries::pattern(int i) { return vanex_profile_store::pattern(i); }
Profile_Info& Table_Entries::info(int i) { return vanex_profile_store::info(i); }
std::span<Diffraction_Pattern> Table_Entries::loaded_patterns() { return vanex_profile_store::loaded_patterns(); }
std::span<Profile_Info> Table_Entries::loaded_infos() { return vanex_profile_store::loaded_infos(); }

void Store_Profile(int slot, Diffraction_Pattern&& p, Profile_Info&& i) {
  pattern(slot) = std::move(p);
  info(slot) = std::move(i);
}
void Replace_Points(int slot, Diffraction_Pattern&& p) { pattern(slot) = std::move(p); }
void Replace_Info(int slot, Profile_Info&& i) { info(slot) = std::move(i); }
void Copy_Profile(int from, int to) {
  Copy_Pattern(pattern(from), pattern(to));
  Copy_Profile_Info(info(from), info(to));
}
void Clear_Profile(int slot) {
  Clear_Pattern(pattern(slot));
  Clear_Profile_Info(info(slot));
}
void Exchange_Profiles(int a, int b) {
  Swap_Patterns(pattern(a), pattern(b));
  Swap_Profile_Info(info(a), info(b));
}
bool Convert_Profiles(const std::function<bool(std::span<Diffraction_Pattern>, std::span<Profile_Info>)>& convert) {
  return convert(loaded_patterns(), loaded_infos());
}
void Convert_Profile(int slot, const std::function<void(Diffraction_Pattern&, Profile_Info&)>& convert) {
  convert(pattern(slot), info(slot));
}
void Correct_Points(const std::function<void(std::span<Diffraction_Pattern>)>& correct) { correct(loaded_patterns()); }

void Shift_Profile(int slot, float dx, float dy) {
  auto& pat = pattern(slot);
  auto& inf = info(slot);
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  for (int j = 1; j <= n; ++j) {
    pat.x(j) += dx;
    pat.y(j) += dy;
  }
  pat.xmin += dx;
  pat.xmax += dx;
  pat.ymin += dy;
  pat.ymax += dy;
  for (int k = 1; k <= std::clamp(inf.n_excl, 0, Max_Excluded_Regions); ++k) {
    inf.excl_min(k) += dx;
    inf.excl_max(k) += dx;
  }
}

void Scale_Points(int slot, bool x_axis, float f) {
  auto& pat = pattern(slot);
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  if (x_axis) {
    auto& inf = info(slot);
    for (int j = 1; j <= n; ++j) pat.x(j) *= f;
    pat.xmin *= f;
    pat.xmax *= f;
    for (int k = 1; k <= std::clamp(inf.n_excl, 0, Max_Excluded_Regions); ++k) {
      inf.excl_min(k) *= f;
      inf.excl_max(k) *= f;
    }
  } else {
    for (int j = 1; j <= n; ++j) pat.y(j) *= f;
    pat.ymin *= f;
    pat.ymax *= f;
  }
  // A negative factor turns the order of the limits round.
  if (pat.xmin > pat.xmax) std::swap(pat.xmin, pat.xmax);
  if (pat.ymin > pat.ymax) std::swap(pat.ymin, pat.ymax);
}

namespace {
// The intensities scaled by f and their new span found in the same pass; a NaN point never becomes a limit. Eight
// running limits side by side, each kept by a plain comparison, so that the compiler keeps them in vector registers
// (a call of fmin per point costs several times the scaling itself on a large set), and one pass over the points in
// place of a scaling pass and a search pass.
void scale_intensities(Diffraction_Pattern& p, float f) {
  constexpr int Lanes = 8;
  float lo[Lanes], hi[Lanes];
  for (int k = 0; k < Lanes; ++k) lo[k] = FLT_MAX, hi[k] = -FLT_MAX;
  const int n = p.y.size();
  float* __restrict y = p.y.data();
  int j = 0;
  for (; j + Lanes <= n; j += Lanes) {
    for (int k = 0; k < Lanes; ++k) {
      const float v = y[j + k] * f;
      y[j + k] = v;
      lo[k] = v < lo[k] ? v : lo[k];
      hi[k] = v > hi[k] ? v : hi[k];
    }
  }
  for (; j < n; ++j) {
    const float v = y[j] * f;
    y[j] = v;
    lo[0] = v < lo[0] ? v : lo[0];
    hi[0] = v > hi[0] ? v : hi[0];
  }
  for (int k = 1; k < Lanes; ++k) {
    lo[0] = lo[k] < lo[0] ? lo[k] : lo[0];
    hi[0] = hi[k] > hi[0] ? hi[k] : hi[0];
  }
  p.ymin = lo[0];
  p.ymax = hi[0];
}

}  // namespace

void Scale_Intensities(int slot, float f) {
  Diffraction_Pattern& p = pattern(slot);
  scale_intensities(p, f);
  // sigma holds variances: they follow with the square of the factor.
  const float f2 = f * f;
  const int nv = p.sigma.size();
  float* __restrict v = p.sigma.data();
  for (int j = 0; j < nv; ++j) v[j] *= f2;
}

namespace {
// The images of a lower and an upper limit under x' = s x + c, still lower and upper when s is negative (a new value
// on the other side of the reference), so that no view or region is ever made from a reversed pair.
void map_limits(float& lo, float& hi, float s, float c) {
  const float a = s * lo + c, b = s * hi + c;
  lo = s < 0.0f ? b : a;
  hi = s < 0.0f ? a : b;
}

}  // namespace

void Map_Profile_X(int i, float s, float c, bool with_regions) {
  Diffraction_Pattern& p = pattern(i);
  float* x = p.x.data();
  for (int j = 0; j < p.x.size(); ++j) x[j] = s * x[j] + c;
  map_limits(p.xmin, p.xmax, s, c);
  if (!with_regions) return;
  Profile_Info& inf = info(i);
  for (int k = 1; k <= inf.n_excl; ++k) map_limits(inf.excl_min(k), inf.excl_max(k), s, c);
}
void Map_Profile_Y(int i, float s, float c) {
  Diffraction_Pattern& p = pattern(i);
  float* y = p.y.data();
  for (int j = 0; j < p.y.size(); ++j) y[j] = s * y[j] + c;
  map_limits(p.ymin, p.ymax, s, c);
}

void Fit_Limits_To_Points(int slot) {
  Diffraction_Pattern& p = pattern(slot);
  float xlo = FLT_MAX, xhi = -FLT_MAX, ylo = FLT_MAX, yhi = -FLT_MAX;
  const int n = std::min(p.x.size(), p.y.size());
  for (int j = 1; j <= n; ++j) {
    xlo = std::fmin(xlo, p.x(j));
    xhi = std::fmax(xhi, p.x(j));
    ylo = std::fmin(ylo, p.y(j));
    yhi = std::fmax(yhi, p.y(j));
  }
  p.xmin = xlo;
  p.xmax = xhi;
  p.ymin = ylo;
  p.ymax = yhi;
}


bool Add_Excluded_Region(int slot, float lower, float upper) {
  Profile_Info& inf = info(slot);
  if (inf.n_excl >= Max_Excluded_Regions) return false;
  ++inf.n_excl;
  inf.excl_min(inf.n_excl) = lower;
  inf.excl_max(inf.n_excl) = upper;
  return true;
}
void Delete_Excluded_Region(int slot, int c) {
  Profile_Info& inf = info(slot);
  for (int k = c; k < inf.n_excl; ++k) {
    inf.excl_min(k) = inf.excl_min(k + 1);
    inf.excl_max(k) = inf.excl_max(k + 1);
  }
  --inf.n_excl;
}
void Clear_Excluded_Regions(int slot) {
  Profile_Info& inf = info(slot);
  inf.n_excl = 0;
  for (int k = 1; k <= Max_Excluded_Regions; ++k) inf.excl_min(k) = inf.excl_max(k) = 0.0f;
}
void Purge_Profile(int slot, std::string_view use) { ORVL_Diffraction_Patterns::Purge_Pattern(pattern(slot), use); }
void Set_X_Conversion(int slot, const vx::rt::FVec<float, 4>& conversion) { pattern(slot).x_conversion = conversion; }
void Set_Calculated_Profile(int slot, vx::rt::Vec<float>&& ycalc) {
  Diffraction_Pattern& pat = pattern(slot);
  pat.ycalc = std::move(ycalc);
  pat.ycalc_allocated = true;
}

void Clear_Profile_Info(Profile_Info& info) {
  info.file_name = "";
  info.folder = "";
  info.kind = "";
  info.format_word = "";
  info.n_phases = 0;
  info.n_refl = 0;
  info.n_excl = 0;
  info.excl_min = {};
  info.excl_max = {};
  info.phase_nvk.deallocate();
  info.prop_vectors.deallocate();
  info.refl_code.deallocate();
  info.refl_vk_index.deallocate();
  info.refl_phase.deallocate();
  info.refl_pos.deallocate();
  info.refl_label.deallocate();
}

void Clear_All_Profiles() {
  for (int i = 1; i <= Store().nperfiles; ++i) {
    Clear_Profile(i);
  }
  V.nperfiles = 0;
  V.ProfilePRFactive = 0;
  V.ProfilePRFpresent = false;
}

void Clear_Pattern(Diffraction_Pattern& pat) {
  pat.title = "";
  pat.scat_var = "";
  pat.npts = 0;
  pat.xmin = pat.xmax = pat.ymin = pat.ymax = 0.0f;
  pat.x_allocated = pat.y_allocated = pat.ycalc_allocated = pat.bgr_allocated = pat.status_allocated = false;
  // The variances go with the other released arrays; their flag would otherwise claim an array that is gone.
  pat.sigma_allocated = false;
  pat.x_conversion = {};
  pat.x.deallocate();
  pat.y.deallocate();
  pat.sigma.deallocate();
  pat.ycalc.deallocate();
  pat.bgr.deallocate();
}

void Copy_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& destination) {
  if (&source == &destination) return;
  // Every field and every array by value: the arrays own their storage, so nothing is shared afterwards, and an
  // array the source lacks is absent in the destination.
  destination = source;
}

void Copy_Profile_Info(const Profile_Info& source, Profile_Info& destination) {
  if (&source == &destination) return;
  destination = source;
}

// A full exchange moves the records, arrays included, with the same result as the copies through a temporary.
void Swap_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b) { std::swap(a, b); }
void Swap_Profile_Info(Profile_Info& a, Profile_Info& b) { std::swap(a, b); }

void Sort_Profiles_By_Key(int mode, vx::rt::Vec<float>& keys) {
  const int n = std::min(Store().nperfiles, keys.ubound());
  if (n < 1 || (mode != 1 && mode != 2)) return;
  // The passes run on the profiles' numbers, with the exchanges exactly as they would fall on the records; then each
  // record moves once to its place. Moving the records at every exchange would copy 2000 profiles some two million
  // times.
  std::vector<int> order(static_cast<size_t>(n));
  std::vector<float> key(static_cast<size_t>(n));
  for (int j = 1; j <= n; ++j) {
    order[static_cast<size_t>(j - 1)] = j;
    key[static_cast<size_t>(j - 1)] = keys(j);
  }
  for (int pass = 1; pass <= n; ++pass) {
    for (size_t j = 0; j + 1 < static_cast<size_t>(n); ++j) {
      const bool exchange = mode == 1 ? key[j] > key[j + 1] : key[j + 1] > key[j];
      if (!exchange) continue;
      std::swap(key[j], key[j + 1]);
      std::swap(order[j], order[j + 1]);
    }
  }
  std::vector<Diffraction_Pattern> patterns(static_cast<size_t>(n));
  std::vector<Profile_Info> infos(static_cast<size_t>(n));
  for (int j = 1; j <= n; ++j) {
    patterns[static_cast<size_t>(j - 1)] = std::move(pattern(order[static_cast<size_t>(j - 1)]));
    infos[static_cast<size_t>(j - 1)] = std::move(info(order[static_cast<size_t>(j - 1)]));
  }
  for (int j = 1; j <= n; ++j) {
    pattern(j) = std::move(patterns[static_cast<size_t>(j - 1)]);
    info(j) = std::move(infos[static_cast<size_t>(j - 1)]);
    keys(j) = key[static_cast<size_t>(j - 1)];
  }
}

namespace {
void trim_to(vx::rt::Vec<float>& v, int n) {
  if (!v.allocated()) return;
  const int keep = std::clamp(n, 0, v.size());
  vx::rt::Vec<float> kept(keep);
  for (int i = 1; i <= keep; ++i) kept(i) = v(v.lbound() + i - 1);
  v = std::move(kept);
}
}  // namespace

void Trim_Pattern_Arrays(Diffraction_Pattern& pat) {
  const int n = std::max(pat.npts, 0);
  trim_to(pat.x, n);
  trim_to(pat.y, n);
  trim_to(pat.ycalc, n);
}

bool Add_Profile_Slot() {
  if (Store().nperfiles >= Max_Profiles) return false;
  ++V.nperfiles;
  return true;
}

void Drop_Profile_Slot() { V.nperfiles = std::max(V.nperfiles - 1, 0); }

void Recompute_PRF_State() {
  V.ProfilePRFactive = 0;
  V.ProfilePRFpresent = false;
  for (int i = 1; i <= Store().nperfiles; ++i) {
    const std::string_view kind = Info(i).kind.view().substr(0, 10);
    if (vx::rt::same(kind, "PRF") || vx::rt::same(kind, "MONO")) {
      V.ProfilePRFactive = i;
      V.ProfilePRFpresent = true;
      break;
    }
  }
  bool different = false;
  for (int i = 2; i <= Store().nperfiles; ++i) {
    if (!vx::rt::same(Pattern(i).scat_var.view(), Pattern(1).scat_var.view())) {
      different = true;
      break;
    }
  }
  vanex_shared_state::Set_Mixed_Scattering_Variable(different);
}

const Diffraction_Pattern& Loaded_Profiles::pattern(int i) const {
  VX_CHECK_INDEX("loaded profiles", i, 1, count());
  return patterns[static_cast<size_t>(i - 1)];
}
const Profile_Info& Loaded_Profiles::info(int i) const {
  VX_CHECK_INDEX("loaded profiles", i, 1, static_cast<int>(infos.size()));
  return infos[static_cast<size_t>(i - 1)];
}

Loaded_Profiles Loaded() {
  Loaded_Profiles view;
  view.patterns = Loaded_Patterns();
  view.infos = Loaded_Infos();
  view.prf_active = Store().ProfilePRFactive;
  view.prf_present = Store().ProfilePRFpresent;
  view.xspace = Store().xspace.view();
  return view;
}

void Set_Profile_Count(int n) { V.nperfiles = n; }
void Set_PRF_Active(int slot) { V.ProfilePRFactive = slot; }
void Set_PRF_Present(bool present) { V.ProfilePRFpresent = present; }
void Set_Xspace(std::string_view space) { V.xspace = space; }
void Reset_Store() {
  V.nperfiles = 0;
  V.ProfilePRFactive = 0;
  V.ProfilePRFpresent = false;
  V.xspace = "----";
}

}  // namespace vanex_profile_store
