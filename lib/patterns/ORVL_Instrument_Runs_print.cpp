// Printouts of powder runs: the short header and the full record with its count profile.
#include <algorithm>
#include <cmath>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"

namespace ORVL_Instrument_Runs {

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A value beyond the int range
// gives 0, and so does a NaN, which fails both comparisons; converting such a double to int would
// be undefined behaviour. The test runs in double because 2147483647 has no exact float.
int nint(float x) {
  const double r = std::round(static_cast<double>(x));
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int>(r);
}

// Serves both run types, since it relies just on numor and the text members they have in common.
// The trimmed flag governs the four labelled texts; the heading line trims the instrument name in
// either case.
template <typename Numor>
void opening(int u, const Numor& n, std::string_view title, bool trimmed) {
  const std::string dashes = std::string(" ").append(75, '-');
  vx::rt::write(u, "(a)", dashes);
  vx::rt::write(u, "(a,i6,a,a)", std::string(title), n.numor, " of instrument ", n.instrument.trimmed());
  vx::rt::write(u, "(a)", dashes);
  vx::rt::write(u, "(a)", " ");
  auto text = [trimmed](const auto& t) { return trimmed ? t.trimmed() : t.str(); };
  vx::rt::write(u, "(a,a)", "         HEADER: ", text(n.header));
  vx::rt::write(u, "(a,a)", "          TITLE: ", text(n.title));
  vx::rt::write(u, "(a,a)", "      INTRUMENT: ", text(n.instrument));
  vx::rt::write(u, "(a,a)", "      SCAN_TYPE: ", text(n.scan_type));
}

// The voltmeter reading sits in conditions(4), between the temperatures and the field, so skipping
// its line must leave the field at index 5. The single-crystal printouts pass blank_line as false
// because ub_block, which follows them, opens with a blank line of its own.
template <typename Numor>
void conditions(int u, const Numor& n, bool voltmeter, bool blank_line = true) {
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-SETPNT: ", n.conditions(1), " Kelvin");
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-REGUL.: ", n.conditions(2), " Kelvin");
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-SAMPLE: ", n.conditions(3), " Kelvin");
  if (voltmeter) vx::rt::write(u, "(a,f14.3)", "      VOLTMETER: ", n.conditions(4));
  vx::rt::write(u, "(a,f14.3)", " Magnetic Field: ", n.conditions(5));
  if (blank_line) vx::rt::write(u, "(a)", " ");
}

template <typename Numor>
void sizes(int u, const Numor& n) {
  vx::rt::write(u, "(a,i6)", "  Calc. angl. type: ", n.calc_angle_type);
  vx::rt::write(u, "(a,i6)", "  Principal  angle: ", n.principal_angle);
  vx::rt::write(u, "(a,i6)", "  Number of frames: ", n.nb_frames);
  vx::rt::write(u, "(a,i6)", "  Number of angles: ", n.nb_angles);
  vx::rt::write(u, "(a,i6)", "  Number of pixels: ", n.nb_pixels);
  vx::rt::write(u, "(a)", " ");
}

void triple(int u, std::string_view label, const FVec<float, 3>& v) {
  vx::rt::write(u, "(a,3f8.3)", std::string(label), v(1), v(2), v(3));
}

// The single-crystal header lines that both printouts share, from the indices to the sample environment.
void sxtal_scans(int u, const SXtal_Numor& n) {
  const std::string unit = n.scan_type.trimmed() == "phi" ? std::string(" r.l.u.") : std::string(" ").append(Current_Instrm.angl_units.view());
  vx::rt::write(u, "(a,f14.3,a)", "     SCAN_START: ", n.scans(1), unit);
  vx::rt::write(u, "(a,f14.3,a)", "     SCAN_STEP : ", n.scans(2), unit);
  vx::rt::write(u, "(a,f14.3,a)", "     SCAN_WIDTH: ", n.scans(3), unit);
}

// Puts one matrix row on each line, matching the row-by-row order in which read_sxtal_header fills
// ub.
void ub_block(int u, const SXtal_Numor& n) {
  vx::rt::write(u, "(a)", " ");
  vx::rt::write(u, "(a)", "       ORIENTATION MATRIX  UB");
  vx::rt::write(u, "(a)", std::string(" ").append(38, '-'));
  vx::rt::write(u, "(a)", " ");
  for (int i = 1; i <= 3; ++i) vx::rt::write(u, "(a,3f12.7)", "  ", n.ub(i, 1), n.ub(i, 2), n.ub(i, 3));
  vx::rt::write(u, "(a)", " ");
}

}  // namespace

// Without a unit the text goes to unit 6, by Fortran custom the standard output. This form touches
// neither the counts nor the frame sizes, so a record read for its header alone is enough.
void Write_Powder_Numor_Header(const Powder_Numor& n, std::optional<int> unit) {
  const int u = unit.value_or(6);
  opening(u, n, " ---  Header Information about the NUMOR: ", true);
  vx::rt::write(u, "(a,f14.3)", "     SCAN_START: ", n.scans(1));
  vx::rt::write(u, "(a,f14.3)", "     SCAN_STEP : ", n.scans(2));
  vx::rt::write(u, "(a,f14.3)", "      MONITOR: ", n.monitor);
  vx::rt::write(u, "(a,f14.3)", "    TIME(seg): ", n.time);
  conditions(u, n, false);
}

