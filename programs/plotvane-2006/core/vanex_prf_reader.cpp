// The profile-file reader: the common steps, the two engine layouts and the conventions shared by every layout.
#include "core/vanex_prf_reader.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_prf_reader_fields.hpp"
#include "core/vanex_prf_reader_layouts.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"

namespace vanex_prf_reader {

using namespace detail;
using ORVL_Diffraction_Patterns::Max_Pattern_Points;

namespace {

// The phase whose tick value -(p - 1) s16 the reflection's tick value is; none equal: the nearest, the lower phase
// on a tie.
int Phase_Of_Tick(long long tick, long long s16, int nph) {
  // Phase 1 is the answer when nothing matches better, so a file with no phases still gives its
  // reflections a valid phase number. With s16 = 100 and three phases the values are 0, -100 and
  // -200; a tick of -150 is 50 away from both phase 2 and phase 3, and phase 2 is returned.
  int best = 1;
  long long best_distance = -1;
  for (int p = 1; p <= std::max(nph, 1); ++p) {
    // The product is formed in long long: s16 can be as large as an int, and up to 15 times that
    // would overflow one.
    const long long value = -static_cast<long long>(p - 1) * s16;
    if (value == tick) return p;
    const long long distance = value > tick ? value - tick : tick - value;
    // The strict comparison is what keeps the lower phase on a tie. The negative start value marks
    // that no distance has been taken yet.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = p;
    }
  }
  return best;
}

struct Engine_Reader {
  Line_Source& src;
  Diffraction_Pattern& pat;
  Profile_Info& info;
  std::string& msg;
  // With tof set, c and s are conversion factors stored in x_conversion and take no part in the
  // shift; otherwise they are the cosine and sine terms of the angular shift.
  float zero = 0.0f, c = 0.0f, s = 0.0f;
  bool tof = false;
  // Total of the vector counts over the phases, set by counts. It tells vectors whether there are
  // lines to read and Reflection_Label which form of label to build.
  long long nvk_sum = 0;

  // Subtracts the shift evaluated at the uncorrected v. With zero = 0.05 and c = s = 0, a position
  // of 20.00 becomes 19.95.
  float corrected(float v) const { return tof ? v - zero : v - Systematic_Shift(v, zero, c, s); }

  bool run(const std::string& line2) {
    // The count is one less than the number of items, so 7 stands for eight items on the line. It
    // only selects the variant; the values themselves are taken from fixed columns of the line as
    // it was read, leading blanks included.
    const int n = Count_Columns(line2);
    int nph = 0, npts = 0;
    float l1 = 0.0f, l2 = 0.0f;
    if (n == 7 || n == 8) {
      int sw = 0;
      // The reals have five implied decimals: 154056 without a point reads as 1.54056, while
      // 1.54056 is taken as written.
      bool ok = Fixed_Int(line2, 1, 3, nph) && Fixed_Int(line2, 4, 7, npts) && Fixed_Real(line2, 11, 12, 5, l1) &&
                Fixed_Real(line2, 23, 12, 5, l2) && Fixed_Real(line2, 35, 12, 5, zero) &&
                Fixed_Real(line2, 47, 12, 5, c) && Fixed_Real(line2, 59, 12, 5, s);
      if (n == 8) ok = ok && Fixed_Int(line2, 71, 5, sw);
      if (!ok) {
        msg = n == 7 ? "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."
                     : "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
        return false;
      }
      // The shorter variant has no switch field, so the size of c decides: c = 0.02 means angles,
      // c = 12 means time of flight. The longer one relies on its switch being exactly 1.
      tof = n == 7 ? c > 10.0f : sw == 1;
    } else {
      msg = "Error in number of columns";
      return false;
    }
    if (tof) {
      pat.scat_var = "TOF";
      pat.x_conversion(1) = c;
      pat.x_conversion(2) = s;
    } else {
      pat.scat_var = "2Theta";
      pat.x_conversion(1) = l1;
      pat.x_conversion(2) = l2;
    }
    // The limits are checked before anything is allocated or indexed: counts keeps its numbers in
    // arrays of Max_Prf_Phases + 1 entries. A negative nph passes here and is refused in counts.
    if (!Points_And_Phases_Fit(npts, nph, "ERROR Format Special: npts <= 0", msg)) return false;
    Allocate_Points(pat, npts, false, true);
    if (!counts(nph)) return false;
    if (!vectors()) return false;
    if (!excluded()) return false;
    return body();
  }

