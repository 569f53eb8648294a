/*
 * Works out the main window frame's choices from plain values. BuildTabList filters the module's
 * page list by the user's list and picks the wanted tab. TabList::page and PageOfCaption turn the
 * current tab's caption into a page. RestorePlacement merges stored geometry into the current
 * geometry, and ResizeEdgesAt tells which border a mouse point grabs.
 */
#include "app/logic/frame_logic.h"

#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  SplitByChar(text, out, sep);
  return out;
}

}  // namespace

int TabList::page() const {
  if (tabs.empty()) return kPlannerPage;
  // current counts from 1, so tab 1 is tabs[0]; a caption that is not one of the four pages gives
  // -1.
  return PageOfCaption(tabs.at(current - 1).caption);
}

TabList BuildTabList(const std::string& modulePages, const std::string& userPages, const std::string& wanted) {
  TabList list;
  const std::vector<std::string> module = Split(modulePages, ';');
  const std::vector<std::string> user = Split(userPages, ';');
  // A user list that is empty or starts with "null" means no filter, so every module page becomes
  // a tab.
  const bool filtered = !user.empty() && user.front() != "null";
  // The loop starts at 1 because item 0 is the module's own entry, not a page.
  for (std::size_t i = 1; i < module.size(); ++i) {
    const std::string caption = GetField(module[i], ',', 1), id = GetField(module[i], ',', 2);
    if (filtered) {
      bool named = false;
      // Identifiers are compared after LowerText on both sides, so the user list may write them in
      // another case.
      for (const auto& u : user) named = named || LowerText(u) == LowerText(id);
      if (!named) continue;
    }
    list.tabs.push_back({caption, id});
    // current becomes the 1-based position of the wanted tab among the kept tabs; if it is not
    // kept, current stays 1.
    if (id == wanted && !wanted.empty()) list.current = static_cast<int>(list.tabs.size());
  }
  list.stripVisible = list.tabs.size() >= 2;
  return list;
}

int PageOfCaption(const std::string& caption) {
  if (caption == Ru("Основная")) return kPlannerPage;
  if (caption == Ru("Бухгалтерия")) return kAccountingPage;
  if (caption == Ru("Корзина")) return kTrashPage;
  if (caption == Ru("Настройка")) return kSettingsPage;
  return -1;
}

WindowPlacement RestorePlacement(int left, int top, int width, int height, int state,
                                 const WindowPlacement& current, int screenWidth, int screenHeight) {
  WindowPlacement p = current;
  if (state == 1) {
    p.maximised = true;
    return p;
  }
  p.maximised = false;
  if (left > 0) p.left = left;
  if (top > 0) p.top = top;
  if (width > 0) p.width = width;
  if (height > 0) p.height = height;
  // Example: left 2000 on a 1920-wide screen with width 800 gives left 1120, so the window ends at
  // the right edge.
  if (p.left >= screenWidth) p.left = screenWidth - p.width;
  if (p.top >= screenHeight) p.top = screenHeight - p.height;
  return p;
}

std::string HelpFileOfPage(int page) {
  switch (page) {
    case kPlannerPage: return "Mess1.htm";
    case kAccountingPage: return "Mess2.htm";
    case kTrashPage: return "Mess3.htm";
    default: return {};
  }
}

std::string AboutText(const std::string& version, const std::string& update) {
  return Ru("Для Кравитора 2000 ") + version + "\r\n" + Ru("Модификация : ") + update;
}

int ResizeEdgesAt(int x, int y, int width, int height, int margin) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // A corner is grabbed a little further in, as window managers do.
  const int corner = 3 * margin;
  int edges = 0;
  if (x < margin) edges |= kLeftEdge;
  if (x >= width - margin) edges |= kRightEdge;
  if (y < margin) edges |= kTopEdge;
  if (y >= height - margin) edges |= kBottomEdge;
  // Example with margin 4: corner is 12, so a point at x 2, y 10 is in the left band and within 12
  // of the top, and gives kLeftEdge | kTopEdge.
  if (edges & (kLeftEdge | kRightEdge)) {
    if (y < corner) edges |= kTopEdge;
    if (y >= height - corner) edges |= kBottomEdge;
  }
  if (edges & (kTopEdge | kBottomEdge)) {
    if (x < corner) edges |= kLeftEdge;
    if (x >= width - corner) edges |= kRightEdge;
  }
  return edges;
}

}  // namespace krav::app
