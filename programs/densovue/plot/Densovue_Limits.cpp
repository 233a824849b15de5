// A field that does not read as a number brings the dialog back with what was read so far, so that the map is
// resampled only over six numbers the user has seen.
#include "Densovue_Limits.hpp"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <limits>
#include <string>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Iso.hpp"
#include "core/Densovue_Map_File.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Limits {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace G = Densovue_Grid;
namespace IS = Densovue_Iso;

namespace {

// Row a of map_limits is one axis, with the minimum in column 0 and the maximum in column 1.
// set_map_limits calls this before the first showing and again after a failed read.
void put_limits(Densovue_Window::Session& session) {
  const auto& lim = session.map.map_limits;
  for (std::size_t a = 0; a < 3; ++a) {
    K::WDialogPutReal(Min_Fields[a], lim[a][0], "(f8.3)");
    K::WDialogPutReal(Max_Fields[a], lim[a][1], "(f8.3)");
  }
}

// The fields in the order x min, x max, y min, ...; false at the first one the kit cannot read, the limits read
// before it kept.
bool read_limits(Densovue_Window::Session& session) {
  auto& lim = session.map.map_limits;
  (void)K::WInfoError();
  // The error status is read and dropped just above, so the check after each field reports on that
  // field and not on an earlier call. If y max cannot be read, x min, x max and y min already hold
  // the typed values, while y max and both z limits keep their old ones.
  for (std::size_t a = 0; a < 3; ++a) {
    for (int end = 0; end < 2; ++end) {
      float v = lim[a][static_cast<std::size_t>(end)];
      K::WDialogGetReal(end == 0 ? Min_Fields[a] : Max_Fields[a], v);
      if (K::WInfoError() != 0) return false;
      // The value goes into the map limits only after the check, so an unreadable field leaves its
      // limit as it was.
      lim[a][static_cast<std::size_t>(end)] = v;
    }
  }
  return true;
}

// The extremes of x and y over the first n columns of a Cartesian list, as the window of the 3-D drawing; nothing
// changes for an empty list.
void window_from(Densovue_Window::Session& session, const vx::rt::Mat<float>& xyz, int n) {
  if (n < 1) return;
  DS::Display_State& d = session.display;
  // Starting from the opposite extremes of float lets the first point replace both bounds,
  // whatever its sign.
  float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (int e = 1; e <= n; ++e)
    for (int i = 0; i < 2; ++i) {
      lo[i] = std::min(lo[i], xyz(i + 1, e));
      hi[i] = std::max(hi[i], xyz(i + 1, e));
    }
  for (std::size_t i = 0; i < 2; ++i) {
    d.oblique_origin[i] = lo[i];
    d.oblique_end[i] = hi[i];
  }
  // The flag is set only once both corners are written; with n below 1 the function has already
  // returned, and an earlier window stays in force.
  d.iso_window_set = true;
}

}  // namespace

