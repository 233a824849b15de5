// Laue integrated intensities: the generated reflections of the Laue phases, the link of each observation to its
// reflection and the histogram of observed wavelengths.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "reflections/Vardex_Laue_Data_internal.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Laue_Data {

namespace {
// Writable view of the module's state. The header's Intensity_Set_Sums reads the same storage
// through its read-only view, so a value kept through V is visible there at once.
auto& V = Laue_Data_Access::Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;

constexpr const char* Histogram_File = "exp_wavelength_histogram.dat";

bool laue_pattern(int k) { return RD::Pattern(k).Uni == 10; }

// The phase takes part in the Laue calculation of the pattern.
bool laue_phase_of_pattern(int phase, int k) {
  // Two conditions lead here: the phase's own Irf of 4 or -4 in this pattern, or a Cry of 4 for
  // the whole run, which takes in every phase.
  return std::abs(RD::Phase_Pattern(phase, k).Irf) == 4 || RD::Run.Cry == 4;
}

// Observations stored in the pattern's arrays by all its phases.
int stored_count(int k) {
  // The clamp keeps the phase index within the matrix even if the run's phase count is out of
  // range.
  int n = 0;
  for (int ph = 1; ph <= std::clamp(RD::Run.Nph, 0, D::NPHT); ++ph) n += Intensity_Set_Sums(ph, k).NREF;
  return n;
}

// The sin(theta)/lambda of the generated reflections of Laue phase j, for the window search.
struct Generated_S {
  // Borrowed, not owned: the list must outlive this object and is addressed from 1, as the
  // observations' links are.
  const std::vector<Generated_Reflection>* list;
  int size() const { return static_cast<int>(list->size()); }
  float operator()(int i) const { return (*list)[static_cast<std::size_t>(i - 1)].S; }
};

// Needs S in ascending order. Returns the last i with S(i) < x, held to 1..n, or 0 for an empty
// list. With S = 0.1, 0.2, 0.2, 0.3 and x = 0.2 it gives 1, the place before the run of equal
// values, so a window opened there misses none of them.
int locate_s(const Generated_S& g, int n, float x) {
  n = std::min(n, g.size());
  if (n < 1) return 0;
  if (x <= g(1)) return 1;
  if (x >= g(n)) return n;
  int lo = 0, hi = n + 1;
  // lo and hi start one place outside the list, but mid lies strictly between them, so g is only
  // read at 1..n.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x > g(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

void write_histogram(const RD::Pattern_Record& pat, float w) {
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // A file that cannot be opened costs only the listing: the loss is reported and flagged, and the
  // matching already done stays valid.
  if (!vx::rt::open(u, Histogram_File, o).ok()) {
    FE::Write_Line(std::string(" => Error opening the file: ") + Histogram_File);
    FE::Set_Output_Lost();
    return;
  }
  vx::rt::write(u, "(3f12.5,a)", pat.Spect_Min, w, pat.Spect_Max, "  !  Histogram of observed wavelengths");
  // Ten rows of ten counts follow the heading line, which holds the lower limit, the bin step and
  // the upper limit.
  for (int first = 1; first <= 100; first += 10) {
    std::string line;
    for (int b = first; b < first + 10; ++b) line.append(vx::rt::sformat("(i8)", V.Bin_Count(b)));
    vx::rt::write(u, "(a)", line);
  }
  FE::Close_Output(u);
}

}  // namespace

// A pair (j, i) out of range gets a shared default reflection, so callers may read without testing
// first. A reference into the lists holds only until Wavelength_Histogram rebuilds them.
const Generated_Reflection& Generated_Of(int j, int i) {
  static const Generated_Reflection none{};
  if (j < 1 || j > static_cast<int>(V.Generated.size())) return none;
  const auto& g = V.Generated[static_cast<std::size_t>(j - 1)];
  return i >= 1 && i <= static_cast<int>(g.size()) ? g[static_cast<std::size_t>(i - 1)] : none;
}

int Laue_Record_Count() { return static_cast<int>(V.Records.size()); }

const Laue_Record& Laue_Record_Of(int n) {
  static const Laue_Record none{};
  return n >= 1 && n <= Laue_Record_Count() ? V.Records[static_cast<std::size_t>(n - 1)] : none;
}

// The pointer lets the caller write into the record in place; it must not be kept across
// Wavelength_Histogram, which reallocates the records.
Laue_Record* Laue_Record_For_Call(int n) {
  return n >= 1 && n <= Laue_Record_Count() ? &V.Records[static_cast<std::size_t>(n - 1)] : nullptr;
}

void Set_Laue_Obs_Count(int n) { V.Laue_Obs_Count = n; }

// Replaces only the weighted sums. NREF must stay as the reader left it, because
// Phase_Observations derives the index ranges from it.
void Keep_Laue_Agreement(int phase, int pattern, float chi2, float sumf2w, float sumf2w_main, float sumf2w_sat) {
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT) return;
  V.Chi2(phase, pattern) = chi2;
  auto& st = V.Sums(phase, pattern).Statistics;
  st.SumF2w = sumf2w;
  st.SumF2w_Main = sumf2w_main;
  st.SumF2w_Sat = sumf2w_sat;
}

