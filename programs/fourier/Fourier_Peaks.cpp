// Step 4 of the Fourier program: the highest maxima of the map, their site factors and the peaks file.
#include <new>
#include <string>
#include <utility>

#include "Fourier_Run.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Fourier_Program {

namespace CM = ORVL_Console_Messages;

void write_peak_list(const Fourier_Run& run, int unit) {
  vx::rt::write_line(unit, vx::rt::sformat("(a,i5)", "       Number of Peaks = ", run.n_peaks));
  vx::rt::write_line(unit, " ");
  std::string head;
  for (const auto& [column, text] : {std::pair{8, "Peak"}, {16, "x/a"}, {26, "y/b"}, {36, "z/c"}, {45, "Occ"},
                                     {54, "Density"}}) {
    head.resize(static_cast<size_t>(column - 1), ' ');
    head.append(text);
  }
  vx::rt::write_line(unit, head);
  vx::rt::write_line(unit, " ");
  for (int i = 1; i <= run.n_peaks; ++i) {
    std::string name = "Pk_" + std::to_string(i);
    if (name.size() < 11) name.insert(0, 11 - name.size(), ' ');
    vx::rt::write_line(unit, name + vx::rt::sformat("(5f10.4)", run.PEAKS(1, i), run.PEAKS(2, i), run.PEAKS(3, i),
                                                    run.PEAKS(4, i), run.PEAKS(5, i)));
  }
}

void write_peaks_file(Fourier_Run& run) {
  run.error_flag = false;
  run.PEAKS.deallocate();
  run.n_peaks = 0;
  if (run.n_peaks_wanted <= 0) {
    CM::Print_Error_Report("Number of peaks to found is zero", run.out_unit);
    run.error_flag = true;
    return;
  }
  // A map has no more maxima than points: the list is never made longer than the grid.
  if (static_cast<size_t>(run.n_peaks_wanted) > run.RHO.size()) run.n_peaks_wanted = static_cast<int>(run.RHO.size());
  int found = run.n_peaks_wanted;
  try {
    run.PEAKS.allocate(5, run.n_peaks_wanted);
    ORVL_Density_Maps::init_err_density_maps();
    // Holes count as peaks: a difference map lists its deepest minima beside its maxima.
    ORVL_Density_Maps::Search_Density_Peaks(run.RHO, run.spg, run.cell, found, run.PEAKS, true);
  } catch (const std::bad_alloc&) {
    run.PEAKS.deallocate();
    CM::Print_Error_Report("Allocating memory for the peak search", run.out_unit);
    run.error_flag = true;
    return;
  }
  run.n_peaks = found;
  run.n_peaks_wanted = found;
  for (int i = 1; i <= run.n_peaks; ++i) {
    run.PEAKS(5, i) = run.PEAKS(4, i);
    run.PEAKS(4, i) = ORVL_Crystallographic_Symmetry::Site_Occupancy_Factor(
        {run.PEAKS(1, i), run.PEAKS(2, i), run.PEAKS(3, i)}, run.spg);
  }
  const int unit = vx::rt::free_unit();
  if (!vx::rt::open(unit, run.pks_file, {"replace", "write", "rewind", "formatted"}).ok()) {
    CM::Print_Error_Report("Opening the Peaks Information File: " + run.pks_file);
    run.error_flag = true;
    return;
  }
  write_peak_list(run, unit);
  if (!vx::rt::close(unit).ok()) {
    CM::Print_Error_Report("Writing the Peaks Information File: " + run.pks_file, run.out_unit);
    run.error_flag = true;
  }
}

}  // namespace Fourier_Program
