/*
 * Parses the text of a resolution file into one record shared by the whole program, replaced at
 * the start of each read. The title line comes first because the resolution number found there
 * decides how a later D2TOF line is read. After it, a line goes by its keyword to a branch that
 * reads values from a fixed column and raises a flag when they parse, or, with no known keyword,
 * by how many numbers it holds. A line that fails to parse is not an error: its flag just stays as
 * it was.
 */
#include "core/vanex_irf_file.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/listio.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

struct vanex_irf_file::IRF_Access {
  static constexpr IRF_Record& Values = IRF_File_Record::Values;
};

namespace vanex_irf_file {

namespace {

IRF_Record& V = IRF_Access::Values;

// Column col (1-based) to the end of a line; nothing when the line is shorter.
std::string from_column(const std::string& line, int col) {
  // Columns count from 1, so col must be at least 1. A line that ends before col gives an empty
  // text, where substr would throw for a start beyond the end.
  const size_t c = static_cast<size_t>(col - 1);
  return c < line.size() ? line.substr(c) : std::string();
}

// The first word from a column, cut to four characters and upper-cased, as a four-character text.
bool word4(const std::string& line, int col, std::string& word) {
  vx::rt::Text<4> w{};
  if (!vx::rt::read_list_from(from_column(line, col), w).ok()) return false;
  word = vx::rt::upper(w.view());
  return true;
}

template <typename... Items>
bool values(const std::string& line, int col, Items&... items) {
  return vx::rt::read_list_from(from_column(line, col), items...).ok();
}

}  // namespace

void Read_IRF_File(std::string_view name, int& err, std::string& message) {
  // The reset comes before the file is looked for, so a failed open leaves defaults and not the
  // values of the file read before.
  V = IRF_Record{};
  err = 0;
  message.clear();
  const std::string given = vx::rt::trim(name);
  const std::string file = given.find('.') != std::string::npos ? given : given + ".irf";
  std::ifstream in;
  std::error_code ec;
  // The error_code overload does not throw. A missing name or a folder leaves the stream closed
  // and ends in the same error branch as a file that will not open.
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open()) {
    message = "Error when openning the IRF File: " + file;
    err = 1;
    return;
  }
  auto get = [&](std::string& s) {
    if (!std::getline(in, s)) return false;
    // Binary mode keeps the carriage return of a CRLF line, which would otherwise end up in the
    // title or in a word.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (s.size() > 150) s.resize(150);
    return true;
  };
  std::string line;
  if (!get(line)) {
    message = "Error reading IRF File: " + file;
    err = 1;
    return;
  }
  V.title = line;
  vx::rt::FVec<float, 10> rv{};
  vx::rt::FVec<int, 10> ri{};
  if (const size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    ORVL_Text_Tools::Cut_First_Word(vx::rt::TextRef(rest));
    int n = 0;
    ORVL_Text_Tools::GETNUM(rest, rv, ri, n);
    // The number counts only when it stands alone after the word; with none or several, ireso
    // stays 0.
    if (n == 1) V.ireso = ri(1);
  }

