/*
 * Tests for the planner's main window and the pure helpers beneath it. The helpers are checked
 * directly: building the tab list from a semicolon-separated module entry, restoring the stored
 * placement against the screen, help file names, the About text and the resize band. The fixture
 * tests build a TMessFrm over a temporary root. Its krav2000.ini names a ShellWindow whose message
 * window records every message sent to it, so each test can check both the messages and the ini
 * values the window writes. The fixture's order matters: the shell window must exist before its
 * handle is written, and the ProgramContext is built only after the ini entries it reads are in
 * place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <vector>

#include "app/frame/page_frame.h"
#include "app/kit/colours.h"
#include "app/logic/frame_logic.h"
#include "app/logic/preset_asking.h"
#include "app/main_window/help_window.h"
#include "app/main_window/main_window.h"
#include "app/main_window/news_line.h"
#include "app/main_window/settings_page.h"
#include "app/planner/month_view.h"
#include "app/planner/planner_page.h"
#include "app/startup.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "shell/messages.h"
#include "support.h"

namespace krav::app {
namespace {

// The first entry, "null", carries no caption and yields no tab; each later entry is "Caption,id",
// so this list gives four tabs.
const std::string kModulePages = Ru("null;Основная,main;Бухгалтерия,buh;Корзина,trash;Настройка,setup");

TEST(TabList, AllPagesAndTheWantedOne) {
  // With the filter "null" every captioned entry becomes a tab. tabs is indexed from 0 but current
  // counts from 1: "trash" is the third tab, so current is 3 while its caption sits at tabs[2].
  TabList t = BuildTabList(kModulePages, "null", "trash");
  ASSERT_EQ(t.tabs.size(), 4u);
  EXPECT_EQ(t.tabs[1].caption, Ru("Бухгалтерия"));
  EXPECT_EQ(t.current, 3);
  EXPECT_EQ(t.page(), kTrashPage);
  EXPECT_TRUE(t.stripVisible);
  // The wanted identifier is compared exactly; no match leaves the first tab.
  EXPECT_EQ(BuildTabList(kModulePages, "null", "TRASH").current, 1);
  EXPECT_EQ(BuildTabList(kModulePages, "null", "nothing").current, 1);
}

TEST(TabList, NoEntryAndAFilterNamingNothing) {
  // One list holds only "null"; the other is filtered by ids that match no entry. Both end with no
  // tabs, a hidden strip and the planner page as the fallback.
  for (const TabList& t : {BuildTabList("null", "null", ""), BuildTabList(kModulePages, "x;y", "main")}) {
    EXPECT_TRUE(t.tabs.empty());
    EXPECT_FALSE(t.stripVisible);
    EXPECT_EQ(t.page(), kPlannerPage);
  }
}

TEST(TabList, TheUserFilterIgnoresLetterCase) {
  // The filter ids match whatever their case, but the kept tabs carry the entry's own id ("buh").
  // Within the two filtered tabs "setup" is the second, so current is 2.
  const TabList t = BuildTabList(kModulePages, "BUH;Setup", "setup");
  ASSERT_EQ(t.tabs.size(), 2u);
  EXPECT_EQ(t.tabs[0].id, "buh");
  EXPECT_EQ(t.current, 2);
  EXPECT_EQ(t.page(), kSettingsPage);
  // One page: no strip, but its caption still chooses the page.
  const TabList one = BuildTabList(kModulePages, "buh", "");
  EXPECT_FALSE(one.stripVisible);
  EXPECT_EQ(one.page(), kAccountingPage);
}

TEST(Placement, StoredValuesAndTheScreenEdges) {
  // The fields are maximised, left, top, width, height. RestorePlacement takes the stored left,
  // top, width, height and state, then the current placement and the screen size.
  const WindowPlacement now{false, 10, 20, 640, 520};
  // State 1 only sets the maximised flag; the stored coordinates are not taken and the current
  // left of 10 stays.
  EXPECT_TRUE(RestorePlacement(50, 60, 700, 500, 1, now, 1024, 768).maximised);
  EXPECT_EQ(RestorePlacement(50, 60, 700, 500, 1, now, 1024, 768).left, 10);  // not applied
  EXPECT_EQ(RestorePlacement(50, 60, 700, 500, 0, now, 1024, 768), (WindowPlacement{false, 50, 60, 700, 500}));
  // A zero stored size, here with a negative top, is rejected as a whole and the current placement
  // comes back unchanged.
  EXPECT_EQ(RestorePlacement(0, -5, 0, 0, 0, now, 1024, 768), now);
  // A window that would hang off the screen is pulled back so it fits: left 1024-700=324 and top
  // 768-500=268, keeping the stored size.
  EXPECT_EQ(RestorePlacement(2000, 900, 700, 500, 0, now, 1024, 768),
            (WindowPlacement{false, 324, 268, 700, 500}));
  // With no stored size the current 640 wide is used, so a left of 1024 is pulled back to
  // 1024-640=384.
  EXPECT_EQ(RestorePlacement(1024, 100, 0, 0, 0, now, 1024, 768).left, 1024 - 640);
}

TEST(FrameText, HelpFilesAndAbout) {
  // Each page has its own help file; the settings page has none, so F1 there has nothing to open.
  EXPECT_EQ(HelpFileOfPage(kPlannerPage), "Mess1.htm");
  EXPECT_EQ(HelpFileOfPage(kTrashPage), "Mess3.htm");
  EXPECT_EQ(HelpFileOfPage(kSettingsPage), "");
  // Version and modification are joined by CRLF, as the shell's text expects.
  EXPECT_EQ(AboutText("2.1", "05.2004"), Ru("Для Кравитора 2000 2.1\r\nМодификация : 05.2004"));
}

// A stand-in for the shell's window that records what it receives.
struct ShellWindow {
  // Message numbers in the order they were dispatched; the parameters are dropped.
  std::vector<int> received;
  MessageWindow window{[this](int msg, std::int64_t, std::int64_t) { received.push_back(msg); }};
  // count lets a test check that a message came exactly once, which is how the once-only close and
  // save are proved.
  int count(int msg) const { return static_cast<int>(std::count(received.begin(), received.end(), msg)); }
  // Each of the 20 rounds waits up to 10 ms for native messages and then runs Qt's queued work, so
  // messages posted from a queued slot also arrive. The wait is bounded at about 200 ms in total.
  void drain() {
    for (int i = 0; i < 20; ++i) {
      window.waitAndDispatch(10);
      QCoreApplication::processEvents();
    }
  }
};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    ::setenv("KRAV_RUNTIME_DIR", (t.root() + "run").c_str(), 1);
    shell = std::make_unique<ShellWindow>();
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    EXPECT_TRUE(
        WriteIniString(t.root() + "krav2000.ini", "Main", "Handle", std::to_string(shell->window.handle())));
    EXPECT_TRUE(WriteIniString(t.root() + "programs.ini", "Tree", Ru("Планировщик"), kModulePages));
    context = ProgramContext::ForRoot(t.root());
  }
  void TearDown() override {
    // The shell window is destroyed before the environment is restored, while the temporary root
    // it was set up against still exists.
    shell.reset();
    ::unsetenv("KRAV_RUNTIME_DIR");
  }
  // An absent key reads as an empty string, which lets tests tell "never written" apart from a
  // written value.
  std::string shellIni(const char* section, const char* key) {
    return ReadIniString(t.root() + "krav2000.ini", section, key, "");
  }
  std::string userIni(const char* section, const char* key) {
    return ReadIniString(context.userSettings, section, key, "");
  }

  test::TempRoot t;
  std::unique_ptr<ShellWindow> shell;
  ProgramContext context;
};

TEST_F(MainWindow, StartBindsToTheShellAndShowsTheWantedPage) {
  EXPECT_TRUE(WriteIniString(t.root() + "in200.inf", "Main", "Version", "2.0"));
  // The wanted page "setup" is passed as the page id. Construction binds to the shell and records
  // the window's handle under Appl/Voza and Appl/Current.
  TMessFrm w(context, "setup");
  EXPECT_EQ(context.shellWindow(), shell->window.handle());
  EXPECT_EQ(shellIni("Appl", "Voza"), std::to_string(w.handle()));
  EXPECT_EQ(shellIni("Appl", "Current"), std::to_string(w.handle()));
  EXPECT_EQ(w.currentPage(), kSettingsPage);
  EXPECT_FALSE(w.tabBar()->isHidden());
  EXPECT_EQ(w.tabBar()->count(), 4);
  EXPECT_EQ(w.windowButton("HelpBtn")->toolTip(), QString::fromUtf8("Помощь (F1)"));
  EXPECT_EQ(w.page(kTrashPage)->emptyText(), QString::fromUtf8("Список пуст"));
  EXPECT_EQ(w.page(kPlannerPage)->header()->tool("SpeedButton7")->toolTip(), QString::fromUtf8("Добавить запись"));
  // Construction builds the planner list once; the later checks count from this 1.
  EXPECT_EQ(w.page(kPlannerPage)->rebuilds(), 1);
  // switchToTab counts from 1, and the first tab ("main") shows the planner page.
  w.switchToTab(1);
  EXPECT_EQ(w.currentPage(), kPlannerPage);
  // 3044 rebuilds the planner list.
  w.handleMessage(shell::kMsgReloadList);
  EXPECT_EQ(w.page(kPlannerPage)->rebuilds(), 2);
  // The accounting page rebuilds when shown after a planner change.
  w.setPlannerChanged(true);
  // Only the first showing after the flag is set rebuilds the accounting page; the second switch
  // leaves the count at 1.
  w.switchToTab(2);
  EXPECT_EQ(w.page(kAccountingPage)->rebuilds(), 1);
  w.switchToTab(2);
  EXPECT_EQ(w.page(kAccountingPage)->rebuilds(), 1);
}

// The keyboard reaches every page and the help: Ctrl+Tab / Ctrl+PgDn go on,
// Ctrl+Shift+Tab / Ctrl+PgUp back (round the ends), F1 opens the page's help
// in the program's own window, whose links and back and forward work.
TEST_F(MainWindow, TheKeyboardSwitchesPagesAndOpensTheHelp) {
  ForceDir(t.root() + "Help");
  // As the root's installation writes them: the template's UTF-8 in cp1251.
  for (const char* page : {"Mess1.htm", "Mess3.htm", "Keys.htm"}) {
    std::string bytes;
    // The help pages are stored in cp1251, so the check on the window's text below shows the help
    // window decodes that code page.
    ASSERT_TRUE(LoadBytes(std::string(KRAV_SOURCE_DIR) + "/data/root/Help/" + page, bytes));
    ASSERT_TRUE(SaveBytes(t.root() + "Help/" + page, Utf8ToCp1251(bytes)));
  }
  TMessFrm w(context, "");
  w.show();
  w.activateWindow();
  // Shortcuts reach only the active window, so the test waits for activation before it sends keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.switchToTab(1);
  QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w.currentPage(), kAccountingPage);
  QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(w.currentPage(), kTrashPage);
  QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(w.currentPage(), kAccountingPage);
  w.switchToTab(1);
  // Going back from tab 1 wraps to the last tab, the settings page.
  QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.currentPage(), kSettingsPage);  // round the end

  w.switchToTab(1);
  // F1 on the planner opens Mess1.htm, the file HelpFileOfPage gives that page.
  QTest::keyClick(&w, Qt::Key_F1);
  HelpWindow* help = w.helpWindow();
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  const QString text = help->browser()->toPlainText();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Быстрая запись"))) << text.toStdString();  // read as cp1251
  // With only one page visited there is no history, so Back starts out disabled.
  EXPECT_FALSE(help->backButton()->isEnabled());
  // The relative name is resolved inside the Help folder, and it adds a history entry that enables
  // Back.
  help->browser()->setSource(QUrl("Keys.htm"));  // as a link is followed
  EXPECT_TRUE(help->browser()->toPlainText().contains(QString::fromUtf8("Ctrl+PgDn")));
  EXPECT_TRUE(help->backButton()->isEnabled());
  test::SaveScreenshot(help->grab().toImage(), "help-window");
  help->backButton()->click();
  EXPECT_TRUE(help->browser()->toPlainText().contains(QString::fromUtf8("Быстрая запись")));
  EXPECT_TRUE(help->forwardButton()->isEnabled());
  EXPECT_FALSE(help->backButton()->accessibleName().isEmpty());
}

// The arguments are the point (x, y), the window width and height, and the band width. With a
// 4-pixel band, x from 0 to 3 is the left edge and x=4 is already inside; 639 (width-1) is the
// right edge; points outside the window give 0.
TEST(ResizeEdges, TheBandAlongEachEdgeAndTheCorners) {
  EXPECT_EQ(ResizeEdgesAt(200, 200, 640, 520, 4), 0);
  EXPECT_EQ(ResizeEdgesAt(0, 200, 640, 520, 4), kLeftEdge);
  EXPECT_EQ(ResizeEdgesAt(639, 200, 640, 520, 4), kRightEdge);
  EXPECT_EQ(ResizeEdgesAt(200, 519, 640, 520, 4), kBottomEdge);
  EXPECT_EQ(ResizeEdgesAt(2, 2, 640, 520, 4), kLeftEdge | kTopEdge);
  EXPECT_EQ(ResizeEdgesAt(636, 510, 640, 520, 4), kRightEdge | kBottomEdge);  // a corner grabs a little further in
  EXPECT_EQ(ResizeEdgesAt(4, 200, 640, 520, 4), 0);
  EXPECT_EQ(ResizeEdgesAt(-1, 200, 640, 520, 4), 0);
}

// The pages leave the band along the left, right and bottom edges to the
// window, which resizes from it (the title strip lets the top through).
TEST_F(MainWindow, TheEdgesBelongToTheWindowForResizing) {
  TMessFrm w(context, "");
  w.resize(640, 520);
  w.show();
  // Each point lies within 2 pixels of the left, right or bottom edge. No child there means the
  // window itself gets the mouse and can start a resize.
  for (const QPoint p : {QPoint(1, 300), QPoint(638, 300), QPoint(320, 518), QPoint(1, 518)})
    EXPECT_EQ(w.childAt(p), nullptr) << p.x() << "," << p.y();
  EXPECT_NE(w.childAt(QPoint(320, 300)), nullptr);
  // The window refuses to shrink below 400×420; the screenshot below shows it at that size.
  EXPECT_EQ(w.minimumSize(), QSize(400, 420));
  w.resize(400, 420);
  test::SaveScreenshot(w.grab().toImage(), "main-window-minimum");
}

// The header's tools: Tab goes through them as they stand, left to right,
// and Enter presses the focused one as Space does.
TEST(PageHeaderKeys, TabGoesLeftToRightAndEnterPresses) {
  test::TestApp();
  QWidget window;
  // The header is parented to window, which owns and deletes it.
  auto* header = new PageHeader(QString::fromUtf8("Страница"), &window);
  // Added as the pages add them: each new tool at the left end.
  QToolButton* right = header->addTool("Right", QString::fromUtf8("+"), QString::fromUtf8("Добавить"));
  QToolButton* middle = header->addTool("Middle", QString::fromUtf8("✎"), QString::fromUtf8("Открыть"));
  QToolButton* left = header->addTool("Left", QString::fromUtf8("✕"), QString::fromUtf8("Удалить"));
  window.resize(400, 40);
  window.show();
  // Because each addTool puts its button at the left end, the last tool added is the leftmost.
  ASSERT_LT(left->x(), middle->x());
  ASSERT_LT(middle->x(), right->x());
  // The tools in the order Tab reaches them, from the leftmost on.
  std::vector<QWidget*> reached;
  // The walk starts at the leftmost tool and stops when it comes back round to it. The 50-step
  // limit ends the loop even if the chain never returns.
  for (QWidget* w = left->nextInFocusChain(); w != left && reached.size() < 50; w = w->nextInFocusChain())
    if (qobject_cast<QToolButton*>(w)) reached.push_back(w);
  EXPECT_EQ(reached, (std::vector<QWidget*>{middle, right}));
  int pressed = 0;
  QObject::connect(middle, &QToolButton::clicked, [&] { ++pressed; });
  // Return and the keypad's Enter each press the focused tool, so two clicks are counted.
  QTest::keyClick(middle, Qt::Key_Return);
  QTest::keyClick(middle, Qt::Key_Enter);
  EXPECT_EQ(pressed, 2);
}

// The planner's Ctrl+N reaches the quick entry wherever the focus is in the
// window, the page tabs included.
TEST_F(MainWindow, CtrlNWorksWhereverTheFocusIs) {
  TMessFrm w(context, "");
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.switchToTab(1);
  // Focus sits on the tab strip, a widget of the window and not of the planner page, yet Ctrl+N
  // must still move focus to the quick entry.
  w.tabBar()->setFocus();
  QTest::keyClick(w.tabBar(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "QuickEntry");
}

TEST_F(MainWindow, PagesAndTheTitlePictureForAPerson) {
  EXPECT_TRUE(WriteIniString(t.root() + "in200.inf", "Main", "Version", "2.0"));
  // The news text is read from the user's own settings file.
  EXPECT_TRUE(WriteIniString(context.userSettings, "News", "String", Ru("Новости Кравитора")));
  TMessFrm w(context, "");
  w.show();
  // Without a stored offset the text starts at the right edge and moves left.
  EXPECT_EQ(w.newsLine()->offset(), w.newsLine()->width());
  w.newsLine()->step();
  // One step moves the text 3 pixels to the left.
  EXPECT_EQ(w.newsLine()->offset(), w.newsLine()->width() - 3);
  for (int tab = 1; tab <= 4; ++tab) {
    w.switchToTab(tab);
    test::SaveScreenshot(w.grab().toImage(), QString("main-window-page-%1").arg(tab - 1));
  }
  // At the smallest size nothing of a page's header overlaps.
  w.resize(w.minimumSize());
  for (int tab = 1; tab <= 3; ++tab) {
    w.switchToTab(tab);
    QApplication::processEvents();
    // Tabs 1 to 3 show the planner, accounting and trash pages.
    PageHeader* header = w.page(tab == 1 ? kPlannerPage : tab == 2 ? kAccountingPage : kTrashPage)->header();
    const auto labels = header->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // Starting from the header width means that, with no tools, the label only has to end before
    // the header's right side.
    int leftmostTool = header->width();
    for (const QToolButton* b : header->findChildren<QToolButton*>())
      leftmostTool = std::min(leftmostTool, b->x());
    // The two labels must stand left to right without touching, and the second must end before the
    // leftmost tool.
    EXPECT_LT(labels[0]->geometry().right(), labels[1]->geometry().left()) << tab;
    EXPECT_LT(labels[1]->geometry().right(), leftmostTool) << tab;
    test::SaveScreenshot(w.grab().toImage(), QString("main-window-smallest-page-%1").arg(tab - 1));
  }
  // The month view fits the smallest window: every week shown, each with room for a line.
  w.switchToTab(1);
  w.plannerPage()->toggleMonth();
  QApplication::processEvents();
  const MonthView* month = w.plannerPage()->monthView();
  ASSERT_TRUE(w.plannerPage()->showingMonth());
  const int weeks = month->monthModel()->rowCount();
  EXPECT_GE(weeks, 4);
  // The bottom of the last week row lies inside the viewport, so every week is visible without
  // scrolling.
  EXPECT_LE(month->rowViewportPosition(weeks - 1) + month->rowHeight(weeks - 1), month->viewport()->height());
  EXPECT_GE(month->rowHeight(0), 2 * month->fontMetrics().height());
  EXPECT_GE(month->monthModel()->room(), 1u);
  test::SaveScreenshot(w.grab().toImage(), "main-window-smallest-month");
  // The month view is switched off again so the title check below sees the usual page.
  w.plannerPage()->toggleMonth();
  // The version is painted in white on the title picture.
  const QImage title = w.titlePicture();
  int white = 0;
  // Only pure white pixels in this part of the picture are counted; more than five shows the
  // version text was drawn.
  for (int y = 21; y < 34; ++y)
    for (int x = 6; x < 103; ++x) white += (title.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 5);
  EXPECT_EQ(w.newsLine()->newsText(), QString::fromUtf8("Новости Кравитора"));
  w.closeByButton();
}

TEST_F(MainWindow, NoTabsShowThePlannerPage) {
  // The user's Tree entry lists only an id that matches no page, so the list is empty and the
  // wanted "buh" cannot be chosen.
  EXPECT_TRUE(WriteIniString(context.userSettings, "Tree", Ru("Планировщик"), "nothing"));
  TMessFrm w(context, "buh");
  EXPECT_TRUE(w.tabs().tabs.empty());
  EXPECT_TRUE(w.tabBar()->isHidden());
  EXPECT_EQ(w.currentPage(), kPlannerPage);
}

TEST_F(MainWindow, CloseSequenceRunsOnceAndTellsTheShellHow) {
  // Stored values written before start; after close they must come back unchanged, with State
  // written as 0 for a window that is not maximised.
  EXPECT_TRUE(WriteIniInt(t.root() + "krav2000.ini", "Voza", "Left", 30));
  EXPECT_TRUE(WriteIniInt(t.root() + "krav2000.ini", "Voza", "Width", 700));
  {
    TMessFrm w(context, "");
    w.show();
    // The news line's offset is stored at close under News/RLPosition in the user settings.
    w.newsLine()->setOffset(-42);
    // Closing by the button and then closing again must run the close sequence once: one
    // ClosedByButton and no ClosedOtherwise.
    w.closeByButton();
    w.close();
    EXPECT_TRUE(w.closing());
    // Messages are dispatched here, before the window is destroyed at the end of the block; the
    // counts below see only what arrived by then.
    shell->drain();
  }
  EXPECT_EQ(shell->count(shell::kMsgPlannerClosedByButton), 1);
  EXPECT_EQ(shell->count(shell::kMsgPlannerClosedOtherwise), 0);
  EXPECT_EQ(shell->count(shell::kMsgRecordsChanged), 1);  // the settings saved at close
  EXPECT_EQ(userIni("News", "RLPosition"), "-42");
  EXPECT_EQ(shellIni("Voza", "Left"), "30");
  EXPECT_EQ(shellIni("Voza", "Width"), "700");
  EXPECT_EQ(shellIni("Voza", "State"), "0");

  shell->received.clear();
  // The tray is forced on, so minimiseAndClose really closes and reports ClosedOtherwise.
  TMessFrm::setTrayForTesting(true);
  TMessFrm w(context, "");
  w.show();
  w.minimiseAndClose();
  shell->drain();
  EXPECT_EQ(shell->count(shell::kMsgPlannerClosedOtherwise), 1);
  EXPECT_EQ(shell->count(shell::kMsgPlannerClosedByButton), 0);

  // Without a system tray the shell offers no way back: minimised, not closed.
  shell->received.clear();
  TMessFrm::setTrayForTesting(false);
  TMessFrm kept(context, "");
  kept.show();
  shell->drain();  // its first showing brings it to the front once
  kept.minimiseAndClose();
  shell->drain();
  EXPECT_FALSE(kept.closing());
  EXPECT_FALSE(kept.isHidden());
  EXPECT_TRUE(kept.isMinimized());
  EXPECT_EQ(shell->count(shell::kMsgPlannerClosedOtherwise), 0);
  // The flag is static; resetting it to nullopt returns to real detection for the tests that
  // follow.
  TMessFrm::setTrayForTesting(std::nullopt);
}

TEST_F(MainWindow, StoredStateOneOpensMaximised) {
  // A stored State of 1 opens the window maximised, with the restore button shown in place of
  // maximise.
  EXPECT_TRUE(WriteIniInt(t.root() + "krav2000.ini", "Voza", "State", 1));
  TMessFrm w(context, "");
  w.show();
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(w.windowButton("resbtn")->isHidden());
  EXPECT_TRUE(w.windowButton("maxbtn")->isHidden());
}

TEST_F(MainWindow, SettingsDefaultsAndOneSavePerChange) {
  TMessFrm w(context, "setup");
  SettingsPage* s = w.settingsPage();
  // The defaults apply when the user settings have no Messages entries.
  EXPECT_EQ(s->soundEdit()->text(), QString::fromUtf8("Кравитор2000\\Sound\\message.wav"));
  EXPECT_TRUE(s->showDialogBox()->isChecked());
  EXPECT_TRUE(s->autoDeleteBox()->isChecked());
  EXPECT_TRUE(s->speakBox()->isChecked());
  // A tick with nothing changed sends nothing and writes nothing.
  s->tick();
  shell->drain();
  EXPECT_TRUE(shell->received.empty());  // nothing changed, nothing saved

  // A click marks the page changed. Of the three ticks only the first saves, with a single
  // RecordsChanged. The unchanged ShowDialog is written as well, so the save writes the whole set
  // of values.
  s->speakBox()->click();
  EXPECT_TRUE(s->changed());
  s->tick();
  s->tick();
  s->tick();
  shell->drain();
  EXPECT_EQ(userIni("Messages", "Speak"), "0");
  EXPECT_EQ(userIni("Messages", "ShowDialog"), "1");
  EXPECT_EQ(shell->count(shell::kMsgRecordsChanged), 1);
  EXPECT_FALSE(s->changed());
}

TEST_F(MainWindow, PlayUsesTheTypedPathAndStopAsksTheShell) {
  TMessFrm w(context, "setup");
  SettingsPage* s = w.settingsPage();
  // The typed path is used at once for playing without being committed to the settings.
  s->soundEdit()->setText("/tmp/other.wav");
  s->play();
  s->stop();
  shell->drain();
  // The path is handed to the shell through Media/Subfile, and then PlaySound and StopSound arrive
  // in that order.
  EXPECT_EQ(shellIni("Media", "Subfile"), "/tmp/other.wav");
  EXPECT_EQ(shell->received, (std::vector<int>{shell::kMsgPlaySound, shell::kMsgStopSound}));
  // Not stored until the edit loses the focus.
  EXPECT_FALSE(s->changed());
  EXPECT_EQ(userIni("Messages", "Mus"), "");
}

TEST_F(MainWindow, AboutAndTheSoundFileAreAskedThroughTheSeam) {
  // PresetAsking records every request and gives preset answers; ScopedAsking installs it as the
  // program's asking service until the scope ends.
  PresetAsking asked;
  const ScopedAsking scope(asked);
  EXPECT_TRUE(WriteIniString(t.root() + "in200.inf", "Main", "Version", "2.1"));
  TMessFrm w(context, "setup");
  w.windowButton("AboutBtn")->click();
  ASSERT_EQ(asked.messages().size(), 1u);
  EXPECT_EQ(asked.messages()[0].picture, Picture::About);
  EXPECT_EQ(asked.messages()[0].button4, Ru("Понял@3"));
  EXPECT_NE(asked.messages()[0].text.find("2.1"), std::string::npos);

  // Only one file answer is preset, so the second browse gets none and counts as cancelled.
  asked.pickNextFile("/tmp/chosen.wav");
  w.settingsPage()->browse();
  EXPECT_EQ(w.settingsPage()->soundEdit()->text(), "/tmp/chosen.wav");
  w.settingsPage()->browse();  // cancelled: the text stays
  EXPECT_EQ(w.settingsPage()->soundEdit()->text(), "/tmp/chosen.wav");
  ASSERT_EQ(asked.fileRequests().size(), 2u);
  // The second request starts in the folder of the path chosen first.
  EXPECT_EQ(asked.fileRequests()[1].folder, "/tmp");

  // The host's log, from its button: none written yet is said, naming the file.
  auto* log = w.settingsPage()->findChild<QPushButton*>("HostLog");
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->accessibleName().isEmpty());
  log->click();
  ASSERT_EQ(asked.messages().size(), 2u);
  // No log exists yet in the temporary root, so the message names the file path under the root.
  EXPECT_NE(asked.messages()[1].text.find(t.root() + "shellhost.log"), std::string::npos);
}

TEST_F(MainWindow, AShellThatStartedAgainStillGetsTheMessages) {
  TMessFrm w(context, "setup");
  // The shell restarts with another window after the program started.
  ShellWindow second;
  // Main/Handle is changed after the window started; the stop request reaching the new window
  // shows the handle is read again when a message is sent.
  EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Main", "Handle", std::to_string(second.window.handle())));
  w.settingsPage()->stop();
  second.drain();
  shell->drain();
  EXPECT_EQ(second.count(shell::kMsgStopSound), 1);
  EXPECT_EQ(shell->count(shell::kMsgStopSound), 0);
}

TEST_F(MainWindow, TitleButtonsStayReadableUnderThePointer) {
  TMessFrm w(context, "");
  w.show();
  for (const char* name : {"AboutBtn", "HelpBtn", "minbtn", "maxbtn", "closebtn"}) {
    QToolButton* b = w.windowButton(name);
    // WA_UnderMouse makes the button paint its hover look without moving the real pointer; it is
    // cleared again at once.
    b->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = b->grab().toImage();
    b->setAttribute(Qt::WA_UnderMouse, false);
    // The symbol is light; most of the button is not.
    int white = 0;
    for (int y = 0; y < hovered.height(); ++y)
      for (int x = 0; x < hovered.width(); ++x) white += QColor(hovered.pixel(x, y)).lightness() > 200;
    EXPECT_GT(white, 0) << name;
    EXPECT_LT(white, hovered.width() * hovered.height() / 3) << name;
    // The corner pixel shows the hover background colour of the title strip.
    EXPECT_EQ(QColor(hovered.pixel(1, 1)), colours::kTitleHover) << name;
    EXPECT_FALSE(b->accessibleName().isEmpty()) << name;
  }
}

// Every symbol a button shows is in a font of the machine, or the button
// shows a picture.
TEST_F(MainWindow, EveryButtonSymbolHasAGlyph) {
  TMessFrm w(context, "");
  std::vector<QRawFont> fonts;
  // A raw font for each installed family; a character passes if any of them has a glyph for it.
  for (const QString& family : QFontDatabase::families()) fonts.push_back(QRawFont::fromFont(QFont(family)));
  ASSERT_FALSE(fonts.empty());
  int buttons = 0;
  for (QToolButton* b : w.findChildren<QToolButton*>()) {
    // The tab strip's scroll arrows belong to Qt and are left out of the count and the checks.
    if (qobject_cast<QTabBar*>(b->parentWidget())) continue;  // the tab strip's own scroll arrows
    ++buttons;
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    if (b->text().isEmpty()) {
      EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
      continue;
    }
    // toUcs4 gives whole code points, so a character outside the basic plane is checked as one,
    // not as two surrogates.
    for (const uint ch : b->text().toUcs4()) {
      const bool found =
          std::any_of(fonts.begin(), fonts.end(), [&](const QRawFont& f) { return f.supportsCharacter(ch); });
      EXPECT_TRUE(found) << b->objectName().toStdString() << " U+" << std::hex << ch;
    }
  }
  // The lower bound makes sure the checks ran on the window's buttons and did not pass on an empty
  // search.
  EXPECT_GE(buttons, 18);
}

TEST(QtTranslations, TheToolkitsOwnButtonsSpeakRussian) {
  QApplication& app = test::TestApp();
  // Qt's own strings come from the loaded translations, so a standard Cancel button reads
  // "Отмена".
  LoadQtTranslations(app);
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Отмена"));
}

TEST_F(MainWindow, ASecondCopyHandsOverAndEnds) {
  TMessFrm w(context, "");
  // The window is registered under its caption in cp1251, and looking that caption up returns its
  // handle.
  EXPECT_EQ(FindWindowByCaption(Utf8ToCp1251(MainWindowCaption())), w.handle());
  // The first taker gets an owning object; while it lives, later takers fail.
  auto first = TakeSingleInstance();
  ASSERT_TRUE(first);
  int activations = 0;
  MessageWindow probe(
      [&](int msg, std::int64_t, std::int64_t) { activations += msg == shell::kMsgActivateWindow; });
  // Registering the probe under the same caption makes it the window that answers a second copy.
  CaptionRegistration caption(Utf8ToCp1251(MainWindowCaption()), probe.handle());
  // The newest registration of the caption answers: here the probe's.
  EXPECT_FALSE(TakeSingleInstance());
  for (int i = 0; i < 20 && !activations; ++i) probe.waitAndDispatch(10);
  EXPECT_EQ(activations, 1);
  // Releasing the first owner frees the instance, so the next take succeeds.
  first.reset();
  EXPECT_TRUE(TakeSingleInstance());
}

TEST_F(MainWindow, TheProgramStartedTwiceEndsWithoutAWindow) {
  auto first = TakeSingleInstance();
  ASSERT_TRUE(first);
  int activations = 0;
  MessageWindow probe(
      [&](int msg, std::int64_t, std::int64_t) { activations += msg == shell::kMsgActivateWindow; });
  CaptionRegistration caption(Utf8ToCp1251(MainWindowCaption()), probe.handle());
  // A copy that opened a window would run until the timeout kills it (124).
  const int status = std::system((std::string("timeout 20 ") + KRAV_BUILD_DIR + "/app/mess").c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < 20 && !activations; ++i) probe.waitAndDispatch(10);
  EXPECT_EQ(activations, 1);
}

TEST(MessProgram, AFolderWithALetterOutsideTheCodePageIsRefused) {
  test::TempRoot t;
  // The folder name holds a letter that cp1251 cannot encode.
  const std::string folder = FsPath(t.root()) + "Łódź";
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/app/mess", folder + "/mess");
  const std::string out = t.root() + "out.txt";
  // All output goes to a file so the refusal text can be searched; exit status 2 is the refusal.
  const int status = std::system(("timeout 20 '" + folder + "/mess' > '" + out + "' 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string text;
  EXPECT_TRUE(LoadBytes(out, text));
  // The message quotes the letter that could not be encoded.
  EXPECT_NE(text.find("\"Ł\""), std::string::npos) << text;
  // Nothing was made beside the program.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace krav::app
