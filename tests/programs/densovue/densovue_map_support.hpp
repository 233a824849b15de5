// Helpers of the viewer's map tests: binary maps made by the built fourier from the fixture jobs, the places of the
// groups in such a file, and a periodic trilinear reference written apart from the viewer's own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "programs/densovue/densovue_test_support.hpp"
#include "rt/array.hpp"

namespace densovue_test {

// Runs the built fourier on job/<inp> in the scratch's job folder; true when it left its binary map.
inline bool run_fourier(const Scratch& s, const std::string& inp) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(s.job().c_str()) != 0) ::_exit(127);
    ::execl(VX_FOURIER_PATH, "fourier", inp.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return fs::exists(s.job(Densovue_Files::after_last_dot(inp, "bin")));
}

// The fixture job as job/<code>.inp with a peak search of n peaks added (0: none), run through fourier.
inline std::string make_map(const Scratch& s, const std::string& fixture, const std::string& code, int peaks = 0) {
  s.copy_job(fixture, code + ".inp");
  if (peaks > 0) {
    std::string inp = text_of(s.job(code + ".inp"));
    const size_t end = inp.find(" !---- End of Directives");
    inp.insert(end, " Scan " + std::to_string(peaks) + "\n");
    write_text(s.job(code + ".inp"), inp);
  }
  return run_fourier(s, code + ".inp") ? text_of(s.job(code + ".bin")) : std::string();
}

inline std::int32_t int_at(const std::string& bytes, size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
inline void put_int(std::string& bytes, size_t offset, std::int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
inline float float_at(const std::string& bytes, size_t offset) {
  float v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Where each group of a binary map begins (index 1..11; [12] the end), found from its end backwards: the density
// and the fixed groups 6 to 9 before it, the atom list before them.
struct Group_Starts {
  std::vector<size_t> at = std::vector<size_t>(13, 0);
};
inline Group_Starts group_starts(const std::string& bytes, int atoms, int nx, int ny, int nz, int peak_atoms) {
  Group_Starts g;
  const size_t peaks = peak_atoms > 0 ? 4 + 599u * static_cast<size_t>(peak_atoms) : 0;
  g.at[12] = bytes.size();
  g.at[11] = bytes.size() - peaks;
  g.at[10] = g.at[11] - 4u * static_cast<size_t>(nx) * ny * nz;
  g.at[9] = g.at[10] - 8;
  g.at[8] = g.at[9] - 56;
  g.at[7] = g.at[8] - 28;
  g.at[6] = g.at[7] - 652;
  g.at[5] = g.at[6] - 4 - 599u * static_cast<size_t>(atoms);
  g.at[4] = 382;
  g.at[3] = 85;
  g.at[2] = 80;
  g.at[1] = 0;
  return g;
}

// The value at fractional (x, y, z) of a periodic grid by trilinear interpolation, wrapping as a whole-cell grid does.
inline double wrapped_trilinear(const vx::rt::Arr3<float>& rho, double x, double y, double z) {
  const int n[3] = {rho.extent(1), rho.extent(2), rho.extent(3)};
  const double t[3] = {x, y, z};
  int lo[3], hi[3];
  double f[3];
  for (int a = 0; a < 3; ++a) {
    const double g = t[a] * n[a];
    const double fl = std::floor(g);
    f[a] = g - fl;
    const int i = static_cast<int>(fl);
    lo[a] = ((i % n[a]) + n[a]) % n[a] + 1;
    hi[a] = lo[a] % n[a] + 1;
  }
  double v = 0.0;
  for (int c = 0; c < 8; ++c) {
    const int i = (c & 1) ? hi[0] : lo[0], j = (c & 2) ? hi[1] : lo[1], k = (c & 4) ? hi[2] : lo[2];
    const double w = ((c & 1) ? f[0] : 1 - f[0]) * ((c & 2) ? f[1] : 1 - f[1]) * ((c & 4) ? f[2] : 1 - f[2]);
    v += w * static_cast<double>(rho(i, j, k));
  }
  return v;
}

}  // namespace densovue_test

namespace densovue_test {

// A text map of the cubic job's structure holding the values (x fastest), written over lines of 1 to 7 values.
inline std::string text_map(const std::string& title, int nx, int ny, int nz, const std::vector<float>& values,
                            unsigned seed = 1) {
  std::string t = "! text map of the viewer's tests\n" + title + "\n";
  t += "CELL 4.0 4.0 4.0 90.0 90.0 90.0\nSPGR P m -3 m\nATOM Na1 Na 0.0 0.0 0.0 0.5 1.0\nATOM Cl1 Cl 0.5 0.5 0.5 0.5 1.0\n";
  t += "   GRID " + std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(nz) + " 0 " +
       std::to_string(nx - 1) + " 0 " + std::to_string(ny - 1) + " 0 " + std::to_string(nz - 1) + "\n";
  t += "DENSITY_MAP\n";
  unsigned r = seed;
  size_t i = 0;
  while (i < values.size()) {
    r = r * 1103515245u + 12345u;
    const size_t on_line = 1 + (r >> 16) % 7;
    for (size_t k = 0; k < on_line && i < values.size(); ++k, ++i) {
      char b[32];
      std::snprintf(b, sizeof b, " %.9g", static_cast<double>(values[i]));
      t += b;
    }
    t += "\n";
  }
  return t;
}

}  // namespace densovue_test