void Write_Powder_Numor_Info(const Powder_Numor& n, std::optional<int> unit) {
  const int u = unit.value_or(6);
  opening(u, n, " ---  Information about the NUMOR: ", false);
  vx::rt::write(u, "(a,f14.3)", "      ANGLE_PHI: ", n.angles(1));
  vx::rt::write(u, "(a,f14.3)", "      ANGLE_CHI: ", n.angles(2));
  vx::rt::write(u, "(a,f14.3)", "    ANGLE_OMEGA: ", n.angles(3));
  vx::rt::write(u, "(a,f14.3)", "    ANGLE_GAMMA: ", n.angles(4));
  vx::rt::write(u, "(a,f14.3)", "      ANGLE_PSI: ", n.angles(5));
  vx::rt::write(u, "(a,f14.3)", "     SCAN_START: ", n.scans(1));
  vx::rt::write(u, "(a,f14.3)", "     SCAN_STEP : ", n.scans(2));
  vx::rt::write(u, "(a,f14.3)", "     SCAN_WIDTH: ", n.scans(3));
  vx::rt::write(u, "(a,f14.3)", "      MONITOR: ", n.monitor);
  vx::rt::write(u, "(a,f14.3)", "    TIME(min): ", n.time);
  conditions(u, n, true);
  sizes(u, n);
  vx::rt::write(u, "(a)", "  Profile with all counts in detector: ");
  // Only what the record holds is printed: a header-only record has no counts.
  const int frames = n.counts.allocated() ? std::min(n.nb_frames, n.counts.extent(2)) : 0;
  // Limited by both the header's pixel number and the array's first extent, so the indexing stays
  // inside counts when the two disagree. Cells run along the first index and frames along the
  // second.
  const int cells = n.counts.allocated() ? std::min(n.nb_pixels, n.counts.extent(1)) : 0;
  // Ten counts of eight columns share a line, and the test for the last cell writes the remainder:
  // 25 cells give lines of 10, 10 and 5, while 20 cells give two lines and no empty third. With no
  // cells a frame prints nothing.
  for (int f = 1; f <= frames; ++f) {
    std::string line;
    for (int k = 1; k <= cells; ++k) {
      line += vx::rt::sformat("(i8)", nint(n.counts(k, f)));
      if (k % 10 == 0 || k == cells) {
        vx::rt::write(u, "(a)", line);
        line.clear();
      }
    }
  }
}

void Write_SXtal_Numor_Info(const SXtal_Numor& n, std::optional<int> unit) {
  const int u = unit.value_or(6);
  opening(u, n, " ---  Information about the NUMOR: ", true);
  triple(u, "      HKL(Min.): ", n.hmin);
  triple(u, "      HKL(Max.): ", n.hmax);
  sxtal_scans(u, n);
  conditions(u, n, true, false);
  ub_block(u, n);
}

void Write_SXtal_Numor_Full_Info(const SXtal_Numor& n, std::optional<int> unit) {
  const int u = unit.value_or(6);
  opening(u, n, " ---  Information about the NUMOR: ", false);
  vx::rt::write(u, "(a,f8.3)", "  COUPLING_FACT: ", n.coupling_factor);
  triple(u, "      HKL(Min.): ", n.hmin);
  triple(u, "      HKL(Max.): ", n.hmax);
  triple(u, "      DELTA-hkl: ", n.dh);
  const char* labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ",
                          "      ANGLE_PSI: "};
  // The label array counts from 0 and angles from 1, hence i - 1. The labels must keep the storage
  // order of angles, which read_sxtal_header fills from F(4) to F(8).
  for (int i = 1; i <= 5; ++i)
    vx::rt::write(u, "(a,f14.3,a,a)", labels[i - 1], n.angles(i), " ", Current_Instrm.angl_units.str());
  sxtal_scans(u, n);
  vx::rt::write(u, "(a,f14.3)", "         PRESET: ", n.preset);
  conditions(u, n, true, false);
  ub_block(u, n);
  sizes(u, n);
  vx::rt::write(u, "(a)", "  Profile with all counts in detector: ");
  // Frame lines need the time, monitor, total and two angles of each frame, and its counts.
  const Mat<float>& fv = n.frame_values;
  // The frame lines index rows 1 to 5 of frame_values, so with fewer rows the printout ends at the
  // heading. read_whole sizes the rows as nb_angles + 3, so a run with a single angle has 4 and
  // stops here.
  if (!fv.allocated() || fv.extent(1) < 5 || !n.counts.allocated()) return;
  const int frames = std::min({n.nb_frames, fv.extent(2), n.counts.extent(2)});
  const int cells = std::min(n.nb_pixels, n.counts.extent(1));
  for (int f = 1; f <= frames; ++f) {
    float sum = 0.0f;
    for (int k = 1; k <= cells; ++k) sum += n.counts(k, f);
    // Row 3, the total recorded in the file, is moved behind the two angles so that it stands next
    // to the sum just formed from the cells, and a reader can compare the two.
    vx::rt::write(u, "(4f12.2,2i8)", fv(1, f), fv(2, f), fv(4, f), fv(5, f), nint(fv(3, f)),
                  nint(sum));
  }
}

}  // namespace ORVL_Instrument_Runs
