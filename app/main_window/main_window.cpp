/*
 * Builds and runs the planner's frameless main window. The constructor's order matters: the
 * message window comes first so that readModuleInfo can write the handle, and the module version
 * is read before the title picture is drawn. The title strip must exist before the news is loaded,
 * and the tabs are built last because switching to a tab lays out every widget. layOutFrame places
 * the title, buttons and pages on each resize and each tab switch, and presses on the title or
 * edges start a system move or resize. Closing stores the settings, the placement and the news
 * offset, then tells the shell how the window was closed.
 */
#include "app/main_window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <QtGlobal>

#include "app/accounting/accounting_page.h"
#include "app/dialogs/message_dialog.h"
#include "app/frame/page_frame.h"
#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/kit/screen.h"
#include "app/logic/agent_character.h"
#include "app/logic/asking.h"
#include "app/main_window/help_window.h"
#include "app/main_window/news_line.h"
#include "app/main_window/settings_page.h"
#include "app/planner/planner_page.h"
#include "app/planner/trash_page.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::app {
namespace {

// Sizes in pixels: the title strip is 37 high, but only its top 30 starts a window move, and the
// buttons are 20 by 20.
constexpr int kTitleHeight = 37, kHitHeight = 30, kTabHeight = 36, kButtonSize = 20;
// The band along the window's edges that resizes it: the pages leave it free.
constexpr int kResizeBand = 4;
// The three arrays are indexed by the enum below, so their orders must stay the same; windowButton
// finds a button by its object name.
const char* const kButtonNames[] = {"AboutBtn", "HelpBtn", "minbtn", "maxbtn", "resbtn", "closebtn"};
const char* const kButtonHints[] = {"О программе", "Помощь (F1)",  "Свернуть",
                                    "Развернуть",  "Восстановить", "Закрыть"};
const char* const kButtonSymbols[] = {"i", "?", "–", "□", "❐", "×"};
enum { kAbout, kHelp, kMin, kMax, kRes, kClose };

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Draws the 160-pixel left part of the title, with the program's name on top and the version
// right-aligned beneath it, in white on the title blue.
QPixmap TitlePicture(const QString& version) {
  QPixmap p(160, kTitleHeight);
  p.fill(colours::kTitleBlue);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QFont title("Arial", 11, QFont::Bold);
  g.setFont(title);
  g.setPen(Qt::white);
  g.drawText(QRect(6, 2, 150, 19), Qt::AlignLeft | Qt::AlignVCenter, U("Кравитор 2000"));
  QFont small("Arial Cyr", 9, QFont::Bold, true);
  g.setFont(small);
  g.drawText(QRect(6, 21, 97, 13), Qt::AlignRight | Qt::AlignVCenter, version);
  return p;
}

}  // namespace

const char* MainWindowCaption() { return "Сообщения для Кравитора 2000"; }

TMessFrm::TMessFrm(const ProgramContext& context, const std::string& wantedPage)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), context_(context) {
  setObjectName("MessFrm");
  setWindowTitle(U(MainWindowCaption()));
  setMinimumSize(400, 420);
  setMouseTracking(true);  // the resizing cursor at the edges
  resize(640, 520);

  openMessageWindow();
  readModuleInfo();
  buildTitleStrip();
  buildPages();
  settings_->load();
  loadNews();
  buildTabs(wantedPage);
  addShortcuts();
  // The settings page ticks once a second for as long as the window lives.
  clockTimer_.setInterval(1000);
  connect(&clockTimer_, &QTimer::timeout, settings_, &SettingsPage::tick);
  clockTimer_.start();
}

