/*
 * Composes the text files that a run leaves for a pattern: reflection lists, Fourier lines and
 * background or difference points. Lines gather in Staged_File objects, whose Commit writes a
 * temporary file and renames it over the target. Pattern_Files needs its calls in order: the
 * constructor, then Begin_Phase, Reflection for each record and End_Phase for each phase, and
 * Finish at the end. Files not committed vanish with the object. Settings are read again from the
 * shared run data at each call, so they must stay unchanged in between. Write_Point_File stands
 * apart and works from the point arrays.
 */
#include "final/Vardex_Result_Files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using Vardex_Bragg_Factors::Reflection_Values;

constexpr float Rad_To_Deg = Vardex_Constants::Deg_Per_Rad_F;

// Refinement patterns list every reflection in the Hkl 1 file; a pattern calculation lists its code-1 ones only.
bool calculation(const RD::Pattern_Record& pat) { return std::abs(pat.Job) >= 2 && pat.Job != 4; }

// Both signs of 2 and 3 count here, for the Fourier amplitudes and the .sav lines. The reflection
// file opened by Begin_Phase is for |Jbt| 2 alone.
bool profile_matching(int jbt) { return std::abs(jbt) == 2 || std::abs(jbt) == 3; }

// Cuts or pads with blanks to exactly n characters, like a Fortran character variable, so the
// columns after a name stay in place: "abc" with n 5 becomes "abc" and two blanks.
std::string text_of(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

}  // namespace

// The lines carried over are those present now, and Commit later replaces the whole file, so
// nothing else may add to the target in between.
Staged_File::Staged_File(std::string target, bool append) : target_(std::move(target)), active_(true) {
  if (!append || !vx::rt::file_exists(target_)) return;
  // Only a regular file is read back: a device or a pipe under the name (a link to /dev/full or /dev/zero) gives
  // bytes without end, or none at all.
  std::error_code ec;
  // With the error code argument a failed status query returns false instead of throwing, so it is
  // handled like a target that is not a regular file.
  if (!std::filesystem::is_regular_file(vx::rt::native(target_), ec)) {
    unreadable_ = true;
    not_regular_ = true;
    return;
  }
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (unit < 0 || !vx::rt::open(unit, target_, o).ok()) {
    // Its lines cannot be carried over, so it is not replaced.
    unreadable_ = true;
    return;
  }
  std::string record;
  vx::rt::IoStatus st;
  while ((st = vx::rt::read_line(unit, record)).ok()) lines_.push_back(record);
  // The loop stops at the first status that is not ok. Only end of file means that every line was
  // taken over; after another error the target is marked, so that Commit does not replace it with
  // a part of itself.
  if (!st.end_of_file()) unreadable_ = true;
  vx::rt::close(unit);
}

// Text for an inactive file is dropped, so callers need no test for files that were not requested
// or are already committed.
void Staged_File::Line(std::string text) {
  if (active_) lines_.push_back(std::move(text));
}

bool Staged_File::Commit() {
  // An inactive file counts as success, which lets Finish and End_Phase commit optional files
  // without asking whether they exist.
  if (!active_) return true;
  // Cleared before the work starts, so a failure is returned only once and a second call gives
  // true. The caller has to keep the first result.
  active_ = false;
  if (unreadable_) {
    FE::Tell_Lost_Output(" => Error reading file: " + target_ + (not_regular_ ? ": not a regular file" : "") +
                         " (not replaced, the lines of this run not added)");
    return false;
  }
  // Adding to the target's own name puts the temporary file in the same directory, so the rename
  // does not have to cross file systems.
  const std::string temp = target_ + ".tmp";
  // A temporary file left by an interrupted run is not reused.
  vx::rt::remove_file(temp);
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "new";
  o.action = "write";
  bool ok = unit >= 0 && vx::rt::open(unit, temp, o).ok();
  if (!ok) {
    FE::Tell_Lost_Output(" => Error opening file: " + temp + " (" + target_ + " not written)");
    return false;
  }
  for (const std::string& l : lines_)
    if (!vx::rt::write_line(unit, l).ok()) ok = false;
  vx::rt::flush(unit);
  // Closing is checked as well, because buffered data may fail to reach the disk only then. The
  // rename comes after it and only if every step succeeded.
  if (!vx::rt::close(unit).ok()) ok = false;
  if (ok && !vx::rt::rename_file(temp, target_)) ok = false;
  if (!ok) {
    vx::rt::remove_file(temp);
    FE::Tell_Lost_Output(" => Error writing file: " + temp + " (" + target_ + " not written)");
  }
  lines_.clear();
  return ok;
}

