// Pattern global parameters in the cycle: the background parameters of a powder pattern in the cycle report,
// listing, summary and .rpa lines by background kind.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Pattern_Globals.hpp"

namespace Vardex_Pattern_Globals {

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Rpa_Unit;

constexpr int Max_Profiles = 10;

using Numbers = std::vector<float>;

// The slots first..last that the pattern holds; a range reaching past them is cut.
int last_slot(int last) { return std::min(last, D::NGL); }

// Value, shift and sigma of every slot, row by row.
Numbers triples(const RD::Pattern_Record& g, int first, int last) {
  Numbers v;
  for (int s = first; s <= last_slot(last); ++s) {
    v.push_back(g.Glb(s));
    v.push_back(Global_Shift(s));
    v.push_back(Global_Sigma(s));
  }
  return v;
}
// Value and sigma of every slot, row by row.
Numbers pairs(const RD::Pattern_Record& g, int first, int last) {
  Numbers v;
  for (int s = first; s <= last_slot(last); ++s) {
    v.push_back(g.Glb(s));
    v.push_back(Global_Sigma(s));
  }
  return v;
}
Numbers values(const RD::Pattern_Record& g, int first, int last) {
  Numbers v;
  for (int s = first; s <= last_slot(last); ++s) v.push_back(g.Glb(s));
  return v;
}
Numbers sigmas(int first, int last) {
  Numbers v;
  for (int s = first; s <= last_slot(last); ++s) v.push_back(Global_Sigma(s));
  return v;
}

void blank_line(int unit) { vx::rt::write_line(unit, " "); }

// The .rpa records of a run of coefficients: their values under `tag`, then their sigmas.
void rpa_values_and_sigmas(const RD::Pattern_Record& g, const char* tag, int first, int last) {
  vx::rt::write(Rpa_Unit, "(a,6g12.4)", tag, values(g, first, last));
  vx::rt::write(Rpa_Unit, "(a,6g12.4)", "SIGM ", sigmas(first, last));
}

// The heights of the points between which the background is drawn; only a background given as points has them.
void interpolation_points(const RD::Pattern_Record& g, int n, bool listing, bool summary) {
  const char* title = " => Background Parameters (linear interpolation)  ==>";
  const int last = RD::glb::Back(std::min(n, D::IBACP));
  if (listing) vx::rt::write(Listing_Unit, "(a,/,(5x,3g15.6))", title, triples(g, RD::glb::Back_First, last));
  if (summary) vx::rt::write(Summary_Unit, "(a,/,(29x,2g15.6))", title, pairs(g, RD::glb::Back_First, last));
}

void polynomial(const RD::Pattern_Record& g, bool twelve, bool listing, bool summary, bool rpa) {
  const char* title = " => Background Polynomial Parameters ==>";
  if (listing) {
    vx::rt::write(Listing_Unit, "(a,/,(5x,3g12.5))", title, triples(g, RD::glb::Back(1), RD::glb::Back(6)));
    if (twelve) vx::rt::write(Listing_Unit, "(5x,3g12.5)", triples(g, RD::glb::Back(7), RD::glb::Back(12)));
  }
  if (summary) {
    vx::rt::write(Summary_Unit, "(a,/,(29x,2g12.5))", title, pairs(g, RD::glb::Back(1), RD::glb::Back(6)));
    if (twelve) vx::rt::write(Summary_Unit, "(29x,2g12.5)", pairs(g, RD::glb::Back(7), RD::glb::Back(12)));
    blank_line(Summary_Unit);
  }
  if (rpa) {
    rpa_values_and_sigmas(g, "BACK ", RD::glb::Back(1), RD::glb::Back(6));
    if (twelve) {
      // Both records of the second six coefficients hold value-and-sigma pairs, not values and sigmas apart.
      vx::rt::write(Rpa_Unit, "(a,12g12.4)", "BACK ", pairs(g, RD::glb::Back(7), RD::glb::Back(12)));
      vx::rt::write(Rpa_Unit, "(a,12g12.4)", "SIGM ", pairs(g, RD::glb::Back(7), RD::glb::Back(12)));
    }
  }
}

// Amplitude Bc of slot 26 + i beside its distance d of slot 32 + i.
void debye_terms(const RD::Pattern_Record& g, bool listing, bool summary, bool rpa) {
  const char* title = " => Background Debye-Parameters ==>";
  if (listing) {
    Numbers rows;
    for (int i = 0; i <= 5; ++i) {
      const Numbers b = triples(g, RD::glb::Debye_Amp_First + i, RD::glb::Debye_Amp_First + i),
                    d = triples(g, RD::glb::Debye_Dist_First + i, RD::glb::Debye_Dist_First + i);
      rows.insert(rows.end(), b.begin(), b.end());
      rows.insert(rows.end(), d.begin(), d.end());
    }
    vx::rt::write(Listing_Unit, "(/,a,/,/,a,/,/,(3f10.4,2x,3f10.4))", title,
                  "     Bc       DBc       SBc           d       Dd        Sd", rows);
  }
  if (summary) {
    Numbers rows;
    for (int i = 0; i <= 5; ++i) {
      const Numbers b = pairs(g, RD::glb::Debye_Amp_First + i, RD::glb::Debye_Amp_First + i),
                    d = pairs(g, RD::glb::Debye_Dist_First + i, RD::glb::Debye_Dist_First + i);
      rows.insert(rows.end(), b.begin(), b.end());
      rows.insert(rows.end(), d.begin(), d.end());
    }
    vx::rt::write(Summary_Unit, "(/,a,/,/,a,/,/,(2f10.4,2x,2f10.4))", title, "      Bc        SBc            d       Sd", rows);
    blank_line(Summary_Unit);
  }
  if (rpa) {
    rpa_values_and_sigmas(g, "BACQ ", RD::glb::Debye_Amp_First, RD::glb::Debye_Amp_Last);
    rpa_values_and_sigmas(g, "BACD ", RD::glb::Debye_Dist_First, RD::glb::Debye_Dist_Last);
  }
}

// Cosine Fourier series (18 coefficients) or Chebychev polynomials (24), in blocks of six rows.
void series(const RD::Pattern_Record& g, bool chebychev, bool listing, bool summary, bool rpa) {
  const int last = chebychev ? RD::glb::Back(24) : RD::glb::Back(18);
  if (listing) {
    const char* title = chebychev ? " =>  Chebychev Polynomials Background Parameters ==>"
                                  : " =>  Cosine Fourier Background Parameters ==>";
    vx::rt::write(Listing_Unit, "(a,/,(5x,3g12.5))", title, triples(g, RD::glb::Back(1), RD::glb::Back(6)));
    for (int first = RD::glb::Back(7); first <= last; first += 6)
      vx::rt::write(Listing_Unit, "(5x,3g12.5)", triples(g, first, first + 5));
  }
  if (summary) {
    const char* title = chebychev ? " => Chebychev Polynomials Background Parameters ==>"
                                  : " => Cosine Fourier Background Parameters ==>";
    vx::rt::write(Summary_Unit, "(a,/,(29x,2g12.5))", title, pairs(g, RD::glb::Back(1), RD::glb::Back(6)));
    for (int first = RD::glb::Back(7); first <= last; first += 6)
      vx::rt::write(Summary_Unit, "(29x,2g12.5)", pairs(g, first, first + 5));
    blank_line(Summary_Unit);
  }
  if (rpa) {
    rpa_values_and_sigmas(g, "BACK ", RD::glb::Back(1), RD::glb::Back(6));
    rpa_values_and_sigmas(g, "BACK ", RD::glb::Back(7), RD::glb::Back(12));
  }
}

void user_profiles(const RD::Pattern_Record& g, bool listing, bool summary) {
  const char* title = " => Additional background coefficients (linear combination of user-given profiles)";
  const int last = RD::glb::Back_Profile_First - 1 + std::clamp(g.N_Back_Profiles, 0, Max_Profiles);
  if (listing) vx::rt::write(Listing_Unit, "(a,/,(5x,3f15.6))", title, triples(g, RD::glb::Back_Profile_First, last));
  if (summary) vx::rt::write(Summary_Unit, "(a,/,(29x,2f15.6))", title, pairs(g, RD::glb::Back_Profile_First, last));
}

// a, b, c, d of a background taken from a pattern and transformed.
void transforming_coefficients(const RD::Pattern_Record& g, bool listing, bool summary, bool rpa) {
  if (listing)
    vx::rt::write(Listing_Unit, "(/,a,/,(10x,3f16.6))", " => Background transforming coefficients ==>",
                  triples(g, RD::glb::Back_Scale, RD::glb::Back_X_Shift));
  if (summary) {
    vx::rt::write(Summary_Unit, "(/,a,/,/,a,/,/,4f14.5,/,4f14.5)", " => Background transforming coefficients  ==>",
                  "         a/Sa          b/Sb          c/Sc          d/Sd ",
                  values(g, RD::glb::Back_Scale, RD::glb::Back_X_Shift),
                  sigmas(RD::glb::Back_Scale, RD::glb::Back_X_Shift));
    blank_line(Summary_Unit);
  }
  if (rpa) {
    rpa_values_and_sigmas(g, "BACT ", RD::glb::Back_Scale, RD::glb::Back_X_Shift);
  }
}

}  // namespace

void Write_Background_Report(int p, bool listing, bool summary) {
  if (p < 1 || p > D::NPATT) return;
  const RD::Pattern_Record& g = RD::Pattern(p);
  const int n = std::abs(g.Nba);
  const bool negative = g.Nba_Sign == -1 || g.Nba < 0;
  const int nba = negative ? -n : n;
  const bool rpa = summary && RD::Run.Rpa >= 1;

  // The reader's flag is also raised by a VARY of the background for the analytic kinds; only a background
  // given as points has heights to list under this title.
  const bool points = (n >= 2 && !negative) || (n >= 6 && negative);
  if (points && RD::is_true(g.Background_Refined)) interpolation_points(g, n, listing, summary);
  if (n == 0 || nba == -1 || nba == -3) polynomial(g, nba == -3, listing, summary, rpa);
  if (nba == -1) debye_terms(g, listing, summary, rpa);
  if (nba == -4 || nba == -5) series(g, nba == -5, listing, summary, rpa);
  if (g.More == 2 || g.More == 3) user_profiles(g, listing, summary);
  if (nba == 1) transforming_coefficients(g, listing, summary, rpa);
}

}  // namespace Vardex_Pattern_Globals