void TMessFrm::openMessageWindow() {
  // Only the message number is passed on; the two parameters are dropped. When the message window
  // is not valid, no notifier or caption is registered, so no messages are dispatched.
  window_ = std::make_unique<MessageWindow>([this](int msg, std::int64_t, std::int64_t) { handleMessage(msg); });
  if (window_->valid()) {
    notifier_ = std::make_unique<QSocketNotifier>(window_->fd(), QSocketNotifier::Read);
    // Each readable event on the descriptor dispatches the pending messages to handleMessage.
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { window_->dispatch(); });
    // The caption is registered in cp1251 so that a second copy can look it up.
    caption_ = std::make_unique<CaptionRegistration>(Utf8ToCp1251(MainWindowCaption()), window_->handle());
  }
}

// The module's name, version and update for the About box, and this
// window's handle for the host.
void TMessFrm::readModuleInfo() {
  const std::string info = shell::ModuleInfoFile(context_.root);
  moduleName_ = ReadIniString(info, shell::kModuleName.section, shell::kModuleName.key, Ru("Название не указано"));
  moduleVersion_ = ReadIniString(info, shell::kModuleVersion.section, shell::kModuleVersion.key, Ru("Не указана"));
  moduleUpdate_ = ReadIniString(info, shell::kModuleUpdate.section, shell::kModuleUpdate.key, Ru("Не указана"));
  const std::string handle = std::to_string(this->handle());
  // Without the handle the host cannot call this window; the program still works.
  if (!WriteIniString(context_.shellSettings, shell::kProgramWindow.section, shell::kProgramWindow.key, handle) ||
      !WriteIniString(context_.shellSettings, shell::kCurrentProgram.section, shell::kCurrentProgram.key, handle))
    qWarning("mess: the window handle could not be written to %s", FsPath(context_.shellSettings).c_str());
}

void TMessFrm::loadNews() {
  const std::string& user = context_.userSettings;
  // A stored position is applied only when there is one; otherwise the news line keeps its own
  // starting offset. With showing turned off, the text is empty rather than the stored one.
  const int position =
      ReadIniInt(user, shell::kNewsPosition.section, shell::kNewsPosition.key, shell::kNewsPositionNone);
  const bool show = ReadIniBool(user, shell::kNewsShow.section, shell::kNewsShow.key, true);
  news_->setNewsText(show ? FromCp1251(ReadIniString(user, shell::kNewsText.section, shell::kNewsText.key, ""))
                          : QString());
  if (position != shell::kNewsPositionNone) news_->setOffset(position);
}

void TMessFrm::buildTabs(const std::string& wantedPage) {
  // The planner caption is the key in both files, and "null" is the default when a file has no
  // entry.
  const std::string pages = Ru("Планировщик");
  tabs_ = BuildTabList(ReadIniString(shell::ProgramsFile(context_.root), shell::kTreeSection, pages, "null"),
                       ReadIniString(context_.userSettings, shell::kTreeSection, pages, "null"), wantedPage);
  for (const Tab& t : tabs_.tabs) tabBar_->addTab(FromCp1251(t.caption));
  tabBar_->setVisible(tabs_.stripVisible);
  // The tab bar counts from 0 and tabs_.current counts from 1.
  if (!tabs_.tabs.empty()) tabBar_->setCurrentIndex(tabs_.current - 1);
  // Connected after the first setCurrentIndex, so building the bar does not switch pages. An index
  // of -1, which means no tab, is ignored.
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0) switchToTab(index + 1);
  });
  switchToTab(tabs_.current);
  // The planner and trash lists are filled here, once the tabs are in place.
  planner_->rebuild();
  trash_->rebuild();
}

// The keyboard: the pages one after another, and the help.
void TMessFrm::addShortcuts() {
  // A step of +1 moves to the next tab and -1 to the previous one; switchTabBy wraps at both ends.
  const std::pair<QKeySequence, int> steps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                                {QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
                                                // X11 sends Shift+Tab as Shift+Backtab
                                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
  for (const auto& [keys, step] : steps) {
    auto* s = new QShortcut(keys, this);
    // The step is captured by copy under its own name, so each shortcut keeps its own direction.
    connect(s, &QShortcut::activated, this, [this, step = step] { switchTabBy(step); });
  }
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, &TMessFrm::showHelp);
}

