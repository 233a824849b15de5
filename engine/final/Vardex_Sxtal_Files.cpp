// Side files of the single-crystal sets.
#include "final/Vardex_Sxtal_Files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <filesystem>
#include <functional>
#include <system_error>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Sxtal_Files {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;

namespace {

// Each index is a base-256 digit stored with 128 added, so it ranges from -128 to 127. Code
// 8486531 splits into 129, 126 and 131, that is (1, -2, 3). The sign of the code and anything
// above the third digit are ignored.
void unpack(int code, int& h, int& k, int& l) {
  const int u = std::abs(code);
  h = (u / 65536) % 256 - 128;
  k = (u / 256) % 256 - 128;
  l = u % 256 - 128;
}

// Every file of this module is opened the same way, so a failed open is told and marked lost in one place.
// Gives the unit, or -1 when the file could not be opened.
int open_replace(const std::string& name) {
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) {
    FE::Write_Line(" => Error opening the file: " + name);
    FE::Set_Output_Lost();
    return -1;
  }
  return u;
}

// Writes the lines to the file named, replacing it; what could not be written is removed.
bool write_file(const std::string& name, const std::vector<std::string>& lines) {
  const int u = open_replace(name);
  if (u < 0) return false;
  for (const std::string& l : lines) vx::rt::write_line(u, l);
  // The single lines are not checked; the status of the close decides whether the file counts as
  // written.
  if (!vx::rt::close(u).ok()) {
    std::error_code ec;
    // The error_code form does not throw, so a failed removal still leads to the message below.
    std::filesystem::remove(name, ec);
    FE::Write_Line(" => Error writing the file: " + name);
    FE::Set_Output_Lost();
    return false;
  }
  return true;
}

}  // namespace

// Translates a domain code into the position of its scale parameter: 0 and 1 give the common
// scale, 2 to 5 themselves, 6 gives 12, 7 to 21 give 20 to 34, and 22 to 24 give 36 to 38. The
// sign is ignored and codes above 24 give 0. Domain_Fractions reads through this mapping, so both
// must change together.
int Scale_Slot(int c) {
  c = std::abs(c);
  if (c > 24) return 0;
  if (c <= 1) return RD::slot::Scale;
  if (c <= 5) return c;
  if (c == 6) return 12;
  if (c <= 21) return c + 13;
  return c + 14;  // 22, 23, 24: slots 36, 37, 38
}

// Entry i + 1 holds the fraction of domain i, and entry 1 stays zero. All but the last are read
// from the parameters and the last is what remains to 1: three domains with 0.5 and 0.3 give entry
// 4 the value 0.2.
vx::rt::FVec<float, 25> Domain_Fractions(int phase, int pattern) {
  vx::rt::FVec<float, 25> f{};
  // The limit of 24 keeps entry n + 1 inside the 25 elements.
  const int n = std::clamp(RD::Phase(phase).N_Domains, 0, 24);
  float sum = 0.0f;
  for (int i = 1; i < n; ++i) {
    // Domain i reads the scale of code i + 1, so the first domain uses slot 2 and not the common
    // scale.
    f(i + 1) = RD::Phase_Pattern(phase, pattern).Val(Scale_Slot(i + 1));
    sum += f(i + 1);
  }
  if (n > 0) f(n + 1) = 1.0f - sum;
  return f;
}