Fourier_Values Fourier_Amplitudes(const Reflection_Values& r, int n, int jbt) {
  Fourier_Values f;
  // A zero r.A is replaced by 1, so the divisions below are always defined.
  const float a = r.A != 0.0f ? r.A : 1.0f;
  if (profile_matching(jbt)) {
    // Calculated and observed amplitudes are the same here: F2 36 with a 4 gives sqrt(9) = 3 for
    // both. The absolute value keeps a negative F2 from giving NaN.
    f.Fc = f.Fo = std::sqrt(std::abs(r.F2 / a));
    f.Sigma = 0.0f;
  } else {
    const float A = D::ASFA(r.Index, n), B = D::BSFA(r.Index, n);
    // A 3 and B 4 give Fc 5; with a 0.5 Fo becomes 10, and a Sigma_F of 0.02 gives the sigma 0.1.
    f.Fc = std::sqrt(A * A + B * B);
    f.Fo = f.Fc / a;
    f.Sigma = r.Sigma_F * f.Fc;
  }
  // A vanishing amplitude would otherwise carry a sigma near zero. Both must be below 0.01, so a
  // profile-matching Fo of 3 keeps its sigma of 0.
  if (f.Sigma < 0.01f && f.Fo < 0.01f) f.Sigma = 1.0f;
  return f;
}

std::string Fourier_Line(int fou, const Reflection_Values& r, int n, int jbt) {
  const Fourier_Values f = Fourier_Amplitudes(r, n, jbt);
  const float A = D::ASFA(r.Index, n), B = D::BSFA(r.Index, n), phi = D::FHASEN(r.Index, n);
  // Half the inverse d-spacing, which is sin(theta)/lambda by Bragg's law: d 2 gives 0.25. A zero
  // d-spacing gives 0.
  const float s = r.D_Spacing != 0.0f ? 0.5f / r.D_Spacing : 0.0f;
  // The values 1, 2 and 7 take the amplitudes stored in the record, while -1 and -2 take those of
  // Fourier_Amplitudes. For 3 and 4 the sign makes no difference.
  switch (fou) {
    case 1: return vx::rt::sformat("(3I5,4F10.4)", r.h, r.k, r.l, r.Fcalc, phi, r.Fobs, r.Sigma_Fobs);
    case -1: return vx::rt::sformat("(3I5,4F10.4)", r.h, r.k, r.l, f.Fc, phi, f.Fo, f.Sigma);
    case 2:
    case 7: return vx::rt::sformat("(3I4,2F8.2)", r.h, r.k, r.l, r.Fobs, r.Sigma_Fobs);
    case -2: return vx::rt::sformat("(3I4,2F8.2)", r.h, r.k, r.l, f.Fo, f.Sigma);
    case 3:
    case -3: return vx::rt::sformat("(3I4,3F12.4,F8.5)", r.h, r.k, r.l, A, B, f.Fo, s);
    case 4:
    // The phase is held in radians and converted only here; the cases 1 and -1 print it as it is.
    case -4: return vx::rt::sformat("(3I4,3F12.4)", r.h, r.k, r.l, f.Fo, f.Fc, phi * Rad_To_Deg);
    // The observed amplitude is given the calculated phase: Fo 10 at a phase of pi/2 gives 0 and
    // 10. The case -6 writes the stored A and B instead.
    case 6: return vx::rt::sformat("(3I4,3F12.4)", r.h, r.k, r.l, f.Fo * std::cos(phi), f.Fo * std::sin(phi), f.Sigma);
    case -6: return vx::rt::sformat("(3I4,3F12.4)", r.h, r.k, r.l, A, B, f.Sigma);
    default: return "";
  }
}

