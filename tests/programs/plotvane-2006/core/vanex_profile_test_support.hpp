// Helpers of the plotting program's core tests, without the kit: an empty store, profiles made of given points, a fingerprint of a profile for "nothing changed".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "core/vanex_xspace_conversions.hpp"

namespace vanex_test {

namespace P = vanex_profile_store;
namespace X = vanex_xspace;
namespace W = vanex_shared_state;

// An empty store and x-space as at start, the window's titles blank.
inline void fresh_store() {
  P::Clear_All_Profiles();
  Vanex_Test_Access::store().xspace = "----";
  Vanex_Test_Access::shared().Different_Scat_Var = false;
  Vanex_Test_Access::shared().Main_Menu_Open = false;
  Vanex_Test_Access::shared().X_Axis_Title = "";
  Vanex_Test_Access::shared().Y_Axis_Title = "";
}

// A profile of the given points: y 10, 20, ...; variances 1.5 y; background 1, 2, ...; no calculated profile.
inline void fill_profile(P::Diffraction_Pattern& pat, P::Profile_Info& info, std::string_view scat_var,
                         const std::vector<float>& x, float c1 = 0.0f, float c2 = 0.0f,
                         std::string_view name = "profile.dat") {
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  const int n = static_cast<int>(x.size());
  pat.scat_var = scat_var;
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  pat.sigma.allocate(n);
  pat.bgr.allocate(n);
  pat.status.allocate(n);
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x[static_cast<size_t>(i - 1)];
    pat.y(i) = 10.0f * static_cast<float>(i);
    pat.sigma(i) = 15.0f * static_cast<float>(i);
    pat.bgr(i) = static_cast<float>(i);
    pat.status(i) = i;
  }
  pat.x_allocated = pat.y_allocated = pat.sigma_allocated = pat.bgr_allocated = pat.status_allocated = true;
  pat.x_conversion(1) = c1;
  pat.x_conversion(2) = c2;
  X::Set_Profile_Limits(pat);
  info.file_name = name;
  info.kind = "DATA";
}

// Appends a profile to the store.
inline int add_profile(std::string_view scat_var, const std::vector<float>& x, float c1 = 0.0f, float c2 = 0.0f,
                       std::string_view name = "profile.dat") {
  ++Vanex_Test_Access::store().nperfiles;
  const int k = P::Store().nperfiles;
  fill_profile(Vanex_Test_Access::pattern(k), Vanex_Test_Access::info(k), scat_var, x, c1, c2, name);
  return P::Store().nperfiles;
}

// Every byte of the two patterns' x, y and constants, and the info's marks, for "nothing changed".
inline std::string fingerprint(int i) {
  const P::Diffraction_Pattern& p = P::Pattern(i);
  const P::Profile_Info& f = P::Info(i);
  std::string s;
  auto bytes = [&s](const void* d, size_t n) { s.append(static_cast<const char*>(d), n); };
  bytes(p.x.data(), sizeof(float) * static_cast<size_t>(p.x.size()));
  bytes(p.y.data(), sizeof(float) * static_cast<size_t>(p.y.size()));
  bytes(p.sigma.data(), sizeof(float) * static_cast<size_t>(p.sigma.size()));
  bytes(p.bgr.data(), sizeof(float) * static_cast<size_t>(p.bgr.size()));
  bytes(&p.x_conversion, sizeof p.x_conversion);
  for (const float* v : {&p.xmin, &p.xmax, &p.ymin, &p.ymax}) bytes(v, sizeof(float));
  bytes(f.refl_pos.data(), sizeof(float) * static_cast<size_t>(f.refl_pos.size()));
  bytes(&f.n_excl, sizeof f.n_excl);
  bytes(&f.excl_min, sizeof f.excl_min);
  bytes(&f.excl_max, sizeof f.excl_max);
  s.append(p.scat_var.view());
  return s;
}

}  // namespace vanex_test
