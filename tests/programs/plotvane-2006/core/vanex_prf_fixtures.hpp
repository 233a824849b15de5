// Small profile files of every layout written by the tests, in the columns the reader expects.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rt/io.hpp"

namespace vanex_prf_fixtures {

using Lines = std::vector<std::string>;

// A fresh folder of the test's own (test cases run side by side, each in its own process), in the temporary folder
// the test program started with: a case that points TMP at a folder of its own for the program under test does not
// move the folders of the cases after it into that one.
inline std::string scratch_folder(const std::string& name) {
  static const std::filesystem::path base = std::filesystem::temp_directory_path();
  const std::filesystem::path p = base / ("vanex_" + name + "_" + std::to_string(getpid()));
  // Every folder made goes when the test program ends.
  static struct Made {
    std::vector<std::filesystem::path> folders;
    ~Made() {
      std::error_code ec;
      for (const auto& f : folders) std::filesystem::remove_all(f, ec);
    }
  } made;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  made.folders.push_back(p);
  return p.string();
}

inline std::string write_lines(const std::string& path, const Lines& lines, const std::string& end = "\n") {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << end;
  return path;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A heading line of exactly n characters.
inline std::string heading(int n, const std::string& start = "  2Theta     Yobs     Ycal  Yobs-Ycal  Backg") {
  std::string h = start;
  h.resize(static_cast<size_t>(n - 1), ' ');
  return h + "g";
}

inline std::string point(float x, float y, float yc, float bg, char sep = ' ') {
  const std::string s(1, sep);
  return vx::rt::sformat("(f12.4,4(a1,f8.0))", x, s, y, s, yc, s, y - yc, s, bg);
}

inline std::string reflection_tail(int tick, int h, int k, int l, int vk, int w, char sep = ' ') {
  const std::string s(1, sep);
  return vx::rt::sformat("(i8,2a1,3i3,2a1,2i3)", tick, s, s, h, k, l, s, s, vk, w);
}

inline std::string reflection_plus3(float pos, int tick, int h, int k, int l, int vk = 0, int w = 1, char sep = ' ') {
  std::string line = vx::rt::sformat("(f12.4)", pos);
  line.resize(49, ' ');
  return line + reflection_tail(tick, h, k, l, vk, w, sep);
}

// Line 2 of the engine layouts: 8 items with the time-of-flight switch in columns 71-75, 9 with one more, 7 without.
inline std::string header_line(int nph, int npts, float l1, float zero, float c, float s, int items = 8, int sw = 0) {
  std::string h = vx::rt::sformat("(i3,i7,5f12.5)", nph, npts, l1, l1, zero, c, s);
  if (items >= 8) h += vx::rt::sformat("(i5)", sw);
  if (items == 9) h += vx::rt::sformat("(i5)", 0);
  return h;
}

// A Prf = +3 file (or -3 when minus) of n points x = 10 + 0.1 i, y = 100 + i, ycalc = y - 1, background 10, and the
// reflections given as (pos, phase, h, k, l, vk); ticks from s16 = ymax / 16 with ymax forced by the first point.
struct Refl {
  float pos;
  int phase, h, k, l, vk;
};

inline Lines engine_file(int n, const std::vector<Refl>& refl, int nph, bool minus, float ymax = 1600.0f,
                         float zero = 0.0f, char sep = ' ', const Lines& vectors = {}, const std::vector<int>& nvk = {},
                         const Lines& excluded = {}) {
  Lines f = {"  Title: NaCl test  TEMP: 300", header_line(nph, n, 1.5406f, zero, 0.0f, 0.0f)};
  std::vector<int> ic(static_cast<size_t>(nph), 0);
  for (const Refl& r : refl) ++ic[static_cast<size_t>(r.phase - 1)];
  auto add_counts = [&](int first, int last, bool excl) {
    std::string c;
    for (int p = first; p <= last; ++p) c += " " + std::to_string(ic[static_cast<size_t>(p - 1)]);
    for (int p = first; p <= last; ++p) c += " " + std::to_string(nvk.empty() ? 0 : nvk[static_cast<size_t>(p - 1)]);
    if (excl) c += " " + std::to_string(excluded.size());
    f.push_back(c);
  };
  if (nph <= 8) {
    add_counts(1, nph, true);
  } else {
    add_counts(1, 8, false);
    add_counts(9, nph, true);
  }
  for (const std::string& v : vectors) f.push_back(v);
  for (const std::string& e : excluded) f.push_back(e);
  f.push_back(heading(minus ? 52 : 46));
  const long s16 = static_cast<long>(ymax / 16.0f);
  auto pt = [&](int i) {
    const float y = i == 1 ? ymax : 100.0f + static_cast<float>(i);
    return point(10.0f + 0.1f * static_cast<float>(i), y, y - 1.0f, 10.0f, sep);
  };
  const int nr = static_cast<int>(refl.size());
  if (!minus) {
    for (int i = 1; i <= n; ++i) f.push_back(pt(i));
    for (const Refl& r : refl)
      f.push_back(reflection_plus3(r.pos, static_cast<int>(-(r.phase - 1) * s16), r.h, r.k, r.l, r.vk, 1, sep));
  } else {
    for (int i = 1; i <= n; ++i) {
      std::string l = pt(i);
      if (i <= nr) {
        const Refl& r = refl[static_cast<size_t>(i - 1)];
        l += std::string(1, sep) + vx::rt::sformat("(f12.4)", r.pos) + std::string(1, sep) +
             reflection_tail(static_cast<int>(-(r.phase - 1) * s16), r.h, r.k, r.l, r.vk, 1, sep);
      }
      f.push_back(l);
    }
  }
  return f;
}

}  // namespace vanex_prf_fixtures