TMessFrm::~TMessFrm() = default;

void TMessFrm::buildTitleStrip() {
  titleStrip_ = new QWidget(this);
  // The strip and the picture let mouse presses through to the window, which starts moves from
  // them in mousePressEvent.
  titleStrip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  titlePicture_ = new QLabel(this);
  titlePicture_->setObjectName("Image2");
  titlePicture_->setPixmap(TitlePicture(FromCp1251(moduleVersion_)));
  titlePicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  news_ = new NewsLine(this);
  for (int i = 0; i < 6; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(kButtonNames[i]);
    b->setToolTip(U(kButtonHints[i]));
    b->setAccessibleName(U(kButtonHints[i]));
    b->setText(U(kButtonSymbols[i]));
    b->setAutoRaise(true);
    b->setFixedSize(kButtonSize, kButtonSize);
    // White on the blue strip, hovered or not.
    b->setStyleSheet(
        "QToolButton { color: white; font-weight: bold; border: none; background: transparent; }"
        "QToolButton:hover { background: " +
        colours::Css(colours::kTitleHover) +
        "; }"
        "QToolButton:pressed { background: " +
        colours::Css(colours::kTitlePressed) +
        "; }"
        "QToolButton:focus { border: 1px dotted white; }");
    buttons_[i] = b;
  }
  // The restore button shares the max button's place, and only one of the two is shown;
  // syncWindowButtons swaps them with the window state.
  buttons_[kRes]->hide();
  connect(buttons_[kAbout], &QToolButton::clicked, this, &TMessFrm::showAbout);
  connect(buttons_[kHelp], &QToolButton::clicked, this, &TMessFrm::showHelp);
  connect(buttons_[kMin], &QToolButton::clicked, this, &TMessFrm::minimiseAndClose);
  connect(buttons_[kClose], &QToolButton::clicked, this, &TMessFrm::closeByButton);
  connect(buttons_[kMax], &QToolButton::clicked, this, [this] {
    showMaximized();
    syncWindowButtons();
  });
  connect(buttons_[kRes], &QToolButton::clicked, this, [this] {
    showNormal();
    syncWindowButtons();
  });
  tabBar_ = new QTabBar(this);
  tabBar_->setObjectName("Bookmark20001");
  tabBar_->setDrawBase(false);
  tabBar_->setStyleSheet("QTabBar::tab { color: " + colours::Css(colours::kBandBlue) +
                         "; font-weight: bold; padding: 6px 14px; }");
}

void TMessFrm::buildPages() {
  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName("Notebook1");
  planner_ = new PlannerPage(context_, notebook_);
  accounting_ = new AccountingPage(context_, notebook_);
  trash_ = new TrashPage(context_, notebook_);
  // A planner change only sets the flag; switchToTab rebuilds the accounting page when its tab is
  // next chosen.
  connect(planner_, &PlannerPage::recordsChanged, this, [this] { plannerChanged_ = true; });
  connect(planner_, &PlannerPage::trashChanged, trash_, &TrashPage::refill);
  // After a restore from the trash, the planner is refilled, accounting is marked for rebuilding
  // and the shell is told that the records changed.
  connect(trash_, &TrashPage::recordsRestored, this, [this] {
    planner_->refill();
    plannerChanged_ = true;
    PostWindowMessage(context_.shellWindow(), shell::kMsgRecordsChanged, 0, 0);
  });
  settings_ = new SettingsPage(context_, notebook_);
  // In the order of the Page numbers.
  for (QWidget* w : std::initializer_list<QWidget*>{planner_, accounting_, trash_, settings_})
    notebook_->addWidget(w);
}

PageFrame* TMessFrm::page(int page) const {
  switch (page) {
    case kPlannerPage: return planner_;
    case kAccountingPage: return accounting_;
    case kTrashPage: return trash_;
    // The settings page, and any other number, gives nullptr.
    default: return nullptr;
  }
}

QToolButton* TMessFrm::windowButton(const char* name) const { return findChild<QToolButton*>(name); }