void register_iso_dialog() {
  K::WDialogRegister(Iso_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "IsoSurface Limits";
    static constexpr const char* Names[3] = {"Central Point x/a", "Central Point y/b", "Central Point z/c"};
    for (int a = 0; a < 3; ++a) d.add(Centre_Fields[a], K::Field_Kind::Real, Names[a], "(f8.4)");
    d.add(Range_Field, K::Field_Kind::Real, "Range (\u00c5)", "(f4.2)");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

// The box is first built in fractions around the typed point, then replaced by the atoms' extent
// if there are atoms. After that the surface is computed and everything is shifted to be relative
// to view_centre. The shifts depend on the old and new centres, so the order of the steps matters.
void set_iso_box(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.iso_box = {};
  d.iso_centre = {};
  float range = 3.0f;
  register_iso_dialog();
  K::WDialogLoad(Iso_Dialog);
  for (std::size_t a = 0; a < 3; ++a) K::WDialogPutReal(Centre_Fields[a], d.iso_centre[a], "(f8.4)");
  K::WDialogPutReal(Range_Field, range, "(f4.2)");
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  K::WDialogSelect(Iso_Dialog);
  // Any exit other than button 1 leaves before a field is read, so no surface is computed and
  // nothing is drawn.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
    K::WDialogUnload(Iso_Dialog);
    return;
  }
  for (std::size_t a = 0; a < 3; ++a) K::WDialogGetReal(Centre_Fields[a], d.iso_centre[a]);
  K::WDialogGetReal(Range_Field, range);
  (void)K::WInfoError();
  K::WDialogUnload(Iso_Dialog);
  // A coordinate that came back as NaN or infinity counts as 0, since it would otherwise spread
  // into the box and all shifted points.
  for (float& c : d.iso_centre)
    if (!std::isfinite(c)) c = 0.0f;
  // A range of zero or less, or none at all, is a box without width: it holds no surface.
  const bool empty_box = !(range > 0.0f) || !std::isfinite(range);
  const float half = empty_box ? 0.0f : 0.5f * range;
  const auto& cell = session.instructions.cell;
  for (int a = 0; a < 3; ++a) {
    // The range is in Angstroms and the box in fractions, hence the division by the cell edge. A
    // range of 3 gives a half of 1.5; on an edge of 10 that is 0.15, so a centre of 0.5 gives 0.35
    // to 0.65. A missing edge counts as 1 to avoid dividing by zero.
    const float length = cell.Lengths(a + 1) > 0.0f ? cell.Lengths(a + 1) : 1.0f;
    d.iso_box[static_cast<std::size_t>(2 * a)] = d.iso_centre[static_cast<std::size_t>(a)] - half / length;
    d.iso_box[static_cast<std::size_t>(2 * a + 1)] = d.iso_centre[static_cast<std::size_t>(a)] + half / length;
  }
  d.iso_ready = true;
  const G::Point c = G::fractional_to_cartesian(session, G::Point{d.iso_centre[0], d.iso_centre[1], d.iso_centre[2]});
  // From here on iso_centre is Cartesian, while iso_box stays fractional; the box therefore has to
  // be finished before this line.
  d.iso_centre = {c(1), c(2), c(3)};
  const bool atoms = d.network_loaded;
  int atom_count = 0;
  if (atoms) {
    IS::centre_view_atoms(session);
    // The count is capped by the columns really allocated, and is 0 for an unallocated list, so
    // the loops below cannot run past the store.
    atom_count = std::min(d.network_count, d.network_cartesian.allocated() ? d.network_cartesian.extent(2) : 0);
    // The atoms become relative to the typed point.
    for (int e = 1; e <= atom_count; ++e)
      for (int i = 1; i <= 3; ++i)
        d.network_cartesian(i, e) += d.view_centre[static_cast<std::size_t>(i - 1)] - d.iso_centre[static_cast<std::size_t>(i - 1)];
  }
  // The atoms were shifted with the old view_centre, so it may only be overwritten after that
  // loop.
  d.view_centre = d.iso_centre;
  if (atoms && atom_count > 0) {
    for (int a = 0; a < 3; ++a) {
      float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
      for (int e = 1; e <= atom_count; ++e) {
        lo = std::min(lo, d.network_fractional(a + 1, e));
        hi = std::max(hi, d.network_fractional(a + 1, e));
      }
      // The atoms' smallest and largest fractions replace the typed box on each axis, so with
      // atoms the typed range no longer decides the extent, not even a range of zero.
      d.iso_box[static_cast<std::size_t>(2 * a)] = lo;
      d.iso_box[static_cast<std::size_t>(2 * a + 1)] = hi;
    }
  }
  int n = 0;
  if (empty_box && !(atoms && atom_count > 0)) {
    // This branch computes no surface, so the density belonging to the level is worked out here: a
    // level of 3 with sigma 0.1 and mean 0.02 gives 0.32. The point count is set to 0 so that no
    // points of an earlier surface are drawn or turned.
    d.iso_density = d.iso_level * session.map.rho_sigma + session.map.rho_mean;
    d.surface_point_count = 0;
    ++session.picture.surfaces_computed;
  } else {
    vx::rt::FVec<float, 6> box{};
    for (int k = 0; k < 6; ++k) box(k + 1) = d.iso_box[static_cast<std::size_t>(k)];
    n = IS::compute_surface(session, box);
  }
  // An empty surface keeps the typed point as its centre: a mean over no points says nothing.
  if (!atoms && n > 0) {
    // The sums are kept in double because adding many floats would lose the low digits of the
    // mean.
    double sum[3] = {0.0, 0.0, 0.0};
    for (int e = 1; e <= n; ++e)
      for (int i = 0; i < 3; ++i) sum[i] += static_cast<double>(d.surface_points(i + 1, e));
    for (int i = 0; i < 3; ++i) d.view_centre[static_cast<std::size_t>(i)] = static_cast<float>(sum[i] / n);
  }
  // The points are made relative to the same centre as the atoms, so both can be turned about the
  // origin as one body.
  for (int e = 1; e <= n; ++e)
    for (int i = 1; i <= 3; ++i) d.surface_points(i, e) -= d.view_centre[static_cast<std::size_t>(i - 1)];
  if (atoms) window_from(session, d.network_cartesian, atom_count);
  else window_from(session, d.surface_points, n);
  IS::draw_iso_surface(session);
}

void register_dialog() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Limits of Fourier Map";
    static constexpr const char* Axis[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) d.add(Min_Fields[a], K::Field_Kind::Real, std::string("Minimum: ") + Axis[a]).format = "(f8.3)";
    for (int a = 0; a < 3; ++a) d.add(Max_Fields[a], K::Field_Kind::Real, std::string("Maximum: ") + Axis[a]).format = "(f8.3)";
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.default_button = K::IDOK;
  });
}

// Limits of 0 and 1 over 50 divisions give a step of 0.02, and so do reversed limits. Equal limits
// would give 0, which is replaced by 1 so that later code never gets a step of zero; a division
// count of 0 is taken as 1.
void set_map_steps(Densovue_Window::Session& session) {
  DS::Density_Map& m = session.map;
  const auto& n = session.instructions.grid;
  for (std::size_t a = 0; a < 3; ++a) {
    const float divisions = n[a] > 0 ? static_cast<float>(n[a]) : 1.0f;
    const float step = std::fabs(m.map_limits[a][1] - m.map_limits[a][0]) / divisions;
    m.grid_step[a] = step <= 1.0e-4f ? 1.0f : step;
  }
}

void set_map_limits(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.section_layer = {1, 1, 1};
  d.slab_mode = false;
  d.sum_interval_count = 1;
  register_dialog();
  K::WDialogLoad(Dialog);
  put_limits(session);
  bool accepted = false;
  // The dialog comes back until all six fields are read or it is left by another way than OK.
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    K::WDialogSelect(Dialog);
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) break;
    if (read_limits(session)) {
      accepted = true;
      break;
    }
    // The fields are filled again from the map limits: those read so far show the typed numbers,
    // and the one that failed shows its former value.
    put_limits(session);
  }
  if (accepted) {
    // The steps are derived from the new limits before the grid is extended, so that limits and
    // steps agree when the map is resampled.
    set_map_steps(session);
    Densovue_Map::extend_density_grid(session);
  }
  K::WDialogHide();
  K::WDialogUnload(Dialog);
  Densovue_Sections::draw_density_section(session);
}

}  // namespace Densovue_Limits