void Keep_Laue_R_Bragg(int phase, int pattern, float rf2) {
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT) return;
  V.RF2(phase, pattern) = rf2;
}

// The vectors come by value and are moved in, so a caller that gives up its own pays for no copy.
void Keep_Fixed_Spectrum(int pattern, std::vector<float> x, std::vector<float> y) {
  if (pattern < 1 || pattern > D::NPATT) return;
  V.Fixed_X(pattern) = std::move(x);
  V.Fixed_Y(pattern) = std::move(y);
}

void Keep_Generated_F2(int j, int i, float f2) {
  if (j < 1 || j > static_cast<int>(V.Generated.size())) return;
  auto& g = V.Generated[static_cast<std::size_t>(j - 1)];
  if (i >= 1 && i <= static_cast<int>(g.size())) g[static_cast<std::size_t>(i - 1)].F2 = f2;
}

void Keep_Generated_Factor(int j, int i, float a, float b, float phase) {
  if (j < 1 || j > static_cast<int>(V.Generated.size())) return;
  auto& g = V.Generated[static_cast<std::size_t>(j - 1)];
  if (i < 1 || i > static_cast<int>(g.size())) return;
  Generated_Reflection& r = g[static_cast<std::size_t>(i - 1)];
  r.A = a;
  r.B = b;
  r.Phase = phase;
}

Observation_Range Phase_Observations(int pattern, int phase) {
  // The default range, 1 to 0, is empty, so a loop over it for an invalid phase or pattern does
  // nothing.
  Observation_Range r;
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return r;
  const int top = D::MaxREFLX;
  if (RD::is_true(RD::Pattern(pattern).Multiphase)) {
    // The first phase read every observation of the pattern; each phase takes those of its number.
    r.First = std::max(0, top - stored_count(pattern)) + 1;
    r.Last = top;
    r.By_Code = true;
    return r;
  }
  // Storage grows downward from the top, so phase 1 has the highest indices. With top 1000 and
  // NREF of 30 and 20, phase 1 has 971..1000 and phase 2 has 951..970. A phase with NREF 0 gets
  // Last = First - 1, an empty range.
  int before = 0;
  for (int n = 1; n <= phase; ++n) before += Intensity_Set_Sums(n, pattern).NREF;
  r.First = std::max(0, top - before) + 1;
  r.Last = std::min(top, r.First + Intensity_Set_Sums(phase, pattern).NREF - 1);
  return r;
}

