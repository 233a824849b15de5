// A binary map file is read group after group with the library's record readers. What a damaged file could make the
// viewer do is bounded before it happens: a grid is taken only when the rest of the file can hold its values, and
// the loaded map is replaced only by a density that has read whole, so a later Plot always draws a map whose grid and
// arrays agree.
#include "core/Densovue_Map_File.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Densovue_Grid.hpp"
#include "core/Densovue_State.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/binary.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Densovue_Map {

namespace DS = Densovue_State;

namespace {

// The group's failure, handed back for the window to show. A refusal of what the group's
// values say, given in what, names the file and those values after the group's message.
DS::Outcome fail(DS::Session& session, int group, int unit = 0, const std::string& what = {}) {
  session.state.error_flag = true;
  std::string message(Group_Messages[static_cast<size_t>(group - 1)]);
  if (!what.empty()) message.append(": ").append(vx::rt::unit_file(unit)).append(" gives ").append(what);
  return DS::Outcome::failure(std::move(message));
}

// Bytes of a space-group record as the library writes it.
std::int64_t space_group_bytes(const ORVL_Crystallographic_Symmetry::Space_Group& g) {
  std::int64_t n = 168 + 12LL * std::max(g.Centring_Count, 0) + 159 + 98LL * std::max(g.Multiplicity, 0) + 24 + 4;
  for (int o = 1; o <= g.Wyckoff.Orbit_Count; ++o) n += 44 + 40LL * std::max(g.Wyckoff.Orbits(o).Position_Count, 0);
  return n;
}
constexpr std::int64_t Atom_Bytes = 599;
constexpr std::int64_t Head_Bytes = 80 + 5 + 297;     // title, version, cell
constexpr std::int64_t Groups_6_To_9_Bytes = 744;

std::int64_t file_size_of(int unit) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(vx::rt::unit_file(unit), ec);
  return ec ? -1 : static_cast<std::int64_t>(n);
}

// The count that an atom-list record at offset begins with, read beside the unit; none when it cannot be read.
std::optional<std::int64_t> atom_count_at(int unit, std::int64_t offset) {
  std::ifstream in(vx::rt::unit_file(unit), std::ios::binary);
  in.seekg(offset);
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return std::nullopt;
  const std::uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(u);
}

// An atom-list record whose count the rest of the file cannot hold is refused before the library allocates for it;
// the count so refused is told in refused.
bool read_atom_list(DS::Map_Reading& p, int unit, ORVL_Atoms::Atom_List& atoms, std::string* refused = nullptr) {
  const std::optional<std::int64_t> n = atom_count_at(unit, p.offset);
  if (!n || *n < 0 || p.size < 0 || p.offset + 4 + *n * Atom_Bytes > p.size) {
    if (refused != nullptr && n)
      *refused = *n < 0 ? std::to_string(*n) + " atoms"
                        : std::to_string(*n) + " atoms, which its " + std::to_string(p.size) + " bytes cannot hold";
    return false;
  }
  bool ok = false;
  ORVL_Atoms::Read_Binary_Atom_List(atoms, unit, ok);
  if (ok) p.offset += 4 + *n * Atom_Bytes;
  return ok;
}

std::string grid_text(const std::array<int, 3>& g) {
  return std::to_string(g[0]) + " x " + std::to_string(g[1]) + " x " + std::to_string(g[2]);
}

// A count read from the file, before anything is allocated for it: at most the stated limit, and no more values
// than the bytes left can hold. The bound is divided down axis by axis, so no product of the counts is formed
// before the grid is known to have nodes and its first two counts to lie within the limit. A grid that does not
// fit says why in why.
bool grid_fits(const std::array<int, 3>& grid, std::int64_t rest, std::string& why) {
  if (grid[0] <= 0 || grid[1] <= 0 || grid[2] <= 0) {
    why = "the grid " + grid_text(grid) + ", which has no nodes";
    return false;
  }
  std::int64_t room = std::min<std::int64_t>(std::max<std::int64_t>(rest, 0) / 4, Max_Grid_Points);
  room /= grid[0];
  room /= grid[1];
  if (grid[2] <= room) return true;
  const std::int64_t nodes = static_cast<std::int64_t>(grid[0]) * grid[1];
  if (nodes > Max_Grid_Points || nodes * grid[2] > Max_Grid_Points)
    why = "the grid " + grid_text(grid) + ", more than " + std::to_string(Max_Grid_Points) + " nodes";
  else
    why = "the grid " + grid_text(grid) + " of " + std::to_string(nodes * grid[2]) + " nodes, but holds only " +
          std::to_string(rest < 0 ? 0 : rest / 4) + " values after it";
  return false;
}

