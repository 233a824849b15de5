// The pattern record's storage and the in-memory line source.
#include "patterns/ORVL_Diffraction_Patterns.hpp"

#include <string>

#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

void Allocate_Pattern(Diffraction_Pattern& pat, std::optional<int> n) {
  if (n) pat.npts = *n;
  if (pat.npts < 1) {
    detail::Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  const int m = pat.npts;
  pat.x.allocate(m, 0.0f);
  pat.y.allocate(m, 0.0f);
  pat.sigma.allocate(m, 0.0f);
  pat.status.allocate(m, 1);
  pat.ycalc.allocate(m, 0.0f);
  pat.bgr.allocate(m, 0.0f);
  pat.contributions.allocate(m, 0);
  pat.x_allocated = true;
  pat.y_allocated = true;
  pat.sigma_allocated = true;
  pat.status_allocated = true;
  pat.ycalc_allocated = true;
  pat.bgr_allocated = true;
}

void Purge_Pattern(Diffraction_Pattern& pat, std::string_view use) {
  const std::string word = ORVL_Text_Tools::Upper_Case_Copy(use);
  auto release_ycalc = [&] { pat.ycalc.deallocate(); pat.ycalc_allocated = false; };
  auto release_bgr = [&] { pat.bgr.deallocate(); pat.bgr_allocated = false; };
  auto release_sigma = [&] { pat.sigma.deallocate(); pat.sigma_allocated = false; };
  auto release_status = [&] { pat.status.deallocate(); pat.status_allocated = false; };
  if (vx::rt::same(word, "DATA")) {
    release_ycalc();
    release_bgr();
    release_sigma();
    release_status();
  } else if (vx::rt::same(word, "DATAS")) {
    release_ycalc();
    release_bgr();
    release_status();
  } else if (vx::rt::same(word, "RIETV")) {
    release_status();
  } else if (vx::rt::same(word, "GRAPH")) {
    release_ycalc();
    release_bgr();
  }
}

namespace detail {

bool Line_Source::Load_Unit(int unit) {
  text_.clear();
  std::string record;
  bool ok = true;
  for (;;) {
    const vx::rt::IoStatus st = vx::rt::read_line(unit, record);
    if (st.code == -1) break;
    if (st.code != 0) {
      ok = false;
      break;
    }
    text_.append(record);
    text_.push_back('\n');
  }
  Split();
  return ok;
}

}  // namespace detail

}  // namespace ORVL_Diffraction_Patterns
