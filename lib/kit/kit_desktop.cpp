// The other programs' windows on the X display, so that a new window leaves their menus and toolbars clear: every
// window of the kit tells the height of its bars in a property of its own, which the placing program reads.
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "kit/kit_internal.hpp"

#ifdef VX_KIT_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vx::kit::detail {

#ifdef VX_KIT_HAVE_XCB
namespace {

// The height, from a window's top, of its menu bar and toolbars (CARDINAL, one value).
constexpr const char* Bars_Property = "_VX_KIT_BARS";

struct Free_Reply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free_Reply>;

// The display's connection where the windows are on an X server (not offscreen, not another platform).
xcb_connection_t* connection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t bars_atom(xcb_connection_t* c) {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom == XCB_ATOM_NONE) {
    const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(Bars_Property)), Bars_Property), nullptr));
    if (r) atom = r->atom;
  }
  return atom;
}

// The bars' height a window tells, or -1 when it tells none (not a window of the kit).
int told_bars(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom) {
  const Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return -1;
  std::uint32_t v = 0;
  std::memcpy(&v, xcb_get_property_value(r.get()), 4);
  return v > 100000 ? -1 : static_cast<int>(v);
}

std::vector<xcb_window_t> children_of(xcb_connection_t* c, xcb_window_t w) {
  const Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!r) return {};
  const xcb_window_t* k = xcb_query_tree_children(r.get());
  return std::vector<xcb_window_t>(k, k + xcb_query_tree_children_length(r.get()));
}

}  // namespace

std::vector<QRect> desktop_windows() {
  std::vector<QRect> out;
  xcb_connection_t* c = connection();
  if (!c) return out;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return out;
  for (xcb_window_t top : children_of(c, screen->root)) {
    const Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || a->override_redirect) continue;
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    // A window of a pixel or two is a helper of some toolkit, not one a user works in.
    if (g && g->width > 2 && g->height > 2) out.emplace_back(g->x, g->y, g->width, g->height);
  }
  return out;
}

std::vector<QRect> desktop_bars() {
  std::vector<QRect> out;
  xcb_connection_t* c = connection();
  if (!c) return out;
  const xcb_atom_t atom = bars_atom(c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (atom == XCB_ATOM_NONE || !screen) return out;
  for (xcb_window_t top : children_of(c, screen->root)) {
    const Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
    // Menus, tooltips and windows not shown are passed over.
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || a->override_redirect) continue;
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    if (!g) continue;
    // Without a window manager the window is a child of the root; with one, it stands inside the manager's frame.
    int bottom = -1;
    if (const int own = told_bars(c, top, atom); own >= 0) {
      bottom = g->y + own;
    } else {
      for (xcb_window_t inner : children_of(c, top)) {
        const int told = told_bars(c, inner, atom);
        if (told < 0) continue;
        const Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, inner, screen->root, 0, 0), nullptr));
        if (t) bottom = t->dst_y + told;
        break;
      }
    }
    if (bottom > g->y) out.emplace_back(QPoint(g->x, g->y), QPoint(g->x + g->width - 1, bottom - 1));
  }
  return out;
}

void tell_bars(QWidget* window, int height) {
  xcb_connection_t* c = connection();
  if (!c || !window->windowHandle() || height < 0) return;
  const xcb_atom_t atom = bars_atom(c);
  if (atom == XCB_ATOM_NONE) return;
  const auto value = static_cast<std::uint32_t>(height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom, XCB_ATOM_CARDINAL,
                      32, 1, &value);
  xcb_flush(c);
}

#else

std::vector<QRect> desktop_bars() { return {}; }
std::vector<QRect> desktop_windows() { return {}; }
void tell_bars(QWidget*, int) {}

#endif

}  // namespace vx::kit::detail