namespace {
// Pattern 3 gives "_3" and an n of 0 or less a bare "_". Outside Suffix_Mode the result is empty,
// so the file names do not depend on n.
std::string pattern_suffix(int n) {
  if (!FE::Suffix_Mode) return "";
  return n <= 0 ? std::string("_") : std::string("_").append(std::to_string(n));
}
}  // namespace

std::string Pattern_File_Name(int n, const std::string& extension) {
  return vx::rt::trim(FE::Job_Code.view()) + pattern_suffix(n) + extension;
}

// The phase number comes before the pattern suffix: code demo, phase 2 and pattern 3 give demo2_3
// in Suffix_Mode and demo2 without it, then the extension.
std::string Phase_File_Name(int n, int p, const std::string& extension) {
  return vx::rt::trim(FE::Job_Code.view()) + std::to_string(p) + pattern_suffix(n) + extension;
}

std::string Phase_Reflection_File_Name(int n, int p) {
  const std::string base = FE::Reflection_Fallback == 1 ? std::string("hkl_out") : vx::rt::trim(FE::Job_Code.view());
  return base + std::to_string(p) + pattern_suffix(n) + ".hkl";
}

Pattern_Files::Pattern_Files(int n) : n_(n) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  if (pat.Hkl != 0 && pat.Hkl != 10) hkl_ = Staged_File(Pattern_File_Name(n, ".hkl"), false);
  // A single-crystal set writes its own Fourier lines, through the unit of the file.
  bool sxtal = pat.Int != 0 || RD::Run.Cry == 4;
  // One phase with |Irf| 4 is enough to switch off the .fou file for the whole pattern.
  for (int k = 1; k <= RD::Phase_Count(); ++k) sxtal = sxtal || std::abs(RD::Phase_Pattern(k, n).Irf) == 4;
  if (pat.Fou != 0 && !sxtal) fou_ = Staged_File(Pattern_File_Name(n, ".fou"), false);
  if (RD::Run.Rpa == 2) {
    // One file for the job: every run adds its patterns' blocks.
    sav_ = Staged_File(vx::rt::trim(FE::Job_Code.view()) + ".sav", true);
    const std::string title(RD::Run.Title.view());
    // rfind with position 0 tests for a prefix, so "COMM sample" is written as " sample" and other
    // titles unchanged.
    sav_.Line(title.rfind("COMM", 0) == 0 ? title.substr(4) : title);
    sav_.Line(vx::rt::sformat("(2I8,F8.2)", RD::Phase_Count(), pat.Numor, pat.Tsamp));
  }
}

