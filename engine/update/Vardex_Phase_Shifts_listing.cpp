// Shifts of the parameters of one phase in one pattern: the phase listing of the cycle report, its block header,
// scale, profile, cell, propagation vectors and integrated data.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/ORVL_Propagation_Vectors.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace Vardex_Phase_Shifts {

namespace {

namespace D = Vardex_Dimensions;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace RD = Vardex_Run_Data;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Rpa_Unit;

using Numbers = std::vector<float>;

// The 23 refined fractions and the one computed from them.
constexpr int Max_Fractions = 24;

// Everything one listing call reads.
struct Block {
  // Held by value beside the three record references, because cell_value and the propagation
  // vector functions look up their own records by these numbers. The Block itself copies none of
  // the run data, so it must not outlive the listing call that builds it.
  int pattern, phase;
  const RD::Phase_Pattern_Record& pp;
  const RD::Pattern_Record& pat;
  const RD::Phase_Record& ph;
  bool tof() const { return pat.Uni == 1; }
  // Takes both signs of Irf, while Write_Phase_Header compares with +4 only, so Irf -4 gets
  // integrated data under the profile title.
  bool integrated() const { return std::abs(pp.Irf) == 4; }
  bool strain() const { return ph.Str == 0; }  // the strain parameters of slots 18-20 are listed
  bool further_shape() const { return pp.Npr == 4 || pp.Npr > 6; }
  bool second_wavelength() const { return pat.Negative_Ratio == 1; }
};

// The order value, shift, sigma must match the groups of three numbers in the .out formats.
// Slot_Shift and Slot_Sigma carry no pattern or phase index and hold the last call only, so the
// listing has to run before another block is updated.
void add_triple(Numbers& v, const Block& b, int s) {
  v.push_back(b.pp.Val(s));
  v.push_back(Slot_Shift(s));
  v.push_back(Slot_Sigma(s));
}
// The summary and .rpa form, without the shift; their formats therefore count numbers in twos
// where the .out formats count in threes.
void add_pair(Numbers& v, const Block& b, int s) {
  v.push_back(b.pp.Val(s));
  v.push_back(Slot_Sigma(s));
}
// The default lets a braced list of slots be given as it is.
template <typename Slots = std::initializer_list<int>>
Numbers triples(const Block& b, const Slots& slots) {
  Numbers v;
  for (int s : slots) add_triple(v, b, s);
  return v;
}
template <typename Slots = std::initializer_list<int>>
Numbers pairs(const Block& b, const Slots& slots) {
  Numbers v;
  for (int s : slots) add_pair(v, b, s);
  return v;
}

// The direct cell of the block as its update left it, with the shifts of that update.
float cell_value(const Block& b, int j) { return RD::Phase_Pattern(b.phase, b.pattern).Cell(j); }

// Vectors beyond the update's work tables have no shifts or sigmas to list.
int listed_vectors(const RD::Phase_Record& ph) { return std::clamp(ph.Nvk, 0, std::min(Max_Vectors, D::N_EQ)); }

// ------------------------------------------------------------------------------------------------ profile block

// The items of the profile block; `to_xy` stops them after the X and Y parameters.
Numbers profile_items(const Block& b, bool with_shift, bool to_xy = false) {
  // The order of items here is a contract with out_profile_format, sum_profile_format and the .rpa
  // format in sum_profile: the numbers carry no names, so a slot added or moved here alone puts
  // every later value under a wrong label. With strain parameters the list has 75 numbers with
  // shifts (25 items of three) and 38 without (19 pairs, since the cell is left out).
  Numbers v;
  auto add = [&](int s) { with_shift ? add_triple(v, b, s) : add_pair(v, b, s); };
  add(RD::slot::Scale);
  add(RD::slot::Shape1);
  for (int s : {RD::slot::Bov, RD::slot::U, RD::slot::V, RD::slot::W}) add(s);
  // Only the .out list carries the cell; for the summary and the .rpa file sum_cell_and_vectors
  // writes it separately.
  if (with_shift) {
    for (int j = 1; j <= 6; ++j) {
      // The three numbers come from three places: the value from the cell record rather than the
      // slot, the shift from the slot, and the sigma from Cell_Sigma, which the metric conversion
      // fills, rather than from Slot_Sigma.
      v.push_back(cell_value(b, j));
      v.push_back(Slot_Shift(RD::slot::Cell(j)));
      v.push_back(Cell_Sigma(j));
    }
  }
  for (int s : {RD::slot::Pref1, RD::slot::Pref2, RD::slot::Asy1, RD::slot::Asy2, RD::slot::Asy3, RD::slot::Asy4,
                RD::slot::X, RD::slot::Y})
    add(s);
  // At this point a list without shifts holds 14 pairs, 28 numbers, which is what the .rpa format
  // takes from SCAL through XYPA.
  if (to_xy) return v;
  // Must test the same condition as the strain part of both format builders; otherwise the size
  // parameters would be printed as strain parameters or the reverse.
  if (b.strain())
    for (int s : {RD::slot::Str1, RD::slot::Str2, RD::slot::Str3}) add(s);
  for (int s : {RD::slot::GauSiz, RD::slot::LorSiz}) add(s);
  return v;
}

// Builds the format in step with profile_items(b, true): each item takes one 3F group, and the
// strain group appears under the same condition as its numbers. Time of flight changes the labels
// but not the slots or their order, so one list of numbers serves both cases.
std::string out_profile_format(const Block& b) {
  std::string f;
  if (b.tof()) {
    f = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/";
  } else if (b.strain()) {
    // Differs from the next branch only in the field width of the shape line, F10.6 instead of
    // F12.6.
    f = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/";
  } else {
    f = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/";
  }
  f += "' => Overall tem. factor: ',3f12.6/";
  f += b.tof() ? "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
               : "' => Halfwidth parameters: ',/,3(5X,3F12.6,/),";
  f += "' => Cell parameters: ',/,6(4x,3F12.6,/),";
  f += "' => Preferred orientation: ',/,2(5X,3F12.6,/),";
  f += b.tof() ? "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),"
               : "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),";
  f += b.tof() ? "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),"
               : "' => X and Y parameters: ',/,2(5X,3F12.6,/),";
  if (b.strain())
    f += b.tof() ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),"
                 : "' => Strain parameters: ',/,3(5x,3F12.6,/),";
  f += b.tof() ? "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )" : "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
  return f;
}

