/*
 * Runs the planner page, which switches one QStackedWidget between three views: the record list
 * for a period, a month grid, and search results. Quick entry and search bars sit above it. Most
 * changes end in refill, which first records a stamp of the files for the watched days. It then
 * collects either the period into PlannerModel or the month into MonthView. A timer calls
 * lookForOutsideWrites every kWatchMs, compares stamps, and refills or re-runs the search. Edits
 * go through TAddMessDlg in editStored and addEntry, or through deleteMarked; each is followed by
 * refill and changed. startText_ and periodLength_ are the state every view reads.
 */
#include "app/planner/planner_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor/record_editor_dialog.h"
#include "app/frame/eliding_label.h"
#include "app/kit/qt_text.h"
#include "app/logic/asking.h"
#include "app/logic/found_list.h"
#include "app/logic/month_grid.h"
#include "app/logic/quick_entry.h"
#include "app/planner/found_model.h"
#include "app/planner/list_models.h"
#include "app/planner/month_view.h"
#include "app/planner/record_list_view.h"
#include "engine/collect.h"
#include "engine/search.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "shell/messages.h"
#include "shell/notification_settings.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"
#include "sync/state.h"

namespace krav::app {
namespace {

// For UTF-8 literals in this file; text from the engine comes in cp1251 and goes through
// FromCp1251 instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

PlannerPage::PlannerPage(const ProgramContext& context, QWidget* parent)
    : PageFrame("Caption20001", U("Планировщик : основная"), U("Нет данных"), parent, "Label6"),
      context_(context) {
  buildTools();
  // buildList must run before buildSearch, because buildSearch connects to foundView_, which
  // buildFoundList creates inside buildList.
  buildList();
  buildSearch();
  buildQuickEntry();
  // Polls the record files so that writes by other programs show up; see lookForOutsideWrites.
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, &PlannerPage::lookForOutsideWrites);
  watch->start(kWatchMs);
}

// The header's tool buttons and the menu of period lengths.
void PlannerPage::buildTools() {
  PageHeader* h = header();
  // The menu opens just below the button. menu_ is created further down in this method, but the
  // lambda only reads it on a click.
  connect(h->addTool("SpeedButton26", U("↔"), U("Диапазон")), &QToolButton::clicked, this, [this] {
    const QToolButton* b = header()->tool("SpeedButton26");
    menu_->popup(b->mapToGlobal(QPoint(0, b->height())));
  });
  connect(h->addTool("SpeedButton27", U("▦"), U("Календарь")), &QToolButton::clicked, this,
          &PlannerPage::pickStart);
  connect(h->addTool("SpeedButton28", U("●"), U("Сегодня"), 5), &QToolButton::clicked, this, &PlannerPage::today);
  connect(h->addTool("SpeedButton2", U("✕"), U("Удалить записи (Delete)"), 5), &QToolButton::clicked, this,
          &PlannerPage::deleteMarked);
  connect(h->addTool("SpeedButton1", U("✎"), U("Открыть запись (Enter)")), &QToolButton::clicked, this, [this] {
    if (view_->currentIndex().isValid()) openRow(view_->currentIndex().row());
  });
  connect(h->addTool("SpeedButton7", U("+"), U("Добавить запись")), &QToolButton::clicked, this,
          &PlannerPage::addEntry);
  connect(h->addTool("MonthTool", U("▤"), U("Месяц (Ctrl+M)"), 5), &QToolButton::clicked, this,
          &PlannerPage::toggleMonth);
  // Window-wide, so the month toggles from any focused child while the page is shown.
  auto* month = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(month, &QShortcut::activated, this, &PlannerPage::toggleMonth);

  menu_ = new QMenu(this);
  menu_->setObjectName("PopupMenu1");
  // One action for each period length; days is captured by value, so each action sets its own
  // length.
  for (const int days : PeriodLengths())
    connect(menu_->addAction(FromCp1251(PeriodCaption(days))), &QAction::triggered, this,
            [this, days] { setPeriodLength(days); });
}

void PlannerPage::buildList() {
  model_ = new PlannerModel(this);
  view_ = new RecordListView(false, this);
  view_->setObjectName("StringGrid1");
  view_->setAccessibleName(U("Список записей"));
  view_->setModel(model_);
  // lists_ holds view_, foundView_ and monthPanel_. searching() and showingMonth() decide the mode
  // by which of them is current.
  lists_ = new QStackedWidget(this);
  lists_->addWidget(view_);
  buildFoundList();
  // The month's name above its grid: the header's status has little room.
  monthPanel_ = new QWidget(lists_);
  auto* column = new QVBoxLayout(monthPanel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  monthTitle_ = new QLabel(monthPanel_);
  monthTitle_->setObjectName("MonthTitle");
  monthTitle_->setAlignment(Qt::AlignCenter);
  QFont bold = monthTitle_->font();
  bold.setBold(true);
  monthTitle_->setFont(bold);
  monthView_ = new MonthView(monthPanel_);
  column->addWidget(monthTitle_);
  column->addWidget(monthView_, 1);
  lists_->addWidget(monthPanel_);
  connect(monthView_, &MonthView::monthStepRequested, this, &PlannerPage::stepMonth);
  connect(monthView_, &MonthView::dayOpened, this, &PlannerPage::openDay);
  setContent(lists_);
  connect(view_, &RecordListView::markRequested, model_, &PlannerModel::toggleMark);
  connect(view_, &RecordListView::openRequested, this, &PlannerPage::openRow);
  connect(view_, &RecordListView::deleteRequested, this, &PlannerPage::deleteMarked);
  // A click records the clicked row's key as current in the model.
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    model_->setCurrentKey(model_->list().key(model_->list().rows[static_cast<std::size_t>(i.row())]));
  });
  // Registers refill as the frame's rebuild action.
  setRebuild([this] { refill(); });
}

