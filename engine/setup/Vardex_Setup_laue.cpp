// Run set-up: a Laue pattern's report of intensity files, range, spectrum, absorption and efficiency models, and its
// fixed spectrum.
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace glb = Vardex_Run_Data::glb;
using Vardex_Constants::Listing_Unit;
// The unit is held only while read_fixed_spectrum collects lines, which opens it and closes it
// again before any number is checked.
constexpr int Histogram_Unit = 12;

void line(const std::string& text) { vx::rt::write(Listing_Unit, "(a)", text); }

// Six values (F12.5) and their six codes (F12.2) of the global slots first..first+5.
void six_and_codes(const RD::Pattern_Record& p, int first) {
  // Both strings grow in one pass with fields twelve wide, so value and code i end at column 12*i
  // and each code stands beneath its value.
  std::string v, c;
  for (int i = first; i < first + 6; ++i) {
    v.append(vx::rt::sformat("(f12.5)", p.Glb(i)));
    c.append(vx::rt::sformat("(f12.2)", p.Glb_Code(i)));
  }
  line(v);
  line(c);
}

// Wavelengths and fluxes of a W_HISTOGRAM file; a missing file stops the run, naming it.
void read_fixed_spectrum(int pattern, RD::Pattern_Record& p) {
  const std::string name = p.Histogram_File.trimmed();
  // Status old makes a missing file fail to open instead of creating an empty one, and rewind
  // starts at the first line wherever the unit stood.
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  o.position = "rewind";
  if (!vx::rt::open(Histogram_Unit, name, o).ok())
    FE::Fatal_Stop(" => Error opening the flux histogram file: " + name, 1);
  // The lines first, the file closed, then the pairs: a line that begins with a word is a heading and passed over;
  // one that begins with a number is a point, whose flux must read and both values be finite numbers, or the run
  // stops at its line.
  std::vector<std::string> lines;
  // Reading ends at the first read that is not ok. Lines are shifted left here so that the tests
  // on the first character below see text, not indentation.
  for (std::string text; vx::rt::read_line(Histogram_Unit, text).ok();)
    lines.push_back(vx::rt::trim(vx::rt::adjustl(text)));
  vx::rt::close(Histogram_Unit);
  const std::string file = "Flux histogram file " + name;
  std::vector<float> x, y;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& t = lines[l];
    // A search from the end limited to position 0 is a prefix test. It minds case: TITLE is
    // skipped here, while Title goes on to the reads below and is passed over as a word.
    if (t.empty() || t[0] == '!' || t.rfind("XY", 0) == 0 || t.rfind("TIT", 0) == 0) continue;
    float lambda = 0.0f, flux = 0.0f;
    // Blank and comment lines are kept in the list, so l + 1 is the line number an editor shows.
    const std::string at = " line " + std::to_string(l + 1);
    // Two reads separate three cases: "1.25 300.0" gives a point, "1.25 abc" fails here but yields
    // its wavelength and is refused for the flux, and "Lambda Flux" fails both and is skipped.
    if (!vx::rt::read_list_from(t, lambda, flux).ok()) {
      if (!vx::rt::read_list_from(t, lambda).ok()) continue;
      Vardex_Pattern_Data::Refuse_Item(file, at, "flux", t, "wavelength");
    }
    x.push_back(Vardex_Pattern_Data::Checked_Abscissa(file, at, "wavelength", lambda));
    y.push_back(Vardex_Pattern_Data::Checked_Count(file, at, "flux", flux));
  }
  // An empty list must be caught before front and back are taken, which are undefined on an empty
  // vector.
  if (x.empty()) FE::Fatal_Stop(" => No wavelength and flux pairs in the flux histogram file: " + name, 1);
  // The limits are the first and last wavelengths as read, with no sorting here, so an ascending
  // file is expected. Points from 0.8 to 2.6 give a Spect_Norm of 1.7.
  p.Spect_Min = x.front();
  p.Spect_Max = x.back();
  p.Spect_Norm = 0.5f * (p.Spect_Min + p.Spect_Max);
  // The vectors are given away here, so anything derived from them has to be taken earlier.
  Vardex_Laue_Data::Keep_Fixed_Spectrum(pattern, std::move(x), std::move(y));
}

}  // namespace