// The counterpart of out_profile_format for pairs. It has no cell group because profile_items
// leaves the cell out when called without shifts.
std::string sum_profile_format(const Block& b) {
  std::string f = b.tof() ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
                          : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
  f += "' => Overall tem. factor  : ',2F10.5/,";
  f += b.tof() ? "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
               : "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
  f += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
  f += b.tof() ? "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
               : "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
  f += b.tof() ? "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"
               : "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
  if (b.strain())
    f += b.tof() ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
                 : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
  f += b.tof() ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
               : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
  return f;
}

void out_profile(const Block& b) {
  vx::rt::write(Listing_Unit, out_profile_format(b), profile_items(b, true));
  if (b.pp.Npr == 11)
    vx::rt::write(Listing_Unit, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))",
                  triples(b, {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0, RD::slot::Xr}));
  // The same four slots that the split profile above lists as UR, VR, WR and ET0R are labelled
  // here for time of flight: the first three fill the FWHM rows and Etar0 lands under LSTR.
  if (b.tof())
    vx::rt::write(Listing_Unit,
                  "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,"
                  "(5X,3F12.6,/) )",
                  triples(b, {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0}));
}

// Writes the same pairs twice, to .sum with labels and, when `rpa` is set, to the .rpa file under
// four-letter keys. The extra blocks for Npr 11 and for time of flight go to .sum only.
void sum_profile(const Block& b, bool rpa) {
  vx::rt::write(Summary_Unit, sum_profile_format(b), profile_items(b, false));
  // Without strain parameters the record stops after XYPA: its STRA label stands alone and SIZE is not written.
  if (rpa)
    vx::rt::write(Rpa_Unit,
                  "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,"
                  "'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
                  profile_items(b, false, !b.strain()));
  if (b.pp.Npr == 11)
    vx::rt::write(Summary_Unit, "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )",
                  pairs(b, {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0, RD::slot::Xr}));
  if (b.tof())
    vx::rt::write(Summary_Unit, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )",
                  pairs(b, {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0}));
}