QImage TMessFrm::titlePicture() const { return titlePicture_->pixmap().toImage(); }

int TMessFrm::currentPage() const { return notebook_->currentIndex(); }

void TMessFrm::switchTabBy(int step) {
  const int count = static_cast<int>(tabs_.tabs.size());
  if (count == 0) return;
  // With no current tab (-1), the step counts from the first tab.
  const int current = tabBar_->currentIndex() < 0 ? 0 : tabBar_->currentIndex();
  // The double modulo keeps a negative step in range: with 4 tabs at index 0, a step of -1 gives
  // (-1 % 4 + 4) % 4 = 3, the last tab.
  tabBar_->setCurrentIndex(((current + step) % count + count) % count);  // switches through currentChanged
}

void TMessFrm::switchToTab(int tab) {
  // With no tabs the planner page is shown. A tab number out of range changes nothing but the
  // layout.
  if (tabs_.tabs.empty()) {
    notebook_->setCurrentIndex(kPlannerPage);
  } else if (tab >= 1 && tab <= static_cast<int>(tabs_.tabs.size())) {
    if (tabBar_->currentIndex() != tab - 1) {
      // Blocked so that currentChanged does not call switchToTab a second time.
      const QSignalBlocker quiet(tabBar_);
      tabBar_->setCurrentIndex(tab - 1);
    }
    // A caption that names no page keeps the page shown before.
    const int page = PageOfCaption(tabs_.tabs[tab - 1].caption);
    if (page >= 0) notebook_->setCurrentIndex(page);
    if (page == kAccountingPage && plannerChanged_) {
      accounting_->rebuild();
      plannerChanged_ = false;
    }
  }
  layOutFrame();
}

void TMessFrm::layOutFrame() {
  const int w = width();
  titleStrip_->setGeometry(0, 0, w, kTitleHeight);
  titlePicture_->setGeometry(0, 0, 160, kTitleHeight);
  // Buttons are centred in the 30-pixel hit band: (30 - 20) / 2 = 5 from the top.
  const int top = (kHitHeight - kButtonSize) / 2;
  // Buttons are placed right to left, starting 6 pixels from the right edge, with 2-pixel gaps and
  // 5 before Help. At width 640, close sits at x 614, max and res at 592, min at 570, help at 545
  // and about at 523.
  int x = w - 6 - kButtonSize;
  buttons_[kClose]->move(x, top);
  x -= 2 + kButtonSize;
  buttons_[kMax]->move(x, top);
  buttons_[kRes]->move(x, top);
  x -= 2 + kButtonSize;
  buttons_[kMin]->move(x, top);
  x -= 5 + kButtonSize;
  buttons_[kHelp]->move(x, top);
  x -= 2 + kButtonSize;
  buttons_[kAbout]->move(x, top);
  // The news line runs from x 164 to 4 pixels short of About. At width 640 that is 523 - 4 - 164 =
  // 355 wide, and it is never negative.
  news_->setGeometry(164, 6, std::max(0, x - 4 - 164), 18);
  int y = kTitleHeight;
  // A hidden tab bar gives its height to the pages.
  if (tabBar_->isVisible()) {
    tabBar_->setGeometry(kResizeBand, y, w - 2 * kResizeBand, kTabHeight);
    y += kTabHeight;
  }
  // The pages keep kResizeBand free on the left, right and bottom, so presses there reach the
  // window for resizing.
  notebook_->setGeometry(kResizeBand, y, w - 2 * kResizeBand, height() - y - kResizeBand);
}

void TMessFrm::resizeEvent(QResizeEvent*) { layOutFrame(); }

void TMessFrm::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(QRect(0, 0, width(), kTitleHeight), colours::kTitleBlue);
  // BuLabel: the thinner band under the news line.
  g.fillRect(QRect(160, 28, width() - 161, kTitleHeight - 30), colours::kBandBlue);
  // State changes not made through the buttons are picked up here on the next paint.
  if (windowState() != lastState_) syncWindowButtons();
}

