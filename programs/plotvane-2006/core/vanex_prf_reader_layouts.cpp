// The profile-file reader's classic, single-crystal, pair-distribution and peak-fitting layouts.
#include "core/vanex_prf_reader_layouts.hpp"

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_prf_codes.hpp"
#include "rt/io.hpp"

namespace vanex_prf_reader::detail {

using ORVL_Diffraction_Patterns::Max_Pattern_Points;

// Gives an empty text for a number outside the table, so an odd index in a file shortens the label
// and does not read past the array.
std::string Contribution_Name(int v) {
  static const char* const names[3] = {"  Nuc.   ", "   Mag.  ", "Nuc.+Mag."};
  if (v < 0 || v > 2) return "";
  return vx::rt::trim(names[v]);
}

// The vector and phase numbers come from the file and may point at a vector that was not given;
// these count as 0. Only i is not checked: it must be 1 to 3.
float Vector_Component(const Profile_Info& info, int i, int v, int p) {
  const auto& pv = info.prop_vectors;
  if (!pv.allocated() || v < 1 || v > pv.extent(2) || p < 1 || p > pv.extent(3)) return 0.0f;
  return pv(i, v, p);
}

// Builds one of three endings after the indices and phase: the vector's components if v is set and
// the file has vectors, a contribution name if v is set and it has none, otherwise the wavelength
// index alone.
std::string Reflection_Label(const Profile_Info& info, int h, int k, int l, int p, int v, int w, long long nvk_sum,
                             std::string_view lambda_after_vector) {
  std::string label = Label_Head(h, k, l, p);
  // The sum is over all phases, so a phase without vectors in a file that has some still gets the
  // vector form, with zeros from Vector_Component.
  if (v != 0 && nvk_sum != 0) {
    // The text passed as lambda_after_vector must bring the closing bracket, since the format
    // opens one and leaves it open.
    label += vx::rt::sformat("(a,3f7.4,a,i2)", ", nvk[", Vector_Component(info, 1, v, p),
                             Vector_Component(info, 2, v, p), Vector_Component(info, 3, v, p), lambda_after_vector, w);
  } else if (v != 0) {
    label.append(" -> ").append(Contribution_Name(v));
  } else {
    label += vx::rt::sformat("(a,i2)", "  Lambda: ", w);
  }
  return label;
}

// Both limits belong to the region. x must be corrected for the shift just as the limits were.
bool In_Excluded_Region(const Profile_Info& info, float x) {
  for (int j = 1; j <= info.n_excl; ++j)
    if (x >= info.excl_min(j) && x <= info.excl_max(j)) return true;
  return false;
}

// Starts from 0, so a pattern that is negative throughout or wholly excluded gives 0. The
// positions and the regions must both be final before the call.
float Ymax_Outside_Excluded(const Diffraction_Pattern& pat, const Profile_Info& info, bool with_ycalc) {
  float ymax = 0.0f;
  for (int i = 1; i <= pat.npts; ++i) {
    if (In_Excluded_Region(info, pat.x(i))) continue;
    ymax = std::max(ymax, pat.y(i));
    if (with_ycalc) ymax = std::max(ymax, pat.ycalc(i));
  }
  return ymax;
}

bool Too_Many(long long n) { return n > Max_Pattern_Points; }

// Reports the first limit that is broken, points before phases. Zero phases pass, and so does a
// negative number, which the callers refuse themselves.
bool Points_And_Phases_Fit(long long npts, int nph, std::string_view npts_message, std::string& msg) {
  if (npts < 1) {
    msg = npts_message;
    return false;
  }
  if (Too_Many(npts)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  if (nph > Max_Prf_Phases) {
    msg = "ERROR: more than 16 phases in the file";
    return false;
  }
  return true;
}

namespace {

// Values laid out per_line to a line in fields of w columns (a field then skip blank columns): line of value i.
template <typename Read>
bool Read_Block(Line_Source& src, int n, int per_line, int w, int skip, Read read) {
  const std::string_view* line = nullptr;
  for (int i = 1; i <= n; ++i) {
    // With eight values to a line, seven columns and one skipped, value 10 has j = 1 and starts in
    // column 9 of the second line.
    const int j = (i - 1) % per_line;
    // A new line is taken only when a value needs it, so n = 0 consumes nothing and the next block
    // starts where this one would have.
    if (j == 0 && (line = src.take()) == nullptr) return false;
    if (!read(*line, j * (w + skip) + 1, i)) return false;
  }
  return true;
}

// With n = 0 the result is the largest float, so callers use it only when there is a value or
// accept that mark.
float Smallest(const vx::rt::Vec<float>& v, int n) {
  float m = std::numeric_limits<float>::max();
  for (int i = 1; i <= n; ++i) m = std::min(m, v(i));
  return m;
}

float Largest(const vx::rt::Vec<float>& v, int n) {
  float m = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n; ++i) m = std::max(m, v(i));
  return m;
}

bool Lines_For(const Line_Source& src, long long n, int per_line) {
  // Rounds up to whole lines: 17 values at 8 to a line give 24 / 8 = 3. Testing this first refuses
  // a count the file cannot hold before the block is read.
  return (n + per_line - 1) / per_line <= static_cast<long long>(src.remaining());
}

}  // namespace

// Reads a sequence of blocks without marks between them: each is found only by the exact number of
// lines the ones before it took. The positions are not in the file but are computed at the end
// from start and step, and labels wait until the vector indices have been read.
bool Read_Classic_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg) {
  float thmax = 0.0f, thmin = 0.0f, step = 0.0f;
  int version = 0;
  const std::string_view* line = src.take();
  if (line == nullptr || !Fixed_Real(*line, 1, 8, 3, thmax) || !Fixed_Real(*line, 9, 8, 3, thmin) ||
      !Fixed_Real(*line, 17, 8, 5, step) || !Fixed_Int(*line, 25, 8, version)) {
    msg = "ERROR: thmax,thmin,ste,ivers";
    return false;
  }
  // The range comes from the head of the file, not from the points, and is not changed by the
  // shift applied later.
  pat.xmin = thmin;
  pat.xmax = thmax;
  int nph = 0, npts = 0;
  float l1 = 0.0f, l2 = 0.0f, zero = 0.0f, c = 0.0f, s = 0.0f;
  line = src.take();
  if (line == nullptr || !Fixed_Int(*line, 1, 3, nph) || !Fixed_Int(*line, 4, 7, npts) ||
      !Fixed_Real(*line, 11, 10, 5, l1) || !Fixed_Real(*line, 21, 10, 5, l2) || !Fixed_Real(*line, 31, 10, 5, zero) ||
      !Fixed_Real(*line, 41, 10, 5, c) || !Fixed_Real(*line, 51, 10, 5, s) || nph < 0) {
    msg = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
    return false;
  }
  pat.x_conversion(1) = l1;
  pat.x_conversion(2) = l2;
  if (!Points_And_Phases_Fit(npts, nph, "ERROR: npts <= 0", msg)) return false;
  Allocate_Points(pat, npts, false, true);

  std::vector<int> ic(Max_Prf_Phases + 1, 0), nvk(Max_Prf_Phases + 1, 0);
  int extra = 0;
  if (nph <= 8) {
    line = src.take();
    bool ok = line != nullptr;
    for (int j = 1; ok && j <= 2 * nph; ++j) {
      int& slot = j <= nph ? ic[static_cast<std::size_t>(j)] : nvk[static_cast<std::size_t>(j - nph)];
      // The values run on from the reflection counts to the vector counts, and the width depends
      // on the place in the line: five columns for the first eight, three from column 41 on. With
      // six phases, j = 9 is the vector count of phase 3, in column 41.
      ok = j <= 8 ? Fixed_Int(*line, (j - 1) * 5 + 1, 5, slot) : Fixed_Int(*line, 41 + (j - 9) * 3, 3, slot);
    }
    if (!ok) {
      msg = "ERROR: reading nphases <= 8";
      return false;
    }
  } else {
    line = src.take();
    bool ok = line != nullptr;
    // With more than eight phases this line is full: eight reflection counts of five columns and
    // eight vector counts of three, whatever the number of phases.
    for (int p = 1; ok && p <= 8; ++p)
      ok = Fixed_Int(*line, (p - 1) * 5 + 1, 5, ic[static_cast<std::size_t>(p)]) &&
           Fixed_Int(*line, 41 + (p - 1) * 3, 3, nvk[static_cast<std::size_t>(p)]);
    if (!ok) {
      msg = "ERROR: reading nphases > 8 (Part 1)";
      return false;
    }
    line = src.take();
    ok = line != nullptr;
    const int m = nph - 8;
    for (int j = 1; ok && j <= m; ++j)
      ok = Fixed_Int(*line, (j - 1) * 5 + 1, 5, ic[static_cast<std::size_t>(8 + j)]) &&
           Fixed_Int(*line, (m + j - 1) * 5 + 1, 5, nvk[static_cast<std::size_t>(8 + j)]);
    ok = ok && Fixed_Int(*line, 2 * m * 5 + 1, 5, extra);
    if (!ok) {
      msg = "ERROR: reading nphases > 8 (Part 2)";
      return false;
    }
  }
  long long refl = 0, nvk_sum = 0;
  int nvk_max = 0;
  for (int p = 1; p <= nph; ++p) {
    const int a = ic[static_cast<std::size_t>(p)], b = nvk[static_cast<std::size_t>(p)];
    // A negative count could be hidden in the sums by a positive one, so each is checked by
    // itself.
    if (a < 0 || b < 0) {
      msg = nph <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 2)";
      return false;
    }
    refl += a;
    nvk_sum += b;
    nvk_max = std::max(nvk_max, b);
  }
  if (Too_Many(refl)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  info.n_phases = nph;
  info.n_refl = static_cast<int>(refl);
  info.phase_nvk.allocate(nph);
  for (int p = 1; p <= nph; ++p) info.phase_nvk(p) = nvk[static_cast<std::size_t>(p)];

  // Returns a reader bound by reference to one array, so that the observed and calculated blocks
  // share their format: seven columns and no implied decimals.
  auto real7 = [](vx::rt::Vec<float>& v) {
    return [&v](std::string_view l, int col, int i) { return Fixed_Real(l, col, 7, 0, v(i)); };
  };
  if (!Lines_For(src, npts, 8) || !Read_Block(src, npts, 8, 7, 1, real7(pat.y))) {
    msg = "ERROR: reading Yobs values";
    return false;
  }
  if (!Lines_For(src, npts, 8) || !Read_Block(src, npts, 8, 7, 1, real7(pat.ycalc))) {
    msg = "ERROR: reading Ycalc values";
    return false;
  }
  const int nrefl = info.n_refl;
  // Tested before the reflection arrays are allocated, so their size is limited by what the file
  // can hold.
  if (!Lines_For(src, nrefl, 8)) {
    msg = "ERROR: loading reflection codes";
    return false;
  }
  // The vector counts give the vectors' lines; a count beyond the file cannot be read.
  if (nvk_sum > static_cast<long long>(src.remaining())) {
    msg = "ERROR: reading propagation vectors";
    return false;
  }
  info.prop_vectors.allocate(3, nvk_max, nph);
  if (nrefl >= 1) Allocate_Reflections(info, nrefl);
  if (!Read_Block(src, nrefl, 8, 10, 0,
                  [&](std::string_view l, int col, int i) { return Fixed_Int(l, col, 10, info.refl_code(i)); })) {
    msg = "ERROR: loading reflection codes";
    return false;
  }
  std::vector<int> hh(static_cast<std::size_t>(nrefl) + 1), kk(hh.size()), ll(hh.size()), ww(hh.size());
  for (int i = 1; i <= nrefl; ++i) {
    const std::size_t u = static_cast<std::size_t>(i);
    // The code 159481984 gives phase 1, wavelength 1 and indices 1 0 0: the quotient by 2^27 is 1,
    // and the byte for h is 129, less 128. The phase goes straight into info; the rest is kept
    // aside for the labels.
    Decode_Reflection_Code(info.refl_code(i), info.refl_phase(i), ww[u], hh[u], kk[u], ll[u]);
  }
  // The positions are laid out ten to a line, not eight as the codes are, with three implied
  // decimals: 25123 reads as 25.123.
  if (!Read_Block(src, nrefl, 10, 8, 0,
                  [&](std::string_view l, int col, int i) { return Fixed_Real(l, col, 8, 3, info.refl_pos(i)); })) {
    msg = "ERROR: loading angular positions of reflections";
    return false;
  }
  int n_excl = 0;
  line = src.take();
  // A blank field reads as 0 and means no regions, but the line itself has to be there.
  if (line == nullptr || !Fixed_Int(*line, 1, 8, n_excl) || n_excl < 0) {
    msg = "ERROR: reading number of excluded regions";
    return false;
  }
  if (n_excl > vanex_profile_store::Max_Excluded_Regions) {
    msg = "ERROR: more than 100 excluded regions";
    return false;
  }
  info.n_excl = n_excl;
  for (int i = 1; i <= n_excl; ++i) {
    line = src.take();
    if (line == nullptr || !Fixed_Real(*line, 1, 8, 2, info.excl_min(i)) ||
        !Fixed_Real(*line, 9, 8, 2, info.excl_max(i))) {
      msg = "ERROR: reading excluded regions";
      return false;
    }
    // The limits are moved by the same shift as the points computed below, so that the two can be
    // compared.
    info.excl_min(i) -= Systematic_Shift(info.excl_min(i), zero, c, s);
    info.excl_max(i) -= Systematic_Shift(info.excl_max(i), zero, c, s);
  }
  // Both blocks, the vectors and the index of each reflection's vector, are expected only if some
  // phase has vectors; reading them otherwise would run into unrelated lines.
  if (nvk_sum != 0) {
    for (int p = 1; p <= nph; ++p)
      for (int k = 1; k <= info.phase_nvk(p); ++k) {
        line = src.take();
        if (line == nullptr || !Fixed_Real(*line, 1, 10, 5, info.prop_vectors(1, k, p)) ||
            !Fixed_Real(*line, 11, 10, 5, info.prop_vectors(2, k, p)) ||
            !Fixed_Real(*line, 21, 10, 5, info.prop_vectors(3, k, p))) {
          msg = "ERROR: reading propagation vectors";
          return false;
        }
      }
    // The indices are packed 24 to a line in three columns each, one for every reflection.
    if (!Read_Block(src, nrefl, 24, 3, 0,
                    [&](std::string_view l, int col, int i) { return Fixed_Int(l, col, 3, info.refl_vk_index(i)); })) {
      msg = "ERROR: reading indices of propagation vectors";
      return false;
    }
  }
  for (int i = 1; i <= nrefl; ++i) {
    const std::size_t u = static_cast<std::size_t>(i);
    info.refl_label(i) = Reflection_Label(info, hh[u], kk[u], ll[u], info.refl_phase(i), info.refl_vk_index(i), ww[u],
                                          nvk_sum, "]    Lambda: ");
  }
  for (int i = 1; i <= npts; ++i) {
    // Each position is computed from its number and not by adding the step again and again, so
    // rounding errors do not build up. With a start of 10 and a step of 0.02, point 51 is at 11.
    const float x = thmin + static_cast<float>(i - 1) * step;
    pat.x(i) = x - Systematic_Shift(x, zero, c, s);
  }
  // Comes after the loop above, because the regions are tested against the corrected positions.
  pat.ymax = Ymax_Outside_Excluded(pat, info, true);
  // The minimum looks at the observed values alone and includes excluded points, while the maximum
  // uses both curves outside the regions.
  pat.ymin = Smallest(pat.y, npts);
  // The layout has no field for the kind of data; a first position above 180 cannot be a
  // scattering angle in degrees and is taken as time of flight.
  pat.scat_var = pat.x(1) > 180.0f ? "TOF" : "2Theta";
  return true;
}