void out_further(const Block& b) {
  if (b.second_wavelength())
    vx::rt::write(Listing_Unit, "(a,3(/,5x,3f8.5))",
                  " => U,V,W for Lambda(2): ", triples(b, {RD::slot::U2, RD::slot::V2, RD::slot::W2}));
  if (b.further_shape()) {
    // Time of flight is tested first, so S_L and D_L are titled absorption parameters there
    // whatever Npr is; the S_L and D_L title needs Npr 7 and another kind of pattern.
    const char* title = b.tof()          ? " => Absorption parameters: "
                        : b.pp.Npr == 7 ? " => Further shape parameters (S_L and D_L): "
                                        : " => Further shape parameters : ";
    vx::rt::write(Listing_Unit, "(a,2(/,5x,3f10.6))", title, triples(b, {RD::slot::S_L, RD::slot::D_L}));
  }
}

void sum_further(const Block& b) {
  if (b.second_wavelength())
    vx::rt::write(Summary_Unit, "(a,/,3(27x,2f10.5,/),/)",
                  " => U,V,W for Lambda(2)  : ", pairs(b, {RD::slot::U2, RD::slot::V2, RD::slot::W2}));
  if (b.further_shape()) {
    const char* title = b.tof() ? " => Absorption parameters: " : " => Add. shape parameters: ";
    vx::rt::write(Summary_Unit, "(/,a,/,2(27x,2f10.5,/),/)", title, pairs(b, {RD::slot::S_L, RD::slot::D_L}));
  }
}

// ------------------------------------------------------------------------------------------------ vectors and cell

vx::rt::Text<50> vector_remark(const Block& b, int k, bool summary) {
  // Returned without a remark when Jbt is 5 or -5; for other phases the text depends on
  // K_Equivalent_To_Minus_K, in a wording for .out or for .sum.
  vx::rt::Text<50> r;
  if (std::abs(b.ph.Jbt) == 5) return r;
  if (K_Equivalent_To_Minus_K(b.phase, k))
    r = summary ? " K equivalent to -K " : " -> K equivalent to -K ";
  else
    r = summary ? "K non-equivalent to -K (1/2 * Fourier_C)" : " -> K non-equivalent to -K (1/2 * Fourier_C)";
  return r;
}

