/*
 * Shows the trash file as a list of markable rows and acts on it. The constructor wires the header
 * buttons, Delete, Insert and the view's signals to restoreMarked, deleteMarked, emptyTrash and
 * viewRow. Each of these changes the files through the trash functions and then calls refill,
 * which reads the file again and carries the marks over. A timer and each showing of the page
 * compare the file's stamp with shownStamp_, so writes by other programs reach the list too.
 */
#include "app/planner/trash_page.h"

#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor/record_editor_dialog.h"
#include "app/kit/qt_text.h"
#include "app/logic/asking.h"
#include "app/logic/planner_list.h"
#include "app/logic/trash_list.h"
#include "app/planner/list_models.h"
#include "app/planner/record_list_view.h"
#include "app/planner/trash_bin_icon.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TrashPage::TrashPage(const ProgramContext& context, QWidget* parent)
    : PageFrame("Caption20009", U("Планировщик : корзина"), U("Список пуст"), parent, "Label48"),
      context_(context) {
  PageHeader* h = header();
  connect(h->addTool("SpeedButton30", TrashBinIcon(), U("Очистить корзину")), &QToolButton::clicked, this,
          &TrashPage::emptyTrash);
  connect(h->addTool("SpeedButton29", U("✕"), U("Удалить отмеченные (Delete)")), &QToolButton::clicked, this,
          &TrashPage::deleteMarked);
  connect(h->addTool("RestoreButton", U("↶"), U("Восстановить отмеченные (Insert)")), &QToolButton::clicked, this,
          &TrashPage::restoreMarked);

  auto* body = new QWidget(this);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  model_ = new TrashModel(this);
  view_ = new RecordListView(true, body);
  view_->setObjectName("StringGrid4");
  view_->setAccessibleName(U("Корзина"));
  view_->setModel(model_);
  v->addWidget(view_, 1);
  auto* note = new QLabel(U("Здесь отображаются последние 100 удаленных записей (сообщений). "), body);
  note->setObjectName("Label43");
  note->setContentsMargins(6, 2, 6, 4);
  v->addWidget(note);
  setContent(body);
  connect(view_, &RecordListView::markRequested, model_, &TrashModel::toggleMark);
  connect(view_, &RecordListView::openRequested, this, &TrashPage::viewRow);
  connect(view_, &RecordListView::deleteRequested, this, &TrashPage::deleteMarked);
  // Hands refill to the page frame as its rebuild.
  setRebuild([this] { refill(); });
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, &TrashPage::lookForOutsideWrites);
  watch->start(kWatchMs);
  // With WidgetWithChildrenShortcut, Insert restores only while the focus is on this page or one
  // of its children.
  auto* restore =
      new QShortcut(QKeySequence(Qt::Key_Insert), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(restore, &QShortcut::activated, this, &TrashPage::restoreMarked);
}

void TrashPage::restoreMarked() {
  int marked = 0;
  for (const auto& r : model_->rows()) marked += r.marked;
  // With nothing marked, the user is told how to mark and no file is touched.
  if (marked == 0) {
    Tell(Ru("Корзина"), Ru("Отметьте строки, которые нужно восстановить (пробел или щелчок по флажку)."));
    return;
  }
  const TrashChange result = RestoreTrashRows(model_->rows(), context_.root, context_.user);
  std::string told = result.error;
  // An error from the restore is shown as it is. Only when there is none do skipped rows, changed
  // or of unknown place, get the general note.
  if (told.empty() && (result.missing > 0 || result.unknown > 0))
    told = Ru("Часть отмеченных строк не восстановлена: они изменились или их место неизвестно.");
  if (!told.empty()) Tell(Ru("Корзина"), told);
  refill();
  // Listeners hear of a restore only when at least one line actually left the trash.
  if (result.removed > 0) emit recordsRestored();
}

void TrashPage::refill() {
  const std::string trash = shell::TrashFile(context_.dataDir);
  shownStamp_ = StampOf(trash);  // before the read: a write during it is seen at the next look
  std::vector<TrashRow> rows = LoadTrashRows(trash);
  // Marks the user had set survive the reread: they are carried from the old rows to the new ones.
  KeepTrashMarks(model_->rows(), rows);
  model_->setRows(std::move(rows));
  view_->fitColumns();
  showEmpty(model_->rows().empty());
}

// Lines another program put in the trash (the planner's outdated reminders
// removed by the host, a synchronisation) show within two seconds.
void TrashPage::lookForOutsideWrites() {
  // A hidden page isn't reread; showEvent calls this so the list catches up when the page is
  // shown.
  if (isVisible() && StampOf(shell::TrashFile(context_.dataDir)) != shownStamp_) refill();
}

void TrashPage::showEvent(QShowEvent* event) {
  PageFrame::showEvent(event);
  lookForOutsideWrites();
}

void TrashPage::viewRow(int row) {
  // The row comes from the view's signals, and rows out of range are ignored.
  if (row < 0 || row >= static_cast<int>(model_->rows().size())) return;
  TAddMessDlg editor(context_, model_->rows()[static_cast<std::size_t>(row)].deletedLine, false, this);
  editor.exec();
}

void TrashPage::deleteMarked() {
  if (model_->rows().empty()) return;
  int marked = 0;
  for (const auto& r : model_->rows()) marked += r.marked;
  // Unlike restoreMarked, this returns without telling the user when nothing is marked.
  if (marked == 0) return;
  // Deleted from the trash is gone for good: Enter answers "Нет".
  if (AskYesNo(Ru("Удаление записи"), DeleteQuestion(marked, true), Answer::No) != Answer::Yes) return;
  const TrashChange result = DeleteTrashRows(model_->rows(), context_.dataDir);
  if (!result.error.empty()) Tell(Ru("Корзина"), result.error);
  else if (result.missing > 0)
    Tell(Ru("Корзина"), Ru("Часть отмеченных строк корзины уже изменилась; они не удалены."));
  // The list is refilled even after an error or a refused row, so it matches the file.
  refill();
}

void TrashPage::emptyTrash() {
  if (model_->rows().empty()) return;
  MessageRequest question =
      YesNoQuestion(Ru("Очищение корзины"), Ru("Вы действительно хотите очистить корзину ?"), Answer::No);
  question.picture = Picture::Notice;  // this question shows the notice's picture
  question.button3 = Ru("Да@1");
  question.button4 = Ru("Нет@2");
  // Any answer other than Yes leaves the trash as it is.
  if (Ask().message(question).answer != Answer::Yes) return;
  (void)EmptyTrash(context_.dataDir);
  // The result of EmptyTrash is discarded, and the list is reread either way.
  refill();
}

}  // namespace krav::app
