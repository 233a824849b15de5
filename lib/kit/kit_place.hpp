// Where a new window, box or dialog stands on the screen, worked out on rectangles alone so that it needs no display.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vx::kit::detail {

// What a place is chosen from: the screen's room, the window's size, its parent's frame and the height of the
// parent's title, menu and toolbars, the bars that stay uncovered, and (for a program's main window started from
// another) the whole windows on the display, lowest first.
struct Placement {
  QRect screen;
  QSize size;
  QRect parent;
  int menu_bottom = 0;
  std::vector<QRect> keep_clear;
  bool shrink_beside = false;
  std::vector<QRect> stand_clear;
};

// The rectangle the window takes, as `place_beside` (kit_internal.hpp) describes it.
QRect place_window(const Placement& p);

// Where a window of frame `own` stands centred on the frame `over`.
QPoint centred_on(const QRect& own, const QRect& over);

// How much of the windows shown a place would hide: every point of the screen weighs one over the area of the
// topmost window there, so that a rectangle's weight is the shares of the windows' frames it covers (hiding half of a
// small plot counts as much as hiding half of a large form, and what one window already hides of another is not
// counted again). It is summed over the parts of each window left in view by those above it, so that its cost grows
// with the number of windows, not with the screen's pixels.
class Hidden_Share {
 public:
  Hidden_Share(const QRect& screen, const std::vector<QRect>& windows_lowest_first);
  // The shares of the windows a rectangle hides (its part on the screen).
  double of(const QRect& r) const;

 private:
  struct Piece {
    QRect in_view;
    double weight;  // one over the whole window's area
  };
  QRect screen_;
  std::vector<Piece> pieces_;
};

}  // namespace vx::kit::detail