  // Reads the reflection and vector counts of the phases and the number of excluded regions into
  // local variables, checks them all, and only then stores them in info, so a refused count does
  // not reach the records.
  bool counts(int nph) {
    std::vector<std::string> tok;
    std::vector<int> ic(Max_Prf_Phases + 1, 0), nvk(Max_Prf_Phases + 1, 0);
    int n_excl = 0;
    // Reads the reflection counts of phases first to last, then their vector counts, then, if
    // asked, the number of excluded regions. Each call starts on a new line, because Free_Tokens
    // drops what is left of the last line it used.
    auto take = [&](int first, int last, bool with_excl) {
      const int m = std::max(0, last - first + 1);
      if (!Free_Tokens(src, static_cast<std::size_t>(2 * m + (with_excl ? 1 : 0)), tok)) return false;
      for (int j = 0; j < m; ++j)
        if (!Token_Int(tok[static_cast<std::size_t>(j)], ic[static_cast<std::size_t>(first + j)]) ||
            !Token_Int(tok[static_cast<std::size_t>(m + j)], nvk[static_cast<std::size_t>(first + j)]))
          return false;
      return !with_excl || Token_Int(tok[static_cast<std::size_t>(2 * m)], n_excl);
    };
    // Ten phases are read in two groups: sixteen values for phases 1 to 8, then from a new line
    // two reflection counts, two vector counts and the number of regions. With no phases the
    // number of regions is the single value read.
    const bool ok = nph >= 0 && (nph <= 8 ? take(1, nph, true) : take(1, 8, false) && take(9, nph, true));
    long long refl = 0;
    bool negative = false;
    for (int p = 1; p <= nph; ++p) {
      refl += ic[static_cast<std::size_t>(p)];
      nvk_sum += nvk[static_cast<std::size_t>(p)];
      negative = negative || ic[static_cast<std::size_t>(p)] < 0 || nvk[static_cast<std::size_t>(p)] < 0;
    }
    if (!ok || negative || n_excl < 0) {
      msg = "Error reading: ic, nvk";
      return false;
    }
    if (n_excl > vanex_profile_store::Max_Excluded_Regions) {
      msg = "ERROR: more than 100 excluded regions";
      return false;
    }
    // The sum is kept in long long and checked here, before it is narrowed to int for n_refl.
    if (Too_Many(refl)) {
      msg = "ERROR: too many points or reflections";
      return false;
    }
    // Every vector has a line of its own: a count beyond the file's lines cannot be read.
    if (nvk_sum > static_cast<long long>(src.remaining())) {
      msg = "Error reading propagation vectors";
      return false;
    }
    info.n_phases = nph;
    info.n_refl = static_cast<int>(refl);
    info.n_excl = n_excl;
    info.phase_nvk.allocate(nph);
    int nvk_max = 0;
    for (int p = 1; p <= nph; ++p) {
      info.phase_nvk(p) = nvk[static_cast<std::size_t>(p)];
      nvk_max = std::max(nvk_max, nvk[static_cast<std::size_t>(p)]);
    }
    // The second extent is the largest vector count of any phase, so a phase with fewer vectors
    // has unused places; phase_nvk tells how many are filled.
    info.prop_vectors.allocate(3, nvk_max, nph);
    return true;
  }

  // Reads one line per vector, phase by phase, with the three components in fields of ten columns.
  // counts must have run, as it sets both the loop limits and the size of prop_vectors.
  bool vectors() {
    if (nvk_sum == 0) return true;
    for (int p = 1; p <= info.n_phases; ++p)
      for (int k = 1; k <= info.phase_nvk(p); ++k) {
        const std::string_view* line = src.take();
        if (line == nullptr || !Fixed_Real(*line, 1, 10, 5, info.prop_vectors(1, k, p)) ||
            !Fixed_Real(*line, 11, 10, 5, info.prop_vectors(2, k, p)) ||
            !Fixed_Real(*line, 21, 10, 5, info.prop_vectors(3, k, p))) {
          msg = "Error reading propagation vectors";
          return false;
        }
      }
    return true;
  }

