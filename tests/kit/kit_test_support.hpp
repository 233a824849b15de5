// Helpers of the kit's window and dialog tests: the queue read one message at a time, and ink counted on a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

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

// A user of a program's own loop: each step once the loop has taken and handled everything queued before it (its
// timers fire only while the loop waits for a message), however long that takes on a loaded machine.
inline void steps_when_idle(std::vector<std::function<void()>> steps) {
  auto left = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto* tick = new QTimer;
  tick->setInterval(20);
  QObject::connect(tick, &QTimer::timeout, [left, tick] {
    if (vx::kit::test::queued() != 0) return;
    if (left->empty()) {
      tick->deleteLater();
      return;
    }
    const std::function<void()> step = left->front();
    left->erase(left->begin());
    step();
  });
  tick->start();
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