// "Быстрая запись" above the list: what it understood shows while typing.
void PlannerPage::buildQuickEntry() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 4, 2);
  auto* label = new QLabel(U("Быстрая &запись:"), bar);
  quickEdit_ = new QLineEdit(bar);
  quickEdit_->setObjectName("QuickEntry");
  quickEdit_->setAccessibleName(U("Быстрая запись"));
  quickEdit_->setPlaceholderText(U("например: завтра 9:00 позвонить маме"));
  quickEdit_->setToolTip(
      U("Напоминание одной фразой (Ctrl+N, Insert): когда, время, текст. "
        "Enter — сохранить, Esc — очистить."));
  label->setBuddy(quickEdit_);
  quickHint_ = new ElidingLabel({}, bar);
  quickHint_->setObjectName("QuickEntryHint");
  quickHint_->setAccessibleName(U("Как понята быстрая запись"));
  quickHint_->setTextFormat(Qt::PlainText);
  quickHint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(label);
  row->addWidget(quickEdit_, 3);
  row->addWidget(quickHint_, 2);
  setTopBar(bar);
  connect(quickEdit_, &QLineEdit::textChanged, this, &PlannerPage::showQuickHint);
  // The result is dropped: on failure saveQuickEntry has already shown why, in the hint or a
  // message.
  connect(quickEdit_, &QLineEdit::returnPressed, this, [this] { (void)saveQuickEntry(); });
  // Esc only clears while the field has focus; Ctrl+N and Insert below reach it from anywhere in
  // the window.
  auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), quickEdit_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(clear, &QShortcut::activated, quickEdit_, &QLineEdit::clear);
  // Wherever the focus is in the window, while the page is shown.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)}) {
    auto* go = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(go, &QShortcut::activated, this, [this] { quickEdit_->setFocus(Qt::ShortcutFocusReason); });
  }
}

QString PlannerPage::quickHint() const { return quickHint_->text(); }
QString PlannerPage::quickHintTip() const { return quickHint_->toolTip(); }

void PlannerPage::showQuickHint(const QString& text) {
  // A blank field clears the hint without parsing.
  if (text.trimmed().isEmpty()) {
    quickHint_->setText({});
    return;
  }
  const QuickEntry q = ReadQuickEntry(ToCp1251(text), Now());
  // When nothing could be read as a record, the hint shows why instead of what was understood.
  quickHint_->setText(FromCp1251(q.records.empty() ? q.why : q.understood));
}

