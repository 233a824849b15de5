// The reader of integrated-intensity and flipping-ratio files: header, format and its repair, reflections and
// the statistics of the set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "constants/Vardex_Constants.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Sxtal_Data {

namespace {

// Only blanks go; a leading tab or carriage return stays and counts as content for the callers.
std::string left_trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}
// Carriage returns go too, so a format line that ends in "\r" still shows its closing parenthesis
// to the test in the reader.
std::string right_trim(std::string_view s) {
  const std::size_t b = s.find_last_not_of(" \r\t");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}
// The length is clamped to the text, so a line shorter than n comes back whole.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n < s.size() ? n : s.size())); }

// The numbers of a free-form data line (blanks or commas apart).
std::vector<std::string> tokens(std::string_view line) {
  // Runs of separators collapse, so an empty field between two commas does not hold a place:
  // "1,,2" gives the two items 1 and 2.
  std::vector<std::string> t;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      if (!cur.empty()) t.push_back(cur), cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) t.push_back(cur);
  return t;
}
// The whole token must be an integer: "12x" and "1.0" are refused, and v keeps its value on
// failure.
bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || x < -2147483647L || x > 2147483647L) return false;
  v = static_cast<int>(x);
  return true;
}
// As for integers, the whole token has to convert. Infinity, NaN and values beyond a float
// ("1e39") are refused, so later arithmetic starts from finite numbers.
bool to_real(const std::string& s, float& v) {
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// Reads items of the kinds ('f' real, 'i' integer) in free form; missing trailing items stay as they are.
bool read_free(std::string_view line, std::string_view kinds, std::vector<float>& reals, std::vector<int>& ints,
               std::size_t minimum) {
  const std::vector<std::string> t = tokens(line);
  if (t.size() < minimum) return false;
  // Both vectors are refilled with zeros to the length of kinds, so an item missing from the line
  // reads as 0, and an item is found at its position in kinds, in reals or ints by its type.
  // Tokens beyond kinds are ignored.
  reals.assign(kinds.size(), 0.0f);
  ints.assign(kinds.size(), 0);
  for (std::size_t i = 0; i < kinds.size() && i < t.size(); ++i) {
    if (kinds[i] == 'f') {
      if (!to_real(t[i], reals[i])) return false;
    } else if (!to_int(t[i], ints[i])) {
      return false;
    }
  }
  return true;
}

// The cursor of the data lines: comment lines ("!" first) and blank lines are passed over.
struct Line_Cursor {
  // Holds a reference, so the lines must outlive the cursor. The reflection loop goes on from the
  // same next once the leading lines are consumed.
  const std::vector<std::string>& lines;
  std::size_t next = 0;
  bool data_line(std::string& out, int& number) {
    while (next < lines.size()) {
      const std::string& s = lines[next++];
      const std::string t = left_trim(s);
      if (t.empty() || t[0] == '!') continue;
      out = s;
      // next has already moved past the line, which makes it the 1-based number of the line just
      // returned.
      number = static_cast<int>(next);
      return true;
    }
    // At the end of the lines out and number keep their earlier values, so an error message then
    // names the last line that was delivered.
    return false;
  }
};

// Indexed by the extinction model code 0..4, so the order has to follow the codes; the entries are
// padded to one width.
const char* const Model_Names[5] = {"No correction            ", "Shelx-like Isotropic     ",
                                    "Becker-Coppens Gaussian  ", "Becker-Coppens Lorentzian",
                                    "Shelx-like Anisotropic   "};

// Drops the reflections gathered so far but leaves Listing and Screen, whose lines explain the
// failure. It does not leave the reader itself: each use has to be a return.
void fail(Intensity_Set_Result& out, std::string text) {
  out.Failed = true;
  out.Fatal = std::move(text);
  out.Reflections.clear();
}

}  // namespace