// A map there is no memory for is said with its grid: the window would otherwise stay as it was without a word.
DS::Outcome no_memory(DS::Session& session, const std::array<int, 3>& grid) {
  session.state.error_flag = true;
  return DS::Outcome::failure("Not enough memory for the density map of the grid " + grid_text(grid));
}

std::string trimmed_name(const vx::rt::Text<150>& t) { return vx::rt::trim(t.view()); }

// What makes the map's cell no cell, with its six values, or "" for one: finite lengths not negative and finite
// angles from 0 to below 180. Zeros stay allowed: a map made from a text map without a cell line holds them.
std::string cell_refusal(const ORVL_Cell_Metrics::Cell_Type& cell) {
  bool fine = true;
  for (int i = 1; i <= 3; ++i) {
    fine = fine && std::isfinite(cell.Lengths(i)) && cell.Lengths(i) >= 0.0f && std::isfinite(cell.Angles(i)) &&
           cell.Angles(i) >= 0.0f && cell.Angles(i) < 180.0f;
  }
  if (fine) return "";
  std::string text = "the cell";
  char value[32];
  for (const float v : {cell.Lengths(1), cell.Lengths(2), cell.Lengths(3), cell.Angles(1), cell.Angles(2), cell.Angles(3)}) {
    std::snprintf(value, sizeof value, " %g", static_cast<double>(v));
    text += value;
  }
  return text + ", which no crystal has";
}

}  // namespace

DS::Outcome read_binary_map(DS::Session& session, int unit) {
  DS::Viewer_State& s = session.state;
  DS::Fourier_Instructions& in = session.instructions;
  DS::Map_Reading& next = session.reading;
  next.grid_read = false;
  DS::Map_Reading& p = session.reading;
  p.size = file_size_of(unit);
  p.offset = 0;
  vx::rt::Text<80> title;
  if (!vx::rt::read_binary(unit, title).ok()) return fail(session, 1);
  in.title = vx::rt::trim(title.view());
  vx::rt::Text<5> release;
  if (!vx::rt::read_binary(unit, release).ok()) return fail(session, 2);
  session.map.release_text = std::string(release.view());
  bool ok = false;
  ORVL_Cell_Metrics::Read_Binary_Cell(in.cell, unit, ok);
  if (!ok) return fail(session, 3);
  // A cell no crystal has would reach the sections and the atom network as such: refused with its values.
  if (std::string why = cell_refusal(in.cell); !why.empty()) return fail(session, 3, unit, why);
  ORVL_Crystallographic_Symmetry::Read_Binary_Space_Group(in.space_group, unit, ok);
  if (!ok) return fail(session, 4);
  p.offset = Head_Bytes + space_group_bytes(in.space_group);
  std::string refused;
  if (!read_atom_list(session.reading, unit, in.atoms, &refused))
    return fail(session, 5, unit, refused);
  for (int i = 1; i <= in.atoms.Atom_Count && i <= in.atoms.Atoms.size(); ++i) {
    const vx::rt::V3<float>& x = in.atoms.Atoms(i).Position;
    if (!std::isfinite(x(1)) || !std::isfinite(x(2)) || !std::isfinite(x(3)))
      return fail(session, 5, unit, "atom " + in.atoms.Atoms(i).Label.trimmed() + " at a position that is not finite");
  }

  vx::rt::Text<150> f_inp, f_bin, f_fou, f_atm;
  if (!vx::rt::read_binary(unit, f_inp, f_bin, f_fou, f_atm, in.col_h, in.col_k, in.col_l, in.col_fo, in.col_fc,
                           in.col_si, in.col_ph, in.col_a, in.col_b, in.list_state, in.dist_min, in.dist_max,
                           in.angle_dist_max)
           .ok())
    return fail(session, 6);
  s.input_file = trimmed_name(f_inp);
  s.binary_file = trimmed_name(f_bin);
  s.reflection_file = trimmed_name(f_fou);
  s.atoms_file = trimmed_name(f_atm);
  if (!vx::rt::read_binary(unit, in.f000_term, in.scale, in.map_kind, in.s_min, in.s_max, in.n_sigma, in.n_peaks_wanted)
           .ok())
    return fail(session, 7);
  std::array<float, 6> limits{};
  std::array<float, 3> step{};
  std::array<int, 3> grid{};
  float lo = 0.0f, hi = 0.0f;
  if (!vx::rt::read_binary(unit, grid[0], grid[1], grid[2], lo, hi, limits[0], limits[1], limits[2], limits[3],
                           limits[4], limits[5], step[0], step[1], step[2])
           .ok())
    return fail(session, 8);
  // Group 9 fails with its own message, whatever group 8 holds.
  float mean = 0.0f, sigma = 0.0f;
  if (!vx::rt::read_binary(unit, mean, sigma).ok()) return fail(session, 9);
  for (const float v : {lo, hi, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], step[0], step[1], step[2]})
    if (!std::isfinite(v)) return fail(session, 8, unit, "map limits, steps or extremes that are not finite numbers");
  // A grid the rest of the file cannot hold is damage, refused before anything is made for it.
  if (std::string why; !grid_fits(grid, p.size - (p.offset + Groups_6_To_9_Bytes), why))
    return fail(session, 8, unit, why);
  next.grid = grid;
  next.rho_min = lo;
  next.rho_max = hi;
  next.map_limits = {{{limits[0], limits[1]}, {limits[2], limits[3]}, {limits[4], limits[5]}}};
  next.grid_step = step;
  next.rho_mean = mean;
  next.rho_sigma = sigma;
  next.grid_read = true;
  return {};
}

