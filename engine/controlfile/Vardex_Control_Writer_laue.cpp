// Control-file writer: the block of a Laue or monochromatic multiphasic single-crystal pattern (Uni 10), laid out as
// the reader reads it back.
#include <string>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"

namespace Vardex_Control_Writer::detail {

namespace {
namespace glb = Vardex_Run_Data::glb;
namespace CR = Vardex_Control_Reader;

// Six values of the pattern's globals from slot first on, one line.
void six(Writer_State& w, const RD::Pattern_Record& p, int first) {
  // Prints values without their codes, so a caller that needs codes on file writes them itself.
  // The six slots must be consecutive, since the later ones are found by adding 1 to 5 to first.
  const auto& g = p.Glb;
  w.out.put("(6F12.5)", g(first), g(first + 1), g(first + 2), g(first + 3), g(first + 4), g(first + 5));
}
}  // namespace

// Inc_Spect, Abs_Model and Det_Eff are printed on the counts line and then decide which sections
// follow, so a section and its flag have to stay in step or the block no longer describes itself.
void Write_Laue_Block(Writer_State& w, int m) {
  const RD::Pattern_Record& p = RD::Pattern(m);
  const auto& g = p.Glb;
  const auto& c = p.Glb_Code;
  // The two branches differ in comment text alone; the same seven values follow either heading.
  if (p.Inc_Spect != 0 || p.Abs_Model != 0 || p.Det_Eff != 0) {
    w.out.line("!   Information about Laue patterns");
    w.out.line("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    w.out.line("!   Information about Monochromatic multiphasic single crystals");
    w.out.line("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  w.out.put("(4I10,3F17.5)", p.Laue_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax, p.Delta_SinT_Lamb);
  w.out.line("!   List of Intensity files:");
  for (const std::string& name : CR::Laue_File_Names(m)) w.out.line("     " + vx::rt::trim(name));
  if (RD::is_true(p.VARY_Present)) {
    w.out.line("!");
    w.out.line(vx::rt::trim(p.VARY_Line.view()));
  }
  if (RD::is_true(p.FIX_Present)) {
    w.out.line(vx::rt::trim(p.FIX_Line.view()));
    w.out.line("!");
  }

  // Inc_Spect does double duty: 1 and 2 name a kind of spectrum, while a larger value is the
  // number of histogram points. With 7, seven wavelength lines follow.
  if (p.Inc_Spect == 1) {
    w.out.line("!");
    w.out.line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    w.out.line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    w.out.line("!   Lambda_min     Lambda_max    Lambda_norm");
    w.out.put("(3F15.5)", p.Spect_Min, p.Spect_Max, p.Spect_Norm);
    w.out.line("!");
    // Each pass takes the next six coefficients, at 1, 7, 13 and so on; a count of 60 gives ten
    // lines, the last starting at 55.
    for (int first = 1; first <= glb::Flux_Cheb_Count; first += 6) six(w, p, glb::Flux(first));
  } else if (p.Inc_Spect == 2) {
    w.out.line("! The incident spectrum is fixed and stored in the file below");
    w.out.line("W_HISTOGRAM  " + vx::rt::trim(p.Histogram_File.view()));
    w.out.line("!");
  } else if (p.Inc_Spect != 0) {
    w.out.line("!");
    w.out.line("! Histogram coefficients for interpolating the incident spectrum ");
    w.out.line("!    Wavelength         Flux             Code");
    for (int k = 1; k <= p.Inc_Spect; ++k)
      w.out.put("(2F15.5,F15.2)", p.Back_Pos(k), g(glb::Flux(k)), c(glb::Flux(k)));
  }

  // Model 1 writes codes for the four exponential coefficients alone; the twelve horizontal and
  // twelve vertical ones go out as values, two lines of six each. Model 2 writes six values with
  // their codes below.
  if (p.Abs_Model == 1) {
    w.out.line("!");
    w.out.line("! Coefficients for modelling the absorption correction");
    w.out.line("! A, B, C, D coefficients (exponential) and codes");
    w.out.put("(4F12.5)", g(glb::Abs(1)), g(glb::Abs(2)), g(glb::Abs(3)), g(glb::Abs(4)));
    w.out.put("(4F12.2)", c(glb::Abs(1)), c(glb::Abs(2)), c(glb::Abs(3)), c(glb::Abs(4)));
    w.out.line("! Absorption Chebychev coefficients for horizontal variable ");
    w.out.line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    six(w, p, glb::Abs_Cheb_H(1));
    six(w, p, glb::Abs_Cheb_H(7));
    w.out.line("! Absorption Chebychev coefficients for vertical variable ");
    six(w, p, glb::Abs_Cheb_V(1));
    six(w, p, glb::Abs_Cheb_V(7));
    w.out.line("!");
  } else if (p.Abs_Model == 2) {
    w.out.line("!");
    w.out.line("! Absorption Coefficients for pseudo-spherical correction ");
    six(w, p, glb::Abs(1));
    w.out.put("(6F12.2)", c(glb::Abs(1)), c(glb::Abs(2)), c(glb::Abs(3)), c(glb::Abs(4)), c(glb::Abs(5)),
              c(glb::Abs(6)));
  }

  if (p.Det_Eff == 1) {
    w.out.line("!");
    w.out.line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    // Masking out bit 2 leaves zero for Job 0 and 2, but 1 for Job 1 and 3, so the polarisation
    // remark appears for the first two. The coefficients written are the same either way.
    if ((p.Job & ~2) == 0) w.out.line("! The First coefficient is the synchrotron polarisation: rho ");
    six(w, p, glb::Eff(1));
    six(w, p, glb::Eff(7));
  }
}

}  // namespace Vardex_Control_Writer::detail
