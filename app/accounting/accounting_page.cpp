/*
 * Runs the accounting page: header buttons and a period menu change the report's period, and a
 * stacked widget shows either the built report or the root's error help page. Each request goes
 * through buildReport, which counts it and either starts a build or marks one as pending while
 * another runs. A build hops between threads: startBuild runs the balances on a worker,
 * balancesDone composes the report on the window's thread and sends the file writing to a worker,
 * and filesDone hands over to finishBuild. Every hop posts back with a queued invokeMethod, and
 * all the hops share one Build through a shared_ptr.
 */
#include "app/accounting/accounting_page.h"

#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "accounting/report.h"
#include "app/accounting/bank_import_dialog.h"
#include "app/accounting/report_view.h"
#include "app/accounting/setup_dialog.h"
#include "app/kit/qt_text.h"
#include "app/logic/accounting_questions.h"
#include "app/logic/asking.h"
#include "app/logic/report_display.h"
#include "chart/pie_chart.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Links inside a help page open in this browser and are not passed to the desktop. The accessible
// name stays the same until something else changes it.
HelpPageView::HelpPageView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("WebBrowser1");
  setOpenLinks(true);
  setOpenExternalLinks(false);
  setAccessibleName(U("Отчет не построен"));
}

// The fragment is dropped before comparing, so an anchor inside the page shown still counts as the
// same file, and reload re-reads it from disk.
void HelpPageView::showFile(const std::string& path) {
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(FsPath(path)));
  if (source().adjusted(QUrl::RemoveFragment) == url) reload();
  else setSource(url);
}

