// Step 3 of the Fourier program for a maximum-entropy density file: the file's grid on the cell, the rest of a
// partial map filled from the symmetry of the group.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Cell_Input.hpp"
#include "Fourier_Run.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace Fourier_Program {

namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// Loads a density map from a formatted text file onto the grid of the run. read_mem_density is the
// entry: read_mem_file checks the header and collects the densities in a Mem_File, then the entry
// sizes the cell grid, places the values in run.RHO and, for a map over part of the cell, copies
// them to symmetry-equivalent nodes. run.spg must therefore be set before a partial map is read.
// Failures are reported through fail, and run.map_computed turns true only after the statistics
// are done.
bool fail(Fourier_Run& run, std::string_view message) {
  report_fourier_failure(run, message);
  return false;
}

// The file's own box before it is placed on the cell: n counts its nodes per axis, and lower and
// upper are its limits as fractions of the cell. The values keep the file's order, first axis
// fastest and third slowest.
struct Mem_File {
  int n[3] = {0, 0, 0};
  float lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0};
  float matrix[3][3] = {};
  std::vector<float> values;
};

bool read_line(int unit, std::string& line) { return vx::rt::read_line(unit, line).ok(); }

// Returns false once a failure has been reported. The unit stays open either way, and the caller
// closes it.
bool read_mem_file(Fourier_Run& run, int unit, Mem_File& f) {
  std::string line;
  // The first line is read and dropped, as the second read overwrites it; the three grid counts
  // come from the second.
  if (!read_line(unit, line) || !read_line(unit, line) ||
      !vx::rt::read_from(line, "(3i4)", f.n[0], f.n[1], f.n[2]).ok())
    return fail(run, "Reading the header of the Maximum Entropy Density file");
  for (int r = 0; r < 3; ++r) {
    if (!read_line(unit, line) || !vx::rt::read_from(line, "(2f6.3,2x,3f6.3)", f.lower[r], f.upper[r], f.matrix[r][0],
                                                     f.matrix[r][1], f.matrix[r][2])
                                      .ok())
      return fail(run, "Reading the axes of the Maximum Entropy Density file");
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Exact comparison is enough, because 0 and 1 have exact float values. Any permuted or
      // tilted axis is refused, so the placing loops can take file axes as cell axes.
      if (f.matrix[r][c] != (r == c ? 1.0f : 0.0f))
        return fail(run, "Maximum Entropy Density file: only the axes a, b, c in this order (identity matrix) are read");
    }
    if (f.n[r] < 1 || f.n[r] > Max_Grid) return fail(run, "Maximum Entropy Density file: wrong number of grid points");
    // The first two tests are written as negated comparisons so that a NaN limit fails them too:
    // any comparison with NaN is false.
    if (!(f.upper[r] > 0.0f) || !(f.upper[r] - f.lower[r] > 0.0f) || f.lower[r] < 0.0f || f.upper[r] > 1.0001f)
      return fail(run, "Maximum Entropy Density file: wrong limits of the map");
  }
  // The file's own grid is held while it is read: it has the bound of every map.
  if (const std::string fault = grid_size_fault(f.n[0], f.n[1], f.n[2]); !fault.empty()) return fail(run, fault);
  // Each count is widened before multiplying, so the product is not formed in int.
  const size_t total = static_cast<size_t>(f.n[0]) * static_cast<size_t>(f.n[1]) * static_cast<size_t>(f.n[2]);
  try {
    f.values.assign(total, 0.0f);
  } catch (const std::bad_alloc&) {
    return fail(run, "Allocating memory for RHOr array");
  }
  if (!read_line(unit, line)) return fail(run, "Reading the Maximum Entropy Density file");
  size_t done = 0;
  int line_number = 6;  // the header, the three axes and the line before the densities
  while (done < total) {
    if (!read_line(unit, line)) return fail(run, "Reading the densities of the Maximum Entropy Density file");
    ++line_number;
    float v[8] = {};
    if (!vx::rt::read_from(line, "(8f10.3)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]).ok())
      return fail(run, "Reading the densities of the Maximum Entropy Density file");
    // The last line may be only partly used: with 10 nodes, the second line supplies two values
    // and its other fields are ignored.
    for (int i = 0; i < 8 && done < total; ++i) {
      // A single NaN or infinity would spoil the mean and sigma of the whole map, so it is refused
      // here, where its line can still be named.
      if (!std::isfinite(v[i]))
        return fail(run, "Maximum Entropy Density file " + run.mem_file + ", line " + std::to_string(line_number) +
                             ": the density " + Cell_Input::Number_Text(v[i]) + " is not a finite number");
      f.values[done++] = v[i];
    }
  }
  return true;
}

// The nearest integer, halves away from zero.
int nearest(double x) { return static_cast<int>(x < 0.0 ? std::ceil(x - 0.5) : std::floor(x + 0.5)); }

}  // namespace