bool PlannerPage::saveQuickEntry() {
  // The text is parsed again, with the time of saving, rather than reusing the parse the hint
  // showed.
  const QuickEntry q = ReadQuickEntry(ToCp1251(quickEdit_->text()), Now());
  if (q.records.empty()) {
    quickHint_->setText(FromCp1251(q.why));
    return false;
  }
  const SaveResult r = SaveQuickEntry(q, context_.root, context_.user);
  if (!r.saved) {
    tell(r.message);
    return false;
  }
  // The order matters: clear() fires textChanged, which empties the hint, and only then is the
  // "saved" hint set.
  quickEdit_->clear();
  quickHint_->setText(U("Сохранено: ") + FromCp1251(q.understood));
  refill();
  changed();
  return true;
}

void PlannerPage::refill() {
  // An invalid start falls back to today, so every later *ReadDay(startText_) reads a valid date.
  if (!IsValidDateText(startText_)) startText_ = DateToText(static_cast<double>(Today()));
  if (showingMonth()) {
    fillMonth();
    return;
  }
  const DateTime start = static_cast<double>(*ReadDay(startText_));
  const bool autoDelete = shell::LoadNotificationSettings(context_.userSettings).autoDelete;
  // The stamps before the collection: a write during it is seen at the next look.
  const auto [first, last] = watchedDays();
  shownStamp_ = PlannerFilesStamp(context_.root, context_.user, first, last);
  // Taken from the old list before it is replaced, so the current row and the top row can be found
  // again in the new one.
  const RememberedRows remembered = RememberRows(model_->list(), view_->currentIndex().row(), view_->rowAt(0));
  Lines out = model_->releaseLines();  // its room serves again: periods are alike
  // Collects from start to start + periodLength_ days; complete is false when some record file
  // could not be read.
  const bool complete =
      CollectRange(out, start, start + periodLength_, context_.root, context_.user, {true, autoDelete});
  // A record file that cannot be read is said where the period is, not hidden.
  header()->setStatus(FromCp1251(PlannerStatus(start, periodLength_)) +
                      (complete ? QString() : U(" — не все файлы записей прочитаны")));
  PlannerList list = BuildPlannerList(std::move(out));
  const KeptRows kept = KeepRows(remembered, list);
  model_->setList(std::move(list));
  // Spans from the previous list are removed first; each separator row then spans both columns.
  view_->clearSpans();
  const auto& rows = model_->list().rows;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].separator()) view_->setSpan(static_cast<int>(i), 0, 1, 2);
  view_->fitColumns();
  // The empty notice is not shown while the search results are the visible list.
  showEmpty(rows.empty() && !searching());
  showKept(kept);
  if (autoDelete) emit trashChanged();  // outdated records may have gone there
}

// The current row and the top row shown before a rebuild, where they still are.
void PlannerPage::showKept(const KeptRows& kept) {
  const auto& rows = model_->list().rows;
  // A negative index means the old current row is gone, so the current key is cleared.
  if (kept.current >= 0) {
    view_->setCurrentIndex(model_->index(kept.current, 0));
    model_->setCurrentKey(model_->list().key(rows[static_cast<std::size_t>(kept.current)]));
  } else {
    model_->setCurrentKey({});
  }
  if (kept.top >= 0) view_->scrollTo(model_->index(kept.top, 0), QAbstractItemView::PositionAtTop);
}

