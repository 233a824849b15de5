// Rows of the normal equations for the accumulation tests: a derivative row, its weight and its difference, drawn
// over many decades with zeros (whole zero rows among them) and both signs, where the order of the sums shows.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace normal_rows {

struct Row {
  std::vector<float> d;
  float w = 1.0f, r = 0.0f;
};

inline std::vector<Row> random_rows(int n, int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
  std::uniform_int_distribution<int> expo(-12, 6);
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<Row> rows(static_cast<size_t>(count));
  for (Row& row : rows) {
    const bool zero_row = pick(gen) == 0;
    row.d.resize(static_cast<size_t>(n));
    for (float& v : row.d) v = (zero_row || pick(gen) < 3) ? 0.0f : std::ldexp(mant(gen), expo(gen));
    row.w = std::ldexp(std::fabs(mant(gen)) + 0.01f, expo(gen) / 2);
    row.r = std::ldexp(mant(gen), expo(gen));
  }
  return rows;
}

}  // namespace normal_rows