void Pattern_Files::Begin_Phase(int p) {
  p_ = p;
  const RD::Pattern_Record& pat = RD::Pattern(n_);
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n_);
  // The same member serves each such phase in turn, so End_Phase must commit it before the next
  // Begin_Phase puts a new file in its place.
  if (std::abs(ph.Jbt) == 2) {
    matching_ = Staged_File(Phase_Reflection_File_Name(n_, p), false);
    matching_.Line(vx::rt::sformat("(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", n_, " Phase No: ", p,
                                   text_of(ph.Name.view(), 20), " Lambda: ", pat.Lambda1, " CELL: ", pp.Cell(1),
                                   pp.Cell(2), pp.Cell(3), pp.Cell(4), pp.Cell(5), pp.Cell(6)));
    matching_.Line(vx::rt::sformat("(2I8,F8.2,3A)", pp.N_Refl, pat.Numor, pat.Tsamp, "  SPGr: ",
                                   ph.SpaceGroup_Symbol.trimmed(), "  <-- The number of effective reflections may be lower"));
    if (ph.Nvk != 0) {
      matching_.Line(vx::rt::sformat("(A,I3)", " Number of propagation vectors:", ph.Nvk));
      // The line above gives the full Nvk, but the vectors are listed only up to N_EQ.
      for (int j = 1; j <= std::min(ph.Nvk, D::N_EQ); ++j) {
        const auto& k = RD::Restraints(p).Kvec(j).K;
        matching_.Line(vx::rt::sformat("(I3,2X,3F10.5)", j, k(1), k(2), k(3)));
      }
    }
  }
  if (fou_.Active() && pat.Fou != 7)
    fou_.Line(vx::rt::sformat("(A,I3,1X,A30)", " Phase no.: ", p, text_of(ph.Name.view(), 30)));
  if (!hkl_.Active()) return;
  // Hkl -2 gets no phase or cell line, only its own head from the switch below.
  if (pat.Hkl != -2) {
    hkl_.Line(vx::rt::sformat("(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)", ">Phase no.: ", p, text_of(ph.Name.view(), 15),
                              pp.N_Refl, " reflections, N&T: ", pat.Numor, pat.Tsamp,
                              "    (The # of eff. reflections may be lower)"));
    hkl_.Line(vx::rt::sformat("(A,6F12.5)", "!  SPGR: " + ph.SpaceGroup_Symbol.trimmed() + ";  CELL: ", pp.Cell(1),
                              pp.Cell(2), pp.Cell(3), pp.Cell(4), pp.Cell(5), pp.Cell(6)));
  }
  switch (pat.Hkl) {
    case 1:
      hkl_.Line(calculation(pat)
                    ? "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )"
                    : " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
      break;
    case 2: hkl_.Line("   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"); break;
    case -2: hkl_.Line(">  h   k   l          Fwhm         F2 "); break;
    case 3:
    case -3: hkl_.Line("   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"); break;
    case 4:
      // The block carries the Fortran format of its reflection lines as text, so the case 4 line
      // in Reflection has to keep to these widths.
      hkl_.Line("(3i4,2f12.4,i4,3f8.4)");
      hkl_.Line(vx::rt::sformat("(F8.4,A)", pat.Lambda1, "   0   0"));
      break;
    case 5:
      hkl_.Line(vx::rt::sformat("(A,F15.4)",
                                "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                                ph.ATZ));
      break;
    default: break;
  }
}

void Pattern_Files::Reflection(const Reflection_Values& r) {
  const RD::Pattern_Record& pat = RD::Pattern(n_);
  const int jbt = RD::Phase(p_).Jbt;
  // Only reflections of code 1 go to the .fou file, and an empty line means that this Fou value
  // writes none.
  if (fou_.Active() && r.Code == 1) {
    const std::string line = Fourier_Line(pat.Fou, r, n_, jbt);
    if (!line.empty()) fou_.Line(line);
  }
  // Other codes pass only for Hkl 1 on a refinement pattern, whose table has a Code column to tell
  // them apart.
  if (hkl_.Active() && (r.Code == 1 || (pat.Hkl == 1 && !calculation(pat)))) {
    const float sf = std::sqrt(std::abs(r.F2));
    // Q is 2 pi / d: d 2 gives 3.1416, and a zero d-spacing gives 0.
    const float q = r.D_Spacing != 0.0f ? Vardex_Constants::Two_Pi_F / r.D_Spacing : 0.0f;
    const float s = r.D_Spacing != 0.0f ? 0.5f / r.D_Spacing : 0.0f;
    const float lsc = r.L * r.Scale * r.Corr;
    // Divides the sigma of the observed intensity by the product of factors, for printing beside
    // F2: 50 over 25 gives 2. A zero product gives 0 and not infinity.
    const float sf2 = lsc != 0.0f ? r.Sigma_Iobs / lsc : 0.0f;
    switch (pat.Hkl) {
      case 1:
        if (calculation(pat))
          hkl_.Line(vx::rt::sformat("(3I4,I5,F13.2,F12.4,F12.4,2F10.6)", r.h, r.k, r.l, r.Mult, r.Icalc, sf, r.Y,
                                    r.D_Spacing, q));
        else if (pat.Uni == 1)
          hkl_.Line(vx::rt::sformat("(I3,3I4,I6,F10.6,2F10.3,3F9.1)", r.Code, r.h, r.k, r.l, r.Mult, r.D_Spacing, r.Y,
                                    r.H, r.Iobs, r.Icalc, r.Iobs - r.Icalc));
        else
          hkl_.Line(vx::rt::sformat("(I3,3I4,I6,F10.6,F10.3,F10.6,3F12.1)", r.Code, r.h, r.k, r.l, r.Mult,
                                    r.D_Spacing, r.Y, r.H, r.Iobs, r.Icalc, r.Iobs - r.Icalc));
        break;
      case 2:
        hkl_.Line(vx::rt::sformat("(3I4,I8,F10.5,F10.4,F10.5,F12.3,F12.3)", r.h, r.k, r.l, r.Mult, s, r.Y, r.H, r.F2,
                                  sf2));
        break;
      case -2: hkl_.Line(vx::rt::sformat("(3I4,F15.6,F15.4)", r.h, r.k, r.l, r.H, r.F2)); break;
      case 3:
      case -3:
        hkl_.Line(vx::rt::sformat("(3I4,I8,3F12.4,F16.4,I5)", r.h, r.k, r.l, r.Mult, D::ASFA(r.Index, n_),
                                  D::BSFA(r.Index, n_), r.Y, r.Icalc, D::ICOD(r.Index, n_)));
        break;
      // The literal with three blanks and a 1 fills the i4 field of the format line that
      // Begin_Phase wrote.
      case 4: hkl_.Line(vx::rt::sformat("(3I4,2F12.4,A)", r.h, r.k, r.l, r.F2, sf2, "   1")); break;
      case 5:
        hkl_.Line(vx::rt::sformat("(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", r.h, r.k, r.l, r.Mult, sf, r.Y, r.D_Spacing, q,
                                  r.F2));
        break;
      default: break;
    }
  }
  if (matching_.Active() && r.Code == 1) {
    // The floors keep zero or negative values from being written; 0.001 is the smallest positive
    // number that F15.3 can show.
    const float q = std::max(r.Q_Pm, 0.001f), sq = std::max(r.Sigma_Q_Pm, 0.002f);
    if (RD::Phase(p_).Nvk != 0)
      matching_.Line(vx::rt::sformat("(4I4,I5,2F15.3,2(1X,F12.4))", r.h, r.k, r.l, r.Ivk, r.Mult, q, sq, r.Y, r.H));
    else
      matching_.Line(vx::rt::sformat("(3I4,I5,2F15.3,2(1X,F12.4))", r.h, r.k, r.l, r.Mult, q, sq, r.Y, r.H));
  }
  // Restricted to profile-matching phases and to positions inside the plot range, both ends
  // included.
  if (sav_.Active() && profile_matching(jbt) && r.Code == 1 && r.Y >= pat.Plot_Min && r.Y <= pat.Plot_Max)
    sav_.Line(vx::rt::sformat("(4I4,F14.3,F12.4,F12.6)", r.h, r.k, r.l, r.Mult, std::max(r.Iobs, 0.001f), r.Y,
                              r.D_Spacing));
}

void Pattern_Files::End_Phase() {
  if (hkl_.Active() && RD::Pattern(n_).Hkl == 1) hkl_.Line("        ");
  // The result is remembered because matching_ is inactive afterwards and a later Commit on it
  // would return true.
  if (!matching_.Commit()) lost_ = true;
}

bool Pattern_Files::Finish() {
  // Closes the block of this run with a line holding -100, after the reflections of all its
  // phases.
  if (sav_.Active()) sav_.Line(vx::rt::sformat("(I4)", -100));
  bool ok = fou_.Commit() && !lost_;
  // Commit stands to the left of && so that it runs even when an earlier file has failed; swapped,
  // one failure would leave the remaining files unwritten.
  ok = hkl_.Commit() && ok;
  return sav_.Commit() && ok;
}

bool Write_Point_File(int n) {
  namespace PC = Vardex_Profile_Calculation;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int ppl = pat.Ppl;
  // Other Ppl values ask for no point file, which counts as success.
  if (ppl < 2 || ppl > 4) return true;
  const std::string target = Pattern_File_Name(n, ".bac");
  // The run read its background from the job's own file first: that file is kept before it is replaced.
  if (RD::is_true(pat.Background_File_Flag) && vx::rt::file_exists(target)) {
    // The copy is made before anything is staged, so if it fails the function returns with the
    // background file untouched.
    if (!vx::rt::copy_file(target, target + ".bak")) {
      FE::Write_Line(" => Error copying " + target + " to " + target + ".bak: " + target + " not replaced");
      return false;
    }
    FE::Write_Line(" => The background file read, " + target + ", is kept as " + target + ".bak");
  }
  Staged_File f(target, false);
  // Sum of the pattern's zero shift and that of its resolution data, taken off each position
  // written: 40.00 with a sum of 0.05 becomes 39.95.
  const float z = pat.Glb(RD::glb::Zero) + Vardex_Resolution_File::Resolution_Of(n).Zero_i;
  const std::string code = text_of(vx::rt::trim(FE::Job_Code.view()), 512);
  const std::string data = text_of(FE::Data_File_Name(n).trimmed(), 512);
  // Limits the loops to the points that the arrays can hold; a negative count becomes 0 and gives
  // a file without points.
  const int npts = std::clamp(pat.NPTS, 0, D::MaxPOINT);
  // The background file of a later run leaves out the profiles that the run adds to it again.
  const bool profiles = Vardex_Background_Profiles::Profiles_Added_At_Points(pat);
  // For Ppl 3 the background and YC are both taken off: Y 120, background 20 and YC 90 give 10.
  // This holds only while YC excludes the background.
  auto value = [&](int i) {
    const float b = PC::Background_Value(i, n);
    if (ppl == 2) return profiles ? b - Vardex_Background_Profiles::Profile_Sum(i, n) : b;
    return D::Y(i, n) - b - D::YC(i, n);
  };
  if (ppl == 4) {
    f.Line("XYDATA");
    f.Line("Zero-corrected difference pattern + background of:" + code);
    f.Line(vx::rt::sformat("(A,F14.6)", "INTER   1.0  1.0  0", pat.Step));
    f.Line(vx::rt::sformat("(A,F12.4)", "TEMP  ", pat.Tsamp));
    f.Line("2Theta/TOF/E(KeV)     Intensity         Sigma");
    f.Line("---------------------------------------------");
    // Only YC is subtracted here, so the background stays in: Y 120 and YC 90 give 30. The sigma
    // is the root of the variance, floored at 0.
    for (int i = 1; i <= npts; ++i)
      f.Line(vx::rt::sformat("(F17.4,2F14.2)", D::TXV(i, n) - z, D::Y(i, n) - D::YC(i, n),
                             std::sqrt(std::max(D::VAR(i, n), 0.0f))));
  } else if (pat.Step_Constant == 1) {
    f.Line(vx::rt::sformat("(3F16.6,A,A)", pat.Thmin - z, pat.Step, pat.Thmax - z,
                           ppl == 2 ? "  Background of: " : "  Difference of: ", ppl == 2 ? data : code));
    std::vector<int> row;
    for (int i = 1; i <= npts; ++i) {
      // Intensities are rounded to whole numbers, ten to a line. The last point also ends its
      // line, so 25 points give lines of 10, 10 and 5.
      row.push_back(vx::rt::nint(value(i)));
      if (row.size() == 10 || i == npts) {
        f.Line(vx::rt::sformat("(10I8)", row));
        row.clear();
      }
    }
  } else {
    f.Line(ppl == 2 ? "!  Background of: " + data : "!  Difference pattern for : " + code);
    // Without a constant step the positions cannot be rebuilt from a start and a step, so each
    // point is written with its own.
    for (int i = 1; i <= npts; ++i) f.Line(vx::rt::sformat("(2F14.4)", D::TXV(i, n) - z, value(i)));
  }
  return f.Commit();
}

}  // namespace Vardex_Result_Files