// The search field (Ctrl+F), above the list while it is wanted; what it
// finds takes the list's place until it is cleared or left with Esc.
void PlannerPage::buildSearch() {
  searchBar_ = new QWidget(this);
  auto* row = new QHBoxLayout(searchBar_);
  row->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(U("&Поиск:"), searchBar_);
  searchEdit_ = new QLineEdit(searchBar_);
  searchEdit_->setObjectName("SearchEdit");
  searchEdit_->setAccessibleName(U("Поиск по тексту записей"));
  searchEdit_->setPlaceholderText(U("текст напоминания, заметки или операции"));
  searchEdit_->setToolTip(
      U("Все записи и месяцы журнала (Ctrl+F). Enter — открыть найденное, Esc — назад к списку."));
  // Input longer than kLongestSearch cannot be typed.
  searchEdit_->setMaxLength(static_cast<int>(kLongestSearch));
  label->setBuddy(searchEdit_);
  searchStatus_ = new ElidingLabel({}, searchBar_);
  searchStatus_->setObjectName("SearchStatus");
  searchStatus_->setAccessibleName(U("Итог поиска"));
  searchStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(label);
  row->addWidget(searchEdit_, 3);
  row->addWidget(searchStatus_, 2);
  searchBar_->hide();
  setTopBar(searchBar_);
  auto* pause = new QTimer(this);  // typing settles before a search
  pause->setSingleShot(true);
  pause->setInterval(250);
  connect(pause, &QTimer::timeout, this, &PlannerPage::runSearch);
  // Each change restarts the 250 ms timer, so the search runs once typing has paused for that
  // long.
  connect(searchEdit_, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] {
    // Enter searches at once without waiting for the pause, then opens the current result or the
    // first. With no results, openFound's range check does nothing.
    runSearch();
    openFound(foundView_->currentIndex().isValid() ? foundView_->currentIndex().row() : 0);
  });
  auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), searchEdit_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(leave, &QShortcut::activated, this, &PlannerPage::endSearch);
  auto* down = new QShortcut(QKeySequence(Qt::Key_Down), searchEdit_, nullptr, nullptr, Qt::WidgetShortcut);
  // Down moves the focus from the field into the results.
  connect(down, &QShortcut::activated, foundView_, [this] { foundView_->setFocus(Qt::ShortcutFocusReason); });
  // The platform's Find key, Ctrl+F on most systems.
  auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, &PlannerPage::startSearch);
}

void PlannerPage::buildFoundList() {
  found_ = new FoundModel(this);
  foundView_ = new QTableView(lists_);
  foundView_->setObjectName("FoundList");
  foundView_->setAccessibleName(U("Найденные записи"));
  foundView_->setModel(found_);
  foundView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  foundView_->setSelectionMode(QAbstractItemView::SingleSelection);
  foundView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  foundView_->setWordWrap(false);
  foundView_->verticalHeader()->hide();
  foundView_->verticalHeader()->setDefaultSectionSize(20);
  QHeaderView* columns = foundView_->horizontalHeader();
  columns->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  columns->setSectionResizeMode(1, QHeaderView::Stretch);
  columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  lists_->addWidget(foundView_);
  // Enter and a double click open the entry.
  connect(foundView_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { openFound(i.row()); });
  // Esc in the results also leaves the search, like Esc in the field.
  auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), foundView_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(back, &QShortcut::activated, this, &PlannerPage::endSearch);
}

// Search mode means the results list is visible, whatever the field holds.
bool PlannerPage::searching() const { return lists_->currentWidget() == foundView_; }

void PlannerPage::startSearch() {
  searchBar_->show();
  searchEdit_->setFocus(Qt::ShortcutFocusReason);
  searchEdit_->selectAll();
}

void PlannerPage::endSearch() {
  searchEdit_->clear();
  searchBar_->hide();
  lists_->setCurrentWidget(view_);
  // While searching, the timer only watched the search's files, so the list may be stale and is
  // rebuilt.
  refill();
  view_->setFocus(Qt::OtherFocusReason);
}

void PlannerPage::runSearch() {
  const QString text = searchEdit_->text().trimmed();
  // An empty query goes back to the list without searching; the search bar stays open.
  if (text.isEmpty()) {
    searchStatus_->setText({});
    lists_->setCurrentWidget(view_);
    showEmpty(model_->list().rows.empty());
    return;
  }
  // Stamped before the search reads the files, so a write during the search is caught at the next
  // look.
  searchedStamp_ = SearchedFilesStamp(context_.root, context_.user);  // before the search reads them
  SearchResult result = SearchEntries(context_.root, context_.user, ToCp1251(text), Now());
  searchStatus_->setText(FromCp1251(FoundStatus(result)));
  found_->setResult(std::move(result));
  lists_->setCurrentWidget(foundView_);
  showEmpty(false);
  // The first result is made current so that Enter opens it.
  if (found_->rowCount() > 0) foundView_->setCurrentIndex(found_->index(0, 0));
}

// A found entry in the record editor; its save replaces it as the list's does.
void PlannerPage::openFound(int row) {
  if (row < 0 || row >= found_->rowCount()) return;
  // Taken by value, because runSearch below replaces found_'s result.
  const FoundEntry entry = found_->result().entries[static_cast<std::size_t>(row)];
  const std::string line = FindFoundLine(entry);
  // An empty line means the stored record no longer matches what was found.
  if (line.empty()) {
    tell(Ru("Эта запись изменилась или удалена другой программой. Поиск обновлён."));
    runSearch();
    return;
  }
  // The search is re-run only when the editor saved, so the results show the new text.
  if (editStored(entry.path, entry.index, line)) runSearch();
}

