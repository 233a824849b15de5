// The current instrument: its geometry file, the built-in defaults and the orientation matrix.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/system.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;
using M3f = vx::rt::M3<float>;

namespace detail {

// Blanks, commas, tabs and carriage returns separate items, and several in a row count as one, so
// "1,,2" gives two items. Quotes keep separators inside an item: 'a b', 2 gives "a b" and "2". An
// empty pair of quotes gives an empty item.
std::vector<std::string> free_items(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      // A quoted text item; a doubled quote inside stands for one.
      std::string t;
      size_t j = i + 1;
      for (; j < n; ++j) {
        if (s[j] == c) {
          // Inside single quotes, it''s is read as it's: the first quote is stored, the second is
          // skipped, and the item goes on.
          if (j + 1 < n && s[j + 1] == c) {
            t.push_back(c);
            ++j;
            continue;
          }
          break;
        }
        t.push_back(s[j]);
      }
      out.push_back(t);
      // j stands on the closing quote, or at n if there is none; i then becomes n + 1, which also
      // ends the outer loop.
      i = j + 1;
      continue;
    }
    size_t j = i;
    while (j < n && s[j] != ' ' && s[j] != ',' && s[j] != '\t' && s[j] != '\r') ++j;
    out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool item_real(const std::string& t, float& v) {
  if (t.empty()) return false;
  std::string s = t;
  // Fortran writes double precision exponents with D, which strtof does not accept: "1.5D2" is
  // turned into "1.5e2" and gives 150.
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  // The whole item must be a number, so "12mm" is refused, as are infinities, overflowing values
  // and NaN. v is written only on success, which lets callers keep a default in it.
  if (end == s.c_str() || *end != '\0' || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool item_int(const std::string& t, int& v) {
  if (t.empty()) return false;
  char* end = nullptr;
  const long x = std::strtol(t.c_str(), &end, 10);
  // strtol works in long, so the range of int is checked before the cast: where long is wider,
  // 3000000000 is refused here. "12.5" fails because the point is left over.
  if (end == t.c_str() || *end != '\0' || x > 2147483647L || x < -2147483647L - 1) return false;
  v = static_cast<int>(x);
  return true;
}

}  // namespace detail

namespace {

using detail::free_items;
using detail::item_int;
using detail::item_real;

// Free-format reads that go on from line to line, as a read of more values than a line holds does.
struct Line_Reader {
  // This is a reference, so the lines must outlive the reader.
  const std::vector<std::string>& lines;
  // Read_Current_Instrm advances the same index in its keyword loop, so lines taken here as table
  // data are not looked at again as keywords.
  size_t next = 0;  // 0-based index of the next line

  bool take(size_t k, std::vector<std::string>& items) {
    items.clear();
    // A request for no values still uses up one line, as a Fortran read with an empty list does.
    if (k == 0) {
      if (next >= lines.size()) return false;
      ++next;
      return true;
    }
    // Items beyond k on the last line used are dropped, and the next call starts on a fresh line.
    // For k = 3, the lines "1 2" and "3 4" give 1, 2, 3, and the 4 is lost.
    while (items.size() < k) {
      if (next >= lines.size()) return false;
      for (const std::string& t : free_items(lines[next])) {
        if (items.size() < k) items.push_back(t);
      }
      ++next;
    }
    return true;
  }
  // v is resized and overwritten even when a later item fails, so its content counts only if the
  // result is true.
  bool reals(size_t k, std::vector<float>& v) {
    std::vector<std::string> items;
    if (!take(k, items)) return false;
    v.assign(k, 0.0f);
    for (size_t i = 0; i < k; ++i)
      if (!item_real(items[i], v[i])) return false;
    return true;
  }
};

// Unlike Line_Reader, this stays within the one value given: too few items are a failure, and
// surplus ones are ignored.
bool value_reals(std::string_view value, size_t k, std::vector<float>& v) {
  const std::vector<std::string> items = free_items(value);
  if (items.size() < k) return false;
  v.assign(k, 0.0f);
  for (size_t i = 0; i < k; ++i)
    if (!item_real(items[i], v[i])) return false;
  return true;
}

bool value_int(std::string_view value, int& v) {
  const std::vector<std::string> items = free_items(value);
  return !items.empty() && item_int(items[0], v);
}

// The match respects case and may lie anywhere in the text; "laue" in small letters does not
// count.
bool is_laue(const Diffractometer_Geometry& g) { return g.geom.str().find("Laue") != std::string::npos; }

// Upper limit for the product of the pixel counts, checked before a table of that size is
// allocated; 10000 x 10000 is just allowed.
constexpr std::int64_t Max_Table_Cells = 100000000;

// The efficiency table h x v, every element one; a count of 0 or below gives an empty dimension.
void unit_table(Mat<float>& alphas, int h, int v) {
  alphas.deallocate();
  alphas.allocate(std::max(h, 0), std::max(v, 0), 1.0f);
}

}  // namespace

// The setting matrix multiplies the UB from the left, and without one the identity is used, so
// that ub is stored unchanged. The stored ub is the product, not the argument.
void Update_Instrument_UB(float wave, const FMat<float, 3, 3>& ub, std::optional<FMat<float, 3, 3>> setting) {
  Current_Orient.setting = setting.value_or(M3f::identity());
  const M3f p = vx::rt::matmul(Current_Orient.setting, ub);
  // The inverse below needs a determinant clearly different from zero. On a singular product the
  // wavelength, ub and its inverse keep their former values.
  if (std::fabs(ORVL_Vector_Geometry::Determinant_R3(p)) < 1.0e-5f) {
    fail("Singular UB or Setting Matrix");
    return;
  }
  Current_Orient.orient_set = true;
  Current_Orient.wave = wave;
  Current_Orient.ub = p;
  Current_Orient.ub_inv = ORVL_Vector_Geometry::Inverse_R3(p);
}

// The file is read whole, then worked through keyword by keyword, with unknown keywords skipped.
// Order matters in places: NUM_ANG and NUM_DISP must precede their limits, and DIM_XY must precede
// DET_ALPHAS. An error returns at once, when the fields read so far have already been changed in
// Current_Instrm.
void Read_Current_Instrm(std::string_view file_name) {
  const std::string name = vx::rt::trim(file_name);
  std::vector<std::string> lines;
  {
    std::ifstream in;
    if (vx::rt::file_exists(name)) in.open(vx::rt::native(name));
    if (!in.is_open()) {
      fail("Error opening the file: " + name);
      return;
    }
    for (std::string s; std::getline(in, s);) {
      // Files with Windows line ends keep a carriage return after getline, which would otherwise
      // stick to the last word.
      if (!s.empty() && s.back() == '\r') s.pop_back();
      lines.push_back(s);
    }
  }
  Diffractometer_Geometry& g = Current_Instrm;
  // Only these fields are cleared; others that the file does not mention keep what the previous
  // instrument had, unless Reset_Current_Instrm was called before.
  g.det_offsets.fill(0.0f);
  g.ang_limits.fill(0.0f);
  g.disp_limits.fill(0.0f);
  g.setting = M3f::identity();
  g.wave_min = 0.5f;
  g.wave_max = 0.5f;
  bool ub_read = false, setting_read = false, alphas_read = false;
  // th and tv are the table size used when no DIM_XY line is given: 32 x 32.
  int n_ang = 0, n_disp = 0, th = 32, tv = 32;
  // Without a WAVE or WAVE_LIMITS line the orientation keeps the wavelength it has.
  float wave = Current_Orient.wave;
  M3f ub{}, setting = M3f::identity();
  const std::string err = "Error in file: " + name;
  Line_Reader rd{lines, 0};
  std::vector<float> v;
  while (rd.next < lines.size()) {
    std::string line = lines[rd.next++];
    // The cut applies to keyword lines only; table lines that rd reads itself are taken at full
    // length.
    if (line.size() > 120) line.resize(120);
    line = vx::rt::trim(vx::rt::adjustl(line));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    // Keywords may be in either case. Only a blank ends the keyword, and a line without one is all
    // keyword with an empty value.
    const std::string key = vx::rt::upper(line.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : vx::rt::trim(vx::rt::adjustl(line.substr(blank + 1)));
    if (key == "INFO") {
      g.info = value;
    } else if (key == "NAME") {
      g.name = value;
    } else if (key == "GEOM") {
      // The code and its text share the 15 characters of the field before the code is taken off.
      g.geom = value;
      const std::string held = g.geom.trimmed();
      int code = 0;
      // "2 4C-Diff Chi" gives igeom 2 and the text "4C-Diff Chi". The first word is taken off even
      // if it is no integer, and igeom then keeps its value.
      if (value_int(held, code)) g.igeom = code;
      const size_t b = held.find(' ');
      g.geom = b == std::string::npos ? std::string() : vx::rt::adjustl(held.substr(b + 1));
    } else if (key == "BLFR") {
      g.bl_frame = value;
    } else if (key == "DIST_UNITS") {
      g.dist_units = value;
    } else if (key == "ANGL_UNITS") {
      g.angl_units = value;
    } else if (key == "DET_TYPE") {
      g.det_type = value;
      // 2 holds unless the text contains "ipsd", which must then be followed by an integer: "Flat
      // ipsd 1" gives 1. The search is made in the stored field, not in the full value.
      g.ipsd = 2;
      const std::string held = g.det_type.str();
      const size_t at = held.find("ipsd");
      if (at != std::string::npos && !value_int(held.substr(at + 4), g.ipsd)) {
        fail(err + ", reading the type of detector (ipsd)");
        return;
      }
    } else if (key == "DIST_DET") {
      if (!value_reals(value, 1, v)) {
        fail(err + ", reading the distance sample-detector");
        return;
      }
      g.dist_det = v[0];
    } else if (key == "WAVE") {
      if (!value_reals(value, 1, v)) {
        fail(err + ", reading the wavelength");
        return;
      }
      // A single wavelength sets both limits and is also the one handed to the orientation matrix
      // at the end.
      g.wave_min = g.wave_max = wave = v[0];
    } else if (key == "WAVE_LIMITS") {
      if (!value_reals(value, 2, v)) {
        fail(err + ", reading the wavelength limits");
        return;
      }
      g.wave_min = v[0];
      g.wave_max = v[1];
      // As the instruments' files have always been read: half the difference of the limits.
      wave = (g.wave_max - g.wave_min) * 0.5f;
    } else if (key == "DIM_XY") {
      const std::vector<std::string> items = free_items(value);
      // The four numbers go into locals first, so a line that fails leaves the former detector
      // size untouched.
      float hs = 0.0f, vs = 0.0f;
      int hp = 0, vp = 0;
      if (items.size() < 4 || !item_real(items[0], hs) || !item_real(items[1], vs) || !item_int(items[2], hp) ||
          !item_int(items[3], vp) || std::int64_t{std::max(hp, 0)} * std::max(vp, 0) > Max_Table_Cells) {
        fail(err + ", reading the dimensions of the detector");
        return;
      }
      g.horiz_size = hs;
      g.vert_size = vs;
      // th and tv follow the new size, because DET_ALPHAS and the default table after the loop
      // take their dimensions from them.
      g.horiz_pixels = th = hp;
      g.vert_pixels = tv = vp;
    } else if (key == "GAPS_DET") {
      if (!value_reals(value, 2, v)) {
        fail(err + ", reading the gaps between anodes and between cathodes");
        return;
      }
      g.anode_gap = v[0];
      g.cathode_gap = v[1];
    } else if (key == "UBMAT") {
      // The matrix stands on the lines after the keyword, one row per read. It is only kept here
      // and applied after the loop, since the wavelength and the setting may come later in the
      // file.
      for (int r = 1; r <= 3; ++r) {
        if (!rd.reals(3, v)) {
          fail(err + ", reading the UB-matrix");
          return;
        }
        for (int c = 1; c <= 3; ++c) ub(r, c) = v[static_cast<size_t>(c - 1)];
      }
      ub_read = true;
    } else if (key == "SETTING") {
      if (!value_reals(value, 9, v)) {
        fail(err + ", reading the setting vectors");
        return;
      }
      // The nine values fill the matrix column by column: the fourth, v[3], goes to row 1 of
      // column 2.
      for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r) g.setting(r, c) = v[static_cast<size_t>(3 * (c - 1) + r - 1)];
      setting = g.setting;
      setting_read = true;
    } else if (key == "NUM_ANG" || key == "NUM_DISP") {
      const bool ang = key == "NUM_ANG";
      int k = 0;
      // If the number cannot be read, the count already in Current_Instrm stays and is used for
      // the limits.
      if (value_int(value, k)) {
        // The tables hold 15 angular and 10 displacement motors: more cannot be described.
        if (k > (ang ? 15 : 10)) {
          fail(err + (ang ? ", reading the angular limits" : ", reading the displacement limits"));
          return;
        }
        (ang ? g.num_ang : g.num_disp) = k;
      }
      (ang ? n_ang : n_disp) = ang ? g.num_ang : g.num_disp;
    } else if (key == "ANG_LIMITS" || key == "DISP_LIMITS") {
      const bool ang = key == "ANG_LIMITS";
      const int k = ang ? n_ang : n_disp;
      if (k == 0) {
        fail(err + (ang ? ", Number of angular motors missing!" : ", Number of displacement motors missing!"));
        return;
      }
      for (int i = 1; i <= k; ++i) {
        std::vector<std::string> items;
        float lo = 0.0f, hi = 0.0f, off = 0.0f;
        // Each motor starts on a new line with name, lower limit, upper limit and offset; a name
        // containing blanks must be quoted, or its second word would be read as the lower limit.
        if (!rd.take(4, items) || !item_real(items[1], lo) || !item_real(items[2], hi) || !item_real(items[3], off)) {
          fail(err + (ang ? ", reading the angular limits" : ", reading the displacement limits"));
          return;
        }
        if (ang) {
          g.ang_names(i) = items[0];
          g.ang_limits(i, 1) = lo;
          g.ang_limits(i, 2) = hi;
          g.ang_offsets(i) = off;
        } else {
          g.disp_names(i) = items[0];
          g.disp_limits(i, 1) = lo;
          g.disp_limits(i, 2) = hi;
          g.disp_offsets(i) = off;
        }
      }
    } else if (key == "DET_OFF") {
      if (!value_reals(value, 3, v)) {
        fail(err + ", reading the detector offsets");
        return;
      }
      for (int i = 1; i <= 3; ++i) g.det_offsets(i) = v[static_cast<size_t>(i - 1)];
    } else if (key == "DET_ALPHAS") {
      g.alphas.deallocate();
      g.alphas.allocate(std::max(th, 0), std::max(tv, 0), 0.0f);
      // Each j is a separate read of th values, which may run over several lines but must begin on
      // a new one. Too few values end the whole reading with an error.
      for (int j = 1; j <= tv; ++j) {
        if (!rd.reals(static_cast<size_t>(std::max(th, 0)), v)) {
          fail(err + ", reading the efficiency of 2D-detector");
          return;
        }
        for (int i = 1; i <= th; ++i) g.alphas(i, j) = v[static_cast<size_t>(i - 1)];
      }
      alphas_read = true;
    }
  }
  if (ub_read) {
    if (setting_read) Update_Instrument_UB(wave, ub, setting);
    else Update_Instrument_UB(wave, ub);
  }
  // Without DET_ALPHAS every pixel gets efficiency one. Laue instruments are left out, so no table
  // is made for them here.
  if (!alphas_read && !is_laue(g)) unit_table(g.alphas, th, tv);
  Current_Instrm_Set = true;
}

void Reset_Current_Instrm() {
  Current_Instrm = Diffractometer_Geometry{};
  Current_Instrm_Set = false;
  // The orientation goes too, so its wavelength no longer serves as the fallback for a geometry
  // file that gives none.
  Current_Orient = Instrm_Orientation{};
}

void Set_Default_Instrm(std::optional<bool> laue, std::optional<FVec<float, 2>> wave_limits) {
  Diffractometer_Geometry& g = Current_Instrm;
  // The presence of the argument selects the Laue instrument, whatever its value.
  const bool l = laue.has_value();
  g.det_offsets.fill(0.0f);
  g.disp_limits.fill(0.0f);
  g.disp_offsets.fill(0.0f);
  g.ang_limits.fill(0.0f);
  for (int i = 1; i <= 15; ++i) g.ang_names(i) = "";
  for (int i = 1; i <= 10; ++i) g.disp_names(i) = "";
  g.setting = M3f::identity();
  g.info = l ? "Default Laue diffractrometer" : "Default 4-cercles diffractrometer";
  g.name = l ? "LaueDiff" : "4C-Diff";
  g.geom = l ? "Laue" : "4C-Diff High-Chi, Eulerian cradle";
  g.igeom = l ? 3 : 2;
  // wave_limits has an effect only for the Laue instrument; otherwise the limits in Current_Instrm
  // stay as they are.
  if (l) {
    g.wave_min = wave_limits ? (*wave_limits)(1) : 0.7f;
    g.wave_max = wave_limits ? (*wave_limits)(2) : 5.5f;
  }
  g.horiz_size = l ? 256.0f : 64.0f;
  g.vert_size = l ? 198.0f : 64.0f;
  g.anode_gap = g.cathode_gap = l ? 0.0f : 2.0f;
  // With the sizes above this makes pixels of 0.1 in both directions for Laue (256 / 2560 and 198
  // / 1980) and of 2 otherwise (64 / 32).
  g.horiz_pixels = l ? 2560 : 32;
  g.vert_pixels = l ? 1980 : 32;
  g.ang_names(1) = l ? "Gamma" : "2Theta";
  g.ang_limits(1, 1) = 2.0f;
  g.ang_limits(1, 2) = l ? 175.0f : 130.0f;
  g.bl_frame = "z-up";
  g.dist_units = "mm";
  g.angl_units = "deg";
  g.det_type = "Flat_rect";
  g.ipsd = 2;
  g.dist_det = 488.0f;
  g.num_ang = 4;
  g.num_disp = 0;
  const char* names[] = {"Omega", "Chi", "Phi"};
  const float lims[3][2] = {{1.0f, 49.0f}, {77.0f, 202.0f}, {-180.0f, 180.0f}};
  // Motor 1 was set above, so these three take places 2 to 4, which makes up the four of num_ang.
  for (int i = 0; i < 3; ++i) {
    g.ang_names(i + 2) = names[i];
    g.ang_limits(i + 2, 1) = lims[i][0];
    g.ang_limits(i + 2, 2) = lims[i][1];
  }
  // This has to follow the pixel counts, which give the table its size: 2560 x 1980 is 5068800
  // elements for Laue, 1024 otherwise.
  unit_table(g.alphas, g.horiz_pixels, g.vert_pixels);
  // Rows of the default UB; the matrix is held by columns.
  const M3f ub{-0.0989455f, 0.0671905f, -0.1005396f, 0.0045075f, -0.1487497f, -0.0642365f,
               -0.1588914f, -0.0460609f, 0.0607861f};
  // The determinant of this matrix is about 0.00425, far above the limit of 1.0e-5, so the update
  // is not refused as singular.
  Update_Instrument_UB(l ? 2.0f : 0.71f, ub);
  Current_Instrm_Set = true;
}

}  // namespace ORVL_Instrument_Runs
