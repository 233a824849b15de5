// The search: the special commensurate vectors first, then the grid of the search box, ranked by R.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Vecscan.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace Vecscan {

namespace {

void screen(const std::string& s) { vx::rt::write_line(6, s); }
void result(const std::string& s) { vx::rt::write_line(Result_Unit, s); }
void both(const std::string& s) {
  screen(s);
  result(s);
}

struct Special_K {
  float k[3];
};

// The thirds carry five digits, so a third of an index is matched with an offset of about
// 0.000003, which counts against the observation's error. TT3 lies above the 0.51 limit that the
// search applies for lattice 1.
constexpr float T3 = 0.33333f, TT3 = 0.66667f;

// The commensurate vectors tried before the grid, in their fixed order.
const Special_K Special_K_Table[90] = {
    {{0, 0, 0}},           {{0.5f, 0, 0}},        {{0, 0.5f, 0}},        {{0, 0, 0.5f}},
    {{0.5f, 0.5f, 0}},     {{0.5f, 0, 0.5f}},     {{0, 0.5f, 0.5f}},     {{0.5f, 0.5f, 0.5f}},
    {{0.25f, 0, 0}},       {{0, 0.25f, 0}},       {{0, 0, 0.25f}},       {{0.25f, 0.25f, 0}},
    {{0.25f, 0, 0.25f}},   {{0, 0.25f, 0.25f}},   {{0.25f, 0.25f, 0.25f}}, {{0.5f, 0.25f, 0.25f}},
    {{0.25f, 0.5f, 0.25f}}, {{0.25f, 0.25f, 0.5f}}, {{0.5f, 0.5f, 0.25f}}, {{0.25f, 0.5f, 0.5f}},
    {{0.5f, 0.25f, 0.5f}}, {{0.5f, 0, 0.25f}},    {{0, 0.5f, 0.25f}},    {{0.5f, 0.25f, 0}},
    {{0, 0.25f, 0.5f}},    {{0.25f, 0, 0.5f}},    {{0.25f, 0.5f, 0}},    {{1.5f, 0, 0}},
    {{0, 1.5f, 0}},        {{0, 0, 1.5f}},        {{1, 0, 0}},           {{0, 1, 0}},
    {{0, 0, 1}},           {{T3, 0, 0}},          {{0, T3, 0}},          {{0, 0, T3}},
    {{T3, T3, 0}},         {{T3, 0, T3}},         {{0, T3, T3}},         {{T3, T3, T3}},
    {{T3, TT3, 0}},        {{TT3, T3, 0}},        {{TT3, TT3, 0}},       {{TT3, 0, TT3}},
    {{0, TT3, TT3}},       {{TT3, T3, TT3}},      {{TT3, TT3, T3}},      {{T3, TT3, TT3}},
    {{0.125f, 0, 0}},      {{0, 0.125f, 0}},      {{0, 0, 0.125f}},      {{0.125f, 0.125f, 0}},
    {{0.125f, 0, 0.125f}}, {{0, 0.125f, 0.125f}}, {{0.125f, 0.125f, 0.125f}}, {{0.125f, 0.25f, 0}},
    {{0.125f, 0, 0.25f}},  {{0, 0.125f, 0.25f}},  {{0.25f, 0.125f, 0}},  {{0.25f, 0, 0.125f}},
    {{0, 0.25f, 0.125f}},  {{0.25f, 0.25f, 0.125f}}, {{0.25f, 0.125f, 0.25f}}, {{0.125f, 0.25f, 0.25f}},
    {{0.125f, 0.25f, 0.125f}}, {{0.125f, 0.125f, 0.25f}}, {{0, 0.5f, 0.125f}}, {{0.5f, 0, 0.125f}},
    {{0.5f, 0.125f, 0}},   {{0, 0.125f, 0.5f}},   {{0.125f, 0, 0.5f}},   {{0.125f, 0.5f, 0}},
    {{0.125f, 0.5f, 0.5f}}, {{0.5f, 0.125f, 0.5f}}, {{0.5f, 0.5f, 0.125f}}, {{0.5f, 0.125f, 0.125f}},
    {{0.125f, 0.5f, 0.125f}}, {{0.125f, 0.125f, 0.5f}}, {{T3, 0.5f, 0}},    {{T3, 0, 0.5f}},
    {{0, T3, 0.5f}},       {{0.5f, T3, 0}},       {{0.5f, 0, T3}},       {{0, 0.5f, T3}},
    {{0.5f, T3, 0.5f}},    {{0.5f, 0.5f, T3}},    {{T3, 0.5f, 0.5f}},    {{T3, 0.5f, T3}},
    {{T3, T3, 0.5f}},      {{0.5f, T3, T3}},
};

// A default r of 30 marks an unfilled slot: such a slot gives way to a smaller R, and the report
// stops at the first r above 29.
struct Solution {
  float k[3] = {0, 0, 0};
  float r = 30.0f;
};

// Reciprocal metric of the cell.
float G11, G22, G33, G12, G13, G23;

// Number of parent reflections. Ph, Pk and Pl run in parallel and are 1-based, with a placeholder
// in slot 0, so each has Nparent + 1 entries.
int Nparent = 0;
std::vector<int> Ph, Pk, Pl;
std::vector<float> Calc;  // the candidate's calculated positions, 1-based as its table
std::vector<float> Best_Calc;
// Count of entries in Calc that belong to the current candidate: Nparent, or twice that when a
// harmonic block follows. Entries beyond it may be left over from another candidate and must not
// be read.
int Ncalc = 0;
// Kept matches: Mcount(i), Mindex(i, 1..24).
int Mcount[Max_Obs + 1];
int Mindex[Max_Obs + 1][Max_Match + 1];
// Copy of the matches of the best candidate, needed because Mcount and Mindex are overwritten by
// the next one tested.
int Best_Mcount[Max_Obs + 1];
int Best_Mindex[Max_Obs + 1][Max_Match + 1];
// Slots 1 to nsol in rising order of R; slot 0 is unused. Slot 1 and Best_R change together in
// update_solution_list.
std::vector<Solution> Solution_List;
float Best_R = 30.0f;

// Records, for each observation, the indices of the calculated positions within its error. On
// false, only the counts up to the failing observation belong to this candidate, so Mcount and
// Mindex may be used only after a true result.
bool match_satellites(const Satellite_Input& S) {
  for (int i = 1; i <= S.nobs; ++i) {
    const float d = S.ds(i), e = S.err(i);
    int n = 0;
    for (int j = 1; j <= Ncalc; ++j) {
      if (std::fabs(Calc[static_cast<std::size_t>(j)] - d) <= e) {
        // Mindex has room for Max_Match indices per observation, so the scan keeps the first ones
        // in table order and leaves the rest.
        if (n == Max_Match) break;
        Mindex[i][++n] = j;
      }
    }
    Mcount[i] = n;
    // One observation without a satellite drops the candidate: the others need not be scanned.
    if (n == 0) return false;
  }
  return true;
}

// Adds up the smallest relative deviation of each observation and scales the sum by 100. It is a
// sum, not a mean: misfits of 0.001 on 0.5 and 0.001 on 0.25 give 0.002 + 0.004, so R = 0.6. It
// relies on match_satellites having returned true, since an observation without matches would add
// 1.0e30.
float satellite_r_factor(const Satellite_Input& S) {
  float sum = 0.0f;
  for (int i = 1; i <= S.nobs; ++i) {
    float rmin = 1.0e30f;
    for (int m = 1; m <= Mcount[i]; ++m) {
      const float r = std::fabs(S.ds(i) - Calc[static_cast<std::size_t>(Mindex[i][m])]) / S.ds(i);
      if (r < rmin) rmin = r;
    }
    sum += rmin;
  }
  return 100.0f * sum;
}

void take_snapshot(const Satellite_Input& S) {
  for (int i = 1; i <= S.nobs; ++i) {
    Best_Mcount[i] = Mcount[i];
    for (int m = 1; m <= Mcount[i]; ++m) Best_Mindex[i][m] = Mindex[i][m];
  }
  // The extra element is the unused slot 0, which keeps the saved indices valid in the copy.
  Best_Calc.assign(Calc.begin(), Calc.begin() + Ncalc + 1);
}

// Inserts an accepted candidate; a tie with the best goes first only when ties_first.
void update_solution_list(const Satellite_Input& S, const float k[3], float r, bool ties_first) {
  const int nsol = S.nsol;
  Solution s;
  s.k[0] = k[0];
  s.k[1] = k[1];
  s.k[2] = k[2];
  s.r = r;
  int at = 0;
  // The strict test leaves the earlier of two equal special vectors in front, while the grid's
  // test lets the later equal point take over. The snapshot is taken here because Calc and the
  // match tables still describe this candidate.
  if (ties_first ? r <= Best_R : r < Best_R) {
    at = 1;
    Best_R = r;
    take_snapshot(S);
  } else {
    // Slot 1 is already ruled out, so the scan starts at 2. The strict comparison places a
    // candidate behind those of equal R.
    for (int n = 2; n <= nsol; ++n)
      if (Solution_List[static_cast<std::size_t>(n)].r > r) {
        at = n;
        break;
      }
  }
  // No slot holds a larger R, so the candidate is not listed, though the caller has counted it as
  // accepted.
  if (at == 0) return;
  // Moving from the end downwards avoids overwriting a slot before it is copied, and the last
  // solution drops out. With nsol = 3 and R values 1, 2, 5, a new 1.5 goes to slot 2 and leaves 1,
  // 1.5, 2.
  for (int n = nsol; n > at; --n) Solution_List[static_cast<std::size_t>(n)] = Solution_List[static_cast<std::size_t>(n - 1)];
  Solution_List[static_cast<std::size_t>(at)] = s;
}

// Length of a reciprocal vector with fractional indices, from the metric G11 to G23. The search
// must have set the metric first.
float dstar(float u, float v, float w) {
  return std::sqrt(G11 * u * u + G22 * v * v + G33 * w * w + 2.0f * G12 * u * v + 2.0f * G13 * u * w +
                   2.0f * G23 * v * w);
}

void final_report(const Satellite_Input& S, int accepted, int probable, float probable_r) {
  if (accepted == 0) {
    both(vx::rt::sformat_fitted("(a,f12.4)", " => No solution found within the given tolerance: Error <", S.tol));
    return;
  }
  both("");
  both(vx::rt::sformat_fitted("(a,i2,a,i2,a)", " => List of the best ", S.nsol, " solutions for ", S.nobs, " satellites"));
  both("");
  both("       Kx          Ky          Kz         R-factor ");
  for (int n = 1; n <= S.nsol; ++n) {
    const Solution& s = Solution_List[static_cast<std::size_t>(n)];
    if (s.r > 29.0f) break;
    both(vx::rt::sformat_fitted("(3f12.6,f14.6)", s.k[0], s.k[1], s.k[2], s.r));
  }
  // probable is a 1-based table number, and 0 means that no special vector was accepted with an R
  // at or below the best of its time. It is reported even if a grid point has since taken first
  // place.
  if (probable > 0) {
    const float* k = Special_K_Table[probable - 1].k;
    both("");
    both(vx::rt::sformat_fitted("(a,3f8.4,a)", " => A probable solution is the special kvector ks =(", k[0], k[1], k[2], ")"));
    both(vx::rt::sformat_fitted("(a,f12.4)", " => The corresponding R-factor is: ", probable_r));
    both("");
  }
  const Solution& b = Solution_List[1];
  result("");
  result(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  result("");
  write_result("(4x,a,f7.4,4x,a,f7.4,4x,a,f7.4)", "       Kx=", b.k[0], "Ky=", b.k[1], "Kz=", b.k[2]);
  result("");
  if (S.cw) {
    result("     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
    result("     " + std::string(73, '-') + " ");
  } else {
    result("     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
    result("     " + std::string(77, '-') + " ");
  }
  for (int i = 1; i <= S.nobs; ++i) {
    if (Best_Mcount[i] == 0) continue;
    int j = Best_Mindex[i][Best_Mcount[i]];
    const float dc = Best_Calc[static_cast<std::size_t>(j)];
    int order = 1;
    // Indices above Nparent fall in the harmonic block, which repeats the parents in the same
    // order. With Nparent = 500, index 620 is parent 120 with the harmonic's order. A best
    // solution from the special vectors has no such block, so its order stays 1.
    if (j > Nparent) {
      order = S.harmonic;
      j -= Nparent;
    }
    const std::size_t p = static_cast<std::size_t>(j);
    if (S.cw) {
      const float tc = std::asin(0.5f * S.lambda * dc) * 114.59156f;
      write_result("(3x,3i3,i4,5(4x,f8.4))", Ph[p], Pk[p], Pl[p], order, dc, S.ds(i), tc, S.x(i),
                    S.x(i) - tc);
    } else {
      // Time of flight is taken as proportional to d = 1/d*, so dtt1 = 5000 and d* = 0.5 give
      // 10000.
      const float tc = S.dtt1 / dc;
      write_result("(3x,3i3,i4,2(4x,f8.4),3(2x,f12.3))", Ph[p], Pk[p], Pl[p], order, dc, S.ds(i), tc,
                    S.x(i), S.x(i) - tc);
    }
  }
  result("");
  result(vx::rt::sformat_fitted("(a,f8.4,a)", " =>  Best R-factor:", Best_R, " %  for propagation vector: "));
  result(vx::rt::sformat_fitted("(a,3f8.4,a)", std::string(35, ' ').append("k  = ("), b.k[0], b.k[1], b.k[2], ") "));
  if (S.harmonic != 0) {
    const float n = static_cast<float>(S.harmonic);
    result(vx::rt::sformat_fitted("(a,i2,a,3f8.4,a)", "     and its harmonic of order ", S.harmonic, ", kn = (", n * b.k[0],
                           n * b.k[1], n * b.k[2], ") "));
  }
}

}  // namespace

// Writes the d* of each parent minus the vector into calc[first] to calc[first + count - 1], so
// the caller must provide that room and keep count within parent_count(). Parents are read from 1
// whatever first is, which lets a second block cover the same parents.
void calculated_positions(float kx, float ky, float kz, int first, int count, float* calc) {
  for (int p = 1; p <= count; ++p) {
    const std::size_t q = static_cast<std::size_t>(p);
    calc[first + p - 1] = dstar(static_cast<float>(Ph[q]) - kx, static_cast<float>(Pk[q]) - ky,
                                static_cast<float>(Pl[q]) - kz);
  }
}

int parent_count() { return Nparent; }

// p must lie between 1 and parent_count(); slot 0 is only the placeholder.
void parent_hkl(int p, int& h, int& k, int& l) {
  const std::size_t q = static_cast<std::size_t>(p);
  h = Ph[q];
  k = Pk[q];
  l = Pl[q];
}

// The state outlives a search, so a new one must clear it: an old Best_R would keep worse but
// valid candidates of the next run out of first place. The match tables need no clearing, as they
// are written before they are read.
void reset_search_state() {
  Nparent = 0;
  Ncalc = 0;
  Best_R = 30.0f;
  Ph.clear();
  Pk.clear();
  Pl.clear();
  Calc.clear();
  Best_Calc.clear();
  Solution_List.clear();
}

// Needs at least one observation, with the largest d* last, because ds(nobs) sets the index
// limits. The parents and the metric stay in place afterwards for parent_hkl and
// calculated_positions.
void search_propagation_vectors(const Satellite_Input& S) {
  reset_search_state();
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  const float a = S.cell(1), b = S.cell(2), c = S.cell(3);
  const float ca = cosd(S.cell(4)), cb = cosd(S.cell(5)), cg = cosd(S.cell(6));
  const float sa = sind(S.cell(4)), sb = sind(S.cell(5)), sg = sind(S.cell(6));
  // Q is the squared volume of a cell with unit edges and these angles. It is 1 for right angles
  // and 0.75 for 90, 90, 120, and it must be positive because the metric divides by it.
  const float Q = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float V = a * b * c * std::sqrt(Q);
  // These are the products of the reciprocal axes. For a hexagonal cell with a = b, G11 = 4/(3a²)
  // and G12 = 2/(3a²), the latter positive because cos 120 is -0.5.
  G11 = sa * sa / (a * a * Q);
  G22 = sb * sb / (b * b * Q);
  G33 = sg * sg / (c * c * Q);
  G12 = (ca * cb - cg) / (a * b * Q);
  G13 = (ca * cg - cb) / (a * c * Q);
  G23 = (cb * cg - ca) / (b * c * Q);

  // Index limits from the largest observed d*.
  const float s = S.ds(S.nobs);
  const float cgs = (ca * cb - cg) / (sa * sb), cbs = (ca * cg - cb) / (sa * sg), cas = (cb * cg - ca) / (sb * sg);
  const float sgs = std::sqrt(std::fabs(1.0f - cgs * cgs)), sbs = std::sqrt(std::fabs(1.0f - cbs * cbs)),
              sas = std::sqrt(std::fabs(1.0f - cas * cas));
  const float xa = s * V / (b * c * sg), xb = s * V / (a * c * sb), xc = s * V / (a * b * sa);
  // Converting a non-finite or out-of-range float to int is undefined, so such a limit becomes
  // 1000000.
  auto tr = [](float x) { return std::isfinite(x) && std::fabs(x) < 1.0e6f ? static_cast<int>(x) : 1000000; };
  const int hmax = std::max(tr(xa * sgs), tr(xa * sbs));
  const int kmax = std::max(tr(xb * sgs), tr(xb * sas));
  const int lmax = std::max(tr(xc * sas), tr(xc * sbs));
  result("");
  result(vx::rt::sformat_fitted("(a,3i3)", " => Calculated H,K,L(MAX) =", hmax, kmax, lmax));

  // With a harmonic the calculated table holds two blocks of the parents.
  const int cap = S.harmonic != 0 ? Max_Calc / 2 : Max_Parents;
  Ph.assign(1, 0);
  Pk.assign(1, 0);
  Pl.assign(1, 0);
  bool full = false;
  // The inner break leaves only the l loop, so full also has to stop the h and k loops. Since h
  // rises slowest from -hmax, reaching the cap loses the parents at the high end of h.
  for (int h = -hmax; h <= hmax && !full; ++h)
    for (int k = -kmax; k <= kmax && !full; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        bool keep = true;
        // Centring conditions; a code without a case keeps all indices. For code 3 the two parity
        // tests together also make h + l even, so 111 stays and 110 goes. Negative sums work
        // because only a zero remainder is tested.
        switch (S.lattice) {
          case 2: keep = (-h + k + l) % 3 == 0; break;
          case 3: keep = (h + k) % 2 == 0 && (k + l) % 2 == 0; break;
          case 4: keep = (h + k + l) % 2 == 0; break;
          case 5: keep = (h + k) % 2 == 0; break;
          case 6: keep = (k + l) % 2 == 0; break;
          case 7: keep = (h + l) % 2 == 0; break;
          default: break;
        }
        if (!keep) continue;
        // Tested before adding, so exactly cap parents do not count as a cut; full is set only
        // when one more would have been kept.
        if (Nparent == cap) {
          full = true;
          break;
        }
        ++Nparent;
        Ph.push_back(h);
        Pk.push_back(k);
        Pl.push_back(l);
      }
  result(vx::rt::sformat_fitted("(a,i8)", " => Total number of generated parent reflections: ", Nparent));
  if (full)
    both(vx::rt::sformat_fitted("(a,i6,a)", " => The parent reflections were limited to", cap,
                         " : the largest observations may lack satellites"));

  // Allocated once at full size, so two blocks of at most Max_Calc / 2 parents fit and the
  // candidates can reuse the storage.
  Calc.assign(static_cast<std::size_t>(Max_Calc) + 1, 0.0f);
  Solution_List.assign(static_cast<std::size_t>(S.nsol) + 1, Solution());
  const float rx = S.kxmax - S.kxmin, ry = S.kymax - S.kymin, rz = S.kzmax - S.kzmin;
  // An axis with almost no range collapses to the single value at its minimum. Otherwise n
  // divisions give n + 1 points with both ends included: 0 to 0.5 with 10 divisions steps by 0.05.
  // A zero division count also ends as one point and is never divided by.
  const int nxe = rx < 1.0e-6f ? 0 : S.nx, nye = ry < 1.0e-6f ? 0 : S.ny, nze = rz < 1.0e-6f ? 0 : S.nz;
  // Multiplied in double because the product of three int counts could overflow.
  const double total = (static_cast<double>(nxe) + 1) * (static_cast<double>(nye) + 1) * (static_cast<double>(nze) + 1);
  screen(" => Testing 90 internal k-vectors");

  int nsat = 0, accepted = 0, probable = 0;
  float probable_r = 0.0f;
  for (int v = 1; v <= 90; ++v) {
    const float* k = Special_K_Table[v - 1].k;
    // Lets components of 0.5 through and drops 0.66667, 1 and 1.5. The lattice 1 parents include
    // all integer indices, so adding 1 to a component merely shifts them by one index.
    if (S.lattice == 1 && (k[0] > 0.51f || k[1] > 0.51f || k[2] > 0.51f)) continue;
    calculated_positions(k[0], k[1], k[2], 1, Nparent, Calc.data());
    // The special vectors are tested without the harmonic block, even when a harmonic was
    // requested.
    Ncalc = Nparent;
    if (!match_satellites(S)) continue;
    const float r = satellite_r_factor(S);
    ++nsat;
    screen(vx::rt::sformat_fitted("(a,i8,a,3f7.4,a,f8.4)", "     Solution:", nsat, " k =(", k[0], k[1], k[2], ")  R-F: ", r));
    if (r <= S.accept_r) {
      result(vx::rt::sformat_fitted("(a,i8,a,3f7.4,a,f8.4)", "     Solution: ", nsat, "   k =(", k[0], k[1], k[2],
                             ")    R-Factor: ", r));
      ++accepted;
      // Equality counts, so the later of two special vectors tied for best is named as probable,
      // while the list keeps the earlier one in front.
      if (r <= Best_R) {
        probable = v;
        probable_r = r;
      }
      update_solution_list(S, k, r, false);
    }
  }
  if (nsat > 0) {
    both(" => Special k-vector solutions found! ");
    if (!S.commensurate) {
      result("    Try these solutions before others with better R-factors!");
      screen("    Try these solutions before others with better R-factors!");
    }
  }
  // In this mode the special vectors are the whole search, so the grid is never entered.
  if (S.commensurate) {
    if (nsat == 0) {
      both(" => No solutions found! for commensurate special k-vectors");
      both("    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!");
      return;
    }
    final_report(S, accepted, probable, probable_r);
    return;
  }

  screen(" => End special k-vectors test ... continuing with general k-vectors");
  const std::string total_line = vx::rt::sformat_fitted("(a,i12)", " =>  Total number of points in the grid :",
                                                 static_cast<long long>(total));
  screen(total_line);
  result("");
  result(total_line);
  result("");
  result(vx::rt::sformat_fitted("(5x,a,i5,a,i9,a,2f8.4,a)", "I from", 0, " to", nxe, "  for (Kxmin, Kxmax) = (", S.kxmin,
                         S.kxmax, ")"));
  result(vx::rt::sformat_fitted("(5x,a,i5,a,i9,a,2f8.4,a)", "J from", 0, " to", nye, "  for (Kymin, Kymax) = (", S.kymin,
                         S.kymax, ")"));
  result(vx::rt::sformat_fitted("(5x,a,i5,a,i9,a,2f8.4,a)", "K from", 0, " to", nze, "  for (Kzmin, Kzmax) = (", S.kzmin,
                         S.kzmax, ")"));
  result("");

  const float hn = static_cast<float>(S.harmonic);
  long long visited = 0;
  int progress = 0;
  for (int i = 0; i <= nxe; ++i) {
    // Computed from the index instead of by adding a step, so rounding errors do not build up
    // along the axis.
    const float kx = nxe == 0 ? S.kxmin : static_cast<float>(i) * rx / static_cast<float>(S.nx) + S.kxmin;
    for (int j = 0; j <= nye; ++j) {
      const float ky = nye == 0 ? S.kymin : static_cast<float>(j) * ry / static_cast<float>(S.ny) + S.kymin;
      for (int m = 0; m <= nze; ++m) {
        const float kz = nze == 0 ? S.kzmin : static_cast<float>(m) * rz / static_cast<float>(S.nz) + S.kzmin;
        // Counted before matching, so the percentage measures the grid covered, not the candidates
        // that survive.
        ++visited;
        calculated_positions(kx, ky, kz, 1, Nparent, Calc.data());
        Ncalc = Nparent;
        if (S.harmonic != 0) {
          // The harmonic's satellites go right behind the first block, so an observation may match
          // either order.
          calculated_positions(hn * kx, hn * ky, hn * kz, Nparent + 1, Nparent, Calc.data());
          Ncalc = 2 * Nparent;
        }
        if (!match_satellites(S)) continue;
        const float r = satellite_r_factor(S);
        ++progress;
        ++nsat;
        const float pc = static_cast<float>(static_cast<double>(visited) * 100.0 / total);
        const bool ok = r <= S.accept_r;
        // Called before the list is updated, so R-best is the best value before this candidate.
        auto progress_line = [&] {
          return vx::rt::sformat_fitted("(f7.2,a,i8,a,3f7.4,a,f8.4,a,f8.4)", pc, "%  S:", nsat, " k =(", kx, ky, kz,
                                 ")  R-F: ", r, "   R-best:", Best_R);
        };
        auto solution_line = [&] {
          return vx::rt::sformat_fitted("(a,i8,a,3f7.4,a,f8.4)", "  Solution: ", nsat, "   k =(", kx, ky, kz,
                                 ")    R-Factor: ", r);
        };
        if (S.long_out) {
          screen(progress_line());
          if (ok) result(solution_line());
        } else if (S.short_out) {
          // Short output shows every hundredth matching candidate on the screen, and writes the
          // ninety-ninth of each round to the results if it is accepted. Accepted candidates that
          // are not written still enter the list below.
          if (progress == 100) {
            screen(progress_line());
            progress = 0;
          }
          if (ok && progress == 99) result(solution_line());
        }
        if (ok) {
          ++accepted;
          const float k[3] = {kx, ky, kz};
          // With ties going first, a grid point whose R equals that of a leading special vector
          // takes slot 1 and its snapshot; probable still names the special vector.
          update_solution_list(S, k, r, true);
        }
      }
    }
  }
  final_report(S, accepted, probable, probable_r);
}

}  // namespace Vecscan