// Records written by another program (messctl, the host's snooze, a
// synchronisation pass) show within two seconds.
void PlannerPage::lookForOutsideWrites() {
  // A hidden page does no work; showEvent calls this to catch up when the page is shown again.
  if (!isVisible() || !IsValidDateText(startText_)) return;
  if (searching()) {
    // In search mode only the search's files are compared; the list is rebuilt when the search
    // ends.
    if (SearchedFilesStamp(context_.root, context_.user) != searchedStamp_) runSearch();
    return;
  }
  const auto [first, last] = watchedDays();
  if (PlannerFilesStamp(context_.root, context_.user, first, last) != shownStamp_) refill();
}

// The days shown: the list's period, or the month's weeks.
std::pair<DayNumber, DayNumber> PlannerPage::watchedDays() const {
  const DayNumber start = *ReadDay(startText_);
  // The list watches its period. The month watches the grid's first to last day, including days
  // from neighbouring months.
  if (!showingMonth()) return {start, start + periodLength_};
  const Ymd at = DayToYmd(start);
  return {GridFirstDay(at.year, at.month), GridLastDay(at.year, at.month)};
}

bool PlannerPage::showingMonth() const { return lists_->currentWidget() == monthPanel_; }

// The month of the period's start, from the same collection as the list.
void PlannerPage::fillMonth() {
  const DayNumber start = *ReadDay(startText_);
  const Ymd at = DayToYmd(start);
  const auto [first, last] = watchedDays();
  shownStamp_ = PlannerFilesStamp(context_.root, context_.user, first, last);
  Occurrences list;
  // Collects over the whole grid. The second option is false here, where refill passes the
  // autoDelete setting.
  const bool complete = CollectOccurrences(list, static_cast<double>(first), static_cast<double>(last),
                                           context_.root, context_.user, {true, false});
  // The period's start becomes the current cell, so it stays selected across month steps and
  // reloads.
  monthView_->setGrid(BuildMonthGrid(list, at.year, at.month, Today(), kMonthDayLines), start);
  const QString caption = FromCp1251(MonthCaption(at.year, at.month));
  monthTitle_->setText(caption);
  monthView_->setAccessibleName(U("Месяц: ") + caption);
  header()->setStatus(caption + (complete ? QString() : U(" — не все файлы записей прочитаны")));
}

