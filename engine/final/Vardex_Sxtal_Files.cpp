// Side files of the single-crystal sets.
#include "final/Vardex_Sxtal_Files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <filesystem>
#include <system_error>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Sxtal_Files {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;

namespace {

void unpack(int code, int& h, int& k, int& l) {
  const int u = std::abs(code);
  h = (u / 65536) % 256 - 128;
  k = (u / 256) % 256 - 128;
  l = u % 256 - 128;
}

// Writes the lines to the file named, replacing it; what could not be written is removed.
bool write_file(const std::string& name, const std::vector<std::string>& lines) {
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) {
    FE::Write_Line(" => Error opening the file: " + name);
    FE::Set_Output_Lost();
    return false;
  }
  for (const std::string& l : lines) vx::rt::write_line(u, l);
  if (!vx::rt::close(u).ok()) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    FE::Write_Line(" => Error writing the file: " + name);
    FE::Set_Output_Lost();
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> Simulated_Int_Lines(int phase, const std::vector<Simulated_Reflection>& set) {
  std::vector<std::string> out;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return out;
  const RD::Run_Record& run = RD::Run;
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, Vardex_Dimensions::N_EQ);
  const float lambda = run.SC_Lambda > 0.0f ? run.SC_Lambda : RD::Pattern(1).Lambda1;
  out.push_back(run.Title.trimmed());
  const char* const layout = nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  out.push_back(layout);
  if (run.UB_Given != 0) {
    out.push_back("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    out.push_back(vx::rt::sformat("(f8.4,2i8,2f10.5,i5)", lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, 1));
    for (int i = 1; i <= 3; ++i) out.push_back(vx::rt::sformat("(3f9.4)", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3)));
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
    if (nvk != 0) {
      // The scattering vector follows the declared fields, where the reader does not look.
      float x[3] = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
      if (r.Ivk >= 1 && r.Ivk <= nvk)
        for (int c = 0; c < 3; ++c) x[c] += RD::Restraints(phase).Kvec(r.Ivk).K(c + 1);
      out.push_back(vx::rt::sformat("(4i4,2f13.4,i3,4f8.4,4x,3f9.4)", h, k, l, r.Ivk, r.Gcalc, 0.1f, 1, r.Y, r.Q,
                                    0.0f, 0.0f, x[0], x[1], x[2]));
    } else if (r.Q > 0.0f && r.Q < 1.0f) {
      out.push_back(vx::rt::sformat("(3i4,2f13.4,i3,4f8.4)", h, k, l, r.Gcalc, 0.1f, 1, r.Y, r.Q, 0.0f, 0.0f));
    }
  }
  return out;
}

bool Write_Simulated_Int_File(int phase, const std::vector<Simulated_Reflection>& set) {
  const std::vector<std::string> lines = Simulated_Int_Lines(phase, set);
  return write_file(FE::Job_Code.trimmed() + ".int", lines);
}

Merge_Summary Merge_Records(const std::vector<Merge_Record>& records, const CS::Space_Group& group, bool friedel,
                            std::vector<Merged_Reflection>& merged, int report_unit) {
  merged.clear();
  Merge_Summary sum;
  const int n = static_cast<int>(records.size());
  sum.N = n;
  // Positions 1..n in increasing s.
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return records[static_cast<size_t>(a)].S < records[static_cast<size_t>(b)].S; });
  std::vector<Merge_Record> r(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) r[static_cast<size_t>(i)] = records[static_cast<size_t>(order[static_cast<size_t>(i - 1)])];
  const auto at = [&](int i) -> const Merge_Record& { return r[static_cast<size_t>(i)]; };
  const bool listing = report_unit > 0;
  const auto member_line = [&](int i) {
    if (listing)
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
    const vx::rt::V3<int> hi{at(i).H[0], at(i).H[1], at(i).H[2]};
    for (int j = i + 1; j <= n && std::fabs(at(j).S - at(i).S) <= 1.0e-5f; ++j) {
      const vx::rt::V3<int> hj{at(j).H[0], at(j).H[1], at(j).H[2]};
      if (!RU::Equal_Reflections(hi, hj, group, friedel)) continue;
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
    for (const int k : members) mean += inv2(k) / W * at(k).F2;
    float v = 0.0f;
    for (const int k : members) v += inv2(k) / W * (mean - at(k).F2) * (mean - at(k).F2);
    float sigmas = 0.0f;
    for (int k = i; k <= fin; ++k) sigmas += at(k).Sigma;
    const float S = std::max(sigmas / static_cast<float>(std::max(1, fin - i)), std::sqrt(v));
    Merged_Reflection g;
    std::copy(std::begin(at(i).H), std::end(at(i).H), g.H);
    g.Fcalc = at(i).Fcalc;
    g.Phase = at(i).Phase;
    g.S = at(i).S;
    g.F2 = mean;
    g.Sigma = S;
    g.NEqv = static_cast<int>(members.size());
    g.Ini = i;
    g.Fin = fin;
    merged.push_back(g);
    sum_sigma += S;
    if (listing) {
      vx::rt::write(report_unit, "(a,3i4,3i6,2f12.3)", "   =>", g.H[0], g.H[1], g.H[2], g.NEqv, g.Ini, g.Fin, g.F2,
                    g.Sigma);
      vx::rt::write_line(report_unit, "");
    }
    if (g.NEqv > 1) {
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
  sum.R_Internal = 100.0f * sum_dev / std::max(1.0f, sum_f2);
  sum.R_Weighted = 100.0f * std::sqrt(sum_wdev / std::max(1.0f, sum_wf2));
  sum.Average_Sigma = sum.Groups > 0 ? sum_sigma / static_cast<float>(sum.Groups) : 0.0f;
  if (!listing) return sum;
  const int u = report_unit;
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "  FINAL LIST OF UNIQUE REFLECTIONS");
  vx::rt::write_line(u, "  ================================");
  vx::rt::write_line(u, "");
  vx::rt::write_line(u, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  for (const Merged_Reflection& g : merged)
    vx::rt::write(u, "(3i4,5f14.8)", g.H[0], g.H[1], g.H[2], g.F2, g.Sigma, g.Fcalc, g.Phase, g.S);
  vx::rt::write_line(u, "");
  vx::rt::write(u, "(a,i6)", " => Number of reflections read               : ", sum.N);
  vx::rt::write(u, "(a,i6)", " => Number of valid independent   reflections: ", sum.Groups);
  vx::rt::write(u, "(a,i6)", " => Number of equivalent          reflections: ", sum.Neq);
  vx::rt::write(u, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", sum.R_Internal);
  vx::rt::write(u, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", sum.R_Weighted);
  vx::rt::write(u, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", sum.Average_Sigma);
  return sum;
}

void Merge_Equivalents(int unit, int phase) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  // The list is read once into memory: no scratch file.
  std::vector<Merge_Record> records;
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
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) {
    FE::Write_Line(" => Error opening the file: " + name);
    FE::Set_Output_Lost();
    return;
  }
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
  Merge_Records(records, ph.SpG, friedel, merged, u);
  FE::Close_Output(u);
  // The unit takes the unique reflections in place of the list.
  vx::rt::rewind(unit);
  for (const Merged_Reflection& g : merged)
    vx::rt::write(unit, "(3i4,2f14.8,f12.4)", g.H[0], g.H[1], g.H[2], g.F2, g.Fcalc, g.Phase);
  vx::rt::flush(unit);
}

}  // namespace Vardex_Sxtal_Files
