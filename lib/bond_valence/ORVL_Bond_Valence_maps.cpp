// Bond-valence maps: the energy landscape of a mobile ion and the bond-valence sum of a test ion over a grid of the cell.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "bond_valence/ORVL_Bond_Valence_internal.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Model_Exports.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Bond_Valence {

using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::V3;
using detail::set_error;

namespace {

// Zero counts as positive, so an atom without charge is grouped with the cations when like and
// unlike signs are told apart.
float sign_of(float q) { return q >= 0.0f ? 1.0f : -1.0f; }

// One image of a cell atom that lies within the cutoff of some point of the cell, in Cartesian coordinates.
struct Image {
  float x, y, z;
  int atom;  // 0-based place of the cell atom
};

// The fractional coordinates of grid point (i, j, k), numbered from 1, of an nx x ny x nz grid over the cell.
V3<float> grid_fraction(int i, int j, int k, int nx, int ny, int nz) {
  // Dividing by the number of points, not by one less, leaves out the far face of the cell, which
  // repeats the near one. Four points along an axis lie at 0, 0.25, 0.5 and 0.75.
  return V3<float>{static_cast<float>(i - 1) / static_cast<float>(nx), static_cast<float>(j - 1) / static_cast<float>(ny),
                   static_cast<float>(k - 1) / static_cast<float>(nz)};
}

struct Cartesian {
  float x, y, z;
};

// Multiplies by the orthogonalisation matrix row by row; the matrix and the point count from 1.
// Images go through the same matrix, so differences between the two are true distances.
Cartesian to_cartesian(const vx::rt::M3<float>& mo, const V3<float>& p) {
  return {mo(1, 1) * p(1) + mo(1, 2) * p(2) + mo(1, 3) * p(3), mo(2, 1) * p(1) + mo(2, 2) * p(2) + mo(2, 3) * p(3),
          mo(3, 1) * p(1) + mo(3, 2) * p(2) + mo(3, 3) * p(3)};
}

// Whether an image counts at a grid point: within the cutoff, its distance d kept at 1e-4 A at least.
bool image_within(const Image& im, const Cartesian& pt, float rc, float rc2, float& d) {
  const float dx = im.x - pt.x, dy = im.y - pt.y, dz = im.z - pt.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  // The squared distance is tested first, which spares the square root for images that are out of
  // range.
  if (d2 > rc2) return false;
  // The floor keeps the later divisions by d finite at a grid point that sits on an atom. As it
  // can lift d above a very small cutoff, d is tested once more: with rc = 5e-5 such a point is
  // rejected.
  d = std::max(std::sqrt(d2), 1.0e-4f);
  return !(d > rc);
}

// The images x_n + t of an atom that can come within rc of a point of the cell: the translation box of
// half-width rc a*_l per axis around the whole cell, made once per atom. The box of a point p is a part
// of it, so every image within rc of p is among them, in the order tz, ty, tx of the point's box.
void add_atom_images(int atom, const V3<float>& x, const Cell_Type& cell, float rc, std::vector<Image>& images) {
  int lo[3], hi[3];
  for (int l = 0; l < 3; ++l) {
    // A sphere of radius rc spans rc times the reciprocal length along each fractional axis, also
    // in an oblique cell. With rc = 8, a reciprocal length of 0.1 and x = 0.25, h is 0.8 and the
    // translations run from -3 to 3, one spare step on each side included; the test further down
    // then keeps -1, 0 and 1.
    const float h = rc * cell.Rec_Lengths(l + 1);
    lo[l] = static_cast<int>(std::floor(-h - x(l + 1))) - 1;
    hi[l] = static_cast<int>(std::ceil(1.0f + h - x(l + 1))) + 1;
  }
  const vx::rt::M3<float>& m = cell.Cr_Orth_cel;
  for (int tz = lo[2]; tz <= hi[2]; ++tz)
    for (int ty = lo[1]; ty <= hi[1]; ++ty)
      for (int tx = lo[0]; tx <= hi[0]; ++tx) {
        const float f[3] = {x(1) + static_cast<float>(tx), x(2) + static_cast<float>(ty), x(3) + static_cast<float>(tz)};
        Image im{m(1, 1) * f[0] + m(1, 2) * f[1] + m(1, 3) * f[2], m(2, 1) * f[0] + m(2, 2) * f[1] + m(2, 3) * f[2],
                 m(3, 1) * f[0] + m(3, 2) * f[1] + m(3, 3) * f[2], atom};
        // An image farther than rc from the whole cell parallelepiped never counts; a loose test keeps
        // the rest (the exact one is made per point).
        bool inside = true;
        for (int l = 0; l < 3 && inside; ++l) {
          const float h = rc * cell.Rec_Lengths(l + 1);
          // The bounds are fractional and widened by 1e-4, so rounding cannot drop an image that
          // lies right on the limit.
          if (f[l] < -h - 1.0e-4f || f[l] > 1.0f + h + 1.0e-4f) inside = false;
        }
        if (inside) images.push_back(im);
      }
}

// The grid in blocks of Block^3 points, each with the images that can lie within rc of one of its points
// (within rc plus the block's half-diagonal of its centre), in the order of the list: a point visits only
// its block's images, and its sums take the same terms in the same order as over all images.
constexpr int Block = 8;
// The image lists of the blocks stand end to end in index: block b owns the entries from first[b]
// up to, but not including, first[b + 1].
struct Image_Blocks {
  int nbx = 0, nby = 0, nbz = 0;
  std::vector<int> first;  // per block, into index; one more entry at the end
  std::vector<int> index;
  // Blocks are numbered from 0 with x running fastest, the order in which block_images fills them;
  // both must change together. On a 20 x 20 x 20 grid there are 3 blocks per axis, and point (9,
  // 1, 17) falls into (2 * 3 + 0) * 3 + 1 = 19.
  int of(int i, int j, int k) const { return ((k - 1) / Block * nby + (j - 1) / Block) * nbx + (i - 1) / Block; }
};

Image_Blocks block_images(const std::vector<Image>& images, const Cell_Type& cell, float rc, int nx, int ny, int nz) {
  Image_Blocks b;
  // Rounds up, so a remainder gets a block of its own: 20 points give 3 blocks, the last with 4
  // points.
  b.nbx = (nx + Block - 1) / Block;
  b.nby = (ny + Block - 1) / Block;
  b.nbz = (nz + Block - 1) / Block;
  const vx::rt::M3<float>& m = cell.Cr_Orth_cel;
  auto cart = [&m](const float f[3], float c[3]) {
    for (int r = 0; r < 3; ++r) c[r] = m(r + 1, 1) * f[0] + m(r + 1, 2) * f[1] + m(r + 1, 3) * f[2];
  };
  const int n[3] = {nx, ny, nz};
  for (int bz = 0; bz < b.nbz; ++bz)
    for (int by = 0; by < b.nby; ++by)
      for (int bx = 0; bx < b.nbx; ++bx) {
        // The length of index before this block adds anything is where its list starts.
        b.first.push_back(static_cast<int>(b.index.size()));
        const int lo[3] = {bx * Block, by * Block, bz * Block};
        float corners[8][3], centre[3] = {0, 0, 0};
        for (int c = 0; c < 8; ++c) {
          float f[3];
          for (int l = 0; l < 3; ++l) {
            // The last block is cut at the edge of the grid. With 20 points the third block runs
            // from 16 to 19, counted from 0, and ends at the fraction 19/20.
            const int last = std::min(lo[l] + Block, n[l]) - 1;
            // The three bits of c choose the low or high end of each axis, so c = 5 takes the high
            // end along x and z and the low end along y.
            f[l] = static_cast<float>((c >> l) & 1 ? last : lo[l]) / static_cast<float>(n[l]);
          }
          cart(f, corners[c]);
          for (int l = 0; l < 3; ++l) centre[l] += corners[c][l] / 8.0f;
        }
        // The block's points lie inside the parallelepiped of its corners, and no point of that
        // body is farther from the centre than its farthest corner. The radius therefore covers
        // them all, in an oblique cell too.
        float radius = 0.0f;
        for (const auto& c : corners)
          radius = std::max(radius, std::sqrt((c[0] - centre[0]) * (c[0] - centre[0]) +
                                              (c[1] - centre[1]) * (c[1] - centre[1]) +
                                              (c[2] - centre[2]) * (c[2] - centre[2])));
        // A margin of 1e-3 A keeps an image at the cutoff of a corner point in the block's list.
        const float reach = rc + radius + 1.0e-3f;
        // Going through the images in rising order keeps each block's list in the order of the
        // full list, on which the rounding of the sums depends.
        for (size_t q = 0; q < images.size(); ++q) {
          const Image& im = images[q];
          const float dx = im.x - centre[0], dy = im.y - centre[1], dz = im.z - centre[2];
          if (dx * dx + dy * dy + dz * dz <= reach * reach) b.index.push_back(static_cast<int>(q));
        }
      }
  // This closing entry gives the last block an end, since readers look up first[block + 1].
  b.first.push_back(static_cast<int>(b.index.size()));
  return b;
}

// The checks and the preparation both maps share: the test ion and the atoms of the cell. False on a
// failure (error state set).
struct Map_Setup {
  // The upper-case, blank-padded key serves for comparisons; printed_key keeps the list's own
  // spelling for the files.
  std::string test_key;
  std::string printed_key;
  // Species number of the test ion in the list. It stays 0 until an atom of that species turns up,
  // which is how a missing species is noticed.
  int kt = 0;
  float qt = 0.0f, st = 1.0f, rt = 0.0f;
  // The list's atoms with the test ion's own species marked inactive. Working on a copy keeps
  // these marks out of the caller's list.
  Atom_List copy;
  Atom_List cell_atoms;
};

bool prepare_map(const BV_Atom_List& list, const Space_Group& group, int ndimx, int ndimy, int ndimz,
                 std::string_view species, float rc, bool energy, Map_Setup& m) {
  if (ndimx < 1 || ndimy < 1 || ndimz < 1) {
    set_error(" The grid of a map needs at least one point along each axis");
    return false;
  }
  // Written as a negation so that a cutoff that is not a number is refused as well.
  if (!(rc > 0.0f)) {
    set_error(" The cutoff distance of a map must be positive");
    return false;
  }
  if (list.Num_Cations < 1 || list.Num_Anions < 1) {
    set_error(" A map needs cations and anions in the atom list");
    return false;
  }
  // Each map needs its own set of pair tables, filled by a set-up that ended without failure. The
  // size test compares the number of species only, so the tables must have been set for this very
  // list.
  const bool ready = energy ? detail::BVEL_Pairs_Ready && BVEL_Pair_D0.allocated() &&
                                  BVEL_Pair_D0.extent(1) == list.Num_Species
                            : detail::BVS_Pairs_Ready && BVS_Pair_d0.allocated() &&
                                  BVS_Pair_d0.extent(1) == list.Num_Species;
  if (!ready) {
    set_error(energy ? " The energy pair tables are not set for this atom list"
                     : " The bond-valence pair tables are not set for this atom list");
    return false;
  }
  const int na = std::min(list.Num_Atoms, list.Atoms.size());
  ORVL_Atoms::Allocate_Atom_List(na, m.copy);
  for (int i = 1; i <= na; ++i) m.copy.Atoms(i) = list.Atoms(i);
  m.copy.Atom_Count = na;
  m.test_key = detail::key4(ORVL_Text_Tools::Upper_Case_Copy(species));
  for (int i = 1; i <= na; ++i) {
    ORVL_Atoms::Atom_Record& a = m.copy.Atoms(i);
    const int v = a.Index_Slots(1);
    // Atoms with a bad species number are passed over here, as the number indexes the species
    // arrays; the check after the expansion refuses those that reach the cell.
    if (v < 1 || v > list.Num_Species) continue;
    // Both sides are put in upper case and trimmed, so "Li+1" in the list matches a request for
    // "li+1".
    if (vx::rt::trim(ORVL_Text_Tools::Upper_Case_Copy(list.Species(v).view())) != vx::rt::trim(m.test_key)) continue;
    // All atoms of the mobile species are marked, not just the first. The charge kept for the test
    // ion is that of the last one found.
    a.Active = false;
    m.kt = v;
    m.qt = a.Charge;
    m.st = sign_of(a.Charge);
    m.rt = list.Radius(v);
    m.printed_key = list.Species(v).str();
  }
  // The species must be carried by at least one atom of the list; an entry in the species table
  // alone is not enough, because the charge is taken from an atom.
  if (m.kt == 0) {
    set_error(std::string("The point atom ").append(species).append(" is not in the Species Table"));
    return false;
  }
  ORVL_Atoms::Expand_Atoms_To_Cell(group, m.copy, m.cell_atoms, true);
  // The map routines index radii and pair tables with these species numbers without testing them
  // again, so a bad one has to stop the map here.
  for (int n = 1; n <= m.cell_atoms.Atom_Count; ++n) {
    const int v = m.cell_atoms.Atoms(n).Index_Slots(1);
    if (v < 1 || v > list.Num_Species) {
      set_error(std::string("The atom ").append(m.cell_atoms.Atoms(n).Label.trimmed()).append(" is not in the Species Table"));
      return false;
    }
  }
  return true;
}


// The opening lines both map files share.
void write_map_head(int u, std::string_view title, const std::string& printed_key, const Cell_Type& cell,
                    const Space_Group& group, float rc) {
  vx::rt::write(u, "(a)", std::string(title).append(" Map Calculations using Distangle Program"));
  vx::rt::write(u, "(a)", std::string(title).append(" Map for species ").append(vx::rt::trim(printed_key)));
  vx::rt::write(u, "(a,3f12.4,3x,3f8.3)", "CELL ", cell.Lengths, cell.Angles);
  vx::rt::write(u, "(a)", std::string("SPGR  ").append(group.HM_Symbol.trimmed()));
  vx::rt::write(u, "(a,f10.4,a)", " => Global distance cutoff:", rc, " angstroms");
}

void write_radii(int u, const BV_Atom_List& list, int i, int j) {
  vx::rt::write(u, "(2(a,a,a,f6.3,a),/)", "   Cation (Eff. radius): ", list.Species(i), "(", list.Radius(i), ")   ",
                "   Anion  (Eff. radius): ", list.Species(j), "(", list.Radius(j), ")");
}

// Writes the three counts and then the first and last index of each axis, counted from 0: a 20 x
// 20 x 30 grid gives 20 20 30 0 19 0 19 0 29.
void write_grid_lines(int u, int nx, int ny, int nz) {
  vx::rt::write(u, "(a)", "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  vx::rt::write(u, "(a,9i6)", "GRID ", nx, ny, nz, 0, nx - 1, 0, ny - 1, 0, nz - 1);
}

void write_volume_lines(int u, float delta, float volume, const Cell_Type& cell) {
  vx::rt::write(u, "(/,a,f10.4,a)", "Value of delta for volumen calculation:", delta, " eV");
  vx::rt::write(u, "(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", volume, " angstroms^3");
  // The fraction is a percentage of the whole cell: 12 of 480 cubic angstroms prints 2.5.
  vx::rt::write(u, "(a,f10.4,a)", "Volume  fraction for ion mobility in the unit cell:", 100.0f * volume / cell.Volume,
                "%");
}

// Opens the map file on unit (or a free one when the caller holds it); false with the error state set.
bool open_map(const std::string& name, int preferred, int& u) {
  // The preferred unit is used only while nobody else has it open. A negative unit means that none
  // was free and counts as a failure to open.
  u = vx::rt::is_open(preferred) ? vx::rt::free_unit() : preferred;
  if (u < 0 || !vx::rt::open(u, name, {.status = "replace", .action = "write"}).ok()) {
    set_error(std::string("Error opening the file: ").append(name));
    return false;
  }
  return true;
}

void close_map(const std::string& name, int u) {
  // Closing can bring out a write failure, for instance on a full disk. The incomplete file is
  // then removed so that it cannot pass for a finished map, and a failure of the removal itself is
  // ignored.
  if (!vx::rt::close(u).ok()) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    set_error(std::string("Error writing the file: ").append(name));
  }
}

void write_grid(const vx::rt::Arr3<float>& grid, const Cell_Type& cell, std::string_view title, const std::string& name) {
  ORVL_Model_Exports::Write_Grid_File(grid, cell, title, name, "P");
  // The export module reports through its own flag; copying its message lets the map routines test
  // Err_BV alone.
  if (ORVL_Model_Exports::Export_Error) set_error(ORVL_Model_Exports::Export_Error_Message.trimmed());
}

}  // namespace

