// The calculator's search for the images of atoms around a centre: every atom under every operator and the lattice
// translations of a window, in the order of the plain walk (atom, operator, translation along a, b, c, the last axis
// fastest), found through a grid of the images in the cell instead of trying every translation.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/Tabrix_Metric.hpp"

namespace Tabrix_Neighbour_Search {

using Tabrix_Metric::Point;

// An atom under an operator, before any lattice translation, as its caller computes it.
struct Image {
  int atom = 0;  // the caller's numbering
  int op = 0;
  Point y{};
};

// An image placed by translation t: z = y + t, at distance d from the centre.
struct Found {
  std::size_t image = 0;  // its place in the list of images
  std::array<int, 3> t{};
  Point z{};
  float d = 0.f;
};

// The distances kept (lo <= d <= hi when closed, else lo < d < hi) and the translations tried, -range..range.
struct Window {
  float lo = 0.f, hi = 0.f;
  bool closed = true;
  std::array<int, 3> range{};
};

// Every translation of every image, in the walk's order.
std::vector<Found> plain_walk(const std::vector<Image>& images, const Point& centre, const Window& window);

// The images sorted into columns of the current cell no narrower than the reach along each axis. A search finds what
// plain_walk finds, entry for entry, for windows up to the reach.
class Image_Grid {
 public:
  void build(std::vector<Image> images, float reach);
  std::vector<Found> find(const Point& centre, const Window& window) const;
  const std::vector<Image>& images() const { return images_; }

 private:
  struct Entry {
    std::size_t image = 0;
    std::array<int, 3> shift{};  // the cell the image lies in
    Point y{};
  };
  std::vector<Image> images_;
  float reach_ = 0.f;
  std::array<double, 3> half_{};  // the reach along each axis in fractions of the cell, with a margin
  std::array<int, 3> columns_{};
  std::vector<std::size_t> start_;
  std::vector<Entry> entries_;
  Tabrix_Metric::Metric metric_{};
  bool usable_ = false;  // false for a cell or positions the columns cannot hold: the plain walk then
};

// A grid kept between calls: rebuilt when the atoms, the operators, the cell or the reach change.
class Grid_Cache {
 public:
  // key: whatever the images are made of (coordinates, operators); make gives the images.
  template <typename Make>
  const Image_Grid& get(const std::vector<float>& key, float reach, Make&& make) {
    if (!valid_ || key != key_ || reach != reach_ || !same_cell()) {
      grid_.build(make(), reach);
      key_ = key;
      reach_ = reach;
      keep_cell();
      valid_ = true;
    }
    return grid_;
  }

 private:
  bool same_cell() const;
  void keep_cell();
  Image_Grid grid_;
  std::vector<float> key_;
  float reach_ = 0.f;
  std::array<float, 6> cell_{};
  bool valid_ = false;
};

}  // namespace Tabrix_Neighbour_Search