  int n_three = 0;
  while (get(line)) {
    // The blank test must come first: it keeps line[0] from being asked of an empty line.
    if (vx::rt::len_trim(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    // The key is at most five characters, cut at the first blank: "RKK 0.3" gives "RKK 0", then
    // "RKK". A line that starts with a blank gives an empty key and goes to the number count at
    // the end.
    std::string key = line.substr(0, 5);
    if (const size_t b = key.find(' '); b != std::string::npos) key.resize(b);
    key = vx::rt::upper(key);
    std::string w;
    if (key == "JOBT") {
      if (word4(line, 5, w)) {
        const std::string w3 = w.substr(0, 3);
        if (w3 == "XR ")
          V.job = 1;
        else if (w3 == "XRC")
          V.job = 2;
        else if (w == "NEUT")
          V.job = 3;
        else if (w == "NEUC")
          V.job = 4;
        else if (w == "TOF ")
          V.job = 5;
        else if (w == "TOFC")
          V.job = 6;
      }
      if (V.job != 0) V.jobt_flag = 1;
    } else if (key == "PROF") {
      if (values(line, 5, V.profile, V.prof(1), V.prof(2), V.prof(3))) V.prof_flag = 1;
    } else if (key == "THRG") {
      if (values(line, 5, V.range(1), V.range(2), V.range(3))) V.thrg_flag = 1;
    } else if (key == "WAVE") {
      if (values(line, 5, V.wave(1), V.wave(2), V.wave(3))) V.wave_flag = 1;
    } else if (key == "GEOM") {
      if (word4(line, 5, w)) {
        V.geom_flag = 1;
        if (w == "BRAG")
          V.geometry = 1;
        else if (w == "DEBY")
          V.geometry = 2;
        else if (w == "SYNC")
          V.geometry = 3;
        else if (w.substr(0, 3) == "PSD")
          V.geometry = 4;
        else if (w == "TRMB")
          V.geometry = 5;
        else if (w == "TRMF")
          V.geometry = 6;
        // The value starts after the geometry word, one blank after GEOM: SYNC fills columns 6 to
        // 9, so its value is read from 11, while the three letters of PSD allow 10. The result is
        // dropped because the value is optional.
        const int col = V.geometry == 4 ? 10 : 11;
        if (V.geometry >= 3 && V.geometry <= 5) (void)values(line, col, V.geometry_value);
      }
    } else if (key == "CTHM") {
      if (values(line, 5, V.cthm)) V.cthm_flag = 1;
    } else if (key == "RKK") {
      if (values(line, 4, V.rkk)) V.rkk_flag = 1;
    } else if (key == "ASYM") {
      if (values(line, 5, V.asym(1), V.asym(2))) V.asym_flag = 1;
    } else if (key == "D2TOF") {
      const bool ok =
          V.ireso == 6 ? values(line, 6, V.d2tof(1), V.d2tof(2)) : values(line, 6, V.d2tof(1));
      if (ok) V.d2tof_flag = 1;
    } else if (key == "TWOTH") {
      if (values(line, 6, V.twoth)) V.twoth_flag = 1;
    } else if (key == "TOFRG") {
      // Shares range with THRG, so the later of the two lines in the file wins; the flags tell
      // which kinds were read.
      if (values(line, 6, V.range(1), V.range(2), V.range(3))) V.tofrg_flag = 1;
    } else if (key == "D2TOT") {
      if (values(line, 6, V.d2tot(1), V.d2tot(2), V.d2tot(3), V.d2tot(4))) V.d2tot_flag = 1;
    } else if (key == "SIGMA") {
      if (values(line, 6, V.sigma(1), V.sigma(2), V.sigma(3))) V.sigma_flag = 1;
    } else if (key == "GAMMA") {
      if (values(line, 6, V.gamma(1), V.gamma(2), V.gamma(3))) V.gamma_flag = 1;
    } else if (key == "ALFBE") {
      if (values(line, 6, V.alfbe(1), V.alfbe(2), V.alfbe(3), V.alfbe(4))) V.alfbe_flag = 1;
    } else if (key == "ALFBT") {
      if (values(line, 6, V.alfbt(1), V.alfbt(2), V.alfbt(3), V.alfbt(4))) V.alfbt_flag = 1;
    } else {
      int n = 0;
      ORVL_Text_Tools::GETNUM(line, rv, ri, n);
      if (n == 1) {
        V.single = ri(1);
      } else if (n == 3) {
        // Rows fill in file order and lines past the 60th are dropped. The count is local, so the
        // record does not tell how many rows were filled.
        if (n_three < Max_Three_Lines) {
          ++n_three;
          for (int i = 1; i <= 3; ++i) V.three(n_three, i) = rv(i);
        }
      } else if (n == 6) {
        V.six_flag = 1;
        if (V.n_six < Max_Six_Lines) {
          ++V.n_six;
          for (int i = 1; i <= 6; ++i) V.six(V.n_six, i) = rv(i);
        }
      }
    }
  }
}

}  // namespace vanex_irf_file