float detail::Grid_Points_Volume(const Cell_Type& cell, int n, int nx, int ny, int nz) {
  const float ca = orvl_math_general::cosd_sp(cell.Angles(1)), cb = orvl_math_general::cosd_sp(cell.Angles(2)),
              cg = orvl_math_general::cosd_sp(cell.Angles(3));
  // This is the volume of the cell divided by the product of its lengths, 1 when all angles are
  // right. The absolute value keeps rounding from putting a negative number under the root.
  const float factor = std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  // Each point stands for an equal share of the cell. In a cubic cell of 10 angstroms with 20
  // points per axis the share is 0.125, so 400 points give 50 cubic angstroms.
  return static_cast<float>(n) * factor * (cell.Lengths(1) / static_cast<float>(nx)) *
         (cell.Lengths(2) / static_cast<float>(ny)) * (cell.Lengths(3) / static_cast<float>(nz));
}

void Calc_BVEL_Map(const BV_Atom_List& list, const Space_Group& group, const Cell_Type& cell,
                   std::string_view file_code, int ndimx, int ndimy, int ndimz, std::string_view species, float rc,
                   std::optional<float> delta, float* available_volume, float* minimum_energy, int* pixel_count,
                   std::optional<bool> map_form) {
  // An empty list ends the call without an error, a file or any change to the outputs.
  if (list.Num_Atoms < 1) return;
  Map_Setup m;
  if (!prepare_map(list, group, ndimx, ndimy, ndimz, species, rc, true, m)) return;

  // Principal quantum numbers of the species, 0 for a species the ion table lacks.
  if (!BV_Species_Table.allocated()) Load_BV_Species_Table();
  // One element more than there are species, so the species number can serve as the index; element
  // 0 is unused.
  std::vector<float> pqn(static_cast<size_t>(list.Num_Species) + 1, 0.0f);
  float nt = 0.0f;
  std::string missing_pqn;
  for (int s = 1; s <= list.Num_Species; ++s) {
    const std::string key = ORVL_Text_Tools::Upper_Case_Copy(list.Species(s).view());
    const int e = BV_Species_Entry(key);
    if (e > 0) pqn[static_cast<size_t>(s)] = static_cast<float>(BV_Species_Table(e).Principal_Quantum_Number);
    else if (missing_pqn.empty()) missing_pqn = vx::rt::trim(key);
    // Both keys are in upper case, which makes this comparison exact; nt stays 0 when the test ion
    // has no entry.
    if (key == m.test_key) nt = pqn[static_cast<size_t>(s)];
  }

  // Per cell atom: its terms' constants and its images, made once.
  struct Atom_Terms {
    // Decides which constants count: images of like sign use rho, c and shift for the Coulomb
    // term, the others d, rmin and alpha for the Morse term.
    bool like;
    float d, rmin, alpha, rho, c, shift;
  };
  std::vector<Image> images;
  const int kt = m.kt;
  std::vector<Atom_Terms> terms;
  terms.reserve(static_cast<size_t>(m.cell_atoms.Atom_Count));
  for (int n = 1; n <= m.cell_atoms.Atom_Count; ++n) {
    const ORVL_Atoms::Atom_Record& a = m.cell_atoms.Atoms(n);
    const int v = a.Index_Slots(1);
    const float w = a.Free_Values(1);
    Atom_Terms t;
    t.like = sign_of(a.Charge) == m.st;
    // The occupancy scales the well depth. For atoms of like sign the pair tables may hold nothing
    // meaningful, but these three values are not used for them.
    t.d = BVEL_Pair_D0(kt, v) * w;
    t.rmin = BVEL_Pair_Rmin(kt, v);
    t.alpha = BVEL_Pair_Alpha(kt, v);
    // The screening length grows with the two radii: 0.6 and 1.4 give 1.48.
    t.rho = 0.74f * (m.rt + list.Radius(v));
    // A species without a principal quantum number gets no Coulomb term (see the map file's warning).
    const float nn = nt * pqn[static_cast<size_t>(v)];
    // Product of the charges and the occupancy over the root of the two quantum numbers: charges 1
    // and 4 at full occupancy, with both numbers 2, give 4 / 2 = 2.
    t.c = nn > 0.0f ? m.qt * a.Charge * w / std::sqrt(nn) : 0.0f;
    // The value of the screened term at the cutoff. Subtracting it from each term brings the
    // repulsion smoothly to zero at rc, so the map has no step where an image drops out.
    t.shift = std::erfc(rc / t.rho) / rc;
    // Images carry the atom's place counted from 0, which must equal the place of its terms in the
    // vector; both are therefore added in the same pass.
    add_atom_images(n - 1, a.Position, cell, rc, images);
    terms.push_back(t);
  }
  const Image_Blocks blocks = block_images(images, cell, rc, ndimx, ndimy, ndimz);

  vx::rt::Arr3<float> grid;
  grid.allocate(ndimx, ndimy, ndimz, 0.0f);
  vx::rt::Arr3<int> counts;
  counts.allocate(ndimx, ndimy, ndimz, 0);
  const vx::rt::M3<float>& mo = cell.Cr_Orth_cel;
  const float rc2 = rc * rc;
  for (int k = 1; k <= ndimz; ++k)
    for (int j = 1; j <= ndimy; ++j)
      for (int i = 1; i <= ndimx; ++i) {
        const Cartesian pt = to_cartesian(mo, grid_fraction(i, j, k, ndimx, ndimy, ndimz));
        float sm = 0.0f, sc = 0.0f;
        int count = 0;
        const int blk = blocks.of(i, j, k);
        for (int q = blocks.first[static_cast<size_t>(blk)]; q < blocks.first[static_cast<size_t>(blk) + 1]; ++q) {
          const Image& im = images[static_cast<size_t>(blocks.index[static_cast<size_t>(q)])];
          const Atom_Terms& t = terms[static_cast<size_t>(im.atom)];
          float d = 0.0f;
          if (!image_within(im, pt, rc, rc2, d)) continue;
          // Counts every image within the cutoff, of either sign; the point listing prints it as
          // the number of contributing terms.
          ++count;
          if (t.like) {
            sc += (std::erfc(d / t.rho) / d - t.shift) * t.c;
          } else {
            // At d = rmin the exponential is 1, e is 0 and the term is -D0, the bottom of the
            // well. Far away e tends to -1 and the term to 0.
            const float e = std::exp(t.alpha * (t.rmin - d)) - 1.0f;
            sm += (e * e - 1.0f) * t.d;
          }
        }
        // The scaling and the addition run in double precision and are rounded once, when the
        // energy is stored.
        grid(i, j, k) = static_cast<float>(static_cast<double>(sm) + 14.39964485168457 * static_cast<double>(sc));
        counts(i, j, k) = count;
      }

  // The energy window needs delta and all three outputs; with one of them absent none is computed
  // or written.
  const bool window = delta && available_volume && minimum_energy && pixel_count;
  float emin = 0.0f, volume = 0.0f;
  int npix = 0;
  if (window) {
    emin = *std::min_element(grid.begin(), grid.end());
    // The upper limit belongs to the window: with a minimum of -1.2 and delta 0.5, points up to
    // and including -0.7 count.
    for (float e : grid)
      if (e <= emin + *delta) ++npix;
    volume = detail::Grid_Points_Volume(cell, npix, ndimx, ndimy, ndimz);
  }

  const std::string code = vx::rt::trim(file_code);
  // Tests whether the option was given, not its value. A given false still writes the file, as a
  // list of points instead of a block.
  if (map_form) {
    const std::string name = code + ".map";
    int u = 0;
    if (!open_map(name, vx::rt::free_unit(), u)) return;
    write_map_head(u, "BVEL", m.printed_key, cell, group, rc);
    vx::rt::write(u, "(a,/,a,/)",
                  " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]",
                  "   (data read from internal table or provided by the user)");
    // Cations come first in the species numbering and anions follow, so these two loops visit each
    // cation-anion pair once.
    for (int i = 1; i <= list.Num_Cations; ++i)
      for (int j = list.Num_Cations + 1; j <= list.Num_Species; ++j) {
        vx::rt::write(u, "(2(a,i3,a,a4),/,3(a,f9.5),/,3(a,f9.5),a)", "   Type", i, ": ", list.Species(i), " with type",
                      j, ": ", list.Species(j), "    D0  =", BVEL_Pair_D0(i, j), "       Rmin =", BVEL_Pair_Rmin(i, j),
                      "  Alpha =", BVEL_Pair_Alpha(i, j), "  Av. Coord.=", BVEL_Pair_Nc(i, j), "    R0  =",
                      BVEL_Pair_R0(i, j), "   R-cutoff =", BVEL_Pair_R_Cutoff(i, j),
                      Reference_Line(BVEL_Pair_Ref_Index(i, j)));
        write_radii(u, list, i, j);
      }
    vx::rt::write(u, "(a,i3,a)", "   Principal Quantum Number (test ion): ", vx::rt::nint(nt),
                  std::string(" for species: ").append(vx::rt::trim(species)));
    for (int s = 1; s <= list.Num_Species; ++s)
      vx::rt::write(u, "(a,i3,a)", "   Principal Quantum Number: ", vx::rt::nint(pqn[static_cast<size_t>(s)]),
                    std::string(" for species: ").append(list.Species(s).view()));
    // Without a number for the test ion every product of quantum numbers is 0, so no Coulomb term
    // is left and the warning names that ion. Otherwise it names the first species lacking one.
    if (!missing_pqn.empty() || nt == 0.0f)
      vx::rt::write(u, "(a)", std::string("   Warning: no principal quantum number for ")
                                  .append(nt == 0.0f ? vx::rt::trim(m.test_key) : missing_pqn)
                                  .append(", its Coulomb terms are left out"));
    vx::rt::write(u, "(a)", " List of atoms  ");
    vx::rt::write(u, "(a)",
                  "      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int i = 1; i <= m.copy.Atom_Count; ++i) {
      const ORVL_Atoms::Atom_Record& a = m.copy.Atoms(i);
      // Leaves out the atoms of the mobile species, which prepare_map marked inactive.
      if (!a.Active) continue;
      vx::rt::write(u, "(a5,2a6,t20,6f12.5)", "Atom ", a.Label.trimmed(), std::string(" ").append(a.Scattering_Symbol.view()),
                    a.Position, a.B_Iso, a.Occupancy, a.Free_Values(1));
    }
    vx::rt::write(u, "(/,a)", " Expanded List of atoms  ");
    vx::rt::write(u, "(a)",
                  "    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int n = 1; n <= m.cell_atoms.Atom_Count; ++n) {
      const ORVL_Atoms::Atom_Record& a = m.cell_atoms.Atoms(n);
      vx::rt::write(u, "(i5,3a6,t23,6f12.5)", n, " Atom ", a.Label.trimmed(),
                    std::string(" ").append(a.Scattering_Symbol.view()), a.Position, a.B_Iso, a.Occupancy,
                    a.Free_Values(1));
    }
    if (window) {
      write_volume_lines(u, *delta, volume, cell);
      vx::rt::write(u, "(a,f10.4,a,i8)", "Minum Energy (in eV):", emin,
                    "  Number of pixels with Emin < Energy < Emin+Delta: ", npix);
    }
    write_grid_lines(u, ndimx, ndimy, ndimz);
    if (!*map_form) {
      vx::rt::write(u, "(a)", "    X         Y         Z        Energy(eV)   #Contr.Terms");
      for (int k = 1; k <= ndimz; ++k)
        for (int j = 1; j <= ndimy; ++j)
          for (int i = 1; i <= ndimx; ++i)
            vx::rt::write(u, "(3f10.5,f14.6,i12)", static_cast<float>(i - 1) / static_cast<float>(ndimx),
                          static_cast<float>(j - 1) / static_cast<float>(ndimy),
                          static_cast<float>(k - 1) / static_cast<float>(ndimz), grid(i, j, k),
                          std::min(counts(i, j, k), 32767));
    } else {
      vx::rt::write(u, "(a)", "DENSITY_MAP");
      vx::rt::write(u, "(10g14.5)", std::vector<float>(grid.data(), grid.data() + grid.size()));
    }
    close_map(name, u);
    // Err_BV is shared by the module and not cleared in this routine, so it must be false when the
    // map starts; an error left from earlier would end the call here.
    if (Err_BV) return;
  }
  write_grid(grid, cell, "Bond Valence Energy Landscape", code + "_bvel");
  if (Err_BV) return;
  // The outputs are set last, so a failure on the way leaves the caller's variables as they were.
  if (window) {
    *available_volume = volume;
    *minimum_energy = emin;
    *pixel_count = npix;
  }
}

