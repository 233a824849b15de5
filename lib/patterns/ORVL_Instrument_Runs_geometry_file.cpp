// The current instrument written back: the geometry file updated in place, its two written forms, and frames as images.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;
using M3f = vx::rt::M3<float>;

namespace {

// A case-sensitive search of the geometry text. Its answer decides in both written forms whether a
// pair of wavelength limits or a single wavelength is written.
bool is_laue(const Diffractometer_Geometry& g) { return g.geom.str().find("Laue") != std::string::npos; }

// A motor name as a free-format item: quoted when a blank, a comma or a quote would split it on reading.
std::string motor_name(const Text<12>& name) {
  // The trimmed copy is what gets tested, so the blanks that pad a short name do not count as a
  // reason to quote it.
  const std::string t = name.trimmed();
  if (t.find_first_of(" ,'\"") == std::string::npos) return name.str();
  std::string q = "'";
  for (char c : t) {
    q.push_back(c);
    // A quote inside the name is doubled: it's becomes 'it''s', which is 7 characters and is then
    // padded to 12. A longer quoted name is not cut, since cutting would lose its closing quote.
    if (c == '\'') q.push_back(c);
  }
  q.push_back('\'');
  if (q.size() < 12) q.resize(12, ' ');
  return q;
}

// Only lengthens: a line of 120 characters or more comes back unchanged.
std::string pad120(std::string s) {
  if (s.size() < 120) s.resize(120, ' ');
  return s;
}

// Writes the lines to a fresh file beside path and renames it over path; false (nothing left behind) on failure.
// The new file takes the permissions of the geometry file it stands for.
bool replace_file(const std::string& path, const std::vector<std::string>& lines, const std::string& model) {
  // The temporary file must stand in the same directory as path, because rename replaces a file in
  // one step only within one file system. mkstemp overwrites the six X in place, so tmp holds the
  // real name afterwards.
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  struct stat st {};
  // mkstemp creates the file for its owner alone; without this step the replaced file would lose
  // the access its group and others had. When the model cannot be read, the narrow permissions
  // stay.
  if (::stat(model.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "w");
  // The stream does not own the descriptor until fdopen succeeds, so it is closed by hand here;
  // later fclose closes both.
  if (f == nullptr) {
    ::close(fd);
    std::remove(tmp.c_str());
    return false;
  }
  bool ok = true;
  for (const std::string& l : lines) {
    if (std::fputs(l.c_str(), f) < 0 || std::fputc('\n', f) == EOF) {
      ok = false;
      break;
    }
  }
  // Buffered text may reach the disk only at the close, so a full disk can show up here first. The
  // result has to be known before the rename.
  if (std::fclose(f) != 0) ok = false;
  // The rename is tried only after a complete write, so on any failure path still holds its old
  // content.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Reads the whole file into memory, finds the lines to change, writes the backup, and only then
// edits and replaces. Each refusal before the edit returns with the geometry file and the
// instrument in memory as they were.
void Update_Instrm_File(std::string_view file_name, const FMat<float, 3, 3>& ub, float wave) {
  if (!Current_Instrm_Set) {
    fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  const std::string name = vx::rt::trim(file_name);
  const std::string path = vx::rt::native(name);
  std::vector<std::string> lines;
  bool read_whole = false;
  if (vx::rt::file_exists(name)) {
    std::ifstream in(path);
    if (in) {
      for (std::string s; std::getline(in, s);) {
        // A carriage return left in place would end up in front of the padding blanks. The file is
        // therefore written back with plain newlines.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        lines.push_back(s);
      }
      // The loop also stops on a read error, and then the end-of-file flag is not set. Without
      // this distinction a partly read file would be written back shortened.
      read_whole = in.eof();
    }
  }
  // A file that is missing, cannot be opened or is empty ends here alike, since none of them gives
  // a line.
  if (lines.empty()) {
    fail("Error opening the file: " + name + " => ZERO lines found!");
    return;
  }
  if (!read_whole) {
    fail("Error opening the file: " + name);
    return;
  }
  // Lines to change: the first WAVE line and the first UBMAT block.
  int wave_line = 0, ub_line = 0;
  size_t wave_col = 0;
  // Positions are kept counting from 1, so that 0 can mean not found; the search ends as soon as
  // both keywords have one.
  for (size_t k = 0; k < lines.size() && (wave_line == 0 || ub_line == 0); ++k) {
    const std::string& l = lines[k];
    const size_t lead = l.find_first_not_of(' ');
    // Blank lines and lines whose first character is ! or # are passed over, so a commented-out
    // keyword is not taken for a real one.
    if (lead == std::string::npos || l[lead] == '!' || l[lead] == '#') continue;
    const size_t blank = l.find(' ', lead);
    const std::string key = vx::rt::upper(l.substr(lead, blank == std::string::npos ? std::string::npos : blank - lead));
    if (key == "WAVE") {
      // The number of characters to keep before the new value. In "  WAVE 1.25" the blank is at
      // index 6, so 7 are kept; a bare "WAVE" gives 5, one more than its length, to make room for
      // a blank.
      wave_line = static_cast<int>(k) + 1;
      // Up to the keyword's blank in the line as it stands, so an indented keyword stays whole.
      wave_col = blank == std::string::npos ? l.size() + 1 : blank + 1;
    } else if (key == "UBMAT") {
      ub_line = static_cast<int>(k) + 1;
    }
  }
  if (wave_line == 0 || ub_line == 0 || ub_line + 3 > static_cast<int>(lines.size())) {
    fail("Error updating the file: " + name + " => no WAVE line or no complete UBMAT block");
    return;
  }
  std::vector<std::string> backup;
  backup.reserve(lines.size());
  for (const std::string& l : lines) backup.push_back(pad120(l));
  // The backup has to succeed before anything is changed. It holds the old lines padded to 120
  // characters and without carriage returns, so it is not a byte-for-byte copy.
  if (!replace_file(path + ".bak", backup, path)) {
    fail("Error opening the backup file: " + name + ".bak");
    return;
  }
  std::string& wl = lines[static_cast<size_t>(wave_line - 1)];
  // Drops the old value and anything after it on the line, then fills with a blank if the keyword
  // had none. With 1.2345 the line "WAVE 1.5" becomes "WAVE    1.23450".
  wl.resize(std::min(wl.size(), wave_col), ' ');
  wl.resize(wave_col, ' ');
  wl += vx::rt::sformat("(f10.5)", wave);
  // With ub_line counted from 1, index ub_line - 1 is the keyword itself, so r = 1 to 3 reach the
  // three rows below it. The old rows are replaced whole.
  for (int r = 1; r <= 3; ++r)
    lines[static_cast<size_t>(ub_line - 1 + r)] = vx::rt::sformat("(3f12.7)", ub(r, 1), ub(r, 2), ub(r, 3));
  for (std::string& l : lines) l = pad120(l);
  // The setting is passed on as the record already holds it; only the wavelength and the matrix
  // are new.
  Update_Instrument_UB(wave, ub, Current_Instrm.setting);
  if (!replace_file(path, lines, path)) fail("Error updating the file: " + name);
}

// Writes the record either with the reader's keywords or as a listing for people. The keyword form
// is chosen by file_form being given at all, whatever its value; without a unit the output goes to
// unit 6.
void Write_Current_Instrm(std::optional<int> unit, std::optional<bool> file_form) {
  const int u = unit.value_or(6);
  const Diffractometer_Geometry& g = Current_Instrm;
  const Instrm_Orientation& o = Current_Orient;
  const bool laue = is_laue(g);
  using vx::rt::write;
  if (file_form.has_value()) {
    write(u, "(a,a)", "INFO ", g.info.str());
    write(u, "(a,a)", "NAME ", g.name.str());
    // The code left-adjusted with one blank, so that the reader's 15 characters hold the description again.
    write(u, "(a,a,a,a)", "GEOM ", std::to_string(g.igeom), " ", g.geom.str());
    write(u, "(a,a)", "BLFR ", g.bl_frame.str());
    write(u, "(a,a)", "DIST_UNITS ", g.dist_units.str());
    write(u, "(a,a)", "ANGL_UNITS ", g.angl_units.str());
    // A detector text read from a file holds its code already: it is written once.
    std::string det = g.det_type.str();
    const size_t at = det.find("ipsd");
    if (at != std::string::npos) det.resize(at);
    write(u, "(a,a,a,i3)", "DET_TYPE ", vx::rt::trim(det), " ipsd ", g.ipsd);
    write(u, "(a,f8.3)", "DIST_DET ", g.dist_det);
    write(u, "(a,2f8.3,2i5)", "DIM_XY ", g.horiz_size, g.vert_size, g.horiz_pixels, g.vert_pixels);
    write(u, "(a,2f8.4)", "GAPS_DET ", g.anode_gap, g.cathode_gap);
    if (laue) {
      // The limits in the reader's keyword; a WAVE line would set both limits to one value.
      write(u, "(a,2f8.3)", "WAVE_LIMITS ", g.wave_min, g.wave_max);
    } else {
      write(u, "(a,f8.5)", "WAVE ", o.wave);
      // The reader combines the UB with the setting again: the file holds the UB before the setting.
      const M3f given = vx::rt::matmul(ORVL_Vector_Geometry::Inverse_R3(o.setting), o.ub);
      write(u, "(a)", "UBMAT");
      for (int r = 1; r <= 3; ++r) write(u, "(3f14.9)", given(r, 1), given(r, 2), given(r, 3));
    }
    std::string set = "SETTING ";
    // The setting goes out column by column, the row index running fastest: (1,1), (2,1), (3,1),
    // (1,2) and so on.
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r) set += vx::rt::sformat("(f6.1)", g.setting(r, c));
    write(u, "(a)", set);
    write(u, "(a,i4)", "NUM_ANG  ", g.num_ang);
    write(u, "(a,i4)", "NUM_DISP ", g.num_disp);
    // A limits line without motors would make the reader refuse the file.
    if (g.num_ang > 0) {
      write(u, "(a)", "ANG_LIMITS");
      // The loop stops at 15 motors even when the count is larger; the displacement motors below
      // stop at 10 in the same way.
      for (int i = 1; i <= std::min(g.num_ang, 15); ++i)
        write(u, "(a,a,2f8.2,f10.4)", "      ", motor_name(g.ang_names(i)), g.ang_limits(i, 1), g.ang_limits(i, 2),
              g.ang_offsets(i));
    }
    if (g.num_disp > 0) {
      write(u, "(a)", "DISP_LIMITS");
      for (int i = 1; i <= std::min(g.num_disp, 10); ++i)
        write(u, "(a,a,2f8.2,f10.4)", "      ", motor_name(g.disp_names(i)), g.disp_limits(i, 1), g.disp_limits(i, 2),
              g.disp_offsets(i));
    }
    write(u, "(a,3f10.4)", "DET_OFF ", g.det_offsets(1), g.det_offsets(2), g.det_offsets(3));
    const int h = g.horiz_pixels, v = g.vert_pixels;
    // The table is written only when it covers the whole detector, as the loops index it up to h
    // and v. Each vertical pixel gives one line of h fields of 8 characters, so 512 pixels make a
    // line of 4096.
    if (!laue && h < 513 && v < 513 && g.alphas.allocated() && g.alphas.extent(1) >= h && g.alphas.extent(2) >= v) {
      write(u, "(a)", "DET_ALPHAS");
      for (int j = 1; j <= v; ++j) {
        std::string row;
        for (int i = 1; i <= h; ++i) row += vx::rt::sformat("(f8.4)", g.alphas(i, j));
        write(u, "(a)", row);
      }
    }
    return;
  }
  const std::string dashes = std::string(" ").append(75, '-');
  write(u, "(a)", dashes);
  write(u, "(a)", " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  write(u, "(a)", dashes);
  write(u, "(a)", " ");
  write(u, "(a,a)", "        INFO: ", g.info.str());
  write(u, "(a,a)", "        NAME: ", g.name.str());
  write(u, "(a,a)", "        GEOM: ", g.geom.str());
  write(u, "(a,a)", "    BL_FRAME: ", g.bl_frame.str());
  write(u, "(a,a)", "  DIST_UNITS: ", g.dist_units.str());
  write(u, "(a,a)", "  ANGL_UNITS: ", g.angl_units.str());
  write(u, "(a,a)", "    DET_TYPE: ", g.det_type.str());
  const std::string du = g.dist_units.str();
  write(u, "(a,f8.3,a,a)", "  DIST_SDETR: ", g.dist_det, " ", du);
  if (laue) {
    write(u, "(a,f8.3,a)", "  LAMBDA_MIN: ", g.wave_min, " Angstroms");
    write(u, "(a,f8.3,a)", "  LAMBDA_MAX: ", g.wave_max, " Angstroms");
  }
  write(u, "(a,f8.3,a,a)", "  HORIZ_SIZE: ", g.horiz_size, " ", du);
  write(u, "(a,f8.3,a,a)", "   VERT_SIZE: ", g.vert_size, " ", du);
  write(u, "(a,f8.3,a,a)", "   ANODE_GAP: ", g.anode_gap, " ", du);
  write(u, "(a,f8.3,a,a)", " CATHODE_GAP: ", g.cathode_gap, " ", du);
  write(u, "(a,i5)", "  HORIZ_PXEL: ", g.horiz_pixels);
  write(u, "(a,i5)", "   VERT_PXEL: ", g.vert_pixels);
  if (g.num_ang > 0) {
    write(u, "(a,i5)", "  NUMBER_ANG: ", g.num_ang);
    write(u, "(a)", "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    for (int i = 1; i <= std::min(g.num_ang, 15); ++i)
      write(u, "(a,a,3f9.3)", "         ", g.ang_names(i).str(), g.ang_limits(i, 1), g.ang_limits(i, 2),
            g.ang_offsets(i));
  }
  if (g.num_disp > 0) {
    write(u, "(a,i5)", "  NUMBER_DISP: ", g.num_disp);
    write(u, "(a)", "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (int i = 1; i <= std::min(g.num_disp, 10); ++i)
      write(u, "(a,a,3f9.3)", "         ", g.disp_names(i).str(), g.disp_limits(i, 1), g.disp_limits(i, 2),
            g.disp_offsets(i));
  }
  write(u, "(a,3f8.2)", "  DET_OFFSET: ", g.det_offsets(1), g.det_offsets(2), g.det_offsets(3));
  const char* e[] = {"   e1_COMPNT: ", "   e2_COMPNT: ", "   e3_COMPNT: "};
  // Each line shows one column of the setting, that is, the three components of one vector.
  for (int c = 1; c <= 3; ++c) write(u, "(a,3f8.3)", e[c - 1], g.setting(1, c), g.setting(2, c), g.setting(3, c));
  write(u, "(a)", " ");
  write(u, "(a)", "       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  write(u, "(a)", dashes);
  write(u, "(a)", " ");
  // This is the matrix with the setting already applied, unlike the UBMAT block of the keyword
  // form, which takes the setting out again.
  for (int r = 1; r <= 3; ++r)
    write(u, "(a,3f11.6,a,3f11.5)", "  ", o.ub(r, 1), o.ub(r, 2), o.ub(r, 3), "        ", o.ub_inv(r, 1),
          o.ub_inv(r, 2), o.ub_inv(r, 3));
  write(u, "(a)", " ");
  if (!laue) write(u, "(a,f8.4,a)", "  WAVELENGTH:", o.wave, " angstroms");
}

// Spreads one column of counts over the detector plane. The index f is the column in num.counts,
// not the frame's number in the file, which differs when only selected frames were loaded. An
// unsuitable frame, or an orientation other than 1 to 4, copies no counts and sets no error.
void Frame_To_Image(int f, int orientation, const SXtal_Numor& num, Mat<float>& image, std::optional<bool> efficiencies) {
  const int h = Current_Instrm.horiz_pixels, v = Current_Instrm.vert_pixels;
  // Only a frame the run holds whole, into an image that holds the detector.
  const bool frame_ok = h > 0 && v > 0 && num.counts.allocated() && f >= 1 && f <= num.counts.extent(2) &&
                        static_cast<long long>(h) * v <= num.counts.extent(1) && image.allocated() &&
                        image.extent(1) >= h && image.extent(2) >= v;
  if (frame_ok) {
    // Positions are worked out in 64 bits; the check above keeps h times v within the extent of
    // counts, so narrowing to int loses nothing.
    auto c = [&](long long n) { return num.counts(static_cast<int>(n), f); };
    // Counts run along x first: with h = 4, the pixel x = 3, z = 2 takes value 7.
    if (orientation == 1 || orientation == 2) {
      for (int z = 1; z <= v; ++z)
        for (int x = 1; x <= h; ++x) image(x, z) = c(static_cast<long long>(z - 1) * h + x);
    } else if (orientation == 3) {
      // Here counts run along the vertical first, and the columns fill from the far side: with h =
      // 4 and v = 3, value 4 (i = 2, k = 1) goes to image(3, 1).
      for (int i = 1; i <= h; ++i)
        for (int k = 1; k <= v; ++k) image(h + 1 - i, k) = c(static_cast<long long>(i - 1) * v + k);
    } else if (orientation == 4) {
      // Both axes are reversed, a half turn of the first case: with h = 4 and v = 3, value 1 goes
      // to image(4, 3).
      for (int z = 1; z <= v; ++z)
        for (int x = 1; x <= h; ++x) image(h + 1 - x, v + 1 - z) = c(static_cast<long long>(z - 1) * h + x);
    }
  }
  if (efficiencies.value_or(false) && image.allocated() && Current_Instrm.alphas.allocated()) {
    // The table is matched to positions in the finished image, after the reorientation, not to the
    // order of the counts.
    const Mat<float>& a = Current_Instrm.alphas;
    // Pixels beyond the efficiency table have none to apply.
    const int n1 = std::min(image.extent(1), a.extent(1)), n2 = std::min(image.extent(2), a.extent(2));
    for (int j = 1; j <= n2; ++j)
      for (int i = 1; i <= n1; ++i) image(i, j) *= a(i, j);
  }
}

}  // namespace ORVL_Instrument_Runs
