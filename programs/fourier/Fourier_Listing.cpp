// Step 5 of the Fourier program: the framed sections of the listing.
#include <algorithm>
#include <string>

#include "Fourier_Run.hpp"
#include "Staged_Output.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Fourier_Program {

namespace {

// Writes the framed sections of the listing to an open unit, in a fixed order, from the results
// held in the run. write_fourier_report is the entry: it first stores the short title in the run,
// which frame then prints above each section. Sections on atoms, peaks, structure factors and
// distances appear only when the counts and options of the run call for them. The section helpers
// take the run as const and build their lines by column with at. The distance section first merges
// atoms and peaks into a temporary list, which it releases at the end.
void line(int unit, std::string_view text) { vx::rt::write_line(unit, text); }

void frame(const Fourier_Run& run, int unit, std::string_view name) {
  line(unit, " !----");
  line(unit, std::string(" !----  FOURIER  PROGRAM ").append(run.version_text.str()));
  line(unit, std::string(" !----     ").append(name));
  line(unit, std::string(" !----  ").append(run.short_title.trimmed()));
  line(unit, " !----");
  line(unit, " ");
}

// Text put at a column (from 1) of a line, blanks before it.
void at(std::string& s, int column, std::string_view text) {
  // Blanks are added only while the text is short of the column: column 8 on an empty string gives
  // seven blanks. A string already past the column is not cut, and the new text follows it
  // directly.
  if (s.size() < static_cast<size_t>(column - 1)) s.resize(static_cast<size_t>(column - 1), ' ');
  s.append(text);
}

void set_short_title(Fourier_Run& run) {
  std::string t = run.title.trimmed();
  // The result has at most 75 characters. A title of 72 or fewer stays whole, while one of 73 or
  // more keeps its first 72 and gains three dots, 72 + 3 = 75.
  if (t.size() > 75) t.resize(75);
  if (t.size() > 72) t = t.substr(0, 72).append("...");
  run.short_title = t;
}

void files_section(const Fourier_Run& run, int unit) {
  // A file that is not shown leaves no line at all, not an empty label.
  const auto file = [&](std::string_view label, const std::string& name, bool shown) {
    if (shown) line(unit, std::string("       ").append(label).append(name));
  };
  file("  Input Data:  ", run.inp_file, vx::rt::file_exists(run.inp_file));
  // The listing being written stands under its work name until the run ends.
  file(" Output Data:  ", run.out_file,
       vx::rt::file_exists(run.out_file) || vx::rt::file_exists(Staged_Output::Work_Name(run.out_file)));
  file(" HKL- F Data:  ", run.fou_file, !run.fou_file.empty() && vx::rt::file_exists(run.fou_file));
  file("   Atom Data:  ", run.atm_file, !run.atm_file.empty() && vx::rt::file_exists(run.atm_file));
  // The binary and peaks files go by the flags of the run, unlike the lines above, which look on
  // the disk.
  file(" Binary Data:  ", run.bin_file, run.bin_given == 1);
  file("  Peaks Data:  ", run.pks_file, run.scan_given == 1);
}

void fft_section(const Fourier_Run& run, int unit) {
  std::string s;
  at(s, 8, "Type: " + map_kind_name(run.map_kind));
  line(unit, s);
  line(unit, " ");
  const char* names[3][2] = {{"Nx = ", "Dx = "}, {"Ny = ", "Dy = "}, {"Nz = ", "Dz = "}};
  for (int a = 1; a <= 3; ++a) {
    s.clear();
    if (a == 1) at(s, 8, "Grid Dimensions:    ");
    at(s, 28, std::string(names[a - 1][0]).append(vx::rt::sformat_fitted("(i4)", run.grid(a))));
    // The step is a fraction of the cell edge: 64 points give 0.015625, printed as 0.016. A grid
    // count of zero prints a step of zero, which avoids the division.
    const float step = run.grid(a) != 0 ? 1.0f / static_cast<float>(run.grid(a)) : 0.0f;
    at(s, 40, std::string(names[a - 1][1]).append(vx::rt::sformat_fitted("(f6.3)", step)));
    line(unit, s);
  }
  line(unit, " ");
  s.clear();
  at(s, 8, vx::rt::sformat_fitted("(a,i8)", "Reflections used: ", run.n_refl_used));
  line(unit, s);
  line(unit, " ");
  const char* axes[3] = {"H", "K", "L"};
  for (int a = 1; a <= 3; ++a) {
    // With no reflections held, the index limits print as 0, whatever hkl_max and hkl_min contain.
    const bool any = run.n_refl > 0;
    s.clear();
    at(s, 28, vx::rt::sformat_fitted("(a,a,i4,a,a,a,i4,a)", axes[a - 1], " max = ", any ? run.hkl_max(a) : 0, "     ",
                              axes[a - 1], " min = ", any ? run.hkl_min(a) : 0, "     "));
    line(unit, s);
  }
  line(unit, " ");
  s.clear();
  at(s, 8, vx::rt::sformat_fitted("(a,f10.3)", "F000 = ", run.f000_term));
  at(s, 38, vx::rt::sformat_fitted("(a,f10.3)", "Scale = ", run.scale));
  line(unit, s);
  line(unit, " ");
  s.clear();
  at(s, 8, vx::rt::sformat_fitted("(a,f12.3)", "Density Max: ", run.rho_max));
  at(s, 38, vx::rt::sformat_fitted("(a,f12.3)", "Density Min: ", run.rho_min));
  line(unit, s);
  s.clear();
  at(s, 8, vx::rt::sformat_fitted("(a,f12.3)", "Average Den: ", run.rho_mean));
  at(s, 38, vx::rt::sformat_fitted("(a,f12.3)", "  Sigma Den: ", run.rho_sigma));
  line(unit, s);
}

void structure_factor_section(const Fourier_Run& run, int unit) {
  line(unit, "");
  line(unit, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + run.fou_file);
  line(unit, "  ===================================================================== ");
  line(unit, "");
  line(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
  // The list runs over n_refl, the reflections held, not over n_refl_used of the FFT section, and
  // has no upper limit on its length. With none held, only the headings appear.
  for (int i = 1; i <= run.n_refl; ++i) {
    const ORVL_Reflection_Utilities::Reflection_Record& r = run.refl(i);
    line(unit, vx::rt::sformat_fitted("(5x,3i4,3x,2f14.5,f14.3,f16.5)", r.H(1), r.H(2), r.H(3), r.Fo, r.Fc, r.Phase, r.S));
  }
  line(unit, "");
  line(unit, "");
  line(unit, "");
}

// The atoms with the first `count` peaks near them, and those peaks near no atom as "Pk_" entries.
void merged_list(const Fourier_Run& run, int count, ORVL_Atoms::Atom_List& merged) {
  // The matrix keeps one column even for a count of zero, so it never has an empty extent; the
  // count passed beside it tells how many columns matter.
  vx::rt::Mat<float> peaks(4, count > 0 ? count : 1);
  // Rows 1 to 3 are the coordinates and row 4 the site factor that write_peaks_file put there. The
  // density in row 5 is not carried into the merged list.
  for (int i = 1; i <= count; ++i)
    for (int r = 1; r <= 4; ++r) peaks(r, i) = run.PEAKS(r, i);
  ORVL_Atoms::Merge_Peaks_With_Atoms(run.cell, run.atoms, count, peaks, run.spg, merged);
}

void distance_section(const Fourier_Run& run, int unit) {
  // The peaks come highest first: a cut list keeps the highest.
  const int count = std::min(run.n_peaks, Max_Distance_Peaks);
  ORVL_Atoms::Atom_List merged;
  merged_list(run, count, merged);
  line(unit, " ");
  line(unit, "   In the following list <Chem> corresponds to the number of the peak that ");
  line(unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
  // The note appears only when peaks were cut, so a reader can tell a shortened list from a full
  // one.
  if (count < run.n_peaks)
    line(unit, "   Only the first " + std::to_string(count) + " of the " + std::to_string(run.n_peaks) +
                   " peaks are taken into the distances and angles");
  ORVL_Atoms::Write_Atom_List(merged, 0, unit);
  line(unit, " ");
  ORVL_Geometry_Calculations::Print_Distances_Angles(run.dist_max, run.angle_dist_max, run.cell, run.spg, merged,
                                                     unit, Max_Distance_Lines);
  // A failure in the geometry step becomes text in the listing: run.error_flag is not touched, the
  // merged list is still released, and the report goes on.
  if (ORVL_Geometry_Calculations::Err_Geom_Calc) {
    line(unit, "");
    line(unit, ORVL_Geometry_Calculations::Err_Geom_Calc_Mess.str());
    line(unit, " WARNING: Further distance calculations suppressed! ");
  }
  ORVL_Atoms::Release_Atom_List(merged);
}

}  // namespace

void write_fourier_report(Fourier_Run& run, int unit) {
  // This must come before the first frame, since every frame prints run.short_title.
  set_short_title(run);
  frame(run, unit, "Files Information");
  files_section(run, unit);
  line(unit, " ");
  frame(run, unit, "Cell parameters Information");
  ORVL_Cell_Metrics::Write_Crystal_Cell(run.cell, unit);
  line(unit, " ");
  frame(run, unit, "Space Group Information");
  ORVL_Crystallographic_Symmetry::Write_Space_Group_Info(run.spg, unit);
  line(unit, " ");
  frame(run, unit, "FFT Information");
  fft_section(run, unit);
  line(unit, " ");
  // The test comes before the frame, so a run without atoms shows no empty heading. The peaks
  // below are handled alike.
  if (run.atoms.Atom_Count > 0) {
    frame(run, unit, "Atoms Information");
    ORVL_Atoms::Write_Atom_List(run.atoms, 0, unit);
    line(unit, " ");
  }
  if (run.n_peaks > 0) {
    frame(run, unit, "Scan Peaks Information");
    write_peak_list(run, unit);
    line(unit, " ");
  }
  // list_state selects two lists: 1 gives the atoms in the cell, 2 the distances and angles, 3
  // both. This half also needs atoms to expand.
  if ((run.list_state == 1 || run.list_state == 3) && run.atoms.Atom_Count > 0) {
    frame(run, unit, "Atoms List in the Unit Cell");
    ORVL_Atoms::Atom_List cell_atoms;
    // The expanded atoms go into a list of their own, so run.atoms still holds the original atoms
    // when the distance section merges them with the peaks.
    ORVL_Atoms::Expand_Atoms_To_Cell(run.spg, run.atoms, cell_atoms, true);
    ORVL_Atoms::Write_Atom_List(cell_atoms, 0, unit);
    ORVL_Atoms::Release_Atom_List(cell_atoms);
    line(unit, " ");
  }
  if (run.sflist) {
    frame(run, unit, "Structure factors list in the reflections file");
    structure_factor_section(run, unit);
  }
  // No count is tested here: with values 2 and 3 the section is written even when there are no
  // atoms or no peaks.
  if (run.list_state == 2 || run.list_state == 3) {
    frame(run, unit, "List of Distance/Angles (Atoms - Peaks)");
    distance_section(run, unit);
    line(unit, " ");
  }
}

}  // namespace Fourier_Program