  // Reads the limits as written, then shifts them just as corrected shifts the points. Without
  // that, Ymax_Outside_Excluded would compare corrected positions with uncorrected limits. For
  // zero = 0.1 and no angular terms, 10.0 to 12.0 becomes 9.9 to 11.9.
  bool excluded() {
    for (int i = 1; i <= info.n_excl; ++i) {
      const std::string_view* line = src.take();
      if (line == nullptr || !Fixed_Real(*line, 1, 14, 5, info.excl_min(i)) ||
          !Fixed_Real(*line, 15, 14, 5, info.excl_max(i))) {
        msg = "Error reading excluded regions";
        return false;
      }
    }
    for (int i = 1; i <= info.n_excl; ++i) {
      if (tof) {
        // The last argument counts by being present, not by its value: it makes the shift zero
        // alone, as time of flight needs.
        info.excl_min(i) -= Systematic_Shift_Or_Zero(info.excl_min(i), zero, c, s, true);
        info.excl_max(i) -= Systematic_Shift_Or_Zero(info.excl_max(i), zero, c, s, true);
      } else {
        info.excl_min(i) -= Systematic_Shift(info.excl_min(i), zero, c, s);
        info.excl_max(i) -= Systematic_Shift(info.excl_max(i), zero, c, s);
      }
    }
    return true;
  }

  // Reads the first 48 columns, which both layouts share: the position in 12 columns, then four
  // fields of 8 with one column between them. The fourth value is not kept, but the line is
  // refused if it cannot be read.
  bool profile_fields(std::string_view line, int i) {
    float diff = 0.0f;
    return Fixed_Real(line, 1, 12, 4, pat.x(i)) && Fixed_Real(line, 14, 8, 0, pat.y(i)) &&
           Fixed_Real(line, 23, 8, 0, pat.ycalc(i)) && Fixed_Real(line, 32, 8, 0, diff) &&
           Fixed_Real(line, 41, 8, 0, pat.bgr(i));
  }