// Besides reporting, this fills Spect_Min, Spect_Max and Spect_Norm when Inc_Spect is 2 or more;
// for 1 it prints the limits the record already holds.
void Laue_Pattern_Setup(int pattern) {
  RD::Pattern_Record& p = RD::Pattern(pattern);
  const std::vector<std::string>& names = Vardex_Control_Reader::Laue_File_Names(pattern);
  line("");
  vx::rt::write(Listing_Unit, "(a,i4)", " => Number of Integrated intensity files to be read: ", p.Laue_Sets);
  // The second bound keeps the loop within the name list when it is shorter than Laue_Sets.
  for (int k = 1; k <= p.Laue_Sets && k <= static_cast<int>(names.size()); ++k)
    vx::rt::write(Listing_Unit, "(a,i4,a,a)", "      -> File #", k, ":", vx::rt::trim(names[static_cast<std::size_t>(k - 1)]));
  line("");
  vx::rt::write(Listing_Unit, "(a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ",
                p.Thmin, p.Thmax, " reciprocal angstroms");
  vx::rt::write(Listing_Unit, "(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", p.Delta_SinT_Lamb,
                " reciprocal angstroms");

  // Inc_Spect is a selector for 0, 1 and 2, but from 3 up it is itself the number of interpolation
  // points.
  const int n = p.Inc_Spect;
  if (n == 0) {
    line("");
    line(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (n == 1) {
    line("");
    line(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
    line("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    vx::rt::write(Listing_Unit, "(3f20.5)", p.Spect_Min, p.Spect_Max, p.Spect_Norm);
    line(" -> Chebychev coefficients and refinement codes:  ");
    // Each pass prints six slots, even if fewer remain up to Flux_Cheb_Count.
    for (int first = 1; first <= glb::Flux_Cheb_Count; first += 6) six_and_codes(p, glb::Flux(first));
  } else if (n == 2) {
    // The file has to be read before the lines below, which print the limits and point count it
    // sets.
    read_fixed_spectrum(pattern, p);
    line("");
    line(" => Modelling of incident spectrum with FIXED Histogram");
    line("    The histogram is stored in file: " + std::string(p.Histogram_File.trimmed()));
    vx::rt::write(Listing_Unit, "(a,i5,a,f10.5,a,f10.5,a)", "    It contains ",
                  static_cast<int>(Vardex_Laue_Data::Fixed_Spectrum_X(pattern).size()), " points between Lambda_min =",
                  p.Spect_Min, " and lambda_max =", p.Spect_Max, " angstroms");
  } else {
    line("");
    line("=> Histogram coefficients for interpolating the incident spectrum ");
    line("    Wavelength       Flux             Code ");
    // Point j takes its wavelength from Back_Pos and its flux and code from flux slot j, so the
    // two must be kept in the same order.
    for (int j = 1; j <= n && j <= glb::Flux_Max; ++j)
      vx::rt::write(Listing_Unit, "(2f15.5,f15.2)", p.Back_Pos(j), p.Glb(glb::Flux(j)), p.Glb_Code(glb::Flux(j)));
    p.Spect_Min = p.Back_Pos(1);
    // The same cap as in the loop makes the upper limit belong to the last point printed.
    p.Spect_Max = p.Back_Pos(std::min(n, glb::Flux_Max));
    p.Spect_Norm = 0.5f * (p.Spect_Min + p.Spect_Max);
  }

  if (p.Abs_Model == 0) {
    line("");
    line(" => No absorption correction (Transmission factor A=1)");
  } else if (p.Abs_Model == 1) {
    line("!");
    line(" => Coefficients for modelling the absorption correction");
    line(" -> A, B, C, D coefficients (exponential) and codes");
    std::string v, c;
    // Model 1 uses four of the slots from Abs(1), where model 2 below prints six from the same
    // start.
    for (int i = 1; i <= 4; ++i) {
      v.append(vx::rt::sformat("(f12.5)", p.Glb(glb::Abs(i))));
      c.append(vx::rt::sformat("(f12.2)", p.Glb_Code(glb::Abs(i))));
    }
    line(v);
    line(c);
    line(" -> Absorption Chebychev coefficients for horizontal variable ");
    six_and_codes(p, glb::Abs_Cheb_H(1));
    // Each variable has twelve coefficients, printed as two rows that start at 1 and 7.
    six_and_codes(p, glb::Abs_Cheb_H(7));
    line(" -> Absorption Chebychev coefficients for vertical variable ");
    six_and_codes(p, glb::Abs_Cheb_V(1));
    six_and_codes(p, glb::Abs_Cheb_V(7));
    line(" ");
  } else if (p.Abs_Model == 2) {
    line("");
    line(" =>  Absorption Coefficients for pseudo-spherical correction ");
    six_and_codes(p, glb::Abs(1));
  }

  if (p.Det_Eff == 0) {
    line("");
    line(" => No Efficiency correction (just use 1/cos(Nu))");
  } else if (p.Det_Eff == 1) {
    line("");
    line(" => Detector Efficiency correction coefficients and codes");
    // Job decides only whether this note appears; the twelve coefficients are printed either way.
    if (p.Job == 0 || p.Job == 2) line(" -> The First coefficient is the synchrotron polarisation: rho ");
    six_and_codes(p, glb::Eff(1));
    six_and_codes(p, glb::Eff(7));
  }
}

}  // namespace Vardex_Setup::detail
