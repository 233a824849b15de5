// The propagation-vector search of the supercell tool: a grid of k in the Brillouin zone or in given ranges.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Cell_Input.hpp"
#include "Supercell.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace supercell_var {

namespace {

using window_module::mess;

// One kept solution. An unused slot holds k = 0 and R = 30, the value best_r also starts from, so
// a solution with R above 30 never takes an unused slot.
struct Entry {
  float k[3] = {0, 0, 0};
  float r = 30.0f;
};

// Truncates an index limit, 3.9 to 3. Infinite, NaN or huge values become 100000, because
// converting a float outside int's range is undefined.
int trunc_or_cap(float x) { return std::isfinite(x) && std::fabs(x) < 1.0e5f ? static_cast<int>(x) : 100000; }
int nint(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// Lists the parent reflections once, settles the grid, then computes the satellites' d* at each
// grid point and scores them against the observations; the best points are reported at the end. It
// relies on read_input for Sobs, Serr and an Nsol of at least 1, since the report takes the list's
// first entry.
bool Supercell_Job::vecscan() {
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  const float a = Cell(1), b = Cell(2), c = Cell(3);
  const float ca = cosd(Cell(4)), cb = cosd(Cell(5)), cg = cosd(Cell(6));
  const float sa = sind(Cell(4)), sb = sind(Cell(5)), sg = sind(Cell(6));
  // D is 1 for a right-angled cell and must stay positive: its root gives the volume V, and the g
  // terms of the reciprocal metric divide by it.
  const float D = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float V = a * b * c * std::sqrt(D);
  const float g11 = sa * sa / (a * a * D), g22 = sb * sb / (b * b * D), g33 = sg * sg / (c * c * D);
  const float g12 = (ca * cb - cg) / (a * b * D), g13 = (ca * cg - cb) / (a * c * D), g23 = (cb * cg - ca) / (b * c * D);
  const float cas = (cb * cg - ca) / (sb * sg), cbs = (ca * cg - cb) / (sa * sg), cgs = (ca * cb - cg) / (sa * sb);
  // Rounding can push a squared cosine just above 1; fabs keeps the root from becoming NaN.
  const float sas = std::sqrt(std::fabs(1.0f - cas * cas)), sbs = std::sqrt(std::fabs(1.0f - cbs * cbs)),
              sgs = std::sqrt(std::fabs(1.0f - cgs * cgs));
  const float Xa = b * c * sg / V, Xb = a * c * sb / V, Xc = a * b * sa / V;
  // Length of a reciprocal vector with fractional components. For a right-angled cell with a = 10,
  // g11 is 0.01 and dstar(1, 0, 0) gives 0.1.
  auto dstar = [&](float x, float y, float z) {
    return std::sqrt(g11 * x * x + g22 * y * y + g33 * z * z + 2.0f * g12 * x * y + 2.0f * g13 * x * z +
                     2.0f * g23 * y * z);
  };

  // The index limits come from the last observation alone, so the list is expected to end with its
  // largest d*; the reading does not check the order.
  const float s = Sobs(NOBS);
  const int hmax = std::max(trunc_or_cap(s / Xa * sgs), trunc_or_cap(s / Xa * sbs));
  const int kmax = std::max(trunc_or_cap(s / Xb * sas), trunc_or_cap(s / Xb * sgs));
  const int lmax = std::max(trunc_or_cap(s / Xc * sas), trunc_or_cap(s / Xc * sbs));
  out("");
  out(vx::rt::sformat_fitted("(a,3i3)", " => Calculated H,K,L(MAX) =", hmax, kmax, lmax));

  // With a harmonic the d* table holds two blocks of the parents.
  const int cap = Harm != 0 ? Max_Ref / 2 : Max_Ref;
  // Parallel arrays: one position describes one parent. Both h and -h are kept, and 000 too,
  // because only parent minus k is computed later: the length of h + k is found as that of -h - k.
  std::vector<int> ph, pk, pl;
  bool full = false;
  for (int h = -hmax; h <= hmax && !full; ++h)
    for (int k = -kmax; k <= kmax && !full; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        bool keep = true;
        // The remainder of a negative sum is negative or zero in C++, so testing against zero
        // works for all signs: with Latt 2, (1,-1,-1) gives -3 and stays, while (1,0,0) gives -1
        // and goes. Other values of Latt keep every parent.
        switch (Latt) {
          case 2: keep = (-h + k + l) % 3 == 0; break;
          case 3: keep = (h + k) % 2 == 0 && (k + l) % 2 == 0; break;
          case 4: keep = (h + k + l) % 2 == 0; break;
          case 5: keep = (h + k) % 2 == 0; break;
          default: break;
        }
        if (!keep) continue;
        // Tested before the append, so full means that at least one more parent existed; exactly
        // cap parents raise no notice. The break leaves only the l loop, and full ends the two
        // outer ones.
        if (static_cast<int>(ph.size()) == cap) {
          full = true;
          break;
        }
        ph.push_back(h);
        pk.push_back(k);
        pl.push_back(l);
      }
  const int nref = static_cast<int>(ph.size());
  out(vx::rt::sformat_fitted("(a,i5)", " => Total number of generated parent reflections: ", nref));
  if (full)
    both(vx::rt::sformat_fitted("(a,i6,a)", " => The parent reflections were limited to", cap,
                         " : the largest observations may lack satellites"));

  int nx = 0, ny = 0, nz = 0, bx = 0, by = 0, bz = 0;
  if (Krange == 0) {
    // The finest observation error sets the first grid step; the loop then repeats until the user
    // accepts the number of points.
    float tol = 1000.0f;
    for (int i = 1; i <= NOBS; ++i) tol = std::min(tol, Serr(i));
    for (;;) {
      if (!(tol > 0.0f)) {
        mess(" => The tolerance must be a positive number ... press <enter> to close");
        return false;
      }
      // A tolerance far below the reciprocal lengths divides the zone in more steps than a grid's indices hold.
      if (!(std::max({Xa, Xb, Xc}) / tol < static_cast<float>(Max_Divisions))) {
        mess(" => The tolerance " + Cell_Input::Number_Text(tol) + " divides the zone in more than " +
             std::to_string(Max_Divisions) + " steps along an axis ... press <enter> to close");
        return false;
      }
      nx = nint(Xa / tol) + 1;
      ny = nint(Xb / tol) + 1;
      nz = nint(Xc / tol) + 1;
      bx = nx, by = ny, bz = nz;
      // A last index of 0 holds a component at the start of its range, which is 0 here because the
      // ranges are read only when Krange is nonzero.
      if (Kpar == 1) by = bz = 0;
      if (Kpar == 2) bx = bz = 0;
      if (Kpar == 3) bx = by = 0;
      if (Kx0 == 1) bx = 0;
      if (Ky0 == 1) by = 0;
      if (Kz0 == 1) bz = 0;
      // Only the last index is halved; nx remains the divisor, so the spacing is unchanged. With
      // nx = 101, bx becomes 51 and the walk ends at 51/101 = 0.505.
      if (Latt == 1) {
        if (bx != 0) bx = bx / 2 + 1;
        if (by != 0) by = by / 2 + 1;
        if (bz != 0) bz = bz / 2 + 1;
      }
      // Counted in long long: three axes near 100000 steps give about 1e15 points, far beyond an
      // int.
      const long long np = (bx + 1LL) * (by + 1LL) * (bz + 1LL);
      mess(vx::rt::sformat_fitted("(a,i10,a,f6.4)", " => The number of points is ", np, " for tolerance ", tol));
      vx::rt::write_partial(6, " => Do you want to chage the tolerance? (y/n): ");
      const std::string answer = vx::rt::adjustl(window_module::wait_line());
      // The end of the input reads as an empty answer, so it accepts the grid instead of asking
      // forever.
      if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) break;
      vx::rt::write_partial(6, " => New tolerance in (1/Angstroms): ");
      float t = 0.0f;
      // A rejected entry leaves tol as it was; the same grid is counted and offered again.
      if (!vx::rt::read_list_from(window_module::wait_line(), t).ok() || !(t > 0.0f) || !std::isfinite(t)) {
        mess(" => The tolerance must be a positive number");
        continue;
      }
      // The grid step follows the new value; the match windows keep the Serr values computed by
      // the reading.
      Tol = t;
      tol = t;
    }
    out("");
    out(vx::rt::sformat_fitted("(a,i8,a)", " => Brillouin Zone divided in ", nx, " steps along a*"));
    out(vx::rt::sformat_fitted("(a,i8,a)", " => Brillouin Zone divided in ", ny, " steps along b*"));
    out(vx::rt::sformat_fitted("(a,i8,a)", " => Brillouin Zone divided in ", nz, " steps along c*"));
    out("");
  } else {
    // A range narrower than 1e-6, or a reversed one, is walked as the single value at its start,
    // whatever its divisions.
    nx = Ndiv(1), ny = Ndiv(2), nz = Ndiv(3);
    // The reading checked the divisions of every range that is not a single value.
    bx = Kxmax - Kxmin >= 1.0e-6f ? nx : 0;
    by = Kymax - Kymin >= 1.0e-6f ? ny : 0;
    bz = Kzmax - Kzmin >= 1.0e-6f ? nz : 0;
  }
  const double total = (bx + 1.0) * (by + 1.0) * (bz + 1.0);
  const std::string tl =
      vx::rt::sformat_fitted("(a,i8)", " =>  Total number of points in the grid :", static_cast<long long>(total));
  mess(tl);
  out("");
  out(tl);
  out(vx::rt::sformat_fitted("(5x,a,i5,a,i5,a,2f8.4,a)", "I from", 0, " to", bx, "  for (Kxmin, Kxmax) = (", Kxmin, Kxmax, ")"));
  out(vx::rt::sformat_fitted("(5x,a,i5,a,i5,a,2f8.4,a)", "J from", 0, " to", by, "  for (Kymin, Kymax) = (", Kymin, Kymax, ")"));
  out(vx::rt::sformat_fitted("(5x,a,i5,a,i5,a,2f8.4,a)", "K from", 0, " to", bz, "  for (Kzmin, Kzmax) = (", Kzmin, Kzmax, ")"));
  out("");

  // Slot 0 is unused. Slots 1 to nref hold parent minus k and, with a harmonic, the next nref
  // slots hold the same parents minus Harm times k.
  std::vector<float> calc(static_cast<std::size_t>(Max_Ref) + 1, 0.0f), best_calc;
  std::vector<int> cand[Max_Obs + 1], best_cand[Max_Obs + 1];
  std::vector<Entry> list(static_cast<std::size_t>(Nsol));
  float best_r = 30.0f;
  long long visited = 0;
  int evaluated = 0, solutions = 0;
  const float hm = static_cast<float>(Harm);
  const int ncalc = Harm != 0 ? 2 * nref : nref;
  // Zero divisions give the start of the range and avoid dividing by zero. From 0 to 0.5 in 10
  // divisions, index 3 gives 0.15.
  auto step = [](float lo, float hi, int i, int n) {
    return n == 0 ? lo : lo + static_cast<float>(i) * (hi - lo) / static_cast<float>(n);
  };
  for (int ix = 0; ix <= bx; ++ix)
    for (int iy = 0; iy <= by; ++iy)
      for (int iz = 0; iz <= bz; ++iz) {
        // Counted before the equality conditions skip a point, because total includes the skipped
        // points and the percentage is taken against it.
        ++visited;
        if ((Kxy == 1 && ix != iy) || (Kyz == 1 && iy != iz) || (Kxz == 1 && ix != iz)) continue;
        const float kv[3] = {step(Kxmin, Kxmax, ix, nx), step(Kymin, Kymax, iy, ny), step(Kzmin, Kzmax, iz, nz)};
        for (int p = 0; p < nref; ++p) {
          const std::size_t q = static_cast<std::size_t>(p);
          calc[q + 1] = dstar(static_cast<float>(ph[q]) - kv[0], static_cast<float>(pk[q]) - kv[1],
                              static_cast<float>(pl[q]) - kv[2]);
          if (Harm != 0)
            calc[q + 1 + static_cast<std::size_t>(nref)] =
                dstar(static_cast<float>(ph[q]) - hm * kv[0], static_cast<float>(pk[q]) - hm * kv[1],
                      static_cast<float>(pl[q]) - hm * kv[2]);
        }
        // The first observation without a match rejects the whole point. Later cand lists then
        // still hold an earlier point's matches, so nothing may read them before the continue
        // below.
        bool dropped = false;
        for (int i = 1; i <= NOBS && !dropped; ++i) {
          cand[i].clear();
          for (int j = 1; j <= ncalc; ++j)
            if (std::fabs(calc[static_cast<std::size_t>(j)] - Sobs(i)) <= Serr(i)) {
              cand[i].push_back(j);
              // Only the first 24 matches in table order are kept, and the deviation below is the
              // smallest among these.
              if (static_cast<int>(cand[i].size()) == Max_Cand) break;
            }
          dropped = cand[i].empty();
        }
        if (dropped) continue;
        float r = 0.0f;
        for (int i = 1; i <= NOBS; ++i) {
          float m = 1.0e30f;
          // Relative deviation of the nearest kept match: Sobs = 0.2 with 0.201 and 0.1995 gives
          // 0.0025, adding 0.25 to R in percent. Every match lies within Serr, so apart from
          // rounding R cannot exceed Rexp.
          for (int j : cand[i]) m = std::min(m, std::fabs(Sobs(i) - calc[static_cast<std::size_t>(j)]) / Sobs(i));
          r += m;
        }
        r *= 100.0f;
        ++evaluated;
        const float pc = static_cast<float>(static_cast<double>(visited) * 100.0 / total);
        mess(vx::rt::sformat_fitted("(f7.2,a,i5,a,3f7.4,a,f8.4,a,f8.4)", pc, "%  S:", evaluated, " k =(", kv[0], kv[1], kv[2],
                             ")  R-F: ", r, "   R-best:", best_r));
        // Rejected points have already advanced evaluated, so the solution numbers in the result
        // file can have gaps.
        if (r > Rmax) continue;
        out(vx::rt::sformat_fitted("(a,i5,a,3f7.4,a,f8.4)", "  Solution: ", evaluated, "   k =(", kv[0], kv[1], kv[2],
                            ")    R-Factor: ", r));
        ++solutions;
        Entry e;
        std::copy(kv, kv + 3, e.k);
        e.r = r;
        int at = -1;
        // A tie with the best goes to the head. The matches and the d* table are saved together,
        // since the matches are positions in that table and the next point overwrites both.
        if (r <= best_r) {
          best_r = r;
          at = 0;
          for (int i = 1; i <= NOBS; ++i) best_cand[i] = cand[i];
          best_calc.assign(calc.begin(), calc.begin() + ncalc + 1);
        } else {
          // Finds the first kept entry with a larger R: 1.5 against 1.0, 2.0, 30 gives position 1,
          // and the list becomes 1.0, 1.5, 2.0.
          for (int n = 1; n < Nsol; ++n)
            if (list[static_cast<std::size_t>(n)].r > r) {
              at = n;
              break;
            }
        }
        if (at < 0) continue;
        // Shifts from the end downwards so that no entry is overwritten before it is copied; the
        // last one drops out.
        for (int n = Nsol - 1; n > at; --n) list[static_cast<std::size_t>(n)] = list[static_cast<std::size_t>(n - 1)];
        list[static_cast<std::size_t>(at)] = e;
      }

  if (solutions == 0) {
    both(vx::rt::sformat_fitted("(a,f8.5)", " => No solution found within the given tolerance: Error <", Tol));
    // Finding nothing is a normal end, hence true; false is kept for the exits that have already
    // shown a closing message.
    return true;
  }
  const std::string lb =
      vx::rt::sformat_fitted("(a,i2,a,i2,a)", " => List of the best ", Nsol, " solutions for ", NOBS, " satellites");
  mess("");
  mess(lb);
  out("");
  out(lb);
  mess("     Kx        Ky        Kz       R-factor ");
  out("");
  out("     Kx        Ky        Kz       R-factor ");
  // All Nsol entries are printed, so slots never filled appear as zeros with R = 30.
  for (const Entry& e : list) both(vx::rt::sformat_fitted("(3f10.4,f12.4)", e.k[0], e.k[1], e.k[2], e.r));
  const Entry& first = list.front();
  out("");
  out(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  out("");
  out(vx::rt::sformat_fitted("(5x,a,f6.4,5x,a,f6.4,5x,a,f6.4)", "       Kx=", first.k[0], "Ky=", first.k[1], "Kz=", first.k[2]));
  out("");
  out("     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
  out("     ------------------------------------------------------------------------- ");
  for (int i = 1; i <= NOBS; ++i) {
    if (best_cand[i].empty()) continue;
    int j = best_cand[i].back();
    const float dc = best_calc[static_cast<std::size_t>(j)];
    int n = 1;
    // Positions above nref belong to the harmonic block: with nref = 1000, position 1005 is the
    // harmonic of parent 5, stored at index 4.
    if (j > nref) {
      n = Harm;
      j -= nref;
    }
    const std::size_t q = static_cast<std::size_t>(j - 1);
    // Inverts d* = 2 sin(theta)/Lambda and converts to degrees: 0.5 at a wavelength of 1.54 gives
    // about 45.29. It is defined only while Lambda * dc / 2 does not exceed 1.
    const float tc = 2.0f * std::asin(Lambda * dc / 2.0f) * 57.29578f;
    out(vx::rt::sformat_fitted("(3x,3i3,i4,5(4x,f8.4))", ph[q], pk[q], pl[q], n, dc, Sobs(i), tc, Tth(i), Tth(i) - tc));
  }
  out("");
  out(vx::rt::sformat_fitted("(a,f8.4,a)", " =>  Best R-factor:", best_r, " %  for propagation vector: "));
  out(vx::rt::sformat_fitted("(a,3f8.4,a)", "                                   k  = (", first.k[0], first.k[1], first.k[2], ") "));
  // The harmonic vector is printed without reduction to the zone: a component of 0.4 at order 3
  // shows as 1.2.
  if (Harm != 0)
    out(vx::rt::sformat_fitted("(a,i2,a,3f8.4,a)", "     and its harmonic of order ", Harm, ", kn = (", hm * first.k[0],
                        hm * first.k[1], hm * first.k[2], ") "));
  return true;
}

}  // namespace supercell_var