  // Takes the layout from the column heading: 3 has the reflections on lines of their own after
  // the points, -3 has them to the right of the points. Tick values are turned into phases only
  // after every point is read, since their spacing depends on the largest intensity.
  bool body() {
    std::string heading;
    const std::string_view* hline = src.take();
    if (hline != nullptr) heading = Cut(*hline, 200);
    int layout = 0;
    // A heading with this unit is accepted as layout 3 whatever its length, and replaces the
    // variable name chosen in run.
    if (vx::rt::index(heading, "r.l.u.") > 0) {
      pat.scat_var = "r.l.u.";
      pat.x_label = "Reciprocal Lattice Units (r.l.u.)";
      pat.y_label = vx::rt::index(heading, "Log") > 0 ? "Log(Intensity)(arb. units)" : " Intensity (arb. units)";
      layout = 3;
    }
    if (hline == nullptr) {
      msg = "Error reading headings of columns";
      return false;
    }
    if (layout == 0) {
      // Without the unit, the length of the heading less its trailing blanks is the only sign of
      // the layout, so a heading of another length ends the reading.
      const int len = vx::rt::len_trim(heading);
      if (len == 46) {
        layout = 3;
      } else if (len == 52) {
        layout = -3;
      } else {
        msg = std::string("Error! Prf is not => Prf=+3 or Prf=-3!")
                  .append(1, '\r')
                  .append("Line read: ")
                  .append(vx::rt::trim(heading));
        return false;
      }
    }
    const int npts = pat.npts;
    int nrefl = info.n_refl;
    std::vector<int> tick, hh, kk, ll, ww;
    if (layout == 3) {
      // These counts of the remaining lines are what allow the loops below to use the result of
      // take without testing for the end of the file.
      if (static_cast<long long>(src.remaining()) < npts) {
        msg = "Error reading profile for Prf=+3";
        return false;
      }
      // The value -1 delays the failure until the points are stored. With 100 lines left, 95
      // points and 10 reflections, the profile is kept and the error is then reported.
      if (static_cast<long long>(src.remaining()) - npts < nrefl) {
        // The points are there; the reflections are not all.
        nrefl = -1;
      }
    } else {
      // Only the reflections that share a line with a point are in the file.
      nrefl = std::min(nrefl, npts);
      if (static_cast<long long>(src.remaining()) < npts) {
        msg = "Error reading profile for Prf=-3";
        return false;
      }
    }
    if (layout == 3) {
      for (int i = 1; i <= npts; ++i)
        if (!profile_fields(*src.take(), i)) {
          msg = "Error reading profile for Prf=+3";
          return false;
        }
      if (nrefl < 0) {
        msg = "Error reading reflections for Prf=+3";
        return false;
      }
    }
    // In layout -3 this may lower the count from the file's head: 3000 reflections announced with
    // 2000 points leave 2000.
    info.n_refl = nrefl;
    if (nrefl >= 1) Allocate_Reflections(info, nrefl);
    // One extra element lets these arrays be indexed from 1, like the arrays in info.
    tick.resize(static_cast<std::size_t>(nrefl) + 1);
    hh.resize(tick.size());
    kk.resize(tick.size());
    ll.resize(tick.size());
    ww.resize(tick.size());
    if (layout == 3) {
      for (int i = 1; i <= nrefl; ++i) {
        const std::string_view line = *src.take();
        const std::size_t u = static_cast<std::size_t>(i);
        if (!Fixed_Real(line, 1, 12, 4, info.refl_pos(i)) || !Fixed_Int(line, 50, 8, tick[u]) ||
            !Fixed_Int(line, 60, 3, hh[u]) || !Fixed_Int(line, 63, 3, kk[u]) || !Fixed_Int(line, 66, 3, ll[u]) ||
            !Fixed_Int(line, 71, 3, info.refl_vk_index(i)) || !Fixed_Int(line, 74, 3, ww[u])) {
          msg = "Error reading reflections for Prf=+3";
          return false;
        }
      }
    } else {
      for (int i = 1; i <= npts; ++i) {
        const std::string_view line = *src.take();
        bool ok = profile_fields(line, i);
        if (ok && i <= nrefl) {
          const std::size_t u = static_cast<std::size_t>(i);
          // The reflection's position follows the profile fields here; from the tick value on, the
          // columns are those of layout 3 moved 13 to the right.
          ok = Fixed_Real(line, 50, 12, 4, info.refl_pos(i)) && Fixed_Int(line, 63, 8, tick[u]) &&
               Fixed_Int(line, 73, 3, hh[u]) && Fixed_Int(line, 76, 3, kk[u]) && Fixed_Int(line, 79, 3, ll[u]) &&
               Fixed_Int(line, 84, 3, info.refl_vk_index(i)) && Fixed_Int(line, 87, 3, ww[u]);
        }
        if (!ok) {
          msg = "Error reading profile for Prf=-3";
          return false;
        }
      }
    }
    for (int i = 1; i <= npts; ++i) pat.x(i) = corrected(pat.x(i));
    for (int i = 1; i <= nrefl; ++i) info.refl_pos(i) = corrected(info.refl_pos(i));

    // Points in excluded regions count here, unlike in pat.ymax below, so the two maxima can
    // differ and must not be exchanged.
    float ymax_all = -std::numeric_limits<float>::max();
    for (int i = 1; i <= npts; ++i) ymax_all = std::max({ymax_all, pat.y(i), pat.ycalc(i)});
    // For a maximum of 16100 the quotient 1006.25 is cut to 1006, and a reflection of phase 3 then
    // has the tick value -2012. The clamp comes before the conversion because turning an
    // out-of-range double into an integer is undefined.
    const double sixteenth = std::trunc(static_cast<double>(ymax_all) / 16.0);
    const long long s16 =
        static_cast<long long>(std::clamp(sixteenth, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    for (int i = 1; i <= nrefl; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      const int p = Phase_Of_Tick(tick[u], s16, info.n_phases);
      info.refl_phase(i) = p;
      info.refl_label(i) =
          Reflection_Label(info, hh[u], kk[u], ll[u], p, info.refl_vk_index(i), ww[u], nvk_sum, "]  Lambda: ");
      // The packed code gets wavelength index 1 for every reflection; the index read from the file
      // appears only in the label.
      info.refl_code(i) = Reflection_Code(p, 1, hh[u], kk[u], ll[u]);
    }

    // The range is taken from the first and last points without a search, which relies on the
    // points being in rising order.
    pat.xmin = pat.x(1);
    pat.xmax = pat.x(npts);
    pat.ymax = Ymax_Outside_Excluded(pat, info, true);
    float ymin = std::numeric_limits<float>::max();
    for (int i = 1; i <= npts; ++i) ymin = std::min({ymin, pat.y(i), pat.ycalc(i)});
    pat.ymin = ymin;
    return true;
  }
};

}  // namespace

void Read_Prf_File(std::string_view file_name, Diffraction_Pattern& pat, Profile_Info& info, bool& failed,
                   vx::rt::TextRef message) {
  pat = Diffraction_Pattern{};
  info = Profile_Info{};
  vanex_profile_store::Clear_Pattern(pat);
  vanex_profile_store::Clear_Profile_Info(info);
  // Failure is assumed from the start, and the result is changed only through finish, which writes
  // message on failure and leaves it as it was on success.
  failed = true;
  std::string msg;
  const std::string name = vx::rt::trim(file_name);
  auto finish = [&](bool ok) {
    failed = !ok;
    if (!ok) message = msg;
  };

  std::error_code ec;
  // The overload with an error code does not throw on a file system error; such a path is reported
  // as not found.
  if (name.empty() || !std::filesystem::exists(name, ec)) {
    msg = "ERROR 00: File not found";
    return finish(false);
  }
  Line_Source src;
  if (std::filesystem::is_directory(name, ec) || !Load_Lines(name, src)) {
    msg = "Error open file";
    return finish(false);
  }

  // The position counts from 1, with 0 for no separator. For data/run.prf it is 5: the first four
  // characters become the folder and the rest after the separator the file name. A separator in
  // first place leaves the name whole.
  const int p = vx::rt::index(name, std::string_view(&vanex_shared_state::State().PathSep, 1), true);
  if (p >= 2) {
    info.folder = name.substr(0, static_cast<std::size_t>(p - 1));
    info.file_name = name.substr(static_cast<std::size_t>(p));
  } else {
    info.file_name = name;
  }
  info.kind = "PRF";

  std::string line;
  if (!src.get(line)) {
    msg = "ERROR: Reading line 1";
    return finish(false);
  }
  line = Cut(line, 256);
  // Tested before the line is left-adjusted, so the word must start in the first column.
  if (line.compare(0, 4, "IGOR") == 0) {
    msg = "ERROR: file type IGOR";
    return finish(false);
  }
  line = vx::rt::adjustl(line);
  if (line.compare(0, 6, "Title:") == 0) line.erase(0, 6);
  pat.title = vx::rt::trim(line);
  if (const int t = vx::rt::index(line, "TEMP:"); t > 0) {
    float temperature = 0.0f;
    // As t counts from 1, t + 4 is the offset just past the colon: for t = 10 the text starts at
    // offset 14. A value that cannot be read sets the temperature to 0 and does not fail the file.
    if (!Free_Real_From(std::string_view(line).substr(static_cast<std::size_t>(t + 4)), temperature))
      temperature = 0.0f;
    pat.tsample = temperature;
  }

  std::string line2;
  if (!src.get(line2)) {
    msg = "ERROR: Reading line 2";
    return finish(false);
  }
  line2 = Cut(line2, 256);
  const std::string fname = vx::rt::trim(info.file_name);
  // The extension, in lower case only, takes precedence over the second line, whose text is then
  // dropped.
  if (const std::size_t dot = fname.rfind('.'); dot != std::string::npos && fname.substr(dot) == ".pksv")
    line2 = "pkvt";

  // The padding gives four characters even for an empty line. Blanks count in the comparison: one
  // of the keys below starts with a blank, so the line must not be left-adjusted first.
  const std::string head = (line2 + "    ").substr(0, 4);
  bool ok = false;
  if (head == "pkvt") {
    ok = Read_Pksv_Layout(src, pat, info, msg);
  } else if (head == "3111") {
    ok = Read_Classic_Layout(src, pat, info, msg);
  } else if (head == " Sin") {
    ok = Read_Single_Crystal_Layout(src, pat, info, msg);
  } else if (head == "# R ") {
    ok = Read_Pair_Distribution_Layout(src, pat, info, msg);
  } else {
    Engine_Reader reader{src, pat, info, msg};
    ok = reader.run(line2);
  }
  finish(ok);
}

}  // namespace vanex_prf_reader