bool Read_Single_Crystal_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg) {
  // The file gives no count, so every remaining line stands for one reflection. A blank line is
  // counted too but yields no values, and the last reads then run out of lines and fail.
  const long long count = static_cast<long long>(src.remaining());
  if (Too_Many(count)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  const int n = static_cast<int>(count);
  Allocate_Points(pat, n, true, false);
  info.n_refl = n;
  info.n_phases = 1;
  Allocate_Reflections(info, n);
  info.refl_phase.fill(1);
  std::vector<std::string> tok;
  for (int i = 1; i <= n; ++i) {
    float skipped = 0.0f;
    int h = 0, k = 0, l = 0;
    // Each reflection starts on a new line with eight values: position, observed, calculated,
    // sigma, one value that is not kept, and the three indices. Anything after them on the line is
    // dropped.
    const bool ok = Free_Tokens(src, 8, tok) && Token_Real(tok[0], pat.x(i)) && Token_Real(tok[1], pat.y(i)) &&
                    Token_Real(tok[2], pat.ycalc(i)) && Token_Real(tok[3], pat.sigma(i)) &&
                    Token_Real(tok[4], skipped) && Token_Int(tok[5], h) && Token_Int(tok[6], k) && Token_Int(tok[7], l);
    if (!ok) {
      msg = vx::rt::sformat("(a,i6,a)", "ERROR: Reading line #", i, " in single-crystal file");
      return false;
    }
    // Points and reflections are the same items here, so the position serves both.
    info.refl_pos(i) = pat.x(i);
    info.refl_label(i) = Label_Head(h, k, l, 1);
    info.refl_code(i) = Reflection_Code(1, 1, h, k, l);
  }
  // With no reflections the ranges keep their cleared values; searching an empty array would store
  // the extreme floats that Smallest and Largest start from.
  if (n >= 1) {
    pat.xmin = Smallest(pat.x, n);
    pat.xmax = Largest(pat.x, n);
    pat.ymax = std::max(Largest(pat.y, n), Largest(pat.ycalc, n));
    pat.ymin = Smallest(pat.y, n);
  }
  pat.scat_var = "mono";
  info.kind = "MONO";
  return true;
}

namespace {

// One distance file: its phases' reflection counts, their names and d values with multiplicities.
struct Distance_File {
  // Set only when all the counts were read and agree with the file's length. A file without it may
  // hold some counts, which must not be used.
  bool usable = false;
  std::vector<int> counts;
  // Stays open at the line after the counts, where the second pass of
  // Read_Pair_Distribution_Layout goes on reading.
  Line_Source src;
};

// Reads only the head of a distance file, so that the total number of distances is known before
// anything is allocated. The number of phases follows the colon on the second line, and after one
// skipped line comes a count per phase.
bool Distance_Counts(const std::string& name, Distance_File& f) {
  if (vx::rt::len_trim(name) == 0 || !Load_Lines(vx::rt::trim(name), f.src)) return false;
  std::string line;
  int m = 0;
  if (!f.src.skip() || !f.src.get(line)) return false;
  const int colon = vx::rt::index(line, ":");
  // The colon's position counts from 1, so used as an offset it points just past the colon. The
  // bound by the remaining lines limits the loop below, which takes one line per phase.
  if (colon == 0 || !Free_Int_From(std::string_view(line).substr(static_cast<std::size_t>(colon)), m) || m < 0 ||
      static_cast<std::size_t>(m) > f.src.remaining())
    return false;
  if (!f.src.skip()) return false;
  long long total = 0;
  for (int i = 1; i <= m; ++i) {
    int count = 0;
    if (!f.src.get(line) || !Fixed_Int(line, 1, 8, count) || count < 0) return false;
    f.counts.push_back(count);
    total += count;
  }
  // Each distance has a line of its own: counts beyond the file's lines are not the file's.
  if (total > static_cast<long long>(f.src.remaining())) return false;
  f.usable = true;
  return true;
}

}  // namespace

// Reads the names of the distance files, then the points, then the distances from those other
// files. Points that cannot be read end the list without an error, and a distance file that cannot
// be used is left out; only a file without a single point fails at the end.
bool Read_Pair_Distribution_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg) {
  std::vector<std::string> names;
  std::string line;
  for (;;) {
    if (!src.get(line)) {
      msg = "ERROR: 'Pairs' line not found";
      return false;
    }
    if (vx::rt::index(line, "Pairs") > 0) break;
    // The test comes before the name is stored, so sixteen names are accepted and a seventeenth is
    // refused.
    if (names.size() == static_cast<std::size_t>(Max_Prf_Phases)) {
      msg = "ERROR: more than 16 distance files";
      return false;
    }
    // Searched from the end of the line, unlike the number of points below. Without a colon the
    // position is 0 and the whole line is taken as the name.
    const int colon = vx::rt::index(line, ":", true);
    names.push_back(Cut(vx::rt::adjustl(std::string_view(line).substr(static_cast<std::size_t>(colon))), 200));
  }
  const int colon = vx::rt::index(line, ":");
  if (colon == 0) {
    msg = "ERROR: 'Pairs' line without ':'";
    return false;
  }
  int announced = 0;
  if (!Free_Int_From(std::string_view(line).substr(static_cast<std::size_t>(colon)), announced)) {
    msg = "ERROR: number of points unreadable in the 'Pairs' line";
    return false;
  }
  if (Too_Many(announced)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  // A negative number of points is treated as none, which ends in the error for no data after the
  // distances are read.
  const int size = std::max(announced, 0);
  // The points are read line by line; more lines than the file has cannot be read.
  const int readable = static_cast<int>(std::min<long long>(size, static_cast<long long>(src.remaining())));
  if (size >= 1) Allocate_Points(pat, size, true, false);
  // Set back from the announced number, so that npts does not claim points before they are read;
  // the number actually read is stored after the loop.
  pat.npts = 0;
  src.skip();
  src.skip();
  std::vector<std::string> tok;
  int read = 0;
  for (int i = 1; i <= std::min(size, readable); ++i) {
    // Remembers where the point starts. If it cannot be read, the source goes back there and the
    // half-filled point is cleared, so no mixture of old and new values stays behind.
    const std::size_t mark = src.next;
    if (!Free_Tokens(src, 4, tok) || !Token_Real(tok[0], pat.x(i)) || !Token_Real(tok[1], pat.y(i)) ||
        !Token_Real(tok[2], pat.sigma(i)) || !Token_Real(tok[3], pat.ycalc(i))) {
      src.next = mark;
      pat.x(i) = pat.y(i) = pat.sigma(i) = pat.ycalc(i) = 0.0f;
      break;
    }
    read = i;
  }
  pat.npts = read;
  for (int i = 1; i <= size; ++i) {
    // Observed, calculated and sigma are scaled by the same factor so that they stay comparable:
    // 0.012 becomes 12.
    pat.y(i) *= 1000.0f;
    pat.ycalc(i) *= 1000.0f;
    pat.sigma(i) *= 1000.0f;
  }

  // Created at its full size because a Line_Source cannot be copied; a vector that had to grow
  // could not hold these elements.
  std::vector<Distance_File> files(names.size());
  long long refl = 0;
  for (std::size_t j = 0; j < names.size(); ++j)
    if (Distance_Counts(names[j], files[j]))
      for (int c : files[j].counts) refl += c;
  if (Too_Many(refl)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  info.n_refl = static_cast<int>(refl);
  if (refl >= 1) {
    Allocate_Reflections(info, info.n_refl);
    info.refl_phase.fill(1);
  }
  int n = 0;
  for (std::size_t j = 0; j < files.size(); ++j) {
    Distance_File& f = files[j];
    if (!f.usable) continue;
    for (std::size_t i = 0; i < f.counts.size(); ++i) {
      // Three lines precede each phase's distances: one skipped, one with the name, one skipped.
      f.src.skip();
      std::string name_line;
      f.src.get(name_line);
      std::string phase_name = vx::rt::adjustl(Cut(name_line, 60));
      // The name ends at its first blank; without one, the whole text is used.
      phase_name = phase_name.substr(0, phase_name.find(' '));
      f.src.skip();
      float d = 0.0f, unused = 0.0f;
      int mult = 0, number = 0;
      for (int r = 1; r <= f.counts[i]; ++r) {
        std::string data;
        // A line that is missing or unreadable repeats the last good distance and multiplicity, or
        // zeros at the start of a phase. Every counted reflection is thus filled in and n ends
        // equal to info.n_refl.
        if (f.src.get(data)) {
          std::vector<std::string_view> parts;
          Split_Tokens(data, parts);
          float d_new = 0.0f;
          int mult_new = 0;
          if (parts.size() >= 4 && Token_Int(parts[0], number) && Token_Real(parts[1], d_new) &&
              Token_Real(parts[2], unused) && Token_Int(parts[3], mult_new)) {
            d = d_new;
            mult = mult_new;
          }
        }
        ++n;
        info.refl_pos(n) = d;
        // The phase is the number of the distance file, counting those left out, and the code is
        // the number of the phase inside that file. It is not a packed code here and must not go
        // through Decode_Reflection_Code.
        info.refl_phase(n) = static_cast<int>(j) + 1;
        info.refl_code(n) = static_cast<int>(i) + 1;
        info.refl_label(n) = std::string(" d=")
                                 .append(vx::rt::sformat("(f8.4)", d))
                                 .append(" ")
                                 .append(phase_name)
                                 .append(" mult=")
                                 .append(vx::rt::sformat("(i4)", mult));
      }
    }
  }
  // Counts the files named, usable or not, to agree with the phase numbers given above.
  info.n_phases = info.n_refl >= 1 && !names.empty() ? static_cast<int>(names.size()) : 1;
  // Tested last, so on this failure info already holds the distances.
  if (pat.npts < 1) {
    msg = "ERROR: no data point read";
    return false;
  }
  pat.xmin = Smallest(pat.x, size);
  pat.xmax = Largest(pat.x, size);
  pat.ymax = std::max(Largest(pat.y, size), Largest(pat.ycalc, size));
  pat.ymin = Smallest(pat.y, size);
  pat.scat_var = "Distance";
  return true;
}

// Three head lines give the variable, the number of points and the number of peaks; after one
// skipped line the points follow, with the peaks to the right of the first of them.
bool Read_Pksv_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg) {
  std::string line;
  if (!src.get(line)) {
    msg = "ERROR: Reading line 3 in PKSV file";
    return false;
  }
  line = Cut(line, 256);
  pat.scat_var = "2Theta";
  if (const int t = vx::rt::index(line, "Scattering Variable:"); t > 0) {
    // The key has 20 characters and t counts from 1, so t + 19 is the offset just behind it. The
    // rest of the line replaces the default name.
    pat.scat_var = vx::rt::adjustl(std::string_view(line).substr(static_cast<std::size_t>(t + 19)));
    if (vx::rt::trim(pat.scat_var.view()) == "Distance") pat.x_label = "Distance (Pixels)";
  }
  if (!src.get(line)) {
    msg = "ERROR: Reading line 4 in PKSV file containing npts";
    return false;
  }
  int colon = vx::rt::index(line, ":");
  if (colon == 0) {
    msg = "ERROR: Reading npts in PKSV file, ':' is missing!";
    return false;
  }
  int npts = 0;
  if (!Free_Int_From(std::string_view(line).substr(static_cast<std::size_t>(colon)), npts) || npts < 1) {
    msg = "ERROR: Reading npts in PKSV file";
    return false;
  }
  if (Too_Many(npts)) {
    msg = "ERROR: too many points or reflections";
    return false;
  }
  // A missing line is treated as an empty one, so it is reported as a missing colon.
  if (!src.get(line)) line.clear();
  colon = vx::rt::index(line, ":");
  if (colon == 0) {
    msg = "ERROR: Reading npeaks in PKSV file, ':' is missing!";
    return false;
  }
  int npeaks = 0;
  if (!Free_Int_From(std::string_view(line).substr(static_cast<std::size_t>(colon)), npeaks) || npeaks < 0) {
    msg = "ERROR: Reading npeaks in PKSV file";
    return false;
  }
  src.skip();
  // Peaks beyond the last data line have no line to be read from; nor beyond the file's lines.
  npeaks = std::min({npeaks, npts, static_cast<int>(std::min<std::size_t>(src.remaining(), INT_MAX))});
  Allocate_Points(pat, npts, false, true);
  // Both factors are set to 1 because this layout gives no wavelengths.
  pat.x_conversion(1) = 1.0f;
  pat.x_conversion(2) = 1.0f;
  info.n_phases = 1;
  info.n_refl = npeaks;
  info.n_excl = 0;
  if (npeaks >= 1) {
    Allocate_Reflections(info, npeaks);
    info.refl_phase.fill(1);
  }
  std::vector<std::string> tok;
  for (int i = 1; i <= npts; ++i) {
    const bool peak = i <= npeaks;
    float unused = 0.0f, intensity = 0.0f, fwhm = 0.0f, eta = 0.0f;
    bool ok = Free_Tokens(src, peak ? 10 : 5, tok) && Token_Real(tok[0], pat.x(i)) && Token_Real(tok[1], pat.y(i)) &&
              Token_Real(tok[2], pat.ycalc(i)) && Token_Real(tok[3], unused) && Token_Real(tok[4], pat.bgr(i));
    if (ok && peak) {
      // The second peak value must be readable but is not kept. Intensity, width and eta go only
      // into the label; the position is the one number stored for the peak.
      ok = Token_Real(tok[5], info.refl_pos(i)) && Token_Real(tok[6], unused) && Token_Real(tok[7], intensity) &&
           Token_Real(tok[8], fwhm) && Token_Real(tok[9], eta);
      if (ok)
        info.refl_label(i) =
            vx::rt::sformat("(a,f12.4,a,f12.4,a,f12.4)", " Intensity: ", intensity, "  Fwhm: ", fwhm, "  Eta:", eta);
    }
    if (!ok) {
      msg = vx::rt::sformat("(a,i6,a)", "ERROR: Reading numeric line #", i, " in PKSV file");
      return false;
    }
  }
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(npts);
  // There are no excluded regions in this layout, so both limits are taken over all points and
  // over both curves.
  pat.ymax = std::max(Largest(pat.y, npts), Largest(pat.ycalc, npts));
  pat.ymin = std::min(Smallest(pat.y, npts), Smallest(pat.ycalc, npts));
  return true;
}

}  // namespace vanex_prf_reader::detail
