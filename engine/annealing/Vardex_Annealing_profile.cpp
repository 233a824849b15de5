// The annealing's agreement on profile points (the groups of a .spr file): the calculated profile from each point's
// coefficients and its reflections' F2, the profile R-factor or reduced chi-square, and the profile block of the
// listing at the end of a run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "rt/io.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace PP = Vardex_Profile_Points;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;

using Vardex_Constants::Listing_Unit;

namespace {

// The reflections of one searched phase in the pattern's arrays and the main scale they are calculated with.
struct Phase_Block {
  int phase = 0, first = 0, last = 0;
  float scale = 0.0f;
};

// Every phase the search anneals on the pattern (|Irf| 4): the points of a .spr file number the pattern's
// reflections, so a point may take those of several phases.
std::vector<Phase_Block> searched_blocks(int pattern) {
  std::vector<Phase_Block> blocks;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    if (std::abs(RD::Phase_Pattern(p, pattern).Irf) != 4) continue;
    Phase_Block b;
    b.phase = p;
    detail::Phase_Reflection_Range(pattern, p, b.first, b.last);
    b.scale = RD::Phase_Pattern(p, pattern).Val(RD::slot::Scale);
    blocks.push_back(b);
  }
  return blocks;
}

// The point's calculated profile: each reflection's F2 times its coefficient and the main scale of its own phase.
// Its coefficients run from the group's first reflection to its last, which sits lowest in the arrays (the phases'
// reflections are stacked down from the top), so the first coefficient goes with the highest index. A reflection
// outside the arrays, or of no searched phase, contributes nothing.
double point_profile(const PP::Profile_Group& g, int pattern, const std::vector<Phase_Block>& blocks) {
  const int n = std::min(g.Count, static_cast<int>(g.Intensities.size()));
  if (n < 1) return 0.0;
  const int top = D::FF.allocated() ? D::FF.ubound(1) : 0;
  float total = 0.0f;
  for (const Phase_Block& b : blocks) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const int j = g.Last_From_End + i;
      if (j < 1 || j > top || j < b.first || j > b.last) continue;
      sum += g.Intensities[static_cast<size_t>(n - 1 - i)] * D::FF(j, pattern);
    }
    total += b.scale * sum;
  }
  return static_cast<double>(total);
}

}  // namespace

bool detail::Profile_Points_Pattern(int pattern) {
  const int ipr = RD::Pattern(pattern).Ipr;
  return ipr == -1 || ipr == -2;
}

float detail::Profile_Agreement(int pattern, int phase) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int npts = std::min(PP::Groups, static_cast<int>(PP::Group.size()));
  V.Profile_Calculated.assign(static_cast<size_t>(std::max(npts, 0)), 0.0f);
  float& s1 = pp.Val(RD::slot::Scale);
  std::vector<Phase_Block> blocks = searched_blocks(pattern);
  auto profile = [&] {
    for (Phase_Block& b : blocks)
      if (b.phase == phase) b.scale = s1;
    for (int i = 0; i < npts; ++i)
      V.Profile_Calculated[static_cast<size_t>(i)] =
          static_cast<float>(point_profile(PP::Group[static_cast<size_t>(i)], pattern, blocks));
  };
  profile();
  if (RD::Run.Nscalef != 0) {
    double sum = 0.0;
    for (float yc : V.Profile_Calculated) sum += static_cast<double>(yc);
    // A profile that vanishes everywhere cannot be scaled to the observed one.
    if (!(sum != 0.0) || !std::isfinite(sum)) return Guarded_Cost;
    // Only the searched phase's scale moves: the profile of the others stays as their own scales give it, and
    // the cost's calls bring this scale to the one that makes the sums agree.
    s1 *= PP::Sum_Value1 / static_cast<float>(sum);
    profile();
  }

  auto guarded = [](double c) {
    return std::isfinite(c) && std::fabs(c) < static_cast<double>(Guarded_Cost) ? static_cast<float>(c) : Guarded_Cost;
  };
  if (RD::Run.Accept_Sign != -1) {
    if (!(PP::Sum_Value1 != 0.0f)) return Guarded_Cost;
    double num = 0.0;
    for (int i = 0; i < npts; ++i)
      num += static_cast<double>(std::fabs(PP::Group[static_cast<size_t>(i)].Value1 - V.Profile_Calculated[static_cast<size_t>(i)]));
    return guarded(100.0 * num / static_cast<double>(PP::Sum_Value1));
  }

  // As many points as annealed parameters, or fewer, leave no degree of freedom: a negative divisor would turn the
  // search towards the worst fit.
  const int dof = npts - RD::Run.Nre;
  if (dof <= 0) return Guarded_Cost;
  const int iwg = RD::Pattern(pattern).Iwg;
  const Vardex_Dimensions::Weighting_Record w =
      D::WGHT.allocated() && pattern <= D::WGHT.ubound() ? D::WGHT(pattern) : Vardex_Dimensions::Weighting_Record{};
  double num = 0.0;
  for (int i = 0; i < npts; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i)];
    const float yo = g.Value1, yc = V.Profile_Calculated[static_cast<size_t>(i)];
    float v = g.Value2;
    if (iwg == 1) {
      v = PP::Mean_Value2;
    } else if (iwg == 2) {
      v = Vardex_Sxtal_Intensities::Scheme_2_Variance(g.Value2, yo, yc);
    } else if (iwg == 3) {
      const float P = w.f * yo + (1.0f - w.f) * yc;
      v = w.d + g.Value2 + (w.a * P) * (w.a * P) + w.b * P;
    }
    if (!(v != 0.0f)) return Guarded_Cost;
    num += static_cast<double>((yo - yc) * (yo - yc) / v);
  }
  return guarded(num / static_cast<double>(dof));
}

