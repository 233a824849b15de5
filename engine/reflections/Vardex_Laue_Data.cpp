// Laue integrated intensities: the reader of a pattern's intensity files and the per-phase sums of its observations.
#include "reflections/Vardex_Laue_Data.hpp"
#include "reflections/Vardex_Laue_Data_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Laue_Data {

namespace {
auto& V = Laue_Data_Access::Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace SD = Vardex_Sxtal_Data;
using Vardex_Constants::Listing_Unit;
// The intensity files share this unit one after another, each closed before the next is opened.
constexpr int Int_Unit = 15;
// Lines of an intensity file are read as text of this length.
constexpr std::size_t Line_Length = 200;

// One data line decoded; false where the data of the file end (a short or malformed line).
struct Data_Line {
  // Items a layout lacks keep their 0: without ivk a line counts as a main reflection, and without
  // a phase number it belongs to no numbered phase.
  int h = 0, k = 0, l = 0, ivk = 0;
  float f2 = 0, sf2 = 0, c6 = 0, d = 0, c8 = 0, nu = 0, lambda = 0, c11 = 0, c12 = 0, phase = 0;
};

// The context picks one of four layouts. The plain one has 12 items; a nonzero Nvk adds the
// integer ivk after h, k, l, and a multiphase pattern adds a phase number at the end, so a line
// with both has 14.
bool decode(std::string_view raw, const Laue_Read_Context& ctx, Data_Line& x) {
  const std::string_view text = raw.substr(0, std::min(raw.size(), Line_Length));
  vx::rt::IoStatus st;
  if (ctx.Nvk != 0 && ctx.Multiphase)
    st = vx::rt::read_list_from(text, x.h, x.k, x.l, x.ivk, x.f2, x.sf2, x.c6, x.d, x.c8, x.nu, x.lambda, x.c11,
                                x.c12, x.phase);
  else if (ctx.Nvk != 0)
    st = vx::rt::read_list_from(text, x.h, x.k, x.l, x.ivk, x.f2, x.sf2, x.c6, x.d, x.c8, x.nu, x.lambda, x.c11,
                                x.c12);
  else if (ctx.Multiphase)
    st = vx::rt::read_list_from(text, x.h, x.k, x.l, x.f2, x.sf2, x.c6, x.d, x.c8, x.nu, x.lambda, x.c11, x.c12,
                                x.phase);
  else
    st = vx::rt::read_list_from(text, x.h, x.k, x.l, x.f2, x.sf2, x.c6, x.d, x.c8, x.nu, x.lambda, x.c11, x.c12);
  return st.ok();
}

std::string reflection_text(const Data_Line& x) {
  return vx::rt::sformat("(a,3i4,a,f12.2,a,f12.2,a)", " -> Reflection: (", x.h, x.k, x.l, ") with intensity:", x.f2,
                         "(", x.sf2, ")  of set ");
}

// With rmub 3 and SIGM 2 an intensity must be at least 6 to count. An ICOD of -1 counts like 1;
// only 0 excludes.
bool counts(const Laue_Observation& o, float rmub) { return o.FOBS >= rmub * o.SIGM && o.ICOD != 0; }

}  // namespace

namespace {

// Clears a table of plain values whose fresh state is all bytes zero, writing it only where it is not: a job without
// Laue patterns leaves the pages of the tables (about 90 KB) unwritten, instead of writing zeros over zeros.
template <typename T>
void clear_plain(T& t) {
  // Looking at the bytes and overwriting them with memset is defined only for trivially copyable
  // types, so a table that gains a vector or string member must move to release.
  static_assert(std::is_trivially_copyable_v<T>);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&t);
  unsigned char any = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) any |= b[i];
  if (any != 0) std::memset(static_cast<void*>(&t), 0, sizeof(T));
}

// Gives a list back empty, its memory released as a fresh list would have none.
template <typename T>
void release(std::vector<T>& v) {
  // Swapping with a temporary hands it the old storage, which is freed at once; clear() would keep
  // the capacity.
  std::vector<T>().swap(v);
}
template <typename T, int N>
void release(vx::rt::FVec<std::vector<T>, N>& lists) {
  for (int i = 1; i <= N; ++i) release(lists(i));
}

}  // namespace