void out_vectors(const Block& b) {
  const int nvk = listed_vectors(b.ph);
  // The column header waits for the first vector that is really listed, so a phase with no vector
  // to show leaves no stray header.
  bool header = false;
  for (int k = 1; k <= nvk; ++k) {
    // The second half of a list that holds the opposite vectors repeats the first half.
    if (K_Equivalent_To_Minus_K(b.phase, k) && k > b.ph.Nvk / 2) continue;
    if (!header) {
      vx::rt::write(Listing_Unit, "(/,35x,a)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
      header = true;
    }
    const RD::Propagation_Vector& kv = RD::Restraints(b.phase).Kvec(k);
    Numbers v;
    // Nine numbers per vector, value, shift and sigma for each component in turn, to match
    // 3(3f8.4,1x) and the column titles.
    for (int c = 1; c <= 3; ++c) {
      v.push_back(kv.K(c));
      v.push_back(Vector_Shift(k, c));
      v.push_back(Vector_Sigma(k, c));
    }
    vx::rt::write(Listing_Unit, "(a,i3,a,3(3f8.4,1x),a)", " => Propagation Vector", k, " [K]=", v, vector_remark(b, k, false));
  }
}

// Gathers the cell in two layouts: `rows` alternates value and sigma for the summary, while `cell`
// and `sigma` stay apart for the CELL and SIGM records. The twelve numbers of `rows` meet a format
// for two, so the six lines rely on the format being reused for each pair.
void sum_cell_and_vectors(const Block& b, bool rpa) {
  Numbers cell, sigma, rows;
  for (int j = 1; j <= 6; ++j) {
    cell.push_back(cell_value(b, j));
    sigma.push_back(Cell_Sigma(j));
    rows.push_back(cell_value(b, j));
    rows.push_back(Cell_Sigma(j));
  }
  vx::rt::write(Summary_Unit, "(/,a)", " => Cell parameters      :");
  vx::rt::write(Summary_Unit, "(27x,2f10.5)", rows);
  vx::rt::write_line(Summary_Unit, " ");
  if (rpa) {
    vx::rt::write(Rpa_Unit, "(a,6f10.5)", "CELL ", cell);
    vx::rt::write(Rpa_Unit, "(a,6f10.5)", "SIGM ", sigma);
    // Written before the return below, so a phase without propagation vectors still gets its NNVK
    // record, with 0.
    vx::rt::write(Rpa_Unit, "(a,i5)", "NNVK ", b.ph.Nvk);
  }
  if (b.ph.Nvk == 0) return;
  vx::rt::write(Summary_Unit, "(/,a,/)", " => Propagation vectors [K]:");
  const int nvk = listed_vectors(b.ph);
  // Unlike out_vectors, this loop leaves out no half of the list: each vector within
  // listed_vectors gets its line and, when asked for, its VECK record.
  for (int k = 1; k <= nvk; ++k) {
    const RD::Propagation_Vector& kv = RD::Restraints(b.phase).Kvec(k);
    const Numbers sig{Vector_Sigma(k, 1), Vector_Sigma(k, 2), Vector_Sigma(k, 3)};
    vx::rt::write(Summary_Unit, "(i5,3f10.5,' ->',a,/,5x,3f10.5)", k, kv.K, vector_remark(b, k, true), sig);
    if (rpa) vx::rt::write(Rpa_Unit, "(a,i2,3f10.5,/,a,3f10.5)", "VECK", k, kv.K, "SIGM ", sig);
  }
  vx::rt::write_line(Summary_Unit, " ");
}

// ------------------------------------------------------------------------------------------------ integrated data

// The fractions of the domains: the refined ones and, in place of the last, one minus the sum of the others.
struct Fractions {
  // Zero also tells out_integrated and sum_integrated that the phase has no domains and that scale
  // factors are to be listed instead.
  int n = 0;  // number of domains the list covers
  vx::rt::FVec<float, Max_Fractions> value{}, sigma{};
};

Fractions domain_fractions(const Block& b) {
  Fractions f;
  if (b.ph.N_Domains == 0) return f;
  // More domains than the refined slots can hold are listed as the most the list has room for.
  f.n = std::clamp(b.ph.N_Domains, 1, Max_Fractions);
  // Fraction i sits in slot Sc(i + 1), so the 23 refined fractions take Sc(2) to Sc(24). The whole
  // run is copied whatever the number of domains; entries beyond f.n are not listed from here.
  for (int i = 1; i <= 23; ++i) {
    f.value(i) = b.pp.Val(RD::slot::Sc(i + 1));
    f.sigma(i) = Slot_Sigma(RD::slot::Sc(i + 1));
  }
  // Sums only the fractions before the last one. With three domains, fractions 0.5 and 0.3 and
  // sigmas 0.03 and 0.04, the third becomes 0.2 with sigma sqrt(0.0009 + 0.0016) = 0.05. The
  // sigmas add in quadrature, with no term for correlations. With a single domain the loop does
  // not run and the fraction is 1 with sigma 0.
  float sum = 0.0f, squares = 0.0f;
  for (int i = 1; i < f.n; ++i) {
    sum += f.value(i);
    squares += f.sigma(i) * f.sigma(i);
  }
  // Replaces what was copied from the slot for this domain. With 24 domains the entry has no
  // refined slot behind it, which is why Max_Fractions is one more than the 23 refined.
  f.value(f.n) = 1.0f - sum;
  f.sigma(f.n) = std::sqrt(squares);
  return f;
}

struct Group {
  const char* title;
  int shown_above;  // the group is listed when the count exceeds this; its six scale factors follow that count
};

// The groups of scale factors, or of domain fractions, after the first.
constexpr Group Scale_Groups[3] = {
    {" => Scale factors ( 7:12): ", 6}, {" => Scale factors (13:18): ", 12}, {" => Scale factors (19:24): ", 18}};
// The titles count fractions while the thresholds count scale factors, one higher: Sc(7) to Sc(12)
// hold fractions 6 to 11. The last domain is computed, so six domains have five refined fractions,
// which the first block covers, and the group 6:11 appears from seven domains on.
constexpr Group Domain_Groups[3] = {{" => Domain Fractions ( 6:11): ", 6},
                                    {" => Domain Fractions (12:17): ", 12},
                                    {" => Domain Fractions (18:23): ", 18}};

// The slots of scale factors first to last of the single-crystal layout, and of a run of slots.
std::vector<int> scale_slots(int first, int last) {
  // Translates each number through Sc, whereas slot_run below takes its arguments as slot numbers
  // already.
  std::vector<int> s;
  for (int n = first; n <= last; ++n) s.push_back(RD::slot::Sc(n));
  return s;
}
std::vector<int> slot_run(int first, int last) {
  std::vector<int> s;
  for (int l = first; l <= last; ++l) s.push_back(l);
  return s;
}

// A group is written whole or not at all. A count of 8 passes the threshold 6 but not 12, so rows
// 7 to 12 appear, including those beyond the eighth. `with_shift` picks the numbers and the format
// together, as the two must agree on three or two columns.
void write_groups(int unit, const Block& b, int count, const Group (&groups)[3], bool with_shift) {
  for (const Group& g : groups) {
    if (count <= g.shown_above) continue;
    const std::vector<int> slots = scale_slots(g.shown_above + 1, g.shown_above + 6);
    if (with_shift)
      vx::rt::write(unit, "(/,a,/,6(5x,3f16.6,/))", g.title, triples(b, slots));
    else
      vx::rt::write(unit, "(/,a,/,6(5x,2f16.6,/))", g.title, pairs(b, slots));
  }
}

// With domains there is one scale factor followed by fractions; without them the scale factors
// fill the same slots and are listed in groups of six.
void out_integrated(const Block& b, const Fractions& f) {
  if (f.n != 0) {
    vx::rt::write(Listing_Unit, "(/,a,3f16.6,/)", " => Scale factor : ", triples(b, {RD::slot::Scale}));
    // These five rows come straight from the slots, whatever the number of domains, because only
    // the slots have shifts to show.
    vx::rt::write(Listing_Unit, "(/,a,/,5(5x,3f16.6,/))", " => Domain Fractions ( 1: 5): ", triples(b, scale_slots(2, 6)));
    write_groups(Listing_Unit, b, b.ph.N_Domains, Domain_Groups, true);
    // The computed last fraction gets its own line with value and sigma only, since no refined
    // shift belongs to it.
    vx::rt::write(Listing_Unit, "(a,i2,a,2f16.6,/)", " => Domain Fraction  ( ", f.n, "): ", f.value(f.n), f.sigma(f.n));
  } else {
    vx::rt::write(Listing_Unit, "(/,a,/,6(5x,3f16.6,/))", " => Scale factors ( 1: 6): ", triples(b, scale_slots(1, 6)));
    write_groups(Listing_Unit, b, b.pp.Num_ScaleFact, Scale_Groups, true);
  }
  vx::rt::write(Listing_Unit, "(/,a,/,7(5x,3f16.6,/))",
                " => Extinction Parameters: ", triples(b, slot_run(RD::slot::Ext_First, RD::slot::Ext_Last)));
  // Listed for any Uni except 10, and in .out alone; sum_integrated has no such line.
  if (b.pat.Uni != 10) {
    vx::rt::write(Listing_Unit, "(/,a)", " => Lambda/2 param: ");
    vx::rt::write(Listing_Unit, "(a,3f16.6)", "      ", triples(b, {RD::slot::X_Lambda_Half}));
  }
}

void sum_integrated(const Block& b, const Fractions& f) {
  vx::rt::write(Summary_Unit, "(/,a,/,/)", " ==> OVERALL PARAMETERS:");
  if (f.n != 0) {
    vx::rt::write(Summary_Unit, "(/,a,2f16.6,/)", " => Scale factor           : ", pairs(b, {RD::slot::Scale}));
    // Reads the Fractions list instead of the slots, so the last line is the computed fraction and
    // exactly f.n lines appear, with no need for the groups of the .out listing.
    for (int m = 1; m <= f.n; ++m)
      vx::rt::write(Summary_Unit, "(a,i2,a,2f16.6)", " => Domain fraction ( ", m, "):  ", f.value(m), f.sigma(m));
  } else {
    vx::rt::write(Summary_Unit, "(/,a,/,6(5x,2f16.6,/))", " => Scale factors ( 1: 6): ", pairs(b, scale_slots(1, 6)));
    write_groups(Summary_Unit, b, b.pp.Num_ScaleFact, Scale_Groups, false);
  }
  vx::rt::write(Summary_Unit, "(/,a,/,7(5x,2f16.6,/))",
                " => Extinction parameters: ", pairs(b, slot_run(RD::slot::Ext_First, RD::slot::Ext_Last)));
}

bool valid(int pattern, int phase) { return pattern >= 1 && pattern <= D::NPATT && phase >= 1 && phase <= D::NPHT; }

}  // namespace

