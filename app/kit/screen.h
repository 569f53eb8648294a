// The primary screen's size, with a stand-in where there is no screen.
#pragma once

#include "app/kit/screen_size.h"

namespace krav::app {

ScreenSize PrimaryScreenSize();
// Whether the desktop shows a window's transparent pixels as see-through:
// on X11 only while a compositing manager runs. Where nobody can tell
// (no display), false: a shaped window is right on every desktop.
bool DesktopComposites();

}  // namespace krav::app