DS::Outcome allocate_density_map(DS::Session& session) {
  DS::Map_Reading& next = session.reading;
  if (!next.grid_read) return fail(session, 8);
  const auto& n = next.grid;
  if (next.rho.allocated() && next.rho.extent(1) == n[0] && next.rho.extent(2) == n[1] && next.rho.extent(3) == n[2])
    return {};
  try {
    next.rho.deallocate();
    next.rho.allocate(n[0], n[1], n[2]);
  } catch (const std::bad_alloc&) {
    next.rho.deallocate();
    return no_memory(session, n);
  }
  return {};
}

DS::Outcome read_density_values(DS::Session& session, int unit) {
  DS::Map_Reading& next = session.reading;
  if (!next.grid_read || !next.rho.allocated()) {
    return fail(session, 10);
  }
  if (!vx::rt::read_binary(unit, next.rho).ok()) return fail(session, 10);
  // A density that is not a number everywhere would be drawn as a picture of nothing, or of one level: refused.
  std::int64_t not_finite = 0;
  const float* v = next.rho.data();
  for (size_t i = 0, n = static_cast<size_t>(next.rho.size()); i < n; ++i) not_finite += std::isfinite(v[i]) ? 0 : 1;
  if (not_finite > 0)
    return fail(session, 10, unit,
                  std::to_string(not_finite) + " of its " + std::to_string(next.rho.size()) +
                      " density values as infinite or not a number");
  if (!std::isfinite(next.rho_mean) || !std::isfinite(next.rho_sigma))
    return fail(session, 10, unit, "a mean or a sigma of the density that is not a finite number");
  DS::Density_Map& m = session.map;
  std::swap(m.rho, next.rho);
  session.instructions.grid = next.grid;
  m.map_limits = next.map_limits;
  m.grid_step = next.grid_step;
  m.rho_min = next.rho_min;
  m.rho_max = next.rho_max;
  m.rho_mean = next.rho_mean;
  m.rho_sigma = next.rho_sigma;
  next.grid_read = false;
  const auto& g = session.instructions.grid;
  try {
    if (!(m.rho_ext.allocated() && m.rho_ext.extent(1) == g[0] + 1 && m.rho_ext.extent(2) == g[1] + 1 &&
          m.rho_ext.extent(3) == g[2] + 1)) {
      m.rho_ext.deallocate();
      m.rho_ext.allocate(g[0] + 1, g[1] + 1, g[2] + 1);
    }
  } catch (const std::bad_alloc&) {
    m.rho_ext.deallocate();
    return no_memory(session, {g[0] + 1, g[1] + 1, g[2] + 1});
  }
  extend_density_grid(session);
  session.reading.offset += Groups_6_To_9_Bytes + 4LL * g[0] * g[1] * g[2];
  return {};
}

