/*
 * Reports the primary screen's size and whether the desktop shows transparent window pixels as
 * see-through. The size comes from Qt's primary screen, with a fixed 1024x768 when Qt has none.
 * Compositing is answered by the platform: Wayland always counts as composited, X11 counts only
 * while some client owns the compositing manager selection of screen 0, and anything else is
 * false.
 */
#include "app/kit/screen.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <string>

namespace krav::app {

ScreenSize PrimaryScreenSize() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Qt can report no primary screen, and callers still need a usable size.
  if (!s) return {1024, 768};
  return {s->geometry().width(), s->geometry().height()};
}

namespace {

// An X11 compositing manager owns the selection _NET_WM_CM_S<screen>.
bool X11Composites(xcb_connection_t* c) {
  const std::string name = "_NET_WM_CM_S0";
  // only_if_exists is 1, so an atom no client has interned comes back as XCB_ATOM_NONE instead of
  // being created; xcb replies are malloc'd and freed with std::free.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  // No client ever interned the name, so no manager can own the selection.
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  if (!owner) return false;
  const bool owned = owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

}  // namespace

bool DesktopComposites() {
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return true;  // always composited
  // A null X11 connection gives false without sending any request.
  if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
    return x11->connection() && X11Composites(x11->connection());
  return false;
}

}  // namespace krav::app