void PlannerPage::toggleMonth() {
  if (showingMonth()) {
    // Leaving the month returns to the list and rebuilds it, since the list was not kept up to
    // date meanwhile.
    lists_->setCurrentWidget(view_);
    refill();
    view_->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  // Month and search do not coexist: the search is ended, which also refills the list, before the
  // month is shown.
  if (searching()) endSearch();
  lists_->setCurrentWidget(monthPanel_);
  showEmpty(false);
  refill();
  monthView_->setFocus(Qt::ShortcutFocusReason);
}

void PlannerPage::stepMonth(int months) {
  const Ymd at = DayToYmd(*ReadDay(startText_));
  int year = at.year, month = at.month;
  // The year and month are adjusted in place; a result outside 1753..kLatestYear is ignored and
  // nothing changes.
  AddMonths(year, month, months);
  if (year < 1753 || year > kLatestYear) return;
  // The new start is always the first of the month; setStart refills the month while it is still
  // shown.
  setStart(DateToText(static_cast<double>(YmdToDay(year, month, 1))));
}

// A day of the month opened into the list, which starts on it.
void PlannerPage::openDay(DayNumber day) {
  // Set directly rather than through setStart, so that refill runs once, after the list is made
  // current, and not on the month first.
  startText_ = DateToText(static_cast<double>(day));
  lists_->setCurrentWidget(view_);
  refill();
  view_->setFocus(Qt::OtherFocusReason);
}

void PlannerPage::showEvent(QShowEvent* event) {
  // Catches up on writes made while the page was hidden.
  PageFrame::showEvent(event);
  lookForOutsideWrites();
}

void PlannerPage::setStart(const std::string& text) {
  startText_ = text;
  refill();
}

void PlannerPage::setPeriodLength(int days) {
  periodLength_ = days;
  refill();
}

void PlannerPage::today() { setStart(DateToText(static_cast<double>(Today()))); }

void PlannerPage::pickStart() {
  const QToolButton* b = header()->tool("SpeedButton27");
  const QPoint at = b->mapToGlobal(QPoint(0, b->height()));
  // The calendar opens under its button with the current start. An invalid answer is caught by
  // refill, which falls back to today.
  setStart(Ask().pickDate({at.x(), at.y(), startText_, Ru("Календарь")}));
}

void PlannerPage::tell(const std::string& text) { Tell(Ru("Планировщик"), text); }

void PlannerPage::changed() {
  // Tells the shell's window by message and listeners in the program by signal.
  PostWindowMessage(context_.shellWindow(), shell::kMsgRecordsChanged, 0, 0);
  emit recordsChanged();
}

void PlannerPage::openRow(int row) {
  const PlannerList& list = model_->list();
  // Out-of-range rows and separators open nothing.
  if (row < 0 || row >= static_cast<int>(list.rows.size()) || list.rows[static_cast<std::size_t>(row)].separator())
    return;
  const PlannerRow& r = list.rows[static_cast<std::size_t>(row)];
  if (list.kind(r) == "5") {
    // The address book's card: its path without the extension, for the shell.
    const std::string card(list.fields(r).index);
    (void)WriteIniString(context_.userSettings, shell::kActiveCard.section, shell::kActiveCard.key,
                         card.size() > 4 ? card.substr(0, card.size() - 4) : std::string());
    // The card name is written to the user settings before the message is posted, so it is there
    // when the shell's window handles the message.
    PostWindowMessage(context_.shellWindow(), shell::kMsgOpenAddressCard, shell::kOpenAddressCardWParam, 0);
    return;
  }
  const ShownEntry entry = EntryOf(list, r);
  // If the record file is gone, nothing opens and nothing is said.
  if (!FileExists(entry.path)) return;
  const std::string line = FindShownLine(entry);
  // An empty line means the row no longer matches its file, so the list is rebuilt to show what is
  // there now.
  if (line.empty()) {
    tell(Ru("Эта запись изменилась или удалена другой программой. Список обновлён."));
    refill();
    return;
  }
  (void)editStored(entry.path, entry.index, line);
}

// The record editor on a stored line. Its save replaces the line and notes
// the replacement for the calendar's synchronisation, in one update with
// it; true when it saved.
bool PlannerPage::editStored(const std::string& path, std::int64_t index, const std::string& line) {
  TAddMessDlg editor(context_, line, true, this);
  // The editor is told the original path, index and line, so its save replaces that line.
  editor.setReplacing({path, index, line});
  editor.exec();
  // Any way of closing the editor other than a save leaves everything as it was.
  if (editor.saveMark() != TAddMessDlg::kSaved) return false;
  // A save whose original was already gone still counts, and is only reported.
  if (editor.replacedMissing()) tell(Ru("Прежний вариант записи уже удалён другой программой; новый сохранён."));
  refill();
  changed();
  return true;
}

void PlannerPage::addEntry() {
  TAddMessDlg editor(context_, "", true, this);
  // The list is rebuilt and the change announced whether or not the editor saved anything.
  editor.exec();
  refill();
  changed();
}

void PlannerPage::deleteMarked() {
  const std::vector<ShownEntry> entries = MarkedEntries(model_->list());
  // With nothing marked, nothing is asked and nothing changes.
  if (entries.empty()) return;
  const int n = static_cast<int>(entries.size());
  // Only "Да" deletes; a dialog closed otherwise is a "no".
  if (AskYesNo(Ru("Удаление записи"), DeleteQuestion(n, false)) != Answer::Yes) return;
  const ChangeResult result = DeleteEntries(entries, context_.root, context_.user);
  // The error and the count of missing entries are reported separately. The list is rebuilt in
  // every case, and the trash is announced as changed because deleted records may have gone there.
  if (!result.error.empty()) tell(result.error);
  if (result.missing > 0)
    tell(PluralForm(result.missing, Ru("запись"), Ru("записи"), Ru("записей"), true) +
         Ru(" уже изменены или удалены другой программой и не удалены. Список обновлён."));
  refill();
  changed();
  emit trashChanged();
}

}  // namespace krav::app