bool K_Equivalent_To_Minus_K(int phase, int k) {
  // Numbers outside the tables answer false before any record is indexed.
  if (phase < 1 || phase > D::NPHT || k < 1 || k > D::N_EQ) return false;
  // What the job decided for the vectors it gave, which the structure factors keep when k is refined.
  if (MK::K_Equiv_Settled(phase) != 0) return MK::K_Equiv(phase, k) != 0;
  // Reached only when nothing is settled for the phase: the answer is then worked out from the
  // present components of the vector and the lattice letter of its space group, so here it can
  // follow a refined vector.
  const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(k);
  return ORVL_Propagation_Vectors::Is_K_Equivalent_To_Minus_K(vx::rt::V3<float>{kv.K(1), kv.K(2), kv.K(3)},
                                                              RD::Phase(phase).SpG.Lattice_Letter.view());
}

void Write_Phase_Header(int pattern, int phase, bool listing, bool summary) {
  if (!valid(pattern, phase)) return;
  // Only Irf +4 names the scale and extinction block; Irf -4 has the profile title over its integrated data.
  const char* title = RD::Phase_Pattern(phase, pattern).Irf == 4
                          ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                          : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (listing) vx::rt::write(Listing_Unit, "(/,a,i3)", title, pattern);
  if (summary) vx::rt::write(Summary_Unit, "(/,a,i3)", title, pattern);
}

