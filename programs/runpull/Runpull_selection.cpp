// Which runs a line selects, how the runs read are grouped into pattern files, and the files' names.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace Runpull {

namespace {

struct Grid {
  long long lo = 0, hi = -1, step = 1;
};

// The run numbers the selection visits: min, min + step, ... up to max over every block.
Grid grid_of(const Extractor_Settings& s) {
  Grid g;
  if (s.nblocks < 1) return g;
  const int nb = std::min(s.nblocks, Max_Blocks);
  int lo = s.block_first(1), hi = s.block_last(1);
  for (int b = 1; b <= nb; ++b) {
    lo = std::min({lo, s.block_first(b), s.block_last(b)});
    hi = std::max({hi, s.block_first(b), s.block_last(b)});
  }
  g.lo = lo;
  g.hi = hi;
  g.step = std::max(s.step, 1);
  return g;
}

// The help text's rule: a negative step skips the multiples of its size.
bool skipped(const Extractor_Settings& s, long long r) {
  return s.skip_multiples && s.skip_value > 0 && r % s.skip_value == 0;
}

}  // namespace

long long visited_run_count(const Extractor_Settings& s) {
  const Grid g = grid_of(s);
  return g.hi < g.lo ? 0 : (g.hi - g.lo) / g.step + 1;
}

bool run_selected(const Extractor_Settings& s, int run) {
  const Grid g = grid_of(s);
  if (run < g.lo || run > g.hi || (run - g.lo) % g.step != 0 || skipped(s, run)) return false;
  const int nb = std::min(s.nblocks, Max_Blocks);
  for (int b = 1; b <= nb; ++b)
    if (s.block_first(b) <= run && run <= s.block_last(b)) return true;
  return false;
}

int next_selected_run(const Extractor_Settings& s, int after) {
  const Grid g = grid_of(s);
  const int nb = std::min(s.nblocks, Max_Blocks);
  // The first number of the grid above after, then block by block: a gap between blocks, or a block whose every
  // number the skip rule removes, is passed in one step, so that no walk is longer than the runs it yields.
  long long r = after < g.lo ? g.lo : g.lo + ((after - g.lo) / g.step + 1) * g.step;
  while (r <= g.hi) {
    int in = 0;
    long long next_first = g.hi + 1;
    for (int b = 1; b <= nb; ++b) {
      if (s.block_first(b) <= r && r <= s.block_last(b)) {
        if (in == 0 || s.block_last(b) > s.block_last(in)) in = b;
      } else if (s.block_first(b) > r) {
        next_first = std::min<long long>(next_first, s.block_first(b));
      }
    }
    if (in != 0 && !skipped(s, r)) return static_cast<int>(r);
    long long to = r + g.step;
    if (in == 0)
      to = next_first;
    else if (g.step % s.skip_value == 0)
      to = s.block_last(in) + 1LL;  // the same residue all along the block: all of it skipped
    if (to > g.hi) break;
    r = g.lo + (to - g.lo + g.step - 1) / g.step * g.step;
  }
  return 0;
}

Run_Groups group_runs(const Extractor_Settings& s, const std::vector<float>& t) {
  Run_Groups g;
  const int c = static_cast<int>(t.size());
  g.group.assign(t.size(), 0);
  g.window_temperature.assign(t.size(), 0.0f);
  if (c == 0) return g;
  if (!s.add_runs) {
    for (int i = 0; i < c; ++i) g.group[static_cast<size_t>(i)] = i + 1;
    g.count = c;
  } else if (s.add_n >= 1) {
    for (int i = 0; i < c; ++i) g.group[static_cast<size_t>(i)] = i / s.add_n + 1;
    g.count = c / s.add_n;
    g.left_out = c - g.count * s.add_n;
  } else if (s.add_dt <= 0.0f) {
    std::fill(g.group.begin(), g.group.end(), 1);
    g.count = 1;
  } else {
    const float dt = s.add_dt;
    const float tmin = *std::min_element(t.begin(), t.end());
    const float tmax = *std::max_element(t.begin(), t.end());
    if (tmax - tmin <= dt) {
      std::fill(g.group.begin(), g.group.end(), 1);
      g.count = 1;
    } else {
      float centre = tmin;
      int number = 1;
      do {
        bool assigned = false;
        for (int i = 0; i < c; ++i)
          if (std::fabs(t[static_cast<size_t>(i)] - centre) < dt) {
            g.group[static_cast<size_t>(i)] = number;
            g.window_temperature[static_cast<size_t>(i)] = t[static_cast<size_t>(i)];
            g.count = number;
            assigned = true;
          }
        centre += 2.0f * dt;
        if (assigned) ++number;
      } while (centre - dt < tmax);
      g.ungrouped = std::find(g.group.begin(), g.group.end(), 0) != g.group.end();
    }
  }
  return g;
}

std::string output_file_name(const Extractor_Settings& s, int g, int first_run, float temperature,
                             std::string& previous) {
  const std::string code = vx::rt::trim(s.code.str());
  std::string name;
  if (s.temperature_label) {
    name = code + "_" + vx::rt::sformat("(a,i6.6,a,f6.1,a1)", "", first_run, "_", temperature, "K");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name[dot] = 'p';
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name == previous) name += '_';
    previous = name;
  } else if (!s.add_runs) {
    name = code + "_" + vx::rt::sformat("(i6.6)", first_run);
  } else {
    name = code + "_" + vx::rt::sformat("(i4.4)", g);
  }
  if (s.detector != 0) name += "_Det_" + vx::rt::sformat("(i3.3)", s.detector);
  if (!s.format_given || s.format_code == 1)
    name += ".xys";
  else if (s.format_code == 0 || s.format_code == 2)
    name += ".dat";
  if (name.size() > 120) name.resize(120);
  return name;
}

}  // namespace Runpull
