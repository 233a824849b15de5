// Helpers of the kit's window and dialog tests: the queue read one message at a time, and ink counted on a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace kit_test {

struct Got {
  int kind = 0;
  vx::kit::Win_Message m;
};

// The next message once Qt has served what is pending; kind 0 when the queue is empty.
inline Got next() {
  vx::kit::test::settle();
  Got g;
  vx::kit::WMessagePeek(g.kind, g.m);
  return g;
}

// Empties the queue of what opening a window or loading a dialog sent (expose, resize).
inline void drain() {
  for (Got g = next(); g.kind != 0; g = next()) {
  }
}

inline int dark_pixels(const QImage& img, QRect r) {
  int n = 0;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (QColor(img.pixel(x, y)).lightness() < 100) ++n;
    }
  }
  return n;
}

}  // namespace kit_test
