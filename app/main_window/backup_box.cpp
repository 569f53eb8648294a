/*
 * Builds the backups box of the settings page and carries a restore through to the end. load fills
 * the day list from the data directory and sets the kept-days spin, and every later change of the
 * spin is written back at once. restore asks with RestoreQuestion, calls RestoreBackup and shows
 * the outcome in the answer label. After a successful restore the list is reloaded and restored is
 * emitted so the owner can refresh. Until load runs the list is empty, so restore does nothing.
 */
#include "app/main_window/backup_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>

#include "app/kit/qt_text.h"
#include "app/logic/asking.h"
#include "engine/backup.h"
#include "platform/encoding.h"

namespace krav::app {

// Lists each file that differs from the backup of `day` with its added and removed line counts.
// With no difference the sentence ends in " ничего." instead.
std::string RestoreQuestion(const std::string& day, const std::string& dataDir) {
  std::string text = Ru("Вернуть файлы к копии ") + day + Ru("? С тех пор изменилось:");
  const std::vector<FileDifference> diff = CompareWithBackup(dataDir, day);
  if (diff.empty()) text += Ru(" ничего.");
  for (const FileDifference& d : diff)
    text += "\n" + d.name + Ru(": добавлено строк ") + std::to_string(d.added) + Ru(", удалено ") +
            std::to_string(d.removed);
  return text + Ru("\nНынешние файлы сначала сохранятся в отдельной копии.");
}

BackupBox::BackupBox(std::string dataDir, QWidget* parent)
    : QGroupBox(QStringLiteral("Резервные копии"), parent), dataDir_(std::move(dataDir)) {
  setObjectName("BackupBox");
  auto* form = new QFormLayout(this);
  daysView_ = new QListView(this);
  daysView_->setObjectName("BackupDays");
  daysView_->setAccessibleName(QStringLiteral("Дни резервных копий"));
  daysView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  daysView_->setMinimumHeight(72);
  daysModel_ = new QStringListModel(this);
  daysView_->setModel(daysModel_);
  form->addRow(daysView_);
  keepSpin_ = new QSpinBox(this);
  keepSpin_->setObjectName("BackupKeep");
  keepSpin_->setRange(1, 3650);
  keepSpin_->setSuffix(QStringLiteral(" дн."));
  keepSpin_->setAccessibleName(QStringLiteral("Хранить копии, дней"));
  auto* keepLabel = new QLabel(QStringLiteral("&Хранить копии:"), this);
  keepLabel->setBuddy(keepSpin_);
  form->addRow(keepLabel, keepSpin_);
  auto* row = new QHBoxLayout;
  restoreButton_ = new QPushButton(QStringLiteral("Восстановить…"), this);
  restoreButton_->setObjectName("BackupRestore");
  restoreButton_->setAccessibleName(QStringLiteral("Восстановить"));
  restoreButton_->setAutoDefault(false);
  row->addWidget(restoreButton_);
  answerLabel_ = new QLabel(this);
  answerLabel_->setObjectName("BackupAnswer");
  answerLabel_->setWordWrap(true);
  answerLabel_->setAccessibleName(QStringLiteral("Итог восстановления"));
  row->addWidget(answerLabel_, 1);
  form->addRow(row);
  // A failed write is ignored. load blocks this signal while it sets the stored value, so loading
  // never writes that value back.
  connect(keepSpin_, &QSpinBox::valueChanged, this, [this](int days) { (void)SetBackupDaysKept(dataDir_, days); });
  connect(restoreButton_, &QPushButton::clicked, this, &BackupBox::restore);
}

void BackupBox::load() {
  QStringList days;
  // Prepending reverses the listed order, so the last listed day becomes row 0, which is then made
  // current.
  for (const auto& day : ListBackups(dataDir_)) days.prepend(QString::fromStdString(day.name));  // newest first
  daysModel_->setStringList(days);
  if (!days.isEmpty()) daysView_->setCurrentIndex(daysModel_->index(0, 0));
  const QSignalBlocker quiet(keepSpin_);
  keepSpin_->setValue(BackupDaysKept(dataDir_));
  restoreButton_->setEnabled(!days.isEmpty());
}

std::string BackupBox::chosenDay() const {
  const QModelIndex at = daysView_->currentIndex();
  // An empty string when nothing is chosen, which restore takes as nothing to do.
  return at.isValid() ? at.data().toString().toStdString() : std::string();
}

void BackupBox::restore() {
  const std::string day = chosenDay();
  if (day.empty()) return;
  // "Нет" is the default: a restore replaces the files of now.
  if (AskYesNo(Ru("Резервные копии"), RestoreQuestion(day, dataDir_), Answer::No) != Answer::Yes) return;
  std::string error;
  // The error comes back in cp1251 and is converted for the label. On failure the list is not
  // reloaded and nothing is emitted.
  if (!RestoreBackup(dataDir_, day, {}, error)) {
    answerLabel_->setText(FromCp1251(error));
    return;
  }
  answerLabel_->setText(QStringLiteral("Файлы возвращены к копии %1.").arg(QString::fromStdString(day)));
  // Reloaded because the restore first keeps the current files as a further copy, which should now
  // appear in the list.
  load();
  emit restored();
}

}  // namespace krav::app