void read_mem_density(Fourier_Run& run) {
  run.error_flag = false;
  // Cleared first, so that every early return below leaves the run marked as having no map.
  run.map_computed = false;
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, run.mem_file, {"old", "read", "rewind", "formatted"}).ok()) {
    fail(run, "Opening the Maximum Entropy Density file: " + run.mem_file);
    return;
  }
  Mem_File f;
  const bool read = read_mem_file(run, unit, f);
  // Closed before the result is examined, so a failed read releases the unit as well.
  vx::rt::close(unit);
  if (!read) return;

  // A file over part of the cell: its nodes keep their places, lower + (i-1) step, and the multiplier of an
  // axis is the number of such boxes in the cell.
  int mult[3] = {1, 1, 1}, grid[3], offset[3] = {0, 0, 0};
  bool partial = false;
  // One short axis makes the whole map partial. An axis that spans the full cell then still gets
  // the multiplier 1.
  for (int a = 0; a < 3; ++a) partial = partial || f.upper[a] - f.lower[a] < 0.999f;
  for (int a = 0; a < 3; ++a) {
    // The multiplier of a sliver of a cell is absurd: the axis is refused before anything is counted in int.
    const double boxes =
        partial ? std::max(1.0, std::floor(1.0 / static_cast<double>(f.upper[a] - f.lower[a]) + 0.5)) : 1.0;
    if (!(boxes * f.n[a] <= Max_Grid)) {
      fail(run, "Grid dimensions above 1048576 points along an axis: check the cell and the indices");
      return;
    }
    mult[a] = static_cast<int>(boxes);
    grid[a] = f.n[a] * mult[a];
    // Limits 0.25 to 0.5 with 16 points give 4 boxes, a grid of 64 and an offset of 16, so the
    // first node of the file lands on index 17.
    if (partial) offset[a] = nearest(static_cast<double>(f.lower[a]) * grid[a]);
    // A partial map is spread over the whole cell, so its limits become 0 and 1; a full map keeps
    // those of the file.
    run.map_limits(a + 1, 1) = partial ? 0.0f : f.lower[a];
    run.map_limits(a + 1, 2) = partial ? 1.0f : f.upper[a];
    run.grid_step(a + 1) = 1.0f / static_cast<float>(grid[a]);
    run.grid(a + 1) = grid[a];
  }
  // The earlier check covered only the file's box. Doubling all three axes makes eight times as
  // many nodes, so the enlarged grid is tested again.
  if (const std::string fault = grid_size_fault(grid[0], grid[1], grid[2]); !fault.empty()) {
    fail(run, fault);
    return;
  }
  run.RHO.deallocate();
  std::vector<unsigned char> marker;
  try {
    run.RHO.allocate(grid[0], grid[1], grid[2]);
    marker.assign(run.RHO.size(), 0);
  } catch (const std::bad_alloc&) {
    // The marker may be what failed to fit, after RHO was already allocated, so the map is
    // released here too.
    run.RHO.deallocate();
    fail(run, "Allocating memory for RHO array");
    return;
  }
  // Turns node indices from 1 into a storage offset, first axis fastest. On a 4 by 3 section,
  // (1,2,1) is offset 4 and (1,1,2) is offset 12.
  const auto at = [&](int i, int j, int k) {
    return static_cast<size_t>(i - 1) +
           static_cast<size_t>(grid[0]) * (static_cast<size_t>(j - 1) + static_cast<size_t>(grid[1]) * (k - 1));
  };
  float* rho = run.RHO.data();
  size_t v = 0;
  for (int k = 1; k <= f.n[2]; ++k)
    for (int j = 1; j <= f.n[1]; ++j)
      for (int i = 1; i <= f.n[0]; ++i, ++v) {
        // The remainder wraps a box that runs past the cell edge: with grid 64 and offset 60, the
        // sixth node goes to index 2.
        const int gi = (i - 1 + offset[0]) % grid[0] + 1, gj = (j - 1 + offset[1]) % grid[1] + 1,
                  gk = (k - 1 + offset[2]) % grid[2] + 1;
        rho[at(gi, gj, gk)] = f.values[v];
        // The marker records which nodes are filled, which the density cannot tell, since zero is
        // a valid value.
        marker[at(gi, gj, gk)] = 1;
      }
  if (partial) {
    vx::rt::Mat<float> orbit(3, 192);
    for (int i = 1; i <= f.n[0]; ++i)
      for (int j = 1; j <= f.n[1]; ++j)
        for (int k = 1; k <= f.n[2]; ++k) {
          const int gi = (i - 1 + offset[0]) % grid[0] + 1, gj = (j - 1 + offset[1]) % grid[1] + 1,
                    gk = (k - 1 + offset[2]) % grid[2] + 1;
          const vx::rt::V3<float> p{static_cast<float>(gi - 1) * run.grid_step(1),
                                    static_cast<float>(gj - 1) * run.grid_step(2),
                                    static_cast<float>(gk - 1) * run.grid_step(3)};
          int n = 0;
          CS::Equivalent_Positions(p, run.spg, n, orbit);
          // Read back from the map because these loops run with the third axis fastest, so the
          // running counter of the file order does not apply.
          const float value = rho[at(gi, gj, gk)];
          for (int q = 2; q <= std::min(n, orbit.extent(2)); ++q) {
            // The image is rounded to its nearest node, since float coordinates seldom fall
            // exactly on one: 0.375 on a grid of 64 gives index 25.
            const int qi = nearest(static_cast<double>(orbit(1, q)) / static_cast<double>(run.grid_step(1))) + 1;
            const int qj = nearest(static_cast<double>(orbit(2, q)) / static_cast<double>(run.grid_step(2))) + 1;
            const int qk = nearest(static_cast<double>(orbit(3, q)) / static_cast<double>(run.grid_step(3))) + 1;
            // Images that round outside 1 to the grid count are passed over, which keeps both
            // arrays within bounds.
            if (qi < 1 || qi > grid[0] || qj < 1 || qj > grid[1] || qk < 1 || qk > grid[2]) continue;
            unsigned char& m = marker[at(qi, qj, qk)];
            // The first value to reach a node stays: densities from the file are never replaced by
            // an image, nor one image by a later one.
            if (m != 0) continue;
            m = 1;
            rho[at(qi, qj, qk)] = value;
          }
        }
  }
  ORVL_Density_Maps::init_err_density_maps();
  ORVL_Density_Maps::Density_Map_Statistics(run.RHO, run.rho_max, run.rho_min, run.rho_mean, run.rho_sigma);
  run.map_computed = true;
}

}  // namespace Fourier_Program
