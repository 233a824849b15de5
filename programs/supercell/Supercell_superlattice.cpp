// The search of supercells: ia.a x ib.b x ic.c cells of a basic cell (or of random ones around it), ranked by R and F.O.M.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "Cell_Input.hpp"
#include "Supercell.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/random.hpp"
#include "rt/units.hpp"

namespace supercell_var {

namespace {

using window_module::mess;

// An installed Uniform_Source takes precedence over the runtime generator, so whoever sets it
// controls the sequence from which the random cells are drawn.
float uniform() {
  if (ORVL_Random_Deviates::Uniform_Source) return ORVL_Random_Deviates::Uniform_Source();
  float u = 0.0f;
  vx::rt::random_number(u);
  return u;
}

// The current supercell and its reciprocal metric.
float A = 0, B = 0, C = 0, Al = 0, Be = 0, Ga = 0;
// These values belong to one supercell at a time: recip fills them from the six cell values, and
// qval and genh read them. A change of cell without a new recip would leave them describing the
// previous one.
float As = 0, Bs = 0, Cs = 0, Sas = 0, Sbs = 0, Sgs = 0, Bc2 = 0, Ca2 = 0, Ab2 = 0;

struct Reflection {
  int h, k, l;
  float s;
};
// Refilled by genh for each supercell. The candidate lists hold positions in this vector, so they
// are valid only until the next genh.
std::vector<Reflection> Ref;

// One accepted supercell. The cell held here is the basic cell, not the multiplied one; it has to
// be copied because a random search draws a new basic cell on the next round.
struct Record {
  int ia, ib, ic, nref;
  float r, inv_fom;
  float cell[6];
};

// The nearest calculated reflection for each observed one, indexed from 1 like the observations;
// element 0 is unused.
struct Closest {
  float scal[Max_Obs + 1];
  int h[Max_Obs + 1], k[Max_Obs + 1], l[Max_Obs + 1];
};

// Works without the factor 2 pi, so lengths are in 1/d: a cubic cell of edge 10 has volume 1000
// and As = 100/1000 = 0.1. The cross terms Bc2, Ca2 and Ab2 already contain their factor 2, which
// lets qval add them directly.
void recip() {
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  const float ca = cosd(Al), cb = cosd(Be), cg = cosd(Ga), sa = sind(Al), sb = sind(Be), sg = sind(Ga);
  const float v = A * B * C * std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  As = B * C * sa / v;
  Bs = C * A * sb / v;
  Cs = A * B * sg / v;
  // Rounding can push a cosine slightly beyond 1 in size, so it is brought back into the range
  // from -1 to 1 before its sine is taken.
  auto clamp1 = [](float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); };
  const float cas = clamp1((cb * cg - ca) / (sb * sg)), cbs = clamp1((cg * ca - cb) / (sg * sa)),
              cgs = clamp1((ca * cb - cg) / (sa * sb));
  Sas = std::sqrt(std::fabs(1.0f - cas * cas));
  Sbs = std::sqrt(std::fabs(1.0f - cbs * cbs));
  Sgs = std::sqrt(std::fabs(1.0f - cgs * cgs));
  Bc2 = 2.0f * Bs * Cs * cas;
  Ca2 = 2.0f * Cs * As * cbs;
  Ab2 = 2.0f * As * Bs * cgs;
}

// Gives the length of the reciprocal vector, 1/d, from the current metric. With three right angles
// and As = 0.1, the reflection 2 0 0 gives 0.2.
float qval(int h, int k, int l) {
  const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
  return std::sqrt((fh * As) * (fh * As) + (fk * Bs) * (fk * Bs) + (fl * Cs) * (fl * Cs) + Bc2 * fk * fl +
                   Ca2 * fl * fh + Ab2 * fh * fk);
}

int bound(float x, float s1, float s2) {
  auto tr = [](float v) { return std::isfinite(v) && std::fabs(v) < 1.0e5f ? static_cast<int>(v) : 100000; };
  return std::max(tr(x * s1), tr(x * s2)) + 1;
}

// Lists the reflections up to Smax in order of h, k and l, not of length, so a search for a given
// length has to scan the list. The value of ind limits the signs: 3 keeps k and l from 0 upwards,
// 2 does so for k alone, and other values let both run negative.
void genh(const Supercell_Job& job, int ind) {
  Ref.clear();
  const float Smax = job.Smax;
  const int hmax = bound(Smax / As, Sgs, Sbs), kmax = bound(Smax / Bs, Sas, Sgs), lmax = bound(Smax / Cs, Sas, Sbs);
  const int k0 = (ind == 2 || ind == 3) ? 0 : -kmax;
  const int l0 = ind == 3 ? 0 : -lmax;
  for (int h = 0; h <= hmax; ++h)
    for (int k = k0; k <= kmax; ++k)
      for (int l = l0; l <= lmax; ++l) {
        // A reflection and its opposite have the same length, so one of the pair is enough. On the
        // plane h = 0 this keeps 0 1 0 and 0 -1 1, and skips 0 -1 0, 0 1 -1 and the origin.
        if (h == 0 && !(l > 0 || (l == 0 && k > 0))) continue;
        // A full list ends the generation at once; what it lacks are the later indices in loop
        // order, not the longest vectors.
        if (static_cast<int>(Ref.size()) == Max_Ref) return;
        const float s = qval(h, k, l);
        if (s <= Smax) Ref.push_back({h, k, l, s});
      }
}

// A perfect fit has an inverse of 0; the large constant stands for it, so the division is avoided
// and the value still ranks highest.
float fom_of(float inv) { return inv > 0.0f ? 1.0f / inv : 9999999.0f; }

void block(const Record& r) {
  out(vx::rt::sformat_fitted("(a,6f10.4)", " => The basic cell is:", r.cell[0], r.cell[1], r.cell[2], r.cell[3], r.cell[4],
                      r.cell[5]));
}

void observed_lines(const Supercell_Job& job, const Closest& c) {
  out(" => The observed and calculated values are:");
  out("");
  out("   h   k   l   2theta(obs) 2theta(cal)    Sobs        Scal        Diff");
  for (int i = 1; i <= job.NOBS; ++i) {
    // Bragg's law with s = 1/d, turned into degrees: a wavelength of 2 and s = 0.5 give asin(0.5)
    // = 30 degrees, so 2theta is 60.
    const float tc = 2.0f * std::asin(job.Lambda * c.scal[i] / 2.0f) * 57.29578f;
    out(vx::rt::sformat_fitted("(3i4,2x,f10.4,2x,f10.4,2x,f10.5,2x,f10.5,2x,f10.5)", c.h[i], c.k[i], c.l[i], job.Tth(i), tc,
                        job.Sobs(i), c.scal[i], job.Sobs(i) - c.scal[i]));
  }
}

// Writes the first nlist entries of the given order; nlist must not exceed the size of that order.
// The basic cell is added only when several were tried, since otherwise all the rows would share
// it.
void table(const Supercell_Job& job, const std::vector<Record>& rec, const std::vector<int>& order, int nlist) {
  out(vx::rt::sformat_fitted("(a,i3,a)", " => The best ", nlist, " solutions are:"));
  out("");
  if (job.Ncell > 1)
    out("   N    Cell indices       R_factor   No.of Reflections   F.O.M.      Basic Cell");
  else
    out("   N    Cell indices       R_factor   No.of Reflections   F.O.M.");
  for (int n = 1; n <= nlist; ++n) {
    const Record& r = rec[static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1)])];
    std::string line = vx::rt::sformat_fitted("(i4,a,3i5,a,f8.4,5x,i10,f14.3)", n, " (", r.ia, r.ib, r.ic, " )    ", r.r,
                                       r.nref, fom_of(r.inv_fom));
    if (job.Ncell > 1)
      line += vx::rt::sformat_fitted("(6f10.4)", r.cell[0], r.cell[1], r.cell[2], r.cell[3], r.cell[4], r.cell[5]);
    out(line);
  }
}

}  // namespace

