#include "core/vanex_profile_store.hpp"

#include <algorithm>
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

}  // namespace

Diffraction_Pattern& Pattern(int i) {
  VX_CHECK_INDEX("profile store", i, 1, Max_Profiles);
  return tables().patterns[static_cast<size_t>(i - 1)];
}
Profile_Info& Info(int i) {
  VX_CHECK_INDEX("profile store", i, 1, Max_Profiles);
  return tables().infos[static_cast<size_t>(i - 1)];
}

std::span<Diffraction_Pattern> Loaded_Patterns() {
  const size_t n = static_cast<size_t>(std::clamp(Store().nperfiles, 0, Max_Profiles));
  return std::span<Diffraction_Pattern>(tables().patterns.data(), n);
}
std::span<Profile_Info> Loaded_Infos() {
  const size_t n = static_cast<size_t>(std::clamp(Store().nperfiles, 0, Max_Profiles));
  return std::span<Profile_Info>(tables().infos.data(), n);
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
    Clear_Pattern(Pattern(i));
    Clear_Profile_Info(Info(i));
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
    patterns[static_cast<size_t>(j - 1)] = std::move(Pattern(order[static_cast<size_t>(j - 1)]));
    infos[static_cast<size_t>(j - 1)] = std::move(Info(order[static_cast<size_t>(j - 1)]));
  }
  for (int j = 1; j <= n; ++j) {
    Pattern(j) = std::move(patterns[static_cast<size_t>(j - 1)]);
    Info(j) = std::move(infos[static_cast<size_t>(j - 1)]);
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
