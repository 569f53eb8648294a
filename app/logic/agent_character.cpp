/*
 * Drives the desktop figure through an AgentView that the factory creates and the character owns,
 * together with the parsed manifest. load first unloads, then parses the file and builds the view.
 * It wires the view's dismiss action to "HideQuick" and puts the figure in the bottom right
 * corner. command dispatches the command names; any other name plays that animation. "HideQuick"
 * parks the figure just past the right screen edge and remembers its left, and "ShowQuick" brings
 * it back there. lastRequest_ keeps the running animation's request so the next animation or
 * "Stop" can end it.
 */
#include "app/logic/agent_character.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::app {

AgentCharacter::AgentCharacter(ViewFactory makeView, ScreenFn screen)
    : makeView_(std::move(makeView)), screen_(std::move(screen)) {}

AgentCharacter::~AgentCharacter() { unload(); }

bool AgentCharacter::load(const std::string& name, const std::string& file) {
  unload();
  try {
    if (!FileExists(file)) return false;
    manifest_ = LoadAgentManifest(file);
    if (!manifest_) return false;
    name_ = name;
    // Without a factory, or when the factory returns null, the character stays unavailable.
    view_ = makeView_ ? makeView_(*manifest_) : nullptr;
    if (!view_) return false;
    // The callback captures this. It stays valid because the character owns view_ and resets it in
    // unload, which the destructor calls.
    view_->setDismiss([this] { command("HideQuick"); });
    // A fresh character waits in the bottom right corner.
    const ScreenSize s = screen_();
    const Box g = view_->figureGeometry();
    // 10 px from the right and bottom edges. For example, on a 1920x1080 screen a 128x128 figure
    // goes to 1782, 942.
    view_->moveFigure(s.width - g.width - 10, s.height - g.height - 10);
    return true;
  } catch (...) {
    view_.reset();
    return false;
  }
}

void AgentCharacter::unload() {
  try {
    // Exceptions from the view's destructor are swallowed. name_ is kept.
    view_.reset();
  } catch (...) {
  }
  manifest_.reset();
  lastRequest_ = 0;
}

Box AgentCharacter::geometry() const {
  if (!view_) return {};
  try {
    return view_->figureGeometry();
  } catch (...) {
    return {};
  }
}

void AgentCharacter::moveTo(int left, int top) {
  if (!view_) return;
  try {
    view_->moveFigure(left, top);
  } catch (...) {
    // The character's troubles are never the caller's.
  }
}

void AgentCharacter::show() {
  // Assumes view_ is non-null. Only command calls show and stopLast, and command checks view_
  // first.
  if (!view_->isShown()) view_->showFigure();
}

void AgentCharacter::stopLast() {
  if (lastRequest_ > 0) view_->stop(lastRequest_);
  lastRequest_ = 0;
}

void AgentCharacter::command(const std::string& command) {
  if (!view_ || command.empty()) return;
  try {
    const ScreenSize s = screen_();
    if (command == "Show") {
      show();
    } else if (command == "ShowQuick") {
      const Box g = view_->figureGeometry();
      // The figure is parked past the right edge. It returns to the remembered left if that is on
      // screen, otherwise to the bottom right corner. For example, parkedLeft_ 2000 on a 1920-wide
      // screen goes to the corner.
      if (g.left > s.width) {
        if (parkedLeft_ < s.width) view_->moveFigure(parkedLeft_, g.top);
        else view_->moveFigure(s.width - g.width - 10, s.height - g.height - 10);
      }
      show();
    } else if (command == "HideQuick") {
      const Box g = view_->figureGeometry();
      parkedLeft_ = g.left;
      // Moves 10 px past the right edge and keeps the top, so "ShowQuick" can restore the same
      // place.
      view_->moveFigure(s.width + 10, g.top);
    } else if (command == "Hide") {
      if (view_->isShown()) view_->hideFigure();
    } else if (command == "Stop") {
      stopLast();
    } else {
      // A failure to stop the previous animation does not prevent the new one.
      try {
        stopLast();
      } catch (...) {
      }
      const AgentAnimation* a = manifest_->find(command);
      // An unknown name leaves lastRequest_ at 0, so a later "Stop" does nothing.
      lastRequest_ = a ? view_->play(*a) : 0;
    }
  } catch (...) {
    // The character's troubles are never the caller's.
  }
}

std::string AnimationForPictureKind(const std::string& root, int kind) {
  const std::string value =
      ReadIniString(shell::AgentSettingsFile(root), shell::kAgentCommandsSection, std::to_string(kind), "Show");
  // An empty value is treated like a missing one.
  return value.empty() ? "Show" : value;
}

}  // namespace krav::app
