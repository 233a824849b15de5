// Step 6 of the Fourier program: the binary map file, written beside its name and put in place when complete.
#include <string>

#include "Fourier_Run.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "rt/binary.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Fourier_Program {

// Puts the run's settings, its map and, if there are any, its peaks into one unformatted file.
// fourier_main calls it after the report, when a "file bin" directive was given; a failure sets
// error_flag, so no exports follow.
void write_binary_map(Fourier_Run& run) {
  run.error_flag = false;
  if (run.bin_unit > 0 && vx::rt::is_open(run.bin_unit)) vx::rt::close(run.bin_unit);
  // A map file that was not written to its end never replaces the one of an earlier run.
  const std::string partial = run.bin_file + ".part";
  run.bin_unit = vx::rt::free_unit();
  if (!vx::rt::open(run.bin_unit, partial, {"replace", "write", "rewind", "unformatted"}).ok()) {
    run.bin_unit = 0;
    report_fourier_failure(run, "Opening the Binary File: " + run.bin_file);
    return;
  }
  const int u = run.bin_unit;
  using vx::rt::bin_text;
  // The order of the records from here on is the file's layout: a program that reads the file must
  // take them in the same order and with the same types.
  vx::rt::write_binary(u, run.title, bin_text("04.06", 5));
  ORVL_Cell_Metrics::Write_Binary_Cell(run.cell, u);
  ORVL_Crystallographic_Symmetry::Write_Binary_Space_Group(run.spg, u);
  ORVL_Atoms::Write_Binary_Atom_List(run.atoms, u);
  vx::rt::write_binary(u, bin_text(run.inp_file, 150), bin_text(run.bin_file, 150), bin_text(run.fou_file, 150),
                       bin_text(run.atm_file, 150));
  vx::rt::write_binary(u, run.col_h, run.col_k, run.col_l, run.col_fo, run.col_fc, run.col_si, run.col_ph, run.col_a,
                       run.col_b, run.list_state, run.dist_min, run.dist_max, run.angle_dist_max, run.f000_term,
                       run.scale, run.map_kind, run.s_min, run.s_max, run.n_sigma, run.n_peaks_wanted);
  // The three extents come before the density, so that a reader can size its array before it reads
  // the values.
  vx::rt::write_binary(u, run.RHO.extent(1), run.RHO.extent(2), run.RHO.extent(3), run.rho_min, run.rho_max);
  vx::rt::write_binary(u, run.map_limits(1, 1), run.map_limits(1, 2), run.map_limits(2, 1), run.map_limits(2, 2),
                       run.map_limits(3, 1), run.map_limits(3, 2), run.grid_step, run.rho_mean, run.rho_sigma);
  vx::rt::write_binary(u, run.RHO);
  // With no peaks the file ends after the density. Otherwise a second atom list follows, the peaks
  // merged with the atoms.
  if (run.n_peaks > 0) {
    ORVL_Atoms::Atom_List peaks_as_atoms;
    vx::rt::Mat<float> peaks(4, run.n_peaks);
    for (int i = 1; i <= run.n_peaks; ++i)
      for (int r = 1; r <= 4; ++r) peaks(r, i) = run.PEAKS(r, i);
    ORVL_Atoms::Merge_Peaks_With_Atoms(run.cell, run.atoms, run.n_peaks, peaks, run.spg, peaks_as_atoms);
    ORVL_Atoms::Write_Binary_Atom_List(peaks_as_atoms, u);
    ORVL_Atoms::Release_Atom_List(peaks_as_atoms);
  }
  // The close comes before the rename, and its status counts as part of the writing. If it fails,
  // the rename is skipped, the partial file is removed and the earlier map file stays.
  const bool written = vx::rt::close(u).ok();
  run.bin_unit = 0;
  if (!written || !vx::rt::rename_file(partial, run.bin_file)) {
    vx::rt::remove_file(partial);
    report_fourier_failure(run, "Writing the Binary File: " + run.bin_file);
  }
}

}  // namespace Fourier_Program
