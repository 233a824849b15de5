#include "core/vanex_irf_file.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/listio.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace vanex_irf_file {

namespace {

// Column col (1-based) to the end of a line; nothing when the line is shorter.
std::string from_column(const std::string& line, int col) {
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
  IRF() = IRF_Record{};
  err = 0;
  message.clear();
  const std::string given = vx::rt::trim(name);
  const std::string file = given.find('.') != std::string::npos ? given : given + ".irf";
  std::ifstream in;
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open()) {
    message = "Error when openning the IRF File: " + file;
    err = 1;
    return;
  }
  auto get = [&](std::string& s) {
    if (!std::getline(in, s)) return false;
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
  IRF().title = line;
  vx::rt::FVec<float, 10> rv{};
  vx::rt::FVec<int, 10> ri{};
  if (const size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    ORVL_Text_Tools::Cut_First_Word(vx::rt::TextRef(rest));
    int n = 0;
    ORVL_Text_Tools::GETNUM(rest, rv, ri, n);
    if (n == 1) IRF().ireso = ri(1);
  }

  int n_three = 0;
  while (get(line)) {
    if (vx::rt::len_trim(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    std::string key = line.substr(0, 5);
    if (const size_t b = key.find(' '); b != std::string::npos) key.resize(b);
    key = vx::rt::upper(key);
    std::string w;
    if (key == "JOBT") {
      if (word4(line, 5, w)) {
        const std::string w3 = w.substr(0, 3);
        if (w3 == "XR ")
          IRF().job = 1;
        else if (w3 == "XRC")
          IRF().job = 2;
        else if (w == "NEUT")
          IRF().job = 3;
        else if (w == "NEUC")
          IRF().job = 4;
        else if (w == "TOF ")
          IRF().job = 5;
        else if (w == "TOFC")
          IRF().job = 6;
      }
      if (IRF().job != 0) IRF().jobt_flag = 1;
    } else if (key == "PROF") {
      if (values(line, 5, IRF().profile, IRF().prof(1), IRF().prof(2), IRF().prof(3))) IRF().prof_flag = 1;
    } else if (key == "THRG") {
      if (values(line, 5, IRF().range(1), IRF().range(2), IRF().range(3))) IRF().thrg_flag = 1;
    } else if (key == "WAVE") {
      if (values(line, 5, IRF().wave(1), IRF().wave(2), IRF().wave(3))) IRF().wave_flag = 1;
    } else if (key == "GEOM") {
      if (word4(line, 5, w)) {
        IRF().geom_flag = 1;
        if (w == "BRAG")
          IRF().geometry = 1;
        else if (w == "DEBY")
          IRF().geometry = 2;
        else if (w == "SYNC")
          IRF().geometry = 3;
        else if (w.substr(0, 3) == "PSD")
          IRF().geometry = 4;
        else if (w == "TRMB")
          IRF().geometry = 5;
        else if (w == "TRMF")
          IRF().geometry = 6;
        const int col = IRF().geometry == 4 ? 10 : 11;
        if (IRF().geometry >= 3 && IRF().geometry <= 5) (void)values(line, col, IRF().geometry_value);
      }
    } else if (key == "CTHM") {
      if (values(line, 5, IRF().cthm)) IRF().cthm_flag = 1;
    } else if (key == "RKK") {
      if (values(line, 4, IRF().rkk)) IRF().rkk_flag = 1;
    } else if (key == "ASYM") {
      if (values(line, 5, IRF().asym(1), IRF().asym(2))) IRF().asym_flag = 1;
    } else if (key == "D2TOF") {
      const bool ok =
          IRF().ireso == 6 ? values(line, 6, IRF().d2tof(1), IRF().d2tof(2)) : values(line, 6, IRF().d2tof(1));
      if (ok) IRF().d2tof_flag = 1;
    } else if (key == "TWOTH") {
      if (values(line, 6, IRF().twoth)) IRF().twoth_flag = 1;
    } else if (key == "TOFRG") {
      if (values(line, 6, IRF().range(1), IRF().range(2), IRF().range(3))) IRF().tofrg_flag = 1;
    } else if (key == "D2TOT") {
      if (values(line, 6, IRF().d2tot(1), IRF().d2tot(2), IRF().d2tot(3), IRF().d2tot(4))) IRF().d2tot_flag = 1;
    } else if (key == "SIGMA") {
      if (values(line, 6, IRF().sigma(1), IRF().sigma(2), IRF().sigma(3))) IRF().sigma_flag = 1;
    } else if (key == "GAMMA") {
      if (values(line, 6, IRF().gamma(1), IRF().gamma(2), IRF().gamma(3))) IRF().gamma_flag = 1;
    } else if (key == "ALFBE") {
      if (values(line, 6, IRF().alfbe(1), IRF().alfbe(2), IRF().alfbe(3), IRF().alfbe(4))) IRF().alfbe_flag = 1;
    } else if (key == "ALFBT") {
      if (values(line, 6, IRF().alfbt(1), IRF().alfbt(2), IRF().alfbt(3), IRF().alfbt(4))) IRF().alfbt_flag = 1;
    } else {
      int n = 0;
      ORVL_Text_Tools::GETNUM(line, rv, ri, n);
      if (n == 1) {
        IRF().single = ri(1);
      } else if (n == 3) {
        if (n_three < Max_Three_Lines) {
          ++n_three;
          for (int i = 1; i <= 3; ++i) IRF().three(n_three, i) = rv(i);
        }
      } else if (n == 6) {
        IRF().six_flag = 1;
        if (IRF().n_six < Max_Six_Lines) {
          ++IRF().n_six;
          for (int i = 1; i <= 6; ++i) IRF().six(IRF().n_six, i) = rv(i);
        }
      }
    }
  }
}

IRF_Record& IRF() {
  static IRF_Record value;
  return value;
}

}  // namespace vanex_irf_file