void Calc_BVS_Map(const BV_Atom_List& list, const Space_Group& group, const Cell_Type& cell,
                  std::string_view file_code, int ndimx, int ndimy, int ndimz, std::string_view species, float rc,
                  std::optional<float> delta, float* available_volume) {
  if (list.Num_Atoms < 1) return;
  Map_Setup m;
  if (!prepare_map(list, group, ndimx, ndimy, ndimz, species, rc, false, m)) return;

  // The valence: the number after "+", or after "-" for an anion.
  float valence = 0.0f;
  {
    // Takes the single digit after the sign as a magnitude, because the sums it is compared with
    // are positive: "Li+1" gives 1 and "O-2" gives 2. A key without a sign leaves 0.
    const size_t at = m.printed_key.find('+') != std::string::npos ? m.printed_key.find('+') : m.printed_key.find('-');
    if (at != std::string::npos) valence = static_cast<float>(m.printed_key[at + 1] - '0');
  }

  struct Atom_Terms {
    bool like;
    // w is the occupancy, d0 and b0 are the bond-valence parameters, and f is the contact distance
    // for atoms of like sign, just under the sum of the two radii.
    float w, f, d0, b0;
  };
  const int kt = m.kt;
  std::vector<Atom_Terms> terms;
  std::vector<Image> images;
  for (int n = 1; n <= m.cell_atoms.Atom_Count; ++n) {
    const ORVL_Atoms::Atom_Record& a = m.cell_atoms.Atoms(n);
    const int v = a.Index_Slots(1);
    terms.push_back({sign_of(a.Charge) == m.st, a.Free_Values(1), 0.99f * (m.rt + list.Radius(v)), BVS_Pair_d0(kt, v),
                     BVS_Pair_B0(kt, v)});
    add_atom_images(n - 1, a.Position, cell, rc, images);
  }
  const Image_Blocks blocks = block_images(images, cell, rc, ndimx, ndimy, ndimz);

  vx::rt::Arr3<float> grid;
  grid.allocate(ndimx, ndimy, ndimz, 0.0f);
  struct Candidate {
    float x, y, z, sum, dev;
  };
  std::vector<Candidate> candidates;
  int accepted = 0;
  const vx::rt::M3<float>& mo = cell.Cr_Orth_cel;
  const float rc2 = rc * rc;
  for (int k = 1; k <= ndimz; ++k)
    for (int j = 1; j <= ndimy; ++j)
      for (int i = 1; i <= ndimx; ++i) {
        const V3<float> p = grid_fraction(i, j, k, ndimx, ndimy, ndimz);
        const Cartesian pt = to_cartesian(mo, p);
        float s = 0.0f, r = 0.0f;
        const int blk = blocks.of(i, j, k);
        for (int q = blocks.first[static_cast<size_t>(blk)]; q < blocks.first[static_cast<size_t>(blk) + 1]; ++q) {
          const Image& im = images[static_cast<size_t>(blocks.index[static_cast<size_t>(q)])];
          const Atom_Terms& t = terms[static_cast<size_t>(im.atom)];
          float d = 0.0f;
          if (!image_within(im, pt, rc, rc2, d)) continue;
          // Like signs add to a steep repulsion measure that is 1 at the contact distance. Unlike
          // signs add a bond valence, which is 1 at d = d0 for a fully occupied site and about
          // 0.37 one b0 farther out.
          if (t.like)
            r += std::pow(t.f / d, 18.0f);
          else
            s += t.w * std::exp((t.d0 - d) / t.b0);
        }
        const float dev = std::abs(s - valence);
        if (delta) {
          // The repulsion limit amounts to a minimum distance: a single image of like sign passes
          // from about 1.29 times its contact distance, so from about 2.56 for f = 1.98. Points
          // that fail keep the 0 from the allocation.
          if (dev <= *delta && r <= 0.01f) {
            ++accepted;
            grid(i, j, k) = s;
          }
          continue;
        }
        grid(i, j, k) = s;
        // The list holds at most ndimx candidates. Once it is full, later points neither join it
        // nor replace a neighbour, so the scan order matters then.
        if (dev < 0.15f && static_cast<int>(candidates.size()) < ndimx) {
          bool near = false;
          for (Candidate& c : candidates) {
            if (ORVL_Geometry_Calculations::Cell_Distance(p, V3<float>{c.x, c.y, c.z}, cell) >= 0.8f) continue;
            near = true;
            // Points closer than 0.8 to a candidate count as the same site, and the better one
            // stands for it. For valence 1, a sum of 0.97 replaces a neighbouring 0.90, position
            // included. The search ends at the first neighbour found.
            if (std::abs(valence - c.sum) > dev) c = {p(1), p(2), p(3), s, dev};
            break;
          }
          if (!near) candidates.push_back({p(1), p(2), p(3), s, dev});
        }
      }

  const int mcount = static_cast<int>(candidates.size());
  vx::rt::Vec<int> order;
  // With delta no candidates are gathered, and order stays unallocated; the listing below then
  // does not read it.
  if (!delta && mcount > 0) {
    vx::rt::Vec<float> devs;
    devs.allocate(mcount);
    order.allocate(mcount);
    for (int c = 1; c <= mcount; ++c) devs(c) = candidates[static_cast<size_t>(c - 1)].dev;
    orvl_math_general::sort_r(devs, mcount, order);
  }
  float volume = 0.0f;
  // The points that passed both limits are turned into a volume only when the caller asked for it.
  if (delta && available_volume)
    volume = detail::Grid_Points_Volume(cell, accepted, ndimx, ndimy, ndimz);

  const std::string code = vx::rt::trim(file_code);
  const std::string name = code + ".map";
  int u = 0;
  if (!open_map(name, 63, u)) return;
  write_map_head(u, "BVS", m.printed_key, cell, group, rc);
  vx::rt::write(u, "(/,a,/,a,/)", " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                "   (data read from internal table or provided by the user)");
  for (int i = 1; i <= list.Num_Cations; ++i)
    for (int j = list.Num_Cations + 1; j <= list.Num_Species; ++j) {
      vx::rt::write(u, "(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", i, ": ", list.Species(i), " with type", j, ": ",
                    list.Species(j), " d0=", BVS_Pair_d0(i, j), "    B0=", BVS_Pair_B0(i, j),
                    Reference_Line(BVS_Pair_Ref_Index(i, j)));
      write_radii(u, list, i, j);
    }
  vx::rt::write(u, "(a)", "! List ot atoms  ");
  // Prints the caller's own list, so the atoms of the test species appear here although the sums
  // used the prepared copy.
  for (int i = 1; i <= std::min(list.Num_Atoms, list.Atoms.size()); ++i) {
    const ORVL_Atoms::Atom_Record& a = list.Atoms(i);
    vx::rt::write(u, "(a,t20,5f12.5)",
                  std::string("Atom ").append(a.Label.trimmed()).append("  ").append(a.Scattering_Symbol.view()),
                  a.Position, a.B_Iso, a.Occupancy);
  }
  if (!delta) {
    vx::rt::write(u, "(a)", std::string("! List ot favourable positions for inserting the species ")
                                .append(vx::rt::trim(m.printed_key)));
    for (int n = 1; n <= mcount; ++n) {
      // The sorted places count from 1 and the candidate vector from 0, hence the subtraction.
      const Candidate& c = candidates[static_cast<size_t>(order(n) - 1)];
      vx::rt::write(u, "(a,i4,a,3f10.5,a,f8.3)", "#", n, "  Position: (", c.x, c.y, c.z, ")  Valence: ", c.sum);
    }
  } else if (available_volume) {
    write_volume_lines(u, *delta, volume, cell);
  }
  write_grid_lines(u, ndimx, ndimy, ndimz);
  vx::rt::write(u, "(a)", "DENSITY_MAP");
  vx::rt::write(u, "(10g14.5)", std::vector<float>(grid.data(), grid.data() + grid.size()));
  close_map(name, u);
  if (Err_BV) return;
  write_grid(grid, cell, "Bond Valence Map", code + "_bvs");
  if (Err_BV) return;
  // Set only after both files were written, so a failure leaves the caller's value alone.
  if (delta && available_volume) *available_volume = volume;
}

}  // namespace ORVL_Bond_Valence
