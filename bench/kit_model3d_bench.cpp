// The GUI kit's 3-D model against plain OpenGL: a grid surface of 2000 x 50 points (97,951 quadrilateral facets),
// lit and smooth-shaded, drawn into a 1000 x 650 window through W3dRender, and the same quads drawn from one display
// list through WglSelect, in the same run. The model's build (W3dNew, W3dVertices, W3dFacet) and its first render
// after a build are timed alone. It needs a display with OpenGL: run it under `xvfb-run -a` (LIBGL_ALWAYS_SOFTWARE=1
// for the software renderer); without one it is skipped with that message.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kit/kit.hpp"
#include "paired_timing.hpp"

namespace K = vx::kit;

namespace {

constexpr int NX = 2000, NY = 50, W = 1000, H = 650;

struct Grid {
  std::vector<double> x, y, z;
  std::vector<int> cell = std::vector<int>(5);
};

// A pattern set as the plotting program's model has it: x along the patterns, y the intensity, z across them.
const Grid& grid() {
  static const Grid g = [] {
    Grid r;
    for (int j = 0; j < NY; ++j) {
      for (int i = 0; i < NX; ++i) {
        const double u = -1.5 + 3.0 * i / (NX - 1), w = -1.0 + 2.0 * j / (NY - 1);
        r.x.push_back(u);
        r.z.push_back(w);
        const double ridge = u - 0.3 * w, peak = u + 0.8;
        r.y.push_back(0.6 * std::exp(-40.0 * ridge * ridge) + 0.3 * std::exp(-200.0 * peak * peak) +
                      0.02 * std::sin(40.0 * u));
      }
    }
    return r;
  }();
  return g;
}

void build() {
  const Grid& g = grid();
  K::W3dNew(3 * NX * NY, 9 * NX * NY, 30);
  K::W3dVertices(g.x, g.y, g.z, NX * NY);
  std::vector<int> cell(5);
  for (int j = 1; j < NY; ++j) {
    for (int i = 1; i < NX; ++i) {
      const int v = (j - 1) * NX + i;
      cell[0] = v;
      cell[1] = v + 1;
      cell[2] = v + NX + 1;
      cell[3] = v + NX;
      cell[4] = v;
      K::W3dFacet(cell, 5, 1);
    }
  }
  K::W3dMaterial(1, 160 + 256 * 50 + 65536 * 192);
}

// The model window: a child window of 1000 x 650 bound to OpenGL, the eye and the light of the model window's
// opening. False, with the reason set on the benchmark, without a display or OpenGL.
bool window(benchmark::State& state) {
  static int handle = -1;
  if (handle < 0) {
    handle = 0;
    if (std::getenv("DISPLAY") == nullptr || !K::WInitialise()) {
      state.SkipWithError("needs a display with OpenGL: run under xvfb-run -a");
      return false;
    }
    K::WindowOpen("Model bench", 400, 300);
    K::WindowOpenChild(handle, "3-D model", W, H);
  }
  if (handle == 0) {
    state.SkipWithError("needs a display with OpenGL: run under xvfb-run -a");
    return false;
  }
  K::init_err_kit();
  K::WglSelect(K::TargetWindow, handle);
  if (K::Err_Kit || K::WInfoWindow(handle, 1) != W || K::WInfoWindow(handle, 2) != H) {
    state.SkipWithError("no OpenGL frame of 1000 x 650 in the window");
    return false;
  }
  K::IGrBackground(192 + 256 * 192 + 65536 * 192);
  K::IGrColourN(0);
  K::W3dLight(0.0, 8.4853, 8.4853);
  K::W3dEye(-13.0656, 7.6537, 13.0656, 0.0, 0.0, 0.0);
  return true;
}

void BM_Model_Build_2000x50(benchmark::State& state) {
  grid();
  for (auto _ : state) vx_bench::time_alone(state, build, 0.3);
  state.counters["target_ms"] = 20.0;
}
BENCHMARK(BM_Model_Build_2000x50)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first frame after a build sends the model to OpenGL; the build itself is not timed.
void BM_Model_First_Render_2000x50(benchmark::State& state) {
  if (!window(state)) return;
  for (auto _ : state) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
      build();
      const auto t0 = std::chrono::steady_clock::now();
      K::W3dRender(K::W3dLitSmooth);
      K::WglSwapBuffers();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["ours_ms"] = best * 1e3;
  }
  state.counters["target_ms"] = 150.0;
}
BENCHMARK(BM_Model_First_Render_2000x50)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same quads as one display list of plain OpenGL 1.1: the same eye, light, material and shading, normals
// averaged at the vertices.
GLuint peer_list(double& compile_ms) {
  const Grid& g = grid();
  std::vector<double> n(3 * static_cast<size_t>(NX * NY), 0.0);
  auto at = [&](int i, int j) { return static_cast<size_t>(j * NX + i); };
  for (int j = 0; j + 1 < NY; ++j) {
    for (int i = 0; i + 1 < NX; ++i) {
      const size_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1);
      const double u[3] = {g.x[b] - g.x[a], g.y[b] - g.y[a], g.z[b] - g.z[a]};
      const double v[3] = {g.x[c] - g.x[a], g.y[c] - g.y[a], g.z[c] - g.z[a]};
      const double f[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      for (const size_t k : {a, b, c, at(i, j + 1)}) {
        for (size_t d = 0; d < 3; ++d) n[3 * k + d] += f[d];
      }
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3ub(160, 50, 192);
  glBegin(GL_QUADS);
  for (int j = 0; j + 1 < NY; ++j) {
    for (int i = 0; i + 1 < NX; ++i) {
      for (const size_t k : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}) {
        glNormal3d(n[3 * k], n[3 * k + 1], n[3 * k + 2]);
        glVertex3d(g.x[k], g.y[k], g.z[k]);
      }
    }
  }
  glEnd();
  glEndList();
  glFinish();
  compile_ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
  return list;
}

void peer_frame(GLuint list) {
  glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double f = 1.0 / std::tan(15.0 * 3.14159265358979 / 180.0), zn = 17.0, zf = 23.0;
  const GLdouble p[16] = {f * H / W, 0, 0, 0, 0, f, 0,  0,
                          0,         0, (zf + zn) / (zn - zf), -1, 0, 0, 2 * zf * zn / (zn - zf), 0};
  glLoadMatrixd(p);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0.0, 0.0, -20.0);
  glRotated(22.5, 1.0, 0.0, 0.0);
  glRotated(45.0, 0.0, 1.0, 0.0);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat position[] = {0.0f, 8.4853f, 8.4853f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  glCallList(list);
  glDisable(GL_LIGHTING);
  K::WglSwapBuffers();
}

void BM_Model_Render_Lit_Smooth_2000x50(benchmark::State& state) {
  if (!window(state)) return;
  build();
  double compile_ms = 0.0;
  const GLuint list = peer_list(compile_ms);
  auto ours = [] {
    K::W3dRender(K::W3dLitSmooth);
    K::WglSwapBuffers();
  };
  auto peer = [&] { peer_frame(list); };
  for (auto _ : state) vx_bench::time_against_peer(state, ours, peer, 0.3);
  glDeleteLists(list, 1);
  state.counters["peer_compile_ms"] = compile_ms;
  state.counters["target_ms"] = 60.0;
}
BENCHMARK(BM_Model_Render_Lit_Smooth_2000x50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