// An HTML file that cannot be opened gives an empty QVariant, so nothing is shown. Images are read
// from disk on every request, and a failed read also gives an empty QVariant. Anything else, such
// as a non-local URL, goes to the base class.
QVariant HelpPageView::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    QFile f(name.toLocalFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // The help pages are written in cp1251.
    return FromCp1251(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  if (type == QTextDocument::ImageResource && name.isLocalFile()) {
    QImage image(name.toLocalFile());
    return image.isNull() ? QVariant() : QVariant(image);
  }
  return QTextBrowser::loadResource(type, name);
}

// The error page is shown from the start and stays until the first build finishes with a report.
AccountingPage::AccountingPage(const ProgramContext& context, QWidget* parent)
    : PageFrame("Caption20003", U("Домашняя бухгалтерия"), U("Нет данных"), parent), context_(context) {
  PageHeader* h = header();
  connect(h->addTool("SpeedButton5", U("↔"), U("Диапазон")), &QToolButton::clicked, this,
          &AccountingPage::openPeriodMenu);
  connect(h->addTool("SpeedButton4", U("▦"), U("Календарь")), &QToolButton::clicked, this,
          &AccountingPage::pickEnd);
  connect(h->addTool("SpeedButton3", U("●"), U("Сегодня"), 5), &QToolButton::clicked, this,
          &AccountingPage::today);
  connect(h->addTool("SpeedButton19", U("⚙"), U("Настройки ...")), &QToolButton::clicked, this,
          &AccountingPage::openSettings);
  connect(h->addTool("BankImport", U("⇩"), U("Импорт выписки…")), &QToolButton::clicked, this,
          &AccountingPage::importStatement);

  menu_ = new QMenu(this);
  menu_->setObjectName("PopupMenu2");
  for (const PeriodItem& item : kPeriodItems) {
    // The chosen-start item gets a separator of its own, set just before it.
    if (item.tag == kChosenStartMode) menu_->addSeparator();
    QAction* a = menu_->addAction(U(item.captionUtf8));
    const int tag = item.tag;
    // The tag is captured by value, so each action calls choosePeriod with its own item's tag.
    connect(a, &QAction::triggered, this, [this, tag] { choosePeriod(tag); });
  }

  stack_ = new QStackedWidget(this);
  error_ = new HelpPageView(stack_);
  report_ = new ReportView(stack_);
  stack_->addWidget(error_);
  stack_->addWidget(report_);
  setContent(stack_);
  error_->showFile(shell::ReportErrorPage(context_.root));

  // A build that takes long says so in the header.
  busyTimer_ = new QTimer(this);
  // A single shot of 250 ms means a build that ends sooner never shows the status. finishBuild
  // stops the timer and clears the status.
  busyTimer_->setSingleShot(true);
  busyTimer_->setInterval(250);
  connect(busyTimer_, &QTimer::timeout, this, [this] { header()->setStatus(U("Отчет строится…")); });
  setRebuild([this] { endDateChanged(); });
}

AccountingPage::~AccountingPage() {
  // A worker only posts back to the page, never waits for it.
  if (worker_.joinable()) worker_.join();
}

bool AccountingPage::showsReport() const { return stack_->currentWidget() == report_; }

// This gives the global point under the button's lower-left corner, so a menu or calendar opens
// just beneath it. If the header has no tool by that name, it falls back to the page's top-left
// corner.
QPoint AccountingPage::belowButton(const char* name) const {
  const QToolButton* b = header()->tool(name);
  return b ? b->mapToGlobal(QPoint(0, b->height())) : mapToGlobal(QPoint(0, 0));
}

void AccountingPage::importStatement() {
  BankImportDialog dialog(context_, this);
  // Only a successful import emits imported. The rebuild then goes through endDateChanged, so it
  // happens only when the end text is a valid date.
  connect(&dialog, &BankImportDialog::imported, this, &AccountingPage::endDateChanged);
  dialog.exec();
}

void AccountingPage::openSettings() {
  TMess3Dlg dialog(accounting::Ledger{context_.root, context_.user}, this);
  dialog.exec();  // the shown report stays as it is
}

void AccountingPage::setEndText(const std::string& text) {
  // Setting the same text again does not start another build.
  if (text == period_.endText) return;
  period_.endText = text;
  endDateChanged();
}

void AccountingPage::today() {
  // Cleared first, so that today's date is a change even when it is already there.
  period_.endText.clear();
  setEndText(DateToText(static_cast<double>(Today())));
}

void AccountingPage::pickEnd() {
  const QPoint at = belowButton("SpeedButton4");
  setEndText(Ask().pickDate({at.x(), at.y(), period_.endText, Ru("Календарь")}));
}

void AccountingPage::openPeriodMenu() { menu_->popup(belowButton("SpeedButton5")); }

void AccountingPage::choosePeriod(int tag) {
  // Any other period mode builds at once through buildReport, without checking that the end text
  // is valid.
  if (tag != kChosenStartMode) {
    period_.mode = tag;
    buildReport();
    return;
  }
  const QPoint at = belowButton("SpeedButton5");
  const std::string picked = Ask().pickDate({at.x(), at.y(), period_.startText, Ru("Календарь")});
  // An unchanged pick leaves both the start text and the mode as they were.
  if (picked == period_.startText) return;
  // Only recorded: the report follows at the next change of the end date.
  period_.startText = picked;
  period_.mode = kChosenStartMode;
}

void AccountingPage::endDateChanged() {
  if (IsValidDateText(period_.endText)) buildReport();
}

// What one build carries from step to step.
struct AccountingPage::Build {
  // The ledger and the days are filled on the window's thread before the worker starts, so the
  // worker reads only this Build and never the page's period.
  accounting::Ledger ledger;
  ReportDays days;
  accounting::BalanceTable table;
  bool balanced = false;
  std::string error;
  accounting::AccountingReport report;
  bool written = false;
  QImage chart;
};

void AccountingPage::buildReport() {
  // builds_ counts every request, even ones folded into another. For example, if the period
  // changes twice during build A, builds_ grows by three. A's finishBuild sees pending_ and starts
  // a single new build, and only that build raises shown_, by one.
  ++builds_;
  if (running_) {
    pending_ = true;  // the running build's result is stale: one more follows it
    return;
  }
  startBuild();
}

void AccountingPage::runOnWorker(std::function<void()> work) {
  // Assigning to a std::thread that is still joinable calls std::terminate, so the previous worker
  // has to be joined first.
  if (worker_.joinable()) worker_.join();  // the last step's worker has posted and ended
  worker_ = std::thread(std::move(work));
}

void AccountingPage::startBuild() {
  running_ = true;
  // pending_ is cleared here, so any request that arrives during this build asks for the next one.
  pending_ = false;
  busyTimer_->start();
  auto build = std::make_shared<Build>();
  build->ledger = {context_.root, context_.user};
  build->days = ResolvePeriod(period_);
  runOnWorker([this, build] {
    build->balanced = accounting::ComputeBalances(build->ledger, build->days.end, build->days.start, build->table,
                                                  &build->error);
    QMetaObject::invokeMethod(
        this, [this, build] { balancesDone(build); }, Qt::QueuedConnection);
  });
}

void AccountingPage::balancesDone(std::shared_ptr<Build> build) {
  // If the balances fail, the error page is shown and no files are written.
  if (!build->balanced) {
    finishBuild(false, build);
    return;
  }
  // The rates are asked here, on the window's thread, before anything is written.
  AccountingQuestions questions;
  build->report = accounting::ComposeAccountingReport(build->ledger, build->table, build->days.start,
                                                      build->days.end, questions);
  // The balance table is not used after the report is composed, so it is emptied before the Build
  // goes on through the file step.
  build->table = {};
  // The views are built here while the worker writes the files.
  runOnWorker([this, build] {
    const bool chart = build->report.savings && build->report.savings->hasChart();
    if (chart) build->chart = PieChartImage(build->report.savings->slices);
    const auto save = [&build](const std::vector<accounting::PieSlice>&, const std::string& path) {
      return SaveChartImage(build->chart, path);
    };
    build->written = accounting::WriteAccountingReport(build->ledger.root, build->report, save);
    QMetaObject::invokeMethod(
        this, [this, build] { filesDone(build); }, Qt::QueuedConnection);
  });
  // The view is prepared after the worker has started, so both steps run at the same time.
  // finishBuild later shows the prepared view or drops it.
  report_->prepare(ReportForView(build->report), context_.root);
}

void AccountingPage::filesDone(std::shared_ptr<Build> build) {
  // The report is shown only if its files were written and every rate was answered; otherwise the
  // error page is shown.
  finishBuild(build->written && build->report.ratesComplete, build);
}

void AccountingPage::finishBuild(bool showReport, const std::shared_ptr<Build>& build) {
  // running_ stays true across the restart, and startBuild starts the busy timer again.
  if (pending_) {  // a newer period waits: this one is not shown
    report_->dropPrepared();
    startBuild();
    return;
  }
  if (showReport) {
    report_->showPrepared(build->chart);
    stack_->setCurrentWidget(report_);
  } else {
    report_->dropPrepared();
    error_->showFile(shell::ReportErrorPage(context_.root));
    stack_->setCurrentWidget(error_);
  }
  running_ = false;
  busyTimer_->stop();
  header()->setStatus({});
  // shown_ and reportShown count both outcomes, the report and the error page, but not a build
  // dropped for a pending one.
  ++shown_;
  emit reportShown();
}

}  // namespace krav::app