void extend_density_grid(DS::Session& session) {
  DS::Density_Map& m = session.map;
  const vx::rt::Arr3<float>& rho = m.rho;
  vx::rt::Arr3<float>& ext = m.rho_ext;
  const int nx = rho.extent(1), ny = rho.extent(2), nz = rho.extent(3);
  const auto& lim = m.map_limits;
  bool whole = true;
  for (const auto& l : lim) whole = whole && std::fabs(l[0]) <= 1.0e-4f && std::fabs(l[1] - 1.0f) <= 1.0e-4f;
  // Only the nodes both arrays have are written, whatever the grid says.
  const int ex = ext.extent(1), ey = ext.extent(2), ez = ext.extent(3);
  if (nx >= 1 && ny >= 1 && nz >= 1) {
    if (whole) {
      for (int k = 1; k <= ez; ++k) {
        const int k0 = k > nz ? 1 : k;
        for (int j = 1; j <= ey; ++j) {
          const int j0 = j > ny ? 1 : j;
          for (int i = 1; i <= ex; ++i) ext(i, j, k) = rho(i > nx ? 1 : i, j0, k0);
        }
      }
    } else {
      auto into_cell = [](float t) {
        if (std::fabs(t) <= 1.0e-4f) return 0.0f;
        if (std::fabs(t - 1.0f) <= 1.0e-4f) return 1.0f;
        if (t < 0.0f) t += 1.0f;
        if (t > 1.0f) t -= 1.0f;
        return t;
      };
      // Each node's coordinate along an axis depends on its index along that axis alone: the places are found once
      // per axis, and the nodes take the trilinear value from them.
      auto places = [&](int axis, int count, int n) {
        std::vector<Densovue_Grid::Axis_Place> p(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
          Densovue_Grid::Axis_Place a = Densovue_Grid::locate_on_axis(
              into_cell(lim[static_cast<size_t>(axis)][0] + static_cast<float>(i - 1) * m.grid_step[static_cast<size_t>(axis)]), n);
          if (std::fabs(a.fraction) <= 1.0e-4f) a.fraction = 0.0f;
          p[static_cast<size_t>(i - 1)] = a;
        }
        return p;
      };
      const auto px = places(0, ex, nx), py = places(1, ey, ny), pz = places(2, ez, nz);
      const float* r = rho.data();
      const size_t sy = static_cast<size_t>(nx), sz = static_cast<size_t>(nx) * static_cast<size_t>(ny);
      float* out = ext.data();
      for (int k = 1; k <= ez; ++k) {
        const Densovue_Grid::Axis_Place& c = pz[static_cast<size_t>(k - 1)];
        const size_t z0 = sz * static_cast<size_t>(c.lower - 1), z1 = sz * static_cast<size_t>(c.upper - 1);
        for (int j = 1; j <= ey; ++j) {
          const Densovue_Grid::Axis_Place& b = py[static_cast<size_t>(j - 1)];
          const size_t y0 = sy * static_cast<size_t>(b.lower - 1), y1 = sy * static_cast<size_t>(b.upper - 1);
          const float* r00 = r + z0 + y0;
          const float* r10 = r + z0 + y1;
          const float* r01 = r + z1 + y0;
          const float* r11 = r + z1 + y1;
          float* row = out + static_cast<size_t>(ex) * (static_cast<size_t>(j - 1) + static_cast<size_t>(ey) * static_cast<size_t>(k - 1));
          for (int i = 0; i < ex; ++i) {
            const Densovue_Grid::Axis_Place& a = px[static_cast<size_t>(i)];
            const size_t x0 = static_cast<size_t>(a.lower - 1), x1 = static_cast<size_t>(a.upper - 1);
            const float c00 = r00[x0] + a.fraction * (r00[x1] - r00[x0]);
            const float c10 = r10[x0] + a.fraction * (r10[x1] - r10[x0]);
            const float c01 = r01[x0] + a.fraction * (r01[x1] - r01[x0]);
            const float c11 = r11[x0] + a.fraction * (r11[x1] - r11[x0]);
            const float d0 = c00 + b.fraction * (c10 - c00);
            const float d1 = c01 + b.fraction * (c11 - c01);
            row[i] = d0 + c.fraction * (d1 - d0);
          }
        }
      }
    }
  }
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  const float* v = ext.data();
  for (size_t i = 0, n = ext.size(); i < n; ++i) {
    lo = v[i] < lo ? v[i] : lo;
    hi = v[i] > hi ? v[i] : hi;
  }
  m.rho_min = lo;
  m.rho_max = hi;
  const auto& angles = session.instructions.cell.Angles;
  auto& flags = session.display.oblique_axes;
  if (std::fabs(angles(3) - 90.0f) > 1.0e-4f) flags[0] = true;
  if (std::fabs(angles(1) - 90.0f) > 1.0e-4f) flags[1] = true;
  if (std::fabs(angles(2) - 90.0f) > 1.0e-4f) flags[2] = true;
}

DS::Outcome read_peak_list(DS::Session& session, int unit) {
  if (session.instructions.n_peaks_wanted < 1) return {};
  if (!read_atom_list(session.reading, unit, session.instructions.atoms)) return fail(session, 11);
  return {};
}

DS::Outcome read_binary_map_file(DS::Session& session, const std::string& path) {
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  o.form = "unformatted";
  if (unit < 0 || !vx::rt::open(unit, path, o).ok()) {
    session.state.error_flag = true;
    return DS::Outcome::failure(std::string(Open_Failed));
  }
  DS::Outcome out = read_binary_map(session, unit);
  if (!out.failed) out = allocate_density_map(session);
  if (!out.failed) out = read_density_values(session, unit);
  if (!out.failed) out = read_peak_list(session, unit);
  vx::rt::close(unit);
  return out;
}

}  // namespace Densovue_Map