void Reset_Laue_Data_Variables() {
  // The fresh state of every plain table below is all bytes zero; a new field changes the record's size, which
  // fails to compile until the field is reset here.
  static_assert(std::is_same_v<decltype(Laue_Set_Sums{}.NREF), int> &&
                sizeof(Laue_Set_Sums) == sizeof(int) + sizeof(Vardex_Sxtal_Data::Intensity_Set_Statistics));
  // Compares the whole record with the sum of its members, so a new member must be added both here
  // and to the clearing below.
  static_assert(sizeof(Laue_Data_Variables) ==
                sizeof(V.Sums) + sizeof(V.Files_Read) + sizeof(V.Set_Number) + sizeof(V.Laue_Phase) +
                    sizeof(V.Generated_Count) + sizeof(int) + sizeof(V.Generated) + sizeof(V.Link) + sizeof(V.Records) +
                    sizeof(int) + sizeof(V.Bin_Lambda) + sizeof(V.Bin_Count) + sizeof(V.Fixed_X) + sizeof(V.Fixed_Y) +
                    sizeof(V.Chi2) + sizeof(V.RF2) + 2 * sizeof(int));  // the two counts' padding
  clear_plain(V.Sums);
  clear_plain(V.Files_Read);
  release(V.Set_Number);
  clear_plain(V.Laue_Phase);
  clear_plain(V.Generated_Count);
  V.Laue_Phase_Count = 0;
  release(V.Generated);
  release(V.Link);
  release(V.Records);
  V.Laue_Obs_Count = 0;
  clear_plain(V.Bin_Lambda);
  clear_plain(V.Bin_Count);
  release(V.Fixed_X);
  release(V.Fixed_Y);
  clear_plain(V.Chi2);
  clear_plain(V.RF2);
}

// Phase 0 takes the observations of every phase; any other number takes only those whose Code_ph
// equals it. Observations that fail counts add to no sum, not even to Nobserv.
Laue_Set_Sums Laue_Sums(const std::vector<Laue_Observation>& obs, int phase, float rmub, int iwg, int nvk) {
  Laue_Set_Sums s;
  SD::Intensity_Set_Statistics& st = s.Statistics;
  float variance = 0.0f;
  for (const Laue_Observation& o : obs) {
    if (phase != 0 && o.Code_ph != phase) continue;
    if (!counts(o, rmub)) continue;
    // The weighted sum takes the squared ratio of intensity to sigma: FOBS 100 with SIGM 5 adds
    // 400. SIGM must not be 0, which the reader sees to when it stores it.
    const float w = (o.FOBS / o.SIGM) * (o.FOBS / o.SIGM);
    // A negative rmub lets negative intensities through, and their square root would turn the sum
    // into NaN.
    const float f = std::sqrt(std::max(o.FOBS, 0.0f));
    st.Nobserv += 1;
    st.SumF += f;
    st.SumF2 += o.FOBS;
    st.SumF2w += w;
    variance += o.SIGM * o.SIGM;
    if (o.ivk == 0) {
      st.Nobserv_Main += 1;
      st.SumF_Main += f;
      st.SumF2_Main += o.FOBS;
      st.SumF2w_Main += w;
    } else {
      st.Nobserv_Sat += 1;
      st.SumF_Sat += f;
      st.SumF2_Sat += o.FOBS;
      st.SumF2w_Sat += w;
    }
  }
  // Without a counted observation the mean variance is left at 0, and nothing is divided by it.
  if (st.Nobserv > 0) st.Mean_Variance = variance / static_cast<float>(st.Nobserv);
  if (iwg == 1 && st.Mean_Variance > 0.0f) {
    st.SumF2w /= st.Mean_Variance;
    if (nvk != 0) {
      st.SumF2w_Main /= st.Mean_Variance;
      st.SumF2w_Sat /= st.Mean_Variance;
    }
  }
  return s;
}