// Draws a basic cell between the limits and then imposes what the crystal system fixes, so only
// the free parameters use random numbers. The equal edges and angles are copied after the draw
// they depend on. With a single cell to try, the cell read from the input stays untouched.
void Supercell_Job::cell_setup() {
  if (Ncell <= 1) return;
  // Linear between the two limits: for 4 and 6, a random value of 0.25 gives 4.5.
  auto draw = [this](int j) { return Cell_Low(j) + uniform() * (Cell_High(j) - Cell_Low(j)); };
  switch (Isys) {
    case 2:
      Cell(1) = draw(1), Cell(2) = draw(2), Cell(3) = draw(3), Cell(5) = draw(5);
      Cell(4) = Cell(6) = 90.0f;
      break;
    case 3:
      Cell(1) = draw(1), Cell(2) = draw(2), Cell(3) = draw(3);
      Cell(4) = Cell(5) = Cell(6) = 90.0f;
      break;
    case 4:
      Cell(1) = draw(1), Cell(3) = draw(3);
      Cell(2) = Cell(1);
      Cell(4) = Cell(5) = Cell(6) = 90.0f;
      break;
    case 5:
      Cell(1) = draw(1), Cell(4) = draw(4);
      Cell(2) = Cell(3) = Cell(1);
      Cell(5) = Cell(6) = Cell(4);
      break;
    case 6:
      Cell(1) = draw(1), Cell(3) = draw(3);
      Cell(2) = Cell(1);
      Cell(4) = Cell(5) = 90.0f;
      Cell(6) = 120.0f;
      break;
    case 7:
      Cell(1) = draw(1);
      Cell(2) = Cell(3) = Cell(1);
      Cell(4) = Cell(5) = Cell(6) = 90.0f;
      break;
    default:
      for (int j = 1; j <= 6; ++j) Cell(j) = draw(j);
      break;
  }
}