void detail::Check_Profile_Points(int pattern) {
  const std::vector<Phase_Block> blocks = searched_blocks(pattern);
  const int npts = std::min(PP::Groups, static_cast<int>(PP::Group.size()));
  const int top = Vardex_Dimensions::MaxREFLX + 1;
  for (int i = 1; i <= npts; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i - 1)];
    // The groups number their reflections from the top of the arrays, where the first phase's begin.
    const int lowest = g.Last_From_End, highest = g.Last_From_End + std::max(g.Count, 1) - 1;
    bool covered = true;
    for (int j = lowest; j <= highest && covered; ++j)
      covered = std::any_of(blocks.begin(), blocks.end(), [j](const Phase_Block& b) {
        return b.last >= b.first && j >= b.first && j <= b.last;
      });
    if (covered) continue;
    std::string file = vx::rt::trim(RD::Pattern(pattern).Points_File.view());
    if (file.find('.') == std::string::npos) file += ".spr";
    std::string owners;
    for (size_t k = 0; k < blocks.size(); ++k)
      owners.append(k == 0 ? "" : " or ")
          .append(vx::rt::sformat("(a,i0,a,i0,a,i0,a)", "phase ", blocks[k].phase, " (", top - blocks[k].last, " to ",
                                  top - blocks[k].first, ")"));
    FE::Fatal_Stop(std::string("Error reading the profile intensity file: ")
                       .append(file)
                       .append(vx::rt::sformat("(a,i0,a,i0,a,i0,a)", ", group ", i, " names reflections ", top - highest,
                                               " to ", top - lowest, ", not all of them reflections of "))
                       .append(owners),
                   1);
  }
}

int detail::Lowest_Profile_Reflection(int first, int last) {
  int lowest = last + 1;
  const int npts = std::min(PP::Groups, static_cast<int>(PP::Group.size()));
  for (int i = 0; i < npts; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i)];
    const int lo = std::max(g.Last_From_End, first), hi = std::min(g.Last_From_End + std::max(g.Count, 1) - 1, last);
    if (lo <= hi) lowest = std::min(lowest, lo);
  }
  return lowest;
}

void detail::Plot_Profile_Points(int pattern) {
  const int npts = std::min(PP::Groups, static_cast<int>(PP::Group.size()));
  const int room = std::min({D::Y.ubound(1), D::YC.ubound(1), D::TXV.ubound(1)});
  const int n = std::min(npts, room);
  const bool computed = static_cast<int>(V.Profile_Calculated.size()) >= n;
  for (int i = 1; i <= n; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i - 1)];
    D::Y(i, pattern) = g.Value1;
    D::YC(i, pattern) = computed ? V.Profile_Calculated[static_cast<size_t>(i - 1)] : 0.0f;
    D::TXV(i, pattern) = g.Value5;
  }
  PD::Set_Point_Count(pattern, n);
}

void detail::Write_Profile_Block(int pattern) {
  (void)pattern;
  const std::string dashes(92, '-');
  vx::rt::write(Listing_Unit, "(/,/,a)", dashes);
  vx::rt::write(Listing_Unit, "(a)",
                "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  vx::rt::write(Listing_Unit, "(a,/,/)", dashes);
  const int npts = std::min(PP::Groups, static_cast<int>(PP::Group.size()));
  // Points no cost has reached yet show the calculated value their file gave.
  const bool computed = static_cast<int>(V.Profile_Calculated.size()) == npts;
  for (int i = 0; i < npts; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i)];
    const float yc = computed ? V.Profile_Calculated[static_cast<size_t>(i)] : g.Value3;
    vx::rt::write(Listing_Unit, "(4f14.5)", g.Value5, g.Value1 + g.Value4, yc + g.Value4, g.Value4);
  }
}

}  // namespace Vardex_Annealing