// Works only on the lines and context it is given and hands everything back in out: the caller
// prints the texts, acts on a failure and stores the observations in the run arrays.
void Read_Laue_Lines(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& files,
                     const Laue_Read_Context& ctx, Laue_Read_Result& out) {
  out = Laue_Read_Result{};
  auto& L = out.Listing;
  L.push_back("");
  L.push_back(" => Reading Laue (or monochromatic) raw intensity data:");
  if (ctx.Dmin > 0.001f)
    L.push_back(vx::rt::sformat("(a,f7.4,a)", " => Only reflections with d > dmin: ", ctx.Dmin,
                                " Angstroms are considered"));
  // Counting goes on from the observations of the earlier phases, so that new ones take the table
  // places after theirs.
  int c = ctx.Count_Before;
  if (!ctx.Files_Read) {
    for (std::size_t s = 0; s < files.size(); ++s) {
      const int set = static_cast<int>(s) + 1;
      out.Screen.push_back(" => Reading Laue intensities from file " +
                           vx::rt::trim(s < names.size() ? names[s] : std::string()));
      int read = 0, kept = 0;
      const std::vector<std::string>& lines = files[s];
      for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& raw = lines[n];
        if (!raw.empty() && (raw[0] == '!' || raw[0] == '#')) continue;
        Data_Line x;
        // A line that does not decode ends this file without an error; the next file is still
        // read.
        if (!decode(raw, ctx, x)) break;
        if (x.h == 0 && x.k == 0 && x.l == 0 && x.ivk == 0) break;
        // Counted before the limits are applied, so the listing shows how many lines the limits on
        // d, wavelength and indices removed. Forbidden and out-of-range reflections still count as
        // kept.
        ++read;
        if (x.d < ctx.Dmin) continue;
        // A line with no positive d or wavelength has no place in the Laue geometry, and indices outside the
        // reflection code would stand for another reflection: such a line is passed over.
        if (!(x.d > 0.0f) || !(x.lambda > 0.0f) || !SD::Index_In_Code_Range(x.h, x.k, x.l)) continue;
        ++kept;
        ++c;
        Laue_Observation o;
        // Places are filled from the end of the table: with Max_Reflx 1000 and nothing before, the
        // first observation goes to 1000 and the second to 999. The lower bound of 1 only matters
        // for an overfull table, which the check after the loop rejects.
        o.Index = std::max(1, ctx.Max_Reflx + 1 - c);
        o.h = x.h, o.k = x.k, o.l = x.l, o.ivk = x.ivk;
        o.IREFS = SD::Reflection_Code(ctx.Phase, x.h, x.k, x.l);
        o.FOBS = x.f2;
        // A sigma that is zero, negative or tiny becomes 2, since the sums divide by SIGM.
        o.SIGM = x.sf2 < 1.0e-8f ? 2.0f : x.sf2;
        if (ctx.Multiphase) {
          // A phase number the int8 code cannot hold matches no phase.
          const float t = std::trunc(x.phase);
          o.Code_ph = t >= 1.0f && t <= 127.0f ? static_cast<int>(t) : 0;
        }
        o.ICOD = 1;
        // The phase's own rules serve a pattern that is not multiphase, and also a line whose
        // phase number has no entry in Phases.
        Laue_Read_Context::Phase_Rules own{ctx.Jbt, ctx.Magnetic_Info, ctx.Absent};
        const Laue_Read_Context::Phase_Rules& rules =
            ctx.Multiphase && o.Code_ph >= 1 && o.Code_ph <= static_cast<int>(ctx.Phases.size())
                ? ctx.Phases[static_cast<std::size_t>(o.Code_ph - 1)]
                : own;
        // An empty Absent function means that no reflection is forbidden. The test is also left
        // out for phases whose Jbt is not 0, 4 or 10.
        if (rules.Absent && rules.Absent(x.h, x.k, x.l) && (rules.Jbt == 0 || rules.Jbt == 4 || rules.Jbt == 10)) {
          if (rules.Magnetic_Info) {
            // A phase with magnetic information may still have intensity where the space group
            // forbids it, so the observation gets -1, which the sums accept, and no listing line.
            o.ICOD = -1;
          } else {
            o.ICOD = 0;
            L.push_back(reflection_text(x) + vx::rt::sformat("(i2,a)", set, " is forbidden (excluded)"));
          }
        }
        // A constant spectrum gives no wavelength range: then no wavelength is outside it.
        const bool ranged = ctx.Lambda_Max > ctx.Lambda_Min;
        // Comes after the absence test so that it can override a -1. The excluded observation is
        // still stored and keeps its place, but ICOD 0 leaves it out of the sums.
        if (ranged && (x.lambda < ctx.Lambda_Min || x.lambda > ctx.Lambda_Max)) {
          o.ICOD = 0;
          L.push_back(reflection_text(x) + vx::rt::sformat("(i2,a)", set, " is excluded"));
          L.push_back(vx::rt::sformat(
              "(a,f8.5)", "    because it is outside then considered wavelength range. Observed Lambda =", x.lambda));
        }
        o.IWW = set;
        // By Bragg's law S is sin(theta)/lambda and the Lorentz term is 1/sin^2(theta): d = 2 and
        // lambda = 1 give S = 0.25, sin(theta) = 0.25 and a term of 16.
        o.S = 1.0f / (2.0f * x.d);
        o.Lambda = x.lambda;
        o.Lorentz = 4.0f * (x.d / x.lambda) * (x.d / x.lambda);
        // The width and shape arrays carry the line's remaining columns here, with d itself in
        // HALFL and nu in BETI.
        o.HALFG = x.c6, o.HALFL = x.d, o.ALFI = x.c8, o.BETI = x.nu, o.SL_I = x.c11, o.DL_I = x.c12;
        out.Observations.push_back(o);
      }
      out.Lines_Read.push_back(read);
      out.Lines_Kept.push_back(kept);
      L.push_back(vx::rt::sformat("(a,i7,a,i7)", "    Data lines read:", read, "   kept:", kept));
    }
  }

  // The reflections of the earlier phases and the observations must fit in the table together: 600
  // before and 401 observations make 1001, too many for a Max_Reflx of 1000. A failure gives back
  // no observations, so nothing partial can be stored.
  if (ctx.Profile_Before + c > ctx.Max_Reflx || ctx.Profile_Before + c + ctx.Max_Point - ctx.Max_Reflx < ctx.Npts) {
    L.push_back(vx::rt::sformat("(a,i4)", " -> Too many reflections!!! More than :", ctx.Max_Reflx));
    out.Screen.push_back(" Too many reflections, more than :" + std::to_string(ctx.Max_Reflx));
    out.Observations.clear();
    out.Failed = true;
    out.Fatal = " Too many reflections ";
    return;
  }
  // c includes the observations of earlier phases, so a later phase that adds none passes as long
  // as an earlier one had some.
  if (c < 1) {
    out.Screen.push_back(" No reflection read: Probably the format given in the INT file is wrong");
    out.Observations.clear();
    out.Failed = true;
    out.Fatal = " Zero reflections!! ";
    return;
  }

  // Phases of a multiphase pattern share its observations, told apart by their phase number; a later phase of
  // any other pattern has none.
  static const std::vector<Laue_Observation> none;
  // Both alternatives are named vectors, so the reference binds to one of them without a copy; a
  // temporary empty list would make the expression copy.
  const std::vector<Laue_Observation>& mine =
      !ctx.Files_Read ? out.Observations : (ctx.Multiphase ? ctx.Shared : none);
  out.Sums = Laue_Sums(mine, ctx.Multiphase ? ctx.Phase : 0, ctx.Rmub, ctx.Iwg, ctx.Nvk);
  // Counts every observation added by this call, whatever its phase number. If phase 1 reads 500
  // lines for a multiphase pattern, phase 2 gets NREF 0, and the count before phase 3 is still
  // 500.
  out.Sums.NREF = c - ctx.Count_Before;
  SD::List_Set_Sums(L, ctx.Rmub, out.Sums.Statistics, out.Sums.NREF, ctx.Iwg);
}

