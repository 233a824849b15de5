/*
 * Builds the text of peak files as vectors of lines: a plain list, and inputs for the DICVOL, ITO
 * and TREOR indexing programs. The builders take the peaks from the shared list and, except for
 * ITO, the heading from the first loaded profile; the settings come in as a struct. They only read
 * the shared state and return the lines, so writing them out is left to the caller. Line order and
 * column widths are part of the result and must be kept.
 */
#include "vanex_peak_lines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"

namespace vanex_peak_lines {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

namespace {

using Lines = std::vector<std::string>;

std::string Wave_Line(const Peak_Wavelengths& w) {
  return "! WAVE: " + vx::rt::sformat("(3(1x,f8.5))", w.lambda1, w.lambda2, w.ratio);
}

}  // namespace

First_Profile First() {
  First_Profile f;
  // With no profile loaded the defaults go back, and Info(1) and Pattern(1) are never asked for.
  if (P::Store().nperfiles < 1) return f;
  f.file_name = vx::rt::trim(P::Info(1).file_name.view());
  f.folder = vx::rt::trim(P::Info(1).folder.view());
  const P::Diffraction_Pattern& pat = P::Pattern(1);
  f.title = pat.title.trimmed();
  f.instrument = pat.instrument.trimmed();
  f.scat_var = pat.scat_var.trimmed();
  f.constant = pat.x_conversion(1);
  return f;
}

// The loops below index the list with this count, so it must not pass the list's capacity.
int Peak_Count() { return std::min(W::State().Peak_List.n, W::Max_List_Points); }

// The i2 fields pad with a blank, not a zero: day 5 of month 3 starts as " 5/ 3/". The whole stamp
// takes 23 characters, which fits the 30 of the text.
vx::rt::Text<30> Date_Stamp(const vx::rt::Date_Time& t) {
  return vx::rt::Text<30>(vx::rt::sformat("(i2,a,i2,a,i4,a,i2,a,i2,a,i2,a)", t.day, "/", t.month, "/", t.year, " at ",
                                          t.hour, ":", t.minute, ":", t.second, " "));
}

vx::rt::Text<30> Date_Stamp() { return Date_Stamp(vx::rt::date_and_time()); }

// Cuts at the last dot only, so "run.a.dat" with ".pik" becomes "run.a.pik", and a name without a
// dot just gets ext added. ext must bring its own dot.
std::string Replace_Extension(std::string_view name, std::string_view ext) {
  std::string base = vx::rt::trim(name);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return base.append(ext);
}

// Types other than 2, 3 and 4 take first_constant for all four wavelengths, whereas
// Peak_Type_Wavelengths in vanex_detection does so for type 1 alone and falls back to copper.
Peak_Wavelengths Wavelengths(int peak_type, float first_constant) {
  switch (peak_type) {
    case 2: return {1.540599f, 1.54439f, 0.5f, 1.540599f, 1.540599f};
    case 3: return {0.70926f, 0.71354f, 0.5f, 0.70926f, 0.71354f};
    case 4: return {1.78892f, 1.79285f, 0.5f, 1.78892f, 1.79278f};
    default: return {first_constant, first_constant, 1.0f, first_constant, first_constant};
  }
}

Lines Free_Lines() {
  const First_Profile first = First();
  Lines lines;
  lines.push_back("! Data file : " + first.folder + W::State().PathSep + first.file_name);
  lines.push_back("! Format    : " + first.instrument);
  lines.push_back("! peak_position   peak_intensity    peak_background");
  const auto& pk = W::State().Peak_List;
  for (int i = 1; i <= Peak_Count(); ++i)
    lines.push_back(vx::rt::sformat("(3f15.5)", pk.pos(i), pk.intensity(i), pk.background(i)));
  return lines;
}

Lines Dicvol_Lines(const Dicvol_Input& in, std::string_view stamp) {
  const First_Profile first = First();
  const Peak_Wavelengths w = Wavelengths(W::State().Peak_Type, first.constant);
  // N can be smaller than the number of peak lines, since the loop at the end writes the whole
  // list: lines_used 20 with 35 peaks gives N 20 followed by 35 lines.
  const int n = std::min(in.lines_used, Peak_Count());
  Lines lines;
  lines.push_back("# Input file for WDICVOL06");
  // Joined by append: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal put before a temporary string.
  lines.push_back(std::string("# created by Plotvane-2006:").append(vx::rt::trim(stamp)));
  lines.push_back("! DATA FILE: " + first.file_name);
  lines.push_back("! INSTRM: " + first.instrument);
  lines.push_back(Wave_Line(w));
  lines.push_back(std::string(" ").append(vx::rt::trim(in.title)));
  lines.push_back(vx::rt::sformat("(8(1x,i3),22x,a)", n, in.itype, in.jc, in.jt, in.jh, in.jo, in.jm, in.jtr,
                                  "! N,ITYPE,JC,JT,JH,JO,JM,JTR"));
  lines.push_back(vx::rt::sformat("(3f6.1,2f9.1,2f6.1,6x,a)", in.amax, in.bmax, in.cmax, in.volmin, in.volmax,
                                  in.bemin, in.bemax, "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"));
  // This wavelength is the one in the input, while the WAVE comment above follows the peak type,
  // so the two can differ.
  lines.push_back(vx::rt::sformat("(1x,f8.5,3(1x,f8.3),18x,a)", in.wave, in.poimol, in.dens, in.delden,
                                  "! WAVE,POIMOL,DENS,DELDEN"));
  // The last of the five i4 fields, ISUP, is fixed at 2; the other values come from the input.
  lines.push_back(vx::rt::sformat("(2(1x,f8.3),5i4,16x,a)", in.eps, in.fom, in.n_imp, in.zero_search,
                                  in.zero_refinement, in.dicvol06_option, 2,
                                  "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP"));
  const auto& pk = W::State().Peak_List;
  for (int i = 1; i <= Peak_Count(); ++i)
    lines.push_back(vx::rt::sformat("(f14.5,2f16.3)", pk.pos(i), pk.intensity(i), pk.background(i)));
  return lines;
}

Lines Ito_Lines(const Ito_Input& in) {
  Lines lines;
  lines.push_back(vx::rt::trim(in.title));
  // A wavelength under 0.001 counts as not given, and the line "9" takes the place of the
  // parameter line. Otherwise the wavelength fills columns 21 to 30, after 20 columns of fixed
  // values, so a change of any earlier width would shift it.
  if (in.wave < 0.001f) lines.push_back("9");
  else
    lines.push_back(vx::rt::sformat("(i1,2a1,i1,3i2,2f5.2,f10.5,i2,2i1,5i2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f,
                                    in.wave, 0, 0, 0, 3, 6, 6, 6, 0));
  lines.push_back(vx::rt::sformat("(4f10.5)", in.zero, 4.0f, 14.0f, 0.0f));
  const auto& pk = W::State().Peak_List;
  // Positions only: intensity and background are not written for this program.
  for (int i = 1; i <= Peak_Count(); ++i) lines.push_back(vx::rt::sformat("(f10.5)", pk.pos(i)));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return lines;
}

Lines Treor_Lines(const Treor_Input& in) {
  const First_Profile first = First();
  Lines lines;
  lines.push_back("! DATA FILE: " + first.file_name);
  lines.push_back("! INSTRM: " + first.instrument);
  lines.push_back(Wave_Line(Wavelengths(W::State().Peak_Type, first.constant)));
  lines.push_back(vx::rt::trim(in.title));
  const auto& pk = W::State().Peak_List;
  for (int i = 1; i <= Peak_Count(); ++i)
    lines.push_back(vx::rt::sformat("(3(2x,f12.5))", pk.pos(i), pk.intensity(i), pk.background(i)));
  // The blank line separates the peaks from the keywords that follow.
  lines.push_back(" ");
  // The format gives choice a single column, so it must be one digit.
  lines.push_back(vx::rt::sformat("(2x,a,i1,a)", "CHOICE=", in.choice, ","));
  lines.push_back(vx::rt::sformat("(2x,a,f8.5,a)", "WAVE=", in.wave, ","));
  // Left out altogether when not positive, and MERIT likewise at 0.001 or less.
  if (in.mono > 0.0f) lines.push_back(vx::rt::sformat("(2x,a,f6.2,a)", "MONO=", in.mono, ","));
  lines.push_back(vx::rt::sformat("(2x,a,f7.0,a)", "VOL=", in.vol, ","));
  // CEM is always written: 0.001 or less is replaced by 20, so an input of 0 gives "  CEM=  20.,".
  lines.push_back(vx::rt::sformat("(2x,a,f5.0,a)", "CEM=", in.cem <= 0.001f ? 20.0f : in.cem, ","));
  if (in.merit > 0.001f) lines.push_back(vx::rt::sformat("(2x,a,f5.0,a)", "MERIT=", in.merit, ","));
  lines.push_back("  END*");
  return lines;
}

}  // namespace vanex_peak_lines
