// Placement of the kit's windows, boxes and dialogs: the geometry on rectangles, and the calls that apply it.
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "kit/kit_internal.hpp"
#include "kit/kit_place.hpp"

namespace vx::kit {

namespace {

bool covers_none(const QRect& r, const std::vector<QRect>& windows) {
  return std::none_of(windows.begin(), windows.end(), [&r](const QRect& w) { return r.intersects(w); });
}

// The left (or top) coordinates where a window of length `length` may start along one axis: the screen's edges and
// those of the rectangles, touching them on either side, inside the screen. What a place hides and whether it is
// clear change only at these, so the best place is found among them.
std::vector<int> edge_places(int low, int high, int length, const std::vector<QRect>& rects, bool vertical) {
  std::vector<int> out{low, high - length + 1};
  for (const QRect& r : rects) {
    const int first = vertical ? r.top() : r.left(), last = vertical ? r.bottom() : r.right();
    for (int v : {first, last + 1, first - length, last + 1 - length}) out.push_back(v);
  }
  std::erase_if(out, [&](int v) { return v < low || v + length - 1 > high; });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The first shown of the windows (a pane's is the window it splits).
detail::Frame* first_shown(const detail::Kit_State& s, std::initializer_list<int> handles) {
  for (int h : handles) {
    auto it = s.windows.find(h);
    if (it != s.windows.end() && it->second.top != h) it = s.windows.find(it->second.top);
    if (it != s.windows.end() && it->second.frame && it->second.frame->isVisible()) return it->second.frame;
  }
  return nullptr;
}

}  // namespace

detail::Hidden_Share::Hidden_Share(const QRect& screen, const std::vector<QRect>& windows_lowest_first)
    : screen_(screen) {
  // From the topmost down, each window keeps what those above it leave in view.
  QRegion above;
  for (auto w = windows_lowest_first.rbegin(); w != windows_lowest_first.rend(); ++w) {
    const QRect on = *w & screen;
    if (on.isEmpty()) continue;
    const double each = 1.0 / (static_cast<double>(w->width()) * w->height());
    for (const QRect& part : QRegion(on).subtracted(above)) pieces_.push_back(Piece{part, each});
    above += on;
  }
}

double detail::Hidden_Share::of(const QRect& r) const {
  const QRect on = r & screen_;
  if (on.isEmpty()) return 0;
  double sum = 0;
  for (const Piece& p : pieces_) {
    const QRect both = on & p.in_view;
    if (!both.isEmpty()) sum += static_cast<double>(both.width()) * both.height() * p.weight;
  }
  return sum;
}

QRect detail::place_window(const Placement& p) {
  const QRect& screen = p.screen;
  const QRect& parent = p.parent;
  const int menu_bottom = p.menu_bottom;
  const std::vector<QRect>& keep_clear = p.keep_clear;
  const std::vector<QRect>& stand_clear = p.stand_clear;
  QSize size = p.size.boundedTo(screen.size());
  constexpr int Gap = 4;
  const QPoint tries[] = {{parent.right() + 1 + Gap, parent.top()},
                          {parent.left(), parent.bottom() + 1 + Gap},
                          {parent.left() - Gap - size.width(), parent.top()}};
  const QRect parent_bars(parent.topLeft(), QSize(parent.width(), menu_bottom));
  const auto clear = [&](const QRect& r) {
    if (r.intersects(parent_bars)) return false;
    for (const QRect& k : keep_clear)
      if (r.intersects(k)) return false;
    return true;
  };
  for (const QPoint& at : tries) {
    if (screen.contains(QRect(at, size)) && clear(QRect(at, size))) {
      if (!stand_clear.empty() && !covers_none(QRect(at, size), stand_clear)) continue;
      return QRect(at, size);
    }
  }
  if (!stand_clear.empty()) {
    // A program's window started from another covers no window's working area while the screen has room for it:
    // the free place nearest the parent's right edge, in steps of a few pixels.
    const auto distance = [&](const QPoint& at) {
      const long dx = at.x() - (parent.right() + 1 + Gap), dy = at.y() - parent.top();
      return dx * dx + dy * dy;
    };
    const auto nearer = [&](const QRect& a, const QRect& b) { return distance(a.topLeft()) < distance(b.topLeft()); };
    std::optional<QPoint> best;
    constexpr int Step = 8;
    for (int y = screen.top(); y + size.height() - 1 <= screen.bottom(); y += Step) {
      for (int x = screen.left(); x + size.width() - 1 <= screen.right(); x += Step) {
        const QRect r(QPoint(x, y), size);
        if (!covers_none(r, stand_clear) || !clear(r)) continue;
        if (!best || distance(r.topLeft()) < distance(*best)) best = r.topLeft();
      }
    }
    if (best) {
      return QRect(*best, size);
    }
    // No room: at its own size, clear of every window's bars, where it hides least of the windows shown. A place is
    // judged with the next window of its size started after it (a second plot from the same form), standing where
    // it would hide least in turn: the place that, with that one, hides least of all is taken. Without that, the
    // first would take the screen's last room and the next could only stand over it, below its bars, made lower.
    const Hidden_Share shown(screen, stand_clear);
    // The bars, each with a few pixels below it, so that a window standing under them leaves them plainly whole.
    std::vector<QRect> spaced;
    for (const QRect& k : keep_clear) spaced.push_back(k.adjusted(0, 0, 0, Gap));
    spaced.push_back(parent_bars.adjusted(0, 0, 0, Gap));
    const auto clear_below = [&](const QRect& r) {
      return clear(r) && std::none_of(spaced.begin(), spaced.end(), [&r](const QRect& b) { return r.intersects(b); });
    };
    std::vector<QRect> edges = spaced;
    edges.insert(edges.end(), stand_clear.begin(), stand_clear.end());
    const double own_area = static_cast<double>(size.width()) * size.height();
    // The next window's bars, as tall as the tallest shown (a plot's menu bar and toolbar, before this window has
    // its own).
    int next_bars = std::max(1, menu_bottom);
    for (const QRect& k : keep_clear) next_bars = std::max(next_bars, k.height());
    // The place that hides least, with `over` standing already (a place judged for this window), at the window's
    // own size, or else lowered to the screen's edge while it keeps half its height: the share of its own height a
    // window loses counts as much as a share it hides, so that it is not made small to hide a little less.
    struct Place {
      QRect at;
      double cost = 0;
    };
    const auto least_place = [&](const std::optional<QRect>& over, bool lowered) {
      std::vector<QRect> around = edges;
      std::optional<QRect> over_bars;
      if (over) {
        over_bars = QRect(over->topLeft(), QSize(over->width(), next_bars + Gap));
        around.push_back(*over);
        around.push_back(*over_bars);
      }
      std::vector<int> tops = edge_places(screen.top(), screen.bottom(), size.height(), around, true);
      if (lowered)
        for (const QRect& e : around)
          if (e.bottom() + 1 <= screen.bottom()) tops.push_back(e.bottom() + 1);
      const std::vector<int> lefts = edge_places(screen.left(), screen.right(), size.width(), around, false);
      std::optional<Place> best_place;
      for (int y : tops) {
        const int height = std::min(size.height(), screen.bottom() - y + 1);
        if (2 * height < size.height()) continue;
        for (int x : lefts) {
          const QRect r(QPoint(x, y), QSize(size.width(), height));
          if (!clear_below(r) || (over_bars && r.intersects(*over_bars))) continue;
          // What it hides of the windows shown, less what `over` hides of them already, and of `over`.
          double cost = shown.of(r) + static_cast<double>(size.height() - height) / size.height();
          if (over) {
            if (const QRect both = r & *over; !both.isEmpty())
              cost += static_cast<double>(both.width()) * both.height() / own_area - shown.of(both);
          }
          if (!best_place || cost < best_place->cost - 1e-9 ||
              (cost <= best_place->cost + 1e-9 && nearer(r, best_place->at)))
            best_place = Place{r, cost};
        }
      }
      return best_place;
    };
    std::vector<Place> places;
    const std::vector<int> lefts = edge_places(screen.left(), screen.right(), size.width(), edges, false);
    for (int y : edge_places(screen.top(), screen.bottom(), size.height(), edges, true))
      for (int x : lefts)
        if (const QRect r(QPoint(x, y), size); clear_below(r)) places.push_back(Place{r, shown.of(r)});
    // Equal shares (within a pixel's weight) go to the place nearest the parent's right edge.
    std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
      return a.cost < b.cost - 1e-9 || (a.cost <= b.cost + 1e-9 && nearer(a.at, b.at));
    });
    // The next window is looked for beside the best few places only: the others hide more already.
    constexpr size_t Judged = 48;
    std::optional<Place> chosen;
    // A next window left no place at its own size would stand lowered over what the others show below their bars:
    // that counts as hiding three fifths of a window, more than a place of its own costs it beside a form (about
    // two fifths) and less than giving up the form's lower half to make one.
    constexpr double Next_Lowered = 0.6;
    for (size_t k = 0; k < places.size() && k < Judged; ++k) {
      const std::optional<Place> next = least_place(places[k].at, false);
      const double cost = places[k].cost + (next ? next->cost : Next_Lowered);
      if (!chosen || cost < chosen->cost - 1e-9) chosen = Place{places[k].at, cost};
    }
    if (chosen) {
      return QRect(chosen->at.topLeft(), size);
    }
    // Still no room at its own size: lowered.
    const std::optional<Place> least = least_place(std::nullopt, true);
    if (least) {
      return QRect(least->at.topLeft(), least->at.size());
    }
  }
  // A little narrower on the right rather than over the parent's own content (a plot over the listing it belongs
  // to): the room there is taken when it holds two thirds of the window's width and the whole of its height. A
  // window is never made lower: a panel laid out in rows would lose its last ones below the screen's edge.
  const QRect right_room =
      QRect(QPoint(parent.right() + 1 + Gap, parent.top()), QPoint(screen.right(), screen.bottom())) & screen;
  const QRect shrunk(right_room.topLeft(), QSize(std::min(size.width(), right_room.width()), size.height()));
  if (shrunk.width() * 3 >= size.width() * 2 && shrunk.height() <= right_room.height() && clear(shrunk)) {
    return QRect(shrunk.topLeft(), shrunk.size());
  }
  // Asked for: below or beside, shrunk to the room there, while it keeps half its width and height; a window over
  // the parent would hide what the parent shows below its bars (a dialog's buttons, where it has no menu).
  const QPoint below(std::clamp(parent.left(), screen.left(), std::max(screen.left(), screen.right() - size.width() + 1)),
                     parent.bottom() + 1 + Gap);
  const QPoint right(parent.right() + 1 + Gap,
                     std::clamp(parent.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
  const auto room_at = [&](const QPoint& at) {
    return QRect(at, QSize(std::min(size.width(), screen.right() - at.x() + 1),
                           std::min(size.height(), screen.bottom() - at.y() + 1)));
  };
  const auto fits_half = [&](const QRect& r) {
    return 2 * r.width() >= size.width() && 2 * r.height() >= size.height() && screen.contains(r) && clear(r);
  };
  const QRect rooms[] = {room_at(below), room_at(right)};
  const QRect* best = nullptr;
  for (const QRect& r : rooms)
    if (fits_half(r) && (!best || r.width() * r.height() > best->width() * best->height())) best = &r;
  if (p.shrink_beside && best) {
    return QRect(best->topLeft(), best->size());
  }
  // Over the parent, below its bars: the window is pushed to the screen's edge and shrunk to the room there. Where
  // another window stands there already (a second plot started from the same window), below that one's bars.
  const int top = std::min(parent.top() + menu_bottom + Gap, screen.bottom() - 100);
  QPoint at(parent.left() + 2 * Gap, std::max(top, screen.top()));
  if (at.x() + size.width() - 1 > screen.right()) at.setX(std::max(screen.left(), screen.right() - size.width() + 1));
  for (bool moved = true; moved;) {
    moved = false;
    const QRect r(at, QSize(size.width(), std::max(100, std::min(size.height(), screen.bottom() - at.y() + 1))));
    for (const QRect& k : keep_clear) {
      if (r.intersects(k) && k.bottom() + 1 + Gap > at.y() && k.bottom() + 1 + Gap <= screen.bottom() - 100) {
        at.setY(k.bottom() + 1 + Gap);
        moved = true;
        break;
      }
    }
  }
  if (at.y() + size.height() - 1 > screen.bottom()) size.setHeight(std::max(100, screen.bottom() - at.y() + 1));
  return QRect(at, size);
}

QPoint detail::centred_on(const QRect& own, const QRect& over) {
  const QPoint centre = over.center();
  return QPoint(centre.x() - (own.width() - 1) / 2, centre.y() - (own.height() - 1) / 2);
}

void detail::place_beside(QWidget* window, const QRect& parent, int menu_bottom, const std::vector<QRect>& keep_clear,
                          bool shrink_beside, const std::vector<QRect>& stand_clear) {
  const QScreen* shown_on = QGuiApplication::screenAt(parent.center());
  if (!shown_on) shown_on = QGuiApplication::primaryScreen();
  const QRect at = place_window(Placement{shown_on->availableGeometry(), window->size(), parent, menu_bottom,
                                          keep_clear, shrink_beside, stand_clear});
  window->resize(at.size());
  window->move(at.topLeft());
}

detail::Frame* detail::placing_parent() { return first_shown(S(), {S().current_window, 0}); }

QWidget* detail::box_parent() {
  // Not the current window: a program draws into a plot window while the user asks from the main window's menu.
  return first_shown(S(), {S().asking_window, 0, S().current_window});
}

void detail::centre_on(QWidget* window, const QWidget* over) {
  window->move(centred_on(window->frameGeometry(), over->frameGeometry()));
}

}  // namespace vx::kit