std::vector<std::string> Simulated_Int_Lines(int phase, const std::vector<Simulated_Reflection>& set) {
  std::vector<std::string> out;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return out;
  const RD::Run_Record& run = RD::Run;
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, Vardex_Dimensions::N_EQ);
  // Without a positive wavelength of its own the set takes that of pattern 1, not of the pattern
  // the phase belongs to.
  const float lambda = run.SC_Lambda > 0.0f ? run.SC_Lambda : RD::Pattern(1).Lambda1;
  out.push_back(run.Title.trimmed());
  const char* const layout = nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  // The layout string is itself the second line of the file, so the data lines below must keep to
  // its first fields.
  out.push_back(layout);
  // The header has three forms. With a matrix the last number is 1 and three rows follow, flipping
  // ratios without one write 0 there, and other data leave out polarisations and flag altogether.
  if (run.UB_Given != 0) {
    out.push_back("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    out.push_back(vx::rt::sformat("(f8.4,2i8,2f10.5,i5)", lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, 1));
    for (int i = 1; i <= 3; ++i) out.push_back(vx::rt::sformat("(3f9.4)", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3)));
  } else if (run.itypd == 2) {
    // Flipping ratios need their beam polarisations even without a matrix: the reader would take them as 1.
    out.push_back("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    out.push_back(vx::rt::sformat("(f8.4,2i8,2f10.5,i5)", lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, 0));
  } else {
    out.push_back("!  Lambda  Itypdata  iPow ");
    out.push_back(vx::rt::sformat("(f8.4,2i8)", lambda, run.itypd, run.ipow));
  }
  if (nvk != 0) {
    out.push_back(vx::rt::sformat("(i5)", nvk));
    for (int j = 1; j <= nvk; ++j) {
      const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(j);
      out.push_back(vx::rt::sformat("(i5,3f10.5)", j, kv.K(1), kv.K(2), kv.K(3)));
    }
    out.push_back("!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  } else {
    out.push_back("!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
  for (const Simulated_Reflection& r : set) {
    int h, k, l;
    unpack(r.Code, h, k, l);
    // With propagation vectors every reflection is written; without them, and with a matrix given,
    // those whose Q is not strictly between 0 and 1 are left out.
    if (nvk != 0) {
      // The scattering vector follows the declared fields, where the reader does not look.
      float x[3] = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
      // A satellite lies at h + k: (1,0,2) with the vector (0.5,0,0) gives (1.5,0,2). A vector
      // number outside 1 to nvk leaves the plain indices.
      if (r.Ivk >= 1 && r.Ivk <= nvk)
        for (int c = 0; c < 3; ++c) x[c] += RD::Restraints(phase).Kvec(r.Ivk).K(c + 1);
      out.push_back(vx::rt::sformat("(4i4,2f13.4,i3,4f8.4,4x,3f9.4)", h, k, l, r.Ivk, r.Gcalc, 0.1f, 1, r.Y, r.Q,
                                    0.0f, 0.0f, x[0], x[1], x[2]));
    } else if (run.UB_Given == 0 || (r.Q > 0.0f && r.Q < 1.0f)) {
      // Without an orientation matrix q is not known (it stands at 1): every reflection is kept.
      out.push_back(vx::rt::sformat("(3i4,2f13.4,i3,4f8.4)", h, k, l, r.Gcalc, 0.1f, 1, r.Y, r.Q, 0.0f, 0.0f));
    }
  }
  return out;
}

bool Write_Simulated_Int_File(int phase, const std::vector<Simulated_Reflection>& set) {
  const std::vector<std::string> lines = Simulated_Int_Lines(phase, set);
  return write_file(FE::Job_Code.trimmed() + ".int", lines);
}

namespace {

using Equal_Test = std::function<bool(const Merge_Record&, const Merge_Record&)>;

// The grouping of both merges, with the member and group lines of the report when a unit is given.
Merge_Summary merge_core(const std::vector<Merge_Record>& records, const Equal_Test& equal, bool with_ivk,
                         std::vector<Merged_Reflection>& merged, int report_unit) {
  // Sorts the records by s, gathers the equal ones behind the first of each group, and averages
  // every group into one entry of merged. What counts as equal is the caller's test, while s
  // bounds the search.
  merged.clear();
  Merge_Summary sum;
  const int n = static_cast<int>(records.size());
  sum.N = n;
  // Positions 1..n in increasing s.
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps the input order among records of equal s, which decides the head of a
  // group and thus whose indices, code and calculated values it shows.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return records[static_cast<size_t>(a)].S < records[static_cast<size_t>(b)].S; });
  std::vector<Merge_Record> r(static_cast<size_t>(n) + 1);
  // The sorted copy counts from 1, so the positions are the numbers printed in the report and 0 in
  // group_of can mean not yet grouped.
  for (int i = 1; i <= n; ++i) r[static_cast<size_t>(i)] = records[static_cast<size_t>(order[static_cast<size_t>(i - 1)])];
  const auto at = [&](int i) -> const Merge_Record& { return r[static_cast<size_t>(i)]; };
  const bool listing = report_unit > 0;
  const auto member_line = [&](int i) {
    if (!listing) return;
    if (with_ivk)
      vx::rt::write(report_unit, "(i5,3i4,i3,18x,2f12.3,12x,f10.4)", i, at(i).H[0], at(i).H[1], at(i).H[2], at(i).Ivk,
                    at(i).F2, at(i).Sigma, at(i).S);
    else
      vx::rt::write(report_unit, "(i5,3i4,18x,2f12.3,12x,f10.4)", i, at(i).H[0], at(i).H[1], at(i).H[2], at(i).F2,
                    at(i).Sigma, at(i).S);
  };
  std::vector<int> group_of(static_cast<size_t>(n) + 1, 0);
  float sum_dev = 0.0f, sum_f2 = 0.0f, sum_wdev = 0.0f, sum_wf2 = 0.0f, sum_sigma = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (group_of[static_cast<size_t>(i)] != 0) continue;
    group_of[static_cast<size_t>(i)] = i;
    std::vector<int> members{i};
    int fin = i;
    member_line(i);
    // Equal reflections share their s, so with sorted records the scan stops at the first one more
    // than 1e-5 from the head. The test is needed only within that window.
    for (int j = i + 1; j <= n && std::fabs(at(j).S - at(i).S) <= 1.0e-5f; ++j) {
      // A record that fails the test stays free and heads or joins a later group. Ini and Fin can
      // therefore enclose records of other groups, and NEqv is the true member count.
      if (!equal(at(i), at(j))) continue;
      group_of[static_cast<size_t>(j)] = i;
      members.push_back(j);
      fin = j;
      member_line(j);
    }
    // Weights 1/sigma^2 of the members.
    const auto inv2 = [&](int k) { return 1.0f / std::max(1.0e-30f, at(k).Sigma * at(k).Sigma); };
    float W = 0.0f;
    for (const int k : members) W += inv2(k);
    float mean = 0.0f;
    // Values 100 and 110 with sigmas 2 and 4 have weights 0.25 and 0.0625, or 0.8 and 0.2 once
    // divided by W. The mean is 102 and the variance v below is 0.8 * 4 + 0.2 * 64 = 16.
    for (const int k : members) mean += inv2(k) / W * at(k).F2;
    float v = 0.0f;
    for (const int k : members) v += inv2(k) / W * (mean - at(k).F2) * (mean - at(k).F2);
    float sigmas = 0.0f;
    for (int k = i; k <= fin; ++k) sigmas += at(k).Sigma;
    // The sigma of the group is never below the weighted spread of its members. A lone reflection
    // keeps its own: the divisor is held at 1 and v is 0.
    const float S = std::max(sigmas / static_cast<float>(std::max(1, fin - i)), std::sqrt(v));
    Merged_Reflection g;
    // Indices and calculated values are those of the head; only F2 and Sigma are averaged.
    std::copy(std::begin(at(i).H), std::end(at(i).H), g.H);
    g.Fcalc = at(i).Fcalc;
    g.Phase = at(i).Phase;
    g.S = at(i).S;
    g.F2 = mean;
    g.Sigma = S;
    g.Ivk = at(i).Ivk;
    g.Code = at(i).Code;
    g.Calc = at(i).Calc;
    g.NEqv = static_cast<int>(members.size());
    g.Ini = i;
    g.Fin = fin;
    merged.push_back(g);
    sum_sigma += S;
    if (listing) {
      if (with_ivk)
        vx::rt::write(report_unit, "(a,3i4,i3,3i6,2f12.3)", "   =>", g.H[0], g.H[1], g.H[2], g.Ivk, g.NEqv, g.Ini,
                      g.Fin, g.F2, g.Sigma);
      else
        vx::rt::write(report_unit, "(a,3i4,3i6,2f12.3)", "   =>", g.H[0], g.H[1], g.H[2], g.NEqv, g.Ini, g.Fin, g.F2,
                      g.Sigma);
      vx::rt::write_line(report_unit, "");
    }
    // Lone reflections say nothing about agreement, so they stay out of the R sums and out of Neq,
    // though their sigma enters the average.
    if (g.NEqv > 1) {
      // Dividing by W makes the weights of each group add up to 1, so a precisely measured group
      // does not dominate the weighted R.
      const float c = 1.0f / W;
      for (const int k : members) {
        const float d = mean - at(k).F2;
        sum.Neq += 1;
        sum_dev += std::fabs(d);
        sum_f2 += at(k).F2;
        sum_wdev += c * d * d * inv2(k);
        sum_wf2 += c * at(k).F2 * at(k).F2 * inv2(k);
      }
    }
  }
  sum.Groups = static_cast<int>(merged.size());
  // For the pair 100 and 110 alone the deviations 2 and 8 over 210 give 4.76 %, and the weighted
  // form gives the root of 16 / 10420, or 3.92 %. The floor of 1 keeps sums without any pair from
  // dividing by zero.
  sum.R_Internal = 100.0f * sum_dev / std::max(1.0f, sum_f2);
  sum.R_Weighted = 100.0f * std::sqrt(sum_wdev / std::max(1.0f, sum_wf2));
  sum.Average_Sigma = sum.Groups > 0 ? sum_sigma / static_cast<float>(sum.Groups) : 0.0f;
  return sum;
}

// Both reports end with these lines. Neq counts every member of the groups with more than one, the
// head included, so it is not N minus Groups.
void summary_lines(int u, const Merge_Summary& sum) {
  vx::rt::write_line(u, "");
  vx::rt::write(u, "(a,i6)", " => Number of reflections read               : ", sum.N);
  vx::rt::write(u, "(a,i6)", " => Number of valid independent   reflections: ", sum.Groups);
  vx::rt::write(u, "(a,i6)", " => Number of equivalent          reflections: ", sum.Neq);
  vx::rt::write(u, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", sum.R_Internal);
  vx::rt::write(u, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", sum.R_Weighted);
  vx::rt::write(u, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", sum.Average_Sigma);
}

void final_list_head(int u) {
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "  FINAL LIST OF UNIQUE REFLECTIONS");
  vx::rt::write_line(u, "  ================================");
  vx::rt::write_line(u, "");
}

}  // namespace

// Merges by symmetry: two records are equal when the group relates their indices, with h and -h
// also joined if friedel is set. A unit of zero or less gives the merged list and summary without
// any report; a positive one must already be open and is left open.
Merge_Summary Merge_Records(const std::vector<Merge_Record>& records, const CS::Space_Group& group, bool friedel,
                            std::vector<Merged_Reflection>& merged, int report_unit) {
  const Equal_Test equal = [&](const Merge_Record& a, const Merge_Record& b) {
    return RU::Equal_Reflections(vx::rt::V3<int>{a.H[0], a.H[1], a.H[2]}, vx::rt::V3<int>{b.H[0], b.H[1], b.H[2]},
                                 group, friedel);
  };
  const Merge_Summary sum = merge_core(records, equal, false, merged, report_unit);
  if (report_unit <= 0) return sum;
  const int u = report_unit;
  final_list_head(u);
  vx::rt::write_line(u, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  for (const Merged_Reflection& g : merged)
    vx::rt::write(u, "(3i4,5f14.8)", g.H[0], g.H[1], g.H[2], g.F2, g.Sigma, g.Fcalc, g.Phase, g.S);
  summary_lines(u, sum);
  return sum;
}

// Merges the reflections of one phase straight from the shared arrays and writes a report and a
// merged data file. Returns the R factor in percent between the averaged and calculated
// intensities, or 0 when the arguments are out of range, the set is empty or a file could not be
// opened.
float Merge_Equivalents_Satellites(int pattern, int phase, int count, int count_before) {
  namespace D = Vardex_Dimensions;
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return 0.0f;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int rows = D::IREFS.allocated() ? D::IREFS.extent(1) : 0;
  // The sets are stored from the end of the arrays downward: with 1000 rows, 200 reflections
  // before and a count of 50, this one occupies rows 800 down to 751.
  const int top = rows - std::max(count_before, 0);
  const int bottom = std::max(top - std::max(count, 0) + 1, 1);
  const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
  const int nd = std::clamp(ph.N_Domains, 0, 24);
  const vx::rt::FVec<float, 25> fraction = Domain_Fractions(phase, pattern);
  std::vector<Merge_Record> records;
  // Descending order restores the sequence of the set, which the stable sort in merge_core then
  // keeps among equal s.
  for (int r = top; r >= bottom; --r) {
    Merge_Record m;
    unpack(D::IREFS(r, pattern), m.H[0], m.H[1], m.H[2]);
    m.Ivk = D::IHKL(r, pattern);
    m.F2 = D::FOBS(r, pattern);
    m.Sigma = D::SIGM(r, pattern);
    m.S = D::REFS(r, 4, pattern);
    m.Code = D::ICOD(r, pattern);
    // A code without a domain of its own (0, negative, beyond the domains) takes the intensity unshared.
    const int c = m.Code;
    // The fraction of domain c sits one place further on, at c + 1, as Domain_Fractions lays it
    // out.
    const float f = nd > 0 && c >= 1 && c <= nd ? fraction(c + 1) : 1.0f;
    m.Calc = D::FF(r, pattern) * D::CORR(r, pattern) * f;
    records.push_back(m);
  }
  if (records.empty()) {
    FE::Fatal_Stop(" Merging of equivalent reflections: the set holds no reflection", 1);
    return 0.0f;
  }
  const std::string base = FE::Job_Code.trimmed() + "_" + std::to_string(phase) + "_" + std::to_string(pattern);
  const int u = open_replace(base + ".mrg");
  if (u < 0) return 0.0f;
  const int mu = open_replace(base + "_merged.int");
  if (mu < 0) {
    // The report is already open when the second file fails, so it is closed before leaving.
    FE::Close_Output(u);
    return 0.0f;
  }
  const RD::Run_Record& run = RD::Run;
  const float lambda = run.SC_Lambda > 0.0f ? run.SC_Lambda : RD::Pattern(pattern).Lambda1;
  vx::rt::write_line(mu, run.Title.trimmed());
  vx::rt::write_line(mu, nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  if (run.UB_Given != 0) {
    vx::rt::write_line(mu, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    vx::rt::write(mu, "(f8.4,2i8,2f10.5,i5)", lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, 1);
    for (int i = 1; i <= 3; ++i) vx::rt::write(mu, "(3f9.4)", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3));
  } else {
    vx::rt::write_line(mu, "!  Lambda  Itypdata  iPow ");
    vx::rt::write(mu, "(f8.4,2i8)", lambda, run.itypd, run.ipow);
  }
  if (nvk != 0) {
    vx::rt::write(mu, "(i5)", nvk);
    for (int j = 1; j <= nvk; ++j) {
      const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(j);
      vx::rt::write(mu, "(i5,3f10.5)", j, kv.K(1), kv.K(2), kv.K(3));
    }
  }
  vx::rt::write_line(u, " DATA REDUCTION FILE ");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "    DETAILED TREATMENT OF REFLECTIONS");
  vx::rt::write_line(u, "    =================================");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, nvk != 0 ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                                 : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  // Symmetry is not consulted here: records within the s window count as equal when their
  // calculated intensities differ by less than 1e-4. Calc must therefore be filled in, domain
  // fraction included, before the merge.
  const Equal_Test equal = [](const Merge_Record& a, const Merge_Record& b) { return std::fabs(b.Calc - a.Calc) < 1.0e-4f; };
  std::vector<Merged_Reflection> merged;
  const Merge_Summary sum = merge_core(records, equal, nvk != 0, merged, u);
  final_list_head(u);
  vx::rt::write_line(u, nvk != 0 ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3"
                                 : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
  float dev = 0.0f, total = 0.0f;
  for (const Merged_Reflection& g : merged) {
    float x[3] = {static_cast<float>(g.H[0]), static_cast<float>(g.H[1]), static_cast<float>(g.H[2])};
    if (g.Ivk >= 1 && g.Ivk <= nvk)
      for (int c = 0; c < 3; ++c) x[c] += RD::Restraints(phase).Kvec(g.Ivk).K(c + 1);
    if (nvk != 0)
      vx::rt::write(u, "(4i4,2f13.4,i3,2f10.4,3f8.2)", g.H[0], g.H[1], g.H[2], g.Ivk, g.F2, g.Sigma, g.Code, g.Calc, g.S,
                    x[0], x[1], x[2]);
    else
      vx::rt::write(u, "(3i4,2f13.4,i3,4f8.4)", g.H[0], g.H[1], g.H[2], g.F2, g.Sigma, g.Code, g.Calc, g.S);
    // Reflections with practically no calculated intensity are listed in the report but kept out
    // of the merged data file; they still count in the R factor below.
    if (g.Calc > 0.01f) {
      if (nvk != 0)
        vx::rt::write(mu, "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)", g.H[0], g.H[1], g.H[2], g.Ivk, g.F2, g.Sigma, g.Code,
                      g.Calc, g.S, x[0], x[1], x[2]);
      else
        vx::rt::write(mu, "(3i4,2f13.4,i3,4f8.4)", g.H[0], g.H[1], g.H[2], g.F2, g.Sigma, g.Code, g.Calc, g.S);
    }
    dev += std::fabs(g.F2 - g.Calc);
    total += g.F2;
  }
  // The floor keeps a set whose observed intensities add up to zero or less from dividing by zero
  // or turning the sign.
  const float rf = 100.0f * dev / std::max(1.0e-4f, total);
  summary_lines(u, sum);
  vx::rt::write(u, "(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf);
  FE::Close_Output(u);
  FE::Close_Output(mu);
  return rf;
}

// Merges the list standing on an open unit and puts the unique reflections back on the same unit,
// with a report in the job's .mrg file. An unreadable record, an empty list or a report that
// cannot be opened ends the work before the unit is rewritten.
void Merge_Equivalents(int unit, int phase) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  // The list is read once into memory: no scratch file.
  std::vector<Merge_Record> records;
  // The unit may stand anywhere in its list, so reading starts from the top.
  vx::rt::rewind(unit);
  for (std::string line; vx::rt::read_line(unit, line).ok();) {
    Merge_Record m;
    const vx::rt::IoStatus st =
        vx::rt::read_from(line, "(3i4,5f14.6)", m.H[0], m.H[1], m.H[2], m.Fcalc, m.Phase, m.F2, m.Sigma, m.S);
    if (!st.ok()) {
      FE::Fatal_Stop(" Error reading the list of reflections to merge, record: " + std::to_string(records.size() + 1),
                     1);
      return;
    }
    records.push_back(m);
  }
  if (records.empty()) {
    FE::Fatal_Stop(" Merging of equivalent reflections: the list holds no reflection", 1);
    return;
  }
  const RD::Phase_Record& ph = RD::Phase(phase);
  // X-ray data keep h and -h apart.
  const bool friedel = RD::Pattern(1).Job != 0;
  const std::string name = FE::Job_Code.trimmed() + ".mrg";
  const int u = open_replace(name);
  if (u < 0) return;
  vx::rt::write_line(u, " DATA REDUCTION FILE ");
  vx::rt::write_line(u, "");
  CS::Write_Space_Group_Info(ph.SpG, u, true);
  ORVL_Cell_Metrics::Write_Crystal_Cell(ph.Cell, u);
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "    DETAILED TREATMENT OF REFLECTIONS");
  vx::rt::write_line(u, "    =================================");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  std::vector<Merged_Reflection> merged;
  // The returned summary is not needed, as it is already printed in the report.
  Merge_Records(records, ph.SpG, friedel, merged, u);
  FE::Close_Output(u);
  // The unit takes the unique reflections in place of the list.
  vx::rt::rewind(unit);
  // The records written back differ from those read: observed, calculated and phase follow the
  // indices, and sigma and s are dropped. A reader of this unit must use the new layout
  // afterwards.
  for (const Merged_Reflection& g : merged)
    vx::rt::write(unit, "(3i4,2f14.8,f12.4)", g.H[0], g.H[1], g.H[2], g.F2, g.Fcalc, g.Phase);
  vx::rt::flush(unit);
}

// Groups overlapping reflections of a powder pattern and writes them for use outside the program.
// A phase with Jvi 12 or -12 gets a .pow list and a .cdr template, any other the
// overlapped-reflection file on unit 26. The ranks must come in increasing position, since
// neighbours are compared by their difference, and their F and Sigma are overwritten with the
// group totals.
void Write_Cdr_Template(int phase, int pattern, std::vector<Cluster_Rank>& ranks) {
  namespace D = Vardex_Dimensions;
  using Vardex_Constants::Listing_Unit;
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const int jvi = ph.Jvi;
  const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
  const int n = static_cast<int>(ranks.size());
  const int rows = D::IREFS.allocated() ? D::IREFS.extent(1) : 0;
  // A rank whose reflection lies outside the arrays cannot be written.
  for (const Cluster_Rank& r : ranks)
    if (r.R < 1 || r.R > rows) {
      // The accessors below index the arrays unchecked, so every rank is tested here, before any
      // file is opened.
      FE::Write_Line(" => Error: a reflection of the clusters lies outside the reflection list");
      return;
    }
  // Ranks are numbered from 1 in the rest of the function, and these accessors take the 1 off. F
  // and SG give references, so assigning to them changes the caller's list.
  const auto code = [&](int j) { return D::IREFS(ranks[static_cast<size_t>(j - 1)].R, pattern); };
  const auto refs = [&](int j, int c) { return D::REFS(ranks[static_cast<size_t>(j - 1)].R, c, pattern); };
  const auto F = [&](int j) -> float& { return ranks[static_cast<size_t>(j - 1)].F; };
  const auto SG = [&](int j) -> float& { return ranks[static_cast<size_t>(j - 1)].Sigma; };

  int u = 0;
  std::string layout;
  if (std::abs(jvi) == 12) {
    const std::string base = FE::Job_Code.trimmed();
    u = open_replace(base + ".pow");
    if (u < 0) return;
    const int c = open_replace(base + ".cdr");
    if (c < 0) {
      FE::Close_Output(u);
      return;
    }
    vx::rt::write_line(c, " Template of CDR-file generated by Vardex: " + RD::Run.Title.trimmed());
    vx::rt::write_line(c, "CELL ");
    vx::rt::write(c, "(3f8.4,3f8.2)", pp.Cell(1), pp.Cell(2), pp.Cell(3), pp.Cell(4), pp.Cell(5), pp.Cell(6));
    vx::rt::write_line(c, "LATTICE");
    static const char letters[] = "PABCFIR";
    const char letter = ph.SpG.Lattice_Letter(1);
    int lat = 0;
    for (int i = 0; i < 7; ++i)
      if (letters[i] == letter) lat = i + 1;
    // The lattice number is the letter's place in the string, so C gives 4, and it turns negative
    // when the centrosymmetry code is 2. A letter not in the string leaves 0.
    if (ph.SpG.Centrosymmetry_Code == 2) lat = -lat;
    vx::rt::write(c, "(i2)", lat);
    vx::rt::write_line(c, "SYMMETRY");
    const int nops = ph.SpG.Operator_Texts.allocated() ? std::min(ph.SpG.Reduced_Operator_Count, ph.SpG.Operator_Texts.size()) : 0;
    for (int i = 1; i <= nops; ++i) vx::rt::write_line(c, vx::rt::upper(ph.SpG.Operator_Texts(i).view()));
    vx::rt::write_line(c, "CONTENT");
    if (RD::is_true(ph.Content_Flag)) {
      for (int i = 1; i <= std::clamp(RD::Run.N_Species, 0, 16); ++i)
        vx::rt::write(c, "(2i5)", RD::Run.Species_Z(i), RD::Run.Species_Count(i));
    } else {
      vx::rt::write_line(c, "  7   22     <--- Put here the correct numbers");
      vx::rt::write_line(c, "  6   44     <--- Put here the correct numbers");
      vx::rt::write_line(c, "  1  100     <--- Put here the correct numbers");
    }
    vx::rt::write_line(c, "&CONTROL  IPOW=1, RVMIN=1 /");
    FE::Close_Output(c);
  } else {
    const std::string obs = jvi == -11 ? " -> Obs = |F|" : " -> Obs = j LP F^2";
    FE::Open_Job_Files(22, pattern, phase);
    if (FE::Error_Flag) {
      FE::Write_Line(FE::Error_Message.trimmed());
      FE::Set_Output_Lost();
      return;
    }
    u = 26;
    vx::rt::write(u, "(a,i3,a,a30,a,a40)", "! Phase No: ", phase, " ", ph.Name.view(), "  Overlapped reflections re-grouped ",
                  vx::rt::fit(obs, 40));
    // This string heads the file and is also the format of the reflection lines further down:
    // without propagation vectors and with Jtyp -1 it reads (3i4,2f16.5,i4,4f14.4).
    layout = std::string(nvk == 0 ? "(3i4" : "(4i4") + ",2f16.5,i4," + (pp.Jtyp == -1 ? "4f14.4)" : "3f14.4)");
    vx::rt::write(u, "(a40)", vx::rt::fit(layout, 40));
    if (pp.Jtyp == -1) {
      vx::rt::write(u, "(f9.5,2i4)", std::sin(0.5f * pat.Glb(RD::glb::Lambda)), 0, -2);
    } else {
      vx::rt::write(u, "(f9.5,2i4,f10.4)", pat.Lambda1, 0, jvi == -11 ? 1 : 2, pat.muR(1));
      if (jvi == 11 && pp.Jtyp == 0) vx::rt::write(u, "(2f10.4)", pat.Cthm, pat.Rpolarz);
    }
    if (nvk != 0) {
      vx::rt::write(u, "(i4)", nvk);
      for (int j = 1; j <= nvk; ++j) {
        const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(j);
        vx::rt::write(u, "(i3,3f10.5)", j, kv.K(1), kv.K(2), kv.K(3));
      }
    }
  }

  // Values below 0.01 count as not given: the width factor is then 1 and the intensity fraction
  // 0.2.
  const float cw = pp.Rmub < 0.01f ? 1.0f : pp.Rmub;
  const float ci = pp.Rmuc < 0.01f ? 0.2f : pp.Rmuc;
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:");
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write(Listing_Unit, "(3x,a,2x,a5,f5.2)", "a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2", "cw = ", cw);
  vx::rt::write(Listing_Unit, "(3x,a,2x,a5,f5.2)", "b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci",
                "ci = ", ci);

  // Grouping of neighbours whose peaks overlap.
  std::vector<int> size(static_cast<size_t>(n) + 1, 0), mark(static_cast<size_t>(n) + 1, 0);
  // S and Q gather the intensity and squared sigma of the open group, c the members already passed
  // over, and groups the number of groups closed.
  float S = 0.0f, Q = 0.0f;
  int c = 0, groups = 0;
  for (int j = 1; j <= n - 1; ++j) {
    S += F(j);
    Q += SG(j) * SG(j);
    const float H = refs(j, 1) + refs(j + 1, 1);
    const float Dp = refs(j + 1, 2) - refs(j, 2);
    // With widths of 0.2 each and positions 30.00 and 30.15, the gap 0.15 is below 0.2 and the
    // peaks join at cw = 1. At cw = 0.5 the limit is 0.1, and they join only if the next intensity
    // is below ci times the sum so far. From cw = 1 upward the second condition adds nothing.
    if (Dp < cw * H / 2.0f || (Dp < H / 2.0f && F(j + 1) < ci * S)) {
      // The intensity is already in S, so -1 can mark a member whose total stands on a later rank.
      F(j) = -1.0f;
      ++c;
      mark[static_cast<size_t>(j)] = jvi == 12 ? groups : 0;
    } else {
      F(j) = S;
      // Sigmas add in quadrature: 3 and 4 give 5.
      SG(j) = std::sqrt(Q);
      size[static_cast<size_t>(j)] = c + 1;
      ++groups;
      mark[static_cast<size_t>(j)] = jvi == 12 ? groups : 1;
      S = Q = 0.0f;
      c = 0;
    }
  }
  if (n >= 1) {
    // The loop ends one rank early because it looks at the next one. The last rank therefore takes
    // what is still open, or, when nothing is, just its own values, as S and Q are then zero.
    F(n) += S;
    SG(n) = std::sqrt(Q + SG(n) * SG(n));
    // The last group, closed at the last rank, gets its size and number as the others do.
    size[static_cast<size_t>(n)] = c + 1;
    mark[static_cast<size_t>(n)] = jvi == 12 ? groups + 1 : 1;
  }
  if (std::abs(jvi) == 12) {
    std::vector<bool> closing(static_cast<size_t>(n) + 1, false);
    // Noted before the members are filled in, because the fill overwrites the -1 that tells
    // members from closing ranks.
    for (int k = 1; k <= n; ++k) closing[static_cast<size_t>(k)] = F(k) >= 0.0f;
    // Every member shows its group's total, size and (Jvi 12) number.
    for (int k = 1; k < n; ++k) {
      if (closing[static_cast<size_t>(k)]) continue;
      // The next closing rank ahead ends the group k belongs to. The search cannot run past n, the
      // last rank being the end of the last group.
      int l = k + 1;
      while (l < n && !closing[static_cast<size_t>(l)]) ++l;
      F(k) = F(l);
      size[static_cast<size_t>(k)] = size[static_cast<size_t>(l)];
      if (jvi == 12) mark[static_cast<size_t>(k)] = mark[static_cast<size_t>(l)];
    }
    // Jvi -12: the first reflection of each group carries 1, the others 0.
    if (jvi == -12)
      for (int k = 1; k <= n; ++k) mark[static_cast<size_t>(k)] = k == 1 || closing[static_cast<size_t>(k - 1)] ? 1 : 0;
  }

  // A group with neither intensity nor sigma is written with a sigma of 1. Members marked -1 are
  // left alone by the first test.
  for (int j = 1; j <= n; ++j)
    if (F(j) >= 0.0f && F(j) < 0.001f && SG(j) < 0.001f) SG(j) = 1.0f;
  const auto line = [&](int j) {
    int h, k, l;
    unpack(code(j), h, k, l);
    const int r = ranks[static_cast<size_t>(j - 1)].R;
    // The short powder layout, with multiplicity, group size and mark, serves Jvi 12 and -12 only
    // without propagation vectors and with Uni other than 1; all other cases use the general
    // layout below.
    if (std::abs(jvi) == 12 && nvk == 0 && pat.Uni != 1) {
      if (jvi == 12)
        vx::rt::write(u, "(3i4,f16.4,2i3,i5,f12.3,f11.5)", h, k, l, F(j), D::MLT(r, pattern), size[static_cast<size_t>(j)],
                      mark[static_cast<size_t>(j)], refs(j, 2), refs(j, 4));
      else
        vx::rt::write(u, "(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)", h, k, l, F(j), D::MLT(r, pattern),
                      size[static_cast<size_t>(j)], mark[static_cast<size_t>(j)], refs(j, 2), refs(j, 4), refs(j, 1));
      return;
    }
    // The layout is filled only on the path without the .cdr template, so Jvi 12 and -12 arrive
    // here with an empty one and take the default.
    const std::string fmt = layout.empty() ? std::string(nvk == 0 ? "(3i4,2f16.5,i4,3f14.4)" : "(4i4,2f16.5,i4,3f14.4)")
                                           : layout;
    if (nvk == 0)
      vx::rt::write(u, fmt, h, k, l, F(j), SG(j), 1, D::ASFA(r, pattern), D::BSFA(r, pattern), refs(j, 2));
    else
      vx::rt::write(u, fmt, h, k, l, D::IHKL(r, pattern), F(j), SG(j), D::MLT(r, pattern), D::ASFA(r, pattern),
                    D::BSFA(r, pattern), refs(j, 2));
  };
  if (pat.Uni == 1) {
    // From the highest position down, a group's members still before the line that carries its total.
    int held = 0;
    // With totals on ranks 2 and 5 and the rest marked -1, the lines come out as 4, 3, 5, 1, 2. A
    // total is held back until the next one turns up, and the last is written after the loop.
    for (int j = n; j >= 1; --j) {
      if (F(j) < 0.0f) {
        line(j);
        continue;
      }
      if (held != 0) line(held);
      held = j;
    }
    if (held != 0) line(held);
  } else {
    // In rising order the total already follows its members, as the closing rank is the last of
    // its group.
    for (int j = 1; j <= n; ++j) line(j);
  }
  FE::Close_Output(u);
}

}  // namespace Vardex_Sxtal_Files