// Gathers the context from the run data, reads the files if the pattern's have not been read yet,
// and stores the outcome. The phases of a pattern must come in ascending order, because each call
// builds on the sums stored for the phases before it.
void Read_Laue_Raw_Intensities(int pattern, int phase, const std::vector<std::string>& names) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);

  Laue_Read_Context c;
  c.Phase = phase;
  c.Pattern = pattern;
  c.Nvk = ph.Nvk;
  c.Jbt = ph.Jbt;
  c.Iwg = pat.Iwg;
  c.Multiphase = RD::is_true(pat.Multiphase);
  c.Magnetic_Info = ph.Magnetic_Symbol != 0 || ph.Magnetic_Group != 0;
  c.Dmin = pp.DLIM;
  c.Rmub = pp.Rmub;
  c.Lambda_Min = pat.Spect_Min;
  c.Lambda_Max = pat.Spect_Max;
  c.Max_Reflx = Vardex_Dimensions::MaxREFLX;
  c.Max_Point = Vardex_Dimensions::MaxPOINT;
  c.Npts = pat.NPTS;
  for (int n = 1; n < phase; ++n) {
    c.Count_Before += Intensity_Set_Sums(n, pattern).NREF;
    c.Profile_Before += RD::Phase_Pattern(n, pattern).N_Refl;
  }
  c.Files_Read = Files_Read(pattern);
  const auto& group = ph.SpG;
  // The function holds a reference to the phase's group, not a copy, which is enough because the
  // context does not outlive this call.
  c.Absent = [&group](int h, int k, int l) { return RU::Reflection_Absent({h, k, l}, group); };
  if (c.Multiphase)
    for (int n = 1; n <= std::clamp(RD::Run.Nph, 0, Vardex_Dimensions::NPHT); ++n) {
      // Entries are added in phase order without gaps, because the line reader finds the rules of
      // phase n at place n - 1.
      const RD::Phase_Record& q = RD::Phase(n);
      const auto& g = q.SpG;
      c.Phases.push_back({q.Jbt, q.Magnetic_Symbol != 0 || q.Magnetic_Group != 0,
                          [&g](int h, int k, int l) { return RU::Reflection_Absent({h, k, l}, g); }});
    }

  if (c.Files_Read && c.Multiphase) {
    // A later phase of a multiphase pattern takes its sums from the shared observations that carry its number.
    for (int n = 1; n <= c.Count_Before; ++n) {
      // Reverses the placing used when the observations were stored: the first one is at MaxREFLX,
      // the next one below it.
      const int i = Vardex_Dimensions::MaxREFLX + 1 - n;
      Laue_Observation o;
      // Only the five fields that Laue_Sums looks at are filled; a sum that needs another one must
      // have it copied here too.
      o.FOBS = Vardex_Dimensions::FOBS(i, pattern);
      o.SIGM = Vardex_Dimensions::SIGM(i, pattern);
      o.ICOD = Vardex_Dimensions::ICOD(i, pattern);
      o.ivk = Vardex_Dimensions::IHKL(i, pattern);
      o.Code_ph = Vardex_Dimensions::Code_ph(i, pattern);
      c.Shared.push_back(o);
    }
  }
  std::vector<std::vector<std::string>> files;
  if (!c.Files_Read) {
    for (const std::string& name : names) {
      vx::rt::OpenOptions o;
      o.status = "old";
      o.action = "read";
      if (!vx::rt::open(Int_Unit, name, o).ok())
        FE::Fatal_Stop(" => Error opening the Laue intensity file: " + vx::rt::trim(name), 1);
      // A list is added for each name in turn, so a file's place in names is also the set number
      // of its observations.
      std::vector<std::string>& lines = files.emplace_back();
      for (std::string line; vx::rt::read_line(Int_Unit, line).ok();) lines.push_back(line);
      vx::rt::close(Int_Unit);
    }
  }

  Laue_Read_Result r;
  Read_Laue_Lines(names, files, c, r);
  // The texts go out before the failure is acted on, so that the listing shows what was read up to
  // the stop.
  for (const std::string& l : r.Listing) vx::rt::write(Listing_Unit, "(a)", l);
  for (const std::string& l : r.Screen) FE::Write_Line(l);
  if (r.Failed) {
    // Compared with the text that Read_Laue_Lines sets, so the two strings must be changed
    // together.
    if (r.Fatal == " Too many reflections ")
      FE::Write_Message(" Too many reflections, more than :", c.Max_Reflx, 0.0f, 1);
    FE::Fatal_Stop(r.Fatal, 1);
  }

  for (const Laue_Observation& o : r.Observations) {
    const int i = o.Index;
    D::IREFS(i, pattern) = o.IREFS;
    D::FOBS(i, pattern) = o.FOBS;
    D::SIGM(i, pattern) = o.SIGM;
    D::IHKL(i, pattern) = o.ivk;
    // The reader lets through only 0 and 1 to 127, so the narrowing loses nothing.
    if (c.Multiphase) D::Code_ph(i, pattern) = static_cast<std::int8_t>(o.Code_ph);
    D::ICOD(i, pattern) = o.ICOD;
    std::vector<int>& sets = V.Set_Number(pattern);
    // The pattern's first observation has the highest index, so the list normally gets its full
    // length at once; places without an observation hold set 0.
    if (static_cast<int>(sets.size()) < i) sets.resize(static_cast<std::size_t>(i), 0);
    sets[static_cast<std::size_t>(i - 1)] = o.IWW;
    D::REFS(i, 3, pattern) = o.Lorentz;
    D::REFS(i, 4, pattern) = o.S;
    D::REFS(i, 5, pattern) = o.Lambda;
    D::HALFG(i, pattern) = o.HALFG;
    D::HALFL(i, pattern) = o.HALFL;
    D::ALFI(i, pattern) = o.ALFI;
    D::BETI(i, pattern) = o.BETI;
    D::SL_I(i, pattern) = o.SL_I;
    D::DL_I(i, pattern) = o.DL_I;
  }
  // The NREF stored here is what the calls for later phases add up as their count before.
  V.Sums(phase, pattern) = r.Sums;
  // Set only after the observations are stored: later phases of this pattern then skip the files
  // and, if multiphase, take their sums from the arrays.
  V.Files_Read(pattern) = true;
}

}  // namespace Vardex_Laue_Data