// For each basic cell and each multiplier triple it builds the reflection list, drops the
// supercell if an observation has no match, and otherwise records R and the figure of merit. The
// best of each criterion is followed during the search; the complete orderings are made at the
// end. False means that no table was written.
bool Supercell_Job::superlattice() {
  std::vector<Record> rec;
  Closest best_r_close{}, best_f_close{};
  int best_r_rec = 0, best_f_rec = 0;
  float best_r = 9999999.0f, best_inv = 9999999.0f;
  bool full = false;
  std::vector<int> cand[Max_Obs + 1];
  for (int nc = 1; nc <= Ncell && !full; ++nc) {
    cell_setup();
    // A cell drawn within the limits may still close no cell (three wide angles together): it has no reflections.
    if (Ncell > 1 && !Cell_Input::Cell_Fault(Cell).empty()) continue;
    for (int ia = 1; ia <= IaMax && !full; ++ia)
      for (int ib = 1; ib <= IbMax && !full; ++ib)
        for (int ic = 1; ic <= IcMax && !full; ++ic) {
          A = static_cast<float>(ia) * Cell(1);
          B = static_cast<float>(ib) * Cell(2);
          C = static_cast<float>(ic) * Cell(3);
          Al = Cell(4), Be = Cell(5), Ga = Cell(6);
          recip();
          genh(*this, Ind);
          bool dropped = false;
          // An observation without a reflection inside its window Serr rules the supercell out, so
          // the remaining ones are not tested. Past this loop each candidate list has at least one
          // entry, on which the later call of front() relies.
          for (int i = 1; i <= NOBS && !dropped; ++i) {
            cand[i].clear();
            for (std::size_t j = 0; j < Ref.size(); ++j)
              if (std::fabs(Ref[j].s - Sobs(i)) <= Serr(i)) {
                cand[i].push_back(static_cast<int>(j));
                if (static_cast<int>(cand[i].size()) == Max_Cand) break;
              }
            dropped = cand[i].empty();
          }
          if (dropped) continue;
          if (static_cast<int>(rec.size()) == Max_Records) {
            both(" => The table of solutions is full (6000 records): the search stops here");
            // The flag ends all four loops, while the records already stored are still ranked and
            // written.
            full = true;
            break;
          }
          Closest close{};
          float r = 0.0f;
          for (int i = 1; i <= NOBS; ++i) {
            float dmin = 1.0e30f;
            int jmin = cand[i].front();
            for (int j : cand[i]) {
              // The difference is relative to the observed value, so 0.505 against 0.500 counts as
              // 0.01. R is the plain sum of the smallest such differences, not their mean.
              const float d = std::fabs(Sobs(i) - Ref[static_cast<std::size_t>(j)].s) / Sobs(i);
              if (d < dmin) {
                dmin = d;
                jmin = j;
              }
            }
            r += dmin;
            const Reflection& q = Ref[static_cast<std::size_t>(jmin)];
            close.scal[i] = q.s;
            close.h[i] = q.h;
            close.k[i] = q.k;
            close.l[i] = q.l;
          }
          const int nref = static_cast<int>(Ref.size());
          // The last value is the inverse of the figure of merit: R = 0.02 with 50 reflections
          // gives 0.02 x 0.01 x 50 = 0.01, hence 100. The reflection count penalises big cells,
          // whose dense lists match almost anything.
          Record one{ia, ib, ic, nref, r, r * 0.01f * static_cast<float>(nref), {}};
          for (int j = 0; j < 6; ++j) one.cell[j] = Cell(j + 1);
          rec.push_back(one);
          const int n = static_cast<int>(rec.size());
          // The comparison is strict, so the first of several equal solutions stays the best. The
          // number kept is counted from 1, which leaves 0 free to mean that none was found.
          if (r < best_r) {
            best_r = r;
            best_r_rec = n;
            best_r_close = close;
            both(vx::rt::sformat_fitted("(a,i5,a,3i3,a,f12.4)", " => SOLUTION No:", n, " (", ia, ib, ic, " )  R_factor:", r));
          }
          if (one.inv_fom < best_inv) {
            best_inv = one.inv_fom;
            best_f_rec = n;
            best_f_close = close;
            both(vx::rt::sformat_fitted("(a,i5,a,3i3,a,f14.4)", " => SOLUTION No:", n, " (", ia, ib, ic, " )  F.O.M.:",
                                 fom_of(one.inv_fom)));
          }
        }
  }
  // Records whose R and figure of merit never pass the start values (a window so wide that any reflection is a
  // candidate) name no best cell: the search found no solution.
  if (rec.empty() || best_r_rec == 0 || best_f_rec == 0) {
    both(" => There is no SOLUTION!");
    mess(" => No solution ... press <enter> to close");
    return false;
  } else {
    const Record& r = rec[static_cast<std::size_t>(best_r_rec - 1)];
    const std::string l1 = vx::rt::sformat_fitted(
        "(a,f8.4)", " => Best solution for  R_factor (This may be unreliable for big cells) = ", r.r);
    out("");
    out(l1);
    mess("");
    mess(l1);
    block(r);
    const std::string c1 = vx::rt::sformat_fitted("(a,i2,a,i2,a,i2,a,a,f8.1,a)", " => The best cell is: ", r.ia, "a x", r.ib,
                                           "b x", r.ic, "c", "   (F.O.M. = ", fom_of(r.inv_fom), " )");
    both(c1);
    observed_lines(*this, best_r_close);

    const Record& f = rec[static_cast<std::size_t>(best_f_rec - 1)];
    const std::string l2 =
        vx::rt::sformat_fitted("(a,f8.1)", " => Best solution for  F.O.M (Preferred criterion) = ", fom_of(f.inv_fom));
    out("");
    out(l2);
    mess("");
    mess(l2);
    block(f);
    const std::string c2 = vx::rt::sformat_fitted("(a,i2,a,i2,a,i2,a,a,f8.4,a)", " => The best cell is: ", f.ia, "a x", f.ib,
                                           "b x", f.ic, "c", "  (R_factor = ", f.r, " )");
    both(c2);
    observed_lines(*this, best_f_close);
  }
  // The table is no longer than the records allow: with Nsol = 20 and 7 records, 7 rows are
  // written.
  const int nlist = std::min(Nsol, static_cast<int>(rec.size()));
  if (nlist <= 0) {
    mess(" => No solution ... press <enter> to close");
    return false;
  }
  // Stable orderings on indices: equal values keep the order in which the records were found.
  std::vector<int> order(rec.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return rec[static_cast<std::size_t>(x)].r < rec[static_cast<std::size_t>(y)].r; });
  out("");
  out(" => ORDERING by R_factor");
  out("");
  table(*this, rec, order, nlist);
  // The order is reset before the second sort; otherwise equal figures of merit would follow the R
  // ordering instead of the order of discovery.
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    // Ascending inverses put the highest figure of merit first.
    return rec[static_cast<std::size_t>(x)].inv_fom < rec[static_cast<std::size_t>(y)].inv_fom;
  });
  out("");
  out(" => ORDERING by F.O.M.");
  out("");
  table(*this, rec, order, nlist);
  return true;
}

}  // namespace supercell_var