// Works in strict file order: title, format, header, X-ray line, orientation matrix, propagation
// vectors, reflections. Each accepted reflection adds to the statistics at once; the sums of F,
// the mean variance and the closing listing follow after the loop, because they need the whole
// set.
void Read_Intensity_Lines(const std::vector<std::string>& lines, const Intensity_Read_Context& ctx,
                          Intensity_Set_Result& out) {
  namespace rt = vx::rt;
  // A reused result is emptied first, so nothing of an earlier file can survive in the lists or
  // sums.
  out = Intensity_Set_Result{};
  auto& L = out.Listing;
  auto& S = out.Screen;
  Intensity_Set_Statistics& st = out.Statistics;
  // The phase's own vectors decide whether the file is read as a satellite list, with a vector
  // block and an extra index on each line; the file carries no flag for it.
  const int nvk = static_cast<int>(ctx.Vectors.size());
  const bool satellites = nvk > 0;

  // Title, then the format line: the first one that is parenthesised once its leading blanks are gone.
  std::size_t pos = 0;
  if (lines.empty()) return fail(out, "Error reading the format item in the integrated intensity file");
  out.Title = right_trim(cut(lines[0], 120));
  pos = 1;
  bool have_format = false;
  for (; pos < lines.size(); ++pos) {
    // Only the first 60 characters are examined: a format whose closing parenthesis lies beyond
    // them is not recognised and the search goes on to the next line.
    const std::string f = right_trim(left_trim(cut(lines[pos], 60)));
    if (!f.empty() && f.front() == '(' && f.back() == ')') {
      out.Format = f;
      have_format = true;
      ++pos;
      break;
    }
  }
  if (!have_format) return fail(out, "Error reading the format item in the integrated intensity file");

  // Header line "fiiffiii".
  Line_Cursor cur{lines, pos};
  std::string line;
  int line_no = 0;
  std::vector<float> rv;
  std::vector<int> iv;
  // Only the first item is required. "1.54 0 1" gives lambda 1.54, itypdata 0 and ipow 1, and the
  // other five items read as 0.
  if (!cur.data_line(line, line_no) || !read_free(line, "fiiffiii", rv, iv, 1))
    return fail(out, " Error reading the header line of the integrated intensity file at line " +
                         std::to_string(line_no > 0 ? line_no : static_cast<int>(lines.size())) + ": " + right_trim(line));
  // Indices are positions in "fiiffiii", shared by both vectors. The values are copied out here
  // because the next read_free refills rv and iv.
  float lambda = rv[0], polarp = rv[3], polarm = rv[4];
  int itypdata = iv[1], ipow = iv[2], ub_mat = iv[5], ext_type = iv[6], nuclear_sf = iv[7];
  if (ext_type < 0 || ext_type > 4) ext_type = 0;

  // Flipping ratios are never clusters: ipow is forced to 0 here, and a cluster forces itypdata to
  // 0 further down, so later branches need not handle the combination.
  if (itypdata == 2) {
    L.push_back(" => Header of the Flipping Ratios file:");
    ipow = 0;
  } else {
    L.push_back(" => Header of the Integrated Intensity file:");
  }
  L.push_back(" -> Title: " + out.Title);
  L.push_back(" -> Format of data: " + out.Format);
  // Counted on the format as given; the repair below compares this number with what the type of
  // data needs.
  int nf = Count_Real_Fields(out.Format);
  int ncol = 0;
  // ncol is the column where the format ends; the text behind it on a reflection line becomes
  // Extra.
  ORVL_Text_Tools::NumCol_from_NumFmt(out.Format, ncol);

  const int jtyp = ctx.Jtyp;
  const bool tof = jtyp == -1;
  if (tof) {
    if (ipow == -2) {
      L.push_back(rt::sformat("(a,f8.4)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", lambda));
    } else {
      L.push_back(" -> T.O.F. Single Xtal data ");
      // An unknown model code is listed as no correction, which keeps the index inside
      // Model_Names.
      const int m = ctx.Extinction_Model >= 0 && ctx.Extinction_Model <= 4 ? ctx.Extinction_Model : 0;
      L.push_back(std::string(" -> Extinction correction of type: ").append(Model_Names[m]));
    }
  } else if (jtyp == 4) {
    L.push_back(rt::sformat("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", lambda));
  } else {
    L.push_back(rt::sformat("(a,f8.4)", " -> Wavelength (Angstr.): ", lambda));
    // For constant-wavelength clusters the header item that otherwise holds the beam polarisation
    // carries muR.
    if (ipow == 2) L.push_back(rt::sformat("(a,f8.4)", " -> Absorption ( muR   ): ", polarp));
  }

  const bool cluster = std::abs(ipow) > 1;
  float c_monok = 0.0f, k_polar = 0.0f, mur = polarp;
  if (cluster) {
    itypdata = 0;
    // Only Jtyp 0 has this extra line, and its muR then replaces the one of the header; the other
    // constant-wavelength clusters keep the header value.
    if (jtyp == 0) {
      if (!cur.data_line(line, line_no) || !read_free(line, "fff", rv, iv, 3))
        return fail(out, " Error reading the X-ray powder line of the integrated intensity file at line " +
                             std::to_string(line_no) + ": " + right_trim(line));
      c_monok = rv[0], k_polar = rv[1], mur = rv[2];
      L.push_back(" -> X-ray Powder data:");
      L.push_back(rt::sformat("(a,f8.4)", "                     cos2(2theta_monok)=", c_monok));
      L.push_back(rt::sformat("(a,f8.4)", "                  Polarization constant=", k_polar));
      L.push_back(rt::sformat("(a,f8.4)", "             Absorption correction(muR)=", mur));
    } else if (tof) {
      out.Two_Theta_Bank = lambda;
      out.Has_Two_Theta_Bank = true;
    }
  }

  if (ub_mat == 1) {
    // One matrix row per line, with all three numbers required; rv counts from 0 and UB from 1.
    for (int i = 1; i <= 3; ++i) {
      if (!cur.data_line(line, line_no) || !read_free(line, "fff", rv, iv, 3))
        return fail(out, " Error reading the orientation matrix of the integrated intensity file at line " +
                             std::to_string(line_no) + ": " + right_trim(line));
      for (int j = 1; j <= 3; ++j) out.Header.UB(i, j) = rv[static_cast<std::size_t>(j - 1)];
    }
    out.Header.Has_UB = 1;
  }

  std::string type_text;
  if (itypdata == 0) type_text = ipow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                                           : " F2 and Sig(F2) have been input";
  else if (itypdata == 1) type_text = " F and Sig(F) have been converted to F2, Sig(F2)";
  else if (itypdata == 2) {
    type_text = " Flipping Ratios  R= I+/I- have been input";
    // An omitted polarisation reads as 0 and is taken as 1. This stays inside the flipping-ratio
    // branch because for clusters the same variable is muR, where 0 is a valid value.
    if (std::fabs(polarp) < 1.0e-5f) polarp = 1.0f;
    if (std::fabs(polarm) < 1.0e-5f) polarm = 1.0f;
  }
  if (ipow == 2) type_text = " Powder integrated intensities of peak-clusters (C.W.)";
  else if (ipow == -2) type_text = " Powder F^2 of peak-clusters (T.O.F.)";
  L.push_back(" -> Type of data: " + type_text);

  // Format repair: time-of-flight single-crystal lines carry a fourth final real, so their sets need one more.
  int required = Required_Real_Fields(itypdata, nuclear_sf);
  if (tof && itypdata != 2) required += 1;
  if (itypdata == 2) {
    L.push_back(rt::sformat("(a,f8.4)", "   Polarization degree of beam +: ", polarp));
    L.push_back(rt::sformat("(a,f8.4)", "   Polarization degree of beam -: ", polarm));
    if (nuclear_sf != 0) L.push_back("   Nuclear structure factors read from input flipping-ratios file ");
  }
  if (nf < required) {
    const int r = Repair_Format(out.Format, required);
    if (r < 0) return fail(out, "Error reading the format item in the integrated intensity file");
    if (itypdata == 2)
      S.push_back(nuclear_sf != 0 ? " WARNING: For flipping ratio data the program expect to read 6 final real numbers"
                                  : " WARNING: For flipping ratio data the program expect to read 5 final real numbers");
    else
      S.push_back(tof ? " WARNING: For integrated intensity data the program expect to read 4 final real numbers"
                      : " WARNING: For integrated intensity data the program expect to read 3 final real numbers");
    S.push_back(" WARNING: The format has been changed accordingly to: " + out.Format);
    // The repaired format covers more columns, so ncol is taken again; otherwise Extra would begin
    // inside the added real fields.
    ORVL_Text_Tools::NumCol_from_NumFmt(out.Format, ncol);
  }

  if (out.Header.Has_UB != 0) {
    const auto& u = out.Header.UB;
    L.push_back(rt::sformat("(a,3f9.5)", " -> Orientation Matrix (UB): ", u(1, 1), u(1, 2), u(1, 3)));
    for (int i = 2; i <= 3; ++i) L.push_back(rt::sformat("(29x,3f9.5)", u(i, 1), u(i, 2), u(i, 3)));
  }

  if (satellites) {
    if (!cur.data_line(line, line_no) || !read_free(line, "i", rv, iv, 1))
      return fail(out, " Error reading the k-vectors!! ");
    // The count must equal the phase's number of vectors, since the index on each reflection line
    // points into the phase's list.
    if (iv[0] != nvk) return fail(out, " Wrong number of k-vectors!! ");
    for (int n = 1; n <= nvk; ++n) {
      if (!cur.data_line(line, line_no)) return fail(out, " Error reading the k-vectors!! ");
      int index = n;
      float kv[3];
      // A line may start with the vector's index or give the three components alone. "1 0.5 0 0"
      // is taken here; "0.5 0 0" has too few items and falls to the second form, with its position
      // as index.
      if (read_free(line, "ifff", rv, iv, 4)) {
        index = iv[0];
        kv[0] = rv[1], kv[1] = rv[2], kv[2] = rv[3];
      } else if (read_free(line, "fff", rv, iv, 3)) {
        kv[0] = rv[0], kv[1] = rv[1], kv[2] = rv[2];
      } else {
        return fail(out, " Error reading the k-vectors!! ");
      }
      // The comparison goes by position, not by the index read, which appears only in the warning.
      // A difference does not stop the reading: the phase's vectors are the ones used for the
      // reflections.
      const auto& own = ctx.Vectors[static_cast<std::size_t>(n - 1)];
      for (int j = 0; j < 3; ++j)
        if (std::fabs(kv[j] - own(j + 1)) >= 1.0e-4f) {
          S.push_back(" Difference between read and supplied K-vectors: " + std::to_string(index));
          // One warning per vector is enough, however many components differ.
          break;
        }
    }
  }
  if (ctx.Dlim > 0.001f)
    L.push_back(rt::sformat("(a,f7.4,a)", " => Only reflections with d > dmin: ", ctx.Dlim, " Angstroms are considered"));

  // The format is the run time's to interpret: one it cannot parse is refused before the first reflection.
  {
    int a = 0;
    // Reading from an empty text serves only to have the format parsed; any status other than a
    // format error is ignored here.
    const rt::IoStatus probe = rt::read_from("", out.Format, a);
    if (probe.code == rt::IOERR_FORMAT) return fail(out, "Error reading the format item in the integrated intensity file");
  }

  // The reflections.
  const float rmub = ctx.Rmub;
  // Goes on from the pattern's earlier phases, so that the storage indices of this set come
  // directly below theirs.
  int count = ctx.Count_Before;
  float thmin = 0.0f, thmax = 0.0f;
  bool th_set = false;
  float sum_sig2 = 0.0f;
  const bool fr = itypdata == 2;
  while (cur.next < lines.size()) {
    const std::string& raw = lines[cur.next++];
    line_no = static_cast<int>(cur.next);
    const std::string text = cut(raw, 200);
    // The comment mark must stand in the first column, as the lines are read by columns. Unlike in
    // the leading lines, "#" also marks a comment and a blank line ends the list.
    if (!text.empty() && (text[0] == '!' || text[0] == '#')) continue;
    if (right_trim(text).empty()) break;  // a blank line reads as 0 0 0
    int h = 0, k = 0, l = 0, ivk = 0, dom = 0;
    float f = 0.0f, sig = 0.0f;
    float r[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    rt::IoStatus io;
    // The item order has to match the format: indices, vector index for satellites, intensity,
    // sigma, domain number, then the final reals, whose count varies with the type of data.
    if (satellites) {
      if (tof) io = rt::read_from(text, out.Format, h, k, l, ivk, f, sig, dom, r[0], r[1], r[2], r[3]);
      else io = rt::read_from(text, out.Format, h, k, l, ivk, f, sig, dom, r[0], r[1], r[2]);
    } else if (fr) {
      if (nuclear_sf != 0) io = rt::read_from(text, out.Format, h, k, l, f, sig, dom, r[0], r[1], r[2], r[3], r[4], r[5]);
      else io = rt::read_from(text, out.Format, h, k, l, f, sig, dom, r[0], r[1], r[2], r[3], r[4]);
    } else if (tof) {
      io = rt::read_from(text, out.Format, h, k, l, f, sig, dom, r[0], r[1], r[2], r[3]);
    } else {
      io = rt::read_from(text, out.Format, h, k, l, f, sig, dom, r[0], r[1], r[2]);
    }
    if (!io.ok())
      return fail(out, " Error reading the reflection at line " + std::to_string(line_no) +
                           " of the integrated intensity file: " + right_trim(text));
    // 0 0 0 ends the list, but in a satellite list only with vector index 0: with another index it
    // is the satellite of the origin at k itself.
    if (h == 0 && k == 0 && l == 0 && (!satellites || ivk == 0)) break;
    if (!std::isfinite(f) || !std::isfinite(sig) || !std::all_of(r, r + 6, [](float x) { return std::isfinite(x); }))
      return fail(out, " Error reading the reflection at line " + std::to_string(line_no) +
                           " of the integrated intensity file: " + right_trim(text));
    // The fit squares an intensity and its sigma: one it cannot take ("1e39" in an F8.2 field reads 1e37) is named
    // with its line, as a count of a pattern is.
    for (const auto& [what, value] : {std::pair<const char*, float>{"intensity", f}, {"sigma", sig}})
      if (!Vardex_Pattern_Data::Count_Value(value))
        return fail(out, " Error in the reflection at line " + std::to_string(line_no) +
                             " of the integrated intensity file: " + Vardex_Pattern_Data::Refused_Value_Text(what, value));
    // Negative sigmas are fatal, while a zero sigma is replaced further down.
    if (sig < 0.0f)
      return fail(out, " Negative sigma of the reflection at line " + std::to_string(line_no) +
                           " of the integrated intensity file: " + right_trim(text));
    // Such indices have no packed key. The reflection is passed over before count advances, so it
    // leaves no gap in the storage indices.
    if (!Index_In_Code_Range(h, k, l)) {
      S.push_back(rt::sformat("(a,3i6)", " => WARNING: indices outside -128..127 skipped, reflection: ", h, k, l));
      continue;
    }
    // Has to come before the lookup in Vectors, which uses ivk - 1; index 0 is a main reflection.
    if (satellites && (ivk < 0 || ivk > nvk))
      return fail(out, " Wrong k-vector index of the reflection at line " + std::to_string(line_no) +
                           " of the integrated intensity file: " + right_trim(text));
    float hx = static_cast<float>(h), ky = static_cast<float>(k), lz = static_cast<float>(l);
    if (satellites && ivk != 0) {
      const auto& kv = ctx.Vectors[static_cast<std::size_t>(ivk - 1)];
      hx += kv(1), ky += kv(2), lz += kv(3);
    }
    const float s = ctx.Sin_Theta_Over_Lambda ? ctx.Sin_Theta_Over_Lambda(hx, ky, lz) : 0.0f;
    // d = 1/(2s): with Dlim 1.0 and s = 0.6, d is 0.83 and the reflection is dropped. At s = 0
    // there is no finite d, and it is kept.
    if (s > 0.0f && ctx.Dlim > 1.0f / (2.0f * s)) continue;

    ++count;
    // With Max_Reflx 1000 and nothing before it, the first reflection goes to index 1000 and the
    // second to 999.
    const int index = Storage_Index(ctx.Max_Reflx, count);
    // Tested for each reflection before it is built, so no index below 1 is handed on, and
    // integrated plus earlier profile reflections stay within Max_Reflx.
    if (index < 1 || count + ctx.Profile_Before > ctx.Max_Reflx ||
        count + ctx.Profile_Before + ctx.Max_Point - ctx.Max_Reflx < ctx.Npts) {
      L.push_back(" -> Too many reflections!!! More than :" + std::to_string(ctx.Max_Reflx));
      S.push_back(" Too many reflections, more than :" + std::to_string(ctx.Max_Reflx));
      return fail(out, " Too many reflections ");
    }
    Intensity_Reflection ref;
    ref.Index = index;
    ref.h = h, ref.k = k, ref.l = l, ref.ivk = ivk;
    ref.IREFS = Reflection_Code(ctx.Phase, h, k, l);
    ref.FOBS = f;
    // In satellite lists of clusters this column holds the multiplicity, stored in MLT below, so
    // it must not be mapped to an inclusion code.
    const int domain = satellites && cluster ? dom : Domain_Code(dom, cluster);
    // Taken from the raw line, not from the 200 characters given to the format. With ncol 40 and a
    // line of 55 characters, Extra holds the last 15.
    ref.Extra = raw.size() > static_cast<std::size_t>(ncol) ? cut(std::string_view(raw).substr(static_cast<std::size_t>(ncol)), 60)
                                                            : std::string();

    if (!satellites) {
      ref.ICOD = domain;
      if (ctx.Magnetic_Group) {
        // IHKL tells which parts contribute: 2 is the starting value, 1 means the magnetic part
        // only and 0 the nuclear part only.
        ref.IHKL = 2;
        if (ctx.Half_Integer_Parity && ctx.Half_Integer_Parity(h, k, l)) {
          L.push_back(rt::sformat("(a,3i4,a,i2,a)", " -> Reflection: (", h, k, l, ")  of domain ", domain,
                                  " is forbidden (excluded)"));
          ref.ICOD = 0;
        }
        const bool nuclear_absent = ctx.Nuclear_Part_Absent && ctx.Nuclear_Part_Absent(h, k, l);
        const bool magnetic_absent = ctx.Magnetic_Part_Absent && ctx.Magnetic_Part_Absent(h, k, l);
        if (nuclear_absent && !magnetic_absent) {
          ref.IHKL = 1;
          // The negative sign marks a reflection without nuclear part and keeps the domain as
          // magnitude. The statistics test ICOD for non-zero, so it still counts as an
          // observation.
          ref.ICOD = -domain;
        } else if (magnetic_absent && !nuclear_absent) {
          ref.IHKL = 0;
        }
      } else if (ctx.Absent && ctx.Absent(h, k, l) && (ctx.Jbt == 0 || ctx.Jbt == 4 || ctx.Jbt == 10)) {
        // With magnetic information a reflection absent by the space group may still have magnetic
        // intensity, so it is kept with a negative code instead of being excluded.
        if (ctx.Magnetic_Info) {
          ref.ICOD = -domain;
        } else {
          L.push_back(rt::sformat("(a,3i4,a,i2,a)", " -> Reflection: (", h, k, l, ")  of domain ", domain,
                                  " is forbidden (excluded)"));
          // An excluded reflection is still stored and counted in the set's total; code 0 only
          // keeps it out of the sums.
          ref.ICOD = 0;
        }
      }
      if (!ctx.Lambda_Half_Active) ref.IWW = 0;
      else if (ctx.Absent && ctx.Absent(2 * h, 2 * k, 2 * l) && (ctx.Jbt == 0 || ctx.Jbt == 10)) ref.IWW = 0;
      else ref.IWW = domain;
      // A zero sigma is replaced before the statistics, which divide by it; satellite lists use
      // another replacement value.
      if (sig < 1.0e-8f) sig = 2.0f;
    } else {
      ref.ICOD = domain;
      ref.IHKL = ivk;
      if (sig < 1.0e-8f) sig = 0.001f;
    }
    ref.SIGM = sig;

    if (ref.ICOD != 0) {
      const float t = rmub * sig;
      if (fr) {
        // The information of a flipping ratio is its distance from 1. With R = 1.08, sigma 0.02
        // and Rmub 3, 0.08 exceeds 0.06 and it is observed. SumF2 and SumF2w therefore hold sums
        // over |R - 1|.
        const float d = std::fabs(f - 1.0f);
        if (d >= t) {
          st.Nobserv += 1;
          st.Sum_R += f;
          st.Sum_R_Sig2 += (f / sig) * (f / sig);
          st.SumF2 += d;
          st.SumF2w += (d / sig) * (d / sig);
          sum_sig2 += sig * sig;
        }
      } else if (f >= t) {
        // For F data these are still sums of F, although they go into the F2 fields; the block
        // after the loop moves them.
        st.Nobserv += 1;
        st.SumF2 += f;
        st.SumF2w += (f / sig) * (f / sig);
        sum_sig2 += sig * sig;
        if (satellites) {
          if (ivk == 0) st.Nobserv_Main += 1, st.SumF2_Main += f, st.SumF2w_Main += (f / sig) * (f / sig);
          else st.Nobserv_Sat += 1, st.SumF2_Sat += f, st.SumF2w_Sat += (f / sig) * (f / sig);
        }
      }
    }

    ref.REFS(4) = s;
    if (ctx.Irf == -4) ref.ASFA = r[0], ref.BSFA = r[1];
    if (!satellites && ctx.Integrated_Pattern) {
      // The first reflection sets both limits, so the initial zeros never act as a minimum.
      if (!th_set) thmin = thmax = s, th_set = true;
      else thmin = std::min(thmin, s), thmax = std::max(thmax, s);
    }

    if (!cluster) {
      if (fr && !satellites) {
        // Without an orientation matrix the first final real is GAM itself, and the other items
        // come one place later than in the branch below.
        if (out.Header.Has_UB == 0) {
          ref.GAM = r[0];
          if (nuclear_sf == 0) ref.REFS(1) = r[1], ref.REFS(2) = r[2], ref.REFS(3) = r[3];
          else ref.REFS(5) = r[1], ref.REFS(6) = r[2], ref.REFS(1) = r[3], ref.REFS(2) = r[4], ref.REFS(3) = r[5];
        } else {
          if (nuclear_sf == 0) ref.REFS(1) = r[0], ref.REFS(2) = r[1], ref.REFS(3) = r[2];
          else ref.REFS(5) = r[0], ref.REFS(6) = r[1], ref.REFS(1) = r[2], ref.REFS(2) = r[3], ref.REFS(3) = r[4];
          const auto& u = out.Header.UB;
          float q[3];
          // The scattering vector is UB times the indices. GAM is 1 - qz^2/q^2, the squared sine
          // of its angle to the third axis: q = (1, 0, 1) gives 0.5. A zero vector gives 0 instead
          // of a division by zero.
          for (int i = 1; i <= 3; ++i) q[i - 1] = u(i, 1) * hx + u(i, 2) * ky + u(i, 3) * lz;
          const float q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
          ref.GAM = q2 > 0.0f ? 1.0f - q[2] * q[2] / q2 : 0.0f;
        }
      } else if (tof) {
        const float lam = r[0];
        const float sth = lam * s;  // sin theta of the reflection at its own wavelength
        ref.REFS(5) = r[0];
        ref.REFS(6) = r[2];
        // With lam = 2, s = 0.25 (sth 0.5), r[3] = 1 and a volume of 100 this is 1000 x 16 /
        // (10000 x 0.25) = 6.4. A zero angle gives 0.
        ref.REFS(1) = sth > 0.0f ? 1000.0f * r[3] * lam * lam * lam * lam / (ctx.Volume * ctx.Volume * sth * sth) : 0.0f;
        // The second final real is 2theta in degrees. The coefficients follow the phase's model,
        // not the header's ext_type; for other models REFS(2) and REFS(3) stay 0.
        const float c = std::cos(r[1] * Vardex_Constants::Rad_Per_Deg_F);
        if (ctx.Extinction_Model == 2) ref.REFS(2) = BC_Gaussian_A(c), ref.REFS(3) = BC_Gaussian_B(c);
        else if (ctx.Extinction_Model == 3) ref.REFS(2) = BC_Lorentzian_A(c), ref.REFS(3) = BC_Lorentzian_B(c);
      } else {
        ref.REFS(1) = r[0], ref.REFS(2) = r[1], ref.REFS(3) = r[2];
      }
      // Runs after the file's own values were stored, because the computed terms replace them when
      // the header asks for it.
      if (!satellites && ext_type != 0 && !tof) {
        const float sl = s * lambda;
        // sl is sin theta. The open range keeps asin defined and sin 2theta above zero; outside it
        // the values from the file remain.
        if (sl < 1.0f && sl > 0.0f) {
          const float th = std::asin(sl);
          const float s2t = std::sin(2.0f * th);
          // With lambda 1, s = 0.5 and a volume of 100, theta is 30 degrees and the term is 2000 /
          // (10000 x 0.866) = 0.231.
          ref.REFS(1) = 2000.0f * lambda * lambda * lambda / (ctx.Volume * ctx.Volume * s2t);
          const float c = std::cos(2.0f * th);
          // The codes of ext_type differ from the phase's model codes: here 1 is Gaussian and 2
          // Lorentzian, there 2 and 3. Types 3 and 4 replace only REFS(1).
          if (ext_type == 1) ref.REFS(2) = BC_Gaussian_A(c), ref.REFS(3) = BC_Gaussian_B(c);
          else if (ext_type == 2) ref.REFS(2) = BC_Lorentzian_A(c), ref.REFS(3) = BC_Lorentzian_B(c);
        }
      }
    } else {
      ref.ICOD = 1;
      if (satellites) ref.MLT = dom;
      if (ipow == 2) {
        if (!satellites) ref.MLT = ctx.Multiplicity ? ctx.Multiplicity(h, k, l) : 1;
        const float x = lambda * lambda * s * s;
        // x is sin^2 theta: lambda 1.54 and s = 0.7 give 1.16, which no angle can produce.
        // Stopping here also keeps the square root below real.
        if (x > 1.0f) {
          const std::string t = rt::sformat("(a,3f6.2)",
                                            " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:",
                                            hx, ky, lz);
          L.push_back(" -> " + t);
          S.push_back(t);
          return fail(out, " Error in the list of reflections ");
        }
        const float mu = jtyp == 0 ? mur : polarp;
        ref.REFS(1) = static_cast<float>(ref.MLT) *
                      Powder_Cluster_Lp_Absorption(jtyp, c_monok, k_polar, mu, x, std::sqrt(1.0f - x));
      } else {
        ref.REFS(1) = 1.0f;
      }
    }
    out.Reflections.push_back(std::move(ref));
  }

  // Also reached when every line was passed over for its indices or its d spacing, not only when
  // the list ended at once.
  if (out.Reflections.empty()) {
    S.push_back(" No reflection read: Probably the format given in the INT file is wrong");
    S.push_back(" The used format is: " + out.Format);
    S.push_back(" Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    S.push_back(" In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    return fail(out, " Zero reflections!! ");
  }
  const int own = count - ctx.Count_Before;
  out.Count = count;
  out.Header.Lambda = lambda;
  out.Header.Itypdata = itypdata;
  out.Header.iPow = ipow;
  // The last reflection read has the lowest index. With Max_Reflx 1000, 10 earlier reflections and
  // 3 of this set, First is 988 and Last 990.
  out.Header.First = Storage_Index(ctx.Max_Reflx, count);
  out.Header.Last = ctx.Max_Reflx - ctx.Count_Before;
  out.Polarp = polarp;
  out.Polarm = polarm;
  out.Nuclear_SF = nuclear_sf;
  out.Thmin = thmin, out.Thmax = thmax, out.Thmin_Set = th_set;

  // Sums of F: F data become F2 here, and the F2 sums are formed again from the converted values.
  auto counted = [&](const Intensity_Reflection& r) { return rmub * r.SIGM <= r.FOBS && r.ICOD != 0; };
  if (itypdata == 1) {
    // The sums gathered while reading are sums of F here; they must be moved before the F2 fields
    // are cleared.
    st.SumF = st.SumF2, st.SumF_Main = st.SumF2_Main, st.SumF_Sat = st.SumF2_Sat;
    // sigma(F2) = 2 F sigma(F), formed before FOBS is squared: F = 10 with sigma 0.5 becomes 100
    // with sigma 10. A negative F is left as read.
    for (auto& r : out.Reflections)
      if (r.FOBS >= 0.0f) r.SIGM = 2.0f * r.FOBS * r.SIGM, r.FOBS = r.FOBS * r.FOBS;
    st.SumF2 = st.SumF2w = st.SumF2_Main = st.SumF2w_Main = st.SumF2_Sat = st.SumF2w_Sat = 0.0f;
    sum_sig2 = 0.0f;
    for (const auto& r : out.Reflections) {
      if (!counted(r)) continue;
      // Here w is a variance that divides, not a weight. It is 1 for unit weighting, and is scaled
      // by the last reduced chi2 when Rmuc exceeds 0.9; sum_sig2 keeps the unscaled variances.
      float w = r.SIGM * r.SIGM;
      if (ctx.Iwg == 1) w = 1.0f;
      if (ctx.Rmuc > 0.9f && ctx.Last_Chi2 > 0.1f) w *= ctx.Last_Chi2;
      st.SumF2 += r.FOBS;
      sum_sig2 += r.SIGM * r.SIGM;
      st.SumF2w += r.FOBS * r.FOBS / w;
      if (satellites) {
        // In satellite lists IHKL is the vector index, so 0 selects the main reflections.
        if (r.IHKL == 0) st.SumF2_Main += r.FOBS, st.SumF2w_Main += r.FOBS * r.FOBS / w;
        else st.SumF2_Sat += r.FOBS, st.SumF2w_Sat += r.FOBS * r.FOBS / w;
      }
    }
  } else if (itypdata == 2) {
    st.SumF = st.SumF2;
  } else {
    for (const auto& r : out.Reflections) {
      if (!counted(r)) continue;
      // With Rmub not negative, the counted test leaves no negative FOBS for the root.
      const float q = std::sqrt(r.FOBS);
      st.SumF += q;
      if (r.IHKL == 0) st.SumF_Main += q;
      else st.SumF_Sat += q;
    }
  }

  // Besides reporting an unusable set, this keeps the division by Nobserv below from dividing by
  // zero.
  if (st.Nobserv == 0) {
    S.push_back(rt::sformat("(a,f4.1,a)", " No reflection with F2 >", rmub, "* sF2 in the integrated intensity file"));
    return fail(out, " No observed reflections (Nobserv = 0)!! ");
  }
  st.Mean_Variance = sum_sig2 / static_cast<float>(st.Nobserv);
  // For F data the weighted sums were formed with w = 1, so this division gives them the common
  // weight 1/Mean_Variance.
  if (ctx.Iwg == 1 && st.Mean_Variance > 0.0f) {
    st.SumF2w /= st.Mean_Variance;
    if (satellites) st.SumF2w_Main /= st.Mean_Variance, st.SumF2w_Sat /= st.Mean_Variance;
  }

  List_Set_Sums(L, rmub, st, own, ctx.Iwg);
}

// Appends to the lines already present. Nobserv and nref can differ, as nref also includes
// excluded and weak reflections.
void List_Set_Sums(std::vector<std::string>& L, float rmub, const Intensity_Set_Statistics& st, int nref, int iwg) {
  namespace rt = vx::rt;
  L.push_back(rt::sformat("(a,f4.1,a)", " -> Reflections included only when F2>", rmub, "* sF2"));
  L.push_back(rt::sformat("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv, " -> Total Number of reflections: ", nref));
  L.push_back(rt::sformat("(a,f12.1,a,f12.1,a,f12.1)", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:", st.SumF2w));
  L.push_back("");
  L.push_back(" => Weighting Scheme:");
  // Mean_Variance must already be the quotient, not the running sum; it is listed for this scheme
  // alone. Codes other than 1 and 2 are listed as conventional weights.
  if (iwg == 1) {
    L.push_back(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    L.push_back(rt::sformat("(a,f12.1)", "    Mean Variance for unit Weighting:", st.Mean_Variance));
  } else if (iwg == 2) {
    L.push_back(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    L.push_back("");
  } else {
    L.push_back(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
    L.push_back("");
  }
}

}  // namespace Vardex_Sxtal_Data