// A bin is named by its lower edge, so bin 1 also gathers what lies below w(1), and bin n holds
// only what reaches w(n) or more.
int Locate_Bin(const vx::rt::FVec<float, 100>& w, int n, float lambda) {
  n = std::clamp(n, 1, 100);
  if (lambda <= w(1)) return 1;
  if (lambda >= w(n)) return n;
  int lo = 0, hi = n + 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (lambda > w(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

// Must run after the intensity files are read, since the record count and the observation ranges
// come from the stored NREF. It builds all reflection lists first, then sizes the records, then
// matches pattern by pattern.
void Wavelength_Histogram() {
  bool any = false;
  for (int k = 1; k <= RD::Pattern_Count(); ++k) any = any || laue_pattern(k);
  if (!any) return;
  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  V.Laue_Phase = {};
  V.Generated_Count = {};
  V.Generated.clear();
  V.Laue_Phase_Count = 0;

  float vmax = 0.0f;
  int mmin = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    // One estimate has to serve each phase, so it takes the largest cell and the smallest
    // multiplicity, the pair that yields the most independent reflections. A multiplicity of 0 is
    // passed over, or it would become the minimum.
    vmax = std::max(vmax, RD::Phase(ph).Cell->Volume);
    const int m = RD::Phase(ph).SpG.Multiplicity;
    if (m > 0 && (mmin == 0 || m < mmin)) mmin = m;
  }
  // Start values outside the expected range let the first pattern set both limits. Patterns of
  // 0.05..0.6 and 0.1..0.8 give 0.05..0.8, and each list covers this whole span.
  float smin = 50.0f, smax = 0.0f;
  vx::rt::FVec<bool, D::NPHT> flagged{};
  for (int ph = 1; ph <= nph; ++ph)
    for (int k = 1; k <= RD::Pattern_Count(); ++k) {
      if (!laue_pattern(k) || !RD::Phase_In_Pattern(ph, k)) continue;
      smin = std::min(smin, RD::Pattern(k).Thmin);
      smax = std::max(smax, RD::Pattern(k).Thmax);
      flagged(ph) = true;
    }
  if (smin < 0.0f) smin = 0.0f;
  for (int ph = 1; ph <= nph; ++ph) {
    if (!flagged(ph)) continue;
    // The number j and the list appended below must advance together, because list j is found at
    // Generated[j - 1].
    const int j = ++V.Laue_Phase_Count;
    V.Laue_Phase(ph) = j;
    // The estimate counts the sphere's volume and falls short for small, highly symmetric cells: a full list is
    // made again twice as long, so that no reflection of the range is lost.
    int nmax = RU::Max_Reflections(smax, vmax, smin, mmin);
    if (RU::Err_Refl) FE::Fatal_Stop(" => " + RU::Err_Refl_Mess.trimmed() + ": check SinTheta/L(max)", 1);
    nmax = std::max(16, nmax);
    vx::rt::Vec<RU::Reflection_Entry> work;
    int n = 0;
    const RD::Phase_Record& p = RD::Phase(ph);
    for (;;) {
      work.allocate(nmax);
      RU::Sorted_Reflection_Set(p.Cell, p.SpG, true, smin, smax, "S", n, work);
      // A count below nmax proves that the list had room to spare; a count equal to nmax may be a
      // cut list. The second test bounds the doubling.
      if (n < nmax || nmax > (1 << 26)) break;
      nmax *= 2;
    }
    n = std::clamp(n, 0, work.ubound());
    V.Generated_Count(ph) = n;
    std::vector<Generated_Reflection>& list = V.Generated.emplace_back();
    list.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      Generated_Reflection g;
      g.h = work(i).H(1), g.k = work(i).H(2), g.l = work(i).H(3);
      g.S = work(i).S;
      list.push_back(g);
    }
  }
  // The records serve the largest pattern of the job.
  int records = 0;
  // The observations of a pattern are counted over all its phases, and the records are reused from
  // pattern to pattern, so the maximum is enough.
  for (int k = 1; k <= RD::Pattern_Count(); ++k)
    if (laue_pattern(k)) records = std::max(records, stored_count(k));
  V.Records.assign(static_cast<std::size_t>(records), Laue_Record{});
  for (int k = 1; k <= RD::Pattern_Count(); ++k)
    if (laue_pattern(k)) Assign_Laue_Observations(k);
}

// The bins, the observation count and the records are shared by all patterns, so each call leaves
// them describing its own pattern; only the links are kept per pattern.
void Assign_Laue_Observations(int pattern) {
  if (pattern < 1 || pattern > D::NPATT) return;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  V.Bin_Count = {};
  // A hundred edges span 99 steps: limits of 1.0 and 10.9 give a step of 0.1, with edge 1 at 1.0
  // and edge 100 at 10.9.
  const float w = (pat.Spect_Max - pat.Spect_Min) / 99.0f;
  for (int k = 1; k <= 100; ++k) V.Bin_Lambda(k) = pat.Spect_Min + static_cast<float>(k - 1) * w;

  V.Laue_Obs_Count = Intensity_Set_Sums(1, pattern).NREF;
  for (Laue_Record& r : V.Records) {
    const float lambda = r.Lambda;
    r = Laue_Record{};
    r.Lambda = lambda;
  }
  std::vector<int>& link = V.Link(pattern);
  if (static_cast<int>(link.size()) < D::MaxREFLX) link.resize(static_cast<std::size_t>(D::MaxREFLX), 0);

  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  for (int ph = 1; ph <= nph; ++ph) {
    const int ngen = V.Generated_Count(ph);
    const int j = V.Laue_Phase(ph);
    // A zero ngen would also divide by zero in the percentage below, and a zero j would index
    // before the first list.
    if (!laue_phase_of_pattern(ph, pattern) || ngen == 0 || j == 0) continue;
    std::vector<Generated_Reflection>& gen = V.Generated[static_cast<std::size_t>(j - 1)];
    const Generated_S s_of{&gen};
    const RD::Phase_Record& p = RD::Phase(ph);
    int unassigned = 0, assigned = 0;
    const Observation_Range range = Phase_Observations(pattern, ph);
    for (int t = range.Last; t >= range.First; --t) {
      if (D::IHKL(t, pattern) != 0) continue;
      if (range.By_Code && D::Code_ph(t, pattern) != ph) continue;
      // The indices are packed as three bytes, each offset by 128, so -128..127 fits. (1, -2, 3)
      // is stored as 129, 126, 131, that is 8486531. The sign of the whole number is not part of
      // the indices and is dropped.
      const int c = std::abs(D::IREFS(t, pattern));
      const vx::rt::V3<int> h{((c >> 16) & 255) - 128, ((c >> 8) & 255) - 128, (c & 255) - 128};
      // Counted before the search, so observations that find no reflection still enter the
      // histogram.
      V.Bin_Count(Locate_Bin(V.Bin_Lambda, 100, D::REFS(t, 5, pattern))) += 1;
      const float s = D::REFS(t, 4, pattern);
      const float delta = pat.Delta_SinT_Lamb;
      // The s window only narrows the search; equivalence of the indices decides the match. The
      // lower end can start one reflection early, as locate_s returns the place before the limit.
      const int i1 = std::max(1, locate_s(s_of, ngen, s - delta));
      const int i2 = std::min(ngen, locate_s(s_of, ngen, s + delta));
      int match = 0;
      for (int i = i1; i <= i2; ++i) {
        Generated_Reflection& g = gen[static_cast<std::size_t>(i - 1)];
        if (RU::Equal_Reflections_I(h, {g.h, g.k, g.l}, p.SpG, true)) {
          match = i;
          g.Matched = -1;
          break;
        }
      }
      // Written also when nothing matched, so that a link left by an earlier call cannot survive.
      link[static_cast<std::size_t>(t - 1)] = match;
      if (match != 0) ++assigned;
      else ++unassigned;
    }
    FE::Write_Line(vx::rt::sformat("(a,i5)", " => Unasigned    reflections: ", unassigned));
    FE::Write_Line(vx::rt::sformat("(a,i5)", " => Asigned      reflections: ", assigned));
    // A reflection measured several times (at other wavelengths, or as its equivalents) is measured once.
    int measured = 0;
    for (const Generated_Reflection& g : gen) measured += g.Matched != 0 ? 1 : 0;
    FE::Write_Line(vx::rt::sformat("(a,i5)", " => Non measured reflections: ", ngen - measured));
    FE::Write_Line(vx::rt::sformat("(a,f8.3)", " => Non measured reflections% ",
                                   100.0f * static_cast<float>(ngen - measured) / static_cast<float>(ngen)));
  }
  write_histogram(pat, w);
}

}  // namespace Vardex_Laue_Data