void TMessFrm::syncWindowButtons() {
  lastState_ = windowState();
  // Maximised, minimised or full screen each count as not normal and show the restore button.
  const bool normal = !(lastState_ & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  buttons_[kRes]->setVisible(!normal);
  buttons_[kMax]->setVisible(normal);
}

void TMessFrm::placeFromSettings() {
  const std::string& ini = context_.shellSettings;
  const ScreenSize s = PrimaryScreenSize();
  // The current geometry is passed to RestorePlacement as `now`, and each stored value reads 0
  // when missing.
  const WindowPlacement now{false, x(), y(), width(), height()};
  auto stored = [&](const shell::Key& k) { return ReadIniInt(ini, k.section, k.key, 0); };
  const WindowPlacement p =
      RestorePlacement(stored(shell::kWindowLeft), stored(shell::kWindowTop), stored(shell::kWindowWidth),
                       stored(shell::kWindowHeight), stored(shell::kWindowState), now, s.width, s.height);
  if (p.maximised) {
    setWindowState(Qt::WindowMaximized);
  } else {
    setWindowState(Qt::WindowNoState);
    // The size is never set below the window's minimum of 400 by 420.
    setGeometry(p.left, p.top, std::max(p.width, minimumWidth()), std::max(p.height, minimumHeight()));
  }
  syncWindowButtons();
}

void TMessFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Placement and the message happen only on the first show, so showing again after hiding keeps
  // the window where it is.
  if (!firstShow_) return;
  firstShow_ = false;
  placeFromSettings();
  layOutFrame();
  // The window posts kMsgProgram2023 to its own handle, and handleMessage answers it by bringing
  // the window to the front.
  PostWindowMessage(handle(), shell::kMsgProgram2023, 0, 0);
}

void TMessFrm::bringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TMessFrm::handleMessage(int msg) {
  // The numbers are tested one by one, and unknown numbers are ignored.
  if (msg == shell::kMsgReloadList) planner_->rebuild();
  if (msg == shell::kMsgProgram2023) bringToFront();
  if (msg == shell::kMsgActivateWindow) {
    bringToFront();
    QApplication::alert(this);  // a second copy asked for us
  }
}

// The resizing edges under a point; none while maximised.
static Qt::Edges EdgesUnder(const QWidget& w, const QPoint& p) {
  if (w.isMaximized()) return {};
  // ResizeEdgesAt returns bit flags, which are mapped one by one onto Qt edges; a point in a
  // corner gives two edges.
  const int e = ResizeEdgesAt(p.x(), p.y(), w.width(), w.height(), kResizeBand);
  Qt::Edges edges;
  if (e & kLeftEdge) edges |= Qt::LeftEdge;
  if (e & kTopEdge) edges |= Qt::TopEdge;
  if (e & kRightEdge) edges |= Qt::RightEdge;
  if (e & kBottomEdge) edges |= Qt::BottomEdge;
  return edges;
}

void TMessFrm::mouseMoveEvent(QMouseEvent* e) {
  const Qt::Edges edges = EdgesUnder(*this, e->position().toPoint());
  // The top-left and bottom-right corners take the falling diagonal cursor, and the other two
  // corners take the rising one. A single edge takes the horizontal or vertical cursor.
  const bool diagonal = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
  const bool antidiagonal = edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge);
  if (!edges) unsetCursor();
  else if (diagonal) setCursor(Qt::SizeFDiagCursor);
  else if (antidiagonal) setCursor(Qt::SizeBDiagCursor);
  else setCursor(edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
  QWidget::mouseMoveEvent(e);
}

