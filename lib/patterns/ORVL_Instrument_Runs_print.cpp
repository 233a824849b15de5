// Printouts of powder runs: the short header and the full record with its count profile.
#include <algorithm>
#include <cmath>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"

namespace ORVL_Instrument_Runs {

namespace {

int nint(float x) {
  const double r = std::round(static_cast<double>(x));
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int>(r);
}

void opening(int u, const Powder_Numor& n, std::string_view title, bool trimmed) {
  const std::string dashes = " " + std::string(75, '-');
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

void conditions(int u, const Powder_Numor& n, bool voltmeter) {
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-SETPNT: ", n.conditions(1), " Kelvin");
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-REGUL.: ", n.conditions(2), " Kelvin");
  vx::rt::write(u, "(a,f14.3,a)", "    Temp-SAMPLE: ", n.conditions(3), " Kelvin");
  if (voltmeter) vx::rt::write(u, "(a,f14.3)", "      VOLTMETER: ", n.conditions(4));
  vx::rt::write(u, "(a,f14.3)", " Magnetic Field: ", n.conditions(5));
  vx::rt::write(u, "(a)", " ");
}

}  // namespace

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
  vx::rt::write(u, "(a,i6)", "  Calc. angl. type: ", n.calc_angle_type);
  vx::rt::write(u, "(a,i6)", "  Principal  angle: ", n.principal_angle);
  vx::rt::write(u, "(a,i6)", "  Number of frames: ", n.nb_frames);
  vx::rt::write(u, "(a,i6)", "  Number of angles: ", n.nb_angles);
  vx::rt::write(u, "(a,i6)", "  Number of pixels: ", n.nb_pixels);
  vx::rt::write(u, "(a)", " ");
  vx::rt::write(u, "(a)", "  Profile with all counts in detector: ");
  // Only what the record holds is printed: a header-only record has no counts.
  const int frames = n.counts.allocated() ? std::min(n.nb_frames, n.counts.extent(2)) : 0;
  const int cells = n.counts.allocated() ? std::min(n.nb_pixels, n.counts.extent(1)) : 0;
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

}  // namespace ORVL_Instrument_Runs