void Write_Phase_Listing(int pattern, int phase, bool listing, bool summary) {
  if (!valid(pattern, phase) || (!listing && !summary)) return;
  // The Block takes pattern before phase, but Phase_Pattern takes phase before pattern; both are
  // plain ints, so the compiler would not catch a swap.
  const Block b{pattern, phase, RD::Phase_Pattern(phase, pattern), RD::Pattern(pattern), RD::Phase(phase)};
  // Needs the summary as well as the run's request. Only sum_cell_and_vectors and sum_profile
  // receive it, so a block of integrated data writes no .rpa records here.
  const bool rpa = summary && RD::Run.Rpa > 0;
  // Built for the summary as well, so that it never depends on the listing of the same call.
  const Fractions fractions = b.integrated() ? domain_fractions(b) : Fractions{};

  // In .out the propagation vectors follow either kind of block, whereas the summary below lists
  // them, along with the cell, only when the block is not integrated data.
  if (listing) {
    if (b.integrated()) {
      out_integrated(b, fractions);
    } else {
      out_profile(b);
      out_further(b);
    }
    out_vectors(b);
  }
  if (summary) {
    if (b.integrated()) {
      sum_integrated(b, fractions);
    } else {
      // The cell and vectors come before the profile in the summary, so the CELL, SIGM, NNVK and
      // VECK records also precede SCAL in the .rpa file.
      sum_cell_and_vectors(b, rpa);
      sum_profile(b, rpa);
      sum_further(b);
    }
  }
}

}  // namespace Vardex_Phase_Shifts