void TMessFrm::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Edges come before the title: a left press in the resize band starts a system resize even
  // inside the title strip.
  if (const Qt::Edges edges = EdgesUnder(*this, p); e->button() == Qt::LeftButton && edges) {
    if (windowHandle()) windowHandle()->startSystemResize(edges);
    return;
  }
  // A left press in the top 30 pixels, left of the About button and outside the news line, starts
  // a system move; the news line keeps its own clicks.
  if (e->button() == Qt::LeftButton && p.x() > 0 && p.x() < buttons_[kAbout]->x() && p.y() > 0 &&
      p.y() < kHitHeight && !news_->geometry().contains(p)) {
    if (windowHandle()) windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(e);
}

void TMessFrm::showAbout() {
  MessageRequest about = Notice(moduleName_, AboutText(moduleVersion_, moduleUpdate_));
  about.picture = Picture::About;
  about.button4 = Ru("Понял@3");
  Ask().message(about);
}

void TMessFrm::showHelp() {
  // An empty name from HelpFileOfPage means the page has no help, so F1 does nothing.
  const std::string file = HelpFileOfPage(currentPage());
  if (file.empty()) return;
  const std::string viewer = shell::HelpViewer(context_.root);
  if (FileExists(viewer)) {
    // The shell's viewer is started as its own process with HELP and the file name as arguments.
    Spawn({FsPath(viewer), "HELP", file});
    return;
  }
  // Without the shell's help viewer the page opens in the program's own window.
  const std::string page = shell::HelpPage(context_.root, file);
  if (!FileExists(page)) {
    Tell(Ru("Помощь"), Ru("Нет файла справки ") + page);
    return;
  }
  // The help window is made once, parented to this window, and reused for later pages.
  if (!help_) help_ = new HelpWindow(this);
  help_->showPage(page);
}

namespace {
// A function-local static that stays unset until a test sets it, after which it overrides the
// desktop's answer.
std::optional<bool>& TrayForTesting() {
  static std::optional<bool> available;
  return available;
}
}  // namespace

void TMessFrm::setTrayForTesting(std::optional<bool> available) { TrayForTesting() = available; }

void TMessFrm::minimiseAndClose() {
  const bool tray = TrayForTesting() ? *TrayForTesting() : QSystemTrayIcon::isSystemTrayAvailable();
  if (!tray) {
    showMinimized();
    return;
  }
  // When a TMdlg instance exists, its agent gets HideQuick before the window closes.
  if (TMdlg* d = TMdlg::instance()) d->agent().command("HideQuick");
  // closeButton_ tells closeEvent which message the shell gets: false here and true for closebtn.
  // Other closes keep the last value set.
  closeButton_ = false;
  close();
}

void TMessFrm::closeByButton() {
  if (TMdlg* d = TMdlg::instance()) d->agent().command("HideQuick");
  closeButton_ = true;
  close();
}

void TMessFrm::closeEvent(QCloseEvent* e) {
  e->accept();
  // closing_ makes the saving happen once, and a later close only accepts the event.
  if (closing_) return;
  closing_ = true;
  settings_->save();
  // The data directory is made before the user settings are written into it.
  ForceDir(context_.dataDir);
  // The news position and the window's place are conveniences: when the
  // settings cannot be written they are simply not kept.
  (void)WriteIniInt(context_.userSettings, shell::kNewsPosition.section, shell::kNewsPosition.key,
                    news_->offset());
  const std::string& ini = context_.shellSettings;
  // While maximised, the normal geometry is stored, so the next start gets that size, with the
  // state value 1 telling it to maximise.
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  auto store = [&](const shell::Key& k, int value) { (void)WriteIniInt(ini, k.section, k.key, value); };
  store(shell::kWindowLeft, g.x());
  store(shell::kWindowTop, g.y());
  store(shell::kWindowWidth, g.width());
  store(shell::kWindowHeight, g.height());
  store(shell::kWindowState, isMaximized() ? 1 : 0);
  // Hidden before the shell is told, and the message says whether closebtn closed the window.
  hide();
  PostWindowMessage(context_.shellWindow(),
                    closeButton_ ? shell::kMsgPlannerClosedByButton : shell::kMsgPlannerClosedOtherwise, 0, 0);
}

}  // namespace krav::app
